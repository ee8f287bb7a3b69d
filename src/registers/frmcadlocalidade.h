#pragma once
// frmcadlocalidade: the localities (table localidade), each under a
// municipality chosen in Lstmunicipio. Opened from the menu entry
// mnucadlocalidade.

#include "registers/janelacadastro.h"

namespace rq::registers {

class frmcadlocalidade : public JanelaCadastro {
    Q_OBJECT
public:
    frmcadlocalidade();
    static const Definicao &definicaoLocalidade();

    QComboBox *&cmblocalidade = cmbNome;
    QLineEdit *&txtlocalidade = txtNome;
    QListWidget *&Lstmunicipio = lstPai;

protected:
    void limpaAtributos(bool mudanca) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString modeloRelatorio() const override { return "Cadlocalidade.rpt"; }
    QStringList arquivosRelatorio() const override { return {"LOCALIDADE", "CONTROLEIMPRESSAO"}; }
};

} // namespace rq::registers
