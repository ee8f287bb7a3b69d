/*
 * Drives the printing of executed service orders from the consultation screen and checks what is
 * printed, stored and audited. The fixture seeds request 9; a test adds orders, and where needed
 * picture files, before opening the screen with Consulta and calling its print handler. Message
 * boxes are answered by a Roteiro, so the answers have to be queued before the click that raises
 * the boxes. Results are then read from resultadosImpressos and from the TempAdvanced and
 * Auditoria tables. One test skips the screen and calls ExecutadoPor directly.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/impressao_resultado.h"
#include "consult/registra.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

// Leaves request 9 without orders, so a test that adds none exercises the empty case.
class ResultadoOS : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true;
        Registra();
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 2}, {"tipo", 2}, {"Descricao", "DIVERSOS"},
                                            {"TempoExecucao", "D001"}, {"emite_os", "S"}});
        // Number 9, reference 202403 and digit 1 are what the tests later type as
        // "000009.032024-1": six digits, month, year, digit. The cod_ligacao 77 links the request
        // to the customer row that one test adds.
        insere(req(), "Requerimento", {{"num_requerimento", 9}, {"data_ref_requerimento", "202403"},
                                       {"tipo_requerimento", 2}, {"Situacao", 4}, {"dv_requerimento", 1},
                                       {"cod_ligacao", 77}});
    }
    void TearDown() override
    {
        // Looked up by name instead of kept in a member, so a window is also closed when an ASSERT
        // left the test early. The lookup gives null when none is open.
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        // Deferred deletions normally wait for an event loop; this delivers the pending ones at
        // once, before the base class tears down what a window may still be using.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    // Adds an order of request 9. Number 1 appears on screen and in the audit as "000001/2024-1",
    // from num_os, ano_os and dv_os. Executed means situacao "3" plus an end date; otherwise
    // situacao is "0".
    void ordem(qint32 num, bool executada, const QString &executadoPor = {})
    {
        Campos c{{"num_os", num}, {"ano_os", 2024}, {"dv_os", 1}, {"num_requerimento", 9},
                 {"data_ref_requerimento", "202403"}, {"natureza", "LIGACAO"}, {"situacao", executada ? "3" : "0"},
                 {"tipo_requerimento", 2}, {"executado_por", executadoPor}};
        // The end date column is left out of the insert for an order not executed, instead of
        // being given an empty value.
        if (executada)
            c.push_back({"data_os_termino", QDateTime(QDate(2024, 3, 8), QTime(10, 0))});
        insere(req(), "OS", c);
    }
    int audit240() { return conta("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '240'"); }
};

// Who executed an order: its own text, else its team and members, cut to 250.
TEST_F(ResultadoOS, TheExecutedByTextIsTheOrdersOwnOrItsTeamCutTo250)
{
    // The trailing blank is deliberate: the order's own text comes back as stored, while the
    // blanks after "CAMPO" and "ZE" below are expected to be trimmed.
    ordem(1, true, "FULANO ");
    ordem(2, true);
    ordem(3, true);
    insere(req(), "equipe", {{"cod_equipe", 1}, {"cod_membro", 1}, {"cod_membro_exec", 7}, {"descricao", "CAMPO "}, {"situacao", "A"}});
    insere(req(), "equipe_membro", {{"cod_membro", 7}, {"nome", "ZE "}});
    insere(req(), "OS_Equipe", {{"num_os", 2}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 1}, {"cod_membro_exec", 7}});
    // Seven names of 45 letters, A to G, make 315 characters before any heading or separator, so
    // the 250 limit is sure to cut the text.
    for (int k = 10; k < 17; ++k) {
        // The team has one row per executing member: code 2 and member 1 repeat, and
        // cod_membro_exec tells the rows apart and leads to the name.
        insere(req(), "equipe", {{"cod_equipe", 2}, {"cod_membro", 1}, {"cod_membro_exec", k}, {"descricao", "GRANDE"}, {"situacao", "A"}});
        insere(req(), "equipe_membro", {{"cod_membro", k}, {"nome", QString(45, QChar('A' + k - 10))}});
        insere(req(), "OS_Equipe", {{"num_os", 3}, {"ano_os", 2024}, {"cod_equipe", 2}, {"cod_membro", 1},
                                    {"cod_membro_exec", k}});
    }
    EXPECT_EQ(ExecutadoPor(req(), 1, 2024, 9, "202403"), "FULANO ");
    EXPECT_EQ(ExecutadoPor(req(), 2, 2024, 9, "202403"), "EQUIPE: CAMPO - MEMBRO: ZE");
    const QString longo = ExecutadoPor(req(), 3, 2024, 9, "202403");
    EXPECT_EQ(longo.size(), 250);
    EXPECT_TRUE(longo.startsWith("EQUIPE: GRANDE - MEMBRO: AAA"));
    EXPECT_TRUE(longo.contains(", BBB"));
    // Order 4 has neither an OS row nor a team, and the answer is empty text.
    EXPECT_EQ(ExecutadoPor(req(), 4, 2024, 9, "202403"), "");
}

// Three executed orders give three reports and three audit rows, each with
// its own pictures and lot row; an order not executed is skipped; another
// workstation's picture rows stay; a quote in the executed-by text prints.
TEST_F(ResultadoOS, EachExecutedOrderPrintsItsOwnReportPicturesAndAuditRow)
{
    QTemporaryDir pasta;
    // Stores the temporary folder as item 4 of CONTROLE_OS, the setting through which printing
    // finds the pictures. It has to be in place before the click.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_OS", 4, pasta.path());
    // An ASSERT inside a lambda leaves the lambda, not the test, so a failed save is reported but
    // the test runs on.
    const auto foto = [&](const QString &nome) {
        QImage i(40, 30, QImage::Format_RGB32);
        i.fill(Qt::blue);
        ASSERT_TRUE(i.save(pasta.filePath(nome), "JPG"));
    };
    // A picture belongs to an order through its name: the zero-padded number, the year and the
    // digit, so order 1 ends in 1, 2024, 1. A suffix such as "b" adds a further picture, and the
    // extension may be in either case. The name with ABC in the number's place matches no order.
    foto("FOTO_0000000000000120241.jpg");
    foto("FOTO_0000000000000120241b.jpg");
    foto("FOTO_0000000000000320241.JPG");
    foto("FOTO_00000000000ABC20241.jpg");
    ordem(1, true, "D'AVILA");
    ordem(2, false);
    ordem(3, true, "B");
    ordem(4, true, "C");
    // The lot is printed with padded parts: sector 1, block 2, A, lot 5 and B give
    // "01.002.A.005.B". Connection 77 with digit 3 gives "00077-3".
    usuario(77, {{"dv_ligacao", 3}, {"CadSetor", 1}, {"CadQuadra", 2}, {"CadSubQuadra", "A"}, {"CadLote", 5},
                 {"CadSubLote", "B"}});
    // Another workstation's rows: another order, and this order's number of another year.
    insere(contas(), "TempAdvanced", {{"Cod_ligacao", 555}, {"Indice", 1}, {"Lib01", 2024}, {"Observacao", "OUTRA"}});
    // Here Cod_ligacao carries the order number and Lib01 the year. Clearing old rows by number
    // alone would delete this one when order 1 of 2024 is printed.
    insere(contas(), "TempAdvanced", {{"Cod_ligacao", 1}, {"Indice", 9}, {"Lib01", 2023}, {"Observacao", "ANO"}});

    caixa::Roteiro r;
    // No to the destination question still produces the reports; Cancel, in the last test, is what
    // stops them.
    r.responde(caixa::No);
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
    // With four orders listed newest first, order 1 lands on row 3.
    ASSERT_EQ(j->Grade->item(3, 0)->text(), "000001/2024-1");
    j->CmdOS_Imprimir_Click();

    ASSERT_EQ(j->resultadosImpressos().size(), 3);
    EXPECT_EQ(audit240(), 3);
    // Sorting by the audit text makes the comparison independent of the order in which the rows
    // were written.
    const QStringList auditados = [&] {
        QStringList out;
        for (const db::Row &a : contas().query("SELECT Auditoria FROM Auditoria WHERE Operacao = '240' ORDER BY Auditoria"))
            out << a.text("Auditoria").trimmed();
        return out;
    }();
    EXPECT_EQ(auditados, QStringList({"000001/2024-1", "000003/2024-1", "000004/2024-1"}));
    // Newest first on the grid: 4, 3, (2 skipped), 1.
    const QString t4 = j->resultadosImpressos()[0].texto(), t3 = j->resultadosImpressos()[1].texto(),
                  t1 = j->resultadosImpressos()[2].texto();
    EXPECT_TRUE(t1.contains("Executado por: D'AVILA")) << t1.toStdString();
    EXPECT_TRUE(t1.contains("FOTO_0000000000000120241.JPG"));
    EXPECT_TRUE(t1.contains("FOTO_0000000000000120241B.JPG"));
    EXPECT_TRUE(t1.contains("[imagem"));
    EXPECT_FALSE(t1.contains("FOTO_0000000000000320241.JPG"));
    EXPECT_TRUE(t3.contains("FOTO_0000000000000320241.JPG"));
    // Order 4 has no picture file, yet its report is among the three.
    EXPECT_FALSE(t4.contains("FOTO_"));
    for (const QString &t : {t1, t3, t4})
        EXPECT_TRUE(t.contains("Cad. lote: 01.002.A.005.B")) << t.toStdString();
    EXPECT_TRUE(t1.contains(u8("Ligação: 00077-3")));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TempAdvanced WHERE Cod_ligacao = 555"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TempAdvanced WHERE Cod_ligacao = 1 AND Lib01 = 2023"), 1);
    // The pictures are stored small, as JPEG.
    const QImage guardada = QImage::fromData(
        contas().scalar("SELECT Imagem FROM TempAdvanced WHERE Cod_ligacao = 3 AND Indice = 1").toByteArray(), "JPG");
    // The 40 by 30 source comes out as 488 by 276, so the picture is enlarged to a fixed size and
    // its 4:3 proportion is not kept.
    EXPECT_EQ(guardada.size(), QSize(488, 276));

    QTemporaryDir saida;
    const QString pdf = saida.filePath("resultado.pdf");
    // Index 2 is order 1, so the PDF is written from a report that has pictures.
    j->resultadosImpressos()[2].gravaPdf(pdf);
    EXPECT_GT(QFile(pdf).size(), 0);
    // Only the destination question was asked.
    EXPECT_EQ(r.quantas(), 1);
}

// A picture that cannot be read is told before the destination question and
// keeps its row without the image.
TEST_F(ResultadoOS, AnUnreadablePictureIsToldAndKeepsItsRowWithoutTheImage)
{
    QTemporaryDir pasta;
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_OS", 4, pasta.path());
    QImage i(40, 30, QImage::Format_RGB32);
    i.fill(Qt::blue);
    ASSERT_TRUE(i.save(pasta.filePath("FOTO_0000000000000120241.jpg"), "JPG"));
    // The name fits order 1, so the file is picked up as its second picture; its content is what
    // fails to decode.
    QFile ruim(pasta.filePath("FOTO_0000000000000120241b.jpg"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("not a picture");
    ruim.close();
    ordem(1, true, "B");

    caixa::Roteiro r;
    // Answers are used in the order queued: OK goes to the picture error, No to the destination
    // question. Swapping them would answer the wrong box.
    r.responde(caixa::OK).responde(caixa::No);
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
    j->CmdOS_Imprimir_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.caixas()[0].texto.startsWith("ERROR: ")) << r.caixas()[0].texto.toStdString();
    EXPECT_EQ(r.caixas()[0].estilo, 0);
    EXPECT_EQ(r.caixas()[1].titulo, u8("Controle de Impressão"));
    ASSERT_EQ(j->resultadosImpressos().size(), 1);
    // One row per matching file, whether or not it could be read.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TempAdvanced WHERE Cod_ligacao = 1"), 2);
    const db::Rows semImagem = contas().query("SELECT Observacao FROM TempAdvanced WHERE Cod_ligacao = 1 AND Imagem IS NULL");
    ASSERT_EQ(semImagem.size(), 1);
    // The row keeps the picture's name in upper case; endsWith leaves open what stands before it.
    EXPECT_TRUE(semImagem.front().text("Observacao").endsWith("FOTO_0000000000000120241B.JPG"));
}

// Order number 1 issued to request 8 and then to request 9: the
// consultation of request 9 shows and prints its own order's texts.
TEST_F(ResultadoOS, AnOrderNumberIssuedTwiceShowsAndPrintsTheRequestsOwnOrder)
{
    // Has to come before the inserts below, which give two OS rows the same number, year and
    // digit.
    tiraChaveOS(req());
    insere(req(), "Requerimento", {{"num_requerimento", 8}, {"data_ref_requerimento", "202403"},
                                   {"tipo_requerimento", 2}, {"Situacao", 4}, {"dv_requerimento", 1},
                                   {"cod_ligacao", 77}});
    // The other request's order goes in first and carries its own texts, so a lookup by number and
    // year alone could return OUTRO or the Zs.
    insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"dv_os", 1}, {"num_requerimento", 8},
                         {"data_ref_requerimento", "202403"}, {"natureza", "LIGACAO"}, {"situacao", "3"},
                         {"tipo_requerimento", 2}, {"executado_por", "OUTRO"}, {"observacao", QString(40, 'Z')},
                         {"data_os_termino", QDateTime(QDate(2024, 3, 8), QTime(10, 0))}});
    ordem(1, true, "PROPRIO");
    // Filtered by request, since a filter on the order number would overwrite the Zs of request 8
    // too.
    req().exec("UPDATE OS SET observacao = ? WHERE num_requerimento = 9", {QString(40, 'Y')});
    caixa::Roteiro r;
    r.responde(caixa::No);
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
    ASSERT_EQ(j->Grade->item(0, 0)->text(), "000001/2024-1");
    j->CmdOS_Imprimir_Click();
    ASSERT_EQ(j->resultadosImpressos().size(), 1);
    EXPECT_TRUE(j->resultadosImpressos()[0].texto().contains("Executado por: PROPRIO"))
        << j->resultadosImpressos()[0].texto().toStdString();
    // Counting from here keeps the next check independent of how many boxes the printing raised.
    const int perguntas = r.quantas();
    // Double-clicking column 11 shows the order's observation in a message box.
    j->Grade_DblClick(0, 11);
    ASSERT_EQ(r.quantas(), perguntas + 1);
    EXPECT_EQ(r.ultima().texto, QString(40, 'Y'));
}

// No executed order: nothing printed nor audited, "Nenhuma OS encontrada...!";
// no order at all gives both messages; Cancel prints nothing.
TEST_F(ResultadoOS, WithoutExecutedOrdersNothingIsPrinted)
{
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
        r.responde(caixa::No);
        j->CmdOS_Imprimir_Click();
        // The destination question comes first and takes the scripted No; the two messages follow
        // it.
        ASSERT_EQ(r.quantas(), 3);
        EXPECT_EQ(r.caixas()[1].texto, "Nenhuma OS encontrada. Verifique...!");
        EXPECT_EQ(r.caixas()[2].texto, "Nenhuma OS encontrada...!");
        j->close();
    }
    ordem(2, false);
    // With an executed order present, the empty result below is due to Cancel and not to a lack of
    // orders.
    ordem(3, true, "B");
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
        r.responde(caixa::Cancel);
        j->CmdOS_Imprimir_Click();
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_TRUE(j->resultadosImpressos().isEmpty());
        EXPECT_EQ(audit240(), 0);
    }
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
        // Without a number the click is refused before the destination question, so no answer is
        // scripted and a single box appears.
        j->TxtNum_requerimento->clear();
        j->CmdOS_Imprimir_Click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("É necessário indicar algum requerimento. Verifique...!"));
    }
}
