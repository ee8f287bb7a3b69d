/*
 * Lets the clerk pick a material or service with its quantity and value, and hands the choice to
 * the caller that vTipo stands for. Abre sets vTipo, then Form_Load fills the lists and settings;
 * a new highlight or a finished quantity reprices the value box. In the plain layout items go out
 * one by one, while in the split layout lines gather in a water and a sewer list until
 * CmdFinalizar_Click replaces the caller's budget with them. Form_Unload does its work once per
 * opening, however the window goes away.
 */
#include "requests/common/frmadicionar_valores.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/common/precos.h"
#include "requests/common/valores.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kJanelaValores = "FrmAdicionar_Valores";
const char *kDadosValores = "Controle de Dados";

// Item data of the lists.
constexpr int kCodigo = Qt::UserRole, kHora = Qt::UserRole + 1, kQtde = Qt::UserRole + 2, kValor = Qt::UserRole + 3;

// "1,00" in the workstation's own separators, so it always reads back as 1.
QString umaUnidade() { return FormataNumero(db::Dinheiro::deInteiro(1), 2, true); }

// The quantity and value travel as integers in the item data, not in the text, so adding up and
// sending lines does not depend on formatting. dinheiroDe reads them back and relies on the same
// decimos4 form.
QListWidgetItem *itemDivisao(const QString &texto, qint64 codigo, db::Dinheiro qtde, db::Dinheiro valor)
{
    auto *i = new QListWidgetItem(texto);
    i->setData(kCodigo, codigo);
    i->setData(kQtde, qtde.decimos4());
    i->setData(kValor, valor.decimos4());
    return i;
}

db::Dinheiro dinheiroDe(const QListWidgetItem *i, int papel)
{
    return db::Dinheiro::deDecimos4(i->data(papel).toLongLong());
}

// The four digits of the hour box (hours then minutes).
QString digitosHora(const QLineEdit *caixa)
{
    // Blanks and the colon of the mask are skipped, so an empty box gives an empty string and
    // `1_:30` gives 130; callers pad it on the left to four digits.
    QString d;
    for (QChar c : caixa->text())
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

FrmAdicionar_Valores *FrmAdicionar_Valores::aberta()
{
    return qobject_cast<FrmAdicionar_Valores *>(janelaAberta(kJanelaValores));
}

FrmAdicionar_Valores *FrmAdicionar_Valores::Abre(int vTipo)
{
    auto *j = janelaMantida<FrmAdicionar_Valores>(kJanelaValores, [] { return new FrmAdicionar_Valores; });
    // Shown again for the same caller, it keeps what the clerk was doing.
    if (!j->vvTelaAberta || j->vTipo != vTipo) {
        // Form_Load reads vTipo, so it is set first. vvTelaAberta is false after Form_Unload,
        // which makes a window kept from an earlier use load afresh.
        j->vTipo = qint16(vTipo);
        j->Form_Load();
    }
    mostraJanela(j);
    return j;
}

void FrmAdicionar_Valores::fechaDoChamador(int vTipo)
{
    FrmAdicionar_Valores *j = aberta();
    // Only a window opened for this same caller is closed; another caller's pop-up stays. semFoco_
    // must be set before fecharTela, because closing runs Form_Unload, which reads it.
    if (j && j->vvTelaAberta && j->vTipo == vTipo) {
        // Its caller's button is going away with the caller.
        j->semFoco_ = true;
        j->fecharTela();
    }
}

FrmAdicionar_Valores::FrmAdicionar_Valores()
{
    setObjectName(kJanelaValores);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Adicionar serviços e materiais"));
    auto nomeia = [](QWidget *w, const char *nome) { w->setObjectName(nome); };
    Tabela = new QTabWidget(this);
    nomeia(Tabela, "Tabela");
    LstMaterial = new QListWidget;
    nomeia(LstMaterial, "LstMaterial");
    LstServico = new QListWidget;
    nomeia(LstServico, "LstServico");
    // listaAtual() and the checks on currentIndex() count on this order: 0 is materials, 1
    // services.
    Tabela->addTab(LstMaterial, "Materiais");
    Tabela->addTab(LstServico, u(" Serviços e taxas"));
    TxtQtde = new QLineEdit(umaUnidade(), this);
    nomeia(TxtQtde, "TxtQtde");
    MskQtde_Hora = new QLineEdit(this);
    nomeia(MskQtde_Hora, "MskQtde_Hora");
    MskQtde_Hora->setInputMask("99:99;_");
    MskQtde_Hora->hide();
    TxtValor = new QLineEdit("0,00", this);
    nomeia(TxtValor, "TxtValor");
    TxtValor->setEnabled(false);
    // Each line is one budget row.
    limitaPelaColuna(TxtQtde, schema::Banco::Requerim, "Orcamento", "qtde", "Quantidade");
    limitaPelaColuna(TxtValor, schema::Banco::Requerim, "Orcamento", "valor", "Valor");
    LblValor = new QLabel("Valor Total:", this);
    nomeia(LblValor, "LblValor");
    auto botao = [this](QPushButton *&b, const char *nome, const QString &texto) {
        b = new QPushButton(texto, this);
        b->setObjectName(nome);
    };
    botao(CmdAlterarValor, "CmdAlterarValor", u("Alterar Valor do Serviço"));
    botao(CmdAdicionar, "CmdAdicionar", "&Adicionar");
    botao(CmdSair, "CmdSair", "Sai&r");
    botao(Cmd_addAgua, "Cmd_addAgua", "&AGUA");
    botao(Cmd_addEsg, "Cmd_addEsg", "&ESGOTO");
    botao(CmdFinalizar, "CmdFinalizar", "&Finalizar");
    FrameDivNat = new QGroupBox(this);
    nomeia(FrameDivNat, "FrameDivNat");
    List_agua = new QListWidget(FrameDivNat);
    nomeia(List_agua, "List_agua");
    List_esgoto = new QListWidget(FrameDivNat);
    nomeia(List_esgoto, "List_esgoto");
    for (QListWidget *l : {List_agua, List_esgoto})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmd_delAgua = new QPushButton("Remover", FrameDivNat);
    nomeia(cmd_delAgua, "cmd_delAgua");
    cmd_delEsg = new QPushButton("Remover", FrameDivNat);
    nomeia(cmd_delEsg, "cmd_delEsg");
    for (QListWidget *l : {LstMaterial, LstServico, List_agua, List_esgoto})
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *divisao = new QGridLayout(FrameDivNat);
    divisao->addWidget(new QLabel(u("ÁGUA"), FrameDivNat), 0, 0);
    divisao->addWidget(new QLabel("ESGOTO", FrameDivNat), 0, 1);
    divisao->addWidget(List_agua, 1, 0);
    divisao->addWidget(List_esgoto, 1, 1);
    divisao->addWidget(cmd_delAgua, 2, 0);
    divisao->addWidget(cmd_delEsg, 2, 1);
    auto *campos = new QGridLayout;
    campos->addWidget(new QLabel("Quantidade:", this), 0, 0);
    campos->addWidget(TxtQtde, 0, 1);
    campos->addWidget(MskQtde_Hora, 0, 2);
    campos->addWidget(LblValor, 1, 0);
    campos->addWidget(TxtValor, 1, 1);
    campos->addWidget(CmdAlterarValor, 1, 2);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {CmdAdicionar, Cmd_addAgua, Cmd_addEsg, CmdFinalizar, CmdSair})
        botoes->addWidget(b);
    auto *raiz = new QVBoxLayout(this);
    raiz->addWidget(Tabela, 1);
    raiz->addLayout(campos);
    raiz->addWidget(FrameDivNat, 1);
    raiz->addLayout(botoes);

    connect(CmdAdicionar, &QPushButton::clicked, this, &FrmAdicionar_Valores::CmdAdicionar_Click);
    connect(CmdAlterarValor, &QPushButton::clicked, this, &FrmAdicionar_Valores::CmdAlterarValor_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmAdicionar_Valores::CmdSair_Click);
    connect(Cmd_addAgua, &QPushButton::clicked, this, &FrmAdicionar_Valores::Cmd_addAgua_Click);
    connect(Cmd_addEsg, &QPushButton::clicked, this, &FrmAdicionar_Valores::Cmd_addEsg_Click);
    connect(cmd_delAgua, &QPushButton::clicked, this, &FrmAdicionar_Valores::cmd_delAgua_Click);
    connect(cmd_delEsg, &QPushButton::clicked, this, &FrmAdicionar_Valores::cmd_delEsg_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmAdicionar_Valores::CmdFinalizar_Click);
    connect(Tabela, &QTabWidget::currentChanged, this, [this] { Tabela_Change(); });
    for (QListWidget *l : {LstMaterial, LstServico}) {
        // Every way the highlight moves prices the line highlighted.
        connect(l, &QListWidget::itemSelectionChanged, this, [this, l] { Lista_Click(l); });
        // With the split layout on, a double click cannot tell water from sewer, so it adds
        // nothing and the clerk uses the two buttons.
        connect(l, &QListWidget::itemDoubleClicked, this, [this] {
            if (!FrameDivNat->isVisibleTo(this))
                CmdAdicionar_Click();
        });
    }
    for (QLineEdit *c : {TxtQtde, MskQtde_Hora, TxtValor})
        c->installEventFilter(this);
    // Esc closes the pop-up from whichever control has the focus.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &FrmAdicionar_Valores::fecharTela);
    // Limits Esc to this pop-up and its children, so it does not act while the focus is in another
    // window.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    layoutDividido(false);
}

// A normal close has already run Form_Unload, whose guard makes this second call do nothing; a
// window destroyed without a close event still gets its unload here.
FrmAdicionar_Valores::~FrmAdicionar_Valores()
{
    Form_Unload();
}

bool FrmAdicionar_Valores::divisaoVisivel() const
{
    // isVisibleTo asks whether the frame would show once its window does, so the answer holds even
    // while the pop-up itself is still hidden.
    return FrameDivNat->isVisibleTo(this);
}

void FrmAdicionar_Valores::layoutDividido(bool dividido)
{
    FrameDivNat->setVisible(dividido);
    FrameDivNat->setEnabled(dividido);
    CmdAdicionar->setVisible(!dividido);
    CmdAdicionar->setEnabled(!dividido);
    for (QPushButton *b : {Cmd_addAgua, Cmd_addEsg, CmdFinalizar}) {
        b->setVisible(dividido);
        b->setEnabled(dividido);
    }
    // 3930 and 8130 twips.
    const QSize tamanho(560, dividido ? 560 : 300);
    resize(tamanho);
    // The frame only grows: split asks for 576 by 600 and plain for 576 by 340, so a frame already
    // at 576 by 600 keeps its size when the split goes away.
    if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
        moldura->resize(moldura->size().expandedTo(tamanho + QSize(16, 40)));
}

void FrmAdicionar_Valores::Form_Load()
{
    // Rearms Form_Unload for this opening; without it a window used again would close with no
    // beep, no state reset and no focus given back.
    descarregada_ = semFoco_ = false;
    Enche_lista();
    // For kind 1 the value is only hidden: Calcula_Valor still fills the box and
    // CmdAdicionar_Click still sends it.
    const bool semValor = vTipo == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{LblValor, TxtValor, CmdAlterarValor})
        w->setVisible(!semValor);
    vIDtipoLig_A.clear();
    vIDtipoLig_E.clear();
    List_agua->clear();
    List_esgoto->clear();
    Protecao p;
    p([&] {
        const db::Rows c = ConexaoContas().query("SELECT OS_divide_natureza FROM Controle");
        // A Controle table with no row counts as N. Only the exact value X turns the split on.
        vOSDivideNatureza = c.isEmpty() ? QString("N") : c.front().text("OS_divide_natureza").trimmed();
    });
    vEnviaPreOrcBaixa =
        LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 16).trimmed().toUpper() == "SIM" ? "S"
                                                                                                               : "N";
    vvTelaAberta = true;
    layoutDividido(false);
    const requests::ChamadorValores *chamador = requests::chamadorValores(vTipo);
    if (vTipo != 2 || !chamador || !chamador->contexto)
        return;
    const requests::ContextoLigacaoValores ctx = chamador->contexto();
    p([&] {
        db::Connection &req = ConexaoRequerimento();
        // The first listed type of each kind wins.
        for (qsizetype i = ctx.tiposLigacao.size() - 1; i >= 0; --i) {
            // The type code sits in three characters from column 63 of the caller's line. A code
            // with no row in Tipo_ligacao is passed over, and a type other than A, 2 or E fills
            // neither field.
            const QString codigo = fixo::Pedaco(ctx.tiposLigacao[i], 63, 3);
            const QVariant tipo = req.scalar("SELECT tipo FROM Tipo_ligacao WHERE cod_tipo_ligacao = ?",
                                             {fixo::ValorNumerico(codigo)});
            if (!tipo.isValid())
                continue;
            const QString t = tipo.toString().trimmed();
            if (t == "A" || t == "2")
                vIDtipoLig_A = codigo;
            else if (t == "E")
                vIDtipoLig_E = codigo;
        }
    });
    if (vOSDivideNatureza != "X")
        return;
    // Splitting needs water and sewer both and at least two types; with one type there is nothing
    // to share out between the lists.
    if (ctx.agua && ctx.esgoto && ctx.tiposLigacao.size() > 1) {
        layoutDividido(true);
        preencheDivisao();
    }
}

// Loads the caller's current budget into the two lists, since CmdFinalizar_Click deletes that
// budget and sends back only what the lists hold. The budget is walked from its end, so the lists
// show it in reverse.
void FrmAdicionar_Valores::preencheDivisao()
{
    const requests::ChamadorValores *chamador = requests::chamadorValores(vTipo);
    if (!chamador || !chamador->contexto)
        return;
    const requests::ContextoLigacaoValores ctx = chamador->contexto();
    List_agua->clear();
    List_esgoto->clear();
    Protecao p;
    p([&] {
        db::Connection &req = ConexaoRequerimento();
        for (qsizetype i = ctx.orcamento.size() - 1; i >= 0; --i) {
            const QString &linha = ctx.orcamento[i];
            const QVariant tipo = req.scalar("SELECT tipo FROM Tipo_ligacao WHERE cod_tipo_ligacao = ?",
                                             {fixo::ValorNumerico(linha.right(3))});
            // A line whose type has no row goes with the water lines.
            QListWidget *destino = tipo.isValid() && tipo.toString().trimmed() == "E" ? List_esgoto : List_agua;
            // The nine characters from column 35 hold either form of quantity. With `01:30` the
            // colon falls on column 41, the hours on 39 and the minutes on 42, giving
            // quantidadeHoras(1, 30); without a colon there the field is read as a number, and an
            // unreadable one is zero.
            const auto qtde = fixo::Pedaco(linha, 41, 1) == ":"
                                  ? requests::quantidadeHoras(int(fixo::ValorNumerico(fixo::Pedaco(linha, 39, 2))),
                                                              int(fixo::ValorNumerico(fixo::Pedaco(linha, 42, 2))))
                                  : requests::LeValor(fixo::Pedaco(linha, 35, 9)).value_or(db::Dinheiro());
            const db::Dinheiro valor = requests::LeValor(fixo::Pedaco(linha, 44, 10)).value_or(db::Dinheiro());
            // Code and figures go into the item data; the text is for display only, the budget
            // line less its first four and last four characters.
            destino->addItem(itemDivisao(linha.mid(4, linha.size() - 8), fixo::ValorNumerico(fixo::Pedaco(linha, 64, 4)),
                                         qtde, valor));
        }
    });
}

void FrmAdicionar_Valores::Enche_lista()
{
    LstMaterial->clear();
    LstServico->clear();
    Protecao p;
    p([&] {
        const db::Rows rows = ConexaoRequerimento().query(
            "SELECT cod_servico, nome_servico, tipo, converte_hora, Situacao FROM Servico WHERE cod_servico <> ? "
            "ORDER BY cod_servico",
            {estado().ParamControle107});
        for (const db::Row &r : rows) {
            if (r.text("Situacao").trimmed() != "A")
                continue;
            const QString tipo = r.text("tipo").trimmed().toUpper();
            const qint64 codigo = r.value("cod_servico").toLongLong();
            // Only a row of type S can be marked for hours; a T or M row keeps N whatever
            // converte_hora says.
            QString marca = "N";
            if (tipo == "S" && !r.text("converte_hora").trimmed().isEmpty())
                marca = r.text("converte_hora").trimmed().left(1).toUpper();
            // Name in 30 columns, 20 blanks, code in four, then the mark. Other methods cut the
            // name back out of the first 30 or 35 columns, so the widths cannot change alone.
            const QString texto = fixo::Ajusta(r.text("nome_servico").trimmed(), 30) + QString(20, ' ') +
                                  fixo::Zeros(codigo, 4) + marca;
            QListWidget *lista = tipo == "M" ? LstMaterial : (tipo == "T" || tipo == "S") ? LstServico : nullptr;
            if (!lista)
                continue;
            auto *item = new QListWidgetItem(texto, lista);
            item->setData(kCodigo, codigo);
            item->setData(kHora, marca == "S");
        }
    });
}

QListWidget *FrmAdicionar_Valores::listaAtual() const
{
    return Tabela->currentIndex() == 0 ? LstMaterial : LstServico;
}

QString FrmAdicionar_Valores::itemEscolhido() const
{
    QListWidget *l = !LstMaterial->selectedItems().isEmpty() ? LstMaterial : LstServico;
    return l->selectedItems().isEmpty() ? QString() : l->selectedItems().front()->text().trimmed();
}

// Runs on each change of the highlight, also when it is emptied. The quantity box shown must fit
// the service, and the hour box is reset to 01:00 before Calcula_Valor, which reads it. The value
// box is locked again, so typing a value has to be asked for anew.
void FrmAdicionar_Valores::Lista_Click(QListWidget *lista)
{
    const QList<QListWidgetItem *> sel = lista->selectedItems();
    const bool hora = lista == LstServico && !sel.isEmpty() && sel.front()->data(kHora).toBool();
    TxtQtde->setVisible(!hora);
    MskQtde_Hora->setVisible(hora);
    if (hora)
        MskQtde_Hora->setText("0100");
    TxtValor->setEnabled(false);
    if (!sel.isEmpty())
        Calcula_Valor(sel.front()->data(kCodigo).toLongLong());
}

void FrmAdicionar_Valores::Tabela_Change()
{
    listaAtual()->clearSelection();
    TxtQtde->setText(umaUnidade());
    TxtValor->setText("0,00");
}

void FrmAdicionar_Valores::Calcula_Valor(qint64 Cod_Servico)
{
    vValor_Alterado = {};
    TxtValor->setText(FormataNumero(requests::LeValor(TxtValor->text()).value_or(db::Dinheiro()), 4, true));
    Protecao p;
    p([&] {
        const auto preco = requests::lePreco(ConexaoRequerimento(), Cod_Servico);
        if (!preco)
            return;
        db::Dinheiro qtde;
        if (preco->hora) {
            // Padding on the left reads the digits from the minutes up: 130 becomes 0130, 1 hour
            // and 30 minutes, and an empty box is 0 hours and 0 minutes.
            const QString d = digitosHora(MskQtde_Hora).rightJustified(4, '0');
            qtde = requests::quantidadeHoras(d.left(2).toInt(), d.right(2).toInt());
        } else {
            qtde = requests::LeValor(TxtQtde->text()).value_or(db::Dinheiro());
        }
        vValor_Alterado = requests::valorItem(*preco, qtde);
        TxtValor->setText(FormataNumero(vValor_Alterado, 4, true));
    });
}

// `Lista` does two jobs: it picks the list, with anything but the exact word material meaning
// services, and it goes into the message. The highlight is checked first, then that the quantity
// reads as a value above zero; only the first refusal is told.
bool FrmAdicionar_Valores::Testa_Campos(const QString &Lista)
{
    QString erro;
    QListWidget *l = Lista == "material" ? LstMaterial : LstServico;
    const auto qtde = requests::LeValor(TxtQtde->text());
    if (l->selectedItems().isEmpty())
        erro = u("É necessário indicar o ") + Lista + ". Verifique...!";
    else if (TxtQtde->text().trimmed().isEmpty() || !qtde || *qtde <= db::Dinheiro())
        erro = u("É necessário indicar a qtde do ") + Lista + ". Verifique...!";
    if (erro.isEmpty())
        return true;
    caixa::Beep();
    caixa::MsgBox(erro, caixa::Critico, kDadosValores);
    return false;
}

db::Dinheiro FrmAdicionar_Valores::quantidade() const
{
    if (MskQtde_Hora->isVisibleTo(this)) {
        const QString d = digitosHora(MskQtde_Hora).rightJustified(4, '0');
        return requests::quantidadeHoras(d.left(2).toInt(), d.right(2).toInt());
    }
    return requests::LeValor(TxtQtde->text()).value_or(db::Dinheiro());
}

void FrmAdicionar_Valores::CmdAdicionar_Click()
{
    // Taken from the box, not from the last calculation, because the clerk may have typed over it.
    // 12,3456 goes out as 12,35.
    vValor_Alterado = requests::LeValor(TxtValor->text()).value_or(db::Dinheiro()).arredondado(2);
    const QString lista = Tabela->currentIndex() == 0 ? QString("material") : u("serviço");
    if (!Testa_Campos(lista))
        return;
    QListWidget *l = listaAtual();
    requests::ItemValores item;
    item.mudanca = u("Inclusão");
    item.codigo = l->selectedItems().front()->data(kCodigo).toLongLong();
    item.qtde = quantidade();
    item.valor = vValor_Alterado;
    item.porQuantidade = !MskQtde_Hora->isVisibleTo(this);
    // Split by nature applies when Controle says X and the screen setting is N; only then does
    // kind 2 tie the item to a connection type.
    const bool divide = vOSDivideNatureza == "X" && vEnviaPreOrcBaixa == "N";
    if (vTipo == 2) {
        const requests::ChamadorValores *chamador = requests::chamadorValores(2);
        if (item.porQuantidade) {
            const bool aguaEsgoto = chamador && chamador->contexto && chamador->contexto().aguaEsgoto;
            // The water type is taken first, and the sewer type when water is blank. With
            // aguaEsgoto set no type is chosen here and the field keeps its default.
            if (divide && !aguaEsgoto)
                item.tipoLigacao = fixo::ValorNumerico(vIDtipoLig_A.trimmed().isEmpty() ? vIDtipoLig_E : vIDtipoLig_A);
        } else if (divide) {
            // The clerk says which listed type the hours belong to.
            if (chamador && chamador->relacionaLigacao)
                chamador->relacionaLigacao(item, itemEscolhido().left(30).trimmed());
            // Leaves without entregaValores: an hour item in this case is left to
            // relacionaLigacao, so the delivery below must not see it.
            return;
        }
    }
    if (vTipo != 3)
        requests::entregaValores(vTipo, item);
    if (vOSDivideNatureza != "X" && vEnviaPreOrcBaixa == "N")
        TxtValor->setEnabled(false);
}

void FrmAdicionar_Valores::CmdAlterarValor_Click()
{
    if (Tabela->currentIndex() == 1 && !LstServico->selectedItems().isEmpty()) {
        std::optional<requests::Preco> preco;
        Protecao p;
        p([&] { preco = requests::lePreco(ConexaoRequerimento(), LstServico->selectedItems().front()->data(kCodigo).toLongLong()); });
        // A fee priced from percentages is never typed.
        if (preco && (!preco->perc_agua.zero() || !preco->perc_esgo.zero()))
            return;
    }
    // Enabled before the focus, since a disabled widget does not accept it.
    TxtValor->setEnabled(true);
    TxtValor->setFocus();
}

// Adds the item to the water or sewer list, joining it with a line of the same service already
// there: 2 for 10,00 and then 1 for 5,00 become one line of 3 for 15,00 at the bottom. Nothing
// reaches the caller until CmdFinalizar_Click.
void FrmAdicionar_Valores::adicionaDivisao(QListWidget *lista)
{
    const QString nome = Tabela->currentIndex() == 0 ? QString("material") : u("serviço");
    if (!Testa_Campos(nome))
        return;
    QListWidget *origem = listaAtual();
    const QString escolhido = origem->selectedItems().front()->text().trimmed();
    const qint64 codigo = origem->selectedItems().front()->data(kCodigo).toLongLong();
    db::Dinheiro qtde = quantidade();
    db::Dinheiro valor = requests::LeValor(TxtValor->text()).value_or(db::Dinheiro()).arredondado(2);
    for (int i = lista->count() - 1; i >= 0; --i) {
        QListWidgetItem *antigo = lista->item(i);
        if (antigo->data(kCodigo).toLongLong() != codigo)
            continue;
        // One line a service: the quantities and their values add up.
        qtde += dinheiroDe(antigo, kQtde);
        valor += dinheiroDe(antigo, kValor);
        // takeItem gives up the list's ownership, so the item has to be deleted here; its figures
        // were read just before.
        delete lista->takeItem(i);
        break;
    }
    const QString texto = fixo::Ajusta(escolhido.left(35), 35) + fixo::Ajusta(" " + qtde.texto(2), 8) +
                          fixo::Ajusta(FormataNumero(valor, 2, true), 16) + fixo::Zeros(codigo, 4);
    lista->addItem(itemDivisao(texto, codigo, qtde, valor));
}

void FrmAdicionar_Valores::Cmd_addAgua_Click() { adicionaDivisao(List_agua); }

void FrmAdicionar_Valores::Cmd_addEsg_Click() { adicionaDivisao(List_esgoto); }

// Deleting an item also takes it out of its list widget, and selectedItems() returns a separate
// list, so the walk is not disturbed.
void FrmAdicionar_Valores::cmd_delAgua_Click() { qDeleteAll(List_agua->selectedItems()); }

void FrmAdicionar_Valores::cmd_delEsg_Click() { qDeleteAll(List_esgoto->selectedItems()); }

void FrmAdicionar_Valores::CmdFinalizar_Click()
{
    const requests::ChamadorValores *chamador = requests::chamadorValores(vTipo);
    if (!chamador || !chamador->contexto)
        return;
    // Read once before the removals, so the loop walks the budget as it was even if a removal
    // changes the caller's list.
    const QStringList orcamento = chamador->contexto().orcamento;
    for (qsizetype i = orcamento.size() - 1; i >= 0; --i) {
        requests::ItemValores fora;
        fora.mudanca = u("Exclusão");
        fora.codigo = fixo::ValorNumerico(fixo::Pedaco(orcamento[i], 64, 4));
        requests::entregaValores(vTipo, fora);
    }
    QString agua = vIDtipoLig_A, esgoto = vIDtipoLig_E;
    if (esgoto.trimmed().isEmpty() || agua.trimmed().isEmpty()) {
        caixa::MsgBox("vIDtipoLig_E ou vIDtipoLig_A vazio!", 0, {});
        // A list without a type of its own takes the other one's.
        if (agua.trimmed().isEmpty())
            agua = esgoto;
        else
            esgoto = agua;
    }
    const std::pair<QListWidget *, QString> listas[] = {{List_esgoto, esgoto}, {List_agua, agua}};
    for (const auto &[lista, tipo] : listas)
        for (int i = 0; i < lista->count(); ++i) {
            const QListWidgetItem *l = lista->item(i);
            requests::ItemValores item;
            item.mudanca = u("Inclusão");
            item.codigo = l->data(kCodigo).toLongLong();
            item.qtde = dinheiroDe(l, kQtde);
            item.valor = dinheiroDe(l, kValor);
            item.tipoLigacao = fixo::ValorNumerico(tipo);
            requests::entregaValores(vTipo, item);
        }
    List_agua->clear();
    List_esgoto->clear();
    fecharTela();
}

// The box is rewritten with two decimals and the quantity is later read from it, so 1,234 becomes
// 1,23 for good. Unreadable text becomes 0,00, which Testa_Campos refuses. The repricing
// overwrites a value typed by hand.
void FrmAdicionar_Valores::TxtQtde_LostFocus()
{
    const auto v = requests::LeValor(TxtQtde->text());
    TxtQtde->setText(v ? FormataNumero(*v, 2, true) : QString("0,00"));
    QListWidget *l = listaAtual();
    if (!l->selectedItems().isEmpty())
        Calcula_Valor(l->selectedItems().front()->data(kCodigo).toLongLong());
}

// `1_:30` becomes 01:30; 01:75 is refused, since minutes stop at 59, and goes back to 01:00; an
// empty box or 00:00 goes to 01:00 without a message. The reset comes before the repricing, so the
// value matches the hours left in the box.
void FrmAdicionar_Valores::MskQtde_Hora_LostFocus()
{
    const QString d = digitosHora(MskQtde_Hora);
    const int v = d.toInt();
    if (v > 0) {
        const QString quatro = d.rightJustified(4, '0');
        MskQtde_Hora->setText(quatro);
        if (quatro.right(2).toInt() > 59) {
            caixa::MsgBox(u("Hora inválida. Verifique...!"), caixa::Informacao, kDadosValores);
            MskQtde_Hora->setText("0100");
        }
    } else {
        MskQtde_Hora->setText("0100");
    }
    if (!LstServico->selectedItems().isEmpty())
        Calcula_Valor(LstServico->selectedItems().front()->data(kCodigo).toLongLong());
}

// Tidies the typed value without calling Calcula_Valor, which would put the calculated one back.
void FrmAdicionar_Valores::TxtValor_LostFocus()
{
    const auto v = requests::LeValor(TxtValor->text());
    TxtValor->setText(v ? FormataNumero(*v, 4, true) : QString("0,00"));
}

bool FrmAdicionar_Valores::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        // Opening a context menu or switching to another window is not leaving the field; reacting
        // there would rewrite a half-typed entry.
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason) {
            if (obj == TxtQtde)
                TxtQtde_LostFocus();
            else if (obj == MskQtde_Hora)
                MskQtde_Hora_LostFocus();
            else if (obj == TxtValor)
                TxtValor_LostFocus();
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void FrmAdicionar_Valores::CmdSair_Click() { fecharTela(); }

void FrmAdicionar_Valores::fecharTela()
{
    // Inside an MDI area the frame is what has to close; it passes the close on to this widget, so
    // closeEvent still runs.
    if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
        moldura->close();
    else
        close();
}

void FrmAdicionar_Valores::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

void FrmAdicionar_Valores::Form_Unload()
{
    // Reached from closeEvent and from the destructor. The flag lets only the first through, so
    // the beep and the return of the focus happen once per opening.
    if (descarregada_)
        return;
    descarregada_ = true;
    caixa::Beep();
    vvTelaAberta = false;
    if (const requests::ChamadorValores *c = requests::chamadorValores(vTipo); c && c->focaBotao && !semFoco_)
        c->focaBotao();
}

} // namespace rq
