#!/usr/bin/env bash
# Frames per second of the game in a window at 1024×768, drawn by Mesa's llvmpipe on a virtual
# X display, against a floor: bench/one_triangle, which opens its context the same way and draws
# one triangle a frame. The menu, and the autopilot playing in the game scene. For each: frames a
# second (from the trace's frame times, the first second left out as it holds the loading), and
# CPU time a frame over every thread of the process (the driver's draw on threads of their own):
# the difference between a long and a short run, so loading counts in neither. Then each against
# the floor, by frame rate and by frames per second of CPU. Needs Xvfb (apt-get install xvfb).
# The game's frames are not capped unless FPS is given (its own default in a window is 60).
# LP_NUM_THREADS, when set, goes to every program alike; RUNNER names another build's runner.
#   bench/window_fps.sh [FPS]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v Xvfb >/dev/null || { echo "window_fps: Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
[ -x build/bench/one_triangle ] || { echo "window_fps: build/bench/one_triangle is missing (make build)" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
fps=${1:-0}
runner=${RUNNER:-build/runner}
long=1200
short=300
# cpu COMMAND...: the CPU seconds, user and system, of every thread of one run.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/time"
}
play() {
  rm -f "$work/prefs.json"
  DISPLAY=$display cpu "$runner" --screen 1024x768 --fps "$fps" --prefs "$work/prefs.json" "$@"
}
# Each trace line starts {"frame": F, "time": T, "scene": "S", ...; the first second of every
# visit to a scene is left out, as it holds the scene's loading.
rate() {
  awk -F'[:,]' -v want="$2" '
    { t = $4 + 0; s = $6; gsub(/[ "]/, "", s)
      if (s != scene) { scene = s; since = t; prev = -1 }
      if (s == want && t - since >= 1) { if (prev >= 0) { span += t - prev; frames++ } prev = t } }
    END { printf "%.0f", frames / span }' "$1"
}
per_frame() { echo "($1 - $2) * 1000 / ($long - $short)" | bc -l; }

floor_line=$(DISPLAY=$display build/bench/one_triangle --frames "$long")
floor_fps=$(echo "$floor_line" | awk '{ printf "%.0f", $2 / $5 }')
floor_ms=$(echo "$floor_line" | awk '{ printf "%.3f", $7 * 1000 / $2 }')
printf 'floor (one triangle): %d frames per second, %.2f ms of CPU a frame\n' "$floor_fps" "$floor_ms"

measure() {
  local name=$1 scene=$2; shift 2
  local a b
  a=$(play --scene "$scene" --frames "$long" --trace "$work/$name.jsonl" "$@")
  b=$(play --scene "$scene" --frames "$short" "$@")
  local f ms
  f=$(rate "$work/$name.jsonl" "$scene")
  ms=$(per_frame "$a" "$b")
  printf '%s: %d frames per second, %.2f ms of CPU a frame; against the floor: %.2f× the frame rate, %.2f× the frames per second of CPU\n' \
    "$name" "$f" "$ms" "$(echo "$f / $floor_fps" | bc -l)" "$(echo "$floor_ms / $ms" | bc -l)"
}
measure menu menu
measure run game --autoplay
