/*
 * Window that registers, changes, prints and monitors manoeuvres, with the record on one tab and a
 * list by situation on the other. Ve_se_existe loads the record whose number is in vvCodManobra
 * and keeps in carregada_ the state a later change is compared with. Both saves take the boxes
 * through registroValido, write, offer or start the print, and end by clearing the form. Database
 * work runs inside Protecao, whose result decides whether the method goes on. The list tab leads
 * back to the record by a double click.
 */
#include "network/manoeuvres/frmcadmanobra.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/relatorio.h"
#include "network/manoeuvres/painel_locais.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::manobras {

namespace {

// Serves both as the key of the kept window and as its object name, which autor() also passes on.
const QString kJanela = "FrmCadManobra";
// The window deletes itself on close; a QPointer then turns null by itself, so aberta() cannot
// return a dead window.
QPointer<FrmCadManobra> gAberta;

QString ut8(const char *t) { return QString::fromUtf8(t); }
const QString kTituloDados = ut8("Controle de Dados");

// The 9 in a mask allows a digit without requiring it, so a box can be left part filled. The
// separators stay in text(): an empty date box reads "//" and an empty time box ":".
QLineEdit *caixaMascara(const char *nome, const char *mascara)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    e->setInputMask(mascara);
    return e;
}

QComboBox *combo(const char *nome, bool editavel)
{
    auto *c = new QComboBox;
    c->setObjectName(nome);
    c->setEditable(editavel);
    return c;
}

// Pads to five digits, 12 giving "00012"; a longer number is shown whole.
QString numero5(qint64 n) { return QString("%1").arg(n, 5, 10, QChar('0')); }

} // namespace

FrmCadManobra *FrmCadManobra::aberta() { return gAberta; }

FrmCadManobra *FrmCadManobra::Abre()
{
    auto *f = janelaMantida<FrmCadManobra>(kJanela, [] { return new FrmCadManobra; });
    gAberta = f;
    mostraJanela(f);
    return f;
}

FrmCadManobra::~FrmCadManobra() = default;

// Creates the widgets, lays them out, connects the signals and only then runs Form_Load, which
// uses nearly all of them. The object names are more than labels: Valida_Manobra finds the box to
// focus by the name the validation returns, so renaming one breaks that search.
FrmCadManobra::FrmCadManobra()
{
    setObjectName(kJanela);
    setWindowTitle(ut8("Cadastro de manobra"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtMotivoManobra = new QLineEdit;
    txtMotivoManobra->setObjectName("txtMotivoManobra");
    limitaPelaColuna(txtMotivoManobra, schema::Banco::Requerim, "Manobra", "Motivo", ut8("Motivo"));
    cmbArea = combo("cmbArea", true);
    cmbRegistro = combo("cmbRegistro", true);
    cmbSituacao = combo("cmbSituacao", false);
    MskDataInicial = caixaMascara("MskDataInicial", "99/99/9999");
    mskHoraInicio = caixaMascara("mskHoraInicio", "99:99");
    MskDataFinal = caixaMascara("MskDataFinal", "99/99/9999");
    mskHoraFim = caixaMascara("mskHoraFim", "99:99");
    mskDataInicialExec = caixaMascara("mskDataInicialExec", "99/99/9999");
    mskHoraInicialExec = caixaMascara("mskHoraInicialExec", "99:99");
    mskDataFinalExec = caixaMascara("mskDataFinalExec", "99/99/9999");
    mskHoraFinalExec = caixaMascara("mskHoraFinalExec", "99:99");
    txtObservacao = new QPlainTextEdit;
    txtObservacao->setObjectName("txtObservacao");
    // At most 300 characters, as the box of the old window.
    limitaTextoLivre(txtObservacao, 300, ut8("Observação"));
    limitaPelaColuna(cmbArea, schema::Banco::Requerim, "Manobra", "Area", ut8("Área"));
    limitaPelaColuna(cmbRegistro, schema::Banco::Requerim, "Manobra", "Registro", ut8("Registro"));
    mskHoraInicio->setToolTip(ut8("Hora de início"));
    mskHoraFim->setToolTip(ut8("Hora final"));
    mskHoraInicialExec->setToolTip(ut8("Hora de início da execução"));
    mskHoraFinalExec->setToolTip(ut8("Hora final da execução"));
    locais = new PainelLocais;
    locais->exclusaoZonaRota = true;

    auto botao = [this](const char *nome, const char *texto) {
        auto *b = new QPushButton(ut8(texto));
        b->setObjectName(nome);
        b->setParent(this);
        return b;
    };
    cmdNovaManobra = botao("cmdNovaManobra", "Nova manobra");
    CmdInserir = botao("CmdInserir", "Inserir");
    CmdAlterar = botao("CmdAlterar", "Alterar");
    cmdLocalizar = botao("cmdLocalizar", "Localizar");
    cmdImprimir = botao("cmdImprimir", "Imprimir");
    CmdSair = botao("CmdSair", "Sair");

    // Tab 0: the record.
    auto *registro = new QWidget;
    auto *g = new QGridLayout;
    int l = 0;
    // Adds one labelled row and advances the counter it captured by reference. The optional second
    // widget, the time beside its date, goes in the third column.
    auto linha = [&](const char *rotulo, QWidget *a, QWidget *b = nullptr) {
        g->addWidget(new QLabel(ut8(rotulo)), l, 0);
        g->addWidget(a, l, 1);
        if (b)
            g->addWidget(b, l, 2);
        ++l;
    };
    linha("Motivo:", txtMotivoManobra);
    linha("Área:", cmbArea);
    linha("Registro:", cmbRegistro);
    linha("Data inicial:", MskDataInicial, mskHoraInicio);
    linha("Data final:", MskDataFinal, mskHoraFim);
    auto *execucao = new QGroupBox(ut8("Execução"));
    auto *ge = new QGridLayout(execucao);
    ge->addWidget(new QLabel(ut8("Situação:")), 0, 0);
    ge->addWidget(cmbSituacao, 0, 1);
    ge->addWidget(new QLabel(ut8("Início:")), 1, 0);
    ge->addWidget(mskDataInicialExec, 1, 1);
    ge->addWidget(mskHoraInicialExec, 1, 2);
    ge->addWidget(new QLabel(ut8("Término:")), 2, 0);
    ge->addWidget(mskDataFinalExec, 2, 1);
    ge->addWidget(mskHoraFinalExec, 2, 2);
    ge->addWidget(new QLabel(ut8("Observação:")), 3, 0);
    ge->addWidget(txtObservacao, 3, 1, 1, 2);
    auto *vr = new QVBoxLayout(registro);
    auto *hr = new QHBoxLayout;
    auto *vg = new QVBoxLayout;
    vg->addLayout(g);
    vg->addWidget(execucao);
    hr->addLayout(vg, 1);
    hr->addWidget(locais, 1);
    vr->addLayout(hr);

    // Tab 1: the monitoring grid.
    auto *monitor = new QWidget;
    Grid = new QTableWidget;
    Grid->setObjectName("Grid");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFont(QFont("Tahoma"));
    optAberto = new QRadioButton(ut8("Em execução"));
    optAberto->setObjectName("optAberto");
    optConcluidas = new QRadioButton(ut8("Concluídas"));
    optConcluidas->setObjectName("optConcluidas");
    optCanceladas = new QRadioButton(ut8("Canceladas"));
    optCanceladas->setObjectName("optCanceladas");
    auto *vm = new QVBoxLayout(monitor);
    auto *ho = new QHBoxLayout;
    ho->addWidget(optAberto);
    ho->addWidget(optConcluidas);
    ho->addWidget(optCanceladas);
    ho->addStretch();
    vm->addLayout(ho);
    vm->addWidget(Grid);

    tabb = new QTabWidget;
    tabb->setObjectName("tabb");
    tabb->addTab(registro, ut8("Gerenciamento de Manobras"));
    tabb->addTab(monitor, ut8("Monitoramento de Manobras"));

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {cmdNovaManobra, CmdInserir, CmdAlterar, cmdLocalizar, cmdImprimir, CmdSair})
        botoes->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabb);
    v->addLayout(botoes);
    resize(1000, 640);

    connect(CmdSair, &QPushButton::clicked, this, &FrmCadManobra::cmdSair_Click);
    connect(cmdNovaManobra, &QPushButton::clicked, this, &FrmCadManobra::cmdNovaManobra_Click);
    connect(cmdLocalizar, &QPushButton::clicked, this, &FrmCadManobra::CmdLocalizar_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmCadManobra::CmdImprimir_Click);
    connect(CmdInserir, &QPushButton::clicked, this, &FrmCadManobra::cmdinserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &FrmCadManobra::CmdAlterar_Click);
    // The codes do not follow the order of the buttons on screen: 0 in execution, 1 cancelled, 2
    // concluded. The clicked signal is used because it is not sent by setChecked, so tabb_Click
    // can mark a button and fill the grid itself without filling it twice.
    connect(optAberto, &QRadioButton::clicked, this, [this] { PreencheGrid_Manobras(0); });
    connect(optCanceladas, &QRadioButton::clicked, this, [this] { PreencheGrid_Manobras(1); });
    connect(optConcluidas, &QRadioButton::clicked, this, [this] { PreencheGrid_Manobras(2); });
    // Connected after the tabs were added, since adding the first tab already sends currentChanged
    // and would query the grid while the window is being built.
    connect(tabb, &QTabWidget::currentChanged, this, &FrmCadManobra::tabb_Click);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &FrmCadManobra::Grid_DblClick);
    Form_Load();
}

// Opens the window ready for a new record. The grid gets only its headings here; its rows are read
// on the first change of tab.
void FrmCadManobra::Form_Load()
{
    locais->inicia();
    Carrega_ListasLocais();
    vvCodManobra = 0;
    modoInsercao();
    Monta_Grid();
}

// Refills the situation, area and valve combos and leaves them with nothing chosen. The situation
// texts come from Situacoes(), whose positions are the codes used by Ve_se_existe. A failed read
// is not passed on to the caller.
void FrmCadManobra::Carrega_ListasLocais()
{
    // The place lists were filled by the panel; the combos follow them.
    cmbSituacao->clear();
    cmbSituacao->addItems(Situacoes());
    cmbSituacao->setCurrentIndex(-1);
    QStringList areas, registros;
    Protecao p;
    p([&] {
        db::Connection &req = *estado().Conexao_Requerimento;
        // Emptied inside the block, so that running it again would start from clean lists instead
        // of adding the same values twice.
        areas.clear();
        registros.clear();
        for (const db::Row &r : req.query("SELECT DISTINCT Area FROM Manobra ORDER BY Area NULLS FIRST"))
            areas << r.textAt(0).trimmed().toUpper();
        for (const db::Row &r : req.query("SELECT DISTINCT Registro FROM Manobra ORDER BY Registro NULLS FIRST"))
            registros << r.textAt(0).trimmed().toUpper();
    });
    for (auto [c, itens] : {std::pair{cmbArea, areas}, std::pair{cmbRegistro, registros}}) {
        // Adding items to an empty combo selects the first one, so the index and the edit text are
        // cleared after the filling, not before.
        c->clear();
        c->addItems(itens);
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
}

// This and modoConsulta are a pair: of Inserir and Alterar just one is shown, and printing is
// enabled only with a loaded record. A button changed in one must be restored in the other.
void FrmCadManobra::modoInsercao()
{
    setWindowTitle(ut8("Cadastro de manobra"));
    CmdInserir->show();
    CmdAlterar->hide();
    cmdNovaManobra->hide();
    cmdImprimir->setEnabled(false);
}

void FrmCadManobra::modoConsulta(const Manobra &m)
{
    setWindowTitle(ut8("Cadastro de manobra - ") + NumeroManobra(m.cod, m.ano, m.dv));
    CmdAlterar->show();
    cmdNovaManobra->show();
    CmdInserir->hide();
    cmdImprimir->setEnabled(true);
}

// Blanks the form, returns to insertion mode and reads the lists again, so an area or valve just
// saved can be chosen at once. It leaves vvCodManobra alone: Ve_se_existe clears first and then
// loads that very number.
void FrmCadManobra::Limpa_CamposManobra()
{
    txtMotivoManobra->clear();
    cmbArea->clearEditText();
    cmbRegistro->clearEditText();
    for (QLineEdit *e : {MskDataInicial, mskHoraInicio, MskDataFinal, mskHoraFim, mskDataInicialExec,
                         mskHoraInicialExec, mskDataFinalExec, mskHoraFinalExec})
        e->clear();
    txtObservacao->clear();
    locais->limpaSelecao();
    cmbSituacao->setCurrentIndex(-1);
    QCoreApplication::processEvents();
    modoInsercao();
    // After modoInsercao, because the button may have been hidden until then and a hidden widget
    // does not take the focus.
    CmdInserir->setFocus();
    locais->Tabela->setCurrentIndex(2);
    locais->Carrega_ListasLocais();
    Carrega_ListasLocais();
}

// Loads record vvCodManobra into the window; zero or less leaves a blank insertion form.
// carregada_ is dropped at the start and set again only at the very end, so an early return leaves
// nothing to compare with and CmdAlterar_Click will reload instead of saving.
void FrmCadManobra::Ve_se_existe()
{
    Limpa_CamposManobra();
    carregada_.reset();
    Ampulheta a;
    if (vvCodManobra <= 0)
        return;
    std::optional<Manobra> m;
    Ligacoes l;
    db::Retrato retrato;
    Protecao p;
    if (!p([&] { m = LeManobra(*estado().Conexao_Requerimento, vvCodManobra, &retrato); }))
        return;
    // The form was already cleared, so after this message the window stays in insertion mode.
    if (!m) {
        caixa::MsgBox(ut8("Nenhuma manobra cadastrada sobre o número passado [") + numero5(vvCodManobra) + "]",
                      caixa::Critico, kTituloDados);
        return;
    }
    txtMotivoManobra->setText(m->motivo);
    cmbArea->setEditText(m->area);
    cmbRegistro->setEditText(m->registro);
    // An empty date leaves both boxes blank instead of showing a placeholder moment.
    auto mostra = [](QLineEdit *d, QLineEdit *h, const QDateTime &t) {
        if (DataVazia(t))
            return;
        d->setText(t.toString("dd/MM/yyyy"));
        h->setText(t.toString("HH:mm"));
    };
    mostra(MskDataInicial, mskHoraInicio, m->inicioPrevisto);
    mostra(MskDataFinal, mskHoraFim, m->fimPrevisto);
    mostra(mskDataInicialExec, mskHoraInicialExec, m->inicioExec);
    mostra(mskDataFinalExec, mskHoraFinalExec, m->fimExec);
    txtObservacao->setPlainText(m->observacao);
    // The links are read apart from the record. If this fails the record is still shown, but
    // without the baseline a change needs.
    const bool comLocais = p([&] { l = LeLigacoes(*estado().Conexao_Requerimento, m->cod); });
    if (comLocais)
        locais->selecionaLigacoes(l);
    // A code outside 0 to 2 selects nothing, rather than an index the list may not have.
    cmbSituacao->setCurrentIndex(m->situacao >= 0 && m->situacao <= 2 ? m->situacao : -1);
    modoConsulta(*m);
    // Links not read: a save would not know what the lists showed.
    if (!comLocais)
        return;
    // What a save compares with: the boxes and lists as shown now.
    Manobra mostrada = ValoresDosCampos(campos());
    // The boxes do not hold the number, so it is copied here; CmdAlterar_Click checks it against
    // vvCodManobra.
    mostrada.cod = m->cod;
    // Keeps the links twice: as read from the database and as the lists hold them after the
    // selection.
    carregada_ = Carregada{retrato, mostrada, l, locais->ligacoesSelecionadas()};
}

// Shows the record again as it is stored now. The first read only tells whether it can still be
// found, and Ve_se_existe then reads it in full. When it is gone, or the read failed, the form is
// cleared without the "not found" message.
void FrmCadManobra::recarrega()
{
    std::optional<Manobra> m;
    Protecao p;
    p([&] { m = LeManobra(*estado().Conexao_Requerimento, vvCodManobra); });
    if (m) {
        Ve_se_existe();
    } else {
        carregada_.reset();
        Limpa_CamposManobra();
    }
}

// Takes the texts exactly as shown, mask separators included; checking and conversion come later,
// in Valida_Manobra and ValoresDosCampos. Of the places it records only whether one is selected,
// as the links themselves come from ligacoesSelecionadas().
Campos FrmCadManobra::campos() const
{
    Campos c;
    c.motivo = txtMotivoManobra->text();
    c.area = cmbArea->currentText();
    c.registro = cmbRegistro->currentText();
    c.dataInicial = MskDataInicial->text();
    c.horaInicio = mskHoraInicio->text();
    c.dataFinal = MskDataFinal->text();
    c.horaFim = mskHoraFim->text();
    c.situacao = cmbSituacao->currentText();
    c.dataInicialExec = mskDataInicialExec->text();
    c.horaInicialExec = mskHoraInicialExec->text();
    c.dataFinalExec = mskDataFinalExec->text();
    c.horaFinalExec = mskHoraFinalExec->text();
    c.observacao = txtObservacao->toPlainText();
    c.algumLocal = locais->algumSelecionado();
    return c;
}

// Runs the shared validation, named with its namespace because this member hides it, and shows a
// refusal on screen. The validation may change c, and the caller goes on with the changed copy.
bool FrmCadManobra::Valida_Manobra(Campos &c)
{
    const std::optional<Recusa> r = manobras::Valida_Manobra(c);
    // The validation replaced the situation, so the combo moves to its first entry to follow the
    // value that will be saved.
    if (c.situacao != cmbSituacao->currentText())
        cmbSituacao->setCurrentIndex(0);
    if (!r)
        return true;
    caixa::MsgBox(r->mensagem, caixa::Critico, kTituloDados);
    // "Tabela" belongs to the places panel and is reached through it; other names are looked up
    // among this window's children. An unknown name gives null, and then only the message appears.
    QWidget *w = r->caixa == "Tabela" ? static_cast<QWidget *>(locais->Tabela) : findChild<QWidget *>(r->caixa);
    // Only line edits are cleared, and only when the refusal asks for it; a combo keeps its text
    // and just gets the focus.
    if (auto *e = qobject_cast<QLineEdit *>(w); e && r->limpa)
        e->clear();
    if (w)
        w->setFocus();
    return false;
}

// Identifies who saved or printed: the first ten characters of the operator's data without outer
// blanks, the program's name and this window's name.
Autor FrmCadManobra::autor() const
{
    return {estado().DadosOperador.left(10).trimmed(), QCoreApplication::applicationName(), objectName()};
}

// Fills m and l only when the validation passes; on false the caller must not use them. The
// record's number is not among the boxes, so CmdAlterar_Click sets it afterwards.
bool FrmCadManobra::registroValido(Manobra &m, Ligacoes &l)
{
    Campos c = campos();
    if (!Valida_Manobra(c))
        return false;
    m = ValoresDosCampos(c);
    l = locais->ligacoesSelecionadas();
    return true;
}

void FrmCadManobra::cmdinserir_Click()
{
    Ampulheta a;
    Manobra m;
    Ligacoes l;
    if (!registroValido(m, l))
        return;
    Protecao p;
    // A failed insert returns before the clearing, so the clerk keeps what was typed and can try
    // again.
    if (!p([&] { InsereManobra(*estado().Conexao_Requerimento, m, l, autor()); }))
        return;
    caixa::MsgBox(ut8("Manobra cadastrada com sucesso!"), caixa::Informacao, kTituloDados);
    // The number comes from m after the insert, not from vvCodManobra. The result is not looked
    // at: the record is already saved, so the form is cleared even when the print was cancelled.
    Imprime_Manobra(m.cod);
    Limpa_CamposManobra();
}

void FrmCadManobra::CmdAlterar_Click()
{
    Ampulheta a;
    Manobra m;
    Ligacoes l;
    if (!registroValido(m, l))
        return;
    m.cod = vvCodManobra;
    // Without a baseline for this same number there is nothing to compare the change with, so the
    // record is loaded again and the typed changes are given up.
    if (!carregada_ || carregada_->mostrada.cod != m.cod) {
        recarrega();
        return;
    }
    Protecao p;
    // The baseline goes along with the new values, and the reload is handed over as a callback. On
    // false the method stops before the success message and the clearing.
    if (!ProtegeCarga(
            p, [&] { AlteraManobra(*estado().Conexao_Requerimento, m, l, autor(), &*carregada_); },
            [this] { recarrega(); }, kTituloDados))
        return;
    if (caixa::MsgBox(ut8("Manobra alterada com sucesso!\n\nDeseja reimprimir a Manobra?"), caixa::SimNao,
                      kTituloDados) == caixa::Yes)
        Imprime_Manobra(m.cod);
    Limpa_CamposManobra();
}

// Reads the record first, so that a missing one is reported before the clerk is asked for a
// destination, and the same copy then serves the audit. True means printed and audited; a
// cancelled destination, a missing record or an error gives false.
bool FrmCadManobra::Imprime_Manobra(qint64 numero)
{
    std::optional<Manobra> m;
    Protecao p;
    if (!p([&] { m = LeManobra(*estado().Conexao_Requerimento, numero); }))
        return false;
    if (!m) {
        caixa::Beep();
        caixa::Beep();
        caixa::MsgBox(ut8("Nenhuma manobra cadastrada sobre o número passado [") + numero5(numero) + "]\n" +
                          ut8("Impressão cancelada!"),
                      caixa::Critico, kTituloDados);
        return false;
    }
    caixa::Beep();
    caixa::Beep();
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination is the clerk's cancel: nothing is printed or audited.
    if (destino < 0)
        return false;
    if (!p([&] {
            ConfiguraImpressao(RptPrint, numero, estado().DirExe_Requerimento);
            RptPrint.setDestination(destino);
            RptPrint.PrintReport();
        }))
        return false;
    // Audited only after PrintReport came back without an error. If the audit itself fails the
    // method returns false, although the report has already gone out.
    if (!p([&] { AuditaImpressao(*estado().Conexao_Requerimento, *m, autor()); }))
        return false;
    caixa::Beep();
    caixa::MsgBox(ut8("Término da impressão"), caixa::Informacao, ut8("Controle de Impressão"));
    return true;
}

// Empties the grid and builds its nine headings again, since clear() removes those too. Each
// heading also carries its column's alignment in UserRole, where PreencheGrid_Manobras reads it
// for the cells.
void FrmCadManobra::Monta_Grid()
{
    Grid->clear();
    Grid->setRowCount(0);
    const struct {
        const char *titulo;
        int twips;
        Qt::Alignment alinha;
    } colunas[] = {{"Manobra", 1140, Qt::AlignCenter},       {"Data", 1680, Qt::AlignCenter},
                   {"Motivo", 3255, Qt::AlignLeft},          {"Prev. Início", 1680, Qt::AlignCenter},
                   {"Prev. Término", 1680, Qt::AlignCenter}, {"Início", 1680, Qt::AlignCenter},
                   {"Execução", 1680, Qt::AlignCenter},      {"Situação", 1755, Qt::AlignCenter},
                   {"Observação", 8000, Qt::AlignLeft}};
    Grid->setColumnCount(9);
    for (int i = 0; i < 9; ++i) {
        Grid->setHorizontalHeaderItem(i, new QTableWidgetItem(ut8(colunas[i].titulo)));
        // Widths are in twips, 15 to a pixel at 96 dots per inch: 1140 gives 76 pixels.
        Grid->setColumnWidth(i, colunas[i].twips / 15);
        Grid->horizontalHeaderItem(i)->setData(Qt::UserRole, int(colunas[i].alinha));
    }
}

// Lists the manoeuvres of one situation code. The grid is emptied before the read, so an error or
// an empty result leaves just the headings and shows no count.
void FrmCadManobra::PreencheGrid_Manobras(int situacao)
{
    Monta_Grid();
    QVector<LinhaGrade> linhas;
    Protecao p;
    if (!p([&] { linhas = LinhasGrade(*estado().Conexao_Requerimento, situacao); }) || linhas.isEmpty())
        return;
    Grid->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < 9; ++c) {
            auto *item = new QTableWidgetItem(linhas[r].colunas.value(c));
            item->setTextAlignment(Qt::Alignment(Grid->horizontalHeaderItem(c)->data(Qt::UserRole).toInt()) |
                                   Qt::AlignVCenter);
            // The first column shows formatted text, so the plain number is stored beside it for
            // Grid_DblClick to open the record.
            if (c == 0)
                item->setData(Qt::UserRole, linhas[r].cod);
            Grid->setItem(r, c, item);
        }
    Grid->setCurrentCell(0, 0);
    caixa::MsgBox(QString::number(linhas.size()) + " registros encontrados!", caixa::Informacao,
                  ut8("Controle de dados"));
}

// Runs on a change to either tab, but reads only while the first row has no date text. A filled
// grid is thus kept with its chosen situation, and the count message does not come up at each
// change.
void FrmCadManobra::tabb_Click(int)
{
    if (Grid->rowCount() == 0 || !Grid->item(0, 1) || Grid->item(0, 1)->text().isEmpty()) {
        optAberto->setChecked(true);
        PreencheGrid_Manobras(0);
    }
}

// A double click on the observation column shows its whole text, which may be cut in the cell; on
// another column it opens the record.
void FrmCadManobra::Grid_DblClick(int linha, int coluna)
{
    if (linha < 0 || linha >= Grid->rowCount() || !Grid->item(linha, 0))
        return;
    if (coluna == 8) {
        const QTableWidgetItem *i = Grid->item(linha, 8);
        caixa::MsgBox(i ? i->text() : QString(), caixa::Informacao, ut8("Manobra - Observação"));
        return;
    }
    Grid->setCurrentCell(linha, 0);
    // The number must be set before Ve_se_existe, which takes it from this member. The tab changes
    // last, when the record is already in the boxes.
    vvCodManobra = Grid->item(linha, 0)->data(Qt::UserRole).toLongLong();
    Ve_se_existe();
    tabb->setCurrentIndex(0);
}

// Restricts the window to inserting and leaving. Call it after a load, not before: modoConsulta
// shows cmdNovaManobra and enables cmdImprimir again, while CmdAlterar and cmdLocalizar stay
// disabled.
void FrmCadManobra::ocultarBotoes()
{
    cmdNovaManobra->hide();
    CmdAlterar->setEnabled(false);
    cmdImprimir->setEnabled(false);
    cmdLocalizar->setEnabled(false);
}

// Inside the MDI area the frame is what must close, and it closes this widget with it; without a
// frame the window closes itself.
void FrmCadManobra::cmdSair_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// With the number at zero, Ve_se_existe clears the form, drops the baseline and stops there, in
// insertion mode.
void FrmCadManobra::cmdNovaManobra_Click()
{
    vvCodManobra = 0;
    Ve_se_existe();
}

void FrmCadManobra::CmdLocalizar_Click()
{
    Limpa_CamposManobra();
    // The search is started by its action name, so this window needs no include of the search
    // window.
    executaAcao("FrmCadManobra_localizar");
}

void FrmCadManobra::CmdImprimir_Click()
{
    if (vvCodManobra > 0)
        Imprime_Manobra(vvCodManobra);
}

// The base handler accepts the event; with WA_DeleteOnClose the window is then deleted and gAberta
// turns null.
void FrmCadManobra::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::manobras
