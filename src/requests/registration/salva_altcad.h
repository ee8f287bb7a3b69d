#pragma once
// Saving a new request of the integrated registration change, without its
// window: numbers drawn, the request's rows, audits and notices in one
// transaction on a connection that reaches both databases, the print work
// table's turn given up with the commit. Failures are kept in `falhas` for
// the window to show once the transaction is gone.

#include "requests/registration/gravacao_altcad.h"

#include "platform/db/retrato.h"

#include <memory>
#include <optional>

namespace db { class Reserva; }

namespace rq::altcadinteg {

// What the insert reads beyond the request's value.
struct ContextoInsercao {
    // The call centre keeps the number it shows ("00000.mm/yyyy-d").
    bool callCenter = false;
    QString numeroMostrado;
    QString mesReferencia; // the last closing, the new request's reference
    bool emiteProtocolo = false;
    QString emiteRequerimento;
    // The CPF audit the clerk's Yes asked for ("" none), and the
    // re-registration audit.
    QString auditoriaCPF, cpfAnterior, cpfNovo;
    bool auditaRecadastro = false;
    // The re-registration page is in use with changed data: pending marks
    // are taken.
    bool recadastro = false;
    bool smsAtivo = false, emailAtivo = false;
    int estadoSMS = 0, estadoEmail = 0;
    // The print work table's turn, held by the window.
    std::unique_ptr<db::Reserva> *vezReq5 = nullptr;
};

struct Inserido {
    qint32 numero = 0;
    QString referencia;
    qint16 dv = 0;
    qint32 protocolo = 0;
    // The number was drawn and is free (the window's title names it).
    bool numerado = false;
    bool enviaSMS = false, enviaEmail = false;
    GuiasDaGravacao guias;
};

// The request's switch "charged now": a value to pay under an immediate or
// instalment charge.
bool SituacaoCobrada(const QString &tipoCobranca, const QString &valorAPagar);

// The insert in its own transaction: false when given up (rolled back, what
// failed kept). `feito` holds what was drawn and written either way.
bool InsereRequerimento(db::Connection &c, PedidoIntegrado p, const ContextoInsercao &ctx, Inserido &feito,
                        requests::FalhasAdiadas &falhas);

// What the update of a loaded request reads beyond the value and the
// insert's context (its audits, the print turn).
struct ContextoAtualizacao {
    // The request's row as the window loaded it, held (null: not held).
    const db::Reserva *reserva = nullptr;
    int situacaoAberta = -1;
    // The budget may change; the instalments may change.
    bool alteraOrcamento = false, alteraParcelas = false;
};

struct Atualizado {
    GuiasDaGravacao guias;
    GruposOrcamento grupos;
    // The hold was gone and the request changed elsewhere since the load:
    // nothing written, the field named.
    std::optional<db::Desatualizado> desatualizado;
};

// The update in one transaction on `c` (the hold's connection): the request
// re-read as stored now (one cancelled or concluded since it was loaded is
// refused with nothing written; a lost hold writes only over the request
// as loaded, else comes back as `desatualizado`), the queued messages' contact, the budget,
// the request row, its state, the audits of each changed column and the
// change rows. False when given up (rolled back, what failed kept).
bool AtualizaRequerimento(db::Connection &c, const PedidoIntegrado &p, const ContextoInsercao &ctx,
                          const ContextoAtualizacao &ca, Atualizado &feito, requests::FalhasAdiadas &falhas);

// Inside the update's transaction, after the request row is written: one
// audit row (operation 6, one time stamp) per column that differs from the
// row as loaded (`antes`).
void AuditaModificacoes(db::Connection &c, const db::Row &antes, qint32 numero, const QString &referencia,
                        const QString &tipoAlteracao);

// The audits a save writes with its rows: the re-registration (operation
// 500) and the CPF of a customer with overdue bills (122).
void AuditaRecadastro(db::Connection &c, const QString &codLigacao, qint32 numero, const QString &referencia);
void AuditaCPF(db::Connection &c, const QString &codLigacao, const ContextoInsercao &ctx);

} // namespace rq::altcadinteg
