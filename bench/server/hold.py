#!/usr/bin/env python3
"""Holds connections open against a server for the slow- and hostile-client benchmarks:
idle ones (connected, silent), trickling ones (a request head one byte a second), and hostile
ones (endless header lines, or an endless chunked body, as fast as the server takes them).
Every connection the server cuts is opened again, so the count holds. Prints, once a second,
how many are open. Usage:
  hold.py PORT SECONDS [--idle N] [--trickle N] [--headers N] [--chunked N]"""
import argparse
import asyncio
import resource
import sys
import time

p = argparse.ArgumentParser()
p.add_argument("port", type=int)
p.add_argument("seconds", type=float)
p.add_argument("--idle", type=int, default=0)
p.add_argument("--trickle", type=int, default=0)
p.add_argument("--headers", type=int, default=0)
p.add_argument("--chunked", type=int, default=0)
a = p.parse_args()

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
open_now = {"idle": 0, "trickle": 0, "headers": 0, "chunked": 0}
cuts = {k: 0 for k in open_now}
end = time.time() + a.seconds

LINES = b"X-Filler: 0123456789abcdef\r\n" * 2000
CHUNK = b"10000\r\n" + b"A" * 0x10000 + b"\r\n"


async def one(kind):
    while time.time() < end:
        try:
            r, w = await asyncio.open_connection("127.0.0.1", a.port)
        except OSError:
            await asyncio.sleep(0.2)
            continue
        open_now[kind] += 1
        try:
            if kind == "idle":
                # Silent; read whatever comes (the server's close) until the end.
                await asyncio.wait_for(r.read(1), timeout=max(0.1, end - time.time()))
            elif kind == "trickle":
                w.write(b"GET / HTTP/1.1\r\nHost: bench\r\n")
                while time.time() < end and not r.at_eof():
                    w.write(b"X")
                    await w.drain()
                    await asyncio.sleep(1)
                    if r._buffer or r.at_eof():
                        break
            elif kind == "headers":
                w.write(b"GET / HTTP/1.1\r\nHost: bench\r\n")
                while time.time() < end:
                    w.write(LINES)
                    await w.drain()
            else:
                w.write(b"POST /r0005.asp HTTP/1.1\r\nHost: bench\r\nContent-Type: "
                        b"application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n")
                while time.time() < end:
                    w.write(CHUNK)
                    await w.drain()
        except (OSError, asyncio.TimeoutError, ConnectionError):
            pass
        open_now[kind] -= 1
        cuts[kind] += 1
        w.close()
        await asyncio.sleep(0.05)


async def report():
    while time.time() < end:
        await asyncio.sleep(1)
        print(" ".join(f"{k} {v}" for k, v in open_now.items()), file=sys.stderr, flush=True)


async def main():
    tasks = [report()]
    for kind in open_now:
        n = getattr(a, kind)
        for i in range(n):
            tasks.append(one(kind))
    await asyncio.gather(*tasks)
    print("cut and reopened: " + ", ".join(f"{k} {v}" for k, v in cuts.items()), flush=True)


asyncio.run(main())
