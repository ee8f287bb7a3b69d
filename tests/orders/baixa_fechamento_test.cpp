// The closing's routines without a window: the refusals as data (message,
// tab, box), the questions as data the caller answers, the save of a
// closing built as a value, and the routines behind the other tabs
// (additional fields, technical data, follow-ups), on both backends.

#include "baixa_commit_teste.h"
#include "common/utf8.h"
#include "harness/textos.h"
#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_seguintes.h"
#include "orders/closing/baixa_tecnicos.h"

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


class AbasRotinas : public FechamentoBaixa {
public:
    void layout()
    {
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        const char *campos[][5] = {{"inscricao_estadual", "Inscrição", "Texto", "", "N"},
                                   {"area_terreno", "Área", "Número", "", "S"},
                                   {"tipo_morador", "Morador", "Caixa Opção", "P; I", "S"},
                                   {"finalidade_imo", "Vistoriado em", "Data/Hora", "", "S"},
                                   {"nao existe", "Fantasma", "Texto", "", "S"}};
        int i = 0;
        for (const auto &c : campos)
            insere(contas(), "DadosAdicionaisUsuarioLayout",
                   {{"Indice", ++i}, {"Campo", c[0]}, {"TituloCampo", u8(c[1])}, {"TipoDados", u8(c[2])},
                    {"OrdemVisualizacao", i}, {"ItensCaixaOpcao", c[3]}, {"AceitaVlrDupl", c[4]}, {"Tamanho", 0}});
    }
    db::Rows adicionais() { return contas().query("SELECT * FROM DADOSADICIONAISUSUARIO ORDER BY num_requerimento"); }
};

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

// A follow-up's fields as its list line gives them, blanks around each dropped.
TEST(SeguinteBaixa, AListLineGivesTheFollowUpsDescriptionRequesterAndNote)
{
    struct Caso {
        const char *linha, *descricao, *solicitante, *observacao;
    };
    const Caso casos[] = {
        {"LIGAR#JOSE$OBS@1001", "LIGAR", "JOSE", "OBS"},
        {"RELIGAR#RUI$@2002", "RELIGAR", "RUI", ""},
        {"CORTAR   #  ANA MARIA  $ TROCAR O REGISTRO  @008", "CORTAR", "ANA MARIA", "TROCAR O REGISTRO"},
    };
    for (const Caso &c : casos) {
        const baixa::Seguinte s = baixa::LeSeguinte(c.linha, 7);
        EXPECT_EQ(s.tipo, 7);
        EXPECT_EQ(s.linha, c.linha);
        EXPECT_EQ(s.descricao, c.descricao) << c.linha;
        EXPECT_EQ(s.solicitante, c.solicitante) << c.linha;
        EXPECT_EQ(s.observacao, c.observacao) << c.linha;
    }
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

// The routines behind the closing's other tabs, without a window.
// Each kind's cell is left as it is stored, and each problem named in the
// list the clerk is shown; the last kind of problem decides, and only a
// check without problems lets the save write. A field that is no column of
// the values table is left out.
TEST_F(AbasRotinas, TheAdditionalFieldsCheckLeavesEachCellAsStoredAndNamesItsProblems)
{
    basico();
    cadastros();
    layout();
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 0}, {"num_requerimento", 99}, {"data_ref_requerimento", kRef}, {"inscricao_estadual", "abc"}});
    struct Caso {
        const char *titulo, *digitado, *guardado;
        int resultado;
        const char *problema;
    };
    const Caso casos[] = {
        {"Inscrição", "", " ", 0, ""},
        {"Inscrição", " ABC ", " ABC ", 2, "- Valor inserido no campo Inscrição já existe no cadastro de usuários!\r\n"},
        {"Área", "", "0", 0, ""},
        {"Área", "1 234", "1234", 0, ""},
        {"Área", "12x", "12x", 1, "- Valor inserido não é um número válido. Verifique em: Área\r\n"},
        {"Morador", " ", " ", 1, "- Selecione uma opção. Verifique em: Morador\r\n"},
        {"Vistoriado em", "06/03/2024 08:00", "06/03/2024 08:00", 0, ""},
        {"Vistoriado em", "31/02/2024", "31/02/2024", 1, "- Data/Hora incorreta. Verifique em: Vistoriado em\r\n"},
    };
    const baixa::DonoAdicionais dono{100, kRef, 0};
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::string(k.titulo) + " [" + k.digitado + "]");
        baixa::DadosAdicionais d;
        d.linhas = {{u8(k.titulo), u8(k.digitado)}, {"Fantasma", "X"}};
        QString problemas;
        EXPECT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), k.resultado);
        EXPECT_EQ(problemas, u8(k.problema));
        EXPECT_EQ(d.linhas[0].valor, u8(k.guardado));
        ASSERT_EQ(d.campos.size(), 1);
        EXPECT_EQ(d.grava, k.resultado == 0);
    }
}

// The checked values go to the request's row, else the connection's, else
// a new row; a unique value another closing stored since the check refuses
// with its text and writes nothing.
TEST_F(AbasRotinas, TheAdditionalFieldsAreWrittenToTheRowTheyBelongTo)
{
    basico();
    cadastros();
    layout();
    struct Caso {
        const char *existente; // "", "pedido", "ligacao"
        qint64 ligacao;
        int linhas;
    };
    for (const Caso &k : {Caso{"", 7, 1}, Caso{"pedido", 7, 1}, Caso{"ligacao", 7, 1}, Caso{"ligacao", 0, 2}}) {
        SCOPED_TRACE(std::string(k.existente) + " " + std::to_string(k.ligacao));
        contas().exec("DELETE FROM DADOSADICIONAISUSUARIO");
        if (QString(k.existente) == "pedido")
            insere(contas(), "DADOSADICIONAISUSUARIO",
                   {{"cod_ligacao", 0}, {"num_requerimento", 100}, {"data_ref_requerimento", kRef}});
        else if (QString(k.existente) == "ligacao")
            insere(contas(), "DADOSADICIONAISUSUARIO",
                   {{"cod_ligacao", 7}, {"num_requerimento", 50}, {"data_ref_requerimento", kRef}});
        const baixa::DonoAdicionais dono{100, kRef, k.ligacao};
        baixa::DadosAdicionais d;
        d.linhas = {{u8("Inscrição"), "X-1"}, {u8("Área"), "12,5"}, {"Morador", "I"}};
        QString problemas;
        ASSERT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), 0) << problemas.toStdString();
        {
            db::Transaction t(req());
            EXPECT_FALSE(baixa::GravaAdicionais(req(), dono, d));
            t.commit();
        }
        const db::Rows l = adicionais();
        ASSERT_EQ(l.size(), k.linhas);
        const db::Row &escrita = k.linhas == 2 ? l[1] : l[0];
        EXPECT_EQ(escrita.text("inscricao_estadual"), "X-1");
        EXPECT_EQ(escrita.text("tipo_morador"), "I");
        EXPECT_EQ(db::Dinheiro::deVariant(escrita.value("area_terreno")).texto(1), "12.5");
    }
    // Checked while free, stored by another request before the save.
    const baixa::DonoAdicionais dono{101, kRef, 0};
    baixa::DadosAdicionais d;
    d.linhas = {{u8("Inscrição"), "Y-2"}};
    QString problemas;
    ASSERT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), 0);
    contas().exec("UPDATE DADOSADICIONAISUSUARIO SET inscricao_estadual = 'y-2'");
    const int antes = int(adicionais().size());
    db::Transaction t(req());
    EXPECT_EQ(baixa::GravaAdicionais(req(), dono, d),
              std::optional<QString>(u8("Valor inserido no campo Inscrição já existe no cadastro de usuários!")));
    EXPECT_EQ(int(adicionais().size()), antes);
}

// The technical data by order or connection: an empty tab adds no row, a
// filled one adds it; a row that exists takes the values, and one another
// workstation added after a load that found none takes only what the clerk
// changed from what the tab showed.
TEST_F(AbasRotinas, TechnicalDataAreWrittenFromAValue)
{
    basico();
    cadastros();
    const QVector<db::Alteracao> tela{{"macro", 0}, {"lado_rede_agua", "0"}};
    struct Caso {
        bool existe, vazio, carga;
        QVector<db::Alteracao> valores;
        int linhas;
        qint64 macro;
        const char *lado;
    };
    const Caso casos[] = {
        {false, true, false, {{"macro", 0}, {"lado_rede_agua", "0"}}, 0, 0, ""},
        {false, false, false, {{"macro", 5}, {"lado_rede_agua", "P"}}, 1, 5, "P"},
        {true, false, false, {{"macro", 5}, {"lado_rede_agua", "0"}}, 1, 5, "0"},
        {true, false, true, {{"macro", 5}, {"lado_rede_agua", "0"}}, 1, 5, "I"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::to_string(k.existe) + std::to_string(k.vazio) + std::to_string(k.carga));
        contas().exec("DELETE FROM DadosAdicionaisUsuario02");
        if (k.existe)
            insere(contas(), "DadosAdicionaisUsuario02",
                   {{"cod_ligacao", 0}, {"num_pedido", 3}, {"ano_pedido", kAno}, {"macro", 9}, {"lado_rede_agua", "I"}});
        baixa::DadosTecnicos t;
        t.valores = k.valores;
        t.vazio = k.vazio;
        if (k.carga)
            t.carga = baixa::LembraLinha("DadosAdicionaisUsuario02", " WHERE num_pedido = ? AND ano_pedido = ?",
                                         {qint64(3), qint64(kAno)}, db::Row(), tela, {}, contas().ownDb());
        {
            db::Transaction tr(req());
            baixa::GravaDadosTecnicos(req(), t, 3, kAno, 0);
            tr.commit();
        }
        const db::Rows l = contas().query("SELECT * FROM DadosAdicionaisUsuario02");
        ASSERT_EQ(l.size(), k.linhas);
        if (l.isEmpty())
            continue;
        EXPECT_EQ(l[0].integer("macro"), k.macro);
        EXPECT_EQ(l[0].text("lado_rede_agua").trimmed(), k.lado);
        EXPECT_EQ(l[0].integer("num_pedido"), 3);
    }
}

// A follow-up from the closed order's request: the request, and its order,
// in the caller's transaction; without a closed month it is refused with
// its text, for the caller to roll back.
TEST_F(AbasRotinas, AFollowUpIsCreatedWithItsOrderOrRefusedWithItsText)
{
    basico();
    cadastros();
    tipo(5, {{"Descricao", "RELIGACAO"}, {"tipo", 2}, {"emite_os", "S"}, {"emite_protocolo", "N"}});
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 500 WHERE indice = 1");
    req().exec("UPDATE UltNum_OrdemServico SET Num_os = 20 WHERE indice = 1");
    EstadoBaixa e = carrega();
    const baixa::Seguinte s{5, "RELIGACAO#MEMBRO 1$TROCAR@005", "RELIGACAO", "MEMBRO 1", "TROCAR"};
    for (const char *mes : {"", "202404"}) {
        SCOPED_TRACE(mes);
        e.vData_RefProc = mes;
        db::Transaction t(req());
        const std::optional<QString> r = baixa::CriaSeguinte(req(), e, s, "RELIGACAO", "FrmOS_Baixa");
        if (e.vData_RefProc.isEmpty()) {
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->contains(u8("Data do último fechamento não cadastrado"))) << r->toStdString();
            continue; // rolled back
        }
        EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
        t.commit();
        EXPECT_EQ(e.vNumReqNovo, 501);
        EXPECT_EQ(e.vDataRefNovo, "202404");
    }
    const db::Rows novo = req().query("SELECT * FROM Requerimento WHERE num_requerimento_orig = 100");
    ASSERT_EQ(novo.size(), 1);
    EXPECT_EQ(novo[0].text("nome_requerente"), "MEMBRO 1 (VIA BAIXA OS)");
    EXPECT_EQ(novo[0].text("Observacao"), "TROCAR");
    const db::Rows ordem = req().query("SELECT num_os, natureza, situacao FROM OS WHERE num_requerimento = 501");
    ASSERT_EQ(ordem.size(), 1);
    EXPECT_EQ(ordem[0].integer("num_os"), 21);
    EXPECT_EQ(ordem[0].text("natureza"), "RELIGACAO");
    EXPECT_EQ(ordem[0].text("situacao").trimmed(), "0");
}

// The save writes the other tabs' rows only when the value carries them,
// and tells its caller what it found stored.
TEST_F(AbasRotinas, TheSaveWritesTheOtherTabsOnlyWhenTheValueCarriesThem)
{
    for (bool comAbas : {false, true}) {
        SCOPED_TRACE(comAbas);
        recomeca();
        basico();
        cadastros();
        insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", kAno}, {"HidrLacrado", "N"}});
        insere(req(), "OS_Adicional07", {{"num_os", 12}, {"ano_os", kAno}});
        EstadoBaixa e = carrega();
        baixa::Fechamento f;
        f.numOS = "000012" + QString::number(kAno) + "3";
        f.dataExecutado = f.dataTermino = {"06032024", "06/03/2024"};
        f.horaInicio = {"0800", "08:00"};
        f.horaTermino = {"1000", "10:00"};
        f.equipe = {1};
        if (comAbas) {
            baixa::Satelites s;
            s.hidrLacrado = "S";
            s.adic07 = {{"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "N"}, {"TerrenoBaldio", "N"}, {"testada", "0"}};
            s.pedidoLigacao = {{"economias", QString(15, '0')}, {"reservatorio", "0"}};
            f.satelites = s;
        }
        baixa::Decisoes d;
        std::unique_ptr<db::Transaction> transacao;
        baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
        std::optional<baixa::ResultadoSatelites> visto;
        a.satelitesGravados = [&](const baixa::ResultadoSatelites &r) { visto = r; };
        ASSERT_TRUE(baixa::GravaFechamento(req(), e, f, d, {}, a).gravado);
        EXPECT_EQ(situacaoOS(), "3");
        EXPECT_EQ(req().scalar("SELECT HidrLacrado FROM OS_Adicional01").toString().trimmed(), comAbas ? "S" : "N");
        EXPECT_EQ(visto.has_value(), comAbas);
        if (visto)
            EXPECT_TRUE(visto->dadosImovel);
    }
}
