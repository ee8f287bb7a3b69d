/*
 * Lets the user choose filters for a listing of requests and prints the rows that match. The
 * constructor builds the controls and fills their lists; filtros() later turns the controls into
 * one Filtros value, the only form in which the checks and queries see them. CmdImprimir_Click
 * carries that value through the run, and each database or report step goes through a Protecao
 * call whose result can stop or change what follows. Losing activation closes the window, and
 * fechando_ tells the event handlers that this has begun, so that they start nothing more.
 */
#include "finance/reports/frmimprequerimentos.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/validacao.h"
#include "common/estado/estado.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::listagem {

namespace {
const QString kJanela = "FrmImpRequerimentos";
const QString kDados = "Controle de Dados";

// A blank mask reads as "//" and 31/02/2024 names no real day; both give nullopt, so the caller
// can't tell an empty box from a wrong date.
std::optional<QDate> dia(const QLineEdit *t)
{
    const QDate d = QDate::fromString(t->text().trimmed(), "dd/MM/yyyy");
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// A month stands for its first day: "03/2024" is read as 01/03/2024. "13/2024" or a blank mask
// doesn't parse and gives nullopt.
std::optional<QDate> mes(const QLineEdit *t)
{
    const QDate d = QDate::fromString("01/" + t->text().trimmed(), "dd/MM/yyyy");
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// Index -1 means that nothing is chosen and gives nullopt, which keeps "no filter" apart from a
// real code 0.
std::optional<int> codigo(const QComboBox *c)
{
    return c->currentIndex() < 0 ? std::nullopt : std::optional(c->currentData().toInt());
}
} // namespace

// The object names matter beyond styling: CmdImprimir_Click finds the control to focus by name.
// The lists and the masked boxes made by the two helpers also get this window's event filter, on
// which the Delete key and the date checks depend.
FrmImpRequerimentos::FrmImpRequerimentos()
{
    setObjectName(kJanela);
    setWindowTitle(" Listagem dos requerimentos");
    setAttribute(Qt::WA_DeleteOnClose);
    auto lista = [this](const char *nome) {
        auto *c = new QComboBox(this);
        c->setObjectName(nome);
        c->installEventFilter(this);
        return c;
    };
    // Dates and months take the digits only; the mask places them.
    auto caixa = [this](const char *nome, const char *mascara = "99/99/9999") {
        auto *t = new QLineEdit(this);
        t->setObjectName(nome);
        t->setInputMask(mascara);
        t->installEventFilter(this);
        return t;
    };
    CmbSituacao = lista("CmbSituacao");
    CmbOrdemImpressao = lista("CmbOrdemImpressao");
    CmbLogradouro = lista("CmbLogradouro");
    CmbBairro = lista("CmbBairro");
    cmbMunicipio = lista("cmbMunicipio");
    cmbNatureza = lista("cmbNatureza");
    MskDtReq_inicial = caixa("MskDtReq_inicial");
    MskDtReq_final = caixa("MskDtReq_final");
    MskDtRef_Inicial = caixa("MskDtRef_Inicial", "99/9999");
    MskDtRef_Final = caixa("MskDtRef_Final", "99/9999");
    MskDtVenc_inicial = caixa("MskDtVenc_inicial");
    MskDtVenc_Final = caixa("MskDtVenc_Final");
    MskDataAgOSInicial = caixa("MskDataAgOSInicial");
    MskDataAgOSFinal = caixa("MskDataAgOSFinal");
    LblDataAgendamentoOS = new QLabel("Por data agenda OS:", this);
    LblDataAgendamentoOS->setObjectName("LblDataAgendamentoOS");
    LstTipo_Requerimento = new QListWidget(this);
    LstTipo_Requerimento->setObjectName("LstTipo_Requerimento");
    LstTipo_Requerimento->setSelectionMode(QAbstractItemView::MultiSelection);
    chkDetalhar = new QCheckBox(QString::fromUtf8("Detalhar serviços/taxas/materiais:"), this);
    chkDetalhar->setObjectName("chkDetalhar");
    CmdImprimir = new QPushButton("I&mprimir", this);
    CmdImprimir->setObjectName("CmdImprimir");
    CmdFinalizar = new QPushButton("Sai&r", this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    for (QPushButton *b : {CmdImprimir, CmdFinalizar})
        b->setAutoDefault(true);
    QFont fixa("Courier New");
    // The style hint makes Qt choose another fixed-pitch font where Courier New is not installed.
    fixa.setStyleHint(QFont::TypeWriter);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbSituacao, CmbLogradouro, CmbBairro, cmbMunicipio,
                                                        cmbNatureza, LstTipo_Requerimento})
        w->setFont(fixa);

    auto *g = new QGridLayout;
    int l = 0;
    // Adds one grid row and moves l on. With a second control the row becomes a range, "a"
    // standing between the two; a label passed in lbl is used as it is and rotulo is then ignored.
    auto par = [&](const QString &rotulo, QWidget *a, QWidget *b = nullptr, QLabel *lbl = nullptr) {
        g->addWidget(lbl ? lbl : new QLabel(rotulo, this), l, 0);
        g->addWidget(a, l, 1);
        if (b) {
            g->addWidget(new QLabel("a", this), l, 2);
            g->addWidget(b, l, 3);
        }
        ++l;
    };
    par(QString::fromUtf8("Situação atual:"), CmbSituacao);
    par(QString::fromUtf8("Ordem de impressão:"), CmbOrdemImpressao);
    par("Por data do req.:", MskDtReq_inicial, MskDtReq_final);
    par(QString::fromUtf8("Por referência do req.:"), MskDtRef_Inicial, MskDtRef_Final);
    par("Por vencimento:", MskDtVenc_inicial, MskDtVenc_Final);
    par({}, MskDataAgOSInicial, MskDataAgOSFinal, LblDataAgendamentoOS);
    par("Logradouro:", CmbLogradouro);
    par("Bairro:", CmbBairro);
    par(QString::fromUtf8("Município:"), cmbMunicipio);
    par("Tipo requerimento:", LstTipo_Requerimento);
    par("Por Natureza (Ped Lig)", cmbNatureza);
    g->addWidget(chkDetalhar, l++, 0, 1, 4);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdImprimir);
    botoes->addWidget(CmdFinalizar);
    auto *corpo = new QVBoxLayout(this);
    corpo->addLayout(g);
    corpo->addLayout(botoes);
    resize(900, 640);

    connect(CmdImprimir, &QPushButton::clicked, this, &FrmImpRequerimentos::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmImpRequerimentos::CmdFinalizar_Click);
    connect(LstTipo_Requerimento, &QListWidget::itemClicked, this, &FrmImpRequerimentos::LstTipo_Requerimento_Click);
    if (QMdiArea *area = areaMdi())
        connect(area, &QMdiArea::subWindowActivated, this, &FrmImpRequerimentos::outraAtiva);
    EncheCombo_Lista();
    cmbNatureza->setEnabled(false);
}

FrmImpRequerimentos::~FrmImpRequerimentos() = default;

// The situations, print orders and natures are filled outside the guarded call, so they are there
// even if the database fails. Inside it an error skips the lists that were still to be read; the
// result is not checked and the window opens anyway.
void FrmImpRequerimentos::EncheCombo_Lista()
{
    for (int i = 0; i < Situacoes().size(); ++i)
        CmbSituacao->addItem(LinhaSituacao(i), i);
    CmbSituacao->setCurrentIndex(-1);
    CmbOrdemImpressao->addItems(Ordens());
    CmbOrdemImpressao->setCurrentIndex(0);
    Protecao p;
    p([&] {
        const Estado &e = estado();
        for (const Item &i : Logradouros(*e.Conexao_Contas))
            CmbLogradouro->addItem(i.texto, i.codigo);
        for (const Item &i : Bairros(*e.Conexao_Contas))
            CmbBairro->addItem(i.texto, i.codigo);
        for (const Item &i : Municipios(*e.Conexao_Contas))
            cmbMunicipio->addItem(i.texto, i.codigo);
        for (const Item &i : TiposRequerimento(*e.Conexao_Requerimento)) {
            auto *item = new QListWidgetItem(i.texto, LstTipo_Requerimento);
            item->setData(Qt::UserRole, i.codigo);
        }
    });
    // Qt selects the first entry when items are added to an empty combo box. Without this reset,
    // filtros() would restrict the listing to the first street, district and town.
    for (QComboBox *c : {CmbLogradouro, CmbBairro, cmbMunicipio})
        c->setCurrentIndex(-1);
    cmbNatureza->addItem(LinhaNatureza(QString::fromUtf8("Água"), 'A'), QString("A"));
    cmbNatureza->addItem(LinhaNatureza("Esgoto", 'E'), QString("E"));
    cmbNatureza->addItem(LinhaNatureza(QString::fromUtf8("Água/Esgoto"), '2'), QString("2"));
    cmbNatureza->setCurrentIndex(-1);
}

// Works out the state of cmbNatureza from the whole selection, not just from the clicked item: one
// selected type starting with "PED LIG" is enough to enable it. Each click also drops the nature
// already chosen, so it must be picked after the types.
void FrmImpRequerimentos::LstTipo_Requerimento_Click()
{
    cmbNatureza->setCurrentIndex(-1);
    bool pedLig = false;
    for (QListWidgetItem *i : LstTipo_Requerimento->selectedItems())
        pedLig = pedLig || i->text().startsWith("PED LIG");
    cmbNatureza->setEnabled(pedLig);
}

Filtros FrmImpRequerimentos::filtros() const
{
    Filtros f;
    f.situacao = CmbSituacao->currentIndex();
    f.logradouro = codigo(CmbLogradouro);
    f.bairro = codigo(CmbBairro);
    f.municipio = codigo(cmbMunicipio);
    f.textoLogradouro = CmbLogradouro->currentText();
    f.textoMunicipio = cmbMunicipio->currentText();
    f.dataReq = {dia(MskDtReq_inicial), dia(MskDtReq_final)};
    f.referencia = {mes(MskDtRef_Inicial), mes(MskDtRef_Final)};
    f.vencimento = {dia(MskDtVenc_inicial), dia(MskDtVenc_Final)};
    f.agendamento = {dia(MskDataAgOSInicial), dia(MskDataAgOSFinal)};
    // Walking the list by row keeps the codes in list order. Each selected code is kept in tipos,
    // but textoTipo is overwritten each time: with rows 2 and 5 selected it ends with the text of
    // row 5.
    for (int i = 0; i < LstTipo_Requerimento->count(); ++i)
        if (LstTipo_Requerimento->item(i)->isSelected()) {
            f.tipos << LstTipo_Requerimento->item(i)->data(Qt::UserRole).toInt();
            f.textoTipo = LstTipo_Requerimento->item(i)->text();
        }
    // A disabled list must not filter, so the nature counts only while a fitting type is selected.
    // at(0) needs a non-empty string, which the three fixed entries provide.
    if (cmbNatureza->isEnabled() && cmbNatureza->currentIndex() >= 0)
        f.natureza = cmbNatureza->currentData().toString().at(0);
    f.detalhar = chkDetalhar->isChecked();
    return f;
}

void FrmImpRequerimentos::CmdImprimir_Click()
{
    // Cleared before the checks, so a refused, cancelled or failed run doesn't leave the text of
    // an earlier listing behind.
    impresso_.clear();
    const Filtros f = filtros();
    const Recusa rec = VerificacaoInicial(f);
    if (!rec.mensagem.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(rec.mensagem, caixa::Critico, kDados);
        // rec.foco is an object name, so it has to match one set in the constructor. The empty
        // test is needed because findChild with a null name matches any child widget.
        if (auto *w = findChild<QWidget *>(rec.foco); w && !rec.foco.isEmpty())
            w->setFocus();
        return;
    }
    const Estado &e = estado();
    db::Connection &req = *e.Conexao_Requerimento;
    Selecao s;
    QVector<Linha> linhas;
    Protecao p;
    bool ok;
    {
        // The inner block ends the Ampulheta before the destination question opens. DefineFiltros
        // has to run first, since ImprimeRelat takes its result.
        Ampulheta ampulheta;
        ok = p([&] {
            s = DefineFiltros(req, f);
            linhas = ImprimeRelat(req, *e.Conexao_Contas, f, s);
        });
    }
    // DefineFiltros may settle on another situation than the one chosen, and the combo box is then
    // made to show it. This comes before the test of ok, so it also happens when only the
    // gathering of the rows failed.
    if (s.situacao != f.situacao && s.situacao >= 0)
        CmbSituacao->setCurrentIndex(s.situacao);
    if (!ok)
        return;
    bool imprimiu = false;
    // With no rows there is no question, no lock and no report, but the audit entry and the
    // closing message still follow.
    if (!linhas.isEmpty()) {
        const int destino = Pergunta_DestinoImpressao();
        if (destino < 0)
            return; // cancelled: no audit, no message
        std::unique_ptr<db::Reserva> trava;
        Ampulheta ampulheta;
        if (!p([&] { trava = SeguraTabelaTrabalho(req, "ctrl_temporarioreq"); }))
            return;
        // The report reads its rows from TEMPORARIOREQ, not from linhas, so Grava has to come
        // first and trava must live until PrintReport is done. The text is taken last, so an error
        // on the way leaves impresso_ empty.
        imprimiu = p([&] {
            Grava(req, linhas);
            RptPrint.Reset();
            // The heading goes between single quotes in the formula below, so a quote inside it is
            // doubled: D'AVILA becomes D''AVILA. Left single, it would end the literal early.
            const QString cabec = QString(s.cabec).replace("'", "''");
            if (f.detalhar) {
                RptPrint.setReportFileName(e.DirExe_Requerimento + "/CadRequerimentosDetalhado.rpt");
            } else {
                RptPrint.setReportFileName(e.DirExe_Requerimento + "/CadRequerimentos.rpt");
                // Settings now go to the named subreport, which numbers its own tables from 0. The
                // main report has to be selected again before the shared settings below, or its
                // formula, sort fields and tables would land in the subreport.
                RptPrint.setSubreportToChange("DadosAdicionaisUsuario11");
                RptPrint.setSelectionFormula(
                    "{DadosAdicionaisUsuario11.Num_Requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
                    "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento} and "
                    "{DadosAdicionaisUsuario11.Tipo_reg} = 2");
                RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "DADOSADICIONAISUSUARIO11"));
                Conecta_Relatorio(RptPrint);
                // Its link to the request is the template's own selection.
                RptPrint.setSubreportToChange("vDtOS_exec");
                RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "OS"));
                Conecta_Relatorio(RptPrint);
                RptPrint.setSubreportToChange("");
            }
            RptPrint.setFormula(1, "Cabec = '" + cabec + "'");
            // CamposOrdem must return at least three fields and follow the order of Ordens(),
            // because only the position in the list links them. The Delete key does not clear this
            // combo box, unlike the four filter lists.
            const QStringList ordem = CamposOrdem(CmbOrdemImpressao->currentIndex());
            for (int i = 0; i < 3; ++i)
                RptPrint.setSortField(i, ordem[i]);
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "REQUERIMENTO"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BAIRRO"));
            RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Contas, "LOGRADOURO"));
            RptPrint.setDataFile(3, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
            RptPrint.setDataFile(4, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            RptPrint.setDataFile(5, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
            Conecta_Relatorio(RptPrint);
            RptPrint.setDestination(destino);
            RptPrint.PrintReport();
            impresso_ = RptPrint.ultimoDocumento().texto();
        });
        try {
            trava.reset();
        } catch (...) {
            // A lease left behind expires by itself.
        }
    }
    // Reached by runs without rows and by runs whose print failed too; a refusal, a cancelled
    // question or a lock not obtained has returned earlier.
    Grava_Auditoria("0", "7", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), " ", "0",
                    "N", operadorAuditoria(), e.NomeExecutavel, kJanela);
    caixa::Beep();
    caixa::MsgBox(imprimiu ? QString::fromUtf8("Término da impressão.") : QString("Nenhum registro para a impressão."),
                  caixa::Informacao, kDados);
    CmdImprimir->setFocus();
}

void FrmImpRequerimentos::CmdFinalizar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Checks a box only once it holds a digit, so a half-typed date is checked but a blank one may be
// left. The scheduling dates go through Valida_Data and get the focus back when refused. The other
// boxes show a message and are emptied, with the focus left where the user moved it; months are
// tested with mes(), so 13/2024 is refused.
void FrmImpRequerimentos::MskData_LostFocus(QLineEdit *caixaTexto)
{
    const QString t = caixaTexto->text().trimmed();
    // An untouched mask holds only its separators.
    if (!t.contains(QRegularExpression("[0-9]")))
        return;
    const bool mensal = caixaTexto == MskDtRef_Inicial || caixaTexto == MskDtRef_Final;
    if (caixaTexto == MskDataAgOSInicial || caixaTexto == MskDataAgOSFinal) {
        QString texto = t;
        if (!Valida_Data(texto, true, false, true)) {
            caixaTexto->clear();
            caixaTexto->setFocus();
        }
        return;
    }
    const bool valido = mensal ? mes(caixaTexto).has_value() : dia(caixaTexto).has_value();
    if (!valido) {
        caixa::MsgBox(QString::fromUtf8("Data inválida. Verifique...!"), caixa::Critico, kDados);
        caixaTexto->clear();
    }
}

bool FrmImpRequerimentos::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete &&
        (o == CmbSituacao || o == CmbLogradouro || o == CmbBairro || o == cmbMunicipio))
        static_cast<QComboBox *>(o)->setCurrentIndex(-1);
    if (e->type() == QEvent::FocusOut && !fechando_) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening a context menu or switching to another window also sends FocusOut, though the
        // user hasn't finished with the field. Checking then could clear a date still being typed.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            if (auto *t = qobject_cast<QLineEdit *>(o))
                MskData_LostFocus(t);
    }
    return QWidget::eventFilter(o, e);
}

// The signal also comes with null when no inner window is active, and for this window's own
// activation; neither may close it. Closing activates a neighbour and so brings the signal again,
// which fechando_ stops.
void FrmImpRequerimentos::outraAtiva(QMdiSubWindow *s)
{
    if (s && s->widget() != this && parentWidget() && !fechando_)
        CmdFinalizar_Click();
}

// Does the work of outraAtiva for a window without a parent, where that slot does nothing. Losing
// activation is the trigger; isVisible() leaves out a window not yet shown or already hidden.
void FrmImpRequerimentos::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible() && !isActiveWindow() && !fechando_)
        close();
    QWidget::changeEvent(e);
}

// The flag has to be set before the window goes away: closing moves the focus, and eventFilter
// would otherwise check a half-typed date and open a message box.
void FrmImpRequerimentos::closeEvent(QCloseEvent *e)
{
    fechando_ = true;
    QWidget::closeEvent(e);
}

} // namespace rq::listagem
