// The searches' hand-backs to the miscellaneous request window and its GIS
// window, reached through the window registry (the GIS window lives in
// another area).

#include "requests/misc/frmrequerimentosdiversos.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/misc/frmaddrequerente.h"
#include "requests/retornousuario.h"
#include "search/frmlocalizar_requerente.h"
#include "search/retorno_requerimento.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

namespace rq {

namespace {

const char *kChaveRD = "FrmRequerimentosDiversos";
const char *kChaveBuscaReqRD = "frmRequerimentosDiversos";
const char *kMapaRD = "FrmExibePelvora";

// The GIS window alive, whichever window opened it.
QWidget *janelaMapaRD()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == kMapaRD)
            return w;
    return nullptr;
}

// Twips of the old screens, 15 to a pixel.
constexpr int kTwipsPorPixelRD = 15;

} // namespace

void FrmRequerimentosDiversos::RegistraRetornos()
{
    requests::InterfaceRetorno i;
    i.Busca_Logradouro = [](qint64 cod, int modo) {
        FrmRequerimentosDiversos *j = aberta();
        return j ? j->Busca_Logradouro(cod, modo) : QString();
    };
    i.Limpar_Variaveis = [](int vTipo, int) {
        if (FrmRequerimentosDiversos *j = aberta())
            j->Limpar_Variaveis(vTipo);
    };
    i.Preenche_RevisaoConta = [] {
        if (FrmRequerimentosDiversos *j = aberta())
            j->Preenche_RevisaoConta();
    };
    i.verificarPosicionamentoGEO = [] {
        if (FrmRequerimentosDiversos *j = aberta())
            j->verificarPosicionamentoGEO();
    };
    i.vSituacaoUsuario = [](const QString &s) {
        if (FrmRequerimentosDiversos *j = aberta())
            j->vSituacaoUsuario = s;
    };
    requests::RegistraRetornoUsuario(requests::Destino::Diversos, [] { return static_cast<QWidget *>(aberta()); },
                                     i);

    registraRetornoPorNumero(kChaveBuscaReqRD,
                             {[] { return static_cast<QWidget *>(aberta()); }, "TxtNum_requerimento",
                              "TxtNome_requerente", [](QWidget *) {
                                  if (FrmRequerimentosDiversos *j = aberta())
                                      j->Ve_se_existe();
                              }});

    frmAddRequerente::Registra();

    // Other areas (the execution-authorisation list) show a request here.
    registraAcaoValor("FrmRequerimentosDiversos.Ve_se_existe", [](const QString &numero) {
        FrmRequerimentosDiversos *j = instancia();
        mostraJanela(j);
        j->TxtNum_requerimento->setText(numero);
        j->Ve_se_existe();
    });

    // The GIS window's closing clears the flag of the window it served.
    registraAcao(QString("vvExibirPelvora.") + QString(kChaveRD).toUpper(), [] {
        if (FrmRequerimentosDiversos *j = aberta())
            j->vvExibirPelvora = false;
    });
}

bool FrmRequerimentosDiversos::mapaDeOutraJanela() const
{
    const QWidget *m = janelaMapaRD();
    return !m || m->property("vvFormChamada").toString() != kChaveRD;
}

void FrmRequerimentosDiversos::Exibe_Mapa()
{
    QCoreApplication::processEvents();
    // This window and a 9135-twip GIS window 10 twips to its right,
    // centred together.
    QWidget *quadro = parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    const int larguraMapa = 9135 / kTwipsPorPixelRD, folga = 1;
    int larguraTela = 0;
    if (QMdiArea *a = areaMdi(); a && quadro != this)
        larguraTela = a->viewport()->width();
    else if (const QScreen *s = screen())
        larguraTela = s->availableGeometry().width();
    const int x = qMax(0, (larguraTela - (quadro->width() + folga + larguraMapa)) / 2);
    quadro->move(x, quadro->y());
    const int esquerda = (quadro->x() + quadro->width() + folga) * kTwipsPorPixelRD;
    const int topo = quadro->y() * kTwipsPorPixelRD;
    if (!executaAcaoValores(kMapaRD,
                            {kChaveRD, "Requerimentos diversos", "0", QString::number(esquerda),
                             QString::number(topo), "1"},
                            this)) {
        mostraStatus(u("Esta opção ainda não está disponível: ") + cmdFuncoesPelvora_0->objectName());
        return;
    }
    vvExibirPelvora = true;
    // Centred here, not through verificarPosicionamentoGEO: a GIS window
    // that does not take this window as its opener would be placed again
    // and again.
    if (!vOpcaoPelvora)
        return;
    if (!Cmbend_servico->currentText().trimmed().isEmpty())
        centraMapa(false);
    else if (!TxtNum_requerimento->text().trimmed().isEmpty())
        executaAcao("FrmExibePelvora.recompose");
}

void FrmRequerimentosDiversos::cmdFuncoesPelvora_Click()
{
    if (!vvExibirPelvora) {
        Exibe_Mapa();
        return;
    }
    if (QWidget *m = janelaMapaRD())
        mostraJanela(m);
    executaAcao("FrmExibePelvora.recompose");
}

// Centres on the service street and number; with no number, by the street
// alone when `semNumeroPelaRua`, else still in mode 2 at number 0.
void FrmRequerimentosDiversos::centraMapa(bool semNumeroPelaRua)
{
    const QString numero = Mskend_num_servico->text().trimmed();
    const int modo = numero.isEmpty() && semNumeroPelaRua ? 0 : 2;
    executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                       {TxtNum_requerimento->text(), QString::number(CodigoLogradouro(Cmbend_servico)),
                        QString::number(numero.isEmpty() ? 0 : numero.toLongLong()), QString::number(modo)},
                       this);
}

void FrmRequerimentosDiversos::verificarPosicionamentoGEO()
{
    if (!vOpcaoPelvora || !vvExibirPelvora)
        return;
    if (mapaDeOutraJanela()) {
        Exibe_Mapa();
        return;
    }
    if (!Cmbend_servico->currentText().trimmed().isEmpty())
        centraMapa(false);
    else
        executaAcao("FrmExibePelvora.recompose");
}

void FrmRequerimentosDiversos::Cmbend_servico_LostFocus() { verificarPosicionamentoGEO(); }

void FrmRequerimentosDiversos::Mskend_num_servico_LostFocus()
{
    if (!vOpcaoPelvora || !vvExibirPelvora)
        return;
    if (Cmbend_servico->currentText().trimmed().isEmpty()) {
        executaAcao("FrmExibePelvora.recompose");
        return;
    }
    if (mapaDeOutraJanela())
        Exibe_Mapa();
    centraMapa(true);
}

} // namespace rq
