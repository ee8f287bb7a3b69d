/*
 * Checks the clerk's choices on the monitoring panel and starts the sending of work orders to the
 * collectors. Controls are looked up by name under the panel and a missing one is skipped. Each
 * send handler goes through its refusals first, then writes the team and the kind of send into
 * `envio` and the panel's switches, and only then calls GeraeImpOS, which takes no arguments;
 * ClonaGrid follows it. The body of each send sits in a lambda, so a refusal leaves only the
 * lambda and the panel's objects are switched on again after it.
 */
#include "orders/collector/envio_painel.h"
#include "common/caixa.h"
#include "common/externos.h"
#include "common/regras.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

namespace rq::coletor {

namespace {

const QString kTituloPainel = "Controle de dados";

// Gives nullptr for a null panel, an unknown name or a control of another class than T, so callers
// test the result before using it.
template <class T = QWidget> T *controle(QWidget *painel, const char *nome)
{
    return painel ? painel->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
}

void mostra(QWidget *painel, const char *nome, bool visivel)
{
    if (QWidget *w = controle(painel, nome))
        w->setVisible(visivel);
}

// An index alone is not enough: a list standing on a blank entry counts as no team, and so does a
// missing list.
bool equipeEscolhida(QWidget *painel)
{
    auto *cmb = controle<QComboBox>(painel, "cmbEquipe");
    return cmb && cmb->currentIndex() >= 0 && !cmb->currentText().trimmed().isEmpty();
}

// The team code of the list's entry: its first three characters as a number.
QString equipeDe(QWidget *painel)
{
    auto *cmb = controle<QComboBox>(painel, "cmbEquipe");
    // "007 Norte" gives "7" and "12 Sul" gives "12"; three characters that are not a number give
    // "0".
    return cmb ? QString::number(cmb->currentText().left(3).trimmed().toInt()) : QString();
}

void ativa(const AcoesPainelColetor &a, bool v)
{
    if (a.AtivarObjetos)
        a.AtivarObjetos(v);
}

bool configuracaoOK(const AcoesPainelColetor &a)
{
    return a.Verifica_ConfigOSEletronica ? a.Verifica_ConfigOSEletronica() : rq::Verifica_ConfigOSEletronica();
}

void informa(const QString &texto, int estilo = caixa::Informacao) { caixa::MsgBox(texto, estilo, kTituloPainel); }

// At 15 twips to the pixel, 630 gives 42, 5175 gives 345 and 4080 gives 272; the integer division
// drops any remainder.
constexpr int pixels(int twips) { return twips / 15; }

} // namespace

bool VerificacaoInicial_Coletor(QWidget *painel)
{
    db::Connection &c = ConexaoRequerimento();
    QString falta;
    // An invalid value means the query gave no row. The teams are looked at only when an
    // impediment exists, so the clerk is told of one missing registration at a time.
    if (!c.scalar("SELECT 1 FROM " + tabReq(c, "impedimento") + " LIMIT 1").isValid())
        falta = QString::fromUtf8("É necessário cadastrar os tipos de impedimento para poder utilizar o recurso de "
                                  "envio de O.S para o coletor.!\n\nCADASTRO -> IMPEDIMENTO");
    else if (!c.scalar("SELECT 1 FROM " + tabReq(c, "equipe") + " LIMIT 1").isValid())
        falta = QString::fromUtf8("É necessário cadastrar as equipes/membros para utiliar o recurso de envio de O.S "
                                  "para coletor!\n\nCADASTRO -> EQUIPE");
    if (falta.isEmpty())
        return true;
    informa(falta);
    // A check that passes leaves the button as it was; it is not enabled again here.
    if (QWidget *b = controle(painel, "CmdGeraArquivoColetor"))
        b->setEnabled(false);
    return false;
}

void cmdColetor_Click(QWidget *painel, const AcoesPainelColetor &acoes, bool opcoesReaviso)
{
    // The list is filled before its frame is shown.
    if (acoes.Carrega_ComboEquipe)
        acoes.Carrega_ComboEquipe();
    mostra(painel, "FrameEquipe", true);
    mostra(painel, "PanelColetor", true);
    mostra(painel, "PanelAgendamento", false);
    if (!opcoesReaviso)
        return;
    // Only top and height change; the frame keeps its left edge and width.
    if (QWidget *f = controle(painel, "FrameEquipe"))
        f->setGeometry(f->x(), pixels(630), f->width(), pixels(5175));
    mostra(painel, "panelReaviso", true);
    if (QWidget *p = controle(painel, "PanelColetor"))
        p->move(p->x(), pixels(4080));
}

void CmdGeraArquivoColetor_Click(QWidget *painel, const AcoesPainelColetor &acoes,
                                 const QVector<LinhaPainelColetor> &linhas, EnvioColetor &envio)
{
    ativa(acoes, false);
    [&] {
        // Refused before the frame is hidden, so the team list stays on screen for the clerk to
        // choose from.
        if (!equipeEscolhida(painel)) {
            informa(QString::fromUtf8("É necessário informar a equipe!"));
            return;
        }
        mostra(painel, "FrameEquipe", false);
        if (!configuracaoOK(acoes))
            return;
        bool alguma = false;
        for (const LinhaPainelColetor &l : linhas)
            alguma = alguma || l.marcada;
        if (!alguma) {
            informa("Nenhum registro selecionado!");
            return;
        }
        // One offending row refuses the whole batch, and it does so before any switch or field of
        // `envio` is touched. AguardandoPagamento is not among the states refused here; the
        // on-line send does refuse it.
        for (const LinhaPainelColetor &l : linhas)
            if (l.marcada && (l.estado == EstadoLinhaColetor::EmArquivoColetor ||
                              l.estado == EstadoLinhaColetor::Indeferida)) {
                informa(QString::fromUtf8("ATENÇÃO!\n\nO sistema identificou que foi selecionado alguma O.S que já "
                                          "foi ENVIADA PARA O COLETOR DE DADOS OU ESTÁ INDEFERIDA.\n\n"
                                          "Processo interrompido."));
                return;
            }
        if (auto *auto_ = controle<QAbstractButton>(painel, "ChkAtualizacaoAutomatica"))
            auto_->setChecked(false);
        // Cleared so that a true left by an earlier send is not read as the result of this one.
        envio.EnvioColetorOK = false;
        envio.EnvioOnLine = false;
        envio.EquipeColetor = equipeDe(painel);
        if (acoes.ImprimeOuEnviaOS)
            *acoes.ImprimeOuEnviaOS = true;
        if (acoes.EnviaArquivoColetor)
            *acoes.EnviaArquivoColetor = true;
        if (acoes.GeraeImpOS)
            acoes.GeraeImpOS();
        if (acoes.ClonaGrid)
            acoes.ClonaGrid();
    }();
    ativa(acoes, true);
}

int CmdEnviaOSOnline_Click(QWidget *painel, const AcoesPainelColetor &acoes, const QVector<LinhaPainelColetor> &linhas,
                           EnvioColetor &envio)
{
    // Tested before the objects are switched off, so this return has nothing to switch back on.
    if (!equipeEscolhida(painel)) {
        informa(QString::fromUtf8("É necessário informar a equipe!"));
        return 0;
    }
    ativa(acoes, false);
    int enviadas = 0;
    [&] {
        mostra(painel, "FrameEquipe", false);
        if (!configuracaoOK(acoes))
            return;
        int marcadas = 0;
        for (const LinhaPainelColetor &l : linhas)
            marcadas += l.marcada ? 1 : 0;
        // No marked row passes this test: the loop below then skips them all and the count of 0
        // brings the "nothing selected" message.
        if (marcadas >= 2) {
            informa("Selecione apenas uma O.S para enviar ON-LINE!");
            return;
        }
        for (const LinhaPainelColetor &l : linhas) {
            if (!l.marcada)
                continue;
            if (l.estado == EstadoLinhaColetor::AguardandoPagamento) {
                informa(QString::fromUtf8("O.S aguardando pagamento/liberação. Verifique!\r\nProcesso interrompido."),
                        caixa::Critico);
                return;
            }
            if (l.estado == EstadoLinhaColetor::Indeferida) {
                informa("O.S Indeferida. Verifique!\r\nProcesso interrompido.", caixa::Critico);
                return;
            }
            // Either sign is enough: the on-line mark of the row or its being in a collector file.
            if (l.enviadaOnLine || l.estado == EstadoLinhaColetor::EmArquivoColetor) {
                informa(QString::fromUtf8("ATENÇÃO!\n\nO sistema identificou que foi selecionado alguma O.S que já "
                                          "foi ENVIADA PARA O COLETOR DE DADOS.\nPara poder enviar novamente é "
                                          "necessário cancelar o arquivo gerado.\n\nProcesso interrompido."));
                return;
            }
            envio.EnvioOnLine = true;
            envio.EquipeColetor = equipeDe(painel);
            if (acoes.ImprimeOuEnviaOS)
                *acoes.ImprimeOuEnviaOS = true;
            // False here and true in the batch send; together with EnvioOnLine it tells the two
            // kinds of send apart.
            if (acoes.EnviaArquivoColetor)
                *acoes.EnviaArquivoColetor = false;
            const bool interrompe = acoes.GeraeImpOS ? acoes.GeraeImpOS() : false;
            if (acoes.ClonaGrid)
                acoes.ClonaGrid();
            // Counts the row as handed to the send routine, also when that routine asks to
            // interrupt.
            ++enviadas;
            if (interrompe)
                break;
        }
        if (enviadas == 0)
            informa("Nenhum registro selecionado!");
    }();
    ativa(acoes, true);
    return enviadas;
}

void CmdParar_Click(bool &vParar)
{
    // A second click before the filling has read the flag takes the request back.
    vParar = !vParar;
}

} // namespace rq::coletor
