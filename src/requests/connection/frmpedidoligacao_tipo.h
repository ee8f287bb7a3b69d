#pragma once
// FrmPedidoLigacao_Tipo, " Abrir Pedido de Ligação": the chooser the menu
// shows when several connection-request types are active. One line per
// type; "Abrir" (or a double click) opens the connection-request window
// for the chosen type; cancelling or leaving the chooser closes it.
//
// A line carries the type's switches at fixed places (87 characters):
// description (30), blanks (30), code "000", the one-letter switches, the
// inspection code (5), the execution time (unit and "000"), the mandatory
// documents (6), the mandatory connection code, the default charging type
// and the same-address check.

#include "common/chavestipo.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace rq {

class FrmPedidoLigacao_Tipo : public QWidget {
    Q_OBJECT
public:
    static FrmPedidoLigacao_Tipo *Abre();

    QListWidget *LstTipo_PedidoLigacao;
    QPushButton *CmdAbrir, *CmdCancelar;

    // The line of a type, and the switches read back from one.
    static QString Linha(const ChavesTipo &t);
    static ChavesTipo LeLinha(const QString &linha);

public slots:
    void CmdAbrir_Click();
    void CmdCancelar_Click();

protected:
    void changeEvent(QEvent *e) override;

private:
    FrmPedidoLigacao_Tipo();
    void Form_Load();
    void fecha();
    bool fechando_ = false;
};

// Opens the connection-request window for a type (both openers): copies
// its switches before the window loads, fills the execution time and shows
// the window. The chooser also clears it and sets the same-address check.
class FrmPedidoLigacao;
FrmPedidoLigacao *AbrePedidoLigacao(const ChavesTipo &t, bool peloSeletor);

} // namespace rq
