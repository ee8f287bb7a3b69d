/*
 * Lists the active connection-request types and opens the request window for the one picked. The
 * text of a list item is the only place a type is kept: Linha packs its switches into a
 * fixed-width line, and LeLinha unpacks them again when the item is opened. Abre reloads the list,
 * shows the chooser and makes it close once another window is activated. fechando_ marks a close
 * already under way, so that the focus changes it causes do not start a second one.
 */
#include "requests/connection/frmpedidoligacao_tipo.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/connection/frmpedidoligacao.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kSeletorPL = "FrmPedidoLigacao_Tipo";

const fixo::Layout &plLayoutTipo()
{
    using fixo::Tipo;
    // Linha and LeLinha both address these columns by index, 0 to 15, so adding or moving one
    // means changing both. Column 1 is written empty and is not read back.
    static const fixo::Layout l = {
        {1, 30},  {31, 30}, {61, 3, Tipo::Numero}, {64, 1}, {65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 1},
        {70, 5},  {75, 1},  {76, 3, Tipo::Numero}, {79, 6}, {85, 1}, {86, 1, Tipo::Numero}, {87, 1}};
    return l;
}

} // namespace

QString FrmPedidoLigacao_Tipo::Linha(const ChavesTipo &t)
{
    // The first character of the built time is its unit and the rest its number. They go to
    // separate columns, 75 and 76 to 78, and LeLinha joins the two again for leTempo.
    const QString tempo = tiporeq::montaTempo(t.Tempo);
    // A longer description is cut so the codes after it keep their places.
    return fixo::escreve(plLayoutTipo(),
                         {t.Descricao.trimmed().left(30), QString(), QString::number(t.Cod_Requerimento),
                          t.Emite_Protocolo, t.Emite_Requerimento, t.Emite_Conta, t.Informa_Contas_e_Consumo,
                          t.Emite_Orcamento, t.Emite_OS, t.Emite_Vistoria, tempo.left(1),
                          QString::number(fixo::ValorNumerico(tempo.mid(1))), t.UsoObrigDocRequerido,
                          t.UsoObrigCodLig, QString::number(t.TipoCobrPadrao), QString(t.VerificaReqLograd ? "S" : "N")});
}

ChavesTipo FrmPedidoLigacao_Tipo::LeLinha(const QString &linha)
{
    const QStringList c = fixo::le(plLayoutTipo(), linha);
    ChavesTipo t;
    t.Descricao = c[0].trimmed();
    t.Cod_Requerimento = int(fixo::ValorNumerico(c[2]));
    t.Emite_Protocolo = c[3];
    t.Emite_Requerimento = c[4];
    t.Emite_Conta = c[5];
    t.Informa_Contas_e_Consumo = c[6];
    t.Emite_Orcamento = c[7];
    t.Emite_OS = c[8];
    t.Emite_Vistoria = c[9];
    t.Tempo = tiporeq::leTempo(c[10] + c[11]);
    t.UsoObrigDocRequerido = c[12];
    t.UsoObrigCodLig = c[13];
    t.TipoCobrPadrao = int(fixo::ValorNumerico(c[14]));
    t.VerificaReqLograd = c[15] == "S";
    return t;
}

FrmPedidoLigacao *AbrePedidoLigacao(const ChavesTipo &t, bool peloSeletor)
{
    Ampulheta a;
    FrmPedidoLigacao *j = FrmPedidoLigacao::instancia();
    // The load reads the type's switches: they go in first.
    j->DefineTipo(t, true);
    if (!peloSeletor)
        j->vVerificaReqLograd = t.VerificaReqLograd;
    j->Carrega();
    j->TxtTempoExecucao->setText(TextoTempoExecucao(t.Tempo));
    mostraJanela(j);
    if (peloSeletor)
        j->Limpar_Variaveis(1, 0);
    return j;
}

FrmPedidoLigacao_Tipo *FrmPedidoLigacao_Tipo::Abre()
{
    auto *s = janelaMantida<FrmPedidoLigacao_Tipo>(kSeletorPL, [] { return new FrmPedidoLigacao_Tipo; });
    // The list is filled on every call, so a window that was already there shows the types as they
    // are stored now.
    s->Form_Load();
    mostraJanela(s);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(s->parentWidget()))
        // Switching to another window of the system closes the chooser.
        QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, s, [s, sub](QMdiSubWindow *ativa) {
            // ativa is null when the area is left with no active window, and that must not close
            // the chooser.
            if (ativa && ativa != sub && !s->fechando_)
                s->fecha();
        });
    s->LstTipo_PedidoLigacao->setFocus();
    return s;
}

FrmPedidoLigacao_Tipo::FrmPedidoLigacao_Tipo()
{
    setObjectName(kSeletorPL);
    // Closing destroys the chooser, so a pointer returned by Abre must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Abrir Pedido de Ligação"));
    auto *l = new QVBoxLayout(this);
    LstTipo_PedidoLigacao = new QListWidget(this);
    LstTipo_PedidoLigacao->setObjectName("LstTipo_PedidoLigacao");
    LstTipo_PedidoLigacao->setToolTip(u("Tipo de pedido de ligação a abrir (duplo clique)"));
    LstTipo_PedidoLigacao->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    l->addWidget(LstTipo_PedidoLigacao);
    auto *b = new QHBoxLayout;
    CmdAbrir = new QPushButton("&Abrir", this);
    CmdAbrir->setObjectName("CmdAbrir");
    CmdCancelar = new QPushButton("&Cancelar", this);
    CmdCancelar->setObjectName("CmdCancelar");
    b->addWidget(CmdAbrir);
    b->addWidget(CmdCancelar);
    l->addLayout(b);
    connect(CmdAbrir, &QPushButton::clicked, this, &FrmPedidoLigacao_Tipo::CmdAbrir_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmPedidoLigacao_Tipo::CmdCancelar_Click);
    connect(LstTipo_PedidoLigacao, &QListWidget::itemDoubleClicked, this, &FrmPedidoLigacao_Tipo::CmdAbrir_Click);
    resize(420, 240);
}

void FrmPedidoLigacao_Tipo::Form_Load()
{
    LstTipo_PedidoLigacao->clear();
    for (const db::Row &r :
         ConexaoRequerimento().query("SELECT * FROM tipo_Requerimento WHERE tipo = 1 AND situacao = 'A'"))
        LstTipo_PedidoLigacao->addItem(Linha(LeChavesTipo(r)));
}

void FrmPedidoLigacao_Tipo::CmdAbrir_Click()
{
    QListWidgetItem *item = LstTipo_PedidoLigacao->currentItem();
    if (!item || item->text().trimmed().isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum tipo de pedido ligação selecionado. Verifique...!"), caixa::Informacao,
                      "Controle de Dados");
        return;
    }
    // The switches are copied out of the item before anything closes, since the list goes away
    // with the chooser.
    const ChavesTipo t = LeLinha(item->text());
    fechando_ = true; // the window it opens takes the focus
    AbrePedidoLigacao(t, true);
    fecha();
}

void FrmPedidoLigacao_Tipo::CmdCancelar_Click()
{
    fecha();
}

// Closes the frame when the chooser sits in the MDI area, otherwise the widget itself. The flag is
// set first because closing changes the active window, which would lead back here.
void FrmPedidoLigacao_Tipo::fecha()
{
    fechando_ = true;
    if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
        moldura->close();
    else
        close();
}

void FrmPedidoLigacao_Tipo::changeEvent(QEvent *e)
{
    // Handles only a chooser without a parent; inside the MDI area the connection made in Abre
    // does this work. The visibility test ignores activation changes that come before it is shown.
    if (e->type() == QEvent::ActivationChange && !parentWidget() && !fechando_ && isVisible() && !isActiveWindow())
        fecha();
    QWidget::changeEvent(e);
}

} // namespace rq
