// Every window the registry opens can be read at the size the shell gives
// it inside a main window on a 1366x768 screen: texts of buttons, labels and
// check boxes fit their widgets, every tab has a title, every field a clerk
// types into says what it is (a label beside it, a buddy label or a tooltip),
// and nothing is squeezed below the size its layout needs. Every tab page is
// looked at, not only the one a window opens on.

#include "inicio_support.h"
#include "harness/janelas_registradas.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace rq;

namespace {
namespace legivel {

// Widgets the check leaves alone on purpose, by window and object name
// ("*" for every window), with the reason.
struct Excecao {
    // Compared with the window's class name without its namespace, or with its object name when
    // the class is a plain QWidget.
    const char *janela;
    const char *widget;
    const char *motivo;
};

const Excecao kExcecoes[] = {
    {"*", "qt_spinbox_lineedit", "the line of a spin or date box: the box is what is labelled"},
    {"FrmOs_Revelia", "SpbParcelas", "arrows only, no text: the number is in TxtParcelas beside them"},
    {"FrmRequerimentosDiversos", "SpbParcelas", "arrows only, no text: the number is in TxtParcelas beside them"},
};

bool excecao(const QString &janela, const QString &widget)
{
    for (const Excecao &e : kExcecoes)
        if ((QLatin1String(e.janela) == "*" || janela == QLatin1String(e.janela)) && widget == QLatin1String(e.widget))
            return true;
    return false;
}

// Gives the text as drawn: a single & only marks the shortcut letter, a double one shows as &. The
// pairs are parked in a private-use character while the single ones go, so "Corte && Lig&ar"
// becomes "Corte & Ligar".
QString semMnemonico(QString t)
{
    t.replace("&&", QChar(0xE000));
    t.remove('&');
    t.replace(QChar(0xE000), "&");
    return t;
}

// Width of the widest line in the widget's own font; lines stack, so their widths are not added.
int larguraTexto(const QWidget *w, const QString &texto)
{
    int maior = 0;
    for (const QString &linha : semMnemonico(texto).split('\n'))
        maior = qMax(maior, w->fontMetrics().horizontalAdvance(linha));
    return maior;
}

// Why a text does not fit its widget; empty when it fits.
QString textoCortado(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // A label without text, such as one holding only a picture, has nothing to cut.
        if (l->text().trimmed().isEmpty() || l->hasScaledContents())
            return {};
        const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            // Wrapped text gives way in height, not width, so the test is how high it becomes at
            // the present width. One pixel of rounding is let pass.
            const int precisa = l->heightForWidth(l->width());
            return precisa > l->height() + 1
                       ? QString("wraps to %1 px high, has %2").arg(precisa).arg(l->height())
                       : QString();
        }
        const QSize precisa = l->minimumSizeHint();
        if (precisa.width() > l->width() || precisa.height() > l->height() + 1)
            return QString("needs %1x%2, has %3x%4 (text %5x%6)")
                .arg(precisa.width()).arg(precisa.height()).arg(l->width()).arg(l->height())
                .arg(r.width()).arg(r.height());
        return {};
    }
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // What it shows at once (a mask's blanks, a date) must fit; typed
        // text scrolls.
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()))
            return {};
        // A mask's blanks count as displayed text, so an empty masked box is still measured. The
        // placeholder is measured only when nothing else shows.
        const QString mostrado = e->displayText().isEmpty() ? e->placeholderText() : e->displayText();
        if (mostrado.isEmpty())
            return {};
        QStyleOptionFrame opt;
        opt.initFrom(e);
        // initFrom does not fill in the frame width; left at 0 on a framed box, the style would
        // report more room than there is.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                            .marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0); // the line's own margin
        // With a contents area of 100 px and no text margins, 96 px remain after the 2 px on each
        // side, so a text of 97 px is reported.
        const int precisa = e->fontMetrics().horizontalAdvance(mostrado);
        return precisa > r.width() ? QString("\"%1\" needs %2 px, has %3").arg(mostrado).arg(precisa).arg(r.width())
                                   : QString();
    }
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        const int precisa = s->minimumSizeHint().width();
        return precisa > s->width() ? QString("needs %1 px, has %2").arg(precisa).arg(s->width()) : QString();
    }
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b || b->text().trimmed().isEmpty())
        return {};
    // initFrom copies only the widget's general state; text and icon are added by hand because the
    // style may use them to place the contents.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // Each kind of button keeps its text in a different part of itself, a check box beside its
    // indicator for instance. Other kinds, such as tool buttons, are not measured.
    QStyle::SubElement area;
    if (qobject_cast<QCheckBox *>(b))
        area = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(b))
        area = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<QPushButton *>(b))
        area = QStyle::SE_PushButtonContents;
    else
        return {};
    const QRect r = b->style()->subElementRect(area, &opt, b);
    int precisa = larguraTexto(b, b->text());
    // The icon shares the contents area with the text: a 50 px text with a 16 px icon needs 70 px.
    if (area == QStyle::SE_PushButtonContents && !b->icon().isNull())
        precisa += b->iconSize().width() + 4;
    if (precisa > r.width())
        return QString("text needs %1 px, has %2").arg(precisa).arg(r.width());
    // Compares the height of one line only, with 2 px of slack.
    if (b->fontMetrics().height() > r.height() + 2)
        return QString("text needs %1 px high, has %2").arg(b->fontMetrics().height()).arg(r.height());
    return {};
}

// Decides which widgets must be named. The inner line of a spin box or combo box is left out
// because the box itself is counted, so one field is not reported twice. A list counts only when
// something can be selected in it; kinds not listed, such as tables, do not count.
bool editavel(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly() && !qobject_cast<const QAbstractSpinBox *>(e->parentWidget()) &&
               !qobject_cast<const QComboBox *>(e->parentWidget());
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (qobject_cast<const QComboBox *>(w))
        return true;
    if (auto *v = qobject_cast<const QListView *>(w))
        return v->selectionMode() != QAbstractItemView::NoSelection && !qobject_cast<const QComboBox *>(w->parentWidget());
    return false;
}

// A label, or the check box or option whose text names the field beside it.
bool rotuloComTexto(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().trimmed().isEmpty();
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return !static_cast<const QAbstractButton *>(w)->text().trimmed().isEmpty();
    return false;
}

// The second box of a range ("from [..] [..]"): same kind and mask as the
// box before it.
bool mesmoIntervalo(const QWidget *campo, QLayoutItem *antes)
{
    // The item is null for an empty grid cell, and its widget is null for a spacer or a nested
    // layout; neither can begin a range.
    const QWidget *w = antes ? antes->widget() : nullptr;
    if (!w || w->metaObject() != campo->metaObject())
        return false;
    auto *a = qobject_cast<const QLineEdit *>(w);
    auto *b = qobject_cast<const QLineEdit *>(campo);
    // An equal, non-empty mask is required, so two plain text boxes side by side are not taken for
    // a range and the second needs its own label.
    return a && b && !a->inputMask().isEmpty() && a->inputMask() == b->inputMask();
}

// The layout holding `alvo` (a widget or a layout) and its index there.
QLayout *layoutDe(QLayout *raiz, QLayoutItem *alvoItem, QWidget *alvoW, QLayout *alvoL, int *indice)
{
    // Searches depth first through nested layouts, but not inside child widgets, whose layouts are
    // their own. The index is written only on success.
    if (!raiz)
        return nullptr;
    for (int i = 0; i < raiz->count(); ++i) {
        QLayoutItem *it = raiz->itemAt(i);
        // A null target is ruled out before comparing, since a spacer's widget() is null too and
        // would otherwise match.
        if ((alvoW && it->widget() == alvoW) || (alvoL && it->layout() == alvoL) || it == alvoItem) {
            *indice = i;
            return raiz;
        }
        if (QLayout *dentro = it->layout())
            if (QLayout *achado = layoutDe(dentro, alvoItem, alvoW, alvoL, indice))
                return achado;
    }
    return nullptr;
}

// `doLado`: the item stands left of the field, so a row holding a label
// (a label with a hint beside it) names it too.
bool itemRotulo(QLayoutItem *it, bool doLado)
{
    // An empty grid cell gives a null item.
    if (!it)
        return false;
    if (it->widget())
        return rotuloComTexto(it->widget());
    // Looks one level into the row only; a label nested deeper does not name the field.
    if (QLayout *l = it->layout(); l && doLado)
        for (int i = 0; i < l->count(); ++i)
            if (l->itemAt(i)->widget() && rotuloComTexto(l->itemAt(i)->widget()))
                return true;
    return false;
}

// A label sits beside (left of, or above) the field, or beside the row the
// field is part of, in the layouts that hold it.
bool rotuloAoLado(QWidget *campo)
{
    // Climbs from the field to the layouts around it. For a "Nome:" label and a box in one row,
    // the first round finds the box at index 1 and the label at index 0. If the row holds no
    // label, the next round treats the row itself as the item and looks beside or above it. The
    // outermost layout is no item of any other, so the search ends there with false.
    QWidget *dono = campo->parentWidget();
    if (!dono || !dono->layout())
        return false;
    // One of the two targets is set at a time: the field in the first round, the enclosing layout
    // afterwards.
    QWidget *alvoW = campo;
    QLayout *alvoL = nullptr;
    for (int nivel = 0; nivel < 4; ++nivel) {
        int i = -1;
        QLayout *l = layoutDe(dono->layout(), nullptr, alvoW, alvoL, &i);
        if (!l)
            return false;
        if (auto *f = qobject_cast<QFormLayout *>(l)) {
            int linha = -1;
            QFormLayout::ItemRole papel;
            f->getItemPosition(i, &linha, &papel);
            // Only an item in the field column has a label cell in its row; one that spans both
            // columns has none.
            if (linha >= 0 && papel == QFormLayout::FieldRole && itemRotulo(f->itemAt(linha, QFormLayout::LabelRole), true))
                return true;
        } else if (auto *g = qobject_cast<QGridLayout *>(l)) {
            int r, c, rs, cs;
            g->getItemPosition(i, &r, &c, &rs, &cs);
            // The second box of a range takes its name from the first. With the label in column 0
            // and boxes in 1 and 2, the box in 2 matches the one in 1, which then finds the label.
            // Every such step moves one column left, so it ends.
            if (c > 1 && alvoW && mesmoIntervalo(alvoW, g->itemAtPosition(r, c - 1)))
                return rotuloAoLado(g->itemAtPosition(r, c - 1)->widget());
            // To the left, a row containing a label is enough; above, it must be a label itself,
            // since a label inside the row above belongs to that row's field.
            if ((c > 0 && itemRotulo(g->itemAtPosition(r, c - 1), true)) ||
                (r > 0 && itemRotulo(g->itemAtPosition(r - 1, c), false)))
                return true;
        } else if (auto *b = qobject_cast<QBoxLayout *>(l)) {
            // In a horizontal box the previous item stands to the left; in a top-to-bottom one it
            // stands above, where a nested row does not count as a label.
            const bool deitado = b->direction() == QBoxLayout::LeftToRight;
            if (i > 0 && itemRotulo(l->itemAt(i - 1), deitado))
                return true;
            if (i > 0 && deitado && alvoW && mesmoIntervalo(alvoW, l->itemAt(i - 1)))
                return rotuloAoLado(l->itemAt(i - 1)->widget());
        }
        // From here on the layout just examined is the thing looked for. The range test needs a
        // widget, so it applies only in the first round.
        alvoW = nullptr;
        alvoL = l;
    }
    return false;
}

bool rotuloApontado(QWidget *janela, QWidget *campo)
{
    // Searches the whole window, because a buddy label may sit in another container than its
    // field.
    for (QLabel *l : janela->findChildren<QLabel *>())
        if (l->buddy() == campo && !l->text().trimmed().isEmpty())
            return true;
    return false;
}

// The only field of a titled group is named by its title.
bool unicoDoGrupo(QWidget *campo)
{
    auto *g = qobject_cast<QGroupBox *>(campo->parentWidget());
    if (!g || g->title().trimmed().isEmpty())
        return false;
    int campos = 0;
    // Only direct children count, and fields hidden on purpose do not. isVisibleTo asks whether
    // the field would show with the group, so the answer holds even while the group itself is not
    // on screen.
    for (QWidget *w : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (editavel(w) && w->isVisibleTo(g))
            ++campos;
    return campos == 1;
}

bool semRotulo(QWidget *janela, QWidget *campo)
{
    const bool semNada = campo->toolTip().trimmed().isEmpty() && !rotuloApontado(janela, campo) &&
                         !rotuloAoLado(campo) && !unicoDoGrupo(campo);
    // The box and list of a composite field (one focus proxy) are named by
    // what names the composite.
    QWidget *composto = campo->parentWidget();
    // A composite is recognised by a focus proxy that lies inside it. The question then passes to
    // the composite, and on up to the window at most.
    if (semNada && composto && composto != janela && composto->focusProxy() &&
        composto->isAncestorOf(composto->focusProxy()))
        return semRotulo(janela, composto);
    return semNada;
}

// Widgets without an object name are told apart by class and the first 30 characters of their
// text, as in (QPushButton "Gravar").
QString nomeDe(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString texto;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        texto = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        texto = l->text();
    return QString("(%1 \"%2\")").arg(w->metaObject()->className(), semMnemonico(texto).left(30));
}

// Examines one window. It looks at the window as opened, then again after each switch of tab page,
// and gathers the complaints in one list without repeats.
class Verificador {
public:
    explicit Verificador(QWidget *janela) : janela_(janela)
    {
        // A plain QWidget's class says nothing, so its object name stands in. Otherwise the
        // namespace is cut off: rq::FrmOs_Revelia becomes FrmOs_Revelia, the form the exceptions
        // use.
        classe_ = QLatin1String(janela->metaObject()->className()) == "QWidget"
                      ? janela->objectName()
                      : QString(janela->metaObject()->className()).section("::", -1);
    }

    QStringList faltas()
    {
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(janela_->parentWidget());
        const QSize precisa = janela_->minimumSizeHint();
        const bool rola = janela_->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly) ||
                          qobject_cast<QScrollArea *>(janela_->parentWidget());
        // Being smaller than the layout needs is accepted where the contents can scroll or the
        // sub-window is maximised.
        if (!rola && (precisa.width() > janela_->width() || precisa.height() > janela_->height()) &&
            !(sub && sub->isMaximized()))
            anota(janela_, QString("squeezed: needs %1x%2, has %3x%4 and neither scrolls nor opens maximised")
                               .arg(precisa.width()).arg(precisa.height()).arg(janela_->width()).arg(janela_->height()));
        olha();
        // Each page of each tab, one at a time.
        const auto abas = janela_->findChildren<QTabWidget *>();
        for (QTabWidget *t : abas) {
            const int antes = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i))
                    continue;
                // Titles come before the visibility test, so they are checked even on a tab widget
                // that is itself out of sight.
                if (t->tabText(i).trimmed().isEmpty())
                    anota(t, QString("tab %1 has no title").arg(i));
                if (!t->isVisibleTo(janela_))
                    continue;
                t->setCurrentIndex(i);
                // Lets the page just shown be laid out; measured at once, its widgets could still
                // have their sizes from before.
                QCoreApplication::processEvents();
                olha();
            }
            // Puts back the page the window opened on, so that one tab widget's turn does not
            // change what the next one finds.
            t->setCurrentIndex(antes);
        }
        return faltas_;
    }

private:
    void anota(QWidget *w, const QString &porque)
    {
        // The one place where exceptions apply, so they cover size, tab and label complaints
        // alike.
        if (excecao(classe_, w->objectName()))
            return;
        const QString onde = w->objectName().isEmpty() ? "(" + classe_ + ")" : rqtest::ondeNomeado(w->objectName(), classe_);
        const QString f = QString("%1 %2 %3: %4").arg(onde, classe_, nomeDe(w), porque);
        // Widgets outside the tabs are seen again on every page, so the same complaint comes up
        // several times.
        if (!faltas_.contains(f))
            faltas_ << f;
    }

    void olha()
    {
        for (QWidget *w : janela_->findChildren<QWidget *>()) {
            // Leaves out what is hidden at the moment, including pages not in front, and Qt's own
            // inner widgets, whose names begin with "qt_".
            if (!w->isVisibleTo(janela_) || w->objectName().startsWith("qt_"))
                continue;
            const QString cortado = textoCortado(w);
            if (!cortado.isEmpty())
                anota(w, cortado);
            if (editavel(w) && semRotulo(janela_, w))
                anota(w, "field with neither a label nor a tooltip");
        }
    }

    QWidget *janela_;
    QString classe_;
    QStringList faltas_;
};

} // namespace legivel

class LegibilidadeJanelas : public rqtest::EstacaoTeste {
protected:
    void abre()
    {
        ASSERT_FALSE(rqtest::dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
        // A connection request type, without which the connection request
        // does not open.
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, descricao, tipo, situacao) "
                   "VALUES (1, 'LIGACAO DE AGUA', 1, 'A')");
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        w->resize(1366, 768);
        w->show();
        // Sizes are dependable only once the window is really on screen and its layouts have run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // With a name given, only that menu entry is examined and counted. Entries arrive in lower
    // case, which is why the planted window is asked for as "mnujanelaplantada".
    QStringList faltasDe(const QString &so = {})
    {
        QStringList faltas;
        rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &entrada, QWidget *j) {
            if (!so.isEmpty() && entrada != so)
                return;
            ++janelas;
            for (const QString &f : legivel::Verificador(j).faltas())
                if (!faltas.contains(f))
                    faltas << f;
        });
        // Gives a fixed order, whatever order the windows were opened in; the planted test
        // compares by position.
        faltas.sort();
        return faltas;
    }
    int janelas = 0;
};

} // namespace

TEST_F(LegibilidadeJanelas, EveryRegisteredWindowCanBeReadAtTheSizeItOpensWith)
{
    abre();
    const QStringList faltas = faltasDe();
    // Without this, a registry that opened nothing would pass with an empty list.
    EXPECT_GT(janelas, 10);
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " faults:\n" << faltas.join("\n").toStdString();
}

// Plants one case of each kind beside sound counterparts: a titled tab, a labelled box and a box
// with a tooltip. Exactly three complaints show that the faulty ones are caught and the others
// left alone.
TEST_F(LegibilidadeJanelas, PlantedClippedButtonUntitledTabAndUnlabelledFieldAreEachNamed)
{
    abre();
    registraAcao("mnuJanelaPlantada", [] {
        auto *j = new QWidget;
        j->setObjectName("FrmPlantada");
        auto *lay = new QVBoxLayout(j);
        auto *b = new QPushButton("Programar O.S's e imprimir agora (F2)");
        b->setObjectName("cmdCortado");
        b->setFixedWidth(60);
        lay->addWidget(b);
        auto *abas = new QTabWidget;
        abas->setObjectName("abasSemTitulo");
        abas->addTab(new QWidget, "Dados");
        // The second tab, index 1, which is the number expected in the message.
        abas->addTab(new QWidget, QString());
        lay->addWidget(abas);
        auto *linha = new QHBoxLayout;
        auto *rotulo = new QLabel("Nome:");
        auto *nome = new QLineEdit;
        nome->setObjectName("txtRotulado");
        linha->addWidget(rotulo);
        linha->addWidget(nome);
        lay->addLayout(linha);
        auto *solto = new QLineEdit;
        solto->setObjectName("txtSolto");
        lay->addWidget(solto);
        auto *dica = new QLineEdit;
        dica->setObjectName("txtComDica");
        dica->setToolTip("Número do requerimento");
        lay->addWidget(dica);
        mostraJanela(j);
    });
    const QStringList achadas = faltasDe("mnujanelaplantada");
    ASSERT_EQ(achadas.size(), 3) << achadas.join("\n").toStdString();
    const struct {
        const char *widget;
        // Only a fragment of the message, since the full one carries pixel counts that depend on
        // the font. The rows must stand in the order of the sorted complaints.
        const char *porque;
    } esperadas[] = {
        {"abasSemTitulo", "tab 1 has no title"},
        {"cmdCortado", "text needs"},
        {"txtSolto", "neither a label nor a tooltip"},
    };
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString("^\\S+ FrmPlantada %1: .*%2")
                                   .arg(esperadas[i].widget, QRegularExpression::escape(esperadas[i].porque)))
                .match(achadas[i]);
        ASSERT_TRUE(m.hasMatch()) << achadas[i].toStdString();
    }
}

// The gallery (tools/galeria.sh): with RQ_GALERIA naming a folder, the main
// window is drawn there as a PNG with each window the registry opens, named
// by menu entry and window class, so a reviewer sees them all at once.
// Skipped without it.
TEST_F(LegibilidadeJanelas, EveryRegisteredWindowIsDrawnToTheGalleryFolder)
{
    const QString pasta = qEnvironmentVariable("RQ_GALERIA");
    // Skips before the station is started, so an ordinary run does not pay for it.
    if (pasta.isEmpty())
        GTEST_SKIP() << "RQ_GALERIA names no folder";
    ASSERT_TRUE(QDir().mkpath(pasta));
    abre();
    QStringList gravadas;
    rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &entrada, QWidget *j) {
        const QString classe = QString(j->metaObject()->className()).section("::", -1);
        // A plain QWidget is named by its object name, as its class would not tell which window it
        // is.
        const QString nome = QString("%1_%2.png").arg(entrada, classe == "QWidget" ? j->objectName() : classe);
        // Grabs the whole main window, so the picture shows the entry's window in its
        // surroundings. A picture that cannot be written fails the test but does not stop the
        // rest.
        if (w->grab().save(QDir(pasta).filePath(nome)))
            gravadas << nome;
        else
            ADD_FAILURE() << "cannot write " << nome.toStdString();
    });
    EXPECT_GT(gravadas.size(), 10);
    std::printf("%lld windows drawn to %s\n", static_cast<long long>(gravadas.size()), qPrintable(pasta));
}
