#pragma once
// What the accounts steps of 4.0.00 on share: a step as its row of texts and
// a body built on the accounts connection, column and table shorthands in
// the types the blocks send, and the statements most steps are made of.

#include "upgrade/atalhos_etapa.h"
#include "upgrade/etapas_contas_40.h"
#include "upgrade/passo.h"

#include <QString>
#include <QVector>
#include <functional>

namespace upgrade::contas40 {

// The statements of a step, built when it runs (on its context).
using Montador = std::function<QVector<Instrucao>(Contexto &)>;

// A step of the function shape on the accounts connection.
Etapa etapa(const Passo &p, Montador corpo, std::function<bool(Contexto &)> sondaAntes = {});

// A step's row (an error label without L2 serves both modes), a column as
// the blocks declare it, a table without its key (the key is a statement of
// its own).
using atalhos::col;
using atalhos::passo;
using atalhos::tabela;

// Statement shorthands on the step's context.
Instrucao sql(Contexto &x, const QString &texto, const db::Binds &valores = {});
Instrucao op(Contexto &x, Op o);
Instrucao obra(std::function<void()> f);
// CREATE TABLE, then its key: two statements, as the blocks send them.
QVector<Instrucao> criaComChave(Contexto &x, const schema::Tabela &t, const QStringList &chave);
// The operations as statements of the step, in order.
QVector<Instrucao> ops(Contexto &x, const QVector<Op> &os);
// CREATE TABLE and its key as operations.
QVector<Op> opsCriaComChave(const schema::Tabela &t, const QStringList &chave);
// Columns added to one table, in order.
QVector<Op> adicoes(const QString &tabela, const QVector<schema::Coluna> &cs);
// A column of one type added to Temporario to Temporario6.
QVector<Op> temporarios(const QStringList &colunas, schema::Tipo tipo, const QString &padrao = {});
// ADD of a column, nothing filled (the step's UPDATE follows when it has one).
Instrucao adiciona(Contexto &x, const QString &tabela, const schema::Coluna &c);
// One menu row, all eleven values, no look for an existing one.
Instrucao menu(Contexto &x, const QString &sistema, QVector<int> posicoes, const QString &nomeMenu,
               const QString &nomeForm, const QString &descricao);
// A setting of the accounts system under "CONTROLE", never audited.
Instrucao controle(int indice, const QString &valor);
QString leControle(int indice);

// A key made again on other columns (none: dropped), the former one read
// from the catalogue.
Instrucao rechaveia(Contexto &x, const QString &tabela, const QStringList &chave);
// A column's type changed (NULL allowed unless `notNull`), its former
// definition read from the catalogue.
Instrucao mudaTipo(Contexto &x, const QString &tabela, const QString &coluna, schema::Tipo tipo, bool notNull = false);

// SQL Server's zero date (its DEFAULT 0 and '00:00:00'), as a literal.
inline const QString kDataZero = "'1900-01-01 00:00:00'";

// The schema work of 4.0.00, 4.0.01 and 4.0.02.
Bloco blocoContas4000();
Bloco blocoContas4001();
Bloco blocoContas4002();

// cc4001_CriaTabela_LEITURAS, and its table as operations.
Etapa etapaLeituras();
QVector<Op> esquemaLeituras();

// A text expression read as a date ("yyyy-MM-dd HH:mm:ss") on the backend.
QString comoData(db::Connection &c, const QString &expressaoTexto);

} // namespace upgrade::contas40
