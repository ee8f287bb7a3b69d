#pragma once
// What the two drivers share: one run of a chain, and what each side
// brings to it (its connection, its version row, its own work).

#include "upgrade/conversao.h"

#include <QHash>
#include <cstdint>
#include <memory>

namespace upgrade {

struct ExecucaoCadeia;
using Obras = QHash<QString, std::function<void(ExecucaoCadeia &)>>;

struct ExecucaoCadeia {
    std::uint8_t tipo; // 0 accounts, 1 requests
    db::Connection &c;
    int &flag;
    int modo;
    QString banco;
    const Obras &obras;
    std::function<void(const QString &)> gravaVersao = {};
    const LinhaCadeia *linha = nullptr;
    // Numbers an item asked to validate after the block's commit, before the block's own.
    QVector<int> validacoesPendentes = {};
    bool falhaValidacao = false;
};

struct LadoConversao {
    std::uint8_t tipo = 0;
    bool mostraJanelaAoAbrir = false;
    std::function<std::unique_ptr<db::Connection> &()> conexao;
    std::function<QString()> outroBanco;
    // The database is not there (the existence check has shown its box).
    std::function<void(int &flag, const QString &banco)> bancoAusente;
    // The stored version; a null text refuses.
    std::function<QString(const QString &banco)> leVersao;
    // False ends the run (the flag set).
    std::function<bool(int &flag)> confirmaVersao;
    std::function<void(const QString &versao)> gravaVersao;
    std::function<const TabelaCadeia &()> tabela;
    std::function<const Obras &()> obras;
    // After the last block, with the flag at 0.
    std::function<void(ExecucaoCadeia &)> final;
};

// Calls a registered step; throws naming a step that is not there.
void executaEtapa(ExecucaoCadeia &ex, const QString &nome);
// An item outside the block's transaction: a transaction of its own, kept
// only when the item left the flag at 0.
void executaAParte(ExecucaoCadeia &ex, const Item &item);
void executaItem(ExecucaoCadeia &ex, const Item &item);
// A step, the drivers' own work or the version write, by name.
void chama(ExecucaoCadeia &ex, const QString &nome);
// The version row (sistema, CONTROLE, 22) of the connection's own database,
// never audited, in the block's transaction: one statement where it exists.
void gravaVersaoEm(db::Connection &c, const QString &sistema, const QString &versao);
bool executaConversao(LadoConversao &lado, int &flag, const QString &banco, int modo);

// The drivers' own work of each side.
const Obras &obrasContas();
const Obras &obrasRequerimento();

} // namespace upgrade
