#!/usr/bin/python3
"""Loopback stand-ins of a home router for the online tests: a NAT-PMP responder, a unicast
SSDP responder and an Internet Gateway Device's HTTP and SOAP service, all on --gateway (a
127.0.0.x of the test's own). A plain control port on 127.0.0.1 gives what they were asked
(GET /log, one event a line). The ready file holds "pid N", "control N" and "igd N".

--pmp map|none|foreign   NAT-PMP mapping answers (foreign: sent from another address)
--pmp-address A|none     the internet address of NAT-PMP's address answer
--ssdp answer|silent|foreign-location
--services ip1,ip2,ppp   the connection services of the description, in its order
--control PATH           their control path ("ctl/IPConn" or "/ctl/IPConn")
--refuse718 N            the first N AddPortMapping with a lease of 3600 s get error 718
--igd-address A          the answer of GetExternalIPAddress
"""

import argparse
import asyncio
import re
import struct

from aiohttp import web

from standin_common import start_site, write_ready

SERVICES = {
    "ip1": "urn:schemas-upnp-org:service:WANIPConnection:1",
    "ip2": "urn:schemas-upnp-org:service:WANIPConnection:2",
    "ppp": "urn:schemas-upnp-org:service:WANPPPConnection:1",
}


class State:
    def __init__(self, args):
        self.args = args
        self.events = []
        self.igd_port = 0
        self.refused = 0

    def record(self, text):
        self.events.append(text)


class Pmp(asyncio.DatagramProtocol):
    def __init__(self, state, foreign):
        self.state = state
        self.foreign = foreign

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, source):
        a = self.state.args
        if len(data) == 2 and data == b"\0\0":
            self.state.record("pmp address")
            if a.pmp_address != "none":
                addr = bytes(int(x) for x in a.pmp_address.split("."))
                self.reply(struct.pack("!BBHI", 0, 128, 0, 1) + addr, source)
        elif len(data) == 12 and data[1] == 1:
            internal, external, lifetime = struct.unpack("!HHI", data[4:12])
            self.state.record("pmp map %d %d" % (internal, lifetime))
            if a.pmp != "none":
                self.reply(struct.pack("!BBHIHHI", 0, 129, 0, 1, internal, external, lifetime), source)

    def reply(self, data, source):
        (self.foreign if self.state.args.pmp == "foreign" else self.transport).sendto(data, source)


class Ssdp(asyncio.DatagramProtocol):
    def __init__(self, state):
        self.state = state

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, source):
        text = data.decode("latin-1")
        match = re.search(r"ST: (\S+)", text)
        self.state.record("ssdp %s" % (match.group(1) if match else "?"))
        a = self.state.args
        if a.ssdp == "silent" or not match:
            return
        host = "127.0.0.99" if a.ssdp == "foreign-location" else a.gateway
        reply = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: %s\r\nUSN: uuid:test::%s\r\n"
                 "Location:  http://%s:%d/gateway.xml\r\n\r\n" % (match.group(1), match.group(1), host,
                                                                   self.state.igd_port))
        self.transport.sendto(reply.encode(), source)


def soap_fault(code, description):
    body = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>'
            "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
            '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>%d</errorCode>'
            "<errorDescription>%s</errorDescription></UPnPError></detail></s:Fault></s:Body></s:Envelope>"
            % (code, description))
    return web.Response(status=500, text=body, content_type="text/xml")


async def main(args):
    state = State(args)
    loop = asyncio.get_running_loop()
    prefix = args.gateway.rsplit(".", 1)[0]
    last = int(args.gateway.rsplit(".", 1)[1])
    foreign, _ = await loop.create_datagram_endpoint(asyncio.DatagramProtocol,
                                                     local_addr=("%s.%d" % (prefix, last + 100), 5351))
    await loop.create_datagram_endpoint(lambda: Pmp(state, foreign), local_addr=(args.gateway, 5351))
    await loop.create_datagram_endpoint(lambda: Ssdp(state), local_addr=(args.gateway, 1900))

    async def description(request):
        state.record("http GET %s" % request.path)
        services = "".join(
            "<service><serviceType>%s</serviceType><serviceId>id%d</serviceId><controlURL>%s</controlURL>"
            "<eventSubURL>/evt</eventSubURL><SCPDURL>/scpd.xml</SCPDURL></service>" % (SERVICES[s], i, args.control)
            for i, s in enumerate(args.services.split(",")))
        text = ('<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device>'
                "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
                "<deviceList><device><deviceList><device><serviceList>%s</serviceList></device></deviceList>"
                "</device></deviceList></device></root>" % services)
        return web.Response(text=text, content_type="text/xml")

    async def control(request):
        body = (await request.read()).decode("latin-1")
        action = request.headers.get("SOAPAction", "").strip('"')
        name = action.split("#")[-1]
        lease = re.search(r"<NewLeaseDuration>(\d+)</NewLeaseDuration>", body)
        client = re.search(r"<NewInternalClient>([^<]*)</NewInternalClient>", body)
        state.record("soap %s %s %s %s" % (name, lease.group(1) if lease else "-", client.group(1) if client else "-",
                                           request.headers.get("Content-Type", "")))
        if name == "AddPortMapping":
            if lease and lease.group(1) == "3600" and state.refused < args.refuse718:
                state.refused += 1
                return soap_fault(718, "ConflictInMappingEntry")
            return web.Response(text="<ok/>", content_type="text/xml")
        if name == "DeletePortMapping":
            return web.Response(text="<ok/>", content_type="text/xml")
        if name == "GetExternalIPAddress":
            return web.Response(text="<r><NewExternalIPAddress>%s</NewExternalIPAddress></r>" % args.igd_address,
                                content_type="text/xml")
        return soap_fault(401, "Invalid Action")

    app = web.Application()
    app.router.add_get("/gateway.xml", description)
    path = args.control if args.control.startswith("/") else "/" + args.control
    app.router.add_post(path, control)
    _, _, state.igd_port = await start_site(app, args.gateway)

    async def log(request):
        return web.Response(text="".join(e + "\n" for e in state.events))

    control_app = web.Application()
    control_app.router.add_get("/log", log)
    _, _, port = await start_site(control_app, "127.0.0.1")
    write_ready(args.ready, control=port, igd=state.igd_port)
    await asyncio.sleep(args.life)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--gateway", required=True)
    parser.add_argument("--pmp", default="none")
    parser.add_argument("--pmp-address", default="none")
    parser.add_argument("--ssdp", default="silent")
    parser.add_argument("--services", default="ip1")
    parser.add_argument("--control", default="/ctl/IPConn")
    parser.add_argument("--refuse718", type=int, default=0)
    parser.add_argument("--igd-address", default="203.0.113.6")
    parser.add_argument("--ready", required=True)
    parser.add_argument("--life", type=float, default=600.0)
    asyncio.run(main(parser.parse_args()))
