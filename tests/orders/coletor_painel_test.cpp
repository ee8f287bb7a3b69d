/*
 * Checks the collector panel's handlers against a fake window: the registration check on opening,
 * the panel layout, sending by file and sending on-line. Each case builds a new PainelFalso, calls
 * one handler with its window, and compares the message texts held by caixa::Roteiro with the
 * expected ones. The callbacks in acoes append to feito, so the order of the handler's steps is
 * checked along with its result. The flags the handler writes, in the panel and in EnvioColetor,
 * show which way of sending was chosen.
 */
#include "coletor_teste.h"
#include "orders/collector/envio_painel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>

using namespace rq::coletor;
using namespace rqtest;

namespace {

using EC = EstadoLinhaColetor;

// The panel's collector controls, named as the panel names them.
struct PainelFalso {
    // Must stay the first member: the widgets below are initialised in declaration order and take
    // it, or a frame inside it, as parent. As Qt parent it also deletes them, so the raw pointers
    // need no delete.
    QWidget janela;
    QFrame *FrameEquipe = new QFrame(&janela);
    QFrame *PanelColetor = new QFrame(FrameEquipe);
    QFrame *PanelAgendamento = new QFrame(FrameEquipe);
    QFrame *panelReaviso = new QFrame(FrameEquipe);
    QComboBox *cmbEquipe = new QComboBox(FrameEquipe);
    QPushButton *CmdGeraArquivoColetor = new QPushButton(PanelColetor);
    QPushButton *CmdEnviaOSOnline = new QPushButton(PanelColetor);
    QCheckBox *ChkAtualizacaoAutomatica = new QCheckBox(&janela);

    QStringList feito; // what the panel's own routines were asked to do
    // The first two are lent to the handlers by address through acoes; configuracao is the answer
    // the configuration callback gives.
    bool imprimeOuEnvia = false, enviaArquivo = false, configuracao = true;
    AcoesPainelColetor acoes;

    PainelFalso()
    {
        // Handlers receive the window rather than these pointers, so each control carries an
        // object name it can be looked up by.
        FrameEquipe->setObjectName("FrameEquipe");
        PanelColetor->setObjectName("PanelColetor");
        PanelAgendamento->setObjectName("PanelAgendamento");
        panelReaviso->setObjectName("panelReaviso");
        cmbEquipe->setObjectName("cmbEquipe");
        CmdGeraArquivoColetor->setObjectName("CmdGeraArquivoColetor");
        CmdEnviaOSOnline->setObjectName("CmdEnviaOSOnline");
        ChkAtualizacaoAutomatica->setObjectName("ChkAtualizacaoAutomatica");
        // Starts ticked so that a test can see a send clear it.
        ChkAtualizacaoAutomatica->setChecked(true);
        cmbEquipe->addItems({"005 - EQUIPE NORTE", "012 - EQUIPE SUL"});
        // Has to follow addItems, because a combo box selects its first item when filled from
        // empty; -1 stands for no team chosen.
        cmbEquipe->setCurrentIndex(-1);
        // The lambdas capture this and acoes keeps addresses of two members, so the object must
        // stay where it was built.
        acoes.Carrega_ComboEquipe = [this] { feito << "combo"; };
        acoes.AtivarObjetos = [this](bool v) { feito << (v ? "ativa" : "desativa"); };
        acoes.Verifica_ConfigOSEletronica = [this] { return configuracao; };
        acoes.GeraeImpOS = [this] {
            // Records both flags as they stand at the moment of the call: "gera:10" means
            // imprimeOuEnvia was true and enviaArquivo false.
            feito << QString("gera:%1%2").arg(imprimeOuEnvia).arg(enviaArquivo);
            // Returning false does not cut the sequence short: the sending cases still expect
            // "clona" and "ativa" afterwards.
            return false;
        };
        acoes.ClonaGrid = [this] { feito << "clona"; };
        acoes.ImprimeOuEnviaOS = &imprimeOuEnvia;
        acoes.EnviaArquivoColetor = &enviaArquivo;
        // isVisible() is true only when the ancestors are shown too, so the visibility checks
        // depend on this.
        janela.show();
    }
};

// A ticked row; the defaults give one that both ways of sending accept.
LinhaPainelColetor marcada(EC estado = EC::Outro, bool online = false) { return {true, estado, online}; }
LinhaPainelColetor livre() { return {false, EC::Outro, false}; }

const QString kAtencaoArquivo = QString::fromUtf8(
    "ATENÇÃO!\n\nO sistema identificou que foi selecionado alguma O.S que já foi ENVIADA PARA O COLETOR DE DADOS OU "
    "ESTÁ INDEFERIDA.\n\nProcesso interrompido.");
// On-line sending uses this for rows in a collector file or already marked on-line; a rejected
// order gets its own text there, while the file route gives it kAtencaoArquivo.
const QString kAtencaoOnLine = QString::fromUtf8(
    "ATENÇÃO!\n\nO sistema identificou que foi selecionado alguma O.S que já foi ENVIADA PARA O COLETOR DE DADOS.\n"
    "Para poder enviar novamente é necessário cancelar o arquivo gerado.\n\nProcesso interrompido.");

} // namespace

class PainelColetor : public ColetorTeste {};

TEST_F(PainelColetor, OpeningThePanelSaysWhatToRegisterBeforeSendingByFile)
{
    const struct Caso {
        bool impedimento, equipe;
        QString mensagem;
    } casos[] = {
        {false, true, QString::fromUtf8("É necessário cadastrar os tipos de impedimento para poder utilizar o recurso "
                                        "de envio de O.S para o coletor.!\n\nCADASTRO -> IMPEDIMENTO")},
        {true, false, QString::fromUtf8("É necessário cadastrar as equipes/membros para utiliar o recurso de envio de "
                                        "O.S para coletor!\n\nCADASTRO -> EQUIPE")},
        {true, true, {}},
    };
    for (const Caso &c : casos) {
        // The cases need separate data: a team left over from the first would hide the
        // missing-team message expected in the second.
        recomeca();
        if (c.impedimento)
            impedimento(1, "CHUVA", 0);
        if (c.equipe)
            equipe(5, 1, 1);
        PainelFalso p;
        caixa::Roteiro r;
        EXPECT_EQ(VerificacaoInicial_Coletor(&p.janela), c.mensagem.isEmpty());
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(p.CmdGeraArquivoColetor->isEnabled(), c.mensagem.isEmpty());
        // A missing registration disables the file button alone; on-line sending stays available.
        EXPECT_TRUE(p.CmdEnviaOSOnline->isEnabled());
    }
}

TEST_F(PainelColetor, TheCollectorPanelOpensWithAFreshTeamListAndRoomForTheNoticeOptions)
{
    for (bool reaviso : {false, true}) {
        PainelFalso p;
        // Hidden first so that the call itself must show them. PanelAgendamento is left visible,
        // so the call must also hide it.
        p.FrameEquipe->hide();
        p.PanelColetor->hide();
        p.panelReaviso->hide();
        p.FrameEquipe->setGeometry(10, 100, 300, 200);
        cmdColetor_Click(&p.janela, p.acoes, reaviso);
        EXPECT_EQ(p.feito, QStringList({"combo"}));
        EXPECT_TRUE(p.FrameEquipe->isVisible());
        EXPECT_TRUE(p.PanelColetor->isVisible());
        EXPECT_FALSE(p.PanelAgendamento->isVisible());
        EXPECT_EQ(p.panelReaviso->isVisible(), reaviso);
        // With the notice options the frame moves up 58 (100 to 42) and grows by 145 (200 to 345);
        // x and width stay put. Without them the geometry is untouched.
        EXPECT_EQ(p.FrameEquipe->geometry(), reaviso ? QRect(10, 42, 300, 345) : QRect(10, 100, 300, 200));
        if (reaviso) {
            EXPECT_EQ(p.PanelColetor->y(), 272);
        }
    }
}

TEST_F(PainelColetor, SendingByFileRefusesBeforeAnythingIsWritten)
{
    const struct Caso {
        const char *nome;
        // Index into the combo: -1 is no team, 1 is "012 - EQUIPE SUL".
        int equipe;
        bool configuracao;
        // One unacceptable ticked row refuses the whole batch, even between two good ones. A row
        // awaiting payment passes here, though on-line sending refuses it.
        QVector<LinhaPainelColetor> linhas;
        QString mensagem;
        bool envia;
    } casos[] = {
        {"sem equipe", -1, true, {marcada()}, QString::fromUtf8("É necessário informar a equipe!"), false},
        {"configuracao", 0, false, {marcada()}, {}, false},
        {"nada marcado", 0, true, {livre(), livre()}, "Nenhum registro selecionado!", false},
        {"uma no coletor", 0, true, {marcada(), marcada(EC::EmArquivoColetor), marcada()}, kAtencaoArquivo, false},
        {"indeferida", 0, true, {marcada(EC::Indeferida)}, kAtencaoArquivo, false},
        {"aguardando pagamento", 1, true, {marcada(EC::AguardandoPagamento), livre()}, {}, true},
    };
    for (const Caso &c : casos) {
        PainelFalso p;
        p.cmbEquipe->setCurrentIndex(c.equipe);
        p.configuracao = c.configuracao;
        rq::EnvioColetor envio;
        // Both flags start true so that the false values expected after a send must have been
        // written by the handler.
        envio.EnvioColetorOK = true;
        envio.EnvioOnLine = true;
        caixa::Roteiro r;
        CmdGeraArquivoColetor_Click(&p.janela, p.acoes, c.linhas, envio);
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.nome;
        // A refusal still ends with "ativa", so the controls are never left disabled, even when no
        // team is chosen.
        const QStringList esperado = c.envia ? QStringList{"desativa", "gera:11", "clona", "ativa"}
                                             : QStringList{"desativa", "ativa"};
        EXPECT_EQ(p.feito, esperado) << c.nome;
        EXPECT_EQ(p.ChkAtualizacaoAutomatica->isChecked(), !c.envia) << c.nome;
        if (c.envia) {
            EXPECT_FALSE(envio.EnvioOnLine);
            EXPECT_FALSE(envio.EnvioColetorOK);
            // The team is the number before the dash without its leading zero: "012 - EQUIPE SUL"
            // gives "12".
            EXPECT_EQ(envio.EquipeColetor, "12");
        }
    }
}

TEST_F(PainelColetor, SendingOnLineTakesOneFreshOrder)
{
    const struct Caso {
        const char *nome;
        int equipe;
        QVector<LinhaPainelColetor> linhas;
        QString mensagem;
        int enviadas;
    } casos[] = {
        {"nada marcado", 0, {livre()}, "Nenhum registro selecionado!", 0},
        {"duas marcadas", 0, {marcada(), marcada()}, "Selecione apenas uma O.S para enviar ON-LINE!", 0},
        {"aguardando", 0, {marcada(EC::AguardandoPagamento)},
         QString::fromUtf8("O.S aguardando pagamento/liberação. Verifique!\r\nProcesso interrompido."), 0},
        {"indeferida", 0, {marcada(EC::Indeferida)}, "O.S Indeferida. Verifique!\r\nProcesso interrompido.", 0},
        {"marca on-line", 0, {livre(), marcada(EC::Outro, true)}, kAtencaoOnLine, 0},
        {"no coletor", 0, {marcada(EC::EmArquivoColetor)}, kAtencaoOnLine, 0},
        {"enviada", 0, {livre(), marcada(), livre()}, {}, 1},
    };
    for (const Caso &c : casos) {
        PainelFalso p;
        p.cmbEquipe->setCurrentIndex(c.equipe);
        // Starts true so that "gera:10" proves the handler cleared it before generating.
        p.enviaArquivo = true;
        rq::EnvioColetor envio;
        caixa::Roteiro r;
        EXPECT_EQ(CmdEnviaOSOnline_Click(&p.janela, p.acoes, c.linhas, envio), c.enviadas) << c.nome;
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.nome;
        // The icon is checked just for refusals caused by a row's state: the ATENÇÃO text is
        // informational, the others critical.
        if (!c.mensagem.isEmpty() && c.mensagem != "Nenhum registro selecionado!" &&
            !c.mensagem.startsWith("Selecione")) {
            EXPECT_EQ(r.ultima().estilo, c.mensagem.startsWith(QString::fromUtf8("ATENÇÃO")) ? caixa::Informacao
                                                                                             : caixa::Critico);
        }
        EXPECT_EQ(p.feito, c.enviadas ? QStringList({"desativa", "gera:10", "clona", "ativa"})
                                      : QStringList({"desativa", "ativa"}))
            << c.nome;
        EXPECT_EQ(envio.EnvioOnLine, c.enviadas > 0);
    }
    PainelFalso p; // no team: refused before the controls are touched
    rq::EnvioColetor envio;
    caixa::Roteiro r;
    EXPECT_EQ(CmdEnviaOSOnline_Click(&p.janela, p.acoes, {marcada()}, envio), 0);
    EXPECT_EQ(r.textos(), QStringList({QString::fromUtf8("É necessário informar a equipe!")}));
    // Unlike the file route, which logs "desativa" and "ativa" for a missing team, this one logs
    // nothing, which is why the case sits outside the table.
    EXPECT_TRUE(p.feito.isEmpty());
}
