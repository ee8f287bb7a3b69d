/*
 * Turns typed search text into LIKE patterns and into SQL fragments that are appended to a WHERE
 * clause. A Padrao carries the escaped pattern and its literal prefix; CondicaoLike passes both to
 * the dialect, which writes the condition. Values go into the caller's Binds in the order their
 * marks appear, so the fragments must be joined in the order they were built.
 */
#include "search/padrao.h"
#include "platform/db/dialeto.h"

#include <QRegularExpression>

namespace rq::search {

QString TextoInvalido(const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const bool par = c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        if (par) {
            ++i;
            continue;
        }
        if (c.unicode() == 0 || c.isSurrogate())
            return QString::fromUtf8("O texto informado contém caracteres inválidos. Verifique...!");
    }
    return {};
}

Padrao PadraoPrefixo(const QString &texto)
{
    return {db::escapeLike(texto) + "%", texto};
}

Padrao PadraoExato(const QString &texto)
{
    return {db::escapeLike(texto), texto};
}

Padrao PadraoSufixo(const QString &texto)
{
    // The pattern opens with a wild card, so there is no literal prefix to offer.
    return {"%" + db::escapeLike(texto), QString()};
}

// Typed "12%4 7" gives like "12_4%" in the fixed mode, which stops at the blank, and "12%4 7%"
// with qualquerPosicao; prefixo is "12" in both, since it stops growing at the first wild card.
Padrao PadraoHidrometro(const QString &texto, bool qualquerPosicao)
{
    Padrao p;
    bool curinga = false;
    const QString fonte = qualquerPosicao ? texto : texto.left(15);
    for (QChar c : fonte) {
        if (!qualquerPosicao && c.isSpace())
            break;
        if (c == '%') {
            p.like += qualquerPosicao ? "%" : "_";
            curinga = true;
            continue;
        }
        p.like += db::escapeLike(QString(c));
        if (!curinga)
            p.prefixo += c;
    }
    p.like += "%";
    return p;
}

QString CondicaoLike(const db::Dialect &d, const QString &expr, const Padrao &p, db::Binds &binds)
{
    return " AND " + d.ciLikePrefix(expr, p.like, p.prefixo, binds);
}

QList<qint64> CodigosMunicipio(const QString &lista)
{
    QList<qint64> out;
    static const QRegularExpression numero("\\d+");
    auto it = numero.globalMatch(lista);
    while (it.hasNext())
        out << it.next().captured().toLongLong();
    return out;
}

QString ListaIn(const QList<qint64> &codigos, db::Binds &binds)
{
    // "IN ()" is not valid in PostgreSQL, while a comparison with NULL is never true, so no row
    // passes.
    if (codigos.isEmpty())
        return " IN (NULL)";
    QStringList marcas;
    for (qint64 c : codigos) {
        marcas << "?";
        binds << c;
    }
    return " IN (" + marcas.join(", ") + ")";
}

QString Filtro::situacao(db::Binds &binds) const
{
    QString sql;
    if (ocultaZ)
        // A customer without a situation is neither 'Z' nor cancelled: listed.
        sql += " AND COALESCE(UPPER(usuario.situacao), '') <> 'Z'";
    if (restringe)
        sql += " AND usuario.end_imo IN (SELECT l.cod_logradouro FROM logradouro l INNER JOIN bairro b ON "
               "l.cod_bairro = b.cod_bairro INNER JOIN localidade loc ON b.cod_localidade = loc.cod_localidade "
               "WHERE loc.cod_municipio" +
               ListaIn(municipios, binds) + ")";
    return sql;
}

QString Filtro::cancelados() const
{
    return ocultaCancelados ? QString(" AND COALESCE(UPPER(usuario.situacao), '') <> 'C'") : QString();
}

} // namespace rq::search
