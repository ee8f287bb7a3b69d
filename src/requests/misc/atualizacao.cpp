/*
 * Loads a stored misc request for the screen and writes the clerk's changes back to it. LeCarga
 * gathers what belongs to the request (addresses, reviewed accounts, budget, first due date) and
 * asks LeTravasValores which amounts may still change. AtualizaRequerimento saves in one
 * transaction: it rereads the request, brings budget and slips into line, writes the fields, moves
 * the situation and hands the differences to the audit. The row read at its start serves to the
 * end as the "before" state. Request number and trimmed reference month together form the key of
 * the request's rows.
 */
#include "requests/misc/atualizacao.h"

#include "common/estados.h"
#include "common/avisos.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/mensagens.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/guias.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/guias_requerimento.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/releitura.h"
#include "requests/misc/auditoria_alteracao.h"
#include "requests/misc/carga.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace rq::diversos {

namespace {

// Keeps only the digits and reads them as day, month, year: "05/03/2024" becomes 5 March 2024. Any
// count of digits other than eight gives a null date.
QDate dataTextoAtu(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

db::Dinheiro dinheiroAtu(const db::Row &r, const QString &coluna) { return db::Dinheiro::deVariant(r.value(coluna)); }

// The budget stored against the screen's list: changed lines rewritten,
// removed ones deleted, new ones added. True when anything changed.
bool comparaOrcamentoAtu(db::Connection &c, const DadosRequerimento &d, const ContextoAtualizacao &ctx)
{
    // Where LeValor returns nothing the amount counts as zero, so an unreadable field does not
    // stop the comparison.
    const db::Dinheiro entrada = LeValor(d.valorEntradaTexto).value_or(db::Dinheiro());
    const db::Dinheiro aPagar = LeValor(d.valorAPagarTexto).value_or(db::Dinheiro());
    const db::Dinheiro percentual = PercentualEntrada(entrada, aPagar);
    const db::Dinheiro desconto = LeValor(d.descontoTexto).value_or(db::Dinheiro());
    const int parcelas = LeParcelas(d.parcelasTexto);
    QVector<requests::LinhaOrcamentoTela> linhas;
    for (const QString &t : d.linhasOrcamento) {
        const LinhaOrcamento l = LeLinha(t);
        linhas << requests::LinhaOrcamentoTela{l.codigo, l.qtde, l.valor, 0, l.nome};
    }
    requests::RegrasOrcamento regras;
    // Splits a line's value into its instalment and first payment, with the same percentage and
    // discount for every line; without instalments both keep their defaults. The lambda holds
    // references to this function's locals, so it must not be kept beyond the comparison below.
    regras.partes = [&](const requests::LinhaOrcamentoTela &l) {
        if (parcelas <= 0)
            return requests::PartesLinhaOrcamento{};
        const ValoresLinha v = Define_Valor(l.valor, percentual, d.tipoCobrancaTexto, desconto, parcelas,
                                            RestoDescontado::NoCentavo);
        return requests::PartesLinhaOrcamento{v.parcelada, v.primeira};
    };
    // Set only when something has been paid and there are instalments, which also keeps the
    // divisor above zero.
    if (parcelas > 0 && ctx.valorPago > db::Dinheiro())
        regras.parcelaPaga = [parcelas](const db::Dinheiro &pago) { return DivideCentavos(pago, parcelas); };
    return requests::ComparaOrcamento(c, d.numRequerimento, d.dataRefRequerimento, linhas, regras);
}

// Open slips follow a new first due date: the typed day in each following
// month (or the typed date itself when kept), off the weekend.
void redataGuiasAtu(db::Connection &c, const DadosRequerimento &d)
{
    const QDate digitada = dataTextoAtu(d.vencimentoTexto);
    requests::RedataGuiasRequerimento(c, d.numRequerimento, d.dataRefRequerimento, digitada, [&](int n) {
        QVector<QDate> datas;
        // One date per slip, counted from 1. Each is worked out from the typed date, so a date
        // moved off a weekend does not push the later ones.
        for (int k = 1; k <= n; ++k)
            datas << ForaDoFimDeSemana(VencimentoParcela(digitada, k, d.manterVencimento));
        return datas;
    });
}

void atualizaOrcamentoAtu(db::Connection &c, const DadosRequerimento &d, const ContextoAtualizacao &ctx,
                          const db::Row &lido, ResultadoAtualizacao &r)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    // The slips' codes are written here: their triggers stay off for the
    // update's transaction (zeroed slips queue no bank registration).
    if (estado().TriggerSeqConta == "S")
        DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true);
    const int antiga = int(lido.integer("Tipo_Cobranca"));
    // A stored type outside 0 to 3 is compared as type 1.
    const QString cobrancaAntiga = TextoCobranca(antiga >= 0 && antiga <= 3 ? antiga : 1);
    // Called ahead of the condition on purpose: the comparison also writes the budget, and inside
    // the || it would be skipped whenever the charging type had changed.
    const bool mudou = comparaOrcamentoAtu(c, d, ctx);
    const QString cobranca = d.tipoCobrancaTexto.trimmed();
    if (cobranca != cobrancaAntiga || mudou) {
        const requests::Modificacao m{d.numRequerimento, ref, ctx.dataProc, ctx.operador};
        // Either change reverses the open slips. New ones follow only for charging type 1 or 2
        // with an amount above zero; otherwise the request gets none in their place.
        r.grupoEstorno = requests::EstornaGuiasAbertas(c, m);
        const db::Dinheiro aPagar = LeValor(d.valorAPagarTexto).value_or(db::Dinheiro());
        if (!d.valorAPagarTexto.trimmed().isEmpty() && (cobranca == TextoCobranca(1) || cobranca == TextoCobranca(2)) &&
            aPagar > db::Dinheiro()) {
            // Highest slip index of the request, 0 when it has no slips. It is read after the
            // reversal and before step 4, which receives it in r.gravacao, so it reflects whatever
            // rows the reversal left.
            r.gravacao.indiceGuia = c.scalar("SELECT COALESCE(MAX(indice), 0) FROM Espelho_conta WHERE "
                                             "num_requerimento = ? AND data_ref_requerimento = ?",
                                             {d.numRequerimento, ref})
                                        .toInt();
            Atualiza_campos(c, 4, d, r.gravacao);
            r.grupoInclusao = requests::GravaGrupoInclusao(c, m);
        }
    }
    // Runs even when neither budget nor charging type changed, since the due date may be the only
    // thing altered.
    redataGuiasAtu(c, d);
}

} // namespace

TravasValores LeTravasValores(db::Connection &req, qint32 numero, const QString &dataRef, int situacao)
{
    TravasValores t;
    const QString ref = dataRef.trimmed();
    const db::Binds chave{numero, ref};
    auto existe = [&](const QString &condicao) {
        return req
            .scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                        condicao + " AND valor > 0 LIMIT 1",
                    chave)
            .isValid();
    };
    // Only slips with a positive value count here. One slip in "B" and one in "0" lock the budget
    // but leave charging open; a slip in "B" with none in "0" locks both. With no slip in "B" or
    // "D" the defaults stand, and situation 8 locks both whatever the slips say.
    if (situacao == 8) {
        t.podeOrcamento = t.podeCobranca = false;
    } else if (existe("situacao IN ('0', 'B', 'D')") && existe("situacao IN ('B', 'D')")) {
        t.podeOrcamento = false;
        t.podeCobranca = existe("situacao = '0'");
    }
    // The sum is narrower than the test: it takes only type 5 slips in "B" or "D". With situation
    // 8, valorPago keeps its default.
    if (situacao != 8 && existe("situacao IN ('0', 'B', 'D')"))
        t.valorPago = db::Dinheiro::deVariant(
            req.scalar("SELECT ROUND(SUM(valor), 4) FROM Espelho_conta WHERE num_requerimento = ? AND "
                       "data_ref_requerimento = ? AND situacao IN ('B', 'D') AND tipo = 5",
                       chave));
    const QString guias = tabContas(req, "contaarraste_guias"), arraste = tabContas(req, "contaarraste");
    // Needs both halves: a guide in situation "0" carrying this request's number and month, and an
    // account row in situation "0" with natureza 1 for the same connection, data_proc, index and
    // type.
    t.quitacao = req.scalar("SELECT 1 FROM " + guias +
                                " g WHERE g.tipo = 1 AND g.data_ref = ? AND g.origem = 1 AND g.num_guia = ? AND "
                                "g.situacao = '0' AND EXISTS (SELECT 1 FROM " +
                                arraste +
                                " a WHERE a.cod_ligacao = g.cod_ligacao AND a.data_proc = g.data_proc AND a.indice = "
                                "g.indice AND a.tipo = g.tipo AND a.situacao = '0' AND a.natureza = 1) LIMIT 1",
                            {ref, numero})
                     .isValid();
    // Comes last so that it overrules whatever the slips allowed above.
    if (t.quitacao)
        t.podeOrcamento = t.podeCobranca = false;
    return t;
}

ObservacaoCarregada LeObservacao(const QString &observacaoReq)
{
    ObservacaoCarregada o;
    if (!observacaoReq.startsWith('*')) {
        o.texto = observacaoReq;
        return o;
    }
    const QString aparado = observacaoReq.trimmed();
    // The text starts with a star, so trimming takes only trailing blanks and positions 48 and 118
    // mean the same in both copies. The word at 48 marks a forced reconnection; the note proper is
    // what follows the first 118 characters, and is empty when nothing does.
    if (observacaoReq.mid(48, 9).toUpper() == u("RELIGAÇÃO")) {
        o.texto = aparado.size() < 119 ? QString() : aparado.mid(118).trimmed();
        o.religacaoForcada = true;
    } else if (aparado.size() > 119) {
        // Without that word, a star text counts as a forced cut only beyond 119 characters: one of
        // 130 leaves the 12 from position 118. A shorter one is taken as an ordinary note and kept
        // whole, star included.
        o.texto = aparado.mid(118).trimmed();
        o.corteForcado = true;
    } else {
        o.texto = observacaoReq;
    }
    return o;
}

QStringList LinhasEnderecoLivre(const db::Row &r)
{
    const QString cep = r.text("Cep").trimmed();
    return {r.text("Tipo").trimmed() + " " + r.text("Logradouro").trimmed() + ", " + zeros(r.integer("Numero"), 5) +
                " " + r.text("complemento").trimmed() + " - " + r.text("Bairro").trimmed(),
            r.text("Municipio").trimmed() + " " + r.text("UF").trimmed(), "CEP: " + (cep.isEmpty() ? "-" : cep)};
}

CargaRequerimento LeCarga(db::Connection &req, const db::Row &requerimento)
{
    CargaRequerimento c;
    const qint32 numero = qint32(requerimento.integer("num_requerimento"));
    const QString ref = requerimento.text("data_ref_requerimento").trimmed();
    const db::Binds chave{numero, ref};
    c.abertas = req.scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = "
                           "? AND valor > 0 AND situacao = '0'",
                           chave)
                    .toInt();
    // The active-debt check runs only when no slip with a value is open; otherwise dividaAtiva
    // keeps its default.
    if (c.abertas == 0)
        c.dividaAtiva = Verifica_InscricaoDividaAtiva(1, false, numero, ref);
    // Type 2 is the applicant's address and type 1 the service address. Each fills two fields, the
    // display lines and the stored record; a type without a row leaves both empty.
    for (int tipoReg : {2, 1}) {
        const db::Rows e = req.query("SELECT * FROM " + tabContas(req, "DadosAdicionaisUsuario11") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ? "
                                         "LIMIT 1",
                                     chave + db::Binds{tipoReg});
        if (e.isEmpty())
            continue;
        (tipoReg == 2 ? c.linhasEndRequerente : c.linhasEndServico) = LinhasEnderecoLivre(e.front());
        (tipoReg == 2 ? c.arrayEndRequerente : c.arrayEndServico) = EnderecoLivreGravado(req, numero, ref, tipoReg);
    }
    for (const db::Row &r : req.query("SELECT * FROM OS_Adicional05 WHERE num_Requerimento = ? AND "
                                      "data_ref_Requerimento = ?",
                                      chave)) {
        ContaRevisao cr;
        const QString guia = r.text("Num_guia").trimmed();
        cr.agua = dinheiroAtu(r, "vr_agua");
        cr.esgoto = dinheiroAtu(r, "vr_esgoto");
        cr.multas = dinheiroAtu(r, "Vr_Multa");
        cr.outros = dinheiroAtu(r, "Vr_Outros");
        cr.valorConta = cr.agua + cr.esgoto + cr.multas + cr.outros;
        const QDateTime dl = ParaDataHora(r.value("dt_leitura"));
        if (dl.isValid())
            cr.dataLeitura = dl;
        // The stored guide number and reading text go back where the
        // clerk's choice had them.
        QString linha = LinhaRevisaoConta(cr);
        // A twelve-character guide number fills exactly the 14 places replaced, so the columns
        // after it do not shift: "000123456789" becomes "00012.345678-9".
        linha.replace(0, 14, guia.left(5).rightJustified(5, '0') + "." + guia.mid(5, 6) + "-" + guia.right(1));
        // Padded or cut to exactly 20 characters, again so that the rest of the line keeps its
        // place.
        linha.replace(63, 20, r.text("LeituraOcorCons").leftJustified(20, ' ', true));
        c.revisoes << linha;
        c.totalRevisao += cr.valorConta;
    }
    for (const db::Row &r : req.query("SELECT * FROM Orcamento WHERE num_Requerimento = ? AND data_ref_Requerimento = ? "
                                      "AND origem = 1 ORDER BY cod_servico_e_outros",
                                      chave))
        c.orcamento.push_back({r.integer("cod_servico_e_outros"), dinheiroAtu(r, "qtde"), dinheiroAtu(r, "valor"),
                               dinheiroAtu(r, "Valor_PrimeiraParc"), dinheiroAtu(r, "valor_parcelado")});
    // Takes the lowest index among slips with a value, whatever their situation, so a first slip
    // that is no longer open still gives the date.
    const db::Rows primeira = req.query("SELECT dt_venc FROM Espelho_conta WHERE num_requerimento = ? AND "
                                        "data_ref_requerimento = ? AND valor > 0 ORDER BY indice LIMIT 1",
                                        chave);
    if (!primeira.isEmpty())
        c.primeiroVencimento = ParaDataHora(primeira.front().value("dt_venc")).date();
    c.travas = LeTravasValores(req, numero, ref, int(requerimento.integer("Situacao")));
    return c;
}

std::optional<TipoCarregado> TipoDoRequerimento(db::Connection &req, qint64 codigo)
{
    const db::Rows r = req.query("SELECT tipo, Descricao FROM Tipo_Requerimento WHERE cod_requerimento = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return TipoCarregado{int(r.front().integer("tipo")), r.front().text("Descricao").trimmed()};
}

ResultadoAtualizacao AtualizaRequerimento(db::Connection &c, DadosRequerimento d, const ContextoAtualizacao &ctx)
{
    ResultadoAtualizacao r;
    // d is a copy, so the flag does not reach the caller's data.
    d.atualizando = true;
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Binds chave{d.numRequerimento, ref};
    db::Transaction t(c);
    // Read inside the transaction and before any write: this row is the old side of the audit and
    // supplies the situation and instalment count tested below. When no row comes back, the call
    // ends with encontrado false and none of the writes below is made.
    const db::Rows antes =
        requests::ReleRequerimentoParaAlterar(c, d.numRequerimento, ref, ctx.reserva, ctx.situacaoCarregada);
    if (antes.isEmpty())
        return r;
    r.encontrado = true;
    const db::Row &lido = antes.front();
    // Changes existing message rows only and adds none. The binds follow the placeholders: the two
    // contacts first, then the key.
    c.exec("UPDATE " + tabContas(c, "MensagemLog") +
               " SET email = ?, celular = ? WHERE num_requerimento = ? AND Data_ref_requerimento = ?",
           db::Binds{NaoNulo(d.email.trimmed()), NaoNulo(d.celular.trimmed())} + chave);
    // With the budget open this runs on every save; with only charging open, just when the
    // instalment count differs from the stored one.
    if (ctx.podeOrcamento || (ctx.podeCobranca && LeParcelas(d.parcelasTexto) != int(lido.integer("parcelas"))))
        atualizaOrcamentoAtu(c, d, ctx, lido, r);
    Atualiza_campos(c, 1, d);
    // Tests the situation as it was before the writes. The move receives 1 for charging type 1 or
    // 2 with an amount above zero, and 0 otherwise.
    if (lido.integer("Situacao") < 2 && ctx.podeOrcamento) {
        const QString cobranca = d.tipoCobrancaTexto.trimmed();
        const bool cobra = (cobranca == TextoCobranca(1) || cobranca == TextoCobranca(2)) &&
                           LeValor(d.valorAPagarTexto).value_or(db::Dinheiro()) > db::Dinheiro();
        estados::moveRequerimentoLido(c, lido, estados::AcaoReq::Cobrar, cobra ? 1 : 0);
    }
    // Reread after the situation move, so the audit sees that change too, and before the commit,
    // so the audit step runs in the same transaction as the changes it compares.
    const db::Row gravado =
        c.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave).front();
    r.auditorias = Checa_Modificacoes(c, lido, gravado, {ctx.tipoTexto, ctx.operador, ctx.programa, ctx.janela});
    t.commit();
    return r;
}

} // namespace rq::diversos
