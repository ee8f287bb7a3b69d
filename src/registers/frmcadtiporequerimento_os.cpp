// The work-order tabs of FrmCadTipoRequerimento (OS I to OS III) and the
// print groups kept from them.

#include "registers/frmcadtiporequerimento.h"
#include "registers/gruposimpressao.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/estado/estado.h"
#include "common/limites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rq::registers {

namespace tr = tiporeq;

namespace {

// Shared spelling of the "no" label. The handlers both select it and compare against it, so it has
// to match the entries of the SIM/NÃO boxes letter for letter, accent included.
const QString kNaoOS = u("NÃO");
const QString kDadosOS = u("Controle de Dados");

// Pads a count to two digits: " 7 " gives "07". Empty or unreadable text converts to 0 and so
// gives "00", while a number already longer than two digits is left at its length.
QString doisDigitosOS(const QString &texto) { return QString::number(texto.trimmed().toInt()).rightJustified(2, '0'); }

// Turns a SIM/NÃO label into the one-letter code that is stored, "SIM" to "S" and "NÃO" to "N". A
// box with nothing chosen gives seNenhum, so the caller decides what blank means.
QString primeiraLetra(const QComboBox *c, const QString &seNenhum)
{
    const QString t = c->currentText().trimmed();
    return t.isEmpty() ? seNenhum : t.left(1);
}

// An empty text, never NULL: the notice columns refuse NULL.
QString naoNulo(const QString &t) { return t.isNull() ? QString("") : t; }

// Only the exact text SIM becomes S. A blank box is stored as N, the same as NÃO.
QString simOuNao(const QComboBox *c) { return c->currentText() == "SIM" ? "S" : "N"; }

// Reverse of simOuNao: a stored S, with or without padding, shows SIM. NULL, empty and every other
// value show NÃO, so a box filled here is not left blank for want of a value.
void mostraSimNao(QComboBox *c, const QVariant &valor)
{
    c->setCurrentText(valor.toString().trimmed() == "S" ? "SIM" : kNaoOS);
}

} // namespace

// ---- layout ----

void FrmCadTipoRequerimento::montaAbasOS(QWidget *os1, QWidget *os2, QWidget *os3)
{
    // Creates the widgets of the three tabs, page by page, and keeps the pointers in members. It
    // has to run before encheListasOS, limpaOS, mostraOS or Habilita_OS, which use those pointers
    // without testing them. The help buttons in cmdHelp must exist already, since positions 2, 5
    // and 6 are placed in rows here.
    const QStringList yn = tr::rotulos(tr::simNao());
    const QStringList ny{kNaoOS, "SIM"};
    auto botao = [this](const QString &texto, const QString &nome) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(true);
        return b;
    };
    // Lays widgets side by side, pushed to the left by the closing stretch. The layout is made
    // without a parent and must be handed on to addLayout or addRow, which takes it over and moves
    // its widgets to the page.
    auto linhaCom = [](std::initializer_list<QWidget *> ws) {
        auto *h = new QHBoxLayout;
        for (QWidget *w : ws)
            h->addWidget(w);
        h->addStretch();
        return h;
    };

    // OS I
    {
        auto *g = new QGridLayout(os1);
        LstTipo_OS = new QListWidget(this);
        LstTipo_OS->setObjectName("LstTipo_OS");
        LstTipo_OS->setSelectionMode(QAbstractItemView::MultiSelection);
        g->addWidget(new QLabel("Tipo:"), 0, 0, Qt::AlignTop);
        g->addWidget(LstTipo_OS, 0, 1, 1, 2);
        // Four name boxes with object names ending in 01 to 04; only the first row carries the
        // caption. mostraOS indexes this list from 0 to 3 and colunasOSCaixas joins the names in
        // the same order, so the count here and the loop there have to change together.
        for (int i = 0; i < 4; ++i) {
            QLineEdit *e = caixaTexto(qPrintable(QString("TxtResponsavelExec%1").arg(i + 1, 2, 10, QChar('0'))), 30);
            TxtResponsavelExec << e;
            e->setToolTip(u("Responsável pela execução"));
            g->addWidget(new QLabel(i == 0 ? u("Responsável pela execução:") : QString()), 1 + i, 0);
            g->addWidget(e, 1 + i, 1, 1, 2);
        }
        cmbEnviaPainelOS = lista("cmbEnviaPainelOS", ny);
        CmbAlteraEconomiaBaixaOS = lista("CmbAlteraEconomiaBaixaOS", ny);
        g->addWidget(new QLabel(u("Execução autorizada pelo supervisor pelo painel de controle de execuções de O.S: ")),
                     5, 0, 1, 2);
        g->addLayout(linhaCom({cmbEnviaPainelOS, cmdHelp[2]}), 5, 2);
        g->addWidget(new QLabel(u("Altera enconomia na baixa da OS:")), 6, 0, 1, 2);
        g->addWidget(CmbAlteraEconomiaBaixaOS, 6, 2);
    }
    // OS II
    {
        auto *v = new QVBoxLayout(os2);
        SSTabOS = new QTabWidget(this);
        SSTabOS->setObjectName("SSTabOS");
        v->addWidget(SSTabOS);
        auto *c1 = new QWidget;
        auto *g = new QGridLayout(c1);
        cmbDescGrupoOS = lista("cmbDescGrupoOS");
        cmbDescSubGrupoOS = lista("cmbDescSubGrupoOS");
        // Index 0 is the group and index 1 the subgroup, for the add and the delete button alike.
        // The lambdas capture i by value, so each button keeps its own index after the loop has
        // ended. Both click handlers choose box, type letter and column from that index.
        for (int i = 0; i < 2; ++i) {
            cmdAdicionaDescricaoGrupoOS << botao("+", QString("cmdAdicionaDescricaoGrupoOS_%1").arg(i));
            cmdExcluiGrupoOS << botao("-", QString("cmdExcluiGrupoOS_%1").arg(i));
            cmdAdicionaDescricaoGrupoOS[i]->setMaximumWidth(28);
            cmdExcluiGrupoOS[i]->setMaximumWidth(28);
            connect(cmdAdicionaDescricaoGrupoOS[i], &QPushButton::clicked, this,
                    [this, i] { cmdAdicionaDescricaoGrupoOS_Click(i); });
            connect(cmdExcluiGrupoOS[i], &QPushButton::clicked, this, [this, i] { cmdExcluiGrupoOS_Click(i); });
        }
        g->addWidget(new QLabel(u("Grupo de impressão da O.S:")), 0, 0);
        g->addLayout(linhaCom({cmbDescGrupoOS, cmdAdicionaDescricaoGrupoOS[0], cmdExcluiGrupoOS[0]}), 0, 1);
        g->addWidget(new QLabel(u("Subgrupo de impressão da O.S:")), 1, 0);
        g->addLayout(linhaCom({cmbDescSubGrupoOS, cmdAdicionaDescricaoGrupoOS[1], cmdExcluiGrupoOS[1]}), 1, 1);
        for (QComboBox *c : {cmbDescGrupoOS, cmbDescSubGrupoOS})
            c->setMinimumContentsLength(40);
        TxtCabec_OS = caixaTexto("TxtCabec_OS", 100); // the column holds 100
        g->addWidget(new QLabel(u("Cabeçalho ordem de serviço:")), 2, 0);
        g->addWidget(TxtCabec_OS, 2, 1);
        TxtMensagem_OS = new QTextEdit(this);
        TxtMensagem_OS->setObjectName("TxtMensagem_OS");
        // The length limit is looked up by database, table and column name, so the box follows the
        // schema instead of a number repeated here. The same is done for the canhoto text and the
        // notice text below.
        limitaPelaColuna(TxtMensagem_OS, schema::Banco::Requerim, "Tipo_Requerimento", "mensagem_os", u("Mensagem da OS"));
        TxtMensagem_OS->setAcceptRichText(false);
        txtObsCanhotoReq = new QTextEdit(this);
        txtObsCanhotoReq->setObjectName("txtObsCanhotoReq");
        limitaPelaColuna(txtObsCanhotoReq, schema::Banco::Requerim, "Tipo_Requerimento", "ObsCanhotoReq",
                         u("Obs. do canhoto"));
        txtObsCanhotoReq->setAcceptRichText(false);
        g->addWidget(new QLabel(u("Mensagem da ordem de serviço:")), 3, 0, Qt::AlignTop);
        g->addWidget(TxtMensagem_OS, 3, 1);
        g->addWidget(new QLabel(u("Observação Requerimento (canhoto):")), 4, 0, Qt::AlignTop);
        g->addWidget(txtObsCanhotoReq, 4, 1);
        SSTabOS->addTab(c1, "Config I");

        auto *c2 = new QWidget;
        auto *v2 = new QVBoxLayout(c2);
        auto *materiais = new QGroupBox("Materiais", c2);
        auto *vm = new QVBoxLayout(materiais);
        lstMateriaisOS = new QListWidget(this);
        lstMateriaisOS->setObjectName("lstMateriaisOS");
        lstMateriaisOS->setSelectionMode(QAbstractItemView::MultiSelection);
        chkMateriais_EmBrancoOS = new QCheckBox(u("Exibir materiais em branco na OS."), this);
        chkMateriais_EmBrancoOS->setObjectName("chkMateriais_EmBrancoOS");
        vm->addWidget(lstMateriaisOS);
        vm->addWidget(chkMateriais_EmBrancoOS);
        v2->addWidget(materiais, 1);
        chkExibirComunicado = new QCheckBox(u("Exibir comunicado na OS."), this);
        chkExibirComunicado->setObjectName("chkExibirComunicado");
        v2->addWidget(chkExibirComunicado);
        // The notice title and text share one group box, so enabling or disabling frmComunicado
        // switches both fields together.
        frmComunicado = new QGroupBox(c2);
        frmComunicado->setObjectName("frmComunicado");
        auto *fc = new QFormLayout(frmComunicado);
        txtComunicadoTitulo = caixaTexto("txtComunicadoTitulo", 30);
        txtComunicadoTexto = new QPlainTextEdit(this);
        txtComunicadoTexto->setObjectName("txtComunicadoTexto");
        limitaPelaColuna(txtComunicadoTexto, schema::Banco::Requerim, "Tipo_Requerimento", "TextoComunicado",
                         "Comunicado");
        fc->addRow(u("Título:"), txtComunicadoTitulo);
        fc->addRow("Comunicado:", txtComunicadoTexto);
        v2->addWidget(frmComunicado, 1);
        SSTabOS->addTab(c2, "Config II");
        // Connected to clicked, which Qt emits for a user's click but not for setChecked. That
        // lets limpaOS and mostraOS set these two boxes without starting the handlers, one of
        // which reloads the materials and the other of which empties the notice.
        connect(chkMateriais_EmBrancoOS, &QCheckBox::clicked, this,
                &FrmCadTipoRequerimento::chkMateriais_EmBrancoOS_Click);
        connect(chkExibirComunicado, &QCheckBox::clicked, this, &FrmCadTipoRequerimento::chkExibirComunicado_Click);
        // Upper case and trimming are applied once editing ends, not while typing, so the cursor
        // does not jump. colunasOSCaixas repeats both steps when it collects the value.
        connect(txtComunicadoTitulo, &QLineEdit::editingFinished, this,
                [this] { txtComunicadoTitulo->setText(txtComunicadoTitulo->text().trimmed().toUpper()); });
    }
    // OS III
    {
        auto *v = new QVBoxLayout(os3);
        SSTab1 = new QTabWidget(this);
        SSTab1->setObjectName("SSTab1");
        v->addWidget(SSTab1);

        auto *vist = new QWidget;
        auto *f = new QFormLayout(vist);
        MskEmite_VistoriaQtde = caixaTexto("MskEmite_VistoriaQtde", 2);
        MskCobraVistoria = caixaTexto("MskCobraVistoria", 2);
        // The pattern lets digits through and also accepts an empty box, so the lost-focus
        // handlers still have to deal with empty text. A validator restrains typing, not setText,
        // so the "00" written by code does not pass through it.
        for (QLineEdit *e : {MskEmite_VistoriaQtde, MskCobraVistoria})
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        CmbEmite_VistoriaCancReq = lista("CmbEmite_VistoriaCancReq", yn);
        CmbCod_ServicoVistoria = lista("CmbCod_ServicoVistoria");
        CmbBloqueia_NovaVistoria = lista("CmbBloqueia_NovaVistoria", yn);
        CmbIndefereReq_AoIndeferirOS = lista("CmbIndefereReq_AoIndeferirOS", yn);
        CmbLibera_NovaVistoria = lista("CmbLibera_NovaVistoria", yn);
        f->addRow("Emite vistoria (Qtde):", MskEmite_VistoriaQtde);
        f->addRow(u("Cancela req. após última vistoria:"), CmbEmite_VistoriaCancReq);
        f->addRow("Cobra vistoria a partir da:", MskCobraVistoria);
        f->addRow(u("Serviço para cobrança da vistoria:"), CmbCod_ServicoVistoria);
        f->addRow(u("Bloquear emissão automatica de vistoria após baixada como INDEFERIDA:"), CmbBloqueia_NovaVistoria);
        f->addRow("Indeferir Requerimento ao indeferir OS:", CmbIndefereReq_AoIndeferirOS);
        f->addRow(u("Liberar emissão automática de vistoria após baixada como DEFERIDA:"), CmbLibera_NovaVistoria);
        SSTab1->addTab(vist, "Vistoria");

        auto *perg = new QWidget;
        auto *g = new QGridLayout(perg);
        // The left list offers the questions still available and the right list holds those chosen
        // for this type. A question is moved between them, not copied, so it stands in one list at
        // a time.
        LstOS_CadVistoria = new QListWidget(this);
        LstOS_CadVistoria->setObjectName("LstOS_CadVistoria");
        LstOs_CadVistoriaReq = new QListWidget(this);
        LstOs_CadVistoriaReq->setObjectName("LstOs_CadVistoriaReq");
        CmdAdicionar = botao(">", "CmdAdicionar");
        CmdRemover = botao("<", "CmdRemover");
        auto *meio = new QVBoxLayout;
        meio->addStretch();
        meio->addWidget(CmdAdicionar);
        meio->addWidget(CmdRemover);
        meio->addStretch();
        g->addWidget(LstOS_CadVistoria, 0, 0);
        g->addLayout(meio, 0, 1);
        g->addWidget(LstOs_CadVistoriaReq, 0, 2);
        cmbGravaRespostaVistoria = lista("cmbGravaRespostaVistoria", yn);
        cmbGravaRespostaVistoriaReq = lista("cmbGravaRespostaVistoriaReq", yn);
        auto *fr = new QFormLayout;
        fr->addRow(u("Gravar resposta de vistoria em Obs. OS:"), linhaCom({cmbGravaRespostaVistoria, cmdHelp[5]}));
        fr->addRow(u("Gravar resposta de vistoria em Obs. Req.:"), linhaCom({cmbGravaRespostaVistoriaReq, cmdHelp[6]}));
        g->addLayout(fr, 1, 0, 1, 3);
        SSTab1->addTab(perg, u("Perguntas para emissão da vistoria"));

        auto *sup = new QWidget;
        auto *fs = new QFormLayout(sup);
        cmbSupervisionarOS = lista("cmbSupervisionarOS", yn);
        cmbSupervisor = lista("cmbSupervisor");
        limpaComDelete(cmbSupervisor);
        cmdSupervisionarOS = botao("?", "cmdSupervisionarOS");
        cmdSupervisor = botao("?", "cmdSupervisor");
        for (QPushButton *b : {cmdSupervisionarOS, cmdSupervisor})
            b->setMaximumWidth(28);
        fs->addRow(u("Supervisionar O.S após execução:"), linhaCom({cmbSupervisionarOS, cmdSupervisionarOS}));
        fs->addRow(u("Após a execução encaminhar para o supervisor/setor:"), linhaCom({cmbSupervisor, cmdSupervisor}));
        SSTab1->addTab(sup, u("Supervisão"));

        auto *col = new QWidget;
        auto *vc = new QVBoxLayout(col);
        // The members are reached through their addresses so that one loop can create all five
        // boxes. The object names stand in a second array read in step by i, so a new box needs an
        // entry at the same position in both arrays.
        const std::pair<QCheckBox **, const char *> caixas[] = {
            {&Chkhidrometronovo, "Validar número de hidrômetro novo"},
            {&Chkleiturahidrometronovo, "Validar leitura de hidrômetro novo"},
            {&Chkleituraatualhidrometroantigo, "Validar leitura atual de hidrômetro antigo"},
            {&Chkdadosdeveiculos, "Validar dados de veículos"},
            {&Chkdadostecnicos, "Validar dados técnicos"}};
        const char *nomes[] = {"Chkhidrometronovo", "Chkleiturahidrometronovo", "Chkleituraatualhidrometroantigo",
                               "Chkdadosdeveiculos", "Chkdadostecnicos"};
        int i = 0;
        for (const auto &[c, rotulo] : caixas) {
            *c = new QCheckBox(u(rotulo), this);
            (*c)->setObjectName(nomes[i++]);
            vc->addWidget(*c);
        }
        vc->addStretch();
        SSTab1->addTab(col, "Validar campos OS coletor");

        // activated reports a choice made by the user and stays silent for setCurrentIndex. The
        // handler can therefore blank the box again without calling itself, and mostraOS can
        // select a stored service without raising the checks.
        connect(CmbCod_ServicoVistoria, &QComboBox::activated, this,
                &FrmCadTipoRequerimento::CmbCod_ServicoVistoria_Click);
        connect(CmdAdicionar, &QPushButton::clicked, this, &FrmCadTipoRequerimento::CmdAdicionar_Click);
        connect(CmdRemover, &QPushButton::clicked, this, &FrmCadTipoRequerimento::CmdRemover_Click);
        // A double click makes the item current before the signal arrives, so the button handlers,
        // which work on the current item, serve here unchanged.
        connect(LstOS_CadVistoria, &QListWidget::itemDoubleClicked, this, &FrmCadTipoRequerimento::CmdAdicionar_Click);
        connect(LstOs_CadVistoriaReq, &QListWidget::itemDoubleClicked, this,
                &FrmCadTipoRequerimento::CmdRemover_Click);
        connect(cmdSupervisionarOS, &QPushButton::clicked, this, &FrmCadTipoRequerimento::cmdSupervisionarOS_Click);
        connect(cmdSupervisor, &QPushButton::clicked, this, &FrmCadTipoRequerimento::cmdSupervisor_Click);
    }
}

// Decided from the text held in controle138_, which encheListasOS reads. Until that has run, the
// answer rests on the member's earlier content.
bool FrmCadTipoRequerimento::coletorEmUso() const { return tr::validaColetorEmUso(controle138_); }

// ---- lists ----

void FrmCadTipoRequerimento::encheListasOS(db::Connection &c)
{
    // Loads everything the work-order tabs choose from. The control values come first because
    // later steps depend on them: dadosAdicionais_ decides which sections are listed, and
    // controle138_ feeds coletorEmUso for the two tabs switched below.
    const QString c168 = LeControle("CONTROLE", 168).trimmed().toUpper();
    dadosAdicionais_ = c168 == "SIM";
    controle138_ = LeControle("CONTROLE", 138);
    // Tabs are shown and hidden by position, so SubSupervisao and SubColetor have to agree with
    // the order in which montaAbasOS adds the pages. Hiding a page leaves its widgets and their
    // values in place.
    SSTab1->setTabVisible(SubSupervisao, coletorEmUso());
    SSTab1->setTabVisible(SubColetor, coletorEmUso());

    LstTipo_OS->clear();
    for (const tr::Secao &s : tr::secoes(dadosAdicionais_)) {
        auto *it = new QListWidgetItem(tr::linhaSecao(s), LstTipo_OS);
        // The section code travels with the item, and both mostraOS and colunasOSCaixas work from
        // it. The visible line can be reworded without touching what is stored.
        it->setData(Qt::UserRole, s.codigo);
    }
    enche(CmbCod_ServicoVistoria, linhasServicoVistoria(c));
    enche(cmbSupervisor, linhasSupervisores(c));
    AtualizaComboGrupoImpressao_OS();
    Carrega_Materiais_ListOS();
    carregaPerguntas();
}

void FrmCadTipoRequerimento::Carrega_Materiais_ListOS()
{
    // Rebuilds the list from the database, which also drops every selection. mostraOS selects the
    // type's materials again by the code kept in the item data.
    lstMateriaisOS->clear();
    for (const Linha &l : linhasMateriaisOS(conexao(definicao()))) {
        auto *it = new QListWidgetItem(l.texto, lstMateriaisOS);
        it->setData(Qt::UserRole, l.codigo);
    }
}

void FrmCadTipoRequerimento::carregaPerguntas()
{
    // Puts every question back on the left and empties the right, which is the starting point
    // mostraOS needs. Without this reset the questions chosen for the previous type would stay on
    // the right and mix with those of the next one.
    LstOS_CadVistoria->clear();
    LstOs_CadVistoriaReq->clear();
    for (const Linha &l : linhasPerguntasVistoria(conexao(definicao()))) {
        auto *it = new QListWidgetItem(l.texto, LstOS_CadVistoria);
        it->setData(Qt::UserRole, l.codigo);
    }
}

// ---- switching on and off ----

void FrmCadTipoRequerimento::Habilita_OS(int modo)
{
    // A modo of 1 switches the fields on and leaves their contents alone; any other value switches
    // them off and wipes the sections, names, inspection data, message and heading. The print
    // groups and the chosen questions are disabled but keep their contents. Callers that load data
    // must therefore switch on first and fill afterwards.
    const bool liga = modo == 1;
    if (!liga) {
        LstTipo_OS->clearSelection();
        for (QLineEdit *e : TxtResponsavelExec)
            e->clear();
        MskEmite_VistoriaQtde->setText("00");
        MskCobraVistoria->setText("00");
        CmbEmite_VistoriaCancReq->setCurrentIndex(-1);
        CmbCod_ServicoVistoria->setCurrentIndex(-1);
        TxtMensagem_OS->clear();
        TxtCabec_OS->clear();
    }
    QWidget *const campos[] = {LstTipo_OS,           MskEmite_VistoriaQtde, CmbEmite_VistoriaCancReq,
                               MskCobraVistoria,     CmbCod_ServicoVistoria, TxtMensagem_OS,
                               TxtCabec_OS,          cmbDescGrupoOS,        cmbDescSubGrupoOS,
                               LstOS_CadVistoria,    LstOs_CadVistoriaReq,  CmdAdicionar,
                               CmdRemover,           CmbIndefereReq_AoIndeferirOS};
    for (QWidget *w : campos)
        w->setEnabled(liga);
    for (QLineEdit *e : TxtResponsavelExec)
        e->setEnabled(liga);
    // Switching the work order on locks the canhoto note, while switching it off leaves that field
    // as it was. A caller that wants the note editable has to enable it after this call, as
    // limpaOS does.
    if (liga)
        txtObsCanhotoReq->setEnabled(false);
}

void FrmCadTipoRequerimento::CmbEmite_os_LostFocus()
{
    // Only NÃO switches the fields off. A blank box counts as on, and the next test then leaves
    // before the family check, because there is no code to check yet.
    Habilita_OS(CmbEmite_os->currentText() == kNaoOS ? 2 : 1);
    if (CmbEmite_os->currentIndex() < 0)
        return;
    // Whether the chosen answer is allowed depends on the family of the type. The same test covers
    // both directions, an answer the OsRevelia family refuses and one reserved for it, and the
    // message is picked by family.
    const int fam = familia();
    const QString codigo = tr::codigo(tr::emiteOS(), CmbEmite_os->currentText());
    if (tr::emiteOSPermitido(fam, codigo))
        return;
    // The fields keep the state set above until the family box is left again.
    caixa::MsgBox(fam == tr::OsRevelia ? u("Para OS A REVELIA é válido somente SIM.")
                                       : u("Opção válida somente para OS A REVELIA."),
                  caixa::Informacao, kDadosOS);
    CmbEmite_os->setCurrentText("SIM");
}

void FrmCadTipoRequerimento::chkMateriais_EmBrancoOS_Click()
{
    // The state read here is the new one, since clicked arrives after the toggle. Ticking reloads
    // the list, which discards the selected materials, and then locks it: blank materials and a
    // chosen set exclude each other. Unticking only unlocks the list, so the user starts with
    // nothing selected.
    const bool branco = chkMateriais_EmBrancoOS->isChecked();
    if (branco)
        Carrega_Materiais_ListOS();
    lstMateriaisOS->setEnabled(!branco);
}

void FrmCadTipoRequerimento::chkExibirComunicado_Click()
{
    // A click in either direction empties the title and the text, so turning the notice off and on
    // again starts a new one. mostraOS is not affected, because it sets the box with setChecked.
    txtComunicadoTitulo->clear();
    txtComunicadoTexto->clear();
    frmComunicado->setEnabled(chkExibirComunicado->isChecked());
}

// ---- inspections ----

void FrmCadTipoRequerimento::recusaSemQuantidade()
{
    // Common refusal for the fields that make sense only with an inspection quantity above zero.
    // It puts all three dependent fields back to empty and then sends the focus to the quantity.
    // The focus comes last, after the message box has closed.
    caixa::Beep();
    caixa::MsgBox(u("Atenção...! É necessário informar primeiramente a qtde de vistoria desejada...!"), caixa::Critico,
                  kDadosOS);
    CmbEmite_VistoriaCancReq->setCurrentIndex(-1);
    MskCobraVistoria->setText("00");
    CmbCod_ServicoVistoria->setCurrentIndex(-1);
    MskEmite_VistoriaQtde->setFocus();
}

void FrmCadTipoRequerimento::MskEmite_VistoriaQtde_LostFocus()
{
    // Normalizes the quantity first, so "3" becomes "03" and an empty box "00". With a quantity of
    // zero nothing can be cancelled or charged, so the three dependent fields are reset here
    // without a message.
    MskEmite_VistoriaQtde->setText(doisDigitosOS(MskEmite_VistoriaQtde->text()));
    if (MskEmite_VistoriaQtde->text().toInt() == 0) {
        CmbEmite_VistoriaCancReq->setCurrentText(kNaoOS);
        MskCobraVistoria->setText("00");
        CmbCod_ServicoVistoria->setCurrentIndex(-1);
    }
}

void FrmCadTipoRequerimento::CmbEmite_VistoriaCancReq_LostFocus()
{
    // Leaving the box blank settles it as NÃO. SIM needs a quantity above zero; otherwise the
    // refusal blanks the box again, and the next time it loses focus it becomes NÃO.
    if (CmbEmite_VistoriaCancReq->currentIndex() < 0)
        CmbEmite_VistoriaCancReq->setCurrentText(kNaoOS);
    else if (CmbEmite_VistoriaCancReq->currentText() == "SIM" && MskEmite_VistoriaQtde->text().toInt() == 0)
        recusaSemQuantidade();
}

void FrmCadTipoRequerimento::MskCobraVistoria_LostFocus()
{
    // Keeps the rule that charging starts at an inspection that exists, from 0 up to the quantity.
    // An empty box means no charge, so the service goes as well and no message is shown.
    if (MskCobraVistoria->text().trimmed().isEmpty()) {
        MskCobraVistoria->setText("00");
        CmbCod_ServicoVistoria->setCurrentIndex(-1);
        return;
    }
    MskCobraVistoria->setText(doisDigitosOS(MskCobraVistoria->text()));
    const int cobra = MskCobraVistoria->text().toInt();
    const int quantidade = MskEmite_VistoriaQtde->text().toInt();
    // Tested before the upper limit. With a quantity of 0 any positive value would also be too
    // large, and the user would get the message about the limit instead of being sent to the
    // missing quantity.
    if (cobra > 0 && quantidade == 0) {
        recusaSemQuantidade();
        return;
    }
    // A value above the quantity is cut to the quantity, not erased: with 03 inspections, charging
    // from 05 becomes 03.
    if (cobra > quantidade) {
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! Quantidade não pode ser maior que o número de vistorias...!"), caixa::Critico,
                      kDadosOS);
        MskCobraVistoria->setText(doisDigitosOS(MskEmite_VistoriaQtde->text()));
    }
    // Read again from the box, after any correction above. Zero means nothing is charged, so a
    // service left selected would have no use.
    if (MskCobraVistoria->text().toInt() == 0)
        CmbCod_ServicoVistoria->setCurrentIndex(-1);
}

void FrmCadTipoRequerimento::CmbCod_ServicoVistoria_Click()
{
    // A service needs both a quantity and a starting inspection for the charge. The quantity is
    // tested first because the starting inspection depends on it in turn. Either refusal takes
    // back the choice the user has just made.
    if (MskEmite_VistoriaQtde->text().toInt() == 0) {
        recusaSemQuantidade();
    } else if (MskCobraVistoria->text().toInt() == 0) {
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! É necessário informar se cobra vistoria...!"), caixa::Critico, kDadosOS);
        CmbCod_ServicoVistoria->setCurrentIndex(-1);
    }
}

// ---- questions ----

void FrmCadTipoRequerimento::CmdAdicionar_Click()
{
    // Moves the current question to the end of the right list, so the order of the moves becomes
    // the order of the chosen questions. mostraOS uses it too, setting the current row beforehand.
    // With no current item or with the list disabled it returns without a word, so the list must
    // be enabled before stored questions are loaded.
    QListWidgetItem *it = LstOS_CadVistoria->currentItem();
    if (!it || !LstOS_CadVistoria->isEnabled())
        return;
    auto *novo = new QListWidgetItem(it->text().trimmed(), LstOs_CadVistoriaReq);
    novo->setData(Qt::UserRole, it->data(Qt::UserRole));
    // takeItem only detaches the item and leaves it to the caller, hence the delete. The text and
    // the code have to be copied before this, since the pointer is dead afterwards.
    delete LstOS_CadVistoria->takeItem(LstOS_CadVistoria->row(it));
    // The two choices about where replies are recorded become usable as soon as a question has
    // been chosen.
    cmbGravaRespostaVistoria->setEnabled(true);
    cmbGravaRespostaVistoriaReq->setEnabled(true);
}

void FrmCadTipoRequerimento::CmdRemover_Click()
{
    QListWidgetItem *it = LstOs_CadVistoriaReq->currentItem();
    if (!it || !LstOs_CadVistoriaReq->isEnabled())
        return;
    // Opposite of CmdAdicionar_Click. The question goes to the end of the left list, not to its
    // former place; the loaded order returns with the next carregaPerguntas.
    auto *volta = new QListWidgetItem(it->text(), LstOS_CadVistoria);
    volta->setData(Qt::UserRole, it->data(Qt::UserRole));
    delete LstOs_CadVistoriaReq->takeItem(LstOs_CadVistoriaReq->row(it));
}

void FrmCadTipoRequerimento::cmdSupervisionarOS_Click()
{
    // Explains the option and changes nothing on the form. The same holds for the help on the
    // supervisor box below.
    caixa::MsgBox(u("Após a execução da O.S a mesma não será baixada, apenas irá gravar os dados de execução e depois "
                    "será encaminhada para o painel de SUPERVISÃO DE O.S para que seja feita as devidas observações "
                    "pelos supervisores."),
                  caixa::Informacao, u("Controle de dados"));
}

void FrmCadTipoRequerimento::cmdSupervisor_Click()
{
    caixa::MsgBox(u("Após a execução da O.S a mesma não será baixada, apenas irá gravar os dados de execução e depois "
                    "será encaminhada para o painel de SUPERVISÃO do supervisor selecionado, caso o serviço esteja "
                    "configurado acima para supervisionar ou solicitado supervisão pelo operador em campo."),
                  caixa::Informacao, u("Controle de dados"));
}

// ---- clearing and showing ----

void FrmCadTipoRequerimento::limpaOS()
{
    // Brings the tabs to the state of a new type: boxes blank, counts at 00, lists reloaded and
    // the fields switched on. mostraOS fills in only what a row carries and leaves some widgets
    // alone, for example the material selection of a type with blank materials, so it relies on
    // leftovers having been cleared.
    for (QComboBox *c : {cmbDescGrupoOS, cmbDescSubGrupoOS, CmbEmite_VistoriaCancReq, CmbCod_ServicoVistoria,
                         cmbSupervisor, CmbBloqueia_NovaVistoria, CmbLibera_NovaVistoria, CmbIndefereReq_AoIndeferirOS,
                         cmbGravaRespostaVistoria, cmbGravaRespostaVistoriaReq})
        c->setCurrentIndex(-1);
    LstTipo_OS->clearSelection();
    for (QLineEdit *e : TxtResponsavelExec)
        e->clear();
    for (QLineEdit *e : {TxtCabec_OS, txtComunicadoTitulo})
        e->clear();
    TxtMensagem_OS->clear();
    txtObsCanhotoReq->clear();
    txtComunicadoTexto->clear();
    MskEmite_VistoriaQtde->setText("00");
    MskCobraVistoria->setText("00");
    for (QCheckBox *c : {chkExibirComunicado, chkMateriais_EmBrancoOS, Chkhidrometronovo, Chkleiturahidrometronovo,
                         Chkleituraatualhidrometroantigo, Chkdadosdeveiculos, Chkdadostecnicos})
        c->setChecked(false);
    // setChecked does not run the click handlers, so the state that follows from the two unticked
    // boxes is set by hand: notice fields locked, materials open.
    frmComunicado->setEnabled(false);
    lstMateriaisOS->setEnabled(true);
    // Reloading does more than refresh the entries: it empties the list of chosen questions and
    // drops the selected materials. Both loads query the database, so they run through the guard.
    Protecao p;
    p([&] {
        carregaPerguntas();
        Carrega_Materiais_ListOS();
    });
    cmbEnviaPainelOS->setCurrentText(kNaoOS);
    CmbAlteraEconomiaBaixaOS->setCurrentText(kNaoOS);
    cmbSupervisionarOS->setCurrentText(kNaoOS);
    // Habilita_OS(1) locks the canhoto note, so the note is enabled after it. In the other order a
    // cleared form would come up with the note closed.
    Habilita_OS(1);
    txtObsCanhotoReq->setEnabled(true);
}

void FrmCadTipoRequerimento::escolheGrupo(QComboBox *c, qint64 codigo)
{
    // findData gives -1 for a code not in the box, which leaves the box blank. A stored subgroup
    // of 0 with no entry of that code thus shows as nothing chosen, and colunasOSCaixas writes 0
    // back for it.
    c->setCurrentIndex(c->findData(codigo));
}

void FrmCadTipoRequerimento::mostraOS(const db::Row &r)
{
    // Shows a stored type on the work-order tabs. The fields tied to issuing an order are filled
    // only when emite_os is not N; the SIM/NÃO boxes, supervisor, notice and collector checks are
    // shown in either case. The lists must be loaded beforehand, because sections, materials and
    // questions are found by the codes in their items.
    db::Connection &c = conexao(definicao());
    const qint64 codigo = r.integer("Cod_requerimento");
    txtObsCanhotoReq->setPlainText(r.text("ObsCanhotoReq").trimmed());
    // The OsRevelia family has no canhoto note: it is cleared and locked here, and colunasOSCaixas
    // leaves it out again when collecting the values.
    if (r.text("Tipo").trimmed().toInt() == tr::OsRevelia) {
        txtObsCanhotoReq->clear();
        txtObsCanhotoReq->setEnabled(false);
    }
    // Only N counts as off. An empty value or any other letter is treated as a type that issues
    // orders.
    if (r.text("emite_os").trimmed() == "N") {
        Habilita_OS(2);
    } else {
        // Has to come before the filling: the service box is set only if enabled, and
        // CmdAdicionar_Click moves nothing while the question list is disabled.
        Habilita_OS(1);
        const tr::TipoOS t = tr::leTipoOS(r.text("Tipo_OS"));
        chkMateriais_EmBrancoOS->setChecked(t.emBranco);
        lstMateriaisOS->setEnabled(!t.emBranco);
        for (int i = 0; i < LstTipo_OS->count(); ++i)
            LstTipo_OS->item(i)->setSelected(t.secoes.contains(LstTipo_OS->item(i)->data(Qt::UserRole).toString()));
        // Removes the current row but, through NoUpdate, leaves the selection just restored as it
        // is.
        LstTipo_OS->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        // The selected materials come from a lookup by the type's code, not from the Tipo_OS text.
        // With blank materials the list is locked and there is nothing to select.
        if (!t.emBranco) {
            const QVector<qint64> mats = materiaisTipo(c, codigo);
            for (int i = 0; i < lstMateriaisOS->count(); ++i)
                lstMateriaisOS->item(i)->setSelected(mats.contains(lstMateriaisOS->item(i)->data(Qt::UserRole).toLongLong()));
        }
        // value(i) gives an empty string past the end, so a type with two stored names fills the
        // first two boxes and clears the other two.
        const QStringList nomes = tr::leResponsaveis(r.text("responsavelExec"));
        for (int i = 0; i < 4; ++i)
            TxtResponsavelExec[i]->setText(nomes.value(i).trimmed());
        const tr::Vistoria v = tr::leVistoria(r.text("emite_vistoria"));
        MskEmite_VistoriaQtde->setText(QString::number(v.quantidade).rightJustified(2, '0'));
        CmbEmite_VistoriaCancReq->setCurrentText(v.cancelaReq ? "SIM" : kNaoOS);
        MskCobraVistoria->setText(QString::number(v.cobraAPartir).rightJustified(2, '0'));
        if (CmbCod_ServicoVistoria->isEnabled() && r.integer("cod_servicoVistoria") > 0)
            escolheCodigo(CmbCod_ServicoVistoria, r.integer("cod_servicoVistoria"));
        TxtMensagem_OS->setPlainText(r.text("mensagem_os").trimmed());
        TxtCabec_OS->setText(r.text("cabec_os").trimmed());
        // The reload ends with both boxes blank, so the stored group and subgroup can only be
        // selected after it.
        AtualizaComboGrupoImpressao_OS();
        escolheGrupo(cmbDescGrupoOS, r.integer("origem_os"));
        escolheGrupo(cmbDescSubGrupoOS, r.integer("origem_os_sub"));
        // The stored questions, in their order; one no longer active is not offered.
        for (qint64 q : perguntasTipoOrdem(c, codigo))
            for (int i = 0; i < LstOS_CadVistoria->count(); ++i)
                if (LstOS_CadVistoria->item(i)->data(Qt::UserRole).toLongLong() == q) {
                    // The row is made current because CmdAdicionar_Click acts on the current item.
                    // The break is needed since the move has just shortened the list being walked.
                    // With 3, 5, 7 on the left and 7, 3 stored, the right list ends as 7, 3 and 5
                    // stays on the left.
                    LstOS_CadVistoria->setCurrentRow(i);
                    CmdAdicionar_Click();
                    break;
                }
        // Leaves no question current, so the ">" button does nothing until the user picks one.
        LstOS_CadVistoria->setCurrentRow(-1);
    }
    // Pairs each box with its column and runs for types without an order as well. Through
    // mostraSimNao, a column that holds no S shows as NÃO.
    for (const auto &[caixaSN, coluna] :
         std::initializer_list<std::pair<QComboBox *, const char *>>{{CmbBloqueia_NovaVistoria, "Bloqueia_NovaVistoria"},
                                                                      {CmbLibera_NovaVistoria, "Libera_NovaVistoria"},
                                                                      {CmbIndefereReq_AoIndeferirOS, "IndefereReq_AoIndeferirOS"},
                                                                      {cmbGravaRespostaVistoria, "Resposta_Vistoria"},
                                                                      {cmbGravaRespostaVistoriaReq, "Resposta_Vistoria_ObsReq"},
                                                                      {cmbSupervisionarOS, "supervisionar"},
                                                                      {cmbEnviaPainelOS, "emite_os_autorizacao_supervisor"},
                                                                      {CmbAlteraEconomiaBaixaOS, "Altera_Economia_BaixaOS"}})
        mostraSimNao(caixaSN, r.value(coluna));
    // Zero means no supervisor and leaves the box as it stands. A stored one also enables the box,
    // so the user can change or remove it.
    if (r.integer("cod_supervisor_os") != 0) {
        cmbSupervisor->setEnabled(true);
        escolheCodigo(cmbSupervisor, r.integer("cod_supervisor_os"));
    }
    const bool comunicado = r.text("ExibeComunicado").trimmed() == "S";
    // Because setChecked does not reach chkExibirComunicado_Click, the frame is switched on or off
    // here as well.
    chkExibirComunicado->setChecked(comunicado);
    frmComunicado->setEnabled(comunicado);
    txtComunicadoTitulo->setText(r.text("TituloComunicado").trimmed().toUpper());
    txtComunicadoTexto->setPlainText(r.text("TextoComunicado").toUpper());
    // With the collector not in use its tab is hidden and the boxes are not filled.
    // colunasOSCaixas makes the same test before it reads them.
    if (coletorEmUso()) {
        const tr::ValidaColetor v = tr::leValidaColetor(r.text("validacampos_coletor"));
        Chkhidrometronovo->setChecked(v.hidrometroNovo);
        Chkleiturahidrometronovo->setChecked(v.leituraNova);
        Chkleituraatualhidrometroantigo->setChecked(v.leituraAntiga);
        Chkdadosdeveiculos->setChecked(v.veiculos);
        Chkdadostecnicos->setChecked(v.dadosTecnicos);
    }
    CmbIndefereReq_AoIndeferirOS->setEnabled(r.text("emite_os").trimmed() != "N");
}

// ---- saving ----

QVector<tr::Coluna> FrmCadTipoRequerimento::colunasOSCaixas() const
{
    // Collects the work-order columns from the widgets as name and value pairs and writes nothing
    // itself. The codes of the selected materials and the chosen questions are not among the
    // pairs; of the materials, only whether any is selected goes into Tipo_OS.
    QStringList secoes;
    for (int i = 0; i < LstTipo_OS->count(); ++i)
        if (LstTipo_OS->item(i)->isSelected())
            secoes << LstTipo_OS->item(i)->data(Qt::UserRole).toString();
    const bool branco = chkMateriais_EmBrancoOS->isChecked();
    const bool materiais = !lstMateriaisOS->selectedItems().isEmpty();
    QStringList nomes;
    for (const QLineEdit *e : TxtResponsavelExec)
        nomes << e->text();
    tr::Vistoria v;
    v.quantidade = MskEmite_VistoriaQtde->text().trimmed().toInt();
    v.cancelaReq = CmbEmite_VistoriaCancReq->currentText() == "SIM";
    v.cobraAPartir = MskCobraVistoria->text().trimmed().toInt();
    // A blank group box is saved as kGrupoImpressaoPadrao, a blank subgroup as 0. Only the group
    // has a default to fall back on.
    const qint64 grupo = cmbDescGrupoOS->currentIndex() >= 0 ? cmbDescGrupoOS->currentData().toLongLong()
                                                             : kGrupoImpressaoPadrao;
    const qint64 sub = cmbDescSubGrupoOS->currentIndex() >= 0 ? cmbDescSubGrupoOS->currentData().toLongLong() : 0;
    const bool comunicado = chkExibirComunicado->isChecked();
    // Starts from the value carried in os_ and replaces it only while the collector is in use.
    // Otherwise the hidden boxes, which were not filled from the row, would overwrite the stored
    // checks with unticked ones.
    QVariant coletor = valorOSTipo(os_, "validacampos_coletor");
    if (coletorEmUso())
        coletor = tr::montaValidaColetor({Chkhidrometronovo->isChecked(), Chkleiturahidrometronovo->isChecked(),
                                          Chkleituraatualhidrometroantigo->isChecked(), Chkdadosdeveiculos->isChecked(),
                                          Chkdadostecnicos->isChecked()});
    const QString obs = familia() == tr::OsRevelia ? QString() : txtObsCanhotoReq->toPlainText().trimmed();
    // With the notice unticked, its title and text go out as empty strings whatever the boxes
    // still hold. The last column, origem_os_vist, has no widget on these tabs, so its value is
    // passed through from os_.
    return {{"Tipo_OS", tr::montaTipoOS({secoes, materiais, branco})},
            {"responsavelExec", tr::montaResponsaveis(nomes)},
            {"emite_os_autorizacao_supervisor", primeiraLetra(cmbEnviaPainelOS, "N")},
            {"Altera_Economia_BaixaOS", primeiraLetra(CmbAlteraEconomiaBaixaOS, "N")},
            {"cabec_os", TxtCabec_OS->text().trimmed()},
            {"mensagem_os", TxtMensagem_OS->toPlainText().trimmed()},
            {"ObsCanhotoReq", obs},
            {"origem_os", grupo},
            {"origem_os_sub", sub},
            {"ExibeComunicado", comunicado ? "S" : "N"},
            {"TituloComunicado", naoNulo(comunicado ? txtComunicadoTitulo->text().trimmed().toUpper() : QString())},
            {"TextoComunicado", naoNulo(comunicado ? txtComunicadoTexto->toPlainText().trimmed() : QString())},
            {"emite_vistoria", tr::montaVistoria(v)},
            {"cod_servicoVistoria", codigoEscolhido(CmbCod_ServicoVistoria)},
            {"Bloqueia_NovaVistoria", simOuNao(CmbBloqueia_NovaVistoria)},
            {"Libera_NovaVistoria", simOuNao(CmbLibera_NovaVistoria)},
            {"IndefereReq_AoIndeferirOS", simOuNao(CmbIndefereReq_AoIndeferirOS)},
            {"Resposta_Vistoria", simOuNao(cmbGravaRespostaVistoria)},
            {"Resposta_Vistoria_ObsReq", simOuNao(cmbGravaRespostaVistoriaReq)},
            {"supervisionar", primeiraLetra(cmbSupervisionarOS, "N")},
            {"cod_supervisor_os", cmbSupervisor->currentIndex() >= 0 ? codigoEscolhido(cmbSupervisor) : 0},
            {"validacampos_coletor", coletor},
            {"origem_os_vist", valorOSTipo(os_, "origem_os_vist")}};
}

// ---- print groups ----

void FrmCadTipoRequerimento::AtualizaComboGrupoImpressao_OS()
{
    // Both blockers last until the method returns, so neither the rebuild nor the final blanking
    // is announced as a change of choice. Both boxes end with nothing chosen; a choice wanted
    // afterwards has to be made again with escolheGrupo.
    const QSignalBlocker b1(cmbDescGrupoOS), b2(cmbDescSubGrupoOS);
    cmbDescGrupoOS->clear();
    cmbDescSubGrupoOS->clear();
    // Type G goes to the group box and any other type to the subgroup box. The code is kept as
    // item data, which is what escolheGrupo searches and the save reads.
    for (const GrupoImpressao &g : gruposImpressao(conexao(definicao())))
        (g.tipo == "G" ? cmbDescGrupoOS : cmbDescSubGrupoOS)->addItem(linhaGrupo(g.codigo, g.descricao), g.codigo);
    // A combo box selects its first entry by itself when filled from empty. Without these two
    // lines that first group would look like the user's choice and be saved as such.
    cmbDescGrupoOS->setCurrentIndex(-1);
    cmbDescSubGrupoOS->setCurrentIndex(-1);
}

void FrmCadTipoRequerimento::cmdAdicionaDescricaoGrupoOS_Click(int indice)
{
    // Renames the selected group or creates a new one, for groups and subgroups alike. With an
    // entry selected the user is asked which: Cancel leaves, Yes renames, No creates. With nothing
    // selected there is nothing to rename, and it goes straight to the new description.
    const bool sub = indice == 1;
    QComboBox *box = sub ? cmbDescSubGrupoOS : cmbDescGrupoOS;
    const int escolhido = box->currentIndex();
    bool altera = false;
    if (escolhido >= 0) {
        const QString pergunta = sub ? u("Deseja alterar a descrição selecionada ou cadastrar um novo subgrupo ?")
                                     : u("Deseja alterar a descrição selecionada ou cadastrar um novo grupo ?");
        const int r = caixa::MsgBox(pergunta + "\r\n" + "SIM - Alterar" + "\r\n" + u("NÃO - cadastrar"),
                                    3 + caixa::Pergunta, kDadosOS);
        if (r == caixa::Cancel)
            return;
        altera = r == caixa::Yes;
    }
    const QString resposta =
        caixa::InputBox(u("Digite a nova descrição: ") + "\r\n" + u("(Até 50 caracteres)"),
                        sub ? "Cadastra subgrupo de OS" : "Cadastra grupo de OS");
    if (resposta.isEmpty())
        return; // cancelled
    // Only the checked name in nome is used from here on, not the raw reply. A refused description
    // ends the action before anything is written.
    const std::optional<QString> nome = nomeGrupoValido(resposta);
    if (!nome) {
        caixa::MsgBox(u("Descrição inválida!"), caixa::Critico, kDadosOS);
        return;
    }
    Protecao p;
    if (altera) {
        // The code is read before the reload, which clears the box and makes the remembered index
        // meaningless. Afterwards the entry is found again by that code, wherever it now stands in
        // the list.
        const qint64 codigo = box->itemData(escolhido).toLongLong();
        p([&] {
            renomeiaGrupoImpressao(conexao(definicao()), codigo, *nome);
            AtualizaComboGrupoImpressao_OS();
        });
        escolheGrupo(box, codigo);
        // The held type takes the renamed group at once.
        if (temLinha() && editando()) {
            // Applies only to a type being edited. The group selected in the box may differ from
            // the one stored in the type, so the renamed code is written to the type's row too.
            // The key is built first and passed to segura at the end.
            const QString chave = definicao().chave(linhaLida().text("Descricao"), true);
            ProtegeCarga(p, [&] {
                db::Reserva *r = reserva();
                {
                    // The hold's own write, re-read through it: a hold lost
                    // since writes only over the row as taken.
                    db::Transaction t(r->conexao());
                    // An empty result means the row is no longer there as it was taken. The
                    // exception leaves before the UPDATE and the commit, so the type is not
                    // written.
                    if (r->releTomadas(r->conexao()).isEmpty())
                        throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
                    r->conexao().exec("UPDATE " + tabReq(r->conexao(), "Tipo_Requerimento") + " SET " +
                                          (sub ? "origem_os_sub" : "origem_os") + " = ? WHERE Cod_requerimento = ?",
                                      {codigo, codigoMostrado()});
                    t.commit();
                }
                // The inner block has ended by now, so the transaction is committed and its object
                // gone before the hold is confirmed and the row is taken again under the key built
                // above.
                r->confirma();
                segura(*r, definicao(), chave);
            }, [this] { Ve_se_existe(); }, kDadosOS);
        }
        return;
    }
    qint64 codigo = 0;
    // A failed insert leaves here. That keeps it apart from the next test, where a code still at 0
    // after a successful call means that no number was free, which has its own message.
    if (!p([&] { codigo = insereGrupoImpressao(conexao(definicao()), sub ? "S" : "G", *nome); }))
        return;
    if (codigo == 0) {
        caixa::MsgBox(u("Não há mais códigos livres para grupos de impressão (até 99). Verifique...!"), caixa::Critico,
                      kDadosOS);
        return;
    }
    p([&] { AtualizaComboGrupoImpressao_OS(); });
    // Selects the new entry in the box only. Unlike the rename above, the type's row is not
    // touched; the code reaches it through colunasOSCaixas when the type is saved.
    escolheGrupo(box, codigo);
}

void FrmCadTipoRequerimento::cmdExcluiGrupoOS_Click(int indice)
{
    // Deletes the selected group or subgroup unless it is in use. Two results are kept apart: p
    // tells whether the call went through, and excluido whether the group was really deleted. Only
    // a completed call that deleted nothing brings up the in-use message.
    const bool sub = indice == 1;
    QComboBox *box = sub ? cmbDescSubGrupoOS : cmbDescGrupoOS;
    if (box->currentIndex() < 0)
        return;
    const qint64 codigo = box->currentData().toLongLong();
    bool excluido = false;
    Protecao p;
    if (!p([&] { excluido = excluiGrupoImpressao(conexao(definicao()), codigo, sub); }))
        return;
    if (!excluido) {
        caixa::Beep();
        caixa::MsgBox(sub ? u("O subgrupo selecionado está em uso e não pode ser excluído. Verifique...!")
                          : u("O grupo selecionado está em uso e não pode ser excluído. Verifique...!"),
                      caixa::Critico, kDadosOS);
        return;
    }
    p([&] { AtualizaComboGrupoImpressao_OS(); });
    // The deleted entry was the chosen one, so while a type is being edited the box goes back to
    // the code in the row as read. If that code is not in the list, the box stays blank.
    if (temLinha() && editando())
        escolheGrupo(box, linhaLida().integer(sub ? "origem_os_sub" : "origem_os"));
}

} // namespace rq::registers
