#pragma once
// The form of a work order issued from the supervisor screen: the screen's
// print work table filled for that order (its print row, plot row and
// additional-data lines in one running index) and the work-order template
// chosen by the form size and the stub of section 23.

#include "orders/issue/tabela_impressao_os.h"
#include "platform/report/relatorio.h"

#include <QString>
#include <functional>

namespace rq::supervisao {

struct ImpressaoSupervisao {
    QString tabela;               // the screen's work table
    QString os_form_grande = "N"; // Controle.os_form_grande
    QString Tipo_Rota_Leit;
    // The questions, asked at most once each: a refused order, and a
    // request whose inspection was decided (96, 97). False stops the print.
    std::function<bool()> perguntaIndeferida, perguntaNova;
};

// Fills the work table for the request's order; false when there is nothing
// to print or the clerk stopped. `t` keeps the table's state (stub flag ...).
bool PreparaImpressaoSupervisao(db::Connection &req, TabelaImpressaoOS &t, const ImpressaoSupervisao &a,
                                bool reimpressao, qint32 numOS, qint16 anoOS, qint32 numRequerimento,
                                const QString &dataRef);
// The template for that state.
QString ModeloImpressaoSupervisao(const ImpressaoSupervisao &a, const TabelaImpressaoOS &t);
// Fills and prints (the report's destination as set by the caller).
bool Imprime_OSSupervisao(rpt::Relatorio &RptPrint, const ImpressaoSupervisao &a, bool reimpressao, qint32 numOS,
                          qint16 anoOS, qint32 numRequerimento, const QString &dataRef);

} // namespace rq::supervisao
