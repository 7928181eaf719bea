#!/usr/bin/env bash
# The IMAP mailboxes against the local Dovecot, beside a Debian reference
# client on the same mailbox:
#   1. 10 000 messages seeded into the inbox; our listing of the inbox (as
#      the mail window lists it) and our move of 1 000 of them into a local
#      folder (fetched, stored, flagged, expunged);
#   2. the same 10 000 messages seeded again; getmail6 over IMAP with TLS
#      lists the inbox and fetches 1 000 of them into a maildir, deleting
#      them on the server;
#   3. our listing and move again over an inbox of 2 500 messages, for the
#      peak memory beside step 1.
# Prints each time, the ratio of ours to getmail6's and the peak memory.
#   bash bench/bench_imap.sh [build folder]   (default: build)
# The build folder needs the target bench_imap (configure with
# -DKC_BUILD_BENCH=ON). getmail6 is installed when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
BENCH=$BUILD/bench/bench_imap
[ -x "$BENCH" ] || { echo "build $BENCH first (ninja -C $BUILD bench_imap)" >&2; exit 1; }

source scripts/mailpeers.sh
WORK=$(mktemp -d)
chmod 755 "$WORK" # the servers run as kc-mail
trap 'mailpeers_stop; rm -rf "$WORK"' EXIT
mailpeers_start "$WORK/peers"

seed() {
  # Every step starts from an empty inbox that the server indexes anew.
  rm -rf "$KC_MAIL_MAILDIR"/new/* "$KC_MAIL_MAILDIR"/cur/* "$KC_MAIL_MAILDIR"/dovecot*
  "$BENCH" seed "$KC_MAIL_MAILDIR" "$1"
  chown -R kc-mail "$KC_MAIL_MAILDIR"
}
command -v getmail >/dev/null || apt-get install -y -qq --no-install-recommends getmail6 >/dev/null

seed 10000
ours=$("$BENCH" move 1000)
echo "$ours"

seed 10000
mkdir -p "$WORK/getmail" "$WORK/maildir"/{cur,new,tmp}
cat >"$WORK/getmail/rc" <<RC
[retriever]
type = SimpleIMAPSSLRetriever
server = $KC_MAIL_HOST
port = $KC_MAIL_IMAPS_PORT
username = $KC_MAIL_USER
password = $KC_MAIL_PASSWORD
ca_certs = $KC_MAIL_CA
mailboxes = ("INBOX",)
[destination]
type = Maildir
path = $WORK/maildir/
[options]
delete = true
read_all = true
max_messages_per_session = 1000
verbose = 1
message_log_syslog = false
RC
chown -R kc-mail "$WORK/getmail" "$WORK/maildir"
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/getmail.mem" \
  setpriv --reuid=kc-mail --regid=kc-mail --init-groups getmail --getmaildir="$WORK/getmail" --rcfile=rc \
  >"$WORK/getmail.log" 2>&1 || { tail -5 "$WORK/getmail.log" >&2; exit 1; }
end=$(date +%s.%N)
theirs=$(echo "$end - $start" | bc)
got=$(ls "$WORK/maildir/new" | wc -l)
echo "getmail6: listed the inbox and fetched $got messages in $(printf '%.2f' "$theirs") s, peak memory $(( $(cat "$WORK/getmail.mem") / 1024 )) MB"
ourtime=$(echo "$ours" | sed -n 's/.* together in \([0-9.]*\) s.*/\1/p')
echo "ratio (ours / getmail6): $(echo "scale=2; $ourtime / $theirs" | bc)"

seed 2500
"$BENCH" move 1000
