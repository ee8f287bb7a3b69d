#pragma once
// FrmOS_Baixa_Adicional: the seal of the order being closed. Opened, not
// modal, by a click on the closing window's seal box (one copy at a time:
// a second click replaces it). "Gravar" checks the fields and hands the
// seal back to the closing window it was opened for (its vInfoLacre and
// seal box); "Sair" hands nothing back. Nothing here writes to a database.

#include "orders/closing/baixa_estado.h"
#include "orders/closing/frmos_baixa_adicional_form.h"

#include <QPointer>
#include <QWidget>

namespace rq {

class FrmOS_Baixa;

class FrmOS_Baixa_Adicional : public QWidget, public FrmOS_Baixa_Adicional_Form {
    Q_OBJECT
public:
    static FrmOS_Baixa_Adicional *aberta();
    // Closes an open copy and opens a new one for `baixa`, showing `lacre`.
    static FrmOS_Baixa_Adicional *Abre(FrmOS_Baixa *baixa, const InfoLacre &lacre, const QString &numOS);

    // The seal handed in when opened; empty when there is none.
    InfoLacre vAuxNumLacreOS;
    // The checked dates (invalid: none typed).
    QDate vDataInstalacao, vDataViolacao;

    void AbasteceVariaveis(const QString &numOS, const QString &referencia);
    void ver_se_existe();
    void Busca_Lacre();
    // True when refused (after saying why).
    bool Valida_Lacre();
    void BtnAdicionarLacre_Click();
    void CmdGravarLacreOS_Click();
    void CmdSairLacreOS_Click();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    FrmOS_Baixa_Adicional(FrmOS_Baixa *baixa, const InfoLacre &lacre);
    void Form_Load();

    QPointer<FrmOS_Baixa> baixa_;
};

} // namespace rq
