#!/usr/bin/env bash
# Writes the traces of the launch, the game and every demo scene, headless and rendered offscreen,
# with every instance field and class-wide value watched, into OUT. Two builds that should behave
# the same give identical folders: `scripts/traces.sh /tmp/a; ...; scripts/traces.sh /tmp/b;
# diff -r /tmp/a /tmp/b` (or cmp file by file).
#   scripts/traces.sh OUT [RUNNER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/traces.sh OUT [RUNNER]}
runner=${2:-build/runner}
[ -x "$runner" ] || { echo "traces: no runner at $runner (make build first)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# trace NAME FRAMES FLAGS...: one run with a fresh store, its input read from stdin.
trace() {
  local name=$1 frames=$2; shift 2
  cat > "$work/$name.input.jsonl"
  rm -f "$work/$name.prefs.json"
  "$runner" --headless --frames "$frames" --prefs "$work/$name.prefs.json" \
    --input "$work/$name.input.jsonl" --trace "$out/$name.jsonl" \
    --watch '*:*.*' --watch '*.*' --watch 'Prefs.*' "$@" > "$out/$name.log" 2>&1 ||
    { echo "traces: $name failed with status $?" >&2; tail -n 5 "$out/$name.log" >&2; exit 1; }
}

touches='{"frame": 20, "touch": 0, "phase": "began", "pos": [150, 150]}
{"frame": 30, "touch": 0, "phase": "moved", "pos": [220, 190]}
{"frame": 40, "touch": 1, "phase": "began", "pos": [880, 200]}
{"frame": 50, "touch": 1, "phase": "moved", "pos": [820, 240]}
{"frame": 60, "touch": 0, "phase": "ended"}
{"frame": 70, "touch": 1, "phase": "ended"}
{"frame": 80, "touch": 0, "phase": "began", "pos": [600, 420]}
{"frame": 82, "touch": 0, "phase": "ended"}
{"frame": 90, "key": 276, "down": true}
{"frame": 110, "key": 276, "down": false}
{"frame": 120, "key": 32, "down": true}
{"frame": 121, "key": 32, "down": false}'

trace launch_autoplay 5000 --autoplay < /dev/null
trace game 1500 --scene game <<'IN'
{"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter", "MainMenu.currentTheme": "themeDay"}}
{"frame": 100, "axis": "Horizontal", "value": 1.0}
{"frame": 160, "axis": "Horizontal", "value": -1.0}
{"frame": 220, "axis": "Horizontal", "value": 0.0}
{"frame": 300, "touch": 0, "phase": "began", "pos": [512, 384]}
{"frame": 330, "touch": 0, "phase": "ended"}
IN
for scene in animation effects lake playground showcase sticks touch_walk menu; do
  trace "$scene" 240 --scene "$scene" <<< "$touches"
  trace "${scene}_rendered" 40 --scene "$scene" --render <<< "$touches"
done
trace game_rendered 120 --scene game --render <<'IN'
{"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "guardian", "MainMenu.currentTheme": "themeDusk"}}
{"frame": 60, "axis": "Horizontal", "value": 1.0}
IN
trace launch_rendered 400 --render < /dev/null
