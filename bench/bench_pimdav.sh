#!/usr/bin/env bash
# The groupware store against a local Radicale (scripts/davpeer.sh): writes
# 10 000 contacts and reads them back twice (the second time unchanged).
#   bash bench/bench_pimdav.sh [build folder] [count] [single]   (default: build 10000)
# "single" writes each contact by its own PUT (slow on Radicale, see
# bench_pimdav.cpp).
# The build folder needs the target bench_pimdav (-DKC_BUILD_BENCH=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
source scripts/mailpeers.sh
source scripts/davpeer.sh
trap 'davpeer_stop; mailpeers_stop' EXIT
mailpeers_start "$(mktemp -d)"
davpeer_start "$(mktemp -d)" "$MAILPEERS_DIR/ssl"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_pimdav" "${2:-10000}" ${3:-}
