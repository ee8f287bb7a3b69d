#pragma once
// The rows of a register table (one row per numeric code, keyed by a name
// or by the code itself), apart from any window: listing the keys, finding
// and holding a row, inserting with a code drawn inside the insert's
// transaction, changing and deleting with their audit rows in the same
// transaction. A register window (janelacadastro.h) describes its table
// with a Definicao and calls these.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace rq::registers {

// A column whose change writes an audit row, and the name the row gives it.
struct Auditado {
    QString coluna;
    QString rotulo;
};

// A table whose rows refuse the delete of the row they name.
struct Referencia {
    QString tabela;
    QString coluna;     // holds the register's code
    QString mensagem;   // the refusal
    bool requerim = false; // table of the request database
    QString titulo = {}; // its box's title (empty: "Controle de Exclusão")
    bool bipa = false;  // a beep comes before the refusal
};

// A register row that a column of this register names: the insert and
// the change that write the column hold it, so its delete waits for them.
struct Pai {
    QString coluna; // of this register, holding the other's code
    QString tabela, colCodigo;
};

struct Definicao {
    QString tabela;
    bool requerim = false;   // the request database (else the accounts one)
    QString colCodigo;
    QString colNome;         // the key column; a code-keyed register names colCodigo
    int largura = 0;         // W: names are stored upper-cased and at most this long
    bool cortaChave = true;  // look-up and rename test cut the key to W
    int digitos = 4;         // the code as shown ("0000")
    QString filtroLista;     // fixed condition of the rows listed and counted ("cod_bairro > 0")
    QVector<Auditado> auditados;
    QVector<Referencia> referencias;
    QVector<Pai> pais;       // registers of the same database
    int opInsere = 0, opAltera = 0, opExclui = 0, opImprime = 0;
    bool chaveUnica = false; // an insert whose key another row has meanwhile is refused (insere gives 0)
    int limiteTecla = 0;     // typing in the key box stops once its trimmed text is this long
    QVector<qint64> reservados; // codes never drawn (the highest is read without them)
    qint64 maiorCodigo = 0;     // no code above it is drawn (insere gives -1); 0: no limit

    bool porCodigo() const { return colNome.compare(colCodigo, Qt::CaseInsensitive) == 0; }
    QString codigoTexto(qint64 codigo) const { return QString::number(codigo).rightJustified(digitos, '0'); }
    // A key as compared and stored: trimmed, upper-cased, cut to W where
    // the register cuts (`corta`).
    QString chave(const QString &texto, bool corta) const;
};

// A column value to write, by column name.
struct Valor {
    QString coluna;
    QVariant valor;
};
using Valores = QVector<Valor>;

// The connection of the register's database.
db::Connection &conexao(const Definicao &d);

// The keys listed in the key box: the trimmed key of every row (in code
// order), of those `condicao` (fixed SQL, as "situacao = 'A'") keeps.
QStringList chaves(db::Connection &c, const Definicao &d, const QString &condicao = {});

// The register's table holds no row.
bool vazia(db::Connection &c, const Definicao &d);

// The condition selecting rows by key: trimmed and compared as the old
// server compared texts (case ignored). One bound value.
QString condicaoChave(const db::Connection &c, const Definicao &d);

// Holds the row of `chave` on the holder's own connection. False when no
// row has it. Throws db::Error(Lock) when another holder has it.
bool segura(db::Reserva &r, const Definicao &d, const QString &chave);

// A row other than `excetoCodigo` has this key.
bool chaveEmUso(db::Connection &c, const Definicao &d, const QString &chave, std::optional<qint64> excetoCodigo = {});

// The first reference with rows naming `codigo`, or -1.
int referenciaEmUso(db::Connection &c, const Definicao &d, qint64 codigo);

// What is written into audit rows for one operation.
struct Auditoria {
    QString texto;  // the `Auditoria` column
    QString janela; // the window's name
};

// Extra writes that go in the same transaction (a register's own tables).
using Extras = std::function<void(db::Connection &, qint64 codigo)>;

// Thrown by extras that find a row the save names gone: the save is
// undone and the window shows `mensagem`.
struct GravacaoRecusada {
    QString mensagem;
};

// Inserts a row: code = highest + 1, drawn inside the insert's
// transaction and drawn again when another workstation took it first;
// `auditoria` builds the audit text from the new code. Returns the code,
// 0 when the register keeps keys unique and one has it already, or -1
// (nothing written) when the code drawn passes the register's highest.
qint64 insere(db::Connection &c, const Definicao &d, const QString &nome, const Valores &atributos,
              const std::function<QString(qint64)> &auditoria, const QString &janela, const Extras &extras = {});

// Writes the held row's new values (the key among them when it changes)
// with one audit row per audited column that changed, then gives the
// row up. Through the holder's connection. False (nothing written, the
// row still held) when the register keeps keys unique and another row
// has taken the new key. Throws db::Desatualizado when the row is gone.
bool altera(db::Reserva &r, const Definicao &d, const Valores &novos, const Auditoria &a, const Extras &extras = {});

// Deletes the held row with its audit row unless a reference names it;
// returns the index of that reference (nothing written) or -1. Throws
// db::Desatualizado when the row is gone.
int exclui(db::Reserva &r, const Definicao &d, const Auditoria &a, const Extras &extras = {});

// One audit row of the register (print), on the program's connections;
// `texto` is its `Auditoria` column.
void auditaImpressao(const Definicao &d, const QString &janela, const QString &texto = " ");

// "dd/mm/yyyy hh:mm:ss" of now, as audit rows carry it.
QString agoraAuditoria();

} // namespace rq::registers
