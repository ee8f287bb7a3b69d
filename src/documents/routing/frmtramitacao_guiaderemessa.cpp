/*
 * Creates, shows, moves, archives and reopens document guides. Requests found through the search
 * combo gather in List_Requerimentos; saving puts the selected ones in a new guide, while a guide
 * already shown gets a further movement. The number "000000" marks a guide not yet saved,
 * vCodRemessa_ holds the shown one and vSituacaoGuia_ its last known situation, which goes along
 * with a movement or an archiving so that a stale view can be refused. Imprime_Guia prints from
 * vNumRemessa_, vOperador_, vOrigem_ and vDestino_, so callers fill these first. Most controls
 * stay locked until a guide is started or found.
 */
#include "documents/routing/frmtramitacao_guiaderemessa.h"
#include "documents/routing/remessa.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace rq::documentos {

namespace {

const QString kDadosGuia = QString::fromUtf8("Controle de dados");
const QString kDadosGuiaD = QString::fromUtf8("Controle de Dados");
// The request key travels on the list items themselves, in the search combo's list and in
// List_Requerimentos alike, so the displayed text is never parsed to get it back.
constexpr int kNumReq = Qt::UserRole, kRefReq = Qt::UserRole + 1;
// Movement rows use the same two role numbers for other data, so chaveDe must not be given an item
// of lstTramites.
constexpr int kGuiaMov = Qt::UserRole, kMomentoMov = Qt::UserRole + 1;

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <class W>
W *nomeado(W *w, const char *nome)
{
    w->setObjectName(nome);
    return w;
}

// The item must not be null. One that never went through guardaChave gives number 0 and an empty
// ref.
ChaveRequerimento chaveDe(const QListWidgetItem *i)
{
    return {i->data(kNumReq).toInt(), i->data(kRefReq).toString()};
}

void guardaChave(QListWidgetItem *i, const ChaveRequerimento &k)
{
    i->setData(kNumReq, k.numero);
    i->setData(kRefReq, k.ref);
}

} // namespace

// qobject_cast gives null for a null pointer or a window of another class, so callers must test
// the result before using it.
frmTramitacao_GuiadeRemessa *frmTramitacao_GuiadeRemessa::aberta()
{
    return qobject_cast<frmTramitacao_GuiadeRemessa *>(janelaAberta("janela:mnutramitacao"));
}

frmTramitacao_GuiadeRemessa::frmTramitacao_GuiadeRemessa()
{
    setObjectName("frmTramitacao_GuiadeRemessa");
    setWindowTitle(u("Tramitação de Documentos"));
    txtNum_remessa = nomeado(new QLineEdit(this), "txtNum_remessa");
    txtNum_remessa->setReadOnly(true);
    txtNum_remessa->setMaximumWidth(90);
    lbl_situacaoTit = nomeado(new QLabel(this), "lbl_situacaoTit");
    lbl_situacao = nomeado(new QLabel(this), "lbl_situacao");
    CmdNovaGuia = nomeado(new QPushButton(u("&Nova Guia"), this), "CmdNovaGuia");
    CmdLocalizar = nomeado(new QPushButton(u("&Localizar"), this), "CmdLocalizar");

    auto *busca = new QGroupBox(u("Localizar requerimentos"), this);
    CmbBusca = new search::ComboSimples("CmbBusca", busca);
    // A whole name line: twelve digits, "-", digit, " - " and 50 of the name.
    limitaTextoLivre(CmbBusca->caixa(), 67);
    OptNum_requerimento = nomeado(new QRadioButton(u("Por número"), busca), "OptNum_requerimento");
    OptNome = nomeado(new QRadioButton(u("Por nome"), busca), "OptNome");
    OptNome->setToolTip(u("Por nome requerente"));
    OptLista_em_aberto = nomeado(new QRadioButton(u("Listar em abertos"), busca), "OptLista_em_aberto");
    auto *lb = new QGridLayout(busca);
    lb->addWidget(OptNum_requerimento, 0, 0);
    lb->addWidget(OptNome, 0, 1);
    lb->addWidget(OptLista_em_aberto, 0, 2);
    lb->addWidget(CmbBusca, 1, 0, 1, 3);
    List_Requerimentos = nomeado(new QListWidget(this), "List_Requerimentos");
    // Each click switches one row on or off, and the selection, not the list, decides which
    // requests a new guide takes.
    List_Requerimentos->setSelectionMode(QAbstractItemView::MultiSelection);
    List_Requerimentos->setFont(search::FonteLinhas());
    CmbBusca->lista()->setMinimumWidth(search::LarguraLinhas(70));

    auto *dados = new QGroupBox(u("Dados da Tramitação"), this);
    cmbDepOrigem = nomeado(new QComboBox(dados), "cmbDepOrigem");
    cmbDepDestino = nomeado(new QComboBox(dados), "cmbDepDestino");
    mskDataTramite = nomeado(new QLineEdit(dados), "mskDataTramite");
    // With this mask an empty field still reads as "//", so the date is reduced to its digits
    // before it is tested or parsed.
    mskDataTramite->setInputMask("99/99/9999;_");
    txtOperador = nomeado(new QLineEdit(dados), "txtOperador");
    txtOperador->setReadOnly(true);
    CmbStatus = nomeado(new QComboBox(dados), "CmbStatus");
    CmdTramitar = nomeado(new QPushButton(u("&Tramitar"), dados), "CmdTramitar");
    CmdArquivar = nomeado(new QPushButton(u("&Arquivar"), dados), "CmdArquivar");
    CmdNovoDepartamento = nomeado(new QPushButton(u("..."), dados), "CmdNovoDepartamento");
    CmdNovoDepartamento->setToolTip(u("Cadastro departamento"));
    auto *ld = new QGridLayout(dados);
    const struct {
        const char *rotulo;
        QWidget *w;
    } campos[] = {{"Departamento Origem", cmbDepOrigem}, {"Departamento Destino", cmbDepDestino},
                  {"Data", mskDataTramite},              {"Operador", txtOperador},
                  {"Status", CmbStatus}};
    // Counts the grid rows: the five fields take rows 0 to 4, and i is then 5, the row of the
    // Tramitar and Arquivar buttons.
    int i = 0;
    for (const auto &c : campos) {
        ld->addWidget(new QLabel(u(c.rotulo), dados), i, 0);
        ld->addWidget(c.w, i++, 1);
    }
    ld->addWidget(CmdNovoDepartamento, 0, 2);
    auto *lbt = new QHBoxLayout;
    lbt->addWidget(CmdTramitar);
    lbt->addWidget(CmdArquivar);
    ld->addLayout(lbt, i, 0, 1, 3);

    lstTramites = nomeado(new QListWidget(this), "lstTramites");
    lstTramites->setFont(search::FonteLinhas());
    cmdImprime_Historico = nomeado(new QPushButton(u("&Imprimir"), this), "cmdImprime_Historico");
    cmdSair = nomeado(new QPushButton(u("&Sair"), this), "cmdSair");

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u("Remessa:"), this));
    topo->addWidget(txtNum_remessa);
    topo->addWidget(lbl_situacaoTit);
    topo->addWidget(lbl_situacao, 1);
    topo->addWidget(CmdNovaGuia);
    topo->addWidget(CmdLocalizar);
    auto *meio = new QHBoxLayout;
    auto *esq = new QVBoxLayout;
    esq->addWidget(busca);
    esq->addWidget(new QLabel(u("Lista de Requerimentos "), this));
    esq->addWidget(List_Requerimentos, 1);
    meio->addLayout(esq, 3);
    meio->addWidget(dados, 2);
    auto *baixo = new QHBoxLayout;
    baixo->addStretch(1);
    baixo->addWidget(cmdImprime_Historico);
    baixo->addWidget(cmdSair);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addLayout(meio, 3);
    tudo->addWidget(new QLabel(u("Histórico dos Trâmites"), this));
    tudo->addWidget(lstTramites, 2);
    tudo->addLayout(baixo);
    resize(search::LarguraLinhas(96) + 80, 620);

    connect(CmdNovaGuia, &QPushButton::clicked, this, &frmTramitacao_GuiadeRemessa::CmdNovaGuia_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &frmTramitacao_GuiadeRemessa::CmdLocalizar_Click);
    connect(CmdTramitar, &QPushButton::clicked, this, &frmTramitacao_GuiadeRemessa::CmdTramitar_Click);
    connect(CmdArquivar, &QPushButton::clicked, this, &frmTramitacao_GuiadeRemessa::CmdArquivar_Click);
    connect(CmdNovoDepartamento, &QPushButton::clicked, this, &frmTramitacao_GuiadeRemessa::CmdNovoDepartamento_Click);
    connect(cmdImprime_Historico, &QPushButton::clicked, this,
            &frmTramitacao_GuiadeRemessa::cmdImprime_Historico_Click);
    connect(cmdSair, &QPushButton::clicked, this, &QWidget::close);
    connect(OptNome, &QRadioButton::clicked, this, &frmTramitacao_GuiadeRemessa::OptNome_Click);
    connect(OptLista_em_aberto, &QRadioButton::clicked, this, &frmTramitacao_GuiadeRemessa::OptLista_em_aberto_Click);
    // Uses toggled rather than clicked so that it also runs when another option takes over;
    // otherwise the digit validator would stay and block the letters of a name.
    connect(OptNum_requerimento, &QRadioButton::toggled, this, [this](bool on) {
        // By number only digits are typed: the twelve of a request.
        CmbBusca->caixa()->setValidator(on ? new QRegularExpressionValidator(QRegularExpression("[0-9]{0,12}"), CmbBusca)
                                           : nullptr);
    });
    connect(CmbBusca->caixa(), &QLineEdit::returnPressed, this, &frmTramitacao_GuiadeRemessa::CmbBusca_Enter);
    connect(CmbBusca, &search::ComboSimples::duploClique, this, &frmTramitacao_GuiadeRemessa::CmbBusca_DblClick);
    connect(lstTramites, &QListWidget::itemClicked, this, &frmTramitacao_GuiadeRemessa::lstTramites_Click);
    connect(lstTramites, &QListWidget::itemDoubleClicked, this, &frmTramitacao_GuiadeRemessa::lstTramites_DblClick);
    // Leaving the date field is caught through an event filter, since a QLineEdit with a mask does
    // not emit editingFinished while the mask is incomplete.
    mskDataTramite->installEventFilter(this);

    Bloqueia_Tela();
    Enche_combo_listas();
}

// Cut to ten characters here, so the field on screen, the saved guide and the printed operator all
// show the same text.
QString frmTramitacao_GuiadeRemessa::operador() const { return estado().DadosOperador.left(10); }

// Refills both department combos and the status combo and leaves all three without a choice. The
// department window calls it too, after a change to the table. If the read fails, the department
// combos end up empty.
void frmTramitacao_GuiadeRemessa::Enche_combo_listas()
{
    QVector<Departamento> d;
    Protecao p;
    p([&] { d = Departamentos(*estado().Conexao_Requerimento); });
    // QString's < compares character codes, so upper case comes before lower case and accented
    // capitals come after Z.
    std::sort(d.begin(), d.end(), [](const Departamento &a, const Departamento &b) { return a.descricao < b.descricao; });
    for (QComboBox *c : {cmbDepOrigem, cmbDepDestino}) {
        c->clear();
        for (const Departamento &x : d)
            c->addItem(x.descricao);
        c->setCurrentIndex(-1);
    }
    CmbStatus->clear();
    CmbStatus->addItems({"ENVIADO", "RECEBIDO"});
    CmbStatus->setCurrentIndex(-1);
}

// Locks editing, searching and printing, and forgets the guide code. Nova Guia, Localizar, the
// department button, Sair, the date and the movement list stay usable. The number in
// txtNum_remessa is left alone. Anything that needs vCodRemessa_, such as PreecheTramitacoes, must
// run before this.
void frmTramitacao_GuiadeRemessa::Bloqueia_Tela()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cmbDepOrigem, cmbDepDestino, CmbStatus, List_Requerimentos,
                                                       CmdArquivar, CmdTramitar, cmdImprime_Historico,
                                                       OptNum_requerimento, OptNome, OptLista_em_aberto, CmbBusca})
        w->setEnabled(false);
    vCodRemessa_ = 0;
}

// Besides dropping the choices it enables the history print and two search options.
// CmdArquivar_Click relies on this by calling it after Bloqueia_Tela, so the history of the guide
// just archived can still be printed.
void frmTramitacao_GuiadeRemessa::Limpa_Selecao()
{
    List_Requerimentos->clearSelection();
    for (QComboBox *c : {cmbDepOrigem, cmbDepDestino, CmbStatus})
        c->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdImprime_Historico, OptNum_requerimento, OptNome})
        w->setEnabled(true);
}

void frmTramitacao_GuiadeRemessa::CmdNovaGuia_Click()
{
    cmbDepOrigem->setCurrentIndex(-1);
    cmbDepDestino->setCurrentIndex(-1);
    lstTramites->clear();
    mskDataTramite->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    txtOperador->setText(operador());
    // CmdTramitar_Click compares with exactly this text to choose between saving a new guide and
    // moving an existing one.
    txtNum_remessa->setText("000000");
    lbl_situacaoTit->clear();
    lbl_situacao->clear();
    vCodRemessa_ = 0;
    List_Requerimentos->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{OptNum_requerimento, OptLista_em_aberto, OptNome, cmbDepOrigem,
                                                       cmbDepDestino, CmbBusca, CmbStatus, List_Requerimentos,
                                                       CmdTramitar})
        w->setEnabled(true);
    // There is no saved guide to archive yet.
    CmdArquivar->setEnabled(false);
}

void frmTramitacao_GuiadeRemessa::OptNome_Click() { CmbBusca->clear(); }

void frmTramitacao_GuiadeRemessa::OptLista_em_aberto_Click() { Enche_combo_EmAberto(); }

// Reads into r before clearing the combo, so a failed query leaves the earlier rows in place.
void frmTramitacao_GuiadeRemessa::Enche_combo_EmAberto()
{
    QVector<RequerimentoGuia> r;
    Protecao p;
    if (!p([&] { r = RequerimentosEmAberto(*estado().Conexao_Requerimento); }))
        return;
    CmbBusca->clear();
    for (const RequerimentoGuia &x : r) {
        CmbBusca->addItem(LinhaRequerimento(x));
        // The row just added is the last, at count() - 1; the key is attached there so that a
        // double click can find the request without reading its text.
        guardaChave(CmbBusca->lista()->item(CmbBusca->count() - 1), x.chave);
    }
}

// Fills the combo as Enche_combo_EmAberto does, but with the requests that match the text and with
// name lines as rows.
void frmTramitacao_GuiadeRemessa::buscaNome_Requerimento(const QString &texto)
{
    QVector<RequerimentoGuia> r;
    Protecao p;
    if (!p([&] { r = BuscaNomeRequerimento(*estado().Conexao_Requerimento, texto); }))
        return;
    CmbBusca->clear();
    for (const RequerimentoGuia &x : r) {
        CmbBusca->addItem(LinhaNome(x));
        guardaChave(CmbBusca->lista()->item(CmbBusca->count() - 1), x.chave);
    }
}

// Enter searches only by number or by name; with the open list chosen it does nothing, as those
// rows are picked by double click.
void frmTramitacao_GuiadeRemessa::CmbBusca_Enter()
{
    const QString t = CmbBusca->text().trimmed();
    if (OptNum_requerimento->isChecked())
        Busca_requerimento(t);
    else if (OptNome->isChecked())
        buscaNome_Requerimento(t);
}

// A chosen row is added by its stored key. With no row chosen, the first twelve characters of the
// text are tried as a number: "123456789012-3 - ANA" gives "123456789012". Without a search option
// nothing happens.
void frmTramitacao_GuiadeRemessa::CmbBusca_DblClick()
{
    const bool opcao = OptNum_requerimento->isChecked() || OptNome->isChecked() || OptLista_em_aberto->isChecked();
    const int i = CmbBusca->currentIndex();
    if (!opcao)
        return;
    if (i >= 0)
        adicionaRequerimento(chaveDe(CmbBusca->lista()->item(i)));
    else
        Busca_requerimento(CmbBusca->text().trimmed().left(12));
}

// Text that cannot be turned into a key gets the same message as a request that does not exist,
// without a query.
void frmTramitacao_GuiadeRemessa::Busca_requerimento(const QString &texto)
{
    if (!OptNum_requerimento->isChecked() && !OptNome->isChecked() && !OptLista_em_aberto->isChecked())
        return;
    const std::optional<ChaveRequerimento> k = ChaveDeDigitos(texto);
    if (!k) {
        caixa::MsgBox(u("Nenhum requerimento encontrado!!! "), caixa::Informacao, kDadosGuia);
        return;
    }
    adicionaRequerimento(*k);
}

// Adds a request to the list once. The key is compared with every row before the query, so a row
// that is listed but deselected still counts as added. The query may return several rows, and each
// becomes an item with its own key.
void frmTramitacao_GuiadeRemessa::adicionaRequerimento(const ChaveRequerimento &k)
{
    for (int i = 0; i < List_Requerimentos->count(); ++i)
        if (chaveDe(List_Requerimentos->item(i)) == k) {
            caixa::MsgBox(u("Este requerimento já foi adicionado!!! "), caixa::Informacao, kDadosGuia);
            return;
        }
    QVector<RequerimentoGuia> r;
    Protecao p;
    if (!p([&] { r = BuscaRequerimento(*estado().Conexao_Requerimento, k); }))
        return;
    if (r.isEmpty()) {
        caixa::MsgBox(u("Nenhum requerimento encontrado!!! "), caixa::Informacao, kDadosGuia);
        return;
    }
    for (const RequerimentoGuia &x : r) {
        auto *item = new QListWidgetItem(LinhaRequerimento(x), List_Requerimentos);
        guardaChave(item, x.chave);
    }
    CmbBusca->setText(QString());
    CmbBusca->setFocus();
    // Selects the whole list again, including rows deselected before, so a request to be left out
    // has to be deselected after the last one is added.
    List_Requerimentos->selectAll();
}

// Shared by the new guide and the further movement. All four conditions are worked out when the
// table is built; the loop then reports the first that fails, in table order, and moves the focus
// to its field.
bool frmTramitacao_GuiadeRemessa::Verificacao_inicial()
{
    const struct {
        QWidget *foco;
        bool vazio;
        const char *texto;
    } checks[] = {
        {cmbDepOrigem, cmbDepOrigem->currentText().trimmed().isEmpty(), "É necessário informar o departamento origem!"},
        {cmbDepDestino, cmbDepDestino->currentText().trimmed().isEmpty(), "É necessário informar o departamento destino!"},
        {CmbStatus, CmbStatus->currentText().trimmed().isEmpty(), "É necessário informar o status da remessa!"},
        // What is saved is the chosen requests, so a choice is needed.
        {CmbBusca, List_Requerimentos->selectedItems().isEmpty(), "É necessário informar um requerimento!"},
    };
    for (const auto &c : checks)
        if (c.vazio) {
            caixa::MsgBox(u(c.texto), caixa::Informacao, kDadosGuia);
            c.foco->setFocus();
            return false;
        }
    return true;
}

// Anything other than RECEBIDO counts as 'E', even an empty choice, so Verificacao_inicial has to
// run first to rule that out.
QChar frmTramitacao_GuiadeRemessa::statusEscolhido() const
{
    return CmbStatus->currentText().trimmed().toUpper() == "RECEBIDO" ? QChar('R') : QChar('E');
}

// Has two paths. "000000" saves a new guide; any other number adds a movement to the shown guide,
// passing the situation the user saw so that Tramita can refuse it.
void frmTramitacao_GuiadeRemessa::CmdTramitar_Click()
{
    if (txtNum_remessa->text() == "000000") {
        GravaGuiaRemessa();
        return;
    }
    // A shown guide: the movement is checked against the latest under lock.
    if (!Verificacao_inicial())
        return;
    std::optional<RecusaRemessa> recusa;
    Protecao p;
    // The refusal is caught inside the guarded call, so recusa carries its text while feito false
    // is left for other failures.
    const bool feito = p([&] {
        try {
            Tramita(*estado().Conexao_Requerimento, vCodRemessa_, cmbDepOrigem->currentText(),
                    cmbDepDestino->currentText(), statusEscolhido(), operador(), situacaoVista());
        } catch (const RecusaRemessa &r) {
            recusa = r;
        }
    });
    if (!feito)
        return;
    if (recusa) {
        // Refreshes the situation and the movements before the message, so the user decides again
        // on current data.
        recusaMudou(vCodRemessa_, recusa->texto);
        CmbStatus->setFocus();
        return;
    }
    // Has to run before Bloqueia_Tela, which sets vCodRemessa_ to 0 and would leave the list
    // empty.
    PreecheTramitacoes();
    vNumRemessa_ = txtNum_remessa->text();
    vOperador_ = operador().toUpper();
    vOrigem_ = cmbDepOrigem->currentText().toUpper();
    vDestino_ = cmbDepDestino->currentText().toUpper();
    // A No skips Imprime_Guia and goes on to lock the screen. A Yes followed by a cancelled
    // destination returns with the screen still open; the movement is already saved either way.
    if (caixa::MsgBox(u("Deseja imprimir a tramitação ?") + "\n", caixa::SimNao | caixa::Informacao, kDadosGuiaD) ==
            caixa::Yes &&
        !Imprime_Guia())
        return;
    Bloqueia_Tela();
}

// Collects the screen into a NovaGuia, saves it, then makes the window show the saved guide and
// prints it.
void frmTramitacao_GuiadeRemessa::GravaGuiaRemessa()
{
    if (!Verificacao_inicial())
        return;
    NovaGuia g;
    // "05/03/2024" becomes "05032024" and is read as day, month, year. An empty or incomplete date
    // does not parse and falls back to today.
    g.data = QDate::fromString(Somente_Numeros(mskDataTramite->text()), "ddMMyyyy");
    if (!g.data.isValid())
        g.data = QDate::currentDate();
    g.origem = cmbDepOrigem->currentText();
    g.destino = cmbDepDestino->currentText();
    g.operador = operador();
    g.status = statusEscolhido();
    // Takes only the selected rows, in list order; Verificacao_inicial has made sure there is at
    // least one.
    for (int i = 0; i < List_Requerimentos->count(); ++i)
        if (List_Requerimentos->item(i)->isSelected())
            g.requerimentos << chaveDe(List_Requerimentos->item(i));
    qint32 guia = 0;
    // Declared outside the block so that the refusal is shown after the Ampulheta and the Protecao
    // have gone out of scope.
    std::optional<RecusaRemessa> recusa;
    {
        Ampulheta a;
        Protecao p;
        if (!p([&] {
                try {
                    // The namespace is needed: inside the class the plain name finds the member
                    // function, which hides the free one.
                    guia = documentos::GravaGuiaRemessa(*estado().Conexao_Requerimento, g);
                } catch (const RecusaRemessa &r) {
                    recusa = r;
                }
            }))
            return;
    }
    if (recusa) {
        caixa::MsgBox(recusa->texto, caixa::Informacao, kDadosGuia);
        return;
    }
    // The number is known once the guide is committed.
    txtNum_remessa->setText(QString("%1").arg(guia, 6, 10, QChar('0')));
    // The report values come from g, the data that was saved, and are fixed here before any later
    // change to the controls.
    vNumRemessa_ = txtNum_remessa->text();
    vOperador_ = g.operador.toUpper();
    vOrigem_ = g.origem.toUpper();
    vDestino_ = g.destino.toUpper();
    // Set before PreecheTramitacoes, which shows nothing while the code is 0.
    vCodRemessa_ = guia;
    // The situation a later movement or archiving of this guide will send as the one seen;
    // Exibe_remessa shows such a value as ABERTO.
    vSituacaoGuia_ = "A";
    PreecheTramitacoes();
    List_Requerimentos->setCurrentRow(-1);
    // After a cancelled print the screen stays open on the saved guide. Its number is no longer
    // "000000", so another Tramitar adds a movement instead of saving a second guide.
    if (!Imprime_Guia())
        return;
    Bloqueia_Tela();
}

// Prints the guide described by vNumRemessa_, vOperador_, vOrigem_ and vDestino_. False means only
// that no destination was chosen; a failure while printing still returns true, because the result
// of the guarded call is not used.
bool frmTramitacao_GuiadeRemessa::Imprime_Guia()
{
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return false;
    const Estado &e = estado();
    const qint32 numero = vNumRemessa_.toInt();
    Protecao p;
    p([&] {
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/Tramitacao_Remessa.rpt");
        // Limits the report to one guide. For "000042" the filter gets the plain number 42, while
        // the vNumRemessa formula is padded back to six digits.
        RptPrint.setSelectionFormula(QString("{Tramitacao_GuiaRemessa.cod_remessa} = %1").arg(numero));
        RptPrint.setFormula(1, "vNumRemessa = '" + QString("%1").arg(numero, 6, 10, QChar('0')) + "'");
        RptPrint.setFormula(2, "vOperador = '" + vOperador_ + "'");
        RptPrint.setFormula(3, "vOrigem = '" + vOrigem_ + "'");
        RptPrint.setFormula(4, "vDestino = '" + vDestino_ + "'");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "Tramitacao_GuiaRemessa"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    return true;
}

// Returns its argument unchanged whether or not a guide was found; the result of the search is in
// the window's state.
QString frmTramitacao_GuiadeRemessa::Verifica_Num_Remessa(const QString &numero)
{
    Exibe_remessa(numero);
    return numero;
}

// Shows a guide and, if it is closed, offers to reopen it. Situation and requests are both read
// before the screen is touched, so a failed read leaves the earlier guide in view. Text that is
// not a number, zero and negative numbers skip the query and end like an unknown guide.
void frmTramitacao_GuiadeRemessa::Exibe_remessa(const QString &numero)
{
    bool ok = false;
    const qint32 guia = numero.trimmed().toInt(&ok);
    std::optional<QString> situacao;
    QVector<RequerimentoGuia> linhas;
    Protecao p;
    if (!p([&] {
            if (ok && guia > 0) {
                situacao = SituacaoGuia(*estado().Conexao_Requerimento, guia);
                if (situacao)
                    linhas = LinhasDaGuia(*estado().Conexao_Requerimento, guia);
            }
        }))
        return;
    List_Requerimentos->clear();
    lbl_situacaoTit->clear();
    lbl_situacao->clear();
    if (!situacao) {
        // No such guide: nothing is shown and nothing can be moved.
        vCodRemessa_ = 0;
        lstTramites->clear();
        return;
    }
    vCodRemessa_ = guia;
    vSituacaoGuia_ = *situacao;
    // Pads to six digits: 42 becomes "000042", and a number with more than six digits is shown
    // whole.
    txtNum_remessa->setText(QString("%1").arg(guia, 6, 10, QChar('0')));
    for (const RequerimentoGuia &x : linhas)
        guardaChave(new QListWidgetItem(LinhaRequerimento(x), List_Requerimentos), x.chave);
    List_Requerimentos->selectAll();
    Limpa_Selecao();
    // Limpa_Selecao has just cleared the selection, so it is made again; Verificacao_inicial needs
    // selected rows before a movement is accepted.
    List_Requerimentos->selectAll();
    mskDataTramite->setEnabled(true);
    mskDataTramite->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    txtOperador->setText(operador());
    // Comes after Limpa_Selecao, which resets the combos but does not enable them.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdArquivar, CmdTramitar, cmbDepOrigem, cmbDepDestino, CmbStatus,
                                                       List_Requerimentos})
        w->setEnabled(true);
    PreecheTramitacoes();
    lbl_situacaoTit->setText(u("Situação:"));
    // "C" is shown as reopened, "B" as closed and any other value as open; only "B" leads to the
    // question about reopening.
    if (*situacao == "C") {
        lbl_situacao->setText("REABERTO");
    } else if (*situacao != "B") {
        lbl_situacao->setText("ABERTO");
    } else if (caixa::MsgBox(u("Remessa com situação Baixada!!!") + "\n" + u("Deseja reabrir a remessa ?"),
                             caixa::SimNao | caixa::Informacao, kDadosGuiaD) == caixa::Yes) {
        std::optional<RecusaRemessa> recusa;
        Protecao q;
        if (q([&] {
                try {
                    // Limpa_Selecao left both combos without a choice, so the departments go in as
                    // empty text. The situation passed is the one read at the start: the guide may
                    // have changed while the question was on screen, and the call can then be
                    // refused.
                    ReabreGuia(*estado().Conexao_Requerimento, guia, cmbDepOrigem->currentText(),
                               cmbDepDestino->currentText(), operador(), *situacao);
                } catch (const RecusaRemessa &r) {
                    recusa = r;
                }
            })) {
            if (recusa) {
                recusaMudou(guia, recusa->texto);
                return;
            }
            // Keeps the remembered situation in step with the reopened guide, so the next movement
            // or archiving sends "C" and not the old "B".
            vSituacaoGuia_ = "C";
            lbl_situacao->setText("REABERTO");
            PreecheTramitacoes();
        } else {
            lbl_situacao->setText("BAIXADA");
        }
    } else {
        lbl_situacao->setText("BAIXADA");
    }
}

// An empty field means no situation is known, and this is passed on as no value rather than as an
// empty text.
std::optional<QString> frmTramitacao_GuiadeRemessa::situacaoVista() const
{
    return vSituacaoGuia_.isEmpty() ? std::nullopt : std::optional<QString>(vSituacaoGuia_);
}

// Brings the window up to date after a refusal: reads the situation again, remembers it, reloads
// the movements and only then shows the message. A further attempt is thus checked against what
// the user now sees. If the guide is gone or the read fails, the remembered situation and the
// label become empty.
void frmTramitacao_GuiadeRemessa::recusaMudou(qint32 guia, const QString &texto)
{
    std::optional<QString> agora;
    Protecao p;
    p([&] { agora = SituacaoGuia(*estado().Conexao_Requerimento, guia); });
    vSituacaoGuia_ = agora.value_or(QString());
    lbl_situacao->setText(!agora ? QString() : *agora == "B" ? QString("BAIXADA") : *agora == "C" ? QString("REABERTO")
                                                                                                  : QString("ABERTO"));
    PreecheTramitacoes();
    caixa::MsgBox(texto, caixa::Informacao, kDadosGuia);
}

// Asks for a number and shows that guide; an empty answer ends without a search.
void frmTramitacao_GuiadeRemessa::CmdLocalizar_Click()
{
    lbl_situacaoTit->clear();
    lbl_situacao->clear();
    const QString t = caixa::InputBox(u("Numero da remessa?"), u(" Localizando Remessa ")).trimmed();
    mskDataTramite->setEnabled(true);
    if (t.isEmpty())
        return;
    bool ok = false;
    // Used only as a test: letters and values above 2147483647 are rejected here, while zero and
    // negative numbers pass and are treated by Exibe_remessa as not found.
    t.toInt(&ok);
    if (!ok) {
        caixa::MsgBox(u("Número de remessa inválido. Verifique...!"), caixa::Informacao, kDadosGuiaD);
        return;
    }
    Exibe_remessa(t);
}

// Archives the guide whose number is on screen, after a confirmation, sending the situation last
// seen as a movement does. On success the screen is locked and emptied, but the number stays.
void frmTramitacao_GuiadeRemessa::CmdArquivar_Click()
{
    if (caixa::MsgBox(u("Deseja realmente arquivar a remessa ?") + "\n", caixa::SimNao | caixa::Informacao,
                      kDadosGuiaD) != caixa::Yes)
        return;
    const qint32 guia = txtNum_remessa->text().toInt();
    std::optional<RecusaRemessa> recusa;
    Protecao p;
    if (!p([&] {
            try {
                ArquivaGuia(*estado().Conexao_Requerimento, guia, cmbDepOrigem->currentText(),
                            cmbDepDestino->currentText(), operador(), situacaoVista());
            } catch (const RecusaRemessa &r) {
                recusa = r;
            }
        }))
        return;
    if (recusa) {
        recusaMudou(guia, recusa->texto);
        return;
    }
    caixa::MsgBox(u(" Remessa Baixada com sucesso!"), caixa::Informacao, kDadosGuia);
    Bloqueia_Tela();
    lbl_situacaoTit->setText(u("Situação:"));
    lbl_situacao->setText("BAIXADA");
    lstTramites->clear();
    List_Requerimentos->clear();
    // Has to follow Bloqueia_Tela: it enables the history print again, which takes its guide from
    // the number still on screen.
    Limpa_Selecao();
}

// Goes through the named menu action, so the button opens the department window the same way as
// the menu entry.
void frmTramitacao_GuiadeRemessa::CmdNovoDepartamento_Click() { executaAcao("mnuTramitacaoDepartamento"); }

// Reloads the movements of vCodRemessa_. The list is cleared first, so with code 0 or after a
// failed read it stays empty instead of showing another guide's rows.
void frmTramitacao_GuiadeRemessa::PreecheTramitacoes()
{
    lstTramites->clear();
    if (vCodRemessa_ == 0)
        return;
    QVector<Movimento> m;
    Protecao p;
    if (!p([&] { m = Movimentos(*estado().Conexao_Requerimento, vCodRemessa_); }))
        return;
    for (const Movimento &x : m) {
        auto *i = new QListWidgetItem(LinhaMovimento(x), lstTramites);
        // Guide and moment identify the movement when its row is clicked; the row's text is not
        // read back.
        i->setData(kGuiaMov, x.guia);
        i->setData(kMomentoMov, x.momento);
    }
}

// Copies a movement into the fields. It reads the guide's movements again and takes the first
// whose moment equals the one stored on the row; if none does, the fields stay as they are.
void frmTramitacao_GuiadeRemessa::lstTramites_Click(QListWidgetItem *item)
{
    if (!item)
        return;
    const qint32 guia = item->data(kGuiaMov).toInt();
    const QDateTime quando = item->data(kMomentoMov).toDateTime();
    QVector<Movimento> m;
    Protecao p;
    if (!p([&] { m = Movimentos(*estado().Conexao_Requerimento, guia); }))
        return;
    for (const Movimento &x : m)
        if (x.momento == quando) {
            // A blank department leaves the present choice alone. So does one that is not in the
            // list, because setCurrentText on a combo that is not editable only selects an
            // existing item.
            if (!x.origem.trimmed().isEmpty())
                cmbDepOrigem->setCurrentText(x.origem);
            if (!x.destino.trimmed().isEmpty())
                cmbDepDestino->setCurrentText(x.destino);
            if (x.status == 'E' || x.status == 'R')
                CmbStatus->setCurrentText(TextoStatus(x.status));
            txtOperador->setText(x.operador);
            mskDataTramite->setText(x.momento.toString("dd/MM/yyyy"));
            return;
        }
}

// The first click of a double click has already run lstTramites_Click, so the combos read below
// hold the departments of the chosen movement. The printed operator is the current one, not the
// movement's.
void frmTramitacao_GuiadeRemessa::lstTramites_DblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    if (caixa::MsgBox(u("Deseja reimprimir a tramitação ?") + "\n", caixa::SimNao | caixa::Informacao, kDadosGuiaD) !=
        caixa::Yes)
        return;
    vNumRemessa_ = txtNum_remessa->text();
    vOperador_ = operador().toUpper();
    vOrigem_ = cmbDepOrigem->currentText().toUpper();
    vDestino_ = cmbDepDestino->currentText().toUpper();
    if (Imprime_Guia())
        Bloqueia_Tela();
}

// Works from the number on screen, not from vCodRemessa_, which Bloqueia_Tela sets to 0; so the
// history can still be printed once a guide has been archived.
void frmTramitacao_GuiadeRemessa::cmdImprime_Historico_Click()
{
    const qint32 guia = txtNum_remessa->text().toInt();
    // An empty field and the "000000" of an unsaved guide both convert to 0 and are refused
    // together.
    if (txtNum_remessa->text().trimmed().isEmpty() || guia == 0) {
        caixa::MsgBox(u("Nenhuma remessa localizada...!"), caixa::Informacao, kDadosGuiaD);
        return;
    }
    int movimentos = 0;
    Protecao p;
    if (!p([&] { movimentos = int(Movimentos(*estado().Conexao_Requerimento, guia).size()); }))
        return;
    if (movimentos == 0) {
        caixa::MsgBox(u("Nenhum registro para impressão...!"), caixa::Informacao, kDadosGuiaD);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    const Estado &e = estado();
    Protecao q;
    q([&] {
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/Tramitacao_Historico.rpt");
        RptPrint.setSelectionFormula(QString("{Tramitacao_HistoricoRemessa.cod_remessa} = %1").arg(guia));
        RptPrint.setFormula(1, "vNumRemessa = '" + QString("%1").arg(guia, 6, 10, QChar('0')) + "'");
        RptPrint.setFormula(2, "vOperador = ''");
        RptPrint.setFormula(3, "vOrigem = ''");
        RptPrint.setFormula(4, "vDestino = ''");
        // The history table is data file 0 and CONTROLEIMPRESSAO is 1, the opposite of
        // Imprime_Guia, so these lines cannot be swapped between the two reports.
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "Tramitacao_HistoricoRemessa"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

// Checks the date on leaving the field. An empty one is accepted, since saving a new guide then
// uses today. "31/02/2024" has all its digits but is no real date, and a date after today is
// refused as well; both clear the field and take the focus back.
void frmTramitacao_GuiadeRemessa::mskDataTramite_LostFocus()
{
    const QString d = Somente_Numeros(mskDataTramite->text());
    if (d.isEmpty())
        return;
    const QDate data = QDate::fromString(d, "ddMMyyyy");
    QString erro;
    if (!data.isValid())
        erro = u("Data inválida...!");
    else if (data > QDate::currentDate())
        erro = u("Data maior que atual...!");
    if (erro.isEmpty())
        return;
    caixa::Beep();
    caixa::MsgBox(erro, caixa::Critico, kDadosGuiaD);
    mskDataTramite->clear();
    mskDataTramite->setFocus();
}

// Runs the date check when the focus leaves the field, then hands the event on so the line edit
// still handles it.
bool frmTramitacao_GuiadeRemessa::eventFilter(QObject *o, QEvent *e)
{
    if (o == mskDataTramite && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Switching to another window or opening a popup also takes the focus away; without this
        // test the error would appear then, and the message box itself could set off the check
        // again.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            mskDataTramite_LostFocus();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::documentos
