#!/usr/bin/env python3
"""Prints the benchmarks of both backends side by side, from the JSON files
bench/run.sh leaves (<program>.<backend>.json): time, PostgreSQL over SQLite,
and the statements and round trips per operation where a benchmark counts
them. With --growth SMALL LARGE: each benchmark's time at two table sizes
and its growth, per backend. Several SMALL LARGE pairs (the rounds of
bench/run.sh --growth with RQ_BENCH_RONDAS), or files that hold a
benchmark's repetitions (--benchmark_repetitions), print the median time at
each size, the growth of the medians, the least and greatest growth of one
round (the median of its repetitions at the larger size over that at the
smaller; with one round, of one repetition) and the growth of the median
CPU time; then a second table, the counts per operation (statements, round
trips, rows, SQLite pages and machine steps, PostgreSQL buffers) at each
size and their growth. --self-check runs its own check."""
import json
import pathlib
import statistics
import sys
import tempfile

UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(path):
    out = {}
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return out
    medians = {}
    for b in data.get("benchmarks", []):
        aggregate = b.get("run_type") == "aggregate"
        if (aggregate and b.get("aggregate_name") != "median") or b.get("error_occurred"):
            continue
        # A run's own settings ("iterations:2") are no part of its name: a
        # check of a ratio ("X/Razao") is a row of its own, not X's time.
        name = "/".join(p for p in b.get("run_name", b["name"]).split("/") if ":" not in p)
        if "razao" in b:
            fig = (None, b["razao"], None)
        else:
            ms = b["real_time"] * UNIT.get(b.get("time_unit", "ns"), 1e-6)
            fig = (ms, b.get("stmts"), b.get("trips"))
        # A repeated benchmark is its median, not its last repetition.
        (medians if aggregate else out)[name] = fig
    out.update(medians)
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


def runs(path):
    """Each benchmark's runs in one result file: {name: {repetition: (wall
    ms, CPU ms)}}, a ratio check's as (None, ratio). A file written with
    --benchmark_report_aggregates_only holds no runs: its median is the one."""
    out, medians = {}, {}
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return out
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = "/".join(p for p in b.get("run_name", b["name"]).split("/") if ":" not in p)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
            continue
        out.setdefault(name, {})[b.get("repetition_index", 0)] = b
    for name, b in medians.items():
        out.setdefault(name, {0: b})
    unit = lambda b: UNIT.get(b.get("time_unit", "ns"), 1e-6)
    return {n: {i: (None, b["razao"]) if "razao" in b else (b["real_time"] * unit(b), b["cpu_time"] * unit(b))
                for i, b in r.items()} for n, r in out.items()}


def crescimentos(juntos):
    """The growth of one run: {(round, repetition): (smaller, larger)}. With
    several rounds a round's figure at each size is the median of its
    repetitions (a moment's load on the machine hits one repetition, not the
    round); with one round each repetition's larger over its smaller."""
    rondas = {r for r, _ in juntos}
    if len(rondas) < 2:
        return [l[0] / s[0] for s, l in juntos.values() if s and l and s[0]]
    out = []
    for r in sorted(rondas):
        lados = [[v[lado][0] for (q, _), v in juntos.items() if q == r and v[lado]] for lado in (0, 1)]
        if all(lados) and statistics.median(lados[0]):
            out.append(statistics.median(lados[1]) / statistics.median(lados[0]))
    return out


def growth_runs(pairs):
    """The growth table over several runs per size: `pairs` is a list of
    (smaller folder, larger folder), one per round."""
    pairs = [(pathlib.Path(a), pathlib.Path(b)) for a, b in pairs]
    progs = sorted({p.name.split(".")[0] for pair in pairs for d in pair for p in d.glob("*.json")})
    sizes = None
    rows = []
    vezes = set()
    for prog in progs:
        per = {}
        names = []
        for be in ("sqlite", "postgres"):
            # {name: ([smaller runs], [larger runs], {(round, repetition): (smaller, larger)})}
            got = {}
            for r, (small, large) in enumerate(pairs):
                if sizes is None and (small / f"{prog}.{be}.json").exists():
                    sizes = (size(small / f"{prog}.{be}.json"), size(large / f"{prog}.{be}.json"))
                for lado, d in enumerate((small, large)):
                    for name, reps in runs(d / f"{prog}.{be}.json").items():
                        if name not in names:
                            names.append(name)
                        g = got.setdefault(name, ([], [], {}))
                        for i, v in reps.items():
                            g[lado].append(v)
                            g[2].setdefault((r, i), [None, None])[lado] = v
            per[be] = got
        for name in names:
            row = [f"{prog} {name}"]
            for be in ("sqlite", "postgres"):
                a, b, juntos = per[be].get(name, ([], [], {}))
                vezes.update({len(a), len(b)} - {0})
                if (a or b) and (a or b)[0][0] is None:
                    med = [f"{statistics.median(v[1] for v in x):.2f}x" if x else "-" for x in (a, b)]
                    row += med + ["-", "-", "-"]
                    continue
                ta = statistics.median(v[0] for v in a) if a else None
                tb = statistics.median(v[0] for v in b) if b else None
                ca = statistics.median(v[1] for v in a) if a else None
                cb = statistics.median(v[1] for v in b) if b else None
                cada = crescimentos(juntos)
                row += [fmt_ms(ta) if ta is not None else "-", fmt_ms(tb) if tb is not None else "-",
                        f"{tb / ta:.2f}x" if ta and tb is not None else "-",
                        f"{min(cada):.2f}-{max(cada):.2f}" if len(cada) > 1 else "-",
                        f"{cb / ca:.2f}x" if ca and cb is not None else "-"]
            rows.append(tuple(row))
    sizes = sizes or ("1", "?")
    head = ["benchmark"]
    for label in ("SQLite", "PostgreSQL"):
        head += [f"{label} {sizes[0]}x", f"{label} {sizes[1]}x", f"{label} growth", f"{label} spread",
                 f"{label} CPU growth"]
    n = "/".join(str(v) for v in sorted(vezes)) or "0"
    print(f"Medians of {n} runs per size; spread: the least and greatest growth of one round "
          "(of one repetition with a single round); "
          "CPU: this process's, not the server's.")
    imprime(tuple(head), rows)


COUNTERS = ("stmts", "trips", "rows", "pages", "steps", "buffers")


def counts(path):
    """Each benchmark's counters per operation in one result file, every run:
    {name: {counter: [values]}}."""
    out = {}
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return out
    for b in data.get("benchmarks", []):
        if b.get("error_occurred") or b.get("run_type") == "aggregate":
            continue
        name = "/".join(p for p in b.get("run_name", b["name"]).split("/") if ":" not in p)
        for c in COUNTERS:
            if c in b:
                out.setdefault(name, {}).setdefault(c, []).append(b[c])
    return out


def counts_growth(pairs):
    """The counts per operation at both sizes over every round and
    repetition: the median at each size and the growth. Counts move with
    the code, not the machine: a size whose runs differ by more than 1% is
    marked with *."""
    pairs = [(pathlib.Path(a), pathlib.Path(b)) for a, b in pairs]
    progs = sorted({p.name.split(".")[0] for pair in pairs for d in pair for p in d.glob("*.json")})
    sizes = None
    rows = []
    for prog in progs:
        for be, label in (("sqlite", "SQLite"), ("postgres", "PostgreSQL")):
            got = {}  # {name: {counter: ([smaller], [larger])}}
            for small, large in pairs:
                if sizes is None and (small / f"{prog}.{be}.json").exists():
                    sizes = (size(small / f"{prog}.{be}.json"), size(large / f"{prog}.{be}.json"))
                for lado, d in enumerate((small, large)):
                    for name, cs in counts(d / f"{prog}.{be}.json").items():
                        for c, v in cs.items():
                            got.setdefault(name, {}).setdefault(c, ([], []))[lado].extend(v)
            for name, cs in got.items():
                row = [f"{prog} {name}", label]
                for c in COUNTERS:
                    if c not in cs:
                        row.append("-")
                        continue
                    cell = []
                    meds = []
                    for v in cs[c]:
                        if not v:
                            cell.append("-")
                            meds.append(None)
                            continue
                        m = statistics.median(v)
                        meds.append(m)
                        cell.append(f"{m:.0f}" if m >= 10 or m == int(m) else f"{m:.1f}")
                        if max(v) - min(v) > 0.01 * max(abs(m), 1):
                            cell[-1] += "*"
                    g = f"{meds[1] / meds[0]:.2f}x" if None not in meds and meds[0] else "-"
                    row.append(f"{cell[0]}/{cell[1]} {g}")
                rows.append(tuple(row))
    if not rows:
        return
    sizes = sizes or ("1", "?")
    print()
    print(f"Counts per operation, {sizes[0]}x/{sizes[1]}x and growth (medians; * where the runs of a size differ "
          "by more than 1%); pages, steps: SQLite; buffers: PostgreSQL's shared buffers hit or read.")
    imprime(("benchmark", "backend") + COUNTERS, rows)


def repetidos(pairs):
    """Whether any file of the pairs holds more than one run of a benchmark."""
    return any(len(reps) > 1 for pair in pairs for d in pair for f in pathlib.Path(d).glob("*.json")
               for reps in runs(f).values())


def self_check():
    """Two rounds of tiny results at two sizes: the medians, the growth of the
    medians and the spread that growth_runs must print, and one round
    printed as growth() prints it."""
    import contextlib
    import io

    def escreve(d, prog, be, tamanho, vezes):
        d.mkdir(parents=True, exist_ok=True)
        bs = [{"name": n, "run_name": n, "run_type": "iteration", "repetition_index": i, "real_time": w,
               "cpu_time": c, "time_unit": "ms"} for n, l in vezes.items() for i, (w, c) in enumerate(l)]
        (d / f"{prog}.{be}.json").write_text(json.dumps({"context": {"tamanho": tamanho}, "benchmarks": bs}))

    def saida(f, *a):
        buf = io.StringIO()
        with contextlib.redirect_stdout(buf):
            f(*a)
        return buf.getvalue()

    with tempfile.TemporaryDirectory() as t:
        t = pathlib.Path(t)
        # Round 1: 4 -> 6 ms (1.5x); round 2: 2 -> 4 (2.0x); round 3: 5 -> 5 (1.0x).
        # Medians 4 and 5 ms: growth 1.25x, spread 1.00-2.00; CPU medians 2 and 3.
        for r, (w1, w2, c1, c2) in enumerate([(4, 6, 2, 3), (2, 4, 1, 4), (5, 5, 3, 3)]):
            for be in ("sqlite", "postgres"):
                escreve(t / f"r{r}" / "1x", "p", be, "1", {"A": [(w1, c1)]})
                escreve(t / f"r{r}" / "10x", "p", be, "10", {"A": [(w2, c2)]})
        pares = [(t / f"r{r}" / "1x", t / f"r{r}" / "10x") for r in range(3)]
        linha = saida(growth_runs, pares).splitlines()[-1].split()
        esperado = ["p", "A"] + ["4.0", "ms", "5.0", "ms", "1.25x", "1.00-2.00", "1.50x"] * 2
        assert linha == esperado, linha
        # The same three runs as repetitions of one round give the same.
        for lado, tam, i in (("1x", "1", 0), ("10x", "10", 1)):
            for be in ("sqlite", "postgres"):
                escreve(t / "rep" / lado, "p", be, tam,
                        {"A": [(x[i], x[2 + i]) for x in [(4, 6, 2, 3), (2, 4, 1, 4), (5, 5, 3, 3)]]})
        assert repetidos([(t / "rep" / "1x", t / "rep" / "10x")])
        linha = saida(growth_runs, [(t / "rep" / "1x", t / "rep" / "10x")]).splitlines()[-1].split()
        assert linha == esperado, linha
        # Two rounds of three repetitions: a round's growth is that of its
        # medians (4 -> 5 ms and 2 -> 8: 1.25 and 4.00), not of one
        # repetition's pair; the medians are of all six runs.
        for r, vezes in enumerate([[(4, 5), (3, 2), (5, 6)], [(2, 8), (1, 1), (3, 9)]]):
            for lado, tam, i in (("1x", "1", 0), ("10x", "10", 1)):
                for be in ("sqlite", "postgres"):
                    escreve(t / f"rr{r}" / lado, "p", be, tam, {"A": [(x[i], x[i]) for x in vezes]})
        rr = [(t / f"rr{r}" / "1x", t / f"rr{r}" / "10x") for r in range(2)]
        linha = saida(growth_runs, rr).splitlines()[-1].split()
        assert linha == ["p", "A"] + ["3.0", "ms", "5.5", "ms", "1.83x", "1.25-4.00", "1.83x"] * 2, linha
        # One round, one run: today's table.
        assert not repetidos(pares[:1])
        um = saida(growth, *pares[0]).splitlines()
        assert um[0].split() == ["benchmark", "SQLite", "1x", "SQLite", "10x", "SQLite", "growth",
                                 "PostgreSQL", "1x", "PostgreSQL", "10x", "PostgreSQL", "growth"], um[0]
        assert um[1].split() == ["p", "A", "4.0", "ms", "6.0", "ms", "1.50x", "4.0", "ms", "6.0", "ms", "1.50x"], um[1]
        # The plain table of a benchmark repeated in its program: its median
        # (4 ms), not its last repetition (5 ms).
        d = t / "plano"
        escreve(d, "p", "sqlite", "1", {"A/repeats:3": [(4, 2), (2, 1), (5, 3)]})
        f = d / "p.sqlite.json"
        data = json.loads(f.read_text())
        data["benchmarks"].append({"name": "A/repeats:3_median", "run_name": "A/repeats:3", "run_type": "aggregate",
                                   "aggregate_name": "median", "real_time": 4, "cpu_time": 2, "time_unit": "ms"})
        f.write_text(json.dumps(data))
        assert load(f)["A"][0] == 4, load(f)
        # Counts: medians per size over the runs, their growth, a size
        # whose runs differ marked, a counter the benchmark lacks shown "-".
        def conta(d, be, tamanho, runs):
            d.mkdir(parents=True, exist_ok=True)
            bs = [dict({"name": "C", "run_name": "C", "run_type": "iteration", "repetition_index": i,
                        "real_time": 1, "cpu_time": 1, "time_unit": "ms"}, **r) for i, r in enumerate(runs)]
            (d / f"q.{be}.json").write_text(json.dumps({"context": {"tamanho": tamanho}, "benchmarks": bs}))
        for be, extra in (("sqlite", "pages"), ("postgres", "buffers")):
            conta(t / "c" / "1x", be, "1", [{"stmts": 4, "rows": 10, extra: 50}] * 3)
            conta(t / "c" / "10x", be, "10", [{"stmts": 4, "rows": 100, extra: 60},
                                               {"stmts": 4, "rows": 100, extra: 80},
                                               {"stmts": 4, "rows": 100, extra: 60}])
        linhas = saida(counts_growth, [(t / "c" / "1x", t / "c" / "10x")]).splitlines()
        assert linhas[2].split() == ["benchmark", "backend"] + list(COUNTERS), linhas[2]
        assert linhas[3].split() == ["q", "C", "SQLite", "4/4", "1.00x", "-", "10/100", "10.00x", "50/60*", "1.20x",
                                     "-", "-"], linhas[3]
        assert linhas[4].split() == ["q", "C", "PostgreSQL", "4/4", "1.00x", "-", "10/100", "10.00x", "-", "-",
                                     "50/60*", "1.20x"], linhas[4]
    print("tabela.py self-check passed")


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
    if len(sys.argv) == 2 and sys.argv[1] == "--self-check":
        self_check()
    elif len(sys.argv) > 1 and sys.argv[1] == "--growth":
        if len(sys.argv) < 4 or len(sys.argv) % 2:
            sys.exit("usage: tabela.py --growth SMALL LARGE [SMALL LARGE ...]")
        pares = list(zip(sys.argv[2::2], sys.argv[3::2]))
        if len(pares) == 1 and not repetidos(pares):
            growth(*pares[0])
        else:
            growth_runs(pares)
        counts_growth(pares)
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else "build/bench/resultados")
