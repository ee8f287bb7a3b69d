#pragma once
// FrmCadOS_Classific: the work-order classifications (table OS_CadClassif
// of the request database): each belongs to a request type and may charge
// a billing service. Opened from the menu entry mnuClassificacaoDaOS.

#include "registers/janelacadastro.h"

namespace rq::registers {

class FrmCadOS_Classific : public JanelaCadastro {
    Q_OBJECT
public:
    FrmCadOS_Classific();
    static const Definicao &definicaoClassificacao();

    QComboBox *&Cmbdescricao = cmbNome;
    QLabel *&lblCod_classif = lblcod;
    QComboBox *CmbTipo_Requerimento = nullptr;
    QComboBox *CmbCod_ServicoCC = nullptr;
    QComboBox *CmbSituacao = nullptr;

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    QString modeloRelatorio() const override { return "cadosclassif.rpt"; }
    QStringList arquivosRelatorio() const override { return {"OS_CADCLASSIF", "TIPO_REQUERIMENTO", "CONTROLEIMPRESSAO"}; }
    bool arquivoRequerim(int i) const override { return i < 2; }
    QString pastaRelatorio() const override;
    QString formulaSomenteAtivos() const override { return "{OS_CadClassif.situacao} = 'A'"; }
    void encheListas() override;
};

} // namespace rq::registers
