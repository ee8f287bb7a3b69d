#pragma once
// frmRequerimento_OS, "Parametrização de emissão automática de O.S": the
// register of the request types raised automatically when a work order of a
// type is closed. Opened from the menu entry `mnuRelacionamentoOS`; one
// window at a time. The rows' type codes are kept as item data.

#include "platform/report/relatorio.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace rq {

class FrmRequerimento_OS : public QWidget {
    Q_OBJECT
public:
    static FrmRequerimento_OS *Abre();

    QComboBox *cmbRequerimentos;
    QTableWidget *Grid;
    QPushButton *CmdAtualizar, *cmdExcluir, *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    void EncheComboList();
    void PreencheGrid();
    void Limpa_campos();
    void cmbRequerimentos_GotFocus();
    // Marks the registered follow-up types of the chosen type.
    void cmbRequerimentos_LostFocus();
    void Grid_Click(int linha, int coluna);
    void CmdAtualizar_Click();
    void cmdExcluir_Click();
    void CmdImprimir_Click();

    // The type codes of the marked rows, in grid order.
    QList<int> marcados() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    FrmRequerimento_OS();
    void Configura_Grid();
    QString textoAuditoria(const QString &acao) const;
    // The type's set as stored now, on screen again.
    void mostraTipo(int codigo);

    QList<int> carregados_; // the chosen type's set as read when chosen
};

} // namespace rq
