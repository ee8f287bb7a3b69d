#pragma once
// FrmCadTipoRequerimento: the request types (Tipo_Requerimento of the
// request database), keyed by description, opened from the menu entry
// mnutipodeRequerimento. Ten tabs under `Tabela`: Emissão, OS I, OS II,
// OS III, Config. I, Config. II, Link, Mens., Contrato, Agência.
//
// The work-order tabs (OS I to OS III) are laid out as empty pages: until
// they get their boxes, a save writes their columns as the type had them
// (a new type gets their defaults), and the checks that concern them read
// those values. A save writes the type, its notice texts, categories,
// contract text and audit rows in one transaction.

#include "registers/janelacadastro.h"
#include "registers/tiposrequerimento.h"

#include <QPointer>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTextEdit;

namespace rq::registers {

class FrmCadTipoRequerimento : public JanelaCadastro {
    Q_OBJECT
public:
    FrmCadTipoRequerimento();
    static const Definicao &definicaoTipoRequerimento();

    // Tab indices of `Tabela`.
    enum Aba { Emissao = 0, OS1, OS2, OS3, Config1, Config2, Link, Mens, Contrato, Agencia };

    QComboBox *&Cmbdescricao = cmbNome;
    QLabel *&lblCod_Requerimento = lblcod;
    QCheckBox *ChkExibirCanceladas = nullptr;
    QPushButton *cmdGrupoFiltroOS = nullptr;
    QTabWidget *Tabela = nullptr;

    // Emissão
    QComboBox *cmbTipo = nullptr, *CmbEmite_protocolo = nullptr, *CmbEmite_Orcamento = nullptr,
              *CmbEmite_requerimento = nullptr, *CmbEmite_conta = nullptr, *CmbEmite_os = nullptr,
              *CmbTipoCobrPadrao = nullptr, *cmbTratarHDDiferenciado = nullptr;
    // Config. I
    QPlainTextEdit *TxtMensagem_Req = nullptr;
    QListWidget *LstAltCad_permissao = nullptr;
    // Config. II
    QComboBox *CmbInforma_Contas_e_Consumo = nullptr, *CmbCorte_Relig = nullptr, *CmbUsoObrigCodLig = nullptr,
              *CmbInscrDivAtiva = nullptr, *CmbTempoExecucao = nullptr, *CmbRequeridoPeloUsuario = nullptr,
              *CmbDisponivelInternet = nullptr, *CmbCod_ServicoCC = nullptr, *CmbVerificaReqLograd = nullptr,
              *cmbDadosContaLigacao = nullptr, *cmbBloqueia_com_deb = nullptr, *cb_vizinho = nullptr,
              *cmbPermiteTrocaHD = nullptr, *cmb_impedeCorteRelig = nullptr, *cmbServicoTriagem = nullptr,
              *CmbSituacao = nullptr;
    QCheckBox *ChkDocReq = nullptr, *ChkDocCPF = nullptr, *ChkDocRG = nullptr, *ChkDocCNPJ = nullptr,
              *ChkEmail = nullptr, *ChkTel = nullptr;
    QLineEdit *MskTempoExecucao = nullptr, *MskGruporeq = nullptr, *txt_intervaloViz = nullptr;
    QVector<QPushButton *> cmdHelp; // cmdHelp_0 .. cmdHelp_6
    // Link
    QLineEdit *MskLink_Grupo = nullptr, *MskLink_SubGrupo = nullptr, *TxtLink_DescrReq = nullptr,
              *TxtLink_ObsReq = nullptr;
    QComboBox *cmbUploadArquivos = nullptr;
    // Mens.
    QComboBox *CmbTipoMsg = nullptr, *CmbAplicacao = nullptr;
    QPlainTextEdit *TxtMsgSMS_Email = nullptr;
    QPushButton *CmdAdicionarMsg = nullptr, *CmdRemoverMsg = nullptr;
    QTableWidget *MsGrid = nullptr;
    // Contrato, Agência
    QTextEdit *rtb1 = nullptr;
    QListWidget *lstCategoriasAgenciaReguladora = nullptr;

    // The notice texts of the shown type: 1 shows them, any other mode only clears.
    void PreencheGrid_SMS_Email(int modo);
    void ConfiguraGrid();
    int marcadasRemocao() const { return marcadas_; }
    const ConfigMensagens &configMensagens() const { return msg_; }

public slots:
    void cmbTipo_LostFocus();
    void CmbEmite_requerimento_LostFocus();
    void CmbEmite_requerimento_Click();
    void ChkExibirCanceladas_Click();
    void cmdHelp_Click(int indice);
    void CmbTipoMsg_LostFocus();
    void TxtMsgSMS_Email_LostFocus();
    void CmdAdicionarMsg_Click();
    void CmdRemoverMsg_Click();
    void MsGrid_Click(int linha, int coluna);
    void MsGrid_DblClick(int linha, int coluna);
    void cmdGrupoFiltroOS_Click();

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void encheListas() override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    void mostraNovo() override;
    bool confereEscolhas(bool inserindo) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    Extras extrasInsere() override;
    Extras extrasAltera() override;
    Extras extrasExclui() override;
    void aposGravar() override;
    bool mantemRecusada() const override { return true; }
    std::optional<QString> nomeRenomeado(const QString &resposta) override;
    void imprime() override;
    QString pastaRelatorio() const override;
    QString filtroChaves() const override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void inserir();
    void alterar();
    void Habilita_Campos();
    bool Verificacao_inicial();
    bool Valida_Campos();
    bool recusa(const QString &texto, int icone, bool bipa, int aba, QWidget *campo);
    void mostraContrato();
    void recusaFolhaUnica();
    void colunasOS(const QVector<tiporeq::Coluna> &colunas);
    LadosTipo lados() const;
    int familia() const;
    QString codigoDe(const QComboBox *c, const tiporeq::Tabela &t, const QString &seNenhum) const;
    void escolhe(QComboBox *c, const tiporeq::Tabela &t, const QVariant &codigo, const QString &seNenhum = {});
    void adicionaLinhaGrade(const MensagemTipo &m);
    QComboBox *lista(const char *nome, const QStringList &itens = {});
    QLineEdit *caixaTexto(const char *nome, int maximo);

    ControleTipos controle_;
    ConfigMensagens msg_;
    int marcadas_ = 0;
    bool teclandoAspas_ = false;
    // The work-order columns of the shown type (or of a new one), written
    // back as they are until the work-order tabs edit them.
    QVector<tiporeq::Coluna> os_;
    int perguntas_ = 0;
    QString blocoDebito_; // bloqueia_com_debito as stored
};

} // namespace rq::registers
