#!/usr/bin/env bash
# One benchmark run once at a small size, as the test command runs each
# (CTest, label bench-smoke): whether it runs to its end, not how fast.
# The command runs with a home folder of its own (settings, caches, the
# documents folder), which is removed afterwards, so that the windows the
# benchmark opens neither read nor write the user's.
#   bash bench/smoke.sh COMMAND [ARGUMENT ...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/kc-bench-home-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_DOCUMENTS_DIR=$home/Documents
mkdir -p "$XDG_DOCUMENTS_DIR"
"$@"
