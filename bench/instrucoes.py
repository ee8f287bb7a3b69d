#!/usr/bin/env python3
"""Instructions per operation from bench/instrucoes.sh's runs.

--resume PREFIX: reads the callgrind dumps PREFIX.cg.* of one program's run
(each labelled "rq-instrucoes <n> <iterations>" by bench/instrucoes.h),
writes PREFIX.ir ("n iterations instructions" per dump) and removes the
dumps (megabytes each).
--tabela DIR FATOR: for every program and backend with results under
DIR/1x and DIR/<FATOR>x, each benchmark's instructions per operation at
both sizes and the growth.
--self-check: the parser against a small made-up run.
"""
import json
import pathlib
import re
import sys
import tempfile

ROTULO = re.compile(r"^desc: Trigger: Client Request: rq-instrucoes (\d+) (\d+)\s*$")
MARCA = re.compile(r"^@@rq-instrucoes (\d+) (\d+)\s*$")


def le_despejo(texto):
    """(n, iterations, instructions) of one dump, or None if not ours."""
    rotulo = total = None
    for linha in texto.splitlines():
        m = ROTULO.match(linha)
        if m:
            rotulo = (int(m.group(1)), int(m.group(2)))
        elif linha.startswith(("summary:", "totals:")):
            total = int(linha.split()[1])
    if rotulo is None:
        return None
    return rotulo[0], rotulo[1], total or 0


def resume(prefixo):
    prefixo = pathlib.Path(prefixo)
    linhas = []
    for f in sorted(prefixo.parent.glob(prefixo.name + ".cg.*")):
        d = le_despejo(f.read_text(errors="replace"))
        if d:
            linhas.append(d)
        f.unlink()
    linhas.sort()
    pathlib.Path(str(prefixo) + ".ir").write_text("".join(f"{n} {i} {ir}\n" for n, i, ir in linhas))


def por_benchmark(relatorio, resultados, contagens):
    """{name: (instructions per op, iterations, rows)} of one run.

    relatorio: the program's stdout (its report lines with our markers
    among them); resultados: its JSON results; contagens: {n: (iterations,
    instructions)}. A benchmark's dumps are the markers printed since the
    previous report line; of those, the last as many as it reported runs
    (its repetitions) are the reported trials, the ones before them the
    runs that chose the iteration count."""
    corridas, linhas = {}, {}
    for b in resultados.get("benchmarks", []):
        if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
            corridas[b["name"]] = corridas.get(b["name"], 0) + 1
            linhas[b["name"]] = b.get("linhas", b.get("ruas"))
    pendentes, despejos = [], {}
    for linha in relatorio.splitlines():
        m = MARCA.match(linha)
        if m:
            pendentes.append(int(m.group(1)))
            continue
        campos = linha.split()
        if campos and campos[0] in corridas and pendentes:
            despejos.setdefault(campos[0], []).extend(pendentes)
            pendentes = []
    saida = {}
    for nome, ns in despejos.items():
        usados = [contagens[n] for n in ns[-corridas[nome]:] if n in contagens]
        iteracoes = sum(i for i, _ in usados)
        if iteracoes:
            saida[nome] = (sum(ir for _, ir in usados) / iteracoes, iteracoes, linhas[nome])
    return saida


def le_corrida(pasta, prog, backend):
    base = pathlib.Path(pasta) / f"{prog}.{backend}"
    try:
        relatorio = pathlib.Path(str(base) + ".txt").read_text(errors="replace")
        resultados = json.loads(pathlib.Path(str(base) + ".json").read_text())
        contagens = {}
        for linha in pathlib.Path(str(base) + ".ir").read_text().splitlines():
            n, i, ir = map(int, linha.split())
            contagens[n] = (i, ir)
    except (OSError, ValueError):
        return {}
    return por_benchmark(relatorio, resultados, contagens)


def grandeza(v):
    for limite, sufixo in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if v >= limite:
            return f"{v / limite:.3g}{sufixo}"
    return f"{v:.3g}"


def tabela(pasta, fator):
    pasta = pathlib.Path(pasta)
    menor, maior = pasta / "1x", pasta / f"{fator}x"
    progs = sorted({f.name.split(".")[0] for f in menor.glob("*.txt")})
    print(f"| program | benchmark | backend | instr/op 1x | instr/op {fator}x | growth | rows 1x/{fator}x "
          f"| iterations 1x/{fator}x |")
    print("| --- | --- | --- | ---: | ---: | ---: | ---: | ---: |")
    for prog in progs:
        for backend in ("sqlite", "postgres"):
            a, b = le_corrida(menor, prog, backend), le_corrida(maior, prog, backend)
            for nome in a:
                if nome not in b:
                    continue
                (ia, na, la), (ib, nb, lb) = a[nome], b[nome]
                linhas = "" if la is None and lb is None else f"{grandeza(la or 0)}/{grandeza(lb or 0)}"
                print(f"| {prog} | {nome} | {backend} | {grandeza(ia)} | {grandeza(ib)} | {ib / ia:.2f} | {linhas} "
                      f"| {na}/{nb} |")


def autoteste():
    despejo = "version: 1\ndesc: Trigger: Client Request: rq-instrucoes {n} {i}\nevents: Ir\nfn=main\n1 5\nsummary: {ir}\ntotals: {ir}\n"
    # Busca ran twice to choose its count (1, then 10 iterations), Grava three
    # reported repetitions of 2, Bruto has no dumps, a trailing dump at exit
    # carries no label of ours.
    relatorio = "\n".join([
        "Benchmark  Time  CPU  Iterations",
        "@@rq-instrucoes 1 1", "@@rq-instrucoes 2 10",
        "Busca/Nome       1.0 ms  1.0 ms  10 stmts=2",
        "Bruto            1.0 ms  1.0 ms  10",
        "@@rq-instrucoes 3 2", "@@rq-instrucoes 4 2", "@@rq-instrucoes 5 2",
        "Grava/iterations:2/repeats:3  1 ms 1 ms 2",
        "Grava/iterations:2/repeats:3  1 ms 1 ms 2",
        "Grava/iterations:2/repeats:3  1 ms 1 ms 2",
        "Grava/iterations:2/repeats:3_mean  1 ms 1 ms 2",
    ])
    resultados = {"benchmarks": [
        {"name": "Busca/Nome", "run_type": "iteration", "iterations": 10, "linhas": 7},
        {"name": "Bruto", "run_type": "iteration", "iterations": 10, "ruas": 3},
    ] + [{"name": "Grava/iterations:2/repeats:3", "run_type": "iteration", "iterations": 2}] * 3 + [
        {"name": "Grava/iterations:2/repeats:3_mean", "run_type": "aggregate", "iterations": 2}]}
    with tempfile.TemporaryDirectory() as d:
        pasta = pathlib.Path(d)
        for n, i, ir in ((1, 1, 900), (2, 10, 1000), (3, 2, 400), (4, 2, 440), (5, 2, 360)):
            (pasta / f"p.sqlite.cg.1.{n}").write_text(despejo.format(n=n, i=i, ir=ir))
        (pasta / "p.sqlite.cg.1").write_text("version: 1\ndesc: Trigger: Program termination\nsummary: 7\n")
        (pasta / "p.sqlite.txt").write_text(relatorio)
        (pasta / "p.sqlite.json").write_text(json.dumps(resultados))
        resume(pasta / "p.sqlite")
        assert not list(pasta.glob("p.sqlite.cg.1*")), "the dumps stay"
        r = le_corrida(pasta, "p", "sqlite")
    assert r == {"Busca/Nome": (100.0, 10, 7), "Grava/iterations:2/repeats:3": (200.0, 6, None)}, r
    assert grandeza(1234567) == "1.23M" and grandeza(12) == "12"
    print("instrucoes.py self-check: ok")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--resume"] and len(sys.argv) == 3:
        resume(sys.argv[2])
    elif sys.argv[1:2] == ["--tabela"] and len(sys.argv) == 4:
        tabela(sys.argv[2], sys.argv[3])
    elif sys.argv[1:] == ["--self-check"]:
        autoteste()
    else:
        sys.exit(__doc__)
