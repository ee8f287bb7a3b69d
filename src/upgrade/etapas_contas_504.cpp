// Accounts block 5.0.04 (the meter digits live with the small steps of
// 5.0.03): the loss-report and telemetry menus, telemetry marks, the audit
// index, the reference rows of the network materials, the reading work
// table, report work tables 7 and 8, the reason of a meter movement, the
// short problem text and the re-registration documents.
#include "upgrade/etapas_contas_50_apoio.h"
#include "upgrade/etapas_contas_50_dobra.h"
#include "upgrade/catalogo.h"
#include "upgrade/sondas.h"

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// Three reference rows after the highest code (1 for an empty table), in
// 32-bit arithmetic: a large code is not a failure.
QVector<Instrucao> referenciasMaterial(Contexto &x)
{
    // The highest code is read inside the lambda, next to the inserts that depend on it, and not
    // while the list is being built. The lambda holds x by reference, so the context must outlive
    // the instruction.
    return {obra([&x] {
        const QVariant maximo = x.c.scalar("SELECT MAX(codigo) FROM MATERIALREDERAMAL");
        // MAX over an empty table gives NULL, which becomes 1, so the new rows take 2, 3 and 4.
        // With a highest code of 10 they take 11, 12 and 13.
        const qint64 m = maximo.isNull() ? 1 : maximo.toLongLong();
        // The sum is done in 64 bits, but the last code must still fit in 32. A maximum of
        // 2147483644 is accepted, as its third row gets 2147483647; from 2147483645 on the step
        // throws before inserting a row.
        if (m > std::numeric_limits<qint32>::max() - 3)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Código de material %1 alto demais.").arg(m));
        int k = 0;
        // The order of the names fixes their codes: DESCONHECIDO gets m + 1, ESQUERDO m + 2 and
        // DIREITO m + 3.
        for (const char *descricao : {"DESCONHECIDO", "ESQUERDO", "DIREITO"})
            x.c.exec("INSERT INTO MATERIALREDERAMAL (codigo, tipo, descricao) VALUES (?, 6, ?)", {m + (++k), descricao});
    })};
}

Tabela leituraTemp()
{
    auto nn = [](const char *nome, Tipo t) { return col(nome, t, true); };
    // No column has a default and all are required, so an insert must give a value for each of the
    // nine. The key is not set here: the step passes it to criaComChave.
    return tabela("LEITURA_TEMP", {nn("cod_ligacao", Int()), nn("data_ref", VarChar(6)), nn("cod_leiturista", SmallInt()),
                                   nn("leitura", Int()), nn("ocorrencia", SmallInt()), nn("cons_real", SmallInt()),
                                   nn("vencimento", DateTime()), nn("data_leitura", DateTime()), nn("valor_conta", Money())});
}

Tabela temporario(const QString &nome)
{
    // The row key is the only required column; the numbered series below all accept NULL.
    QVector<Coluna> c{col("indice", VarChar(10), true)};
    auto serie = [&](int de, int ate, Tipo t, const char *prefixo) {
        // Both bounds are inclusive and the number is padded to two digits: 1 to 5 with "campo"
        // gives campo01 to campo05. The indexes in temporarioComTrava rely on the padded names.
        for (int i = de; i <= ate; ++i)
            c << col(QString("%1%2").arg(prefixo).arg(i, 2, 10, QChar('0')), t);
    };
    serie(1, 5, VarChar(50), "campo");
    serie(6, 10, VarChar(150), "campo");
    serie(11, 11, VarChar(6), "campo");
    serie(1, 5, Money(), "valor");
    serie(6, 10, Int(), "valor");
    serie(11, 15, SmallInt(), "valor");
    serie(1, 5, Text(), "Memo");
    // The valor numbers resume after the Memo columns, so the table order is valor15, Memo01 to
    // Memo05, valor16. Moving this line changes the result for an insert that goes by column
    // position.
    serie(16, 25, Money(), "valor");
    return tabela(nome, c);
}

// The work table, its two indexes, its lock table and the lock row.
QVector<Instrucao> temporarioComTrava(Contexto &x, int n)
{
    const QString t = QString("TEMPORARIO%1").arg(n), trava = QString("CTRL_Temporario%1").arg(n);
    QVector<Instrucao> out = criaComChave(x, temporario(t), {"indice"});
    // The indexes need the table first, and their columns must exist in temporario(): campo01 is
    // its first text column, valor06 the first of its Int ones.
    out << op(x, criaIndice(t, {"Idx_Index01", {"campo01"}})) << op(x, criaIndice(t, {"Idx_Index02", {"valor06"}}));
    out += criaComChave(x, tabela(trava, {col("BloqReg", SmallInt(), true)}), {"BloqReg"});
    // BloqReg is the whole key, so a second row with the value 1 is refused.
    out << sql(x, "INSERT INTO " + trava + " (BloqReg) VALUES (1)");
    return out;
}

QVector<Instrucao> documentosRecad(Contexto &x)
{
    // Required columns can be added to a table that already has rows only because each brings a
    // default. For Flag_prop the two values differ: rows present now end with 'N', while later
    // rows that leave it out get ''.
    return {adiciona(x, "RECAD_DADOS", col("RG", VarChar(20), true, "''")),
            adiciona(x, "RECAD_DADOS", col("CPF", VarChar(14), true, "''")),
            adiciona(x, "RECAD_DADOS", col("CNPJ", VarChar(18), true, "''")),
            adiciona(x, "RECAD_DADOS", col("Flag_prop", VarChar(1), true, "''")),
            sql(x, "UPDATE RECAD_DADOS SET RG = '', CPF = '', CNPJ = '', Flag_prop = 'N'")};
}

} // namespace

ListaEtapas etapasContas504()
{
    const char *v = "5.0.04 ";
    ListaEtapas l;
    // The list entry takes its name from the same Passo that the step is built with, so the two
    // cannot drift apart.
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };
    // For steps that pass no probe. A step that must first find out whether its work is already
    // done is built separately and handed to junta.
    auto simples = [&](const Passo &p, Montador m) { junta(p, etapa(p, std::move(m))); };

    simples(passo("cc5004_CriaMenu_mnuRelatorioPerdas", v, " - ajusta menus - Relatório de perdas",
                  "Erro no ajustar menus (Versão 5.0.04). "),
            [](Contexto &x) {
                return QVector<Instrucao>{menuDeclarado(x, "Contas", "mnuRelatorioPerdas")};
            });
    simples(passo("cc5004_CriaCampo_Rota_Leitura_telemetria", v, " - Criando campo tab. Rota_Leitura",
                  "Erro na criação de campos na tab. Rota_Leitura (Versão 5.0.04). "),
            [](Contexto &x) {
                // No UPDATE is needed, as the default of a required column also fills the existing
                // rows. Block 5.0.05 drops this column again in cc5005_RecriaCampo_telemetria.
                return QVector<Instrucao>{adiciona(x, "Rota_Leitura", col("telemetria", VarChar(1), true, "'N'"))};
            });
    // An index of that name is kept, whatever its columns.
    const Passo auditoria = passo("cc5004_CriaIndice_Auditoria", v, " - Criando índice Idx_Index01 tab. Auditoria",
                                  "Erro na criação do índice Idx_Index01 na tab. Auditoria (Versão 5.0.04). ");
    // The builder and the probe use the same table and index constant, so the name looked for is
    // the name created. Change both together.
    junta(auditoria, etapaSondada(
                         auditoria, [](Contexto &x) { return QVector<Instrucao>{op(x, criaIndice("Auditoria", kIndiceAuditoria5004))}; },
                         [](Contexto &x) { return indiceExiste(x.c, nomeIndiceSql("Auditoria", kIndiceAuditoria5004)); }));
    // This step keeps its 5.0.03 name and text although it sits among the 5.0.04 steps, so it does
    // not use v.
    simples(passo("cc5003_CriaRegistros_MATERIALREDERAMAL", "5.0.03 ", " - Criando registros de referência de rede/ramal",
                  "Erro na criação dos registros de referência de rede/ramal na tab. MATERIALREDERAMAL (Versão 5.0.03). "),
            referenciasMaterial);
    // The key allows one row per connection and reference month.
    simples(passo("cc5004_CriaTabela_LEITURA_TEMP", v, " - Criando tab. LEITURA_TEMP",
                  "Erro na criação da tabela LEITURA_TEMP (Versão 5.0.04). "),
            [](Contexto &x) { return criaComChave(x, leituraTemp(), {"cod_ligacao", "data_ref"}); });
    simples(passo("cc5004_CriaMenu_mnuTelemetria", v, " - Criando menu TELEMETRIA",
                  "Erro na criação do menu TELEMETRIA (Versão 5.0.04). "),
            [](Contexto &x) {
                return QVector<Instrucao>{menuDeclarado(x, "Contas", "mnuTelemetria")};
            });
    simples(passo("cc5004_CriaTabelas_TEMPORARIO7_TEMPORARIO8", v, " - Criando tabela temporario",
                  "Erro na criação da tabela TEMPORARIO. BD Contas (Versão 5.0.04). "),
            [](Contexto &x) { return temporarioComTrava(x, 7) + temporarioComTrava(x, 8); });
    simples(passo("cc5004_CriaCampo_Hidrometro_movimentacao_motivo", v, " - Criando campo tab. Hidrometro_movimentacao",
                  "Erro na criação de campos na tab. Hidrometro_movimentacao (Versão 5.0.04). "),
            [](Contexto &x) {
                // The column has neither NOT NULL nor a default. Existing rows get '', but a later
                // insert that leaves motivo out stores NULL, so readers must expect both.
                return QVector<Instrucao>{adiciona(x, "Hidrometro_movimentacao", col("motivo", VarChar(250))),
                                          sql(x, "UPDATE Hidrometro_movimentacao SET motivo = ''")};
            });
    // Problems of situation 8 carry the first twelve characters of their text.
    simples(passo("cc5004_CriaCampo_Leitura_probl_DescricaoProblOrderTemp", v, " - Criando campo tab. Leitura_probl",
                  "Erro na criação de campos na tab. Leitura_probl (Versão 5.0.04). "),
            [](Contexto &x) {
                // The order matters: the first UPDATE empties every row, the second then fills
                // those of situation 8. The trim accepts ' 8' but not '18'. COALESCE turns a
                // missing description into '', since the column refuses NULL. "Hidrometro
                // quebrado" becomes "Hidrometro q", well within the 20 characters.
                return QVector<Instrucao>{
                    adiciona(x, "Leitura_probl", col("DescricaoProblOrderTemp", VarChar(20), true, "''")),
                    sql(x, "UPDATE Leitura_probl SET DescricaoProblOrderTemp = ''"),
                    sql(x, "UPDATE Leitura_probl SET DescricaoProblOrderTemp = COALESCE(substr(DescricaoProbl, 1, 12), '') "
                           "WHERE trim(situacao) = '8'")};
            });
    simples(passo("cc5004_CriaCampos_RECAD_DADOS", v, " - Criando campo tab. RECAD_DADOS",
                  "Erro na criação de campos na tab. RECAD_DADOS (Versão 5.0.04). "),
            documentosRecad);
    const Passo telemetria = passo("cc5004_CriaCampo_Usuario_telemetria", v, " - Criando campo tab. USUARIO",
                                   "Erro na criação de campos na tab. USUARIO (Versão 5.0.04). ");
    // The probe goes by the column name and not its type. It therefore also answers yes once block
    // 5.0.05 has replaced this number with a text column of the same name, and the codes there are
    // not reset to 0.
    junta(telemetria, etapaSondada(
                          telemetria,
                          [](Contexto &x) {
                              return QVector<Instrucao>{adiciona(x, "Usuario", col("telemetria", TinyInt(), false, "0")),
                                                        sql(x, "UPDATE Usuario SET telemetria = 0")};
                          },
                          [](Contexto &) { return rq::Existe_CampoCC("Usuario", "telemetria", "U"); }));
    return l;
}

} // namespace upgrade
