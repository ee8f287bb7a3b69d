#pragma once
// Pre-budgets apart from their window: the default lines (service, fee or
// material with its quantity) a new request of a type, and for a
// connection request of a connection type, starts its budget with. Lines are
// kept as data (code, quantity, value) and priced by the shared budget
// pricing; their fixed-width text is only for display. All pre-budgets are
// printed through the shared work table TEMPORARIOREQ2 under the
// ctrl_temporarioreq2 lock.

#include "requests/common/precos.h"
#include "platform/db/reserva.h"

#include <QVector>
#include <optional>

namespace rq::registers {

struct LinhaPreOrcamento {
    qint64 codigo = 0;
    QString tipo, nome;
    requests::Preco preco;
    db::Dinheiro qtde, valor;
};

class PreOrcamento {
public:
    // "Inclusão" puts the item with this quantity (replacing its line);
    // "Exclusão" takes it out. An item missing from Servico changes nothing
    // (false).
    bool Atualiza_Orcamento(db::Connection &c, const QString &mudanca, qint64 codigo, db::Dinheiro qtde);
    // In display order: materials, services, fees, each by description.
    const QVector<LinhaPreOrcamento> &linhas() const { return linhas_; }
    const requests::Totais &totais() const { return totais_; }
    void limpa();

    // The list line: kind, " - ", description (30), quantity (9, or
    // "    HH:MM"), value (10), ten blanks, code (4 digits).
    static QString texto(const LinhaPreOrcamento &l);

private:
    void reprecifica();
    QVector<LinhaPreOrcamento> linhas_;
    requests::Totais totais_;
};

struct TipoPreOrcamento {
    qint64 codigo = 0;
    int tipo = 0; // 1: connection request
};
// The request type or connection type by its trimmed description.
std::optional<TipoPreOrcamento> procuraTipoRequerimento(db::Connection &c, const QString &descricao);
std::optional<qint64> procuraTipoLigacao(db::Connection &c, const QString &descricao);
// Trimmed descriptions of the active types, as the combos list them.
QStringList tiposRequerimentoAtivos(db::Connection &c);
QStringList tiposLigacaoAtivos(db::Connection &c);

// The stored lines of a pre-budget: (code, quantity), in code order.
QVector<QPair<qint64, db::Dinheiro>> lePreOrcamento(db::Connection &c, qint64 tipoReq, qint64 tipoLig);
// Writes what the screen changed of the pre-budget since it loaded
// `carregadas` (lines added, removed or with another quantity in `linhas`),
// leaving the other stored lines as they are, and audit row 283 with
// `texto`, in one transaction. A line changed here that another workstation
// changed meanwhile (to something else) refuses the whole save with
// db::Desatualizado naming the item, nothing written.
void gravaPreOrcamento(db::Connection &c, qint64 tipoReq, qint64 tipoLig, const QVector<LinhaPreOrcamento> &carregadas,
                       const QVector<LinhaPreOrcamento> &linhas, const QString &texto, const QString &janela);

// Takes the ctrl_temporarioreq2 row on the holder's connection (adding it
// when the table is empty). Throws db::Error(Lock) when another holds it.
void seguraTemporarioReq2(db::Reserva &r);
// Empties TEMPORARIOREQ2 and writes one row per line of every pre-budget
// whose item exists, priced per pre-budget. Returns the rows written.
int preencheTemporarioReq2(db::Connection &c);

} // namespace rq::registers
