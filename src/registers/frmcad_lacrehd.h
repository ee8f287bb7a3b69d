#pragma once
// FrmCad_LacreHd: meter seals and seal types. Opened by the closing's seal
// page through the window registry under its own name: without a value
// (the add-seal button) or with the typed number as the proposed seal
// (hLacreAux). An open one is closed first. Not modal; hands nothing back
// (the caller reads cad_lacre again).

#include "platform/db/retrato.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace rq {

class FrmCad_LacreHd : public QWidget {
    Q_OBJECT
public:
    static FrmCad_LacreHd *Abre(const QString &hLacreAux = {});
    static FrmCad_LacreHd *aberta();

    QString hLacreAux;
    QTabWidget *SSTab1;
    QLineEdit *txtLacreHD, *TxtIdTipoLacre;
    QComboBox *CmbTipodeLacre;
    QPushButton *CmdAdicionarTipoLacre, *BtnInserir, *BtnExcluir, *BtnSair;

public slots:
    void txtLacreHD_LostFocus();
    void CmbTipodeLacre_LostFocus();
    void CmdAdicionarTipoLacre_Click();
    void BtnInserir_Click();
    void BtnExcluir_Click();
    void BtnSair_Click();

private:
    explicit FrmCad_LacreHd(const QString &proposto);
    void Form_Load();
    void encheTipos();
    void habilita(bool sim);
    // The type found (TxtIdTipoLacre and what its description was), or none.
    void mostraTipo(const std::optional<db::Row> &tipo);

    // The type TxtIdTipoLacre names, as found: a rename is checked against it.
    db::Retrato tipoMostrado_;
};

} // namespace rq
