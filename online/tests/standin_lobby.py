#!/usr/bin/python3
"""The stand-in lobby of the online tests.

It serves the lobby's WebSocket ("/lobby") and its HTTP paths ("/update/latest", "/replay",
"/replay/<id>", "/report") on one port, plain or (with --cert and --key) over TLS, and a plain
control port on 127.0.0.1 through which a test drives it and reads what it received.

It speaks the lobby protocol: accounts (sign-in, registration, recovery, sessions, the test
mode's players), the people, room and friend lists, friend requests (kept until answered) and
invitations, rooms, matchmaking from "seek" to "match" and "set", spectators and their feeds,
statistics, the ranking, stored replays, notices.

Control (POST unless said):
  GET /log                  what happened, one event a line: "<seq> <conn> <event> <text>",
                            tabs, line feeds and backslashes in the text escaped
  /drop                     every WebSocket cut without a close frame
  /close?code=N&reason=R    every WebSocket closed with a close frame
  /send[?conn=N]            the body sent as a text message (to one connection, else all)
  /frames[?conn=N]          raw frames, one a line of the body: "<text|binary|cont|close> <fin>
                            <hex bytes>"
  /refuse?n=N               the next N upgrades answered 503
  /away, /back              the lobby port stops and starts accepting (the control port stays)
  /update?status=S          the answer of "/update/latest" (the body is the version)
  /pong?on=0|1              whether "ping" is answered with "pong" (off at start): a kind the
                            client does not know, that only tells it the lobby is there
  /account?login=&password=&name=   an account
  /replay_store?id=         a stored replay whose bytes are the body
  /replay_summary?id=       the summary of that stored replay is the body (a head's lines
                            joined by '|': too long for the query)
  /update_files?folder=F    the updater's paths serve the Unix folder F: "/update/manifest2"
                            its manifest2.json, "/update/manifest" its manifest.json,
                            "/update/file/<name>" its files/<name>, "/update/notes" its
                            notes.txt ("?lang=ja": notes_ja.txt); what is missing answers 404
  /update_knobs?...         manifest2=S, manifest=S, file=S, notes=S: that path answers status S
                            (0: as the folder says); extra=N: N more bytes after each file;
                            slow_ms=N: files come in 64 KiB pieces N ms apart
  /redirect?path=P&status=S&to=U  a request for P (its path and query as sent) is answered with
                            status S and "Location: U", logged as "http <method> P" (status 0:
                            answered as before)
  /replay_answer?mode=M&ms=N  how "/replay/<id>" answers from now on: "plain", "cut" (half the
                            body, then the connection closed), "late" (after N ms)
  /report_check             from now on "/report" checks each report against the JSON body
                            {"parts": [names in order, a file part by its file name], "text": the
                            typed text, "hidden": [texts the log must not hold], "crash": whether
                            the crash section is expected}: "report_check ok" or "report_check
                            <problem>" is logged and "ok" (200) or the problem (400) answered; a
                            "token" part must hold a session token it gave and stand nowhere else
                            (a passing report's token is logged as "report_token <token>")
Its own WebSocket pings are off. It prints "ready" with its ports and writes them, with its
process id, to the --ready file.
"""

import argparse
import asyncio
import json
import random
import re
import secrets
import ssl
import subprocess
import sys
import tempfile
import time

from aiohttp import web, WSMsgType

from standin_common import start_site, write_ready

VERSION = "2026.12.07.2"
CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


class Account:
    def __init__(self, login, password, name):
        self.login = login
        self.password = password
        self.name = name
        self.wrong = 0
        self.code = "".join(random.choice("ABCDEFGHJKLMNPQRSTUVWXYZ23456789") for _ in range(12))
        self.tokens = set()
        self.friends = set()
        self.matches = 0


class Conn:
    def __init__(self, number, ws, request):
        self.number = number
        self.ws = ws
        self.request = request
        self.account = None
        self.name = ""
        self.status = "free"
        self.address = None  # (public ip, port, local ip, local port)
        self.room = None
        self.seeking = False
        self.dnd = False
        self.delay = -1
        self.watching = None


class Room:
    def __init__(self, number, host, settings, password):
        self.number = number
        self.host = host
        self.settings = settings  # seven numbers
        self.password = password
        self.members = [host]
        self.watchers = []
        self.ready = []
        # Four characters of those a code may be typed with (no 0, 1, I or O).
        self.code = "".join(CODE_LETTERS[(number >> (5 * k)) % 32] for k in (3, 2, 1, 0))
        self.set_running = 0


# ---- the report's check ("/report_check")

LOG_HEADERS = [
    "==== this session's log (port.log, its end) ====\n",
    "\n==== its last lines (kept in memory) ====\n",
    "\n==== the session before's log (port.1.log, its end) ====\n",
    "\n==== the last crash (crash.log) ====\n",
]
DOTTED_QUAD = re.compile(r"(?<![0-9.:a-fA-F])[0-9]{1,3}(?:\.[0-9]{1,3}){3}(?![0-9.])")


def report_parts(content_type, body):
    """The (name or file name, headers, value) of each part, or a problem text."""
    m = re.fullmatch(r"multipart/form-data; boundary=(vexa-report-[0-9a-f]{16})", content_type)
    if not m:
        return "content type " + content_type
    mark = b"--" + m.group(1).encode()
    pieces = body.split(mark)
    if pieces[0] != b"" or pieces[-1] != b"--\r\n":
        return "the body's first or last boundary"
    parts = []
    for piece in pieces[1:-1]:
        if not piece.startswith(b"\r\n") or not piece.endswith(b"\r\n") or b"\r\n\r\n" not in piece:
            return "a part's form"
        head, value = piece[2:-2].split(b"\r\n\r\n", 1)
        head = head.decode("utf-8", "replace")
        d = re.match(r'Content-Disposition: form-data; name="([^"]*)"(?:; filename="([^"]*)")?', head)
        if not d:
            return "a part's head " + head
        parts.append((d.group(2) or d.group(1), head, value))
    return parts


def check_log(raw, expect):
    log = raw.decode("utf-8", "replace")
    if not log.startswith(LOG_HEADERS[0]):
        return "the log's first header"
    at = [raw.find(h.encode()) for h in LOG_HEADERS]
    shown = [a for a in at if a >= 0]
    if shown != sorted(shown):
        return "the log's sections out of order"
    ends = shown[1:] + [len(raw)]
    file_part = raw[len(LOG_HEADERS[0]) : ends[0]]
    ring_wanted = len(file_part) > 121855 or b"log: 20,000 lines" in file_part
    if (at[1] >= 0) != ring_wanted:
        return "the ring section %s" % ("missing" if ring_wanted else "without reason")
    if (at[3] >= 0) != bool(expect.get("crash", False)):
        return "the crash section"
    lower = log.lower()
    for hidden in expect.get("hidden", []):
        if hidden and hidden.lower() in lower:
            return "the log holds " + hidden
    for q in DOTTED_QUAD.finditer(log):
        if log[max(0, q.start() - 5) : q.start()] != "mode ":
            return "the log holds an address " + q.group(0)
    return ""


def check_report(content_type, body, expect, tokens=()):
    parts = report_parts(content_type, body)
    if isinstance(parts, str):
        return parts
    names = [p[0] for p in parts]
    if names != expect.get("parts", []):
        return "the parts " + " ".join(names)
    values = {p[0]: p for p in parts}
    if values["text"][2].decode("utf-8", "replace") != expect.get("text", ""):
        return "the text"
    if "token" in values:
        token = values["token"][2]
        if token.decode("latin-1") not in tokens:
            return "the token is no session's"
        if any(token in p[2] for p in parts if p[0] != "token"):
            return "the token outside its part"
    if "shot.jpg" in values:
        if "Content-Type: image/jpeg" not in values["shot.jpg"][1]:
            return "the screenshot's type"
        with tempfile.NamedTemporaryFile(suffix=".jpg") as f:
            f.write(values["shot.jpg"][2])
            f.flush()
            r = subprocess.run(["identify", "-format", "%m %w %h", f.name], capture_output=True, text=True)
        size = r.stdout.split()
        if r.returncode != 0 or len(size) != 3 or size[0] != "JPEG" or not 0 < int(size[1]) <= 1280:
            return "the screenshot " + r.stdout + r.stderr
    if "log.txt" in values:
        if "Content-Type: text/plain; charset=utf-8" not in values["log.txt"][1]:
            return "the log's type"
        problem = check_log(values["log.txt"][2], expect)
        if problem:
            return problem
    return ""


class Lobby:
    def __init__(self, args):
        self.args = args
        self.events = []
        self.conns = {}
        self.next_conn = 1
        self.accounts = {}
        self.tokens = {}
        self.rooms = {}
        self.next_room = 1
        self.refuse = 0
        self.update_status = 200
        self.update_folder = None
        self.update_knobs = {}
        self.update_body = b"2026.12.08.1"
        self.redirects = {}  # path and query -> (status, location)
        self.pong = False
        self.replays = {}  # id -> (bytes, owner name, summary)
        self.replay_answer = ("plain", 0)  # how "/replay/<id>" answers
        self.offers = {}  # id -> [conn a, conn b, answers]
        self.next_offer = 100
        self.next_set = 1
        self.site = None
        self.runner = None
        self.report_expect = None  # what "/report" checks, once a test asked for it

    def record(self, conn, event, text=""):
        self.events.append("%d %d %s %s" % (len(self.events) + 1, conn, event, escape(text)))

    # ---- sending

    async def send(self, conn, text):
        try:
            await conn.ws.send_str(text)
        except Exception:
            pass

    async def send_all(self, text):
        for conn in list(self.conns.values()):
            if conn.name:
                await self.send(conn, text)

    def person_row(self, conn):
        latency = 20 + conn.number
        room = conn.room.number if conn.room else 0
        a = conn.account
        matches = a.matches if a else 0
        status = "dnd" if conn.dnd else ("room" if conn.room else conn.status)
        return "%s:%s:%d:0:%d:0:%d:%d:0:1" % (conn.name, status, latency, room, matches, matches)

    async def send_people(self):
        rows = [self.person_row(c) for c in self.conns.values() if c.name]
        await self.send_all("\t".join(["people"] + rows))

    def room_row(self, room):
        s = room.settings
        return "%d:%s:%d:%d:%d:%d:%d:0:0:%d:%s" % (room.number, room.host.name, s[0], s[1], s[2], len(room.members),
                                                    1 if room.password else 0, s[5], room.code)

    async def send_rooms(self):
        await self.send_all("\t".join(["rooms"] + [self.room_row(r) for r in self.rooms.values()]))

    async def send_room(self, room):
        members = ",".join(m.name for m in room.members)
        watchers = ",".join(w.name for w in room.watchers)
        ready = ",".join(r.name for r in room.ready)
        delays = ",".join("%s:%d" % (m.name, m.delay) for m in room.members)
        s = room.settings
        text = "\t".join(["room", str(room.number), room.host.name] + [str(v) for v in s] +
                         [members, watchers, ready, str(room.set_running), delays, room.code, "0", "0", "0"])
        for m in room.members + room.watchers:
            await self.send(m, text)

    # ---- the hello

    async def welcome(self, conn, account, token, renaming=0):
        conn.account = account
        conn.name = account.name
        login = account.login
        await self.send(conn, "welcome\t%s\t0\t%s\t%s\t%d" % (account.name, token, login, renaming))
        await self.send_people()
        await self.send_rooms()

    def new_session(self, account):
        token = secrets.token_hex(32)
        account.tokens.add(token)
        self.tokens[token] = account
        return token

    async def hello(self, conn, fields):
        kind = fields[0]
        if len(fields) < 3:
            await self.send(conn, "error\tbad_hello")
            return False
        version = fields[-2]
        if version != self.args.version:
            await self.send(conn, "error\tbuild")
            return False
        body = fields[1:-2]
        if kind == "signin" and len(body) == 2:
            a = self.accounts.get(body[0])
            if not a:
                await self.send(conn, "error\tno_account")
                return False
            if a.password != body[1]:
                a.wrong += 1
                await self.send(conn, "error\twrong\t%d" % a.wrong)
                return False
            a.wrong = 0
            await self.welcome(conn, a, self.new_session(a))
            return True
        if kind == "register" and len(body) == 3:
            if body[0] in self.accounts:
                await self.send(conn, "error\tlogin_taken")
                return False
            a = Account(body[0], body[1], body[2])
            self.accounts[a.login] = a
            await self.welcome(conn, a, self.new_session(a))
            return True
        if kind == "recover" and len(body) == 3:
            a = self.accounts.get(body[0])
            if not a or a.code != body[1]:
                await self.send(conn, "error\twrong_code")
                return False
            a.password = body[2]
            await self.welcome(conn, a, self.new_session(a))
            return True
        if kind == "session" and len(body) == 1:
            a = self.tokens.get(body[0])
            if not a:
                await self.send(conn, "error\tsession")
                return False
            await self.welcome(conn, a, "-")
            return True
        if kind == "test" and len(body) == 1:
            a = self.accounts.get("test:" + body[0]) or Account("test:" + body[0], "", body[0][:15])
            self.accounts[a.login] = a
            await self.welcome(conn, a, "-")
            return True
        await self.send(conn, "error\tbad_hello")
        return False

    # ---- messages after the hello

    async def message(self, conn, f):
        if await self.social_message(conn, f):
            return
        kind = f[0]
        n = len(f)
        if kind == "ping":
            if self.pong:
                await self.send(conn, "pong")
        elif kind == "delay" and n >= 2:
            conn.delay = int(f[1])
            if conn.room:
                await self.send_room(conn.room)
        elif kind == "address" and n >= 5:
            conn.address = (f[1], int(f[2]), f[3], int(f[4]))
        elif kind == "dnd" and n >= 2:
            conn.dnd = f[1] == "1"
            await self.send_people()
        elif kind == "seek" and n >= 2:
            conn.seeking = f[1] == "1"
            await self.send(conn, "seeking\t%d\t0" % (1 if conn.seeking else 0))
            await self.pair()
        elif kind == "match_answer" and n >= 3:
            await self.match_answer(conn, int(f[1]), f[2] == "1")
        elif kind == "find" and n >= 2:
            found = [c for c in self.conns.values() if c.name and f[1].lower() in c.name.lower()]
            await self.send(conn, "\t".join(["found", f[1], "-"] + ["%s:1" % c.name for c in found]))
        elif kind == "ranking":
            rows = ["%s:%d:%d" % (a.name, 1, a.matches) for a in self.accounts.values()]
            await self.send(conn, "\t".join(["ranking", str(len(rows)), "1"] + rows))
        elif kind == "stats" and n >= 2:
            a = next((a for a in self.accounts.values() if a.name == f[1]), None)
            m = a.matches if a else 0
            await self.send(conn, "stats\t%s\t%d\t%d\t0\t1" % (f[1], m, m))
        elif kind == "rename" and n >= 2 and conn.account:
            conn.account.name = f[1]
            conn.name = f[1]
            await self.send(conn, "renamed\t%s" % f[1])
            await self.send_people()
        elif kind == "delete" and n >= 2 and conn.account:
            if conn.account.password == f[1]:
                del self.accounts[conn.account.login]
                await self.send(conn, "deleted")
                await conn.ws.close(code=1000, message=b"deleted")
            else:
                await self.send(conn, "notice\twrong")
        elif kind == "show_recovery" and n >= 2 and conn.account:
            if conn.account.password == f[1]:
                await self.send(conn, "recovery\t%s" % conn.account.code)
            else:
                await self.send(conn, "notice\twrong")
        elif kind == "signout" and conn.account:
            for t in conn.account.tokens:
                self.tokens.pop(t, None)
            conn.account.tokens.clear()
            await conn.ws.close(code=1000, message=b"signed out")
        elif kind in ("create", "options") and n >= 8:
            settings = [int(v) for v in f[1:8]]
            password = f[8] if n >= 9 else ""
            if kind == "create":
                room = Room(self.next_room, conn, settings, password)
                self.next_room += 1
                self.rooms[room.number] = room
                conn.room = room
            elif conn.room and conn.room.host is conn:
                conn.room.settings = settings
                conn.room.password = password
            if conn.room:
                await self.send_room(conn.room)
            await self.send_rooms()
        elif kind in ("join", "join_code") and n >= 2:
            room = None
            if kind == "join":
                room = self.rooms.get(int(f[1]))
            else:
                room = next((r for r in self.rooms.values() if r.code == f[1]), None)
            if not room:
                await self.send(conn, "notice\tno_room")
            elif room.password and (n < 3 or f[2] != room.password) and kind == "join":
                await self.send(conn, "notice\tpassword")
            elif len(room.members) >= room.settings[2]:
                await self.send(conn, "notice\troom_full")
            else:
                room.members.append(conn)
                conn.room = room
                await self.send_room(room)
                await self.send_rooms()
        elif kind == "leave":
            await self.leave_room(conn)
        elif kind == "ready" and n >= 2 and conn.room:
            room = conn.room
            if f[1] == "1" and conn not in room.ready and len(room.ready) < 2:
                room.ready.append(conn)
            elif f[1] != "1" and conn in room.ready:
                room.ready.remove(conn)
            await self.send_room(room)
            if len(room.ready) == 2:
                await self.start_set(room.ready[0], room.ready[1], room)
        elif kind == "spectate" and n >= 2 and conn.room:
            room = conn.room
            if f[1] == "1" and conn in room.members:
                room.members.remove(conn)
                room.watchers.append(conn)
            elif f[1] != "1" and conn in room.watchers:
                room.watchers.remove(conn)
                room.members.append(conn)
            await self.send_room(room)
        elif kind == "watch" and conn.room and conn.room.set_running:
            room = conn.room
            a, b = room.ready[0], room.ready[1]
            conn.watching = room
            await self.send(conn, "watch\t1\t%s\t%s\t-\t0\t3\t-\t1\t1\t0" % (a.name, b.name))
            for p in (a, b):
                await self.send(p, "watchers\t%d" % sum(1 for c in self.conns.values() if c.watching is room))
        elif kind == "replays" and n >= 2:
            owned = [(i, r) for i, r in self.replays.items() if r[1].lower() == f[1].lower()]
            await self.send(conn, "replays\t%s\t%d" % (f[1], len(owned)))
            for i, r in owned:
                await self.send(conn, "replay\t%s\t%d\t1\t3\t1\t%s\tother\t%d\t%s" %
                                (i, int(time.time()), r[1], len(r[0]), r[2]))
        elif kind in ("feed", "feed_entry") and conn.room:
            for w in self.conns.values():
                if w.watching is conn.room:
                    await self.send(w, "\t".join(f))
        elif kind == "feed_again" and n >= 3 and conn.watching and conn.watching.set_running:
            # A watcher missing a side's presses: that player sends them again from there.
            ready = conn.watching.ready
            side = int(f[1]) if f[1] in ("1", "2") else 0
            if side and len(ready) >= side:
                await self.send(ready[side - 1], "feed_from\t%d\t%s" % (side, f[2]))
        elif kind in ("result", "match_done", "decided", "abandon", "ending", "feed_again", "editing", "kick",
                      "pass", "skip", "answer", "edge", "nat"):
            pass
        else:
            self.record(conn.number, "unknown", "\t".join(f))

    async def leave_room(self, conn):
        room = conn.room
        if not room:
            return
        for group in (room.members, room.watchers, room.ready):
            if conn in group:
                group.remove(conn)
        conn.room = None
        await self.send(conn, "room")
        if not room.members:
            del self.rooms[room.number]
        else:
            if room.host is conn:
                room.host = room.members[0]
            await self.send_room(room)
        await self.send_rooms()

    async def pair(self):
        seekers = [c for c in self.conns.values() if c.seeking]
        while len(seekers) >= 2:
            a, b = seekers.pop(0), seekers.pop(0)
            a.seeking = b.seeking = False
            offer = self.next_offer
            self.next_offer += 1
            self.offers[offer] = [a, b, {}]
            for me, other in ((a, b), (b, a)):
                await self.send(me, "match\t%d\t%s\t%d\t0\t0\t0\t0\t0\t30" % (offer, other.name, 30))

    async def match_answer(self, conn, offer, yes):
        entry = self.offers.get(offer)
        if not entry or conn not in entry[:2]:
            return
        entry[2][conn.number] = yes
        if not yes:
            for c in entry[:2]:
                await self.send(c, "match_off\t%d\trefused" % offer)
            del self.offers[offer]
            return
        await self.send(conn, "match_accepted\t%d" % offer)
        if len(entry[2]) == 2 and all(entry[2].values()):
            del self.offers[offer]
            await self.start_set(entry[0], entry[1], None)

    async def start_set(self, a, b, room):
        key = secrets.token_hex(32)
        number = self.next_set
        self.next_set += 1
        start = random.randrange(65536)
        if room:
            room.set_running = 1
            await self.send_room(room)
        for side, me, other in ((1, a, b), (2, b, a)):
            addr = other.address or ("127.0.0.1", 0, "-", 0)
            await self.send(me, "\t".join(str(v) for v in [
                "set", number, side, other.name, addr[0], addr[1], 3, key, 1, 1, "-", addr[2], addr[3], start]))

    # ---- the WebSocket

    async def lobby(self, request):
        self.record(0, "upgrade", request.headers.get("User-Agent", ""))
        if self.refuse > 0:
            self.refuse -= 1
            self.record(0, "refused", "")
            return web.Response(status=503, text="not now")
        ws = web.WebSocketResponse(heartbeat=None, autoping=True, max_msg_size=0)
        await ws.prepare(request)
        conn = Conn(self.next_conn, ws, request)
        self.next_conn += 1
        self.conns[conn.number] = conn
        self.record(conn.number, "open", "")
        welcomed = False
        try:
            while True:
                msg = await ws.receive()
                if msg.type == WSMsgType.CLOSING:
                    # A close of the control port's: let it send its own code and reason.
                    while not ws.closed:
                        await asyncio.sleep(0.005)
                    break
                if msg.type == WSMsgType.TEXT:
                    self.record(conn.number, "message", msg.data)
                    fields = msg.data.split("\t")
                    if not welcomed:
                        welcomed = await self.hello(conn, fields)
                    else:
                        await self.message(conn, fields)
                elif msg.type == WSMsgType.BINARY:
                    self.record(conn.number, "binary", msg.data.hex())
                else:
                    break
        finally:
            self.record(conn.number, "close", str(ws.close_code))
            self.conns.pop(conn.number, None)
            if conn.room:
                await self.leave_room(conn)
            if conn.name:
                await self.send_people()
        return ws

    # ---- HTTP paths of the lobby's host

    def knob(self, name):
        return int(self.update_knobs.get(name, "0") or "0")

    def update_file_bytes(self, relative):
        import os
        if not self.update_folder:
            return None
        path = os.path.normpath(os.path.join(self.update_folder, relative))
        if not path.startswith(os.path.normpath(self.update_folder) + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    async def update_path(self, request, knob, relative):
        self.record(0, "http", "GET " + request.raw_path)
        status = self.knob(knob)
        if status:
            return web.Response(status=status, text="as the test asked")
        data = self.update_file_bytes(relative)
        if data is None:
            return web.Response(status=404, text="not here")
        return web.Response(body=data)

    async def update_manifest2(self, request):
        return await self.update_path(request, "manifest2", "manifest2.json")

    async def update_manifest(self, request):
        return await self.update_path(request, "manifest", "manifest.json")

    async def update_notes(self, request):
        ja = request.query.get("lang") == "ja"
        return await self.update_path(request, "notes", "notes_ja.txt" if ja else "notes.txt")

    async def update_file(self, request):
        self.record(0, "http", "GET " + request.raw_path)
        status = self.knob("file")
        if status:
            return web.Response(status=status, text="as the test asked")
        data = self.update_file_bytes("files/" + request.match_info["name"])
        if data is None:
            return web.Response(status=404, text="not here")
        data += b"x" * self.knob("extra")
        slow = self.knob("slow_ms")
        if not slow:
            return web.Response(body=data)
        response = web.StreamResponse()
        response.content_length = len(data)
        await response.prepare(request)
        for at in range(0, len(data), 65536):
            await response.write(data[at:at + 65536])
            await asyncio.sleep(slow / 1000.0)
        await response.write_eof()
        return response

    async def redirected(self, request, handler):
        status, location = self.redirects.get(request.raw_path, (0, ""))
        if not status:
            return await handler(request)
        self.record(0, "http", "%s %s" % (request.method, request.raw_path))
        return web.Response(status=status, headers={"Location": location}, text="moved")

    async def update_latest(self, request):
        self.record(0, "http", "GET /update/latest")
        return web.Response(status=self.update_status, body=self.update_body)

    async def replay_upload(self, request):
        set_id = request.query.get("id", "")
        body = await request.read()
        kind = request.headers.get("Content-Type", "")
        ok = len(body) > 65 and body[64:65] == b"\n" and body[:64].decode("latin-1") in self.tokens
        ok = ok and len(set_id) == 16 and all(c in "0123456789abcdef" for c in set_id)
        self.record(0, "upload", "%s %s %s %d %s" % (set_id, "good" if ok else "bad", kind, len(body) - 65,
                                                        body[65:].hex()))
        if not ok:
            return web.Response(status=403, text="refused")
        owner = self.tokens[body[:64].decode("latin-1")].name
        stored = secrets.token_hex(8)
        self.replays[stored] = (body[65:], owner, "set %s" % set_id)
        return web.Response(status=200, text="stored %s" % stored)

    async def replay_get(self, request):
        rid = request.match_info["rid"]
        self.record(0, "http", "GET /replay/%s" % rid)
        r = self.replays.get(rid)
        mode, ms = self.replay_answer
        if mode == "late":
            await asyncio.sleep(ms / 1000.0)
        if not r:
            return web.Response(status=404, text="none")
        if mode == "cut":
            answer = web.StreamResponse(status=200, headers={"Content-Length": str(len(r[0]))})
            await answer.prepare(request)
            await answer.write(r[0][: len(r[0]) // 2])
            request.transport.close()
            return answer
        return web.Response(status=200, body=r[0])

    async def report(self, request):
        body = await request.read()
        content_type = request.headers.get("Content-Type", "")
        self.record(0, "report", "%s %d" % (content_type, len(body)))
        if self.report_expect is None:
            return web.Response(status=200, text="thanks")
        problem = check_report(content_type, body, self.report_expect, self.tokens)
        for p in report_parts(content_type, body) if not problem else []:
            if p[0] == "token":  # for the test to look for it in the program's logs
                self.record(0, "report_token", p[2].decode("latin-1"))
        self.record(0, "report_check", problem or "ok")
        if problem:
            return web.Response(status=400, text=problem)
        return web.Response(status=200, text="ok")

    # ---- control

    async def control(self, request):
        path = request.path
        q = request.query
        body = await request.read()
        conns = list(self.conns.values())
        if "conn" in q:
            conns = [c for c in conns if c.number == int(q["conn"])]
        if path == "/log":
            return web.Response(text="".join(e + "\n" for e in self.events))
        if path == "/drop":
            for c in conns:
                c.request.transport.abort()
        elif path == "/close":
            for c in conns:
                await c.ws.close(code=int(q.get("code", "1000")), message=q.get("reason", "").encode())
        elif path == "/send":
            for c in conns:
                await self.send(c, body.decode("utf-8", "surrogateescape"))
        elif path == "/frames":
            for line in body.decode().splitlines():
                kind, fin, data = (line.split(" ") + ["", "", ""])[:3]
                opcode = {"cont": 0, "text": 1, "binary": 2, "close": 8}[kind]
                payload = bytes.fromhex(data)
                header = bytes([(0x80 if fin == "1" else 0) | opcode])
                length = len(payload)
                if length < 126:
                    header += bytes([length])
                elif length < 65536:
                    header += bytes([126]) + length.to_bytes(2, "big")
                else:
                    header += bytes([127]) + length.to_bytes(8, "big")
                for c in conns:
                    c.request.transport.write(header + payload)
        elif path == "/refuse":
            self.refuse = int(q.get("n", "1"))
        elif path == "/away":
            await self.site.stop()
            for c in list(self.conns.values()):
                c.request.transport.abort()
        elif path == "/back":
            await self.listen()
        elif path == "/update":
            self.update_status = int(q.get("status", "200"))
            self.update_body = body
        elif path == "/update_files":
            self.update_folder = q.get("folder")
        elif path == "/update_knobs":
            self.update_knobs = dict(q)
        elif path == "/redirect":
            self.redirects[q.get("path", "")] = (int(q.get("status", "0")), q.get("to", ""))
        elif path == "/pong":
            self.pong = q.get("on", "1") == "1"
        elif path == "/report_check":
            self.report_expect = json.loads(body.decode("utf-8"))
        elif path == "/account":
            a = Account(q["login"], q["password"], q.get("name", q["login"]))
            self.accounts[a.login] = a
        elif path == "/replay_store":
            self.replays[q["id"]] = (body, q.get("owner", ""), q.get("summary", "stored"))
        elif path == "/replay_summary" and q.get("id") in self.replays:
            kept = self.replays[q["id"]]
            self.replays[q["id"]] = (kept[0], kept[1], body.decode("utf-8"))
        elif path == "/replay_answer":
            self.replay_answer = (q.get("mode", "plain"), int(q.get("ms", "0")))
        else:
            return web.Response(status=404, text="no such control")
        return web.Response(text="ok")

    # ---- friend requests kept until they are answered, and invitations answered

    @staticmethod
    def requests_to(account):
        """The logins that asked account to be a friend and wait for its answer."""
        if not hasattr(account, "asked_by"):
            account.asked_by = set()
        return account.asked_by

    def friend_rows(self, account):
        rows = []
        for login in sorted(account.friends):
            other = self.accounts.get(login)
            if other:
                online = [c for c in self.conns.values() if c.account is other]
                status = online[0].status if online else "offline"
                rows.append((other, status))
        asking = sorted(self.requests_to(account))
        rows += [(self.accounts[login], "asks") for login in asking if login in self.accounts]
        rows += [(a, "sent") for a in self.accounts.values() if account.login in self.requests_to(a)]
        return ["%s:%s:-1:0:0:0:%d:%d:0:1" % (a.name, status, a.matches, a.matches) for a, status in rows]

    async def send_friend_lists(self, *accounts):
        for c in list(self.conns.values()):
            if c.account and c.account in accounts:
                await self.send(c, "\t".join(["friends"] + self.friend_rows(c.account)))

    async def enter_room(self, conn, room):
        room.members.append(conn)
        conn.room = room
        await self.send_room(room)
        await self.send_rooms()

    async def social_message(self, conn, f):
        """Friend requests, their answers, invitations and theirs: True when the message was one."""
        kind, n = f[0], len(f)
        if kind == "friend_ask" and n >= 2 and conn.account:
            other = next((c.account for c in self.conns.values() if c.name == f[1] and c.account), None)
            if other and other is not conn.account and other.login not in conn.account.friends:
                self.requests_to(other).add(conn.account.login)
                # The lists first: a client shows a request only from a player its list says asks.
                await self.send_friend_lists(other, conn.account)
                for c in list(self.conns.values()):
                    if c.account is other:
                        await self.send(c, "friend_asked\t%s" % conn.name)
            return True
        if kind == "friend_answer" and n >= 3 and conn.account:
            other = next((a for a in self.accounts.values() if a.name == f[1]), None)
            if other and other.login in self.requests_to(conn.account):
                self.requests_to(conn.account).discard(other.login)
                if f[2] == "1":
                    conn.account.friends.add(other.login)
                    other.friends.add(conn.account.login)
            await self.send_friend_lists(conn.account, *([other] if other else []))
            return True
        if kind == "friend_remove" and n >= 2 and conn.account:
            # A friend removed, or a request sent taken back.
            other = next((a for a in self.accounts.values() if a.name == f[1]), None)
            if other:
                conn.account.friends.discard(other.login)
                other.friends.discard(conn.account.login)
                self.requests_to(other).discard(conn.account.login)
            await self.send_friend_lists(conn.account, *([other] if other else []))
            return True
        if kind == "invite" and n >= 2 and conn.room:
            other = next((c for c in self.conns.values() if c.name == f[1]), None)
            if other:
                self.invitations = getattr(self, "invitations", set())
                self.invitations.add((conn.room.number, other.number))
                await self.send(other, "invited\t%d\t%s\t0\t0" % (conn.room.number, conn.name))
            return True
        if kind == "answer" and n >= 3 and f[1].isdigit():
            asked = (int(f[1]), conn.number)
            invitations = getattr(self, "invitations", set())
            room = self.rooms.get(asked[0])
            if asked in invitations:
                invitations.discard(asked)
                if f[2] == "1" and not room:
                    await self.send(conn, "notice\tinvite_gone")
                elif f[2] == "1" and len(room.members) >= room.settings[2]:
                    await self.send(conn, "notice\troom_full")
                elif f[2] == "1":
                    if conn.room:
                        await self.leave_room(conn)
                    await self.enter_room(conn, room)
            else:
                await self.send(conn, "notice\tinvite_gone")
            return True
        return False

    async def listen(self):
        context = None
        if self.args.cert:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(self.args.cert, self.args.key)
        self.site = web.TCPSite(self.runner, self.args.host, self.args.port, ssl_context=context)
        await self.site.start()
        if self.args.port == 0:
            self.args.port = self.site._server.sockets[0].getsockname()[1]


# ---- The ends of the rooms' and the ranked sets
#
# The players' "decided" give each match's winner; a player's "result" ends its set for it: a
# room's set stops running and the room's ready list empties; a player of a ranked set gets
# "match_again" with the set's results (its number, side 1's and side 2's wins, the winner and
# the winner's rank). Kept beside the lobby's own handlers, which still see every message.

_start_set_alone = Lobby.start_set
_message_alone = Lobby.message


class PlayedSet:
    def __init__(self, number, a, b, room):
        self.number = number
        self.names = (a.name, b.name)
        self.room = room
        self.decided = {}  # match number -> side 1 or 2


def played_sets(lobby):
    """The sets being played by connection number."""
    return vars(lobby).setdefault("played_sets", {})


async def start_set_kept(self, a, b, room):
    played = PlayedSet(self.next_set, a, b, room)
    await _start_set_alone(self, a, b, room)
    played_sets(self).update({a.number: played, b.number: played})


async def message_with_set_ends(self, conn, f):
    await _message_alone(self, conn, f)
    played = played_sets(self).get(conn.number)
    if not played:
        return
    if f[0] == "decided" and len(f) >= 3 and f[2] in ("1", "2"):
        played.decided[f[1]] = int(f[2])
    elif f[0] == "result" and len(f) >= 2:
        del played_sets(self)[conn.number]
        room = played.room
        if room and room.set_running:
            room.set_running = 0
            room.ready = []
            await self.send_room(room)
        elif not room:
            wins = [sum(1 for side in played.decided.values() if side == s) for s in (1, 2)]
            await self.send(conn, "match_again\t1\t%d\t%d\t%d\t%s\t1" % (played.number, wins[0], wins[1], f[1]))


Lobby.start_set = start_set_kept
Lobby.message = message_with_set_ends


async def main(args):
    lobby = Lobby(args)

    @web.middleware
    async def redirected(request, handler):
        return await lobby.redirected(request, handler)

    app = web.Application(client_max_size=4 * 1024 * 1024, middlewares=[redirected])
    app.router.add_get("/lobby", lobby.lobby)
    app.router.add_get("/update/latest", lobby.update_latest)
    app.router.add_get("/update/manifest2", lobby.update_manifest2)
    app.router.add_get("/update/manifest", lobby.update_manifest)
    app.router.add_get("/update/notes", lobby.update_notes)
    app.router.add_get("/update/file/{name:.+}", lobby.update_file)
    app.router.add_post("/replay", lobby.replay_upload)
    app.router.add_get("/replay/{rid}", lobby.replay_get)
    app.router.add_post("/report", lobby.report)
    lobby.runner = web.AppRunner(app, handle_signals=False, access_log=None)
    await lobby.runner.setup()
    await lobby.listen()
    control = web.Application()
    control.router.add_route("*", "/{tail:.*}", lobby.control)
    _, _, control_port = await start_site(control, "127.0.0.1")
    text = write_ready(args.ready, lobby=args.port, control=control_port)
    print("ready", text.replace("\n", " "), flush=True)
    await asyncio.sleep(args.life)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--ready", required=True)
    parser.add_argument("--version", default=VERSION)
    parser.add_argument("--life", type=float, default=600.0, help="seconds before it ends by itself")
    asyncio.run(main(parser.parse_args()))
    sys.exit(0)
