#!/usr/bin/env bash
# The local mail peers of the tests and the benchmark, on loopback:
#   Dovecot (POP3 and IMAP, plain with STARTTLS and implicit TLS) as the
#   unprivileged user kc-mail (made when missing; Dovecot refuses root),
#   and the SMTP sink (Debian's python3 with aiosmtpd, STARTTLS and implicit
#   TLS, a login required) that delivers into the Dovecot mailbox.
# A test authority and a server certificate for "localhost" are made by
# openssl at start; the authority is trusted by the test processes only
# (KC_MAIL_CA names it), never by the system.
#
#   source scripts/mailpeers.sh; mailpeers_start <folder>   exports KC_MAIL_*
#   mailpeers_stop                                          stops both
#
# Exports: KC_MAIL_HOST (localhost), KC_MAIL_USER, KC_MAIL_PASSWORD,
# KC_MAIL_POP3_PORT, KC_MAIL_POP3S_PORT, KC_MAIL_IMAP_PORT,
# KC_MAIL_IMAPS_PORT, KC_MAIL_SMTP_PORT, KC_MAIL_SMTPS_PORT, KC_MAIL_CA,
# KC_MAIL_MAILDIR (the mailbox the sink delivers into and Dovecot serves;
# files put there must be readable by kc-mail).

MAILPEERS_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mailpeers_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

mailpeers_wait_port() {
  local port=$1
  for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

mailpeers_start() {
  local dir=$1
  local user=kc-mail
  command -v /usr/sbin/dovecot >/dev/null || { echo "mail peers: Dovecot is not installed" >&2; return 1; }
  /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null || { echo "mail peers: python3-aiosmtpd is not installed" >&2; return 1; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  MAILPEERS_DIR=$dir # from here on mailpeers_stop cleans up, whatever fails
  local ssl=$dir/ssl
  mkdir -p "$ssl" "$dir/run" "$dir/mail/Maildir"/{cur,new,tmp}

  # The test authority and the server certificate (localhost only).
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=kelmar_cm test authority" \
    -keyout "$ssl/ca.key" -out "$ssl/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$ssl/server.key" -out "$ssl/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$ssl/ext.cnf"
  openssl x509 -req -in "$ssl/server.csr" -CA "$ssl/ca.pem" -CAkey "$ssl/ca.key" -CAcreateserial \
    -days 2 -extfile "$ssl/ext.cnf" -out "$ssl/server.pem" 2>/dev/null
  chmod 600 "$ssl"/*.key

  KC_MAIL_USER=kctest
  KC_MAIL_PASSWORD="pw-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
  KC_MAIL_POP3_PORT=$(mailpeers_free_port)
  KC_MAIL_POP3S_PORT=$(mailpeers_free_port)
  KC_MAIL_IMAP_PORT=$(mailpeers_free_port)
  KC_MAIL_IMAPS_PORT=$(mailpeers_free_port)
  KC_MAIL_SMTP_PORT=$(mailpeers_free_port)
  KC_MAIL_SMTPS_PORT=$(mailpeers_free_port)
  local uid gid
  uid=$(id -u "$user"); gid=$(id -g "$user")
  echo "$KC_MAIL_USER:{PLAIN}$KC_MAIL_PASSWORD:$uid:$gid::$dir/mail::" >"$dir/passwd"

  cat >"$dir/dovecot.conf" <<EOF
base_dir = $dir/run
state_dir = $dir/run
instance_name = kc-test-$KC_MAIL_POP3_PORT
protocols = pop3 imap
listen = 127.0.0.1
default_internal_user = $user
default_internal_group = $(id -gn "$user")
default_login_user = $user
log_path = $dir/dovecot.log
ssl = yes
ssl_cert = <$ssl/server.pem
ssl_key = <$ssl/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
mail_location = maildir:$dir/mail/Maildir
pop3_uidl_format = %08Xu%08Xv
passdb {
  driver = passwd-file
  args = $dir/passwd
}
userdb {
  driver = passwd-file
  args = $dir/passwd
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = $KC_MAIL_POP3_PORT
  }
  inet_listener pop3s {
    port = $KC_MAIL_POP3S_PORT
    ssl = yes
  }
}
service imap-login {
  chroot =
  inet_listener imap {
    port = $KC_MAIL_IMAP_PORT
  }
  inet_listener imaps {
    port = $KC_MAIL_IMAPS_PORT
    ssl = yes
  }
}
service anvil {
  chroot =
}
service auth {
  user = $user
}
service auth-worker {
  user = $user
}
EOF
  chown -R "$user" "$dir/mail" "$dir/run" "$ssl"
  chmod 755 "$dir"
  touch "$dir/dovecot.log" && chown "$user" "$dir/dovecot.log" "$dir/passwd" "$dir/dovecot.conf"
  # Dovecot runs as the unprivileged user (it refuses root as its own user).
  setpriv --reuid="$uid" --regid="$gid" --init-groups /usr/sbin/dovecot -c "$dir/dovecot.conf" || {
    echo "mail peers: Dovecot did not start (see $dir/dovecot.log)" >&2; return 1; }
  mailpeers_wait_port "$KC_MAIL_POP3_PORT" || { echo "mail peers: Dovecot does not listen" >&2; return 1; }

  # The SMTP sink, delivering into the same mailbox as the Dovecot user.
  setpriv --reuid="$uid" --regid="$gid" --init-groups \
    /usr/bin/python3 "$MAILPEERS_SRC/tests/mail/support/smtp_sink.py" \
      --listen "127.0.0.1:$KC_MAIL_SMTP_PORT" --listen-tls "127.0.0.1:$KC_MAIL_SMTPS_PORT" \
      --cert "$ssl/server.pem" --key "$ssl/server.key" --maildir "$dir/mail/Maildir" \
      --user "$KC_MAIL_USER" --password "$KC_MAIL_PASSWORD" >"$dir/smtp_sink.log" 2>&1 &
  echo $! >"$dir/smtp_sink.pid"
  mailpeers_wait_port "$KC_MAIL_SMTP_PORT" || { echo "mail peers: the SMTP sink does not listen (see $dir/smtp_sink.log)" >&2; return 1; }

  KC_MAIL_HOST=localhost
  KC_MAIL_CA=$ssl/ca.pem
  KC_MAIL_MAILDIR=$dir/mail/Maildir
  export MAILPEERS_DIR KC_MAIL_HOST KC_MAIL_USER KC_MAIL_PASSWORD KC_MAIL_CA KC_MAIL_MAILDIR \
    KC_MAIL_POP3_PORT KC_MAIL_POP3S_PORT KC_MAIL_IMAP_PORT KC_MAIL_IMAPS_PORT KC_MAIL_SMTP_PORT KC_MAIL_SMTPS_PORT
}

mailpeers_stop() {
  [ -n "${MAILPEERS_DIR:-}" ] || return 0
  if [ -f "$MAILPEERS_DIR/smtp_sink.pid" ]; then
    kill "$(cat "$MAILPEERS_DIR/smtp_sink.pid")" 2>/dev/null || true
  fi
  [ -f "$MAILPEERS_DIR/dovecot.conf" ] && { /usr/sbin/dovecot -c "$MAILPEERS_DIR/dovecot.conf" stop 2>/dev/null || true; }
  rm -rf "$MAILPEERS_DIR"
  MAILPEERS_DIR=
}
