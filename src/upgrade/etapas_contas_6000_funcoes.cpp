// Block 6.0.00, the accounts database's own functions: the CPF and CNPJ
// check digits, the processing month, the auxiliary ICMS service, and the
// diagnostics view over them. PostgreSQL holds them as PL/pgSQL; SQLite
// calls the same rules in the program, registered on every connection (the
// view and its two functions are the registry's: schema/funcoes_contas).
#include "upgrade/etapas_contas_60_interna.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "schema/funcoes_contas.h"
#include "upgrade/sondas.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace upgrade {

namespace {

// Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts. An empty
// string passes, so callers deal with that case themselves.
bool soDigitosAscii(const QString &s)
{
    for (QChar ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

// Remainders 0 and 1 give digit 0, since 11 - r would be 11 or 10 and not fit one digit. 210
// leaves 1 and gives 0; 255 leaves 2 and gives 9.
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
    if (!cpf)
        return "N";
    const QString v = cpf->left(11);
    if (!soDigitosAscii(v))
        return "N";
    auto pos = [&](int p) { return p >= 1 && p <= v.size() ? QString(v[p - 1]) : QString(); };
    auto dig = [&](int p) { return pos(p).isEmpty() ? 0 : pos(p).toInt(); };
    bool iguais = true;
    // All eleven positions are compared, so a repeated digit is refused only at full length: in
    // "111" position 4 is empty and differs. An empty string has eleven equal positions and ends
    // here.
    for (int i = 1; i <= 11; ++i)
        iguais = iguais && pos(i) == pos(1);
    if (iguais)
        return "N";
    int soma = 0;
    // Weights run from 10 down to 2, then from 11 down to 2 with the first check digit included.
    // For 12345678909 the sums are 210 and 255, giving 0 and 9, the last two digits.
    for (int i = 1; i <= 9; ++i)
        soma += dig(i) * (11 - i);
    const int d1 = modulo11(soma);
    soma = 0;
    for (int i = 1; i <= 10; ++i)
        soma += dig(i) * (12 - i);
    const int d2 = modulo11(soma);
    const int n = int(v.size());
    // The check digits are taken from the end of the text, not from positions 10 and 11. With a
    // single digit, n - 1 is 0 and dig answers 0 instead of reading out of range.
    return d1 == dig(n - 1) && d2 == dig(n) ? "S" : "N";
}

std::optional<QString> cnpjValidoServidor(const std::optional<QString> &cnpj)
{
    // Null stays null here, unlike the CPF rule, which answers "N".
    if (!cnpj)
        return std::nullopt;
    if (cnpj->size() > 14 || !soDigitosAscii(*cnpj))
        return QString("N");
    // Padding restores leading zeros and guarantees the fourteen positions that dig reads without
    // a bounds test.
    const QString v = cnpj->rightJustified(14, '0');
    auto dig = [&](int p) { return v[p - 1].unicode() - '0'; };
    int soma = 0;
    // Weights are 5 to 2 and then 9 to 2; the second pass starts at 6 and takes in digit 13. For
    // 12345678000195 the sums are 222 and 237, giving 9 and 5.
    for (int i = 1; i <= 4; ++i)
        soma += dig(i) * (6 - i);
    for (int i = 5; i <= 12; ++i)
        soma += dig(i) * (14 - i);
    const int d1 = modulo11(soma);
    soma = 0;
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
    // The type is asked before the text, as sqlite3_value_text may convert the value. Its buffer
    // belongs to SQLite, so it is copied into a QString at once.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)));
}

void sqlCpf(sqlite3_context *ctx, int, sqlite3_value **a) { schema::resultadoSqlite(ctx, cpfValidoServidor(texto(a[0]))); }
void sqlCnpj(sqlite3_context *ctx, int, sqlite3_value **a) { schema::resultadoSqlite(ctx, cnpjValidoServidor(texto(a[0]))); }

void registraSqlite(sqlite3 *db)
{
    // Deterministic is a promise that equal arguments give equal results, so these rules must not
    // come to depend on settings or on the clock.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "func_CPF_VALIDO", 1, det, nullptr, sqlCpf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "func_CNPJ_VALIDO", 1, det, nullptr, sqlCnpj, nullptr, nullptr, nullptr);
}

int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registraSqlite(db);
    return SQLITE_OK;
}

// Runs during static initialisation, so SQLite calls entradaSqlite for connections opened
// afterwards. The cast is the form sqlite3_auto_extension asks for.
const bool kAutoRegistro = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

// ---------------------------------------------------------- PostgreSQL

Funcao fCpf() { return funcaoRegistrada("func_CPF_VALIDO"); }
Funcao fCnpj() { return funcaoRegistrada("func_CNPJ_VALIDO"); }
Funcao fDataProc() { return funcaoRegistrada("func_RetornaDataProc"); }
Funcao fIcms() { return funcaoRegistrada("func_RETORNO_ICMS_AUX"); }

// The view as this version made it: 6.0.15 gives it the registry's text.
Op visaoDiagnostico()
{
    return criaVisaoAnterior(schema::Banco::Contas, "VW_DIAGNOSTICOSYS", schema::sqlDiagnosticoAnterior());
}

// --------------------------------------------------------- the steps

void funcoesCpfCnpj(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.instrucoes << Instrucao{[&] { criaFuncao(fCpf())->executa(ctx); }, [] { return rq::Existe_FuncaoCC("func_CPF_VALIDO"); }}
                     << Instrucao{[&] { criaFuncao(fCnpj())->executa(ctx); }, [] { return rq::Existe_FuncaoCC("func_CNPJ_VALIDO"); }};
    executaPasso({"cc6000_CriaFuncoes_CPF_CNPJ_VALIDO", {}, {},
                  QString::fromUtf8("Erro ao criar funções de validação de CPF e CNPJ. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// The status texts of the diagnostics step, each shown before its statement.
Passo passoDiagnostico(const char *rotulo)
{
    return {"cc6000_AjustaParcelamento_guias", "6.0.00", QString::fromUtf8(rotulo),
            QString::fromUtf8("Erro ao criar tabela de Diagnóstico do sistema. BD Contas (Versão 6.0.00). ")};
}

void parcelamentoGuias(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    db::Connection &c = cc();
    // Each part is its own run; true means it ended with the flag at 0. Callers return on false,
    // so nothing later works on a half-made state.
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
    auto criaIcms = [&] {
        return rq::Existe_FuncaoCC("func_RETORNO_ICMS_AUX") ||
               parte(passoDiagnostico(" - Criando Função em BD - func_RETORNO_ICMS_AUX"), [&] { criaFuncao(fIcms())->executa(ctx); });
    };
    if (!criaIcms())
        return;
    // Setting 13 chooses the path: blank or "1" drops and remakes the view, "2" only renews the
    // function, and another value leaves an existing view alone.
    const QString estado = le("CONTROLE_INDEX", 13).trimmed();
    const bool recriaVisao = estado.isEmpty() || estado == "1";
    if (estado == "2") {
        // Made again in place: the view that calls it stays.
        if (!parte(passoDiagnostico(" - Criando Função em BD - func_RETORNO_ICMS_AUX"), [&] {
                // Only PostgreSQL stores the function; elsewhere the mark alone moves on to "3".
                if (c.backend() == db::Backend::PostgreSQL)
                    criaFuncao(fIcms())->executa(ctx);
                grava("CONTROLE_INDEX", 13, "3");
            }))
            return;
    }
    if (recriaVisao && rq::Existe_ObjetoBD_NoLock("VW_DIAGNOSTICOSYS", "V") &&
        !parte({"cc6000_AjustaParcelamento_guias", {}, {}, passoDiagnostico("").L}, [&] { c.exec("DROP VIEW VW_DIAGNOSTICOSYS"); }))
        return;
    if (!rq::Existe_FuncaoCC("func_RetornaDataProc") &&
        !parte(passoDiagnostico(" - Criando Função em BD - func_RetornaDataProc"), [&] { criaFuncao(fDataProc())->executa(ctx); }))
        return;
    // The view is made only when absent and when the function it calls exists. A database marked
    // "3" that has lost its view gets it back here.
    if (rq::Existe_ObjetoBD_NoLock("VW_DIAGNOSTICOSYS", "V") || !rq::Existe_FuncaoCC("func_RetornaDataProc"))
        return;
    parte(passoDiagnostico(" - Criando Visão em BD - VW_DiagnosticoSys"), [&] {
        visaoDiagnostico()->executa(ctx);
        // Written after the view, so a failure in creating it leaves the old mark and the next run
        // tries again.
        grava("CONTROLE_INDEX", 13, "3");
    });
}

} // namespace

QVector<Op> opsFuncoes6000()
{
    // The view comes last because it is built over the functions.
    return {criaFuncao(fCpf()), criaFuncao(fCnpj()), criaFuncao(fIcms()), criaFuncao(fDataProc()), visaoDiagnostico()};
}

void preparaFuncoesContas60(db::Connection &c)
{
    if (c.backend() != db::Backend::SQLite)
        return;
    QVariant h = c.qt().driver()->handle();
    // Qt's handle holds a sqlite3 pointer inside the variant, so data() is a pointer to that
    // pointer, and h must stay alive while it is read.
    auto *db = *static_cast<sqlite3 *const *>(h.data());
    if (db) {
        registraSqlite(db);
        schema::registraFuncoesContas(db);
    }
}

void etapasFuncoes6000(QHash<QString, Etapa> &r)
{
    (void)kAutoRegistro;
    r.insert("cc6000_CriaFuncoes_CPF_CNPJ_VALIDO", funcoesCpfCnpj);
    r.insert("cc6000_AjustaParcelamento_guias", parcelamentoGuias);
}

} // namespace upgrade
