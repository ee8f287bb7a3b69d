/*
 * Opens its own connection to the accounts database and asks there for sessions of other hosts on
 * both official databases; a failure is shown in a box and counts as yes.
 */
#include "shell/servidor.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "platform/db/sessoes.h"

#include <QApplication>

namespace rq {

bool Verifica_OutrasConexoes()
{
    const Estado &e = estado();
    try {
        db::Connection c(e.parametrosBanco, e.NomePadrao_Contas, {});
        c.open();
        return !db::otherSessionHosts(c, {e.NomePadrao_Contas, e.NomePadrao_Requerimento}, {.ownHost = e.NomeMaquina})
                    .isEmpty();
    } catch (const std::exception &ex) {
        const auto *d = dynamic_cast<const db::Error *>(&ex);
        // A failure without a native code is shown with the number 0.
        const QString numero = d && !d->nativeCode().isEmpty() ? d->nativeCode() : QString("0");
        caixa::MsgBox(numero + " - " + DescricaoFalha(ex), caixa::Critico, "Controle de Dados");
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return true;
    }
}

} // namespace rq
