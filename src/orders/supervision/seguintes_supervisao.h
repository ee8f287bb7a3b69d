#pragma once
// Follow-up requests a supervisor authorises while deciding on an order:
// the like-request warning asked before the decision, and the creation of
// each request inside the decision's transaction (through the closing's
// follow-up routine) with its relation row. Of an order number issued
// twice, the order's request is the one the supervision means (kDonoDaOS).

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace rq::supervisao {

// An open request of the same type at the order's address (or on its street
// in the last two days), the most recent one.
struct RequerimentoSemelhante {
    QString nome;
    QDate data;
    int situacao = 0;
};
// nullopt when there is none; throws when the order's request is missing.
std::optional<RequerimentoSemelhante> BuscaRequerimentoSemelhante(db::Connection &c, qint32 numOS, int anoOS,
                                                                  int tipo);
// The warning's question for it; empty for a state outside 0 to 5.
QString PerguntaRequerimentoSemelhante(const RequerimentoSemelhante &r);

struct SeguinteSupervisao {
    qint32 numOS = 0;
    int anoOS = 0;
    int tipo = 0;
    QString descricao;     // as the grid shows it (its first 30 characters are audited)
    bool pedidoCampo = false; // asked for by the field team ("C"), else added ("S")
    int codSupervisor = 0;
    QString supervisor;    // the supervisor's caption
    QString referencia;    // the billing month after the last closing
    QString janela;
};

// Creates the request through `c` (inside the caller's transaction); returns
// its number. Throws baixa::RecusaSeguinte for a refusal with its text.
qint32 CriaRequerimentoSupervisao(db::Connection &c, const SeguinteSupervisao &s);

} // namespace rq::supervisao
