#pragma once
// The texts the request consultation shows for what a request stored in
// packed form: the auxiliary-service list, the connection-request codes
// and the registration-change items. Pure routines over the stored texts
// plus bound look-ups, so the window only places them.
//
// A packed text that does not follow its layout (a missing "#" or "$", a
// length that is no multiple of its entry) shows its rest as stored; a
// street or name that is missing from its register leaves its line or
// part out. The lookup goes on either way.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::consulta {

// One line of the auxiliary-service list and the service it stands for;
// requests name services by code and index, matched here, never read back
// from the line's text.
struct ServicoAux {
    int codigo = 0;
    int indice = 0;
    QString linha;
};
// The 54-character line: name (20), " - ", price (9), " - Id: ", index
// (00), ten blanks, code (000).
QString LinhaServicoAux(const QString &nome, db::Dinheiro vlFixo, int indice, int codigo);
// The services of the accounts database when the integration level is 1
// or more; none otherwise.
QVector<ServicoAux> Enche_List(db::Connection &contas, int nivelIntegSist);
// The services a packed list of five-character codes (code, index) names,
// as positions in `lista`, in the order of the codes; codes that match no
// service are skipped.
QVector<int> ServicosAuxDoCodigo(const QVector<ServicoAux> &lista, const QString &codigos);

// Connection-request codes.
// "A: 001-02, C: 003-01": groups of `largura` characters (count of three,
// then sub-code) for A, B, C, D, O; a count "000" is absent.
QString TextoEconomias(const QString &economias, int largura);
// "01.002.A  .003.   "; empty when the sector is not above 0.
QString TextoLoteCadastral(int setor, int quadra, const QString &subQuadra, int lote, const QString &subLote);
QString TextoCondominio(int condominio);
// Empty for a code without a text.
QString TextoEntregaConta(int tipo);
// "10 - Mês Posterior"; empty for an empty value.
QString TextoVencimentoPedido(const QString &vencimento);
QString TextoLadoRede(const QString &lado);
QString TextoLadoRamal(const QString &lado);
QString TextoRefRamal(const QString &ref);
QString TextoPavimentacao(int rede, int ramal);
QString TextoConservacao(int rede, int ramal);
// "1.234,50 m"; empty when the value is not above 0.
QString TextoMedida(db::Dinheiro valor, const QString &unidade);

// Registration-change items.
struct ItemAltCad {
    int tipo = 0;
    QString alteracao;
    bool alteracaoNula = false;
    QString infAnterior;
};
// The request's items, in item-code order.
QVector<ItemAltCad> LeItensAltCad(db::Connection &req, qint32 num, const QString &dataRef);
// The list lines of the items; `prazoPorGuia` is the per-bill cut-off
// switch. Streets and agreement names are read through `contas`.
QStringList LinhasAltCadastral(db::Connection &contas, const QVector<ItemAltCad> &itens,
                               const QVector<ServicoAux> &servicos, bool prazoPorGuia);

} // namespace rq::consulta
