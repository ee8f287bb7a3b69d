// ORDER BY over a column that may be NULL puts the NULLs first on one backend
// and last on the other, unless the SQL says which. This check reads the SQL
// texts of src/ (the string literals of each C++ statement, joined) and fails
// on an ORDER BY term naming a column the schema model declares nullable in a
// table the statement names, without NULLS FIRST or NULLS LAST.

#include "schema/esquema.h"
#include "fontes_sql.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Per table (lower case): column (lower case) -> may be NULL.
using Colunas = QHash<QString, bool>;

QHash<QString, Colunas> anulaveis()
{
    QHash<QString, Colunas> out;
    for (const schema::Tabela &t : schema::registro().tabelas()) {
        Colunas &cols = out[t.nome.toLower()];
        QSet<QString> chave;
        for (const QString &k : t.chave)
            chave.insert(k.toLower());
        for (const schema::Coluna &c : t.colunas) {
            const bool nulo = !c.notNull && !chave.contains(c.nome.toLower()) && c.tipo.kind != schema::Kind::Identity;
            // Declared by several areas: nullable where any declaration lets it be.
            cols[c.nome.toLower()] = cols.value(c.nome.toLower(), false) || nulo;
        }
    }
    return out;
}

struct Falta {
    QString onde; // file:line
    QString termo;
};

// The ORDER BY terms over nullable columns without NULLS FIRST/LAST in one
// source text; `arquivo` names it in the report.
QVector<Falta> faltasNoTexto(const QString &arquivo, const QString &src, const QHash<QString, Colunas> &tabelas)
{
    static const QRegularExpression ordem(
        "\\border\\s+by\\s+(.*?)(?=\\blimit\\b|\\boffset\\b|\\bfor\\s+update\\b|\\bunion\\b|\\)|$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nulls("\\bnulls\\s+(first|last)\\b", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sentido("\\s+(asc|desc)$", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression coluna("^(?:(\\w+)\\.)?(\\w+)$");
    static const QRegularExpression palavra("\\w+");
    QVector<Falta> out;
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(src)) {
        const QString &sql = s.sql;
        if (!sql.contains("order by", Qt::CaseInsensitive))
            continue;
        QStringList nomeadas;
        for (auto it = palavra.globalMatch(sql); it.hasNext();) {
            const QString w = it.next().captured().toLower();
            if (tabelas.contains(w) && !nomeadas.contains(w))
                nomeadas << w;
        }
        for (auto it = ordem.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (QString termo : m.captured(1).split(',')) {
                termo = termo.trimmed();
                if (nulls.match(termo).hasMatch())
                    continue;
                termo.remove(sentido);
                const QRegularExpressionMatch c = coluna.match(termo.trimmed());
                if (!c.hasMatch())
                    continue; // an expression (CASE, COALESCE ...) says itself what comes first
                const QString col = c.captured(2).toLower();
                bool nulo = false;
                for (const QString &t : nomeadas)
                    nulo = nulo || tabelas[t].value(col, false);
                if (!nulo)
                    continue;
                const int linha = s.linha(src, int(m.capturedStart(1)));
                out.append({arquivo + ':' + QString::number(linha), termo.trimmed()});
            }
        }
    }
    return out;
}

} // namespace

TEST(OrdemNulos, EveryOrderByOverANullableColumnSaysWhereTheNullsGo)
{
    ASSERT_FALSE(rqtest::dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
    const QHash<QString, Colunas> tabelas = anulaveis();
    QStringList faltas;
    const int arquivos = rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
        for (const Falta &x : faltasNoTexto(arquivo, texto, tabelas))
            faltas << x.onde + ' ' + x.termo;
    });
    EXPECT_GT(arquivos, 100);
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " ORDER BY terms without NULLS FIRST/LAST:\n"
                                  << faltas.join("\n").toStdString();
}

TEST(OrdemNulos, APlantedOrderByIsFoundWithItsFileAndLineAndAnExplicitOneIsNot)
{
    const QHash<QString, Colunas> tabelas = anulaveis();
    const QString src = "void f(db::Connection &c)\n"
                        "{\n"
                        "    c.query(\"SELECT num_os FROM OS WHERE situacao = '0' \"\n"
                        "            \"ORDER BY data_os_emissao DESC, num_os LIMIT 1\");\n"
                        "    c.query(\"SELECT num_os FROM OS ORDER BY data_os_emissao DESC NULLS LAST, ano_os\");\n"
                        "    c.query(\"SELECT num_os FROM \" + tab(\"OS\") + \" o ORDER BY o.duracao, \"\n"
                        "            \"COALESCE(o.observacao, '')\");\n"
                        "    const char c = ';';\n"
                        "}\n";
    const QVector<Falta> f = faltasNoTexto("src/plantado.cpp", src, tabelas);
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].onde, "src/plantado.cpp:4");
    EXPECT_EQ(f[0].termo, "data_os_emissao");
    EXPECT_EQ(f[1].onde, "src/plantado.cpp:6");
    EXPECT_EQ(f[1].termo, "o.duracao");
}
