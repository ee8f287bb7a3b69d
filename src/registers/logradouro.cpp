/*
 * Holds the street register's definition and the reads that feed its street and district boxes. A
 * list read builds its SQL, adds the municipality filter when the shared state asks for one, and
 * passes each row through entrada(), which makes the padded text that is paired with the numeric
 * code. The single-row reads take a code and return nullopt when the row or a joined row is
 * missing. Street codes are padded to 7 digits and district codes to 4, and the widths must agree
 * wherever the same kind of entry is built.
 */
#include "registers/logradouro.h"

#include "common/enderecos.h"
#include "common/estado/estado.h"
#include "search/padrao.h"

#include <algorithm>
#include <charconv>

namespace rq::registers::logradouro {

namespace {

// The operator's municipalities, bound, when the run restricts them.
QList<qint64> municipiosRestritos()
{
    // An empty result here can also mean that no restriction applies, so callers test
    // RestringeMunicipio themselves before adding a filter.
    const Estado &e = estado();
    if (!e.RestringeMunicipio)
        return {};
    return search::CodigosMunicipio(e.MunicipiosOperador);
}

} // namespace

const Definicao &definicao()
{
    // Built once, on the first call, and shared by reference afterwards; C++ makes that first
    // initialisation thread-safe.
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "logradouro";
        d.colCodigo = "cod_logradouro";
        d.colNome = "nome_logradouro";
        d.largura = 44;
        // The same 7 that logradouros() passes to entrada(); change the two together.
        d.digitos = 7;
        d.auditados = {{"nome_logradouro", "nome_logradouro"},
                       {"cod_bairro", "cod_bairro"},
                       {"tipo", "Tipo"},
                       {"cep", "cep"}};
        const QString usuarios =
            QString::fromUtf8("Impossível excluir. Existem usuários que utilizam este Logradouro. Verifique...!");
        const QString requerimentos =
            QString::fromUtf8("Impossível excluir. Existem requerimentos que utilizam este Logradouro. Verifique...!");
        // Each entry pairs a table and its column holding a street code with the message for that
        // use. Tables that name a street in several columns need one entry per column, as usuario
        // does for end_imo and end_corr.
        d.referencias = {
            {"usuario", "end_imo", usuarios},
            {"usuario", "end_corr", usuarios},
            {"banco", "cod_logradouro",
             QString::fromUtf8("Impossível excluir. Existem bancos que utilizam este Logradouro. Verifique...!")},
            {"requerimento", "end_requerente", requerimentos, true},
            {"requerimento", "end_servico", requerimentos, true},
            {"requerimento", "end_servico_lado_direito", requerimentos, true},
            {"requerimento", "end_servico_lado_esquerdo", requerimentos, true},
            // A freed top code is drawn again: the next street would be
            // named by these rows as well.
            {"DADOSADICIONAISUSUARIO", "end_imo", usuarios},
            {"Manobra_logradouro", "Cod_logradouro",
             QString::fromUtf8("Impossível excluir. Existem manobras que utilizam este Logradouro. Verifique...!"), true},
            {"LogradouroRef", "cod_logradouro",
             QString::fromUtf8(
                 "Impossível excluir. Existem faixas de numeração que utilizam este Logradouro. Verifique...!")},
        };
        d.pais = {{"cod_bairro", "bairro", "cod_bairro"}};
        d.opInsere = 68;
        d.opAltera = 69;
        d.opExclui = 70;
        d.opImprime = 71;
        return d;
    }();
    return d;
}

namespace {
constexpr int kEspacoEntrada = 100; // keeps the code out of sight
}

// For " Rua A ", code 42 and 7 digits: the name becomes "RUA A" (5 characters), followed by 100
// blanks, 5 zeros and "42", 112 characters in all.
QString entrada(const QString &nome, qint64 codigo, int digitos)
{
    // Grown in place from the upper-cased name: a register lists tens of
    // thousands of entries, and each temporary was an allocation of its own.
    QString t = nome.trimmed().toUpper();
    // A 64-bit code takes at most 20 characters, sign included, so to_chars() cannot run out of
    // room. It writes no terminator, hence the length taken from the returned pointer.
    char cod[24];
    const qsizetype nCod = std::to_chars(cod, cod + sizeof cod, codigo).ptr - cod;
    // A code longer than `digitos` would give a negative count; the floor of 0 keeps such a code
    // whole, without padding.
    const qsizetype zeros = qMax<qsizetype>(0, digitos - nCod);
    const qsizetype n = t.size();
    // Resize before taking data(), since growing the string may move its buffer. The four parts
    // add up to exactly this size, so the fills below stay within it.
    t.resize(n + kEspacoEntrada + zeros + nCod);
    QChar *p = std::fill_n(t.data() + n, kEspacoEntrada, QLatin1Char(' '));
    // fill_n() returns the position after its last character, so each part starts where the one
    // before ended.
    p = std::fill_n(p, zeros, QLatin1Char('0'));
    std::copy(cod, cod + nCod, p);
    return t;
}

// For streets of 44 characters and 7 digits this gives 44 + 100 + 7 = 151.
int larguraEntrada(int largura, int digitos) { return largura + kEspacoEntrada + digitos; }

db::Read leituraLogradouros()
{
    db::Read r;
    r.sql = "SELECT cod_logradouro, nome_logradouro FROM logradouro";
    const QList<qint64> municipios = municipiosRestritos();
    // Tests the flag and not the list: with a restriction on and no municipality found, dropping
    // the filter would list all streets. ListaIn() adds its values to r.binds as it writes the
    // condition, so SQL and binds must travel together.
    if (estado().RestringeMunicipio)
        r.sql += " WHERE cod_bairro IN (SELECT b.cod_bairro FROM bairro b"
                 " INNER JOIN localidade loc ON b.cod_localidade = loc.cod_localidade"
                 " WHERE loc.cod_municipio" +
                 search::ListaIn(municipios, r.binds) + ")";
    // In the order of its own index (logradouro_nome_codigo).
    r.sql += " ORDER BY nome_logradouro, cod_logradouro";
    return r;
}

QVector<Entrada> logradouros(db::Connection &c)
{
    const db::Read leitura = leituraLogradouros();
    QVector<Entrada> out;
    // The register's every street: on PostgreSQL each entry is built as its
    // row arrives, while the server still reads, and no copy of the rows is
    // held beside the entries. The statement has no value but the
    // municipalities', so planning it for its own values costs nothing more.
    db::queryPlannedForOwnValues(c, leitura.sql, leitura.binds, [&](const db::Row &r) {
        // Columns are read by position, so 0 and 1 must stay the code and the name in the SELECT
        // of leituraLogradouros().
        const qint64 cod = r.at(0).toLongLong();
        out.push_back({entrada(r.at(1).toString(), cod, 7), cod});
    });
    return out;
}

QVector<Entrada> bairros(db::Connection &c)
{
    QString sql = "SELECT cod_bairro, nome_bairro FROM bairro WHERE situacao = 'A'";
    db::Binds b;
    if (estado().RestringeMunicipio)
        sql += " AND cod_localidade IN (SELECT loc.cod_localidade FROM localidade loc WHERE loc.cod_municipio" +
               search::ListaIn(municipiosRestritos(), b) + ")";
    // The code breaks ties, so districts of the same name keep a stable order.
    sql += " ORDER BY nome_bairro, cod_bairro";
    QVector<Entrada> out;
    for (const db::Row &r : c.query(sql, b)) {
        const qint64 cod = r.at(0).toLongLong();
        out.push_back({entrada(r.at(1).toString(), cod, 4), cod});
    }
    return out;
}

std::optional<Entrada> bairro(db::Connection &c, qint64 codBairro)
{
    const db::Rows rows = c.query("SELECT nome_bairro FROM bairro WHERE cod_bairro = ?", {codBairro});
    if (rows.isEmpty())
        return std::nullopt;
    // Padded to 4 digits as in bairros(), so a district gets the same text from either function;
    // one that is cancelled, and so absent from that list, can still be shown.
    return Entrada{entrada(rows.front().at(0).toString(), codBairro, 4), codBairro};
}

std::optional<Local> localBairro(db::Connection &c, qint64 codBairro)
{
    // Inner joins throughout: a district without its locality, or a locality without its
    // municipality, gives no row and thus nullopt, never a half-filled Local.
    const db::Rows rows = c.query("SELECT loc.nome_localidade, m.nome_municipio, m.uf FROM bairro b"
                                  " INNER JOIN localidade loc ON b.cod_localidade = loc.cod_localidade"
                                  " INNER JOIN municipio m ON loc.cod_municipio = m.cod_municipio"
                                  " WHERE b.cod_bairro = ?",
                                  {codBairro});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row &r = rows.front();
    return Local{r.text("nome_localidade").trimmed(), r.text("nome_municipio").trimmed() + " - " + r.text("uf")};
}

std::optional<QString> textoEntrega(db::Connection &c, qint64 codLogradouro)
{
    const db::Rows rows = c.query("SELECT l.nome_logradouro, l.tipo, b.nome_bairro, loc.nome_localidade"
                                  " FROM logradouro l INNER JOIN bairro b ON b.cod_bairro = l.cod_bairro"
                                  " INNER JOIN localidade loc ON loc.cod_localidade = b.cod_localidade"
                                  " WHERE l.cod_logradouro = ?",
                                  {codLogradouro});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row &r = rows.front();
    // The text comes from the shared TextoLogradouro() and not from entrada(), so it must not be
    // compared with the entries logradouros() builds.
    return TextoLogradouro(r.text("nome_logradouro"), r.text("tipo"), r.text("nome_bairro"),
                           r.text("nome_localidade"), codLogradouro);
}

} // namespace rq::registers::logradouro
