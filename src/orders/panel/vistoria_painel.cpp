// New inspection from the panel.

#include "orders/panel/vistoria_painel.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/issue/impressao_os.h"
#include "platform/db/reserva.h"
#include "platform/db/dialeto.h"

#include <stdexcept>

namespace rq::painel {

// A prefix such as "VISTORIA 01/03:" is exactly 15 characters, so the cut starts right after the
// colon and the trim drops the space. A text no longer than the prefix gives an empty subject.
QString AssuntoVistoria(const QString &natureza) { return natureza.mid(15).trimmed(); }

// The early returns after the transaction opens leave without a commit, so the number drawn is
// given up with everything else. Only the end of the function commits, whether or not an
// inspection came out.
FimVistoria NovaVistoria(db::Connection &c, ContextoLiberacao &ctx, qint32 num, const QString &ref,
                         const QString &assunto, const QDateTime &agora, const QString &municipios)
{
    // The binds are positional: number first, then reference, as in the WHERE clauses that take
    // them.
    const db::Binds chave{num, ref};
    const QString os = tabReq(c, "OS"), ultNum = tabReq(c, "UltNum_OrdemServico");
    // The year of the new order comes from the first four characters of this text ("202405" gives
    // 2024), so a text too short for year and month is turned away before anything is locked.
    if (ctx.vDataRefAtual.trimmed().size() < 6)
        return FimVistoria::SemFechamento;
    db::Transaction tr(c);
    // The request row before the counter, the order every writer follows.
    db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", chave,
                                ConexaoRequerimento().ownDb());
    // Read before the reservation draws a number, because this old value is what goes back into
    // the counter when no inspection is issued.
    const QVariant contador = c.scalar("SELECT num_os FROM " + ultNum + " WHERE indice = 1");
    const qint16 ano = qint16(ctx.vDataRefAtual.left(4).toInt());
    qint32 numero = 0;
    if (!contador.isValid() || !ReservaNumeroOS(c, ano, numero))
        return FimVistoria::SemContador;
    // Read under the counter's hold: two workstations never issue it twice.
    if (c.scalar("SELECT 1 FROM " + os +
                     " WHERE situacao IN ('0', '1', '3', '5') AND num_requerimento = ? AND data_ref_requerimento = ? "
                     "AND " + c.dialect().ciLike("natureza", "?") + " LIMIT 1",
                 chave + db::Binds{"%" + db::escapeLike(assunto) + "%"})
            .isValid())
        return FimVistoria::Recusada;

    // Binds must be added in the order of their placeholders: key, due time, then whatever
    // CondicaoMunicipioOS appends for its own condition.
    db::Binds b = chave;
    b << agora;
    QString sql = "SELECT * FROM " + tabReq(c, "Requerimento") +
                  " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN (0, 1, 2, 90, 96, 97, 95) "
                  "AND data_agendamentoOS <= ?";
    if (!municipios.trimmed().isEmpty())
        sql += " AND end_servico" + CondicaoMunicipioOS(c, municipios, b);
    // The row is read again with all the conditions: a request that changed state or is not due
    // yet yields no row, which is an ordinary outcome and not a failure.
    const db::Rows lido = c.query(sql + " LIMIT 1" + c.dialect().forUpdate(), b);
    if (lido.isEmpty())
        return FimVistoria::NadaEmitido;
    const db::Row &r = lido.front();
    const int situacao = int(r.integer("situacao"));

    // State 95 has to meet three more conditions: a request type with a positive inspection count
    // in the first two characters of emite_vistoria, division by nature set to S or X, and at
    // least one inspection order in situation '0'.
    if (situacao == 95) {
        const db::Rows tipo = c.query("SELECT emite_vistoria FROM " + tabReq(c, "Tipo_requerimento") +
                                          " WHERE cod_requerimento = ?",
                                      {r.integer("tipo_requerimento")});
        if (tipo.isEmpty() || tipo.front().text("emite_vistoria").left(2).toInt() <= 0 ||
            (ctx.vOS_divide_natureza != "S" && ctx.vOS_divide_natureza != "X"))
            return FimVistoria::NadaEmitido;
        if (c.scalar("SELECT COUNT(*) FROM " + os +
                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = '0' "
                         "AND natureza LIKE '%VISTORIA%'",
                     chave)
                .toInt() == 0)
            return FimVistoria::NadaEmitido;
    }
    const bool liberadaAMao = situacao == 1 && r.text("observacaoReq").startsWith(u("* Liberação da OS"));
    // Of the states the query admits, only 0, and 1 without the release text at the start of its
    // observation, are left to face the bill check.
    const bool semConta = liberadaAMao || QList<int>{95, 97, 96, 90, 2}.contains(situacao);
    if (!semConta && Verifica_Espelho_Conta(c, num, ref))
        return FimVistoria::NadaEmitido;

    // The context is both input and result of the update step. Number, year and request go in; the
    // generated orders and the failure marks are emptied first, since they are read right after
    // the call and a value left from an earlier attempt would decide the outcome.
    ctx.requerimento = r;
    ctx.vNumeroOS = numero;
    ctx.vAnoDaOS = ano;
    ctx.vDigitoOS = 0;
    ctx.vOSGeradas.clear();
    ctx.vFalhaProcesso = false;
    ctx.falha.clear();
    Atualiza_Tabelas(c, ctx);
    // A failure with a text becomes an exception, while the bare flag becomes Falha; both leave
    // before the commit.
    if (!ctx.falha.isEmpty())
        throw std::runtime_error(ctx.falha.toStdString());
    if (ctx.vFalhaProcesso)
        return FimVistoria::Falha;
    const bool emitiu = !ctx.vOSGeradas.trimmed().isEmpty();
    if (emitiu)
        Grava_AuditoriaEm(c, "0", "515", " ", " ", " ", agora.toString("dd/MM/yyyy HH:mm:ss"),
                          "Gerou uma nova vistoria pela tela de monitoramento. Num_Requerimento = " + zeros(num, 6) +
                              " data_ref_requerimento = " + ref + "  ");
    // Writes the number as the update step left it in the context, not the one first drawn. With
    // nothing issued the old value returns: a counter that stood at 120 is 120 again.
    c.exec("UPDATE " + ultNum + " SET num_os = ? WHERE indice = 1", {emitiu ? QVariant(ctx.vNumeroOS) : contador});
    tr.commit();
    return emitiu ? FimVistoria::Emitida : FimVistoria::NadaEmitido;
}

// Each marked row runs in a transaction of its own, so when one fails the loop stops but the
// inspections already issued for earlier rows stay.
void FrmTelaMonitoramento::cmdLiberarVistoria_Click()
{
    // This is the window's own flag, separate from the one in the context; it decides at the end
    // whether the success message appears.
    vFalhaProcesso = false;
    QList<int> marcadas;
    for (int r = kPrimeiraLinha; r < modeloGrade->rowCount() && modeloGrade->linhasDados() > 0; ++r)
        if (modeloGrade->celula(r, 0) == "x")
            marcadas << r;
    if (marcadas.isEmpty()) {
        caixa::MsgBox("Nenhum registro selecionado", caixa::Informacao, "Controle da Dados");
        return;
    }
    if (caixa::MsgBox(u("Deseja gerar uma nova vistoria da(s) O.S(s) selecionada(s)?"),
                      caixa::SimNao - caixa::Pergunta + caixa::Informacao, "Controle de Tela") != caixa::Yes)
        return;
    // The whole selection is checked before the first row is processed, so a single row of another
    // nature stops the batch with nothing issued.
    for (int r : marcadas)
        if (!modeloGrade->celula(r, 7).contains("VISTORIA", Qt::CaseInsensitive)) {
            caixa::MsgBox(u("Deve(m) estar selecionada(s) apenas vistoria(s)!"), caixa::Informacao,
                          "Controle da Dados");
            return;
        }

    db::Connection &cr = *estado().Conexao_Requerimento;
    // Without the operator restriction the list stays empty, which NovaVistoria takes as no filter
    // by municipality.
    const QString municipios = estado().RestringeMunicipio ? estado().MunicipiosOperador : QString();
    Protecao p;
    QString recusados;
    bool emitiu = false;
    for (int r : marcadas) {
        defineAtual(r, 7);
        const ChaveRequerimento k = ChaveRequerimento::deColuna(modeloGrade->celula(r, 11));
        ContextoLiberacao ctx = contextoLiberacao(r);
        FimVistoria fim = FimVistoria::Falha;
        const bool ok = p([&] {
            fim = db::repeteImpasse([&] {
                // Cleared inside the repeated body, so the notices shown afterwards come from the
                // last attempt alone.
                ctx.avisos.clear();
                return NovaVistoria(cr, ctx, k.num, k.ref, AssuntoVistoria(modeloGrade->celula(r, 7)), relogio(),
                                    municipios);
            });
        });
        // Shown before the outcome is looked at, so a row that failed still shows its notices.
        MostraAvisosLiberacao(ctx);
        if (!ok || fim == FimVistoria::Falha) {
            vFalhaProcesso = true;
            break;
        }
        if (fim == FimVistoria::SemFechamento) {
            AvisaSemFechamentoPainel();
            vFalhaProcesso = true;
            break;
        }
        if (fim == FimVistoria::SemContador) {
            caixa::Beep();
            caixa::MsgBox(u("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!"),
                          caixa::Critico, "Controle de Dados");
            vFalhaProcesso = true;
            break;
        }
        // A refusal does not stop the loop; its request is gathered for one message after it.
        // NadaEmitido passes without any message.
        if (fim == FimVistoria::Recusada)
            recusados += modeloGrade->celula(r, 11) + "\r\n";
        emitiu = emitiu || fim == FimVistoria::Emitida;
    }
    if (!recusados.isEmpty())
        caixa::MsgBox(u("Não foi possivel gerar uma nova vistoria do(s) seguinte(s) requerimento(s) pois já tem "
                        "vistoria em aberto:") +
                          "\r\n" + recusados,
                      caixa::Critico, "Controle de Dados");
    // The grid is reloaded only if some inspection was issued, even when a later row failed; the
    // success message also needs the run to be free of failures.
    if (!emitiu)
        return;
    if (!vFalhaProcesso)
        caixa::MsgBox("Processo realizado com sucesso!", caixa::Informacao, "Controle de Telas");
    CmdAtualizar_Click();
}

} // namespace rq::painel
