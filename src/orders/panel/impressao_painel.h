#pragma once
// The panel's printing of work orders on the work-order forms: the form
// choice of its one-order print, and the print of rows already in a print
// work table (Imprime_OS, a routine no window calls; it takes everything it
// needs as arguments).

#include "orders/collector/arquivo_coletor.h"
#include "platform/report/relatorio.h"

#include <QString>
#include <functional>

namespace rq::painel {

// The template of the one-order print: large forms ("S", "3") first by map
// image, then the inspection stub when CONTROLE 32 says "SIM" (read only
// then), then the stub of section 23; small forms by map, then stub.
QString EscolheModeloPainel(const QString &os_form_grande, bool imagemMapa, bool vistoria,
                            const std::function<bool()> &controle32, bool secao23);

// The order a one-order print of a number means: of a number issued twice,
// the order of the request given (`pedido` "nnnnnn.mmyyyy" as the grid's
// request column), else the lowest request's.
coletor::OrdemDoNumero OrdemDoPedido(db::Connection &c, const QString &pedido, qint32 numOS, int anoOS);

struct ImpressaoTabelaOS {
    QString tabela;               // the print work table (request database)
    qint32 numRequerimento = 0;   // 0: none held
    QString dataRef;              // yyyymm
    bool dadosAdicionaisGravados = false;
    QString copias = "1";         // the copies box
    QString os_form_grande = "N";
    bool vUsaMapa = false, chkMapa = false;
    bool vSecao23 = false;
    int vOcorrenciaInvertido = -1, vOcorrenciaVirada = -1;
    QString Tipo_Rota_Leit = "1";
};
// Asks for the destination (printer, window or Cancel) and prints the table
// on its form; false when cancelled or failed (the error translator told).
bool Imprime_OS(rpt::Relatorio &RptPrint, const ImpressaoTabelaOS &a);

} // namespace rq::painel
