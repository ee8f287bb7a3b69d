/*
 * Drives two support forms, one that moves a batch cover and its slips to a new batch and one that
 * subtracts slips and money from a cover, and compares the message boxes and table rows they
 * leave. SetUp seeds the current database; closed-month tests seed a copy with the same rows.
 * Forms are filled as a user would type, then the update button is clicked. The box script gathers
 * the texts shown, so it has to be emptied between runs in one test. The concurrency test calls
 * the move function directly, against a write-off on a second connection.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "finance/writeoff/lancamento.h"
#include "schema/esquema.h"
#include "support/batch/capa_lote.h"
#include "support/batch/frmsuportetecnico04.h"
#include "support/batch/frmsuportetecnico06.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "harness/local_brasil.h"
#include "harness/textos.h"

#include <QLineEdit>
#include <QPushButton>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

// Payment day of batch 3; the seeds derive the other dates from it by adding days.
const QDateTime kDia(QDate(2025, 1, 20), QTime(0, 0));

// A batch as it is typed into the form's boxes: the date is bare digits (20012025 for 20/01/2025),
// and an empty string leaves that box blank.
struct Lote4 {
    const char *data, *banco, *agencia, *lote;
};

} // namespace

// Processing month 02/2025. Batch 20/01/2025-001-0010-03 holds two slips;
// batch 21/01/2025-001-0010-04 one; banks 1/10 and 2/20 are registered.
class CapaLote : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().NomeExecutavel = "requerimento";
        // 202501 as the last closed month makes 02/2025 the current month and 01/2025 a closed
        // one, which is what the tests' two month values rely on.
        contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202501')");
        // Both the old bank and the destination bank have to be registered, otherwise a move to
        // 2/20 would stop at the bank check.
        for (const auto &[b, a] : {std::pair{1, 10}, std::pair{2, 20}})
            contas().exec("INSERT INTO banco (cod_banco, cod_agencia) VALUES (?, ?)", {b, a});
        semeia(req(), "REQUERIM");
        // These covers in the accounts database are separate from the ones semeia writes: 5 slips
        // and 500 here, against 2 and 200 for batch 3 there. The adjustment tests read these.
        for (int lote : {3, 4})
            contas().exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, "
                          "Valor_lote) VALUES (?, ?, 1, 10, ?, 5, 500)",
                          {kDia.addDays(lote - 3), kDia.addDays(lote - 1), lote});
    }
    // Takes the connection and database name so that the current database and a closing copy can
    // get identical rows, which lets a test compare the two directly.
    static void semeia(db::Connection &c, const QString &r)
    {
        // Batch 3 is paid on 20/01 and credited on 22/01, with 2 slips worth 200; batch 4 is paid
        // on 21/01 and credited on 23/01, with 1 slip worth 100.
        for (int lote : {3, 4})
            c.exec("INSERT INTO " + c.tableName(r, "capa_lote") +
                       " (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote) VALUES (?, ?, 1, "
                       "10, ?, ?, ?)",
                   {kDia.addDays(lote - 3), kDia.addDays(lote - 1), lote, 5 - lote, (5 - lote) * 100});
        // Integer division sets the payment day: indice / 3 is 0 for slips 1 and 2 (20/01, batch
        // 3) and 1 for slip 3 (21/01, batch 4).
        for (int indice : {1, 2, 3})
            c.exec("INSERT INTO " + c.tableName(r, "espelho_conta") +
                       " (Num_requerimento, Data_ref_requerimento, Tipo, Indice, situacao, Dt_pagto, dt_credito, "
                       "Cod_banco, Cod_agencia, lote) VALUES (42, '202501', 5, ?, 'B', ?, ?, 1, 10, ?)",
                   {indice, kDia.addDays(indice / 3), kDia.addDays(2), indice < 3 ? 3 : 4});
    }
    // Covers and slips of a request database, as text.
    QStringList quadro(db::Connection &c, const QString &r)
    {
        // Covers come first, by batch number, then slips by index, so tests can address a row by
        // position. The cover's value and the slip's request number are left out of the text.
        QStringList out;
        for (const db::Row &l : c.query("SELECT dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia FROM " +
                                        c.tableName(r, "capa_lote") + " ORDER BY lote NULLS FIRST"))
            out << "capa " + l.wallClockAt(0).toString("dd/MM/yyyy") + " " + l.wallClockAt(1).toString("dd/MM/yyyy") +
                       QString(" %1 %2 %3 %4").arg(l.integerAt(2)).arg(l.integerAt(3)).arg(l.integerAt(4)).arg(l.integerAt(5));
        for (const db::Row &l : c.query("SELECT Indice, Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote FROM " +
                                        c.tableName(r, "espelho_conta") + " ORDER BY Indice NULLS FIRST"))
            out << QString("guia %1 ").arg(l.integerAt(0)) + l.wallClockAt(1).toString("dd/MM/yyyy") + " " +
                       l.wallClockAt(2).toString("dd/MM/yyyy") +
                       QString(" %1 %2 %3").arg(l.integerAt(3)).arg(l.integerAt(4)).arg(l.integerAt(5));
        return out;
    }
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(); }
    void move(const char *mes, const Lote4 &de, const Lote4 &para)
    {
        // A new form for each move, so nothing typed or loaded in the previous attempt carries
        // over.
        f.reset(new FrmSuporteTecnico04);
        f->MskData_Ref->setText(mes);
        f->MskDt_pagto_Atual->setText(de.data);
        f->MskCod_Banco_Atual->setText(de.banco);
        f->MskCod_Agencia_Atual->setText(de.agencia);
        f->MskLote_atual->setText(de.lote);
        f->MskDt_pagto->setText(para.data);
        f->MskCod_banco->setText(para.banco);
        f->MskCod_agencia->setText(para.agencia);
        f->MskLote->setText(para.lote);
        f->CmdAtualizar->click();
    }
    std::unique_ptr<FrmSuporteTecnico04> f;
    caixa::Roteiro roteiro;
};

// The destination is free in the seed: bank 2/20 is registered but no batch 5 exists.
const Lote4 kLote3{"20012025", "001", "0010", "03"}, kNovo{"25012025", "002", "0020", "05"};

TEST_F(CapaLote, AMoveInTheCurrentMonthTakesTheCoverAndItsSlipsAndAudits)
{
    move("022025", kLote3, kNovo);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Final de atualização.")});
    // Batch 4 sorts before the moved batch 5 and stays as seeded. The moved cover and its slips
    // take the new payment date as credit date too, so the credit of 22/01 becomes 25/01.
    EXPECT_EQ(quadro(req(), "REQUERIM"),
              (QStringList{"capa 21/01/2025 23/01/2025 1 10 4 1", "capa 25/01/2025 25/01/2025 2 20 5 2",
                           "guia 1 25/01/2025 25/01/2025 2 20 5", "guia 2 25/01/2025 25/01/2025 2 20 5",
                           "guia 3 21/01/2025 22/01/2025 1 10 4"}));
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE Operacao = 366").toString(),
              QString("DATA REF.: 02/2025, LOTE ATUAL: 20/01/2025-001-0010-03 NOVO: 25/01/2025-002-0020-05"));
}

TEST_F(CapaLote, AMoveInAClosedMonthTakesTheCopyAndTheCurrentDatabase)
{
    schema::criaBancos(params, "CC012025", "REQ012025");
    // The copy gets its own connection, so its rows are read apart from the current database.
    db::Connection copia(params, "REQ012025", "CC012025");
    copia.open();
    semeia(copia, "REQ012025");
    move("012025", kLote3, kNovo);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Final de atualização.")});
    // Both databases started out equal, so equality alone would also hold if neither had moved;
    // the next check pins the moved cover.
    EXPECT_EQ(quadro(copia, "REQ012025"), quadro(req(), "REQUERIM"));
    EXPECT_EQ(quadro(req(), "REQUERIM").at(1), "capa 25/01/2025 25/01/2025 2 20 5 2");
    // Two databases changed, yet the move is audited once.
    EXPECT_EQ(auditorias(), 1);
}

TEST_F(CapaLote, AMissingOldAUsedOrTheSameNewBatchAndAnUnknownBankMoveNothing)
{
    schema::criaBancos(params, "CC012025", "REQ012025");
    db::Connection copia(params, "REQ012025", "CC012025");
    copia.open();
    semeia(copia, "REQ012025");
    // Batch 6 only in the copy: the current database would be moved unchecked.
    copia.exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia) VALUES (?, ?, 2, "
               "20, 6, 0)",
               {kDia, kDia});
    // Taken after batch 6 goes into the copy, so that row has to survive the refusals as well.
    const QStringList antes = quadro(req(), "REQUERIM"), copiaAntes = quadro(copia, "REQ012025");
    // Old batch missing, new batch taken by another, new equal to old, then batch 6 of the copy as
    // the old and as the new one.
    const struct {
        const char *mes;
        Lote4 de, para;
        const char *mensagem;
    } casos[] = {
        {"022025", {"20012025", "001", "0010", "09"}, kNovo, "Capa de lote não encontrada. Verifique...!"},
        {"022025", kLote3, {"21012025", "001", "0010", "04"}, "Lote NOVO já utilizado. Verifique...!"},
        {"022025", kLote3, kLote3, "Lote NOVO já utilizado. Verifique...!"},
        {"012025", {"20012025", "002", "0020", "06"}, kNovo, "Capa de lote não encontrada. Verifique...!"},
        {"012025", kLote3, {"20012025", "002", "0020", "06"}, "Lote NOVO já utilizado. Verifique...!"},
    };
    for (const auto &c : casos) {
        roteiro.limpa();
        move(c.mes, c.de, c.para);
        EXPECT_EQ(roteiro.textos(), (QStringList{u8(c.mensagem), "Processo interrompido...!"})) << c.de.lote;
    }
    // These last three stop with a single box, without the interruption message that follows the
    // refusals above. One blank part is enough to count as a batch not informed.
    roteiro.limpa();
    move("022025", kLote3, {"25012025", "003", "0020", "05"});
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Cód. de banco/agência NOVO não cadastrado. Verifique...!")});
    roteiro.limpa();
    move("022025", kLote3, {"25012025", "002", "", "05"});
    EXPECT_EQ(roteiro.textos(), QStringList{u8("É necessário informar o lote novo. Verifique...!")});
    roteiro.limpa();
    move("022025", {"", "001", "0010", "03"}, kNovo);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("É necessário informar o lote atual. Verifique...!")});
    EXPECT_EQ(quadro(req(), "REQUERIM"), antes);
    EXPECT_EQ(quadro(copia, "REQ012025"), copiaAntes);
    EXPECT_EQ(auditorias(), 0);
}

// The new batch opened by another workstation's write-off after the move
// checked it was free: the move is refused with the in-use message and
// changes nothing (PostgreSQL: the cover's key clashed, a driver error).
// SQLite: the write-off waits for the move and enters its slip into the
// moved batch.
TEST_F(CapaLote, ANewBatchOpenedElsewhereMeanwhileRefusesTheMoveAsInUse)
{
    // An open slip of another request, with zero date, bank and batch, for the write-off to take
    // into batch 5.
    req().exec("INSERT INTO espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, situacao, "
               "Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote) VALUES (43, '202501', 5, 1, 10, '0', ?, ?, 0, 0, 0)",
               {kDataZeroServidor, kDataZeroServidor});
    const QStringList antes = quadro(req(), "REQUERIM");
    SegundaEstacao b(params);
    const LoteBanco de{QDate(2025, 1, 20), 1, 10, 3}, para{QDate(2025, 1, 25), 2, 20, 5};
    Movimento m = Movimento::Feito;
    baixa::Resultado entrou;
    // The pattern picks the move's update of the slips as the meeting point, whatever prefix the
    // table name carries; the second function is the other workstation's write-off.
    const Intercalado r = intercala(
        b, "UPDATE \\S*espelho_conta", [&] { m = AlteraCapaLote(req(), de, para, {}, "02/2025", "FrmSuporteTecnico04"); },
        [&] {
            entrou = baixa::InsereGuia(req(), baixa::Lote{para.dtPagto, 2, 20, 5}, baixa::ChaveGuia{5, 1, 43, "202501"},
                                       1, db::Dinheiro::deInteiro(10));
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    // Under PostgreSQL the write-off gets through during the move; under SQLite it has to wait for
    // the move to end.
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(entrou.gravou) << entrou.mensagem.toStdString();
    QStringList esperado = antes;
    const QString livre = "guia 1 01/01/1900 01/01/1900 0 0 0", entrada = "guia 1 25/01/2025 25/01/2025 2 20 5";
    esperado.replace(esperado.indexOf(livre), entrada);
    if (usaPostgres()) {
        EXPECT_EQ(m, Movimento::NovoEmUso);
        esperado << "capa 25/01/2025 25/01/2025 2 20 5 1";
    } else {
        EXPECT_EQ(m, Movimento::Feito);
        esperado = QStringList{"capa 21/01/2025 23/01/2025 1 10 4 1", "capa 25/01/2025 25/01/2025 2 20 5 2",
                               "guia 1 25/01/2025 25/01/2025 2 20 5", "guia 2 25/01/2025 25/01/2025 2 20 5",
                               "guia 3 21/01/2025 22/01/2025 1 10 4", entrada};
    }
    // Two slips share index 1 (requests 42 and 43), and the query does not order such ties, so
    // both lists are sorted before comparing.
    QStringList depois = quadro(req(), "REQUERIM");
    depois.sort();
    esperado.sort();
    EXPECT_EQ(depois, esperado);
    EXPECT_EQ(auditorias(), 1); // the move's, or the write-off's new batch

}

// Reuses the batch fixture for the adjustment form, whose effect shows on the accounts database's
// cover of batch 3 (5 slips, 500).
class AjusteLote : public CapaLote {
protected:
    // The workstation writes money the Brazilian way.
    LocalBrasil local;
    // Empties the script before the click and joins the texts shown, so an unexpected second box
    // would make the comparison fail.
    QString ajusta(const Lote4 &l, const char *qtde, const char *valor)
    {
        FrmSuporteTecnico06 j;
        j.MskDt_pagto_Atual->setText(l.data);
        j.MskCod_Banco_Atual->setText(l.banco);
        j.MskCod_Agencia_Atual->setText(l.agencia);
        j.MskLote_atual->setText(l.lote);
        j.MskQtdeGuias->setText(qtde);
        j.TxtValorGuias->setText(valor);
        roteiro.limpa();
        j.CmdAtualizar->click();
        return roteiro.textos().join(" / ");
    }
    QString capa()
    {
        const db::Row r = contas().query("SELECT Qtde_guia, Valor_lote FROM capa_lote WHERE lote = 3").front();
        // The value is rendered with a point and two decimals, unlike the comma typed into the
        // form.
        return QString::number(r.integerAt(0)) + " " + db::Dinheiro::deVariant(r.at(1)).texto(2);
    }
};

TEST_F(AjusteLote, TheCoverLosesTheCountAndValueAndCentsAreMoney)
{
    // The adjustments add up: 5 - 2 = 3 slips and 500 - 150 = 350, then 3 - 1 = 2 and 350 - 0.50 =
    // 349.50.
    EXPECT_EQ(ajusta(kLote3, "2", "150,00"), u8("Final de atualização."));
    EXPECT_EQ(capa(), "3 350.00");
    EXPECT_EQ(ajusta(kLote3, "1", "0,50"), u8("Final de atualização."));
    EXPECT_EQ(capa(), "2 349.50");
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(AjusteLote, ZeroBlankTooMuchAndAMissingCoverAreRefusedWithoutSuccess)
{
    const QString falta = u8("É necessário informar a quantidade/valor das guias. Verifique...!");
    // The last two cases go just past the cover's limits: 6 slips against 5, and 500,01 against
    // 500.
    const struct {
        const char *qtde, *valor;
        QString mensagem;
    } casos[] = {
        {"0", "10,00", falta},
        {"1", "0,00", falta},
        {"", "10,00", falta},
        {"1", "", falta},
        {"6", "10,00", u8("A quantidade ou o valor das guias é maior que o do lote. Verifique...!")},
        {"1", "500,01", u8("A quantidade ou o valor das guias é maior que o do lote. Verifique...!")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ajusta(kLote3, c.qtde, c.valor), c.mensagem) << c.qtde << " " << c.valor;
    EXPECT_EQ(ajusta({"20012025", "001", "0010", "09"}, "1", "1,00"), u8("Capa de lote não encontrada. Verifique...!"));
    // No such batch exists at bank 3 either, so this also shows that the bank check answers before
    // the cover lookup.
    EXPECT_EQ(ajusta({"20012025", "003", "0010", "03"}, "1", "1,00"),
              u8("Cód. de banco/agência não cadastrado. Verifique...!"));
    EXPECT_EQ(capa(), "5 500.00");
}

TEST_F(AjusteLote, TheValueBoxShowsMoneyAndRefusesAnythingElse)
{
    FrmSuporteTecnico06 j;
    j.TxtValorGuias->setText("1234,5");
    // The handler is called directly, as the form is never shown and no focus changes.
    j.TxtValorGuias_LostFocus();
    EXPECT_EQ(j.TxtValorGuias->text(), "1.234,50");
    j.TxtValorGuias->setText("1,2,3");
    j.TxtValorGuias_LostFocus();
    // The script was not emptied after the first value, so a single text also shows that 1234,5
    // was accepted without a box.
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Valor inválido.")});
    EXPECT_EQ(j.TxtValorGuias->text(), "");
}
