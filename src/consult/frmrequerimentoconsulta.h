#pragma once
// FrmRequerimentoConsulta, " Consulta de requerimentos": the dossier of one
// request. Opened from the menu (mnuConsulta) and by other windows through
// the registry ("FrmRequerimentoConsulta" with the number as shown), which
// clears the window before the lookup, so one request never mixes with the
// one shown before. One window is kept and shown again.
//
// The boxes of the dossier are found by their names (caixa()); the routines
// of consulta_dados say what each shows.

#include "consult/anexos.h"
#include "consult/consulta_dados.h"
#include "consult/consulta_os.h"
#include "consult/consulta_pagamento.h"
#include "consult/consulta_requerimento.h"
#include "consult/consulta_textos.h"
#include "consult/impressao_resultado.h"
#include "consult/liberacao_consulta.h"
#include "consult/reimpressao_guia.h"
#include "consult/tramitacao.h"

#include <functional>
#include <QHash>
#include <QString>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTextEdit;

namespace rq::consulta {

class FrmRequerimentoConsulta : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString vCodLigRpt MEMBER vCodLigRpt)
public:
    // The window kept open, made when there is none.
    static FrmRequerimentoConsulta *Abre();
    // Clears the window, writes the number and looks it up.
    static FrmRequerimentoConsulta *Consulta(const QString &numeroTela);
    // The window kept open; nullptr when there is none.
    static FrmRequerimentoConsulta *aberta();

    QGroupBox *Painel_0;
    QLineEdit *TxtNum_requerimento, *TxtData_requerimento, *TxtTipo_Requerimento, *TxtSituacao,
        *TxtData_CadContasConsumo, *TxtId_Operador, *TxtTempoExecucao;
    QLabel *Label_AlteracaoNatureza, *Label_16, *Label_29;
    QTabWidget *tabela;
    // Tab 0.
    QLineEdit *TxtNome_requerente, *TxtTelefone, *TxtDoc_RG, *TxtDoc_CIC, *TxtDoc_CNPJ, *Txtdocumentos_apresentados,
        *TxtEnd_requerente;
    QLabel *Label_50, *Label_51;
    // Tab 1 keeps its colour rule; tab 2 its movable fields.
    QLineEdit *TxtOSconfirmada, *TxtCod_Ligacao, *TxtEnd_Corr, *txtCadMacro, *TxtCadLote, *TxtNome_Proprietario,
        *txtNumHidrometro, *txtCodLogradouroServico, *txtNumLogradouroServico;
    QLabel *LblConvenio, *LblInscricaoCad, *Label1_5, *Label1_32;
    QComboBox *CmbConvenio, *CmbInscricaoCad;
    QListWidget *lstservico_aux, *lstAltCadastral;
    // Tabs 6 to 9.
    QListWidget *LstRevisaoConta, *LstServicos_e_Materiais, *LstOrcamento_OS;
    QGroupBox *Frame_1;
    QLabel *LblDescricao, *PnlValorTotal, *imgImagemUsuario, *lblLegenda02, *SSPanel1;
    QTableWidget *Grade, *Grade02;
    QTabWidget *SSTab1;
    QTextEdit *txtSupervisao;
    QPushButton *cmdRetornarImagem, *cmdAvancarImagem, *cmdLimpar;
    // Tab 9.
    QListWidget *lstListTramites;
    QLineEdit *codtramite, *mskDataTramite, *txtObservacaoTramite, *txtOperador;
    QComboBox *cmbAssuntoTramite, *cmbDepartamentoTramite;
    QPushButton *cmdGravarTramite, *cmdExcluirTramite, *cmdRemessa;
    QCheckBox *ck_exibeQuemBaixou;
    // Tab 10.
    QListWidget *List1_0, *List1_1;
    QLineEdit *TxtNomeImg, *TxtCamImg, *TxtNomeDoc, *TxtCamDoc;
    QPushButton *CmdbuscarImg, *CmdbuscarDoc, *cmd_add_0, *cmd_add_1, *cmdAddRemoveIMG_2, *cmdAddRemoveDOC_3;
    QLabel *Image1;
    // Outside the tabs.
    QPushButton *CmdLocalizar, *CmdFinalizar, *CmdAddRequerinte, *CmdEtiqueta, *CmdOSconfirmada,
        *Cmd_LiberaNovaVistoria, *CmdOS_Imprimir, *CmdOsArealizar, *cmdFuncoesPelvora_0;
    QFrame *PanelLiberarOS;
    QCheckBox *ChkLiberarOS;

    // A text box of the dossier by its name; nullptr for another name.
    QLineEdit *caixa(const QString &nome) const { return caixas_.value(nome); }

    void Limpar_Variaveis();
    void Config_Grade();
    void Ve_se_existe();
    // The work-order page; `comOperador` looks up who closed each order.
    void Preencher_DadosOS(bool comOperador);
    // The result of every executed order listed, one report each.
    void CmdOS_Imprimir_Click();
    // A slip of the payment grid, reprinted and maybe re-dated.
    void Grade02_DblClick(int linha);
    void CmdEtiqueta_Click();
    void CmdOSconfirmada_Click();
    void ChkLiberarOS_Click();
    void Cmd_LiberaNovaVistoria_Click();
    // The window's report control, shared by its prints.
    rpt::Relatorio RptPrint;
    // The reports of the last result print, in the order printed.
    const QVector<rpt::Documento> &resultadosImpressos() const { return resultados_; }
    bool osVistoria() const { return vOSVistoria; }
    int quantidadeImagens() const { return int(vImagensOS.size()); }
    int imagemAtual() const { return vImagemAtual; }
    QString imagemAtualCaminho() const;
    const ControleConsulta &controle() const { return controle_; }
    // The attachment folder key: the number shown, or the window's temporary one.
    QString chaveAnexos() const;
    QString tabelaTempContas() const { return vTabTempContas; }
    QString tabelaTempConsulta() const { return vTabTempConsulta; }
    bool dadosAdicionais() const { return vDadosAdicionais; }
    bool usaMapa() const { return vUsaMapa; }
    bool liberaOSContaPaga() const { return vLiberaOSContaPaga; }

    QString vCodLigRpt;
    bool vvExibirPelvora = false;

public slots:
    void Tabela_Click(int aba);
    void cmd_add_Click(int indice);
    void cmdAddRemove_Click(int indice);
    void Busca_Arquivo(int tipo);
    void CmdFinalizar_Click();
    void CmdLocalizar_Click();
    void CmdAddRequerinte_Click();
    void lstAltCadastral_DblClick();
    void List1_Click(int indice);
    void List1_DblClick(int indice);
    void cmdFuncoesPelvora_Click();
    void CmdOsArealizar_Click();
    void Grade_DblClick(int linha, int coluna);
    void ck_exibeQuemBaixou_Click();
    void MostraImagem_OS(int direcao);
    void imgImagemUsuario_DblClick();
    void txtNumHidrometro_DblClick();
    void txtCadMacro_DblClick();
    void PreecheTramitacoes();
    void LimpaCampos_Tramites();
    // The steps as stored now, none chosen.
    void recarregaTramites();
    void cmdGravarTramite_Click();
    void lstListTramites_Click();
    void cmdExcluirTramite_Click();
    void cmdRemessa_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    FrmRequerimentoConsulta();
    db::Row passoCarregado_; // the routing step as read when chosen
    void montaTela();
    void Form_Load();
    void Form_Unload();
    void listaAnexos();
    void auditaAnexo(TipoAnexo tipo, bool adicionado, const QString &nome);
    void aplica(const TextosCaixas &textos);
    void cabecalhoNatureza(bool com);
    void consultaPasso(const db::Row &q, const ChaveConsulta &chave);
    bool mapaDeOutraJanela();
    void Exibe_Mapa();
    void posicionaEtiqueta();
    void ainda(QPushButton *b);
    void mostraLiberacao(char marca);
    // A release step: refused when the request moved since the screen
    // loaded it (the screen reloaded, the clerk told what it is now).
    bool liberaOS(const std::function<void()> &passo);
    // The request loaded for the release actions, when the number box still
    // names it; otherwise the box's request is looked up again, and none.
    std::optional<ChaveConsulta> chaveLiberacao();
    // Looks the request on screen up again (after a refused action).
    void recarregaRequerimento();

    void carregaImagem(int indice);

    QHash<QString, QLineEdit *> caixas_;
    QString DirImagensOS;
    QStringList vImagensOS; // full paths, in the order of the listed orders
    QVector<OSConsulta> ordensOS_; // the orders the grid lists
    QVector<rpt::Documento> resultados_;
    int vImagemAtual = 0;
    bool vOSVistoria = false;
    int situacaoReq_ = 0;
    qint64 ultimaRemessa_ = 0;
    ControleConsulta controle_;
    QVector<ServicoAux> servicos_;
    QString vDirArquivos, vNomeTemp, vTabTempContas, vTabTempConsulta;
    bool comRequerimento_ = false;
    bool vDadosAdicionais = false, vUsaMapa = false, vLiberaOSContaPaga = false, vBuscaIniciada = false;
    bool descarregada_ = false;
    // The request row as loaded, for the release actions.
    db::Retrato retratoLib_;
    ChaveConsulta chaveLib_;
};

} // namespace rq::consulta
