/*
 * Compares a value that is still text with the type its column declares in the schema model, and
 * answers with the reason it does not fit or an empty string. The lookups by name go through
 * ColunaDoModelo, and a column it cannot find is treated as having no limits. Text is measured by
 * length, decimals by their integer digits, and integers against a range chosen from the type.
 * Nothing here changes the database or keeps state between calls.
 */
#include "schema/valor_coluna.h"

#include <QRegularExpression>
#include <limits>

namespace schema {

namespace {

struct Faixa {
    qint64 min, max;
};

// False means the type has no integer range, and f is then left untouched. An Identity is 64 bits
// wide when its tamanho says 64, otherwise 32.
bool vcFaixaInteira(const Tipo &t, Faixa &f)
{
    switch (t.kind) {
    case Kind::TinyInt: f = {0, 255}; return true;
    case Kind::SmallInt: f = {-32768, 32767}; return true;
    case Kind::Int: f = {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}; return true;
    case Kind::Identity:
        f = t.tamanho == 64 ? Faixa{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}
                            : Faixa{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
        return true;
    case Kind::BigInt: f = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}; return true;
    case Kind::Bit: f = {0, 1}; return true;
    default: return false;
    }
}

QString vcNumeric(const Tipo &t, const QString &v)
{
    static const QRegularExpression numero("^[+-]?(\\d*)(?:[.,](\\d*))?$");
    const QRegularExpressionMatch m = numero.match(v);
    // Both halves of the pattern are optional, so "+" or "," alone would match; a digit is
    // required on at least one side.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return QString::fromUtf8("não numérico");
    QString inteiros = m.captured(1);
    while (inteiros.startsWith('0'))
        inteiros.remove(0, 1);
    // Leading zeros are already gone, so with tamanho 10 and escala 2 the value "000123,45" counts
    // 3 digits against a limit of 8. The number of decimals is not tested.
    if (inteiros.size() > t.tamanho - t.escala)
        return QString("com mais de %1 algarismos inteiros").arg(t.tamanho - t.escala);
    return {};
}

} // namespace

const Coluna *ColunaDoModelo(Banco banco, const QString &tabela, const QString &coluna)
{
    const Tabela *t = registro().busca(banco, tabela);
    return t ? t->coluna(coluna) : nullptr;
}

QString ForaDaColuna(const Coluna &col, const QString &valor)
{
    const Tipo &t = col.tipo;
    switch (t.kind) {
    case Kind::Char:
    case Kind::VarChar:
        return t.tamanho > 0 && valor.size() > t.tamanho ? QString("maior que %1 caracteres").arg(t.tamanho)
                                                          : QString();
    case Kind::Numeric: {
        const QString v = valor.trimmed();
        return v.isEmpty() ? QString() : vcNumeric(t, v);
    }
    case Kind::Float: {
        const QString v = valor.trimmed();
        bool ok = v.isEmpty();
        if (!ok)
            QString(v).replace(',', '.').toDouble(&ok);
        return ok ? QString() : QString::fromUtf8("não numérico");
    }
    default:
        break;
    }
    Faixa f{};
    if (!vcFaixaInteira(t, f))
        return {};
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return {};
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    static const QRegularExpression inteiro("^[+-]?\\d+$");
    // toLongLong fails both for "12a" and for a number beyond 64 bits. The pattern separates them:
    // twenty nines are digits, so they go on to the range message.
    if (!ok && !inteiro.match(v).hasMatch())
        return QString::fromUtf8("não numérico");
    if (!ok || n < f.min || n > f.max)
        return QString("fora da faixa %1 a %2").arg(f.min).arg(f.max);
    return {};
}

QString ForaDaColuna(Banco banco, const QString &tabela, const QString &coluna, const QString &valor)
{
    const Coluna *c = ColunaDoModelo(banco, tabela, coluna);
    return c ? ForaDaColuna(*c, valor) : QString();
}

bool ColunaDeTexto(Banco banco, const QString &tabela, const QString &coluna)
{
    const Coluna *c = ColunaDoModelo(banco, tabela, coluna);
    return c && (c->tipo.kind == Kind::Char || c->tipo.kind == Kind::VarChar);
}

QString CortadoParaColuna(Banco banco, const QString &tabela, const QString &coluna, const QString &valor)
{
    const Coluna *c = ColunaDoModelo(banco, tabela, coluna);
    // ColunaDeTexto is false for an unknown column, and the short circuit then keeps the null c
    // from being read.
    if (!ColunaDeTexto(banco, tabela, coluna) || c->tipo.tamanho <= 0)
        return valor;
    return valor.left(c->tipo.tamanho);
}

} // namespace schema
