/*
 * Passes the operator's identity between programs as fixed-width text, works out the months that
 * follow the last closed one, and lists municipality codes. A text given to defineEntregaOperador
 * takes precedence over the clipboard until limpaEntregaOperador drops it.
 */
#include "shell/inicio.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QStringList>
#include <optional>

namespace rq {

namespace {
// An optional tells an empty text that was given from none given; the empty one still keeps the
// clipboard from being read.
std::optional<QString> gEntrega;

QDate primeiroDia(const QString &anoMes)
{
    const QString t = anoMes.trimmed();
    if (t.size() != 6)
        return {};
    for (QChar c : t)
        if (!c.isDigit())
            return {};
    // A month such as "13" passes the digit test but gives an invalid date, which the callers turn
    // into "".
    return QDate(t.left(4).toInt(), t.right(2).toInt(), 1);
}
} // namespace

void defineEntregaOperador(const QString &texto) { gEntrega = texto; }
void limpaEntregaOperador() { gEntrega.reset(); }

QString LeEntregaOperador()
{
    if (gEntrega)
        return *gEntrega;
    QClipboard *c = QGuiApplication::clipboard();
    if (!c)
        return {};
    const QString t = c->text();
    c->clear();
    return t;
}

QString MontaEntregaOperador(const QString &nome, const QString &identificador, const QStringList &menus)
{
    // Each field is cut as well as padded, so a long name can't shift the identifier out of its
    // column.
    QString t = nome.left(kNomeEntregaOperador).leftJustified(kNomeEntregaOperador, ' ') +
                identificador.left(10).leftJustified(10, ' ');
    for (const QString &m : menus)
        t += m.left(50).leftJustified(50, ' ');
    return t;
}

QString MesProcessamento(const QString &dataUltFech)
{
    const QDate d = primeiroDia(dataUltFech);
    // From the first of a month, 35 days always end in the next month: "202401" gives 5 February,
    // so "02/2024".
    return d.isValid() ? d.addDays(35).toString("MM/yyyy") : QString();
}

QString MesReferencia(const QString &dataUltFech)
{
    const QDate d = primeiroDia(dataUltFech);
    return d.isValid() ? d.addMonths(1).toString("yyyyMM") : QString();
}

QString Busca_MunicipiosOperador(int modo)
{
    QStringList codigos;
    Protecao p;
    const bool ok = p([&] {
        codigos.clear();
        Estado &e = estado();
        if (!e.Conexao_Contas || !e.Conexao_Contas->isOpen())
            throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
        db::Connection &c = *e.Conexao_Contas;
        const db::Rows r = modo == 0
            ? c.query("SELECT DISTINCT Cod_municipio FROM Municipio ORDER BY Cod_municipio")
            : c.query("SELECT Cod_municipio FROM Municipio_operador WHERE " +
                          c.dialect().ciEquals("TRIM(Identificador)", "?") + " ORDER BY Cod_municipio",
                      {e.Identificador_Operador.trimmed()});
        // Codes are padded to four digits: 37 becomes "0037".
        for (const db::Row &l : r)
            codigos << QString("%1").arg(l.integer("Cod_municipio"), 4, 10, QChar('0'));
    });
    return ok ? codigos.join(", ") : QString();
}

} // namespace rq
