#pragma once
// What the connection-request window reads about a customer's connection and
// its addresses, apart from the window: a street's line of the street lists,
// the street references of a house number (reservoir and macro meter), the
// macro-meter list line, the connection's cadastral inscriptions, its own
// correspondence address and its condominium role. Every value is bound.

#include "common/enderecos.h"
#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::ligacao {

// The street's line of the street lists; empty for a code of 0 or less or a
// street not in the register.
QString LinhaRua(db::Connection &contas, qint64 codLogradouro);

// The reference of a house number in the street's references of one kind
// (0 reservoir, 1 macro meter): the first row, in the order read, whose
// range holds the number (both limits included).
struct ReferenciaRua {
    bool haReferencias = false;        // the street has references of the kind
    std::optional<qint64> codigo;      // Reservatorio of the row found
    bool irregular = false;            // NumIrregular "S"
};
ReferenciaRua ReferenciaLogradouro(db::Connection &contas, int tipo, qint64 codLogradouro, qint64 numero);

// "00007-4 | NAME" followed by 100 blanks.
QString LinhaMacro(qint64 codLigacao, const QString &dv, const QString &nome);

// One cadastral inscription of a connection, as the shared inscription table
// holds it (columns 1 to 11; a single blank where nothing is known).
struct InscricaoLigacao {
    QStringList colunas;
    QString inscricao; // trimmed
    std::optional<QString> lixo; // Lixo of its property data, when read
};
// Property data are read only with the waste-fee mode 7 or 2.
QVector<InscricaoLigacao> InscricoesLigacao(db::Connection &contas, qint32 codLigacao, int tabelaLixo);

// The connection's own correspondence address (tipo_reg 0), if it has one.
std::optional<EnderecoPersonalizado> EnderecoCorrespLigacao(db::Connection &contas, qint32 codLigacao);
// Its 161-character record with the connection code at positions 1-5.
QString RegistroEnderecoLigacao(qint32 codLigacao, const EnderecoPersonalizado &e);

// The cadastral-lot text: sector "00", block "000", sub-block padded to 3,
// lot "000", sub-lot padded to 3.
QString TextoCadLote(const db::Row &usuario);

// The condominium role: "MESTRE" with the apportionment code 1 or 2,
// "DEPENDENTE", or none.
struct PapelCondominio {
    QString condominio; // the condominium list's text
    QString rateio;     // the apportionment list's text; empty for a dependent
};
std::optional<PapelCondominio> CondominioLigacao(db::Connection &contas, qint32 codLigacao);

// The auxiliary-service codes stored one after another in five characters.
QStringList CodigosServicoAux(const QString &codServicoAux);

// The connection note shown when it begins with "*".
std::optional<QString> AvisoObsLigacao(const QString &obsLigacao);

} // namespace rq::ligacao
