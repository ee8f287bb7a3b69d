#pragma once
// The writers that carry a request's work-order results and charges into
// the customer register of the accounts database, and the meter routines the
// other writers share.
//
// Everything runs on the engine's connection inside the request's
// savepoint: a writer that fails leaves nothing of its own, the mark that a
// budget line was charged included, so the line is charged by a later run.
// Failures of the database reach the engine's error translator.

#include "transfer/transferencia.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rq::transf {

// Puts the work-order results writer and the charges writer into `e`.
void preencheEscritoresOS(Escritores &e);

// The work-order results of a miscellaneous request or an order without request.
bool Atualiza_CC_OS(MotorTransf &m);

// True when another connection (not `exceto`) holds the meter; the box (or,
// on the transfer screen, the problem line) is raised and vErroTransf set.
bool ChecaHidrExistente(MotorTransf &m, const QString &hidrometro, std::optional<qint32> exceto);
// Its read, none for a meter that cannot be told apart; and its check from
// that read's rows.
std::optional<Leitura> LeituraHidrExistente(MotorTransf &m, const QString &hidrometro);
bool ChecaHidrExistente(MotorTransf &m, std::optional<qint32> exceto, const db::Rows &lidas);
// The meter the request's executed orders installed, as LocalizarDataExecucao takes it.
QString HidrometroDaExecucao(MotorTransf &m);
// One row of the meter's movements (0 installed, 1 removed, 2 sent to warranty).
void MovimentaHidrometro(MotorTransf &m, const QString &hidrometro, qint32 codLigacao, const QDateTime &data,
                         int tipo, const QString &motivo);
// True when the meter's invoice date plus its maker's warranty months has not passed.
bool HidrometroNaGarantia(MotorTransf &m, const QString &hidrometro);
// One Movimento row per month, connection and kind; kind 4 is audited (506).
void Atualiza_TabMovimento(MotorTransf &m, const QString &dataRef, qint32 codLigacao, int tipoMov,
                           const QDate &data, const QString &antes, const QString &depois);
// Gives the open connection row the master connection's meter, and saves it.
void Grava_Hidrom_Mestre_Tipo3(MotorTransf &m, qint32 codLigacaoMestre);
QString Busca_DiametroHidrometro(const QString &hidrometro);
void Zera_Leituras(MotorTransf &m);
void Atualiza_EconomiasOS(MotorTransf &m, qint32 numOS, qint32 anoOS);
// The same from the order's row of additional data 07 (none: nothing).
void Atualiza_EconomiasOS(MotorTransf &m, const db::Rows &adicional);
// The reads of LidosOS for the current request, in its order.
std::vector<Leitura> LeiturasDasOrdens(MotorTransf &m);
LidosOS LidosDasOrdens(std::vector<db::Rows> &&lidas);
// The rows of `linhas` of one order.
db::Rows DaOrdem(const db::Rows &linhas, qint32 numOS, qint32 anoOS);
// Execution date, meter and installation reading of a new connection.
void LocalizarDataExecucao(MotorTransf &m);
// The same from the classifications of the request's orders as read
// (the first of LeiturasDasOrdens).
void LocalizarDataExecucao(MotorTransf &m, const db::Rows &classificacoes);

// Charges.
void CobraServico_Incluir(MotorTransf &m);
void Busca_CodServicoCC(MotorTransf &m, qint32 numOS, qint32 anoOS);
// The same from the order's classifications as read.
void Busca_CodServicoCC(MotorTransf &m, const db::Rows &classificacoes);
void VerificaCobranca_Residuo(MotorTransf &m, qint32 numOS, qint32 anoOS, const QDateTime &terminoOS);
// The same from the order's rows of additional data 13 as read for update.
void VerificaCobranca_Residuo(MotorTransf &m, qint32 numOS, qint32 anoOS, const QDateTime &terminoOS,
                              const db::Rows &residuos);
// True when the order's connection type joined the types to charge.
bool LocalizaCodTipoLigacao(MotorTransf &m, qint32 numOS, qint32 anoOS);
// The request's budget lines charged on the coming bills; a failure sets vErroTransf.
void Atualiza_CC_LeituraeOutros(MotorTransf &m);

// The audit text that marks a budget line as charged, and its reading back.
QString CondicaoLinhaCobrada(qint32 num, const QString &dataRef, qint32 numOS, qint32 anoOS);
struct LinhaCobrada {
    qint32 num = 0;
    QString dataRef;
    qint32 numOS = 0, anoOS = 0;
};
std::optional<LinhaCobrada> LeCondicaoLinhaCobrada(const QString &texto);
// The marks of one request and month (`dataRef`): those whose text starts
// with its key, blanks before it aside, found by the index on their leading
// part; `desde`, when valid, leaves out the marks made before it.
Leitura LeituraMarcasCobradas(const db::Dialect &d, const QString &tabela, qint32 num, const QString &dataRef,
                              const QDateTime &desde = {});
// The connection requests a run has transferred that were left without a
// connection code (its divergences), in their order, of the request and
// request-type tables so named.
Leitura LeituraDivergenciasTransf(const QString &requerimento, const QString &tipos);

} // namespace rq::transf
