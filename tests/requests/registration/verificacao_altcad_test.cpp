// The check before a registration change is saved and the writer's
// groups, on a value with no window: the value the check tidies, the
// questions it asks and what each answer leads to, the additional-data rows
// it checks; the request row and the change rows written from the value.
#include "common/caixa.h"
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/separadores.h"
#include "harness/textos.h"
#include "requests/misc/diversos.h"
#include "platform/db/reserva.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/gravacao_altcad.h"
#include "requests/registration/orcamento_altcad.h"
#include "requests/registration/salva_altcad.h"
#include "requests/registration/verificacao_altcad.h"

#include <functional>
#include <memory>

using namespace rq;
using namespace rq::altcadinteg;
using namespace rqtest;

namespace {

// Holds one customer in contas(), a prefilled value and a short call to Verifica. Verifica both
// returns a result and changes the value it is given, so the tests read the Verificacao and the
// TelaVerif after the run.
class VerificacaoAltCad : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // This row is what "unchanged" is measured against, and its values come back as the
        // earlier ones in later tests, such as JOSE in "1|MARIA|JOSE" and 1133334444 in the
        // telephone row. Changing it here changes those expected texts.
        insere(contas(), "Usuario",
               {{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"Nome", "JOSE"}, {"situacao", "A"}, {"end_imo", 42},
                {"num_imo", "12"}, {"economia_dom", 1}, {"tipo_dom", 1}, {"vencimento", "05-"},
                {"telefone", "1133334444"}, {"hidrometro", "A123"}, {"servico", 2}, {"TipoEntregaConta", 0},
                {"tipo_cobranca", 1}, {"cod_banco", 0}});
    }
    // A request filled in as far as the items: the customer, the requester
    // and the charge chosen.
    static TelaVerif tela()
    {
        // The fields agree with the customer row: "00007" is Cod_ligacao 7, and day "05" with MES
        // ANTERIOR is the stored "05-". No item is ticked, so a test that sets nothing more has no
        // change to save.
        TelaVerif t;
        t.codRequerimento = 1;
        t.mesReferencia = "202312";
        t.usoObrigDocRequerido = "NNNN";
        t.emiteOS = "N";
        t.codLigacao = {"00007", false};
        t.nomeRequerente = {"JOSE", false};
        t.tipoAlteracao = {"ALTERACAO", 0, true};
        t.endRequerente = {"RUA DAS FLORES - 0042", 0, true};
        t.tipoCobranca = {"A VISTA", 0, true};
        // Entries 0 and 1 are "001", equal to economia_dom 1 and tipo_dom 1; the other eight stay
        // blank.
        for (int i = 0; i < 10; ++i)
            t.economias[i] = {i < 2 ? "001" : "", true};
        t.vencimentoDia = {"05", true};
        t.vencimentoRef = {"MES ANTERIOR", 0, true};
        return t;
    }
    // With no answers given, the first question that comes up is returned in pergunta. The value
    // goes in by reference, so a second run on the same variable starts from what the first one
    // left.
    Verificacao verifica(TelaVerif &t, const Respostas &r = {}) { return Verifica(contas(), t, r); }

public:
    // Public because the case lambdas reach it through a VerificacaoAltCad reference. Each TEST_F
    // body belongs to a derived class, and C++ refuses it protected members through a reference to
    // the base.
    db::Connection &contasV() { return contas(); }
};

} // namespace

TEST_F(VerificacaoAltCad, UnchangedItemsComeBackUntickedAndTheBlanksFilled)
{
    TelaVerif t = tela();
    // All three ticked items carry what the customer already has: JOSE, 1133334444 and economies
    // of 001. Each tick is therefore dropped, and the run is refused because no change is left.
    t.marcas = {Marca::Nome, Marca::Economias, Marca::Telefone};
    t.nome = {"JOSE", false};
    t.telefone = "1133334444";
    t.economias[2] = {"", true};
    const Verificacao v = verifica(t);
    ASSERT_TRUE(v.recusa);
    EXPECT_EQ(v.recusa->mensagens.value(0).texto, u8("Nenhum alteração cadastral informada. Verifique...!"));
    EXPECT_EQ(v.recusa->aba, 1);
    EXPECT_EQ(v.recusa->foco, "CmdFinalizar");
    EXPECT_TRUE(t.marcas.isEmpty());
    // The tidying stays in the value although the run was refused: a blank economy becomes "000"
    // and a blank requester number "0".
    EXPECT_EQ(t.economias[2].texto, "000");
    EXPECT_EQ(t.numRequerente.texto, "0");

    // A changed name is kept; so is the correspondence item a change ticks again.
    t = tela();
    // Only the name is given a new value, MARIA against JOSE. EndCorr is ticked with nothing else
    // set, and its tick must survive the step that removes unchanged items.
    t.marcas = {Marca::Nome, Marca::EndCorr};
    t.nome = {"MARIA", false};
    EXPECT_TRUE(verifica(t).passou());
    EXPECT_EQ(t.marcas, (QSet<Marca>{Marca::Nome, Marca::EndCorr}));
}

// Each question stops the run until it is answered; the run with the answer
// goes on or stops as the clerk chose.
TEST_F(VerificacaoAltCad, EachQuestionIsAnsweredByTheClerkAndTheAnswerDecides)
{
    // One row of the table: prepara brings the value to the point where pergunta comes up,
    // resposta is the clerk's reply, and passa tells whether the answered run may save. The
    // message, focus and tab matter only for a refusal, where an empty mensagem also stands for
    // one that carries no box.
    struct Caso {
        const char *nome;
        std::function<void(VerificacaoAltCad &, TelaVerif &)> prepara;
        Pergunta pergunta;
        bool resposta;
        bool passa;
        const char *mensagem, *foco;
        int aba;
    };
    // Raising the first economy from 001 to 002 with the charge type unticked is what brings up
    // the charge-type question.
    auto economias = [](VerificacaoAltCad &, TelaVerif &t) {
        t.marcas = {Marca::Economias};
        t.economias[0].texto = "002";
    };
    // The meter B999 differs from the stored A123. No item is ticked, yet the Yes case is expected
    // to pass, so this change does not run into the "no change informed" refusal.
    auto hidrometro = [](VerificacaoAltCad &, TelaVerif &t) {
        t.hidrEconomias = true;
        t.hidrometro = "B999";
    };
    // Connection 7 already has a direct-debit row for bank 237, agency 42, the same pair the value
    // chooses as "237 - 0042". That row has to be in the database before Verifica runs, which is
    // why prepara also receives the fixture.
    auto emCadastro = [](VerificacaoAltCad &k, TelaVerif &t) {
        insere(k.contasV(), "DadosAdicionaisUsuario08",
               {{"cod_ligacao", 7}, {"situacao", 1}, {"cod_banco", 237}, {"cod_agencia", 42}});
        t.marcas = {Marca::DCO, Marca::CadDCO, Marca::Nome};
        t.nome = {"MARIA", false};
        t.bancoAgencia = {"237 - 0042    (BANCO-AG)", 0, true};
        t.contaCorrente = {"12345", false};
        t.dvContaCorrente = {"6", false};
        t.tamanhoContaCorrente = 6;
    };
    const Caso casos[] = {
        {"economies, Yes: the charge-type item is ticked and shown", economias, Pergunta::TipoCobranca, true, false,
         "", "Cmb_AltTipo_Cobranca", 2},
        {"economies, No: the economies alone are saved", economias, Pergunta::TipoCobranca, false, true, "", "", -1},
        {"meter, No: back to the economies", hidrometro, Pergunta::HidrometroEconomias, false, false, "",
         "MskEconomia_dom", -1},
        {"meter, Yes: saved with its audit", hidrometro, Pergunta::HidrometroEconomias, true, true, "", "", -1},
        {"direct debit being registered, No", emCadastro, Pergunta::DCOEmCadastro, false, false,
         "Processo interrompido!", "", -1},
        {"direct debit being registered, Yes", emCadastro, Pergunta::DCOEmCadastro, true, true, "", "", -1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The database lasts for the whole test, and emCadastro inserts its row in two of the
        // cases. Without the delete, the row of one case would still be there for the next.
        contas().exec("DELETE FROM DadosAdicionaisUsuario08");
        TelaVerif t = tela();
        c.prepara(*this, t);
        // Asking already alters the value, so the answered run must start from this copy and not
        // from the tidied one.
        TelaVerif antes = t;
        const Verificacao perguntou = verifica(t);
        ASSERT_EQ(perguntou.pergunta, c.pergunta);
        EXPECT_FALSE(perguntou.recusa);
        EXPECT_FALSE(perguntou.textoPergunta.isEmpty());
        t = antes;
        const Verificacao v = verifica(t, {{c.pergunta, c.resposta}});
        EXPECT_FALSE(v.pergunta);
        // Checked outside the refusal block below, so a case meant to pass fails here if it is
        // refused.
        EXPECT_EQ(v.passou(), c.passa);
        if (v.recusa) {
            EXPECT_EQ(v.recusa->mensagens.isEmpty() ? QString() : v.recusa->mensagens[0].texto, u8(c.mensagem));
            EXPECT_EQ(v.recusa->foco, c.foco);
            EXPECT_EQ(v.recusa->aba, c.aba);
        }
        // Yes ticks the charge-type item even though that run stops, since the clerk is sent to
        // tab 2 to fill it in. No leaves it unticked and the run passes.
        if (c.pergunta == Pergunta::TipoCobranca)
            EXPECT_EQ(t.marcas.contains(Marca::TipoCobranca), c.resposta);
        // The bank and agency start at index 0. Answering No clears the choice to -1, while Yes
        // keeps it.
        if (c.pergunta == Pergunta::DCOEmCadastro)
            EXPECT_EQ(t.bancoAgencia.indice, c.resposta ? 0 : -1);
        // The audit text is built from economies 0 and 1, both "001" in tela(). It must stay empty
        // in every case but the meter question answered Yes.
        EXPECT_EQ(v.auditoriaEconomia,
                  c.pergunta == Pergunta::HidrometroEconomias && c.resposta ? "Economia Dom: 001 e Tipo Dom: 001"
                                                                             : "");
    }
}

// A cancellation with nothing to cancel is told on the way and drops its
// item alone; the box comes in the run that asks a later question too.
TEST_F(VerificacaoAltCad, ANoticeOnTheWayComesBeforeALaterQuestion)
{
    TelaVerif t = tela();
    // Connection 7 has no direct-debit row here, so the cancellation finds nothing. The changed
    // name keeps the run worth saving, and the meter brings the question that has to come after
    // the notice.
    t.marcas = {Marca::DCO, Marca::CancelaDCO, Marca::Nome};
    t.nome = {"MARIA", false};
    t.motivoCancelamento = {"MUDOU DE BANCO", 0, true};
    t.hidrEconomias = true;
    t.hidrometro = "B999";
    const TelaVerif antes = t;
    const Verificacao v = verifica(t);
    ASSERT_EQ(v.avisos.size(), 1);
    EXPECT_TRUE(v.avisos[0].texto.startsWith(u8("O usuário informado (00007) não possui solicitação")));
    EXPECT_EQ(v.pergunta, Pergunta::HidrometroEconomias);
    EXPECT_FALSE(t.marcas.contains(Marca::DCO));
    // The first run already took out the DCO tick, so the second starts from the untouched copy.
    // It meets the same empty cancellation again, hence one notice in depois as well.
    t = antes;
    const Verificacao depois = verifica(t, {{Pergunta::HidrometroEconomias, true}});
    EXPECT_TRUE(depois.passou());
    EXPECT_EQ(depois.avisos.size(), 1);
    // Only DCO is dropped; CancelaDCO stays ticked beside the name.
    EXPECT_EQ(t.marcas, (QSet<Marca>{Marca::CancelaDCO, Marca::Nome}));
}

// Marked additional-data rows: one as loaded is unmarked, a blank number
// becomes 0 and is checked, a value another connection holds is refused.
TEST_F(VerificacaoAltCad, MarkedAdditionalDataRowsAreCheckedOrUnmarked)
{
    // AceitaVlrDupl "N" is what makes a value held by another connection a reason to refuse.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "inscricao_estadual"}, {"TituloCampo", "INSCR. ESTADUAL"},
            {"TipoDados", "Texto"}, {"AceitaVlrDupl", "N"}, {"OrdemVisualizacao", 1}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "periodicidade_manutCaixaSepar"}, {"TituloCampo", "PERIODICIDADE"},
            {"TipoDados", u8("Número")}, {"AceitaVlrDupl", "N"}, {"OrdemVisualizacao", 2}});
    // The holder is connection 78, not the request's own 7.
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 78}, {"inscricao_estadual", "X1"}});
    TelaVerif t = tela();
    t.usaDadosAdicionais = true;
    // The third text of a row is its mark, the fourth the new value and the fifth the loaded one.
    // "igual" against "IGUAL" counts as unchanged, so case is ignored and the mark goes. The blank
    // against "3" becomes "0", still differs, and stays marked.
    t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", "igual", "IGUAL", "TEXTO"},
                         {"periodicidade_manutCaixaSepar", "PERIODICIDADE", "x", " ", "3", u8("NÚMERO")}};
    // No item is ticked in marcas; the one additional-data row still marked is enough of a change
    // to pass.
    EXPECT_TRUE(verifica(t).passou());
    EXPECT_EQ(t.dadosAdicionais[0].marca, "");
    EXPECT_EQ(t.dadosAdicionais[1].marca, "x");
    EXPECT_EQ(t.dadosAdicionais[1].valor, "0");

    t = tela();
    t.usaDadosAdicionais = true;
    // "x1" is refused because of the "X1" on connection 78, again regardless of case. The loaded
    // value is blank, so the row counts as changed and gets as far as the duplicate check.
    t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", "x1", "", "TEXTO"}};
    const Verificacao v = verifica(t);
    ASSERT_TRUE(v.recusa);
    ASSERT_EQ(v.recusa->mensagens.size(), 1);
    EXPECT_TRUE(v.recusa->mensagens[0].texto.endsWith(u8("Operação cancelada.")));
    EXPECT_TRUE(v.recusa->mensagens[0].texto.contains("INSCR. ESTADUAL"));
}

// A new additional-data value is carried in the change text between "#" and
// "$", its group closed by "}": a value holding "$" or "}" would reach the
// accounts cut short ("R$ 50" as "R"), so the check refuses it, naming the
// field; "#" and "{" are carried whole.
TEST_F(VerificacaoAltCad, AnAdditionalValueHoldingTheChangeTextsSeparatorsIsRefused)
{
    // AceitaVlrDupl is "S" here, so a refusal in this test cannot come from the duplicate rule,
    // only from what the value contains.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "inscricao_estadual"}, {"TituloCampo", "INSCR. ESTADUAL"},
            {"TipoDados", "Texto"}, {"AceitaVlrDupl", "S"}, {"OrdemVisualizacao", 1}});
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 78}, {"inscricao_estadual", "X1"}});
    // Each text may end in one of two ways: refused with a box naming the field, or passed and
    // then read back whole. A value that passes but is cut on the way fails below.
    for (const QString &valor : textosComSeparadores()) {
        TelaVerif t = tela();
        t.usaDadosAdicionais = true;
        t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", valor, "X1", "TEXTO"}};
        const Verificacao v = verifica(t);
        if (v.recusa) {
            ASSERT_EQ(v.recusa->mensagens.size(), 1) << valor.toStdString();
            EXPECT_TRUE(v.recusa->mensagens[0].texto.contains("INSCR. ESTADUAL")) << valor.toStdString();
            continue;
        }
        EXPECT_TRUE(v.passou()) << valor.toStdString();
        // Writes the change text and reads it back with the reader. The previous value is compared
        // too, because a separator inside the new one could also upset what follows it.
        const QVector<altcad::DadoAdicional> lidos =
            altcad::LeDadosAdicionais(altcad::DadosAdicionais({{"inscricao_estadual", true, valor, "X1", "TEXTO"}}));
        ASSERT_EQ(lidos.size(), 1) << valor.toStdString();
        EXPECT_EQ(lidos[0].novo, valor);
        EXPECT_EQ(lidos[0].anterior, "X1") << valor.toStdString();
    }
    // The loop accepts a refusal or a clean round trip for every text, so it alone would not
    // demand any refusal. This fixed value must be refused.
    TelaVerif t = tela();
    t.usaDadosAdicionais = true;
    t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", "R$ 50", "X1", "TEXTO"}};
    EXPECT_TRUE(verifica(t).recusa) << "an amount typed with its sign";
}

// ---- the writer's groups, from the value ----

namespace {

// Built on the check's fixture so that the same customer row supplies the earlier values of the
// change rows.
class GravacaoAltCadInteg : public VerificacaoAltCad {
protected:
    // The fields are in screen form, with a padded name, "003", "SIM" and a street with its code,
    // so the tests can see the writer convert them. The items come from tela() with nothing
    // ticked, so each test adds its own.
    static PedidoIntegrado pedido()
    {
        PedidoIntegrado p;
        p.numero = 15;
        p.referencia = "202401";
        p.codRequerimento = 1;
        p.codLigacao = "00007";
        p.nomeRequerente = " MARIA ";
        p.endRequerente = "RUA DAS FLORES - 0042";
        p.numRequerente = "12";
        p.dataRequerimento = "10/01/2024";
        p.tipoCobranca = diversos::TextoCobranca(2);
        p.parcelas = "003";
        p.deferimento = "SIM";
        p.osConfirmada = u8("NÃO");
        p.itens = tela();
        return p;
    }
    // Each call commits its own transaction, so linhas() and the next call see its rows. A test
    // passes numero and ref when it saves again over a request that already exists.
    bool grava(int grupo, const PedidoIntegrado &p, qint32 numero = 0, const QString &ref = {})
    {
        GuiasDaGravacao g;
        requests::FalhasAdiadas f;
        db::Transaction t(req());
        const bool ok = GravaGrupo(req(), grupo, p, g, f, numero, ref);
        t.commit();
        return ok;
    }
    // Gives each change row as type|new|earlier, in order of type. The two texts go into one arg()
    // call, so a "%1" inside the first would not be replaced by the second.
    QStringList linhas()
    {
        QStringList out;
        for (const db::Row &l : req().query("SELECT tipo_altCad, alteracao, inf_anterior FROM Requerimento_AltCad "
                                            "WHERE num_requerimento = 15 AND data_ref_requerimento = '202401' "
                                            "ORDER BY tipo_altCad"))
            out << QString("%1|%2|%3").arg(l.integer("tipo_altCad")).arg(l.text("alteracao"), l.text("inf_anterior"));
        return out;
    }
};

} // namespace

TEST_F(GravacaoAltCadInteg, TheRequestRowComesFromTheValueAndKeepsItsTimeOnTheSameDate)
{
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 0}, {"situacao", "A"}, {"Descricao", "ALTERACAO"}});
    // Street 42 matches the code at the end of "RUA DAS FLORES - 0042", the number expected in
    // end_requerente.
    insere(contas(), "logradouro", {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}});
    PedidoIntegrado p = pedido();
    ASSERT_TRUE(grava(1, p));
    const auto linha = [this] {
        return req().query("SELECT nome_requerente, end_requerente, end_num_requerente, Tipo_Cobranca, parcelas, "
                           "deferimento, OSconfirmada, data_requerimento FROM Requerimento WHERE num_requerimento = 15 "
                           "AND data_ref_requerimento = '202401'");
    };
    db::Rows r = linha();
    ASSERT_EQ(r.size(), 1);
    // From here each screen text is compared with its stored form: " MARIA " trimmed, "12" as 12,
    // the text of charge 2 back to 2, "003" as 3, "SIM" as S and "NÃO" as N.
    EXPECT_EQ(r[0].text("nome_requerente"), "MARIA");
    EXPECT_EQ(r[0].integer("end_requerente"), 42);
    EXPECT_EQ(r[0].integer("end_num_requerente"), 12);
    EXPECT_EQ(r[0].integer("Tipo_Cobranca"), 2);
    EXPECT_EQ(r[0].integer("parcelas"), 3);
    EXPECT_EQ(r[0].text("deferimento"), "S");
    EXPECT_EQ(r[0].text("OSconfirmada"), "N");
    const QDateTime primeira = r[0].dateTime("data_requerimento");
    EXPECT_EQ(primeira.date(), QDate(2024, 1, 10));

    // A second save on the same date rewrites the row, not its time.
    req().exec("UPDATE Requerimento SET data_requerimento = ?", {QDateTime(QDate(2024, 1, 10), QTime(8, 30))});
    // The value holds the date 10/01/2024 without a time. With 08:30 now in the row, a save that
    // simply wrote the date again would lose it.
    p.nomeRequerente = "MARIA JOSE";
    ASSERT_TRUE(grava(1, p));
    r = linha();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].text("nome_requerente"), "MARIA JOSE");
    EXPECT_EQ(r[0].dateTime("data_requerimento").time(), QTime(8, 30));
}

TEST_F(GravacaoAltCadInteg, TheChangeRowsComeFromTheValueAndASentRequestKeepsThem)
{
    PedidoIntegrado p = pedido();
    p.itens.marcas = {Marca::Nome, Marca::Telefone, Marca::Vencimento};
    p.itens.nome = {" MARIA ", false};
    p.itens.telefone = "1122223333";
    // Day 10 with the entry at index 2, MÊS POSTERIOR, is written as "10+", just as the customer's
    // "05-" stands for day 5 of the month before.
    p.itens.vencimentoDia = {"10", true};
    p.itens.vencimentoRef = {u8("MÊS POSTERIOR"), 2, true};
    // The earlier text of the due date, type 6, comes from the value itself. The earlier telephone
    // is set nowhere in the value, so 1133334444 has to come from the customer row.
    p.anteriores[3] = u8("05-MÊS ANTERIOR");
    // This text gets a row of its own, type 40, without any tick and with an empty earlier value.
    p.textoRecadastro = "CAMPO=1";
    ASSERT_TRUE(grava(5, p));
    const QStringList esperadas = {"1|MARIA|JOSE", u8("6|10+|05-MÊS ANTERIOR"), "7|1122223333|1133334444",
                                   "40|CAMPO=1|"};
    EXPECT_EQ(linhas(), esperadas);

    // Sent by the transfer: the next save leaves its rows as they were.
    insere(req(), "Requerimento", {{"Num_requerimento", 15}, {"Data_ref_requerimento", "202401"}, {"Situacao", 5}});
    // With only the name ticked and the type 40 text cleared, a save that did rewrite the rows
    // would leave one. The unchanged list of four shows it wrote nothing, and it still reports
    // success.
    p.itens.marcas = {Marca::Nome};
    p.textoRecadastro.clear();
    ASSERT_TRUE(grava(5, p, 15, "202401"));
    EXPECT_EQ(linhas(), esperadas);
    // Out of situation 5, the same call replaces the whole set: types 6, 7 and 40 go and the name
    // alone remains.
    req().exec("UPDATE Requerimento SET Situacao = 0");
    ASSERT_TRUE(grava(5, p, 15, "202401"));
    EXPECT_EQ(linhas(), QStringList{"1|MARIA|JOSE"});
}

// The insert draws the request's and the protocol's numbers, writes the
// request with its change rows and audit, and gives the number back; a
// number already in use is refused with nothing kept.
TEST_F(GravacaoAltCadInteg, TheInsertDrawsItsNumbersAndAUsedNumberKeepsNothing)
{
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 0}, {"situacao", "A"}, {"Descricao", "ALTERACAO"}});
    insere(contas(), "logradouro", {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}});
    // Counters seeded with the schema or inserted here.
    for (const char *t : {"UltNum_requerimento", "UltNum_Protocolo"})
        if (!req().scalar(QString("SELECT 1 FROM %1 WHERE indice = 1").arg(t)).isValid())
            insere(req(), t, {{"indice", 1}});
    // The counters hold the last number used, so 14 gives 15 and 99 gives protocol 100. The 15
    // also has to match the number fixed in the query of linhas().
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 14 WHERE indice = 1");
    req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 99 WHERE indice = 1");
    PedidoIntegrado p = pedido();
    p.tipoAlteracao = "ALTERACAO";
    p.itens.marcas = {Marca::Nome};
    p.itens.nome = {"MARIA", false};
    ContextoInsercao ctx;
    ctx.mesReferencia = "202401";
    ctx.emiteProtocolo = true;
    // The test owns the reservation and ctx only points to it, so it must outlive both inserts.
    std::unique_ptr<db::Reserva> vez;
    ctx.vezReq5 = &vez;
    Inserido feito;
    requests::FalhasAdiadas falhas;
    ASSERT_TRUE(InsereRequerimento(req(), p, ctx, feito, falhas));
    EXPECT_EQ(feito.numero, 15);
    EXPECT_EQ(feito.referencia, "202401");
    EXPECT_EQ(feito.protocolo, 100);
    EXPECT_TRUE(feito.numerado);
    const db::Rows r = req().query("SELECT nome_requerente, Num_Protocolo, dv_requerimento FROM Requerimento");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].text("nome_requerente"), "MARIA");
    EXPECT_EQ(r[0].integer("Num_Protocolo"), 100);
    EXPECT_EQ(r[0].integer("dv_requerimento"), feito.dv);
    EXPECT_EQ(linhas(), QStringList{"1|MARIA|JOSE"});
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo WHERE num_protocolo = 100").toInt(), 1);
    // Counted before the second insert because the audit is read through contas(), not req(). A
    // refused insert must leave no trace there either.
    const int auditorias = contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '5'").toInt();

    // The counter set back: the next number is taken.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 14");
    Inserido outro;
    EXPECT_FALSE(InsereRequerimento(req(), p, ctx, outro, falhas));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1);
    // Still 14, so the refused insert gave back the number it had drawn along with everything
    // else.
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 14);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '5'").toInt(), auditorias);
}

// A saved budget brought in line with the value: a line gone is deleted, a
// changed one rewritten; without a charge now no slip is written.
TEST_F(GravacaoAltCadInteg, ABudgetUpdateFollowsTheValuesLines)
{
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 0}, {"situacao", "A"}, {"Descricao", "ALTERACAO"}});
    insere(contas(), "logradouro", {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}});
    for (int cod : {100, 200})
        insere(req(), "Servico",
               {{"cod_servico", cod}, {"nome_servico", QString("S%1").arg(cod)}, {"tipo", "S"}, {"converte_hora", "N"},
                {"vl_fixo", "1"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    auto linha = [](int cod, const char *valor) {
        // The result of MontaLinhaOrc is dereferenced without a test, so the values given here
        // must be ones it can build a line from.
        return *altcad::MontaLinhaOrc(
            {"S", QString("S%1").arg(cod), db::Dinheiro::deInteiro(1), false, db::Dinheiro::deTexto(valor), cod});
    };
    PedidoIntegrado p = pedido();
    p.tipoCobranca = diversos::TextoCobranca(3);
    p.parcelas = "1";
    p.vencimento = "15/01/2024";
    // Two lines are saved first, 100 at 90 and 200 at 30, so that the update has one to change and
    // one to delete.
    p.linhasOrcamento = {linha(100, "90"), linha(200, "30")};
    GuiasDaGravacao guias;
    requests::FalhasAdiadas falhas;
    {
        db::Transaction t(req());
        // Both groups run in one transaction and share the same guias, the request row of group 1
        // coming before group 2.
        for (int grupo : {1, 2})
            ASSERT_TRUE(GravaGrupo(req(), grupo, p, guias, falhas)) << grupo;
        t.commit();
    }
    p.atualizacao = true;
    // Service 200 is left out and 100 goes from 90 to 120, so a single row at 120 should remain.
    p.linhasOrcamento = {linha(100, "120")};
    GruposOrcamento grupos;
    {
        db::Transaction t(req());
        ASSERT_TRUE(AtualizaOrcamento(req(), p, 3, "202401", guias, grupos, falhas));
        t.commit();
    }
    const db::Rows o = req().query("SELECT cod_servico_e_outros, valor FROM Orcamento WHERE num_requerimento = 15");
    ASSERT_EQ(o.size(), 1);
    EXPECT_EQ(o[0].integer("cod_servico_e_outros"), 100);
    // Both sides are compared as Dinheiro, so the way the database returns the amount does not
    // matter.
    EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("valor")), db::Dinheiro::deInteiro(120));
    EXPECT_EQ(grupos.inclusao, 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 15").toInt(), 0);
}

// An update of a held request rewrites its row from the value and audits
// each column that differs from the row as loaded; a request cancelled
// since it was loaded is refused with nothing written.
TEST_F(GravacaoAltCadInteg, AnUpdateAuditsWhatChangedAndACancelledRequestIsRefused)
{
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 0}, {"situacao", "A"}, {"Descricao", "ALTERACAO"}});
    insere(contas(), "logradouro", {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}});
    PedidoIntegrado p = pedido();
    GuiasDaGravacao guias;
    requests::FalhasAdiadas falhas;
    {
        db::Transaction t(req());
        ASSERT_TRUE(GravaGrupo(req(), 1, p, guias, falhas));
        t.commit();
    }
    // Situation 1 is the one ca.situacaoAberta gives below as the state the request was loaded in.
    req().exec("UPDATE Requerimento SET Situacao = 1");
    p.atualizacao = true;
    p.nomeRequerente = "MARIA JOSE";
    p.tipoAlteracao = "ALTERACAO";
    std::unique_ptr<db::Reserva> vez;
    ContextoInsercao ctx;
    ctx.vezReq5 = &vez;
    // The cancelled round goes first because it must change nothing: the row still says MARIA when
    // the second round starts. In the other order the new name would already be stored.
    for (const bool cancelado : {true, false}) {
        SCOPED_TRACE(cancelado);
        // Cancelled elsewhere after the screen loaded it open (before its
        // hold: no writer passes a live one).
        if (cancelado)
            req().exec("UPDATE Requerimento SET Situacao = 7");
        db::Reserva r(req());
        // The hold is taken on the very row to be updated, and the update then runs on the hold's
        // own connection, r.conexao().
        ASSERT_TRUE(r.segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {15, "202401"}));
        ContextoAtualizacao ca;
        ca.reserva = &r;
        // In the cancelled round the row says 7 while this says 1, and that difference makes the
        // update refuse.
        ca.situacaoAberta = 1;
        Atualizado feito;
        requests::FalhasAdiadas f;
        EXPECT_EQ(AtualizaRequerimento(r.conexao(), p, ctx, ca, feito, f), !cancelado);
        // Released before the row is read back through req(), so the checks see what is left once
        // the hold has ended.
        r.libera();
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString(),
                  cancelado ? "MARIA" : "MARIA JOSE");
        const db::Rows a = contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo FROM auditoria "
                                          "WHERE operacao = '6'");
        if (cancelado) {
            EXPECT_TRUE(a.isEmpty());
            // Puts the request back to open for the second round, which is expected to succeed.
            req().exec("UPDATE Requerimento SET Situacao = 1");
        } else {
            // Exactly one audit row: every other column, such as the street, number and
            // instalments, converts to what is already stored and so is not recorded as a change.
            ASSERT_EQ(a.size(), 1);
            EXPECT_EQ(a[0].text("AltCad_CampoModif").trimmed(), "nome_requerente");
            EXPECT_EQ(a[0].text("AltCad_Novo").trimmed(), "MARIA JOSE");
        }
    }
}
