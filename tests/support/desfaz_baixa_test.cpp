#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/reserva.h"
#include "registers/cadservico.h"
#include "schema/esquema.h"
#include "support/batch/capa_lote.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "support/convencoes.h"
#include "harness/textos.h"
#include "support/writeoff/desfaz_baixa.h"
#include "support/writeoff/frmsuportetecnico03.h"

#include <QLineEdit>
#include <QPushButton>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

// Slip 5/01 of request 42 of 01/2025, check digit 7.
const char *const kGuia = "501000420120257";
const QDateTime kPagto(QDate(2025, 1, 20), QTime(0, 0));

} // namespace

// The processing month is 02/2025 (01/2025 closed); slip 5/01 of request 42 of 01/2025 was written
// off in batch 20/01/2025-001-0010-03, beside instalment 02 of the same request.
class DesfazBaixaTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().NomeExecutavel = "requerimento";
        contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202501')");
        semeia(req(), "REQUERIM", "CONTAS", {"1", "2", "3"});
    }
    // The written-off slip and what goes with it, on a pair (current or a copy).
    static void semeia(db::Connection &c, const QString &r, const QString &k, const QStringList &servicos,
                       int situacao = 2)
    {
        auto t = [&](const QString &b, const char *tabela) { return c.tableName(b, tabela); };
        c.exec("INSERT INTO " + t(r, "requerimento") +
                   " (num_requerimento, data_ref_requerimento, situacao) VALUES (42, '202501', ?)",
               {situacao});
        c.exec("INSERT INTO " + t(r, "OS") +
               " (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao) VALUES (9, 2025, 42, '202501', '1')");
        for (int indice : {1, 2})
            c.exec("INSERT INTO " + t(r, "espelho_conta") +
                       " (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, situacao, dv_guia, Dt_pagto, "
                       "dt_credito, Cod_banco, Cod_agencia, lote, sequencia) VALUES (42, '202501', 5, ?, 100, 'B', ?, "
                       "?, ?, 1, 10, 3, ?)",
                   {indice, indice == 1 ? 7 : 4, kPagto, kPagto.addDays(2), indice});
        const QMap<QString, QString> estados{{"1", "B"}, {"2", "X"}, {"3", "b"}};
        for (const QString &s : servicos)
            c.exec("INSERT INTO " + t(r, "faturamento") +
                       " (num_requerimento, data_ref_requerimento, cod_servico, Tipo, Indice, situacao, valor, "
                       "complemento) VALUES (42, '202501', ?, 5, 1, ?, ?, ?)",
                   {s.toInt(), estados.value(s), s.toInt() * 10, "SERV " + s});
        c.exec("INSERT INTO " + t(r, "capa_lote") +
                   " (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote) VALUES (?, ?, 1, 10, 3, "
                   "5, 500)",
               {kPagto, kPagto.addDays(2)});
        for (int indice : {1, 2})
            c.exec("INSERT INTO " + t(k, "ContasPagas") +
                       " (cod_ligacao, num_guia, data_ref, tipo, indice, valor) VALUES (77, 42, '202501', 5, ?, 100)",
                   {indice});
    }
    // Everything the undo may touch on a pair, as text.
    QStringList quadro(db::Connection &c, const QString &r, const QString &k)
    {
        QStringList out;
        auto linhas = [&](const QString &sql) {
            for (const db::Row &l : c.query(sql)) {
                QStringList cols;
                for (int i = 0; i < l.size(); ++i)
                    cols << l.textAt(i);
                out << cols.join("|");
            }
        };
        linhas("SELECT Indice, situacao, Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote, sequencia FROM " +
               c.tableName(r, "espelho_conta") + " ORDER BY Indice NULLS FIRST");
        linhas("SELECT cod_servico, situacao, CAST(valor AS INTEGER), complemento FROM " + c.tableName(r, "faturamento") +
               " ORDER BY cod_servico NULLS FIRST");
        linhas("SELECT 'REQ', situacao FROM " + c.tableName(r, "requerimento"));
        linhas("SELECT 'OS', COUNT(*) FROM " + c.tableName(r, "OS"));
        linhas("SELECT Qtde_guia, CAST(Valor_lote AS INTEGER) FROM " + c.tableName(r, "capa_lote"));
        linhas("SELECT 'PAGA', indice FROM " + c.tableName(k, "ContasPagas") + " ORDER BY indice NULLS FIRST");
        return out;
    }
    QStringList atual() { return quadro(req(), "REQUERIM", "CONTAS"); }
    void registraServicos(std::initializer_list<int> codigos)
    {
        for (int s : codigos)
            req().exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (?, ?)", {s, "SERV " + QString::number(s)});
    }
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(); }
    // The closing copies of 01/2025, on a connection of their own.
    std::unique_ptr<db::Connection> criaCopias(const QStringList &servicos)
    {
        schema::criaBancos(params, "CC012025", "REQ012025");
        auto c = std::make_unique<db::Connection>(params, "REQ012025", "CC012025");
        c->open();
        semeia(*c, "REQ012025", "CC012025", servicos);
        return c;
    }
    void desfaz(const char *mes, const char *guia)
    {
        f.reset(new FrmSuporteTecnico03);
        f->MskData_Ref->setText(mes);
        f->MskNum_Guia->setText(guia);
        f->CmdAtualizar->click();
    }
    std::unique_ptr<FrmSuporteTecnico03> f;
    caixa::Roteiro roteiro;
};

TEST_F(DesfazBaixaTeste, ACurrentMonthUndoOpensTheSlipAndTakesItOutOfItsBatchAndPaidRows)
{
    const QStringList antes = atual();
    desfaz("022025", kGuia);
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("Final de atualização.\n\nATENÇÃO...! É muito importante")));
    const db::Row s = req().query("SELECT situacao, dt_pagto, dt_credito, cod_banco, cod_agencia, lote, sequencia FROM "
                                  "espelho_conta WHERE Indice = 1")
                          .front();
    EXPECT_EQ(s.text("situacao"), "0");
    EXPECT_EQ(s.dateTime("dt_pagto"), kDataZeroServidor);
    EXPECT_EQ(s.dateTime("dt_credito"), kDataZeroServidor);
    for (const char *col : {"cod_banco", "cod_agencia", "lote", "sequencia"})
        EXPECT_EQ(s.integer(col), 0) << col;
    const QStringList depois = atual();
    EXPECT_EQ(depois.at(1), antes.at(1)); // instalment 02 stays written off
    EXPECT_EQ(depois.mid(2), (QStringList{"1|1|10|SERV 1", "2|I|20|SERV 2", "3|2|30|SERV 3", "REQ|1", "OS|0", "4|400",
                                          "PAGA|2"}));
    const db::Rows a = contas().query("SELECT Operacao, Auditoria FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.front().integerAt(0), 365);
    EXPECT_EQ(a.front().textAt(1), u8("DATA REF.: 02/2025, NÚM. GUIA: 50100042.012025-7").toUpper());

    // The slip is no longer written off: a second undo finds nothing.
    roteiro.limpa();
    desfaz("022025", kGuia);
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Guia não encontrada. Verifique...!"), "Processo interrompido...!"}));
    EXPECT_EQ(atual(), depois);
    EXPECT_EQ(auditorias(), 1);
}

TEST_F(DesfazBaixaTeste, EveryRefusalChangesNothingAnywhereAndWritesNoAudit)
{
    const QStringList antes = atual();
    req().exec("UPDATE espelho_conta SET situacao = '0' WHERE Indice = 2");
    const QStringList antesAberta = atual();
    desfaz("022025", "502000420120254");
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Guia não encontrada. Verifique...!"), "Processo interrompido...!"}));
    EXPECT_EQ(atual(), antesAberta);
    req().exec("UPDATE espelho_conta SET situacao = 'B' WHERE Indice = 2");

    roteiro.limpa();
    desfaz("022025", "501000420120258");
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Dígito da guia incorreto. Verifique...!"), "Processo interrompido...!"}));
    EXPECT_EQ(roteiro.caixas().front().estilo, caixa::Critico);

    // A closed month whose copies are not there.
    roteiro.limpa();
    desfaz("122024", kGuia);
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_TRUE(roteiro.caixas().front().texto.contains("REQ122024")) << roteiro.caixas().front().texto.toStdString();
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido...!");

    const struct {
        int situacao;
        const char *pergunta;
    } perguntas[] = {
        {3, "Este requerimento está com OS emitida e esta OS será cancelada. Deseja prosseguir?"},
        {4, "Este requerimento está com OS realizada e esta OS será cancelada. Deseja prosseguir?"},
        {5, "Este requerimento está enviado para o CC e este envio será cancelado. Deseja prosseguir?"},
        {6, "Este requerimento está concluído e será retornado para a situação de contas a pagar. Deseja prosseguir?"},
    };
    for (const auto &p : perguntas) {
        req().exec("UPDATE requerimento SET situacao = ?", {p.situacao});
        const QStringList comSituacao = atual();
        roteiro.limpa();
        roteiro.responde(caixa::No);
        desfaz("022025", kGuia);
        EXPECT_EQ(roteiro.textos(), (QStringList{u8(p.pergunta), "Processo interrompido...!"})) << p.situacao;
        EXPECT_EQ(roteiro.caixas().front().estilo, caixa::SimNao);
        EXPECT_EQ(atual(), comSituacao) << p.situacao;
    }
    req().exec("UPDATE requerimento SET situacao = 2");
    EXPECT_EQ(atual(), antes);
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(DesfazBaixaTeste, ACancelledRequestGoesBackToPayWithoutAQuestionAndAYesGoesOn)
{
    req().exec("UPDATE requerimento SET situacao = 7");
    desfaz("022025", kGuia);
    EXPECT_EQ(roteiro.textos().size(), 1);
    EXPECT_EQ(req().scalar("SELECT situacao FROM requerimento").toInt(), 1);

    // Instalment 02 of a request whose work order was issued, agreed to.
    req().exec("UPDATE requerimento SET situacao = 3");
    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    desfaz("022025", "502000420120254");
    EXPECT_EQ(roteiro.quantas(), 2);
    EXPECT_EQ(req().scalar("SELECT situacao FROM requerimento").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ContasPagas").toInt(), 0);
}

TEST_F(DesfazBaixaTeste, AnEarlierMonthIsRepairedInItsCopiesAndItsLinesComeBackOnce)
{
    // The current database lost services 2 and 3 of the slip (a restored backup).
    req().exec("DELETE FROM faturamento WHERE cod_servico <> 1");
    registraServicos({1, 2, 3});
    auto copia = criaCopias({"1", "2", "3"});
    desfaz("012025", kGuia);
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    const QStringList naCopia = quadro(*copia, "REQ012025", "CC012025");
    EXPECT_EQ(naCopia.front().left(2), "1|");
    EXPECT_TRUE(naCopia.front().startsWith("1|0|")) << naCopia.front().toStdString();
    EXPECT_EQ(naCopia.mid(2), (QStringList{"1|1|10|SERV 1", "2|I|20|SERV 2", "3|2|30|SERV 3", "REQ|1", "OS|0",
                                           "4|400", "PAGA|2"}));
    const QStringList aqui = atual();
    EXPECT_TRUE(aqui.front().startsWith("1|0|")) << aqui.front().toStdString();
    EXPECT_EQ(aqui.mid(2), naCopia.mid(2));
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE Operacao = 365").toString(),
              u8("DATA REF.: 01/2025, NÚM. GUIA: 50100042.012025-7").toUpper());
}

TEST_F(DesfazBaixaTeste, AFailureInTheCurrentPairLeavesTheCopiesUntouched)
{
    auto copia = criaCopias({"1", "2", "3"});
    const QStringList copiaAntes = quadro(*copia, "REQ012025", "CC012025"), antes = atual();
    if (req().backend() == db::Backend::SQLite) {
        req().exec("CREATE TRIGGER falha_capa BEFORE UPDATE ON capa_lote BEGIN SELECT RAISE(ABORT, 'falha de teste'); "
                   "END");
    } else {
        req().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$ "
                   "LANGUAGE plpgsql");
        req().exec("CREATE TRIGGER falha_capa BEFORE UPDATE ON capa_lote FOR EACH ROW EXECUTE FUNCTION falha_teste()");
    }
    roteiro.responde(caixa::Cancel);
    desfaz("012025", kGuia);
    ASSERT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(roteiro.caixas().front().texto.contains("falha de teste"));
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido...!");
    EXPECT_EQ(quadro(*copia, "REQ012025", "CC012025"), copiaAntes);
    EXPECT_EQ(atual(), antes);
    EXPECT_EQ(auditorias(), 0);
}

// An undo while another workstation moves the slip's batch: both take the
// batch's cover before its slips, so the move waits for the undo and then
// moves the cover without the slip and the slip left in it (PostgreSQL: the
// undo held the slip and the move the cover, each waiting for the other, a
// deadlock).
TEST_F(DesfazBaixaTeste, AnUndoAndAMoveOfItsBatchAtOnceNeverDeadlock)
{
    SegundaEstacao b(params);
    Baixa feita = Baixa::NaoAchada;
    Movimento movida = Movimento::AtualNaoAchado;
    const Intercalado r = intercala(
        b, "UPDATE \\S*capa_lote SET qtde_guia",
        [&] { feita = DesfazBaixa(req(), *LeNumeroGuia(kGuia), std::nullopt, 2, "02/2025", "FrmSuporteTecnico03"); },
        [&] {
            movida = AlteraCapaLote(req(), {QDate(2025, 1, 20), 1, 10, 3}, {QDate(2025, 1, 25), 2, 20, 5}, {},
                                    "02/2025", "FrmSuporteTecnico04");
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(feita, Baixa::Desfeita);
    EXPECT_EQ(movida, Movimento::Feito);
    QStringList lotes;
    for (const db::Row &l : req().query("SELECT 'guia', indice, situacao, cod_banco, lote FROM espelho_conta UNION ALL "
                                        "SELECT 'capa', qtde_guia, '', cod_banco, lote FROM capa_lote ORDER BY 1, 2"))
        lotes << QString("%1 %2 %3 %4 %5").arg(l.textAt(0), l.textAt(1), l.textAt(2), l.textAt(3), l.textAt(4));
    EXPECT_EQ(lotes, (QStringList{"capa 4  2 5", "guia 1 0 0 0", "guia 2 B 2 5"}));
}

// An undo while another workstation takes the slip's lines and then the
// slip, in the program's order, without holding the request: the undo
// takes the lines before the batch cover and the slip too, so the other
// waits for it (PostgreSQL: the undo held the cover and the slip and then
// wanted the lines the other held, which waited for the slip: a deadlock).
TEST_F(DesfazBaixaTeste, AnUndoAndAWriterOfTheSlipsLinesAtOnceNeverDeadlock)
{
    SegundaEstacao b(params);
    Baixa feita = Baixa::NaoAchada;
    QStringList vistas;
    const Intercalado r = intercala(
        b, "UPDATE \\S*faturamento SET situacao = CASE",
        [&] { feita = DesfazBaixa(req(), *LeNumeroGuia(kGuia), std::nullopt, 2, "02/2025", "FrmSuporteTecnico03"); },
        [&] {
            const QString daGuia =
                " WHERE num_requerimento = 42 AND data_ref_requerimento = '202501' AND tipo = 5 AND indice = 1";
            const QString trava = req().dialect().forUpdate();
            db::Transaction t(req());
            for (const db::Row &l : req().query("SELECT cod_servico, situacao FROM faturamento" + daGuia +
                                                " ORDER BY cod_servico NULLS FIRST" + trava))
                vistas << l.textAt(0) + l.textAt(1);
            vistas << "guia " + req().query("SELECT situacao FROM espelho_conta" + daGuia + trava).front().textAt(0);
            t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(feita, Baixa::Desfeita);
    // The other read what the undo left.
    EXPECT_EQ(vistas, (QStringList{"11", "2I", "32", "guia 0"}));
}

// A cancellation of the request on another workstation (the panel's) while
// an undo writes: the undo holds the request before it decides, so the
// cancellation waits, finds the request changed (back to pay, its order
// gone) and says so (PostgreSQL, with the request read unheld: the
// cancellation went in first and the undo put the cancelled request back to
// pay).
TEST_F(DesfazBaixaTeste, ACancellationWhileAnUndoWritesWaitsAndFindsTheRequestChanged)
{
    SegundaEstacao b(params);
    Baixa feita = Baixa::NaoAchada;
    const Intercalado r = intercala(
        b, "^UPDATE \\S*requerimento SET situacao = '1'",
        [&] { feita = DesfazBaixa(req(), *LeNumeroGuia(kGuia), std::nullopt, 2, "02/2025", "FrmSuporteTecnico03"); },
        [&] { Cancela_Requerimento(42, "202501", false, "X", true); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(feita, Baixa::Desfeita);
    EXPECT_EQ(roteiro.textos(),
              QStringList{u8("O requerimento foi alterado em outra estação durante o cancelamento. Verifique...!")});
    EXPECT_EQ(req().scalar("SELECT situacao FROM requerimento").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 301").toInt(), 0);
}

// A closed month's undo brings back a line of a service deleted since (the
// current database had lost the line, so nothing named the service): the
// undo is refused naming the service, and nothing is written anywhere.
TEST_F(DesfazBaixaTeste, AnEarlierMonthsLineOfADeletedServiceStopsTheUndoNamingIt)
{
    req().exec("DELETE FROM faturamento WHERE cod_servico <> 1");
    registraServicos({1, 2});
    auto copia = criaCopias({"1", "2", "3"});
    const QStringList copiaAntes = quadro(*copia, "REQ012025", "CC012025"), antes = atual();
    desfaz("012025", kGuia);
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("O serviço 0003 da guia não está mais cadastrado: a baixa não pode ser desfeita sem "
                              "ele. Verifique...!"),
                           "Processo interrompido...!"}));
    EXPECT_EQ(roteiro.caixas().front().estilo, caixa::Critico);
    EXPECT_EQ(quadro(*copia, "REQ012025", "CC012025"), copiaAntes);
    EXPECT_EQ(atual(), antes);
    EXPECT_EQ(auditorias(), 0);
}

// A closed month's undo while another workstation deletes a service whose
// line the undo brings back: the delete waits for the undo and then finds
// the service in use (PostgreSQL deleted it, and the line came back naming
// no service).
TEST_F(DesfazBaixaTeste, AServiceDeletedWhileAnUndoBringsItsLineBackWaitsAndIsInUse)
{
    req().exec("DELETE FROM faturamento WHERE cod_servico <> 1");
    registraServicos({1, 2, 3});
    auto copia = criaCopias({"1", "2", "3"});
    SegundaEstacao b(params);
    QString recusa = "-";
    const Intercalado r = intercala(
        b, "^INSERT INTO \\S*faturamento", [&] { desfaz("012025", kGuia); },
        [&] {
            db::Reserva s(*estado().Conexao_Requerimento);
            if (registers::seguraServico(s, 2))
                recusa = registers::excluiServico(s, false, "t");
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("Final de atualização.")));
    EXPECT_EQ(recusa, "Faturamento");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM servico").toInt(), 3);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM faturamento").toInt(), 3);
}

TEST_F(DesfazBaixaTeste, EmptyBoxesAreRefusedAndNoClosingRecordDisablesTheUpdate)
{
    desfaz("", kGuia);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("É necessário informar a data ref. da baixa. Verifique...!")});
    roteiro.limpa();
    desfaz("022025", "");
    EXPECT_EQ(roteiro.textos(), QStringList{u8("É necessário informar o número da guia. Verifique...!")});
    EXPECT_EQ(f->MskData_Ref->text(), "02/2025");

    contas().exec("DELETE FROM Controle");
    FrmSuporteTecnico03 semMes;
    EXPECT_FALSE(semMes.CmdAtualizar->isEnabled());
    EXPECT_EQ(ValorMesReferencia(semMes.MskData_Ref), "");
}
