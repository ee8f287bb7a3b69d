#pragma once
// The menu rows the registry declares, as the steps that add them read them.
#include "upgrade/operacoes.h"

namespace upgrade {

// A declared menu row: its seven positions, form and caption.
struct MenuDeclarado {
    QVector<int> posicoes;
    QString form, descricao;
};
MenuDeclarado declaracaoMenu(const QString &sistema, const QString &nome);
// The operation that adds the declared menu row (see linhaMenu).
Op linhaMenuDeclarada(const QString &sistema, const QString &nome);

} // namespace upgrade
