#pragma once
// Re-registration records of the registration-change window: the field
// layout (Recad_Dados_Layout), the connection's latest RECAD_DADOS record as
// grid lines, the typing rules of a value cell, the changed fields and the
// generation of a pending record from the customer register. Routines take a
// connection and values, never widgets.
//
// Layout field names reach SQL only as column names the schema declares for
// the table, chosen from that fixed list.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::recad {

struct LayoutRecad {
    QString campo, titulo, tipo, itens, valores, tabela, utilizacao;
    int tamanho = 0;
    bool opcoes() const;   // "CAIXA DE OPÇÕES"
    bool numerico() const; // "NÚMERO" or "DECIMAL"
};

// Every layout row, in display order.
QVector<LayoutRecad> Layout(db::Connection &c);
// The layout row of a title (trimmed, as the grid shows it).
std::optional<LayoutRecad> LayoutDoTitulo(db::Connection &c, const QString &titulo);

// The connection's latest record, latest import first.
std::optional<db::Row> UltimoRegistro(db::Connection &c, qint64 codLigacao);

// A stored value as the grid shows it and compares it: "" for null, money
// with two decimals, texts as stored.
QString TextoValor(const db::Row &registro, const QString &coluna);

// An option cell: text, 100 blanks, code.
QString CelulaOpcao(const QString &texto, const QString &codigo);
// The part of a cell before its first run of five blanks, trimmed.
QString TextoDaCelula(const QString &celula);
// The lines of the option list: "code - text", both trimmed.
QStringList LinhasOpcoes(const LayoutRecad &l);

struct LinhaGrid {
    QString titulo, valor;
};
// The grid rows of a record: the fields in use outside the customer and
// inscription registers, in the record's column order; an option value
// that is no code gives an empty cell.
QVector<LinhaGrid> LinhasDoRegistro(const db::Row &registro, const QVector<LayoutRecad> &layout);

// One key typed into a value cell ('\b' is Backspace).
enum class Tecla { Mudou, Ignorada, Cheia };
Tecla Digita(QString &celula, QChar tecla, bool numerico, int tamanho);
// The delimiters the change text and the transfer split at.
bool TemDelimitador(const QString &valor);

struct Alteracoes {
    bool alterado = false;
    // Each list ends with an empty entry.
    QStringList campos, titulos, valores, textos;
};
// The grid lines that differ from the record (a stored null reads as "").
Alteracoes ChecaAlteracao(const QVector<LinhaGrid> &grid, const QVector<LayoutRecad> &layout,
                          const db::Row &atual);

// The value of each RECAD_DADOS column for a connection's register row.
enum class Geracao { Gravada, SemUsuario, Pendente };
struct ResultadoGeracao {
    Geracao geracao = Geracao::SemUsuario;
    qint64 ligacaoPendente = 0; // the connection of the pending generation
    QString dataHora;           // "dd/MM/yyyy HH:mm:ss"
};
// Writes the pending rows (file 0, year 0) of the cycle in one transaction.
// A pending generation of the cycle already there writes nothing.
ResultadoGeracao GeraDadosRecadastramento(db::Connection &c, qint64 codLigacao, int ciclo, const QString &mesReferencia,
                                          const QDateTime &agora);

} // namespace rq::recad
