// Block 6.0.00, the accounts database's own functions: the CPF and CNPJ
// check digits, the processing month, the auxiliary ICMS service, and the
// diagnostics view over them. PostgreSQL holds them as PL/pgSQL; SQLite
// calls the same rules in the program, registered on every connection.
#include "schema/upgrade/etapas_contas_60_interna.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "schema/upgrade/sondas.h"

#include <QDate>
#include <QSqlDriver>
#include <sqlite3.h>

namespace upgrade {

namespace {

// Compares with '0' to '9' rather than using QChar::isDigit, which also accepts the digits of
// other scripts; the arithmetic on character codes in the CNPJ check needs ASCII. It matches the
// [^0-9] test of the PL/pgSQL twins. An empty text passes, so callers handle that case themselves.
bool soDigitosAscii(const QString &s)
{
    for (QChar ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

// Remainders 0 and 1 give digit 0, since 11 - r would need two places; the others give 9 down to
// 1. A sum of 210 leaves 1 and gives 0; a sum of 255 leaves 2 and gives 9.
int modulo11(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

// The server reads its argument as VARCHAR(11); positions past the end are
// empty and count 0. A non-digit, which the server could not convert, is 'N'.
QString cpfValidoServidor(const std::optional<QString> &cpf)
{
    // A NULL CPF is answered 'N', while cnpjValidoServidor answers NULL; the PL/pgSQL twins keep
    // the same difference.
    if (!cpf)
        return "N";
    // The cut comes before the digit test, so only the first 11 characters count. A punctuated
    // 123.456.789-09 still fails, because its dots fall inside them.
    const QString v = cpf->left(11);
    if (!soDigitosAscii(v))
        return "N";
    // Positions count from 1, as in SQL's substr, so the loops below read like those of the
    // PL/pgSQL twin.
    auto pos = [&](int p) { return p >= 1 && p <= v.size() ? QString(v[p - 1]) : QString(); };
    auto dig = [&](int p) { return pos(p).isEmpty() ? 0 : pos(p).toInt(); };
    bool iguais = true;
    // Eleven equal digits would satisfy the check-digit sums, so they are refused here. An empty
    // text counts as all equal and is 'N' too; a short run such as 111 is not caught, since its
    // position 4 is empty and differs from position 1.
    for (int i = 1; i <= 11; ++i)
        iguais = iguais && pos(i) == pos(1);
    if (iguais)
        return "N";
    int soma = 0;
    // Weights run from 10 down to 2. For 12345678909 the sum is 210, which gives a first check
    // digit of 0.
    for (int i = 1; i <= 9; ++i)
        soma += dig(i) * (11 - i);
    const int d1 = modulo11(soma);
    soma = 0;
    // Weights run from 11 down to 2 and take in position 10 as it was given, not d1; a wrong digit
    // there is still refused by the comparison of d1. For 12345678909 the sum is 255 and the digit
    // 9.
    for (int i = 1; i <= 10; ++i)
        soma += dig(i) * (12 - i);
    const int d2 = modulo11(soma);
    // The check digits are looked for in the last two positions of the text as it stands, not at
    // fixed places 10 and 11. With a single character, position 0 reads as 0.
    const int n = int(v.size());
    return d1 == dig(n - 1) && d2 == dig(n) ? "S" : "N";
}

std::optional<QString> cnpjValidoServidor(const std::optional<QString> &cnpj)
{
    if (!cnpj)
        return std::nullopt;
    // Unlike the CPF, a text that is too long is refused and not cut. This test must come before
    // the padding and before dig, which subtracts '0' without checking the character.
    if (cnpj->size() > 14 || !soDigitosAscii(*cnpj))
        return QString("N");
    // Zeros lost at the front, as when the number was kept in a numeric column, are put back so
    // that the weights meet the right positions.
    const QString v = cnpj->rightJustified(14, '0');
    auto dig = [&](int p) { return v[p - 1].unicode() - '0'; };
    int soma = 0;
    // The weights are 5 to 2 over the first four places, then 9 to 2 over the next eight. For
    // 12345678000195 the sum is 222, the remainder 2 and the first check digit 9.
    for (int i = 1; i <= 4; ++i)
        soma += dig(i) * (6 - i);
    for (int i = 5; i <= 12; ++i)
        soma += dig(i) * (14 - i);
    const int d1 = modulo11(soma);
    soma = 0;
    // The same scheme moved by one place: 6 to 2, then 9 to 2, with the given 13th digit included.
    // For 12345678000195 the sum is 237, the remainder 6 and the second digit 5.
    for (int i = 1; i <= 5; ++i)
        soma += dig(i) * (7 - i);
    for (int i = 6; i <= 13; ++i)
        soma += dig(i) * (15 - i);
    const int d2 = modulo11(soma);
    return QString(d1 == dig(13) && d2 == dig(14) ? "S" : "N");
}

namespace {

// ------------------------------------------------------------- SQLite

std::optional<QString> texto(sqlite3_value *v)
{
    // The type is asked before the text is taken, so SQL NULL stays apart from an empty text. A
    // number arrives as its decimal text, without leading zeros.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)));
}

// Hands an answer back to SQLite, with an empty optional as SQL NULL. SQLITE_TRANSIENT makes
// SQLite copy the bytes at once, which is needed because b is gone when this returns.
void resultado(sqlite3_context *ctx, const std::optional<QString> &s)
{
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray b = s->toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void sqlCpf(sqlite3_context *ctx, int, sqlite3_value **a) { resultado(ctx, cpfValidoServidor(texto(a[0]))); }
void sqlCnpj(sqlite3_context *ctx, int, sqlite3_value **a) { resultado(ctx, cnpjValidoServidor(texto(a[0]))); }

// One text value read through the calling connection; nothing when no row.
std::optional<QString> leSqlite(sqlite3 *db, const char *sql, const QString &valor = {})
{
    // The query runs on the connection that called the function, so it also sees that connection's
    // uncommitted changes. When the prepare fails st stays null and there is nothing to finalize.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const QByteArray b = valor.toUtf8();
    // Only a null QString means that there is no parameter; an empty but non-null one is still
    // bound to ?1.
    if (!valor.isNull())
        sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    std::optional<QString> out;
    const int r = sqlite3_step(st);
    // Three outcomes are kept apart: no row leaves out empty, a NULL column gives a null QString,
    // and anything else gives its text. The text is copied here because SQLite's pointer ends with
    // the statement.
    if (r == SQLITE_ROW)
        out = sqlite3_column_type(st, 0) == SQLITE_NULL
                  ? QString()
                  : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (r != SQLITE_ROW && r != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
    return out;
}

void sqlDataProc(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Exceptions must not cross SQLite's C frames, so they are caught here and turned into an SQL
    // error that fails the calling statement.
    try {
        const auto f = leSqlite(sqlite3_context_db_handle(ctx), "SELECT data_ult_fech FROM Controle ORDER BY cod_controle LIMIT 1");
        // An empty Controle gives NULL, as the PostgreSQL function does when its SELECT finds no
        // row.
        if (!f) {
            sqlite3_result_null(ctx);
            return;
        }
        // Takes the year from the first four characters and the month from the last two, so 202312
        // becomes 01/12/2023 and the answer is 202401. A NULL or blank column makes no valid date
        // and ends in the error below.
        const QString m = f->trimmed();
        const QDate d = QDate::fromString("01/" + m.right(2) + "/" + m.left(4), "dd/MM/yyyy");
        if (!d.isValid())
            throw std::runtime_error("data_ult_fech is not a month");
        resultado(ctx, d.addMonths(1).toString("yyyyMM"));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sqlIcmsAux(sqlite3_context *ctx, int, sqlite3_value **)
{
    try {
        // The system key is read at each call here, while the PostgreSQL function has it written
        // into its body when it is made.
        const auto v = leSqlite(sqlite3_context_db_handle(ctx),
                                "SELECT valor FROM ControleTelas WHERE tela = 'CONTROLE_ICMS' AND Indice = 2 AND Sistema = ?1",
                                rq::estado().Sistema_Contas);
        // A missing row, a NULL and an empty text all become "0", which keeps the CAST to INTEGER
        // in the view's conditions working. Longer values are cut to four characters, the width of
        // the PostgreSQL return type.
        resultado(ctx, v && !v->isEmpty() ? v->left(4) : QString("0"));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void registraSqlite(sqlite3 *db)
{
    // Only the two check-digit functions are marked deterministic, as their answer depends on the
    // argument alone. The other two read tables, so SQLite must not assume that their result stays
    // the same.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Names and argument counts must match the calls in the view's SQL. Registering again on the
    // same connection replaces the earlier entry, so a connection may come here both at opening
    // and through preparaFuncoesContas60.
    sqlite3_create_function_v2(db, "func_CPF_VALIDO", 1, det, nullptr, sqlCpf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "func_CNPJ_VALIDO", 1, det, nullptr, sqlCnpj, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "func_RetornaDataProc", 0, SQLITE_UTF8, nullptr, sqlDataProc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "func_RETORNO_ICMS_AUX", 0, SQLITE_UTF8, nullptr, sqlIcmsAux, nullptr, nullptr, nullptr);
}

// Has the signature SQLite expects of an extension entry point. Any result other than SQLITE_OK
// would make the opening of the connection fail.
int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registraSqlite(db);
    return SQLITE_OK;
}

// Runs during static initialisation and makes SQLite call entradaSqlite for each connection opened
// afterwards in this process, through this same copy of the library. Connections opened earlier
// need preparaFuncoesContas60. The cast is there because sqlite3_auto_extension takes a plain void
// function pointer.
const bool kAutoRegistro = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

// ---------------------------------------------------------- PostgreSQL

const char *const kCpfPg = R"(CREATE OR REPLACE FUNCTION func_CPF_VALIDO(p_cpf VARCHAR) RETURNS CHAR(1)
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE v TEXT; n INT; s INT; d1 INT; d2 INT; iguais BOOLEAN := TRUE;
BEGIN
  IF p_cpf IS NULL THEN RETURN 'N'; END IF;
  v := left(p_cpf, 11);
  IF v ~ '[^0-9]' THEN RETURN 'N'; END IF;
  n := length(v);
  FOR i IN 1..11 LOOP
    IF substr(v, i, 1) <> substr(v, 1, 1) THEN iguais := FALSE; END IF;
  END LOOP;
  IF iguais THEN RETURN 'N'; END IF;
  s := 0;
  FOR i IN 1..9 LOOP s := s + COALESCE(NULLIF(substr(v, i, 1), ''), '0')::INT * (11 - i); END LOOP;
  d1 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  s := 0;
  FOR i IN 1..10 LOOP s := s + COALESCE(NULLIF(substr(v, i, 1), ''), '0')::INT * (12 - i); END LOOP;
  d2 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  IF d1 = COALESCE(NULLIF(substr(v, n - 1, 1), ''), '0')::INT AND d2 = COALESCE(NULLIF(substr(v, n, 1), ''), '0')::INT THEN
    RETURN 'S';
  END IF;
  RETURN 'N';
END $f$)";

// Twin of cnpjValidoServidor: a change to the weights, the padding or the NULL answer must be made
// in both, or the two backends will disagree. The length test has to stay ahead of lpad, which
// cuts longer texts to 14.
const char *const kCnpjPg = R"(CREATE OR REPLACE FUNCTION func_CNPJ_VALIDO(p_cnpj VARCHAR) RETURNS CHAR(1)
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE v TEXT; s INT; d1 INT; d2 INT;
BEGIN
  IF p_cnpj IS NULL THEN RETURN NULL; END IF;
  IF length(p_cnpj) > 14 OR p_cnpj ~ '[^0-9]' THEN RETURN 'N'; END IF;
  v := lpad(p_cnpj, 14, '0');
  s := 0;
  FOR i IN 1..4 LOOP s := s + substr(v, i, 1)::INT * (6 - i); END LOOP;
  FOR i IN 5..12 LOOP s := s + substr(v, i, 1)::INT * (14 - i); END LOOP;
  d1 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  s := 0;
  FOR i IN 1..5 LOOP s := s + substr(v, i, 1)::INT * (7 - i); END LOOP;
  FOR i IN 6..13 LOOP s := s + substr(v, i, 1)::INT * (15 - i); END LOOP;
  d2 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  IF d1 = substr(v, 13, 1)::INT AND d2 = substr(v, 14, 1)::INT THEN RETURN 'S'; END IF;
  RETURN 'N';
END $f$)";

// Tables are those of the database the function was made in, whoever calls it.
const char *const kDataProcPg = R"(CREATE OR REPLACE FUNCTION func_RetornaDataProc() RETURNS VARCHAR(6)
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT to_char(to_date('01/' || right(trim(data_ult_fech), 2) || '/' || left(trim(data_ult_fech), 4), 'DD/MM/YYYY')
               + interval '1 month', 'YYYYMM')::VARCHAR(6)
FROM Controle ORDER BY cod_controle LIMIT 1 $f$)";

// The auxiliary ICMS service of the accounts system alone: the same setting
// under other system keys must not make the sums fail.
QString icmsAuxPg(const QString &sistema)
{
    // The body of the function takes no parameters, so the key goes in as a quoted literal with
    // its quotes doubled: a'b becomes a''b. NULLIF in the text below turns an empty setting into
    // '0', as sqlIcmsAux does.
    QString chave = sistema;
    chave.replace("'", "''");
    return QString(R"(CREATE OR REPLACE FUNCTION func_RETORNO_ICMS_AUX() RETURNS VARCHAR(4)
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT COALESCE((SELECT left(NULLIF(valor, ''), 4) FROM ControleTelas
                 WHERE tela = 'CONTROLE_ICMS' AND Indice = 2 AND Sistema = '%1' LIMIT 1), '0')::VARCHAR(4) $f$)")
        .arg(chave);
}

// Only the second list of PorBanco carries a statement; the first stays empty because SQLite gets
// its functions by registration and has nothing to run.
Funcao funcao(const QString &nome, const QString &pg) { return {nome, PorBanco{{}, {pg}}}; }
Funcao fCpf() { return funcao("func_CPF_VALIDO", kCpfPg); }
Funcao fCnpj() { return funcao("func_CNPJ_VALIDO", kCnpjPg); }
Funcao fDataProc() { return funcao("func_RetornaDataProc", kDataProcPg); }
// The text depends on the system key in force at the moment of the call, so the state must be
// loaded before this is used.
Funcao fIcms() { return funcao("func_RETORNO_ICMS_AUX", icmsAuxPg(rq::estado().Sistema_Contas)); }

// ------------------------------------------------------- the view

struct Diagnostico {
    // condicao is the text that follows WHERE, without the keyword, and must be valid on both
    // backends. It may name tabela to reach the outer row from inside a subquery.
    const char *grupo, *descricao, *tabela, *condicao;
};

// SUM over no rows is NULL, and NOT IN against NULL is never true, so a bill without matching
// instalments escapes the comparison of sums. The companion conditions on cod_ligacao catch it,
// since NOT IN over an empty set is true. With vr_servico 50 and instalments adding up to 40 the
// first kind counts the row; with no instalments only the second does.
const Diagnostico kContagens[] = {
    {"PARCELAMENTO", "Faturamento com situação B ou X e vr_servico <> ao somatório do parcelamento_guias com situação B ou X",
     "faturamento",
     "Situacao IN ('B', 'X') AND cod_servico = 96 AND vr_servico NOT IN (SELECT SUM(valor) FROM parcelamento_guias WHERE "
     "cod_ligacao = faturamento.cod_ligacao AND data_proc = faturamento.data_ref AND Situacao IN ('B', 'X') AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação B ou X e cod_ligacao <> aos dados do parcelamento_guias com situação B ou X",
     "faturamento",
     "Situacao IN ('B', 'X') AND cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE "
     "data_proc = faturamento.data_ref AND Situacao IN ('B', 'X') AND parcelamento_guias.Cod_servico NOT IN (3, "
     "CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação 1 ou I e vr_servico <> ao somatório do parcelamento_guias com situação F ou I",
     "faturamento",
     "situacao IN ('1', 'I') AND cod_servico = 96 AND vr_servico NOT IN (SELECT SUM(valor) FROM parcelamento_guias WHERE "
     "cod_ligacao = faturamento.cod_ligacao AND data_proc = faturamento.data_ref AND situacao IN ('F', 'I') AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Faturamento com situação 1 ou I e cod_ligacao <> aos dados de parcelamento_guias com situação F ou I",
     "faturamento",
     "situacao IN ('1', 'I') AND cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE "
     "data_proc = faturamento.data_ref AND situacao IN ('F', 'I'))"},
    {"PARCELAMENTO", "Leitura_e_outros com situação C e valor <> ao somatório do Parcelamento_guias com situação 0",
     "leitura_e_outros",
     "situacao = 'C' AND cod_servico = 96 AND valor NOT IN (SELECT SUM(valor) FROM parcelamento_guias WHERE cod_ligacao = "
     "leitura_e_outros.cod_ligacao AND data_proc = leitura_e_outros.data_ref AND situacao = '0' AND "
     "parcelamento_guias.Cod_servico NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Parcelamento_guias com situação Y", "parcelamento_guias", "situacao = 'Y'"},
    {"PARCELAMENTO", "Inclusão com o vr_servico <> ao somatório do parcelamento_guias", "inclusao",
     "cod_servico = 96 AND vr_servico NOT IN (SELECT SUM(valor) FROM parcelamento_guias WHERE cod_ligacao = "
     "inclusao.cod_ligacao AND data_proc = inclusao.data_ref AND data_procInclusao = inclusao.data_proc AND grupo_inclusao = "
     "inclusao.grupo AND situacao IN ('I', 'B', 'F') AND parcelamento_guias.Cod_servico NOT IN (3, "
     "CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"PARCELAMENTO", "Inclusão com o cod_ligacao <> à seleção do parcelamento_guias", "inclusao",
     "cod_servico = 96 AND cod_ligacao NOT IN (SELECT cod_ligacao FROM parcelamento_guias WHERE cod_ligacao = "
     "inclusao.cod_ligacao AND data_proc = inclusao.data_ref AND data_procInclusao = inclusao.data_proc AND grupo_inclusao = "
     "inclusao.grupo AND Situacao IN ('I', 'B', 'F'))"},
    {"FATURAMENTO", "Espelho_conta com situacao B e valor_conta <> ao somatório do Faturamento com situação B ou X",
     "espelho_conta",
     "situacao = 'B' AND valor_conta NOT IN (SELECT SUM(vr_servico + vr_auxiliar) FROM faturamento WHERE cod_ligacao = "
     "espelho_conta.cod_ligacao AND data_ref = espelho_conta.data_ref AND situacao IN ('B', 'X') AND faturamento.cod_servico "
     "NOT IN (3, CAST(func_RETORNO_ICMS_AUX() AS INTEGER)))"},
    {"FATURAMENTO", "Espelho_conta com situacao 0 e valor_conta <> ao somatório do Faturamento com situação 1 ou I",
     "espelho_conta",
     "situacao = '0' AND valor_conta NOT IN (SELECT SUM(vr_servico + vr_auxiliar) FROM faturamento WHERE cod_ligacao = "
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

// Takes its argument by value because replace changes it in place. The doubling matters for the
// Comando column, whose SQL holds quotes of its own: situacao = 'Y' is stored as 'situacao =
// ''Y'''.
QString literal(QString s) { return "'" + s.replace("'", "''") + "'"; }

// Builds the view as one SELECT per check, 25 in all: the 12 of kContagens, one for accumulated
// billing, seven for connection situations and five for kinds of economia. The text is only put
// together here; the counting happens each time the view is read.
QString sqlDiagnostico(const QString &sistema)
{
    QStringList linhas;
    auto linha = [&](const QString &grupo, const QString &descricao, const QString &comando, const QString &valor) {
        // The four texts go into a single arg call, which replaces all places in one pass. Chained
        // calls would look for place marks again inside the texts already inserted.
        linhas << QString("SELECT func_RetornaDataProc() AS vDataRef, %1 AS Verificacao, %2 AS Diagnostico, %3 AS Comando, "
                          "(%4) AS Valor")
                      .arg(literal(grupo), literal(descricao), literal(comando), valor);
    };
    for (const Diagnostico &d : kContagens) {
        // The shown command and the count share this text, so running Comando lists exactly the
        // rows that Valor counted.
        const QString onde = QString(" FROM ") + d.tabela + " WHERE " + QString::fromUtf8(d.condicao);
        linha(d.grupo, QString::fromUtf8(d.descricao), "SELECT *" + onde, "SELECT COUNT(*)" + onde);
    }
    // Accumulated billing above the limit of setting CONTROLE 125 (0 when empty or not positive).
    const QString limite = "(SELECT COALESCE(MAX(CASE WHEN TRIM(valor) <> '' AND CAST(TRIM(valor) AS NUMERIC(19, 4)) > 0 "
                           "THEN CAST(TRIM(valor) AS NUMERIC(19, 4)) END), 0) FROM ControleTelas WHERE tela = 'CONTROLE' AND "
                           "Indice = 125 AND Sistema = " + literal(sistema) + ")";
    // The limit stays a subquery inside the view, so a changed setting takes effect at the next
    // read without making the view again. With a setting of 1500 only values above 1500 count;
    // with none, every value above 0 does.
    const QString onde13 = " FROM FATURAMENTO_ACUMULADO WHERE valor > " + limite;
    linha("FATURAMENTO", QString::fromUtf8("Faturamento acumulado com valores divergentes ao esperado"), "SELECT *" + onde13,
          "SELECT COUNT(*)" + onde13);
    // For these rows Comando holds just the situation letter, not a statement that can be run.
    const char *const situacoes[][2] = {{"A", "ATIVO"}, {"D", "CORTADO POR FPG"}, {"P", "DESLIGADO À PEDIDO"},
                                        {"C", "CANCELADO"}, {"T", "POTENCIAL"}, {"F", "FACTÍVEL"}, {"Z", "CAD CLIENTE"}};
    for (const auto &s : situacoes)
        linha(QString::fromUtf8("USUÁRIO"), QString::fromUtf8("Quantidade de ligações com situação de ") + QString::fromUtf8(s[1]),
              s[0], QString("SELECT COUNT(*) FROM Usuario WHERE Situacao = '%1'").arg(s[0]));
    // The third text is a column of Usuario. The count is of connections where it is above zero,
    // so a connection with economia_dom 3 adds one, not three.
    const char *const economias[][3] = {{"DOMICILIAR", "DOM", "economia_dom"}, {"COMERCIAL", "COM", "economia_com"},
                                        {"INDUSTRIAL", "IND", "economia_ind"}, {"PÚBLICA", "PUB", "economia_pub"},
                                        {"OUTROS", "OUT", "economia_out"}};
    for (const auto &e : economias)
        linha(QString::fromUtf8("USUÁRIO"), QString::fromUtf8("Quantidade de economias ") + QString::fromUtf8(e[0]), e[1],
              QString("SELECT COUNT(*) FROM Usuario WHERE %1 > 0").arg(e[2]));
    // UNION ALL keeps each line even if two were alike. There is no ORDER BY, so a reader that
    // needs a fixed order must ask for it.
    return linhas.join(" UNION ALL ");
}

// The view calls func_RetornaDataProc and func_RETORNO_ICMS_AUX. PostgreSQL resolves them when the
// view is created, so both must be there first; SQLite looks for them only when the view is read.
Op visaoDiagnostico() { return criaVisao(schema::Banco::Contas, "VW_DIAGNOSTICOSYS", sqlDiagnostico(rq::estado().Sistema_Contas)); }

// --------------------------------------------------------- the steps

void funcoesCpfCnpj(int &flag, int modo, const QString &banco)
{
    // The lambdas below hold ctx by reference, so it has to live until executaPasso returns.
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // Each instruction pairs the creation with a question whether that function exists, asked
    // separately so that one may be there without the other.
    corpo.instrucoes << Instrucao{[&] { criaFuncao(fCpf())->executa(ctx); }, [] { return rq::Existe_FuncaoCC("func_CPF_VALIDO"); }}
                     << Instrucao{[&] { criaFuncao(fCnpj())->executa(ctx); }, [] { return rq::Existe_FuncaoCC("func_CNPJ_VALIDO"); }};
    executaPasso({"cc6000_CriaFuncoes_CPF_CNPJ_VALIDO", {}, {},
                  QString::fromUtf8("Erro ao criar funções de validação de CPF e CNPJ. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// The status texts of the diagnostics step, each shown before its statement.
Passo passoDiagnostico(const char *rotulo)
{
    // The name and the error text are the same for all parts of the step; only the status text
    // changes.
    return {"cc6000_AjustaParcelamento_guias", "6.0.00", QString::fromUtf8(rotulo),
            QString::fromUtf8("Erro ao criar tabela de Diagnóstico do sistema. BD Contas (Versão 6.0.00). ")};
}

// Runs the diagnostics step as a chain of small parts, each with its own executaPasso call, and
// stops at the first that leaves flag non-zero. Progress is kept in CONTROLE_INDEX: 12 holds S
// once the month field is dealt with, and 13 tells whether the function or the view must be made
// again. On a first run the order is mark, ICMS function, old view dropped, month function, view,
// and 13 set to 3.
void parcelamentoGuias(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    db::Connection &c = cc();
    // Answers true only when flag was 0 before and is still 0 after, so callers can leave on
    // false. The work is run through executaPasso and not called directly.
    auto parte = [&](const Passo &p, std::function<void()> faz) {
        if (flag != 0)
            return false;
        Corpo corpo;
        corpo.instrucoes << Instrucao{std::move(faz), {}};
        executaPasso(p, corpo, flag, modo, banco, c);
        return flag == 0;
    };
    // The inclusion month is already text of six on our backends: the mark alone.
    if (le("CONTROLE_INDEX", 12).trimmed() != "S" &&
        !parte(passoDiagnostico(" - Ajustando campo em Parcelamento_guias"), [] { grava("CONTROLE_INDEX", 12, "S"); }))
        return;
    // An existing function counts as success and shows no status text, thanks to the short
    // circuit.
    auto criaIcms = [&] {
        return rq::Existe_FuncaoCC("func_RETORNO_ICMS_AUX") ||
               parte(passoDiagnostico(" - Criando Função em BD - func_RETORNO_ICMS_AUX"), [&] { criaFuncao(fIcms())->executa(ctx); });
    };
    if (!criaIcms())
        return;
    // Read only after the ICMS function is in place. Empty or 1 means that the view is to be
    // rebuilt, 2 that only the function is, and 3, written below, that neither is needed.
    const QString estado = le("CONTROLE_INDEX", 13).trimmed();
    const bool recriaVisao = estado.isEmpty() || estado == "1";
    if (estado == "2") {
        // Made again in place: the view that calls it stays.
        if (!parte(passoDiagnostico(" - Criando Função em BD - func_RETORNO_ICMS_AUX"), [&] {
                // SQLite has no stored function to replace, so there only the mark moves on. The 3
                // is written after the replacement, so a failure leaves 2 and the next run tries
                // again.
                if (c.backend() == db::Backend::PostgreSQL)
                    criaFuncao(fIcms())->executa(ctx);
                grava("CONTROLE_INDEX", 13, "3");
            }))
            return;
    }
    // The old view goes first so that the existence test further down lets the new one be created.
    // The status text is empty and only the error text is borrowed from passoDiagnostico. If a
    // later part fails, setting 13 is unchanged and the next run resumes from here.
    if (recriaVisao && rq::Existe_ObjetoBD_NoLock("VW_DIAGNOSTICOSYS", "V") &&
        !parte({"cc6000_AjustaParcelamento_guias", {}, {}, passoDiagnostico("").L}, [&] { c.exec("DROP VIEW VW_DIAGNOSTICOSYS"); }))
        return;
    if (!rq::Existe_FuncaoCC("func_RetornaDataProc") &&
        !parte(passoDiagnostico(" - Criando Função em BD - func_RetornaDataProc"), [&] { criaFuncao(fDataProc())->executa(ctx); }))
        return;
    // A view still present at this point was kept on purpose, as in states 2 and 3. If it is
    // missing, it is created whatever setting 13 says, provided the month function can be found.
    if (rq::Existe_ObjetoBD_NoLock("VW_DIAGNOSTICOSYS", "V") || !rq::Existe_FuncaoCC("func_RetornaDataProc"))
        return;
    // The mark comes after the creation in the same part, so 3 is not written when creating the
    // view throws.
    parte(passoDiagnostico(" - Criando Visão em BD - VW_DiagnosticoSys"), [&] {
        visaoDiagnostico()->executa(ctx);
        grava("CONTROLE_INDEX", 13, "3");
    });
}

} // namespace

// Gives code outside this unit the view's text, since sqlDiagnostico is local to it. The system
// key comes from the caller and not from the global state.
QString sqlDiagnosticoContas(const QString &sistema) { return sqlDiagnostico(sistema); }

void preparaFuncoesContas60(db::Connection &c)
{
    if (c.backend() != db::Backend::SQLite)
        return;
    // Qt hands the native handle over inside a QVariant, so data() points to the stored sqlite3
    // pointer and has to be followed once more. h must stay a named variable while that pointer is
    // read. A null handle is left alone.
    QVariant h = c.qt().driver()->handle();
    auto *db = *static_cast<sqlite3 *const *>(h.data());
    if (db)
        registraSqlite(db);
}

void etapasFuncoes6000(QHash<QString, Etapa> &r)
{
    (void)kAutoRegistro;
    // The keys must equal the step names given to executaPasso in the two functions above; insert
    // replaces an entry already held under the same name.
    r.insert("cc6000_CriaFuncoes_CPF_CNPJ_VALIDO", funcoesCpfCnpj);
    r.insert("cc6000_AjustaParcelamento_guias", parcelamentoGuias);
}

} // namespace upgrade
