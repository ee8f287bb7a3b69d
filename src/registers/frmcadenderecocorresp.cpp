/*
 * Lets the clerk type a free-form postal address and places it in the window that opened the
 * dialog, which is reached through the shared state and by the object names of its controls. The
 * caller's name and an address type ("0", "1" or "2") pick an Alvo, the set of controls involved,
 * and entrega, cmdExcluir_Click and the prefill in Form_Load work from it. The address travels as
 * one packed text in a hidden box of the caller, so reopening the dialog finds it there. Nothing
 * is written to the database here; the only query fills the list of street types. Both buttons
 * that write check first that the caller is still the open window.
 */
#include "registers/frmcadenderecocorresp.h"
#include "registers/controles.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/validacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace rq::registers {

namespace {
// Widths of the free-address record's type and state.
constexpr int kLarguraTipo = 5;
constexpr int kLarguraUF = 2;

const QString kTituloCampos = "Controle de dados";
const QString kTituloDadosEndereco = "Controle de Dados";
// The text serves twice: as an entry of this dialog's delivery list and, in entrega, as the value
// compared with the caller's list. A change of wording must keep both in step.
const QString kRetida = "Retida (em outra rota)";

// These must equal the names callers pass to Abre, since chamador() and alvo() compare against
// them exactly. An unknown name gives no caller and no target, and the dialog then opens but
// writes nowhere.
const QString kPedido = "frmPedidoLigacao";
const QString kAlteracao = "frmAlteracaoCadastral_Integ";
const QString kDiversos = "FrmRequerimentosDiversos";
const QString kRevelia = "FrmOs_Revelia";

// Where one address of one caller lives.
struct Alvo {
    QString registro;           // hidden record box
    QString lista;              // the three display lines
    QStringList substituidos;   // hidden while a free address is there
    QString rua, numero, complemento;
    QStringList laterais;       // side streets, disabled while a free service address is there
};

// One target serves every window that takes type "2", so those windows must share these control
// names.
const Alvo kRequerente{"txtArray_EndRequerente",
                       "lstEndRequerente_Personalizado",
                       {"CmbEnd_requerente", "Txtend_compl_requerente", "MskEnd_num_requerente", "Label_7"},
                       "CmbEnd_requerente",
                       "MskEnd_num_requerente",
                       "Txtend_compl_requerente",
                       {}};

// Builds the service address target. The two windows that use it share every control name except
// the two side-street buttons, which come in as parameters.
Alvo servico(const QString &direito, const QString &esquerdo)
{
    return {"txtArray_EndServico",
            "lstEndServico_Personalizado",
            {"Cmbend_servico", "Txtend_compl_servico", "Mskend_num_servico", "Label_9"},
            "Cmbend_servico",
            "Mskend_num_servico",
            "Txtend_compl_servico",
            {"Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo", direito, esquerdo}};
}

// Maps a window and an address type to the controls to fill. Type "2" is the requester's address,
// "0" the correspondence address and "1" the service address, and not every pair exists: "1" with
// frmPedidoLigacao gives nullopt, on which entrega returns false and the delete button only closes
// the dialog.
std::optional<Alvo> alvo(const QString &janela, const QString &tipo)
{
    if (tipo == "2" && (janela == kPedido || janela == kAlteracao || janela == kDiversos || janela == kRevelia))
        return kRequerente;
    if (tipo == "0" && janela == kPedido)
        return Alvo{"txtArray_EndCorresp",
                    "lstEndCorresp_Personalizado",
                    {"CmbEnd_Corr", "TxtEnd_Compl_corr", "Label_52"},
                    "CmbEnd_Corr",
                    "MskEnd_Num_Corr",
                    "TxtEnd_Compl_corr",
                    {}};
    // The same address as above, but this window spells its control names differently
    // ("CmbEnd_corr", not "CmbEnd_Corr"). findChild compares names with regard to case, so the two
    // entries cannot be merged.
    if (tipo == "0" && janela == kAlteracao)
        return Alvo{"txtArray_EndCorresp",
                    "lstEndCorresp_Personalizado",
                    {"CmbEnd_corr", "TxtCompl_Corr", "MskNum_Corr", "Label_9"},
                    "CmbEnd_corr",
                    "MskNum_Corr",
                    "TxtCompl_Corr",
                    {}};
    if (tipo == "1" && janela == kDiversos)
        return servico("cmdCadastraLogradouro_direito_1", "cmdCadastraLogradouro_esquerdo_0");
    if (tipo == "1" && janela == kRevelia)
        return servico("cmdCadastraLogradouro_esquerdo_1", "cmdCadastraLogradouro_direito_0");
    return std::nullopt;
}

// Accepts null, because qobject_cast of a null pointer is null, so callers may pass a findChild
// result unchecked. Widgets other than line edits and combo boxes are left as they are.
void esvazia(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->clear();
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setCurrentIndex(-1);
        // Text typed into an editable list need not belong to an item, so it is cleared explicitly
        // as well as the selection.
        if (c->isEditable())
            c->setEditText(QString());
    }
}

QLineEdit *caixaTexto(QWidget *pai, const char *nome, int maximo)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    // Zero means no limit of its own; the CEP box uses it because its input mask already fixes the
    // length.
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

QComboBox *lista(QWidget *pai, const char *nome, bool editavel)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    // Without this, pressing Enter in an editable list would add the typed text to its items.
    if (editavel)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

// The dialog is allocated here and frees itself on closing through WA_DeleteOnClose, so the
// returned pointer is good only while the window is open.
frmCadEnderecoCorresp *frmCadEnderecoCorresp::Abre(const QString &nomeForm, const QString &tipo)
{
    auto *j = new frmCadEnderecoCorresp(nomeForm, tipo);
    mostraJanela(j);
    j->txtLogradouro->setFocus();
    return j;
}

frmCadEnderecoCorresp::frmCadEnderecoCorresp(const QString &nomeForm, const QString &tipo)
    : vNomeForm(nomeForm), vTipo(tipo)
{
    setObjectName("frmCadEnderecoCorresp");
    setWindowTitle(QString::fromUtf8("Cadastro de endereço de correspondência"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grade = new QGridLayout(this);
    int linha = 0;
    // Puts a label in column col and its field in the next one, on the row that linha holds at the
    // time of the call, so linha must be advanced between rows. The label is returned for the one
    // case that needs it later, hiding the delivery type together with its list.
    auto poe = [&](const QString &rotulo, QWidget *w, int col, int span = 1) {
        auto *l = new QLabel(rotulo, this);
        l->setBuddy(w);
        grade->addWidget(l, linha, col);
        grade->addWidget(w, linha, col + 1, 1, span);
        return l;
    };
    txtLogradouro = caixaTexto(this, "txtLogradouro", 34);
    poe("Logradouro:", txtLogradouro, 0, 3);
    ++linha;
    txtNumImo = caixaTexto(this, "txtNumImo", 5);
    // At most five digits can be entered, which keeps the later toLongLong far from overflow and
    // fits the zero padding to five places.
    txtNumImo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), txtNumImo));
    poe(QString::fromUtf8("Número:"), txtNumImo, 0);
    txtComplemento = caixaTexto(this, "txtComplemento", 50);
    poe("Complemento:", txtComplemento, 2);
    ++linha;
    cmbTipo = lista(this, "cmbTipo", true);
    limitaTextoLivre(cmbTipo->lineEdit(), kLarguraTipo, "Tipo");
    poe("Tipo:", cmbTipo, 0);
    txtBairro = caixaTexto(this, "txtBairro", 20);
    poe("Bairro:", txtBairro, 2);
    ++linha;
    txtMunicipio = caixaTexto(this, "txtMunicipio", 20);
    poe(QString::fromUtf8("Município:"), txtMunicipio, 0);
    cmbUF = lista(this, "cmbUF", true);
    limitaTextoLivre(cmbUF->lineEdit(), kLarguraUF, "UF");
    poe("UF:", cmbUF, 2);
    ++linha;
    mskcep = caixaTexto(this, "mskcep", 0);
    // In a Qt mask "0" is an optional digit, so a partly filled CEP can be typed and has to be
    // checked afterwards. The dot and hyphen stay in text(), which is why the code reads the value
    // through cepDigitos.
    mskcep->setInputMask("00.000-000");
    poe("CEP:", mskcep, 0);
    CmbTipoEntregaConta = lista(this, "CmbTipoEntregaConta", false);
    lblTipoEntrega = poe("Tipo entrega:", CmbTipoEntregaConta, 2);
    lblTipoEntrega->setObjectName("lblTipoEntrega");
    ++linha;
    auto *botoes = new QHBoxLayout;
    cmdinserir = botao(this, "cmdinserir", "I&nserir");
    cmdExcluir = botao(this, "cmdExcluir", "&Excluir");
    cmdSair = botao(this, "cmdSair", "&Sair");
    for (QPushButton *b : {cmdinserir, cmdExcluir, cmdSair})
        botoes->addWidget(b);
    grade->addLayout(botoes, linha, 0, 1, 4);

    connect(cmdinserir, &QPushButton::clicked, this, &frmCadEnderecoCorresp::cmdinserir_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmCadEnderecoCorresp::cmdExcluir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &frmCadEnderecoCorresp::cmdSair_Click);
    // Cuts longer text at once, for instance a pasted "SPX" to "SP". setEditText raises this
    // signal again, but the second pass finds two characters and stops.
    connect(cmbUF, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (t.trimmed().size() > 2)
            cmbUF->setEditText(t.trimmed().left(2));
    });
    ConfereAoSair(cmbTipo, [this] { cmbTipo_LostFocus(); });
    ConfereAoSair(cmbUF, [this] { cmbUF_LostFocus(); });
    ConfereAoSair(txtNumImo, [this] { txtNumImo_LostFocus(); });
    ConfereAoSair(mskcep, [this] { mskcep_LostFocus(); });
    // Shows these fields in the upper case that endereco() will store.
    for (QLineEdit *e : {txtLogradouro, txtComplemento, txtBairro, txtMunicipio})
        ConfereAoSair(e, [e] { e->setText(e->text().toUpper()); });

    // Must come last: it fills and hides controls created above.
    Form_Load();
}

// Looks up the window currently open under the caller's name. Form_Load keeps the first answer in
// chamador_, and the buttons ask again and compare, so a caller that was closed or replaced by
// another instance is not written to.
QWidget *frmCadEnderecoCorresp::chamador() const
{
    const Estado &e = estado();
    if (vNomeForm == kPedido)
        return e.TelaAbertaPedidoLigacao;
    if (vNomeForm == kAlteracao)
        return e.TelaAbertaAlteracaoCadastral;
    if (vNomeForm == kDiversos)
        return e.TelaAbertaReqDiversos;
    if (vNomeForm == kRevelia)
        return e.TelaAbertaOsRevelia;
    return nullptr;
}

void frmCadEnderecoCorresp::Form_Load()
{
    lblTipoEntrega->hide();
    CmbTipoEntregaConta->hide();
    Protecao p;
    p([&] {
        // Without a connection the type list stays empty; the box is editable, so a type can still
        // be typed.
        auto &c = estado().Conexao_Contas;
        if (!c)
            return;
        for (const db::Row &r : c->query("SELECT DISTINCT tipo FROM logradouro WHERE tipo <> '' ORDER BY tipo NULLS FIRST"))
            cmbTipo->addItem(r.at(0).toString().toUpper());
    });
    // Qt selects the first item added to an empty list, so the selection is removed; otherwise the
    // first type would look like the clerk's choice.
    cmbTipo->setCurrentIndex(-1);
    Carrega_UF(cmbUF);
    cmbUF->setCurrentIndex(-1);

    chamador_ = chamador();
    if (chamador_)
        // The dialog writes into its caller: it goes with it.
        connect(chamador_, &QObject::destroyed, this, &frmCadEnderecoCorresp::descarrega);
    // A record already in the caller's hidden box means the address is being edited: its parts are
    // unpacked into the fields and the button reads "Alterar". The click handler is the same,
    // since entrega replaces the old record anyway.
    if (chamador_)
        if (const auto a = alvo(vNomeForm, vTipo))
            if (auto *reg = chamador_->findChild<QLineEdit *>(a->registro); reg && !reg->text().trimmed().isEmpty()) {
                const EnderecoPersonalizado e = Le_EnderecoPersonalizado(reg->text());
                txtLogradouro->setText(e.logradouro);
                // Set as text and not by index, so a stored type that is absent from the list
                // still appears.
                cmbTipo->setEditText(e.tipo);
                txtBairro->setText(e.bairro);
                txtMunicipio->setText(e.municipio);
                txtComplemento->setText(e.complemento);
                txtNumImo->setText(e.numero);
                cmbUF->setEditText(e.uf);
                mskcep->setText(e.cep);
                cmdinserir->setText("&Alterar");
            }
    // Only this window has a delivery type to pass on; for the others the list stays hidden and
    // empty.
    if (vNomeForm == kAlteracao) {
        lblTipoEntrega->show();
        CmbTipoEntregaConta->show();
        CmbTipoEntregaConta->addItems({QString::fromUtf8("Normal (na própria rota)"), kRetida, "via Correio",
                                       "via Internet"});
        CmbTipoEntregaConta->setCurrentIndex(-1);
    }
}

void frmCadEnderecoCorresp::cmbTipo_LostFocus()
{
    // Fits the text to the record's five places: " avenida" becomes "AVENI".
    cmbTipo->setEditText(cmbTipo->currentText().trimmed().left(kLarguraTipo).toUpper());
}

void frmCadEnderecoCorresp::cmbUF_LostFocus()
{
    const QString uf = cmbUF->currentText().trimmed().toUpper();
    // A blank state may be left without complaint here; cmdinserir_Click is what requires it.
    if (uf.isEmpty())
        return;
    cmbUF->setEditText(uf);
    int resposta = 0;
    // The answer comes back through resposta. Retry empties the box and returns the focus to it,
    // Cancel empties it and lets the clerk move on, and any other value keeps the state.
    Valida_UF(uf, resposta);
    if (resposta == caixa::Retry) {
        cmbUF->setEditText(QString());
        cmbUF->setFocus();
    } else if (resposta == caixa::Cancel) {
        cmbUF->setEditText(QString());
    }
}

void frmCadEnderecoCorresp::txtNumImo_LostFocus()
{
    // Pads to five places, so "42" becomes "00042". A blank box is skipped because toLongLong
    // would turn it into "00000" and the required-number check on insert would then pass.
    if (!txtNumImo->text().trimmed().isEmpty())
        txtNumImo->setText(QString::number(txtNumImo->text().trimmed().toLongLong()).rightJustified(5, '0'));
}

// Drops the mask's punctuation: "12.345-678" gives "12345678", and an untouched box gives an empty
// text.
QString frmCadEnderecoCorresp::cepDigitos() const
{
    QString d;
    for (const QChar ch : mskcep->text())
        if (ch.isDigit())
            d += ch;
    return d;
}

bool frmCadEnderecoCorresp::mskcep_LostFocus()
{
    const QString cep = cepDigitos();
    // Blank passes because the CEP is optional, with a confirmation on insert; a partial one such
    // as "12.345" has five digits and is refused.
    if (cep.isEmpty() || cep.size() == 8)
        return true;
    caixa::MsgBox(QString::fromUtf8("CEP inválido!"), caixa::Informacao, kTituloCampos);
    mskcep->setFocus();
    return false;
}

// Repeats the trimming, cutting and padding of the focus handlers, so the record's form does not
// depend on their having run.
EnderecoPersonalizado frmCadEnderecoCorresp::endereco() const
{
    EnderecoPersonalizado e;
    e.tipo = cmbTipo->currentText().trimmed().left(kLarguraTipo).toUpper();
    e.logradouro = txtLogradouro->text().trimmed().toUpper();
    e.numero = QString::number(txtNumImo->text().trimmed().toLongLong()).rightJustified(5, '0');
    e.bairro = txtBairro->text().trimmed().toUpper();
    e.municipio = txtMunicipio->text().trimmed().toUpper();
    e.uf = cmbUF->currentText().trimmed().toUpper();
    e.complemento = txtComplemento->text().trimmed().toUpper();
    e.cep = cepDigitos();
    e.tipoEndereco = vTipo;
    return e;
}

// True only for a list that exists and has no lines. A window without that list gives false, so
// cmdinserir_Click does not offer to copy the address to a place the window lacks.
bool frmCadEnderecoCorresp::listaVazia(const QString &nomeLista) const
{
    auto *l = chamador_ ? chamador_->findChild<QListWidget *>(nomeLista) : nullptr;
    return l && l->count() == 0;
}

// Switches the caller from its normal address boxes to the free address: hides and empties the
// boxes, disables the side streets, shows the display lines and stores the packed record. Controls
// are looked up by name and a missing one is skipped. cmdExcluir_Click reverses the visible part,
// so a change here usually needs its counterpart there.
bool frmCadEnderecoCorresp::entrega(const QString &tipo)
{
    const auto a = alvo(vNomeForm, tipo);
    if (!chamador_ || !a)
        return false;
    QWidget *c = chamador_;
    for (const QString &n : a->substituidos)
        if (auto *w = c->findChild<QWidget *>(n))
            w->hide();
    // The hidden boxes are emptied too, so the old address does not linger beside the free one.
    for (const QString &n : {a->rua, a->numero, a->complemento})
        esvazia(c->findChild<QWidget *>(n));
    for (const QString &n : a->laterais)
        if (auto *w = c->findChild<QWidget *>(n))
            w->setEnabled(false);
    EnderecoPersonalizado e = endereco();
    // The same typed data may be delivered to two targets in one click, so each record takes the
    // type of the target being filled.
    e.tipoEndereco = tipo;
    if (auto *l = c->findChild<QListWidget *>(a->lista)) {
        l->show();
        l->clear();
        l->addItems(LinhasEnderecoPersonalizado(e));
    }
    if (auto *reg = c->findChild<QLineEdit *>(a->registro)) {
        // Clearing first makes the box signal a text change even when the new record equals the
        // old one.
        reg->clear();
        reg->setText(Monta_EnderecoPersonalizado(e));
    }
    // The delivery type follows the correspondence address only when the caller has that address
    // ticked for change. A type chosen here is copied and its own box ticked; with none chosen,
    // the caller is asked to adjust its type, unless it already shows the kRetida text.
    if (vNomeForm == kAlteracao && tipo == "0") {
        auto *chk = c->findChild<QCheckBox *>("ChkAlt_EndCorr");
        auto *chkTipo = c->findChild<QCheckBox *>("ChkAlt_TipoEntregaConta");
        auto *tipoEntrega = c->findChild<QComboBox *>("CmbTipoEntregaConta");
        if (chk && chk->isChecked()) {
            const QString escolhido = CmbTipoEntregaConta->currentText().trimmed();
            if (!escolhido.isEmpty()) {
                if (chkTipo)
                    chkTipo->setChecked(true);
                if (tipoEntrega) {
                    // Matches the whole text with regard to case. If nothing matches, an editable
                    // list takes the text as typed and a fixed one keeps its selection.
                    const int i = tipoEntrega->findText(escolhido);
                    if (i >= 0)
                        tipoEntrega->setCurrentIndex(i);
                    else if (tipoEntrega->isEditable())
                        tipoEntrega->setEditText(escolhido);
                }
            } else if (!tipoEntrega || tipoEntrega->currentText().trimmed() != kRetida) {
                // Called by name because the caller is held as a plain QWidget. The method must
                // stay a slot or invokable under this exact name, or the call does nothing beyond
                // a runtime warning.
                QMetaObject::invokeMethod(c, "AlteraTipoEntregaConta");
            }
        }
    }
    return true;
}

// Checks the required fields in turn and stops at the first blank one with the focus on it;
// nothing reaches the caller until all have passed. After the first delivery it may offer to copy
// the address to the window's other address.
void frmCadEnderecoCorresp::cmdinserir_Click()
{
    auto recusa = [&](const QString &texto, QWidget *foco) {
        caixa::MsgBox(texto, caixa::Informacao, kTituloCampos);
        foco->setFocus();
    };
    if (txtLogradouro->text().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o logradouro!"), txtLogradouro);
    if (cmbTipo->currentText().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o tipo de logradouro!"), cmbTipo);
    if (txtBairro->text().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o bairro!"), txtBairro);
    if (txtNumImo->text().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o número do imóvel!"), txtNumImo);
    if (txtMunicipio->text().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o município!"), txtMunicipio);
    if (cmbUF->currentText().trimmed().isEmpty())
        return recusa(QString::fromUtf8("É necessário informar o estado!"), cmbUF);
    if (cepDigitos().isEmpty() &&
        caixa::MsgBox(QString::fromUtf8("Atenção!!!\n\nCampo CEP em branco.\nDeseja continuar com a inclusão dos dados?"),
                      caixa::SimNao, kTituloDadosEndereco) != caixa::Yes) {
        mskcep->setFocus();
        return;
    }
    // A caller closed meanwhile gets nothing.
    if (chamador_ && chamador_ == chamador()) {
        entrega(vTipo);
        // The list is tested before the box is shown, so the question appears only while the
        // requester has no free address.
        if ((vTipo == "0" || vTipo == "1") && listaVazia("lstEndRequerente_Personalizado") &&
            caixa::MsgBox(QString::fromUtf8("Deseja utilizar os mesmos dados inseridos no Endereço do Requerente?"),
                          caixa::SimNao, kTituloDadosEndereco) == caixa::Yes) {
            // This also leads into the next block, which does not ask again: starting from "0" in
            // frmPedidoLigacao, the correspondence list was filled by the first delivery, so
            // listaVazia is false there.
            vTipo = "2";
            entrega(vTipo);
        }
        // Reached with a requester's address, the type the dialog was opened with or the one just
        // copied. The window decides the other address on offer: correspondence for two of them,
        // service for the rest.
        if (vTipo == "2") {
            QString outro, lista, pergunta;
            if (vNomeForm == kPedido || vNomeForm == kAlteracao) {
                outro = "0";
                lista = "lstEndCorresp_Personalizado";
                pergunta = QString::fromUtf8("Deseja utilizar os mesmos dados inseridos no Endereço de Correspondência?");
            } else if (vNomeForm == kDiversos) {
                outro = "1";
                lista = "lstEndServico_Personalizado";
                pergunta = QString::fromUtf8("Deseja utilizar estas mesmas informações para o Endereço de Serviço?");
            } else {
                outro = "1";
                lista = "lstEndServico_Personalizado";
                pergunta = QString::fromUtf8("Deseja utilizar os mesmos dados inseridos no Endereço de Serviço?");
            }
            if (listaVazia(lista) && caixa::MsgBox(pergunta, caixa::SimNao, kTituloDadosEndereco) == caixa::Yes) {
                vTipo = outro;
                entrega(vTipo);
            }
        }
    }
    descarrega();
}

// Undoes entrega for the address the dialog was opened on, without asking; a copy made to another
// address stays. The normal boxes return empty, since entrega cleared them, and with the hidden
// record blank the next opening starts as a new address.
void frmCadEnderecoCorresp::cmdExcluir_Click()
{
    const auto a = alvo(vNomeForm, vTipo);
    if (chamador_ && chamador_ == chamador() && a) {
        QWidget *c = chamador_;
        for (const QString &n : a->substituidos)
            if (auto *w = c->findChild<QWidget *>(n))
                w->show();
        if (auto *l = c->findChild<QListWidget *>(a->lista)) {
            l->hide();
            l->clear();
        }
        if (auto *reg = c->findChild<QLineEdit *>(a->registro))
            reg->clear();
        for (const QString &n : a->laterais)
            if (auto *w = c->findChild<QWidget *>(n))
                w->setEnabled(true);
    }
    descarrega();
}

void frmCadEnderecoCorresp::cmdSair_Click() { descarrega(); }

// Inside an MDI area the parent is the subwindow, and closing that takes the frame and the dialog
// together; otherwise the dialog closes itself. The buttons and the caller's destruction both end
// here.
void frmCadEnderecoCorresp::descarrega()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace rq::registers
