#pragma once
// Free texts a clerk may type that hold the characters the program's
// delimited texts put between their pieces (change texts, list lines, audit
// values): a writer and its reader run over each of them must give the text
// back whole, or the writer's caller must refuse the text first.

#include <QStringList>

namespace rqtest {

inline QStringList textosComSeparadores()
{
    return {"R$ 50", "joao@exemplo.com", "N# 12", "{A}", "A}B", "x|y", "a - b", "1;2", "D'AVILA", "1,5", "barra\\",
            "$", "}", "@", "#"};
}

} // namespace rqtest
