/*
 * Builds the bank and agency form and turns its events into look-ups and writes. eventFilter feeds
 * focus changes to the boxes' handlers: leaving the agency box runs Ve_se_existe, which holds the
 * row through reserva_, fills the boxes with preenche and sets which buttons work. The insert and
 * change buttons read the boxes back through dados() and hand the values to Insere or Altera;
 * delete works on the held row alone. focaBanco ends a round: it gives up the hold, stops the
 * clock and empties the form. editando_, lido_ and reserva_ describe the row on screen.
 */
#include "finance/banks/frmcadbanco.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "registers/controles.h"
#include "common/relogioedicao.h"
#include "registers/janelacadastro.h"
#include "search/frmlocalizar_banco.h"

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
#include <QVBoxLayout>

namespace rq::bancos {

namespace {
// Doubles as the form's object name and as the janela argument of Insere, Altera, Exclui and
// AuditaImpressao, so renaming it also changes what those calls are told.
const QString kJanela = "frmcadbanco";
const QString kCadastro = "Controle de Cadastro";
const QString kDados = "Controle de Dados";
const QString kCaptionFrame = " Dados Febraban ";
// Replaces kCaptionFrame while linhaBanco_ is set, pointing the clerk to agency 0;
// Limpar_Variaveis puts the normal title back.
const QString kCaptionFrameBanco = QString::fromUtf8(" Dados Febraban não disponível - utilize a agencia 0 (zero)");

// A largura of 0 leaves the box at Qt's default length. The parent widget owns the box, so nothing
// here deletes it.
QLineEdit *caixaTexto(QWidget *pai, const char *nome, int largura = 0)
{
    auto *t = new QLineEdit(pai);
    t->setObjectName(nome);
    if (largura > 0)
        t->setMaxLength(largura);
    return t;
}

// Empty, non-numeric and overflowing text all give 0, so a caller that must tell "nothing typed"
// from a real zero has to test the text itself, as codigosPreenchidos does.
qint64 numero(const QLineEdit *t)
{
    bool ok = false;
    const qint64 n = t->text().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Turns an empty text into one blank; a text that already holds blanks passes unchanged.
QString ouBranco(const QString &t) { return t.isEmpty() ? QString(" ") : t; }

void msg(const QString &texto, int estilo, const QString &titulo = kDados) { caixa::MsgBox(texto, estilo, titulo); }
} // namespace

frmcadbanco::frmcadbanco()
{
    setObjectName(kJanela);
    setWindowTitle(" Cadastro dos bancos");
    setAttribute(Qt::WA_DeleteOnClose);
    using registers::botao;
    txtcod_banco = caixaTexto(this, "txtcod_banco", 3);
    txtcod_agencia = caixaTexto(this, "txtcod_agencia", 4);
    // Codes take digits only.
    txtcod_banco->setInputMask("999");
    txtcod_agencia->setInputMask("9999");
    txtcod_banco->setToolTip("Banco");
    txtcod_agencia->setToolTip(QString::fromUtf8("Agência"));
    txtnome_banco = caixaTexto(this, "txtnome_banco", 50);
    txtnome_agencia = caixaTexto(this, "txtnome_agencia", 50);
    cmblogradouro = new QComboBox(this);
    cmblogradouro->setObjectName("cmblogradouro");
    txtnum_imovel = caixaTexto(this, "txtnum_imovel", 9);
    mskfone = caixaTexto(this, "mskfone");
    // The mask has 11 digit positions (4 + 3 + 4), all optional. preenche and dados cut and pad
    // the phone to that same 11, so the three must change together.
    mskfone->setInputMask("(0000) 000.0000");
    txtramal_contacto = caixaTexto(this, "txtramal_contacto", 10);
    txtnome_contacto = caixaTexto(this, "txtnome_contacto", 50);
    cmbBancoRepasse = new QComboBox(this);
    cmbBancoRepasse->setObjectName("cmbBancoRepasse");
    cmdBancoRepasse = botao(this, "cmdBancoRepasse", "?");
    FraDadosBanco = new QGroupBox(kCaptionFrame, this);
    FraDadosBanco->setObjectName("FraDadosBanco");
    txtdrive = caixaTexto(FraDadosBanco, "txtdrive", 100);
    txtdia_venc1 = caixaTexto(FraDadosBanco, "txtdia_venc1", 2);
    txtdia_venc2 = caixaTexto(FraDadosBanco, "txtdia_venc2", 2);
    txtdia_venc3 = caixaTexto(FraDadosBanco, "txtdia_venc3", 2);
    txtdia_venc1->setToolTip("1º dia de vencimento");
    txtdia_venc2->setToolTip("2º dia de vencimento");
    txtdia_venc3->setToolTip("3º dia de vencimento");
    txtcod_convenio = caixaTexto(FraDadosBanco, "txtcod_convenio", 20);
    MskSequencial_Febraban = caixaTexto(FraDadosBanco, "MskSequencial_Febraban", 6);
    MskSequencial_Dco = caixaTexto(FraDadosBanco, "MskSequencial_Dco", 6);
    txtTamMascaraDCO = caixaTexto(FraDadosBanco, "txtTamMascaraDCO", 4);
    cmdTamMascaraDCO = botao(FraDadosBanco, "cmdTamMascaraDCO", "?");
    CmbAlinhamentoCC = new QComboBox(FraDadosBanco);
    CmbAlinhamentoCC->setObjectName("CmbAlinhamentoCC");
    TxtDia_RepasseDCO = caixaTexto(FraDadosBanco, "TxtDia_RepasseDCO", 2);
    MskCodReduzido = caixaTexto(FraDadosBanco, "MskCodReduzido", 3);
    CmdCodReduzido = botao(FraDadosBanco, "CmdCodReduzido", "?");
    TxtVrtarifa = caixaTexto(FraDadosBanco, "TxtVrtarifa", 15);
    CmdVrtarifa = botao(FraDadosBanco, "CmdVrtarifa", "?");
    txtMaskCc = caixaTexto(FraDadosBanco, "txtMaskCc", 2);
    cb_layoutDCO = new QComboBox(FraDadosBanco);
    cb_layoutDCO->setObjectName("cb_layoutDCO");
    // The position carries the meaning: index 1 is layout 5 and index 0 is layout 4, both in
    // preenche and in dados. Reordering the items would change what is stored.
    cb_layoutDCO->addItems({QString::fromUtf8("Versão 4 (Padrão)"), QString::fromUtf8("Versão 5")});
    auto *fraBda = new QGroupBox(" Dados BDA", this);
    txtBancoEnvioBDA = caixaTexto(fraBda, "txtBancoEnvioBDA", 4);
    txtdsBDA_Agencia = caixaTexto(fraBda, "txtdsBDA_Agencia", 100);
    txtdsBDA_Convenio = caixaTexto(fraBda, "txtdsBDA_Convenio", 100);
    txtdsBDA_ContaBancaria = caixaTexto(fraBda, "txtdsBDA_ContaBancaria", 100);
    lblBancoEnvioBDA = new QLabel("Cod. Banco Arq.BDA", fraBda);
    Label1_2 = new QLabel("************", this);
    Label1_2->setObjectName("Label1_2");
    lblDiasVencto = new QLabel("Dias vencto:", FraDadosBanco);
    lblDiasVencto->setObjectName("lblDiasVencto");

    auto *grade = new QGridLayout;
    int linha = 0;
    // Adds one labelled row to a grid and moves the caller's row counter on, since l is taken by
    // reference. Rows placed without it must advance the counter themselves, as the linha++ and
    // lf++ calls do.
    auto poe = [&](QGridLayout *g, int &l, const QString &rotulo, QWidget *w, QWidget *extra = nullptr) {
        // The main grid has no parent widget yet, so its labels start without one and get the form
        // as parent when the grid is added to corpo below; the labels of the group boxes have
        // theirs at once.
        g->addWidget(new QLabel(rotulo, g->parentWidget()), l, 0);
        g->addWidget(w, l, 1);
        if (extra)
            g->addWidget(extra, l, 2);
        ++l;
    };
    auto *codigos = new QWidget(this);
    auto *hc = new QHBoxLayout(codigos);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(txtcod_banco);
    hc->addWidget(txtcod_agencia);
    hc->addStretch();
    poe(grade, linha, QString::fromUtf8("Banco / Agência:"), codigos);
    poe(grade, linha, "Nome do banco:", txtnome_banco);
    poe(grade, linha, QString::fromUtf8("Nome da agência:"), txtnome_agencia);
    poe(grade, linha, QString::fromUtf8("Endereço:"), cmblogradouro);
    poe(grade, linha, QString::fromUtf8("Número do imóvel:"), txtnum_imovel);
    poe(grade, linha, "Fone:", mskfone);
    poe(grade, linha, "Ramal:", txtramal_contacto);
    poe(grade, linha, "Nome p/ contacto:", txtnome_contacto);
    // Sits right under the contact name because, in layout 3, that box takes the current account
    // number and this label says so.
    grade->addWidget(Label1_2, linha++, 1);
    poe(grade, linha, "Banco de repasse:", cmbBancoRepasse, cmdBancoRepasse);

    auto *gf = new QGridLayout(FraDadosBanco);
    int lf = 0;
    poe(gf, lf, QString::fromUtf8("Diretório arquivo:"), txtdrive);
    auto *dias = new QWidget(FraDadosBanco);
    auto *hd = new QHBoxLayout(dias);
    hd->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit *t : {txtdia_venc1, txtdia_venc2, txtdia_venc3})
        hd->addWidget(t);
    gf->addWidget(lblDiasVencto, lf, 0);
    gf->addWidget(dias, lf++, 1);
    poe(gf, lf, QString::fromUtf8("Cód. convênio:"), txtcod_convenio);
    poe(gf, lf, QString::fromUtf8("Seq. Febraban (ult. recebido):"), MskSequencial_Febraban);
    poe(gf, lf, QString::fromUtf8("Seq. DCO (últ. enviado):"), MskSequencial_Dco);
    poe(gf, lf, QString::fromUtf8("Tamanho da máscara do identif. do cliente na empresa:"), txtTamMascaraDCO,
        cmdTamMascaraDCO);
    poe(gf, lf, QString::fromUtf8("Preencher com zeros a informação da conta corrente:"), CmbAlinhamentoCC);
    poe(gf, lf, "Dias de repasse DCO:", TxtDia_RepasseDCO);
    poe(gf, lf, QString::fromUtf8("Cód. reduzido:"), MskCodReduzido, CmdCodReduzido);
    poe(gf, lf, "Valor da tarifa:", TxtVrtarifa, CmdVrtarifa);
    poe(gf, lf, QString::fromUtf8("Máscara conta corrente:"), txtMaskCc);
    poe(gf, lf, "Layout DCO :", cb_layoutDCO);
    grade->addWidget(FraDadosBanco, linha++, 0, 1, 3);

    auto *gb = new QGridLayout(fraBda);
    int lb = 0;
    gb->addWidget(lblBancoEnvioBDA, lb, 0);
    gb->addWidget(txtBancoEnvioBDA, lb++, 1);
    poe(gb, lb, QString::fromUtf8("Cod. Agência Arq.BDA"), txtdsBDA_Agencia);
    poe(gb, lb, QString::fromUtf8("Convênio"), txtdsBDA_Convenio);
    poe(gb, lb, QString::fromUtf8("Conta Bancária"), txtdsBDA_ContaBancaria);
    gb->addWidget(new QLabel(QString::fromUtf8("* preencher somente na agência 0000"), fraBda), lb++, 0, 1, 2);
    gb->addWidget(new QLabel(QString::fromUtf8("* as informações desse painel são preenchidas de acordo com a "
                                               "integração com o sistema contábil a pedido da contabilidade"),
                             fraBda),
                  lb++, 0, 1, 2);
    grade->addWidget(fraBda, linha++, 0, 1, 3);

    cmdinserir = botao(this, "cmdinserir", "I&nserir");
    cmdalterar = botao(this, "cmdalterar", "&Alterar");
    cmdexcluir = botao(this, "cmdexcluir", "&Excluir");
    CmdCadCedente = botao(this, "CmdCadCedente", QString::fromUtf8("Cad. cedente"));
    cmdconsulta = botao(this, "cmdconsulta", "&Consulta");
    cmdlocalizar = botao(this, "cmdlocalizar", "&Localizar");
    Cmdimprimir = botao(this, "Cmdimprimir", "I&mprimir");
    cmdfinalizar = botao(this, "cmdfinalizar", "Sai&r");
    auto *botoes = new QVBoxLayout;
    for (QPushButton *b :
         {cmdconsulta, cmdinserir, cmdalterar, cmdexcluir, CmdCadCedente, cmdlocalizar, Cmdimprimir, cmdfinalizar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto *corpo = new QHBoxLayout(this);
    corpo->addLayout(grade, 1);
    corpo->addLayout(botoes);
    resize(820, 760);

    connect(cmdinserir, &QPushButton::clicked, this, &frmcadbanco::cmdinserir_Click);
    connect(cmdalterar, &QPushButton::clicked, this, &frmcadbanco::cmdalterar_Click);
    connect(cmdexcluir, &QPushButton::clicked, this, &frmcadbanco::cmdexcluir_Click);
    connect(CmdCadCedente, &QPushButton::clicked, this, &frmcadbanco::CmdCadCedente_Click);
    connect(cmdconsulta, &QPushButton::clicked, this, &frmcadbanco::cmdconsulta_Click);
    connect(cmdlocalizar, &QPushButton::clicked, this, &frmcadbanco::cmdlocalizar_Click);
    connect(Cmdimprimir, &QPushButton::clicked, this, &frmcadbanco::Cmdimprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &frmcadbanco::cmdfinalizar_Click);
    connect(cmdBancoRepasse, &QPushButton::clicked, this, [] {
        msg(QString::fromUtf8("Campo utilizado para informar o banco/agência de repasse do valor arrecadado.\r\r"
                              "Obs: existem casos em que as contas são arrecadadas em pontos do comércio e os valores "
                              "arrecadados serão repassados a empresa via depósito bancário.\r Sendo assim, o BDA "
                              "poderá ser gerado pelo banco de repasse."),
            caixa::Informacao);
    });
    connect(CmdCodReduzido, &QPushButton::clicked, this, [] {
        msg(QString::fromUtf8("Campo utilizado para compatibilizar a informação da arrecadação com outros sistemas. "
                              "Se houver conteúdo neste campo, o sistema permitirá substituir a informação cod. "
                              "banco/agência por este código ao gerar o arquivo para a Contabilidade."),
            caixa::Informacao);
    });
    connect(cmdTamMascaraDCO, &QPushButton::clicked, this, [] {
        msg(QString::fromUtf8("Se o campo for NEGATIVO, indica que não informa o dígito verificador. / Se o campo "
                              "for 101, ele vai buscar a direita"),
            caixa::Informacao);
    });
    connect(CmdVrtarifa, &QPushButton::clicked, this, [] {
        msg(QString::fromUtf8("Campo para armazenar o valor cobrado por conta pelos arrecadadores. Este campo será "
                              "utilizado somente se o arquivo bancário não informar."),
            caixa::Informacao);
    });

    // Has to come after the last child is created and the layouts are attached: findChildren sees
    // only the widgets that are in the tree at this moment, and one added later would send no
    // events to eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Opening.
    const Estado &e = estado();
    relogio_ = RelogioEdicao::novo();
    // relogio_ owns the clock and TimeOut merely points to it, so TimeOut is valid only as long as
    // relogio_ keeps that object.
    TimeOut = relogio_.get();
    TimeOut->defineIntervalo(e.TimeOut_Telas);
    connect(TimeOut, &RelogioEdicao::esgotou, this, &frmcadbanco::TimeOut_Timer);
    // The three writing buttons stay off until a look-up decides whether the codes are new
    // (insert) or stored (change and delete).
    for (QPushButton *b : {cmdinserir, cmdalterar, cmdexcluir})
        b->setEnabled(false);
    Enche_listas();
    if (e.TriggerSeqConta == "N")
        CmdCadCedente->hide();
    if (e.TimeOut_Telas == 0)
        cmdconsulta->hide();
    lblBancoEnvioBDA->show();
    txtBancoEnvioBDA->show();
    Protecao p;
    // The settings are read in one guarded block, so an error in one skips those after it and
    // their fields keep the values they had.
    p([&] {
        layout3_ = LeGrava_ControleTelas(false, e.Sistema_Contas, "GerarArqBDA", 4).trimmed() == "2";
        // Only the exact text SIM, apart from outer blanks, turns business days on; an empty or
        // different setting means calendar days. The flag goes to RegraDiaVenc and picks the label
        // below.
        diasUteis_ = LeGrava_ControleTelas(false, e.Sistema_Contas, "Controle", 206).trimmed() == "SIM";
        const db::Rows r = e.Conexao_Contas->query(
            "SELECT opc_dco FROM " + e.Conexao_Contas->tableName(e.Conexao_Contas->ownDb(), "Controle") +
            " WHERE cod_controle = 1");
        // Without a control row opc_dco_ keeps its initial value.
        if (!r.isEmpty())
            opc_dco_ = int(r.front().integerAt(0));
    });
    if (layout3_) {
        Label1_2->setText("Informe o número da conta corrente - Layout 3");
    } else {
        Label1_2->clear();
        Label1_2->hide();
    }
    if (diasUteis_)
        lblDiasVencto->setText(QString::fromUtf8("Venc (dia útil):"));
}

frmcadbanco::~frmcadbanco() = default;

void frmcadbanco::Enche_listas()
{
    Protecao p;
    p([&] {
        cmblogradouro->clear();
        for (const ItemLista &i : Logradouros(*estado().Conexao_Contas))
            cmblogradouro->addItem(i.texto, i.codigo);
        // Qt selects the first item when an empty combo box is filled. Without this reset a new
        // bank would be saved with the first street although nobody chose it.
        cmblogradouro->setCurrentIndex(-1);
    });
    CmbAlinhamentoCC->clear();
    // The positions stand for the stored letters S, N and D, in this order; preenche and dados map
    // them by index.
    CmbAlinhamentoCC->addItems({"A DIREITA", "A ESQUERDA", QString::fromUtf8("PREENCHE ESPAÇO - DIREITA")});
    CmbAlinhamentoCC->setCurrentIndex(-1);
}

// Starts from the parent's palette each time, so calling it with false undoes the grey. Only the
// colour changes: the boxes still take input and dados still reads them.
void frmcadbanco::corDosCamposBanco(bool cinza)
{
    const QList<QWidget *> campos{txtdrive,         txtdia_venc1,      txtdia_venc2,  txtdia_venc3,
                                  txtcod_convenio,  MskSequencial_Febraban, MskSequencial_Dco, txtTamMascaraDCO,
                                  TxtDia_RepasseDCO, MskCodReduzido,   TxtVrtarifa,   txtMaskCc,
                                  cb_layoutDCO,     CmbAlinhamentoCC};
    for (QWidget *w : campos) {
        QPalette pal = w->parentWidget()->palette();
        if (cinza)
            pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        w->setPalette(pal);
    }
}

// Leaves the two code boxes alone, because Ve_se_existe calls this first and reads the key from
// them afterwards. It also drops the bank-row state: title, grey colour and linhaBanco_.
void frmcadbanco::Limpar_Variaveis()
{
    for (QLineEdit *t : {txtnome_banco, txtnome_agencia, txtnum_imovel, mskfone, txtramal_contacto, txtnome_contacto,
                         txtdrive, txtdia_venc1, txtdia_venc2, txtdia_venc3, txtcod_convenio, MskSequencial_Febraban,
                         MskSequencial_Dco, txtTamMascaraDCO, TxtDia_RepasseDCO, MskCodReduzido, TxtVrtarifa,
                         txtMaskCc, txtdsBDA_Agencia, txtdsBDA_Convenio, txtdsBDA_ContaBancaria})
        t->clear();
    for (QComboBox *c : {cmblogradouro, CmbAlinhamentoCC, cmbBancoRepasse})
        c->setCurrentIndex(-1);
    cb_layoutDCO->setCurrentIndex(-1);
    FraDadosBanco->setTitle(kCaptionFrame);
    corDosCamposBanco(false);
    linhaBanco_ = false;
}

// Ends the editing state without touching the texts, so callers can still read the codes
// afterwards. Clearing editando_ also keeps the next key press from restarting the clock in
// eventFilter.
void frmcadbanco::Consulta()
{
    TimeOut->desliga();
    editando_ = false;
    lido_ = {};
    // The holder exists only after the first look-up. It is emptied here but kept, so that the
    // next look-up can use it again.
    if (reserva_) {
        try {
            reserva_->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
    }
    for (QPushButton *b : {cmdinserir, cmdalterar, cmdexcluir})
        b->setEnabled(false);
}

// Starts the form over at the bank box. Focus events are muted during the move, since the FocusOut
// of the box being left could run a look-up or a field message on values about to be cleared. The
// handler is then called directly, which also covers the case where the bank box already has the
// focus and Qt sends no FocusIn.
void frmcadbanco::focaBanco()
{
    semEventos_ = true;
    txtcod_banco->setFocus();
    semEventos_ = false;
    txtcod_banco_GotFocus();
}

// Entering the bank box discards the whole record on screen, including the typed codes, and gives
// up the hold on it.
void frmcadbanco::txtcod_banco_GotFocus()
{
    Consulta();
    for (QLineEdit *t : {txtcod_banco, txtcod_agencia, txtBancoEnvioBDA, txtdsBDA_Agencia})
        t->clear();
    cmbBancoRepasse->clear();
    Limpar_Variaveis();
}

// Pads the code to three places, so 7 becomes 007; an empty box stays empty.
void frmcadbanco::txtcod_banco_LostFocus()
{
    if (fixo::Numerico(txtcod_banco->text()))
        txtcod_banco->setText(fixo::Zeros(numero(txtcod_banco), 3));
}

// Entering the agency box keeps the bank code, so another agency of the same bank can be looked up
// by typing four digits.
void frmcadbanco::txtcod_agencia_GotFocus()
{
    Consulta();
    txtcod_agencia->clear();
    cmbBancoRepasse->clear();
    Limpar_Variaveis();
}

// The look-up starts here, when the clerk leaves the agency box, and not from a button.
void frmcadbanco::txtcod_agencia_LostFocus()
{
    if (fixo::Numerico(txtcod_agencia->text()))
        txtcod_agencia->setText(fixo::Zeros(numero(txtcod_agencia), 4));
    // The bank must be above 0, but agency 0000 is a valid key: codigosPreenchidos tests that
    // something was typed, not its value.
    if (codigosPreenchidos() && numero(txtcod_banco) > 0)
        Ve_se_existe();
}

bool frmcadbanco::codigosPreenchidos() const
{
    return !txtcod_banco->text().trimmed().isEmpty() && !txtcod_agencia->text().trimmed().isEmpty();
}

Agencia frmcadbanco::chave() const { return {int(numero(txtcod_banco)), int(numero(txtcod_agencia))}; }

// Also serves as the reload: the lost-hold notice and recarrega call it to show the row as it is
// stored now. It works from the codes in the boxes, so these must still be there.
void frmcadbanco::Ve_se_existe()
{
    Limpar_Variaveis();
    // An earlier agency that was a transfer target may have left the list disabled.
    cmbBancoRepasse->setEnabled(true);
    cmbBancoRepasse->clear();
    Consulta();
    // Created at the first look-up and reused until closeEvent drops it. The callback captures
    // this window, which owns the holder.
    if (!reserva_) {
        reserva_ = std::make_unique<db::Reserva>(*estado().Conexao_Contas);
        // A hold lost: the row is shown again as stored now.
        reserva_->aoPerder(
            [this](const QString &motivo) { AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kCadastro); });
    }
    const Agencia a = chave();
    // The namespace is spelled out because the form's own members Consulta and Ve_se_existe hide
    // the type and the function of the same names.
    bancos::Consulta c;
    Protecao p;
    if (!p([&] { c = bancos::Ve_se_existe(*reserva_, a); })) {
        // After a failed look-up the form starts over at the bank box, except for answer 4, which
        // leaves the codes on screen. The writing buttons are off in both cases, since Consulta
        // ran before.
        if (p.resposta != 4)
            focaBanco();
        return;
    }
    linhaBanco_ = c.linhaBanco;
    if (c.achou) {
        editando_ = true;
        // Kept as read, so that cmdalterar_Click can compare the typed sequence numbers with the
        // stored ones.
        lido_ = c.linha;
        // The clock runs only while a row is held, so an idle window does not keep the row from
        // other workstations.
        TimeOut->liga();
        preenche(c.linha);
        cmdinserir->setEnabled(false);
        cmdalterar->setEnabled(true);
        cmdexcluir->setEnabled(true);
    } else {
        cmdinserir->setEnabled(true);
        cmdalterar->setEnabled(false);
        cmdexcluir->setEnabled(false);
    }
    // An agency that receives another's money may not pass it on itself. The list stays empty and
    // disabled, so repasseEscolhido returns no target.
    if (c.eAlvo) {
        cmbBancoRepasse->setEnabled(false);
    } else {
        // Bank and agency are packed into one number, bank * 10000 + agency: bank 123, agency 45
        // gives 1230045. Agencies have at most four digits, so two pairs cannot collide, and
        // repasseEscolhido undoes the packing.
        for (const ItemLista &i : c.candidatos)
            cmbBancoRepasse->addItem(i.texto, QVariant::fromValue(i.agencia.banco * 10000 + i.agencia.agencia));
        int escolhido = -1;
        if (c.repasse)
            escolhido = cmbBancoRepasse->findData(c.repasse->banco * 10000 + c.repasse->agencia);
        // Set even when it is -1, because filling the list has already selected its first item and
        // that would be saved as a target.
        cmbBancoRepasse->setCurrentIndex(escolhido);
    }
    // Must follow the filling above only in effect, not in order, but it does have to come after
    // Limpar_Variaveis, which resets title and colour.
    if (linhaBanco_) {
        FraDadosBanco->setTitle(kCaptionFrameBanco);
        corDosCamposBanco(true);
    }
}

// Shows a stored row, with most zero values as empty boxes; dados turns those back into zeros.
// Expects cleared boxes, since a missing street, phone or due day is skipped, not erased.
void frmcadbanco::preenche(const db::Row &r)
{
    const qint64 rua = r.integer("cod_logradouro");
    // A street code that is not in the list gives index -1, so nothing is selected.
    if (rua > 0)
        cmblogradouro->setCurrentIndex(cmblogradouro->findData(int(rua)));
    txtnome_banco->setText(r.text("nome_banco").trimmed());
    txtnome_agencia->setText(r.text("nome_agencia").trimmed());
    txtnum_imovel->setText(r.integer("num_imovel") == 0 ? QString() : QString::number(r.integer("num_imovel")));
    const QString fone = Somente_Numeros(r.text("fone"));
    // Leading blanks fill the unused mask positions and keep the number at the right: 33334444
    // becomes three blanks and the eight digits, shown as (   3) 333.4444. Without them the digits
    // would fill the area code first.
    if (!fone.isEmpty())
        mskfone->setText(fone.right(11).rightJustified(11, ' '));
    txtramal_contacto->setText(r.text("ramal_contacto").trimmed());
    txtnome_contacto->setText(r.text("nome_contacto").trimmed());
    txtdrive->setText(r.text("Drive").trimmed());
    const QList<QPair<QLineEdit *, QString>> dias{
        {txtdia_venc1, "dia_venc1"}, {txtdia_venc2, "dia_venc2"}, {txtdia_venc3, "dia_venc3"}};
    // A stored 00 means no due day and leaves the box empty; dados writes 00 again for an empty
    // box.
    for (const auto &[caixa, coluna] : dias) {
        const QString d = r.text(coluna).trimmed();
        if (!d.isEmpty() && d != "00")
            caixa->setText(d);
    }
    // Any value other than 5 is shown as layout 4.
    cb_layoutDCO->setCurrentIndex(r.integer("layoutDCO") == 5 ? 1 : 0);
    txtcod_convenio->setText(r.text("cod_convenio"));
    // Sequence numbers are shown with six places, 42 as 000042, and zero as an empty box.
    auto seis = [&](QLineEdit *caixa, const char *coluna) {
        const qint64 n = r.integer(coluna);
        caixa->setText(n == 0 ? QString() : fixo::Zeros(n, 6));
    };
    seis(MskSequencial_Febraban, "sequencial_febraban");
    seis(MskSequencial_Dco, "sequencial_dco");
    const qint64 masc = r.integer("MascaraCodLigDCO");
    // The sign is set apart before padding, so -5 shows as -05 and 5 as 05; numero reads both back
    // to the same value.
    txtTamMascaraDCO->setText(masc == 0 ? QString() : masc < 0 ? "-" + fixo::Zeros(-masc, 2) : fixo::Zeros(masc, 2));
    const QString alinha = r.text("PreencheZerosContaCorrente").trimmed();
    // Any other stored value leaves the list without a choice, which dados writes as 0.
    CmbAlinhamentoCC->setCurrentIndex(alinha == "S" ? 0 : alinha == "N" ? 1 : alinha == "D" ? 2 : -1);
    const qint64 repasse = r.integer("Dia_RepasseDCO");
    TxtDia_RepasseDCO->setText(repasse == 0 ? QString() : fixo::Zeros(repasse, 2));
    const qint64 red = r.integer("CodReduzido");
    // Tells a null column (000) from a stored zero or negative value (empty box); a positive code
    // shows three places, 7 as 007.
    MskCodReduzido->setText(r.isNull("CodReduzido") ? QString("000") : red < 1 ? QString() : fixo::Zeros(red, 3));
    const db::Dinheiro tarifa = db::Dinheiro::deVariant(r.value("VrTarifa"));
    TxtVrtarifa->setText(tarifa.zero() ? QString() : tarifa.texto(2));
    // The account mask is shown for agency 0, or for every agency when opc_dco_ is 3. dados
    // applies a matching condition when it saves a change.
    if (chave().agencia == 0 || opc_dco_ == 3)
        txtMaskCc->setText(r.integer("Mascara_ContaCorrente") == 0 ? QString()
                                                                   : QString::number(r.integer("Mascara_ContaCorrente")));
    txtBancoEnvioBDA->setText(r.text("CodBancoBDA"));
    txtdsBDA_Agencia->setText(r.text("dsBDA_Agencia"));
    txtdsBDA_Convenio->setText(r.text("dsBDA_Convenio"));
    txtdsBDA_ContaBancaria->setText(r.text("dsBDA_ContaBancaria"));
}

// Makes the defaults visible in the boxes before an insert: a blank agreement code, zero sequence
// numbers and due days of 00.
void frmcadbanco::FormataCampos()
{
    if (txtcod_convenio->text().isEmpty())
        txtcod_convenio->setText(" ");
    for (QLineEdit *t : {MskSequencial_Febraban, MskSequencial_Dco})
        if (t->text().trimmed().isEmpty())
            t->setText("0");
    for (QLineEdit *t : {txtdia_venc1, txtdia_venc2, txtdia_venc3})
        if (t->text().trimmed().isEmpty())
            t->setText("00");
}

// Unpacks the list's number: 1230045 / 10000 is bank 123 and the remainder is agency 45. No
// selection means no transfer target.
std::optional<Agencia> frmcadbanco::repasseEscolhido() const
{
    if (cmbBancoRepasse->currentIndex() < 0)
        return std::nullopt;
    const int v = cmbBancoRepasse->currentData().toInt();
    return Agencia{v / 10000, v % 10000};
}

// Collects the boxes into the typed row for both writers. insere selects between two sets of rules
// for trimming, blanks and padding, so a change here has to be checked for insert and update
// alike.
DadosBanco frmcadbanco::dados(bool insere) const
{
    DadosBanco d;
    d.chave = chave();
    d.nome_banco = txtnome_banco->text().toUpper();
    d.nome_agencia = txtnome_agencia->text().toUpper();
    // An insert trims the names; an update keeps outer blanks as typed.
    if (insere) {
        d.nome_banco = d.nome_banco.trimmed();
        d.nome_agencia = d.nome_agencia.trimmed();
    }
    // No street chosen is stored as code 0, which preenche shows as no selection.
    d.cod_logradouro = cmblogradouro->currentIndex() < 0 ? 0 : cmblogradouro->currentData().toInt();
    d.num_imovel = int(numero(txtnum_imovel));
    const QString fone = Somente_Numeros(mskfone->text());
    // Stored with leading zeros where the screen uses blanks: 33334444 becomes 00033334444. An
    // empty phone stays empty instead of turning into eleven zeros.
    d.fone = fone.isEmpty() ? QString() : fone.right(11).rightJustified(11, '0');
    d.ramal_contacto = txtramal_contacto->text();
    // In layout 3 this box holds the account number, so its letters are kept as typed.
    d.nome_contacto = layout3_ ? txtnome_contacto->text() : txtnome_contacto->text().toUpper();
    d.Drive = txtdrive->text().toUpper();
    if (insere) {
        d.Drive = d.Drive.trimmed();
        d.cod_convenio = ouBranco(txtcod_convenio->text());
    } else {
        // An update writes one blank where the box is empty; an insert does so for the agreement
        // code alone.
        d.ramal_contacto = ouBranco(d.ramal_contacto);
        d.nome_contacto = ouBranco(d.nome_contacto);
        d.Drive = ouBranco(d.Drive);
        d.cod_convenio = ouBranco(txtcod_convenio->text().trimmed());
    }
    QString *dias[] = {&d.dia_venc1, &d.dia_venc2, &d.dia_venc3};
    const QLineEdit *caixas[] = {txtdia_venc1, txtdia_venc2, txtdia_venc3};
    // An empty day becomes 00. An insert takes the text as it stands in the box, while an update
    // pads it again, so 5 would be written as 05.
    for (int i = 0; i < 3; ++i) {
        const QString t = caixas[i]->text().trimmed();
        *dias[i] = t.isEmpty() ? QString("00") : insere ? t : fixo::Zeros(numero(caixas[i]), 2);
    }
    d.sequencial_febraban = int(numero(MskSequencial_Febraban));
    d.sequencial_dco = int(numero(MskSequencial_Dco));
    d.MascaraCodLigDCO = int(numero(txtTamMascaraDCO));
    const int al = CmbAlinhamentoCC->currentIndex();
    // Index to letter, the reverse of preenche; no choice gives 0.
    d.PreencheZerosContaCorrente = al == 0 ? "S" : al == 1 ? "N" : al == 2 ? "D" : "0";
    d.Dia_RepasseDCO = int(numero(TxtDia_RepasseDCO));
    d.CodReduzido = int(qMax<qint64>(0, numero(MskCodReduzido)));
    d.VrTarifa = db::Dinheiro::deTexto(TxtVrtarifa->text());
    // When changing an agency other than 0000, the mask is written from the box only if opc_dco_
    // is 3 and something is typed; otherwise 0 is written. An insert takes the box whatever the
    // agency.
    const bool mascaraVale = insere || d.chave.agencia == 0 || (opc_dco_ == 3 && !txtMaskCc->text().trimmed().isEmpty());
    d.Mascara_ContaCorrente = mascaraVale ? int(numero(txtMaskCc)) : 0;
    // An empty selection, as Limpar_Variaveis leaves it on a new record, counts as layout 4.
    d.layoutDCO = cb_layoutDCO->currentIndex() == 1 ? 5 : 4;
    d.CodBancoBDA = insere ? txtBancoEnvioBDA->text() : txtBancoEnvioBDA->text().trimmed();
    d.dsBDA_Agencia = insere ? txtdsBDA_Agencia->text() : txtdsBDA_Agencia->text().trimmed();
    d.dsBDA_Convenio = txtdsBDA_Convenio->text();
    d.dsBDA_ContaBancaria = txtdsBDA_ContaBancaria->text();
    return d;
}

// Needs no held row: the codes were not found, and Insere reports it if another workstation has
// inserted them since.
void frmcadbanco::cmdinserir_Click()
{
    TimeOut->desliga();
    if (!codigosPreenchidos()) {
        msg(QString::fromUtf8("É necessário o cód. do banco e agência!"), caixa::Informacao, kCadastro);
        focaBanco();
        return;
    }
    FormataCampos();
    if (txtMaskCc->text().trimmed().isEmpty())
        txtMaskCc->setText("0");
    // Values and target are copied out first, because focaBanco empties the boxes; it runs
    // whatever the outcome of the insert.
    const DadosBanco d = dados(true);
    const std::optional<Agencia> rep = repasseEscolhido();
    Protecao p;
    p([&] { Insere(*estado().Conexao_Contas, d, rep, kJanela); });
    focaBanco();
}

// Builds the reload step that ProtegeCarga receives. It keeps a reference to the caller's flag, so
// it must run before the click handler returns.
std::function<void()> frmcadbanco::recarrega(bool &feito)
{
    // The refused row shown as stored now stays on screen.
    return [this, &feito] {
        feito = true;
        Ve_se_existe();
    };
}

// Stops the clock first, so that it cannot run out and clear the form while a message or the
// confirmation is open.
void frmcadbanco::cmdalterar_Click()
{
    TimeOut->desliga();
    if (!codigosPreenchidos()) {
        msg(QString::fromUtf8("É necessário o cód. do banco e agência!"), caixa::Informacao, kCadastro);
        focaBanco();
        return;
    }
    // A change needs a row on screen, a holder and a row inside that holder; the sign of editing
    // alone is not enough, as the hold can be lost in between.
    if (!editando_ || !reserva_ || reserva_->linhas().isEmpty()) {
        msg(QString::fromUtf8("Banco não encontrado, Verifique...!"), caixa::Critico, kCadastro);
        focaBanco();
        return;
    }
    for (QLineEdit *t : {MskSequencial_Febraban, MskSequencial_Dco})
        if (t->text().trimmed().isEmpty())
            t->setText("0");
    const DadosBanco d = dados(false);
    // Changed sequence numbers can make a bank file be accepted again, so the clerk must read two
    // warnings and type a word before anything is written. ParamControle003 selects which
    // consequence the second one describes.
    if (SequencialMudou(lido_, d)) {
        const QString linha1 = QString::fromUtf8("Atenção...! O sequencial Febraban/DCO esta sendo modificado.");
        msg(linha1, caixa::Critico, "Controle de dados");
        const QString segunda =
            estado().ParamControle003 != 0
                ? QString::fromUtf8("Se a modificação tem como objetivo o recebimento do arquivo vindo do banco "
                                    "novamente, atenção: \rSerá gerado restituição na próxima conta para todos os "
                                    "registros existentes no arquivo.")
                : QString::fromUtf8("Se a modificação tem como objetivo o recebimento do arquivo vindo do banco "
                                    "novamente, atenção: \rSerá gerado registro de conta paga em duplicidade para "
                                    "todos os registros existentes no arquivo.");
        msg(segunda, caixa::Informacao, "Controle de dados");
        const QString resposta = caixa::InputBox(
            QString::fromUtf8("Digite CONFIRMADO se a mensagem e suas implicações foram entendidas.\r\rTendo dúvidas "
                              "entre em contato com um de nossos atendentes."),
            QString::fromUtf8("Confirmação"), QString());
        // Upper and lower case both pass, but extra blanks do not. A refusal writes nothing and
        // keeps the row held with the typed values, so the clock that was stopped above is started
        // again.
        if (resposta.toUpper() != "CONFIRMADO") {
            TimeOut->liga();
            return;
        }
    }
    const std::optional<Agencia> rep = repasseEscolhido();
    Protecao p;
    bool recarregada = false;
    ProtegeCarga(p, [&] { Altera(*reserva_, d, rep, kJanela); }, recarrega(recarregada), kCadastro);
    // After a reload the form already shows the row afresh; focaBanco would clear it and give up
    // the new hold.
    if (!recarregada)
        focaBanco();
}

// Without codes or a held row it only shows a message and leaves the form as it is.
void frmcadbanco::cmdexcluir_Click()
{
    TimeOut->desliga();
    if (!codigosPreenchidos()) {
        msg(QString::fromUtf8("Selecione o banco desejado e clique no botão 'Excluir'."), caixa::Informacao,
            kCadastro);
        return;
    }
    if (!editando_ || !reserva_ || reserva_->linhas().isEmpty()) {
        msg(QString::fromUtf8("Banco não cadastrado!"), caixa::Critico, kCadastro);
        return;
    }
    QString recusa;
    Protecao p;
    bool recarregada = false;
    // Two different failures: an error goes through ProtegeCarga, while a refusal is a normal
    // return that names what still uses the agency. The text is shown only if the call itself
    // succeeded.
    if (ProtegeCarga(p, [&] { recusa = Exclui(*reserva_, kJanela); }, recarrega(recarregada), kCadastro) &&
        !recusa.isEmpty())
        msg(recusa, caixa::Critico, QString::fromUtf8("Controle de Exclusão"));
    // After a refusal the row is still held, and this is what gives it up.
    if (!recarregada)
        focaBanco();
}

// The hold is released before the other window opens; Consulta leaves the code boxes filled, so
// they can be read after it.
void frmcadbanco::CmdCadCedente_Click()
{
    Consulta();
    const QStringList codigos{txtcod_banco->text().trimmed(), txtcod_agencia->text().trimmed()};
    // No window of this program keeps the collection accounts; one the
    // suite registers under this name is opened.
    if (!executaAcaoValores("frmCadCedente", codigos, this))
        msg(QString::fromUtf8("Cadastro de cedente não disponível neste sistema."), caixa::Informacao);
}

void frmcadbanco::cmdconsulta_Click() { focaBanco(); }

void frmcadbanco::cmdlocalizar_Click()
{
    // Gives up the row before the search window opens, so it is not kept from others during the
    // search.
    Consulta();
    frmlocalizar_Banco::Abre(this);
}

void frmcadbanco::Cmdimprimir_Click()
{
    Consulta();
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination means the clerk cancelled. The hold is already gone by then, but the
    // texts remain on screen.
    if (destino < 0)
        return;
    focaBanco();
    const Estado &e = estado();
    bool haAgenciaZero = false;
    Protecao p;
    if (!p([&] {
            haAgenciaZero = e.Conexao_Contas
                                ->scalar("SELECT COUNT(*) FROM " +
                                             e.Conexao_Contas->tableName(e.Conexao_Contas->ownDb(), "banco") +
                                             " WHERE cod_agencia = 0",
                                         {}, 0)
                                .toLongLong() > 0;
        }))
        return;
    QString so = "N";
    // The question is asked only when some bank has an agency-0000 row; otherwise the report runs
    // with N, for all agencies.
    if (haAgenciaZero &&
        caixa::MsgBox(QString::fromUtf8("Deseja imprimir somente bancos com AGÊNCIA = 0?"), caixa::SimNao,
                      QString::fromUtf8("Controle de Impressão")) == caixa::Yes)
        so = "S";
    if (!p([&] {
            RptPrint.Reset();
            RptPrint.setReportFileName(e.DirExe_Contas + "/cadbanco.rpt");
            RptPrint.setFormula(0, "vImpCodAgenciaZero='" + so + "'");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BANCO"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            Conecta_Relatorio(RptPrint);
            RptPrint.setDestination(destino);
            RptPrint.PrintReport();
        }))
        return;
    // Reached only when PrintReport finished without an error, so a failed print leaves no audit
    // row.
    p([&] { AuditaImpressao(*e.Conexao_Contas, kJanela); });
}

void frmcadbanco::cmdfinalizar_Click()
{
    // Inside an MDI area the frame around the form must be closed; closing just the form would
    // leave the frame to the area.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Runs when the clerk has been idle too long on a held row. Starting over releases the row, and
// unsaved input is dropped.
void frmcadbanco::TimeOut_Timer()
{
    caixa::Beep();
    focaBanco();
}

// The corrected text is set before the message appears, so the clerk sees the result behind it.
// Focus goes back only when the rule has both a message and volta set.
void frmcadbanco::aplica(QLineEdit *caixaTexto, const Regra &r)
{
    caixaTexto->setText(r.texto);
    if (r.mensagem.isEmpty())
        return;
    msg(r.mensagem, caixa::Critico, caixaTexto == TxtVrtarifa ? QString("Controle de dados") : kDados);
    if (r.volta)
        caixaTexto->setFocus();
}

// Matches the box by pointer, which is what makes the casts to QLineEdit valid. Widgets not named
// here, such as buttons and labels, fall through with no effect.
void frmcadbanco::campoPerdeFoco(QObject *o)
{
    if (o == txtcod_banco)
        txtcod_banco_LostFocus();
    else if (o == txtcod_agencia)
        txtcod_agencia_LostFocus();
    else if (o == txtnome_banco || o == txtnome_agencia || o == txtdrive ||
             (o == txtnome_contacto && !layout3_)) {
        auto *t = static_cast<QLineEdit *>(o);
        t->setText(t->text().toUpper());
    } else if (o == txtnum_imovel) {
        if (!fixo::Numerico(txtnum_imovel->text()))
            txtnum_imovel->clear();
    } else if (o == txtdia_venc1 || o == txtdia_venc2 || o == txtdia_venc3) {
        // The rule needs the box's number, 1 to 3, along with its text.
        const int n = o == txtdia_venc1 ? 1 : o == txtdia_venc2 ? 2 : 3;
        auto *t = static_cast<QLineEdit *>(o);
        aplica(t, RegraDiaVenc(t->text(), diasUteis_, n));
    } else if (o == txtTamMascaraDCO)
        aplica(txtTamMascaraDCO, RegraMascaraDCO(txtTamMascaraDCO->text()));
    else if (o == TxtDia_RepasseDCO)
        aplica(TxtDia_RepasseDCO, RegraDiaRepasse(TxtDia_RepasseDCO->text()));
    else if (o == MskCodReduzido)
        aplica(MskCodReduzido, RegraCodReduzido(MskCodReduzido->text()));
    else if (o == TxtVrtarifa)
        aplica(TxtVrtarifa, RegraTarifa(TxtVrtarifa->text()));
    else if (o == txtMaskCc)
        aplica(txtMaskCc, RegraMascaraCC(txtMaskCc->text()));
}

bool frmcadbanco::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        // Each key press or mouse move restarts the count from zero, but only while a row is held;
        // otherwise a look-up that found nothing would start the clock.
        if (editando_) {
            TimeOut->desliga();
            TimeOut->liga();
        }
        break;
    case QEvent::KeyRelease: {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // These lists have no empty item, so the keys are the way back to "no choice". The layout
        // list is left out, because it has a default.
        if ((o == cmblogradouro || o == CmbAlinhamentoCC || o == cmbBancoRepasse) &&
            (k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_Escape))
            static_cast<QComboBox *>(o)->setCurrentIndex(-1);
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening a combo list or switching to another window, including this form's own message
        // boxes, also moves the focus. Treating that as entering or leaving a box would clear the
        // record or repeat a look-up.
        if (semEventos_ || fechando_ || r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason)
            break;
        if (e->type() == QEvent::FocusIn) {
            if (o == txtcod_banco)
                txtcod_banco_GotFocus();
            else if (o == txtcod_agencia)
                txtcod_agencia_GotFocus();
        } else {
            campoPerdeFoco(o);
        }
        break;
    }
    default:
        break;
    }
    // Nothing is swallowed: the base class result lets the widget handle the event as usual after
    // the form's own work.
    return QWidget::eventFilter(o, e);
}

void frmcadbanco::closeEvent(QCloseEvent *e)
{
    // The flag lets the clean-up run once even if a second close event arrives, and it mutes the
    // focus events that closing causes, which could otherwise start a new look-up.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        Consulta();
        // Dropped after Consulta has released the row, and before the window is deleted, because
        // the holder's callback points to this window.
        reserva_.reset();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::bancos
