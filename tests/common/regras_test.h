#pragma once
// Small row writers for the request-rule tests.

#include "schema/esquema.h"
#include "harness/fixture.h"

#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <algorithm>
#include <utility>
#include <vector>

namespace rqtest {

using Campos = std::vector<std::pair<QString, QVariant>>;

inline void insere(db::Connection &c, const QString &tabela, const Campos &campos)
{
    QStringList nomes, marcas;
    db::Binds binds;
    for (const auto &[nome, valor] : campos) {
        nomes << nome;
        marcas << "?";
        binds << valor;
    }
    c.exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", binds);
}

// The columns of `mais` replaced in `campos` (names compared ignoring
// case), or added.
inline void substituiCampos(Campos &campos, const Campos &mais)
{
    for (const auto &[nome, valor] : mais) {
        auto it = std::find_if(campos.begin(), campos.end(),
                               [&](const auto &p) { return p.first.compare(nome, Qt::CaseInsensitive) == 0; });
        if (it == campos.end())
            campos.emplace_back(nome, valor);
        else
            it->second = valor;
    }
}

// A meter of the accounts register: no maker, no invoice, blank flow and
// diameter and no digits unless `mais` gives them.
inline void insereHidrometro(db::Connection &c, const QString &numero, const Campos &mais = {})
{
    Campos campos{{"Hidrometro", numero}, {"Cod_FabricanteHD", 0}, {"Cod_NotaFiscalHD", 0},
                  {"Vazao", QString("")},   {"Diametro", QString("")}, {"QtdeDigitos", 0}};
    substituiCampos(campos, mais);
    insere(c, "HIDROMETRO", campos);
}

// A meter maker with `garantia` months of warranty, and an invoice of
// supplier 1 issued on `emissao`: each returns the new row's code.
inline QVariant insereFabricante(db::Connection &c, int garantia)
{
    insere(c, "FabricanteHD", {{"Descricao", "FABRICANTE"}, {"Sigla", "F"}, {"Garantia", garantia}});
    return c.scalar("SELECT MAX(Cod_FabricanteHD) FROM FabricanteHD");
}
inline QVariant insereNotaFiscal(db::Connection &c, const QDateTime &emissao)
{
    insere(c, "NotaFiscalHD", {{"Cod_FornecedorHD", 1}, {"Numero", "1"}, {"Data_Emissao", emissao}, {"Qtde_Itens", 1}});
    return c.scalar("SELECT MAX(Cod_NotaFiscalHD) FROM NotaFiscalHD");
}

inline QDateTime dia(int d, int m, int a) { return QDate(a, m, d).startOfDay(); }

// One accounts row: the columns the registry declares NOT NULL without a
// default that the row does not name take a blank of their kind.
inline void insereComBrancos(db::Connection &c, const QString &tabela, Campos campos)
{
    for (const schema::Coluna &col : schema::registro().busca(schema::Banco::Contas, tabela)->colunas) {
        const bool dado = std::any_of(campos.begin(), campos.end(),
                                      [&](const auto &cv) { return cv.first.compare(col.nome, Qt::CaseInsensitive) == 0; });
        if (dado || !col.notNull || !col.padrao.isEmpty() || col.tipo.kind == schema::Kind::Identity)
            continue;
        const schema::Kind k = col.tipo.kind;
        campos.emplace_back(col.nome, k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text
                                          ? QVariant(QString(""))
                                          : k == schema::Kind::DateTime ? QVariant(dia(1, 1, 2023)) : QVariant(0));
    }
    insere(c, tabela, campos);
}
inline QDateTime hojeMais(int dias) { return QDate::currentDate().addDays(dias).startOfDay(); }

// Base for the rule tests: a Brazilian workstation and the parameter row.
class RegrasTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        BancoTeste::TearDown();
    }
    void controle(const QString &ultFech = "202005", const QString &ultFechReq = "202005", int subDias = 0,
                  int leituraComImp = 0)
    {
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", ultFech}, {"Data_ult_fech_Requerimento", ultFechReq},
                {"SubDiasUltLoteAtualiz", subDias}, {"LeituraComImpConta", leituraComImp}});
    }
    void usuario(qint32 cod, const Campos &mais = {})
    {
        Campos c{{"Cod_ligacao", cod}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(contas(), "Usuario", c);
    }
    // An open bill of the accounts database.
    void conta(qint32 cod, const QString &dataRef, const QString &valor, const QDateTime &venc,
               const QString &situacao = "0", int dv = 1)
    {
        insere(contas(), "Espelho_conta",
               {{"Cod_ligacao", cod}, {"data_ref", dataRef}, {"dv_guia", dv}, {"valor_conta", valor},
                {"Dt_venc", venc}, {"dt_prorrog", venc}, {"situacao", situacao}});
    }
    // A write-off batch cover of the accounts database.
    void lote(const QDateTime &pagto, const QString &situacao, int numero)
    {
        insere(contas(), "capa_lote",
               {{"dt_pagto", pagto}, {"dt_credito", pagto}, {"cod_banco", 1}, {"cod_agencia", 1}, {"lote", numero},
                {"situacao", situacao}});
    }
    // An open guide of an active debt.
    void guiaDA(qint32 cod, const QDateTime &venc)
    {
        static int indice = 0;
        insere(contas(), "DA_ESPELHO_CONTA",
               {{"Cod_ligacao", cod}, {"data_proc", "202001"}, {"TipoCta", 3}, {"Indice", ++indice},
                {"situacao", "0"}, {"Dt_venc", venc}});
    }
    // An active-debt inscription.
    void inscricao(qint32 cod, const QString &situacao, const QString &mes)
    {
        static int numero = 0;
        insere(contas(), "DA_DividaAtiva",
               {{"Num_DivAtiva", ++numero}, {"Cod_ligacao", cod}, {"situacao", situacao}, {"Inscr_data_proc", mes}});
    }
    int conta(const QString &sql) { return contas().scalar(sql).toInt(); }
    int conta_req(const QString &sql) { return req().scalar(sql).toInt(); }
};

} // namespace rqtest
