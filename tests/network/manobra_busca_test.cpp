/*
 * Tests the manoeuvre search against three seeded manoeuvres, first through Pesquisa_Manobras with
 * hand-made filters, then through the search window. The fixture writes the manoeuvres with their
 * neighbourhood and street links before each test. The window tests set or type text in the boxes,
 * call or trigger the handlers, and read the result list and the message boxes that a
 * caixa::Roteiro records. Open windows outlive a test body, so the fixture deletes them before the
 * base class tears down.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "network/manoeuvres/busca_manobras.h"
#include "network/manoeuvres/frmcadmanobra.h"
#include "network/manoeuvres/frmcadmanobra_localizar.h"
#include "network/manoeuvres/manobras.h"
#include "network/registra.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace rq;
using namespace rq::manobras;
using namespace rqtest;

// The seeds differ so that each filter picks its own subset: 12 lies within one day, 13 runs past
// midnight, and 14 has an apostrophe and a percent sign in its reason and no links at all.
class BuscaManobras : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec(u8("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'CENTRO', 1), "
                         "(2, 'JARDIM SÃO JOSÉ', 1)"));
        contas().exec(u8("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro) VALUES "
                         "(10, 'RUA', 'DAS FLORES', 1), (12, 'RUA', 'AÇUDE', 2)"));
        insere(12, 2024, "REDE ROMPIDA", "ZONA NORTE", "R-10", "2024-03-10 09:00", "2024-03-10 11:00", {1}, {10});
        insere(13, 2024, "TROCA DE REDE", "CENTRO", "R-11", "2024-03-10 22:00", "2024-03-11 02:00", {2}, {12});
        insere(14, 2025, "O'BRIEN 50%", "ZONA SUL", "R-12", "2024-03-11 08:00", "2024-03-12 08:00", {}, {});
        network::Registra();
    }
    void TearDown() override
    {
        // The windows go before the base tear-down, the reverse of the set-up order. Deleting is
        // harmless when none is open, since aberta() is then null.
        delete FrmCadManobra_localizar::aberta();
        delete FrmCadManobra::aberta();
        BancoTeste::TearDown();
    }
    // Writes one manoeuvre and its links. The executed period is made equal to the planned one and
    // the registration date equal to the start, so a search by executed dates sees the same times
    // as one by planned dates.
    void insere(qint64 n, int ano, const char *motivo, const char *area, const char *registro, const char *ini,
                const char *fim, const QVector<qint64> &bairros, const QVector<qint64> &ruas)
    {
        const QDateTime i = QDateTime::fromString(ini, "yyyy-MM-dd HH:mm"), f = QDateTime::fromString(fim, "yyyy-MM-dd HH:mm");
        req().exec("INSERT INTO Manobra (Cod_manobra, Ano, Dv, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, "
                   "DtInicioExec, DtFimExec, Situacao, Observacao, DtCadastro, Operador) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', ?, 'X')",
                   {n, ano, DigitoManobra(n, ano), QString::fromUtf8(motivo), area, registro, i, f, i, f, i});
        for (qint64 b : bairros)
            req().exec("INSERT INTO Manobra_bairro (Cod_manobra, Cod_bairro) VALUES (?, ?)", {n, b});
        for (qint64 r : ruas)
            req().exec("INSERT INTO Manobra_logradouro (Cod_manobra, Cod_logradouro) VALUES (?, ?)", {n, r});
    }
    // Keeps the order in which the search returns its finds, so the expected lists check the order
    // as well as the content.
    QList<qint64> achados(const FiltroBusca &f)
    {
        QList<qint64> out;
        for (const Achado &a : Pesquisa_Manobras(req(), f))
            out << a.cod;
        return out;
    }
};

TEST_F(BuscaManobras, EachKindFindsItsManoeuvres)
{
    // The text passes through fromUtf8 because the source literals are UTF-8. porArea matters to
    // the area/register kind only: true looks in the area, false in the register.
    auto texto = [](int tipo, const char *t, bool porArea = true) {
        FiltroBusca f;
        f.tipo = tipo;
        f.texto = QString::fromUtf8(t);
        f.porArea = porArea;
        return f;
    };
    // Dates are given as the window shows them, day first. exec switches the comparison from the
    // planned to the executed dates.
    auto periodo = [](const char *a, const char *b, bool exec = false) {
        FiltroBusca f;
        f.tipo = BuscaData;
        f.inicio = QDate::fromString(a, "dd/MM/yyyy");
        f.fim = QDate::fromString(b, "dd/MM/yyyy");
        f.porExecucao = exec;
        return f;
    };
    // A period must hold the whole manoeuvre. Manoeuvre 13 starts on 10/03 at 22:00 and ends on
    // 11/03 at 02:00, so 10/03 to 10/03 leaves it out and 10/03 to 11/03 takes it in. Manoeuvre 14
    // ends on 12/03 at 08:00 and is found with 12/03 as the last date, so that day counts to its
    // end. A lone percent sign finds 14 only; as a wildcard it would find all three.
    const struct {
        const char *caso;
        FiltroBusca f;
        QList<qint64> esperado;
    } casos[] = {
        {"reason, any case", texto(BuscaMotivo, "rede"), {12, 13}},
        {"reason, empty text", texto(BuscaMotivo, ""), {12, 13, 14}},
        {"area", texto(BuscaAreaRegistro, "zona"), {12, 14}},
        {"valve under the option Motivo", texto(BuscaAreaRegistro, "r-11", false), {13}},
        {"valve text is no area", texto(BuscaAreaRegistro, "r-11"), {}},
        {"neighbourhood, accents ignored", texto(BuscaBairro, "sao jose"), {13}},
        {"street", texto(BuscaLogradouro, "flores"), {12}},
        {"apostrophe", texto(BuscaMotivo, "O'BRIEN"), {14}},
        {"percent is a character", texto(BuscaMotivo, "0%"), {14}},
        {"percent alone", texto(BuscaMotivo, "%"), {14}},
        {"number and year", texto(BuscaNumero, "000122024"), {12}},
        {"number of another year", texto(BuscaNumero, "000122025"), {}},
        {"period holding both ends", periodo("10/03/2024", "10/03/2024"), {12}},
        {"period with one end outside", periodo("10/03/2024", "11/03/2024"), {12, 13}},
        {"last day whole", periodo("11/03/2024", "12/03/2024"), {14}},
        {"executed period", periodo("10/03/2024", "10/03/2024", true), {12}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(achados(c.f), c.esperado) << c.caso;
    // In the nine digits the last four are the year and the rest the number: 00012 and 2024. The
    // result line adds the check digit, here 3, after the year.
    const QVector<Achado> a = Pesquisa_Manobras(req(), texto(BuscaNumero, "000122024"));
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].linha, "-00012/2024-3 | REDE ROMPIDA");
}

// The box held five digits of number and the year, so manoeuvre 100000 on
// could not be found by number; the number is now all before the year.
TEST_F(BuscaManobras, AManoeuvreNumberedFrom100000OnIsFoundByNumber)
{
    // The numbers share leading digits on purpose: 100002024 must mean 10000 of 2024, and
    // 1000002024 must mean 100000 of 2024, one zero apart.
    insere(100000, 2024, "ADUTORA", "ZONA LESTE", "R-20", "2024-04-01 08:00", "2024-04-01 09:00", {}, {});
    insere(1234567, 2024, "RESERVATORIO", "ZONA OESTE", "R-21", "2024-04-02 08:00", "2024-04-02 09:00", {}, {});
    insere(10000, 2024, "RAMAL", "CENTRO", "R-22", "2024-04-03 08:00", "2024-04-03 09:00", {}, {});
    FrmCadManobra_localizar *f = FrmCadManobra_localizar::Abre();
    const struct {
        const char *digitado, *mostrado;
        qint64 achado; // 0: nothing
    } casos[] = {
        {"1000002024", "1000002024", 100000}, {"12345672024", "12345672024", 1234567},
        {"100002024", "100002024", 10000},   {"122024", "000122024", 12},
        {"1000002025", "1000002025", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // A search without a find can leave the former lines standing, as the typing test shows.
        // Without this the last case, which expects nothing, could still see manoeuvre 12 from the
        // case before it.
        f->lstResultado->clear();
        f->mskNumManobra->setText(c.digitado);
        // setText moves no focus, so the handler is called by hand. It pads short input to nine
        // digits, 122024 to 000122024, leaves longer input as it is, and then searches.
        f->mskNumManobra_LostFocus();
        EXPECT_EQ(f->mskNumManobra->text(), c.mostrado);
        if (c.achado) {
            ASSERT_EQ(f->lstResultado->count(), 1);
            EXPECT_TRUE(f->lstResultado->item(0)->text().startsWith(
                "-" + NumeroManobra(c.achado, 2024, DigitoManobra(c.achado, 2024), '/')));
        } else {
            EXPECT_EQ(f->lstResultado->count(), 0);
        }
    }
}

TEST_F(BuscaManobras, TypingSearchesWithEachKeyAndEnterMovesToTheResults)
{
    FrmCadManobra_localizar *f = FrmCadManobra_localizar::Abre();
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra - Localizar");
    QStringList vistos;
    // Notes the length of the list after each key. Qt calls slots in the order of connection, so
    // this one, connected after the window was opened, sees the list as the window's own search
    // left it.
    const auto conta = [&] { vistos << QString::number(f->lstResultado->count()); };
    QObject::connect(f->txtFiltroMotivo, &QLineEdit::textEdited, f, conta);
    // Real key events are needed: textEdited is not emitted by setText. The R of O'BRIEN is what
    // brings in the third manoeuvre at the first key.
    QTest::keyClicks(f->txtFiltroMotivo, "REDE");
    // R finds all three, RE, RED and REDE the two networks.
    EXPECT_EQ(vistos, (QStringList{"3", "2", "2", "2"}));
    EXPECT_EQ(f->lstResultado->item(0)->text(), "-00012/2024-3 | REDE ROMPIDA");
    // Nothing found keeps the list.
    QTest::keyClicks(f->txtFiltroMotivo, "XYZ");
    EXPECT_EQ(f->lstResultado->count(), 2);
    QTest::keyClick(f->txtFiltroMotivo, Qt::Key_Return);
    EXPECT_EQ(f->lstResultado->count(), 2);
    // The period: a first date after the second is refused.
    {
        caixa::Roteiro r;
        f->MskDataInicial->setText("11/03/2024");
        f->MskDataFinal->setText("10/03/2024");
        // The click starts the search by dates, and the order of the two dates is checked before
        // it.
        f->optPorDatas_0->click();
        EXPECT_EQ(r.textos(), QStringList{u8("As datas devem ser um período. A primeira data está maior que a segunda. "
                                             "Verifique!!!")});
        // The final box is the empty one while the handler is given the initial one, which is
        // filled; the blank-field message must come all the same.
        f->MskDataFinal->clear();
        f->datas_LostFocus(f->MskDataInicial);
        EXPECT_EQ(r.ultima().texto, u8("Campo de data em branco. Verifique!!!"));
        f->MskDataFinal->setText("32/03/2024");
        f->datas_LostFocus(f->MskDataFinal);
        EXPECT_EQ(r.ultima().texto, u8("Data inválida. Verifique!!!"));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    }
    // The number box pads to nine digits.
    f->mskNumManobra->setText("122024");
    f->mskNumManobra_LostFocus();
    EXPECT_EQ(f->mskNumManobra->text(), "000122024");
    ASSERT_EQ(f->lstResultado->count(), 1);
    // The choice goes back to the register, and the search closes.
    f->lstResultado->setCurrentRow(0);
    caixa::Roteiro r;
    f->cmdexibir->click();
    // Lets events queued by the click run before the register window is looked at.
    QCoreApplication::processEvents();
    ASSERT_TRUE(FrmCadManobra::aberta());
    EXPECT_EQ(FrmCadManobra::aberta()->vvCodManobra, 12);
    // The title joins number and year with a dot, where the result line uses a slash.
    EXPECT_EQ(FrmCadManobra::aberta()->windowTitle(), "Cadastro de manobra - 00012.2024-3");
}

TEST_F(BuscaManobras, DoubleClickOnAnEmptyListDoesNothing)
{
    FrmCadManobra_localizar *f = FrmCadManobra_localizar::Abre();
    caixa::Roteiro r;
    // The handler is called with no line chosen. It must return without a message box, without
    // opening the register and without closing the search.
    f->cmdexibir_Click();
    EXPECT_FALSE(FrmCadManobra::aberta());
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(FrmCadManobra_localizar::aberta());
}
