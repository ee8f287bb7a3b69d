#pragma once
// The technical report's counting apart from its window: one reference
// month's requests placed in rows (type and description) and columns (kind
// and state), with sub-rows for registration-change items, work-order
// classifications and budget/inspection work orders, and the deadline rule.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>

namespace rq::tecnico {

// One request row of the request query.
struct Pedido {
    qint64 num = 0;
    QString ref; // yyyymm
    int situacao = 0;
    int cod = 0;
    QString descricao;
    int tipo = 0;
    QString emiteOs, informaContas, emiteConta;
};

struct Linha {
    QString indice; // ten-digit running number of creation
    QString chave;
    QString grupo;
    QString rotulo; // a single blank on main rows
    std::array<qint64, 9> v{};
};

// Rows in creation order, found by key through an index rather than a scan.
class Matriz {
public:
    Linha &acha(const QString &chave, const QString &grupo, const QString &rotulo);
    const QVector<Linha> &linhas() const { return linhas_; }
    void limpa();

private:
    QVector<Linha> linhas_;
    QHash<QString, int> porChave_;
};

// Group text by the type's kind; empty for a kind that is not counted.
QString Grupo(int tipo);
// Label of a registration-change item; empty for an unknown item.
QString RotuloAltCad(int item);
// Description of a connection request for one of its connection types.
QString DescricaoLigacao(bool desmembrar, const QString &descricaoTipo, const QString &tipoAgua);

// Main-row column codes of one request, in order (zero, one or two).
QVector<int> Colunas(const Pedido &p, bool noMes, bool osFechadaNaoExecutada);

struct Opcoes {
    QString mesChave; // yyyymm of the report month
    bool desmembrarAltCad = false;
    bool desmembrarPedLig = false;
    bool exibirFinalizados = false;
    QString condicoes; // extra conditions after the type's, each starting " and "
    db::Binds binds;
};

// Counts every request the month's database holds into the rows; the
// request query returning nothing leaves the rows empty and sets `vazio`.
// `req` is the month's request database.
Matriz Conta(db::Connection &req, const Opcoes &o, bool *vazio = nullptr);

// Whether a work order finished on time: with the type's execution time
// ("D" + days, else hours, amount in the last three characters).
bool NoPrazo(const QDateTime &dataRequerimento, const QDateTime &termino, const QString &tempoExecucao,
             const QString &emiteOs);

// The chart rows in their insertion order: Indice, label column, label,
// value column, summed column, group (and campo11 text of the last two).
struct LinhaGrafico {
    const char *indice, *colRotulo, *rotulo, *colValor, *soma, *grupo, *campo11;
};
const QVector<LinhaGrafico> &LinhasGrafico();

} // namespace rq::tecnico

namespace rq::tecnico {

// The key of the first row with a count that does not fit the work table's
// small-integer columns, or "" when every row fits.
QString LinhaExcedente(const Matriz &m);

// Sum of a work-table column over the main rows (blank label) of a group;
// 0 when there is none.
qint64 SomaValor_Temporario(db::Connection &trab, const QString &tabela, const QString &coluna,
                            const QString &grupo);

// Empties the work table and writes, in one transaction on `trab` (the live
// request database): the rows with the deadline figures on the first row of
// each type code (work orders of the month read on `mes`, execution times
// on `trab`), registration-change rows without figures taking their
// attended-in-month count as on time, then the chart rows.
void GravaTrabalho(db::Connection &trab, const QString &tabela, db::Connection &mes, const Matriz &m,
                   const QString &mesChave);

} // namespace rq::tecnico
