#pragma once
// FrmCadImpedimentosLeituraOS: the reasons a field team reports for an
// order it could not carry out. Opened from the menu entry mnuimpedimento,
// one at a time; not modal, hands nothing back. An entry is found by the
// code it carries, never by its text.

#include "platform/report/relatorio.h"
#include "registers/impedimentos.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace rq {

namespace search { class ComboSimples; }

class FrmCadImpedimentosLeituraOS : public QWidget {
    Q_OBJECT
public:
    static FrmCadImpedimentosLeituraOS *Abre();
    static FrmCadImpedimentosLeituraOS *aberta();

    search::ComboSimples *CmbImpedimento;
    QComboBox *CmbAplicacao;
    QPushButton *CmdInserir, *CmdAlterar, *CmdExcluir, *cmdLimpar, *CmdImprimir, *CmdSair;
    rpt::Relatorio RptPrint;

public slots:
    void CmbImpedimento_Click();
    void CmbImpedimento_LostFocus();
    void CmdInserir_Click();
    void CmdAlterar_Click();
    void CmdExcluir_Click();
    void cmdLimpar_Click();
    void CmdImprimir_Click();
    void CmdSair_Click();

private:
    FrmCadImpedimentosLeituraOS();
    void Enche_Impedimentos();
    bool Valida_Impedimento();
    bool cabe(const QString &texto);
    void recomeca();
    // The impediment as stored now, on screen again (the list when it is gone).
    void mostraImpedimento(qint32 codigo);

    qint32 codEscolhido_ = 0;
    cadastros::Impedimento carregado_; // as read when chosen: the save writes what differs from it
};

} // namespace rq
