#pragma once
// frmcadmunicipio: the municipalities (table municipio) and, where the
// installation keeps accounting prefixes (ParamControle257), each one's
// prefix in municipio_contabil. Opened from the menu entry mnucadmunicipio.

#include "registers/janelacadastro.h"

class QGroupBox;

namespace rq::registers {

class frmcadmunicipio : public JanelaCadastro {
    Q_OBJECT
public:
    frmcadmunicipio();
    static const Definicao &definicaoMunicipio();

    QComboBox *&cmbMunicipio = cmbNome;
    QLineEdit *&txtMunicipio = txtNome;
    QLineEdit *txtuf = nullptr;
    QGroupBox *Painel_ContabilPersonalizado = nullptr;
    QLineEdit *txt_prefixoCont = nullptr;

public slots:
    void txtuf_LostFocus();

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    Extras extrasInsere() override;
    Extras extrasAltera() override;
    Extras extrasExclui() override;
    QString modeloRelatorio() const override { return "Cadmunicipio.rpt"; }
    QStringList arquivosRelatorio() const override { return {"MUNICIPIO", "CONTROLEIMPRESSAO"}; }
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace rq::registers
