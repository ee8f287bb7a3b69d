#pragma once
// The cedente (the utility as the bank's beneficiary), registered slips and
// the short sequences that stand for their numbers. All tables live in the
// accounts database; every routine takes the connection to use (the
// accounts connection when null), so a caller working in a transaction on
// the request connection can pass that one.

#include "common/codigobarras.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db {
class Connection;
}

namespace rq {

struct DadosCedenteRegistro {
    int Cod_banco = 0;
    int Cod_agencia = 0;
    QString Registro, Indice, valor;
};

struct DadosCedente {
    int Cod_banco = 0;
    int Cod_agencia = 0;
    QString Nome_cedente;
    QString Codigo_cedente;
    QString Local_pagto;
    QString Especie;
    QString Aceite;
    QString Carteira;
    int Tipo_carteira = 0;
    QVariant instrucoes_pagto = QString();
    int DvBanco = 0;
    int DvAgencia = 0;
    QVector<DadosCedenteRegistro> Registros;
    QString Conta;
    QString dv_conta;
    QString especie_doc;
    QString nome_banco;
    int QtdeRegistros = 0;
    QString CobrMulta;
    QString CobrJuros;
};

struct DadosCNPJCedente {
    int TipoInscricao = 2;
    QString CNPJ;
    QString Nome;
};

DadosCedente Limpa_DadosCedente();
// Bank below 1: the first Cedente row (by bank and agency).
DadosCedente Busca_Cedente(int banco, int agencia, db::Connection *conexao = nullptr);
DadosCNPJCedente Busca_CNPJCedente(db::Connection *conexao = nullptr);

// The registered-slip number of a guide: the one already registered with
// the same due date and value, or a new one drawn from sequencial_contas
// inside this call's transaction (a savepoint of the caller's). A new
// number replaces the guide's registration still waiting to be sent, and
// marks an earlier number that was already sent as replaced (TipoEnvio 2).
// Failures go to the error translator; giving up gives "".
QString Registra_GuiaComRegistro(const DadosFichaComp &guia, db::Connection *conexao = nullptr);
// The same inside the transaction `conexao` holds, which covers its writes:
// no savepoint, no box; database failures throw and the caller rolls back
// before it reports them.
QString Registra_GuiaNaTransacao(const DadosFichaComp &guia, db::Connection &conexao);

// Mode 0: the short sequence (11 or 7 digits) of a registered-slip number,
// created on first use (inside a caller's transaction a failure answers
// zeros with no box, the caller reporting it after its rollback); mode 1: the number of a sequence; other modes: the
// text unchanged.
QString Busca_SequencialGuia11(const QString &texto, int modo, db::Connection *conexao = nullptr);
QString Busca_SequencialGuia7(const QString &texto, int modo, db::Connection *conexao = nullptr);

// File name ("\...rpt") of the bank-slip variant of a report template.
QString Define_RelatorioFichaComp(int tipoRelatorio, db::Connection *conexao = nullptr);

} // namespace rq
