/*
 * Tests the manoeuvre listing from filter to printed page. Monta_FiltroListagem turns the chosen
 * filters into a condition, its bound values and a description; PreencheListagem writes the
 * matching manoeuvres to the work table TEMPORARIOREQ6, and the window prints from those rows and
 * writes an audit entry. The work table is shared between workstations and guarded by a lock row,
 * so several tests open a second connection to see when that lock is free. Helpers in the fixture
 * read back the rows and audits and make the filling fail on demand.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/trabalho.h"
#include "network/manoeuvres/frmcadmanobra_listagem.h"
#include "network/manoeuvres/listagem_manobras.h"
#include "network/manoeuvres/painel_locais.h"
#include "network/registra.h"
#include "platform/db/reserva.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>

using namespace rq;
using namespace rq::manobras;
using namespace rqtest;

namespace {

// A null text stands for a manoeuvre never executed and gives the base date kDataNaoExecutada, not
// an invalid date or a null.
QDateTime quando(const char *t) { return t ? QDateTime::fromString(t, "dd/MM/yyyy HH:mm") : kDataNaoExecutada; }

// These three build list items by hand, filling just the parts the filter under test needs: a zone
// its text and route key, a route its key alone, a neighbourhood or street its name and code.
ItemLocal zona(const char *z) { return {TextoZona(z), {}, 0, {z, 0, 0, 0}}; }
ItemLocal rota(const char *z, int r, int s, int q) { return {{}, {}, 0, {z, r, s, q}}; }
ItemLocal codigo(qint64 c, const char *nome) { return {{}, u8(nome), c, {}}; }

} // namespace

// The four manoeuvres each cover one duration case and one kind of link: 1 has a zone, a block and
// a neighbourhood, 2 a neighbourhood and a street, 3 a street, and 4 no link at all.
class ListagemManobras : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().DadosOperador = "OPERADORA MARIA";
        contas().exec("INSERT INTO Controle (cod_controle, Cidade, Tipo_Rota_Leit) VALUES (1, 'SANTA ROSA', '2')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'CENTRO', 1), "
                      "(2, 'JARDIM', 1)");
        contas().exec(u8("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro) VALUES "
                         "(10, 'RUA', 'DAS FLORES', 1), (12, 'RUA', 'AÇUDE', 2)"));
        // Two routes in the same quadrant, so the zone list has to show 7 once.
        contas().exec("INSERT INTO Rota_Leitura (quadrante_zona, sub_quadrante_rota, setor, quadra) VALUES "
                      "('7', 1, 1, 1), ('7', 2, 1, 2)");
        // Planned 09:00-11:00, executed 09:00-10:00, concluded, in zone 7.
        insere(1, "REDE ROMPIDA", "10/03/2024 09:00", "10/03/2024 11:00", "10/03/2024 09:00", "10/03/2024 10:00", 2,
               {{{{"7", 0, 0, 0}, kTipoQuadrante}, {{"7", 1, 1, 1}, kNivelQuadra}}, {1}, {}});
        // Never executed.
        insere(2, "TROCA DE REGISTRO", "11/03/2024 08:00", "12/03/2024 08:00", nullptr, nullptr, 0,
               {{}, {2}, {10}});
        // Planned for no time at all.
        insere(3, "VAZAMENTO", "12/03/2024 10:00", "12/03/2024 10:00", "12/03/2024 10:00", "12/03/2024 10:30", 1,
               {{}, {}, {12}});
        // Executed end before its start; reason and area longer than the work columns.
        insere(4, QString(200, 'M'), "13/03/2024 09:00", "13/03/2024 10:00", "13/03/2024 10:00", "13/03/2024 09:30", 1,
               {}, QString(160, 'A'));
        network::Registra();
    }
    void TearDown() override
    {
        // The window must go before the base tear-down; with none open this deletes null, which
        // does nothing.
        delete FrmCadManobra_Listagem::aberta();
        BancoTeste::TearDown();
    }
    // The year is always 2024, and the registration time and observation are the same for every
    // manoeuvre, so the printed lines can be foretold. The links go through GravaLigacoes, the
    // program's own writer, and not through inserts of the test's own.
    void insere(qint64 n, const QString &motivo, const char *ini, const char *fim, const char *iniExec,
                const char *fimExec, int situacao, const Ligacoes &l, const QString &area = "CENTRO")
    {
        req().exec("INSERT INTO Manobra (Cod_manobra, Ano, Dv, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, "
                   "DtInicioExec, DtFimExec, Situacao, Observacao, DtCadastro, Operador) "
                   "VALUES (?, 2024, ?, ?, ?, 'R-1', ?, ?, ?, ?, ?, 'OBS', ?, 'X')",
                   {n, DigitoManobra(n, 2024), motivo, area, quando(ini), quando(fim), quando(iniExec),
                    quando(fimExec), situacao, quando("01/03/2024 08:15")});
        GravaLigacoes(req(), n, l);
    }
    // The manoeuvre numbers of the work rows, in their order.
    QStringList listadas()
    {
        // campo09 begins with the number padded to five digits, so five characters identify a row.
        // A foreign row holding DA OUTRA reads as DA OU.
        QStringList out;
        for (const db::Row &r : req().query("SELECT campo09 FROM TEMPORARIOREQ6 ORDER BY indice"))
            out << r.textAt(0).left(5);
        return out;
    }
    QStringList auditorias()
    {
        // Reads the audit rows of operation 483 only, so entries of other operations cannot
        // disturb the counts.
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = 483"))
            out << r.textAt(0);
        return out;
    }
    qint64 linhasTemporario() { return req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ6").toLongLong(); }
    // Another workstation's attempt at the work table's lock row.
    bool outraPegaATrava(db::Connection &outra)
    {
        // The holder returned is a temporary that ends with this statement, so a successful
        // attempt gives the lock straight back and can be repeated. A database error is how the
        // lock is refused, and counts as false.
        try {
            return SeguraTabelaTrabalho(outra, "CTRL_TemporarioReq6") != nullptr;
        } catch (const db::Error &) {
            return false;
        }
    }
    void falhaNaTabelaDeTrabalho()
    {
        // Makes each insert into the work table fail with a text the tests can look for in the
        // message box. PostgreSQL needs a function behind the trigger, while SQLite takes the
        // statement in the trigger body.
        if (req().backend() == db::Backend::SQLite) {
            req().exec("CREATE TRIGGER falha_tmp BEFORE INSERT ON TEMPORARIOREQ6 BEGIN SELECT RAISE(ABORT, 'falha de "
                       "teste'); END");
        } else {
            req().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; "
                       "END $$ LANGUAGE plpgsql");
            req().exec("CREATE TRIGGER falha_tmp BEFORE INSERT ON TEMPORARIOREQ6 FOR EACH ROW EXECUTE FUNCTION "
                       "falha_teste()");
        }
    }
    void tiraFalha()
    {
        // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept it.
        req().exec("DROP TRIGGER falha_tmp" + QString(req().backend() == db::Backend::SQLite ? "" : " ON TEMPORARIOREQ6"));
    }
};

TEST_F(ListagemManobras, EachFilterAloneAndTogetherListsItsManoeuvresAndDescribesItself)
{
    auto previsto = [](const char *a, const char *b) {
        FiltrosListagem f;
        f.porPrevisto = true;
        f.previstoInicial = a;
        f.previstoFinal = b;
        return f;
    };
    FiltrosListagem exec;
    exec.porExecucao = true;
    // The same day at both ends must still find manoeuvre 3, executed from 10:00 to 10:30 on that
    // day.
    exec.execInicial = exec.execFinal = "12/03/2024";
    FiltrosListagem cancelado;
    cancelado.porSituacao = true;
    cancelado.situacao = "CANCELADO";
    FiltrosListagem zonas, rotas, bairros, ruas, bairroERua;
    zonas.locais.zonas = {zona("7")};
    rotas.locais.rotas = {rota("7", 1, 1, 1)};
    rotas.tipoRotaLeit = 2;
    bairros.locais.bairros = {codigo(1, "CENTRO")};
    ruas.locais.logradouros = {codigo(10, "DAS FLORES")};
    // Manoeuvre 1 has the neighbourhood and manoeuvre 2 has the street, but none has both. Filters
    // of different kinds are joined with AND, so this pair must list nothing.
    bairroERua.locais.bairros = bairros.locais.bairros;
    bairroERua.locais.logradouros = ruas.locais.logradouros;
    // The period alone would take in all four manoeuvres; the situation and the neighbourhood each
    // narrow it to manoeuvre 1.
    FiltrosListagem juntos = previsto("10/03/2024", "13/03/2024");
    juntos.porSituacao = true;
    juntos.situacao = u8("CONCLUÍDO");
    juntos.locais.bairros = bairros.locais.bairros;
    // Each case gives the description expected in the heading and the numbers expected in the work
    // table. In the planned period 11/03 to 12/03, manoeuvre 2 ends on 12/03 at 08:00 and 3 is
    // planned at 10:00 that day, so both need the last day counted to its end.
    const struct {
        const char *caso;
        FiltrosListagem f;
        QString descricao;
        QStringList listadas;
    } casos[] = {
        {"planned day", previsto("10/03/2024", "10/03/2024"), u8("Dt Previsto: 10/03/2024 à 10/03/2024"), {"00001"}},
        {"planned, last day whole", previsto("11/03/2024", "12/03/2024"), u8("Dt Previsto: 11/03/2024 à 12/03/2024"),
         {"00002", "00003"}},
        {"executed", exec, u8("Dt exec: 12/03/2024 à 12/03/2024"), {"00003"}},
        {"situation", cancelado, u8("Situação: CANCELADO"), {"00003", "00004"}},
        {"zone", zonas, "Quadrante/Zona (7)", {"00001"}},
        {"route at block level", rotas, "Roteiro: (7 - 01 - 01 - 01)", {"00001"}},
        {"neighbourhood", bairros, "Bairro: (CENTRO)", {"00001"}},
        {"street", ruas, "Logradouro: (DAS FLORES)", {"00002"}},
        {"neighbourhood and street", bairroERua, "Bairro: (CENTRO); Logradouro: (DAS FLORES)", {}},
        {"together", juntos, u8("Dt Previsto: 10/03/2024 à 13/03/2024; Situação: CONCLUÍDO; Bairro: (CENTRO)"),
         {"00001"}},
    };
    for (const auto &c : casos) {
        // Valida_FiltrosListagem gives something that tests false when it has no objection to the
        // filters.
        EXPECT_FALSE(Valida_FiltrosListagem(c.f)) << c.caso;
        const FiltroListagem f = Monta_FiltroListagem(c.f);
        EXPECT_EQ(f.descricao, c.descricao) << c.caso;
        // Values travel bound, never in the text.
        EXPECT_FALSE(f.condicao.contains("2024") || f.condicao.contains("CENTRO") || f.condicao.contains("'7'"))
            << c.caso;
        // The table is not emptied between cases, so each filling must replace the rows of the one
        // before, or the lists would pile up.
        PreencheListagem(req(), f);
        EXPECT_EQ(listadas(), c.listadas) << c.caso;
    }
    EXPECT_EQ(Monta_FiltroListagem(juntos).condicao,
              "(DtInicioPrevisto >= ? AND DtFimPrevisto < ?) AND Situacao = ? AND Cod_manobra IN (SELECT Cod_manobra "
              "FROM Manobra_bairro WHERE Cod_bairro IN (?))");
    // The binds stand in the order of the question marks. The final date 13/03 becomes midnight of
    // 14/03 compared with less-than, which takes in the whole last day, and the situation travels
    // as its position in the list, 2.
    EXPECT_EQ(Monta_FiltroListagem(juntos).binds,
              (db::Binds{QDateTime(QDate(2024, 3, 10), QTime(0, 0)), QDateTime(QDate(2024, 3, 14), QTime(0, 0)), 2,
                         qint64(1)}));
}

// Manoeuvre 3 is concluded on another workstation while the listing of the
// cancelled ones runs: the rows are the manoeuvres the listing read at its
// start, numbered without a gap (PostgreSQL let a later statement see the
// change; SQLite makes the change wait).
TEST_F(ListagemManobras, TheRowsAreTheManoeuvresReadAtTheStartWhateverChangesMeanwhile)
{
    FiltrosListagem filtros;
    filtros.porSituacao = true;
    // Position 1 is CANCELADO, the situation of manoeuvres 3 and 4.
    filtros.situacao = Situacoes()[1];
    const FiltroListagem f = Monta_FiltroListagem(filtros);
    SegundaEstacao b(params);
    int total = 0;
    // The statement text marks the point of the filling at which the other station's change is let
    // in. If parou were false the two would never have overlapped, and the rest would prove
    // nothing.
    const Intercalado r = intercala(
        b, "INSERT INTO TEMPORARIOREQ6", [&] { total = PreencheListagem(req(), f); },
        [&] {
            Manobra m = *LeManobra(req(), 3);
            // Position 2 takes manoeuvre 3 out of the filter. A listing that read the manoeuvres
            // again after this point would lose it.
            m.situacao = 2;
            AlteraManobra(req(), m, {}, {"X", "p", "j"});
        });
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    // Total, rows and highest index must agree: two manoeuvres, with 0000000002 as the last index.
    // A gap in the numbering would show as a higher maximum.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(listadas(), (QStringList{"00003", "00004"}));
    EXPECT_EQ(req().scalar("SELECT MAX(indice) FROM TEMPORARIOREQ6").toString(), "0000000002");
    // Shows that the change did take effect in the end and that the listing kept its rows in spite
    // of it.
    EXPECT_EQ(req().scalar("SELECT Situacao FROM Manobra WHERE Cod_manobra = 3").toInt(), 2);
}

TEST_F(ListagemManobras, TheWorkRowsCarryTheDurationsAsTheOldServerCountedThem)
{
    // A filter with nothing chosen has no condition to apply, so all four manoeuvres are listed.
    PreencheListagem(req(), Monta_FiltroListagem({}));
    const db::Rows r = req().query("SELECT indice, campo09, campo04, campo05, valor06, valor07, valor08, valor01, "
                                   "campo10, campo01, campo02, campo06, campo07 FROM TEMPORARIOREQ6 ORDER BY indice");
    // Stops the test here when a row is missing, since the lines below index the rows directly.
    ASSERT_EQ(r.size(), 4);
    // The figures are in minutes, and the variation is planned less executed: manoeuvre 1 has 120
    // and 60, so 60 and 50 percent, and manoeuvre 3 has 0 and 30, so -30. A plan of zero minutes
    // gives 0 percent, with no division by it. Manoeuvre 4, whose executed end comes before its
    // start, has 0 for executed, variation and percentage alike, and yet keeps its two dates in
    // the row.
    const struct {
        const char *indice, *execIni, *execFim;
        int previsto, executado, variacao, percentual;
        const char *situacao;
    } esperado[] = {
        {"0000000001", "10/03/2024 09:00", "10/03/2024 10:00", 120, 60, 60, 50, "CONCLUÍDO"},
        {"0000000002", "-", "-", 1440, 0, 1440, 0, "EM EXECUÇÃO"},
        {"0000000003", "12/03/2024 10:00", "12/03/2024 10:30", 0, 30, -30, 0, "CANCELADO"},
        {"0000000004", "13/03/2024 10:00", "13/03/2024 09:30", 60, 0, 0, 0, "CANCELADO"},
    };
    for (int i = 0; i < 4; ++i) {
        const auto &e = esperado[i];
        EXPECT_EQ(r[i].textAt(0), e.indice);
        EXPECT_EQ(r[i].textAt(2), e.execIni) << i;
        EXPECT_EQ(r[i].textAt(3), e.execFim) << i;
        EXPECT_EQ(r[i].integerAt(4), e.previsto) << i;
        EXPECT_EQ(r[i].integerAt(5), e.executado) << i;
        EXPECT_EQ(r[i].integerAt(6), e.variacao) << i;
        // Both sides are turned into Dinheiro, so the percentage compares by amount however the
        // driver hands the column over.
        EXPECT_EQ(db::Dinheiro::deVariant(r[i].at(7)), db::Dinheiro::deInteiro(e.percentual)) << i;
        EXPECT_EQ(r[i].textAt(8), u8(e.situacao)) << i;
    }
    EXPECT_EQ(r[0].textAt(1), NumeroManobra(1, 2024, DigitoManobra(1, 2024)));
    EXPECT_EQ(r[0].textAt(9), "01/03/2024 08:15");
    EXPECT_EQ(r[0].textAt(10), "10/03/2024 09:00");
    // Reason and area cut to the work columns' 150 characters.
    EXPECT_EQ(r[3].textAt(11), QString(147, 'M') + "...");
    EXPECT_EQ(r[3].textAt(12), QString(147, 'A') + "...");

}

TEST_F(ListagemManobras, DurationsCountTheMinuteBoundariesCrossedWhateverTheSeconds)
{
    // The seeded manoeuvres would otherwise mix with the cases, which are matched to the rows by
    // position.
    req().exec("DELETE FROM Manobra");
    const QDate d(2024, 3, 10);
    // Whole minutes on the clock are counted, not elapsed seconds: 09:00:59 to 09:01:00 is one
    // second but crosses one boundary, so 1, while 09:00:00 to 09:00:59 crosses none, so 0. The
    // last case spans 366 days, or 527040 minutes.
    const struct {
        QTime ini, fim;
        int diaFim;
        int previsto;
    } casos[] = {{QTime(9, 0, 59), QTime(9, 1, 0), 0, 1},
                 {QTime(9, 0, 0), QTime(9, 0, 59), 0, 0},
                 {QTime(23, 30), QTime(0, 30), 1, 60},
                 {QTime(10, 0), QTime(10, 0), 366, 366 * 1440}};
    int n = 0;
    // The insert names no executed dates, so the columns keep their default. The running number
    // fixes the order in which the rows are read back.
    for (const auto &c : casos)
        req().exec("INSERT INTO Manobra (Cod_manobra, Ano, Dv, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, "
                   "Situacao, DtCadastro, Operador) VALUES (?, 2024, 0, 'M', '', '', ?, ?, 0, ?, 'X')",
                   {++n, QDateTime(d, c.ini), QDateTime(d.addDays(c.diaFim), c.fim), QDateTime(d, c.ini)});
    PreencheListagem(req(), Monta_FiltroListagem({}));
    const db::Rows r = req().query("SELECT valor06, valor07, valor08, campo04 FROM TEMPORARIOREQ6 ORDER BY indice");
    ASSERT_EQ(r.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].integerAt(0), casos[i].previsto) << i;
        // Never executed (the base date): nothing executed, the whole plan as variation.
        EXPECT_EQ(r[i].integerAt(1), 0) << i;
        EXPECT_EQ(r[i].integerAt(2), casos[i].previsto) << i;
        EXPECT_EQ(r[i].textAt(3), "-") << i;
    }
}

TEST_F(ListagemManobras, TheWindowRefusesEachIncompleteFilterWithItsMessage)
{
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::Abre();
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra - Listagem");
    // Each case fills one filter wrongly and expects one message, the box that gets the focus and
    // the boxes left empty. A null focus means that the focus is not checked. The dates include
    // days and months that do not exist, such as 31/02 and month 13, beside blank and reversed
    // ones.
    const struct {
        int previsto; // 0 unticked, 1 ticked
        const char *pIni, *pFim;
        int exec;
        const char *eIni, *eFim;
        int situacao;
        const char *mensagem;
        const char *foco;
        const char *vazias; // boxes emptied, by their first letters
    } casos[] = {
        {1, "", "10/03/2024", 0, "", "", 0, "Digite a data inicial prevista para a impressão do relatório.",
         "MskDataInicial", ""},
        {1, "32/03/2024", "10/03/2024", 0, "", "", 0, "Data inicial prevista inválida para a impressão do relatório.",
         "MskDataInicial", "i"},
        {1, "10/03/2024", "", 0, "", "", 0, "Digite a data final prevista para a impressão do relatório.",
         "MskDataFinal", "f"},
        {1, "10/03/2024", "10/13/2024", 0, "", "", 0, "Data final prevista inválida para a impressão do relatório.",
         "MskDataFinal", "f"},
        {1, "11/03/2024", "10/03/2024", 0, "", "", 0,
         "Data inicial prevista é maior que a data final para a impressão do relatório.", "MskDataInicial", "if"},
        {0, "", "", 1, "", "10/03/2024", 0, "Digite a data inicial de execução para a impressão do relatório.",
         "mskDataInicialExec", "i"},
        {0, "", "", 1, "31/02/2024", "10/03/2024", 0,
         "Data inicial de execução inválida para a impressão do relatório.", "mskDataInicialExec", "i"},
        {0, "", "", 1, "10/03/2024", "", 0, "Digite a data final de execução para a impressão do relatório.",
         "mskDataFinalExec", "f"},
        {0, "", "", 1, "10/03/2024", "00/00/2024", 0, "Data final de execução inválida para a impressão do relatório.",
         "mskDataFinalExec", "f"},
        {0, "", "", 1, "11/03/2024", "10/03/2024", 0,
         "Data inicial de execução é maior que a data final para a impressão do relatório.", "mskDataInicialExec",
         "if"},
        {0, "", "", 0, "", "", 1, "Selecione uma Situação para a impressão do relatório.", nullptr, ""},
        {0, "", "", 0, "", "", 0, "Nenhuma filtro selecionado. Verifique!!!", nullptr, ""},
    };
    for (const auto &c : casos) {
        // The tick boxes are set before the date texts, because unticking empties the boxes of
        // that filter.
        f->chkPorDataPrevisto->setChecked(c.previsto);
        f->MskDataInicial->setText(c.pIni);
        f->MskDataFinal->setText(c.pFim);
        f->chkPorDataExec->setChecked(c.exec);
        f->mskDataInicialExec->setText(c.eIni);
        f->mskDataFinalExec->setText(c.eFim);
        f->chkPorSituacao->setChecked(c.situacao);
        // With -1 no situation is chosen, which is what the situation case must be refused for.
        f->cmbSituacao->setCurrentIndex(-1);
        // A new recorder for each case, so the count below covers this click alone.
        caixa::Roteiro r;
        f->cmdImprimir->click();
        ASSERT_EQ(r.quantas(), 1) << c.mensagem;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        if (c.foco) {
            ASSERT_TRUE(f->focusWidget()) << c.mensagem;
            EXPECT_EQ(f->focusWidget()->objectName(), c.foco) << c.mensagem;
        }
        const QString vazias(c.vazias);
        // The letters i and f stand for the initial and final box of whichever period the case
        // ticks. Cases that tick neither period have no letters, so the pair picked for them does
        // not matter.
        QLineEdit *ini = c.previsto ? f->MskDataInicial : f->mskDataInicialExec;
        QLineEdit *fim = c.previsto ? f->MskDataFinal : f->mskDataFinalExec;
        if (vazias.contains('i')) {
            // The input mask keeps its separators, so an emptied date box reads as two slashes and
            // not as an empty text.
            EXPECT_EQ(ini->text(), "//") << c.mensagem;
        }
        if (vazias.contains('f')) {
            EXPECT_EQ(fim->text(), "//") << c.mensagem;
        }
    }
    // After all the refusals nothing may have been written: validation comes before both the
    // filling and the audit.
    EXPECT_EQ(linhasTemporario(), 0);
    EXPECT_TRUE(auditorias().isEmpty());

    // Unticking empties the boxes of the filter.
    f->chkPorDataPrevisto->setChecked(true);
    f->MskDataInicial->setText("10/03/2024");
    // click() also emits the clicked signal, as a user's click would, which setChecked does not.
    f->chkPorDataPrevisto->click();
    EXPECT_EQ(f->MskDataInicial->text(), "//");
    f->chkPorDataExec->setChecked(true);
    f->mskDataFinalExec->setText("10/03/2024");
    f->chkPorDataExec->click();
    EXPECT_EQ(f->mskDataFinalExec->text(), "//");
    f->chkPorSituacao->setChecked(true);
    f->cmbSituacao->setCurrentIndex(1);
    f->chkPorSituacao->click();
    EXPECT_EQ(f->cmbSituacao->currentIndex(), -1);
}

TEST_F(ListagemManobras, ALongDescriptionIsCutInTheRowsAndWholeInTheAuditAndThePrintShowsTheRows)
{
    // Twelve long neighbourhood names make a description over 300 characters.
    for (int i = 0; i < 12; ++i) {
        // Each name has 26 characters, so twelve of them come to 312 before any separator. The
        // apostrophe is there for the replacement checked in the work row.
        const QString nome = QString("D'AVILA %1 ").arg(i, 2, 10, QChar('0')) + QString(15, QChar('A' + i));
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (?, ?, 1)", {20 + i, nome});
        // Even turns go to manoeuvre 1 and odd ones to manoeuvre 2, so the listing must hold those
        // two, each once, though each matches six of the chosen neighbourhoods.
        req().exec("INSERT INTO Manobra_bairro (Cod_manobra, Cod_bairro) VALUES (?, ?)", {1 + i % 2, 20 + i});
    }
    // Opened only after the neighbourhoods are in the database, so that its list can show them.
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::Abre();
    for (int i = 0; i < f->locais->lstBairros->count(); ++i)
        f->locais->lstBairros->item(i)->setSelected(f->locais->lstBairros->item(i)->text().startsWith("D'AVILA"));
    const QString descricao = Monta_FiltroListagem(f->filtros()).descricao;
    ASSERT_GT(descricao.size(), 300);
    caixa::Roteiro r;
    // No declines sending the file straight to the printer; the run still goes on to the end,
    // unlike with Cancel.
    r.responde(caixa::No);
    f->cmdImprimir->click();
    EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       u8("Término da impressão")}));
    EXPECT_EQ(listadas(), (QStringList{"00001", "00002"}));
    const QString memo = req().scalar("SELECT Memo01 FROM TEMPORARIOREQ6 WHERE indice = '0000000001'").toString();
    // The row holds the first 249 characters and three dots, 252 in all, with apostrophes turned
    // into underscores. The audit below keeps the full text and its apostrophes, in capitals.
    EXPECT_EQ(memo, QString(descricao.left(249)).replace('\'', '_') + "...");
    EXPECT_EQ(auditorias(), QStringList{u8("Impressão de listagem de manobra - Filtros: ").toUpper() + descricao.toUpper()});
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra - Listagem");
    EXPECT_FALSE(f->ProgressBar1->isVisible());

    const QString dump = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(dump.contains("Listagem de manobras")) << dump.toStdString();
    // The heading is taken from the work row, so the page shows the shortened description.
    EXPECT_TRUE(dump.contains("Filtros: " + memo)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(NumeroManobra(1, 2024, DigitoManobra(1, 2024)) +
                              u8(" | 01/03/2024 08:15 | REDE ROMPIDA | CENTRO | R-1 | 10/03/2024 09:00 | 10/03/2024 11:00 "
                                 "| 10/03/2024 09:00 | 10/03/2024 10:00 | CONCLUÍDO")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains("OBS | 120 | 60 | 60 | 50%")) << dump.toStdString();
    // Minutes are printed with a dot for thousands: the 1440 of the work row becomes 1.440.
    EXPECT_TRUE(dump.contains("OBS | 1.440 | 0 | 1.440 | 0%")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("Manobras: 2")) << dump.toStdString();
    EXPECT_LT(dump.indexOf("REDE ROMPIDA"), dump.indexOf("TROCA DE REGISTRO"));

    // The lock went with the run.
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    EXPECT_TRUE(outraPegaATrava(*outra));
}

TEST_F(ListagemManobras, CancelAtTheQuestionLeavesTheTableAndTheLockAloneAndWritesNoAudit)
{
    // A row left by another workstation serves as the witness: any filling would replace it.
    req().exec("INSERT INTO TEMPORARIOREQ6 (indice, campo09) VALUES ('0000000001', 'DA OUTRA')");
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::Abre();
    f->chkPorSituacao->setChecked(true);
    f->cmbSituacao->setCurrentText("CANCELADO");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    f->cmdImprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    // Asked before the lock: the other workstation's rows stay.
    EXPECT_EQ(listadas(), QStringList{"DA OU"});
    EXPECT_TRUE(auditorias().isEmpty());
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    EXPECT_TRUE(outraPegaATrava(*outra));

    // Nothing found: the notice alone, no question, the table and the lock left alone.
    f->chkPorSituacao->setChecked(false);
    f->cmbSituacao->setCurrentIndex(-1);
    f->chkPorDataExec->setChecked(true);
    f->mskDataInicialExec->setText("01/01/2020");
    f->mskDataFinalExec->setText("02/01/2020");
    // Clears what was recorded for the first click, so the next check sees the notice alone.
    r.limpa();
    f->cmdImprimir->click();
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro a ser impresso."});
    // The count is still that of the foreign row, so a search without finds ends before the table
    // is emptied.
    EXPECT_EQ(linhasTemporario(), 1);
    EXPECT_TRUE(outraPegaATrava(*outra));
}

// The situation box at its first entry is a choice like any other: it and a
// later entry each print their manoeuvres under a heading that names them.
TEST_F(ListagemManobras, TheFirstSituationIsAChoice)
{
    // fora is the reason of a manoeuvre in another situation, which must not appear on the page.
    struct Caso {
        int indice;
        const char *situacao;
        QStringList manobras;
        const char *motivo, *fora;
    };
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::Abre();
    f->chkPorSituacao->click();
    // Index 0 is the case at risk, since a test for a value above zero would take it for no
    // choice; index 2 shows that a later entry behaves the same way.
    for (const Caso &c : {Caso{0, "EM EXECUÇÃO", {"00002"}, "TROCA DE REGISTRO", "REDE ROMPIDA"},
                          Caso{2, "CONCLUÍDO", {"00001"}, "REDE ROMPIDA", "TROCA DE REGISTRO"}}) {
        SCOPED_TRACE(c.situacao);
        f->cmbSituacao->setCurrentIndex(c.indice);
        ASSERT_EQ(f->cmbSituacao->currentText(), u8(c.situacao));
        caixa::Roteiro r;
        r.responde(caixa::No);
        f->cmdImprimir->click();
        // Two boxes mean the question and the closing notice. A refusal for want of a situation
        // would show one box only.
        ASSERT_EQ(r.quantas(), 2) << r.textos().join("|").toStdString();
        // The mask keeps the three lowest bits of the style, so any other bits set in it do not
        // affect the comparison.
        EXPECT_EQ(r.caixas()[0].estilo & 7, 3) << "the print question";
        EXPECT_EQ(listadas(), c.manobras);
        const QString dump = f->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(dump.contains(u8("Filtros: Situação: ") + u8(c.situacao))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(c.motivo)) << dump.toStdString();
        EXPECT_FALSE(dump.contains(c.fora)) << dump.toStdString();
    }
}

TEST_F(ListagemManobras, AnotherWorkstationIsRefusedTheLockOnlyWhileARunFillsAndPrintsNeverWhileABoxWaits)
{
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    req().exec("INSERT INTO TEMPORARIOREQ6 (indice, campo09) VALUES ('0000000001', 'DA OUTRA')");
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::Abre();
    f->chkPorSituacao->setChecked(true);
    f->cmbSituacao->setCurrentText("CANCELADO");
    {
        // Held by the other workstation: refused through the translator, the table untouched.
        auto deles = SeguraTabelaTrabalho(*outra, "CTRL_TemporarioReq6");
        caixa::Roteiro r;
        // The first answer goes to the printer question and the second to the error box. The
        // question comes even though the lock is taken, because the lock is asked for after it.
        r.responde(caixa::No).responde(caixa::Cancel);
        f->cmdImprimir->click();
        ASSERT_EQ(r.quantas(), 2);
        EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
        EXPECT_EQ(req().scalar("SELECT campo09 FROM TEMPORARIOREQ6").toString(), "DA OUTRA");
    }
    {
        // Neither the printer question nor "Término da impressão" waits with
        // the lock held: another workstation takes it meanwhile.
        caixa::Roteiro r;
        QStringList recusadas;
        // Runs as each box is shown and tries the lock from the other connection at that moment.
        // Texts of boxes during which it was refused are collected, so a failure names the box.
        r.aoMostrar([&](const caixa::Registro &c) {
            if (!outraPegaATrava(*outra))
                recusadas << c.texto;
        });
        r.responde(caixa::No);
        f->cmdImprimir->click();
        EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                           u8("Término da impressão")}));
        EXPECT_TRUE(recusadas.isEmpty()) << recusadas.join("|").toStdString();
        EXPECT_EQ(listadas(), (QStringList{"00003", "00004"}));
        EXPECT_TRUE(outraPegaATrava(*outra));
    }
    {
        // A failing run leaves the table as it was and frees the lock before its box.
        falhaNaTabelaDeTrabalho();
        f->cmbSituacao->setCurrentText(u8("CONCLUÍDO"));
        caixa::Roteiro r;
        bool recusada = false;
        // Tries the lock only at the error box. The count and text checked below make sure that
        // this box did appear, as the flag alone would stay false without it.
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.contains("falha de teste"))
                recusada = !outraPegaATrava(*outra);
        });
        r.responde(caixa::No).responde(caixa::Cancel);
        f->cmdImprimir->click();
        ASSERT_EQ(r.quantas(), 2);
        EXPECT_TRUE(r.ultima().texto.contains("falha de teste")) << r.ultima().texto.toStdString();
        EXPECT_FALSE(recusada);
        // These are the rows of the successful run before this one: the failed filling must undo
        // its emptying of the table too.
        EXPECT_EQ(listadas(), (QStringList{"00003", "00004"}));
        EXPECT_TRUE(outraPegaATrava(*outra));
        tiraFalha();
    }
    // Of the three runs only the successful one left an audit entry; neither the refused lock nor
    // the failed filling wrote one.
    EXPECT_EQ(auditorias().size(), 1);
}

TEST_F(ListagemManobras, TheMenuEntryOpensTheWindowWithTheZoneAndRouteTabsHidden)
{
    // Works through the action registered by network::Registra() in the set-up, so it also checks
    // that the menu entry is wired to the window.
    ASSERT_TRUE(executaAcao("mnuManobraListagem"));
    FrmCadManobra_Listagem *f = FrmCadManobra_Listagem::aberta();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->locais->lstBairros->count(), 2);
    EXPECT_EQ(f->locais->nivel(), kNivelQuadra);
    // isVisibleTo asks whether the panel would show if the window did, so the result does not
    // depend on the window being on screen.
    EXPECT_FALSE(f->locais->PnlOpcoes->isVisibleTo(f));
    // The zone list is filled even though its panel is hidden, and the two routes of quadrant 7
    // make one entry.
    EXPECT_EQ(f->locais->lstQuadranteZona->count(), 1);
}
