// The web-request window: the open files it offers, the request tab's rows,
// cancelling with a reason, the attachments of a cancelled row, the legacy
// return file's check, the instalment editor and the settings window.

#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/entrega_link.h"
#include "common/janelas.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/registra.h"
#include "common/estado/estado.h"
#include "common/trabalho.h"
#include "platform/db/reserva.h"
#include "harness/local_brasil.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/saida_caixa.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"
#include "web/window/frmlancamentoreqvialink.h"
#include "web/window/lancamento_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using namespace rq;
using namespace rqtest;
using web::FrmLancamentoReqViaLink;
using rq::FrmRequerimentosDiversos;

// Drives the web-request window against real databases. A test stores files and their
// solicitations, builds the window, loads one file into the grid with `escolhe`, and calls the
// window's handlers directly, while a scripted `caixa::Roteiro` answers the boxes. The window
// reads its list of files when it is built, so rows must be stored before that or be followed by
// `Enche_Combos`. States are then read back from the tables: A is open, E is claimed, B is done or
// closed, and C is cancelled.
class LancamentoLink : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // Both program folders point to the temporary one, so files such as LogWeb.log land there
        // and disappear with the fixture.
        estado().DirExe_Contas = pasta.path();
        estado().DirExe_Requerimento = pasta.path();
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 5}, {"Descricao", "LIGACAO DE AGUA"}, {"tipo", 1}});
        insere(req(), "Servico", {{"cod_servico", 1}, {"tipo", "S"}, {"vl_fixo", "1234.5"}});
        // Connection type 1 is the one `solicitacao` writes, so the budget is found for it: 1 ×
        // 1234.50, shown in the grid as R$1.234,50.
        insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 5}, {"cod_tipo_ligacao", 1},
                                        {"cod_servico_e_outros", 1}, {"qtde", "1"}});
        usuario(123456, {{"dv_ligacao", 7}, {"Nome", "MARIA DA SILVA"}});
        usuario(12345, {{"dv_ligacao", 3}, {"Nome", "OUTRO CLIENTE"}});
    }
    qint32 arquivo(int num, const QString &situacao = "A")
    {
        // `num` is also the day in March 2024 of the launch date, so it must be a valid day and a
        // higher number means a newer file. The generated key comes back from the insert itself.
        return req().scalar("INSERT INTO ReqLink_Arquivos (Num_Arquivo, Ano_Arquivo, QteRegistros, DataHoraServ, "
                            "DataHoraLanc, Situacao, Arquivo) VALUES (?, 2024, 1, ?, ?, ?, '') RETURNING Cod_Arquivo",
                            {num, dia(1, 3, 2024), QDateTime(QDate(2024, 3, num), QTime(8, 0)), situacao})
            .toInt();
    }
    qint32 solicitacao(qint32 arq, qint32 lig, qint32 tipo = 5, const QString &modelo = "R", int codSol = 12,
                       const QString &upload = "S", int minuto = 0)
    {
        // The state is left to the column's default, which the tests read as A. `minuto` sets the
        // time after 09:00 on 10 March; since the grid lists the newest first, it decides the row
        // a solicitation lands on.
        return req().scalar("INSERT INTO ReqLink_requerimentos (Cod_Arquivo, Cod_ligacao, Cod_requerimento, "
                            "Tipo_ligacao, Tipo_requerimento, DataHora, Observacao, modelo, email, cod_solicitacao, "
                            "upload) VALUES (?, ?, ?, 1, 0, ?, 'pedido pelo site', ?, '', ?, ?) RETURNING Cod_ReqLink",
                            {arq, lig, tipo, QDateTime(QDate(2024, 3, 10), QTime(9, minuto)), modelo, codSol, upload})
            .toInt();
    }
    QString situacao(const QString &tabela, const QString &chave, qint32 cod)
    {
        return req().scalar("SELECT Situacao FROM " + tabela + " WHERE " + chave + " = ?", {cod}).toString();
    }
    void escolhe(FrmLancamentoReqViaLink &f, qint32 cod)
    {
        // Finds the file by its key, kept as the item's data, and then calls the handler outright,
        // because Qt does not emit `activated` for an index set from code. A key that is not
        // listed gives -1 and clears the selection.
        f.cmbArquivo->setCurrentIndex(f.cmbArquivo->findData(cod));
        f.cmbArquivo_Click();
    }
    QStringList linha(const QTableWidget *g, int r)
    {
        QStringList l;
        // A cell without an item reads as empty text, so a row can be compared as a whole list.
        for (int c = 0; c < g->columnCount(); ++c)
            l << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return l;
    }
    QTemporaryDir pasta;
};

TEST_F(LancamentoLink, TheListsOfferOpenFilesWithAnOpenRowNewestFirst)
{
    // File 5 is closed and file 6 has its only row cancelled, so neither is offered. File 7 holds
    // a row of model P, which puts it in the instalment list as well as in the general ones.
    const qint32 a = arquivo(3), b = arquivo(4), fechado = arquivo(5, "B"), semAbertas = arquivo(6), p = arquivo(7);
    solicitacao(a, 12345);
    solicitacao(b, 12345);
    solicitacao(fechado, 12345);
    req().exec("UPDATE ReqLink_requerimentos SET Situacao = 'C' WHERE Cod_ReqLink = ?", {solicitacao(semAbertas, 12345)});
    solicitacao(p, 12345, 5, "P");
    FrmLancamentoReqViaLink f;
    QStringList l;
    for (int i = 0; i < f.cmbArquivo->count(); ++i)
        l << f.cmbArquivo->itemText(i);
    // A label is the file number in four digits followed by its key in seven, then the launch
    // date. The instalment list has number and year instead, and its key comes after 100 blanks.
    EXPECT_EQ(l, (QStringList{"REQLINK_0007" + QString("%1").arg(p, 7, 10, QChar('0')) + "_07-03-2024",
                              "REQLINK_0004" + QString("%1").arg(b, 7, 10, QChar('0')) + "_04-03-2024",
                              "REQLINK_0003" + QString("%1").arg(a, 7, 10, QChar('0')) + "_03-03-2024"}));
    EXPECT_EQ(f.cmbArquivo->currentIndex(), -1);
    EXPECT_EQ(f.cmbArquivo2->count(), 3);
    ASSERT_EQ(f.cmbParcelamento->count(), 1);
    EXPECT_EQ(f.cmbParcelamento->itemText(0),
              "REQLINK_00072024" + QString(100, ' ') + QString("%1").arg(p, 7, 10, QChar('0')));
}

TEST_F(LancamentoLink, RowsKeepTheFullConnectionAndLeaveOutWhatIsMissing)
{
    const qint32 arq = arquivo(3);
    const qint32 seis = solicitacao(arq, 123456, 5, "R", 41, "S", 30);
    solicitacao(arq, 99999, 5, "R", 42, "N", 20);     // customer missing
    solicitacao(arq, 12345, 77, "R", 43, "N", 10);    // request type missing
    const qint32 sem = solicitacao(arq, 0, 5, "R", 44, "N", 5);
    solicitacao(arq, 12345, 5, "P", 45, "N", 1);      // another model
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    escolhe(f, arq);
    EXPECT_EQ(r.quantas(), 0);
    // Two of five remain. Solicitation 42 has no customer, 43 has no request type and 45 is of
    // model P; they are left out without a message. The one with connection 0 stays, with dashes
    // where the connection and the name would be.
    ASSERT_EQ(f.gridArquivo->rowCount(), 2);
    EXPECT_EQ(linha(f.gridArquivo, 0),
              (QStringList{u8("þ"), "0", "10/03/2024\n09:30", "123456-7", "5", "1", "MARIA DA SILVA", "LIGACAO DE AGUA",
                           "PEDIDO PELO SITE", "R$1.234,50", "001", "1", "10/03/2024 09:30", "PEDIDO PELO SITE",
                           QString::number(seis), "+", "41"}));
    // The shown "123456-7" joins the connection and its check digit. The plain connection and the
    // solicitation key are kept as item data, so later steps need not take the text apart.
    EXPECT_EQ(f.gridArquivo->item(0, 0)->data(FrmLancamentoReqViaLink::PapelCodLigacao).toInt(), 123456);
    EXPECT_EQ(f.gridArquivo->item(0, 0)->data(FrmLancamentoReqViaLink::PapelCodReqLink).toInt(), seis);
    const QStringList s = linha(f.gridArquivo, 1);
    EXPECT_EQ(s.mid(2, 2), (QStringList{"-", "-"}));
    EXPECT_EQ(s[6], "-");
    EXPECT_EQ(s[14], QString::number(sem));
    EXPECT_TRUE(f.chkSelecionarTudo->isChecked());
    EXPECT_TRUE(f.windowTitle().startsWith(u8("Lançamento de requerimento via Link - Arq.: REQLINK_0003")));

    // A file whose rows are all of other models has nothing for this tab.
    const qint32 vazio = arquivo(4);
    solicitacao(vazio, 12345, 5, "F");
    // File 4 was stored after the window had read its list, so the list must be filled again
    // before that file can be chosen.
    f.Enche_Combos();
    escolhe(f, vazio);
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro encontrado para este arquivo!"});
    EXPECT_EQ(f.gridArquivo->rowCount(), 0);
}

TEST_F(LancamentoLink, TicksSelectAllAndTheInstalmentEditor)
{
    const qint32 arq = arquivo(3);
    solicitacao(arq, 12345, 5, "R", 1, "N", 1);
    solicitacao(arq, 123456, 5, "R", 2, "N", 2);
    FrmLancamentoReqViaLink f;
    // The editor's visibility is checked below, and Qt reports a child as visible only when its
    // window is shown.
    f.show();
    escolhe(f, arq);
    // Column 0 toggles the tick, and "q" is the unticked state. The select-all box follows the
    // rows: one unticked row clears it and ticking that row again restores it. A click on the box
    // itself then changes the rows.
    f.gridArquivo_Click(0, 0);
    EXPECT_EQ(f.gridArquivo->item(0, 0)->text(), "q");
    EXPECT_FALSE(f.chkSelecionarTudo->isChecked());
    f.gridArquivo_Click(0, 0);
    EXPECT_TRUE(f.chkSelecionarTudo->isChecked());
    f.chkSelecionarTudo->click();
    EXPECT_EQ(f.gridArquivo->item(1, 0)->text(), "q");

    f.gridArquivo_Click(1, 10);
    ASSERT_TRUE(f.Text1->isVisible());
    f.Text1->clear();
    // Typed keys pass through the editor's filter, which drops the letter. Leaving the field
    // writes the count with at least three digits, so 7 becomes 007.
    QTest::keyClicks(f.Text1, "7x");
    EXPECT_EQ(f.Text1->text(), "7");
    f.Text1_LostFocus();
    EXPECT_EQ(f.gridArquivo->item(1, 10)->text(), "007");
    EXPECT_FALSE(f.Text1->isVisible());
}

// The request window takes the count as a 16-bit number: 65537 arrived as
// 1, 70000 as 4464 and 32768 as -32768 while the grid showed what was
// typed. The cell refuses a count the request cannot keep, naming it, and
// keeps what it held; a connection type out of that range, or a count left
// past it, keeps the solicitation open with its number named.
TEST_F(LancamentoLink, ACountOrConnectionTypeTheRequestWindowCannotTakeIsRefusedNamed)
{
    const qint32 arq = arquivo(3);
    solicitacao(arq, 12345, 5, "R", 21, "N", 1);
    FrmLancamentoReqViaLink f;
    f.show();
    escolhe(f, arq);
    ASSERT_EQ(f.gridArquivo->rowCount(), 1);
    // 32767 is the largest signed 16-bit number, so it is accepted and 32768 is not. The
    // twenty-digit case does not fit in 64 bits either. The cases share one cell: the refused ones
    // leave the 32767 of the first case in place until 12 replaces it with 012.
    const struct {
        const char *digitado, *celula; // nullptr: refused, the cell as it was
    } casos[] = {{"32767", "32767"}, {"32768", nullptr}, {"65537", nullptr}, {"70000", nullptr},
                 {"99999999999999999999", nullptr}, {"12", "012"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString antes = f.gridArquivo->item(0, 10)->text();
        caixa::Roteiro r;
        f.gridArquivo_Click(0, 10);
        ASSERT_TRUE(f.Text1->isVisible());
        f.Text1->setText(c.digitado);
        f.Text1_LostFocus();
        EXPECT_FALSE(f.Text1->isVisible());
        if (c.celula) {
            EXPECT_EQ(f.gridArquivo->item(0, 10)->text(), c.celula);
            EXPECT_EQ(r.quantas(), 0);
        } else {
            EXPECT_EQ(f.gridArquivo->item(0, 10)->text(), antes);
            EXPECT_EQ(r.textos(), QStringList{u8("Quantidade de parcelas ") + c.digitado +
                                              u8(" maior que a permitida no requerimento (32767). Verifique...!")});
        }
    }

    // The hand-over: what reaches the request window, or the refusal.
    QVector<SolicitacaoParaJanela> recebidas;
    // Stands in for the request window: it records what it is handed and returns false, meaning no
    // request was made. The solicitation therefore stays open and can serve the next case.
    registraEntregaLink(1, {[&](const SolicitacaoParaJanela &s) {
                                recebidas << s;
                                return false;
                            },
                            [] {}});
    const struct {
        const char *tipoLigacao, *parcelas, *recusa; // nullptr: handed over
    } entregas[] = {
        {"32767", "32767", nullptr},
        {"-", "-", nullptr},
        {"70000", "001", "Solicitação 21: tipo de ligação 70000 inválido. A solicitação continua em aberto."},
        {"32768", "001", "Solicitação 21: tipo de ligação 32768 inválido. A solicitação continua em aberto."},
        {"1", "65537", "Solicitação 21: quantidade de parcelas 65537 inválida. A solicitação continua em aberto."},
    };
    for (const auto &e : entregas) {
        SCOPED_TRACE(std::string(e.tipoLigacao) + " " + e.parcelas);
        // Loads the file again so that each case starts from a fresh, ticked row. The edited cells
        // are then written directly, past the editor's own check, which leaves the refusal to the
        // hand-over.
        escolhe(f, arq);
        f.gridArquivo->item(0, 5)->setText(QString(e.tipoLigacao) == "-" ? "1" : e.tipoLigacao);
        f.gridArquivo->item(0, 10)->setText(e.parcelas);
        recebidas.clear();
        caixa::Roteiro r;
        r.responde(caixa::No);
        f.CmdAtualizar_Click();
        if (e.recusa) {
            EXPECT_TRUE(recebidas.isEmpty());
            EXPECT_TRUE(r.textos().contains(u8(e.recusa))) << r.textos().join("|").toStdString();
        } else {
            ASSERT_EQ(recebidas.size(), 1) << r.textos().join("|").toStdString();
            // A dash in the instalment cell is handed over as 1. For the connection type the case
            // writes "1" into the cell, so no dash is tested there.
            EXPECT_EQ(recebidas[0].tipoLigacao, QString(e.tipoLigacao) == "-" ? 1 : 32767);
            EXPECT_EQ(recebidas[0].parcelas, QString(e.parcelas) == "-" ? 1 : 32767);
        }
        EXPECT_EQ(req().scalar("SELECT Situacao FROM ReqLink_requerimentos").toString(), "A");
    }
    // The registered function refers to the local `recebidas`, so it must be removed before this
    // test returns.
    limpaEntregasLink();
}

TEST_F(LancamentoLink, CancellingAsksAReasonAuditsAndClosesTheFileWithItsLastRow)
{
    const qint32 arq = arquivo(3);
    const qint32 a = solicitacao(arq, 0, 5, "R", 12, "S", 1);
    const qint32 b = solicitacao(arq, 12345, 5, "R", 13, "N", 2);
    FrmLancamentoReqViaLink f;
    {
        // A blank reason changes nothing.
        caixa::Roteiro r;
        // The answers are used in order: Yes to the confirmation, then the reason. Three blanks
        // count as no reason, so the row keeps state A, though the grid is emptied and the file
        // has to be chosen again.
        r.responde(caixa::Yes).respondeTexto("   ");
        escolhe(f, arq);
        f.cmdExcluirRegistros_Click();
        EXPECT_EQ(r.textos().last(), u8("Motivo não informado. Operação cancelada!"));
        EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", a), "A");
        EXPECT_EQ(f.gridArquivo->rowCount(), 0);
    }
    {
        // One of two rows (the one without connection): the file stays open.
        caixa::Roteiro r;
        r.responde(caixa::Yes).respondeTexto("cliente desistiu");
        escolhe(f, arq);
        // Looks for `b` by the solicitation key in column 14 instead of relying on the sort order.
        // Unticking it leaves only `a` to be cancelled.
        const int linhaB = f.gridArquivo->item(0, 14)->text().toInt() == b ? 0 : 1;
        f.gridArquivo_Click(linhaB, 0);
        f.cmdExcluirRegistros_Click();
        EXPECT_EQ(r.textos().last(), u8("Atualização executada com sucesso!"));
        EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", a), "C");
        EXPECT_EQ(situacao("ReqLink_Arquivos", "Cod_Arquivo", arq), "A");
        // The reason is stored in capitals after "MOTIVO: ". The audit row carries connection 0,
        // since this solicitation has no connection.
        const db::Row au = contas().query("SELECT Cod_Ligacao, Operacao, Auditoria, NomeForm FROM auditoria").front();
        EXPECT_EQ(au.text("Cod_Ligacao") + "|" + au.text("Operacao") + "|" + au.text("Auditoria") + "|" +
                      au.text("NomeForm"),
                  "0|511|MOTIVO: CLIENTE DESISTIU|FrmLancamentoReqViaLink");
        EXPECT_EQ(f.cmbArquivo->count(), 1);
    }
    // The last open row closes the file, which leaves the list.
    caixa::Roteiro r;
    r.responde(caixa::Yes).respondeTexto("duplicada");
    escolhe(f, arq);
    f.cmdExcluirRegistros_Click();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", b), "C");
    // Cancelling `b` leaves the file without open rows, so it passes to B and drops out of the
    // list. The grid is empty afterwards, which is why one more cancellation reports that no file
    // is loaded.
    EXPECT_EQ(situacao("ReqLink_Arquivos", "Cod_Arquivo", arq), "B");
    EXPECT_EQ(contas().scalar("SELECT Cod_Ligacao FROM auditoria WHERE Auditoria = 'MOTIVO: DUPLICADA'").toInt(), 12345);
    EXPECT_EQ(f.cmbArquivo->count(), 0);
    // Nothing loaded.
    caixa::Roteiro r2;
    f.cmdExcluirRegistros_Click();
    EXPECT_EQ(r2.textos(), QStringList{"Nenhum arquivo carregado. Verifique!"});
}

// The last two open rows cancelled on two workstations at once: the second
// counts the rows only once the first committed, so the file is closed.
TEST_F(LancamentoLink, TheLastTwoRowsCancelledAtOnceCloseTheFile)
{
    const qint32 arq = arquivo(3);
    const qint32 a = solicitacao(arq, 123456, 5, "R", 12, "S", 1);
    const qint32 b = solicitacao(arq, 12345, 5, "R", 13, "S", 2);
    SegundaEstacao outra(params);
    // Each side cancels a different row and then counts what is still open. If both counted before
    // the other had committed, each would see the other's row as open and the file would stay A
    // with nothing left in it. `bEsperou` confirms that the second one had to wait.
    const Intercalado r = intercala(
        outra, "SELECT COUNT\\(\\*\\) AS total",
        [&] { web::CancelaSolicitacoes(req(), arq, {a}, "DESISTIU", "T"); },
        [&] { web::CancelaSolicitacoes(*estado().Conexao_Requerimento, arq, {b}, "DUPLICADA", "T"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", b), "C");
    EXPECT_EQ(situacao("ReqLink_Arquivos", "Cod_Arquivo", arq), "B");
}

TEST_F(LancamentoLink, CancellingDeletesOnlyTheSolicitationsOwnAttachments)
{
    const QString anexos = QDir(pasta.path()).filePath("anexos");
    // A folder whose name fits the attachment pattern; it must survive because it is not a file.
    QDir().mkpath(anexos + "/12_pasta.pdf");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_LINK", 6, anexos);
    // The first four belong to solicitation 12, with the extension in either case. The others
    // differ in one point each: an extension that is not accepted, the prefixes 123 and 012, and a
    // name without the underscore.
    for (const char *n : {"12_a.jpg", "12_b.PDF", "12_c.jpeg", "12_d.png", "12_x.txt", "123_a.pdf", "012_a.pdf", "12.pdf"}) {
        QFile f(QDir(anexos).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::link(QDir(anexos).filePath("12_a.jpg"), QDir(anexos).filePath("12_link.png"));
    EXPECT_EQ(web::AnexosSolicitacao(anexos, 12).size(), 4);
    const qint32 arq = arquivo(3);
    solicitacao(arq, 12345, 5, "R", 12, "S");
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    r.responde(caixa::Yes).respondeTexto("motivo");
    escolhe(f, arq);
    f.cmdExcluirRegistros_Click();
    // Deleting 12_a.jpg leaves 12_link.png pointing at nothing. Qt lists broken links only with
    // the `System` filter, so without it the link would seem to have been deleted.
    QStringList ficou = QDir(anexos).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    ficou.sort();
    EXPECT_EQ(ficou, (QStringList{"012_a.pdf", "12.pdf", "123_a.pdf", "12_link.png", "12_pasta.pdf", "12_x.txt"}));
}

TEST_F(LancamentoLink, TheLegacyReturnFileIsCheckedAndFillsNoRow)
{
    // A refusal names the file, the line and what was expected there, never
    // the translator's database message.
    struct Caso {
        const char *nome;
        QByteArray conteudo;
        bool aceito;
        const char *motivo = "";
    };
    // The first character of a line is its type: 7 a notice, 8 the header, 9 the trailer and 0 a
    // request. Header 80122024 is file 012 of 2024. Columns are counted from 1 with the type
    // included, so 8X122024 is reported as "X12" in columns 2 to 4.
    const QList<Caso> casos{
        {"log line then header",
         "7" + QByteArray(24, ' ') + "aviso do portal\r\n80122024\r\n0012345005001100320240915texto\r\n9\r\n", true},
        {"header only with trailer", "80122024\r\n9\r\n", true},
        {"no trailer", "80122024\r\n0012345005001100320240915texto\r\n", false,
         "Arquivo retorno.ret, linha 2: o arquivo acaba aqui; era esperada a linha final (tipo 9)."},
        {"request before the header", "0012345005001100320240915texto\r\n80122024\r\n9\r\n", false,
         "Arquivo retorno.ret, linha 1: era esperado o cabeçalho (linha do tipo 8) ou um aviso (tipo 7)."},
        {"a damaged file number", "7" + QByteArray(24, ' ') + "aviso\r\n8X122024\r\n9\r\n", false,
         "Arquivo retorno.ret, linha 2: era esperado um número (o do arquivo) nas colunas 2 a 4, veio \"X12\"."},
        {"a damaged number in a request", "80122024\r\n00123X5005001100320240915texto\r\n9\r\n", false,
         "Arquivo retorno.ret, linha 2: era esperado um número nas colunas 2 a 7, veio \"0123X5\"."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = QDir(pasta.path()).filePath("retorno.ret");
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        // Closing writes the buffered bytes to disk; the window reads the file by its path right
        // after.
        f.close();
        FrmLancamentoReqViaLink w;
        caixa::Roteiro r;
        w.TxtArquivo->setText(caminho);
        w.Carrega_ArquivoRetorno();
        // Holds for accepted files as well: a valid file sets the title but puts no row in the
        // grid.
        EXPECT_EQ(w.gridArquivo->rowCount(), 0);
        if (c.aceito) {
            EXPECT_EQ(r.quantas(), 0);
            EXPECT_EQ(w.windowTitle(), u8("Lançamento de requerimento via Link - Arq.: 012/2024"));
        } else {
            EXPECT_EQ(r.textos(), QStringList{u8("Arquivo de retorno fora do padrão.\n") + u8(c.motivo)});
        }
    }
    QFile log(QDir(pasta.path()).filePath("LogWeb.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("5#aviso do portal#"));
    FrmLancamentoReqViaLink w;
    caixa::Roteiro r;
    w.TxtArquivo->setText(QDir(pasta.path()).filePath("nao_existe.ret"));
    w.Carrega_ArquivoRetorno();
    EXPECT_EQ(r.textos(), QStringList{u8("Arquivo selecionado não existe. Verifique!")});
}

// A return file is read up to 16 MB and its notices reach the web log only
// when it has a header.
TEST_F(LancamentoLink, AReturnFileIsReadUpToTheSizeLimitAndLogsItsNoticesOnlyWithAHeader)
{
    const QString caminho = QDir(pasta.path()).filePath("grande.ret");
    auto grava = [&](const QByteArray &conteudo) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    };
    // Builds a file of exactly the size asked for: 10 bytes of header, 3 of trailer and a filler
    // between them. The filler breaks every 100 bytes, and its last byte is forced to a line break
    // so that the trailer starts on a line of its own whatever the size.
    auto doTamanho = [](qint64 tamanho) {
        const QByteArray cabeca = "80122024\r\n", pe = "9\r\n";
        QByteArray meio(tamanho - cabeca.size() - pe.size(), '6');
        for (qsizetype i = 99; i < meio.size(); i += 100)
            meio[i] = '\n';
        meio[meio.size() - 1] = '\n';
        return cabeca + meio + pe;
    };
    // The limit itself is accepted and one byte more is refused, which pins the comparison on both
    // sides.
    grava(doTamanho(web::kTamanhoMaximoRetorno));
    QString motivo;
    const auto no = web::VerificaArquivoRetorno(caminho, &motivo);
    ASSERT_TRUE(no.has_value());
    EXPECT_EQ(no->numero, 12);
    grava(doTamanho(web::kTamanhoMaximoRetorno + 1));
    EXPECT_FALSE(web::VerificaArquivoRetorno(caminho, &motivo).has_value());
    EXPECT_EQ(motivo, u8("O arquivo passa de 16 MB."));
    {
        FrmLancamentoReqViaLink w;
        caixa::Roteiro r;
        w.TxtArquivo->setText(caminho);
        w.Carrega_ArquivoRetorno();
        EXPECT_EQ(r.textos(), QStringList{u8("Arquivo de retorno fora do padrão.\nO arquivo passa de 16 MB.")});
    }
    // 200,000 notices and no header: refused, nothing logged.
    const QByteArray aviso = "7" + QByteArray(24, ' ') + "aviso\r\n";
    // A notice takes 32 bytes, 1 + 24 + 5 + 2, so 200,000 of them make 6.4 million, well under the
    // limit. The refusal therefore comes from the missing header, and the absent log shows that
    // notices are not written while the file is still being checked.
    grava(aviso.repeated(200000) + "0012345005001100320240915texto\r\n");
    EXPECT_FALSE(web::VerificaArquivoRetorno(caminho).has_value());
    const QString log = QDir(pasta.path()).filePath("LogWeb.log");
    EXPECT_FALSE(QFile::exists(log));
    // With a header they are logged, every one.
    grava(aviso.repeated(3) + "80122024\r\n9\r\n");
    ASSERT_TRUE(web::VerificaArquivoRetorno(caminho).has_value());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("5#aviso#"), 3);
}

TEST_F(LancamentoLink, TheSettingsWindowStoresNumberAndYear)
{
    // Blank settings (a fresh database holds number "0" of its year).
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'ARQUIVO_REQNET'");
    web::frmCadControleLancamentoReqLink s;
    EXPECT_EQ(s.txtNumArquivo->text(), "001");
    EXPECT_EQ(s.txtAnoArquivo->text(), QString::number(QDate::currentDate().year()));
    s.txtNumArquivo->setText("5");
    s.txtNumArquivo_LostFocus();
    EXPECT_EQ(s.txtNumArquivo->text(), "005");
    s.txtAnoArquivo->clear();
    {
        caixa::Roteiro r;
        s.cmdAtualizar_Click();
        EXPECT_EQ(r.textos(), QStringList{"Digite o ano do arquivo."});
    }
    s.txtAnoArquivo->setText("2024");
    caixa::Roteiro r;
    s.cmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{"Dados atualizados com sucesso!"});
    // The field shows 005 but the setting is stored as 5; the leading zeros belong to the display.
    EXPECT_EQ(LeControle("ARQUIVO_REQNET", 1), "5");
    EXPECT_EQ(LeControle("ARQUIVO_REQNET", 2), "2024");
}

// The file number left with Tab gets its three digits however few were typed.
TEST_F(LancamentoLink, TheSettingsFileNumberLeftWithTabIsWrittenWithThreeDigits)
{
    web::frmCadControleLancamentoReqLink s;
    // Qt gives keyboard focus only within the active window, and the padding here depends on the
    // focus really leaving the field.
    ASSERT_TRUE(ativaJanela(&s));
    const struct {
        const char *teclas, *fica;
    } casos[] = {{"5", "005"}, {"42", "042"}, {"123", "123"}, {"", ""}};
    // Short numbers are filled with zeros on the left, while an empty field stays empty instead of
    // turning into 000.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.teclas);
        digitaESai(s.txtNumArquivo, c.teclas);
        EXPECT_NE(QApplication::focusWidget(), s.txtNumArquivo);
        EXPECT_EQ(s.txtNumArquivo->text(), c.fica);
    }
}

TEST_F(LancamentoLink, TheListingPrintsTheTickedRowsAndWaitsForNoBoxUnderTheLock)
{
    const qint32 arq = arquivo(3);
    solicitacao(arq, 123456, 5, "R", 1, "N", 1);
    solicitacao(arq, 12345, 5, "R", 2, "N", 2);
    FrmLancamentoReqViaLink f;
    escolhe(f, arq);
    f.gridArquivo_Click(0, 0); // the newer row (12345) is left out
    {
        // Cancel at the question prints nothing.
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        f.CmdImprimir_Click();
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().titulo, u8("Controle de Impressão"));
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ").toInt(), 0);
    }
    {
        // Another workstation holds the work table: refused, nothing written.
        auto outra = outraConexao("REQUERIM", "CONTAS");
        // Held until the end of this block, so the listing meets a taken work table. The No
        // answers the printing question and the Cancel gives up on the lock.
        auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq");
        caixa::Roteiro r;
        r.responde(caixa::No).responde(caixa::Cancel);
        f.CmdImprimir_Click();
        ASSERT_EQ(r.quantas(), 2);
        EXPECT_TRUE(r.ultima().texto.contains("bloqueado")) << r.ultima().texto.toStdString();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ").toInt(), 0);
        EXPECT_FALSE(f.cmdImprimir->isEnabled());
    }
    caixa::Roteiro r;
    r.responde(caixa::No);
    f.CmdImprimir_Click();
    EXPECT_EQ(r.textos().last(), u8("Impressão concluída!"));
    // The work table is still filled after printing, and its row belongs to the ticked connection.
    // The printed text is then searched for the other customer too, to show that the unticked row
    // stayed out.
    EXPECT_EQ(req().scalar("SELECT valor06 FROM TEMPORARIOREQ").toInt(), 123456);
    const QString texto = f.RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("MARIA DA SILVA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("123456-7"));
    EXPECT_TRUE(texto.contains("R$1.234,50"));
    EXPECT_FALSE(texto.contains("OUTRO CLIENTE"));
    EXPECT_TRUE(texto.contains(u8("Total de solicitações: 1")));
    // The lock was released.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    // Succeeds only if the listing gave up its hold on the work table; otherwise the second
    // connection would be refused as in the block above.
    EXPECT_NO_THROW(SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq"));
}

// The run through the real miscellaneous-request window behind its hand-over.
class ProcessaLink : public LancamentoLink {
protected:
    void SetUp() override
    {
        // The base comes first because its connections and folder are used here. The MDI area is
        // put in place before the real hand-overs are registered, so that the request window has
        // somewhere to open.
        LancamentoLink::SetUp();
        estado().TimeOut_Telas = 10000;
        estado().DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        contas().exec("DELETE FROM Controle");
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET nivel_integ_sist = '0', Tipo_Rota_Leit = '1', dias_venc = 10");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                        {"cod_bairro", 1}, {"situacao", "A"}});
        // Type 70 asks for as little as possible: no account, work order, protocol or printed
        // request, and no required documents.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 70}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", "Servico 70"},
                {"emite_Conta", "N"}, {"emite_os", "N"}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "00"},
                {"TempoExecucao", "D001"}, {"TipoCobrPadrao", 0}, {"emite_protocolo", "N"},
                {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"corte_relig", "N"},
                {"avisa_reqVizinho", 0}, {"intervaloViz", 0}, {"emite_requerimento", "N"}});
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 80}, {"Descricao", "ALTERACAO CADASTRAL"}, {"tipo", 0}});
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 40");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, pasta.path());
        // The three customers are alike except that 9 has no street (`end_imo` 0). It is the one
        // whose solicitation the request window is expected to refuse.
        for (qint32 cod : {7, 8, 9})
            usuario(cod, {{"dv_ligacao", 4}, {"Nome", "CLIENTE " + QString::number(cod)}, {"situacao", "A"},
                          {"end_imo", cod == 9 ? 0 : 8}, {"num_imo", 55}, {"Doc_CIC", "123.456.789-09"},
                          {"Doc_CNPJ", ""}, {"Quadrante_zona", "A"}, {"sub_quadrante_rota", 7}, {"sequencia", 15},
                          {"obs_ligacao", ""}});
    }
    void TearDown() override
    {
        // The windows must be gone before their area is. Closing may only schedule their deletion,
        // so the pending deletions are carried out here, while the area and the databases still
        // exist. The global pointer is cleared before the area it names is destroyed.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        limpaEntregasLink();
        LancamentoLink::TearDown();
    }
    std::unique_ptr<QMdiArea> area;
};

// The status line tells how far the filling and the processing are.
TEST_F(ProcessaLink, TheStatusLineShowsThePercentageOfTheFillingAndTheProcessing)
{
    LocalBrasil brasil;
    const qint32 arq = arquivo(3);
    for (qint32 lig : {7, 8, 9})
        solicitacao(arq, lig, 70, "R", int(lig), "N", int(lig));
    FrmLancamentoReqViaLink f;
    QStringList vistos;
    // Notes the status text at the moment a row enters the grid, since it is blank again once the
    // filling ends. Three rows give 1/3, 2/3 and 3/3, with the decimal comma of the Brazilian
    // locale set above.
    QObject::connect(f.gridArquivo->model(), &QAbstractItemModel::rowsInserted,
                     [&] { vistos << f.lblStatus->text(); });
    escolhe(f, arq);
    EXPECT_EQ(vistos, (QStringList{"Preenchendo tabela [33,33%]...", "Preenchendo tabela [66,67%]...",
                                   "Preenchendo tabela [100,00%]..."}));
    EXPECT_EQ(f.lblStatus->text(), "");
    // Unticks the first row, so the run reaches the printing question at the second of three rows:
    // 2/3, shown as 66,67%.
    f.gridArquivo->item(0, 0)->setText(QString());
    caixa::Roteiro r;
    QString naPergunta;
    r.responde(caixa::Cancel).aoMostrar([&](const caixa::Registro &) { naPergunta = f.lblStatus->text(); });
    f.CmdAtualizar_Click();
    EXPECT_EQ(naPergunta, "Processando requerimento(s) [66,67%]");
    EXPECT_EQ(f.lblStatus->text(), "");
}

TEST_F(ProcessaLink, SavedRowsAreDoneAndRefusedOrUnsupportedOnesStayOpen)
{
    const qint32 arq = arquivo(3);
    const qint32 a = solicitacao(arq, 7, 70, "R", 1, "N", 1);
    const qint32 b = solicitacao(arq, 8, 70, "R", 2, "N", 2);
    const qint32 recusada = solicitacao(arq, 9, 70, "R", 3, "N", 3);
    const qint32 cadastral = solicitacao(arq, 7, 80, "R", 4, "N", 4);
    FrmLancamentoReqViaLink f;
    escolhe(f, arq);
    ASSERT_EQ(f.gridArquivo->rowCount(), 4);
    {
        // Cancel at the printing question: nothing done, no window opened.
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        f.CmdAtualizar_Click();
        EXPECT_EQ(r.quantas(), 1);
        // The question comes before the first hand-over, so cancelling there leaves no request
        // window behind and no row marked.
        EXPECT_EQ(FrmRequerimentosDiversos::aberta(), nullptr);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM ReqLink_requerimentos WHERE Situacao = 'B'").toInt(), 0);
    }
    escolhe(f, arq);
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    int aberturas = 0;
    // Counts the activations of the request window. Two saved rows and a refused one with at most
    // one activation mean that the same window serves the whole run.
    QObject::connect(area.get(), &QMdiArea::subWindowActivated, [&](QMdiSubWindow *s) {
        if (s && qobject_cast<FrmRequerimentosDiversos *>(s->widget()))
            ++aberturas;
    });
    f.CmdAtualizar_Click();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", a), "B") << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", b), "B");
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", recusada), "A");
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cadastral), "A");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 2);
    EXPECT_TRUE(r.textos().contains(u8("Não existe suporte para criação automática de requerimentos de Alteração "
                                       "Cadastral via Link de autoatendimento.\nEntre em contato com a empresa "
                                       "desenvolvedora.")));
    EXPECT_EQ(r.textos().last(), u8("Atualização executada com sucesso!"));
    EXPECT_LE(aberturas, 1);
    // The request window is deleted through the event queue; delivering those deletions now lets
    // the next check see that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmRequerimentosDiversos::aberta(), nullptr);
    // Two rows were not handled, so the file stays open and offers just those two the next time it
    // is chosen.
    EXPECT_EQ(situacao("ReqLink_Arquivos", "Cod_Arquivo", arq), "A");
    // The rows left open come back.
    escolhe(f, arq);
    EXPECT_EQ(f.gridArquivo->rowCount(), 2);
}

// While the clerk answers the printing question, another workstation
// handles one ticked row and cancels the other: neither becomes a request here.
TEST_F(ProcessaLink, ARowHandledOrCancelledElsewhereMeanwhileBecomesNoSecondRequest)
{
    const qint32 arq = arquivo(3);
    const qint32 feita = solicitacao(arq, 7, 70, "R", 1, "N", 1);
    const qint32 cancelada = solicitacao(arq, 8, 70, "R", 2, "N", 2);
    FrmLancamentoReqViaLink f;
    escolhe(f, arq);
    ASSERT_EQ(f.gridArquivo->rowCount(), 2);
    SegundaEstacao outra(params);
    caixa::Roteiro r;
    bool jogou = false;
    r.responde(caixa::Yes).aoMostrar([&](const caixa::Registro &) {
        // The callback runs for every box shown, so the flag keeps the other workstation's changes
        // to the first one. It is set before the changes are made.
        if (jogou)
            return;
        jogou = true;
        outra.req().exec("UPDATE ReqLink_requerimentos SET Situacao = 'B' WHERE Cod_ReqLink = ?", {feita});
        outra.como([&] { web::CancelaSolicitacoes(outra.req(), arq, {cancelada}, "DESISTIU", "OUTRA"); });
    });
    f.CmdAtualizar_Click();
    EXPECT_TRUE(jogou);
    // The grid still shows both rows as ticked and open. No request is created because the run
    // checks a row's stored state when it claims it, not what was loaded earlier.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", feita), "B");
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cancelada), "C");
}

// A row left 'E' by a workstation that died while handling it (nobody holds
// it) comes back when the window lists its files and is handled; a row
// another workstation claims while this run asks the printing question is
// left to it, and the run's message counts it.
TEST_F(ProcessaLink, AClaimNobodyHoldsComesBackAndOneHeldElsewhereIsCountedAsLeft)
{
    const qint32 arq = arquivo(3);
    const qint32 morta = solicitacao(arq, 7, 70, "R", 1, "N", 1);
    const qint32 outraMao = solicitacao(arq, 8, 70, "R", 2, "N", 2);
    req().exec("UPDATE ReqLink_requerimentos SET Situacao = 'E' WHERE Cod_ReqLink = ?", {morta});
    FrmLancamentoReqViaLink f;
    escolhe(f, arq);
    ASSERT_EQ(f.gridArquivo->rowCount(), 2);
    // Building the window already gave the row back: listing the files returns to A the rows in E
    // that nobody holds.
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", morta), "A");
    SegundaEstacao outra(params);
    std::unique_ptr<db::Reserva> posse;
    caixa::Roteiro r;
    web::ReservaLink delaOutra = web::ReservaLink::Fechada;
    r.responde(caixa::Yes).aoMostrar([&](const caixa::Registro &) {
        // The claim itself serves as the once-only flag. It is declared outside the callback
        // because it must stay alive, and so keep the row held, until the run has ended.
        if (posse)
            return;
        outra.como([&] {
            posse = std::make_unique<db::Reserva>(outra.req());
            delaOutra = web::ReservaSolicitacaoLink(*posse, outraMao);
        });
    });
    f.CmdAtualizar_Click();
    EXPECT_EQ(delaOutra, web::ReservaLink::Feita);
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", morta), "B") << r.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1);
    EXPECT_EQ(r.textos().last(), u8("Atualização executada com sucesso!\n1 solicitação(ões) não processada(s): em "
                                    "atendimento em outra estação."));
    // Still the other workstation's, until it ends its claim.
    EXPECT_EQ(web::DevolveReservasVencidas(req()), 0);
    outra.como([&] { web::ConcluiSolicitacaoLink(*posse, outraMao, true); });
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", outraMao), "B");
}

// Two workstations claiming one row at once: the first holds it before it
// marks it, and the second, there meanwhile, is refused at once as handled
// elsewhere (no wait on either backend); the row is handled once.
TEST_F(LancamentoLink, TwoWorkstationsClaimingOneRowAtOnceHandItOnce)
{
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 123456);
    SegundaEstacao b(params);
    db::Reserva posse(req());
    // Both start from a result other than the expected one, so a claim that was not attempted
    // cannot pass for a success.
    web::ReservaLink a = web::ReservaLink::Fechada, deB = web::ReservaLink::Feita;
    const Intercalado r = intercala(
        b, "^UPDATE \\S*ReqLink_requerimentos SET Situacao = 'E'",
        [&] {
            a = web::ReservaSolicitacaoLink(posse, cod);
            web::ConcluiSolicitacaoLink(posse, cod, true);
        },
        [&] {
            db::Reserva dela(*estado().Conexao_Requerimento);
            deB = web::ReservaSolicitacaoLink(dela, cod);
        });
    EXPECT_TRUE(r.parou);
    EXPECT_FALSE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a, web::ReservaLink::Feita);
    EXPECT_EQ(deB, web::ReservaLink::EmOutraEstacao);
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cod), "B");
    // Once handled, neither claims it again.
    EXPECT_EQ(web::ReservaSolicitacaoLink(posse, cod), web::ReservaLink::Fechada);
}

// A row being handled on another workstation is left out of a cancellation
// at once (its claim wrote 'E'), and can be cancelled once the claim gave it
// back.
TEST_F(LancamentoLink, ACancellationLeavesOutARowClaimedElsewhere)
{
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 123456);
    SegundaEstacao b(params);
    std::unique_ptr<db::Reserva> posse;
    b.como([&] {
        posse = std::make_unique<db::Reserva>(b.req());
        ASSERT_EQ(web::ReservaSolicitacaoLink(*posse, cod), web::ReservaLink::Feita);
    });
    // The function returns the keys it really cancelled. While the row is claimed the list is
    // empty; after the claim ends with `false`, which gives the row back as open, the same call
    // returns the key.
    EXPECT_TRUE(web::CancelaSolicitacoes(req(), arq, {cod}, "DESISTIU", "T").isEmpty());
    b.como([&] { web::ConcluiSolicitacaoLink(*posse, cod, false); });
    EXPECT_EQ(web::CancelaSolicitacoes(req(), arq, {cod}, "DESISTIU", "T"), QVector<qint32>{cod});
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cod), "C");
}

namespace {

// Takes ReqLink_requerimentos from writers at the first write of a
// solicitation's state after a request's row was inserted: the mark that
// follows the request fails (a lock time-out), whatever its transaction.
class TravaMarcaAposPedido final : public db::Observer {
public:
    explicit TravaMarcaAposPedido(const db::Params &p) : p_(p) { db::setObserver(this); }
    ~TravaMarcaAposPedido() override { db::setObserver(nullptr); }
    void before(db::Connection &, const QString &sql) override
    {
        // The blank and the bracket after the name keep inserts into ReqLink_requerimentos, with
        // its final "s", from arming the lock.
        static const QRegularExpression pedido("^INSERT INTO \\S*Requerimento \\(",
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression marca("^UPDATE \\S*ReqLink_requerimentos SET Situacao",
                                              QRegularExpression::CaseInsensitiveOption);
        if (pedido.match(sql).hasMatch())
            depoisDoPedido_ = true;
        else if (depoisDoPedido_ && !travada && marca.match(sql).hasMatch())
            travada = std::make_unique<TabelaTravada>(p_, "REQUERIM", "ReqLink_requerimentos", true);
    }
    void after(db::Connection &) override {}
    void waiting(db::Connection &) override {}
    // Held until the observer is destroyed, and also the test's proof that the failure really took
    // place.
    std::unique_ptr<TabelaTravada> travada;

private:
    db::Params p_;
    bool depoisDoPedido_ = false;
};

} // namespace

// The solicitation's mark fails after the request window saved its request
// (lock time-out, lost connection, program stopped): its claim lapses and
// the row is handled again, and still one request comes of it.
TEST_F(ProcessaLink, ASolicitationWhoseMarkFailedAfterItsRequestBecomesOneRequest)
{
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 7, 70, "R", 1, "N", 1);
    const int duracao = db::Reserva::duracao();
    // The claim duration is shared by the whole program, so it is put back even if an assertion
    // ends the test early.
    const auto volta = qScopeGuard([duracao] { db::Reserva::defineDuracao(duracao); });
    db::Reserva::defineDuracao(1);
    FrmLancamentoReqViaLink f;
    escolhe(f, arq);
    ASSERT_EQ(f.gridArquivo->rowCount(), 1);
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        // Spare Cancels for the boxes that the failed mark may bring up; the test does not depend
        // on how many are used.
        for (int i = 0; i < 6; ++i)
            r.responde(caixa::Cancel);
        TravaMarcaAposPedido trava(params);
        f.CmdAtualizar_Click();
        EXPECT_TRUE(trava.travada) << r.textos().join("|").toStdString();
    }
    // The claim lapses unrenewed, as a stopped program's would.
    QThread::msleep(2100);
    // Listing the files again is what gives the lapsed claim back, so it has to come after the
    // wait.
    f.Enche_Combos();
    escolhe(f, arq);
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    // If the row is no longer offered there is nothing left to run. In both cases the same result
    // is required: one request, and the solicitation in B.
    if (f.gridArquivo->rowCount() == 1)
        f.CmdAtualizar_Click();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cod), "B");
}

// A cancellation between a claim's hold and its mark: the claim's row is
// not cancelled under it (no 'C', no audit 511), and it is handled once.
TEST_F(LancamentoLink, ACancelBetweenAClaimsHoldAndItsMarkLeavesTheClaimedRowToItsClaim)
{
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 123456);
    SegundaEstacao b(params);
    db::Reserva posse(req());
    web::ReservaLink a = web::ReservaLink::Fechada;
    // Starts with a key that cannot exist, so the empty list expected below can only come from the
    // cancellation itself.
    QVector<qint32> cancelados{-1};
    const Intercalado r = intercala(
        b, "^UPDATE \\S*ReqLink_requerimentos SET Situacao",
        [&] {
            a = web::ReservaSolicitacaoLink(posse, cod);
            // The claim is ended only if it was obtained; otherwise this side would mark as done a
            // row it does not hold.
            if (a == web::ReservaLink::Feita)
                web::ConcluiSolicitacaoLink(posse, cod, true);
        },
        [&] { cancelados = web::CancelaSolicitacoes(*estado().Conexao_Requerimento, arq, {cod}, "DESISTIU", "B"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a, web::ReservaLink::Feita);
    EXPECT_TRUE(cancelados.isEmpty());
    EXPECT_EQ(situacao("ReqLink_requerimentos", "Cod_ReqLink", cod), "B");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 511").toInt(), 0);
}
