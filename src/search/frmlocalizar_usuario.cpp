/*
 * Builds one kept search dialog with a tab for each way of finding a customer and connects it to
 * whichever window opened it. Abre notes the caller's key; CmdAtualizar_Click runs the current
 * tab's search and aplica shows the lines; cmdexibir_Click turns the chosen line into a record
 * through LocalizaFiltro and calls the hand-back registered under that key. The tab index ties
 * these steps together, since controleBusca, textoResultado and aplica all switch on it. Callers
 * have to register before the hand-back can reach them, and the event filter adds the keyboard
 * paths between box, list and buttons.
 */
#include "search/frmlocalizar_usuario.h"
#include "search/combosimples.h"
#include "search/linhas.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/estado/estado.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq {

using namespace search;

namespace {

const QString kNomeDialogoUsuario = "frmlocalizar_Usuario";
// Keys that already used the dialog (their first use selects tab 0).
QSet<QString> gChavesUsuario;
std::function<void(frmlocalizar_Usuario &)> gImprime;

// The table is a function-local static, built on the first call, so a registration made while
// other globals are still being initialised finds it ready.
QHash<QString, ChamadorUsuario> &chamadoresUsuario()
{
    static QHash<QString, ChamadorUsuario> h;
    return h;
}

const QString kTitulo = QString::fromUtf8("Controle de Dados");

// Gives a button the focus and presses it, as Enter on it would.
void Pressiona(QPushButton *b)
{
    b->setFocus();
    b->click();
}

// Accepts the main Return key and the keypad Enter alike. The type test has to come first, because
// the cast to QKeyEvent is valid only for key events.
bool Enter(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent *>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// A second registration under the same key replaces the first one, so the last caller to register
// is the one served.
void registraChamadorUsuario(const QString &chave, ChamadorUsuario chamador)
{
    chamadoresUsuario().insert(chave, std::move(chamador));
}

void removeChamadorUsuario(const QString &chave) { chamadoresUsuario().remove(chave); }

void frmlocalizar_Usuario::registraImpressao(std::function<void(frmlocalizar_Usuario &)> imprime)
{
    gImprime = std::move(imprime);
}

frmlocalizar_Usuario *frmlocalizar_Usuario::instancia()
{
    return janelaMantida<frmlocalizar_Usuario>(kNomeDialogoUsuario, [] { return new frmlocalizar_Usuario(); });
}

bool frmlocalizar_Usuario::carregado() { return janelaAberta(kNomeDialogoUsuario) != nullptr; }

// Does nothing when the dialog is not open. The static_cast relies on kNomeDialogoUsuario being
// used for this class alone.
void frmlocalizar_Usuario::descarrega()
{
    auto *d = static_cast<frmlocalizar_Usuario *>(janelaAberta(kNomeDialogoUsuario));
    if (!d)
        return;
    esqueceJanela(d);
    d->Fecha_Tab();
    // Inside an MDI area the subwindow is the parent, so deleting it takes the dialog along;
    // otherwise the dialog is deleted itself. Deletion is deferred because trataEsc gets here from
    // within the dialog's own event filter, where an immediate delete would destroy the object
    // still running.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(d->parentWidget())) {
        sub->hide();
        sub->deleteLater();
    } else {
        d->hide();
        d->deleteLater();
    }
}

// The widgets must exist before Form_Load, which hides tabs, sets the check box and clears the
// lists.
frmlocalizar_Usuario::frmlocalizar_Usuario()
{
    setObjectName("frmlocalizar_Usuario");
    setWindowTitle(QString::fromUtf8(" Localizar usuário"));
    montaTela();
    Form_Load();
}

// The order of the novaAba calls fixes the tab indexes, and the rest of the class compares those
// indexes with the Aba constants. Moving or inserting a tab here means changing the constants too,
// or a search would read the wrong box.
void frmlocalizar_Usuario::montaTela()
{
    const QFont fonte = FonteLinhas();
    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");

    // Stacks prompt, input, optional extra control and optional result list on one page. Without a
    // prompt no label is made; a label's '&' letter moves the focus to the input through setBuddy.
    auto novaAba = [&](const QString &titulo, const QString &prompt, QWidget *busca, QWidget *extra = nullptr,
                       QWidget *resultado = nullptr) {
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        if (!prompt.isEmpty()) {
            auto *rotulo = new QLabel(prompt, pagina);
            rotulo->setWordWrap(true);
            rotulo->setBuddy(busca);
            l->addWidget(rotulo);
        }
        l->addWidget(busca);
        if (extra)
            l->addWidget(extra);
        if (resultado)
            l->addWidget(resultado, 1);
        Tabela->addTab(pagina, titulo);
    };
    auto caixa = [&](const char *nome) {
        auto *e = new QLineEdit;
        e->setObjectName(nome);
        e->setFont(fonte);
        return e;
    };
    auto lista = [&](const char *nome) {
        auto *l = new QListWidget;
        l->setObjectName(nome);
        l->setFont(fonte);
        return l;
    };
    auto marca = [&](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto);
        c->setObjectName(nome);
        return c;
    };
    auto u = [](const char *t) { return QString::fromUtf8(t); };

    cmbcod_ligacao = new ComboSimples("cmbcod_ligacao");
    novaAba(u("&Ligação"), u("&Digite os primeiros dígitos do CÓDIGO DE LIGAÇÃO que está procurando, e em seguida, "
                             "clique em 'Atualizar' :"), cmbcod_ligacao);
    txtNome = caixa("txtNome");
    lswNome = lista("lswNome");
    novaAba(u("&Usuário"), u("&Digite as primeiras letras do NOME DO USUÁRIO que está procurando, e em seguida, "
                             "clique em 'Atualizar' :"), txtNome, nullptr, lswNome);
    txtNomeProp = caixa("txtNomeProp");
    lswProprietario = lista("lswProprietario");
    novaAba(u("&Proprietário"), u("&Digite as primeiras letras do NOME DO PROPRIETÁRIO que está procurando, e em "
                                  "seguida, clique em 'Atualizar' :"), txtNomeProp, nullptr, lswProprietario);
    CmbCPF = new ComboSimples("CmbCPF");
    ChkCPF_propr = marca("ChkCPF_propr", u("CPF proprietário"));
    novaAba(u("&CPF"), u("&Digite os primeiros números do CPF do usuário/proprietário que está procurando, e em "
                         "seguida, clique em 'Atualizar' :"), CmbCPF, ChkCPF_propr);
    txtEndereco = caixa("txtEndereco");
    lswEndereco = lista("lswEndereco");
    novaAba(u("&Endereço"), u("&Digite as primeiras letras do ENDEREÇO que está procurando, e em seguida, clique em "
                              "'Atualizar' :"), txtEndereco, nullptr, lswEndereco);
    cmbHidrometro = new ComboSimples("cmbHidrometro");
    ChkDesconsiderarPosicaoHd =
        marca("ChkDesconsiderarPosicaoHd", u("Desconsiderar posição % (o % irá assumir qualquer posição)"));
    novaAba(u("&Hidr."), u("&Digite o no. do HIDRÔMETRO completo ou parte de seu número, utilizando o caracter '%' "
                           "para informar os caracteres desconhecidos (ex.: A%%N000001), e em seguida, clique em "
                           "'Atualizar' :"), cmbHidrometro, ChkDesconsiderarPosicaoHd);
    // This tab is the other way round from the name tabs: the input is a list where several routes
    // can be marked, and the customers found go into the combo below it.
    lstRotaLeitura = lista("lstRotaLeitura");
    lstRotaLeitura->setSelectionMode(QAbstractItemView::MultiSelection);
    cmbRotaLeitura = new ComboSimples("cmbRotaLeitura");
    novaAba(u("&Roteiro"), u("&Indique a ROTA DE LEITURA que está procurando, e em seguida, clique em 'Atualizar' :"),
            lstRotaLeitura, nullptr, cmbRotaLeitura);
    CmbInscricao = new ComboSimples("CmbInscricao");
    novaAba(u("In&sc."), u("&Digite as primeiras letras da INSCRIÇÃO que está procurando, e em seguida, clique em "
                           "'Atualizar' :"), CmbInscricao);
    cmbNumCDA = new ComboSimples("cmbNumCDA");
    novaAba(u("CD&A"), u("&Digite o número da certidão de dívida ativa (CDA) que está procurando, e em seguida, "
                         "clique em 'Atualizar' :"), cmbNumCDA);
    CmbNumOrdem = new ComboSimples("CmbNumOrdem");
    novaAba(u("&Num. ordem"), u("&Digite o número da ORDEM do processo judicial em dívida ativa que está procurando, e "
                                "em seguida, clique em 'Atualizar' :"), CmbNumOrdem);
    txtCodAntigo = caixa("txtCodAntigo");
    lswCodAntigo = lista("lswCodAntigo");
    novaAba(u("Cód. antig&o"), QString(), txtCodAntigo, nullptr, lswCodAntigo);
    MskCadLote = caixa("MskCadLote");
    // In the mask a 9 demands a digit and an x allows any non-blank character or none; the space
    // after the semicolon stands for an unfilled position. The shown text is therefore 18
    // characters long, with each part at a fixed place.
    MskCadLote->setInputMask("99.999.xxx.999.xxx; ");
    MskCadLote->setToolTip(u("Máscara: setor.quadra.sub-quadra.lote.sub-lote"));
    CmbCadLote = new ComboSimples("CmbCadLote");
    novaAba(u("Lo&te"), u("&Digite os dados do lote que está procurando, e em seguida, clique em 'Atualizar' :"),
            MskCadLote, nullptr, CmbCadLote);
    cmbRG = new ComboSimples("cmbRG");
    ChkRG_propr = marca("ChkRG_propr", u("RG proprietário"));
    novaAba(u("R&G"), u("&Digite os primeiros números do RG do usuário/proprietário que está procurando, e em "
                        "seguida, clique em 'Atualizar' :"), cmbRG, ChkRG_propr);
    cmbCEP = new ComboSimples("cmbCEP");
    novaAba(u("&CEP"), u("&Digite os primeiros números do CEP do endereço, clique em 'Atualizar' :"), cmbCEP);

    // Every box holds the widest line of its list (a chosen line goes back
    // whole, where the hand-back reads it), which is wider than any column
    // its term is searched in.
    const LargurasLinhas &larguras = LargurasMaximas();
    const std::pair<QLineEdit *, int> limites[] = {
        {cmbcod_ligacao->caixa(), larguras.curta},     {txtNome, larguras.nomeEndereco},
        {txtNomeProp, larguras.nomeEndereco},          {CmbCPF->caixa(), larguras.documento},
        {txtEndereco, larguras.endereco},              {cmbHidrometro->caixa(), larguras.hidrometro},
        {cmbRotaLeitura->caixa(), larguras.rota},      {CmbInscricao->caixa(), larguras.inscricao},
        {cmbNumCDA->caixa(), larguras.curta},          {CmbNumOrdem->caixa(), larguras.curta},
        {txtCodAntigo, larguras.codAntigo},            {CmbCadLote->caixa(), larguras.lote},
        {cmbRG->caixa(), larguras.documento},          {cmbCEP->caixa(), larguras.documento},
    };
    // MskCadLote has no entry in the table, as its input mask already fixes its length. A new
    // free-text box needs its own entry.
    for (const auto &[e, largura] : limites)
        limitaTextoLivre(e, largura);

    ChkExibirCancelados = marca("ChkExibirCancelados", u("Exibir cancelados"));
    CmdAtualizar = new QPushButton(this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdAtualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    CmdAtualizar->setToolTip("Atualizar");
    cmdexibir = new QPushButton("Exibir", this);
    cmdexibir->setObjectName("cmdexibir");
    cmdImprimirListagem = new QPushButton("Imprimir", this);
    cmdImprimirListagem->setObjectName("cmdImprimirListagem");
    cmdCancelar = new QPushButton("Sair", this);
    cmdCancelar->setObjectName("cmdCancelar");
    for (QPushButton *b : {CmdAtualizar, cmdexibir, cmdImprimirListagem, cmdCancelar})
        b->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(ChkExibirCancelados);
    botoes->addStretch();
    for (QPushButton *b : {CmdAtualizar, cmdexibir, cmdImprimirListagem, cmdCancelar})
        botoes->addWidget(b);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(Tabela, 1);
    principal->addLayout(botoes);
    // A name line runs to some 125 characters, an address line to 136; the
    // lot part adds 20 (sized again at load).
    resize(LarguraLinhas(136) + 24, 480);

    // Connected only now because the first addTab already emits currentChanged, and Tabela_Click
    // uses ChkExibirCancelados, which did not exist at that point.
    connect(Tabela, &QTabWidget::currentChanged, this, &frmlocalizar_Usuario::Tabela_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &frmlocalizar_Usuario::CmdAtualizar_Click);
    connect(cmdexibir, &QPushButton::clicked, this, &frmlocalizar_Usuario::cmdexibir_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmlocalizar_Usuario::cmdCancelar_Click);
    // Until registraImpressao has been called gImprime is empty and the button does nothing.
    connect(cmdImprimirListagem, &QPushButton::clicked, this, [this] {
        if (gImprime)
            gImprime(*this);
    });
    // The choice of cancelled customers is kept for the next load; not audited.
    connect(ChkExibirCancelados, &QCheckBox::clicked, this, [](bool marcado) {
        // Runs on clicked, which setChecked does not emit, so restoring the box in Form_Load does
        // not write the setting back. Form_Load reads the same entry and takes only "S" as
        // checked.
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "LOCALIZAR_US", 1, marcado ? "S" : "N", QString());
    });

    // textChanged also fires for setText, so a line copied from the list into the box runs
    // achaNaLista as typing does. achando_ stops that from turning into a loop between box and
    // list.
    for (QLineEdit *c : {txtNome, txtNomeProp, txtEndereco, txtCodAntigo})
        connect(c, &QLineEdit::textChanged, this, [this, c] { achaNaLista(c); });
    for (QListWidget *l : {lswNome, lswProprietario, lswEndereco, lswCodAntigo}) {
        connect(l, &QListWidget::itemClicked, this, [this, l] {
            QLineEdit *c = caixaDaLista(l);
            if (l->count() == 0)
                return;
            if (l->currentItem())
                c->setText(l->currentItem()->text());
            // The whole line is left selected, so the next typed character replaces it instead of
            // being added at its end.
            c->setFocus();
            c->selectAll();
        });
        connect(l, &QListWidget::itemDoubleClicked, this, [this] { Pressiona(cmdexibir); });
        // Whatever moves the highlight (arrows, Home, End, PgUp, PgDn, the
        // mouse) puts its line into the box, where the hand-back reads it.
        connect(l, &QListWidget::currentItemChanged, this, [this, l](QListWidgetItem *atual) {
            // Without the achando_ test, typing "SIL" would highlight the first matching line and
            // at once overwrite the typed letters with that whole line. A null item, as after a
            // clear, leaves the box as it is.
            if (atual && !achando_)
                caixaDaLista(l)->setText(atual->text());
        });
    }
    for (ComboSimples *c : {cmbcod_ligacao, CmbCPF, cmbHidrometro, CmbInscricao, cmbNumCDA, CmbNumOrdem, CmbCadLote,
                            cmbRG, cmbCEP, cmbRotaLeitura})
        connect(c, &ComboSimples::duploClique, this, [this] { Pressiona(cmdexibir); });
    // Here a double click runs the search instead of the hand-back, because this list holds search
    // input and not results.
    connect(lstRotaLeitura, &QListWidget::itemDoubleClicked, this, [this] { Pressiona(CmdAtualizar); });

    // Key preview: every key of every control passes here first.
    installEventFilter(this);
    // Only the children that exist at this moment are covered, the inner boxes of the combos
    // included. A control created later would need the filter installed on it separately.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void frmlocalizar_Usuario::Form_Load()
{
    Protecao p;
    DadosCarga d;
    // When the read fails, d goes back to its defaults, so no half-filled values are used and the
    // dialog still opens.
    if (!p([&] { d = LeDadosCarga(*estado().Conexao_Contas); }))
        d = DadosCarga{};
    vTipoRotaLeitura = d.tipoRotaLeitura;
    vTabelaLixo = d.tabelaLixo;
    // Must follow the assignment of vTipoRotaLeitura, which decides between eight columns and one.
    ajustaColunasRota();
    // Tabs are hidden and not removed, so the indexes of those after them still match the Aba
    // constants.
    if (!d.temInscricao)
        Tabela->setTabVisible(AbaInscricao, false);
    if (!d.temCodAntigo)
        Tabela->setTabVisible(AbaCodAntigo, false);
    // vExibeLote also goes into each search through contexto. With the lot part the lines grow by
    // 20 characters, from 136 to 156, hence the wider window.
    vExibeLote = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 101).trimmed() == "S";
    if (!vExibeLote)
        Tabela->setTabVisible(AbaLote, false);
    else
        resize(LarguraLinhas(156) + 24, height());
    ChkExibirCancelados->setChecked(
        LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "LOCALIZAR_US", 1) == "S");
    for (QListWidget *l : {lswNome, lswProprietario, lswCodAntigo, lswEndereco})
        l->clear();
    for (ComboSimples *c : {CmbCPF, cmbcod_ligacao, cmbHidrometro, cmbRotaLeitura, CmbInscricao, CmbCadLote})
        c->clear();
    // The dialog starts on the connection-code tab, where this box is not offered; Tabela_Click
    // shows it on the tabs that do offer it.
    ChkExibirCancelados->hide();
    vvSituacaoUsuario = Filtro{};
}

// Only hides the two debt tabs. The dialog is kept between callers and Abre does not show them
// again, so they stay hidden for a later caller that passes inicializa as false.
void frmlocalizar_Usuario::InicializaForm()
{
    Tabela->setTabVisible(AbaCDA, false);
    Tabela->setTabVisible(AbaNumOrdem, false);
}

void frmlocalizar_Usuario::Fecha_Tab()
{
    rsUsuario.reset();
}

// With passosCompletos false the dialog is only shown under the new key: lists, tab and focus stay
// as they were, and the key is not recorded as used. With inicializa true the debt tabs are hidden
// first.
void frmlocalizar_Usuario::Abre(const QString &chave, bool inicializa, bool passosCompletos,
                                std::optional<bool> primeira)
{
    mostraJanela(this);
    Tipo_Localizar = chave;
    if (inicializa)
        InicializaForm();
    if (!passosCompletos)
        return;
    // The routes are read only while the list is empty, so routes marked earlier stay marked. A
    // failed read leaves it empty and the next opening tries again.
    if (lstRotaLeitura->count() == 0)
        PreencheRotaLeitura();
    cmbcod_ligacao->clear();
    // The caller's own flag wins over the record of keys. That record outlives the dialog:
    // descarrega does not clear it, so a caller that reopens after a deletion does not count as
    // new.
    const bool nova = primeira ? *primeira : !gChavesUsuario.contains(chave);
    gChavesUsuario.insert(chave);
    if (nova) {
        for (QListWidget *l : {lswNome, lswProprietario, lswEndereco})
            l->clear();
        cmbRotaLeitura->clear();
        Tabela->setCurrentIndex(AbaLigacao);
        // Needed although Tabela_Click also sets the focus: when tab 0 is already current,
        // setCurrentIndex emits no signal.
        cmbcod_ligacao->setFocus();
        return;
    }
    // A returning caller finds the tab last used. On the user, owner and address tabs the focus
    // goes to the result list, ready for the arrow keys, and not to the search box.
    const int aba = Tabela->currentIndex();
    if (aba == AbaUsuario)
        lswNome->setFocus();
    else if (aba == AbaProprietario)
        lswProprietario->setFocus();
    else if (aba == AbaEndereco)
        lswEndereco->setFocus();
    else if (aba >= 0 && aba <= AbaLote)
        controleBusca(aba)->setFocus();
}

// Depends on vTipoRotaLeitura from Form_Load. The lines are collected in itens first, so a failed
// read leaves the present list untouched.
void frmlocalizar_Usuario::PreencheRotaLeitura()
{
    Protecao p;
    QStringList itens;
    const Estado &e = estado();
    if (!p([&] {
            itens = ItensRotasLeitura(*e.Conexao_Contas, vTipoRotaLeitura, e.RestringeMunicipio,
                                      CodigosMunicipio(e.MunicipiosOperador));
        }))
        return;
    lstRotaLeitura->clear();
    lstRotaLeitura->addItems(itens);
}

void frmlocalizar_Usuario::ajustaColunasRota()
{
    // Short route lines stand in eight columns.
    const bool colunas = vTipoRotaLeitura == "1";
    lstRotaLeitura->setProperty("colunas", colunas ? 8 : 1);
    lstRotaLeitura->setFlow(QListView::TopToBottom);
    lstRotaLeitura->setWrapping(colunas);
    lstRotaLeitura->setResizeMode(QListView::Adjust);
    if (colunas) {
        // Each column takes an eighth of the visible width but at least 40 pixels: 800 pixels give
        // 100 each, while 240 would give 30 and are raised to 40.
        const int largura = qMax(40, lstRotaLeitura->viewport()->width() / 8);
        lstRotaLeitura->setGridSize(QSize(largura, lstRotaLeitura->fontMetrics().height() + 2));
    } else {
        // An empty size switches the grid off, so lines take their natural size again in the
        // single column.
        lstRotaLeitura->setGridSize(QSize());
    }
}

// The grid width is computed from the list's width, so it has to be worked out again whenever the
// window changes size.
void frmlocalizar_Usuario::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ajustaColunasRota();
}

// The MDI frame is hidden too, otherwise it would stay on screen empty. Nothing is deleted, so the
// lists are still there at the next opening.
void frmlocalizar_Usuario::Esconde()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    hide();
}

void frmlocalizar_Usuario::closeEvent(QCloseEvent *e)
{
    Fecha_Tab();
    QWidget::closeEvent(e);
}

// Gives the control that takes the focus on a tab and, on most tabs, holds the search text. The
// route tab gives its result combo instead of the route list, and the lot tab gives the masked
// box, not the combo with its results. An unknown index, such as -1 for no tab, gives null.
QWidget *frmlocalizar_Usuario::controleBusca(int aba) const
{
    switch (aba) {
    case AbaLigacao: return cmbcod_ligacao;
    case AbaUsuario: return txtNome;
    case AbaProprietario: return txtNomeProp;
    case AbaCPF: return CmbCPF;
    case AbaEndereco: return txtEndereco;
    case AbaHidrometro: return cmbHidrometro;
    case AbaRoteiro: return cmbRotaLeitura;
    case AbaInscricao: return CmbInscricao;
    case AbaCDA: return cmbNumCDA;
    case AbaNumOrdem: return CmbNumOrdem;
    case AbaCodAntigo: return txtCodAntigo;
    case AbaLote: return MskCadLote;
    case AbaRG: return cmbRG;
    case AbaCEP: return cmbCEP;
    default: return nullptr;
    }
}

// The lot tab needs its own case because its results stand in a combo apart from the masked box.
// On the other tabs the searched text and the chosen line share one box. An unknown tab gives an
// empty text, as qobject_cast of null is null.
QString frmlocalizar_Usuario::textoResultado(int aba) const
{
    switch (aba) {
    case AbaRoteiro: return cmbRotaLeitura->text();
    case AbaLote: return CmbCadLote->text();
    default:
        if (auto *c = qobject_cast<ComboSimples *>(controleBusca(aba)))
            return c->text();
        if (auto *e = qobject_cast<QLineEdit *>(controleBusca(aba)))
            return e->text();
        return {};
    }
}

// Hiding the check box does not uncheck it: CmdAtualizar_Click reads its state on whatever tab is
// current.
void frmlocalizar_Usuario::Tabela_Click(int aba)
{
    ChkExibirCancelados->hide();
    if (QWidget *w = controleBusca(aba))
        w->setFocus();
    if (aba == AbaUsuario || aba == AbaProprietario || aba == AbaEndereco || aba == AbaLote)
        ChkExibirCancelados->show();
}

// Holds a plain pointer to the connection and a copy of the filter as they are now. It is built
// afresh for each search and should not be kept beyond it.
ContextoBusca frmlocalizar_Usuario::contexto() const
{
    ContextoBusca c;
    c.contas = estado().Conexao_Contas.get();
    c.filtro = vvSituacaoUsuario;
    c.tipoRotaLeitura = vTipoRotaLeitura;
    c.exibeLote = vExibeLote;
    return c;
}

void frmlocalizar_Usuario::CmdAtualizar_Click()
{
    Ampulheta ampulheta;
    const Estado &e = estado();
    Filtro f;
    // Only the miscellaneous-request window may pick connections in situation 'Z'.
    f.ocultaZ = Tipo_Localizar != "FrmRequerimentosDiversos";
    f.ocultaCancelados = !ChkExibirCancelados->isChecked();
    f.restringe = e.RestringeMunicipio;
    f.municipios = CodigosMunicipio(e.MunicipiosOperador);
    // Must be stored before contexto is called below, which copies it into the search.
    // LocalizaFiltro later reads the chosen line under this same filter.
    vvSituacaoUsuario = f;
    // Emptied before the search, so that a failed or refused one does not leave rows of the
    // previous result behind.
    matriz_.clear();

    const int aba = Tabela->currentIndex();
    const ContextoBusca c = contexto();
    Resultado r;
    Protecao p;
    const bool ok = p([&] {
        switch (aba) {
        case AbaLigacao: {
            QString texto = cmbcod_ligacao->text();
            // texto is passed as a variable and written back afterwards, so the box shows the code
            // as the search left it.
            r = BuscaCodigo(c, texto);
            cmbcod_ligacao->setText(texto);
            break;
        }
        case AbaUsuario: r = BuscaNome(c, txtNome->text(), false); break;
        case AbaProprietario: r = BuscaNome(c, txtNomeProp->text(), true); break;
        case AbaCPF: r = BuscaDocumento(c, CmbCPF->text(), false, ChkCPF_propr->isChecked()); break;
        case AbaEndereco: r = BuscaEndereco(c, txtEndereco->text()); break;
        case AbaHidrometro:
            r = BuscaHidrometro(c, cmbHidrometro->text(), ChkDesconsiderarPosicaoHd->isChecked());
            break;
        // The whole text of each marked line is passed on. With no line marked the search receives
        // an empty list.
        case AbaRoteiro: {
            QStringList rotas;
            for (int i = 0; i < lstRotaLeitura->count(); ++i)
                if (lstRotaLeitura->item(i)->isSelected())
                    rotas << lstRotaLeitura->item(i)->text();
            r = BuscaRota(c, rotas);
            break;
        }
        case AbaInscricao: r = BuscaInscricao(c, CmbInscricao->text()); break;
        case AbaCDA: r = BuscaDivida(c, cmbNumCDA->text(), false); break;
        case AbaNumOrdem: r = BuscaDivida(c, CmbNumOrdem->text(), true); break;
        case AbaCodAntigo: r = BuscaCodAntigo(c, txtCodAntigo->text()); break;
        // displayText keeps the spaces of unfilled positions, whereas text would drop them and
        // shift the parts that follow.
        case AbaLote: r = BuscaLote(c, MskCadLote->displayText()); break;
        case AbaRG: r = BuscaDocumento(c, cmbRG->text(), true, ChkRG_propr->isChecked()); break;
        case AbaCEP: r = BuscaCEP(c, cmbCEP->text()); break;
        default: break;
        }
    });
    if (!ok)
        return;
    // A refused input stops before aplica, so earlier results stay on screen unless limpaLista
    // asks for them to go. That clearing acts only where the tab's control is a combo.
    if (!r.recusa.isEmpty()) {
        if (r.limpaLista)
            if (auto *combo = qobject_cast<ComboSimples *>(controleBusca(aba)))
                combo->clear();
        recusa(aba, r.recusa);
        return;
    }
    matriz_ = r.matriz;
    aplica(aba, r);
}

void frmlocalizar_Usuario::recusa(int aba, const QString &mensagem)
{
    caixa::Beep();
    caixa::MsgBox(mensagem, caixa::Critico, kTitulo);
    // The old-code tab keeps the focus where it is.
    if (aba != AbaCodAntigo)
        if (QWidget *w = controleBusca(aba))
            w->setFocus();
}

void frmlocalizar_Usuario::aplica(int aba, const Resultado &r)
{
    auto preenche = [&](ComboSimples *combo) {
        combo->clear();
        for (const QString &l : r.linhas)
            combo->addItem(l);
    };
    auto preencheLista = [&](QListWidget *lista) {
        // Keeps highlight changes during the refill from overwriting the text the user typed.
        QScopedValueRollback<bool> achando(achando_, true);
        lista->clear();
        for (int i = 0; i < r.linhas.size(); ++i) {
            auto *item = new QListWidgetItem(r.linhas[i], lista);
            // The customer's code goes with its line: the hand-back needs no cutting.
            if (i < r.matriz.size())
                item->setData(Qt::UserRole, r.matriz[i].value(2).toLongLong());
        }
    };
    switch (aba) {
    case AbaLigacao:
        // A code that is found is handed straight to the caller, without a second click. When
        // nothing is found the list stays as it was, no hand-back runs, and only the message below
        // appears.
        if (!r.nadaEncontrado) {
            preenche(cmbcod_ligacao);
            cmbcod_ligacao->setCurrentIndex(0);
            cmdexibir_Click();
        }
        break;
    case AbaUsuario: preencheLista(lswNome); txtNome->setFocus(); break;
    case AbaProprietario: preencheLista(lswProprietario); txtNomeProp->setFocus(); break;
    case AbaEndereco: preencheLista(lswEndereco); txtEndereco->setFocus(); break;
    case AbaRoteiro: preenche(cmbRotaLeitura); cmbRotaLeitura->setFocus(); break;
    case AbaLote: preenche(CmbCadLote); CmbCadLote->setFocus(); break;
    case AbaCDA:
    case AbaNumOrdem: {
        auto *combo = static_cast<ComboSimples *>(controleBusca(aba));
        if (!r.nadaEncontrado) {
            preenche(combo);
            combo->setCurrentIndex(0);
        }
        // The hand-back runs even when nothing was found.
        cmdexibir_Click();
        break;
    }
    case AbaCodAntigo:
        // Nothing found keeps the previous list.
        if (!r.nadaEncontrado)
            preencheLista(lswCodAntigo);
        txtCodAntigo->setFocus();
        break;
    default:
        if (auto *combo = qobject_cast<ComboSimples *>(controleBusca(aba))) {
            preenche(combo);
            combo->setFocus();
        }
        break;
    }
    if (r.cortado)
        caixa::MsgBox(TextoCortado(), caixa::Informacao, "Controle de Localizar");
    if (r.nadaEncontrado)
        caixa::MsgBox(QString::fromUtf8("Nenhum registro encontrado com a especificação indicada...!"),
                      caixa::Pergunta, "Controle de Localizar");
}

void frmlocalizar_Usuario::LocalizaFiltro()
{
    const int aba = Tabela->currentIndex();
    Escolha e;
    Protecao p;
    // A list line shown in the box is re-read by its own code.
    const QListWidgetItem *item = nullptr;
    // The stored code is used only while the box still shows the highlighted line exactly. Once
    // the user edits the text, even by one character, the highlighted item no longer stands for it
    // and the text itself is searched.
    if (QLineEdit *caixa = qobject_cast<QLineEdit *>(controleBusca(aba)))
        if (QListWidget *lista = listaDaCaixa(caixa); lista && lista->currentItem() &&
                                                      lista->currentItem()->text() == caixa->text() &&
                                                      lista->currentItem()->data(Qt::UserRole).toLongLong() > 0)
            item = lista->currentItem();
    if (!p([&] {
            // The search:: prefix is required: without it the name would resolve to this member
            // function and not to the search.
            e = item ? search::ReleUsuario(contexto(), item->data(Qt::UserRole).toLongLong())
                     : search::LocalizaFiltro(contexto(), aba, textoResultado(aba));
        }))
        return;
    // An invalid choice returns without touching rsUsuario, so a hand-back must check
    // vSelecaoValida before reading the record.
    vSelecaoValida = e.valida;
    if (!e.valida)
        return;
    rsUsuario = e.usuario;
    // The code chosen on these four tabs is remembered and put back into the code box by
    // cmbcod_ligacao_GotFocus.
    if (rsUsuario && (aba == AbaLigacao || aba == AbaCDA || aba == AbaNumOrdem || aba == AbaCodAntigo))
        vCodLigacaoEscolhida = rsUsuario->text("cod_ligacao");
}

void frmlocalizar_Usuario::cmdexibir_Click()
{
    Ampulheta ampulheta;
    // Reset first, because LocalizaFiltro returns early when its read fails and would otherwise
    // leave the result of the previous choice. The hand-back below runs in either case.
    vSelecaoValida = false;
    LocalizaFiltro();
    // Only a window registered under exactly this key receives the customer.
    auto it = chamadoresUsuario().constFind(Tipo_Localizar);
    if (it != chamadoresUsuario().constEnd() && it->retorno)
        it->retorno(*this);
}

// Hides the dialog without deleting it, then lets the caller react, so the caller can take the
// focus with the dialog already out of the way.
void frmlocalizar_Usuario::cmdCancelar_Click()
{
    caixa::Beep();
    Esconde();
    auto it = chamadoresUsuario().constFind(Tipo_Localizar);
    if (it != chamadoresUsuario().constEnd() && it->cancelado)
        it->cancelado();
}

// On the user, owner and address tabs, a box with text only gets the focus back and the dialog
// stays open. Spaces alone count as text on the user tab but not on the other two.
void frmlocalizar_Usuario::trataEsc()
{
    const int aba = Tabela->currentIndex();
    if (aba == AbaUsuario && !txtNome->text().isEmpty()) {
        txtNome->setFocus();
        return;
    }
    if (aba == AbaProprietario && !txtNomeProp->text().trimmed().isEmpty()) {
        txtNomeProp->setFocus();
        return;
    }
    if (aba == AbaEndereco && !txtEndereco->text().trimmed().isEmpty()) {
        txtEndereco->setFocus();
        return;
    }
    // These three tabs cancel as the button does and tell the caller. On the other tabs the dialog
    // is deleted and the caller's cancelado does not run.
    if (aba == AbaUsuario || aba == AbaProprietario || aba == AbaEndereco)
        cmdCancelar_Click();
    else
        descarrega();
}

// Replaces whatever the box held with the last chosen code and drops the record held so far. The
// flag blocks a second entry while the box and its list are being changed.
void frmlocalizar_Usuario::cmbcod_ligacao_GotFocus()
{
    if (atualizandoFoco_)
        return;
    atualizandoFoco_ = true;
    Fecha_Tab();
    cmbcod_ligacao->setText(vCodLigacaoEscolhida);
    if (!vCodLigacaoEscolhida.trimmed().isEmpty()) {
        QString linha;
        Protecao p;
        if (p([&] { linha = LinhaCurtaDoCodigo(contexto(), vCodLigacaoEscolhida); }) && !linha.isEmpty()) {
            cmbcod_ligacao->clear();
            cmbcod_ligacao->addItem(linha);
            cmbcod_ligacao->lista()->setCurrentRow(0);
        }
        // Written again because the list was refilled and its row selected in between; the box has
        // to end with the bare code, not the whole line.
        cmbcod_ligacao->setText(vCodLigacaoEscolhida);
    }
    atualizandoFoco_ = false;
}

// Exact inverse of listaDaCaixa, so a new list tab must be added to both. Null means the object is
// not a list of such a tab, which is how the event filter recognises them.
QLineEdit *frmlocalizar_Usuario::caixaDaLista(QObject *lista) const
{
    if (lista == lswNome)
        return txtNome;
    if (lista == lswProprietario)
        return txtNomeProp;
    if (lista == lswEndereco)
        return txtEndereco;
    if (lista == lswCodAntigo)
        return txtCodAntigo;
    return nullptr;
}

QListWidget *frmlocalizar_Usuario::listaDaCaixa(QObject *caixa) const
{
    if (caixa == txtNome)
        return lswNome;
    if (caixa == txtNomeProp)
        return lswProprietario;
    if (caixa == txtEndereco)
        return lswEndereco;
    if (caixa == txtCodAntigo)
        return lswCodAntigo;
    return nullptr;
}

// Highlights the first line that begins with the text, ignoring case: "sil" finds "SILVA". An
// empty box matches the first line, and of identical lines the first one wins. The box must be one
// of the four listaDaCaixa knows, as the list is used unchecked.
void frmlocalizar_Usuario::achaNaLista(QLineEdit *caixa)
{
    // The box keeps the text as typed while the list follows it.
    QScopedValueRollback<bool> achando(achando_, true);
    QListWidget *lista = listaDaCaixa(caixa);
    const QString texto = caixa->text();
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->item(i)->text().startsWith(texto, Qt::CaseInsensitive)) {
            lista->setCurrentRow(i);
            lista->scrollToItem(lista->item(i));
            return;
        }
    }
    // Without a match the highlight is removed, so no earlier item stays current under a text it
    // does not fit.
    lista->setCurrentRow(-1);
}

// Returning true swallows the key and false lets the control handle it. The order matters: Esc is
// taken before everything else, and list tabs are dealt with before the general Enter rule.
bool frmlocalizar_Usuario::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        // Esc on a name or address list first empties its search box.
        if (o == lswNome || o == lswProprietario || o == lswEndereco) {
            // With text in the box, the first Esc empties it and keeps the focus on the list; a
            // second one finds it empty and reaches trataEsc, which cancels.
            QLineEdit *caixa = caixaDaLista(o);
            if (!caixa->text().trimmed().isEmpty()) {
                caixa->clear();
                static_cast<QWidget *>(o)->setFocus();
                return true;
            }
        }
        trataEsc();
        return true;
    }
    // Either the combo or its inner box may receive the focus, so both are tested. False is
    // returned so that the control still handles the focus event itself.
    if (e->type() == QEvent::FocusIn && (o == cmbcod_ligacao->caixa() || o == cmbcod_ligacao)) {
        cmbcod_ligacao_GotFocus();
        return false;
    }

    // The box of a list tab.
    if (QListWidget *lista = listaDaCaixa(o)) {
        auto *caixa = static_cast<QLineEdit *>(o);
        if (e->type() == QEvent::FocusIn) {
            lista->viewport()->update();
            achaNaLista(caixa);
        } else if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (Enter(e)) {
                Pressiona(CmdAtualizar);
                return true;
            }
            // The arrows move from the box into the list, taking the highlighted line into the box
            // first. With an empty list the key is left to the box.
            if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
                if (lista->count() == 0)
                    return false;
                if (lista->currentItem())
                    caixa->setText(lista->currentItem()->text());
                lista->setFocus();
                return true;
            }
            // A new letter after a picked line starts a new search text.
            if (!k->text().isEmpty() && caixa->text().trimmed().size() > 30)
                caixa->clear();
        }
        // False lets the box insert the key itself after the clear above: with a picked line of
        // 125 characters, typing M leaves just "M". A text of 30 characters or fewer is kept and
        // edited as usual.
        return false;
    }

    // The list of a list tab.
    auto *lista = qobject_cast<QListWidget *>(o);
    if (lista && caixaDaLista(lista)) {
        QLineEdit *caixa = caixaDaLista(lista);
        auto *k = static_cast<QKeyEvent *>(e);
        if (e->type() == QEvent::KeyRelease && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            if (lista->currentItem())
                caixa->setText(lista->currentItem()->text());
        } else if (e->type() == QEvent::KeyPress) {
            if (Enter(e)) {
                Pressiona(cmdexibir);
                return true;
            }
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint()) {
                // Typing on the list goes on in the box.
                caixa->setFocus();
                caixa->setText(t);
                caixa->end(false);
                // The character is already in the box, so the key is swallowed; passed on, the
                // list would also use it for its own keyboard search.
                return true;
            }
        }
        return false;
    }

    // Enter in a combo or the lot box runs the search.
    if (Enter(e)) {
        for (ComboSimples *c : {cmbcod_ligacao, CmbCPF, cmbHidrometro, CmbInscricao, cmbNumCDA, CmbNumOrdem,
                                CmbCadLote, cmbRG, cmbCEP})
            if (o == c->caixa()) {
                // Called directly and not through Pressiona, so the focus does not move to the
                // button before the search reads the box.
                CmdAtualizar_Click();
                return true;
            }
        if (o == MskCadLote) {
            CmdAtualizar_Click();
            return true;
        }
    }
    // The CEP box takes digits (at most eight) and Backspace only.
    if (o == cmbCEP->caixa() && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (t.isEmpty() || t == "\b")
            return false;
        const QChar ch = t.at(0);
        // A ninth digit is swallowed, since eight are already there.
        if (ch >= '0' && ch <= '9')
            return cmbCEP->text().size() >= 8;
        // Letters and punctuation are swallowed, while control characters, such as those of Ctrl
        // shortcuts, still reach the box.
        return ch.isPrint();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq
