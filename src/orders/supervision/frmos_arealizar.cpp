/*
 * Lists the work orders still to be done for the ticked kinds and hands the chosen request number
 * to the consultation. Abre shows the window, ties its life to the MDI area's activation signal
 * and runs the first search; the search button repeats it through Enche_Grade. Choosing a row goes
 * through escolhe, which reads the number from the grid itself, so column 3 must keep holding it.
 * linhas_ follows the number of rows filled.
 */
#include "orders/supervision/frmos_arealizar.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/supervision/os_arealizar.h"
#include "search/padrao.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::supervisao {

namespace {

const char *kNomeOSR = "FrmOS_aRealizar";

} // namespace

FrmOS_aRealizar *FrmOS_aRealizar::Abre()
{
    auto *j = new FrmOS_aRealizar;
    mostraJanela(j);
    // A pop-up of the consultation: another inner window taking over closes it.
    if (QMdiArea *a = areaMdi()) {
        // The signal also comes with a null window when no inner window is active; that case, like
        // the list's own activation, must not close it. The QPointer guards against a list already
        // destroyed.
        QPointer<FrmOS_aRealizar> eu = j;
        QObject::connect(a, &QMdiArea::subWindowActivated, j, [eu](QMdiSubWindow *s) {
            if (eu && s && s->widget() != eu.data())
                eu->close();
        });
    }
    j->Enche_Grade();
    return j;
}

FrmOS_aRealizar::FrmOS_aRealizar()
{
    setObjectName(kNomeOSR);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" OS à realizar"));
    auto *l = new QVBoxLayout(this);
    auto *tipos = new QGroupBox(" Tipos: ", this);
    auto *lt = new QHBoxLayout(tipos);
    // Each box starts ticked, so the first search made by Abre covers all four kinds.
    auto caixa = [&](QCheckBox *&c, const char *nome, const QString &texto) {
        c = new QCheckBox(texto, tipos);
        c->setObjectName(nome);
        c->setChecked(true);
        lt->addWidget(c);
    };
    caixa(ChkPedidoLigacao, "ChkPedidoLigacao", u("Pedido de ligação"));
    caixa(ChkReqDiversos, "ChkReqDiversos", "Req. diversos");
    caixa(ChkAltCadastral, "ChkAltCadastral", "Alt. cadastral");
    caixa(ChkOSaRevelia, "ChkOSaRevelia", u("OS à revelia"));
    CmdOsArealizar = new QPushButton("&Buscar OS", tipos);
    CmdOsArealizar->setObjectName("CmdOsArealizar");
    lt->addWidget(CmdOsArealizar);
    l->addWidget(tipos);
    Grade = new QTableWidget(0, 6, this);
    Grade->setObjectName("Grade");
    Grade->setHorizontalHeaderLabels({"Data", "Requerimento", u("Endereço do serviço"), "Num. req.", "Requerente",
                                      u("Situação")});
    const int larguras[] = {80, 200, 267, 93, 200, 67}; // the twips of the old grid, 15 to a pixel
    for (int c = 0; c < 6; ++c)
        Grade->setColumnWidth(c, larguras[c]);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(Grade);
    cmdSair = new QPushButton("Sair", this);
    cmdSair->setObjectName("cmdSair");
    l->addWidget(cmdSair, 0, Qt::AlignRight);
    resize(960, 420);
    connect(CmdOsArealizar, &QPushButton::clicked, this, &FrmOS_aRealizar::Enche_Grade);
    connect(cmdSair, &QPushButton::clicked, this, [this] {
        if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
            s->close();
        else
            close();
    });
    connect(Grade, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { escolhe(linha); });
    connect(Grade, &QTableWidget::cellActivated, this, [this](int linha, int) { escolhe(linha); });
}

void FrmOS_aRealizar::Enche_Grade()
{
    Ampulheta ampulheta;
    // Emptied before any check, so a search with no kind ticked or one that fails leaves an empty
    // grid, not the rows of the previous search.
    Grade->setRowCount(0);
    linhas_ = 0;
    QList<int> tipos;
    // Pairs each box with the kind's code used by the query, which is not the order on screen.
    // With only ChkReqDiversos and ChkOSaRevelia ticked, tipos becomes 2, 3.
    const std::pair<QCheckBox *, int> marcas[] = {
        {ChkAltCadastral, 0}, {ChkPedidoLigacao, 1}, {ChkReqDiversos, 2}, {ChkOSaRevelia, 3}};
    for (const auto &[c, t] : marcas)
        if (c->isChecked())
            tipos << t;
    if (tipos.isEmpty()) {
        caixa::MsgBox(u("Tipo de requerimento não informado...! Verifique."), caixa::Informacao, "Controle de dados");
        return;
    }
    const Estado &e = estado();
    ListaOSaRealizar lista;
    Protecao p;
    if (!p([&] {
            // The operator's municipalities are passed only when the operator is restricted;
            // otherwise the list goes empty.
            lista = OSaRealizar(ConexaoRequerimento(), tipos,
                                e.RestringeMunicipio ? search::CodigosMunicipio(e.MunicipiosOperador)
                                                     : QList<qint64>());
        }))
        return;
    // These messages come one box at a time and do not stop the fill: the rows found are still
    // shown below.
    for (const QString &m : lista.ruasAusentes)
        caixa::MsgBox(m, caixa::Critico, "Controle de Dados");
    // The rows are created at once and linhas_ then serves as the row index: for three orders it
    // goes 0, 1, 2 and ends at 3, the count linhas() reports.
    Grade->setRowCount(int(lista.linhas.size()));
    for (const LinhaOSaRealizar &l : lista.linhas) {
        const QString celulas[] = {l.emissao.toString("dd/MM/yyyy"), l.requerimento, l.endereco, l.numero,
                                   l.requerente, l.situacao};
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(celulas[c]);
            if (c == 0 || c == 3 || c == 5)
                item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item and deletes it when the rows are cleared, so
            // nothing is freed here.
            Grade->setItem(linhas_, c, item);
        }
        ++linhas_;
    }
}

void FrmOS_aRealizar::escolhe(int linha)
{
    // Column 3 is "Num. req.". A row without a number is ignored and the list stays open.
    const QTableWidgetItem *n = Grade->item(linha, 3);
    if (!n || n->text().trimmed().isEmpty())
        return;
    // An unregistered action is reported in the status bar only; the list closes in either case.
    if (!executaAcaoValor("FrmRequerimentoConsulta", n->text().trimmed()))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "FrmRequerimentoConsulta");
    // Inside the MDI area the widget sits in a frame, and it is the frame that has to be closed.
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

} // namespace rq::supervisao
