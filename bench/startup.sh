#!/usr/bin/env bash
# Start-up: the wall time of a whole one-frame run of a scene rendered offscreen, from starting
# the process to its exit, so the first frame is there within it. The median and the best of RUNS.
#   bench/startup.sh [SCENE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-menu}
runs=${2:-21}
runner=build/runner
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
"$runner" --headless --render --scene "$scene" --frames 1 --prefs "$prefs/p.json" >/dev/null 2>&1  # warm the file cache
times=()
for _ in $(seq "$runs"); do
  rm -f "$prefs/p.json"
  start=$(date +%s%N)
  "$runner" --headless --render --scene "$scene" --frames 1 --prefs "$prefs/p.json" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
best=$(echo "$sorted" | head -1)
printf 'scene %s, first frame rendered offscreen, process start to exit: median %.1f ms, best %.1f ms of %d runs\n' \
  "$scene" "$(echo "$median / 1000" | bc -l)" "$(echo "$best / 1000" | bc -l)" "$runs"
