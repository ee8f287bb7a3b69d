// A column the registry declares NOT NULL without a default must be named by
// every insert into its table, or the insert fails where it runs. The
// benchmarks are not run by the test command, so their fixtures went on
// inserting rows without a column made NOT NULL later and aborted unseen;
// the program's own rarely run paths can do the same. This check reads the
// inserts of src/ and bench/ (the string literals of each statement, joined,
// and db::insertRow(s) with a table named in a literal) and fails on one
// that leaves out such a column.

#include "fontes_sql.h"
#include "schema/esquema.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Per table (lower case): the columns an insert must name. A name two
// databases share asks only for what both require.
using Obrigatorias = QHash<QString, QSet<QString>>;

Obrigatorias colunasObrigatorias()
{
    Obrigatorias out;
    for (const schema::Tabela &t : schema::registro().tabelas()) {
        QSet<QString> cols;
        for (const schema::Coluna &c : t.colunas)
            if (c.notNull && c.padrao.isEmpty() && c.tipo.kind != schema::Kind::Identity)
                cols.insert(c.nome.toLower());
        const QString nome = t.nome.toLower();
        out[nome] = out.contains(nome) ? out[nome] & cols : cols;
    }
    return out;
}

QSet<QString> nomesDaLista(const QString &lista)
{
    QSet<QString> out;
    for (const QString &c : lista.split(',', Qt::SkipEmptyParts))
        out.insert(c.trimmed().toLower());
    return out;
}

QStringList faltasNoTexto(const QString &arquivo, const QString &src, const Obrigatorias &tabelas)
{
    QStringList out;
    const auto confere = [&](const QString &tabela, const QString &lista, int linha) {
        const auto t = tabelas.constFind(tabela.toLower());
        if (t == tabelas.constEnd() || lista.contains('%')) // unknown table, list filled in by .arg()
            return;
        QStringList faltam = QStringList((*t - nomesDaLista(lista)).values());
        if (faltam.isEmpty())
            return;
        faltam.sort();
        out << arquivo + ':' + QString::number(linha) + ' ' + tabela + ": " + faltam.join(", ");
    };
    static const QRegularExpression insert("\\binsert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)",
                                           QRegularExpression::CaseInsensitiveOption);
    // Whether code, not only blanks, joins two literals between `de` and
    // `ate` of the joined text (a column list built at run time).
    const auto montado = [&](const rqtest::SentencaSql &s, int de, int ate) {
        for (int k = 0; k + 1 < s.partes.size(); ++k) {
            if (s.partes[k + 1].first <= de || s.partes[k + 1].first > ate)
                continue;
            int fecha = s.partes[k].second;
            while (fecha < src.size() && src[fecha] != '"')
                fecha += src[fecha] == '\\' ? 2 : 1;
            if (!src.mid(fecha + 1, s.partes[k + 1].second - 1 - (fecha + 1)).trimmed().isEmpty())
                return true;
        }
        return false;
    };
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(src))
        for (auto it = insert.globalMatch(s.sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!montado(s, int(m.capturedStart()), int(m.capturedEnd())))
                confere(m.captured(1), m.captured(2), s.linha(src, int(m.capturedStart())));
        }
    // db::insertRow(s)(c, "T" or Tabela(c, "T"), "columns" "more columns", ...)
    static const QRegularExpression linhas(
        "\\binsertRows?\\(\\s*\\w+\\s*,\\s*(?:\\w+\\(\\s*\\w+\\s*,\\s*)?\"(\\w+)\"\\s*\\)?\\s*,\\s*((?:\"[^\"]*\"\\s*)+)");
    static const QRegularExpression literal("\"([^\"]*)\"");
    for (auto it = linhas.globalMatch(src); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString lista;
        for (auto l = literal.globalMatch(m.captured(2)); l.hasNext();)
            lista += l.next().captured(1);
        confere(m.captured(1), lista, int(src.left(m.capturedStart()).count('\n')) + 1);
    }
    return out;
}

} // namespace

TEST(InsercoesCompletas, EveryInsertOfTheProgramAndTheBenchmarksNamesTheRequiredColumns)
{
    ASSERT_FALSE(rqtest::dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
    const Obrigatorias tabelas = colunasObrigatorias();
    QStringList faltas;
    int arquivos = 0;
    const QString raiz = rqtest::dirFontes();
    for (const QString &pasta : {QStringLiteral("src"), QStringLiteral("bench")}) {
        QDirIterator it(raiz + '/' + pasta, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++arquivos;
            faltas << faltasNoTexto(QDir(raiz).relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()), tabelas);
        }
    }
    EXPECT_GT(arquivos, 150);
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " inserts leave out a NOT NULL column without a default:\n"
                                  << faltas.join("\n").toStdString();
}

TEST(InsercoesCompletas, APlantedIncompleteInsertIsFoundWithItsLineAndACompleteOneIsNot)
{
    const Obrigatorias tabelas = colunasObrigatorias();
    const QString src = "void f(db::Connection &c)\n"
                        "{\n"
                        "    c.exec(\"INSERT INTO DescontoServico (cod_desconto, cod_ligacao, valor_desconto, \"\n"
                        "           \"valor_descontado, Situacao) VALUES (?, ?, 1, 0, 0)\", {a, b});\n"
                        "    c.exec(\"INSERT INTO DescontoServico (cod_desconto, cod_ligacao, valor_desconto, \"\n"
                        "           \"valor_descontado, Situacao, data_desconto) VALUES (?, ?, 1, 0, 0, ?)\", {a, b, d});\n"
                        "    db::insertRows(c, \"LogTransfDados\", \"Cod_ligacao, Num_requerimento, \"\n"
                        "                   \"Data_ref_requerimento, Num_os, Ano_os, Posicao, Data_transf\", \"(?)\", t);\n"
                        "    db::insertRow(c, TabelaRequerimento(c, \"LogTransfDados\"), \"Cod_ligacao, \"\n"
                        "                  \"Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, Data_transf, \"\n"
                        "                  \"Operador, Posicao\", {});\n"
                        "    c.exec(\"INSERT INTO TabelaQueNaoExiste (a) VALUES (1)\");\n"
                        "    c.exec(\"INSERT INTO DescontoServico (\" + colunas + \") VALUES (?)\", v);\n"
                        "}\n";
    EXPECT_EQ(faltasNoTexto("src/plantado.cpp", src, tabelas),
              (QStringList{"src/plantado.cpp:3 DescontoServico: data_desconto",
                           "src/plantado.cpp:7 LogTransfDados: operador"}));
}
