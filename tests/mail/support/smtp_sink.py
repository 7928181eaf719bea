"""SMTP sink of the mail tests: accepts every mail after a login and delivers
its bytes, as received, into a maildir (served by the local Dovecot).

One listener offers STARTTLS (required before the login), a second speaks
TLS from the first byte. Run with Debian's python3 and its aiosmtpd.
"""
import argparse
import asyncio
import os
import signal
import ssl
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class MaildirDelivery:
    def __init__(self, maildir):
        self.maildir = maildir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        # original_content: the bytes as the client sent them, dots removed.
        data = envelope.original_content
        self.count += 1
        name = "%d.P%dQ%d.kc-sink" % (time.time(), os.getpid(), self.count)
        tmp = os.path.join(self.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            # Dovecot keeps maildir files with bare line feeds and gives
            # them back with CR LF.
            f.write(data.replace(b"\r\n", b"\n"))
        os.rename(tmp, os.path.join(self.maildir, "new", name))
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--listen", required=True)
    p.add_argument("--listen-tls", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--maildir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    a = p.parse_args()

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        return AuthResult(success=ok)

    handler = MaildirDelivery(a.maildir)

    def factory(tls_first):
        def make():
            return SMTP(handler,
                        hostname="localhost",
                        tls_context=None if tls_first else ctx,
                        require_starttls=not tls_first,
                        authenticator=authenticator,
                        auth_required=True,
                        auth_require_tls=not tls_first,
                        data_size_limit=64 * 1024 * 1024)
        return make

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    host, port = a.listen.rsplit(":", 1)
    loop.run_until_complete(loop.create_server(factory(False), host, int(port)))
    host, port = a.listen_tls.rsplit(":", 1)
    loop.run_until_complete(loop.create_server(factory(True), host, int(port), ssl=ctx))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.add_signal_handler(signal.SIGINT, loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
