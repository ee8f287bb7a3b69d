#pragma once
// Cancelling every request registered in a period, optionally of one origin
// or of some request types (support): per request its open slips reversed,
// its slips zeroed (paid ones keep their value), budget deleted, work
// orders cancelled, the request cancelled with a note, the customer's
// pending SMS and e-mail withdrawn for one cancellation notice each, and an
// audit row. All requests or none: one transaction on a connection reaching
// both databases, the notices and the audit inside it, so a run rolled back
// tells no customer of a cancellation that did not happen.

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace db { class Connection; }

namespace rq::suporte {

// The clerk's choice, parsed at the window.
struct SelecaoCancelamento {
    QDate inicio, fim;           // registration days, both whole
    std::optional<int> origem;   // the request types' kind (Tipo_Requerimento.tipo)
    QVector<int> tipos;          // request type codes; empty: any
    bool desconsiderarIndeferidas = false; // skip requests with a work order not executed (situation 4)
};

// The lines of the type list: kinds 0 to 3 only, "ALT CAD: " and so on,
// the description padded to 30, 50 blanks and the code as four digits.
struct TipoListado {
    QString linha;
    int codigo = 0;
};
QVector<TipoListado> TiposParaCancelar(db::Connection &c);

// Cancels the selected requests on `c`, one of the process's two suite
// connections (the notices are queued through whichever holds the
// transaction). `motivo` is trimmed and upper-cased by the caller.
// `progresso(feitos, total)` after each request. Gives the number
// cancelled; throws on a failure, with nothing left of the run.
int CancelaRequerimentosPeriodo(db::Connection &c, const SelecaoCancelamento &s, const QString &motivo,
                                const QString &janela, const std::function<void(int, int)> &progresso = {});

} // namespace rq::suporte
