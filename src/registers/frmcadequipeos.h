#pragma once
// FrmCadEquipeOS: the work teams (a responsible and the executing members).
// Opened from the menu entry mnuEquipe, one at a time; not modal, hands
// nothing back. Picking a team line shows the team; a typed text is the
// description of a new team.

#include "platform/report/relatorio.h"
#include "registers/equipes.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;

namespace rq {

namespace search { class ComboSimples; }
namespace cadastros { class Focos; }

class FrmCadEquipeOS : public QWidget {
    Q_OBJECT
public:
    static FrmCadEquipeOS *Abre();
    static FrmCadEquipeOS *aberta();

    search::ComboSimples *Cmbnomequipe;
    QComboBox *Cmbliderequipe, *cmbSituacao;
    QListWidget *Lstmembrosequipe;
    QPushButton *cmdinserir, *cmdExcluir, *CmdImprimir, *cmdSair;
    rpt::Relatorio RptPrint;

public slots:
    void Cmbnomequipe_GotFocus();
    void Cmbnomequipe_Click();
    void cmdinserir_Click();
    void cmdExcluir_Click();
    void CmdImprimir_Click();
    void cmdSair_Click();

private:
    FrmCadEquipeOS();
    void Enche_Listas();
    void Limpa_Tela();
    bool Valida_Equipe();
    void mostra(bool pedeResponsavel);
    void trocaResponsavel();
    // Tells the clerk the shown team changed elsewhere and shows it as stored now.
    void avisaAlterada(const QString &fim);
    void recomeca();
    QVector<qint32> membrosEscolhidos() const;

    cadastros::Focos *focoNome_ = nullptr;
    qint32 codMostrada_ = 0; // the team whose rows are shown
    std::optional<cadastros::Equipe> lida_; // those rows as read, so a save notices another workstation's change
};

} // namespace rq
