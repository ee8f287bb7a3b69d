/*
 * Exercises saving a simple registration-change request against a test database, from the checks
 * made before saving to inserts, updates and two workstations working at once. The fixture seeds
 * the counters, one street and three services, and builds a filled-in screen that each test alters
 * before handing it to the insert or update. Results are then read back from the tables through
 * small query helpers that render a row as short text. A request is stored with its budget rows,
 * and when it is charged immediately also with slip lines and one slip. The expected numbers
 * depend on the seeded counters, so the first insert of a test gets request 123, and later ones go
 * on from there unless the counter is reset.
 */
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "common/faltas.h"
#include "requests/registration/frmalteracaocadastral_modificacao.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/orcamento_altcad.h"

#include "requests/connection/pedidoligacao.h"

#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/codigobarras.h"
#include "finance/writeoff/lancamento.h"
#include "orders/issue/impressao_os.h"
#include "platform/db/reserva.h"
#include "registers/logradouro.h"
#include "requests/common/releitura.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <set>
#include <thread>

using namespace rq;
using namespace rq::altcadsimples;

namespace {

// Shared state is the database prepared by SetUp; the helpers only build screen input or read
// tables, so a test can call them at any point between saves. Most of the read helpers default to
// request 123, the first number drawn, and take another number when a test saves a second request.
class GravacaoSimples : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the statements below already use the req()
        // and contas() connections.
        BancoTeste::SetUp();
        // The counter holds the last number used, so 122 makes the next request 123. The protocol
        // counter works the same way: 40 here gives protocol 41.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 40 WHERE indice = 1");
        // Locality, district and street are inserted in that order so each row can name the code
        // of the one before: street 9 is in district 4, which is in locality 3. The screen's
        // street line in tela repeats these names and ends in the code 0009.
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (3, 1, 'VILA NOVA')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (4, 'CENTRO', 3)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES (9, 'DAS FLORES', 'RUA', 4)");
        // The type and the services the screen names, as registered.
        req().exec("INSERT INTO Tipo_Requerimento (cod_requerimento, descricao, tipo) VALUES (30, 'TROCA DE NOME', 4)");
        // The names follow the same "SERVICO n" pattern as the budget lines built by linha, so a
        // line and the registered service agree in both code and name.
        for (int codigo : {12, 15, 20})
            req().exec("INSERT INTO Servico (cod_servico, nome_servico, tipo) VALUES (?, ?, 'S')",
                       {codigo, "SERVICO " + QString::number(codigo)});
    }
    // Builds one budget line in the text form the screen keeps, going through MontaLinhaOrc so the
    // tests don't depend on the layout. The quantity is fixed at 1, which makes the line's total
    // equal to its value.
    static QString linha(qint64 codigo, const char *tipo, const char *valor)
    {
        altcad::LinhaOrc l;
        l.tipo = tipo;
        l.nome = "SERVICO " + QString::number(codigo);
        l.qtde = db::Dinheiro::deInteiro(1);
        l.valor = db::Dinheiro::deTexto(valor);
        l.codigo = codigo;
        // The result is dereferenced unchecked, so the arguments must describe a line that
        // MontaLinhaOrc can build.
        return *altcad::MontaLinhaOrc(l);
    }
    // Returns a screen that passes Verificacao_inicial unchanged for charge type 0. Its lines are
    // 100,00 and 200,00 with a 10 % discount and 3 instalments, so type 0 gives 300,00 less 10 %,
    // 270,00, and 90,00 an instalment. The blanks around the name and description and the
    // lower-case description are deliberate input for the tests of what gets stored.
    TelaSimples tela(int cobranca)
    {
        TelaSimples t;
        t.tipo.codigo = 30;
        t.tipo.descricao = " troca de nome ";
        t.referencia = "202405";
        t.diasVenc = 10;
        // Fifteen characters, longer than the ten kept in the reversal rows, so a test can tell
        // the whole name from the cut one.
        t.operador = "OPERADOR123456";
        t.nome = " JOAO DA SILVA ";
        t.linhaRua = "DAS FLORES           - RUA      - CENTRO                     - VILA NOVA                 - 0009";
        t.numero = "15";
        t.osConfirmada = "SIM";
        t.deferimento = "SIM";
        t.dataDeferimento = QDate::currentDate().toString("dd/MM/yyyy");
        t.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
        t.tipoCobranca = TextoCobrancaSimples(cobranca);
        t.desconto = "10";
        t.parcelas = "3";
        t.linhasOrcamento = {linha(12, "S", "100"), linha(15, "S", "200")};
        EntradaCalculo e;
        // The total and the amount to pay are worked out from the lines, discount and instalments
        // already set above, so this block has to stay last. A test that changes one of those
        // fields afterwards does not get valorAPagar recalculated.
        e.soma = altcad::TotalOrcamento(t.linhasOrcamento);
        e.tipoCobranca = t.tipoCobranca;
        e.desconto = t.desconto;
        e.parcelas = t.parcelas;
        t.valorAPagar = Calcula_Parcelas(e).aPagar.texto(2);
        return t;
    }
    // One service's row of a table of the request: its columns.
    db::Rows doServico(const QString &tabela, qint64 cod, const QString &colunas, qint32 num = 123)
    {
        // The tables differ in two ways: the budget calls its service column cod_servico_e_outros,
        // and only the reversal and addition tables have their rows ordered by grupo. That order
        // is what lets grupos compare its result as a plain list. The table and column names are
        // pasted into the SQL, while the number and service are bound.
        return req().query("SELECT " + colunas + " FROM " + tabela +
                               " WHERE num_requerimento = ? AND data_ref_requerimento = '202405' AND " +
                               (tabela == "Orcamento" ? "cod_servico_e_outros" : "cod_servico") + " = ?" +
                               (tabela == "Orcamento" || tabela == "Faturamento" ? "" : " ORDER BY grupo"),
                           {num, cod});
    }
    // "situacao valor" of the slip line of a service.
    QString linhaFat(qint64 cod, qint32 num = 123)
    {
        const db::Rows r = doServico("Faturamento", cod, "situacao, valor", num);
        // A missing line gives "-", so a test can assert that no slip line exists with the same
        // comparison it uses for a status and value.
        return r.isEmpty() ? QString("-")
                           : r[0].text("situacao").trimmed() + " " +
                                 db::Dinheiro::deVariant(r[0].value("valor")).texto(2);
    }
    // "grupo:valor" of the reversal or addition rows of a service.
    QStringList grupos(const QString &tabela, qint64 cod, qint32 num = 123)
    {
        QStringList out;
        for (const db::Row &g : doServico(tabela, cod, "grupo, valor", num))
            out << QString::number(g.integer("grupo")) + ":" + db::Dinheiro::deVariant(g.value("valor")).texto(2);
        return out;
    }
    // Reads the slip's amount for one request as text, or "-" when the request has no slip, as
    // after a change to a type without immediate charge.
    QString guia(qint32 num = 123)
    {
        const db::Rows g = req().query("SELECT valor FROM Espelho_conta WHERE num_requerimento = ?", {num});
        return g.isEmpty() ? QString("-") : db::Dinheiro::deVariant(g[0].value("valor")).texto(2);
    }
    // Has no filter on the request, so it suits only tests where a single request's budget is in
    // the table. The order by service puts service 12 at index 0 and service 15 at index 1.
    db::Rows orcamento()
    {
        return req().query("SELECT valor_parcelado, Situacao FROM Orcamento ORDER BY cod_servico_e_outros");
    }
};

TEST_F(GravacaoSimples, EachChargeTypeWritesItsBudgetSlipLinesAndSlip)
{
    // One row for each charge type: the instalment value expected on the two budget rows, the
    // status shared by request and budget, the number of slip lines and the slip's amount.
    struct Caso {
        int cobranca;
        const char *parcelado1, *parcelado2;
        int situacao, linhasFat;
        const char *guia; // "" none
    };
    // With 100,00 and 200,00 at 10 % off, type 0 splits 90,00 and 180,00 in three, giving 30,00
    // and 60,00 and a slip of 90,00. Type 1 keeps them whole, so the slip is 270,00. Type 2 runs
    // without a discount and rounds 100/3 and 200/3 to cents, 33,33 and 66,67. Type 3 stores the
    // full values; the last two write no slip lines and no slip.
    const Caso casos[] = {
        {0, "30", "60", 1, 2, "90"},
        {1, "90", "180", 1, 2, "270"},
        {2, "33.33", "66.67", 0, 0, ""},
        {3, "100", "200", 0, 0, ""},
    };
    for (const Caso &c : casos) {
        // The rows are cleared between cases but the counter is not, so each case gets a new
        // number. That is why the request is looked up by r.numero and not by 123.
        for (const char *t : {"Requerimento", "Orcamento", "Faturamento", "Espelho_conta"})
            req().exec(QString("DELETE FROM ") + t);
        TelaSimples t = tela(c.cobranca);
        if (c.cobranca == 2)
            t.desconto.clear();
        const InseridoSimples r = InsereRequerimentoSimples(req(), t);
        const db::Rows o = orcamento();
        ASSERT_EQ(o.size(), 2) << c.cobranca;
        EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("valor_parcelado")), db::Dinheiro::deTexto(c.parcelado1)) << c.cobranca;
        EXPECT_EQ(db::Dinheiro::deVariant(o[1].value("valor_parcelado")), db::Dinheiro::deTexto(c.parcelado2)) << c.cobranca;
        EXPECT_EQ(o[0].integer("Situacao"), c.situacao) << c.cobranca;
        const db::Row q = req().query("SELECT situacao, Tipo_Cobranca, desconto, parcelas, cod_ligacao, id_operador, "
                                      "deferimento, OSconfirmada, nome_requerente, end_requerente, telefone "
                                      "FROM Requerimento WHERE num_requerimento = ?",
                                      {r.numero})
                              .front();
        EXPECT_EQ(q.integer("situacao"), c.situacao);
        // The stored code is not the screen's index: 0, 1 and 2 are stored as 1, 2 and 3, and the
        // screen's 3 is stored as 0.
        EXPECT_EQ(q.integer("Tipo_Cobranca"), c.cobranca == 3 ? 0 : c.cobranca == 0 ? 1 : c.cobranca + 1);
        EXPECT_EQ(q.integer("parcelas"), 3);
        EXPECT_EQ(q.text("id_operador"), "OPERADOR123456"); // the whole name the form prints
        EXPECT_EQ(q.text("nome_requerente"), "JOAO DA SILVA");
        EXPECT_EQ(q.integer("end_requerente"), 9);
        // The screen leaves the telephone unset, and the column then holds a single blank, not an
        // empty text.
        EXPECT_EQ(q.text("telefone"), " ");
        EXPECT_EQ(q.text("deferimento"), "S");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Faturamento").toInt(), c.linhasFat);
        const db::Rows g = req().query("SELECT valor, Indice, situacao FROM Espelho_conta");
        // An empty guia text marks the types without a slip; there the table must stay empty. For
        // the others exactly one slip is expected, with Indice 1 even when the budget is split in
        // instalments.
        if (*c.guia) {
            ASSERT_EQ(g.size(), 1);
            EXPECT_EQ(db::Dinheiro::deVariant(g[0].value("valor")), db::Dinheiro::deTexto(c.guia));
            EXPECT_EQ(g[0].integer("Indice"), 1);
            EXPECT_TRUE(r.cobrado);
        } else {
            EXPECT_TRUE(g.isEmpty()) << c.cobranca;
        }
    }
}

// A request saved without an appointment is due at once: the first issue
// of work orders takes it, whatever its charge.
TEST_F(GravacaoSimples, ARequestSavedWithoutAnAppointmentIsTakenByTheFirstIssue)
{
    QStringList tomados;
    for (int cobranca : {0, 1}) {
        const InseridoSimples r = InsereRequerimentoSimples(req(), tela(cobranca));
        // Both requests stay in the database, so the second pass sees the first one too; the
        // filter on r.numero counts only the one just saved. A request picked twice in one issue
        // would appear twice in the list and fail the comparison.
        for (const db::Row &l : SelecionaRequerimentosOS(req(), ExecucaoOS{}))
            if (l.integer("num_requerimento") == r.numero)
                tomados << QString::number(r.numero);
    }
    EXPECT_EQ(tomados, (QStringList{"123", "124"}));
}

// The requester's street deleted on another workstation while the request
// is saved: the delete waits for the save and then finds it in use
// (PostgreSQL deleted it under the new request).
TEST_F(GravacaoSimples, AStreetDeletedWhileARequestIsSavedOnItIsInUse)
{
    rqtest::SegundaEstacao b(params);
    db::Reserva janelaB(b.contas()); // the street register open on it there
    ASSERT_TRUE(janelaB.segura("logradouro", "cod_logradouro = 9"));
    // Starts at a value that is not the expected refusal, so a delete that never ran cannot be
    // mistaken for one that was refused.
    int recusa = -1;
    // The pattern names the statement of the save at which the other station's delete is let in.
    // If the SQL text of that insert changes, the pattern must follow it, and the check on parou
    // is what shows that the stop no longer happens.
    const rqtest::Intercalado x = rqtest::intercala(
        b, "^INSERT INTO Requerimento ", [&] { InsereRequerimentoSimples(req(), tela(3)); },
        [&] { recusa = registers::exclui(janelaB, registers::logradouro::definicao(), {"t", "t"}); });
    EXPECT_TRUE(x.parou);
    // Without this check the test could also pass with the two operations simply running one after
    // the other, which would prove nothing about the waiting.
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(recusa, 3); // the requests' refusal
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM logradouro WHERE cod_logradouro = 9").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE end_requerente = 9").toInt(), 1);
}

TEST_F(GravacaoSimples, NumbersCheckDigitsAndTheProtocol)
{
    TelaSimples t = tela(0);
    t.tipo.emiteProtocolo = "S";
    const InseridoSimples r = InsereRequerimentoSimples(req(), t);
    EXPECT_EQ(r.numero, 123);
    // The digits are the number padded to five places, 00123, followed by month and year taken
    // from the reference 202405, which gives 00123052024. The slip's own check digit is computed
    // over the same eleven digits with 501 in front.
    EXPECT_EQ(r.dv, Calcula_DVGuia("00123052024"));
    EXPECT_EQ(r.dvGuia, Calcula_DVGuia("50100123052024"));
    EXPECT_EQ(req().scalar("SELECT dv_guia FROM Espelho_conta").toInt(), r.dvGuia);
    EXPECT_EQ(r.protocolo, 41);
    const db::Row p = req().query("SELECT * FROM Protocolo").front();
    // The protocol's prefix is the request number padded to five digits and a year, which here
    // equals the year of the reference.
    EXPECT_EQ(p.text("Prefixo_num"), "00123-2024");
    EXPECT_EQ(p.integer("ano_protocolo"), 2024);
    EXPECT_EQ(p.text("Localidade"), "VILA NOVA");
    // The protocol holds the description trimmed and in capitals, as it is registered, although
    // the screen carries it in lower case with blanks around it.
    EXPECT_EQ(p.text("Especie"), "TROCA DE NOME");
    // A type without protocols keeps the typed number and adds no row.
    t.tipo.emiteProtocolo = "N";
    // The second save shares the screen with the first, so only the protocol setting and the typed
    // number differ. The counter staying at 41 below shows that no number is drawn for such a
    // type.
    t.protocolo = "777";
    const InseridoSimples s = InsereRequerimentoSimples(req(), t);
    EXPECT_EQ(s.numero, 124);
    EXPECT_EQ(req().scalar("SELECT Num_Protocolo FROM Requerimento WHERE num_requerimento = 124").toInt(), 777);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT Num_Protocolo FROM UltNum_Protocolo").toInt(), 41);
    // The same address and type is found for the clerk's question.
    EXPECT_TRUE(MesmoRequerimento(req(), t).has_value());
}

TEST_F(GravacaoSimples, TheStreetCodeIsReadWholeWhateverItsLength)
{
    // 2345 is another street: a code cut to its last four digits would land there.
    contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (5, 1, 'OUTRO LUGAR')");
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (6, 'SUL', 5)");
    contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) "
                  "VALUES (2345, 'ERRADA', 'RUA', 6, 'A')");
    // The codes cover a padded one, the largest with four digits, the smallest with five, and
    // 12345, whose last four digits are the wrong street's 2345.
    const qint64 codigos[] = {1, 9999, 10000, 12345};
    for (const qint64 cod : codigos) {
        const QString local = "LOCAL " + QString::number(cod);
        // Each street gets a locality of its own, named after its code, so the locality on the
        // protocol tells which street was used. The offset of 100000 keeps the new locality and
        // district codes clear of those already inserted.
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (?, 1, ?)",
                      {cod + 100000, local});
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (?, 'B', ?)",
                      {cod + 100000, cod + 100000});
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) "
                      "VALUES (?, 'CERTA', 'AV', ?, 'A')",
                      {cod, cod + 100000});
    }
    // The lines come from the function that fills the window's list, not from hand-typed text, so
    // the test covers writing the code into the line as well as reading it back with CodigoRua.
    QHash<qint64, QString> linhas; // the window's street lines
    for (const ligacao::Item &i : ligacao::Logradouros(contas(), false, {}))
        linhas.insert(i.codigo, i.texto);
    for (const qint64 cod : codigos) {
        SCOPED_TRACE(cod);
        TelaSimples t = tela(0);
        t.tipo.emiteProtocolo = "S";
        t.linhaRua = linhas.value(cod);
        EXPECT_EQ(CodigoRua(t.linhaRua), cod);
        EXPECT_FALSE(Verificacao_inicial(t).has_value());
        const InseridoSimples r = InsereRequerimentoSimples(req(), t);
        EXPECT_EQ(req().scalar("SELECT end_requerente FROM Requerimento WHERE num_requerimento = ?", {r.numero})
                      .toLongLong(),
                  cod);
        EXPECT_EQ(req().scalar("SELECT Localidade FROM Protocolo WHERE num_protocolo = ?", {r.protocolo}).toString(),
                  "LOCAL " + QString::number(cod));
        EXPECT_TRUE(MesmoRequerimento(req(), t).has_value());
        // Saving a request stored at another street moves it to this one, not elsewhere.
        req().exec("UPDATE Requerimento SET end_requerente = 9 WHERE num_requerimento = ?", {r.numero});
        // The last argument is false, which leaves the budget alone; the street is one of the
        // request's own columns and has to be saved all the same.
        ASSERT_TRUE(AtualizaRequerimentoSimples(req(), t, r.numero, "202405", false).encontrado);
        EXPECT_EQ(req().scalar("SELECT end_requerente FROM Requerimento WHERE num_requerimento = ?", {r.numero})
                      .toLongLong(),
                  cod);
    }
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE end_requerente = 2345").toInt(), 0);
}

TEST_F(GravacaoSimples, AnExistingSlipLineRollsTheWholeSaveBack)
{
    // Takes the key the next save will need: request 123 with service 15, the second of the two
    // budget lines. The refusal must therefore also undo what was written for the request before
    // the clash.
    req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, Tipo, Indice, valor) "
               "VALUES (123, '202405', 15, 5, 1, 1)");
    EXPECT_THROW(InsereRequerimentoSimples(req(), tela(0)), FaturamentoExistente);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta").toInt(), 0);
    // The counter is back at 122, so the number is drawn inside the same transaction as the rows
    // and a failed save does not use it up.
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 122);
}

TEST_F(GravacaoSimples, TheChecksBeforeSaving)
{
    // Each case spoils one thing on a valid screen and expects the message and the tab to show; -1
    // is used for the missing reference, which belongs to no tab.
    struct Caso {
        std::function<void(TelaSimples &)> muda;
        QString mensagem;
        int aba;
    };
    // The two SNNS cases show the order of the checks: with nothing typed the document is asked
    // for first, and once it is filled in the CNPJ is. In the approval case the date holds only
    // the mask's blanks and slashes, which counts as no date.
    const Caso casos[] = {
        {[](TelaSimples &t) { t.referencia.clear(); },
         rq::ComOndeFechamento(u8("É necessário possuir a última data de fechamento. Verifique...!")), -1},
        {[](TelaSimples &t) { t.tipo.codigo = 0; }, "É necessário informar o tipo de alteração cadastral. Verifique...!", 0},
        {[](TelaSimples &t) { t.linhaRua.clear(); },
         "É necessário informar o nome do requerente e endereço do requerente. Verifique...!", 0},
        {[](TelaSimples &t) { t.tipo.usoObrigDoc = "SNNS"; }, "É necessário o documento requerido. Verifique...!", 0},
        {[](TelaSimples &t) { t.tipo.usoObrigDoc = "SNNS"; t.documentos = "RG"; }, "É necessário o CNPJ. Verifique...!", 0},
        {[](TelaSimples &t) { t.deferimento.clear(); t.dataDeferimento = "  /  /    "; },
         "É necessário informar a data do deferimento. Verifique...!", 1},
        {[](TelaSimples &t) { t.tipoCobranca.clear(); }, "É necessário informar a forma de pagto. Verifique...!", 3},
    };
    for (const Caso &c : casos) {
        TelaSimples t = tela(0);
        c.muda(t);
        const auto r = Verificacao_inicial(t);
        ASSERT_TRUE(r.has_value()) << c.mensagem.toStdString();
        EXPECT_EQ(r->mensagem, c.mensagem);
        EXPECT_EQ(r->aba, c.aba);
    }
    TelaSimples t = tela(0);
    t.tipo.usoObrigDoc = "SNNS";
    t.documentos = "RG";
    // Two digits are enough to pass, so this check asks only that the CNPJ be filled in and does
    // not judge its length.
    t.cnpj = "12";
    EXPECT_FALSE(Verificacao_inicial(t).has_value());
}

TEST_F(GravacaoSimples, BudgetChangesReverseAndAddPerServiceInNumberedGroups)
{
    TelaSimples t = tela(0); // 100,00 and 200,00 at 10 % in 3: lines 30,00 and 60,00, slip 90,00
    InsereRequerimentoSimples(req(), t);
    // Each step replaces the whole list of lines and names the one service to look at. The texts
    // are the slip line, the reversal groups, the addition groups and the slip's amount after the
    // step.
    struct Passo {
        const char *nome;
        QStringList linhas;
        qint64 servico;
        const char *fat, *estornos, *inclusoes, *guia;
    };
    // The steps build on each other and cannot be reordered. Raising service 15 to 400,00 gives
    // 360,00 after the discount and 120,00 an instalment: 60,00 is reversed, 120,00 added, and the
    // slip goes from 90,00 to 150,00. Groups are numbered per service and table, so 12 starts at 1
    // although 15 already has two. A removed line stays with status E if it came from the first
    // save and e if it was added later; adding 20 again reuses its line and opens addition group
    // 2.
    const Passo passos[] = {
        {"raise 15", {linha(12, "S", "100"), linha(15, "S", "400")}, 15, "I 120.00", "1:60.00", "1:120.00", "150.00"},
        {"again", {linha(12, "S", "100"), linha(15, "S", "500")}, 15, "I 150.00", "1:60.00|2:120.00",
         "1:120.00|2:150.00", "180.00"},
        {"remove 12", {linha(15, "S", "500")}, 12, "E 30.00", "1:30.00", "", "150.00"},
        {"add 20", {linha(15, "S", "500"), linha(20, "M", "300")}, 20, "2 90.00", "", "1:90.00", "240.00"},
        {"remove 20", {linha(15, "S", "500")}, 20, "e 90.00", "1:90.00", "1:90.00", "150.00"},
        {"add 20 again", {linha(15, "S", "500"), linha(20, "M", "300")}, 20, "2 90.00", "1:90.00",
         "1:90.00|2:90.00", "240.00"},
    };
    for (const Passo &p : passos) {
        t.linhasOrcamento = p.linhas;
        const AtualizadoSimples r = AtualizaRequerimentoSimples(req(), t, 123, "202405", true);
        ASSERT_TRUE(r.encontrado) << p.nome;
        EXPECT_TRUE(r.cobrado) << p.nome;
        EXPECT_EQ(linhaFat(p.servico), p.fat) << p.nome;
        EXPECT_EQ(grupos("Estorno", p.servico).join("|"), p.estornos) << p.nome;
        EXPECT_EQ(grupos("Inclusao", p.servico).join("|"), p.inclusoes) << p.nome;
        EXPECT_EQ(guia(), p.guia) << p.nome;
        // Unlike the slip lines, which remain with a reversed status, the budget row of a removed
        // service is deleted, so the count follows the lines on the screen.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 123").toInt(),
                  p.linhas.size()) << p.nome;
    }
    const db::Row o = doServico("Orcamento", 15, "valor, valor_parcelado").front();
    EXPECT_EQ(db::Dinheiro::deVariant(o.value("valor")), db::Dinheiro::deTexto("500"));
    EXPECT_EQ(db::Dinheiro::deVariant(o.value("valor_parcelado")), db::Dinheiro::deTexto("150"));
    const db::Row e = req().query("SELECT * FROM Estorno WHERE cod_servico = 12").front();
    EXPECT_EQ(e.text("motivo"), u8("MODIF. DO ORÇAM."));
    EXPECT_EQ(e.text("data_proc"), "202405");
    // The reversal keeps the first ten characters of the operator's name, while the request itself
    // stores all fifteen.
    EXPECT_EQ(e.text("id_operador"), "OPERADOR12");
    EXPECT_EQ(e.integer("Tipo"), 5);
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 123").toInt(), 1);
}

TEST_F(GravacaoSimples, ChangingTheChargeTypeBothWaysWithoutTouchingTheLines)
{
    // Immediate to "Sem cobrança": every line reversed, the slip deleted.
    InsereRequerimentoSimples(req(), tela(0));
    const AtualizadoSimples r = AtualizaRequerimentoSimples(req(), tela(3), 123, "202405", true);
    EXPECT_FALSE(r.cobrado);
    EXPECT_EQ(linhaFat(12), "E 30.00");
    EXPECT_EQ(linhaFat(15), "E 60.00");
    EXPECT_EQ(grupos("Estorno", 12), QStringList{"1:30.00"});
    EXPECT_EQ(grupos("Estorno", 15), QStringList{"1:60.00"});
    EXPECT_EQ(guia(), "-");
    const db::Row q = req().query("SELECT situacao, Tipo_Cobranca FROM Requerimento WHERE num_requerimento = 123").front();
    EXPECT_EQ(q.integer("situacao"), 0);
    EXPECT_EQ(q.integer("Tipo_Cobranca"), 0);

    // Charged at the customer's bills to immediate: lines, additions and a slip appear.
    InsereRequerimentoSimples(req(), tela(2));
    // This charge type writes no slip lines, so the change below has nothing to reverse and each
    // service enters as an addition with status 2 instead of the 1 of a first save.
    EXPECT_EQ(linhaFat(12, 124), "-");
    const AtualizadoSimples s = AtualizaRequerimentoSimples(req(), tela(0), 124, "202405", true);
    EXPECT_TRUE(s.cobrado);
    EXPECT_EQ(linhaFat(12, 124), "2 30.00");
    EXPECT_EQ(linhaFat(15, 124), "2 60.00");
    EXPECT_EQ(grupos("Inclusao", 15, 124), QStringList{"1:60.00"});
    EXPECT_EQ(guia(124), "90.00");
    EXPECT_EQ(req().scalar("SELECT dv_guia FROM Espelho_conta WHERE num_requerimento = 124").toInt(),
              Calcula_DVGuia("50100124052024"));
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 124").toInt(), 1);
}

TEST_F(GravacaoSimples, AFrozenBudgetSavesOnlyTheRequestsColumns)
{
    InsereRequerimentoSimples(req(), tela(0));
    // Remembers the stored date and time, because the screen sends its own request date and the
    // update must leave the column as it was.
    const QDateTime antes = req().query("SELECT data_requerimento FROM Requerimento").front().dateTime("data_requerimento");
    TelaSimples t = tela(0);
    t.nome = "MARIA";
    // The changed line and charge type would reverse and add rows if the budget were open. With
    // the last argument false they must leave no trace, while the new name is saved.
    t.linhasOrcamento = {linha(12, "S", "999")};
    t.tipoCobranca = TextoCobrancaSimples(3);
    const AtualizadoSimples r = AtualizaRequerimentoSimples(req(), t, 123, "202405", false);
    EXPECT_TRUE(r.encontrado);
    const db::Row q = req().query("SELECT * FROM Requerimento").front();
    EXPECT_EQ(q.text("nome_requerente"), "MARIA");
    EXPECT_EQ(q.integer("situacao"), 1);
    EXPECT_EQ(q.dateTime("data_requerimento"), antes);
    EXPECT_EQ(q.integer("num_requerimento"), 123);
    EXPECT_EQ(guia(), "90.00");
    EXPECT_EQ(linhaFat(15), "1 60.00");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Estorno").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), 2);
    // A request that is gone is reported, not written.
    EXPECT_FALSE(AtualizaRequerimentoSimples(req(), t, 999, "202405", true).encontrado);
}

// The request cancelled on another workstation while its budget change is
// saved: the cancellation waits for the save and then reverses what it
// wrote (PostgreSQL: the two deadlocked, the save holding the slip lines
// and the cancellation the request).
TEST_F(GravacaoSimples, ACancellationWhileABudgetChangeIsSavedWaitsForIt)
{
    InsereRequerimentoSimples(req(), tela(0));
    TelaSimples t = tela(0);
    t.linhasOrcamento = {linha(12, "S", "100"), linha(15, "S", "400")};
    // The cancellation asks a question while it runs, so the answer has to be queued before the
    // two operations start.
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes); // the open instalments' question
    rqtest::SegundaEstacao b(params);
    AtualizadoSimples a;
    const rqtest::Intercalado x = rqtest::intercala(
        b, "^UPDATE Requerimento SET", [&] { a = AtualizaRequerimentoSimples(req(), t, 123, "202405", true); },
        [] { Cancela_Requerimento(123, "202405", false, "DESISTIU", true); });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_TRUE(a.cobrado);
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 123").toInt(), 7);
    // The cancellation reversed the changed line, not the one it replaced.
    EXPECT_EQ(linhaFat(15), "e 120.00");
    EXPECT_EQ(grupos("Inclusao", 15), QStringList{"1:120.00"});
}

// What the window loaded changed before the save took the request: a
// cancelled or concluded request is refused with nothing written; a slip
// paid meanwhile freezes the budget, and only the request's columns are
// saved.
TEST_F(GravacaoSimples, AnUpdateDecidesFromTheRequestAndSlipItHolds)
{
    struct Caso {
        const char *nome;
        const char *muda; // another workstation's change, before the save
        const char *recusa; // "" saved
    };
    const Caso casos[] = {
        {"cancelled", "UPDATE Requerimento SET situacao = 7", "Requerimento cancelado. Não será permitido alterações!"},
        {"concluded", "UPDATE Requerimento SET situacao = 6", "O requerimento foi alterado em outra estação. Verifique...!"},
        {"slip paid", "UPDATE Espelho_conta SET situacao = 'B'", ""},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        for (const char *tab : {"Requerimento", "Orcamento", "Faturamento", "Espelho_conta", "Estorno", "Inclusao"})
            req().exec(QString("DELETE FROM ") + tab);
        // The counter is put back for each case so that the request is 123 again, the number the
        // update and the helpers use.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        InsereRequerimentoSimples(req(), tela(0));
        // Runs after the insert and before the update, which is still called with true as if the
        // window had loaded an open budget. The save must therefore reread the status and not rely
        // on that argument.
        req().exec(k.muda);
        TelaSimples t = tela(0);
        t.nome = "MARIA";
        t.linhasOrcamento = {linha(12, "S", "100"), linha(15, "S", "400")};
        if (*k.recusa) {
            try {
                AtualizaRequerimentoSimples(req(), t, 123, "202405", true);
                // Reached only when the update returns without throwing, which would mean a
                // cancelled or concluded request had been accepted.
                ADD_FAILURE() << "saved";
            } catch (const requests::RequerimentoRecusado &e) {
                EXPECT_EQ(e.texto, QString::fromUtf8(k.recusa));
            }
        } else {
            EXPECT_TRUE(AtualizaRequerimentoSimples(req(), t, 123, "202405", true).encontrado);
        }
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString(), *k.recusa ? "JOAO DA SILVA" : "MARIA");
        // Same result in all three cases: service 15 keeps 60,00 instead of moving to 120,00, the
        // slip stays at 90,00, and there are no reversals or additions. Only the name tells the
        // paid slip, where the save went through, from the two refusals.
        EXPECT_EQ(linhaFat(15), "1 60.00");
        EXPECT_EQ(guia(), "90.00");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Estorno").toInt() + req().scalar("SELECT COUNT(*) FROM Inclusao").toInt(), 0);
    }
}

// A write-off entry of the request's slip on another workstation (its
// lines, the batch cover, then the slip) while a budget change has decided
// from the slip and is about to write the lines: the entry waits for the
// change and then enters the slip as the change left it (PostgreSQL: with
// the lines not held by the change, the entry took them and waited for the
// slip, and the change's write of a line closed a circle).
TEST_F(GravacaoSimples, AWriteOffEntryWhileABudgetChangeIsSavedWaitsForIt)
{
    InsereRequerimentoSimples(req(), tela(0));
    TelaSimples t = tela(0);
    t.linhasOrcamento = {linha(12, "S", "100"), linha(15, "S", "400")};
    rqtest::SegundaEstacao b(params);
    AtualizadoSimples a;
    baixa::Resultado entrada;
    const rqtest::Intercalado x = rqtest::intercala(
        b, "^SELECT cod_servico_e_outros, qtde, valor, valor_parcelado FROM Orcamento",
        [&] { a = AtualizaRequerimentoSimples(req(), t, 123, "202405", true); },
        [&] {
            entrada = baixa::InsereGuia(req(), {QDate(2024, 5, 20), 1, 10, 3}, {5, 1, 123, "202405"}, 1,
                                        db::Dinheiro::deTexto("90"));
        });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_TRUE(a.cobrado);
    // The change has to be complete as well as the entry: the new instalment of 120,00 is
    // recorded, and the entry then succeeds on the slip.
    EXPECT_EQ(grupos("Inclusao", 15), QStringList{"1:120.00"});
    EXPECT_TRUE(entrada.gravou) << entrada.mensagem.toStdString();
    EXPECT_EQ(req().scalar("SELECT situacao FROM Espelho_conta WHERE num_requerimento = 123").toString(), "D");
}

TEST_F(GravacaoSimples, TwoWorkstationsInsertingAtOnceDrawDifferentNumbers)
{
    const TelaSimples t = tela(0);
    // Sized before the threads start so each one writes its own element, with no resizing and no
    // lock needed.
    std::vector<qint32> numeros(2);
    auto estacao = [&](int i) {
        // Each thread opens its own connection, so the two saves are separate transactions that
        // meet only in the database.
        auto c = outraConexao("REQUERIM", "CONTAS", "EST" + QString::number(i));
        numeros[i] = InsereRequerimentoSimples(*c, t).numero;
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    // Either thread may draw first, so the numbers are compared as a set. A repeated number would
    // leave one element, and the counter ending at 124 shows that none was skipped.
    EXPECT_EQ(std::set<qint32>(numeros.begin(), numeros.end()), (std::set<qint32>{123, 124}));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 2);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta").toInt(), 2);
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 124);
}

} // namespace
