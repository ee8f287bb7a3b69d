// One order's closing from its value to what follows the commit, without a
// window: the checks' refusal, the save, the question asked after its
// rollback, the parts the value writes in place of the tabs' hooks, and the
// steps after the commit in their order, on both backends.

#include "baixa_commit_teste.h"
#include "common/utf8.h"
#include "orders/closing/baixa_conclusao.h"
#include "orders/closing/baixa_fechamento_carga.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/returns/execucao_remota.h"

using namespace rq;
using namespace rqtest;

namespace {

class ConclusaoBaixa : public CommitBaixa {};

} // namespace

// Each case calls ConcluiFechamento with callbacks that append to one list, passos, so a single
// comparison proves which steps ran, in which order, and that no other recorded step came in
// between.
TEST_F(ConclusaoBaixa, AnOrderIsClosedFromItsValueAndTheStepsAfterItFollowInOrder)
{
    struct Caso {
        const char *nome;
        std::function<void(ConclusaoBaixa &)> prepara;
        // executada goes into the value, confere is what the check step returns, and vistoria says
        // whether the value brings its own inspection answers.
        bool executada, confere, vistoria;
        baixa::FimFechamento fim;
        QString situacaoOS;
        // Compared for a saved closing; a refused one is held to the status read before the call.
        int situacaoReq;
        QStringList passos; // the question asked, the hooks called, in order
    };
    // Taken from the closing code itself, so the expected step follows the wording of the
    // question.
    const QString cancela = baixa::PerguntaCancelaPorVistoria().texto;
    const Caso casos[] = {
        {"closed, the remote queue finished, the window emptied",
         [](ConclusaoBaixa &t) {
             t.basico();
             t.cadastros();
         },
         true, true, false, baixa::FimFechamento::Gravada, "3", 4,
         {"gancho da vistoria", "fila 100", "finaliza 100", "religacao", "limpa"}},
        {"the request's cancellation asked after the rollback, then saved with the answer",
         [](ConclusaoBaixa &t) {
             // One inspection of the type is already rejected (order 20, situacao 4), and this
             // closing is not executed either, which leads to the question. The yes leaves the
             // order at 4 and the request at 7.
             t.vistorias("02S00", 95, 1);
             t.cadastros();
         },
         false, true, false, baixa::FimFechamento::Gravada, "4", 7,
         {cancela, "gancho da vistoria", "fila 100", "finaliza 100", "religacao", "limpa"}},
        {"the inspection answers the value carries written without a hook",
         [](ConclusaoBaixa &t) {
             t.basico({{"resposta_vistoria", "S"}, {"Resposta_Vistoria_ObsReq", "N"}});
             t.questoesVistoria();
             t.cadastros();
         },
         true, true, true, baixa::FimFechamento::Gravada, "3", 4,
         {"fila 100", "finaliza 100", "religacao", "limpa"}},
        {"refused by its checks: nothing written, nothing after",
         [](ConclusaoBaixa &t) {
             t.basico();
             t.cadastros();
         },
         true, false, false, baixa::FimFechamento::Recusada, "0", 1, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        k.prepara(*this);
        // Read after prepara and before the closing, so it is the baseline a refusal must leave
        // unchanged.
        const int reqAntes = situacaoReq();
        EstadoBaixa e = carrega();
        // Set after carrega, which returns a newly built state. With both on, the saved cases
        // expect the queue to be looked up and finished.
        e.vUsaReqRemoto = e.vBaixaReqRemoto = true;
        QStringList passos;
        // Answers yes to every yes/no question and records its text. Notices are recorded too,
        // with a prefix, so an unexpected one breaks the comparison of passos.
        baixa::Conversa conversa{[&](const baixa::Pergunta &p) {
                                     passos << p.texto;
                                     return true;
                                 },
                                 [](const baixa::Pergunta &) { return QString(); },
                                 [&](const baixa::Recusa &r) { passos << "aviso " + r.texto; }};
        baixa::GanchosFechamento g;
        g.ExisteFilaReqRemoto = [&](qint32 num, const QString &ref) {
            EXPECT_EQ(ref, kRef);
            passos << "fila " + QString::number(num);
            return true;
        };
        g.FinalizaFilaReqRemoto = [&](qint32 num, const QString &) { passos << "finaliza " + QString::number(num); };
        // Recorded so that its absence shows in the case where the value carries the answers.
        g.RespostasVistoria = [&](db::Connection &) {
            passos << "gancho da vistoria";
            return true;
        };
        // Owned here and reached by the closing through ApoioGravacao, so it must outlive that
        // object; it is checked to be empty at the end.
        std::unique_ptr<db::Transaction> transacao;
        baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
        baixa::PassosFechamento p;
        int conferencias = 0;
        p.confere = [&](baixa::Fechamento &f, baixa::Decisoes &) {
            ++conferencias;
            // Replaces the whole value, so whatever outrasAbas adds must come after this step or
            // it would be lost.
            f = valor(k.executada);
            return k.confere;
        };
        p.outrasAbas = [&](baixa::Fechamento &f) {
            baixa::Satelites s;
            s.adic07 = {{"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "N"}, {"TerrenoBaldio", "N"}, {"testada", "0"}};
            s.pedidoLigacao = {{"economias", QString(15, '0')}, {"reservatorio", "0"}};
            f.satelites = s;
            // With f.vistoria left unset, the closing turns to the RespostasVistoria hook instead.
            if (!k.vistoria)
                return;
            baixa::RespostasVistoria r;
            // Rows follow the display order, which questoesVistoria sets to 3 - q: the first row
            // answers question 2 (the text option), the second ticks the first option of question
            // 1.
            r.linhas = {{{"bos"}}, {{"x"}}};
            f.vistoria = r;
        };
        // The refused case expects an empty list, so a false from confere must end the closing
        // without a further message here.
        p.mostra = [&](const baixa::Recusa &r) { passos << "recusa " + r.texto; };
        p.religacao = [&] { passos << "religacao"; };
        p.limpa = [&] { passos << "limpa"; };
        // No case lists this step, so any printing makes the comparison fail.
        p.imprime = [&](const QString &n) { passos << "imprime " + n; };
        const baixa::FimFechamento fim = baixa::ConcluiFechamento(req(), contas(), e, conversa, g, a, p);
        EXPECT_EQ(fim, k.fim);
        EXPECT_EQ(passos, k.passos);
        // The checks ran once: a question after the rollback does not ask them again.
        EXPECT_EQ(conferencias, 1);
        // Saved or refused, the closing must leave no transaction behind, neither in the caller's
        // pointer nor on the connection.
        EXPECT_FALSE(transacao);
        EXPECT_EQ(req().transactionDepth(), 0);
        EXPECT_EQ(situacaoOS(), k.situacaoOS);
        EXPECT_EQ(situacaoReq(), k.fim == baixa::FimFechamento::Gravada ? k.situacaoReq : reqAntes);
        EXPECT_EQ(e.vBaixaRemotaOK, k.fim == baixa::FimFechamento::Gravada);
        EXPECT_FALSE(e.vErroBaixaRemota);
        if (k.vistoria) {
            // Sorted by question code, the reverse of the display order: the tick of the second
            // row comes back first, as S, and the typed "bos" second, in capitals.
            const db::Rows r = req().query("SELECT resp01 FROM OS_Adicional08 ORDER BY cod_CadVistoria");
            ASSERT_EQ(r.size(), 2);
            EXPECT_EQ(r[0].text("resp01"), "S");
            EXPECT_EQ(r[1].text("resp01"), "BOS");
            // The note on the order carries the option's caption, SIM, rather than the stored S,
            // and the question without its trailing space.
            EXPECT_TRUE(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString().contains(
                "Resp. Vistoria: HA VAZAMENTO?: SIM -"));
        }
    }
}

// A remote row's answers go to the line of their question (compared
// trimmed) and to their column; the other cells and lines stay.
TEST(RespostasRemotas, EachAnswerGoesToItsQuestionsLineAndColumn)
{
    baixa::RespostasVistoria r;
    r.linhas = {{{"", "x"}}, {{"MARCA"}}, {{}}};
    const QStringList perguntas{"HA VAZAMENTO? ", "MARCA DO REGISTRO", "OUTRA"};
    // An even column c goes to cell c / 2 - 1: 2 to cell 0, 4 to cell 1, 20 to cell 9. The odd
    // column 3 and the unknown question NENHUMA change nothing.
    retorno::PoeRespostasRemotas(r, perguntas,
                                 {{"HA VAZAMENTO?", 2, "x"},
                                  {"MARCA DO REGISTRO", 4, "PVC"},
                                  {"OUTRA", 20, "FIM"},
                                  {"NENHUMA", 2, "x"},
                                  {"HA VAZAMENTO?", 3, "?"}});
    EXPECT_EQ(r.linhas[0].respostas, (QStringList{"x", "x"}));
    EXPECT_EQ(r.linhas[1].respostas, (QStringList{"MARCA", "PVC"}));
    // The line had no tenth cell, so the list grows until index 9 exists.
    EXPECT_EQ(r.linhas[2].respostas.size(), 10);
    EXPECT_EQ(r.linhas[2].respostas.value(9), "FIM");
}

// The answers the value takes from the load are those the window's grid
// gives after the same load, and a remote row's answers put on either are
// the same.
TEST_F(ConclusaoBaixa, TheLoadsInspectionAnswersAreTheGridsBeforeAndAfterARemoteRow)
{
    basico();
    cadastros();
    questoesVistoria();
    // Stored answers are needed on both questions, so that the two loads have something to agree
    // on.
    req().exec("UPDATE OS_Adicional08 SET resp01 = 'S', resp02 = 'N' WHERE cod_CadVistoria = 1");
    req().exec("UPDATE OS_Adicional08 SET resp01 = 'TIGRE' WHERE cod_CadVistoria = 2");
    caixa::Roteiro roteiro;
    abre();
    buscaOS("00001220243");
    EstadoBaixa e;
    baixa::Abertura ab;
    baixa::LeParametrosAbertura(e, ab);
    // The same key the window searched for, but loaded into a separate state, so the two results
    // are obtained independently.
    e.vNumOS = "000012" + QString::number(kAno) + "3";
    const baixa::CargaOS k = baixa::CarregaOS(req(), contas(), e);
    baixa::FechamentoCarregado c = baixa::FechamentoDaCarga(req(), contas(), k, e, {});
    // The optional is dereferenced below, so the test must stop here if the load gave no answers.
    ASSERT_TRUE(c.f.vistoria);
    // Joining with a separator keeps empty cells visible: a row with an empty last cell differs
    // from a shorter row.
    auto linhas = [](const baixa::RespostasVistoria &r) {
        QStringList t;
        for (const baixa::LinhaVistoria &l : r.linhas)
            t << l.respostas.join("|");
        return t;
    };
    const QStringList carregadas = linhas(*c.f.vistoria);
    // Without these two checks, a pair of empty results would pass as equal.
    EXPECT_EQ(carregadas.size(), 2);
    EXPECT_TRUE(carregadas.join("").contains("TIGRE"));
    EXPECT_EQ(carregadas, linhas(janela->colheVistoria()));
    // Matched by question text, not by position: FORTLEV replaces TIGRE in cell 0 of its line, and
    // the x goes to cell 1 of the other.
    const QVector<retorno::RespostaRemota> remotas{{"MARCA DO REGISTRO", 2, "FORTLEV"}, {"HA VAZAMENTO?", 4, "x"}};
    janela->poeRespostasRemotas(remotas);
    // Must list the questions in the order of the value's rows, since the position found here
    // selects the row to fill.
    QStringList perguntas;
    for (const baixa::PerguntaCarga &p : k.vistoria)
        perguntas << p.pergunta;
    retorno::PoeRespostasRemotas(*c.f.vistoria, perguntas, remotas);
    // Guards against both sides ignoring the remote row and still comparing equal.
    EXPECT_NE(linhas(*c.f.vistoria), carregadas);
    EXPECT_EQ(linhas(*c.f.vistoria), linhas(janela->colheVistoria()));
}

// A row's general results go on the value as the order's boxes take them:
// each cut where its box cuts, the execution date ending the execution only
// when no end date is there, a null column emptying its field.
TEST_F(ConclusaoBaixa, TheRemoteGeneralResultsGoOnTheValueAsTheBoxesTakeThem)
{
    basico();
    // No order is loaded; the window is opened for the maxLength of its boxes.
    abre();
    retorno::ResultadosRemotos longos;
    longos.execucao = QDateTime(QDate(2024, 3, 6), QTime(9, 30));
    // This and the values below are longer than their boxes, so each has to be cut to exactly the
    // box's length.
    longos.hidrometro = QString(40, 'H');
    longos.leitura = 1234567890123456789LL;
    longos.duracao = QString(300, '9');
    longos.observacao = QString(40000, 'O');
    baixa::Fechamento f;
    retorno::PoeResultadosRemotos(f, longos);
    const std::pair<const baixa::Digitado &, const QLineEdit *> caixas[] = {
        {f.dataExecutado, janela->MskData_OS_Executado}, {f.dataTermino, janela->MskData_OS_Termino},
        {f.leitura, janela->MskLeitura_hidrometro},      {f.duracao, janela->TxtDuracao},
        {f.observacao, janela->TxtObservacao}};
    for (const auto &[d, caixa] : caixas) {
        SCOPED_TRACE(caixa->objectName().toStdString());
        const int cabe = caixa->maxLength();
        // Both forms receive the same text, so a date keeps its slashes in digitado too.
        EXPECT_EQ(d.texto, d.digitado);
        EXPECT_LE(d.texto.size(), cabe);
        // A date is not cut to fill its box, so for the two dates the upper bound above is enough.
        if (caixa != janela->MskData_OS_Executado && caixa != janela->MskData_OS_Termino)
            EXPECT_EQ(d.texto.size(), cabe);
    }
    EXPECT_EQ(f.dataExecutado.texto, "06/03/2024");
    // f had no end date, so it takes the day of the execution, 06/03.
    EXPECT_EQ(f.dataTermino.texto, "06/03/2024");
    EXPECT_EQ(f.hidrometro.size(), janela->TxtNum_hidrometro->maxLength());

    baixa::Fechamento g;
    // An end date already present must survive an execution dated the day before.
    g.dataTermino = {"07/03/2024", "07/03/2024"};
    g.observacao = {"ANTES", "ANTES"};
    retorno::PoeResultadosRemotos(g, longos);
    EXPECT_EQ(g.dataTermino.texto, "07/03/2024");
    // A default result stands for a row of null columns: it empties the execution date, the note
    // and the reading, yet leaves the end date of 07/03 in place.
    retorno::PoeResultadosRemotos(g, retorno::ResultadosRemotos{});
    EXPECT_EQ(g.dataExecutado.texto, "");
    EXPECT_EQ(g.dataTermino.texto, "07/03/2024");
    EXPECT_TRUE(g.observacao.vazio());
    EXPECT_TRUE(g.leitura.vazio());
}
