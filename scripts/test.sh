#!/usr/bin/env bash
# Runs the whole suite. Render tests need a display; without one the suite
# runs inside a private Xvfb server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
cd "$build"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1440x2560x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
