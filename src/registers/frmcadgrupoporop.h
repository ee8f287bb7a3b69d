#pragma once
// FrmCadGrupoPorOp: what each operator may print when print groups are
// kept per operator (GrupoImp_Operador). Opened from the menu entry
// mnuCadGrupoPorOp. The operator is chosen among those of the local
// settings file; five lists show the request types, print groups,
// subgroups, district filter groups and teams the operator may use, and
// "Atualizar" replaces the operator's rows by the entries selected, in one
// transaction with its audit row. An operator holding the role CAB sees
// only print group 90 and its request types.

#include "registers/gruposimpressao.h"

#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace rq::registers {

class FrmCadGrupoPorOp : public QWidget {
    Q_OBJECT
public:
    static FrmCadGrupoPorOp *Abre();

    QComboBox *cmbOperador = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QListWidget *LstTipo = nullptr, *LstOrigem_OS = nullptr, *LstSubOrigem_OS = nullptr,
                *LstOrigemBairro_OS = nullptr, *LstEquipe_OS = nullptr;
    QPushButton *CmdAtualizar = nullptr, *cmdSair = nullptr;

    // The five lists in the order of the item kinds.
    QListWidget *lista(int item) const;

    void Carrega_Listas();
    void Limpa_Selecoes();
    static void Marca_Item(QListWidget *lista, qint64 codigo);

public slots:
    void cmbOperador_Change();
    void cmbOperador_LostFocus();
    void CmdAtualizar_Click();
    void cmdSair_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    FrmCadGrupoPorOp();
    const OperadorLocal *operadorEscolhido() const;
    void selecionaTudoOuNada(QListWidget *l);

    QVector<OperadorLocal> operadores_;
    // The chosen operator's codes per kind as read when he was chosen.
    QVector<QVector<qint64>> carregados_;
};

} // namespace rq::registers
