#pragma once
// The accounting maps of one reference month apart from their window: the
// billing map (slip lines of the month's requests valued by their
// situation), the reversal map (Estorno) and the inclusion map (Inclusao),
// each as a detail and as a summary per accounting code, gathered as the
// work rows the templates print. Keys that would collide or overflow the
// work table's 10-character Indice are running numbers in the rows' order;
// the rows' own columns carry request, reference and group.

#include "finance/reports/trabalho_req2.h"

#include <QDate>
#include <optional>

namespace rq::mapas {

enum class Mapa { Faturamento, Estorno, Inclusao };

// The period of days: none (general), up to `fim`, or `inicio` to `fim`.
struct Periodo {
    bool geral = true;
    std::optional<QDate> inicio;
    QDate fim;
};

// The audit text ("GERAL", "PERÍODO: a A b", "PERÍODO: ATÉ b") and the
// report's period phrase (empty for general; ends with the closing quote).
QString TextoPeriodo(const Periodo &p);
QString TextoPorData(const Periodo &p);
// Formula "PorData" of a map.
QString FormulaPorData(Mapa m, const Periodo &p);
// Formula "Cabecalho" of the reversal, inclusion and summary prints.
QString FormulaCabecalho(Mapa m);

// The month the maps are of: the month after the last closed request month,
// or on a month-closing copy its latest reference; invalid when none.
// `semFechamento` is set when the parameter row has no closing month.
QDate MesReferencia(db::Connection &contas, db::Connection &req, bool copiaFechamento, bool &semFechamento);

// The detail rows of a map and its summary per accounting code. `mes` is
// the first day of the reference month. A map whose selection found no line
// prints nothing; one whose lines all counted nothing prints empty.
struct Detalhes {
    bool temLinhas = false;
    QVector<financeiro::LinhaTrabalho> linhas;
};
Detalhes Detalhe(db::Connection &req, Mapa m, const QDate &mes, const Periodo &p);
QVector<financeiro::LinhaTrabalho> Resumo(db::Connection &req, Mapa m, const QDate &mes, const Periodo &p);

int OperacaoAuditoria(Mapa m);

} // namespace rq::mapas
