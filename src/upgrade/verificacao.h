#pragma once
// The checks of the upgrade blocks as data: a check is an ordered list of
// groups, a group an ordered list of tests answered by one query. Groups run
// in order while no earlier group logged a failing finding (a group gated by
// a setting runs after a finding too, when the setting opens it); inside a
// running group every test runs and logs its own finding.

#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

namespace upgrade {

enum class TipoTeste {
    Tabela,         // the user table exists
    Coluna,         // the column exists in the user table (then, optionally, holds values)
    ColunaRemovida, // the column is gone; message literal
    TipoColuna,     // the column's declared type; a missing column gives nothing
    Tamanho,        // declared length of a column, or of every column with a prefix
    Comprimento,    // no value of the columns shorter than the limit (trailing blanks aside)
    Gatilho,        // request database: the trigger exists, when CONTROLE 27 is "S"
};

struct TesteValidacao {
    TipoTeste tipo = TipoTeste::Tabela;
    QString tabela;     // upper case; Gatilho: the trigger's name
    QString coluna;     // Tamanho: the name, or the prefix when `prefixo`
    QStringList colunas; // Comprimento
    bool valores = false; // Coluna: followed by the holds-values test (a warning)
    bool prefixo = false;
    int limite = 0;       // Tamanho: the converted length; Comprimento: the least length
    schema::Tipo tipoEsperado; // TipoColuna
    bool aviso = false;        // TipoColuna: a warning only
    QString mensagem;          // a literal message in place of the standard one
    QString nomeValores;       // the column's name in the holds-values message, when it differs
};

enum class Portao {
    Nenhum,
    Controle152, // the accounts setting CONTROLE 152 is "S"; runs also after a finding
};

struct Grupo {
    QVector<TesteValidacao> testes;
    Portao portao = Portao::Nenhum;
};

struct Verificacao {
    std::int16_t versao = 0;
    QVector<Grupo> grupos; // none: tests nothing, finds nothing
};

// The checks of each database, by version.
const QVector<Verificacao> &verificacoesContas();
const QVector<Verificacao> &verificacoesRequerim();

// Runs one check through the kind's connection; true when it logged a
// failing finding. Throws on an error (the dispatcher's box).
bool executaVerificacao(const Verificacao &v, std::uint8_t tipo);

// The check of the current version: the database against the model of its
// kind; a missing or different object is failing, an extra one a warning.
bool verificaModelo(std::uint8_t tipo, std::int16_t versao);

namespace teste {
// Benchmarks: each query a check sends, as sent (empty: none), so the same
// queries can be timed raw.
void defineRegistroConsultas(std::function<void(const QString &sql, const db::Binds &valores)> registro);
} // namespace teste

// Builders of the tables of checks.
namespace monta {
TesteValidacao tabela(const QString &t);
TesteValidacao coluna(const QString &t, const QString &c, const QString &mensagem = {});
// Column exists, then holds values; the names the two messages give, when
// they differ from the column's.
TesteValidacao valores(const QString &t, const QString &c, const QString &nomeValores = {}, const QString &mensagem = {});
TesteValidacao removida(const QString &t, const QString &c, const QString &mensagem);
TesteValidacao tipo(const QString &t, const QString &c, schema::Tipo esperado, const QString &mensagem, bool aviso);
TesteValidacao tamanho(const QString &t, const QString &c, int n);
TesteValidacao tamanhoPrefixo(const QString &t, const QString &prefixo, int n);
TesteValidacao comprimento(const QString &t, const QStringList &colunas, int limite, const QString &mensagem);
TesteValidacao gatilho(const QString &nome);

Grupo grupo(const QVector<TesteValidacao> &testes, Portao portao = Portao::Nenhum);
Grupo tabelas(const QStringList &ts);
Grupo colunas(const QString &t, const QStringList &cs);
Grupo comValores(const QString &t, const QStringList &cs);
// Columns named `prefixo` + n (zero-padded to `digitos`) + `sufixo`, n from `de` to `ate`.
QStringList serie(const QString &prefixo, int de, int ate, int digitos = 1, const QString &sufixo = {});
} // namespace monta

} // namespace upgrade
