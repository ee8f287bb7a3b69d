/*
 * Shows four lists of places (zones, reading routes, districts, streets) in tabs and turns the
 * selected rows into the links of a manoeuvre, and stored links back into selected rows. inicia
 * reads the route type and must run before the lists are used, since loading and link types depend
 * on it and on the current level. Selection is the data here, while the current row is only the
 * cursor that the text searches move. Both searches share one remembered position, and guarda_
 * silences them while the code itself empties or opens a box.
 */
#include "network/manoeuvres/painel_locais.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "search/padrao.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::manobras {

namespace {

// Item data slots. Qt::UserRole itself holds the zone on route rows and the numeric code on
// district and street rows, so a row must be read with the function that matches how preenche
// filled it. kNome is set on code rows only.
constexpr int kRotaRota = Qt::UserRole + 1, kRotaSetor = Qt::UserRole + 2, kRotaQuadra = Qt::UserRole + 3,
              kNome = Qt::UserRole + 4;

// MultiSelection makes a click toggle one row and leave the others. The list has no parent yet;
// the tab layout takes it over in the constructor.
QListWidget *novaLista(const char *nome)
{
    auto *l = new QListWidget;
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    return l;
}

// NoUpdate moves the cursor without touching the selection. A plain setCurrentRow would go through
// the selection mode and could change which places are saved, merely by searching.
void tornaAtual(QListWidget *lst, int linha) { lst->setCurrentRow(linha, QItemSelectionModel::NoUpdate); }

// One entry per row in row order, so an index found in the result is also a row number of the
// list. It takes the stored name, not the text shown.
QVector<QString> nomes(const QListWidget *lst)
{
    QVector<QString> out(lst->count());
    for (int i = 0; i < lst->count(); ++i)
        out[i] = lst->item(i)->data(kNome).toString();
    return out;
}

} // namespace

// For rows filled with their route parts. The row must exist: item() gives null outside 0 to
// count() - 1 and is dereferenced unchecked.
Roteiro RoteiroDoItem(const QListWidget *lst, int linha)
{
    const QListWidgetItem *i = lst->item(linha);
    return {i->data(Qt::UserRole).toString(), i->data(kRotaRota).toInt(), i->data(kRotaSetor).toInt(),
            i->data(kRotaQuadra).toInt()};
}

// For district and street rows only; on a route row the same slot holds the zone. The row must
// exist here too.
qint64 CodigoDoItem(const QListWidget *lst, int linha) { return lst->item(linha)->data(Qt::UserRole).toLongLong(); }

PainelLocais::PainelLocais(QWidget *parent) : QWidget(parent)
{
    setObjectName("PainelLocais");
    Tabela = new QTabWidget;
    Tabela->setObjectName("Tabela");
    lstQuadranteZona = novaLista("lstQuadranteZona");
    lstRotaleitura = novaLista("lstRotaleitura");
    lstBairros = novaLista("lstBairros");
    lstLogradouro = novaLista("lstLogradouro");
    auto busca = [](const char *caixa, const char *botao, QLineEdit *&t, QPushButton *&b) {
        t = new QLineEdit;
        t->setObjectName(caixa);
        t->setToolTip(QString::fromUtf8("Texto a procurar na lista"));
        limitaTextoLivre(t, 50);
        b = new QPushButton(QString::fromUtf8("Buscar"));
        b->setObjectName(botao);
    };
    busca("txtBuscaBairro", "cmdBuscaBairro", txtBuscaBairro, cmdBuscaBairro);
    busca("txtBuscaLogradouro", "cmdBuscaLogradouro", txtBuscaLogradouro, cmdBuscaLogradouro);
    const QString dica = QString::fromUtf8("Utilize a combinação CRTL + F para habilitar o campo de busca");
    auto aba = [&](QListWidget *lst, QLineEdit *t, QPushButton *b, const char *titulo) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        // Only tabs given a search box get the filter, on the list for Ctrl+F and on the box for
        // Enter and Esc. The other two lists never reach eventFilter.
        if (t) {
            auto *h = new QHBoxLayout;
            h->addWidget(t);
            h->addWidget(b);
            v->addLayout(h);
            lst->setToolTip(dica);
            lst->installEventFilter(this);
            t->installEventFilter(this);
        }
        v->addWidget(lst);
        Tabela->addTab(w, QString::fromUtf8(titulo));
    };
    // The order of these calls fixes the tab numbers 0 to 3, which setTabVisible, setCurrentIndex
    // and Tabela_Click use as bare numbers.
    aba(lstQuadranteZona, nullptr, nullptr, "Quadrante/Zona");
    aba(lstRotaleitura, nullptr, nullptr, "Rota de leitura");
    aba(lstBairros, txtBuscaBairro, cmdBuscaBairro, "Bairro");
    aba(lstLogradouro, txtBuscaLogradouro, cmdBuscaLogradouro, "Logradouro");
    // Rows run downwards and go on in a further column when the height is used up.
    lstRotaleitura->setFlow(QListView::TopToBottom);
    lstRotaleitura->setWrapping(true);

    PnlOpcoes = new QGroupBox(QString::fromUtf8("Opções"));
    PnlOpcoes->setObjectName("PnlOpcoes");
    OptSetor = new QRadioButton("&Setor");
    OptSetor->setObjectName("OptSetor");
    OptQuadra = new QRadioButton("&Quadra");
    OptQuadra->setObjectName("OptQuadra");
    OptSubQuadrante = new QRadioButton("S&ub-qdte");
    OptSubQuadrante->setObjectName("OptSubQuadrante");
    auto *ho = new QHBoxLayout(PnlOpcoes);
    ho->addWidget(OptSetor);
    ho->addWidget(OptQuadra);
    ho->addWidget(OptSubQuadrante);
    PnlOpcoes->hide();

    lblAviso = new QLabel;
    lblAviso->setObjectName("lblAviso");
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(lblAviso);
    v->addWidget(Tabela);
    v->addWidget(PnlOpcoes);
    Tabela->setTabVisible(0, false);
    Tabela->setTabVisible(1, false);
    Tabela->setCurrentIndex(2);

    // clicked comes from the user, not from setChecked, so code that checks a button must call
    // mudaNivel itself to have the lists reloaded.
    connect(OptSetor, &QRadioButton::clicked, this, &PainelLocais::OptSetor_Click);
    connect(OptQuadra, &QRadioButton::clicked, this, &PainelLocais::OptQuadra_Click);
    connect(OptSubQuadrante, &QRadioButton::clicked, this, &PainelLocais::OptSubQuadrante_Click);
    connect(cmdBuscaBairro, &QPushButton::clicked, this, &PainelLocais::cmdBuscaBairro_Click);
    connect(cmdBuscaLogradouro, &QPushButton::clicked, this, &PainelLocais::cmdBuscaLogradouro_Click);
    connect(Tabela, &QTabWidget::tabBarClicked, this, &PainelLocais::Tabela_Click);
    // The scan takes the text with the key just typed.
    connect(txtBuscaBairro, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!guarda_)
            procura(lstBairros, t, 0, false);
    });
    connect(txtBuscaLogradouro, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!guarda_)
            procura(lstLogradouro, t, 0, false);
    });
}

// False when either read fails, here or in the list loading. The type and level are set before
// Carrega_ListasLocais because it reads both, and checking OptQuadra in code starts no second
// load.
bool PainelLocais::inicia()
{
    Estado &e = estado();
    QString instalacao;
    Protecao p;
    if (!p([&] {
            tipoRotaLeit_ = LeTipoRotaLeit(*e.Conexao_Contas);
            instalacao = NomeInstalacao(*e.Conexao_Contas);
        }))
        return false;
    lblAviso->setText(QString::fromUtf8("ATENÇÃO! Quadrante/Zona e Rota não serão exibidos para ") + instalacao);
    nivel_ = kNivelQuadra;
    OptQuadra->setChecked(true);
    PnlOpcoes->hide();
    return Carrega_ListasLocais();
}

// Appends without clearing, so the caller empties the list first. Painting is held off while the
// rows go in, which matters for long lists.
void PainelLocais::preenche(QListWidget *lst, const QVector<ItemLocal> &itens, bool roteiro)
{
    lst->setUpdatesEnabled(false);
    for (const ItemLocal &i : itens) {
        auto *item = new QListWidgetItem(i.texto);
        if (roteiro) {
            item->setData(Qt::UserRole, i.roteiro.zona);
            item->setData(kRotaRota, i.roteiro.rota);
            item->setData(kRotaSetor, i.roteiro.setor);
            item->setData(kRotaQuadra, i.roteiro.quadra);
        } else {
            item->setData(Qt::UserRole, i.codigo);
            item->setData(kNome, i.nome);
        }
        lst->addItem(item);
    }
    lst->setUpdatesEnabled(true);
}

// Reloads all four lists and so drops every selection, districts and streets included. They are
// cleared before the read: if it fails, the lists stay empty and false is returned.
bool PainelLocais::Carrega_ListasLocais()
{
    for (QListWidget *l : {lstQuadranteZona, lstBairros, lstLogradouro, lstRotaleitura})
        l->clear();
    const Estado &e = estado();
    ListasLocais listas;
    Protecao p;
    if (!p([&] {
            listas = CarregaLocais(*e.Conexao_Contas, tipoRotaLeit_, nivel_, e.RestringeMunicipio,
                                   search::CodigosMunicipio(e.MunicipiosOperador));
        }))
        return false;
    preenche(lstBairros, listas.bairros, false);
    preenche(lstLogradouro, listas.logradouros, false);
    preenche(lstQuadranteZona, listas.zonas, true);
    preenche(lstRotaleitura, listas.rotas, true);
    lstRotaleitura->setProperty("Columns", ColunasRotas(tipoRotaLeit_, nivel_));
    return true;
}

bool PainelLocais::algumSelecionado() const
{
    for (const QListWidget *l : {lstQuadranteZona, lstRotaleitura, lstBairros, lstLogradouro})
        if (!l->selectedItems().isEmpty())
            return true;
    return false;
}

void PainelLocais::limpaSelecao()
{
    for (QListWidget *l : {lstQuadranteZona, lstRotaleitura, lstBairros, lstLogradouro})
        l->clearSelection();
}

// Walks rows by position, so the links come out in list order and not in the order of the clicks.
// Zones and routes share one vector and are told apart by their type text.
Ligacoes PainelLocais::ligacoesSelecionadas() const
{
    Ligacoes l;
    for (int i = 0; i < lstQuadranteZona->count(); ++i)
        if (lstQuadranteZona->item(i)->isSelected())
            l.roteiros.push_back({RoteiroDoItem(lstQuadranteZona, i), kTipoQuadrante});
    // The type follows the level the route rows were loaded at. mudaNivel keeps the two in step by
    // reloading whenever nivel_ changes.
    const QString tipo = TipoLigacaoRota(tipoRotaLeit_, nivel_);
    for (int i = 0; i < lstRotaleitura->count(); ++i)
        if (lstRotaleitura->item(i)->isSelected())
            l.roteiros.push_back({RoteiroDoItem(lstRotaleitura, i), tipo});
    for (int i = 0; i < lstBairros->count(); ++i)
        if (lstBairros->item(i)->isSelected())
            l.bairros.push_back(CodigoDoItem(lstBairros, i));
    for (int i = 0; i < lstLogradouro->count(); ++i)
        if (lstLogradouro->item(i)->isSelected())
            l.logradouros.push_back(CodigoDoItem(lstLogradouro, i));
    return l;
}

// Same walk as ligacoesSelecionadas, but keeps the texts as shown. Route rows carry an empty name
// and code 0; district and street rows carry an empty route.
ListasLocais PainelLocais::selecionados() const
{
    ListasLocais out;
    auto junta = [](const QListWidget *lst, QVector<ItemLocal> &itens, bool roteiro) {
        for (int i = 0; i < lst->count(); ++i) {
            const QListWidgetItem *it = lst->item(i);
            if (!it->isSelected())
                continue;
            if (roteiro)
                itens.push_back({it->text(), {}, 0, RoteiroDoItem(lst, i)});
            else
                itens.push_back({it->text(), it->data(kNome).toString(), CodigoDoItem(lst, i), {}});
        }
    };
    junta(lstQuadranteZona, out.zonas, true);
    junta(lstRotaleitura, out.rotas, true);
    junta(lstBairros, out.bairros, false);
    junta(lstLogradouro, out.logradouros, false);
    return out;
}

// Only adds to the selection; a caller that wants exactly these links clears it first. A link with
// no matching row selects nothing, so ligacoesSelecionadas can then return fewer links than were
// passed in.
void PainelLocais::selecionaLigacoes(const Ligacoes &l)
{
    const QString nivel = NivelDasLigacoes(l);
    // The level must be settled before any row is selected, because changing it reloads the lists
    // and would wipe the selection. Without a level in the links, or with route type 1, the
    // current one stays.
    if (tipoRotaLeit_ != 1 && !nivel.isEmpty()) {
        (nivel == kNivelSetor ? OptSetor : nivel == kNivelSubQtde ? OptSubQuadrante : OptQuadra)->setChecked(true);
        mudaNivel(nivel);
    }
    for (const LigacaoRoteiro &r : l.roteiros) {
        QListWidget *lst = r.tipo == kTipoQuadrante ? lstQuadranteZona : lstRotaleitura;
        // Only the first row equal to the route is selected, whereas the codes below select every
        // row that carries them.
        for (int i = 0; i < lst->count(); ++i)
            if (RoteiroDoItem(lst, i) == r.roteiro) {
                lst->item(i)->setSelected(true);
                break;
            }
    }
    auto codigos = [](QListWidget *lst, const QVector<qint64> &cods) {
        for (int i = 0; i < lst->count(); ++i)
            if (cods.contains(CodigoDoItem(lst, i)))
                lst->item(i)->setSelected(true);
    };
    codigos(lstBairros, l.bairros);
    codigos(lstLogradouro, l.logradouros);
    // Puts each cursor back on the first row, leaving the selection just made as it is.
    for (QListWidget *lst : {lstQuadranteZona, lstRotaleitura, lstBairros, lstLogradouro})
        if (lst->count() > 0)
            tornaAtual(lst, 0);
}

void PainelLocais::mudaNivel(const QString &nivel)
{
    // Clicking the level already in force must not reload, or the user would lose the places
    // selected so far.
    if (nivel == nivel_)
        return;
    nivel_ = nivel;
    Carrega_ListasLocais();
}

void PainelLocais::OptSetor_Click() { mudaNivel(kNivelSetor); }
void PainelLocais::OptQuadra_Click() { mudaNivel(kNivelQuadra); }
void PainelLocais::OptSubQuadrante_Click() { mudaNivel(kNivelSubQtde); }

// Moves the cursor to the first match from inicio on. Without a match it goes to row 0 or to the
// last row, as primeiraSemAchado says, but the last row is remembered either way so that the next
// Enter wraps. With 5 rows and the only match at 2, Enter scans from 3, finds nothing, remembers 4
// and shows row 0; the next Enter starts at 0 and reaches 2 again.
void PainelLocais::procura(QListWidget *lst, const QString &texto, int inicio, bool primeiraSemAchado)
{
    if (lst->count() == 0)
        return;
    const int i = ProcuraNome(nomes(lst), texto, inicio);
    if (i >= 0) {
        indiceBusca_ = i;
        tornaAtual(lst, i);
        return;
    }
    // The scan ran to the end: its last row is the one remembered.
    indiceBusca_ = lst->count() - 1;
    tornaAtual(lst, primeiraSemAchado ? 0 : lst->count() - 1);
}

void PainelLocais::cmdBuscaBairro_Click()
{
    if (guarda_)
        return;
    // The button starts over from the top, unlike Enter, which goes on after the last match.
    // procura sets the position again unless the list is empty.
    indiceBusca_ = 0;
    procura(lstBairros, txtBuscaBairro->text(), 0, false);
}

void PainelLocais::cmdBuscaLogradouro_Click()
{
    if (guarda_)
        return;
    indiceBusca_ = 0;
    procura(lstLogradouro, txtBuscaLogradouro->text(), 0, false);
}

// True means the key is used up. Esc and Enter are swallowed even while guarda_ is set, so they do
// not travel on to the window, where they could close a dialog or press its default button.
bool PainelLocais::teclaBusca(QLineEdit *caixa, QListWidget *lst, int tecla)
{
    if (tecla == Qt::Key_Escape) {
        if (!guarda_) {
            if (lst->count() > 0)
                tornaAtual(lst, 0);
            if (limpaBuscaNoEsc)
                caixa->clear();
        }
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (!guarda_) {
            // Continues below the remembered row and wraps past the end: in a list of 5, position
            // 4 gives 5, which becomes 0. An empty list also gives 0, and procura then does
            // nothing.
            int inicio = indiceBusca_ + 1;
            if (inicio >= lst->count())
                inicio = 0;
            procura(lst, caixa->text(), inicio, true);
        }
        return true;
    }
    return false;
}

void PainelLocais::abreBusca(QLineEdit *caixa)
{
    // processEvents can deliver waiting keys and clicks in the middle of this method. With the
    // guard up the search handlers ignore them, so none moves the cursor before the box is empty
    // and focused.
    guarda_ = true;
    QCoreApplication::processEvents();
    caixa->clear();
    caixa->setFocus();
    guarda_ = false;
    indiceBusca_ = 0;
}

// Watches two lists and two boxes. Other keys typed in a box get false from teclaBusca and so
// reach the box as normal typing.
bool PainelLocais::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (o == txtBuscaBairro)
        return teclaBusca(txtBuscaBairro, lstBairros, k->key());
    if (o == txtBuscaLogradouro)
        return teclaBusca(txtBuscaLogradouro, lstLogradouro, k->key());
    // Tests that Ctrl is among the modifiers, so Ctrl+Shift+F works as well. Returning true keeps
    // the F from the list's own keyboard handling.
    if (k->key() == Qt::Key_F && (k->modifiers() & Qt::ControlModifier)) {
        if (o == lstBairros)
            abreBusca(txtBuscaBairro);
        else if (o == lstLogradouro)
            abreBusca(txtBuscaLogradouro);
        else
            return false;
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// Empties the boxes under the guard so that no search runs. The cursors and the remembered
// position stay where they were.
void PainelLocais::limpaBuscas()
{
    guarda_ = true;
    txtBuscaBairro->clear();
    txtBuscaLogradouro->clear();
    guarda_ = false;
}

// Runs on a click on the tab bar, not when code changes the tab. With exclusaoZonaRota set, going
// to the routes while zones are selected asks first, and Yes gives up the zones.
void PainelLocais::Tabela_Click(int indice)
{
    if (exclusaoZonaRota && indice == 1 && !lstQuadranteZona->selectedItems().isEmpty()) {
        const int r = caixa::MsgBox(QString::fromUtf8("Já foi selecionado o quadrante/zona para esta manobra.\n"
                                                      "Deseja desmarcar a selação de quadrate/zona para selecionar a "
                                                      "Rota de leitura?"),
                                    caixa::SimNao, QString::fromUtf8("Controle de Dados"));
        if (r == caixa::Yes) {
            // The level buttons are offered only for route types other than 1, the same test
            // selecionaLigacoes makes before changing level.
            if (tipoRotaLeit_ != 1)
                PnlOpcoes->show();
            lstQuadranteZona->clearSelection();
        } else {
            Tabela->setCurrentIndex(2);
        }
    }
    // Done on every tab click, whatever the answer above, so a search text does not linger from
    // one tab to another.
    limpaBuscas();
}

} // namespace rq::manobras
