#!/bin/sh
# Pictures of the reward loop's screens into docs/screenshots/reward/, drawn headless by the game:
#   ./docs/reward-screenshots.sh [path/to/velmora]
# A player eight levels in, with coins, three colours bought and stars in two rooms, opens the
# second room: the journey with its first-visit card, the collection, the wish on the order card,
# the painting screen with the bought colours and the wish tag; then a level the bot plays to its
# result panel (careful, and in a hurry).
set -e
cd "$(dirname "$0")/.."
VELMORA=${1:-build/release/velmora}
OUT=docs/screenshots/reward
mkdir -p "$OUT"
SETTINGS=$(mktemp)
SCRIPT=$(mktemp)
trap 'rm -f "$SETTINGS" "$SCRIPT"' EXIT
echo '{"Money": 135, "ColoursUnlocked": 448, "JourneyStars1": 5, "RoomsSeen": 1, "NumLevel": 8, "NumScene": 2}' > "$SETTINGS"
cat > "$SCRIPT" <<SCRIPT
frames 3
screenshot $OUT/1-journey.png
tap Reward/ColoursButton
frames 2
screenshot $OUT/2-collection.png
tap Reward/Collection/CloseButton
frames 2
tap Canvas/Menu/StartButton
frames 110
screenshot $OUT/3-wish.png
tap GUI/Screens/OrderScreen/ConfirmButton
frames 40
tap GUI/Screens/ShopScreen/NextButton
frames 40
tap GUI/Screens/PaintingScreen/Swatches/Swatch0
drag GUI/Screens/PaintingScreen/DragArea -250 0 25
release
drag GUI/Screens/PaintingScreen/DragArea 450 -40 45
release
frames 30
screenshot $OUT/4-painting.png
SCRIPT
"$VELMORA" --scene ChairLevel2 --seed 2 --settings "$SETTINGS" --script "$SCRIPT" > /dev/null
# Results: the bot plays from a fresh start; its first level's picture of the result panel.
rm -f "$SETTINGS"
for seed in 2 5; do
    SHOTS=$(mktemp -d)
    "$VELMORA" --autoplay 1 --seed $seed --settings "$SETTINGS" --screenshots "$SHOTS" > /dev/null
    cp "$SHOTS/6-result.png" "$OUT/5-result-seed$seed.png"
    rm -rf "$SHOTS" "$SETTINGS"
done
