#pragma once
// FrmCadMembros: the members of the field teams and the work-order
// supervisors. Opened from the menu entry mnuMembros, one at a time (a
// second opening brings the open one forward); not modal, hands nothing
// back. Picking a name shows the member; a typed name is a new one.

#include "platform/report/relatorio.h"
#include "registers/membros.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace rq {

namespace search { class ComboSimples; }
namespace cadastros { class Focos; }

class FrmCadMembros : public QWidget {
    Q_OBJECT
public:
    static FrmCadMembros *Abre();
    static FrmCadMembros *aberta();

    // Window heights with and without the mirroring boxes.
    static constexpr int kAlturaSupervisor = 5235, kAlturaMembro = 4530;

    search::ComboSimples *CmbMembro;
    QLineEdit *mskdatacontratacao, *txtmotivosuspenso;
    QComboBox *cmbSituacao, *cmbSupervisores;
    QCheckBox *chkSupervisor, *chkEspelharSupervisoes;
    QPushButton *cmdinserir, *CmdAlterar, *cmdExcluir, *CmdImprimir, *cmdSair;
    rpt::Relatorio RptPrint;

    qint32 codigoMembro() const { return codMembro_; }

public slots:
    void CmbMembro_GotFocus();
    void CmbMembro_LostFocus();
    void CmbMembro_Click();
    void cmbSituacao_Click();
    void cmbSituacao_LostFocus();
    void mskdatacontratacao_LostFocus();
    void chkSupervisor_Click();
    void cmdinserir_Click();
    void CmdAlterar_Click();
    void cmdExcluir_Click();
    void CmdImprimir_Click();
    void cmdSair_Click();

private:
    FrmCadMembros();
    void Enche_Membros();
    void Limpa_Membro();
    void Enche_Supervisores(const QString &nome);
    bool Valida_Membro();
    bool inativacaoRecusada();
    void recomeca();
    // The member as stored now, on screen again (the list when he is gone).
    void mostraMembro(qint32 codigo);
    void foca(QWidget *w);

    cadastros::Focos *focoNome_ = nullptr;
    qint32 codMembro_ = 0;
    cadastros::Membro carregado_; // as read when chosen: the save writes what differs from it
    QStringList equipes_;
    bool temEquipe_ = false;
};

} // namespace rq
