#!/bin/sh
# Pictures of the order, shop, painting, final and result screens of a few rooms, on a 9:16
# phone (540 x 960) and a tall 9:19.5 one (540 x 1170, the shape of 390 x 844), drawn headless by
# the game itself into docs/screenshots/screens/ROOM-WIDTHxHEIGHT-STAGE.png:
#   ./docs/screens.sh [path/to/velmora]
set -e
cd "$(dirname "$0")/.."
VELMORA=${1:-build/release/velmora}
OUT=docs/screenshots/screens
mkdir -p "$OUT"
SETTINGS=$(mktemp)
SCRIPT=$(mktemp)
trap 'rm -f "$SETTINGS" "$SCRIPT"' EXIT
shoot() { # scene room size
    p="$OUT/$2-$3"
    cat > "$SCRIPT" <<SCRIPT
frames 2
tap Canvas/Menu/StartButton
frames 110
screenshot $p-1-order.png
tap GUI/Screens/OrderScreen/ConfirmButton
frames 60
tap GUI/Screens/ShopScreen/Tabs/TabLegs
frames 10
screenshot $p-2-shop.png
tap 400 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/NextButton
frames 60
tap GUI/Screens/PaintingScreen/Swatches/Swatch1
drag GUI/Screens/PaintingScreen/DragArea -250 0 25
release
drag GUI/Screens/PaintingScreen/DragArea 450 -40 45
release
frames 60
screenshot $p-3-painting.png
tap GUI/Screens/PaintingScreen/NextStageButton
frames 55
screenshot $p-4-final.png
frames 50
seconds 3
screenshot $p-5-result.png
SCRIPT
    rm -f "$SETTINGS"
    "$VELMORA" --scene "$1" --seed 8 --settings "$SETTINGS" --window-size "$3" --script "$SCRIPT" > /dev/null
}
for room in 1:cafe 5:barber 6:library; do
    shoot "ChairLevel${room%%:*}" "${room#*:}" 540x960
done
for room in 1:cafe 6:library; do
    shoot "ChairLevel${room%%:*}" "${room#*:}" 540x1170
done
