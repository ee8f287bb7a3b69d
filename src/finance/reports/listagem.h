#pragma once
// The request listing apart from its window: the list lines, the checks of
// the filters, the filters as one bound SQL selection (situation, street,
// municipality, four date ranges, district, types and nature) with the
// heading that names them, and the work rows of the short and the
// detailed listing for the shared work table TemporarioReq. Every row's
// key is a running number in the listing's order (request numbers above
// 99999 and budgets of more than ten lines keep their rows apart); the
// rows carry request, reference and line position in their own columns.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::listagem {

// The situation entries, in the list's order.
struct Situacao {
    QString rotulo;
    int codigo;
    QString os; // a work order of the request in this state ("0", "4"), or empty
};
const QVector<Situacao> &Situacoes();
constexpr int kComContaAPagar = 1;
// The print orders and the three sort fields each sets.
QStringList Ordens();
QStringList CamposOrdem(int ordem);

// A list line and its code.
struct Item {
    QString texto;
    int codigo = 0;
};
QString LinhaSituacao(int i);
QString LinhaNatureza(const QString &rotulo, QChar codigo);
QVector<Item> TiposRequerimento(db::Connection &req);
QVector<Item> Logradouros(db::Connection &contas);
QVector<Item> Bairros(db::Connection &contas);
QVector<Item> Municipios(db::Connection &contas);

// A pair of date boxes: in use when either holds a date; `inicio` may be
// missing.
struct Intervalo {
    std::optional<QDate> inicio, fim;
    bool emUso() const { return inicio || fim; }
};

struct Filtros {
    int situacao = -1; // index into Situacoes()
    std::optional<int> logradouro, bairro, municipio;
    QString textoLogradouro, textoMunicipio; // the chosen lines
    Intervalo dataReq, referencia, vencimento, agendamento;
    QVector<int> tipos;
    QString textoTipo; // the line of the only type chosen
    QChar natureza;    // 'A', 'E', '2' or none
    bool detalhar = false;
};

// The first check that fails: its message and the box that takes the focus
// ("" keeps it). Empty message: the filters may be used.
struct Recusa {
    QString mensagem, foco;
};
Recusa VerificacaoInicial(const Filtros &f);

// The selection of the requests, the heading, and the open-amount
// condition of the short listing. A due date makes the situation "Com
// conta a pagar" (returned in `situacao`).
struct Selecao {
    QString de, onde;
    db::Binds binds;
    QString cabec;
    QString condVenc;
    db::Binds bindsVenc;
    int situacao = -1;
};
Selecao DefineFiltros(db::Connection &req, const Filtros &f);

// One row of TemporarioReq.
struct Linha {
    QString campo01, campo11, campo06, campo07, memo01;
    qint64 valor06 = 0;
    db::Dinheiro valor01, valor02;
    int valor07 = 0, valor08 = 0, valor09 = 0;
};
QVector<Linha> ImprimeRelat(db::Connection &req, db::Connection &contas, const Filtros &f, const Selecao &s);

// The short listing's one statement: the selected requests, their budget
// and their open amount.
struct Consulta {
    QString sql;
    db::Binds binds;
};
Consulta ConsultaCurta(db::Connection &req, const Selecao &s);

// Empties TemporarioReq and writes the rows (keys 1, 2, ... in order) in
// one transaction on `req`.
void Grava(db::Connection &req, const QVector<Linha> &linhas);

} // namespace rq::listagem
