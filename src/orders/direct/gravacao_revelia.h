#pragma once
// The record writer of the window of work orders without request
// (Atualiza_campos): one group of rows per call, from a plain record of
// what the screen holds. Every statement runs on the connection given, the
// one holding the save's transaction and reaching both databases, so a
// save given up leaves nothing behind on either. Failures throw; the
// caller rolls its transaction back.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq::revelia {

// The screen's values, as typed.
struct DadosOSRevelia {
    // The request written and its order.
    qint32 numRequerimento = 0;
    QString dataRef; // "yyyymm"
    qint32 numOS = 0;
    qint16 anoOS = 0;
    int codRequerimento = 0;
    QString tipoOSTexto; // CmbTipo_OS
    // Requester.
    QString codLigacao, nomeRequerente, endNumRequerente, endComplRequerente, celular, email, telefone, rg, cpf,
        cnpj, natureza;
    qint64 endRequerente = 0;
    QString arrayEndRequerente, arrayEndServico; // free-address records
    // Service place.
    qint64 endServico = 0, ladoDireito = 0, ladoEsquerdo = 0;
    QString endNumServico, endComplServico;
    bool mapaMarcado = false;
    QString tipoRotaLeit = "1", zona, rota, setor, quadra, subQuadra, lote, subLote, unidade, sequencia;
    // Order data.
    QString observacao, observacaoReq, obsContaUsuario, numProtocolo, dataRequerimento;
    // Budget and payment.
    QStringList linhasOrcamento;
    QString tipoCobrancaTexto, descontoTexto, parcelasTexto, valorAPagarTexto, valorEntradaTexto;
};

// The stored observation: the typed one trimmed with the connection's bill
// note ("NOTE. ", empty when none) in front, once; a blank when empty.
QString ObservacaoComNota(const QString &observacao, const QString &nota);

// The 16-character map position: "  00000000000000" unticked; else zone,
// sub-route and the rest by the route layout ("1": the sequence).
QString MapaCadastral(const DadosOSRevelia &d);

// Writes group `vTipo`: 1 the request row (which must exist) and its free
// addresses, 2 the budget lines (deleted first when `vExcluiReg`), 3 the
// protocol row, 4 the order row; any other value writes nothing.
void Atualiza_campos(db::Connection &c, int vTipo, const DadosOSRevelia &d, bool vExcluiReg = false);

} // namespace rq::revelia
