"""What the end-to-end scripts read from the databases: a SQLite file (its path) or a PostgreSQL
database ("pg:HOST:PORT:USER:NAME", read with psql), both asked the same queries with "?" for
values. Numbers come back as int or Decimal on both, text as text (leading zeros kept).

    python3 db.py DB QUERY [ARGS...]   prints the first value of the first row ("0" for a missing table)
    python3 db.py --serve              the same for each request on stdin, until stdin ends or the
                                       script that started it is gone

A script polls the databases several times a second: a Python started for each look costs a tenth
of a second to a second on a busy machine, more than the look. The server answers a look in a
millisecond, each on a connection of its own as before (a file the program made again is read anew).
A request is NUL-terminated fields: their count, then DB QUERY ARGS; the answer one field, "0"
and the value, or "1" when the look failed (why on stderr).
"""
import json
import os
import select
import sqlite3
import subprocess
import sys
from decimal import Decimal


class Missing(Exception):
    """The table asked for does not exist."""


def _literal(value):
    if isinstance(value, int):
        return str(value)
    return "'" + str(value).replace("'", "''") + "'"


class _Psql:
    """A psql that reads the looks at one database from its stdin, its errors among its answers."""
    END = "-- db.py: end of answer --"

    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, encoding="utf-8")

    def lines(self, text):
        """The lines psql printed for the query: the rows, or an error and what it quotes."""
        self.proc.stdin.write(f"{text};\n\\echo '{self.END}'\n")
        self.proc.stdin.flush()
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise EOFError("".join(lines))
            if line.rstrip("\n") == self.END:
                return lines
            lines.append(line)


_sessions = {}


def _psql_lines(command, text):
    key = tuple(command)
    session = _sessions.get(key)
    if session is None or session.proc.poll() is not None:
        session = _sessions[key] = _Psql(command)
    try:
        return session.lines(text)
    except (EOFError, BrokenPipeError) as e:
        # psql ended (the database is not there yet, or the link broke): the next look starts another.
        del _sessions[key]
        session.proc.wait()
        raise RuntimeError(f"psql ended: {e}") from e


class Db:
    def __init__(self, target):
        self.pg = target.startswith("pg:")
        if self.pg:
            _, host, port, user, name = target.split(":", 4)
            self.psql = ["psql", "-X", "-q", "-At", "-w", "-h", host, "-p", port, "-U", user, "-d", name]
        else:
            self.db = sqlite3.connect(f"file:{target}?mode=ro", uri=True, timeout=10)

    def rows(self, query, *args):
        if not self.pg:
            try:
                return self.db.execute(query, args).fetchall()
            except sqlite3.OperationalError as e:
                if "no such table" in str(e):
                    raise Missing() from e
                raise
        # The values are the test's own numbers and names; quoted as literals for psql.
        pieces = query.split("?")
        text = pieces[0] + "".join(_literal(a) + p for a, p in zip(args, pieces[1:]))
        # Each row as JSON (a line that starts "{"), which tells text from numbers as the columns'
        # types do; any other line is an error.
        try:
            lines = _psql_lines(self.psql, f"select row_to_json(q) from ({text}) q")
        except RuntimeError as e:
            if "does not exist" in str(e):
                raise Missing() from e
            raise
        if any(not line.startswith("{") for line in lines):
            error = "".join(lines)
            if "does not exist" in error:
                raise Missing()
            raise RuntimeError(error)
        return [tuple(v for _, v in json.loads(line, parse_float=Decimal, object_pairs_hook=list))
                for line in lines]

    def one(self, query, *args):
        """The first row, None when there is none, (0,) when the table is missing."""
        try:
            rows = self.rows(query, *args)
        except Missing:
            return (0,)
        return rows[0] if rows else None


def _first(target, query, *args):
    row = Db(target).one(query, *args)
    return "" if row is None or row[0] is None else str(row[0])


def serve():
    parent = os.getppid()
    pending = b""
    while True:
        # The fifo's writer may live on in the script's children: the parent's end is the sign.
        ready, _, _ = select.select([0], [], [], 1.0)
        if os.getppid() != parent:
            return
        if not ready:
            continue
        chunk = os.read(0, 65536)
        if not chunk:
            return
        pending += chunk
        while True:
            fields = pending.split(b"\0")
            if len(fields) < 2 or not fields[0].isdigit() or len(fields) - 1 < int(fields[0]) + 1:
                break
            n = int(fields[0])
            request = [f.decode("utf-8") for f in fields[1:n + 1]]
            pending = b"\0".join(fields[n + 1:])
            try:
                answer = "0" + _first(*request)
            except Exception as e:  # the script's look fails, the server stays
                print(f"db.py: {request[:2]}: {e}", file=sys.stderr, flush=True)
                answer = "1"
            os.write(1, answer.encode("utf-8") + b"\0")


if __name__ == "__main__":
    if sys.argv[1:] == ["--serve"]:
        serve()
    else:
        print(_first(*sys.argv[1:]))
