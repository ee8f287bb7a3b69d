/*
 * Lets a clerk add extra requesters to an existing request and take them off again. The opener's
 * values fill the request fields first, because the list, the additions and the removals all take
 * the request's number and reference from those boxes. Each change goes to the database before the
 * list on screen, so a failed call leaves the list and its counter as they were. The first row of
 * the list stands for the main requester, which is why the counter starts at 1 and that row cannot
 * be removed.
 */
#include "requests/misc/frmaddrequerente.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/misc/requerentes.h"
#include "requests/retornousuario.h"
#include "search/frmlocalizar_usuario.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace rq {

namespace {

// One name serves as object name, as key of the kept window and as name of the registered action;
// the openers and the lookup of an open window depend on the three being equal.
const char *kNomeAR = "frmAddRequerente";
const char *kTituloAR = "Controle de Dados";

// The member is passed by reference so that one expression creates the box, stores its pointer and
// returns it for the layout call around it.
QLineEdit *campoAR(QWidget *pai, QLineEdit *&c, const char *nome, bool soLeitura = false)
{
    c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setReadOnly(soLeitura);
    return c;
}

QPushButton *botaoAR(QWidget *pai, QPushButton *&b, const char *nome, const QString &texto)
{
    b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

} // namespace

frmAddRequerente *frmAddRequerente::instancia()
{
    return janelaMantida<frmAddRequerente>(kNomeAR, [] { return new frmAddRequerente; });
}

frmAddRequerente *frmAddRequerente::aberta() { return qobject_cast<frmAddRequerente *>(janelaAberta(kNomeAR)); }

// The window deletes itself on closing, so a pointer got from instancia() must not be kept past
// that; aberta() looks it up again instead.
frmAddRequerente::frmAddRequerente()
{
    setObjectName(kNomeAR);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Adcionar um Requerente ao Requerimento");
    auto *raiz = new QVBoxLayout(this);
    auto *topo = new QFormLayout;
    topo->addRow(u("Requerimento:"), campoAR(this, TxtNum_requerimento, "TxtNum_requerimento", true));
    topo->addRow(u("Referência:"), campoAR(this, TxtDataRef_requerimento, "TxtDataRef_requerimento", true));
    topo->addRow("Tipo:", campoAR(this, TxtTipo_Requerimento, "TxtTipo_Requerimento", true));
    raiz->addLayout(topo);
    auto *linhaLista = new QHBoxLayout;
    linhaLista->addWidget(new QLabel("Requerentes", this));
    LbnRequerentes = new QLabel("(1)", this);
    LbnRequerentes->setObjectName("LbnRequerentes");
    linhaLista->addWidget(LbnRequerentes);
    linhaLista->addStretch();
    raiz->addLayout(linhaLista);
    List_Requerintes = new QListWidget(this);
    List_Requerintes->setObjectName("List_Requerintes");
    List_Requerintes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List_Requerintes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    raiz->addWidget(List_Requerintes);
    Frame_DadosUsu = new QFrame(this);
    Frame_DadosUsu->setObjectName("Frame_DadosUsu");
    auto *dados = new QFormLayout(Frame_DadosUsu);
    auto *cod = new QHBoxLayout;
    cod->addWidget(campoAR(Frame_DadosUsu, TxtCodLig, "TxtCodLig"));
    cod->addWidget(botaoAR(Frame_DadosUsu, CmdLocalizar, "CmdLocalizar", "Localizar"));
    dados->addRow(u("Ligação:"), cod);
    dados->addRow("Requerente:", campoAR(Frame_DadosUsu, TxtRquerinte, "TxtRquerinte"));
    dados->addRow(u("Proprietário:"), campoAR(Frame_DadosUsu, TxtProp, "TxtProp", true));
    dados->addRow(u("Observação:"), campoAR(Frame_DadosUsu, TxtobservacaoReq, "TxtobservacaoReq"));
    // Added to the request's observation.
    limitaPelaColuna(TxtobservacaoReq, schema::Banco::Requerim, "REQUERIMENTO", "Observacao", u("Observação"));
    raiz->addWidget(Frame_DadosUsu);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(botaoAR(this, CmdAdd, "CmdAdd", "&Adicionar"));
    botoes->addWidget(botaoAR(this, cmdCancelar, "cmdCancelar", "&Retirar"));
    botoes->addWidget(botaoAR(this, CmdFinalizar, "CmdFinalizar", "&Fechar"));
    raiz->addLayout(botoes);
    // Nine digits at most, or none: 999,999,999 still fits a 32-bit integer, and the box can be
    // emptied again while typing.
    TxtCodLig->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,9}"), TxtCodLig));
    TxtRquerinte->setMaxLength(100);
    connect(CmdLocalizar, &QPushButton::clicked, this, &frmAddRequerente::CmdLocalizar_Click);
    connect(CmdAdd, &QPushButton::clicked, this, &frmAddRequerente::CmdAdd_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmAddRequerente::cmdCancelar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &frmAddRequerente::CmdFinalizar_Click);
    resize(640, 420);
}

// The values are read by position. One that is absent reads as an empty string, so a short list
// blanks the remaining boxes instead of failing.
void frmAddRequerente::Registra()
{
    registraAcaoValores(kNomeAR, [](const QStringList &v, QWidget *) {
        frmAddRequerente *d = instancia();
        QLineEdit *campos[] = {d->TxtNum_requerimento, d->TxtDataRef_requerimento, d->TxtTipo_Requerimento,
                               d->TxtCodLig, d->TxtRquerinte, d->TxtProp};
        for (int i = 0; i < 6; ++i)
            campos[i]->setText(v.value(i));
        // The list is rebuilt just when the main requester's code and name came along; with fewer
        // values its rows stay as they are. The boxes must be filled before this, since
        // PreencheList reads number and reference from them.
        if (v.size() >= 8) {
            d->List_Requerintes->clear();
            d->List_Requerintes->addItem(diversos::LinhaRequerente(v[6].toLongLong(), v[7], true));
            d->PreencheList();
        }
        mostraJanela(d);
    });
    // The window is looked up at the moment of the hand-back, not captured here, because it may
    // have been closed and deleted meanwhile.
    requests::RegistraRetornoUsuario(requests::Destino::AddRequerente, [] { return static_cast<QWidget *>(aberta()); },
                                     {});
}

// The first six characters are the number: "000123.032024" gives 123. A text that is no number
// gives 0.
qint32 frmAddRequerente::numero() const { return TxtNum_requerimento->text().left(6).toInt(); }

// Turns month and year round to the order the records use: "032024" gives "2024" + "03", so
// "202403". A separator between the two parts does no harm, as just both ends are taken.
QString frmAddRequerente::referencia() const
{
    const QString t = TxtDataRef_requerimento->text().trimmed();
    return t.right(4) + t.left(2);
}

void frmAddRequerente::contagem() { LbnRequerentes->setText("(" + QString::number(vQtdeRequerentes) + ")"); }

// Counting starts again from the main requester, but the rows already present are kept, so calling
// this twice without clearing the list would show the extra requesters twice. If the read fails
// the counter shows 1.
void frmAddRequerente::PreencheList()
{
    vQtdeRequerentes = 1;
    Protecao p;
    p([&] {
        const QStringList linhas = diversos::RequerentesAdicionais(ConexaoRequerimento(), numero(), referencia());
        List_Requerintes->addItems(linhas);
        vQtdeRequerentes += int(linhas.size());
    });
    contagem();
}

void frmAddRequerente::CmdLocalizar_Click()
{
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    // Shown with its key and without the debt tabs: the lists and the tab
    // stay as the last search left them.
    d->Abre("FrmAddRequerente", true, false);
}

// The checks stop at the first refusal and leave what was typed in place; the boxes are emptied
// after a successful addition alone.
void frmAddRequerente::CmdAdd_Click()
{
    auto recusa = [](const QString &texto, QLineEdit *campo) {
        caixa::Beep();
        caixa::MsgBox(texto, caixa::Critico, kTituloAR);
        campo->setFocus();
    };
    if (TxtNum_requerimento->text().trimmed().isEmpty())
        return recusa(u("Número do requerimento em branco. Verifique!!!"), TxtNum_requerimento);
    if (TxtDataRef_requerimento->text().trimmed().isEmpty())
        return recusa(u("Data de referência do requerimento em branco. Verifique!!!"), TxtDataRef_requerimento);
    // A requester without a connection is accepted and goes in with code 0.
    if (TxtCodLig->text().trimmed().isEmpty())
        TxtCodLig->setText("0");
    if (TxtRquerinte->text().trimmed().isEmpty())
        return recusa(u("Nome do requerente em branco. Verifique!!!"), TxtRquerinte);
    // The same upper-case text goes to the database, to the list and to the message, so the new
    // row looks as it will after a reload.
    const QString nome = TxtRquerinte->text().trimmed().toUpper();
    diversos::ResultadoAdicao r;
    Protecao p;
    if (!p([&] {
            r = diversos::AdicionaRequerente(ConexaoRequerimento(), numero(), referencia(),
                                             TxtCodLig->text().trimmed().toLongLong(), nome, estado().DadosOperador,
                                             TxtobservacaoReq->text());
        }))
        return;
    if (r.resultado == diversos::Adicao::Repetido) {
        caixa::Beep();
        caixa::Beep();
        caixa::MsgBox(u("Atenção!!!\nRequerente já adicionado a este Requerimento.\n\nOperação cancelada."),
                      caixa::Informacao, kTituloAR);
        return;
    }
    if (r.resultado == diversos::Adicao::Fechado)
        return;
    // The row is appended by hand instead of reading the list again, so the counter has to be
    // raised with it.
    List_Requerintes->addItem(diversos::LinhaRequerente(TxtCodLig->text().trimmed().toLongLong(), nome, false));
    ++vQtdeRequerentes;
    contagem();
    caixa::Beep();
    caixa::Beep();
    // The protocol shown is the request's number, a slash and the index the addition returned,
    // such as "000123.032024/2".
    caixa::MsgBox(u("Adicionado com sucesso!\nNome do requerente:") + nome +
                      u("\nNúmero de protocolo do requerimento: ") + TxtNum_requerimento->text().trimmed() + "/" +
                      QString::number(r.indice),
                  caixa::Informacao, kTituloAR);
    // The request's own boxes keep their values, so the next requester can be typed at once.
    for (QLineEdit *c : {TxtCodLig, TxtProp, TxtRquerinte, TxtobservacaoReq})
        c->clear();
}

// One click removes one requester: the first selected row below the main one. Further selected
// rows wait for another click.
void frmAddRequerente::cmdCancelar_Click()
{
    if (caixa::MsgBox(u("Deseja realmente retirar requerente selecinado deste requerimento?"), caixa::SimNao,
                      kTituloAR) != caixa::Yes)
        return;
    for (int i = 0; i < List_Requerintes->count(); ++i) {
        QListWidgetItem *item = List_Requerintes->item(i);
        if (!item->isSelected())
            continue;
        // Row 0 is refused by its position, not by its text; the search then goes on to the other
        // selected rows.
        if (i == 0) {
            caixa::MsgBox(u("O Requerente principal não pode ser retirado!"));
            continue;
        }
        Protecao p;
        if (!p([&] {
                diversos::RemoveRequerente(ConexaoRequerimento(), numero(), referencia(),
                                           diversos::CodigoLinhaRequerente(item->text()));
            }))
            return;
        // takeItem hands the row over to the caller, so it has to be deleted here. The loop must
        // end after it, because the rows below have moved up by one.
        delete List_Requerintes->takeItem(i);
        --vQtdeRequerentes;
        contagem();
        return;
    }
}

// Inside an MDI area the frame around the window is closed and takes the window with it; standing
// alone, the window closes itself.
void frmAddRequerente::CmdFinalizar_Click()
{
    if (auto *sub = qobject_cast<QWidget *>(parentWidget()); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

} // namespace rq
