#!/usr/bin/env python3
"""The score server end to end, on 127.0.0.1 and free ports.

  server.py sqlite SERVER DATA SESSIONS RUNNER
                                            one server on an SQLite file, and the runner's
                                            --submit to it
  server.py postgres SERVER DATA SESSIONS   a PostgreSQL server started here in a temporary
                                            folder, two HTTP servers and two verifiers on it;
                                            an SQLite server's sessions moved into it

The recorded sessions are submitted and come onto the board with the scores of their own
traces; edited, cut short, other data, damaged, oversized and hostile requests are each refused
or scored only by the replay, with the reason said; on PostgreSQL every session is verified by
exactly one verifier. Nothing is left behind: the servers' private folders go with them.
"""

import http.client
import json
import os
import pathlib
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

WAIT = 120  # seconds any one thing may take before the test gives up


def fail(why):
    print("server: " + why, file=sys.stderr)
    sys.exit(1)


def check(cond, why):
    if not cond:
        fail(why)


class Server:
    """One trompelino-scores process; its port from --port-file, its log kept."""

    def __init__(self, binary, work, name, args, http=True):
        self.name = name
        self.log_path = work / (name + ".log")
        self.port_file = work / (name + ".port")
        cmd = [binary] + args
        if http:
            cmd += ["--port", "0", "--port-file", str(self.port_file)]
        env = dict(os.environ, TMPDIR=str(work / "tmp"))
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(cmd, stdout=self.log, stderr=self.log, env=env)
        self.port = None
        if http:
            deadline = time.time() + WAIT
            while not self.port_file.exists():
                if self.proc.poll() is not None or time.time() > deadline:
                    fail(name + " did not start: " + self.text())
                time.sleep(0.05)
            self.port = int(self.port_file.read_text())
        else:
            deadline = time.time() + WAIT
            while "verifying from" not in self.text():
                if self.proc.poll() is not None or time.time() > deadline:
                    fail(name + " did not start: " + self.text())
                time.sleep(0.05)

    def text(self):
        self.log.flush()
        return self.log_path.read_text(errors="replace")

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def request(self, method, path, body=None, headers=None):
        req = urllib.request.Request(self.url(path), data=body, method=method,
                                     headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=WAIT) as res:
                return res.status, res.read(), dict(res.headers)
        except urllib.error.HTTPError as e:
            return e.code, e.read(), dict(e.headers)

    def json(self, method, path, body=None, headers=None):
        status, data, _ = self.request(method, path, body, headers)
        try:
            return status, json.loads(data)
        except ValueError:
            fail("%s %s answered no JSON (%d): %r" % (method, path, status, data[:200]))

    def submit(self, session, query=""):
        return self.json("POST", "/sessions" + query, session,
                         {"Content-Type": "application/octet-stream"})

    def verdict(self, sid):
        """The verdict once the session is verified or refused."""
        deadline = time.time() + WAIT
        while True:
            status, v = self.json("GET", "/sessions/%d/verdict" % sid)
            check(status == 200, "no verdict on %d: %d %s" % (sid, status, v))
            if v["state"] in ("verified", "refused"):
                return v
            if time.time() > deadline:
                fail("session %d still %s" % (sid, v["state"]))
            time.sleep(0.1)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                fail(self.name + " did not stop on SIGTERM")
        self.log.close()
        check(self.proc.returncode == 0, "%s ended with %s: %s" %
              (self.name, self.proc.returncode, self.log_path.read_text(errors="replace")[-2000:]))


def trace_of(session):
    """The trace of a recorded session: castle-v2.rec is castle.rec's game, in version 2."""
    return session.with_name(session.stem.removesuffix("-v2") + ".trace")


def trace_score(trace):
    frames = [l for l in trace.read_text().splitlines() if not l.startswith("level")]
    return int(frames[-1].split()[11])


def edited(session, old, new):
    text = session.decode()
    check(old in text, "no %r in the session" % old)
    return text.replace(old, new, 1).encode()


def records_line(session):
    for line in session.decode().splitlines():
        if line.startswith("records "):
            return line
    fail("no records line")


def with_records(session, first_score):
    """The session started from a table whose best score is first_score: the same game."""
    line = records_line(session)
    raw = bytearray.fromhex(line.split()[1])
    raw[7:9] = first_score.to_bytes(2, "little", signed=True)
    return edited(session, line, "records " + raw.hex())


def the_board(server, levelset):
    status, board = server.json("GET", "/boards/" + levelset + "?limit=100")
    check(status == 200, "no board: %d %s" % (status, board))
    return board["scores"]


def raw_exchange(port, data, read=True):
    """Bytes sent on a connection of their own; what came back, if anything."""
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as s:
        try:
            s.sendall(data)
            s.shutdown(socket.SHUT_WR)
        except OSError:
            return b""
        if not read:
            return b""
        out = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                out += chunk
        except OSError:
            pass
        return out


def hostile(server, known_id, levelset):
    """Malformed, huge and hostile requests on every endpoint: refused, nothing stored."""
    status, boards = server.json("GET", "/boards")
    before = json.dumps(boards, sort_keys=True)
    cases = [
        ("GET", "/sessions/0", 404), ("GET", "/sessions/abc", 404),
        ("GET", "/sessions/99999999999999999999", 404),
        ("GET", "/sessions/999999", 404), ("GET", "/sessions/999999/verdict", 404),
        ("GET", "/sessions/1%27%20OR%201=1", 404), ("GET", "/sessions/../../etc/passwd", 404),
        ("GET", "/boards/" + levelset.upper(), 404), ("GET", "/boards/xyz", 404),
        ("GET", "/boards/%27%3B%20DROP%20TABLE%20scores%3B--", 404),
        ("GET", "/boards/" + levelset + "?limit=0", 400),
        ("GET", "/boards/" + levelset + "?limit=101", 400),
        ("GET", "/boards/" + levelset + "?limit=1;DELETE", 400),
        ("GET", "/boards/" + "0" * 64, 200), ("GET", "/nothing", 404),
        ("DELETE", "/sessions/%d" % known_id, 404), ("PUT", "/sessions", 404),
        ("POST", "/boards", 404),
    ]
    for method, path, want in cases:
        got, data, _ = server.request(method, path)
        check(got == want, "%s %s: %d, not %d: %r" % (method, path, got, want, data[:200]))
        if got >= 400 and method == "GET":
            check(b'"error"' in data, "%s %s: no reason given: %r" % (method, path, data[:200]))
    status, board = server.json("GET", "/boards/" + "0" * 64)
    check(board["scores"] == [], "a board nobody played on has scores")

    for body, want in [(b"", 400), (b"not a session at all", 400),
                       (b"trompelino-session 1\n\0\0\0", 400), (os.urandom(3000), 400)]:
        status, answer = server.submit(body)
        check(status == want and "error" in answer,
              "submitting %r: %d %s" % (body[:20], status, answer))
    # A huge header, a huge URL, garbage instead of HTTP, a body longer than it says: the
    # server refuses or drops them and goes on.
    for data in [b"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + b"a" * 100000 + b"\r\n\r\n",
                 b"GET /" + b"a" * 100000 + b" HTTP/1.1\r\nHost: x\r\n\r\n",
                 os.urandom(5000), b"\r\n\r\n\r\n",
                 b"POST /sessions HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\nab",
                 b"POST /sessions HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                 b"GET /boards HTTP/1.1\r\n" + b"X: y\r\n" * 5000 + b"\r\n"]:
        answer = raw_exchange(server.port, data)
        check(not answer.startswith(b"HTTP/1.1 2"), "hostile bytes were answered 2xx: %r" % answer[:100])
    # Each header bounded by the library, their number by the server.
    answer = raw_exchange(server.port, b"GET /boards HTTP/1.1\r\nHost: x\r\n" + b"X: y\r\n" * 200 +
                          b"Connection: close\r\n\r\n")
    check(answer.startswith(b"HTTP/1.1 431") or answer == b"", "200 headers: %r" % answer[:100])
    status, boards = server.json("GET", "/boards")
    check(status == 200 and json.dumps(boards, sort_keys=True) == before,
          "the boards changed under hostile requests")
    check(server.proc.poll() is None, "the server died: " + server.text()[-2000:])


def sqlite(binary, data, sessions, work, runner):
    recorded = sorted(sessions.glob("*.rec"))
    castle = (sessions / "castle.rec").read_bytes()
    # A mod: the game's data with another copy of the one font no screen shows. The same game
    # recorded on it is a session of another level set, and goes on a board of its own.
    mod = work / "fonts-mod"
    shutil.copytree(data, mod)
    for f in list(mod.glob("*.rec")) + list(mod.glob("*.png")):
        f.unlink()
    with open(mod / "fuenteg.fnt", "ab") as font:
        font.write(b"\0")
    modded = work / "modded.rec"
    subprocess.run([runner, "--data", str(mod), "--record", str(modded),
                    str(sessions / "castle.script")], check=True, stdout=subprocess.DEVNULL,
                   timeout=WAIT, cwd=mod)
    db = work / "scores.db"
    server = Server(binary, work, "sqlite",
                    ["--db", str(db), "--data", str(data), "--data", str(mod), "--no-installed",
                     "--max-session", "200000", "--submissions", "1000", "--requests", "100000"])
    try:
        ids = {}
        for rec in recorded:
            status, answer = server.submit(rec.read_bytes())
            check(status == 202 and answer["state"] == "queued" and not answer["duplicate"],
                  "%s: %d %s" % (rec.name, status, answer))
            ids[rec.stem] = answer["id"]
        levelset = None
        verdicts = {}
        for rec in recorded:
            v = server.verdict(ids[rec.stem])
            check(v["state"] == "verified", "%s: %s" % (rec.name, v))
            score = trace_score(trace_of(rec))
            check(v["verdict"]["games"][-1]["score"] == score, "%s scored %s" % (rec.name, v))
            verdicts[rec.stem] = v
            check(levelset in (None, v["levelset"]), "the sessions are on different boards")
            levelset = v["levelset"]
            status, body, headers = server.request("GET", "/sessions/%d" % ids[rec.stem])
            check(status == 200 and body == rec.read_bytes(), "%s is not given back whole" % rec.name)
        # A game in two files (version 1 and 2): on the board once, whichever came first.
        for stem in [r.stem for r in recorded if r.stem.endswith("-v2")]:
            pair = [verdicts[stem[:-3]], verdicts[stem]]
            on = [v for v in pair if v["games"]]
            off = [v for v in pair if not v["games"]]
            check(len(on) == 1 and len(off) == 1 and "the same game as session %d" % on[0]["id"]
                  in off[0].get("reason", ""), "%s counted twice or never: %s" % (stem, pair))
            check(on[0]["games"][-1]["score"] == trace_score(trace_of(sessions / (stem + ".rec"))),
                  "%s scored %s" % (stem, on[0]))
        board = the_board(server, levelset)
        want = sorted((trace_score(trace_of(r)) for r in recorded if not r.stem.endswith("-v2")),
                      reverse=True)
        check([e["score"] for e in board] == want, "the board is %s, not %s" % (board, want))
        check([e["rank"] for e in board] == list(range(1, len(want) + 1)), "ranks %s" % board)
        check(any(e["name"] == "CASTIL" and e["score"] == 670 for e in board), "no CASTIL 670")

        status, answer = server.submit(modded.read_bytes())
        v = server.verdict(answer["id"])
        check(v["state"] == "verified" and v["levelset"] != levelset and v["label"] == "fonts-mod",
              "the mod's session: %s" % v)
        check([(e["name"], e["score"]) for e in the_board(server, v["levelset"])] == [("CASTIL", 670)],
              "the mod's board: %s" % the_board(server, v["levelset"]))
        check([e["score"] for e in the_board(server, levelset)] == want, "the mod's game is on the game's board")

        # The same session again counts once, whatever the client claims alongside it.
        status, again = server.submit(castle, "?score=32000&name=HACKER")
        check(status == 200 and again["duplicate"] and again["id"] == ids["castle"],
              "a second castle: %d %s" % (status, again))
        check(len(the_board(server, levelset)) == len(want), "a duplicate went onto the board")

        def refused(body, reason, label):
            status, answer = server.submit(body)
            check(status == 202, "%s: %d %s" % (label, status, answer))
            v = server.verdict(answer["id"])
            check(v["state"] == "refused" and reason in v.get("reason", ""),
                  "%s: %s, not refused for %r" % (label, v.get("reason"), reason))
            check(v["games"] == [], "%s: scores kept" % label)
            return v

        # Edited: a best score of 32000 in the starting table is the player's own table, not a
        # score: the board gets the game's 670 by its replay and nothing else.
        status, answer = server.submit(with_records(castle, 32000))
        v = server.verdict(answer["id"])
        check(v["state"] == "verified" and [g["score"] for g in v["games"]] == [670],
              "the edited table: %s" % v)
        check(max(e["score"] for e in the_board(server, levelset)) < 32000, "a claimed score is on the board")
        # Edited events: an end moved later is not the run's end.
        last = castle.decode().splitlines()[-1]
        stamp = int(last.split()[0])
        refused(edited(castle, last, last.replace(str(stamp), str(stamp + 5000000), 1)),
                "not as when it was recorded", "an end moved")
        # Cut short: no end at all, or stopped halfway through the game.
        refused(castle[:castle.rindex(b"\n", 0, len(castle) - 1) + 1], "cut short", "no end")
        half = [l for l in castle.decode().splitlines()
                if not l[:1].isdigit() or (int(l.split()[0]) < 60000000 and " end " not in l)]
        status, answer = server.submit(("\n".join(half) + "\n60000000 end closed\n").encode())
        v = server.verdict(answer["id"])
        check(v["state"] == "verified" and v["games"] == [] and "no game" in v.get("reason", ""),
              "half a game: %s" % v)
        # Other data, another program, a damaged line.
        bola = [l for l in castle.decode().splitlines() if l.startswith("file Bola.spr ")][0]
        v = refused(edited(castle, bola, "file Bola.spr " + "0" * 64), "not a known level set",
                    "other data")
        check("Bola.spr" in v["reason"], "the other file is not named: %s" % v["reason"])
        refused(edited(castle, "program 1.0", "program 0.9"), "recorded by version 0.9", "program")
        refused(edited(castle, "heap 524288", "heap lots"), "damaged: line 3", "damaged")
        # Oversized: refused before it is read whole.
        status, answer = server.submit(castle + b"0 key 32 57\n" * 20000)
        check(status == 413, "an oversized session: %d %s" % (status, answer))

        # The board as a page, a form upload as curl -F sends it.
        status, page, headers = server.request("GET", "/boards/%s.html" % levelset)
        check(status == 200 and b"CASTIL" in page and b"<script" not in page, "the board page")
        status, page, _ = server.request("GET", "/")
        check(status == 200 and levelset.encode() in page, "the index page")
        boundary = "trompelinoform"
        form = ("--%s\r\nContent-Disposition: form-data; name=\"session\"; filename=\"a.rec\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n" % boundary).encode() + \
            (sessions / "screens.rec").read_bytes() + ("\r\n--%s--\r\n" % boundary).encode()
        status, answer = server.json("POST", "/sessions", form,
                                     {"Content-Type": "multipart/form-data; boundary=" + boundary})
        check(status == 200 and answer["duplicate"] and answer["id"] == ids["screens"],
              "a form upload: %d %s" % (status, answer))

        # The runner's --submit: the session sent, the server's answer printed.
        url = server.url("/")
        done = subprocess.run([runner, "--data", str(data), "--verify", str(sessions / "castle.rec"),
                               "--submit", url], capture_output=True, text=True, timeout=WAIT)
        check(done.returncode == 0, "--verify --submit: %d %s" % (done.returncode, done.stderr))
        lines = done.stdout.splitlines()[1:]
        # castle and castle-v2 are one game, counted for whichever was verified first.
        check(lines[:1] == ["submitted to %s: session %d, sent before" % (url, ids["castle"])] and
              len(lines) > 1 and (lines[1] == "verified, 670 CASTIL" or
                                  lines[1].startswith("verified, no game on the board (the same "
                                                      "game as session")),
              "--submit printed %s" % lines)
        done = subprocess.run([runner, "--submit", url, os.devnull], capture_output=True,
                              text=True, timeout=WAIT)
        check(done.returncode == 2 and "--submit sends the session" in done.stderr,
              "--submit without a session: %d %s" % (done.returncode, done.stderr))
        done = subprocess.run([runner, "--data", str(data), "--verify", str(sessions / "castle.rec"),
                               "--submit", "http://127.0.0.1:1/"], capture_output=True, text=True,
                              timeout=WAIT)
        check(done.returncode == 1 and "did not take" in done.stderr,
              "--submit to nobody: %d %s" % (done.returncode, done.stderr))

        hostile(server, ids["castle"], levelset)
        kept = the_board(server, levelset)
        log = server.text()
        check("session %d: verified, 670" % ids["castle"] in log, "the log lacks castle's verdict")
        check("counted once" in log, "the log lacks the duplicate")
    finally:
        server.stop()

    # The same database, started again: the boards are there, the schema is not made twice.
    server = Server(binary, work, "sqlite-again",
                    ["--db", str(db), "--data", str(data), "--no-installed", "--verifiers", "0",
                     "--submissions", "3"])
    try:
        check(the_board(server, levelset) == kept, "the board did not survive a restart")
        statuses = [server.submit(b"x")[0] for _ in range(5)]
        check(statuses[:3] == [400] * 3 and statuses[3:] == [429] * 2,
              "the submission rate is not limited: %s" % statuses)
        status, _, headers = server.request("GET", "/boards")
        check(status == 200, "other requests are limited with submissions")
    finally:
        server.stop()


def postgres(binary, data, sessions, work):
    bins = sorted(pathlib.Path("/usr/lib/postgresql").glob("*/bin/initdb"))
    check(bins, "no PostgreSQL under /usr/lib/postgresql (tools/setup installs it)")
    bindir = bins[-1].parent
    cluster = work / "pg"
    cluster.mkdir()
    run_as = []
    if os.geteuid() == 0:
        # initdb and postgres refuse root: the cluster is the postgres user's.
        user = pwd.getpwnam("postgres")
        os.chown(cluster, user.pw_uid, user.pw_gid)
        os.chmod(work, 0o755)
        run_as = ["runuser", "-u", "postgres", "--"]
    subprocess.run(run_as + [str(bindir / "initdb"), "-D", str(cluster / "data"), "-A", "trust",
                             "-U", "scores", "--no-sync"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pg_log = open(work / "postgres.log", "wb")
    pg = subprocess.Popen(run_as + [str(bindir / "postgres"), "-D", str(cluster / "data"),
                                    "-k", str(cluster), "-c", "listen_addresses=", "-c", "fsync=off"],
                          stdout=pg_log, stderr=pg_log)
    servers = []
    try:
        uri = "postgresql:///postgres?host=%s&user=scores" % cluster
        deadline = time.time() + WAIT
        while not list(cluster.glob(".s.PGSQL.*")):
            check(pg.poll() is None and time.time() < deadline,
                  "PostgreSQL did not start: " + (work / "postgres.log").read_text())
            time.sleep(0.1)
        time.sleep(0.3)
        common = ["--db", uri, "--data", str(data), "--no-installed", "--submissions", "1000",
                  "--requests", "100000"]
        # Two HTTP servers that verify nothing, two verifiers with no HTTP: the queue is shared.
        for i in range(2):
            servers.append(Server(binary, work, "http%d" % i, common + ["--verifiers", "0"]))
        for i in range(2):
            servers.append(Server(binary, work, "verifier%d" % i,
                                  common + ["--verifier-only", "--verifiers", "2"], http=False))
        front = servers[:2]
        castle = (sessions / "castle.rec").read_bytes()
        variants = [with_records(castle, 700 + i) for i in range(6)]
        variants.append((sessions / "screens.rec").read_bytes())
        ids = []
        for i, body in enumerate(variants):
            status, answer = front[i % 2].submit(body)
            check(status == 202, "submission %d: %d %s" % (i, status, answer))
            ids.append(answer["id"])
            # The same bytes to the other server: one session.
            status, again = front[(i + 1) % 2].submit(body)
            check(status == 200 and again["duplicate"] and again["id"] == answer["id"],
                  "a duplicate across servers: %d %s" % (status, again))
        levelset = None
        for i, sid in enumerate(ids):
            v = front[i % 2].verdict(sid)
            check(v["state"] == "verified", "session %d: %s" % (sid, v))
            claims = [e for e in v["events"] if e.startswith("verifying")]
            check(len(claims) == 1, "session %d claimed %d times: %s" % (sid, len(claims), v["events"]))
            levelset = v["levelset"]
        logs = [s.text() for s in servers[2:]]
        for sid in ids:
            done = sum(log.count("session %d: verified" % sid) for log in logs)
            check(done == 1, "session %d verified %d times" % (sid, done))
        check(all("verified" in log for log in logs), "one verifier did nothing: the queue is not shared")
        board = the_board(front[0], levelset)
        check(sorted(e["score"] for e in board) == sorted([670] * 6 + [30]), "board %s" % board)
        check(board == the_board(front[1], levelset), "the two servers show different boards")
        hostile(front[1], ids[0], levelset)

        # An SQLite server's sessions moved into a database of their own: the same boards, the
        # same sessions under the same numbers, nothing verified again, and numbers going on.
        lite = Server(binary, work, "to-move", ["--db", str(work / "moving.db"), "--data", str(data),
                                                "--no-installed"])
        try:
            moved_ids = [lite.submit((sessions / name).read_bytes())[1]["id"]
                         for name in ("castle.rec", "diamond.rec")]
            verdicts = [lite.verdict(sid) for sid in moved_ids]
            lite_board = the_board(lite, levelset)
        finally:
            lite.stop()
        subprocess.run([str(bindir / "createdb"), "-h", str(cluster), "-U", "scores", "moved"],
                       check=True)
        moved_uri = "postgresql:///moved?host=%s&user=scores" % cluster
        copy = [binary, "--db", moved_uri, "--copy-from", str(work / "moving.db")]
        done = subprocess.run(copy, capture_output=True, text=True, timeout=WAIT)
        check(done.returncode == 0 and "copied 2 sessions" in done.stderr,
              "--copy-from: %d %s" % (done.returncode, done.stderr))
        done = subprocess.run(copy, capture_output=True, text=True, timeout=WAIT)
        check(done.returncode == 1 and "holds sessions already" in done.stderr,
              "a second --copy-from: %d %s" % (done.returncode, done.stderr))
        moved = Server(binary, work, "moved", ["--db", moved_uri, "--data", str(data),
                                               "--no-installed", "--verifiers", "0"])
        servers.append(moved)
        check(the_board(moved, levelset) == lite_board, "the moved board differs")
        for sid, v in zip(moved_ids, verdicts):
            status, again = moved.json("GET", "/sessions/%d/verdict" % sid)
            check(again == v, "session %d moved as %s, not %s" % (sid, again, v))
        status, answer = moved.submit((sessions / "screens.rec").read_bytes())
        check(status == 202 and answer["id"] == max(moved_ids) + 1, "after the move: %s" % answer)
        status, answer = moved.submit((sessions / "castle.rec").read_bytes())
        check(status == 200 and answer["id"] == moved_ids[0], "a moved session sent again: %s" % answer)
    finally:
        for s in servers:
            s.stop()
        # The postmaster itself, not runuser, which passes no signal on.
        try:
            pid = int((cluster / "data" / "postmaster.pid").read_text().split()[0])
            os.kill(pid, signal.SIGINT)
        except (OSError, ValueError, IndexError):
            pid = None
            pg.terminate()
        try:
            pg.wait(WAIT)
        except subprocess.TimeoutExpired:
            if pid:
                os.kill(pid, signal.SIGKILL)
            pg.kill()
            pg.wait()
        pg_log.close()


def main():
    mode, binary, data, sessions = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3]), \
        pathlib.Path(sys.argv[4])
    extra = sys.argv[5:]
    work = pathlib.Path(tempfile.mkdtemp(prefix="trompelino-server-test-"))
    try:
        (work / "tmp").mkdir()
        {"sqlite": sqlite, "postgres": postgres}[mode](binary, data, sessions, work, *extra)
        left = list((work / "tmp").iterdir())
        check(not left, "the servers left %s behind" % left)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
