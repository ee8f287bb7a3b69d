/*
 * Finds the request behind a line chosen in the request search. The tab decides the expected line
 * length and where the key sits; porPosicaoRR reads a request key straight from the line, while
 * connection and work orders are first looked up by number and year to get theirs. Both ways end
 * in requerimentoRR. reconhecida tells that the text had the form of a line, requerimento that the
 * row was also found, so a caller can tell the two failures apart.
 */
#include "search/retorno_requerimento.h"

#include "search/busca_requerimento.h"

namespace rq::search {

namespace {

// Characters `de` to `ate` (from 1) of the untrimmed line, trimmed; empty
// unless they are digits only.
QString campoNumericoRR(const QString &linha, int de, int ate)
{
    const QString t = linha.mid(de - 1, ate - de + 1).trimmed();
    for (QChar ch : t)
        if (!ch.isDigit())
            return {};
    return t;
}

std::optional<db::Row> requerimentoRR(db::Connection &req, const QVariant &numero, const QString &ref)
{
    const db::Rows r = req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {numero, ref.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

// Number, month and year at fixed places of a request line.
EscolhaRequerimento porPosicaoRR(db::Connection &req, const QString &linha, int num, int mes, int ano)
{
    EscolhaRequerimento e;
    // With num 29, mes 35 and ano 37, "000123", "01" and "2024" give number 123 and reference
    // "202401", the yyyymm form the table is queried with. Month and year must fill their fields,
    // while the number may be padded with blanks.
    const QString n = campoNumericoRR(linha, num, num + 5), m = campoNumericoRR(linha, mes, mes + 1),
                  a = campoNumericoRR(linha, ano, ano + 3);
    if (n.isEmpty() || m.size() != 2 || a.size() != 4)
        return e;
    e.reconhecida = true;
    e.requerimento = requerimentoRR(req, n.toLongLong(), a + m);
    return e;
}

} // namespace

EscolhaRequerimento RequerimentoDaLinha(db::Connection &req, int aba, const QString &linha)
{
    const int aparada = int(linha.trimmed().size());
    switch (aba) {
    case AbaReqNumero:
        return linha.size() == 42 ? porPosicaoRR(req, linha, 29, 35, 37) : EscolhaRequerimento{};
    case AbaReqNome:
    case AbaReqMapa:
        return aparada == 42 ? porPosicaoRR(req, linha, 29, 35, 37) : EscolhaRequerimento{};
    case AbaReqEndereco:
    case AbaReqEnderecoServico:
        return aparada == 85 ? porPosicaoRR(req, linha, 72, 78, 80) : EscolhaRequerimento{};
    case AbaReqHidrometro:
        return aparada == 65 ? porPosicaoRR(req, linha, 52, 58, 60) : EscolhaRequerimento{};
    case AbaReqPedido:
    case AbaReqOS: {
        // Number and year sit at 29-34 and 35-38 on both kinds of line, so 38 characters are the
        // least that can hold them.
        EscolhaRequerimento e;
        if (aba == AbaReqPedido ? aparada != 40 : aparada < 38)
            return e;
        const QString n = campoNumericoRR(linha, 29, 34), a = campoNumericoRR(linha, 35, 38);
        if (n.isEmpty() || a.isEmpty()) {
            e.osInvalida = aba == AbaReqOS;
            return e;
        }
        // Set before the query: a line whose order is gone still counts as recognised, only
        // without a request.
        e.reconhecida = true;
        const db::Rows r =
            aba == AbaReqPedido
                ? req.query("SELECT num_requerimento, data_ref_requerimento FROM Pedido_Ligacao "
                            "WHERE num_pedido = ? AND ano_pedido = ?",
                            {n.toLongLong(), a.toInt()})
                : req.query("SELECT num_requerimento, data_ref_requerimento FROM OS WHERE num_os = ? AND ano_os = ?",
                            {n.toLongLong(), a.toInt()});
        if (!r.isEmpty())
            e.requerimento =
                requerimentoRR(req, r.front().value("num_requerimento"), r.front().text("data_ref_requerimento"));
        return e;
    }
    default:
        return {};
    }
}

QString NumeroRequerimentoMascara(const db::Row &r)
{
    const QString ref = r.text("data_ref_requerimento").trimmed();
    return QString("%1.%2%3-%4")
        .arg(r.integer("num_requerimento"), 6, 10, QChar('0'))
        .arg(ref.mid(4, 2), ref.left(4))
        .arg(r.text("dv_requerimento").trimmed());
}

} // namespace rq::search
