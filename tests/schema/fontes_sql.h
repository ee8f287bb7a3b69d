#pragma once
// The SQL texts of the program's sources, for the checks that read them: the
// string literals of each C++ statement, joined, with the way back from a
// place in the joined text to the line of its file.

#include "harness/janelas_registradas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <functional>
#include <utility>

namespace rqtest {

struct SentencaSql {
    QString sql;                          // the literals, each followed by a blank
    QVector<std::pair<int, int>> partes;  // per literal: offset in sql, offset in the file

    // The line of the file where position `emSql` of the text stands.
    int linha(const QString &src, int emSql) const
    {
        int noArquivo = partes.isEmpty() ? 0 : partes.front().second;
        for (const auto &[inicio, arquivo] : partes)
            if (inicio <= emSql)
                noArquivo = arquivo + (emSql - inicio);
        return int(src.left(noArquivo).count('\n')) + 1;
    }
};

// The string literals of a C++ source, grouped by statement (split at ';',
// '{' and '}' outside literals and comments).
inline QVector<SentencaSql> sentencasSql(const QString &src)
{
    QVector<SentencaSql> out(1);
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
            SentencaSql &s = out.back();
            s.partes.append({int(s.sql.size()), i + 1});
            s.sql += t + ' ';
            i = j;
        } else if (c == ';' || c == '{' || c == '}') {
            if (!out.back().partes.isEmpty())
                out << SentencaSql{};
        }
    }
    return out;
}

// A source with each variable assigned from a table-name helper for `tabela`
// (os = tabReq(c, "OS"), tabOS = TabelaRequerimento(c, "OS")) written as the
// table's literal where it is used, so a statement that names the table
// through it reads as if it named the table ("FROM " + os + " WHERE" reads
// "FROM " + "OS" + " WHERE"). A variable holding more than the name, and a
// member or call of that name, stay.
inline QString tabelaNasVariaveis(const QString &src, const QString &tabela)
{
    const QRegularExpression atribuida(R"re(\b(\w+)\s*=\s*\w+\(\s*(?:\w+\s*,\s*)?")re" +
                                           QRegularExpression::escape(tabela) + R"re("\s*\)\s*[;,])re",
                                       QRegularExpression::CaseInsensitiveOption);
    QSet<QString> nomes;
    for (auto m = atribuida.globalMatch(src); m.hasNext();)
        nomes << m.next().captured(1);
    if (nomes.isEmpty())
        return src;
    QString out;
    out.reserve(src.size() + 64);
    for (int i = 0; i < src.size();) {
        const QChar c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            const int fim = src.indexOf('\n', i);
            const int ate = fim < 0 ? int(src.size()) : fim;
            out += src.mid(i, ate - i);
            i = ate;
        } else if (c == '"' || c == '\'') {
            int j = i + 1;
            while (j < src.size() && src[j] != c && src[j] != '\n')
                j += src[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, int(src.size()));
            out += src.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == '_') {
            int j = i;
            while (j < src.size() && (src[j].isLetterOrNumber() || src[j] == '_'))
                ++j;
            const QString nome = src.mid(i, j - i);
            int k = j;
            while (k < src.size() && src[k] == ' ')
                ++k;
            const bool membro = i > 0 && (src[i - 1] == '.' || src[i - 1] == '>' || src[i - 1] == ':');
            const bool usoDeTabela = nomes.contains(nome) && !membro && k < src.size() && src[k] != '(' &&
                                     src[k] != '.' && src[k] != '=' && src[k] != '[';
            out += usoDeTabela ? '"' + tabela + '"' : nome;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Every .cpp and .h under src/, by its path from the tree's root; the number
// of files read.
inline int paraCadaFonte(const std::function<void(const QString &arquivo, const QString &texto)> &fn)
{
    const QString raiz = dirFontes();
    int arquivos = 0;
    QDirIterator it(raiz + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++arquivos;
        fn(QDir(raiz).relativeFilePath(caminho), QString::fromUtf8(f.readAll()));
    }
    return arquivos;
}

// tabelaNasVariaveis, also for a variable built from a table-name helper in
// the constructor or brace form (QString os(tabReq(c, "OS")), os{...}) and
// for a member set from one in a constructor's initialiser list
// (: tabOS_(tabReq(c, "OS"))): these are read as the assignment form. A
// parameter stays unseen: its table is the caller's.
inline QString tabelaNasFormas(const QString &src, const QString &tabela)
{
    const QString ajudante =
        R"re((\w+\(\s*(?:\w+\s*,\s*)?")re" + QRegularExpression::escape(tabela) + R"re("\s*\)))re";
    static const QString forma = R"re(\s*[({]\s*)re";
    const QRegularExpression declarada(R"re(\b((?:QString|auto)\s+(?:const\s+)?)(\w+))re" + forma + ajudante +
                                       R"re(\s*[)}])re");
    const QRegularExpression inicializada(R"re((^|\n)(\s*[:,]\s*)(\w+))re" + forma + ajudante + R"re(\s*[)}])re");
    QString out = src;
    out.replace(declarada, "\\1\\2 = \\3");
    out.replace(inicializada, "\\1\\2\\3 = \\4;");
    return tabelaNasVariaveis(out, tabela);
}

} // namespace rqtest
