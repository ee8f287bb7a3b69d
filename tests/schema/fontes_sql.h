#pragma once
// The SQL texts of the program's sources, for the checks that read them: the
// string literals of each C++ statement, joined, with the way back from a
// place in the joined text to the line of its file.

#include "support/janelas_registradas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QVector>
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

} // namespace rqtest
