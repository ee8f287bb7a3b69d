/*
 * Builds and runs the screen that sends requests to the consumption accounts database and prints
 * their forms. Opening builds the widgets, then Form_Load reads the control row and decides
 * whether the transfer tab is offered or only printing remains. A transfer packs a query, its
 * binds and some callbacks into an InicioTransf and hands it to a separate window, which can call
 * back here to print what it registered. Printing copies the choices of the screen into the member
 * impressao, takes a temporary block, runs one of four reports and releases the block. Closing
 * releases the block again and stores one checkbox for the next opening.
 */
#include "transfer/frmdadosparacontaseconsumo.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::transf {

namespace {

// Serves as the key under which the window is kept and as its object name, which CmdImprimir_Click
// also passes to the audit record.
const char *kNomeTelaTransf = "FrmDadosParaContaseConsumo";
const char *kTituloTelaTransf = "Controle de Dados";

// A QPointer turns null by itself when the window is deleted, so aberta() then returns null and
// not a dangling pointer.
QPointer<FrmDadosParaContaseConsumo> gTelaTransf;

// The digits of a box; its mask characters are display only.
QString digitosTelaTransf(const QLineEdit *c)
{
    QString d;
    // With an input mask text() drops the blanks but keeps the separators: an empty date box reads
    // "//". Testing the text itself for emptiness would therefore not work, and callers test this
    // result instead.
    for (QChar ch : c->text())
        if (ch.isDigit())
            d += ch;
    return d;
}

void mensagemTelaTransf(const QString &texto, int estilo = caixa::Critico)
{
    caixa::MsgBox(texto, estilo, u(kTituloTelaTransf));
}

// "000012.052024-7" of 13 digits.
QString formataRequerimento(const QString &d) { return d.left(6) + "." + d.mid(6, 6) + "-" + d.mid(12, 1); }

} // namespace

// Selects the requests for a general transfer. The text carries no placeholders, so the caller
// leaves SQLBinds untouched, and the optional condition has to be added before the ORDER BY that
// closes the statement.
QString SelecaoGeralTransf(bool desconsiderarPedLigacao)
{
    // A transferred request keeps its state with mark "S": the run passes
    // over it (and over one without a mark) once it has held it, so the
    // years of them are left out here, by the index of the ones left.
    // Every other mark, of any case or blanks, still goes to the run's own
    // check of the row it holds.
    QString sql = "SELECT * FROM Requerimento WHERE Situacao <= 5 AND ArqGeradoContasConsumo <> 'S'";
    // The box leaves connection requests out, as its caption says.
    if (desconsiderarPedLigacao)
        sql += " AND tipo_requerimento NOT IN (SELECT cod_requerimento FROM tipo_requerimento WHERE tipo = 1)";
    return sql + " ORDER BY data_ref_requerimento, num_requerimento";
}

FrmDadosParaContaseConsumo *FrmDadosParaContaseConsumo::Abre()
{
    // The lambda is only the way to make a window; janelaMantida is given the name so that one
    // already kept can be found. The global pointer is refreshed on each opening.
    auto *f = janelaMantida<FrmDadosParaContaseConsumo>(kNomeTelaTransf, [] { return new FrmDadosParaContaseConsumo(); });
    gTelaTransf = f;
    mostraJanela(f);
    return f;
}

FrmDadosParaContaseConsumo *FrmDadosParaContaseConsumo::aberta() { return gTelaTransf; }

FrmDadosParaContaseConsumo::FrmDadosParaContaseConsumo()
{
    setObjectName(kNomeTelaTransf);
    setWindowTitle(u(" Enviar dados para o setor 'Ruvado v Eroriza'"));
    // Closing also deletes the object, which is why closeEvent must save the state and drop the
    // window from the kept ones.
    setAttribute(Qt::WA_DeleteOnClose);
    montaJanela();
    // Has to come after montaJanela, as it sets captions, tabs and checks on widgets made there.
    Form_Load();
}

FrmDadosParaContaseConsumo::~FrmDadosParaContaseConsumo()
{
    // Covers a window destroyed without a close event. The child widgets still exist at this
    // point, since the QWidget destructor deletes them later, so Form_Unload can still read the
    // checkbox.
    if (!descarregada_)
        Form_Unload();
}

void FrmDadosParaContaseConsumo::montaJanela()
{
    auto opcao = [](QRadioButton *&o, QWidget *pai, const char *nome, const char *texto) {
        o = new QRadioButton(u(texto), pai);
        o->setObjectName(nome);
    };
    auto marca = [](QCheckBox *&c, QWidget *pai, const char *nome, const char *texto) {
        c = new QCheckBox(u(texto), pai);
        c->setObjectName(nome);
    };
    // The boxes take digits only; the mask ("#" a digit) places them.
    auto caixaTexto = [this](QLineEdit *&c, QWidget *pai, const char *nome, const char *mascara) {
        c = new QLineEdit(pai);
        c->setObjectName(nome);
        // In a Qt mask "9" stands for a required digit. While digits are missing, QLineEdit does
        // not emit editingFinished, but the focus event still arrives; the filter installed below
        // uses it, so short input reaches the LostFocus handlers and can be padded.
        c->setInputMask(QString::fromLatin1(mascara).replace('#', '9'));
        c->installEventFilter(this);
    };
    auto botao = [](QPushButton *&b, QWidget *pai, const char *nome, const char *texto) {
        b = new QPushButton(u(texto), pai);
        b->setObjectName(nome);
    };

    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");

    auto *transferir = new QWidget(Tabela);
    opcao(OptGeral, transferir, "OptGeral", "Geral");
    opcao(OptPorRequerimento, transferir, "OptPorRequerimento", "Por requerimento:");
    caixaTexto(MskNum_Requerimento, transferir, "MskNum_Requerimento", "######.######-#");
    botao(CmdTransfDados, transferir, "CmdTransfDados", "&Transf. dados");
    marca(ChkDesconsiderarCritica, transferir, "ChkDesconsiderarCritica",
          "Desconsiderar crítica de período leitura. (Fech. mensal)");
    marca(ChkDesconsiderarPedLigacao, transferir, "ChkDesconsiderarPedLigacao", "Desconsiderar pedido de ligação");
    // Radio buttons exclude each other among those of the same parent. This pair and the four
    // print options have different parents, so each group keeps its own choice, and
    // CmdTransfDados_Click can take "not OptGeral" as "by request".
    OptGeral->setChecked(true);
    auto *g0 = new QGridLayout(transferir);
    g0->addWidget(OptGeral, 0, 0);
    g0->addWidget(OptPorRequerimento, 1, 0);
    g0->addWidget(MskNum_Requerimento, 1, 1);
    g0->addWidget(ChkDesconsiderarCritica, 2, 0, 1, 2);
    g0->addWidget(ChkDesconsiderarPedLigacao, 3, 0, 1, 2);
    g0->addWidget(CmdTransfDados, 4, 1, Qt::AlignRight);
    g0->setRowStretch(5, 1);
    Tabela->addTab(transferir, "Transferir dados");

    auto *imprimir = new QWidget(Tabela);
    FrameOpcoes = new QGroupBox(u(" Opções "), imprimir);
    FrameOpcoes->setObjectName("FrameOpcoes");
    opcao(OptImpressao, FrameOpcoes, "OptImpressao", "Apenas os não impressos (ou não transferidos)");
    opcao(OptReimpressaoGeral, FrameOpcoes, "OptReimpressaoGeral", "Reimpressão geral");
    opcao(OptReimpressaoPorData, FrameOpcoes, "OptReimpressaoPorData", "Reimpressão por data de imp..:");
    caixaTexto(MskData_Reimpressao, FrameOpcoes, "MskData_Reimpressao", "##/##/####");
    opcao(OptReimpressaoPorDataRef, FrameOpcoes, "OptReimpressaoPorDataRef", "Reimpressão por data ref. req.:");
    caixaTexto(MskData_ref_Reimpressao, FrameOpcoes, "MskData_ref_Reimpressao", "##/####");
    OptImpressao->setChecked(true);
    auto *g1 = new QGridLayout(FrameOpcoes);
    g1->addWidget(OptImpressao, 0, 0, 1, 2);
    g1->addWidget(OptReimpressaoGeral, 1, 0, 1, 2);
    g1->addWidget(OptReimpressaoPorData, 2, 0);
    g1->addWidget(MskData_Reimpressao, 2, 1);
    g1->addWidget(OptReimpressaoPorDataRef, 3, 0);
    g1->addWidget(MskData_ref_Reimpressao, 3, 1);
    marca(ChkPedLigacao, imprimir, "ChkPedLigacao", "Pedido de Ligação");
    marca(ChkReqDiversos, imprimir, "ChkReqDiversos", "Requerimentos Diversos");
    marca(ChkAltCadastral, imprimir, "ChkAltCadastral", "Alteração Cadastral");
    marca(ChkOSRevelia, imprimir, "ChkOSRevelia", "OS à Revelia");
    auto *v1 = new QVBoxLayout(imprimir);
    v1->addWidget(FrameOpcoes);
    for (QCheckBox *c : {ChkPedLigacao, ChkReqDiversos, ChkAltCadastral, ChkOSRevelia}) {
        c->setChecked(true);
        v1->addWidget(c);
    }
    v1->addStretch();
    Tabela->addTab(imprimir, "Imprimir");

    botao(CmdImprimir, this, "CmdImprimir", "I&mprimir");
    botao(CmdFinalizar, this, "CmdFinalizar", "Sai&r");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdImprimir);
    botoes->addWidget(CmdFinalizar);
    lblSemTransferencia = new QLabel(u("A transferência para o banco de contas só é oferecida com o nível de "
                                       "integração do sistema acima de 0 (Utilitários › Parametrizar sistema, "
                                       "\"Nivel integração do sistema\"); aqui só se imprime."),
                                     this);
    lblSemTransferencia->setObjectName("lblSemTransferencia");
    lblSemTransferencia->setWordWrap(true);
    lblSemTransferencia->hide();
    auto *v = new QVBoxLayout(this);
    v->addWidget(lblSemTransferencia);
    v->addWidget(Tabela);
    v->addLayout(botoes);
    resize(560, 340);

    // Connected after the tabs and default checks are in place, so building the window triggers
    // none of these handlers. The clicked signal comes from a click and not from setChecked:
    // options checked by code, as in eventFilter, neither clear a date box nor move the focus.
    connect(CmdTransfDados, &QPushButton::clicked, this, [this] { CmdTransfDados_Click(); });
    connect(CmdImprimir, &QPushButton::clicked, this, [this] { CmdImprimir_Click(); });
    connect(CmdFinalizar, &QPushButton::clicked, this, [this] { CmdFinalizar_Click(); });
    connect(OptPorRequerimento, &QRadioButton::clicked, this, [this] { OptPorRequerimento_Click(); });
    connect(OptImpressao, &QRadioButton::clicked, this, [this] { OptImpressao_Click(); });
    connect(OptReimpressaoPorData, &QRadioButton::clicked, this, [this] { OptReimpressaoPorData_Click(); });
    connect(OptReimpressaoPorDataRef, &QRadioButton::clicked, this, [this] { OptReimpressaoPorDataRef_Click(); });
    connect(Tabela, &QTabWidget::currentChanged, this, [this] { Tabela_Click(); });
}

void FrmDadosParaContaseConsumo::Form_Load()
{
    db::Rows controle;
    Protecao p;
    p([&] { controle = ConexaoContas().query("SELECT * FROM Controle WHERE cod_controle = 1"); });
    // With no control row, or when the read fails, the three fields keep the values they had.
    if (!controle.isEmpty()) {
        const db::Row &k = controle.front();
        vTipo_Rota_Leit = k.text("Tipo_Rota_Leit").trimmed();
        // Blank or non-numeric text gives 0, which below counts as no integration.
        vNivel_Integ_Sist = k.text("nivel_integ_sist").trimmed().toInt();
        vOS_Divide_Natureza = k.text("OS_divide_natureza");
    }
    const bool integracao = vNivel_Integ_Sist != 0;
    // Hiding the tab does not renumber the other one: printing stays at index 1, which
    // Tabela_Click and the transfer callback rely on.
    Tabela->setTabVisible(0, integracao);
    CmdTransfDados->setVisible(integracao);
    lblSemTransferencia->setVisible(!integracao);
    Tabela->setCurrentIndex(integracao ? 0 : 1);
    OptImpressao->setText(integracao ? u("Apenas os não impressos (ou não transferidos)")
                                     : u("Apenas os não impressos"));

    const Estado &e = estado();
    // The names are compared without regard to case or outer blanks, and development mode skips
    // the restriction altogether.
    if (!e.ModoDesenvolvimento &&
        e.NomeBancodeDados_Requerimento.trimmed().toUpper() != e.NomePadrao_Requerimento.trimmed().toUpper()) {
        // A month-closing copy: nothing is sent from it, only reprinted.
        for (QWidget *w : std::initializer_list<QWidget *>{CmdTransfDados, OptGeral, OptPorRequerimento,
                                                            MskNum_Requerimento, OptImpressao})
            w->setEnabled(false);
        OptImpressao->setText(u("Apenas os não impressos"));
        // OptImpressao was checked when the window was built and has just been disabled, so
        // another option must be chosen or the disabled one would still decide what is printed.
        OptReimpressaoGeral->setChecked(true);
    }

    vImprAtravesEnviaDados = false;
    QString guardado;
    p([&] {
        guardado = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "DADOSPARACONTASECONSUMO", 1);
    });
    // Only the exact text "SIM" checks the box; an empty result, as after a failed read, leaves it
    // unchecked.
    ChkDesconsiderarPedLigacao->setChecked(guardado == "SIM");
    // Called directly because setCurrentIndex sends no signal when the tab is already current, and
    // the print button would then keep its former visibility.
    Tabela_Click();
}

void FrmDadosParaContaseConsumo::Form_Unload()
{
    // Set first so that the destructor, which runs after a normal close, does not unload a second
    // time.
    descarregada_ = true;
    Fecha_Tab();
    Protecao p;
    p([&] {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "DADOSPARACONTASECONSUMO", 1,
                              ChkDesconsiderarPedLigacao->isChecked() ? QString("SIM") : u("NÃO"));
    });
}

void FrmDadosParaContaseConsumo::closeEvent(QCloseEvent *ev)
{
    if (!descarregada_)
        Form_Unload();
    QWidget::closeEvent(ev);
    // Qt deletes it later: the next opening makes a new one.
    esqueceJanela(this);
}

void FrmDadosParaContaseConsumo::CmdFinalizar_Click()
{
    // Inside an MDI area the frame is the parent. Closing the frame closes this widget too, so
    // closeEvent runs on either path.
    if (QWidget *p = parentWidget(); p && p->inherits("QMdiSubWindow"))
        p->close();
    else
        close();
}

// Also runs when no block is held, for instance on closing a screen that never printed.
void FrmDadosParaContaseConsumo::Fecha_Tab() { impressao.BloqTemporario(false); }

bool FrmDadosParaContaseConsumo::eventFilter(QObject *o, QEvent *ev)
{
    // Typing in a box selects the option it belongs to, so the value typed is the one used.
    if (ev->type() == QEvent::KeyPress) {
        if (o == MskNum_Requerimento)
            OptPorRequerimento->setChecked(true);
        else if (o == MskData_Reimpressao)
            OptReimpressaoPorData->setChecked(true);
        else if (o == MskData_ref_Reimpressao)
            OptReimpressaoPorDataRef->setChecked(true);
    } else if (ev->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(ev)->reason() != Qt::PopupFocusReason) {
        if (o == MskNum_Requerimento)
            MskNum_Requerimento_LostFocus();
        else if (o == MskData_Reimpressao)
            MskData_Reimpressao_LostFocus();
        else if (o == MskData_ref_Reimpressao)
            MskData_ref_Reimpressao_LostFocus();
    }
    // The base class returns false here, so the box still receives the key or focus event.
    return QWidget::eventFilter(o, ev);
}

void FrmDadosParaContaseConsumo::OptPorRequerimento_Click() { MskNum_Requerimento->setFocus(); }
void FrmDadosParaContaseConsumo::OptImpressao_Click() { MskData_Reimpressao->clear(); }

void FrmDadosParaContaseConsumo::OptReimpressaoPorData_Click()
{
    MskData_ref_Reimpressao->clear();
    MskData_Reimpressao->setFocus();
}

void FrmDadosParaContaseConsumo::OptReimpressaoPorDataRef_Click()
{
    MskData_Reimpressao->clear();
    MskData_ref_Reimpressao->setFocus();
}

void FrmDadosParaContaseConsumo::Tabela_Click() { CmdImprimir->setVisible(Tabela->currentIndex() == 1); }

QString FrmDadosParaContaseConsumo::digitosRequerimento() const
{
    // Pads on the left to 13 digits: 6 of number, 2 of month, 4 of year and 1 check digit. Typing
    // 120520247 gives 0000120520247, that is number 12, month 05, year 2024, digit 7. An empty box
    // stays empty, so callers can tell a missing request from one made of zeros.
    const QString d = digitosTelaTransf(MskNum_Requerimento);
    return d.isEmpty() ? d : d.rightJustified(13, '0').left(13);
}

void FrmDadosParaContaseConsumo::MskNum_Requerimento_LostFocus()
{
    const QString d = digitosRequerimento();
    if (d.isEmpty())
        return;
    MskNum_Requerimento->setText(formataRequerimento(d));
    db::Rows r;
    Protecao p;
    // The reference is stored year first: for 0000120520247 the binds are 12 and "202405". If the
    // query fails the method leaves the typed number in place, without reporting it as not found.
    if (!p([&] {
            r = ConexaoRequerimento().query("SELECT dv_requerimento FROM Requerimento WHERE Situacao <= 5 AND "
                                            "num_requerimento = ? AND data_ref_requerimento = ?",
                                            {d.left(6).toInt(), d.mid(8, 4) + d.mid(6, 2)});
        }))
        return;
    // The check digit is not calculated; the last digit typed is compared with the one stored in
    // the row.
    QString erro;
    if (r.isEmpty())
        erro = u("Requerimento não encontrado...!");
    else if (QString::number(r.front().integer("dv_requerimento")) != d.right(1))
        erro = u("Dígito incorreto...!");
    if (erro.isEmpty())
        return;
    caixa::Beep();
    mensagemTelaTransf(erro);
    // Cleared before the focus returns, so leaving the box again finds it empty and does not
    // repeat the message.
    MskNum_Requerimento->clear();
    MskNum_Requerimento->setFocus();
}

void FrmDadosParaContaseConsumo::MskData_Reimpressao_LostFocus()
{
    const QString d = digitosTelaTransf(MskData_Reimpressao);
    if (d.isEmpty())
        return;
    // A missing leading zero of the day is supplied: 1052024 becomes 01052024 and then 01/05/2024.
    // Shorter input such as 10524 turns into 00/01/0524, which QDate rejects.
    const QString t = d.rightJustified(8, '0');
    const QString texto = t.left(2) + "/" + t.mid(2, 2) + "/" + t.mid(4);
    if (t.size() == 8 && QDate::fromString(texto, "dd/MM/yyyy").isValid()) {
        MskData_Reimpressao->setText(texto);
        return;
    }
    caixa::Beep();
    mensagemTelaTransf(u("Data inválida...!"));
    MskData_Reimpressao->clear();
    MskData_Reimpressao->setFocus();
}

void FrmDadosParaContaseConsumo::MskData_ref_Reimpressao_LostFocus()
{
    const QString d = digitosTelaTransf(MskData_ref_Reimpressao);
    if (d.isEmpty())
        return;
    // No padding here: six digits are required, so 052024 is accepted and 52024 is refused. Day 01
    // is put in front only to let QDate check month and year.
    const QString texto = d.left(2) + "/" + d.mid(2);
    if (d.size() == 6 && QDate::fromString("01/" + texto, "dd/MM/yyyy").isValid()) {
        MskData_ref_Reimpressao->setText(texto);
        return;
    }
    caixa::Beep();
    mensagemTelaTransf(u("Data ref. inválida...!"));
    MskData_ref_Reimpressao->clear();
    MskData_ref_Reimpressao->setFocus();
}

void FrmDadosParaContaseConsumo::CmdTransfDados_Click()
{
    InicioTransf in;
    QString auditoria = "GERAL";
    // The general run and the run for one request differ only in the query, its binds and the
    // audit text; the fields set afterwards are common to both.
    if (OptGeral->isChecked()) {
        in.SQLString = SelecaoGeralTransf(ChkDesconsiderarPedLigacao->isChecked());
    } else {
        const QString d = digitosRequerimento();
        if (d.isEmpty()) {
            mensagemTelaTransf(u("Requerimento não informado...!"));
            MskNum_Requerimento->setFocus();
            return;
        }
        in.SQLString = "SELECT * FROM Requerimento WHERE Situacao <= 5 AND num_requerimento = ? AND "
                       "data_ref_requerimento = ?";
        // Same split as in MskNum_Requerimento_LostFocus, with the binds in the order of the
        // placeholders.
        in.SQLBinds = {d.left(6).toInt(), d.mid(8, 4) + d.mid(6, 2)};
        auditoria = formataRequerimento(d);
    }
    in.vOrigemForm = 0;
    // Matches the "Situacao <= 5" of both queries; a change to one needs the same change in the
    // others.
    in.situacaoMaxima = 5;
    in.vArrayIndice = 1;
    in.vDesconsiderarCritica = ChkDesconsiderarCritica->isChecked();
    // The callbacks belong to the transfer window and may run after this screen is gone; each one
    // that touches the screen tests this pointer first.
    QPointer<FrmDadosParaContaseConsumo> tela(this);
    in.textoAuditoriaTela = [auditoria] { return auditoria; };
    in.imprimeProblemas = [tela] {
        if (tela)
            tela->setImpTransfProbl();
    };
    in.imprimeCadastramento = [tela](const QVector<QPair<qint32, QString>> &pedidos) {
        if (!tela)
            return;
        // The list has to be in place before CmdImprimir_Click, which empties it when it ends.
        // Checking OptImpressao unchecks the two date options, so the early returns of that
        // method, which would skip the clean-up, cannot be taken from here.
        tela->impressao.somente = pedidos;
        tela->Tabela->setCurrentIndex(1);
        tela->OptImpressao->setChecked(true);
        // Keeps the print run from announcing that nothing was found, as this run was not asked
        // for with the print button.
        tela->vImprAtravesEnviaDados = true;
        tela->CmdImprimir_Click();
    };
    transf_ = new FrmDadosParaContaseConsumoTransf(std::move(in));
    mostraJanela(transf_);
}

FrmDadosParaContaseConsumoTransf *FrmDadosParaContaseConsumo::janelaTransf() const { return transf_; }

void FrmDadosParaContaseConsumo::setImpTransfProbl() { impressao.setImpTransfProbl(); }

void FrmDadosParaContaseConsumo::CmdImprimir_Click()
{
    // The date is validated again at the moment of printing. The handler clears a bad date, so the
    // empty test after it catches both a blank box and a rejected one.
    if (OptReimpressaoPorDataRef->isChecked()) {
        MskData_ref_Reimpressao_LostFocus();
        if (digitosTelaTransf(MskData_ref_Reimpressao).isEmpty()) {
            caixa::Beep();
            mensagemTelaTransf(u("É necessário informar a data de ref...!"));
            return;
        }
    }
    if (OptReimpressaoPorData->isChecked()) {
        MskData_Reimpressao_LostFocus();
        if (digitosTelaTransf(MskData_Reimpressao).isEmpty()) {
            caixa::Beep();
            mensagemTelaTransf(u("É necessário informar a data...!"));
            MskData_Reimpressao->setFocus();
            return;
        }
    }

    ImpressaoTransf &imp = impressao;
    // Must precede the assignments below, so that the reset cannot undo them.
    imp.limpaEstado();
    imp.ChkPedLigacao = ChkPedLigacao->isChecked();
    imp.ChkReqDiversos = ChkReqDiversos->isChecked();
    imp.ChkAltCadastral = ChkAltCadastral->isChecked();
    imp.ChkOSRevelia = ChkOSRevelia->isChecked();
    imp.vTipo_Rota_Leit = vTipo_Rota_Leit;
    imp.vNivel_Integ_Sist = vNivel_Integ_Sist;
    imp.vOS_Divide_Natureza = vOS_Divide_Natureza;
    {
        // The inner braces end the life of this object before the message boxes below open.
        Ampulheta espera;
        // A refused block prints nothing and is reported as an interruption.
        if (imp.BloqTemporario(true)) {
            if (OptImpressao->isChecked()) {
                imp.vTituloImpressao = u("APENAS OS NÃO IMPRESSOS (OU NÃO TRANSFERIDOS)");
                imp.NaoImpressos();
            } else if (OptReimpressaoGeral->isChecked()) {
                imp.vTituloImpressao = u("REIMPRESSÃO GERAL");
                imp.ReimpressaoGeral();
            } else if (OptReimpressaoPorDataRef->isChecked()) {
                const QString d = digitosTelaTransf(MskData_ref_Reimpressao);
                imp.vTituloImpressao = u("REIMPRESSÃO: ") + d.left(2) + "/" + d.mid(2);
                // The title shows month first and the report takes year first: 052024 gives
                // "05/2024" and "202405".
                imp.ReimpressaoPorDataRef(d.mid(2) + d.left(2));
            } else if (OptReimpressaoPorData->isChecked()) {
                const QString d = digitosTelaTransf(MskData_Reimpressao);
                imp.vTituloImpressao = u("REIMPRESSÃO: ") + d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4);
                // The handler called above has already rewritten the box with all eight digits, so
                // this format fits even if the day was typed with one digit.
                imp.ReimpressaoPorData(QDate::fromString(d, "ddMMyyyy"));
            }
            caixa::Beep();
            imp.BloqTemporario(false);
        } else {
            imp.vInterrompido = true;
        }
    }
    // Interruption outranks printing: a run that was stopped writes no audit record, even if some
    // pages came out. A cancelled run ends without a message, and so does an empty one started by
    // the transfer.
    if (imp.vInterrompido) {
        mensagemTelaTransf(u("Processo interrompido...!"));
    } else if (imp.vImprimiu) {
        Grava_Auditoria("0", "307", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                        imp.vTituloImpressao, "0", "N", {}, {}, objectName());
        mensagemTelaTransf(u("Término da impressão."), caixa::Informacao);
    } else if (!imp.vCancelado && !vImprAtravesEnviaDados) {
        mensagemTelaTransf(u("Nenhum registro encontrado...!"), caixa::Informacao);
    }
    // Both are reset so that the next use of the print button reports an empty result again and is
    // not limited to the requests of the last transfer.
    vImprAtravesEnviaDados = false;
    impressao.somente.clear();
    Fecha_Tab();
}

} // namespace rq::transf
