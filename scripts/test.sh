#!/usr/bin/env bash
# Builds kelmar_cm with its tests and runs them: the set-up, a Debug build with
# ccache, the delivered database (the template of the tests), the Firebird
# server for the multi-user tests, then CTest in parallel.
# Arguments go to CTest (for example `-R addressedit` runs those tests only);
# KC_JOBS sets how many compilers and tests run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KC_BUILD_DIR:-$ROOT/build}

bash scripts/setup.sh --test

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kelmar_cm-ccache}
# The benchmarks are built too, so that they keep compiling, and each runs
# once at a small size (the tests labelled bench-smoke: it runs to its end).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKC_BUILD_BENCH=ON >/dev/null
JOBS=${KC_JOBS:-$(nproc)}
cmake --build "$BUILD" --parallel "$JOBS"

started=()
cleanup() {
  for s in "${started[@]:-}"; do
    case "$s" in
      firebird) /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true ;;
      keyring:*) rm -rf "${s#keyring:}" ;;
      mailpeers) mailpeers_stop ;;
      davpeer) davpeer_stop ;;
    esac
  done
}
trap cleanup EXIT

# The Firebird server on loopback for the multi-user tests.
fb_up() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if ! fb_up; then
  /etc/init.d/firebird3.0 start >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do fb_up && break; sleep 0.2; done
  fb_up || { echo "The Firebird server did not start." >&2; exit 1; }
  started+=(firebird)
fi
KC_FB_PASSWORD=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
export KC_FB_SERVER=localhost KC_FB_PASSWORD

# The local mail peers (Dovecot and the SMTP sink) on loopback, with a test
# authority that only the test processes trust (KC_MAIL_* variables).
source scripts/mailpeers.sh
started+=(mailpeers)
mailpeers_start "$(mktemp -d)"

# The CardDAV/CalDAV peer (Radicale) on loopback, with the mail peers'
# certificate (KC_DAV_* variables).
source scripts/davpeer.sh
started+=(davpeer)
davpeer_start "$(mktemp -d)" "$MAILPEERS_DIR/ssl"

# The tests run in a desktop session of their own with an unlocked secret
# store (gnome-keyring), whose files live in a temporary folder.
KEYRING_HOME=$(mktemp -d)
started+=("keyring:$KEYRING_HOME")
export KEYRING_HOME
# The users' desktop: German locale and zone (dates, times and numbers typed,
# stored, shown and written to files as a German desktop has them).
unset LC_ALL LC_NUMERIC LC_TIME LC_CTYPE LC_COLLATE LC_MONETARY LC_MESSAGES LANGUAGE
export LANG=de_DE.UTF-8 TZ=Europe/Berlin
cd "$BUILD"
export JOBS
# Each test has its limit from tests/CMakeLists.txt (600 s, more for the long
# ones); --timeout is that of a test without one (the check of the includes).
dbus-run-session -- bash -c '
  echo -n kc-test | XDG_DATA_HOME="$KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ctest --output-on-failure --parallel "$JOBS" --timeout 600 "$@"' ctest-session "$@"
