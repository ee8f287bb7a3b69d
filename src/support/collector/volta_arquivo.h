#pragma once
// Putting one on-line collector work-order file back to its initial state
// (support): the file open with zero counters, its work orders open again
// and not written off, in one transaction with the audit row.

#include <QString>
#include <optional>

namespace db { class Connection; }

namespace rq::suporte {

struct ArquivoColetor {
    qint32 numarq = 0;
    QString dataprocarq; // "yyyymm"
};

// The file as typed: a whole number and a valid "yyyymm" month; none otherwise.
std::optional<ArquivoColetor> ArquivoDigitado(const QString &numarq, const QString &dataprocarq);

// False when the file is not there (nothing changed, no audit row). The
// count of orders in execution goes back to 0 too, as a new file starts.
bool VoltaArquivoColetor(db::Connection &req, const ArquivoColetor &a, const QString &janela);

} // namespace rq::suporte
