#pragma once
// What the closing's other tabs write, inside the save's transaction, as a
// value: the property examination, the two meter tests, the paving pieces,
// the registration-change items, the property data, the connection
// request's economies and reservoir, and the condominium link (accounts
// database, through the same connection). The window turns its boxes into
// this value (the choices into their stored codes, the numbers into
// db::Dinheiro); the routine takes the connection and the value.

#include "orders/closing/baixa_entrada.h"
#include "platform/db/retrato.h"

#include <QMap>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

namespace rq::baixa {

// A request-side row the closing writes, as the load found it: the stored
// row and, per column the save writes, the value its boxes gave then. The
// save writes only the columns whose boxes changed since; one changed
// elsewhere too refuses it (db::Desatualizado naming the field).
struct LinhaCarregada {
    db::Retrato linha; // not loaded: no row then
    QMap<QString, QVariant> tela;
    QString onde;
    db::Binds chave;
};
LinhaCarregada LembraLinha(const QString &tabela, const QString &onde, const db::Binds &chave, const db::Row &linha,
                           const QVector<db::Alteracao> &tela, const QMap<QString, QString> &rotulos,
                           const QString &banco = {});
// Writes through `c` the columns of `novos` the clerk changed since the load.
void GravaMudadas(db::Connection &c, const LinhaCarregada &l, const QVector<db::Alteracao> &novos);
// The rows the load remembers, keyed as their saves find them: the
// connection request, its property data (07), a registration-change item
// (those of the types AltCadLembrado names) and the technical data, by the
// request's number and year or by the connection.
LinhaCarregada LembraPedidoLigacao(const db::Row &pedido, const QVector<db::Alteracao> &tela);
LinhaCarregada LembraAdic07(const db::Binds &requerimento, const db::Row &linha, const QVector<db::Alteracao> &tela);
bool AltCadLembrado(int tipo);
LinhaCarregada LembraAltCad(const db::Binds &requerimento, const db::Row &item, const QString &valorTela);
LinhaCarregada LembraDadosTecnicos(const db::Binds &chave, bool porPedido, const db::Row &linha,
                                   const QVector<db::Alteracao> &tela, const QString &banco);

// Tab 5, the network and branch data (DadosAdicionaisUsuario02), by
// column as stored; `vazio`: no box typed and no material chosen (no row
// is added for it).
struct DadosTecnicos {
    QVector<db::Alteracao> valores;
    bool vazio = true;
    std::optional<LinhaCarregada> carga; // the row as the load showed it
};

struct Satelites {
    // Tab 2, the property examination, as stored (S/N, the test's number,
    // the contact's letter, economies joined).
    QString hidrLacrado, hidrFunc, existeFontProp, existeRedeEsgo, imovelLigRedeEsgo, existeCaixaAgua;
    int testeUtilizado = 0;
    QString existeVestigioVazAnt, usuDeclConsertoVaz, conseguiuContatarVaz, houveTrocaHidr, economias;
    qint64 numPessoas = 0;
    QString tempoMoradia;
    // Tab 3, the flow test.
    db::Dinheiro vlcInicial, vlcFinal, vlpInicial, vlpFinal, segundoVazao;
    // Tab 7, the accuracy test: the columns of the boxes filled.
    QVector<std::pair<QString, db::Dinheiro>> afericao;
    QVector<LinhaPavimento> pavimento; // tab 4
    // Tab 6 (comAltCad: shown): the ticked items by type, their values.
    bool comAltCad = false;
    QVector<std::pair<int, QString>> altCad;
    // Tab 8, the property data (the economies three digits each).
    QString capacidadeReserv, economiasImovel, passeioImovel;
    db::Dinheiro areaConstruida, testadaImovel;
    // Tab 9 and the connection request's economies and reservoir, by column.
    QVector<db::Alteracao> adic07, pedidoLigacao;
    bool comTecnicos = false; // tab 5 shown
    DadosTecnicos tecnicos;
    qint64 ligacaoMestre = 0;
};

// The examination's choices as stored: the test's number (0 none), the
// contact's letter; the registration-change economies (economy and type
// text per kind) joined, an empty economy "000" and so its type.
int TesteUtilizado(const QString &escolha);
QString ContatoVazamento(const QString &escolha);
QString EconomiasAltCad(const QVector<std::pair<QString, QString>> &economiaETipo);

// The rows as the load found them; without a load (`feita` false) the
// value is written as it is.
struct CargasSatelites {
    bool feita = false;
    const QMap<int, LinhaCarregada> *altCad = nullptr;
    const std::optional<LinhaCarregada> *adic07 = nullptr, *pedidoLigacao = nullptr;
};

// Writers of other tabs the routine calls in its order; an empty one lets it go on.
struct PassosSatelites {
    std::function<bool(db::Connection &c)> respostasVistoria, hidrometro;
};

struct ResultadoSatelites {
    bool ok = true;
    bool testeVazao = false;  // the flow-test row exists (its empty boxes read 0)
    bool dadosImovel = false; // the property-data row exists (its tab is shown)
};

// Steps 31.1 to 31.12 through `c`, the connection of the save's transaction;
// `e` gives the order and its request (re-read under the save's hold).
ResultadoSatelites GravaSatelites(db::Connection &c, EstadoBaixa &e, const Satelites &s, const CargasSatelites &cargas,
                                  const PassosSatelites &passos);

} // namespace rq::baixa
