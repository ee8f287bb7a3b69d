/*
 * Tests the report formula language from its text to its result, along with value formats, formula
 * slots, data file names and barcode widths. In memory, a formula is parsed by analisa, evaluated
 * by avalia against a Linha and compared as displayed text. For selections, paraSql turns the
 * parsed formula into a condition with bound values, which runs over rows of auditoria and is
 * compared by the set of Operacao it returns. There the Linha supplies only formulas and
 * parameters, while columns come from a resolver. Refusals at any stage are expected as rpt::Erro.
 */
#include "platform/report/barras.h"
#include "platform/report/formula.h"
#include "platform/report/motor.h"
#include "harness/fixture.h"

#include <QDateTime>
#include <QSet>

using namespace rqtest;
using rpt::Valor;

namespace {

// Fields and formulas of a fixed row, for in-memory evaluation.
struct Linha : rpt::Ambiente {
    // Keys are "table.column" in lower case, because campo() lowers the name it looks up: {t.NOME}
    // finds t.nome, but a key stored with capitals would never be found. A missing key gives an
    // empty Valor, just like a null field.
    QHash<QString, Valor> campos;
    Valor campo(const QString &t, const QString &c) const override { return campos.value((t + "." + c).toLower()); }
    Valor formula(const QString &) const override { return Valor::deTexto("F"); }
    Valor parametro(const QString &) const override { return Valor::deInteiro(7); }
};

QString avalia(const QString &f)
{
    Linha l;
    l.campos["t.nulo"] = Valor();
    l.campos["t.nome"] = Valor::deTexto("Ana");
    return rpt::avalia(*rpt::analisa(f), l).exibe();
}

} // namespace

TEST(Formula, EvaluatesTheLanguageTheTemplatesUse)
{
    // Some results are easy to break. Round(1.005, 2) gives 1,01 only with decimal arithmetic, as
    // the nearest double lies below 1.005. Mid counts from 1, so Mid('abcdef', 2, 3) is bcd. A
    // null field adds nothing to a text, yet it is not equal to ''. Any formula reads as F and any
    // parameter as 7, hence F7.
    const struct { const char *formula, *esperado; } casos[] = {
        {"Trim('  a ') + 'b'", "ab"},
        {"Mid('abcdef', 2, 3) & Left('xyz', 1)", "bcdx"},
        {"ToText(1234.5, 2)", "1.234,50"},
        {"0000000150.00 * 2", "300"},
        {"1 / 3", "0,33"},
        {"Round(1.005, 2)", "1,01"},
        {"Date(2024, 2, 29) + 1", "01/03/2024"},
        {"Time(cDateTime('05/01/2024 13:45:10'))", "13:45:10"},
        {"Year(cDateTime(2023, 12, 31, 00,00,00))", "2023"},
        {"IIf(1 > 2, 'a', 'b')", "b"},
        {"if 3 in [1, 2, 3] then 'sim' else 'nao'", "sim"},
        {"5 in 1 to 4", "Não"},
        {"'D''Avila'", "D'Avila"},
        {"Val('12abc') + ToNumber('0,5')", "12,50"},
        {"{T.nulo} + 'x'", "x"},
        {"{T.nulo} = ''", "Não"},
        {"IsNull({T.nulo}) and not IsNull({T.nome})", "Sim"},
        {"{@qualquer} + {?Pm-OS.num_os}", "F7"},
        {"InStr({T.nome}, 'na')", "2"},
        {"UpperCase({t.NOME})", "ANA"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(avalia(QString::fromUtf8(c.formula)), QString::fromUtf8(c.esperado)) << c.formula;
}

TEST(Formula, RejectsWhatItCannotReadWithThePosition)
{
    for (const char *f : {"{T.c} = ", "{T.c} == 1", "{Tc} = 1", "'aberto", "{T.c} = 1 and", "Mid('a', 1",
                          "{T.c} like 'a'", "{T.c}; DROP TABLE x", "{T.c-1} = 1", ""}) {
        try {
            rpt::analisa(f);
            ADD_FAILURE() << "accepted: " << f;
        } catch (const rpt::Erro &e) {
            EXPECT_TRUE(e.texto().startsWith(QString::fromUtf8("Fórmula inválida"))) << e.texto().toStdString();
        }
    }
    // Parsing and evaluation share each check below, so the refusal may come from either: an
    // unknown function, a division by zero, and a text compared with a number.
    Linha l;
    EXPECT_THROW(rpt::avalia(*rpt::analisa("Nada(1)"), l), rpt::Erro);
    EXPECT_THROW(rpt::avalia(*rpt::analisa("1 / 0"), l), rpt::Erro);
    EXPECT_THROW(rpt::avalia(*rpt::analisa("'a' > 1"), l), rpt::Erro);
}

TEST(Formula, FormatsNumbersAndDatesTheBrazilianWay)
{
    // Built from text, so the decimal value is exact: 2.675 must round to 2,68, where a double
    // would fall to 2,67. Masks use the comma for thousands and the point for decimals; the output
    // swaps them.
    const auto n = [](const char *t) { return Valor::deNumero(db::Dinheiro::deTexto(t)); };
    EXPECT_EQ(Valor::formata(n("1234567.891"), "#,##0.00"), "1.234.567,89");
    EXPECT_EQ(Valor::formata(n("42"), "00000"), "00042");
    EXPECT_EQ(Valor::formata(n("-5.5"), "R$ #,##0.00"), "R$ -5,50");
    EXPECT_EQ(Valor::formata(n("2.675"), "0.00"), "2,68");
    EXPECT_EQ(Valor::formata(n("7"), ""), "7");
    const Valor d = Valor::deData(QDateTime(QDate(2024, 1, 5), QTime(8, 3)));
    EXPECT_EQ(Valor::formata(d, ""), "05/01/2024 08:03:00");
    EXPECT_EQ(Valor::formata(d, "dd/MM/yyyy"), "05/01/2024");
    // Text in the database's timestamp form is taken as a date, and a time of midnight is not
    // shown.
    EXPECT_EQ(Valor::deBanco(QString("2024-01-05 00:00:00")).exibe(), "05/01/2024");
}

TEST(Formula, FormulaSlotsAndDataFilesAsTheWindowsWriteThem)
{
    Linha l;
    auto valor = [&](const char *slot) {
        // A slot is "name = formula". Unlike a formula parsed on its own, it may have nothing
        // after the equals sign, which gives an empty value, and may carry an undoubled apostrophe
        // inside the quotes, as in 'JOÃO D'AVILA'.
        auto [nome, expr] = rpt::leFormulaSlot(QString::fromUtf8(slot));
        return nome + "=" + rpt::avalia(*expr, l).exibe();
    };
    EXPECT_EQ(valor("Valor_a_pagar = 0000000150.00"), "Valor_a_pagar=150");
    EXPECT_EQ(valor("vNome_Proprietario = 'JOÃO D'AVILA'"), QString::fromUtf8("vNome_Proprietario=JOÃO D'AVILA"));
    EXPECT_EQ(valor("Periodo = ''"), "Periodo=");
    EXPECT_EQ(valor("vTipo_Rota_Leit = "), "vTipo_Rota_Leit=");
    EXPECT_THROW(rpt::leFormulaSlot("sem igual"), rpt::Erro);
    EXPECT_THROW(rpt::leFormulaSlot("x = 'a' + "), rpt::Erro);

    // The first part is the database and the last the table; an owner between them is dropped,
    // even when empty as in "REQUERIM..OS". A bare name has no database, and blanks give neither.
    const struct { const char *texto, *banco, *tabela; } arquivos[] = {
        {"CONTAS.DBO.TEMPORARIO2", "CONTAS", "TEMPORARIO2"}, {"REQUERIM..OS", "REQUERIM", "OS"},
        {"contas_x.Usuario", "contas_x", "Usuario"},        {"TEMPORARIO2", "", "TEMPORARIO2"}, {"  ", "", ""}};
    for (const auto &a : arquivos) {
        const rpt::ArquivoDados d = rpt::leArquivoDados(a.texto);
        EXPECT_EQ(d.banco, a.banco) << a.texto;
        EXPECT_EQ(d.tabela, a.tabela) << a.texto;
    }
}

// Reads an Interleaved 2 of 5 symbol back from its element widths.
static QString leBarras(const QVector<qreal> &w)
{
    // The index is the digit. Each has five elements, exactly two of them wide.
    static const char *padrao[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    auto digito = [](const QString &p) {
        for (int d = 0; d < 10; ++d)
            if (p == padrao[d])
                return QString::number(d);
        return QString("?");
    };
    // Seven widths are the four of the start and the three of the stop; less than that cannot hold
    // a symbol.
    if (w.size() < 7 || w.mid(0, 4) != QVector<qreal>({1, 1, 1, 1}) || w.mid(w.size() - 3) != QVector<qreal>({3, 1, 1}))
        return "?";
    QString out;
    // Ten widths carry two digits: the bars, at even offsets, spell the first and the spaces
    // between them the second. The bound keeps the stop pattern out.
    for (int i = 4; i + 10 <= w.size() - 3; i += 10) {
        QString b, s;
        for (int k = 0; k < 5; ++k) {
            b += w[i + 2 * k] > 1 ? 'W' : 'N';
            s += w[i + 2 * k + 1] > 1 ? 'W' : 'N';
        }
        out += digito(b) + digito(s);
    }
    return out;
}

TEST(Barras, Interleaved2of5RoundTripsAPaymentCode)
{
    const QString codigo = "83640000001123400820000000000000000000000001";
    const QVector<qreal> w = rpt::barrasI2de5(codigo);
    EXPECT_EQ(leBarras(w), codigo);
    qreal unidades = 0;
    for (qreal x : w)
        unidades += x;
    // Three narrow elements of 1 and two wide ones of 3 make 9 units a digit, so 4 + 44 * 9 + 5 =
    // 405.
    EXPECT_EQ(unidades, 405); // start 4, 44 digits of 9, stop 5
    // "12": bars from 1 (WNNNW), spaces from 2 (NWNNW), interleaved.
    EXPECT_EQ(rpt::barrasI2de5("12").mid(4, 10), QVector<qreal>({3, 1, 1, 3, 1, 1, 1, 1, 3, 3}));
    // Digits go in pairs, so an odd count gets a leading zero. Input with any other character
    // gives no bars at all, not a partial symbol.
    EXPECT_EQ(leBarras(rpt::barrasI2de5("123")), "0123");
    EXPECT_TRUE(rpt::barrasI2de5("12a4").isEmpty());
    EXPECT_TRUE(rpt::barrasI2de5("").isEmpty());
}

// Selection formulas run as bound SQL on both backends.
class FormulaSql : public BancoTeste {};

TEST_F(FormulaSql, SelectionFormulasSelectTheSameRowsOnBothBackends)
{
    // Each row serves an edge: 10.51 lies just above the 10.5 compared with, " c " needs Trim, and
    // row 4 has a null text.
    const struct { int op; const char *texto; const char *quando; const char *valor; } linhas[] = {
        {1, "a", "2023-12-31 23:59:59", "10.5"}, {2, "b", "2024-01-02 08:30:00", "10.51"},
        {3, " c ", "2024-02-15 13:00:00", "0"},  {4, nullptr, "2024-02-01 00:00:00", "100"}};
    for (const auto &l : linhas)
        contas().exec("INSERT INTO auditoria (Operacao, AltCad_Antigo, Data_operacao, Valor) VALUES (?, ?, ?, ?)",
                      {l.op, l.texto ? QVariant(QString(l.texto)) : QVariant(),
                       QDateTime::fromString(l.quando, "yyyy-MM-dd HH:mm:ss"), db::Dinheiro::deTexto(l.valor).paraBanco()});
    const bool lite = contas().backend() == db::Backend::SQLite;
    // Maps a formula's field to its SQL column. Throwing for another table is what makes the
    // {B.Operacao} formula below fail instead of reaching the database.
    rpt::ResolveCampo col = [](const QString &t, const QString &c) {
        if (t.toLower() != "a")
            throw rpt::Erro("tabela");
        return "a." + c;
    };
    Linha constantes;
    auto seleciona = [&](const char *f) {
        // Values travel in s.binds, apart from the SQL text, so both must go to the query
        // together.
        rpt::Sql s = rpt::paraSql(*rpt::analisa(QString::fromUtf8(f)), lite, col, constantes);
        QSet<int> out;
        for (const db::Row &r : contas().query("SELECT Operacao FROM auditoria a WHERE " + s.texto, s.binds))
            out << int(r.integer("Operacao"));
        return out;
    };
    // The time comparison ignores the day: 23:59:59 and 13:00:00 pass against noon of another
    // date. The quoted OR is one text that no row holds, so it selects nothing. {@f} and the
    // parameter are filled in from constantes, not from columns.
    const struct { const char *formula; QSet<int> esperado; } casos[] = {
        {"{A.Operacao} = 2", {2}},
        {"{A.AltCad_Antigo} = 'b' or {A.Operacao} >= 3", {2, 3, 4}},
        {"not ({A.Operacao} in [1, 2])", {3, 4}},
        {"{A.Operacao} in 2 to 3", {2, 3}},
        {"{A.Valor} > 10.5", {2, 4}},
        {"{A.Data_operacao} >= cDateTime(2024, 1, 2, 08,30,00)", {2, 3, 4}},
        {"{A.Data_operacao} = cDateTime('02/01/2024 08:30:00')", {2}},
        {"Date(Year({A.Data_operacao}), Month({A.Data_operacao}), 1) = cDateTime(2024, 2, 1, 00,00,00)", {3, 4}},
        {"Time(cdatetime({A.Data_operacao})) >= time('01/01/2000 12:00:00')", {1, 3}},
        {"IsNull({A.AltCad_Antigo})", {4}},
        {"Trim({A.AltCad_Antigo}) = 'c' and {?Pm-X.y} = 7", {3}},
        {"{A.AltCad_Antigo} = 'a'' OR ''1''=''1'", {}},
        {"{@f} = 'F' and {A.Operacao} <> 1 + 1", {1, 3, 4}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(seleciona(c.formula), c.esperado) << c.formula;
    // InStr evaluates in memory, but over a column it is refused in a selection.
    EXPECT_THROW(seleciona("InStr({A.AltCad_Antigo}, 'a') > 0"), rpt::Erro);
    EXPECT_THROW(seleciona("{B.Operacao} = 1"), rpt::Erro);
}

TEST(Formula, DeepNestingIsRefusedWithAShortMessage)
{
    // Depth is reached in five ways: parentheses, a long chain of +, repeated not, repeated minus
    // signs, and a function's argument. Each must end in an rpt::Erro rather than exhaust the
    // stack.
    const QString muitos = QString(50000, '(') + "1" + QString(50000, ')');
    const QString formulas[] = {muitos, "1" + QString("+1").repeated(50000), QString("not ").repeated(50000) + "true",
                                QString(50000, '-') + "1", "Trim(" + muitos + ")"};
    for (const QString &f : formulas) {
        try {
            rpt::analisa(f);
            ADD_FAILURE() << "accepted: " << f.left(20).toStdString();
        } catch (const rpt::Erro &e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8("níveis"))) << e.texto().left(300).toStdString();
            // The formulas run to tens of thousands of characters, so a message that quoted them
            // whole would fail here.
            EXPECT_LT(e.texto().size(), 400);
        }
    }
    // What the windows write nests far less.
    const QString fundo = QString(150, '(') + "2" + QString(150, ')') + " * 3";
    EXPECT_EQ(avalia(fundo), "6");
}

TEST(Formula, ATypedTextGoesIntoAFormulaAsExactlyThatText)
{
    for (const char *t : {"D'Avila", "a''b", "'", "''", "x' or 'a'='a", "x\"\" or \"\"a\"\"=\"\"a", "{T.nome}", ""}) {
        const QString texto = QString::fromUtf8(t);
        // The text must survive being quoted and parsed: {T.nome} stays those characters and is
        // not read as a field.
        EXPECT_EQ(avalia(rpt::textoFormula(texto)), texto) << t;
        // The tail proves that the literal ends where it should. If a quote in the text closed it
        // early or ran past its end, "or 1 = 1" would not be read as the condition that makes the
        // result Sim.
        EXPECT_EQ(avalia("{T.nome} = " + rpt::textoFormula(texto) + " or 1 = 1"), QString::fromUtf8("Sim")) << t;
    }
}

TEST_F(FormulaSql, CaseDivisionAndTypedQuotesSelectAlikeOnBothBackends)
{
    // The first two differ only in case, accents included, which SQLite's built-in UPPER and LOWER
    // do not fold by default. The others pair doubled quotes with single ones and must remain
    // different texts.
    const QString textos[] = {QString::fromUtf8("josé d'ávila"), QString::fromUtf8("JOSÉ D'ÁVILA"), "a''b", "a'b",
                              "x\"\" or \"\"a\"\"=\"\"a", "x\" or \"a\"=\"a"};
    for (int i = 0; i < 6; ++i)
        contas().exec("INSERT INTO auditoria (Operacao, AltCad_Antigo, Valor) VALUES (?, ?, ?)", {i + 1, textos[i], 10 * (i + 1)});
    const bool lite = contas().backend() == db::Backend::SQLite;
    rpt::ResolveCampo col = [](const QString &, const QString &c) { return "a." + c; };
    Linha constantes;
    auto seleciona = [&](const QString &f) {
        rpt::Sql s = rpt::paraSql(*rpt::analisa(f), lite, col, constantes);
        QSet<int> out;
        for (const db::Row &r : contas().query("SELECT Operacao FROM auditoria a WHERE " + s.texto, s.binds))
            out << int(r.integer("Operacao"));
        return out;
    };
    // Row 3 divides by zero in the fourth formula and is simply not selected; rows 1 and 2 give -5
    // and -20, so 4, 5 and 6 remain. In the last, 3 / 2 must be 1.5: whole-number division would
    // give 1 and select nothing.
    const struct { const char *formula; QSet<int> esperado; } casos[] = {
        {"UpperCase({A.AltCad_Antigo}) = 'JOSÉ D''ÁVILA'", {1, 2}},
        {"LowerCase({A.AltCad_Antigo}) = 'josé d''ávila'", {1, 2}},
        {"UpperCase({A.AltCad_Antigo}) = UpperCase('josé d''ávila')", {1, 2}},
        {"{A.Valor} / ({A.Operacao} - 3) > 0", {4, 5, 6}},
        {"{A.Operacao} / 2 = 1.5", {3}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(seleciona(QString::fromUtf8(c.formula)), c.esperado) << c.formula;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seleciona("{A.AltCad_Antigo} = " + rpt::textoFormula(textos[i])), QSet<int>({i + 1})) << textos[i].toStdString();
    // Here the divisor is zero without looking at any row, and the formula is refused with a
    // message instead of selecting nothing.
    try {
        seleciona("{A.Valor} / (2 - 2) > 1");
        ADD_FAILURE() << "divided by zero";
    } catch (const rpt::Erro &e) {
        EXPECT_TRUE(e.texto().contains(QString::fromUtf8("divisão por zero"))) << e.texto().toStdString();
    }
}
