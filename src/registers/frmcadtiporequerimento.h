#pragma once
// FrmCadTipoRequerimento: the request types (Tipo_Requerimento of the
// request database), keyed by description, opened from the menu entry
// mnutipodeRequerimento. Ten tabs under `Tabela`: Emissão, OS I, OS II,
// OS III, Config. I, Config. II, Link, Mens., Contrato, Agência.
//
// The work-order tabs (OS I to OS III) hold the sections, materials,
// responsible names, print group and subgroup, header, message, notice,
// inspections, questions, supervision and collector checks. The print
// groups are kept here too (add, rename, delete); a rename saves the held
// type's group at once. A save writes the type, its notice texts,
// categories, contract text, materials, questions and audit rows in one
// transaction.

#include "registers/janelacadastro.h"
#include "registers/tiposrequerimento.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTextEdit;

namespace rq::registers {

// The stored value of one of the work-order columns.
QVariant valorOSTipo(const QVector<tiporeq::Coluna> &os, const QString &coluna);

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
    QPushButton *cmdHelpUsoObrigCodLig = nullptr;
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
    // OS I
    QListWidget *LstTipo_OS = nullptr;
    QVector<QLineEdit *> TxtResponsavelExec; // TxtResponsavelExec01 .. 04
    QComboBox *cmbEnviaPainelOS = nullptr, *CmbAlteraEconomiaBaixaOS = nullptr;
    // OS II
    QTabWidget *SSTabOS = nullptr; // "Config I", "Config II"
    QComboBox *cmbDescGrupoOS = nullptr, *cmbDescSubGrupoOS = nullptr;
    QVector<QPushButton *> cmdAdicionaDescricaoGrupoOS, cmdExcluiGrupoOS; // _0 group, _1 subgroup
    QLineEdit *TxtCabec_OS = nullptr;
    QTextEdit *TxtMensagem_OS = nullptr, *txtObsCanhotoReq = nullptr;
    QListWidget *lstMateriaisOS = nullptr;
    QCheckBox *chkMateriais_EmBrancoOS = nullptr, *chkExibirComunicado = nullptr;
    QGroupBox *frmComunicado = nullptr;
    QLineEdit *txtComunicadoTitulo = nullptr;
    QPlainTextEdit *txtComunicadoTexto = nullptr;
    // OS III
    QTabWidget *SSTab1 = nullptr; // Vistoria, Perguntas, Supervisão, Validar campos OS coletor
    QLineEdit *MskEmite_VistoriaQtde = nullptr, *MskCobraVistoria = nullptr;
    QComboBox *CmbEmite_VistoriaCancReq = nullptr, *CmbCod_ServicoVistoria = nullptr,
              *CmbBloqueia_NovaVistoria = nullptr, *CmbIndefereReq_AoIndeferirOS = nullptr,
              *CmbLibera_NovaVistoria = nullptr, *cmbGravaRespostaVistoria = nullptr,
              *cmbGravaRespostaVistoriaReq = nullptr, *cmbSupervisionarOS = nullptr, *cmbSupervisor = nullptr;
    QListWidget *LstOS_CadVistoria = nullptr, *LstOs_CadVistoriaReq = nullptr;
    QPushButton *CmdAdicionar = nullptr, *CmdRemover = nullptr, *cmdSupervisionarOS = nullptr,
                *cmdSupervisor = nullptr;
    QCheckBox *Chkhidrometronovo = nullptr, *Chkleiturahidrometronovo = nullptr,
              *Chkleituraatualhidrometroantigo = nullptr, *Chkdadosdeveiculos = nullptr,
              *Chkdadostecnicos = nullptr;
    // Sub-tabs of OS III.
    enum SubAbaOS3 { SubVistoria = 0, SubPerguntas, SubSupervisao, SubColetor };

    // The notice texts of the shown type: 1 shows them, any other mode only clears.
    void PreencheGrid_SMS_Email(int modo);
    void ConfiguraGrid();
    int marcadasRemocao() const { return marcadas_; }
    // 1 switches the work-order fields on, 2 off (and clears them).
    void Habilita_OS(int modo);
    void Carrega_Materiais_ListOS();
    void AtualizaComboGrupoImpressao_OS();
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
    void CmbEmite_os_LostFocus();
    void chkMateriais_EmBrancoOS_Click();
    void chkExibirComunicado_Click();
    void MskEmite_VistoriaQtde_LostFocus();
    void CmbEmite_VistoriaCancReq_LostFocus();
    void MskCobraVistoria_LostFocus();
    void CmbCod_ServicoVistoria_Click();
    void CmdAdicionar_Click();
    void CmdRemover_Click();
    void cmdAdicionaDescricaoGrupoOS_Click(int indice);
    void cmdExcluiGrupoOS_Click(int indice);
    void cmdSupervisionarOS_Click();
    void cmdSupervisor_Click();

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
    void encheListasOS(db::Connection &c);
    LadosTipo lados() const;
    int familia() const;
    QString codigoDe(const QComboBox *c, const tiporeq::Tabela &t, const QString &seNenhum) const;
    void escolhe(QComboBox *c, const tiporeq::Tabela &t, const QVariant &codigo, const QString &seNenhum = {});
    void adicionaLinhaGrade(const MensagemTipo &m);
    QComboBox *lista(const char *nome, const QStringList &itens = {});
    void montaAbasOS(QWidget *os1, QWidget *os2, QWidget *os3);
    void limpaOS();
    void mostraOS(const db::Row &r);
    QVector<tiporeq::Coluna> colunasOSCaixas() const;
    void recusaSemQuantidade();
    void carregaPerguntas();
    void escolheGrupo(QComboBox *c, qint64 codigo);
    bool coletorEmUso() const;
    QLineEdit *caixaTexto(const char *nome, int maximo);

    ControleTipos controle_;
    ConfigMensagens msg_;
    int marcadas_ = 0;
    bool teclandoAspas_ = false;
    // The work-order columns of the shown type as stored (or of a new one):
    // those no box edits are written back as they are.
    QVector<tiporeq::Coluna> os_;
    QString controle138_;
    bool dadosAdicionais_ = false;
    QString blocoDebito_; // bloqueia_com_debito as stored
};

} // namespace rq::registers
