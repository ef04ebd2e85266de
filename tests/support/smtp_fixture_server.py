#!/usr/bin/python3
"""The tests' SMTP server: aiosmtpd on 127.0.0.1 at a port the kernel picks.

Started by tests/support/smtp_fixture.cpp. Writes into --folder:
  port               the port, once it listens
  commands.log       "tls " or "clear " + every command line read (AUTH
                     answers included, DATA lines not)
  connections.log    one line per accepted connection
  mail-NNNN.eml      the DATA bytes of each mail taken
  mail-NNNN.env      its envelope, written after the .eml:
                     FROM <addr>, RCPT <addr>..., TLS 0|1, AUTH <user>
"""

import argparse
import asyncio
import hmac
import logging
import os
import secrets
import signal
import ssl
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING, auth_mechanism


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def append(self, name, line):
        with open(os.path.join(self.folder, name), "ab") as out:
            out.write(line + b"\n")

    def write_mail(self, envelope, session):
        self.count += 1
        base = os.path.join(self.folder, "mail-%04d" % self.count)
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content or b"")
        lines = ["FROM " + (envelope.mail_from or "")]
        lines += ["RCPT " + r for r in envelope.rcpt_tos]
        lines.append("TLS " + ("1" if session.ssl is not None else "0"))
        login = getattr(session.auth_data, "login", None) if session.authenticated else None
        if isinstance(login, bytes):
            login = login.decode("utf-8", "replace")
        lines.append("AUTH " + (login or ""))
        with open(base + ".tmp", "w") as out:
            out.write("\n".join(lines) + "\n")
        os.rename(base + ".tmp", base + ".env")


def local_part(address):
    return (address or "").split("@", 1)[0].lower()


class Handler:
    def __init__(self, recorder, user, password, cram_challenge, offers_auth):
        self.recorder = recorder
        self.offers_auth = offers_auth
        self.user = user.encode()
        self.password = password.encode()
        self.cram_challenge = cram_challenge

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.offers_auth:
            return responses
        return [r for r in responses if not r.startswith("250-AUTH")]

    async def handle_MAIL(self, server, session, envelope, address, options):
        part = local_part(address)
        if part == "mailfail4":
            return "451 4.3.0 Try again later"
        if part == "mailfail5":
            return "550 5.7.1 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if local_part(address).startswith("refuse"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if local_part(envelope.mail_from) == "datafail":
            return "554 5.6.0 Message refused"
        self.recorder.write_mail(envelope, session)
        return "250 Message accepted for delivery"

    # Not built into aiosmtpd: RFC 2195 over the server's challenge helper.
    @auth_mechanism("CRAM-MD5")
    async def auth_CRAM_MD5(self, server, args):
        if len(args) != 1:
            await server.push("501 5.5.2 No initial response allowed")
            return AuthResult(success=False, handled=True)
        challenge = (self.cram_challenge or
                     "<%d.%d@nimbra.test>" % (secrets.randbelow(10**9), int(time.time())))
        response = await server.challenge_auth(challenge.encode())
        if response is MISSING:
            return AuthResult(success=False)
        user, _, digest = response.rpartition(b" ")
        expected = hmac.new(self.password, challenge.encode(), "md5").hexdigest().encode()
        ok = user == self.user and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, auth_data=LoginPassword(user, b""))


class RecordingSMTP(SMTP):
    def __init__(self, handler, recorder, **kwargs):
        super().__init__(handler, **kwargs)
        self._recorder = recorder

    def _client_connected_cb(self, reader, writer):
        super()._client_connected_cb(reader, writer)
        readuntil, readline = reader.readuntil, reader.readline

        # Command lines are read up to LF, DATA lines up to CR LF.
        async def recording_readuntil(separator=b"\n"):
            line = await readuntil(separator)
            if separator == b"\n":
                self._record(line)
            return line

        async def recording_readline():
            line = await readline()
            self._record(line)
            return line

        reader.readuntil = recording_readuntil
        reader.readline = recording_readline

    def _record(self, line):
        tls = self.session is not None and self.session.ssl is not None
        self._recorder.append("commands.log", (b"tls " if tls else b"clear ") +
                              line.rstrip(b"\r\n"))

    def connection_made(self, transport):
        if self._original_transport is None:
            self._recorder.append("connections.log", b"connect")
        super().connection_made(transport)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--mode", required=True,
                        choices=["none", "plain", "login", "cram-md5", "starttls"])
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--cram-challenge", default="")
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    args = parser.parse_args()
    # Failures of the server itself go to its log file, for the fixture's errors.
    logging.basicConfig(level=logging.WARNING)

    recorder = Recorder(args.folder)
    every = {"PLAIN", "LOGIN", "CRAM-MD5"}
    offered = {"none": set(), "plain": {"PLAIN"}, "login": {"LOGIN"},
               "cram-md5": {"CRAM-MD5"}, "starttls": {"PLAIN", "LOGIN"}}[args.mode]
    handler = Handler(recorder, args.user, args.password, args.cram_challenge, bool(offered))
    tls_context = None
    if args.mode == "starttls":
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and
              auth_data.login == handler.user and auth_data.password == handler.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    def factory():
        return RecordingSMTP(handler, recorder,
                             hostname="nimbra-test-smtp",
                             tls_context=tls_context,
                             auth_require_tls=args.mode == "starttls",
                             auth_exclude_mechanism=every - offered,
                             authenticator=authenticate,
                             timeout=60)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(args.folder, "port.tmp"), "w") as out:
        out.write("%d\n" % port)
    os.rename(os.path.join(args.folder, "port.tmp"), os.path.join(args.folder, "port"))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
