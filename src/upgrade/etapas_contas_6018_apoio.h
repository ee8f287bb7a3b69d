#pragma once
// What the step files of the accounts blocks 6.0.18 to 6.0.29 share: the
// step row, registry columns and tables as statements, menu rows behind
// their probe, and the steps whose body is only those.

#include "upgrade/etapas_contas_60_interna.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

#include <QVector>
#include <functional>

namespace upgrade::b6018 {

Passo passo(const char *nome, const QString &versao, const char *rotulo, const char *L, const char *L2 = nullptr);
// The registry's column as an operation (throws when the registry lacks it).
Op coluna(const char *tabela, const char *nome, const Preenchimento &p = Preenchimento::padrao());
// The registry's table (with its key and indexes) as an operation.
Op tabela(const char *nome);
// Whether `menus` has a row of the system at these leading positions.
bool temMenu(const char *sistema, const QVector<int> &posicoes);
// A menu row at its positions (the rest 0).
Instrucao menu(Contexto &ctx, const char *sistema, QVector<int> posicoes, const char *nome, const char *form,
               const char *descricao);

// The declared menu row of the system and name: its positions up to the
// last that is not 0, and the row as a statement.
QVector<int> posicoesMenu(const char *sistema, const char *nome);
Instrucao menu(Contexto &ctx, const char *sistema, const char *nome);

// A step that does `ops` unless `sonda` answers true (before its status text).
void passoOps(const Passo &p, std::function<bool()> sonda, const QVector<Op> &ops, int &flag, int modo,
              const QString &banco);
// A step that makes a registry table unless it exists, then `depois`.
void passoTabela(const Passo &p, const char *nome, int &flag, int modo, const QString &banco,
                 const std::function<void(Contexto &)> &depois = {});
// A step that inserts a menu row unless its place (its leading positions) is taken.
void passoMenu(const Passo &p, const char *sistema, const QVector<int> &posicoes, const char *nome, const char *form,
               const char *descricao, int &flag, int modo, const QString &banco);
// The same for the declared menu row of the system and name.
void passoMenu(const Passo &p, const char *sistema, const char *nome, int &flag, int modo, const QString &banco);

using Etapas = QHash<QString, Etapa>;
inline void etapa(Etapas &r, const char *nome, Etapa e) { r.insert(nome, std::move(e)); }

} // namespace upgrade::b6018
