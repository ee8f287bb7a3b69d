// Load of several workstations closing work orders at once on one embedded
// (SQLite) pair: each workstation, a process of its own, opens the closing
// window's database work, saves an order (a write transaction held for the
// time a save takes) and closes the window, over and over. It prints, per
// workstation and in total, how long the opening and the closing waited and
// how many closings were refused.
//
//   carga_fechamento_baixa [estacoes=4] [fechamentos=20] [antes|depois|mudando] [salva_ms=150] [espera_ms=5000]
//
// "antes": the opening makes the window's work table and the closing writes
// its four settings rows and drops the table, as the window did; "depois":
// as the window does now (no table unless a run of returns needs one, the
// settings written only when the clerk changed one); "mudando": as now, with
// the clerk changing a choice before every closing (the worst case).

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "estacoes.h"
#include "common/trabalho.h"
#include "orders/closing/baixa_carga.h"
#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Opcoes {
    int estacoes = 4, fechamentos = 20, salvaMs = 150, esperaMs = 5000;
    bool antes = false, mudando = false;
};

void prepara(const QString &pasta, const Opcoes &o)
{
    const db::Params p = bench::parametrosEstacao(pasta, o.esperaMs, "PREPARO");
    schema::criaBancos(p);
    db::Connection r(p, "REQUERIM", "CONTAS");
    r.open();
    for (int i = 1; i <= o.estacoes; ++i)
        r.exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao) "
               "VALUES (?, 2024, 1, ?, '202403', '0')",
               {i, i});
    db::Connection c(p, "CONTAS", "REQUERIM");
    c.open();
    for (int i = 1; i <= 4; ++i)
        c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysReq', 'OSBAIXA', ?, ?)",
               {i, i == 1 ? "OS" : "N"});
}

// One workstation's closings; prints its line and returns the refusals.
int estacao(const QString &pasta, const Opcoes &o, int n)
{
    int argc = 1;
    char nome[] = "estacao";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    rq::Estado &e = rq::estado();
    const db::Params p = bench::parametrosEstacao(pasta, o.esperaMs, QString("EST%1").arg(n));
    e.parametrosBanco = p;
    e.Sistema_Requerimento = "SysReq";
    e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
    e.Conexao_Contas->open();
    e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
    e.Conexao_Requerimento->open();
    rq::teste::defineSerial(1000 + n);
    const rq::baixa::EscolhasBaixa escolhas{"OS", "N", "N", "N"};
    std::vector<qint64> aberturas, fechamentos;
    int recusados = 0, salvasRecusadas = 0;
    QString primeiraRecusa;
    for (int k = 0; k < o.fechamentos; ++k) {
        QElapsedTimer t;
        t.start();
        QString tabela;
        if (o.antes)
            tabela = rq::Trata_TabelaTemp(false, true, {});
        aberturas.push_back(t.elapsed());
        try {
            db::Connection &r = *e.Conexao_Requerimento;
            db::Transaction tr(r);
            r.exec("UPDATE OS SET observacao = ? WHERE num_os = ?", {QString("SALVA %1").arg(k), n});
            QThread::msleep(o.salvaMs);
            tr.commit();
        } catch (const db::Error &) {
            ++salvasRecusadas;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(50));
        t.restart();
        try {
            if (o.antes) {
                for (int i = 0; i < 4; ++i)
                    rq::LeGrava_ControleTelas(true, e.Sistema_Requerimento, "OSBAIXA", i + 1, escolhas[i]);
                rq::Trata_TabelaTemp(false, false, tabela);
            } else {
                rq::baixa::EscolhasBaixa atuais = escolhas;
                if (o.mudando)
                    atuais[2] = k % 2 ? "N" : "S";
                rq::baixa::GravaEscolhas(escolhas, atuais);
            }
        } catch (const db::Error &x) {
            ++recusados;
            if (primeiraRecusa.isEmpty())
                primeiraRecusa = x.description();
        }
        fechamentos.push_back(t.elapsed());
    }
    auto resumo = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        qint64 soma = 0;
        for (qint64 x : v)
            soma += x;
        return QString("mediana %1 ms, média %2 ms, máx %3 ms")
            .arg(v[v.size() / 2])
            .arg(soma / qint64(v.size()))
            .arg(v.back());
    };
    std::printf("EST%d: abertura %s; fechamento %s; fechamentos recusados %d de %d; salvas recusadas %d%s\n", n,
                qPrintable(resumo(aberturas)), qPrintable(resumo(fechamentos)), recusados, o.fechamentos,
                salvasRecusadas, primeiraRecusa.isEmpty() ? "" : qPrintable(" (" + primeiraRecusa + ")"));
    std::fflush(stdout);
    return recusados;
}

} // namespace

int main(int argc, char **argv)
{
    Opcoes o;
    if (argc > 1)
        o.estacoes = std::atoi(argv[1]);
    if (argc > 2)
        o.fechamentos = std::atoi(argv[2]);
    if (argc > 3) {
        o.antes = QByteArray(argv[3]) == "antes";
        o.mudando = QByteArray(argv[3]) == "mudando";
    }
    if (argc > 4)
        o.salvaMs = std::atoi(argv[4]);
    if (argc > 5)
        o.esperaMs = std::atoi(argv[5]);
    QTemporaryDir dir;
    {
        int c = 1;
        QCoreApplication app(c, argv);
        prepara(dir.path(), o);
    }
    std::printf("%d estações, %d fechamentos cada, modo %s, salva de %d ms, espera máxima %d ms\n", o.estacoes,
                o.fechamentos, o.antes ? "antes" : o.mudando ? "mudando" : "depois", o.salvaMs, o.esperaMs);
    std::fflush(stdout);
    std::vector<pid_t> filhos;
    for (int n = 1; n <= o.estacoes; ++n) {
        const pid_t f = fork();
        if (f == 0)
            _exit(std::min(estacao(dir.path(), o, n), 100));
        filhos.push_back(f);
    }
    int recusados = 0;
    for (pid_t f : filhos) {
        int st = 0;
        waitpid(f, &st, 0);
        recusados += WIFEXITED(st) ? WEXITSTATUS(st) : 0;
    }
    std::printf("total: %d fechamentos recusados de %d\n", recusados, o.estacoes * o.fechamentos);
    return 0;
}
