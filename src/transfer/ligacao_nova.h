#pragma once
// The connection-request writer: a finished connection request becomes a
// new connection (code, customer row, first reading, route counters,
// movements, additional data, split of the connection it came from) or
// brings an existing connection up to date; then the meter is recorded,
// the request's services are charged when due and the network data copied.
//
// It runs inside the request's savepoint: a request that fails leaves no
// customer row, no drawn code and no code written into the request, so the
// next run creates the connection once.

#include "transfer/transferencia.h"

#include <QDateTime>
#include <QString>

namespace rq::transf {

// Puts the connection-request writer into `e`.
void preencheEscritoresLigacao(Escritores &e);

// The writer; false when the request is not applied (reason shown or listed).
bool Atualiza_CC_Ligacao(MotorTransf &m);

// The map code's eight parts (zone, route, sector, block, sub-block, plot,
// sub-plot, sequence) and their text again.
struct PosicaoMapa {
    QString zona;
    int rota = 0, setor = 0, quadra = 0;
    QString subQuadra;
    int lote = 0;
    QString subLote;
    int sequencia = 0;
};
PosicaoMapa LeMapaCadastral(const QString &mapa);
QString MontaMapaCadastral(const PosicaoMapa &p);
// Whether a request's map code is accepted under the reading-route kind.
bool MapaCadastralValido(const QString &mapa, const QString &tipoRotaLeit);

// Units and categories of the thirty-character economies text:
// dom, com, ind, pub, out units, then their categories.
struct Economias {
    int economia[5] = {0, 0, 0, 0, 0};
    int tipo[5] = {0, 0, 0, 0, 0};
};
Economias LeEconomias(const QString &texto);

// The charging mark appended to a request's notes.
QString MarcaCobrancaEnviada(const QDateTime &quando);

} // namespace rq::transf
