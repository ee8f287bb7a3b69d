/*
 * Writes and reads back two address texts: the one-line street entry, whose code is found by its
 * last separator, and the free address, whose fields sit at fixed positions. Both are laid out by
 * the tables below, so a changed width moves what the readers expect.
 */
#include "common/enderecos.h"
#include "common/camposfixos.h"

namespace rq {

namespace {

using fixo::Tipo;

// Pairs of start (from 1) and width. They add up to 77 characters, and the code of four or more
// digits follows outside the table, so it is not cut.
const fixo::Layout kLogradouro = {
    {1, 20}, {21, 3}, {24, 5}, {29, 3}, {32, 20}, {52, 3}, {55, 20}, {75, 3},
};

const fixo::Layout kPersonalizado = {
    {1, 16, Tipo::Numero}, // always zeros
    {17, 5},
    {22, 34},
    {56, 5, Tipo::Numero},
    {61, 20},
    {81, 20},
    {101, 2},
    {103, 50},
    {153, 8},
    {161, 1},
};

const QString kSeparador = " - ";

} // namespace

QString TextoLogradouro(const QString &nome, const QString &tipo, const QString &bairro, const QString &localidade,
                        qint64 codigo)
{
    return fixo::escreve(kLogradouro, {nome.trimmed().toUpper(), kSeparador, tipo.trimmed().toUpper(), kSeparador,
                                       bairro.trimmed().toUpper(), kSeparador, localidade.trimmed(), kSeparador}) +
           QString::number(codigo).rightJustified(4, '0');
}

std::optional<qint64> CodigoTextoLogradouro(const QString &texto)
{
    // The last separator is the one sought, since a name or district may itself hold " - ".
    const int p = texto.lastIndexOf(kSeparador);
    if (p < 0)
        return std::nullopt;
    const QString codigo = texto.mid(p + kSeparador.size()).trimmed();
    bool ok = !codigo.isEmpty();
    for (const QChar ch : codigo)
        ok = ok && ch >= '0' && ch <= '9';
    if (!ok)
        return std::nullopt;
    // A run of digits too long for 64 bits clears `ok` and gives no code.
    const qint64 v = codigo.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString Monta_EnderecoPersonalizado(const EnderecoPersonalizado &e)
{
    const QString cep = e.cep.trimmed();
    // A blank number is written as "0" because its column is numeric; it reads back as "00000".
    return fixo::escreve(kPersonalizado, {"0", e.tipo, e.logradouro, e.numero.trimmed().isEmpty() ? "0" : e.numero,
                                          e.bairro, e.municipio, e.uf, e.complemento, cep, e.tipoEndereco});
}

EnderecoPersonalizado Le_EnderecoPersonalizado(const QString &registro)
{
    // f[0] is the column of zeros and is skipped, so the fields start at f[1].
    const QStringList f = fixo::le(kPersonalizado, registro);
    EnderecoPersonalizado e;
    e.tipo = f[1].trimmed();
    e.logradouro = f[2].trimmed();
    // "12" becomes "00012"; a text that is no number converts to 0 and becomes "00000".
    e.numero = QString::number(f[3].trimmed().toLongLong()).rightJustified(5, '0');
    e.bairro = f[4].trimmed();
    e.municipio = f[5].trimmed();
    e.uf = f[6].trimmed();
    e.complemento = f[7].trimmed();
    e.cep = f[8].trimmed();
    e.tipoEndereco = f[9].trimmed();
    return e;
}

QStringList LinhasEnderecoPersonalizado(const EnderecoPersonalizado &e)
{
    const QString cep = e.cep.trimmed();
    return {e.tipo.trimmed() + " " + e.logradouro.trimmed() + ", " + e.numero + " " + e.complemento.trimmed() + " - " +
                e.bairro.trimmed(),
            e.municipio.trimmed() + " " + e.uf, "CEP: " + (cep.isEmpty() ? QString("-") : cep)};
}

} // namespace rq
