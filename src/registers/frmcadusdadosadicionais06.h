#pragma once
// FrmcadusDadosAdicionais06: the cadastral inscriptions of a connection,
// with their category, built area and the property data of the waste fee.
// It edits the caller's inscription table in the process state (the
// connection request's with vTelaReq 0, the registration change's with 1),
// checks each inscription against other connections and requests, and on
// closing refills the caller's inscription list. It writes no table.

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace rq::registers {

class FrmcadusDadosAdicionais06 : public QWidget {
    Q_OBJECT
public:
    static FrmcadusDadosAdicionais06 *Abre(int telaReq, QWidget *chamador);
    ~FrmcadusDadosAdicionais06() override;

    int vSystemaContas = 0;
    int vTelaReq = 0;
    int TabelaLixo = 0; // Tabela_lixo of Controle

    QGroupBox *Frame;
    QLineEdit *MskInscricaoCad;
    QComboBox *CmbInscricaoCad, *CmbCategoria;
    QLineEdit *TxtArea_Construida;
    QTabWidget *TabConfig;
    QWidget *TabInscricao, *TabReducao;
    QComboBox *CmbOcupacao, *CmbTipoPavimentacao, *CmbLixo, *CmbResiduoSolido, *CmbIluminacaoPubl, *CmbPavimentacao;
    QLabel *LblOcupacao, *LblTipoPavimentacao, *LblLixo, *LblResiduoSolido, *LblIluminacaoPubl, *LblPavimentacao;
    QLineEdit *txtCobranca;
    QPushButton *cmdLiberaEdicao;
    QComboBox *CmbDataInicial;
    QLineEdit *MskDataInicial, *MskDataFinal;
    QPushButton *CmdIns, *CmdExc;
    QPushButton *CmdInserir, *CmdAlterar, *CmdExcluir, *CmdSair;

    void Ve_se_existe();
    void PreencheDados();
    void Limpar_Variaveis();
    void liberarTelaAdm(const QString &identificador);

public slots:
    void MskInscricaoCad_LostFocus();
    void CmbInscricaoCad_GotFocus();
    void CmbInscricaoCad_Click(int indice);
    void TxtArea_Construida_LostFocus();
    void CmdInserir_Click();
    void CmdAlterar_Click();
    void CmdExcluir_Click();
    void CmdSair_Click();
    void cmdLiberaEdicao_Click();
    void Form_Deactivate();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmcadusDadosAdicionais06(int telaReq, QWidget *chamador);
    QVector<QStringList> &tabela() const;
    QString inscricao() const;
    bool mascaraCompleta() const;
    // Columns 5 to 11 of a row, as Inserir (alterar false) or Alterar writes them.
    QStringList colunasImovel(bool alterar) const;
    void mostraLinha(const QStringList &linha, bool comoNaLista);
    void mostraImovelLigacao(qint64 codLigacao, const QString &inscricao);
    void reiniciaImovel();
    void travaImovel();
    void depoisDoBotao();
    void devolveAoChamador();

    QPointer<QWidget> chamador_;
    QString mascara_;
    bool semMascara_ = false;
    bool fechando_ = false;
    bool autorizando_ = false;
};

// The inscription mask of the settings turned into an input mask; empty for none.
QString MascaraInscricao(const QString &mascara);

} // namespace rq::registers
