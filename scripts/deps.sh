# Sourced by run.sh and test.sh: installs the Debian packages the build, the
# program and the tests need, when any is missing.
MOLU_PACKAGES="build-essential cmake ninja-build ccache pkg-config git
 qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
 libsqlcipher-dev sqlcipher sqlite3 libsodium-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
 libgtest-dev libgmock-dev googletest libbenchmark-dev
 fonts-arphic-uming fonts-wqy-zenhei poppler-utils cups-client libcups2-dev python3-openpyxl python3-xlwt
 libqt6sql6-odbc tdsodbc odbc-postgresql postgresql"

molu_install_deps() {
  local missing=""
  for p in $MOLU_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
}

molu_build() {
  local dir="${MOLU_BUILD_DIR:-build}"
  # MOLU_CMAKE_ARGS: extra configure options (CI: -DMOLU_WERROR=ON).
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MOLU_CMAKE_ARGS:-} >/dev/null
  # The moc step of a target does not notice a source file added since the
  # last build (the globs pick it up, the step's stamp stays): let it rescan.
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$dir" -j "$(nproc)"
}
