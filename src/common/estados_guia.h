#pragma once
// The state of a remittance guide (`Tramitacao_Remessa.Movimento`: "A"
// open, "B" archived, "C" reopened) changes here, as common/estados does
// for requests and orders: each action on a guide is a row of a table, the
// header is re-read under its hold inside the writer's transaction and
// compared with the state the screen showed, and a guide moved elsewhere
// since is refused with EstadoMudou naming what it is now, nothing written.

#include "common/estados.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::estados {

enum class AcaoGuia {
    Tramitar, // a send or receive movement; the state is kept
    Arquivar, // "B"
    Reabrir,  // "C"
};

struct TransicaoGuia {
    AcaoGuia acao;
    const char *nome;
    QStringList de;
    QString para; // empty: kept
};

const QVector<TransicaoGuia> &tabelaGuia();
const TransicaoGuia &transicao(AcaoGuia a);
bool permite(AcaoGuia a, const QString &movimento);
// "aberta", "baixada", "reaberta".
QString descricaoGuia(const QString &movimento);

// Inside the caller's open transaction on `c`: the guide's header re-read
// under its hold, refused with EstadoMudou when gone, when `vista` is given
// and differs from what is stored now, or when `a` may not move it (an
// archived guide: "Remessa com situação Baixada!!!"). The header now.
db::Row seguraGuia(db::Connection &c, qint32 guia, AcaoGuia a, std::optional<QString> vista = {});
// The action's state written on a header seguraGuia took in this
// transaction (nothing for a state kept).
void moveGuia(db::Connection &c, qint32 guia, AcaoGuia a);

} // namespace rq::estados
