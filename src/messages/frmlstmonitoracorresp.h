#pragma once
// frmLstMonitoraCorresp, "Análise de correspondências": prints what became
// of the queued customer messages, as a listing or a day/month summary, per
// zone, route or connection, sent and rejected apart. Opened by the queue
// window's listing button through the registry entry
// "frmLstMonitoraCorresp" (one window kept for reuse). The customer search
// hands a connection back under the key "FrmLstMonitoraCorresp". The filter
// settings live in ControleTelas "MONITORACORRESP_LISTAGEM" between
// openings. A print run holds ctrl_temporario2 from before the first pass
// until after the last printout.

#include "messages/listagem_corresp.h"

#include "platform/report/relatorio.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rq::mensagens {

class FrmLstMonitoraCorresp : public QWidget {
public:
    explicit FrmLstMonitoraCorresp(QWidget *parent = nullptr);
    ~FrmLstMonitoraCorresp() override;

    // The registry's opener: the window kept for reuse, loaded.
    static QWidget *Abre();
    // Tests: each printout goes here instead of its destination (after the
    // destination question).
    static void defineSaida(std::function<void(rpt::Relatorio &)> saida);

    void Form_Load();
    void Form_Unload();
    void EncheLista();
    bool VerificacaoInicial();
    void CmdImprimir_Click();
    void cmdLocalizaUsuario_Click();
    void Tabela_Click(int aba);
    void NivelClicado(const QString &nivel);
    void OptListagem_Click();
    void OptRelatorio_Click();
    void MskCodLigacao_LostFocus();

    // Window state a test may read.
    int esquemaRota() const { return esquemaRota_; }
    const QString &mesProcessamento() const { return mesProcessamento_; }
    bool interrompido() const { return interrompido_; }

    QTabWidget *Tabela;
    QListWidget *LstQuadranteZona, *LstRotaLeitura;
    QCheckBox *ChkAgruparZonas;
    QGroupBox *PnlOpcoes;
    QRadioButton *OptQuadra, *OptSetor, *OptSubQuadrante;
    QLineEdit *MskCodLigacao;
    QPushButton *cmdLocalizaUsuario;
    QRadioButton *OptPorMes, *OptPorAno, *OptPeriodo;
    QLineEdit *MskPorMes, *txtPorAno, *MskPeriodoInicial, *MskPeriodoFinal;
    QCheckBox *ChkEnviado, *ChkRejeitado, *ChkImpressa, *ChkSMS, *ChkEmail, *ChkApenasReq, *ChkExibeConteudoMsg;
    QRadioButton *OptRelatorio, *OptListagem;
    QPushButton *cmdImprimir, *cmdSair;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool recusa(const QString &texto, int estilo, QWidget *foco = nullptr, const QString &titulo = {});
    TipoFiltroData tipoData() const;
    void DefineRoteiro();
    void PreparaImpressao(const SelecaoListagem &s);
    void Imprime(const SelecaoListagem &s, bool rejeitadas);

    int esquemaRota_ = 1;
    QString mesProcessamento_;
    QString nivel_ = "QUADRA";
    bool abrindoBusca_ = false;
    bool interrompido_ = false, achouAlgum_ = false;
    int destino_ = rpt::Relatorio::Janela;
    bool descarregada_ = false;
    FiltrosListagem filtros_;
};

} // namespace rq::mensagens
