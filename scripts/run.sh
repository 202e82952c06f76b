#!/usr/bin/env bash
# Starts the game. While the game window is still being built, this opens the
# rules console in interactive mode.
set -euo pipefail
build=${1:-build}
if [ -x "$build/veldar" ] && "$build/veldar" --has-game >/dev/null 2>&1; then
  exec "$build/veldar"
fi
exec "$build/tools/veldar-rules" --interactive
