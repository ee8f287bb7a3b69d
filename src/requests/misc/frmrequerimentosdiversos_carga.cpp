// A stored request in the miscellaneous request window: its load (held
#include "common/carga_tela.h"
// for this window until it is saved, consulted, timed out, cleared or the
// window closes) and its update. The reading and the writing are
// diversos::LeCarga and diversos::AtualizaRequerimento; here the window
// fills its boxes, asks and shows.

#include "requests/misc/frmrequerimentosdiversos.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/atualizacao.h"
#include "requests/misc/carga.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace rq {

namespace {

const char *kTituloCarga = "Controle de Dados";

// The match is findText's default, exact and case-sensitive. A text that is not in the list leaves
// the box on its current choice, with no message.
void selecionaCarga(QComboBox *c, const QString &texto)
{
    const int i = c->findText(texto);
    if (i >= 0)
        c->setCurrentIndex(i);
}

// A date shown "dd/mm/yyyy" when later than the server's zero date.
QString dataCarga(const db::Row &r, const QString &coluna)
{
    // The comparison is strict, so 01/01/1900 gives an empty text and 02/01/1900 is shown. An
    // invalid date also gives an empty text.
    const QDateTime d = ParaDataHora(r.value(coluna));
    return d.isValid() && d.date() > QDate(1900, 1, 1) ? d.toString("dd/MM/yyyy") : QString();
}

// Restores the loading flag on every way out of the load.
struct FimCarga {
    bool &carregando;
    ~FimCarga() { carregando = false; }
};

} // namespace

// The pointer alone is not enough: a hold can be lost while its object still exists, so its own
// state is asked too.
bool FrmRequerimentosDiversos::seguraRequerimento() const { return reservaReq_ && reservaReq_->ativa(); }

// Takes the hold in a local object first and passes it to the window once the type is accepted and
// all the data is read. A return before that point destroys the local object, so the row does not
// stay held for a request that is not shown.
void FrmRequerimentosDiversos::Ve_se_existe()
{
    // Copied before the clearing, so the search does not depend on what Limpar_Variaveis leaves in
    // the box.
    const QString texto = TxtNum_requerimento->text();
    Limpar_Variaveis(0);
    Frame_1->setTitle({});
    vValorPago = {};
    vCarregandoReq = true;
    FimCarga fim{vCarregandoReq};
    lstServicosAdd->clear();

    qint32 numero = 0;
    QString ref;
    auto reserva = std::make_unique<db::Reserva>(ConexaoRequerimento());
    // Registered before segura, so a loss is reported from the first moment of the hold. The
    // reload it passes on reads the number box afresh.
    reserva->aoPerder([this](const QString &motivo) {
        AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kTituloCarga);
    });
    bool achou = false;
    Protecao p;
    // Three outcomes: a text that is not a request number skips the search and leaves achou false;
    // a number with no row also leaves it false; a failed search clears the window and returns. In
    // the first two cases control goes on to the map step at the end.
    if (ligacao::LeNumeroMostrado(texto, numero, ref) &&
        !p([&] {
            achou = reserva->segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {numero, ref});
        })) {
        Limpar_Variaveis(1);
        return;
    }
    std::optional<diversos::TipoCarregado> tipo;
    diversos::CargaRequerimento carga;
    if (achou) {
        const db::Row linha = reserva->linhas().front();
        const qint64 codTipo = linha.integer("Tipo_requerimento");
        if (!p([&] { tipo = diversos::TipoDoRequerimento(ConexaoRequerimento(), codTipo); })) {
            Limpar_Variaveis(1);
            return;
        }
        if (!tipo) {
            caixa::Beep();
            caixa::MsgBox(u("Tipo de requerimento ") + zeros(codTipo, 3) + u(" não encontrado. Verifique...!"),
                          caixa::Critico, kTituloCarga);
            return;
        }
        // Kind 2 is the one this window accepts. Kinds 0 and 1 get a message saying what the
        // number belongs to, and another kind clears the window without one.
        if (tipo->tipo != 2) {
            if (tipo->tipo == 0 || tipo->tipo == 1)
                caixa::MsgBox(u("Este número de requerimento não faz parte dos 'Requerimentos Diversos', pois é "
                                "referente a ") +
                                  (tipo->tipo == 0 ? u("uma 'Alteração Cadastral'.") : u("um 'Pedido de Ligação'.")),
                              caixa::Critico, kTituloCarga);
            Limpar_Variaveis(1);
            return;
        }
        // Everything else about the request is read before the first box is filled, so a failed
        // read cannot leave half a request on the screen.
        if (!p([&] { carga = diversos::LeCarga(ConexaoRequerimento(), linha); })) {
            Limpar_Variaveis(1);
            return;
        }
        // From here the window owns the hold and seguraRequerimento answers for it. The local
        // pointer is empty afterwards and must not be used.
        reservaReq_ = std::move(reserva);
        Liga_Desliga_Relogio(true, false);
        vEdicaoAtiva = true;
        mostraCarga(linha);
        const int situacao = int(linha.integer("Situacao"));
        // The text depends on more than the situation code: the open items and the active debt
        // found by the load count too. Without a text the box keeps what it had.
        const auto status = diversos::TextoSituacao(situacao, carga.abertas, carga.dividaAtiva);
        if (status)
            TxtSituacao->setText(*status);
        // The list entries are compared trimmed, and the loop stops at the first match.
        int escolhido = -1;
        for (int i = 0; i < CmbTipo_Requerimento->count() && escolhido < 0; ++i)
            if (CmbTipo_Requerimento->itemText(i).trimmed() == tipo->descricao)
                escolhido = i;
        // A type that the list does not offer is added to it, so that the stored type can still be
        // shown and later read back from the box.
        if (escolhido < 0) {
            CmbTipo_Requerimento->addItem(tipo->descricao);
            escolhido = CmbTipo_Requerimento->count() - 1;
        }
        CmbTipo_Requerimento->setCurrentIndex(escolhido);

        // Free addresses.
        if (!carga.arrayEndRequerente.isEmpty()) {
            for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente,
                                                               Txtend_compl_requerente, Label_7})
                w->hide();
            lstEndRequerente_Personalizado->show();
            lstEndRequerente_Personalizado->addItems(carga.linhasEndRequerente);
            txtArray_EndRequerente->setText(carga.arrayEndRequerente);
        }
        if (!carga.arrayEndServico.isEmpty()) {
            for (QWidget *w : std::initializer_list<QWidget *>{Cmbend_servico, Mskend_num_servico,
                                                               Txtend_compl_servico, Label_9})
                w->hide();
            lstEndServico_Personalizado->show();
            // A free service address also locks both side streets, which a free requester address
            // does not do.
            for (QWidget *w : std::initializer_list<QWidget *>{
                     Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo, cmdCadastraLogradouro_direito_1,
                     cmdCadastraLogradouro_esquerdo_0})
                w->setEnabled(false);
            lstEndServico_Personalizado->addItems(carga.linhasEndServico);
            txtArray_EndServico->setText(carga.arrayEndServico);
        }

        // The stored note carries the forced cut and forced reconnection marks along with the
        // clerk's words. LeObservacao separates them, so the box receives the words and the marks
        // go to their flags.
        const diversos::ObservacaoCarregada obs = diversos::LeObservacao(linha.text("observacaoReq"));
        TxtobservacaoReq->setText(obs.texto);
        vReligacaoForcada = obs.religacaoForcada;
        vCorteForcado = obs.corteForcado;
        TxtObsConta->setText(linha.text("observacaoConta"));

        // Must be set before Define_TipoCobranca(2), which works from the type of the loaded
        // request.
        vTipoCarregado = int(linha.integer("Tipo_requerimento"));
        vSituacaoCarregada = situacao;
        Define_TipoCobranca(2);
        const int cobranca = int(linha.integer("Tipo_Cobranca"));
        // A code outside 0 to 3 leaves the charge as Define_TipoCobranca set it. Signals are
        // blocked so that choosing the stored charge does not act like a choice by the clerk, and
        // a charge the list lacks is appended first.
        if (cobranca >= 0 && cobranca <= 3) {
            const QString t = diversos::TextoCobranca(cobranca);
            const QSignalBlocker b(CmbTipo_Cobranca);
            if (CmbTipo_Cobranca->findText(t) < 0)
                CmbTipo_Cobranca->addItem(t);
            CmbTipo_Cobranca->setCurrentIndex(CmbTipo_Cobranca->findText(t));
        }
        const db::Dinheiro desconto = db::Dinheiro::deVariant(linha.value("desconto"));
        // Shown with a decimal comma: 12.50 becomes 12,50. A zero discount does not touch the box.
        if (desconto > db::Dinheiro())
            Txtdesconto->setText(QString(desconto.texto()).replace('.', ','));
        TxtParcelas->setText(zeros(linha.integer("parcelas"), 3));

        // The stored bills are all marked and the list is disabled, so the review can be seen but
        // its selection cannot be changed here.
        if (!carga.revisoes.isEmpty()) {
            LstRevisaoConta->setEnabled(false);
            tabela->setTabVisible(4, true);
            LstRevisaoConta->clear();
            LstRevisaoConta->addItems(carga.revisoes);
            for (int i = 0; i < LstRevisaoConta->count(); ++i)
                LstRevisaoConta->item(i)->setSelected(true);
            vTotalRevisao = carga.totalRevisao;
            txtTotal->setText(diversos::FormataValor(carga.totalRevisao));
        }

        db::Dinheiro entrada, parcelado;
        // The budget in memory is emptied before the stored lines are added, otherwise they would
        // pile up on lines already there.
        if (!carga.orcamento.isEmpty()) {
            LstServicos_e_Materiais->clear();
            orcamento_ = {};
        }
        // The line is taken by copy because AjustaExibe_Orcamento receives the quantity by
        // non-const reference and could change it. Two lines with first parts 30 and 20 and
        // instalment parts 10 and 5 give an entry of 50 and instalments of 15.
        for (diversos::LinhaOrcamentoGravada l : carga.orcamento) {
            entrada += l.primeira;
            parcelado += l.parcelada;
            AjustaExibe_Orcamento(u("Exibição"), qint16(l.codigo), l.qtde, l.valor, true, {});
        }
        if (!carga.orcamento.isEmpty()) {
            // Written after the loop, so the stored sums are the last values put in these boxes,
            // whatever adding the lines did to them.
            TxtValorEntrada->setText(diversos::FormataValor(entrada));
            TxtVr_parcelas->setText(diversos::FormataValor(parcelado));
        }

        cmdCancelar->setEnabled(true);
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("A&tualizar");
        // A loaded request keeps its type and counts as a single service, which is also how
        // Botao_Atualizar writes it, so the type box is locked and the services tab hidden.
        CmbTipo_Requerimento->setEnabled(false);
        tabela->setTabVisible(1, false);
        if (carga.primeiroVencimento.isValid())
            MskDt_venc->setText(carga.primeiroVencimento.toString("dd/MM/yyyy"));

        // These locks and the paid amount outlive the load: Botao_Atualizar hands them to the
        // writer, so they must describe the request on the screen.
        vPodeAlterarOrcamento = carga.travas.podeOrcamento;
        vPodeAlterarCobranca = carga.travas.podeCobranca;
        if (situacao == 8 && vNivelIntegSist > 0)
            CmdLocalizarUsuario->setEnabled(false);
        vValorPago = carga.travas.valorPago;
        if (vValorPago > db::Dinheiro())
            Frame_1->setTitle(u(" (Valor pago até a data: ") + diversos::FormataValor(vValorPago) + ") ");
        if (carga.travas.quitacao)
            caixa::MsgBox(u("Atenção...!\nEste requerimento está em processo de quitação.\nPara realizar alterações nos "
                            "valores é necessário cancelar a guia de quitação de débitos."),
                          caixa::Exclamacao, "Controle de dados");
        if (CmbOSConfirmada->isEnabled() && situacao >= 3)
            CmbOSConfirmada->setEnabled(false);
        Habilita_Opcoes(0);
        // Comes after Habilita_Opcoes and after the buttons were enabled above, so that the block
        // on a cancelled request has the last word.
        if (situacao == 7) {
            caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao,
                          kTituloCarga);
            CmdDiversos->setEnabled(false);
            cmdCancelar->setEnabled(false);
        }
    }

    // Reached also when no request was found. The street code is the last four characters of the
    // entry: one ending in "0123" sends 123, and an empty number box sends 0. Without a street the
    // map is told to recompose.
    if (vOpcaoPelvora && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        const QString rua = Cmbend_servico->currentText().trimmed();
        if (!rua.isEmpty()) {
            const QString num = Mskend_num_servico->text().trimmed();
            executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                               {TxtNum_requerimento->text(), QString::number(rua.right(4).toLongLong()),
                                QString::number(num.isEmpty() ? 0 : num.toLongLong()), "1"},
                               this);
        } else {
            executaAcao("FrmExibePelvora.recompose");
        }
    }
}

// Fills the boxes from the request's own row. Several of them are written just when the row has a
// value, so the window must have been cleared first or data of the previous request would remain.
void FrmRequerimentosDiversos::mostraCarga(const db::Row &r)
{
    {
        // Signals are blocked so that the change handler of the connection box does not react to
        // the load. Code 42 is shown as 00042.
        const QSignalBlocker b(TxtCod_Ligacao);
        TxtCod_Ligacao->setText(zeros(r.integer("Cod_ligacao"), 5));
    }
    auto numero = [&](QLineEdit *caixa, const QString &coluna) {
        if (r.integer(coluna) > 0)
            caixa->setText(QString::number(r.integer(coluna)));
    };
    TxtNome_requerente->setText(r.text("nome_requerente").trimmed());
    Busca_Logradouro(r.integer("end_requerente"), 1);
    numero(MskEnd_num_requerente, "end_num_requerente");
    Txtend_compl_requerente->setText(r.text("end_compl_requerente").trimmed());
    mskCelRequerente->setText(r.text("telefone_celular_requerente").trimmed());
    txtEmailRequerente->setText(r.text("EmailRequerente").trimmed());
    txtObs_conta_usuario->setText(r.text("Obs_conta_usuario").trimmed());
    mskTelefone->setText(r.text("telefone").trimmed());
    TxtDoc_RG->setText(r.text("doc_Rg").trimmed());
    MskDoc_CIC->setText(r.text("Doc_CIC").trimmed());
    MskDoc_CNPJ->setText(r.text("Doc_CNPJ").trimmed());
    Txtdocumentos_apresentados->setText(r.text("documentos_apresentados").trimmed());
    Busca_Logradouro(r.integer("end_servico"), 2);
    numero(Mskend_num_servico, "end_num_servico");
    Txtend_compl_servico->setText(r.text("end_compl_servico").trimmed());
    Busca_Logradouro(r.integer("end_servico_lado_direito"), 3);
    Busca_Logradouro(r.integer("end_servico_lado_esquerdo"), 4);

    // A fixed layout of 16 positions; the padding makes a short value readable at each of them.
    // "01020304A05 0007" gives zone 01, sub-zone 02, sector 03, block 04, sub-block A, lot 05, no
    // sub-lot and unit 0007. A blank zone skips the whole map.
    const QString mapa = r.text("mapa_cadastral").leftJustified(16, ' ');
    if (!mapa.left(2).trimmed().isEmpty()) {
        ChkMapaCadastral->setChecked(true);
        Txtquadrante_zona->setText(mapa.left(2).trimmed());
        // The start is counted from 1, unlike mid. With sempre false, a part that is not above
        // zero leaves its box alone; with true it is written even when blank.
        auto parte = [&](QLineEdit *caixa, int inicio, int n, bool sempre) {
            const QString t = mapa.mid(inicio - 1, n);
            if (sempre || fixo::ValorNumerico(t) > 0)
                caixa->setText(t);
        };
        parte(Msksub_quadrante_rota, 3, 2, false);
        // With route type "1" positions 13 to 16 are the sequence and the middle parts are not
        // shown; otherwise the same positions are the unit.
        if (vTipoRotaLeit == "1") {
            parte(MskSequencia, 13, 4, false);
        } else {
            parte(Msksetor, 5, 2, true);
            parte(Mskquadra, 7, 2, true);
            parte(MskLote, 10, 2, true);
            parte(MskUnidade, 13, 4, true);
            if (!mapa.mid(8, 1).trimmed().isEmpty())
                Txtsub_quadra->setText(mapa.mid(8, 1));
            if (!mapa.mid(11, 1).trimmed().isEmpty())
                Txtsub_lote->setText(mapa.mid(11, 1));
        }
    }
    txtObservacao->setText(r.text("Observacao").trimmed());
    const QString os = r.text("OSconfirmada").trimmed();
    if (os == "S")
        selecionaCarga(CmbOSConfirmada, "SIM");
    else if (os == "Y")
        selecionaCarga(CmbOSConfirmada, "SIM - VISTORIA");
    else if (os == "N")
        selecionaCarga(CmbOSConfirmada, u("NÃO"));
    // Whatever is not "S" shows as NÃO here, while the two other yes/no fields leave their box
    // alone on an unknown code.
    selecionaCarga(CmbPossuiLigacao, r.text("possui_ligacao").trimmed() == "S" ? QString("SIM") : u("NÃO"));
    const QDateTime data = ParaDataHora(r.value("data_requerimento"));
    if (data.isValid())
        MskData_Requerimento->setText(data.toString("dd/MM/yyyy"));
    if (r.integer("Num_Protocolo") > 0)
        MskNum_Protocolo->setText(zeros(r.integer("Num_Protocolo"), 6));
    const QString deferimento = r.text("deferimento").trimmed();
    if (deferimento == "S")
        selecionaCarga(CmbDeferimento, "SIM");
    else if (deferimento == "N")
        selecionaCarga(CmbDeferimento, u("NÃO"));
    Mskdeferimento_data->setText(dataCarga(r, "deferimento_data"));
    MskDataAgendamentoOS->setText(dataCarga(r, "data_agendamentoOS"));
}

// Writes the loaded request on the connection of its hold, commits, and then does what depends on
// the saved data: map, slips, PIX, printing and transfer. Success and most refusals end alike,
// through desiste.
void FrmRequerimentosDiversos::Botao_Atualizar()
{
    // Stopped first, so that the edit time-out cannot release the hold in the middle of the
    // update.
    Liga_Desliga_Relogio(false, true);
    if (Verificacao_inicial() == 0)
        return;
    // Taken before anything is written, because printing needs the work table once the update is
    // committed. If it is refused, the request stays on the screen, unsaved.
    if (!BloqTemporarioReq5(true))
        return;
    Ampulheta ampulheta;
    vErroGravacao = false;
    // From here on a way out must give the work table back. The clearing also lets go of the held
    // row, so nothing may use the hold after this call.
    const auto desiste = [this] {
        Fecha_Tab();
        BloqTemporarioReq5(false);
        Limpar_Variaveis(1);
    };
    qint32 numero = 0;
    QString ref;
    // The hold may have been lost since the load, and the number is read again from its box; both
    // must be good before the hold's connection is used.
    if (!seguraRequerimento() || !ligacao::LeNumeroMostrado(TxtNum_requerimento->text(), numero, ref)) {
        caixa::MsgBox(u("Num. requerimento não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        desiste();
        return;
    }
    // Imprime_Req_Conta takes its request from these two members, not from parameters.
    vNum_Requerimento = numero;
    vData_Ref_Requerimento = ref;
    diversos::DadosRequerimento d = DadosGravacao(0, numero, ref);
    // A loaded request keeps its type, whatever the services list held.
    d.codRequerimento = vCod_Requerimento;
    d.servicoPrincipal = true;
    d.servicosSolicitados = 1;
    diversos::ContextoAtualizacao ctx;
    ctx.podeOrcamento = vPodeAlterarOrcamento;
    ctx.podeCobranca = vPodeAlterarCobranca;
    ctx.valorPago = vValorPago;
    ctx.dataProc = vDataProc;
    ctx.operador = estado().DadosOperador.left(10);
    ctx.janela = objectName();
    ctx.tipoTexto = CmbTipo_Requerimento->currentText();
    // Borrowed, not handed over: the window keeps the hold, which must stay alive until the update
    // returns.
    ctx.reserva = reservaReq_.get();
    ctx.situacaoCarregada = vSituacaoCarregada;
    diversos::ResultadoAtualizacao r;
    // The update is undone as it unwinds (a savepoint of the hold's
    // transaction on PostgreSQL), so the request is still held, unchanged,
    // while a box waits: a rule's refusal keeps its words; a failure is the
    // translator's, whose Retry runs the whole update again.
    Protecao salva;
    std::optional<db::Desatualizado> mudou;
    if (!ProtegeRecusa(
            salva,
            [&] {
                // A row changed elsewhere is caught inside the protected call, so it is not
                // treated as a failure that can be retried. It is noted in mudou and dealt with
                // below.
                try {
                    r = diversos::AtualizaRequerimento(reservaReq_->conexao(), d, ctx);
                } catch (const db::Desatualizado &e) {
                    mudou = e; // a hold lost meanwhile over a row changed elsewhere
                    return;
                }
                // The commit happens just when the request was found; otherwise the hold ends
                // unconfirmed in desiste.
                if (r.encontrado)
                    reservaReq_->confirma();
            },
            caixa::Critico, "Controle de Dados")) {
        vErroGravacao = true;
        desiste(); // the hold goes, and its pending changes with it
        return;
    }
    if (mudou) {
        // Nothing was written: the clerk sees the request as stored now.
        vErroGravacao = true;
        Fecha_Tab();
        BloqTemporarioReq5(false);
        // desiste is not used on this path: its clearing could take away the number that
        // Ve_se_existe reads from the box to reload the request.
        AvisaDesatualizado(*mudou, [this] { Ve_se_existe(); }, "Controle de Dados");
        return;
    }
    // desiste calls Fecha_Tab again further down, so it must bear being called twice.
    Fecha_Tab();
    if (!r.encontrado) {
        caixa::MsgBox(u("Num. requerimento não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        desiste();
        return;
    }
    // After the commit: the map window stores its view on a connection of its own.
    if (vOpcaoPelvora && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq", {QString::number(numero), ref}, this);
    }
    // The integration learns the replacement slips of a budget change.
    requests::EntregaGuias(qint32(fixo::ValorNumerico(TxtCod_Ligacao->text())), TxtNome_requerente->text(),
                           r.gravacao.guias);
    // The update is already committed, so the result is not looked at: a failure here does not
    // stop the printing or the transfer.
    Protecao p;
    int indice = 0;
    p([&] { Atualiza_PIXGuia(numero, ref, 5, indice); });
    vNatureza = CmbTipo_Requerimento->currentText().trimmed();
    Imprime_Req_Conta();
    AtualizaContaseConsumo(numero, ref);
    // Comes last because the steps above read the boxes it clears and the printing needs the work
    // table it gives back.
    desiste();
}

} // namespace rq
