/*
 * Closes a batch of work orders for good: the window shows the batch's counts, takes the clerk
 * through a chain of questions, writes the closing and prints a summary. Abre_EncerramentoLote
 * reads the batch from the list line before it builds the window, then hands over the refill
 * callback and calls Form_Load and, when a batch was found, preenche. The batch kept in lote_ is
 * what the web query, the closing and the summary work on. CmdAtualizar_Click puts its questions
 * before its single write, and only then refills the opener's list, prints and closes.
 */
#include "orders/returns/frmencerraloteos.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/returns/relatorio_critica.h"
#include "platform/db/reserva.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rq {

namespace {

const char *const kTelaEncerraLote = "ENCERRALOTE";
// Has accented letters, so it is passed through u() at each use; the two titles below are plain
// ASCII and go as they are.
const char *const kTituloImportacao = "Controle de importação";
const char *const kTituloDadosEnc = "Controle de Dados";
const char *const kTituloFinalizar = "Finalizar Arquivo de OS-online";

// The word the clerk types to go on, as the old box compared it.
bool elPalavra(const QString &digitado, const char *palavra)
{
    // Spaces around the word and its case don't matter: " continuar " passes for CONTINUAR. An
    // empty answer or any other word is a refusal.
    return digitado.trimmed().toUpper() == QLatin1String(palavra);
}

} // namespace

FrmEncerraLoteOS::FrmEncerraLoteOS()
{
    setObjectName("FrmEncerraLoteOS");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Encerrar Arquivo OS");
    auto *g = new QGridLayout(this);
    int linha = 0;
    // Takes the member pointer by reference, because it is this call that gives it its value. The
    // label and its field share a row, and linha moves on only after the second is placed: the
    // eight fields fill rows 0 to 7, the check box row 8 and the buttons row 9.
    auto campo = [&](QLineEdit *&c, const char *nome, const char *rotulo) {
        c = new QLineEdit(this);
        c->setObjectName(nome);
        // The fields show the batch the list handed in; none is typed into.
        c->setReadOnly(true);
        g->addWidget(new QLabel(u(rotulo), this), linha, 0);
        g->addWidget(c, linha++, 1);
    };
    campo(tx_equipe, "tx_equipe", "Equipe:");
    campo(tx_qtdeOS, "tx_qtdeOS", "Qtde. OS:");
    campo(tx_dataProc, "tx_dataProc", "Data Proc.:");
    campo(tx_numArq, "tx_numArq", "Nº arquivo:");
    campo(Txt_OsEmExec, "Txt_OsEmExec", "OS(s) em execução:");
    campo(txt_osExe, "txt_osExe", "OS(s) baixada(s) executada(s):");
    campo(txt_osCanc, "txt_osCanc", "OS(s) cancelada(s) / Indeferida(s):");
    campo(txt_osNaoExe, "txt_osNaoExe", "OS(s) não baixada(s):");
    chk_consulta = new QCheckBox(u("Consulta sincronização Lote(arq)  online"), this);
    chk_consulta->setObjectName("chk_consulta");
    g->addWidget(chk_consulta, linha++, 0, 1, 2);
    CmdAtualizar = new QPushButton(u("&Encerrar arquivo"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    cmdfinalizar = new QPushButton("&Sair", this);
    cmdfinalizar->setObjectName("cmdfinalizar");
    g->addWidget(CmdAtualizar, linha, 0);
    g->addWidget(cmdfinalizar, linha, 1);
    tx_equipe->setMinimumWidth(320);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmEncerraLoteOS::CmdAtualizar_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmEncerraLoteOS::cmdfinalizar_Click);
}

void FrmEncerraLoteOS::Form_Load()
{
    // Reads the same system, screen name and item 1 that closeEvent writes; change one and the
    // other must follow, or the choice is lost between openings. Anything but "1", a blank
    // included, leaves the box unchecked.
    chk_consulta->setChecked(
        LeGrava_ControleTelas(false, estado().Sistema_Requerimento, kTelaEncerraLote, 1).trimmed() == "1");
}

void FrmEncerraLoteOS::preenche(const retorno::LoteEncerramento &lote)
{
    // The whole batch is copied, not just what is shown: the fields are display only, and the
    // later steps read lote_.
    lote_ = lote;
    tx_equipe->setText(lote.equipe);
    tx_qtdeOS->setText(QString::number(lote.qtde));
    tx_dataProc->setText(lote.mesAno());
    tx_numArq->setText(QString::number(lote.numarq));
    Txt_OsEmExec->setText(QString::number(lote.emExecucao));
    txt_osExe->setText(QString::number(lote.executadas));
    txt_osCanc->setText(QString::number(lote.indeferidas));
    txt_osNaoExe->setText(QString::number(lote.naoBaixadas));
}

void FrmEncerraLoteOS::cmdfinalizar_Click()
{
    // Inside an MDI area the frame has to be closed, since closing only this widget would leave
    // the frame behind. Without such a parent the window closes itself.
    if (QWidget *q = parentWidget(); q && q->inherits("QMdiSubWindow"))
        q->close();
    else
        close();
}

void FrmEncerraLoteOS::closeEvent(QCloseEvent *ev)
{
    // Written before the event is accepted, while the check box still exists: the window deletes
    // itself once closed.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, kTelaEncerraLote, 1,
                          chk_consulta->isChecked() ? "1" : "0", "consulta sit. lote", "48", "001");
    ev->accept();
}

void FrmEncerraLoteOS::CmdAtualizar_Click()
{
    Ampulheta ampulheta;
    // Taken once at the click, so EncerraLote gets the moment the clerk began, not the moment the
    // last question was answered.
    const QString dataHora = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss");
    if (!chk_consulta->isChecked()) {
        caixa::MsgBox(u("ATENÇÃO!, verifique se a EQUIPE já sincronizou o coletor com nosso sistema e se o OPERADOR ja "
                        "baixou as OS(s)! Esse processo encerrará definitivamente este arquivo de OS(s)."),
                      caixa::Informacao, u(kTituloImportacao));
    } else {
        // Starts as the error value, so a situation that nobody set would lead to the extra
        // questions below and not straight on. Still executing stops here, an API error needs a
        // Yes and the word CONTINUAR, and any other answer goes on to the common confirmation.
        int situacao = retorno::LoteErroApi;
        Protecao p;
        // The API's base comes from the settings of Sistema_Contas, unlike this window's own
        // switch, which is kept under Sistema_Requerimento.
        const QString base = LeGrava_ControleTelas(false, estado().Sistema_Contas, "WEBAPISERQUIA", 1).trimmed();
        if (!p([&] { situacao = retorno::ConsultaLoteEmExecucao(base, lote_.designacao(), limiteConsultaMs); }))
            return;
        if (situacao == retorno::LoteEmExecucao) {
            caixa::MsgBox(u("ATENÇÃO!, A EQUIPE ainda não sincronizou o coletor com nosso sistema! Favor, efetue a "
                            "sincronização."),
                          caixa::Informacao, u(kTituloImportacao));
            return;
        }
        if (situacao == retorno::LoteErroApi) {
            if (caixa::MsgBox(u("Ocorreu um erro Consultar a situação do Lote(arquivo) na Serquia. Deseja continuar?"),
                              caixa::SimNao, kTituloDadosEnc) != caixa::Yes)
                return;
            if (!elPalavra(caixa::InputBox(u("Para prosseguir na finalização deste arquivo de OS(s) online, digite "
                                             "'CONTINUAR'..., se não, digite 'NÃO'..."),
                                           kTituloFinalizar, {}),
                           "CONTINUAR"))
                return;
        }
    }
    // Asked on both paths, with or without the web query: a Yes and then the typed word
    // PROSSEGUIR. Nothing has been written yet, so leaving at either question changes nothing.
    if (caixa::MsgBox("Deseja finalizar definitivamente este arquivo de OS(s) online?", caixa::SimNao,
                      kTituloDadosEnc) != caixa::Yes)
        return;
    if (!elPalavra(caixa::InputBox(u("Para prosseguir na finalização deste arquivo de OS(s) online, digite "
                                     "'PROSSEGUIR'..., se não, digite 'NÃO'..."),
                                   kTituloFinalizar, {}),
                   "PROSSEGUIR"))
        return;

    db::Connection &c = ConexaoRequerimento();
    Protecao p;
    bool emExecucao = false;
    if (!p([&] { emExecucao = retorno::TemOSEmExecucao(c, lote_); }))
        return;
    // The question is put only when TemOSEmExecucao found an order still executing; otherwise the
    // closing goes ahead without it.
    if (emExecucao && caixa::MsgBox(u("O arquivo de OS(s) não será finalizado pois contém O.S em execução.") + "\n" +
                                        u("As O.S não baixadas serão retiradas desse arquivo no processo.") + "\n" +
                                        "Deseja continuar?",
                                    4 + caixa::Informacao, u(kTituloImportacao)) != caixa::Yes)
        return;
    // One transaction: a failure leaves the batch as it was, so the closing
    // can simply be run again.
    int escritas = 0;
    if (!p([&] { escritas = retorno::EncerraLote(c, lote_, dataHora); }))
        return;
    // A negative count means that the batch had already been closed elsewhere, so the list is
    // refilled and the window closed with no summary printed. Zero or more counts as success.
    if (escritas < 0) {
        caixa::MsgBox(u("Este arquivo de OS(s) online já foi finalizado em outra janela ou estação. Verifique!"),
                      caixa::Critico, u(kTituloImportacao));
        if (CarregaArquivosOS_List)
            CarregaArquivosOS_List();
        cmdfinalizar_Click();
        return;
    }
    caixa::MsgBox("Arquivo de OS(s) online finalizado com sucesso!", caixa::Informacao, u(kTituloImportacao));
    // The callback is optional in Abre_EncerramentoLote, and calling an empty std::function
    // throws, hence the test.
    if (CarregaArquivosOS_List)
        CarregaArquivosOS_List();
    // Comes before the close because it uses lote_ and RptPrint, which belong to this window.
    ImprimeResumoLote();
    cmdfinalizar_Click();
}

void FrmEncerraLoteOS::ImprimeResumoLote()
{
    // Asked before the shared work table is held, so no question waits
    // while other workstations are kept out of it.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    db::Connection &c = ConexaoRequerimento();
    Protecao p;
    // Declared outside the lambdas so that the hold lasts through both the filling and the print,
    // and ends on whichever return is taken.
    std::unique_ptr<db::Reserva> trava;
    if (!p([&] { trava = SeguraTabelaTrabalho(c, "ctrl_temporarioreq"); }))
        return;
    if (!p([&] { retorno::MontaResumoLote(c, lote_); }))
        return;
    const Estado &e = estado();
    // The result is not looked at: the batch is already closed by now, and a failed print neither
    // undoes that nor keeps the window open.
    p([&] {
        RptPrint.Reset();
        RptPrint.setFormula(0, {});
        RptPrint.setFormula(1, "vcabecrelcritica = " +
                                   retorno::LiteralFormula(u("Baixa de OS via coletor - Arquivo nº:") +
                                                           QString::number(lote_.numarq)));
        RptPrint.setReportFileName(e.DirExe_Requerimento + "\\requerimentoRemotoCritica.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
        for (int i = 1; i <= 7; ++i)
            RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

FrmEncerraLoteOS *Abre_EncerramentoLote(const QString &linhaLote, std::function<void()> recarregaLista)
{
    if (linhaLote.trimmed().isEmpty()) {
        caixa::MsgBox("Nenhum arquivo selecionado. Verifique!", caixa::Critico, kTituloDadosEnc);
        return nullptr;
    }
    std::optional<retorno::LoteEncerramento> lote;
    Protecao p;
    if (!p([&] { lote = retorno::LeLoteEncerramento(ConexaoRequerimento(), linhaLote); }))
        return nullptr;
    // Created only after the read succeeded, so a failure has no window to dispose of. The window
    // deletes itself on closing, so the caller must not delete the returned pointer or use it
    // after that.
    auto *j = new FrmEncerraLoteOS;
    j->CarregaArquivosOS_List = std::move(recarregaLista);
    j->Form_Load();
    if (lote)
        j->preenche(*lote);
    mostraJanela(j);
    return j;
}

} // namespace rq
