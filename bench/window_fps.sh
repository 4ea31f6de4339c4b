#!/usr/bin/env bash
# Frames per second of the game in a window at 1024×768, drawn by Mesa's llvmpipe on a virtual
# X display: 900 frames of the menu, then the autopilot playing one run from the launch scene.
# The trace's frame times give the rates. Needs Xvfb (apt-get install xvfb). The frames are not
# capped unless FPS is given (the game's own default in a window is 60).
#   bench/window_fps.sh [FPS]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v Xvfb >/dev/null || { echo "window_fps: Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
fps=${1:-0}
play() { DISPLAY=$display build/runner --screen 1024x768 --fps "$fps" --prefs "$work/prefs.json" "$@" >/dev/null 2>&1; }
play --scene menu --frames 900 --trace "$work/menu.jsonl"
play --autoplay --runs 1 --trace "$work/run.jsonl"
# Each trace line starts {"frame": F, "time": T, "scene": "S", ...; the first second of every
# visit to a scene is left out, as it holds the scene's loading.
rate() {
  awk -F'[:,]' -v want="$2" '
    { t = $4 + 0; s = $6; gsub(/[ "]/, "", s)
      if (s != scene) { scene = s; since = t; prev = -1 }
      if (s == want && t - since >= 1) { if (prev >= 0) { span += t - prev; frames++ } prev = t } }
    END { printf "%s: %d frames in %.1f s: %.0f frames per second\n", want, frames, span, frames / span }' "$1"
}
rate "$work/menu.jsonl" menu
rate "$work/run.jsonl" game
