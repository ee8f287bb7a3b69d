#pragma once
// What every support tool window shares: where it is placed, the
// processing month it works in and how a typed reference month is checked.

#include <QDate>
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;
namespace db { class Connection; }

namespace rq::suporte {

// The month after the request system's last closing, in the three forms
// the tools use.
struct MesProcessamento {
    QString mostrado; // "mm/yyyy"
    QString mmaaaa;   // compared with a typed reference month
    QString aaaamm;   // stored in data_proc
};

// From `Controle` (cod_controle 1, accounts): the first day of the closed
// month plus 35 days. No row gives none: a tool must not guess a month to
// repair (unlike the windows that take today's month then).
std::optional<MesProcessamento> MesDeProcessamento(db::Connection &c);

// On loading a tool of a reference month: the processing month "mmyyyy"
// shown in `caixaMes`. Without a Controle row, or on an error the clerk
// cancels, the box is emptied, `atualizar` disabled and "" given.
QString MesDaFerramenta(QLineEdit *caixaMes, QWidget *atualizar);

// A reference month box's six digits "mmyyyy": empty is left alone; else
// true only when the first day of that month is a date.
bool MesReferenciaValido(const QString &mmaaaa);

// A reference month box: mask "##/####", checked on leaving (an invalid
// month is refused with "Data inválida...!" and cleared).
void InstalaMesReferencia(QLineEdit *caixaMes);
void SaiMesReferencia(QLineEdit *caixaMes);
// The box's six digits "mmyyyy" without the slash.
QString ValorMesReferencia(const QLineEdit *caixaMes);

// Typed fields of the batch tools, reformatted on leaving: bank "000",
// agency "0000", batch and slip count "00", payment date "ddmmyyyy" checked
// as a date (else "Data inválida...!" and cleared). Empty is left empty.
enum class Campo { Banco, Agencia, Lote, Quantidade, DataPagamento };
void InstalaCampo(QLineEdit *caixa, Campo campo);
void SaiCampo(QLineEdit *caixa, Campo campo);
// A payment date box's day; invalid when empty or not a date.
QDate DataDoCampo(const QLineEdit *caixa);

// Centred across the main window, a quarter of its free height down.
void PosicionaFerramenta(QWidget *janela);

// Closes the tool with its frame inside the main window, or alone.
void FechaFerramenta(QWidget *janela);

} // namespace rq::suporte
