#pragma once
// frmcadbanco: the register of banks and agencies, opened from the menu
// entry mnucadbanco. Leaving the agency box with both codes looks the row
// up and holds it (db::Reserva) until it is saved, the edit is left, the
// idle time-out ends it or the window closes; the bank search
// (frmlocalizar_Banco) writes the two codes and calls Ve_se_existe or
// Limpar_Variaveis back. The rules and writers live in cadbanco.h.

#include "finance/banks/cadbanco.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rq { class RelogioEdicao; }

namespace rq::bancos {

class frmcadbanco : public QWidget {
    Q_OBJECT
public:
    frmcadbanco();
    ~frmcadbanco() override;

    QLineEdit *txtcod_banco, *txtcod_agencia, *txtnome_banco, *txtnome_agencia, *txtnum_imovel, *mskfone,
        *txtramal_contacto, *txtnome_contacto;
    QComboBox *cmblogradouro, *cmbBancoRepasse;
    QPushButton *cmdBancoRepasse;
    QGroupBox *FraDadosBanco;
    QLineEdit *txtdrive, *txtdia_venc1, *txtdia_venc2, *txtdia_venc3, *txtcod_convenio, *MskSequencial_Febraban,
        *MskSequencial_Dco, *txtTamMascaraDCO, *TxtDia_RepasseDCO, *MskCodReduzido, *TxtVrtarifa, *txtMaskCc;
    QPushButton *cmdTamMascaraDCO, *CmdCodReduzido, *CmdVrtarifa;
    QComboBox *CmbAlinhamentoCC, *cb_layoutDCO;
    QLabel *lblBancoEnvioBDA, *Label1_2, *lblDiasVencto;
    QLineEdit *txtBancoEnvioBDA, *txtdsBDA_Agencia, *txtdsBDA_Convenio, *txtdsBDA_ContaBancaria;
    QPushButton *cmdinserir, *cmdalterar, *cmdexcluir, *CmdCadCedente, *cmdconsulta, *cmdlocalizar, *Cmdimprimir,
        *cmdfinalizar;
    RelogioEdicao *TimeOut = nullptr;
    rpt::Relatorio RptPrint;

    bool editando() const { return editando_; }
    bool linhaBanco() const { return linhaBanco_; }
    bool diasUteis() const { return diasUteis_; }
    db::Reserva *reserva() const { return reserva_.get(); }

public slots:
    void Ve_se_existe();
    void Limpar_Variaveis();
    void txtcod_banco_GotFocus();
    void txtcod_banco_LostFocus();
    void txtcod_agencia_GotFocus();
    void txtcod_agencia_LostFocus();
    void cmdinserir_Click();
    void cmdalterar_Click();
    void cmdexcluir_Click();
    void CmdCadCedente_Click();
    void cmdconsulta_Click();
    void cmdlocalizar_Click();
    void Cmdimprimir_Click();
    void cmdfinalizar_Click();
    void TimeOut_Timer();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Enche_listas();
    void FormataCampos();
    void Consulta();
    void focaBanco();
    // A refused save's reload, telling `feito` it ran.
    std::function<void()> recarrega(bool &feito);
    void preenche(const db::Row &r);
    void campoPerdeFoco(QObject *o);
    void aplica(QLineEdit *caixa, const Regra &r);
    void corDosCamposBanco(bool cinza);
    DadosBanco dados(bool insere) const;
    std::optional<Agencia> repasseEscolhido() const;
    Agencia chave() const;
    bool codigosPreenchidos() const;

    std::unique_ptr<db::Reserva> reserva_;
    std::unique_ptr<RelogioEdicao> relogio_;
    db::Row lido_;
    bool editando_ = false;
    bool linhaBanco_ = false;
    bool diasUteis_ = false;
    bool layout3_ = false;
    int opc_dco_ = 0;
    bool semEventos_ = false;
    bool fechando_ = false;
};

} // namespace rq::bancos
