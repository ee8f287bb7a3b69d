/*
 * Runs the map window that a panel opens to place one request on the map, with its description,
 * request number and work order above. Abre passes the panel's width and name in before loading,
 * since loading uses the width to place the window; buscarLocalizacao then finds the request and
 * centres the canvas. The request found is kept in reqMapa_, which the refresh button reads. The
 * canvas only borrows the GIS connection, so descarrega detaches it before freeing the connection,
 * and only then tells the panel.
 */
#include "network/gis/frmmapapelvora.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "network/gis/geo.h"

#include <QCloseEvent>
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

// Becomes null when the window is deleted, which lets Abre create another.
QPointer<FrmMapaPelvora> gMapaPelvora;

} // namespace

// Both arguments count only when a window is created; with one alive they are ignored and the
// window keeps its first values.
FrmMapaPelvora *FrmMapaPelvora::Abre(qint32 vWidthScreen, const QString &vForm)
{
    if (!gMapaPelvora) {
        gMapaPelvora = new FrmMapaPelvora;
        gMapaPelvora->vWidthScreen = vWidthScreen;
        gMapaPelvora->vForm = vForm;
        gMapaPelvora->Form_Load();
    }
    return gMapaPelvora;
}

FrmMapaPelvora *FrmMapaPelvora::aberta() { return gMapaPelvora; }

FrmMapaPelvora::FrmMapaPelvora()
{
    setObjectName("FrmMapaPelvora");
    setWindowTitle(u("Geolocalização"));
    setAttribute(Qt::WA_DeleteOnClose);
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName("pnlStatus");
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);
    pnlStatus->setMinimumHeight(52);
    frmPelvora = new QGroupBox(u("Dados de localização"), this);
    frmPelvora->setObjectName("frmPelvora");
    TeCanvas1 = new CanvasMapa(frmPelvora);
    // List position, button number and case in cmdFuncoesPelvora_Click must agree. The numbering
    // differs from FrmExibePelvora's: zoom out is 3 here and 1 there.
    const char *const textos[] = {"Aproximar", "Vista anterior", "Mapa inteiro", "Afastar", "Atualizar", "Fechar"};
    auto *botoes = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(u(textos[i]), frmPelvora);
        b->setObjectName("cmdFuncoesPelvora_" + QString::number(i));
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFuncoesPelvora_Click(i); });
        cmdFuncoesPelvora << b;
        botoes->addWidget(b);
    }
    botoes->addStretch();
    auto *dentro = new QHBoxLayout(frmPelvora);
    dentro->addWidget(TeCanvas1, 1);
    dentro->addLayout(botoes);
    auto *v = new QVBoxLayout(this);
    v->addWidget(pnlStatus);
    v->addWidget(frmPelvora, 1);
    resize(609, 540);
}

FrmMapaPelvora::~FrmMapaPelvora() { descarrega(); }

void FrmMapaPelvora::Form_Load()
{
    Protecao p;
    ConfigGeo cfg;
    // The canvas gets a connection only when both the settings and the connection succeed.
    // Otherwise the window is still placed and shown, with nothing drawn.
    if (p([&] { cfg = LeConfigGeo(12); }) && (cnGeo_ = ConectaGeoJanela(cfg))) {
        TeCanvas1->defineVista(cfg.vista);
        TeCanvas1->defineConexao(cnGeo_.get());
        p([&] { TeCanvas1->desenha(); });
    }
    pnlStatus->clear();
    QWidget *moldura = parentWidget() ? parentWidget() : this;
    int altura = 768;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        altura = sub->mdiArea()->viewport()->height();
    else if (screen())
        altura = screen()->availableSize().height();
    // Places the frame just right of the panel: a width of 15000 twips gives 15000 / 15 + 2 = 1002
    // pixels. A fifth of the free height goes above, so 540 in 768 starts at 45.
    moldura->move(vWidthScreen / 15 + 2, qMax(0, (altura - moldura->height()) / 5));
}

void FrmMapaPelvora::buscarLocalizacao(qint32 numRequerimento, const QString &dataRef, qint32 &numOS,
                                       qint16 &anoOS, QString &servico)
{
    // Forgotten first, so that after a failed search the refresh button does not go back to the
    // previous request.
    reqMapa_.reset();
    db::Rows r;
    QString textoOS;
    Protecao p;
    if (!p([&] {
            db::Connection &c = *estado().Conexao_Requerimento;
            r = c.query("SELECT r.num_requerimento, r.data_ref_requerimento, r.dv_requerimento, t.descricao AS "
                        "vDescricao FROM requerimento r INNER JOIN Tipo_requerimento t ON r.tipo_requerimento = "
                        "t.cod_requerimento WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ?",
                        {numRequerimento, dataRef});
            // Both numbers must be at least 1 for the work order to be looked up; otherwise, or
            // when it is not found, the third status line stays empty.
            if (numOS >= 1 && anoOS >= 1) {
                const db::Rows os =
                    c.query("SELECT dv_os FROM OS WHERE num_os = ? AND ano_os = ?", {numOS, anoOS});
                if (!os.isEmpty())
                    textoOS = "Num. OS.: " + zeros(numOS, 5) + "." + QString::number(anoOS) + "-" +
                              os.front().text("dv_os");
            }
        }))
        return;
    if (r.isEmpty()) {
        caixa::MsgBox("Nenhum requerimento encontrado. Verique!", caixa::Critico, "Controle de Dados");
        fecharTelaMapa();
        return;
    }
    reqMapa_ = std::pair{numRequerimento, dataRef};
    Posiciona_Requerimento();
    const QString descricao = servico.trimmed().isEmpty() ? r.front().text("vDescricao").trimmed() : servico;
    // The reference is turned round for display: request 123 with dataRef "123405" shows as
    // 00123.051234, then a dash and the check digit.
    pnlStatus->setText(descricao.toUpper() + "\nNum. req.: " + zeros(numRequerimento, 5) + "." + dataRef.right(2) +
                       dataRef.left(4) + "-" + r.front().text("dv_requerimento") + "\n" + textoOS);
}

void FrmMapaPelvora::Posiciona_Requerimento()
{
    if (!reqMapa_)
        return;
    Protecao p;
    p([&] {
        PosicionaRequerimento(*TeCanvas1, *estado().Conexao_Requerimento, *estado().Conexao_Contas,
                              reqMapa_->first, reqMapa_->second);
    });
}

void FrmMapaPelvora::fecharTelaMapa()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmMapaPelvora::cmdFuncoesPelvora_Click(int indice)
{
    Protecao p;
    switch (indice) {
    case 0:
        p([&] { TeCanvas1->aproxima(2.0); });
        break;
    case 1:
        p([&] { TeCanvas1->vistaAnterior(); });
        break;
    case 2:
        p([&] { TeCanvas1->vistaCompleta(); });
        break;
    case 3:
        p([&] { TeCanvas1->afasta(2.0); });
        break;
    case 4:
        // With a request the whole placement is done again, so a view saved meanwhile is picked
        // up; without one only the points are read anew.
        if (reqMapa_)
            Posiciona_Requerimento();
        else
            p([&] { TeCanvas1->recompoe(); });
        break;
    case 5:
        if (caixa::MsgBox(u("Deseja realmente fechar a tela de Geolocalização?"), caixa::SimNao,
                          "Controle de Dados") == caixa::Yes)
            fecharTelaMapa();
        break;
    default:
        break;
    }
}

void FrmMapaPelvora::closeEvent(QCloseEvent *e)
{
    descarrega();
    QWidget::closeEvent(e);
}

void FrmMapaPelvora::descarrega()
{
    if (descarregado_)
        return;
    // Marked first, since closeEvent and the destructor both come here and the panel's action must
    // run once.
    descarregado_ = true;
    TeCanvas1->defineConexao(nullptr);
    cnGeo_.reset();
    const QString acao = "vvTelaMapaAberto." + vForm.trimmed().toUpper();
    // Only the monitoring panel's name leads to the action; a window opened under another name
    // closes without a notice.
    if (vForm.trimmed().toUpper() == "FRMTELAMONITORAMENTO" && acaoRegistrada(acao))
        executaAcao(acao);
}

} // namespace rq::gis
