#include "schema/inventario.h"
#include "schema/esquema.h"

#include <QMap>

namespace schema {

namespace {

QString celula(QString s)
{
    return s.replace('|', "\\|");
}

QVector<Banco> bancos()
{
    return {Banco::Contas, Banco::Requerim, Banco::Local, Banco::Integracao, Banco::Remoto, Banco::Web, Banco::Geo};
}

QString descricao(Banco b)
{
    switch (b) {
    case Banco::Contas: return "accounts database";
    case Banco::Requerim: return "request database";
    case Banco::Local: return "local settings file of a workstation";
    case Banco::Integracao: return "integration database";
    case Banco::Remoto: return "remote work-order database";
    case Banco::Web: return "file of request types built for the web side";
    case Banco::Geo: return "GIS database (read only)";
    }
    return {};
}

} // namespace

QString inventario()
{
    const Registro &r = registro();
    QMap<QString, const Tabela *> porNome[7];
    QMap<QString, const Visao *> visoes[7];
    for (const Tabela &t : r.tabelas())
        porNome[int(t.banco)].insert(t.nome.toLower(), &t);
    for (const Visao &v : r.visoes())
        visoes[int(v.banco)].insert(v.nome.toLower(), &v);

    QString out;
    out += "# Schema inventory, version " + kVersaoAtual + "\n\n";
    out += "Written by `tools/inventario` from the declarations in `src/schema/tabelas_*.cpp`; "
           "do not edit by hand (a test fails when it is out of step: run "
           "`build/tools/inventario/inventario src/schema/INVENTORY.md`).\n\n";
    out += "Types are SQL Server's names; money is `numeric(19,4)`. A template is not created with its "
           "database: each workstation makes copies of it under names of their own.\n\n";
    out += "| Database | | Tables | Templates | Views |\n|---|---|---|---|---|\n";
    for (Banco b : bancos()) {
        int tab = 0, mod = 0;
        for (const Tabela *t : porNome[int(b)])
            (t->modelo ? mod : tab)++;
        out += QString("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(nomeBanco(b), descricao(b)).arg(tab).arg(mod).arg(visoes[int(b)].size());
    }
    for (Banco b : bancos()) {
        out += "\n## " + nomeBanco(b) + ": " + descricao(b) + "\n";
        for (const Tabela *t : porNome[int(b)]) {
            out += "\n### " + t->nome + (t->modelo ? " (template)" : "") + "\n\n";
            if (!t->chave.isEmpty())
                out += "Key: " + t->chave.join(", ") + ".";
            for (const Indice &i : t->indices) {
                QStringList colunas;
                for (const QString &c : i.colunas)
                    colunas << expressaoIndice(i, c);
                out += QString(" %1 %2 (%3).").arg(i.unico ? "Unique index" : "Index").arg(i.nome, colunas.join(", "));
            }
            if (!t->chave.isEmpty() || !t->indices.isEmpty())
                out += "\n\n";
            out += "| Column | Type | Not null | Default |\n|---|---|---|---|\n";
            for (const Coluna &c : t->colunas)
                out += QString("| %1 | %2 | %3 | %4 |\n")
                           .arg(c.nome, c.tipo.texto(), c.notNull ? "yes" : "", celula(c.padrao));
        }
        for (const Visao *v : visoes[int(b)])
            out += "\n### " + v->nome + " (view)\n\n```sql\n" + v->sql + "\n```\n";
    }
    return out;
}

} // namespace schema
