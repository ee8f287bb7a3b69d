#pragma once
// FrmCadManobra_localizar, "Cadastro de manobra - Localizar": opened by the
// register's "Localizar" without blocking it. Finds manoeuvres by the kind
// of the tab in front and hands the chosen one back to the register
// ("FrmCadManobra.vvCodManobra"), then closes. Writes nothing.

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rq::manobras {

class FrmCadManobra_localizar : public QWidget {
    Q_OBJECT
public:
    static FrmCadManobra_localizar *Abre();
    static FrmCadManobra_localizar *aberta();

    QTabWidget *Tabela;
    QLineEdit *txtFiltroMotivo, *txtAreaMotivo, *txtBairro, *txtLogradouro;
    QRadioButton *optPorAreaRegistro_0, *optPorAreaRegistro_1, *optPorDatas_0, *optPorDatas_1;
    QLineEdit *MskDataInicial, *MskDataFinal, *mskNumManobra;
    QListWidget *lstResultado;
    QPushButton *cmdexibir, *cmdcancelar;

    // Runs one search; the list keeps its rows when nothing is found.
    void Pesquisa_Manobras(int tipo, const QString &texto);
    void Exibe_ManobraEscolhida(qint64 numero);

public slots:
    void cmdexibir_Click();
    void cmdCancelar_Click();
    void datas_LostFocus(QLineEdit *caixa);
    void mskNumManobra_LostFocus();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmCadManobra_localizar();
    void pesquisaPeriodo();
};

} // namespace rq::manobras
