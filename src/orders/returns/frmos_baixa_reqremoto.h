#pragma once
// FrmOS_Baixa_ReqRemoto, "Impressão de requerimento concluídos": lists the
// work orders of the remote requests concluded in a month or, opened with
// RelCriticaOS true ("Relatório de Crítica de OS"), reprints the critiques
// of returned orders executed in a period; vvBaixaColetor (the closing
// window shows its collector tab) prints them grouped as a return's print,
// otherwise batch by batch. The opener sets both and calls Form_Load (Abre
// does both). The shared TEMPORARIOREQ is emptied, filled and printed only
// while its lock row ctrl_temporarioreq is held.

#include "platform/report/relatorio.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Reserva;
}

namespace rq {

class FrmOS_Baixa_ReqRemoto : public QWidget {
    Q_OBJECT
public:
    static FrmOS_Baixa_ReqRemoto *Abre(bool relCriticaOS, bool baixaColetor);
    FrmOS_Baixa_ReqRemoto();
    ~FrmOS_Baixa_ReqRemoto() override;

    bool RelCriticaOS = false;
    bool vvBaixaColetor = false;

    QComboBox *cboDataRef;
    QLineEdit *mskPeriodo_DtInicial, *mskPeriodo_DtFinal;
    QLabel *Label1;
    QPushButton *cmdImprimir, *cmdCancelar;
    rpt::Relatorio RptPrint;

    void Form_Load();
    void Enche_ComboDataRef();
    void cmdImprimir_Click();
    void cmdCancelar_Click();
    bool BloqTemporario(bool bloquear);
    void Imprime_RelCriticaOS();
    void Imprime_ReqConcluidos(const QString &anoMes);

private:
    std::unique_ptr<db::Reserva> trava_;
};

} // namespace rq
