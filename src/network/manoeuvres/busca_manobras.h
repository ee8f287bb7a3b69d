#pragma once
// Finding manoeuvres for the search window: by reason, area or valve, an
// affected neighbourhood or street, a period, or the number and year. Every
// typed text is a bound, escaped LIKE pattern compared without case or
// accents; rows come in number order.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace rq::manobras {

// The kinds, as the tabs of the search window.
enum TipoBusca { BuscaMotivo = 0, BuscaAreaRegistro = 1, BuscaBairro = 2, BuscaLogradouro = 3, BuscaData = 4,
                 BuscaNumero = 5 };

struct FiltroBusca {
    int tipo = BuscaMotivo;
    QString texto;            // kinds 0 to 3, and 5 ("000122024")
    bool porArea = true;      // kind 1: Area, otherwise Registro
    bool porExecucao = false; // kind 4: executed moments, otherwise planned
    QDate inicio, fim;        // kind 4: both ends inside the period
};

struct Achado {
    qint64 cod = 0;
    QString linha; // "-00012/2024-3 | MOTIVO"
};

QVector<Achado> Pesquisa_Manobras(db::Connection &req, const FiltroBusca &f);

} // namespace rq::manobras
