// Tab 10: the inspection questionnaire of the order. The clerk ticks
// options or types answers in the grid; the commit stores them and, when
// the request type asks, appends a summary of the ticked answers to the
// order's and the request's observations.

#include "orders/closing/frmos_baixa.h"

#include "common/digitos.h"
#include "common/estado/estado.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <map>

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

// The heading row the layout gives.
QString vtTitulo(int coluna)
{
    return coluna == 0 ? QString("Pergunta") : coluna % 2 ? QString("-") : QString("Resp.");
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
    ganchosCommit.VerificaParametrizacaoRespVistoria = [this](const db::Row &ajustes) {
        VerificaParametrizacaoRespVistoria(ajustes);
    };
    ganchosCommit.RespostasVistoria = [this](db::Connection &c) {
        vRespostaVistoria.clear();
        vRespostaVistoria = ArmazenaRespostasVistoria(c, numOS(), anoOS());
        if (vRespVistoriaObsOS)
            InsereRespVistoria(c, vRespostaVistoria, 0);
        if (vRespVistoriaObsReq)
            InsereRespVistoria(c, vRespostaVistoria, 1);
        return true;
    };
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
        vtEscreve(g, 0, k, vtTitulo(k));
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
        if (!it || it->text() != vtTitulo(k))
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
    if (linha < 1 || coluna < 2 || coluna % 2)
        return;
    if (vtCelula(GradeVistoria, linha, coluna - 1).endsWith(" :"))
        vtEscreve(GradeVistoria, linha, coluna, vtCelula(GradeVistoria, linha, coluna) == "x" ? QString() : "x");
    if (QTableWidgetItem *it = GradeVistoria->item(linha, coluna))
        it->setTextAlignment(Qt::AlignCenter);
}

void FrmOS_Baixa::GradeVistoria_KeyPress(int linha, int coluna, const QString &tecla)
{
    if (linha < 1 || coluna < 2 || coluna % 2 || tecla.isEmpty())
        return;
    const QString rotulo = vtCelula(GradeVistoria, linha, coluna - 1);
    if (rotulo.endsWith(" :")) {
        GradeVistoria_Click(linha, coluna);
        return;
    }
    if (!rotulo.endsWith(":"))
        return;
    QString resp = vtCelula(GradeVistoria, linha, coluna);
    if (tecla == "\b")
        resp = resp.trimmed().chopped(resp.trimmed().isEmpty() ? 0 : 1);
    else
        resp += tecla;
    vtEscreve(GradeVistoria, linha, coluna, resp);
    GradeVistoria->item(linha, coluna)->setTextAlignment(Qt::AlignCenter);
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

void FrmOS_Baixa::VerificaParametrizacaoRespVistoria(const db::Row &t)
{
    vRespVistoriaObsOS = !t.names().isEmpty() && t.text("resposta_vistoria").trimmed() == "S";
    vRespVistoriaObsReq = !t.names().isEmpty() && t.text("Resposta_Vistoria_ObsReq").trimmed() == "S";
}

QString FrmOS_Baixa::ArmazenaRespostasVistoria(db::Connection &c, qint64 numOSv, qint64 anoOSv)
{
    const db::Rows linhas = lidoComOS(c, baixa::kRespostasVistoria, {numOSv, anoOSv});
    QString resumo;
    // Written in key order, not the grid's, as every writer of an order's answers must.
    std::map<qint64, std::pair<QString, db::Binds>> porPergunta;
    for (int i = 0; i < linhas.size(); ++i) {
        const int linha = i + 1;
        if (linha >= GradeVistoria->rowCount() || vtCelula(GradeVistoria, linha, 0).isEmpty())
            break;
        const db::Row &l = linhas[i];
        db::Binds valores;
        QString sets;
        for (int k = 1; k <= 10; ++k) {
            const QString n = zeros(k, 2);
            const QString cel = vtCelula(GradeVistoria, linha, 2 * k).trimmed();
            QString resp;
            if (l.integer("TipoResp" + n) == 1)
                resp = cel.isEmpty() ? "N" : "S";
            else
                resp = cel.isEmpty() ? QString(" ") : cel.toUpper();
            sets += QString(sets.isEmpty() ? "" : ", ") + "resp" + n + " = ?";
            valores << resp;
            if (vRespVistoriaObsOS && resp == "S")
                resumo += l.text("pergunta").trimmed() + ": " + l.text("R" + n).trimmed() + " - ";
        }
        porPergunta[l.integer("cod_CadVistoria")] = {sets, valores};
    }
    for (const auto &[cod, u] : porPergunta)
        c.exec("UPDATE OS_Adicional08 SET " + u.first + " WHERE num_os = ? AND ano_os = ? AND cod_CadVistoria = ?",
               u.second + db::Binds{numOSv, anoOSv, cod});
    return resumo;
}

void FrmOS_Baixa::InsereRespVistoria(db::Connection &c, const QString &resposta, int vTipo)
{
    // The closed order's whole key: its number alone may name another request's.
    const db::Binds chave{numOS(), anoOS(), vNumRequerimentoOS, vDataRefRequerimentoOS};
    const QString daOS = " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?";
    const db::Rows os = c.query("SELECT Observacao, dv_os, num_requerimento, data_ref_requerimento FROM OS" + daOS, chave);
    if (os.isEmpty())
        return;
    const QString resumo = resposta.trimmed();
    if (vTipo == 0) {
        if (resumo.isEmpty())
            return;
        const QString antes = os.front().text("Observacao").trimmed();
        c.exec("UPDATE OS SET Observacao = ?" + daOS,
               db::Binds{antes.isEmpty() ? "Resp. Vistoria: " + resumo : antes + " | Resp. Vistoria: " + resumo} + chave);
        return;
    }
    // The whole observation is read and written back bound, apostrophes kept.
    const QString numero = zeros(numOS(), 5) + "." + QString::number(anoOS()) + "-" + os.front().text("dv_os").trimmed();
    const db::Binds req{os.front().value("num_requerimento"), os.front().value("data_ref_requerimento")};
    const db::Rows r = c.query("SELECT ObservacaoReq FROM Requerimento WHERE Num_requerimento = ? AND "
                               "Data_ref_requerimento = ?",
                               req);
    if (r.isEmpty())
        return;
    const QString antes = r.front().text("ObservacaoReq").trimmed();
    const QString novo = antes.isEmpty() ? "Resp. Vistoria (OS : " + numero + "): " + resumo
                                         : antes + " | Resp. Vistoria (OS " + numero + "): " + resumo;
    c.exec("UPDATE Requerimento SET ObservacaoReq = ? WHERE Num_requerimento = ? AND Data_ref_requerimento = ?",
           db::Binds{novo} + req);
}

} // namespace rq
