#pragma once
// Saving a new request of the simple registration-change window
// (FrmAlteracaoCadastral) without its controls: the checks before saving,
// the same-address look-up and the insert, which writes the Requerimento
// row, its budget rows, the protocol and, for an immediate charge, one slip
// line per budget row and one slip, all in one transaction on the request
// database. Nothing goes to the accounts database.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace rq::altcadsimples {

// The switches of the chosen request type (Tipo_Requerimento).
struct TipoSimples {
    qint64 codigo = 0;
    QString descricao;
    QString emiteProtocolo = "N", emiteRequerimento = "N", emiteConta = "N", emiteOs = "N", informaContas = "N";
    QString usoObrigDoc = "NNNN"; // documents, CPF, RG, CNPJ
};

// What the screen holds when the clerk saves.
struct TelaSimples {
    TipoSimples tipo;
    QString referencia;  // "yyyymm"; empty without the closing month
    int diasVenc = 0;    // days to the slip's due date
    QString operador;    // operator hand-off text
    QString nome, linhaRua, numero, complemento, telefone, rg, cic, cnpj, documentos, observacao;
    QString osConfirmada, deferimento, dataDeferimento, dataRequerimento, protocolo; // texts as shown
    QString tipoCobranca, desconto, parcelas, valorAPagar;
    QStringList linhasOrcamento; // 67-character budget lines
};

// The first failing check: its message, the tab to show and the control to
// focus (empty: none).
struct RecusaSimples {
    QString mensagem;
    int aba = -1;
    QString foco;
};
std::optional<RecusaSimples> Verificacao_inicial(const TelaSimples &t);

// Codes stored in Requerimento for the screen's choices.
int CodigoCobranca(const QString &tipoCobranca);
QString OSConfirmadaGravada(const QString &texto);
QString DeferimentoGravado(const QString &texto);
// The street code: what follows the street line's last " - " (a code above
// 9999 has more than four digits), 0 for none.
qint64 CodigoRua(const QString &linhaRua);

// The Requerimento columns written from the screen, new and stored
// requests alike (data_requerimento apart).
QVector<QPair<QString, QVariant>> ColunasTelaSimples(const TelaSimples &t);

// The request's slip (index 1, the first instalment), unless it has one;
// the guide's check digit over "501", the number written "00000", month
// and year. Gives that digit.
int GravaGuiaSimples(db::Connection &req, qint32 numero, const QString &referencia, db::Dinheiro valor,
                     const QDateTime &venc);

// The latest request of the same type at the same address (the clerk is
// asked before saving); its request date.
std::optional<QDateTime> MesmoRequerimento(db::Connection &req, const TelaSimples &t);

// A slip line already written for a budget row: the save is rolled back.
struct FaturamentoExistente : std::runtime_error {
    FaturamentoExistente();
};

struct InseridoSimples {
    qint32 numero = 0;
    QString referencia;
    int dv = 0;
    qint64 protocolo = 0;
    bool cobrado = false;    // slip lines and a slip were written
    db::Dinheiro valorGuia;  // the slip's value
    int dvGuia = 0;
};
// Botao_Inserir's writing. Counters are drawn inside the transaction.
// Database failures and FaturamentoExistente reach the caller with nothing
// written.
InseridoSimples InsereRequerimentoSimples(db::Connection &req, const TelaSimples &t);

} // namespace rq::altcadsimples
