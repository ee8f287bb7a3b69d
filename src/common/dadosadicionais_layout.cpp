/*
 * Reads the definitions of a customer's extra fields from DadosAdicionaisUsuarioLayout and turns
 * stored values into text or yes/no. Layout and LayoutDoCampo share one column list and one row
 * reader, so a row gives the same CampoLayout through either. A column name cannot be bound as a
 * parameter, so ColunaValida is the test to pass before a name is joined into SQL.
 */
#include "common/dadosadicionais_layout.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QRegularExpression>
#include <QTime>

namespace rq::dadosadic {

namespace {

CampoLayout campoDaLinha(const db::Row &r)
{
    // Null turns into one blank, while a stored blank text is trimmed to empty, so the two stay
    // distinct.
    auto ouBranco = [&](const char *col) { return r.isNull(col) ? QString(" ") : r.text(col).trimmed(); };
    CampoLayout l;
    l.campo = r.text("Campo").trimmed();
    l.titulo = ouBranco("TituloCampo");
    l.tipo = ouBranco("TipoDados");
    // ItensOpcao gives one empty item for an empty text, so this flag is what marks a field
    // without a list.
    l.itensNulo = r.isNull("ItensCaixaOpcao");
    l.itens = r.text("ItensCaixaOpcao");
    l.editavel = r.text("Editavel").trimmed();
    l.aceitaDupl = r.text("AceitaVlrDupl").trimmed();
    l.tamanho = int(r.integer("Tamanho"));
    return l;
}

QString colunasDA(const db::Connection &c, const QString &banco)
{
    return "SELECT Campo, TituloCampo, TipoDados, ItensCaixaOpcao, Editavel, AceitaVlrDupl, Tamanho FROM " +
           c.tableName(banco, "DadosAdicionaisUsuarioLayout") + " ";
}

bool ehIdentificadorDA(const QString &nome)
{
    static const QRegularExpression ok("^[A-Za-z_][A-Za-z0-9_]*$");
    return ok.match(nome).hasMatch();
}

} // namespace

QVector<CampoLayout> Layout(db::Connection &c)
{
    QVector<CampoLayout> out;
    for (const db::Row &r : c.query(colunasDA(c, {}) + "ORDER BY OrdemVisualizacao ASC, Indice"))
        out << campoDaLinha(r);
    return out;
}

std::optional<CampoLayout> LayoutDoCampo(db::Connection &c, const QString &campo, const QString &banco)
{
    // Where rows share a name, the one with the lowest Indice wins.
    const db::Rows r = c.query(colunasDA(c, banco) + "WHERE " + c.dialect().upper("TRIM(Campo)") +
                                   " = ? ORDER BY Indice LIMIT 1",
                               {campo.trimmed().toUpper()});
    if (r.isEmpty())
        return std::nullopt;
    return campoDaLinha(r.front());
}

bool ColunaValida(db::Connection &c, const QString &campo, const QString &banco)
{
    const QString n = campo.trimmed();
    // The name test comes first, so an ill-formed name never gets to the column lookup.
    return ehIdentificadorDA(n) && c.columnExists("DADOSADICIONAISUSUARIO", n, banco);
}

QStringList ItensOpcao(const QString &itens)
{
    QStringList out;
    QString atual;
    for (int i = 0; i < itens.size(); ++i) {
        const QChar ch = itens.at(i);
        if (ch == ';') {
            out << atual;
            atual.clear();
            // One blank is dropped per ";": "A; B;C" gives A, B and C, while "A;" ends in an empty
            // item.
            if (i + 1 < itens.size() && itens.at(i + 1) == ' ')
                ++i;
        } else {
            atual += ch;
        }
    }
    out << atual;
    return out;
}

bool SimNaoVerdadeiro(const QVariant &v)
{
    const QString t = v.toString().trimmed().toUpper();
    // Any other text counts as true, such as "S" or "-1".
    return !(v.isNull() || t.isEmpty() || t == "0" || t == "N" || t == "FALSE");
}

QString TextoValor(const db::Row &r, const QString &coluna)
{
    const QVariant v = r.value(coluna);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        // The old server's day zero carries a time only ("00:00:00" when none).
        const QDateTime d = v.toDateTime();
        if (d.date() == QDate(1899, 12, 30))
            return d.toString("HH:mm:ss");
        return d.toString(d.time() == QTime(0, 0) ? "dd/MM/yyyy" : "dd/MM/yyyy HH:mm:ss");
    }
    return r.text(coluna).trimmed();
}

} // namespace rq::dadosadic
