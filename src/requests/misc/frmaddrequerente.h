#pragma once
// frmAddRequerente, "Adcionar um Requerente ao Requerimento": the extra
// requesters of an existing request. Opened by the miscellaneous request
// window's neighbour warning, and by the consultation and no-request
// windows, through the window registry's "frmAddRequerente" with the values
// {number "000123.MMYYYY", reference "MMYYYY", type text, connection code,
// requester, owner, [main requester's code, main requester's name]}; the
// opener may also fill the fields itself and call PreencheList. Kept by the
// registry, shown modeless. The customer search hands a connection back
// into TxtCodLig and TxtProp (key "FrmAddRequerente").

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rq {

class frmAddRequerente : public QWidget {
    Q_OBJECT
public:
    static frmAddRequerente *instancia();
    static frmAddRequerente *aberta();
    // The registry entry and the customer search's hand-back.
    static void Registra();

    // Lists the extra requesters after the lines already in the list.
    void PreencheList();

    int vQtdeRequerentes = 1;
    QLineEdit *TxtNum_requerimento, *TxtDataRef_requerimento, *TxtTipo_Requerimento, *TxtCodLig, *TxtRquerinte,
        *TxtProp, *TxtobservacaoReq;
    QListWidget *List_Requerintes;
    QLabel *LbnRequerentes;
    QFrame *Frame_DadosUsu;
    QPushButton *CmdLocalizar, *CmdAdd, *cmdCancelar, *CmdFinalizar;

public slots:
    void CmdLocalizar_Click();
    void CmdAdd_Click();
    void cmdCancelar_Click();
    void CmdFinalizar_Click();

private:
    frmAddRequerente();
    // Number and reference ("yyyymm") of the fields.
    qint32 numero() const;
    QString referencia() const;
    void contagem();
};

} // namespace rq
