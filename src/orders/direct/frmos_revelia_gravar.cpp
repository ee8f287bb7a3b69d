// FrmOs_Revelia: the main button's checks and questions and the save of a
// new work order.

#include "orders/direct/frmos_revelia.h"
#include "common/faltas.h"

#include "common/ampulheta.h"
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/direct/insercao_revelia.h"
#include "orders/direct/revelia.h"
#include "orders/issue/impressao_os.h"
#include "orders/issue/tabela_impressao_os.h"
#include "requests/misc/diversos.h"
#include "requests/misc/gravacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <stdexcept>

namespace rq {

namespace {

// Drives a click on the main button from the first checks to the printed order. CmdDiversos_Click
// reads the mode from the button's caption, deals with a neighbour's request and asks the first
// notice questions before handing over to Botao_Inserir or Botao_Atualizar. Botao_Inserir
// validates, asks again, saves, and then prints through Imprime_OS. The steps talk through form
// fields: the notice decisions, the accepted-cut and accepted-reconnection flags, and the number
// and reference of the saved request. Those fields and the screen must stay filled until printing
// and the confirmation text are done, so clearing comes last.
const char *kDadosGR = "Controle de Dados";

// Blanks alone count as an empty field, so a field holding only spaces fails the mandatory checks.
bool vazioGRev(const QLineEdit *c) { return TextoDigitado(c).trimmed().isEmpty(); }
qint64 numeroGRev(const QLineEdit *c) { return fixo::ValorNumerico(TextoDigitado(c)); }

// Gives the wording shown in the cut and reconnection questions. A code outside the table yields
// an empty text, so the message then shows nothing after "situação atual:".
QString situacaoTextoRev(const QString &s)
{
    static const std::pair<const char *, const char *> textos[] = {
        {"A", "Ativo"},     {"D", "Cortado por FPG"}, {"P", "Deslig. a Pedido"},
        {"C", "Cancelado"}, {"T", "Potencial"},       {"F", "Factível"}};
    for (const auto &[c, t] : textos)
        if (s.trimmed() == c)
            return u(t);
    return {};
}

} // namespace

// Every early return leaves the order unsaved. The neighbour search and the open-request check run
// only for an insertion; the copies question and the notices run for updates as well, but not in
// link mode.
void FrmOs_Revelia::CmdDiversos_Click()
{
    // 2 means no decision yet, since perguntaAvisos writes only 0 or 1. Without this reset an
    // answer from an earlier click would be carried into the next save.
    vDecisaoSMS = vDecisaoEmail = 2;
    vConfirmacao.clear();
    if (CmbTipo_Cobranca->currentText().trimmed().toUpper() == u("SEM COBRANÇA") &&
        LstServicos_e_Materiais->count() > 0) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento e a forma de cobrança "
                        "esta definida como 'SEM COBRANÇA'.") +
                          "\r\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento ou altere a forma "
                            "de cobrança."),
                      caixa::Exclamacao, kDadosGR);
        tabela->setCurrentIndex(2);
        return;
    }
    // The caption is the mode switch, and the ampersand is part of the compared text. Changing the
    // label, even just its shortcut letter, would send insertions to Botao_Atualizar;
    // Verificacao_inicial compares the same text.
    const bool insercao = CmdDiversos->text() == "I&nserir";
    if (insercao) {
        if (Cmbend_servico->currentText().trimmed().isEmpty() && vazioGRev(txtArray_EndServico)) {
            caixa::MsgBox(u("Endereço do serviço em branco. Verifique!!!") + "\r\n" + u("Operação cancelada."),
                          caixa::Critico, kDadosGR);
            return;
        }
        // A neighbour's open request of the type takes this requester over.
        QString vizinho;
        db::Rows achado;
        Protecao p;
        if (!p([&] {
                if (Cmbend_servico->currentText().trimmed().isEmpty())
                    return;
                // Only a type row with avisa_reqVizinho equal to 0 turns the search off. When the
                // type has no row the search still runs, with an interval of 0.
                const db::Rows t = ConexaoRequerimento().query(
                    "SELECT avisa_reqVizinho, intervaloViz FROM Tipo_Requerimento WHERE cod_requerimento = ?",
                    {Cod_requerimento});
                if (!t.isEmpty() && t.front().integer("avisa_reqVizinho") == 0)
                    return;
                const QString numero = vazioGRev(Mskend_num_servico) ? "0" : Mskend_num_servico->text().trimmed();
                // The result is a key whose first six characters are the reference and whose
                // number starts at position 7, after one separator. A key such as "202403/123" is
                // split into "202403" and 123 for the lookup below.
                vizinho = Busca_ReqVizinho(Cod_requerimento, CodigoLogradouro(Cmbend_servico), numero,
                                           t.isEmpty() ? 0 : int(t.front().integer("intervaloViz")));
                if (!vizinho.isEmpty())
                    achado = ConexaoRequerimento().query(
                        "SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                        {vizinho.mid(7).toInt(), vizinho.left(6)});
            }))
            return;
        // An empty key means no neighbour was found. A key whose request row could not be read
        // still raises the question, only without the house number.
        if (!vizinho.isEmpty()) {
            const QString ref = vizinho.left(6);
            const QString casa = achado.isEmpty() ? QString() : achado.front().text("end_num_requerente");
            if (caixa::MsgBox(u("ATENÇÃO!\r\n\r\nEXISTE O MESMO REQUERIMENTO JA SOLICITADO NESSE LOGRADOURO (residencia "
                                "Nº: ") +
                                  casa +
                                  u(") REQUERIDO POR OUTRO USUÁRIO.\r\n\r\nDESEJA ADICIONAR ESSA SOLICITAÇÃO AO "
                                    "REQUERIMENTO JÁ EXISTENTE?"),
                              caixa::SimNao, kDadosGR) == caixa::Yes) {
                // The reference is turned from year-month to month-year for the dialog: with
                // reference 202403 and number 123 the first value is "000123.032024" and the
                // second "032024".
                QStringList v{zeros(vizinho.mid(7).toInt(), 6) + "." + ref.mid(4, 2) + ref.left(4),
                              ref.mid(4, 2) + ref.left(4),
                              CmbTipo_OS->currentText(),
                              TxtCod_Ligacao->text(),
                              TxtNome_requerente->text(),
                              "-"};
                // The dialog receives eight values when the existing request was read and six when
                // it was not, so its receiver has to cope with both lengths.
                if (!achado.isEmpty())
                    v << QString::number(achado.front().integer("cod_ligacao"))
                      << achado.front().text("nome_requerente");
                // The window closes only once the dialog holds the requester:
                // otherwise the typed order stays for the clerk.
                if (!executaAcaoValores("frmAddRequerente", v, this)) {
                    mostraStatus(u("Esta opção ainda não está disponível: ") + "frmAddRequerente");
                    return;
                }
                fecharTela();
                return;
            }
        }
        // Reached when there is no neighbour or the clerk declined to join the existing request. A
        // refusal leaves the typed data on screen.
        if (!verificacoes(TxtCod_Ligacao->text())) {
            caixa::MsgBox(u("Este usuário possui um requerimento em aberto que inibe a criação de uma ordem de "
                            "corte/religação!"),
                          caixa::Critico, "Controle de dados");
            return;
        }
    }
    // A link save has no clerk to answer, so the copies and event 3 questions are skipped and both
    // decisions stay at 2.
    if (!vModoLink) {
        const qint64 copias = numeroGRev(TxtCopias);
        if (copias > 1 && caixa::MsgBox(u("Atenção!!!\r\n\r\nEstá configurado para imprimir ") +
                                            QString::number(copias) + u(" cópias desta OS.") + "\r\n" +
                                            u("Deseja prosseguir com esta operação?"),
                                        caixa::SimNao, kDadosGR) == caixa::No) {
            // Declining opens the tab with index 1 and stops before anything is saved.
            tabela->setCurrentIndex(1);
            return;
        }
        if (!perguntaAvisos(3))
            return;
    }
    if (insercao)
        Botao_Inserir();
    else
        Botao_Atualizar();
}

// Asks about SMS first and then email for the given event. It returns false only when the clerk
// refuses to go on without a contact; otherwise each decision becomes 1 (go on without it), 0 (the
// lookup returned 0) or keeps the caller's value for other results. Callers should therefore set
// both decisions to 2 beforehand.
bool FrmOs_Revelia::perguntaAvisos(int evento)
{
    // Each entry points at this form's own widget and decision field, so one loop can serve both
    // channels and write the answers straight back.
    struct Aviso {
        int canal;
        QLineEdit *campo;
        const char *oque, *obs;
        int *decisao;
    };
    const Aviso avisos[] = {
        {0, mskCelRequerente, "enviar SMS ao solicitar esse tipo de OS e o campo celular do requerente",
         "registro de SMS", &vDecisaoSMS},
        {1, txtEmailRequerente, "enviar EMAIL ao solicitar esse tipo de OS e o campo email do requerente",
         "registro de email", &vDecisaoEmail}};
    for (const Aviso &a : avisos) {
        const QString valor = a.campo->text().trimmed();
        // Only the value of the channel being examined is passed; the other is sent empty, so a
        // missing email cannot influence the SMS pass.
        const int r = Busca_ConfigSMSEmail(a.canal, 3, Cod_requerimento, a.canal == 0 ? valor : QString(),
                                           a.canal == 1 ? valor : QString(), evento, vEnviaSMS, vEnviaEmail);
        if (r == 1) {
            caixa::Beep();
            // Anything but an explicit Yes counts as a refusal, including closing the box if that
            // yields another answer.
            if (caixa::MsgBox(u("Atenção!\rO sistema está configurado para ") + u(a.oque) +
                                  u(" não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se continuar, não será "
                                    "gerado ") +
                                  u(a.obs) + u(" para essa OS."),
                              caixa::SimNao, kDadosGR) != caixa::Yes) {
                tabela->setCurrentIndex(0);
                a.campo->setFocus();
                return false;
            }
            *a.decisao = 1;
        } else if (r == 0) {
            *a.decisao = 0;
        }
    }
    return true;
}

// The cadastral map is all or nothing: untouched is accepted, complete is accepted, and a partly
// filled one is reported. Which fields belong to it depends on the route type.
bool FrmOs_Revelia::mapaIncompleto() const
{
    const bool zona = !vazioGRev(Txtquadrante_zona);
    if (Tipo_Rota_Leit.trimmed() != "1") {
        const bool algum = !vazioGRev(MskLote) || !vazioGRev(Mskquadra) || numeroGRev(Msksetor) > 0 ||
                           numeroGRev(Msksub_quadrante_rota) > 0 || zona;
        // Here sector and sub-quadrant only need to be filled in, so a typed 0 completes the map
        // once lot, block and zone are present.
        const bool todos = !vazioGRev(MskLote) && !vazioGRev(Mskquadra) && !vazioGRev(Msksetor) &&
                           !vazioGRev(Msksub_quadrante_rota) && zona;
        return algum && !todos;
    }
    // Route type 1 uses only sequence, sub-quadrant and zone, and both numbers must be above zero.
    // A zone typed with sequence 0 is therefore incomplete.
    const bool algum = numeroGRev(MskSequencia) > 0 || numeroGRev(Msksub_quadrante_rota) > 0 || zona;
    return algum && !(numeroGRev(MskSequencia) > 0 && numeroGRev(Msksub_quadrante_rota) > 0 && zona);
}

// Returns -1 when the order may go on and 0 when it is refused, stopping at the first failing
// rule. It also changes state: it fills a blank house number and sets vCorteAceito or
// vReligacaoAceita when the clerk accepts an unusual situation.
qint16 FrmOs_Revelia::Verificacao_inicial()
{
    // Shows the refusal and leads the clerk to the place to correct. A negative tab index leaves
    // the current tab as it is, and the fixed 0 lets callers return the result directly.
    auto recusa = [this](const QString &texto, int aba, QWidget *foco = nullptr) -> qint16 {
        caixa::MsgBox(texto, caixa::Critico, kDadosGR);
        if (aba >= 0)
            tabela->setCurrentIndex(aba);
        if (foco)
            foco->setFocus();
        return 0;
    };
    if (Cod_requerimento == 0)
        return recusa(u("Código do requerimento '0' (zero). Verifique...!"), 0, CmbTipo_OS);
    // This reference becomes ctx.dataRef in Botao_Inserir, so no order can be saved without it.
    // Unlike the refusals made through recusa, this one also clears the form, as nothing typed can
    // solve it.
    if (vRefMesAtual.trimmed().isEmpty()) {
        caixa::MsgBox(ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")), caixa::Critico, kDadosGR);
        Limpar_Variaveis(1);
        return 0;
    }
    if (CmbTipo_OS->currentText().trimmed().isEmpty())
        return recusa(u("É necessário informar o tipo de OS. Verifique...!"), 0, CmbTipo_OS);
    // Either the street combo or the personalised address is enough; only when both are blank is
    // the order refused.
    if (Cmbend_servico->currentText().trimmed().isEmpty() && vazioGRev(txtArray_EndServico))
        return recusa(u("É necessário informar o endereço do serviço. Verifique...!"), 1, Cmbend_servico);
    // The zero is written to the screen itself, so the later same-address check and the
    // confirmation text see the same number.
    if (vazioGRev(Mskend_num_servico))
        Mskend_num_servico->setText("0");
    if (CmbTipo_Cobranca->currentText().trimmed().isEmpty())
        return recusa(u("É necessário informar a forma de pagto. Verifique...!"), 3);
    if (mapaIncompleto())
        return recusa(u("Mapa cadastral incompleto. Verifique...!"), 1);
    const bool rota1 = Tipo_Rota_Leit.trimmed() == "1";
    // True when at least one part of the reading route was given. Route type 1 has no sector or
    // block here, which is why the lookup below passes 0 for both.
    const bool posicao = rota1 ? numeroGRev(Msksub_quadrante_rota) > 0 || !vazioGRev(Txtquadrante_zona)
                               : !vazioGRev(Mskquadra) || numeroGRev(Msksetor) > 0 ||
                                     numeroGRev(Msksub_quadrante_rota) > 0 || !vazioGRev(Txtquadrante_zona);
    // The route is looked up only when nivel_integ_sist is above zero and some position was given,
    // so an order without a map passes.
    if (nivel_integ_sist > 0 && posicao &&
        !Existe_RotaLeitura(Txtquadrante_zona->text().trimmed(), int(numeroGRev(Msksub_quadrante_rota)),
                            rota1 ? 0 : int(numeroGRev(Msksetor)), rota1 ? 0 : int(numeroGRev(Mskquadra)))) {
        tabela->setCurrentIndex(1);
        return 0;
    }
    const QString corte = corte_relig.trimmed();
    // Situation rules apply only to a new order that has a connection code and a type whose
    // corte_relig is not "N".
    if (CmdDiversos->text() == "I&nserir" && numeroGRev(TxtCod_Ligacao) > 0 && corte != "N") {
        const QString s = vSituacaoUsuario.trimmed(), texto = situacaoTextoRev(s);
        auto pergunta = [&](const QString &t) {
            const bool sim = caixa::MsgBox(t, caixa::SimNao, kDadosGR) == caixa::Yes;
            if (!sim)
                tabela->setCurrentIndex(0);
            return sim;
        };
        // A cut on a connection that is not active can be forced by the clerk. With situation "D"
        // the question shows "Cortado por FPG"; Yes lets the order pass and No opens the first
        // tab.
        if ((corte == "C" || corte == "F") && s != "A") {
            if (!pergunta(u("Atenção...! Esta ligação não disponível para o CORTE (situação atual: ") + texto +
                          u("). Deseja prosseguir?")))
                return 0;
            // Remembered so that Botao_Inserir can add the forced-cut note to the request's
            // observation.
            vCorteAceito = true;
        } else if (corte == "R" && s != "D" && s != "P") {
            if (!pergunta(u("Atenção...! Esta ligação não está disponível para RELIGAÇÃO (situação atual: ") + texto +
                          u("). Deseja prosseguir?")))
                return 0;
            vReligacaoAceita = true;
        } else if (corte == "L" && s != "A" && s != "D" && s != "P") {
            // Cancellation and violation have no way to insist: unlike cut and reconnection, a
            // wrong situation ends the insertion.
            return recusa(u("Atenção...! Esta ligação não está disponível para o CANCELAMENTO (situação atual: ") +
                              texto + u("). Verifique...!"),
                          0);
        } else if (corte == "V" && s == "A") {
            return recusa(u("Atenção...! Esta ligação não está disponível para VIOLAÇÃO (situação atual: ") + texto +
                              u("). Verifique...!"),
                          0);
        }
    }
    // Applies to updates too, since it stands outside the insertion block. The clerk stays on the
    // current tab.
    if (UsoObrigCodLig.trimmed() == "S" && numeroGRev(TxtCod_Ligacao) <= 0)
        return recusa(u("É necessário informar o código da ligação. Verifique...!"), -1);
    return -1;
}

// No value means the check does not apply, as there is no connection code or no type; true means
// the order was blocked and the form already cleared. Botao_Inserir treats no value like false.
std::optional<bool> FrmOs_Revelia::VerificaBloqDebUsuario()
{
    if (vazioGRev(TxtCod_Ligacao) || Cod_requerimento == 0)
        return std::nullopt;
    const qint32 cod = qint32(numeroGRev(TxtCod_Ligacao));
    bool bloqueia = false;
    Protecao p;
    p([&] {
        // The debt search, which needs the customer's document, runs only if this request type
        // blocks debtors.
        bloqueia = diversos::Verifica_bloqueio(ConexaoRequerimento(), Cod_requerimento) &&
                   Verifica_DebitosCPF(cod, Busca_DocCIC(cod));
    });
    if (!bloqueia)
        return false;
    caixa::MsgBox(u("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"), caixa::Critico,
                  kDadosGR);
    Limpar_Variaveis(1);
    // With the code at zero, Verificacao_inicial refuses at its first rule until a type is set
    // again.
    Cod_requerimento = 0;
    return true;
}

bool FrmOs_Revelia::verificacoes(const QString &codLigacao)
{
    // Without a connection there is nothing to block; the mandatory-code
    // rule of the type speaks later.
    if (codLigacao.trimmed().isEmpty())
        return true;
    bool ok = true;
    Protecao p;
    p([&] { ok = diversos::verificacoes(ConexaoRequerimento(), Cod_requerimento, fixo::ValorNumerico(codLigacao)); });
    return ok;
}

QString FrmOs_Revelia::localServico() const
{
    // The text field only tells that a personalised address exists; the address itself comes from
    // the list, its lines joined by two spaces.
    if (!vazioGRev(txtArray_EndServico)) {
        QStringList l;
        for (int i = 0; i < lstEndServico_Personalizado->count(); ++i)
            l << lstEndServico_Personalizado->item(i)->text();
        return l.join("  ").trimmed();
    }
    // The combo text is cut by fixed positions and reordered: the piece at 24 first, then the one
    // at 1, the number and complement, and after a dash the piece at 35. Changing the combo's
    // column layout would garble the confirmation.
    const QString rua = Cmbend_servico->currentText();
    return fixo::Pedaco(rua, 24, 8).trimmed() + " " + fixo::Pedaco(rua, 1, 20).trimmed() + ", " +
           Mskend_num_servico->text().trimmed() + " " + Txtend_compl_servico->text().trimmed() + " - " +
           fixo::Pedaco(rua, 35, 26).trimmed();
}

// All questions are asked before InsereOSRevelia runs, so a refusal never leaves a half-saved
// order. A failed initial check generally keeps the typed data for correction, while the later
// refusals clear the form.
void FrmOs_Revelia::Botao_Inserir()
{
    Ampulheta ampulheta;
    // Verificacao_inicial only ever raises these flags, so an acceptance from an earlier attempt
    // would otherwise add its note to this order.
    vCorteAceito = vReligacaoAceita = false;
    Liga_Desliga_Relogio(false, true);
    if (Verificacao_inicial() == 0)
        return;
    if (VerificaBloqDebUsuario().value_or(false))
        return;
    // The same type asked for at the same address.
    if (verificaReqLograd && vazioGRev(txtArray_EndServico)) {
        QString pergunta;
        Protecao p;
        if (!p([&] {
                pergunta = revelia::MesmoEndereco(ConexaoRequerimento(), CodigoLogradouro(Cmbend_servico),
                                                  Mskend_num_servico->text(), Cod_requerimento);
            }))
            return;
        // MesmoEndereco returns the question ready to show, and an empty text means there is
        // nothing to ask.
        if (!pergunta.isEmpty() && caixa::MsgBox(pergunta, caixa::SimNao, kDadosGR) == caixa::No) {
            Limpar_Variaveis(1);
            return;
        }
    }
    // The note must be in the observation field before DadosTela gathers the screen for the save.
    if (vCorteAceito || vReligacaoAceita) {
        const QString nota = diversos::NotasForcadas(vReligacaoAceita, vCorteAceito, vSituacaoUsuario);
        TxtobservacaoReq->setText(TxtobservacaoReq->text() + nota);
    }
    // The questions of the order's notices come before anything is held.
    const int sms3 = vDecisaoSMS, email3 = vDecisaoEmail;
    vDecisaoSMS = vDecisaoEmail = 2;
    if (!perguntaAvisos(4)) {
        Limpar_Variaveis(1);
        return;
    }
    Estado &e = estado();
    revelia::ContextoOSRevelia ctx;
    ctx.dataRef = vRefMesAtual;
    ctx.operador = e.DadosOperador;
    ctx.programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ctx.janela = objectName();
    ctx.descricaoTipo = CmbTipo_OS->currentText().trimmed();
    ctx.emiteProtocolo = emite_protocolo;
    ctx.emiteOS = emite_os;
    ctx.emiteVistoria = emite_vistoria;
    ctx.secoes = vSecoes;
    ctx.enviaSMS = vEnviaSMS;
    ctx.enviaEmail = vEnviaEmail;
    ctx.decisaoSMS3 = sms3;
    ctx.decisaoEmail3 = email3;
    ctx.decisaoSMS4 = vDecisaoSMS;
    ctx.decisaoEmail4 = vDecisaoEmail;
    ctx.tabelaImpressao = vNomeTabelaTemp;
    revelia::DadosOSRevelia d = DadosTela();
    revelia::OSRevelia o;
    Protecao p;
    const bool feito = p([&] {
        d = DadosTela();
        o = revelia::InsereOSRevelia(EscritaRequerimento(), d, ctx);
    });
    if (!feito) {
        Limpar_Variaveis(1);
        return;
    }
    // Imprime_OS and Busca_TipoOS find the order through these fields, so they must be set before
    // printing.
    salvoLink_ = RequerimentoLink{o.numero, o.dataRef};
    vNumRequerimento = o.numero;
    vDataRefRequerimento = o.dataRef;
    vNumOS = o.numOS;
    vAnoOS = o.anoOS;
    if (o.protocolo > 0)
        MskNum_Protocolo->setText(zeros(o.protocolo, 6));
    // Request 123 of reference 202403 with dv 7 appears in the title as 00123.032024-7.
    if (vCallCenter == "N")
        setWindowTitle(u("OS à revelia    (último gerado: ") + zeros(o.numero, 5) + "." + o.dataRef.mid(4, 2) +
                       o.dataRef.left(4) + "-" + QString::number(o.dv) + ")");
    // The GIS window writes the view on a connection of its own: only once
    // the save has committed.
    if (vUsaMapa && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq", {QString::number(o.numero), o.dataRef}, this);
    }
    // A remote-system order is printed only when the settings ask for it;
    // the queue is sent after a print.
    const int remoto = EnfileiraReqRemoto(o.numero, o.dataRef, false);
    if (emite_os.trimmed() == "S" && (remoto == 0 || (remoto == 1 && vImprimirOS_reqRemoto))) {
        bool impresso = false;
        // A link save asks nothing: the destination already set on RptPrint decides whether the
        // printer is used.
        if (vModoLink) {
            impresso = true;
            Imprime_OS(RptPrint.Destination() == rpt::Relatorio::Impressora);
        } else {
            // Yes goes to the printer, No opens the report in a window unless its destination is a
            // file, and Cancel skips printing while the order stays saved.
            const int r = caixa::MsgBox(u("Deseja enviar o arquivo de impressão da OS direto para a impressora?"),
                                        caixa::Pergunta + 3, u("Controle de Impressão"));
            if (r != caixa::Cancel) {
                impresso = true;
                Imprime_OS(r == caixa::Yes);
            }
        }
        if (impresso && remoto == 1)
            EnviaFilaReqRemoto();
    }
    caixa::Beep();
    // Built before the form is cleared, because localServico reads the address from the screen.
    // The text is kept in vConfirmacao, since no box is shown in link mode.
    vConfirmacao = revelia::TextoConfirmacao(o, localServico(), emite_os);
    if (!vModoLink)
        caixa::MsgBox(vConfirmacao, caixa::Informacao, kDadosGR);
    Limpar_Variaveis(1);
}

} // namespace rq

namespace rq {

// Works in two stages: the temporary table is filled from the saved request, then the report runs
// over it. It returns false if either stage fails and clears vImprimeMapa on each way out. The
// argument chooses printer or window, unless the report is already set to go to a file.
bool FrmOs_Revelia::Imprime_OS(bool impressora)
{
    Estado &e = estado();
    // The map goes on the form when the clerk asks for it (never asked
    // while a web link saves).
    vImprimeMapa = false;
    if (vUsaMapa && vvExibirPelvora && !vModoLink)
        vImprimeMapa = caixa::MsgBox(u("Deseja exibir localização geográfica na impressão da(s) Ordem(ns) de "
                                       "serviço(s)?"),
                                     caixa::SimNao, u("Controle de Dados (Pelvora)")) == caixa::Yes;
    TabelaImpressaoOS t;
    t.nome = vNomeTabelaTemp;
    t.os_form_grande = os_form_grande;
    t.vImprimeGeo = vUsaMapa;
    t.chkImprimirGeo = vImprimeMapa;
    Protecao p;
    QString codigoTexto = "-";
    if (!p([&] {
            db::Connection &cr = ConexaoRequerimento();
            // Each print starts from an empty table: a reprint lists its
            // additional data once.
            cr.exec("DELETE FROM " + tabReq(cr, vNomeTabelaTemp));
            // Type, connection and date are read from the saved row rather than the screen, so the
            // form shows what was recorded.
            const db::Rows r = cr.query("SELECT tipo_requerimento, cod_ligacao, data_requerimento FROM " +
                                            tabReq(cr, "Requerimento") +
                                            " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                        {vNumRequerimento, vDataRefRequerimento});
            if (r.isEmpty())
                throw std::runtime_error(u("Requerimento não encontrado. Verifique...!").toStdString());
            DadosLinhaOS d;
            d.numRequerimento = vNumRequerimento;
            d.dataRef = vDataRefRequerimento;
            d.tipoRequerimento = int(r.front().integer("tipo_requerimento"));
            d.codLigacao = qint32(r.front().integer("cod_ligacao"));
            d.dataRequerimento = r.front().value("data_requerimento");
            // This form's notes never carry the last cut of a reconnection.
            d.religacao = false;
            d.semRequerimento = true;
            // The municipality list is filled in only for operators with that restriction.
            if (e.RestringeMunicipio)
                d.municipiosGrade = e.MunicipiosOperador;
            d.numOS = vNumOS;
            d.anoOS = vAnoOS;
            Grava_LinhaOS(cr, t, d);
            codigoTexto = revelia::CodigoClienteOS(cr, vNumRequerimento, vDataRefRequerimento, d.codLigacao);
            Verifica_DadosAdicionaisOS(cr, t, vNumRequerimento, vDataRefRequerimento);
        })) {
        vImprimeMapa = false;
        return false;
    }
    // Map errors are shown once the table is ready and do not stop the printing.
    for (const QString &erro : t.errosMapa)
        caixa::MsgBox(erro);
    // Has to run before the print job is built, because vTipoOS23 takes part in choosing the
    // report model.
    Busca_TipoOS(vNumRequerimento, vDataRefRequerimento);
    ParametrosRelatorioOS par;
    par.pasta = e.DirExe_Requerimento;
    par.tabela = vNomeTabelaTemp;
    // A map asked for but not drawn prints the form without it.
    par.modelo = ModeloOS{os_form_grande, vUsaMapa, t.chkImprimirGeo, false};
    par.Tipo_Rota_Leit = Tipo_Rota_Leit;
    par.vOcorrenciaInvertido = int(vOcorrHidrInvertido);
    par.vOcorrenciaVirada = int(vOcorrViradaHidr);
    // Only the open orders of this request.
    const TrabalhoOS trabalho{revelia::ModeloOSRevelia(os_form_grande, t.chkImprimirGeo, vTipoOS23),
                              "{OS.num_Requerimento} = " + QString::number(vNumRequerimento) +
                                  " and {OS.data_ref_Requerimento} = '" + vDataRefRequerimento.trimmed() +
                                  "' and {OS.situacao} = '0'"};
    // Destination and file name are taken before ConfiguraRelatorioOS sets up the report, and are
    // applied again after it.
    const int destino = RptPrint.Destination();
    const QString arquivo = RptPrint.PrintFileName();
    const bool ok = p([&] {
        ConfiguraRelatorioOS(RptPrint, par, trabalho);
        RptPrint.setSubreportToChange(QString());
        RptPrint.setFormula(5, "vCod_Ligacao = '" + codigoTexto + "'");
        RptPrint.setPrintFileName(arquivo);
        // A file destination chosen beforehand wins over the printer or window argument.
        if (destino == rpt::Relatorio::Arquivo)
            RptPrint.setDestination(destino);
        else
            RptPrint.setDestination(impressora ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
        // Only a printer request uses the copies field, and never below one: 3 gives three copies,
        // 0 gives one.
        RptPrint.setCopiesToPrinter(impressora ? int(qMax<qint64>(1, fixo::ValorNumerico(TxtCopias->text()))) : 1);
        db::Connection &cr = ConexaoRequerimento();
        // The transaction covers the table lock call and the whole report, and commits only after
        // PrintReport returns. Committing earlier would end it while the report is still being
        // produced.
        db::Transaction tr(cr);
        Bloqueia_TabelaTemp(14, vNomeTabelaTemp);
        RptPrint.PrintReport();
        tr.commit();
    });
    vImprimeMapa = false;
    return ok;
}

// Tells whether the request needs the stub, through a local table object used only to receive
// Verifica_CanhotoOS's answer. The flag is lowered first, so a failed lookup cannot leave the
// previous order's value.
void FrmOs_Revelia::Busca_TipoOS(qint32 numRequerimento, const QString &dataRef)
{
    vTipoOS23 = false;
    TabelaImpressaoOS t;
    Protecao p;
    p([&] {
        Verifica_CanhotoOS(ConexaoRequerimento(), t, numRequerimento, dataRef);
        vTipoOS23 = t.vImprimeCanhoto;
    });
}

} // namespace rq
