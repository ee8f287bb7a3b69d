/*
 * Drives the converted-guide window from its search boxes to the printed report, on a real
 * database. A search reads VW_BUSCA_GUIA_CONVERSAO into the grid, and printing copies the grid's
 * rows to the shared table TEMPORARIO before the report is made. Message boxes are answered by the
 * roteiro, so the answers a click will need must be queued before it. The tests cover the normal
 * path, rows with missing values, and the cases where the window must refuse.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "platform/db/reserva.h"
#include "harness/fixture.h"
#include "support/slips/frmsuportetecnico08.h"
#include "support/slips/guias_conversao.h"
#include "harness/textos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

class GuiasConversao : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().DirExe_Contas = QString(qgetenv("RQ_SOURCE_DIR")) + "/reports";
        // Built after the base SetUp, so the state and its open connections already exist when the
        // window's constructor runs.
        f.reset(new FrmSuporteTecnico08);
    }
    void TearDown() override
    {
        // The window goes first, while the state and the connections it may use are still there.
        f.reset();
        BancoTeste::TearDown();
    }
    // The converted data and the view over it, as an installation makes them.
    void criaView()
    {
        contas().exec("CREATE TABLE guia_antiga (num_guia INTEGER, ano INTEGER, num_requerimento INTEGER, "
                      "data_ref_requerimento VARCHAR(6), data_requerimento TIMESTAMP, cod_ligacao INTEGER, "
                      "nome_requerente VARCHAR(60), ObservacaoReq VARCHAR(200), valor NUMERIC(19,4), dt_venc TIMESTAMP, "
                      "dt_pagto TIMESTAMP, cod_banco INTEGER, cod_agencia INTEGER, situacao VARCHAR(20))");
        const QDateTime d(QDate(2019, 5, 10), QTime(0, 0));
        // The request number is the guide number less 100, so guide 121 belongs to request 21. The
        // due date is thirty days after 10 May 2019, which is 9 June.
        for (int g : {120, 121, 122, 500})
            contas().exec("INSERT INTO guia_antiga VALUES (?, 2019, ?, '201905', ?, 77, ?, 'O''BS', 1234.5, ?, NULL, 1, "
                          "2, 'PAGA')",
                          {g, g - 100, d, QString("MARIA %1").arg(g), d.addDays(30)});
        // Same number as a 2019 guide but another year: a search that ignored the year would
        // return one row too many.
        contas().exec("INSERT INTO guia_antiga VALUES (121, 2018, 1, '201801', NULL, 1, 'OUTRO ANO', '', 1, NULL, NULL, "
                      "1, 1, '')");
        contas().exec("CREATE VIEW VW_BUSCA_GUIA_CONVERSAO AS SELECT * FROM guia_antiga");
    }
    // Goes through the boxes and the button, so the window's own checks of the input run as well.
    void busca(const char *ini, const char *fim, const char *ano)
    {
        f->mskNumInicio->setText(ini);
        f->mskNumFinal->setText(fim);
        f->mskAno->setText(ano);
        f->cmdBuscar->click();
    }
    std::unique_ptr<FrmSuporteTecnico08> f;
    caixa::Roteiro roteiro;
};

TEST_F(GuiasConversao, ASearchFillsTheGridInNumberOrderAndThePrintWritesTheSharedTable)
{
    criaView();
    // The range is inclusive at both ends: it takes 121, 122 and 500 of 2019 and leaves out 120,
    // hence three rows.
    busca("000121", "000500", "2019");
    EXPECT_EQ(roteiro.quantas(), 0);
    ASSERT_EQ(f->Grid->rowCount(), 3);
    QStringList linha;
    for (int c = 0; c < 12; ++c)
        linha << f->Grid->item(0, c)->text();
    // Request 21 is padded to five digits and the reference 201905 is turned round to 052019,
    // giving 00021.052019. The empty text is the payment date, which is NULL.
    EXPECT_EQ(linha, (QStringList{"121/2019", "00021.052019", "10/05/2019", "77", "MARIA 121", "O'BS",
                                  FormataNumero(db::Dinheiro::deTexto("1234.5"), 2, true),
                                  "09/06/2019", "", "1", "2", "PAGA"}));
    EXPECT_EQ(f->Grid->item(2, 0)->text(), "500/2019");

    // A leftover row that nobody holds. Printing must clear it, so the count below is 3 and not 4.
    contas().exec("INSERT INTO TEMPORARIO (Indice, Campo01) VALUES ('X', 'DE OUTRO')");
    roteiro.responde(caixa::No);
    f->cmdImprimir->click();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 3);
    EXPECT_EQ(contas().scalar("SELECT valor01 FROM TEMPORARIO WHERE Indice = '0000000001'").toDouble(), 1234.5);
    const QString dump = f->RptPrint.ultimoDocumento().texto();
    // Either form is accepted because the blank payment date may or may not leave an empty column
    // in the text. Bank 1 and agency 2 are printed together as 1/2.
    EXPECT_TRUE(dump.contains("121/2019 | 00021.052019 | 10/05/2019 | 77 | MARIA 121 | O'BS | 1.234,50 | 09/06/2019 |  | "
                              "1/2 | PAGA") ||
                dump.contains("121/2019 | 00021.052019 | 10/05/2019 | 77 | MARIA 121 | O'BS | 1.234,50 | 09/06/2019 | "
                              "1/2 | PAGA"))
        << dump.toStdString();
    EXPECT_LT(dump.indexOf("121/2019"), dump.indexOf("500/2019"));
}

TEST_F(GuiasConversao, ThePrintTableHoldsTheGridsRowsTextForText)
{
    criaView();
    // Rows the formatting could treat otherwise: no value, no dates, a
    // six-digit request, a padded name and a missing reference.
    contas().exec("INSERT INTO guia_antiga VALUES (130, 2019, 123456, '201912', NULL, NULL, '  ANA  ', NULL, NULL, "
                  "NULL, ?, NULL, 3, NULL)",
                  {QDateTime(QDate(2020, 1, 2), QTime(23, 0))});
    contas().exec("INSERT INTO guia_antiga VALUES (131, 2019, NULL, NULL, NULL, 5, NULL, 'X', 0.5, NULL, NULL, 1, "
                  "NULL, 'ABERTA')");
    busca("000120", "000131", "2019");
    // Guides 120, 121 and 122 plus the two added here; 500 lies outside the range. In number
    // order, 130 is row 3 and 131 is row 4.
    ASSERT_EQ(f->Grid->rowCount(), 5);
    roteiro.responde(caixa::No);
    f->cmdImprimir->click();
    // The columns are listed in grid order after Indice, so grid column c is found at c + 1.
    const db::Rows t = contas().query(
        "SELECT Indice, Campo01, Campo02, campo03, campo04, campo05, memo01, valor01, Campo06, campo07, campo08, "
        "campo09, campo10 FROM TEMPORARIO ORDER BY Indice NULLS FIRST");
    ASSERT_EQ(t.size(), 5);
    // The same search run directly, for the amounts as stored rather than as the grid formats
    // them.
    const QVector<LinhaGuia> grade = BuscaGuiasConversao(contas(), 120, 131, 2019);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(t[r].textAt(0), QString("%1").arg(r + 1, 10, 10, QChar('0')));
        for (int c = 0; c < 12; ++c) {
            // Column 6 is the amount, formatted text in the grid but a number in the table, so it
            // is compared as money below, and a NULL must stay NULL.
            if (c == 6)
                continue;
            EXPECT_EQ(t[r].textAt(c + 1), f->Grid->item(r, c)->text()) << "row " << r << " column " << c;
        }
        if (grade[r].valor.isNull())
            EXPECT_TRUE(t[r].at(7).isNull()) << "row " << r;
        else
            EXPECT_EQ(db::Dinheiro::deVariant(t[r].at(7)), db::Dinheiro::deVariant(grade[r].valor)) << "row " << r;
    }
    // Five digits is a minimum width: the six-digit request number is kept whole.
    EXPECT_EQ(t[3].textAt(2), "123456.122019");
    // The payment was stored at 23:00, and the date must not slip to the next day.
    EXPECT_EQ(t[3].textAt(9), "02/01/2020");
    // A NULL request number prints as zeros, and a NULL reference leaves nothing after the point.
    EXPECT_EQ(t[4].textAt(2), "00000.");
}

TEST_F(GuiasConversao, EmptyBoxesNothingFoundAMissingViewAndAHeldTableAreEachTold)
{
    // The view does not exist yet, so the search must name it in a notice instead of failing with
    // a database error.
    busca("000001", "000002", "2019");
    EXPECT_EQ(roteiro.ultima().texto,
              u8("As guias do sistema anterior não estão disponíveis neste banco de dados (falta a visão "
                 "VW_BUSCA_GUIA_CONVERSAO)."));
    criaView();
    roteiro.limpa();
    busca("", "000002", "2019");
    EXPECT_EQ(roteiro.ultima().texto, u8("É necessário preencher todos os campos!"));
    // A reversed range is not swapped or rejected; it simply matches nothing.
    busca("000500", "000120", "2019");
    EXPECT_EQ(roteiro.ultima().texto, "Nenhum registro encontrado!");
    f->cmdImprimir->click();
    EXPECT_EQ(roteiro.ultima().texto, "Nenhum registro a ser impresso!");

    // Another workstation prints from TEMPORARIO: its rows stay.
    busca("000120", "000122", "2019");
    ASSERT_EQ(f->Grid->rowCount(), 3);
    contas().exec("INSERT INTO TEMPORARIO (Indice, Campo01) VALUES ('X', 'DE OUTRO')");
    // The lock has to belong to a second connection to stand for another workstation. Both it and
    // the hold stay in scope until the test ends, so the table is still held during the click.
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    auto deles = SeguraTabelaTrabalho(*outra, "ctrl_temporario");
    roteiro.limpa();
    // Answers are used in order: No to the first question of the print, then Cancel to the notice
    // that the table is held.
    roteiro.responde(caixa::No).responde(caixa::Cancel);
    f->cmdImprimir->click();
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_TRUE(roteiro.ultima().texto.contains("registro bloqueado")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(contas().scalar("SELECT Campo01 FROM TEMPORARIO").toString(), "DE OUTRO");
}
