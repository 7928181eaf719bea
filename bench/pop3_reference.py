#!/usr/bin/env python3
# The reference of the POP3 receive in bench_mailrun.sh: Python's poplib
# fetches every message of the local Dovecot's mailbox as our run does (a
# connection with TLS from the first byte, login, STAT, UIDL, then RETR of
# each message into a file of its own made durable before DELE, QUIT), the
# bytes as poplib returns them, nothing parsed.
#   python3 bench/pop3_reference.py <folder>   (KC_MAIL_* of mailpeers.sh)
import os
import poplib
import ssl
import sys
import time

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
context = ssl.create_default_context(cafile=os.environ["KC_MAIL_CA"])
start = time.perf_counter()
pop = poplib.POP3_SSL(os.environ["KC_MAIL_HOST"], int(os.environ["KC_MAIL_POP3S_PORT"]), context=context)
pop.user(os.environ["KC_MAIL_USER"])
pop.pass_(os.environ["KC_MAIL_PASSWORD"])
count, _ = pop.stat()
pop.uidl()
for n in range(1, count + 1):
    _, lines, _ = pop.retr(n)
    path = os.path.join(folder, "%d.eml" % n)
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")
        f.flush()
        os.fsync(f.fileno())
    pop.dele(n)
pop.quit()
seconds = time.perf_counter() - start
print("poplib: %d messages in %.2f s" % (count, seconds))
