// The save of a new miscellaneous request from the window: the main
// button's checks, the screen check and the insertion. The writing itself
// is diversos::InsereRequerimentos; here the window gathers, asks and
// shows, and runs what follows the commit.

#include "requests/misc/frmrequerimentosdiversos.h"
#include "common/faltas.h"

#include "common/ampulheta.h"
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/camposfixos.h"
#include "common/cedente.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mensagens.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/common/botoes_requerimento.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/impressao_janela.h"
#include "requests/misc/impressao.h"
#include "requests/misc/insercao.h"
#include "common/consultas.h"
#include "common/relatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

namespace {

const char *kTituloGR = "Controle de Dados";

// A check refused: its box, its tab, its field.
int recusaGR(FrmRequerimentosDiversos *j, const QString &texto, int aba, QWidget *foco)
{
    caixa::MsgBox(texto, caixa::Critico, kTituloGR);
    // A negative tab index leaves the current tab alone. The tab is changed before the focus is
    // set, so the field's page is already showing when the field receives it.
    if (aba >= 0)
        j->tabela->setCurrentIndex(aba);
    if (foco)
        foco->setFocus();
    // The result is fixed at 0, the refusal value of Verificacao_inicial, so a check there can
    // show its box and leave in a single return statement.
    return 0;
}

// Blanks count as empty: a field holding only spaces fails a required check just as an untouched
// one does.
bool vazioGR(const QLineEdit *c) { return c->text().trimmed().isEmpty(); }
bool vazioGR(const QComboBox *c) { return c->currentText().trimmed().isEmpty(); }
qint64 numeroGR(const QLineEdit *c) { return fixo::ValorNumerico(c->text()); }

QString descricaoSituacaoGR(const QString &s)
{
    // Built once, on the first call. A letter outside this table gives an empty description, so
    // the box then shows nothing after "situação atual:".
    static const QHash<QString, QString> d{{"A", "Ativo"},
                                           {"D", "Cortado por FPG"},
                                           {"P", "Deslig. a Pedido"},
                                           {"C", "Cancelado"},
                                           {"T", "Potencial"},
                                           {"F", QString::fromUtf8("Factível")}};
    return d.value(s.trimmed());
}

} // namespace

// Returns 1 when the insertion may go on and 0 when it may not. The checks stop at the first
// refusal, so the clerk sees one problem at a time. It also changes state: blank house numbers
// become "0", and a Yes to a cut or reconnection question raises vCorteForcado or
// vReligacaoForcada, which Botao_Inserir reads afterwards.
int FrmRequerimentosDiversos::Verificacao_inicial()
{
    if (vCod_Requerimento == 0)
        return recusaGR(this, u("Código do requerimento '0' (zero). Verifique...!"), 0, CmbTipo_Requerimento);
    if (vDataProc.trimmed().isEmpty()) {
        caixa::MsgBox(ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")), caixa::Critico, kTituloGR);
        // Unlike the field refusals, which leave what was typed for correction, a missing closing
        // date also runs Limpar_Variaveis(1): nothing the clerk types in this window can supply
        // that date.
        Limpar_Variaveis(1);
        return 0;
    }
    if (vazioGR(CmbTipo_Requerimento))
        return recusaGR(this, u("É necessário informar o tipo de requerimento. Verifique...!"), 0, CmbTipo_Requerimento);
    if (vazioGR(TxtNome_requerente))
        return recusaGR(this, u("É necessário informar o nome do requerente. Verifique...!"), 0, TxtNome_requerente);
    // The address may come from either the street combo or the free text field; only when both are
    // blank is it refused. The service address below follows the same rule.
    if (vazioGR(CmbEnd_requerente) && vazioGR(txtArray_EndRequerente))
        return recusaGR(this, u("É necessário informar o endereço do requerente. Verifique...!"), 0, CmbEnd_requerente);
    // A missing house number is not refused but becomes "0", so the later steps find a number in
    // the field.
    if (vazioGR(MskEnd_num_requerente))
        MskEnd_num_requerente->setText("0");
    // Each position of vUsoObrigDocRequerido governs the document at the same index of the table
    // below, so the order of its entries matters. With "NSNNNN" only index 1 is demanded, the CPF.
    // A string shorter than six simply demands nothing for the missing positions, since mid()
    // returns an empty string there.
    if (vUsoObrigDocRequerido.contains('S')) {
        const std::pair<QLineEdit *, const char *> docs[] = {
            {Txtdocumentos_apresentados, "É necessário o documento requerido. Verifique...!"},
            {MskDoc_CIC, "É necessário o CPF. Verifique...!"},
            {TxtDoc_RG, "É necessário o RG. Verifique...!"},
            {MskDoc_CNPJ, "É necessário o CNPJ. Verifique...!"},
            {txtEmailRequerente, "É necessário o e-mail do requerente. Verifique...!"},
            {mskTelefone, "É necessário o Telefone do requerente. Verifique...!"}};
        for (int i = 0; i < 6; ++i)
            if (vUsoObrigDocRequerido.mid(i, 1) == "S" && vazioGR(docs[i].first))
                return recusaGR(this, u(docs[i].second), 0, docs[i].first);
    }
    if (vUsoObrigCodLig == "S" && vazioGR(TxtCod_Ligacao))
        return recusaGR(this, u("É necessário informar o código da ligação. Verifique...!"), -1, nullptr);
    if (vazioGR(Cmbend_servico) && vazioGR(txtArray_EndServico))
        return recusaGR(this, u("É necessário informar o endereço do serviço. Verifique...!"), 2, nullptr);
    if (vazioGR(Mskend_num_servico))
        Mskend_num_servico->setText("0");
    // The date is required only once a decision has been chosen; with no decision the request
    // passes undated.
    if (CmbDeferimento->currentIndex() >= 0 && !vazioGR(CmbDeferimento) && vazioGR(Mskdeferimento_data))
        return recusaGR(this, u("É necessário informar a data do deferimento. Verifique...!"), 3, nullptr);
    if (vazioGR(CmbTipo_Cobranca))
        return recusaGR(this, u("É necessário informar a forma de pagto. Verifique...!"), 6, nullptr);

    // The cadastral position is all there or not at all.
    const bool rota1 = vTipoRotaLeit == "1";
    // posicao means that at least one part of the position was given, incompleta that it was
    // started but not finished. The parts depend on the route type: lot, block, sector,
    // sub-quadrant and zone normally, or sequence, sub-quadrant and zone when vTipoRotaLeit is
    // "1".
    bool posicao = false, incompleta = false;
    if (!rota1) {
        // A zero in the sector or sub-quadrant does not start a position, because those are
        // compared as numbers, yet it does count as filled in the next test. Lot "12" with the
        // other four blank gives posicao and incompleta both true and is refused; all five blank
        // passes.
        posicao = !vazioGR(MskLote) || !vazioGR(Mskquadra) || numeroGR(Msksetor) > 0 ||
                  numeroGR(Msksub_quadrante_rota) > 0 || !vazioGR(Txtquadrante_zona);
        incompleta = posicao && (vazioGR(MskLote) || vazioGR(Mskquadra) || vazioGR(Msksetor) ||
                                 vazioGR(Msksub_quadrante_rota) || vazioGR(Txtquadrante_zona));
    } else {
        posicao = numeroGR(MskSequencia) > 0 || numeroGR(Msksub_quadrante_rota) > 0 || !vazioGR(Txtquadrante_zona);
        // In this route type a zero counts as missing: sequence 5 with sub-quadrant 0 is started
        // but incomplete, so it is refused.
        incompleta = posicao && (numeroGR(MskSequencia) <= 0 || numeroGR(Msksub_quadrante_rota) <= 0 ||
                                 vazioGR(Txtquadrante_zona));
    }
    if (incompleta)
        return recusaGR(this, u("Mapa cadastral incompleto. Verifique...!"), 2, nullptr);

    // The button's caption is the window's mode. The comparison includes the accelerator mark, so
    // a change to the caption must be made everywhere it is compared or set.
    const bool inserindo = CmdDiversos->text() == "I&nserir";
    if (tabela->isTabVisible(4) && inserindo && LstRevisaoConta->selectedItems().isEmpty() && !vModoLink &&
        caixa::MsgBox(u("ATENÇÃO...! Nenhuma conta foi informada para revisão. Após inserir não será possível "
                        "modificar. Deseja prosseguir?"),
                      caixa::SimNao, kTituloGR) != caixa::Yes) {
        tabela->setCurrentIndex(4);
        return 0;
    }
    // The route is looked up only when a position was given; existe starts true so that a blank
    // position passes. With route type "1" there is no sector or block to look up, and both go as
    // 0.
    if (vNivelIntegSist > 0) {
        bool existe = true;
        if (!rota1 && posicao)
            existe = Existe_RotaLeitura(Txtquadrante_zona->text().trimmed(), int(numeroGR(Msksub_quadrante_rota)),
                                        int(numeroGR(Msksetor)), int(numeroGR(Mskquadra)));
        else if (rota1 && (numeroGR(Msksub_quadrante_rota) > 0 || !vazioGR(Txtquadrante_zona)))
            existe = Existe_RotaLeitura(Txtquadrante_zona->text().trimmed(), int(numeroGR(Msksub_quadrante_rota)), 0, 0);
        if (!existe) {
            tabela->setCurrentIndex(2);
            return 0;
        }
    }

    // The customer's situation against a cut, reconnection, cancellation or violation.
    if (inserindo && numeroGR(TxtCod_Ligacao) > 0 && vCorteRelig.trimmed() != "N") {
        const QString s = vSituacaoUsuario.trimmed(), desc = descricaoSituacaoGR(s), c = vCorteRelig.trimmed();
        // Asks whether to go ahead in spite of the situation. Yes raises the flag passed by
        // reference; any other answer shows the first tab and leaves the flag as it was, and the
        // caller then refuses.
        auto pergunta = [&](const QString &texto, bool &forcado) {
            if (caixa::MsgBox(texto, caixa::SimNao, kTituloGR) != caixa::Yes) {
                tabela->setCurrentIndex(0);
                return false;
            }
            forcado = true;
            return true;
        };
        // A cut expects an active connection, so situation "D" with vCorteRelig "C" brings the
        // question. Reconnection below expects the opposite, "D" or "P", and asks for anything
        // else, "A" included.
        if ((c == "C" || c == "F") && s != "A" &&
            !pergunta(u("Atenção...! Esta ligação não disponível para o CORTE (situação atual: ") + desc +
                          "). Deseja prosseguir?",
                      vCorteForcado))
            return 0;
        if (c == "R" && s != "D" && s != "P" &&
            !pergunta(u("Atenção...! Esta ligação não está disponível para RELIGAÇÃO (situação atual: ") + desc +
                          "). Deseja prosseguir?",
                      vReligacaoForcada))
            return 0;
        // These two cases have no override. Cancellation accepts only "A", "D" and "P", so
        // situation "T" is refused; violation is refused exactly when the connection is active.
        if ((c == "L" && s != "A" && s != "D" && s != "P") || (c == "V" && s == "A")) {
            const QString oque = c == "L" ? "Cancelamento" : u("Violação");
            return recusaGR(this,
                            u("Atenção...! Esta ligação não está disponível para o ") + oque + u(" (situação atual: ") +
                                desc + "). Verifique...!",
                            0, nullptr);
        }
    }
    // With at most one service there is no execution order to confirm, so the remaining question
    // is skipped.
    if (lstServicosAdd->count() <= 1)
        return 1;
    QString pergunta;
    if (cmbExecutarOrdem->currentText() != "SIM")
        pergunta = u("ATENÇÃO! O sistema irá apenas processar os requerimentos solicitados, não ordenando a execução "
                     "dos serviços. Confirma a operação?");
    else if (vOrdemAutorizadaSupervisor)
        pergunta = u("ATENÇÃO!\r\rFoi solicitado que os serviços sejam executados na ordem definida, o sistema está "
                     "configurado para que o supervisor autorize a ordem de execução informada no requerimento. Essas "
                     "ordens de serviço só serão liberadas após a autorização do supervisor.\r\rConfirma a operação?");
    else
        pergunta = u("ATENÇÃO! Foi solicitado que os serviços sejam executados na ordem definida, as ordens de serviço "
                     "serão liberadas de forma automática. Confirma a operação?");
    return caixa::MsgBox(pergunta, caixa::SimNao, kTituloGR) == caixa::Yes ? 1 : 0;
}

// Handles both insertion and update, chosen by the button's caption. It rules out a charge
// conflict, then for an insertion looks for a neighbouring request and an open one that blocks it,
// then asks about notices, and only then hands over to Botao_Inserir or Botao_Atualizar. Each
// early return comes before anything is saved by those two.
void FrmRequerimentosDiversos::CmdDiversos_Click()
{
    // Starting values for every click. In link mode the notices question below is skipped, so
    // these are the values Botao_Inserir passes on.
    vSituacaoSMS = vSituacaoEmail = 2;
    vGerarSMS = vGerarEmail = false;
    if (CmbTipo_Cobranca->currentText().trimmed().toUpper() == u("SEM COBRANÇA") &&
        LstServicos_e_Materiais->count() > 0) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento e a forma de cobrança "
                        "esta definida como 'SEM COBRANÇA'.\nPara não emitir cobrança, remova os serviços listados na "
                        "aba Orçamento ou altere a forma de cobrança."),
                      caixa::Exclamacao, kTituloGR);
        tabela->setCurrentIndex(5);
        return;
    }
    const QString legenda = CmdDiversos->text().trimmed();
    Protecao p;
    if (legenda == "I&nserir") {
        if (!vazioGR(Cmbend_servico)) {
            QString vizinho;
            if (!p([&] {
                    const db::Rows r = ConexaoRequerimento().query(
                        "SELECT avisa_reqVizinho, intervaloViz FROM Tipo_Requerimento WHERE cod_requerimento = ?",
                        {vCod_Requerimento});
                    // Leaving the lambda here still counts as success for p: vizinho stays empty
                    // and the insertion goes on without a neighbour question. A type with no row
                    // is not treated as switched off; it is searched with distance 0.
                    if (!r.isEmpty() && r.front().integer("avisa_reqVizinho") == 0)
                        return;
                    const int distancia = r.isEmpty() ? 0 : int(r.front().integer("intervaloViz"));
                    vizinho = diversos::Busca_ReqVizinho(ConexaoRequerimento(), vCod_Requerimento,
                                                         CodigoLogradouro(Cmbend_servico), Mskend_num_servico->text(),
                                                         distancia, vDataProc);
                }))
                return;
            if (!vizinho.isEmpty()) {
                // The neighbour comes as a six-character year and month, one separator, then the
                // number. With "202403" and 123, ref is "202403" and num is 123; the dialog gets
                // the period turned round, "032024", both after the padded number and by itself.
                const QString ref = vizinho.left(6);
                const qint32 num = vizinho.mid(7).toInt();
                db::Rows achado;
                if (!p([&] {
                        achado = ConexaoRequerimento().query(
                            "SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                            {num, ref});
                    }))
                    return;
                const QString casa = achado.isEmpty() ? QString() : achado.front().text("end_num_requerente");
                if (caixa::MsgBox(u("ATENÇÃO!\n\nEXISTE O MESMO REQUERIMENTO JA SOLICITADO NESSE LOGRADOURO "
                                    "(residencia nº ") +
                                      casa +
                                      u(") REQUERIDO POR OUTRO USUÁRIO.\n\nDESEJA ADICIONAR ESSA SOLICITAÇÃO AO "
                                        "REQUERIMENTO JÁ EXISTENTE?"),
                                  caixa::SimNao, kTituloGR) == caixa::Yes) {
                    // The dialog of extra requesters takes the new requester over.
                    QStringList v{zeros(num, 6) + "." + ref.mid(4, 2) + ref.left(4), ref.mid(4, 2) + ref.left(4),
                                  CmbTipo_Requerimento->currentText(), TxtCod_Ligacao->text(),
                                  TxtNome_requerente->text(), "-"};
                    // The existing request's connection and requester are appended only if its row
                    // was found, so the dialog receives six values or eight.
                    if (!achado.isEmpty())
                        v << QString::number(achado.front().integer("cod_ligacao"))
                          << achado.front().text("nome_requerente");
                    // The window closes only once the dialog holds the requester:
                    // otherwise the typed request stays for the clerk.
                    if (!executaAcaoValores("frmAddRequerente", v, this)) {
                        mostraStatus(u("Esta opção ainda não está disponível: ") + "frmAddRequerente");
                        return;
                    }
                    fecharTela();
                    return;
                }
            }
        }
        // Done only for an insertion and only when a connection is given; a false answer from
        // verificacoes stops the save with the box below.
        if (!vazioGR(TxtCod_Ligacao) && !verificacoes(TxtCod_Ligacao->text())) {
            caixa::MsgBox(u("Este usuário possui um requerimento em aberto que inibe a criação de uma ordem de "
                            "corte/religação!"),
                          caixa::Critico, "Controle de dados");
            return;
        }
    }
    if (!vModoLink) {
        // Forgets the print destination of the previous save, so Imprime_Req_Conta asks again for
        // this one. In link mode this block is skipped and the earlier destination stands.
        vDestinoImpressaoDefinido = false;
        vNatureza.clear();
        requests::PerguntaAvisos pa;
        pa.tabela = tabela;
        pa.celular = mskCelRequerente;
        pa.email = txtEmailRequerente;
        pa.familia = 2;
        pa.codRequerimento = vCod_Requerimento;
        pa.smsAtivo = vEnviaSMS;
        pa.emailAtivo = vEnviaEmail;
        pa.assunto = "esse requerimento";
        pa.titulo = kTituloGR;
        const requests::Avisos avisos = requests::PerguntaAvisosRequerimento(pa);
        // Abandoning the notices question abandons the whole click: neither the insertion nor the
        // update runs.
        if (!avisos.segue)
            return;
        vSituacaoSMS = avisos.sms;
        vSituacaoEmail = avisos.email;
    }
    if (legenda == "I&nserir")
        Botao_Inserir();
    else if (legenda == "A&tualizar")
        Botao_Atualizar();
    // vCallcenter_Concluido is raised by Botao_Inserir only after a committed save, so a refused
    // insertion leaves the call centre window open with its data.
    if (vCallCenter == "S" && vCallcenter_Concluido) {
        caixa::MsgBox(u("Número do requerimento: ") + vNumRequerimentoTexto, caixa::Informacao,
                      "CallCenter - Controle de dados");
        fecharTela();
    }
}

// Takes or gives back the turn held in bloqueioReq5_. Taking it reports failure, and the caller
// must then stop; giving it back reports true even if the release failed, since the callers have
// nothing left to undo.
bool FrmRequerimentosDiversos::BloqTemporarioReq5(bool vvBloquear)
{
    Protecao p;
    if (!vvBloquear) {
        p([&] { diversos::LiberaVezReq5(bloqueioReq5_); });
        return true;
    }
    return p([&] { diversos::SeguraVezReq5(bloqueioReq5_, ConexaoRequerimento()); });
}

// Works in four stages: checks and questions, reading of each service's type and screen data, one
// call that writes all requests, and the work that follows the commit. Returns before the turn is
// taken leave the screen as typed; once it is taken, every exit goes through desiste.
void FrmRequerimentosDiversos::Botao_Inserir()
{
    Ampulheta ampulheta;
    // Must come before Verificacao_inicial, which may raise the two forced flags again. Otherwise
    // a Yes given for an earlier request would carry over to this one.
    vErroGravacao = vCorteForcado = vReligacaoForcada = false;
    Liga_Desliga_Relogio(false, true);
    // Gives back the turn and runs Limpar_Variaveis(1). In spite of its name it also ends a
    // successful save, so anything needed from the window must be read before it is called.
    const auto desiste = [this] {
        BloqTemporarioReq5(false);
        Limpar_Variaveis(1);
    };
    // A number loaded or pasted past its column is refused before anything.
    if (!caixasGravaveis({TxtCod_Ligacao, TxtParcelas, Txtdesconto, TxtValorEntrada}, kTituloGR))
        return;
    if (Verificacao_inicial() == 0)
        return;
    if (VerificaBloqDebUsuario())
        return;
    Protecao p;
    // The duplicate search works on the street code of the combo, so it is skipped when the
    // service address was given as free text.
    if (vVerificaReqLograd && vazioGR(txtArray_EndServico)) {
        std::optional<QString> pergunta;
        if (!p([&] {
                pergunta = diversos::DuplicidadeEndereco(ConexaoRequerimento(), CodigoLogradouro(Cmbend_servico),
                                                         numeroGR(Mskend_num_servico), Txtend_compl_servico->text(),
                                                         vCod_Requerimento);
            }))
            return;
        if (pergunta && caixa::MsgBox(*pergunta, caixa::SimNao, kTituloGR) != caixa::Yes)
            return;
    }

    // Everything a service's request needs is read before the transaction:
    // no box waits while it holds the counters.
    QVector<diversos::ServicoInsercao> servicos;
    const int mainTipo = vCod_Requerimento;
    std::optional<diversos::TipoDiversos> tipoPrincipal;
    for (int i = 0; i < lstServicosAdd->count(); ++i) {
        const QString linha = lstServicosAdd->item(i)->text();
        const bool estrela = linha.startsWith('*');
        // A line marked with '*' takes the main request's type when cmbCobranca_no_principal says
        // "SIM"; otherwise the code is read from the line itself. With main type 12 and "SIM", a
        // starred line is looked up as 12 whatever code it shows.
        const int cod = estrela && cmbCobranca_no_principal->currentText() == "SIM"
                            ? mainTipo
                            : diversos::CodigoLinhaServico(linha);
        std::optional<diversos::TipoDiversos> t;
        if (!p([&] { t = diversos::TipoPorCodigo(ConexaoRequerimento(), cod); }))
            return;
        diversos::ServicoInsercao s;
        if (!t) {
            caixa::MsgBox(u("Tipo de requerimento não encontrado!"), caixa::Critico, "Controle de dados");
            // The switches already held go on.
            s.tipo.codigo = cod;
            s.tipo.emiteProtocolo = servicos.isEmpty() ? vEmiteProtocolo : servicos.back().tipo.emiteProtocolo;
            s.tipo.emiteRequerimento = servicos.isEmpty() ? vEmiteRequerimento : servicos.back().tipo.emiteRequerimento;
            s.tipo.emiteConta = servicos.isEmpty() ? vEmiteConta : servicos.back().tipo.emiteConta;
            s.tipo.emiteOS = servicos.isEmpty() ? vEmiteOS : servicos.back().tipo.emiteOS;
        } else {
            s.tipo = *t;
        }
        // Gathers the screen's data for the service at this position. The forced flags are then
        // copied from the window, where Verificacao_inicial left them, so every service of the
        // save carries the same answer.
        s.dados = DadosGravacao(i, 0, vDataProc);
        s.dados.corteForcado = vCorteForcado;
        s.dados.religacaoForcada = vReligacaoForcada;
        s.linhaServico = linha;
        servicos.push_back(s);
    }
    diversos::ContextoInsercao ctx;
    ctx.dataProc = vDataProc;
    // The operator is cut to its first ten characters, while the attendant keeps the full text.
    ctx.operador = estado().DadosOperador.left(10);
    ctx.atendente = estado().DadosOperador;
    ctx.janela = objectName();
    ctx.autorizacaoSupervisor = vAutorizacaoSupervisor;
    ctx.abaRevisaoVisivel = tabela->isTabVisible(4);
    ctx.enviaSMS = vEnviaSMS;
    ctx.enviaEmail = vEnviaEmail;
    ctx.situacaoSMS = vSituacaoSMS;
    ctx.situacaoEmail = vSituacaoEmail;
    if (vCallCenter == "S") {
        qint32 n = 0;
        QString ref;
        // The number already shown is passed on only if it can be read as a request number;
        // otherwise numeroCallCenter keeps its default.
        if (ligacao::LeNumeroMostrado(TxtNum_requerimento->text(), n, ref))
            ctx.numeroCallCenter = n;
    }

    // Taken only after the questions and reads above, so none of their returns has to release it
    // and no one else waits while the clerk answers.
    if (!BloqTemporarioReq5(true))
        return;
    diversos::ResultadoInsercao r;
    // The insert's transaction is rolled back as it unwinds, before any box:
    // a rule's refusal keeps its words, a failure is the translator's, whose
    // Retry runs the whole insert again.
    if (!ProtegeRecusa(p, [&] { r = diversos::InsereRequerimentos(ConexaoRequerimento(), servicos, ctx); },
                       caixa::Critico, kTituloGR)) {
        vErroGravacao = true;
        desiste();
        return;
    }
    // Guards the front() and back() calls below, which need at least one request.
    if (r.requerimentos.isEmpty()) {
        desiste();
        return;
    }
    // The first request is kept as the origin, while the window shows the last one. With a single
    // service they are the same request.
    const diversos::RequerimentoInserido &principal = r.requerimentos.front(), &ultimo = r.requerimentos.back();
    vNum_RequerimentoOrig = principal.numero;
    vData_Ref_RequerimentoOrig = principal.dataRef;
    if (ultimo.numProtocolo > 0 && servicos.back().tipo.emiteProtocolo == "S")
        MskNum_Protocolo->setText(zeros(ultimo.numProtocolo, 6));
    // For number 123, period "202403" and check digit 7 the title ends in "00123.032024-7": the
    // month is moved ahead of the year.
    if (vCallCenter == "N")
        setWindowTitle(u("Requerimentos diversos    (último gerado: ") + zeros(ultimo.numero, 5) + "." +
                       ultimo.dataRef.mid(4, 2) + ultimo.dataRef.left(4) + "-" + QString::number(ultimo.dv) + ")");
    TxtNum_requerimento->setText(
        diversos::NumeroRequerimentoTexto(ultimo.numero, ultimo.dataRef, ultimo.dv));

    // After the commit: what the other databases and programs get. A
    // failure here is reported; the saved requests stay.
    requests::EntregaGuias(qint32(numeroGR(TxtCod_Ligacao)), TxtNome_requerente->text(), r.gravacao.guias);
    // The GIS window stores its view with each request; it writes on a
    // connection of its own, so only once the save has committed.
    if (vOpcaoPelvora && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        for (const diversos::RequerimentoInserido &q : r.requerimentos)
            executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq", {QString::number(q.numero), q.dataRef}, this);
    }
    for (const diversos::RequerimentoInserido &q : r.requerimentos)
        if (q.comGuia) {
            int indice = 0;
            // Each request with a slip is handled under its own protected call, so a failure on
            // one does not keep the others from being processed.
            p([&] { Atualiza_PIXGuia(q.numero, q.dataRef, 5, indice); });
        }
    for (const diversos::RequerimentoInserido &q : r.requerimentos) {
        std::optional<diversos::TipoDiversos> t;
        p([&] { t = diversos::TipoPorCodigo(ConexaoRequerimento(), q.tipo); });
        // Imprime_Req_Conta takes its request from these members, not from arguments, so they must
        // be set anew for each request before it is called. If the type cannot be read, the
        // previous form switch stays and the description is blank.
        vEmiteRequerimento = t ? t->emiteRequerimento : vEmiteRequerimento;
        vNatureza = t ? t->descricao : QString();
        vNum_Requerimento = q.numero;
        vData_Ref_Requerimento = q.dataRef;
        Imprime_Req_Conta();
        AtualizaContaseConsumo(q.numero, q.dataRef);
    }
    if (vCallCenter == "S") {
        vCallcenter_Concluido = true;
        // Copied before desiste runs, because CmdDiversos_Click shows this number after the method
        // has returned.
        vNumRequerimentoTexto = TxtNum_requerimento->text();
    }
    QString erro;
    if (!vPastaArquivos.trimmed().isEmpty() &&
        !diversos::MovePastaAnexos(vPastaArquivos, vPastaTemporaria,
                                   diversos::NumeroRequerimentoTexto(ultimo.numero, ultimo.dataRef, ultimo.dv), erro))
        caixa::MsgBox(erro, caixa::Critico, kTituloGR);
    if (vModoLink && vNumSolicitacaoLink > 0 && vUploadLink)
        cmd_add_Click(999);
    desiste();
}

// Prints the request form and then its bill, for the request named by vNum_Requerimento and
// vData_Ref_Requerimento. Each part has its own conditions, so a request may give both, one or
// neither.
void FrmRequerimentosDiversos::Imprime_Req_Conta()
{
    const Estado &e = estado();
    const bool inserindo = CmdDiversos->text() == "I&nserir";
    const QString ref = vData_Ref_Requerimento.trimmed();
    // An amount that cannot be read counts as zero, which makes temValor false and so rules out
    // the bill.
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    const bool temValor = !TxtValor_a_pagar->text().isEmpty() && aPagar > db::Dinheiro();
    Protecao p;
    // A negative answer means no destination was chosen: the previous one stays and the caller
    // gets false. A chosen destination is remembered, so when one save creates several requests
    // the later ones print without asking again.
    auto pergunta = [this](const QString &texto) {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(texto);
        if (d >= 0) {
            vDestinoImpressao = d;
            vDestinoImpressaoDefinido = true;
        }
        return d >= 0;
    };
    if (!vEmiteRequerimento.trimmed().isEmpty() && vEmiteRequerimento.trimmed() != "N") {
        if (!p([&] {
                db::Connection &c = ConexaoRequerimento();
                // Emptied first so that no rows of an earlier print remain when this request is
                // prepared. During an insertion this runs before desiste, while the turn taken by
                // BloqTemporarioReq5 is still held.
                c.exec("DELETE FROM TemporarioReq5");
                const db::Rows r = c.query(
                    "SELECT cod_ligacao FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                    {vNum_Requerimento, ref});
                if (!r.isEmpty())
                    diversos::PreencheCadLote(c, vNum_Requerimento, qint32(r.front().integer("cod_ligacao")), ref, 1);
            }))
            return;
        bool imprime = true;
        if (!vDestinoImpressaoDefinido && !pergunta(u("Deseja enviar o REQUERIMENTO direto para a impressora?"))) {
            // A new request prints nothing more; an update still offers its slip.
            if (inserindo)
                return;
            vDestinoImpressaoDefinido = true;
            imprime = false;
        }
        if (imprime &&
            !p([&] {
                diversos::FormularioReq f;
                f.numero = vNum_Requerimento;
                f.dataRef = ref;
                f.emiteRequerimento = vEmiteRequerimento.trimmed();
                f.pasta = e.DirExe_Requerimento;
                // The screen amount only decides whether there is a value to print. The sum itself
                // comes from the saved request, which matters when several requests were made from
                // one screen.
                f.valorAPagar = temValor ? diversos::TotalOrcamento(ConexaoRequerimento(), vNum_Requerimento, ref)
                                         : db::Dinheiro();
                if (e.RestringeMunicipio)
                    f.cidade = diversos::CidadeServico(ConexaoRequerimento(), vNum_Requerimento, ref);
                diversos::ConfiguraFormulario(RptPrint, f);
                RptPrint.setDestination(vDestinoImpressao);
                RptPrint.PrintReport();
            }))
            return;
    }

    const QString cobranca = CmbTipo_Cobranca->currentText().trimmed();
    // Only charge kinds 1 and 2 lead to a bill here, recognised by comparing the combo's text with
    // TextoCobranca, so the two texts must stay identical.
    if (!temValor || (cobranca != diversos::TextoCobranca(1) && cobranca != diversos::TextoCobranca(2)))
        return;
    bool aberta = false;
    // A failed lookup and a request without an open slip end the same way: no bill is offered.
    if (!p([&] { aberta = diversos::TemGuiaAberta(ConexaoRequerimento(), vNum_Requerimento, ref); }) || !aberta)
        return;
    // An insertion reuses the destination chosen for the form and asks only if none is set, as
    // when the type issues no form. An update asks for the bill every time, even right after the
    // form was printed.
    if ((!inserindo || !vDestinoImpressaoDefinido) && !pergunta(u("Deseja enviar a CONTA direto para a impressora?")))
        return;
    diversos::ContaImpressa conta;
    conta.numero = vNum_Requerimento;
    conta.dataRef = ref;
    conta.natureza = vNatureza;
    conta.codLigacao = TxtCod_Ligacao->text();
    conta.destino = vDestinoImpressao;
    p([&] { diversos::ImprimeContaRequerimento(RptPrint, ConexaoRequerimento(), conta); });
}

void FrmRequerimentosDiversos::cmdCancelar_Click()
{
    if (requests::CancelamentoLiberado(TxtNum_requerimento->text(), objectName()))
        CancelarReq();
}

void FrmRequerimentosDiversos::CancelarReq()
{
    qint32 numero = 0;
    QString ref;
    // The cancellation re-reads the request under a lock of its own.
    Fecha_Tab();
    // If the number shown cannot be read, nothing is cancelled, yet the window is still reset
    // below. The result of the cancellation is not consulted either.
    if (ligacao::LeNumeroMostrado(TxtNum_requerimento->text(), numero, ref))
        Cancela_Requerimento(numero, ref, false, {}, false);
    Limpar_Variaveis(0);
    // Puts the window back in insertion mode: the next click on the button goes to Botao_Inserir,
    // not to the update.
    CmdDiversos->setText("I&nserir");
    for (QLineEdit *c : {TxtNum_requerimento, TxtTempoExecucao, TxtCod_Ligacao, TxtSituacao})
        c->clear();
}

// Runs the update of the same name in diversos and acts on its outcome. Botao_Inserir calls it
// once per saved request, after the commit, so a failure here is shown but leaves that request
// saved.
void FrmRequerimentosDiversos::AtualizaContaseConsumo(qint32 vNum_requerimento, const QString &vData_ref_requerimento)
{
    diversos::Repasse r;
    Protecao p;
    if (!p([&] { r = diversos::AtualizaContaseConsumo(ConexaoRequerimento(), vNum_requerimento, vData_ref_requerimento); }))
        return;
    // A message is treated as a refusal: it is shown and the transfer window is not opened, even
    // if repassa is set.
    if (!r.mensagem.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(r.mensagem, caixa::Critico, kTituloGR);
        return;
    }
    // The transfer window takes it from here, without the save waiting.
    if (r.repassa && !executaAcaoValores("frmDadosParaContaseConsumoTransf",
                                         {"1", QString::number(vNum_requerimento), vData_ref_requerimento.trimmed()},
                                         this))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "frmDadosParaContaseConsumoTransf");
}

} // namespace rq
