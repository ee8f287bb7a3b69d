// The supervisor screen's steps: choosing an order, reading a recorded
// step, deciding, deleting, the follow-up types and the situation change.

#include "orders/supervision/frmsupervisao_os.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/requerimento_seguinte.h"
#include "orders/supervision/emissao_supervisao.h"
#include "orders/supervision/impressao_supervisao.h"
#include "orders/supervision/passos_supervisao.h"
#include "orders/supervision/seguintes_supervisao.h"
#include "orders/supervision/situacao_os.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace rq::supervisao {

namespace {

const char *kDadosPassos = "Controle de dados";
// Passed as the screen's name with decisions, follow-up requests, deletions and situation changes,
// so the calls that write data carry where they came from.
const char *kJanelaPassos = "frmSupervisao_OS";

// Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is lifted
// while the option is cleared and then put back. Without that, the choice made for the previous
// order would stay on screen.
void limpaOpcaoPassos(QRadioButton *o)
{
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
}

// Sets the frame's caption and text colour together. Limpa_campos uses it to return to the neutral
// caption in black, Grid_Click to show the caption and colour worked out for the loaded order.
void pintaFramePassos(QGroupBox *f, const QString &legenda, const QColor &cor)
{
    f->setTitle(legenda);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, cor);
    f->setPalette(p);
}

} // namespace

// Works in three levels. With vHabilita false everything listed is off; with true and vTipo 1 only
// the opinion, the save button and the situation change are on; with true and another vTipo the
// decision controls, the delete button and the follow-up grid are on as well.
void FrmSupervisao_OS::HabilitaCampos(bool vHabilita, int vTipo)
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtParecer, CmdAtualizar, CmdMudaSitOS})
        w->setEnabled(vHabilita);
    // With (true, 1) this gives false, with (true, 0) true, and with (false, 0) or (false, 1)
    // false.
    const bool resto = !(vTipo == 1 && vHabilita) && vHabilita;
    for (QWidget *w : std::initializer_list<QWidget *>{optEncaminhar, optConcluido, cmdSupervisores, cmdExcluir, GridOS,
                                                       cmdAddReq, chkPermanecer, chkGerarPedidoLigacao})
        w->setEnabled(resto);
    // The background follows the enabled state by hand: white when the control can be used, the
    // window's own colour when it cannot.
    QPalette p = GridOS->palette();
    p.setColor(QPalette::Base, resto ? QColor(Qt::white) : palette().color(QPalette::Window));
    GridOS->setPalette(p);
    QPalette q = txtParecer->palette();
    q.setColor(QPalette::Base, vHabilita ? QColor(Qt::white) : palette().color(QPalette::Window));
    txtParecer->setPalette(q);
}

// Puts the form in the state for a new step. Resetting passoEscolhido_ is what matters most:
// CmdAtualizar_Click takes an empty one as a new decision, and a filled one as a change to a
// recorded step. The caption of the save button follows the same distinction.
void FrmSupervisao_OS::Limpa_campos()
{
    CmdAtualizar->setText("&Gravar");
    txtParecer->clear();
    lstSupervisoes->setCurrentRow(-1);
    lstSupervisoes->clearSelection();
    passoEscolhido_.reset();
    cmdSupervisores->setCurrentIndex(-1);
    Grafico->hide();
    limpaOpcaoPassos(optEncaminhar);
    limpaOpcaoPassos(optConcluido);
    chkPermanecer->setChecked(false);
    // The name box and the supervisors' combo take turns in the same place, so hiding one goes
    // with showing the other.
    txtNomeEncaminhado->hide();
    cmdSupervisores->show();
    chkGerarPedidoLigacao->setChecked(false);
    pintaFramePassos(FrameOS, u("Dados da Ordem de Serviço"), Qt::black);
}

// Loads everything shown for one row: the order, its recorded steps, the follow-up types, the
// editing rights and the details text. Other handlers call it again with linhaAtual_ to go back to
// what is stored, which drops any unsaved input.
void FrmSupervisao_OS::Grid_Click(int linha)
{
    Limpa_campos();
    // Set before linhaEscolhida() is asked for the row, and kept so that later handlers can reload
    // the same one.
    linhaAtual_ = linha;
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l)
        return;
    std::optional<db::Row> os;
    QList<PassoGravado> passos;
    Protecao p;
    if (!p([&] {
            // Order and steps are read under one guard into locals. If the read fails or the order
            // is gone, os_ still holds the previous order and the list of steps is not touched.
            os = CarregaOSSupervisao(ConexaoRequerimento(), l->numOS, l->anoOS);
            if (os)
                passos = PassosGravados(ConexaoRequerimento(), l->numOS, l->anoOS);
        }))
        return;
    if (!os) {
        caixa::MsgBox(u("O.S não encontrada!"), caixa::Critico, kDadosPassos);
        return;
    }
    os_ = *os;
    // The offer to issue a connection order only makes sense for natures that start with VIST.
    // CmdAtualizar_Click tests this visibility again before it asks.
    chkGerarPedidoLigacao->setVisible(os_.text("natureza").startsWith("VIST"));
    lstSupervisoes->clear();
    for (const PassoGravado &s : passos) {
        // The name is cut or padded to 30 characters so that the dates line up: a name of 12
        // letters gets 18 blanks. The supervisor checks below and in lstSupervisoes_Click read the
        // first ten characters of this text, so its layout must keep the name in front.
        auto *it = new QListWidgetItem(s.nome.left(30).leftJustified(30) + s.data.toString("dd/MM/yyyy HH:mm"),
                                       lstSupervisoes);
        // The step's index travels with the item, since the text alone cannot identify the record
        // when the item is clicked.
        it->setData(Qt::UserRole, s.indice);
    }
    CarregaGridOS(qint32(os_.integer("num_requerimento")), os_.text("data_ref_requerimento").trimmed());

    const QString painel = PanelSupervisor->text().trimmed().toUpper();
    const bool pendente = l->situacao == 0;
    // The row counts as this supervisor's own when it is flagged deOutroSupervisor, or when the
    // user is a supervisor whose code matches the row's.
    const bool dele = l->deOutroSupervisor || (vSupervisor && l->codSupervisor == QString::number(vCodSupervisor));
    const bool semPassos = lstSupervisoes->count() == 0;
    QString escolhido;
    // If several supervisors are ticked, the last one in the list wins; with none ticked the name
    // stays empty and ultimoDele below is false.
    for (int i = 0; i < lstSupervisor->count(); ++i)
        if (lstSupervisor->item(i)->checkState() == Qt::Checked)
            escolhido = lstSupervisor->item(i)->text();
    // True when the latest step, the ticked supervisor and the panel all show the same name. The
    // semPassos test comes first because item(count - 1) would be null on an empty list.
    const bool ultimoDele = !semPassos && !painel.isEmpty() &&
                            lstSupervisoes->item(lstSupervisoes->count() - 1)->text().left(10).trimmed().toUpper() == painel &&
                            escolhido.left(10).trimmed().toUpper() == painel;
    // Editing opens for a pending row of his own, for a row of his own without steps, or for a
    // pending row whose latest step is his. A row that is his, no longer pending and already has
    // one step stays locked.
    HabilitaCampos((pendente && dele) || (dele && semPassos) || (ultimoDele && pendente), 0);

    PainelOS d;
    if (!p([&] { d = DadosOSSupervisao(ConexaoRequerimento(), os_, vUtilizaTabAdicional); }))
        return;
    // A missing crew only warns; the details that were found are still shown below.
    if (d.semEquipe)
        caixa::MsgBox(u("Membros de equipe não encontrados!"), caixa::Critico, kDadosPassos);
    // Carriage returns in the text become line feeds, so that each one breaks the line in the text
    // box.
    txtDadosOS->setPlainText(QString(d.texto).replace('\r', '\n'));
    pintaFramePassos(FrameOS, d.legenda, d.cor);
}

// Reads the clicked step again from the database instead of relying on the list, then fills the
// form for editing. The rights are set in two passes: first by who recorded the step and whether
// it is the latest, then narrowed or adjusted by the kind of decision it holds.
void FrmSupervisao_OS::lstSupervisoes_Click()
{
    QListWidgetItem *it = lstSupervisoes->currentItem();
    const LinhaSupervisao *l = linhaEscolhida();
    if (!it || !l)
        return;
    std::optional<PassoGravado> passo;
    Protecao p;
    if (!p([&] { passo = PassoSupervisao(ConexaoRequerimento(), l->numOS, l->anoOS, it->data(Qt::UserRole).toInt()); }))
        return;
    if (!passo) {
        caixa::MsgBox(u("Registro não encontrado. Entre em contato com o suporte técnico!"), caixa::Critico,
                      kDadosPassos);
        return;
    }
    // The whole record is kept, because saving and deleting later hand back its index and its row
    // as it was read here.
    passoEscolhido_ = passo;
    const QString painel = PanelSupervisor->text().trimmed().toUpper();
    if (!painel.isEmpty() && it->text().left(10).trimmed().toUpper() == painel) {
        // Only the latest step of an order that is not yet Baixada may have its decision changed.
        // An earlier step, or an order already closed, leaves just the opinion and the other
        // controls of level 1.
        const bool ultimo = lstSupervisoes->row(it) == lstSupervisoes->count() - 1;
        HabilitaCampos(true, !ultimo || l->estado == EstadoSupervisao::Baixada ? 1 : 0);
    } else {
        HabilitaCampos(false, 0);
    }
    txtParecer->setPlainText(passo->observacoes.trimmed());
    txtNomeEncaminhado->hide();
    cmdSupervisores->show();
    switch (passo->situacao) {
    case 2:
        optConcluido->setChecked(true);
        cmdSupervisores->setCurrentIndex(-1);
        // A concluded step does not let its decision be switched; the opinion can be corrected or
        // the step deleted. The delete button is enabled afterwards because level 1 has just
        // turned it off.
        HabilitaCampos(true, 1);
        chkPermanecer->setEnabled(false);
        cmdExcluir->setEnabled(true);
        break;
    case 1: {
        optEncaminhar->setChecked(true);
        chkPermanecer->setEnabled(false);
        // findData gives -1 when the member the step was forwarded to is no longer among the
        // combo's entries. The combo then has no selection, and the name is looked up and shown in
        // the text box instead.
        const int k = cmdSupervisores->findData(passo->codEncaminhado);
        cmdSupervisores->setCurrentIndex(k);
        if (k < 0) {
            QString nome;
            // The result of the guard is not needed: if the lookup fails, nome stays empty and the
            // box is shown blank. A "-" is also shown as blank.
            p([&] { nome = RetornaNome_Supervisor(ConexaoRequerimento(), passo->codEncaminhado); });
            txtNomeEncaminhado->setText(nome == "-" ? QString() : nome);
            cmdSupervisores->hide();
            txtNomeEncaminhado->show();
        }
        break;
    }
    default:
        // Any other situation is shown as an authorisation. Its decision controls and the button
        // that adds types are locked, so the kind of decision cannot be changed from here.
        chkPermanecer->setChecked(true);
        for (QWidget *w : std::initializer_list<QWidget *>{chkPermanecer, optConcluido, chkGerarPedidoLigacao,
                                                           optEncaminhar, cmdSupervisores, cmdAddReq})
            w->setEnabled(false);
        break;
    }
    CmdAtualizar->setText("&Atualizar");
}

// Tells the caller whether to stop: true means do not go on. No chosen row, a failed read, a
// refusal and a "no" from the user all give true; only no similar request, an empty question or a
// "yes" gives false.
bool FrmSupervisao_OS::VerificaRequerimentoSolicitado(int vCod_Requerimento)
{
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l)
        return true;
    std::optional<RequerimentoSemelhante> s;
    QString recusa;
    Protecao p;
    if (!p([&] {
            // The refusal is caught inside the guarded block, so it does not reach Protecao as an
            // error, and its own text is shown once the block has ended.
            try {
                s = BuscaRequerimentoSemelhante(ConexaoRequerimento(), l->numOS, l->anoOS, vCod_Requerimento);
            } catch (const baixa::RecusaSeguinte &e) {
                recusa = e.texto();
            }
        }))
        return true;
    if (!recusa.isEmpty()) {
        caixa::MsgBox(recusa, caixa::Critico, kDadosPassos);
        return true;
    }
    if (!s)
        return false;
    const QString pergunta = PerguntaRequerimentoSemelhante(*s);
    if (pergunta.isEmpty())
        return false;
    if (caixa::MsgBox(pergunta, caixa::SimNao, "Controle de Dados") != caixa::Yes) {
        caixa::MsgBox("Processo interrompido!", caixa::Informacao, kDadosPassos);
        return true;
    }
    return false;
}

// Saves a new decision or the change of a recorded one. All checks and questions come first, so a
// refusal at that stage leaves nothing written. Then the request is filled in, DecideSupervisao
// runs with a callback that creates the follow-ups, and the screen is brought up to date only
// after a good result.
void FrmSupervisao_OS::CmdAtualizar_Click()
{
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l)
        return;
    const auto aviso = [](const QString &t) { caixa::MsgBox(t, caixa::Informacao, kDadosPassos); };
    const QString parecer = txtParecer->toPlainText().trimmed();
    if (parecer.isEmpty()) {
        aviso(u("É necessário informar o parecer!"));
        txtParecer->setFocus();
        return;
    }
    const bool novo = !passoEscolhido_;
    // Row positions are collected rather than copies, because the same rows are read in the
    // callback and updated after the save.
    QList<int> marcados;
    for (int i = 0; i < linhasGridOS.size(); ++i)
        if (linhasGridOS[i].marcado)
            marcados << i;
    // A new authorisation must release at least one order. When a recorded step is being edited
    // the test is skipped, since its follow-ups may have been created before.
    if (chkPermanecer->isChecked() && novo && marcados.isEmpty()) {
        aviso(u("Informe a(s) O.S(s) a ser(em) disparada(s)!"));
        return;
    }
    if (!chkPermanecer->isChecked() && !optEncaminhar->isChecked() && !optConcluido->isChecked()) {
        aviso(u("Informe a situação!"));
        return;
    }
    if (optEncaminhar->isChecked() && cmdSupervisores->currentIndex() < 0) {
        aviso(u("Informe para qual supervisor será encaminhado!"));
        cmdSupervisores->setFocus();
        return;
    }
    if (optConcluido->isChecked() &&
        caixa::MsgBox(u("Deseja concluir o processo de supervisão para a O.S ") + l->numero + "?", caixa::SimNao,
                      kDadosPassos) != caixa::Yes) {
        aviso("Processo interrompido!");
        cmdSupervisores->setFocus();
        return;
    }
    // Each marked row asks its own confirmation and is then checked for a similar request. With
    // three rows marked, a "no" on the second ends the whole save, the first row included.
    for (int i : marcados) {
        if (caixa::MsgBox(u("Foi AUTORIZADA/SOLICITADA a emissão de O.S.\nConfirma a emissão dessa(s) O.S('s)?"),
                          caixa::SimNao, kDadosPassos) != caixa::Yes) {
            aviso("Processo interrompido!");
            return;
        }
        if (VerificaRequerimentoSolicitado(linhasGridOS[i].tipo))
            return;
    }

    PedidoDecisao d;
    d.numOS = l->numOS;
    d.anoOS = l->anoOS;
    d.dvOS = l->dvOS;
    d.editado = !novo;
    // Concluding wins over the rest, and a ticked chkPermanecer wins over forwarding. With
    // chkPermanecer and optEncaminhar both checked and optConcluido not, the result is Autorizar.
    d.decisao = optConcluido->isChecked()   ? DecisaoSupervisao::Concluir
                : !chkPermanecer->isChecked() ? DecisaoSupervisao::Encaminhar
                                              : DecisaoSupervisao::Autorizar;
    d.parecer = parecer;
    d.codOperador = vCodSupervisor;
    // With nothing selected in the combo the code is 0, which is the case for a conclusion made
    // without a supervisor.
    d.codEncaminhado = cmdSupervisores->currentIndex() < 0 ? 0 : cmdSupervisores->currentData().toInt();
    d.nomeEncaminhado = cmdSupervisores->currentText();
    d.janela = kJanelaPassos;
    Protecao p;
    if (novo) {
        // A pending row already carries the index of the step to decide. For other rows -1 marks
        // it as unknown and PassoPendente looks it up before the save starts.
        d.indice = l->situacao == 0 ? l->indice : -1;
        if (d.indice < 0 && !p([&] { d.indice = PassoPendente(ConexaoRequerimento(), l->numOS, l->anoOS); }))
            return;
    } else {
        d.indice = passoEscolhido_->indice;
        // The row as it was displayed goes along with the index, so the save knows which state of
        // the step the user was looking at.
        d.mostrado = passoEscolhido_->linha;
    }
    QList<int> criados;
    // Runs on the connection it is handed, so the follow-up requests are created through the same
    // connection the caller is using. The locals captured by reference live until this handler
    // ends, which covers the call.
    d.seguintes = [&](db::Connection &c) {
        // Emptied on each call; if the callback runs a second time, rows from the first run must
        // not be listed twice.
        criados.clear();
        for (int i : marcados) {
            const LinhaGridOS &g = linhasGridOS[i];
            SeguinteSupervisao s;
            s.numOS = l->numOS;
            s.anoOS = l->anoOS;
            s.tipo = g.tipo;
            s.descricao = g.descricao;
            s.pedidoCampo = g.pedidoCampo;
            s.codSupervisor = vCodSupervisor;
            s.supervisor = PanelSupervisor->text().trimmed();
            s.referencia = vDataRefContas;
            s.janela = kJanelaPassos;
            CriaRequerimentoSupervisao(c, s);
            criados << i;
        }
    };
    // Starts as the failure value, so r never reads as a success that no call has reported.
    ResultadoDecisao r = ResultadoDecisao::PassoNaoEncontrado;
    QString recusa;
    if (!ProtegeCarga(
            p,
            [&] {
                // Cleared on entry for the same reason as criados: a refusal left from an earlier
                // run would hide the outcome of this one. Grid_Click is passed further down as the
                // way to load the row again.
                recusa.clear();
                try {
                    r = DecideSupervisao(ConexaoRequerimento(), d);
                } catch (const baixa::RecusaSeguinte &e) {
                    recusa = e.texto();
                }
            },
            [&] { Grid_Click(linhaAtual_); }, kDadosPassos))
        return;
    if (!recusa.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(recusa, caixa::Critico, "Controle de Dados");
        return;
    }
    if (r == ResultadoDecisao::PassoNaoEncontrado) {
        caixa::MsgBox(u("Registro não encontrado. Entre em contato com o suporte técnico!"), caixa::Critico,
                      kDadosPassos);
        return;
    }
    // Another workstation was faster. The search is repeated so that the list shows the decision
    // already taken there, and the input made here is not saved.
    if (r == ResultadoDecisao::PassoDecididoOutro) {
        caixa::MsgBox(u("Esta supervisão já foi registrada em outra estação. Pesquise novamente!"), caixa::Critico,
                      kDadosPassos);
        cmdPesquisar_Click();
        return;
    }
    // Only rows whose request was created are changed. The supervisor's name replaces the "-", and
    // from then on GridOS_Click refuses to mark the row again.
    for (int i : criados) {
        linhasGridOS[i].marcado = false;
        linhasGridOS[i].supervisor = PanelSupervisor->text().trimmed();
    }
    mostraGridOS();
    // The visibility test matters because the box keeps its tick while hidden, and a tick must not
    // count for an order of another nature.
    if (chkGerarPedidoLigacao->isVisible() && chkGerarPedidoLigacao->isChecked() &&
        caixa::MsgBox(u("Deseja gerar O.S de pedido de ligação com os dados dessa vistoria?"),
                      caixa::Informacao + 4, kDadosPassos) == caixa::Yes) {
        std::optional<db::Row> os;
        Protecao p2;
        // The order is read again to get the request's number and reference as now stored. If the
        // read fails or finds nothing, no order is issued, but the decision already saved stands.
        if (p2([&] { os = CarregaOSSupervisao(ConexaoRequerimento(), l->numOS, l->anoOS); }) && os)
            Emite_OSSupervisao(qint32(os->integer("num_requerimento")), os->text("data_ref_requerimento").trimmed());
    }
    cmdPesquisar_Click();
    Limpa_campos();
}

// Deletes the step chosen in the list, after a confirmation. The decision shown, the text and the
// row as read are passed on with the index, so the deletion has the displayed state to go by.
void FrmSupervisao_OS::cmdExcluir_Click()
{
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l || !passoEscolhido_) {
        caixa::MsgBox(u("Não existem supervisões a serem excluídas!"), caixa::Informacao, kDadosPassos);
        return;
    }
    if (caixa::MsgBox(u("Deseja excluir a supervisão selecionada?"), caixa::SimNao, kDadosPassos) != caixa::Yes)
        return;
    const bool concluido = optConcluido->isChecked();
    const DecisaoSupervisao mostrada = concluido                     ? DecisaoSupervisao::Concluir
                                       : optEncaminhar->isChecked() ? DecisaoSupervisao::Encaminhar
                                                                    : DecisaoSupervisao::Autorizar;
    bool excluiu = false;
    Protecao p;
    if (!ProtegeCarga(
            p,
            [&] {
                excluiu = ExcluiSupervisao(ConexaoRequerimento(), l->numOS, l->anoOS, l->dvOS,
                                           passoEscolhido_->indice, mostrada, txtParecer->toPlainText(),
                                           kJanelaPassos, passoEscolhido_->linha);
            },
            [&] { Grid_Click(linhaAtual_); }, kDadosPassos))
        return;
    if (!excluiu) {
        caixa::MsgBox(u("Erro ao excluir supervisão! Entre em contato com o suporte técnico."), caixa::Critico,
                      kDadosPassos);
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    delete lstSupervisoes->currentItem();
    // Removing a conclusion reopens the order, and the grid's row is set back to awaiting
    // supervision without a new search.
    if (concluido)
        modelo->defineEstado(linhaAtual_, EstadoSupervisao::ASupervisionar);
    Limpa_campos();
    Grid_Click(linhaAtual_);
}

// Reloads the current row instead of just emptying the fields, so the rights and the recorded
// steps come back too. Follow-up types that were added or marked but not saved are lost.
void FrmSupervisao_OS::cmdLimpar_Click() { Grid_Click(linhaAtual_); }

void FrmSupervisao_OS::txtParecer_LostFocus()
{
    // The text is written back only when it differs, because setPlainText resets the cursor and
    // the undo history.
    const QString t = txtParecer->toPlainText();
    if (t != t.toUpper())
        txtParecer->setPlainText(t.toUpper());
}

void FrmSupervisao_OS::txtDadosOS_DblClick()
{
    // Switches the details box between its two sizes. The divisions give 329 and 173 pixels for
    // the frame, 309 and 115 for the text. The controls under the enlarged box are hidden and come
    // back when it shrinks.
    grande_ = !grande_;
    FrameOS->setFixedHeight((grande_ ? 4935 : 2595) / 15);
    txtDadosOS->setFixedHeight((grande_ ? 4635 : 1725) / 15);
    for (QWidget *w : std::initializer_list<QWidget *>{optEncaminhar, optConcluido, lstSupervisoes})
        w->setVisible(!grande_);
    if (grande_) {
        cmdSupervisores->hide();
        txtNomeEncaminhado->hide();
    } else {
        // The forward-to name box stands in the combo's place only while a
        // step names a member who is no longer offered.
        const bool nome = passoEscolhido_ && passoEscolhido_->situacao == 1 && cmdSupervisores->currentIndex() < 0;
        cmdSupervisores->setVisible(!nome);
        txtNomeEncaminhado->setVisible(nome);
    }
}

// ---- follow-up types ----

void FrmSupervisao_OS::CarregaGridOS(qint32 numReq, const QString &ref)
{
    // Emptied before the read, so a failed read shows an empty grid and not the previous order's
    // types. Rows that are loaded start unmarked.
    linhasGridOS.clear();
    QList<RelacionadoOS> r;
    Protecao p;
    if (p([&] { r = RelacionadosOS(ConexaoRequerimento(), numReq, ref); }))
        for (const RelacionadoOS &x : r)
            linhasGridOS.append({x.tipo, x.descricao, x.supervisor, x.pedidoCampo, false});
    mostraGridOS();
}

// Redraws the grid from linhasGridOS, which holds the real state. Row i of the grid is entry i of
// the list, and GridOS_Click depends on that, so the grid must not be sorted or changed on its
// own.
void FrmSupervisao_OS::mostraGridOS()
{
    GridOS->setRowCount(int(linhasGridOS.size()));
    for (int i = 0; i < linhasGridOS.size(); ++i) {
        const LinhaGridOS &g = linhasGridOS[i];
        const QString textos[] = {g.marcado ? "x" : "", g.descricao, g.supervisor, g.pedidoCampo ? "C" : "S"};
        for (int c = 0; c < 4; ++c) {
            auto *it = new QTableWidgetItem(textos[c]);
            it->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            // The cells can be selected but not edited; marks change only through GridOS_Click.
            // setItem hands the item to the table, which deletes the one it replaces.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            GridOS->setItem(i, c, it);
        }
    }
    // The supervisor column is 100 pixels wide with more than three rows and 116 otherwise, the
    // integer division dropping the remainder of 1743 / 15.
    GridOS->setColumnWidth(2, (linhasGridOS.size() > 3 ? 1500 : 1743) / 15);
}

// One button does two steps. The first click puts the list of types in the grid's place; the
// second adds the selected type, if there is one, and brings the grid back.
void FrmSupervisao_OS::cmdAddReq_Click()
{
    if (lstTipoRequerimentoAdd->isHidden()) {
        GridOS->hide();
        lstTipoRequerimentoAdd->show();
        lstTipoRequerimentoAdd->setFocus();
        return;
    }
    if (QListWidgetItem *it = lstTipoRequerimentoAdd->currentItem(); it && it->isSelected()) {
        // The "-" marks the type as not yet released, which lets it be marked. It enters unmarked,
        // so the user still has to tick it before saving.
        linhasGridOS.append({it->data(Qt::UserRole).toInt(), it->text(), "-", false, false});
        mostraGridOS();
    }
    lstTipoRequerimentoAdd->hide();
    GridOS->show();
}

void FrmSupervisao_OS::GridOS_Click(int linha, int coluna)
{
    // Only the first column toggles the mark. The bounds are tested before the row is read, and
    // entries without a positive type cannot be marked.
    if (coluna != 0 || linha < 0 || linha >= linhasGridOS.size() || linhasGridOS[linha].tipo <= 0)
        return;
    LinhaGridOS &g = linhasGridOS[linha];
    // Any name other than "-" means the order was already released, and marking it would ask for
    // it again.
    if (g.supervisor != "-") {
        caixa::MsgBox(u("Ordem de Serviço já liberada pelo supervisor ") + g.supervisor + "!", caixa::Informacao,
                      u("Controle de Supervisão"));
        return;
    }
    g.marcado = !g.marcado;
    mostraGridOS();
}

// ---- issue of the inspected request's orders ----

void FrmSupervisao_OS::Emite_OSSupervisao(qint32 numReq, const QString &ref)
{
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l)
        return;
    std::optional<db::Row> r;
    bool contas = false;
    Protecao p;
    // Both reads must succeed and the request must exist; otherwise the issue ends here without
    // touching anything.
    if (!p([&] {
            contas = Verifica_Espelho_Conta(ConexaoRequerimento(), numReq, ref);
            r = RequerimentoEmissaoSup(ConexaoRequerimento(), numReq, ref);
        }) ||
        !r)
        return;
    // The user is asked only when the account check and the request's own data both call for it. A
    // "no" stops before anything is issued.
    if (contas && PerguntaContasEmissaoSup(*r) &&
        caixa::MsgBox(u("Atenção!!!\nExiste(m) conta(s) em aberto para este requerimento. Deseja prosseguir com a "
                        "liberação da OS?"),
                      caixa::SimNao, "Controle de Dados") != caixa::Yes)
        return;
    PedidoEmissaoSup pedido{numReq, ref, l->numOS, l->anoOS, vDataRefRequerimento, vDivideNatureza,
                            int(r->integer("Situacao"))};
    SaidaEmissaoSup s;
    // A deadlock with another workstation's issue is tried once more.
    const auto emite = [&] { return supervisao::Emite_OSSupervisao(ConexaoRequerimento(), pedido); };
    if (!p([&] { s = db::repeteImpasse(emite); }))
        return;
    // Three results end without a message from here, two tell the user why no order came out, and
    // only Emitida goes on to the questions below.
    switch (s.resultado) {
    case ResultadoEmissaoSup::SemRequerimento:
    case ResultadoEmissaoSup::Agendada:
    case ResultadoEmissaoSup::OSAberta: return;
    case ResultadoEmissaoSup::Recusada:
    case ResultadoEmissaoSup::SemOS:
        if (s.beep)
            caixa::Beep();
        // Nothing was kept: the request stays as it was.
        caixa::MsgBox(s.mensagem.isEmpty() ? u("Nenhuma O.S foi gerada! O requerimento não foi alterado.") : s.mensagem,
                      s.beep ? caixa::Critico : caixa::Informacao, "Controle de Dados");
        return;
    case ResultadoEmissaoSup::Emitida: break;
    }
    caixa::MsgBox(u("O.S gerada com sucesso!\nNúmero: ") + s.textoOS, caixa::Informacao, "Controle de Dados");
    if (caixa::MsgBox("Deseja imprimir a O.S " + s.textoOS + "?", caixa::SimNao, kDadosPassos) == caixa::Yes) {
        // The printing code asks its questions through these two callbacks, which keeps message
        // boxes out of it. Each returns true only for a "yes".
        ImpressaoSupervisao a{vNomeTabelaTemp, vFormGrande, vTipoRotaLeit,
                              [] {
                                  return caixa::MsgBox("Deseja imprimir a OS indeferida?", caixa::SimNao,
                                                       "Controle de Dados") == caixa::Yes;
                              },
                              [] {
                                  return caixa::MsgBox(u("Será impresso uma nova OS.\nDeseja prosseguir?"),
                                                       caixa::SimNao, "Controle de Dados") == caixa::Yes;
                              }};
        bool impresso = false;
        // The closing message needs both a guard without error and a true result, since printing
        // can also end because the user declined one of the questions.
        if (p([&] { impresso = Imprime_OSSupervisao(RptPrint, a, true, s.numOS, qint16(s.anoOS), numReq, ref); }) && impresso)
            caixa::MsgBox(u("Término da impressão"), caixa::Informacao, kDadosPassos);
    }
    // The order is passed as one text: number padded to six digits, year to four, then the check
    // digit. Number 1234 of 2024 with digit 5 becomes 00123420245. A false return is reported in
    // the status line as an option not available.
    if (caixa::MsgBox("Deseja baixar a O.S " + s.textoOS + "?", caixa::SimNao, kDadosPassos) == caixa::Yes &&
        !executaAcaoValor("FrmOS_Baixa", zeros(s.numOS, 6) + zeros(s.anoOS, 4) + QString::number(s.dvOS)))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "FrmOS_Baixa");
}

// ---- closing a concluded order ----

void FrmSupervisao_OS::Grid_DblClick(int linha)
{
    if (linha < 0 || linha >= modelo->linhas().size())
        return;
    // Takes the row that was double-clicked, not the one held in linhaAtual_, so the two may
    // differ.
    const LinhaSupervisao &l = modelo->linhas()[linha];
    // The row's colour serves as the test here: only rows that CorSupervisao paints in this shade
    // may be closed. Changing that shade there without changing it here would disable the double
    // click.
    if (CorSupervisao(l) != QColor(255, 128, 128))
        return;
    if (caixa::MsgBox("Deseja baixar a O.S selecionada?", caixa::SimNao, kDadosPassos) != caixa::Yes)
        return;
    if (!executaAcaoValor("FrmOS_Baixa", zeros(l.numOS, 6) + zeros(l.anoOS, 4) + QString::number(l.dvOS)))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "FrmOS_Baixa");
}

// ---- situation change ----

void FrmSupervisao_OS::CmdMudaSitOS_Click()
{
    // The panel shares the form with other controls, so it is raised as well as shown to keep it
    // from being covered.
    Frame_alterarSitOS->show();
    Frame_alterarSitOS->raise();
}

void FrmSupervisao_OS::CmdfecharPanel_Click() { Frame_alterarSitOS->hide(); }

// Changes the situation of the chosen order. The order is checked before the user is asked, and
// the result of the change is checked again, because the request may have been altered while the
// question was open.
void FrmSupervisao_OS::CmdAlterSit_Click()
{
    const LinhaSupervisao *l = linhaEscolhida();
    if (!l) {
        caixa::MsgBox("Nenhuma OS selecionada!", caixa::Critico, "Controle de Dados");
        return;
    }
    const QString naoUltima = u("Alteração não permitida! OS não é a ultima gerada pelo requerimento!");
    // Refusals of the check and of the change itself (made meanwhile elsewhere).
    const auto recusada = [&](ResultadoSituacaoOS r) {
        if (r == ResultadoSituacaoOS::NaoEUltima)
            caixa::MsgBox(naoUltima, caixa::Critico, "Controle de Dados");
        if (r == ResultadoSituacaoOS::RequerimentoCancelado)
            caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao,
                          "Controle de Dados");
        return r == ResultadoSituacaoOS::NaoEUltima || r == ResultadoSituacaoOS::RequerimentoCancelado;
    };
    ResultadoSituacaoOS r = ResultadoSituacaoOS::OSNaoEncontrada;
    Protecao p;
    if (!p([&] { r = VerificaUltimaOS(ConexaoRequerimento(), l->numOS, l->anoOS); }))
        return;
    if (r == ResultadoSituacaoOS::OSNaoEncontrada || recusada(r))
        return;
    if (caixa::MsgBox(u("Confirma alteração da situação da O.S ") + l->numero + "?", caixa::SimNao, kDadosPassos) !=
        caixa::Yes)
        return;
    // The first checked option decides; with none checked, Nenhuma is passed on and MudaSituacaoOS
    // deals with it.
    const OpcaoSituacaoOS opcao = Option1->isChecked()   ? OpcaoSituacaoOS::Inicial
                                  : Option2->isChecked() ? OpcaoSituacaoOS::Deferida
                                  : Option3->isChecked() ? OpcaoSituacaoOS::Indeferida
                                                         : OpcaoSituacaoOS::Nenhuma;
    if (!p([&] { r = MudaSituacaoOS(ConexaoRequerimento(), l->numOS, l->anoOS, opcao, kJanelaPassos); }))
        return;
    // Here the refusal came after the first check had passed. If the request was cancelled
    // meanwhile, the list is out of date and is searched again; the panel stays open in both
    // cases.
    if (recusada(r)) {
        if (r == ResultadoSituacaoOS::RequerimentoCancelado)
            cmdPesquisar_Click();
        return;
    }
    Frame_alterarSitOS->hide();
    cmdPesquisar_Click();
}

} // namespace rq::supervisao
