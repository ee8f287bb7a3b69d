#pragma once
// The manoeuvre register's rules, apart from its window: the checks of the
// typed record, the insert and update (row, place links and audit in one
// transaction), the monitoring grid's rows and the print's settings.

#include "network/manoeuvres/locais.h"
#include "platform/db/banco.h"
#include "platform/db/retrato.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rpt { class Relatorio; }

namespace rq::manobras {

// An executed start or end not given: the old server's zero date-time.
inline const QDateTime kDataNaoExecutada{QDate(1899, 12, 30), QTime(0, 0)};
// Empty for a reader: no date, the zero date, or any date not after 01/01/1950.
bool DataVazia(const QDateTime &d);

// A date or time box holding no digit (its mask's separators only).
bool CaixaVazia(const QString &texto);

// "EM EXECUÇÃO", "CANCELADO", "CONCLUÍDO": the situation codes 0, 1, 2.
const QStringList &Situacoes();
// -1 for another text.
int CodigoSituacao(const QString &texto);

// Check digit: modulo 10 of the number's digits followed by the year.
int DigitoManobra(qint64 numero, int ano);
// "00012.2024-3" (caption, audit) or, with '/', "00012/2024-3" (grid).
QString NumeroManobra(qint64 numero, int ano, int dv, QChar separador = QChar('.'));

// The boxes of the record as typed.
struct Campos {
    QString motivo, area, registro;
    QString dataInicial, horaInicio, dataFinal, horaFim;
    QString situacao;
    QString dataInicialExec, horaInicialExec, dataFinalExec, horaFinalExec;
    QString observacao;
    bool algumLocal = false; // a row selected in any of the four place lists
};

// A refused record: the message and the box that takes the focus (its
// object name), emptied first when `limpa`.
struct Recusa {
    QString mensagem;
    QString caixa;
    bool limpa = false;
    QString tambem = {}; // a second box emptied with it
};

// The checks in the clerk's order; the first failing one. An empty
// situation becomes "EM EXECUÇÃO" in `c`.
std::optional<Recusa> Valida_Manobra(Campos &c);

// A record as stored.
struct Manobra {
    qint64 cod = 0;
    int ano = 0, dv = 0;
    QString motivo, area, registro;
    QDateTime inicioPrevisto, fimPrevisto, inicioExec, fimExec;
    int situacao = -1; // -1: leave as it is (0 on insert)
    QString observacao;
    QDateTime dtCadastro;
    QString operador;
};

// Typed values of checked boxes: texts trimmed and upper-cased, executed
// moments not given as the zero date.
Manobra ValoresDosCampos(const Campos &c);

// With `retrato`, the stored row is remembered there from the same read.
std::optional<Manobra> LeManobra(db::Connection &req, qint64 numero, db::Retrato *retrato = nullptr);

// What the register loaded of a manoeuvre: the stored row, the record as
// its boxes showed it, and its links as stored and as the lists selected them.
struct Carregada {
    db::Retrato retrato;
    Manobra mostrada;
    Ligacoes gravadas, selecionadas;
};

// Who and where, for the audit rows.
struct Autor {
    QString operador; // first 10 characters of the operator hand-off
    QString programa, janela;
};

// Inserts the record, its links and the audit row in one transaction on
// `req`; the new number, its year and digit in `m`.
void InsereManobra(db::Connection &req, Manobra &m, const Ligacoes &l, const Autor &a);
// Saves record n, its links and the audit row in one transaction. With
// `carregada` (what the window loaded), only the fields that differ from
// what it showed and the links added or removed are written; a field that
// another workstation changed meanwhile too refuses the save
// (db::Desatualizado, nothing written), and so does a record that, merged
// with that workstation's changes, would fail Valida_Manobra (the message
// names what it changed); without it, the record as stored now stands for
// what was shown. A missing record is refused (db::Desatualizado) and
// nothing changes.
void AlteraManobra(db::Connection &req, Manobra &m, const Ligacoes &l, const Autor &a,
                   const Carregada *carregada = nullptr);
// The print's audit row.
void AuditaImpressao(db::Connection &req, const Manobra &m, const Autor &a);
// The listing's audit row, with the whole filter description.
void AuditaListagem(db::Connection &req, const QString &descricao, const Autor &a);

// One row of the monitoring grid.
struct LinhaGrade {
    qint64 cod = 0;
    QStringList colunas; // the nine columns as shown
};
QVector<LinhaGrade> LinhasGrade(db::Connection &req, int situacao);

// Points the report control at the template and data files of one manoeuvre.
void ConfiguraImpressao(rpt::Relatorio &RptPrint, qint64 numero, const QString &pasta);

} // namespace rq::manobras
