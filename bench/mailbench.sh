#!/usr/bin/env bash
# What the mail benchmarks share (sourced): their program in the build
# folder, a work folder removed at the end, the local mail peers of
# scripts/mailpeers.sh, and the seeding of the Dovecot mailbox.
#   source bench/mailbench.sh; mailbench_start <build folder> <program>
#   mailbench_seed <count>   the mailbox anew with count messages
# Sets BENCH (the program) and WORK (the work folder).

mailbench_start() {
  BENCH=$1/bench/$2
  [ -x "$BENCH" ] || { echo "build $BENCH first (ninja -C $1 $2)" >&2; exit 1; }
  source scripts/mailpeers.sh
  WORK=$(mktemp -d)
  chmod 755 "$WORK" # the servers run as kc-mail
  trap 'mailpeers_stop; rm -rf "$WORK"' EXIT
  mailpeers_start "$WORK/peers"
}

mailbench_seed() {
  # Every step starts from an empty mailbox that the server indexes anew.
  rm -rf "$KC_MAIL_MAILDIR"/new/* "$KC_MAIL_MAILDIR"/cur/* "$KC_MAIL_MAILDIR"/dovecot*
  "$BENCH" seed "$KC_MAIL_MAILDIR" "$1"
  chown -R kc-mail "$KC_MAIL_MAILDIR"
  # On the disk before the step starts: the first flush of the step would
  # otherwise write the whole seed.
  sync
}
