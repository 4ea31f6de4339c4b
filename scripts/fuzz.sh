#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 60) at once, each seeded from the shipped files
# it reads and from the inputs kept in tests/fuzz. The corpus grows in build-fuzz/corpus across
# runs; an input that fails is left in build-fuzz/crashes/<target>/ and the script fails.
# Keep such an input in tests/fuzz/regressions/<target>/ once it is mended: the tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
targets=(${FUZZ_TARGETS:-scene recipes input_script saved_progress skin texture_file sound_file model_file converted_model})
build=build-fuzz

seeds_of() {
  case "$1" in
    scene) ls scenes/*.scene.json tests/e2e/fixtures/*.scene.json tests/render/fixtures/*.scene.json ;;
    recipes) ls assets/*.assets.json ;;
    input_script) ls tests/e2e/fixtures/*.jsonl ;;
    skin) ls assets/skins/*.json ;;
    saved_progress) ;;
    texture_file) ls assets/textures/* 2>/dev/null || true ;;
    sound_file) ls assets/sounds/* 2>/dev/null || true ;;
    # Small models made by other tools, when the test models are installed.
    model_file) find /usr/share/assimp/models/OBJ /usr/share/assimp/models/glTF2 -size -64k \
                  \( -name '*.obj' -o -name '*.glb' -o -name '*.gltf' \) 2>/dev/null | head -40 || true ;;
    converted_model) find "$build/model-files" -name '*.twmodel' 2>/dev/null || true ;;
  esac
  ls -d tests/fuzz/seeds/"$1"/* tests/fuzz/regressions/"$1"/* 2>/dev/null || true
}

pids=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t crashes=$build/crashes/$t
  mkdir -p "$corpus" "$crashes"
  seeds_of "$t" | while read -r f; do cp "$f" "$corpus/seed-$(basename "$f")"; done
  "$build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
    $(case $t in texture_file|sound_file) ;; *) echo -dict=tests/fuzz/json.dict ;; esac) -artifact_prefix="$crashes/" -print_final_stats=1 \
    >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$') inputs in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz $t: FAILED; see $build/fuzz-$t.log and $build/crashes/$t/" >&2
    grep -E "ERROR|SUMMARY|fuzz:|runtime error|Test unit written" "$build/fuzz-$t.log" | head -5 >&2 || true
  fi
done
exit $failed
