#pragma once
// The settings store (ControleTelas) and the audit log (auditoria).

#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

namespace rq {

// Reads (grava false) or writes one setting. A read of a missing row gives
// "" and creates nothing; a write creates the row, and with a label audits
// a changed value before storing it. A write clears `semBloqueio`.
QString LeGrava_ControleTelas(bool grava, const QString &sistema, const QString &tela, int indice,
                              const QString &valor = {}, const QString &rotulo = {},
                              const QString &codOperacao = {}, const QString &descricao = {});
QString LeGrava_ControleTelas(bool grava, const QString &sistema, const QString &tela, int indice,
                              const QString &valor, const QString &rotulo, const QString &codOperacao,
                              const QString &descricao, bool &semBloqueio);

// Several settings of one screen, in the order of `indices`, in one
// statement; each as LeGrava_ControleTelas reads it.
QStringList LeControles(const QString &sistema, const QString &tela, const QList<int> &indices);

// Convenience read under the accounts system's key.
QString LeControle(const QString &tela, int indice);

// Appends one audit row; nothing while support re-does work, nor on a
// month-closing copy outside developer mode. Failures go to the error
// translator; false when the clerk gave up the row, so the change it
// records is not made either.
bool Grava_Auditoria(const QString &codLigacao, const QString &operacao, const QString &campo,
                     const QString &antigo, const QString &novo, const QString &dataHora,
                     const QString &descricao, const QString &valor = "0", const QString &sujeitoCobr = "N",
                     const QString &operador = {}, const QString &programa = {}, const QString &janela = {});

// The same row written through `c` (a row holder's connection, or the one
// holding the caller's transaction), so it commits or rolls back with the
// change it records. Failures reach the caller.
void Grava_AuditoriaEm(db::Connection &c, const QString &codLigacao, const QString &operacao, const QString &campo,
                       const QString &antigo, const QString &novo, const QString &dataHora,
                       const QString &descricao, const QString &valor = "0", const QString &sujeitoCobr = "N",
                       const QString &operador = {}, const QString &programa = {}, const QString &janela = {});

// The same row for each of `codLigacoes`, in their order, in a few
// statements: a batch of a thousand rows would otherwise cost as many.
void Grava_AuditoriaEmLote(db::Connection &c, const QStringList &codLigacoes, const QString &operacao,
                           const QString &campo, const QString &antigo, const QString &novo,
                           const QString &dataHora, const QString &descricao, const QString &valor = "0",
                           const QString &sujeitoCobr = "N", const QString &operador = {},
                           const QString &programa = {}, const QString &janela = {});

// Rows that differ in connection, operation, moment and text, the other
// columns alike, written as Grava_AuditoriaEm writes each, in their order,
// in a few statements.
struct AuditoriaPropria {
    QString codLigacao, operacao, dataHora, descricao;
};
void Grava_AuditoriasEm(db::Connection &c, const QVector<AuditoriaPropria> &linhas, const QString &campo,
                        const QString &antigo, const QString &novo, const QString &valor = "0",
                        const QString &sujeitoCobr = "N", const QString &operador = {}, const QString &programa = {},
                        const QString &janela = {});

// Rows of one connection, operation and moment, each a column's change,
// written as Grava_AuditoriaEm writes each, in their order, in a few
// statements.
struct AuditoriaCampo {
    QString campo, antigo, novo;
};
void Grava_AuditoriaCamposEm(db::Connection &c, const QString &codLigacao, const QString &operacao,
                             const QVector<AuditoriaCampo> &campos, const QString &dataHora,
                             const QString &descricao, const QString &valor = "0", const QString &sujeitoCobr = "N",
                             const QString &operador = {}, const QString &programa = {},
                             const QString &janela = {});

// True when audit rows are written now (official databases, or developer mode).
bool AuditoriaAtiva();

} // namespace rq
