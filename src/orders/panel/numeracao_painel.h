#pragma once
// The panel's liberation of one grid row, free of widgets: the reads that
// decide whether the request may be liberated, and the one transaction on
// the requests connection that numbers its work orders. The counter row is
// held from its catch-up to the commit (the work-order issue window draws
// through the same routine), and the request is read again under that hold,
// so two workstations never liberate one request twice nor share a number.
//
// Also the collector work list of the window's work table and the row keys
// the panel's routines read from the grid texts.

#include "orders/panel/liberacao_os.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>

namespace rq {
struct MemoriaNumeroOS;
}

namespace rq::painel {

// The request key of column 11 ("Requerimento": number in 1-6, month in 8-9,
// year in 10-13).
struct ChaveRequerimento {
    qint32 num = 0;
    QString ref; // yyyymm
    static ChaveRequerimento deColuna(const QString &texto);
    // "nnnnnn.yyyymm" (vNumRequerimentoFmt).
    QString formatado() const;
    // "nnnnnn.mmyyyy": the request as the one-order print takes it.
    QString paraImpressao() const;
};

// The request has an open bill (espelho_conta with situacao '0' or 'D' and a
// value).
bool Verifica_Espelho_Conta(db::Connection &c, qint32 num, const QString &ref);

// The request's state and note with that open-bill check, in one read.
struct SituacaoLiberacao {
    bool encontrado = false;
    int situacao = 0;
    QString observacao;
    bool contaAberta = false;
};
SituacaoLiberacao LeSituacaoLiberacao(db::Connection &c, qint32 num, const QString &ref);

// What the transaction of a liberation ended with.
enum class FimLiberacao {
    Liberada,     // work orders created and committed
    SemOS,        // the update step created nothing: only its state change committed
    ForaAgenda,   // the scheduled moment is ahead or missing (a failure)
    OSAberta,     // an open work order exists (nothing to do)
    NaoEncontrado,// the request is gone (nothing to do)
    SemContador,  // UltNum_OrdemServico has no row (a failure)
    SemFechamento,// no closed month, so no year to number in (a failure)
    Falha,        // the update step refused or failed (rolled back)
};

// Steps 7-12 of the liberation of ctx's request (`num`, `ref`) on `c`:
// holds the counter, reads the request again and checks its schedule and
// open work orders, draws the number, runs Atualiza_Tabelas and commits.
// Database failures are thrown after the rollback (ctx.falha set by the
// update step is thrown too), so the caller's error protocol can retry.
// `confirma` (not empty): the request's OSconfirmada is set to it first,
// in the same transaction, so a failed liberation leaves the old mark.
// `memoria` (one per run of rows): spares each row the read of the year's
// highest number while nobody else draws.
FimLiberacao LiberaRequerimento(db::Connection &c, ContextoLiberacao &ctx, qint32 num, const QString &ref,
                                const QDateTime &agora, const QString &confirma = {},
                                MemoriaNumeroOS *memoria = nullptr);

// The collector work list (lines "ARQUIVO" of the window's work table).
void Limpa_TabelaTemporaria(db::Connection &c, const QString &tabela);
// Adds one line for the work order of an "O.S" text; `quantidade` is the
// run's count (vQtdeOSArquivo), raised here.
void PreencheTemporario(db::Connection &c, const QString &tabela, const QString &textoOS, int &quantidade);
// Whether the work order of an "O.S" text was sent on-line (situacao 3).
bool OSEnviadaOnLine(db::Connection &c, const QString &textoOS);

} // namespace rq::painel
