/*
 * Lets the clerk choose a date range and prints the technical-data changes found in it as a
 * report. A click on print first counts the changes with nothing held, then asks for the
 * destination, and only then takes two reservations, fills the work tables and prints. The
 * reservations live in req2_ and req3_, and Fecha_Tab drops them at the end of each attempt and
 * again in the destructor. What fails during the held stretch is told once they are released, and
 * the answer may start another attempt.
 */
#include "orders/supervision/frmimprimedadostecnicos.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/supervision/dados_tecnicos.h"
#include "platform/db/reserva.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rq::supervisao {

namespace {

QDate dataDT(const QLineEdit *c)
{
    // A box left blank or half filled gives an invalid QDate, so callers test isValid() before
    // using the result.
    return QDate::fromString(c->text().trimmed(), "dd/MM/yyyy");
}

} // namespace

FrmImprimeDadosTecnicos *FrmImprimeDadosTecnicos::Abre()
{
    auto *j = new FrmImprimeDadosTecnicos;
    mostraJanela(j);
    return j;
}

FrmImprimeDadosTecnicos::FrmImprimeDadosTecnicos()
{
    setObjectName("FrmImprimeDadosTecnicos");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Imprime dados Técnicos"));
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(u("Imprime alterações efetuadas nos dados técnicos"), this), 0, 0, 1, 4);
    g->addWidget(new QLabel("Data ref.:", this), 1, 0);
    mskPeriodo_DtInicial = new QLineEdit(this);
    mskPeriodo_DtInicial->setObjectName("mskPeriodo_DtInicial");
    mskPeriodo_DtInicial->setInputMask("99/99/9999;_");
    g->addWidget(mskPeriodo_DtInicial, 1, 1);
    g->addWidget(new QLabel(u("à"), this), 1, 2);
    mskPeriodo_DtFinal = new QLineEdit(this);
    mskPeriodo_DtFinal->setObjectName("mskPeriodo_DtFinal");
    mskPeriodo_DtFinal->setInputMask("99/99/9999;_");
    g->addWidget(mskPeriodo_DtFinal, 1, 3);
    CmdImprimir = new QPushButton("&Imprimir", this);
    CmdImprimir->setObjectName("CmdImprimir");
    CmdFinalizar = new QPushButton("&Finalizar", this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    g->addWidget(CmdImprimir, 2, 2);
    g->addWidget(CmdFinalizar, 2, 3);
    const QDate hoje = QDate::currentDate();
    // The period opens on the first of the current month up to today: on 17/03/2024 it reads
    // 01/03/2024 to 17/03/2024.
    mskPeriodo_DtInicial->setText(QDate(hoje.year(), hoje.month(), 1).toString("dd/MM/yyyy"));
    mskPeriodo_DtFinal->setText(hoje.toString("dd/MM/yyyy"));
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmImprimeDadosTecnicos::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, [this] {
        if (QWidget *q = parentWidget(); q && q->inherits("QMdiSubWindow"))
            q->close();
        else
            close();
    });
    for (QLineEdit *c : {mskPeriodo_DtInicial, mskPeriodo_DtFinal})
        ConfereAoSair(c, [this, c] { confereData(c); });
}

FrmImprimeDadosTecnicos::~FrmImprimeDadosTecnicos() { Fecha_Tab(); }

void FrmImprimeDadosTecnicos::confereData(QLineEdit *caixa)
{
    const QString t = caixa->text();
    // An untouched box still holds the mask's slashes; with them removed nothing is left, and a
    // blank date may be left without complaint.
    if (QString(t).remove('/').remove('_').trimmed().isEmpty())
        return;
    const QDate d = dataDT(caixa);
    QString erro;
    if (!d.isValid())
        erro = u("Data inválida...!");
    else if (d > QDate::currentDate())
        erro = "Data maior que atual...!";
    if (erro.isEmpty())
        return;
    caixa::Beep();
    caixa::MsgBox(erro, caixa::Critico, "Controle de Dados");
    // Emptying the box also lets the clerk leave it afterwards, since a blank date passes the test
    // above.
    caixa->clear();
    caixa->setFocus();
}

bool FrmImprimeDadosTecnicos::BloqTemporarioReq2(bool vvBloquear)
{
    // The reservation lasts as long as the pointer does, so releasing is a reset, harmless when
    // nothing is held.
    if (!vvBloquear) {
        req2_.reset();
        return true;
    }
    Protecao p;
    return p([&] { req2_ = SeguraTabelaTrabalho(ConexaoRequerimento(), "ctrl_temporarioreq2"); });
}

bool FrmImprimeDadosTecnicos::BloqTemporarioReq3(bool vvBloquear)
{
    if (!vvBloquear) {
        req3_.reset();
        return true;
    }
    Protecao p;
    return p([&] { req3_ = SeguraTabelaTrabalho(ConexaoRequerimento(), "ctrl_temporarioreq3"); });
}

void FrmImprimeDadosTecnicos::Fecha_Tab()
{
    try {
        req2_.reset();
        req3_.reset();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

// Ask first, hold after: the empty-period box and the printer question
// come before the lock rows are taken, and a failure met while they are
// held is told after their release, so no box waits on the clerk while
// every other workstation's print of these work tables is refused.
void FrmImprimeDadosTecnicos::CmdImprimir_Click()
{
    const QDate inicio = dataDT(mskPeriodo_DtInicial), fim = dataDT(mskPeriodo_DtFinal);
    const auto nenhum = [] { caixa::MsgBox("Nenhum registro encontrado. Verifique!", caixa::Informacao, "Controle de dados"); };
    int n = 0;
    Protecao p;
    // With an invalid date the count is skipped and n stays 0, so the clerk gets the same box as
    // for an empty period. A failed count returns without that box.
    if (inicio.isValid() && fim.isValid() && !p([&] { n = ContaDadosTecnicos(ConexaoRequerimento(), inicio, fim); }))
        return;
    if (n == 0)
        return nenhum();
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    int resposta = 0, contador = 0;
    for (;;) {
        // Declared outside the inner block so that it outlives Solta: by the time relata speaks,
        // both reservations are gone.
        ErrosAdiados adiados;
        bool ok = false;
        {
            // The work tables are touched only with both lock rows held.
            struct Solta {
                // Releases on every way out of the block, including when only the first
                // reservation was obtained.
                FrmImprimeDadosTecnicos *j;
                ~Solta() { j->Fecha_Tab(); }
            } solta{this};
            Protecao q;
            // The && chain fills the tables only after both reservations succeed, and n is
            // replaced by what the fill really produced.
            ok = BloqTemporarioReq2(true) && BloqTemporarioReq3(true) &&
                 q([&] { n = PreparaDadosTecnicos(ConexaoRequerimento(), inicio, fim); });
            // Printing stays inside the hold because the report reads the work tables just filled.
            if (ok && n > 0)
                q([&] { imprime(destino); });
        }
        // A true result means another round. resposta and contador are declared before the loop so
        // that they carry over from one round to the next.
        if (adiados.relata(resposta, contador))
            continue;
        // The first count was made without a hold, so the fill can still come out at 0 after a
        // positive count.
        if (ok && n == 0)
            nenhum();
        return;
    }
}

void FrmImprimeDadosTecnicos::imprime(int destino)
{
    const Estado &e = estado();
    // The same report object serves every click, so it is reset before the file, tables,
    // connection and destination are set. PrintReport comes last because it works from all of
    // them.
    RptPrint.Reset();
    RptPrint.setReportFileName(e.DirExe_Requerimento + "\\RelatorioDadosTecnicos.rpt");
    RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
    RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ3"));
    Conecta_Relatorio(RptPrint);
    RptPrint.setDestination(destino);
    RptPrint.PrintReport();
}

} // namespace rq::supervisao
