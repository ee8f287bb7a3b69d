// The registry entries of the window of work orders without request: its
// menu entry, the customer search's hand-back, and the GIS window it drives
// (the GIS window lives in another area).

#include "orders/direct/frmos_revelia.h"

#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/regras.h"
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
#include <QTabWidget>

namespace rq {

namespace {

// The spelling is a contract: this text goes to the GIS window as the caller's name, is compared
// with its property with case respected, and in capitals ends the name of the closing action.
const char *kChaveMapaOR = "FrmOs_Revelia";
const char *kMapaOR = "FrmExibePelvora";
constexpr int kTwipsMapaOR = 15;

// Finds the GIS window by object name among the application's widgets, hidden ones included, so
// this window needs no type from the other area. Gives null while no such widget exists.
QWidget *janelaMapaOR()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == kMapaOR)
            return w;
    return nullptr;
}

} // namespace

void FrmOs_Revelia::Registra()
{
    registraAcao("mnuOsaRevelia", [] { AbreMenu(); });

    // The callbacks look the window up through aberta() when they run and keep no pointer, so a
    // hand-back that arrives after the window is gone does nothing.
    requests::InterfaceRetorno i;
    i.Busca_Logradouro = [](qint64 cod, int modo) {
        FrmOs_Revelia *j = aberta();
        return j ? j->Busca_Logradouro(cod, modo) : QString();
    };
    i.Limpar_Variaveis = [](int vTipo, int) {
        if (FrmOs_Revelia *j = aberta())
            j->Limpar_Variaveis(vTipo);
    };
    i.verificarPosicionamentoGEO = [] {
        if (FrmOs_Revelia *j = aberta())
            j->verificarPosicionamentoGEO();
    };
    i.vSituacaoUsuario = [](const QString &s) {
        if (FrmOs_Revelia *j = aberta())
            j->vSituacaoUsuario = s;
    };
    i.vCodLigRpt = [](const QString &s) {
        if (FrmOs_Revelia *j = aberta())
            j->vCodLigRpt = s;
    };
    requests::RegistraRetornoUsuario(requests::Destino::Revelia, [] { return static_cast<QWidget *>(aberta()); }, i);

    // The request search hands the chosen request back here.
    registraChamadorRequerente(
        "FrmOS_Revelia",
        {[](frmlocalizar_Requerente &d) {
             FrmOs_Revelia *j = aberta();
             if (!j)
                 return;
             search::EscolhaRequerimento e;
             Protecao p;
             // A failed read returns before Esconde(), which leaves the search on screen for
             // another try.
             if (!p([&] {
                     e = search::RequerimentoDaLinha(ConexaoRequerimento(), d.Tabela->currentIndex(),
                                                     d.LinhaEscolhida());
                 }))
                 return;
             d.Esconde();
             // The number must be in its box before Ve_se_existe() runs. A row that gives no
             // request just puts the focus on the finish button.
             if (e.reconhecida && e.requerimento) {
                 j->TxtNum_requerimento->setText(search::NumeroRequerimentoMascara(*e.requerimento));
                 j->Ve_se_existe();
             } else {
                 j->CmdFinalizar->setFocus();
             }
             j->update();
         },
         [] {
             if (FrmOs_Revelia *j = aberta())
                 j->CmdFinalizar->setFocus();
         }});

    // The GIS window's closing clears the flag of the window it served.
    registraAcao(QString("vvExibirPelvora.") + QString(kChaveMapaOR).toUpper(), [] {
        if (FrmOs_Revelia *j = aberta())
            j->vvExibirPelvora = false;
    });
}

// Also true when there is no GIS window, so the lost-focus handlers reopen a missing map in the
// same way as one that another window has taken over.
bool FrmOs_Revelia::mapaDeOutraJanela() const
{
    const QWidget *m = janelaMapaOR();
    return !m || m->property("vvFormChamada").toString() != kChaveMapaOR;
}

void FrmOs_Revelia::Exibe_Mapa()
{
    // Pending events run first, so that the sizes and positions read below are settled.
    QCoreApplication::processEvents();
    // This window and a 9135-twip GIS window 10 twips to its right, centred
    // together.
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // 9135 / 15 gives 609 pixels. The gap of 10 twips is less than one pixel and is taken as 1.
    const int larguraMapa = 9135 / kTwipsMapaOR, folga = 1;
    int larguraTela = 0;
    if (QMdiArea *a = areaMdi(); a && quadro != this)
        larguraTela = a->viewport()->width();
    else if (const QScreen *s = screen())
        larguraTela = s->availableGeometry().width();
    // With an area of 1600 and a frame of 800: (1600 - 1410) / 2 puts the frame at 95. The floor
    // of 0 keeps the left edge visible when the pair is wider than the area.
    quadro->move(qMax(0, (larguraTela - (quadro->width() + folga + larguraMapa)) / 2), quadro->y());
    // Back to twips for the GIS window: 95 + 800 + 1 = 896 pixels gives 13440.
    const int esquerda = (quadro->x() + quadro->width() + folga) * kTwipsMapaOR;
    const int topo = quadro->y() * kTwipsMapaOR;
    if (!executaAcaoValores(kMapaOR,
                            {kChaveMapaOR, u("OS à revelia"), "0", QString::number(esquerda), QString::number(topo),
                             "1"},
                            this)) {
        mostraStatus(u("Esta opção ainda não está disponível: ") + cmdFuncoesPelvora_0->objectName());
        return;
    }
    // Must be set before the call below, which returns at once while the flag is down.
    vvExibirPelvora = true;
    if (!TxtNum_requerimento->text().trimmed().isEmpty() || !Cmbend_servico->currentText().trimmed().isEmpty())
        verificarPosicionamentoGEO();
}

void FrmOs_Revelia::cmdFuncoesPelvora_Click()
{
    if (!vvExibirPelvora) {
        Exibe_Mapa();
        return;
    }
    if (QWidget *m = janelaMapaOR())
        mostraJanela(m);
    executaAcao("FrmExibePelvora.recompose");
}

void FrmOs_Revelia::centraMapa(const QString &numero, int modo)
{
    // The street's code comes from the end of the combo's text, so the map is centred by code and
    // not by the typed name.
    const qint64 codigo = CodigoLogradouro(Cmbend_servico);
    // A street text that does not end in a code only redraws the map.
    if (codigo <= 0) {
        executaAcao("FrmExibePelvora.recompose");
        return;
    }
    executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                       {TxtNum_requerimento->text(), QString::number(codigo), numero, QString::number(modo)}, this);
}

void FrmOs_Revelia::verificarPosicionamentoGEO()
{
    if (!vUsaMapa || !vvExibirPelvora)
        return;
    if (Cmbend_servico->currentText().trimmed().isEmpty()) {
        executaAcao("FrmExibePelvora.recompose");
        return;
    }
    // An empty or unreadable number goes out as 0, which still centres on the street.
    const QString numero = Mskend_num_servico->text().trimmed();
    centraMapa(QString::number(numero.isEmpty() ? 0 : numero.toLongLong()), 2);
}

void FrmOs_Revelia::Cmbend_servico_LostFocus()
{
    // Leaving the box does not open a map that the clerk has not asked for; it just follows one
    // already in use.
    if (!vUsaMapa || !vvExibirPelvora)
        return;
    if (mapaDeOutraJanela())
        Exibe_Mapa();
    verificarPosicionamentoGEO();
}

void FrmOs_Revelia::Mskend_num_servico_LostFocus()
{
    if (!vUsaMapa || !vvExibirPelvora)
        return;
    if (mapaDeOutraJanela())
        Exibe_Mapa();
    const QString numero = Mskend_num_servico->text().trimmed();
    // Three cases: a number centres on it with mode 2, a street without number sends 0 with mode
    // 0, and neither of them redraws the map.
    if (!numero.isEmpty())
        centraMapa(QString::number(numero.toLongLong()), 2);
    else if (Cmbend_servico->currentText().trimmed().isEmpty())
        executaAcao("FrmExibePelvora.recompose");
    else
        centraMapa("0", 0);
}

} // namespace rq
