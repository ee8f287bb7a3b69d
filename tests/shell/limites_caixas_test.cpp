// Every editable text box of every window the registry opens has an explicit
// limit (a length, a validator or a mask), so nothing a clerk types reaches a
// column it does not fit. Boxes whose text goes nowhere near a column are
// listed below with the reason.

#include "inicio_support.h"
#include "harness/janelas_registradas.h"

// Pop-ups of the request windows.
#include "registers/frmcadenderecocorresp.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/connection/frmpedidoligacao_tipo.h"
#include "requests/misc/frmaddrequerente.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QTextEdit>

using namespace rq;

namespace {

// One exemption from the limit rule. The name must match exactly, case included, and no window is
// recorded with it, so an entry exempts every box of that name wherever it appears.
struct TextoLivre {
    const char *caixa; // object name
    const char *motivo;
};

const TextoLivre kTextoLivre[] = {
    {"qt_spinbox_lineedit", "the line of a spin or date box: its range is the limit"},
    {"txtParecer", "the supervisor's opinion, kept in a TEXT column (no width on either backend)"},
    {"txtMemorando", "the memo cell of the additional data, kept in a TEXT column"},
};

// Linear search by name. An empty name matches no entry, so an unnamed box is never exempt by
// itself.
bool livre(const QString &nome)
{
    for (const TextoLivre &l : kTextoLivre)
        if (nome == QLatin1String(l.caixa))
            return true;
    return false;
}

// True when something bounds the text. A QLineEdit left alone has maxLength 32767, so only a
// smaller value counts as a length somebody chose: 10 passes, 32767 needs a validator or a mask.
bool temLimite(const QWidget *w)
{
    // Text edits have no length, validator or mask of their own, so this property is the one way
    // they pass. Only its presence is tested, not its value.
    if (w->property("rqLimiteTexto").isValid())
        return true;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->maxLength() < 32767 || e->validator() || !e->inputMask().isEmpty();
    return false;
}

// Only read-only boxes are left out; a disabled one still counts, since it may be enabled later.
// The line inside a spin or date box is skipped through its parent, while the line of an editable
// combo box stays in.
bool editavel(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly() && !qobject_cast<const QAbstractSpinBox *>(e->parentWidget());
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    // QTextEdit and QPlainTextEdit are unrelated classes in Qt, so each needs its own cast.
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// "file:line window box" of each editable text box without a limit.
QStringList caixasSemLimite(QWidget *janela)
{
    QStringList out;
    // A plain widget is known by its object name.
    const QString classe = QLatin1String(janela->metaObject()->className()) == "QWidget"
                               ? janela->objectName()
                               : QString(janela->metaObject()->className());
    // The search is recursive, so boxes inside tabs and frames are reached too.
    for (QWidget *w : janela->findChildren<QWidget *>()) {
        if (!editavel(w) || temLimite(w) || livre(w->objectName()))
            continue;
        // An editable list's line is named by its list.
        QString nome = w->objectName();
        if (nome.isEmpty() && w->parentWidget())
            nome = w->parentWidget()->objectName();
        // Asked again because the name may now be the parent's, which the first test did not see.
        if (livre(nome))
            continue;
        out << QString("%1 %2 %3").arg(rqtest::ondeNomeado(nome, classe), classe, nome);
    }
    return out;
}

class LimitesCaixas : public rqtest::EstacaoMostrada {};

} // namespace

TEST_F(LimitesCaixas, EveryEditableBoxOfEveryRegisteredWindowHasALimit)
{
    abre();
    QStringList faltas;
    int janelas = 0;
    const auto confere = [&](const QString &, QWidget *j) {
        // Shared by both walks below, so the count covers registered windows and pop-ups alike. A
        // box met again in a reopened window is reported once.
        ++janelas;
        for (const QString &f : caixasSemLimite(j))
            if (!faltas.contains(f))
                faltas << f;
    };
    rqtest::percorreJanelasRegistradas(w->area(), confere);
    // Pop-ups no menu entry opens; each must open to be checked.
    QSet<QString> avulsas;
    rqtest::percorreJanelasAvulsas(w->area(), [&](const QString &nome, QWidget *j) {
        avulsas << nome;
        confere(nome, j);
    });
    // A pop-up that never opened would add no faults and pass unnoticed, so each listed name must
    // have been visited.
    for (const auto &a : std::as_const(rqtest::janelasAvulsas()))
        EXPECT_TRUE(avulsas.contains(a.first)) << a.first.toStdString() << " did not open";
    // Guards against a walk that opens almost nothing and so finds nothing wrong.
    EXPECT_GT(janelas, 10);
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes without a limit:\n"
                                  << faltas.join("\n").toStdString();
}

// Proves the check can fail: of two planted boxes only the one without a length may be reported.
TEST_F(LimitesCaixas, ABoxPlantedWithoutALimitIsFoundWithItsFileAndLine)
{
    abre();
    registraAcao("mnuCaixaPlantada", [] {
        auto *j = new QWidget;
        j->setObjectName("FrmPlantada");
        auto *e = new QLineEdit(j);
        e->setObjectName("MskVeiculoKm");
        auto *limitada = new QLineEdit(j);
        limitada->setObjectName("limitada");
        limitada->setMaxLength(10);
        mostraJanela(j);
    });
    QStringList achadas;
    rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &entrada, QWidget *j) {
        // The entry arrives in lower case, although it was registered with capitals.
        if (entrada == "mnucaixaplantada")
            achadas << caixasSemLimite(j);
    });
    // Fatal, because achadas[0] is read next. Exactly one also shows that the box limited to 10
    // was accepted.
    ASSERT_EQ(achadas.size(), 1) << achadas.join("\n").toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression("^(src/[^ ]+\\.(?:cpp|h)):(\\d+) FrmPlantada MskVeiculoKm$").match(achadas[0]);
    ASSERT_TRUE(m.hasMatch()) << achadas[0].toStdString();
    QFile f(rqtest::dirFontes() + '/' + m.captured(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    EXPECT_TRUE(linhas.value(m.captured(2).toInt() - 1).contains("\"MskVeiculoKm\"")) << achadas[0].toStdString();
}

TEST_F(LimitesCaixas, APopUpNoMenuEntryOpensIsCheckedToo)
{
    abre();
    // The list is shared by the whole test program, so this entry must be taken out again before
    // the test ends.
    rqtest::janelasAvulsas().append({"FrmAvulsaPlantada", [] {
                                         auto *j = new QWidget;
                                         j->setObjectName("FrmAvulsaPlantada");
                                         (new QLineEdit(j))->setObjectName("txtSemLimite");
                                         mostraJanela(j);
                                         return j;
                                     }});
    QStringList achadas;
    rqtest::percorreJanelasAvulsas(w->area(), [&](const QString &nome, QWidget *j) {
        if (nome == "FrmAvulsaPlantada")
            achadas << caixasSemLimite(j);
    });
    // Removes the entry planted above, which is still the last. No fatal check stands in between
    // that could return early and leave it for other tests.
    rqtest::janelasAvulsas().removeLast();
    // The planted name has no place in the sources to point to, so the window's name in
    // parentheses stands where file and line would.
    EXPECT_EQ(achadas, QStringList{"(FrmAvulsaPlantada) FrmAvulsaPlantada txtSemLimite"});
}

// ---- Pop-ups the request windows open: no menu entry reaches them, so each
// is opened here as its caller opens it and checked like a window.
namespace {

// An opener is a plain function pointer, so its lambda cannot capture anything; nome only labels a
// failure.
struct PopUp {
    const char *nome;
    void (*abre)();
};

const PopUp kPopUpsRequerimento[] = {
    {"budget line values", [] { FrmAdicionar_Valores::Abre(1); }},
    {"applicant to add", [] { mostraJanela(frmAddRequerente::instancia()); }},
    {"free address", [] { registers::frmCadEnderecoCorresp::Abre("FrmRequerimentosDiversos", "1"); }},
    {"customer search", [] { frmlocalizar_Usuario::instancia()->Abre("FrmRequerimentosDiversos"); }},
    {"applicant search", [] { frmlocalizar_Requerente::Abre("FrmRequerimentosDiversos", "1"); }},
    {"connection type", [] { FrmPedidoLigacao_Tipo::Abre(); }},
};

} // namespace

TEST_F(LimitesCaixas, EveryEditableBoxOfTheRequestWindowsPopUpsHasALimit)
{
    abre();
    QStringList faltas;
    for (const PopUp &p : kPopUpsRequerimento) {
        // Starts each pop-up from an empty area, so the windows listed afterwards belong to this
        // entry.
        w->area()->closeAllSubWindows();
        // Windows released with deleteLater are destroyed here; processEvents alone would not
        // deliver those deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        p.abre();
        QCoreApplication::processEvents();
        const auto janelas = w->area()->subWindowList();
        // An opener that shows nothing fails here instead of passing with no boxes to check.
        EXPECT_FALSE(janelas.isEmpty()) << p.nome;
        for (QMdiSubWindow *s : janelas)
            if (s->widget())
                for (const QString &f : caixasSemLimite(s->widget()))
                    if (!faltas.contains(f))
                        faltas << f;
    }
    // The loop closes windows only at the start of a pass, so the last pop-up is closed here.
    w->area()->closeAllSubWindows();
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes without a limit:\n" << faltas.join("\n").toStdString();
}
