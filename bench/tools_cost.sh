#!/usr/bin/env bash
# The tools' cost per frame of the game scene in a 1024×768 window on a virtual X display: no
# tools, tools closed and overlay open, taking turns in one run (ten rounds of 600 frames).
#   bench/tools_cost.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v Xvfb >/dev/null || { echo "tools_cost: Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display build/bench/bench_tools --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true "$@"
