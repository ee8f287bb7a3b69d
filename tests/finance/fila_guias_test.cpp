#include "common/caixa.h"
#include "finance/bank/fila.h"
#include "remessa_teste.h"
#include "schema/tabelas.h"
#include "harness/intercalacao.h"

namespace rb = rq::banco;

namespace {

class FilaGuias : public rqtest::RemessaTeste {
protected:
    int estado(const QString &numero)
    {
        return conta("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = ? AND NumArqGuiasComRegistro = 0",
                     {numero});
    }
    // Forms a batch of what is pending now, as a writer does.
    rb::Lote lote()
    {
        db::Transaction t(contas());
        const rb::Filtro f = rb::Filtro_EnvioGuias();
        const rb::Lote l = rb::Forma_Lote(contas(), rb::CondicaoPendente(f), f.binds);
        t.commit();
        return l;
    }
    int pendentes() { return conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)"); }
    QStringList consulta(const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : contas().query(sql))
            out << r.textAt(0);
        return out;
    }
};

} // namespace

TEST_F(FilaGuias, QueuedTwiceKeepsOneCopyAndAfterASendComesBackAsRegistration)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    const auto fila = [&] {
        return rb::Enfileira_GuiaComRegistro(0, 0, 1234, "202403", db::Dinheiro::deTexto("150.75"), QDate(2024, 3, 25),
                                         QDate(2024, 3, 20), " 0000010324 ", false);
    };
    ASSERT_TRUE(fila());
    ASSERT_TRUE(fila());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 1);
    EXPECT_EQ(estado("0000010324"), 0);
    EXPECT_EQ(contas().query("SELECT DataEmissao FROM GuiasComRegistro").front().dateTime("DataEmissao").date(),
              QDate(2024, 3, 25)); // the switch is off: dates as given
    ASSERT_EQ(lote().NumArq, 1);
    ASSERT_TRUE(fila());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 2);
    EXPECT_EQ(estado("0000010324"), 1);
}

// Which pending copies the preparation withholds, one row per case; sent
// copies keep their number and state.
TEST_F(FilaGuias, PreparationWithholdsOnlyPendingCopiesTheBankMustNotGet)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    const QDate e(2024, 3, 1), v(2024, 3, 20);
    struct Caso {
        int ligacao;
        const char *fila, *conta, *situacao, *valor;
        int esperado;
    };
    const Caso casos[] = {
        {1, "0000100324", "0000100324", "0", "10", 1}, // open, same number: stays
        {2, "", "", "0", "10", 4},                     // no number, even with its bill open
        {3, "0000300324", "0000300324", "P", "10", 4}, // paid
        {4, "0000400324", "0000400324", "0", "0", 4},  // zero value
        {5, "0000500324", "0000510324", "0", "10", 4}, // number changed after queueing
        {6, "0000600324", nullptr, "0", "10", 4},      // bill gone
        {7, "0000710324", "0000710324", "0", "10", 1}, // the changed bill's new copy
    };
    for (const Caso &c : casos) {
        if (c.conta)
            conta(c.ligacao, "202403", c.conta, c.valor, c.situacao);
        enfileira(0, 0, c.ligacao, "202403", "10", e, v, c.fila, 1);
    }
    enfileira(0, 0, 5, "202403", "10", e, v, "0000510324", 1);
    enfileira(0, 0, 2, "202402", "10", e, v, "", 0, 3); // sent copy without number
    ASSERT_TRUE(rb::Prepara_GuiasComRegistro("FrmEnvioFichaComRegistro"));
    for (const Caso &c : casos)
        EXPECT_EQ(conta("SELECT TipoEnvio FROM GuiasComRegistro WHERE Num_guia = ? AND GuiaCodBarras = ?"
                        " AND NumArqGuiasComRegistro = 0",
                        {c.ligacao, c.fila}),
                  c.esperado)
            << c.ligacao;
    EXPECT_EQ(estado("0000510324"), 1);
    EXPECT_EQ(conta("SELECT TipoEnvio FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 3"), 0);
    EXPECT_EQ(pendentes(), 3);
}

TEST_F(FilaGuias, SettingsThreeAndFourKeepOutSlipsDueTodayAndOfOtherMonths)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    const QDate hoje = QDate::currentDate();
    enfileira(0, 0, 1, "202403", "10", hoje.addDays(-5), hoje, "A");
    enfileira(0, 0, 2, "202403", "10", hoje.addDays(-5), hoje.addDays(1), "B");
    enfileira(0, 0, 3, "202402", "10", hoje.addDays(-5), hoje.addDays(1), "C");
    controle("FrmEnvioFichaComRegistro", 3, "N");
    const rb::Filtro soVencimento = rb::Filtro_EnvioGuias();
    EXPECT_EQ(soVencimento.binds.size(), 1);
    // What that filter lets through: the slips not due today, of any month.
    QStringList passam;
    for (const db::Row &r : contas().query("SELECT GuiaCodBarras FROM GuiasComRegistro WHERE " +
                                               rb::CondicaoPendente(soVencimento) + " ORDER BY GuiaCodBarras",
                                           soVencimento.binds))
        passam << r.textAt(0).trimmed();
    EXPECT_EQ(passam, (QStringList{"B", "C"}));
    controle("FrmEnvioFichaComRegistro", 4, "N");
    EXPECT_EQ(rb::Busca_ReferenciaAtual(), "202403"); // the month after the closing of 202402
    ASSERT_EQ(lote().NumArq, 1);
    EXPECT_EQ(conta("SELECT Num_guia FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 1"), 2);
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro"), 1);
}

TEST_F(FilaGuias, LotsCountTheDaysBatchesAndStartAgainTheNextDay)
{
    QList<int> lotes;
    for (int i = 0; i < 3; ++i) {
        enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), QString("N%1").arg(i));
        lotes << lote().SequencialLote;
    }
    EXPECT_EQ(lotes, (QList<int>{1, 2, 3}));
    contas().exec("UPDATE ArqGuiasComRegistro SET DataGeracaoArq = ?", {QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59))});
    enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N9");
    const rb::Lote l = lote();
    EXPECT_EQ(l.SequencialLote, 1);
    EXPECT_EQ(l.NumArq, 4);
    // Nothing pending: no batch.
    EXPECT_EQ(lote().NumArq, 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 4);
}

TEST_F(FilaGuias, SpeciesCodesIgnoreCase)
{
    EXPECT_EQ(rb::Codigo_EspecieTitulo("ds"), 4);
    EXPECT_EQ(rb::Codigo_EspecieTitulo("Warrant"), 26);
    EXPECT_EQ(rb::Codigo_EspecieTitulo(QString::fromUtf8("dívida ativa da união")), 29);
    EXPECT_EQ(rb::Codigo_EspecieTitulo("fat"), 18);
    EXPECT_EQ(rb::Codigo_EspecieTitulo("XYZ"), 4);
    EXPECT_EQ(rb::Codigo_EspecieTitulo(""), 4);
}

TEST_F(FilaGuias, ATypedNumberQueuesItsSourceSlip)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    for (const char *n : {"20001234032024", "70001234032024", "", "  ", "0000X234032024"})
        EXPECT_FALSE(rb::Enfileira_GuiaPorNumero(n, false)) << n;
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 0);

    ASSERT_TRUE(rb::Enfileira_GuiaPorNumero("000012340320247", false)); // the check digit is ignored
    ASSERT_TRUE(rb::Enfileira_GuiaPorNumero("50100077032024", true));
    const db::Row r = contas().query("SELECT Tipo, Indice, ValorGuia, DataEmissao, GuiaCodBarras FROM GuiasComRegistro"
                                     " WHERE Num_guia = 77")
                          .front();
    EXPECT_EQ(r.integer("Indice"), 1);
    EXPECT_EQ(r.text("GuiaCodBarras"), "0000020324");
    EXPECT_EQ(r.dateTime("DataEmissao").date(), QDate(2024, 3, 5)); // the request's date
    // The request gone: the due date stands for it.
    req().exec("DELETE FROM Requerimento");
    EXPECT_EQ(rb::Busca_DataRequerimento(77, "202403", QDate(2024, 3, 22)), QDate(2024, 3, 22));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 2);
}

TEST_F(FilaGuias, ANumberedSlipOfTheGridIsRegisteredOnce)
{
    contas().exec("INSERT INTO Sequencial_contas_grade (sequencial, cod_ligacao, data_ref, situacao) VALUES (42, 1234, '202403', 'I')");
    const QString n = rb::Registra_GuiaSequencialGrade(1234, "202403", QDate(2024, 3, 1), QDate(2024, 3, 20),
                                                   db::Dinheiro::deTexto("12.34"));
    EXPECT_EQ(n, "0000420324");
    EXPECT_EQ(estado(n), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro_Hist WHERE GuiaCodBarras = ?", {n}), 1);
    EXPECT_EQ(contas().scalar("SELECT situacao FROM Sequencial_contas_grade").toString(), "R");
    EXPECT_EQ(rb::Registra_GuiaSequencialGrade(1234, "202403", QDate(2024, 3, 1), QDate(2024, 3, 20), {}), "");
}

TEST_F(FilaGuias, ASentSlipIsQueuedAgainByItsNumber)
{
    ASSERT_EQ(lote().NumArq, 1);
    rb::Altera_TipoEnvioGuia("0000010324", 3);
    EXPECT_EQ(conta("SELECT TipoEnvio FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 1 AND Num_guia = 1234"), 3);
    EXPECT_EQ(estado("0000010324"), 0);
    rb::Altera_TipoEnvioGuia("0000010324", 3); // a pending copy exists: no second one
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE Num_guia = 1234"), 2);
}

// The second workstation queues the slip between this one's look for a
// pending copy and its insert: the slip still waits once, and neither
// workstation is told of a failure.
TEST_F(FilaGuias, TwoWorkstationsQueueingOneSlipAtOnceQueueItOnce)
{
    contas().exec("DELETE FROM GuiasComRegistro");
    const auto fila = [] {
        return rb::Enfileira_GuiaComRegistro(0, 0, 1234, "202403", db::Dinheiro::deTexto("150.75"), QDate(2024, 3, 1),
                                             QDate(2024, 3, 20), "0000010324", false);
    };
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    bool a = false, b = false;
    const rqtest::Intercalado i = rqtest::intercala(outra, "INSERT INTO (\\w+\\.)?GuiasComRegistro\\b", [&] { a = fila(); },
                                                    [&] { b = fila(); });
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(pendentes(), 1);
    // The next file carries it once.
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {lote().NumArq}), 1);
}

// A sent slip's change of kind queues it again; another workstation queueing
// it between that look for a pending copy and its insert: it waits once, and
// no one is told of a failure.
TEST_F(FilaGuias, ASlipQueuedElsewhereWhileItsSentCopyIsChangedWaitsOnce)
{
    ASSERT_EQ(lote().NumArq, 1);
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    const rqtest::Intercalado i = rqtest::intercala(
        outra, "INSERT INTO (\\w+\\.)?GuiasComRegistro\\b", [] { rb::Altera_TipoEnvioGuia("0000010324", 3); },
        [] {
            rb::Enfileira_GuiaComRegistro(0, 0, 1234, "202403", db::Dinheiro::deTexto("150.75"), QDate(2024, 3, 1),
                                          QDate(2024, 3, 20), "0000010324", false);
        });
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(pendentes(), 1);
}

// A database whose queue holds a slip pending twice under one number (from
// before the guard) keeps its first copy pending, the others superseded,
// and then refuses another; a renumbered slip may wait under both numbers.
TEST_F(FilaGuias, ASlipPendingTwiceFromBeforeKeepsItsFirstCopyAndTheGuardHoldsAfter)
{
    contas().exec("DROP INDEX guiascomregistro_pendente_unica");
    contas().exec("DELETE FROM GuiasComRegistro");
    for (int tipoEnvio : {1, 0, 1})
        enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N1", tipoEnvio);
    enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N2");
    schema::indicesBuscaDe(contas(), schema::Banco::Contas);
    EXPECT_EQ(consulta("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = 'N1' ORDER BY CodGuiasComRegistro"),
              (QStringList{"1", "2", "2"}));
    EXPECT_EQ(estado("N2"), 0);
    EXPECT_THROW(enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N2"), db::Error);
    // A superseded or sent copy does not count.
    enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N2", 2);
    enfileira(0, 0, 1234, "202403", "1", QDate(2024, 3, 1), QDate(2024, 3, 20), "N2", 1, 9);
    EXPECT_EQ(pendentes(), 2);
}

// Two workstations registering a numbered slip of one connection's grid at
// once: the second waits for the number the first took and takes the next
// (PostgreSQL, with the number read unheld: both took 42).
TEST_F(FilaGuias, TwoWorkstationsRegisteringFromOneGridTakeTwoNumbers)
{
    for (int seq : {42, 43})
        contas().exec("INSERT INTO Sequencial_contas_grade (sequencial, cod_ligacao, data_ref, situacao) "
                      "VALUES (?, 1234, '202403', 'I')",
                      {seq});
    const auto registra = [] {
        return rb::Registra_GuiaSequencialGrade(1234, "202403", QDate(2024, 3, 1), QDate(2024, 3, 20),
                                                db::Dinheiro::deTexto("12.34"));
    };
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    QString a, b;
    const rqtest::Intercalado i = rqtest::intercala(outra, "^UPDATE (\\w+\\.)?Sequencial_contas_grade\\b",
                                                    [&] { a = registra(); }, [&] { b = registra(); });
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.bEsperou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(a, "0000420324");
    EXPECT_EQ(b, "0000430324");
    EXPECT_EQ(consulta("SELECT GuiaCodBarras FROM GuiasComRegistro_Hist ORDER BY GuiaCodBarras"),
              (QStringList{"0000420324", "0000430324"}));
    EXPECT_EQ(consulta("SELECT situacao FROM Sequencial_contas_grade ORDER BY sequencial"), (QStringList{"R", "R"}));
}
