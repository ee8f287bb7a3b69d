// Reading and storing a portal document of 2,000 solicitations, 500
// certifications and 500 accesses, against the raw inserts of the same rows
// in one transaction, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "web/download/solicitacoes_link.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// The sizes pass through tamanhoBench, and both the document and the raw inserts loop over these
// same constants, so the two sides keep writing equal numbers of rows.
const int kSolicitacoes = tamanhoBench(2000), kCertificacoes = tamanhoBench(500), kAcessos = tamanhoBench(500);

QByteArray documento()
{
    QString d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RAIZ><ARQUIVO><N>12</N><A>2024</A><Q>3000</Q>"
                "<D>10/03/2024 08:30:00</D></ARQUIVO><SOLICITACOES>";
    for (int i = 1; i <= kSolicitacoes; ++i)
        d += QString("<S><a>%1</a><b>5</b><c>1</c><d>0</d><e>10/03/2024</e><f>09:15</f><g>PEDIDO %1</g><h>%1</h>"
                     "<i>false</i></S>")
                 .arg(i);
    d += "</SOLICITACOES><CERTIFICACOES>";
    for (int i = 1; i <= kCertificacoes; ++i)
        d += QString("<C><a>%1</a><b>2A VIA</b><c>11/03/2024</c><d>10:05</d><e>SEGUNDA VIA</e><f>K%1</f>"
                     "<g>10.0.0.1</g></C>")
                 .arg(i);
    d += "</CERTIFICACOES><ACESSOS>";
    for (int i = 1; i <= kAcessos; ++i)
        d += QString("<X><a>%1</a><b>12/03/2024</b><c>11:00</c><d>CONSULTA</d></X>").arg(i);
    return (d + "</ACESSOS></RAIZ>").toUtf8();
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    // Built once, before the constructor's body runs, so composing the document never enters a
    // measurement. Both sides store these same bytes.
    QByteArray corpo = documento();
    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlink");
        abreBancosBench(p);
    }
    ~Ambiente() { fechaBancosBench(p); }
    db::Connection &req() { return *rq::estado().Conexao_Requerimento; }
    void limpa()
    {
        // The requests carry the Cod_Arquivo of their file, so they are deleted before the file
        // rows.
        req().exec("DELETE FROM ReqLink_requerimentos");
        req().exec("DELETE FROM ReqLink_Arquivos");
        // The audit table belongs to the accounts database; tabContas gives the name by which the
        // requests connection reaches it.
        req().exec("DELETE FROM " + rq::tabContas(req(), "auditoria"));
    }
};

Ambiente *gAmbiente = nullptr;
Ambiente &ambiente() { return *gAmbiente; }

// The whole path being measured: parse the bytes, record the file, then store its contents.
void leEArmazena(Ambiente &a)
{
    rq::web::DocumentoLink doc = rq::web::LeDocumentoLink(a.corpo, false);
    // The code returned for the file row has to be in doc before the next call, which stores the
    // rest of the document under it.
    doc.arquivo.Cod_Arquivo = rq::web::GravaArquivoReqLink(a.req(), doc.arquivo, 0, a.corpo, "C");
    rq::web::ArmazenaDocumentoLink(a.req(), doc, "202006", "BENCH");
}

void insercoesDiretas(Ambiente &a)
{
    db::Connection &c = a.req();
    const QString auditoria = rq::tabContas(c, "auditoria");
    // One ready-made date for all rows: the yardstick leaves out the parsing of dates, which the
    // routine has to do for each entry.
    const QDateTime quando(QDate(2024, 3, 10), QTime(9, 15));
    db::Transaction t(c);
    // RETURNING hands back the generated key from the insert itself, with no second query; the
    // request rows below need it.
    const qint32 cod = c.scalar("INSERT INTO ReqLink_Arquivos (Num_Arquivo, Ano_Arquivo, QteRegistros, "
                                "DataHoraServ, DataHoraLanc, Situacao, Arquivo) VALUES (?, ?, ?, ?, ?, 'A', ?) "
                                "RETURNING Cod_Arquivo",
                                {12, 2024, 3000, quando, quando, QString::fromUtf8(a.corpo)})
                           .toInt();
    for (int i = 1; i <= kSolicitacoes; ++i)
        c.exec("INSERT INTO ReqLink_requerimentos (Cod_Arquivo, Cod_ligacao, Cod_requerimento, Tipo_ligacao, "
               "Tipo_requerimento, DataHora, Observacao, modelo, email, cod_solicitacao, upload) VALUES (?, ?, "
               "5, 1, 0, ?, ?, 'R', '', ?, 'N')",
               {cod, i, quando, QString("PEDIDO %1").arg(i), i});
    // Certifications and accesses both end up as audit rows, told apart by the operation: with 500
    // of each, i = 500 is still 442 and i = 501 is the first 445.
    for (int i = 1; i <= kCertificacoes + kAcessos; ++i)
        c.exec("INSERT INTO " + auditoria +
                   " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, "
                   "Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) VALUES (?, ?, ' ', ' ', ' ', "
                   "?, ?, 0, 'N', '', 'requerimento', 'BENCH')",
               {i, i <= kCertificacoes ? 442 : 445, quando, QString(" * SEGUNDA VIA %1").arg(i)});
    t.commit();
}

void LeEArmazena(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
        // Emptying the tables stays out of the time. Without it each round would add to the rows
        // of the last and write to ever larger tables.
        state.PauseTiming();
        a.limpa();
        state.ResumeTiming();
        leEArmazena(a);
    }
}

void InsercoesDiretas(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        a.limpa();
        state.ResumeTiming();
        insercoesDiretas(a);
    }
}

void Razao(benchmark::State &state)
{
    Ambiente &a = ambiente();
    // The flag telling which side comes next is ignored, because both leave rows in the same three
    // tables and need the same cleaning.
    razaoAlternada(state, [&](bool) { a.limpa(); }, [&] { insercoesDiretas(a); }, [&] { leEArmazena(a); }, 2.0);
}

} // namespace

BENCHMARK(LeEArmazena)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
BENCHMARK(InsercoesDiretas)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
// A fixed number of rounds, unlike the two above, which run for a minimum time.
BENCHMARK(Razao)->Name("LeEArmazena/Razao")->Iterations(iteracoesBench(15))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after the application object and deleted by hand before Shutdown, so the databases
    // are closed while that object still exists.
    gAmbiente = new Ambiente;
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
// Parsing alone, with no database work. Set against LeEArmazena, it shows how much of that time
// goes to reading the document and how much to storing it.
void SoLeitura(benchmark::State &state)
{
    for (auto _ : state) {
        rq::web::DocumentoLink doc = rq::web::LeDocumentoLink(ambiente().corpo, false);
        // Nothing else uses doc, so this keeps the compiler from discarding the work being timed.
        benchmark::DoNotOptimize(doc);
    }
}
// Registration happens during static initialisation, before main starts, so this benchmark runs
// with the others although it stands below main.
BENCHMARK(SoLeitura)->Unit(benchmark::kMillisecond);
