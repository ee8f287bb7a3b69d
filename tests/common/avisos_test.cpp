/*
 * Checks the warnings raised before work on a connection: arrears, active debt, notes, debt
 * titling, carried-over bills and the bill remark. The tests seed rows in the accounts and request
 * databases through the fixture's helpers, call one rule and check what it returns. Where a rule
 * may open a box, a caixa::Roteiro is set up first with the answer it is to give, and afterwards
 * tells how many boxes came up and what the last one said. Dates are counted from today through
 * hojeMais, so the expected results do not age.
 */
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/regras.h"
#include "schema/esquema.h"
#include "regras_test.h"

using namespace rq;
using namespace rqtest;

class Avisos : public RegrasTeste {
protected:
    // The note is dated 30 days back, so its validity, screens and connection decide whether it
    // shows. A null QVariant for validade stores the note without an end date.
    void nota(qint32 cod, const QString &telas, const QVariant &validade, const QString &texto, int assunto = 1)
    {
        insere(contas(), "Notas_Usuario",
               {{"Cod_Ligacao", cod}, {"Cod_assunto", assunto}, {"Descricao", texto}, {"Telas", telas},
                {"Data", hojeMais(-30)}, {"Id_Operador", "ATEND"}, {"DtValidade_Nota", validade}});
    }
};

// The question is put together from the situation, the arrears and the active debt. Situation N
// adds nothing by itself, so without debts there is no question and the rule returns true.
TEST_F(Avisos, QuestionBySituationAndDebts)
{
    const QString atencao = QString::fromUtf8("Atenção...! Este usuário ");
    const QString mesmoDoc = QString::fromUtf8(" (possui débito em outras ligações com o mesmo CPF/RG/CNPJ)");
    struct Caso {
        const char *situacao;
        bool propria, outraMesmoDoc, dividaAtiva;
        QString pergunta; // empty: no question
    };
    // A debt of connection 2 alone counts as arrears of connection 1. With situation N the
    // same-document text goes with it; with D that text appears when connection 1 owes as well.
    const Caso casos[] = {
        {"N", false, false, false, {}},
        {"D", false, false, false, atencao + QString::fromUtf8("está Cortado por FPG. Deseja Prosseguir ?")},
        {"P", false, false, false, atencao + QString::fromUtf8("está Desligado à Pedido. Deseja Prosseguir ?")},
        {"C", false, false, false, atencao + QString::fromUtf8("está Cancelado. Deseja Prosseguir ?")},
        {"D", false, true, false, atencao + QString::fromUtf8("está Cortado por FPG e possui contas em atraso. Deseja Prosseguir ?")},
        {"N", false, true, false, atencao + QString::fromUtf8("possui contas em atraso") + mesmoDoc + ". Deseja Prosseguir ?"},
        {"D", true, true, false, atencao + QString::fromUtf8("está Cortado por FPG e possui contas em atraso") + mesmoDoc + ". Deseja Prosseguir ?"},
        {"N", true, false, true, atencao + QString::fromUtf8("possui contas em atraso e em Dív. Ativa. Deseja Prosseguir ?")},
        {"P", false, false, true, atencao + QString::fromUtf8("está Desligado à Pedido e possui contas em atraso em Dív. Ativa. Deseja Prosseguir ?")},
    };
    controle();
    // The RG is empty on both users, so the CPF is what links the two connections.
    usuario(1, {{"doc_cic", "11122233344"}, {"doc_rg", ""}});
    usuario(2, {{"doc_cic", "11122233344"}, {"doc_rg", ""}});
    int n = 0;
    for (const Caso &c : casos) {
        // Debts left from the case before would change the wording, so both tables are emptied
        // while the two users stay.
        contas().exec("DELETE FROM Espelho_conta");
        contas().exec("DELETE FROM DA_DividaAtiva");
        if (c.propria)
            conta(1, "202401", "10.00", hojeMais(-60));
        if (c.outraMesmoDoc)
            conta(2, "202401", "10.00", hojeMais(-60));
        if (c.dividaAtiva)
            inscricao(1, "050", "202001");
        // A new script starts the box count at zero. The Yes is queued even where no question is
        // expected.
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        EXPECT_TRUE(Verifica_SituacaoLigacao(1, QString::fromLatin1(c.situacao))) << n;
        if (c.pergunta.isEmpty()) {
            EXPECT_EQ(r.quantas(), 0) << n;
        } else {
            // Stops the test if no box came up, because ultima() is read next.
            ASSERT_EQ(r.quantas(), 1) << n;
            EXPECT_EQ(r.ultima().texto, c.pergunta) << n << ": " << r.ultima().texto.toStdString();
            EXPECT_EQ(r.ultima().estilo, 292);
            EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
        }
        ++n;
    }
}

// The blank documents of the two users are equal as text, yet the overdue bill of connection 2
// must not reach connection 1. An inscription with code 010 raises nothing, while 050 in the test
// above does.
TEST_F(Avisos, BlankDocumentsNeverLinkConnectionsAndInactiveInscriptionsDoNotCount)
{
    controle();
    usuario(1, {{"doc_rg", "  "}, {"doc_cic", ""}});
    usuario(2, {{"doc_rg", "  "}, {"doc_cic", ""}});
    conta(2, "202401", "10.00", hojeMais(-60));
    inscricao(1, "010", "202001");
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_SituacaoLigacao(1, "N"));
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Avisos, OverdueLimitFollowsTheLastUpdatedBatchLessTheMargin)
{
    EXPECT_EQ(LimiteAtraso().date(), QDate(1899, 12, 30)); // no parameter row: nothing is overdue
    controle("202005", "202005", 3);
    // With a parameter row but no batch the limit is today, and the margin of 3 days is not taken
    // off.
    EXPECT_EQ(LimiteAtraso(), hojeMais(0));
    lote(hojeMais(-5), "1", 1);
    lote(hojeMais(-1), "0", 2);
    // The batch of yesterday is marked "0" and is passed over. The one marked "1" gives -5, less
    // the margin of 3, so -8.
    EXPECT_EQ(LimiteAtraso(), hojeMais(-8));
    usuario(1);
    conta(1, "202401", "10.00", hojeMais(-7)); // due after the limit: not yet overdue
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_SituacaoLigacao(1, "N"));
    EXPECT_EQ(r.quantas(), 0);
    // A bill due on the limit itself is overdue: -8 raises the question that -7 did not. The No
    // then makes the rule return false.
    conta(1, "202312", "10.00", hojeMais(-8));
    r.responde(caixa::No);
    EXPECT_FALSE(Verifica_SituacaoLigacao(1, "N"));
    EXPECT_EQ(r.quantas(), 1);
}

TEST_F(Avisos, NotesValidTodayForTheScreenAreShownEvenAfterNo)
{
    controle();
    usuario(1);
    conta(1, "202401", "10.00", hojeMais(-60));
    insere(contas(), "Notas_Assunto", {{"Cod_assunto", 1}, {"Assunto", "COBRANCA  "}});
    // The screen is found inside a longer list of names, and the next note shows that case does
    // not matter. The zero date means no end.
    nota(1, "FrmX Requerimentos FrmY", kDataZeroServidor, "sem prazo");
    nota(1, "requerimentos", hojeMais(0), "vale hoje");
    nota(1, "Requerimentos", hojeMais(-1), "venceu ontem");
    nota(1, "Requerimentos", QVariant(), "validade vazia"); // saved empty: no end
    nota(1, "Consulta", kDataZeroServidor, "outra tela");
    nota(2, "Requerimentos", kDataZeroServidor, "outra ligacao");
    caixa::Roteiro r;
    r.responde(caixa::No);
    EXPECT_FALSE(Verifica_SituacaoLigacao(1, "N"));
    // Two boxes: the question about the arrears, answered No, and then the notes.
    ASSERT_EQ(r.quantas(), 2);
    // One line for each note that passes, with \r\n between them and none after the last; the
    // blanks after the topic are dropped. The note that ended yesterday, the one for Consulta and
    // the one of connection 2 stay out.
    EXPECT_EQ(r.ultima().texto, "* (COBRANCA) - sem prazo\r\n* (COBRANCA) - vale hoje\r\n* (COBRANCA) - validade vazia");
    EXPECT_EQ(r.ultima().estilo, 64);
}

// The result tells whether the connection is a titling record; the mode decides when a box
// explains it. Mode 0 shows one for a titling record, mode 1 for a connection that is not one, and
// mode 2 stays silent for connection 6.
TEST_F(Avisos, DebtTitlingRecordByMode)
{
    insere(contas(), "DadosAdicionaisUsuario14", {{"Cod_Ligacao", 5}, {"Cod_Ligacao_Orig", 0}});
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_TitulacaoDebitos(5, 0));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!\rNão será possível realizar essa operação."));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_TRUE(Verifica_TitulacaoDebitos(5, 1));
    EXPECT_FALSE(Verifica_TitulacaoDebitos(6, 0));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_FALSE(Verifica_TitulacaoDebitos(6, 1));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Essa ligação não é um cadastro de TITULAÇÃO DE DÉBITOS!"));
    EXPECT_FALSE(Verifica_TitulacaoDebitos(6, 2));
    EXPECT_EQ(r.quantas(), 2);
}

// No parameter row is stored, which would put LimiteAtraso() in 1899. A bill due yesterday still
// counts, so this rule measures against today and not against that limit.
TEST_F(Avisos, DebtsOfAnyConnectionWithTheSameCPF)
{
    usuario(1, {{"doc_cic", "11122233344"}});
    // The blanks stored after the CPF must not break the match.
    usuario(2, {{"doc_cic", "11122233344  "}});
    conta(1, "202405", "10.00", hojeMais(0)); // due today: not yet
    EXPECT_FALSE(Verifica_DebitosCPF(1, "11122233344"));
    EXPECT_FALSE(Verifica_DebitosCPF(1, "   "));
    conta(2, "202401", "10.00", hojeMais(-1));
    EXPECT_TRUE(Verifica_DebitosCPF(1, "11122233344"));
    // Status B takes the bill out of the debts, so the row added by guiaDA has to turn the answer
    // true by itself.
    contas().exec("UPDATE Espelho_conta SET situacao = 'B' WHERE cod_ligacao = 2");
    EXPECT_FALSE(Verifica_DebitosCPF(1, "11122233344"));
    guiaDA(2, hojeMais(-3));
    EXPECT_TRUE(Verifica_DebitosCPF(1, "11122233344"));
}

TEST_F(Avisos, PreviousDebtsLineForTypesWithTheDebtsSection)
{
    // tipo_os is read in pairs of digits: 0214 holds sections 02 and 14, and 14 is the one that
    // brings the line. 0141 holds 01 and 41.
    for (auto [cod, secoes] : {std::pair{1, "0214"}, std::pair{2, "00"}, std::pair{3, "0203"}, std::pair{4, "0141"}})
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", cod}, {"tipo_os", secoes}});
    conta(7, "202401", "10.00", hojeMais(-20));
    conta(7, "202402", "10.00", hojeMais(-50), "B");
    guiaDA(7, hojeMais(-40));
    // The earliest open due date wins. The bill at -50 has status B and is skipped, so -40 comes
    // before -20.
    const QString esperado = QString::fromUtf8("* Possui débito a partir de ") + hojeMais(-40).toString("dd/MM/yyyy");
    EXPECT_EQ(Verifica_DebitosAnteriores(1, 7), esperado);
    EXPECT_EQ(Verifica_DebitosAnteriores(2, 7), "");
    EXPECT_EQ(Verifica_DebitosAnteriores(3, 7), "");
    EXPECT_EQ(Verifica_DebitosAnteriores(4, 7), ""); // "14" across two sections is not the section
    EXPECT_EQ(Verifica_DebitosAnteriores(9, 7), "");
    EXPECT_EQ(Verifica_DebitosAnteriores(1, 0), "");
    EXPECT_EQ(Verifica_DebitosAnteriores(1, 8), "");
}

TEST_F(Avisos, ActiveDebtInscriptionFoundInAMonthClosingCopy)
{
    controle("202012");
    // A closing copy of May 2020 (it goes with the test's own folder or database).
    schema::criaBancos(params, "CC052020", "REQ052020");
    {
        // The connection to the copy ends with this block, before the rule looks the guide up
        // there.
        db::Connection copia(params, "REQ052020", {});
        copia.open();
        insere(copia, "espelho_conta",
               {{"num_requerimento", 15}, {"data_ref_requerimento", "202004"}, {"tipo", 5}, {"indice", 1},
                {"valor", "30.00"}, {"situacao", "Z"}});
    }
    // Guide 16 is stored in the live database alone, guide 15 in the copy alone, and guide 17
    // nowhere.
    insere(req(), "espelho_conta",
           {{"num_requerimento", 16}, {"data_ref_requerimento", "202012"}, {"tipo", 5}, {"indice", 1},
            {"valor", "30.00"}, {"situacao", "Z"}});
    // One month is empty and 201901 has no copy created here; going through them must not open a
    // box.
    for (const char *mes : {"", "201901", "202005", "202101"})
        inscricao(1, "020", mes);
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_InscricaoDividaAtiva(1, false, 15, "202004"));
    EXPECT_FALSE(Verifica_InscricaoDividaAtiva(1, true, 15, "202004"));
    EXPECT_TRUE(Verifica_InscricaoDividaAtiva(1, false, 16, "202012")); // the live database for the current month
    EXPECT_FALSE(Verifica_InscricaoDividaAtiva(1, false, 17, "202004"));
    EXPECT_EQ(r.quantas(), 0);
}

// The result is 0, with id filled in, for a notice that is not cancelled, carries a name and has
// an open bill among its guides. Otherwise it is -1 and id keeps what it held.
TEST_F(Avisos, CarriedOverBillWithOpenGuides)
{
    // Leaves a single notice in the table, differing between calls in its modification and name
    // alone.
    auto arraste = [&](const QString &modif, const QString &notif) {
        contas().exec("DELETE FROM ContaArraste");
        insere(contas(), "ContaArraste",
               {{"cod_ligacao", 9}, {"data_proc", "202403"}, {"Tipo", 6}, {"Indice", 2}, {"Dt_Emissao", hojeMais(-5)},
                {"situacao", "0"}, {"Nome_Notif", notif}, {"modificacao", modif}});
    };
    insere(contas(), "contaarraste_guias",
           {{"cod_ligacao", 9}, {"data_proc", "202403"}, {"indice", 2}, {"tipo", 6}, {"tipo_reg", 0}, {"origem", 0},
            {"data_ref", "202401"}, {"IndiceReq", 0}, {"Num_Guia", 0}});
    conta(9, "202401", "10.00", hojeMais(-60));
    QString id = "antes";
    arraste("", "JOSE");
    EXPECT_EQ(Verifica_ContaArraste(9, id), 0);
    // Kind 6, index 02 and connection 00009, then the month before the year: 202403 becomes
    // 032024.
    EXPECT_EQ(id, "60200009.032024");
    id = "antes";
    arraste("ALTERADO; CANCELADO", "JOSE");
    EXPECT_EQ(Verifica_ContaArraste(9, id), -1);
    arraste("", "  ");
    EXPECT_EQ(Verifica_ContaArraste(9, id), -1);
    arraste("", "JOSE");
    contas().exec("UPDATE Espelho_conta SET situacao = 'B'");
    EXPECT_EQ(Verifica_ContaArraste(9, id), -1);
    EXPECT_EQ(id, "antes");

    // An undated notice is not the latest on either backend.
    arraste("", "JOSE");
    contas().exec("UPDATE Espelho_conta SET situacao = '0'");
    // Dt_Emissao is left out and stays null, and database engines differ on whether nulls sort
    // first or last.
    insere(contas(), "ContaArraste",
           {{"cod_ligacao", 9}, {"data_proc", "202312"}, {"Tipo", 0}, {"Indice", 1}, {"situacao", "0"},
            {"Nome_Notif", "JOSE"}, {"modificacao", ""}});
    EXPECT_EQ(Verifica_ContaArraste(9, id), 0);
    EXPECT_EQ(id, "60200009.032024");
}

// The remark comes out once ControleTelas holds S for index 13 of CONTROLE. It is trimmed and
// closed with a full stop and a blank; connection 0 and one without a user row give empty text.
TEST_F(Avisos, BillNoteOnlyWhenRequestsCarryIt)
{
    usuario(3, {{"obs_conta", " LIGACAO COM VAZAMENTO  "}});
    EXPECT_EQ(Busca_ObsConta(3), "");
    insere(contas(), "ControleTelas",
           {{"Sistema", estado().Sistema_Requerimento}, {"tela", "CONTROLE"}, {"Indice", 13}, {"valor", "S"}});
    EXPECT_EQ(Busca_ObsConta(3), "LIGACAO COM VAZAMENTO. ");
    EXPECT_EQ(Busca_ObsConta(0), "");
    EXPECT_EQ(Busca_ObsConta(4), "");
}
