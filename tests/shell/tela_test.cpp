// The customer search as a clerk sees it inside the main window. With
// RQ_CAPTURA set, the main window is saved to that PNG file.

#include "inicio_support.h"
#include "search/busca_usuario.h"
#include "search/frmlocalizar_usuario.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace rq;

class Tela : public rqtest::EstacaoTeste {
protected:
    void TearDown() override
    {
        // The search window goes first, while the main window still exists, and its deferred
        // deletion is forced because no event loop runs here to do it.
        frmlocalizar_Usuario::descarrega();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EstacaoTeste::TearDown();
    }
};

TEST_F(Tela, CustomerSearchShowsWholeLinesInsideTheMainWindow)
{
    db::Connection &c = contas();
    c.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (100, 'JARDIM DAS FLORES DO NORTE', 10)");
    c.exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, cep, situacao) "
           "VALUES (1, 'AVENIDA', ?, 100, '13500000', 'A')",
           {QString::fromUtf8("PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA")});
    // Upper-case names with accents, all starting with JOS: the search for lower-case jos must
    // find the four.
    const char *nomes[] = {"JOSÉ DA SILVA SAURO FILHO NETO", "JOSEFINA D'ÁVILA DOS SANTOS", "JOSUÉ PEREIRA",
                           "JOSÉ CARLOS ALBUQUERQUE MARANHÃO"};
    int cod = 1;
    for (const char *n : nomes) {
        // The counter serves as both cod_ligacao and sequencia, which keeps the rows distinct.
        c.exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, nome, situacao, servico, hidrometro, end_imo, num_imo, "
               "compl_imo, quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia) "
               "VALUES (?, 1, ?, 'A', 1, 'A12N00000123456', 1, 12345, 'BLOCO B APTO', 'A', 1, 0, 0, '0', 0, '0', ?)",
               {cod, QString::fromUtf8(n), cod});
        ++cod;
    }
    ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
    w->resize(1440, 900);
    w->show();
    // Sizes are only settled once the window is exposed, and the checks below measure them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    d->Abre("FrmPedidoLigacao");
    d->Tabela->setCurrentIndex(search::AbaUsuario);
    d->txtNome->setText("jos");
    d->CmdAtualizar_Click();
    // Fatal, since the row selected next and the width loop need the lines.
    ASSERT_EQ(d->lswNome->count(), 4);
    d->lswNome->setCurrentRow(0);
    QCoreApplication::processEvents();

    // QMdiArea puts the window in a QMdiSubWindow frame; a null cast means it opened outside the
    // main window.
    auto *moldura = qobject_cast<QMdiSubWindow *>(d->parentWidget());
    ASSERT_TRUE(moldura);
    // The frame's geometry is in the viewport's coordinates, so the two can be compared directly;
    // no part may be cut off.
    EXPECT_TRUE(w->area()->viewport()->rect().contains(moldura->geometry()));
    // Each text must fit the width left for the list's content, so no line is cut or needs
    // sideways scrolling.
    for (int i = 0; i < d->lswNome->count(); ++i)
        EXPECT_LE(d->lswNome->fontMetrics().horizontalAdvance(d->lswNome->item(i)->text()),
                  d->lswNome->viewport()->width())
            << d->lswNome->item(i)->text().toStdString();
    // A tab bar wanting more width than the tab widget has would show scroll arrows instead of
    // every tab.
    EXPECT_LE(d->Tabela->tabBar()->sizeHint().width(), d->Tabela->width());

    const QString arquivo = qEnvironmentVariable("RQ_CAPTURA");
    if (!arquivo.isEmpty()) {
        EXPECT_TRUE(w->grab().save(arquivo));
    }
}

TEST_F(Tela, EveryRegisteredWindowOpensAgainAfterEveryWayOfClosing)
{
    ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
    w->resize(1440, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QMdiArea *area = w->area();
    using Fecha = std::function<void(QMdiSubWindow *)>;
    // Each way is handed the current frame; the last one ignores it and closes through the main
    // window, by opening a database copy.
    const std::pair<const char *, Fecha> modos[] = {
        {"x", [](QMdiSubWindow *s) { s->close(); }},
        {"Ctrl+F4",
         [](QMdiSubWindow *s) {
             s->widget()->setFocus();
             QTest::keyClick(s->widget(), Qt::Key_F4, Qt::ControlModifier);
         }},
        {"closing every inner window while hidden",
         [area](QMdiSubWindow *s) {
             s->hide();
             area->closeAllSubWindows();
         }},
        {"a month-closing copy", [this](QMdiSubWindow *) { w->AbreBancodeDados({}, {}, "REQUERIM", false, "CONTAS"); }},
    };
    const QStringList nomes = acoesRegistradas();
    // An empty registry would let the loops pass without checking anything.
    ASSERT_FALSE(nomes.isEmpty());
    for (const QString &nome : nomes) {
        for (const auto &[modo, fecha] : modos) {
            executaAcao(nome);
            QMdiSubWindow *s = area->activeSubWindow();
            if (!s)
                continue; // the entry opened no inner window
            // A guarded pointer, as the closing may delete the widget.
            QPointer<QWidget> antes = s->widget();
            // The month-closing window is the one that reopens a copy: it stays.
            if (antes && antes->objectName() == "FrmAbreBdFechamento" && std::string(modo) == "a month-closing copy") {
                area->closeAllSubWindows();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                continue;
            }
            fecha(s);
            // Opened again before the deferred deletions are forced, so the closed window may
            // still exist; the entry must not hand it back.
            executaAcao(nome);
            ASSERT_TRUE(area->activeSubWindow()) << nome.toStdString() << " " << modo;
            QPointer<QWidget> depois = area->activeSubWindow()->widget();
            EXPECT_NE(depois.data(), antes.data()) << nome.toStdString() << " " << modo;
            // Now the pending deletions run. Had the entry returned the window being closed,
            // depois would become null here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(depois.isNull()) << nome.toStdString() << " " << modo;
            EXPECT_TRUE(depois->isVisible()) << nome.toStdString() << " " << modo;
            // Leaves an empty area for the next way of closing.
            area->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
