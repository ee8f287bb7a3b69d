#pragma once
// The issue of a request's work orders straight from the supervisor screen,
// with the data of the inspection just supervised: the open-slip question
// asked before, then, in one transaction on the connection reaching both
// databases, the request and its scheduling re-read under lock, the
// work-order counter drawn, each order written with the supervised order's
// crew, meter and inspection answers and the section rows its type asks
// for, the customer's additional data stamped and the request moved to 3.
// When no order comes out of it nothing is kept.

#include "platform/db/banco.h"

#include <QString>
#include <optional>

namespace rq::supervisao {

struct PedidoEmissaoSup {
    qint32 numReq = 0;
    QString ref;             // the request's reference month
    qint32 numOSSup = 0;     // the supervised order
    int anoOSSup = 0;
    QString refRequerimento; // the month after the request system's last closing: its year is the orders'
    QString divideNatureza;  // Controle.OS_divide_natureza
    // The request's state when the supervisor was asked: another one found
    // under the hold refuses the issue.
    std::optional<int> situacaoVista;
};

enum class ResultadoEmissaoSup {
    Emitida,
    SemRequerimento, // stops without a message
    Agendada,        // scheduled for later: stops without a message
    OSAberta,        // an open order and a state that does not allow another: no message
    Recusada,        // `mensagem` says why (a request moved elsewhere meanwhile); nothing kept
    SemOS,           // no order came out: nothing kept
};

struct SaidaEmissaoSup {
    ResultadoEmissaoSup resultado = ResultadoEmissaoSup::SemRequerimento;
    QString mensagem;
    bool beep = false;
    int criadas = 0;
    // The last order created.
    qint32 numOS = 0;
    int anoOS = 0;
    int dvOS = 0;
    QString textoOS; // "000123.2024-5"
};

// The request row; nullopt when missing.
std::optional<db::Row> RequerimentoEmissaoSup(db::Connection &c, qint32 numReq, const QString &ref);
// An open, non-zero slip of the request.
bool Verifica_Espelho_Conta(db::Connection &c, qint32 numReq, const QString &ref);
// Whether the open-slip question is asked: not for a request released by
// "* Liberação da OS" while in state 1.
bool PerguntaContasEmissaoSup(const db::Row &requerimento);

SaidaEmissaoSup Emite_OSSupervisao(db::Connection &c, const PedidoEmissaoSup &p);

} // namespace rq::supervisao
