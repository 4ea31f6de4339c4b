#!/usr/bin/env bash
# Runs the sanitizer suite (ctest --preset sanitize, with any further arguments) and gives a second
# run only to the tests that failed of one known fault: LeakSanitizer's tracer crashing at exit
# ("Tracer caught signal 11") on some builds, after the test itself passed, while it reads a
# dynamic TLS range it recorded for a library the GL driver loads, left with nonsense bounds. Any
# other failure fails the suite at once, so that an intermittent fault of our own is seen.
set -uo pipefail
cd "$(dirname "$0")/.."
log=build-sanitize/Testing/Temporary/LastTest.log
failed=build-sanitize/Testing/Temporary/LastTestsFailed.log
tracer='Tracer caught signal 11'

ctest --preset sanitize "$@" && exit 0
[ -f "$failed" ] && [ -f "$log" ] || exit 1

# The names of the failed tests whose output holds the tracer's message, and of the others.
mapfile -t names < <(sed 's/^[0-9]*://' "$failed")
mapfile -t tracer_only < <(awk -v msg="$tracer" '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; seen = 0; next }
  index($0, msg) { seen = 1 }
  /^Test Failed\./ { if (seen) print name }' "$log")
others=()
for n in "${names[@]}"; do
  printf '%s\n' "${tracer_only[@]}" | grep -qxF -- "$n" || others+=("$n")
done
if [ ${#others[@]} -gt 0 ]; then
  echo "sanitizer suite: ${#others[@]} test(s) failed for a reason other than the leak tracer's exit crash:" >&2
  printf '  %s\n' "${others[@]}" >&2
  exit 1
fi

# Only the tracer crashed: those tests once more, each by its exact name.
echo "sanitizer suite: ${#names[@]} test(s) failed only by the leak tracer's exit crash; running them once more" >&2
pattern=$(printf '%s\n' "${names[@]}" | sed 's/[][\.*^$+?(){}|/]/\\&/g; s/^/^/; s/$/$/' | paste -sd'|')
ctest --preset sanitize -R "$pattern" "$@"
