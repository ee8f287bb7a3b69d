// Steps of blocks 6.0.30 / 6.0.31: reading grids and their monitor view,
// reading critique, the reading-problem key, the app-message status table,
// the print views, the connection-category function, the BI tables and the
// bank-return tables rebuilt with text codes.
#include "upgrade/etapas_contas_603.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/sondas.h"
#include "common/sqltexto.h"
#include "schema/funcoes_contas.h"

#include <sqlite3.h>

namespace upgrade {

namespace {

bool existeTabela(const QString &t) { return cc().tableExists(t); }


// ------------------------------------------------------------ grids

const QStringList kColunasA11Depois{"TxIDEstatico",   "TxIDDinamico", "InfoAdicPIX",  "TaxaColetaLixo",
                                    "CodigoMunicipio", "RGI",         "GPSLongitude", "GPSLatitude",
                                    "LeituraHidrometroAntigo", "LeituraPorTelefone"};
// The key GradeLeit_A15 is first made with. opsGrades creates the table with it and opChaveA15
// names it as the former key, so both must go on reading this one list.
const QStringList kChaveA15Primeira{"Grade", "Data_ref", "Cod_gradeMista", "Indice", "CliCodigo", "ServCodigo"};

// The names of the thirty tables one step creates: the two plain ones, A01 to A08, the joint
// A09_A10, A11 to A25 and four of the D series. GradeLeit_A27 and GradeLeit_D08 are left out
// because steps of their own make them.
QStringList tabelasGrade()
{
    QStringList t{"GradeLeit", "GradeLeit_Log"};
    // The number is padded to two digits in base 10, so 1 gives "GradeLeit_A01"; from 11 on no
    // padding is needed.
    for (int i = 1; i <= 8; ++i)
        t << QString("GradeLeit_A%1").arg(i, 2, 10, QChar('0'));
    t << "GradeLeit_A09_A10";
    for (int i = 11; i <= 25; ++i)
        t << QString("GradeLeit_A%1").arg(i);
    return t << "GradeLeit_D01" << "GradeLeit_D02" << "GradeLeit_D03" << "GradeLeit_D10";
}

// GradeLeit_A11 as its first step makes it: without the ten columns of kColunasA11Depois, which
// two later steps add, and with the types of registradaAnterior. Giving it the full registry form
// here would leave those later steps nothing to do.
schema::Tabela a11Inicial()
{
    schema::Tabela t = tabelaInicial("GradeLeit_A11", kColunasA11Depois);
    const schema::Tabela anterior = registradaAnterior("GradeLeit_A11");
    // LocalizacaoHidrometro starts with one character because opLocalizacao widens it later. The
    // other types are looked up by name and the result is dereferenced at once, so each column
    // left in t must also exist in the table registradaAnterior returns.
    for (schema::Coluna &c : t.colunas)
        c.tipo = c.nome.compare("LocalizacaoHidrometro", Qt::CaseInsensitive) == 0 ? schema::VarChar(1) : anterior.coluna(c.nome)->tipo;
    return t;
}

// One creation for each name, in list order. A11 and A15 come in their first form and the rest as
// the registry has them now. Both the running step and opsContas6030 take their operations from
// here, so the two cannot drift apart.
QVector<Op> opsGrades()
{
    QVector<Op> ops;
    for (const QString &n : tabelasGrade())
        ops << criaTabela(n == "GradeLeit_A11"   ? a11Inicial()
                          : n == "GradeLeit_A15" ? tabelaInicial(n, {}, kChaveA15Primeira)
                                                 : registrada(n));
    return ops;
}

// Goes from the first key to the registry's. The former key is passed along as the third argument,
// as opsProbl does for its table.
Op opChaveA15() { return defineChave("GradeLeit_A15", registrada("GradeLeit_A15").chave, kChaveA15Primeira); }

// The former column is a copy of the registered one with only its type set back to VARCHAR(1), the
// width a11Inicial creates, so the alteration concerns the type alone.
Op opLocalizacao()
{
    schema::Coluna antes = colunaRegistrada("GradeLeit_A11", "LocalizacaoHidrometro");
    antes.tipo = schema::VarChar(1);
    return alteraColuna("GradeLeit_A11", colunaRegistrada("GradeLeit_A11", "LocalizacaoHidrometro"), antes);
}

// Takes the columns of kColunasA11Depois from `de` up to but not including `ate`. 0 to 3 gives
// TxIDEstatico, TxIDDinamico and InfoAdicPIX; 3 to 10 gives the seven from TaxaColetaLixo to
// LeituraPorTelefone. The callers rely on these positions: a name put in the middle of the list
// would move columns from one step to the other.
QVector<Op> opsA11(int de, int ate)
{
    QVector<Op> ops;
    for (int i = de; i < ate; ++i)
        ops << novaColuna("GradeLeit_A11", kColunasA11Depois[i], Preenchimento::nenhum());
    return ops;
}

// The declared CONTROLE_INDEX row that records a step as done: 22 for the key of GradeLeit_A15, 23
// for the critique tables. The steps write the same indices through grava.
const schema::Linha &marca(int indice)
{
    return linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("CONTROLE_INDEX")}, {"Indice", indice}});
}

// The declared setting with the accepted percentage of visits. visaoMonitor takes its starting
// value from this row and opsContas6030 seeds the row itself, so the number is kept in one place.
const schema::Linha &percentualGrade()
{
    return linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("GradeFaturamento")}, {"Indice", 1}});
}

// All the tables form a single part, and its guard asks for GradeLeit alone. Where that table
// exists, the other twenty-nine are not looked at.
void criaTabelasGrade(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Parte603 p{[] { return existeTabela("GradeLeit"); }, " - Criando tabelas de grade de leitura Web", {}};
    // The operation is captured by value because the list opsGrades returns is gone after the
    // loop, while the instructions run later. The context can be held by reference: it lives until
    // executa603 has returned.
    for (const Op &op : opsGrades())
        p.instrucoes << [op, &ctx] { op->executa(ctx); };
    executa603(rotulosFixos("cc6030_CriaTabelas_GradeLeit", "6.0.30 ", "Erro ao criar tabelas de grade de leitura Web. BD Contas (Versão 6.0.30). "),
               {p}, flag, modo, banco);
}

void ajustaChaveA15(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // Passed over when mark 22 is "S" or when the table does not exist; in the second case the
    // mark is not written either. The key is changed before the mark is set, because a mark set
    // first would make a later run pass over a key change that had failed.
    Parte603 p{[] { return le("CONTROLE_INDEX", 22) == "S" || !existeTabela("GradeLeit_A15"); },
               " - Ajuste na tab. GradeLeit_A15",
               {[&] { opChaveA15()->executa(ctx); }, [] { grava("CONTROLE_INDEX", 22, "S"); }}};
    executa603(rotulosFixos("cc6030_AjustaChave_GradeLeit_A15", "6.0.30 ", "Erro no ajuste da tab. GradeLeit_A15 (Versão 6.0.30). "), {p}, flag,
               modo, banco);
}

void localizacaoHidrometro(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // Only a column of exactly one character is altered. A missing table or column, or one of
    // another length such as 20, needs nothing, so a width already enlarged is left as it is.
    Parte603 p{[] {
                   const auto a = colunaAtual(cc(), "GradeLeit_A11", "LocalizacaoHidrometro");
                   return !a || a->coluna.tipo.tamanho != 1;
               },
               " - Ajustando campo na tabela GradeLeit_A11",
               {[&] { opLocalizacao()->executa(ctx); }}};
    executa603(rotulosFixos("cc6031_AlteraCampo_GradeLeit_A11_localizacaoHidrometro", "6.0.31 ",
                    "Erro na criação de campo da tab. GradeLeit_A11 (Versão 6.0.31). "),
               {p}, flag, modo, banco);
}

// Shared by the two steps that extend GradeLeit_A11. `sonda` is one column that stands for the
// whole group: when it is there, or the table is missing, none of the columns is added. `depois`
// holds data statements that need the first column of the group.
void colunasA11(const Rotulos603 &r, const QString &sonda, const QVector<Op> &ops, const QVector<std::function<void()>> &depois,
                int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Parte603 p{[sonda] { return !existeTabela("GradeLeit_A11") || rq::Existe_CampoCC("GradeLeit_A11", sonda, "U"); },
               " - Criando campo na tab. GradeLeit_A11", {}};
    for (int i = 0; i < ops.size(); ++i) {
        const Op op = ops[i];
        p.instrucoes << [op, &ctx] { op->executa(ctx); };
        // The extra statements go right after the first column is added and before the rest. In
        // the 6.0.35 step that first column is TaxaColetaLixo, the one the UPDATE fills, so the
        // order of opsA11(3, 10) matters here.
        if (i == 0)
            p.instrucoes << depois;
    }
    executa603(r, {p}, flag, modo, banco);
}

void visaoMonitor(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // The view is the guard for both instructions: a database that already has it is not given the
    // percentage setting by this step.
    Parte603 p{[] { return cc().viewExists("VW_Grade_Monitor_01"); },
               " - Criando view 'VW_Grade_Monitor_01'",
               {[&] { criaVisao(schema::Banco::Contas, "VW_Grade_Monitor_01")->executa(ctx); },
                [] {
                    // The value written is the first initial value of the declared row, so that
                    // row must keep at least one, and the percentage has to stay in first place if
                    // others are added.
                    const schema::Linha &l = percentualGrade();
                    rq::LeGrava_ControleTelas(true, sistemaContas(), "GradeFaturamento", 1, l.iniciais.front().second.toString(),
                                              QString::fromUtf8("Percentual de visitas aceitável para receber e faturar a Grade"),
                                              "48", "001");
                }}};
    executa603(rotulosFixos("cc7008_CriaView_VW_Grade_Monitor_01", "7.0.08 ", "Erro na criação da view VW_Grade_Monitor_01 (Versão 7.0.08). "),
               {p}, flag, modo, banco);
}

// ------------------------------------------------ critique and problems

const QStringList kChaveProblAntes{"Cod_ligacao", "situacao"};

// The column at position 0 and the key at position 1. ajustaLeituraProbl picks them by position to
// put the filling of Data_ref between them, so a new operation must not change these places.
QVector<Op> opsProbl()
{
    return {novaColuna("Leitura_probl", "Data_ref"), defineChave("Leitura_probl", registrada("Leitura_probl").chave, kChaveProblAntes)};
}

void ajustaLeituraProbl(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    const QVector<Op> ops = opsProbl();
    // The column is the guard for all three instructions: once Data_ref exists, neither the
    // filling nor the key change is tried again. The filling comes before the key is defined, so
    // that the key is built on rows that already carry their month.
    Parte603 p{[] { return rq::Existe_CampoCC("Leitura_probl", "Data_ref", "U"); },
               " - Ajuste na tab Leitura_probl",
               {[&] { ops[0]->executa(ctx); },
                // Rows already there belong to the month being processed.
                [] { cc().exec("UPDATE Leitura_probl SET Data_ref = ?", {mesProcessamento(cc()).value_or(QString())}); },
                [&] { ops[1]->executa(ctx); }}};
    executa603(rotulosFixos("cc6030_AjustaTabela_Leitura_probl", "6.0.30 ", "Erro ao ajustar tabela Leitura_probl (Versão 6.0.30). "), {p}, flag,
               modo, banco);
}

// The critique tables are made where missing and the mark is set; an older
// table keeps its rows (it is never dropped here).
void tabelasCritica(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // Read once before any part runs. The three guards share this answer, so a marked database
    // passes over the whole step even if one of the tables is missing.
    const bool marcada = le("CONTROLE_INDEX", 23) == "S";
    // Builds the guard of one table. In spite of its name, it answers true when there is nothing
    // to make: the step is marked or the table exists.
    const auto falta = [marcada](const char *t) { return [marcada, t] { return marcada || existeTabela(t); }; };
    // Each table has its own guard and the mark comes last. With no mark, Critica_leitura present
    // and Critica_leitura_OS missing, the first part is passed over, the second creates its table
    // and the third writes "S" at index 23.
    const QVector<Parte603> partes{
        {falta("Critica_leitura"), " - Ajuste na tab Critica_leitura",
         {[&] { criaTabela(registrada("Critica_leitura"))->executa(ctx); }}},
        {falta("Critica_leitura_OS"), " - Ajuste na tab Critica_leitura_OS",
         {[&] { criaTabela(registrada("Critica_leitura_OS"))->executa(ctx); }}},
        {[marcada] { return marcada; }, {}, {[] { grava("CONTROLE_INDEX", 23, "S"); }}}};
    executa603(rotulosFixos("cc6030_CriaTabelas_Critica_leitura", "6.0.30 ", "Erro ao ajustar tabela Critica_leitura (Versão 6.0.30). "), partes,
               flag, modo, banco);
}

void statusApp(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // The part is guarded by the probe of its own operation, so an existing table is left with its
    // rows. The two error texts are the plain one and the interactive one, in that order.
    executa603(rotulosFixos("cc6030_CriaTabela_tbConsultaStatusAPP", "6.0.30 ", "Erro na criação da tabela tbConsultaStatusAPP. (Versão 6.0.30). ",
                    "Erro na criação da tabela tbConsultaStatusAPP (Versão 6.0.30). "),
               {parteOp(" - Criando tabela tbConsultaStatusAPP", criaTabela(registrada("tbConsultaStatusAPP")), ctx)}, flag, modo,
               banco);
}

// ------------------------------------------------------- print views

void visoesImpressao(int &flag, int modo, const QString &banco)
{
    // The two views belong to one step but have different error texts, and a Rotulos603 carries
    // the texts for a whole run. Hence two runs under the same step name, not one run with two
    // parts.
    Contexto ctx = contexto(banco);
    executa603(rotulosFixos("cc6031_CriaView_VW_FATURAMENTO_IMP", "6.0.31 ", "Erro na criação da view VW_FATURAMENTO_IMP (Versão 6.0.31). "),
               {parteOp(" - Criando View Faturamento_Imp", criaVisao(schema::Banco::Contas, "VW_FATURAMENTO_IMP"), ctx)}, flag, modo,
               banco);
    // A flag other than 0 after the first view ends the step here, so the second view is not tried
    // and cannot cover the first result with its own.
    if (flag != 0)
        return;
    executa603(rotulosFixos("cc6031_CriaView_VW_FATURAMENTO_IMP", "6.0.31 ", "Erro na criação da view VW_ESPELHO_CONTA (Versão 6.0.31). "),
               {parteOp(" - Criando View Espelho_conta_Imp", criaVisao(schema::Banco::Contas, "VW_ESPELHO_CONTA_IMP"), ctx)}, flag, modo,
               banco);
}

// A view's column list is fixed when it is made (PostgreSQL): columns the
// bill table gained since reach the view only when it is made again. One
// question to the catalogue: a column of the table the view lacks.
bool visaoEspelhoCompleta()
{
    // The scalar is valid only when a row came back, that is, when some column of the table is not
    // in the view; no row means complete. A database without the bill table also gives no row and
    // so counts as complete. Both sides are put in lower case because SQLite keeps names as they
    // were typed.
    if (cc().backend() == db::Backend::SQLite)
        return !cc().scalar("SELECT 1 FROM main.sqlite_master m, pragma_table_info(m.name, 'main') t "
                            "WHERE m.type = 'table' AND lower(m.name) = 'espelho_conta' AND lower(t.name) NOT IN "
                            "(SELECT lower(v.name) FROM pragma_table_info('VW_ESPELHO_CONTA_IMP', 'main') v) LIMIT 1")
                    .isValid();
    // The same question to the PostgreSQL catalogue, with table and view taken from the
    // connection's schema. attnum > 0 leaves out the system columns, and attisdropped those
    // removed from the table, which stay in pg_attribute and would otherwise be reported as
    // lacking for ever.
    return !cc().scalar("SELECT 1 FROM pg_attribute a JOIN pg_class k ON k.oid = a.attrelid "
                        "JOIN pg_namespace n ON n.oid = k.relnamespace "
                        "WHERE n.nspname = ? AND k.relname = 'espelho_conta' AND k.relkind = 'r' AND a.attnum > 0 "
                        "AND NOT a.attisdropped AND NOT EXISTS (SELECT 1 FROM pg_attribute b JOIN pg_class w ON w.oid = b.attrelid "
                        "WHERE w.relnamespace = n.oid AND w.relname = 'vw_espelho_conta_imp' AND w.relkind = 'v' "
                        "AND b.attnum > 0 AND NOT b.attisdropped AND b.attname = lower(a.attname)) LIMIT 1",
                        {esquemaDe(cc())})
                .isValid();
}

// Drops the view if it is there and makes it from the registry, so it serves both for a first
// creation and for a refresh. The drop has no CASCADE: PostgreSQL refuses it while another object
// depends on the view. `nome` goes into the statement as it is; the callers pass fixed view names.
void refazVisao(const QString &nome)
{
    cc().exec("DROP VIEW IF EXISTS " + nome);
    Contexto ctx = contexto({});
    criaVisao(schema::Banco::Contas, nome)->executa(ctx);
}

void verificaVisaoEspelho(int &flag, int modo, const QString &banco)
{
    // Read before the parts run and held by both guards, so at most one of them does work. With no
    // view the first part makes it and the second still sees false and passes; with a view the
    // first passes and the second rebuilds it only if a column is lacking. It also spares the
    // catalogue query when there is no view.
    const bool existe = cc().viewExists("VW_ESPELHO_CONTA_IMP");
    const QVector<Parte603> partes{
        {[existe] { return existe; }, "Criando view VIEW VW_ESPELHO_CONTA_IMP", {[] { refazVisao("VW_ESPELHO_CONTA_IMP"); }}},
        {[existe] { return !existe || visaoEspelhoCompleta(); }, "Atualizando VIEW VW_ESPELHO_CONTA_IMP",
         {[] { refazVisao("VW_ESPELHO_CONTA_IMP"); }}}};
    executa603(rotulosProcesso("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP", "6.0.31 ", "6.0.31"), partes, flag, modo, banco);
}

// Made again at every run; a database without the view gets it (the drop
// of a missing view would stop the upgrade for nothing).
void visaoUsuario(int &flag, int modo, const QString &banco)
{
    // The part has an empty guard, so no probe decides whether it is passed over.
    executa603(rotulosFixos("cc6030_AlteraView_VW_USUARIO", "6.0.30 ", "Erro na criação da view VW_USUARIO (Versão 6.0.30). "),
               {{{}, " - Alterando VW_USUARIO", {[] { refazVisao("VW_USUARIO"); }}}}, flag, modo, banco);
}

// ------------------------------------------- connection category

const char *const kCidadeFederal =
    "SELECT UPPER(TRIM(valor)) FROM ControleTelas WHERE tela = 'INSTALACAO' AND Indice = 6030 "
    "AND Sistema IN ('SysKVTContas', 'SysQVNFaturamento') ORDER BY Sistema LIMIT 1";

QString categoriaSqlite(sqlite3 *db, int cod);

// Called by SQLite for each use of func_CategoriaLigacao in a statement. SQLite is C code and no
// exception may pass through it, so a failure inside is turned into an error of the calling
// statement.
void sqlCategoria(sqlite3_context *ctx, int, sqlite3_value **a)
{
    try {
        // The lookups go through the connection that called the function, so they see its own
        // uncommitted changes. A NULL argument reads as 0 and is looked up as connection 0.
        const QByteArray r = categoriaSqlite(sqlite3_context_db_handle(ctx), sqlite3_value_int(a[0])).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text at once; the byte array is gone when this
        // block ends.
        sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Runs for each connection SQLite opens after the registration below and gives it the function
// with one argument. It is not declared deterministic because its answer depends on tables that
// can change between calls.
int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_create_function_v2(db, "func_CategoriaLigacao", 1, SQLITE_UTF8, nullptr, sqlCategoria, nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// The initial value exists for its side effect: registering the entry point while the program
// loads, before the upgrade opens a connection. A connection opened before this registration would
// not have the function. The cast is the form sqlite3_auto_extension asks for.
const bool kAutoRegistro = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

// One statement through the calling connection: its first row's values.
QVector<QVariant> linhaSqlite(sqlite3 *db, const char *sql, const QVariant &parametro = {})
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Only statements with a ?1 are given a parameter, and it is bound as an integer. Without one,
    // the invalid default leaves the statement unbound.
    if (parametro.isValid())
        sqlite3_bind_int(st, 1, parametro.toInt());
    QVector<QVariant> out;
    // The result is kept so that the statement can be finalized before an error is thrown;
    // throwing first would leak it. SQLITE_DONE is no error: it leaves the list empty, which
    // callers read as no row. A NULL column gives an invalid QVariant, and other values come as
    // text.
    const int r = sqlite3_step(st);
    if (r == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            out << (sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QVariant()
                        : QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)))));
    sqlite3_finalize(st);
    if (r != SQLITE_ROW && r != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return out;
}

// Decides the category from values already read; the order of the tests is the rule. A missing
// connection gives "-", then the federal case wins over the units, and only then are the five unit
// counts compared.
QString categoria(const QString &cidade, const QString &federal, const std::optional<QVector<QVariant>> &economias, int federais)
{
    if (!economias)
        return "-";
    // Needs a city in the setting and at least one federal department on the connection. The
    // installation's city must equal the setting or be empty: an empty city with a filled setting
    // still passes, while an empty setting rules the case out.
    if ((cidade.isEmpty() || cidade == federal) && !federal.isEmpty() && federais > 0)
        return "PUB FEDERAL";
    // Counts the categories with units and remembers the first. Counts 3,0,0,0,0 give one category
    // at position 0, "DOMICILIAR"; 2,1,0,0,0 give two and so "OUTROS"; all zeros leave the
    // position at -1 and also give "OUTROS". A NULL count converts to 0.
    int acima = 0, primeiro = -1;
    for (int i = 0; i < 5; ++i)
        if ((*economias)[i].toDouble() > 0) {
            ++acima;
            if (primeiro < 0)
                primeiro = i;
        }
    static const char *const nomes[] = {"DOMICILIAR", "COMERCIAL", "INDUSTRIAL", "PÚBLICA", "OUTROS"};
    if (acima >= 2 || primeiro < 0)
        return "OUTROS";
    return QString::fromUtf8(nomes[primeiro]);
}

// The order of the five columns is the order of the names in categoria, which matches them by
// position. Changing one means changing the other.
const char *const kEconomias =
    "SELECT economia_dom, economia_com, economia_ind, economia_pub, economia_out FROM Usuario WHERE Cod_ligacao = ?1";

// Gathers the four inputs of categoria with one query each: the installation's city from the
// Controle row with the lowest code, the federal city setting, the unit counts and the number of
// federal departments. Both cities are trimmed and put in capitals so that they compare equal.
QString categoriaSqlite(sqlite3 *db, int cod)
{
    const auto c = linhaSqlite(db, "SELECT UPPER(TRIM(cidade)) FROM Controle ORDER BY cod_controle LIMIT 1");
    const QString cidade = c.isEmpty() ? QString() : c.front().toString();
    const auto f = linhaSqlite(db, kCidadeFederal);
    const QString federal = f.isEmpty() ? QString() : f.front().toString();
    const auto e = linhaSqlite(db, kEconomias, cod);
    const QString qtd = "SELECT COUNT(*) FROM Usuario_secretarias WHERE Cod_ligacao = ?1 AND Cod_secretaria IN (" + schema::secretariasFederais() + ")";
    const int federais = linhaSqlite(db, qtd.toUtf8().constData(), cod).value(0).toInt();
    // An empty list means Usuario has no row for this code. It becomes nullopt here, which
    // categoria answers with "-"; passed on as an empty list, it would be read past its end.
    return categoria(cidade, federal, e.isEmpty() ? std::nullopt : std::optional<QVector<QVariant>>(e), federais);
}

void funcaoCategoria(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    const Funcao f = funcaoRegistrada("func_CategoriaLigacao");
    // SQLite needs no function in the database, since each connection gets it from entradaSqlite;
    // there the part is passed over. On the other backend it is created only when the probe does
    // not find it.
    executa603(rotulosFixos("cc6030_CriaFuncao_func_CategoriaLigacao", "", "Erro na criação da Função para busca de categoria da ligação (Versão 6.0.30). "),
               {{[] { return cc().backend() == db::Backend::SQLite || rq::Existe_FuncaoCC("func_CategoriaLigacao"); }, {},
                 {[&] { criaFuncao(f)->executa(ctx); }}}},
               flag, modo, banco);
}

// ------------------------------------------------------- BI tables

const char *const kTabelasBI[] = {"FATURAMENTO_TOTALBI", "FATURAMENTO_ESTARREC01_BI", "ARRECADACAO_ESTARREC05_BI",
                                  "BDA_INDIVIDUAL_BI",   "ESTORNO_TOTALBI",           "INCLUSAO_TOTALBI"};

// Each table is followed by its view, named by putting VW_F_ before the table's name:
// FATURAMENTO_TOTALBI gives VW_F_FATURAMENTO_TOTALBI. The tables take the narrower earlier form,
// because widening them is the work of the last block.
QVector<Op> opsBI()
{
    QVector<Op> ops;
    for (const char *t : kTabelasBI)
        ops << criaTabela(registradaAnterior(t)) << criaVisao(schema::Banco::Contas, QString("VW_F_") + t);
    return ops;
}

// A table without its view keeps its rows: only what is missing is made.
void visoesBI(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Parte603> partes;
    // One part for each table and view pair, guarded by the view. Inside it the table is made only
    // if its own probe finds it missing, and always before the view. The lambdas keep the pointer
    // `t` itself, which is valid because it points to a string literal.
    for (const char *t : kTabelasBI) {
        const QString visao = QString("VW_F_") + t;
        partes << Parte603{[visao] { return cc().viewExists(visao); }, " - Criando " + visao,
                           {[&ctx, t] { seFalta(criaTabela(registradaAnterior(t)), ctx); },
                            [&ctx, visao] { criaVisao(schema::Banco::Contas, visao)->executa(ctx); }}};
    }
    executa603(rotulosFixos("cc6030_CriaViews_TOTALBI", "6.0.30 ", "Erro na criação de VIEWS_BI (Versão 6.0.30). "), partes, flag, modo, banco);
}

// ------------------------------------------- bank-return rebuilds

struct Reconstrucao603 {
    // `coluna` is the code column that turns from number to text; it is the one opReconstroi
    // casts.
    const char *tabela, *coluna;
    QVector<schema::Coluna> antes; // the former columns that differ
};

// The table before the rebuild: the registry's definition with each column in `antes` put in place
// of the one with the same name, whatever its capitals. A name in `antes` that the registry does
// not have changes nothing.
schema::Tabela anterior(const Reconstrucao603 &r)
{
    schema::Tabela t = registrada(r.tabela);
    for (const schema::Coluna &a : r.antes)
        for (schema::Coluna &c : t.colunas)
            if (c.nome.compare(a.nome, Qt::CaseInsensitive) == 0)
                c = a;
    return t;
}

// Two columns differ here: the code was a SMALLINT and the message had 100 characters. The rebuild
// therefore covers both changes, while msgFebraban also has a part for the message alone.
const Reconstrucao603 kFebraban{"Msg_Febraban", "cod_msg_febraban",
                                {{"cod_msg_febraban", schema::SmallInt(), true, {}}, {"mensagem", schema::VarChar(100), false, {}}}};
const Reconstrucao603 kBancoDco{"Contas_bancoDCO", "CodRetorno", {{"CodRetorno", schema::SmallInt(), true, {}}}};

// The code column is copied as text (PostgreSQL casts no number to text by itself).
Op opReconstroi(const Reconstrucao603 &r)
{
    // Pairs each registry column with the expression that fills it from the old table. The code
    // column is read through a cast to VARCHAR with the registry's length, and the others are
    // copied by name.
    MapaCopia mapa;
    for (const schema::Coluna &c : registrada(r.tabela).colunas)
        mapa << qMakePair(c.nome, c.nome.compare(r.coluna, Qt::CaseInsensitive) == 0
                                      ? QString("CAST(%1 AS VARCHAR(%2))").arg(c.nome).arg(c.tipo.tamanho)
                                      : c.nome);
    return reconstroi(registrada(r.tabela), anterior(r), mapa);
}

// Numeric codes take two digits ("5" -> "05"); letter codes stay.
void doisDigitos(const QString &tabela, const QString &coluna)
{
    // The two backends share the rule but not the functions. GLOB matches text with a non-digit in
    // it, so its negation leaves pure digits, and the test against '' is needed because an empty
    // text has no non-digit either. "5" becomes "005" and then "05"; "12" becomes "0012" and then
    // "12". Only the last two characters are kept, so the rule presumes codes of at most two
    // digits.
    const bool lite = cc().backend() == db::Backend::SQLite;
    const QString numerico = lite ? coluna + " <> '' AND " + coluna + " NOT GLOB '*[^0-9]*'" : coluna + " ~ '^[0-9]+$'";
    const QString dois = lite ? "substr('00' || " + coluna + ", -2)" : "right('00' || " + coluna + ", 2)";
    cc().exec("UPDATE " + tabela + " SET " + coluna + " = " + dois + " WHERE " + numerico);
}

// The table is rebuilt when its code column is not text yet or it has no key;
// a work table left by a failed run goes first. The copy's row count is
// checked before the old table is dropped.
Parte603 parteReconstrucao(const Reconstrucao603 &r, const QString &legenda, Contexto &ctx)
{
    // The work table is named after the registry's spelling of the table, as in
    // _tmp_Msg_Febraban_new.
    const QString tmp = QString("_tmp_%1_new").arg(registrada(r.tabela).nome);
    return {[&r] {
                // A missing table needs nothing. A SMALLINT code, or a text code in a table
                // without a key, leads to the rebuild; a text code with a key passes. Since the
                // digits are padded in this same part, codes are not padded again once the table
                // has its new form. `r` is held by reference, so it must outlive the run, as the
                // two namespace constants do.
                const auto t = leTabela(cc(), registrada(r.tabela).nome);
                if (!t)
                    return true;
                const schema::Tabela m = t->comoModelo();
                const schema::Coluna *c = t->coluna(r.coluna) ? m.coluna(t->coluna(r.coluna)->nome) : nullptr;
                return c && c->tipo.kind == schema::Kind::VarChar && !t->chave.isEmpty();
            },
            legenda,
            {[tmp] {
                 if (existeTabela(tmp))
                     cc().exec("DROP TABLE " + tmp);
             },
             [&r, &ctx] { opReconstroi(r)->executa(ctx); }, [&r] { doisDigitos(r.tabela, r.coluna); }}};
}

// The order of the parts matters: first the rebuild, then the message column, then one part for
// each declared row. The rebuild already brings the registry's message column, so the second part
// is for a table whose code was text and keyed but whose message still has 100 characters.
void msgFebraban(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Parte603> partes{parteReconstrucao(kFebraban, " - Verificando campo Msg_Febraban.cod_msg_febraban", ctx),
                             {[] {
                                  const auto a = colunaAtual(cc(), "Msg_Febraban", "mensagem");
                                  return !a || a->coluna.tipo.tamanho != 100;
                              },
                              " - Verificando campo Msg_Febraban.mensagem",
                              {[&] {
                                  // The former definition is read from the database at this
                                  // moment. The guard has just found the column, so the result can
                                  // be dereferenced.
                                  alteraColuna("Msg_Febraban", colunaRegistrada("Msg_Febraban", "mensagem"),
                                               colunaAtual(cc(), "Msg_Febraban", "mensagem")->coluna)
                                      ->executa(ctx);
                              }}}};
    // The declared codes asked in one statement at the first row's turn
    // (each row writes only its own code, so the answer holds for the rest).
    const QVector<schema::Linha> linhas = linhasDeclaradas("Msg_Febraban");
    // Shared by the guards of all the row parts, which outlive this loop turn and may be copied.
    // While it is empty, the question has not been asked yet.
    auto presentes = std::make_shared<QVector<bool>>();
    for (int i = 0; i < linhas.size(); ++i)
        partes << Parte603{[linhas, presentes, i] {
                               // The question waits until the first row's guard runs because the
                               // codes are text keys: asked while the parts are being built, it
                               // would meet the numeric column that the first part has yet to
                               // convert.
                               if (presentes->isEmpty()) {
                                   QStringList sub;
                                   db::Binds chaves;
                                   for (const schema::Linha &l : linhas) {
                                       sub << "(SELECT 1 FROM Msg_Febraban WHERE cod_msg_febraban = ?)";
                                       chaves << l.chave.front().second;
                                   }
                                   // Gives one row with a column for each declared code, NULL
                                   // where the code is missing. For three codes answering 1, NULL,
                                   // 1 the list becomes true, false, true, and only the second row
                                   // is written.
                                   const db::Rows r = cc().query("SELECT " + sub.join(", "), chaves);
                                   for (int k = 0; k < linhas.size(); ++k)
                                       *presentes << !r.front().at(k).isNull();
                               }
                               return presentes->at(i);
                           },
                           " - Verificando dados da tabela Msg_Febraban", {[l = linhas[i]] { escreveLinha(cc(), l); }}};
    executa603(rotulosFixos("cc6031_VerificaCampo_Msg_Febraban", "6.0.31 ", "Erro no ajuste da tabela (Msg_Febraban) (Versão 6.031). "), partes,
               flag, modo, banco);
}

void contasBancoDco(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    executa603(rotulosFixos("cc6031_VerificaCampo_Contas_bancoDCO", "6.0.31 ", "Erro no ajuste da tabela (CONTAS_BANCODCO) (Versão 6.031). "),
               {parteReconstrucao(kBancoDco, " - Verificando campo Contas_bancoDCO.CodRetorno", ctx)}, flag, modo, banco);
}

void auditoriaCampoModif(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    executa603(rotulosFixos("cc6031_VerificaCampo_AUDITORIA_AltCad_CampoModif", "6.0.31 ",
                            "Erro no ajuste do campo (AltCad_CampoModif) na tabela (auditoria) (Versão 6.031). "),
               {parteAlteraColuna(" - Verificando campo AUDITORIA.AltCad_CampoModif", "Auditoria", "AltCad_CampoModif",
                                  [](const schema::Coluna &c) {
                                      // Nothing is done for a column that is not VARCHAR, has no
                                      // positive length or already holds 100 or more. VARCHAR(50)
                                      // is altered to the registry's definition; VARCHAR(100) and
                                      // VARCHAR(255) stay.
                                      return c.tipo.kind != schema::Kind::VarChar || c.tipo.tamanho <= 0 || c.tipo.tamanho >= 100;
                                  },
                                  ctx)},
               flag, modo, banco);
}

// Stands in for steps with no work of their own. It leaves the flag as it came, so the step
// neither reports a failure nor clears an earlier one.
void nada(int &, int, const QString &) {}

} // namespace

// Asks through SQL on both backends, so callers get the same path whether the answer comes from
// the server's function or from sqlCategoria.
QString categoriaLigacao(db::Connection &c, int codLigacao)
{
    return c.scalar("SELECT func_CategoriaLigacao(?)", {codLigacao}).toString();
}

// Enters each step under its name. The same names select the schema work in opsContas6030, so a
// name changed here must change there too. The version inside a name does not follow this block:
// steps named for 6.0.35, 7.0.00 and 7.0.08 are entered as well.
void etapasContas6030(QHash<QString, Etapa> &r)
{
    r.insert("cc6030_CriaTabelas_GradeLeit", criaTabelasGrade);
    r.insert("cc6030_AjustaChave_GradeLeit_A15", ajustaChaveA15);
    r.insert("cc6031_AlteraCampo_GradeLeit_A11_localizacaoHidrometro", localizacaoHidrometro);
    r.insert("cc7000_CriaCampos_GradeLeit_A11", [](int &flag, int modo, const QString &banco) {
        colunasA11(rotulosFixos("cc7000_CriaCampos_GradeLeit_A11", "7.0.00 ", "Erro na criação de campo da tab. GradeLeit_A11 (Versão 7.0.00). "),
                   "TxIDEstatico", opsA11(0, 3), {}, flag, modo, banco);
    });
    r.insert("cc6035_CriaCampos_GradeLeit_A11", [](int &flag, int modo, const QString &banco) {
        // The new column is added without a fill, and the UPDATE then sets it to 'N' in all rows
        // already in the table. It runs only together with the column's creation, so values
        // entered later are not overwritten by another run.
        colunasA11(rotulosFixos("cc6035_CriaCampos_GradeLeit_A11", "6.0.35 ", "Erro na criação de campo da tab. GradeLeit_A11 (Versão 6.0.35). "),
                   "TaxaColetaLixo", opsA11(3, 10), {[] { cc().exec("UPDATE GradeLeit_A11 SET TaxaColetaLixo = 'N'"); }}, flag, modo,
                   banco);
    });
    r.insert("cc7000_CriaTabela_GradeLeit_A27", [](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        executa603(rotulosFixos("cc7000_CriaTabela_GradeLeit_A27", "", "Erro na criação de tab. GradeLeit_A27 (Versão 7.0.0). "),
                   {parteOp({}, criaTabela(registrada("GradeLeit_A27")), ctx)}, flag, modo, banco);
    });
    r.insert("cc6031_CriaTabela_GradeLeit_D08", [](int &flag, int modo, const QString &banco) {
        Contexto ctx = contexto(banco);
        executa603(rotulosFixos("cc6031_CriaTabela_GradeLeit_D08", "6.0.31 ", "Erro na criação da tabela Gradeleit_D08 (Versão 6.0.31). ",
                        "Erro na criação tabela Gradeleit_D08 (Versão 6.0.31). "),
                   {parteOp(" - Criando tabela Gradeleit_D08", criaTabela(registrada("GradeLeit_D08")), ctx)}, flag, modo, banco);
    });
    r.insert("cc7008_CriaView_VW_Grade_Monitor_01", visaoMonitor);
    r.insert("cc6030_AjustaTabela_Leitura_probl", ajustaLeituraProbl);
    r.insert("cc6030_CriaTabelas_Critica_leitura", tabelasCritica);
    r.insert("cc6030_CriaTabela_tbConsultaStatusAPP", statusApp);
    r.insert("cc6031_CriaView_VW_FATURAMENTO_IMP", visoesImpressao);
    r.insert("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP", verificaVisaoEspelho);
    r.insert("cc6030_AlteraView_VW_USUARIO", visaoUsuario);
    r.insert("cc6030_CriaFuncao_func_CategoriaLigacao", funcaoCategoria);
    // Not built here: the procedure never existed in these databases, and the
    // new BI views read a copy named by a parameter.
    r.insert("cc6030_RemoveProc_ExportaFotos", nada);
    r.insert("cc6031_CriaViews_NOVO_BI", nada);
    r.insert("cc6030_CriaViews_TOTALBI", visoesBI);
    r.insert("cc6031_VerificaCampo_Msg_Febraban", msgFebraban);
    r.insert("cc6031_VerificaCampo_Contas_bancoDCO", contasBancoDco);
    r.insert("cc6031_VerificaCampo_AUDITORIA_AltCad_CampoModif", auditoriaCampoModif);
}

// The lasting schema work and declared rows of a step, without its guards, captions or data
// updates. Steps that only refresh a view or do nothing have no entry and give an empty list, as
// an unknown name does. A change to what a step builds belongs in both places unless they share a
// helper.
QVector<Op> opsContas6030(const QString &e)
{
    if (e == "cc6030_CriaTabelas_GradeLeit")
        return opsGrades();
    if (e == "cc6030_CriaFuncao_func_CategoriaLigacao")
        return {criaFuncao(funcaoRegistrada("func_CategoriaLigacao"))};
    // The mark is listed with the key change because the step writes both.
    if (e == "cc6030_AjustaChave_GradeLeit_A15")
        return {opChaveA15(), semeiaDeclaradas({marca(22)})};
    if (e == "cc6031_AlteraCampo_GradeLeit_A11_localizacaoHidrometro")
        return {opLocalizacao()};
    if (e == "cc7000_CriaCampos_GradeLeit_A11")
        return opsA11(0, 3);
    if (e == "cc6035_CriaCampos_GradeLeit_A11")
        return opsA11(3, 10);
    if (e == "cc7000_CriaTabela_GradeLeit_A27")
        return {criaTabela(registrada("GradeLeit_A27"))};
    if (e == "cc6031_CriaTabela_GradeLeit_D08")
        return {criaTabela(registrada("GradeLeit_D08"))};
    if (e == "cc7008_CriaView_VW_Grade_Monitor_01")
        return {criaVisao(schema::Banco::Contas, "VW_Grade_Monitor_01"), semeiaDeclaradas({percentualGrade()})};
    if (e == "cc6030_AjustaTabela_Leitura_probl")
        return opsProbl();
    if (e == "cc6030_CriaTabelas_Critica_leitura")
        return {criaTabela(registrada("Critica_leitura")), criaTabela(registrada("Critica_leitura_OS")), semeiaDeclaradas({marca(23)})};
    // This step has rows here but is not entered by etapasContas6030.
    if (e == "cc6018_CriaMenus_Cielo")
        return {semeiaDeclaradas({linhaDeclarada("menus", {{"Sistema", QString("Contas")}, {"NomeMenu", QString("mnuCieloConsult")}}),
                                  linhaDeclarada("menus", {{"Sistema", QString("Contas")}, {"NomeMenu", QString("mnuCieloEnviarGuia")}})})};
    if (e == "cc6030_CriaTabela_tbConsultaStatusAPP")
        return {criaTabela(registrada("tbConsultaStatusAPP"))};
    if (e == "cc6031_CriaView_VW_FATURAMENTO_IMP")
        return {criaVisao(schema::Banco::Contas, "VW_FATURAMENTO_IMP"), criaVisao(schema::Banco::Contas, "VW_ESPELHO_CONTA_IMP")};
    if (e == "cc6030_CriaViews_TOTALBI")
        return opsBI();
    // There is no separate operation for the message column: kFebraban describes its former width,
    // so the rebuild carries that change too. The rows come after it because their codes are text.
    if (e == "cc6031_VerificaCampo_Msg_Febraban")
        return {opReconstroi(kFebraban), semeiaDeclaradas(linhasDeclaradas("Msg_Febraban"))};
    if (e == "cc6031_VerificaCampo_Contas_bancoDCO")
        return {opReconstroi(kBancoDco)};
    // The former type is stated here as VARCHAR(50), while the running step starts from whatever
    // width under 100 it finds.
    if (e == "cc6031_VerificaCampo_AUDITORIA_AltCad_CampoModif")
        return {alteraColuna("Auditoria", colunaRegistrada("Auditoria", "AltCad_CampoModif"),
                             colunaAntes("Auditoria", "AltCad_CampoModif", schema::VarChar(50)))};
    return {};
}

} // namespace upgrade
