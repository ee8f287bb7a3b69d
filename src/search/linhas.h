#pragma once
// Fixed-width result lines of the search dialogs. The lists show them in a
// monospaced font and the dialogs read keys back out of them by character
// position, so every field keeps its width: a value longer than its field
// is cut, a missing value (NULL) is an empty text.

#include "common/camposfixos.h"
#include "platform/db/banco.h"

#include <QString>

namespace rq::search {

// The fixed-width helpers live with the field tables.
using fixo::Ajusta;
using fixo::AlinhaDireita;
using fixo::Numerico;
using fixo::Pedaco;
using fixo::ValorNumerico;
using fixo::Zeros;

// The name column: first 25 characters, trimmed, padded to 25.
QString Nome25(const QString &nome);
// Code in five digits, "-", check digit.
QString CodigoDv(const db::Row &u);
// "ÁGUA", "ÁGUA E ESGOTO", "ESGOTO"; empty for any other service.
QString TextoServico(qint64 servico);

// Customer lines. Every one holds the code at characters 29-33 or ends with
// code "-" digit.
QString LinhaCurta(const db::Row &u);                                // 35
QString LinhaDocumento(const db::Row &u, const QString &documento);  // document at 39-63
QString LinhaHidrometro(const db::Row &u);                           // 53
QString ParteLote(const db::Row &u);                                 // 20
QString LinhaNomeEndereco(const db::Row &r, const QString &nome, bool exibeLote);
QString LinhaEndereco(const db::Row &r, bool exibeLote);
// Where the address line's columns sit in the rows of one result: found by
// name once, then each row is read by position.
struct ColunasEndereco {
    ColunasEndereco(const db::Row &r, bool exibeLote);
    int nomeLogradouro, complImo, numImo, tipo, nomeBairro, nome, hidrometro, codLigacao, dvLigacao;
    int lote[5] = {-1, -1, -1, -1, -1};
};
QString LinhaEndereco(const db::Row &r, const ColunasEndereco &c, bool exibeLote);
// The name line read by the positions of the address line's columns.
QString LinhaNomeEndereco(const db::Row &r, const ColunasEndereco &c, const QString &nome, bool exibeLote);
// A column's position in a row; a missing one fails as a read by name does.
int Coluna(const db::Row &r, const QString &nome);
// Row::integerAt without the general conversion for the integers a driver
// gives (a search reads some per listed row).
qint64 InteiroEm(const db::Row &r, int i);
QString LinhaRota(const db::Row &u, const QString &tipoRota);
QString LinhaInscricao(const db::Row &r);                            // 58
QString LinhaCodAntigo(const db::Row &u);
QString LinhaLote(const db::Row &u);                                 // 56
// A line of the reading-route list: zone and route (7), plus sector and
// block (17) unless the route type is "1".
QString ItemRotaLeitura(const db::Row &rota, const QString &tipoRota);

// Request lines.
QString NumeroRequerimento(const db::Row &r); // number, month, year, "-", digit: 14
QString LinhaRequerimento(const db::Row &r);  // 42
QString LinhaPedido(const db::Row &req, const db::Row &pedido); // 40
QString LinhaOS(const db::Row &req, const db::Row &os);         // 38
// Street, number and complement of the request's requester (or service)
// address, then street type, district and request number: 85.
QString LinhaEnderecoRequerimento(const db::Row &rua, const db::Row &req, bool requerente);
QString LinhaHidrometroRequerimento(const db::Row &r); // 65

// Bank picker: "000-0000  bank / agency".
QString LinhaBanco(const db::Row &b);

// The widest line of each list: every text as long as its column holds,
// codes and numbers in their places. A chosen line goes into the search box
// whole (the hand-back reads it there), so a box's limit is never below it.
struct LargurasLinhas {
    int curta, documento, hidrometro, nomeEndereco, endereco, rota, inscricao, codAntigo, lote;
    int requerimento, pedido, os, enderecoRequerimento, hidrometroRequerimento;
};
const LargurasLinhas &LargurasMaximas();

} // namespace rq::search
