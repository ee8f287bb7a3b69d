/*
 * Produces the A17 and A18 debt records of a collector file, together with the notices, guides,
 * fees and summaries behind them. Gera_ReavisoDebitos reads the customers of the orders in one go
 * and hands each to PassoReaviso::cliente, which picks the open bills, then the active-debt
 * guides, and queues the results in memory. concluiEnvio writes what is still queued and only then
 * makes the A17 texts, which need the index each notice got. DebitosOrdensCorte then adds A18
 * lines straight from the database. Notices, fee charges and fee marks are logged in
 * ReavisosEnvio, and DesfazReavisosEnvio takes a send back from that log.
 */
#include "orders/collector/reaviso_debitos.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/cedente.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/codbarras_reaviso.h"
#include "orders/collector/vencimento_reaviso.h"
#include "platform/db/lote.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace rq::coletor {

namespace {

using fixo::Layout;
const auto TxR = fixo::Tipo::Texto;
const Layout kA17Reaviso{{1, 3, TxR}, {4, 15, TxR}, {19, 10, TxR}, {29, 12, TxR}, {41, 50, TxR}, {91, 17, TxR}};
const Layout kA18Reaviso{{1, 3, TxR}, {4, 15, TxR}, {19, 7, TxR}, {26, 10, TxR}, {36, 12, TxR}};

// One line of an order's debt records, sorted as campo01, valor06, campo02.
struct LinhaReaviso {
    QString tipo;     // "A17" or "A18"
    qint64 ligacao = 0;
    QString dataRef;  // the bill's month (A18)
    QString texto;    // an A17 line's text is made once its notice has an index
    // A17: the notice of the send, and its total and slip due date when the
    // line was made (a later line of the notice shows what it grew to).
    int nota = -1;
    // Kept with the line because textoA17 runs after all the orders have been gone through, when
    // the order itself is no longer at hand.
    QString chave;
    db::Dinheiro total;
    QDate vencimentoFicha;
    QString guiaCodBarras;
};

// Nine integer digits, a point, two decimals; longer integers keep their first digits.
QString valorReaviso(db::Dinheiro v)
{
    // Rounding comes before the split, so a carry reaches the integer part. 1234.5 gives
    // "1234.50", then "000001234" and ".50", twelve characters in all.
    const QString t = v.arredondado(2).texto(2);
    const qsizetype ponto = t.indexOf('.');
    QString inteiro = t.left(ponto);
    inteiro = inteiro.size() >= 9 ? inteiro.left(9) : inteiro.rightJustified(9, '0');
    return inteiro + t.mid(ponto);
}

// "202403" becomes "03/2024", the seven characters of the A18 month field.
QString mesAnoReaviso(const QString &anoMes) { return anoMes.mid(4, 2) + "/" + anoMes.left(4); }

// The order's lines in the file's order, in capitals.
void escreveLinhasReaviso(ContextoArquivo &ctx, QVector<LinhaReaviso> &linhas)
{
    // "A17" sorts before "A18", so an order's notices come ahead of its bills. The sort is stable:
    // lines with the same connection and month keep the order in which they were added. It moves
    // lines that the trigger steps address by position, so grava must have used up those steps
    // before this runs.
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaReaviso &a, const LinhaReaviso &b) {
        if (a.tipo != b.tipo)
            return a.tipo < b.tipo;
        if (a.ligacao != b.ligacao)
            return a.ligacao < b.ligacao;
        return a.dataRef < b.dataRef;
    });
    for (const LinhaReaviso &l : linhas)
        ctx.linhas << l.texto.toUpper();
    linhas.clear();
}

// Trimmed and in capitals, so that callers can compare the answer directly with values such as
// "SIM", "S" or "S2".
QString controleContas(int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", indice).trimmed().toUpper();
}

QString chaveOrdemReaviso(const LinhaTrabalho &o)
{
    return ChaveOSColetor(o.numOS, fixo::ValorNumerico(o.anoOS), fixo::ValorNumerico(o.dvOS));
}

// "dd/MM/yyyy" and the stored text of a date ("yyyy-MM-dd 00:00:00"),
// made without Qt's format engine, which a thousand notices feel.
QString digitos(int n, int largura) { return QString::number(n).rightJustified(largura, u'0'); }

QString dataReaviso(const QDate &d)
{
    // A null or impossible date gives an empty text, not a made-up day.
    if (!d.isValid())
        return {};
    // The quick way below writes the year without padding, so it is right for four-digit years
    // only; other years go through Qt's formatting.
    if (d.year() < 1000 || d.year() > 9999)
        return d.toString("dd/MM/yyyy");
    return digitos(d.day(), 2) + u'/' + digitos(d.month(), 2) + u'/' + QString::number(d.year());
}

QVariant dataBanco(const QDate &d)
{
    // A date the fixed text cannot hold is bound as a QDate. The others become text: 5 March 2024
    // is "2024-03-05 00:00:00".
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999)
        return d;
    return QString::number(d.year()) + u'-' + digitos(d.month(), 2) + u'-' + digitos(d.day(), 2) + " 00:00:00";
}

// The date of a stored date and time, read without building the local time.
QDate dataDe(const db::Row &r, const QString &coluna)
{
    const QVariant v = r.value(coluna);
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        static const QString forma = "0000-00-00 00:00:00";
        bool ok = t.size() >= forma.size();
        // A '0' in the pattern stands for a digit and every other character must match itself. The
        // test on 128 is needed because isDigit also accepts digits of other scripts. A longer
        // text, such as one with fractions of a second, still passes, since only the pattern's
        // length is compared.
        for (qsizetype i = 0; ok && i < forma.size(); ++i)
            ok = forma[i] == u'0' ? t[i].isDigit() && t[i].unicode() < 128 : t[i] == forma[i];
        if (ok) {
            const QDate data(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
            if (data.isValid() && data.year() >= 1000 && QTime::isValid(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(),
                                                                        t.mid(17, 2).toInt()))
                return data;
        }
    }
    // Reached for values that are not text, for text of another form and for impossible dates or
    // times: the row's own conversion decides there.
    return r.dateTime(coluna).date();
}

// The A18 line of a bill or guide.
LinhaReaviso linhaA18Reaviso(const QString &chave, qint64 ligacao, const QString &dataRef, const QDate &vence,
                             db::Dinheiro valor)
{
    // Unlike an A17 line, this one gets its text at once, since nothing in it depends on the index
    // of the notice.
    LinhaReaviso l;
    l.tipo = "A18";
    l.ligacao = ligacao;
    l.dataRef = dataRef;
    l.texto = fixo::escreve(kA18Reaviso, {"A18", chave, mesAnoReaviso(dataRef), dataReaviso(vence), valorReaviso(valor)});
    return l;
}

// A notice of the send. Notices, guides, fees and summaries are kept in
// memory while the customers are gone through and written together; the
// index is drawn then.
struct NotaEnvio {
    qint32 ligacao = 0;
    int indice = 0; // 0 until written
    QDate vence;
    db::Dinheiro inicial, total;
    // Behind `total` whenever a notice grew after its row was written; grava makes up the
    // difference and sets the two equal.
    db::Dinheiro gravado; // the total the row has
    bool notifica = false;
    QString nome, rg, cic, cnpj;
};

// `nota` is the position in PassoReaviso::notas, not the database index, which lets a guide be
// queued before its notice is written. The order of `valores` must follow the placeholders of the
// matching insert in grava.
struct GuiaEnvio {
    int nota = -1;
    bool conta = true; // a bill's guide, else an active debt's
    db::Binds valores; // bill: Data_Ref, Num_Guia, valor; active debt: Data_Ref, Origem, IndiceReq, Num_Guia
};

// The fee line of a connection (this month's bill, the notice's service).
struct TaxaEnvio {
    // Decides between update and insert in gravaTaxas: true means that the row was already in the
    // table, while `existe` also covers a line that this send will add.
    bool existia = false; // before the send
    bool existe = false;
    QString complemento;
    bool marcada = false;
    bool tocada = false;
    db::Dinheiro acrescimo;
};

// The line number is taken when the summary is queued, but the notice number is made in
// gravaResumos, because the notice may have no index yet.
struct ResumoEnvio {
    int nota = -1;
    qint32 ligacao = 0;
    int linha = 0;
    db::Dinheiro total;
    int maiorDias = 0;
    QDate validade;
};

// With the slip-number trigger on the notices, each growth of a notice is
// an update of its row that registers the slip again, as it always was; an
// A17 line takes the slip number its notice has at that point.
struct PassoGatilho {
    // A step either adds `valor` to the notice or, with `linhas` set, reads the slip number for
    // one line. The line is named by its vector and position because a pointer to the line itself
    // could go stale as the vector grows.
    int nota = -1;
    db::Dinheiro valor;
    QVector<LinhaReaviso> *linhas = nullptr; // an A17 line: reads the number
    qsizetype linha = -1;
};

// What the notice step of one send keeps.
struct PassoReaviso {
    PassoReaviso(ContextoArquivo &contexto, const OpcoesReaviso &opcoes) : ctx(contexto), op(opcoes) {}
    ContextoArquivo &ctx;
    const OpcoesReaviso &op;
    QString dataProc;      // "yyyymm" of vMesReferencia
    QString mesFatura;     // the month after, "yyyymm": the fee's bill
    QString controle113;
    // With 148 on, a term keeps out only the bills it names (contaSobTermo); with it off, a term
    // in force refuses the connection a new notice (verificaDebitos).
    bool controle148 = false, controle192 = false;
    int controle181 = 0;
    QDate hoje;
    QDateTime agora; // the notices' issue time
    // Holds the result of the latest defineVencimento. The validity of a new notice and the slip
    // date of an A17 line are taken from it, so it must be set for the customer before either is
    // made.
    VencimentoReaviso venc;
    int numeroA17 = 0, numeroA18 = 0;
    // The first notice of each connection made in this file.
    QHash<qint32, int> listaReavisos;

    // The send's customers and what is read for all of them at once.
    QVector<qint64> ligacoes;
    QHash<qint32, db::Rows> contasLote;
    bool contasLidas = false;
    // Optional, so that "not read yet" differs from "read, and no customer has a term"; the same
    // holds for termos148 and linhasResumo.
    std::optional<QSet<qint32>> termos;                  // a term in force (any kind)
    std::optional<QSet<QPair<qint32, QString>>> termos148; // bills under a cut-off term
    // The outer key is the rule number `qual` of sqlContagem, the inner one the connection. A
    // connection that is absent has no open bill under that rule.
    QHash<int, QHash<qint32, int>> contagens;            // open bills counted per rule
    QHash<qint32, TaxaEnvio> taxas;
    bool taxasLidas = false;
    QVector<qint32> ordemTaxas; // the lines in the order they were charged or marked
    std::optional<int> linhasResumo;

    // Not yet written.
    QVector<NotaEnvio> notas;
    QVector<GuiaEnvio> guias;
    QVector<ResumoEnvio> resumos;
    QVector<PassoGatilho> passos;
    // Lets cliente see whether it must write the queue before it looks for a delivered notice in
    // the database.
    QSet<qint32> pendentes; // connections with notices or guides not yet written
    bool gatilho = false;   // the slip-number trigger of the notices is there
    bool ficha = false;     // A17 bar codes need the slip number

    db::Connection &c() const { return ctx.c; }
    QString tc(const QString &t) const { return tabContas(ctx.c, t); }

    // The extra conditions on the bill (e.) of the panel's boxes.
    void condicaoDataRef(QString &sql, db::Binds &b) const
    {
        // The panel's "mm/yyyy" is turned round to "yyyymm", so that comparing texts follows the
        // calendar: "03/2024" is compared as "202403".
        sql += " AND e.data_ref <= ?";
        b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2);
    }
    void condicaoDias(QString &sql, db::Binds &b) const
    {
        // A bill counts once its extended due date is at least DiasAtraso days before the base
        // date. With base date 31 March and 30 days, bills due up to 1 March qualify.
        sql += " AND e.dt_prorrog <= ?";
        b << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
    }

    // ContaDebitosAbertos over the bills, or over the active-debt guides
    // (their month is data_proc; their due date stands for the extended one).
    QString sqlContagem(int qual, bool divida, const QString &colunas, const QString &filtro, db::Binds &b) const
    {
        // `filtro` stands first in the WHERE clause, so a value for its placeholder must already
        // be in `b` when this is called; the values added here follow in the order of the text.
        // Rule 0 adds no condition, 1 adds the month limit and 2 the days overdue.
        QString sql;
        if (!divida) {
            sql = "SELECT " + colunas + " FROM " + tc("Espelho_conta") + " e WHERE " + filtro +
                  " AND e.situacao = '0' AND e.valor_conta > 0 AND e.dt_prorrog <= ?";
            b << op.vDataBaseEmissao;
            if (qual == 1)
                condicaoDataRef(sql, b);
            else if (qual == 2)
                condicaoDias(sql, b);
        } else {
            sql = "SELECT " + colunas + " FROM " + tc("DA_ESPELHO_CONTA") + " e WHERE " + filtro +
                  " AND e.situacao = '0' AND e.valor > 0 AND e.dt_venc <= ?";
            b << op.vDataBaseEmissao;
            if (qual == 1) {
                sql += " AND e.data_proc <= ?";
                b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2);
            } else if (qual == 2) {
                sql += " AND e.dt_venc <= ?";
                b << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
            }
        }
        return sql;
    }

    bool contaDebitos(qint32 ligacao, int qual, int minimo, bool divida = false)
    {
        int n = 0;
        if (divida) {
            // The connection is bound before sqlContagem adds its own values, since its
            // placeholder comes first in the statement.
            db::Binds b{ligacao};
            const QString sql = sqlContagem(qual, true, "COUNT(*)", "e.cod_ligacao = ?", b);
            n = c().scalar(sql, b).toInt();
        } else {
            // The first question about a rule counts the bills of all the send's customers at
            // once; later customers are answered from memory.
            if (!contagens.contains(qual)) {
                db::Binds b;
                const QString sql =
                    sqlContagem(qual, false, "e.cod_ligacao, COUNT(*) AS n", "e.cod_ligacao IN (%1)", b);
                QHash<qint32, int> &m = contagens[qual];
                for (const db::Row &r : LinhasEmLotes(c(), sql + " GROUP BY e.cod_ligacao", ligacoes, b))
                    m.insert(qint32(r.integer("cod_ligacao")), int(r.integer("n")));
            }
            n = contagens.value(qual).value(ligacao, 0);
        }
        // The test on zero keeps a minimum of 0 from letting through a connection without a single
        // open bill.
        return n > 0 && n >= minimo;
    }

    // VerificaDebitosReaviso: whether the connection gets a new notice; kind
    // 0 applies the minimum counts, over the active debts with `divida`.
    bool verificaDebitos(qint32 ligacao, int tipo = 0, bool divida = false)
    {
        // With control 148 on, this test is skipped, because the bills under a term are taken out
        // one by one in cliente.
        if (!controle148) {
            if (!termos) {
                termos.emplace();
                for (const db::Row &r : LinhasEmLotes(c(), "SELECT DISTINCT Cod_ligacao FROM " +
                                                               tc("DadosAdicionaisUsuario03") +
                                                               " WHERE Cod_ligacao IN (%1) AND Data_final >= ?",
                                                      ligacoes, {op.vDataBaseEmissao}))
                    termos->insert(qint32(r.integer("Cod_ligacao")));
            }
            if (termos->contains(ligacao))
                return false;
        }
        // The choice by period, and the second active-debt pass with its kind 1, ask for no
        // minimum number of bills; only the term test above can refuse them.
        if (tipo != 0 || op.PorPeriodo)
            return true;
        // With both boxes ticked, meeting either minimum is enough. Given minimums of 3 bills by
        // month and 2 by days overdue, a connection with two bills fails the first count but can
        // still pass the second.
        if (op.PorDataRef) {
            if (contaDebitos(ligacao, 1, op.NumContas01, divida))
                return true;
            if (!op.PorDiasAtraso)
                return false;
        }
        // With neither box ticked, rule 0 counts every open bill due by the base date, still
        // against NumContas02.
        return contaDebitos(ligacao, op.PorDiasAtraso ? 2 : 0, op.NumContas02, divida);
    }

    // A bill under a cut-off term in force stays out (CONTROLE 148 "SIM").
    bool contaSobTermo(qint32 ligacao, const QString &dataRef)
    {
        // Read once for the whole send and keyed by connection and month, so that one agreed bill
        // does not hold back the others of the same customer.
        if (!termos148) {
            termos148.emplace();
            for (const db::Row &r : LinhasEmLotes(c(), "SELECT Cod_ligacao, Data_Ref FROM " +
                                                           tc("DadosAdicionaisUsuario03") +
                                                           " WHERE Cod_ligacao IN (%1) AND Tipo = 2 AND Situacao = 'A' "
                                                           "AND Data_final >= ?",
                                                  ligacoes, {op.vDataBaseEmissao}))
                termos148->insert({qint32(r.integer("Cod_ligacao")), r.text("Data_Ref")});
        }
        return termos148->contains({ligacao, dataRef});
    }

    // The open bills that the boxes choose, of the customers that `filtro`
    // (on e.cod_ligacao) selects.
    QString sqlContas(const QString &filtro, db::Binds &b, const QString &excluiNota) const
    {
        // Each condition appends its values to `b` right beside its text. Moving a condition
        // without its values would bind them to the wrong placeholders.
        QString sql = "SELECT e.cod_ligacao, e.data_ref, e.num_guia, e.dt_venc, e.valor_conta FROM " +
                      tc("Espelho_conta") + " e WHERE " + filtro + " AND e.situacao = '0' AND e.dt_prorrog <= ? AND "
                      "e.valor_conta > 0 AND EXISTS (SELECT 1 FROM " + tc("Faturamento") +
                      " f WHERE f.cod_ligacao = e.cod_ligacao AND (f.situacao = '1' OR f.situacao = 'I')";
        b << op.vDataBaseEmissao;
        // The bracket of EXISTS is still open at this point. A choice by period also ties the
        // Faturamento row to the bill's own month, so each branch has to close the bracket itself.
        if (op.PorPeriodo) {
            sql += " AND f.data_ref = e.data_ref)";
            sql += " AND e.data_ref BETWEEN ? AND ?";
            b << op.PeriodoInicial.mid(3, 4) + op.PeriodoInicial.left(2)
              << op.PeriodoFinal.mid(3, 4) + op.PeriodoFinal.left(2);
        } else {
            sql += ")";
            // Both boxes together widen the choice: a bill passes by its month or by its days
            // overdue. The brackets keep this OR from swallowing the conditions before it.
            if (op.PorDataRef && op.PorDiasAtraso) {
                sql += " AND (e.data_ref <= ? OR e.dt_prorrog <= ?)";
                b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2) << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
            } else if (op.PorDataRef) {
                condicaoDataRef(sql, b);
            } else if (op.PorDiasAtraso) {
                condicaoDias(sql, b);
            }
        }
        if (!excluiNota.isEmpty()) {
            // "tiiccccc.mmyyyy": the bills of the open delivered notice stay out.
            sql += " AND e.data_ref NOT IN (SELECT g.Data_Ref FROM " + tc("ContaArraste_Guias") +
                   " g WHERE g.Cod_ligacao = e.cod_ligacao AND g.Data_Proc = ? AND g.Tipo = ? AND g.Indice = ? AND "
                   "g.tipo_reg = 0 AND g.Origem = 0)";
            // For "10200123.032024" this binds month "202403", type 1 and index 2. The connection
            // needs no value here, as the subquery ties it to the bill.
            b << excluiNota.mid(11, 4) + excluiNota.mid(9, 2) << excluiNota.left(1).toInt() << excluiNota.mid(1, 2).toInt();
        }
        // Sets an age limit counted back from today, not from the base date: with 365, bills whose
        // extended due date lies more than 365 days back stay out. Zero sets no limit.
        if (controle181 >= 1) {
            sql += " AND e.dt_prorrog >= ?";
            b << hoje.addDays(-controle181);
        }
        // Leaves out bills held by an active restriction. Only restriction rows with Tipo and
        // Indice 0 are looked at.
        if (controle192) {
            sql += " AND e.data_ref NOT IN (SELECT r.Data_ref FROM " + tc("ESPELHO_CONTA_RESTRICAOGUIAS") +
                   " r INNER JOIN " + tc("ESPELHO_CONTA_RESTRICAO") +
                   " er ON r.Cod_restricao = er.Cod_restricao WHERE r.Cod_ligacao = e.cod_ligacao AND r.Tipo = 0 "
                   "AND r.Indice = 0 AND er.Situacao = 'A')";
        }
        return sql + " ORDER BY e.cod_ligacao, e.data_ref";
    }

    db::Rows contasDoCliente(qint32 ligacao, const QString &excluiNota)
    {
        // Without a notice to exclude, the query is the same for everybody and is read once for
        // all customers. With one, its values belong to this customer alone, so the bills are read
        // separately and not kept.
        if (excluiNota.isEmpty()) {
            if (!contasLidas) {
                db::Binds b;
                const QString sql = sqlContas("e.cod_ligacao IN (%1)", b, {});
                for (const db::Row &r : LinhasEmLotes(c(), sql, ligacoes, b))
                    contasLote[qint32(r.integer("cod_ligacao"))] << r;
                contasLidas = true;
            }
            return contasLote.value(ligacao);
        }
        db::Binds b{ligacao};
        const QString sql = sqlContas("e.cod_ligacao = ?", b, excluiNota);
        return c().query(sql, b);
    }

    // The fee lines of the send's customers as they stand before it.
    TaxaEnvio &taxa(qint32 ligacao)
    {
        // One read before the first use records which fee lines were there before the send;
        // gravaTaxas relies on this to tell updates from inserts.
        if (!taxasLidas) {
            for (const db::Row &r : LinhasEmLotes(c(), "SELECT cod_ligacao, complemento FROM " + tc("leitura_e_outros") +
                                                           " WHERE cod_ligacao IN (%1) AND data_ref = ? AND cod_servico = ?",
                                                  ligacoes, {mesFatura, op.vCodServicoReaviso})) {
                TaxaEnvio &t = taxas[qint32(r.integer("cod_ligacao"))];
                t.existia = t.existe = true;
                t.complemento = r.text("complemento");
            }
            taxasLidas = true;
        }
        // Hands out a reference into the hash, which a later insertion may invalidate, so callers
        // finish with it before asking for another connection. The first touch also fixes the
        // line's place in the writing order.
        TaxaEnvio &t = taxas[ligacao];
        if (!t.tocada)
            ordemTaxas << ligacao;
        t.tocada = true;
        return t;
    }

    // CobraTaxaReaviso: the fee on the customer's next bill.
    void cobraTaxa(qint32 ligacao)
    {
        // No fee line is made or raised unless both a service code and a positive amount are set.
        if (op.vCodServicoReaviso <= 0 || op.vValorTaxaReaviso <= db::Dinheiro())
            return;
        TaxaEnvio &t = taxa(ligacao);
        const bool novo = !t.existe;
        if (novo) {
            t.existe = true;
            t.complemento = " ";
        }
        // Each notice charges the fee again on the same line. With a fee of 5.00, two notices of
        // one connection give a single line raised by 10.00, but two entries in the log; only the
        // entry that created the line has `novo` set.
        t.acrescimo += op.vValorTaxaReaviso;
        ctx.envio.ReavisosEnvio.taxas.push_back({ligacao, mesFatura, op.vCodServicoReaviso, op.vValorTaxaReaviso, novo});
    }

    // A new notice of the connection.
    int novaNota(const db::Row &u, qint32 ligacao, db::Dinheiro valor, bool notificacao = true)
    {
        // Nothing reaches the database here. The number returned is the position in `notas`, by
        // which lines, guides and summaries refer to the notice. defineVencimento must have run
        // first, because validade may take the date from `venc`.
        NotaEnvio n;
        n.ligacao = ligacao;
        n.vence = validade();
        n.inicial = n.total = valor;
        // The person's name and documents are filled in only when notification applies; otherwise
        // they stay empty and gravaNotas stores the zero date as the notification date.
        n.notifica = notificacao && (controle113 == "S2" || controle113 == "S3");
        if (n.notifica) {
            n.nome = u.text("nome").trimmed().left(50);
            n.rg = u.text("Doc_RG").trimmed().left(25);
            n.cic = u.text("Doc_CIC").trimmed().left(25);
            n.cnpj = u.text("Doc_CNPJ").trimmed().left(25);
        }
        notas << n;
        pendentes.insert(ligacao);
        const int id = int(notas.size()) - 1;
        // The first notice wins: when a connection appears in two orders of the file, its
        // active-debt guides join the earlier one.
        if (!listaReavisos.contains(ligacao))
            listaReavisos.insert(ligacao, id);
        return id;
    }

    void somaNota(int nota, db::Dinheiro valor)
    {
        // The total grows in memory at once. With the trigger present, the growth is also queued
        // as its own step, because merging several into one update would change how often the
        // trigger fires.
        notas[nota].total += valor;
        if (gatilho)
            passos << PassoGatilho{nota, valor};
    }

    void insereGuia(int nota, const db::Row &conta)
    {
        // The bill's values are copied in the order Data_Ref, Num_Guia, valor, which the first
        // insert of grava expects after the four key columns.
        guias << GuiaEnvio{nota, true,
                           {conta.text("data_ref").trimmed(), conta.integer("num_guia"),
                            db::Dinheiro::deVariant(conta.value("valor_conta")).paraBanco()}};
        pendentes.insert(notas[nota].ligacao);
    }

    LinhaReaviso linhaA18(const QString &chave, qint64 ligacao, const QString &dataRef, const QDate &vence,
                          db::Dinheiro valor)
    {
        ++numeroA18;
        return linhaA18Reaviso(chave, ligacao, dataRef, vence, valor);
    }

    // The date set on the panel goes before the one worked out for the customer.
    QDate validade() const { return op.ValidadeReaviso.isValid() ? op.ValidadeReaviso : venc.vDataProrrogacao; }

    QString identNota(qint32 ligacao, int indice) const
    {
        // For type 1, index 2, connection 123 and March 2024 the text is "10200123.032024-" plus
        // the check digit. That digit is worked out over "0" + "02" + "00123" + "032024", with a
        // leading zero where the printed text has the type.
        const QString mmaaaa = dataProc.right(2) + dataProc.left(4);
        const int dv = Calcula_DVGuia("0" + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + mmaaaa);
        return QString::number(op.vTipoReaviso) + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + "." + mmaaaa + "-" +
               QString::number(dv);
    }

    // The notice's A17 line with its current total: an A17 line of the
    // order already written for it takes the new total in its place.
    void escreveA17(const QString &chave, int nota, QVector<LinhaReaviso> &linhas)
    {
        // Only the lines of the current order are searched. If the notice was made under an
        // earlier order of the file, none matches and this order gets an A17 line of its own.
        for (qsizetype i = 0; i < linhas.size(); ++i)
            if (linhas[i].tipo == "A17" && linhas[i].nota == nota) {
                linhas[i].total = notas[nota].total;
                linhas[i].vencimentoFicha = venc.vDataVencimento;
                // Queued after the growth steps, so that the slip number read for the line is the
                // one left by the last update. It replaces the number an earlier step gave the
                // same line.
                if (gatilho)
                    passos << PassoGatilho{nota, {}, &linhas, i};
                return;
            }
        linhaA17(chave, nota, linhas);
    }

    // The A17 line of a notice; its text waits for the notice's index.
    void linhaA17(const QString &chave, int nota, QVector<LinhaReaviso> &linhas)
    {
        // Total and slip date are copied, not looked up later, since the notice may still grow and
        // `venc` is overwritten by the next customer.
        LinhaReaviso l;
        l.tipo = "A17";
        l.ligacao = notas[nota].ligacao;
        l.nota = nota;
        l.chave = chave;
        l.total = notas[nota].total;
        l.vencimentoFicha = venc.vDataVencimento;
        ++numeroA17;
        linhas << l;
        if (gatilho)
            passos << PassoGatilho{nota, {}, &linhas, linhas.size() - 1};
    }

    // The line's text: the notice as it stood, with its bar code when it is paid.
    void textoA17(LinhaReaviso &l) const
    {
        // Runs only once the notice has its index, which goes into both the bar code and the
        // printed number. The amount is the line's own copy, which can be lower than the notice's
        // final total.
        const NotaEnvio &n = notas[l.nota];
        NotaReaviso nota;
        nota.vr_contaarraste = l.total;
        nota.Dt_venc = n.vence;
        nota.GuiaCodBarras = l.guiaCodBarras;
        nota.Tipo = op.vTipoReaviso;
        nota.Indice = n.indice;
        nota.Cod_ligacao = n.ligacao;
        nota.data_proc = dataProc;
        QString codigo;
        // Without payment on the notice the bar code field stays blank, and that is no error.
        if (op.ComPagto && op.Controle17 != 0) {
            QString motivo;
            if (!ficha)
                codigo = Gera_CodBarrasReaviso(nota, op.tipo_autarquia, op.ident_empresa, op.Controle17, motivo);
            else
                codigo = Gera_CodBarrasFichaReaviso(nota, l.vencimentoFicha, Busca_Cedente(0, 0, &c()), motivo);
            // An empty code at this point means that it could not be made; the exception ends the
            // step with the reason given.
            if (codigo.isEmpty())
                throw std::runtime_error(motivo.toStdString());
        }
        l.texto = fixo::escreve(kA17Reaviso, {"A17", l.chave, dataReaviso(n.vence), valorReaviso(l.total),
                                              codigo.trimmed(), identNota(n.ligacao, n.indice)});
    }

    // The slip number the notice's row has now.
    QString leGuiaCodBarras(int nota)
    {
        // Reads the row back because the slip number is set in the database, not here. grava calls
        // it between two updates, so it sees the number as of that step.
        const NotaEnvio &n = notas[nota];
        NotaReaviso lida;
        if (!LeNotaReaviso(c(), n.ligacao, dataProc, op.vTipoReaviso, n.indice, lida))
            throw std::runtime_error(u("Reaviso de débitos não encontrado após a gravação.").toStdString());
        return lida.GuiaCodBarras;
    }

    // ---- Writing what is kept ----

    // The highest index of each connection's notices of this month and type.
    QHash<qint32, int> maioresIndices(const QVector<qint64> &lig)
    {
        // Connections without a notice this month are missing from the result, and a lookup then
        // starts from 0, so that their first notice gets index 1.
        QHash<qint32, int> m;
        for (const db::Row &r : LinhasEmLotes(c(), "SELECT Cod_Ligacao, MAX(Indice) AS maior FROM " + tc("ContaArraste") +
                                                       " WHERE Cod_Ligacao IN (%1) AND tipo = ? AND data_proc = ? "
                                                       "GROUP BY Cod_Ligacao",
                                              lig, {op.vTipoReaviso, dataProc}))
            m.insert(qint32(r.integer("Cod_Ligacao")), int(r.integer("maior")));
        return m;
    }

    // The new notices, each with the connection's highest index + 1, drawn
    // in one read and written under the rows' key: when another workstation
    // took one of the indexes meanwhile, the key refuses the rows and the
    // indexes are drawn again.
    void gravaNotas(const QVector<int> &novas)
    {
        QVector<qint64> lig;
        for (int n : novas)
            lig << notas[n].ligacao;
        const QString colunas = "Cod_Ligacao, data_proc, tipo, Indice, dv_contaarraste, dt_venc, dt_validade, "
                                "Dt_BaseEmissao, dt_emissao, vr_contaarraste, vr_inicial_guia, dt_pagto, dt_credito, "
                                "Cod_banco, Cod_agencia, lote, sequencia, modificacao, periodo, situacao, "
                                "Dt_Notificacao, TipoUsuario_Notif, Nome_Notif, Doc_RG_Notif, Doc_CIC_Notif, "
                                "Doc_CNPJ_Notif, Obs_Notif";
        const QString linha = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ' ', ?, '0', ?, 0, ?, ?, ?, ?, '')";
        // For March 2024 this is "R0000000000032024".
        const QString periodo = "R0000000000" + dataProc.right(2) + dataProc.left(4);
        const QVariant zero = dataBanco(kDataZeroServidor.date()), baseEmissao = dataBanco(op.vDataBaseEmissao),
                       emissao = agora.toString("yyyy-MM-dd HH:mm:ss");
        QHash<qint32, int> maiores = maioresIndices(lig);
        for (int tentativa = 0;; ++tentativa) {
            // Works on a copy, so that a refused attempt starts again from the indexes read.
            // Several new notices of one connection get consecutive numbers: with 2 as the
            // highest, they become 3 and 4.
            QHash<qint32, int> proximo = maiores;
            QVector<db::Binds> linhas;
            for (int id : novas) {
                NotaEnvio &n = notas[id];
                n.indice = ++proximo[n.ligacao];
                // With the trigger, the row starts at the first bill's value and grows step by
                // step in grava. Without it, the row takes the full total at once and usually
                // needs no update.
                n.gravado = gatilho ? n.inicial : n.total;
                const int dv = Calcula_DVGuia("0" + fixo::Zeros(n.indice, 2) + fixo::Zeros(n.ligacao, 5) +
                                              dataProc.right(2) + dataProc.left(4));
                const QVariant vence = dataBanco(n.vence);
                linhas << db::Binds{n.ligacao, dataProc, op.vTipoReaviso, n.indice, dv, vence, vence, baseEmissao,
                                    emissao, n.gravado.paraBanco(), n.gravado.paraBanco(), zero, zero, periodo,
                                    n.notifica ? vence : zero, n.nome, n.rg, n.cic, n.cnpj};
            }
            try {
                db::Transaction ponto(c());
                db::insertRows(c(), tc("ContaArraste"), colunas, linha, linhas);
                ponto.commit();
                break;
            } catch (const db::Error &) {
                // Unchanged highest indexes mean that no other workstation caused the refusal, and
                // trying again would fail the same way, so the error goes on to the caller. It
                // also does after twenty repeats.
                const QHash<qint32, int> depois = maioresIndices(lig);
                if (depois == maiores || tentativa >= 20)
                    throw;
                maiores = depois;
            }
        }
        // Logged only after the insert succeeded, with the final indexes, since the undo deletes
        // rows by exactly this key.
        for (int id : novas)
            ctx.envio.ReavisosEnvio.notas.push_back({notas[id].ligacao, dataProc, op.vTipoReaviso, notas[id].indice});
    }

    // Writes the notices and guides kept so far.
    void grava()
    {
        // May run several times in one send: in the middle, when cliente must see the queue in the
        // database, and at the end. Index 0 marks the notices not yet written, so none is inserted
        // twice.
        QVector<int> novas;
        for (qsizetype i = 0; i < notas.size(); ++i)
            if (notas[i].indice == 0)
                novas << int(i);
        if (!novas.isEmpty())
            gravaNotas(novas);
        QVector<db::Binds> contas, dividas;
        for (const GuiaEnvio &g : std::as_const(guias)) {
            // The notices were written just above, so every guide finds the index of its notice
            // here.
            const NotaEnvio &n = notas[g.nota];
            (g.conta ? contas : dividas) << (db::Binds{n.ligacao, dataProc, op.vTipoReaviso, n.indice} << g.valores);
        }
        const QString colunas = "Cod_ligacao, Data_Proc, Tipo, Indice, Data_Ref, Origem, IndiceReq, Num_Guia, "
                                "tipo_reg, Cod_servico, valor, situacao";
        // A bill's guide carries its value and has 0 for Origem and IndiceReq; an active debt's
        // guide, in the insert after this one, fills those two columns and has 0 as its value.
        db::insertRows(c(), tc("ContaArraste_Guias"), colunas, "(?, ?, ?, ?, ?, 0, 0, ?, 0, 0, ?, '0')", contas);
        db::insertRows(c(), tc("ContaArraste_Guias"), colunas, "(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '0')", dividas);
        guias.clear();
        const QString soma = "UPDATE " + tc("ContaArraste") + " SET vr_contaarraste = ROUND(vr_contaarraste + ?, 4), "
                             "vr_inicial_guia = ROUND(vr_contaarraste + ?, 4) WHERE Cod_Ligacao = ? AND data_proc = ? AND "
                             "tipo = ? AND Indice = ?";
        // In standard SQL both expressions of the update read the row's old total, so the two
        // columns end up equal. A row of 40.00 raised by 35.50 holds 75.50 in both.
        auto somaLinha = [&](const NotaEnvio &n, db::Dinheiro valor) {
            c().exec(soma, {valor.paraBanco(), valor.paraBanco(), n.ligacao, dataProc, op.vTipoReaviso, n.indice});
        };
        if (gatilho) {
            // The steps are replayed in the order they were queued, one update for each growth.
            // Grouping or sorting them would give the lines other slip numbers.
            for (const PassoGatilho &p : std::as_const(passos)) {
                NotaEnvio &n = notas[p.nota];
                // A reading step changes no row, and without slip bar codes there is nothing to
                // read.
                if (p.linhas) {
                    if (ficha)
                        (*p.linhas)[p.linha].guiaCodBarras = leGuiaCodBarras(p.nota);
                    continue;
                }
                somaLinha(n, p.valor);
                n.gravado += p.valor;
            }
            passos.clear();
        } else {
            // Only a notice that grew after an earlier grava differs here. Written at 95.50 and
            // then joined by a guide of 30.00, it gets one update of 30.00.
            for (NotaEnvio &n : notas)
                if (n.gravado != n.total) {
                    somaLinha(n, n.total - n.gravado);
                    n.gravado = n.total;
                }
        }
        pendentes.clear();
    }

    // Everything else at the end: fees, marks, summaries and the lines.
    void concluiEnvio(QVector<QVector<LinhaReaviso>> &porOrdem)
    {
        // Must come first: the summaries and the A17 texts after it use the indexes that this call
        // assigns.
        grava();
        gravaTaxas();
        gravaResumos();
        if (ficha && !gatilho) {
            // No update of the rows: the slip numbers are those they were written with.
            QHash<QPair<qint32, int>, QString> numeros;
            QVector<qint64> lig;
            for (const NotaEnvio &n : std::as_const(notas))
                lig << n.ligacao;
            for (const db::Row &r : LinhasEmLotes(c(), "SELECT Cod_Ligacao, Indice, GuiaCodBarras FROM " +
                                                           tc("ContaArraste") +
                                                           " WHERE Cod_Ligacao IN (%1) AND data_proc = ? AND tipo = ?",
                                                  lig, {dataProc, op.vTipoReaviso}))
                numeros.insert({qint32(r.integer("Cod_Ligacao")), int(r.integer("Indice"))}, r.text("GuiaCodBarras"));
            for (QVector<LinhaReaviso> &linhas : porOrdem)
                for (LinhaReaviso &l : linhas)
                    if (l.nota >= 0)
                        l.guiaCodBarras = numeros.value({notas[l.nota].ligacao, notas[l.nota].indice});
        }
        // A18 lines have no notice (-1) and got their text when they were made. The A17 texts must
        // be complete before the lines are sorted into the file.
        for (QVector<LinhaReaviso> &linhas : porOrdem) {
            for (LinhaReaviso &l : linhas)
                if (l.nota >= 0)
                    textoA17(l);
            escreveLinhasReaviso(ctx, linhas);
        }
    }

    // The fee lines: the new ones copy the customer's block from its row,
    // one statement for all lines of the same value and text.
    void gravaTaxas()
    {
        const QString onde = " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?";
        QHash<QPair<qint64, QString>, QVector<qint64>> novas;
        QVector<QPair<qint64, QString>> ordem;
        for (const qint32 ligacao : std::as_const(ordemTaxas)) {
            const TaxaEnvio &x = taxas[ligacao];
            // marcaTaxaDA also touches connections that have no fee line; nothing is written for
            // them.
            if (!x.existe)
                continue;
            // A line from before the send keeps its value and is only raised. COALESCE makes an
            // empty value count as 0, as NULL plus the fee would stay NULL.
            if (x.existia) {
                if (x.acrescimo > db::Dinheiro())
                    c().exec("UPDATE " + tc("leitura_e_outros") + " SET valor = ROUND(COALESCE(valor, 0) + ?, 4)" + onde,
                             {x.acrescimo.paraBanco(), ligacao, mesFatura, op.vCodServicoReaviso});
                if (x.marcada)
                    c().exec("UPDATE " + tc("leitura_e_outros") + " SET complemento = ?" + onde,
                             {x.complemento, ligacao, mesFatura, op.vCodServicoReaviso});
                continue;
            }
            // New lines with the same amount and text share one insert. The amount serves as a
            // whole number in the key, which avoids comparing decimals.
            const QPair<qint64, QString> grupo{x.acrescimo.decimos4(), x.complemento};
            if (!novas.contains(grupo))
                ordem << grupo;
            novas[grupo] << ligacao;
        }
        // The groups are taken from `ordem` and not from the hash, whose order is arbitrary, so
        // the lines go in by order of first use.
        for (const QPair<qint64, QString> &grupo : std::as_const(ordem))
            LinhasEmLotes(c(),
                          "WITH l(v) AS (%1) INSERT INTO " + tc("leitura_e_outros") +
                              " (cod_ligacao, data_ref, cod_servico, Quadrante_zona, sub_quadrante_rota, setor, "
                              "quadra, sub_quadra, lote, sub_lote, sequencia, data_leitura, horario, leitura, "
                              "ocorrencia, valor, complemento, situacao) SELECT cod_ligacao, ?, ?, quadrante_zona, "
                              "sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia, ?, ' ', 0, 0, "
                              "?, ?, 'C' FROM " + tc("usuario") + " WHERE cod_ligacao IN (SELECT v FROM l) "
                              "ORDER BY cod_ligacao",
                          novas.value(grupo),
                          {mesFatura, op.vCodServicoReaviso, kDataZeroServidor,
                           db::Dinheiro::deDecimos4(grupo.first).paraBanco(), grupo.second});
    }

    void gravaResumos()
    {
        if (resumos.isEmpty())
            return;
        const QString mmaaaa = dataProc.right(2) + dataProc.left(4);
        // For this type the third text column shows the base date in place of the notice number,
        // and the last column gets the days; for other types that column is null.
        const bool semPagto = op.vTipoReaviso == 6;
        QVector<db::Binds> linhas;
        for (const ResumoEnvio &r : std::as_const(resumos)) {
            const int indice = notas[r.nota].indice;
            const QString nota = "0" + fixo::Zeros(indice, 2) + fixo::Zeros(r.ligacao, 5) + "/" + mmaaaa + "-" +
                                 QString::number(Calcula_DVGuia("0" + fixo::Zeros(indice, 2) +
                                                                fixo::Zeros(r.ligacao, 5) + mmaaaa));
            const QString datas = dataReaviso(r.validade) + " " + dataReaviso(r.validade) + " " + dataReaviso(hoje);
            linhas << db::Binds{"9" + fixo::Zeros(r.linha, 9), r.ligacao, u("DÍV. ATIVA"),
                                semPagto ? dataReaviso(op.vDataBaseEmissao) : nota, nota, datas, r.total.paraBanco(),
                                semPagto ? QVariant(r.maiorDias) : QVariant()};
        }
        db::insertRows(c(), tc(op.TabelaResumoReaviso),
                     "indice, valor06, campo01, campo02, campo03, campo04, campo05, valor02, valor11",
                     "(?, ?, ?, '-', ?, ?, ?, ?, ?)", linhas);
        resumos.clear();
    }

    // ---- One customer of an order ----

    void cliente(const QString &chave, const db::Row &u, QVector<LinhaReaviso> &linhas)
    {
        // Gera_ReavisoDebitos fills `ligacoes` with the same test, so whoever gets past this line
        // is covered by the data read for the whole send.
        if (u.text("sai_ordem_corte").trimmed() != "S" || u.text("situacao").trimmed() != "A")
            return;
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        QString excluiNota;
        if (controle113 == "S2" || controle113 == "S3") {
            // The delivered notice looked for may be one of this send.
            if (pendentes.contains(ligacao))
                grava();
            // Receives the identification of the delivered notice, when there is one. Under "S2"
            // such a notice ends the customer's turn, active debts included; under "S3" only the
            // bills that it already holds are left out.
            QString ident;
            if (Verifica_ContaArraste(ligacao, ident) == 0) {
                if (controle113 == "S2")
                    return;
                excluiNota = ident;
            }
        }
        UsuarioReaviso ur;
        ur.cod_ligacao = ligacao;
        ur.dv_ligacao = int(u.integer("dv_ligacao"));
        ur.quadrante_zona = u.text("quadrante_zona");
        ur.sub_quadrante_rota = qint32(u.integer("sub_quadrante_rota"));
        ur.setor = qint32(u.integer("setor"));
        ur.quadra = qint32(u.integer("quadra"));
        ur.vencimento = u.text("vencimento");
        ur.cod_banco = qint32(u.integer("cod_banco"));
        ur.cod_agencia = qint32(u.integer("cod_agencia"));
        // The notice is made by the first bill accepted, so a customer whose bills are all left
        // out gets neither notice nor fee.
        int nota = -1;
        bool nova = false, vencida = false;
        for (const db::Row &conta : contasDoCliente(ligacao, excluiNota)) {
            const QString dataRef = conta.text("data_ref").trimmed();
            if (controle148 && contaSobTermo(ligacao, dataRef))
                continue;
            // The due date depends on the customer alone.
            if (!vencida)
                defineVencimento(ur);
            vencida = true;
            const db::Dinheiro valor = db::Dinheiro::deVariant(conta.value("valor_conta"));
            // The first bill opens the notice and later ones raise it. Bills of 40.00, 35.50 and
            // 20.00 give a first value of 40.00, a total of 95.50, three A18 lines and one A17. A
            // refusal by verificaDebitos skips the bill before any line or guide is made.
            if (nota < 0) {
                if (!verificaDebitos(ligacao))
                    continue;
                nota = novaNota(u, ligacao, valor);
                nova = true;
                cobraTaxa(ligacao);
            } else {
                somaNota(nota, valor);
            }
            insereGuia(nota, conta);
            linhas << linhaA18(chave, ligacao, dataRef, dataDe(conta, "dt_venc"), valor);
        }
        // Made after the loop, so that it copies the total of all the bills.
        if (nova)
            linhaA17(chave, nota, linhas);
        // Comes after the A17 line of the bills: guides that join the same notice then find that
        // line in escreveA17 and raise its total.
        if (op.PorDividaAtiva)
            dividaAtiva(chave, u, ur, linhas);
    }

    void defineVencimento(const UsuarioReaviso &ur)
    {
        // A failure stops the whole send, not just this customer: the error flag is set and the
        // message travels in the exception.
        bool para = false;
        QString mensagem;
        if (!DefineVencimentoReaviso(c(), ur, op.MesReferencia, venc, para, mensagem)) {
            ctx.envio.ErroArquivoColetor = true;
            throw std::runtime_error(mensagem.toStdString());
        }
    }

    // ---- Active debts (dívida ativa) of the customer ----

    static QString anoMesDA(const QString &mmaaaa)
    {
        // "03/2024" gives "202403"; text that is not seven characters long counts as no month.
        const QString t = mmaaaa.trimmed();
        return t.size() == 7 ? t.mid(3, 4) + t.left(2) : QString();
    }

    // The agreements' months chosen on the panel.
    void faixaDA(QString &sql, db::Binds &b, const QString &coluna) const
    {
        // The lower limit is optional, while the upper one is added in every case.
        const QString inicio = anoMesDA(op.RefInicialDA);
        if (!inicio.isEmpty()) {
            sql += " AND " + coluna + " >= ?";
            b << inicio;
        }
        sql += " AND " + coluna + " <= ?";
        b << anoMesDA(op.RefFinalDA);
    }

    // The inscription's collection position chosen, or empty for any.
    QString posicaoDA() const
    {
        // An empty answer makes the callers run the single pass 0, without any condition on the
        // inscription; otherwise passes 1 and 2 are run.
        if (!op.ImpDAIndicada || op.OrigemDividaAtiva.isNull())
            return {};
        return op.OrigemDividaAtiva == QChar('A') ? "050" : "060";
    }

    // Whether agreement N of the connection has an overdue open guide.
    bool acordoQualifica(qint32 ligacao, qint64 acordo, bool segunda) const
    {
        // The first pass checks the connection on the agreement itself. The second accepts an
        // agreement whatever connection it carries, and checks the connection further down, on the
        // instalments or invoices.
        QString sql = "SELECT numparcela FROM " + tc("DA_DIVIDAATIVA") + " WHERE num_divativa = ?";
        db::Binds b{acordo};
        if (!segunda) {
            sql += " AND cod_ligacao = ?";
            b << ligacao;
        }
        const db::Rows a = c().query(sql, b);
        if (a.isEmpty())
            return false;
        // An agreement in instalments reaches its guides through DA_PARCELA, one without them
        // through DA_FATURAMENTO. One overdue open guide is enough either way, hence LIMIT 1.
        if (a.front().integer("numparcela") > 0) {
            QString p = "SELECT 1 FROM " + tc("DA_PARCELA") + " dap INNER JOIN " + tc("DA_ESPELHO_CONTA") +
                        " dae ON dae.Cod_ligacao = dap.Cod_ligacao AND dae.TipoCta = dap.TipoCta AND "
                        "dap.Indice = dae.Indice AND dap.Data_proc = dae.Data_proc WHERE dap.Situacao = '0' AND "
                        "dap.Num_DivAtiva = ? AND dae.dt_venc < ? AND dae.valor <> 0 AND dae.situacao = '0'";
            db::Binds pb{acordo, op.vDataBaseEmissao};
            if (segunda) {
                p += " AND dap.cod_ligacao = ?";
                pb << ligacao;
            }
            return c().scalar(p + " LIMIT 1", pb).isValid();
        }
        return c().scalar("SELECT 1 FROM " + tc("DA_FATURAMENTO") + " daf INNER JOIN " + tc("DA_ESPELHO_CONTA") +
                              " dae ON daf.Num_DivAtiva = dae.Num_DivAtiva WHERE daf.cod_ligacao = ? AND "
                              "daf.num_divativa = ? AND daf.situacao IN ('1', 'I') AND dae.dt_venc < ? AND "
                              "dae.valor <> 0 AND dae.situacao = '0' LIMIT 1",
                          {ligacao, acordo, op.vDataBaseEmissao})
            .isValid();
    }

    // The open guides of one listing pass (1 or 2; 0 with no position).
    db::Rows guiasDA(qint32 ligacao, int passada, bool segunda) const
    {
        const QString tabela = tc("DA_ESPELHO_CONTA");
        QString sql = "SELECT d.cod_ligacao, d.data_proc, d.TipoCta, d.Indice, d.dt_venc, d.valor FROM " + tabela +
                      " d WHERE d.cod_ligacao = ? AND d.valor <> 0 AND d.situacao = '0'";
        db::Binds b{ligacao};
        // With a base date of 15 March and guides due on 10 March and 10 April, the second pass
        // returns the March guide only, while the first returns both.
        if (segunda) {
            sql += " AND d.dt_venc < ?";
            b << op.vDataBaseEmissao;
        } else {
            // Once one guide is overdue, every open guide goes, due or not.
            sql += " AND EXISTS (SELECT 1 FROM " + tabela + " o WHERE o.cod_ligacao = d.cod_ligacao AND "
                   "o.dt_venc < ? AND o.valor <> 0 AND o.situacao = '0')";
            b << op.vDataBaseEmissao;
        }
        const QString inscricoes = "SELECT num_divativa FROM " + tc("DA_DIVIDAATIVA") + " WHERE situacao = ?";
        // Pass 1 takes guides that carry the inscription number themselves. Pass 2 takes those
        // with number 0, which are tied to an inscription through their instalment.
        if (passada == 1) {
            sql += (segunda ? " AND d.num_divativa <> 0" : "") + QString(" AND d.num_divativa IN (") + inscricoes + ")";
            b << posicaoDA();
        } else if (passada == 2) {
            sql += " AND d.num_divativa = 0 AND d.cod_ligacao IN (SELECT p.cod_ligacao FROM " + tc("DA_PARCELA") +
                   " p WHERE p.data_proc = d.data_proc AND p.tipocta = d.TipoCta AND p.indice = d.Indice AND "
                   "p.num_divativa IN (" + inscricoes + "))";
            b << posicaoDA();
        }
        // Guides come with the earliest due date first, and the first one listed opens the notice
        // if there is none yet.
        sql += " ORDER BY d.dt_venc, d.data_proc, d.TipoCta, d.Indice";
        return c().query(sql, b);
    }

    // A guide of an active debt (the row's valor, kind and service stay 0).
    void insereGuiaDA(int nota, const db::Row &g)
    {
        // The columns of the guide table are reused for the debt's key: TipoCta goes to Origem,
        // Indice to IndiceReq and the connection to Num_Guia. The order must match the second
        // insert of grava.
        guias << GuiaEnvio{nota, false,
                           {g.text("data_proc").trimmed(), g.integer("TipoCta"), g.integer("Indice"),
                            g.integer("cod_ligacao")}};
        pendentes.insert(notas[nota].ligacao);
    }

    // The summary row of the connection in the panel's work table.
    void resumoDA(qint32 ligacao, int nota, db::Dinheiro total, int maiorDias)
    {
        // Noted even without a work table, because the set also keeps the connection from being
        // gone through again under another order of the file.
        resumidas.insert(ligacao);
        if (op.TabelaResumoReaviso.isEmpty())
            return;
        // The rows are counted once and then numbered in memory, since this send's summaries are
        // not in the table until the end. With 7 rows there, the next ones are 8 and 9.
        if (!linhasResumo)
            linhasResumo = c().scalar("SELECT COUNT(*) FROM " + tc(op.TabelaResumoReaviso)).toInt();
        resumos << ResumoEnvio{nota, ligacao, ++*linhasResumo, total, maiorDias, validade()};
    }

    // The notice fee line charged for this month is marked as active debt.
    void marcaTaxaDA(qint32 ligacao, bool segunda)
    {
        // Called after cobraTaxa, so a fee line added by this send is found and marked too, and is
        // then inserted with the mark already in its text.
        TaxaEnvio &x = taxa(ligacao);
        if (!x.existe)
            return;
        const QString antes = x.complemento;
        // A text that already has "DA" is left alone, which keeps marks from piling up.
        if (antes.contains("DA"))
            return;
        const QString t = antes.trimmed();
        // A short text is kept whole after "DA+". A longer one is cut to its two ends: "01/24
        // 02/24" becomes "DA+01/24a02/24".
        QString marca;
        if (segunda && t.isEmpty())
            marca = u("DÍV. ATIVA");
        else if (t.size() <= 5)
            marca = "DA+" + t;
        else
            marca = "DA+" + t.left(5).trimmed() + "a" + t.right(5).trimmed();
        x.complemento = marca;
        x.marcada = true;
        // The former text goes into the log, as the undo cannot work it out from the mark.
        ctx.envio.ReavisosEnvio.marcas.push_back({ligacao, mesFatura, op.vCodServicoReaviso, antes});
    }

    // The guides of the connection's active debts join its notice of this
    // file or open one; the first pass takes every open guide once one is
    // overdue, the second (connections left without a summary) only the
    // overdue ones, always in a notice of their own.
    void dividaAtiva(const QString &chave, const db::Row &u, const UsuarioReaviso &ur, QVector<LinhaReaviso> &linhas)
    {
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        const bool posicao = !posicaoDA().isEmpty();
        const QVector<int> passadas = posicao ? QVector<int>{1, 2} : QVector<int>{0};
        // A connection already summed up in this file keeps what it got:
        // its guides are in its notice.
        if (resumidas.contains(ligacao))
            return;
        bool resumida = false;
        if (ligacao != 0) {
            QString sql = "SELECT DISTINCT Num_divativa FROM " + tc("DA_Faturamento") + " WHERE cod_ligacao = ? AND "
                          "situacao IN ('1', 'I')";
            db::Binds b{ligacao};
            faixaDA(sql, b, "data_ref");
            bool qualifica = false;
            // One agreement that qualifies is enough, because guiasDA lists by connection and not
            // by agreement.
            for (const db::Row &a : c().query(sql + " ORDER BY Num_divativa", b))
                if (acordoQualifica(ligacao, a.integer("Num_divativa"), false)) {
                    qualifica = true;
                    break;
                }
            if (qualifica) {
                // A notice of this file is joined without asking for minimum counts again, since
                // it already exists. With -1, the first guide must pass the count over the active
                // debts and opens a notice.
                int nota = listaReavisos.value(ligacao, -1);
                db::Dinheiro total;
                int maiorDias = 0;
                for (int passada : passadas)
                    for (const db::Row &g : guiasDA(ligacao, passada, false)) {
                        const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
                        if (nota >= 0) {
                            somaNota(nota, valor);
                        } else {
                            if (!verificaDebitos(ligacao, 0, true))
                                continue;
                            // Needed before novaNota, as the customer may have had no bill to set
                            // the dates in cliente.
                            defineVencimento(ur);
                            nota = novaNota(u, ligacao, valor);
                            cobraTaxa(ligacao);
                        }
                        guiaDA(chave, ligacao, nota, g, total, maiorDias, linhas);
                    }
                // Only a connection with something listed is summed up and marked. Otherwise
                // `resumida` stays false and the second pass gets its turn.
                if (total > db::Dinheiro()) {
                    resumoDA(ligacao, nota, total, maiorDias);
                    marcaTaxaDA(ligacao, false);
                    resumida = true;
                }
                // Left until after the guides, so that the line shows the total with all of them.
                if (nota >= 0 && listouGuia)
                    escreveA17(chave, nota, linhas);
            }
        }
        // Cleared so that the second pass, and the next customer, see only the guides they list
        // themselves.
        listouGuia = false;
        if (resumida)
            return;
        segundaPassagemDA(chave, u, ur, linhas);
    }

    // Set by guiaDA and read by both passes to decide whether an A17 line is due.
    bool listouGuia = false;
    // Connections that have a summary in this send, whether or not its row is written yet.
    QSet<qint32> resumidas;

    void guiaDA(const QString &chave, qint32 ligacao, int nota, const db::Row &g, db::Dinheiro &total, int &maiorDias,
                QVector<LinhaReaviso> &linhas)
    {
        // Shared by both passes. It queues the guide, adds to the caller's running total and puts
        // the A18 line in the order; raising the notice itself has already been done by novaNota
        // or somaNota.
        insereGuiaDA(nota, g);
        const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
        const QDate vence = dataDe(g, "dt_venc");
        total = total + valor;
        maiorDias = std::max<int>(maiorDias, int(op.vDataBaseEmissao.daysTo(vence)));
        listouGuia = true;
        linhas << linhaA18(chave, ligacao, g.text("data_proc").trimmed(), vence, valor);
    }

    void segundaPassagemDA(const QString &chave, const db::Row &u, const UsuarioReaviso &ur,
                           QVector<LinhaReaviso> &linhas)
    {
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        QString sql = "SELECT DISTINCT cod_ligacao, Num_divativa FROM " + tc("DA_Faturamento") +
                      " WHERE situacao IN ('1', 'I') AND cod_ligacao IN (SELECT cod_ligacao FROM " + tc("usuario") +
                      " WHERE cod_ligacao = ? AND situacao = 'A' AND sai_ordem_corte = 'S')";
        db::Binds b{ligacao};
        faixaDA(sql, b, "data_ref");
        // The test on NULL matters: a single NULL in the list would make NOT IN unknown for every
        // connection, and no row would come back.
        if (!op.TabelaResumoReaviso.isEmpty())
            sql += " AND cod_ligacao NOT IN (SELECT valor06 FROM " + tc(op.TabelaResumoReaviso) +
                   " WHERE valor06 IS NOT NULL)";
        const bool posicao = !posicaoDA().isEmpty();
        const QVector<int> passadas = posicao ? QVector<int>{1, 2} : QVector<int>{0};
        qint32 feita = -1;
        int notaEscrita = -1;
        for (const db::Row &a : c().query(sql + " ORDER BY cod_ligacao, Num_divativa", b)) {
            const qint32 lig = qint32(a.integer("cod_ligacao"));
            // (the summaries of this send, not written yet, are in `resumidas`)
            if (lig == feita || resumidas.contains(lig) || !acordoQualifica(lig, a.integer("Num_divativa"), true))
                continue;
            // The query returns one row per agreement, but the guides are listed by connection, so
            // the connection's other agreements must not list them again.
            feita = lig;
            db::Dinheiro total;
            int maiorDias = 0;
            int notaLig = -1;
            bool recusada = false;
            for (int passada : passadas) {
                for (const db::Row &g : guiasDA(lig, passada, true)) {
                    const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
                    if (notaLig < 0) {
                        // Kind 1 skips the minimum counts, so only a term in force can refuse.
                        // That holds for the connection as a whole, which is why both loops are
                        // left.
                        if (!verificaDebitos(lig, 1, false)) {
                            recusada = true;
                            break;
                        }
                        defineVencimento(ur);
                        // The notice is opened without notification data, whatever control 113
                        // says.
                        notaLig = novaNota(u, lig, valor, false);
                        cobraTaxa(lig);
                    } else {
                        somaNota(notaLig, valor);
                    }
                    guiaDA(chave, lig, notaLig, g, total, maiorDias, linhas);
                }
                if (recusada)
                    break;
            }
            if (total > db::Dinheiro()) {
                resumoDA(lig, notaLig, total, maiorDias);
                marcaTaxaDA(lig, true);
            }
            if (notaLig >= 0)
                notaEscrita = notaLig;
        }
        // This notice has no A17 line yet, so escreveA17 adds one, with the total of all its
        // guides.
        if (listouGuia && notaEscrita >= 0)
            escreveA17(chave, notaEscrita, linhas);
        listouGuia = false;
    }
};

// The natures (two-digit sections) of a request type's Tipo_os.
bool temNatureza25(const QString &tipoOS)
{
    const QString t = tipoOS.trimmed();
    if (t == "00")
        return false;
    // Steps by two, so that only whole sections are compared: "1225" has section 25, while "1253"
    // does not, although the digits 2 and 5 stand side by side in it.
    for (qsizetype i = 0; i + 1 < t.size(); i += 2)
        if (t.mid(i, 2) == "25")
            return true;
    return false;
}

} // namespace

void DebitosOrdensCorte(ContextoArquivo &ctx, int &numeroA18)
{
    db::Connection &c = ctx.c;
    for (const LinhaTrabalho &o : ctx.ordens) {
        // Only orders marked in DebitosOrdem get these lines; an order that is not in the map
        // reads as false.
        if (!ctx.envio.DebitosOrdem.value(QString::number(o.numOS) + "/" + o.anoOS))
            continue;
        const QString chave = chaveOrdemReaviso(o);
        const qint64 ano = fixo::ValorNumerico(o.anoOS);
        QVector<LinhaReaviso> linhas;
        // Looks up one bill and adds its A18 line; a bill that is not found gives no line and is
        // not counted.
        auto conta = [&](qint64 ligacao, const QString &dataRef, const std::optional<db::Dinheiro> &valorMotivo) {
            const db::Rows e = c.query("SELECT dt_venc, valor_conta FROM " + tabContas(c, "Espelho_conta") +
                                           " WHERE cod_ligacao = ? AND data_ref = ?",
                                       {ligacao, dataRef});
            if (e.isEmpty())
                return;
            ++numeroA18;
            // The amount recorded with the order's motive goes before the bill's present value;
            // the due date comes from the bill in either case.
            const db::Dinheiro valor = valorMotivo ? *valorMotivo : db::Dinheiro::deVariant(e.front().value("valor_conta"));
            linhas << linhaA18Reaviso(chave, ligacao, dataRef, dataDe(e.front(), "dt_venc"), valor);
        };
        const db::Rows motivos = c.query("SELECT Cod_ligacao, Data_ref, Valor FROM " + tabContas(c, "OrdemCorteMotivo") +
                                             " WHERE Num_os = ? AND Ano_os = ? ORDER BY IndiceTab",
                                         {o.numOS, ano});
        // The motives recorded for the order come first. The request type and the text list are
        // consulted only when there are none.
        if (!motivos.isEmpty()) {
            for (const db::Row &m : motivos)
                conta(m.integer("Cod_ligacao"), m.text("Data_ref").trimmed(), db::Dinheiro::deVariant(m.value("Valor")));
        } else {
            // The type of the request whose order the batch row names.
            const OrdemDoNumero ordem = ordemDoNumero(c, o.numOS, int(ano));
            const QVariant tipoOS = c.scalar(
                "SELECT t.Tipo_os FROM " + tabReq(c, "Requerimento") + " r INNER JOIN " +
                    tabReq(c, "Tipo_requerimento") +
                    " t ON r.tipo_requerimento = t.cod_requerimento WHERE r.num_requerimento = ? AND "
                    "r.data_ref_requerimento = ?",
                {ordem.numRequerimento, ordem.dataRefRequerimento});
            if (!temNatureza25(tipoOS.toString()))
                continue;
            const QString lista = c.scalar("SELECT memo01 FROM " + tabReq(c, "OS_Adicional09") +
                                               " WHERE num_os = ? AND ano_os = ? AND Tipo = 1",
                                           {o.numOS, ano})
                                      .toString()
                                      .trimmed();
            // Every '*' starts an item. In "* 00123 032024" the twelve characters from the second
            // place after the star give connection 123 and month "202403".
            for (qsizetype p = lista.indexOf('*'); p >= 0; p = lista.indexOf('*', p + 1)) {
                const QString item = lista.mid(p + 2, 12);
                const QString ligacao = item.left(5);
                // A star that is not followed by a five-digit connection is passed over, and the
                // search goes on at the next star.
                if (ligacao.size() != 5 || !fixo::Numerico(ligacao))
                    continue;
                conta(ligacao.toLongLong(), item.mid(8, 4) + item.mid(6, 2), std::nullopt);
            }
        }
        escreveLinhasReaviso(ctx, linhas);
    }
}

void Gera_ReavisoDebitos(ContextoArquivo &ctx)
{
    const OpcoesReaviso &op = ctx.envio.Reaviso;
    // Emptied before anything is charged, so that the log never mixes this send with the one
    // before.
    ctx.envio.ReavisosEnvio = {};
    PassoReaviso p(ctx, op);
    if (op.ReavisoDebitos && !ctx.ordens.isEmpty()) {
        // "12/2024" gives "202412", and the fee then goes to the bill of "202501". The date made
        // from it serves both to refuse an invalid month and to step over the end of the year.
        p.dataProc = op.vMesReferencia.mid(3, 4) + op.vMesReferencia.left(2);
        const QDate mes = QDate::fromString(p.dataProc + "01", "yyyyMMdd");
        if (!mes.isValid())
            throw std::runtime_error(u("Mês de referência do reaviso de débitos inválido.").toStdString());
        p.mesFatura = mes.addMonths(1).toString("yyyyMM");
        p.controle113 = controleContas(113);
        p.controle148 = controleContas(148) == "SIM";
        p.controle181 = std::max(0, controleContas(181).toInt());
        p.controle192 = controleContas(192) == "S";
        p.hoje = QDate::currentDate();
        // Read once, so that all the notices of the send carry the same issue time.
        p.agora = QDateTime::currentDateTime();
        // Decides how grava writes: one update for each growth when the trigger exists, else the
        // total in a single step.
        p.gatilho = ctx.c.triggerExists("TGR_SEQCONTA_CONTAARRASTE_2");
        const QString gatilhoSeq = estado().TriggerSeqConta.trimmed().toUpper();
        p.ficha = op.ComPagto && op.Controle17 != 0 && !gatilhoSeq.isEmpty() && gatilhoSeq != "N";
        ctx.mostra(u("Gerando reaviso de débitos..."));
        // The orders' customers, read once for the whole send.
        QVector<qint64> nums;
        // The query selects by order number only, and a number can come back in another year. The
        // rows are therefore filed under number and year, and the loop below picks those of the
        // right order.
        for (const LinhaTrabalho &o : ctx.ordens)
            nums << o.numOS;
        QHash<QString, db::Rows> usuarios;
        for (const db::Row &us : LinhasEmLotes(
                 ctx.c,
                 "SELECT os.num_os AS reaviso_num_os, os.ano_os AS reaviso_ano_os, u.Cod_ligacao, u.dv_ligacao, "
                 "u.sai_ordem_corte, u.situacao, u.quadrante_zona, u.sub_quadrante_rota, u.setor, u.quadra, "
                 "u.vencimento, u.cod_banco, u.cod_agencia, u.nome, u.Doc_RG, u.Doc_CIC, u.Doc_CNPJ FROM " + tabReq(ctx.c, "OS") + " os INNER JOIN " +
                     tabReq(ctx.c, "Requerimento") +
                     " r ON r.num_requerimento = os.num_requerimento AND r.data_ref_requerimento = "
                     "os.data_ref_requerimento INNER JOIN " + tabContas(ctx.c, "Usuario") +
                     " u ON u.Cod_ligacao = r.Cod_ligacao WHERE os.num_os IN (%1) ORDER BY u.Cod_ligacao NULLS FIRST",
                 nums)) {
            usuarios[ChaveNumAnoColetor(us.integer("reaviso_num_os"), us.integer("reaviso_ano_os"))] << us;
            if (us.text("sai_ordem_corte").trimmed() == "S" && us.text("situacao").trimmed() == "A")
                p.ligacoes << us.integer("cod_ligacao");
        }
        // Given its full size beforehand: the trigger steps keep pointers to these inner vectors,
        // and a growing outer vector would move them.
        QVector<QVector<LinhaReaviso>> porOrdem(ctx.ordens.size());
        for (qsizetype i = 0; i < ctx.ordens.size(); ++i) {
            const LinhaTrabalho &o = ctx.ordens[i];
            for (const db::Row &us : usuarios.value(ChaveNumAnoColetor(o.numOS, fixo::ValorNumerico(o.anoOS))))
                p.cliente(chaveOrdemReaviso(o), us, porOrdem[i]);
        }
        // Has to come after the last customer, as a later order can still raise a notice made by
        // an earlier one.
        p.concluiEnvio(porOrdem);
    }
    // Outside the condition, so the debts of the cutting orders are written even when no notices
    // were asked for.
    DebitosOrdensCorte(ctx, p.numeroA18);
}

void DesfazReavisosEnvio(db::Connection &c, int, int numArq, const QString &dataProcArq)
{
    EnvioColetor &e = estado().Coletor;
    // The log covers only the latest send made by this running program. For another file number or
    // date nothing is touched.
    if (e.NumArqColetor != numArq || e.DataProcArqColetor != dataProcArq)
        return;
    // The guides go before the notice they belong to, both by the full key that was logged.
    for (const ReavisosDoEnvio::Nota &n : e.ReavisosEnvio.notas) {
        const db::Binds chave{n.ligacao, n.dataProc, n.tipo, n.indice};
        c.exec("DELETE FROM " + tabContas(c, "ContaArraste_Guias") +
                   " WHERE Cod_ligacao = ? AND Data_Proc = ? AND Tipo = ? AND Indice = ?",
               chave);
        c.exec("DELETE FROM " + tabContas(c, "ContaArraste") +
                   " WHERE Cod_Ligacao = ? AND data_proc = ? AND tipo = ? AND Indice = ?",
               chave);
    }
    // Taken backwards, so that a line marked more than once ends with the text it had before the
    // first mark.
    for (auto m = e.ReavisosEnvio.marcas.crbegin(); m != e.ReavisosEnvio.marcas.crend(); ++m)
        c.exec("UPDATE " + tabContas(c, "leitura_e_outros") +
                   " SET complemento = ? WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?",
               {m->complemento, m->ligacao, m->dataRef, m->servico});
    // Last charge first: the line a send added is gone once its first charge is taken back.
    for (auto t = e.ReavisosEnvio.taxas.crbegin(); t != e.ReavisosEnvio.taxas.crend(); ++t) {
        const QString onde = " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?";
        // Takes back the logged amount instead of restoring an old value, so charges made by
        // others in the meantime stay. Two charges of 5.00 on a new line go from 10.00 to 5.00 and
        // then to 0.
        c.exec("UPDATE " + tabContas(c, "leitura_e_outros") + " SET valor = ROUND(valor - ?, 4)" + onde,
               {t->valor.paraBanco(), t->ligacao, t->dataRef, t->servico});
        // Only a line that the send itself added is deleted, and only if nothing else is left on
        // it.
        if (t->novo)
            c.exec("DELETE FROM " + tabContas(c, "leitura_e_outros") + onde + " AND valor = 0",
                   {t->ligacao, t->dataRef, t->servico});
    }
    // Emptied so that a second call for the same file subtracts nothing again.
    e.ReavisosEnvio = {};
}

// Hooks the two entry points into the collector's tables: the writer under the debt slot, and the
// undo for a send that is taken back. Until it has been called, neither is registered.
void RegistraEscritoresReaviso()
{
    RegistraEscritorColetor(SlotDebitos, Gera_ReavisoDebitos);
    RegistraDesfazEnvioColetor(DesfazReavisosEnvio);
}

} // namespace rq::coletor
