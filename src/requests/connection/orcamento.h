#pragma once
// The budget of a connection request without its window: the budget line
// and the connection-type line (codes at fixed places, which the saving and
// the loading read back), the instalment arithmetic of the payment tab and
// the pricing of one line. FrmPedidoLigacao keeps the lines in its lists,
// calls these and shows the result. Money is db::Dinheiro; every amount
// "rounded to the cent" is rounded half away from zero from its exact value.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "requests/common/precos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace rq::ligacao {

// One line of LstServicos_e_Materiais (71 characters).
struct LinhaOrcamento {
    QString tipo;            // "S", "T" or "M"
    QString nome;
    db::Dinheiro qtde;       // hours.minutes for an hour line
    bool hora = false;       // shown as hh:mm
    db::Dinheiro valor;
    qint64 codigo = 0;
    qint64 tipoLigacao = 0;  // 0: none
};
QString MontaLinhaOrcamento(const LinhaOrcamento &l);
LinhaOrcamento LeLinhaOrcamento(const QString &linha);
// The quantity as the removals read it: hh,mm of positions 39-43 for an
// hour line, else positions 35-43.
db::Dinheiro QtdeLinhaOrcamento(const QString &linha);

// One line of LstTipo_de_ligacao (65 characters, then the expiry date of a
// type that expires) and of the add dialog's list.
struct LinhaTipoLigacao {
    QString descricao;
    QString ligacao = "N";   // "N": does not expire
    bool desmembramento = false;
    qint64 codigo = 0;
    QDate expiracao;         // window's list only
};
QString MontaLinhaTipoLigacao(const LinhaTipoLigacao &l);
LinhaTipoLigacao LeLinhaTipoLigacao(const QString &linha);
inline bool Expira(const QString &linha) { return linha.mid(60, 1) != "N"; }

// Tipo_ligacao rows read by the window and its dialogs.
struct TipoLigacao {
    qint64 codigo = 0;
    QString descricao, tipo, ligacao, desmembramento, situacao;
    int prazoExpiracao = 0;
};
std::optional<TipoLigacao> LeTipoLigacao(db::Connection &req, qint64 codigo);
QVector<TipoLigacao> TiposLigacaoAtivos(db::Connection &req);
// An active type that serves water and sewer together (Tipo "2").
bool AguaEsgotoAtivo(db::Connection &req, qint64 codigo);
// The water and sewer flags of the listed types, by their rows; a listed
// type without a row counts for neither.
struct Naturezas {
    bool agua = false, esgoto = false;
};
Naturezas NaturezasListadas(db::Connection &req, const QStringList &linhasTipo);

struct PreOrcamento {
    qint64 codigo = 0, tipoLigacao = 0;
    db::Dinheiro qtde;
};
QVector<PreOrcamento> LePreOrcamento(db::Connection &req, qint64 codRequerimento, qint64 tipoLigacao);
std::optional<PreOrcamento> LePreOrcamentoServico(db::Connection &req, qint64 codRequerimento, qint64 tipoLigacao,
                                                  qint64 codigo);
// True when the saved request's budget row of the service (or of the
// connection type, `porTipo`) has been charged (Situacao 2).
bool OrcamentoCobrado(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codigo, bool porTipo);

// A change of the budget list (AjustaExibe_Orcamento's arguments).
struct AjusteOrcamento {
    QString mudanca;             // "Inclusão", "Exibição" or "Exclusão"
    qint64 codigo = 0;
    db::Dinheiro qtde;
    db::Dinheiro valorOrcamento; // "Exibição"
    bool adicionar = true;
    bool adicionarExt = false;   // the quantity replaces the line's
    db::Dinheiro valorAlterado;
    qint64 tipoLigacao = 0;
};
// What pricing needs of the window.
struct ContextoOrcamento {
    db::Dinheiro ramalAgua, ramalEsgoto; // branch lengths
    qint32 numero = 0;                   // saved request, 0 for a new one
    QString dataRef;
};
enum class ResultadoAjuste { Feito, Cobrado };
// Applies one change to the list and reprices its fees.
ResultadoAjuste AjustaOrcamento(db::Connection &req, QStringList &linhas, const AjusteOrcamento &a,
                                const ContextoOrcamento &ctx);

// The payment tab's totals (Calcula_Parcelas).
struct EntradaParcelas {
    QString tipoCobranca;        // the combo's text
    db::Dinheiro total;          // sum of the lines
    QString desconto, parcelas, entrada; // the boxes
    bool mantemEntrada = false;
    db::Dinheiro valorPago;
};
struct Parcelas {
    db::Dinheiro total, aPagar, desconto, entrada, parcela;
    QString textoParcelas;       // "#000"
};
Parcelas CalculaParcelas(const EntradaParcelas &e);

// Define_Valor: one line's first-instalment and later-instalment values.
struct ValorDividido {
    db::Dinheiro parcelado, primeira;
};
ValorDividido DefineValor(const QString &tipoCobranca, db::Dinheiro valor, db::Dinheiro porcentagem,
                          db::Dinheiro desconto, int parcelas);
// True when the charging type gives a line a first-instalment value.
bool CobraPrimeiraParcela(const QString &tipoCobranca);
// The entry as a percentage of the amount to pay (four decimals); 0 when
// the amount is 0.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar);

// The connection type a priced-by-quantity line carries (the per-type rule).
qint64 TipoPorRegra(qint64 tipo, const QString &osDivideNatureza, bool orcamentoPorTipo, bool aguaEsgoto);

} // namespace rq::ligacao
