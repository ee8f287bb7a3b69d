#include "platform/db/trava.h"
#include "platform/db/vigia.h"

#include <QStringBuilder>
#include <algorithm>

namespace db {

void lockTable(Connection &c, const QString &table)
{
    if (const QString sql = c.dialect().lockTable(table); !sql.isEmpty())
        c.exec(sql);
    else if (LockNotices *n = lockNotices())
        n->held(c, "LOCK TABLE " + table, {});
}

namespace {

bool temLinha(Connection &c, const QString &table, const QString &where, const Binds &binds, const char *trava)
{
    const QString sql = "SELECT 1 FROM " + table + " WHERE " + where;
    if (LockNotices *n = c.dialect().isSQLite() ? lockNotices() : nullptr)
        n->held(c, sql + trava, binds);
    return !c.query(c.dialect().isSQLite() ? sql : sql + trava, binds).isEmpty();
}

} // namespace

bool holdForDelete(Connection &c, const QString &table, const QString &where, const Binds &binds)
{
    return temLinha(c, table, where, binds, " FOR UPDATE");
}

bool holdParent(Connection &c, const QString &table, const QString &where, const Binds &binds)
{
    // Only the key is held: the row's other columns may still change.
    // A row another writer deleted and wrote again while this one waited
    // is skipped by the waiting read; a second read finds its new rows.
    return temLinha(c, table, where, binds, " FOR KEY SHARE") || temLinha(c, table, where, binds, " FOR KEY SHARE");
}

void holdParentAhead(Connection &c, const QString &table, const QString &where, const Binds &binds)
{
    if (c.transactionDepth() == 0) {
        holdParent(c, table, where, binds);
        return;
    }
    // Built at once, and only when something reads it: a run holds a
    // few parents per item.
    const auto sql = [&] { return QString(u"SELECT 1 FROM " % table % u" WHERE " % where % u" FOR KEY SHARE"); };
    if (c.dialect().isSQLite()) {
        // The write transaction holds the file until it ends, so no delete
        // comes between; with nobody reading the answer the read would be
        // an engine call for nothing. A watcher still hears of the hold.
        if (LockNotices *n = lockNotices())
            n->held(c, sql(), binds);
        return;
    }
    // Both reads, in their place among the writes: the second costs the
    // server a look at a row already held.
    const QString texto = sql();
    c.write(texto, binds);
    c.write(texto, binds);
}

void holdParentsAhead(Connection &c, const QString &table, const QString &column, Binds keys)
{
    std::sort(keys.begin(), keys.end(),
              [](const QVariant &a, const QVariant &b) { return QVariant::compare(a, b) == QPartialOrdering::Less; });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const QVariant &a, const QVariant &b) {
                               return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
                           }),
               keys.end());
    if (keys.isEmpty())
        return;
    QStringList marcas(keys.size(), QStringLiteral("?"));
    // The engine locks the rows as the ORDER BY gives them, not as the list
    // names them.
    holdParentAhead(c, table, column + " IN (" + marcas.join(", ") + ") ORDER BY " + column, keys);
}

void lockRows(Connection &c, const QString &select, const Binds &binds)
{
    if (!c.dialect().isSQLite())
        c.write(select + " FOR UPDATE", binds);
    else if (LockNotices *n = lockNotices())
        n->held(c, select + " FOR UPDATE", binds);
}

} // namespace db
