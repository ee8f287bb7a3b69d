// Accounts block 5.0.00: the customer-message queue tables, menus, report
// columns, the mobile-number and e-mail clean-ups of the customer register,
// the wider e-mail columns and the position of a reading.
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/mensagens.h"
#include "platform/db/sqlitefold.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace upgrade {

using namespace contas40;
using namespace schema;

namespace {

// Builds the list of upgrade steps, each a row of texts with a builder that makes its statements
// only when the step runs. Schema steps return ready statements, while the two customer clean-ups
// put their whole loop into one piece of work that reads rows, decides in C++, then audits and
// writes on the step's connection. The mobile-number clean-up also needs a text file in the
// program's directory, loaded into memory and searched by municipality and state. The probe that
// skips that step and the reader both take the path from here, so they look at the same file.
QString arquivoDDD() { return QDir(rq::estado().DirExe_Contas.trimmed()).filePath("DDD_Cidades.txt"); }

// A line of the area-code file: municipality (characters 1-60), state and
// area code (the first two and the last two of the last four characters).
struct Municipio {
    QString nome, uf, ddd;
};

// Lines keep their file order, which decides between duplicates in procura. A file that exists but
// cannot be opened throws, so the step fails instead of treating every municipality as unknown.
QVector<Municipio> leArquivoDDD()
{
    QFile f(arquivoDDD());
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Não foi possível abrir %1.").arg(f.fileName()));
    // The final line feed is dropped before splitting, otherwise the last piece would become a
    // municipality with empty fields.
    QString texto = QStringDecoder("windows-1252").decode(f.readAll());
    if (texto.endsWith('\n'))
        texto.chop(1);
    QVector<Municipio> out;
    // Splitting an empty text still gives one empty piece, so a file of zero bytes returns here
    // with no municipality at all.
    if (texto.isEmpty() && f.size() == 0)
        return out;
    // The carriage return of a Windows line end has to go first, because state and area code are
    // counted from the end of the line.
    for (QString linha : texto.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        const int n = int(linha.size());
        // In a line of 64 characters the name is 0-59, the state 60-61 and the area code 62-63,
        // counting from zero. A line under four characters gets an empty state, one under two also
        // an empty area code.
        out << Municipio{linha.left(60).trimmed(), n >= 4 ? linha.mid(n - 4, 2).trimmed() : QString(),
                         n >= 2 ? linha.right(2).trimmed() : QString()};
    }
    return out;
}

// Linear search with both sides folded by the same function, so the file's spelling is compared on
// equal terms with the register's. The first match wins. The result points into `m` and holds only
// while that vector lives unchanged; nullptr means no match.
const Municipio *procura(const QVector<Municipio> &m, const QString &nome, const QString &uf)
{
    const QString n = db::foldText(nome.trimmed()), u = db::foldText(uf.trimmed());
    for (const Municipio &x : m)
        if (db::foldText(x.nome) == n && db::foldText(x.uf) == u)
            return &x;
    return nullptr;
}

// Local time on the 24-hour clock, since the format has no AM/PM mark.
QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

// Fixes the arguments both clean-ups share, so callers give only the connection code, the column,
// the former value and the reason. It writes through `c`, the same connection as the UPDATE that
// goes with it.
void audita(db::Connection &c, const QString &cod, const QString &campo, const QString &antigo, const QString &texto)
{
    rq::Grava_AuditoriaEm(c, cod, "3", campo, antigo, " ", agora(), texto, "0", "N", rq::estado().DadosOperador.left(10),
                          QCoreApplication::applicationName(), rq::estado().JanelaAtiva);
}

// A number in form: digits only, with the area code in front; empty (and
// audited) when it cannot be brought into form.
QString celularNaForma(db::Connection &c, const QString &cod, const QString &campo, const QString &texto,
                       const QString &guardado, const QString &ddd)
{
    QString d;
    // Compared with '0' to '9' rather than QChar::isDigit, which would also accept digits of other
    // scripts. Brackets, blanks and hyphens simply drop out.
    for (QChar ch : guardado.trimmed().left(99))
        if (ch >= '0' && ch <= '9')
            d += ch;
    // The count of digits decides. With area code 11, "3456-7890" becomes 1134567890 and
    // "98765-4321" becomes 11987654321; "(21) 98765-4321" already has eleven digits with a 9 in
    // third place and keeps its own 21. Nine digits not starting with 9, or twelve digits, fall
    // through to the audit.
    switch (d.size()) {
    case 8: return ddd.trimmed() + d;
    case 9:
        if (d[0] == '9')
            return ddd.trimmed() + d;
        break;
    case 10: return d;
    case 11:
        if (d[2] == '9')
            return d;
        break;
    default: break;
    }
    // The audit entry gets the digits left after filtering, not the text as stored. The caller
    // then writes the empty result to the column.
    audita(c, cod, campo, d, texto);
    return {};
}

// Reads the file before the first query, so a failure there leaves the customer rows untouched.
// Each selected row is then decided in memory and written back once.
void validaCelulares(db::Connection &c)
{
    // The file's table stays in memory: the shared work table is left to
    // the windows that use it.
    const QVector<Municipio> municipios = leArquivoDDD();
    const QString proprio = QString::fromUtf8("Celular do usuário fora do padrão - alterado via conversão do sistema");
    const QString dono = QString::fromUtf8("Celular do proprietário fora do padrão - alterado via conversão do sistema");
    // The inner joins reach the municipality through street, district and locality; a customer
    // whose chain is broken at one of them is not visited. A NULL number fails its own comparison,
    // but the row still comes in through the other number.
    const db::Rows linhas =
        c.query("SELECT u.cod_ligacao, u.telefone_celular, u.telefone_celular_prop, m.nome_municipio, m.uf FROM USUARIO u, "
                "LOGRADOURO lg, BAIRRO b, LOCALIDADE lc, MUNICIPIO m WHERE u.end_imo = lg.cod_logradouro AND "
                "lg.cod_bairro = b.cod_bairro AND b.cod_localidade = lc.cod_localidade AND lc.cod_municipio = m.cod_municipio "
                "AND (trim(u.telefone_celular) <> '' OR trim(u.telefone_celular_prop) <> '') ORDER BY u.cod_ligacao");
    for (const db::Row &r : linhas) {
        const QString cod = r.text("cod_ligacao");
        // Kept as QVariant rather than text so that a NULL not touched below goes back as NULL.
        QVariant celular = r.value("telefone_celular"), celularProp = r.value("telefone_celular_prop");
        const Municipio *m = procura(municipios, r.text("nome_municipio"), r.text("uf"));
        // The length here counts characters, punctuation included: "98765-4321" has ten and stays,
        // "3456-7890" has nine and is cleared. Without an area code nothing can be completed.
        if (!m) {
            // Only the owner's number is looked at: a short one is cleared.
            if (!celularProp.isNull() && celularProp.toString().trimmed().size() < 10) {
                audita(c, cod, "telefone_celular_prop", celularProp.toString(), dono);
                celularProp = QString();
            }
        } else {
            if (!celular.toString().trimmed().isEmpty())
                celular = celularNaForma(c, cod, "telefone_celular", proprio, celular.toString(), m->ddd);
            if (!celularProp.toString().trimmed().isEmpty())
                celularProp = celularNaForma(c, cod, "telefone_celular_prop", dono, celularProp.toString(), m->ddd);
        }
        // Both columns are written for every selected row, changed or not, so each variable must
        // still hold the stored value when no rule applied.
        c.exec("UPDATE USUARIO SET telefone_celular = ?, telefone_celular_prop = ? WHERE cod_ligacao = ?",
               {celular, celularProp, r.value("cod_ligacao")});
    }
}

// Addresses the program's check refuses are cleared and audited; a NULL
// address counts as empty.
void validaEmails(db::Connection &c)
{
    const QString proprio = QString::fromUtf8("Email fora do padrão - alterado via conversão do sistema");
    const QString dono = QString::fromUtf8("Email do proprietário fora do padrão - alterado via conversão do sistema");
    const db::Rows linhas = c.query("SELECT cod_ligacao, email, email_prop FROM USUARIO WHERE trim(email) <> '' OR "
                                    "trim(email_prop) <> '' ORDER BY cod_ligacao");
    for (const db::Row &r : linhas) {
        const QString cod = r.text("cod_ligacao");
        // Both addresses of a row are checked, even if only one of them brought it through the
        // filter. Each refused one gets its own audit entry and UPDATE, leaving the other column
        // alone.
        for (const auto &[campo, texto] : {std::pair{QString("email"), proprio}, std::pair{QString("email_prop"), dono}}) {
            const QString guardado = r.text(campo);
            // The check works on a copy, so the audit shows the address as stored whatever the
            // check does to its argument. An accepted address is not written back.
            QString copia = guardado;
            if (rq::Valida_Email(copia))
                continue;
            audita(c, cod, campo, guardado, texto);
            // A column name cannot be a bound value, so it is joined into the text; it comes from
            // the two literals of the loop.
            c.exec("UPDATE USUARIO SET " + campo + " = '' WHERE cod_ligacao = ?", {r.value("cod_ligacao")});
        }
    }
}

} // namespace

// Steps stand in the list in the order of the calls below. The builders run after this function
// has returned, so what they capture from it, such as `nv`, must be captured by value.
ListaEtapas etapasContas50()
{
    const char *v = "5.0.00 ";
    ListaEtapas l;
    // The step's name is also its key in the list, taken from the same row so the two cannot
    // differ. Without a `sonda` the step has no probe.
    auto junta = [&](const Passo &p, Montador m, std::function<bool(Contexto &)> sonda = {}) {
        l.append({p.nome, etapa(p, std::move(m), std::move(sonda))});
    };
    auto nv = [](const char *nome, int n) { return col(nome, VarChar(n), true); };

    junta(passo("cc5000_CriaTabela_MENSAGEMLOG", v, " - Criação da tab. MENSAGEMLOG",
                "Erro na criação da tabela MENSAGEMLOG. BD Contas (Versão 5.0.00). "),
          [nv](Contexto &x) {
              return criaComChave(x,
                                  tabela("MENSAGEMLOG",
                                         {col("ControleLogId", Identity(), true), col("Cod_ligacao", Int(), true),
                                          nv("Data_proc", 6), col("Num_requerimento", Int(), true),
                                          nv("Data_ref_requerimento", 6), col("DataHoraEnvio", DateTime(), true),
                                          nv("Celular", 14), nv("Email", 50), col("TipoMensagem", SmallInt(), true),
                                          col("TipoLigacao", SmallInt(), true), col("MensagemConteudoId", Int(), true),
                                          col("Situacao", SmallInt(), true), col("TipoDestinatario", SmallInt(), true)}),
                                  {"ControleLogId"});
          });
    junta(passo("cc5000_CriaTabela_MENSAGEMCONTEUDO", v, " - Criação da tab. MENSAGEMCONTEUDO",
                "Erro na criação da tabela MENSAGEMCONTEUDO. BD Contas (Versão 5.0.00). "),
          [nv](Contexto &x) {
              return criaComChave(x,
                                  tabela("MENSAGEMCONTEUDO", {col("MensagemConteudoId", Identity(), true), nv("Assunto", 200),
                                                              col("ConteudoMsg", Text())}),
                                  {"MensagemConteudoId"});
          });
    junta(passo("cc5000_CriaTabela_MENSAGEMLOGPROBL", v, " - Criação da tab. MENSAGEMLOGPROBL",
                "Erro na criação da tabela MENSAGEMLOGPROBL. BD Contas (Versão 5.0.00). "),
          [](Contexto &x) {
              return criaComChave(
                  x, tabela("MENSAGEMLOGPROBL", {col("MensagemLogProblId", Identity(), true), col("ProblemaTexto", Text())}),
                  {"MensagemLogProblId"});
          });
    // The ids here are plain integers, not identities, as they repeat those generated in
    // MENSAGEMLOG and MENSAGEMLOGPROBL. The key spans both columns: one log row may have several
    // problems, but the same pair cannot occur twice.
    junta(passo("cc5000_CriaTabela_MENSAGEMLOG_CTRL_PROBL", v, " - Criação da tab. MENSAGEMLOG_CTRL_PROBL",
                "Erro na criação da tabela MENSAGEMLOG_CTRL_PROBL. BD Contas (Versão 5.0.00). "),
          [](Contexto &x) {
              return criaComChave(x,
                                  tabela("MENSAGEMLOG_CTRL_PROBL",
                                         {col("ControleLogId", Int(), true), col("MensagemLogProblId", Int(), true)}),
                                  {"ControleLogId", "MensagemLogProblId"});
          });
    // The builder only wraps the clean-up; the rows are read when that statement is executed. It
    // holds the context by reference, so the context must outlive the statements. The probe
    // answers true when the file is absent.
    junta(passo("cc5000_ValidaCelulares", v, " - Validação dos números de celular",
                "Erro na validação dos números de celular. BD Contas (Versão 5.0.00). "),
          [](Contexto &x) { return QVector<Instrucao>{obra([&x] { validaCelulares(x.c); })}; },
          // Without the area-code file the step does nothing, unseen.
          [](Contexto &) { return !QFile::exists(arquivoDDD()); });
    junta(passo("cc5000_CriaMenus_EnviarSmsEmail", v, " - ajusta menus - Enviar SMS/Email",
                "Erro no ajustar menus (Versão 5.0.00). "),
          [](Contexto &x) {
              return QVector<Instrucao>{contas50::menuDeclarado(x, "Contas", "mnuEnviarCorresp"),
                                        contas50::menuDeclarado(x, "Requerimento", "mnuEnviarSmsEmail")};
          });
    junta(passo("cc5000_AjustaMenus", v, " - ajusta menus", "Erro no ajustar menus (Versão 5.0.00). "), [](Contexto &x) {
        return QVector<Instrucao>{contas50::menuDeclarado(x, "Contas", "mnuFaturamentoContaAgrupada"),
                                  contas50::menuDeclarado(x, "Requerimento", "mnuLancamentoReqViaLink")};
    });
    // The columns are added without a default, so the two UPDATEs fill the rows already there and
    // must come after both additions.
    junta(passo("cc5000_CriaCampos_Relatorios", v, " - Criando campos na tabela Relatorios",
                "Erro ao criar campo na tabela relatórios (Versão 5.0.00). "),
          [](Contexto &x) {
              return QVector<Instrucao>{adiciona(x, "Relatorios", col("TipoCorresp", TinyInt())),
                                        adiciona(x, "Relatorios", col("Assunto", VarChar(300))),
                                        sql(x, "UPDATE Relatorios SET TipoCorresp = 0"), sql(x, "UPDATE Relatorios SET Assunto = ''")};
          });
    junta(passo("cc5000_ValidaEmails", v, " - Validando emails", "Erro na validação de emails - BD Contas (Versão 5.0.00). "),
          [](Contexto &x) { return QVector<Instrucao>{obra([&x] { validaEmails(x.c); })}; });
    // `notNull` is left at its default, so both columns accept NULL after the change; validaEmails
    // already copes with NULL addresses.
    junta(passo("cc5000_AlteraCampos_email", v, " - Alterando o tamanho dos campos de email",
                "Erro na alteração de tamanho dos campos email de usuário e/ou proprietário - BD Contas (Versão 5.0.00). "),
          [](Contexto &x) {
              return QVector<Instrucao>{mudaTipo(x, "USUARIO", "email", VarChar(256)),
                                        mudaTipo(x, "USUARIO", "email_prop", VarChar(256))};
          });
    // Both columns carry the default '0' in their declaration, so no UPDATE follows as it does for
    // Relatorios. LEITURAS must already exist, which is the work of the 4.0.01 block.
    junta(passo("cc5000_CriaCampos_Leituras", v, " - Criando campo tab. Leituras",
                "Erro na criação dos campos Latitude/Longitude na tabela Leituras (Versão 5.0.00). "),
          [](Contexto &x) {
              return QVector<Instrucao>{adiciona(x, "LEITURAS", col("Latitude", VarChar(19), true, "'0'")),
                                        adiciona(x, "LEITURAS", col("Longitude", VarChar(19), true, "'0'")),
                                        controle(177, "10")};
          });
    return l;
}

} // namespace upgrade
