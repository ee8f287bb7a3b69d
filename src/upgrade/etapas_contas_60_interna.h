#pragma once
// What the step files of the accounts blocks from 6.0.00 on share.

#include "upgrade/etapas_contas_60.h"
#include "upgrade/operacoes.h"

#include <QHash>
#include <optional>

namespace upgrade {

// The accounts connection the driver opened on the database being upgraded.
db::Connection &cc();
Contexto contexto(const QString &banco);
// The registry's table of the accounts database (throws when missing).
const schema::Tabela &registrada(const QString &nome);
// Settings of the accounts system, never audited.
QString le(const QString &tela, int indice);
void grava(const QString &tela, int indice, const QString &valor);
// The month after Controle's last closed month (YYYYMM), of the connection's
// own database or of `banco` beside it; nothing without a Controle row.
// A closed month that is not a month throws.
std::optional<QString> mesProcessamento(db::Connection &c, const QString &banco = {});

// Each file's steps and its share of the block's operations, in chain order.
void etapasGuias6000(QHash<QString, Etapa> &r);
void etapasFuncoes6000(QHash<QString, Etapa> &r);
void etapasRecad6000(QHash<QString, Etapa> &r);
void etapasEsquema6000(QHash<QString, Etapa> &r);
QVector<Op> opsGuias6000(int parte);
QVector<Op> opsRecad6000();
// The problems' unique index with the cycle (passed over when there).
Op indiceProblemasCiclo();
// Every existing row of the table into cycle 1, when it has any.
Instrucao cicloUmSeHouver(const QString &tabela);
QVector<Op> opsEsquema6000();
// The collection history as block 6.0.00 makes it (its XML comes in 6.0.14).
schema::Tabela histArrecadacao6000();
// The two server functions and the diagnostics view of block 6.0.00.
QVector<Op> opsFuncoes6000();
void criaHistArrecadacao6000(int &flag, int modo, const QString &banco);

} // namespace upgrade
