/*
 * Searches converted slips by number range and year, shows them in a grid and prints them. A
 * search first drops the previous rows and records its bounds once it has found something. The
 * print uses those recorded bounds and not the boxes, so editing a box after a search does not
 * change what is printed. It runs the search again in the database to fill TEMPORARIO, and the
 * report is started after that has succeeded.
 */
#include "support/slips/frmsuportetecnico08.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "support/convencoes.h"
#include "support/slips/guias_conversao.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTituloG = "Controle de dados";

QLineEdit *caixaNumero(const char *nome, int digitos, QObject *filtro)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    // One '9' per position, which Qt treats as an optional digit, so a box can stay empty or
    // partly filled. eventFilter counts these same characters to know the width to pad to.
    e->setInputMask(QString(digitos, '9'));
    e->installEventFilter(filtro);
    return e;
}

} // namespace

FrmSuporteTecnico08::FrmSuporteTecnico08()
{
    setObjectName("FrmSuporteTecnico08");
    // The window deletes itself on closing, so the pointer Abre returns must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Consulta guias do sistema anterior (CONVERSÃO)"));
    Frame1 = new QGroupBox("Filtros", this);
    Frame1->setObjectName("Frame1");
    mskNumInicio = caixaNumero("mskNumInicio", 6, this);
    mskNumFinal = caixaNumero("mskNumFinal", 6, this);
    mskAno = caixaNumero("mskAno", 4, this);
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFont(QFont("Tahoma"));
    cmdBuscar = new QPushButton("&Buscar", this);
    cmdBuscar->setObjectName("cmdBuscar");
    cmdImprimir = new QPushButton("&Imprimir", this);
    cmdImprimir->setObjectName("cmdImprimir");
    cmdSair = new QPushButton("Sai&r", this);
    cmdSair->setObjectName("cmdSair");
    auto *f = new QHBoxLayout(Frame1);
    f->addWidget(new QLabel(u("Número:")));
    f->addWidget(mskNumInicio);
    f->addWidget(new QLabel("a"));
    f->addWidget(mskNumFinal);
    f->addWidget(new QLabel("Ano:"));
    f->addWidget(mskAno);
    f->addStretch();
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdBuscar);
    botoes->addWidget(cmdImprimir);
    botoes->addWidget(cmdSair);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Frame1);
    v->addWidget(Grid, 1);
    v->addLayout(botoes);
    resize(1000, 520);
    connect(cmdBuscar, &QPushButton::clicked, this, &FrmSuporteTecnico08::cmdBuscar_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmSuporteTecnico08::cmdImprimir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmSuporteTecnico08::cmdSair_Click);
    Monta_Grid();
}

FrmSuporteTecnico08 *FrmSuporteTecnico08::Abre()
{
    auto *f = new FrmSuporteTecnico08;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico08::Monta_Grid()
{
    // The order must match LinhaGuia::colunas, because cmdBuscar_Click copies the texts by
    // position. A column added here also needs the two counts of 12 below and the loop in
    // cmdBuscar_Click changed.
    static const struct {
        const char *titulo;
        int twips;
        Qt::Alignment alinha;
    } colunas[] = {{"Guia(antiga)", 1140, Qt::AlignCenter}, {"Requerimento", 1365, Qt::AlignCenter},
                   {"Data", 960, Qt::AlignCenter},          {"Matrícula", 810, Qt::AlignCenter},
                   {"Nome", 4020, Qt::AlignLeft},           {"Observações", 5760, Qt::AlignLeft},
                   {"Valor", 1350, Qt::AlignCenter},        {"Vencimento", 1305, Qt::AlignCenter},
                   {"Pagamento", 1230, Qt::AlignCenter},    {"Banco", 705, Qt::AlignCenter},
                   {"Agência", 795, Qt::AlignCenter},       {"Situação", 1380, Qt::AlignCenter}};
    // Cleared together with the grid, so a search that is refused, fails or finds nothing leaves
    // nothing for cmdImprimir_Click to print.
    linhas_.clear();
    Grid->clear();
    Grid->setRowCount(0);
    Grid->setColumnCount(12);
    for (int i = 0; i < 12; ++i) {
        auto *h = new QTableWidgetItem(u(colunas[i].titulo));
        h->setTextAlignment(Qt::AlignCenter);
        // The header itself is centred; the alignment for the column's cells is kept in its user
        // data, where cmdBuscar_Click reads it back.
        h->setData(Qt::UserRole, int(colunas[i].alinha));
        Grid->setHorizontalHeaderItem(i, h);
        // Widths are given in twips, at 15 to the pixel: 1140 becomes 76 pixels.
        Grid->setColumnWidth(i, colunas[i].twips / 15);
    }
    Grid->horizontalHeader()->setMinimumHeight(500 / 15);
}

void FrmSuporteTecnico08::cmdBuscar_Click()
{
    Monta_Grid();
    const QString ini = mskNumInicio->text().trimmed(), fim = mskNumFinal->text().trimmed(),
                  ano = mskAno->text().trimmed();
    if (ini.isEmpty() || fim.isEmpty() || ano.isEmpty()) {
        caixa::MsgBox(u("É necessário preencher todos os campos!"), caixa::Informacao, kTituloG);
        return;
    }
    db::Connection &contas = *estado().Conexao_Contas;
    bool existe = false;
    Protecao p;
    // Checked before the search, so that a database without the view gets an explanation and not a
    // query error.
    if (!p([&] { existe = ExisteViewConversao(contas); }))
        return;
    if (!existe) {
        // The view is made outside the program, for installations that converted.
        caixa::MsgBox(u("As guias do sistema anterior não estão disponíveis neste banco de dados (falta a visão ") +
                          kViewGuiasConversao + ").",
                      caixa::Critico, kTituloG);
        return;
    }
    QVector<LinhaGuia> linhas;
    {
        // The inner block ends the Ampulheta before the message below can open.
        Ampulheta a;
        if (!p([&] { linhas = BuscaGuiasConversao(contas, ini.toLongLong(), fim.toLongLong(), ano.toInt()); }))
            return;
    }
    if (linhas.isEmpty()) {
        caixa::MsgBox("Nenhum registro encontrado!", caixa::Informacao, kTituloG);
        return;
    }
    // Rows and bounds are stored together, after the last early return, so they describe one and
    // the same successful search.
    linhas_ = linhas;
    inicio_ = ini.toLongLong();
    fim_ = fim.toLongLong();
    ano_ = ano.toInt();
    // The rows must exist before setItem, which does not accept a position outside the table.
    Grid->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < 12; ++c) {
            // value(c) gives an empty text if a row has fewer than twelve entries.
            auto *item = new QTableWidgetItem(linhas[r].colunas.value(c));
            item->setTextAlignment(Qt::Alignment(Grid->horizontalHeaderItem(c)->data(Qt::UserRole).toInt()) |
                                   Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
}

void FrmSuporteTecnico08::cmdImprimir_Click()
{
    if (linhas_.isEmpty()) {
        caixa::MsgBox("Nenhum registro a ser impresso!", caixa::Informacao, kTituloG);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative answer means no destination was chosen; nothing has been written to TEMPORARIO
    // yet.
    if (destino < 0)
        return;
    Ampulheta a;
    const Estado &e = estado();
    Protecao p;
    // The table must be filled before the report reads it; if that fails, the report is not
    // started, as it could show other rows.
    if (!p([&] { GravaTemporarioGuias(*e.Conexao_Contas, inicio_, fim_, ano_); }))
        return;
    p([&] {
        // The report object lives as long as the window, so it is reset before it is set up for
        // another print.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Contas + "/listaguiaconversao.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "TEMPORARIO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

void FrmSuporteTecnico08::cmdSair_Click()
{
    FechaFerramenta(this);
}

bool FrmSuporteTecnico08::eventFilter(QObject *o, QEvent *e)
{
    // Leaving a box with digits pads it with zeros on the left.
    if (e->type() == QEvent::FocusOut)
        if (auto *c = qobject_cast<QLineEdit *>(o)) {
            const QString t = c->text().trimmed();
            // In the six-digit boxes "123" becomes "000123", and in the year box "98" becomes
            // "0098". An empty box stays empty, so that cmdBuscar_Click can still refuse it.
            if (!t.isEmpty())
                c->setText(t.rightJustified(c->inputMask().count('9'), '0'));
        }
    // The event is passed on after the padding, so the box still handles its own loss of focus.
    return QWidget::eventFilter(o, e);
}

} // namespace rq::suporte
