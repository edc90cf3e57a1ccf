#!/usr/bin/python3
"""A scripted STUN responder for the online tests: the answers no real server sends.

It answers binding requests on --host (port 3478). Address requests (any transaction id but
the line probes' "Vexa" one) are answered as --address says; line probes as --probe says.
A plain control port on 127.0.0.1 changes both (POST /mode?address=..&probe=..&delay=..) and
counts what came (GET /log: "address N" and "probe N" lines). Its ready file holds "pid N" and
"control N".

Address answers: good (the requester's address), wrong-id, v6-first (an IPv6 and a 4-byte
XOR-MAPPED-ADDRESS before the IPv4 one), past-end (an attribute longer than the answer before
the IPv4 one), mapped (the address and port of --mapped), silent.
Probe answers: answer (after --delay ms), other-port (from another socket), drop30 (three of
every ten lost), silent.
"""

import argparse
import asyncio
import socket
import struct

from aiohttp import web

from standin_common import start_site, write_ready

COOKIE = 0x2112A442


def xor_address(family, address, port, transaction):
    if family == 1:
        raw = socket.inet_aton(address)
        x = struct.pack("!I", struct.unpack("!I", raw)[0] ^ COOKIE)
        return struct.pack("!BBH", 0, 1, port ^ 0x2112) + x
    raw = socket.inet_pton(socket.AF_INET6, "::1")
    key = struct.pack("!I", COOKIE) + transaction
    return struct.pack("!BBH", 0, 2, port ^ 0x2112) + bytes(a ^ b for a, b in zip(raw, key))


def attribute(kind, value, stated=None):
    length = len(value) if stated is None else stated
    padded = value + b"\0" * (-len(value) % 4)
    return struct.pack("!HH", kind, length) + padded


def answer(transaction, attributes):
    body = b"".join(attributes)
    return struct.pack("!HHI", 0x0101, len(body), COOKIE) + transaction + body


class Responder(asyncio.DatagramProtocol):
    def __init__(self, args, other):
        self.args = args
        self.other = other
        self.counts = {"address": 0, "probe": 0}
        self.transport = None

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, source):
        if len(data) < 20 or data[0:2] != b"\x00\x01":
            return
        transaction = data[8:20]
        ip, port = source
        if transaction[0:4] == b"Vexa":
            self.counts["probe"] += 1
            mode = self.args.probe
            sequence = struct.unpack("!I", transaction[4:8])[0]
            if mode == "silent" or (mode == "drop30" and sequence % 10 in (0, 3, 6)):
                return
            reply = answer(transaction, [attribute(0x0020, xor_address(1, ip, port, transaction))])
            sender = self.other if mode == "other-port" else self.transport
            delay = self.args.delay / 1000.0
            if delay > 0:
                asyncio.get_running_loop().call_later(delay, sender.sendto, reply, source)
            else:
                sender.sendto(reply, source)
            return
        self.counts["address"] += 1
        mode = self.args.address
        mapped_ip, mapped_port = ip, port
        if self.args.mapped:
            mapped_ip, mapped_port = self.args.mapped.split(":")[0], int(self.args.mapped.split(":")[1])
        v4 = attribute(0x0020, xor_address(1, mapped_ip, mapped_port, transaction))
        if mode == "silent":
            return
        if mode == "wrong-id":
            transaction = bytes(b ^ 0xFF for b in transaction)
            parts = [v4]
        elif mode == "v6-first":
            parts = [attribute(0x0020, xor_address(2, "", port, transaction)), attribute(0x0020, b"\0\1\0\0"), v4]
        elif mode == "past-end":
            parts = [attribute(0x8022, b"name", 400), v4]
        else:
            parts = [v4]
        self.transport.sendto(answer(transaction, parts), source)


async def main(args):
    loop = asyncio.get_running_loop()
    other, _ = await loop.create_datagram_endpoint(asyncio.DatagramProtocol, local_addr=(args.host, 0))
    transport, responder = await loop.create_datagram_endpoint(lambda: Responder(args, other),
                                                               local_addr=(args.host, 3478))

    async def control(request):
        q = request.query
        if request.path == "/log":
            return web.Response(text="".join("%s %d\n" % item for item in responder.counts.items()))
        if request.path == "/mode":
            args.address = q.get("address", args.address)
            args.probe = q.get("probe", args.probe)
            args.delay = int(q.get("delay", args.delay))
            return web.Response(text="ok")
        return web.Response(status=404)

    app = web.Application()
    app.router.add_route("*", "/{tail:.*}", control)
    _, _, port = await start_site(app, "127.0.0.1")
    write_ready(args.ready, control=port)
    await asyncio.sleep(args.life)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--address", default="good")
    parser.add_argument("--probe", default="answer")
    parser.add_argument("--delay", type=int, default=0)
    parser.add_argument("--mapped")
    parser.add_argument("--ready", required=True)
    parser.add_argument("--life", type=float, default=600.0)
    asyncio.run(main(parser.parse_args()))
