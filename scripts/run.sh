#!/usr/bin/env bash
# Starts the game.
set -euo pipefail
build=${1:-build}
exec "$build/veldar"
