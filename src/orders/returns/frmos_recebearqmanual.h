#pragma once
// FrmOS_RecebeArqManual, "Recebe arquivo de OS manual": applies the return
// file of an open collector batch that is already on disk (copied into the
// work-order folder, or left in the service manager's interface folder)
// without running the service manager. Opened from the closing window's
// hidden "&Manual" only when there is a batch to show; the ticked line goes
// to that window's reception, which reads it back by position.

#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace rq {

class FrmOS_RecebeArqManual : public QWidget {
    Q_OBJECT
public:
    // The window filled and shown; nullptr when there is no open batch (the
    // clerk has been told).
    static FrmOS_RecebeArqManual *Abre();
    FrmOS_RecebeArqManual();

    QFrame *Frame1;
    QListWidget *LstArquivoOS;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton *CmdAtualizar, *cmdfinalizar;

    void Form_Load();
    // Fills the list with the open batches; false when there is none.
    bool VerificaList();
    // True when a line is ticked.
    bool VerificaGrid() const;
    // Leaves only line `item` ticked.
    void LstArquivoOS_ItemCheck(int item);
    void CmdAtualizar_Click();
    void cmdfinalizar_Click();
    // The first ticked line; "" when none.
    QString LinhaMarcada() const;

private:
    bool marcando_ = false;
};

} // namespace rq
