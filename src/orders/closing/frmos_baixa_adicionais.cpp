// Tab 11: the utility's own extra fields of a connection. Their names and
// kinds come from DadosAdicionaisUsuarioLayout and their values live in
// DADOSADICIONAISUSUARIO, one row per request (and connection).
//
// The layout, the values and their check and save are baixa_adicionais'
// routines; the grid shows them and edits the cells. The check and its
// question run before the closing's transaction, the write inside it.

#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace rq {

namespace {

using baixa::kAdicDesmarcado;
using baixa::kAdicMarcado;
using baixa::kAdicVazio;
using baixa::LayoutAdicional;

QString daCelula(const QTableWidget *g, int l, int c)
{
    const QTableWidgetItem *it = g->item(l, c);
    return it ? it->text() : QString();
}

void daEscreve(QTableWidget *g, int l, int c, const QString &t, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    QTableWidgetItem *it = g->item(l, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(l, c, it);
    }
    it->setText(t);
    it->setTextAlignment(a);
}

// A cell of a field of kind `tipo`: a yes/no one centred.
void daEscreveCelula(QTableWidget *g, int l, const QString &tipo, const QString &t)
{
    daEscreve(g, l, 1, t, tipo == u("Sim/Não") ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

void FrmOS_Baixa::ligaDadosAdicionais()
{
    for (QWidget *w : {static_cast<QWidget *>(MSFlexGrade), static_cast<QWidget *>(Text1), static_cast<QWidget *>(Combo2),
                       static_cast<QWidget *>(txtMemorando)})
        w->installEventFilter(this);
    connect(MSFlexGrade, &QTableWidget::cellClicked, this, [this] { MSFlexGrade_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    ganchos.Ve_se_existe_DadosAdic = [this] {
        vFechaAoClicar = true;
        vNaoAlternaSimNao = vNaoAbreLista = vEditando = false;
        Ve_se_existe_DadosAdic();
    };
    ganchos.limparTab_DadosAdic = [this] { limparTab_DadosAdic(); };
    baixa::vigia(MSFlexGrade->model(), this, vDadosAdicMexidos);
}

namespace {

// The grid's rows: each field's title and cell, its name in the hidden column.
void daMostra(QTableWidget *g, const baixa::GradeAdicionais &a)
{
    g->setColumnCount(3);
    g->setRowCount(int(a.campos.size()));
    g->setColumnWidth(0, 2300 / 15);
    g->setColumnWidth(1, 3500 / 15);
    g->setColumnHidden(2, true);
    QFont negrito = g->font();
    negrito.setBold(true);
    for (int i = 0; i < a.campos.size(); ++i) {
        const LayoutAdicional &l = a.layouts[i];
        daEscreve(g, i, 0, l.achou ? l.titulo : QString());
        g->item(i, 0)->setFont(negrito);
        daEscreve(g, i, 2, a.campos[i]);
        g->item(i, 2)->setData(Qt::UserRole, l.tipo);
        g->setRowHeight(i, 330 / 15);
        daEscreveCelula(g, i, l.tipo, a.valores[i]);
    }
}

} // namespace

void FrmOS_Baixa::Ve_se_existe_DadosAdic()
{
    // Cells already typed survive a return to the tab.
    QMap<QString, QString> digitados;
    for (int i = 0; i < MSFlexGrade->rowCount(); ++i)
        digitados[daCelula(MSFlexGrade, i, 2).toLower()] = daCelula(MSFlexGrade, i, 1);
    const baixa::GradeAdicionais g =
        baixa::CarregaAdicionais(*estado().Conexao_Contas, donoAdicionais(), digitados, ConexaoContas().ownDb());
    if (g.campos.isEmpty())
        return;
    daMostra(MSFlexGrade, g);
    vIncluiDadosAdic = g.semLinha;
    // The grid as the load showed it (a later re-read keeps typed cells).
    if (!vCargaDadosAdic)
        vCargaDadosAdic = g.carga;
}

void FrmOS_Baixa::limparTab_DadosAdic()
{
    Esconde_EditoresGrade();
    // Rows laid out already are blanked where they are (every reset would
    // read the layout again), and only when something changed in the grid
    // since they were: loading an order with these fields lays them out
    // anew from the layout as it is then.
    if (MSFlexGrade->rowCount() > 0) {
        if (vDadosAdicMexidos)
            for (int i = 0; i < MSFlexGrade->rowCount(); ++i)
                if (const QTableWidgetItem *it = MSFlexGrade->item(i, 2)) {
                    const QString tipo = it->data(Qt::UserRole).toString();
                    daEscreveCelula(MSFlexGrade, i, tipo, tipo == u("Sim/Não") ? kAdicDesmarcado : kAdicVazio);
                }
        vDadosAdicMexidos = false;
        vIncluiDadosAdic = true;
        return;
    }
    const baixa::GradeAdicionais g = baixa::GradeAdicionaisVazia(*estado().Conexao_Contas);
    if (g.campos.isEmpty())
        return;
    MSFlexGrade->setRowCount(0);
    daMostra(MSFlexGrade, g);
    vDadosAdicMexidos = false;
    vIncluiDadosAdic = true;
}

void FrmOS_Baixa::Esconde_EditoresGrade()
{
    Text1->hide();
    Combo2->hide();
    txtMemorando->hide();
}

void FrmOS_Baixa::EditaCelulaDadosAdicionais()
{
    const int linha = MSFlexGrade->currentRow();
    if (vEditando || linha < 0 || MSFlexGrade->currentColumn() < 1)
        return;
    const LayoutAdicional l = baixa::LayoutAdicionalPorTitulo(*estado().Conexao_Contas, daCelula(MSFlexGrade, linha, 0));
    if (!l.achou)
        return;
    vEditando = true;
    vLinhaEdicao = linha;
    const QRect celula = MSFlexGrade->visualItemRect(MSFlexGrade->item(linha, 1));
    const QString texto = daCelula(MSFlexGrade, linha, 1);
    auto inicial = [&](bool soDigitos) {
        const int k = vTeclaInicial;
        vTeclaInicial = 0;
        if (!Verifica_TeclaDigitavel(k) || (soDigitos && (k < 48 || k > 57)))
            return QString();
        return QString(QChar(k));
    };
    if (l.tipo != u("Sim/Não"))
        vNaoAlternaSimNao = false;
    if (l.tipo != u("Caixa Opção"))
        vNaoAbreLista = false;
    if (l.tipo == "Texto" || l.tipo == "Data/Hora" || l.tipo == u("Número")) {
        Combo2->hide();
        txtMemorando->hide();
        vCelulaNumerica = l.tipo == u("Número");
        Text1->setGeometry(celula.x(), celula.y(), celula.width(), qMax(celula.height() - 1, 1));
        Text1->setMaxLength(baixa::LarguraAdicional(l, vCelulaNumerica));
        const QString primeiro = inicial(vCelulaNumerica);
        Text1->setText(primeiro + texto);
        Text1->setCursorPosition(primeiro.isEmpty() ? 0 : 1);
        Text1->show();
        Text1->raise();
        Text1->setFocus();
    } else if (l.tipo == "Memorando") {
        Text1->hide();
        Combo2->hide();
        vLinhaMemorando = linha;
        vColunaMemorando = 1;
        txtMemorando->setGeometry(celula.x(), celula.y(), celula.width(), 1365 / 15);
        txtMemorando->setPlainText(inicial(false) + texto);
        txtMemorando->show();
        txtMemorando->raise();
        txtMemorando->setFocus();
    } else if (l.tipo == u("Sim/Não")) {
        vTeclaInicial = 0;
        Text1->clear();
        txtMemorando->clear();
        Esconde_EditoresGrade();
        if (vNaoAlternaSimNao)
            vNaoAlternaSimNao = false;
        else
            daEscreve(MSFlexGrade, linha, 1, texto != kAdicDesmarcado ? kAdicDesmarcado : kAdicMarcado, Qt::AlignCenter);
    } else if (l.tipo == u("Caixa Opção")) {
        vTeclaInicial = 0;
        Text1->hide();
        txtMemorando->hide();
        Combo2->clear();
        Combo2->addItems(baixa::ItensAdicionais(l.itens));
        Combo2->setGeometry(celula.x(), celula.y(), celula.width(), Combo2->sizeHint().height());
        Combo2->setCurrentIndex(texto.isEmpty() || texto == kAdicVazio ? -1 : Combo2->findText(texto));
        if (vNaoAbreLista) {
            vNaoAbreLista = false;
            Combo2->hide();
        } else {
            Combo2->show();
            Combo2->raise();
            Combo2->setFocus();
            MSFlexGrade->setRowHeight(linha, Combo2->height() + 1);
        }
    }
    vEditando = false;
}

void FrmOS_Baixa::MSFlexGrade_Click()
{
    if (vFechaAoClicar) {
        if (!Text1->isHidden())
            Text1_LostFocus();
        Esconde_EditoresGrade();
    } else {
        vFechaAoClicar = true;
    }
    EditaCelulaDadosAdicionais();
}

void FrmOS_Baixa::MSFlexGrade_KeyDown(int tecla)
{
    if (MSFlexGrade->rowCount() == 0)
        return;
    MSFlexGrade->setCurrentCell(qMax(MSFlexGrade->currentRow(), 0), 1);
    vFechaAoClicar = false;
    vTeclaInicial = baixa::CodigoTecla(tecla);
    MSFlexGrade_Click();
}

void FrmOS_Baixa::Text1_KeyDown(int tecla)
{
    vTeclaViaKeyDown = true;
    const int k = baixa::CodigoTecla(tecla);
    if (k == 13 || k == 38 || k == 40) {
        if (!Text1->isHidden()) {
            daEscreve(MSFlexGrade, vLinhaEdicao, 1, Text1->text());
            Text1->hide();
        }
        if (k == 38)
            Volta_LinhaGrade(vLinhaEdicao);
        else
            Avanca_LinhaGrade(vLinhaEdicao);
    } else if (k == 27) {
        Text1->clear();
        Text1->hide();
    }
    vTeclaViaKeyDown = false;
}

void FrmOS_Baixa::Text1_LostFocus()
{
    if (!Text1->text().isEmpty())
        daEscreve(MSFlexGrade, vLinhaEdicao, 1, Text1->text());
    Text1->hide();
}

void FrmOS_Baixa::txtMemorando_LostFocus()
{
    const QString t = txtMemorando->toPlainText();
    daEscreve(MSFlexGrade, vLinhaMemorando, vColunaMemorando, t.isEmpty() ? kAdicVazio : t);
    txtMemorando->hide();
}

void FrmOS_Baixa::Combo2_Click()
{
    daEscreve(MSFlexGrade, vLinhaEdicao, qMax(MSFlexGrade->currentColumn(), 1), Combo2->currentText());
}

void FrmOS_Baixa::Combo2_KeyDown(int tecla)
{
    const int k = baixa::CodigoTecla(tecla);
    if (k == 13)
        Avanca_LinhaGrade(vLinhaEdicao);
    else if (k == 27)
        Combo2->hide();
}

void FrmOS_Baixa::fimGradeDadosAdic()
{
    vFechaAoClicar = true;
    vNaoAlternaSimNao = vNaoAbreLista = false;
    if (!Text1->isHidden())
        Text1_LostFocus();
    if (!txtMemorando->isHidden())
        txtMemorando_LostFocus();
    Combo2->hide();
}

void FrmOS_Baixa::Avanca_LinhaGrade(int linha)
{
    if (linha + 1 >= MSFlexGrade->rowCount()) {
        fimGradeDadosAdic();
        return;
    }
    MSFlexGrade->setCurrentCell(linha + 1, 1);
    vFechaAoClicar = false;
    vNaoAlternaSimNao = true;
    vNaoAbreLista = false;
    MSFlexGrade_Click();
}

void FrmOS_Baixa::Volta_LinhaGrade(int linha)
{
    if (linha < 1) {
        fimGradeDadosAdic();
        return;
    }
    MSFlexGrade->setCurrentCell(linha - 1, 1);
    vFechaAoClicar = false;
    vNaoAlternaSimNao = vNaoAbreLista = true;
    MSFlexGrade_Click();
}

bool FrmOS_Baixa::dadosAdicEvento(QObject *obj, QEvent *ev)
{
    if (!MSFlexGrade)
        return false;
    const bool tecla = ev->type() == QEvent::KeyPress;
    const int k = tecla ? static_cast<QKeyEvent *>(ev)->key() : 0;
    if (obj == MSFlexGrade && tecla) {
        MSFlexGrade_KeyDown(k);
        return true;
    }
    if (obj == Text1) {
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down ||
                      k == Qt::Key_Escape)) {
            Text1_KeyDown(k);
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !Text1->isHidden())
            Text1_LostFocus();
    } else if (obj == Combo2) {
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
            Combo2_KeyDown(k);
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !Combo2->view()->isVisible())
            Combo2->hide();
    } else if (obj == txtMemorando) {
        if (tecla && k == Qt::Key_Escape) {
            txtMemorando_LostFocus();
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !txtMemorando->isHidden())
            txtMemorando_LostFocus();
    }
    return false;
}

baixa::DonoAdicionais FrmOS_Baixa::donoAdicionais() const
{
    return {vNum_Requerimento, vData_Ref_Requerimento, vCod_Ligacao};
}

baixa::DadosAdicionais FrmOS_Baixa::colheDadosAdicionais() const
{
    baixa::DadosAdicionais d;
    for (int i = 0; MSFlexGrade && i < MSFlexGrade->rowCount(); ++i)
        d.linhas.push_back({daCelula(MSFlexGrade, i, 0), daCelula(MSFlexGrade, i, 1)});
    d.carga = vCargaDadosAdic;
    return d;
}

bool FrmOS_Baixa::Confere_DadosAdicionais(baixa::DadosAdicionais &d)
{
    QString problemas;
    const int r = baixa::ValidaAdicionais(*estado().Conexao_Contas, donoAdicionais(), d, problemas);
    // The cells show what is stored.
    for (int i = 0; i < d.linhas.size() && i < MSFlexGrade->rowCount(); ++i)
        if (daCelula(MSFlexGrade, i, 1) != d.linhas[i].valor)
            daEscreve(MSFlexGrade, i, 1, d.linhas[i].valor);
    if (!problemas.isEmpty())
        caixa::MsgBox(u("Problemas em validar dados adicionais:") + "\r\n\r\n" + problemas + "\r\n" +
                          u("Operação cancelada!"),
                      caixa::Critico, u("Problemas ao validar dados"));
    if (r == 2)
        return false;
    if (r == 1)
        return caixa::MsgBox(u("Deseja continuar a baixa deste requerimento?"), caixa::SimNao, u("Controle de Dados")) ==
               caixa::Yes;
    return true;
}

} // namespace rq
