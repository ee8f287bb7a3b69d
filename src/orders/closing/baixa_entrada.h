#pragma once
// What the clerk enters on a closing, without widgets: the execution dates
// and hours and their checks, the audit of the changed order columns, the
// services list with its pricing, the paving pieces, the proposal of a map
// position from the neighbours and the change of a request's nature.
//
// The services and paving lists are fixed-width lines the commit reads back
// by position, so they are written and read through one field table each
// (common/camposfixos); a value too wide for its column is refused rather
// than written where it would be read back wrong.

#include "orders/closing/baixa_carga.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>

namespace rq::baixa {

// ---- numbers as the clerk sees them ----

// Brazilian number text: "." groups thousands, "," before `casas` decimals.
QString NumeroBr(db::Dinheiro v, int casas = 2, int digitosInteiros = 1);
// A number typed or shown the Brazilian way ("1.234,5", "12", "1,5"); false
// in `ok` when the text is none.
db::Dinheiro LeNumeroBr(const QString &texto, bool *ok = nullptr);

// An economy box as stored: "000" when left empty (the box itself is not
// filled, so a refused save leaves it as the clerk left it).
inline QString EconomiaDaCaixa(const QString &texto) { return texto.trimmed().isEmpty() ? QStringLiteral("000") : texto; }

// ---- execution dates and hours ----

// A date box's eight digits ddmmyyyy (separators dropped, zero-padded on
// the left); an invalid date when they are not one.
QDate DataDaCaixa(const QString &texto);
// An hour box completed to four digits on the right (8 -> 8000, 14 ->
// 1400) and shown hh:mm; "" when it is no valid time.
QString HoraCompleta(const QString &texto);
QTime HoraDaCaixa(const QString &texto);

// R "CONTROLE" 30 as the checks read it: an empty value reads "SIM".
QString Controle30();

// The commit's time check. `horaInicio`/`horaTermino` may be filled with
// "00:00" (setting 30 "NÃO"); a refusal says which hour box takes the focus.
struct ChecagemHoras {
    bool ok = true;
    Aviso recusa;
    bool focoInicio = true;
    bool preencheZeros = false; // both hours become "00:00"
};
ChecagemHoras Verifica_HorasOS(const QString &dataExec, const QString &horaInicio, const QString &dataTermino,
                               const QString &horaTermino, const QString &controle30);

// A date box the clerk left (nothing typed: no date and no refusal). A
// refused date empties the box, which takes the focus back when
// `focaRecusa`; an accepted one is shown dd/MM/yyyy, and may still ask
// (Yes/No) whether the days since it are right and whether to go on with a
// date before the one it follows.
struct DataConferida {
    QDate data;
    Aviso recusa;
    bool focaRecusa = false;
    QString perguntaDias, perguntaAntes;
};
// The execution date against today and the order's issue (`emissao`, its box's text).
DataConferida ConfereDataExecucao(const QString &texto, const QString &emissao, const QDate &hoje);
// The end date against today and the execution date (`inicio`, its box's text).
DataConferida ConfereDataTermino(const QString &texto, const QString &inicio, const QDate &hoje);
// An hour box left: the text it shows, or why it is refused (an empty box: neither).
struct HoraConferida {
    QString texto;
    Aviso recusa;
};
HoraConferida ConfereHora(const QString &texto);
// The end hour left with setting 30 "SIM": the warning when the whole
// moments are known and the start is after the end (the commit checks again).
Aviso ConfereMomentos(const QString &dataExec, const QString &horaInicio, const QString &dataTermino,
                      const QString &horaTermino);

// One audit row (operation 312) per audited column of the order whose value
// changed, written through `c` (the connection of the commit's transaction).
// `novos` holds the values now set, by column name; columns it lacks are
// unchanged. A null old or new value writes no row.
int Checa_Modificacoes(db::Connection &c, const db::Row &osLido, const QMap<QString, QVariant> &novos,
                       qint64 codLigacao, const QString &vNumOS, const QString &janela);
// The order key shown "@@@@@@.@@@@-@".
QString NumOSFormatado(const QString &vNumOS);

// ---- services and materials (72-character lines) ----

struct LinhaServico {
    QString tipo;          // "S", "M" or "T"
    QString nome;
    db::Dinheiro qtde;     // hours.minutes for an hour service
    bool hora = false;
    db::Dinheiro valor, parcelado;
    qint64 codigo = 0;
};
// The line; false in `cabe` when a number does not fit its column.
QString EscreveLinhaServico(const LinhaServico &l, bool *cabe = nullptr);
LinhaServico LeLinhaServico(const QString &linha);

// The services tab's content as Atualiza_Valores keeps it.
struct ListaServicos {
    QStringList linhas;
    db::Dinheiro painel;   // sum of the instalment values shown
};

// Instalment value of a full value by the request's discount and instalments;
// both brought to whole cents.
void Calcula_PercDesconto(const EstadoBaixa &e, db::Dinheiro &valor, db::Dinheiro &parcelado);

// Adds ("Inclusão"), removes ("Exclusão") or shows a stored line ("Exibição")
// and refreshes the fee lines; the totals live in `e`. A refusal (a number
// too wide for its column) changes nothing.
Aviso Atualiza_Valores(db::Connection &c, EstadoBaixa &e, ListaServicos &lista, const QString &tipo, qint64 codServico,
                       db::Dinheiro qtde, db::Dinheiro valor, db::Dinheiro parcelado, db::Dinheiro alterado);

// ---- paving pieces (61-character lines) ----

struct LinhaPavimento {
    bool rua = true;
    QString tipoPiso;
    db::Dinheiro dimensao1, dimensao2;
};
QString EscreveLinhaPavimento(const LinhaPavimento &l, bool *cabe = nullptr);
LinhaPavimento LeLinhaPavimento(const QString &linha);
// Length × width, rounded to four decimals.
db::Dinheiro AreaPavimento(const LinhaPavimento &l);
// The line the clerk adds from the paving boxes (place "RUA" or the
// pavement, floor, two dimensions): none while a box is blank, refused when
// a dimension is too wide for the list.
struct PavimentoNovo {
    LinhaPavimento p;
    QString linha;
    Aviso recusa;
};
PavimentoNovo NovoPavimento(const QString &local, const QString &tipoPiso, const QString &dimensao1,
                            const QString &dimensao2);
// A total box after a line is added (`soma`) or removed.
QString TotalPavimento(const QString &total, const LinhaPavimento &l, bool soma);

// ---- map position proposed from the neighbours ----

struct PropostaMapa {
    bool temLigacao = false; // the street has a connection
    QString zona = " ";
    int rota = 0, setor = 0, quadra = 0, lote = 0, sequencia = 0;
    QString subQuadra = "0", subLote = "0";
};
// The position after the neighbour of the same parity (else the other) with
// the highest house number not above the request's, its sequence moved to
// the first one free on the route. House numbers that are not numbers are
// passed over.
PropostaMapa PropoeMapa(db::Connection &contas, qint64 endServico, const QString &numServico);
// Kept as the last proposal (the commit compares the boxes with it).
void LembraMapa(EstadoBaixa &e, const PropostaMapa &p);
// What the map boxes show of a proposal; an empty text leaves its box. No
// connection in the street: nothing to show, and the clerk is told.
// `rota2`: the route kind with sector, block and lot boxes.
struct CaixasMapa {
    Aviso aviso;
    QString zona, rota, sequencia, setor, quadra, subQuadra, lote, subLote;
};
CaixasMapa CaixasDoMapa(const PropostaMapa &p, bool rota2);
// Whether the load shows the request's map position for the clerk to save:
// a connection request of an integrated system whose type informs the
// accounts, for a new connection or a split; a request past 90 only while
// it is split (95, 96), and a split-nature one only while `desmembramento`
// (its open inspection and work orders) answers true.
bool MapaNaBaixa(const EstadoBaixa &e, int situacaoReq, const std::function<bool()> &desmembramento);

// ---- the order's schedule ----

// Closes ('B') the active schedule of a closed order's number, unless
// another order of the number (one issued twice) is still open: the
// schedule, one per number, stays that order's. `chaveOS` is the closed
// order's whole key (number, year, request number and month; NULL request
// values for an order without one), inside the caller's transaction on `c`.
void FechaAgendamento(db::Connection &c, const QString &tabAgendamento, const QString &tabOS,
                      const db::Binds &chaveOS);

// ---- nature change of a request ----

// The audit operation of a request-type family.
QString OperacaoNatureza(int familia);

struct AlteracaoNatureza {
    enum Resultado { Alterada, TipoNaoEncontrado, RequerimentoNaoEncontrado };
    Resultado resultado = Alterada;
    qint64 novoTipo = 0;
};
// Changes the request's type to the one described and renames every work
// order of the request, with their audit rows, in one transaction.
AlteracaoNatureza AlteraNatureza(const QString &descricao, qint32 numReq, const QString &refReq,
                                 const QString &naturezaAnterior, const QString &numOSTexto, const QString &janela);
// A text through a VB "@" mask: characters fill the placeholders from the
// right, missing ones are blanks.
QString FormataArroba(const QString &texto, const QString &mascara);

// The reservoir typed in its box: with reservoirs registered (`cadastrados`)
// it must be one of them, else a number up to 32000. Refused: `aviso` says
// why; else `texto` is the box's text, five digits.
struct Reservatorio {
    QString texto;
    Aviso aviso;
};
Reservatorio ConfereReservatorio(db::Connection &contas, bool cadastrados, const QString &texto);

} // namespace rq::baixa
