#include "shell/servidor.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QApplication>

namespace rq {

bool Verifica_OutrasConexoes()
{
    const Estado &e = estado();
    try {
        db::Connection c(e.parametrosBanco, e.NomePadrao_Contas, {});
        c.open();
        return c.otherSessions({e.NomePadrao_Contas, e.NomePadrao_Requerimento}, e.NomeMaquina);
    } catch (const std::exception &ex) {
        const auto *d = dynamic_cast<const db::Error *>(&ex);
        const QString numero = d && !d->nativeCode().isEmpty() ? d->nativeCode() : QString("0");
        caixa::MsgBox(numero + " - " + DescricaoFalha(ex), caixa::Critico, "Controle de Dados");
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return true;
    }
}

} // namespace rq
