"""What the online tests' stand-in servers share: starting an aiohttp site and the ready file
a test waits for."""

import os

from aiohttp import web


async def start_site(app, host, port=0, ssl_context=None):
    """Serves app on host:port (0: any); its runner, site and port."""
    runner = web.AppRunner(app, handle_signals=False, access_log=None)
    await runner.setup()
    site = web.TCPSite(runner, host, port, ssl_context=ssl_context)
    await site.start()
    return runner, site, site._server.sockets[0].getsockname()[1]


def write_ready(path, **values):
    """Writes "pid N" and "<name> N" lines to path whole (the test waits for the file)."""
    text = "pid %d\n" % os.getpid() + "".join("%s %d\n" % item for item in values.items())
    with open(path + ".part", "w") as f:
        f.write(text)
    os.replace(path + ".part", path)
    return text
