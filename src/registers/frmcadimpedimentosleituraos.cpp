/*
 * Lists the impediments and lets the user insert, change, delete and print them. Each list entry
 * carries its code; choosing one reads the record afresh into carregado_, and the change and
 * delete handlers work from that copy. Inserting is enabled while nothing is chosen, changing and
 * deleting only after a choice, so the button state follows the selection. Database work runs
 * under a Protecao, and a successful write ends in recomeca, which fills the list again and
 * returns to the insert state.
 */
#include "registers/frmcadimpedimentosleituraos.h"
#include "registers/cadastros.h"
#include "registers/focos.h"
#include "registers/impedimentos.h"

#include "common/limites.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"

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

const QString kNomeImpedimento = "FrmCadImpedimentosLeituraOS";

// Looked up at each call, so the window uses whatever connection the state holds at that moment.
// It must be set before the window is built, because the constructor already reads the list.
db::Connection &reqImpedimento() { return *estado().Conexao_Requerimento; }

} // namespace

FrmCadImpedimentosLeituraOS *FrmCadImpedimentosLeituraOS::aberta() { return qobject_cast<FrmCadImpedimentosLeituraOS *>(janelaAberta("FrmCadImpedimentosLeituraOS")); }

// The window is created through a lambda because the constructor is private and janelaMantida
// could not call it itself.
FrmCadImpedimentosLeituraOS *FrmCadImpedimentosLeituraOS::Abre()
{
    // Kept by the registry, which forgets it as soon as its frame closes.
    QPointer<FrmCadImpedimentosLeituraOS> j = janelaMantida<FrmCadImpedimentosLeituraOS>("FrmCadImpedimentosLeituraOS", [] { return new FrmCadImpedimentosLeituraOS; });
    mostraJanela(j);
    j->CmbImpedimento->setFocus();
    return j;
}

FrmCadImpedimentosLeituraOS::FrmCadImpedimentosLeituraOS()
{
    setObjectName(kNomeImpedimento);
    setWindowTitle(u("Cadastro de impedimentos de leitura de OS"));
    // Closing destroys the object, so a pointer kept beyond a call has to be a QPointer, as in
    // Abre.
    setAttribute(Qt::WA_DeleteOnClose);
    CmbImpedimento = new search::ComboSimples("CmbImpedimento", this);
    // Longer than 30 is refused by the window itself, with its own message (cabe).
    limitaPeloCorte(CmbImpedimento->caixa(), kLarguraImpedimento);
    CmbAplicacao = new QComboBox(this);
    CmbAplicacao->setObjectName("CmbAplicacao");
    auto botao = [this](const char *nome, const char *texto) {
        auto *b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
        return b;
    };
    CmdInserir = botao("CmdInserir", "&Inserir");
    CmdAlterar = botao("CmdAlterar", "&Alterar");
    CmdExcluir = botao("CmdExcluir", "E&xcluir");
    cmdLimpar = botao("cmdLimpar", "&Limpar");
    CmdImprimir = botao("CmdImprimir", "I&mprimir");
    CmdSair = botao("CmdSair", "&Sair");
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(u("Descrição:"), this), 0, 0, Qt::AlignTop);
    g->addWidget(CmbImpedimento, 0, 1);
    g->addWidget(new QLabel(u("Aplicação"), this), 1, 0);
    g->addWidget(CmbAplicacao, 1, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {CmdInserir, CmdAlterar, CmdExcluir, cmdLimpar, CmdImprimir, CmdSair})
        botoes->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addLayout(g, 1);
    l->addLayout(botoes);
    resize(620, 400);

    Focos::observa(CmbImpedimento, {}, [this] { CmbImpedimento_LostFocus(); });
    // The signal also fires when a selection is removed; without the index test that would be
    // handled as a choice.
    connect(CmbImpedimento->lista(), &QListWidget::itemSelectionChanged, this, [this] {
        if (CmbImpedimento->currentIndex() >= 0)
            CmbImpedimento_Click();
    });
    connect(CmdInserir, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::CmdInserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::CmdAlterar_Click);
    connect(CmdExcluir, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::CmdExcluir_Click);
    connect(cmdLimpar, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::cmdLimpar_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::CmdImprimir_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmCadImpedimentosLeituraOS::CmdSair_Click);
    enterNosBotoes(this);
    // Last, because it touches the combo boxes and three of the buttons created above.
    Enche_Impedimentos();
}

// Reads first and rebuilds afterwards. If the read fails, lista stays empty, so the box ends
// without entries, yet the buttons still go back to the insert state.
void FrmCadImpedimentosLeituraOS::Enche_Impedimentos()
{
    QVector<Impedimento> lista;
    Protecao p;
    p([&] { lista = Impedimentos(reqImpedimento()); });
    // Clearing and refilling may move the selection, which would run CmbImpedimento_Click on a
    // list that is only half built.
    CmbImpedimento->lista()->blockSignals(true);
    CmbImpedimento->clear();
    for (const Impedimento &i : lista) {
        CmbImpedimento->addItem(i.descricao.trimmed());
        // The code goes on the row just appended, found as the last one, so the list must not sort
        // itself.
        CmbImpedimento->lista()->item(CmbImpedimento->count() - 1)->setData(Qt::UserRole, i.codigo);
    }
    CmbImpedimento->lista()->blockSignals(false);
    CmbAplicacao->clear();
    // The position is the stored type: 0, 1 and 2 in this order. Both save handlers pass
    // currentIndex straight on, so reordering the entries would change what gets saved.
    CmbAplicacao->addItems({u("ORDEM DE SERVIÇO"), "ORDEM DE CORTE", "AMBAS"});
    // No default, so that Valida_Impedimento can tell that the user has not chosen an application
    // yet.
    CmbAplicacao->setCurrentIndex(-1);
    CmdInserir->setEnabled(true);
    CmdAlterar->setEnabled(false);
    CmdExcluir->setEnabled(false);
}

// Leaves codEscolhido_ and carregado_ as they were; it is the disabled buttons that keep the old
// choice from being used.
void FrmCadImpedimentosLeituraOS::recomeca()
{
    Enche_Impedimentos();
    CmbImpedimento->setFocus();
}

// Serves as the reload step of a change or deletion. The list is read again first, so a code that
// has vanished meanwhile matches nothing and the window stays in the insert state.
void FrmCadImpedimentosLeituraOS::mostraImpedimento(qint32 codigo)
{
    recomeca();
    for (int i = 0; i < CmbImpedimento->count(); ++i)
        if (CmbImpedimento->lista()->item(i)->data(Qt::UserRole).toInt() == codigo) {
            CmbImpedimento->setCurrentIndex(i);
            return;
        }
}

void FrmCadImpedimentosLeituraOS::CmbImpedimento_Click()
{
    const int i = CmbImpedimento->currentIndex();
    if (i < 0)
        return;
    const qint32 codigo = CmbImpedimento->lista()->item(i)->data(Qt::UserRole).toInt();
    std::optional<Impedimento> imp;
    Protecao p;
    // With a failed read or a missing record, the previous choice and the buttons stay untouched.
    if (!p([&] { imp = ImpedimentoPorCodigo(reqImpedimento(), codigo); }) || !imp)
        return;
    codEscolhido_ = codigo;
    carregado_ = *imp;
    CmdInserir->setEnabled(false);
    CmdAlterar->setEnabled(true);
    CmdExcluir->setEnabled(true);
    // Types 0 and 1 select their own entry, and any other value shows as AMBAS: a stored 2 or 5
    // both give index 2.
    CmbAplicacao->setCurrentIndex(imp->tipo == 0 ? 0 : imp->tipo == 1 ? 1 : 2);
}

// A text of exactly kLarguraImpedimento characters passes and one more is refused, with the focus
// put back in the description. The caller decides whether outer blanks count, by trimming or not.
bool FrmCadImpedimentosLeituraOS::cabe(const QString &texto)
{
    if (texto.size() <= kLarguraImpedimento)
        return true;
    caixa::MsgBox(u("São permitidos apenas 30 caracteres. Verifique...!"), caixa::Informacao, "Controle de dados");
    CmbImpedimento->setFocus();
    return false;
}

// Only warns: the result is dropped here, and the save handlers ask cabe again before writing.
void FrmCadImpedimentosLeituraOS::CmbImpedimento_LostFocus() { cabe(CmbImpedimento->text().trimmed()); }

// Checks presence only, stopping at the first missing item and moving the focus there. Length is
// left to cabe, so the save handlers call both.
bool FrmCadImpedimentosLeituraOS::Valida_Impedimento()
{
    if (CmbImpedimento->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("É necessário digitar a descrição para o impedimento. Verifique...!"), caixa::Exclamacao,
                      "Controle de dados");
        CmbImpedimento->setFocus();
        return false;
    }
    if (CmbAplicacao->currentIndex() < 0) {
        caixa::MsgBox(u("É necessário informar onde será aplicado o impedimento. Verifique...!"), caixa::Exclamacao,
                      "Controle de dados");
        CmbAplicacao->setFocus();
        return false;
    }
    return true;
}

void FrmCadImpedimentosLeituraOS::CmdInserir_Click()
{
    // Outer blanks are not counted here, unlike in a change: 30 letters plus 2 blanks pass as 30
    // when inserting but count as 32 in CmdAlterar_Click.
    if (!Valida_Impedimento() || !cabe(CmbImpedimento->text().trimmed()))
        return;
    Protecao p;
    if (!p([&] { InsereImpedimento(reqImpedimento(), CmbImpedimento->text(), CmbAplicacao->currentIndex(), kNomeImpedimento); }))
        return;
    recomeca();
}

void FrmCadImpedimentosLeituraOS::CmdAlterar_Click()
{
    // A change stores the text as typed, blanks included.
    if (!Valida_Impedimento() || !cabe(CmbImpedimento->text()))
        return;
    Protecao p;
    if (!ProtegeCarga(
            p,
            [&] {
                AlteraImpedimento(reqImpedimento(), carregado_, CmbImpedimento->text(), CmbAplicacao->currentIndex(),
                                  kNomeImpedimento);
            },
            [&] { mostraImpedimento(carregado_.codigo); }))
        return;
    recomeca();
}

void FrmCadImpedimentosLeituraOS::CmdExcluir_Click()
{
    ExclusaoImpedimento r = ExclusaoImpedimento::NaoEncontrado;
    Protecao p;
    // Both are set together when an entry is chosen; the deletion goes on only if the loaded copy
    // belongs to the chosen code.
    if (codEscolhido_ != carregado_.codigo)
        return;
    if (!ProtegeCarga(
            p, [&] { r = ExcluiImpedimento(reqImpedimento(), carregado_, CmbImpedimento->text(), kNomeImpedimento); },
            [&] { mostraImpedimento(carregado_.codigo); }))
        return;
    if (r == ExclusaoImpedimento::NaoEncontrado)
        caixa::MsgBox(u("Nenhum registro encontrado...!"), caixa::Informacao, "Controle de Dados");
    else if (r == ExclusaoImpedimento::EmUso)
        caixa::MsgBox(u("Este impedimento está registrado em ordens de serviço e não pode ser excluído. Verifique...!"),
                      caixa::Informacao, "Controle de Dados");
    // Reached after a deletion and also after either message, so a record that no longer exists
    // disappears from the list.
    recomeca();
}

void FrmCadImpedimentosLeituraOS::cmdLimpar_Click()
{
    // The typed description is emptied explicitly, because recomeca sets no text of its own.
    CmbImpedimento->clear();
    CmbImpedimento->setText({});
    recomeca();
}

void FrmCadImpedimentosLeituraOS::CmdImprimir_Click()
{
    imprimeListagem(RptPrint, "impedimento", "cadImpedimento.rpt", {"IMPEDIMENTO"},
                    416, u("Impressão do cadastro de impedimentos"), kNomeImpedimento);
}

void FrmCadImpedimentosLeituraOS::CmdSair_Click() { fechaJanela(this); }

} // namespace rq
