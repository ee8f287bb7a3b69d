#pragma once
// FrmRequerimentoConsulta, " Consulta de requerimentos": the dossier of one
// request. Opened from the menu (mnuConsulta) and by other windows through
// the registry ("FrmRequerimentoConsulta" with the number as shown), which
// clears the window before the lookup, so one request never mixes with the
// one shown before. One window is kept and shown again.

#include "consult/anexos.h"
#include "consult/consulta_requerimento.h"
#include "consult/consulta_textos.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace rq::consulta {

class FrmRequerimentoConsulta : public QWidget {
    Q_OBJECT
public:
    // The window kept open, made when there is none.
    static FrmRequerimentoConsulta *Abre();
    // Clears the window, writes the number and looks it up.
    static FrmRequerimentoConsulta *Consulta(const QString &numeroTela);

    QGroupBox *Painel_0;
    QLineEdit *TxtNum_requerimento, *TxtData_requerimento, *TxtTipo_Requerimento, *TxtSituacao,
        *TxtData_CadContasConsumo, *TxtId_Operador, *TxtTempoExecucao;
    QLabel *Label_AlteracaoNatureza;
    QTabWidget *tabela;
    // Tab 0.
    QLineEdit *TxtNome_requerente, *TxtTelefone, *TxtDoc_RG, *TxtDoc_CIC, *TxtDoc_CNPJ, *Txtdocumentos_apresentados,
        *TxtEnd_requerente;
    QLabel *Label_50, *Label_51;
    // Tabs 2 and 5.
    QListWidget *lstservico_aux, *lstAltCadastral;
    // Tab 10.
    QListWidget *List1_0, *List1_1;
    QLineEdit *TxtNomeImg, *TxtCamImg, *TxtNomeDoc, *TxtCamDoc;
    QPushButton *CmdbuscarImg, *CmdbuscarDoc, *cmd_add_0, *cmd_add_1, *cmdAddRemoveIMG_2, *cmdAddRemoveDOC_3;
    QLabel *Image1;
    QPushButton *CmdLocalizar, *CmdFinalizar, *CmdAddRequerinte, *CmdEtiqueta;

    void Limpar_Variaveis();
    void Ve_se_existe();
    const ControleConsulta &controle() const { return controle_; }
    // The attachment folder key: the number shown, or the window's temporary one.
    QString chaveAnexos() const;

public slots:
    void Tabela_Click(int aba);
    void cmd_add_Click(int indice);
    void cmdAddRemove_Click(int indice);
    void Busca_Arquivo(int tipo);
    void CmdFinalizar_Click();

private:
    FrmRequerimentoConsulta();
    void Form_Load();
    void listaAnexos();
    void auditaAnexo(TipoAnexo tipo, bool adicionado, const QString &nome);

    ControleConsulta controle_;
    QVector<ServicoAux> servicos_;
    QString vDirArquivos, vNomeTemp;
    bool comRequerimento_ = false;
};

} // namespace rq::consulta
