#pragma once
// FrmCadTipoLigacao: the connection types (table Tipo_ligacao of the
// request database) a connection request offers: what the connection
// supplies, whether it comes from a split property, the billing service
// charged and, for provisional and temporary ones, the days until they
// expire. Opened from the menu entry mnutipodeligacao.

#include "registers/janelacadastro.h"

class QCheckBox;

namespace rq::registers {

class FrmCadTipoLigacao : public JanelaCadastro {
    Q_OBJECT
public:
    FrmCadTipoLigacao();
    static const Definicao &definicaoTipoLigacao();

    QComboBox *&Cmbdescricao = cmbNome;
    QLabel *&lblCod_tipo_ligacao = lblcod;
    QComboBox *CmbTipo = nullptr;
    QComboBox *cmbDesmembramento = nullptr;
    QComboBox *CmbCod_ServicoCC = nullptr;
    QComboBox *CmbSituacao = nullptr;
    QComboBox *CmbLigacao = nullptr;
    QLineEdit *MskPrazoExpiracao = nullptr;
    QLabel *lblPrazo = nullptr, *lblDias = nullptr;
    QCheckBox *ChkExibirCanceladas = nullptr;

public slots:
    void CmbLigacao_LostFocus();
    void ChkExibirCanceladas_Click();

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    QString modeloRelatorio() const override { return "CadTipoLigacao.rpt"; }
    QStringList arquivosRelatorio() const override { return {"TIPO_LIGACAO", "CONTROLEIMPRESSAO"}; }
    bool arquivoRequerim(int i) const override { return i == 0; }
    QString pastaRelatorio() const override;
    QString formulaSomenteAtivos() const override { return "{Tipo_ligacao.situacao} = 'A'"; }
    QString filtroChaves() const override;
    void encheListas() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void habilitaPrazo(bool sim);
    QString ligacaoDeixada_; // the kind as the box was last left or the row shown
};

} // namespace rq::registers
