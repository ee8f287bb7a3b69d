/*
 * Checks a new value of an additional field and reports, through flags, whether it is missing a
 * field, not a number, or held already under another Cod_ligacao. The overload that takes a field
 * name looks up its layout and hands over to the one that takes a CampoLayout. That one picks a
 * comparison by field type and counts matching rows; nothing is written.
 */
#include "requests/registration/dadosadicionais.h"

#include "common/utf8.h"
#include "requests/registration/altcad.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rq::dadosadic {

namespace {

// QDateTime::fromString must match the whole text, so the longer formats come first: "05/03/2024
// 14:30" fails the one with seconds and parses with the second. Text that fits none is returned
// unchanged and bound as text.
QVariant dataDigitadaDA(const QString &t)
{
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return t;
}

} // namespace

bool TemDelimitador(const QString &valor)
{
    return valor.contains('$') || valor.contains('}');
}

QString TextoDuplicado(const QString &titulo)
{
    return u("Valor inserido no campo ") + titulo.trimmed() + u(" já existe no cadastro de usuários!");
}

Validacao ValidaDadoAdicional(db::Connection &c, const QString &campo, const QString &valor, qint64 codLigacao)
{
    const std::optional<CampoLayout> l = LayoutDoCampo(c, campo);
    if (!l) {
        Validacao v;
        v.semCampo = true;
        return v;
    }
    return ValidaDadoAdicional(c, *l, valor, codLigacao);
}

Validacao ValidaDadoAdicional(db::Connection &c, const CampoLayout &l, const QString &valor, qint64 codLigacao,
                              const QString &banco)
{
    Validacao v;
    const QString coluna = l.campo.trimmed();
    // The column name is joined into the SQL, where a bound parameter can't stand, so this test
    // must precede every query.
    if (!ColunaValida(c, coluna, banco)) {
        v.semCampo = true;
        return v;
    }
    // Just "N" asks for the lookup; any other content, even empty, accepts the value here.
    if (l.aceitaDupl != "N")
        return v;
    const db::Dialect &d = c.dialect();
    const QString tipo = l.tipo;
    const QString tabela = c.tableName(banco, "DadosAdicionaisUsuario");
    QString t = valor.trimmed();
    QString expr;
    QVariant bind;
    if (tipo == "Texto" || tipo == u("Caixa Opção")) {
        if (t.isEmpty())
            return v;
        expr = d.fold("TRIM(" + coluna + ")") + " = " + d.fold("?");
        bind = t;
    } else if (tipo == "Memorando") {
        if (t.isEmpty())
            return v;
        expr = d.fold("TRIM(" + d.castText(coluna) + ")") + " = " + d.fold("?");
        bind = t;
    } else if (tipo == "Data/Hora") {
        if (t.isEmpty())
            return v;
        expr = coluna + " = ?";
        bind = dataDigitadaDA(t);
    } else if (tipo == u("Sim/Não")) {
        // Compared as the stored flag, whatever the column's type.
        const bool sim = t == altcad::kMarcado;
        v.duplicado = c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE Cod_ligacao <> ? AND " +
                                   d.castText(coluna) + " IN (?, ?)",
                               {codLigacao, sim ? "1" : "0", sim ? "S" : "N"}, 0)
                          .toLongLong() > 0;
        return v;
    } else {
        // A blank number counts as "0", and "0" is not looked up, so many connections may share
        // it.
        if (tipo == u("Número") && t.isEmpty())
            t = "0";
        if (t == "0")
            return v;
        static const QRegularExpression numero("^[+-]?\\d+([.,]\\d+)?$");
        if (!numero.match(t).hasMatch()) {
            v.naoNumerico = tipo == u("Número");
            // No number can equal it: nothing to look up.
            return v;
        }
        // The text is bound with a point as separator: "1,5" goes as "1.5" and is cast by the
        // database.
        expr = coluna + " = CAST(? AS NUMERIC)";
        bind = QString(t).replace(',', '.');
    }
    v.duplicado = c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE Cod_ligacao <> ? AND " + expr,
                           {codLigacao, bind}, 0)
                      .toLongLong() > 0;
    return v;
}

} // namespace rq::dadosadic
