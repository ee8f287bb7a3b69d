#pragma once
// FrmCadManobra, "Cadastro de manobra": opened from the menu entry
// mnuCadManobra, one window kept for reuse. Records a valve manoeuvre with
// the places it affects, prints it (Manobra.rpt) and lists the manoeuvres of
// one situation on its monitoring tab. A caller (the search window) sets
// `vvCodManobra` and runs `Ve_se_existe` through the registered hand-back
// "FrmCadManobra.vvCodManobra".

#include "network/manoeuvres/manobras.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace rq::manobras {

class PainelLocais;

class FrmCadManobra : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one; shown.
    static FrmCadManobra *Abre();
    static FrmCadManobra *aberta();
    ~FrmCadManobra() override;

    qint64 vvCodManobra = 0;

    QTabWidget *tabb;
    QLineEdit *txtMotivoManobra;
    QComboBox *cmbArea, *cmbRegistro, *cmbSituacao;
    QLineEdit *MskDataInicial, *mskHoraInicio, *MskDataFinal, *mskHoraFim;
    QLineEdit *mskDataInicialExec, *mskHoraInicialExec, *mskDataFinalExec, *mskHoraFinalExec;
    QPlainTextEdit *txtObservacao;
    QPushButton *cmdNovaManobra, *CmdInserir, *CmdAlterar, *cmdLocalizar, *cmdImprimir, *CmdSair;
    QTableWidget *Grid;
    QRadioButton *optAberto, *optConcluidas, *optCanceladas;
    PainelLocais *locais;
    rpt::Relatorio RptPrint;

    void Ve_se_existe();
    void PreencheGrid_Manobras(int situacao);
    void Monta_Grid();
    void ocultarBotoes();
    // Prints manoeuvre n; false when nothing was printed.
    bool Imprime_Manobra(qint64 numero);

public slots:
    void cmdSair_Click();
    void cmdNovaManobra_Click();
    void CmdLocalizar_Click();
    void CmdImprimir_Click();
    void cmdinserir_Click();
    void CmdAlterar_Click();
    void tabb_Click(int indice);
    void Grid_DblClick(int linha, int coluna);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmCadManobra();
    void Form_Load();
    void Limpa_CamposManobra();
    void Carrega_ListasLocais();
    void modoInsercao();
    void modoConsulta(const Manobra &m);
    // The boxes gathered and checked; false after the refusal was shown.
    bool Valida_Manobra(Campos &c);
    // The record and its links, when the boxes pass the checks.
    bool registroValido(Manobra &m, Ligacoes &l);
    Campos campos() const;
    Autor autor() const;
    // Shows the manoeuvre as stored now, or empties the window when it is gone.
    void recarrega();

    std::optional<Carregada> carregada_; // what Ve_se_existe showed
};

} // namespace rq::manobras
