#pragma once
// Running the upgrade: the entry, the two drivers and their version chains.
//
// Each chain is a table of blocks. A block runs when the version number read
// once before the chain passes its test; the tests are independent, so a
// database at one version may run a block and its re-run entry. A block of
// the standard form is one transaction (its steps, the version write, the
// commit) followed by the validation of what it left; the other rows say in
// their fields how they depart from it. Steps are found by name in one
// registry, so the steps of each version are added beside the chain without
// touching the drivers; a step not registered fails its block by name.
//
// The upgrade runs alone: it refuses to start while another workstation is
// connected, and nothing in it reopens a connection inside a block.

#include "upgrade/passo.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace upgrade {

// How a block's number is compared with the version read at the start.
enum class TesteVersao {
    Abaixo,       // version below the value
    AteInclusive, // version at most the value
    Exato,        // version equal to the value
    Faixa         // version from the value to valorAte
};

// A step by name, or a piece of the drivers' own work (names starting "@").
struct Item {
    Item() = default;
    Item(const char *n);
    Item(QString n, std::function<bool()> q = {}, int u = 0);
    QString nome;                 // empty with `unica`: the flag alone
    std::function<bool()> quando; // runs only when this answers true
    int unica = 0;                // one-time work behind CONTROLE_INDEX n
};

// Where the version write stands among a block's items.
inline constexpr char kVersao[] = "@versao";

struct LinhaCadeia {
    QString versao; // "2.9.10": the text written
    TesteVersao teste = TesteVersao::Abaixo;
    int valor = 0, valorAte = 0;
    std::function<bool()> condicao = {}; // the whole block, besides its test
    QVector<Item> antes;                 // each in a transaction of its own, first
    bool transacao = true;               // false: each item in a transaction of its own
    QVector<Item> passos;                // kVersao among them: the version is written there
    QVector<Item> aposCommit;            // each in a transaction of its own, before the validation
    int validacao = 0;                   // number validated after the commit; 0: none
    bool janela = true;                  // the driver shows the status window at the start

    bool gravaVersao() const;
    // "2.9.10 <", "5.0.04 ==", "6.0.31 <=", "5.0.04 5004-5006".
    QString rotulo() const;
};
using TabelaCadeia = QVector<LinhaCadeia>;

// The two chains, in the order they are tested and run.
const TabelaCadeia &cadeiaContas();
const TabelaCadeia &cadeiaRequerimento();
// Every step a chain names (the drivers' own work left out), once each.
QStringList nomesEtapas(const TabelaCadeia &t);

// "6.0.31" -> 6031, "2.9.7" -> 297 (the digits read as one number); -1 when
// the text, without its dots, is not a number of at most nine digits.
int numeroConversao(const QString &versao);

// Whether a block runs for a database at `numero`.
bool passaTeste(const LinhaCadeia &l, int numero);

// The step registry. A step registered again replaces the former one (a
// step built into the program too, until it is removed).
void registraEtapa(const QString &nome, Etapa etapa);
void removeEtapa(const QString &nome);
// As if the program lacked the step, built or registered (until restored).
void ocultaEtapa(const QString &nome);
// The registry as the program starts: the steps built, no other.
void restauraEtapas();
const Etapa *procuraEtapa(const QString &nome);

// The blocks the last run of a driver ran, by their labels, in order.
const QStringList &blocosExecutados();
// The label of the block running now; empty outside a block.
const QString &blocoEmCurso();

// Upgrades the accounts database `banco`. flag: 0 in; 1 stop this
// database, 2 stop the upgrade. True when the chain ran to its end.
bool ConverteBancoContas(int &flag, const QString &banco, int modo);
// The same for the request database.
bool ConverteBancoRequerimento(int &flag, const QString &banco, int modo);
// How a run of the pair ended: the program's exit status.
enum SaidaConversao {
    ConversaoCompleta = 0,
    ConversaoErro = 1,           // a step or the database failed
    ConversaoVersaoInferior = 2, // both ran, one still below the program
    ConversaoRecusada = 3,       // refused before any block ran
    ConversaoInconsistente = 4,  // a check after a block found inconsistencies
};

// Accounts, then requests, on the names of the open pair. 0 when both ran
// to their end; otherwise how the run stopped (after the "versão inferior"
// box when the flag ends at 2 with both answering true).
int ConverteBancos();

} // namespace upgrade
