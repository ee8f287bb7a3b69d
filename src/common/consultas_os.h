#pragma once
// Look-ups shared by the work-order windows: texts printed on a work order,
// the next free work-order number, meters and their accuracy test, network
// and branch materials, and the checks of a connection's map position.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>

namespace rq {

// The refused inspections of the request before this work order, latest
// first, after the text printed so far and " | "; empty when there is none.
QString Busca_UltimaVistoria(qint32 numOS, qint16 anoOS, qint32 numRequerimento, const QString &dataRef,
                             const QString &textoImpresso);
// The same text from those inspections read beforehand (natureza,
// data_os_termino, observacao), in that order.
QString TextoUltimaVistoria(const db::Rows &vistorias, const QString &textoImpresso);
// "TIPO DE CORTE: ..." of the last cut of a connection that is cut now.
QString Busca_UltimoCorte(qint32 codLigacao);
// "Equipe: ..." of the team the work order is scheduled to.
QString Busca_EquipeOS(qint32 numOS, qint16 anoOS);

// The number the next work orders follow: the proposed one (the counter,
// the last number issued), or the year's highest plus one when the proposal
// is below it. A proposal equal to the highest is kept: the caller issues
// the numbers after it. Inside the caller's transaction it first takes the
// work-order counter row, so two workstations drawing at once wait for each
// other and never get the same number. Failures give the proposed number.
qint32 Busca_UltimoNumOS(qint32 proposto, qint16 anoOS, db::Connection *conexao = nullptr);

// The sort that puts a request's latest work order first: the highest number
// of the latest year. Not the issue stamp, which one path stores without the
// time of day. `tabela` is the alias of OS in the query, if any.
QString OrdemUltimaOS(const QString &tabela = {});

// Outer joins from a request (alias `r`) to its service street (`l`), that
// street's district (`ba`) and its typed free address (`ea`,
// dadosadicionaisusuario11 kind 1): a request with a free address (street 0)
// or on a street since removed keeps its row. `rua` and `bairro` are the
// names to select: the registered ones, else the free address's.
struct EnderecoServicoSQL {
    QString juncoes, rua, bairro;
};
EnderecoServicoSQL EnderecoServico(db::Connection &c, const QString &r = "r", const QString &l = "l",
                                   const QString &ba = "ba");

// The meter of a connection request, or an empty text.
QString Busca_HidrometroPedido(qint32 numRequerimento, const QString &dataRef);
// Adds the meter data of a connection to a print work table of the
// accounts database (Temporario3 by default), unless it is there already
// or the connection has no registered meter.
void Busca_DadosHidrometro(qint32 codLigacao, const QString &tabela = "Temporario3");
// True to go on with this meter: it is the connection's own, it is
// registered (diametro then takes its diameter), or the operator accepts an
// unregistered one.
bool Verifica_Hidrometro(const QString &hidrometro, QString &diametro, qint32 codLigacao);
bool Existe_Hidrometro();
void Grava_HistoricoHidrometro(const QString &hidrometro, const QString &dataRef, const QString &numRequerimento,
                               const QString &codLigacao, const QString &evento);

// Accuracy test of a meter against a reference meter. The flow (L/h) and a
// verdict text ("NORMAL (-1,20 %)") come back; true when within tolerance.
// A zero time or a zero reference volume gives false and says so in the text.
bool Monta_TextoConsumo(db::Dinheiro campoInicial, db::Dinheiro campoFinal, db::Dinheiro referenciaInicial,
                        db::Dinheiro referenciaFinal, db::Dinheiro segundos, db::Dinheiro &vazao, QString &resultado);

// A network or branch material: found by description (when given) or by
// code, or added with the next free code. Two workstations adding the same
// material at once get one code: the second waits for the first's
// transaction and finds its row. Runs on `conexao` when given, else on the
// connection holding the caller's transaction.
struct MaterialRamal {
    qint32 codigo = 0;
    QString descricao;
};
MaterialRamal Busca_CodMaterialRamal(int tipo, const QString &descricao, const QString &codigo,
                                     db::Connection *conexao = nullptr);

// The refusal ("" none) when another connection already uses this map
// position, or when the reading route does not exist; read through `contas`.
QString RecusaLigacaoMapa(db::Connection &contas, const QString &zona, int subRota, int setor, int quadra,
                          const QString &subQuadra, int lote, const QString &subLote, qint32 sequencia);
QString RecusaRotaLeitura(db::Connection &contas, const QString &zona, int subRota, int setor, int quadra);
// False (after saying so) when another connection already uses this map position.
bool Busca_LigacaoMapa(const QString &zona, int subRota, int setor, int quadra, const QString &subQuadra, int lote,
                       const QString &subLote, qint32 sequencia);
// False (after saying so) when the reading route does not exist.
bool Existe_RotaLeitura(const QString &zona, int subRota, int setor, int quadra);

} // namespace rq
