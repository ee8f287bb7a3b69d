#pragma once
// The record writer of the miscellaneous request window (Atualiza_campos):
// one group of tables per call, from what the screen holds for the request
// being saved. It writes on the connection given, the one that holds the
// save's transaction and reaches both databases, so a save given up leaves
// nothing behind on either.

#include "requests/common/guias_requerimento.h"
#include "requests/misc/diversos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::diversos {

// The screen's values for one request of a save.
struct DadosRequerimento {
    // The request written.
    qint32 numRequerimento = 0;
    QString dataRefRequerimento; // "yyyymm"
    int codRequerimento = 0;      // its type
    int indiceServico = 0;        // its line in the requested services (0 first)
    bool servicoPrincipal = true; // its line is the one marked "*"
    // Requester and customer.
    qint64 codLigacao = 0;
    QString nomeRequerente, endComplRequerente, celular, email, telefone, rg, cpf, cnpj, documentos;
    qint64 endRequerente = 0, endNumRequerente = 0;
    QString arrayEndRequerente, arrayEndServico; // free-address records
    // Service place.
    qint64 endServico = 0, endNumServico = 0, ladoDireito = 0, ladoEsquerdo = 0;
    // The streets' names as their boxes showed them (a code reused elsewhere
    // for another street refuses the save).
    QString nomeEndRequerente, nomeEndServico, nomeLadoDireito, nomeLadoEsquerdo;
    QString endComplServico, observacao;
    bool mapaMarcado = false;
    QString tipoRotaLeit = "1", zona, rota, setor, quadra, subQuadra, lote, subLote, unidade, sequencia;
    // Request data.
    QString osConfirmadaTexto; // CmbOSConfirmada
    bool possuiLigacao = false, modoLink = false;
    QString dataRequerimento;  // as typed
    qint64 numProtocolo = 0;
    QString deferimentoTexto, deferimentoData, dataAgendamento; // as typed
    QString observacaoReq, observacaoConta, obsContaUsuario;
    bool religacaoForcada = false, corteForcado = false;
    QString situacaoUsuario;
    // Type, services and charging.
    QString emiteOS = "N";
    bool executarOrdem = false, cobrancaNoPrincipal = false, ordemAutorizadaSupervisor = false,
         abaServicosVisivel = true;
    int servicosSolicitados = 1;
    QString tipoCobrancaTexto, descontoTexto, parcelasTexto, valorAPagarTexto, valorEntradaTexto;
    QStringList linhasOrcamento;
    // Slips.
    QString emiteConta = "N", vencimentoTexto; // MskDt_venc as typed
    bool manterVencimento = false, atualizando = false;
    // Protocol and bill review.
    QString especie;                 // the type as shown
    QStringList revisoesSelecionadas; // bill-review lines chosen
};

// "  00000000000000" unticked; else zone, route ... by the route layout.
QString MapaCadastral(const DadosRequerimento &d);
// The notes put in front of the request observation of a forced cut or
// reconnection (119 characters each); empty when none was forced.
QString NotasForcadas(bool religacaoForcada, bool corteForcado, const QString &situacaoUsuario);
// OSconfirmada of the request; none leaves the stored value.
std::optional<QString> OSConfirmada(const DadosRequerimento &d);
// Tipo_Cobranca of the request (0 for a service without its own charge).
int TipoCobrancaGravado(const DadosRequerimento &d);
// "000.000.000-00" of the digits typed and "00.000.000/0000-00" of the
// digits and letters typed (an alphanumeric CNPJ); blank when none.
QString CpfPontuado(const QString &texto);
QString CnpjPontuado(const QString &texto);

// A line's first-instalment and later-instalment values (Define_Valor).
struct ValoresLinha {
    db::Dinheiro primeira, parcelada;
};
// Without an entry, a discounted line's rest is divided as it is; the
// miscellaneous window takes it to the cent first.
enum class RestoDescontado { Exato, NoCentavo };
ValoresLinha Define_Valor(db::Dinheiro valor, db::Dinheiro percentualEntrada, const QString &tipoCobranca,
                          db::Dinheiro desconto, int parcelas, RestoDescontado resto = RestoDescontado::Exato);
// 100 × entry / amount to pay; 0 when there is nothing to pay.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar);

// The due date of instalment `parcela` (from 1): the first one's day in
// the months that follow, the month's last day when shorter; every one on
// the first's date when it is kept. Not moved off weekends.
QDate VencimentoParcela(const QDate &primeira, int parcela, bool manter);
// A Saturday or a Sunday moves to the next Monday.
QDate ForaDoFimDeSemana(const QDate &d);

// A slip written by a save (the shared slip writer's record).
using GuiaGravada = requests::GuiaRequerimento;
// What goes from one call of the writer to the next within a save.
struct Gravacao {
    int indiceGuia = 0; // the last slip index used
    bool requerimentoNovo = false; // the save inserted the request rows it writes: nothing to read back
    QVector<GuiaGravada> guias;
};

// Writes one group: 1 request row (the row must exist) and its free
// addresses, 2 budget lines, 3 protocol row, 4 payment slips (from the
// stored budget lines; `g` numbers them and lists them), 5 bill-review
// rows; any other mode writes nothing. Failures throw; the caller rolls
// its transaction back.
void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d, Gravacao &g);
void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d);

} // namespace rq::diversos
