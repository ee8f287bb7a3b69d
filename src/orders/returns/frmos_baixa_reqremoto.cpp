/*
 * Prints one of two reports through a shared work table: the concluded remote requests of a month,
 * or the critiques of a period. RelCriticaOS picks which, first in Form_Load, which shows the
 * matching fields, and again in cmdImprimir_Click, which calls the matching routine. Both routines
 * follow the same path: hold the table through BloqTemporario, have it filled, point RptPrint at
 * it and print. A local Solta object lets the table go on every way out, so the hold kept in
 * trava_ never outlasts the routine.
 */
#include "orders/returns/frmos_baixa_reqremoto.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/returns/relatorio_critica.h"
#include "platform/db/reserva.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace rq {

namespace {

const char *const kTituloReqRemoto = "Controle de Dados";

// Needs two digits for day and month, four for the year and a date that exists: 31/02/2024 gives
// an invalid QDate, which Imprime_RelCriticaOS refuses.
QDate rrData(const QLineEdit *c) { return QDate::fromString(c->text().trimmed(), "dd/MM/yyyy"); }
// The input mask keeps its separators in text(), so an untouched field reads "//" and must be
// stripped before the test. A half-typed date counts as filled and is left to the validity check.
bool rrVazia(const QLineEdit *c) { return QString(c->text()).remove('/').remove('_').trimmed().isEmpty(); }

} // namespace

FrmOS_Baixa_ReqRemoto *FrmOS_Baixa_ReqRemoto::Abre(bool relCriticaOS, bool baixaColetor)
{
    auto *j = new FrmOS_Baixa_ReqRemoto;
    // Must be set before Form_Load, which chooses the visible fields by it and is not run again.
    // vvBaixaColetor is read only when the critique is printed.
    j->RelCriticaOS = relCriticaOS;
    j->vvBaixaColetor = baixaColetor;
    j->Form_Load();
    mostraJanela(j);
    return j;
}

FrmOS_Baixa_ReqRemoto::FrmOS_Baixa_ReqRemoto()
{
    setObjectName("FrmOS_Baixa_ReqRemoto");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Impressão de requerimento concluídos"));
    auto *g = new QGridLayout(this);
    Label1 = new QLabel("Data ref.:", this);
    Label1->setObjectName("Label1");
    g->addWidget(Label1, 0, 0);
    cboDataRef = new QComboBox(this);
    cboDataRef->setObjectName("cboDataRef");
    g->addWidget(cboDataRef, 0, 1, 1, 3);
    // The two date fields and their "à" take the same cells of row 0 as the combo, which spans
    // columns 1 to 3. Form_Load hides whichever set the chosen report doesn't use.
    mskPeriodo_DtInicial = new QLineEdit(this);
    mskPeriodo_DtInicial->setObjectName("mskPeriodo_DtInicial");
    mskPeriodo_DtFinal = new QLineEdit(this);
    mskPeriodo_DtFinal->setObjectName("mskPeriodo_DtFinal");
    for (QLineEdit *m : {mskPeriodo_DtInicial, mskPeriodo_DtFinal})
        m->setInputMask("99/99/9999;_");
    g->addWidget(mskPeriodo_DtInicial, 0, 1);
    g->addWidget(new QLabel(u("à"), this), 0, 2);
    g->addWidget(mskPeriodo_DtFinal, 0, 3);
    cmdImprimir = new QPushButton("&Imprimir", this);
    cmdImprimir->setObjectName("cmdImprimir");
    cmdCancelar = new QPushButton("&Cancelar", this);
    cmdCancelar->setObjectName("cmdCancelar");
    g->addWidget(cmdImprimir, 1, 2);
    g->addWidget(cmdCancelar, 1, 3);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmOS_Baixa_ReqRemoto::cmdImprimir_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmOS_Baixa_ReqRemoto::cmdCancelar_Click);
}

// Defined here and not in the header, where db::Reserva is only declared: unique_ptr needs the
// complete type to destroy it.
FrmOS_Baixa_ReqRemoto::~FrmOS_Baixa_ReqRemoto()
{
    try {
        trava_.reset();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

void FrmOS_Baixa_ReqRemoto::Form_Load()
{
    if (!RelCriticaOS) {
        mskPeriodo_DtInicial->hide();
        mskPeriodo_DtFinal->hide();
        Enche_ComboDataRef();
        return;
    }
    setWindowTitle(u("Relatório de Crítica de OS"));
    Label1->setText(u("Período:"));
    cboDataRef->hide();
    // Centred across the screen, but with only a quarter of the spare height above: 600 spare
    // pixels put it 150 below the top. Adding livre.x() and livre.y() keeps it right on a screen
    // that doesn't start at 0,0.
    if (const QScreen *s = screen()) {
        const QRect livre = s->availableGeometry();
        move(livre.x() + (livre.width() - width()) / 2, livre.y() + (livre.height() - height()) / 4);
    }
}

void FrmOS_Baixa_ReqRemoto::Enche_ComboDataRef()
{
    // Emptied first so that a second call doesn't list the months twice.
    cboDataRef->clear();
    Protecao p;
    p([&] {
        db::Connection &c = ConexaoRequerimento();
        for (const db::Row &r : c.query("SELECT DISTINCT data_ref FROM " + tabReq(c, "TempReqRemoto") +
                                        " WHERE Situacao = 'F' ORDER BY data_ref")) {
            // The stored text is year then month: "202403" is shown as "03/2024", while the raw
            // value goes along as the item's data for the query. Sorting on the raw value puts the
            // months in date order.
            const QString m = r.text("data_ref");
            cboDataRef->addItem(m.mid(4, 2) + "/" + m.left(4), m);
        }
    });
}

void FrmOS_Baixa_ReqRemoto::cmdImprimir_Click()
{
    if (RelCriticaOS) {
        Imprime_RelCriticaOS();
        return;
    }
    // The index is -1 when the list came out empty, as when no finished row exists or the query
    // failed.
    if (cboDataRef->currentIndex() < 0) {
        caixa::MsgBox(u("Escolha uma opção de referência."), caixa::Critico, kTituloReqRemoto);
        return;
    }
    Imprime_ReqConcluidos(cboDataRef->currentData().toString());
}

void FrmOS_Baixa_ReqRemoto::cmdCancelar_Click()
{
    if (QWidget *q = parentWidget(); q && q->inherits("QMdiSubWindow"))
        q->close();
    else
        close();
}

// With true, takes the table and tells whether it was obtained; callers must stop on false. With
// false, lets it go and returns true, even if nothing was held.
bool FrmOS_Baixa_ReqRemoto::BloqTemporario(bool bloquear)
{
    if (!bloquear) {
        try {
            trava_.reset();
        } catch (...) {
            // A lease left behind expires by itself.
        }
        return true;
    }
    Protecao p;
    return p([&] { trava_ = SeguraTabelaTrabalho(ConexaoRequerimento(), "ctrl_temporarioreq"); });
}

void FrmOS_Baixa_ReqRemoto::Imprime_RelCriticaOS()
{
    // Returns void, so each check below can warn and leave in one statement. Blank fields are
    // tested before invalid ones to give the clerk the more exact message.
    auto recusa = [](const QString &texto) {
        caixa::Beep();
        caixa::MsgBox(texto, caixa::Critico, kTituloReqRemoto);
    };
    if (rrVazia(mskPeriodo_DtInicial))
        return recusa(u("Período inicial em branco. Verifique!"));
    if (rrVazia(mskPeriodo_DtFinal))
        return recusa(u("Período final em branco. Verifique!"));
    const QDate inicial = rrData(mskPeriodo_DtInicial), final = rrData(mskPeriodo_DtFinal);
    if (!inicial.isValid())
        return recusa(u("Período inicial não é data válida. Verifique!"));
    if (!final.isValid())
        return recusa(u("Período final não é data válida. Verifique!"));
    // Equal dates pass, giving a period of a single day.
    if (inicial > final)
        return recusa(u("Período inicial é superior ao perído final. Verifique!"));

    Ampulheta ampulheta;
    // Asked before the table is held, so other stations don't wait on this answer; a negative
    // value leaves with nothing touched.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    if (!BloqTemporario(true))
        return;
    // Declared only after the hold was obtained, so it releases on each return from here on, the
    // one for an empty period included.
    struct Solta {
        FrmOS_Baixa_ReqRemoto *j;
        ~Solta() { j->BloqTemporario(false); }
    } solta{this};
    const bool agrupado = vvBaixaColetor;
    QString lotes;
    int n = 0;
    Protecao p;
    // Besides the count, fills lotes, which only the grouped heading uses.
    if (!p([&] { n = retorno::MontaCriticaPeriodo(ConexaoRequerimento(), inicial, final, agrupado, &lotes); }))
        return;
    if (n == 0) {
        caixa::MsgBox(u("Nenhum registro para a impressão."), caixa::Informacao, kTituloReqRemoto);
        return;
    }
    const Estado &e = estado();
    const bool impresso = p([&] {
        RptPrint.Reset();
        // Grouped, the report reads the work table alone and gets its headings by formula.
        // Otherwise it reads two tables, and their order matters: file 0 comes from the Contas
        // database, file 1 is the work table.
        if (agrupado) {
            RptPrint.setFormula(1, "vcabecrelcritica = " +
                                       retorno::LiteralFormula(u("Baixa de OS via coletor - Arquivo nº: ") + lotes));
            RptPrint.setFormula(2, "vcabecrelremoto = 'O.S On-line'");
            RptPrint.setReportFileName(e.DirExe_Requerimento + "\\requerimentoRemotoCritica.rpt");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
            Conecta_Relatorio(RptPrint);
            Define_SubRelatorioImpressao(RptPrint, "Cabec");
        } else {
            RptPrint.setReportFileName(e.DirExe_Requerimento + "\\listagemcriticaosarquivo.rpt");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
            Conecta_Relatorio(RptPrint);
        }
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    // Shown only if the whole print block succeeded.
    if (impresso)
        caixa::MsgBox(u("Término da impressão."), caixa::Informacao, kTituloReqRemoto);
}

void FrmOS_Baixa_ReqRemoto::Imprime_ReqConcluidos(const QString &anoMes)
{
    Ampulheta ampulheta;
    if (!BloqTemporario(true)) {
        caixa::MsgBox("Processo interrompido...!", caixa::Critico, kTituloReqRemoto);
        return;
    }
    struct Solta {
        FrmOS_Baixa_ReqRemoto *j;
        ~Solta() { j->BloqTemporario(false); }
    } solta{this};
    db::Connection &c = ConexaoRequerimento();
    Protecao p;
    if (!p([&] { retorno::MontaReqConcluidos(c, anoMes); }))
        return;
    const int destino = Pergunta_DestinoImpressao();
    // Declining a destination skips just the print; the final message and the emptying of the
    // table still follow.
    if (destino >= 0) {
        const Estado &e = estado();
        if (!p([&] {
                RptPrint.Reset();
                RptPrint.setReportFileName(e.DirExe_Requerimento + "\\requerimentoRemotoCritica.rpt");
                RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ"));
                for (int i = 1; i <= 7; ++i)
                    RptPrint.setDataFile(i, QString());
                Conecta_Relatorio(RptPrint);
                Define_SubRelatorioImpressao(RptPrint, "Cabec");
                RptPrint.setDestination(destino);
                RptPrint.PrintReport();
            }))
            return;
    }
    caixa::MsgBox(u("Operação concluída."), caixa::Informacao, kTituloReqRemoto);
    // Runs before solta is destroyed, so the rows are removed while the table is still held.
    p([&] { c.exec("DELETE FROM " + tabReq(c, "TEMPORARIOREQ")); });
}

} // namespace rq
