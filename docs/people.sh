#!/bin/sh
# Pictures of the customers into docs/screenshots/people/, drawn headless by the game itself:
#   ./docs/people.sh [path/to/velmora]
# For three chairs of the first room: the order (the chair carried), the final stage won (the bot
# buys and paints) and lost (nothing bought). Each seed draws the chair named beside it.
set -e
cd "$(dirname "$0")/.."
VELMORA=${1:-build/release/velmora}
OUT=docs/screenshots/people
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for pair in 8:Chair3 4:RockingChair 3:BarStool; do
    seed=${pair%%:*} chair=${pair#*:}
    cat > "$WORK/lose.script" <<SCRIPT
frames 2
tap Canvas/Menu/StartButton
frames 110
screenshot $OUT/$chair-order.png
tap GUI/Screens/OrderScreen/ConfirmButton
frames 40
tap GUI/Screens/ShopScreen/NextButton
frames 60
tap GUI/Screens/PaintingScreen/NextStageButton
frames 40
screenshot $OUT/$chair-loss.png
SCRIPT
    "$VELMORA" --scene ChairLevel1 --seed "$seed" --settings "$WORK/settings.json" --script "$WORK/lose.script" > /dev/null 2>&1
    rm -f "$WORK/settings.json"
    "$VELMORA" --scene ChairLevel1 --seed "$seed" --settings "$WORK/settings.json" --autoplay 1 \
        --screenshots "$WORK/won" 2> /dev/null | grep -q ', won$' || echo "the bot lost on seed $seed" >&2
    cp "$WORK/won/5-final.png" "$OUT/$chair-win.png"
    rm -f "$WORK/settings.json"
done
