#!/usr/bin/env bash
# Runs the whole suite, then every fuzzer for FUZZ_SECONDS (30 by default;
# 0 skips them) so that a regression in input handling shows, then the
# browser build played in headless Chromium (WEB_TEST=0 skips it). Render tests
# need a display; without one the suite runs inside a private Xvfb server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
(
  cd "$build"
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1440x2560x24" ctest --output-on-failure -j "$jobs"
  else
    ctest --output-on-failure -j "$jobs"
  fi
)
if [ "${FUZZ_SECONDS:-30}" != 0 ]; then
  bash "$(dirname "$0")/fuzz.sh" "${FUZZ_SECONDS:-30}"
fi
if [ "${WEB_TEST:-1}" != 0 ]; then
  bash "$(dirname "$0")/build-web.sh" build-web
  bash "$(dirname "$0")/../tests/web/run.sh" build-web "$build"
fi
