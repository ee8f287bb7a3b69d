#pragma once
// The request consultation's general data and connection-request tabs:
// what each box shows, read from the request, its type and the rows that
// hang on them. A box missing from a result keeps what it showed, as the
// lookup writes over a cleared window.
//
// A null material code or a missing register row leaves its box out; the
// rest of the section is still read.

#include "consult/consulta_textos.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::consulta {

using TextosCaixas = QHash<QString, QString>;

// "Dados gerais" (tab 1).
struct DadosGerais {
    TextosCaixas caixas;
    QString vCodLigRpt;
    bool osConfirmadaVermelha = false; // "NÃO" in dark red, the rest in dark blue
};
DadosGerais LeDadosGerais(db::Connection &contas, const db::Row &requerimento, const db::Row &tipo,
                          const QString &tipoRotaLeit);
// "01-02-0003": the cadastral map by the reading-route layout; empty when
// the first two characters are blank.
QString TextoMapaCadastral(const QString &mapa, const QString &tipoRotaLeit);

// An address typed for the request (dadosadicionaisusuario11 of that kind):
// "type street, number complement - district - municipality - UF - CEP: cep";
// empty when there is none.
QString EnderecoDigitado(db::Connection &contas, qint64 num, const QString &dataRef, int tipoReg);
// A street of the register with its district, municipality and state:
// "type street, number complement - district - municipality-UF"; empty when
// the street is not registered.
QString EnderecoLogradouro(db::Connection &contas, qint64 codigo, const QString &numero, const QString &complemento,
                           bool aparaBairro);

// "Pedido lig.", "Dados técnicos", "Dados cad." (tabs 2 to 4).
struct DadosPedido {
    TextosCaixas caixas;
    bool aba2 = false, aba3 = false, aba4 = false;
    QStringList convenios;       // CmbConvenio, the first selected
    QStringList inscricoes;      // CmbInscricaoCad, the last shown; empty: list kept
    QVector<int> servicosAux;    // lines of lstservico_aux to select
    bool endCorrEstreito = false; // TxtEnd_Corr narrowed beside the macro box
    bool macroDesabilitado = false;
};
DadosPedido LeDadosPedido(db::Connection &req, db::Connection &contas, const db::Row &requerimento,
                          const QVector<ServicoAux> &servicos);
// The network tab's boxes from a DadosAdicionaisUsuario02 row, the six
// location and material descriptions included.
TextosCaixas TextosRede(db::Connection &contas, const db::Row &rede);

} // namespace rq::consulta
