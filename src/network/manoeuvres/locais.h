#pragma once
// The places a manoeuvre affects: zones, reading routes (refined by
// sub-route, sector or block), neighbourhoods and streets. The rows of the
// four lists are built here from the accounts database, and the link rows of
// a manoeuvre are written and read here, without widgets.
//
// A list row keeps the fixed text layout the clerks know (zone right-aligned
// in two characters, " - " between the numbers, name + 100 blanks + code),
// but its values travel beside the text: codes above four digits and routes
// above two widen the text and still read back equal.

#include "platform/db/banco.h"

#include <QList>
#include <QString>
#include <QVector>

namespace rq::manobras {

// Route levels; "ROTA" is the route of an installation working with zones
// and routes only (Tipo_Rota_Leit 1), "QUADRANTE" a zone link.
inline const QString kNivelQuadra = "QUADRA";
inline const QString kNivelSetor = "SETOR";
inline const QString kNivelSubQtde = "SUBQTDE";
inline const QString kTipoRota = "ROTA";
inline const QString kTipoQuadrante = "QUADRANTE";

// One reading-route place: a zone alone, or a route refined down to the level.
struct Roteiro {
    QString zona; // trimmed
    int rota = 0, setor = 0, quadra = 0;
    bool operator==(const Roteiro &o) const
    {
        return zona == o.zona && rota == o.rota && setor == o.setor && quadra == o.quadra;
    }
};

// A list row: the text shown and the values behind it.
struct ItemLocal {
    QString texto;
    QString nome;     // neighbourhoods and streets: the name part
    qint64 codigo = 0; // neighbourhoods and streets
    Roteiro roteiro;  // zones and routes
};

struct ListasLocais {
    QVector<ItemLocal> zonas, rotas, bairros, logradouros;
};

// Tipo_Rota_Leit of the accounts database's Controle row 1; 1 without the row.
int LeTipoRotaLeit(db::Connection &contas);
// The installation named in the notice over the hidden zone and route tabs.
QString NomeInstalacao(db::Connection &contas);

// Row texts.
QString TextoZona(const QString &zona);
QString TextoRota(const Roteiro &r, int tipoRotaLeit, const QString &nivel);
QString TextoCodificado(const QString &nome, qint64 codigo);

// The walk over reading routes in zone, route, sector, block order: a zone
// row at each new zone, route rows by level.
struct RotaLida {
    QString zona;
    int rota = 0, setor = 0, quadra = 0;
};
void MontaRotas(const QVector<RotaLida> &rotas, int tipoRotaLeit, const QString &nivel, QVector<ItemLocal> &zonas,
                QVector<ItemLocal> &itensRotas);

// The four lists from the accounts database (on `contas`); with
// `restringe`, only the places of the operator's municipalities.
ListasLocais CarregaLocais(db::Connection &contas, int tipoRotaLeit, const QString &nivel, bool restringe,
                           const QList<qint64> &municipios);

// Columns of the route list.
int ColunasRotas(int tipoRotaLeit, const QString &nivel);

// The links of one manoeuvre.
struct LigacaoRoteiro {
    Roteiro roteiro;
    QString tipo; // QUADRANTE, ROTA, SUBQTDE, SETOR or QUADRA
    bool operator==(const LigacaoRoteiro &o) const { return roteiro == o.roteiro && tipo == o.tipo; }
};
struct Ligacoes {
    QVector<LigacaoRoteiro> roteiros;
    QVector<qint64> bairros, logradouros;
    bool vazia() const { return roteiros.isEmpty() && bairros.isEmpty() && logradouros.isEmpty(); }
    bool operator==(const Ligacoes &o) const
    {
        return roteiros == o.roteiros && bairros == o.bairros && logradouros == o.logradouros;
    }
};

// The link type of a selected route for the installation and level.
QString TipoLigacaoRota(int tipoRotaLeit, const QString &nivel);

// The links a clerk added to and removed from those his lists showed
// selected. The lists show only part of what a manoeuvre may hold (the
// operator's municipalities, one route level), so a save writes this and
// never the lists as a whole.
struct DiferencaLigacoes {
    Ligacoes incluidas, excluidas;
    bool vazia() const { return incluidas.vazia() && excluidas.vazia(); }
};
DiferencaLigacoes Diferenca(const Ligacoes &mostradas, const Ligacoes &novas);
// `l` with the difference applied (as a save leaves the stored links).
Ligacoes Aplica(const Ligacoes &l, const DiferencaLigacoes &d);

// Writes into the links of manoeuvre n, on `req` (the caller's
// transaction), the ones of `novas` not in `mostradas` and deletes those of
// `mostradas` not in `novas`; every other stored link stays. A link already
// stored is not written twice. Zone links keep the zone right-aligned as
// the list shows it; route links the trimmed zone. A neighbourhood or
// street added is held until the transaction ends, so its delete waits and
// then finds the link; one gone meanwhile refuses the save
// (db::Desatualizado, nothing written).
void GravaLigacoes(db::Connection &req, qint64 n, const Ligacoes &novas, const Ligacoes &mostradas = {});
// The stored links, in key order.
Ligacoes LeLigacoes(db::Connection &req, qint64 n);
// The level the links ask for (from the first link naming a level); empty
// when none does.
QString NivelDasLigacoes(const Ligacoes &l);

// Type-ahead: the index of the first row from `inicio` whose name holds
// `texto` (accents and case ignored), or -1.
int ProcuraNome(const QVector<QString> &nomes, const QString &texto, int inicio);
QString FormaBusca(const QString &texto);

} // namespace rq::manobras
