#!/usr/bin/env bash
# A first launch as a player meets it, rendered offscreen with the driver's shader cache off (as
# on a machine that never ran the game): the launch scene's splash cards, then the menu. Prints
# the longest frame while the cards show and the longest of the menu's first 30 frames: on a
# software GL driver a program's first use costs tens of milliseconds, and the menu's are met
# while the first card holds still.
#   bench/first_launch.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
runner=build/runner
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for r in $(seq "$runs"); do
  rm -f "$dir/p.json"
  MESA_SHADER_CACHE_DISABLE=true "$runner" --headless --render --scene launch --frames 400 --prefs "$dir/p.json" \
    --trace "$dir/t.jsonl" --trace-stats >/dev/null 2>&1
  # One line a frame: the scene, then the frame's milliseconds.
  sed -E 's/.*"scene": "([a-z_]+)".*"frameMs": ([0-9.]+).*/\1 \2/' "$dir/t.jsonl" >"$dir/f.txt"
  splash=$(awk '$1 == "launch" && $2 > m { m = $2 } END { printf "%.1f", m }' "$dir/f.txt")
  menu=$(awk '$1 == "menu" && n < 30 { n++; if ($2 > m) m = $2 } END { printf "%.1f", m }' "$dir/f.txt")
  echo "run $r: longest frame of the splash $splash ms, of the menu's first 30 frames $menu ms"
done
