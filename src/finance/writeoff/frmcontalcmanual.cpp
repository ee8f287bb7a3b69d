/*
 * Posts paid guides by hand into a batch identified by payment date, bank agency and batch number.
 * Leaving the batch box opens the batch and loads its cover and posted totals into capa_,
 * qtdeLancada_ and valorLancado_. The second tab then takes guides, typed or by bar code, which
 * TestaNum_Guia turns into guia_ for insertion or removal. After a successful write, releTotais
 * reads the totals back and Compara_Valores sets them against the declared figures. The flow is
 * driven by focus and key events caught in eventFilter, and entering a key box clears whatever
 * depends on it.
 */
#include "finance/writeoff/frmcontalcmanual.h"

#include "common/limites.h"
#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "common/valor_caixa.h"
#include "platform/db/retrato.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::baixa {

namespace {

int msg(const QString &texto, int estilo) { return caixa::MsgBox(texto, estilo, u(kTitulo)); }
int msg(const char *texto, int estilo) { return msg(u(texto), estilo); }

// Pads to four digits, the width of the quantity box: 12 becomes 0012.
QString contagem(int n) { return QString("%1").arg(n, 4, 10, QChar('0')); }

// With a mask set, text() drops the blanks but keeps the separators, so an empty date box reads as
// // and not as an empty string. That is why callers reduce the text to digits before testing it.
QLineEdit *caixaTexto(QWidget *pai, const char *nome, const QString &mascara = {})
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (!mascara.isEmpty())
        e->setInputMask(mascara);
    return e;
}

} // namespace

FrmContaLcManual::FrmContaLcManual(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmContaLcManual");
    setWindowTitle(u(" Lançamento da baixa - Manual"));
    // Closing destroys the form, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    auto *capa = new QWidget;
    auto *fc = new QFormLayout(capa);
    mskDt_Pagto = caixaTexto(capa, "mskDt_Pagto", "99/99/9999;_");
    cmbCodBanco_Agencia = new QComboBox(capa);
    cmbCodBanco_Agencia->setObjectName("cmbCodBanco_Agencia");
    cmbCodBanco_Agencia->setMinimumWidth(360);
    mskLote = caixaTexto(capa, "mskLote", "999;_");
    mskqtde_guia = caixaTexto(capa, "mskqtde_guia", "9999;_");
    txtvalor_lote = caixaTexto(capa, "txtvalor_lote");
    limitaPelaColuna(txtvalor_lote, schema::Banco::Requerim, "capa_lote", "Valor_lote", u("Valor do lote"));
    fc->addRow(u("Data de pagto:"), mskDt_Pagto);
    fc->addRow(u("Agência bancária:"), cmbCodBanco_Agencia);
    fc->addRow(u("Lote:"), mskLote);
    fc->addRow(u("Qtde de guias:"), mskqtde_guia);
    fc->addRow(u("Valor do lote :"), txtvalor_lote);
    Tabela->addTab(capa, u("Capa do lote"));

    auto *lanc = new QWidget;
    auto *fl = new QVBoxLayout(lanc);
    fraNum_Guia = new QFrame(lanc);
    fraNum_Guia->setObjectName("fraNum_Guia");
    auto *hn = new QHBoxLayout(fraNum_Guia);
    hn->addWidget(new QLabel(u("  Número da guia :")));
    // Eight, six and one digits, 15 in all. TestaNum_Guia rebuilds the text in this same shape, so
    // the mask and that code have to change together.
    MskNum_Guia = caixaTexto(fraNum_Guia, "MskNum_Guia", "99999999.999999-9;_");
    hn->addWidget(MskNum_Guia);
    fraCod_Barra = new QFrame(lanc);
    fraCod_Barra->setObjectName("fraCod_Barra");
    auto *hb = new QHBoxLayout(fraCod_Barra);
    hb->addWidget(new QLabel(u("   Número da guia (cód. barras) :")));
    txtCod_Barra = caixaTexto(fraCod_Barra, "txtCod_Barra");
    // The same 44 is the length at which eventFilter takes the next key as the end of a reading. A
    // smaller limit here would keep that test from ever being met.
    txtCod_Barra->setMaxLength(44);
    txtCod_Barra->setMinimumWidth(340);
    hb->addWidget(txtCod_Barra);
    fl->addWidget(fraNum_Guia);
    fl->addWidget(fraCod_Barra);
    auto *fd = new QFormLayout;
    lblnome_requerente = new QLabel(lanc);
    lblnome_requerente->setObjectName("lblnome_requerente");
    lblvalor_conta = new QLabel(lanc);
    lblvalor_conta->setObjectName("lblvalor_conta");
    fd->addRow(u("Nome do requerente:"), lblnome_requerente);
    fd->addRow(u("Valor da conta:"), lblvalor_conta);
    fl->addLayout(fd);
    Tabela->addTab(lanc, u("Lançamento"));

    auto *contadores = new QFormLayout;
    lblQtde_guia = new QLabel(this);
    lblQtde_guia->setObjectName("lblQtde_guia");
    lblvalor_lote = new QLabel(this);
    lblvalor_lote->setObjectName("lblvalor_lote");
    contadores->addRow(u("Qtde de guias:"), lblQtde_guia);
    contadores->addRow(u("Valor do lote :"), lblvalor_lote);

    auto botao = [this](const char *nome, const char *texto) {
        auto *b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
        return b;
    };
    cmdCod_Barra = botao("cmdCod_Barra", "Dig. manual");
    cmdCod_Barra->setToolTip(u("Clique aqui para escolher o modo de lançamento."));
    cmdinserir = botao("cmdinserir", "I&nserir");
    cmdExcluir = botao("cmdExcluir", "&Excluir");
    cmdImprimir = botao("cmdImprimir", "I&mprimir");
    cmdFinalizar = botao("cmdFinalizar", "Sai&r");
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {cmdCod_Barra, cmdinserir, cmdExcluir, cmdImprimir, cmdFinalizar})
        botoes->addWidget(b);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Tabela);
    v->addLayout(contadores);
    v->addLayout(botoes);

    // Only widgets in this list reach the focus and key handling of eventFilter; a new input box
    // has to be added here as well as there.
    for (QWidget *w : std::initializer_list<QWidget *>{mskDt_Pagto, cmbCodBanco_Agencia, mskLote, mskqtde_guia,
                                                      txtvalor_lote, MskNum_Guia, txtCod_Barra})
        w->installEventFilter(this);
    connect(Tabela, &QTabWidget::currentChanged, this, [this](int i) {
        // Only a move to the guide tab is checked; going back to the cover tab needs no condition.
        if (i == 1)
            Tabela_Click();
    });
    connect(cmdCod_Barra, &QPushButton::clicked, this, &FrmContaLcManual::cmdCod_Barra_Click);
    connect(cmdinserir, &QPushButton::clicked, this, &FrmContaLcManual::cmdinserir_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmContaLcManual::cmdExcluir_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmContaLcManual::cmdImprimir_Click);
    connect(cmdFinalizar, &QPushButton::clicked, this, &FrmContaLcManual::cmdFinalizar_Click);
    Form_Load();
}

FrmContaLcManual::~FrmContaLcManual() = default;

// Reads the company identification and the bar code setting, fills the agencies and starts in
// typed mode. A missing control row or a failed query leaves both texts empty.
void FrmContaLcManual::Form_Load()
{
    Protecao p;
    QString impCodBarra;
    p([&] {
        db::Connection &c = ConexaoContas();
        const db::Rows r = c.query("SELECT ident_empresa, imp_cod_barra FROM " + tabContas(c, "Controle") +
                                   " WHERE cod_controle = 1");
        if (!r.isEmpty()) {
            identEmpresa_ = r.front().text("ident_empresa").trimmed();
            impCodBarra = r.front().text("imp_cod_barra").trimmed();
        }
    });
    p([&] { agencias_ = Enche_combo(ConexaoContas()); });
    // Items are added in the order of agencias_, with no sorting, because lote() uses the combo
    // index to find the agency in that list.
    cmbCodBanco_Agencia->clear();
    for (const Agencia &a : agencias_)
        cmbCodBanco_Agencia->addItem(a.texto);
    cmbCodBanco_Agencia->setCurrentIndex(-1);
    // Only an explicit N hides the mode button; an empty setting, including one that could not be
    // read, leaves it visible.
    cmdCod_Barra->setVisible(impCodBarra.toUpper() != "N");
    modo_ = Modo::Digitado;
    cmdCod_Barra->setText(u("Dig. manual"));
    fraNum_Guia->setVisible(true);
    fraCod_Barra->setVisible(false);
    // Guides are taken only once a batch is open (moving to the guide tab).
    MskNum_Guia->setEnabled(false);
    txtCod_Barra->setEnabled(false);
    Limpar_Variaveis();
}

// Builds the batch key afresh from the boxes on each call, so it follows what is on screen and not
// what was last opened. An incomplete date gives an invalid QDate, no selected agency leaves bank
// and agency at their defaults, and 007 becomes batch 7. Callers check completo() before relying
// on the key.
Lote FrmContaLcManual::lote() const
{
    Lote l;
    l.dtPagto = QDate::fromString(mskDt_Pagto->text(), "dd/MM/yyyy");
    const int i = cmbCodBanco_Agencia->currentIndex();
    if (i >= 0 && i < agencias_.size()) {
        l.banco = agencias_[i].banco;
        l.agencia = agencias_[i].agencia;
    }
    l.lote = Somente_Numeros(mskLote->text()).toInt();
    return l;
}

// An empty box counts as 0, so callers that must tell empty from zero look at the text itself, as
// Tabela_Click does.
int FrmContaLcManual::qtdeDeclarada() const { return Somente_Numeros(mskqtde_guia->text()).toInt(); }

db::Dinheiro FrmContaLcManual::valorDeclarado() const { return ValorDaCaixa(txtvalor_lote->text()); }

// The guide box of the current mode. Guide handling goes through here so that the same steps serve
// both modes.
QLineEdit *FrmContaLcManual::caixaGuia() const { return modo_ == Modo::CodBarras ? txtCod_Barra : MskNum_Guia; }

// Forgets the open batch but leaves date, agency and batch number alone; the focus handlers clear
// those as needed. With capa_ empty, gravaDeclarado has nothing to compare and writes nothing.
void FrmContaLcManual::Limpar_Variaveis()
{
    mskqtde_guia->clear();
    txtvalor_lote->clear();
    lblQtde_guia->clear();
    lblvalor_lote->clear();
    MskNum_Guia->clear();
    txtCod_Barra->clear();
    lblnome_requerente->clear();
    lblvalor_conta->clear();
    capa_.reset();
    capaNova_ = false;
    qtdeLancada_ = 0;
    valorLancado_ = {};
}

// With 2 nothing changes, not even the focus. With 1 the guide box is emptied too; any other value
// keeps the typed number for correction. Both of these clear the name and value and put the focus
// back in the box.
void FrmContaLcManual::Limpa_Guia(int tipo)
{
    if (tipo == 2)
        return;
    if (tipo == 1)
        caixaGuia()->clear();
    lblnome_requerente->clear();
    lblvalor_conta->clear();
    caixaGuia()->setFocus();
}

// The date is the first part of the key, so changing it invalidates the agency, the batch and the
// loaded figures. The agency box clears from the batch down and the batch box only the figures.
void FrmContaLcManual::MskDt_pagto_GotFocus()
{
    cmbCodBanco_Agencia->setCurrentIndex(-1);
    mskLote->clear();
    Limpar_Variaveis();
}

void FrmContaLcManual::cmbCodBanco_Agencia_GotFocus()
{
    mskLote->clear();
    Limpar_Variaveis();
}

void FrmContaLcManual::MskLote_GotFocus() { Limpar_Variaveis(); }

void FrmContaLcManual::MskDt_pagto_LostFocus()
{
    const QString d = Somente_Numeros(mskDt_Pagto->text());
    // A partly typed date passes without a message; the batch key stays incomplete, and that stops
    // the later steps.
    if (d.size() != 8)
        return;
    const QDate data = QDate::fromString(d, "ddMMyyyy");
    int dias = 0;
    switch (ConfereDataPagto(data, QDate::currentDate(), &dias)) {
    case DataPagto::Invalida:
        caixa::Beep();
        msg("Data inválida...!", caixa::Critico);
        // Emptied before the focus returns, so the rejected date is not tested again when the box
        // is left empty.
        mskDt_Pagto->clear();
        mskDt_Pagto->setFocus();
        break;
    case DataPagto::Futura:
        msg("Data MAIOR que a data atual. Verifique...!", caixa::Critico);
        mskDt_Pagto->clear();
        mskDt_Pagto->setFocus();
        break;
    case DataPagto::Antiga:
        // An old date is a question, not an error. Answering No returns to the box with the date
        // still in it, while Yes keeps the date and goes on.
        if (msg(PerguntaDataAntiga(data, dias), caixa::SimNao) == caixa::No) {
            caixa::Beep();
            mskDt_Pagto->setFocus();
        }
        break;
    default:
        break;
    }
}

// Opens the batch once the key is complete. If AbreLote fails, the function returns before capa_
// and the totals are touched, so they keep the values they had on entry. gravaDeclarado also calls
// this to load the batch again after a failed write.
void FrmContaLcManual::MskLote_LostFocus()
{
    const QString n = Somente_Numeros(mskLote->text());
    // Typing 7 shows 007. An empty box is not padded, so it does not turn into batch 000.
    if (!n.isEmpty())
        mskLote->setText(n.rightJustified(3, '0'));
    const Lote l = lote();
    if (!l.completo())
        return;
    Ampulheta ampulheta;
    AuditaAberturaLote(l);
    LoteAberto a;
    Protecao p;
    if (!p([&] { a = AbreLote(ConexaoRequerimento(), l); }))
        return;
    // A number used in earlier months is refused before anything is stored in the form, so the
    // previous state is not mixed with that batch.
    if (a.reutilizado) {
        caixa::Beep();
        msg("Número de lote já utilizado em meses anteriores. Indique um novo número de lote.", caixa::Critico);
        mskLote->clear();
        mskLote->setFocus();
        return;
    }
    capa_ = a.capa;
    capaNova_ = !a.capa;
    qtdeLancada_ = a.qtdeLancada;
    valorLancado_ = a.valorLancado;
    // Without a stored cover the two boxes are left alone, ready for the user to declare the
    // figures.
    if (capa_) {
        mskqtde_guia->setText(contagem(capa_->qtde));
        txtvalor_lote->setText(FormataNumero(capa_->valor, 2, true));
    }
    mostraContadores();
    Compara_Valores();
}

void FrmContaLcManual::mostraContadores()
{
    lblQtde_guia->setText(contagem(qtdeLancada_));
    // The value is indented by five spaces while there is neither a cover nor a posted guide.
    lblvalor_lote->setText(capa_ || qtdeLancada_ > 0 ? FormataNumero(valorLancado_, 2, true)
                                                     : "     " + FormataNumero(valorLancado_, 2, true));
}

// Reads the totals and the cover again from the database instead of adding to the counters, so
// postings from other stations and a cover that appeared with the insertion are included. If the
// totals cannot be read, the old figures are shown again.
void FrmContaLcManual::releTotais()
{
    Protecao p;
    p([&] {
        db::Connection &c = ConexaoRequerimento();
        TotaisLote(c, lote(), qtdeLancada_, valorLancado_);
        capa_ = AbreLote(c, lote()).capa;
    });
    capaNova_ = !capa_;
    mostraContadores();
    Compara_Valores();
}

void FrmContaLcManual::mskqtde_guia_LostFocus()
{
    const QString n = Somente_Numeros(mskqtde_guia->text());
    if (!n.isEmpty())
        mskqtde_guia->setText(n.rightJustified(4, '0'));
    gravaDeclarado(Declarado::Qtde);
}

void FrmContaLcManual::txtvalor_lote_LostFocus()
{
    bool ok = false;
    const db::Dinheiro v = ValorDaCaixa(txtvalor_lote->text(), &ok);
    // Text that cannot be read as an amount is replaced before gravaDeclarado runs, because that
    // function reads the box again and not v.
    txtvalor_lote->setText(ok ? FormataNumero(v, 2, true) : u("0,00"));
    gravaDeclarado(Declarado::Valor);
}

// A declared figure that differs from the open cover's is written at once;
// an updated cover keeps its own, which the box shows again.
void FrmContaLcManual::gravaDeclarado(Declarado qual)
{
    const Lote l = lote();
    const bool qtde = qual == Declarado::Qtde;
    // Without an open cover nothing is written here; the declared figures go along with InsereGuia
    // instead. With a cover for 10 guides and 12 in the box the write is attempted, while leaving
    // the box unchanged costs no statement.
    if (l.completo() && capa_ && (qtde ? capa_->qtde != qtdeDeclarada() : capa_->valor != valorDeclarado())) {
        Capa atual = *capa_;
        Declaracao d = Declaracao::Gravada;
        Protecao p;
        if (p([&] {
                // *capa_ is the cover as this form last saw it, which lets a change made elsewhere
                // be told apart from the user's own. atual comes back with the cover to be shown.
                d = GravaDeclarado(ConexaoRequerimento(), l, qual, *capa_, qtdeDeclarada(), valorDeclarado(), &atual);
            })) {
            // Replaced before the messages, so that later comparisons start from the returned
            // cover.
            capa_ = atual;
            if (d == Declaracao::Atualizado)
                msg(qtde ? "Este lote está atualizado. Não será permitido a alteração da qtde guia...!"
                         : "Este lote está atualizado. Não será permitido a alteração do valor do lote...!",
                    caixa::Critico);
            else if (d == Declaracao::AlteradaFora)
                msg(db::Desatualizado(db::Desatualizado::Motivo::Alterado, qtde ? u("Qtde guias") : u("Valor lote"))
                        .texto(),
                    caixa::Exclamacao);
            // The box shows the figure as stored.
            if (d != Declaracao::Gravada && qtde)
                mskqtde_guia->setText(contagem(atual.qtde));
            else if (d != Declaracao::Gravada)
                txtvalor_lote->setText(FormataNumero(atual.valor, 2, true));
        } else {
            // After a failed write the form cannot know what is stored, so the batch is opened
            // again.
            MskLote_LostFocus();
        }
    }
    Compara_Valores();
}

// Colours both counters together, since the batch closes only when quantity and value agree. With
// 10 guides declared and 9 posted, both turn red even if the amounts match. An incomplete key
// leaves the colours as they are.
void FrmContaLcManual::Compara_Valores()
{
    if (!lote().completo())
        return;
    const bool difere = qtdeDeclarada() != qtdeLancada_ || valorDeclarado() != valorLancado_;
    const QColor cor = difere ? QColor(255, 0, 0) : palette().color(QPalette::Disabled, QPalette::WindowText);
    for (QLabel *l : {lblQtde_guia, lblvalor_lote}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, cor);
        l->setPalette(pal);
    }
}

// Allows guide entry only with a complete key and both declared figures filled in; a zero counts
// as filled in. It sets only the box of the current mode, and cmdCod_Barra_Click carries that
// state over when the mode changes.
void FrmContaLcManual::Tabela_Click()
{
    bool pode = true;
    if (!lote().completo()) {
        msg("É necessário indicar a data de pagto, agência bancária e o lote para se efetuar a baixa na conta...!",
            caixa::Informacao);
        pode = false;
    } else if (Somente_Numeros(mskqtde_guia->text()).isEmpty() || txtvalor_lote->text().trimmed().isEmpty()) {
        msg("É necessário indicar a qtde de guia e o valor do lote para se efetuar a baixa na conta...!",
            caixa::Informacao);
        pode = false;
    }
    caixaGuia()->setEnabled(pode);
    if (pode)
        caixaGuia()->setFocus();
}

void FrmContaLcManual::cmdCod_Barra_Click()
{
    if (modo_ == Modo::CodBarras) {
        // Copies the enabled state, so switching modes cannot open guide entry for a batch that
        // has not passed Tabela_Click.
        MskNum_Guia->setEnabled(txtCod_Barra->isEnabled());
        modo_ = Modo::Digitado;
        cmdCod_Barra->setText(u("Dig. manual"));
        fraNum_Guia->setVisible(true);
        fraCod_Barra->setVisible(false);
        if (MskNum_Guia->isEnabled())
            MskNum_Guia->setFocus();
    } else {
        txtCod_Barra->setEnabled(MskNum_Guia->isEnabled());
        modo_ = Modo::CodBarras;
        cmdCod_Barra->setText(u("Cód. barras"));
        // The frames are swapped before the focus is set, because a hidden box cannot take the
        // focus. The button text names the mode now in force, not the one a click would bring.
        fraNum_Guia->setVisible(false);
        fraCod_Barra->setVisible(true);
        if (txtCod_Barra->isEnabled())
            txtCod_Barra->setFocus();
    }
}

void FrmContaLcManual::Guia_GotFocus()
{
    lblnome_requerente->clear();
    lblvalor_conta->clear();
}

bool FrmContaLcManual::TestaNum_Guia()
{
    Protecao p;
    // Reset first, so that after a failure no caller can go on with the key of the previous guide.
    guia_ = {};
    reqEncontrado_ = false;
    if (!p([&] { guia_ = baixa::TestaNum_Guia(ConexaoRequerimento(), modo_, caixaGuia()->text(), identEmpresa_); }))
        return false;
    // Turns the 15 digits back into the masked form: 123456789012345 becomes 12345678.901234-5.
    // The bar code box keeps its own text.
    if (!guia_.textoBox.isEmpty() && modo_ == Modo::Digitado)
        MskNum_Guia->setText(guia_.textoBox.left(8) + "." + guia_.textoBox.mid(8, 6) + "-" + guia_.textoBox.mid(14));
    // A message does not by itself refuse the guide; only the returned ok decides whether the
    // caller goes on.
    if (!guia_.mensagem.isEmpty()) {
        caixa::Beep();
        msg(guia_.mensagem, guia_.estilo);
    }
    Limpa_Guia(guia_.limpa);
    return guia_.ok;
}

// Needs the guia_ left by a successful TestaNum_Guia. The name comes from the database, while the
// value shown is the one carried by the guide data.
bool FrmContaLcManual::mostraRequerente()
{
    std::optional<QString> nome;
    Protecao p;
    if (!p([&] { nome = NomeRequerente(ConexaoRequerimento(), guia_.chave); }))
        return false;
    // An absent result means the request does not exist; an empty name still counts as found.
    if (!nome) {
        caixa::Beep();
        msg("Requerimento não cadastrado. Verifique...!", caixa::Informacao);
        return false;
    }
    reqEncontrado_ = true;
    lblnome_requerente->setText(*nome);
    lblvalor_conta->setText(FormataNumero(db::Dinheiro::deVariant(guia_.guia.value("valor")), 2, true));
    return true;
}

void FrmContaLcManual::Guia_LostFocus()
{
    // An untouched masked box reads as .- and passes the first test, so the digits are tested too.
    // This keeps an empty box from raising an error on leaving it.
    if (caixaGuia()->text().trimmed().isEmpty() || Somente_Numeros(caixaGuia()->text()).isEmpty())
        return;
    if (TestaNum_Guia())
        mostraRequerente();
}

// Enter or the end of a bar code posts the guide without a click. The guide is tested here and
// again in cmdinserir_Click, which has to test for itself because the button also calls it
// directly.
void FrmContaLcManual::entradaRapida()
{
    if (TestaNum_Guia() && mostraRequerente())
        cmdinserir_Click();
}

void FrmContaLcManual::cmdinserir_Click()
{
    const Lote l = lote();
    if (!l.completo()) {
        // Called for its message and to disable the guide box while the key is incomplete.
        Tabela_Click();
        return;
    }
    if (!TestaNum_Guia())
        return;
    Resultado r;
    Protecao p;
    // The declared figures go with the guide, since there may be no stored cover yet to hold them.
    if (!p([&] { r = InsereGuia(ConexaoRequerimento(), l, guia_.chave, qtdeDeclarada(), valorDeclarado()); })) {
        Limpa_Guia(1);
        return;
    }
    if (!r.gravou) {
        msg(r.mensagem, r.estilo);
        Limpa_Guia(1);
        return;
    }
    // The counters are refreshed before the box is cleared and takes the focus for the next guide.
    releTotais();
    Limpa_Guia(1);
}

// Removal is accepted only in typed mode. The confirmation is passed as a function, so ExcluiGuia
// chooses when to ask and with what text. A message may come with or without a removal, but the
// totals are read again only if something was written.
void FrmContaLcManual::cmdExcluir_Click()
{
    if (modo_ == Modo::CodBarras) {
        caixa::Beep();
        msg("Esta operação requer que se esteja em dig. manual. Verifique...!", caixa::Critico);
        txtCod_Barra->clear();
        return;
    }
    if (!TestaNum_Guia())
        return;
    Resultado r;
    Protecao p;
    const bool ok = p([&] {
        r = ExcluiGuia(ConexaoRequerimento(), lote(), guia_.chave,
                       [](const QString &pergunta) { return msg(pergunta, caixa::SimNao) == caixa::Yes; });
    });
    if (ok && !r.mensagem.isEmpty())
        msg(r.mensagem, r.estilo);
    if (ok && r.gravou)
        releTotais();
    Limpa_Guia(1);
}

void FrmContaLcManual::cmdImprimir_Click()
{
    const Lote l = lote();
    if (!l.completo()) {
        caixa::Beep();
        msg("É necessário indicar a data de pagto, o banco/agência e o lote...!", caixa::Informacao);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    Ampulheta ampulheta;
    // Local totals, so the check for an empty batch does not disturb the counters on screen.
    int qtde = 0;
    db::Dinheiro valor;
    Protecao p;
    if (!p([&] { TotaisLote(ConexaoRequerimento(), l, qtde, valor); }))
        return;
    if (qtde == 0) {
        msg("Nenhum registro encontrado...!", caixa::Critico);
        return;
    }
    const Estado &e = estado();
    p([&] {
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/ListaContaBaixa.rpt");
        // Limits the report to the batch on screen. The date goes in as separate year, month and
        // day numbers, so it does not depend on a regional date format.
        RptPrint.setSelectionFormula(
            QString("{Espelho_Conta.dt_pagto} = cDateTime(%1,%2,%3, 00,00,00) and {ESpelho_Conta.cod_banco}   = %4 and "
                    "{Espelho_Conta.cod_agencia} = %5 and {Espelho_Conta.lote}        = %6")
                .arg(l.dtPagto.year())
                .arg(l.dtPagto.month())
                .arg(l.dtPagto.day())
                .arg(l.banco)
                .arg(l.agencia)
                .arg(l.lote));
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BANCO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "REQUERIMENTO"));
        RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "ESPELHO_CONTA"));
        RptPrint.setDataFile(3, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

void FrmContaLcManual::cmdFinalizar_Click() { close(); }

void FrmContaLcManual::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    QWidget::closeEvent(e);
}

// Focus events are handled and then passed on, so the boxes still behave normally. Only the keys
// that trigger a quick entry are consumed by returning true.
bool FrmContaLcManual::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == mskDt_Pagto)
            MskDt_pagto_GotFocus();
        else if (o == cmbCodBanco_Agencia)
            cmbCodBanco_Agencia_GotFocus();
        else if (o == mskLote)
            MskLote_GotFocus();
        else if (o == MskNum_Guia || o == txtCod_Barra)
            Guia_GotFocus();
    } else if (e->type() == QEvent::FocusOut) {
        if (o == mskDt_Pagto)
            MskDt_pagto_LostFocus();
        else if (o == mskLote)
            MskLote_LostFocus();
        else if (o == mskqtde_guia)
            mskqtde_guia_LostFocus();
        else if (o == txtvalor_lote)
            txtvalor_lote_LostFocus();
        else if (o == MskNum_Guia || o == txtCod_Barra)
            Guia_LostFocus();
    } else if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Consumed so that Enter is not also processed by the box after the entry has cleared it.
        if (o == MskNum_Guia && enter) {
            entradaRapida();
            return true;
        }
        // The reader's closing key after the 44th digit.
        if (o == txtCod_Barra && txtCod_Barra->text().size() >= 44) {
            // The length is read before the key reaches the box: the 44th digit arrives at length
            // 43 and is typed normally, and whatever key follows starts the entry. A successful
            // insertion empties the box, so the next reading starts from zero.
            entradaRapida();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::baixa
