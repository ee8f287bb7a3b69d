#pragma once
// The entries of the customer additional-data lists that the request and
// closing windows share with their pickers: an agreement (final deadline,
// description, code) and a network or branch material (description, code).
// The code is read from its fixed position to the end, so codes with more
// digits than the layout's read back whole.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq {

// "dd/mm/yy", a blank, then the agreement item: 52 characters for codes up
// to 999.
QString EntradaConvenio(const QDate &prazo, const QString &item);
// The agreement picker's item: the description cut and padded to 20, 20
// blanks, the code as "000".
QString ItemConvenio(const QString &descricao, qint64 codigo);
// The code of an entry or of an item; none when there is none.
std::optional<qint64> CodigoEntradaConvenio(const QString &entrada);
std::optional<qint64> CodigoItemConvenio(const QString &item);
// The deadline of an entry ("dd/mm/yy" read as 20yy); invalid when none.
QDate PrazoEntradaConvenio(const QString &entrada);
// The agreements as a registration change stores them: per entry its
// "dd/mm/yy", the code as "000" and "#". Read back as {deadline, code} texts.
QString GuardaConvenios(const QStringList &entradas);
QVector<QStringList> LeConveniosGuardados(const QString &valor);

// The material entry of the callers' six combos: the description trimmed,
// cut and padded to 30, then the code as "00".
QString EntradaMaterial(const QString &descricao, qint64 codigo);
std::optional<qint64> CodigoEntradaMaterial(const QString &entrada);

} // namespace rq
