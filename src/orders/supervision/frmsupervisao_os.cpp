/*
 * Runs the supervision window: a search form fills a coloured grid of work orders, and the chosen
 * row feeds the detail and decision panels below it. CorSupervisao colours the rows that
 * ModeloSupervisao serves, and GraficoSupervisao draws a bar for each supervisor's pending orders.
 * Abre shows the window and only then calls Form_Load, which fills the lists and decides what the
 * logged-in operator may do. A search checks the boxes, packs them into a FiltroSupervisao and
 * hands the rows found to the model. The chosen row is kept as an index in linhaAtual_, so it has
 * to be reset whenever the rows are replaced. Closing saves one setting and gives back the work
 * table obtained while loading.
 */
#include "orders/supervision/frmsupervisao_os.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/closing/baixa_carga.h"
#include "orders/supervision/situacao_os.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace rq::supervisao {

namespace {

const char *kNomeSupOS = "frmSupervisao_OS";
const char *kTituloSupOS = "Supervisão de Ordens de Serviço";
const char *kDadosSupOS = "Controle de dados";
constexpr int kTwipsSupOS = 15; // the old screen's twips to a pixel

// Column order of the grid. The header titles and the widths in Monta_Grid are plain arrays
// indexed by these values, so a new column must be added at the same place in all of them;
// ColunasSup stays last because it is the count.
enum ColunaSupOS { ColOSSup, ColEnderecoSup, ColServicoSup, ColExecucaoSup, ColunasSup };

// A masked date box is never truly empty: with nothing typed its text still holds the mask's
// separators, "//". They are removed before the test.
bool vaziaSupOS(const QLineEdit *c) { return QString(c->text()).remove('/').remove('_').trimmed().isEmpty(); }
// Gives an invalid QDate when the text is not a full dd/MM/yyyy date, so cmdPesquisar_Click calls
// it only after validaDataSV has passed and the box is known to be filled.
QDate dataSupOS(const QLineEdit *c) { return QDate::fromString(c->text().trimmed(), "dd/MM/yyyy"); }

// Turns a line edit into a colour swatch: it cannot be edited or reached with Tab, and only its
// base colour carries meaning.
void legendaSupOS(QLineEdit *t, const QColor &cor)
{
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setMaximumWidth(28);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, cor);
    t->setPalette(p);
}

} // namespace

// Picks the row colour. These RGB values are repeated in the legend boxes built by montaTela, so a
// change here needs the same change there or the legend will no longer match the grid.
QColor CorSupervisao(const LinhaSupervisao &l)
{
    // Tested before the state, so a row belonging to another supervisor has this colour whatever
    // its state is.
    if (l.deOutroSupervisor)
        return QColor(192, 255, 255);
    switch (l.estado) {
    case EstadoSupervisao::ASupervisionar: return QColor(Qt::white);
    case EstadoSupervisao::Encaminhado: return QColor(255, 192, 128);
    case EstadoSupervisao::SupervisionadoEncaminhado: return QColor(128, 255, 128);
    case EstadoSupervisao::AguardandoBaixa: return QColor(255, 128, 128);
    case EstadoSupervisao::Baixada: return QColor(192, 192, 192);
    }
    // Reached only by a value outside the listed states. Leaving the switch without a default lets
    // the compiler warn when a new state has no colour.
    return QColor(Qt::white);
}

// ---- the grid's model ----

int ModeloSupervisao::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(linhas_.size()); }
// A table has no child rows, so Qt expects zero for any valid parent index; rowCount keeps the
// same rule.
int ModeloSupervisao::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : ColunasSup; }

// Text of one cell. A row or column out of range gives an empty string, and so does an order
// without a valid execution date.
QString ModeloSupervisao::celula(int linha, int coluna) const
{
    if (linha < 0 || linha >= linhas_.size())
        return {};
    const LinhaSupervisao &l = linhas_[linha];
    switch (coluna) {
    case ColOSSup: return l.numero;
    case ColEnderecoSup: return l.endereco;
    case ColServicoSup: return l.servico;
    case ColExecucaoSup: return l.execucao.isValid() ? l.execucao.toString("dd/MM/yyyy") : QString();
    default: return {};
    }
}

QVariant ModeloSupervisao::data(const QModelIndex &i, int papel) const
{
    if (!i.isValid() || i.row() >= linhas_.size())
        return {};
    switch (papel) {
    case Qt::DisplayRole: return celula(i.row(), i.column());
    case Qt::BackgroundRole: return CorSupervisao(linhas_[i.row()]);
    // Fixed to black because the row backgrounds are light colours of our own; a dark desktop
    // theme would otherwise supply light text on them.
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        // The two free-text columns read from the left and the others are centred. The cast gives
        // both branches one type that a QVariant can hold.
        return int(i.column() == ColEnderecoSup || i.column() == ColServicoSup ? Qt::AlignLeft | Qt::AlignVCenter
                                                                                : Qt::AlignCenter);
    default: return {};
    }
}

QVariant ModeloSupervisao::headerData(int secao, Qt::Orientation o, int papel) const
{
    // Vertical headers and the other roles keep Qt's defaults; only the horizontal titles are
    // ours.
    if (o != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, o, papel);
    static const char *titulos[] = {"O.S", "Endereço", "Serviço", "Execução"};
    return secao >= 0 && secao < ColunasSup ? u(titulos[secao]) : QString();
}

// Replaces all the rows at once. The reset makes attached views drop their selection, and pointers
// obtained earlier from linhaEscolhida must not be used afterwards.
void ModeloSupervisao::defineLinhas(QList<LinhaSupervisao> l)
{
    beginResetModel();
    linhas_ = std::move(l);
    endResetModel();
}

// Changes the state of one row without a model reset, so the selection and scroll position
// survive. An index out of range is ignored.
void ModeloSupervisao::defineEstado(int linha, EstadoSupervisao e)
{
    if (linha < 0 || linha >= linhas_.size())
        return;
    linhas_[linha].estado = e;
    // The signal spans the first to the last column because the state colours the whole row, not a
    // single cell.
    emit dataChanged(index(linha, 0), index(linha, ColunasSup - 1));
}

// ---- the pending chart ----

GraficoSupervisao::GraficoSupervisao(QWidget *pai) : QWidget(pai)
{
    setObjectName("Grafico");
    setAutoFillBackground(true);
}

void GraficoSupervisao::defineValores(const QList<PendentesSupervisor> &v)
{
    valores_ = v;
    update();
}

QString GraficoSupervisao::titulo() const { return u("Gráfico de O.S's à serem Supervisionadas"); }
QString GraficoSupervisao::serie() const { return u("Quantidade de O.S's"); }

// Builds one label per supervisor in the order of valores_; paintEvent relies on that to pair
// label i with bar i.
QStringList GraficoSupervisao::rotulos() const
{
    QStringList l;
    for (const PendentesSupervisor &p : valores_)
        l << p.nome + " - " + zeros(p.quantidade, 4);
    return l;
}

// Draws the title and the series key, then one label and one horizontal bar per supervisor.
// Everything is computed from the current size, so nothing has to be kept between paints.
void GraficoSupervisao::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    const int h = fm.height();
    p.drawText(QRect(0, 4, width(), h), Qt::AlignCenter, titulo());
    p.fillRect(QRect(width() - fm.horizontalAdvance(serie()) - 30, 8 + h, 12, h - 4), QColor(0, 0, 160));
    p.drawText(QRect(width() - fm.horizontalAdvance(serie()) - 14, 6 + h, fm.horizontalAdvance(serie()) + 10, h),
               Qt::AlignLeft, serie());
    // Leaves just the title and the key when there is no data, and also protects the division by
    // the number of values below.
    if (valores_.isEmpty())
        return;
    // Starts at 1 rather than 0 so that the bar width can be divided by it even when every count
    // is zero.
    int maior = 1;
    for (const PendentesSupervisor &v : valores_)
        maior = std::max(maior, v.quantidade);
    const QStringList r = rotulos();
    int rotulo = 0;
    for (const QString &t : r)
        rotulo = std::max(rotulo, fm.horizontalAdvance(t));
    // The label column is as wide as the longest label plus a margin, but at most half the widget,
    // so the bars keep some room however long a name is.
    const int topo = 3 * h, esquerda = std::min(rotulo + 12, width() / 2);
    // Rows share the height left under the heading but are never lower than one line of text. With
    // a height of 526, h = 16 and 10 supervisors: topo is 48 and each row gets (526 - 48 - 8) / 10
    // = 47 pixels.
    const int faixa = std::max(h, (height() - topo - 8) / int(valores_.size()));
    for (int i = 0; i < valores_.size(); ++i) {
        const int y = topo + i * faixa;
        p.setPen(Qt::black);
        p.drawText(QRect(4, y, esquerda - 8, faixa), Qt::AlignRight | Qt::AlignVCenter, r[i]);
        // The largest count fills the available width and the others are in proportion.
        // Multiplying first keeps the precision in integers: with a width of 843, esquerda 200, a
        // count of 5 and a maximum of 20, the bar is 631 * 5 / 20 = 157 pixels.
        const int largura = (width() - esquerda - 12) * valores_[i].quantidade / maior;
        p.fillRect(QRect(esquerda, y + faixa / 4, largura, faixa / 2), QColor(0, 0, 160));
    }
}

// ---- the window ----

FrmSupervisao_OS *FrmSupervisao_OS::Abre()
{
    // Each call creates a new window. It deletes itself on close, so the caller does not own the
    // returned pointer and must not use it after that. Loading comes after showing, which puts the
    // window on screen before Form_Load can raise its permission message.
    auto *j = new FrmSupervisao_OS;
    mostraJanela(j);
    j->Form_Load();
    return j;
}

FrmSupervisao_OS::FrmSupervisao_OS()
{
    setObjectName(kNomeSupOS);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(kTituloSupOS));
    // The widgets must exist before liga connects them. The signals are therefore already live
    // when Form_Load fills the lists, which is why that method sets carregando_.
    montaTela();
    liga();
}

FrmSupervisao_OS::~FrmSupervisao_OS() = default;

// Creates every control once and hangs it under the window, so Qt's parent ownership frees them
// all. The small lambdas take the member pointer by reference and assign it, which leaves each
// member usable as soon as its line has run.
void FrmSupervisao_OS::montaTela()
{
    auto *l = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;

    auto *quadroTipos = new QGroupBox("Tipo de Requerimento", this);
    auto *lt = new QVBoxLayout(quadroTipos);
    lstTipoRequerimento = new QListWidget(quadroTipos);
    lstTipoRequerimento->setObjectName("lstTipoRequerimento");
    lstTipoRequerimento->setSelectionMode(QAbstractItemView::MultiSelection);
    lstTipoRequerimento->setMaximumHeight(90);
    lt->addWidget(lstTipoRequerimento);
    topo->addWidget(quadroTipos, 2);

    auto *quadroSup = new QGroupBox("Supervisores", this);
    auto *ls = new QGridLayout(quadroSup);
    lstSupervisor = new QListWidget(quadroSup);
    lstSupervisor->setObjectName("lstSupervisor");
    lstSupervisor->setMaximumHeight(70);
    ls->addWidget(lstSupervisor, 0, 0, 1, 6);
    // Each entry carries the address of a member pointer, so one loop can create the box, colour
    // it and store it. The colours are those returned by CorSupervisao.
    const std::tuple<QLineEdit **, const char *, const char *, QColor> caixas[] = {
        {&Text1, "Text1", "À Supervisionar", QColor(Qt::white)},
        {&Text5, "Text5", "À Supervisionar/Encaminhado por outro supervisor", QColor(255, 192, 128)},
        {&Text3, "Text3", "Supervisionado/Encaminhado", QColor(128, 255, 128)},
        {&Text2, "Text2", "Supervisionado/Concluído/Aguardando Baixa de O.S", QColor(255, 128, 128)},
        {&Text4, "Text4", "Supervisionado/Concluído/O.S Baixada", QColor(192, 192, 192)},
        {&Text6, "Text6", "Supervisão de outro supervisor", QColor(192, 255, 255)}};
    int n = 0;
    for (const auto &[caixaLeg, nome, dica, cor] : caixas) {
        auto *t = new QLineEdit(quadroSup);
        t->setObjectName(nome);
        t->setToolTip(u(dica));
        legendaSupOS(t, cor);
        *caixaLeg = t;
        ls->addWidget(t, 1, n++);
    }
    topo->addWidget(quadroSup, 2);

    auto *quadroDatas = new QGroupBox(u("Execução / Período da supervisão"), this);
    auto *ld = new QGridLayout(quadroDatas);
    auto data = [&](QLineEdit *&c, const char *nome, int linha, int coluna) {
        c = new QLineEdit(quadroDatas);
        c->setObjectName(nome);
        // The mask fixes the slashes and shows underscores for missing digits. Code reading these
        // boxes has to allow for separators left behind in a blank or half-filled date.
        c->setInputMask("99/99/9999;_");
        c->setMaximumWidth(90);
        ld->addWidget(c, linha, coluna);
    };
    ld->addWidget(new QLabel(u("Execução:"), quadroDatas), 0, 0);
    data(MskCalendarioDtinicial, "MskCalendarioDtinicial", 0, 1);
    data(MskCalendarioDtfinal, "MskCalendarioDtfinal", 0, 2);
    ld->addWidget(new QLabel(u("Supervisão:"), quadroDatas), 1, 0);
    data(mskPeriodoInicio, "mskPeriodoInicio", 1, 1);
    data(mskPeriodoFinal, "mskPeriodoFinal", 1, 2);
    ld->addWidget(new QLabel("O.S:", quadroDatas), 2, 0);
    MskNum_OS = new QLineEdit(quadroDatas);
    MskNum_OS->setObjectName("MskNum_OS");
    // Two characters more than the 11 digits that MskNum_OS_LostFocus leaves, so a number typed
    // with two separators still fits.
    MskNum_OS->setMaxLength(13);
    ld->addWidget(MskNum_OS, 2, 1, 1, 2);
    ChkOcultaIndeferidas = new QCheckBox(u("Ocultar indeferidas"), quadroDatas);
    ChkOcultaIndeferidas->setObjectName("ChkOcultaIndeferidas");
    ld->addWidget(ChkOcultaIndeferidas, 3, 0, 1, 3);
    topo->addWidget(quadroDatas, 1);

    auto *botoesTopo = new QVBoxLayout;
    // Buttons start as children of the window, but when their layout is added inside a group box
    // Qt moves them to that group. Hiding Frame_alterarSitOS therefore hides its two buttons as
    // well.
    auto botao = [&](QPushButton *&b, const char *nome, const QString &texto, QBoxLayout *onde) {
        b = new QPushButton(texto, this);
        b->setObjectName(nome);
        onde->addWidget(b);
    };
    botao(cmdPesquisar, "cmdPesquisar", "&Pesquisar", botoesTopo);
    botao(cmdExibeGrafico, "cmdExibeGrafico", u("&Gráfico"), botoesTopo);
    botao(cmdListagem, "cmdListagem", "&Listagem", botoesTopo);
    botao(cmdResultadoOS, "cmdResultadoOS", "&Resultado da O.S", botoesTopo);
    topo->addLayout(botoesTopo);
    l->addLayout(topo);

    Frame_busca = new QFrame(this);
    Frame_busca->setObjectName("Frame_busca");
    Frame_busca->setFrameShape(QFrame::StyledPanel);
    auto *lb = new QHBoxLayout(Frame_busca);
    auto busca = [&](QLineEdit *&c, const char *nome, const QString &rotulo) {
        lb->addWidget(new QLabel(rotulo, Frame_busca));
        c = new QLineEdit(Frame_busca);
        c->setObjectName(nome);
        lb->addWidget(c);
    };
    busca(txtBusca_os, "txtBusca_os", "O.S:");
    busca(txtBusca_endereco, "txtBusca_endereco", u("Endereço:"));
    busca(txtBusca_servico, "txtBusca_servico", u("Serviço:"));
    busca(txtBusca_setor, "txtBusca_setor", "Setor:");
    // A search holds what the fields it looks in hold: the order's number as
    // shown, a street's name, a service's name and the route's zone.
    limitaTextoLivre(txtBusca_os, int(NumeroOSSupervisao(999999, 9999, 9).size()));
    limitaPelaColuna(txtBusca_endereco, schema::Banco::Contas, "LOGRADOURO", "nome_logradouro");
    limitaPelaColuna(txtBusca_servico, schema::Banco::Requerim, "TIPO_REQUERIMENTO", "Descricao");
    limitaPelaColuna(txtBusca_setor, schema::Banco::Contas, "usuario", "quadrante_zona");
    cmdFiltrar = new QPushButton("&Filtrar", Frame_busca);
    cmdFiltrar->setObjectName("cmdFiltrar");
    lb->addWidget(cmdFiltrar);
    cmd_fechapanel_filtro = new QPushButton("X", Frame_busca);
    cmd_fechapanel_filtro->setObjectName("cmd_fechapanel_filtro");
    lb->addWidget(cmd_fechapanel_filtro);
    // Visibility has a meaning here: cmdPesquisar_Click reads the quick-filter boxes only while
    // this frame is shown.
    Frame_busca->hide();
    l->addWidget(Frame_busca);

    auto *meio = new QHBoxLayout;
    Picture2 = new QLabel(u("Filtro\nrápido"), this);
    Picture2->setObjectName("Picture2");
    Picture2->setToolTip(u("Dois cliques para exibir o filtro rápido."));
    Picture2->setFrameShape(QFrame::Box);
    meio->addWidget(Picture2);
    modelo = new ModeloSupervisao(this);
    Grid = new QTableView(this);
    Grid->setObjectName("Grid");
    Grid->setModel(modelo);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Grid->horizontalHeader()->setMinimumHeight(500 / kTwipsSupOS);
    Grid->horizontalHeader()->setFont(QFont("Tahoma"));
    Grid->setMinimumHeight(2415 / kTwipsSupOS);
    meio->addWidget(Grid, 1);
    l->addLayout(meio, 2);

    auto *baixo = new QHBoxLayout;
    FrameOS = new QGroupBox(u("Dados da Ordem de Serviço"), this);
    FrameOS->setObjectName("FrameOS");
    auto *lo = new QVBoxLayout(FrameOS);
    txtDadosOS = new QTextEdit(FrameOS);
    txtDadosOS->setObjectName("txtDadosOS");
    txtDadosOS->setReadOnly(true);
    txtDadosOS->setLineWrapMode(QTextEdit::NoWrap);
    txtDadosOS->setFixedHeight(1725 / kTwipsSupOS);
    lo->addWidget(txtDadosOS);
    baixo->addWidget(FrameOS, 3);

    auto *decisao = new QGroupBox(u("Supervisão"), this);
    auto *lDec = new QGridLayout(decisao);
    lstSupervisoes = new QListWidget(decisao);
    lstSupervisoes->setObjectName("lstSupervisoes");
    lstSupervisoes->setToolTip(u("Supervisões da OS"));
    lstSupervisoes->setFont(QFont("Courier New"));
    lstSupervisoes->setMaximumHeight(70);
    lDec->addWidget(lstSupervisoes, 0, 0, 1, 4);
    txtParecer = new QPlainTextEdit(decisao);
    txtParecer->setObjectName("txtParecer");
    txtParecer->setToolTip(u("Parecer da supervisão"));
    txtParecer->setMaximumHeight(60);
    lDec->addWidget(txtParecer, 1, 0, 1, 3);
    PainelSitReqOS = new QFrame(decisao);
    PainelSitReqOS->setObjectName("PainelSitReqOS");
    auto *lSit = new QVBoxLayout(PainelSitReqOS);
    CmdMudaSitOS = new QPushButton(u("Alterar Sit. OS"), PainelSitReqOS);
    CmdMudaSitOS->setObjectName("CmdMudaSitOS");
    lSit->addWidget(CmdMudaSitOS);
    // Stays hidden unless Form_Load finds the setting that enables it.
    PainelSitReqOS->hide();
    lDec->addWidget(PainelSitReqOS, 1, 3);
    chkPermanecer = new QCheckBox(u("Emitir/Autorizar Ordem de Serviço"), decisao);
    chkPermanecer->setObjectName("chkPermanecer");
    lDec->addWidget(chkPermanecer, 2, 0, 1, 2);
    chkGerarPedidoLigacao = new QCheckBox(u("Gerar O.S de pedido de ligação"), decisao);
    chkGerarPedidoLigacao->setObjectName("chkGerarPedidoLigacao");
    chkGerarPedidoLigacao->hide();
    lDec->addWidget(chkGerarPedidoLigacao, 2, 2, 1, 2);
    optEncaminhar = new QRadioButton("Encaminhar:", decisao);
    optEncaminhar->setObjectName("optEncaminhar");
    lDec->addWidget(optEncaminhar, 3, 0);
    cmdSupervisores = new QComboBox(decisao);
    cmdSupervisores->setObjectName("cmdSupervisores");
    lDec->addWidget(cmdSupervisores, 3, 1, 1, 2);
    // Occupies the same layout cells as cmdSupervisores, so only one of the two should be visible
    // at a time; the combo box is the one shown at the start.
    txtNomeEncaminhado = new QLineEdit(decisao);
    txtNomeEncaminhado->setObjectName("txtNomeEncaminhado");
    txtNomeEncaminhado->setReadOnly(true);
    txtNomeEncaminhado->hide();
    lDec->addWidget(txtNomeEncaminhado, 3, 1, 1, 2);
    optConcluido = new QRadioButton(u("Concluído"), decisao);
    optConcluido->setObjectName("optConcluido");
    lDec->addWidget(optConcluido, 3, 3);
    GridOS = new QTableWidget(0, 4, decisao);
    GridOS->setObjectName("GridOS");
    GridOS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOS->verticalHeader()->setVisible(false);
    GridOS->horizontalHeader()->setVisible(false);
    GridOS->setMaximumHeight(1815 / kTwipsSupOS);
    lDec->addWidget(GridOS, 4, 0, 1, 3);
    // Shares its cells with GridOS and starts hidden. Pressing Escape in the list swaps the grid
    // back in, through eventFilter.
    lstTipoRequerimentoAdd = new QListWidget(decisao);
    lstTipoRequerimentoAdd->setObjectName("lstTipoRequerimentoAdd");
    lstTipoRequerimentoAdd->setFixedHeight(1815 / kTwipsSupOS);
    lstTipoRequerimentoAdd->hide();
    lDec->addWidget(lstTipoRequerimentoAdd, 4, 0, 1, 3);
    auto *botoesDec = new QVBoxLayout;
    botao(cmdAddReq, "cmdAddReq", "+", botoesDec);
    botao(CmdAtualizar, "CmdAtualizar", "&Gravar", botoesDec);
    botao(cmdExcluir, "cmdExcluir", "&Excluir", botoesDec);
    botao(cmdLimpar, "cmdLimpar", "&Limpar", botoesDec);
    lDec->addLayout(botoesDec, 4, 3);
    baixo->addWidget(decisao, 2);
    l->addLayout(baixo, 1);

    auto *rodape = new QHBoxLayout;
    PanelSupervisor = new QLabel(this);
    PanelSupervisor->setObjectName("PanelSupervisor");
    PanelSupervisor->setFrameShape(QFrame::Panel);
    PanelHora = new QLabel(this);
    PanelHora->setObjectName("PanelHora");
    PanelHora->setFrameShape(QFrame::Panel);
    rodape->addWidget(PanelSupervisor, 1);
    rodape->addWidget(PanelHora);
    rodape->addStretch();
    botao(cmdSair, "cmdSair", "&Sair", rodape);
    l->addLayout(rodape);

    // Floating over the grid, as the old screen placed them.
    Grafico = new GraficoSupervisao(this);
    // Set by hand because the chart belongs to no layout: 12645 / 15 = 843 pixels wide and 7900 /
    // 15 = 526 high, the fraction being dropped.
    Grafico->setGeometry(3360 / kTwipsSupOS, 60 / kTwipsSupOS, 12645 / kTwipsSupOS, 7900 / kTwipsSupOS);
    Grafico->hide();
    Frame_alterarSitOS = new QGroupBox(u("Situação de OS"), this);
    Frame_alterarSitOS->setObjectName("Frame_alterarSitOS");
    Frame_alterarSitOS->setAutoFillBackground(true);
    auto *la = new QVBoxLayout(Frame_alterarSitOS);
    auto opcao = [&](QRadioButton *&o, const char *nome, const QString &texto) {
        o = new QRadioButton(texto, Frame_alterarSitOS);
        o->setObjectName(nome);
        la->addWidget(o);
    };
    opcao(Option1, "Option1", u("Situação Inicial"));
    opcao(Option2, "Option2", "OS deferida");
    opcao(Option3, "Option3", "OS indeferida");
    auto *lab = new QHBoxLayout;
    botao(CmdAlterSit, "CmdAlterSit", "Alterar", lab);
    botao(CmdfecharPanel, "CmdfecharPanel", "Fechar", lab);
    la->addLayout(lab);
    Frame_alterarSitOS->setGeometry(11520 / kTwipsSupOS, 2760 / kTwipsSupOS, 3495 / kTwipsSupOS, 2175 / kTwipsSupOS);
    Frame_alterarSitOS->hide();

    // Only prepared here. Form_Load starts the clock once the window is filled, and Form_Unload
    // stops it.
    hora = new QTimer(this);
    hora->setObjectName("hora");
    hora->setInterval(1000);
    // 16200 / 15 by 9000 / 15 gives a starting size of 1080 by 600 pixels.
    resize(16200 / kTwipsSupOS, 9000 / kTwipsSupOS);
}

void FrmSupervisao_OS::liga()
{
    connect(cmdPesquisar, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdPesquisar_Click);
    // The quick filter has no search of its own: its button, and Enter in any of its boxes, run
    // the full search, so its terms are combined with the dates, supervisor and types chosen
    // above.
    connect(cmdFiltrar, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdPesquisar_Click);
    for (QLineEdit *b : {txtBusca_os, txtBusca_endereco, txtBusca_servico, txtBusca_setor})
        connect(b, &QLineEdit::returnPressed, this, &FrmSupervisao_OS::cmdPesquisar_Click);
    connect(cmd_fechapanel_filtro, &QPushButton::clicked, this, &FrmSupervisao_OS::cmd_fechapanel_filtro_Click);
    connect(cmdExibeGrafico, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdExibeGrafico_Click);
    connect(cmdListagem, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdListagem_Click);
    connect(cmdResultadoOS, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdResultadoOS_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdSair_Click);
    connect(hora, &QTimer::timeout, this, &FrmSupervisao_OS::hora_Timer);
    // itemChanged also fires when code changes an item, not only on a user's tick. The handler
    // copes with this through carregando_ and a signal blocker.
    connect(lstSupervisor, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *it) { lstSupervisor_ItemCheck(lstSupervisor->row(it)); });
    connect(Grid, &QTableView::clicked, this, [this](const QModelIndex &i) { Grid_Click(i.row()); });
    connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { Grid_DblClick(i.row()); });
    // Keys that move the highlight choose the row as a click does.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Skips the row that is already chosen, and the invalid index reported when the
                // grid has no current row.
                if (i.isValid() && i.row() != linhaAtual_)
                    Grid_Click(i.row());
            });
    connect(lstSupervisoes, &QListWidget::itemClicked, this, &FrmSupervisao_OS::lstSupervisoes_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSupervisao_OS::CmdAtualizar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdExcluir_Click);
    connect(cmdLimpar, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdLimpar_Click);
    connect(cmdAddReq, &QPushButton::clicked, this, &FrmSupervisao_OS::cmdAddReq_Click);
    connect(GridOS, &QTableWidget::cellClicked, this, &FrmSupervisao_OS::GridOS_Click);
    connect(CmdMudaSitOS, &QPushButton::clicked, this, &FrmSupervisao_OS::CmdMudaSitOS_Click);
    connect(CmdfecharPanel, &QPushButton::clicked, this, &FrmSupervisao_OS::CmdfecharPanel_Click);
    connect(CmdAlterSit, &QPushButton::clicked, this, &FrmSupervisao_OS::CmdAlterSit_Click);
    // These controls need double-click, focus-out or key handling that they do not offer as
    // signals. txtDadosOS is watched twice because a scrolling text widget receives mouse events
    // on its viewport but focus events on itself.
    for (QObject *o : {static_cast<QObject *>(Picture2), static_cast<QObject *>(txtDadosOS->viewport()),
                       static_cast<QObject *>(txtDadosOS), static_cast<QObject *>(txtParecer),
                       static_cast<QObject *>(MskCalendarioDtinicial), static_cast<QObject *>(MskCalendarioDtfinal),
                       static_cast<QObject *>(mskPeriodoInicio), static_cast<QObject *>(mskPeriodoFinal),
                       static_cast<QObject *>(MskNum_OS), static_cast<QObject *>(lstTipoRequerimentoAdd)})
        o->installEventFilter(this);
}

// Runs the handler that belongs to the watched control and then lets the event continue, so the
// control's own behaviour is kept.
bool FrmSupervisao_OS::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Picture2)
            Picture2_DblClick();
        else if (o == txtDadosOS->viewport())
            txtDadosOS_DblClick();
    } else if (e->type() == QEvent::FocusOut) {
        // txtDadosOS reacts to losing the focus only while grande_ is set; at any other time
        // leaving it does nothing.
        if (o == txtParecer)
            txtParecer_LostFocus();
        else if (o == txtDadosOS && grande_)
            txtDadosOS_DblClick();
        else if (o == MskCalendarioDtinicial)
            MskCalendarioDtinicial_LostFocus();
        else if (o == MskCalendarioDtfinal)
            MskCalendarioDtfinal_LostFocus();
        else if (o == mskPeriodoInicio)
            mskPeriodoInicio_LostFocus();
        else if (o == mskPeriodoFinal)
            mskPeriodoFinal_LostFocus();
        else if (o == MskNum_OS)
            MskNum_OS_LostFocus();
    } else if (e->type() == QEvent::KeyRelease && o == lstTipoRequerimentoAdd &&
               static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        // Cancels the choice of a type to add: the list gives its place back to the grid that
        // shares its cells.
        lstTipoRequerimentoAdd->hide();
        GridOS->show();
    }
    return QWidget::eventFilter(o, e);
}

// Loads in a fixed order: control record, work table, lists, then the operator's rights. The
// rights come after the supervisor list because the operator's own name is ticked in it, and
// before the forwarding combo because that query takes vCodSupervisor.
void FrmSupervisao_OS::Form_Load()
{
    // Filling lstSupervisor and ticking a name in it emit itemChanged. The flag keeps
    // lstSupervisor_ItemCheck quiet until the lists are complete.
    carregando_ = true;
    Ampulheta ampulheta;
    Protecao p;
    const Estado &e = estado();
    p([&] {
        const db::Rows ctl = ConexaoContas().query("SELECT * FROM Controle WHERE cod_controle = 1");
        // Without a control record these members simply keep the values they already have.
        if (!ctl.isEmpty()) {
            const db::Row &c = ctl.front();
            vDataRefContas = baixa::MesSeguinte(c.text("Data_ult_fech"));
            vDataRefRequerimento = baixa::MesSeguinte(c.text("Data_ult_fech_Requerimento"));
            vUtilizaTabAdicional = int(c.integer("UtilizaTabAdicional"));
            vDivideNatureza = c.text("OS_divide_natureza").trimmed();
            vFormGrande = c.text("os_form_grande").trimmed();
            vTipoRotaLeit = c.text("Tipo_Rota_Leit").trimmed();
        }
    });
    // The name is kept for the life of the window: cmdResultadoOS_Click passes it on and
    // Form_Unload needs it to release the table.
    vNomeTabelaTemp = Trata_TabelaTemp(false, true, "SUPERVISAOOS");
    Monta_Grid();
    p([&] {
        lstTipoRequerimento->clear();
        lstTipoRequerimentoAdd->clear();
        for (const TipoServico &t : TiposServicoAtivos(ConexaoRequerimento())) {
            // Both lists get the same types, one for filtering and one for adding. The code
            // travels in UserRole, so the search works with codes and not with the displayed text.
            for (QListWidget *lst : {lstTipoRequerimento, lstTipoRequerimentoAdd}) {
                auto *it = new QListWidgetItem(t.descricao, lst);
                it->setData(Qt::UserRole, t.codigo);
            }
        }
    });
    p([&] {
        lstSupervisor->clear();
        for (const MembroSupervisor &m : SupervisoresAtivos(ConexaoRequerimento())) {
            auto *it = new QListWidgetItem(m.nome, lstSupervisor);
            it->setData(Qt::UserRole, m.codigo);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        // Proposes the latest finishing date as the end of the search, since cmdPesquisar_Click
        // refuses to run without an end date. With no valid date the box is left blank.
        const QDate fim = UltimoTerminoOS(ConexaoRequerimento());
        MskCalendarioDtfinal->setText(fim.isValid() ? fim.toString("dd/MM/yyyy") : QString());
    });

    const QString mao = e.DadosOperador;
    vCodSupervisor = 0;
    vSupervisor = false;
    // Only the first ten letters are compared, in any case, so "Administrador" matches. Such an
    // operator has no supervisor code and cannot save or delete, but can still search after
    // ticking a supervisor by hand.
    if (mao.left(10).toUpper() == "ADMINISTRA") {
        PanelSupervisor->setText(mao.left(10));
        for (QWidget *w : std::initializer_list<QWidget *>{CmdAtualizar, CmdMudaSitOS, cmdExcluir, chkGerarPedidoLigacao})
            w->setEnabled(false);
    } else {
        std::optional<int> codigo;
        // Looks the operator up by the first 34 characters of DadosOperador, trimmed. If no code
        // comes back, the operator is told so and the search and decision buttons are disabled.
        p([&] { codigo = SupervisorOperador(ConexaoRequerimento(), mao.left(34).trimmed()); });
        if (codigo) {
            vCodSupervisor = *codigo;
            vSupervisor = true;
            PanelSupervisor->setText(mao.left(10).toUpper());
        } else {
            caixa::MsgBox(u("Você não tem permissão para realizar supervisões de O.S. Entre em contato com o "
                            "administrador do sistema."),
                          caixa::Informacao, "Controle de acesso");
            for (QWidget *w : std::initializer_list<QWidget *>{cmdPesquisar, CmdMudaSitOS, CmdAtualizar, cmdExcluir,
                                                               chkGerarPedidoLigacao})
                w->setEnabled(false);
        }
    }
    // A supervisor starts with their own name ticked, ready to search. In the other cases nothing
    // is ticked and the search will ask for a supervisor.
    for (int i = 0; i < lstSupervisor->count(); ++i)
        if (vSupervisor && lstSupervisor->item(i)->data(Qt::UserRole).toInt() == vCodSupervisor)
            lstSupervisor->item(i)->setCheckState(Qt::Checked);
    p([&] {
        cmdSupervisores->clear();
        for (const MembroSupervisor &m : SupervisoresAtivos(ConexaoRequerimento(), vCodSupervisor))
            cmdSupervisores->addItem(m.nome, m.codigo);
        // A combo box selects its first entry as soon as one is added. Clearing that prevents an
        // order from being forwarded to a supervisor nobody chose.
        cmdSupervisores->setCurrentIndex(-1);
    });
    // Called once directly so the clock is not blank during the first second, before the timer
    // fires.
    hora_Timer();
    hora->start();
    HabilitaCampos(false, 0);
    carregando_ = false;

    // Restores the choice that Form_Unload saved under the same key; anything other than "S"
    // leaves the box unticked.
    ChkOcultaIndeferidas->setChecked(
        LeGrava_ControleTelas(false, e.Sistema_Requerimento, "SUPERVISAOOS", 1).trimmed() == "S");
    if (LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 57).trimmed() == "SIM") {
        PainelSitReqOS->show();
        // Limits the opinion box to 5415 / 15 = 361 pixels to make room for the panel that has
        // just appeared beside it.
        txtParecer->setMaximumWidth(5415 / kTwipsSupOS);
    }
}

// Returns both grids to their empty state, on loading and before each search.
void FrmSupervisao_OS::Monta_Grid()
{
    modelo->defineLinhas({});
    // The old index would point into rows that are gone. At -1, linhaEscolhida returns null until
    // a row is chosen again.
    linhaAtual_ = -1;
    const int larguras[] = {1500, 5105, 4470, 1500};
    for (int c = 0; c < ColunasSup; ++c)
        Grid->setColumnWidth(c, larguras[c] / kTwipsSupOS);
    GridOS->setRowCount(0);
    // Cleared together with the rows of GridOS so that the two do not get out of step.
    linhasGridOS.clear();
    const int largurasOS[] = {300, 3630, 1743, 300};
    for (int c = 0; c < 4; ++c)
        GridOS->setColumnWidth(c, largurasOS[c] / kTwipsSupOS);
}

// Makes the check boxes behave as a single choice: ticking one unticks the rest. Unticking is left
// alone, so it is possible to have no supervisor ticked.
void FrmSupervisao_OS::lstSupervisor_ItemCheck(int linha)
{
    if (carregando_ || linha < 0 || lstSupervisor->item(linha)->checkState() != Qt::Checked)
        return;
    // Each setCheckState below would emit itemChanged and call this method again. Only the
    // widget's signals are blocked; its model still tells the view to repaint.
    const QSignalBlocker quieto(lstSupervisor);
    for (int i = 0; i < lstSupervisor->count(); ++i)
        lstSupervisor->item(i)->setCheckState(i == linha ? Qt::Checked : Qt::Unchecked);
}

// Checks a date box and rewrites it in full form. A blank box is accepted, so callers that require
// a date must test for that themselves. On failure it warns, empties the box, returns the focus to
// it and answers false, which stops a search.
bool FrmSupervisao_OS::validaDataSV(QLineEdit *c, const QString &mensagem)
{
    if (vaziaSupOS(c))
        return true;
    const QString d = baixa::Digitos(c->text());
    const QDate data = QDate::fromString(d.rightJustified(8, '0').left(8), "ddMMyyyy");
    // The padding above only gives the parser eight characters; the length test still demands that
    // eight digits were typed. "05/03/2024" gives 05032024 and passes, "31/02/2024" is no real
    // date, and six digits such as 532024 are refused.
    if (d.size() == 8 && data.isValid()) {
        c->setText(data.toString("dd/MM/yyyy"));
        return true;
    }
    caixa::MsgBox(mensagem, caixa::Informacao, "Controle de Dados");
    c->clear();
    c->setFocus();
    return false;
}

bool FrmSupervisao_OS::MskCalendarioDtinicial_LostFocus()
{
    return validaDataSV(MskCalendarioDtinicial, u("Data inválida...!"));
}
bool FrmSupervisao_OS::MskCalendarioDtfinal_LostFocus()
{
    return validaDataSV(MskCalendarioDtfinal, u("Data inválida...!"));
}
bool FrmSupervisao_OS::mskPeriodoInicio_LostFocus() { return validaDataSV(mskPeriodoInicio, u("Data inválida!")); }
bool FrmSupervisao_OS::mskPeriodoFinal_LostFocus() { return validaDataSV(mskPeriodoFinal, u("Data inválida!")); }

// Brings the order number to 11 digits: zeros are added on the left, and of a longer number only
// the last 11 digits are kept. A box without digits is not touched, so it still means no number
// was given.
void FrmSupervisao_OS::MskNum_OS_LostFocus()
{
    const QString d = baixa::Digitos(MskNum_OS->text());
    if (!d.isEmpty())
        MskNum_OS->setText(d.right(11).rightJustified(11, '0'));
}

void FrmSupervisao_OS::Picture2_DblClick()
{
    Frame_busca->show();
    txtBusca_os->setFocus();
}

// Clears the boxes as well as hiding them, so the filter opens empty next time instead of bringing
// back old terms.
void FrmSupervisao_OS::cmd_fechapanel_filtro_Click()
{
    Frame_busca->hide();
    for (QLineEdit *b : {txtBusca_os, txtBusca_endereco, txtBusca_servico, txtBusca_setor})
        b->clear();
}

// Validates everything before touching the grid: each early return above Monta_Grid leaves the
// previous rows on screen, although the details of the chosen order have already been cleared.
void FrmSupervisao_OS::cmdPesquisar_Click()
{
    txtDadosOS->clear();
    lstSupervisoes->clear();
    Limpa_campos();
    HabilitaCampos(false, 0);
    const auto aviso = [](const QString &t) { caixa::MsgBox(t, caixa::Informacao, kDadosSupOS); };
    // Checked again here because the button's keyboard shortcut can start a search while a date
    // box still has the focus, before its own check on leaving has run.
    for (QLineEdit *c : {MskCalendarioDtinicial, MskCalendarioDtfinal})
        if (!validaDataSV(c, u("Data inválida...!")))
            return;
    for (QLineEdit *c : {mskPeriodoInicio, mskPeriodoFinal})
        if (!validaDataSV(c, u("Data inválida!")))
            return;
    // The execution range must have an end but may lack a start, in which case execInicio keeps
    // its default.
    if (vaziaSupOS(MskCalendarioDtfinal)) {
        aviso(u("É necessário informar pelo menos a data final!"));
        return;
    }
    FiltroSupervisao f;
    f.execFim = dataSupOS(MskCalendarioDtfinal);
    if (!vaziaSupOS(MskCalendarioDtinicial)) {
        f.execInicio = dataSupOS(MskCalendarioDtinicial);
        if (f.execInicio > f.execFim) {
            aviso(u("Data inicial MAIOR que a data final. Verifique!"));
            return;
        }
    }
    // The supervision period follows a looser rule: it may be blank altogether or have only an
    // end, but a start without an end is refused.
    if (!vaziaSupOS(mskPeriodoInicio) && vaziaSupOS(mskPeriodoFinal)) {
        aviso(u("É necessário informar a data final!"));
        mskPeriodoFinal->setFocus();
        return;
    }
    if (!vaziaSupOS(mskPeriodoFinal)) {
        f.periodoFim = dataSupOS(mskPeriodoFinal);
        if (!vaziaSupOS(mskPeriodoInicio)) {
            f.periodoInicio = dataSupOS(mskPeriodoInicio);
            if (f.periodoInicio > f.periodoFim) {
                aviso(u("Data inicial MAIOR que a data final. Verifique!"));
                mskPeriodoInicio->setFocus();
                return;
            }
        }
    }
    // lstSupervisor_ItemCheck allows one tick at most, so the loop finds one code or none. An
    // empty string stands for no supervisor, which the next test refuses.
    for (int i = 0; i < lstSupervisor->count(); ++i)
        if (lstSupervisor->item(i)->checkState() == Qt::Checked)
            f.supervisor = QString::number(lstSupervisor->item(i)->data(Qt::UserRole).toInt());
    if (f.supervisor.isEmpty()) {
        aviso(u("É necessário informar o supervisor!"));
        return;
    }
    // With no type selected the list stays empty.
    for (int i = 0; i < lstTipoRequerimento->count(); ++i)
        if (lstTipoRequerimento->item(i)->isSelected())
            f.tipos << lstTipoRequerimento->item(i)->data(Qt::UserRole).toInt();
    f.ocultaIndeferidas = ChkOcultaIndeferidas->isChecked();
    // Normalises the number now, for the same reason as the dates: the box may not have lost the
    // focus yet.
    MskNum_OS_LostFocus();
    const QString num = MskNum_OS->text();
    // Splits the number by position into six digits of number, four of year and one check digit.
    // Typing 12320241 becomes 00012320241, which gives 123, 2024 and 1. A blank box fails the
    // length test and leaves the filter's defaults.
    if (num.size() == 11) {
        f.numOS = num.left(6).toInt();
        f.anoOS = num.mid(6, 4).toInt();
        f.dvOS = num.right(1).toInt();
    }
    if (Frame_busca->isVisible()) {
        f.buscaOS = txtBusca_os->text();
        f.buscaEndereco = txtBusca_endereco->text();
        f.buscaServico = txtBusca_servico->text();
        f.buscaSetor = txtBusca_setor->text();
    }
    f.divideNaturezaX = vDivideNatureza == "X";
    // Emptied before the query runs, so a failed or fruitless search cannot leave rows that belong
    // to an earlier filter.
    Monta_Grid();
    QList<LinhaSupervisao> linhas;
    {
        // The inner block ends the wait cursor's life before the message box below can open.
        Ampulheta ampulheta;
        Protecao p;
        if (!p([&] { linhas = BuscaSupervisao(ConexaoRequerimento(), f); }))
            return;
    }
    if (linhas.isEmpty()) {
        setWindowTitle(u(kTituloSupOS));
        caixa::MsgBox("Nenhum registro encontrado!", caixa::Informacao, kDadosSupOS);
        return;
    }
    setWindowTitle(u(kTituloSupOS) + " - Total: " + QString::number(linhas.size()));
    // The count is used for the title and for this test before the list is moved into the model,
    // after which it must not be read.
    const bool estreita = linhas.size() > 11;
    modelo->defineLinhas(std::move(linhas));
    // With more than 11 rows the address column shrinks from 340 to 323 pixels. Monta_Grid has
    // just restored the wider size, so the narrow one does not carry over to a short result.
    Grid->setColumnWidth(ColEnderecoSup, (estreita ? 4845 : 5105) / kTwipsSupOS);
}

// Works as a switch. The figures are queried only on opening, so each opening shows current
// numbers and hiding costs nothing.
void FrmSupervisao_OS::cmdExibeGrafico_Click()
{
    if (Grafico->isVisible()) {
        Grafico->hide();
        return;
    }
    ResumoOS();
    Grafico->show();
    // The chart overlaps other controls without a layout, so it has to be brought to the front.
    Grafico->raise();
}

void FrmSupervisao_OS::ResumoOS()
{
    QList<PendentesSupervisor> v;
    Protecao p;
    // The qualifier is needed because inside the class the plain name means this method, which
    // would hide the namespace function. If the query fails the chart keeps its earlier values.
    if (p([&] { v = supervisao::ResumoOS(ConexaoRequerimento()); }))
        Grafico->defineValores(v);
}

void FrmSupervisao_OS::hora_Timer() { PanelHora->setText(QTime::currentTime().toString("HH:mm:ss")); }

void FrmSupervisao_OS::cmdListagem_Click()
{
    // The listing window is opened by its registered name, so this code does not depend on its
    // class. A false result is reported in the status line.
    if (!executaAcao("FrmOs_Listagem"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "FrmOs_Listagem");
}

void FrmSupervisao_OS::cmdResultadoOS_Click()
{
    const LinhaSupervisao *l = linhaEscolhida();
    // With no row chosen the button does nothing.
    if (!l)
        return;
    // The values are positional: number, year, check digit, then the work table's name. The
    // receiver has to read them in this order.
    if (!executaAcaoValores("FrmSupervisao_OS.ResultadoOS",
                            {QString::number(l->numOS), QString::number(l->anoOS), QString::number(l->dvOS),
                             vNomeTabelaTemp},
                            this))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "cmdResultadoOS");
}

void FrmSupervisao_OS::cmdSair_Click()
{
    // Inside the main window this widget sits in a sub-window frame, and it is the frame that must
    // close. The frame passes the close on to this widget, so closeEvent still runs.
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

void FrmSupervisao_OS::closeEvent(QCloseEvent *e)
{
    // The clean-up runs while the controls still exist, since it reads a check box.
    Form_Unload();
    QWidget::closeEvent(e);
}

// Stops the clock, saves the check box that Form_Load reads back, and releases the work table.
void FrmSupervisao_OS::Form_Unload()
{
    hora->stop();
    Protecao p;
    p([&] {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "SUPERVISAOOS", 1,
                              ChkOcultaIndeferidas->isChecked() ? "S" : "N");
    });
    if (!vNomeTabelaTemp.isEmpty()) {
        Trata_TabelaTemp(false, false, vNomeTabelaTemp);
        // Forgetting the name makes a second close harmless: the table is not released twice.
        vNomeTabelaTemp.clear();
    }
}

// Gives the chosen row, or null when there is none. The pointer leads into the model's own list,
// so use it at once and do not keep it across a new search.
const LinhaSupervisao *FrmSupervisao_OS::linhaEscolhida() const
{
    if (linhaAtual_ < 0 || linhaAtual_ >= modelo->linhas().size())
        return nullptr;
    return &modelo->linhas()[linhaAtual_];
}

} // namespace rq::supervisao
