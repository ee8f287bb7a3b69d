#pragma once
// Undoing the write-off of one payment slip: the slip open again, its lines
// back to their states before the write-off, the request to pay, its work
// orders gone, the slip out of its bank batch and its paid-guide row
// deleted. For a write-off of a closed month the same repair is made in
// that month's copies and the slip's lines are brought back into the
// current database. Everything, the audit row included, in one transaction
// on a connection reaching every database written.

#include "support/common/copias_fechamento.h"

#include <QString>
#include <optional>

namespace db { class Connection; }

namespace rq::suporte {

// A slip number's 15 digits: type, instalment, request, reference month and
// year, check digit.
struct NumeroGuia {
    int tipo = 0, indice = 0, num = 0, dv = 0;
    QString ref;      // the request's reference "yyyymm"
    QString mostrado; // "########.######-#", as the box shows it
};

// From the box's digits, padded with zeros on the left to 15; none when
// they are not digits.
std::optional<NumeroGuia> LeNumeroGuia(const QString &digitos);

enum class Baixa { Desfeita, NaoAchada, DigitoErrado, SituacaoMudou, ServicoAusente };

// What the undo would meet, read before any question: the slip written off
// in the current database and its check digit; `situacao` gets the
// request's situation (-1 without a request).
Baixa ExaminaBaixa(db::Connection &c, const NumeroGuia &g, int &situacao);

// The question for a request in situation 3 to 6; empty for the others.
QString PerguntaDesfazBaixa(int situacao);

// The undo on `c` (the current request database beside the accounts one;
// reaching `copias` for a closed month). `situacaoVista` is the request's
// situation the clerk agreed to; a request that moved since to one needing
// another question stops the undo. `mesMostrado` "mm/yyyy" goes to the audit.
// A closed month's line the current database lacks, of a service no longer
// registered, stops the undo with nothing written (ServicoAusente, the
// service's code in `servicoAusente`): the line would name no service.
Baixa DesfazBaixa(db::Connection &c, const NumeroGuia &g, const std::optional<CopiasFechamento> &copias,
                  int situacaoVista, const QString &mesMostrado, const QString &janela,
                  qint64 *servicoAusente = nullptr);

} // namespace rq::suporte
