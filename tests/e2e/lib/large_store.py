"""A large store made from the demo store in seconds, for the end-to-end runs of long waits.

  large_store.py goods MAIN_DB N          N goods more on the main (SQLite), made from the demo's
  large_store.py months LOCAL_DB MAIN_DB SLIPS
                                          the twelve months of last year on the terminal's file,
                                          SLIPS slips a month, and the purge of them set on both
  large_store.py rename MAIN_DB EVERY     every EVERY-th goods renamed on the main
  large_store.py customers DB N STORE     N customers more (Korean names, telephone numbers) on DB,
                                          a SQLite file or a PostgreSQL database
                                          ("pg:HOST:PORT:USER:NAME", through psql), of store STORE
  large_store.py cst_server MAIN_DB PG STORE
                                          the customer server (PG as above, user trusted) and the
                                          terminal's store number on it, in the main's settings
  large_store.py landed LOCAL_DB TABLE ROWS
                                          waits until TABLE on the terminal's file holds ROWS rows
                                          and prints "landed MS": the time from the commit before
                                          (the table before it in a download) to that one, at least

Rows are made by one statement each from a generated series, never inserted one by one: 200,000
goods take a few seconds. The goods' word-index triggers are taken off the main for the insert and
put back after (the main's own index is not what the runs look at).
"""
import datetime
import os
import sqlite3
import subprocess
import sys
import time


def columns(db, table):
    return [(r[1], (r[2] or "").upper(), r[5]) for r in db.execute(f"PRAGMA table_info({table})")]


def default(kind):
    return "''" if any(t in kind for t in ("CHAR", "TEXT", "CLOB")) else "0"


def goods(path, n):
    db = sqlite3.connect(path)
    names = [c[0] for c in columns(db, "GdsCode")]
    triggers = list(db.execute("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'GdsCode'"))
    for name, _ in triggers:
        db.execute(f"DROP TRIGGER {name}")
    first = db.execute("SELECT max(GcdKey) FROM GdsCode").fetchone()[0] + 1
    demo = db.execute("SELECT count(*) FROM GdsCode").fetchone()[0]
    made = {"GcdKey": f"{first} + s.n", "GcdNo": f"{first} + s.n", "GcdName": "g.GcdName || ' ' || s.n",
            "GcdBarcode": "'77' || printf('%011d', s.n)"}
    chosen = ", ".join(made.get(c, "g." + c) for c in names)
    db.execute(f"""INSERT INTO GdsCode ({', '.join(names)})
        WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < {n - 1})
        SELECT {chosen} FROM s JOIN GdsCode g ON g.GcdKey = 1 + s.n % {demo}""")
    for _, sql in triggers:
        db.execute(sql)
    db.commit()


def fill(db, table, rows, made):
    """rows rows into table, the columns in made as given (g the row's number), keys else g."""
    cols = columns(db, table)
    chosen = [made.get(name, "g" if pk else default(kind)) for name, kind, pk in cols]
    db.execute(f"""INSERT INTO {table} ({', '.join(c[0] for c in cols)})
        WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < {rows})
        SELECT {', '.join(chosen)} FROM s""")


def months(local, main, slips):
    db = sqlite3.connect(local)
    year = datetime.date.today().year - 1
    now = datetime.date.today().strftime("%y%m")
    for month in range(1, 13):
        sfx = f"{year % 100:02d}{month:02d}"
        day = "1 + g % 28"
        for base, rows, made in (
            ("PanChit", slips, {"PctYear": year, "PctMon": month, "PctDay": day, "PctChtNo": "g", "PctJunsong": 1}),
            ("PanGods", slips * 3, {"PcgYear": year, "PcgMon": month, "PcgDay": day, "PcgChtNo": "g / 3", "PcgSeqNo": "g % 3",
                                    "PcgJunsong": 1}),
            ("PanList", slips, {"PclYear": year, "PclMon": month, "PclDay": day, "PclChtNo": "g"}),
        ):
            sql = db.execute("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", (base + now,)).fetchone()[0]
            db.execute(sql.replace(base + now, base + sfx, 1))
            fill(db, base + sfx, rows, {k: str(v) for k, v in made.items()})
        db.execute(f"DELETE FROM PanChitT WHERE PctYear = {year} AND PctMon = {month}")
        fill(db, "PanChitT", slips, {"PctYear": str(year), "PctMon": str(month), "PctDay": day, "PctChtNo": "g"})
    db.commit()
    for path in (local, main):
        db = sqlite3.connect(path)
        db.execute("DELETE FROM ZevRegistry WHERE RegKey IN ('PosVeldaDelYear', 'PosVeldaDelMon')")
        db.execute("INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('PosVeldaDelYear', ?), ('PosVeldaDelMon', 12)", (year,))
        db.commit()


def rename(main, every):
    db = sqlite3.connect(main)
    db.execute(f"UPDATE GdsCode SET GcdName = GcdName || '*' WHERE GcdKey % {int(every)} = 0")
    db.commit()


# Korean names from three syllables each picked by a digit of the row's number (1,000 names, each
# family name a hundred times), and mobile and home numbers that differ in their last digits.
FAMILY, MIDDLE, LAST = "김이박최정강조윤장임", "민서지하도수예주현준", "준연우윤원호은진아빈"


def customers(target, n, store):
    pg = target.startswith("pg:")
    digits = (lambda v, w: f"lpad(({v})::text, {w}, '0')") if pg else (lambda v, w: f"printf('%0{w}d', {v})")
    name = " || ".join(f"substr('{s}', 1 + ({v}) % 10, 1)" for s, v in ((FAMILY, "s.n"), (MIDDLE, "s.n / 10"), (LAST, "s.n / 100")))
    made = {"CcdKey": "k.key + s.n", "CcdNo": "k.no + s.n", "CcdName": name,
            "CcdHp": f"'010-' || {digits('s.n / 10000 % 10000 + 2000', 4)} || '-' || {digits('s.n % 10000', 4)}",
            "CcdTel": f"'02-' || {digits('s.n / 10000 % 900 + 100', 3)} || '-' || {digits('s.n % 10000', 4)}",
            "CcdBarcode": "''", "CcdDegree": "1", "CcdIndate": "'20250101'", "CcdSss1": str(int(store)), "CcdSss5": "0",
            "CcdTcnt": "0", "CcdTvelda": "0", "CcdTjumsu": "0", "CcdCnt": "0", "CcdVelda": "0", "CcdJumsu": "0"}
    series = (f"generate_series(1, {int(n)}) AS s(n)" if pg else
              f"(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < {int(n)}) SELECT n FROM r) s")
    sql = f"""INSERT INTO CstCode ({', '.join(made)})
        SELECT {', '.join(made.values())}
        FROM (SELECT coalesce(max(CcdKey), 0) AS key, coalesce(max(CcdNo), 0) AS no FROM CstCode) k, {series}"""
    if pg:
        _, host, port, user, db = target.split(":", 4)
        subprocess.run(["psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user, "-d", db,
                        "-c", sql], check=True)
    else:
        db = sqlite3.connect(target)
        db.execute(sql)
        db.commit()


def scrambled(text):
    """The settings' stored form of a text of ASCII characters."""
    digits = []
    for ch in text:
        d = f"1{ord(ch):05d}"
        digits += [(int(c) + j) % 10 for j, c in enumerate((d[5], d[1], d[3], d[0], d[4], d[2]), 1)]
    out = "".join(str((v + k % 10) % 10) for k, v in enumerate(digits, 1))
    shift = 2 * len(text) % len(out) if out else 0
    return out[shift:] + out[:shift]


def cst_server(main, target, store):
    _, host, port, user, db_name = target.split(":", 4)
    texts = {"PosServerName": host, "PosServerDB": db_name, "PosServerID": user, "PosServerPass": "trusted",
             "PosServerPort": port}
    db = sqlite3.connect(main)
    db.execute(f"DELETE FROM ZevRegistry WHERE RegKey IN ('SupTrsNo', {', '.join('?' * len(texts))})", list(texts))
    db.execute("INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('SupTrsNo', ?)", (int(store),))
    db.executemany("INSERT INTO ZevRegistry (RegKey, RegText) VALUES (?, ?)", [(k, scrambled(v)) for k, v in texts.items()])
    db.commit()


def file_writes(folder):
    """A Linux inotify watch on folder's files being written; wait(seconds) returns once some were
    (True) or the time went by (False)."""
    import ctypes, select
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
    if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(folder), 0x2 | 0x8 | 0x100) < 0:   # modify, close-write, create
        sys.exit(f"no watch on {folder}: errno {ctypes.get_errno()}")

    class Watch:
        def wait(self, seconds):
            ready, _, _ = select.select([fd], [], [], max(0.0, seconds))
            if not ready:
                return False
            try:
                while os.read(fd, 65536):
                    pass
            except BlockingIOError:
                pass
            return True
    return Watch()


def landed(local, table, rows, bound=600.0):
    """Commits are seen by the file's data version, looked at each time the file or its log is
    written, with no read held open between looks (the program's checkpoints go on). A checkpoint
    may count as a commit: the time printed is then shorter than the copy's, never longer. Ends
    with an error once bound seconds pass without the rows."""
    writes = file_writes(os.path.dirname(os.path.abspath(local)))
    db = sqlite3.connect(f"file:{local}?mode=ro", uri=True, timeout=10, isolation_level=None)
    version, changed = None, time.monotonic()
    deadline = changed + bound
    while True:
        now = time.monotonic()
        seen = db.execute("PRAGMA data_version").fetchone()[0]
        if seen != version:
            try:
                count = db.execute(f"SELECT count(*) FROM {table}").fetchone()[0]
            except sqlite3.OperationalError:
                count = 0
            if count == rows:
                print(f"landed {int((now - changed) * 1000)}", flush=True)
                return
            version, changed = seen, now
        if now >= deadline:
            sys.exit(f"{table}: {rows} rows not landed in {bound:.0f} s")
        writes.wait(deadline - now)


if __name__ == "__main__":
    what, args = sys.argv[1], sys.argv[2:]
    if what == "goods":
        goods(args[0], int(args[1]))
    elif what == "months":
        months(args[0], args[1], int(args[2]))
    elif what == "rename":
        rename(args[0], int(args[1]))
    elif what == "customers":
        customers(args[0], int(args[1]), int(args[2]))
    elif what == "landed":
        landed(args[0], args[1], int(args[2]))
    elif what == "cst_server":
        cst_server(args[0], args[1], int(args[2]))
    else:
        sys.exit("large_store.py goods|months|rename|customers|cst_server|landed ...")
