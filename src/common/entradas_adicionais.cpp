/*
 * Builds the list entries for agreements and materials and reads code and deadline back from fixed
 * positions. The writers pad whatever stands before the code, because the readers cut by position
 * and look for no separator.
 */
#include "common/entradas_adicionais.h"
#include "common/camposfixos.h"

namespace rq {

namespace {

using fixo::Tipo;

const fixo::Layout kItemConvenio = {{1, 20}, {21, 20}, {41, 3, Tipo::Numero}};
const fixo::Layout kEntradaMaterial = {{1, 30}, {31, 2, Tipo::Numero}};

// The digits from `posicao` (from 0) to the end.
std::optional<qint64> codigoDesde(const QString &texto, int posicao)
{
    // Positions here count from 0 and those of the layouts from 1, so column 41 is read from 40. A
    // blank, non-digit or overflowing code gives none.
    const QString c = texto.mid(posicao).trimmed();
    bool ok = !c.isEmpty();
    for (const QChar ch : c)
        ok = ok && ch >= '0' && ch <= '9';
    const qint64 v = ok ? c.toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString numeroLargo(qint64 codigo, int largura)
{
    return QString::number(codigo).rightJustified(largura, '0');
}

} // namespace

QString ItemConvenio(const QString &descricao, qint64 codigo)
{
    // The layout's three-place code is cut off and the real one appended, so 7 ends as "007" and
    // 1234 keeps its four digits.
    return fixo::escreve(kItemConvenio, {descricao.trimmed(), QString(), "0"}).chopped(3) + numeroLargo(codigo, 3);
}

QString EntradaConvenio(const QDate &prazo, const QString &item)
{
    // A missing deadline keeps its eight places, so the code stays where it is read.
    return prazo.toString("dd/MM/yy").leftJustified(8) + " " + item;
}

std::optional<qint64> CodigoItemConvenio(const QString &item) { return codigoDesde(item, 40); }
// 49 is the 8 places of the date, 1 blank and the 40 characters before the item's code.
std::optional<qint64> CodigoEntradaConvenio(const QString &entrada) { return codigoDesde(entrada, 49); }

QDate PrazoEntradaConvenio(const QString &entrada)
{
    // The deadlines are of this century ("29/02/00" is a day of 2000).
    const QString t = entrada.left(8);
    if (t.size() != 8 || t[2] != '/' || t[5] != '/')
        return {};
    bool okD = false, okM = false, okA = false;
    const int dia = t.left(2).toInt(&okD), mes = t.mid(3, 2).toInt(&okM), ano = t.mid(6, 2).toInt(&okA);
    // A day that does not exist, such as "31/02/24", gives an invalid date.
    return okD && okM && okA ? QDate(2000 + ano, mes, dia) : QDate();
}

QString EntradaMaterial(const QString &descricao, qint64 codigo)
{
    return fixo::escreve(kEntradaMaterial, {descricao.trimmed(), "0"}).chopped(2) + numeroLargo(codigo, 2);
}

std::optional<qint64> CodigoEntradaMaterial(const QString &entrada) { return codigoDesde(entrada, 30); }

} // namespace rq
