/*
 * Runs the bank-slip functions against a test database: looking up the bank's assignor data and
 * the company's CNPJ, choosing a report name, pairing long guide numbers with short ones, and
 * registering guides. A registration draws its number from the single row of sequencial_contas,
 * then leaves a waiting row in GuiasComRegistro and a permanent one in GuiasComRegistro_Hist, and
 * these must stand or fall together. The tests therefore compare the counter with both tables
 * after success, replacement, rollback and failure. The last test repeats the work from two
 * threads, each with its own connection.
 */
#include "common/caixa.h"
#include "common/cedente.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QSet>
#include <thread>

using namespace rq;

namespace {

// Builds a valid guide in which everything but its index, number, value and due date is fixed. Two
// calls with the same arguments describe the same guide with nothing changed, while changing only
// the value or the due date makes the same guide need a new number.
DadosFichaComp guia(int indice, int numero, const char *valor = "150.75", QDate venc = QDate(2024, 3, 10))
{
    DadosFichaComp g = Limpa_DadosFichaComp();
    g.Tipo = 5;
    g.Indice = indice;
    g.Num_guia = numero;
    g.Data_ref = "202402";
    g.ValorGuia = db::Dinheiro::deTexto(valor);
    g.DataEmissao = QDate(2024, 2, 20);
    g.DataVencimento = venc;
    return g;
}

} // namespace

class Cedente : public rqtest::BancoTeste {
protected:
    // Only the bank, agency and name vary; the literals in the statement are what the tests later
    // expect back, such as '1234567' and 102, so a change here has to be carried into them.
    void cedente(int banco, int agencia, const QString &nome)
    {
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Nome_cedente, Codigo_cedente, Local_pagto, Carteira,"
                      " Tipo_carteira, Instrucoes_pagto, DvBanco, DvAgencia, conta, dv_conta, especie_doc)"
                      " VALUES (?, ?, ?, '1234567', 'PAGAVEL EM QUALQUER BANCO', '17', 102, 'Nao receber apos o vencimento', 9, 4,"
                      " '12345', 'X', 'DS')",
                      {banco, agencia, nome});
    }
};

TEST_F(Cedente, FirstRowOrTheBankAndAgencyAsked)
{
    cedente(237, 1172, "AGUA E ESGOTO BRADESCO");
    cedente(104, 1, "AGUA E ESGOTO CAIXA");
    contas().exec("INSERT INTO Banco (cod_banco, cod_agencia, nome_banco) VALUES (104, 0, ' CAIXA ECONOMICA FEDERAL  ')");
    contas().exec("INSERT INTO Banco (cod_banco, cod_agencia, nome_banco) VALUES (104, 1, 'AGENCIA CENTRO')");
    // Inserted out of order on purpose: the result must come back sorted by Registro and then
    // Indice, giving A/CobrJuros, A/Conta, B/Z. The blanks around "ultimo" show that values are
    // trimmed.
    for (const char *r : {"B|Z|  ultimo  ", "A|Conta|12345", "A|CobrJuros|S"})
        contas().exec("INSERT INTO CedenteRegistros (Cod_banco, Cod_agencia, Registro, Indice, Valor) VALUES (104, 1, ?, ?, ?)",
                      {QString(r).section('|', 0, 0), QString(r).section('|', 1, 1), QString(r).section('|', 2, 2)});

    // Zeros ask for no bank in particular. Bank 104 answers although 237 was inserted first, so
    // insertion order does not decide which row is the first.
    const DadosCedente d = Busca_Cedente(0, 0);
    EXPECT_EQ(d.Cod_banco, 104);
    EXPECT_EQ(d.Cod_agencia, 1);
    EXPECT_EQ(d.Nome_cedente, "AGUA E ESGOTO CAIXA");
    EXPECT_EQ(d.Codigo_cedente, "1234567");
    EXPECT_EQ(d.Tipo_carteira, 102);
    EXPECT_EQ(d.instrucoes_pagto.toString(), "Nao receber apos o vencimento");
    EXPECT_EQ(d.DvBanco, 9);
    EXPECT_EQ(d.Conta, "12345");
    EXPECT_EQ(d.CobrMulta, "N"); // the column's default
    // The name comes from the Banco row with agency 0, trimmed, and not from the row of agency 1,
    // which holds the agency's own name.
    EXPECT_EQ(d.nome_banco, "CAIXA ECONOMICA FEDERAL");
    ASSERT_EQ(d.QtdeRegistros, 3);
    ASSERT_EQ(d.Registros.size(), 3);
    EXPECT_EQ(d.Registros[0].Indice, "CobrJuros");
    EXPECT_EQ(d.Registros[2].valor, "ultimo");

    // This bank has neither registers nor a Banco row; both are optional, and the assignor is
    // still returned with an empty bank name.
    const DadosCedente b = Busca_Cedente(237, 1172);
    EXPECT_EQ(b.Nome_cedente, "AGUA E ESGOTO BRADESCO");
    EXPECT_EQ(b.QtdeRegistros, 0);
    EXPECT_EQ(b.nome_banco, "");

    // A bank that is asked for and not found gives an empty record. It does not fall back to the
    // first row, so Cod_banco 0 is how a caller recognises the miss.
    const DadosCedente nada = Busca_Cedente(341, 1);
    EXPECT_EQ(nada.Cod_banco, 0);
    EXPECT_TRUE(nada.Nome_cedente.isEmpty() && nada.Registros.isEmpty());
    EXPECT_EQ(nada.instrucoes_pagto.toString(), "");
}

TEST_F(Cedente, CnpjFromTheSettingOrTheCompany)
{
    // With no Controle row the CNPJ is still fourteen characters, all zeros, so its width holds
    // even when there is nothing to read.
    DadosCNPJCedente semControle = Busca_CNPJCedente();
    EXPECT_EQ(semControle.TipoInscricao, 2);
    EXPECT_EQ(semControle.CNPJ, "00000000000000");
    EXPECT_EQ(semControle.Nome, "");

    contas().exec("INSERT INTO Controle (cod_controle, nome_empresa, CGC) VALUES (1, ' SANEAMENTO MUNICIPAL ', '11.222.333/0001-81')");
    DadosCNPJCedente d = Busca_CNPJCedente();
    EXPECT_EQ(d.Nome, "SANEAMENTO MUNICIPAL");
    EXPECT_EQ(d.CNPJ, "11222333000181");

    // The setting wins over the company's own CNPJ, which is still in Controle at this point.
    // Blanks and punctuation are dropped from either source, leaving the fourteen digits.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'FrmEnvioFichaComRegistro', 5,"
                  " ' 44.555.666/0001-09 ')");
    EXPECT_EQ(Busca_CNPJCedente().CNPJ, "44555666000109");
}

TEST_F(Cedente, ReportNameOfTheBankSlipVariant)
{
    cedente(1, 1, "BB");
    // The position in this array is the variant's number, 0 to 12, so a name inserted in the
    // middle would shift the variants after it.
    const QString nomes[] = {"\\contacompletaA4_FichaComp.rpt",
                             "\\contacompleta_FichaComp.rpt",
                             "\\certidaodebitocpagto_FichaComp.rpt",
                             "\\ContaDupla1_FichaComp.rpt",
                             "\\contaquitacao_debito_FichaComp.rpt",
                             "\\da_cobrancaamig_FichaComp.rpt",
                             "\\da_cobrancaamigparc_FichaComp_carne.rpt",
                             "\\da_cobrancaamigparc_FichaComp_protesto.rpt",
                             "\\da_cobrancaamigparc_FichaComp.rpt",
                             "\\reavisocontacpagtocompleto_FichaComp.rpt",
                             "\\reavisocontacpagtocompletoA4_FichaComp.rpt",
                             "\\ReavisoDuploCPagtoCompleto_FichaComp.rpt",
                             "\\Conta_FichaComp.rpt"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Define_RelatorioFichaComp(i), nomes[i]) << i;
    // Numbers on either side of the range give an empty name rather than the nearest report.
    EXPECT_EQ(Define_RelatorioFichaComp(13), "");
    EXPECT_EQ(Define_RelatorioFichaComp(-1), "");
    for (int banco : {237, 756}) {
        // The table is emptied each time so that the bank under test is the only assignor, and
        // therefore the one that decides the name. For 237 and 756, variant 12 changes from
        // Conta_FichaComp to Conta_FichaCompGeral.
        contas().exec("DELETE FROM Cedente");
        cedente(banco, 1, "X");
        EXPECT_EQ(Define_RelatorioFichaComp(12), "\\Conta_FichaCompGeral.rpt") << banco;
    }
}

TEST_F(Cedente, ShortSequencesOfRegisteredNumbers)
{
    // Records the message boxes, so the counts below can tell a silent lookup from one that
    // reported a problem.
    caixa::Roteiro r;
    // Mode 0 goes from the long number to its short one, creating the pair on first use. The
    // second call, without the blanks, must find the same pair, since the number is trimmed before
    // it is looked up.
    EXPECT_EQ(Busca_SequencialGuia11(" 0001230324 ", 0), "00000000001");
    EXPECT_EQ(Busca_SequencialGuia11("0001230324", 0), "00000000001");
    // The 7 and 11 digit forms share one table and one sequence: this second number becomes 2
    // whichever width is asked for, and only the zero padding differs.
    EXPECT_EQ(Busca_SequencialGuia7("0001240324", 0), "0000002");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistroDePara").toInt(), 2);
    // Mode 1 goes back from short to long. The short number is read as a number, so "2" finds the
    // pair that was shown as 0000002.
    EXPECT_EQ(Busca_SequencialGuia11("2", 1), "0001240324");
    EXPECT_EQ(Busca_SequencialGuia7(" 0000001 ", 1), "0001230324");
    // A mode other than 0 and 1 returns the text untouched, blanks included.
    EXPECT_EQ(Busca_SequencialGuia11("  texto ", 5), "  texto ");
    EXPECT_EQ(r.quantas(), 0);

    // An unknown or non-numeric short number gives zeros in the width of the form asked for, and
    // each miss shows its own message, so the result alone does not say why.
    EXPECT_EQ(Busca_SequencialGuia11("99", 1), "00000000000");
    EXPECT_EQ(Busca_SequencialGuia7("abc", 1), "0000000");
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, "Houve um problema inesperado. Entre em contato com a empresa desenvolvedora. [1X0019]");
    EXPECT_EQ(r.caixas()[1].texto, "Houve um problema inesperado. Entre em contato com a empresa desenvolvedora. [1X0018]");
    EXPECT_EQ(r.caixas()[0].estilo, caixa::Critico);
    EXPECT_EQ(r.caixas()[0].titulo, "Controle de Dados");

    // A number has one pair only, whoever pairs it.
    try {
        contas().exec("INSERT INTO GuiasComRegistroDePara (GuiaCodBarras) VALUES ('0001230324')");
        ADD_FAILURE() << "a second pair was accepted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Duplicate);
    }
}

class RegistroGuia : public rqtest::BancoTeste {
protected:
    // Sets the last number drawn and the month stamped on the next ones. The UPDATE has no WHERE
    // because the table holds a single row; after that row is deleted it would change nothing.
    void contador(int valor, const QString &ref)
    {
        contas().exec("UPDATE sequencial_contas SET sequencial = ?, data_ref = ?", {valor, ref});
    }
    int conta(const QString &sql) { return contas().scalar(sql).toInt(); }
};

TEST_F(RegistroGuia, NumberFromTheCounterAndItsMonth)
{
    EXPECT_EQ(conta("SELECT COUNT(*) FROM sequencial_contas"), 1) << "a fresh database has the counter row";
    contador(122, "202403");
    const QString n = Registra_GuiaComRegistro(guia(1, 1234));
    // Six digits of the counter and then month and year: 122 becomes 123, giving 000123, and
    // 202403 gives 0324. The month is the counter's, not the guide's own Data_ref of 202402.
    EXPECT_EQ(n, "0001230324");
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 123);
    const db::Rows r = contas().query("SELECT * FROM GuiasComRegistro");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("Tipo"), 5);
    EXPECT_EQ(r[0].integer("Indice"), 1);
    EXPECT_EQ(r[0].integer("Num_guia"), 1234);
    EXPECT_EQ(r[0].text("Data_ref"), "202402");
    // File number 0 means the registration has not been sent yet, and TipoEnvio 1 marks it as new;
    // the replacement rules tested below depend on both.
    EXPECT_EQ(r[0].integer("NumArqGuiasComRegistro"), 0);
    EXPECT_EQ(r[0].integer("TipoEnvio"), 1);
    EXPECT_EQ(r[0].dateTime("DataEmissao").date(), QDate(2024, 2, 20));
    EXPECT_EQ(r[0].dateTime("DataVencimento").date(), QDate(2024, 3, 10));
    EXPECT_EQ(db::Dinheiro::deVariant(r[0].value("ValorGuia")), db::Dinheiro::deTexto("150.75"));
    EXPECT_EQ(r[0].text("GuiaCodBarras"), n);
    const db::Rows h = contas().query("SELECT * FROM GuiasComRegistro_Hist");
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].text("GuiaCodBarras"), n);
    EXPECT_TRUE(h[0].dateTime("Data_registro").isValid());
}

TEST_F(RegistroGuia, SameDueDateAndValueKeepTheNumber)
{
    contador(0, "202403");
    // Repeating the call must be harmless: the number is returned again without moving the counter
    // or adding to the history.
    const QString n = Registra_GuiaComRegistro(guia(1, 7));
    EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7)), n);
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro_Hist"), 1);
    // Another instalment of the same request is another guide.
    EXPECT_NE(Registra_GuiaComRegistro(guia(2, 7)), n);
}

TEST_F(RegistroGuia, AChangeReplacesTheWaitingRegistration)
{
    contador(0, "202403");
    const QString a = Registra_GuiaComRegistro(guia(1, 7));
    // Changes the due date alone, and the next call the value alone, so each is shown to be enough
    // for a new number.
    const QString b = Registra_GuiaComRegistro(guia(1, 7, "150.75", QDate(2024, 3, 11)));
    const QString c = Registra_GuiaComRegistro(guia(1, 7, "151.00", QDate(2024, 3, 11)));
    EXPECT_EQ(a, "0000010324");
    EXPECT_EQ(b, "0000020324");
    EXPECT_EQ(c, "0000030324");
    // One registration waits to be sent, the latest; the history keeps every number.
    const db::Rows r = contas().query("SELECT GuiaCodBarras, TipoEnvio FROM GuiasComRegistro");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].text("GuiaCodBarras"), c);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro_Hist"), 3);
}

TEST_F(RegistroGuia, ASentNumberThatIsReplacedIsMarked)
{
    contador(0, "202403");
    const QString a = Registra_GuiaComRegistro(guia(1, 7));
    // Any number but 0 here stands for a registration already sent in a file, which a later change
    // may no longer simply delete.
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 4");
    // The sent registration still answers while nothing changed.
    EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7)), a);
    const QString b = Registra_GuiaComRegistro(guia(1, 7, "99.90"));
    EXPECT_NE(b, a);
    // The sent row stays, turned to TipoEnvio 2, while its replacement waits beside it with
    // TipoEnvio 1 and file number 0.
    EXPECT_EQ(contas().scalar("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = ?", {a}).toInt(), 2);
    EXPECT_EQ(contas().scalar("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = ?", {b}).toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT NumArqGuiasComRegistro FROM GuiasComRegistro WHERE GuiaCodBarras = ?", {b}).toInt(), 0);
    // A later change of the waiting one replaces it; the sent one stays as it is.
    const QString c = Registra_GuiaComRegistro(guia(1, 7, "88.80"));
    // Two rows and not three: the unsent 99.90 registration gave way to the 88.80 one, and the
    // sent row was not touched.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 2);
    EXPECT_EQ(contas().scalar("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = ?", {a}).toInt(), 2);
    EXPECT_EQ(contas().scalar("SELECT TipoEnvio FROM GuiasComRegistro WHERE GuiaCodBarras = ?", {c}).toInt(), 1);
}

TEST_F(RegistroGuia, IssueDateAfterTheDueDateIsTheDueDate)
{
    DadosFichaComp g = guia(1, 7);
    // Three weeks after the due date of 10 March; the stored issue date is pulled back to that
    // day, so it never falls later than the due date.
    g.DataEmissao = QDate(2024, 4, 1);
    Registra_GuiaComRegistro(g);
    EXPECT_EQ(contas().query("SELECT DataEmissao FROM GuiasComRegistro").front().dateTime("DataEmissao").date(), QDate(2024, 3, 10));
}

TEST_F(RegistroGuia, WithoutTheCounterRowNothingIsRegistered)
{
    contas().exec("DELETE FROM sequencial_contas");
    caixa::Roteiro r;
    // An empty number is the only sign of this failure, as no box is shown; callers have to test
    // for it before using the result.
    EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7)), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro_Hist"), 0);
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(RegistroGuia, DrawnInsideTheCallersTransaction)
{
    contador(10, "202403");
    {
        db::Transaction t(contas());
        // The number is drawn within the transaction already open on the connection, so it belongs
        // to the caller: leaving the block without a commit gives 000011 back.
        EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7)), "0000110324");
        // no commit: the caller gave up
    }
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro_Hist"), 0);

    // Through the request connection, in its transaction.
    {
        db::Transaction t(req());
        // The same number is drawn again because the first draw was undone. The counter and tables
        // are then reached through the other connection, whose commit makes them visible to
        // contas().
        EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7), &req()), "0000110324");
        t.commit();
    }
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 11);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 1);
}

TEST_F(RegistroGuia, FailureGoesToTheTranslatorAndGivesNothing)
{
    // Without the history table a registration cannot be completed, which forces a failure in the
    // middle of the work.
    contas().exec("DROP TABLE GuiasComRegistro_Hist");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    EXPECT_EQ(Registra_GuiaComRegistro(guia(1, 7)), "");
    EXPECT_EQ(r.quantas(), 1);
    // The counter is back at 0 and no guide is left, so the failed attempt used up no number.
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 0);
}

// Two workstations, each on its own connection and thread, register guides
// and pair numbers at the same time.
TEST_F(RegistroGuia, TwoWorkstationsNeverShareANumber)
{
    contador(0, "202403");
    caixa::Roteiro r; // a failure must not open a box on a worker thread
    constexpr int N = 40;
    QStringList numeros[2], sequencias[2];
    QString falhas[2];
    // Each thread writes only to its own slot of the arrays, and the main thread reads them after
    // both joins, so no lock is needed. Exceptions are kept as text because one that leaves a
    // std::thread ends the whole process.
    auto estacao = [&](int w) {
        try {
            db::Params p = params;
            p.applicationTag = QString("ESTACAO%1").arg(w + 2);
            // Twenty seconds, so that a station waiting for the other's lock on the counter waits
            // its turn instead of failing.
            p.lockTimeoutMs = 20000;
            db::Connection c(p, "CONTAS", "REQUERIM");
            c.open();
            for (int i = 0; i < N; ++i) {
                // The index differs by station, so the two register 80 different guides and
                // compete only for the counter.
                numeros[w] << Registra_GuiaComRegistro(guia(w + 1, i + 1), &c);
                // Both stations ask for the same texts, N0 to N39, so here they compete to create
                // the same pair; the loser has to read the winner's pair instead of reporting a
                // duplicate.
                sequencias[w] << Busca_SequencialGuia11(QString("N%1").arg(i), 0, &c);
            }
        } catch (const std::exception &e) {
            falhas[w] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    ASSERT_TRUE(falhas[0].isEmpty() && falhas[1].isEmpty()) << falhas[0].toStdString() << falhas[1].toStdString();
    EXPECT_EQ(r.quantas(), 0);

    const QStringList todos = numeros[0] + numeros[1];
    // Also catches empty text, since Qt compares a null and an empty QString as equal; a
    // registration that failed quietly would show up here.
    EXPECT_FALSE(todos.contains(QString()));
    EXPECT_EQ(QSet<QString>(todos.begin(), todos.end()).size(), 2 * N);
    // With 80 distinct numbers and a counter at exactly 80, no number was repeated and none was
    // skipped.
    EXPECT_EQ(conta("SELECT sequencial FROM sequencial_contas"), 2 * N);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro"), 2 * N);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT GuiaCodBarras) FROM GuiasComRegistro_Hist"), 2 * N);
    // Both workstations read one pair per number.
    EXPECT_EQ(sequencias[0], sequencias[1]);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistroDePara"), N);
}
