// The guard at the event loop: a failure that leaves a real button's
// handler is told through the translator under the window's title, logged,
// its transaction rolled back, and the program goes on.

#include "common/caixa.h"
#include "platform/db/banco.h"
#include "platform/db/erro.h"
#include "shell/aplicacao.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace rqtest;

namespace {

QStringList gLog;

void guardaLog(QtMsgType tipo, const QMessageLogContext &, const QString &texto)
{
    if (tipo == QtCriticalMsg)
        gLog << texto;
}

class GuardaEventos : public BancoTeste {};

} // namespace

TEST_F(GuardaEventos, AFailureLeavingAButtonsHandlerIsToldUnderTheWindowsTitleAndItsTransactionRolledBack)
{
    ASSERT_NE(dynamic_cast<rq::Aplicacao *>(qApp), nullptr) << "the tests run under the program's guard";
    struct Caso {
        const char *nome;
        std::function<void()> falha;
        QString texto;
    };
    const QList<Caso> casos{
        {"a lock of the database", [] { throw db::Error::lock("EST2"); },
         u8("ATENÇÃO...! \r\n\r\nVocê esta tentando gravar/editar um registro bloqueado na máquina 'EST2'.")},
        {"something that is no std::exception", [] { throw 42; },
         u8("ATENÇÃO...! \r\n\r\nErro inesperado. Entre em contato.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A window that keeps its transaction open across the handler, as
        // the closing window keeps its own, and fails halfway.
        QWidget janela;
        janela.setWindowTitle(u8("Baixa de teste"));
        auto *botao = new QPushButton("Gravar", &janela);
        (new QVBoxLayout(&janela))->addWidget(botao);
        std::unique_ptr<db::Transaction> mantida;
        QObject::connect(botao, &QPushButton::clicked, [&] {
            mantida = std::make_unique<db::Transaction>(req());
            req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (7, 'NOVO', 0)");
            c.falha();
        });
        janela.show();
        caixa::Roteiro r;
        gLog.clear();
        const QtMessageHandler anterior = qInstallMessageHandler(guardaLog);
        QTest::mouseClick(botao, Qt::LeftButton);
        qInstallMessageHandler(anterior);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().titulo, u8("Baixa de teste"));
        EXPECT_EQ(r.ultima().texto, c.texto);
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        ASSERT_EQ(gLog.size(), 1);
        EXPECT_TRUE(gLog.front().contains(u8("janela \"Baixa de teste\""))) << gLog.front().toStdString();
        EXPECT_TRUE(gLog.front().contains(u8("1 nível(is) de transação desfeito(s)"))) << gLog.front().toStdString();
        // Nothing half written stays, and no lock: another workstation writes.
        EXPECT_EQ(req().transactionDepth(), 0);
        auto outra = outraConexao("REQUERIM", "CONTAS", "EST2");
        EXPECT_EQ(outra->scalar("SELECT COUNT(*) FROM impedimento WHERE CodImpedimento = 7").toInt(), 0);
        outra->exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (8, 'OUTRA', 0)");
        // The window's guard was undone under it: its commit refuses.
        EXPECT_THROW(mantida->commit(), db::Error);
        mantida.reset();
        outra->exec("DELETE FROM impedimento");
        // The program goes on: the button answers again.
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(r.quantas(), 2);
        mantida.reset();
        EXPECT_EQ(req().transactionDepth(), 0);
    }
}
