#pragma once
// The daily collection bulletin (BDA) apart from its window: the payment
// dates whose batches are all updated, the list of banks, agencies or
// batches of a date or period, and one bulletin's groups. The lines are
// summed per service in SQL (a slip counts only with a batch cover of its
// own bank, agency, batch and payment date; 'E' lines and zero values never
// count) and then grouped by service or by accounting code. Writing the
// groups into the shared work table TemporarioReq2 is one transaction,
// made only while the caller holds that table's lock row.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace rq::bda {

// One payment date (inicio == fim) or a period, both days included.
struct Periodo {
    QDate inicio, fim;
};

enum class Agrupamento { Agencia, Banco, Lote };

// A list entry and the codes its text carries.
struct Entrada {
    QString texto;
    int banco = 0, agencia = 0, lote = 0;
};

// Payment dates of updated batch covers, newest first.
QVector<QDate> DatasAtualizadas(db::Connection &req);

// The entries of the covers of the date or period, in bank, agency (and
// batch) order, named from the bank register; a cover without a bank row
// gives none.
QVector<Entrada> Enche_ListBancoAgencia(db::Connection &req, db::Connection &contas, const Periodo &p,
                                        Agrupamento g);

// Covers of the date or period still open (all banks).
int LotesAbertos(db::Connection &req, const Periodo &p);

// What one bulletin takes.
struct Filtro {
    Periodo periodo;
    std::optional<int> banco, agencia, lote;
    bool anoAnterior = false; // only lines due in a year before their payment's
};

// Guides declared on the covers the bulletin takes.
qint64 TotalGuias(db::Connection &req, const Filtro &f);

struct Grupo {
    QString indice, codContabil, descricao;
    db::Dinheiro valor;
};

struct Boletim {
    bool temLinhas = false;    // the slips had lines (even if none was taken)
    QVector<Grupo> grupos;     // in key order
    bool interrompido = false; // the clerk stopped at an unknown accounting code
};

// Gathers one bulletin. By accounting code, `prossegue` is asked once for
// each accounting code missing from Cod_Contabil (in service order); false
// stops the gathering.
Boletim Reune(db::Connection &req, const Filtro &f, bool porContabil,
              const std::function<bool(const QString &codigo)> &prossegue);

// Empties TemporarioReq2 and writes the groups, in one transaction on `req`.
void Grava(db::Connection &req, const QVector<Grupo> &grupos);

// The question about an accounting code missing from the register.
QString PerguntaCodigoNaoCadastrado(const QString &codigo);

} // namespace rq::bda
