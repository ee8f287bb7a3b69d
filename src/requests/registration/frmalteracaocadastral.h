#pragma once
// FrmAlteracaoCadastral, " Alteração Cadastral": the simple
// registration-change window, opened by the menu entry when the suite is
// not integrated (registry name "FrmAlteracaoCadastral"). It records a
// request of a type of family 0 with its requester, the text of the change,
// approval, budget and charge, and saves it through
// InsereRequerimentoSimples. A stored request comes back through the
// request search (Ve_se_existe): its row is held from the load until the
// save, the consultation, the idle time-out or a reset, and its update runs
// the budget change (AtualizaRequerimentoSimples).

#include "platform/db/dinheiro.h"
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"

#include "platform/report/relatorio.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <QWidget>

class QComboBox;
class QMouseEvent;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace db { class Reserva; class Row; }
namespace rq::diversos { struct TipoDiversos; }

namespace rq {

class RelogioEdicao;

class FrmAlteracaoCadastral : public QWidget {
public:
    explicit FrmAlteracaoCadastral(QWidget *parent = nullptr);
    ~FrmAlteracaoCadastral() override;

    // The window open now, or a new one loaded.
    static FrmAlteracaoCadastral *AbreMenu();
    static FrmAlteracaoCadastral *aberta();
    // The request search's hand-back (registry).
    static void RegistraRetornos();

    void Form_Load();
    void Enche_combo();
    void Limpar_Variaveis(int vTipo);
    void Define_TipoCobranca(int vTipo);
    void Fecha_Tab();
    void Busca_Logradouro(qint64 vCod_logradouro);
    void Liga_Desliga_Relogio(bool vLiga, bool vDesliga);
    // Loads the request whose number stands in Txtnum_Requerimento.
    void Ve_se_existe();
    void CmdLocalizar_Click();
    void cmdCancelar_Click();
    void cmdconsulta_Click();
    void cmdListagem_Click();
    void TimeOut_Timer();
    void Atualiza_PreOrcamento(qint64 vCod_Requerimento);
    // Adds, shows or removes a budget line ("Inclusão", "Exibição", other).
    void Atualiza_Orcamento(const QString &vTipo, qint64 vCod_servico, db::Dinheiro &vQtde,
                            db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado);
    void Calcula_Parcelas(bool vEntradaDigitada);
    void CmdAdicionar_Orcamento_Click();
    void CmdRemover_orcamento_Click();
    void Txtdesconto_LostFocus();
    void TxtVr_parcelas_LostFocus();
    void TxtValorEntrada_LostFocus();
    void SpbParcelas_Click(bool acima);
    void cmdPercentualEntrada_Click();
    void CmdDiversos_Click();
    // Botao_Inserir; true when the request was written.
    bool Botao_Inserir();
    // Botao_Atualizar; true when the stored request was written.
    bool Botao_Atualizar();
    // The form and the slip of the request just saved.
    void Imprime_Req_Conta();
    // Tests: each printout goes here instead of its destination.
    static void defineSaida(std::function<void(rpt::Relatorio &)> saida);

    // What the save would write (tests read it too).
    altcadsimples::TelaSimples tela() const;
    const altcadsimples::TipoSimples &tipo() const { return tipo_; }
    const QString &referencia() const { return referencia_; }
    const altcadsimples::InseridoSimples &ultimoInserido() const { return inserido_; }
    bool editavel() const { return editavel_; }
    bool orcamentoAlteravel() const { return orcamentoAlteravel_; }
    bool seguraRequerimento() const;

    QTabWidget *tabela;
    QLineEdit *Txtnum_Requerimento, *TxtNome_requerente, *MskEnd_num_requerente, *Txtend_compl_requerente,
        *TxtTelefone, *TxtDoc_RG, *TxtDoc_CIC, *TxtDoc_CNPJ, *Txtdocumentos_apresentados;
    QComboBox *CmbTipo_Alteracao, *CmbEnd_requerente;
    QLineEdit *MskData_Requerimento, *MskNum_Protocolo, *Mskdeferimento_data;
    QComboBox *CmbDeferimento, *CmbOSConfirmada;
    QPlainTextEdit *Txtobservacao;
    QListWidget *LstServicos_e_Materiais;
    QPushButton *CmdAdicionar_Orcamento, *CmdRemover_orcamento;
    QComboBox *CmbTipo_cobranca;
    QLineEdit *TxtValor, *TxtValor_a_pagar, *TxtParcelas, *Txtdesconto, *TxtVr_parcelas, *TxtValorEntrada;
    QToolButton *SpbParcelasAcima, *SpbParcelasAbaixo;
    QPushButton *cmdPercentualEntrada;
    QPushButton *CmdDiversos, *CmdLocalizar, *CmdLimparTela, *CmdConsulta, *cmdCancelar, *CmdListagem, *CmdFinalizar;
    RelogioEdicao *TimeOut;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void escreveCalculo(const altcadsimples::Calculo &c);
    void habilitaOrcamento();
    void enchecobranca();
    void tomaTipo(const diversos::TipoDiversos &t);
    bool recusada(const altcadsimples::TelaSimples &t);
    void mostraCarga(const db::Row &req, const db::Row &tipo);
    void saiCampo(QObject *o);

    altcadsimples::TipoSimples tipo_;
    QString referencia_;
    QString tipoRota_ = "1";
    int diasVenc_ = 0;
    bool editavel_ = true, orcamentoAlteravel_ = true;
    bool calculadoraLivre_ = true;
    bool carregando_ = false, relogioArmado_ = false;
    std::unique_ptr<db::Reserva> reservaReq_;
    qint32 numeroCarga_ = 0;
    QString refCarga_;
    altcadsimples::InseridoSimples inserido_;
};

} // namespace rq
