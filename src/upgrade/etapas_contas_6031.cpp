// Steps of block 6.0.31 (some also in 6.0.30): payment places, guide type and
// index columns, card machines, support queue and log, menu rows and
// settings, seals and the remaining tables and columns, PIX columns, the
// integration API and court-protocol tables; and the last block of our own.
#include "upgrade/etapas_contas_603.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/validacao.h"
#include "schema/tabelas.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_50_dobra.h"
#include "upgrade/nao_nulas.h"
#include "upgrade/sondas.h"
#include "upgrade/validacao.h"

#include <QRegularExpression>
#include <algorithm>

namespace upgrade {

namespace {

// Defines this block's upgrade steps in two forms: functions that run against the open database,
// and lists of Op values that describe the schema and row changes. A running step gathers Parte603
// values, each with a done test, a caption and instructions, and hands them to executa603 with the
// flag, mode and database name. etapasContas6031 files the functions by step name and
// opsContas6031 answers by the same names, so a change to one form usually needs its twin. Both
// read names, types and rows from the registered schema. objetosProprios, blocoContasProprio and
// diferencasProprias do the same for the block's own objects, from shared tables.
bool existeTabela(const QString &t) { return cc().tableExists(t); }
bool existeCampo(const QString &t, const QString &c) { return rq::Existe_CampoCC(t, c, "U"); }


// The table missing or the column there, in one question to the catalogue
// (a step of PIX columns asks it for each column at every upgrade).
bool semTabelaOuComCampo(const QString &tabela, const QString &coluna)
{
    if (cc().backend() == db::Backend::SQLite)
        return cc().scalar("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                           "AND lower(name) = lower(?)) OR EXISTS (SELECT 1 FROM pragma_table_info(?, 'main') "
                           "WHERE lower(name) = lower(?))",
                           {tabela, tabela, coluna})
            .isValid();
    // Binding the schema keeps a table of the same name in another schema from counting. Here only
    // the argument is lowered, not the stored name, which matches names PostgreSQL folded to lower
    // case when they were created unquoted. The BASE TABLE condition means that a name held only
    // by a view answers as a missing table.
    const QString esquema = esquemaDe(cc());
    return cc().scalar("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM information_schema.tables WHERE table_schema = ? "
                       "AND table_name = lower(?) AND table_type = 'BASE TABLE') OR EXISTS (SELECT 1 FROM "
                       "information_schema.columns WHERE table_schema = ? AND table_name = lower(?) "
                       "AND column_name = lower(?))",
                       {esquema, tabela, esquema, tabela, coluna})
        .isValid();
}

// A part that adds one column where it is missing.
Parte603 parteColuna(const QString &legenda, const QString &tabela, const QString &coluna, Contexto &ctx,
                     const Preenchimento &p = Preenchimento::padrao(), QVector<std::function<void()>> depois = {})
{
    // The operation is built once, when the part is built, and copied into the instruction, while
    // ctx is held by reference. The caller's Contexto therefore has to live until executa603 has
    // returned; each caller here keeps it as a local of the function that makes that call.
    const Op op = novaColuna(tabela, coluna, p);
    // A missing table makes this test true as well, so a column of a table the database does not
    // have counts as done instead of making the step fail on ALTER TABLE.
    Parte603 parte{[tabela, coluna] { return semTabelaOuComCampo(tabela, coluna); }, legenda,
                   {[op, &ctx] { op->executa(ctx); }}};
    // The follow-up statements belong to the same part as the new column and come after it, so
    // they can use the column and are tied to its being new. A database that already has the
    // column does not have its data filled again.
    parte.instrucoes << depois;
    return parte;
}

Parte603 parteTabela(const QString &legenda, const schema::Tabela &t, Contexto &ctx)
{
    return parteOp(legenda, criaTabela(t), ctx);
}

const schema::Linha &configuracaoDeclarada(const char *tela, int indice)
{
    // The registered row is found by its full key of system, screen and index. Callers read the
    // declared default with iniciais.front(), so the first initial value of such a row has to stay
    // the setting's value.
    return linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString(tela)}, {"Indice", indice}});
}

// -------------------------------------------------- payment places

const char *const kTabelasLocal[] = {"ESPELHO_CONTA", "contaspagas", "DA_ESPELHO_CONTA"};

// The table as it stood before the channel column. It has to be created in this form: made with
// the column, it would satisfy the done test of the channel part in locais, and the places that
// part inserts would be left out.
schema::Tabela localInicial() { return tabelaInicial("Local_ArrecadPagto", {"FormaArrecadacaoFebraban"}); }

QVector<Op> opsLocais()
{
    // The model form of locais. It reaches the same columns but seeds all the declared places at
    // once after the channel column, since the split in two sets matters only on a database that
    // may already hold one of them.
    QVector<Op> ops;
    for (const char *t : kTabelasLocal)
        ops << novaColuna(t, "CodLocal_arrecadPagto");
    return ops << criaTabela(localInicial()) << novaColuna("Local_ArrecadPagto", "FormaArrecadacaoFebraban")
               << semeiaDeclaradas(linhasDeclaradas("Local_ArrecadPagto"));
}

void insereLocal(const schema::Linha &l, bool comForma)
{
    // The column list and the binds grow in step, the key first and then the initial values, so
    // each value stays under its column. FormaArrecadacaoFebraban is skipped when comForma is
    // false, because the table does not have that column yet. With three columns the repeat count
    // is 2 and the text ends in VALUES (?, ?, ?).
    QStringList colunas{"CodLocal_arrecadPagto"};
    db::Binds v{l.chave.front().second};
    for (const auto &p : l.iniciais)
        if (comForma || p.first != "FormaArrecadacaoFebraban") {
            colunas << p.first;
            v << p.second;
        }
    cc().exec("INSERT INTO Local_ArrecadPagto (" + colunas.join(", ") + ") VALUES (?" + QString(", ?").repeated(colunas.size() - 1) + ")",
              v);
}

// The places come in two sets: the first seven with the table, the other
// eleven with the channel column (a table that has the column gets none).
void locais(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Parte603> partes;
    // Matched by position to kTabelasLocal: caption i belongs to table i. A table added to one
    // array needs its entry in the other and a new bound in the loop below.
    const QString legendas[] = {" - Criando campo na tab. ESPELHO_CONTA", " - Criando campo na tab. CONTASPAGAS",
                                " - Criando campo na tab. DA_ESPELHO_CONTA"};
    for (int i = 0; i < 3; ++i)
        partes << parteColuna(legendas[i], kTabelasLocal[i], "CodLocal_arrecadPagto", ctx);
    const QVector<schema::Linha> linhas = linhasDeclaradas("Local_ArrecadPagto");
    Parte603 tabela{[] { return existeTabela("Local_ArrecadPagto"); }, " - Criando tabela Local_ArrecadPagto",
                    {[&ctx] { criaTabela(localInicial())->executa(ctx); }}};
    // The places up to code 7 are instructions of the table's own part, so they go in only where
    // the table has just been made. Code 7 is inserted here without a channel; code 8 waits for
    // the part below, which gives it one.
    for (const schema::Linha &l : linhas)
        if (l.chave.front().second.toInt() <= 7)
            tabela.instrucoes << [l] { insereLocal(l, false); };
    partes << tabela;
    // The UPDATE stands between the new column and the inserts below, and that order matters. Rows
    // already there take their own code as channel, so code 3 gets the text 3, while the places
    // above 7 arrive afterwards with the channel the registry declares. Run last, the UPDATE would
    // overwrite those declared channels.
    Parte603 forma = parteColuna(" - Criando campo na tab. Local_ArrecadPagto", "Local_ArrecadPagto", "FormaArrecadacaoFebraban", ctx,
                                 Preenchimento::padrao(),
                                 {[] { cc().exec("UPDATE Local_ArrecadPagto SET FormaArrecadacaoFebraban = CAST(CodLocal_arrecadPagto AS VARCHAR(2))"); }});
    for (const schema::Linha &l : linhas)
        if (l.chave.front().second.toInt() > 7)
            forma.instrucoes << [l] { insereLocal(l, true); };
    partes << forma;
    executa603(rotulosFixos("cc6031_CriaCampos_CodLocal_arrecadPagto", "6.0.31 ", "Erro na criação de campo da tab. ESPELHO_CONTA (Versão 6.0.31). "),
               partes, flag, modo, banco);
}

// ------------------------------------------------ guide type and index

struct ColunasGuia {
    const char *tabela, *mes, *indice;
};

// The pair of columns is spelled differently from table to table. The first four rows use
// tipo_conta and indice_conta; the others use a GuiaAvulsa date column and a GuiaAvulsa index
// column. The field mes therefore holds a type column in the first four rows and a date column in
// the rest.
const ColunasGuia kColunasGuia[] = {
    {"ESPELHO_CONTA", "tipo_conta", "indice_conta"},   {"FATURAMENTO", "tipo_conta", "indice_conta"},
    {"ESTORNO", "tipo_conta", "indice_conta"},         {"INCLUSAO", "tipo_conta", "indice_conta"},
    {"PARCELAMENTO_GUIAS", "Data_proc_GuiaAvulsa", "Indice_GuiaAvulsa"},
    {"LEITURA_E_OUTROS", "data_ref_GuiaAvulsa", "indice_GuiaAvulsa"},
    {"DUPLICIDADEDEV", "Data_proc_GuiaAvulsa", "Indice_GuiaAvulsa"},
    {"MULTA_DIARIA", "Data_proc_GuiaAvulsa", "Indice_GuiaAvulsa"},
    {"JUROSMORA", "Data_proc_GuiaAvulsa", "Indice_GuiaAvulsa"},
    {"CORRECAO", "Data_proc_GuiaAvulsa", "Indice_GuiaAvulsa"},
};

// The keys as they were before the type and index columns joined them, given to defineChave as the
// former key. FATURAMENTO has its own list because its key also carries the service.
const QStringList kChaveEspelhoAntes{"cod_ligacao", "data_ref"};
const QStringList kChaveFaturamentoAntes{"cod_ligacao", "data_ref", "cod_servico"};

// A table the registry declares with these two columns alone came before
// them: the columns are its own.
bool soColunasGuia(const ColunasGuia &g) { return registrada(g.tabela).colunas.size() <= 2; }

QVector<Op> opsGuias()
{
    // The model form of the column part of tipoIndiceGuias. A table that consists of the two
    // columns alone is passed over, since it was created with them and adding them again would be
    // a duplicate. For ESPELHO_CONTA and FATURAMENTO the key is redefined only after the two
    // columns, because the new key contains them.
    QVector<Op> ops;
    for (const ColunasGuia &g : kColunasGuia) {
        if (soColunasGuia(g))
            continue;
        ops << novaColuna(g.tabela, g.mes) << novaColuna(g.tabela, g.indice);
        if (QString(g.tabela) == "ESPELHO_CONTA")
            ops << defineChave("ESPELHO_CONTA", registrada("ESPELHO_CONTA").chave, kChaveEspelhoAntes);
        if (QString(g.tabela) == "FATURAMENTO")
            ops << defineChave("FATURAMENTO", registrada("FATURAMENTO").chave, kChaveFaturamentoAntes);
    }
    return ops;
}

Parte603 parteMenu(const schema::Linha &l, const QString &legenda)
{
    return {[l] {
                QStringList w{"Sistema = ?"};
                // The first column of the registered key has to be Sistema, because its value is
                // bound here to the condition written just above.
                db::Binds b{l.chave.front().second};
                // The place alone is asked: the levels the entry names.
                for (const auto &p : l.valores)
                    if ((p.first == "Item" || p.first.startsWith("SubItem")) && p.second.toInt() != 0) {
                        // Only levels other than 0 become conditions, each with its bind. An entry
                        // with Item 3, one SubItem at 2 and another at 0 asks for the system, 3
                        // and 2, so the row found may hold anything in the level left out. The
                        // name of the menu is not asked either: a place already taken counts as
                        // done.
                        w << p.first + " = ?";
                        b << p.second;
                    }
                return cc().scalar("SELECT 1 FROM menus WHERE " + w.join(" AND "), b).isValid();
            },
            legenda, {[l] { escreveLinha(cc(), l); }}};
}

const schema::Linha &menuDeclarado(const char *sistema, const char *nome)
{
    return linhaDeclarada("menus", {{"Sistema", QString(sistema)}, {"NomeMenu", QString(nome)}});
}

// The columns go in on every database, and the keys that hold them are
// made as the current schema has them (a fresh installation's keys).
void tipoIndiceGuias(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // ESPELHO_CONTA.tipo_conta stands for the whole set: where it exists, none of the ten tables
    // is looked at. Where it does not, each column still goes through seFalta, because a table can
    // have its pair already, for instance one created after the columns were introduced.
    Parte603 colunas{[] { return existeCampo("ESPELHO_CONTA", "tipo_conta"); },
                     " - Criando campos Tipo e Indice em tabelas com referência de Guias", {}};
    for (const ColunasGuia &g : kColunasGuia) {
        for (const char *c : {g.mes, g.indice}) {
            const Op op = novaColuna(g.tabela, c);
            colunas.instrucoes << [op, &ctx] { seFalta(op, ctx); };
        }
        // The key instruction is queued right after the two columns of the same table, which it
        // needs. The operation is built when the instruction runs, and jaFeita is asked first so
        // that a key already in its new form is not made again.
        const QString t = g.tabela;
        if (t == "ESPELHO_CONTA" || t == "FATURAMENTO")
            colunas.instrucoes << [t, &ctx] {
                const Op op = defineChave(t, registrada(t).chave, t == "FATURAMENTO" ? kChaveFaturamentoAntes : kChaveEspelhoAntes);
                if (!op->jaFeita(ctx))
                    op->executa(ctx);
            };
    }
    Rotulos603 r = rotulosFixos("cc6031_CriaCampos_TipoIndiceGuias", "6.0.31", "Erro na criação de campos para a opção Gerar Guia Avulsa (Versão 6.0.31). ");
    executa603(r, {colunas}, flag, modo, banco);
    // The menu entries wait for the columns: a flag left non-zero by the first call ends the step
    // here, so the option does not appear over tables that may lack what it needs.
    if (flag != 0)
        return;
    // The same labels serve both calls, and only the version text changes between them, by its
    // closing blank.
    r.versao = "6.0.31 ";
    executa603(r,
               {parteMenu(menuDeclarado("Contas", "mnuGerarGuiaAvulsa"), " - Criando menu GERAR GUIA AVULSA"),
                parteMenu(menuDeclarado("AtendimentoPub", "mnuGerarGuiaAvulsa"), {})},
               flag, modo, banco);
}

// ------------------------------------------------------------ menus

struct MenuEtapa {
    const char *etapa, *sistema, *nome, *versao, *legenda, *L;
    bool processo;
};

// Each row becomes one step through etapaMenu, and opsContas6031 walks the same table for the
// model, so a new menu step needs only a row here and its declaration in the registry, found by
// system and name.
const MenuEtapa kMenus[] = {
    {"cc6030_CriaMenu_MnuleituraComImpContaMonitoramento", "Contas", "MnuleituraComImpContaMonitoramento", "6.0.30 ",
     " - Criando menu MONITORAMENTO DE GRADES", "Erro na criação do menu de Monitoramento de Grades (Versão 6.0.30). ", false},
    {"cc6030_CriaMenu_mnuCadGrupoPorOp", "Requerimento", "mnuCadGrupoPorOp", "6.0.30 ",
     " - Criando menu CADASTRAMENTO DE OPERADORES POR GRUPO DE IMPRESSÃO",
     "Erro na criação do menu Cadastro de Grupo de Operador (Versão 6.0.30). ", false},
    {"cc6031_CriaMenu_mnuDARevisaoServicos", "DividaAtiva", "mnuDARevisaoServicos", "6.0.31 ",
     " - Criando menu REVISÃO DE SERVIÇOS DA", "Erro na criação do menu de Revisão de serviços em DA (Versão 6.0.31). ", false},
    {"cc7007_CriandoMenu_LacreHidrometro", "Contas", "mnuLacreHd", "6.0.31 ", "Incluindo menu 'Lacre Hidrômetro", "6.0.31", true},
};

Etapa etapaMenu(const MenuEtapa &m)
{
    // The entry is copied into the step; its pointers lead to literals, so they hold for as long
    // as the program runs. The menu row is looked up when the step runs, not when it is
    // registered, so a name missing from the registry shows up only then.
    return [m](int &flag, int modo, const QString &banco) {
        // The flag processo chooses which label maker gets the texts, and with it the meaning of
        // the last one: an error message in the three rows for rotulosFixos, a bare version in the
        // row for rotulosProcesso.
        const Rotulos603 r = m.processo ? rotulosProcesso(m.etapa, m.versao, m.L) : rotulosFixos(m.etapa, m.versao, m.L);
        executa603(r, {parteMenu(menuDeclarado(m.sistema, m.nome), QString::fromUtf8(m.legenda))}, flag, modo, banco);
    };
}

// ---------------------------------------------------------- settings

QString cidadeControle()
{
    // The parameter row with the lowest code decides, so the answer stays the same when Controle
    // holds several. The text is trimmed and put in upper case because valor281 compares it with
    // list entries treated the same way. No row gives an empty text.
    const db::Rows r = cc().query("SELECT Cidade FROM Controle ORDER BY cod_controle LIMIT 1");
    return r.isEmpty() ? QString() : r.front().textAt(0).trimmed().toUpper();
}

// Setting 281: "01 - " or "02 - " and the city for the two installations the
// setting INSTALACAO 281 names (cities separated by ";"), "NÃO" elsewhere.
QString valor281()
{
    const QString cidade = cidadeControle();
    const QStringList lista = le("INSTALACAO", 281).split(';');
    // At most two entries are compared, so a third city in the list has no effect. With the list
    // Alfa;Beta and the city BETA, the match is at i = 1 and the value is 02 - BETA. The test for
    // an empty city is needed because splitting an empty setting gives one empty entry, which
    // would otherwise match a missing city as installation 01.
    for (int i = 0; i < qMin(2, int(lista.size())); ++i)
        if (!cidade.isEmpty() && lista[i].trimmed().toUpper() == cidade)
            return QString("%1 - %2").arg(i + 1, 2, 10, QChar('0')).arg(cidade);
    // Every other case ends here, with the declared default: a city not in the list, an empty list
    // or no parameter row.
    return configuracaoDeclarada("CONTROLE", 281).iniciais.front().second.toString();
}

void controle281(int &flag, int modo, const QString &banco)
{
    executa603(rotulosFixos("cc6031_ConfiguraControleTelas281", "", "Erro no ajuste da parametrização do sistema (Versão 6.0.31). ",
                    "Erro ajuste da parametrização do sistema (Versão 6.0.31). "),
               {{[] {
                     // The test asks whether the row exists, not whether it has a value, so a
                     // setting an installation left blank is not computed again.
                     // qtdeMinFatReligacao below does the opposite and fills a blank value.
                     return cc().scalar("SELECT 1 FROM ControleTelas WHERE tela = 'CONTROLE' AND Indice = 281 AND Sistema = ?",
                                        {sistemaContas()})
                         .isValid();
                 },
                 {},
                 {[] {
                     rq::LeGrava_ControleTelas(true, sistemaContas(), "CONTROLE", 281, valor281(), "Liberar ajuste guias na baixa", "48",
                                               "001");
                 }}}},
               flag, modo, banco);
}

// The days before a new connection is billed for a reconnection, as two
// digits at least; no parameter row (or an empty value) gives "00".
QString qtdeMinFat()
{
    const db::Rows r = cc().query("SELECT QtdeMinFatLigNova FROM Controle ORDER BY cod_controle LIMIT 1");
    // A missing row and a NULL both take the default the registry declares, so the fallback is
    // kept in one place and the model, which seeds the same declared row, agrees with it.
    if (r.isEmpty() || r.front().isNull("QtdeMinFatLigNova"))
        return configuracaoDeclarada("QtdeMinFatReligacao", 1).iniciais.front().second.toString();
    // The width is a minimum, not a limit: 5 becomes 05, while 120 stays 120.
    return QString("%1").arg(r.front().value("QtdeMinFatLigNova").toLongLong(), 2, 10, QChar('0'));
}

void qtdeMinFatReligacao(int &flag, int modo, const QString &banco)
{
    // Here an empty value counts as not done, whether the row is missing or blank, so the step
    // writes the setting in both cases.
    executa603(rotulosProcesso("cc7007_config_QtdeMinFatReligacao", "", "7.0.07"),
               {{[] { return !le("QtdeMinFatReligacao", 1).isEmpty(); },
                 {},
                 {[] {
                     rq::LeGrava_ControleTelas(true, sistemaContas(), "QtdeMinFatReligacao", 1, qtdeMinFat(), "Qtd dias faturar religacao",
                                               "48", "001");
                 }}}},
               flag, modo, banco);
}

// A copy of the model service (setting 3) for the instalments of remaining
// debts, under the next code, with its own accounting code.
void servicoRestemParc()
{
    // The category A annex with the highest tipo is taken. NULLS LAST is needed because PostgreSQL
    // puts NULL first in a descending order, and an annex without tipo would win. With no annex at
    // all there is no code to build, and the exception leaves the function before anything is
    // written.
    const db::Rows anexo = cc().query("SELECT Cod_contabil FROM anexo WHERE categ = 'A' ORDER BY tipo DESC NULLS LAST LIMIT 1");
    if (anexo.isEmpty())
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Não há anexo de categoria A."));
    // The new accounting code is the annex's code behind the prefix 96, so an annex with 12 gives
    // 9612.
    const QString contabil = "96" + anexo.front().textAt(0).trimmed();
    // This table is addressed through the name of the requests database, not by its bare name. The
    // row is looked for before the insert, so a code already there is used as it is and not
    // duplicated. A new one takes the code itself as its description.
    const QString tabela = cc().tableName(rq::estado().NomePadrao_Requerimento, "cod_contabil");
    if (!cc().scalar("SELECT 1 FROM " + tabela + " WHERE cod_contabil = ?", {contabil}).isValid())
        cc().exec("INSERT INTO " + tabela + " (Cod_contabil, Descricao, CodCateg, cod_reduzido) VALUES (?, ?, '', '')", {contabil, contabil});
    // The next code is the highest plus one; COALESCE makes an empty table start from 0 instead of
    // giving NULL.
    const qint64 codigo = cc().scalar("SELECT COALESCE(MAX(cod_servico), 0) FROM servico").toLongLong() + 1;
    const QString modelo = le("CONTROLE", 3).trimmed();
    // The copy takes its flags from the model row, but percentages and the fixed value start at 0
    // and the accounting code is the one built above. The name loses its last character and gains
    // a full stop, so DEBITOS becomes DEBITO. with the stop included. The length condition
    // excludes a blank name, which would give SUBSTR a length of -1.
    const int n = cc().exec(
        "INSERT INTO servico (cod_servico, nome_servico, incide_multa, incide_correcao, incide_jurosmora, tributado, SujeitoDivAtiva, "
        "cod_contabil, cod_servicoDA, perc_agua, perc_esgo, vl_fixo, sujeitoParcelamento, SujeitoCorte, GrupoRelatContab, "
        "ServicoAgregadoAgua, ExibirRedutor) "
        "SELECT ?, SUBSTR(TRIM(nome_servico), 1, LENGTH(TRIM(nome_servico)) - 1) || '.', incide_multa, incide_correcao, "
        "incide_jurosmora, tributado, SujeitoDivAtiva, ?, cod_servicoDA, 0, 0, 0, sujeitoParcelamento, SujeitoCorte, GrupoRelatContab, "
        "ServicoAgregadoAgua, ExibirRedutor FROM servico WHERE cod_servico = ? AND LENGTH(TRIM(nome_servico)) > 0",
        {codigo, contabil, modelo.toLongLong()});
    // INSERT from SELECT reports no failure when the model is not found; it just inserts nothing.
    // The count is what reveals a wrong or nameless model, and the exception comes before the
    // setting is written, so CONTROLEparc does not point to a service that was not made.
    if (n != 1)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O serviço modelo %1 não existe ou não tem nome.").arg(modelo));
    // Written last, because servRestemParc reads this setting as the sign that the service exists.
    // Once it holds a code, a further upgrade does not make a second copy.
    grava("CONTROLEparc", 1, QString::number(codigo));
}

void servRestemParc(int &flag, int modo, const QString &banco)
{
    const QString b = banco;
    Rotulos603 r = rotulosFixos("cc6031_CriaServRestemParc", "", "Erro na função 'cc6031_CriaServRestemParc' (Versão 6.0.31). ");
    r.repete = true;
    // Three situations count as done: a database that is not the main one, a service already
    // recorded in CONTROLEparc, and no model service in setting 3 of CONTROLE. The last one makes
    // the step pass quietly on installations that never chose a model, where servicoRestemParc
    // would throw.
    executa603(r,
               {{[b] { return !bancoPrincipal(b) || !le("CONTROLEparc", 1).isEmpty() || le("CONTROLE", 3).trimmed().isEmpty(); },
                 {},
                 {servicoRestemParc}}},
               flag, modo, banco);
}

// --------------------------------------------------- small tables

QVector<Op> opsTabelas(const QStringList &nomes)
{
    QVector<Op> ops;
    for (const QString &n : nomes)
        ops << criaTabela(registrada(n));
    return ops;
}

Etapa etapaTabela(Rotulos603 r, QString nome, QString legenda)
{
    // The labels, name and caption are copied into the step because it runs long after the
    // registering call has ended. Contexto is made anew at each run, for the database given then.
    return [r, nome, legenda](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        executa603(r, {parteTabela(legenda, registrada(nome), ctx)}, flag, modo, banco);
    };
}

struct ColunaEtapa {
    const char *tabela, *coluna, *legenda;
};

Etapa etapaColunas(Rotulos603 r, QVector<ColunaEtapa> cols, QVector<Preenchimento> enchimentos = {})
{
    return [r, cols, enchimentos](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        QVector<Parte603> partes;
        // Fillings are matched to columns by position, and a column past the end of the list takes
        // the default one: two columns with one filling leave the second on padrao(). A filling
        // meant for the second column therefore needs one for the first as well.
        for (int i = 0; i < cols.size(); ++i)
            partes << parteColuna(QString::fromUtf8(cols[i].legenda), cols[i].tabela, cols[i].coluna, ctx,
                                  i < enchimentos.size() ? enchimentos[i] : Preenchimento::padrao());
        executa603(r, partes, flag, modo, banco);
    };
}

QVector<Op> opsColunas(const QVector<ColunaEtapa> &cols, const QVector<Preenchimento> &enchimentos = {})
{
    // The model twin of etapaColunas, with the same rule for a short list of fillings. The
    // captions are not read here, which is why opsContas6031 passes them empty.
    QVector<Op> ops;
    for (int i = 0; i < cols.size(); ++i)
        ops << novaColuna(cols[i].tabela, cols[i].coluna, i < enchimentos.size() ? enchimentos[i] : Preenchimento::padrao());
    return ops;
}

// ------------------------------------------------------------- PIX

struct Pix {
    const char *etapa, *tabela, *coluna;
};

// The first three rows do more than add a column: etapaPix compares their step names to attach the
// view, the receiver settings and the txID default. Renaming one of them here without changing
// those comparisons would leave the column and quietly lose the rest.
const Pix kPix[] = {
    {"cc7001_Cria_imgQRCode_ESPELHO_CONTA", "ESPELHO_CONTA", "imgQRCode"},
    {"cc7001_Cria_InfoAdicPIX_ESPELHO_CONTA", "ESPELHO_CONTA", "InfoAdicPIX"},
    {"cc7001_Cria_TxIDEstatico_ESPELHO_CONTA", "ESPELHO_CONTA", "TxIDEstatico"},
    {"cc7001_Cria_imgQRCode_CONTAARRASTE", "CONTAARRASTE", "imgQRCode"},
    {"cc7001_Cria_InfoAdicPIX_CONTAARRASTE", "CONTAARRASTE", "InfoAdicPIX"},
    {"cc7001_Cria_TxIDEstatico_CONTAARRASTE", "CONTAARRASTE", "TxIDEstatico"},
    {"cc7001_Cria_imgQRCode_DA_ESPELHO_CONTA", "DA_ESPELHO_CONTA", "imgQRCode"},
    {"cc7001_Cria_InfoAdicPIX_DA_ESPELHO_CONTA", "DA_ESPELHO_CONTA", "InfoAdicPIX"},
    {"cc7001_Cria_TxIDEstatico_DA_ESPELHO_CONTA", "DA_ESPELHO_CONTA", "TxIDEstatico"},
    {"cc7001_Cria_qrCode_ContaArraste", "ContaArraste", "qrCode"},
    {"cc7001_Cria_imgImage1_TEMPORARIO2", "TEMPORARIO2", "imgImage1"},
    {"cc7001_Cria_imgImage1_TEMPORARIO6", "TEMPORARIO6", "imgImage1"},
    {"cc7001_Cria_qrCode_DA_ESPELHO_CONTA", "DA_ESPELHO_CONTA", "qrCode"},
    {"cc7001_Cria_InfoAdicPIX_TEMPORARIO_CONTA", "TEMPORARIO_CONTA", "InfoAdicPIX"},
    {"cc7001_Cria_TxIDEstatico_TEMPORARIO_CONTA", "TEMPORARIO_CONTA", "TxIDEstatico"},
    {"cc7001_Cria_qrCode_TEMPORARIO_CONTA", "TEMPORARIO_CONTA", "qrCode"},
    {"cc7001_Cria_imgQRCode_TEMPORARIO_CONTA", "TEMPORARIO_CONTA", "imgQRCode"},
};

QStringList colunasPix(const Pix &p)
{
    // TEMPORARIO_CONTA holds two of each value, so qrCode stands for the columns qrCode_01 and
    // qrCode_02 there. Both etapaPix and opsPix take their names from here, which keeps the two
    // forms equal.
    if (QString(p.tabela) == "TEMPORARIO_CONTA")
        return {QString(p.coluna) + "_01", QString(p.coluna) + "_02"};
    return {p.coluna};
}

QVector<Op> opsPix(const Pix &p)
{
    // Only the columns are described. The settings and the view that etapaPix also handles depend
    // on the data of the installation and do not appear among these operations.
    QVector<Op> ops;
    for (const QString &c : colunasPix(p))
        ops << novaColuna(p.tabela, c, Preenchimento::nenhum());
    return ops;
}

// A blank receiver setting takes the parameter row's text, without accents,
// cut to its width (and trimmed where `apara`).
void recebedor(int indice, const char *coluna, int largura, const char *rotulo, bool apara)
{
    // A setting that already has text is left alone, whoever wrote it. This is also what lets two
    // steps call the function for the same settings: the first to find them blank fills them.
    if (!rq::LeGrava_ControleTelas(false, sistemaContas(), "CONTROLE_PIX", indice).trimmed().isEmpty())
        return;
    // A column name cannot be a bound parameter, so it goes into the text; the callers pass
    // literals, and it should stay that way.
    const db::Rows r = cc().query(QString("SELECT %1 FROM Controle WHERE cod_controle = 1").arg(coluna));
    const QString texto = r.isEmpty() ? QString() : r.front().textAt(0);
    // The order of cutting differs. With apara, the accents and outer blanks go first and the
    // width applies to what is left; without it, the raw text is cut first. For width 3, two
    // blanks followed by ABC end as ABC in the first case, while in the second only the two blanks
    // and A are kept for Remove_Acentos.
    QString v = apara ? rq::Remove_Acentos(texto, false, false).trimmed().left(largura)
                      : rq::Remove_Acentos(texto.left(largura), false, false);
    if (v.isEmpty())
        return; // nothing to write: the setting stays as it is
    rq::LeGrava_ControleTelas(true, sistemaContas(), "CONTROLE_PIX", indice, v, QString::fromUtf8(rotulo), "48", "001");
}

void padraoTxId()
{
    // A value already chosen is kept. Otherwise the first three characters of setting 1 decide: a
    // text beginning with 341 gives 2, and anything else, an empty setting included, gives 1.
    if (!rq::LeGrava_ControleTelas(false, sistemaContas(), "CONTROLE_PIX", 7).isEmpty())
        return;
    const QString bancoPix = rq::LeGrava_ControleTelas(false, sistemaContas(), "CONTROLE_PIX", 1);
    rq::LeGrava_ControleTelas(true, sistemaContas(), "CONTROLE_PIX", 7, bancoPix.left(3) == "341" ? "2" : "1",
                              QString::fromUtf8("Padrão do txID do Pix"), "48", "001");
}

Etapa etapaPix(const Pix &p)
{
    return [p](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        QVector<Parte603> partes;
        // Set by an instruction of the column part and read by the part after it, both through a
        // reference to this local, which is alive because executa603 is called below in the same
        // function. It tells a column added in this run from one that was already there.
        bool novaImg = false;
        for (const QString &c : colunasPix(p)) {
            const QString legenda = QString("Criando campo %1 na Tabela %2").arg(c, p.tabela);
            Parte603 parte = parteColuna(legenda, p.tabela, c, ctx, Preenchimento::nenhum());
            if (QString(p.etapa) == "cc7001_Cria_imgQRCode_ESPELHO_CONTA")
                parte.instrucoes << [&novaImg] { novaImg = true; };
            partes << parte;
        }
        const QString etapa = p.etapa;
        // This part has no done test, so its instructions guard themselves: the view is remade
        // only after a new column, and recebedor stops at a setting already filled. The view is
        // dropped and created again because an existing view does not pick up a column added
        // later. Where the view does not exist, none is made here.
        if (etapa == "cc7001_Cria_imgQRCode_ESPELHO_CONTA")
            partes << Parte603{{}, {},
                               {[&novaImg] {
                                    if (novaImg && cc().viewExists("VW_ESPELHO_CONTA_IMP")) {
                                        cc().exec("DROP VIEW VW_ESPELHO_CONTA_IMP");
                                        Contexto x = contexto({});
                                        criaVisao(schema::Banco::Contas, "VW_ESPELHO_CONTA_IMP")->executa(x);
                                    }
                                },
                                [] { recebedor(5, "nome_empresa", 25, "Recebedor Pix", false); },
                                [] { recebedor(6, "cidade", 15, "Cidade Recebedor Pix", false); }}};
        // Any value of setting 304 other than SIM counts as done, so the txID default and these
        // settings are left alone there. The receiver texts are the same two settings as in the
        // image column step, taken here in trimmed form.
        if (etapa == "cc7001_Cria_InfoAdicPIX_ESPELHO_CONTA")
            partes << Parte603{[] { return rq::LeGrava_ControleTelas(false, sistemaContas(), "CONTROLE", 304) != "SIM"; }, {},
                               {padraoTxId, [] { recebedor(5, "nome_empresa", 25, "Recebedor PIX", true); },
                                [] { recebedor(6, "cidade", 15, "Cidade Recebedor PIX", true); }}};
        executa603(rotulosProcesso(p.etapa, "6.0.31 ", "6.0.31"), partes, flag, modo, banco);
        // The view check is another step, found by name and run after the columns, and only if
        // they went well. The result of procuraEtapa is used without a test, so a step must be
        // registered under exactly this name.
        if (flag == 0 && etapa == "cc7001_Cria_TxIDEstatico_ESPELHO_CONTA")
            (*procuraEtapa("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"))(flag, modo, banco);
    };
}

// ---------------------------------------------------------- API, CNJ

const char *const kColunasBdaDepois[] = {"CodFonteRecurso", "dsBDA_Agencia", "dsBDA_Cod_Contabil", "CodBancoBDA",
                                         "dsBDA_Convenio",  "dsBDA_ContaBancaria", "cod_reduzido"};

schema::Tabela bdaDadosInicial()
{
    // The table as first made, without the seven later columns and without indexes. Each of those
    // becomes an operation of its own, so a database with an earlier form of the table receives
    // just what it lacks.
    QStringList sem;
    for (const char *c : kColunasBdaDepois)
        sem << c;
    schema::Tabela t = tabelaInicial("tbAPI_BDA_Consulta_Dados", sem);
    t.indices.clear();
    return t;
}

QVector<Op> opsApi()
{
    // Keeps the order of the parts in api: the tables first, then the indexes and later columns of
    // tbAPI_BDA_Consulta_Dados, which need that table to exist.
    QVector<Op> ops = opsTabelas({"tbAPI_SIAFIC_Consulta", "tbAPI_SIAFIC_Consulta_Dados", "tbAPI_BDA_Consulta"});
    ops << criaTabela(bdaDadosInicial());
    for (const schema::Indice &i : registrada("tbAPI_BDA_Consulta_Dados").indices)
        ops << criaIndice("tbAPI_BDA_Consulta_Dados", i);
    for (const char *c : kColunasBdaDepois)
        ops << novaColuna("tbAPI_BDA_Consulta_Dados", c, Preenchimento::nenhum());
    return ops;
}

void api(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // Each table, index and column is a separate part with its own test, so a database where only
    // some of them exist is completed and not refused at the first object found.
    QVector<Parte603> partes;
    for (const char *t : {"tbAPI_SIAFIC_Consulta", "tbAPI_SIAFIC_Consulta_Dados", "tbAPI_BDA_Consulta"})
        partes << parteTabela(QString("Criando tabela ") + t, registrada(t), ctx);
    partes << parteTabela("Criando tabela tbAPI_BDA_Consulta_Dados", bdaDadosInicial(), ctx);
    for (const schema::Indice &i : registrada("tbAPI_BDA_Consulta_Dados").indices)
        partes << parteOp("Criando indice " + i.nome + " na tabela tbAPI_BDA_Consulta_Dados", criaIndice("tbAPI_BDA_Consulta_Dados", i), ctx);
    for (const char *c : kColunasBdaDepois)
        partes << parteColuna("Criando tabela tbAPI_BDA_Consulta_Dados", "tbAPI_BDA_Consulta_Dados", c, ctx, Preenchimento::nenhum());
    executa603(rotulosProcesso("cc7009_SIAFIC_BDA_API", "7.0.9 ", "7.0.9", true), partes, flag, modo, banco);
}

const QStringList kTabelasCnj{"DA_Certidao_protocolar", "ULTNUM_DA_CERTIDAO_PROTOCOLO", "DA_Certidao_buscaOpcoesWebService",
                              "DA_Certidao_buscaOpcoesWebServiceMsm"};

void cnj(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // The protocol table comes first because the last part adds columns to it. A table made by
    // part (a) already has Competencia, as the registry declares it, so part (d) is for a table
    // made earlier without that column. The first part also makes the number table, whose presence
    // its test does not ask about, hence seFalta there.
    const QVector<Parte603> partes{
        {[] { return existeTabela("DA_Certidao_protocolar"); },
         " - Criando tabelas de controle do CNJ (a)",
         {[&] { criaTabela(registrada("DA_Certidao_protocolar"))->executa(ctx); },
          [&] { seFalta(criaTabela(registrada("ULTNUM_DA_CERTIDAO_PROTOCOLO")), ctx); },
          [] {
              // The counter is a single row that starts at 0. It is inserted only into an empty
              // table, so a number already in use is not joined by a second row.
              if (!cc().scalar("SELECT 1 FROM ULTNUM_DA_CERTIDAO_PROTOCOLO").isValid())
                  cc().exec("INSERT INTO ULTNUM_DA_CERTIDAO_PROTOCOLO (Num_protocolo) VALUES (0)");
          }}},
        parteTabela(" - Criando tabelas de controle do CNJ (b)", registrada("DA_Certidao_buscaOpcoesWebService"), ctx),
        parteTabela(" - Criando tabelas de controle do CNJ (c)", registrada("DA_Certidao_buscaOpcoesWebServiceMsm"), ctx),
        {[] { return existeCampo("DA_Certidao_protocolar", "Competencia"); },
         " - Criando campo na tabela DA_Certidao_protocolar (d)",
         // Nullable over the rows there: they hold no competence; our own last
         // block makes it NOT NULL where none is missing.
         {[&] {
              // The change is made on a local copy, so the registry keeps the column as NOT NULL.
              // Added as NOT NULL without a default, the column would be refused on a table that
              // has rows. The pair is listed in naoNulasContas, which is how the last block finds
              // it again.
              schema::Coluna c = colunaRegistrada("DA_Certidao_protocolar", "Competencia");
              c.notNull = false;
              adicionaColuna(registrada("DA_Certidao_protocolar").nome, c)->executa(ctx);
          },
          [&] { novaColuna("DA_Certidao_protocolar", "CompetenciaTxt")->executa(ctx); }}}};
    executa603(rotulosFixos("cc6031_CriaTabelas_CNJ", "6.0.31 ", "Erro na criação da tabelas do controle de CNJ. (Versão 6.0.31). ",
                    "Erro na criação do controle de CNJ (Versão 6.0.31). "),
               partes, flag, modo, banco);
}

// ------------------------------------------------------ other steps

void notasDescricao(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // The test looks at the kind of the current column, not at its length: a column that is
    // already text is left alone, and any other kind is altered to the registered type.
    executa603(rotulosFixos("cc7008_AlteraCampo_Notas_Usuario_Descricao", "7.0.08 ",
                            "Erro na alteração do campo Notas_Usuario.Descricao (Versão 7.0.08). "),
               {parteAlteraColuna(" - Ajustanco campo Notas_Usuario.Descricao", "Notas_Usuario", "Descricao",
                                  [](const schema::Coluna &c) { return c.tipo.kind == schema::Kind::Text; }, ctx)},
               flag, modo, banco);
}

// The registry's search indexes, on a database made before them.
void indicesBusca(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Parte603> partes;
    for (const schema::IndiceBusca &i : indicesBuscaRegistrados(schema::Banco::Contas))
        partes << parteOp({}, criaIndiceBusca(i), ctx);
    // The oldest schema the upgrade takes never had these (the baseline
    // leaves them out): only a database of ours made before has them.
    for (const schema::IndiceBusca &i : schema::indicesBuscaRetirados(schema::Banco::Contas))
        partes << parteOp({}, apagaIndiceBusca(i), ctx);
    executa603(rotulosFixos("rq0001_CriaIndicesBusca", "", "Erro na criação dos índices de busca. "), partes, flag, modo, banco);
}

// Read indexes no version's step makes, and two survey columns the program
// reads wider than a step made them: each only where it is missing or narrower.
const ProprioIndice kIndicesProprios[] = {
    {"USUARIO", "Idx_Usuario_Sequencia"}, {"DA_FATURAMENTO", "Idx_DAFaturamento_Divida"}, {"DA_PARCELA", "Idx_DAParcela_Divida"},
    {"USUARIO", "idx_cadlote"}, {"DA_CERTIDAO", "idx_distribuicao"}, {"DadosAdicionaisUsuario13", "idx_dau13_os"},
    {"DADOSADICIONAISUSUARIO09", "idx_dau09_pedido"}, {"MensagemLog", "idx_requerimento"},
    {"MENSAGEMCONTEUDO", "Idx_ConteudoMsg"}};
const ProprioColuna kColunasProprias[] = {{"DADOSADICIONAISUSUARIO", "nome_usuario"}, {"DADOSADICIONAISUSUARIO", "Situacao"}};

} // namespace

// Columns the registry has NOT NULL that older installations of ours made nullable.
const QVector<ColunaNaoNula> &naoNulasContas()
{
    // A static vector is built on the first call and lives on, so the returned reference stays
    // valid. Each pair is acted on by objetosProprios and named by diferencasProprias, and both
    // look it up in the registry, so a name that is not declared there has no place in the list.
    static const QVector<ColunaNaoNula> c = {
        {"ContaAgrupada", "Cod_ligacao"},           {"ContaAgrupada", "Data_proc"},
        {"ContaAgrupada", "Dt_agrupada"},           {"ContaAgrupada", "Descricao"},
        {"ContaAgrupada_Guias", "Dt_Venc"},         {"ContaAgrupada_Guias", "Valor"},
        {"ContaAgrupada_Guias", "Cod_ligacao"},     {"ContaAgrupada_GuiasTemp", "Cod_ligacao"},
        {"ContaAgrupada_GuiasTemp", "Situacao"},     {"CedenteRegistros", "Valor"},
        {"ContaAgrupada_Guias", "GuiaPrincipal"},   {"ContaAgrupada_GuiasTemp", "GuiaPrincipal"},
        {"DA_CONTROLEREFIS", "Data_implant"},       {"DA_CONTROLEREFIS", "Descricao"},
        {"DA_CONTROLEREFIS", "Decreto"},            {"DA_CONTROLEREFIS", "RenegociarRefis"},
        {"DA_CONTROLEREFIS", "ValorMinimoParc"},    {"DA_CONTROLEREFIS", "QntdMaxParc"},
        {"DA_CONTROLEREFIS", "UtilizaMulta"},       {"DA_CONTROLEREFIS", "UtilizaFaixaLimite"},
        {"DA_CONTROLEREFIS", "TipoDesconto"},       {"DA_CONTROLEREFIS", "AlteraDescontoRefis"},
        {"DA_CONTROLEREFIS", "DesconsideraVrMinParc"}, {"DA_CONTROLEREFIS", "TipoParcelas"},
        {"DA_Certidao_protocolar", "Dt_envio"},     {"DA_Certidao_protocolar", "Dt_ajuizamento"},
        {"DA_Certidao_protocolar", "Operador"},     {"DA_Certidao_protocolar", "Cod_ligacao"},
        {"DA_Certidao_protocolar", "idConsultante"}, {"DA_Certidao_protocolar", "senhaConsultante"},
        {"DA_Certidao_protocolar", "Jurisdicao"},   {"DA_Certidao_protocolar", "Classe"},
        {"DA_Certidao_protocolar", "Assunto"},      {"DA_Certidao_protocolar", "valorcausa"},
        {"DA_Certidao_protocolar", "Num_cda"},      {"DA_Certidao_protocolar", "sufixoArquivos"},
        {"DA_Certidao_protocolar", "Competencia"},  {"GradeLeit_Log", "Grade"},
        {"GradeLeit_Log", "Data_ref"},
        {"ULTNUM_DA_CERTIDAO_PROTOCOLO", "Num_protocolo"},
        {"DA_Certidao_buscaOpcoesWebService", "Codigo"}, {"DA_Certidao_buscaOpcoesWebService", "Descricao"},
        {"DA_Certidao_buscaOpcoesWebService", "Tipo"},
        {"tbAPI_SIAFIC_Consulta", "data_ref"},      {"tbAPI_SIAFIC_Consulta", "origem"},
        {"tbAPI_SIAFIC_Consulta", "nuStatus"},      {"tbAPI_SIAFIC_Consulta_Dados", "id_API_SIAFIC_Consulta"},
        {"tbAPI_SIAFIC_Consulta_Dados", "tipo"},    {"tbAPI_SIAFIC_Consulta_Dados", "Cod_contabil"},
        {"tbAPI_SIAFIC_Consulta_Dados", "valor"},   {"tbAPI_BDA_Consulta", "origem"},
        {"tbAPI_BDA_Consulta_Dados", "id_API_BDA_Consulta"}, {"tbAPI_BDA_Consulta_Dados", "nuStatus"},
        {"tbAPI_BDA_Consulta_Dados", "codBanco"},   {"tbAPI_BDA_Consulta_Dados", "codAgencia"},
        {"tbAPI_BDA_Consulta_Dados", "dataCredPag"}, {"tbAPI_BDA_Consulta_Dados", "tipoData"},
        {"tbAPI_BDA_Consulta_Dados", "Cod_contabil"}, {"tbAPI_BDA_Consulta_Dados", "dataRef"},
        {"tbAPI_BDA_Consulta_Dados", "valor"},      {"PARCELAMENTO_GUIAS", "Indice_GuiaAvulsa"},
        {"DUPLICIDADEDEV", "Indice_GuiaAvulsa"},    {"MULTA_DIARIA", "Indice_GuiaAvulsa"},
        {"JUROSMORA", "Indice_GuiaAvulsa"},         {"CORRECAO", "Indice_GuiaAvulsa"},
        {"LEITURA_E_OUTROS", "indice_GuiaAvulsa"}};
    return c;
}

namespace {

// Counts and links narrower than what they hold (a work table's per-kind
// counts, service, request-type, reader and support-user codes, the service
// of the BI tables, the meter of the reading grid): as the steps made them,
// widened to the registry's type where still narrower.
struct ColunaAlargada {
    // Only the former type is stored. The wider one is read from the registry at each use, so it
    // is not written twice; the former type serves the descriptions of the older schema and of the
    // change.
    const char *tabela, *coluna;
    schema::Tipo anterior;
};
// The last entry is a text and the others are small integers, the two cases naoMaisEstreita tells
// apart. objetosProprios keeps references to these elements inside its instructions, which holds
// because the array has static life.
const ColunaAlargada kColunasAlargadas[] = {
    {"TEMPORARIO2", "valor11", schema::SmallInt()},        {"TEMPORARIO2", "valor12", schema::SmallInt()},
    {"TEMPORARIO2", "valor13", schema::SmallInt()},        {"ContaArraste_Guias", "Cod_servico", schema::SmallInt()},
    {"ControleParc", "cod_requerimento", schema::SmallInt()}, {"LEITURA_TEMP", "cod_leiturista", schema::SmallInt()},
    {"LEITURAS", "Cod_leiturista", schema::SmallInt()},    {"ROTA_LEITURA", "cod_leiturista", schema::SmallInt()},
    {"VAND_CARGO", "codcargo", schema::SmallInt()},        {"VAND_CARGOACESSO", "codcargo", schema::SmallInt()},
    {"VAND_OPERADOR", "codoperador", schema::SmallInt()},  {"ESTORNO", "cod_servico", schema::SmallInt()},
    {"Servico_aux", "cod_servico", schema::SmallInt()},    {"FATURAMENTO_TOTALBI", "cod_servico", schema::SmallInt()},
    {"FATURAMENTO_ESTARREC01_BI", "cod_servico", schema::SmallInt()}, {"ESTORNO_TOTALBI", "cod_servico", schema::SmallInt()},
    {"INCLUSAO_TOTALBI", "cod_servico", schema::SmallInt()}, {"GradeLeit_A11", "Hidrometro", schema::VarChar(12)}};

// The program's views that read a table (a word of their text).
QStringList visoesSobre(const QString &tabela)
{
    // The name is escaped and must stand as a whole word. An underscore is a word character, so
    // ESTORNO is not found inside ESTORNO_TOTALBI, and changing one table does not remake views
    // that read only the other. Case is ignored because the views and the registry may spell a
    // table differently.
    const QRegularExpression palavra("\\b" + QRegularExpression::escape(tabela) + "\\b", QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const schema::Visao &v : schema::registro().visoes())
        if (v.banco == schema::Banco::Contas && palavra.match(v.sql).hasMatch())
            out << v.nome;
    return out;
}

// The table changed with the program's views over it dropped before and
// made again from the registry's text after, in the block's transaction (the
// server refuses a new type under a view that reads the column, and a view
// over SELECT * keeps the columns it was made with); a view an installation
// made over one of them goes and comes back as the catalogue holds it.
void mudaSobVisoes(const QString &tabela, const std::function<void()> &muda, Contexto &ctx)
{
    const QStringList visoes = visoesSobre(tabela);
    // This pass only collects. The installation's own views are read with their text before any
    // drop, since afterwards the catalogue no longer has it. Program views are left out because
    // they come back from the registry, and the name check keeps a view that depends on two of
    // them from being listed twice, which would make its second DROP fail.
    QVector<ObjetoLido> delas;
    for (const QString &v : visoes)
        if (cc().viewExists(v))
            for (const ObjetoLido &o : visoesDependentes(cc(), v))
                if (!visoes.contains(o.nome, Qt::CaseInsensitive) &&
                    std::none_of(delas.begin(), delas.end(), [&o](const ObjetoLido &d) { return mesmoNome(d.nome, o.nome); }))
                    delas << o;
    // The installation's views go before the program's, because PostgreSQL refuses to drop a view
    // that another one still reads.
    for (const ObjetoLido &o : delas)
        cc().exec("DROP VIEW " + o.nome);
    for (const QString &v : visoes)
        if (cc().viewExists(v))
            apagaVisao(schema::Banco::Contas, v)->executa(ctx);
    muda();
    // All the program views that name the table are made, not only those found before, so a view
    // that was missing appears after the change.
    for (const QString &v : visoes)
        criaVisao(schema::Banco::Contas, v)->executa(ctx);
    // Walked backwards from the order of the drops: what was dropped last is made first, so a view
    // that reads another finds it already there. They come after the program's views for the same
    // reason.
    for (auto o = delas.crbegin(); o != delas.crend(); ++o)
        cc().exec(o->sql);
}

void alargaSobVisoes(const ColunaAlargada &a, Contexto &ctx)
{
    // The former state given to alteraColuna is the column as the catalogue has it now, not the
    // type in kColunasAlargadas, because an installation may hold another width. The result of
    // colunaAtual is used without a test, so the column has to exist when this runs.
    mudaSobVisoes(a.tabela, [&a, &ctx] {
        alteraColuna(registrada(a.tabela).nome, colunaRegistrada(a.tabela, a.coluna), colunaAtual(cc(), a.tabela, a.coluna)->coluna)
            ->executa(ctx);
    }, ctx);
}

} // namespace

schema::Tabela registradaAnterior(const QString &tabela)
{
    // Works on a copy, so the registry keeps the wider types. Every listed column of the table is
    // put back in one call: TEMPORARIO2, for example, returns with valor11, valor12 and valor13 as
    // SmallInt.
    schema::Tabela t = registrada(tabela);
    for (const ColunaAlargada &a : kColunasAlargadas)
        if (mesmoNome(a.tabela, t.nome))
            for (schema::Coluna &c : t.colunas)
                if (mesmoNome(c.nome, a.coluna))
                    c.tipo = a.anterior;
    return t;
}

schema::Coluna colunaRegistradaAnterior(const QString &tabela, const QString &coluna)
{
    // The same for one column. The table name goes through the registry before it is compared, so
    // the caller's spelling does not matter, and a column that was not widened comes back as
    // registered.
    schema::Coluna c = colunaRegistrada(tabela, coluna);
    for (const ColunaAlargada &a : kColunasAlargadas)
        if (mesmoNome(a.tabela, registrada(tabela).nome) && mesmoNome(a.coluna, c.nome))
            c.tipo = a.anterior;
    return c;
}

namespace {

// Already as wide as the registry's: an INT where it has INT, a text as long.
bool naoMaisEstreita(const schema::Coluna &atual, const schema::Coluna &registro)
{
    // For a registered text, another kind or a length of zero or less, meaning no limit, counts as
    // wide enough. Otherwise the lengths decide: 12 against a registered 20 is still narrower,
    // while 20 or 30 is not, so a column an installation made longer is not cut.
    if (registro.tipo.kind == schema::Kind::VarChar)
        return atual.tipo.kind != schema::Kind::VarChar || atual.tipo.tamanho <= 0 || atual.tipo.tamanho >= registro.tipo.tamanho;
    // Among the other types only SmallInt under a registered Int is narrower. Any other pair is
    // reported as wide enough and stays as it is.
    return !(atual.tipo.kind == schema::Kind::SmallInt && registro.tipo.kind == schema::Kind::Int);
}

// Keys no version's step makes.
const char *const kChavesProprias[] = {"DadosAdicionaisUsuario06b"};

// Columns an older installation of ours made the table without.
const ProprioColuna kColunasFaltantes[] = {{"INCLUSAO_TOTALBI", "id_zona"}};

// A default an older installation of ours gave the column by mistake (a
// stray text, no value any writer means): it goes, the column keeps its rows.
struct PadraoEspurio {
    const char *tabela, *coluna, *padrao;
};
// The text is written in its normalised form, quotes included, because objetosProprios compares it
// with what padraoNormalizado returns.
const PadraoEspurio kPadroesEspurios[] = {{"DadosAdicionaisUsuario08", "ContaCorrente", "'14)'"}};

// Reading-grid tables an older installation of ours made with other NULL
// clauses than the step's: each comes to the registry's in one ALTER.
const char *const kNulidadeRegistro[] = {"GradeLeit_A11", "GradeLeit_D03", "GradeLeit_A22"};

Op chavePropria(const QString &tabela)
{
    // The empty list says that the table had no key before, unlike the guide tables, whose former
    // keys are given.
    const schema::Tabela &t = registrada(tabela);
    return defineChave(t.nome, t.chave, {});
}

// Rows that repeat the key (or lack part of it) stay as they are and the
// table goes without its key: one line of the upgrade log says so.
bool chaveImpedida(const QString &tabela)
{
    const schema::Tabela &t = registrada(tabela);
    const QString colunas = t.chave.join(", ");
    // A primary key accepts neither repeated values nor NULL, so both are counted. For a key of a
    // and b, the second condition reads a IS NULL OR b IS NULL, which catches a row lacking either
    // part. The second count is skipped when the first already finds repeated rows.
    const bool repetida =
        cc().scalar("SELECT COUNT(*) FROM (SELECT " + colunas + " FROM " + t.nome + " GROUP BY " + colunas +
                    " HAVING COUNT(*) > 1) r").toLongLong() > 0 ||
        cc().scalar("SELECT COUNT(*) FROM " + t.nome + " WHERE " + t.chave.join(" IS NULL OR ") + " IS NULL").toLongLong() > 0;
    if (repetida)
        Grava_LogConversao(0, 6031, t.nome,
                           QString::fromUtf8("CHAVE (%1) NÃO CRIADA: HÁ LINHAS REPETIDAS OU SEM VALOR NA CHAVE").arg(colunas));
    return repetida;
}

const schema::Indice &indiceRegistrado(const QString &tabela, const QString &nome)
{
    for (const schema::Indice &i : registrada(tabela).indices)
        if (i.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    // An exception makes a name misspelled in kIndicesProprios show up as an error; passing over
    // it would leave the index unmade without a word.
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O índice %1 de %2 não está no esquema do programa.").arg(nome, tabela));
}

// Settings of the collector services no version's step writes (other
// systems' and editions' keys among them).
QVector<schema::Linha> configuracoesProprias()
{
    QVector<schema::Linha> out;
    // Only the screen part of the key is compared, so the rows of every system and index under
    // these two screens are taken.
    for (const schema::Linha &l : linhasDeclaradas("ControleTelas"))
        for (const auto &[coluna, valor] : l.chave)
            if (coluna == "tela" && (valor.toString() == "WEBAPISERQUIA" || valor.toString() == "GEOCODIFICACAO"))
                out << l;
    return out;
}

// The audit index 5.0.04 makes on the operation alone: the audit reads go
// by operation over a period, so it is made again with the date.
const schema::Indice &indiceAuditoria() { return indiceRegistrado("Auditoria", kIndiceAuditoria5004.nome); }

// The index made again unless it is there with the registry's columns; an
// index of that name on other columns goes first.
Parte603 parteIndiceRefeito(const QString &tabela, const schema::Indice &anterior, const schema::Indice &novo, Contexto &ctx)
{
    const QString nome = schema::nomeIndiceSql(tabela, novo);
    // The index is read from the catalogue at each call and not kept, because the done test and
    // the instruction run at different moments. A missing table and a missing index both give an
    // empty result.
    const auto lido = [tabela, nome]() -> std::optional<IndiceLido> {
        if (const std::optional<TabelaLida> t = leTabela(cc(), tabela))
            for (const IndiceLido &i : t->indices)
                if (i.nome.compare(nome, Qt::CaseInsensitive) == 0)
                    return i;
        return std::nullopt;
    };
    // The column lists are compared in order and without regard to case: an index on a alone
    // differs from one on a,b, and so does b,a.
    return {[lido, novo] {
                const std::optional<IndiceLido> i = lido();
                return i && i->colunas.join(',').compare(novo.colunas.join(','), Qt::CaseInsensitive) == 0;
            },
            {},
            {[lido, tabela, anterior, novo, &ctx] {
                // Two indexes cannot share a name, so the old one has to go before the new one is
                // made. The lookup uses the name of the new definition and the drop uses the
                // former one, so both have to resolve to the same name; indiceAuditoria ensures it
                // by looking up the registry with the former's name.
                if (lido())
                    apagaIndice(tabela, anterior)->executa(ctx);
                criaIndice(tabela, novo)->executa(ctx);
            }}};
}

void objetosProprios(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Parte603> partes;
    partes << parteOp({}, semeiaDeclaradas(configuracoesProprias()), ctx);
    for (const ProprioIndice &i : kIndicesProprios)
        partes << parteOp({}, criaIndice(registrada(i.tabela).nome, indiceRegistrado(i.tabela, i.indice)), ctx);
    partes << parteIndiceRefeito("Auditoria", kIndiceAuditoria5004, indiceAuditoria(), ctx);
    for (const ProprioColuna &c : kColunasProprias) {
        // Only the length is compared, and a column longer than the registry's counts as done, so
        // the step widens these columns but does not shorten them.
        const int tamanho = colunaRegistrada(c.tabela, c.coluna).tipo.tamanho;
        partes << parteAlteraColuna({}, c.tabela, c.coluna, [tamanho](const schema::Coluna &a) { return a.tipo.tamanho >= tamanho; }, ctx);
    }
    for (const ColunaNaoNula &n : naoNulasContas()) {
        // The spelling of the list is replaced by the registry's for both table and column, so the
        // catalogue questions and the ALTER use one form of the name.
        const QString t = registrada(n.tabela).nome, c = colunaRegistrada(n.tabela, n.coluna).nome;
        partes << Parte603{[t, c] { return !aindaAnulavel(cc(), t, c); }, {}, {[t, c, &ctx] { tornaNaoNula(ctx, 0, t, c); }}};
    }
    for (const ProprioColuna &c : kColunasFaltantes) {
        const QString t = registrada(c.tabela).nome, n = colunaRegistrada(c.tabela, c.coluna).nome;
        partes << Parte603{[t, n] { return cc().columnExists(t, n); }, {}, {[t, n, &ctx] {
                               // The views are remade around the new column because a view over
                               // SELECT * keeps the columns it had when it was made and would not
                               // show this one.
                               mudaSobVisoes(t, [t, n, &ctx] { novaColuna(t, n, Preenchimento::nenhum())->executa(ctx); }, ctx);
                           }}};
    }
    for (const char *t : kNulidadeRegistro)
        partes << Parte603{[t] { return !nulidadeDifere(cc(), 0, t); }, {}, {[t, &ctx] { alinhaNulidade(ctx, 0, t); }}};
    for (const PadraoEspurio &p : kPadroesEspurios) {
        const QString espurio = p.padrao;
        // Done as soon as the default is anything but the stray text, so a column without a
        // default, or with another one, is not altered.
        partes << parteAlteraColuna({}, p.tabela, p.coluna,
                                    [espurio](const schema::Coluna &a) { return padraoNormalizado(a.padrao) != espurio; }, ctx);
    }
    for (const ColunaAlargada &a : kColunasAlargadas) {
        const schema::Coluna registro = colunaRegistrada(a.tabela, a.coluna);
        // parteAlteraColuna supplies the done test, and its plain instruction is then replaced by
        // one that takes the views down first. Left as it was, the change of type would be refused
        // on the server wherever a view reads the column.
        Parte603 p = parteAlteraColuna({}, a.tabela, a.coluna, [registro](const schema::Coluna &c) { return naoMaisEstreita(c, registro); }, ctx);
        p.instrucoes = {[&a, &ctx] { alargaSobVisoes(a, ctx); }};
        partes << p;
    }
    for (const char *t : kChavesProprias) {
        Parte603 p = parteOp({}, chavePropria(t), ctx);
        // The original test is copied out before p.feita is replaced, because the new test calls
        // it. chaveImpedida comes second, so its counts over the table and its log line happen
        // only where the key is missing. When rows prevent the key, the part counts as done and
        // the step does not fail.
        const auto feita = p.feita;
        p.feita = [feita, t] { return feita() || chaveImpedida(t); };
        partes << p;
    }
    executa603(rotulosFixos("rq0002_AjustaObjetosContas", "", "Erro no ajuste de índices e campos do banco de contas. "), partes, flag,
               modo, banco);
}

// Existing rows receive the letter A when the column is added. The running step for bairro and
// logradouro and its model in opsContas6031 share this constant, so the two cannot drift apart.
const Preenchimento kLetraA = Preenchimento::atualiza("?", {QString("A")});

} // namespace

void etapasContas6031(QHash<QString, Etapa> &r)
{
    // The name is written twice, as the hash key and in the labels, and opsContas6031 compares
    // against it again, so the spellings have to agree. QHash replaces an entry inserted under an
    // existing key, so a repeated name would silently drop the earlier step.
    r.insert("cc6031_CriaCampo_DA_Controle_LimiteDevedores",
             etapaColunas(rotulosFixos("cc6031_CriaCampo_DA_Controle_LimiteDevedores", "6.0.31 ",
                               "Erro na criação de campo da tab. DA_CONTROLE (Versão 6.0.31). "),
                          {{"DA_CONTROLE", "LimiteDevedores", " - Criando campo na tab. DA_Controle"}}));
    r.insert("cc6031_CriaCampos_CodLocal_arrecadPagto", locais);
    r.insert("cc6031_CriaCampos_TipoIndiceGuias", tipoIndiceGuias);
    r.insert("cc6031_CriaCampos_MaquinaCartao",
             [](int &flag, int modo, const QString &banco) {
                 Contexto ctx = contexto(banco);
                 // The column banco answers for both, and a database without the table counts as
                 // done. agencia is not part of the test, so it goes through seFalta and may
                 // already be there when banco is not.
                 executa603(rotulosFixos("cc6031_CriaCampos_MaquinaCartao", "6.0.31 ",
                                 "Erro na criação de campo da tab. MaquinaCartao (Versão 6.0.31). "),
                            {{[] { return !existeTabela("MaquinaCartao") || existeCampo("MaquinaCartao", "banco"); },
                              " - Criando campo na tab. MaquinaCartao",
                              {[&] { seFalta(novaColuna("MaquinaCartao", "banco", Preenchimento::nenhum()), ctx); },
                               [&] { seFalta(novaColuna("MaquinaCartao", "agencia", Preenchimento::nenhum()), ctx); }}}},
                            flag, modo, banco);
             });
    r.insert("cc6031_CriaTabela_cieloBaixa",
             etapaTabela(rotulosFixos("cc6031_CriaTabela_cieloBaixa", "6.0.31 ", "Erro na criação da tabela cieloBaixa. (Versão 6.0.31). ",
                              "Erro na criação da tabela cieloBaixa (Versão 6.0.31). "),
                         "cieloBaixa", " - Criando tabela cieloBaixa"));
    r.insert("cc6031_AlterarTabela_CONTAARRASTE_CodLocal_arrecadPagto",
             etapaColunas(rotulosProcesso("cc6031_AlterarTabela_CONTAARRASTE_CodLocal_arrecadPagto", "6.0.31 ", "6.0.31", true),
                          {{"CONTAARRASTE", "CodLocal_arrecadPagto", "Criando campo CodLocal_arrecadPagto na tabela CONTAARRASTE"}}));
    r.insert("cc6031_VerificaTabela_tbProgSuporteVandrelFilaSQL",
             etapaTabela(rotulosFixos("cc6031_VerificaTabela_tbProgSuporteVandrelFilaSQL", "6.0.31 ",
                              "Erro na criação da tabela (tbProgSuporteVandrelFilaSQL) (Versão 6.031). "),
                         "tbProgSuporteVandrelFilaSQL", " - Verificando tabela tbProgSuporteVandrelFilaSQL"));
    r.insert("cc7001_CriaTabela_tbLOG_progSuporteVandrel",
             etapaTabela(rotulosProcesso("cc7001_CriaTabela_tbLOG_progSuporteVandrel", "6.0.31 ", "6.0.31"), "tbLOG_progSuporteVandrel",
                         "Criando tabela  tbLOG_progSuporteVandrel"));
    for (const MenuEtapa &m : kMenus)
        r.insert(m.etapa, etapaMenu(m));
    r.insert("cc6031_ConfiguraControleTelas281", controle281);
    r.insert("cc7007_config_QtdeMinFatReligacao", qtdeMinFatReligacao);
    r.insert("cc6031_CriaServRestemParc", servRestemParc);
    r.insert("cc6031_CriaCampo_Usuario_obs_conta2",
             [](int &flag, int modo, const QString &banco) {
                 Contexto ctx = contexto(banco);
                 // The UPDATE touches every row and so must stay tied to the new column, as
                 // parteColuna arranges. Run on its own at a later upgrade, it would erase the
                 // texts entered since.
                 executa603(rotulosFixos("cc6031_CriaCampo_Usuario_obs_conta2", "6.0.31 ", "Erro na criação de campo da tab. Usuario (Versão 6.0.31). "),
                            {parteColuna(" - Criando campo na tab.Usuario", "Usuario", "obs_conta2", ctx, Preenchimento::padrao(),
                                         {[] { cc().exec("UPDATE Usuario SET obs_conta2 = ''"); }})},
                            flag, modo, banco);
             });
    // Its fixed texts name two later versions, each its own.
    r.insert("cc6031_CriaCampo_Espelho_Conta_qrCode",
             etapaColunas(rotulosFixos("cc6031_CriaCampo_Espelho_Conta_qrCode", "6.0.31 ",
                                       "Erro na criação de campo da tab. Espelho_Conta (Versão 7.0.00). ",
                                       "Erro na criação de campo da tab. Espelho_Conta (Versão 6.0.35). "),
                          {{"Espelho_Conta", "qrCode", " - Criando campo na tab. Espelho_Conta"}}, {Preenchimento::nenhum()}));
    r.insert("cc6031_CriaCampo_situacao_Bairro_Logradouro",
             etapaColunas(rotulosFixos("cc6031_CriaCampo_situacao_Bairro_Logradouro", "6.0.31 ",
                               "Erro na criação de campo da tab. bairro/logradouro (Versão 6.0.31). "),
                          {{"bairro", "situacao", " - Criando campo na tab. Bairro"},
                           {"logradouro", "situacao", " - Criando campo na tab. Logradouro"}},
                          {kLetraA, kLetraA}));
    r.insert("cc6031_CriaTabela_TabelaLixoModelo10",
             etapaTabela(rotulosFixos("cc6031_CriaTabela_TabelaLixoModelo10", "", "Erro na criação de tab. TabelaLixoModelo10 (Versão 6.0.31). "),
                         "TabelaLixoModelo10", {}));
    r.insert("cc6031_CriaTabela_Lixo12",
             etapaTabela(rotulosFixos("cc6031_CriaTabela_Lixo12", "6.0.31 ", "Erro na criação da tab. Lixo12 (Versão 6.0.31). "), "Lixo12",
                         " - Criando Tabela 'Lixo12'"));
    r.insert("cc7001_AlteraTabela_TEMPORARIO_FILAENVIO",
             etapaColunas(rotulosProcesso("cc7001_AlteraTabela_TEMPORARIO_FILAENVIO", "7.0.01 ", "7.0.01"),
                          {{"TEMPORARIO_FILAENVIO", "campo21", "Alterando tabela TEMPORARIO_FILAENVIO"},
                           {"TEMPORARIO_FILAENVIO", "imgImage1", "Alterando tabela TEMPORARIO_FILAENVIO"}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum()}));
    r.insert("cc6031_CriaCampoDtNascimento",
             etapaColunas(rotulosProcesso("cc6031_CriaCampoDtNascimento", "6.0.31 ", "6.0.31"),
                          {{"USUARIO", "Data_Nascimento", "Criando campo Data_Nascimento na Tabela USUARIO"},
                           {"USUARIO", "Data_Nascimento_prop", "Criando campo Data_Nascimento_prop na Tabela USUARIO"}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum()}));
    r.insert("cc6031_CriaCampoEnvia_Conta_Por_Email",
             etapaColunas(rotulosProcesso("cc6031_CriaCampoEnvia_Conta_Por_Email", "6.0.31 ", "6.0.31"),
                          {{"USUARIO", "Envia_Conta_Por_Email", "Criando campo Envia_Conta_Por_Email na Tabela USUARIO"}}));
    {
        Rotulos603 fotos = rotulosProcesso("cc6031_CriaCampoCapturarFotos", "6.0.31", "6.0.31");
        fotos.semAcentos = true;
        r.insert("cc6031_CriaCampoCapturarFotos", etapaColunas(fotos, {{"OCORRENCIAS", "CapturarFotos", "Criando tabela CapturarFotos"}}));
    }
    r.insert("cc7007_CriandoCmpoLacreHD", [](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        // The three tables form one part, done only when all of them exist. If one is missing the
        // instructions go over all three, and seFalta is what lets those already there pass.
        Parte603 p{[] { return existeTabela("CAD_TIPOLACRE") && existeTabela("CAD_LACRE") && existeTabela("LACRE"); },
                   QString::fromUtf8("Incluindo Campo Lacre Hidrômetro"), {}};
        for (const char *t : {"CAD_TIPOLACRE", "CAD_LACRE", "LACRE"})
            p.instrucoes << [&ctx, t] { seFalta(criaTabela(registrada(t)), ctx); };
        executa603(rotulosProcesso("cc7007_CriandoCmpoLacreHD", "6.0.31 ", "6.0.31"), {p}, flag, modo, banco);
    });
    // The step is named after a menu but what it makes is the table CONTROLE_BAIXA. The name is
    // the key by which steps are found, so it stays as it is, and opsContas6031 answers it with
    // the same table.
    r.insert("cc7001_CriandoMenu_mnuDebSemLig",
             etapaTabela(rotulosProcesso("cc7001_CriandoMenu_mnuDebSemLig", "7.0.01 ", "7.0.01"), "CONTROLE_BAIXA",
                         "Incluindo Tabela CONTROLE_BAIXA..."));
    // Made on every installation, empty: the program declares it.
    {
        Rotulos603 torvey = rotulosProcesso("cc6031_CriaTabelaCodigoBarrasTorvey", "6.0.31 ", "6.0.31", true);
        r.insert("cc6031_CriaTabelaCodigoBarrasTorvey", etapaTabela(torvey, "CodigoBarrasTorvey", "Criando tabela CodigoBarrasTorvey"));
    }
    r.insert("cc7008_AlteraCampo_Notas_Usuario_Descricao", notasDescricao);
    r.insert("cc7001_CriaCampo_Banco_CodBancoBDA",
             etapaColunas(rotulosFixos("cc7001_CriaCampo_Banco_CodBancoBDA", "7.0.01 ", "Erro na criação de campo CobBancoBDA na tabela Banco (Versão 7.001). ",
                               "Erro na criação de campo CobBancoBDA na tabela banco (Versão 7.001). "),
                          {{"banco", "CodBancoBDA", " - Criando campo CodBancoBDA na tabela Banco"}}));
    r.insert("cc6031_AlterarTabela_Banco_CamposBDA1",
             etapaColunas(rotulosProcesso("cc6031_AlterarTabela_Banco_CamposBDA1", "6.0.31 ", "6.0.31", true),
                          {{"banco", "dsBDA_Convenio", "Criando campo dsBDA_Convenio na tabela Banco"},
                           {"banco", "dsBDA_ContaBancaria", "Criando campo dsBDA_ContaBancaria na tabela Banco"},
                           {"banco", "dsBDA_Agencia", "Criando campo dsBDA_Agencia na tabela Banco"}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum(), Preenchimento::nenhum()}));
    r.insert("cc7009_SIAFIC_BDA_API", api);
    r.insert("cc6031_CriaTabelas_CNJ", cnj);
    for (const Pix &p : kPix)
        r.insert(p.etapa, etapaPix(p));
    r.insert("rq0001_CriaIndicesBusca", indicesBusca);
    r.insert("rq0002_AjustaObjetosContas", objetosProprios);
}

Bloco blocoContasProprio()
{
    // The model form of indicesBusca and objetosProprios for a schema that came through the
    // earlier blocks. It has no operations for the NOT NULL repairs, missing columns, stray
    // defaults or NULL clauses, which concern databases made by older installations.
    Bloco b{"6.0.31", {}};
    for (const schema::IndiceBusca &i : indicesBuscaRegistrados(schema::Banco::Contas))
        b.ops << criaIndiceBusca(i);
    for (const ProprioIndice &i : kIndicesProprios)
        b.ops << criaIndice(registrada(i.tabela).nome, indiceRegistrado(i.tabela, i.indice));
    b.ops << semeiaDeclaradas(configuracoesProprias());
    for (const char *t : kChavesProprias)
        b.ops << chavePropria(t);
    // The former audit index is removed first because the new one has the same name, as in
    // parteIndiceRefeito.
    b.ops << apagaIndice("Auditoria", kIndiceAuditoria5004) << criaIndice("Auditoria", indiceAuditoria());
    // The views over a widened table come back with their own text: the
    // model keeps them as they were.
    for (const ColunaAlargada &a : kColunasAlargadas)
        b.ops << alteraColuna(registrada(a.tabela).nome, colunaRegistrada(a.tabela, a.coluna), colunaAntes(a.tabela, a.coluna, a.anterior));
    return b;
}

QStringList diferencasProprias()
{
    // The differences are named as plain text in fixed forms, such as table.column, or the table
    // followed by the word chave, with the registry's spelling. Whatever compares these texts
    // depends on the exact wording, so a form should change only together with its reader. A list
    // added to objetosProprios needs its lines here too.
    QStringList out;
    for (const ProprioIndice &i : kIndicesProprios)
        out << QString::fromUtf8("índice ") + schema::nomeIndiceSql(registrada(i.tabela).nome, indiceRegistrado(i.tabela, i.indice));
    out << QString::fromUtf8("índice ") + schema::nomeIndiceSql("Auditoria", indiceAuditoria());
    // A search index missing, or made before it carried its INCLUDE columns
    // (one that differs otherwise, it cannot mend).
    for (const schema::IndiceBusca &i : indicesBuscaRegistrados(schema::Banco::Contas)) {
        out << QString::fromUtf8("índice %1: índice").arg(i.nome);
        if (i.postgres.contains(" INCLUDE ("))
            out << QString::fromUtf8("índice %1: %2").arg(i.nome, kSemIncluidas);
    }
    for (const ProprioColuna &c : kColunasProprias)
        out << registrada(c.tabela).nome + "." + colunaRegistrada(c.tabela, c.coluna).nome;
    for (const ColunaAlargada &a : kColunasAlargadas)
        out << registrada(a.tabela).nome + "." + colunaRegistrada(a.tabela, a.coluna).nome;
    out << nomesNaoNulas(schema::Banco::Contas, naoNulasContas());
    for (const ProprioColuna &c : kColunasFaltantes)
        out << registrada(c.tabela).nome + "." + colunaRegistrada(c.tabela, c.coluna).nome;
    for (const PadraoEspurio &p : kPadroesEspurios)
        out << registrada(p.tabela).nome + "." + colunaRegistrada(p.tabela, p.coluna).nome;
    // Any column of these tables may differ in its NULL clause, so all are named except those of
    // the key, which a primary key on the server already makes NOT NULL.
    for (const char *t : kNulidadeRegistro)
        for (const schema::Coluna &c : registrada(t).colunas)
            if (!registrada(t).chave.contains(c.nome, Qt::CaseInsensitive))
                out << registrada(t).nome + "." + c.nome;
    // The text is built from the key and the fixed values only. The initial values are left out,
    // as an installation may have changed them since.
    for (const schema::Linha &l : configuracoesProprias())
        out << Semente{l.tabela, l.chave, l.valores}.texto();
    for (const char *t : kChavesProprias)
        out << registrada(t).nome + ": chave";
    return out;
}

QVector<Op> opsContas6031(const QString &e)
{
    // The names are tried one after another, and each branch has to describe what the running step
    // of the same name does to the schema or to the declared rows.
    if (e == "cc6031_CriaCampo_DA_Controle_LimiteDevedores")
        return {novaColuna("DA_CONTROLE", "LimiteDevedores")};
    if (e == "cc6031_CriaCampos_CodLocal_arrecadPagto")
        return opsLocais();
    // The menu entries are seeded after the columns, in the order the running step uses, for both
    // systems that show the option.
    if (e == "cc6031_CriaCampos_TipoIndiceGuias")
        return opsGuias() << semeiaDeclaradas({menuDeclarado("Contas", "mnuGerarGuiaAvulsa"), menuDeclarado("AtendimentoPub", "mnuGerarGuiaAvulsa")});
    if (e == "cc6031_CriaCampos_MaquinaCartao")
        return {novaColuna("MaquinaCartao", "banco", Preenchimento::nenhum()), novaColuna("MaquinaCartao", "agencia", Preenchimento::nenhum())};
    if (e == "cc6031_CriaTabela_cieloBaixa")
        return opsTabelas({"cieloBaixa"});
    if (e == "cc6031_AlterarTabela_CONTAARRASTE_CodLocal_arrecadPagto")
        return {novaColuna("CONTAARRASTE", "CodLocal_arrecadPagto")};
    if (e == "cc6031_VerificaTabela_tbProgSuporteVandrelFilaSQL")
        return opsTabelas({"tbProgSuporteVandrelFilaSQL"});
    if (e == "cc7001_CriaTabela_tbLOG_progSuporteVandrel")
        return opsTabelas({"tbLOG_progSuporteVandrel"});
    for (const MenuEtapa &m : kMenus)
        if (e == m.etapa)
            return {semeiaDeclaradas({menuDeclarado(m.sistema, m.nome)})};
    // The model takes the declared default here, while the running step works out the value from
    // the installation's city. Likewise the next setting is computed from Controle when run and
    // takes its default in the model.
    if (e == "cc6031_ConfiguraControleTelas281")
        return {semeiaDeclaradas({configuracaoDeclarada("CONTROLE", 281)})};
    if (e == "cc7007_config_QtdeMinFatReligacao")
        return {semeiaDeclaradas({configuracaoDeclarada("QtdeMinFatReligacao", 1)})};
    if (e == "cc6031_CriaCampo_Usuario_obs_conta2")
        return {novaColuna("Usuario", "obs_conta2")};
    if (e == "cc6031_CriaCampo_Espelho_Conta_qrCode")
        return {novaColuna("Espelho_Conta", "qrCode", Preenchimento::nenhum())};
    if (e == "cc6031_CriaCampo_situacao_Bairro_Logradouro")
        return opsColunas({{"bairro", "situacao", ""}, {"logradouro", "situacao", ""}}, {kLetraA, kLetraA});
    if (e == "cc6031_CriaTabela_TabelaLixoModelo10")
        return opsTabelas({"TabelaLixoModelo10"});
    if (e == "cc6031_CriaTabela_Lixo12")
        return opsTabelas({"Lixo12"});
    if (e == "cc7001_AlteraTabela_TEMPORARIO_FILAENVIO")
        return opsColunas({{"TEMPORARIO_FILAENVIO", "campo21", ""}, {"TEMPORARIO_FILAENVIO", "imgImage1", ""}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum()});
    if (e == "cc6031_CriaCampoDtNascimento")
        return opsColunas({{"USUARIO", "Data_Nascimento", ""}, {"USUARIO", "Data_Nascimento_prop", ""}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum()});
    if (e == "cc6031_CriaCampoEnvia_Conta_Por_Email")
        return {novaColuna("USUARIO", "Envia_Conta_Por_Email")};
    if (e == "cc6031_CriaCampoCapturarFotos")
        return {novaColuna("OCORRENCIAS", "CapturarFotos")};
    if (e == "cc7007_CriandoCmpoLacreHD")
        return opsTabelas({"CAD_TIPOLACRE", "CAD_LACRE", "LACRE"});
    if (e == "cc7001_CriandoMenu_mnuDebSemLig")
        return opsTabelas({"CONTROLE_BAIXA"});
    if (e == "cc6031_CriaTabelaCodigoBarrasTorvey")
        return opsTabelas({"CodigoBarrasTorvey"});
    // cc7008_AlteraCampo_Notas_Usuario_Descricao: 4.0.01 makes the column text
    // already, so on a database of this chain the step finds text and stops.
    if (e == "cc7001_CriaCampo_Banco_CodBancoBDA")
        return {novaColuna("banco", "CodBancoBDA")};
    if (e == "cc6031_AlterarTabela_Banco_CamposBDA1")
        return opsColunas({{"banco", "dsBDA_Convenio", ""}, {"banco", "dsBDA_ContaBancaria", ""}, {"banco", "dsBDA_Agencia", ""}},
                          {Preenchimento::nenhum(), Preenchimento::nenhum(), Preenchimento::nenhum()});
    if (e == "cc7009_SIAFIC_BDA_API")
        return opsApi();
    // The tables come in their registered form, so Competencia and CompetenciaTxt arrive with them
    // and need no operations of their own.
    if (e == "cc6031_CriaTabelas_CNJ")
        return opsTabelas(kTabelasCnj);
    for (const Pix &p : kPix)
        if (e == p.etapa)
            return opsPix(p);
    // Names that match nothing end here, and so do steps without a model, such as
    // cc6031_CriaServRestemParc, whose rows depend on the data found. An empty list therefore does
    // not mean that the step is unknown.
    return {};
}

} // namespace upgrade
