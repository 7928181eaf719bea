#!/usr/bin/env bash
# Builds kelmar_cm optimised (Release), installs it into a folder of its own
# outside the build and starts it from there on the embedded single-user
# database. The build has a folder and a compiler cache of its own, apart from
# the test command's Debug build in build/ and its cache.
#   KC_INSTALL_DIR  the installation folder (default ~/.local/share/kelmar_cm)
#   KC_BUILD_DIR    the build folder (default build-release/ of the repository)
# The installation's database (Data/kelmar_cm.FB) is delivered only where none
# is yet: a rebuild, a new build folder or a cleaned build never touches it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KC_BUILD_DIR:-$PWD/build-release}
PREFIX=${KC_INSTALL_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kelmar_cm}
bash scripts/setup.sh
export CCACHE_DIR=${KC_RUN_CCACHE_DIR:-$HOME/.cache/kelmar_cm-release-ccache}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" >/dev/null
cmake --build "$BUILD" --parallel "${KC_JOBS:-$(nproc)}" --target kelmar_cm kc_database
cmake --install "$BUILD" >/dev/null
echo "kelmar_cm installed in $PREFIX (database: $PREFIX/Data)"
# The web browser of the HTML views (Qt WebEngine) cannot use its sandbox
# when the program runs as root (containers, CI).
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec "$PREFIX/kelmar_cm" "$@"
