#include "common/caixa_vigia.h"
#include "common/estado/estado.h"
#include "platform/db/banco.h"
#include "shell/aplicacao.h"
#include "harness/caixa_em_transacao.h"
#include "harness/ordem_travas.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A box answered the same way over and over is a Retry loop that never ends:
// the test stops there, named, instead of hanging until its time-out.
int caixasVistas = 0;

void vigiaRepeticao(const caixa::Registro &r)
{
    ++caixasVistas;
    static QString ultima;
    static int vezes = 0;
    if ((r.estilo & 7) != 2 && (r.estilo & 7) != 5) // no Retry offered
        return;
    const QString chave = r.titulo + '\n' + r.texto;
    vezes = chave == ultima ? vezes + 1 : 1;
    ultima = chave;
    if (vezes < 100)
        return;
    const auto *t = ::testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "%s: the same box was shown %d times in a row, a loop that never ends: %s\n",
            t ? t->name() : "", vezes, qPrintable(r.texto.left(200)));
    std::abort();
}

// A Retry the script did not ask for, shown twice in a row, is an error the
// test did not expect: it fails there and takes the box's way out (Cancel or
// Abort) instead of retrying until the loop guard stops the program.
int semRoteiro(const caixa::Registro &r)
{
    static const void *teste = nullptr;
    static QString anterior;
    static int vista = -1;
    const auto *t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (t != teste) {
        teste = t;
        anterior.clear();
        vista = -1;
    }
    const int agora = caixasVistas;
    const QString chave = r.titulo + '\n' + r.texto;
    const bool repetida = chave == anterior && vista == agora - 1;
    anterior = chave;
    vista = agora;
    if ((r.estilo & 7) != 2 && (r.estilo & 7) != 5)
        return 0;
    if (!repetida)
        return 0;
    ADD_FAILURE() << "an unscripted box offering Retry was shown twice in a row (script its answer if the test "
                     "expects it): "
                  << qPrintable(r.titulo + " \"" + r.texto.left(200) + "\"");
    return (r.estilo & 7) == 5 ? caixa::Cancel : caixa::Abort;
}

// A box shown while a transaction is open keeps its rows locked for as long
// as the clerk reads it: the test that shows one fails, unless it tests the
// error protocol itself (CaixaEmTransacaoPermitida). RQ_CAIXA_EM_TRANSACAO
// names a file that lists every such box, allowed ones included.
void vigiaTransacoes()
{
    const QString arquivo = qEnvironmentVariable("RQ_CAIXA_EM_TRANSACAO");
    caixa::defineVigia([arquivo](const caixa::Registro &r) {
        vigiaRepeticao(r);
        auto aberta = [](const std::unique_ptr<db::Connection> &c) {
            return c && c->isOpen() && c->transactionDepth() > 0;
        };
        const auto &e = rq::estado();
        if (!aberta(e.Conexao_Requerimento) && !aberta(e.Conexao_Contas))
            return;
        QString texto = r.texto.left(90);
        texto.replace('\r', ' ').replace('\n', ' ');
        if (!rqtest::CaixaEmTransacaoPermitida::ativa())
            ADD_FAILURE() << "a box was shown while a transaction is open (no box may wait on the clerk while "
                             "its locks are held): "
                          << qPrintable(r.tipo + " \"" + r.titulo + "\": " + texto);
        if (arquivo.isEmpty())
            return;
        const auto *t = ::testing::UnitTest::GetInstance()->current_test_info();
        QFile f(arquivo);
        if (!f.open(QIODevice::Append | QIODevice::Text))
            return;
        f.write((QString(t ? QString("%1.%2").arg(t->test_suite_name(), t->name()) : QString()) + "\t" + r.tipo +
                 "\t" + r.titulo + "\t" + texto + "\n")
                    .toUtf8());
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's guard at the event loop, so a failure a test provokes
    // in a handler ends as it would for a clerk.
    rq::Aplicacao app(argc, argv);
    QApplication::setOrganizationName("RequerimentoTeste");
    QApplication::setApplicationName("requerimento-teste");
    ::testing::InitGoogleTest(&argc, argv);
    vigiaTransacoes();
    rqtest::instalaConferenciaDeOrdem();
    caixa::defineSemRoteiro(semRoteiro);
    return RUN_ALL_TESTS();
}
