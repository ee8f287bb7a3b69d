/*
 * Registers, under window names, lambdas that turn a list of text values and a calling widget into
 * an Abre call on the matching form. Values are read by position, so whoever triggers an action
 * must pass them in the order its lambda reads them. One further entry takes no values and closes
 * open FrmCadPrazoCorte windows instead of opening one.
 */
#include "registers/janelas_adicionais.h"
#include "registers/frmcadprazocorte.h"
#include "registers/frmcadusdadosadicionais03.h"
#include "registers/frmcadusdadosadicionais06.h"
#include "registers/frmcadusdadosadicionais09.h"
#include "registers/frmcadusuario_adicmat.h"
#include "registers/frmcadusuario_fatfixo.h"

#include "common/janelas.h"

#include <QApplication>
#include <QMdiSubWindow>

namespace rq {

void registraJanelasAdicionais()
{
    using namespace registers;
    registraAcaoValores("FrmcadusDadosAdicionais03", [](const QStringList &v, QWidget *chamador) {
        // A missing value reads as an empty string, and toInt() turns that, like non-numeric text,
        // into 0.
        FrmcadusDadosAdicionais03::Abre(v.value(0).toInt(), chamador);
    });
    registraAcaoValores("FrmcadusDadosAdicionais09", [](const QStringList &v, QWidget *chamador) {
        // Tells a failed conversion from a real zero: "0" passes 0, while "" or "abc" passes
        // nullopt.
        bool ok = false;
        const qint64 codigo = v.value(0).trimmed().toLongLong(&ok);
        FrmcadusDadosAdicionais09::Abre(ok ? std::optional<qint64>(codigo) : std::nullopt, chamador);
    });
    registraAcaoValores("Frmcadusuario_AdicMat", [](const QStringList &v, QWidget *chamador) {
        Frmcadusuario_AdicMat::Abre(v.value(0).toInt(), v.value(1).toInt(), chamador);
    });
    registraAcaoValores("FrmcadusDadosAdicionais06", [](const QStringList &v, QWidget *chamador) {
        FrmcadusDadosAdicionais06::Abre(v.value(0).toInt(), chamador);
    });
    // The caller has checked the connection's debts (VerificaDebitos) before.
    registraAcaoValores("FrmCadPrazoCorte", [](const QStringList &v, QWidget *chamador) {
        FrmCadPrazoCorte::Abre(v.value(0).trimmed().toInt(), chamador);
    });
    // The registration-change window closes its cut-off term dialog when it closes.
    registraAcao("FrmCadPrazoCorte.fecharTela", [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            for (FrmCadPrazoCorte *j : w->findChildren<FrmCadPrazoCorte *>()) {
                // Inside an MDI area the parent is the frame; closing the frame takes the form
                // with it.
                if (auto *sub = qobject_cast<QMdiSubWindow *>(j->parentWidget()))
                    sub->close();
                else
                    j->close();
            }
    });
    registraAcaoValores("FrmCadUsuario_FatFixo", [](const QStringList &v, QWidget *chamador) {
        FrmCadUsuario_FatFixo::Abre(v.value(0).trimmed().toInt(), v.value(1).trimmed().toInt(), v.value(2), chamador);
    });
}

} // namespace rq
