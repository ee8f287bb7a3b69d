#include "common/caixa.h"
#include "finance/bank/fila.h"
#include "remessa_teste.h"
#include "harness/intercalacao.h"
#include "harness/plano.h"

#include <QRegularExpression>

namespace rb = rq::banco;

namespace {

class RemessaBaixa : public rqtest::RemessaTeste {
protected:
    void SetUp() override
    {
        RemessaTeste::SetUp();
        controle("INSTALACAO", 3, "S"); // the write-off file ignores the numeric notice
        db::Transaction t(contas());
        ASSERT_EQ(rb::Forma_Lote(contas(), rb::CondicaoPendente({}), {}, opcoes().momento).NumArq, 1);
        t.commit();
    }
    bool baixa(int &numArq, QString &nome, bool copia = false)
    {
        return rb::GeraRemessaBaixa_CNAB240(pasta.path(), numArq, nome, "FrmEnvioFichaComRegistro", copia, 0, opcoes());
    }
};

} // namespace

TEST_F(RemessaBaixa, TwoSentSlipsGiveAWriteOffFileAndANeverSentSlipStaysPending)
{
    enfileira(0, 0, 1234, "202404", "9", QDate(2024, 4, 1), QDate(2024, 4, 20), "0000050424", 1);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(baixa(numArq, nome));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(nome, "BCR_CANCEL_20240315_102030_000002.REM");
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_baixa.rem")), "");
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = 2"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0 AND GuiaCodBarras = '0000050424'"
                    " AND TipoEnvio = 1"),
              1);
}

// What the rebuild from the sent slips makes of each sent slip.
TEST_F(RemessaBaixa, TheRebuildMakesOneCopyPerDistinctSentSlipWhoseBillIsStillOpen)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    const QDate e(2024, 3, 1), v(2024, 3, 20);
    // Sent three times alike (batches made up above any real one): one copy.
    for (int i = 1; i <= 3; ++i)
        enfileira(0, 0, 1234, "202403", "150.75", e, v, "0000010324", 1, 100 + i);
    // Paid ("B") and gone: none.
    conta(2, "202403", "0000600324", "10", "B");
    enfileira(0, 0, 2, "202403", "10", e, v, "0000600324", 1, 101);
    enfileira(0, 0, 3, "202403", "10", e, v, "0000700324", 1, 101);
    // Two due dates: two copies.
    contas().exec("INSERT INTO Usuario (cod_ligacao, nome, end_imo) VALUES (4, 'ANA', 1)");
    conta(4, "202403", "0000800324", "20");
    enfileira(0, 0, 4, "202403", "20", e, v, "0000800324", 1, 101);
    enfileira(0, 0, 4, "202403", "20", e, v.addDays(5), "0000800324", 1, 102);
    // A request's instalment 2 takes its own value.
    req().exec("INSERT INTO Espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, dt_venc, situacao,"
               " GuiaCodBarras) VALUES (77, '202403', 5, 2, 33.5, ?, '0', '0000900324')",
               {v});
    enfileira(5, 2, 77, "202403", "1", e, v, "0000900324", 1, 101);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(baixa(numArq, nome)) << r.textos().join("|").toStdString();
    const db::Rows novas = contas().query("SELECT Num_guia, Indice, ValorGuia, TipoEnvio FROM GuiasComRegistro"
                                          " WHERE NumArqGuiasComRegistro = ? ORDER BY Num_guia, DataVencimento",
                                          {numArq});
    QStringList vistas;
    for (const db::Row &n : novas)
        vistas << QString("%1/%2 %3 %4").arg(n.integer("Num_guia")).arg(n.integer("Indice"))
                      .arg(db::Dinheiro::deVariant(n.value("ValorGuia")).texto()).arg(n.integer("TipoEnvio"));
    EXPECT_EQ(vistas, (QStringList{"4/0 20.00 0", "4/0 20.00 0", "77/2 33.50 0", "1234/0 150.75 0"}));
}

// Each sent copy is judged by its own source row: its kind, its month and
// that row's state and value now, whatever other rows of the same
// connection or number say.
TEST_F(RemessaBaixa, EachSentSlipIsJudgedByItsOwnSourceRowNow)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    contas().exec("INSERT INTO Usuario (cod_ligacao, nome, end_imo) VALUES (4, 'ANA', 1), (5, 'BIA', 1), (6, 'CAIO', 1)");
    const QDate e(2024, 3, 1), v(2024, 3, 20);
    struct Caso {
        int tipo, indice, num;
        const char *ref, *numero;
    };
    // Bills: March open, February paid, January cancelled, December in
    // another open state; a carried-over bill with no state (open), one
    // paid, one with no value; active-debt guides of kind 3 open and of
    // kind 4 paid under the same key.
    conta(4, "202403", "0000400324", "20");
    conta(4, "202402", "0000400224", "20", "B");
    conta(4, "202401", "0000400124", "20", "C");
    conta(4, "202312", "0000401223", "20", "R");
    contas().exec("INSERT INTO ContaArraste (Cod_Ligacao, data_proc, tipo, Indice, vr_contaarraste, situacao, GuiaCodBarras)"
                  " VALUES (5, '202403', 1, 1, 15, NULL, '0000510324'), (5, '202403', 0, 2, 15, 'B', '0000520324'),"
                  " (5, '202403', 1, 3, NULL, '0', '0000530324')");
    contas().exec("INSERT INTO DA_ESPELHO_CONTA (Cod_ligacao, data_proc, TipoCta, Indice, valor, Situacao, GuiaCodBarras)"
                  " VALUES (6, '202403', 3, 1, 40, '0', '0000630324'), (6, '202403', 4, 1, 40, 'B', '0000640324')");
    const Caso enviados[] = {
        {0, 0, 4, "202403", "0000400324"}, // open: rebuilt
        {0, 0, 4, "202402", "0000400224"}, // paid
        {0, 0, 4, "202401", "0000400124"}, // cancelled
        {0, 0, 4, "202312", "0000401223"}, // neither paid nor cancelled: rebuilt
        {1, 1, 5, "202403", "0000510324"}, // no state: rebuilt
        {0, 2, 5, "202403", "0000520324"}, // carried over, paid
        {1, 3, 5, "202403", "0000530324"}, // no value
        {3, 1, 6, "202403", "0000630324"}, // active debt, open: rebuilt
        {4, 1, 6, "202403", "0000640324"}, // same key of kind 4, paid
        {1, 0, 4, "202403", "0000400324"}, // kind 1 has no row of its own: the open bill is not its source
        {7, 0, 4, "202403", "0000400324"}, // a kind of no source
    };
    for (const Caso &k : enviados)
        enfileira(k.tipo, k.indice, k.num, k.ref, "1", e, v, k.numero, 1, 101);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(baixa(numArq, nome)) << r.textos().join("|").toStdString();
    QStringList vistas;
    for (const db::Row &n : contas().query("SELECT Tipo, Indice, Num_guia, Data_ref, ValorGuia FROM GuiasComRegistro"
                                           " WHERE NumArqGuiasComRegistro = ? ORDER BY Tipo, Indice, Num_guia, Data_ref",
                                           {numArq}))
        vistas << QString("%1/%2 %3 %4 %5").arg(n.integer("Tipo")).arg(n.integer("Indice")).arg(n.integer("Num_guia"))
                      .arg(n.text("Data_ref"), db::Dinheiro::deVariant(n.value("ValorGuia")).texto());
    EXPECT_EQ(vistas, (QStringList{"0/0 4 202312 20.00", "0/0 4 202403 20.00", "1/1 5 202403 15.00",
                                   "3/1 6 202403 40.00"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"), 0);
}

TEST_F(RemessaBaixa, NothingToWriteOffLeavesThePendingQueueAsItWas)
{
    contas().exec("UPDATE Espelho_conta SET situacao = 'B'");
    req().exec("UPDATE Espelho_conta SET situacao = 'C'");
    enfileira(0, 0, 1234, "202404", "9", QDate(2024, 4, 1), QDate(2024, 4, 20), "0000050424", 1);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    EXPECT_FALSE(baixa(numArq, nome));
    EXPECT_EQ(r.textos(), QStringList{"Nenhum dado selecionado."});
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"), 1);
}

TEST_F(RemessaBaixa, AnEmptySavedCopyRestoresNothingAndDeletesNothing)
{
    enfileira(0, 0, 1234, "202404", "9", QDate(2024, 4, 1), QDate(2024, 4, 20), "0000050424", 1);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    EXPECT_FALSE(baixa(numArq, nome, true));
    EXPECT_EQ(r.textos(), QStringList{"Nenhum dado selecionado."});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 3);

    contas().exec("INSERT INTO GuiasComRegistro2 (tipo, indice, num_guia, data_Ref, numarqguiascomregistro, tipoenvio,"
                  " dataemissao, datavencimento, guiacodbarras, valorguia) VALUES (0, 0, 1234, '202404', 0, 1, ?, ?,"
                  " '0000050424', 9)",
                  {QDate(2024, 4, 1), QDate(2024, 4, 20)});
    r.limpa();
    ASSERT_TRUE(baixa(numArq, nome, true));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {numArq}), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"), 0);
}

// A slip another workstation queues while a write-off file is rebuilt
// (between its read of the queue and its first write) stays pending: the
// write-off batch holds only the copies it rebuilt.
TEST_F(RemessaBaixa, ASlipQueuedElsewhereDuringAWriteOffStaysPending)
{
    conta(1234, "202405", "0000070524", "12");
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    bool ok = false;
    const rqtest::Intercalado i = rqtest::intercala(
        outra, "INSERT INTO (\\w+\\.)?GuiasComRegistro\\b", [&] { ok = baixa(numArq, nome); },
        [] {
            rb::Enfileira_GuiaComRegistro(0, 0, 1234, "202405", db::Dinheiro::deTexto("12"), QDate(2024, 5, 1),
                                          QDate(2024, 5, 20), "0000070524", false);
        });
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    ASSERT_TRUE(ok) << r.textos().join("|").toStdString();
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {numArq}), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {numArq}), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio = 0"
                    " AND GuiaCodBarras = '0000070524'"),
              1);
    EXPECT_EQ(registros(arquivo(nome)).size(), 8);
}

// Two write-offs at once: each batch holds the rebuilt copies once, as two
// runs one after the other would, and nothing is left pending or marked.
TEST_F(RemessaBaixa, TwoWriteOffsAtOnceEachGiveTheRebuiltSlipsOnce)
{
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    int numA = 0, numB = 0;
    QString nomeA, nomeB;
    bool okA = false, okB = false;
    const rqtest::Intercalado i = rqtest::intercala(
        outra, "INSERT INTO (\\w+\\.)?GuiasComRegistro\\b", [&] { okA = baixa(numA, nomeA); },
        [&] { okB = baixa(numB, nomeB); });
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_TRUE(okA) << r.textos().join("|").toStdString();
    EXPECT_TRUE(okB) << r.textos().join("|").toStdString();
    EXPECT_NE(numA, numB);
    for (int n : {numA, numB})
        EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {n}), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE TipoEnvio NOT IN (0, 1)"), 0);
}

// With years of sent copies of paid bills, the rebuild's start reads the
// open bills and each one's own copies, not every copy (on PostgreSQL the
// planner would rather hash them all, and more each year).
TEST_F(RemessaBaixa, TheRebuildLooksUpEachOpenBillsCopiesAndNotTheYearsOfPaidOnes)
{
    db::Connection &c = contas();
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    for (const QString ref : {"202012", "202112", "202212", "202312"}) {
        c.exec(serie.arg(2000) +
                   "INSERT INTO Espelho_conta (cod_ligacao, data_ref, valor_conta, situacao, GuiaCodBarras) SELECT 10000 + i,"
                   " ?, 90, 'B', 'P' || " + c.dialect().castText("i") + " || ? FROM n",
               {ref, ref});
        c.exec(serie.arg(2000) +
                   "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio,"
                   " ValorGuia, GuiaCodBarras) SELECT 0, 0, 10000 + i, ?, 1, 0, 90, 'P' || " +
                   c.dialect().castText("i") + " || ? FROM n",
               {ref, ref});
    }
    c.exec(serie.arg(300) +
               "INSERT INTO Espelho_conta (cod_ligacao, data_ref, valor_conta, situacao, GuiaCodBarras) SELECT 20000 + i,"
               " '202403', 90, '0', 'A' || " + c.dialect().castText("i") + " FROM n");
    c.exec(serie.arg(300) +
           "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, ValorGuia,"
           " GuiaCodBarras) SELECT 0, 0, 20000 + i, '202403', 1, 0, 90, 'A' || " + c.dialect().castText("i") + " FROM n");
    c.exec("ANALYZE");
    // The rebuild too: each copy's columns and value from the look-up that
    // found it, not that row or the copy looked up again per slip (a
    // correlated subquery), nor the copies joined again by their identity
    // (PostgreSQL would hash or merge every sent copy of the years).
    for (const QString &sql : {rb::EnviadasEmAberto(c), rb::ReconstrucaoDosEnviados(c, 0)}) {
        const QString plano = rqtest::planoDe(c, sql, {}, rqtest::LeituraInteira::Livre);
        EXPECT_TRUE(plano.contains("guiascomregistro_idxguiacomregistroguia", Qt::CaseInsensitive)) << plano.toStdString();
        EXPECT_FALSE(plano.contains(QRegularExpression("Seq Scan on guiascomregistro|guiascomregistro_pkey|SCAN [ae]\\b|"
                                                       "PRIMARY KEY|CORRELATED SCALAR SUBQUERY|SubPlan",
                                                       QRegularExpression::CaseInsensitiveOption)))
            << plano.toStdString();
    }
}
