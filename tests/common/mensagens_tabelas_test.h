/*
 * Compares lists of wanted columns with the live database and runs the DDL for whatever is
 * missing. The two functions at the end hold the lists and pass each one to garanteColunas with
 * the connection it belongs to. Column types are translated for that connection's backend. Calling
 * them again is harmless, because a column already there is skipped.
 */
#pragma once
// Tables of other areas that these tests write rows into: created or
// completed with the columns the tests need when the schema lacks them.

#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QVector>

namespace rqtest {

struct ColunaTeste {
    QString nome;
    schema::Tipo tipo;
};

// Columns are matched by name only: one that exists with another type stays as it is. Table and
// column names are joined into the SQL text, so pass fixed names, not input.
inline void garanteColunas(db::Connection &c, const QString &tabela, const QVector<ColunaTeste> &cols)
{
    if (!c.tableExists(tabela)) {
        schema::Tabela t;
        t.nome = tabela;
        for (const ColunaTeste &col : cols)
            t.colunas.push_back(schema::Coluna{col.nome, col.tipo, false, QString()});
        c.execScript(schema::ddlTabela(t, c.backend(), c.tableName({}, tabela)));
        // The new table already has every column asked for, so nothing is left to add.
        return;
    }
    // One statement for each missing column, so a table that has some of them gets just the rest
    // and keeps its rows.
    for (const ColunaTeste &col : cols)
        if (!c.columnExists(tabela, col.nome))
            c.exec("ALTER TABLE " + c.tableName({}, tabela) + " ADD COLUMN " + col.nome + " " +
                   schema::tipoSql(col.tipo, c.backend()));
}

// Request, request type and work order, as the notices read them.
inline void garanteTabelasRequerimento(db::Connection &req)
{
    using namespace schema;
    // The reference is text of six characters, such as 202402, and together with the number it
    // ties a work order to its request.
    garanteColunas(req, "Requerimento",
                   {{"num_requerimento", Int()}, {"data_ref_requerimento", VarChar(6)}, {"dv_requerimento", SmallInt()},
                    {"tipo_requerimento", SmallInt()}, {"EmailRequerente", VarChar(256)},
                    {"telefone_celular_requerente", VarChar(14)}, {"data_requerimento", DateTime()}});
    garanteColunas(req, "Tipo_Requerimento",
                   {{"cod_requerimento", SmallInt()}, {"descricao", VarChar(60)}, {"tipo", SmallInt()}});
    garanteColunas(req, "OS",
                   {{"num_os", Int()}, {"ano_os", SmallInt()}, {"dv_os", SmallInt()}, {"Data_OS_emissao", DateTime()},
                    {"Data_Os_Termino", DateTime()}, {"num_requerimento", Int()},
                    {"data_ref_requerimento", VarChar(6)}, {"tipo", SmallInt()}});
}

// Slip tables of both databases, with the columns the slip-number rules use.
inline void garanteTabelasGuias(db::Connection &contas, db::Connection &req)
{
    using namespace schema;
    // Espelho_conta exists in both databases with different columns: here it is keyed by request,
    // in contas by connection. Swapping the two connections would add the wrong columns to each.
    garanteColunas(req, "Espelho_conta",
                   {{"num_requerimento", Int()}, {"data_ref_requerimento", VarChar(6)}, {"tipo", SmallInt()},
                    {"indice", SmallInt()}, {"valor", Money()}, {"dt_venc", DateTime()}, {"situacao", VarChar(1)},
                    {"GuiaCodBarras", VarChar(29)}, {"TxIDEstatico", VarChar(25)}, {"InfoAdicPIX", VarChar(50)}});
    garanteColunas(contas, "Espelho_conta",
                   {{"Cod_ligacao", Int()}, {"Data_ref", VarChar(6)}, {"valor_conta", Money()},
                    {"dt_emissao", DateTime()}, {"Dt_venc", DateTime()}, {"situacao", VarChar(1)},
                    {"GuiaCodBarras", VarChar(29)}});
    garanteColunas(contas, "DA_Espelho_conta",
                   {{"cod_ligacao", Int()}, {"Data_proc", VarChar(6)}, {"TipoCTA", SmallInt()}, {"Indice", SmallInt()},
                    {"Valor", Money()}, {"dt_emissao", DateTime()}, {"Dt_venc", DateTime()}, {"situacao", VarChar(1)},
                    {"GuiaCodBarras", VarChar(29)}});
    garanteColunas(contas, "ContaArraste",
                   {{"Tipo", SmallInt()}, {"Indice", SmallInt()}, {"cod_ligacao", Int()}, {"Data_proc", VarChar(6)},
                    {"vr_contaarraste", Money()}, {"dt_emissao", DateTime()}, {"dt_venc", DateTime()},
                    {"GuiaCodBarras", VarChar(29)}});
}

} // namespace rqtest
