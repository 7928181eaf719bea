#!/usr/bin/env bash
# Installs what kelmar_cm needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-webengine-dev qt6-multimedia-dev
  qt6-translations-l10n
  libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libssl-dev libgmime-3.0-dev zlib1g-dev libjpeg-dev
  libzip-dev libpugixml-dev libxlsxwriter-dev
  libhunspell-dev hunspell-de-de
  qtkeychain-qt6-dev gnome-keyring dbus
  dovecot-imapd dovecot-pop3d python3-aiosmtpd
  xvfb xauth
)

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
