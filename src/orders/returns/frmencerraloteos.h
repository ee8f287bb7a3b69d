#pragma once
// FrmEncerraLoteOS, "Encerrar Arquivo OS": closes for good a collector batch
// returned through the web API. Opened by Abre_EncerramentoLote from a line
// of the closing window's batch list, which hands in how to refill that list
// once the batch is closed. The "ask the web API first" switch is stored
// however the window closes.

#include "orders/returns/encerramento_lote.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QPushButton;

namespace rq {

class FrmEncerraLoteOS : public QWidget {
    Q_OBJECT
public:
    FrmEncerraLoteOS();

    QLineEdit *tx_equipe, *tx_qtdeOS, *tx_dataProc, *tx_numArq;
    QLineEdit *Txt_OsEmExec, *txt_osExe, *txt_osCanc, *txt_osNaoExe;
    QCheckBox *chk_consulta;
    QPushButton *CmdAtualizar, *cmdfinalizar;
    rpt::Relatorio RptPrint;

    // How long the batch query waits for the web API.
    int limiteConsultaMs = 30000;
    // Refills the batch list of the window that opened this one (which may
    // close first: the opener captures itself through a QPointer).
    std::function<void()> CarregaArquivosOS_List;

    void Form_Load();
    // Shows the batch; its key is what every statement uses.
    void preenche(const retorno::LoteEncerramento &lote);
    const retorno::LoteEncerramento &lote() const { return lote_; }

    void CmdAtualizar_Click();
    void cmdfinalizar_Click();
    void ImprimeResumoLote();

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    retorno::LoteEncerramento lote_;
};

// Opens the batch closing window for a line of the batch list ("" when no
// line is selected: a message and no window). The window opens also when the
// line's batch is no longer open, empty.
FrmEncerraLoteOS *Abre_EncerramentoLote(const QString &linhaLote, std::function<void()> recarregaLista = {});

} // namespace rq
