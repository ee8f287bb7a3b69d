#pragma once
// The steps of the accounts blocks 6.0.30 and 6.0.31 and the last block of
// our own: their frame (a step of several guarded parts, each with its own
// caption; the error text may name the part), the schema and declared rows
// they add, and the pieces the tests reach.

#include "upgrade/etapas_contas_60_interna.h"
#include "upgrade/linhabase.h"
#include "upgrade/nao_nulas.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace upgrade {

// One part of a step: passed over when its guard answers true; otherwise its
// caption (a suffix starting " - ", or the process text) and its statements.
struct Parte603 {
    std::function<bool()> feita;
    QString legenda;
    QVector<std::function<void()>> instrucoes;
};

struct Rotulos603 {
    QString nome;
    QString versao;         // caption label, "6.0.31 "
    bool processo = false;  // caption and error text name the part's process
    QString versaoErro;     // process form: "6.0.31"
    QString L, L2;          // fixed error texts (plain, interactive; empty L2: L)
    bool repete = false;    // Yes runs the failed statement again
    bool semAcentos = false; // the step's texts lost their accented letters
};

// Texts of a step with fixed error texts, or of one whose texts name its process.
Rotulos603 rotulosFixos(const char *nome, const char *versao, const char *L, const char *L2 = nullptr);
Rotulos603 rotulosProcesso(const char *nome, const char *versao, const char *versaoErro, bool repete = false);

// Runs the parts in order under the handler of the step.
void executa603(const Rotulos603 &r, const QVector<Parte603> &partes, int &flag, int modo, const QString &banco);
// The operation unless its probe finds it done.
void seFalta(const Op &op, Contexto &ctx);
// A part made of one operation, guarded by its own probe.
Parte603 parteOp(const QString &legenda, const Op &op, Contexto &ctx);

// The registry's table as the step first created it: without the columns
// later steps add, with the key it had then.
schema::Tabela tabelaInicial(const QString &nome, const QStringList &semColunas = {}, const QStringList &chave = {});
// A part that changes a column to the registry's definition from what the
// database holds, unless `feita` says the column needs nothing (or it is missing).
Parte603 parteAlteraColuna(const QString &legenda, const QString &tabela, const QString &coluna,
                           std::function<bool(const schema::Coluna &)> feita, Contexto &ctx);
// The registry's column with a former type.
schema::Coluna colunaAntes(const QString &tabela, const QString &coluna, const schema::Tipo &tipo);
// A column of the registry's table (throws when it is not declared).
schema::Coluna colunaRegistrada(const QString &tabela, const QString &coluna);
Op novaColuna(const QString &tabela, const QString &coluna, const Preenchimento &p = Preenchimento::padrao());
// Declared rows of the accounts database: written where their key is missing.
Op semeiaDeclaradas(const QVector<schema::Linha> &linhas);
// Settings and marks a step writes only where its work applies (the main
// database, a module in use, the request chain's turn): written where
// missing and removed with their block, but not held by the model check.
Op semeiaMarcas(const QVector<schema::Linha> &linhas);
// Columns the registry has NOT NULL that older installations of ours left
// nullable: our own last block makes them NOT NULL.
const QVector<ColunaNaoNula> &naoNulasContas();
QVector<schema::Linha> linhasDeclaradas(const QString &tabela);
const schema::Linha &linhaDeclarada(const QString &tabela, const schema::Pares &chave);
// The declared menu rows (system, name) and accounts settings (tela
// "CONTROLE", by index), written where their key is missing.
Op semeiaMenus(const QVector<QPair<QString, QString>> &menus);
Op semeiaControle(const QVector<int> &indices);
// The declared row written unless its key is there (true when written).
bool escreveLinha(db::Connection &c, const schema::Linha &l);
// The same for a table keyed by a plain number: the declared number where it
// is free (an installation's own row may hold it), else the next one.
bool escreveLinhaNumerada(db::Connection &c, const schema::Linha &l, const QString &numero);
qint64 numeroLivre(db::Connection &c, const QString &tabela, const QString &numero, qint64 declarado);
QString sistemaContas();

// Each file's steps, and each step's schema work and rows by its name.
void etapasContas6030(QHash<QString, Etapa> &r);
void etapasContas6031(QHash<QString, Etapa> &r);
QVector<Op> opsContas6030(const QString &etapa);
QVector<Op> opsContas6031(const QString &etapa);

// The schema work of blocks 6.0.30 and 6.0.31, each step's once, in chain order.
Bloco blocoContas6030();
Bloco blocoContas6031();

// What the last block of our own mends after the check of the last version
// (read indexes, survey columns the program reads wider, the collector
// services' settings): the objects as the check names them, so it passes
// them over.
struct ProprioIndice {
    const char *tabela, *indice;
};
struct ProprioColuna {
    const char *tabela, *coluna;
};
QStringList diferencasProprias();
// Tag, in that list, of a search index made before it carried its INCLUDE
// columns (the check passes it only when that is all that differs).
inline const QString kSemIncluidas = "sem INCLUDE";
// The registry's table, or column, with the counts and links our own last
// block widens as the steps made them (narrower).
schema::Tabela registradaAnterior(const QString &tabela);
schema::Coluna colunaRegistradaAnterior(const QString &tabela, const QString &coluna);
// Our own last block's indexes, keys and settings, after 6.0.31's steps: undone first.
Bloco blocoContasProprio();

// The connection category of `codLigacao` as the server function answers
// it ("-" when the connection is missing); `pubFederal`: the installation
// counts federal departments.
QString categoriaLigacao(db::Connection &c, int codLigacao);
// Setting of the installation whose federal-department connections
// func_CategoriaLigacao answers "PUB FEDERAL": its city, in capitals.
inline constexpr int kIndiceCidadePubFederal = 6030;

} // namespace upgrade
