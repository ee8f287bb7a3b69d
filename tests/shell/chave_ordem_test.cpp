// An order number can be issued twice (two requests' orders of one number and
// year): a statement that reads or writes the order table by number and year
// alone can take or change the other request's order. This check reads src/
// and fails on such a statement that does not name the request, other than
// the places listed below with why the number alone is right there.

#include "schema/fontes_sql.h"
#include "harness/janelas_registradas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <iterator>

namespace {

// A statement allowed to go by the number. It matches when the path under src/ equals arquivo and
// the joined literals contain trecho, case included; porque is for the reader and takes no part in
// the match.
struct PorNumero {
    const char *arquivo; // under src/
    const char *trecho;  // a piece of the statement's text, blanks collapsed
    const char *porque;
};

// One entry can excuse several statements of its file, so trecho needs enough text to fit just
// those meant. Line numbers play no part, so code may move within a file. Where a variable stands
// between two literals the piece reads straight across it, as in "WHERE ORDER BY".
const PorNumero kPorNumero[] = {
    {"common/consultas_os.cpp", "SELECT MAX(Num_os) FROM OS WHERE Ano_os = ?", "the year's highest number"},
    {"orders/direct/insercao_revelia.cpp", "SELECT MAX(Num_os) FROM OS WHERE Ano_os = ?", "the year's highest number"},
    {"orders/closing/baixa_seguintes.cpp", "SELECT MAX(num_os) FROM OS WHERE ano_os = ?", "the year's highest number"},
    {"orders/closing/baixa_seguintes.cpp", "SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?",
     "is the new number free"},
    {"support/workorders/os_duplicada.cpp", "GROUP BY num_os, ano_os", "finds the numbers issued twice"},
    {"support/workorders/os_duplicada.cpp", "SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?", "is the new number free"},
    {"network/gis/frmmapapelvora.cpp", "SELECT dv_os FROM OS WHERE num_os = ? AND ano_os = ?",
     "the check digit is the number's"},
    {"orders/collector/arquivo_coletor.cpp", "SELECT num_os, ano_os, dv_os FROM os WHERE num_os = ? AND ano_os = ?",
     "the file's name: number, year and check digit"},
    {"orders/collector/monitoramento_coletor.cpp", "SELECT num_os FROM OS WHERE num_os = ? AND ano_os = ?",
     "holds every order of the number, in key order"},
    {"orders/returns/encerramento_lote.cpp", "WHERE numarq = ? AND dataprocarq = ?", "the orders the batch tagged"},
    {"support/collector/volta_arquivo.cpp", "c.numarq = ? AND c.dataprocarq = ?", "the orders the batch tagged"},
    {"transfer/transferencia.cpp", "SELECT num_os, ano_os, situacao, natureza FROM OS ORDER BY ano_os, num_os",
     "every order, by key"},
    {"orders/closing/baixa_carga.cpp", "SELECT * FROM OS WHERE situacao <> '2' AND num_os = ? AND ano_os = ?",
     "the lowest request's order: its ORDER BY is added where it is sent"},
    {"orders/returns/critica.cpp", "SELECT * FROM OS WHERE num_os = ? AND ano_os = ?",
     "the request given, else the lowest request's: chosen where it is sent"},
    {"orders/returns/importacao_passos.cpp", "SELECT * FROM OS WHERE num_os = ? AND ano_os = ?",
     "the batch's order, else the lowest request's (kDoLoteOuMenor)"},
    {"orders/returns/relatorio_critica.cpp", "FROM OS_COLETORBAIXA_PROBL p INNER JOIN OS o ON p.num_os = o.num_os",
     "a problem row carries no request: the order its batch tagged, else the lowest request's (OrdemDoLoteDoNumero)"},
    {"orders/issue/impressao_os.cpp", "LEFT JOIN OS o ON o.num_os = t.valor06 AND o.ano_os = t.valor11",
     "the print table has no request: of a number issued twice, the lowest request's order (OrdemDonaDoNumero) "
     "chooses the template"},
    {"orders/issue/impressao_os.cpp", "SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?", "is the new number free"},
    {"orders/panel/agendamento_painel.cpp", "SELECT num_os FROM OS WHERE num_os = ? AND ano_os = ?",
     "holds every order of the number, in key order"},
    // The request is in a condition held in a variable.
    {"consult/consulta_os.cpp", "SELECT o.* FROM OS o WHERE ORDER BY", "the request group's orders (condicaoGrupoC)"},
    {"consult/consulta_os.cpp", "INNER JOIN OS o ON o.num_os = e.num_os AND o.ano_os = e.ano_os WHERE",
     "the request group's orders (condicaoGrupoC)"},
    {"consult/consulta_os.cpp", "INNER JOIN OS o ON o.num_os = c.num_os AND o.ano_os = c.ano_os WHERE",
     "the request group's orders (condicaoGrupoC)"},
    {"consult/consulta_os.cpp", "INNER JOIN OS o ON o.num_os = s.num_os AND o.ano_os = s.ano_os WHERE",
     "the request group's orders (condicaoGrupoC)"},
    {"orders/panel/cancelamento_painel.cpp", "s ON s.num_os = o.num_os AND s.ano_os = o.ano_os AND s.situacao = 2",
     "the request's order (daLinha)"},
};

// One piece of source up to its ';', kept twice: the literals alone give the SQL, the whole text
// also shows names used in the C++ around them.
struct Instrucao {
    // Counted from 1, where the piece's first non-blank character stands. Braces end no piece, so
    // this can be the line that closes the function before.
    int linha;
    QString textos; // the statement's string literals, joined
    QString tudo;   // the statement as written
};

// The statements of a source (split at ';' outside literals and comments)
// whose literals mention the order table.
QVector<Instrucao> instrucoes(const QString &src)
{
    // Each piece closed by a ';' goes into the list, whatever its literals mention; soPeloNumero
    // does the choosing. Text after the last ';' is not returned.
    QVector<Instrucao> out;
    Instrucao atual{1, {}, {}};
    int linha = 1;
    bool literal = false;
    QString lit;
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        if (c == '\n')
            ++linha;
        // Inside a literal a ';' or a '//' is plain text and cuts nothing. A backslash takes the
        // next character with it, so an escaped quote does not close the literal.
        if (literal) {
            if (c == '\\' && i + 1 < src.size()) {
                lit += c;
                lit += src[++i];
            } else if (c == '"') {
                literal = false;
                // The blank keeps the last word of one literal apart from the first of the next,
                // whatever stood between them: "SET x = 1" + daOS + " AND" reads as SET x = 1 AND
                // once blanks are collapsed.
                atual.textos += lit + ' ';
            } else {
                lit += c;
            }
            atual.tudo += c;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            // A ';' in a comment must end no statement. The loop stops on the newline and the for
            // then steps past it, hence the count below: without it, lines would lag by one for
            // each comment.
            while (i < src.size() && src[i] != '\n')
                ++i;
            ++linha;
            continue;
        }
        if (c == '"') {
            literal = true;
            lit.clear();
            if (atual.tudo.trimmed().isEmpty())
                atual.linha = linha;
        } else if (c == ';') {
            out.push_back(atual);
            atual = Instrucao{linha, {}, {}};
            continue;
        }
        // While the piece is still blank its line keeps moving, so blank lines ahead of a
        // statement are not taken as its start.
        if (atual.tudo.trimmed().isEmpty() && !c.isSpace())
            atual.linha = linha;
        atual.tudo += c;
    }
    return out;
}

// The table and the number must stand in the literals, but the request may be named anywhere in
// the statement, also in a C++ name, since a condition can be joined in from a variable. The
// number need only appear: SELECT MAX(Num_os) FROM OS is caught though it filters by year, and so
// needs its entry above.
bool soPeloNumero(const Instrucao &s)
{
    // OS must be a whole word right after the keyword, so OS_COLETOR_OS does not count. The
    // patterns are static so that they are built once and not for each of thousands of pieces.
    static const QRegularExpression tabela(R"(\b(FROM|UPDATE|JOIN|INTO)\s+OS\b(?!_))",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numero(R"(\bnum_os\b)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression requerimento(R"(num_requerimento)", QRegularExpression::CaseInsensitiveOption);
    return tabela.match(s.textos).hasMatch() && numero.match(s.textos).hasMatch() &&
           !requerimento.match(s.tudo).hasMatch();
}

} // namespace

TEST(ChaveOrdem, TheProbeSeesAnOrderTakenByItsNumberAlone)
{
    const auto lidas = instrucoes("c.exec(\"UPDATE OS SET x = 1 \"\n \"WHERE num_os = ? AND ano_os = ?\", b); // ;\n"
                                  "c.exec(\"UPDATE OS SET x = 1\" + daOS + \" AND num_requerimento = ?\", b);\n"
                                  "c.exec(\"SELECT num_os FROM OS_COLETOR_OS WHERE num_os = ?\");");
    ASSERT_EQ(lidas.size(), 3);
    EXPECT_TRUE(soPeloNumero(lidas[0]));
    EXPECT_EQ(lidas[0].linha, 1);
    EXPECT_FALSE(soPeloNumero(lidas[1]));
    EXPECT_FALSE(soPeloNumero(lidas[2]));
}

// The order table named through a variable assigned from a table-name helper.
TEST(ChaveOrdem, TheProbeSeesAnOrderTableHeldInAVariable)
{
    // The literal ends at FROM or UPDATE and the table comes from a variable, which soPeloNumero
    // cannot see by itself; tabelaNasVariaveis rewrites the text so that it can. The false cases
    // are a request named in the statement, another table's variable, an os that is not the table
    // read, and an os whose own value names the request.
    const struct {
        const char *texto;
        bool soNumero;
    } casos[] = {
        {R"x(const QString tabOS = TabelaRequerimento(c, "OS");
c.write("UPDATE " + tabOS + " SET obs = ? WHERE num_os = ? AND ano_os = ?", k);)x", true},
        {R"x(const QString os = tabReq(c, "OS"), agenda = tabReq(c, "OS_AGENDAMENTO");
c.query("SELECT * FROM " + os + " WHERE num_os = ? AND ano_os = ? LIMIT 1", k);)x", true},
        {R"x(const QString os = tabReq(c, "OS");
c.query("SELECT * FROM " + os + " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ?", k);)x", false},
        {R"x(const QString agenda = tabReq(c, "OS_AGENDAMENTO");
c.query("SELECT * FROM " + agenda + " WHERE num_os = ? AND ano_os = ?", k);)x", false},
        {R"x(const QString os = tabReq(c, "OS");
c.query("SELECT * FROM " + tabReq(c, "X") + " WHERE num_os = ?", os.size());)x", false},
        {R"x(const QString os = tabReq(c, "OS") + " o WHERE o.num_requerimento = ?";
c.query("SELECT o.num_os FROM " + os, k);)x", false},
    };
    for (const auto &c : casos) {
        // A case holds several statements, the declaration among them; it counts as caught when at
        // least one is.
        bool achou = false;
        for (const Instrucao &s : instrucoes(rqtest::tabelaNasVariaveis(c.texto, "OS")))
            achou = achou || soPeloNumero(s);
        EXPECT_EQ(achou, c.soNumero) << c.texto;
    }
}

// The order table held in a variable built in the constructor or brace
// form, or in a member set in an initialiser list.
TEST(ChaveOrdem, TheProbeSeesAnOrderTableHeldInAVariableOfAnyForm)
{
    // In the initialiser list case the first ';' comes after the write, so the constructor and
    // marca form one piece. In the last case segura(tabReq(c, "OS")) is a call that looks like a
    // declaration without its type; it must not make segura stand for the table in the query that
    // follows.
    const struct {
        const char *texto;
        bool soNumero;
    } casos[] = {
        {R"x(const QString os(tabReq(c, "OS"));
c.query("SELECT * FROM " + os + " WHERE num_os = ? AND ano_os = ?", k);)x", true},
        {R"x(const QString tabOS{TabelaRequerimento(c, "OS")};
c.write("UPDATE " + tabOS + " SET obs = ? WHERE num_os = ?", k);)x", true},
        {R"x(Leitor::Leitor(db::Connection &c)
    : c_(c)
    , tabOS_(TabelaRequerimento(c, "OS"))
{
}
void Leitor::marca() { c_.write("UPDATE " + tabOS_ + " SET obs = ? WHERE num_os = ? AND ano_os = ?", k); })x", true},
        {R"x(const QString os(tabReq(c, "OS"));
c.query("SELECT * FROM " + os + " WHERE num_os = ? AND num_requerimento = ?", k);)x", false},
        {R"x(const QString os(tabReq(c, "OS") + " o WHERE o.num_requerimento = ?");
c.query("SELECT o.num_os FROM " + os, k);)x", false},
        {R"x(db::holdParentAhead(c, tabReq(c, "OS"), "num_os = ?", k);
segura(tabReq(c, "OS"));
c.query("SELECT * FROM " + segura + " WHERE num_os = ?", k);)x", false},
    };
    for (const auto &c : casos) {
        bool achou = false;
        for (const Instrucao &s : instrucoes(rqtest::tabelaNasFormas(c.texto, "OS")))
            achou = achou || soPeloNumero(s);
        EXPECT_EQ(achou, c.soNumero) << c.texto;
    }
}

TEST(ChaveOrdem, NoStatementTakesAnOrderByItsNumberAloneUnlisted)
{
    const QString raiz = rqtest::dirFontes() + "/src";
    // Without the folder the loop would find no file at all, so the test stops here.
    ASSERT_TRUE(QDir(raiz).exists()) << "RQ_SOURCE_DIR names the source tree";
    QStringList faltas;
    QSet<int> usadas;
    int lidas = 0;
    QDirIterator arquivos(raiz, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString caminho = arquivos.next();
        const QString relativo = QDir(raiz).relativeFilePath(caminho);
        // The upgrade chain replays statements as each version shipped them.
        if (relativo.startsWith("upgrade/"))
            continue;
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        for (const Instrucao &s : instrucoes(rqtest::tabelaNasFormas(QString::fromUtf8(f.readAll()), "OS"))) {
            ++lidas;
            if (!soPeloNumero(s))
                continue;
            // Runs of blanks, also those between joined literals, shrink to one, the form in which
            // trecho is written.
            const QString texto = s.textos.simplified();
            bool listada = false;
            // No stop at the first match: each entry that fits is marked as used, or a second one
            // fitting the same statement would be reported below as not found.
            for (int k = 0; k < int(std::size(kPorNumero)); ++k)
                if (relativo == QLatin1String(kPorNumero[k].arquivo) && texto.contains(QString::fromUtf8(kPorNumero[k].trecho))) {
                    listada = true;
                    usadas << k;
                }
            if (!listada)
                faltas << QString("src/%1:%2: %3").arg(relativo).arg(s.linha).arg(texto.left(140));
        }
    }
    // Counts each piece read, SQL or not, so that a reader that finds next to nothing cannot pass
    // for a tree with nothing to report.
    EXPECT_GT(lidas, 10000);
    // An entry that excused nothing fails as well, so the list cannot outlive the statements it
    // was written for.
    for (int k = 0; k < int(std::size(kPorNumero)); ++k)
        if (!usadas.contains(k))
            faltas << QString("listed but not found (remove it from the list): %1 %2")
                          .arg(kPorNumero[k].arquivo, QString::fromUtf8(kPorNumero[k].trecho));
    // QDirIterator promises no order of files; sorting keeps the report the same from run to run.
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " statements:\n" << faltas.join("\n").toStdString();
}
