#pragma once
// Work-order print groups (GrupoImpressao_OS), district filter groups
// (GrupoImpressaoFiltro_OS and its district rows) and the print groups an
// operator may use (GrupoImp_Operador), apart from their windows.
//
// Group and subgroup codes are read back from two characters by every
// window that lists them, so no code above 99 is drawn here. Codes are
// drawn inside the transaction that inserts them and drawn again when
// another workstation took the same one first.

#include "registers/listas.h"

#include "platform/db/banco.h"

#include <QString>
#include <QVector>
#include <optional>

namespace rq::registers {

inline constexpr int kMaiorCodigoGrupo = 99;

// ---- print groups and subgroups ----

// 'G' a group, 'S' a subgroup.
struct GrupoImpressao {
    qint64 codigo = 0;
    QString tipo;
    QString descricao; // trimmed
};
// "01 - NAME" (the code in two digits).
QString linhaGrupo(qint64 codigo, const QString &descricao);
// Every group and subgroup, by description; rows of another kind are left out.
QVector<GrupoImpressao> gruposImpressao(db::Connection &c);

// A name as stored: trimmed and upper case; none when it is empty or over 50.
std::optional<QString> nomeGrupoValido(const QString &resposta);

// Adds a group ('G') or subgroup ('S') with the next code of their common
// series; 0 when every code up to 99 is taken.
qint64 insereGrupoImpressao(db::Connection &c, const QString &tipo, const QString &nome);
// Renames a group; false when its row is gone.
bool renomeiaGrupoImpressao(db::Connection &c, qint64 codigo, const QString &nome);
// Deletes a group or subgroup unless a request type, cancelled ones
// included, names it (`sub`: as its subgroup); false when refused.
bool excluiGrupoImpressao(db::Connection &c, qint64 codigo, bool sub);

// ---- district filter groups ----

// "NAME" + 100 blanks + the code as "0000", by name, every district but 0.
QVector<Linha> linhasBairrosFiltro(db::Connection &c);
// The districts of a filter group.
QVector<qint64> bairrosGrupoFiltro(db::Connection &c, qint64 grupo);
// Replaces the district rows of a group (inside the caller's transaction).
void gravaBairrosGrupoFiltro(db::Connection &c, qint64 grupo, const QVector<qint64> &bairros);
void excluiBairrosGrupoFiltro(db::Connection &c, qint64 grupo);

// ---- print groups per operator ----

struct OperadorLocal {
    qint64 codigo = 0;
    QString nome;          // trimmed, upper case
    QString identificador; // trimmed, upper case
};
// The operators of the local settings file, by name.
QVector<OperadorLocal> operadoresLocais(db::Connection &local);
// "NAME [ID]" + 100 blanks + the code as "0000".
QString linhaOperador(const OperadorLocal &o);

// The five kinds of item, in the order of the window's lists and of the
// table's item columns.
enum ItemGrupo { ItTipo = 0, ItGrupo, ItSubgrupo, ItFiltro, ItEquipe, ItItens };
const char *colunaItemGrupo(int item);
// Deletes every operator's right to an item (inside the caller's
// transaction), so a code drawn again later grants nothing.
void esqueceItemOperadores(db::Connection &c, int item, qint64 codigo);

// What the lists offer (`cab`: the operator using the program holds the
// role CAB, confined to print group 90).
QVector<Linha> itensGrupoOperador(db::Connection &c, int item, bool cab);

// An operator's stored codes of one kind.
QVector<qint64> codigosGrupoOperador(db::Connection &c, qint64 operador, int item);

// Replaces an operator's rows by the items chosen (codes per kind), with
// audit row 550, in one transaction.
void atualizaGruposOperador(db::Connection &c, const OperadorLocal &o,
                            const QVector<QVector<qint64>> &escolhidos, const QString &textoAuditoria);
// The window's update: only what the clerk changed since the operator's
// codes were read (`carregados`, per kind) is written, the codes he added
// and those he took out, so what another workstation gave or took from the
// operator meanwhile stays as it left it. Audit row 550, one transaction.
void alteraGruposOperador(db::Connection &c, const OperadorLocal &o, const QVector<QVector<qint64>> &carregados,
                          const QVector<QVector<qint64>> &escolhidos, const QString &textoAuditoria);

} // namespace rq::registers
