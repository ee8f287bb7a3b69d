#pragma once
// The customer message queue as the queue window shows it: the rows of
// MensagemLog in state 0 (in request mode only those whose request exists),
// the work-table rows a caller prepared in TEMPORARIO, their counts, and the
// deletions. Rows are plain values: the window's model shows them, the send
// run (envio.h) reads them; nothing here knows a widget.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "platform/db/retrato.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace rq::mensagens {

// Kinds of ConfiguraGrid, in the order of the options.
enum Opcao { OpImpressa = 0, OpSMS = 1, OpEmail = 2, OpGeral = 3, OpApp = 4 };
// Request mode (the menu), plain work-table mode, cut-notice mode.
enum Modo { ModoRequerimento, ModoSimples, ModoCorte };

inline constexpr int kColunasGrid = 17;

// One line of the grid, as read: the grid's texts are made when shown
// (coluna), so a queue of thousands costs little to load. A queued row
// carries "0" in column 12, a work-table row "-".
struct LinhaFila {
    bool marcada = false;
    bool trabalho = false;      // a work-table row
    qint64 codLigacao = 0;
    QString nome;
    QString dataProc, dataRef;  // "yyyymm" (queue)
    qint64 numRequerimento = 0;
    QString celular;            // queue: digits, whose by tipoLigacao
    int tipoLigacao = 0;
    QString celUsuTrabalho, celPropTrabalho; // work table: as shown
    QString emailUsu, emailPropTrabalho;
    int tipoMensagem = 0;
    qint64 linha = 0;           // line number (queue) or valor11 (work table)
    QString assunto;
    qint64 controleLogId = 0;   // queue key
    int tipoDestinatario = 0;
    qint64 conteudoId = 0;      // queued: the key of its own text
    QString indice;             // work table: its row key
    bool daFila() const { return !trabalho; }
    QString ligacao() const;
    QString celUsu() const;
    QString celProp() const;
    QString emailProp() const;
    // The text of a grid column (0 to 16).
    QString coluna(int c) const;
};

struct Contagens {
    qint32 impressa = 0, sms = 0, email = 0, app = 0, aguardando = 0;
    qint32 doTipo(int tipoMensagem) const;
};

QString CabecalhoColuna(int c);
int LarguraColunaTwips(int c);

// "(11) 9999-8888" from digits: the area code, then four digits before the
// hyphen for a ten-digit number, else five.
QString FormataCelular(const QString &digitos);
// The digits the gateway gets from a formatted grid number: 14 characters
// (four before the hyphen) give 10 digits, any other length 11.
QString NumeroDestinatario(const QString &coluna);

// The month after the last closed one ("yyyymm"); blank without a
// Controle row.
QString MesProcessamento(db::Connection &contas);

Contagens ContaFila(db::Connection &contas);
Contagens ContaTrabalho(db::Connection &contas);

// The queued rows whose request exists (request mode), of one kind or all.
QVector<LinhaFila> LinhasFilaRequerimento(db::Connection &contas, Opcao op);
// Plain mode: queued rows of customers, then those of requests without a
// connection (none under the Printed option).
QVector<LinhaFila> LinhasFilaSimples(db::Connection &contas, Opcao op);
// Work-table rows of the kind (all under General), by kind in cut-notice
// mode, by number otherwise.
QVector<LinhaFila> LinhasTrabalho(db::Connection &contas, Opcao op, bool corte);

// Marks a loaded list as the load does: printed, SMS and e-mail rows; in
// cut-notice mode an SMS without a usable number and an e-mail without an
// address stay unmarked. Gives the marked count of the load (every data
// row, except in cut-notice mode: the rows marked).
int MarcaCarregadas(QVector<LinhaFila> &linhas, Modo modo);
// Cut-notice mode refuses to mark these: an SMS whose grid number is
// shorter than `minimo` (the load: 9; a click refuses up to 9, so 10), an
// e-mail without address.
bool SemCelular(const LinhaFila &l, int minimo = 9);
bool SemEmail(const LinhaFila &l);

// The counts label.
QString TextoTotais(Opcao op, const Contagens &fila, const Contagens &trabalho);

// A queued row as the window loaded it (state 0), for the re-check of the
// actions on it.
db::Retrato RetratoFila(qint64 controleLogId);
// Inside the transaction open on `c`: whether the queued row is still as
// loaded, re-read under lock (another workstation's hold honoured). False,
// with nothing of the check left in the transaction, when it was sent,
// deleted or changed elsewhere, is gone, or another workstation holds it.
bool AindaNaFila(db::Connection &c, qint64 controleLogId, const db::Reserva *propria = nullptr);
// The closing message's line for the rows an action left out.
QString TextoForaDaFila(int fora);

struct ExclusaoFila {
    int excluidas = 0;
    int fora = 0; // left out: no longer queued as loaded
};
// Queued rows to state 3, each only while still queued as loaded.
ExclusaoFila ExcluiFila(db::Connection &contas, const QList<qint64> &chaves);

// The ctrl_temporario lock (a lease); throws
// db::Error(Lock) when another workstation holds it past the lock time-out.
std::unique_ptr<db::Reserva> BloqTemporario(db::Connection &contas);
// Deletes the work-table rows of the keys (all rows when `todas`) and
// empties the saved selection. Run under BloqTemporario.
void Limpa_Temporario(db::Connection &contas, const QStringList &indices, bool todas = false);

// "?, ?, ?" for the values, which are appended to `binds`.
template <class T> QString MarcadoresIn(const QList<T> &valores, db::Binds &binds)
{
    QStringList m;
    for (const T &v : valores) {
        m << "?";
        binds << QVariant::fromValue(v);
    }
    return m.join(", ");
}

} // namespace rq::mensagens
