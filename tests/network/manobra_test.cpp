/*
 * Exercises the manoeuvre module from its plain functions up to its window, against a small
 * database that the fixture seeds again for each test. The lower tests call the list loading, the
 * route walk, the record checks and the number functions directly; others drive the places panel,
 * and the last ones fill, save and reload the window. Records that must exist beforehand go in
 * through insere(), which bypasses the window. Message boxes are answered by a caixa::Roteiro,
 * which must exist before the click that raises them and be given its answers in the order they
 * appear. SegundaEstacao plays another workstation changing the same records between the window's
 * load and its save.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "network/manoeuvres/frmcadmanobra.h"
#include "network/manoeuvres/locais.h"
#include "network/manoeuvres/manobras.h"
#include "network/manoeuvres/painel_locais.h"
#include "network/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace rq;
using namespace rq::manobras;
using namespace rqtest;

namespace {

QStringList textos(const QVector<ItemLocal> &itens)
{
    QStringList out;
    for (const ItemLocal &i : itens)
        out << i.texto;
    return out;
}

// A list row is the name, 100 blanks and the code. Cutting the last 100 characters removes the
// code and most of the blanks, and trimming drops the rest: "CENTRO", 100 blanks and "0001" are
// 110 characters, of which the first 10 remain, "CENTRO" and four blanks.
QStringList nomesSelecionados(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            out << l->item(i)->text().left(l->item(i)->text().size() - 100).trimmed();
    return out;
}

// Matches on the start of the text because neighbourhood and street rows carry blanks and a code
// after the name. The first match wins and -1 means none; callers hand the result straight to
// item(), so the name must be in the list.
int linha(const QListWidget *l, const QString &inicio)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().startsWith(inicio))
            return i;
    return -1;
}

// A record that passes every check.
Campos camposValidos()
{
    Campos c;
    c.motivo = "troca de registro";
    // Dates and hours are texts, as typed in the boxes. The planned span is 09:00 to 11:00 of one
    // day, so a test can break the order by a single minute, for instance with a start at 11:01.
    c.dataInicial = "10/03/2024";
    c.horaInicio = "09:00";
    c.dataFinal = "10/03/2024";
    c.horaFim = "11:00";
    // The checks see this flag, not the links themselves; without it the record is refused for
    // having no place. The situation and the executed dates and hours stay at their defaults.
    c.algumLocal = true;
    return c;
}

} // namespace

// Fixture with two municipalities whose places and routes are few enough for each expected list to
// be written out in full. Several expectations are counts or row positions, so a row added to the
// seed changes tests far from it.
class Manobras : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // Two words on purpose: the register test expects the record to be stored with "OPERADORA"
        // as its operator.
        estado().DadosOperador = "OPERADORA MARIA";
        // Tipo_Rota_Leit decides how many parts a route row has, and Cidade is the town named in
        // the warning a restricted operator sees.
        contas().exec("INSERT INTO Controle (cod_controle, Cidade, Tipo_Rota_Leit) VALUES (1, 'SANTA ROSA', '2')");
        // A neighbourhood reaches its municipality through its locality, and a street through its
        // neighbourhood. So municipality 2 owns VILA NOVA and, through it, AV BRASIL; the other
        // named places belong to municipality 1.
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES "
                      "(1, 1, 'SEDE'), (2, 2, 'DISTRITO')");
        // Neighbourhood 3 has a blank name and must stay out of the lists. Code 12345 is longer
        // than the four digits codes are padded to, so it shows that a long code is not cut.
        contas().exec(u8("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'CENTRO', 1), "
                         "(2, 'JARDIM SÃO JOSÉ', 1), (3, '  ', 1), (12345, 'VILA NOVA', 2)"));
        // Street 13 has an empty name and must not be listed. The other four carry an accent, two
        // different types and names whose order differs from that of their codes.
        contas().exec(u8("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro) VALUES "
                         "(10, 'RUA', 'DAS FLORES', 1), (11, 'AV', 'BRASIL', 12345), (12, 'RUA', 'AÇUDE', 2), "
                         "(13, 'RUA', '', 1), (14, 'RUA', 'BELA VISTA', 1)"));
        // Zone '7' has one character and '10' has two, which exercises the padding of the zone to
        // " 7" and the sorting of zones as text.
        contas().exec("INSERT INTO Rota_Leitura (quadrante_zona, sub_quadrante_rota, setor, quadra, Cod_municipio) "
                      "VALUES ('7', 1, 1, 1, 1), ('7', 2, 1, 2, 1), ('7', 3, 2, 1, 1), ('10', 1, 4, 5, 2)");
        network::Registra();
    }
    void TearDown() override
    {
        // The window goes before the base class tears down. Deleting a null pointer does nothing,
        // which covers tests that leave no window open.
        delete FrmCadManobra::aberta();
        // Two tests turn the restriction on; it is turned off here so that it cannot carry over to
        // a test expecting the full lists.
        estado().RestringeMunicipio = false;
        BancoTeste::TearDown();
    }
    // Stores a manoeuvre through InsereManobra without the window or Valida_Manobra, and returns
    // the code that the insert put in m. The situation is given as an index into Situacoes(): the
    // grid test shows 0 as "EM EXECUÇÃO" and 2 as "CONCLUÍDO".
    qint64 insere(const QString &motivo, int situacao, const Ligacoes &l, const QString &obs = {})
    {
        Campos c = camposValidos();
        c.motivo = motivo;
        c.observacao = obs;
        c.situacao = Situacoes()[situacao];
        // A concluded record needs its four executed boxes filled to satisfy the checks, so
        // situation 2 gets 09:00 to 10:00. In the other situations they stay empty and are stored
        // as the base date.
        if (situacao == 2) {
            c.dataInicialExec = c.dataFinalExec = "10/03/2024";
            c.horaInicialExec = "09:00";
            c.horaFinalExec = "10:00";
        }
        Manobra m = ValoresDosCampos(c);
        // This also writes an audit row under operation 480. Tests that start from insere()
        // therefore look at 481 to see whether an update was saved.
        InsereManobra(req(), m, l, {"MARIA", "requerimento", "FrmCadManobra"});
        return m.cod;
    }
    // Returns the audit texts of one operation sorted by text, not by time, so a test must not
    // read the sequence of events from their order.
    QStringList auditorias(const QString &operacao)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = ? ORDER BY Auditoria",
                                               {operacao.toInt()}))
            out << r.textAt(0);
        return out;
    }
    qint64 conta(const QString &sql) { return req().scalar(sql).toLongLong(); }
    // Makes every audit row fail, as a failure after the links.
    void falhaNaAuditoria()
    {
        // SQLite can raise the error in the trigger body, while PostgreSQL needs a trigger
        // function. Either way the audit INSERT itself fails, so the error surfaces in the code
        // that was writing the manoeuvre.
        if (contas().backend() == db::Backend::SQLite) {
            contas().exec("CREATE TRIGGER falha_aud BEFORE INSERT ON auditoria BEGIN SELECT RAISE(ABORT, 'falha de "
                          "teste'); END");
        } else {
            contas().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de "
                          "teste'; END $$ LANGUAGE plpgsql");
            contas().exec("CREATE TRIGGER falha_aud BEFORE INSERT ON auditoria FOR EACH ROW EXECUTE FUNCTION "
                          "falha_teste()");
        }
    }
};

// Area and register are optional boxes: left empty they are stored as
// empty texts, and a manoeuvre not yet executed keeps the base date.
TEST_F(Manobras, EmptyOptionalBoxesAreStoredAsEmptyTexts)
{
    // The links are given as routes, neighbourhoods, streets: here no route, neighbourhood 1 and
    // street 10.
    const qint64 n = insere("SEM AREA", 0, {{}, {1}, {10}});
    const db::Rows r = req().query("SELECT Area, Registro, DtInicioExec, DtFimExec FROM Manobra WHERE Cod_manobra = ?", {n});
    ASSERT_EQ(r.size(), 1);
    // Nulls are asked about separately, because comparing the joined texts with "" does not by
    // itself prove that an empty text was stored instead of a null.
    EXPECT_FALSE(r[0].isNull("Area") || r[0].isNull("Registro"));
    EXPECT_EQ(r[0].text("Area") + r[0].text("Registro"), "");
    EXPECT_TRUE(DataVazia(r[0].wallClock("DtInicioExec")) && DataVazia(r[0].wallClock("DtFimExec")));
}

TEST_F(Manobras, RouteListsFollowTheInstallationAndTheLevel)
{
    // One installation type and level, with the route rows and the number of columns expected.
    // Parts are zone, route, sector and block: the seeded ('7', 2, 1, 2) becomes " 7 - 02 - 01 -
    // 02" at block level, loses its block at kNivelSetor and its sector too at kNivelSubQtde.
    struct Caso {
        int tipo;
        QString nivel;
        QStringList rotas;
        int colunas;
    } casos[] = {
        {2, kNivelQuadra, {"10 - 01 - 04 - 05", " 7 - 01 - 01 - 01", " 7 - 02 - 01 - 02", " 7 - 03 - 02 - 01"}, 2},
        {2, kNivelSetor, {"10 - 01 - 04", " 7 - 01 - 01", " 7 - 02 - 01", " 7 - 03 - 02"}, 3},
        {2, kNivelSubQtde, {"10 - 01", " 7 - 01", " 7 - 02", " 7 - 03"}, 4},
        {1, kNivelQuadra, {"10 - 01", " 7 - 01", " 7 - 02", " 7 - 03"}, 4},
    };
    // The last case asks for block level on a type 1 installation and still gets zone and route
    // alone, in four columns: with type 1 the level does not lengthen the rows.
    for (const Caso &c : casos) {
        const ListasLocais l = CarregaLocais(contas(), c.tipo, c.nivel, false, {});
        EXPECT_EQ(textos(l.rotas), c.rotas) << c.nivel.toStdString() << c.tipo;
        EXPECT_EQ(ColunasRotas(c.tipo, c.nivel), c.colunas);
    }
    // The zones, in the reading routes' order; empty names never listed.
    const ListasLocais l = CarregaLocais(contas(), 2, kNivelQuadra, false, {});
    // The order is that of the stored text, where "10" comes before "7" because '1' sorts before
    // '7'. Sorting the padded texts would put " 7" first.
    EXPECT_EQ(textos(l.zonas), (QStringList{"10", " 7"}));
    // Three of the four seeded neighbourhoods: the one whose name is just blanks is left out.
    ASSERT_EQ(l.bairros.size(), 3);
    // The code follows 100 blanks and is padded to at least four digits, so 1 becomes "0001" while
    // 12345 keeps its five. nomesSelecionados() relies on this layout.
    EXPECT_EQ(l.bairros[0].texto, "CENTRO" + QString(100, ' ') + "0001");
    EXPECT_EQ(l.bairros[2].texto, "VILA NOVA" + QString(100, ' ') + "12345");
    EXPECT_EQ(l.bairros[2].codigo, 12345);
    QStringList ruas;
    for (const ItemLocal &i : l.logradouros)
        ruas << i.nome;
    // Streets are ordered by name without the type, which is why "AV BRASIL" stands between "RUA
    // BELA VISTA" and "RUA DAS FLORES".
    EXPECT_EQ(ruas, (QStringList{u8("RUA AÇUDE"), "RUA BELA VISTA", "AV BRASIL", "RUA DAS FLORES"}));
}

TEST_F(Manobras, TheRouteWalkGivesOneRowPerSectorAtLevelSetor)
{
    // The walk over rows in zone, route, sector, block order.
    const QVector<RotaLida> rotas{{"7", 1, 1, 1}, {"7", 1, 1, 2}, {"7", 1, 2, 1}, {"7", 2, 2, 1}, {"8", 2, 2, 1}};
    // At sector level the first two rows differ in block alone and give one item. The fourth
    // repeats sector 2 under a new route and the fifth repeats route 2 and sector 2 under a new
    // zone, and both must still give an item: comparing the sector number by itself would lose
    // them.
    QVector<ItemLocal> zonas, itens;
    MontaRotas(rotas, 2, kNivelSetor, zonas, itens);
    EXPECT_EQ(textos(itens), (QStringList{" 7 - 01 - 01", " 7 - 01 - 02", " 7 - 02 - 02", " 8 - 02 - 02"}));
    EXPECT_EQ(textos(zonas), (QStringList{" 7", " 8"}));
    // Both lists are emptied between walks so that each expectation covers the result of one walk.
    zonas.clear();
    itens.clear();
    MontaRotas(rotas, 2, kNivelSubQtde, zonas, itens);
    EXPECT_EQ(textos(itens), (QStringList{" 7 - 01", " 7 - 02", " 8 - 02"}));
    zonas.clear();
    itens.clear();
    MontaRotas(rotas, 1, kNivelSetor, zonas, itens);
    // For type 1 the walk gives an item for each row it reads, repeats included: these five rows
    // hold just three different pairs of zone and route.
    EXPECT_EQ(itens.size(), 5);
}

TEST_F(Manobras, WithoutAControleRowTheInstallationWorksWithZonesAndRoutes)
{
    // The seeded row says '2'. Once the row is gone the answer is 1, a valid type, so the lists
    // can still be built.
    EXPECT_EQ(LeTipoRotaLeit(contas()), 2);
    contas().exec("DELETE FROM Controle");
    EXPECT_EQ(LeTipoRotaLeit(contas()), 1);
}

TEST_F(Manobras, ARestrictedOperatorSeesOnlyThePlacesOfHisMunicipalities)
{
    // The restriction is set before the panel starts, because inicia() loads the lists with it.
    estado().RestringeMunicipio = true;
    estado().MunicipiosOperador = "2";
    PainelLocais p;
    ASSERT_TRUE(p.inicia());
    // Municipality 2 has a single named neighbourhood, a single street and a single route row, so
    // each list must hold exactly one entry.
    ASSERT_EQ(p.lstBairros->count(), 1);
    EXPECT_TRUE(p.lstBairros->item(0)->text().startsWith("VILA NOVA"));
    ASSERT_EQ(p.lstLogradouro->count(), 1);
    EXPECT_TRUE(p.lstLogradouro->item(0)->text().startsWith("AV BRASIL"));
    ASSERT_EQ(p.lstQuadranteZona->count(), 1);
    EXPECT_EQ(p.lstQuadranteZona->item(0)->text(), "10");
    EXPECT_EQ(p.lstRotaleitura->count(), 1);
    EXPECT_EQ(p.lblAviso->text(), u8("ATENÇÃO! Quadrante/Zona e Rota não serão exibidos para SANTA ROSA"));
    // The first two tabs are hidden although their lists do hold the rows of municipality 2:
    // hiding a tab does not empty its list.
    EXPECT_FALSE(p.Tabela->isTabVisible(0));
    EXPECT_FALSE(p.Tabela->isTabVisible(1));
    // A list that is not a number list binds nothing of it.
    estado().MunicipiosOperador = "1) OR (1=1";
    ASSERT_TRUE(p.Carrega_ListasLocais());
    // The two rows are CENTRO and JARDIM SÃO JOSÉ, the named neighbourhoods of municipality 1. Had
    // the text been taken as part of the condition, VILA NOVA would be listed too and the count
    // would be three.
    EXPECT_EQ(p.lstBairros->count(), 2);
}

TEST_F(Manobras, LinksRoundTripForEachTypeAndTheFirstLinkSetsTheLevel)
{
    // nivel is the level set in the panel and tipo is the type the route link must be stored with.
    // They agree for installation type 2; for type 1 the link is stored as kTipoRota whatever the
    // level.
    struct Caso {
        int tipoRota;
        QString nivel;
        QString tipo;
        QString rota; // the route row selected
    } casos[] = {
        {2, kNivelQuadra, kNivelQuadra, " 7 - 02 - 01 - 02"},
        {2, kNivelSetor, kNivelSetor, " 7 - 03 - 02"},
        {2, kNivelSubQtde, kNivelSubQtde, " 7 - 02"},
        {1, kNivelQuadra, kTipoRota, " 7 - 03"},
    };
    // The links are written with no manoeuvre behind them. Each case takes a fresh code, from 101
    // on, so the links of one case are not read back in the next.
    qint64 n = 100;
    for (const Caso &c : casos) {
        // The installation type must change before the panel is created and started, since the
        // form of the route rows depends on it.
        contas().exec("UPDATE Controle SET Tipo_Rota_Leit = ?", {QString::number(c.tipoRota)});
        PainelLocais p;
        ASSERT_TRUE(p.inicia());
        // A panel starts at block level, so the other two levels need their option. The click
        // comes before the selection because the route rows looked up below are those of the
        // chosen level.
        if (c.nivel == kNivelSetor)
            p.OptSetor_Click();
        if (c.nivel == kNivelSubQtde)
            p.OptSubQuadrante_Click();
        p.lstRotaleitura->item(linha(p.lstRotaleitura, c.rota))->setSelected(true);
        p.lstQuadranteZona->item(linha(p.lstQuadranteZona, " 7"))->setSelected(true);
        p.lstBairros->item(linha(p.lstBairros, "VILA NOVA"))->setSelected(true);
        p.lstLogradouro->item(linha(p.lstLogradouro, "RUA DAS FLORES"))->setSelected(true);
        {
            // GravaLigacoes runs in a transaction that the caller opens and commits.
            db::Transaction t(req());
            GravaLigacoes(req(), ++n, p.ligacoesSelecionadas());
            t.commit();
        }
        // The zone keeps its blank, the route the trimmed zone.
        EXPECT_EQ(req().scalar("SELECT Quadrante_zona FROM Manobra_roteiro WHERE Cod_manobra = ? AND Tipo = ?",
                               {n, kTipoQuadrante})
                      .toString(),
                  " 7");
        // The route link has the zone as "7" while the zone link has " 7". Code that matches
        // stored zones has to allow for both forms.
        EXPECT_EQ(req().scalar("SELECT Quadrante_zona FROM Manobra_roteiro WHERE Cod_manobra = ? AND Tipo = ?",
                               {n, c.tipo})
                      .toString(),
                  "7");

        // A second, untouched panel has to find the level from the stored links alone, as when a
        // record is opened again.
        PainelLocais outro;
        ASSERT_TRUE(outro.inicia());
        EXPECT_EQ(outro.nivel(), kNivelQuadra);
        outro.selecionaLigacoes(LeLigacoes(req(), n));
        // With type 2 the panel moves to the level of the first link, otherwise the stored route
        // would have no matching row to select. With type 1 it stays where it started.
        EXPECT_EQ(outro.nivel(), c.tipoRota == 1 ? kNivelQuadra : c.nivel) << c.tipo.toStdString();
        ASSERT_EQ(outro.lstRotaleitura->selectedItems().size(), 1) << c.tipo.toStdString();
        EXPECT_EQ(outro.lstRotaleitura->selectedItems().front()->text(), c.rota);
        EXPECT_EQ(outro.lstQuadranteZona->selectedItems().size(), 1);
        EXPECT_EQ(nomesSelecionados(outro.lstBairros), QStringList{"VILA NOVA"});
        EXPECT_EQ(nomesSelecionados(outro.lstLogradouro), QStringList{"RUA DAS FLORES"});
        // VILA NOVA is row 2, yet the current row is 0: selecting the links does not leave the
        // list positioned on them.
        EXPECT_EQ(outro.lstBairros->currentRow(), 0);
    }
}

TEST_F(Manobras, TheTypeAheadScansWithTheKeyJustPressed)
{
    PainelLocais p;
    ASSERT_TRUE(p.inicia());
    p.show();
    QListWidget *l = p.lstLogradouro;
    QLineEdit *t = p.txtBuscaLogradouro;
    // Streets: RUA AÇUDE, RUA BELA VISTA, AV BRASIL, RUA DAS FLORES.
    struct Passo {
        // The steps are one continuous session: the typed text and the current row carry over, so
        // their order matters. "R" occurs in each of the four streets, hence after typing it at
        // row 0 three Enters give 1, 2 and 3 and the fourth wraps to 0.
        const char *acao; // "t" types the text, "e" Enter, "x" Esc, "b" the button
        const char *texto;
        int atual;
    } passos[] = {
        {"t", "BRA", 2},      // AV BRASIL
        {"e", nullptr, 0},    // nothing after it: the first row
        {"x", nullptr, 0},    // Esc: the first row
        {"t", "R", 0},        // R matches the first row
        {"e", nullptr, 1},    // next with R
        {"e", nullptr, 2},
        {"e", nullptr, 3},
        {"e", nullptr, 0},    // wraps to the first
        {"t", "ZZZ", 3},      // no match: the last row scanned
        {"b", nullptr, 3},
    };
    for (const Passo &s : passos) {
        const QString acao = s.acao;
        if (acao == "t") {
            // Emptied first so that the new text does not join the previous one. QLineEdit does
            // not emit textEdited for changes made by code.
            t->clear();
            // The keys arrive one at a time, so the search sees "B", "BR" and "BRA", and the row
            // is compared after the last of them.
            QTest::keyClicks(t, s.texto);
        } else if (acao == "e") {
            QTest::keyClick(t, Qt::Key_Return);
        } else if (acao == "x") {
            QTest::keyClick(t, Qt::Key_Escape);
        } else {
            p.cmdBuscaLogradouro->click();
        }
        EXPECT_EQ(l->currentRow(), s.atual) << s.acao << (s.texto ? s.texto : "");
    }
    // Searching moves the current row but selects nothing. This matters because the selected rows
    // are what is saved as links: a search must not add a place to the manoeuvre.
    EXPECT_TRUE(l->selectedItems().isEmpty());
    // Accents and case ignored both ways.
    t->setText("acu");
    // setText() does not emit textEdited, so the signal is emitted by hand to stand for typing.
    emit t->textEdited(t->text());
    EXPECT_EQ(l->currentRow(), 0);
    t->setText(u8("FLÔRES"));
    emit t->textEdited(t->text());
    EXPECT_EQ(l->currentRow(), 3);
    // Ctrl+F in the list empties its box and puts the focus there.
    p.activateWindow();
    l->setFocus();
    QTest::keyClick(l, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(t->text().isEmpty());
    EXPECT_EQ(p.indiceBusca(), 0);
    // The Esc of the listing also empties the box.
    p.limpaBuscaNoEsc = true;
    t->setText("BRA");
    QTest::keyClick(t, Qt::Key_Escape);
    EXPECT_TRUE(t->text().isEmpty());
    EXPECT_EQ(l->currentRow(), 0);
}

TEST_F(Manobras, KeysInTheSearchBoxDoNothingWhileItIsBeingCleared)
{
    PainelLocais p;
    ASSERT_TRUE(p.inicia());
    p.show();
    // Ctrl+F lets pending events run with the guard set: a key waiting then
    // neither scans nor moves the list.
    p.lstBairros->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    // Stays false unless the queued call below really runs while the guard is set, so it also
    // proves that the test reached the moment it is about.
    bool guardaVista = false;
    // A queued call is not run here but waits for events to be processed, which happens inside the
    // handling of Ctrl+F below. That places the Enter and the button click in the middle of the
    // clearing.
    QMetaObject::invokeMethod(
        &p,
        [&] {
            guardaVista = p.guarda();
            QTest::keyClick(p.txtBuscaBairro, Qt::Key_Return);
            p.cmdBuscaBairro->click();
        },
        Qt::QueuedConnection);
    QTest::keyClick(p.lstBairros, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(guardaVista);
    EXPECT_EQ(p.lstBairros->currentRow(), 2);
    // The guard has to be released afterwards; if it stayed set, the typing below would be ignored
    // and the row would not move to JARDIM SÃO JOSÉ.
    EXPECT_FALSE(p.guarda());
    QTest::keyClicks(p.txtBuscaBairro, "jardim");
    EXPECT_EQ(p.lstBairros->currentRow(), 1);
}

TEST_F(Manobras, ChoosingTheRouteTabWithZonesSelectedAsksFirst)
{
    PainelLocais p;
    // Switches on the rule that zones and reading routes exclude each other. It is set before
    // inicia() and before any selection.
    p.exclusaoZonaRota = true;
    ASSERT_TRUE(p.inicia());
    p.lstQuadranteZona->item(0)->setSelected(true);
    // Some search text, to show that changing tabs empties the box even when the question is
    // answered with No.
    p.txtBuscaBairro->setText("CEN");
    {
        // Each script lives in its own block, so the count of boxes starts again at zero for the
        // next click.
        caixa::Roteiro r;
        r.responde(caixa::No);
        p.Tabela_Click(1);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Já foi selecionado o quadrante/zona para esta manobra.\nDeseja desmarcar a "
                                       "selação de quadrate/zona para selecionar a Rota de leitura?"));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
        EXPECT_EQ(r.ultima().estilo, caixa::SimNao);
    }
    // After No the zone stays selected and the panel ends on tab 2 instead of the route tab asked
    // for, with the level options still hidden.
    EXPECT_EQ(p.lstQuadranteZona->selectedItems().size(), 1);
    EXPECT_EQ(p.Tabela->currentIndex(), 2);
    EXPECT_TRUE(p.txtBuscaBairro->text().isEmpty());
    EXPECT_TRUE(p.PnlOpcoes->isHidden());
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        p.Tabela_Click(1);
        EXPECT_EQ(r.quantas(), 1);
    }
    // Yes drops the zones, and the level options appear now that the route tab is accepted.
    EXPECT_TRUE(p.lstQuadranteZona->selectedItems().isEmpty());
    EXPECT_FALSE(p.PnlOpcoes->isHidden());
    // Without zones selected nothing is asked.
    caixa::Roteiro r;
    p.Tabela_Click(1);
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Manobras, TheRecordChecksRefuseInTheirOrder)
{
    // muda spoils one thing in a valid record; the rest is the refusal expected. n is the place of
    // the check in the sequence and appears when a case fails. limpa is false for blank boxes, for
    // the absence of places and for texts that are too long, and true for invalid or misordered
    // dates and hours.
    struct Caso {
        int n;
        std::function<void(Campos &)> muda;
        const char *mensagem;
        const char *caixa;
        bool limpa;
    };
    // Changes the situation alone. With the four executed boxes still empty, the first of them is
    // the one refused, and the next cases fill them to reach the later checks.
    const auto concluido = [](Campos &c) { c.situacao = u8("CONCLUÍDO"); };
    // Fills the executed boxes with a valid span, 09:00 to 10:00, so that each case can spoil a
    // single one: an end of 08:59 falls a minute before the start and triggers check 23.
    const auto execucao = [](Campos &c) {
        c.dataInicialExec = "10/03/2024";
        c.horaInicialExec = "09:00";
        c.dataFinalExec = "10/03/2024";
        c.horaFinalExec = "10:00";
    };
    // Cases 13 to 16 apply because the record is concluded. Cases 17 to 23 leave the situation
    // empty and are refused all the same: executed times that were filled in are checked in any
    // case. The second case of check 10 shows that hours count as well as dates.
    const Caso casos[] = {
        {1, [](Campos &c) { c.motivo = "  "; }, "Motivo da manobra em branco. Verifique!!!", "txtMotivoManobra", false},
        {2, [](Campos &c) { c.dataInicial = "  /  /    "; }, "Data inicial da manobra em branco. Verifique!!!",
         "MskDataInicial", false},
        {3, [](Campos &c) { c.dataInicial = "31/02/2024"; }, "Data inicial da manobra não é uma data válida!!!",
         "MskDataInicial", true},
        {4, [](Campos &c) { c.horaInicio = ":"; }, "Hora de início da manobra em branco. Verifique!!!", "mskHoraInicio",
         false},
        {5, [](Campos &c) { c.horaInicio = "25:00"; }, "Hora de início da manobra inválida!!!", "mskHoraInicio", true},
        {6, [](Campos &c) { c.dataFinal = ""; }, "Data final da manobra em branco. Verifique!!!", "MskDataFinal", false},
        {7, [](Campos &c) { c.dataFinal = "00/13/2024"; }, "Data final da manobra não é uma data válida!!!",
         "MskDataFinal", true},
        {8, [](Campos &c) { c.horaFim = ""; }, "Hora final da manobra em branco. Verifique!!!", "mskHoraFim", false},
        {9, [](Campos &c) { c.horaFim = "10:61"; }, "Hora final da manobra inválida!!!", "mskHoraFim", true},
        {10, [](Campos &c) { c.dataInicial = "11/03/2024"; },
         "Data inicial prevista é maior que a data final. Verifique!!!", "MskDataInicial", true},
        {10, [](Campos &c) { c.horaInicio = "11:01"; }, // the same day, the end before the start
         "Data inicial prevista é maior que a data final. Verifique!!!", "MskDataInicial", true},
        {11, [](Campos &c) { c.algumLocal = false; },
         "Nenhuma opção de relacionamento da manobra selecionada (Quadrante, Rota de leitura, Bairro ou "
         "Lougradouro). Verifique!!!",
         "Tabela", false},
        {13, concluido, "Data inicial da execução da manobra em branco. Verifique!!!", "mskDataInicialExec", false},
        {14, [&](Campos &c) { concluido(c); c.dataInicialExec = "10/03/2024"; },
         "Hora inicial da execução da manobra em branco. Verifique!!!", "mskHoraInicialExec", false},
        {15, [&](Campos &c) { concluido(c); execucao(c); c.dataFinalExec = ""; },
         "Data final da execução da manobra em branco. Verifique!!!", "mskDataFinalExec", false},
        {16, [&](Campos &c) { concluido(c); execucao(c); c.horaFinalExec = ""; },
         "Hora final da execução da manobra em branco. Verifique!!!", "mskHoraFinalExec", false},
        {17, [&](Campos &c) { execucao(c); c.dataInicialExec = "32/01/2024"; },
         "Data inicial da execução da manobra inválida!", "mskDataInicialExec", true},
        {18, [&](Campos &c) { execucao(c); c.horaInicialExec = ""; },
         "Hora do início da execução da manobra em branco. Verifique!!!", "mskHoraInicialExec", false},
        {19, [&](Campos &c) { execucao(c); c.horaInicialExec = "99:99"; },
         "Hora do início da execução da manobra em inválida!!!", "mskHoraInicialExec", true},
        {20, [&](Campos &c) { execucao(c); c.dataFinalExec = "30/02/2024"; },
         "Data final da execução da manobra inválida!", "mskDataFinalExec", true},
        {21, [&](Campos &c) { execucao(c); c.horaFinalExec = ""; },
         "Hora final da execução da manobra em branco. Verifique!!!", "mskHoraFinalExec", false},
        {22, [&](Campos &c) { execucao(c); c.horaFinalExec = "24:00"; },
         "Hora final da execução da manobra em inválida!!!", "mskHoraFinalExec", true},
        {23, [&](Campos &c) { execucao(c); c.horaFinalExec = "08:59"; },
         "Data inicial de execução é maior que a data final. Verifique!!!", "mskDataInicialExec", true},
        {24, [](Campos &c) { c.area = QString(201, 'A'); }, "Área da manobra com mais de 200 caracteres. Verifique!!!",
         "cmbArea", false},
        {25, [](Campos &c) { c.registro = QString(51, 'R'); },
         "Registro da manobra com mais de 50 caracteres. Verifique!!!", "cmbRegistro", false},
    };
    for (const Caso &k : casos) {
        // A fresh valid record for each case, so the refusal can come from the one change made and
        // not from an earlier case.
        Campos c = camposValidos();
        k.muda(c);
        // Takes the fields by reference and may change them: an empty situation is filled in. The
        // first failing check is the one returned, and an empty optional means the record passed.
        const std::optional<Recusa> r = Valida_Manobra(c);
        ASSERT_TRUE(r) << k.n;
        EXPECT_EQ(r->mensagem, u8(k.mensagem)) << k.n;
        EXPECT_EQ(r->caixa, k.caixa) << k.n;
        EXPECT_EQ(r->limpa, k.limpa) << k.n;
    }
    // 12: an empty situation becomes "EM EXECUÇÃO" and the record passes;
    // a start equal to the end passes too.
    Campos c = camposValidos();
    c.horaFim = c.horaInicio;
    EXPECT_FALSE(Valida_Manobra(c));
    EXPECT_EQ(c.situacao, u8("EM EXECUÇÃO"));
    // The limits are inclusive: 200 and 50 characters pass here, while 201 and 51 are refused in
    // the table.
    c.area = QString(200, 'A');
    c.registro = QString(50, 'R');
    EXPECT_FALSE(Valida_Manobra(c));
}

TEST_F(Manobras, TheCheckDigitAndTheNumberForms)
{
    EXPECT_EQ(DigitoManobra(12, 2024), 3);
    EXPECT_EQ(DigitoManobra(1, 2024), 6);
    // The code is padded to five digits, then come a separator, the year and the check digit. The
    // separator is a dot unless another is given, and a longer code such as 123456 is kept whole.
    EXPECT_EQ(NumeroManobra(12, 2024, 3), "00012.2024-3");
    EXPECT_EQ(NumeroManobra(12, 2024, 3, '/'), "00012/2024-3");
    EXPECT_EQ(NumeroManobra(123456, 2024, 0, '/'), "123456/2024-0");
}

TEST_F(Manobras, AnInsertGetsItsOwnNumberWhileAnotherWorkstationInserts)
{
    // Another workstation's row lands right after ours, before our links.
    const QString outra = "INSERT INTO Manobra (Ano, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, "
                          "DtInicioExec, DtFimExec, DtCadastro, Operador) VALUES (2024, 'OUTRA', '', '', "
                          "'2024-01-01 00:00:00', '2024-01-01 00:00:00', '1899-12-30 00:00:00', '1899-12-30 00:00:00', "
                          "'2024-01-01 00:00:00', 'OUTRO')";
    // A trigger inserts the other row within our own INSERT, the tightest interleaving there can
    // be. The test on Motivo keeps the trigger from answering its own row; in PostgreSQL it would
    // otherwise fire itself again without end.
    if (req().backend() == db::Backend::SQLite) {
        req().exec("CREATE TRIGGER outra_estacao AFTER INSERT ON Manobra WHEN NEW.Motivo <> 'OUTRA' BEGIN " + outra +
                   "; END");
    } else {
        req().exec("CREATE FUNCTION outra_estacao() RETURNS trigger AS $$ BEGIN IF NEW.Motivo <> 'OUTRA' THEN " +
                   outra + "; END IF; RETURN NULL; END $$ LANGUAGE plpgsql");
        req().exec("CREATE TRIGGER outra_estacao AFTER INSERT ON Manobra FOR EACH ROW EXECUTE FUNCTION outra_estacao()");
    }
    const qint64 n = insere("NOSSA", 0, {{}, {1}, {10}});
    // The code returned must be the one of our row. The next line shows that a higher code exists
    // by then, so taking the highest code in the table would have given the other workstation's
    // record.
    EXPECT_EQ(req().scalar("SELECT Motivo FROM Manobra WHERE Cod_manobra = ?", {n}).toString(), "NOSSA");
    EXPECT_GT(conta("SELECT MAX(Cod_manobra) FROM Manobra"), n);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_bairro WHERE Cod_manobra = " + QString::number(n)), 1);
    // One link in the whole table, so nothing was hung on the other row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_bairro"), 1);
    const int ano = QDate::currentDate().year();
    // The audit writer keeps its texts in capitals.
    EXPECT_EQ(auditorias("480"), QStringList{"CADASTRO DE NOVA DA MANOBRA " +
                                             NumeroManobra(n, ano, DigitoManobra(n, ano))});
    // The check digit depends on the code, which the database assigns, so it has to be stored to
    // match the code actually given.
    EXPECT_EQ(conta("SELECT Dv FROM Manobra WHERE Cod_manobra = " + QString::number(n)), DigitoManobra(n, ano));
}

TEST_F(Manobras, AFailureAfterTheLinksLeavesNothingOrTheOldRecord)
{
    // Stored before the audit is made to fail, so there is a complete old record to compare with
    // after each failed write.
    const qint64 n = insere("ANTIGO", 0, {{}, {1}, {10}});
    falhaNaAuditoria();
    Manobra m = ValoresDosCampos(camposValidos());
    // The audit row comes last, so by the time it fails the manoeuvre and its links have been
    // written. Counts that stay at 1 show that these were undone together with it.
    EXPECT_THROW(InsereManobra(req(), m, {{}, {2}, {14}}, {"MARIA", "p", "j"}), std::exception);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_bairro"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_logradouro"), 1);

    m = ValoresDosCampos(camposValidos());
    // With a stored code the same failure hits an update: neighbourhood 1 and street 10 must come
    // back although the call was replacing them with 2 and 14.
    m.cod = n;
    EXPECT_THROW(AlteraManobra(req(), m, {{}, {2}, {14}}, {"MARIA", "p", "j"}), std::exception);
    EXPECT_EQ(LeManobra(req(), n)->motivo, "ANTIGO");
    const Ligacoes l = LeLigacoes(req(), n);
    EXPECT_EQ(l.bairros, QVector<qint64>{1});
    EXPECT_EQ(l.logradouros, QVector<qint64>{10});
    // A number no longer stored is refused, nothing written.
    contas().exec("DROP TRIGGER falha_aud" + QString(req().backend() == db::Backend::SQLite ? "" : " ON auditoria"));
    // The trigger is gone by now, so the exception can come from the unknown code alone and not
    // from the audit.
    m.cod = n + 50;
    EXPECT_THROW(AlteraManobra(req(), m, {{}, {2}, {}}, {"MARIA", "p", "j"}), std::exception);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_bairro"), 1);
}

TEST_F(Manobras, TheRegisterInsertsWithEmptyExecutionAndAudits)
{
    FrmCadManobra *f = FrmCadManobra::Abre();
    // A title without a number, the update button hidden and printing disabled are the marks of
    // insert mode.
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra");
    EXPECT_TRUE(f->CmdAlterar->isHidden());
    EXPECT_FALSE(f->cmdImprimir->isEnabled());
    // Blanks around it and small letters: the record must come out trimmed and in capitals.
    f->txtMotivoManobra->setText(" troca de registro ");
    f->cmbArea->setEditText("centro");
    f->MskDataInicial->setText("10/03/2024");
    f->mskHoraInicio->setText("09:00");
    f->MskDataFinal->setText("10/03/2024");
    f->mskHoraFim->setText("11:00");
    f->txtObservacao->setPlainText(QString(310, 'x'));
    // The box itself cuts the 310 characters to 300, before any save.
    EXPECT_EQ(f->txtObservacao->toPlainText().size(), 300);
    f->locais->lstBairros->item(0)->setSelected(true);
    {
        caixa::Roteiro r;
        // The first answer closes the success message and the second cancels the question about
        // printing, so the record is saved but no print is audited.
        r.responde(caixa::OK).responde(caixa::Cancel);
        f->CmdInserir->click();
        EXPECT_EQ(r.textos(), (QStringList{"Manobra cadastrada com sucesso!",
                                           u8("Deseja enviar o arquivo de impressão direto para a impressora?")}));
    }
    const qint64 n = conta("SELECT MAX(Cod_manobra) FROM Manobra");
    const std::optional<Manobra> m = LeManobra(req(), n);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->motivo, "TROCA DE REGISTRO");
    EXPECT_EQ(m->area, "CENTRO");
    EXPECT_EQ(m->situacao, 0);
    // Empty executed boxes are stored as the base date, 30/12/1899 at midnight, which stands for
    // "not executed yet".
    EXPECT_EQ(m->inicioExec, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(m->fimExec, m->inicioExec);
    EXPECT_EQ(m->operador, "OPERADORA");
    EXPECT_EQ(auditorias("480").size(), 1);
    EXPECT_TRUE(auditorias("482").isEmpty()); // the print was cancelled
    // Back in insert mode, empty.
    EXPECT_TRUE(f->txtMotivoManobra->text().isEmpty());
    EXPECT_EQ(f->cmbSituacao->currentIndex(), -1);
    EXPECT_EQ(f->cmbArea->count(), 1);

    // Loaded: the executed boxes stay empty, the situation shown.
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    // The action given by name sets the code and loads the record, the way the tests here open a
    // stored manoeuvre.
    EXPECT_EQ(f->vvCodManobra, n);
    EXPECT_EQ(f->MskDataInicial->text(), "10/03/2024");
    EXPECT_EQ(f->mskHoraFim->text(), "11:00");
    // The mask leaves its blanks and separators in the text of an empty box, so they are removed
    // before comparing with "".
    EXPECT_EQ(f->mskDataInicialExec->text().remove(' ').remove('/'), "");
    EXPECT_EQ(f->mskHoraFinalExec->text().remove(' ').remove(':'), "");
    EXPECT_EQ(f->cmbSituacao->currentText(), u8("EM EXECUÇÃO"));
    EXPECT_EQ(nomesSelecionados(f->locais->lstBairros), QStringList{"CENTRO"});
    EXPECT_TRUE(f->windowTitle().startsWith("Cadastro de manobra - 00001."));
    EXPECT_FALSE(f->CmdAlterar->isHidden());
    EXPECT_TRUE(f->CmdInserir->isHidden());

    // An update: the remark and a street; printed to the preview.
    f->txtObservacao->setPlainText("fechar registro 3");
    // Row 0 is RUA AÇUDE, first by name, with code 12; that is the code expected among the stored
    // links below.
    f->locais->lstLogradouro->item(0)->setSelected(true);
    {
        caixa::Roteiro r;
        // Yes to reprinting, then No to sending it straight to the printer, which leads to the
        // preview. The third box, at the end of the print, has no answer scripted.
        r.responde(caixa::Yes).responde(caixa::No);
        f->CmdAlterar->click();
        EXPECT_EQ(r.quantas(), 3);
        EXPECT_EQ(r.caixas()[0].texto, u8("Manobra alterada com sucesso!\n\nDeseja reimprimir a Manobra?"));
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão"));
        EXPECT_EQ(r.ultima().titulo, u8("Controle de Impressão"));
    }
    const int ano = QDate::currentDate().year();
    const QString numero = NumeroManobra(n, ano, DigitoManobra(n, ano));
    EXPECT_EQ(auditorias("481"), QStringList{u8("ATUALIZAÇÃO DE MANOBRA ") + numero});
    EXPECT_EQ(auditorias("482"), QStringList{u8("IMPRESSÃO DA MANOBRA ") + numero});
    EXPECT_EQ(LeLigacoes(req(), n).logradouros, QVector<qint64>{12});
    // A successful update returns the window to insert mode, so the record must be loaded again
    // before another change.
    EXPECT_FALSE(f->cmdImprimir->isEnabled());
    EXPECT_TRUE(f->txtObservacao->toPlainText().isEmpty());

    // A number not stored: the message, insert mode.
    caixa::Roteiro r;
    // Set directly, followed by the lookup. The message pads the number to five digits, 77
    // becoming 00077.
    f->vvCodManobra = 77;
    f->Ve_se_existe();
    EXPECT_EQ(r.textos(), QStringList{u8("Nenhuma manobra cadastrada sobre o número passado [00077]")});
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra");
}

// A window opened before another clerk concluded the manoeuvre saves only
// the remark its clerk typed: the conclusion and its times stay.
TEST_F(Manobras, AnUpdateWritesOnlyWhatTheClerkChangedAndKeepsAConclusionMadeElsewhere)
{
    const qint64 n = insere("VAZAMENTO", 0, {{}, {1}, {}}, "ANTES");
    FrmCadManobra *f = FrmCadManobra::Abre();
    // Loaded while the situation is still 0. The window keeps showing that after the other
    // workstation concludes the manoeuvre, which is what the save has to cope with.
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    SegundaEstacao outra(params);
    const QDateTime inicio(QDate(2024, 3, 10), QTime(9, 0)), fim(QDate(2024, 3, 10), QTime(10, 30));
    outra.como([&] {
        // Within como() the connection is taken from estado() and not from the fixture's req(), so
        // the change is made as the other workstation.
        Manobra m = *LeManobra(*estado().Conexao_Requerimento, n);
        m.situacao = 2;
        m.inicioExec = inicio;
        m.fimExec = fim;
        AlteraManobra(*estado().Conexao_Requerimento, m, LeLigacoes(*estado().Conexao_Requerimento, n),
                      {"JOAO", "requerimento", "FrmCadManobra"});
    });
    // The single box the clerk changes; what the other boxes show is by now out of date.
    f->txtObservacao->setPlainText("registro 3 fechado");
    caixa::Roteiro r;
    r.responde(caixa::No);
    f->CmdAlterar->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Manobra alterada com sucesso!\n\nDeseja reimprimir a Manobra?")});
    const std::optional<Manobra> m = LeManobra(req(), n);
    ASSERT_TRUE(m);
    // Had the save written the whole screen, the situation would be back to 0 and the executed
    // times to the base date.
    EXPECT_EQ(m->situacao, 2);
    EXPECT_EQ(m->inicioExec.toString("dd/MM/yyyy HH:mm"), "10/03/2024 09:00");
    EXPECT_EQ(m->fimExec.toString("dd/MM/yyyy HH:mm"), "10/03/2024 10:30");
    // The remark keeps its small letters, unlike the reason, which is stored in capitals.
    EXPECT_EQ(m->observacao, "registro 3 fechado");
    EXPECT_EQ(m->motivo, "VAZAMENTO");
    EXPECT_EQ(LeLigacoes(req(), n).bairros, QVector<qint64>{1});
    // One audit row for the other workstation's conclusion and one for this save.
    EXPECT_EQ(auditorias("481").size(), 2);
}

// A field changed here and elsewhere is refused, named, and the window
// shows the record as stored; a record removed meanwhile is not found.
TEST_F(Manobras, AFieldChangedHereAndElsewhereOrARecordGoneIsRefusedAndReloaded)
{
    const qint64 n = insere("VAZAMENTO", 0, {{}, {1}, {}}, "ANTES");
    FrmCadManobra *f = FrmCadManobra::Abre();
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    SegundaEstacao outra(params);
    // Written by plain SQL, so it leaves no audit row and the count of 481 further down speaks for
    // the window alone.
    outra.req().exec("UPDATE Manobra SET Observacao = 'DELA' WHERE Cod_manobra = ?", {n});
    // The reason is changed here alone and the remark on both sides. The clash on the remark must
    // hold back the reason as well: a save goes in whole or not at all.
    f->txtMotivoManobra->setText("troca de registro");
    f->txtObservacao->setPlainText("minha");
    {
        caixa::Roteiro r;
        f->CmdAlterar->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.contains(u8("\"Observação\"")) &&
                    r.ultima().texto.contains(u8("outra estação")))
            << r.ultima().texto.toStdString();
    }
    std::optional<Manobra> m = LeManobra(req(), n);
    EXPECT_EQ(m->observacao, "DELA");
    EXPECT_EQ(m->motivo, "VAZAMENTO"); // nothing of the save written
    EXPECT_EQ(auditorias("481").size(), 0);
    // Both boxes now show the stored values. What the clerk typed is gone and has to be typed
    // again, as happens next.
    EXPECT_EQ(f->txtObservacao->toPlainText(), "DELA");
    EXPECT_EQ(f->txtMotivoManobra->text(), "VAZAMENTO");

    // Reloaded, the clerk's own change goes through.
    f->txtMotivoManobra->setText("troca de registro");
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        f->CmdAlterar->click();
    }
    m = LeManobra(req(), n);
    EXPECT_EQ(m->motivo, "TROCA DE REGISTRO");
    EXPECT_EQ(m->observacao, "DELA");

    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    // The links and the record are both removed, so a save that went on without finding the record
    // would show up as a stray row in either table.
    outra.req().exec("DELETE FROM Manobra_bairro WHERE Cod_manobra = ?", {n});
    outra.req().exec("DELETE FROM Manobra WHERE Cod_manobra = ?", {n});
    f->txtObservacao->setPlainText("outra");
    caixa::Roteiro r;
    f->CmdAlterar->click();
    EXPECT_TRUE(r.textos().join("|").contains(u8("não encontrado"))) << r.textos().join("|").toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Manobra_bairro"), 0);
    // The one row is from the successful save above; the refused one added none.
    EXPECT_EQ(auditorias("481").size(), 1);
    EXPECT_TRUE(f->CmdAlterar->isHidden()); // back in insert mode
}

TEST_F(Manobras, TheGridListsOneSituationAndItsRemarkOpensABox)
{
    const qint64 a = insere("ABERTA", 0, {{}, {1}, {}}, "obs aberta");
    insere("CANCELADA", 1, {{}, {1}, {}}, "obs cancelada");
    const qint64 c = insere("CONCLUIDA", 2, {{}, {2}, {}});
    // Manoeuvre 12 of 2024 shows as 00012/2024-3.
    req().exec("UPDATE Manobra SET Cod_manobra = 12, Ano = 2024, Dv = ? WHERE Cod_manobra = ?",
               {DigitoManobra(12, 2024), a});
    // The link follows the record to its new code, otherwise no neighbourhood would be selected
    // when it is opened further down.
    req().exec("UPDATE Manobra_bairro SET Cod_manobra = 12 WHERE Cod_manobra = ?", {a});
    FrmCadManobra *f = FrmCadManobra::Abre();
    {
        caixa::Roteiro r;
        f->tabb->setCurrentIndex(1); // the empty grid fills with situation 0
        EXPECT_EQ(r.textos(), QStringList{"1 registros encontrados!"});
        EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    }
    EXPECT_TRUE(f->optAberto->isChecked());
    ASSERT_EQ(f->Grid->rowCount(), 1);
    EXPECT_EQ(f->Grid->columnCount(), 9);
    EXPECT_EQ(f->Grid->horizontalHeaderItem(8)->text(), u8("Observação"));
    // The grid writes the number with a slash, while the window title of the same record uses a
    // dot.
    EXPECT_EQ(f->Grid->item(0, 0)->text(), "00012/2024-3");
    EXPECT_EQ(f->Grid->item(0, 2)->text(), "ABERTA");
    EXPECT_EQ(f->Grid->item(0, 3)->text(), "10/03/2024 09:00");
    // The executed start still holds the base date, and that is shown as an empty cell. The
    // concluded record below shows its 09:00 in the same column.
    EXPECT_EQ(f->Grid->item(0, 5)->text(), "");
    EXPECT_EQ(f->Grid->item(0, 7)->text(), u8("EM EXECUÇÃO"));
    {
        caixa::Roteiro r;
        f->optConcluidas->click();
        ASSERT_EQ(f->Grid->rowCount(), 1);
        // The plain code travels in the user data of the first cell, so it does not have to be
        // read back from the formatted number.
        EXPECT_EQ(f->Grid->item(0, 0)->data(Qt::UserRole).toLongLong(), c);
        EXPECT_EQ(f->Grid->item(0, 5)->text(), "10/03/2024 09:00");
        EXPECT_EQ(f->Grid->item(0, 7)->text(), u8("CONCLUÍDO"));
        f->optCanceladas->click();
        EXPECT_EQ(f->Grid->item(0, 8)->text(), "obs cancelada");
    }
    {
        // The remark: a box, nothing loaded.
        caixa::Roteiro r;
        // Column 8 is the remark: a double click there opens a box and leaves the window in insert
        // mode, whereas on column 2 it loads the record and returns to the first tab.
        f->Grid_DblClick(0, 8);
        EXPECT_EQ(r.textos(), QStringList{"obs cancelada"});
        EXPECT_EQ(r.ultima().titulo, u8("Manobra - Observação"));
        EXPECT_EQ(f->windowTitle(), "Cadastro de manobra");
    }
    caixa::Roteiro r;
    f->optAberto->click();
    // Drops the box raised by filling the grid, so the zero expected at the end covers loading the
    // record and starting a new one.
    r.limpa();
    f->Grid_DblClick(0, 2);
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra - 00012.2024-3");
    EXPECT_EQ(f->tabb->currentIndex(), 0);
    EXPECT_EQ(nomesSelecionados(f->locais->lstBairros), QStringList{"CENTRO"});
    f->cmdNovaManobra->click();
    EXPECT_EQ(f->windowTitle(), "Cadastro de manobra");
    EXPECT_EQ(f->vvCodManobra, 0);
    EXPECT_EQ(r.quantas(), 0);
    f->ocultarBotoes();
    EXPECT_TRUE(f->cmdNovaManobra->isHidden());
    EXPECT_FALSE(f->cmdLocalizar->isEnabled());
}

TEST_F(Manobras, ThePrintShowsTheRecordAndItsPlaces)
{
    Ligacoes l;
    // A zone link has zeros for route, sector and block, while a block link has them all. The
    // report must print the first as "Zona 7" and the second with each of its parts.
    l.roteiros = {{{"7", 0, 0, 0}, kTipoQuadrante}, {{"7", 2, 1, 2}, kNivelQuadra}};
    l.bairros = {2};
    l.logradouros = {12, 10};
    const qint64 n = insere("TROCA DE REGISTRO", 0, l, "FECHAR 3");
    rpt::Relatorio rel;
    ConfiguraImpressao(rel, n, estado().DirExe_Requerimento);
    EXPECT_EQ(rel.SelectionFormula(), "{MANOBRA.Cod_manobra} = " + QString::number(n));
    // While a subreport is chosen, DataFiles refers to the tables of that subreport. The choice is
    // reset before the report is generated.
    rel.setSubreportToChange("Manobra_bairro");
    EXPECT_TRUE(rel.DataFiles(1).toUpper().endsWith("BAIRRO"));
    rel.setSubreportToChange({});
    const QString t = rel.gera().texto();
    const int ano = QDate::currentDate().year();
    for (const QString &s : {NumeroManobra(n, ano, DigitoManobra(n, ano)), QString("TROCA DE REGISTRO"),
                             QString("10/03/2024 09:00"), u8("EM EXECUÇÃO"), QString("FECHAR 3"), QString("Zona 7"),
                             QString("Zona 7 - rota 02 - setor 01 - quadra 02"), u8("0002 - JARDIM SÃO JOSÉ"),
                             u8("0012 - RUA AÇUDE"), QString("0010 - RUA DAS FLORES")})
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    // The base date of a manoeuvre not yet executed must not reach the paper, nor a neighbourhood
    // that exists but is not linked.
    EXPECT_FALSE(t.contains("1899"));
    EXPECT_FALSE(t.contains("CENTRO"));
}

// Each save below passes the checks on its own clerk's screen; merged with
// what another workstation saved meanwhile (other fields, other links) the
// record would fail them: refused, naming what the other one changed,
// nothing of it written, and the window shows the record as stored.
TEST_F(Manobras, ASaveMergedWithAnotherWorkstationsChangeIsCheckedWholeAndRefusedNamingIt)
{
    const QDateTime nove(QDate(2024, 3, 10), QTime(9, 0));
    // outra is the change stored by the other workstation and aqui the one typed here. citados are
    // the fields the refusal has to name, and regra is the message of the check that the merged
    // record fails.
    struct Caso {
        const char *nome;
        std::function<void(db::Connection &, qint64)> outra;
        std::function<void(FrmCadManobra *)> aqui;
        QStringList citados; // the fields named as changed elsewhere
        const char *regra;
    };
    // Third case with its numbers: the plan is 09:00 to 11:00. The other side moves the end to
    // 09:30, still after 09:00; here the start moves to 10:00, still before the 11:00 on screen.
    // Merged, 10:00 comes after 09:30, which neither clerk could see.
    const Caso casos[] = {
        {"concluded at 10:00 elsewhere, executed start moved to 11:00 here",
         [](db::Connection &c, qint64 n) {
             c.exec("UPDATE Manobra SET Situacao = 2, DtFimExec = ? WHERE Cod_manobra = ?",
                    {QDateTime(QDate(2024, 3, 10), QTime(10, 0)), n});
         },
         [](FrmCadManobra *f) { f->mskHoraInicialExec->setText("11:00"); },
         {u8("Data final da execução"), u8("Situação")},
         "Data inicial de execução é maior que a data final. Verifique!!!"},
        {"concluded elsewhere, executed start emptied here",
         [](db::Connection &c, qint64 n) {
             c.exec("UPDATE Manobra SET Situacao = 2, DtFimExec = ? WHERE Cod_manobra = ?",
                    {QDateTime(QDate(2024, 3, 10), QTime(10, 0)), n});
         },
         [](FrmCadManobra *f) {
             f->mskDataInicialExec->clear();
             f->mskHoraInicialExec->clear();
         },
         {u8("Data final da execução"), u8("Situação")},
         "Data inicial da execução da manobra em branco. Verifique!!!"},
        {"planned end moved to 09:30 elsewhere, planned start to 10:00 here",
         [](db::Connection &c, qint64 n) {
             c.exec("UPDATE Manobra SET DtFimPrevisto = ? WHERE Cod_manobra = ?",
                    {QDateTime(QDate(2024, 3, 10), QTime(9, 30)), n});
         },
         [](FrmCadManobra *f) { f->mskHoraInicio->setText("10:00"); },
         {"Data final"},
         "Data inicial prevista é maior que a data final. Verifique!!!"},
        {"the street unlinked elsewhere, the neighbourhood unlinked here",
         [](db::Connection &c, qint64 n) { c.exec("DELETE FROM Manobra_logradouro WHERE Cod_manobra = ?", {n}); },
         [](FrmCadManobra *f) { f->locais->lstBairros->item(linha(f->locais->lstBairros, "CENTRO"))->setSelected(false); },
         {"Locais afetados"},
         "Nenhuma opção de relacionamento da manobra selecionada (Quadrante, Rota de leitura, Bairro ou Lougradouro). "
         "Verifique!!!"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        const qint64 n = insere("VAZAMENTO", 0, {{}, {1}, {10}});
        // An executed start on a manoeuvre still in situation 0, so the window has a date and an
        // hour there for the first two cases to change or empty.
        req().exec("UPDATE Manobra SET DtInicioExec = ? WHERE Cod_manobra = ?", {nove, n});
        FrmCadManobra *f = FrmCadManobra::Abre();
        ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
        {
            // The other workstation is closed before the save here, so its change is already
            // stored and what is tested is stale data, not a lock.
            SegundaEstacao outra(params);
            k.outra(outra.req(), n);
        }
        // Taken after the other change and before the save: this is the state that the refusal
        // must leave untouched, column by column.
        const db::Row antes = req().query("SELECT * FROM Manobra WHERE Cod_manobra = ?", {n}).front();
        const Ligacoes ligadas = LeLigacoes(req(), n);
        k.aqui(f);
        caixa::Roteiro r;
        f->CmdAlterar->click();
        // No answer is scripted, and a single box is expected: the refusal, with neither a success
        // message nor a question about printing.
        ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
        const QString texto = r.ultima().texto;
        EXPECT_TRUE(texto.contains(u8("outra estação"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(u8(k.regra))) << texto.toStdString();
        for (const QString &c : k.citados)
            EXPECT_TRUE(texto.contains(c)) << texto.toStdString();
        const db::Row depois = req().query("SELECT * FROM Manobra WHERE Cod_manobra = ?", {n}).front();
        for (int i = 0; i < antes.size(); ++i)
            EXPECT_EQ(antes.at(i), depois.at(i)) << antes.names().at(i).toStdString();
        EXPECT_TRUE(LeLigacoes(req(), n) == ligadas);
        EXPECT_EQ(auditorias("481").size(), 0);
        // Reloaded: the record as stored now.
        EXPECT_EQ(f->vvCodManobra, n);
        EXPECT_FALSE(f->CmdAlterar->isHidden());
        // The next case has to start from a new window, without the record loaded in this one.
        delete f;
    }
}

// The lists of a restricted operator show only his municipality, and only
// one route level at a time: a save adds and removes what he changed and
// keeps every link the lists could not show.
TEST_F(Manobras, ASaveWritesOnlyTheLinksTheClerkAddedOrRemovedAndKeepsThoseTheListsCannotShow)
{
    // The three links differ in what hides them. quadra10 belongs to municipality 2 and is a block
    // link, so it can be shown; setor10 has no block and needs another level; quadra7 belongs to
    // municipality 1.
    const LigacaoRoteiro quadra10{{"10", 1, 4, 5}, kNivelQuadra}, setor10{{"10", 1, 4, 0}, kNivelSetor},
        quadra7{{"7", 1, 1, 1}, kNivelQuadra};
    const qint64 n = insere("VAZAMENTO", 0, {{quadra10, setor10, quadra7}, {1}, {11}});
    // Turned on after the insert and before the window opens, so the record holds links outside
    // what this operator's lists will show.
    estado().RestringeMunicipio = true;
    estado().MunicipiosOperador = "2";
    FrmCadManobra *f = FrmCadManobra::Abre();
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    ASSERT_EQ(f->locais->lstBairros->count(), 1);
    EXPECT_EQ(nomesSelecionados(f->locais->lstLogradouro), QStringList{"AV BRASIL"});
    // One route selected out of three stored. Saving the selection as the complete set would
    // therefore delete the other two.
    EXPECT_EQ(f->locais->lstRotaleitura->selectedItems().size(), 1);
    f->locais->lstBairros->item(0)->setSelected(true); // VILA NOVA, municipality 2
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        f->CmdAlterar->click();
        EXPECT_EQ(r.textos(), QStringList{u8("Manobra alterada com sucesso!\n\nDeseja reimprimir a Manobra?")});
    }
    Ligacoes l = LeLigacoes(req(), n);
    // Neighbourhood 1 was not in the list and stays; 12345 is the one the clerk added.
    EXPECT_EQ(l.bairros, (QVector<qint64>{1, 12345}));
    EXPECT_EQ(l.logradouros, QVector<qint64>{11});
    ASSERT_EQ(l.roteiros.size(), 3);
    for (const LigacaoRoteiro &r : {quadra10, setor10, quadra7})
        EXPECT_TRUE(l.roteiros.contains(r)) << r.roteiro.zona.toStdString() << " " << r.tipo.toStdString();

    // A removal removes that link alone.
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    // The one listed street, AV BRASIL, was selected on loading, so clearing it counts as a
    // removal. A link that was not listed is not taken as removed.
    f->locais->lstLogradouro->item(0)->setSelected(false);
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        f->CmdAlterar->click();
    }
    l = LeLigacoes(req(), n);
    EXPECT_EQ(l.bairros, (QVector<qint64>{1, 12345}));
    EXPECT_TRUE(l.logradouros.isEmpty());
    EXPECT_EQ(l.roteiros.size(), 3);
}

// A neighbourhood the clerk adds, deleted elsewhere since the lists showed
// it: no link to a code that may name another one later.
TEST_F(Manobras, ANeighbourhoodAddedButDeletedElsewhereMeanwhileRefusesTheSave)
{
    const qint64 n = insere("VAZAMENTO", 0, {{}, {1}, {}});
    FrmCadManobra *f = FrmCadManobra::Abre();
    ASSERT_TRUE(executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(n)));
    // Code 2, picked while the list still shows it. The list is not loaded again before the save,
    // so the save itself has to look the code up.
    f->locais->lstBairros->item(linha(f->locais->lstBairros, u8("JARDIM SÃO JOSÉ")))->setSelected(true);
    {
        SegundaEstacao outra(params);
        outra.contas().exec("DELETE FROM bairro WHERE cod_bairro = 2");
    }
    caixa::Roteiro r;
    f->CmdAlterar->click();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Bairro 0002 não encontrado"))) << r.ultima().texto.toStdString();
    // The old link is intact, and with no update audited the refusal left no trace in the
    // database.
    EXPECT_EQ(LeLigacoes(req(), n).bairros, QVector<qint64>{1});
    EXPECT_EQ(auditorias("481").size(), 0);
}
