#!/usr/bin/env bash
# Builds kelmar_cm and starts it on the embedded single-user database.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KC_BUILD_DIR:-$PWD/build}
bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kelmar_cm-ccache}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target kelmar_cm kc_database
exec "$BUILD/bin/kelmar_cm" "$@"
