#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# Warnings fail the build (CI runs this script); -DMOLU_WERROR=OFF in MOLU_CMAKE_ARGS relaxes it.
export MOLU_CMAKE_ARGS="-DMOLU_WERROR=ON ${MOLU_CMAKE_ARGS:-}"
. scripts/deps.sh
molu_install_deps
molu_build
dir="${MOLU_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300
