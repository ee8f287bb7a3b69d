#pragma once
// The register of follow-up request types (REQUERIMENTO_OS): for a request
// type, the types raised automatically when one of its work orders is
// closed. A type's set is always replaced whole, together with its audit
// row (operation 410), so the register and the audit never disagree.

#include <QList>
#include <optional>
#include <QString>

namespace db { class Connection; }

namespace rq::baixa {

// A request type that may be related: it issues work orders and is a
// miscellaneous request (tipo 2) or an order without request (tipo 3).
struct TipoRelacionavel {
    int codigo = 0;
    QString descricao;
    int tipo = 0;
};

// Listed by family (tipo), as the register's window shows them.
QList<TipoRelacionavel> TiposRelacionaveis(db::Connection &c);
// "REQUERIMENTOS DIVERSOS" for tipo 2, "OS. À REVELIA" otherwise.
QString NaturezaRelacionavel(int tipo);
// The combo's text: the description padded to 43 characters (never cut),
// the family, 200 blanks and the code as "000".
QString TextoTipoRelacionavel(const TipoRelacionavel &t);

// The follow-up types registered for `codigo`.
QList<int> TiposRelacionados(db::Connection &c, int codigo);

// Replaces the set of `codigo` with `seguintes` and writes the audit row
// with `texto`, in one transaction on `c`.
void GravaRequerimento_OS(db::Connection &c, int codigo, const QList<int> &seguintes, const QString &texto,
                          const QString &janela);
// The window's save: only what the clerk changed since the set was read
// (`carregados`), the types he marked and those he unmarked, so a type
// another workstation added or took out meanwhile stays as it left it.
void AlteraRequerimento_OS(db::Connection &c, int codigo, const QList<int> &carregados, const QList<int> &seguintes,
                           const QString &texto, const QString &janela);
// Deletes the set of `codigo` with its audit row, in one transaction. With
// the set as the window read it, throws db::Desatualizado (nothing deleted)
// when the set stored now is another.
void ExcluiRequerimento_OS(db::Connection &c, int codigo, const QString &texto, const QString &janela,
                           const std::optional<QList<int>> &carregados = std::nullopt);

} // namespace rq::baixa
