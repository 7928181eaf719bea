#!/usr/bin/env bash
# The CardDAV/CalDAV peer of the tests and the benchmark: Radicale on
# loopback over TLS (the certificate and authority of the mail peers), as the
# unprivileged user kc-mail when started as root, with its own storage
# folder and one htpasswd user owning three collections: "contacts" (an
# address book), "calendar" (events) and "tasks" (to-dos).
#
#   source scripts/davpeer.sh; davpeer_start <folder> <ssl folder>   exports KC_DAV_*
#   davpeer_stop                                                    stops it
#
# <ssl folder> holds the test authority ca.pem with its key ca.key
# (scripts/mailpeers.sh makes them; source it first: its port helpers are
# used here too); the peer's certificate, signed by it, names localhost and
# 127.0.0.1, so that the tests reach the server under either address.
# Exports: KC_DAV_URL (https://localhost:<port>/<user>/, the collections below
# it), KC_DAV_USER, KC_DAV_PASSWORD, KC_DAV_CA.

davpeer_start() {
  local dir=$1 ssl=$2
  local user=kc-mail
  command -v radicale >/dev/null || { echo "dav peer: Radicale is not installed" >&2; return 1; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  DAVPEER_DIR=$dir # from here on davpeer_stop cleans up, whatever fails
  KC_DAV_USER=kcdav
  KC_DAV_PASSWORD="pw-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
  local port
  port=$(mailpeers_free_port)
  echo "$KC_DAV_USER:$KC_DAV_PASSWORD" >"$dir/htpasswd"
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$dir/ext.cnf"
  openssl x509 -req -in "$dir/server.csr" -CA "$ssl/ca.pem" -CAkey "$ssl/ca.key" -CAcreateserial \
    -CAserial "$dir/ca.srl" -days 2 -extfile "$dir/ext.cnf" -out "$dir/server.pem" 2>/dev/null
  chmod 600 "$dir/server.key"
  local root=$dir/collections/collection-root/$KC_DAV_USER
  mkdir -p "$root/contacts" "$root/calendar" "$root/tasks"
  echo '{"tag": "VADDRESSBOOK"}' >"$root/contacts/.Radicale.props"
  echo '{"tag": "VCALENDAR", "C:supported-calendar-component-set": "VEVENT"}' >"$root/calendar/.Radicale.props"
  echo '{"tag": "VCALENDAR", "C:supported-calendar-component-set": "VTODO"}' >"$root/tasks/.Radicale.props"
  cat >"$dir/config" <<CONF
[server]
hosts = 127.0.0.1:$port
ssl = True
certificate = $dir/server.pem
key = $dir/server.key
[auth]
type = htpasswd
htpasswd_filename = $dir/htpasswd
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $dir/collections
[web]
type = none
[logging]
level = warning
CONF
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
    chown -R "$user:" "$dir"
    run=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups)
  fi
  "${run[@]}" /usr/bin/python3 -m radicale --config "$dir/config" >"$dir/radicale.log" 2>&1 &
  echo $! >"$dir/radicale.pid"
  mailpeers_wait_port "$port" || { echo "dav peer: Radicale does not listen (see $dir/radicale.log)" >&2; return 1; }
  KC_DAV_URL="https://localhost:$port/$KC_DAV_USER/"
  KC_DAV_CA=$ssl/ca.pem
  export DAVPEER_DIR KC_DAV_URL KC_DAV_USER KC_DAV_PASSWORD KC_DAV_CA
}

davpeer_stop() {
  [ -n "${DAVPEER_DIR:-}" ] || return 0
  if [ -f "$DAVPEER_DIR/radicale.pid" ]; then
    kill "$(cat "$DAVPEER_DIR/radicale.pid")" 2>/dev/null || true
  fi
  rm -rf "$DAVPEER_DIR"
  DAVPEER_DIR=
}
