/*
 * Maintains work teams in one window that lists, saves, deletes and prints them. Enche_Listas
 * fills the boxes, and picking a team line leads through mostra, which keeps the row it read in
 * lida_ and its code in codMostrada_. Saving, changing the responsible and deleting hand that data
 * back to the database functions, which can report that another workstation changed the team;
 * avisaAlterada then shows it afresh. The caption of cmdinserir is the window's mode: new team,
 * change, or change of the responsible only. Going back to the name box empties everything through
 * Limpa_Tela and starts over.
 */
#include "registers/frmcadequipeos.h"
#include "registers/cadastros.h"
#include "registers/equipes.h"
#include "registers/focos.h"

#include "common/limites.h"
#include "common/caixa.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace rq {

using namespace cadastros;

namespace {

const QString kNomeEquipe = "FrmCadEquipeOS";
// These captions are also compared in cmdinserir_Click to decide what a click does, so a button
// text must be set from the constants and not from a literal.
const QString kInserir = "&Inserir", kAlterar = "&Alterar";
const QString kAlterarResponsavel = QString::fromUtf8("&Alterar Responsável");

// The connection is fetched from the process state at every use. It must be set before the window
// is built, because the constructor already reads the lists through it.
db::Connection &reqEquipe() { return *estado().Conexao_Requerimento; }

// Each line shows text and code, and the code is also stored as item data, which is what the saves
// read. The index goes back to -1 because QComboBox selects the first line added to an empty box
// by itself.
void enche(QComboBox *c, const QVector<Item> &itens)
{
    c->clear();
    for (const Item &i : itens)
        c->addItem(linhaComCodigo(i.texto, i.codigo, 5), i.codigo);
    c->setCurrentIndex(-1);
}

} // namespace

FrmCadEquipeOS *FrmCadEquipeOS::aberta() { return qobject_cast<FrmCadEquipeOS *>(janelaAberta("FrmCadEquipeOS")); }

FrmCadEquipeOS *FrmCadEquipeOS::Abre()
{
    // Kept by the registry, which forgets it as soon as its frame closes.
    QPointer<FrmCadEquipeOS> j = janelaMantida<FrmCadEquipeOS>("FrmCadEquipeOS", [] { return new FrmCadEquipeOS; });
    mostraJanela(j);
    focaCom(j->Cmbnomequipe, j->focoNome_, [j] { j->Cmbnomequipe_GotFocus(); });
    return j;
}

FrmCadEquipeOS::FrmCadEquipeOS()
{
    setObjectName(kNomeEquipe);
    setWindowTitle(u("Cadastro de equipe"));
    // Closing destroys the window, so a pointer to it kept elsewhere has to be a guarded one, as
    // in Abre.
    setAttribute(Qt::WA_DeleteOnClose);
    Cmbnomequipe = new search::ComboSimples("Cmbnomequipe", this);
    // A picked line is the name, 100 blanks and the five-digit code; the
    // name is stored cut to 35 (descricao35).
    limitaTextoLivre(Cmbnomequipe->caixa(), 35 + 100 + 5);
    Cmbliderequipe = new QComboBox(this);
    Cmbliderequipe->setObjectName("Cmbliderequipe");
    Cmbliderequipe->setFont(search::FonteLinhas());
    // The code lies beyond the visible width: the box does not grow to it.
    Cmbliderequipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Cmbliderequipe->setMinimumContentsLength(40);
    Lstmembrosequipe = new QListWidget(this);
    Lstmembrosequipe->setObjectName("Lstmembrosequipe");
    Lstmembrosequipe->setFont(search::FonteLinhas());
    // In this mode each click toggles one line and leaves the others as they are, so members are
    // gathered without holding a key.
    Lstmembrosequipe->setSelectionMode(QAbstractItemView::MultiSelection);
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName("cmbSituacao");
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        return b;
    };
    cmdinserir = botao("cmdinserir", kInserir);
    cmdExcluir = botao("cmdExcluir", "&Excluir");
    CmdImprimir = botao("CmdImprimir", "I&mprimir");
    cmdSair = botao("cmdSair", "&Sair");

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(u("Descrição da equipe:"), this), 0, 0, Qt::AlignTop);
    g->addWidget(Cmbnomequipe, 0, 1);
    g->addWidget(new QLabel(u("Responsável técnico:"), this), 1, 0);
    g->addWidget(Cmbliderequipe, 1, 1);
    g->addWidget(new QLabel(u("Membros:"), this), 2, 0, Qt::AlignTop);
    g->addWidget(Lstmembrosequipe, 2, 1);
    g->addWidget(new QLabel(u("Situação:"), this), 3, 0);
    g->addWidget(cmbSituacao, 3, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {cmdinserir, cmdExcluir, CmdImprimir, cmdSair})
        botoes->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addLayout(g, 1);
    l->addLayout(botoes);
    resize(600, 480);

    // The observer is kept in focoNome_ because Abre and recomeca pass it along when they put the
    // focus on this box themselves.
    focoNome_ = Focos::observa(Cmbnomequipe, [this] { Cmbnomequipe_GotFocus(); });
    // The signal also comes when a selection is removed; the index test lets only a real pick load
    // a team.
    connect(Cmbnomequipe->lista(), &QListWidget::itemSelectionChanged, this, [this] {
        if (Cmbnomequipe->currentIndex() >= 0)
            Cmbnomequipe_Click();
    });
    connect(cmdinserir, &QPushButton::clicked, this, &FrmCadEquipeOS::cmdinserir_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmCadEquipeOS::cmdExcluir_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCadEquipeOS::CmdImprimir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCadEquipeOS::cmdSair_Click);
    enterNosBotoes(this);
    // Deleting stays off until mostra has a team on screen. The lists are filled last, when all
    // the controls they touch exist.
    cmdExcluir->setEnabled(false);
    Enche_Listas();
}

// Both queries finish before a control is touched, so a failed read leaves the old lines in place
// instead of half-filled boxes.
void FrmCadEquipeOS::Enche_Listas()
{
    QVector<Item> membros, equipes;
    Protecao p;
    if (!p([&] {
            membros = MembrosAtivos(reqEquipe());
            equipes = Equipes(reqEquipe());
        }))
        return;
    enche(Cmbliderequipe, membros);
    Lstmembrosequipe->clear();
    for (const Item &i : membros) {
        auto *it = new QListWidgetItem(linhaComCodigo(i.texto, i.codigo, 5), Lstmembrosequipe);
        it->setData(Qt::UserRole, i.codigo);
    }
    // Without the block, clearing and refilling the list could raise itemSelectionChanged and load
    // a team in the middle of the refill.
    Cmbnomequipe->lista()->blockSignals(true);
    Cmbnomequipe->clear();
    for (const Item &i : equipes)
        Cmbnomequipe->addItem(linhaComCodigo(i.texto, i.codigo, 5));
    Cmbnomequipe->lista()->blockSignals(false);
    Cmbnomequipe->setText({});
    cmbSituacao->clear();
    cmbSituacao->addItems({"ATIVO", "CANCELADO"});
    cmbSituacao->setCurrentIndex(-1);
}

// Puts the window back into the mode for a new team. Dropping codMostrada_ and lida_ keeps a later
// save or deletion from using the rows of the team shown before. The final refill also puts the
// active members back into the responsible box, which mostra may have filled with supervisors.
void FrmCadEquipeOS::Limpa_Tela()
{
    Cmbnomequipe->lista()->blockSignals(true);
    Cmbnomequipe->lista()->setCurrentRow(-1);
    Cmbnomequipe->lista()->blockSignals(false);
    Cmbliderequipe->setCurrentIndex(-1);
    cmbSituacao->setCurrentIndex(-1);
    cmdinserir->setText(kInserir);
    cmdExcluir->setEnabled(false);
    Lstmembrosequipe->setEnabled(true);
    Lstmembrosequipe->clearSelection();
    codMostrada_ = 0;
    lida_.reset();
    Enche_Listas();
}

void FrmCadEquipeOS::recomeca()
{
    focaCom(Cmbnomequipe, focoNome_, [this] { Limpa_Tela(); });
}

void FrmCadEquipeOS::Cmbnomequipe_GotFocus() { Limpa_Tela(); }

void FrmCadEquipeOS::Cmbnomequipe_Click()
{
    if (Cmbnomequipe->text().isEmpty())
        return;
    // Only a pick by the clerk passes true and may ask for another responsible; the reloads in
    // trocaResponsavel and avisaAlterada pass false, so the question is not put again.
    mostra(true);
    Envia_Tecla(36);
}

// Shows the team of the box's last five characters; with an inactive or
// suspended responsible, asks for another one when told to.
void FrmCadEquipeOS::mostra(bool pedeResponsavel)
{
    Lstmembrosequipe->clearSelection();
    // The code is read from the end of the line: one ending in 00042 gives 42. A negative result
    // means there is no code there, and nothing is loaded.
    const qint64 codigo = codigoDaLinha(Cmbnomequipe->text(), 5);
    if (codigo < 0)
        return;
    std::optional<Equipe> e;
    Protecao p;
    if (!p([&] { e = LeEquipe(reqEquipe(), qint32(codigo)); }) || !e)
        return;
    // Set before the responsible's situation is looked at, since changing the responsible and
    // deleting need the stored row also when the rest of the team is not shown.
    codMostrada_ = e->codigo;
    lida_ = e;
    // With situation "A" the whole team is shown for editing. With "I" or "S" only a change of
    // responsible or a deletion is offered, and only if the caller allows the question; otherwise
    // the controls stay as they were.
    if (e->situacaoResponsavel == "A") {
        int i = Cmbliderequipe->findData(e->responsavel);
        // The responsible may have no line in the box, for instance while it holds supervisors. A
        // line is then added at the end, and its index is count() - 1: the eleventh line has index
        // 10.
        if (i < 0) {
            Cmbliderequipe->addItem(linhaComCodigo(e->nomeResponsavel, e->responsavel, 5), e->responsavel);
            i = Cmbliderequipe->count() - 1;
        }
        Cmbliderequipe->setCurrentIndex(i);
        cmbSituacao->setCurrentIndex(e->situacao == "A" ? 0 : 1);
        Lstmembrosequipe->setEnabled(true);
        for (int k = 0; k < Lstmembrosequipe->count(); ++k)
            if (e->membros.contains(Lstmembrosequipe->item(k)->data(Qt::UserRole).toInt()))
                Lstmembrosequipe->item(k)->setSelected(true);
        cmdinserir->setText(kAlterar);
        cmdExcluir->setEnabled(true);
    } else if ((e->situacaoResponsavel == "I" || e->situacaoResponsavel == "S") && pedeResponsavel) {
        caixa::MsgBox(u("Responsável ") + e->nomeResponsavel +
                          u(" esta inativo(a) ou suspenso(a)...\rFavor escolha outro membro!"),
                      caixa::Critico, u("Atenção"));
        // Members cannot be edited until the team has an active responsible; trocaResponsavel
        // unlocks the list again.
        Lstmembrosequipe->setEnabled(false);
        QVector<Item> s;
        // The result is not tested: after a failed read the box ends up empty with index -1, and
        // trocaResponsavel refuses to go on without a choice.
        p([&] { s = SupervisoresAtivos(reqEquipe()); });
        enche(Cmbliderequipe, s);
        Cmbliderequipe->setFocus();
        cmdinserir->setText(kAlterarResponsavel);
        cmdExcluir->setEnabled(true);
    }
}

// The codes come in the order of the lines, not of the clicks, and are taken from the item data
// rather than cut out of the text.
QVector<qint32> FrmCadEquipeOS::membrosEscolhidos() const
{
    QVector<qint32> out;
    for (int k = 0; k < Lstmembrosequipe->count(); ++k)
        if (Lstmembrosequipe->item(k)->isSelected())
            out << Lstmembrosequipe->item(k)->data(Qt::UserRole).toInt();
    return out;
}

// Stops at the first missing entry, tells the clerk and moves the focus there. The situation is
// not checked, because cmdinserir_Click has a value for an empty choice.
bool FrmCadEquipeOS::Valida_Equipe()
{
    auto falha = [](const QString &texto, int estilo, QWidget *foco) {
        caixa::MsgBox(texto, estilo, "Controle de dados");
        foco->setFocus();
        return false;
    };
    if (Cmbnomequipe->text().isEmpty())
        return falha(u("Digite o nome da equipe!"), caixa::Informacao, Cmbnomequipe);
    if (Cmbliderequipe->currentIndex() < 0)
        return falha(u("Selecione o responsável pela equipe!"), caixa::Critico, Cmbliderequipe);
    if (membrosEscolhidos().isEmpty())
        return falha(u("Selecione os membros para a equipe!"), caixa::Critico, Lstmembrosequipe);
    return true;
}

void FrmCadEquipeOS::cmdinserir_Click()
{
    // This mode has to branch off before Valida_Equipe: mostra has cleared and locked the member
    // list, so the check for chosen members would refuse every change of responsible.
    if (cmdinserir->text() == kAlterarResponsavel) {
        trocaResponsavel();
        return;
    }
    if (!Valida_Equipe())
        return;
    // Zero stands for a new team. Only in change mode is the code taken from the box, so a line
    // ending in 00042 saves team 42.
    qint32 codigo = 0;
    if (cmdinserir->text() == kAlterar) {
        const qint64 c = codigoDaLinha(Cmbnomequipe->text(), 5);
        if (c > 0)
            codigo = qint32(c);
    }
    // Anything but CANCELADO, an empty choice included, is saved as "A".
    const QString situacao = cmbSituacao->currentText() == "CANCELADO" ? "C" : "A";
    // The row read earlier goes along only if it belongs to the code being saved; a new team has
    // none and passes null.
    const Equipe *lida = lida_ && lida_->codigo == codigo ? &*lida_ : nullptr;
    qint32 gravada = 0;
    Protecao p;
    if (!p([&] {
            gravada = GravaEquipe(reqEquipe(), codigo, Cmbnomequipe->text(), Cmbliderequipe->currentData().toInt(),
                                  situacao, membrosEscolhidos(), kNomeEquipe, lida);
        }))
        return;
    // A negative result means the stored team no longer matches the row read here. The clerk's
    // entries are dropped and the team is shown as it is now.
    if (gravada < 0) {
        avisaAlterada(u("refaça a alteração."));
        return;
    }
    recomeca();
}

void FrmCadEquipeOS::trocaResponsavel()
{
    if (Cmbliderequipe->currentIndex() < 0) {
        caixa::MsgBox(u("Favor escolher um novo Responsável para esta equipe."), caixa::Critico, u("Atenção"));
        Cmbliderequipe->setFocus();
        return;
    }
    // Guards the use of lida_ below and makes sure that the old responsible passed on belongs to
    // the team shown.
    if (!lida_ || lida_->codigo != codMostrada_)
        return;
    const qint32 novo = Cmbliderequipe->currentData().toInt();
    TrocaEquipe r = TrocaEquipe::NaoCadastrada;
    Protecao p;
    if (!p([&] { r = TrocaResponsavel(reqEquipe(), codMostrada_, lida_->responsavel, novo, Cmbnomequipe->text(), kNomeEquipe); }))
        return;
    if (r == TrocaEquipe::NaoCadastrada) {
        caixa::MsgBox(u("Equipe não cadastrada...!"), caixa::Critico, "Controle de dados");
        recomeca();
        return;
    }
    if (r == TrocaEquipe::Alterada) {
        avisaAlterada(u("refaça a alteração."));
        return;
    }
    // mostra reads the team again and replaces lida_. Should that read fail, lida_ still names the
    // responsible just stored.
    lida_->responsavel = novo;
    Lstmembrosequipe->setEnabled(true);
    Lstmembrosequipe->clearSelection();
    mostra(false);
    // Set here as well, because mostra(false) changes the buttons only when it finds the
    // responsible active.
    cmdinserir->setText(kAlterar);
    cmdExcluir->setEnabled(true);
}

void FrmCadEquipeOS::avisaAlterada(const QString &fim)
{
    // Copied first, since Limpa_Tela sets codMostrada_ to 0 and the search below needs the code.
    const qint32 codigo = codMostrada_;
    caixa::MsgBox(u("Esta equipe foi alterada em outra estação depois de aberta aqui. Ela será mostrada como "
                    "está agora: ") + fim,
                  caixa::Exclamacao, "Controle de dados");
    // The lists are read again: the team may be under another name now.
    Limpa_Tela();
    for (int i = 0; i < Cmbnomequipe->count(); ++i)
        if (codigoDaLinha(Cmbnomequipe->itemText(i), 5) == codigo) {
            // Blocked so that selecting the line does not run Cmbnomequipe_Click, which would call
            // mostra(true). If the code is no longer in the list, the window stays empty.
            Cmbnomequipe->lista()->blockSignals(true);
            Cmbnomequipe->setCurrentIndex(i);
            Cmbnomequipe->lista()->blockSignals(false);
            mostra(false);
            return;
        }
}

void FrmCadEquipeOS::cmdExcluir_Click()
{
    if (Cmbnomequipe->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Equipe não informada...!"), caixa::Critico, "Controle de dados");
        return;
    }
    // Only a code read from the box's end reaches the database; the team
    // deleted is the one shown, rows compared whole.
    const qint64 codigo = codigoDaLinha(Cmbnomequipe->text(), 5);
    // This starting value counts: when the box has no code or it is not that of the team read,
    // ExcluiEquipe is not called and the clerk is told that the team is not registered.
    ExclusaoEquipe r = ExclusaoEquipe::NaoCadastrada;
    Protecao p;
    if (codigo >= 0 && lida_ && lida_->codigo == codigo &&
        !p([&] { r = ExcluiEquipe(reqEquipe(), *lida_, Cmbnomequipe->text(), kNomeEquipe); }))
        return;
    if (r == ExclusaoEquipe::Alterada) {
        avisaAlterada(u("nada foi excluído."));
        return;
    }
    if (r == ExclusaoEquipe::NaoCadastrada)
        caixa::MsgBox(u("Equipe não cadastrada...!"), caixa::Critico, "Controle de dados");
    else if (r == ExclusaoEquipe::EmUso)
        caixa::MsgBox(u("Esta equipe já está sendo utilizada, verifique...!"), caixa::Critico, "Controle de dados");
    // Reached after a deletion and after both refusals above, so each of them ends with an empty
    // window.
    recomeca();
}

void FrmCadEquipeOS::CmdImprimir_Click()
{
    imprimeListagem(RptPrint, "equipe", "cadEquipe.rpt", {"EQUIPE", "EQUIPE_MEMBRO", "EQUIPE_MEMBRO"},
                    414, u("Impressão do cadastro de equipe"), kNomeEquipe);
}

void FrmCadEquipeOS::cmdSair_Click() { fechaJanela(this); }

} // namespace rq
