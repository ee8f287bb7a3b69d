#pragma once
// The debt-notice options of the monitoring panel as the notice writers read
// them while the collector file is written. The panel's frame fills them;
// the writers never look at a window, so they run and are tested without one.

#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace rq {

struct OpcoesReaviso {
    bool ReavisoDebitos = false;        // chkReavisoDebitos
    bool ComPagto = false;              // CmbTipo_Reaviso shows "COM PAGTO": the notice carries a bar code
    qint16 vTipoReaviso = 0;            // ContaArraste.Tipo of the notice: 0 or 6
    qint16 vCodServicoReaviso = 0;      // service of the notice fee
    db::Dinheiro vValorTaxaReaviso;     // the fee charged on the next bill
    bool PorPeriodo = false;            // bills of the months PeriodoInicial..PeriodoFinal ("mm/yyyy")
    QString PeriodoInicial, PeriodoFinal;
    bool PorDataRef = false;            // bills up to the month DataRef2 ("mm/yyyy"), at least NumContas01
    QString DataRef2;
    int NumContas01 = 0;
    bool PorDiasAtraso = false;         // bills overdue DiasAtraso days or more, at least NumContas02
    int DiasAtraso = 0;
    int NumContas02 = 0;
    bool PorDividaAtiva = false;        // ChkPorDividaAtivaAtraso
    QChar OrigemDividaAtiva;            // 'A' amicable, 'J' judicial, null both (the box's caption)
    QString RefInicialDA, RefFinalDA;   // "mm/yyyy"
    bool ImpDAIndicada = false;         // only the origin chosen
    QDate ValidadeReaviso;              // null: the extended due date of each notice
    QString MesReferencia;              // mskdata_ref, "mm/yyyy": base of the route due dates
    QDate vDataBaseEmissao;             // notice base date read at the panel's opening
    QString vMesReferencia;             // "mm/yyyy", month after the last billing closing
    // Controle values read at the panel's opening, for the bar codes.
    QString tipo_autarquia, ident_empresa;
    int Controle17 = 2;                 // accounts setting CONTROLE 17 (2 when empty)
    // The panel's accounts work table of the active-debt summary rows
    // (empty: no summary is kept).
    QString TabelaResumoReaviso;
};

// What the notice step of one send wrote, so that giving the send up can
// take it back.
struct ReavisosDoEnvio {
    struct Nota {
        qint32 ligacao = 0;
        QString dataProc;
        qint16 tipo = 0;
        int indice = 0;
    };
    struct Taxa {
        qint32 ligacao = 0;
        QString dataRef;
        qint16 servico = 0;
        db::Dinheiro valor;
        bool novo = false; // the row was inserted (else its value grew)
    };
    // A fee line marked as active debt, with the text it had.
    struct Marca {
        qint32 ligacao = 0;
        QString dataRef;
        qint16 servico = 0;
        QString complemento;
    };
    QVector<Nota> notas;
    QVector<Taxa> taxas;
    QVector<Marca> marcas;
};

} // namespace rq
