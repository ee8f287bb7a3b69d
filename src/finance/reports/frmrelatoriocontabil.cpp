/*
 * Prints up to three accounting maps of requests, each as a detail report followed by a summary,
 * for the reference month and either in general or by date. The constructor looks up the month and
 * shows it in the title of FraDataRef; the print reads it back from there, so the title is state
 * as well as display. CmdImprimir_Click gathers the rows of the whole run into Passo entries, then
 * sends them one at a time through a shared work table to the report. One ok flag links these
 * stages, and the first failure stops the rest.
 */
#include "finance/reports/frmrelatoriocontabil.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rq::mapas {

namespace {
const QString kJanela = "FrmRelatorioContabil";
const QString kDados = "Controle de Dados";
// Used both to write the title and, through its length, to cut the month out again, so the two
// uses must stay on this one constant.
const QString kRotuloRef = "Data ref.: ";

// Blank or impossible dates come back as an invalid QDate, so callers have to test isValid()
// before comparing or using the result.
QDate dataDe(const QLineEdit *t) { return QDate::fromString(t->text().trimmed(), "dd/MM/yyyy"); }

// One print of a pass: its rows, template, data files and formulas.
struct Passo {
    Mapa mapa;
    // Together with mapa this picks the template: true for the detail report, false for the
    // summary that comes after it.
    bool detalhe;
    QVector<financeiro::LinhaTrabalho> linhas;
};
} // namespace

FrmRelatorioContabil::FrmRelatorioContabil()
{
    setObjectName(kJanela);
    setWindowTitle(QString::fromUtf8(" Relatórios contábeis"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto nomeia = [](QWidget *w, const char *nome) { w->setObjectName(nome); };
    auto *frame = new QGroupBox(QString::fromUtf8(" Relatórios "), this);
    ChkMapaDeFaturamento = new QCheckBox("Mapa de Faturamento", frame);
    ChkMapaDeEstorno = new QCheckBox("Mapa de Estorno", frame);
    ChkMapaDeInclusao = new QCheckBox(QString::fromUtf8("Mapa de Inclusão"), frame);
    nomeia(ChkMapaDeFaturamento, "ChkMapaDeFaturamento");
    nomeia(ChkMapaDeEstorno, "ChkMapaDeEstorno");
    nomeia(ChkMapaDeInclusao, "ChkMapaDeInclusao");
    auto *vf = new QVBoxLayout(frame);
    for (QCheckBox *c : {ChkMapaDeFaturamento, ChkMapaDeEstorno, ChkMapaDeInclusao})
        vf->addWidget(c);
    FraDataRef = new QGroupBox(this);
    nomeia(FraDataRef, "FraDataRef");
    OptGeral = new QRadioButton("Geral", FraDataRef);
    OptPorData = new QRadioButton("Por data:", FraDataRef);
    nomeia(OptGeral, "OptGeral");
    nomeia(OptPorData, "OptPorData");
    MskDataInicial = new QLineEdit(FraDataRef);
    MskDataFinal = new QLineEdit(FraDataRef);
    nomeia(MskDataInicial, "MskDataInicial");
    nomeia(MskDataFinal, "MskDataFinal");
    // Dates take digits only; the mask places them.
    for (QLineEdit *t : {MskDataInicial, MskDataFinal}) {
        t->setInputMask("99/99/9999");
        t->installEventFilter(this);
    }
    auto *gd = new QGridLayout(FraDataRef);
    gd->addWidget(OptGeral, 0, 0);
    gd->addWidget(OptPorData, 1, 0);
    gd->addWidget(MskDataInicial, 1, 1);
    gd->addWidget(new QLabel(QString::fromUtf8("à"), FraDataRef), 1, 2);
    gd->addWidget(MskDataFinal, 1, 3);
    TxtCopias = new QLineEdit("1", this);
    nomeia(TxtCopias, "TxtCopias");
    // Only the length is limited, so letters can be typed too. toInt() reads them as 0, which the
    // copy buttons and the print allow for.
    TxtCopias->setMaxLength(3);
    SpbCopias_Menos = new QToolButton(this);
    SpbCopias_Menos->setArrowType(Qt::DownArrow);
    SpbCopias_Mais = new QToolButton(this);
    SpbCopias_Mais->setArrowType(Qt::UpArrow);
    nomeia(SpbCopias_Menos, "SpbCopias_0");
    nomeia(SpbCopias_Mais, "SpbCopias_1");
    auto *copias = new QGroupBox(QString::fromUtf8("Cópias"), this);
    nomeia(copias, "Panel02");
    auto *hc = new QHBoxLayout(copias);
    hc->addWidget(TxtCopias);
    hc->addWidget(SpbCopias_Menos);
    hc->addWidget(SpbCopias_Mais);
    CmdImprimir = new QPushButton("I&mprimir", this);
    cmdfinalizar = new QPushButton("Sai&r", this);
    nomeia(CmdImprimir, "CmdImprimir");
    nomeia(cmdfinalizar, "cmdfinalizar");
    for (QPushButton *b : {CmdImprimir, cmdfinalizar})
        b->setAutoDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdImprimir);
    botoes->addWidget(cmdfinalizar);
    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(frame);
    corpo->addWidget(FraDataRef);
    corpo->addWidget(copias);
    corpo->addLayout(botoes);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmRelatorioContabil::CmdImprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmRelatorioContabil::cmdfinalizar_Click);
    connect(SpbCopias_Menos, &QToolButton::clicked, this, &FrmRelatorioContabil::SpbCopias_DownClick);
    connect(SpbCopias_Mais, &QToolButton::clicked, this, &FrmRelatorioContabil::SpbCopias_UpClick);

    // The general option is shown first.
    OptGeral->setChecked(true);
    const Estado &e = estado();
    // True when the request database in use has another name than the standard one. Only the name
    // in use is trimmed and put in capitals, so the standard name has to be stored that way.
    const bool copia = e.NomeBancodeDados_Requerimento.trimmed().toUpper() != e.NomePadrao_Requerimento;
    QDate mes;
    bool semFechamento = false;
    Protecao p;
    p([&] { mes = MesReferencia(*e.Conexao_Contas, *e.Conexao_Requerimento, copia, semFechamento); });
    if (semFechamento) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Data do último fechamento não cadastrado. Verifique..!"), caixa::Critico,
                      kDados);
    }
    // Without a valid month the title stays empty, and that is the sign by which CmdImprimir_Click
    // refuses to print.
    FraDataRef->setTitle(mes.isValid() ? kRotuloRef + mes.toString("MM/yyyy") : QString());
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // Setting the text from code sends no FocusOut, so filling in today's date leaves the general
    // option selected.
    MskDataInicial->setText(hoje);
    MskDataFinal->setText(hoje);
}

FrmRelatorioContabil::~FrmRelatorioContabil() = default;

void FrmRelatorioContabil::SpbCopias_UpClick() { TxtCopias->setText(QString::number(TxtCopias->text().toInt() + 1)); }

// Stops at 1: from 2 it goes to 1, and from 1, or from text that is no number, nothing changes.
void FrmRelatorioContabil::SpbCopias_DownClick()
{
    if (TxtCopias->text().toInt() > 1)
        TxtCopias->setText(QString::number(TxtCopias->text().toInt() - 1));
}

// Any digit in the box switches to the by-date option, even when the date was reported as invalid.
// The text is not cleared, so CmdImprimir_Click has to test the dates again.
void FrmRelatorioContabil::MskData_LostFocus(QLineEdit *caixaTexto)
{
    // An untouched mask holds only its separators.
    if (!caixaTexto->text().contains(QRegularExpression("[0-9]")))
        return;
    if (!dataDe(caixaTexto).isValid()) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Data inválida...!"), caixa::Critico, kDados);
    }
    OptPorData->setChecked(true);
}

// Refusals come first, so nothing is asked, read or locked for a run that can't go ahead. The
// order matters to the user as well, because only the first problem found is shown.
void FrmRelatorioContabil::CmdImprimir_Click()
{
    impressos_.clear();
    const QString titulo = FraDataRef->title();
    auto recusa = [](const char *texto) { caixa::MsgBox(QString::fromUtf8(texto), caixa::Critico, kDados); };
    if (titulo.isEmpty())
        return recusa("Data de referência não indicada. Verifique...!");
    const QDate inicio = dataDe(MskDataInicial), fim = dataDe(MskDataFinal);
    const bool porData = !OptGeral->isChecked();
    if (porData && !fim.isValid())
        return recusa("A opção 'Por data' necessita que a data final seja informada. Verifique...!");
    // Only the final date is required; a start that is blank or invalid skips this test and leaves
    // the period without one. Equal dates pass, while 10/03/2024 to 05/03/2024 is refused.
    if (porData && inicio.isValid() && inicio > fim)
        return recusa("Data inicial MAIOR que a data final. Verifique...!");
    QVector<Mapa> mapas;
    if (ChkMapaDeFaturamento->isChecked())
        mapas << Mapa::Faturamento;
    if (ChkMapaDeEstorno->isChecked())
        mapas << Mapa::Estorno;
    if (ChkMapaDeInclusao->isChecked())
        mapas << Mapa::Inclusao;
    if (mapas.isEmpty())
        return recusa("Nenhum opção de relatório indicado. Verifique...!");
    // Asked once, and the answer serves each report of the run.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    Ampulheta ampulheta;
    // With the title "Data ref.: 03/2024" the label takes 11 characters, the next 7 are "03/2024",
    // and the result is 01/03/2024.
    const QDate mes = QDate::fromString("01/" + titulo.mid(kRotuloRef.size(), 7), "dd/MM/yyyy");
    Periodo per;
    // The dates are filled in below even for a general run, so code that gets per must look at
    // geral before it relies on them.
    per.geral = !porData;
    if (inicio.isValid())
        per.inicio = inicio;
    per.fim = fim;
    const QString textoPeriodo = TextoPeriodo(per);
    db::Connection &req = *estado().Conexao_Requerimento;

    // Every pass's rows first: no box waits while the lock is held.
    QVector<Passo> passos;
    Protecao p;
    bool ok = p([&] {
        for (Mapa m : mapas) {
            // A map without detail rows adds nothing, not even its summary. With three maps ticked
            // and one of them empty, passos gets 2 x 2 = 4 entries, each detail directly before
            // its summary.
            const Detalhes d = Detalhe(req, m, mes, per);
            if (!d.temLinhas)
                continue;
            passos.push_back({m, true, d.linhas});
            passos.push_back({m, false, Resumo(req, m, mes, per)});
        }
    });
    // Declared outside the loop so that one lock covers the whole run. Released between passes, it
    // would let another user fill the work table halfway through.
    std::unique_ptr<db::Reserva> trava;
    if (ok)
        ok = p([&] { trava = SeguraTabelaTrabalho(req, "ctrl_temporarioreq2"); });
    const Estado &e = estado();
    // Each pass reuses TEMPORARIOREQ2, so it has to be rendered before the next one writes its
    // rows. After a failure no further pass starts, but the texts of those already printed stay in
    // impressos_.
    for (int i = 0; ok && i < passos.size(); ++i) {
        const Passo &passo = passos[i];
        ok = p([&] {
            financeiro::GravaTemporarioReq2(req, passo.linhas);
            RptPrint.Reset();
            QString modelo;
            // The three templates expect different tables under indexes 1 and 2, while index 0 is
            // the work table in each. Reversal and inclusion share a detail template, and the
            // summaries of all the maps share another, so formula 1 has to tell the maps apart
            // there.
            if (passo.detalhe && passo.mapa == Mapa::Faturamento) {
                modelo = "MapaFaturamentoReq.rpt";
                RptPrint.setFormula(1, "");
                RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
                RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            } else if (passo.detalhe) {
                modelo = "MapaEstornoInclusaoReq.rpt";
                RptPrint.setFormula(1, FormulaCabecalho(passo.mapa));
                RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "REQUERIMENTO"));
                RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            } else {
                modelo = "mapaestornoinclusaocontabReq.rpt";
                RptPrint.setFormula(1, FormulaCabecalho(passo.mapa));
                RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            }
            RptPrint.setFormula(2, FormulaPorData(passo.mapa, per));
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/" + modelo);
            Conecta_Relatorio(RptPrint);
            RptPrint.setDestination(destino);
            // The number of copies matters only on the printer. An empty or non-numeric box gives
            // 0, which qMax raises to 1.
            if (destino == rpt::Relatorio::Impressora)
                RptPrint.setCopiesToPrinter(qMax(1, TxtCopias->text().toInt()));
            // Tied to the detail pass so that a map is audited once, not twice. The entry is
            // written before PrintReport, so it exists even if the rendering then fails.
            if (passo.detalhe)
                Grava_Auditoria("0", QString::number(OperacaoAuditoria(passo.mapa)), " ", " ", " ",
                                QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), textoPeriodo, "0", "N",
                                operadorAuditoria(), e.NomeExecutavel, kJanela);
            RptPrint.PrintReport();
            impressos_ << RptPrint.ultimoDocumento().texto();
        });
    }
    // Released before either closing message; otherwise the lock would be held for as long as the
    // box stays open.
    try {
        trava.reset();
    } catch (...) {
        // A lease left behind expires by itself.
    }
    // A failure while gathering, locking or printing ends here alike, so reports from earlier
    // passes may already be out.
    if (!ok) {
        caixa::MsgBox(QString::fromUtf8("Processo interrompido...!"), caixa::Critico, kDados);
        return;
    }
    caixa::MsgBox(passos.isEmpty() ? QString::fromUtf8("Nenhuma registro à ser impresso...!")
                                   : QString::fromUtf8("Final da impressão dos relatórios contábeis."),
                  caixa::Informacao, kDados);
}

// Inside an MDI area the parent is the frame, and closing that takes this form with it; otherwise
// the form closes itself.
void FrmRelatorioContabil::cmdfinalizar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmRelatorioContabil::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && !fechando_) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // A popup or a switch to another window takes the focus without the user having left the
        // field, so no check runs then.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && (o == MskDataInicial || o == MskDataFinal))
            MskData_LostFocus(static_cast<QLineEdit *>(o));
    }
    return QWidget::eventFilter(o, e);
}

// The flag keeps the focus change caused by closing from raising the invalid-date message, and
// limits the beep to the first close event.
void FrmRelatorioContabil::closeEvent(QCloseEvent *e)
{
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::mapas
