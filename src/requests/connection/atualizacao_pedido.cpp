/*
 * Saves an edited connection request over the stored one inside one transaction. AtualizaPedido
 * reads both rows again and keeps them as the before image, lets Atualiza_Orcamento bring budget
 * and slips in line when asked, then writes the request, moves its state and writes the order.
 * After each of the two writes Checa_Modificacoes compares the stored row with the before image
 * and logs the differences. PedidoAtualizado gathers the outcome along the way; refusals leave as
 * exceptions.
 */
#include "requests/connection/atualizacao_pedido.h"

#include "common/estados.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"
#include "requests/common/releitura.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace rq::ligacao {

namespace {

enum class FormaAtPl { Texto, Data, Numero };

// One audited column: where to read it in both rows, what the log calls it, and the text form in
// which its two values are compared.
struct ColunaAtPl {
    const char *coluna;
    const char *rotulo; // null: the column's name
    FormaAtPl forma = FormaAtPl::Texto;
};

// Columns compared in mode 1, logged in this order. A column missing here can change without an
// audit entry, and each must exist in the row that SELECT * returns from Requerimento.
const ColunaAtPl kColunasRequerimentoAtPl[] = {
    {"nome_requerente", nullptr},
    {"end_requerente", nullptr},
    {"end_num_requerente", nullptr},
    {"end_compl_requerente", nullptr},
    {"telefone", nullptr},
    {"doc_RG", nullptr},
    {"doc_CIC", "doc_CPF"},
    {"doc_CNPJ", nullptr},
    {"documentos_apresentados", nullptr},
    {"telefone_celular_requerente", nullptr},
    {"EmailRequerente", nullptr},
    {"Data_Nascimento", nullptr, FormaAtPl::Data},
    {"end_servico", nullptr},
    {"end_num_servico", nullptr},
    {"end_compl_servico", nullptr},
    {"end_servico_lado_direito", nullptr},
    {"end_servico_lado_esquerdo", nullptr},
    {"mapa_cadastral", nullptr},
    {"observacao", nullptr},
    {"OSconfirmada", nullptr},
    {"data_requerimento", nullptr, FormaAtPl::Data},
    {"Num_Protocolo", nullptr},
    {"deferimento", nullptr},
    {"deferimento_data", nullptr, FormaAtPl::Data},
    {"possui_ligacao", nullptr},
    {"Cod_ligacao", nullptr},
    {"observacaoReq", nullptr},
    {"Tipo_Cobranca", nullptr},
    {"desconto", nullptr, FormaAtPl::Numero},
    {"parcelas", nullptr},
    {"Tipo_requerimento", nullptr},
    {"Situacao", nullptr},
    {"data_agendamentoOS", nullptr, FormaAtPl::Data},
};

// The same for mode 2, read from Pedido_ligacao.
const ColunaAtPl kColunasPedidoAtPl[] = {
    {"Nome_usuario", nullptr},
    {"Nome_Proprietario", nullptr},
    {"Economias", nullptr},
    {"Tipo_Cobranca", nullptr},
    {"sai_ordem_corte", nullptr},
    {"sujeita_multa", nullptr},
    {"sujeita_icms", nullptr},
    {"sujeita_divAtiva", nullptr},
    {"end_corr", nullptr},
    {"end_num_corr", nullptr},
    {"end_compl_corr", nullptr},
    {"obs_conta", nullptr},
    {"obs_leitura", nullptr},
    {"cod_servico_aux", nullptr},
    {"extensao_terreno", nullptr, FormaAtPl::Numero},
    {"area_construida", nullptr, FormaAtPl::Numero},
    {"Reservatorio", nullptr},
};

// A value in the workstation's text form of its type: dates dd/mm/yyyy
// (with the time when it has one), numbers with the decimal comma and no
// trailing zeros, texts without trailing blanks.
QString textoAtPl(const QVariant &v, FormaAtPl forma)
{
    switch (forma) {
    case FormaAtPl::Data: {
        // A value that is no valid date is compared as its plain text, so a change in it still
        // shows.
        const QDateTime d = ParaDataHora(v);
        if (!d.isValid())
            return v.toString().trimmed();
        // Midnight counts as no time at all, so a date stored with 00:00:00 and the same date
        // without it give equal text and no false change.
        return d.time() == QTime(0, 0) ? d.toString("dd/MM/yyyy") : d.toString("dd/MM/yyyy hh:mm:ss");
    }
    case FormaAtPl::Numero: {
        // Four decimals are always written first, so the zeros taken off are decimals only:
        // 100.0000 becomes "100." and then "100", and 12.5000 becomes "12,5".
        QString t = db::Dinheiro::deVariant(v).texto(4);
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
        return t.replace('.', ',');
    }
    case FormaAtPl::Texto:
        break;
    }
    // Only trailing blanks go, so a padded column equals its unpadded value; leading blanks still
    // count as a difference.
    QString t = v.toString();
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

// Text that is empty or no number counts as 0 instead of stopping the save.
db::Dinheiro valorAtPl(const QString &texto) { return requests::LeValor(texto).value_or(db::Dinheiro()); }

// The stored budget against the window's list (lines of origem 1): removed
// services deleted, changed ones rewritten, new ones added. True when a
// value, a first-instalment or later value or a connection type changed; a
// quantity alone is no change and is not written.
bool comparaOrcamentoAtPl(db::Connection &c, const DadosPedido &d, const ContextoAtualizacaoPedido &ctx)
{
    const db::Dinheiro aPagar = valorAtPl(d.valorAPagar);
    // Worked out once from the whole budget, so that all lines are split by the same down-payment
    // share.
    const db::Dinheiro percentual = PercentualEntrada(valorAtPl(d.valorEntrada), aPagar);
    const db::Dinheiro desconto = valorAtPl(d.desconto);
    const int parcelas = int(fixo::ValorNumerico(d.parcelas.trimmed()));
    QVector<requests::LinhaOrcamentoTela> linhas;
    for (const QString &t : d.linhasOrcamento) {
        const LinhaOrcamento l = LeLinhaOrcamento(t);
        linhas << requests::LinhaOrcamentoTela{l.codigo, l.qtde, l.valor, l.tipoLigacao, l.nome};
    }
    requests::RegrasOrcamento regras;
    regras.comTipoLigacao = true;
    regras.partes = [&](const requests::LinhaOrcamentoTela &l) {
        requests::PartesLinhaOrcamento p;
        // Without instalments both parts stay 0 and DefineValor is not called with a count of 0.
        if (parcelas > 0) {
            const ValorDividido v = DefineValor(d.tipoCobranca, l.valor, percentual, desconto, parcelas);
            p.parcelado = v.parcelado;
            // The first instalment is kept only for charge types that bill it; for the others it
            // stays 0 while the later part is still set.
            if (CobraPrimeiraParcela(d.tipoCobranca))
                p.primeira = v.primeira;
        }
        return p;
    };
    // Left unset when nothing was paid or there are no instalments, which also keeps the divisor
    // above 0. Otherwise the paid sum is spread evenly: 100 paid over 3 instalments takes 33.33
    // off each.
    if (parcelas > 0 && ctx.valorPago > db::Dinheiro())
        regras.parcelaPaga = [parcelas](const db::Dinheiro &pago) {
            return requests::escala(pago, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(parcelas), 2);
        };
    return requests::ComparaOrcamento(c, d.numRequerimento, d.dataRefRequerimento, linhas, regras);
}

} // namespace

// Builds the request's label in the audit log. The reference is stored year first and shown month
// first: number 123456, reference 202403 and check digit 7 give "123456.032024-7: PEDIDO DE
// LIGAÇÃO".
QString TextoAuditoriaPedido(const db::Row &requerimento)
{
    const QString ref = requerimento.text("data_ref_requerimento").trimmed();
    return zeros(requerimento.integer("num_requerimento"), 6) + "." + ref.mid(4, 2) + ref.left(4) + "-" +
           QString::number(requerimento.integer("dv_requerimento")) + u(": PEDIDO DE LIGAÇÃO");
}

// `lido` must have been read before the write and `gravado` after it, both with the mode's
// columns. Mode 1 takes the request's list, any other value the order's. Returns how many entries
// were written.
int Checa_Modificacoes(db::Connection &c, int modo, const db::Row &lido, const db::Row &gravado,
                       const AuditoriaPedido &a)
{
    int escritas = 0;
    auto audita = [&](const ColunaAtPl &col) {
        const QVariant antes = lido.value(col.coluna), depois = gravado.value(col.coluna);
        // A column that is NULL on either side is passed over: filling a NULL or clearing to NULL
        // leaves no entry.
        if (antes.isNull() || depois.isNull())
            return;
        const QString velho = textoAtPl(antes, col.forma), novo = textoAtPl(depois, col.forma);
        if (velho == novo)
            return;
        Grava_AuditoriaEm(c, "0", "12", col.rotulo ? QString(col.rotulo) : QString(col.coluna), velho, novo,
                          a.dataHora, a.texto, "0", "N", a.operador.left(10), a.programa, a.janela);
        ++escritas;
    };
    if (modo == 1)
        for (const ColunaAtPl &col : kColunasRequerimentoAtPl)
            audita(col);
    else
        for (const ColunaAtPl &col : kColunasPedidoAtPl)
            audita(col);
    return escritas;
}

// Brings the stored budget in line with the window and, if that or the charge type changed,
// reverses the open slips and bills again. `tipoCobrancaGravado` must be the type stored before
// this save, since it is what the new one is compared with.
void Atualiza_Orcamento(db::Connection &c, const DadosPedido &d, const ContextoAtualizacaoPedido &ctx,
                        int tipoCobrancaGravado, PedidoAtualizado &r)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    // All lines are checked before the first budget write, so one without a connection type stops
    // the change with the budget rows still untouched.
    if (ctx.exigeTipoLigacao)
        for (const QString &linha : d.linhasOrcamento)
            if (LeLinhaOrcamento(linha).tipoLigacao == 0)
                throw OrcamentoSemTipoLigacao();
    // Tells that the budget step ran, even if the comparison below then finds no difference.
    r.orcamentoAlterado = true;
    ComSeqContaDesligada(c, [&] {
        // A stored type outside 0 to 3 is compared as type 1.
        const QString cobrancaGravada =
            TextoTipoCobranca(tipoCobrancaGravado >= 0 && tipoCobrancaGravado <= 3 ? tipoCobrancaGravado : 1);
        // Runs on its own line and not inside the condition: the call also writes the lines, and a
        // changed charge type would short-circuit the || and skip it.
        const bool mudou = comparaOrcamentoAtPl(c, d, ctx);
        if (d.tipoCobranca.trimmed() != cobrancaGravada || mudou) {
            const requests::Modificacao m{d.numRequerimento, ref, ctx.dataProc, ctx.operador};
            // The reversal comes before the new billing; the other way round it would meet the
            // slips just written. It also stands alone: with an amount of 0 or a charge type not
            // billed at once, no new slips follow.
            r.grupoEstorno = requests::EstornaGuiasAbertas(c, m);
            if (!d.valorAPagar.trimmed().isEmpty() && valorAtPl(d.valorAPagar) > db::Dinheiro() &&
                CobrancaImediata(d.tipoCobranca)) {
                // Starts from the highest index the request already has in Espelho_conta, 0 when
                // it has none, so that numbering goes on after the stored rows.
                int indice = c.scalar("SELECT COALESCE(MAX(indice), 0) FROM Espelho_conta WHERE num_requerimento = ? "
                                      "AND data_ref_requerimento = ?",
                                      {d.numRequerimento, ref})
                                 .toInt();
                ParametrosConta conta;
                conta.emiteConta = ctx.emiteConta;
                conta.vencimento = ctx.vencimento;
                conta.atualizando = true;
                // The paid share of each service is not charged again.
                for (const db::Row &p : c.query("SELECT cod_servico, ROUND(SUM(valor), 4) AS pago FROM Faturamento WHERE "
                                                "num_requerimento = ? AND data_ref_requerimento = ? AND situacao = 'B' "
                                                "GROUP BY cod_servico",
                                                {d.numRequerimento, ref}))
                    conta.pagos.insert(p.integer("cod_servico"), db::Dinheiro::deVariant(p.value("pago")));
                GravaContaPedido(c, d, conta, indice, r.guias);
                r.grupoInclusao = requests::GravaGrupoInclusao(c, m);
            }
        }
        // Redating is outside the condition above, so a new due date reaches the request's slips
        // even when neither budget nor charge type changed.
        const QDate digitada = DataDigitada(Somente_Numeros(ctx.vencimento));
        requests::RedataGuiasRequerimento(c, d.numRequerimento, ref, digitada,
                                          [&](int n) { return VencimentosPedido(digitada, n); });
    });
}

// The order of steps matters: both rows are read before any write, because the audit, the state
// rules and the charge-type comparison all work from the stored values.
PedidoAtualizado AtualizaPedido(db::Connection &c, const DadosPedido &d, const ContextoAtualizacaoPedido &ctx)
{
    PedidoAtualizado r;
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Binds chave{d.numRequerimento, ref};
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
    db::Transaction t(c);
    const db::Rows req = requests::ReleRequerimentoParaAlterar(c, d.numRequerimento, ref, ctx.reserva,
                                                               ctx.situacaoCarregada);
    // The order's own hold was let go for this write: taken again here.
    const db::Rows ped = c.query("SELECT * FROM Pedido_ligacao" + onde + c.dialect().forUpdate(), chave);
    // Either row missing ends the save before anything is written, and `encontrado` stays false so
    // the caller can tell.
    if (req.isEmpty() || ped.isEmpty())
        return r;
    r.encontrado = true;
    // A reference into `req`, which must stay unchanged to the end: it serves as the before image.
    const db::Row &lido = req.front();
    AuditoriaPedido a;
    a.dataHora = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss");
    a.texto = TextoAuditoriaPedido(lido);
    a.operador = ctx.operador;
    a.programa = ctx.programa;
    a.janela = ctx.janela;

    c.exec("UPDATE " + TabelaContas(c, "MensagemLog") + " SET email = ?, celular = ?" + onde,
           db::Binds{NaoNulo(ctx.email.trimmed()), NaoNulo(ctx.celular.trimmed())} + chave);
    const int situacaoLida = int(lido.integer("Situacao"));
    // The lines of the budget work order were shown with the budget: the
    // budget change writes the window's list again.
    if (situacaoLida == 92)
        c.exec("DELETE FROM Orcamento" + onde + " AND origem = 0", chave);
    // A change of instalments counts only when the number really differs from the stored one; the
    // budget flag is enough by itself.
    if (ctx.alteraOrcamento ||
        (ctx.alteraParcelamento && fixo::ValorNumerico(d.parcelas.trimmed()) != lido.integer("parcelas")))
        Atualiza_Orcamento(c, d, ctx, int(lido.integer("Tipo_Cobranca")), r);

    Atualiza_campos(c, 1, d, false);
    r.situacao = situacaoLida;
    // The state is worked out anew only for a changed budget and only from 92 or below 2; a
    // request in another state keeps it, so changing the budget of one in state 3 leaves it at 3.
    if (ctx.alteraOrcamento && (situacaoLida == 92 || situacaoLida < 2))
        r.situacao = SituacaoNova(false, d.tipoCobranca, d.valorAPagar);
    // From 93 the state goes back to 90 only when a new budget work order was asked for.
    if (situacaoLida == 93 && ctx.novaOSOrcamento)
        r.situacao = 90;
    // Moved only on a real difference, with the action chosen by the state it leaves: 93 is a new
    // budget, the rest a charge.
    if (r.situacao != situacaoLida)
        estados::moveRequerimentoLido(c, lido,
                                      situacaoLida == 93 ? estados::AcaoReq::NovoOrcamento : estados::AcaoReq::Cobrar,
                                      r.situacao);
    // Read after the move because Situacao is among the audited columns; read earlier, the state
    // change would be missing from the log. front() relies on the row found at the start still
    // being there.
    r.auditorias += Checa_Modificacoes(c, 1, lido, c.query("SELECT * FROM Requerimento" + onde, chave).front(), a);

    Atualiza_campos(c, 2, d, false);
    r.auditorias += Checa_Modificacoes(c, 2, ped.front(), c.query("SELECT * FROM Pedido_ligacao" + onde, chave).front(), a);
    if (ctx.alteraTipoLigacao)
        Atualiza_campos(c, 4, d, true);
    // Budget, slips, fields, state and audit entries stand or fall together here; an exception in
    // an earlier step never reaches this line.
    t.commit();
    return r;
}

} // namespace rq::ligacao
