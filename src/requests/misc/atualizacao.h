#pragma once
// A stored miscellaneous request shown again and saved over: what the
// window shows of it (read apart from the widgets), which of its values may
// still change, and the update itself. The update writes through the
// connection that holds the request row, in one transaction over both
// databases: the request row, its budget and slips, the reversal and
// inclusion groups, the queued messages and the change audit; a failure
// leaves none of it.

#include "requests/misc/gravacao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace db { class Reserva; }

namespace rq::diversos {

// Which of the request's values the clerk may still change.
struct TravasValores {
    bool podeOrcamento = true, podeCobranca = true;
    db::Dinheiro valorPago; // paid to date on its slips
    bool quitacao = false;  // an open debt-settlement guide holds it
};
// Paid ('B', 'D') and open slips decide; state 8 locks both; an open
// settlement guide of the accounts database locks both whatever the state.
TravasValores LeTravasValores(db::Connection &req, qint32 numero, const QString &dataRef, int situacao);

// The observation box's text of a stored observation, and which forced
// note it began with.
struct ObservacaoCarregada {
    QString texto;
    bool religacaoForcada = false, corteForcado = false;
};
ObservacaoCarregada LeObservacao(const QString &observacaoReq);

// A free address shown as its three list lines.
QStringList LinhasEnderecoLivre(const db::Row &r);

struct LinhaOrcamentoGravada {
    qint64 codigo = 0;
    db::Dinheiro qtde, valor, primeira, parcelada;
};

// Everything the window shows of a stored request besides its own row.
struct CargaRequerimento {
    int abertas = 0;          // open slips with something to pay
    bool dividaAtiva = false; // asked only without open slips
    QString arrayEndRequerente, arrayEndServico;
    QStringList linhasEndRequerente, linhasEndServico;
    QStringList revisoes;
    db::Dinheiro totalRevisao;
    QVector<LinhaOrcamentoGravada> orcamento;
    QDate primeiroVencimento; // invalid without a slip of value
    TravasValores travas;
};
CargaRequerimento LeCarga(db::Connection &req, const db::Row &requerimento);

// The kind (`tipo`: 0 registration change, 1 connection, 2 miscellaneous)
// and description of a request type; none when it is not registered.
struct TipoCarregado {
    int tipo = 0;
    QString descricao;
};
std::optional<TipoCarregado> TipoDoRequerimento(db::Connection &req, qint64 codigo);

struct ContextoAtualizacao {
    bool podeOrcamento = true, podeCobranca = true;
    db::Dinheiro valorPago;
    QString dataProc, operador, programa, janela, tipoTexto;
    // The window's hold on the request, whose connection the update writes
    // through, and the state it loaded (-1 unknown).
    const db::Reserva *reserva = nullptr;
    int situacaoCarregada = -1;
};

struct ResultadoAtualizacao {
    bool encontrado = false;
    int grupoEstorno = 0, grupoInclusao = 0; // 0: none written
    int auditorias = 0;
    Gravacao gravacao; // new slips
};

// Saves the screen `d` over the stored request inside a transaction of
// its own on `c` (a savepoint when `c` holds one already). Not found: nothing
// written. Throws on a failure, with nothing left: a request cancelled, sent
// or concluded meanwhile is refused (requests::RequerimentoRecusado), one
// held by another workstation is a lock error.
ResultadoAtualizacao AtualizaRequerimento(db::Connection &c, DadosRequerimento d, const ContextoAtualizacao &ctx);

} // namespace rq::diversos
