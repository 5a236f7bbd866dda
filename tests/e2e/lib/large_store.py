"""A large store made from the demo store in seconds, for the end-to-end runs of long waits.

  large_store.py goods MAIN_DB N          N goods more on the main (SQLite), made from the demo's
  large_store.py months LOCAL_DB MAIN_DB SLIPS
                                          the twelve months of last year on the terminal's file,
                                          SLIPS slips a month, and the purge of them set on both
  large_store.py rename MAIN_DB EVERY     every EVERY-th goods renamed on the main

Rows are made by one statement each from a generated series, never inserted one by one: 200,000
goods take a few seconds. The goods' word-index triggers are taken off the main for the insert and
put back after (the main's own index is not what the runs look at).
"""
import datetime
import sqlite3
import sys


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


if __name__ == "__main__":
    what, args = sys.argv[1], sys.argv[2:]
    if what == "goods":
        goods(args[0], int(args[1]))
    elif what == "months":
        months(args[0], args[1], int(args[2]))
    elif what == "rename":
        rename(args[0], int(args[1]))
    else:
        sys.exit("large_store.py goods|months|rename ...")
