// ORDER BY over a column that may be NULL puts the NULLs first on one backend
// and last on the other, unless the SQL says which. This check reads the SQL
// texts of src/ (the string literals of each C++ statement, joined) and fails
// on an ORDER BY term naming a column the schema model declares nullable in a
// table the statement names, without NULLS FIRST or NULLS LAST.

#include "schema/esquema.h"
#include "support/janelas_registradas.h"
#include "support/textos.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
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

struct Literal {
    int inicio; // offset in the file of its text
    QString texto;
};

// The string literals of a C++ source, grouped by statement (split at ';'
// outside literals and comments).
QVector<QVector<Literal>> sentencas(const QString &src)
{
    QVector<QVector<Literal>> out(1);
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = src.indexOf('\n', i);
            if (i < 0)
                break;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i = src.indexOf("*/", i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == '\'') {
            // A character literal ('"', ';').
            int j = i + 1;
            while (j < src.size() && src[j] != '\'' && src[j] != '\n')
                j += src[j] == '\\' ? 2 : 1;
            i = j;
        } else if (c == '"') {
            int j = i + 1;
            QString t;
            while (j < src.size() && src[j] != '"') {
                if (src[j] == '\\' && j + 1 < src.size()) {
                    t += src[j + 1];
                    j += 2;
                } else {
                    t += src[j++];
                }
            }
            out.back() << Literal{i + 1, t};
            i = j;
        } else if (c == ';' || c == '{' || c == '}') {
            if (!out.back().isEmpty())
                out << QVector<Literal>{};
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
    for (const QVector<Literal> &s : sentencas(src)) {
        // The statement's SQL: its literals joined, each literal's start kept
        // so a match maps back to its line.
        QString sql;
        QVector<std::pair<int, int>> partes; // offset in sql, offset in the file
        for (const Literal &l : s) {
            partes.append({int(sql.size()), l.inicio});
            sql += l.texto + ' ';
        }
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
                int noArquivo = partes.front().second;
                for (const auto &[emSql, emArquivo] : partes)
                    if (emSql <= m.capturedStart(1))
                        noArquivo = emArquivo + (m.capturedStart(1) - emSql);
                const int linha = int(src.left(noArquivo).count('\n')) + 1;
                out.append({arquivo + ':' + QString::number(linha), termo.trimmed()});
            }
        }
    }
    return out;
}

} // namespace

TEST(OrdemNulos, EveryOrderByOverANullableColumnSaysWhereTheNullsGo)
{
    const QString raiz = rqtest::dirFontes();
    ASSERT_FALSE(raiz.isEmpty()) << "RQ_SOURCE_DIR names the source tree";
    const QHash<QString, Colunas> tabelas = anulaveis();
    QStringList faltas;
    int arquivos = 0;
    QDirIterator it(raiz + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        ++arquivos;
        for (const Falta &x : faltasNoTexto(QDir(raiz).relativeFilePath(caminho), QString::fromUtf8(f.readAll()), tabelas))
            faltas << x.onde + ' ' + x.termo;
    }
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
