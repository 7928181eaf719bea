#!/usr/bin/env bash
# Times the build of kelmar_cm with its tests, as CI and a new developer see it:
#   1. a cold build of a fresh clone, pinned to 2 cores, without ccache;
#   2. a fresh clone in another folder, built with a warm ccache (filled by a
#      first build of yet another clone, so that only the folder differs);
#   3. a rebuild after a change to one central header, and after a change to
#      one leaf unit (a comment line appended, so that ccache cannot help).
# Usage: bash bench/build_time.sh [REV]   (REV: the commit to measure, HEAD by default)
# The clones live in a temporary folder that is removed at the end; the ccache
# of steps 2 and 3 is a private one, so the developer's cache is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD
REV=${1:-HEAD}
CORES=${KC_BENCH_CORES:-0,1}
JOBS=$(( $(echo "$CORES" | tr ',' '\n' | wc -l) ))
CENTRAL=${KC_BENCH_CENTRAL:-DataSet.h}
LEAF=${KC_BENCH_LEAF:-AD_AddressMail.cpp}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The path of a file of the clone by its name (files move between folders).
path_of() { git -C "$1" ls-files | grep -m1 "\(^\|/\)$2\$"; }
clone() { git clone -q "$REPO" "$1"; git -C "$1" checkout -q "$REV"; }
configure() { cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON "${@:2}" >/dev/null; }
timed() {  # timed LABEL command...: prints the wall time of the command in seconds
  local label=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  local log="$WORK/${label//\//_}.log"
  "$@" >"$log" 2>&1 || { echo "$label: failed, see the log:"; tail -20 "$log"; exit 1; }
  t1=$(date +%s.%N)
  LC_ALL=C printf '%-44s %8.1f s\n' "$label" "$(echo "$t1 - $t0" | bc)"
}
build() { taskset -c "$CORES" cmake --build "$1/build" --parallel "$JOBS"; }

echo "kelmar_cm build times at $(git rev-parse --short "$REV"), $JOBS cores ($CORES), $(date -u +%F)"

if [ -z "${KC_BENCH_SKIP_COLD:-}" ]; then  # KC_BENCH_SKIP_COLD=1: only the ccache steps
  clone "$WORK/cold"
  CCACHE_DISABLE=1 configure "$WORK/cold"
  CCACHE_DISABLE=1 timed "cold build with tests, no ccache" build "$WORK/cold"
  du -sh "$WORK/cold/build" | awk '{print "size of the build folder                      " $1}'
  rm -rf "$WORK/cold"
fi

export CCACHE_DIR=$WORK/ccache
clone "$WORK/first"
configure "$WORK/first"
timed "filling the ccache (first clone)" build "$WORK/first"
rm -rf "$WORK/first"
clone "$WORK/second"
configure "$WORK/second"
timed "fresh clone elsewhere, warm ccache" build "$WORK/second"
CENTRAL=$(path_of "$WORK/second" "$CENTRAL")
LEAF=$(path_of "$WORK/second" "$LEAF")
echo "// changed" >> "$WORK/second/$CENTRAL"
timed "rebuild after changing $CENTRAL" build "$WORK/second"
echo "// changed" >> "$WORK/second/$LEAF"
timed "rebuild after changing $LEAF" build "$WORK/second"
CCACHE_DIR=$WORK/ccache ccache -s | sed -n '/Hits/,/Misses/p' | head -3
