/*
 * Takes a slip number and a reference month from the clerk and undoes that slip's write-off. The
 * update button first refuses empty boxes, then the window's DesfazBaixa picks the connection for
 * the month, reads the slip, asks the clerk's consent where the request's situation needs it, and
 * runs the undo. The situation read before the question is handed on to the undo, so a request
 * that moved meanwhile is noticed. A plain bool comes back to the button, which closes with either
 * the final reminder or the interrupted message.
 */
#include "support/writeoff/frmsuportetecnico03.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "support/convencoes.h"
#include "support/writeoff/desfaz_baixa.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTitulo03 = "Controle de Dados";

// The input mask leaves its dot and dash in text(), so an untouched box is not empty until they
// are stripped.
QString digitos03(const QLineEdit *c) { return c->text().remove(QRegularExpression("[^0-9]")); }

} // namespace

FrmSuporteTecnico03::FrmSuporteTecnico03()
{
    setObjectName("FrmSuporteTecnico03");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Desfazer o processo de baixa"));
    MskNum_Guia = new QLineEdit(this);
    MskNum_Guia->setObjectName("MskNum_Guia");
    // The mask holds 8 + 6 + 1 = 15 digits, the length LeNumeroGuia works on.
    MskNum_Guia->setInputMask("99999999.999999-9");
    MskData_Ref = new QLineEdit(this);
    MskData_Ref->setObjectName("MskData_Ref");
    InstalaMesReferencia(MskData_Ref);
    CmdAtualizar = new QPushButton(u("A&tualizar"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *campos = new QFormLayout;
    campos->addRow(u("Núm. da guia:"), MskNum_Guia);
    campos->addRow(u("Data ref. da baixa:"), MskData_Ref);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(campos);
    v->addLayout(botoes);
    // Both boxes are watched because focus on the month box also clears the slip number; the month
    // is therefore typed first.
    MskNum_Guia->installEventFilter(this);
    MskData_Ref->installEventFilter(this);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSuporteTecnico03::CmdAtualizar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico03::CmdFinalizar_Click);

    mesProcessamento_ = MesDaFerramenta(MskData_Ref, CmdAtualizar);
}

// The window deletes itself when closed, so the returned pointer must not be kept beyond that.
FrmSuporteTecnico03 *FrmSuporteTecnico03::Abre()
{
    auto *f = new FrmSuporteTecnico03;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico03::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

bool FrmSuporteTecnico03::eventFilter(QObject *o, QEvent *e)
{
    // Entering either box starts a new slip number; leaving it pads the number.
    if (e->type() == QEvent::FocusIn)
        MskNum_Guia->clear();
    else if (e->type() == QEvent::FocusOut && o == MskNum_Guia) {
        // "123" becomes twelve zeros and 123, shown as 00000000.000012-3; an empty box stays
        // empty, so the button can still tell that nothing was typed.
        const QString d = digitos03(MskNum_Guia);
        if (!d.isEmpty())
            MskNum_Guia->setText(d.rightJustified(15, '0'));
    }
    return QWidget::eventFilter(o, e);
}

bool FrmSuporteTecnico03::DesfazBaixa()
{
    const QString mes = ValorMesReferencia(MskData_Ref);
    const std::optional<NumeroGuia> g = LeNumeroGuia(digitos03(MskNum_Guia));
    if (!g || !MesReferenciaValido(mes))
        return false;
    // Declared out here because it owns the connection opened for a closed month, which `c` uses
    // until the undo returns. It stays empty for the current month, and then no copies are named.
    std::unique_ptr<db::Connection> comCopias;
    db::Connection *c = ConexaoDoMes(mes, mesProcessamento_, true, comCopias);
    if (!c)
        return false;
    std::optional<CopiasFechamento> copias;
    if (comCopias)
        copias = NomesCopias(mes);
    Baixa b = Baixa::Desfeita;
    int situacao = -1;
    Protecao p;
    if (!p([&] { b = ExaminaBaixa(*c, *g, situacao); }))
        return false;
    // Any result other than a wrong check digit is worded as a slip not found.
    auto recusa = [](Baixa b) {
        caixa::Beep();
        caixa::MsgBox(b == Baixa::DigitoErrado ? u("Dígito da guia incorreto. Verifique...!")
                                               : u("Guia não encontrada. Verifique...!"),
                      caixa::Critico, kTitulo03);
    };
    if (b != Baixa::Desfeita) {
        recusa(b);
        return false;
    }
    // Asked between the reading and the undo, so nothing has been written if the clerk says no.
    const QString pergunta = PerguntaDesfazBaixa(situacao);
    if (!pergunta.isEmpty() && caixa::MsgBox(pergunta, caixa::SimNao, kTitulo03) != caixa::Yes)
        return false;
    // "032024" becomes "03/2024" for the audit.
    const QString mostrado = mes.left(2) + "/" + mes.mid(2);
    Ampulheta a;
    qint64 servico = 0;
    // The namespace is spelled out because the member function of the same name would hide the
    // free one.
    if (!p([&] { b = rq::suporte::DesfazBaixa(*c, *g, copias, situacao, mostrado, objectName(), &servico); }))
        return false;
    // The undo looks at the slip again, so it can refuse one that passed the first reading.
    // SituacaoMudou gets no box here, just the interrupted message of the button.
    if (b == Baixa::NaoAchada || b == Baixa::DigitoErrado)
        recusa(b);
    if (b == Baixa::ServicoAusente) {
        caixa::Beep();
        // The service code is padded to four digits: 37 shows as 0037.
        caixa::MsgBox(u("O serviço ") + QString("%1").arg(servico, 4, 10, QChar('0')) +
                          u(" da guia não está mais cadastrado: a baixa não pode ser desfeita sem ele. Verifique...!"),
                      caixa::Critico, kTitulo03);
    }
    return b == Baixa::Desfeita;
}

void FrmSuporteTecnico03::CmdAtualizar_Click()
{
    if (ValorMesReferencia(MskData_Ref).isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar a data ref. da baixa. Verifique...!"), caixa::Informacao, kTitulo03);
        MskData_Ref->setFocus();
        return;
    }
    if (digitos03(MskNum_Guia).isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar o número da guia. Verifique...!"), caixa::Informacao, kTitulo03);
        MskNum_Guia->setFocus();
        return;
    }
    // A refusal may already have shown its own box; the interrupted message then follows it.
    const bool feito = DesfazBaixa();
    caixa::Beep();
    if (!feito) {
        caixa::MsgBox(u("Processo interrompido...!"), caixa::Informacao, kTitulo03);
        return;
    }
    caixa::MsgBox(u("Final de atualização.") + "\n\n" +
                      u("ATENÇÃO...! É muito importante que seja emitido um novo BDA e enviado à contabilidade, caso "
                        "não seja emitido ocorrerá diferença no 'Contas a Receber'."),
                  caixa::Informacao, kTitulo03);
}

void FrmSuporteTecnico03::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

} // namespace rq::suporte
