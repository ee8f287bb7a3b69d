// Tab 10: the inspection questionnaire of the order. The clerk ticks
// options or types answers in the grid; the commit hands them to
// baixa::GravaRespostasVistoria as a value.

#include "orders/closing/baixa_vistoria.h"
#include "orders/returns/execucao_remota.h"
#include "orders/closing/frmos_baixa.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

namespace rq {

namespace {

QString vtCelula(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *it = g->item(linha, coluna);
    return it ? it->text() : QString();
}

void vtEscreve(QTableWidget *g, int linha, int coluna, const QString &texto)
{
    QTableWidgetItem *it = g->item(linha, coluna);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(linha, coluna, it);
    }
    it->setText(texto);
}

// The cell of an answer after a click (`tecla` "") or a key, centred.
void vtResponde(QTableWidget *g, int linha, int coluna, const QString &tecla)
{
    const std::optional<QString> r =
        baixa::RespostaVistoria(vtCelula(g, linha, coluna - 1), vtCelula(g, linha, coluna), tecla);
    if (r)
        vtEscreve(g, linha, coluna, *r);
    if (QTableWidgetItem *it = g->item(linha, coluna); it && (r || tecla.isEmpty()))
        it->setTextAlignment(Qt::AlignCenter);
}

// The height of a question's row after the reset.
constexpr int kAlturaLinhaVt = 225 / 15;

} // namespace

void FrmOS_Baixa::ligaVistoria()
{
    baixa::vigia(GradeVistoria->model(), this, vVistoriaMexida);
    limpaGradeVistoria();
    GradeVistoria->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GradeVistoria->installEventFilter(this);
    connect(GradeVistoria, &QTableWidget::cellClicked, this, &FrmOS_Baixa::GradeVistoria_Click);
}

void FrmOS_Baixa::Config_Grade()
{
    QTableWidget *g = GradeVistoria;
    g->setColumnCount(21);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnWidth(0, 3100 / 15);
    for (int k = 1; k <= 20; ++k)
        g->setColumnWidth(k, 1000 / 15);
    g->setRowHeight(0, 300 / 15);
    for (int k = 0; k <= 20; ++k) {
        vtEscreve(g, 0, k, baixa::TituloVistoria(k));
        g->item(0, k)->setTextAlignment(Qt::AlignCenter);
        g->item(0, k)->setFlags(Qt::ItemIsEnabled);
    }
    g->setCurrentCell(g->rowCount() - 1, 0);
}

void FrmOS_Baixa::limpaGradeVistoria()
{
    // Laid out again only when something was put in it since (nothing but
    // this lays out its rows and columns); not even read when nothing
    // changed in it since it was last blanked.
    if (!vVistoriaMexida || gradeVistoriaEmBranco()) {
        GradeVistoria->setCurrentCell(GradeVistoria->rowCount() - 1, 0);
        vVistoriaMexida = false;
        return;
    }
    GradeVistoria->clearContents();
    GradeVistoria->setRowCount(6);
    for (int l = 1; l < GradeVistoria->rowCount(); ++l)
        GradeVistoria->setRowHeight(l, kAlturaLinhaVt);
    Config_Grade();
    vVistoriaMexida = false;
}

bool FrmOS_Baixa::gradeVistoriaEmBranco() const
{
    const QTableWidget *g = GradeVistoria;
    if (g->rowCount() != 6 || g->columnCount() != 21)
        return false;
    for (int k = 0; k <= 20; ++k) {
        const QTableWidgetItem *it = g->item(0, k);
        if (!it || it->text() != baixa::TituloVistoria(k))
            return false;
    }
    for (int l = 1; l < g->rowCount(); ++l)
        for (int k = 0; k <= 20; ++k)
            if (g->item(l, k))
                return false;
    return true;
}

void FrmOS_Baixa::GradeVistoria_Click(int linha, int coluna)
{
    if (linha >= 1 && coluna >= 2 && coluna % 2 == 0)
        vtResponde(GradeVistoria, linha, coluna, {});
}

void FrmOS_Baixa::GradeVistoria_KeyPress(int linha, int coluna, const QString &tecla)
{
    if (linha >= 1 && coluna >= 2 && coluna % 2 == 0 && !tecla.isEmpty())
        vtResponde(GradeVistoria, linha, coluna, tecla);
}

bool FrmOS_Baixa::vistoriaEvento(QObject *obj, QEvent *ev)
{
    if (obj != GradeVistoria || ev->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(ev);
    const QString t = k->key() == Qt::Key_Backspace ? QString("\b") : k->text();
    if (t.isEmpty() || (t != "\b" && !t.front().isPrint()))
        return false;
    GradeVistoria_KeyPress(GradeVistoria->currentRow(), GradeVistoria->currentColumn(), t);
    return true;
}

baixa::RespostasVistoria FrmOS_Baixa::colheVistoria() const
{
    baixa::RespostasVistoria r;
    for (int l = 1; l < GradeVistoria->rowCount() && !vtCelula(GradeVistoria, l, 0).isEmpty(); ++l) {
        baixa::LinhaVistoria x;
        for (int k = 1; k <= 10; ++k)
            x.respostas << vtCelula(GradeVistoria, l, 2 * k);
        r.linhas << x;
    }
    return r;
}

// A remote row's answers put on the grid's value and shown.
void FrmOS_Baixa::poeRespostasRemotas(const QVector<retorno::RespostaRemota> &respostas)
{
    baixa::RespostasVistoria r = colheVistoria();
    QStringList perguntas;
    for (int l = 1; l <= r.linhas.size(); ++l)
        perguntas << vtCelula(GradeVistoria, l, 0);
    retorno::PoeRespostasRemotas(r, perguntas, respostas);
    for (int l = 1; l <= r.linhas.size(); ++l) {
        const QStringList &x = r.linhas[l - 1].respostas;
        for (int k = 1; k <= x.size(); ++k)
            if (vtCelula(GradeVistoria, l, 2 * k) != x[k - 1])
                vtEscreve(GradeVistoria, l, 2 * k, x[k - 1]);
    }
}

} // namespace rq
