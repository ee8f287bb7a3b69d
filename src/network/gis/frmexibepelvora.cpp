/*
 * Runs a map window that shows where a connection or a request's service address lies, and prints
 * that map or hands it out as an image. Abre builds and loads the one window; the opener then
 * fills the public fields and calls a display method, which the refresh button can repeat. The
 * window owns the GIS connection and lends a bare pointer to the canvas, so the canvas must be
 * given nullptr before the connection is freed. Closing and destruction both end in descarrega,
 * which does its work once.
 */
#include "network/gis/frmexibepelvora.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "network/gis/geo.h"
#include "platform/db/erro.h"
#include "platform/db/reserva.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace rq::gis {

namespace {

// A QPointer turns null by itself when the window is deleted, so Abre can tell that a new one is
// needed and aberta returns no dangling pointer.
QPointer<FrmExibePelvora> gExibePelvora;

// Twips of the old screens to pixels.
int pixelsDeTwips(qint32 twips) { return twips / 15; }

// Turns a missing connection into a db::Error, so that the caller's Protecao block ends the step
// instead of a null pointer being followed.
db::Connection &exigeGeoExibe(const std::unique_ptr<db::Connection> &c)
{
    if (!c)
        throw db::Error(db::ErrorKind::Connection,
                        QString::fromUtf8("Sem conexão com o banco de dados do geoprocessamento."));
    return *c;
}

// Takes the ctrl_temporario row, adding it when the table is empty; waits
// up to the lock time-out for another workstation's print.
void seguraCtrlTemporarioGis(db::Reserva &r)
{
    if (r.segura("ctrl_temporario", "BloqReg = 1", {}, {}, true))
        return;
    // A false result is taken as no row to lock: the row is added and the lock tried once more.
    r.conexao().exec("INSERT INTO ctrl_temporario (BloqReg) VALUES (1)");
    r.segura("ctrl_temporario", "BloqReg = 1", {}, {}, true);
}

} // namespace

// Loading happens only when the window is created. A later call returns the live window with its
// fields as they were last filled.
FrmExibePelvora *FrmExibePelvora::Abre()
{
    if (!gExibePelvora) {
        gExibePelvora = new FrmExibePelvora;
        gExibePelvora->Form_Load();
    }
    return gExibePelvora;
}

FrmExibePelvora *FrmExibePelvora::aberta() { return gExibePelvora; }

FrmExibePelvora::FrmExibePelvora()
{
    setObjectName("FrmExibePelvora");
    setWindowTitle(u("Geolocalização"));
    setAttribute(Qt::WA_DeleteOnClose);
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName("pnlStatus");
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);
    pnlStatus->setMinimumHeight(36);
    Frame6 = new QGroupBox(u("Dados de localização"), this);
    Frame6->setObjectName("Frame6");
    TeCanvas1 = new CanvasMapa(Frame6);
    // The position in this list is the button's number: it indexes cmdFuncoesPelvora and is the
    // case that cmdFuncoesPelvora_Click runs. The order on screen is set separately by the second
    // loop, so moving a button there changes no action.
    const char *const textos[] = {"Aproximar", "Afastar", "Vista anterior", "Mapa inteiro", "Imprimir", "Atualizar",
                                  "Fechar"};
    auto *botoes = new QVBoxLayout;
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(u(textos[i]), Frame6);
        b->setObjectName("cmdFuncoesPelvora_" + QString::number(i));
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFuncoesPelvora_Click(i); });
        cmdFuncoesPelvora << b;
    }
    // One under another; a hidden print button leaves no gap.
    for (int i : {0, 2, 3, 1, 5, 4, 6})
        botoes->addWidget(cmdFuncoesPelvora[i]);
    botoes->addStretch();
    auto *dentro = new QHBoxLayout(Frame6);
    dentro->addWidget(TeCanvas1, 1);
    dentro->addLayout(botoes);
    auto *v = new QVBoxLayout(this);
    v->addWidget(pnlStatus);
    v->addWidget(Frame6, 1);
    resize(609, 520);
}

// Covers deletion without a close event. The canvas is still alive here, because QWidget's own
// destructor deletes the children later.
FrmExibePelvora::~FrmExibePelvora() { descarrega(); }

void FrmExibePelvora::Form_Load()
{
    // Lets pending paints through but holds back clicks and keys, so the user cannot act on a
    // window that is still loading.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    posiciona();
    pnlStatus->clear();
    Conecta_BancoGeo();
    Ajusta_Botoes();
}

void FrmExibePelvora::posiciona()
{
    // Inside an MDI area the frame to move is the subwindow around this widget; otherwise it is
    // the widget itself.
    QWidget *moldura = parentWidget() ? parentWidget() : this;
    QSize livre(1024, 768);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        livre = sub->mdiArea()->viewport()->size();
    else if (screen())
        livre = screen()->availableSize();
    // An origin of 3000 twips gives pixel 200. With no origin, a frame 609 wide in an area of 1024
    // starts at (1024 - 609) / 2 = 207; vertically a third of the free space goes above it.
    const int x = vvLeftTelaOrigem < 1 ? (livre.width() - moldura->width()) / 2 : pixelsDeTwips(vvLeftTelaOrigem);
    const int y = vvTopTelaOrigem < 1 ? (livre.height() - moldura->height()) / 3 : pixelsDeTwips(vvTopTelaOrigem);
    // A frame larger than the area would get a negative position; zero keeps its top left corner
    // in view.
    moldura->move(qMax(0, x), qMax(0, y));
}

void FrmExibePelvora::Conecta_BancoGeo()
{
    Protecao p;
    ConfigGeo cfg;
    // The canvas lets go of the old connection before reset frees it. If a later step fails, the
    // window stays open with no connection and conectado() gives false.
    TeCanvas1->defineConexao(nullptr);
    cnGeo_.reset();
    if (!p([&] { cfg = LeConfigGeo(7); }))
        return;
    cnGeo_ = gis::ConectaGeoJanela(cfg);
    if (!cnGeo_)
        return;
    TeCanvas1->defineVista(cfg.vista);
    TeCanvas1->defineConexao(cnGeo_.get());
}

void FrmExibePelvora::Ajusta_Botoes()
{
    const bool comLigacao = vvCodLigacaoAtiva != 0;
    cmdFuncoesPelvora[4]->setVisible(comLigacao);
    cmdFuncoesPelvora[4]->setEnabled(comLigacao);
}

void FrmExibePelvora::exibirLigacaoPelvora()
{
    pnlStatus->setText(vvStatus);
    Ajusta_Botoes();
    Protecao p;
    p([&] {
        // The current view is drawn first, so the canvas is up to date even when the connection
        // has no point or the GIS database is not connected.
        TeCanvas1->desenha();
        if (const std::optional<PontoMapa> pt = PontoLigacao(exigeGeoExibe(cnGeo_), vvCodLigacaoAtiva))
            CentraCanvas(*TeCanvas1, *pt, 360);
    });
}

// numero goes in as the number wanted and comes back as the one the search used; for 0 that may be
// a number worked out from the street. If the search throws, the assignment is not reached and
// numero keeps its value.
void FrmExibePelvora::localizaEndereco(qint32 rua, int &numero)
{
    Protecao p;
    p([&] { numero = CentraEndereco(*TeCanvas1, *estado().Conexao_Contas, rua, numero); });
}

void FrmExibePelvora::exibirLigacaoPelvora_Req(const QString &numeroTexto, qint32 rua, int &numero, int &modo)
{
    // Kept before the search can change numero, so a refresh starts from the number the opener
    // gave and not from the one the search chose.
    ultNumero_ = numeroTexto;
    ultRua_ = rua;
    ultCasa_ = numero;
    ultModo_ = modo;
    // Works on a copy: adding the line to vvStatus itself would repeat it at each call.
    QString status = vvStatus;
    if (!numeroTexto.trimmed().isEmpty())
        status += u("\nNúm. requerimento: ") + numeroTexto;
    pnlStatus->setText(status);
    cmdFuncoesPelvora[4]->setEnabled(vvCodLigacaoAtiva != 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The saved view is tried only in modo 1 and with a number that ChaveNumeroTexto can split. An
    // unreadable number or a request without a saved view goes on to the address search, but a
    // failed read ends the call.
    if (modo == 1 && !numeroTexto.trimmed().isEmpty()) {
        if (const auto chave = ChaveNumeroTexto(numeroTexto)) {
            std::optional<VistaSalva> v;
            Protecao p;
            if (!p([&] { v = VistaRequerimento(*estado().Conexao_Requerimento, chave->first, chave->second); }))
                return;
            if (v) {
                p([&] { MostraVista(*TeCanvas1, *v); });
                return;
            }
        }
    }
    localizaEndereco(rua, numero);
}

void FrmExibePelvora::recompose()
{
    Protecao p;
    p([&] { TeCanvas1->recompoe(); });
}

void FrmExibePelvora::atualizarPosicaoReq(qint32 numRequerimento, const QString &dataRef)
{
    Protecao p;
    p([&] {
        // Stores the box and scale the canvas has at this moment, under the request's key; a view
        // saved earlier for the same request is replaced.
        GravaVistaRequerimento(EscritaRequerimento(), numRequerimento, dataRef,
                               {TeCanvas1->caixa(), TeCanvas1->escala()});
    });
}

bool FrmExibePelvora::Posiciona_Requerimento(qint32 numRequerimento, const QString &dataRef)
{
    // Stays false when the call throws. True means the request exists, even if no point was found
    // for its address.
    bool achou = false;
    Protecao p;
    p([&] {
        achou = PosicionaRequerimento(*TeCanvas1, *estado().Conexao_Requerimento, *estado().Conexao_Contas,
                                      numRequerimento, dataRef);
    });
    return achou;
}

// Returns the path of a JPEG that is left on disk for the caller, or an empty string when the
// request does not exist or a step fails.
QString FrmExibePelvora::retornaImagemImpressaoReq(qint32 numRequerimento, const QString &dataRef)
{
    bool existe = false;
    Protecao p;
    if (!p([&] {
            existe = estado()
                         .Conexao_Requerimento
                         ->scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND "
                                  "data_ref_requerimento = ?",
                                  {numRequerimento, dataRef})
                         .isValid();
        }) ||
        !existe)
        return {};
    const QString bmp = ArquivoImagemReq(numRequerimento, dataRef, ".bmp");
    const QString jpg = ArquivoImagemReq(numRequerimento, dataRef, ".JPG");
    // Files of an earlier call go first, so an old picture cannot pass for the new one.
    QFile::remove(bmp);
    QFile::remove(jpg);
    QString resultado;
    // Each step needs the one before: view placed, bitmap written, bitmap converted. The first
    // failure stops the chain and leaves resultado empty.
    if (Posiciona_Requerimento(numRequerimento, dataRef) && TeCanvas1->gravaImagem(bmp) &&
        p([&] { Converte_Imagem(bmp, jpg, "JPEG", 50, "LZW"); }))
        resultado = jpg;
    QFile::remove(bmp);
    return resultado;
}

void FrmExibePelvora::fecharJanela()
{
    // Closing the subwindow also closes the widget inside it, so closeEvent and descarrega run on
    // both paths.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmExibePelvora::BloqTemporario(bool toma)
{
    if (!toma) {
        // Nothing may escape from here: descarrega calls this from the destructor, where an
        // exception would end the program.
        try {
            if (bloqueio_)
                bloqueio_->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
        return true;
    }
    Protecao p;
    return p([&] {
        // The Reserva is made at the first print and kept, so later prints take the lock again on
        // the same object.
        if (!bloqueio_)
            bloqueio_ = std::make_unique<db::Reserva>(*estado().Conexao_Contas);
        seguraCtrlTemporarioGis(*bloqueio_);
    });
}

bool FrmExibePelvora::segurando() const { return bloqueio_ && bloqueio_->ativa(); }

void FrmExibePelvora::ImprimeLocalizacao_Pelvora()
{
    // Asked before the lock is taken: nobody waits on an open box.
    const int destino = Pergunta_DestinoImpressao(u("Deseja enviar o arquivo direto para a impressora?"));
    if (destino < 0)
        return;
    const QString bmp = ArquivoImagemLocalizacao(".bmp");
    const QString jpg = ArquivoImagemLocalizacao(".JPG");
    auto apaga = [&] {
        QFile::remove(bmp);
        QFile::remove(jpg);
    };
    apaga();
    // Without the map's picture there is nothing to print: the failure is
    // named, nothing is printed and no closing message follows.
    bool temImagem = false;
    QByteArray bytes;
    {
        Ampulheta a;
        Protecao p;
        // Evaluated left to right: the file is read only after both writes succeed, and an empty
        // file counts as a failure too.
        temImagem = TeCanvas1->gravaImagem(bmp) && p([&] { Converte_Imagem(bmp, jpg, "JPEG", 80, "LZW"); }) &&
                    Le_ArquivoTexto(bytes, jpg) && !bytes.isEmpty();
    }
    if (!temImagem) {
        apaga();
        caixa::Beep();
        caixa::MsgBox(u("Não foi possível gravar a imagem do mapa em \"%1\": verifique se a pasta do programa existe "
                        "e aceita gravação. Nada foi impresso.")
                          .arg(QDir::toNativeSeparators(QFileInfo(jpg).absolutePath())),
                      caixa::Critico, u("Controle de Impressão"));
        return;
    }
    {
        Ampulheta a;
        Protecao p;
        // The lock must last from the filling of TEMPORARIO to the end of PrintReport. The table
        // is emptied for each print, so another workstation printing in between would replace the
        // row this report reads.
        if (BloqTemporario(true)) {
            p([&] {
                const Estado &e = estado();
                PreencheTemporarioMapa(*e.Conexao_Contas, vvCodLigacaoAtiva, jpg, bytes);
                // Reset leaves every formula value empty.
                RptPrint.Reset();
                RptPrint.setDestination(destino);
                int i = 0;
                for (const char *t : {"CONTROLEIMPRESSAO", "USUARIO", "LOGRADOURO", "BAIRRO", "TEMPORARIO"})
                    RptPrint.setDataFile(i++, Monta_NomeTabela(e.NomeBancodeDados_Contas, t));
                RptPrint.setReportFileName(e.DirExe_Contas + "/mapaLocUsuario.rpt");
                Conecta_Relatorio(RptPrint);
                RptPrint.PrintReport();
            });
        }
        // Runs whether or not the report succeeded, so a failed print does not keep the others
        // waiting; with no lock held it does nothing harmful to the flow.
        BloqTemporario(false);
    }
    apaga();
    caixa::Beep();
    caixa::MsgBox(u("Final de impressão."), caixa::Informacao, u("Controle de Impressão"));
}

void FrmExibePelvora::cmdFuncoesPelvora_Click(int indice)
{
    Protecao p;
    switch (indice) {
    case 0:
        p([&] { TeCanvas1->aproxima(2.0); });
        break;
    case 1:
        p([&] { TeCanvas1->afasta(2.0); });
        break;
    case 2:
        p([&] { TeCanvas1->vistaAnterior(); });
        break;
    case 3:
        p([&] { TeCanvas1->vistaCompleta(); });
        break;
    case 4:
        if (vvCodLigacaoAtiva < 1)
            caixa::MsgBox(u("Nenhuma ligação selecionada para a impressão"), caixa::Informacao, "Controle de Dados");
        else
            ImprimeLocalizacao_Pelvora();
        break;
    case 5: {
        // The opener's name decides which display call is repeated; for a name outside these lists
        // the refresh does nothing.
        const QString quem = vvFormChamada.trimmed().toUpper();
        if (quem == "FRMPEDIDOLIGACAO" || quem == "FRMREQUERIMENTOSDIVERSOS" || quem == "FRMREQUERIMENTOCONSULTA" ||
            quem == "FRMOS_REVELIA") {
            // Copies are passed because the call writes its result into numero. Passing ultCasa_
            // itself would overwrite the number kept for the next refresh.
            int casa = ultCasa_, modo = ultModo_;
            exibirLigacaoPelvora_Req(ultNumero_, ultRua_, casa, modo);
        } else if (quem == "FRMOS_IMPRESSAO") {
            exibirLigacaoPelvora();
        }
        break;
    }
    case 6:
        if (caixa::MsgBox(u("Deseja realmente fechar a janela de Geolocalização?"), caixa::SimNao + 0,
                          "Controle de Dados") == caixa::Yes)
            fecharJanela();
        break;
    default:
        break;
    }
}

void FrmExibePelvora::closeEvent(QCloseEvent *e)
{
    descarrega();
    QWidget::closeEvent(e);
}

void FrmExibePelvora::descarrega()
{
    if (descarregado_)
        return;
    // Set before the opener's action runs, so a second entry, from that action or from the
    // destructor after closeEvent, returns at once.
    descarregado_ = true;
    caixa::Beep();
    caixa::Beep();
    const QString acao = "vvExibirPelvora." + vvFormChamada.trimmed().toUpper();
    // An opener that left no name, or whose action is not registered, is simply not told.
    if (!vvFormChamada.trimmed().isEmpty() && acaoRegistrada(acao))
        executaAcao(acao);
    BloqTemporario(false);
    TeCanvas1->defineConexao(nullptr);
    cnGeo_.reset();
}

} // namespace rq::gis
