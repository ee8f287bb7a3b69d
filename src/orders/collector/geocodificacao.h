#pragma once
// Positions of a connection's address for the outgoing work-order file. A
// position found for a request made at the connection's own address is
// kept in DADOSADICIONAISUSUARIO16 and used by later files; otherwise the
// geocoding service is asked. The service's address, time-out and key are
// settings of the request system (tela "GEOCODIFICACAO": 1 address, 2
// time-out in milliseconds, 3 key); the no-coordinates switch is CONTROLE
// 34. Nothing here fails: every failure gives "0" and "0".

#include "platform/db/banco.h"

#include <QString>

namespace rq::coletor {

inline const QString kTelaGeocodificacao = "GEOCODIFICACAO";

struct ConfigGeocodificacao {
    QString endereco; // scheme and host, e.g. https://maps.googleapis.com
    int limiteMs = 10000;
    QString chave;
    bool semCoordenadas = false; // CONTROLE 34 = "SIM"
};
ConfigGeocodificacao Le_ConfigGeocodificacao(db::Connection &c);

// The 27 accented letters of Conta_Acentos become plain letters; every
// other character stays.
QString retiraCaracteresEspeciais(const QString &texto);

// Latitude of the connection's address; `longitude` gets the longitude.
// `endereco` is the plain address (blanks between words); accented letters
// are replaced in it. `mesmoEndereco`: the request's service address is the
// requester's, so the stored position is read and written.
// A connection's stored position, when the caller has read it already
// (a batch reads them together).
struct PosicaoGuardada {
    bool lida = false;   // read by the caller
    bool existe = false; // the connection has a row
    QString latitude, longitude;
};
QString Busca_CoordenadasGPS(db::Connection &c, const ConfigGeocodificacao &cfg, const QString &codLigacao,
                             QString &endereco, QString &longitude, bool mesmoEndereco,
                             const PosicaoGuardada &guardada = {});

} // namespace rq::coletor
