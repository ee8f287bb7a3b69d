#pragma once
// FrmCadPrazoCorte: the open bills of a connection, each with its cut-off
// term, for the registration-change window (vFormCall 3). The clerk types a
// term per bill or clears it; Atualizar hands the terms back through the
// process state and the caller's TxtPrazoCorte summary. It writes no table.

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rq::registers {

class FrmCadPrazoCorte : public QWidget {
    Q_OBJECT
public:
    static FrmCadPrazoCorte *Abre(qint32 codLigacao, QWidget *chamador);

    int vFormCall = 3;
    qint32 vCod_Ligacao = 0;
    QGroupBox *Frame;
    QTableWidget *MSFGrdGuiasPrazos;
    QLineEdit *mskData_Prazo;
    QPushButton *CmdAtualizar, *CmdFinalizar;

    void Config_Grade();
    void AtualizaGrid();
    // Opens the date box over the term of `linha`; `tecla` is a typed
    // character that starts the date.
    void abreEditor(int linha, const QString &tecla = {});
    // The date box is left: checks and writes its date into the cell.
    bool saiEditor();

public slots:
    void CmdAtualizar_Click();
    void CmdFinalizar_Click();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    FrmCadPrazoCorte(qint32 codLigacao, QWidget *chamador);
    void adicionaLinha(qint64 codigo, const QString &mes, const QString &dv, const QString &valor,
                       const QString &data);
    void pinta(int linha);
    QWidget *resumoChamador() const;

    QPointer<QWidget> chamador_;
    int linhaEditada_ = -1;
    bool abrindo_ = false;
    bool saindo_ = false;
};

} // namespace rq::registers
