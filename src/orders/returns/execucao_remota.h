#pragma once
// The remote-results run as a routine of the returns: which rows of the
// remote work-order database are taken, the request and order each names,
// the critique of every row that closes nothing, the remote row deleted and
// the request's queue row finished once its order's closing committed, and
// the messages at the end. A row leaves the remote table only after its
// closing committed; every other row waits for the next run.
//
// The order's closing itself is its caller's (`FechoRemoto`): the closing
// window loads the order and closes it with the row's results.
//
//   retorno::FechoRemoto f{carrega, fecha};
//   retorno::ExecutaRetornoRemoto(janela, req, relatorio, f);

#include "orders/closing/baixa_estado.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_vistoria.h"
#include "orders/returns/retorno_remoto.h"

#include <functional>
#include <optional>

namespace rpt {
class Relatorio;
}

namespace rq::retorno {

enum class ResultadoFechoRemoto {
    Fechada,  // the closing committed
    Pendente, // the order stays open, its critique written
    Desiste,  // the clerk gave up on a failure: the run ends
};

struct FechoRemoto {
    // Loads the order `chaveOS` (11 digits) for its closing: the parts of
    // the results its tabs show, nothing when it may not be closed here.
    std::function<std::optional<PartesRemotas>(const QString &chaveOS)> carrega;
    // Closes the loaded order with the row's results.
    std::function<ResultadoFechoRemoto(const ResultadosRemotos &r)> fecha;
};

// A row's general results put on the closing's value as the order's boxes
// take them (each cut at its box's width): the execution date, which also
// ends the execution when no end date is there, the meter, its reading,
// the duration and the note; a null column empties its field.
void PoeResultadosRemotos(baixa::Fechamento &f, const ResultadosRemotos &r);

// A row's inspection answers put on the closing's answers: each goes to
// every line whose question (`perguntas`, a line each, as shown) is its
// own, trimmed; the other answers stay.
void PoeRespostasRemotas(baixa::RespostasVistoria &r, const QStringList &perguntas,
                         const QVector<RespostaRemota> &respostas);

// The run on the closing's model `e` (its critique table, its answers to
// failures), the requests connection `req` and the critique's print.
// Reads the remote database's settings and connects to it itself; tells
// the clerk why when it cannot.
void ExecutaRetornoRemoto(EstadoBaixa &e, db::Connection &req, rpt::Relatorio &relatorio, const FechoRemoto &f);

} // namespace rq::retorno
