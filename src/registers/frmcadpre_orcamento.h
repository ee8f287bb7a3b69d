#pragma once
// FrmCadPre_orcamento: the pre-budgets of request types (and, for a
// connection-request type, per connection type). Items come from the values
// pop-up (FrmAdicionar_Valores, vTipo 1), which hands each one to
// Atualiza_Orcamento; Atualizar writes the lines changed since loading;
// Imprimir prints every pre-budget. Opened from the menu entry
// mnupreorcamento.

#include "registers/preorcamento.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace rq::registers {

class FrmCadPre_orcamento : public QWidget {
    Q_OBJECT
public:
    FrmCadPre_orcamento();
    ~FrmCadPre_orcamento() override;

    QComboBox *CmbTipoRequerimento, *cmbTipoLigacao;
    QListWidget *LstServicos_e_Materiais;
    QLabel *PnlValorTotal;
    QPushButton *CmdAdicionar, *CmdRemover, *CmdAtualizar, *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    const PreOrcamento &orcamento() const { return pre_; }
    // The print lock is held now.
    bool bloqueado() const { return bloqueio_ && bloqueio_->ativa(); }

    void Enche_combo_listas();
    void Limpar_Variaveis(int modo);
    void Preenche_Lista();
    void Atualiza_Orcamento(const QString &mudanca, qint64 codigo, db::Dinheiro qtde);
    bool BloqTemporario(bool toma);
    void Fecha_Tab();

public slots:
    void CmbTipoRequerimento_GotFocus();
    void CmbTipoRequerimento_LostFocus();
    void cmbTipoLigacao_LostFocus();
    void CmdAdicionar_Click();
    void CmdRemover_Click();
    void CmdAtualizar_Click();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void mostraLista();
    // The chosen pair; false (after the Part's message and clearing) when a
    // type is not found.
    bool tiposEscolhidos(qint64 &tipoReq, qint64 &tipoLig);

    PreOrcamento pre_;
    // The lines as loaded: the save writes only what differs from them.
    QVector<LinhaPreOrcamento> carregadas_;
    std::unique_ptr<db::Reserva> bloqueio_;
    bool fechando_ = false;
};

} // namespace rq::registers
