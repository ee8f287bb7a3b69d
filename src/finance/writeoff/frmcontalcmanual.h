#pragma once
// FrmContaLcManual: the manual write-off of a bank batch's paid guides.
// Opened from the menu entry mnulancamentoConta (kept for reuse). The cover
// tab opens a batch (date, agency, number) and takes the bank's declared
// figures; the guide tab enters or removes guides one at a time, typed or
// read from the bar code. The rules run in finance/writeoff/lancamento.

#include "finance/writeoff/lancamento.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace rq::baixa {

class FrmContaLcManual : public QWidget {
    Q_OBJECT
public:
    explicit FrmContaLcManual(QWidget *parent = nullptr);
    ~FrmContaLcManual() override;

    QTabWidget *Tabela;
    QLineEdit *mskDt_Pagto, *mskLote, *mskqtde_guia, *txtvalor_lote;
    QComboBox *cmbCodBanco_Agencia;
    QFrame *fraNum_Guia, *fraCod_Barra;
    QLineEdit *MskNum_Guia, *txtCod_Barra;
    QLabel *lblnome_requerente, *lblvalor_conta, *lblQtde_guia, *lblvalor_lote;
    QPushButton *cmdCod_Barra, *cmdinserir, *cmdExcluir, *cmdImprimir, *cmdFinalizar;
    rpt::Relatorio RptPrint;

    Modo modo() const { return modo_; }
    // The batch on screen (incomplete while a field is missing).
    Lote lote() const;

public slots:
    void MskDt_pagto_GotFocus();
    void MskDt_pagto_LostFocus();
    void cmbCodBanco_Agencia_GotFocus();
    void MskLote_GotFocus();
    void MskLote_LostFocus();
    void mskqtde_guia_LostFocus();
    void txtvalor_lote_LostFocus();
    void Tabela_Click();
    void cmdCod_Barra_Click();
    void Guia_GotFocus();
    void Guia_LostFocus();
    void cmdinserir_Click();
    void cmdExcluir_Click();
    void cmdImprimir_Click();
    void cmdFinalizar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Form_Load();
    void Limpar_Variaveis();
    void Limpa_Guia(int tipo);
    void Compara_Valores();
    void gravaDeclarado(Declarado qual);
    void mostraContadores();
    void releTotais();
    QLineEdit *caixaGuia() const;
    // Reads the guide number of the current mode, showing its refusal.
    bool TestaNum_Guia();
    // After a guide read on leaving its box or by quick entry.
    bool mostraRequerente();
    void entradaRapida();
    int qtdeDeclarada() const;
    db::Dinheiro valorDeclarado() const;

    Modo modo_ = Modo::Digitado;
    QString identEmpresa_;
    LeituraGuia guia_;
    std::optional<Capa> capa_;
    bool capaNova_ = false;
    bool reqEncontrado_ = false;
    int qtdeLancada_ = 0;
    db::Dinheiro valorLancado_;
    QVector<Agencia> agencias_;
};

} // namespace rq::baixa
