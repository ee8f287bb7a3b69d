/*
 * Answers whether objects exist by asking the catalogue through the accounts or request connection
 * held in the shared state, and reads or writes one settings row of the request database. Both
 * connection pointers are dereferenced unchecked, so they must be set before any call.
 */
#include "upgrade/sondas.h"
#include "common/estado/estado.h"
#include "platform/db/banco.h"

namespace rq {

namespace {

db::Connection &contas() { return *estado().Conexao_Contas; }
db::Connection &requerim() { return *estado().Conexao_Requerimento; }

bool campo(db::Connection &c, const QString &tabela, const QString &coluna, const QString &tipoObjeto)
{
    // The object's kind is checked before the column, so a view never passes for a table; a kind
    // other than U or V gives false.
    const QString tipo = tipoObjeto.trimmed().toUpper();
    const bool objeto = tipo == "U" ? c.tableExists(tabela) : tipo == "V" ? c.viewExists(tabela) : false;
    return objeto && c.columnExists(tabela, coluna);
}

const QString kChave = " WHERE Sistema = ? AND tela = ? AND Indice = ?";

} // namespace

bool Existe_CampoCC(const QString &tabela, const QString &coluna, const QString &tipoObjeto)
{
    return campo(contas(), tabela, coluna, tipoObjeto);
}

bool Existe_FuncaoCC(const QString &nome) { return contas().functionExists(nome); }
bool Existe_TriggerCC(const QString &nome) { return contas().triggerExists(nome); }
bool Existe_BancoDados(const QString &nome) { return contas().databaseExists(nome.trimmed()); }
bool Existe_CampoReq(const QString &tabela, const QString &coluna) { return campo(requerim(), tabela, coluna, "U"); }
bool Existe_FuncaoReq(const QString &nome) { return requerim().functionExists(nome); }

bool Existe_TriggerReq(const QString &nome, int modo)
{
    if (modo == 0)
        return contas().triggerExists(nome, estado().NomeBancodeDados_Requerimento.trimmed());
    return requerim().triggerExists(nome);
}

QString LeGrava_ControleTelasReq(bool grava, const QString &sistema, const QString &tela, int indice, const QString &valor)
{
    db::Connection &c = requerim();
    const db::Binds chave{sistema, tela, indice};
    if (!grava)
        return c.scalar("SELECT valor FROM ControleTelas" + kChave, chave, QString()).toString();
    db::Transaction t(c);
    // The update's row count decides: 0 means the key has no row yet, so one is inserted. The bind
    // order follows each statement's marks, value first in the UPDATE and last in the INSERT. The
    // transaction keeps the pair together.
    if (c.exec("UPDATE ControleTelas SET valor = ?" + kChave, db::Binds{valor} + chave) == 0)
        c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)", chave + db::Binds{valor});
    t.commit();
    return {};
}

} // namespace rq
