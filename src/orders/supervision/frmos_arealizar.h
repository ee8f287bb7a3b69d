#pragma once
// FrmOS_aRealizar, " OS à realizar": the work orders still to be carried
// out for the kinds ticked, newest first. Opened by the consultation's
// button through the window registry ("FrmOS_aRealizar"); picking a line
// (double click or Enter) shows its request in the consultation and closes
// the list, which also closes when another inner window is activated.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace rq::supervisao {

class FrmOS_aRealizar : public QWidget {
    Q_OBJECT
public:
    static FrmOS_aRealizar *Abre();
    QCheckBox *ChkPedidoLigacao, *ChkReqDiversos, *ChkAltCadastral, *ChkOSaRevelia;
    QPushButton *CmdOsArealizar, *cmdSair;
    QTableWidget *Grade;
    int linhas() const { return linhas_; }
    void Enche_Grade();
    void escolhe(int linha);

private:
    FrmOS_aRealizar();
    int linhas_ = 0;
};

} // namespace rq::supervisao
