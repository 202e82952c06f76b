#!/usr/bin/env bash
# Opens the rules console for a person at a terminal.
set -euo pipefail
build=${1:-build}
exec "$build/tools/veldar-rules" --interactive
