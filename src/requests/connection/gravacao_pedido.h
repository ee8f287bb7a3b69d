#pragma once
// The record writer of the connection-request window (Atualiza_campos): one
// group of tables per call, from a plain record of what the screen holds,
// so the save, the update and the self-service link share it. It writes on
// the connection given, the one that holds the caller's transaction, and
// names the accounts tables through it: the personalised addresses, the
// bank debit and the network data commit or roll back with the request.
//
// Texts are kept as the boxes hold them; the writer trims, converts and
// packs them. A failure throws (db::Error or std::runtime_error); the
// caller rolls back and reports it.

#include "platform/db/banco.h"

namespace db { class Reserva; }

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

namespace rq::ligacao {

// One of the four pipes of the technical tab.
struct DadosRede {
    QString lado;                 // side combo text (network or branch side)
    QString referencia;           // branch reference combo text (branches)
    std::optional<qint64> local;  // location list code (networks); none unselected
    QString extensao, profundidade, diametro;
    std::optional<qint64> material; // material list code; none unselected
    QString conservacao, pavimentacao;
};

struct DadosPedido {
    // An update's request and order rows as the window loaded them: only
    // the columns whose value differs from them are written, so another
    // workstation's save of the rest stays; one the clerk changed that was
    // changed elsewhere too refuses the update (db::Desatualizado). None:
    // every column (a new request). `reserva`: the window's own hold on the
    // request, no refusal of its re-read.
    std::optional<db::Row> requerimentoCarregado, pedidoCarregado;
    const db::Reserva *reserva = nullptr;

    // Keys and window state.
    qint32 numRequerimento = 0;
    QString dataRefRequerimento; // "yyyymm"
    qint32 numPedido = 0;        // the connection order drawn (protocol prefix)
    qint64 codRequerimento = 0;  // the window's type; 0 keeps the row's
    QString tipoMapa = "1";
    int tabelaLixo = 0, utilizaTabAdicional = 0;
    QString icmsPadrao, divAtivaPadrao;
    QVector<QStringList> inscricoes; // the inscription table, 11 texts a row

    // The request row and what hangs on it.
    QString nomeRequerente, endNumRequerente, endComplRequerente, celRequerente, emailRequerente;
    qint64 endRequerente = 0;
    QString linhaRuaRequerente; // the requester street list's text (locality)
    QString arrayEndRequerente; // personalised address line, 161 characters
    QString telefone, telefoneCelular, telefoneComercial, telefoneProp, telefoneCelularProp, telefoneComercialProp;
    QString rg, cpf, cnpj, rgProp, cpfProp, cnpjProp, email, emailProp, dataNascimento, dataNascimentoProp;
    QString documentos;
    qint64 endServico = 0, ladoDireito = 0, ladoEsquerdo = 0;
    QString endNumServico, endComplServico;
    QString zona, rota, setor, quadra, subQuadra, lote, subLote, unidade, sequencia;
    QString observacao, osConfirmada, dataRequerimento, numProtocolo, deferimento, deferimentoData;
    QString possuiLigacao, codLigacao, observacaoReq, obsConta, dataAgendamento;
    QString tipoCobranca, desconto, parcelas;
    QString bancoAgencia, contaCorrente, dvContaCorrente;
    QString inscricaoCad;                // CmbInscricaoCad's text
    std::optional<int> cobrarResiduo;    // cmbCobrarResiduo's index; none unselected
    QString economias[5], tiposEconomia[5]; // residential, commercial, industrial, public, other
    QStringList convenios;
    QString passeio, coletaLixo, limpezaPub, terrenoBaldio, testada;

    // The connection order and what hangs on it.
    QString nomeUsuario, nomeProprietario, nomeMae, nomePai, nomeMaeProp, nomePaiProp;
    QString tipoCobrancaCad, saiOrdemCorte, sujeitaMulta, sujeitaIcms, sujeitaDivAtiva;
    QString vencimento, vencimentoRef, condominio, tipoRateio, tipoEntregaConta;
    qint64 endCorr = 0;
    QString endNumCorr, endComplCorr, arrayEndCorresp;
    QString cadLote; // the 14 characters of the lot box, blanks where nothing was typed
    QString obsContaLigacao, obsLeitura;
    QStringList servicosAux; // the selected auxiliary-service lines, in list order
    QString extensaoTerreno, areaConstruida, reservatorio, hidrometro, diametroHidr;
    QString ligacaoMacro;    // cmbLigacaoMacro's text
    QStringList linhasMacro; // LstLigacoesMacro
    QString macro;
    DadosRede redeAgua, ramalAgua, redeEsgoto, ramalEsgoto;

    // Budget and connection types.
    QStringList linhasOrcamento, linhasTipo;
    QString valorAPagar, valorEntrada;
};

// What a call hands back: mode 1 gives the row's request type.
struct Gravado {
    qint64 tipoRequerimento = 0;
};

// Writes one group: 1 the request row (it must exist) with its personalised
// address, bank debit, inscriptions, agreements and lot services; 2 the
// connection order (it must exist) with its macro-meter links,
// correspondence address and network data; 3 the budget rows; 4 the
// connection-type rows (`excluiReg` deletes the request's first); 5 the
// protocol row. Any other mode writes nothing. The request slip's number
// triggers stay off during the call.
// The bank account the window checked was taken meanwhile by another
// workstation's request or connection: the check's own message.
struct ContaJaUsada : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Gravado Atualiza_campos(db::Connection &c, int modo, const DadosPedido &d, bool excluiReg);

// Runs `passo` with the request slip's number triggers off on `c`'s open
// transaction (when TriggerSeqConta is "S"), switching them on again
// however it ends.
void ComSeqContaDesligada(db::Connection &c, const std::function<void()> &passo);

// Packed texts, exposed for the tests and the loading.
QString MapaCadastralPedido(const DadosPedido &d);
QString EconomiasPedido(const DadosPedido &d);
QString VencimentoPedido(const QString &dia, const QString &referencia);
qint64 CondominioPedido(const QString &condominio, const QString &rateio);
QString ServicosAuxPedido(const QStringList &selecionados);
// Observacao: the connection's bill note in front, once.
QString ObservacaoPedido(const QString &texto, const QString &notaConta);
// "DD/MM/YY" of an agreement line; invalid when it is not a date.
QDate DataConvenio(const QString &linha);

} // namespace rq::ligacao
