#pragma once
// FrmcadusDadosAdicionais09: picks the master connection of a condominium
// for the work-order closing window, which passes itself as the caller and
// the street code of the work order's service address. It first suggests
// the masters on that street; Inserir or a double click hands the chosen
// "00123-4" to the caller's mskCodLigacao_HidromMestre and closes.

#include <QPointer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace rq::registers {

class FrmcadusDadosAdicionais09 : public QWidget {
    Q_OBJECT
public:
    static FrmcadusDadosAdicionais09 *Abre(std::optional<qint64> codLogradouro, QWidget *chamador);

    bool vSistemaContas = false;
    qint32 vCod_Ligacao = 0;
    std::optional<qint64> vCod_logradouro;
    QGroupBox *Frame;
    QListWidget *lstHidrometrosMestre;
    QCheckBox *chkExibeTodos;
    QPushButton *cmdInserir, *CmdSair;

    void Carrega_list_sugestao();
    void Carrega_list_todos();

public slots:
    void chkExibeTodos_Click();
    void cmdInserir_Click();
    void lstHidrometrosMestre_DblClick(QListWidgetItem *item);
    void CmdSair_Click();

private:
    FrmcadusDadosAdicionais09(std::optional<qint64> codLogradouro, QWidget *chamador);
    // False when there is no link row at all.
    bool carrega(bool todos);
    void entrega(const QString &entrada);

    QPointer<QWidget> chamador_;
};

} // namespace rq::registers
