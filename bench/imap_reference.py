#!/usr/bin/env python3
# The reference of the IMAP listing in bench_imap.sh: Python's imaplib lists
# the inbox of the local Dovecot as our mail window does (a connection with
# TLS, login, SELECT, UID FETCH 1:* of UID, FLAGS, RFC822.SIZE and ENVELOPE,
# LOGOUT), the replies as imaplib returns them, nothing decoded.
#   python3 bench/imap_reference.py <times>   (KC_MAIL_* of mailpeers.sh)
import imaplib
import os
import ssl
import statistics
import sys
import time


def listing():
    context = ssl.create_default_context(cafile=os.environ["KC_MAIL_CA"])
    start = time.perf_counter()
    imap = imaplib.IMAP4_SSL(os.environ["KC_MAIL_HOST"], int(os.environ["KC_MAIL_IMAPS_PORT"]),
                             ssl_context=context)
    imap.login(os.environ["KC_MAIL_USER"], os.environ["KC_MAIL_PASSWORD"])
    imap.select("INBOX")
    _, data = imap.uid("FETCH", "1:*", "(UID FLAGS RFC822.SIZE ENVELOPE)")
    imap.logout()
    return time.perf_counter() - start, sum(1 for d in data if d and d != b")")


times = int(sys.argv[1]) if len(sys.argv) > 1 else 5
runs = [listing() for _ in range(times)]
seconds = sorted(r[0] for r in runs)
print("imaplib: listed %d messages; median %.3f s (best %.3f s); each: %s"
      % (runs[0][1], statistics.median(seconds), seconds[0], " ".join("%.3f" % r[0] for r in runs)))
