// Block 6.0.00, field re-registration in cycles: what existed becomes
// cycle 1 (files, problems, connection lists), a table counts each cycle's
// exported and imported connections, and the first-generation route table goes.
#include "schema/upgrade/etapas_contas_60_interna.h"
#include "common/sqltexto.h"
#include "schema/upgrade/sondas.h"

namespace upgrade {

namespace {

// The trailing space is part of the value: controleCiclo and fiscalSituacao pass "6.0.00" without
// it, so using this constant there would change their step texts.
const QString kVRecad = "6.0.00 ";

// Reads the setting again on each call and accepts exactly "S". It guards the filling of rows, and
// in problemas the new columns too; the other steps change the schema whatever it says.
bool recadLigado() { return le("CONTROLE", 152) == "S"; }

Op colunaRecad(const char *tabela, const char *nome)
{
    // The definition comes from the schema model, so the column gets the type declared there. The
    // name must exist in the model, because the lookup's pointer is dereferenced directly.
    return adicionaColuna(tabela, *registrada(tabela).coluna(nome), Preenchimento::padrao());
}

// The route table of the file-based process, as block 4.0.07 made it.
schema::Tabela recadRota()
{
    // Spelled out by hand, unlike the tables taken from registrada(). Both usuarios and
    // opsRecad6000 drop the table through this one definition.
    schema::Tabela t;
    t.nome = "RECAD_ROTA";
    t.colunas = {{"num_arq", schema::Int(), true, {}},          {"ano_arq", schema::Int(), true, {}},
                 {"quadrante_zona", schema::VarChar(2), true, {}}, {"sub_quadrante_rota", schema::Int(), true, {}},
                 {"setor", schema::Int(), true, {}},             {"quadra", schema::Int(), true, {}}};
    t.chave = {"num_arq", "ano_arq", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra"};
    return t;
}

// The problems' unique index takes the cycle with it.
Op indiceProblemas()
{
    // Picks the first index in the model that contains ciclo, whatever its letter case, so the
    // index's name and columns are not repeated here.
    for (const schema::Indice &i : registrada("RECAD_DADOS_PROBL").indices)
        if (i.colunas.contains("ciclo", Qt::CaseInsensitive))
            return guardada(criaIndice("RECAD_DADOS_PROBL", i));
    // Raised while a caller is still building its list, so in problemas it comes after the
    // observacao step has run but before the ciclo step starts.
    throw db::Error(db::ErrorKind::Other, "RECAD_DADOS_PROBL sem índice do ciclo");
}

// The first list is the key with the cycle, the second the key without it. The ciclo column must
// already exist, which is why both users of this function add it just before.
Op chaveControle() { return defineChave("RECAD_CONTROLE", {"num_arq", "ano_arq", "ciclo"}, {"num_arq", "ano_arq"}); }

// Every existing row of the table into cycle 1.
Instrucao cicloUm(const QString &tabela)
{
    // There is no WHERE, so a second run would pull rows of later cycles back to 1. Keep it in the
    // same body as the creation of the column, behind the probe for ciclo.
    return {[tabela] { cc().exec("UPDATE " + tabela + " SET ciclo = 1"); }, {}};
}

void problemas(int &flag, int modo, const QString &banco)
{
    if (!recadLigado())
        return;
    Contexto ctx = contexto(banco);
    const Passo p{"cc6000_CriaCampos_RECAD_DADOS_PROBL", kVRecad, " - Criando campos tab. RECAD_DADOS_PROBL",
                  QString::fromUtf8("Erro na criação dos campos na tab. RECAD_DADOS_PROBL (Versão 6.0.00). ")};
    // The two columns go in separate bodies with their own probes, so a database that already has
    // observacao but lacks ciclo still gets the second one.
    Corpo observacao;
    observacao.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "observacao", "U"); };
    observacao.instrucoes << instrucao(colunaRecad("RECAD_DADOS_PROBL", "observacao"), ctx);
    executaPasso(p, observacao, flag, modo, banco, cc());
    if (flag != 0)
        return;
    Corpo ciclo;
    ciclo.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "ciclo", "U"); };
    // The order matters: the column must exist before the UPDATE can fill it and before the index
    // can include it.
    ciclo.instrucoes << instrucao(colunaRecad("RECAD_DADOS_PROBL", "ciclo"), ctx) << cicloUm("RECAD_DADOS_PROBL")
                     << instrucao(indiceProblemas(), ctx);
    executaPasso(p, ciclo, flag, modo, banco, cc());
}

void usuarios(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("RECAD_USUARIOS", "U"); };
    corpo.instrucoes
        << instrucao(criaTabela(registrada("RECAD_USUARIOS")), ctx)
        << Instrucao{[] {
               // The copy is made just when the table is empty, so repeating the step does not
               // list the connections twice. Each row copied from RECAD_DADOS gets the literal
               // cycle 1.
               if (recadLigado() && cc().scalar("SELECT COUNT(*) FROM RECAD_USUARIOS").toInt() == 0)
                   cc().exec("INSERT INTO RECAD_USUARIOS (Num_arq, Ano_arq, Ciclo, Cod_ligacao) SELECT num_arq, ano_arq, 1, "
                             "cod_ligacao FROM RECAD_DADOS WHERE tipo_reg = 1");
           }, {}}
        // A database that never had the route table has nothing to drop.
        << Instrucao{[&] { apagaTabela(recadRota())->executa(ctx); }, [] { return !cc().tableExists("RECAD_ROTA"); }};
    executaPasso({"cc6000_CriaTabela_RECAD_USUARIOS", kVRecad, " - Criando tab. RECAD_USUARIOS",
                  QString::fromUtf8("Erro na criação da tabela RECAD_USUARIOS (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

void controleCiclo(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("Recad_Controle", "Ciclo", "U"); };
    // The key can be widened before the rows are filled, because the new column holds the same
    // value in each row: a file 7/2005 goes from (7, 2005) to (7, 2005, 0) and then to (7, 2005,
    // 1).
    corpo.instrucoes << instrucao(colunaRecad("RECAD_CONTROLE", "ciclo"), ctx) << instrucao(chaveControle(), ctx)
                     << Instrucao{[] {
                            if (recadLigado()) // otherwise the files stay in cycle 0
                                cc().exec("UPDATE RECAD_CONTROLE SET ciclo = 1");
                        }, {}};
    executaPasso({"cc6000_CriaCampo_RECAD_CONTROLE_ciclo", "6.0.00", " - Criando campo na tabela RECAD_CONTROLE",
                  QString::fromUtf8("Erro ao criar campo na tabela RECAD_CONTROLE. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

void ciclos(int &flag, int modo, const QString &banco)
{
    const QString L = QString::fromUtf8("Erro na criação da tabela RECAD_CICLOS (Versão 6.0.00). ");
    Contexto ctx = contexto(banco);
    std::optional<QString> origem;
    Corpo mes;
    // The month is read inside a step of its own so that a failure there is reported with the text
    // in L. The lambda writes to the local origem, which the next lines test.
    mes.instrucoes << Instrucao{[&] { origem = mesProcessamento(cc()); }, {}};
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", {}, {}, L}, mes, flag, modo, banco, cc());
    // Without a processing month the function ends before creating the table, and flag stays 0.
    if (flag != 0 || !origem)
        return;
    Corpo cria;
    cria.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("RECAD_CICLOS", "U"); };
    cria.instrucoes << instrucao(criaTabela(registrada("RECAD_CICLOS")), ctx);
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", kVRecad, " - Criando tab. RECAD_CICLOS", L}, cria, flag, modo, banco, cc());
    if (flag != 0 || !recadLigado())
        return;
    Corpo primeiro;
    // This probe looks at rows, not at the table: a RECAD_CICLOS that exists but is empty, for
    // instance because the switch was off at the time, can still receive its first cycle.
    primeiro.sondaAntes = [] { return cc().scalar("SELECT COUNT(*) FROM RECAD_CICLOS").toInt() != 0; };
    // %1 takes the test on the file's situation. With 10 connections in files of situation '0', 20
    // in '1' and 5 in '2', exportados becomes 30 and importados 5, so an imported connection is
    // not counted as exported. The counts need RECAD_USUARIOS filled and RECAD_CONTROLE already in
    // cycle 1.
    const QString conta = "(SELECT COUNT(*) FROM RECAD_USUARIOS ru INNER JOIN RECAD_CONTROLE rc ON ru.num_arq = rc.Num_arq AND "
                          "ru.ano_arq = rc.Ano_arq WHERE rc.situacao %1 AND rc.ciclo = 1)";
    primeiro.instrucoes << instrucao(cc(), "INSERT INTO RECAD_CICLOS (ciclo, exportados, importados, situacao, data_ref_origem) "
                                           "VALUES (1, " + conta.arg("< '2'") + ", " + conta.arg("= '2'") + ", 'A', ?)",
                                     {*origem})
                        << Instrucao{[] { grava("Recadastramento", 1, "1"); }, {}};
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", {}, {}, L}, primeiro, flag, modo, banco, cc());
}

void fiscalSituacao(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("Recad_Fiscal", "situacao", "U"); };
    corpo.instrucoes << instrucao(colunaRecad("RECAD_FISCAL", "situacao"), ctx);
    executaPasso({"cc6000_CriaCampo_RECAD_FISCAL_situacao", "6.0.00", " - Criando campo na tabela RECAD_FISCAL",
                  QString::fromUtf8("Erro ao criar campo na tabela RECAD_FISCAL. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

} // namespace

void etapasRecad6000(QHash<QString, Etapa> &r)
{
    // A QHash keeps no order, so whoever runs these steps must supply it: ciclos has to come after
    // usuarios and controleCiclo, whose rows it counts.
    r.insert("cc6000_CriaCampos_RECAD_DADOS_PROBL", problemas);
    r.insert("cc6000_CriaTabela_RECAD_USUARIOS", usuarios);
    r.insert("cc6000_CriaCampo_RECAD_CONTROLE_ciclo", controleCiclo);
    r.insert("cc6000_CriaTabela_RECAD_CICLOS", ciclos);
    r.insert("cc6000_CriaCampo_RECAD_FISCAL_situacao", fiscalSituacao);
}

QVector<Op> opsRecad6000()
{
    // The same schema changes as the steps above and in the same order, but without the row
    // updates, the probes or the switch. A column or table changed in a step must be changed here
    // as well.
    return {colunaRecad("RECAD_DADOS_PROBL", "observacao"), colunaRecad("RECAD_DADOS_PROBL", "ciclo"),
            indiceProblemas(), criaTabela(registrada("RECAD_USUARIOS")), apagaTabela(recadRota()),
            colunaRecad("RECAD_CONTROLE", "ciclo"), chaveControle(),
            criaTabela(registrada("RECAD_CICLOS")), colunaRecad("RECAD_FISCAL", "situacao")};
}

} // namespace upgrade
