#!/usr/bin/env bash
# Makes the README's pictures in docs/screenshots/: each from its own headless run at 1024×768
# with scripted input and a saved store made for it, so nobody's progress is read or changed.
# The pictures are replaced only once every run has succeeded.
#   scripts/screenshots.sh [RUNNER]
set -euo pipefail
cd "$(dirname "$0")/.."
runner=${1:-build/runner}
out=docs/screenshots
[ -x "$runner" ] || { echo "screenshots: no runner at $runner (make build first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME SCENE FRAME: runs SCENE up to FRAME with the script read from stdin and keeps the
# picture of that frame as NAME.png.
shot() {
  local name=$1 scene=$2 frame=$3 dir=$work/$1 status=0
  mkdir "$dir"
  cat > "$dir/input.jsonl"
  "$runner" --headless --render --screen 1024x768 --scene "$scene" --frames $((frame + 1)) \
    --prefs "$dir/prefs.json" --input "$dir/input.jsonl" --screenshot "$dir/$name.png@$frame" \
    > "$dir/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "screenshots: $name: the runner failed with status $status:" >&2
    tail -n 20 "$dir/log" >&2
    exit 1
  fi
  if [ ! -s "$dir/$name.png" ]; then
    echo "screenshots: $name: the runner wrote no picture of frame $frame" >&2
    exit 1
  fi
}

# The title card, in the middle of its hold.
shot splash launch 240 < /dev/null

# The main menu after some good runs, with three themes to choose from and Glacier chosen.
shot menu menu 70 <<'IN'
{"frame": 0, "set": {"Prefs.coins": 12450, "Prefs.bestScore": 14280, "Prefs.themeDusk": 1, "Prefs.themeNight": 1}}
{"frame": 30, "pointer": "down", "gui": [572, 259]}
{"frame": 31, "pointer": "up", "gui": [572, 259]}
IN

# The shop, once its slide has come to rest.
shot shop menu 80 <<'IN'
{"frame": 0, "set": {"Prefs.coins": 12450, "Prefs.bestScore": 14280, "Prefs.abilityOwned": 1}}
{"frame": 30, "pointer": "down", "gui": [312, 359]}
{"frame": 31, "pointer": "up", "gui": [312, 359]}
IN

# A run in the Dusk theme, the sprinter blasting with a dragged finger.
shot run game 260 <<'IN'
{"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter", "MainMenu.useAbility": true, "MainMenu.currentTheme": "themeDusk", "Prefs.abilityOwned": 1}}
{"frame": 240, "touch": 0, "phase": "began", "pos": [400, 200]}
{"frame": 242, "touch": 0, "phase": "moved", "pos": [450, 220]}
{"frame": 244, "touch": 0, "phase": "moved", "pos": [500, 240]}
{"frame": 246, "touch": 0, "phase": "moved", "pos": [550, 260]}
{"frame": 248, "touch": 0, "phase": "ended"}
IN

# The results of a run that picked up a multiplier of 3, once the tally has counted it in.
shot results game 780 <<'IN'
{"frame": 0, "set": {"MainMenu.uiScale": 1, "MainMenu.selectedRunner": "sprinter", "MainMenu.currentTheme": "themeDay"}}
{"frame": 500, "set": {"RunController.multiplier": 3}}
{"frame": 600, "set": {"RunController.health": 0}}
IN

# The sticks scene in its third-person view, walked ahead and turned a little.
shot sticks sticks 150 <<'IN'
{"frame": 5, "key": 9, "down": true}
{"frame": 6, "key": 9, "down": false}
{"frame": 10, "key": 119, "down": true}
{"frame": 100, "key": 119, "down": false}
{"frame": 100, "key": 275, "down": true}
{"frame": 120, "key": 275, "down": false}
IN

# The touch walk scene after a tap, with the follow view and the cut-away view of the house.
shot touch_walk touch_walk 230 <<'IN'
{"frame": 10, "touch": 0, "phase": "began", "pos": [700, 450]}
{"frame": 13, "touch": 0, "phase": "ended"}
{"frame": 130, "key": 113, "down": true}
{"frame": 160, "key": 113, "down": false}
IN

# The animated figure of the animation scene, running.
shot animation animation 330 < /dev/null

# The showcase a second in, its camera part way round.
shot showcase showcase 60 < /dev/null

# The lake, its village mirrored in the water; and with the sepia filter, keyed on.
shot lake lake 650 < /dev/null
shot lake_sepia lake 1200 <<'IN'
{"frame": 10, "key": 102, "down": true}
{"frame": 11, "key": 102, "down": false}
{"frame": 12, "key": 102, "down": true}
{"frame": 13, "key": 102, "down": false}
{"frame": 14, "key": 102, "down": true}
{"frame": 15, "key": 102, "down": false}
{"frame": 16, "key": 102, "down": true}
{"frame": 17, "key": 102, "down": false}
IN

# The walker running toward the plateau of the playground, its follow camera behind it.
shot playground playground 150 <<'IN'
{"frame": 5, "axis": "Vertical", "value": 1}
{"frame": 5, "axis": "Horizontal", "value": 0.35}
{"frame": 80, "key": 304, "down": true}
IN

# The effects gallery: one picture per camera effect, reached by pressing Tab that many times.
effects=(bloom_flare tone_map vignette height_fog grain edge_antialias curve_color barrel_distort overlay
         normal_edge crease local_contrast light_shafts focus_band lens_depth_of_field scatter_depth_of_field none)
for i in "${!effects[@]}"; do
  for ((k = 0; k < i; k++)); do
    printf '{"frame": %d, "key": 9, "down": true}\n{"frame": %d, "key": 9, "down": false}\n' $((1 + 2 * k)) $((2 + 2 * k))
  done | shot "effect_${effects[$i]}" effects 60
done

mkdir -p "$out" "$out/effects"
for name in splash menu shop run results sticks touch_walk animation showcase playground lake lake_sepia; do
  mv "$work/$name/$name.png" "$out/$name.png"
  echo "$out/$name.png"
done
for name in "${effects[@]}"; do
  mv "$work/effect_$name/effect_$name.png" "$out/effects/$name.png"
  echo "$out/effects/$name.png"
done
