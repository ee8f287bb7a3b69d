#pragma once
// What the step files of blocks 6.0.13 to 6.0.16 share: the registry's
// columns as operations and the frame of a step that runs operations.
#include "upgrade/etapas_contas_60_interna.h"
#include "upgrade/catalogo.h"
#include "upgrade/passo.h"

#include <functional>

namespace upgrade::b6013 {

// The registry's column of an accounts table (throws when it is not there).
schema::Coluna colunaRegistrada(const QString &tabela, const QString &nome);
// Adding that column, its old rows filled as `p` says.
Op coluna(const QString &tabela, const QString &nome, const Preenchimento &p = Preenchimento::nenhum());
// The column widened or retyped from `anterior` to the registry's definition.
Op retipa(const QString &tabela, const QString &nome, const schema::Tipo &anterior, bool notNullAntes = false,
          bool assumida = false);

Passo passo(const char *nome, const QString &versao, const char *rotulo, const char *L, const char *L2 = nullptr);

// One step: `sonda` (may be empty) true passes over it unseen; the
// operations run in order, each as a statement of the step.
void roda(const Passo &p, std::function<bool()> sonda, const QVector<Op> &ops, int &flag, int modo, const QString &banco);
// One step of statements written in C++.
void rodaObra(const Passo &p, std::function<bool()> sonda, const QVector<std::function<void()>> &obras, int &flag, int modo,
              const QString &banco);

// The live-database rule: the default-name accounts database fills old rows
// with the default; any other leaves them NULL.
inline Preenchimento soPrincipal() { return Preenchimento::padraoSoPrincipal(); }

} // namespace upgrade::b6013

namespace upgrade {
// Each block's steps, by name.
void etapas6013(QHash<QString, Etapa> &r);
void etapas6014(QHash<QString, Etapa> &r);
void etapas6015(QHash<QString, Etapa> &r);
// Block 6.0.15's re-registration columns, and the option boxes as text.
void etapas6015Recad(QHash<QString, Etapa> &r);
QVector<Op> opsOpcoes6015();
void etapas6016(QHash<QString, Etapa> &r);
// The bar-code fill of older slips, which no block runs.
void etapas6016CodBarras(QHash<QString, Etapa> &r);
} // namespace upgrade
