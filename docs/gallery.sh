#!/bin/sh
# Pictures of every chair (in the shop of the first room) and of every room (at the order, in the
# shop, while painting, at the final spot and on the result panel) into docs/screenshots/chairs/ and docs/screenshots/rooms/, drawn
# headless by the game itself:
#   ./docs/gallery.sh [path/to/velmora]
# Each seed draws the chair named beside it in the first room; seed 8 draws the same chair and
# customer in every room.
set -e
cd "$(dirname "$0")/.."
VELMORA=${1:-build/release/velmora}
OUT=docs/screenshots
mkdir -p "$OUT/chairs" "$OUT/rooms"
SETTINGS=$(mktemp)
SCRIPT=$(mktemp)
trap 'rm -f "$SETTINGS" "$SCRIPT"' EXIT
shot() { # scene seed order-picture shop-picture [painting-picture final-picture result-picture]
    {
        echo "frames 20"; echo "tap Canvas/Menu/StartButton"; echo "frames 110" # the customer walks in
        [ -n "$3" ] && echo "screenshot $3"
        echo "tap GUI/Screens/OrderScreen/ConfirmButton"; echo "frames 60"
        [ -n "$4" ] && echo "screenshot $4"
        if [ -n "$5" ]; then # the chair as it is, a few strokes over its first part
            echo "tap GUI/Screens/ShopScreen/NextButton"; echo "frames 60"
            echo "drag GUI/Screens/PaintingScreen/DragArea -250 0 25"
            echo "drag GUI/Screens/PaintingScreen/DragArea 450 -40 45"
            echo "drag GUI/Screens/PaintingScreen/DragArea -450 -40 45"
            echo "frames 30"; echo "screenshot $5"
        fi
        if [ -n "$6" ]; then # the chair on its final spot, the customer seated, then the verdict's panel
            echo "tap GUI/Screens/PaintingScreen/NextStageButton"; echo "frames 55"; echo "screenshot $6"
            echo "frames 50"; echo "seconds 2"; echo "seconds 1"; echo "screenshot $7"
        fi
    } > "$SCRIPT"
    # Through the boot scene, as the game starts: the stored counters pick the level (ChairLevelN
    # is level N), so the header reads as it does in play.
    level=${1#ChairLevel}
    printf '{"NumLevel": %s, "NumScene": %s}\n' "$level" "$level" > "$SETTINGS"
    "$VELMORA" --seed "$2" --settings "$SETTINGS" --script "$SCRIPT" > /dev/null
}
for pair in 1:Chair1 12:Chair2 8:Chair3 3:BarStool 4:RockingChair 2:GardenChair; do
    shot ChairLevel1 "${pair%%:*}" "" "$OUT/chairs/${pair#*:}.png"
done
for room in 1:cafe 2:terrace 3:loft 4:office 5:barber 6:library; do
    shot "ChairLevel${room%%:*}" 8 "$OUT/rooms/${room#*:}.png" "$OUT/rooms/${room#*:}-shop.png" \
        "$OUT/rooms/${room#*:}-painting.png" "$OUT/rooms/${room#*:}-final.png" "$OUT/rooms/${room#*:}-result.png"
done
