#!/usr/bin/env bash
# Start-up: the wall time of a whole one-frame run of a scene rendered offscreen, from starting
# the process to its exit, so the first frame is there within it; against the floor,
# bench/one_triangle drawing its one frame offscreen, run in turn with it so both see the same
# machine. The median and the best of RUNS of each, and the ratio of the medians. RUNNER names
# another build's runner.
#   bench/startup.sh [SCENE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-menu}
runs=${2:-21}
runner=${RUNNER:-build/runner}
floor=build/bench/one_triangle
[ -x "$floor" ] || { echo "startup: $floor is missing (make build)" >&2; exit 1; }
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
"$runner" --headless --render --scene "$scene" --frames 1 --prefs "$prefs/p.json" >/dev/null 2>&1  # warm the file cache
"$floor" --offscreen --frames 1 >/dev/null 2>&1
# us COMMAND...: the wall time of one run in microseconds.
us() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
game=()
base=()
for _ in $(seq "$runs"); do
  rm -f "$prefs/p.json"
  game+=("$(us "$runner" --headless --render --scene "$scene" --frames 1 --prefs "$prefs/p.json")")
  base+=("$(us "$floor" --offscreen --frames 1)")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
best() { printf '%s\n' "$@" | sort -n | head -1; }
gm=$(median "${game[@]}")
bm=$(median "${base[@]}")
printf 'scene %s, first frame rendered offscreen, process start to exit: median %.1f ms, best %.1f ms of %d runs\n' \
  "$scene" "$(echo "$gm / 1000" | bc -l)" "$(echo "$(best "${game[@]}") / 1000" | bc -l)" "$runs"
printf 'floor (one triangle, offscreen): median %.1f ms, best %.1f ms; the scene takes %.2f× the floor\n' \
  "$(echo "$bm / 1000" | bc -l)" "$(echo "$(best "${base[@]}") / 1000" | bc -l)" "$(echo "$gm / $bm" | bc -l)"
