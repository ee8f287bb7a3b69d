/*
 * Shows the work orders whose number and year repeat and starts their renumbering. `consulta`
 * reads the list, fills both totals and rebuilds the grid; it runs at opening, from the query
 * button and after a correction. A correction goes from `CmdCorrigir_Click`, which first looks at
 * the count on screen, to the member `CorrigirOSDuplicada`, which runs the database work and turns
 * its `Renumeracao` into one notice. The text of `txtDataRef` is read at the moment of each query
 * or correction, so the two can run with different filters.
 */
#include "support/workorders/frmsuportetecnicoreq10.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/utf8.h"
#include "support/convencoes.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTituloR10 = "Controle de dados";

// Holds the replaceable clock in a function-local static, built on first use. While it is empty,
// `CorrigirOSDuplicada` takes the system time.
std::function<QDateTime()> &agoraR10()
{
    static std::function<QDateTime()> a;
    return a;
}

} // namespace

namespace teste {
void defineAgoraReq10(std::function<QDateTime()> agora) { agoraR10() = std::move(agora); }
} // namespace teste

FrmSuporteTecnicoReq10::FrmSuporteTecnicoReq10()
{
    setObjectName("FrmSuporteTecnicoReq10");
    // Qt deletes the window once it is closed, so a pointer kept from `Abre` must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Verifica número de OS duplicada"));
    auto caixa = [this](const char *nome) {
        auto *c = new QLineEdit(this);
        c->setObjectName(nome);
        return c;
    };
    TxtTotalRegistros = caixa("TxtTotalRegistros");
    TxtQuantDuplicada = caixa("TxtQuantDuplicada");
    TxtTotalRegistros->setReadOnly(true);
    TxtQuantDuplicada->setReadOnly(true);
    txtDataRef = caixa("txtDataRef");
    limitaPelaColuna(txtDataRef, schema::Banco::Requerim, "OS", "data_ref_requerimento", "Data Ref");
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFont(QFont("Tahoma"));
    cmdConsultarDnv = new QPushButton("Consultar", this);
    cmdConsultarDnv->setObjectName("cmdConsultarDnv");
    CmdCorrigir = new QPushButton("&Corrigir", this);
    CmdCorrigir->setObjectName("CmdCorrigir");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *campos = new QFormLayout;
    campos->addRow("Total de registros:", TxtTotalRegistros);
    campos->addRow(u("Registros duplicados (número de OS):"), TxtQuantDuplicada);
    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel("Data Ref  - Filtro:", this));
    filtro->addWidget(txtDataRef);
    filtro->addWidget(cmdConsultarDnv);
    filtro->addStretch();
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdCorrigir);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(campos);
    v->addLayout(filtro);
    v->addWidget(Grid, 1);
    v->addLayout(botoes);
    resize(520, 420);
    connect(cmdConsultarDnv, &QPushButton::clicked, this, &FrmSuporteTecnicoReq10::cmdConsultarDnv_Click);
    connect(CmdCorrigir, &QPushButton::clicked, this, &FrmSuporteTecnicoReq10::CmdCorrigir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnicoReq10::CmdFinalizar_Click);
    // Has to come last, as it writes to the totals and the grid created above. The result is
    // ignored, so with no duplicates the window opens showing zeros and no notice.
    consulta({});
}

FrmSuporteTecnicoReq10 *FrmSuporteTecnicoReq10::Abre()
{
    auto *f = new FrmSuporteTecnicoReq10;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnicoReq10::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

// `clear` drops the header items along with the cells, so titles and widths are set again on each
// call. The divisions are whole-number ones: 1350 / 15 gives 90, 1400 / 15 gives 93 and 500 / 15
// gives 33.
void FrmSuporteTecnicoReq10::Monta_Grid()
{
    Grid->clear();
    Grid->setRowCount(0);
    Grid->setColumnCount(5);
    const char *const titulos[5] = {"Requerimento", "Data Ref Req", "Número OS", "Ano OS", "Cód Ligação"};
    for (int i = 0; i < 5; ++i) {
        Grid->setHorizontalHeaderItem(i, new QTableWidgetItem(u(titulos[i])));
        Grid->setColumnWidth(i, (i == 4 ? 1400 : 1350) / 15);
    }
    Grid->horizontalHeader()->setMinimumHeight(500 / 15);
}

// The query fills a local list, and the widgets are touched only after it succeeded; on a failure
// the earlier totals and rows stay on screen. False means either a failed query or an empty list.
bool FrmSuporteTecnicoReq10::consulta(const QString &filtro)
{
    QVector<OSDuplicada> lista;
    Protecao p;
    if (!p([&] { lista = ListaOSDuplicadas(*estado().Conexao_Requerimento, filtro); }))
        return false;
    TxtTotalRegistros->setText(QString::number(lista.size()));
    // Counts pairs of number and year, not rows: three orders numbered 120/2024 and two numbered
    // 121/2024 give 5 in the first box and 2 here. `CmdCorrigir_Click` reads this text back.
    TxtQuantDuplicada->setText(QString::number(GruposDuplicados(lista)));
    Monta_Grid();
    Grid->setRowCount(int(lista.size()));
    for (int r = 0; r < lista.size(); ++r) {
        const OSDuplicada &o = lista[r];
        const QString celulas[5] = {QString::number(o.numRequerimento), o.dataRef, QString::number(o.numOS),
                                    QString::number(o.anoOS), QString::number(o.codLigacao)};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(celulas[c]);
            item->setTextAlignment(Qt::AlignCenter);
            Grid->setItem(r, c, item);
        }
    }
    return !lista.isEmpty();
}

void FrmSuporteTecnicoReq10::cmdConsultarDnv_Click()
{
    // Trimming makes a box holding only blanks count as no filter.
    if (!consulta(txtDataRef->text().trimmed()))
        caixa::MsgBox("Nenhum registro encontrado!", caixa::Informacao, kTituloR10);
}

bool FrmSuporteTecnicoReq10::CorrigirOSDuplicada()
{
    const QDateTime agora = agoraR10() ? agoraR10()() : QDateTime::currentDateTime();
    Renumeracao r;
    Protecao p;
    {
        // The inner block ends the life of `a` before any notice opens.
        Ampulheta a;
        if (!p([&] {
                // The namespace must be spelled out: inside this method the plain name finds the
                // member, which hides the free function.
                r = rq::suporte::CorrigirOSDuplicada(*estado().Conexao_Requerimento, txtDataRef->text().trimmed(),
                                                     estado().DirExe_Requerimento, agora);
            }))
            return false;
    }
    // Set only when there was an order to move, and before any number was changed.
    if (r.semContador) {
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"), caixa::Critico,
                      "Controle de Dados");
        return false;
    }
    // Reachable even with a count above zero on screen: the list looks for repeats in the whole
    // table, the correction only among the orders of the filter's reference.
    if (r.trocas.isEmpty() && r.mesmoRequerimento.isEmpty()) {
        caixa::MsgBox(u("Não possuem registros duplicados...!"), caixa::Informacao, "Controle de Dados");
        return false;
    }
    // With no number left duplicated and the previous check passed, `trocas` cannot be empty here,
    // so there is a log to name.
    if (r.restantes.isEmpty() && r.mesmoRequerimento.isEmpty()) {
        caixa::MsgBox("Registros alterados com sucesso! \r\r" + QString("Arquivo criado em: ") +
                          QDir::toNativeSeparators(r.arquivo),
                      caixa::Informacao, "Controle de Dados");
        return true;
    }
    caixa::MsgBox(TextoRestantes(r), caixa::Informacao, "Controle de Dados");
    // False when the run only found numbers shared by the orders of a single request.
    return !r.trocas.isEmpty();
}

// Builds the notice from up to four parts, parted by blank lines. One change with "120/2024" in
// `restantes` gives three: records changed, the number still shared with the advice to run again,
// and the log's path. Without changes `arquivo` is empty, so the path is left out.
QString FrmSuporteTecnicoReq10::TextoRestantes(const Renumeracao &r)
{
    // A rerun is advised only where it can part the orders: each run moves
    // one request of a number shared by several.
    QStringList partes;
    partes << (r.trocas.isEmpty() ? u("Nenhuma OS foi renumerada.") : u("Registros alterados."));
    if (!r.restantes.isEmpty())
        partes << u("Continuam duplicados, entre requerimentos diferentes, os números de OS ") + r.restantes.join(", ") +
                      u(". Execute a correção novamente.");
    if (!r.mesmoRequerimento.isEmpty())
        partes << u("Continuam duplicados os números de OS ") + r.mesmoRequerimento.join(", ") +
                      u(": suas OS são de um mesmo requerimento, que a correção renumera em conjunto; uma nova "
                        "correção não as separa.");
    if (!r.trocas.isEmpty())
        partes << u("Arquivo criado em: ") + QDir::toNativeSeparators(r.arquivo);
    return partes.join("\r\r");
}

void FrmSuporteTecnicoReq10::CmdCorrigir_Click()
{
    // Decides by the count on screen, not by a new query, so with an empty or zero box the
    // database is not reached.
    const QString grupos = TxtQuantDuplicada->text().trimmed();
    if (grupos.isEmpty() || grupos == "0") {
        caixa::Beep();
        caixa::MsgBox(u("Não possuem registros duplicados...!"), caixa::Informacao, "Controle de Dados");
        return;
    }
    CorrigirOSDuplicada();
    caixa::Beep();
    // Reads again whatever the outcome, as the run may have changed numbers. It passes no filter,
    // so the list then covers every reference, whatever `txtDataRef` holds.
    consulta({});
}

void FrmSuporteTecnicoReq10::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

} // namespace rq::suporte
