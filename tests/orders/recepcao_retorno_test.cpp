// Receiving a batch's return file, from the collector tab (through the
// service manager) and from the manual reception, with a stand-in service
// manager that brings the file the test lays out for it.

#include "baixa_teste.h"
#include "importacao_teste.h"
#include "common/estado/estado.h"
#include "orders/returns/frmos_recebearqmanual.h"
#include "orders/returns/recepcao_retorno.h"
#include "suporte_teste.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

using namespace rqtest;
namespace ret = rq::retorno;

namespace {

// Gives each test its own folders, a command script in place of the service manager, team 5 and
// two batches for it. The tests then call ret::RecebeArquivoRetorno directly or press the window's
// buttons, and judge the outcome by four traces: the script's call log, the files in "arquivos",
// the audit rows and the marker files.
class RecepcaoArquivo : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        QDir raiz(dir.path());
        // The folders must exist before the scripts are copied and written, because neither
        // QFile::copy nor QFile::open creates a missing directory.
        for (const char *p : {"contas", "arquivos", "online", "imagens", "NurvexManager", "traz"})
            raiz.mkpath(p);
        // This is global state, not part of the fixture, so it has to point at this test's folder
        // again in each SetUp. The marker files are looked for under it.
        rq::estado().DirExe_Contas = pasta("contas");
        const QString falso = QDir(pasta("NurvexManager")).filePath("falso.sh");
        // QFile::copy refuses to overwrite, so a copy already lying there would make the assertion
        // below fail.
        QFile::remove(falso);
        ASSERT_TRUE(QFile::copy(arquivoDaFonte("tests/orders/gerenciador_coletor_falso.sh"), falso));
        QFile::setPermissions(falso, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // For a reception (I) the stand-in brings the file laid in "traz".
        const QString comando = QDir(pasta("NurvexManager")).filePath("nurvex.sh");
        // %1 becomes "traz" and %2 "arquivos". The copy runs before the handover to falso.sh, so
        // the file arrives even when the answer is a failure. With nothing laid in "traz" the copy
        // is skipped and the call is still logged. Because of exec, the exit status the caller
        // sees is that of falso.sh.
        escreve(comando, QString("#!/bin/sh\nif [ \"$1\" = \"I\" ] && [ -f '%1/'\"$2\" ]; then cp '%1/'\"$2\" '%2/'; fi\n"
                                 "exec \"$(dirname \"$0\")/falso.sh\" \"$@\"\n")
                             .arg(pasta("traz"), pasta("arquivos"))
                             .toUtf8());
        QFile::setPermissions(comando, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Entry 1 is the command the reception runs, and entry 2 must be the same folder the
        // script copies into, or the fetched file would not be found.
        c("CONTROLE_OS", 1, comando);
        c("CONTROLE_OS", 2, pasta("arquivos"));
        c("CONTROLE_OS", 3, pasta("online"));
        c("CONTROLE_OS", 4, pasta("imagens"));
        // A request type without a supervisor blocks the reception, so the type used by the tests
        // gets one here.
        tipo(1, {{"cod_supervisor_os", 4}});
        insere(req(), "EQUIPE", {{"cod_equipe", 5}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", "EQUIPE NORTE"}, {"situacao", "A"}});
        lote(12);
        // Situation 3 still counts when the tab looks for the team's batches, but the manual
        // window leaves it out. Tests that need the tab to find a single batch therefore delete 13
        // first.
        lote(13, 8, 3);
    }
    // Writes the batch header and a single order row whose order number equals the batch number.
    // The quantity is only what the header states: lote(14, 15) announces 15 orders but lists just
    // order 14 of 2024. The team is fixed at 5.
    void lote(int numarq, int qtde = 40, int situacao = 0)
    {
        insere(req(), "Os_coletor", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"situacao", situacao},
                                     {"os_qtde", qtde}, {"num_coletor", 5}, {"os_exec", 0},
                                     {"os_indeferida", 0}, {"os_emexec", 0}});
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"num_os", numarq},
                                        {"ano_os", 2024}, {"situacao", 0}, {"tipo", 0}});
    }
    QString pasta(const QString &p) const { return QDir(dir.path()).filePath(p); }
    // Replaces the whole content of the file. The fatal assertion only leaves this helper, so a
    // test goes on after a failed write and shows further failures of its own.
    static void escreve(const QString &arquivo, const QByteArray &dados)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    }
    // A missing file gives a text of its own, so a comparison can tell it from a file that exists
    // and is empty.
    static QByteArray le(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
    }
    // One entry per call of the script, its arguments joined by bars: "I|24070012.SOS|5|O|" is a
    // reception of that file for team 5, with L instead of O when the cable is chosen. The log
    // grows through the test, so expected sizes are totals. No log file means no call was made.
    QStringList chamadas() const
    {
        QFile f(QDir(pasta("NurvexManager")).filePath("chamadas.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The script takes one answer per call, in this order: "001" is a failed transmission and
    // "000" a good one. Tests that write no answers rely on the calls succeeding.
    void respostas(const QStringList &fins)
    {
        escreve(QDir(pasta("NurvexManager")).filePath("respostas.txt"), (fins.join('\n') + '\n').toUtf8());
    }
    QStringList arquivos() const { return QDir(pasta("arquivos")).entryList(QDir::Files, QDir::Name); }
    // The audit rows of receptions: text and window.
    QStringList auditorias()
    {
        QStringList l;
        for (const db::Row &r : contas().query("SELECT Auditoria, NomeForm FROM auditoria WHERE Operacao = 446"))
            l << r.text("Auditoria").trimmed() + "|" + r.text("NomeForm").trimmed();
        return l;
    }
    // A reception from the tab for team 5 whose import answers `aplica`.
    ret::Recepcao daEquipe(bool aplica, QStringList *importados)
    {
        ret::Recepcao r;
        r.equipe = 5;
        r.janela = "FrmOS_Baixa";
        // The file is read at the moment of the import, which proves which content was there by
        // then, for example "24070012.SOS|202407|NOVO". The list is held by pointer, so it must
        // outlive the returned reception.
        r.importa = [aplica, importados](const QString &arquivo, const QString &mes) {
            *importados << QFileInfo(arquivo).fileName() + "|" + mes + "|" + le(arquivo);
            return aplica;
        };
        return r;
    }
    // The name is made of year and month without the century and the team: 202407 and 5 give 2407
    // and 5. The marker below also has the four-digit batch, 0012, and so belongs to batch 12
    // alone.
    QString marcaTab() const { return QDir(pasta("contas")).filePath("OS_24075.txt"); }
    QString marcaEnvio() const { return QDir(pasta("contas")).filePath("OS_24070012_5.txt"); }
};

// Runs three receptions in a row on the same folders: one whose import applies nothing, one that
// commits and one given up after a failed transmission. Audit rows and box counts accumulate, so
// the later expectations include what the earlier steps left.
TEST_F(RecepcaoArquivo, TheTabFetchesTheFileKeepsTheOlderCopyOnceAndAuditsOnlyACommittedImport)
{
    // The old text in the target folder and the new one in "traz" make it visible which of the two
    // was renamed and which was imported.
    escreve(QDir(pasta("arquivos")).filePath("24070012.SOS"), "ANTIGO");
    escreve(QDir(pasta("traz")).filePath("24070012.SOS"), "NOVO");
    escreve(marcaTab(), "ARQUIVO de OS ENVIADO\r\n");
    escreve(marcaEnvio(), "ARQUIVO de OS ENVIADO\r\n");
    respostas({"001", "000"});
    caixa::Roteiro roteiro;
    // The answer has to be queued before the call, because the question is asked and answered
    // inside it.
    roteiro.responde(caixa::Yes);
    QStringList importados;
    ret::Recepcao r = daEquipe(false, &importados);
    // A fixed clock makes the name of the older copy predictable: 15 July 2024 at 09:05:33 becomes
    // the suffix _150724_09h05m33s.
    r.agora = QDateTime(QDate(2024, 7, 15), QTime(9, 5, 33));
    // A failed transmission is retried on Yes; the import applies nothing.
    EXPECT_EQ(ret::RecebeArquivoRetorno(req(), r), ret::ResultadoRecepcao::NaoImportado);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("Ocorreu alguma falha no momento da transmissão dos dados.\rDeseja tentar novamente?"));
    EXPECT_EQ(chamadas(), QStringList({"I|24070012.SOS|5|O|", "I|24070012.SOS|5|O|"}));
    // The retry did not rename the file again: one older copy, the old text.
    EXPECT_EQ(arquivos(), QStringList({"24070012.SOS", "24070012_150724_09h05m33s.SOS"}));
    EXPECT_EQ(le(QDir(pasta("arquivos")).filePath("24070012_150724_09h05m33s.SOS")), "ANTIGO");
    // A single entry shows that the failed first transmission did not reach the import, and that
    // the import got the new text and the batch's month.
    EXPECT_EQ(importados, QStringList({"24070012.SOS|202407|NOVO"}));
    EXPECT_TRUE(auditorias().isEmpty());
    EXPECT_EQ(le(marcaTab()), "ARQUIVO de OS ENVIADO\r\n");
    EXPECT_EQ(le(marcaEnvio()), "ARQUIVO de OS ENVIADO\r\n");

    // A committed import: audited once, both markers say received.
    r = daEquipe(true, &importados);
    // The cable choice changes the last argument of the command from O to L, as the call log shows
    // below.
    r.cabo = true;
    r.agora = QDateTime(QDate(2024, 7, 16), QTime(10, 0, 0));
    EXPECT_EQ(ret::RecebeArquivoRetorno(req(), r), ret::ResultadoRecepcao::Importado);
    EXPECT_EQ(chamadas().last(), "I|24070012.SOS|5|L|");
    // The count is still the one from the first reception: a good transmission and a committed
    // import open no box.
    EXPECT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(auditorias(), QStringList({"ARQUIVO: 24070012.SOS(BAIXA DE ARQUIVO DE OS AUTOMATICA)|FrmOS_Baixa"}));
    EXPECT_EQ(le(marcaTab()), "ARQUIVO DE OS RECEBIDO\r\n");
    EXPECT_EQ(le(marcaEnvio()), "ARQUIVO DE OS RECEBIDO\r\n");

    // No to the retry: nothing applied.
    respostas({"001"});
    roteiro.responde(caixa::No);
    // Emptied so that the check below speaks of this reception alone. The audit count further down
    // is not reset, so 1 there is the row of the committed import.
    importados.clear();
    EXPECT_EQ(ret::RecebeArquivoRetorno(req(), daEquipe(true, &importados)), ret::ResultadoRecepcao::NaoImportado);
    EXPECT_TRUE(importados.isEmpty());
    EXPECT_EQ(auditorias().size(), 1);
}

// Both refusals must come before anything is run, which is why the call log and the import list
// are checked once at the end for the two together.
TEST_F(RecepcaoArquivo, TheTabRefusesAWrongCommandAndATeamWithoutBatch)
{
    caixa::Roteiro roteiro;
    QStringList importados;
    ret::Recepcao r = daEquipe(true, &importados);
    // The fixture has batches for team 5 only, so team 7 finds none.
    r.equipe = 7;
    EXPECT_EQ(ret::RecebeArquivoRetorno(req(), r), ret::ResultadoRecepcao::NaoImportado);
    EXPECT_EQ(roteiro.ultima().texto, u8("Esta equipe não possui O.S's a serem importadas!"));
    const QString outro = pasta("contas") + "/coletor.sh";
    // Overrides the command set by SetUp, so this step has to come last. Team 5 does have batches,
    // which leaves the command as the one reason for the refusal.
    c("CONTROLE_OS", 1, outro);
    EXPECT_EQ(ret::RecebeArquivoRetorno(req(), daEquipe(true, &importados)), ret::ResultadoRecepcao::NaoImportado);
    EXPECT_EQ(roteiro.ultima().texto,
              u8("O comando '") + outro + u8("' para transmissão de arquivos está incorreto!\r\rEntre em contato com o suporte!"));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(importados.isEmpty());
}

// The manual window hands a batch over as a line of text, so the writer and the reader must agree
// on fixed columns. Batch, quantity and team are padded to three digits, and the team code ends
// the line.
TEST_F(RecepcaoArquivo, TheManualLineIsReadBackByPosition)
{
    ret::LoteAberto l;
    l.numarq = 7;
    l.dataprocarq = "202409";
    l.os_qtde = 15;
    l.num_coletor = 3;
    l.descricaoEquipe = "EQUIPE COM UM NOME BEM MAIS LONGO QUE TRINTA E CINCO";
    const QString linha = ret::LinhaLoteManual(l);
    // The slices below are taken at fixed offsets and the team code fills 171 to 173, hence 174
    // characters. A team name longer than its 35 columns must be cut, or it would push the code to
    // the right.
    ASSERT_EQ(linha.size(), 174);
    EXPECT_EQ(linha.mid(0, 3), "007");
    EXPECT_EQ(linha.mid(11, 6), "202409");
    EXPECT_EQ(linha.mid(25, 3), "015");
    EXPECT_EQ(linha.mid(36, 35), l.descricaoEquipe.left(35));
    EXPECT_EQ(linha.mid(171, 3), "003");
    const ret::LinhaManual m = ret::LeLinhaManual(linha);
    // Reading widens the codes to four digits, since file names and audit texts use that width.
    // The file name joins the month without its century and the batch: 202409 and 007 give
    // 24090007.SOS.
    EXPECT_EQ(m.lote, "0007");
    EXPECT_EQ(m.equipe, "0003");
    EXPECT_EQ(m.nome, "24090007.SOS");
    // An empty line, as when nothing is selected, gives an empty name instead of one made from
    // missing columns.
    EXPECT_TRUE(ret::LeLinhaManual("").nome.isEmpty());
}

TEST_F(RecepcaoArquivo, TheManualReceptionActsOnTheBatchState)
{
    struct Caso {
        const char *nome;
        int situacao;          // of batch 12; -1: the line names batch 99
        const char *pastaArquivo; // where the file lies ("" nowhere)
        const char *mensagem;  // "" none
        bool importa;
    };
    // The refused states and the unknown batch do have their file in place, so the refusal can
    // only come from the batch itself. The second row proves that the interface folder is searched
    // when the work-order folder has nothing.
    const Caso casos[] = {
        {"open, in the work-order folder", 0, "arquivos", "", true},
        {"open, only in the interface folder", 0, "contas/Serquia/NurvexManager/Interface", "", true},
        {"no file anywhere", 0, "", "Arquivo para baixa não encontrado. Verifique!", false},
        {"already received", 1, "arquivos", "Arquivo BAIXADO.Verifique!", false},
        {"cancelled", 2, "arquivos", "Arquivo CANCELADO.Verifique!", false},
        {"processed", 3, "arquivos", "", false},
        {"unknown batch", -1, "arquivos", "Número de arquivo não encontrado.Verifique!", false},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // Clears what the previous case left, including the interface folder under "contas".
        // Otherwise the case without a file could find an old one.
        for (const char *p : {"contas", "arquivos", "online", "imagens", "NurvexManager", "traz"})
            QDir(pasta(p)).removeRecursively();
        recomeca();
        // Written after the restart because "contas" was removed above. An unchanged text at the
        // end of the case then shows the marker was left alone.
        escreve(marcaTab(), "ARQUIVO de OS ENVIADO\r\n");
        // For the unknown batch, -1 is raised to 0, so batch 12 stays open and only the number 99
        // in the line is at fault.
        req().exec("UPDATE Os_coletor SET situacao = ? WHERE numarq = 12", {qMax(k.situacao, 0)});
        const int numero = k.situacao < 0 ? 99 : 12;
        // Padding to three digits after the fixed 24070 gives 24070012.SOS for batch 12 and
        // 24070099.SOS for batch 99.
        const QString nome = QString("24070%1.SOS").arg(numero, 3, 10, QChar('0'));
        if (*k.pastaArquivo) {
            QDir().mkpath(pasta(k.pastaArquivo));
            escreve(QDir(pasta(k.pastaArquivo)).filePath(nome), "RETORNO");
        }
        ret::LoteAberto l{numero, "202407", 40, 5, "EQUIPE NORTE"};
        caixa::Roteiro roteiro;
        QStringList importados;
        bool naFrente = false;
        ret::Recepcao r;
        r.manual = true;
        r.linhaManual = ret::LinhaLoteManual(l);
        r.janela = "FrmOS_RecebeArqManual";
        // The full path is recorded, not just the name, so that the check below can tell from
        // which of the two folders the file was taken.
        r.importa = [&](const QString &arquivo, const QString &mes) {
            importados << arquivo + "|" + mes;
            return true;
        };
        r.aposImportar = [&] { naFrente = true; };
        const ret::ResultadoRecepcao res = ret::RecebeArquivoRetorno(req(), r);
        EXPECT_EQ(res == ret::ResultadoRecepcao::Importado, k.importa);
        if (*k.mensagem) {
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_EQ(roteiro.ultima().texto, u8(k.mensagem));
        } else {
            // A processed batch is refused without a word, so here the result and the empty import
            // list are the only signs of the refusal.
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        }
        if (k.importa) {
            EXPECT_EQ(importados, QStringList({QDir(pasta(k.pastaArquivo)).filePath(nome) + "|202407"}));
            EXPECT_TRUE(naFrente);
            // The manual audit names the four-digit batch, where the tab's audit names the file.
            EXPECT_EQ(auditorias(), QStringList({"ARQUIVO: 0012(BAIXA DE ARQUIVO OS MANUAL)|FrmOS_RecebeArqManual"}));
        } else {
            EXPECT_TRUE(importados.isEmpty());
            EXPECT_TRUE(auditorias().isEmpty());
        }
        // The manual reception neither runs the service manager nor touches the marker.
        EXPECT_TRUE(chamadas().isEmpty());
        EXPECT_EQ(le(marcaTab()), "ARQUIVO de OS ENVIADO\r\n");
    }
}

// ---- the tab and the manual window, offscreen ----

TEST_F(RecepcaoArquivo, ATeamWithTwoOpenBatchesChoosesOneAndTheNextReceptionAsksAgain)
{
    caixa::Roteiro roteiro;
    abre(true);
    janela->cmbEquipe->setCurrentIndex(0);
    janela->CmdRecebeGrade->click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("A equipe selecionada em mais de um arquivo em aberto. Selecione o arquivo que "
                                         "deseja importar"));
    EXPECT_FALSE(janela->Frame_4->isHidden());
    EXPECT_TRUE(chamadas().isEmpty());
    ASSERT_EQ(janela->cmbLoteEquipe->count(), 2);
    // Confirming without a choice must run nothing. The log is compared after the next press, and
    // its single entry covers this refused one too.
    janela->cmbLoteEquipe->setCurrentIndex(-1);
    janela->cmdManual_3->click();
    EXPECT_EQ(roteiro.ultima().texto, "Selecione corretamente o arquivo a ser importado!");
    // The second batch chosen: its file is fetched.
    janela->cmbLoteEquipe->setCurrentIndex(1);
    janela->cmdManual_3->click();
    EXPECT_EQ(chamadas(), QStringList({"I|24070013.SOS|5|O|"}));
    EXPECT_TRUE(janela->Frame_4->isHidden());
    // The choice must be forgotten once used. If it stayed, the next press would fetch batch 13
    // again without asking, which the last steps of this test rule out.
    EXPECT_FALSE(janela->vLoteEscolhido);
    EXPECT_TRUE(janela->vNumArqEscolhido.isEmpty());
    EXPECT_FALSE(janela->vBaixaArq);
    EXPECT_EQ(janela->PainelStatus->text(), "Aguardando....");
    // The next reception asks again.
    roteiro.limpa();
    janela->CmdRecebeGrade->click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("A equipe selecionada em mais de um arquivo")));
    // Still the one call from before: the second question was asked without running the command.
    EXPECT_EQ(chamadas().size(), 1);
}

TEST_F(RecepcaoArquivo, ATeamWithOneOpenBatchIsReceivedAtOnce)
{
    // Leaves batch 12 as the team's only one, so the press goes straight to the fetch without
    // showing the choice.
    req().exec("DELETE FROM Os_coletor WHERE numarq = 13");
    caixa::Roteiro roteiro;
    abre(true);
    janela->cmbEquipe->setCurrentIndex(0);
    janela->chkEnvioCabo->setChecked(true);
    janela->CmdRecebeGrade->click();
    EXPECT_EQ(chamadas(), QStringList({"I|24070012.SOS|5|L|"}));
    EXPECT_TRUE(janela->Frame_4->isHidden());
    EXPECT_EQ(janela->dataprocarq, "202407");
}

TEST_F(RecepcaoArquivo, ARequestTypeWithoutSupervisorBlocksBothReceptions)
{
    req().exec("DELETE FROM Os_coletor WHERE numarq = 13");
    // The trailing space is deliberate: the expected message has a single space after the name, so
    // the description must be trimmed before it is put into the text.
    tipo(2, {{"cod_supervisor_os", 0}, {"Descricao", "LIGACAO NOVA "}});
    caixa::Roteiro roteiro;
    abre(true);
    janela->cmbEquipe->setCurrentIndex(0);
    // The same open window is used for the file path and the web path, since the supervisor check
    // has to stop both of them before they part.
    for (const char *modo : {"", "WEB"}) {
        SCOPED_TRACE(modo);
        c("WEBAPISERQUIA", 3, modo);
        roteiro.limpa();
        janela->CmdRecebeGrade->click();
        // Only the supervisor's message: neither the service manager nor the
        // web API was asked (an unconfigured web API would have said so).
        ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
        EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("O requerimento LIGACAO NOVA está sem supervisor!\r\r")));
        EXPECT_TRUE(chamadas().isEmpty());
    }
}

TEST_F(RecepcaoArquivo, TheWebReceptionFetchesTheTeamsBatch)
{
    req().exec("DELETE FROM Os_coletor WHERE numarq = 13");
    rq::Estado &e = rq::estado();
    e.NomeServidor = "SERVIDOR";
    e.NomeBancodeDados_Contas = "CONTAS";
    e.NomeBancodeDados_Requerimento = "REQUERIM";
    // Answers the web calls from memory and keeps a log of them. No fetch result is given to it
    // here, so the request is made and brings back nothing.
    SuporteFalso suporte;
    suporte.instala(params);
    c("WEBAPISERQUIA", 1, "https://api.exemplo/");
    c("WEBAPISERQUIA", 3, "WEB");
    caixa::Roteiro roteiro;
    abre(true);
    janela->cmbEquipe->setCurrentIndex(0);
    // Nothing fetched: said so, and the choice is forgotten.
    janela->CmdRecebeGrade->click();
    ASSERT_EQ(suporte.chamadas().size(), 1);
    // The request names the batch by month, year and four-digit number: 202407 and 12 become
    // 07/2024/0012.
    EXPECT_TRUE(suporte.chamadas().front().contains("_07/2024/0012 _")) << suporte.chamadas().front().toStdString();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto,
              u8("-Não existe OS(s) executadas/canceladas deste Arquivo- OU -Falha na comunicação com o WebAPI!-"));
    EXPECT_TRUE(chamadas().isEmpty());
    // A team without batch.
    req().exec("DELETE FROM Os_coletor");
    janela->CmdRecebeGrade->click();
    // The web path has its own wording, "consultadas" where the file path says "importadas". The
    // call count below stays at 1, so the missing batch is noticed before any request.
    EXPECT_EQ(roteiro.ultima().texto, u8("Esta equipe não possui O.S's a serem consultadas!"));
    EXPECT_EQ(suporte.chamadas().size(), 1);
}

TEST_F(RecepcaoArquivo, TheManualWindowTicksOneLineAndReceivesIt)
{
    caixa::Roteiro roteiro;
    abre(true);
    // The double click is sent straight to Label7 as an event. The other manual tests call
    // cmdManual_0->show() at this point instead.
    QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(janela->Label7, &duplo);
    // Added before the window opens, so that its list starts with two open batches, 12 and 14.
    lote(14, 15);
    janela->cmdManual_0->click();
    // A QPointer turns null when the window is destroyed, which is how the closing is checked
    // further down.
    QPointer<rq::FrmOS_RecebeArqManual> m = janela->vRecebeManual;
    ASSERT_FALSE(m.isNull()) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(m->windowTitle(), "Recebe arquivo de OS manual");
    // Open batches only (13 is processed).
    ASSERT_EQ(m->LstArquivoOS->count(), 2);
    // The same columns as in the line test: 3 characters, 8 spaces, 6 characters, 8 spaces and 3
    // characters make the 28 compared.
    EXPECT_EQ(m->LstArquivoOS->item(1)->text().left(28), "014        202407        015");
    EXPECT_EQ(m->LstArquivoOS->item(1)->text().right(3), "005");
    m->CmdAtualizar->click();
    EXPECT_EQ(roteiro.ultima().texto, "Selecione um arquivo para baixa!");
    // One ticked line: the last clicked; a ticked line stays ticked.
    m->LstArquivoOS->item(0)->setCheckState(Qt::Checked);
    m->LstArquivoOS->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(m->LstArquivoOS->item(0)->checkState(), Qt::Unchecked);
    // Unticking the only ticked line is undone, so after the first tick there is one line to
    // receive.
    m->LstArquivoOS->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(m->LstArquivoOS->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(m->VerificaGrid());
    // The ticked batch's file is not on disk.
    roteiro.limpa();
    m->CmdAtualizar->click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("Arquivo para baixa não encontrado. Verifique!"));
    EXPECT_TRUE(janela->vBaixaArqManual);
    // The batch received meanwhile: said so, nothing run.
    escreve(QDir(pasta("arquivos")).filePath("24070014.SOS"), "RETORNO");
    req().exec("UPDATE Os_coletor SET situacao = 1 WHERE numarq = 14");
    m->CmdAtualizar->click();
    EXPECT_EQ(roteiro.ultima().texto, "Arquivo BAIXADO.Verifique!");
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_EQ(janela->PainelStatus->text(), "Aguardando....");
    m->cmdfinalizar->click();
    // The window is only scheduled for deletion when closed. The deferred deletes have to be
    // delivered by hand here, as no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.isNull());

    // No open batch: said so, no window.
    req().exec("UPDATE Os_coletor SET situacao = 1");
    roteiro.limpa();
    janela->cmdManual_0->click();
    EXPECT_TRUE(janela->vRecebeManual.isNull());
    EXPECT_EQ(roteiro.ultima().texto, u8("Não existem arquivos a serem baixados. Verifique!"));
}

} // namespace

// ---- with the return dispatcher ----

namespace {

// Adds request 112 and its order 12, so that a real return line can be applied by the window's own
// import instead of a recorded callback. The order carries batch 12's number and month, matching
// the row lote() wrote for it.
class RecepcaoImportacao : public RecepcaoArquivo {
public:
    void SetUp() override
    {
        RecepcaoArquivo::SetUp();
        requerimento(112, 1);
        os(12, 112, {{"numarq", 12}, {"dataprocarq", "202407"}});
    }
    // One D10 record for order 12, ended as a line of a file. The service code decides its fate: "
    // 999" makes the import refuse it as a return of cut orders, and the default one is accepted.
    static QByteArray retorno(const QString &servico = "00001")
    {
        CamposD10 d;
        d.chave = chaveOS(12);
        d.servico = servico;
        return (linhaD10(d) + "\r\n").toLatin1();
    }
    int situacaoLote() { return req().scalar("SELECT situacao FROM Os_coletor WHERE numarq = 12").toInt(); }
    // The critique is not printed.
    static void semImpressao(caixa::Roteiro &r)
    {
        // The answer is queued only when the print box itself appears, so other boxes do not use
        // it up. The handler refers to the script object, which must outlive the presses.
        r.aoMostrar([&r](const caixa::Registro &x) {
            if (x.titulo == u8("Controle de Impressão"))
                r.responde(caixa::Cancel);
        });
    }
};

TEST_F(RecepcaoImportacao, TheTabAuditsAndMarksOnlyAnImportThatCommitted)
{
    req().exec("DELETE FROM Os_coletor WHERE numarq = 13");
    escreve(marcaTab(), "ARQUIVO de OS ENVIADO\r\n");
    caixa::Roteiro roteiro;
    semImpressao(roteiro);
    abre(true);
    janela->cmbEquipe->setCurrentIndex(0);
    // A return of cut orders is refused: nothing applied, audited or marked.
    escreve(QDir(pasta("traz")).filePath("24070012.SOS"), retorno("  999"));
    janela->CmdRecebeGrade->click();
    EXPECT_TRUE(roteiro.textos().contains("Este arquivo se refere a baixa de Ordem de Corte. Verifique!"))
        << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(situacaoLote(), 0);
    EXPECT_TRUE(auditorias().isEmpty());
    EXPECT_EQ(le(marcaTab()), "ARQUIVO de OS ENVIADO\r\n");
    EXPECT_FALSE(janela->vBaixaArq);
    // A good return: applied, the batch finalized and leaving the list.
    escreve(QDir(pasta("traz")).filePath("24070012.SOS"), retorno());
    janela->CmdRecebeGrade->click();
    EXPECT_EQ(situacaoLote(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(auditorias(), QStringList({"ARQUIVO: 24070012.SOS(BAIXA DE ARQUIVO DE OS AUTOMATICA)|FrmOS_Baixa"}));
    EXPECT_EQ(le(marcaTab()), "ARQUIVO DE OS RECEBIDO\r\n");
    // Batch 12 was the only one left, so once its situation is 1 the list is empty.
    EXPECT_EQ(janela->lstArquivosOS->count(), 0);
    EXPECT_EQ(janela->PainelStatus->text(), "Aguardando....");
    EXPECT_EQ(chamadas().size(), 2);
}

TEST_F(RecepcaoImportacao, TheManualWindowsSecondPressFindsTheBatchReceived)
{
    escreve(marcaTab(), "ARQUIVO de OS ENVIADO\r\n");
    escreve(QDir(pasta("arquivos")).filePath("24070012.SOS"), retorno());
    caixa::Roteiro roteiro;
    semImpressao(roteiro);
    abre(true);
    janela->cmdManual_0->show();
    janela->cmdManual_0->click();
    QPointer<rq::FrmOS_RecebeArqManual> m = janela->vRecebeManual;
    ASSERT_FALSE(m.isNull()) << roteiro.textos().join("\n").toStdString();
    ASSERT_EQ(m->LstArquivoOS->count(), 1);
    m->LstArquivoOS->item(0)->setCheckState(Qt::Checked);
    m->CmdAtualizar->click();
    EXPECT_EQ(situacaoLote(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(auditorias(), QStringList({"ARQUIVO: 0012(BAIXA DE ARQUIVO OS MANUAL)|FrmOS_RecebeArqManual"}));
    roteiro.limpa();
    // The ticked line is still in the window after the first press. Only a fresh look at the batch
    // keeps the same file from being applied and audited twice.
    m->CmdAtualizar->click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, "Arquivo BAIXADO.Verifique!");
    EXPECT_EQ(auditorias().size(), 1);
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_EQ(le(marcaTab()), "ARQUIVO de OS ENVIADO\r\n");
    m->close();
}

// The manual window's list loaded, then another workstation cancels or
// receives the ticked batch: the press says so and applies, audits and
// marks nothing; the order stays as it was.
TEST_F(RecepcaoImportacao, ABatchCancelledOrReceivedElsewhereAfterTheListIsNotReceivedFromIt)
{
    escreve(marcaTab(), "ARQUIVO de OS ENVIADO\r\n");
    escreve(QDir(pasta("arquivos")).filePath("24070012.SOS"), retorno());
    // Kept as a reference before anything is pressed, so the check in the loop compares with the
    // order's own starting state and not with a fixed value.
    const QString ordem = req().scalar("SELECT situacao FROM OS WHERE num_os = 12").toString();
    caixa::Roteiro roteiro;
    semImpressao(roteiro);
    abre(true);
    janela->cmdManual_0->show();
    for (const auto &[situacao, texto] : {std::pair{2, "Arquivo CANCELADO.Verifique!"},
                                          std::pair{1, "Arquivo BAIXADO.Verifique!"}}) {
        SCOPED_TRACE(situacao);
        SegundaEstacao outra(params);
        // Reopens the batch that the previous round left cancelled, otherwise the manual window
        // would have nothing to list.
        outra.req().exec("UPDATE Os_coletor SET situacao = 0 WHERE numarq = 12");
        roteiro.limpa();
        janela->cmdManual_0->click();
        QPointer<rq::FrmOS_RecebeArqManual> m = janela->vRecebeManual;
        ASSERT_FALSE(m.isNull()) << roteiro.textos().join("\n").toStdString();
        ASSERT_EQ(m->LstArquivoOS->count(), 1);
        m->LstArquivoOS->item(0)->setCheckState(Qt::Checked);
        // The change comes from the second connection after the tick, so the line in the window is
        // out of date when it is pressed.
        outra.req().exec("UPDATE Os_coletor SET situacao = ? WHERE numarq = 12", {situacao});
        roteiro.limpa();
        m->CmdAtualizar->click();
        EXPECT_EQ(roteiro.textos(), QStringList{texto});
        EXPECT_EQ(situacaoLote(), situacao);
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 12").toString(), ordem);
        EXPECT_TRUE(auditorias().isEmpty());
        EXPECT_TRUE(chamadas().isEmpty());
        EXPECT_EQ(le(marcaTab()), "ARQUIVO de OS ENVIADO\r\n");
        // Closed so that the next round starts from a newly loaded list.
        m->close();
    }
}

TEST_F(RecepcaoImportacao, TheWebReceptionAppliesTheFetchAndClearsTheTab)
{
    req().exec("DELETE FROM Os_coletor WHERE numarq = 13");
    rq::Estado &e = rq::estado();
    e.NomeServidor = "SERVIDOR";
    e.NomeBancodeDados_Contas = "CONTAS";
    e.NomeBancodeDados_Requerimento = "REQUERIM";
    SuporteFalso suporte;
    suporte.instala(params);
    c("WEBAPISERQUIA", 1, "https://api.exemplo/");
    c("WEBAPISERQUIA", 3, "WEB");
    CamposD10 d;
    d.chave = chaveOS(12);
    // The web fetch for key 12 brings one executed order as a bare D10 record, without the line
    // ending a file would have.
    suporte.busca({{12, linhaD10(d)}});
    caixa::Roteiro roteiro;
    semImpressao(roteiro);
    abre(true);
    janela->lstArquivosOS->setCurrentRow(0);
    // Proves the counters were filled by the selection: a batch of 40 with none executed,
    // cancelled or under way shows 40 left. Without this, the zeros checked later could be the
    // initial state.
    ASSERT_EQ(janela->txt_osNaoExe->text(), "40");
    janela->CmdRecebeGrade->click();
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 12").toString(), "3")
        << roteiro.textos().join("\n").toStdString();
    // One record was fetched, so the executed count goes from 0 to 1.
    EXPECT_EQ(req().scalar("SELECT os_exec FROM Os_coletor WHERE numarq = 12").toInt(), 1);
    for (QLineEdit *k : {janela->txt_osExe, janela->txt_osCanc, janela->Txt_OsEmExec, janela->txt_osNaoExe})
        EXPECT_EQ(k->text(), "0") << k->objectName().toStdString();
    EXPECT_EQ(janela->cmbEquipe->currentIndex(), -1);
    EXPECT_EQ(janela->dataprocarq, "202407");
    // No file reception was involved.
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(auditorias().isEmpty());
}

} // namespace
