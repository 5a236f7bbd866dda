"""What the end-to-end scripts read from the databases: a SQLite file (its path) or a PostgreSQL
database ("pg:HOST:PORT:USER:NAME", read with psql), both asked the same queries with "?" for
values. Numbers come back as int or Decimal on both, text as text (leading zeros kept).

    python3 db.py DB QUERY [ARGS...]   prints the first value of the first row ("0" for a missing table)
"""
import json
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


class Db:
    def __init__(self, target):
        self.pg = target.startswith("pg:")
        if self.pg:
            _, host, port, user, name = target.split(":", 4)
            self.psql = ["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1",
                         "-h", host, "-p", port, "-U", user, "-d", name]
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
        # Each row as JSON, which tells text from numbers as the columns' types do.
        run = subprocess.run(self.psql + ["-c", f"select row_to_json(q) from ({text}) q"], capture_output=True, text=True)
        if run.returncode != 0:
            if "does not exist" in run.stderr:
                raise Missing()
            raise RuntimeError(run.stderr)
        return [tuple(v for _, v in json.loads(line, parse_float=Decimal, object_pairs_hook=list))
                for line in run.stdout.splitlines()]

    def one(self, query, *args):
        """The first row, None when there is none, (0,) when the table is missing."""
        try:
            rows = self.rows(query, *args)
        except Missing:
            return (0,)
        return rows[0] if rows else None


if __name__ == "__main__":
    row = Db(sys.argv[1]).one(sys.argv[2], *sys.argv[3:])
    print("" if row is None or row[0] is None else row[0])
