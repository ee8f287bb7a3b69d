/*
 * Edits the property inscriptions of the calling window in a shared in-memory table, one
 * QStringList per row, and hands the resulting list over on closing. An inscription typed in the
 * masked field, or picked from the list and copied there, goes through Ve_se_existe, which
 * searches the databases for another user of it and enables the buttons that fit. The buttons
 * change the table and the list; no SQL write is made here. TabelaLixo, read at construction,
 * decides the property fields: 7 uses the whole set, 2 the waste field, other values hide them.
 */
#include "registers/frmcadusdadosadicionais06.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "registers/janela_suspensa.h"
#include "requests/common/precos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::registers {

namespace {

// Serves as object name and as the key for registering, requesting and removing the release of the
// fields, so these uses must share one string.
const QString kJanelaInscricao = "FrmcadusDadosAdicionais06";
const QString kTituloInscricao = "Controle de Dados";
constexpr int kLinhasUsadas = 51; // rows 0 to 50 of the caller's table
// Stands in column 0 of a removed row. Being non-empty, it keeps the row from being taken as free
// and lets loops that stop at the first empty row go past it.
const QString kRemovida = "999999";

const char *const kCategorias[] = {"RESIDENCIAL", "COMERCIAL", "INDUSTRIAL", "PÚBLICA", "OUTROS"};
// Runs parallel to kCategorias: the combo index picks the letter stored in column 2. The letter is
// not the initial of the name; index 3, PÚBLICA, is stored as D.
const char kLetrasCategoria[] = {'A', 'B', 'C', 'D', 'O'};

// Description, 100 blanks and the code digit, read back as the last character.
QString itemCodificado(const char *descricao, int codigo) { return u(descricao) + QString(100, ' ') + QString::number(codigo); }

QComboBox *listaFixa(QWidget *pai, const char *nome)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    QFont fixa("Courier New");
    fixa.setStyleHint(QFont::TypeWriter);
    c->setFont(fixa);
    return c;
}

// An empty column 0 means a free row. value(0) also gives an empty text for a row without columns,
// so such a row counts as free.
bool linhaEmUso(const QStringList &l) { return !l.value(0).isEmpty() && l.value(0) != kRemovida; }

// A "SIM"/"NÃO" list shows "S" as SIM and anything else as NÃO.
void mostraSimNao(QComboBox *c, const QString &valor) { c->setCurrentIndex(valor.trimmed() == "S" ? 0 : 1); }

// A coded list shows the item whose code is the value; none otherwise.
void mostraCodigo(QComboBox *c, const QString &valor)
{
    const QString v = valor.trimmed();
    c->setCurrentIndex(-1);
    // The length test matters because endsWith is true for an empty text, which would select the
    // last item. With value "1" the occupation list shows LOTE VAGO.
    for (int i = 0; i < c->count(); ++i)
        if (v.size() == 1 && c->itemText(i).endsWith(v))
            c->setCurrentIndex(i);
}

// Takes the digit that itemCodificado put after the blanks, so ASFALTO gives "1". No choice gives
// an empty text, which colunasImovel treats differently on insert and on alteration.
QString codigoImovelEscolhido(const QComboBox *c) { return c->currentIndex() < 0 ? QString() : c->currentText().right(1); }
// SIM gives S and NÃO gives N, the form that mostraSimNao reads back.
QString letraImovelEscolhida(const QComboBox *c) { return c->currentIndex() < 0 ? QString() : c->currentText().left(1); }

// The area as shown: "###,###,##0.00" with the workstation's separators, or
// nothing when it is zero.
QString areaFormatada(db::Dinheiro area) { return area.zero() ? QString() : FormataNumero(area, 2, true); }

} // namespace

// Translates the stored mask into QLineEdit's symbols, one character at a time into a new text.
// Successive replacements would not work: # becomes 9, and 9 itself becomes 0. For example,
// "##.##-?" gives "99.99-A".
QString MascaraInscricao(const QString &mascara)
{
    QString out;
    for (const QChar ch : mascara) {
        switch (ch.unicode()) {
        case '#': out += '9'; break;  // digit
        case '9': out += '0'; break;  // optional digit
        case '?': out += 'A'; break;  // letter
        case 'A': out += 'N'; break;  // letter or digit
        case 'a': out += 'n'; break;  // optional letter or digit
        case '&': out += 'X'; break;  // any character
        case 'C': out += 'x'; break;  // optional character
        default:
            // A literal that Qt would read as a mask symbol gets a backslash, so a plain X comes
            // out as \X; points, dashes and slashes pass unchanged.
            if (QString("AaNnXx90Dd#HhBb><!\\[]{}").contains(ch))
                out += '\\';
            out += ch;
        }
    }
    return out;
}

FrmcadusDadosAdicionais06 *FrmcadusDadosAdicionais06::Abre(int telaReq, QWidget *chamador)
{
    // The window deletes itself on closing, so callers may use the returned pointer only while it
    // is open.
    auto *j = new FrmcadusDadosAdicionais06(telaReq, chamador);
    mostraJanelaSuspensa(j, [j] { j->Form_Deactivate(); });
    return j;
}

FrmcadusDadosAdicionais06::FrmcadusDadosAdicionais06(int telaReq, QWidget *chamador)
    : vTelaReq(telaReq), chamador_(chamador)
{
    setObjectName(kJanelaInscricao);
    setWindowTitle(u("Dados da inscrição cadastral"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *raiz = new QVBoxLayout(this);
    Frame = new QGroupBox(this);
    Frame->setObjectName("Frame");
    auto *g = new QGridLayout(Frame);
    MskInscricaoCad = new QLineEdit(Frame);
    MskInscricaoCad->setObjectName("MskInscricaoCad");
    CmbInscricaoCad = new QComboBox(Frame);
    CmbInscricaoCad->setObjectName("CmbInscricaoCad");
    CmbInscricaoCad->setEditable(true);
    // Typed text must not become an item on Enter, because the items are what devolveAoChamador
    // gives to the caller.
    CmbInscricaoCad->setInsertPolicy(QComboBox::NoInsert);
    CmbCategoria = new QComboBox(Frame);
    CmbCategoria->setObjectName("CmbCategoria");
    TxtArea_Construida = new QLineEdit(Frame);
    TxtArea_Construida->setObjectName("TxtArea_Construida");
    int linha = 0;
    for (auto [rotulo, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Inscrição cad.:", MskInscricaoCad}, {"", CmbInscricaoCad}, {"Categoria:", CmbCategoria},
             {"Área construída:", TxtArea_Construida}}) {
        auto *l = new QLabel(u(rotulo), Frame);
        l->setBuddy(w);
        g->addWidget(l, linha, 0);
        g->addWidget(w, linha++, 1);
    }
    raiz->addWidget(Frame);

    TabConfig = new QTabWidget(this);
    TabConfig->setObjectName("TabConfig");
    TabInscricao = new QWidget(TabConfig);
    auto *gi = new QGridLayout(TabInscricao);
    CmbOcupacao = listaFixa(TabInscricao, "CmbOcupacao");
    CmbTipoPavimentacao = listaFixa(TabInscricao, "CmbTipoPavimentacao");
    CmbLixo = listaFixa(TabInscricao, "CmbLixo");
    CmbResiduoSolido = listaFixa(TabInscricao, "CmbResiduoSolido");
    CmbIluminacaoPubl = listaFixa(TabInscricao, "CmbIluminacaoPubl");
    CmbPavimentacao = listaFixa(TabInscricao, "CmbPavimentacao");
    // The three arrays go by the same index: label member, label text and list of one grid row.
    // Adding a field means extending each of them and the loop counts of 6, including the loop
    // that hides the fields further down.
    QLabel **rotulos[] = {&LblOcupacao, &LblTipoPavimentacao, &LblLixo, &LblResiduoSolido, &LblIluminacaoPubl,
                          &LblPavimentacao};
    const char *textos[] = {"Ocupação:", "Tipo pavimentação:", "Lixo:", "Resíduo saúde:", "Iluminação Públ.:",
                            "Pavimentação:"};
    QComboBox *listas[] = {CmbOcupacao, CmbTipoPavimentacao, CmbLixo, CmbResiduoSolido, CmbIluminacaoPubl,
                           CmbPavimentacao};
    for (int i = 0; i < 6; ++i) {
        *rotulos[i] = new QLabel(u(textos[i]), TabInscricao);
        (*rotulos[i])->setBuddy(listas[i]);
        gi->addWidget(*rotulos[i], i, 0);
        gi->addWidget(listas[i], i, 1);
        listas[i]->setEnabled(false);
    }
    txtCobranca = new QLineEdit(TabInscricao);
    txtCobranca->setObjectName("txtCobranca");
    txtCobranca->setEnabled(false);
    auto *lc = new QLabel(u("Cobrança:"), TabInscricao);
    lc->setBuddy(txtCobranca);
    gi->addWidget(lc, 6, 0);
    gi->addWidget(txtCobranca, 6, 1);
    cmdLiberaEdicao = new QPushButton(TabInscricao);
    cmdLiberaEdicao->setObjectName("cmdLiberaEdicao");
    cmdLiberaEdicao->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    cmdLiberaEdicao->setToolTip(u("Liberar edição"));
    gi->addWidget(cmdLiberaEdicao, 6, 2);
    TabConfig->addTab(TabInscricao, u("Inscrição"));

    TabReducao = new QWidget(TabConfig);
    auto *gr = new QGridLayout(TabReducao);
    CmbDataInicial = new QComboBox(TabReducao);
    CmbDataInicial->setObjectName("CmbDataInicial");
    MskDataInicial = new QLineEdit(TabReducao);
    MskDataInicial->setObjectName("MskDataInicial");
    MskDataFinal = new QLineEdit(TabReducao);
    MskDataFinal->setObjectName("MskDataFinal");
    for (QLineEdit *m : {MskDataInicial, MskDataFinal})
        m->setInputMask("99/99/9999");
    CmdIns = new QPushButton(TabReducao);
    CmdIns->setObjectName("CmdIns");
    CmdIns->setToolTip(u("Inserir período"));
    CmdIns->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    CmdExc = new QPushButton(TabReducao);
    CmdExc->setObjectName("CmdExc");
    CmdExc->setToolTip(u("Excluir período"));
    CmdExc->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    gr->addWidget(new QLabel(u("Períodos cadastrados:"), TabReducao), 0, 0);
    gr->addWidget(CmbDataInicial, 0, 1);
    gr->addWidget(new QLabel(u("Data inicial:"), TabReducao), 1, 0);
    gr->addWidget(MskDataInicial, 1, 1);
    gr->addWidget(new QLabel(u("Data final:"), TabReducao), 2, 0);
    gr->addWidget(MskDataFinal, 2, 1);
    gr->addWidget(CmdIns, 3, 0);
    gr->addWidget(CmdExc, 3, 1);
    // The reduction periods are kept only by the suite's customer screen.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbDataInicial, MskDataInicial, MskDataFinal, CmdIns, CmdExc})
        w->setEnabled(false);
    TabConfig->addTab(TabReducao, u("Redução lixo"));
    raiz->addWidget(TabConfig);

    auto *botoes = new QHBoxLayout;
    // The button is taken by reference to the member pointer, so the new widget is stored in the
    // class and not in a local copy.
    auto botao = [&](QPushButton *&b, const char *nome, const char *texto) {
        b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(true);
        botoes->addWidget(b);
    };
    botao(CmdInserir, "CmdInserir", "&Inserir");
    botao(CmdAlterar, "CmdAlterar", "&Alterar");
    botao(CmdExcluir, "CmdExcluir", "&Excluir");
    botao(CmdSair, "CmdSair", "&Sair");
    raiz->addLayout(botoes);

    connect(CmdInserir, &QPushButton::clicked, this, &FrmcadusDadosAdicionais06::CmdInserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &FrmcadusDadosAdicionais06::CmdAlterar_Click);
    connect(CmdExcluir, &QPushButton::clicked, this, &FrmcadusDadosAdicionais06::CmdExcluir_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmcadusDadosAdicionais06::CmdSair_Click);
    connect(cmdLiberaEdicao, &QPushButton::clicked, this, &FrmcadusDadosAdicionais06::cmdLiberaEdicao_Click);
    // The activated signal comes from a choice by the user, not from setEditText or from filling
    // the list, so PreencheDados does not trigger the handler.
    connect(CmbInscricaoCad, &QComboBox::activated, this, &FrmcadusDadosAdicionais06::CmbInscricaoCad_Click);
    // The list's text follows the masked field's.
    connect(MskInscricaoCad, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (CmbInscricaoCad->currentText() != t)
            CmbInscricaoCad->setEditText(t);
    });
    for (QObject *o : std::initializer_list<QObject *>{MskInscricaoCad, CmbInscricaoCad, CmbCategoria})
        o->installEventFilter(this);
    ConfereAoSair(MskInscricaoCad, [this] { MskInscricaoCad_LostFocus(); });
    ConfereAoSair(TxtArea_Construida, [this] { TxtArea_Construida_LostFocus(); });
    // The callback is kept outside the window and may outlast it; the QPointer turns a late
    // release into no action.
    registraLiberacao(kJanelaInscricao, [eu = QPointer(this)](const QString &id) {
        if (eu)
            eu->liberarTelaAdm(id);
    });

    for (const char *c : kCategorias)
        CmbCategoria->addItem(u(c));
    CmbCategoria->setCurrentIndex(-1);
    PreencheDados();

    Protecao p;
    p([&] {
        // The first control row by code decides. An empty Controle table gives 0, which leads to
        // the branch that hides the property fields.
        const db::Rows ctl = ConexaoContas().query("SELECT tabela_lixo FROM Controle ORDER BY cod_controle LIMIT 1");
        TabelaLixo = ctl.isEmpty() ? 0 : int(ctl.front().integer("tabela_lixo"));
    });
    // With a stored mask the field follows it; without one it takes free text of up to 20
    // characters.
    mascara_ = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 73).trimmed();
    if (!mascara_.isEmpty())
        MskInscricaoCad->setInputMask(MascaraInscricao(mascara_));
    else
        MskInscricaoCad->setMaxLength(20);

    // CmbLixo and CmbPavimentacao are not in this group. With TabelaLixo 7 they stay disabled
    // until liberarTelaAdm runs; with 2 the group is disabled again and CmbLixo alone is enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbOcupacao, CmbTipoPavimentacao, CmbResiduoSolido,
                                                        CmbIluminacaoPubl, txtCobranca})
        w->setEnabled(true);
    if (TabelaLixo == 2 || TabelaLixo == 7) {
        const bool reducao =
            LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLESERVICOLIXO7", 9).trimmed() == "0" &&
            LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLESERVICOLIXO7", 10).trimmed().toDouble() != 0;
        // The reduction tab is shown when the first setting is "0" and the second reads as a
        // number other than zero. Hiding a tab this way keeps its index.
        TabConfig->setTabVisible(1, reducao);
        CmbOcupacao->addItem(itemCodificado("CONSTRUÇÃO", 0));
        CmbOcupacao->addItem(itemCodificado("LOTE VAGO", 1));
        CmbTipoPavimentacao->addItem(itemCodificado("POLIÉDRICO", 0));
        CmbTipoPavimentacao->addItem(itemCodificado("ASFALTO", 1));
        CmbTipoPavimentacao->addItem(itemCodificado("NÃO TEM", 2));
        for (QComboBox *c : {CmbLixo, CmbResiduoSolido, CmbIluminacaoPubl, CmbPavimentacao})
            c->addItems({"SIM", u("NÃO")});
        // Adding items made Qt select the first one in each list; without this reset an untouched
        // field would be stored as a real choice.
        for (QComboBox *c : listas)
            c->setCurrentIndex(-1);
        if (TabelaLixo == 2) {
            txtCobranca->clear();
            for (QWidget *w : std::initializer_list<QWidget *>{CmbOcupacao, CmbTipoPavimentacao, CmbResiduoSolido,
                                                                CmbIluminacaoPubl, txtCobranca})
                w->setEnabled(false);
            CmbLixo->setEnabled(true);
        }
    } else {
        // With another table value no property field applies: the lists get no items and
        // colunasImovel writes blanks in their columns.
        for (int i = 0; i < 6; ++i) {
            (*rotulos[i])->hide();
            listas[i]->hide();
        }
        cmdLiberaEdicao->hide();
        TabConfig->hide();
    }
    Limpar_Variaveis();
    // Comes after the tabs have been shown or hidden, so the window takes the size of what remains
    // visible.
    adjustSize();
}

// Withdraws the release callback registered in the constructor under the same name.
FrmcadusDadosAdicionais06::~FrmcadusDadosAdicionais06() { removeLiberacao(kJanelaInscricao); }

// Gives a reference to the shared state, so a change by Inserir, Alterar or Excluir takes effect
// at once and closing the window does not undo it. Caller type 1 has a table of its own; the
// others share vArrayInscricao.
QVector<QStringList> &FrmcadusDadosAdicionais06::tabela() const
{
    return vTelaReq == 1 ? estado().vArrayInscricaoAltCad : estado().vArrayInscricao;
}

// Gives the trimmed, upper-case form used for table comparisons and SQL parameters. Going through
// it everywhere keeps "ab.12" and "AB.12" from counting as two inscriptions.
QString FrmcadusDadosAdicionais06::inscricao() const
{
    // A mask's literals alone are no inscription.
    const QString t = MskInscricaoCad->text().trimmed().toUpper();
    // Separators are removed from a copy just for the test: "12.34-5" is returned whole, while a
    // text of points and dashes gives an empty result.
    return QString(t).remove(QRegularExpression("[\\s.,/\\-]")).isEmpty() ? QString() : t;
}

bool FrmcadusDadosAdicionais06::mascaraCompleta() const
{
    // Without a mask a text of any form is complete; with one, each required position must be
    // filled.
    return MskInscricaoCad->inputMask().isEmpty() || MskInscricaoCad->hasAcceptableInput();
}

bool FrmcadusDadosAdicionais06::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        // Coming back from a list or a message box is neither entering nor leaving.
        const auto razao = static_cast<QFocusEvent *>(evento)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason) {
            if (objeto == CmbInscricaoCad)
                evento->type() == QEvent::FocusIn ? CmbInscricaoCad_GotFocus() : Ve_se_existe();
        }
    } else if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (objeto == MskInscricaoCad && tecla == Qt::Key_Down) {
            // The reason given counts as a real entry in the focus test above, so
            // CmbInscricaoCad_GotFocus runs.
            CmbInscricaoCad->setFocus(Qt::TabFocusReason);
            return true;
        }
        // The category list is not editable, so these keys give the user a way back to no
        // category.
        if (objeto == CmbCategoria && (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace || tecla == Qt::Key_Escape)) {
            CmbCategoria->setCurrentIndex(-1);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Rebuilds the list from the table. Inserir takes the first free row and removed rows keep a
// marker, so used rows have no gap and the loop can stop at the first empty one. Rows numbered 1,
// 999999, 3 and then empty give two items.
void FrmcadusDadosAdicionais06::PreencheDados()
{
    CmbInscricaoCad->clear();
    const QVector<QStringList> &t = tabela();
    for (int i = 0; i < t.size() && i < kLinhasUsadas; ++i) {
        if (t[i].value(0).isEmpty())
            break;
        if (t[i].value(0) != kRemovida)
            CmbInscricaoCad->addItem(t[i].value(1));
    }
    // Adding the first item also puts it in the edit field; this restores the text of the masked
    // field.
    CmbInscricaoCad->setEditText(MskInscricaoCad->text());
}

// Leaves the inscription itself alone, so Ve_se_existe can call this first and still read what was
// typed.
void FrmcadusDadosAdicionais06::Limpar_Variaveis()
{
    CmdInserir->setEnabled(false);
    CmdAlterar->setEnabled(false);
    CmdExcluir->setEnabled(false);
    CmbCategoria->setCurrentIndex(-1);
    TxtArea_Construida->clear();
    CmbDataInicial->setEnabled(false);
}

void FrmcadusDadosAdicionais06::CmbInscricaoCad_GotFocus()
{
    Limpar_Variaveis();
    // Empties the list's own text. The check made on leaving the list reads MskInscricaoCad, which
    // keeps its content.
    CmbInscricaoCad->setEditText({});
}

void FrmcadusDadosAdicionais06::CmbInscricaoCad_Click(int indice)
{
    if (indice < 0)
        return;
    const QString item = CmbInscricaoCad->itemText(indice);
    // Each mask symbol stands for one character, so the lengths can be compared: a mask of 5
    // characters cannot hold an item of 8. Once lifted, the mask stays off for the life of this
    // window.
    if (!mascara_.isEmpty() && !semMascara_ && item.size() != mascara_.size()) {
        // Inscriptions of another form were kept: the mask no longer applies.
        semMascara_ = true;
        MskInscricaoCad->setInputMask({});
        MskInscricaoCad->setMaxLength(20);
    }
    MskInscricaoCad->setText(item.trimmed());
    // The focus goes to the masked field so that leaving it runs the usual check on the chosen
    // inscription.
    MskInscricaoCad->setFocus(Qt::OtherFocusReason);
}

void FrmcadusDadosAdicionais06::MskInscricaoCad_LostFocus()
{
    const QString x = inscricao();
    // The cleaned text is written back before mascaraCompleta, which judges the content of the
    // field and not x.
    if (MskInscricaoCad->text() != x)
        MskInscricaoCad->setText(x);
    CmbInscricaoCad->setEditText(x);
    if (x.isEmpty())
        return;
    if (!mascaraCompleta()) {
        caixa::MsgBox(u("Valor inválido...!"), caixa::Critico, "Controle de dados");
        MskInscricaoCad->clear();
        MskInscricaoCad->setFocus(Qt::OtherFocusReason);
        return;
    }
    Ve_se_existe();
}

// Columns are 1 inscription, 2 category letter, 3 area, 4 occupation, 5 paving type, 6 to 9 the
// yes/no fields and 10 the charge. With comoNaLista an unknown category shows none and a zero or
// unreadable area shows blank; without it they fall back to the first category and, for an empty
// area, to "0".
void FrmcadusDadosAdicionais06::mostraLinha(const QStringList &linha, bool comoNaLista)
{
    const QString letra = linha.value(2).trimmed();
    int cat = -1;
    for (int i = 0; i < 5; ++i)
        if (letra == QString(kLetrasCategoria[i]))
            cat = i;
    if (comoNaLista) {
        CmbCategoria->setCurrentIndex(cat);
        const QString area = linha.value(3).trimmed();
        TxtArea_Construida->setText(areaFormatada(requests::LeValor(area).value_or(db::Dinheiro())));
    } else {
        CmbCategoria->setCurrentIndex(cat < 0 ? 0 : cat);
        TxtArea_Construida->setText(linha.value(3).trimmed().isEmpty() ? "0" : linha.value(3));
    }
    if (TabelaLixo == 7) {
        QComboBox *simNao[] = {CmbLixo, CmbResiduoSolido, CmbIluminacaoPubl, CmbPavimentacao};
        // A blank column leaves its field as it is, so rows whose property columns hold a single
        // space change nothing here.
        if (!linha.value(4).trimmed().isEmpty())
            mostraCodigo(CmbOcupacao, linha.value(4));
        if (!linha.value(5).trimmed().isEmpty())
            mostraCodigo(CmbTipoPavimentacao, linha.value(5));
        for (int i = 0; i < 4; ++i)
            if (!linha.value(6 + i).trimmed().isEmpty())
                mostraSimNao(simNao[i], linha.value(6 + i));
        if (!linha.value(10).trimmed().isEmpty())
            txtCobranca->setText(linha.value(10).trimmed());
    } else if (TabelaLixo == 2 && !linha.value(6).trimmed().isEmpty()) {
        mostraSimNao(CmbLixo, linha.value(6));
    }
}

void FrmcadusDadosAdicionais06::reiniciaImovel()
{
    if (TabelaLixo == 7) {
        for (QComboBox *c : {CmbOcupacao, CmbTipoPavimentacao, CmbLixo, CmbResiduoSolido, CmbIluminacaoPubl,
                             CmbPavimentacao})
            c->setCurrentIndex(-1);
        // A charge of 1 is the starting value, the same one colunasImovel puts in place of an
        // unreadable charge on alteration.
        txtCobranca->setText("1");
    } else if (TabelaLixo == 2) {
        CmbLixo->setCurrentIndex(-1);
    }
}

void FrmcadusDadosAdicionais06::mostraImovelLigacao(qint64 codLigacao, const QString &insc)
{
    if (TabelaLixo != 7 && TabelaLixo != 2)
        return;
    // Done before the query so that values of the inscription shown earlier do not remain when
    // this one has no row.
    reiniciaImovel();
    const db::Rows r = ConexaoContas().query(
        "SELECT * FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ? AND InscricaoCad = ?", {codLigacao, insc});
    if (r.isEmpty())
        return;
    const db::Row &b = r.front();
    if (TabelaLixo == 2) {
        mostraSimNao(CmbLixo, b.text("Lixo"));
        return;
    }
    mostraCodigo(CmbOcupacao, b.text("Ocupacao"));
    mostraCodigo(CmbTipoPavimentacao, b.text("Tipo_Pavimentacao"));
    mostraSimNao(CmbLixo, b.text("Lixo"));
    mostraSimNao(CmbResiduoSolido, b.text("Residuo_Saude"));
    mostraSimNao(CmbIluminacaoPubl, b.text("Iluminacao_publ"));
    mostraSimNao(CmbPavimentacao, b.text("Pavimentacao"));
    txtCobranca->setText(b.text("Cobranca").trimmed());
}

// Decides which buttons apply, starting with the three off. A new request is first checked against
// other requests. A caller with a connection number is then checked against other connections, and
// one without against each of them. A conflict is reported and ends the check; otherwise the
// inscription is looked up among those already entered, to offer either Inserir or the pair
// Alterar and Excluir.
void FrmcadusDadosAdicionais06::Ve_se_existe()
{
    Limpar_Variaveis();
    const QString x = inscricao();
    if (x.isEmpty())
        return;
    auto volta = [this] {
        Limpar_Variaveis();
        MskInscricaoCad->setFocus(Qt::OtherFocusReason);
    };
    Protecao p;
    p([&] {
        if (vTelaReq == 0) {
            const QLineEdit *numero = chamador_ ? chamador_->findChild<QLineEdit *>("TxtNum_requerimento") : nullptr;
            const QString n = numero ? numero->text().trimmed() : QString();
            // The full number has at least 13 characters: 6 digits, a separator, month and year.
            // "000123-052024" gives num 123 and ref "202405", the year-first form compared with
            // the table; a shorter text counts as a request not yet numbered.
            const bool editando = n.size() >= 13;
            const qint64 num = n.left(6).toLongLong();
            const QString ref = n.mid(9, 4) + n.mid(7, 2);
            // While a numbered request is being edited its own rows are excluded, otherwise it
            // would be reported as in conflict with itself.
            const db::Rows outro =
                editando ? ConexaoRequerimento().query(
                               "SELECT num_requerimento, data_ref_requerimento FROM PEDIDO_LIGACAODADOSADIC06 WHERE "
                               "InscricaoCad = ? AND (num_requerimento <> ? OR data_ref_requerimento <> ?) LIMIT 1",
                               {x, num, ref})
                         : ConexaoRequerimento().query("SELECT num_requerimento, data_ref_requerimento FROM "
                                                       "PEDIDO_LIGACAODADOSADIC06 WHERE InscricaoCad = ? LIMIT 1",
                                                       {x});
            if (!outro.isEmpty()) {
                const QString r = outro.front().text("data_ref_requerimento");
                caixa::Beep();
                caixa::MsgBox(u("Esta inscrição já esta sendo utilizada pelo requerimento ") +
                                  zeros(outro.front().integer("num_requerimento"), 6) + "-" + r.mid(4, 2) + r.left(4) +
                                  ". Verifique...!",
                              caixa::Critico, kTituloInscricao);
                // Another request holds the inscription too. If this request also has it stored,
                // Excluir is offered so that it can be taken off; if not, the user is sent back to
                // the field.
                const bool doProprio =
                    editando && !ConexaoRequerimento()
                                     .query("SELECT InscricaoCad FROM PEDIDO_LIGACAODADOSADIC06 WHERE num_requerimento = "
                                            "? AND data_ref_requerimento = ? AND InscricaoCad = ? LIMIT 1",
                                            {num, ref, x})
                                     .isEmpty();
                if (doProprio)
                    CmdExcluir->setEnabled(true);
                else
                    volta();
                return;
            }
        }
        const QLineEdit *ligacao = chamador_ ? chamador_->findChild<QLineEdit *>("TxtCod_Ligacao") : nullptr;
        bool temLigacao = false;
        // The conversion fails for an empty or non-numeric text, and temLigacao then sends the
        // check to the branch for callers without a connection.
        const qint64 c = ligacao ? ligacao->text().trimmed().toLongLong(&temLigacao) : 0;
        if (temLigacao) {
            const db::Rows r = ConexaoContas().query(
                "SELECT Cod_ligacao FROM DadosAdicionaisUsuario06 WHERE InscricaoCad = ? AND Cod_ligacao <> ? LIMIT 1",
                {x, c});
            if (!r.isEmpty()) {
                caixa::Beep();
                caixa::MsgBox(u("Esta inscrição já esta sendo utilizada pela ligação ") +
                                  zeros(r.front().integer("Cod_ligacao"), 5) + ". Verifique...!",
                              caixa::Critico, kTituloInscricao);
                volta();
                return;
            }
            // At this point no other connection has the inscription, so being in the list or not
            // decides between alteration and insertion.
            const bool listada = CmbInscricaoCad->findText(x, Qt::MatchExactly) >= 0;
            CmdInserir->setEnabled(!listada);
            CmdAlterar->setEnabled(listada);
            CmdExcluir->setEnabled(listada);
            if (listada) {
                // Removed rows need no test here: their column 1 is a blank, and x is not empty.
                for (const QStringList &l : tabela())
                    if (l.value(1) == x) {
                        mostraLinha(l, true);
                        break;
                    }
            }
            return;
        }
        const db::Rows r = ConexaoContas().query(
            "SELECT Cod_ligacao, Categoria, Area_construida FROM DadosAdicionaisUsuario06 WHERE InscricaoCad = ? LIMIT 1",
            {x});
        // No connection has the inscription, so the table alone decides. Insertion is the starting
        // answer and is turned round when a row in use already holds it.
        if (r.isEmpty()) {
            CmdInserir->setEnabled(true);
            CmdAlterar->setEnabled(false);
            CmdExcluir->setEnabled(false);
            const QVector<QStringList> &t = tabela();
            for (int i = 0; i < t.size() && i < kLinhasUsadas; ++i) {
                if (linhaEmUso(t[i]) && t[i].value(1) == x) {
                    mostraLinha(t[i], false);
                    CmdInserir->setEnabled(false);
                    CmdAlterar->setEnabled(true);
                    CmdExcluir->setEnabled(true);
                }
            }
            return;
        }
        const qint64 k = r.front().integer("Cod_ligacao");
        caixa::Beep();
        caixa::MsgBox(u("Esta inscrição já esta sendo utilizada pela ligação ") + zeros(k, 5) + ". Verifique...!",
                      caixa::Critico, kTituloInscricao);
        // Refusing clears the whole form, property fields included, so nothing of the other
        // connection's inscription stays behind.
        if (caixa::MsgBox(u("Deseja excluir esta inscrição?"), caixa::SimNao, kTituloInscricao) != caixa::Yes) {
            Limpar_Variaveis();
            MskInscricaoCad->clear();
            CmbCategoria->setCurrentIndex(-1);
            TxtArea_Construida->clear();
            MskInscricaoCad->setFocus(Qt::OtherFocusReason);
            reiniciaImovel();
            return;
        }
        const QString letra = r.front().text("Categoria").trimmed();
        int cat = -1;
        for (int i = 0; i < 5; ++i)
            if (letra == QString(kLetrasCategoria[i]))
                cat = i;
        // The stored category, area and property data are shown for the user to see what Excluir,
        // the one button enabled here, refers to.
        CmbCategoria->setCurrentIndex(cat);
        TxtArea_Construida->setText(areaFormatada(db::Dinheiro::deVariant(r.front().value("Area_construida"))));
        mostraImovelLigacao(k, x);
        CmdExcluir->setEnabled(true);
    });
}

// A readable area is rewritten with two decimals and an unreadable one is refused. A blank is left
// blank: Inserir then asks for it, while Alterar stores "0".
void FrmcadusDadosAdicionais06::TxtArea_Construida_LostFocus()
{
    const QString t = TxtArea_Construida->text().trimmed();
    if (t.isEmpty())
        return;
    const auto v = requests::LeValor(t);
    if (!v) {
        caixa::MsgBox(u("Área construída com valor inválido...!"), caixa::Critico, kTituloInscricao);
        TxtArea_Construida->clear();
        TxtArea_Construida->setFocus(Qt::OtherFocusReason);
        return;
    }
    TxtArea_Construida->setText(FormataNumero(*v, 2, true));
}

// Returns seven texts in each case, the columns 4 to 10 in the order mostraLinha reads them. With
// alterar unset fields get a value: "0" for codes, "N" for letters and "1" for a charge that is
// not a whole number, so "abc" becomes "1". On insert they stay as they are.
QStringList FrmcadusDadosAdicionais06::colunasImovel(bool alterar) const
{
    if (TabelaLixo == 7) {
        auto codigo = [&](const QComboBox *c) {
            const QString v = codigoImovelEscolhido(c);
            return v.isEmpty() && alterar ? QString("0") : v;
        };
        auto letra = [&](const QComboBox *c) {
            const QString v = letraImovelEscolhida(c);
            return v.isEmpty() && alterar ? QString("N") : v;
        };
        QString cobranca = txtCobranca->text();
        if (alterar) {
            bool ok = false;
            cobranca.trimmed().toLongLong(&ok);
            if (!ok)
                cobranca = "1";
        }
        return {codigo(CmbOcupacao), codigo(CmbTipoPavimentacao), letra(CmbLixo), letra(CmbResiduoSolido),
                letra(CmbIluminacaoPubl), letra(CmbPavimentacao), cobranca};
    }
    if (TabelaLixo == 2) {
        QString lixo = letraImovelEscolhida(CmbLixo);
        if (lixo.isEmpty() && alterar)
            lixo = "N";
        // The fields not used with this table value get fixed contents, so the row has the same
        // width as with 7.
        return {"0", "0", lixo, "N", "N", "N", "1"};
    }
    return QStringList(7, " ");
}

// Locks the property fields after each button, so a release granted for one inscription does not
// carry over to the next; cmdLiberaEdicao has to be used again.
void FrmcadusDadosAdicionais06::travaImovel()
{
    if (TabelaLixo == 7) {
        for (QWidget *w : std::initializer_list<QWidget *>{CmbOcupacao, CmbTipoPavimentacao, CmbLixo, CmbResiduoSolido,
                                                            CmbIluminacaoPubl, CmbPavimentacao, txtCobranca})
            w->setEnabled(false);
    } else if (TabelaLixo == 2) {
        CmbLixo->setEnabled(false);
    }
}

void FrmcadusDadosAdicionais06::depoisDoBotao()
{
    // Clearing the field sends textChanged, which empties the text of the list as well.
    MskInscricaoCad->clear();
    CmbCategoria->setCurrentIndex(-1);
    TxtArea_Construida->clear();
    MskInscricaoCad->setFocus(Qt::OtherFocusReason);
    travaImovel();
}

void FrmcadusDadosAdicionais06::CmdInserir_Click()
{
    const QString x = inscricao();
    // The area is required here but not in CmdAlterar_Click, where a blank one is stored as "0".
    if (x.isEmpty() || TxtArea_Construida->text().trimmed().isEmpty() || CmbCategoria->currentIndex() < 0) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar todos os dados. Verifique...!"), caixa::Critico, kTituloInscricao);
        return;
    }
    QVector<QStringList> &t = tabela();
    int livre = -1;
    // Takes the first row with an empty column 0. Removed rows carry their marker there and are
    // passed over, so they still count towards the limit of 51.
    for (int i = 0; i < t.size() && i < kLinhasUsadas && livre < 0; ++i)
        if (t[i].value(0).isEmpty())
            livre = i;
    if (livre < 0) {
        caixa::MsgBox(u("Não há lugar para mais inscrições nesta ligação. Verifique...!"), caixa::Critico,
                      kTituloInscricao);
        return;
    }
    const QString area = TxtArea_Construida->text().trimmed();
    // Rows are numbered from 1: the row at index 0 gets "1". These four columns and the seven from
    // colunasImovel make up the row.
    QStringList linha{QString::number(livre + 1), x, QString(kLetrasCategoria[CmbCategoria->currentIndex()]),
                      area.isEmpty() ? "0" : area};
    linha += colunasImovel(false);
    t[livre] = linha;
    CmbInscricaoCad->addItem(x.left(20));
    depoisDoBotao();
}

void FrmcadusDadosAdicionais06::CmdAlterar_Click()
{
    const QString x = inscricao();
    if (x.isEmpty() || CmbCategoria->currentIndex() < 0) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar todos os dados. Verifique...!"), caixa::Critico, kTituloInscricao);
        return;
    }
    QVector<QStringList> &t = tabela();
    for (int i = 0; i < t.size() && i < kLinhasUsadas; ++i) {
        if (t[i].value(1) != x)
            continue;
        const QString area = TxtArea_Construida->text().trimmed();
        // Column 0 is carried over, so the row keeps its number while the remaining columns are
        // replaced.
        QStringList linha{t[i].value(0), x, QString(kLetrasCategoria[CmbCategoria->currentIndex()]),
                          area.isEmpty() ? "0" : area};
        linha += colunasImovel(true);
        t[i] = linha;
        break;
    }
    depoisDoBotao();
}

void FrmcadusDadosAdicionais06::CmdExcluir_Click()
{
    const QString x = inscricao();
    QVector<QStringList> &t = tabela();
    for (int i = 0; i < t.size() && i < kLinhasUsadas; ++i) {
        if (t[i].value(1) != x)
            continue;
        // A removed row keeps its place and is never reused.
        t[i] = QStringList{kRemovida} + QStringList(Estado::kColunasInscricao - 1, " ");
        break;
    }
    // The list is rebuilt because the removed row must disappear from it, and its items are what
    // the caller receives.
    PreencheDados();
    depoisDoBotao();
}

// Called through the registered callback when the release is granted; the argument is not used. It
// opens the whole group of property fields, and from here on a loss of activation closes the
// window again.
void FrmcadusDadosAdicionais06::liberarTelaAdm(const QString &)
{
    autorizando_ = false;
    for (QWidget *w : std::initializer_list<QWidget *>{CmbOcupacao, CmbTipoPavimentacao, CmbLixo, CmbResiduoSolido,
                                                        CmbIluminacaoPubl, CmbPavimentacao, txtCobranca})
        w->setEnabled(true);
}

void FrmcadusDadosAdicionais06::cmdLiberaEdicao_Click()
{
    // The authorisation window becomes the active one: the dialog stays open
    // meanwhile, so the release reaches the fields being edited.
    autorizando_ = true;
    // When the request returns false the flag must drop at once, or the window would ignore its
    // next loss of activation.
    if (!pedeAutorizacao(kJanelaInscricao))
        autorizando_ = false;
}

void FrmcadusDadosAdicionais06::CmdSair_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmcadusDadosAdicionais06::Form_Deactivate()
{
    // Two cases do not close: a close already under way, and the wait for the authorisation
    // window.
    if (!fechando_ && !autorizando_)
        CmdSair_Click();
}

void FrmcadusDadosAdicionais06::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible()) {
        // Becoming active again ends the exemption, so an authorisation window dismissed without a
        // release does not leave the flag set.
        if (isActiveWindow())
            autorizando_ = false;
        else
            Form_Deactivate();
    }
    QWidget::changeEvent(e);
}

// Copies the list to the calling window. Caller type 1 gets it in CmbAlt_InscricaoCad with the
// first item shown; the others get it in CmbInscricaoCad with the last one shown.
void FrmcadusDadosAdicionais06::devolveAoChamador()
{
    if (!chamador_)
        return;
    QStringList itens;
    for (int i = 0; i < CmbInscricaoCad->count(); ++i)
        itens << CmbInscricaoCad->itemText(i);
    if (vTelaReq == 1) {
        if (auto *l = chamador_->findChild<QComboBox *>("CmbAlt_InscricaoCad")) {
            l->clear();
            l->addItems(itens);
            l->setCurrentIndex(l->count() > 0 ? 0 : -1);
        }
        return;
    }
    auto *l = chamador_->findChild<QComboBox *>("CmbInscricaoCad");
    if (!l)
        return;
    l->clear();
    for (const QString &i : itens) {
        if (i.isEmpty())
            break;
        l->addItem(i);
    }
    if (l->isEditable())
        l->setEditText(l->count() > 0 ? l->itemText(l->count() - 1) : QString());
    else
        l->setCurrentIndex(l->count() - 1);
    // The rest concerns the charge field of the caller, which plays a part with table value 2
    // alone.
    if (TabelaLixo != 2)
        return;
    QWidget *rotulo = chamador_->findChild<QWidget *>("lblCobrarResiduo");
    QComboBox *cobrar = nullptr;
    // The names are compared without regard to case, which a plain findChild by name would not do.
    for (QComboBox *c : chamador_->findChildren<QComboBox *>())
        if (c->objectName().compare("CmbCobrarResiduo", Qt::CaseInsensitive) == 0)
            cobrar = c;
    // Without an inscription the caller shows its charge field, set to SIM; with one, the label
    // and the field are hidden.
    const bool semInscricao = l->currentText().isEmpty();
    if (rotulo)
        rotulo->setVisible(semInscricao);
    if (cobrar) {
        cobrar->setVisible(semInscricao);
        if (semInscricao)
            cobrar->setCurrentIndex(cobrar->findText("SIM"));
    }
}

void FrmcadusDadosAdicionais06::closeEvent(QCloseEvent *e)
{
    if (!fechando_) {
        // Set before the list is handed over, so a deactivation or second close event meanwhile
        // does not hand it over again.
        fechando_ = true;
        devolveAoChamador();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::registers
