#pragma once
// FrmCadCodContabil: the accounting codes, keyed by the code the clerk types
// or picks. Leaving the key box looks the code up and holds its row
// (db::Reserva) while it is shown. Alterar also saves the two settings of
// the collection bulletin ("GerarArqBDA" 2 and 9), even with an empty key;
// Alterar cód. renames the code in every table of both databases. Opened
// from the menu entry mnuCodcontabil.

#include "registers/codcontabil.h"
#include "registers/janelacadastro.h"

#include <QWidget>
#include <memory>

class QRadioButton;

namespace rq::registers {

class FrmCadCodContabil : public QWidget {
    Q_OBJECT
public:
    FrmCadCodContabil();
    ~FrmCadCodContabil() override;

    QComboBox *CmbCod_Contabil;
    QLineEdit *TxtDescricao, *TxtCodCategoria, *txtCodReduzido, *txtdsBDA_Cod_Deducao, *txtCodFonteRecurso;
    QRadioButton *opt_orc, *opt_extra;
    QLineEdit *TxtCod_ContabilDupli, *TxtCod_ContaNaoEncontrada;
    QPushButton *CmdCodCateg, *Command1;
    QPushButton *cmdinserir, *cmdalterar, *cmdexcluir, *CmdAlterarCod, *cmdconsulta, *Cmdimprimir, *cmdfinalizar;
    RelogioEdicao *TimeOut = nullptr;
    rpt::Relatorio RptPrint;

    db::Reserva *reserva() const { return reserva_.get(); }
    bool editando() const { return editando_; }

    void Enche_combo();
    void Limpar_Variaveis();
    void Ve_se_existe();
    void Consulta();

public slots:
    void CmbCod_Contabil_GotFocus();
    void CmbCod_Contabil_LostFocus();
    void cmdinserir_Click();
    void cmdalterar_Click();
    void cmdexcluir_Click();
    void CmdAlterarCod_Click();
    void cmdconsulta_Click() { Consulta(); }
    void Cmdimprimir_Click();
    void cmdfinalizar_Click();
    void TimeOut_Timer() { Consulta(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    DadosCodContabil dados() const;
    void gravaBoletim();
    void libera();

    std::unique_ptr<db::Reserva> reserva_;
    std::unique_ptr<RelogioEdicao> relogio_;
    bool editando_ = false;
    bool fechando_ = false;
};

} // namespace rq::registers
