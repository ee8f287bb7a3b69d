#pragma once
// frmcadbairro: the districts (table bairro), each under a locality chosen
// in Lstlocalidade and active or cancelled. A district with active
// customers is not cancelled; the clerk may save the list of them. Printing
// opens the district listing. Opened from the menu entry mnucadbairro.

#include "registers/janelacadastro.h"

namespace rq::registers {

class frmcadbairro : public JanelaCadastro {
    Q_OBJECT
public:
    frmcadbairro();
    static const Definicao &definicaoBairro();

    QComboBox *&cmbBairro = cmbNome;
    QLineEdit *&txtBairro = txtNome;
    QListWidget *&Lstlocalidade = lstPai;
    QComboBox *cmb_situacao = nullptr;

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    bool podeAlterar(qint64 codigo) override;
    void aposGravar() override;
    void imprime() override;

private:
    bool VerificaLigacoesBairro(qint64 codigo);
};

} // namespace rq::registers
