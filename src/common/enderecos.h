#pragma once
// Address texts that the street register and the request windows share:
// the one-line street entry of the request windows' street boxes, and the
// free address (one outside the street register) handed back by the
// free-address dialog as a 161-character record.

#include <QString>
#include <QStringList>
#include <optional>

namespace rq {

// "NAME(20) - TYPE(5) - DISTRICT(20) - LOCALITY(20) - 0042": 81 characters
// for codes up to 9999; a longer code takes more digits, so the code is
// always what follows the last " - ". Longer types and localities are cut.
QString TextoLogradouro(const QString &nome, const QString &tipo, const QString &bairro, const QString &localidade,
                        qint64 codigo);
// The street code of such a text; none when it does not end in one.
std::optional<qint64> CodigoTextoLogradouro(const QString &texto);

struct EnderecoPersonalizado {
    QString tipo, logradouro, numero, bairro, municipio, uf, complemento, cep;
    QString tipoEndereco; // "0" correspondence, "1" service, "2" requester
};

QString Monta_EnderecoPersonalizado(const EnderecoPersonalizado &e);
// The fields trimmed; the number as five digits.
EnderecoPersonalizado Le_EnderecoPersonalizado(const QString &registro);
// The three lines the request windows list for a free address.
QStringList LinhasEnderecoPersonalizado(const EnderecoPersonalizado &e);

} // namespace rq
