#pragma once
// The supervision steps of a work order (OS_SUPERVISAO): a supervisor's
// decision on the order's pending step (forward, authorise the issue of
// follow-up orders, conclude), the change of a recorded step, and its
// deletion. Each runs in one transaction on the connection reaching both
// databases, with its audit row (437 decision, 438 deletion) and, for a
// decision, the follow-up requests it raises.

#include "platform/db/banco.h"

#include <QString>
#include <functional>
#include <optional>

namespace rq::supervisao {

enum class DecisaoSupervisao { Encaminhar, Autorizar, Concluir };
enum class ResultadoDecisao { Gravada, PassoDecididoOutro, PassoNaoEncontrado };

struct PedidoDecisao {
    qint32 numOS = 0;
    int anoOS = 0;
    int dvOS = 0;
    // The pending step seen when the order was chosen, or the recorded step
    // being changed (`editado`).
    int indice = 0;
    bool editado = false;
    // The changed step as the screen loaded it: a step changed or removed
    // elsewhere since is refused (db::Desatualizado), nothing written.
    std::optional<db::Row> mostrado;
    DecisaoSupervisao decisao = DecisaoSupervisao::Concluir;
    QString parecer;
    int codOperador = 0;     // member code; 0 the administrator
    int codEncaminhado = 0;  // forward target
    QString nomeEncaminhado; // as the audit names it
    QString janela;
    // Follow-up requests, written inside the decision's transaction; a
    // throw rolls the whole decision back.
    std::function<void(db::Connection &)> seguintes;
};

ResultadoDecisao DecideSupervisao(db::Connection &c, const PedidoDecisao &p);

// Makes a recorded step pending again for its author and removes the
// order's other pending steps. False (nothing written) when the step is
// not there. `mostrado`: the step as the screen loaded it; one changed or
// removed elsewhere since is refused (db::Desatualizado), nothing written.
bool ExcluiSupervisao(db::Connection &c, qint32 numOS, int anoOS, int dvOS, int indice, DecisaoSupervisao mostrada,
                      const QString &parecer, const QString &janela,
                      const std::optional<db::Row> &mostrado = std::nullopt);

} // namespace rq::supervisao
