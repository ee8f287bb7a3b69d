#pragma once
// Critiques of returned work orders: the permanent rows of
// OS_COLETORBAIXA_PROBL that the critique report lists later, the lines of
// the closing window's work table that a return prints at its end, the
// checks every return runs on an order before applying it, and the
// meter-exchange reading of a return. All of it works on the closing
// window's model (EstadoBaixa and its vRetorno), never on its widgets.

#include "orders/closing/baixa_estado.h"

#include <QString>
#include <optional>

namespace rq::retorno {

// Kinds of critique and their group texts.
enum TipoCritica { Sobra = 0, Impedimento = 1, Executada = 2, CanceladaOnLine = 3, EmExecucao = 6, Outras = 99 };
QString TextoGrupoCritica(int tipo); // "" for any other kind

// What an OS row was: "REQUERIMENTO", "ORDEM DE CORTE" or "RELIGAÇÃO".
QString RotuloTipoOS(const db::Row &os);

// One critique row; a row without key stores 0 as number and year.
struct LinhaProblema {
    qint32 numarq = 0;
    QString dataprocarq;
    qint32 num_os = 0;
    qint32 ano_os = 0;
    QString obs; // cut to the column's 300 characters
    int tipo = 0;
    int TipoCritica = Outras;
    QString TipoRequerimento; // cut to 50
};
// Appends the row through the return's connection.
void GravaCriticaColetor(const EstadoBaixa &e, const LinhaProblema &l);

// Appends one critique line to the window's work table; nothing while the
// table is closed. `os` is the 11-digit order key (any mask characters are
// dropped); an empty key prints as "      .    -".
void inserirRelatorioCritica(EstadoBaixa &e, const QString &os, const QString &texto, int tipo,
                             const QString &tipoRequerimento);

// Mode 0 empties the window's work table, restarts the line count and opens
// the table for the run's lines; mode 1 closes it, so later lines are not
// written. Failures reach the caller.
void Prepara_TabelaCritica(EstadoBaixa &e, int modo);
// Empties the critique's work table once its print is done (a remote run's
// end); nothing without a table.
void EsvaziaTabelaCritica(const EstadoBaixa &e);

// Reads the return's settings ("Ignora Resíduo HD", "WEBAPISERQUIA" 3) once.
void LeParametrosRetorno(EstadoBaixa &e);

// A request type (Tipo_Requerimento, every column) by its code: inside a
// collector run from the run's types (read once a run), elsewhere read.
// An empty row when there is none.
db::Row TipoRequerimento(EstadoBaixa &e, db::Connection &c, const QVariant &codigo);
// A service (Servico, every column) by its code, the same way.
db::Row ServicoRetorno(EstadoBaixa &e, db::Connection &c, qint64 codigo);

// The checks of the order whose key is e.vNumOS, leaving its request, type
// and customer rows and derived fields in `e` for the appliers. False when a
// database failure was not retried: "Processo interrompido...!" was shown,
// the return file forgotten and vRetorno.aoInterromper called. `lidos`: rows
// the caller read already, nothing written to them since, taken in place of
// reading them again when they are the order's.
struct LidosDaOS {
    db::Row requerimento;                 // the order's request, under its lock
    std::optional<db::Row> pedidoLigacao; // its connection request (an empty row: none)
};
bool Ve_Se_ExisteCriticaColetor(EstadoBaixa &e, const LidosDaOS *lidos = nullptr);

// The meter-number check of the current return line (vRetorno.linha).
// Failures reach the caller.
void Critica_NumeroHidrometro(EstadoBaixa &e);

// Records a meter exchange the return reports in DadosAdicionaisUsuario13,
// with the critiques it meets. Failures reach the caller. Always true.
bool Gravar_DadosAdicionaisUsuario13_coletor(EstadoBaixa &e);

} // namespace rq::retorno
