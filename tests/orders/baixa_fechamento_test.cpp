// The closing's routines without a window: the refusals as data (message,
// tab, box), the questions as data the caller answers, and the save of a
// closing built as a value, on both backends.

#include "baixa_commit_teste.h"
#include "common/utf8.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_satelites.h"

using namespace rq;
using namespace rqtest;

namespace {

// Answers every question from a list (Yes when it runs out) and keeps what
// was asked and told.
struct ConversaTeste {
    QList<bool> sims;
    QStringList textos;
    QStringList perguntas, avisos;
    baixa::Conversa conversa()
    {
        return {[this](const baixa::Pergunta &p) {
                    perguntas << p.texto;
                    return sims.isEmpty() ? true : sims.takeFirst();
                },
                [this](const baixa::Pergunta &p) {
                    perguntas << p.texto;
                    return textos.isEmpty() ? QString() : textos.takeFirst();
                },
                [this](const baixa::Recusa &r) { avisos << r.critica; }};
    }
};

// The order loaded without a window (carrega) and closed from a value (valor): the fixture's.
class FechamentoBaixa : public CommitBaixa {};

} // namespace

// Each refusal names its message or critique, the tab and the box, in a
// table of values one field away from a valid closing; nothing is asked.
TEST_F(FechamentoBaixa, EachRefusalNamesItsMessageTabAndBox)
{
    basico();
    cadastros();
    const EstadoBaixa e = carrega();
    struct Caso {
        const char *nome;
        std::function<void(baixa::Fechamento &)> muda;
        QString texto;
        int aba;
        QString caixa;
    };
    const Caso casos[] = {
        {"no end date", [](baixa::Fechamento &f) { f.dataTermino = {}; }, u("Informe uma data de término...!"), -1,
         "MskData_OS_Termino"},
        {"refused without a note", [](baixa::Fechamento &f) { f.executada = false; },
         u("É necessário informar alguma observação quando a OS for indeferida. Verifique...!"), 0, "TxtObservacao"},
        {"refused without an impediment",
         [](baixa::Fechamento &f) {
             f.executada = false;
             f.observacao = {"X", "X"};
         },
         u("É necessário informar algum impedimento quando a OS for indeferida. Verifique...!"), 0, "Cmbimpedimentos"},
        {"no team", [](baixa::Fechamento &f) { f.equipe.clear(); },
         u("É necessário informar a data da execução e quem a executou. Verifique...!"), 0, "MskData_OS_Executado"},
        {"a map position half typed",
         [](baixa::Fechamento &f) {
             f.comMapa = true;
             f.zona = "A";
         },
         u("Mapa cadastral incompleto. Verifique...!"), 0, "Txtquadrante_zona"},
        {"a dependent connection without its master",
         [](baixa::Fechamento &f) { f.comMestre = true; },
         u("É necessário informar o código da ligação mestre. Verifique...!"), 0, "CmdAddHidrom_Mestre"},
        {"economies changed to none", [](baixa::Fechamento &f) { f.altEconomias = true; },
         u("É necessário informar alguma economia. Verifique...!"), 6, "MskEconomia_dom2"},
        {"a service change without the service", [](baixa::Fechamento &f) { f.altServico = true; },
         u("É necessário informar o serviço. Verifique...!"), 6, "CmbServico"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        baixa::Fechamento f = valor();
        k.muda(f);
        ConversaTeste conversa;
        baixa::Decisoes d;
        const std::optional<baixa::Recusa> r = baixa::ValidaFechamento(contas(), e, f, conversa.conversa(), d);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->texto, k.texto);
        EXPECT_EQ(r->aba, k.aba);
        EXPECT_EQ(r->caixa, k.caixa);
        EXPECT_TRUE(conversa.perguntas.isEmpty());
    }
    // Economies left empty are stored "000", and the value says so for the boxes.
    baixa::Fechamento f = valor();
    f.altEconomias = true;
    f.economiasAlt.dom = {"2", "2"};
    ConversaTeste conversa;
    baixa::Decisoes d;
    EXPECT_FALSE(baixa::ValidaFechamento(contas(), e, f, conversa.conversa(), d));
    EXPECT_EQ(f.economiasAlt.tipoDom.texto, "000");
    EXPECT_EQ(f.economiasAlt.com.texto, "000");
    EXPECT_EQ(f.economiasAlt.dom.texto, "2");
    EXPECT_EQ(baixa::ConfereChave("")->caixa, "MskNum_OS");
    EXPECT_FALSE(baixa::ConfereChave(f.numOS));
}

// The follow-up questions are data the caller answers: No to the emission
// stops with "Processo interrompido!", each line then asked, a No confirmed
// by typing CONFIRMADO drops it, and a type past three digits stays whole.
TEST_F(FechamentoBaixa, TheFollowUpQuestionsAreAnsweredByTheCaller)
{
    basico();
    cadastros();
    const EstadoBaixa e = carrega();
    baixa::Fechamento f = valor();
    f.seguintesAtivos = true;
    f.seguintes = {{1001, "LIGAR#JOSE$@1001", "LIGAR", "JOSE", ""}, {8, "CORTAR#ANA$@008", "CORTAR", "ANA", ""}};
    {
        ConversaTeste conversa;
        conversa.sims = {false};
        baixa::Decisoes d;
        const std::optional<baixa::Recusa> r = baixa::ValidaFechamento(contas(), e, f, conversa.conversa(), d);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->texto, "Processo interrompido!");
        ASSERT_EQ(conversa.perguntas.size(), 1);
        EXPECT_TRUE(conversa.perguntas[0].contains(" - LIGAR#JOSE$@1001\r - CORTAR#ANA$@008"));
    }
    ConversaTeste conversa;
    conversa.sims = {true, true, false};
    conversa.textos = {"confirmado"};
    baixa::Decisoes d;
    ASSERT_FALSE(baixa::ValidaFechamento(contas(), e, f, conversa.conversa(), d));
    baixa::PerguntasFechamento(e, f, conversa.conversa(), d);
    EXPECT_EQ(conversa.perguntas.size(), 4);
    ASSERT_EQ(d.seguintes.size(), 1);
    EXPECT_EQ(d.seguintes[0].tipo, 1001);
}

// A closing built as a value is saved without a window: the order, its
// team, classifications and budget line, the request moved on, in one
// transaction that is over when the save returns; a follow-up's type
// reaches its writer whole.
TEST_F(FechamentoBaixa, AClosingBuiltAsAValueIsSavedWithoutAWindow)
{
    basico();
    cadastros();
    EstadoBaixa e = carrega();
    baixa::Fechamento f = valor();
    baixa::Decisoes d;
    d.seguintes = {{1001, "LIGAR#JOSE$@1001", "LIGAR", "JOSE", ""}};
    baixa::GanchosFechamento g;
    QList<int> tipos;
    g.CriaRequerimento_OS = [&](db::Connection &c, int tipo, const QString &, const QString &, const QString &) {
        EXPECT_GT(c.transactionDepth(), 0);
        tipos << tipo;
        return true;
    };
    std::unique_ptr<db::Transaction> transacao;
    baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
    const baixa::ResultadoGravacao r = baixa::GravaFechamento(req(), e, f, d, g, a);
    EXPECT_TRUE(r.gravado);
    EXPECT_FALSE(r.recusa);
    EXPECT_TRUE(r.criouSeguinte);
    EXPECT_EQ(tipos, QList<int>{1001});
    EXPECT_FALSE(transacao);
    EXPECT_EQ(req().transactionDepth(), 0);
    EXPECT_EQ(situacaoOS(), "3");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), 4);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Classif WHERE num_os = 12"), 2);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_os = 12 AND cod_servico_e_outros = 10"), 1);
    EXPECT_EQ(e.vNumRequerimentoOS, 100);
    EXPECT_EQ(situacaoReq(), 4);
}

// The one question asked with the transaction open comes out as data with
// everything rolled back; given the answer, the save is done again.
TEST_F(FechamentoBaixa, TheCancellationQuestionLeavesNothingWrittenUntilAnswered)
{
    vistorias("02S00", 95, 1);
    cadastros();
    EstadoBaixa e = carrega();
    const baixa::Fechamento f = valor(false);
    baixa::Decisoes d;
    std::unique_ptr<db::Transaction> transacao;
    baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
    EXPECT_THROW(
        {
            try {
                baixa::GravaFechamento(req(), e, f, d, {}, a);
            } catch (...) {
                transacao.reset();
                throw;
            }
        },
        baixa::PerguntaCancelamento);
    EXPECT_EQ(req().transactionDepth(), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_TRUE(baixa::PerguntaCancelaPorVistoria().texto.contains(u("O sistema irá cancelar o requerimento")));
    d.cancelaPorVistoria = true;
    EXPECT_TRUE(baixa::GravaFechamento(req(), e, f, d, {}, a).gravado);
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(situacaoReq(), 7);
}

// The window hands a follow-up's type to its writer whole, past three
// digits, whether the line carries it as data or only in its text.
TEST_F(FechamentoBaixa, AFollowUpTypePastThreeDigitsReachesItsWriterWhole)
{
    basico();
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->lstTipo_RequerimentoOS->addItem("LIGAR#JOSE$OBS@1001");
    auto *comDado = new QListWidgetItem("RELIGAR#RUI$@2002");
    comDado->setData(Qt::UserRole, 2002);
    janela->lstTipo_RequerimentoOS->addItem(comDado);
    janela->lstTipo_RequerimentoOS->setEnabled(true);
    EXPECT_EQ(rq::FrmOS_Baixa::tipoSeguinte(comDado), 2002);
    QList<int> tipos;
    janela->ganchosCommit.CriaRequerimento_OS = [&](db::Connection &, int tipo, const QString &, const QString &,
                                                    const QString &) {
        tipos << tipo;
        return true;
    };
    roteiro.responde(caixa::Yes).responde(caixa::Yes).responde(caixa::Yes);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(tipos, (QList<int>{1001, 2002})) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "3");
}

// The other tabs' rows from a value without a window, in the caller's
// transaction: only the accuracy columns given, the paving lines after
// item 0, a ticked registration change, the property row; a writer of
// another tab that refuses stops the rest.
TEST_F(FechamentoBaixa, TheOtherTabsRowsAreWrittenFromAValue)
{
    basico();
    cadastros();
    const Campos os{{"num_os", 12}, {"ano_os", kAno}};
    insere(req(), "OS_Adicional01", os);
    insere(req(), "OS_Adicional06", Campos{{"num_os", 12}, {"ano_os", kAno}, {"QnominalInic", "7"}});
    insere(req(), "OS_Adicional07", os);
    insere(req(), "OS_Adicional03", {{"num_os", 12}, {"ano_os", kAno}, {"Indice", 0}, {"Local", 1},
                                     {"TipoPiso", "PISO 0"}, {"Dimensao01", "1"}, {"Dimensao02", "1"}});
    insere(req(), "Requerimento_AltCad",
           {{"Tipo_AltCad", 10}, {"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"alteracao", "1"}});
    EstadoBaixa e = carrega();
    baixa::Satelites s;
    s.hidrLacrado = "S";
    s.testeUtilizado = 3;
    s.afericao = {{"QminimoPerc", db::Dinheiro::deTexto("3.25")}};
    s.pavimento = {{false, "CIMENTO", db::Dinheiro::deTexto("2.5"), db::Dinheiro::deTexto("1.2")}};
    s.comAltCad = true;
    s.altCad = {{10, "2"}};
    s.economiasImovel = "001000000000000000000000000000";
    s.adic07 = {{"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "N"}, {"TerrenoBaldio", "N"}, {"testada", "0"}};
    for (bool recusa : {true, false}) {
        SCOPED_TRACE(recusa);
        db::Transaction t(req());
        int hidrometros = 0;
        baixa::PassosSatelites passos;
        passos.hidrometro = [&](db::Connection &c) {
            EXPECT_GT(c.transactionDepth(), 0);
            ++hidrometros;
            return !recusa;
        };
        const baixa::ResultadoSatelites r = baixa::GravaSatelites(req(), e, s, {}, passos);
        EXPECT_EQ(r.ok, !recusa);
        EXPECT_TRUE(r.dadosImovel);
        EXPECT_FALSE(r.testeVazao);
        EXPECT_EQ(hidrometros, 1);
        if (recusa)
            continue; // rolled back
        t.commit();
    }
    const db::Row a1 = req().query("SELECT * FROM OS_Adicional01").front();
    EXPECT_EQ(a1.text("HidrLacrado"), "S");
    EXPECT_EQ(a1.integer("TesteUtilizado"), 3);
    const db::Row a6 = req().query("SELECT * FROM OS_Adicional06").front();
    EXPECT_EQ(db::Dinheiro::deVariant(a6.value("QnominalInic")).texto(2), "7.00");
    EXPECT_EQ(db::Dinheiro::deVariant(a6.value("QminimoPerc")).texto(2), "3.25");
    const db::Rows a3 = req().query("SELECT Indice, Local, TipoPiso FROM OS_Adicional03 ORDER BY Indice");
    ASSERT_EQ(a3.size(), 2);
    EXPECT_EQ(a3[0].text("TipoPiso"), "PISO 0");
    EXPECT_EQ(a3[1].integer("Local"), 2);
    EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE Tipo_AltCad = 10").toString(), "2");
    EXPECT_EQ(req().scalar("SELECT Economias FROM OS_Adicional07").toString(), s.economiasImovel);
}
