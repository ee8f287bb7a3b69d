#include "schema/esquema.h"
#include "schema/tabelas.h"

namespace schema {

void criaBancoVazio(const db::Params &p, const QString &nome)
{
    apagaBanco(p, nome);
    if (p.backend == db::Backend::PostgreSQL) {
        db::serverExec(p, {"CREATE SCHEMA " + p.pgSchema(nome)});
        return;
    }
    // An empty file is an empty SQLite database.
    db::createPrivateFile(p.sqliteFile(nome));
}

void criaBancos(const db::Params &p, const QString &contas, const QString &requerim)
{
    // A pair made only in part would pass for a made one at the next start:
    // whatever fails, neither database is left behind.
    try {
        criaBancoVazio(p, contas);
        criaBancoVazio(p, requerim);
        db::Connection cc(p, contas, requerim);
        cc.open();
        db::Connection cr(p, requerim, contas);
        cr.open();
        {
            db::Transaction t(cc);
            criaTabelas(cc, Banco::Contas);
            t.commit();
        }
        {
            db::Transaction t(cr);
            criaTabelas(cr, Banco::Requerim);
            t.commit();
        }
        for (auto fn : areasDeDados())
            fn(cc, cr);
    } catch (...) {
        try {
            apagaBanco(p, contas);
            apagaBanco(p, requerim);
        } catch (...) {
        }
        throw;
    }
}

void criaBancoAvulso(const db::Params &p, Banco banco, const QString &dbName)
{
    criaBancoVazio(p, dbName);
    db::Connection c(p, dbName, {});
    c.open();
    db::Transaction t(c);
    criaTabelas(c, banco);
    t.commit();
}

} // namespace schema
