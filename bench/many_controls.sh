#!/usr/bin/env bash
# Time and peak memory of a scene holding COPIES of the sticks scene's view switch (one button
# each, all at the same place on the screen), rendered offscreen for FRAMES frames, against the
# same scene run headless without drawing.
#   bench/many_controls.sh [COPIES] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-16000}
frames=${2:-10}
runner=${RUNNER:-build/runner}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$copies" "$dir/many_controls.scene.json" <<'PY'
import copy, json, sys
scene = json.load(open("scenes/sticks.scene.json"))
switch = next(o for o in scene["objects"] if o.get("name") == "Modes")
for i in range(int(sys.argv[1])):
    c = copy.deepcopy(switch)
    c["name"] = "Modes%d" % i
    scene["objects"].append(c)
json.dump(scene, open(sys.argv[2], "w"))
PY
size=$(stat -c %s "$dir/many_controls.scene.json")
measure() {
  /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$runner" --headless "$@" --scene-dir "$dir" --scene many_controls \
    --frames "$frames" --prefs "$dir/p.json" >/dev/null 2>&1
  read -r seconds kb < "$dir/time.txt"
  printf '%.2f s, %.0f MB peak' "$seconds" "$(echo "$kb / 1024" | bc -l)"
}
printf '%d copies in a %.1f MB scene, %d frames: rendered %s; not drawn %s\n' "$copies" \
  "$(echo "$size / 1048576" | bc -l)" "$frames" "$(measure --render)" "$(measure)"
