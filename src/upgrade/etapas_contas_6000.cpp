// Block 6.0.00, registered slips: their tables, the identity key, the
// slip-number triggers and the first registration of the open slips.
#include "upgrade/etapas_contas_60.h"
#include "upgrade/etapas_contas_60_interna.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

#include <QDate>

namespace upgrade {

namespace {

const QString kV = "6.0.00 ";

// Zero or a negative value means that the constant below applies.
int gLimite = 0;
// Above this many open slips, numbers are given in monthly runs of one less.
constexpr int kLimiteNumeracao = 800000;
int limiteNumeracao() { return gLimite > 0 ? gLimite : kLimiteNumeracao; }

// GuiasComRegistro as first made: keyed by the slip and its file.
schema::Tabela guiasComRegistroInicial()
{
    // Works on a copy of the registered definition, so the registry keeps the final form.
    // CodGuiasComRegistro is taken out and the five columns that identify a slip within its file
    // become the key; each of them is then made NOT NULL, whatever the registered definition says.
    schema::Tabela t = registrada("GuiasComRegistro");
    t.colunas.removeIf([](const schema::Coluna &c) { return mesmoNome(c.nome, "CodGuiasComRegistro"); });
    t.chave = QStringList{"Tipo", "Indice", "Num_guia", "Data_ref", "NumArqGuiasComRegistro"};
    for (schema::Coluna &c : t.colunas)
        if (t.chave.contains(c.nome, Qt::CaseInsensitive))
            c.notNull = true;
    return t;
}

Op tabelaRegistrada(const char *nome) { return criaTabela(registrada(nome)); }
Op tabelaGuiasInicial() { return criaTabela(guiasComRegistroInicial()); }
// Goes from the first form to the registered one. Both definitions come from the same registry
// entry, so a column added there shows up in both, and what differs is the identity column, the
// key and the NOT NULL marks.
Op chaveGuias() { return reconstroi(registrada("GuiasComRegistro"), guiasComRegistroInicial()); }
Op indiceGuia(const char *tabela) { return guardada(criaIndice(tabela, {"Idx_GuiaCodBarras", {"GuiaCodBarras"}})); }

// A step that creates one table when it is missing.
void criaSeFalta(const Passo &p, const Op &op, const QString &tabela, int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // A true answer means the work is already done and the instruction is not needed, which lets
    // the step be run again on a database that has the table.
    corpo.sondaAntes = [tabela] { return rq::Existe_ObjetoBD_NoLock(tabela, "U"); };
    corpo.instrucoes << instrucao(op, ctx);
    executaPasso(p, corpo, flag, modo, banco, cc());
}

void cedenteRegistros(int &flag, int modo, const QString &banco)
{
    criaSeFalta({"cc6000_CriaTabela_CedenteRegistros", kV, " - Criando tab. CedenteRegistros",
                 QString::fromUtf8("Erro na criação da tabela CedenteRegistros (Versão 6.0.00). ")},
                tabelaRegistrada("CedenteRegistros"), "CedenteRegistros", flag, modo, banco);
}

void arqGuiasComRegistro(int &flag, int modo, const QString &banco)
{
    criaSeFalta({"cc6000_CriaTabela_ArqGuiasComRegistro", kV, " - Criando tab. ArqGuiasComRegistro",
                 QString::fromUtf8("Erro na criação da tabela ArqGuiasComRegistro (Versão 6.0.00). ")},
                tabelaRegistrada("ArqGuiasComRegistro"), "ArqGuiasComRegistro", flag, modo, banco);
}

Passo passoGuias(const QString &parte, const QString &rotulo)
{
    // All parts share one step name; the letter only tells them apart in the error text. Without a
    // label the version text is left out too, as for the probe and its empty letter.
    return {"cc6000_CriaTabelas_GuiasComRegistro", rotulo.isEmpty() ? QString() : kV, rotulo,
            QString::fromUtf8("Erro na criação da tabela GuiasComRegistro [%1] (Versão 6.0.00). ").arg(parte)};
}

void guiasComRegistro(int &flag, int modo, const QString &banco)
{
    // The part letter is empty until the first probe has answered.
    bool existe = false;
    // The probe runs as a step of its own so that a failure in it is reported like one in the
    // creation. It fills existe by reference, which is read only after executaPasso has returned
    // with flag still 0.
    Corpo sonda;
    sonda.instrucoes << Instrucao{[&] { existe = rq::Existe_ObjetoBD_NoLock("GuiasComRegistro", "U"); }, {}};
    executaPasso(passoGuias("", ""), sonda, flag, modo, banco, cc());
    if (flag != 0)
        return;
    // An existing table is left in the form it has, first or final; the history table is still
    // looked at afterwards, by its own probe.
    if (!existe) {
        Contexto ctx = contexto(banco);
        Corpo a;
        a.instrucoes << instrucao(tabelaGuiasInicial(), ctx);
        executaPasso(passoGuias("A", " - Criando tab. GuiasComRegistro"), a, flag, modo, banco, cc());
        if (flag != 0)
            return;
    }
    criaSeFalta(passoGuias("B", " - Criando tab. GuiasComRegistro_hist"), tabelaRegistrada("GUIASCOMREGISTRO_HIST"),
                "GuiasComRegistro_hist", flag, modo, banco);
}

const QString kLSequencial = QString::fromUtf8("Erro na criação da tabela Sequencial_contas (Versão 6.0.00). ");

void sequencialContas(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QString p;
    Corpo a;
    // The probe does two jobs: it decides whether there is work, and it leaves in p the month that
    // the INSERT below uses. Without a closed month it answers true, so no counter is made that
    // would have no month to belong to.
    a.sondaAntes = [&] {
        if (rq::Existe_ObjetoBD_NoLock("sequencial_contas", "U"))
            return true;
        const auto mes = mesProcessamento(cc());
        p = mes.value_or(QString());
        return !mes.has_value();
    };
    // The table comes first, then its single row: sequence 0 in the processing month. With
    // "202312" as the last closed month, the row is (0, "202401"). The lambda reads p when it
    // runs, after the probe has filled it.
    a.instrucoes << instrucao(tabelaRegistrada("sequencial_contas"), ctx)
                 << Instrucao{[&] { cc().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (0, ?)", {p}); }, {}};
    executaPasso({"cc6000_CriaTabelas_sequencial_contas", kV, " - Criando tab. Sequencial_contas", kLSequencial}, a, flag,
                 modo, banco, cc());
    if (flag != 0)
        return;
    Corpo b;
    // Probed apart from the counter, so a database that has sequencial_contas but not this table
    // still gets it. The month is asked for again, because the first probe returns before reading
    // it when the counter exists.
    b.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("sequencial_contas_grade", "U") || !mesProcessamento(cc()); };
    b.instrucoes << instrucao(tabelaRegistrada("sequencial_contas_grade"), ctx);
    executaPasso({"cc6000_CriaTabelas_sequencial_contas", kV, " - Criando tab. sequencial_contas_grade", kLSequencial}, b,
                 flag, modo, banco, cc());
}

void chaveGuiasComRegistro(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The presence of the identity column is the sign that the rebuild was done. It must not run
    // twice, since the rebuild starts from the first form, which lacks that column.
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("GuiasComRegistro", "CodGuiasComRegistro", "U"); };
    corpo.instrucoes << instrucao(chaveGuias(), ctx);
    executaPasso({"cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro", "6.0.00", " - Criando campo na tabela GUIASCOMREGISTRO",
                  QString::fromUtf8("Erro ao criar campo CodGuiasComRegistro na tabela GUIASCOMREGISTRO. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// ---------------------------------------------------------------- triggers

bool seqContaLigada() { return le("CONTROLE", 27).trimmed() == "S"; }

// Each trigger goes with its table because PostgreSQL needs the table to drop a trigger, while
// SQLite finds it by name alone.
const char *const kGatilhos2[][2] = {{"TGR_SEQCONTA_ESPELHO_CONTA_2", "espelho_conta"},
                                     {"TGR_SEQCONTA_DA_ESPELHO_CONTA_2", "da_espelho_conta"},
                                     {"TGR_SEQCONTA_CONTAARRASTE_2", "contaarraste"}};

void apagaGatilho(const char *nome, const char *tabela)
{
    db::Connection &c = cc();
    if (c.backend() == db::Backend::PostgreSQL)
        c.exec(QString("DROP TRIGGER IF EXISTS %1 ON %2").arg(QString(nome).toLower(), c.tableName({}, tabela)));
    else
        c.exec(QString("DROP TRIGGER IF EXISTS %1").arg(nome));
}

void substituiGatilhos(int &flag, int modo, const QString &banco)
{
    Corpo corpo;
    corpo.instrucoes << Instrucao{[] {
        // The switch in CONTROLE 27 decides which way this goes: anything but "S" removes the
        // triggers. When it is on, the espelho_conta trigger stands for the whole set: if it is
        // there, nothing is created.
        if (!seqContaLigada()) {
            rq::RemoveTriggersSeqContaContas(cc()); // both generations
            return;
        }
        if (!rq::Existe_TriggerCC("TGR_SEQCONTA_ESPELHO_CONTA_2"))
            rq::CriaTriggersSeqContaContas(cc());
    }, {}};
    executaPasso({"cc6000_SubstituiTriggers_TGR_SEQCONTA", {}, {},
                  QString::fromUtf8("Erro na criação da Trigger Trigger_GuiaCodBarras (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

void recriaGatilhos(int &flag, int modo, const QString &banco)
{
    Corpo corpo;
    // With the switch off there is nothing to recreate, so the whole body is passed over.
    // Otherwise each trigger is dropped if present, and the set is created only after the last
    // drop, so that old definitions do not stay in place.
    corpo.sondaAntes = [] { return !seqContaLigada(); };
    for (const auto &g : kGatilhos2)
        corpo.instrucoes << Instrucao{[g] { apagaGatilho(g[0], g[1]); }, [g] { return !rq::Existe_TriggerCC(g[0]); }};
    corpo.instrucoes << Instrucao{[] { rq::CriaTriggersSeqContaContas(cc()); }, {}};
    executaPasso({"cc6000_RecriaTriggers_TGR_SEQCONTA_2", {}, {},
                  QString::fromUtf8("Erro ao ajustar triggers do sistema. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// ------------------------------------------------- first registration

schema::Tabela tabelaTrabalho()
{
    // Gathers the open slips of four sources in one place so that they can share one numbering.
    // IndiceT holds the running position, from which NossoNumero is worked out later. Situacao and
    // NossoNumero have defaults because the gathering INSERT does not supply them.
    schema::Tabela t;
    t.nome = "temp_GuiaCodBarras";
    // Dates may be missing on an old slip: the registration keeps them NULL.
    t.colunas = {{"Tipo", schema::Int(), true, {}},
                 {"Indice", schema::Int(), true, {}},
                 {"Num_guia", schema::Int(), true, {}},
                 {"Data_ref", schema::VarChar(6), true, {}},
                 {"Situacao", schema::Int(), true, "0"},
                 {"IndiceT", schema::Int(), true, {}},
                 {"DataEmissao", schema::DateTime(), false, {}},
                 {"DataVencimento", schema::DateTime(), false, {}},
                 {"ValorGuia", schema::Money(), true, "0"},
                 {"NossoNumero", schema::VarChar(29), true, "''"}};
    // The same four values identify a slip when its number is written back to its source, so two
    // sources must not yield the same combination.
    t.chave = {"Tipo", "Indice", "Num_guia", "Data_ref"};
    return t;
}

// Adds one source's slips numbered after those already gathered, in key order.
void junta(db::Connection &c, const QString &select, const QString &ordem)
{
    // The select must return exactly seven columns in the order of the INSERT list, since g.*
    // matches them by position; their names do not matter except in the ordering text. The offset
    // is the highest IndiceT so far: with 3 slips gathered, the next source starts at 4, and the
    // first source starts at 1.
    c.exec("INSERT INTO temp_GuiaCodBarras (Tipo, Indice, Num_guia, Data_ref, DataEmissao, DataVencimento, ValorGuia, "
           "IndiceT) SELECT g.*, (SELECT COALESCE(MAX(IndiceT), 0) FROM temp_GuiaCodBarras) + ROW_NUMBER() OVER (ORDER BY " +
           ordem + ") FROM (" + select + ") g");
}

QString digitos(db::Connection &c, const QString &expr, int n)
{
    // Both forms turn 42 with n = 6 into "000042". The value must fit in n digits: for a longer
    // one lpad keeps the leftmost characters, while the substr form keeps the rightmost.
    if (c.backend() == db::Backend::PostgreSQL)
        return QString("lpad((%1)::text, %2, '0')").arg(expr).arg(n);
    return QString("substr('%1' || (%2), -%3, %3)").arg(QString(n, '0'), expr).arg(n);
}

// Row k of N (IndiceT order): up to the limit, k and the processing month;
// above it, runs of limit-1 numbers, each a month further back.
void numera(db::Connection &c, const QString &p, int n)
{
    const int ano = p.left(4).toInt(), mes = p.mid(4, 2).toInt();
    if (n <= limiteNumeracao()) {
        // Six digits of position, then month and two-digit year. For p = "202401" the suffix is
        // "0124", so row 42 gets "0000420124".
        c.exec("UPDATE temp_GuiaCodBarras SET NossoNumero = " + digitos(c, "IndiceT", 6) + " || ?", {p.right(2) + p.mid(2, 2)});
        return;
    }
    const int ciclo = limiteNumeracao() - 1;
    // Months are counted as year * 12 + month - 1 so that going back crosses a year by plain
    // subtraction. For "202401" and runs of 799999, the base is 24288. Row 1 gives 24287, which is
    // month 12 of year 23, hence "0000011223". Row 800000 starts the second run: position 1 again,
    // month 11, hence "0000011123". The first run thus already lies one month before p, and the
    // month is what keeps equal positions apart.
    const QString total = QString("(%1 - ((IndiceT - 1) / %2 + 1))").arg(ano * 12 + mes - 1).arg(ciclo);
    c.exec("UPDATE temp_GuiaCodBarras SET NossoNumero = " + digitos(c, QString("(IndiceT - 1) % %1 + 1").arg(ciclo), 6) +
           " || " + digitos(c, total + " % 12 + 1", 2) + " || " + digitos(c, "(" + total + " / 12) % 100", 2));
}

// Numbers all open slips once, in phases that each run as a step and end the method if flag is not
// 0: check the month, make the work table, gather, number, write the numbers back, register them
// and set the counter, drop the work table, then index and mark. Each phase needs the one before
// it. The mark in CONTROLE_INDEX 1 is written last, so a stop on the way leaves it blank and the
// step is tried again.
void primeiroRegistro(int &flag, int modo, const QString &banco)
{
    const QString L = QString::fromUtf8("Erro na primeira numeração das guias abertas em Sequencial_contas (Versão 6.0.00). ");
    auto fase = [&](int n) {
        return Passo{"cc6000_CriaTabela_temp_GuiaCodBarras", kV, QString(" - Ajustando campos GuiaCodBarras(%1)").arg(n), L};
    };
    db::Connection &c = cc();
    Contexto ctx = contexto(banco);
    if (!le("CONTROLE_INDEX", 1).trimmed().isEmpty())
        return;

    // Only the database the program opened (a month-closing copy has another month).
    std::optional<QString> proprio, vivo;
    bool segue = false;
    Corpo meses;
    meses.instrucoes << Instrucao{[&] {
        proprio = mesProcessamento(c);
        const QString aberto = rq::estado().NomeBancodeDados_Contas.trimmed();
        // With no opened name known, or with the same name as this connection's database, no
        // second read is needed and the two months agree by definition.
        if (aberto.isEmpty() || aberto.compare(c.ownDb(), Qt::CaseInsensitive) == 0)
            vivo = proprio;
        else
            try { // the opened database may not be reachable from here: then it is not this one
                // The read has a transaction object of its own because on PostgreSQL a failed
                // statement spoils the transaction it ran in. The catch below also takes the error
                // mesProcessamento throws for a malformed month, so that case counts as not this
                // database either.
                db::Transaction ponto(c);
                vivo = mesProcessamento(c, aberto);
                ponto.commit();
            } catch (const db::Error &) {
                vivo = std::nullopt;
            }
        // It is the months that are compared, not the names: a database under another name goes on
        // if both are in the same month. When they differ the method returns without touching flag
        // or the mark.
        segue = proprio && vivo && *proprio == *vivo; // without a month there is no counter to number from
    }, {}};
    executaPasso({"cc6000_CriaTabela_temp_GuiaCodBarras", {}, {}, L}, meses, flag, modo, banco, c);
    if (flag != 0 || !segue)
        return;
    const QString p = proprio.value_or(QString());

    const schema::Tabela trabalho = tabelaTrabalho();
    Corpo junta1;
    junta1.instrucoes << Instrucao{[&] {
        if (!rq::Existe_ObjetoBD_NoLock("temp_guiacodbarras", "U"))
            criaTabela(trabalho)->executa(ctx);
    }, {}};
    executaPasso(fase(1), junta1, flag, modo, banco, c);
    if (flag != 0)
        return;

    // The request slips live in another database, so both table names are qualified with it; the
    // same name serves the gathering here and the writing back further down.
    const QString reqEspelho = c.tableName(rq::estado().NomeBancodeDados_Requerimento.trimmed(), "espelho_conta");
    const QString reqRequerimento = c.tableName(rq::estado().NomeBancodeDados_Requerimento.trimmed(), "REQUERIMENTO");
    // Bills, active-debt guides, carried-over bills and notices, request slips: in this order.
    const QString fontes[][2] = {
        {"SELECT 0 AS Tipo, 0 AS Indice, cod_ligacao, Data_ref, dt_emissao, dt_venc, valor_conta FROM espelho_conta "
         "WHERE situacao = '0'",
         "g.cod_ligacao, g.Data_ref"},
        {"SELECT TipoCta, Indice, Cod_ligacao, Data_proc, Dt_Emissao, Dt_Venc, Valor FROM DA_ESPELHO_CONTA "
         "WHERE Situacao IN ('0', '1')",
         "g.Cod_ligacao, g.Data_proc, g.TipoCta, g.Indice"},
        {"SELECT tipo, indice, cod_ligacao, data_proc, Dt_Emissao, dt_venc, vr_contaarraste FROM CONTAARRASTE "
         "WHERE situacao = '0' AND tipo IN (0, 1, 6)",
         "g.cod_ligacao, g.data_proc, g.tipo, g.indice"},
        {"SELECT e.tipo, e.indice, e.num_requerimento, e.data_ref_requerimento, r.data_requerimento, e.dt_venc, e.valor FROM " +
             reqEspelho + " e INNER JOIN " + reqRequerimento +
             " r ON e.num_requerimento = r.num_requerimento AND e.data_ref_requerimento = r.data_ref_requerimento",
         "g.num_requerimento, g.data_ref_requerimento, g.tipo, g.indice"}};
    Corpo junta2;
    // One instruction for each source, in array order, because every source is numbered after the
    // highest IndiceT left by those before it. Changing the order of the array changes the numbers
    // the slips get.
    for (const auto &f : fontes)
        junta2.instrucoes << Instrucao{[&c, f] { junta(c, f[0], f[1]); }, {}};
    executaPasso(fase(2), junta2, flag, modo, banco, c);
    if (flag != 0)
        return;

    int n = 0;
    Corpo conta;
    // The count must come first: numera receives n when its lambda runs, and n decides between
    // plain numbering and monthly runs.
    conta.instrucoes << Instrucao{[&] { n = c.scalar("SELECT COUNT(*) FROM temp_GuiaCodBarras", {}, 0).toInt(); }, {}}
                     << Instrucao{[&] { numera(c, p, n); }, {}};
    executaPasso(fase(3), conta, flag, modo, banco, c);
    if (flag != 0)
        return;

    // With no open slip there is nothing to write back, and the counter must stay as it is: MAX
    // over an empty work table would give NULL. The work table is still dropped and the step still
    // marked as done.
    if (n > 0) {
        const QString numero = "TRIM(t.NossoNumero)";
        Corpo grava;
        auto escreve = [&](const QString &tabela, const QString &junta) {
            // The UPDATE with a FROM clause joins each source row to its gathered slip; rows
            // without a match keep their GuiaCodBarras. The conditions on Tipo and Indice in the
            // calls below send each number back to the table it was gathered from.
            grava.instrucoes << instrucao(c, "UPDATE " + tabela + " AS e SET GuiaCodBarras = TRIM(t.NossoNumero) FROM "
                                                 "temp_GuiaCodBarras t WHERE " + junta);
        };
        escreve("espelho_conta", "t.Num_guia = e.cod_ligacao AND t.Data_ref = e.data_ref AND t.Indice = 0 AND t.Tipo = 0");
        // Only types 3 and 4 get their number written back here, although the gathering takes
        // every TipoCta in the open situations.
        escreve("DA_ESPELHO_CONTA", "t.Num_guia = e.cod_ligacao AND t.Data_ref = e.Data_proc AND t.Tipo = e.TipoCta AND "
                                    "t.Indice = e.Indice AND t.Tipo IN (3, 4)");
        // Type 0 is shared with the ordinary bills, which were gathered with Indice 0. Asking for
        // an Indice above 0 keeps an ordinary bill's number out of the carried-over rows.
        escreve("CONTAARRASTE", "t.Num_guia = e.cod_ligacao AND t.Data_ref = e.Data_proc AND t.Tipo = e.Tipo AND "
                                "t.Indice = e.Indice AND ((t.Tipo = 0 AND t.Indice > 0) OR t.Tipo IN (1, 6))");
        escreve(reqEspelho, "t.Num_guia = e.num_requerimento AND t.Data_ref = e.data_ref_requerimento AND t.Indice = e.indice "
                            "AND t.Tipo = e.tipo AND t.Tipo = 5");
        executaPasso(fase(5), grava, flag, modo, banco, c);
        if (flag != 0)
            return;
        Corpo registra;
        // The order of the three matters. Rows enter in numbering order and with the type of their
        // source; type 6 becomes 0 only here, after the write-back to CONTAARRASTE has matched on
        // 6. The counter then takes the highest position and month p, so that later numbers go on
        // from there.
        registra.instrucoes
            << instrucao(c, "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, TipoEnvio, Data_ref, DataEmissao, "
                            "DataVencimento, ValorGuia, GuiaCodBarras) SELECT Tipo, Indice, Num_guia, 1, Data_ref, DataEmissao, "
                            "DataVencimento, ValorGuia, NossoNumero FROM temp_GuiaCodBarras ORDER BY IndiceT")
            << instrucao(c, "UPDATE GuiasComRegistro SET Tipo = 0 WHERE Tipo = 6")
            << instrucao(c, "UPDATE sequencial_contas SET sequencial = (SELECT MAX(IndiceT) FROM temp_GuiaCodBarras), "
                            "data_ref = ?", {p});
        executaPasso(fase(8), registra, flag, modo, banco, c);
        if (flag != 0)
            return;
    }
    Corpo apaga;
    apaga.instrucoes << instrucao(c, "DROP TABLE temp_GuiaCodBarras");
    executaPasso({"cc6000_CriaTabela_temp_GuiaCodBarras", {}, {}, L}, apaga, flag, modo, banco, c);
    if (flag != 0)
        return;

    // From here on a failure is passed over quietly.
    Corpo fim;
    for (const char *t : {"Espelho_conta", "DA_Espelho_conta", "CONTAARRASTE"})
        fim.instrucoes << instrucao(indiceGuia(t), ctx);
    // Written after the indexes are asked for. Once it is not blank, the test at the top of the
    // method ends later runs at once.
    fim.instrucoes << Instrucao{[] { grava("CONTROLE_INDEX", 1, "S"); }, {}};
    executaPasso({"cc6000_CriaTabela_temp_GuiaCodBarras", {}, {}, L, {}, Tratador::SegueSemCaixa}, fim, flag, modo, banco, c);
}

// ------------------------------------------------------ engine check

// The database engine the block's objects need; no answer lets an older one through.
void verificaMotor(int &flag, int modo, const QString &banco)
{
    const QString L = QString::fromUtf8("Erro na verificação da versão do servidor de banco de dados (Versão 6.0.00). ");
    db::Connection &c = cc();
    QString versao;
    Corpo corpo;
    corpo.instrucoes << Instrucao{[&] {
        // The two engines report in different forms, a plain number such as "120005" or a dotted
        // text such as "3.40.1", and motorAceito knows how to read each.
        versao = c.scalar(c.backend() == db::Backend::PostgreSQL ? "SHOW server_version_num" : "SELECT sqlite_version()").toString();
    }, {}};
    executaPasso({"cc6000_VerificaCompatibilidadeBD", {}, {}, L}, corpo, flag, modo, banco, c);
    // A failed query already has its own report and leaves flag set, so the box below appears only
    // for a version that was read and found too old.
    if (flag != 0 || motorAceito(c.backend(), versao))
        return;
    const bool pg = c.backend() == db::Backend::PostgreSQL;
    caixa::MsgBox(QString::fromUtf8("Atenção...!\r\n\r\nO servidor de banco de dados (%1 %2) é anterior ao exigido por esta "
                                    "versão do sistema (%3).\r\nAtualize o servidor antes de converter a base de dados.")
                      .arg(pg ? "PostgreSQL" : "SQLite", versao, pg ? "PostgreSQL 12" : "SQLite 3.35"),
                  caixa::Critico, QString::fromUtf8("Conversão"));
    // Any value other than 0 is what the steps here stop on; the user's answer to the box plays no
    // part.
    flag = 2;
}

} // namespace

bool motorAceito(db::Backend b, const QString &versao)
{
    if (b == db::Backend::PostgreSQL)
        return versao.trimmed().toInt() >= 120000;
    // The parts are compared as numbers, not as text: "3.7.17" gives 7, which is below 35,
    // although as text "7" would come after "35". A missing or unreadable part counts as 0, so an
    // empty answer is refused on both engines.
    const QStringList p = versao.trimmed().split('.');
    const int maior = p.value(0).toInt(), menor = p.value(1).toInt();
    return maior > 3 || (maior == 3 && menor >= 35);
}

namespace teste {
void defineLimiteNumeracao(int limite) { gLimite = limite; }
} // namespace teste

void etapasGuias6000(QHash<QString, Etapa> &r)
{
    // The keys repeat the names inside each Passo, and the two must be kept alike by hand. The
    // order of insertion says nothing about the order of running, as a QHash keeps none.
    r.insert("cc6000_CriaTabela_CedenteRegistros", cedenteRegistros);
    r.insert("cc6000_CriaTabela_ArqGuiasComRegistro", arqGuiasComRegistro);
    r.insert("cc6000_CriaTabelas_GuiasComRegistro", guiasComRegistro);
    r.insert("cc6000_CriaTabelas_sequencial_contas", sequencialContas);
    r.insert("cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro", chaveGuiasComRegistro);
    r.insert("cc6000_SubstituiTriggers_TGR_SEQCONTA", substituiGatilhos);
    r.insert("cc6000_RecriaTriggers_TGR_SEQCONTA_2", recriaGatilhos);
    r.insert("cc6000_CriaTabela_temp_GuiaCodBarras", primeiroRegistro);
    r.insert("cc6000_VerificaCompatibilidadeBD", verificaMotor);
}

// Gives the same schema work as the steps above, but as operations and in three parts, so that the
// block can place its other work between them. The triggers and the numbering of slips change no
// declared table and are not included.
QVector<Op> opsGuias6000(int parte)
{
    switch (parte) {
    case 0: // first of the block
        // GuiasComRegistro is declared in its first form, as its step creates it, so that the
        // rebuild in the last part starts from the right columns and key.
        return {tabelaRegistrada("CedenteRegistros"), tabelaRegistrada("ArqGuiasComRegistro"), tabelaGuiasInicial(),
                tabelaRegistrada("GUIASCOMREGISTRO_HIST")};
    case 1: // the counter, then the first registration's indexes
        return {tabelaRegistrada("sequencial_contas"), tabelaRegistrada("sequencial_contas_grade"),
                criaIndice("Espelho_conta", {"Idx_GuiaCodBarras", {"GuiaCodBarras"}}),
                criaIndice("DA_Espelho_conta", {"Idx_GuiaCodBarras", {"GuiaCodBarras"}}),
                criaIndice("CONTAARRASTE", {"Idx_GuiaCodBarras", {"GuiaCodBarras"}})};
    default: // the identity key, near the end
        return {chaveGuias()};
    }
}

} // namespace upgrade
