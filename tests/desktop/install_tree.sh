#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, moved once after installing (the
# game finds its files from where its binary is, not from where it was put),
# then the whole tree checked.
#   install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$(dirname "$0")/../prelude.sh"
cmake --install "$build" --prefix "$work/first" > "$work/install.log"
mv "$work/first" "$work/moved"
bash "$source_dir/tests/desktop/check_tree.sh" "$work/moved" "$source_dir"
