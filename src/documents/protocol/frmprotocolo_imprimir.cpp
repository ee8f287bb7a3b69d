/*
 * Builds a dialog that chooses a layout and a period, then prints the protocols of that period.
 * CmdImprimir_Click runs the routine of the checked option. The two dated routines check their
 * boxes and turn them into a PeriodoListagem, and the general one takes the period without ends.
 * imprimeSeHa counts the rows of that period first, and Imprimir_Protocolo then asks for a
 * destination and fills RptPrint from the same period. vImpresso_ carries the outcome back to the
 * click handler, which audits the listing and chooses the closing message by it.
 */
#include "documents/protocol/frmprotocolo_imprimir.h"
#include "documents/protocol/protocolo.h"

#include "common/utf8.h"
#include "common/validacao.h"
#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rq::documentos {

namespace {

const QString kDadosLst = QString::fromUtf8("Controle de Dados");

// A month box ("mmyyyy") as the first day of its month.
QDate mesDe(const QLineEdit *c) { return QDate::fromString("01" + Somente_Numeros(c->text()), "ddMMyyyy"); }
// A day box, padded with zeros on the left to eight digits.
QDate diaDe(const QLineEdit *c) { return QDate::fromString(Somente_Numeros(c->text()).rightJustified(8, '0'), "ddMMyyyy"); }

// The mask limits which keys are accepted but does not force the box to be filled. It can still be
// left half typed, so its text must pass through mesDe or diaDe and a validity check before use.
QLineEdit *caixaMascara(QWidget *pai, const char *nome, const char *mascara)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setInputMask(mascara);
    c->setMaximumWidth(100);
    return c;
}

// Radio buttons exclude one another within the same parent. Passing the group box as `pai` is what
// keeps the layout choice independent of the period choice.
QRadioButton *opcao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *o = new QRadioButton(texto, pai);
    o->setObjectName(nome);
    return o;
}

// Returns void, so the period routines can show the message and leave in one statement; vImpresso_
// then stays false.
void recusa(const char *texto)
{
    caixa::Beep();
    caixa::MsgBox(u(texto), caixa::Informacao, kDadosLst);
}

} // namespace

FrmProtocolo_Imprimir::FrmProtocolo_Imprimir()
{
    setObjectName("FrmProtocolo_Imprimir");
    setWindowTitle(u(" Listagem dos protocolos"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *tipos = new QGroupBox(u(" Tipos "), this);
    OptResumida = opcao(tipos, "OptResumida", u("Resumida"));
    OptCompleta = opcao(tipos, "OptCompleta", u("Completa"));
    auto *lt = new QHBoxLayout(tipos);
    lt->addWidget(OptResumida);
    lt->addWidget(OptCompleta);
    OptResumida->setChecked(true);

    auto *opcoes = new QGroupBox(u(" Opções "), this);
    OptGeral = opcao(opcoes, "OptGeral", u("Geral"));
    OptData_ref = opcao(opcoes, "OptData_ref", u("Por data referência:"));
    OptData_Recebimento = opcao(opcoes, "OptData_Recebimento", u("Por data recebimento:"));
    mskdata_ref_Inic = caixaMascara(opcoes, "mskdata_ref_Inic", "99/9999;_");
    mskdata_ref_final = caixaMascara(opcoes, "mskdata_ref_final", "99/9999;_");
    MskData_Recebimento_Inic = caixaMascara(opcoes, "MskData_Recebimento_Inic", "99/99/9999;_");
    MskData_Recebimento_Final = caixaMascara(opcoes, "MskData_Recebimento_Final", "99/99/9999;_");
    auto *lo = new QGridLayout(opcoes);
    lo->addWidget(OptGeral, 0, 0);
    lo->addWidget(OptData_ref, 1, 0);
    lo->addWidget(mskdata_ref_Inic, 1, 1);
    lo->addWidget(mskdata_ref_final, 1, 2);
    lo->addWidget(OptData_Recebimento, 2, 0);
    lo->addWidget(MskData_Recebimento_Inic, 2, 1);
    lo->addWidget(MskData_Recebimento_Final, 2, 2);
    OptGeral->setChecked(true);

    CmdImprimir = new QPushButton(u("I&mprimir"), this);
    CmdImprimir->setObjectName("CmdImprimir");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmProtocolo_Imprimir::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmProtocolo_Imprimir::CmdFinalizar_Click);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(CmdImprimir);
    botoes->addWidget(CmdFinalizar);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(tipos);
    tudo->addWidget(opcoes);
    tudo->addLayout(botoes);

    // Typing in a month box chooses the month range and empties the days,
    // and the other way round.
    for (QLineEdit *m : {mskdata_ref_Inic, mskdata_ref_final})
        connect(m, &QLineEdit::textEdited, this, [this] {
            // textEdited fires for the user's typing, not for clear() or setText(). With
            // textChanged, emptying a filled day box here would run the other handler, which would
            // choose the day option and wipe the month being typed.
            OptData_ref->setChecked(true);
            MskData_Recebimento_Inic->clear();
            MskData_Recebimento_Final->clear();
        });
    for (QLineEdit *d : {MskData_Recebimento_Inic, MskData_Recebimento_Final})
        connect(d, &QLineEdit::textEdited, this, [this] {
            OptData_Recebimento->setChecked(true);
            mskdata_ref_Inic->clear();
            mskdata_ref_final->clear();
        });
    // The filter also catches a box left half typed. QLineEdit does not emit editingFinished while
    // its input mask is unsatisfied, so that signal would miss such a box.
    for (QLineEdit *c : {mskdata_ref_Inic, mskdata_ref_final, MskData_Recebimento_Inic, MskData_Recebimento_Final})
        c->installEventFilter(this);
}

bool FrmProtocolo_Imprimir::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Switching to another window or opening a popup menu is not leaving the box, so a date
        // still being typed is not refused then.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            if (o == mskdata_ref_Inic || o == mskdata_ref_final)
                Mes_LostFocus(static_cast<QLineEdit *>(o));
            else if (o == MskData_Recebimento_Inic || o == MskData_Recebimento_Final)
                Dia_LostFocus(static_cast<QLineEdit *>(o));
        }
    }
    // The event is passed on, so the line edit still does its own focus-out work.
    return QWidget::eventFilter(o, e);
}

void FrmProtocolo_Imprimir::Mes_LostFocus(QLineEdit *c)
{
    // An empty box is accepted, because a range may lack its start. The month needs both digits:
    // 032024 becomes 01032024 and is valid, while 32024 becomes 0132024, whose month would be 32,
    // and is refused.
    if (Somente_Numeros(c->text()).isEmpty() || mesDe(c).isValid())
        return;
    caixa::Beep();
    caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kDadosLst);
    c->clear();
}

void FrmProtocolo_Imprimir::Dia_LostFocus(QLineEdit *c)
{
    // Emptiness is tested before diaDe, which would pad an empty box to 00000000 and have it
    // refused as an invalid date.
    const QString d = Somente_Numeros(c->text());
    if (d.isEmpty())
        return;
    const QDate dia = diaDe(c);
    if (dia.isValid()) {
        // Shows the date as it was understood: the digits 1032024 are padded to 01032024 and shown
        // as 01/03/2024. A two-digit year does not pass, since 010324 becomes 00010324 and there
        // is no day 00.
        c->setText(dia.toString("dd/MM/yyyy"));
        return;
    }
    caixa::Beep();
    caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kDadosLst);
    c->clear();
}

void FrmProtocolo_Imprimir::CmdImprimir_Click()
{
    // Cleared on each click, so an earlier listing does not count for a run that stops at a
    // refusal, an empty period, the destination question or an error.
    vImpresso_ = false;
    {
        // The inner block ends this object's life before the closing message is shown.
        Ampulheta a;
        // The three options share one parent and exclude one another, so at most one of these
        // routines runs.
        if (OptGeral->isChecked())
            Imprime_Geral();
        if (OptData_ref->isChecked())
            Imprime_Data_ref();
        if (OptData_Recebimento->isChecked())
            Imprime_Data_Recebimento();
    }
    if (vImpresso_) {
        const Estado &e = estado();
        Grava_Auditoria("0", "317", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), " ",
                        "0", "N", e.DadosOperador.left(10), e.NomeExecutavel, objectName());
        caixa::MsgBox(u("Término da impressão."), caixa::Informacao, kDadosLst);
    } else {
        caixa::MsgBox(u("Nenhum registro para a impressão...!"), caixa::Informacao, kDadosLst);
    }
    show();
    CmdImprimir->setFocus();
}

void FrmProtocolo_Imprimir::CmdFinalizar_Click() { close(); }

void FrmProtocolo_Imprimir::imprimeSeHa(const PeriodoListagem &p)
{
    int total = 0;
    Protecao prot;
    // A false result means the count did not complete, so `total` must not be taken as an empty
    // period's zero.
    if (!prot([&] { total = ContaProtocolos(*estado().Conexao_Requerimento, p); }))
        return;
    // An empty period stops here, before the clerk is asked for a destination.
    if (total < 1)
        return;
    Imprimir_Protocolo(p);
}

void FrmProtocolo_Imprimir::Imprime_Geral() { imprimeSeHa(PeriodoGeral()); }

void FrmProtocolo_Imprimir::Imprime_Data_ref()
{
    const bool temIni = !Somente_Numeros(mskdata_ref_Inic->text()).isEmpty(), temFim = !Somente_Numeros(mskdata_ref_final->text()).isEmpty();
    if (!temIni && !temFim)
        return recusa("É necessário informar a data de referência. Verifique...!");
    // The end is required but the start is not: a lone end of 03/2024 lists everything received up
    // to the end of March 2024.
    if (!temFim)
        return recusa("É necessário informar a data de referência final. Verifique...!");
    // Without a start, `mi` stays a null date, which PeriodoReferencia reads as no lower end. The
    // validity check below must therefore look at `mi` only when something was typed.
    const QDate mi = temIni ? mesDe(mskdata_ref_Inic) : QDate(), mf = mesDe(mskdata_ref_final);
    // A box left half typed is no month.
    if ((temIni && !mi.isValid()) || !mf.isValid())
        return recusa("Data inválida...!");
    // Equal months pass: 03/2024 to 03/2024 lists that one month.
    if (temIni && mi > mf)
        return recusa("A data de referência inicial não pode ser maior que a final. Verifique...!");
    imprimeSeHa(PeriodoReferencia(mi, mf));
}

void FrmProtocolo_Imprimir::Imprime_Data_Recebimento()
{
    const bool temIni = !Somente_Numeros(MskData_Recebimento_Inic->text()).isEmpty(),
               temFim = !Somente_Numeros(MskData_Recebimento_Final->text()).isEmpty();
    if (!temIni && !temFim)
        return recusa("É necessário informar a data de recebimento. Verifique...!");
    if (!temFim)
        return recusa("É necessário informar a data de recebimento final. Verifique...!");
    // The boxes are parsed again here, with the same padding as in Dia_LostFocus, so the result
    // does not depend on that handler having rewritten them.
    const QDate di = temIni ? diaDe(MskData_Recebimento_Inic) : QDate(), df = diaDe(MskData_Recebimento_Final);
    if ((temIni && !di.isValid()) || !df.isValid())
        return recusa("Data inválida...!");
    if (temIni && di > df)
        return recusa("A data de recebimento inicial não pode ser maior que a final. Verifique...!");
    imprimeSeHa(PeriodoRecebimento(di, df));
}

void FrmProtocolo_Imprimir::Imprimir_Protocolo(const PeriodoListagem &p)
{
    // Asked before RptPrint is touched. A negative answer leaves vImpresso_ false, so nothing is
    // audited.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    const Estado &e = estado();
    Protecao prot;
    // Audited only once the listing reached the engine.
    vImpresso_ = prot([&] {
        // RptPrint belongs to the window and is used again by later clicks, so it is reset before
        // the new listing's settings go in.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento +
                                   (OptResumida->isChecked() ? "/CadProtocolo.rpt" : "/cadprotocolocompleta.rpt"));
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "PROTOCOLO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        // The formula carries the period's caption, while the selection below restricts the rows.
        // Both come from the period that was counted, so the heading and the contents agree.
        RptPrint.setFormula(0, p.formulaPeriodo);
        RptPrint.setSelectionFormula(p.selecao);
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

} // namespace rq::documentos
