// Load of many workstations holding rows on one PostgreSQL server: each
// workstation, a process of its own, opens its two suite connections and
// holds what three editing windows hold (a request row, a consultation's
// row, a closing window's order row) for the whole run; the first `salvando`
// of them save in a loop meanwhile (a hold taken, the row re-read and
// written in a transaction, a shared tally row raised in the same
// transaction, the hold given up). The parent samples pg_stat_activity all
// along and prints the table: sessions at most, the oldest idle transaction
// against the longest save, refusals for connections and for locks, and
// whether the tally equals the saves counted (nothing lost).
//
//   carga_reservas [estacoes=40] [salvando=8] [segundos=30]
//
// Run inside pg_virtualenv (its server at the default max_connections).

#include "parametros.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "schema/esquema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Opcoes {
    int estacoes = 40, salvando = 8, segundos = 30;
};

// The server of the environment; made once, before the workstations fork.
db::Params gBase;

db::Params parametros(const QString &estacao)
{
    db::Params p = gBase;
    p.applicationTag = estacao;
    return p;
}

void prepara(const Opcoes &o)
{
    const db::Params p = parametros("PREPARO");
    for (const char *n : {"CONTAS", "REQUERIM"})
        schema::apagaBanco(p, n);
    schema::criaBancos(p);
    db::Connection c(p, "CONTAS", "REQUERIM");
    c.open();
    db::Transaction t(c);
    for (int i = 1; i <= o.estacoes; ++i)
        for (const char *tela : {"REQ", "CONS", "BAIXA", "SALVA"})
            c.write("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('CARGA', ?, ?, '0')", {tela, i});
    c.write("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('CARGA', 'TOTAL', 0, '0')");
    t.commit();
}

const QString kOnde = "Sistema = 'CARGA' AND tela = ? AND Indice = ?";

// Saves, lock refusals, connection refusals, longest save (ms).
struct Resultado {
    int salvas = 0, recusasTrava = 0, recusasConexao = 0, salvaMaxMs = 0;
};

Resultado estacao(const Opcoes &o, int n, int fd)
{
    int argc = 1;
    char nome[] = "estacao";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    Resultado r;
    const db::Params p = parametros(QString("EST%1").arg(n));
    try {
        db::Connection contas(p, "CONTAS", "REQUERIM"), req(p, "REQUERIM", "CONTAS");
        contas.open();
        req.open();
        db::Reserva pedido(contas), consulta(contas), baixa(req);
        pedido.segura("ControleTelas", kOnde, {"REQ", n}, "CONTAS");
        consulta.segura("ControleTelas", kOnde, {"CONS", n}, "CONTAS");
        baixa.segura("ControleTelas", kOnde, {"BAIXA", n}, "CONTAS");
        QElapsedTimer fim;
        fim.start();
        while (fim.elapsed() < o.segundos * 1000) {
            if (n > o.salvando) {
                QEventLoop l;
                QTimer::singleShot(200, &l, &QEventLoop::quit);
                l.exec();
                continue;
            }
            QElapsedTimer t;
            t.start();
            try {
                db::Reserva janela(contas);
                if (!janela.segura("ControleTelas", kOnde, {"SALVA", n}, "CONTAS", true))
                    throw db::Error(db::ErrorKind::Other, "row missing");
                db::Transaction tr(contas);
                const db::Rows l =
                    db::Reserva::releParaGravar(contas, "ControleTelas", kOnde, {"SALVA", n}, {}, &janela, "valor");
                contas.exec("UPDATE ControleTelas SET valor = ? WHERE " + kOnde,
                            {QString::number(l.front().text("valor").toInt() + 1), "SALVA", n});
                const db::Rows total =
                    db::Reserva::releParaGravar(contas, "ControleTelas", kOnde, {"TOTAL", 0}, {}, nullptr, "valor");
                contas.exec("UPDATE ControleTelas SET valor = ? WHERE " + kOnde,
                            {QString::number(total.front().text("valor").toInt() + 1), "TOTAL", 0});
                tr.commit();
                janela.confirma();
                ++r.salvas;
            } catch (const db::Error &e) {
                ++(e.kind() == db::ErrorKind::Connection ? r.recusasConexao : r.recusasTrava);
            }
            r.salvaMaxMs = std::max(r.salvaMaxMs, int(t.elapsed()));
            QCoreApplication::processEvents();
        }
    } catch (const db::Error &e) {
        ++r.recusasConexao;
        std::fprintf(stderr, "EST%d: %s\n", n, qPrintable(e.description()));
    }
    if (write(fd, &r, sizeof r) != ssize_t(sizeof r))
        std::fprintf(stderr, "EST%d: result lost\n", n);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    Opcoes o;
    int *const valores[] = {&o.estacoes, &o.salvando, &o.segundos};
    for (int i = 1; i < argc && i <= 3; ++i)
        *valores[i - 1] = std::atoi(argv[i]);
    qputenv("RQ_BENCH_BACKEND", "postgres");
    gBase = parametrosBench({}, "carga");
    {
        int c = 1;
        QCoreApplication app(c, argv);
        prepara(o);
    }
    int canal[2];
    if (pipe(canal) != 0)
        return 1;
    std::vector<pid_t> filhos;
    for (int n = 1; n <= o.estacoes; ++n) {
        const pid_t f = fork();
        if (f == 0) {
            close(canal[0]);
            estacao(o, n, canal[1]);
            _exit(0);
        }
        filhos.push_back(f);
    }
    close(canal[1]);
    int sessoesMax = 0, abertasMax = 0;
    double idadeMaxMs = 0;
    {
        int c = 1;
        QCoreApplication app(c, argv);
        db::Connection olho(parametros("OLHO"), "CONTAS", "REQUERIM");
        olho.open();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < (o.segundos + 5) * 1000) {
            const db::Rows s = olho.query(
                "SELECT COUNT(*) AS n, COUNT(*) FILTER (WHERE state LIKE 'idle in transaction%') AS abertas, "
                "COALESCE(MAX(EXTRACT(EPOCH FROM clock_timestamp() - xact_start) * 1000) FILTER (WHERE state LIKE "
                "'idle in transaction%'), 0) AS idade FROM pg_stat_activity WHERE backend_type = 'client backend' AND "
                "pid <> pg_backend_pid()");
            sessoesMax = std::max(sessoesMax, int(s.front().integer("n")));
            abertasMax = std::max(abertasMax, int(s.front().integer("abertas")));
            idadeMaxMs = std::max(idadeMaxMs, s.front().value("idade").toDouble());
            QThread::msleep(50);
        }
    }
    Resultado total;
    int respostas = 0;
    Resultado r;
    while (read(canal[0], &r, sizeof r) == ssize_t(sizeof r)) {
        ++respostas;
        total.salvas += r.salvas;
        total.recusasTrava += r.recusasTrava;
        total.recusasConexao += r.recusasConexao;
        total.salvaMaxMs = std::max(total.salvaMaxMs, r.salvaMaxMs);
    }
    for (pid_t f : filhos)
        waitpid(f, nullptr, 0);
    int c = 1;
    QCoreApplication app(c, argv);
    db::Connection fimc(parametros("FIM"), "CONTAS", "REQUERIM");
    fimc.open();
    const QString maxConn = fimc.scalar("SHOW max_connections").toString();
    const int tally = fimc.scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'CARGA' AND tela = 'TOTAL'").toInt();
    std::printf("| max_connections | estações (respostas) | salvando | segundos | sessões no máximo | transações ociosas "
                "ao mesmo tempo | transação ociosa mais velha | salva mais longa | salvas | total gravado | recusas de "
                "conexão | recusas de trava |\n");
    std::printf("| %s | %d (%d) | %d | %d | %d | %d | %.0f ms | %d ms | %d | %d | %d | %d |\n", qPrintable(maxConn),
                o.estacoes, respostas, o.salvando, o.segundos, sessoesMax, abertasMax, idadeMaxMs, total.salvaMaxMs,
                total.salvas, tally, total.recusasConexao, total.recusasTrava);
    for (const char *n : {"CONTAS", "REQUERIM"})
        schema::apagaBanco(parametros("FIM"), n);
    return total.recusasConexao == 0 && tally == total.salvas ? 0 : 1;
}
