#!/usr/bin/env bash
# The send and receive run against the local mail servers, beside a Debian
# reference client on the same messages:
#   1. 1 000 messages of mixed size seeded into the Dovecot mailbox, then one
#      run of our POP3 receive (TLS from the first byte, deleting) into a
#      fresh mail store;
#   2. the same 1 000 messages seeded again and fetched by getmail6 over
#      POP3 with TLS into a maildir (deleting), timed as a whole process:
#      ours beside it timed inside and as a whole process;
#   3. our receive of 250 messages, for the peak memory beside step 1;
#   4. 200 outbox mails sent through the SMTP sink (STARTTLS, login);
#   5. 200 messages received into a store that holds 50 000 mails, beside
#      the same receive into an empty store and Python's poplib fetching
#      them into files (bench/pop3_reference.py): three rounds, each running
#      the three in turn three times (one run of either swung from 1.3 to
#      6.4 s on a busy machine); per round and over the rounds the medians
#      and ratios, with the machine's load.
# Prints each time, the ratio of ours to getmail6's and the peak memory.
# With "store" as the second argument only step 5 runs.
#   bash bench/bench_mailrun.sh [build folder] [all|store] [messages] [rounds]
#   (default: build, all steps, 1000, 3; the other counts follow the
#   messages: a quarter in step 3, a fifth sent and received into a store
#   of fifty times as many in step 5, which runs the rounds given)
# The build folder needs the target bench_mailrun (configure with
# -DKC_BUILD_BENCH=ON). getmail6 is installed when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/mailbench.sh
mailbench_start "${1:-build}" bench_mailrun
MESSAGES=${3:-1000}
ROUNDS=${4:-3}

# Step 5: the receive into a full store beside the receive into an empty
# one and beside poplib, the same 200 messages each time (seeded anew
# before every run). One run of a kind prints its line and its seconds.
store_run() {
  local out
  mailbench_seed $((MESSAGES / 5)) >/dev/null
  case $1 in
    empty) out=$("$BENCH" receive 0) ;;
    full) out=$("$BENCH" receive $((MESSAGES * 50))) ;;
    poplib) rm -rf "$WORK/poplib"; out=$(/usr/bin/python3 bench/pop3_reference.py "$WORK/poplib") ;;
  esac
  echo "  $1: $(echo "$out" | head -1); load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  echo "$out" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p' | head -1
}

store_step() {
  local rounds=() round run empty full poplib
  for round in $(seq 1 "$ROUNDS"); do
    echo "round $round"
    empty= full= poplib=
    for run in 1 2 3; do
      empty+=" $(store_run empty)"
      full+=" $(store_run full)"
      poplib+=" $(store_run poplib)"
    done
    rounds+=("$empty/$full/$poplib/$(cut -d' ' -f1-3 /proc/loadavg)")
  done
  /usr/bin/python3 - "$MESSAGES" "${rounds[@]}" <<'PY'
import statistics, sys
messages = int(sys.argv[1])
def line(e, f, p):
    return ("%d messages into an empty store %.2f s, into %d stored %.2f s, poplib %.2f s; "
            "full / empty %.2f, full / poplib %.2f, empty / poplib %.2f"
            % (messages // 5, e, messages * 50, f, p, f / e, f / p, e / p))
medians = []
for n, arg in enumerate(sys.argv[2:], 1):
    kinds = arg.split("/")
    e, f, p = (statistics.median(float(x) for x in times.split()) for times in kinds[:3])
    medians.append((e, f, p))
    print("round %d, medians of 3 runs: %s; load %s" % (n, line(e, f, p), kinds[3]))
e, f, p = (statistics.median(m[i] for m in medians) for i in range(3))
print("median of the rounds: " + line(e, f, p))
PY
}

if [ "${2:-}" = store ]; then
  store_step
  exit 0
fi
command -v getmail >/dev/null || apt-get install -y -qq --no-install-recommends getmail6 >/dev/null

mailbench_seed "$MESSAGES"
start=$(date +%s.%N)
ours=$("$BENCH" receive)
end=$(date +%s.%N)
echo "$ours"
# getmail's time is its whole process; ours is timed inside (without its
# start, its database and its mail store made) and as a whole process too.
ourwhole=$(echo "$end - $start" | bc)
echo "ours as a whole process (its start, a database and a mail store made, the receive): $(LC_ALL=C printf '%.2f' "$ourwhole") s"

# getmail6 delivers each message in a child process and installs its
# handler of the child's end only after the fork: a child that ends first
# is not seen, and getmail waits until its timeout ("waiting child pid ...
# timed out", more often on a busy machine). Such a run counts for nothing:
# the mailbox is seeded anew and getmail runs again (at most three times).
getmail_run() {
  mailbench_seed "$MESSAGES"
  rm -rf "$WORK/getmail" "$WORK/maildir"
  mkdir -p "$WORK/getmail" "$WORK/maildir"/{cur,new,tmp}
  cat >"$WORK/getmail/rc" <<RC
[retriever]
type = SimplePOP3SSLRetriever
server = $KC_MAIL_HOST
port = $KC_MAIL_POP3S_PORT
username = $KC_MAIL_USER
password = $KC_MAIL_PASSWORD
ca_certs = $KC_MAIL_CA
timeout = 20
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
    >"$WORK/getmail.log" 2>&1 || return 1
  end=$(date +%s.%N)
}
for attempt in 1 2 3; do
  getmail_run && break
  tail -3 "$WORK/getmail.log" >&2
  if [ "$attempt" = 3 ] || ! grep -q "waiting child pid .* timed out" "$WORK/getmail.log"; then
    exit 1
  fi
  echo "getmail6 missed the end of its delivery child: run again" >&2
done
theirs=$(echo "$end - $start" | bc)
got=$(ls "$WORK/maildir/new" | wc -l)
echo "getmail6: $got messages in $(LC_ALL=C printf '%.2f' "$theirs") s, peak memory $(( $(cat "$WORK/getmail.mem") / 1024 )) MB"
ourtime=$(echo "$ours" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')
echo "ratio (ours / getmail6): $(echo "scale=2; $ourtime / $theirs" | bc), whole processes $(echo "scale=2; $ourwhole / $theirs" | bc)"

mailbench_seed $((MESSAGES / 4))
"$BENCH" receive

"$BENCH" send $((MESSAGES / 5))

store_step
