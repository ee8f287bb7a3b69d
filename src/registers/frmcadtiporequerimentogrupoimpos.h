#pragma once
// FrmcadTipoRequerimentoGrupoImpOS: the district filter groups of
// work-order printing (GrupoImpressaoFiltro_OS and its district rows),
// keyed by name. Opened only by the button "Grupo filtro OS" of the
// request-type window, which gives its own row up first; closing it
// refills nothing there.
//
// A group, its district rows and its audit row are written in one
// transaction; so is a delete. Names are held to the column's 20
// characters, and no code above 99 is drawn (other windows read the code
// back from two characters).

#include "registers/janelacadastro.h"

namespace rq::registers {

class FrmcadTipoRequerimentoGrupoImpOS : public JanelaCadastro {
    Q_OBJECT
public:
    FrmcadTipoRequerimentoGrupoImpOS();
    static const Definicao &definicaoGrupoFiltro();

    QComboBox *&Cmbdescricao = cmbNome;
    QLabel *&lblCod_grupoOSFiltro = lblcod;
    QListWidget *LstBairro = nullptr;

    // The districts chosen, in list order.
    QVector<qint64> bairrosEscolhidos() const;

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void encheListas() override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    bool confereEscolhas(bool inserindo) override;
    QString textoAuditoria(qint64 codigo) const override;
    Extras extrasInsere() override;
    Extras extrasAltera() override;
    Extras extrasExclui() override;
    QString modeloRelatorio() const override { return "CadTipoRequerimentoGrupoImpOS.rpt"; }
    QStringList arquivosRelatorio() const override { return {"CONTROLEIMPRESSAO", "GrupoImpressaoFiltro_OS"}; }
    bool arquivoRequerim(int i) const override { return i == 1; }
    void subRelatorios() override;
    QString pastaRelatorio() const override;
};

} // namespace rq::registers
