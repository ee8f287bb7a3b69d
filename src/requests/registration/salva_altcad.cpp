// The insert of a new registration-change request, from the entered value.
#include "requests/registration/salva_altcad.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/estados.h"
#include "platform/db/reserva.h"
#include "requests/common/releitura.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/impressao_janela.h"

#include <QDateTime>

namespace rq::altcadinteg {

namespace {

// Saves a registration-change request inside one database transaction, either as a new request or
// over a loaded one. The insert settles number, check digit and protocol, writes the audits and a
// bare Requerimento row, then hands the request to GravaGrupo group by group. The update first
// re-reads the stored row and then writes contact, budget, request row, state, audits and change
// rows in that order. Database steps run through the FalhasAdiadas object, and a step that gives
// false makes the function return before the commit, which leaves the transaction to be rolled
// back. Both paths give up the print turn and commit in their last step.
const char *kTituloSalvaAC = "Controle de Dados";

// Without an AM/PM marker in the format, hh prints the 24-hour clock, so a quarter past three in
// the afternoon comes out as 15:15:00.
QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

// A column's value as the audit shows it; null reads as empty.
QString textoAuditoriaAC(const db::Row &r, const QString &coluna)
{
    const QVariant v = r.value(coluna);
    if (!v.isValid() || v.isNull())
        return {};
    // Dates are formatted here because QVariant would turn them into ISO text, which is not the
    // form the other audit stamps use.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return ParaDataHora(v).toString("dd/MM/yyyy hh:mm:ss");
    return v.toString();
}

} // namespace

bool SituacaoCobrada(const QString &tipoCobranca, const QString &valorAPagar)
{
    // The three conditions must hold together. An amount that cannot be read counts as zero
    // through value_or, so it leaves the request uncharged, just as a blank box or a typed zero
    // does.
    const QString cobranca = tipoCobranca.trimmed();
    return !valorAPagar.trimmed().isEmpty() &&
           (cobranca == diversos::TextoCobranca(1) || cobranca == diversos::TextoCobranca(2)) &&
           diversos::LeValor(valorAPagar).value_or(db::Dinheiro()) > db::Dinheiro();
}

void AuditaRecadastro(db::Connection &c, const QString &codLigacao, qint32 numero, const QString &referencia)
{
    // The reference is year first, and the audit text shows month first: number 123 with reference
    // 202405 is written as "123.052024".
    const QString ref = referencia.trimmed();
    Grava_AuditoriaEm(c, codLigacao, "500", "recadastramento", QString(), QString(), agora(),
                      u("Recadastramento realizado pela tela de Alteração Cadastral. Cod_Ligacao: ") +
                          codLigacao.trimmed() + ", Requerimento: " + QString::number(numero) + "." + ref.mid(4, 2) +
                          ref.left(4),
                      "0", "N");
}

void AuditaCPF(db::Connection &c, const QString &codLigacao, const ContextoInsercao &ctx)
{
    // An empty audit text means there is nothing to record, so both save paths can call this
    // without a test of their own.
    if (ctx.auditoriaCPF.isEmpty())
        return;
    Grava_AuditoriaEm(c, codLigacao.left(5), "122", "doc_cpf", ctx.cpfAnterior.trimmed(), ctx.cpfNovo.trimmed(),
                      agora(), ctx.auditoriaCPF, "0", "N");
}

bool InsereRequerimento(db::Connection &c, PedidoIntegrado p, const ContextoInsercao &ctx, Inserido &feito,
                        requests::FalhasAdiadas &falhas)
{
    // The request came in by value, so the number, reference and protocol put into it further down
    // reach GravaGrupo without touching the caller's copy.
    requests::FalhasAdiadas &f = falhas;
    const Estado &e = estado();
    db::Transaction t(c);
    if (ctx.callCenter) {
        qint32 n = 0;
        QString ref;
        if (ligacao::LeNumeroMostrado(ctx.numeroMostrado, n, ref)) {
            feito.numero = n;
            feito.referencia = ref;
        }
    } else {
        qint32 n = 0;
        if (!f([&] { n = ligacao::Busca_Ultimo_Codigo(c, 1); }))
            return false;
        // Zero stands for no number obtained. It is refused here, before it could become part of a
        // request key.
        if (n == 0) {
            f.aviso(u(ligacao::kErroUltimoRequerimento), caixa::Critico, kTituloSalvaAC, true);
            return false;
        }
        feito.numero = n;
        feito.referencia = ctx.mesReferencia;
    }
    const QString ref = feito.referencia.trimmed();
    // The check digit is computed over number, month and year run together: number 123 in 202405
    // gives the digits 00123052024. The reference must therefore hold a four-digit year followed
    // by a two-digit month.
    feito.dv = qint16(Calcula_DVGuia(zeros(feito.numero, 5) + ref.mid(4, 2) + ref.left(4)));
    const QString mostrado = ligacao::NumeroMostrado(feito.numero, ref);
    if (ctx.emiteProtocolo) {
        // The counter row is looked up before drawing so that a missing row gives the clerk a
        // message of its own.
        bool existe = false;
        if (!f([&] { existe = c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid(); }))
            return false;
        if (!existe) {
            f.aviso(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"), caixa::Critico,
                    kTituloSalvaAC, true);
            return false;
        }
        if (!f([&] { feito.protocolo = qint32(c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1")); }))
            return false;
    }
    // These audits go out before the duplicate test below. They use the same connection inside the
    // open transaction, so a later refusal takes them back together with the rest.
    if (!f([&] {
            Grava_AuditoriaEm(c, "0", "5", " ", " ", " ", agora(), mostrado + ": " + p.tipoAlteracao.trimmed(), "0",
                              "N");
            if (ctx.auditaRecadastro)
                AuditaRecadastro(c, p.codLigacao, feito.numero, feito.referencia);
        }))
        return false;
    if (!f([&] { AuditaCPF(c, p.codLigacao, ctx); }))
        return false;
    // Number and reference together identify a request. A call-centre number was read from the
    // screen and not drawn here, so it may already be taken; the test turns that into a clear
    // message ahead of the insert.
    bool usado = false;
    if (!f([&] {
            usado = c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                             {feito.numero, ref})
                        .isValid();
        }))
        return false;
    if (usado) {
        f.aviso(u("Número de requerimento já cadastrado. Verifique...!"), caixa::Critico, kTituloSalvaAC, true);
        return false;
    }
    feito.numerado = !ctx.callCenter;
    // The same answer sets the row's Situacao below and decides whether group 4 is written, so the
    // two cannot disagree.
    const bool cobrada = SituacaoCobrada(p.tipoCobranca, p.valorAPagar);
    if (!f([&] {
            // The row must exist before the groups run, and it starts with its key, check digit,
            // operator and fixed values. Situacao begins at 1 for a charged request and at 0
            // otherwise.
            c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                   "data_ref_requerimento_orig, dv_requerimento, Data_CadContasConsumo, end_servico_lado_direito, "
                   "end_servico_lado_esquerdo, possui_ligacao, id_operador, ArqGeradoContasConsumo, Situacao) "
                   "VALUES (?, ?, 0, '0', ?, ?, 0, 0, 'S', ?, 'N', ?)",
                   {feito.numero, ref, feito.dv, kDataZeroServidor, OperadorRequerimento(e.DadosOperador),
                    cobrada ? 1 : 0});
        }))
        return false;
    // The protocol drawn is the one the request row names.
    if (ctx.emiteProtocolo)
        p.numProtocoloTexto = zeros(feito.protocolo, 6);
    else
        feito.protocolo = qint32(fixo::ValorNumerico(p.numProtocoloTexto));
    p.numero = feito.numero;
    p.referencia = feito.referencia;
    p.numProtocolo = feito.protocolo;
    feito.guias = {};
    // Group 3 depends on a protocol being issued and group 4 on a charge. An uncharged request
    // without a protocol therefore writes groups 1, 2 and 5.
    for (const int grupo : {1, 2, 3, 4, 5}) {
        if ((grupo == 3 && !ctx.emiteProtocolo) || (grupo == 4 && !cobrada))
            continue;
        if (!GravaGrupo(c, grupo, p, feito.guias, f))
            return false;
    }
    if (ctx.recadastro) {
        // Group 6 runs when the connection has a type 3 row of this cycle still at file 0 and year
        // 0. Finding none is no failure: the save goes on without that group.
        bool pendente = false;
        if (!f([&] {
                pendente = c.scalar("SELECT 1 FROM " + tabContas(c, "RECAD_DADOS") +
                                        " WHERE tipo_reg = 3 AND ciclo = ? AND num_arq = 0 AND ano_arq = 0 AND "
                                        "cod_ligacao = ? LIMIT 1",
                                    {p.cicloRecad, fixo::ValorNumerico(p.codLigacao)})
                               .isValid();
            }))
            return false;
        if (pendente && !GravaGrupo(c, 6, p, feito.guias, f, feito.numero, ref))
            return false;
    }
    if (ctx.smsAtivo || ctx.emailAtivo) {
        // A channel needs both its switch and state 2, so active SMS with another state sends
        // nothing. When neither channel qualifies, no message is generated.
        feito.enviaSMS = ctx.estadoSMS == 2 && ctx.smsAtivo;
        feito.enviaEmail = ctx.estadoEmail == 2 && ctx.emailAtivo;
        if (feito.enviaSMS || feito.enviaEmail)
            Gera_MensagemSMSEmail(3, qint32(fixo::ValorNumerico(p.codLigacao.trimmed().left(5))),
                                  int(p.codRequerimento), feito.numero, ref, feito.enviaSMS, feito.enviaEmail);
    }
    // The result is true only once the commit has gone through. ctx.vezReq5 starts as null in the
    // struct and is dereferenced here, so the caller must have set it.
    return f([&] {
        diversos::LiberaVezReq5NaGravacao(*ctx.vezReq5, c, ctx.emiteRequerimento);
        t.commit();
    });
}

void AuditaModificacoes(db::Connection &c, const db::Row &antes, qint32 numero, const QString &referencia,
                        const QString &tipoAlteracao)
{
    // The time is taken once, so the audit rows of one save carry the same stamp and can be
    // recognised as a set.
    const QString momento = agora();
    const db::Rows atual = c.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                   {numero, referencia.trimmed()});
    if (atual.isEmpty())
        return;
    const db::Row &depois = atual.front();
    const QString ref = depois.text("Data_ref_requerimento").trimmed();
    // Builds the label shared by the audit rows: number 123, reference 202405 and check digit 7
    // give "000123.052024-7: " followed by the change type.
    const QString texto = zeros(depois.integer("Num_requerimento"), 6) + "." + ref.right(2) + ref.left(4) + "-" +
                          QString::number(depois.integer("dv_requerimento")) + ": " + tipoAlteracao.trimmed();
    // The first name is the column read from both rows, the second the name stored in the audit.
    // They differ for doc_CIC alone, which is recorded as doc_CPF.
    static const char *const colunas[][2] = {
        {"Cod_ligacao", "Cod_ligacao"},
        {"Tipo_requerimento", "Tipo_requerimento"},
        {"nome_requerente", "nome_requerente"},
        {"end_requerente", "end_requerente"},
        {"end_num_requerente", "end_num_requerente"},
        {"end_compl_requerente", "end_compl_requerente"},
        {"telefone", "telefone"},
        {"doc_RG", "doc_RG"},
        {"doc_CIC", "doc_CPF"},
        {"doc_CNPJ", "doc_CNPJ"},
        {"documentos_apresentados", "documentos_apresentados"},
        {"telefone_celular_requerente", "telefone_celular_requerente"},
        {"EmailRequerente", "EmailRequerente"},
        {"OSconfirmada", "OSconfirmada"},
        {"mapa_cadastral", "mapa_cadastral"},
        {"end_servico", "end_servico"},
        {"end_num_servico", "end_num_servico"},
        {"end_compl_servico", "end_compl_servico"},
        {"observacao", "observacao"},
        {"deferimento", "deferimento"},
        {"deferimento_data", "deferimento_data"},
        {"data_requerimento", "data_requerimento"},
        {"Num_Protocolo", "Num_Protocolo"},
        {"observacaoReq", "observacaoReq"},
        {"Tipo_Cobranca", "Tipo_Cobranca"},
        {"desconto", "desconto"},
        {"parcelas", "parcelas"},
    };
    for (const auto &col : colunas) {
        // The texts are compared untrimmed, so a change in blanks is audited, while a null that
        // became an empty text is not.
        const QString velho = textoAuditoriaAC(antes, col[0]), novo = textoAuditoriaAC(depois, col[0]);
        if (velho != novo)
            Grava_AuditoriaEm(c, "0", "6", col[1], velho, novo, momento, texto, "0", "N",
                              estado().DadosOperador.left(10));
    }
}

bool AtualizaRequerimento(db::Connection &c, const PedidoIntegrado &p, const ContextoInsercao &ctx,
                          const ContextoAtualizacao &ca, Atualizado &feito, requests::FalhasAdiadas &falhas)
{
    requests::FalhasAdiadas &f = falhas;
    const QString ref = p.referencia;
    feito = {};
    db::Transaction t(c);
    // The request first, in the program's order, and the update decides
    // from what is stored now: a request cancelled or concluded since the
    // window loaded it is refused with nothing written.
    db::Rows atual;
    QString recusa;
    // Both exceptions are caught inside the step and turned into values, so a refusal or a stale
    // row is not taken for a database failure. Other exceptions still reach the wrapper.
    if (!f([&] {
            try {
                atual = requests::ReleRequerimentoParaAlterar(c, p.numero, ref, ca.reserva, ca.situacaoAberta);
            } catch (const requests::RequerimentoRecusado &e) {
                recusa = e.texto;
            } catch (const db::Desatualizado &d) {
                feito.desatualizado = d;
            }
        }))
        return false;
    // No message is queued for a stale request; the caller has to look at feito.desatualizado to
    // learn why the result is false.
    if (feito.desatualizado)
        return false;
    if (!recusa.isEmpty()) {
        f.aviso(recusa, caixa::Critico, kTituloSalvaAC, true);
        return false;
    }
    if (atual.isEmpty()) {
        f.aviso(u("Num. requerimento não encontrado, Verifique...!"), caixa::Critico, "Controle de Cadastro");
        return false;
    }
    // This refers into `atual`, which must stay untouched to the end. It keeps the values from
    // before the writes, and the instalment and Situacao tests below depend on that.
    const db::Row &lido = atual.front();
    // Only messages still queued take the requester's current contact.
    if (!f([&] {
            c.exec("UPDATE " + tabContas(c, "MensagemLog") +
                       " SET email = ?, celular = ? WHERE num_requerimento = ? AND Data_ref_requerimento = ? AND "
                       "situacao = 0",
                   {NaoNulo(p.emailRequerente.trimmed()), NaoNulo(p.celRequerente.trimmed()), p.numero, ref});
        }))
        return false;
    if (!f([&] { AuditaCPF(c, p.codLigacao, ctx); }))
        return false;
    // Permission to change the budget is enough to process it. Permission for the instalments
    // alone is not: with 3 stored and 3 typed, the budget step is skipped.
    if (ca.alteraOrcamento || (ca.alteraParcelas && diversos::LeParcelas(p.parcelas) != lido.integer("parcelas"))) {
        std::optional<int> carregado;
        // The charge type handed over is the one the window loaded, not the one just re-read.
        // Without a hold it stays empty.
        if (ca.reserva)
            carregado = int(ca.reserva->linhas().front().integer("Tipo_Cobranca"));
        if (!AtualizaOrcamento(c, p, carregado, ctx.mesReferencia, feito.guias, feito.grupos, f))
            return false;
    }
    // The request row has to be written before AuditaModificacoes runs, because that function
    // reads the row back to find what changed.
    if (!GravaGrupo(c, 1, p, feito.guias, f))
        return false;
    // The state moves between 0 and 1 according to the charge, and just for requests read with
    // Situacao below 2, so one further along keeps its state.
    if (lido.integer("Situacao") < 2 && ca.alteraOrcamento && !f([&] {
            estados::moveRequerimentoLido(c, lido, estados::AcaoReq::Cobrar,
                                          SituacaoCobrada(p.tipoCobranca, p.valorAPagar) ? 1 : 0);
        }))
        return false;
    if (!f([&] {
            // The column audits need the row as loaded, which comes from the hold; without a hold
            // they are skipped.
            if (ca.reserva)
                AuditaModificacoes(c, ca.reserva->linhas().front(), p.numero, ref, p.tipoAlteracao);
            if (ctx.auditaRecadastro)
                AuditaRecadastro(c, p.codLigacao, p.numero, ref);
        }))
        return false;
    if (!GravaGrupo(c, 5, p, feito.guias, f, p.numero, ref))
        return false;
    if (ctx.recadastro && !GravaGrupo(c, 6, p, feito.guias, f, p.numero, ref))
        return false;
    return f([&] {
        diversos::LiberaVezReq5NaGravacao(*ctx.vezReq5, c, ctx.emiteRequerimento);
        t.commit();
    });
}

} // namespace rq::altcadinteg
