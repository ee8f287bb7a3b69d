#pragma once
// The supervisor's correction of a supervised work order's verdict: back to
// its initial situation, approved or rejected, with its request's state
// following. Only the request's latest work order may change, and none of a
// cancelled request. The order, the request, the steps and the audit row
// (operation 477) change together.

#include <QString>

namespace db { class Connection; }

namespace rq::supervisao {

enum class OpcaoSituacaoOS { Nenhuma, Inicial, Deferida, Indeferida };
enum class ResultadoSituacaoOS { Alterada, OSNaoEncontrada, NaoEUltima, RequerimentoCancelado };

// Of an order number issued twice, the order the supervision means: the
// lowest request's (an order without request last), the one a renumbering
// leaves the number to. For a query of OS named "o".
inline const QString kDonoDaOS =
    QStringLiteral("ORDER BY o.num_requerimento NULLS LAST, o.data_ref_requerimento NULLS LAST LIMIT 1");

// The order as the supervisor's grid shows it: "000123.2024-5".
QString NumeroOSSupervisao(qint32 numOS, int anoOS, int dvOS);

// Read-only check before asking the supervisor.
ResultadoSituacaoOS VerificaUltimaOS(db::Connection &c, qint32 numOS, int anoOS);

// Applies the option in one transaction on `c`, checking again, with the
// request held, that it is not cancelled and the order is still its latest.
// Of an order number issued twice, the order of the lowest request is
// meant, by both. With no option only the audit row is written.
ResultadoSituacaoOS MudaSituacaoOS(db::Connection &c, qint32 numOS, int anoOS, OpcaoSituacaoOS opcao,
                                   const QString &janela);

} // namespace rq::supervisao
