#pragma once
// The record writer of the integrated registration change, without its
// window: each group of rows of a request, written from what the clerk
// entered through the connection that holds the save's transaction (it
// reaches both databases), so a save given up leaves nothing on either.
// What fails inside the transaction is kept in `falhas`, shown by the
// window once the transaction is rolled back.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "requests/common/falhas_adiadas.h"
#include "requests/common/guias_requerimento.h"
#include "requests/misc/gravacao.h"
#include "requests/registration/verificacao_altcad.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::altcadinteg {

struct PedidoIntegrado {
    // The request being written and its type.
    qint32 numero = 0;
    QString referencia; // "yyyymm"
    qint64 codRequerimento = 0;
    bool atualizacao = false; // a saved request ("A&tualizar")

    // The request row, texts as shown.
    QString codLigacao, nomeRequerente, endRequerente, numRequerente, complRequerente, celRequerente,
        emailRequerente, telefone, docRG, docCIC, docCNPJ, documentos, osConfirmada, endServico, numServico,
        complServico, observacao, deferimento, deferimentoData, dataRequerimento, numProtocoloTexto, observacaoReq,
        obsConta, agendamentoOS, tipoCobranca, desconto, parcelas, arrayEndRequerente;
    // The map position's boxes (only those fields are read).
    diversos::DadosRequerimento mapa;

    // Budget and slips.
    QStringList linhasOrcamento;
    QString valorAPagar, valorEntrada, vencimento, emiteConta;
    db::Dinheiro valorPago;

    // The protocol drawn and the kind it files.
    qint32 numProtocolo = 0;
    QString tipoAlteracao;

    // The change items (the check's value, as it tidied them) and what only
    // the change rows read.
    TelaVerif itens;
    QString diametroHidrometro, consumoFixoDigitado;
    QVector<QString> anteriores = QVector<QString>(12);
    QVector<QStringList> prazosCorte;
    QStringList consumoFixo;
    QString textoRecadastro; // empty: no re-registration row
    QString textoDadosAdicionais;

    // The re-registration cycle whose pending marks the save takes.
    qint16 cicloRecad = 0;
};

// The slips a save has written so far: the last index used and the slips
// (a retry starts again from what it held before the group).
struct GuiasDaGravacao {
    int indice = 0;
    QVector<requests::GuiaRequerimento> gravadas;
};

// One group: 1 the request row (added when missing) and the requester's
// free address, 2 the budget rows, 3 the protocol row, 4 the slips with
// their bill lines and codes, 5 the change rows (a request already sent,
// by `numero` and `referencia`, keeps its rows), 6 the marks of the pending
// re-registration data. False when the group failed (its failure kept).
bool GravaGrupo(db::Connection &c, int grupo, const PedidoIntegrado &p, GuiasDaGravacao &guias,
                requests::FalhasAdiadas &falhas, qint32 numero = 0, const QString &referencia = {});

// What a budget update drew: the request's next reversal and inclusion
// groups of slip lines (0 when none).
struct GruposOrcamento {
    int estorno = 0, inclusao = 0;
};

// Inside an update's transaction: the stored budget rows brought in line
// with the value's lines; when a line or the charge type (as loaded:
// `tipoCarregado`, read from the row when unset) changed, the live slip
// lines reversed, the open slips emptied and new slips written after the
// highest index; then the slips with a value re-dated from the value's due
// date when their first one differs. `mesReferencia` dates the groups.
// False when it failed (kept in `falhas`).
bool AtualizaOrcamento(db::Connection &c, const PedidoIntegrado &p, std::optional<int> tipoCarregado,
                       const QString &mesReferencia, GuiasDaGravacao &guias, GruposOrcamento &grupos,
                       requests::FalhasAdiadas &falhas);

// A budget line's later-instalment and first-instalment shares as the
// charge type, discount and instalments (texts as shown) give them; callers
// set both to 0 first and call it only with instalments above 0.
void ParcelasDaLinha(const QString &tipoCobranca, const QString &desconto, const QString &parcelas,
                     db::Dinheiro valor, db::Dinheiro percentual, db::Dinheiro &parcelada, db::Dinheiro &primeira);

} // namespace rq::altcadinteg
