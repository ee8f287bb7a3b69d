// The check before a registration change is saved, on a value with no
// window: the value it tidies, the questions it asks and what each answer
// leads to, the additional-data rows it checks.
#include "common/caixa.h"
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"
#include "requests/registration/verificacao_altcad.h"

using namespace rq;
using namespace rq::altcadinteg;
using namespace rqtest;

namespace {

class VerificacaoAltCad : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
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
        for (int i = 0; i < 10; ++i)
            t.economias[i] = {i < 2 ? "001" : "", true};
        t.vencimentoDia = {"05", true};
        t.vencimentoRef = {"MES ANTERIOR", 0, true};
        return t;
    }
    Verificacao verifica(TelaVerif &t, const Respostas &r = {}) { return Verifica(contas(), t, r); }

public:
    db::Connection &contasV() { return contas(); }
};

} // namespace

TEST_F(VerificacaoAltCad, UnchangedItemsComeBackUntickedAndTheBlanksFilled)
{
    TelaVerif t = tela();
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
    EXPECT_EQ(t.economias[2].texto, "000");
    EXPECT_EQ(t.numRequerente.texto, "0");

    // A changed name is kept; so is the correspondence item a change ticks again.
    t = tela();
    t.marcas = {Marca::Nome, Marca::EndCorr};
    t.nome = {"MARIA", false};
    EXPECT_TRUE(verifica(t).passou());
    EXPECT_EQ(t.marcas, (QSet<Marca>{Marca::Nome, Marca::EndCorr}));
}

// Each question stops the run until it is answered; the run with the answer
// goes on or stops as the clerk chose.
TEST_F(VerificacaoAltCad, EachQuestionIsAnsweredByTheClerkAndTheAnswerDecides)
{
    struct Caso {
        const char *nome;
        std::function<void(VerificacaoAltCad &, TelaVerif &)> prepara;
        Pergunta pergunta;
        bool resposta;
        bool passa;
        const char *mensagem, *foco;
        int aba;
    };
    auto economias = [](VerificacaoAltCad &, TelaVerif &t) {
        t.marcas = {Marca::Economias};
        t.economias[0].texto = "002";
    };
    auto hidrometro = [](VerificacaoAltCad &, TelaVerif &t) {
        t.hidrEconomias = true;
        t.hidrometro = "B999";
    };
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
        contas().exec("DELETE FROM DadosAdicionaisUsuario08");
        TelaVerif t = tela();
        c.prepara(*this, t);
        TelaVerif antes = t;
        const Verificacao perguntou = verifica(t);
        ASSERT_EQ(perguntou.pergunta, c.pergunta);
        EXPECT_FALSE(perguntou.recusa);
        EXPECT_FALSE(perguntou.textoPergunta.isEmpty());
        t = antes;
        const Verificacao v = verifica(t, {{c.pergunta, c.resposta}});
        EXPECT_FALSE(v.pergunta);
        EXPECT_EQ(v.passou(), c.passa);
        if (v.recusa) {
            EXPECT_EQ(v.recusa->mensagens.isEmpty() ? QString() : v.recusa->mensagens[0].texto, u8(c.mensagem));
            EXPECT_EQ(v.recusa->foco, c.foco);
            EXPECT_EQ(v.recusa->aba, c.aba);
        }
        if (c.pergunta == Pergunta::TipoCobranca)
            EXPECT_EQ(t.marcas.contains(Marca::TipoCobranca), c.resposta);
        if (c.pergunta == Pergunta::DCOEmCadastro)
            EXPECT_EQ(t.bancoAgencia.indice, c.resposta ? 0 : -1);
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
    t = antes;
    const Verificacao depois = verifica(t, {{Pergunta::HidrometroEconomias, true}});
    EXPECT_TRUE(depois.passou());
    EXPECT_EQ(depois.avisos.size(), 1);
    EXPECT_EQ(t.marcas, (QSet<Marca>{Marca::CancelaDCO, Marca::Nome}));
}

// Marked additional-data rows: one as loaded is unmarked, a blank number
// becomes 0 and is checked, a value another connection holds is refused.
TEST_F(VerificacaoAltCad, MarkedAdditionalDataRowsAreCheckedOrUnmarked)
{
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "inscricao_estadual"}, {"TituloCampo", "INSCR. ESTADUAL"},
            {"TipoDados", "Texto"}, {"AceitaVlrDupl", "N"}, {"OrdemVisualizacao", 1}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "periodicidade_manutCaixaSepar"}, {"TituloCampo", "PERIODICIDADE"},
            {"TipoDados", u8("Número")}, {"AceitaVlrDupl", "N"}, {"OrdemVisualizacao", 2}});
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 78}, {"inscricao_estadual", "X1"}});
    TelaVerif t = tela();
    t.usaDadosAdicionais = true;
    t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", "igual", "IGUAL", "TEXTO"},
                         {"periodicidade_manutCaixaSepar", "PERIODICIDADE", "x", " ", "3", u8("NÚMERO")}};
    EXPECT_TRUE(verifica(t).passou());
    EXPECT_EQ(t.dadosAdicionais[0].marca, "");
    EXPECT_EQ(t.dadosAdicionais[1].marca, "x");
    EXPECT_EQ(t.dadosAdicionais[1].valor, "0");

    t = tela();
    t.usaDadosAdicionais = true;
    t.dadosAdicionais = {{"inscricao_estadual", "INSCR. ESTADUAL", "x", "x1", "", "TEXTO"}};
    const Verificacao v = verifica(t);
    ASSERT_TRUE(v.recusa);
    ASSERT_EQ(v.recusa->mensagens.size(), 1);
    EXPECT_TRUE(v.recusa->mensagens[0].texto.endsWith(u8("Operação cancelada.")));
    EXPECT_TRUE(v.recusa->mensagens[0].texto.contains("INSCR. ESTADUAL"));
}
