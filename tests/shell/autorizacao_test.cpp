/*
 * Tests the password scrambling and the window in which an administrator releases an operation for
 * another window. The fixture puts four operators in a local settings file; tenta fills in an
 * identifier and a password and runs the button's handler. A try shows in two records: the boxes
 * collected in r, and liberados, where the handler registered for FrmPedidoLigacao adds the
 * releasing identifier. The last two tests go through pedeAutorizacao, as an asking window does.
 */
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/arquivolocal.h"
#include "common/estado/estado.h"
#include "shell/frmautorizacaoadministrador.h"
#include "shell/mdirequerimento.h"
#include "shell/parametros.h"
#include "harness/tabela_travada.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rq;
using Janela = frmAutorizacaoAdministrador;

TEST(ConverteSenha, ScramblesAndUnscramblesByTheShift)
{
    QString s;
    // The text is trimmed, then each character's code goes up by the shift: with 13, A becomes N,
    // b becomes o, c becomes p and 1 (49) becomes > (62).
    EXPECT_TRUE(Janela::ConverteSenha(" Abc1 ", {}, s, 13, true, 0));
    EXPECT_EQ(s, "Nop>");
    QString claro;
    EXPECT_TRUE(Janela::ConverteSenha({}, s, claro, 13, false, 0));
    EXPECT_EQ(claro, "Abc1");
    // Blanks inside a stored password do not survive.
    QString comBranco, lido;
    Janela::ConverteSenha("ab cd", {}, comBranco, 3, true, 0);
    Janela::ConverteSenha({}, comBranco, lido, 3, false, 0);
    EXPECT_EQ(lido, "abcd");
    caixa::Roteiro r;
    // A typed password passed along with the stored one is compared after unscrambling, so "ab cd"
    // fails against "abcd". With an empty first argument, as above, nothing is compared.
    EXPECT_FALSE(Janela::ConverteSenha("ab cd", comBranco, lido, 3, false, 0));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Senha inválida. Verifique...!"));
    EXPECT_TRUE(Janela::ConverteSenha("abcd", comBranco, lido, 3, false, 0));
}

class Autorizacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because it would wipe the folder set below. If CriaArquivoLocal
        // fails, the ASSERT skips the test body, but TearDown still runs, with local empty.
        resetEstado();
        Define_NomesSistema("requerimento");
        estado().DirExe_Vandrel = dir.path();
        ASSERT_TRUE(CriaArquivoLocal());
        local = AbreArquivoLocal();
        operador(10, "ADMIN2", "S", "Segredo1");
        operador(11, "COMUM", "N", "abc");
        operador(12, "SUPORTE", "N", "sup");
        operador(13, "BLOQUEADO", "S", kSenhaBloqueada);
        registraLiberacao("FrmPedidoLigacao", [this](const QString &id) { liberados << id; });
        j.Formulario = "FrmPedidoLigacao";
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it must leave the registry before the fixture is
        // destroyed.
        removeLiberacao("FrmPedidoLigacao");
        local.reset();
        resetEstado();
    }
    // Scrambles the password by the day of the registration date and stores that date in the same
    // row, so the shift can be found again. With day 17, "abc" is stored as "rst".
    void operador(int cod, const QString &id, const QString &admin, const QString &senha)
    {
        const QDate cadastro(2021, 3, 17); // shift 17
        QString embaralhada;
        Janela::ConverteSenha(senha, {}, embaralhada, cadastro.day(), true, 0);
        local->exec("INSERT INTO Operador (codoperador, nomeoperador, identificador, administrador, Senha, datacadastral) "
                    "VALUES (?, ?, ?, ?, ?, ?)", {cod, id, id, admin, embaralhada, cadastro});
    }
    // setText sends no focus event, so the identifier reaches cmdok_Click as given, not
    // upper-cased as it is on leaving the field.
    bool tenta(const QString &id, const QString &senha)
    {
        j.TxtIdentificador->setText(id);
        j.TxtSenha->setText(senha);
        return j.cmdok_Click();
    }
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> local;
    caixa::Roteiro r;
    Janela j;
    QStringList liberados;
};

TEST_F(Autorizacao, RefusalsLeaveTheOperationUndone)
{
    struct Caso {
        const char *id, *senha, *mensagem;
    };
    // Each row isolates one refusal: COMUM gives its right password and fails on the flag, ADMIN2
    // fails on the case of one letter, and BLOQUEADO has the flag but a stored password that marks
    // it blocked.
    const Caso casos[] = {
        {"NINGUEM", "x", "Identificador não encontrado. Verifique...!"},
        {"COMUM", "abc", "Esse operador não é administrador! Consulte o administrador do sistema para fazer a liberação."},
        {"ADMIN2", "segredo1", "Senha inválida!"},
        {"BLOQUEADO", "qualquer", "Este operador não tem permissão para acessar o sistema. Sua senha foi bloqueada por "
                                  "tentativas de acessos inválidos. Em caso de dúvidas entre em contato com o ADMINISTRADOR do sistema."},
    };
    for (const Caso &c : casos) {
        r.limpa();
        EXPECT_FALSE(tenta(c.id, c.senha)) << c.id;
        ASSERT_EQ(r.quantas(), 1) << c.id;
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8(c.mensagem));
    }
    r.limpa();
    EXPECT_FALSE(tenta("ADMIN2", "  ")); // nothing typed: nothing happens
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(liberados.isEmpty());
}

TEST_F(Autorizacao, AdministratorReleasesTheAskingWindow)
{
    // The identifier is trimmed and found whatever its case, and the handler gets it as typed, not
    // as stored in the row.
    EXPECT_TRUE(tenta(" admin2", "Segredo1"));
    EXPECT_EQ(liberados, QStringList{"admin2"});
    EXPECT_EQ(r.quantas(), 0);
    // A window that is not released by name: nothing happens, the window stays.
    j.Formulario = "FrmOutra";
    EXPECT_FALSE(tenta("ADMIN2", "Segredo1"));
    EXPECT_FALSE(registraLiberacao("FrmOutra", [](const QString &) {}));
}

TEST_F(Autorizacao, SupportIdentifierCountsOnlyOnceUpperCased)
{
    j.TxtIdentificador->setText("suporte");
    j.TxtSenha->setText("sup");
    EXPECT_FALSE(j.cmdok_Click()); // the flag of the row decides
    // Sent by hand because the window is not shown here and has no focus to lose. sendEvent
    // delivers before it returns, so the text is already upper-cased on the next check; SUPORTE is
    // then accepted although its row says N.
    QFocusEvent sai(QEvent::FocusOut);
    QCoreApplication::sendEvent(j.TxtIdentificador, &sai);
    EXPECT_EQ(j.TxtIdentificador->text(), "SUPORTE");
    EXPECT_TRUE(j.cmdok_Click());
    EXPECT_EQ(liberados, QStringList{"SUPORTE"});
}

TEST_F(Autorizacao, MissingSettingsFileIsReportedAndNotLeftBehind)
{
    local.reset();
    ASSERT_TRUE(QFile::remove(CaminhoArquivoLocal()));
    r.responde(caixa::Cancel);
    EXPECT_FALSE(tenta("ADMIN2", "Segredo1"));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(QString::fromUtf8("não foi encontrado"))) << r.ultima().texto.toStdString();
    // The failed try must not create an empty file in place of the lost one.
    EXPECT_FALSE(QFile::exists(CaminhoArquivoLocal()));
    EXPECT_TRUE(liberados.isEmpty());
}

TEST_F(Autorizacao, ASettingsFileLockedElsewhereIsTheTranslatorsAndRetryReadsItAgain)
{
    // Held by pointer so the lock can be dropped in mid-test; it is still in place when the second
    // try starts.
    auto travada = std::make_unique<rqtest::TabelaTravada>(CaminhoArquivoLocal());
    r.responde(caixa::Cancel);
    EXPECT_FALSE(tenta("ADMIN2", "Segredo1"));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(rqtest::caixaDoTradutor(r.ultima()));
    EXPECT_TRUE(liberados.isEmpty());
    // The other lets go while the clerk reads: Retry finds the administrator.
    r.limpa();
    // The callback runs while the box is up, so the lock is gone by the time Retry reads again.
    r.responde(caixa::Retry).aoMostrar([&](const caixa::Registro &) { travada.reset(); });
    EXPECT_TRUE(tenta("ADMIN2", "Segredo1"));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(liberados, QStringList{"ADMIN2"});
}

TEST(JanelaAutorizacao, AskingWindowsReachItThroughTheRegistry)
{
    EXPECT_FALSE(pedeAutorizacao("FrmPedidoLigacao"));
    QString pedido;
    defineJanelaAutorizacao([&](const QString &f) { pedido = f; });
    EXPECT_TRUE(pedeAutorizacao("FrmOs_Impressao"));
    EXPECT_EQ(pedido, "FrmOs_Impressao");
    // The function refers to the local pedido, so it is taken out before the test ends.
    defineJanelaAutorizacao({});
}

TEST_F(Autorizacao, AskedTwiceOneWindowReleasesOnce)
{
    MdiRequerimento mdi;
    mdi.resize(1024, 700);
    mdi.show();
    QApplication::setActiveWindow(&mdi);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
    // Only visible subwindows count, since a closed one can stay in the list until its deferred
    // deletion runs.
    auto abertas = [&] {
        QList<Janela *> out;
        for (QMdiSubWindow *s : mdi.area()->subWindowList())
            if (auto *f = qobject_cast<Janela *>(s->widget()); f && s->isVisible())
                out << f;
        return out;
    };
    ASSERT_TRUE(pedeAutorizacao("FrmPedidoLigacao"));
    ASSERT_TRUE(pedeAutorizacao("FrmPedidoLigacao"));
    ASSERT_EQ(abertas().size(), 1);
    // Closing may delete the window; the guarded pointer then turns null instead of dangling.
    QPointer<Janela> f = abertas().front();
    f->TxtIdentificador->setText("ADMIN2");
    f->TxtSenha->setText("Segredo1");
    f->cmdok->setFocus();
    QTest::keyClick(f->cmdok, Qt::Key_Return); // Enter on the focused button
    EXPECT_EQ(liberados, QStringList{"ADMIN2"});
    EXPECT_TRUE(abertas().isEmpty());
    if (f) {
        EXPECT_FALSE(f->cmdok_Click()); // granted once only
    }
    EXPECT_EQ(liberados.size(), 1);

    // A new request after the release opens the window again.
    ASSERT_TRUE(pedeAutorizacao("FrmPedidoLigacao"));
    ASSERT_EQ(abertas().size(), 1);
    EXPECT_NE(abertas().front(), f.data());
    abertas().front()->TxtIdentificador->setText("ADMIN2");
    abertas().front()->TxtSenha->setText("Segredo1");
    EXPECT_TRUE(abertas().front()->cmdok_Click());
    EXPECT_EQ(liberados.size(), 2);
    // No event loop runs after this point, so the deletions put off by closing are carried out
    // here, while mdi still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
