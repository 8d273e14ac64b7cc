#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program folder with its
# database, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
molu_install_deps
molu_build
dir="${MOLU_BUILD_DIR:-build}"
"$dir/tools/mkdb" "$dir/program"
unset MOLU_HOME
exec "$dir/program/墨鹭快递单" "$@"
