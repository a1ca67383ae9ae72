#!/usr/bin/env bash
# Runs the content generators under tools/ again and fails if that changes the tree: generated
# content must be what its generator writes (edit the generator, not its output), and generators
# must write the same bytes on every run. What changed is left in place to look at (git diff; on a
# clean tree, git checkout -- content undoes it).
set -euo pipefail
cd "$(dirname "$0")/.."
# What the tree holds: its changes against the last commit and its new files, so that even a file
# changed before the run counts when the generators change it again.
state() {
  git status --porcelain --untracked-files=all -- content tools
  git diff --binary -- content tools | sha1sum
  git ls-files --others --exclude-standard -z -- content tools | xargs -0r sha1sum
}
before=$(state)
python3 tools/generate_content.py >/dev/null
python3 tools/rooms_gen.py >/dev/null
python3 tools/customers_gen.py >/dev/null
python3 tools/reward_art.py >/dev/null
python3 tools/reward_layer_gen.py >/dev/null
# The screens' layout last: it sets the layout fields of what the others wrote.
python3 tools/screens_layout.py >/dev/null
after=$(state)
if [ "$before" != "$after" ]; then
  echo "check-generators: the generators changed the tree:"
  git status --short -- content tools | head -40
  echo "check-generators: change the generator in tools/ and run it, rather than editing its output"
  exit 1
fi
echo "check-generators: the generators under tools/ reproduce content/"
