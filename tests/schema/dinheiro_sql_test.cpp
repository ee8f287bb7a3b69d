// SQLite keeps NUMERIC values as binary floating point: money added,
// subtracted, multiplied or summed inside SQL can miss the cent by a fraction
// (10,10 + 20,20 = 30.299999999999997), and then a comparison, or the value
// written back, differs from PostgreSQL's. This check reads the SQL texts of
// src/ (the string literals of each C++ statement, joined) and fails on
// arithmetic or a SUM/AVG over a column the schema model declares with
// decimals, in a table the statement names, that no ROUND(..., n) encloses.
// Money is computed in db::Dinheiro and bound, or rounded where SQL forms it.

#include "fontes_sql.h"
#include "schema/esquema.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Per table (lower case): its columns with decimals (lower case).
using ColunasDecimais = QHash<QString, QSet<QString>>;

ColunasDecimais colunasDecimais()
{
    ColunasDecimais out;
    for (const schema::Tabela &t : schema::registro().tabelas())
        for (const schema::Coluna &c : t.colunas)
            if (c.tipo.kind == schema::Kind::Numeric && c.tipo.escala > 0)
                out[t.nome.toLower()].insert(c.nome.toLower());
    return out;
}

struct ContaSemArredondar {
    QString onde; // file:line
    QString trecho;
};

// SQL text with its quoted strings blanked (same length), so nothing in a
// message or a literal counts.
QString semTextos(QString sql)
{
    bool dentro = false;
    for (QChar &c : sql) {
        if (c == '\'')
            dentro = !dentro;
        else if (dentro)
            c = ' ';
    }
    return sql;
}

// For each position of `sql`: whether a ROUND( ... ) encloses it.
QVector<bool> dentroDeRound(const QString &sql)
{
    // Whether the name before an opening parenthesis is ROUND.
    const auto ehRound = [&](int i) {
        while (i > 0 && sql[i - 1].isSpace())
            --i;
        return i >= 5 && sql.mid(i - 5, 5).compare("round", Qt::CaseInsensitive) == 0 &&
               (i == 5 || !(sql[i - 6].isLetterOrNumber() || sql[i - 6] == '_'));
    };
    QVector<bool> out(sql.size() + 1, false);
    QVector<bool> pilha; // per open parenthesis: it is ROUND's
    int rounds = 0;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql[i] == '(') {
            const bool r = ehRound(i);
            pilha << r;
            rounds += r;
        } else if (sql[i] == ')' && !pilha.isEmpty()) {
            rounds -= pilha.takeLast();
        }
        out[i] = rounds > 0;
    }
    return out;
}

QVector<ContaSemArredondar> contasNoTexto(const QString &arquivo, const QString &src, const ColunasDecimais &tabelas)
{
    static const QRegularExpression ehSql("\\b(select|update|insert|delete|where|set|values)\\b",
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression palavra("\\w+");
    static const QRegularExpression soma("\\b(sum|avg)\\s*\\(", QRegularExpression::CaseInsensitiveOption);
    // An operand, an arithmetic operator, an operand: a column on either side.
    static const QRegularExpression conta("((?<![\\w.])(?:\\w+\\.)?(\\w+)|\\?|\\))\\s*([-+*/])\\s*(?=((?:\\w+\\.)?(\\w+)|\\?|\\(|-))");
    QSet<QString> todas;
    for (const QSet<QString> &c : tabelas)
        todas += c;
    QVector<ContaSemArredondar> out;
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(src)) {
        const QString sql = semTextos(s.sql);
        if (!ehSql.match(sql).hasMatch())
            continue;
        // The columns with decimals of the tables the statement names; of
        // every table when it names none (SQL built over several statements).
        QSet<QString> decimais;
        bool nomeou = false;
        for (auto it = palavra.globalMatch(sql); it.hasNext();) {
            const QString w = it.next().captured().toLower();
            if (tabelas.contains(w)) {
                decimais += tabelas[w];
                nomeou = true;
            }
        }
        if (!nomeou)
            decimais = todas;
        const auto decimal = [&](const QString &w) { return decimais.contains(w.toLower()); };
        const QVector<bool> arredondado = dentroDeRound(sql);
        const auto falta = [&](int pos, const QString &trecho) {
            out.append({arquivo + ':' + QString::number(s.linha(src, pos)), trecho.simplified()});
        };
        // Whether the parenthesised group opening or closing at `i` names a
        // column with decimals (COALESCE(valor, 0) + ?).
        const auto grupoDecimal = [&](int i) {
            const int passo = sql[i] == '(' ? 1 : -1;
            int nivel = 0, j = i;
            do {
                nivel += sql[j] == '(' ? passo : sql[j] == ')' ? -passo : 0;
                j += passo;
            } while (j >= 0 && j < sql.size() && nivel > 0);
            const QString grupo = passo > 0 ? sql.mid(i, j - i) : sql.mid(j + 1, i - j);
            for (auto w = palavra.globalMatch(grupo); w.hasNext();)
                if (decimal(w.next().captured()))
                    return true;
            return false;
        };
        for (auto it = soma.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int abre = int(m.capturedEnd()) - 1;
            if (!grupoDecimal(abre) || arredondado[m.capturedStart()])
                continue;
            int nivel = 0, fim = abre;
            do {
                nivel += sql[fim] == '(' ? 1 : sql[fim] == ')' ? -1 : 0;
                ++fim;
            } while (fim < sql.size() && nivel > 0);
            falta(int(m.capturedStart()), sql.mid(m.capturedStart(), fim - m.capturedStart()));
        }
        for (auto it = conta.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const bool esquerda = m.captured(1) == ")" ? grupoDecimal(int(m.capturedStart(1))) : decimal(m.captured(2));
            const bool direita = m.captured(4) == "(" ? grupoDecimal(int(m.capturedStart(4))) : decimal(m.captured(5));
            if (!(esquerda || direita) || arredondado[m.capturedStart(3)])
                continue;
            falta(int(m.capturedStart()), m.captured(1) + ' ' + m.captured(3) + ' ' + m.captured(4));
        }
    }
    return out;
}

} // namespace

TEST(DinheiroSql, NoMoneyIsAddedOrSummedInSqlWithoutRounding)
{
    ASSERT_FALSE(rqtest::dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
    const ColunasDecimais tabelas = colunasDecimais();
    QStringList faltas;
    const int arquivos = rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
        for (const ContaSemArredondar &x : contasNoTexto(arquivo, texto, tabelas))
            faltas << x.onde + ' ' + x.trecho;
    });
    EXPECT_GT(arquivos, 100);
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " money sums or arithmetic in SQL without ROUND:\n"
                                  << faltas.join("\n").toStdString();
}

TEST(DinheiroSql, APlantedSumOrAdditionIsFoundWithItsFileAndLineAndARoundedOneIsNot)
{
    const ColunasDecimais tabelas = colunasDecimais();
    const QString src = "void f(db::Connection &c)\n"
                        "{\n"
                        "    c.exec(\"UPDATE DescontoServico SET valor_descontado = valor_descontado + ?, \"\n"
                        "           \"Situacao = 1 WHERE cod_desconto = ?\", {v, cod});\n"
                        "    c.query(\"SELECT cod_banco, SUM(valor) FROM \" + tab(\"espelho_conta\") +\n"
                        "            \" GROUP BY cod_banco\");\n"
                        "    c.query(\"SELECT ROUND(SUM(valor), 4), ROUND(valor_conta - ?, 4), qtde_guia + 1, \"\n"
                        "            \"'valor + 1' FROM espelho_conta, capa_lote WHERE lote = ?\");\n"
                        "    c.query(\"SELECT 1 FROM capa_lote c WHERE c.Valor_lote <> (SELECT SUM(g.valor) \"\n"
                        "            \"FROM espelho_conta g)\");\n"
                        "    c.exec(\"UPDATE leitura_e_outros SET valor = COALESCE(valor, 0) + ?, \"\n"
                        "           \"leitura = (leitura + 1) * 2 WHERE cod_ligacao = ?\");\n"
                        "    const char c = ';';\n"
                        "}\n";
    const QVector<ContaSemArredondar> f = contasNoTexto("src/plantado.cpp", src, tabelas);
    QStringList achados;
    for (const ContaSemArredondar &x : f)
        achados << x.onde + ' ' + x.trecho;
    achados.sort();
    EXPECT_EQ(achados, (QStringList{"src/plantado.cpp:11 ) + ?", "src/plantado.cpp:3 valor_descontado + ?",
                                    "src/plantado.cpp:5 SUM(valor)", "src/plantado.cpp:9 SUM(g.valor)"}));
}
