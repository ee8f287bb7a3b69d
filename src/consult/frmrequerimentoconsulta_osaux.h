#pragma once
// FrmRequerimentoConsulta_OSaux, " Dados complementares da OS": a viewer of
// the detail field work recorded for one work order, opened by a double
// click on the consultation's work-order grid ("FrmRequerimentoConsulta_OSaux"
// in the registry). One tab per kind of detail that exists; without any it
// says so and closes. It closes as soon as another window becomes active.

#include "consult/os_complementar.h"

#include <QDate>
#include <QHash>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTextEdit;
class QListWidget;
class QTableWidget;
class QTabWidget;

namespace rq::consulta {

class FrmRequerimentoConsulta_OSaux : public QWidget {
    Q_OBJECT
public:
    // A new window, shown over its caller.
    static FrmRequerimentoConsulta_OSaux *Abre();
    static FrmRequerimentoConsulta_OSaux *aberta();
    static void Registra();

    qint32 vNum_Os = 0;
    qint16 vAno_OS = 0;
    qint32 vLeitura = 0;
    QDate vDt_Leitura;
    bool vOS_Realizada = false, vDadosAdicionais = false;
    qint32 vCod_Ligacao = 0, vNumRequerimento = 0;
    QString vDataRefRequerimento;

    QTabWidget *Tabela;
    QListWidget *LstDimensoes, *LstLeituras;
    QTableWidget *GradeVistoria, *MSFlexGrade;
    // Overlays of an additional-data cell: shows it whole (Text1, read
    // only) or lets a memo be scrolled and typed in, never saved.
    QLineEdit *Text1;
    QComboBox *Combo2;
    QTextEdit *txtMemorando;
    QLineEdit *caixa(const QString &nome) const { return caixas_.value(nome); }

    void PreencheCampos();
    void Config_Grade();
    void Ve_se_existe_DA();
    void MSFlexGrade_Click(int linha, int coluna);
    void txtMemorando_LostFocus();

protected:
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    FrmRequerimentoConsulta_OSaux();
    void Form_Deactivate();
    void aplicaAux(int aba, const AbaComplementar &a);

    QHash<QString, QLineEdit *> caixas_;
    bool fechando_ = false;
    int linhaMemorando_ = -1;
};

} // namespace rq::consulta
