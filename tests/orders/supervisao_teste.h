#pragma once
// The supervision steps of an order as the supervision tests compare them.

#include "platform/db/banco.h"

#include <QStringList>

namespace rqtest {

// "indice:situacao:supervisor:target:opinion", by step number.
inline QStringList passosSupervisao(db::Connection &c, int numOS)
{
    QStringList l;
    for (const db::Row &r : c.query("SELECT indice, situacao, cod_supervisor, cod_supervisor_encaminhado, observacoes "
                                    "FROM OS_SUPERVISAO WHERE num_os = ? ORDER BY indice",
                                    {numOS}))
        l << QString("%1:%2:%3:%4:%5")
                 .arg(r.integer("indice"))
                 .arg(r.integer("situacao"))
                 .arg(r.text("cod_supervisor").trimmed())
                 .arg(r.integer("cod_supervisor_encaminhado"))
                 .arg(r.text("observacoes").trimmed());
    return l;
}

} // namespace rqtest
