#!/usr/bin/env bash
# Frames per second of a scene run headless (logic and physics, no rendering) on one core, over
# a scripted 3,600-frame run, and the peak memory of the process. Start-up is measured apart by
# a one-frame run and taken off.
#   bench/game_fps.sh [SCENE] [FRAMES] [INPUT]   (INPUT: a scripted-input file instead of the run's)
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-game}
frames=${2:-3600}
input=${3:-}
runner=build/runner
script=$(mktemp)
prefs=$(mktemp -d)
trap 'rm -rf "$script" "$prefs"' EXIT
cat > "$script" <<'IN'
{"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter"}}
{"frame": 60, "acceleration": [0, 0.4, -0.9]}
{"frame": 600, "acceleration": [0, -0.4, -0.9]}
{"frame": 900, "touch": 0, "phase": "began", "pos": [512, 384]}
{"frame": 960, "touch": 0, "phase": "ended"}
IN
if [ -n "$input" ]; then cp "$input" "$script"; fi
run() {
  local n=$1 best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    taskset -c 0 "$runner" --headless --scene "$scene" --frames "$n" --input "$script" --prefs "$prefs/p.json" 2>/dev/null
    end=$(date +%s.%N)
    local t
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}
base=$(run 1)
full=$(run $((frames + 1)))
fps=$(echo "$frames / ($full - $base)" | bc -l)
/usr/bin/time -v -o "$prefs/time.txt" taskset -c 0 "$runner" --headless --scene "$scene" --frames "$frames" \
  --input "$script" --prefs "$prefs/p.json" >/dev/null 2>&1
peak=$(awk '/Maximum resident/ {print $6}' "$prefs/time.txt")
printf 'scene %s: %d frames in %.3f s after start-up (%.3f s): %.0f frames per second on one core\n' \
  "$scene" "$frames" "$(echo "$full - $base" | bc -l)" "$base" "$fps"
printf 'peak memory: %.1f MB\n' "$(echo "$peak / 1024" | bc -l)"
