/*
 * Looks up one request and then either changes its state in one of two ways or prints its transfer
 * log. Leaving the number box runs the look-up, which fills the read-only boxes and keeps the
 * state code seen in vista_. Updating needs that code: it is compared with a fresh read, the clerk
 * is asked, and the code goes on to the repair call. Entering the number box again drops it, so a
 * state seen does not carry over to another number. The work table named in tabela_ lasts as long
 * as the window.
 */
#include "support/repair/frmsuportetecnico11.h"

#include "common/caixa.h"
#include "common/estados.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "platform/db/banco.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTitulo = "Controle de Dados";
const QString kJanela = "FrmSuporteTecnico11";

// Fetched on each call, so no reference is kept in the window; the request connection must already
// be open.
db::Connection &conexaoReq() { return *estado().Conexao_Requerimento; }

QLineEdit *caixaLeitura(QWidget *pai, const char *nome)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setReadOnly(true);
    return c;
}

} // namespace

FrmSuporteTecnico11::FrmSuporteTecnico11()
{
    setObjectName(kJanela);
    setWindowTitle(u("Retornar situação de requerimentos"));
    setAttribute(Qt::WA_DeleteOnClose);
    MskNum_Requerimento = new QLineEdit(this);
    MskNum_Requerimento->setObjectName("MskNum_Requerimento");
    MskNum_Requerimento->setMaxLength(12);
    MskNum_Requerimento->setToolTip(u("Número + mês + ano do requerimento"));
    // Lets eventFilter see the focus entering this box, which QLineEdit has no signal for.
    MskNum_Requerimento->installEventFilter(this);
    txtNomeRequerente = caixaLeitura(this, "txtNomeRequerente");
    txtEnderecoReq = caixaLeitura(this, "txtEnderecoReq");
    txtDataReq = caixaLeitura(this, "txtDataReq");
    txtTipoReq = caixaLeitura(this, "txtTipoReq");
    txtSituacaoReq = caixaLeitura(this, "txtSituacaoReq");
    txtDvReq = caixaLeitura(this, "txtDvReq");
    SSPanel1 = new QLabel(u("Opções de suporte para alterações em situação do requerimento seleiconado."), this);
    SSPanel1->setObjectName("SSPanel1");
    optSuporte01 = new QRadioButton(u("Alterar situação para reenvio de OS para o Ruvado v eroriza"), this);
    optSuporte01->setObjectName("optSuporte01");
    optSuporte01->setToolTip(u("Esta opção irá alterar os dados de situação, ArqGeradoContasConsumo e Data de cadastro "
                               "no Ruvado v Eroriza"));
    optSuporte02 = new QRadioButton(u(" Alterar situação do requerimento"), this);
    optSuporte02->setObjectName("optSuporte02");
    optSuporte02->setToolTip(u("Esta opção irá atualizar a situação do requerimento para a opção selecionada:"));
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName("cmbSituacao");
    // Two things rest on these lines: their first two characters are read back as the state code,
    // and findText must match them with what LinhaSituacao gives.
    cmbSituacao->addItems(LinhasSituacao());
    cmdHelp_0 = new QPushButton("?", this);
    cmdHelp_0->setObjectName("cmdHelp_0");
    cmdHelp_1 = new QPushButton("?", this);
    cmdHelp_1->setObjectName("cmdHelp_1");
    CmdAtualizar = new QPushButton("A&tualizar", this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    cmdImprimirLog = new QPushButton(u("Log atual."), this);
    cmdImprimirLog->setObjectName("cmdImprimirLog");
    cmdImprimirLog->setToolTip(u("Imprimir log de atualização para o ruvado v eroriza"));
    CmdFinalizar = new QPushButton("Sai&r", this);
    CmdFinalizar->setObjectName("CmdFinalizar");

    auto *form = new QFormLayout;
    form->addRow(u("Número de requerimento:"), MskNum_Requerimento);
    form->addRow(u("Requerente:"), txtNomeRequerente);
    form->addRow(u("Endereço serviço:"), txtEnderecoReq);
    form->addRow(u("Data do requerimento:"), txtDataReq);
    form->addRow(u("Tipo de requerimento:"), txtTipoReq);
    auto *sit = new QHBoxLayout;
    sit->addWidget(txtSituacaoReq);
    sit->addWidget(txtDvReq);
    form->addRow(u("Situação:"), sit);
    auto *op1 = new QHBoxLayout;
    op1->addWidget(optSuporte01);
    op1->addWidget(cmdHelp_0);
    auto *op2 = new QHBoxLayout;
    op2->addWidget(optSuporte02);
    op2->addWidget(cmdHelp_1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(cmdImprimirLog);
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(SSPanel1);
    l->addLayout(op1);
    l->addLayout(op2);
    auto *lista = new QFormLayout;
    lista->addRow(u("Situação:"), cmbSituacao);
    l->addLayout(lista);
    l->addLayout(botoes);

    connect(optSuporte01, &QRadioButton::clicked, this, &FrmSuporteTecnico11::optSuporte01_Click);
    connect(optSuporte02, &QRadioButton::clicked, this, &FrmSuporteTecnico11::optSuporte02_Click);
    connect(cmdHelp_0, &QPushButton::clicked, this, [] {
        caixa::MsgBox(u("Esta opção irá alterar os dados de Situação, ArqGeradoContasConsumo e Data de cadastro no "
                        "Ruvado v Eroriza"),
                      caixa::Informacao, kTitulo);
    });
    connect(cmdHelp_1, &QPushButton::clicked, this, [] {
        caixa::MsgBox(u("Esta opção irá atualizar a situação do requerimento para a opção selecionada."),
                      caixa::Informacao, kTitulo);
    });
    connect(MskNum_Requerimento, &QLineEdit::editingFinished, this, &FrmSuporteTecnico11::MskNum_Requerimento_LostFocus);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSuporteTecnico11::CmdAtualizar_Click);
    connect(cmdImprimirLog, &QPushButton::clicked, this, &FrmSuporteTecnico11::cmdImprimirLog_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico11::CmdFinalizar_Click);

    // Runs after all the widgets exist, since it touches most of them. setChecked does not emit
    // clicked, so the option slots are not run by it.
    Limpa();
    cmbSituacao->setCurrentIndex(-1);
    // The name is kept because printing fills this table and points the report at it.
    tabela_ = Trata_TabelaTemp(false, true, QString());
}

FrmSuporteTecnico11::~FrmSuporteTecnico11()
{
    // An empty name means that no table was obtained, so there is nothing to give back.
    if (!tabela_.isEmpty())
        Trata_TabelaTemp(false, false, tabela_);
}

FrmSuporteTecnico11 *FrmSuporteTecnico11::Abre()
{
    auto *f = new FrmSuporteTecnico11;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico11::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Centred on the screen, a fifth of the way down.
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    // Inside the main window the frame has a parent and keeps its place; only a window standing
    // alone is moved. On a screen 1000 high, a window 500 high lands at 100.
    if (!quadro->parentWidget())
        quadro->move((tela.width() - quadro->width()) / 2, (tela.height() - quadro->height()) / 5);
}

bool FrmSuporteTecnico11::eventFilter(QObject *o, QEvent *e)
{
    // Focus also comes in when the window is activated again with the box current, and this clears
    // the data then too. The event is passed on, so the box still behaves as usual.
    if (o == MskNum_Requerimento && e->type() == QEvent::FocusIn)
        Limpa();
    return QWidget::eventFilter(o, e);
}

// Goes back to the state before a look-up, with the first option chosen and the list disabled to
// match it. The typed number is left alone, so leaving the box again repeats the look-up. Without
// vista_ an update is refused.
void FrmSuporteTecnico11::Limpa()
{
    for (QLineEdit *c : {txtNomeRequerente, txtEnderecoReq, txtDataReq, txtTipoReq, txtSituacaoReq, txtDvReq})
        c->clear();
    cmbSituacao->setCurrentIndex(-1);
    optSuporte01->setChecked(true);
    cmbSituacao->setEnabled(false);
    cmdImprimirLog->setEnabled(false);
    vista_.reset();
}

// Read from the box on each call, so it follows the text as it stands now; an unusable number
// gives none.
std::optional<ChaveRequerimento> FrmSuporteTecnico11::chave() const
{
    return ChaveDigitada(MskNum_Requerimento->text());
}

void FrmSuporteTecnico11::voltaAoNumero()
{
    MskNum_Requerimento->setFocus();
    // Called outright because setFocus raises no FocusIn when the box already has the focus, and
    // the filter would then clear nothing.
    Limpa();
}

void FrmSuporteTecnico11::optSuporte01_Click()
{
    cmbSituacao->setCurrentIndex(-1);
    cmbSituacao->setEnabled(false);
}

void FrmSuporteTecnico11::optSuporte02_Click()
{
    cmbSituacao->setEnabled(true);
    // Offers the current state as the starting choice. A text that is not in the list gives -1,
    // which leaves the list without a choice.
    cmbSituacao->setCurrentIndex(MskNum_Requerimento->text().trimmed().isEmpty()
                                     ? -1
                                     : cmbSituacao->findText(txtSituacaoReq->text()));
}

void FrmSuporteTecnico11::MskNum_Requerimento_LostFocus()
{
    if (MskNum_Requerimento->text().trimmed().isEmpty())
        return;
    const auto k = chave();
    std::optional<DadosRequerimento> d;
    Protecao p;
    // A number that does not parse skips the query and ends in the same message as one that is not
    // found. A failed query leaves without that message, as it proves nothing about the request.
    if (k && !p([&] { d = BuscaRequerimento(conexaoReq(), *k); }))
        return;
    if (!d) {
        caixa::MsgBox("Nenhum registro encontrado.", caixa::Critico, kTitulo);
        return;
    }
    // Padded only after a hit: number 123 of 03/2024, typed as "123032024", becomes
    // "000123032024".
    MskNum_Requerimento->setText(MskNum_Requerimento->text().trimmed().rightJustified(12, '0'));
    txtNomeRequerente->setText(d->requerente);
    txtDataReq->setText(d->data);
    txtTipoReq->setText(d->tipo);
    txtSituacaoReq->setText(LinhaSituacao(d->situacao));
    // The code itself is kept beside the text shown, as the update compares codes.
    vista_ = d->situacao;
    txtDvReq->setText(QString::number(d->dv));
    txtEnderecoReq->setText(d->endereco);
    // With the second option already chosen its slot will not run again, so the list has to be
    // brought in line here.
    if (optSuporte02->isChecked())
        cmbSituacao->setCurrentIndex(cmbSituacao->findText(txtSituacaoReq->text()));
    cmdImprimirLog->setEnabled(d->temLog);
}

void FrmSuporteTecnico11::CmdAtualizar_Click()
{
    const auto k = chave();
    if (MskNum_Requerimento->text().trimmed().isEmpty() || !k) {
        caixa::MsgBox(u("Digite um número de requerimento para o processo. Operação cancelada!"), caixa::Critico,
                      kTitulo);
        MskNum_Requerimento->setFocus();
        return;
    }
    // The key may parse and still have had no successful look-up; without a state seen there is
    // nothing to compare with.
    if (!vista_) {
        caixa::MsgBox("Nenhum registro encontrado.", caixa::Critico, kTitulo);
        return;
    }
    Protecao p;
    Reparo feito = Reparo::Feito;
    // Read afresh before any question: changed since the look-up, it is
    // refused naming what it is now.
    std::optional<int> atual;
    if (!p([&] { atual = SituacaoAtual(conexaoReq(), *k); }))
        return;
    if (!atual) {
        caixa::MsgBox("Nenhum registro encontrado.", caixa::Critico, kTitulo);
        return;
    }
    QString mudou;
    // Runs one step and turns EstadoMudou into text. It is caught inside the guarded call, so
    // Protecao does not take it for a failure and repara still gives true; callers must test
    // `mudou` afterwards. Clearing it first keeps out the text of an earlier run.
    const auto repara = [&](const std::function<Reparo()> &passo) {
        return p([&] {
            mudou.clear();
            try {
                feito = passo();
            } catch (const estados::EstadoMudou &e) {
                mudou = e.texto();
            }
        });
    };
    // Done before the questions, so the clerk is not asked to confirm a change to a state that no
    // longer holds.
    if (!repara([&] {
            ConfereVista(*k, *vista_, *atual);
            return Reparo::Feito;
        }))
        return;
    if (!mudou.isEmpty()) {
        recusaMudou(*k, mudou);
        return;
    }
    if (optSuporte01->isChecked()) {
        if (caixa::MsgBox(u("Deseja realmente alterar a situação deste requerimento e cancelar o registro de envio "
                            "para o Ruvado v Eroriza?\r\nNeste processo irá alterar os campos de "
                            "ArqGeradoContasConsumo para N e a situação para OS Realizada (4).\r\n\r\nLembre-se de "
                            "fazer o backup do banco de dados!!!"),
                          caixa::SimNao, kTitulo) != caixa::Yes)
            return;
        // The question may stay open for a while, so the state seen is handed on for the repair to
        // work from.
        if (!repara([&] { return RetornaParaReenvio(conexaoReq(), *k, *vista_, kJanela); }))
            return;
    } else {
        const QString nova = cmbSituacao->currentText();
        if (cmbSituacao->currentIndex() < 0) {
            caixa::MsgBox(u("Selecione uma situação para a atualização. Operação cancelada!"), caixa::Critico, kTitulo);
            return;
        }
        // A line starting with "05" gives 5.
        const int codigo = nova.left(2).toInt();
        // Refused before the confirmation; the repair can still report MesmaSituacao later, which
        // is handled after the call.
        if (*atual == codigo) {
            recusaMesmaSituacao(*atual);
            return;
        }
        if (caixa::MsgBox(u("Deseja realmente alterar a situação deste requerimento para ") + nova +
                              u("?\r\n\r\nLembre-se de fazer o backup do banco de dados!!!"),
                          caixa::SimNao, kTitulo) != caixa::Yes)
            return;
        // The && order means the question is asked only for code 5; any other code is passed with
        // `enviado` false.
        const bool enviado =
            codigo == 5 &&
            caixa::MsgBox(u("Deseja lançar como Enviado para o Ruvado v Eroriza?"), caixa::SimNao, kTitulo) == caixa::Yes;
        if (!repara([&] { return AlteraSituacao(conexaoReq(), *k, *vista_, codigo, enviado, kJanela); }))
            return;
        // When the step threw, `feito` still holds the value from before it, so it counts only
        // while `mudou` is empty.
        if (mudou.isEmpty() && feito == Reparo::MesmaSituacao) {
            recusaMesmaSituacao(codigo);
            return;
        }
    }
    // Must come before the success box: after a refusal `feito` is still Feito from the first
    // check, and the clerk would be told that the change was made.
    if (!mudou.isEmpty()) {
        recusaMudou(*k, mudou);
        return;
    }
    if (feito == Reparo::NaoEncontrado) {
        caixa::MsgBox("Nenhum registro encontrado.", caixa::Critico, kTitulo);
        return;
    }
    caixa::MsgBox(u("Operação executada com sucesso!"), caixa::Informacao, kTitulo);
    // Also drops the state seen, so a second click on the button cannot repeat the change without
    // a new look-up.
    voltaAoNumero();
}

// Shows the state as it is now and takes it as the new state seen, so the clerk can decide again
// without another look-up. If the read fails or the row is gone, vista_ becomes empty and the next
// update is refused.
void FrmSuporteTecnico11::recusaMudou(const ChaveRequerimento &k, const QString &texto)
{
    Protecao p;
    std::optional<int> agora;
    p([&] { agora = SituacaoAtual(conexaoReq(), k); });
    vista_ = agora;
    txtSituacaoReq->setText(agora ? LinhaSituacao(*agora) : QString());
    caixa::MsgBox(texto, caixa::Exclamacao, kTitulo);
}

void FrmSuporteTecnico11::recusaMesmaSituacao(int situacao)
{
    txtSituacaoReq->setText(LinhaSituacao(situacao));
    caixa::MsgBox(u("Situação selecionada já está lançada para este requerimento. Operação cancelada!"), caixa::Critico,
                  kTitulo);
}

void FrmSuporteTecnico11::cmdImprimirLog_Click()
{
    const auto k = chave();
    if (MskNum_Requerimento->text().trimmed().isEmpty() || !k) {
        caixa::MsgBox(u("Nenhum requerimento selecionado. Verifique!"), caixa::Critico, kTitulo);
        MskNum_Requerimento->setFocus();
        return;
    }
    int linhas = 0;
    Protecao p;
    if (!p([&] { linhas = PreencheLogTransf(conexaoReq(), tabela_, *k); }))
        return;
    // The count comes from filling the work table; with no lines the clerk is not asked for a
    // destination.
    if (linhas == 0) {
        caixa::MsgBox(u("Nenhum Log de Requerimento encontrado. Verifique!"), caixa::Critico, kTitulo);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative answer ends the slot quietly, with nothing sent to print.
    if (destino < 0)
        return;
    const Estado &e = estado();
    const bool impresso = p([&] {
        // RptPrint is shared, so settings left by an earlier report are dropped before this one
        // sets its own.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "\\suporteTecnico11.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        // The two data files sit in different databases, so each name is built with its own
        // database name; index 1 is this window's work table.
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, tabela_));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    // Shown only when the whole block ran through; otherwise the slot ends without a closing
    // message.
    if (impresso)
        caixa::MsgBox(u("Término da impressão!"), caixa::Informacao, kTitulo);
}

void FrmSuporteTecnico11::CmdFinalizar_Click()
{
    caixa::Beep();
    close();
}

} // namespace rq::suporte
