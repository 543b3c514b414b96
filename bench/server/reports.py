#!/usr/bin/env python3
"""Posts score reports as the game does, from several threads, and records each one the server
acknowledged (status 0 or 1). Used for the load beside the page benchmark and for the kill -9
fault test. Usage: reports.py URL LOGIN PASSWORD THREADS SECONDS ACKFILE [KEYHEX]"""
import sys
import threading
import time
import urllib.request

url, login, password, threads, seconds, ackfile = sys.argv[1:7]
key = bytes.fromhex(sys.argv[7] if len(sys.argv) > 7 else "5A6F72766B333621")
threads, seconds = int(threads), float(seconds)

def scr(t):
    return "".join("%02X" % (b ^ key[i % 8]) for i, b in enumerate(t.encode()))

def body(score):
    v = [login, "36", password, str(score), "60000", "90000", "1000", "CPU UNKNOWN Ver 6.1 Build 0", "1", "500",
         f"{score}{login}", str(score + 500), "0A1B2C3D-0001-00FF-ABCD-0123456789EF", "0", "0", "0", "", "", ""]
    names = ["f1", "f2", "f3", "f4", "f5", "f5b", "f6", "f7", "f8", "f9", "fa", "fb", "fc", "fd", "fe", "ff", "fg",
             "fh", "fi"]
    return "&".join(f"{n}={v[i] if i == 1 else scr(v[i])}" for i, n in enumerate(names)).encode()

lock = threading.Lock()
acked, sent, errors = [], [0], [0]
stop = time.time() + seconds
def worker(tid):
    n = 0
    while time.time() < stop:
        score = 1000000 + tid * 100000 + n
        n += 1
        req = urllib.request.Request(url + "/r0005.asp", data=body(score),
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        try:
            reply = urllib.request.urlopen(req, timeout=10).read().decode()
        except Exception:
            with lock:
                errors[0] += 1
            if time.time() < stop:
                time.sleep(0.05)
            continue
        with lock:
            sent[0] += 1
            if reply.split("\r\n")[0] in ("0", "1"):
                acked.append(score)
ts = [threading.Thread(target=worker, args=(i,)) for i in range(threads)]
for t in ts: t.start()
for t in ts: t.join()
with open(ackfile, "w") as f:
    f.write("\n".join(map(str, acked)) + "\n")
print(f"reports: {sent[0]} answered, {len(acked)} acknowledged, {errors[0]} failed, "
      f"{len(acked) / seconds:.1f}/s acknowledged")
