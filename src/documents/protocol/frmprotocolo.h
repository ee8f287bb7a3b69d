#pragma once
// FrmProtocolo, "  Protocolos": the protocol register, opened from the menu
// entry "&Protocolo" and the toolbar's "Protocolo" button. An empty number
// box means a new protocol ("I&nserir"); a number found is shown for
// editing ("A&tualizar") until it is saved, "&Consulta" or the idle time-out
// ends the edit, another number is typed or the window closes. Showing holds
// nothing; the row is held from the clerk's first change of a box (or the
// save) to the end of the edit.
// The search window (FrmLocalizar_Protocolo) writes into MskNum_Protocolo
// and runs Ve_se_existe or Limpar_Variaveis.

#include "common/relogioedicao.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace db { class Reserva; }

namespace rq::documentos {

struct DadosProtocolo;

class FrmProtocolo : public QWidget {
    Q_OBJECT
public:
    FrmProtocolo();
    ~FrmProtocolo() override;

    QLineEdit *MskNum_Protocolo, *mskData_recebimento, *txtLocalidade, *TxtRemetente, *TxtEspecie, *TxtRoteiro,
        *Txtprefixo_num, *mskData_correspondencia, *TxtAssunto;
    QPushButton *CmdAtualizar, *CmdConsulta, *CmdLocalizar, *CmdListagem, *CmdFinalizar;
    RelogioEdicao *TimeOut = nullptr;
    rpt::Relatorio RptPrint;

    // The month of new protocols ("yyyymm"); empty without a closing.
    const QString &mesReferencia() const { return vDataRef_; }
    bool editando() const { return vEditando_; }

public slots:
    void Form_Load();
    void Fecha_Tab();
    void Ve_se_existe();
    void Limpar_Variaveis();
    bool Verificacao_inicial();
    void Imprimir_CartaoProtocolo();
    void Desliga_Relogio();
    void Liga_relogio();
    void Reseta_Relogio();

    void MskNum_Protocolo_GotFocus();
    void MskNum_Protocolo_LostFocus();
    void Texto_LostFocus(QLineEdit *caixa);
    void Data_LostFocus(QLineEdit *caixa);
    void CmdAtualizar_Click();
    void cmdconsulta_Click();
    void CmdLocalizar_Click();
    void cmdListagem_Click();
    void CmdFinalizar_Click();
    void TimeOut_Timer();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void GravaProtocolo();
    void AtualizaProtocolo();
    DadosProtocolo Atualiza_campos() const;
    // Ends an edit: the hold given up, the save disabled.
    void encerraEdicao();
    // The data boxes, in the order of textosMostrados_.
    QVector<QLineEdit *> caixasDados() const;
    // Fills the data boxes and records what they show.
    void mostraDados(const DadosProtocolo &d);
    // The hold given up and the protocol shown as stored now.
    void recarrega();
    enum class Posse { Segura, Recusada, Sumiu };
    // Holds the shown protocol (a refusal is shown as the lock message);
    // the boxes the clerk has not changed then show it as stored now.
    Posse seguraParaEditar();
    void Dados_Edited(QLineEdit *caixa);
    void focaNumero();

    QString vDataRef_;
    qint32 vNumProtocolo_ = 0;
    int vAnoProtocolo_ = 0;
    bool vEditando_ = false;
    bool carregada_ = false;
    std::unique_ptr<RelogioEdicao> relogio_;
    std::unique_ptr<db::Reserva> reserva_;
    qint32 numeroMostrado_ = 0;
    int anoMostrado_ = 0;
    QStringList textosMostrados_;
};

} // namespace rq::documentos
