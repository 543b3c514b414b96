#!/usr/bin/env python3
"""A stand-in for the score server's JSON API on the loopback address, for the tests of the
real window: the two lists (this week's and all time's) and one recording, each answer after
a delay so that the game's "Loading..." can be seen. Every request is logged to stdout.
    api_peer.py PORT_FILE RECORDING [DELAY_SECONDS]
"""
import http.server
import json
import sys
import time


def entry(rank, name, score, recording=None):
    return {"rank": rank, "name": name, "score": score, "level": 1 + rank // 3,
            "date": "2026-12-18", "verdict": "verified", "recording": recording}


LISTS = {
    "week": {"api": 1, "period": "week", "week": "2026-W51", "lists": "verified",
             "entries": [entry(1, "Ada", 1530, "/api/v1/recordings/42"),
                         entry(2, "Bo \u00c5str\u00f6m", 900)]},
    "all": {"api": 1, "period": "all", "lists": "verified",
            "entries": [entry(i + 1, "Player %d" % (i + 1), 9000 - 700 * i,
                              "/api/v1/recordings/42" if i % 2 == 0 else None)
                        for i in range(10)]},
}


def main():
    port_file, recording = sys.argv[1], open(sys.argv[2], "rb").read()
    delay = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0

    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self, status, body, kind):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            print("GET", self.path, flush=True)
            time.sleep(delay)
            for period, body in LISTS.items():
                if self.path == "/api/v1/lists?period=%s&limit=10" % period:
                    return self.answer(200, json.dumps(body).encode(), "application/json")
            if self.path == "/api/v1/recordings/42":
                return self.answer(200, recording, "application/x-zorvik-recording")
            self.answer(404, b'{"api":1,"error":"no such recording"}', "application/json")

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file, "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
