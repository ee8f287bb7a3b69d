#pragma once
// What the accounts steps of 5.0.01 on add to the shared step shorthands:
// a step whose probe is asked after its status text, a table probe and a
// column dropped as the catalogue shows it.

#include "upgrade/etapas_contas_40_apoio.h"

namespace upgrade::contas50 {

// A step of the function shape whose probe (true: the work is there) is
// asked after the status text is shown.
Etapa etapaSondada(const Passo &p, contas40::Montador corpo, std::function<bool(Contexto &)> sondaDepois);

// Whether the accounts database has the table (any letter case).
bool existeTabela(const QString &nome);

// A column dropped with its indexes, its definition read from the
// catalogue when the statement runs; a missing column fails it.
Instrucao tiraColuna(Contexto &x, const QString &tabela, const QString &coluna);

// The declared menu row of the system and name, inserted as it stands.
Instrucao menuDeclarado(Contexto &x, const char *sistema, const char *nome);

// The steps of 5.0.06 that move data (departments, consumption, the settings
// file's copy tables, advance billing, presenter codes).
ListaEtapas etapasContas506Dados();

} // namespace upgrade::contas50
