#pragma once
// What the integrated registration change reads to show, without its window:
// the customer's current values (register row, free correspondence address,
// waste charge, agreements, inscriptions, temporary connection, direct
// debit, additional data, cut-off terms) and a saved request's rows and
// slips. The window shows them; each read is one routine so the window keeps
// going past one that fails, as it always did.

#include "common/enderecos.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::altcadinteg {

// The customer's register row (none: the code names no connection).
std::optional<db::Row> LeUsuario(db::Connection &k, qint64 codLigacao);
// The free correspondence address registered for the connection.
std::optional<EnderecoPersonalizado> LeEnderecoLivreUsuario(db::Connection &k, qint64 codLigacao);
// "SIM" or "NÃO": whether the waste is charged (none when not registered).
std::optional<QString> LeCobraResiduo(db::Connection &k, qint64 codLigacao);

struct ConvenioUsuario {
    QDate fim;
    QString descricao;
    qint64 codigo = 0;
};
// The active agreements, earliest end first.
QVector<ConvenioUsuario> LeConveniosUsuario(db::Connection &k, qint64 codLigacao);
// The inscriptions in the inscription dialog's layout (sequence,
// inscription, category, area, then the seven characteristics, read when
// the waste table is 7).
QVector<QStringList> LeInscricoesUsuario(db::Connection &k, qint64 codLigacao, int tabelaLixo);
// The temporary or provisional connection in force (situations A and E).
std::optional<db::Row> LeLigacaoTemporaria(db::Connection &k, qint64 codLigacao);
// The direct-debit row.
std::optional<db::Row> LeDebitoAutomatico(db::Connection &k, qint64 codLigacao);
// The additional-data columns `campos` (checked names) of the connection.
db::Rows LeDadosAdicionaisUsuario(db::Connection &k, qint64 codLigacao, const QStringList &campos);

struct PrazosCorteLidos {
    // The change rows' previous value ("SEM PRAZO" when none).
    QString anterior;
    // One term (without terms per bill): its date; with them, the summary.
    QString data, resumo;
};
// The cut-off terms: one for the connection, or one per open bill when
// `porConta`.
PrazosCorteLidos LePrazosCorte(db::Connection &k, qint64 codLigacao, bool porConta);
QString DescricaoOcorrencia(db::Connection &k, int codigo);
bool HidrometroCadastrado(db::Connection &k, const QString &hidrometro);
// The lines of the auxiliary-service list (each ending in its 5-character
// code) that `codigos` name, in their order: for each code the first line
// it ends; a code no line ends is passed over.
QVector<int> LinhasServicosAux(const QStringList &linhas, const QStringList &codigos);

// A saved request's rows and slips as the load shows them.
struct RequerimentoSalvo {
    int guiasAbertas = 0; // open slips with a value
    db::Rows alteracoes;  // tipo_altCad, alteracao
    db::Rows orcamento;   // origin 1, by service
    std::optional<QDateTime> vencimento; // the first slip with a value
    // Slips with a value: open, paid or cancelled; paid or cancelled; open.
    bool comValor = false, pagas = false, abertas = false;
    db::Dinheiro valorPago;
    std::optional<db::Dinheiro> ultimaParcela;
    // In a debt settlement slip not yet paid.
    bool quitacao = false;
};
RequerimentoSalvo LeRequerimentoSalvo(db::Connection &rc, db::Connection &cc, qint32 numero,
                                      const QString &referencia);
// Whether the budget and the instalments of a saved request may still
// change: not once it is finished (8); both while no slip with a value was
// paid or cancelled; else the instalments only while one is open.
struct EdicaoSalvo {
    bool orcamento = true, parcelas = true;
};
EdicaoSalvo EdicaoDoSalvo(int situacao, const RequerimentoSalvo &s);
// What the load decides of a saved request's charge from its situation and
// slips; the window applies it in this order.
struct CobrancaSalva {
    bool localiza = true; // the user search (not once finished)
    // The amount paid so far, kept for the save (not once finished); when
    // something was paid, the frame's title and the last instalment shown.
    std::optional<db::Dinheiro> valorPago, ultimaParcela;
    QString tituloPago;
    // In a debt settlement: the notice, and then no value may change.
    std::optional<QString> avisoQuitacao;
    EdicaoSalvo edicao;
    bool osConfirmadaLivre = true; // only before approval
    bool travaItens = false;       // approved on
    std::optional<QString> avisoCancelado; // neither save nor cancel after it
};
CobrancaSalva CobrancaDoSalvo(int situacao, const RequerimentoSalvo &s);

// The boxes a saved request's row fills, by box name in the order the
// load writes them; a box not named keeps what it shows.
using TextosCaixas = QVector<std::pair<const char *, QString>>;
// The requester's boxes (the street and a free address are the window's).
TextosCaixas RequerenteSalvo(const db::Row &req);
struct CabecalhoSalvo {
    bool mapaCadastral = false; // the cadastral map tick
    // The map reference (read by the route type: "1" a sequence, otherwise
    // sector, block, lot and unit), written before the service street; then
    // the service place and the header's dates, protocol and notes.
    TextosCaixas mapa, textos;
};
CabecalhoSalvo LeCabecalhoSalvo(const db::Row &req, const QString &tipoRotaLeit);

// A saved request of another family is refused: none for a registration
// change (family 0), else the refusal's text (empty for a family without
// one: the window is reset in silence).
std::optional<QString> RecusaDaFamilia(int familia);
// The refusal of a request whose type is not registered.
QString TextoTipoNaoEncontrado(qint64 codigo);

} // namespace rq::altcadinteg
