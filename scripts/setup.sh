#!/usr/bin/env bash
# Installs the Debian 12 packages kelmar_cm needs to build and run. Safe to
# run again.
#   bash scripts/setup.sh          what the program needs (the run command)
#   bash scripts/setup.sh --test   and the peers of the tests: the Firebird
#                                  server with its tools, the mail server, the
#                                  SMTP sink, the secret store and the
#                                  virtual screen (the test command), and the
#                                  reference mail clients of the mail benchmarks
#   bash scripts/setup.sh --bench  the test packages and the reference
#                                  spreadsheet program of the workbook
#                                  benchmark (LibreOffice Calc)
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-webengine-dev
  qt6-multimedia-dev qt6-translations-l10n
  libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core
  libssl-dev libgmime-3.0-dev zlib1g-dev libjpeg-dev
  libzip-dev libpugixml-dev libxlsxwriter-dev
  libhunspell-dev hunspell-de-de
  qtkeychain-qt6-dev
  libical-dev
  xdg-utils  # documents, web pages and folders open in the desktop's programs
)
TEST_PACKAGES=(
  firebird3.0-server firebird3.0-utils
  gnome-keyring dbus
  dovecot-imapd dovecot-pop3d python3-aiosmtpd
  radicale python3-vobject python3-icalendar
  todoman  # reads and writes the groupware folder's to-dos as the user's other program
  khard khal  # the same for its cards and appointments, with the time stamps they write
  vdirsyncer  # carries the folder to the CalDAV/CardDAV peer and back, later than the edits
  faketime  # runs those programs at a moment some hours ago (an edit made then)
  python3-openpyxl  # the stored workbooks as another program reads them
  openssl getmail6 isync bc time
  xvfb xauth
  xdotool  # answers the keyring's own password window on the virtual screen as the user does
  openbox x11-utils  # a window manager on the program's own screen, and xprop to see its windows
  locales
)
BENCH_PACKAGES=(
  libreoffice-calc-nogui python3-uno  # the spreadsheet benchmark's reference loads
  libreoffice-script-provider-python  # and times its edits inside the office (a Python macro)
)

case "${1:-}" in
  --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  --bench) PACKAGES+=("${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test|--bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # The server package asks for an administrator password; let it generate one
  # (it lands in /etc/firebird/3.0/SYSDBA.password, which the test script reads).
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections || true
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German locale (tests only): exports and number formats are tested under it.
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
