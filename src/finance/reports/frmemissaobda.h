#pragma once
// FrmEmissaoBDA: the daily collection bulletin, opened from the menu entry
// mnuemissaoBDA. A print run makes one bulletin per selected entry, then
// the general and previous-year ones. Each bulletin's groups are gathered
// first (the unknown accounting-code question comes then) and the
// destination is asked before the work table's lock row is taken; the
// lock covers emptying and filling TemporarioReq2 in one transaction and
// rendering, so no box waits while it is held. The rules live in bda.h.

#include "finance/reports/bda.h"
#include "platform/report/relatorio.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace rq::bda {

class FrmEmissaoBDA : public QWidget {
    Q_OBJECT
public:
    FrmEmissaoBDA();
    ~FrmEmissaoBDA() override;

    QRadioButton *OptPorData, *OptPorPeriodo;
    QComboBox *CmbDt_Pagto, *CmbDt_Inicial, *CmbDt_final;
    QPushButton *CmdAtualizar;
    QLabel *LblBancoAgencia;
    QListWidget *LstBanco_Agencia;
    QCheckBox *ChkGeral, *ChkPorCodContabil, *ChkContaPagAnoAnt, *ChkPorBanco, *ChkPorLote;
    QLineEdit *TxtCopias;
    QToolButton *SpbCopias_Menos, *SpbCopias_Mais;
    QPushButton *cmdImprimir, *cmdSair;
    rpt::Relatorio RptPrint;

    // The text dumps of the bulletins the last run printed, in order.
    const QStringList &impressos() const { return impressos_; }
    const QVector<Entrada> &entradas() const { return entradas_; }

    void Enche_combo();
    void Enche_ListBancoAgencia();

public slots:
    void OptPorData_Click();
    void OptPorPeriodo_Click();
    void CmbDt_Pagto_Click();
    void CmdAtualizar_Click();
    void ChkPorBanco_Click();
    void ChkPorLote_Click();
    void ChkGeral_Click();
    void SpbCopias_DownClick();
    void SpbCopias_UpClick();
    void cmdImprimir_Click();
    void cmdSair_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    enum class Tipo { Entrada, Geral, AnoAnterior };
    bool periodoValido(Periodo &p, bool avisa);
    void esvaziaLista();
    void PreparaArq_Imprime(Tipo tipo, const Periodo &p, int linha);
    void audita(const Periodo &p, const QString &texto);
    QString textoData(const Periodo &p) const;

    QVector<Entrada> entradas_;
    QStringList impressos_;
    QString cabecalho01_;
    int destino_ = -2; // not asked yet in this run
    bool escreveu_ = false;
    bool interrompido_ = false;
    bool fechando_ = false;
};

} // namespace rq::bda
