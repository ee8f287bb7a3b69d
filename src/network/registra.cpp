/*
 * Publishes the network windows to the other areas under text names, so that a caller needs none
 * of their types. Each name is bound to a lambda that takes its arguments by position as text,
 * turns them into numbers where needed and drives the window. Access goes two ways: Abre() where
 * the request itself should bring up the window, aberta() where it makes sense for an open one
 * alone and is dropped otherwise. Registra() has to run before a name can be used.
 */
#include "network/registra.h"

#include "common/janelas.h"
#include "common/pontes_os.h"
#include "network/gis/frmexibepelvora.h"
#include "network/gis/frmmapapelvora.h"
#include "network/manoeuvres/frmcadmanobra.h"
#include "network/manoeuvres/frmcadmanobra_listagem.h"
#include "network/manoeuvres/frmcadmanobra_localizar.h"

namespace rq::network {

namespace {

// A list shorter than expected is no error: the missing value reads as empty, which toInt() turns
// into 0. Only the upper end is checked, so i must not be negative.
QString valorEm(const QStringList &v, int i) { return i < v.size() ? v[i] : QString(); }

} // namespace

void Registra()
{
    using gis::FrmExibePelvora;
    using gis::FrmMapaPelvora;
    InstalaImagemMapa([](qint32 num, const QString &ref) {
        return FrmExibePelvora::Abre()->retornaImagemImpressaoReq(num, ref);
    });
    registraAcaoValores("FrmExibePelvora", [](const QStringList &v, QWidget *) {
        FrmExibePelvora *f = FrmExibePelvora::Abre();
        // exibirLigacaoPelvora() takes no arguments, so the request must be in these fields before
        // the call.
        f->vvFormChamada = valorEm(v, 0);
        f->vvStatus = valorEm(v, 1);
        f->vvCodLigacaoAtiva = valorEm(v, 2).toInt();
        f->vvLeftTelaOrigem = valorEm(v, 3).toInt();
        f->vvTopTelaOrigem = valorEm(v, 4).toInt();
        f->exibirLigacaoPelvora();
        // With five values or fewer this one reads as empty, so the window is not shown from here.
        if (valorEm(v, 5) == "1")
            mostraJanela(f);
    });
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req", [](const QStringList &v, QWidget *) {
        if (FrmExibePelvora *f = FrmExibePelvora::aberta()) {
            int numero = valorEm(v, 2).toInt(), modo = valorEm(v, 3).toInt();
            f->exibirLigacaoPelvora_Req(valorEm(v, 0), valorEm(v, 1).toInt(), numero, modo);
        }
    });
    registraAcaoValores("FrmExibePelvora.atualizarPosicaoReq", [](const QStringList &v, QWidget *) {
        if (FrmExibePelvora *f = FrmExibePelvora::aberta())
            f->atualizarPosicaoReq(valorEm(v, 0).toInt(), valorEm(v, 1));
    });
    registraAcao("FrmExibePelvora.recompose", [] {
        if (FrmExibePelvora *f = FrmExibePelvora::aberta())
            f->recompose();
    });
    registraAcao("FrmExibePelvora.fecharJanela", [] {
        if (FrmExibePelvora *f = FrmExibePelvora::aberta())
            f->fecharJanela();
    });
    registraAcaoValores("FrmMapaPelvora", [](const QStringList &v, QWidget *) {
        FrmMapaPelvora *f = FrmMapaPelvora::Abre(valorEm(v, 0).toInt(), valorEm(v, 1));
        mostraJanela(f);
        // Text that is no number gives 0; a year such as 2024 fits the 16 bits.
        qint32 numOS = valorEm(v, 4).toInt();
        qint16 anoOS = qint16(valorEm(v, 5).toInt());
        QString servico = valorEm(v, 6);
        f->buscarLocalizacao(valorEm(v, 2).toInt(), valorEm(v, 3), numOS, anoOS, servico);
    });
    registraAcao("FrmMapaPelvora.fecharTelaMapa", [] {
        if (FrmMapaPelvora *f = FrmMapaPelvora::aberta())
            f->fecharTelaMapa();
    });

    // The manoeuvre register, and the hand-back of a manoeuvre number to it.
    using manobras::FrmCadManobra;
    registraAcao("mnuCadManobra", [] { FrmCadManobra::Abre(); });
    registraAcao("FrmCadManobra_localizar", [] { manobras::FrmCadManobra_localizar::Abre(); });
    registraAcao("mnuManobraListagem", [] { manobras::FrmCadManobra_Listagem::Abre(); });
    registraAcaoValor("FrmCadManobra.vvCodManobra", [](const QString &numero) {
        FrmCadManobra *f = FrmCadManobra::Abre();
        // Set first, because Ve_se_existe() gets no number passed.
        f->vvCodManobra = numero.toLongLong();
        f->Ve_se_existe();
    });

    // The window the map serves now, answered in the asking widget's property
    // "vvFormChamada" (empty without a map window): a request window takes
    // the map back when another window took it over.
    registraAcaoValores("FrmExibePelvora.vvFormChamada", [](const QStringList &, QWidget *chamador) {
        if (!chamador)
            return;
        FrmExibePelvora *f = FrmExibePelvora::aberta();
        // An empty answer can mean no map window or one whose vvFormChamada is empty; the asker
        // can't tell them apart.
        chamador->setProperty("vvFormChamada", f ? f->vvFormChamada : QString());
    });
}

} // namespace rq::network
