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
#include "platform/db/reserva.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/impressao_janela.h"

#include <QDateTime>

namespace rq::altcadinteg {

namespace {

const char *kTituloSalvaAC = "Controle de Dados";

QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

} // namespace

bool SituacaoCobrada(const QString &tipoCobranca, const QString &valorAPagar)
{
    const QString cobranca = tipoCobranca.trimmed();
    return !valorAPagar.trimmed().isEmpty() &&
           (cobranca == diversos::TextoCobranca(1) || cobranca == diversos::TextoCobranca(2)) &&
           diversos::LeValor(valorAPagar).value_or(db::Dinheiro()) > db::Dinheiro();
}

void AuditaRecadastro(db::Connection &c, const QString &codLigacao, qint32 numero, const QString &referencia)
{
    const QString ref = referencia.trimmed();
    Grava_AuditoriaEm(c, codLigacao, "500", "recadastramento", QString(), QString(), agora(),
                      u("Recadastramento realizado pela tela de Alteração Cadastral. Cod_Ligacao: ") +
                          codLigacao.trimmed() + ", Requerimento: " + QString::number(numero) + "." + ref.mid(4, 2) +
                          ref.left(4),
                      "0", "N");
}

void AuditaCPF(db::Connection &c, const QString &codLigacao, const ContextoInsercao &ctx)
{
    if (ctx.auditoriaCPF.isEmpty())
        return;
    Grava_AuditoriaEm(c, codLigacao.left(5), "122", "doc_cpf", ctx.cpfAnterior.trimmed(), ctx.cpfNovo.trimmed(),
                      agora(), ctx.auditoriaCPF, "0", "N");
}

bool InsereRequerimento(db::Connection &c, PedidoIntegrado p, const ContextoInsercao &ctx, Inserido &feito,
                        requests::FalhasAdiadas &falhas)
{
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
        if (n == 0) {
            f.aviso(u(ligacao::kErroUltimoRequerimento), caixa::Critico, kTituloSalvaAC, true);
            return false;
        }
        feito.numero = n;
        feito.referencia = ctx.mesReferencia;
    }
    const QString ref = feito.referencia.trimmed();
    feito.dv = qint16(Calcula_DVGuia(zeros(feito.numero, 5) + ref.mid(4, 2) + ref.left(4)));
    const QString mostrado = ligacao::NumeroMostrado(feito.numero, ref);
    if (ctx.emiteProtocolo) {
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
    if (!f([&] {
            Grava_AuditoriaEm(c, "0", "5", " ", " ", " ", agora(), mostrado + ": " + p.tipoAlteracao.trimmed(), "0",
                              "N");
            if (ctx.auditaRecadastro)
                AuditaRecadastro(c, p.codLigacao, feito.numero, feito.referencia);
        }))
        return false;
    if (!f([&] { AuditaCPF(c, p.codLigacao, ctx); }))
        return false;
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
    const bool cobrada = SituacaoCobrada(p.tipoCobranca, p.valorAPagar);
    if (!f([&] {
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
    for (const int grupo : {1, 2, 3, 4, 5}) {
        if ((grupo == 3 && !ctx.emiteProtocolo) || (grupo == 4 && !cobrada))
            continue;
        if (!GravaGrupo(c, grupo, p, feito.guias, f))
            return false;
    }
    if (ctx.recadastro) {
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
        feito.enviaSMS = ctx.estadoSMS == 2 && ctx.smsAtivo;
        feito.enviaEmail = ctx.estadoEmail == 2 && ctx.emailAtivo;
        if (feito.enviaSMS || feito.enviaEmail)
            Gera_MensagemSMSEmail(3, qint32(fixo::ValorNumerico(p.codLigacao.trimmed().left(5))),
                                  int(p.codRequerimento), feito.numero, ref, feito.enviaSMS, feito.enviaEmail);
    }
    return f([&] {
        diversos::LiberaVezReq5NaGravacao(*ctx.vezReq5, c, ctx.emiteRequerimento);
        t.commit();
    });
}

} // namespace rq::altcadinteg
