#pragma once
// The state of one row of the monitoring panel: which legend it belongs to,
// worked out once per row from facts the grid load has already read (the
// request, its current work order, open payment, schedules, collector
// items). The colour follows from the state and the configured legend; the
// counting, the marking rule and the payment checks read the state, never a
// colour, so two legend colours configured alike still count apart.

#include <QString>
#include <array>
#include <optional>

namespace rq::painel {

// In the order the legend counts them.
enum class EstadoLinha {
    AguardandoPagto,     // Text3
    AguardandoGeracaoOS, // Text1
    Liberada,            // Text2
    ForaPrazo,           // Text4
    Indeferida,          // Text5
    EmArquivo,           // Text6
    Agendada,            // Text8
    Prorrogada,          // Text7
};
constexpr int kEstados = 8;

// A work order as the rules see it.
struct FatosOS {
    QString situacao;   // '0' open, '4' refused ...
    QString observacao; // "IMPRIMIR" while still to be printed
    qint64 numarq = 0;  // collector file, 0 when none
};

struct FatosLinha {
    // The request.
    QString emite_os;     // of its type; "C": issued after confirmation
    QString OSconfirmada; // "S", "N", "Y" or other
    int situacao = 0;
    // The work order of the row; none on a request row.
    std::optional<FatosOS> os;
    // The request's first work order (by issue date, then highest number),
    // read for request rows in the closing states.
    std::optional<FatosOS> primeiraOS;
    bool vForaPrazo = false;
    bool vContaAberta = false;
    bool vCorArquivoForaPrazo = false; // requests CONTROLE 31 "SIM"
    bool controle8 = false;            // accounts CONTROLE 8 "SIM"
    bool agendada = false, prorrogada = false, agendaHoje = false;
    // Some work order of the request has a cancelled schedule.
    bool agendamentoCancelado = false;
    // The row's work order sits, with its file number, in an open collector
    // file (item situacao 0 or 3).
    bool emArquivoAberto = false;
};

// The row's state (the rules of DefineCorLinha). A schedule paints over
// some states; the scheduled states show white text.
EstadoLinha DefineCorLinha(const FatosLinha &f);
// True when the row passes "OS(s) a executar"; formaOS for a work-order row.
bool VerificaEmExecucao(const FatosLinha &f, bool formaOS);

// The legend: one colour per state, as the old colour numbers (&H00BBGGRR).
using Legenda = std::array<qint64, kEstados>;
Legenda LegendaPadrao();
// A configured colour: decimal, or hexadecimal after "&H" (a trailing "&"
// allowed); nullopt when the text is empty or unreadable.
std::optional<qint64> LeCor(const QString &texto);
// The requests CONTROLE index of each state's colour.
int IndiceCor(EstadoLinha e);

} // namespace rq::painel
