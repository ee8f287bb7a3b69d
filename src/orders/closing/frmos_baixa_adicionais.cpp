// Tab 11: the utility's own extra fields of a connection. Their names and
// kinds come from DadosAdicionaisUsuarioLayout and their values live in
// DADOSADICIONAISUSUARIO, one row per request (and connection).
//
// The layout, the values and their check and save are baixa_adicionais'
// routines; the grid shows them and edits the cells. The check and its
// question run before the closing's transaction, the write inside it.

#include "orders/closing/frmos_baixa.h"
#include "orders/closing/editor_celulas.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace rq {

namespace {

using baixa::kAdicDesmarcado;
using baixa::kAdicMarcado;
using baixa::kAdicVazio;
using baixa::LayoutAdicional;

QString daCelula(const QTableWidget *g, int l, int c) { return EditorCelulas::celula(g, l, c); }

void daEscreve(QTableWidget *g, int l, int c, const QString &t, bool centrado = false)
{
    EditorCelulas::escreveCelula(g, l, c, t, centrado);
}

// A cell of a field of kind `tipo`: a yes/no one centred.
void daEscreveCelula(QTableWidget *g, int l, const QString &tipo, const QString &t)
{
    daEscreve(g, l, 1, t, baixa::AdicionalSimNao(tipo));
}

} // namespace

void FrmOS_Baixa::ligaDadosAdicionais()
{
    for (QWidget *w : {static_cast<QWidget *>(MSFlexGrade), static_cast<QWidget *>(Text1), static_cast<QWidget *>(Combo2),
                       static_cast<QWidget *>(txtMemorando)})
        w->installEventFilter(this);
    editorCelulas = new EditorCelulas(MSFlexGrade, Text1, Combo2, txtMemorando, [this](int linha) {
        return baixa::CampoAdicional(baixa::LayoutAdicionalPorTitulo(*estado().Conexao_Contas, daCelula(MSFlexGrade, linha, 0)));
    }, {kAdicMarcado, kAdicDesmarcado, kAdicVazio}, this);
    connect(MSFlexGrade, &QTableWidget::cellClicked, this, [this] { MSFlexGrade_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    ganchos.Ve_se_existe_DadosAdic = [this] {
        editorCelulas->reinicia();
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
    editorCelulas->esconde();
    // Rows laid out already are blanked where they are (every reset would
    // read the layout again), and only when something changed in the grid
    // since they were: loading an order with these fields lays them out
    // anew from the layout as it is then.
    if (MSFlexGrade->rowCount() > 0) {
        for (int i = 0; vDadosAdicMexidos && i < MSFlexGrade->rowCount(); ++i)
            if (const QTableWidgetItem *it = MSFlexGrade->item(i, 2)) {
                const QString tipo = it->data(Qt::UserRole).toString();
                daEscreveCelula(MSFlexGrade, i, tipo, baixa::AdicionalEmBranco(tipo));
            }
    } else {
        const baixa::GradeAdicionais g = baixa::GradeAdicionaisVazia(*estado().Conexao_Contas);
        if (g.campos.isEmpty())
            return;
        daMostra(MSFlexGrade, g);
    }
    vDadosAdicMexidos = false;
    vIncluiDadosAdic = true;
}

void FrmOS_Baixa::MSFlexGrade_Click() { editorCelulas->clique(); }
void FrmOS_Baixa::MSFlexGrade_KeyDown(int tecla) { editorCelulas->teclaGrade(tecla); }
void FrmOS_Baixa::Text1_KeyDown(int tecla) { editorCelulas->teclaLinha(tecla); }
void FrmOS_Baixa::Combo2_Click() { editorCelulas->escolheLista(); }

bool FrmOS_Baixa::dadosAdicEvento(QObject *obj, QEvent *ev) { return editorCelulas && editorCelulas->evento(obj, ev); }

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
        caixa::MsgBox(baixa::TextoProblemasAdicionais(problemas), caixa::Critico, u("Problemas ao validar dados"));
    if (r == 2)
        return false;
    if (r == 1)
        return caixa::MsgBox(u("Deseja continuar a baixa deste requerimento?"), caixa::SimNao, u("Controle de Dados")) ==
               caixa::Yes;
    return true;
}

} // namespace rq
