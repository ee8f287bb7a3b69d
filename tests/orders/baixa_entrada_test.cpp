// What the clerk enters on a closing: dates and hours, the audit of changed
// columns, the services list and its pricing, the paving pieces, the map
// proposal and the nature change.

#include "baixa_teste.h"
#include "common/digitos.h"
#include "common/janelas.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_lacre.h"
#include "platform/db/reserva.h"
#include "requests/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace rq;
using namespace rqtest;

namespace {

// Expected list lines are fixed-width, so the tests spell each run of padding as a count instead
// of literal blanks that are hard to tell apart.
QString brancos(int n) { return QString(n, ' '); }

} // namespace

// HoraCompleta keeps the digits, fills them with zeros on the right to four and then checks the
// range. That is why "14" becomes 14:00, while "8" would be 80:00 and "930" would be 93:00, and
// both come back empty. HoraDaCaixa must agree with it, giving a null QTime wherever the text is
// refused.
TEST(HorasBaixa, HoursAreCompletedOnTheRightAndChecked)
{
    const std::vector<std::pair<QString, QString>> casos = {
        {"8", ""}, {"0930", "09:30"}, {"14", "14:00"}, {"930", ""}, {"2359", "23:59"}, {"09:30", "09:30"}, {"2400", ""}};
    for (const auto &[entrada, saida] : casos) {
        EXPECT_EQ(baixa::HoraCompleta(entrada), saida) << entrada.toStdString();
        EXPECT_EQ(baixa::HoraDaCaixa(entrada), saida.isEmpty() ? QTime() : QTime::fromString(saida, "HH:mm"))
            << entrada.toStdString();
    }
    // Text without digits and text with more than four digits are both refused. "1:2:3:4:5" holds
    // five digits, so the separators do not rescue it.
    for (const char *nada : {"", "  :  ", "12345", "1:2:3:4:5"})
        EXPECT_TRUE(baixa::HoraCompleta(nada).isEmpty() && !baixa::HoraDaCaixa(nada).isValid()) << nada;
    // The position of the colon does not count: " 1:5 " leaves the digits 1 and 5, read as 15
    // hours and not as 01:05.
    EXPECT_EQ(baixa::HoraCompleta(" 1:5 "), "15:00");
    // A date fills on the left, unlike an hour: the seven digits "1042024" are read as 01/04/2024.
    // Nine digits, a blank mask and days the calendar lacks, such as 31 February, give a null
    // QDate.
    const std::pair<QString, QDate> datas[] = {{"1042024", QDate(2024, 4, 1)}, {"01/04/2024", QDate(2024, 4, 1)},
                                               {"31022024", QDate()},         {"", QDate()},
                                               {"  /  /    ", QDate()},        {"010420245", QDate()},
                                               {"29/02/2024", QDate(2024, 2, 29)}};
    for (const auto &[entrada, data] : datas)
        EXPECT_EQ(baixa::DataDaCaixa(entrada), data) << entrada.toStdString();
}

// Each case carries the two dates, the two hours and the value of setting 30, which decides how
// strict the check is. An empty refusal text in the table means the hours must pass.
TEST(HorasBaixa, TheCommitsTimeCheck)
{
    struct Caso {
        QString de, hi, ate, ht, c30;
        QString recusa; // "" when it passes
        // Set when the check passes although the hours are blank. It tells the caller to fill them
        // in, as the window's own Verifica_HorasOS does with 00:00.
        bool zeros = false;
    };
    // The same-day refusal has a different text from the one for whole moments below, so the table
    // also shows which of the two comparisons stopped the entry.
    const QString mesmoDia = u8("A hora da início não pode ser maior que a de término. Verifique...!");
    const QString faltaHora = u8("É necessário digitar a hora de início e término da OS. Verifique...!");
    const QString momento = u8("Hora inicial maior que a Hora do término da O.S! ");
    // The first case crosses a month end: 22:00 on 31/03 comes before 06:00 on 01/04, although
    // both the hour and the day number are larger. Comparing hours alone, or dates as text, would
    // refuse it. Blank hours pass only under "NÃO"; with an empty setting or "S" they are
    // demanded, even when just the end hour is missing.
    const std::vector<Caso> casos = {
        {"31/03/2024", "22:00", "01/04/2024", "06:00", "SIM", ""},
        {"10/04/2024", "14:00", "10/04/2024", "08:00", "SIM", mesmoDia},
        {"10/04/2024", "", "10/04/2024", "", u8("NÃO"), "", true},
        {"10/04/2024", "", "10/04/2024", "", "", faltaHora},
        {"10/04/2024", "08:00", "10/04/2024", "", "S", faltaHora},
        // The day after ends earlier in the day than it began: only "SIM" compares the moments.
        {"01/04/2024", "05:00", "31/03/2024", "06:00", "S", ""},
        {"01/04/2024", "05:00", "31/03/2024", "06:00", "SIM", momento},
        // Moments that cannot be compared never pass.
        {"", "08:00", "10/04/2024", "09:00", "SIM",
         u8("Data ou hora de início e término da OS inválida. Verifique...!")},
    };
    for (const Caso &c : casos) {
        const baixa::ChecagemHoras r = baixa::Verifica_HorasOS(c.de, c.hi, c.ate, c.ht, c.c30);
        EXPECT_EQ(r.ok, c.recusa.isEmpty()) << c.de.toStdString() << " " << c.hi.toStdString() << " " << c.c30.toStdString();
        EXPECT_EQ(r.recusa.texto, c.recusa);
        EXPECT_EQ(r.preencheZeros, c.zeros);
        // Title, style and beep are compared only on a refusal, since a check that passes has no
        // message to show.
        if (!r.ok) {
            EXPECT_EQ(r.recusa.titulo, "Controle de Dados");
            EXPECT_EQ(r.recusa.estilo, caixa::Critico);
            EXPECT_TRUE(r.recusa.beep);
        }
    }
}

// A line is 72 characters: type and description in columns 0 to 28, quantity in 9 from 29, value
// in 10 from 38, instalment value in 10 from 48, ten blanks, and the code in the last 4. Other
// tests cut lines at these same offsets, so moving a column means changing them too.
TEST(LinhasBaixa, ServiceLinesAreLaidOutByPosition)
{
    // For an hour service the decimals of the quantity are minutes: 1.30 is 1 h 30 min and is
    // written 01:30. The long description is cut so that the quantity still begins at its column.
    const baixa::LinhaServico hora{"S", u8("MÃO DE OBRA DE ENCANADOR ESPECIALIZADO"), db::Dinheiro::deTexto("1.30"), true,
                                   db::Dinheiro::deTexto("90"), db::Dinheiro::deTexto("45"), 7};
    const QString l = baixa::EscreveLinhaServico(hora);
    EXPECT_EQ(l, u8("S - MÃO DE OBRA DE ENCANADOR") + brancos(5) + "01:30" + brancos(5) + "90,00" + brancos(5) + "45,00" +
                     brancos(10) + "0007");
    ASSERT_EQ(l.size(), 72);
    // Column 35 holds a colon in an hour quantity and a comma in a decimal one such as
    // "12.345,50", so this position tells the two kinds apart when a line is read back.
    EXPECT_EQ(l.mid(35, 1), ":");
    const baixa::LinhaServico lida = baixa::LeLinhaServico(l);
    EXPECT_TRUE(lida.hora);
    EXPECT_EQ(lida.qtde, hora.qtde);
    EXPECT_EQ(lida.codigo, 7);

    // Starts false so that the true expected below can only have come from the call.
    bool cabe = false;
    // The quantity and the value fill their columns completely, 9 and 10 characters, and so stand
    // together without a blank. Reading the line by splitting at blanks would join them; only the
    // offsets separate them.
    const baixa::LinhaServico mat{"M", "TUBO", db::Dinheiro::deTexto("12345.5"), false, db::Dinheiro::deTexto("999999.99"),
                                  db::Dinheiro::deTexto("1234.5"), 30};
    const QString m = baixa::EscreveLinhaServico(mat, &cabe);
    EXPECT_TRUE(cabe);
    EXPECT_EQ(m, "M - TUBO" + brancos(21) + "12.345,50" + "999.999,99" + "  1.234,50" + brancos(10) + "0030");
    EXPECT_EQ(baixa::LeLinhaServico(m).valor, mat.valor);
    EXPECT_EQ(baixa::LeLinhaServico(m).qtde, mat.qtde);

    // Wider than its column: it would be read back wrong.
    for (const baixa::LinhaServico &largo :
         {baixa::LinhaServico{"M", "TUBO", db::Dinheiro::deTexto("100000"), false, {}, {}, 30},
          baixa::LinhaServico{"M", "TUBO", db::Dinheiro::deTexto("1"), false, db::Dinheiro::deTexto("1000000"), {}, 30},
          baixa::LinhaServico{"S", "HORA", db::Dinheiro::deTexto("100.10"), true, {}, {}, 30}}) {
        // 100000 is written "100.000,00", ten characters for a column of nine, and 1000000 takes
        // twelve for a column of ten. An hour quantity of 100:10 is refused as well, having three
        // digits of hours where the layout shows two.
        baixa::EscreveLinhaServico(largo, &cabe);
        EXPECT_FALSE(cabe);
    }
}

// A paving line is 61 characters: the place padded to 7 and " - ", the floor type in 25, " - ",
// the first dimension in 10, " x " and the second in 10.
TEST(LinhasBaixa, PavingLinesAreLaidOutByPosition)
{
    const baixa::LinhaPavimento p{true, "ASFALTO", db::Dinheiro::deTexto("2"), db::Dinheiro::deTexto("1.5")};
    const QString l = baixa::EscreveLinhaPavimento(p);
    EXPECT_EQ(l, "RUA     - ASFALTO" + brancos(18) + " - " + brancos(6) + "2,00 x " + brancos(6) + "1,50");
    ASSERT_EQ(l.size(), 61);
    // This line is put together by hand, so reading is checked apart from writing. The place at
    // its start decides rua, and the area is the product of the dimensions: 1.000,00 x 0,50 gives
    // 500.
    const baixa::LinhaPavimento c = baixa::LeLinhaPavimento(u8("CALÇADA - PEDRA") + brancos(20) + " - " + brancos(2) +
                                                            "1.000,00 x " + brancos(6) + "0,50");
    EXPECT_FALSE(c.rua);
    EXPECT_EQ(c.dimensao1, db::Dinheiro::deTexto("1000"));
    EXPECT_EQ(baixa::AreaPavimento(c), db::Dinheiro::deTexto("500"));
    bool cabe = true;
    // 1000000 needs the twelve characters of "1.000.000,00" and the column has ten. The flag still
    // holds true from its declaration, so the call itself must clear it.
    baixa::EscreveLinhaPavimento({true, "X", db::Dinheiro::deTexto("1000000"), db::Dinheiro::deTexto("1")}, &cabe);
    EXPECT_FALSE(cabe);
}

TEST(NumerosBaixa, BrazilianNumbersAreReadAndWritten)
{
    // The point is only a thousands mark and the comma only a decimal one: "1.000" is one thousand
    // and "1.23" is refused, not read as 1,23. The upper limit comes from amounts kept as
    // ten-thousandths in 64 bits: 9223372036854775807 / 10000 is about 922337203685477.58, so
    // ...477 fits and ...478 does not.
    const std::vector<std::tuple<QString, bool, QString>> casos = {
        {"12,5", true, "12.5"}, {"1.234,56", true, "1234.56"}, {"1000", true, "1000"}, {"1.000", true, "1000"},
        {"abc", false, "0"},    {",5", true, "0.5"},           {"1,2,3", false, "0"},
        // Signs, blanks, a comma with no decimals, and thousands groups
        // that are not groups of three.
        {" -1.000,5 ", true, "-1000.5"}, {"+7", true, "7"},     {"12,", true, "12"},  {"-,25", true, "-0.25"},
        {"1.000.000", true, "1000000"},  {"1234.567", false, "0"}, {"1.23", false, "0"}, {"1.2345", false, "0"},
        {".5", false, "0"},              {"1..000", false, "0"}, {"1.000.", false, "0"}, {"", false, "0"},
        {"-", false, "0"},               {",", false, "0"},      {"+-1", false, "0"},   {"1,5a", false, "0"},
        {"0012,50", true, "12.5"},       {"1 000", false, "0"},  {",,5", false, "0"},   {"\u0661", false, "0"},
        // A fifth decimal rounds the fourth, away from zero.
        {"1,23455", true, "1.2346"},     {"-1,23455", true, "-1.2346"}, {"0,99995", true, "1"}, {"1,23454", true, "1.2345"},
        // Beyond what ten-thousandths of a 64-bit number hold.
        {"922337203685478", false, "0"}, {"99999999999999999999", false, "0"}, {"922337203685477", true, "922337203685477"}};
    for (const auto &[texto, ok, valor] : casos) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the test.
        bool lido = !ok;
        // A refused text must also return zero, which is what the "0" in those rows stands for.
        // Only the flag tells it from a typed zero.
        EXPECT_EQ(baixa::LeNumeroBr(texto, &lido), db::Dinheiro::deTexto(valor)) << texto.toStdString();
        EXPECT_EQ(lido, ok) << texto.toStdString();
    }
    EXPECT_EQ(baixa::NumeroBr(db::Dinheiro::deTexto("1234567.891")), "1.234.567,89");
    // The mask has thirteen places for eleven characters. They fill it from the right, so the two
    // places left over at the start become blanks. The audit key expected after a nature change
    // has this same shape.
    EXPECT_EQ(baixa::FormataArroba("12345678901", "@@@@@@.@@@@@@-@"), "  1234.567890-1");
}

// ---- with the databases and the window ----

class EntradaBaixa : public BaixaTeste {
public:
    // Registers a service with plain defaults: priced per unit, no hour conversion and no
    // percentages. Each test passes in mais only the columns it cares about.
    void servico(int cod, const QString &tipo, const QString &vl, const Campos &mais = {})
    {
        Campos c{{"cod_servico", cod},  {"nome_servico", QString("SERV %1").arg(cod)}, {"tipo", tipo},
                 {"vl_fixo", vl},       {"converte_hora", "N"}, {"perc_agua", "0"}, {"perc_esgo", "0"}};
        // A column already among the defaults is replaced in place and a new one is appended.
        // Appending without looking would name the same column twice in the insert.
        for (const auto &m : mais) {
            auto it = std::find_if(c.begin(), c.end(), [&](const auto &par) { return par.first == m.first; });
            if (it == c.end())
                c.push_back(m);
            else
                it->second = m.second;
        }
        insere(req(), "Servico", c);
    }
    // Adds an item as the window's own entry point does. An alterado of "0" stands for no typed
    // value, so the price comes from the register. The result is false when the entry is refused
    // for its width, but true for an unknown code that adds nothing.
    bool inclui(qint64 cod, const QString &qtde, const QString &alterado = "0")
    {
        return janela->Atualiza_Valores(u8("Inclusão"), cod, db::Dinheiro::deTexto(qtde), {}, {},
                                        db::Dinheiro::deTexto(alterado));
    }
    QStringList linhas() const
    {
        QStringList l;
        for (int i = 0; i < janela->LstServicos_e_Materiais->count(); ++i)
            l << janela->LstServicos_e_Materiais->item(i)->text();
        return l;
    }
    // Finds a line by the code in its last four characters. An empty string means the code is not
    // listed, which the removal tests rely on.
    QString linhaDe(qint64 cod) const
    {
        for (const QString &l : linhas())
            if (l.right(4).toInt() == cod)
                return l;
        return {};
    }
    // Makes the line both current and selected, since the remove button is tested against the
    // selection. An absent code leaves the list as it was.
    void seleciona(qint64 cod)
    {
        for (int i = 0; i < janela->LstServicos_e_Materiais->count(); ++i)
            if (janela->LstServicos_e_Materiais->item(i)->text().right(4).toInt() == cod) {
                janela->LstServicos_e_Materiais->setCurrentRow(i);
                janela->LstServicos_e_Materiais->item(i)->setSelected(true);
            }
    }
    // Counts audit rows in the accounts database. The filter is pasted into the statement as SQL,
    // so it has to be a complete condition; the default one counts the whole table.
    int auditorias(const QString &filtro = "1 = 1")
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE " + filtro).toInt();
    }
};

// With 10% off and two instalments, a value of 100 becomes 90 and then 45 per instalment. The line
// shows both 100,00 and 45,00; vTotalServicos adds up the full values and the total panel the
// instalments.
TEST_F(EntradaBaixa, ServicesArePricedPerUnitPerHourAndPerMetre)
{
    servico(10, "S", "100");
    servico(20, "S", "60", {{"converte_hora", "S"}});
    servico(30, "S", "10", {{"multiplica_por_metragem", "1"}});
    caixa::Roteiro roteiro;
    abre();
    janela->vTipoCobranca = 2;
    janela->vParcelas = 2;
    janela->vDesconto = db::Dinheiro::deTexto("10");

    ASSERT_TRUE(inclui(10, "1"));
    EXPECT_EQ(linhaDe(10).mid(38, 20), "    100,00     45,00");
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("100"));
    EXPECT_EQ(janela->PnlValorTotal->text(), "45,00");

    // 1 h 30 min at 60,00 an hour.
    ASSERT_TRUE(inclui(20, "1.30"));
    EXPECT_EQ(linhaDe(20).mid(29, 9), "    01:30");
    EXPECT_EQ(linhaDe(20).mid(38, 10), "     90,00");
    // (100 + 90) x 0.9 / 2 = 85.50: the panel adds the instalment values of both lines.
    EXPECT_EQ(janela->PnlValorTotal->text(), "85,50");

    // Per metre: no branch length prices it like any service; a length multiplies.
    ASSERT_TRUE(inclui(30, "2"));
    // 2 x 10 = 20 while the branch length is zero. A zero length must not be used as a factor, or
    // the service would cost nothing.
    EXPECT_EQ(linhaDe(30).mid(38, 10), "     20,00");
    janela->vExtensaoRamalAgua = db::Dinheiro::deTexto("3");
    ASSERT_TRUE(inclui(30, "2"));
    // 2 units x 10 x 3 metres = 60.
    EXPECT_EQ(linhaDe(30).mid(38, 10), "     60,00");
    EXPECT_EQ(linhas().size(), 3); // the same code replaces its line
    // 100 + 90 + 60. The 20 of the replaced line has to leave the total before its 60 goes in,
    // otherwise the sum would be 270.
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("250"));
    EXPECT_EQ(janela->PnlValorTotal->text(), "112,50");

    // A changed value replaces the price.
    ASSERT_TRUE(inclui(10, "1", "50"));
    EXPECT_EQ(linhaDe(10).mid(38, 10), "     50,00");
    // The typed 50 takes the place of the 100 in the total as well: 50 + 90 + 60 = 200.
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("200"));
    // None of these entries may bring up a message box.
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Fee lines of type "T" depend on the running totals: service 40 takes 10% of the services and
// service 41 takes 10% of the materials on top of its own price. They are added before the last
// items on purpose, so their values are right only if each later change prices them again.
TEST_F(EntradaBaixa, FeesFollowTheTotalsAfterEveryChange)
{
    servico(10, "S", "100");
    servico(11, "S", "40");
    servico(30, "M", "50");
    servico(40, "T", "0", {{"perc_agua", "10"}});
    servico(41, "T", "1", {{"perc_esgo", "10"}});
    caixa::Roteiro roteiro;
    abre();
    ASSERT_TRUE(inclui(10, "1"));
    ASSERT_TRUE(inclui(40, "1"));
    ASSERT_TRUE(inclui(41, "2"));
    ASSERT_TRUE(inclui(30, "2"));
    ASSERT_TRUE(inclui(11, "1"));
    // Both fee lines, next to each other, follow every addition.
    EXPECT_EQ(linhaDe(40).mid(38, 10), "     14,00");
    // 10% of the 100 in materials is 10, and 2 x 1 of its own price makes 12.
    EXPECT_EQ(linhaDe(41).mid(38, 10), "     12,00");
    // 140 + 100 + 14 + 12 = 266. A fee is not part of the base of another fee.
    EXPECT_EQ(janela->PnlValorTotal->text(), "266,00");

    // Removing a service takes its value off its total, the fee follows.
    seleciona(10);
    janela->CmdRemover_Click();
    EXPECT_TRUE(linhaDe(10).isEmpty());
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("40"));
    // With 40 left in services the fee drops to 4. The materials fee stays at 12, so the panel
    // shows 40 + 100 + 4 + 12 = 156.
    EXPECT_EQ(linhaDe(40).mid(38, 10), "      4,00");
    EXPECT_EQ(janela->PnlValorTotal->text(), "156,00");
    EXPECT_EQ(roteiro.quantas(), 0);

    // Nothing selected: the message, nothing changes.
    janela->LstServicos_e_Materiais->clearSelection();
    janela->CmdRemover_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhum serviço ou material selecionado. Verifique...!"));
    EXPECT_EQ(linhas().size(), 4);
}

// The removal has to work from what the line itself shows, because the register no longer has the
// service to price it by.
TEST_F(EntradaBaixa, ALineWhoseServiceWasDeletedCanStillBeRemoved)
{
    servico(10, "S", "100");
    servico(30, "M", "50");
    caixa::Roteiro roteiro;
    abre();
    ASSERT_TRUE(inclui(10, "1"));
    ASSERT_TRUE(inclui(30, "1"));
    req().exec("DELETE FROM Servico WHERE cod_servico = 10");
    // An unknown code adds nothing.
    ASSERT_TRUE(inclui(10, "1"));
    EXPECT_EQ(linhas().size(), 2);
    seleciona(10);
    janela->CmdRemover_Click();
    EXPECT_EQ(linhas().size(), 1);
    // The 100 taken off the total can only come from the line's own text at this point. The panel
    // keeps the 50 of the material.
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro());
    EXPECT_EQ(janela->PnlValorTotal->text(), "50,00");
}

TEST_F(EntradaBaixa, AnEntryTooWideForItsColumnIsRefusedAndChangesNothing)
{
    servico(30, "M", "50");
    servico(31, "M", "10");
    caixa::Roteiro roteiro;
    abre();
    // One line that fits goes in first, so that an unchanged list and unchanged totals can be told
    // from empty ones.
    ASSERT_TRUE(inclui(31, "1"));
    // The first pair overflows the quantity column and the second the value column through a typed
    // value. Both have to be refused before a line or a total is touched.
    for (const auto &[qtde, alterado] : std::vector<std::pair<QString, QString>>{{"100000", "0"}, {"1", "1000000"}}) {
        EXPECT_FALSE(inclui(30, qtde, alterado));
        EXPECT_EQ(roteiro.ultima().texto,
                  u8("Quantidade ou valor maior do que a lista de serviços e materiais comporta. Verifique...!"));
        EXPECT_EQ(linhas().size(), 1);
        EXPECT_EQ(janela->vTotalMateriais, db::Dinheiro::deTexto("10"));
        EXPECT_EQ(janela->PnlValorTotal->text(), "10,00");
    }
}

// The stored values differ from the register on purpose: 2 x 100 would be 200 and the order holds
// 180, with 90 per instalment. A load that priced the line again would show up here.
TEST_F(EntradaBaixa, TheLoadShowsTheStoredLinesAndTheValuesPopUpAddsMore)
{
    basico();
    servico(10, "S", "100");
    servico(30, "M", "50");
    insere(req(), "Orcamento",
           {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"cod_servico_e_outros", 10}, {"origem", 0},
            {"num_os", 12}, {"ano_os", kAno}, {"qtde", "2"}, {"valor", "180"}, {"valor_parcelado", "90"}});
    caixa::Roteiro roteiro;
    abre();
    // Before an order is loaded the add button only answers with a message.
    janela->CmdAdicionar_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("É necessário informar o número da OS. Verifique...!"));
    // The three literals join into one text of eleven digits: order number, year and check digit.
    buscaOS("000012" "2024" "3");
    // Stored values are shown as stored, not priced again.
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_EQ(linhaDe(10).mid(29, 29), "     2,00    180,00     90,00");
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("180"));
    EXPECT_EQ(janela->PnlValorTotal->text(), "90,00");

    const int antes = roteiro.quantas();
    janela->CmdAdicionar_Click();
    EXPECT_EQ(roteiro.quantas(), antes);
    // The 4 stands for the closing window as the caller of the values pop-up. The item is
    // delivered through that number, and the result says whether an open window took it.
    EXPECT_TRUE(requests::entregaValores(4, u8("Inclusão"), 30, db::Dinheiro::deTexto("1")));
    EXPECT_EQ(linhaDe(30).mid(38, 10), "     50,00");
    fecha();
    // A closed window takes no more items.
    EXPECT_FALSE(requests::entregaValores(4, u8("Inclusão"), 30, db::Dinheiro::deTexto("1")));
}

// The clerk's own path: the closing's add button opens the pop-up for this
// window, each line priced there (a typed value included) lands in the
// list, and the pop-up goes when the closing window closes.
TEST_F(EntradaBaixa, LinesPricedInTheValuesPopUpReachTheClosingWithTheirValue)
{
    basico();
    servico(10, "S", "100", {{"Situacao", "A"}});
    servico(20, "S", "60", {{"converte_hora", "S"}, {"Situacao", "A"}});
    caixa::Roteiro roteiro;
    requests::Registra();
    abre();
    buscaOS("000012" "2024" "3");
    janela->CmdAdicionar_Click();
    auto *pop = qobject_cast<FrmAdicionar_Valores *>(janelaAberta("FrmAdicionar_Valores"));
    // The pop-up is looked up by name and cast, so a null here stops the test before the pointer
    // is used.
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->vTipo, 4);
    EXPECT_TRUE(pop->TxtValor->isVisibleTo(pop));

    // Chooses a service on the pop-up's second page. Its list keeps the code in the four
    // characters from column 50, not at the end of the line as the closing's list does.
    auto escolhe = [&](qint64 cod) {
        pop->Tabela->setCurrentIndex(1);
        for (int i = 0; i < pop->LstServico->count(); ++i)
            if (pop->LstServico->item(i)->text().mid(50, 4).toInt() == cod)
                pop->LstServico->setCurrentRow(i);
    };
    // A value the clerk types replaces the register's price.
    escolhe(10);
    pop->TxtQtde->setText("2,00");
    pop->TxtQtde_LostFocus();
    // 2 x 100 from the register. The pop-up shows four decimals, while the line in the closing has
    // two.
    EXPECT_EQ(pop->TxtValor->text(), "200,0000");
    // Changing the value is a step of its own: the button is pressed first, then the new value is
    // typed over the 200.
    pop->CmdAlterarValor_Click();
    pop->TxtValor->setText("150,00");
    pop->CmdAdicionar_Click();
    EXPECT_EQ(linhaDe(10).mid(29, 19), "     2,00    150,00");
    // An hour service: 1 h 30 min at 60,00.
    escolhe(20);
    pop->MskQtde_Hora->setText("0130");
    // The leave handlers are called by hand because setting the text moves no focus. The pricing
    // for the typed hours belongs to this step and has to come before the add.
    pop->MskQtde_Hora_LostFocus();
    pop->CmdAdicionar_Click();
    EXPECT_EQ(linhaDe(20).mid(29, 19), "    01:30     90,00");
    // The typed 150 plus 1.5 x 60 = 90 for the hour service.
    EXPECT_EQ(janela->vTotalServicos, db::Dinheiro::deTexto("240"));
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.ultima().texto.toStdString();

    // Closing the window takes the pop-up it opened along.
    QPointer<QWidget> guarda(pop);
    fecha();
    // Qt keeps deleteLater requests as posted events. Sending them here carries the deletions out
    // at once, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarda.isNull() || !guarda->isVisible());
    // The number of the closing must have no caller left, or a later delivery would go to a window
    // that is gone.
    EXPECT_EQ(requests::chamadorValores(4), nullptr);
}

// A pop-up opened for another window stays when the closing window closes.
TEST_F(EntradaBaixa, ClosingTheWindowLeavesAnotherCallersPopUpOpen)
{
    caixa::Roteiro roteiro;
    requests::Registra();
    abre();
    // Opened under number 5, whereas the closing answers to 4. Closing its window may therefore
    // not take this one along.
    FrmAdicionar_Valores *pop = FrmAdicionar_Valores::Abre(5);
    QPointer<QWidget> guarda(pop);
    fecha();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletions have already run, so a surviving pointer proves that the pop-up was
    // not merely waiting to be deleted.
    ASSERT_FALSE(guarda.isNull());
    EXPECT_TRUE(pop->vvTelaAberta);
    // The test opened this pop-up itself, so it closes it and carries out the deletion before the
    // next test begins.
    pop->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Walks the paving boxes as a clerk would: leaving a box formats it, adding moves the boxes into a
// line and its area into the total, and removing takes both back.
TEST_F(EntradaBaixa, PavingPiecesAndTheirTotals)
{
    caixa::Roteiro roteiro;
    abre();
    janela->CmbLocal->setCurrentText("RUA");
    janela->TxtTipoPiso->setText("asfalto");
    janela->TxtTipoPiso_LostFocus();
    janela->TxtDimensao01->setText("2");
    janela->TxtDimensao02->setText("1,5");
    janela->TxtDimensao_LostFocus(janela->TxtDimensao02);
    EXPECT_EQ(janela->TxtDimensao02->text(), "1,50");
    janela->CmdAdicionarDim_Click();
    ASSERT_EQ(janela->LstDimensoes->count(), 1);
    EXPECT_EQ(janela->LstDimensoes->item(0)->text(),
              "RUA     - ASFALTO" + brancos(18) + " - " + brancos(6) + "2,00 x " + brancos(6) + "1,50");
    // 2,00 x 1,50 = 3,00, added to the street's own total.
    EXPECT_EQ(janela->TxtTotalRua->text(), "3,00");
    // Adding empties the dimensions and keeps the floor type, so several pieces of the same floor
    // can follow one another.
    EXPECT_TRUE(janela->TxtDimensao01->text().isEmpty());
    EXPECT_EQ(janela->TxtTipoPiso->text(), "ASFALTO");

    // A blank floor type adds nothing; a dimension that is no number is emptied.
    janela->TxtDimensao01->setText("abc");
    janela->TxtDimensao_LostFocus(janela->TxtDimensao01);
    EXPECT_TRUE(janela->TxtDimensao01->text().isEmpty());
    janela->TxtDimensao01->setText("1000");
    janela->TxtDimensao_LostFocus(janela->TxtDimensao01);
    EXPECT_EQ(janela->TxtDimensao01->text(), "1.000,00");
    janela->TxtDimensao02->setText("1");
    janela->TxtTipoPiso->clear();
    janela->CmdAdicionarDim_Click();
    EXPECT_EQ(janela->LstDimensoes->count(), 1);

    // The one line in the list is not selected after being added, so removing now is answered with
    // the message.
    janela->CmdRemoverDim_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhuma dimensão selecionada. Verifique...!"));
    janela->LstDimensoes->setCurrentRow(0);
    janela->CmdRemoverDim_Click();
    EXPECT_EQ(janela->LstDimensoes->count(), 0);
    // The total is worked back by the area of the removed line and ends as "0,00", not as an empty
    // box.
    EXPECT_EQ(janela->TxtTotalRua->text(), "0,00");

    // A dimension that does not fit its column is refused.
    janela->CmbLocal->setCurrentText(u8("CALÇADA"));
    janela->TxtTipoPiso->setText("PEDRA");
    // Twelve characters once formatted, for a column of ten. The entry is refused whole: no line
    // is added and the message tells why.
    janela->TxtDimensao01->setText("1.000.000");
    janela->TxtDimensao02->setText("1");
    janela->CmdAdicionarDim_Click();
    EXPECT_EQ(janela->LstDimensoes->count(), 0);
    EXPECT_EQ(roteiro.ultima().texto, u8("Dimensão maior do que a lista de pavimentos comporta. Verifique...!"));
}

// A proposal takes zone, route and lot from a neighbour on the same street, preferring house
// numbers of the same parity, and then the first free sequence number after that neighbour's.
TEST_F(EntradaBaixa, TheMapIsProposedFromTheNeighbours)
{
    // The lot equals the user's code, so the lot in a proposal tells which neighbour it was taken
    // from.
    auto vizinho = [&](int cod, const QString &num, int seq, int rua = 7) {
        usuario(cod, {{"end_imo", rua}, {"num_imo", num}, {"quadrante_zona", "A"}, {"sub_quadrante_rota", 3},
                      {"setor", 1}, {"quadra", 2}, {"lote", cod}, {"sequencia", seq}});
    };
    vizinho(1, "3", 40);
    vizinho(2, "11", 41);
    vizinho(3, "21", 44);
    vizinho(4, "S/N", 90); // not a number: passed over, the load does not fail
    vizinho(5, "8", 70);

    struct Caso {
        QString numero;
        int lote, sequencia;
    };
    // Number 15 follows house 11, sequence 41, and gets 42. Number 1 follows house 3, sequence 40;
    // 41 is taken by house 11, so it gets 42 too. Numbers 2 and 10 both follow the only even
    // house, 8, and get 71, although house 11 stands closer to 10.
    for (const Caso &c : std::vector<Caso>{{"15", 2, 42}, {"1", 1, 42}, {"2", 5, 71}, {"10", 5, 71}}) {
        const baixa::PropostaMapa p = baixa::PropoeMapa(contas(), 7, c.numero);
        EXPECT_TRUE(p.temLigacao);
        EXPECT_EQ(p.zona, "A");
        EXPECT_EQ(p.rota, 3);
        EXPECT_EQ(p.lote, c.lote) << c.numero.toStdString();
        EXPECT_EQ(p.sequencia, c.sequencia) << c.numero.toStdString();
    }
    // Only odd neighbours: the other parity decides.
    vizinho(6, "5", 42, 8);
    vizinho(7, "9", 43, 8);
    const baixa::PropostaMapa par = baixa::PropoeMapa(contas(), 8, "2");
    EXPECT_EQ(par.lote, 6);
    // 43 and 44 are taken on the route: the first free one.
    EXPECT_EQ(par.sequencia, 45);

    // Through the window: the boxes take the proposal, or stay as they were.
    basico({}, {{"end_servico", 7}, {"end_num_servico", 15}});
    caixa::Roteiro roteiro;
    abre();
    // No order is loaded here, so the request row that the window reads the address from is set
    // directly.
    janela->rsRequerimento = req().query("SELECT * FROM Requerimento").front();
    janela->BuscaPrevMapaCad();
    EXPECT_EQ(janela->Txtquadrante_zona->text(), "A");
    EXPECT_EQ(janela->Msksub_quadrante_rota->text(), "03");
    // Number 15 follows house 11 again, but 42 and 43 now belong to street 8 and 44 to house 21,
    // which leaves 45.
    EXPECT_EQ(janela->MskSequencia->text(), "0045");
    EXPECT_EQ(roteiro.quantas(), 0);
    // No connection exists on street 99. The message appears and the boxes keep the earlier
    // proposal.
    req().exec("UPDATE Requerimento SET end_servico = 99");
    janela->rsRequerimento = req().query("SELECT * FROM Requerimento").front();
    janela->BuscaPrevMapaCad();
    EXPECT_EQ(roteiro.ultima().texto, u8("Atenção...! Não será possível sugerir um mapa cadastral devido a "
                                         "inexistência de alguma ligação no endereço indicado."));
    EXPECT_EQ(janela->MskSequencia->text(), "0045");
}

// The change goes through a typed confirmation, then moves the request's type, the nature of its
// orders and the audit together. The steps build on one another: the second change starts from the
// type the first one left.
TEST_F(EntradaBaixa, TheNatureChangeIsConfirmedAuditedAndWrittenAtOnce)
{
    basico({{"Descricao", "LIGACAO DE AGUA"}, {"tipo", 1}, {"situacao", "A"}}, {{"Cod_ligacao", 77}});
    // A second order of the same request, with another nature text, to show that the change
    // reaches the request's other orders too.
    os(13, 100, {{"natureza", "OUTRA"}});
    tipo(2, {{"Descricao", "CORTE D'AGUA"}, {"tipo", 2}, {"situacao", "A"}});
    tipo(3, {{"Descricao", "VISTORIA"}, {"tipo", 0}, {"situacao", "A"}});
    tipo(4, {{"Descricao", "INATIVO"}, {"situacao", "I"}});
    r("CONTROLE", 14, "S");
    caixa::Roteiro roteiro;
    abre();
    buscaOS("000012" "2024" "3");
    ASSERT_FALSE(janela->TxtTipo_Requerimento->text().isEmpty());
    janela->CmdAlteraNat_Click();
    // The second click checks that the list is filled afresh and not added to.
    janela->CmdAlteraNat_Click();
    EXPECT_EQ(janela->CmbNaturezas->count(), 3); // active types, each once
    EXPECT_FALSE(janela->Painel_AlteraNatReq->isHidden());

    // The answer is queued before the click, because the click is what asks for the word and reads
    // the answer.
    auto escolhe = [&](const QString &d, const QString &palavra) {
        janela->CmbNaturezas->setCurrentIndex(janela->CmbNaturezas->findText(d));
        roteiro.respondeTexto(palavra);
        janela->cmdConfAlteraNat_Click();
    };
    // Anything but the word cancels.
    escolhe(u8("CORTE D'AGUA"), u8("NÃO"));
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 1);
    EXPECT_EQ(auditorias(), 0);

    // The word is accepted in lower case too.
    escolhe(u8("CORTE D'AGUA"), "prosseguir");
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 2);
    // The type replaced is kept in its own column.
    EXPECT_EQ(req().scalar("SELECT tipo_requerimentoAnt FROM Requerimento").toInt(), 1);
    // Orders 12 and 13 both take the new nature, whatever text they had before.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS WHERE natureza = ?", {u8("CORTE D'AGUA")}).toInt(), 2);
    // The key is the order's eleven digits, 00001220243, set from the right into a mask of
    // thirteen places. This gives the two leading blanks and puts the point inside the order
    // number.
    EXPECT_EQ(auditorias("Operacao = 9 AND Cod_Ligacao = 77 AND Auditoria = '  0000.122024-3'"), 2);
    EXPECT_EQ(auditorias("Operacao = 0 AND AltCad_CampoModif = 'OS.natureza' AND AltCad_Antigo = 'LIGACAO DE AGUA'"), 1);
    EXPECT_EQ(janela->TxtTipo_Requerimento->text(), u8("CORTE D'AGUA"));
    EXPECT_TRUE(janela->Painel_AlteraNatReq->isHidden());

    // A second change keeps the first type.
    janela->CmdAlteraNat_Click();
    escolhe("VISTORIA", "PROSSEGUIR");
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 3);
    // Still 1 and not 2: the column remembers the type the request began with, not the one just
    // before.
    EXPECT_EQ(req().scalar("SELECT tipo_requerimentoAnt FROM Requerimento").toInt(), 1);
    EXPECT_EQ(auditorias("Operacao = 6"), 1);
    // Five rows over the two completed changes. The cancelled attempt added none.
    EXPECT_EQ(auditorias(), 5);

    // A type removed meanwhile stops without change.
    janela->CmdAlteraNat_Click();
    janela->CmbNaturezas->setCurrentIndex(janela->CmbNaturezas->findText("LIGACAO DE AGUA"));
    // The type disappears after it was chosen in the list, so the confirmation has to look it up
    // again and not trust the list. The right word is given, so the missing type is what stops the
    // change.
    req().exec("DELETE FROM Tipo_Requerimento WHERE Cod_requerimento = 1");
    roteiro.respondeTexto("PROSSEGUIR");
    janela->cmdConfAlteraNat_Click();
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 3);
    EXPECT_EQ(auditorias(), 5);

    // Split natures cannot be changed.
    janela->vOSDivideNatureza = "X";
    janela->CmdAlteraNat_Click();
    EXPECT_EQ(roteiro.ultima().texto,
              u8("Este requerimento utiliza divisão de natureza. Neste caso não é permitido realizar alteração!"));
}

// The change decides from the request re-read under lock: a clerk of
// another workstation holding it keeps the change out, with nothing
// written, until the hold is gone.
TEST_F(EntradaBaixa, TheNatureChangeWaitsForAnotherWorkstationsHoldOnTheRequest)
{
    basico({{"Descricao", "LIGACAO DE AGUA"}, {"tipo", 1}, {"situacao", "A"}}, {{"Cod_ligacao", 77}});
    tipo(2, {{"Descricao", "CORTE D'AGUA"}, {"tipo", 2}, {"situacao", "A"}});
    // A second station has connections of its own, so its hold is met the way another clerk's
    // would be.
    rqtest::SegundaEstacao outra(params);
    // Declared after the station, so it is destroyed before the connection it holds through.
    auto dela = std::make_unique<db::Reserva>(outra.req());
    ASSERT_TRUE(dela->segura("Requerimento", "num_requerimento = 100"));
    // The reference is read back from the stored row because the request is identified by its
    // number together with this value.
    const QString ref = req().scalar("SELECT data_ref_requerimento FROM Requerimento").toString();
    try {
        baixa::AlteraNatureza(u8("CORTE D'AGUA"), 100, ref, "LIGACAO DE AGUA", "000012.2024-3", "FrmOS_Baixa");
        // Reached only if the change went through in spite of the hold.
        ADD_FAILURE() << "the hold was not honoured";
    } catch (const db::Error &e) {
        // The caller can tell a held request from other database errors by its kind, and the text
        // names the station that holds it.
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
        EXPECT_TRUE(e.description().contains("ESTACAO2")) << e.what();
    }
    // The failed attempt must leave no transaction open on this connection, or the checks and the
    // retry below would run inside it.
    EXPECT_EQ(req().transactionDepth(), 0);
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 1);
    EXPECT_EQ(auditorias(), 0);
    dela->libera();
    // The same call with the same arguments now succeeds, so the hold alone was what kept it out.
    EXPECT_EQ(baixa::AlteraNatureza(u8("CORTE D'AGUA"), 100, ref, "LIGACAO DE AGUA", "000012.2024-3", "FrmOS_Baixa")
                  .resultado,
              baixa::AlteracaoNatureza::Alterada);
    EXPECT_EQ(req().scalar("SELECT tipo_requerimento FROM Requerimento").toInt(), 2);
}

// Works on the real boxes, where leaving one may format it, empty it, ask a question or show a
// message. The rules behind the dates and hours are checked without the window in the DatasBaixa
// and HorasBaixa tests.
TEST_F(EntradaBaixa, DatesHoursAndReservoirAreCheckedOnLeaving)
{
    caixa::Roteiro roteiro;
    abre();
    // The window compares with the real current date, so the dates here are counted from it and
    // not written out.
    const QDate hoje = QDate::currentDate();
    // Ten days back is the last day accepted without a question. The eleventh, below, asks.
    janela->MskData_OS_Executado->setText(hoje.addDays(-10).toString("ddMMyyyy"));
    janela->MskData_OS_Executado_LostFocus();
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(janela->MskData_OS_Executado->text(), hoje.addDays(-10).toString("dd/MM/yyyy"));

    roteiro.responde(caixa::No);
    janela->MskData_OS_Executado->setText(hoje.addDays(-11).toString("ddMMyyyy"));
    janela->MskData_OS_Executado_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("Já se passaram 11 dias da execução.\r\n\r\nA data ") +
                                          hoje.addDays(-11).toString("dd/MM/yyyy") + u8(" está correta?"));
    // A "No" leaves the date in the box for the clerk to correct. Only a refused date is emptied.
    EXPECT_FALSE(janela->MskData_OS_Executado->text().isEmpty());

    janela->MskData_OS_Executado->setText(hoje.addDays(1).toString("ddMMyyyy"));
    janela->MskData_OS_Executado_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("Data MAIOR que a atual. Verifique...!"));
    EXPECT_TRUE(janela->MskData_OS_Executado->text().isEmpty());

    // Today becomes the execution date, so yesterday as the end date falls before it.
    janela->MskData_OS_Executado->setText(hoje.toString("ddMMyyyy"));
    janela->MskData_OS_Executado_LostFocus();
    janela->MskData_OS_Termino->setText(hoje.addDays(-1).toString("ddMMyyyy"));
    janela->MskData_OS_Termino_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("Data MENOR que a data inicial. Verifique...!"));
    EXPECT_TRUE(janela->MskData_OS_Termino->text().isEmpty());

    // "9" is filled on the right to 90:00, which is no hour, so the box is emptied.
    janela->mskHoraInicio->setText("9");
    janela->mskHoraInicio_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("Hora inválida!"));
    EXPECT_TRUE(janela->mskHoraInicio->text().isEmpty());
    janela->mskHoraInicio->setText("14");
    janela->mskHoraInicio_LostFocus();
    EXPECT_EQ(janela->mskHoraInicio->text(), "14:00");

    // Without the reservoir register only the range is checked.
    janela->Mskreservatorio->setText("40000");
    janela->Mskreservatorio_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("O valor máximo permitido é 32000."));
    EXPECT_TRUE(janela->Mskreservatorio->text().isEmpty());
    janela->Mskreservatorio->setText("12");
    janela->Mskreservatorio_LostFocus();
    EXPECT_EQ(janela->Mskreservatorio->text(), "00012");
    // With a register the limit of 32000 no longer applies: 40000 passes because it is registered,
    // and the small number 41 is refused because it is not.
    janela->vTemReservatorios = true;
    insere(contas(), "Reservatorio", {{"reservatorio", 40000}});
    janela->Mskreservatorio->setText("40000");
    janela->Mskreservatorio_LostFocus();
    EXPECT_EQ(janela->Mskreservatorio->text(), "40000");
    janela->Mskreservatorio->setText("41");
    janela->Mskreservatorio_LostFocus();
    EXPECT_EQ(roteiro.ultima().texto, u8("Reservatório não cadastrado. Verifique...!"));

    // Observations are upper-cased; only "NÃO" opens the impediment list.
    janela->TxtObservacao->setText(u8("cano rompido na calçada"));
    janela->txtObservacao_LostFocus();
    EXPECT_EQ(janela->TxtObservacao->text(), u8("CANO ROMPIDO NA CALÇADA"));
    for (const auto &[texto, aberto] : std::vector<std::pair<QString, bool>>{{u8("NÃO"), true}, {"SIM", false}}) {
        janela->CmbDeferimento->setCurrentText(texto);
        janela->CmbDeferimento_Click();
        EXPECT_EQ(janela->Cmbimpedimentos->isEnabled(), aberto);
    }

    // The commit's check with setting 30 "NÃO" fills the hours.
    r("CONTROLE", 30, u8("NÃO"));
    janela->mskHoraInicio->clear();
    janela->mskHoraTermino->clear();
    // Blank hours pass under this setting, and the window then writes 00:00 into the box instead
    // of leaving it empty.
    EXPECT_TRUE(janela->Verifica_HorasOS());
    EXPECT_EQ(janela->mskHoraInicio->text(), "00:00");
}

// A refusal names an impediment of the order (0) or of both (2); a
// cut-only one (1) belongs to the cut orders and stays out of the list.
TEST_F(EntradaBaixa, TheImpedimentListLeavesOutCutOnlyImpediments)
{
    // Code and type are tied together as 40 + type, so the codes found in the list tell which
    // types were let in. The rows go in before the window opens, which is when the list is filled.
    for (int tipo : {0, 1, 2})
        insere(req(), "impedimento",
               {{"CodImpedimento", 40 + tipo}, {"Descricao", QString("IMPEDIMENTO TIPO %1").arg(tipo)}, {"Tipo", tipo}});
    caixa::Roteiro roteiro;
    abre();
    QList<int> codigos;
    for (int i = 0; i < janela->Cmbimpedimentos->count(); ++i)
        codigos << janela->Cmbimpedimentos->itemData(i).toInt();
    EXPECT_TRUE(codigos.contains(40));
    EXPECT_TRUE(codigos.contains(42));
    EXPECT_FALSE(codigos.contains(41));
}

// Each box has its own width for the zeros on the left: three for people and household units, four
// for the sequence, two for the sector. An empty box stays empty, since zeros would turn a missing
// answer into a zero.
TEST_F(EntradaBaixa, PropertyBoxesArePaddedUpperCasedAndFormatted)
{
    caixa::Roteiro roteiro;
    abre();
    const std::vector<std::tuple<QLineEdit *, QString, QString>> casos = {
        {janela->MskEconomia_domiciliar, "7", "007"}, {janela->MskSequencia, "12", "0012"},
        {janela->Msksetor, "7", "07"}, {janela->MskNumPessoas, "7", "007"}, {janela->msktipo_out, "", ""}};
    for (const auto &[caixa, digitado, esperado] : casos) {
        caixa->setText(digitado);
        janela->caixaDigitos_LostFocus(caixa);
        EXPECT_EQ(caixa->text(), esperado) << caixa->objectName().toStdString();
    }
    janela->Txtsub_quadra->setText("b");
    janela->caixaTexto_LostFocus(janela->Txtsub_quadra);
    EXPECT_EQ(janela->Txtsub_quadra->text(), "B");
    janela->TxtTestada->setText("12,5");
    janela->TxtTestada_LostFocus(janela->TxtTestada);
    EXPECT_EQ(janela->TxtTestada->text(), "12,50");
    janela->TxtTestada2->setText("abc");
    janela->TxtTestada_LostFocus(janela->TxtTestada2);
    EXPECT_EQ(roteiro.ultima().texto, u8("Valor inválido...!"));
    EXPECT_TRUE(janela->TxtTestada2->text().isEmpty());
    // The agreement picker finds the agreement list by the name it looks for.
    EXPECT_EQ(janela->findChild<QComboBox *>("cmbConvenio"), janela->CmbConvenio);
}

// EQUIPE has a row for each member of a team, and cod_membro_exec names the member who runs it.
// Team 2 has two rows and has to appear once; team 3 is inactive and stays out of the team list.
TEST_F(EntradaBaixa, TeamsOrMembersFillTheExecutorsList)
{
    insere(req(), "equipe_membro", {{"cod_membro", 5}, {"nome", "ANA"}, {"situacao", "A"}});
    insere(req(), "equipe_membro", {{"cod_membro", 6}, {"nome", "BETO"}, {"situacao", "A"}});
    insere(req(), "EQUIPE", {{"cod_equipe", 2}, {"cod_membro", 5}, {"cod_membro_exec", 5}, {"descricao", "REDE"},
                             {"situacao", "A"}});
    insere(req(), "EQUIPE", {{"cod_equipe", 2}, {"cod_membro", 6}, {"cod_membro_exec", 5}, {"descricao", "REDE"},
                             {"situacao", "A"}});
    insere(req(), "EQUIPE", {{"cod_equipe", 3}, {"cod_membro", 6}, {"cod_membro_exec", 6}, {"descricao", "VELHA"},
                             {"situacao", "I"}});
    r("OSBAIXA", 2, "S");
    caixa::Roteiro roteiro;
    abre();
    ASSERT_EQ(janela->LstEquipeExec->count(), 1);
    // The code stands behind a hundred blanks, out of the clerk's sight, and codigoItem reads it
    // back from the item.
    EXPECT_EQ(janela->LstEquipeExec->item(0)->text(), "REDE" + brancos(100) + "002");
    EXPECT_EQ(janela->Label1_3->text(), "Equipe:");
    // Checking the option is enough to change the label and fill the list again.
    janela->OptPorEquipeMembro->setChecked(true);
    EXPECT_EQ(janela->Label1_3->text(), "Membro/equipe:");
    // Members who run some team, active ones or not.
    ASSERT_EQ(janela->LstEquipeExec->count(), 2);
    EXPECT_EQ(FrmOS_Baixa::codigoItem(janela->LstEquipeExec->item(0)), 5);
    EXPECT_EQ(janela->LstEquipeExec->item(1)->text(), "BETO" + brancos(100) + "006");
}

// Only observacao may give an audit row. duracao arrives with its old value, lacreHD arrives null
// over a stored "L1", and num_hidrometro was not among the values given to this order; none of
// these is recorded.
TEST_F(EntradaBaixa, OnlyChangedColumnsOfTheOrderAreAudited)
{
    basico({}, {{"Cod_ligacao", 55}}, {{"observacao", "ANTES"}, {"duracao", "1H"}, {"lacreHD", "L1"}});
    caixa::Roteiro roteiro;
    abre();
    buscaOS("000012" "2024" "3");
    const QMap<QString, QVariant> novos = {{"observacao", "DEPOIS"}, {"duracao", "1H"}, {"lacreHD", QVariant()},
                                           {"num_hidrometro", "X1"}};
    // Written through the connection that holds the commit's transaction, on either one.
    for (db::Connection *c : {&req(), &contas()}) {
        // The pass before has committed its row, so the table is emptied for the count to start
        // from zero on each connection.
        contas().exec("DELETE FROM auditoria");
        db::Transaction t(*c);
        // The result is the number of columns recorded, and it has to match the rows found after
        // the commit.
        EXPECT_EQ(janela->Checa_Modificacoes(*c, novos), 1);
        t.commit();
        const db::Rows a = contas().query("SELECT * FROM auditoria");
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a.front().text("AltCad_CampoModif"), "observacao");
        EXPECT_EQ(a.front().text("AltCad_Antigo"), "ANTES");
        EXPECT_EQ(a.front().text("AltCad_Novo"), "DEPOIS");
        EXPECT_EQ(a.front().integer("Operacao"), 312);
        EXPECT_EQ(a.front().integer("Cod_Ligacao"), 55);
        EXPECT_EQ(a.front().text("Auditoria"), "000012.2024-3");
    }
    db::Transaction t(req());
    // Handing in the value the order already has counts as no change.
    EXPECT_EQ(janela->Checa_Modificacoes(req(), {{"observacao", "ANTES"}}), 0);
}

TEST_F(EntradaBaixa, EnterMovesAlongTheChainWhenTheSettingIsOn)
{
    // The setting is stored before the window opens.
    r("CONTROLE", 33, "SIM");
    caixa::Roteiro roteiro;
    abre();
    janela->show();
    QApplication::setActiveWindow(janela->window());
    // Focus moves only inside an active window, so without this wait the steps below could fail
    // for reasons outside the chain.
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela->window()));
    janela->MskData_OS_Executado->setFocus(Qt::OtherFocusReason);
    // These are samples and not the full chain, so each step sets the focus itself instead of
    // going on from the one before.
    const std::vector<std::pair<QWidget *, QWidget *>> passos = {
        {janela->MskData_OS_Executado, janela->mskHoraInicio},
        {janela->mskHoraInicio, janela->MskData_OS_Termino},
        {janela->TxtDuracao, janela->CmbVeiculo},
        {janela->MskEconomia_Outros, janela->MskTipo_Outros},
        {janela->MskTipo_Outros, janela->CmdAtualizar}};
    // A disabled widget takes no focus, so the last step of the chain needs the button enabled.
    janela->CmdAtualizar->setEnabled(true);
    for (const auto &[de, para] : passos) {
        de->setFocus(Qt::OtherFocusReason);
        // The release of the key is what is sent, since that is the event the window acts on.
        QTest::keyRelease(de, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), para) << de->objectName().toStdString();
    }
    // Delete clears a choice.
    janela->CmbDeferimento->setCurrentIndex(1);
    QTest::keyRelease(janela->CmbDeferimento, Qt::Key_Delete);
    EXPECT_EQ(janela->CmbDeferimento->currentIndex(), -1);
}

// Today is passed in as a fixed date, which makes the day limits exact. A refusal, the wish to
// move the focus and the two questions come back as data for the window to act on, so no message
// box is needed here.
TEST(DatasBaixa, TheExecutionAndEndDatesAreCheckedAgainstTodayAndTheDateBefore)
{
    const QDate hoje(2024, 4, 20);
    const QString maior = u8("Data MAIOR que a atual. Verifique...!");
    const QString invalida = u8("Data inválida...!");
    struct Caso {
        QString texto, antes; // the box and the date it follows (the issue, or the execution)
        QDate data;           // accepted
        QString recusa;
        bool foca;
        bool dias, anterior; // the two questions of an execution date
    };
    // With today at 20/04, 10/04 is ten days back and asks nothing, while 09/04 is eleven and
    // asks. 01/04 against an issue on 02/04 raises both questions, and 15/04 against 16/04 only
    // the second. A blank mask counts as no issue date. An empty box is neither accepted as a date
    // nor refused.
    const std::vector<Caso> execucao = {
        {"", "", {}, "", false, false, false},
        {"31022024", "", {}, invalida, false, false, false},
        {"21042024", "", {}, maior, true, false, false},
        {"20042024", "01042024", hoje, "", false, false, false},
        {"10042024", "", QDate(2024, 4, 10), "", false, false, false},
        // Ten days back is still recent; eleven asks, and so does a date before the issue.
        {"09042024", "", QDate(2024, 4, 9), "", false, true, false},
        {"01042024", "02/04/2024", QDate(2024, 4, 1), "", false, true, true},
        {"15042024", "16042024", QDate(2024, 4, 15), "", false, false, true},
        {"15042024", "  /  /    ", QDate(2024, 4, 15), "", false, false, false},
    };
    for (const Caso &c : execucao) {
        const baixa::DataConferida r = baixa::ConfereDataExecucao(c.texto, c.antes, hoje);
        EXPECT_EQ(r.data, c.data) << c.texto.toStdString();
        EXPECT_EQ(r.recusa.texto, c.recusa) << c.texto.toStdString();
        // A future date brings the focus back to its box, while a date that does not exist is
        // refused without asking for it.
        EXPECT_EQ(r.focaRecusa, c.foca) << c.texto.toStdString();
        EXPECT_EQ(!r.perguntaDias.isEmpty(), c.dias) << c.texto.toStdString();
        EXPECT_EQ(!r.perguntaAntes.isEmpty(), c.anterior) << c.texto.toStdString();
    }
    // From 01/04 to 20/04 there are 19 days, and the question repeats the date in full although it
    // was typed as digits alone.
    EXPECT_EQ(baixa::ConfereDataExecucao("01042024", "", hoje).perguntaDias,
              u8("Já se passaram 19 dias da execução.\r\n\r\nA data 01/04/2024 está correta?"));

    const QString menor = u8("Data MENOR que a data inicial. Verifique...!");
    // An end on the same day as the execution is accepted. Without an execution date only the
    // limit of today remains.
    const std::vector<Caso> termino = {
        {"", "10042024", {}, "", false, false, false},
        {"32042024", "10042024", {}, invalida, false, false, false},
        {"21042024", "10042024", {}, maior, true, false, false},
        {"09042024", "10042024", {}, menor, true, false, false},
        {"10042024", "10042024", QDate(2024, 4, 10), "", true, false, false},
        {"09042024", "", QDate(2024, 4, 9), "", true, false, false},
    };
    for (const Caso &c : termino) {
        const baixa::DataConferida r = baixa::ConfereDataTermino(c.texto, c.antes, hoje);
        EXPECT_EQ(r.data, c.data) << c.texto.toStdString();
        EXPECT_EQ(r.recusa.texto, c.recusa) << c.texto.toStdString();
        // The focus flag has a meaning only together with a refusal, so the accepted rows are not
        // compared on it.
        EXPECT_TRUE(r.recusa.vazio() || r.focaRecusa == c.foca) << c.texto.toStdString();
        // An end date is accepted or refused outright; the two questions belong to the execution
        // date.
        EXPECT_TRUE(r.perguntaDias.isEmpty() && r.perguntaAntes.isEmpty());
    }
}

// Leaving an hour box empty is allowed, because the commit's check is the one that demands hours.
// Text that gives no valid hour is refused, and that includes a mask with nothing but its colon.
TEST(HorasBaixa, AnHourBoxLeftIsCompletedOrRefusedAndTheMomentsCompared)
{
    const std::pair<QString, QString> horas[] = {{"", ""}, {"  ", ""}, {"14", "14:00"}, {"0930", "09:30"}};
    for (const auto &[entrada, saida] : horas) {
        const baixa::HoraConferida h = baixa::ConfereHora(entrada);
        EXPECT_EQ(h.texto, saida) << entrada.toStdString();
        EXPECT_TRUE(h.recusa.vazio()) << entrada.toStdString();
    }
    for (const char *errada : {"2400", "930", "8", "  :  "}) {
        const baixa::HoraConferida h = baixa::ConfereHora(errada);
        EXPECT_TRUE(h.texto.isEmpty()) << errada;
        EXPECT_EQ(h.recusa.texto, u8("Hora inválida!")) << errada;
    }
    const struct {
        const char *de, *hi, *ate, *ht;
        bool avisa;
    } momentos[] = {
        {"10/04/2024", "08:00", "10/04/2024", "09:00", false},
        {"10/04/2024", "10:00", "10/04/2024", "09:00", true},
        {"10/04/2024", "22:00", "11/04/2024", "06:00", false},
        {"11/04/2024", "05:00", "10/04/2024", "06:00", true},
        // Moments not yet whole are left to the commit's check.
        {"", "10:00", "10/04/2024", "09:00", false},
        {"10/04/2024", "", "10/04/2024", "09:00", false},
    };
    for (const auto &m : momentos) {
        const baixa::Aviso a = baixa::ConfereMomentos(m.de, m.hi, m.ate, m.ht);
        EXPECT_EQ(!a.vazio(), m.avisa) << m.de << " " << m.hi << " " << m.ate << " " << m.ht;
        if (m.avisa) {
            EXPECT_EQ(a.texto, u8("Hora inicial maior que a Hora do término da O.S. Verifique! "));
            EXPECT_TRUE(a.beep);
        }
    }
}

// CaixasDoMapa turns a proposal into the text of the boxes, trimmed and filled with zeros, and
// LembraMapa copies the proposal into the state as it is. What a box leaves out is still
// remembered.
TEST(MapaBaixa, AProposalFillsOnlyTheBoxesItHasAndIsRememberedWhole)
{
    baixa::PropostaMapa p;
    p.temLigacao = true;
    p.zona = " A1 ";
    p.rota = 3;
    p.setor = 4;
    p.quadra = 5;
    p.lote = 6;
    p.sequencia = 17;
    p.subQuadra = "B";
    p.subLote = " ";
    const baixa::CaixasMapa rota2 = baixa::CaixasDoMapa(p, true);
    EXPECT_TRUE(rota2.aviso.vazio());
    // Comparing the boxes as one list shows at once when a value has landed in a neighbouring box.
    EXPECT_EQ(QStringList({rota2.zona, rota2.rota, rota2.sequencia, rota2.setor, rota2.quadra, rota2.subQuadra,
                           rota2.lote, rota2.subLote}),
              QStringList({"A1", "03", "0017", "04", "05", "B", "06", ""}));
    // The other route kind has no sector, block or lot boxes.
    const baixa::CaixasMapa rota1 = baixa::CaixasDoMapa(p, false);
    EXPECT_EQ(QStringList({rota1.zona, rota1.rota, rota1.sequencia, rota1.setor, rota1.quadra, rota1.lote}),
              QStringList({"A1", "03", "0017", "", "", ""}));
    // -1 stands for a missing number. It has to give an empty box and not the text of a negative
    // number.
    p.rota = -1;
    p.sequencia = -1;
    const baixa::CaixasMapa semRota = baixa::CaixasDoMapa(p, false);
    EXPECT_TRUE(semRota.rota.isEmpty() && semRota.sequencia.isEmpty());
    // Without a zone nothing is proposed, not even the sector that is known, and no message is
    // given. Only a missing connection brings the warning.
    p.zona = " ";
    const baixa::CaixasMapa semZona = baixa::CaixasDoMapa(p, true);
    EXPECT_TRUE(semZona.zona.isEmpty() && semZona.setor.isEmpty() && semZona.aviso.vazio());
    p.temLigacao = false;
    const baixa::CaixasMapa semLigacao = baixa::CaixasDoMapa(p, true);
    EXPECT_TRUE(semLigacao.aviso.texto.startsWith(u8("Atenção...! Não será possível sugerir")));
    EXPECT_TRUE(semLigacao.aviso.beep);

    EstadoBaixa e;
    p.zona = "Z9";
    p.sequencia = 40;
    baixa::LembraMapa(e, p);
    EXPECT_EQ(e.vMapaZona, "Z9");
    EXPECT_EQ(e.vMapaSequencia, 40);
    // The missing route is kept as -1, although its box was left empty.
    EXPECT_EQ(e.vMapaRota, -1);
    EXPECT_EQ(e.vMapaSubQuadra, "B");
    EXPECT_EQ(e.vMapaLote, 6);
}

// NovoPavimento answers in three ways: a line; nothing at all when a box is blank; or a refusal
// when a dimension does not fit its column. The clerk gets a message only in the last case.
TEST(PavimentoBaixa, ALineIsAddedOnlyWhenWholeAndFittingAndMovesItsTotal)
{
    const struct {
        const char *local, *piso, *d1, *d2;
        bool linha, recusa;
    } casos[] = {
        {"RUA", "asfalto", "2,5", "4", true, false},
        {"CALÇADA", " bloco ", "1", "1,25", true, false},
        {"", "ASFALTO", "1", "1", false, false},
        {"RUA", " ", "1", "1", false, false},
        {"RUA", "ASFALTO", "", "1", false, false},
        {"RUA", "ASFALTO", "1", " ", false, false},
        {"RUA", "ASFALTO", "123456789012", "1", false, true},
    };
    for (const auto &c : casos) {
        const baixa::PavimentoNovo n = baixa::NovoPavimento(u(c.local), c.piso, c.d1, c.d2);
        EXPECT_EQ(!n.linha.isEmpty(), c.linha) << c.local << " " << c.piso << " " << c.d1;
        EXPECT_EQ(!n.recusa.vazio(), c.recusa) << c.d1;
        if (!c.linha)
            continue;
        // The line reads back as the boxes gave it.
        const baixa::LinhaPavimento l = baixa::LeLinhaPavimento(n.linha);
        EXPECT_EQ(l.rua, QString(c.local) == "RUA");
        EXPECT_EQ(l.tipoPiso, QString(c.piso).trimmed().toUpper());
        EXPECT_EQ(l.dimensao1, baixa::LeNumeroBr(c.d1));
    }
    // 2.5 x 4 = 10, so a total of 1.000,50 becomes 1.010,50. An empty total counts as zero, and
    // false takes the area off instead of adding it.
    const baixa::PavimentoNovo rua = baixa::NovoPavimento("RUA", "ASFALTO", "2,5", "4");
    EXPECT_EQ(baixa::TotalPavimento("1.000,50", rua.p, true), "1.010,50");
    EXPECT_EQ(baixa::TotalPavimento("", rua.p, true), "10,00");
    EXPECT_EQ(baixa::TotalPavimento("10,00", rua.p, false), "0,00");
}

// The seal pop-up's check and entries, without its window.
TEST(ConferenciaLacre, OnlyAChosenSealWithDatesUpToTodayPasses)
{
    const QDate hoje(2024, 4, 20);
    const QString branco = u8("Numero de Lacre em branco...!");
    const QString maior = u8("Data MAIOR que a atual. Verifique...!");
    // foco names the date box to return to: 1 for the installation, 2 for the violation and 0 for
    // neither. Only a date after today sets it; an invalid one leaves it at 0. A violation left
    // blank is accepted and stands as 01/01/1900, so that value means the seal was not violated.
    const struct {
        bool escolhido;
        const char *instalacao, *violacao;
        QString recusa;
        int foco;
        QDate violada; // accepted
    } casos[] = {
        {false, "10042024", "", branco, 0, {}},
        {true, "", "", u8("Data de instalação inválida...!"), 0, {}},
        {true, "31022024", "", u8("Data de instalação inválida...!"), 0, {}},
        {true, "21042024", "", maior, 1, {}},
        {true, "20042024", "", "", 0, QDate(1900, 1, 1)},
        {true, "20042024", "  /  /    ", "", 0, QDate(1900, 1, 1)},
        {true, "10042024", "15042024", "", 0, QDate(2024, 4, 15)},
        {true, "10042024", "32042024", u8("Data de violação inválida...!"), 0, {}},
        {true, "10042024", "21042024", maior, 2, {}},
    };
    for (const auto &c : casos) {
        const baixa::LacreConferido r = baixa::ConfereLacre(c.escolhido, c.instalacao, c.violacao, hoje);
        EXPECT_EQ(r.recusa.texto, c.recusa) << c.instalacao << " " << c.violacao;
        EXPECT_EQ(r.foco, c.foco) << c.instalacao << " " << c.violacao;
        // On a refusal both dates come back null, even when the installation date was good, so a
        // caller cannot use half of a refused entry.
        EXPECT_EQ(r.violacao, c.violada) << c.instalacao << " " << c.violacao;
        EXPECT_EQ(r.instalacao, c.recusa.isEmpty() ? baixa::DataDaCaixa(c.instalacao) : QDate());
    }
}

// The keys follow a hundred blanks and an asterisk. The description is upper-cased, while the seal
// number keeps its case, "ab-7", since it has to match the stored one.
TEST(ConferenciaLacre, EntriesShowTheTypeUpperCasedAndEndInTheirKeys)
{
    const QString brancos(100, ' ');
    EXPECT_EQ(baixa::TextoLacre({12, "ab-7", u8("lacre azul")}), u8("LACRE AZUL") + brancos + "*12*ab-7");
    EXPECT_EQ(baixa::TextoTipoLacre({3, u8("caixa")}), "CAIXA" + brancos + "*3");
}
