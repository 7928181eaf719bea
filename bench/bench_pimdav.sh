#!/usr/bin/env bash
# The groupware store against a local Radicale (scripts/davpeer.sh): puts
# 10 000 contacts on the server and reads them back (the second time
# unchanged).
#   bash bench/bench_pimdav.sh [build folder] [count] [single]   (default: build 10000)
#   bash bench/bench_pimdav.sh [build folder] exchange [count] [local] [runs]
# "single" writes each contact by its own PUT (slow on Radicale, see
# bench_pimdav.cpp); "exchange" times the program's address exchange both
# ways, then unchanged, then with one change on each side.
# The build folder needs the target bench_pimdav (-DKC_BUILD_BENCH=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
source scripts/mailpeers.sh
source scripts/davpeer.sh
trap 'davpeer_stop; mailpeers_stop' EXIT
mailpeers_start "$(mktemp -d)"
davpeer_start "$(mktemp -d)" "$MAILPEERS_DIR/ssl"
shift || true
if [ "${1:-}" = exchange ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_pimdav" exchange "${2:-10000}" "${3:-200}" "${4:-3}"
else
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_pimdav" "${1:-10000}" ${2:-}
fi
