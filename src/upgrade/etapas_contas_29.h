#pragma once
// The accounts database's steps of the blocks 2.9.10 to 3.5.17 that build
// its bank, guide, tariff, instalment and print tables, their columns and
// menu rows. Each step is a row of fixed texts and a list of operations;
// the schema operations of the steps, block by block, are also their
// chain (the model they leave).

#include "upgrade/linhabase.h"
#include "upgrade/passo.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace upgrade {

// A step built here by name (the driver's menu rows of 2.9.13 under
// "@MenusVersao2913"); null when it is not one of these.
const Etapa *etapaContas29(const QString &nome);
// Their names, in chain order.
QStringList nomesEtapasContas29();

// The schema work of these steps as blocks, oldest first, in the chain's
// order of blocks and steps.
const Cadeia &cadeiaContas29();

// `m` as it stood before these blocks: every object they create taken out,
// every column they change given back its former definition. Unlike
// linhaBase it does not hold `m` to what the steps made, so it can start
// from the registry while the later blocks are not yet part of the chain.
Modelo antesContas29(const Modelo &m);

// The moment these steps take as now (the run's year, today).
QDateTime agoraEtapas();
namespace teste {
// Tests: a fixed clock (empty: the real one).
void defineRelogioEtapas(std::function<QDateTime()> relogio);
} // namespace teste

} // namespace upgrade
