// The accounts database's diagnostics view over two server functions. On
// PostgreSQL the functions are SQL of the database; on SQLite the same rules
// run in the program, registered with every connection the program opens.
#include "schema/funcoes_contas.h"
#include "schema/tabelas.h"

#include <QDate>
#include <sqlite3.h>
#include <optional>
#include <stdexcept>

namespace schema {

namespace {

// ------------------------------------------------------------- SQLite

// One text value read through the calling connection; nothing when no row.
std::optional<QString> leSqlite(sqlite3 *db, const char *sql, const QString &valor = {})
{
    // An empty optional means no row, while a null QString means a row whose column is NULL;
    // sqlDataProc answers the two cases differently. The statement is stepped once, so a query
    // that may match several rows has to choose its own first one.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const QByteArray b = valor.toUtf8();
    // A null valor stands for a query without a parameter, so nothing is bound; an empty but
    // non-null one is still bound, as empty text.
    if (!valor.isNull())
        sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    std::optional<QString> out;
    const int r = sqlite3_step(st);
    // The column's text belongs to the statement, so it has to be copied into a QString before
    // sqlite3_finalize frees it.
    if (r == SQLITE_ROW)
        out = sqlite3_column_type(st, 0) == SQLITE_NULL
                  ? QString()
                  : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    // Finalized before the result code is looked at, so that a failed step does not leave the
    // statement open when the exception leaves.
    sqlite3_finalize(st);
    if (r != SQLITE_ROW && r != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return out;
}

// Answers the month after data_ult_fech, taken from the Controle row of lowest cod_controle.
// "202312" is read as 01/12/2023, moved to 01/01/2024 and answered as "202401"; going through a
// real date is what carries the year over. Just the first four and last two characters count, so a
// separator between year and month makes no difference.
void sqlDataProc(sqlite3_context *ctx, int, sqlite3_value **)
{
    // SQLite calls this from C code, which a C++ exception must not cross; a failure is handed
    // over as an SQL error and stops the calling statement.
    try {
        const auto f = leSqlite(sqlite3_context_db_handle(ctx), "SELECT data_ult_fech FROM Controle ORDER BY cod_controle LIMIT 1");
        // A missing Controle row gives NULL. A row whose month is NULL or empty takes the other
        // path: it makes no valid date below and raises an error.
        if (!f) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString m = f->trimmed();
        const QDate d = QDate::fromString("01/" + m.right(2) + "/" + m.left(4), "dd/MM/yyyy");
        if (!d.isValid())
            throw std::runtime_error("data_ult_fech is not a month");
        resultadoSqlite(ctx, d.addMonths(1).toString("yyyyMM"));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Takes no arguments and reads the setting through the calling connection, so the answer follows
// that connection's database, its uncommitted changes included.
void sqlIcmsAux(sqlite3_context *ctx, int, sqlite3_value **)
{
    try {
        const auto v = leSqlite(sqlite3_context_db_handle(ctx),
                                "SELECT valor FROM ControleTelas WHERE tela = 'CONTROLE_ICMS' AND Indice = 2 AND Sistema = ?1",
                                sistemaContas());
        // No row, NULL and empty text all become "0". The view puts this value in lists of the
        // form NOT IN (3, ...), where a NULL would keep the test from ever being true and make the
        // sums come out NULL. Four characters is the length the PostgreSQL function returns too.
        resultadoSqlite(ctx, v && !v->isEmpty() ? v->left(4) : QString("0"));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLite runs this on each connection as it opens; any result other than SQLITE_OK would make the
// opening itself fail.
int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registraFuncoesContas(db);
    return SQLITE_OK;
}

// At the start of any program that holds the registry, so every
// connection it opens has them.
const bool kAutoRegistro = [] {
    // sqlite3_auto_extension takes a pointer to a function without parameters but calls it with
    // the three of entradaSqlite, hence the cast. Connections already open at this point are not
    // reached; those need registraFuncoesContas.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

// ---------------------------------------------------------- PostgreSQL

// Tables are those of the database the function was made in, whoever calls it.
const char *const kDataProcPg = R"(CREATE OR REPLACE FUNCTION func_RetornaDataProc() RETURNS VARCHAR(6)
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT to_char(to_date('01/' || right(trim(data_ult_fech), 2) || '/' || left(trim(data_ult_fech), 4), 'DD/MM/YYYY')
               + interval '1 month', 'YYYYMM')::VARCHAR(6)
FROM Controle ORDER BY cod_controle LIMIT 1 $f$)";

// The auxiliary ICMS service of the accounts system alone: the same setting
// under other system keys must not make the sums fail.
QString icmsAuxPg()
{
    // NULLIF turns an empty setting into NULL, so the outer COALESCE gives '0' for a missing row,
    // a NULL and an empty text alike, as sqlIcmsAux does; change both together. The mark goes in
    // without quotes around it, so whatever takes its place must be a complete SQL value.
    return QString(R"(CREATE OR REPLACE FUNCTION func_RETORNO_ICMS_AUX() RETURNS VARCHAR(4)
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT COALESCE((SELECT left(NULLIF(valor, ''), 4) FROM ControleTelas
                 WHERE tela = 'CONTROLE_ICMS' AND Indice = 2 AND Sistema = %1 LIMIT 1), '0')::VARCHAR(4) $f$)")
        .arg(kMarcaSistema);
}

// ------------------------------------------------------- the view

struct Diagnostico {
    // One counting check: condicao is the WHERE text over tabela. Its subqueries name the outer
    // row by the table's own name (faturamento.cod_ligacao), so tabela cannot be given an alias in
    // the FROM.
    const char *grupo, *descricao, *tabela, *condicao;
};

// The sum checks compare a row's value with the total of its detail rows, both rounded to four
// places: 100 against 60 + 40 is not counted, 100 against 60 + 30 is. With no detail rows SUM is
// NULL, NOT IN is then not true and the row is not counted; where a companion check on cod_ligacao
// exists, that one finds it. Outer columns inside a subquery must keep their table name, or they
// would bind to the inner table and compare it with itself.
const Diagnostico kContagens[] = {
    {"PARCELAMENTO", "Faturamento com situação B ou X e vr_servico <> ao somatório do parcelamento_guias com situação B ou X",
     "faturamento",
     "Situacao IN ('B', 'X') AND cod_servico = 96 AND ROUND(vr_servico, 4) NOT IN (SELECT ROUND(SUM(valor), 4) FROM parcelamento_guias WHERE "
     "cod_ligacao = faturamento.cod_ligacao AND data_proc = faturamento.data_ref AND Situacao IN ('B', 'X') AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação B ou X e cod_ligacao <> aos dados do parcelamento_guias com situação B ou X",
     "faturamento",
     "Situacao IN ('B', 'X') AND cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE "
     "data_proc = faturamento.data_ref AND Situacao IN ('B', 'X') AND parcelamento_guias.Cod_servico NOT IN (3, "
     "CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação 1 ou I e vr_servico <> ao somatório do parcelamento_guias com situação F ou I",
     "faturamento",
     "situacao IN ('1', 'I') AND cod_servico = 96 AND ROUND(vr_servico, 4) NOT IN (SELECT ROUND(SUM(valor), 4) FROM parcelamento_guias WHERE "
     "cod_ligacao = faturamento.cod_ligacao AND data_proc = faturamento.data_ref AND situacao IN ('F', 'I') AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação 1 ou I e cod_ligacao <> aos dados de parcelamento_guias com situação F ou I",
     "faturamento",
     "situacao IN ('1', 'I') AND cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE "
     "data_proc = faturamento.data_ref AND situacao IN ('F', 'I'))"},
    {"PARCELAMENTO", "Leitura_e_outros com situação C e valor <> ao somatório do Parcelamento_guias com situação 0",
     "leitura_e_outros",
     "situacao = 'C' AND cod_servico = 96 AND ROUND(valor, 4) NOT IN (SELECT ROUND(SUM(valor), 4) FROM parcelamento_guias WHERE cod_ligacao = "
     "leitura_e_outros.cod_ligacao AND data_proc = leitura_e_outros.data_ref AND situacao = '0' AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Parcelamento_guias com situação Y", "parcelamento_guias", "situacao = 'Y'"},
    {"PARCELAMENTO", "Inclusão com o vr_servico <> ao somatório do parcelamento_guias", "inclusao",
     "cod_servico = 96 AND ROUND(vr_servico, 4) NOT IN (SELECT ROUND(SUM(valor), 4) FROM parcelamento_guias WHERE cod_ligacao = "
     "inclusao.cod_ligacao AND data_proc = inclusao.data_ref AND data_procInclusao = inclusao.data_proc AND grupo_inclusao = "
     "inclusao.grupo AND situacao IN ('I', 'B', 'F') AND parcelamento_guias.Cod_servico NOT IN (3, "
     "CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Inclusão com o cod_ligacao <> à seleção do parcelamento_guias", "inclusao",
     "cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE cod_ligacao = "
     "inclusao.cod_ligacao AND data_proc = inclusao.data_ref AND data_procInclusao = inclusao.data_proc AND grupo_inclusao = "
     "inclusao.grupo AND Situacao IN ('I', 'B', 'F'))"},
    {"FATURAMENTO", "Espelho_conta com situacao B e valor_conta <> ao somatório do Faturamento com situação B ou X",
     "espelho_conta",
     "situacao = 'B' AND ROUND(valor_conta, 4) NOT IN (SELECT ROUND(SUM(vr_servico + vr_auxiliar), 4) FROM faturamento WHERE cod_ligacao = "
     "espelho_conta.cod_ligacao AND data_ref = espelho_conta.data_ref AND situacao IN ('B', 'X') AND faturamento.cod_servico "
     "NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"FATURAMENTO", "Espelho_conta com situacao 0 e valor_conta <> ao somatório do Faturamento com situação 1 ou I",
     "espelho_conta",
     "situacao = '0' AND ROUND(valor_conta, 4) NOT IN (SELECT ROUND(SUM(vr_servico + vr_auxiliar), 4) FROM faturamento WHERE cod_ligacao = "
     "espelho_conta.cod_ligacao AND data_ref = espelho_conta.data_ref AND situacao IN ('1', 'I') AND faturamento.cod_servico "
     "NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"FATURAMENTO", "Espelho_conta com situação B e cod_ligacao <> aos cod_ligacao do Faturamento com situação B ou X",
     "espelho_conta",
     "situacao = 'B' AND cod_ligacao NOT IN (SELECT cod_ligacao FROM faturamento WHERE data_ref = espelho_conta.data_ref AND "
     "situacao IN ('B', 'X'))"},
    {"FATURAMENTO", "Espelho_conta com situação 0 e cod_ligacao <> aos cod_ligacao do Faturamento com situação 1 ou I",
     "espelho_conta",
     "situacao = '0' AND valor_conta <> 0 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM faturamento WHERE data_ref = "
     "espelho_conta.data_ref AND situacao IN ('1', 'I'))"},
};

// Doubles the quotes so that a query can be shown as text inside another: Situacao = 'Y' is
// written as 'Situacao = ''Y'''. The argument is a copy because replace changes it in place.
QString literal(QString s) { return "'" + s.replace("'", "''") + "'"; }

// Builds 25 SELECTs of one row each: 12 from kContagens, one for accumulated billing, 7 for the
// connection states and 5 for the kinds of economia. Both public texts of the view start from
// this, so a change here alters the older text as well.
QString diagnostico25()
{
    QStringList linhas;
    // valor goes in as a scalar subquery, which gives one row per check even when nothing matches.
    // The four texts are passed in a single arg call, so a percent mark inside one of them is not
    // taken for a place to fill.
    auto linha = [&](const QString &grupo, const QString &descricao, const QString &comando, const QString &valor) {
        linhas << QString("SELECT func_RetornaDataProc() AS vDataRef, %1 AS Verificacao, %2 AS Diagnostico, %3 AS Comando, "
                          "(%4) AS Valor")
                      .arg(literal(grupo), literal(descricao), literal(comando), valor);
    };
    // The same FROM and WHERE serve the query shown in Comando and the count in Valor, so running
    // the shown query lists the very rows that were counted.
    for (const Diagnostico &d : kContagens) {
        const QString onde = QString(" FROM ") + d.tabela + " WHERE " + QString::fromUtf8(d.condicao);
        linha(d.grupo, QString::fromUtf8(d.descricao), "SELECT *" + onde, "SELECT COUNT(*)" + onde);
    }
    // Accumulated billing above the limit of setting CONTROLE 125 (0 when empty or not positive).
    const QString limite = "(SELECT COALESCE(MAX(CASE WHEN TRIM(valor) <> '' AND CAST(TRIM(valor) AS NUMERIC(19, 4)) > 0 "
                           "THEN CAST(TRIM(valor) AS NUMERIC(19, 4)) END), 0) FROM ControleTelas WHERE tela = 'CONTROLE' AND "
                           "Indice = 125 AND Sistema = " + kMarcaSistema + ")";
    // A setting of "5000" counts the rows above 5000; with no setting row, an empty one or "-1"
    // the limit is 0 and every positive value is counted.
    const QString onde13 = " FROM FATURAMENTO_ACUMULADO WHERE valor > " + limite;
    linha("FATURAMENTO", QString::fromUtf8("Faturamento acumulado com valores divergentes ao esperado"), "SELECT *" + onde13,
          "SELECT COUNT(*)" + onde13);
    // For these rows, and for the economias after them, Comando holds a short code instead of a
    // query: the state letter here, DOM or COM and the like there.
    const char *const situacoes[][2] = {{"A", "ATIVO"}, {"D", "CORTADO POR FPG"}, {"P", "DESLIGADO À PEDIDO"},
                                        {"C", "CANCELADO"}, {"T", "POTENCIAL"}, {"F", "FACTÍVEL"}, {"Z", "CAD CLIENTE"}};
    for (const auto &s : situacoes)
        linha(QString::fromUtf8("USUÁRIO"), QString::fromUtf8("Quantidade de ligações com situação de ") + QString::fromUtf8(s[1]),
              s[0], QString("SELECT COUNT(*) FROM Usuario WHERE Situacao = '%1'").arg(s[0]));
    // The third text is a column of Usuario put into the SQL as it stands. A connection with both
    // economia_dom and economia_com above zero is counted in both rows.
    const char *const economias[][3] = {{"DOMICILIAR", "DOM", "economia_dom"}, {"COMERCIAL", "COM", "economia_com"},
                                        {"INDUSTRIAL", "IND", "economia_ind"}, {"PÚBLICA", "PUB", "economia_pub"},
                                        {"OUTROS", "OUT", "economia_out"}};
    for (const auto &e : economias)
        linha(QString::fromUtf8("USUÁRIO"), QString::fromUtf8("Quantidade de economias ") + QString::fromUtf8(e[0]), e[1],
              QString("SELECT COUNT(*) FROM Usuario WHERE %1 > 0").arg(e[2]));
    // UNION ALL keeps each row without comparing them for duplicates. The pieces must have the
    // same columns in the same order, as the rows sqlDiagnostico appends must too.
    return linhas.join(" UNION ALL ");
}

} // namespace

// Just an empty optional becomes NULL; a null QString held in the optional is answered as empty
// text.
void resultadoSqlite(sqlite3_context *ctx, const std::optional<QString> &s)
{
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray b = s->toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the byte array is gone when
    // this returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

QString sqlDiagnosticoAnterior() { return diagnostico25(); }

// Two rows more: reading problems of a value difference, and the database's
// own version as a number (6.0.15: 6015).
QString sqlDiagnostico()
{
    // Used as text for the Comando column, through literal; the count in Valor repeats the query
    // with the dots taken out of the value.
    const QString versao = "SELECT Valor FROM CONTROLETELAS WHERE indice = 22 AND Tela = 'CONTROLE' AND Sistema = " + kMarcaSistema;
    // The two added SELECTs repeat the column order of diagnostico25: month, Verificacao,
    // Diagnostico, Comando, Valor. The version is cast to an integer because the Valor of the
    // other rows is a count.
    return diagnostico25() +
           " UNION ALL SELECT func_RetornaDataProc() AS vDataRef, 'LEITURA' AS Verificacao, " +
           literal(QString::fromUtf8("Leitura_probl com situação 8 e DescricaoProblOrderTemp = Dif no valor")) +
           " AS Diagnostico, " +
           literal("SELECT COUNT(*) FROM leitura_probl WHERE situacao = 8 and DescricaoProblOrderTemp = 'Dif. no valo'") +
           " AS Comando, (SELECT COUNT(*) FROM Leitura_Probl WHERE situacao = '8' AND DescricaoProblOrderTemp = 'Dif. no valo') "
           "AS Valor UNION ALL SELECT func_RetornaDataProc() AS vDataRef, 'VERSAO' AS Verificacao, " +
           literal(QString::fromUtf8("Versão do sistema")) + " AS Diagnostico, " + literal(versao) +
           " AS Comando, (SELECT CAST(REPLACE(TRIM(Valor), '.', '') AS INTEGER) FROM CONTROLETELAS WHERE indice = 22 AND "
           "Tela = 'CONTROLE' AND Sistema = " + kMarcaSistema + ") AS Valor";
}

// Both take no arguments and are not flagged SQLITE_DETERMINISTIC, since their answers come from
// tables and change with them. Calling this again on the same connection merely replaces the
// functions.
void registraFuncoesContas(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "func_RetornaDataProc", 0, SQLITE_UTF8, nullptr, sqlDataProc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "func_RETORNO_ICMS_AUX", 0, SQLITE_UTF8, nullptr, sqlIcmsAux, nullptr, nullptr, nullptr);
}

// The view calls both functions, so on PostgreSQL they must exist before it can be created; they
// are declared ahead of it here.
void funcoesContas(Registro &r)
{
    (void)kAutoRegistro;
    r.funcao(Banco::Contas, "func_RetornaDataProc", kDataProcPg);
    r.funcao(Banco::Contas, "func_RETORNO_ICMS_AUX", icmsAuxPg());
    r.visao(Banco::Contas, "VW_DIAGNOSTICOSYS", sqlDiagnostico());
}

} // namespace schema
