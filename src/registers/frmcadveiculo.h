#pragma once
// frmcadVeiculo: the utility's service vehicles (table veiculo, request
// database), keyed by plate. Opened from the menu entry mnuCadVeiculo.
// Closing offers the active vehicles; the collector export sends them all.

#include "registers/janelacadastro.h"

namespace rq::registers {

class frmcadVeiculo : public JanelaCadastro {
    Q_OBJECT
public:
    frmcadVeiculo();
    static const Definicao &definicaoVeiculo();

    QComboBox *&cmbPlaca = cmbNome;
    QLineEdit *&txtPlaca = txtNome;
    QLineEdit *TxtModelo = nullptr, *txtfabricante = nullptr;
    QLineEdit *MskAnoFabricacao = nullptr, *MskAnoModelo = nullptr, *MskDataAquisicao = nullptr,
              *MskKmAquisicao = nullptr;
    QComboBox *CmbSituacao = nullptr;

public slots:
    // On leaving the boxes: years in four digits, the odometer in seven,
    // the date checked (a bad one is emptied). False when the date was bad.
    bool MskDataAquisicao_LostFocus();
    void Cmdimprimir_Veiculos();

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    bool podeAlterar(qint64 codigo) override;
    void aposGravar() override;

private:
    bool alterando_ = false;
};

} // namespace rq::registers
