#pragma once
// The audit of the connection's technical data (DadosAdicionaisUsuario02),
// apart from the closing window so the collector returns run it on the
// window's model (EstadoBaixa) alone: each audited column whose assigned
// value differs from the stored row writes one audit row (operation 450)
// with the decoded text the return kept for it (vTextoDadosTecnicos).

#include "orders/closing/baixa_estado.h"
#include "orders/closing/baixa_satelites.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace rq::baixa {

// The coded lists of the technical tab, in list order: the word each code
// shows ("0": none).
struct CodigoTecnico {
    const char *palavra;
    const char *codigo;
};
using ListaTecnica = std::vector<CodigoTecnico>;
extern const ListaTecnica kLadoRede, kLadoRamal, kReferencia, kConservacao, kPavimentacao;
// The word a stored code shows; `outro` for any code not in the list.
QString PalavraTecnica(const ListaTecnica &t, const QString &codigo, const QString &outro);
// The code a word stores: "0" for none or an unknown word.
QString CodigoTecnicoDe(const ListaTecnica &t, const QString &palavra);

// The tab's four rows (water network, water branch, sewer network, sewer
// branch) by column; a network's place is a place entry (`listaLocal`
// null), a branch's reference a coded list.
struct LinhaTecnica {
    const char *lado;
    const ListaTecnica *listaLado;
    const char *local;
    const ListaTecnica *listaLocal;
    const char *extensao, *profundidade, *diametro, *material, *conservacao, *pavimentacao;
};
extern const LinhaTecnica kLinhasTecnicas[4];

// The tab as its boxes show it, row by row in kLinhasTecnicas' order: the
// words of the coded lists ("" none), the number texts, and the code of the
// material or place entry (none: no entry; 0: an entry without a code).
struct LinhaCaixasTecnicas {
    QString lado, local; // `local` for a coded place list
    std::optional<qint64> localMaterial; // for a place entry
    QString extensao, profundidade, diametro;
    std::optional<qint64> material;
    QString conservacao, pavimentacao;
};
struct CaixasTecnicas {
    std::array<LinhaCaixasTecnicas, 4> linhas;
    QString macro;
};
// What the boxes show of the stored row: a stored code outside its list
// shows "DESCONHECIDO" (sides, references) or "-"; a number not above 0
// leaves its box (""); a missing macro code, as 0, the empty box.
CaixasTecnicas CaixasDosTecnicos(const db::Row &d);
// The columns the boxes give, in the order the save writes them.
QVector<db::Alteracao> ValoresTecnicos(const CaixasTecnicas &c);
// Nothing typed: no macro code, numbers or material (the lists' words do
// not count).
bool TecnicosVazios(const CaixasTecnicas &c);

// One audit row per column of `atribuidos` (by column name, any case; a
// column not assigned is not compared) whose value differs from
// e.rsDadosAdicionais02, written through `c`. Sets e.vAlterouDadosTecnicos
// when any column changed, cleared again when ControleTelas "CONTROLE" 186
// is "N". Returns the rows written.
int Checa_ModificacoesDadosTecnicos(EstadoBaixa &e, db::Connection &c, const QMap<QString, QVariant> &atribuidos);

// The closing's write of the technical data through `c`, its transaction:
// the row by order (numPedido > 0) or by connection. The row the load
// showed takes only the boxes the clerk changed (one changed elsewhere too
// refuses, db::Desatualizado); without it, a row another workstation added
// meanwhile takes only what changed from what the tab showed, and an empty
// tab adds no row.
void GravaDadosTecnicos(db::Connection &c, const DadosTecnicos &t, qint64 numPedido, qint64 anoPedido,
                        qint64 codLigacao);

} // namespace rq::baixa
