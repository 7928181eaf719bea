#!/usr/bin/env bash
# The IMAP mailboxes against the local Dovecot, beside mbsync (isync) as the
# reference client on the same mailbox, in the same run:
#   1. 10 000 messages seeded into the inbox; our listing of the inbox (as
#      the mail window lists it: UID, flags, size and envelope of each) and
#      our move of its 1 000 newest messages into a local folder (fetched,
#      stored, flagged, expunged), timed inside and as a whole process (as
#      mbsync is);
#   2. the same 10 000 messages seeded again for each of two mbsync runs
#      over IMAP with TLS into a maildir: one run lists the inbox and fetches
#      its 1 000 newest messages (MaxMessages), a second one deletes them on
#      the server (their copies removed, Sync Push Delete, Expunge Far).
#      Once with mbsync's default FSync yes (each message made durable by
#      itself, as it should be before the server forgets it), once with
#      FSync no;
#   3. our listing and move again over an inbox of 2 500 messages, for the
#      peak memory beside step 1.
#   4. 2 000 messages: our listing of the inbox (as the mail window lists it,
#      four times in one window session, and through the mail window from
#      the click on the mailbox to the list shown, and to its first mail in
#      the preview)
#      beside Python's imaplib fetching the same items (bench/imap_reference.py),
#      in a desktop session with a secret store when one can be started.
# Prints each time, the ratios of ours to mbsync's and imaplib's and the peak
# memory.
#   bash bench/bench_imap.sh [build folder] [all|list] [messages]
#   (default: build, all steps, 10000; "list": step 4 alone; the other
#   counts follow the messages: a tenth moved, a quarter in step 3, a fifth
#   listed in step 4)
# The build folder needs the target bench_imap (configure with
# -DKC_BUILD_BENCH=ON); mbsync comes with the test packages of
# scripts/setup.sh (isync).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v mbsync >/dev/null || { echo "mbsync is missing: bash scripts/setup.sh --test" >&2; exit 1; }
source bench/mailbench.sh
mailbench_start "${1:-build}" bench_imap
MESSAGES=${3:-10000}

# Step 4: the listing of 2 000 headers beside imaplib's, in three rounds
# that take turns (the machine's load meets both alike). Each listing runs
# to its logout, as imaplib's does. The medians of every listing after each
# round's first (ours: with the session's password), and beside them the
# median of each round's first listing and first click of the window session
# (ours: the password from the secret store): a user waits for those too.
list_step() {
  mailbench_seed $((MESSAGES / 5))
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --single-process"
  local keyring=
  if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    keyring=yes
    export KEYRING_HOME=$WORK/keyring BENCH
    mkdir -p "$KEYRING_HOME"
  fi
  local ours theirs oureach= theireach= windows= previews= firsts= firstwindows= firstpreviews=
  for _ in 1 2 3; do
    if [ -n "$keyring" ]; then
      ours=$(dbus-run-session -- bash -c '
        echo -n bench | XDG_DATA_HOME="$KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets >/dev/null
        "$BENCH" list 4' 2>/dev/null)
    else
      ours=$("$BENCH" list 4 2>/dev/null)
    fi
    theirs=$(/usr/bin/python3 bench/imap_reference.py 3)
    echo "$ours"
    echo "$theirs"
    oureach="$oureach $(echo "$ours" | sed -n 's/^ours: listed.* each: \(.*\)$/\1/p')"
    theireach="$theireach $(echo "$theirs" | sed -n 's/^imaplib:.* each: \(.*\)$/\1/p')"
    windows="$windows $(echo "$ours" | sed -n 's/.*to the list shown in \([0-9.]*\) s.*/\1/p')"
    previews="$previews $(echo "$ours" | sed -n 's/.*in the preview in \([0-9.]*\) s.*/\1/p')"
    firsts="$firsts $(echo "$ours" | sed -n 's/^ours: listed.* first: \([0-9.]*\);.*/\1/p')"
    firstwindows="$firstwindows $(echo "$ours" | sed -n 's/.*first click.*the list shown in \([0-9.]*\) s.*/\1/p')"
    firstpreviews="$firstpreviews $(echo "$ours" | sed -n 's/.*first click.*its first mail in \([0-9.]*\) s.*/\1/p')"
  done
  /usr/bin/python3 - "$oureach" "$theireach" "$windows" "$previews" "$firsts" "$firstwindows" "$firstpreviews" <<'PY'
import statistics, sys
ours, theirs, windows, previews, firsts, fwindows, fpreviews = ([float(x) for x in a.split()] for a in sys.argv[1:8])
o, t, w, p, f, fw, fp = (statistics.median(x) for x in (ours, theirs, windows, previews, firsts, fwindows, fpreviews))
print("medians: ours %.3f s, imaplib %.3f s, through the mail window: the list shown %.3f s, its first mail %.3f s"
      % (o, t, w, p))
print("medians of the first of a window session: listing %.3f s, through the mail window: the list shown %.3f s, "
      "its first mail %.3f s" % (f, fw, fp))
print("ratio (ours / imaplib): listing %.2f, from the click to the list %.2f, to its first mail %.2f"
      % (o / t, w / t, p / t))
print("ratio (ours / imaplib), the first of a window session: listing %.2f, from the click to the list %.2f, "
      "to its first mail %.2f" % (f / t, fw / t, fp / t))
PY
}
if [ "${2:-}" = list ]; then
  list_step
  exit 0
fi

mailbench_seed "$MESSAGES"
start=$(date +%s.%N)
ours=$("$BENCH" move $((MESSAGES / 10)))
end=$(date +%s.%N)
echo "$ours"
# mbsync's times are its whole processes; ours is timed inside (without its
# start, its database and its mail store made) and as a whole process too.
ourwhole=$(echo "$end - $start" | bc)
LC_ALL=C printf 'ours as a whole process (its start, a database and a mail store made, the listing and the move): %.2f s\n' "$ourwhole"
ourlist=$(echo "$ours" | sed -n 's/.* listed [0-9]* messages in \([0-9.]*\) s.*/\1/p')
ourmove=$(echo "$ours" | sed -n 's/.*, moved [0-9]* in \([0-9.]*\) s.*/\1/p')

# Runs mbsync as the servers' user on the channel of the config; the wall
# time in seconds into $took, the peak memory in KB into $peak.
mbsync_run() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$WORK/mbsync.mem" \
    setpriv --reuid=kc-mail --regid=kc-mail --init-groups mbsync -q -c "$WORK/mbsync/rc" inbox \
    >>"$WORK/mbsync.log" 2>&1 || { tail -5 "$WORK/mbsync.log" >&2; exit 1; }
  end=$(date +%s.%N)
  took=$(echo "$end - $start" | bc)
  peak=$(cat "$WORK/mbsync.mem")
}

for fsync in yes no; do
  mailbench_seed "$MESSAGES"
  rm -rf "$WORK/mbsync"
  mkdir -p "$WORK/mbsync/near"
  cat >"$WORK/mbsync/rc" <<RC
FSync $fsync

IMAPAccount bench
Host $KC_MAIL_HOST
Port $KC_MAIL_IMAPS_PORT
User $KC_MAIL_USER
Pass $KC_MAIL_PASSWORD
SSLType IMAPS
CertificateFile $KC_MAIL_CA

IMAPStore far
Account bench

MaildirStore near
Path $WORK/mbsync/near/
Inbox $WORK/mbsync/near/INBOX

Channel inbox
Far :far:INBOX
Near :near:INBOX
Create Near
SyncState *
MaxMessages $((MESSAGES / 10))
ExpireUnread yes
Sync Pull New
RC
  chown -R kc-mail "$WORK/mbsync"
  mbsync_run
  fetched=$took
  fetchpeak=$peak
  got=$(find "$WORK/mbsync/near/INBOX/new" "$WORK/mbsync/near/INBOX/cur" -type f | wc -l)
  find "$WORK/mbsync/near/INBOX/new" "$WORK/mbsync/near/INBOX/cur" -type f -delete
  sed -i 's/^Sync .*/Sync Push Delete\nExpunge Far/' "$WORK/mbsync/rc"
  mbsync_run
  deleted=$took
  [ "$peak" -gt "$fetchpeak" ] && fetchpeak=$peak
  left=$(find "$KC_MAIL_MAILDIR/new" "$KC_MAIL_MAILDIR/cur" -type f | wc -l)
  theirs=$(echo "$fetched + $deleted" | bc)
  LC_ALL=C printf 'mbsync (FSync %s): listed the inbox and fetched %d messages in %.2f s, deleted them on the server in %.2f s (%d left); together %.2f s, peak memory %d MB\n' \
    "$fsync" "$got" "$fetched" "$deleted" "$left" "$theirs" $((fetchpeak / 1024))
  LC_ALL=C printf 'ratio (ours / mbsync FSync %s): move %.2f, list and move %.2f, whole processes %.2f\n' "$fsync" \
    "$(echo "scale=4; $ourmove / $theirs" | bc)" "$(echo "scale=4; ($ourlist + $ourmove) / $theirs" | bc)" \
    "$(echo "scale=4; $ourwhole / $theirs" | bc)"
done

mailbench_seed $((MESSAGES / 4))
"$BENCH" move $((MESSAGES / 10))

list_step
