/*
 * Edits the accounting codes (COD_CONTABIL) together with two summary codes for the BDA file that
 * belong to no row. Ve_se_existe looks the typed code up and holds its row through reserva_: a row
 * found fills the boxes and allows change, delete and rename, while an unknown code allows only
 * the insert. The clock TimeOut runs while a row is being edited, and the actions stop it first.
 * libera gives the row back, Consulta also returns the buttons to their resting state, and
 * editando_ tells whether the boxes show a held row.
 */
#include "registers/frmcadcodcontabil.h"
#include "registers/cadastros.h"
#include "registers/controles.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rq::registers {

namespace {
const QString kJanelaCod = "FrmCadCodContabil";
const QString kCadastroCod = "Controle de Cadastro";
const QString kDadosCod = "Controle de Dados";
// Key of the two summary codes in LeGrava_ControleTelas. The constructor reads them at positions 2
// and 9 and gravaBoletim writes them at the same ones, so the two places must change together.
const QString kBoletim = "GerarArqBDA";
// Another code has the key already (a rename target, or an insert another
// workstation made meanwhile).
const QString kJaCadastradoCod = QString::fromUtf8("Cód. contábil já cadastrado. Verifique...!");

// A width of 0 or less leaves Qt's own length limit in force.
QLineEdit *caixaTextoCod(QWidget *pai, const char *nome, int largura)
{
    auto *t = new QLineEdit(pai);
    t->setObjectName(nome);
    if (largura > 0)
        t->setMaxLength(largura);
    return t;
}
} // namespace

FrmCadCodContabil::FrmCadCodContabil()
{
    setObjectName(kJanelaCod);
    setWindowTitle(QString::fromUtf8(" Tabela dos cód. contábeis"));
    setAttribute(Qt::WA_DeleteOnClose);
    CmbCod_Contabil = new QComboBox(this);
    CmbCod_Contabil->setObjectName("CmbCod_Contabil");
    CmbCod_Contabil->setEditable(true);
    // A typed code must not enter the list by itself; it appears there once Enche_combo has read
    // it from the table.
    CmbCod_Contabil->setInsertPolicy(QComboBox::NoInsert);
    CmbCod_Contabil->lineEdit()->setMaxLength(30);
    TxtDescricao = caixaTextoCod(this, "TxtDescricao", 100);
    TxtCodCategoria = caixaTextoCod(this, "TxtCodCategoria", 20);
    txtCodReduzido = caixaTextoCod(this, "txtCodReduzido", 30);
    txtdsBDA_Cod_Deducao = caixaTextoCod(this, "txtdsBDA_Cod_Deducao", 255);
    txtCodFonteRecurso = caixaTextoCod(this, "txtCodFonteRecurso", 30);
    opt_orc = new QRadioButton(QString::fromUtf8("Orçamentaria"), this);
    opt_orc->setObjectName("opt_orc");
    opt_extra = new QRadioButton(QString::fromUtf8("Extraorçamentaria"), this);
    opt_extra->setObjectName("opt_extra");
    // Qt does not let the checked button of an exclusive group be cleared, yet Limpar_Variaveis
    // needs both off and a row may have neither type. Exclusion is therefore kept by the two
    // handlers below: checking one clears the other, and the resulting toggled(false) is ignored,
    // so they do not call each other in circles.
    opt_orc->setAutoExclusive(false);
    opt_extra->setAutoExclusive(false);
    connect(opt_orc, &QRadioButton::toggled, this, [this](bool on) { if (on) opt_extra->setChecked(false); });
    connect(opt_extra, &QRadioButton::toggled, this, [this](bool on) { if (on) opt_orc->setChecked(false); });
    TxtCod_ContabilDupli = caixaTextoCod(this, "TxtCod_ContabilDupli", 30);
    TxtCod_ContaNaoEncontrada = caixaTextoCod(this, "TxtCod_ContaNaoEncontrada", 30);
    CmdCodCateg = botao(this, "CmdCodCateg", "?");
    Command1 = botao(this, "Command1", "?");

    auto *grade = new QGridLayout;
    int linha = 0;
    // Adds one labelled line to the grid, with an optional help button in the third column, and
    // moves linha on; the lines added by hand below must advance linha themselves.
    auto poe = [&](const QString &rotulo, QWidget *w, QWidget *ajuda = nullptr) {
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(w, linha, 1);
        if (ajuda)
            grade->addWidget(ajuda, linha, 2);
        ++linha;
    };
    poe(QString::fromUtf8("Cód. contábil:"), CmbCod_Contabil);
    poe(QString::fromUtf8("Descrição:"), TxtDescricao);
    poe(QString::fromUtf8("Cód. categoria:"), TxtCodCategoria, CmdCodCateg);
    poe(QString::fromUtf8("Cód. Fonte Recurso:"), txtCodFonteRecurso, Command1);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(opt_orc);
    tipo->addWidget(opt_extra);
    grade->addWidget(new QLabel("Tipo Receita:", this), linha, 0);
    grade->addLayout(tipo, linha++, 1);
    auto *bda = new QGroupBox(QString::fromUtf8("Exibição Arquivo BDA"), this);
    auto *gb = new QGridLayout(bda);
    gb->addWidget(new QLabel(QString::fromUtf8("Cod. Contábil ( ou Reduzido ):"), bda), 0, 0);
    gb->addWidget(txtCodReduzido, 0, 1);
    gb->addWidget(new QLabel(QString::fromUtf8("Cod. Contábil Restituição/Dedução ( ou Reduzido ):"), bda), 1, 0);
    gb->addWidget(txtdsBDA_Cod_Deducao, 1, 1);
    gb->addWidget(new QLabel(QString::fromUtf8("Observações para preenchimento no arquivo BDA:\n- para que o arquivo seja "
                                               "corretamente escrito deve-se informar o Código Contábil ou o Código "
                                               "Reduzido\n- somente preencher as informações requisitadas pela "
                                               "integração com o sistema contábil"),
                             bda),
                  2, 0, 1, 2);
    grade->addWidget(bda, linha++, 0, 1, 3);
    auto *resumo = new QGroupBox(this);
    auto *gr = new QGridLayout(resumo);
    gr->addWidget(new QLabel(QString::fromUtf8("Cód. contabil das contas em duplicidade:"), resumo), 0, 0);
    gr->addWidget(TxtCod_ContabilDupli, 0, 1);
    gr->addWidget(new QLabel(QString::fromUtf8("Cód. contabil das contas não encontradas:"), resumo), 1, 0);
    gr->addWidget(TxtCod_ContaNaoEncontrada, 1, 1);
    gr->addWidget(new QLabel(QString::fromUtf8("Obs: Códigos que serão exibidos no BDA resumido"), resumo), 2, 0, 1, 2);
    grade->addWidget(resumo, linha++, 0, 1, 3);

    cmdinserir = botao(this, "cmdinserir", "I&nserir");
    cmdalterar = botao(this, "cmdalterar", "&Alterar");
    cmdexcluir = botao(this, "cmdexcluir", "&Excluir");
    CmdAlterarCod = botao(this, "CmdAlterarCod", QString::fromUtf8("Alterar &cód."));
    cmdconsulta = botao(this, "cmdconsulta", "&Consulta");
    Cmdimprimir = botao(this, "Cmdimprimir", "I&mprimir");
    cmdfinalizar = botao(this, "cmdfinalizar", "Sai&r");
    auto *botoes = new QVBoxLayout;
    for (QPushButton *b : {cmdconsulta, cmdinserir, cmdalterar, cmdexcluir, CmdAlterarCod, Cmdimprimir, cmdfinalizar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto *corpo = new QHBoxLayout(this);
    auto *esquerda = new QVBoxLayout;
    esquerda->addLayout(grade);
    esquerda->addStretch();
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(botoes);
    resize(720, 480);

    connect(cmdinserir, &QPushButton::clicked, this, &FrmCadCodContabil::cmdinserir_Click);
    connect(cmdalterar, &QPushButton::clicked, this, &FrmCadCodContabil::cmdalterar_Click);
    connect(cmdexcluir, &QPushButton::clicked, this, &FrmCadCodContabil::cmdexcluir_Click);
    connect(CmdAlterarCod, &QPushButton::clicked, this, &FrmCadCodContabil::CmdAlterarCod_Click);
    connect(cmdconsulta, &QPushButton::clicked, this, &FrmCadCodContabil::cmdconsulta_Click);
    connect(Cmdimprimir, &QPushButton::clicked, this, &FrmCadCodContabil::Cmdimprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmCadCodContabil::cmdfinalizar_Click);
    connect(CmdCodCateg, &QPushButton::clicked, this, [] {
        caixa::MsgBox(QString::fromUtf8("Código da Categoria Econômica (para AUDESP) usado na CC4."), caixa::Informacao,
                      kDadosCod);
    });
    connect(Command1, &QPushButton::clicked, this, [] {
        caixa::MsgBox(QString::fromUtf8("As fontes de recursos constituem-se de determinados agrupamentos de naturezas "
                                        "de receitas, atendendo a uma determinada regra de destinação legal, e servem "
                                        "para indicar como são financiadas as despesas orçamentárias"),
                      caixa::Informacao, kDadosCod);
    });
    CmbCod_Contabil->lineEdit()->installEventFilter(this);
    TxtDescricao->installEventFilter(this);

    relogio_ = RelogioEdicao::novo();
    TimeOut = relogio_.get();
    const int intervalo = rq::estado().TimeOut_Telas;
    TimeOut->defineIntervalo(intervalo);
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmCadCodContabil::TimeOut_Timer);
    if (intervalo == 0)
        cmdconsulta->hide();
    // These three wait for Ve_se_existe to say whether the code exists. cmdalterar stays enabled
    // because it also saves the two summary codes, for which no accounting code is needed.
    cmdinserir->setEnabled(false);
    cmdexcluir->setEnabled(false);
    CmdAlterarCod->setEnabled(false);
    // With vSis at 0 the category cannot be edited. The box still shows the stored value, and a
    // change sends that value back as it was read, while an insert sends it empty.
    if (rq::estado().vSis == 0) {
        TxtCodCategoria->setEnabled(false);
        CmdCodCateg->setEnabled(false);
    }
    Protecao p;
    p([&] {
        const QString sistema = rq::estado().Sistema_Contas;
        TxtCod_ContabilDupli->setText(LeGrava_ControleTelas(false, sistema, kBoletim, 2));
        TxtCod_ContaNaoEncontrada->setText(LeGrava_ControleTelas(false, sistema, kBoletim, 9));
    });
    Enche_combo();
}

FrmCadCodContabil::~FrmCadCodContabil() = default;

// Reads the list again without losing what is typed: clear and the index -1 both empty the text of
// an editable combo, so it is kept beforehand and put back last.
void FrmCadCodContabil::Enche_combo()
{
    Protecao p;
    p([&] {
        const QString texto = CmbCod_Contabil->currentText();
        CmbCod_Contabil->clear();
        CmbCod_Contabil->addItems(codigosContabeis(*rq::estado().Conexao_Requerimento));
        CmbCod_Contabil->setCurrentIndex(-1);
        CmbCod_Contabil->setEditText(texto);
    });
}

// Empties only the boxes that mirror a row. The code itself and the two summary codes stay, since
// the first is what is being looked up and the others do not depend on it.
void FrmCadCodContabil::Limpar_Variaveis()
{
    for (QLineEdit *t : {TxtDescricao, TxtCodCategoria, txtCodReduzido, txtCodFonteRecurso, txtdsBDA_Cod_Deducao})
        t->clear();
    opt_orc->setChecked(false);
    opt_extra->setChecked(false);
}

// Ends the editing of a row: the clock stops, the flag falls and the hold is given back. The
// reserva_ object itself is kept for the next lookup; only closeEvent destroys it.
void FrmCadCodContabil::libera()
{
    TimeOut->desliga();
    editando_ = false;
    if (reserva_) {
        try {
            reserva_->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
    }
}

// Returns the window to its state with no row held. The boxes keep their contents, so callers that
// want them empty also call Limpar_Variaveis.
void FrmCadCodContabil::Consulta()
{
    libera();
    cmdinserir->setEnabled(false);
    CmdAlterarCod->setEnabled(false);
    cmdexcluir->setEnabled(false);
}

void FrmCadCodContabil::CmbCod_Contabil_GotFocus()
{
    Consulta();
    CmbCod_Contabil->setCurrentIndex(-1);
    Limpar_Variaveis();
}

void FrmCadCodContabil::CmbCod_Contabil_LostFocus()
{
    if (!CmbCod_Contabil->currentText().trimmed().isEmpty())
        Ve_se_existe();
}

void FrmCadCodContabil::Ve_se_existe()
{
    Limpar_Variaveis();
    // The previous row is let go before another is asked for, so that moving from code to code
    // does not leave earlier rows held.
    libera();
    // Made on the first lookup and used again by the later ones, so the loss callback is set just
    // once. The callback captures this window, which is why closeEvent drops the object while the
    // window still exists.
    if (!reserva_) {
        reserva_ = std::make_unique<db::Reserva>(*rq::estado().Conexao_Requerimento);
        // A hold lost: the row is shown again as stored now.
        reserva_->aoPerder([this](const QString &motivo) {
            rq::AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kCadastroCod);
        });
    }
    bool achou = false;
    Protecao p;
    // An error leaves the boxes empty and editando_ false, so cmdalterar_Click and its companions
    // then answer that the code was not found. Only a lookup that worked and found nothing turns
    // the insert on.
    if (!p([&] { achou = seguraCodContabil(*reserva_, CmbCod_Contabil->currentText()); }))
        return;
    if (!achou) {
        cmdinserir->setEnabled(true);
        CmdAlterarCod->setEnabled(false);
        cmdexcluir->setEnabled(false);
        return;
    }
    TimeOut->liga();
    editando_ = true;
    const db::Row &r = reserva_->linhas().front();
    TxtDescricao->setText(r.text("descricao").trimmed());
    TxtCodCategoria->setText(r.text("CodCateg").trimmed());
    txtCodReduzido->setText(r.text("cod_reduzido"));
    txtdsBDA_Cod_Deducao->setText(r.text("dsBDA_Cod_Deducao").trimmed());
    txtCodFonteRecurso->setText(r.text("CodFonteRecurso").trimmed());
    cmdinserir->setEnabled(false);
    CmdAlterarCod->setEnabled(true);
    cmdexcluir->setEnabled(true);
    // "O" and "E" set one button each; any other value leaves both off, which dados() turns into
    // "0".
    const QString t = r.text("tipo_receita").trimmed();
    opt_orc->setChecked(t == "O");
    opt_extra->setChecked(t == "E");
}

// Gathers the boxes as they are now, not as the row was read. The description is upper-cased here
// as well, because its box does so only on losing the focus, and a button pressed by its shortcut
// need not move the focus.
DadosCodContabil FrmCadCodContabil::dados() const
{
    DadosCodContabil d;
    d.cod_contabil = CmbCod_Contabil->currentText();
    d.descricao = TxtDescricao->text().toUpper();
    d.CodCateg = TxtCodCategoria->text();
    d.cod_reduzido = txtCodReduzido->text();
    d.CodFonteRecurso = txtCodFonteRecurso->text();
    d.dsBDA_Cod_Deducao = txtdsBDA_Cod_Deducao->text();
    d.tipo_receita = opt_extra->isChecked() ? "E" : opt_orc->isChecked() ? "O" : "0";
    return d;
}

void FrmCadCodContabil::cmdinserir_Click()
{
    TimeOut->desliga();
    if (CmbCod_Contabil->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar o código contábil...!"), caixa::Informacao, kCadastroCod);
        return;
    }
    DadosCodContabil d = dados();
    // Goes by the box being disabled, not by vSis, so it follows whatever the constructor decided.
    if (!TxtCodCategoria->isEnabled())
        d.CodCateg.clear();
    bool feito = false;
    Protecao p;
    if (!p([&] { feito = insereCodContabil(*rq::estado().Conexao_Requerimento, d, kJanelaCod); }))
        return;
    // False without an error means the code is already stored. The window is reset in that case
    // too, and the list read again, so a code another workstation added meanwhile shows up in it.
    if (!feito)
        caixa::MsgBox(kJaCadastradoCod, caixa::Critico, kDadosCod);
    Consulta();
    Enche_combo();
    CmbCod_Contabil->setFocus();
}

// The first argument tells writing (true) from reading (false). Runs under a Protecao of its own,
// apart from the saving of the row.
void FrmCadCodContabil::gravaBoletim()
{
    Protecao p;
    p([&] {
        const QString sistema = rq::estado().Sistema_Contas;
        LeGrava_ControleTelas(true, sistema, kBoletim, 2, TxtCod_ContabilDupli->text());
        LeGrava_ControleTelas(true, sistema, kBoletim, 9, TxtCod_ContaNaoEncontrada->text());
    });
}

void FrmCadCodContabil::cmdalterar_Click()
{
    TimeOut->desliga();
    if (CmbCod_Contabil->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar o cód. contábil. Será alterado somente o cód. contabil "
                                        "das contas em duplicidade."),
                      caixa::Informacao, kCadastroCod);
    } else if (!editando_ || !reserva_ || reserva_->linhas().isEmpty()) {
        // Reached when no row is held. The tests before it run in a fixed order: reserva_ is null
        // until the first lookup, so it must be checked before its rows are.
        caixa::MsgBox(QString::fromUtf8("Cód. contábil não encontrado, verifique...!"), caixa::Critico, kCadastroCod);
    } else {
        DadosCodContabil d = dados();
        Protecao p;
        // Writes through the held row, with Ve_se_existe handed over as the way to show it again.
        // Consulta gives the row back only after a successful save.
        if (rq::ProtegeCarga(p, [&] { alteraCodContabil(*reserva_, d, kJanelaCod); }, [this] { Ve_se_existe(); },
                             kCadastroCod))
            Consulta();
    }
    // Outside the branches on purpose of the first message: the summary codes are saved with an
    // empty code, with an unknown one and after a failed change alike.
    gravaBoletim();
    CmbCod_Contabil->setFocus();
}

void FrmCadCodContabil::cmdexcluir_Click()
{
    TimeOut->desliga();
    if (CmbCod_Contabil->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar o código contábil...!"), caixa::Informacao, kCadastroCod);
        return;
    }
    if (!editando_ || !reserva_ || reserva_->linhas().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Cód. contábil não cadastrado...!"), caixa::Critico, kCadastroCod);
        return;
    }
    bool feito = false;
    Protecao p;
    if (!rq::ProtegeCarga(p, [&] { feito = excluiCodContabil(*reserva_, kJanelaCod); }, [this] { Ve_se_existe(); },
                          kCadastroCod))
        return;
    // A refusal and not an error: the code is used by other tables. An error has already returned
    // above.
    if (!feito) {
        caixa::MsgBox(QString::fromUtf8("Código utilizado por outras tabelas. Verifique...!"), caixa::Informacao,
                      kDadosCod);
        CmbCod_Contabil->setFocus();
        return;
    }
    Consulta();
    Enche_combo();
    CmbCod_Contabil->setFocus();
}

void FrmCadCodContabil::CmdAlterarCod_Click()
{
    TimeOut->desliga();
    if (CmbCod_Contabil->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar o cód. contábil...!"), caixa::Informacao, kCadastroCod);
        return;
    }
    if (!editando_ || !reserva_ || reserva_->linhas().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Cód. contábil não encontrado, verifique...!"), caixa::Critico, kCadastroCod);
        return;
    }
    // Taken from the held row and not from the combo, whose text can have been edited since the
    // lookup. It must be read before Consulta below gives the row up.
    const QString antigo = reserva_->linhas().front().text("cod_contabil");
    const QString novo =
        caixa::InputBox(QString::fromUtf8("Informe o novo código:"), QString::fromUtf8("Alteração do código"), antigo.trimmed());
    // An empty answer leaves everything as it was, with the row still held.
    if (novo.trimmed().isEmpty())
        return;
    if (caixa::MsgBox(QString::fromUtf8("Atenção...!\nEsta alteração irá alterar os codigos existentes na tabela de "
                                        "serviço. Deseja prosseguir?"),
                      caixa::Exclamacao + 4 /* Yes, No */, kDadosCod) != caixa::Yes) {
        CmbCod_Contabil->setFocus();
        return;
    }
    // The row is given up first: the rename writes it on the program's
    // connection, which the hold would block.
    Consulta();
    Renomeio r = Renomeio::NaoCadastrado;
    Protecao p;
    // Cut to the 30 characters the code box accepts: an answer of 34 loses its last four. The
    // rename goes by the old key, so a row deleted after the hold was given up comes back as
    // NaoCadastrado.
    if (!p([&] { r = renomeiaCodContabil(*rq::estado().Conexao_Requerimento, antigo, novo.left(30), kJanelaCod); }))
        return;
    // A rename that worked gives no message; the window is cleared and the list read again in each
    // of the outcomes.
    if (r == Renomeio::NaoCadastrado)
        caixa::MsgBox(QString::fromUtf8("Cód. contábil não encontrado, verifique...!"), caixa::Critico, kCadastroCod);
    else if (r == Renomeio::JaCadastrado)
        caixa::MsgBox(kJaCadastradoCod, caixa::Critico, kDadosCod);
    Limpar_Variaveis();
    Enche_combo();
    CmbCod_Contabil->setFocus();
}

void FrmCadCodContabil::Cmdimprimir_Click()
{
    Consulta();
    const rq::Estado &e = rq::estado();
    bool vazio = true;
    Protecao p;
    // Asked before the destination, so an empty table ends here without opening the report.
    if (!p([&] { vazio = codigosContabeis(*e.Conexao_Requerimento).isEmpty(); }))
        return;
    if (vazio) {
        caixa::MsgBox(QString::fromUtf8("Nenhum registro para impressão...!"), caixa::Informacao, kDadosCod);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination means no choice was made: nothing is printed and nothing audited.
    if (destino < 0)
        return;
    if (!p([&] {
            RptPrint.Reset();
            RptPrint.setDestination(destino);
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/cadcodcontabil.rpt");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "COD_CONTABIL"));
            Define_SubRelatorioImpressao(RptPrint, "Cabec");
            Conecta_Relatorio(RptPrint);
            RptPrint.PrintReport();
        }))
        return;
    // Reached only when the report ran without an error, so a failed or abandoned print leaves no
    // audit entry.
    cadastros::auditaListagem(272, " ", kJanelaCod);
}

void FrmCadCodContabil::cmdfinalizar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadCodContabil::closeEvent(QCloseEvent *e)
{
    // A close can arrive more than once, for instance through the MDI frame and again for the
    // window itself, so the beep and the release happen the first time only. libera comes before
    // the reset because it works on reserva_.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        libera();
        reserva_.reset();
    }
    QWidget::closeEvent(e);
}

bool FrmCadCodContabil::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to a drop-down list or to another window, and its return from there, is not
        // the clerk moving between boxes. Acting on it would clear or reload the row in the middle
        // of an edit.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) {
            if (o == CmbCod_Contabil->lineEdit())
                e->type() == QEvent::FocusIn ? CmbCod_Contabil_GotFocus() : CmbCod_Contabil_LostFocus();
            else if (o == TxtDescricao && e->type() == QEvent::FocusOut)
                TxtDescricao->setText(TxtDescricao->text().toUpper());
        }
    }
    // The filter only watches: the event goes on to the box, which still needs it for its cursor
    // and selection.
    return QWidget::eventFilter(o, e);
}

} // namespace rq::registers
