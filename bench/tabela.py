#!/usr/bin/env python3
"""Prints the benchmarks of both backends side by side, from the JSON files
bench/run.sh leaves (<program>.<backend>.json): time, PostgreSQL over SQLite,
and the statements and round trips per operation where a benchmark counts
them. With --growth SMALL LARGE: each benchmark's time at two table sizes
and its growth, per backend."""
import json
import pathlib
import sys

UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(path):
    out = {}
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return out
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        # A run's own settings ("iterations:2") are no part of its name: a
        # check of a ratio ("X/Razao") is a row of its own, not X's time.
        name = "/".join(p for p in b["name"].split("/") if ":" not in p)
        if "razao" in b:
            out[name] = (None, b["razao"], None)
            continue
        ms = b["real_time"] * UNIT.get(b.get("time_unit", "ns"), 1e-6)
        out[name] = (ms, b.get("stmts"), b.get("trips"))
    return out


def fmt_ms(ms):
    return f"{ms / 1000:.2f} s" if ms >= 1000 else f"{ms:.1f} ms"


def fmt_n(v):
    return "-" if v is None else f"{v:.0f}"


def imprime(head, rows):
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
    for r in [head] + rows:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))))


def size(path):
    try:
        return json.loads(path.read_text()).get("context", {}).get("tamanho", "1")
    except (OSError, ValueError):
        return "?"


def growth(small, large):
    """Each benchmark's time with the tables at two sizes (the folders of
    bench/run.sh --growth) and the growth, larger over smaller, per backend."""
    small, large = pathlib.Path(small), pathlib.Path(large)
    progs = sorted({p.name.split(".")[0] for p in small.glob("*.json")} |
                   {p.name.split(".")[0] for p in large.glob("*.json")})
    head = ["benchmark"]
    rows = []
    for be, label in (("sqlite", "SQLite"), ("postgres", "PostgreSQL")):
        head += [f"{label} {{}}x", f"{label} {{}}x", f"{label} growth"]
    sizes = None
    for prog in progs:
        per = {}
        for be in ("sqlite", "postgres"):
            a, b = load(small / f"{prog}.{be}.json"), load(large / f"{prog}.{be}.json")
            if sizes is None and (small / f"{prog}.{be}.json").exists():
                sizes = (size(small / f"{prog}.{be}.json"), size(large / f"{prog}.{be}.json"))
            per[be] = (a, b)
        names = []
        for a, b in per.values():
            for n in list(a) + list(b):
                if n not in names:
                    names.append(n)
        for name in names:
            row = [f"{prog} {name}"]
            for be in ("sqlite", "postgres"):
                a, b = per[be][0].get(name), per[be][1].get(name)
                ta = a[0] if a else None
                tb = b[0] if b else None
                if (a or b) and (a or b)[0] is None:
                    # a ratio check: its ratio at each size
                    row += [f"{a[1]:.2f}x" if a else "-", f"{b[1]:.2f}x" if b else "-", "-"]
                    continue
                row += [fmt_ms(ta) if ta is not None else "-", fmt_ms(tb) if tb is not None else "-",
                        f"{tb / ta:.2f}x" if ta and tb is not None else "-"]
            rows.append(tuple(row))
    sizes = sizes or ("1", "?")
    head = tuple(h.format(sizes[0] if i % 3 == 1 else sizes[1]) for i, h in enumerate(head))
    imprime(head, rows)


def main(folder):
    folder = pathlib.Path(folder)
    progs = sorted({p.name.split(".")[0] for p in folder.glob("*.json")})
    head = ("benchmark", "SQLite", "PostgreSQL", "PG/SQLite", "stmts SQLite", "trips SQLite", "stmts PG", "trips PG")
    rows = []
    for prog in progs:
        lite = load(folder / f"{prog}.sqlite.json")
        pg = load(folder / f"{prog}.postgres.json")
        for name in list(lite) + [n for n in pg if n not in lite]:
            a, b = lite.get(name), pg.get(name)
            if (a or b)[0] is None:
                # the check's own ratio on each backend
                rows.append((f"{prog} {name}", f"{a[1]:.2f}x" if a else "-", f"{b[1]:.2f}x" if b else "-",
                             "-", "-", "-", "-", "-"))
                continue
            ratio = f"{b[0] / a[0]:.1f}x" if a and b and a[0] > 0 else "-"
            rows.append((f"{prog} {name}", fmt_ms(a[0]) if a else "-", fmt_ms(b[0]) if b else "-", ratio,
                         fmt_n(a[1]) if a else "-", fmt_n(a[2]) if a else "-",
                         fmt_n(b[1]) if b else "-", fmt_n(b[2]) if b else "-"))
    imprime(head, rows)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--growth":
        growth(sys.argv[2], sys.argv[3])
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else "build/bench/resultados")
