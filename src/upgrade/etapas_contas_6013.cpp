// Block 6.0.13: meter numbers of 15 places, the web-API lines table, the
// social-tariff flag of the tariff annex and its function, and the cut-off
// notice columns. Also the frame the steps of blocks 6.0.13 to 6.0.16 share.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "upgrade/etapas_contas_603.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

#include <sqlite3.h>

namespace upgrade {

namespace b6013 {

// Returns a copy, so callers such as retipa can alter it without touching the registry. An unknown
// column is reported with its table and name.
schema::Coluna colunaRegistrada(const QString &tabela, const QString &nome)
{
    const schema::Coluna *c = registrada(tabela).coluna(nome);
    if (!c)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não está no esquema do programa.").arg(tabela, nome));
    return *c;
}

// The definition comes from colunaRegistradaAnterior, whereas retipa aims at the registry's own
// column. Without a third argument no fill for old rows is requested.
Op coluna(const QString &tabela, const QString &nome, const Preenchimento &p)
{
    return adicionaColuna(registrada(tabela).nome, colunaRegistradaAnterior(tabela, nome), p);
}

// The former column is the new one with the old type and nullability put back. Name and default
// are therefore taken as unchanged; a column whose default also changed cannot be described this
// way.
Op retipa(const QString &tabela, const QString &nome, const schema::Tipo &anterior, bool notNullAntes, bool assumida)
{
    const schema::Coluna nova = colunaRegistrada(tabela, nome);
    schema::Coluna antes = nova;
    antes.tipo = anterior;
    antes.notNull = notNullAntes;
    return alteraColuna(registrada(tabela).nome, nova, antes, assumida);
}

// The literals hold accented letters in UTF-8, hence the explicit conversion. A null L2 becomes a
// null QString, as building one from a null pointer is avoided.
Passo passo(const char *nome, const QString &versao, const char *rotulo, const char *L, const char *L2)
{
    return {nome, versao, QString::fromUtf8(rotulo), QString::fromUtf8(L), L2 ? QString::fromUtf8(L2) : QString()};
}

// The context is local and stays alive until executaPasso returns, which is as long as the
// instructions need it.
void roda(const Passo &p, std::function<bool()> sonda, const QVector<Op> &ops, int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = std::move(sonda);
    for (const Op &op : ops)
        corpo.instrucoes << instrucao(op, ctx);
    executaPasso(p, corpo, flag, modo, banco, cc());
}

// Takes no context, so a function that needs one must bring it along. The pieces carry no skip
// test of their own: the step's probe decides for all of them together.
void rodaObra(const Passo &p, std::function<bool()> sonda, const QVector<std::function<void()>> &obras, int &flag, int modo,
              const QString &banco)
{
    Corpo corpo;
    corpo.sondaAntes = std::move(sonda);
    for (const auto &o : obras)
        corpo.instrucoes << Instrucao{o, {}};
    executaPasso(p, corpo, flag, modo, banco, cc());
}

} // namespace b6013

using namespace b6013;

namespace {

const QString kV = "6.0.13 ";

// ------------------------------------------------------ meter numbers

QVector<Op> opsHidrometro()
{
    // The former widths of the customer's and the advanced search's meter
    // are not known: ten places, the oldest meter number.
    return {retipa("USUARIO", "hidrometro", schema::Char(10), false, true),
            retipa("TempAdvanced", "Hidrometro", schema::VarChar(10), false, true),
            retipa("DadosAdicionaisUsuario13", "HidrometroAnt", schema::VarChar(10), true),
            retipa("DadosAdicionaisUsuario13", "HidrometroTroca", schema::VarChar(10), true),
            retipa("TipoHidrometro", "Marca", schema::VarChar(1), true)};
}

// ------------------------------------------------- web-API lines table

bool temColunaWebApi(const char *c) { return rq::Existe_CampoCC("GET_WEBAPI_SERQUIA", c, "U"); }

// The table as the program has it (running number, work order and key
// included): what the three column parts make of an empty table.
void criaWebApi(Contexto &ctx)
{
    // Dropping the table discards its lines. The callers guard against that: tabelaWebApi runs
    // when there is no table, and colunasWebApi counts the lines first.
    if (ctx.c.tableExists("GET_WEBAPI_SERQUIA"))
        ctx.c.exec(QString("DROP TABLE GET_WEBAPI_SERQUIA"));
    criaTabela(registrada("GET_WEBAPI_SERQUIA"))->executa(ctx);
}

void tabelaWebApi(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // An existing table, even an older one without the later columns, is passed over here;
    // colunasWebApi brings it up to date.
    corpo.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("GET_WEBAPI_SERQUIA", "U"); };
    // The step has no version or label of its own, so the status text is shown by the first
    // instruction, and therefore not when the probe passes over the step.
    corpo.instrucoes << Instrucao{[] { mostraStatus("6.0.13 - Criando tabela GET_WEBAPI_SERQUIA"); }, {}}
                     << Instrucao{[&] { criaWebApi(ctx); }, {}};
    executaPasso(passo("cc6013_CriaTabela_GET_WEBAPI_SERQUIA", {}, "",
                       "Erro ao criar tabela GET_WEBAPI_SERQUIA. BD CC (Versão 6.0.13). "),
                 corpo, flag, modo, banco, cc());
}

// A table without the running number loses its lines (the support program
// fetches them again); one with it keeps them, and a new NOT NULL column
// over lines fails as the server would.
void colunasWebApi(int &flag, int modo, const QString &banco)
{
    // There is no probe for the whole step; each of the two instructions has its own test, and the
    // first prepares the table for the second.
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // Passed over when reg exists. Otherwise the lines go, so the count in the next instruction
    // finds zero and the table can be rebuilt.
    corpo.instrucoes << Instrucao{[] { cc().exec("DELETE FROM GET_WEBAPI_SERQUIA"); }, [] { return temColunaWebApi("reg"); }}
                     << Instrucao{[&] {
                            if (temColunaWebApi("numOS") && temColunaWebApi("anoOS"))
                                return;
                            // For example, a table with reg and three lines but no anoOS stops
                            // here with its lines kept, while the same table without lines goes on
                            // to be rebuilt.
                            if (ctx.c.scalar("SELECT COUNT(*) FROM GET_WEBAPI_SERQUIA").toLongLong() > 0)
                                throw db::Error(db::ErrorKind::Other,
                                                QString::fromUtf8("A tabela GET_WEBAPI_SERQUIA tem linhas: não recebe as colunas "
                                                                  "numOS e anoOS, obrigatórias e sem valor padrão"));
                            criaWebApi(ctx);
                        }, [] { return temColunaWebApi("anoOS"); }};
    executaPasso(passo("cc6013_CriaCampos_GET_WEBAPI_SERQUIA", {}, "",
                       "Erro ao ajustar tabela GET_WEBAPI_SERQUIA no sistema. BD Contas (Versão 6.0.13). "),
                 corpo, flag, modo, banco, cc());
}

// ------------------------------------------------------- social tariff

Op opSocial()
{
    // Old rows of category A, subcategory 1 get '1' and the others '0'. A NULL category or
    // subcategory fails the test and also gets '0', so no old row is left without a flag.
    return coluna("ANEXO", "Social", Preenchimento::atualiza("CASE WHEN categ = 'A' AND sub_categ = 1 THEN '1' ELSE '0' END"));
}

// The annex's flag as a number: 0 without the row or with a NULL flag; a
// text that is not a number fails as the server's conversion would.
void sqlAnexoSocial(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The connection comes from the call itself, so the query reads the same database, and sees
    // the same transaction, as the statement using the function.
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Social FROM Anexo WHERE categ = ?1 AND Sub_categ = ?2 AND Tipo = ?3 LIMIT 1", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    // The arguments are bound as they arrive, with their SQLite types. Parameters count from 1,
    // the argument array from 0.
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_value(st, i + 1, a[i]);
    const int r = sqlite3_step(st);
    QString v;
    // The text is copied into v before the statement is finalized, because SQLite's pointer does
    // not outlive it.
    if (r == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).trimmed();
    // Finalized before the result is judged, so the error return below does not leak the
    // statement.
    sqlite3_finalize(st);
    if (r != SQLITE_ROW && r != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    bool ok = true;
    // An absent row, a NULL and a blank flag all leave v empty and give 0. ' 1 ' is trimmed and
    // gives 1, while 'S' clears ok and becomes an error.
    const int n = v.isEmpty() ? 0 : v.toInt(&ok);
    if (!ok) {
        sqlite3_result_error(ctx, "Func_anexoSocial: Social is not a number", -1);
        return;
    }
    sqlite3_result_int(ctx, n);
}

// SQLite calls this for a new connection. The 3 fixes the number of arguments, which
// sqlAnexoSocial relies on when it reads a[0] to a[2]. The function must not be flagged
// deterministic, as its result depends on the rows of Anexo.
int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_create_function_v2(db, "Func_anexoSocial", 3, SQLITE_UTF8, nullptr, sqlAnexoSocial, nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// The variable exists for its initializer, which registers entradaSqlite at program start.
// Connections opened afterwards get the function; one opened before the registration would not
// have it.
const bool kAutoRegistro = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

void funcaoSocial(int &flag, int modo, const QString &banco)
{
    rodaObra(passo("cc6013_CriaFuncao_Func_anexoSocial", {}, "",
                   "Erro ao cria Func_anexoSocial no sistema. BD Contas (Versão 6.0.13). "),
             [] { return rq::Existe_FuncaoCC("Func_anexoSocial"); },
             {[] {
                 // On PostgreSQL the function is created in the database from the first statement
                 // the registry lists for it. With SQLite there is nothing to create, since the
                 // function lives in the program and is registered for each connection.
                 if (cc().backend() == db::Backend::PostgreSQL)
                     cc().exec(funcaoRegistrada("Func_anexoSocial").criacao.postgres.front());
             }},
             flag, modo, banco);
}

// ------------------------------------------------------ cut-off notices

QVector<Op> opsTemporario()
{
    // Two sets of three columns, one per notice. The step's probe looks at msg_prev_corte01, the
    // first one added, so that column stands for the six.
    QVector<Op> o;
    for (const char *c : {"msg_prev_corte01", "dt_prev_corte01", "TermoQuitacao01", "msg_prev_corte02", "dt_prev_corte02",
                          "TermoQuitacao02"})
        o << coluna("TEMPORARIO_CONTA", c);
    return o;
}

} // namespace

void etapas6013(QHash<QString, Etapa> &r)
{
    // No probe is given: the columns exist before and after the change, so their presence could
    // not tell whether they were already widened.
    r.insert("cc6013_AlteraCampos_Hidrometro", [](int &f, int m, const QString &b) {
        roda(passo("cc6013_AlteraCampos_Hidrometro", {}, "", "Erro ao ajustar campo hidrometro. BD Contas (Versão 6.0.13). "), {},
             opsHidrometro(), f, m, b);
    });
    r.insert("cc6013_CriaTabela_GET_WEBAPI_SERQUIA", tabelaWebApi);
    // The step name appears twice, as the key and inside passo, and the two must stay equal. The
    // same holds for the other lambdas here.
    r.insert("cc6013_CriaCampo_ANEXO_Social", [](int &f, int m, const QString &b) {
        roda(passo("cc6013_CriaCampo_ANEXO_Social", kV, " - Adicionando campo na tab. ANEXO",
                   "Erro na criação de campos na tabela ANEXO (Versão 6.0.13). "),
             [] { return rq::Existe_CampoCC("ANEXO", "Social", "U"); }, {opSocial()}, f, m, b);
    });
    r.insert("cc6013_CriaFuncao_Func_anexoSocial", funcaoSocial);
    r.insert("cc6013_CriaCampo_ESPELHO_CONTA_msg_prev_corte", [](int &f, int m, const QString &b) {
        roda(passo("cc6013_CriaCampo_ESPELHO_CONTA_msg_prev_corte", kV, " - Adicionando campo na tab. ESPELHO_CONTA",
                   "Erro na criação de campos na tabela ESPELHO_CONTA (Versão 6.0.13). "),
             [] { return rq::Existe_CampoCC("ESPELHO_CONTA", "msg_prev_corte", "U"); },
             {coluna("ESPELHO_CONTA", "msg_prev_corte")}, f, m, b);
    });
    r.insert("cc6013_CriaCampos_temporario_conta", [](int &f, int m, const QString &b) {
        roda(passo("cc6013_CriaCampos_temporario_conta", kV, " - Cria campos na tab. temporario_conta",
                   "Erro na criação de campos na tab. temporario_conta (Versão 6.0.13). "),
             [] { return rq::Existe_CampoCC("TEMPORARIO_CONTA", "msg_prev_corte01", "U"); }, opsTemporario(), f, m, b);
    });
    // Depends on the table made by tabelaWebApi, as it deletes from and counts the lines of
    // GET_WEBAPI_SERQUIA.
    r.insert("cc6013_CriaCampos_GET_WEBAPI_SERQUIA", colunasWebApi);
}

// The same changes as a list of operations, using the functions the steps use. The work of
// colunasWebApi has no entry of its own, because the table is created from the registry with those
// columns already in it.
Bloco blocoContas6013()
{
    Bloco b{"6.0.13", {}};
    b.ops << opsHidrometro() << criaTabela(registrada("GET_WEBAPI_SERQUIA")) << opSocial()
          << criaFuncao(funcaoRegistrada("Func_anexoSocial")) << coluna("ESPELHO_CONTA", "msg_prev_corte") << opsTemporario();
    return b;
}

} // namespace upgrade
