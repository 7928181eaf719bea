#!/usr/bin/env bash
# Compiles every unit of the program on its own (KC_UNITY_BUILD=OFF), so that
# a unit that uses what only another unit of its batch includes is found: the
# batches of the normal build hide it. Builds in build-units/ (another folder
# with KC_UNITS_DIR=...), with the same compiler cache as the other builds;
# KC_JOBS sets how many compilers run at once (default: every core).
# Ends with the list of the units that failed, or with nothing to say.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KC_UNITS_DIR:-$ROOT/build-units}

bash scripts/setup.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kelmar_cm-ccache}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKC_UNITY_BUILD=OFF >/dev/null
JOBS=${KC_JOBS:-$(nproc)}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if cmake --build "$BUILD" --parallel "$JOBS" -- -k 0 >"$log" 2>&1; then
  echo "Every unit compiles on its own."
  exit 0
fi
echo "These units do not compile on their own:" >&2
sed -n 's/^FAILED: \(.*\.o\)$/\1/p' "$log" | sed 's/^.*\.dir\///; s/\.o$//' | sort -u >&2
grep -E 'error:' "$log" | sort -u | head -50 >&2
exit 1
