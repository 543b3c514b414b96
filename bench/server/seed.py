#!/usr/bin/env python3
"""Seeds a benchmark database directly: N members sharing one precomputed Argon2id hash
(100,000 real hashes would take more than an hour) and M reports with their list entries.
Usage: seed.py DATABASE.sqlite HASH MEMBERS REPORTS"""
import random
import sqlite3
import sys
import time

db, pw_hash, members, reports = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
con = sqlite3.connect(db)
con.execute("PRAGMA journal_mode=WAL")
con.execute("PRAGMA synchronous=OFF")  # seeding only; the server opens it with FULL
rng = random.Random(36)
now = int(time.time())
week_start = now - (now % 604800)
with con:
    con.executemany(
        "INSERT INTO members (login, display_name, password_hash, confirmed, created_at) VALUES (?, ?, ?, 1, ?)",
        ((f"m{i}@bench.example", f"Player {i}", pw_hash, now) for i in range(members)))
first = con.execute("SELECT MIN(id) FROM members WHERE login LIKE 'm%@bench.example'").fetchone()[0]
best = {}
week = {}
def rows():
    for r in range(reports):
        m = rng.randrange(members) + first
        score = rng.randrange(100, 20000)
        t = now - rng.randrange(0, 60 * 86400)
        best_m = best.get(m)
        if best_m is None or score > best_m[0]:
            best[m] = (score, t, r + 1)
        if t >= week_start and (m not in week or score > week[m][0]):
            week[m] = (score, t, r + 1)
        yield (m, f"m{m-first}@bench.example", t, "127.0.0.1", "0A1B2C3D-0001-00FF-ABCD-0123456789EF", 1, 36, score,
               60000, 120000, 1000, "CPU UNKNOWN Ver 6.1 Build 0", 1, 500, f"{score}m{m-first}@bench.example",
               score + 500, 0, 0, 0, "", "", "")
with con:
    con.executemany(
        "INSERT INTO reports (member_id, login, received_at, peer, computer_id, status, game_id, score, "
        "play_time_at_best, total_play_time, speed_figure, system_text, checksum, byte_count, score_login, "
        "score_plus_bytes, reserved, guard_value, guard_check, extra1, extra2, extra3) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows())
    con.executemany("INSERT INTO best_scores VALUES (?, 'all', ?, ?, ?)",
                    ((m, s, t, r) for m, (s, t, r) in best.items()))
    iso = time.gmtime(now)
    y, w, _ = __import__("datetime").date(iso.tm_year, iso.tm_mon, iso.tm_mday).isocalendar()
    con.executemany("INSERT INTO best_scores VALUES (?, ?, ?, ?, ?)",
                    ((m, f"{y:04d}-W{w:02d}", s, t, r) for m, (s, t, r) in week.items()))
con.execute("ANALYZE")
con.close()
print(f"seeded {members} members, {reports} reports, {len(best)} all-time and {len(week)} weekly entries")
