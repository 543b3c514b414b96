#!/usr/bin/env python3
"""Registers recorded games as the game does, N at once, and times each one from the start of
its report until its member's name is on the start page: the report (POST /r0005.asp), the
recording with the reply's upload id (POST /recording), the server's re-play, the lists.
Prints one line per registration: the milliseconds until the name is in the JSON API's
all-time list (read from the database), then until it is on the start page (which serves
lists kept for up to a second); exits 1 when one failed.
With --api it waits for the API only (the start page shows the top 20).
Usage: registrations.py [--api] URL GAMES_FILE FIRST N [KEYHEX]
GAMES_FILE: one registration a line, tab-separated: login, password, display name, score,
play time at the best (ms), recording file."""
import sys
import threading
import time
import urllib.request

api_only = sys.argv[1] == "--api"
args = sys.argv[2:] if api_only else sys.argv[1:]
url, games_file, first, n = args[0], args[1], int(args[2]), int(args[3])
key = bytes.fromhex(args[4] if len(args) > 4 else "5A6F72766B333621")
games = [line.rstrip("\n").split("\t") for line in open(games_file) if line.strip()]
games = games[first:first + n]


def scr(t):
    return "".join("%02X" % (b ^ key[i % 8]) for i, b in enumerate(t.encode()))


def body(login, password, score, play_time):
    v = [login, "36", password, str(score), str(play_time), str(play_time), "1000",
         "CPU UNKNOWN Ver 6.1 Build 0", "1", "500", f"{score}{login}", str(score + 500),
         "0A1B2C3D-0001-00FF-ABCD-0123456789EF", "0", "0", "0", "", "", ""]
    names = ["f1", "f2", "f3", "f4", "f5", "f5b", "f6", "f7", "f8", "f9", "fa", "fb", "fc", "fd",
             "fe", "ff", "fg", "fh", "fi"]
    return "&".join(f"{k}={v[i] if i == 1 else scr(v[i])}" for i, k in enumerate(names)).encode()


def post(path, data, content_type):
    req = urllib.request.Request(url + path, data=data, headers={"Content-Type": content_type})
    try:
        with urllib.request.urlopen(req, timeout=60) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


results = [None] * len(games)
start = threading.Barrier(len(games))


def register(i):
    login, password, name, score, play_time, recording = games[i]
    data = open(recording, "rb").read()
    start.wait()
    t0 = time.monotonic()
    status, reply = post("/r0005.asp", body(login, password, int(score), int(play_time)),
                         "application/x-www-form-urlencoded")
    lines = reply.split("\r\n")
    upload = next((l[7:] for l in lines if l.startswith("upload=")), "")
    if status != 200 or lines[0] not in ("0", "1") or not upload:
        results[i] = f"failed: report answered {status} {reply!r}"
        return
    status, answer = post("/recording?id=" + upload, data, "application/x-zorvik-recording")
    if status != 202:
        results[i] = f"failed: upload answered {status} {answer!r}"
        return
    needle = name.encode()
    deadline = t0 + 120
    at = []
    for path in ("/api/v1/lists?period=all&limit=100",) + (() if api_only else ("/",)):
        while time.monotonic() < deadline:
            with urllib.request.urlopen(url + path, timeout=60) as r:
                if needle in r.read():
                    at.append((time.monotonic() - t0) * 1000)
                    break
            time.sleep(0.002)
        else:
            results[i] = f"failed: not in {path} within 120 s"
            return
    results[i] = at * 2 if api_only else at


threads = [threading.Thread(target=register, args=(i,)) for i in range(len(games))]
for t in threads:
    t.start()
for t in threads:
    t.join()
bad = [r for r in results if not isinstance(r, list)]
for r in results:
    print(r if not isinstance(r, list) else f"{r[0]:.1f} {r[1]:.1f}")
sys.exit(1 if bad else 0)
