// Picking a customer in the integrated registration-change window over
// 200,000 connections (one with agreements, inscriptions, auxiliary
// services and additional data) against the raw reads of that load, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres). The load should stay
// within twice the yardstick.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "requests/registration/frmalteracaocadastral_integ.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// The chosen customer must be one of the codes 1 to kLigacoesAU that povoaAU inserts. Past the
// end, the update of that customer would match no row and both benchmarks would read an empty
// load.
const int kLigacoesAU = tamanhoBench(200000);
const qint64 kEscolhidaAU = tamanhoBench(123457);

// Fills the connections in multi-row inserts and then gives the chosen one its extra data, all in
// one transaction, so there is a single commit rather than one per statement.
void povoaAU(db::Connection &c)
{
    db::Transaction t(c);
    for (int inicio = 1; inicio <= kLigacoesAU; inicio += 500) {
        QStringList marcas;
        db::Binds b;
        // Up to 500 rows of four bound values, so a full statement has 2,000 parameters; the
        // second condition cuts the last batch short. Customer 123457 gets economia_dom 68 (123457
        // % 90 + 1) and hidrometro A12B123457.
        for (int k = inicio; k < inicio + 500 && k <= kLigacoesAU; ++k) {
            marcas << "(?, ?, ?, ?, 'A')";
            b << k << QString("CLIENTE %1").arg(k) << (k % 90) + 1 << QString("A12B%1").arg(k % 1000000, 6, 10, QChar('0'));
        }
        c.exec("INSERT INTO usuario (cod_ligacao, nome, economia_dom, hidrometro, situacao) VALUES " +
                   marcas.join(", "),
               b);
    }
    c.exec("UPDATE usuario SET vencimento = '05+', cod_servico_aux = '00101002010030100' WHERE cod_ligacao = ?",
           {kEscolhidaAU});
    // Three of each kind for the chosen customer, such as agreement 3 ending on 1 March 2030. The
    // limit is bound to the three column names picked by at(k - 1) below: a fourth round would
    // index past the list.
    for (int k = 1; k <= 3; ++k) {
        c.exec("INSERT INTO convenio (CodConvenio, Descricao) VALUES (?, ?)", {k, QString("CONVENIO %1").arg(k)});
        c.exec("INSERT INTO DadosAdicionaisUsuario03 (Cod_ligacao, Tipo, CodConvenio, Data_final, Situacao) VALUES "
               "(?, 1, ?, ?, 'A')",
               {kEscolhidaAU, k, QDate(2030, k, 1).startOfDay()});
        c.exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad, Categoria) VALUES (?, ?, 'A')",
               {kEscolhidaAU, QString("0%1.000").arg(k)});
        c.exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (?, ?)", {k, QString("SERVICO %1").arg(k)});
        c.exec("INSERT INTO servico_aux (cod_servico, indice_servico) VALUES (?, 0)", {k});
        c.exec("INSERT INTO DadosAdicionaisUsuarioLayout (Indice, Campo, TituloCampo, TipoDados, OrdemVisualizacao) "
               "VALUES (?, ?, ?, 'Texto', ?)",
               {k, QStringList{"inscricao_estadual", "tipo_morador", "finalidade_imo"}.at(k - 1), QString("C%1").arg(k), k});
    }
    // Only two of the three layout columns get a value; finalidade_imo is left out, so the load
    // meets an unfilled field too.
    c.exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, inscricao_estadual, tipo_morador) VALUES (?, 'X', 'Y')",
           {kEscolhidaAU});
    t.commit();
}

// Opens the databases, fills them and sets the screen control before the window first loads. The
// system name must be settled before LeGrava_ControleTelas, which receives it as an argument.
struct AmbienteAU {
    QTemporaryDir dir;
    db::Params p;
    AmbienteAU()
    {
        p = parametrosBench(dir.path(), "benchaltcadusu");
        abreBancosBench(p);
        povoaAU(*rq::estado().Conexao_Contas);
        if (rq::estado().Sistema_Contas.isEmpty())
            rq::estado().Sistema_Contas = "SysKVTContas";
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 168, "SIM");
    }
    ~AmbienteAU() { fechaBancosBench(p); }
};

// The reads of the load, one statement each, rows only.
void BrutoAU(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    const db::Binds b{kEscolhidaAU};
    int n = 0;
    for (auto _ : state) {
        // Reset in each round, so the counter shows the rows of one load and not a running total.
        // The rows povoaAU inserts give 11: the customer, 3 agreements, 3 inscriptions, 1
        // additional-data row and 3 layout rows.
        n = 0;
        for (const char *sql :
             {"SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1",
              "SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = ? AND tipo_reg = 0 LIMIT 1",
              "SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND situacao = 'A' AND tipo = 2",
              "SELECT d.Data_final, c.Descricao, d.CodConvenio FROM DadosAdicionaisUsuario03 d INNER JOIN convenio c "
              "ON d.CodConvenio = c.CodConvenio WHERE d.cod_ligacao = ? AND d.situacao = 'A' AND d.tipo = 1",
              "SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ?",
              "SELECT * FROM DadosAdicionaisUsuario17 WHERE cod_ligacao = ? AND situacao IN ('A', 'E')",
              "SELECT * FROM dadosadicionaisusuario08 WHERE cod_ligacao = ?",
              "SELECT cod_ligacao, inscricao_estadual, tipo_morador, finalidade_imo FROM DadosAdicionaisUsuario "
              "WHERE cod_ligacao = ?"})
            n += int(c.query(sql, b).size());
        // Apart from the list because it takes no parameter, while the eight statements above
        // share the customer code.
        n += int(c.query("SELECT * FROM DadosAdicionaisUsuarioLayout ORDER BY OrdemVisualizacao").size());
    }
    state.counters["linhas"] = n;
}

// Creates and loads the window outside the timing, then reloads the same customer in each round.
// The clearing is part of the measured time, and the code is typed again after it because
// Busca_DadosUsuario works from the window's field.
void CarregaUsuarioAU(benchmark::State &state)
{
    auto *j = rq::FrmAlteracaoCadastral_Integ::instancia();
    j->Form_Load();
    j->TxtCod_Ligacao->setText(QString::number(kEscolhidaAU));
    for (auto _ : state) {
        j->Limpar_Variaveis(0);
        j->TxtCod_Ligacao->setText(QString::number(kEscolhidaAU));
        j->Busca_DadosUsuario();
    }
    // Shows that the inscriptions reached the combo; read before the window is deleted.
    state.counters["inscricoes"] = j->CmbAlt_InscricaoCad->count();
    delete j;
}

} // namespace

BENCHMARK(BrutoAU)->Unit(benchmark::kMillisecond);
BENCHMARK(CarregaUsuarioAU)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set before the QApplication, which reads it when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // Databases live only within this block, so they are closed before the application object
        // is destroyed.
        AmbienteAU a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
