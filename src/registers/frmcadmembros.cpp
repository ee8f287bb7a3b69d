/*
 * Shows, inserts, changes and deletes team members in a single window. Entering the name box
 * clears the screen and reads the names again; choosing one runs CmbMembro_Click, which loads the
 * member, keeps a copy in carregado_ and his teams in equipes_, and swaps Insert for Change and
 * Delete. Insert and Change check the boxes with Valida_Membro and gather them into a Membro, and
 * Change and Delete also hand over carregado_ as the state the clerk saw. A write that went
 * through ends in recomeca, which empties the window for the next name.
 */
#include "registers/frmcadmembros.h"
#include "registers/cadastros.h"
#include "registers/focos.h"
#include "registers/membros.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/relatorio.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace rq {

using namespace cadastros;

namespace {

const QString kNomeMembros = "FrmCadMembros";

// Dereferences the shared request connection, so it must be open before this window is created:
// the constructor already reads the names through it.
db::Connection &reqMembros() { return *estado().Conexao_Requerimento; }

// The input mask leaves its slashes in the text of a blank box ("//"), so isEmpty() on the raw
// text would not see it as empty; only the digits count.
bool dataVazia(const QString &t) { return Somente_Numeros(t).isEmpty(); }
// A half-typed or impossible date such as 31/02/2020 gives an invalid QDate, which callers test
// with isValid().
QDate leData(const QString &t) { return QDate::fromString(t.trimmed(), "dd/MM/yyyy"); }

} // namespace

FrmCadMembros *FrmCadMembros::aberta() { return qobject_cast<FrmCadMembros *>(janelaAberta("FrmCadMembros")); }

FrmCadMembros *FrmCadMembros::Abre()
{
    // Kept by the registry, which forgets it as soon as its frame closes.
    QPointer<FrmCadMembros> j = janelaMantida<FrmCadMembros>("FrmCadMembros", [] { return new FrmCadMembros; });
    mostraJanela(j);
    // A window already open may still have the supervisor box ticked, so the height follows the
    // box rather than a fixed value.
    alturaTwips(j, j->chkSupervisor->isChecked() ? kAlturaSupervisor : kAlturaMembro);
    j->foca(j->CmbMembro);
    return j;
}

FrmCadMembros::FrmCadMembros()
{
    setObjectName(kNomeMembros);
    setWindowTitle(u("Cadastro de membros de equipe"));
    setAttribute(Qt::WA_DeleteOnClose);

    CmbMembro = new search::ComboSimples("CmbMembro", this);
    CmbMembro->caixa()->setMaxLength(50);
    mskdatacontratacao = new QLineEdit(this);
    mskdatacontratacao->setObjectName("mskdatacontratacao");
    mskdatacontratacao->setInputMask("99/99/9999");
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName("cmbSituacao");
    txtmotivosuspenso = new QLineEdit(this);
    txtmotivosuspenso->setObjectName("txtmotivosuspenso");
    txtmotivosuspenso->setMaxLength(50);
    txtmotivosuspenso->setEnabled(false);
    chkSupervisor = new QCheckBox(u("Supervisor de Ordem de Serviço"), this);
    chkSupervisor->setObjectName("chkSupervisor");
    chkEspelharSupervisoes = new QCheckBox(u("Espelhar supervisões para:"), this);
    chkEspelharSupervisoes->setObjectName("chkEspelharSupervisoes");
    cmbSupervisores = new QComboBox(this);
    cmbSupervisores->setObjectName("cmbSupervisores");
    cmbSupervisores->setFont(search::FonteLinhas());
    cmbSupervisores->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbSupervisores->setMinimumContentsLength(25);
    auto botao = [this](const char *nome, const char *texto) {
        auto *b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
        return b;
    };
    cmdinserir = botao("cmdinserir", "&Inserir");
    CmdAlterar = botao("CmdAlterar", "&Alterar");
    cmdExcluir = botao("cmdExcluir", "E&xcluir");
    CmdImprimir = botao("CmdImprimir", "I&mprimir");
    cmdSair = botao("cmdSair", "&Sair");

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(u("Nome:"), this), 0, 0, Qt::AlignTop);
    g->addWidget(CmbMembro, 0, 1, 1, 3);
    g->addWidget(new QLabel(u("Data contratação:"), this), 1, 0);
    g->addWidget(mskdatacontratacao, 1, 1);
    g->addWidget(new QLabel(u("Situação:"), this), 1, 2);
    g->addWidget(cmbSituacao, 1, 3);
    g->addWidget(new QLabel(u("Motivo suspenso:"), this), 2, 0);
    g->addWidget(txtmotivosuspenso, 2, 1, 1, 3);
    g->addWidget(chkSupervisor, 3, 0, 1, 4);
    g->addWidget(chkEspelharSupervisoes, 4, 0, 1, 2);
    g->addWidget(cmbSupervisores, 4, 2, 1, 2);
    g->setRowStretch(0, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {cmdinserir, CmdAlterar, cmdExcluir, CmdImprimir, cmdSair})
        botoes->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addLayout(g, 1);
    l->addLayout(botoes);
    // The heights are in twips, 15 to a pixel at 96 dpi: 4530 / 15 gives 302 pixels.
    resize(560, kAlturaMembro / 15);

    focoNome_ = Focos::observa(CmbMembro, [this] { CmbMembro_GotFocus(); }, [this] { CmbMembro_LostFocus(); });
    Focos::observa(cmbSituacao, {}, [this] { cmbSituacao_LostFocus(); });
    ConfereAoSair(mskdatacontratacao, [this] { mskdatacontratacao_LostFocus(); });
    // Clearing the selection also raises this signal; the index test keeps that from being taken
    // as a pick.
    connect(CmbMembro->lista(), &QListWidget::itemSelectionChanged, this, [this] {
        if (CmbMembro->currentIndex() >= 0)
            CmbMembro_Click();
    });
    connect(cmbSituacao, &QComboBox::currentIndexChanged, this, &FrmCadMembros::cmbSituacao_Click);
    // clicked is raised by the user only, not by setChecked. CmbMembro_Click can therefore tick
    // the box while loading a member and set the height and the supervisor list itself.
    connect(chkSupervisor, &QCheckBox::clicked, this, &FrmCadMembros::chkSupervisor_Click);
    connect(cmdinserir, &QPushButton::clicked, this, &FrmCadMembros::cmdinserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &FrmCadMembros::CmdAlterar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmCadMembros::cmdExcluir_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCadMembros::CmdImprimir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCadMembros::cmdSair_Click);

    enterNosBotoes(this);
    // Clearing goes first because it empties cmbSituacao, which Enche_Membros then fills again.
    Limpa_Membro();
    Enche_Membros();
}

void FrmCadMembros::foca(QWidget *w)
{
    if (w == CmbMembro)
        focaCom(w, focoNome_, [this] { CmbMembro_GotFocus(); });
    else
        w->setFocus(Qt::OtherFocusReason);
}

// Refills the situations and the names without disturbing what was typed: the text is set aside
// before the list is cleared and put back at the end. Signals are blocked meanwhile so that the
// refill does not load a member. If the names cannot be read, the list stays empty.
void FrmCadMembros::Enche_Membros()
{
    cmbSituacao->blockSignals(true);
    cmbSituacao->clear();
    // The order is relied on elsewhere: index 0 is active, 1 inactive and 2 suspended in the
    // handlers, and the first letter of the entry is what gets stored.
    cmbSituacao->addItems({"ATIVO", "INATIVO", "SUSPENSO"});
    cmbSituacao->setCurrentIndex(-1);
    cmbSituacao->blockSignals(false);
    const QString texto = CmbMembro->text();
    CmbMembro->lista()->blockSignals(true);
    CmbMembro->clear();
    Protecao p;
    QStringList nomes;
    p([&] { nomes = NomesMembros(reqMembros()); });
    for (const QString &n : nomes)
        CmbMembro->addItem(n);
    CmbMembro->lista()->blockSignals(false);
    CmbMembro->setText(texto);
}

// Puts the window in the state for a new member: code 0, Insert enabled, Change and Delete
// disabled. carregado_ is not reset, so codMembro_ is what tells whether the loaded member is
// still on screen. The situation list is left without entries; whoever needs it must fill it
// again.
void FrmCadMembros::Limpa_Membro()
{
    codMembro_ = 0;
    // Without the block, dropping the selection would raise the list's signal in the middle of the
    // clearing.
    CmbMembro->lista()->blockSignals(true);
    CmbMembro->lista()->setCurrentRow(-1);
    CmbMembro->lista()->blockSignals(false);
    CmbMembro->setText({});
    mskdatacontratacao->clear();
    cmbSituacao->clear();
    txtmotivosuspenso->clear();
    cmdinserir->setEnabled(true);
    CmdAlterar->setEnabled(false);
    cmdExcluir->setEnabled(false);
    cmbSupervisores->clear();
    chkEspelharSupervisoes->setChecked(false);
}

void FrmCadMembros::recomeca()
{
    Limpa_Membro();
    Enche_Membros();
    foca(CmbMembro);
}

// Starts from an empty window, so a failed read or a member who is gone leaves just the refreshed
// list. Otherwise the member is looked up by code and then found in the list by his current name,
// which still works when the name was changed elsewhere.
void FrmCadMembros::mostraMembro(qint32 codigo)
{
    recomeca();
    std::optional<Membro> m;
    Protecao p;
    if (!p([&] { m = MembroPorCodigo(reqMembros(), codigo); }) || !m)
        return;
    for (int i = 0; i < CmbMembro->count(); ++i)
        if (CmbMembro->itemText(i) == m->nome.trimmed()) {
            CmbMembro->setCurrentIndex(i);
            return;
        }
}

// A chosen member stays on screen only until the name box is entered again; the names are read
// anew each time, so changes made elsewhere show up.
void FrmCadMembros::CmbMembro_GotFocus()
{
    Limpa_Membro();
    Enche_Membros();
}

void FrmCadMembros::CmbMembro_LostFocus()
{
    if (!CmbMembro->text().trimmed().isEmpty())
        CmbMembro->setText(CmbMembro->text().toUpper());
}

// Loads the member whose name was chosen. The order of the steps matters, since setting some boxes
// runs handlers that alter others.
void FrmCadMembros::CmbMembro_Click()
{
    // Forgotten before anything is read, so the teams of the member shown before cannot block a
    // change of situation for this one.
    equipes_.clear();
    temEquipe_ = false;
    if (CmbMembro->currentIndex() < 0) {
        Limpa_Membro();
        return;
    }
    std::optional<Membro> m;
    Protecao p;
    if (!p([&] { m = MembroPorNome(reqMembros(), CmbMembro->text().toUpper()); }) || !m)
        return;
    codMembro_ = m->codigo;
    // The copy stays as read while the clerk edits the boxes; Change and Delete pass it on with
    // the new values or the name.
    carregado_ = *m;
    cmdinserir->setEnabled(false);
    CmdAlterar->setEnabled(true);
    cmdExcluir->setEnabled(true);
    mskdatacontratacao->setText(m->contratacao.isValid() ? m->contratacao.toString("dd/MM/yyyy") : QString());
    // Limpa_Membro may have emptied the list, and setCurrentIndex on an empty list would select
    // nothing.
    if (cmbSituacao->count() == 0)
        cmbSituacao->addItems({"ATIVO", "INATIVO", "SUSPENSO"});
    cmbSituacao->setCurrentIndex(m->situacao == "A" ? 0 : m->situacao == "I" ? 1 : m->situacao == "S" ? 2 : -1);
    // Must follow the situation, because cmbSituacao_Click clears the reason for anything but a
    // suspension. For a stored "I" the index becomes 1, the box is cleared and disabled, and the
    // stored reason is then shown in it without being editable.
    txtmotivosuspenso->setText(m->motivo.toUpper());
    chkSupervisor->setChecked(m->supervisor);
    chkEspelharSupervisoes->setChecked(m->espelhar);
    Envia_Tecla(36, true, CmbMembro->caixa());
    p([&] { equipes_ = EquipesDoMembro(reqMembros(), m->codigo); });
    temEquipe_ = !equipes_.isEmpty();
    if (m->supervisor) {
        alturaTwips(this, kAlturaSupervisor);
        // The list has to be filled before the mirrored supervisor can be selected. He is matched
        // by the code in the entry's data; with no match the box stays unselected.
        Enche_Supervisores(m->nome);
        for (int i = 0; i < cmbSupervisores->count(); ++i)
            if (cmbSupervisores->itemData(i).toInt() == m->codEspelhar)
                cmbSupervisores->setCurrentIndex(i);
    } else {
        alturaTwips(this, kAlturaMembro);
    }
}

void FrmCadMembros::Enche_Supervisores(const QString &nome)
{
    cmbSupervisores->clear();
    QVector<Supervisor> s;
    Protecao p;
    p([&] { s = Supervisores(reqMembros(), nome); });
    // The code rides in the entry's data, whole: codes above 999 too.
    for (const Supervisor &x : s)
        cmbSupervisores->addItem(linhaComCodigo(x.nome, x.codigo, 3), x.codigo);
    // A QComboBox selects its first entry as soon as one is added. Undoing that lets Valida_Membro
    // notice that no supervisor was chosen.
    cmbSupervisores->setCurrentIndex(-1);
}

void FrmCadMembros::chkSupervisor_Click()
{
    if (chkSupervisor->isChecked()) {
        alturaTwips(this, kAlturaSupervisor);
        Enche_Supervisores(CmbMembro->text());
    } else {
        alturaTwips(this, kAlturaMembro);
    }
}

// Runs on every index change, by the clerk or by code. A reason belongs to a suspension only
// (index 2), so any other choice clears and locks it.
void FrmCadMembros::cmbSituacao_Click()
{
    const bool suspenso = cmbSituacao->currentIndex() == 2;
    if (!suspenso)
        txtmotivosuspenso->clear();
    txtmotivosuspenso->setEnabled(suspenso);
}

// Refuses to make a member inactive or suspended while he belongs to a team. With teams loaded and
// index 1 or 2 chosen, the situation returns to ATIVO, the teams are listed and the result is
// true; index 0, no choice or no teams give false.
bool FrmCadMembros::inativacaoRecusada()
{
    const int i = cmbSituacao->currentIndex();
    if ((i != 1 && i != 2) || !temEquipe_)
        return false;
    // Reset before the message appears: should the box lose focus to it and this check run again,
    // it finds index 0 and does not ask twice.
    cmbSituacao->setCurrentIndex(0);
    caixa::Beep();
    caixa::MsgBox(u("Atenção!\rEsse membro não pode ser inativado/suspenso pois é membro da(s) seguinte(s) equipe(s): ") +
                      equipes_.join(", ") + u(".\rPara inativar/suspender, primeiro retire o membro da(s) equipe(s) informada(s)!"),
                  caixa::Informacao, "Controle de Dados");
    cmbSituacao->setFocus();
    return true;
}

void FrmCadMembros::cmbSituacao_LostFocus() { inativacaoRecusada(); }

// A blank date is let through here so that the clerk can leave the box; Valida_Membro demands it
// at saving time. An incomplete or impossible date is cleared and the box gets the focus back.
void FrmCadMembros::mskdatacontratacao_LostFocus()
{
    const QString t = mskdatacontratacao->text();
    if (dataVazia(t) || leData(t).isValid())
        return;
    caixa::MsgBox(u("Data inválida...!"), caixa::Critico, "Controle de dados");
    mskdatacontratacao->clear();
    mskdatacontratacao->setFocus();
}

// Checks the boxes from top to bottom and stops at the first one that fails, with a message and
// the focus on that box. It writes nothing, so both Insert and Change can call it.
bool FrmCadMembros::Valida_Membro()
{
    auto falha = [this](const QString &texto, const char *titulo, QWidget *foco) {
        caixa::MsgBox(texto, caixa::Informacao, titulo);
        foco->setFocus();
        return false;
    };
    const QString aviso = u("\r\rEm caso de dúvidas entre em contato com o suporte.");
    if (CmbMembro->text().trimmed().isEmpty())
        return falha(u("É necessário digitar o nome do membro!"), "Controle de dados", CmbMembro);
    if (dataVazia(mskdatacontratacao->text()))
        return falha(u("É necessário informar a data da contratação!"), "Controle de Dados", mskdatacontratacao);
    const QDate d = leData(mskdatacontratacao->text());
    // The limit itself is accepted: 31/12/1900 passes, 30/12/1900 does not.
    if (!d.isValid() || d < QDate(1900, 12, 31))
        return falha(u("Data inválida. Verifique!"), "Controle de Dados", mskdatacontratacao);
    if (cmbSituacao->currentIndex() < 0)
        return falha(u("É necessário informar a situação do membro!"), "Controle de dados", cmbSituacao);
    if (cmbSituacao->currentIndex() == 2 && txtmotivosuspenso->text().trimmed().isEmpty())
        return falha(u("Digite o motivo da suspensão do membro!"), "Controle de dados", txtmotivosuspenso);
    if (chkSupervisor->isChecked()) {
        // Starts as false, so a lookup that fails refuses the supervisor just as an unknown name
        // does.
        bool operador = false;
        Protecao p;
        p([&] { operador = NomeDeOperador(CmbMembro->text()); });
        if (!operador)
            return falha(u("ATENÇÃO!\rO nome do supervisor não confere com o nome de um operador do sistema!") + aviso,
                         "Controle de dados", CmbMembro);
    }
    if (chkEspelharSupervisoes->isChecked() && cmbSupervisores->currentIndex() < 0)
        return falha(u("ATENÇÃO!\rÉ necessário selecionar o supervisor para qual será espelhado as supervisões!") + aviso,
                     "Controle de dados", cmbSupervisores);
    return true;
}

namespace {
// Collects the boxes as they stand, so Valida_Membro must have passed first: it ensures a valid
// date and a chosen situation. The code is 0 when no member is loaded.
Membro membroDaJanela(const FrmCadMembros &w)
{
    Membro m;
    m.codigo = w.codigoMembro();
    m.nome = w.CmbMembro->text();
    m.contratacao = leData(w.mskdatacontratacao->text());
    // The stored situation is the first letter of the entry: "SUSPENSO" gives "S", which
    // CmbMembro_Click maps back to index 2.
    m.situacao = w.cmbSituacao->currentText().left(1);
    m.motivo = w.txtmotivosuspenso->text();
    m.supervisor = w.chkSupervisor->isChecked();
    m.espelhar = w.chkEspelharSupervisoes->isChecked();
    // Without mirroring the code is 0, even if a supervisor is still selected in the list.
    m.codEspelhar = m.espelhar ? w.cmbSupervisores->currentData().toInt() : 0;
    return m;
}
} // namespace

void FrmCadMembros::cmdinserir_Click()
{
    if (!Valida_Membro())
        return;
    Membro m = membroDaJanela(*this);
    Protecao p;
    // When the insertion fails the typed data stays on screen, since recomeca is skipped.
    if (!p([&] { InsereMembro(reqMembros(), m, kNomeMembros); }))
        return;
    recomeca();
}

// The team check is repeated here rather than left to the focus handler alone, and it comes first
// because it may change the situation that Valida_Membro then looks at.
void FrmCadMembros::CmdAlterar_Click()
{
    if (inativacaoRecusada() || !Valida_Membro())
        return;
    Membro m = membroDaJanela(*this);
    Alteracao r = Alteracao::Feita;
    Protecao p;
    // The second function brings the member back as stored now, in place of the clerk's edits.
    if (!ProtegeCarga(p, [&] { r = AlteraMembro(reqMembros(), carregado_, m, kNomeMembros); },
                      [&] { mostraMembro(carregado_.codigo); }))
        return;
    // A name already taken is reported, and the window is then emptied as after a save, so the
    // edits have to be entered again.
    if (r == Alteracao::NomeEmUso)
        caixa::MsgBox(u("Nome já cadastrado. Verifique...!"), caixa::Critico, "Controle de Dados");
    recomeca();
}

void FrmCadMembros::cmdExcluir_Click()
{
    Exclusao r = Exclusao::NaoEncontrado;
    Protecao p;
    // Clearing the window sets codMembro_ to 0 but keeps carregado_. The comparison stops a
    // deletion of a member who is no longer the one shown.
    if (codMembro_ != carregado_.codigo)
        return;
    if (!ProtegeCarga(p, [&] { r = ExcluiMembro(reqMembros(), carregado_, CmbMembro->text(), kNomeMembros); },
                      [&] { mostraMembro(carregado_.codigo); }))
        return;
    // Only these two results get a message; whatever the result, the window then starts over.
    if (r == Exclusao::NaoEncontrado)
        caixa::MsgBox(u("Registro não encontrado...!"), caixa::Critico, "Controle de dados");
    else if (r == Exclusao::EmUso)
        caixa::MsgBox(u("Este membro está sendo utilizado em outras tabelas. Verifique...!"), caixa::Critico,
                      "Controle de Dados");
    recomeca();
}

void FrmCadMembros::CmdImprimir_Click()
{
    imprimeListagem(RptPrint, "equipe_membro", "cadEquipeMembro.rpt", {"EQUIPE_MEMBRO"},
                    415, u("Impressão do cadastro dos mebros da equipe"), kNomeMembros);
}

void FrmCadMembros::cmdSair_Click() { fechaJanela(this); }

} // namespace rq
