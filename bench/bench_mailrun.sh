#!/usr/bin/env bash
# The send and receive run against the local mail servers, beside a Debian
# reference client on the same messages:
#   1. 1 000 messages of mixed size seeded into the Dovecot mailbox, then one
#      run of our POP3 receive (TLS from the first byte, deleting) into a
#      fresh mail store;
#   2. the same 1 000 messages seeded again and fetched by getmail6 over
#      POP3 with TLS into a maildir (deleting);
#   3. our receive of 250 messages, for the peak memory beside step 1;
#   4. 200 outbox mails sent through the SMTP sink (STARTTLS, login);
#   5. 200 messages received into a store that holds 50 000 mails, beside
#      the same receive into an empty store and Python's poplib fetching
#      them into files (bench/pop3_reference.py), in three rounds that take
#      turns; the medians and ratios.
# Prints each time, the ratio of ours to getmail6's and the peak memory.
# With "store" as the second argument only step 5 runs.
#   bash bench/bench_mailrun.sh [build folder]   (default: build)
# The build folder needs the target bench_mailrun (configure with
# -DKC_BUILD_BENCH=ON). getmail6 is installed when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/mailbench.sh
mailbench_start "${1:-build}" bench_mailrun

# Step 5: the receive into a full store beside the receive into an empty
# one and beside poplib, the same 200 messages each time.
store_step() {
  local full= empty= poplib= out
  for round in 1 2 3; do
    mailbench_seed 200
    out=$("$BENCH" receive 0)
    echo "round $round, empty store: $out"
    empty="$empty $(echo "$out" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p' | head -1)"
    mailbench_seed 200
    out=$("$BENCH" receive 50000)
    echo "round $round, 50 000 stored: $out" | head -1
    full="$full $(echo "$out" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p' | head -1)"
    mailbench_seed 200
    rm -rf "$WORK/poplib"
    out=$(/usr/bin/python3 bench/pop3_reference.py "$WORK/poplib")
    echo "round $round, $out"
    poplib="$poplib $(echo "$out" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')"
  done
  /usr/bin/python3 - "$empty" "$full" "$poplib" <<'PY'
import statistics, sys
empty, full, poplib = ([float(x) for x in a.split()] for a in sys.argv[1:4])
e, f, p = (statistics.median(x) for x in (empty, full, poplib))
print("medians: 200 messages into an empty store %.2f s, into 50 000 stored %.2f s, poplib %.2f s" % (e, f, p))
print("ratio: full / empty store %.2f, full store / poplib %.2f, empty store / poplib %.2f" % (f / e, f / p, e / p))
PY
}

if [ "${2:-}" = store ]; then
  store_step
  exit 0
fi
command -v getmail >/dev/null || apt-get install -y -qq --no-install-recommends getmail6 >/dev/null

mailbench_seed 1000
ours=$("$BENCH" receive)
echo "$ours"

mailbench_seed 1000
mkdir -p "$WORK/getmail" "$WORK/maildir"/{cur,new,tmp}
cat >"$WORK/getmail/rc" <<RC
[retriever]
type = SimplePOP3SSLRetriever
server = $KC_MAIL_HOST
port = $KC_MAIL_POP3S_PORT
username = $KC_MAIL_USER
password = $KC_MAIL_PASSWORD
ca_certs = $KC_MAIL_CA
[destination]
type = Maildir
path = $WORK/maildir/
[options]
delete = true
read_all = true
verbose = 1
message_log_syslog = false
RC
# getmail6 refuses to deliver as root: it runs as the servers' user.
chown -R kc-mail "$WORK/getmail" "$WORK/maildir"
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/getmail.mem" \
  setpriv --reuid=kc-mail --regid=kc-mail --init-groups getmail --getmaildir="$WORK/getmail" --rcfile=rc \
  >"$WORK/getmail.log" 2>&1 || { tail -5 "$WORK/getmail.log" >&2; exit 1; }
end=$(date +%s.%N)
theirs=$(echo "$end - $start" | bc)
got=$(ls "$WORK/maildir/new" | wc -l)
echo "getmail6: $got messages in $(printf '%.2f' "$theirs") s, peak memory $(( $(cat "$WORK/getmail.mem") / 1024 )) MB"
ourtime=$(echo "$ours" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')
echo "ratio (ours / getmail6): $(echo "scale=2; $ourtime / $theirs" | bc)"

mailbench_seed 250
"$BENCH" receive

"$BENCH" send 200

store_step
