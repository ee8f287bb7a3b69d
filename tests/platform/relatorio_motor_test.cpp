/*
 * Exercises the report engine from template to printed pages. The tests write XML templates to a
 * temporary folder, insert rows where they need them through two database connections, override
 * parts of the report with setters, then call gera(), which yields a document. Most compare its
 * text(), where each page opens with a "=== Página n/m ===" line, and others expect an rpt::Erro.
 * Faults in a template or a formula are expected from gera(), so setters may be called in between
 * and the same report generated again.
 */
#include "platform/report/relatorio.h"
#include "harness/fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace rqtest;

// Shared by the tests below: the base supplies the contas() and req() connections, this class the
// template folder and short ways to build a report and insert a row.
class Motor : public BancoTeste {
protected:
    // Writes a template into the test's folder; the report names it by path.
    QString modelo(const QString &nome, const QString &xml)
    {
        QFile f(pasta.filePath(nome + ".xml"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        // The file written ends in .xml but the path handed back ends in .rpt: the engine is given
        // the .rpt name and has to find the XML beside it.
        return pasta.filePath(nome + ".rpt");
    }
    rpt::Relatorio relatorio(const QString &arquivo)
    {
        rpt::Relatorio r;
        r.setReportFileName(arquivo);
        // Templates pick a connection by name in their banco attribute, CONTAS or REQUERIM, so
        // both are supplied even where a test reads from one.
        r.setConexoes({&contas(), &req()});
        return r;
    }
    // Inserts one row into any table that has these four columns. Other columns stay unset, so a
    // test that needs one, such as valor02, updates it afterwards. The table name is joined into
    // the SQL as text, while the values are bound.
    void linha(db::Connection &c, const QString &tabela, const QString &indice, const QVariant &campo01, int valor06,
               const QString &valor01 = "0")
    {
        c.exec("INSERT INTO " + tabela + " (indice, campo01, valor06, valor01) VALUES (?, ?, ?, ?)",
               {indice, campo01, valor06, db::Dinheiro::deTexto(valor01).paraBanco()});
    }
    // Templates of one test share this folder, which is how a sub-report is found from its main
    // report. It is deleted with the fixture.
    QTemporaryDir pasta;
};

TEST_F(Motor, DataFilesStandInForTheTemplatesTablesAcrossBothDatabases)
{
    // NAOEXISTE names a table that no expression uses; the report must still print. TEMPORARIO2 is
    // joined from the other database through its liga condition.
    const QString arq = modelo("lig", R"X(<relatorio nome="Lig">
        <tabela alias="TEMPORARIOREQ4" banco="REQUERIM"/>
        <tabela alias="TEMPORARIO2" banco="CONTAS" liga="{TEMPORARIO2.indice} = {TEMPORARIOREQ4.campo01}"/>
        <tabela alias="NAOEXISTE" banco="CONTAS"/>
        <ordem>+{TEMPORARIOREQ4.indice}</ordem>
        <detalhe altura="5">
          <campo x="0" y="0" l="20" a="4" expr="{TEMPORARIOREQ4.indice}"/>
          <campo x="20" y="0" l="50" a="4" expr="IIf(IsNull({TEMPORARIO2.campo01}), '-', {TEMPORARIO2.campo01})"/>
        </detalhe></relatorio>)X");
    // A per-workstation table in place of the template's TEMPORARIOREQ4.
    req().exec("CREATE TABLE TEMPORARIOREQ_9_X (indice VARCHAR(10), campo01 VARCHAR(50), valor06 INTEGER, valor01 NUMERIC(19,4))");
    // Inserted out of order, so the output is sorted only if the template's ordem is applied. "Z"
    // has no partner in Temporario2 and tests the unmatched join.
    linha(req(), "TEMPORARIOREQ_9_X", "3", "Z", 0);
    linha(req(), "TEMPORARIOREQ_9_X", "1", "A", 0);
    linha(req(), "TEMPORARIOREQ_9_X", "2", "B", 0);
    linha(contas(), "Temporario2", "A", "alfa", 0);
    linha(contas(), "Temporario2", "B", "beta", 0);

    rpt::Relatorio r = relatorio(arq);
    // Index 0 is the template's first tabela. Only the table read changes: formulas, links and the
    // order go on using the alias TEMPORARIOREQ4.
    r.setDataFile(0, "REQUERIM.DBO.TEMPORARIOREQ_9_X");
    r.setSelectionFormula("{TEMPORARIOREQ4.indice} <> '2'");
    // Row 2 is dropped by the selection. Row 1 joins A to "alfa"; row 3 finds nothing for Z but is
    // kept, its joined field null, so IIf prints "-".
    EXPECT_EQ(r.gera().texto().toStdString(), "=== Página 1/1 ===\n1 | alfa\n3 | -\n");
}

// A window's data files may put the tables a row joins before the table
// whose rows drive the report.
TEST_F(Motor, ATableMarkedAsDrivingLeadsThoughTheTablesItJoinsComeFirst)
{
    // The joins form a chain listed backwards: BAIRRO needs LOGRADOURO, which needs
    // TEMPORARIOREQ2. Without conduz="sim" nothing in the list would tell that the last table
    // leads.
    const QString arq = modelo("conduz", R"X(<relatorio nome="Conduz">
        <tabela alias="BAIRRO" banco="CONTAS" liga="{BAIRRO.cod_bairro} = {LOGRADOURO.cod_bairro}"/>
        <tabela alias="LOGRADOURO" banco="CONTAS" liga="{LOGRADOURO.cod_logradouro} = {TEMPORARIOREQ2.valor06}"/>
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM" conduz="sim"/>
        <ordem>+{TEMPORARIOREQ2.indice}</ordem>
        <detalhe altura="5">
          <campo x="0" y="0" l="20" a="4" expr="{TEMPORARIOREQ2.indice}"/>
          <campo x="20" y="0" l="50" a="4" expr="IIf(IsNull({BAIRRO.nome_bairro}), '-', {BAIRRO.nome_bairro})"/>
        </detalhe></relatorio>)X");
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (4, 'CENTRO')");
    contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, cod_bairro) VALUES (9, 'RUA A', 4)");
    // Row 1 goes from valor06 9 to street 9, then to district 4, CENTRO. Row 2 asks for street 8,
    // which does not exist, so the missing link carries through to the district and prints "-".
    linha(req(), "TemporarioReq2", "1", "x", 9);
    linha(req(), "TemporarioReq2", "2", "y", 8);
    EXPECT_EQ(relatorio(arq).gera().texto().toStdString(), "=== Página 1/1 ===\n1 | CENTRO\n2 | -\n");
}

TEST_F(Motor, SubReportsFollowTheMainRowThroughTheirLinks)
{
    // A {?Pm-...} parameter takes its value from the main report's current row: one here carries a
    // field, the other the main formula Marca. The main template calls this one "Itens" and the
    // file is itens.xml, so the case of the name must not matter.
    modelo("itens", R"X(<relatorio nome="Itens">
        <tabela alias="TEMPORARIOREQ3" banco="REQUERIM"/>
        <formula nome="Prefixo">'?'</formula>
        <selecao>{TEMPORARIOREQ3.valor06} = {?Pm-TEMPORARIOREQ2.valor06}</selecao>
        <ordem>+{TEMPORARIOREQ3.campo01}</ordem>
        <detalhe altura="4"><campo x="5" y="0" l="50" a="4" expr="{@Prefixo} + {TEMPORARIOREQ3.campo01} + {?Pm-@Marca}"/></detalhe>
        </relatorio>)X");
    const QString arq = modelo("principal", R"X(<relatorio nome="Principal">
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM"/>
        <formula nome="Marca">'!'</formula>
        <selecao>{TEMPORARIOREQ2.valor06} = 20</selecao>
        <ordem>+{TEMPORARIOREQ2.indice}</ordem>
        <detalhe altura="5">
          <campo x="0" y="0" l="20" a="4" expr="{TEMPORARIOREQ2.indice}"/>
          <campo x="20" y="0" l="20" a="4" expr="{TEMPORARIOREQ2.valor06}"/>
          <sub nome="Itens" x="0" y="5" l="100" a="0"/>
        </detalhe></relatorio>)X");
    linha(req(), "TemporarioReq2", "1", "x", 10);
    linha(req(), "TemporarioReq2", "2", "y", 20);
    // Two items belong to 10, one to 20, and "d" to 30, which has no main row and so must not
    // appear.
    for (auto [i, c, v] : {std::tuple{"1", "b", 10}, {"2", "a", 10}, {"3", "c", 20}, {"4", "d", 30}})
        linha(req(), "TemporarioReq3", i, c, v);

    rpt::Relatorio r = relatorio(arq);
    r.setSelectionFormula(""); // replaces the template's own: every row
    // Chooses the report that the following setters act on, so it must come before setFormula; the
    // empty name further down goes back to the main report.
    r.setSubreportToChange("itens");
    r.setFormula(0, "Prefixo = '-'");
    r.setSubreportToChange("");
    // Main row 10 prints its items sorted as a, b although b was inserted first. The "-" shows
    // that the new Prefixo replaced the template's "?", and the "!" comes from the main report's
    // Marca.
    EXPECT_EQ(r.gera().texto().toStdString(), "=== Página 1/1 ===\n1 | 10\n-a!\n-b!\n2 | 20\n-c!\n");
}

TEST_F(Motor, PagesRepeatTheirHeadersAndCountThemselves)
{
    const QString arq = modelo("paginas", QString::fromUtf8(R"X(<relatorio nome="Paginas" papel="100x60" margens="5">
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM"/>
        <ordem>+{TEMPORARIOREQ2.valor02}</ordem>
        <cabecalho-pagina altura="10"><texto x="0" y="0" l="90" a="5">Cabeçalho</texto></cabecalho-pagina>
        <grupo por="{TEMPORARIOREQ2.valor06}">
          <rodape altura="5" quebra-depois="sim">
            <campo x="0" y="0" l="90" a="4" expr="'Soma ' + ToText(Sum({TEMPORARIOREQ2.valor01}), 2)"/>
          </rodape>
        </grupo>
        <detalhe altura="8"><campo x="0" y="0" l="90" a="4" expr="{TEMPORARIOREQ2.campo01}"/></detalhe>
        <rodape-pagina altura="5"><campo x="0" y="0" l="90" a="4" expr="ToText(PageNumber, 0) + '/' + ToText(TotalPageCount, 0)"/></rodape-pagina>
        </relatorio>)X"));
    for (int i = 1; i <= 7; ++i) {
        linha(req(), "TemporarioReq2", QString::number(i), QString("L%1").arg(i), i <= 5 ? 1 : 2, "1.5");
        // The report is ordered by valor02, which linha() leaves unset.
        req().exec("UPDATE TemporarioReq2 SET valor02 = ? WHERE indice = ?", {i, QString::number(i)});
    }
    // 60 mm high: 35 mm for the rows of each page; each group ends its page.
    EXPECT_EQ(relatorio(arq).gera().texto().toStdString(), std::string(
        "=== Página 1/3 ===\nCabeçalho\nL1\nL2\nL3\nL4\n1/3\n"
        "=== Página 2/3 ===\nCabeçalho\nL5\nSoma 7,50\n2/3\n"
        "=== Página 3/3 ===\nCabeçalho\nL6\nL7\nSoma 3,00\n3/3\n"));
}

TEST_F(Motor, ABandTallerThanAPageGoesOnOverTheNextPages)
{
    modelo("longa", R"X(<relatorio nome="Longa"><tabela alias="TEMPORARIOREQ3" banco="REQUERIM"/>
        <ordem>+{TEMPORARIOREQ3.valor06}</ordem>
        <detalhe altura="4"><campo x="0" y="0" l="50" a="4" expr="{TEMPORARIOREQ3.campo01}"/></detalhe></relatorio>)X");
    // The detail band is declared 10 mm high, but its sub-report starts at 4 mm and grows with its
    // rows: 4 + 30 x 4 = 124 mm, far more than one page holds.
    const QString arq = modelo("mestre", R"X(<relatorio nome="Mestre" papel="100x60" margens="5">
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM"/>
        <cabecalho-pagina altura="5"><texto x="0" y="0" l="90" a="4">Topo</texto></cabecalho-pagina>
        <detalhe altura="10"><texto x="0" y="0" l="90" a="4">Antes</texto><sub nome="Longa" x="0" y="4" l="90" a="2"/></detalhe>
        </relatorio>)X");
    // One main row, and a sub-report without selection or link, so its 30 rows print exactly once.
    linha(req(), "TemporarioReq2", "1", "x", 1);
    for (int i = 1; i <= 30; ++i)
        linha(req(), "TemporarioReq3", QString::number(i), QString("item %1").arg(i), i);
    const rpt::Documento d = relatorio(arq).gera();
    QStringList itens;
    for (const rpt::Pagina &p : d.paginas)
        for (const rpt::Item &it : p.itens) {
            // The limit is the 60 mm paper less the 5 mm bottom margin, in page coordinates; the
            // small term absorbs floating-point rounding.
            EXPECT_LE(it.r.bottom(), 55.0 + 1e-6);
            if (it.texto.startsWith("item"))
                itens << it.texto;
        }
    // Stops the test here on a wrong count, since front() and back() must not be called on an
    // empty list.
    ASSERT_EQ(itens.size(), 30);
    EXPECT_EQ(itens.front(), "item 1");
    EXPECT_EQ(itens.back(), "item 30");
    // Page 1 holds "Antes" and items 1 to 10 (44 mm), page 2 items 11 to 21 (44 mm), page 3 the
    // last nine.
    EXPECT_EQ(d.paginas.size(), 3); // 45 mm of rows of 4 mm a page
    EXPECT_TRUE(d.texto().contains(QString::fromUtf8("=== Página 2/3 ===\nTopo\nitem 11\n")));
}

TEST_F(Motor, TextsSortAlikeOnBothBackendsIgnoringCaseAndAccents)
{
    const QString arq = modelo("ordem", R"X(<relatorio nome="Ordem"><tabela alias="T" tabela="TemporarioReq2" banco="REQUERIM"/>
        <detalhe altura="4"><campo x="0" y="0" l="50" a="4" expr="{T.campo01}"/></detalhe></relatorio>)X");
    int i = 0;
    // Chosen so that a plain byte comparison fails: it would put "Zebra" before "bar" and the
    // accented words last.
    for (const char *n : {"casa", "Água", "bar", "Zebra", "árvore"}) {
        ++i;
        linha(req(), "TemporarioReq2", QString::number(i), QString::fromUtf8(n), i);
    }
    rpt::Relatorio r = relatorio(arq);
    r.setSortField(0, "+{T.campo01}");
    EXPECT_EQ(r.gera().texto().toStdString(), std::string("=== Página 1/1 ===\nÁgua\nárvore\nbar\ncasa\nZebra\n"));
    // Setting index 0 again replaces the earlier sort. valor06 holds the insertion number, so
    // descending order is the list above reversed.
    r.setSortField(0, "-{T.valor06}");
    EXPECT_EQ(r.gera().texto().toStdString(), std::string("=== Página 1/1 ===\nárvore\nZebra\nbar\nÁgua\ncasa\n"));
}

TEST_F(Motor, WhatCannotBePrintedSaysWhyAndWhatCannotBeUsedIsReported)
{
    // Returns the error text of a failed generation, or a phrase that none of the checks accept.
    // The report is taken by value, so the caller's own copy is left for the next case.
    auto falha = [&](rpt::Relatorio r) {
        try {
            r.gera();
        } catch (const rpt::Erro &e) {
            return e.texto();
        }
        return QString("nenhuma falha");
    };
    EXPECT_TRUE(falha(relatorio(pasta.filePath("nenhum.rpt"))).contains(QString::fromUtf8("não foi encontrado")));
    // The attribute cor is not one the engine knows; it stands on the second line of the XML, the
    // line the message must name.
    const QString ruim = modelo("ruim", "<relatorio>\n<tabela alias=\"T\" banco=\"CONTAS\" cor=\"x\"/></relatorio>");
    EXPECT_TRUE(falha(relatorio(ruim)).contains("linha 2")) << falha(relatorio(ruim)).toStdString();

    const QString arq = modelo("bom", R"X(<relatorio><tabela alias="T" tabela="TemporarioReq2" banco="REQUERIM"/>
        <formula nome="Titulo"/>
        <detalhe altura="4"><campo x="0" y="0" l="50" a="4" expr="{@Titulo}"/></detalhe></relatorio>)X");
    rpt::Relatorio r = relatorio(arq);
    r.setSelectionFormula("{OUTRA.campo01} = 'a'");
    EXPECT_TRUE(falha(r).contains(QString::fromUtf8("A tabela OUTRA não está no modelo")));
    r.setSelectionFormula("{T.campo01} = ");
    EXPECT_TRUE(falha(r).startsWith(QString::fromUtf8("Fórmula inválida")));
    // An index out of range is refused by the setter itself, not later by gera().
    EXPECT_THROW(r.setDataFile(51, "x"), rpt::Erro);

    // Clears the broken formula set above, which would otherwise make the next generation fail
    // too.
    r.setSelectionFormula("");
    r.setFormula(0, "Titulo = 'Lista'");
    // The template has no formula of this name and no fourth table for the data file set next.
    // Neither stops the report: each adds one warning to the list passed to gera().
    r.setFormula(1, "Desconhecida = 1");
    r.setDataFile(3, "CONTAS.USUARIO");
    linha(req(), "TemporarioReq2", "1", "x", 1);
    QStringList avisos;
    EXPECT_EQ(r.gera(&avisos).texto().toStdString(), std::string("=== Página 1/1 ===\nLista\n"));
    EXPECT_EQ(avisos.size(), 2) << avisos.join('\n').toStdString();

    r.setConexoes({});
    EXPECT_TRUE(falha(r).contains(QString::fromUtf8("não está conectado")));
}

// A damaged template says where it broke and what was expected there, never
// the XML reader's English text.
TEST_F(Motor, ADamagedTemplateSaysWhereItBrokeInPortuguese)
{
    struct Caso {
        const char *xml, *texto;
    };
    const Caso casos[] = {
        {"<relatorio>\n<tabela alias=\"T\" tabela=\"TemporarioReq2\" banco=\"REQUERIM\"/>\n<detalhe altura=\"4\">",
         "Modelo de relatório dano.xml, linha 3: o texto acaba antes do fim; era esperado o fechamento do documento"},
        {"<relatorio>\n<detalhe altura=\"4\"></tabela></relatorio>",
         "Modelo de relatório dano.xml, linha 2: era esperada a marca que fecha o elemento aberto, veio outra"},
    };
    for (const Caso &c : casos) {
        // Each case overwrites the same dano.xml, the name that both expected messages carry.
        rpt::Relatorio r = relatorio(modelo("dano", QString::fromUtf8(c.xml)));
        try {
            r.gera();
            // Without this, a template accepted by mistake would pass the test unnoticed.
            ADD_FAILURE() << c.xml << ": no failure";
        } catch (const rpt::Erro &e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << e.texto().toStdString();
        }
    }
}

TEST_F(Motor, APageFooterShowsTheLastRowOfItsPage)
{
    // Of 48 mm, margins, header and footer leave 28: three rows take 24 and a fourth would need
    // 32.
    const QString arq = modelo("ate", R"X(<relatorio nome="Ate" papel="100x48" margens="5">
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM"/>
        <ordem>+{TEMPORARIOREQ2.campo01}</ordem>
        <cabecalho-pagina altura="5"><campo x="0" y="0" l="90" a="4" expr="'de ' + {TEMPORARIOREQ2.campo01}"/></cabecalho-pagina>
        <detalhe altura="8"><campo x="0" y="0" l="90" a="4" expr="{TEMPORARIOREQ2.campo01}"/></detalhe>
        <rodape-pagina altura="5"><campo x="0" y="0" l="90" a="4" expr="'até ' + {TEMPORARIOREQ2.campo01}"/></rodape-pagina>
        </relatorio>)X");
    for (int i = 1; i <= 5; ++i)
        linha(req(), "TemporarioReq2", QString::number(i), QString("L%1").arg(i, 3, 10, QChar('0')), 1);
    // 48 mm high: three rows a page.
    EXPECT_EQ(relatorio(arq).gera().texto().toStdString(), std::string(
        "=== Página 1/2 ===\nde L001\nL001\nL002\nL003\naté L003\n"
        "=== Página 2/2 ===\nde L004\nL004\nL005\naté L005\n"));
}

TEST_F(Motor, AChartSumsItsValuePerCategoryOverTheRowsItsBandSees)
{
    // The same chart stands in two bands: in the group footer it covers the group's rows, in the
    // report footer all selected rows, cut to two bars by maiores.
    const QString arq = modelo("graf", R"X(<relatorio nome="Graf">
        <tabela alias="TEMPORARIOREQ2" banco="REQUERIM"/>
        <selecao>{TEMPORARIOREQ2.valor01} = 0</selecao>
        <ordem>+{TEMPORARIOREQ2.indice}</ordem>
        <grupo por="Left({TEMPORARIOREQ2.campo01}, 1)">
          <rodape altura="30"><grafico x="0" y="0" l="80" a="30" categoria="{TEMPORARIOREQ2.campo01}" valor="{TEMPORARIOREQ2.valor06}"/></rodape>
        </grupo>
        <rodape-relatorio altura="30">
          <grafico x="0" y="0" l="80" a="30" categoria="{TEMPORARIOREQ2.campo01}" valor="{TEMPORARIOREQ2.valor06}" maiores="2"/>
        </rodape-relatorio></relatorio>)X");
    linha(req(), "TemporarioReq2", "1", "A1", 3);
    linha(req(), "TemporarioReq2", "2", "A2", 1);
    linha(req(), "TemporarioReq2", "3", "A1", 4);
    linha(req(), "TemporarioReq2", "4", "B1", 5);
    linha(req(), "TemporarioReq2", "5", "B2", 9, "1"); // left out by the selection
    linha(req(), "TemporarioReq2", "6", " ", 8);       // a blank category is no bar
    // Group A sums A1 over two rows; the footer keeps the two highest bars in
    // the order they first came.
    EXPECT_EQ(relatorio(arq).gera().texto().toStdString(),
              "=== Página 1/1 ===\n[grafico ]\n[grafico A1=7; A2=1]\n[grafico B1=5]\n[grafico A1=7; B1=5]\n");

    // No row: a chart without bars.
    req().exec("DELETE FROM TemporarioReq2");
    // With no rows there are no groups, so the one chart left is that of the report footer, which
    // prints all the same.
    EXPECT_EQ(relatorio(arq).gera().texto().toStdString(), "=== Página 1/1 ===\n[grafico ]\n");
}
