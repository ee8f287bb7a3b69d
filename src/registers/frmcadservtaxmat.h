#pragma once
// frmCadServTaxMat: the services, fees and materials (table Servico) in one
// window, the kind chosen in cmbTipo. Description-keyed: leaving the
// description box looks the item up within its kind and holds its row
// (db::Reserva) while it is shown; the idle time-out, Consulta and closing
// give it up. With the categorised accounting codes switched on, a tab keeps
// the item's four codes of Servico_contab_categ. Opened from the menu entry
// MnuCadServTaxMat.

#include "registers/cadservico.h"
#include "registers/janelacadastro.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTabWidget;

namespace rq::registers {

class frmCadServTaxMat : public QWidget {
    Q_OBJECT
public:
    frmCadServTaxMat();
    ~frmCadServTaxMat() override;

    QComboBox *cmbTipo, *Cmbdescricao;
    QLineEdit *txtDescricao_especificada, *Txtvl_fixo, *Txtperc_agua, *Txtperc_esgo, *txtunidade, *Txtconverte_hora;
    QComboBox *Cmbmultiplica_por_metragem, *CmbExibe_OS, *CmbCod_Contabil, *CmbCod_ServicoCC, *CmbCod_ServicoDA,
        *cmbSituacao;
    QLineEdit *TxtTributado, *TxtSujeitoDivAtiva;
    QTabWidget *tabCodContabilCategorizado = nullptr;
    QComboBox *cmbCodContabilCateg[4] = {};
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdinserir, *CmdAlterar, *cmdAlt_nome, *cmdExcluir, *cmdconsulta, *CmdImprimir, *CmdFinalizar;
    RelogioEdicao *TimeOut = nullptr;
    rpt::Relatorio RptPrint;

    db::Reserva *reserva() const { return reserva_.get(); }
    // The kind chosen now: "S", "T", "M".
    QString tipoAtual() const;

    void Enche_combo_listas();
    void Limpar_Variaveis();
    void Ve_se_existe();
    void Habilita_desabilita_campos();
    void Liga_relogio();
    void Desliga_Relogio();
    void Fecha_Tab();

public slots:
    void cmbTipo_Click();
    void Cmbdescricao_GotFocus();
    void Cmbdescricao_LostFocus();
    void cmdinserir_Click();
    void CmdAlterar_Click();
    void cmdAlt_nome_Click();
    void cmdExcluir_Click();
    void cmdconsulta_Click();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();
    void cmdHelp_Click();
    void TimeOut_Timer();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    DadosServico Atualiza_campos() const;
    void mostra(const db::Row &r);
    void limpaCampos();
    void libera();
    void terminaOperacao();
    void saiDosCampos(QObject *o);
    void estado(bool inserir, bool alterar);

    std::unique_ptr<db::Reserva> reserva_;
    std::unique_ptr<RelogioEdicao> relogio_;
    bool categorizado_ = false;
    bool integrado_ = false;
    bool fechando_ = false;
    // Why the billing-service list is empty or closed, when it is.
    QLabel *lblServicoCC_ = nullptr;
    QVector<QWidget *> soServico_, soTaxa_, soMaterial_;
};

} // namespace rq::registers
