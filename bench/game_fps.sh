#!/usr/bin/env bash
# Frames per second of a scene run headless (logic and physics, no rendering) on one core, and
# the peak memory of the process. Start-up is measured apart by a one-frame run and taken off.
#   bench/game_fps.sh [SCENE] [FRAMES] [INPUT]   (INPUT: a scripted-input file instead of the run's)
#   bench/game_fps.sh autoplay [FRAMES]          (the autopilot playing from the launch scene)
# For the game scene the scripted run is kept alive: its health is topped up every 300 frames,
# so every frame is a run at full speed, not the results screen after a crash.
# RUNNER=path runs another build of the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-game}
frames=${2:-3600}
input=${3:-}
runner=${RUNNER:-build/runner}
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
if [ "$scene" = game ]; then
  for ((f = 300; f <= frames; f += 300)); do
    echo "{\"frame\": $f, \"set\": {\"RunController.health\": 100}}" >> "$script"
  done
  sort -t: -k2 -n -s "$script" -o "$script"
fi
if [ -n "$input" ]; then cp "$input" "$script"; fi
args=(--headless --prefs "$prefs/p.json")
if [ "$scene" = autoplay ]; then args+=(--autoplay); else args+=(--scene "$scene" --input "$script"); fi
run() {
  local n=$1 best=""
  for _ in 1 2 3; do
    local start end
    rm -f "$prefs/p.json"
    start=$(date +%s.%N)
    taskset -c 0 "$runner" "${args[@]}" --frames "$n" >/dev/null 2>&1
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
rm -f "$prefs/p.json"
/usr/bin/time -v -o "$prefs/time.txt" taskset -c 0 "$runner" "${args[@]}" --frames "$frames" >/dev/null 2>&1
peak=$(awk '/Maximum resident/ {print $6}' "$prefs/time.txt")
printf 'scene %s: %d frames in %.3f s after start-up (%.3f s): %.0f frames per second on one core\n' \
  "$scene" "$frames" "$(echo "$full - $base" | bc -l)" "$base" "$fps"
printf 'peak memory: %.1f MB\n' "$(echo "$peak / 1024" | bc -l)"
