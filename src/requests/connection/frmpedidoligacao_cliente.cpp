// FrmPedidoLigacao: the customer search and its hand-back, the address
// look-ups (streets, the connection's correspondence address, the street
// references of the service number) and the macro-meter list.

#include "requests/connection/frmpedidoligacao.h"

#include "common/avisos.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao_cliente.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <optional>

namespace rq {

namespace {

const char *kDadosCli = "Controle de Dados";

// A list's entry chosen by its text, letter case aside (as the old lists
// matched a text given to them); nothing changes when none matches.
void plEscolheTexto(QComboBox *c, const QString &texto)
{
    // MatchFixedString compares the whole entry without regard to case, so "Sim" finds "SIM" but
    // "S" does not.
    const int i = c->findText(texto, Qt::MatchFixedString);
    if (i >= 0)
        c->setCurrentIndex(i);
}

// Equal apart from letter case and surrounding blanks.
bool plMesmoTexto(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Inside an MDI area the sub-window around the form has to be made active through that area. A
// form shown as its own window is activated directly.
void plAtiva(QWidget *janela)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        janela->activateWindow();
}

} // namespace

// Everything the hand-back reads before it writes, so a failing read leaves
// the window as it was.
struct ligacao::DadosCliente {
    // ruaImo is compared with the streets on screen. ruaCorr is tested just for being empty before
    // the correspondence street is chosen by its code.
    QString ruaImo, ruaCorr;
    QVector<ligacao::InscricaoLigacao> inscricoes;
    // Its presence decides whether the window shows the personalised address list or the ordinary
    // correspondence boxes.
    std::optional<EnderecoPersonalizado> corresp;
    db::Rows servicosLote;
    std::optional<ligacao::PapelCondominio> condominio;
};

namespace {

// Gathers what preencheCadastroCliente needs and touches no widget. Both callers run it inside a
// Protecao and leave before writing when that reports false, so a new query for the hand-back
// belongs here and not among the writes.
ligacao::DadosCliente leDadosCliente(db::Connection &contas, const db::Row &usr, qint32 cod, int tabelaLixo)
{
    ligacao::DadosCliente d;
    d.ruaImo = ligacao::LinhaRua(contas, usr.integer("end_imo"));
    d.ruaCorr = ligacao::LinhaRua(contas, usr.integer("end_corr"));
    // With ParamControle006 off the vector stays empty, and preencheCadastroCliente tests the same
    // parameter before it uses it.
    if (estado().ParamControle006)
        d.inscricoes = ligacao::InscricoesLigacao(contas, cod, tabelaLixo);
    d.corresp = ligacao::EnderecoCorrespLigacao(contas, cod);
    d.servicosLote = contas.query("SELECT * FROM DadosAdicionaisUsuario07 WHERE cod_ligacao = ? LIMIT 1", {cod});
    d.condominio = ligacao::CondominioLigacao(contas, cod);
    return d;
}

} // namespace

// Gives the street code of the list's current entry, or 0 when none is chosen. Callers read zero
// or less as "no street". The code comes from the entry's user data, and from the text when the
// entry carries none.
qint64 FrmPedidoLigacao::CodigoRua(const QComboBox *lista)
{
    // The index decides, not the text: words typed into the box without choosing an entry still
    // give 0.
    if (lista->currentIndex() < 0)
        return 0;
    const QVariant v = lista->currentData(Qt::UserRole);
    if (v.isValid())
        return v.toLongLong();
    // The fallback sees just the last four characters: an entry ending in "0123" gives 123.
    return fixo::ValorNumerico(lista->currentText().right(4).trimmed());
}

// Wires the buttons and the leave-field rules, then builds the street-register buttons. Those
// buttons do not exist until the loop has run, so their connections have to come after it.
void FrmPedidoLigacao::instalaCliente()
{
    connect(CmdLocalizarUsuario, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdLocalizarUsuario_Click);
    connect(cmdLocEndCorr, &QPushButton::clicked, this, &FrmPedidoLigacao::cmdLocEndCorr_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdLocalizar_Click);
    connect(cmdAddRemoveMacros_0, &QPushButton::clicked, this, [this] { cmdAddRemoveMacros_Click(0); });
    connect(cmdAddRemoveMacros_1, &QPushButton::clicked, this, [this] { cmdAddRemoveMacros_Click(1); });
    connect(LstLigacoesMacro, &QListWidget::itemDoubleClicked, this, &FrmPedidoLigacao::LstLigacoesMacro_DblClick);
    LstLigacoesMacro->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // These rules are keyed by the widget they belong to. Each lambda calls a method of this
    // window, so the entries must not be run after the window is gone.
    regrasSaida_.insert(cmbLigacaoMacro, [this] { regraLigacaoMacro(); });
    regrasSaida_.insert(CmbPossuiLigacao, [this] { regraPossuiLigacao(); });
    regrasSaida_.insert(CmbEnd_requerente, [this] { regraEndRequerente(); });
    regrasSaida_.insert(Mskend_num_servico, [this] { regraNumServico(); });
    regrasSaida_.insert(Cmbend_servico, [this] { verificarPosicionamentoGEO(); });

    // The street-register buttons, beside the lists they serve.
    struct Botao {
        // Address of the member pointer, so the loop can store the button it creates in the
        // window's own field.
        QPushButton **botao;
        const char *nome;
        QComboBox *lista;
    };
    const Botao botoes[] = {
        {&cmdCadastraLogradouro, "cmdCadastraLogradouro", CmbEnd_requerente},
        {&cmdCadastraLogradouro_Corresp, "cmdCadastraLogradouro_Corresp", CmbEnd_Corr},
        {&cmdCadastraLogradouro_Servico, "cmdCadastraLogradouro_Servico", Cmbend_servico},
        {&cmdCadastraLogradouro_Direito, "cmdCadastraLogradouro_Direito", Cmbend_servico_lado_direito},
        {&cmdCadastraLogradouro_Esquerdo, "cmdCadastraLogradouro_Esquerdo", Cmbend_servico_lado_esquerdo},
    };
    for (const Botao &b : botoes) {
        // Taking the list's parent as its own parent gives the button an owner that deletes it,
        // and puts it in the same container as the list.
        auto *botao = new QPushButton("...", b.lista->parentWidget());
        botao->setObjectName(b.nome);
        botao->setToolTip(u("Cadastrar logradouro"));
        *b.botao = botao;
        // The button goes in the first column after the list. getItemPosition fills row, column,
        // row span and column span, so a list in column 1 spanning 2 columns puts its button in
        // column 1 + 2 = 3. Where the parent has no grid layout the button is created but not
        // placed.
        if (auto *g = qobject_cast<QGridLayout *>(b.lista->parentWidget()->layout())) {
            int linha = 0, coluna = 0, lin = 0, col = 0;
            g->getItemPosition(g->indexOf(b.lista), &linha, &coluna, &lin, &col);
            g->addWidget(botao, linha, coluna + col);
        }
    }
    connect(cmdCadastraLogradouro, &QPushButton::clicked, this, [this] {
        // The last argument is handed on as the address kind when the personalised address window
        // opens: "2" for the requester, "0" for correspondence.
        cadastraLogradouro(CmbEnd_requerente, u("O endereço do requerente pertence ao município?"), "2");
    });
    connect(cmdCadastraLogradouro_Corresp, &QPushButton::clicked, this, [this] {
        cadastraLogradouro(CmbEnd_Corr, u("O endereço de correspondência pertence ao município?"), "0");
    });
    // The three service lists have no personalised address, so their question and address kind are
    // left empty and go unread. The init-capture copies the pointer, which lets the lambda hold a
    // structured binding and outlive the loop.
    for (auto [botao, lista] : {std::pair{cmdCadastraLogradouro_Servico, Cmbend_servico},
                                std::pair{cmdCadastraLogradouro_Direito, Cmbend_servico_lado_direito},
                                std::pair{cmdCadastraLogradouro_Esquerdo, Cmbend_servico_lado_esquerdo}})
        connect(botao, &QPushButton::clicked, this, [this, lista = lista] { cadastraLogradouro(lista, {}, {}); });
}

// ---- streets ----

QString FrmPedidoLigacao::Busca_Logradouro(qint64 vCod_logradouro, int vCombo)
{
    // vCombo picks the target: 1 requester, 2 service, 3 right side, 4 left side, 5
    // correspondence, and 6 for the text alone. Just 6 returns a line; for 1 to 5 the result is
    // empty whether or not a street was chosen, so it cannot be used as a success flag.
    if (vCombo < 1 || vCombo > 6)
        return {};
    const QString linha = ligacao::LinhaRua(ConexaoContas(), vCod_logradouro);
    if (linha.isEmpty())
        return {};
    if (vCombo == 6)
        return linha;
    // The lists must be filled before they are searched, or findData would find nothing.
    garanteRuas();
    // The order of this array is what gives vCombo its meaning: entry vCombo - 1 is the list used,
    // so 2 reaches Cmbend_servico.
    QComboBox *listas[] = {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                           Cmbend_servico_lado_esquerdo, CmbEnd_Corr};
    QComboBox *c = listas[vCombo - 1];
    // The code is tried first and the line's text second, for entries without a code in their
    // data. If both miss, the current choice stays.
    int i = c->findData(vCod_logradouro, Qt::UserRole);
    if (i < 0)
        i = c->findText(linha);
    if (i >= 0)
        c->setCurrentIndex(i);
    return {};
}

// Uses the property address (the _imo columns) of the given connection as this request's
// correspondence address. An unknown connection, or one without a street code, changes nothing.
void FrmPedidoLigacao::PreencheEndCorr(qint32 vCod_Lig)
{
    const db::Rows r =
        ConexaoContas().query("SELECT end_imo, num_imo, compl_imo FROM usuario WHERE cod_ligacao = ?", {vCod_Lig});
    if (r.isEmpty() || r.front().integer("end_imo") <= 0)
        return;
    const db::Row &usr = r.front();
    garanteRuas();
    const int i = CmbEnd_Corr->findData(usr.integer("end_imo"), Qt::UserRole);
    if (i >= 0)
        CmbEnd_Corr->setCurrentIndex(i);
    // Padded to five digits: 42 becomes "00042".
    MskEnd_Num_Corr->setText(fixo::Zeros(usr.integer("num_imo"), 5));
    TxtEnd_Compl_corr->setText(usr.text("compl_imo").trimmed());
}

// Sends the user either to the personalised address window or to the street register. The first is
// possible just for the requester and correspondence lists, which have a personalised list beside
// them.
void FrmPedidoLigacao::cadastraLogradouro(QComboBox *destino, const QString &pergunta, const QString &tipoEndereco)
{
    // The register's new street is chosen in the list it comes back to.
    garanteRuas();
    // The pointer stays null for the service lists, and a null one skips the question below and
    // leads to the street register.
    Estado &e = estado();
    QListWidget *personalizado = destino == CmbEnd_requerente ? lstEndRequerente_Personalizado
                                 : destino == CmbEnd_Corr     ? lstEndCorresp_Personalizado
                                                              : nullptr;
    // If the personalised list is already showing, the address is taken as free-form without
    // asking. Otherwise the user is asked, and any answer but Yes leads to the free-form window.
    // isHidden tells whether the list itself was hidden, so a form not yet on screen does not
    // change the result.
    const bool livre =
        personalizado && (!personalizado->isHidden() ||
                          caixa::MsgBox(pergunta, caixa::SimNao, "Controle de dados") != caixa::Yes);
    if (livre) {
        if (!executaAcaoValores("frmCadEnderecoCorresp", {"frmPedidoLigacao", tipoEndereco}, this))
            mostraStatus(u("Esta opção ainda não está disponível: frmCadEnderecoCorresp"));
        return;
    }
    // Set before the action starts, because the destination list travels through this shared state
    // and not as an argument.
    e.ComboLogradouroDestino = destino;
    if (!executaAcao("mnucadlogradouro"))
        mostraStatus(u("Esta opção ainda não está disponível: FrmCadLogradouro"));
}

// ---- searches ----

void FrmPedidoLigacao::abreBuscaUsuario(const QString &chave, bool inicializa)
{
    // chave must be one of the names registered in RegistraRetornos, since it selects the callback
    // that receives the chosen customer.
    frmlocalizar_Usuario::instancia()->Abre(chave, inicializa);
    vLocalizarPreparado = true;
}

void FrmPedidoLigacao::CmdLocalizarUsuario_Click()
{
    // Both customer buttons search under the same key, so this flag alone tells
    // PreencheTela_PedidoLigacao which one was pressed. Each click must set it, or the choice of
    // the previous search would carry over.
    vLocEndCorr = false;
    abreBuscaUsuario("FrmPedidoLigacao", true);
}

void FrmPedidoLigacao::cmdLocEndCorr_Click()
{
    vLocEndCorr = true;
    abreBuscaUsuario("FrmPedidoLigacao", true);
}

void FrmPedidoLigacao::CmdLocalizar_Click()
{
    Limpar_Variaveis(1, 0);
    frmlocalizar_Requerente::Abre("frmPedidoLigacao", vTipoMapa);
    vLocalizarPreparado = true;
}

// ---- map of the service address ----
// The map window lives in another area: it is reached through the window
// registry (network/registra), which answers the name of the window it
// serves in this window's property "vvFormChamada".

namespace {

// Sent as the caller's name when the map is opened and compared with the registry's answer in
// mapaServeEsta, so both uses must keep the same text.
const char *kMapaPL = "FrmPedidoLigacao";
// The map window's width, and the gap beside this window, in twips.
constexpr int kLarguraMapa = 9135, kFolgaMapa = 10, kTwipsPorPixel = 15;

} // namespace

// Asks the registry which window the map is serving. The answer arrives in a property of this
// window, which has to be set before executaAcaoValores returns.
bool FrmPedidoLigacao::mapaServeEsta()
{
    // Emptied first, so that an answer left from an earlier call cannot pass for a new one when
    // nothing replies.
    setProperty("vvFormChamada", QString());
    executaAcaoValores("FrmExibePelvora.vvFormChamada", {}, this);
    return property("vvFormChamada").toString() == kMapaPL;
}

void FrmPedidoLigacao::Exibe_Mapa()
{
    abreMapa();
    // The map is positioned when there is a street or a request number. With neither it is just
    // opened.
    if (!Cmbend_servico->currentText().trimmed().isEmpty() || !TxtNum_Requerimento->text().trimmed().isEmpty())
        verificarPosicionamentoGEO();
}

void FrmPedidoLigacao::abreMapa()
{
    // Pending events, such as a resize, are handled before the geometry below is read.
    QCoreApplication::processEvents();
    // This window and the map stand side by side, centred.
    QWidget *moldura = parentWidget() ? parentWidget() : this;
    // The frame is the widget around this form, and its parent is the area in which both windows
    // have to fit. Without such an area the frame's own width is used.
    const QWidget *area = moldura->parentWidget();
    const int livre = area ? area->width() : moldura->width();
    // Pixels and twips meet here: (10 + 9135) / 15 gives 609 pixels for the gap and map. With an
    // area of 1600 and a frame of 800, x is (1600 - 1409) / 2 = 95.
    const int x = (livre - (moldura->width() + (kFolgaMapa + kLarguraMapa) / kTwipsPorPixel)) / 2;
    // When the two windows do not fit, x turns negative and is raised to 0, so the form's left
    // edge stays in view.
    moldura->move(qMax(0, x), moldura->y());
    // Read after the move, so it uses the new position, and converted back to twips: a frame at 95
    // and 800 wide gives 895 * 15 + 10 = 13435.
    const int esquerda = (moldura->x() + moldura->width()) * kTwipsPorPixel + kFolgaMapa;
    executaAcaoValores("FrmExibePelvora", {kMapaPL, u("Pedido de ligação"), "0", QString::number(esquerda),
                                           QString::number(moldura->y() * kTwipsPorPixel), "1"});
    vvExibirPelvora = true;
}

// Shows the service address on a map that has already been opened. comNumero is true when the call
// comes from leaving the number box, and false for the other refreshes through
// verificarPosicionamentoGEO.
void FrmPedidoLigacao::posicionaMapa(bool comNumero)
{
    if (!vUsaPelvora || !vvExibirPelvora)
        return;
    // The map may be serving another window by now. Opening it again under this window's name
    // comes before any position is sent.
    if (!mapaServeEsta())
        abreMapa();
    const qint64 rua = CodigoRua(Cmbend_servico);
    // Without a usable street code there is no address to send, so the map is merely asked to
    // recompose.
    if (Cmbend_servico->currentText().trimmed().isEmpty() || rua <= 0) {
        executaAcao("FrmExibePelvora.recompose");
        return;
    }
    const QString numero = Digitado(Mskend_num_servico).trimmed();
    // Leaving the number box with nothing typed searches the street with mode 0.
    const bool semNumero = numero.isEmpty();
    // Mode "0" needs both conditions. A refresh with an empty number still sends number 0 with
    // mode "2", while leaving the empty box sends number 0 with mode "0".
    const QString modo = comNumero && semNumero ? "0" : "2";
    executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                       {TxtNum_Requerimento->text().trimmed(), QString::number(rua),
                        QString::number(semNumero ? 0 : fixo::ValorNumerico(numero)), modo});
}

void FrmPedidoLigacao::verificarPosicionamentoGEO() { posicionaMapa(false); }

void FrmPedidoLigacao::cmdFuncoesPelvora_Click()
{
    // The first use opens and positions the map. Later uses send the opening call again with zeros
    // for the position, then ask for a recompose.
    if (!vvExibirPelvora) {
        Exibe_Mapa();
        return;
    }
    executaAcaoValores("FrmExibePelvora", {kMapaPL, u("Pedido de ligação"), "0", "0", "0", "1"});
    executaAcao("FrmExibePelvora.recompose");
}

// ---- leave-field rules ----

void FrmPedidoLigacao::regraPossuiLigacao()
{
    // Offers the connection's property inscriptions when the user leaves the "has a connection"
    // list. It acts when the answer is SIM, the connection code is a number, and the inscription
    // list is in use and still empty, so an inscription already chosen is not replaced.
    bool ok = false;
    // toInt reads base 10, so the zero-padded code "00123" gives 123. Empty or non-numeric text
    // leaves ok false.
    const qint32 cod = TxtCod_Ligacao->text().trimmed().toInt(&ok);
    if (CmbPossuiLigacao->currentText() != "SIM" || !ok || CmbInscricaoCad->isHidden() ||
        !CmbInscricaoCad->currentText().isEmpty())
        return;
    preencheInscricoes(cod, true);
}

// Loads a connection's inscriptions into the list and the shared array. With pergunta true the
// user must agree first and the waste-fee choice is left alone. With it false no question is
// asked, and the waste-fee choice follows the rows when tabelaLixo is 2.
void FrmPedidoLigacao::preencheInscricoes(qint32 codLigacao, bool pergunta)
{
    const QVector<ligacao::InscricaoLigacao> ins =
        ligacao::InscricoesLigacao(ConexaoContas(), codLigacao, controle.tabelaLixo);
    // Nothing is cleared when the connection has no inscriptions, so what the list held before
    // stays.
    if (ins.isEmpty()) {
        if (!pergunta && controle.tabelaLixo == 2)
            escolheCobrarResiduo(std::nullopt, true);
        return;
    }
    if (pergunta && caixa::MsgBox(u("Deseja utilizar a inscrição cadastral do usuário?"), caixa::SimNao, kDadosCli) !=
                        caixa::Yes)
        return;
    CmbInscricaoCad->clear();
    // Rows of an earlier connection would be saved with this one.
    ApagaArrayInscricao();
    Estado &e = estado();
    // The shared array has kLinhasInscricao places, and rows beyond that are not loaded.
    for (int i = 0; i < ins.size() && i < Estado::kLinhasInscricao; ++i) {
        // A row without an inscription takes its place in the array but gets no list entry, so a
        // list index is not an array index. For rows A, empty, B, the entry B is at list index 1
        // and array index 2.
        if (!ins[i].inscricao.isEmpty()) {
            CmbInscricaoCad->addItem(ins[i].inscricao);
            // Each new entry becomes the current one, so the last inscription loaded ends up
            // selected.
            CmbInscricaoCad->setCurrentIndex(CmbInscricaoCad->count() - 1);
        }
        e.vArrayInscricao[i] = ins[i].colunas;
        if (!pergunta && controle.tabelaLixo == 2 && ins[i].lixo)
            escolheCobrarResiduo(ins[i].lixo, false);
    }
}

// Offers the waste-fee choice while no inscription is given, and hides it otherwise. It reads the
// inscription list, so callers add their entries before calling it.
void FrmPedidoLigacao::escolheCobrarResiduo(const std::optional<QString> &lixo, bool semInscricao)
{
    lblCobrarResiduo->hide();
    cmbCobrarResiduo->hide();
    if (!CmbInscricaoCad->currentText().trimmed().isEmpty())
        return;
    lblCobrarResiduo->show();
    cmbCobrarResiduo->show();
    cmbCobrarResiduo->clear();
    cmbCobrarResiduo->addItems({"SIM", u("NÃO")});
    // semInscricao leaves the list with nothing chosen. This must be set explicitly, because
    // adding items to an empty combo box selects the first one. Otherwise "S" picks SIM, and any
    // other value, or none, picks NÃO.
    cmbCobrarResiduo->setCurrentIndex(semInscricao ? -1 : (lixo.value_or(QString()) == "S" ? 0 : 1));
}

// Copies the requester's street to the service address when vCopiaEndRequerente is on. A service
// street already chosen is replaced after a Yes, and no question is put when both texts already
// agree.
void FrmPedidoLigacao::regraEndRequerente()
{
    if (!vCopiaEndRequerente || CmbEnd_requerente->currentIndex() < 0)
        return;
    if (Cmbend_servico->currentIndex() >= 0) {
        if (plMesmoTexto(Cmbend_servico->currentText(), CmbEnd_requerente->currentText()))
            return;
        if (caixa::MsgBox(u("Endereço de serviço já preenchido.") + "\n" + u("Deseja alterá-lo para a nova seleção?"),
                          caixa::SimNao, kDadosCli) != caixa::Yes)
            return;
    }
    // The index is carried over, not the code, so both lists must hold the same streets in the
    // same order.
    Cmbend_servico->setCurrentIndex(CmbEnd_requerente->currentIndex());
}

// A number needs a street to belong to. Without one the box is emptied and gets the focus back. An
// empty number is accepted and still refreshes the references and the map.
void FrmPedidoLigacao::regraNumServico()
{
    const QString numero = Digitado(Mskend_num_servico);
    if (!numero.isEmpty() && Cmbend_servico->currentIndex() < 0) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar o endereço do serviço...!"), caixa::Critico, kDadosCli);
        Mskend_num_servico->clear();
        devolveFoco(Mskend_num_servico, 1);
        return;
    }
    referenciasServico(numero);
    posicionaMapa(true);
}

// Looks up the reservoir and the macro that serve this street and number, and writes their codes
// in the boxes. Without a street code both boxes stay as they are.
void FrmPedidoLigacao::referenciasServico(const QString &numero)
{
    const qint64 rua = CodigoRua(Cmbend_servico);
    if (rua <= 0)
        return;
    const qint64 n = fixo::ValorNumerico(numero);
    db::Connection &contas = ConexaoContas();
    if (vUsaReservatorio) {
        // The second argument selects the reference: 0 for the reservoir here, 1 for the macro
        // below.
        const ligacao::ReferenciaRua r = ligacao::ReferenciaLogradouro(contas, 0, rua, n);
        // No code means no match for this number. The box is emptied, so a code from an earlier
        // address does not remain.
        if (!r.codigo) {
            caixa::Beep();
            caixa::MsgBox(u("A referência do reservatório não foi encontrada. Indique manualmente o reservatório."),
                          caixa::Informacao, kDadosCli);
            Mskreservatorio->clear();
        } else {
            if (r.irregular)
                caixa::MsgBox(u("Atenção...! O reservatório está em um logradouro com numeração irregular. Confirme o "
                                "reservatório informado."),
                              0, {});
            Mskreservatorio->setText(fixo::Zeros(*r.codigo, 5));
        }
    }
    const ligacao::ReferenciaRua m = ligacao::ReferenciaLogradouro(contas, 1, rua, n);
    // A street with no macro references at all is passed over silently, and the box keeps its
    // value. The message below is for a street that has references, none of which gave a code.
    if (!m.haReferencias)
        return;
    if (!m.codigo) {
        caixa::Beep();
        caixa::MsgBox(u("A referência da macro não foi encontrada. Indique manualmente a macro."), caixa::Informacao,
                      kDadosCli);
        MskMacro->clear();
        return;
    }
    if (m.irregular)
        caixa::MsgBox(u("Atenção...! A macro está em um logradouro com numeração irregular. Confirme o reservatório "
                        "informado."),
                      0, {});
    // The macro code has three digits and the reservoir code five: 7 becomes "007" here and
    // "00007" above.
    MskMacro->setText(fixo::Zeros(*m.codigo, 3));
}

// ---- macro-meter list ----

void FrmPedidoLigacao::regraLigacaoMacro()
{
    // While vCarregandoMacro is set the lines are kept, so changing the answer then does not wipe
    // the list. In other cases the list starts empty again.
    if (!vCarregandoMacro)
        LstLigacoesMacro->clear();
    // A connection that is itself a macro takes no entries here, so the list and both its buttons
    // are disabled for SIM.
    const bool macro = cmbLigacaoMacro->currentText() == "SIM";
    for (QWidget *w : std::initializer_list<QWidget *>{LstLigacoesMacro, cmdAddRemoveMacros_0, cmdAddRemoveMacros_1})
        w->setEnabled(!macro);
}

void FrmPedidoLigacao::cmdAddRemoveMacros_Click(int indice)
{
    // Index 0 adds: it opens the customer search under its own key, and the choice returns through
    // RegistraRetornos to inserirLigacaoMacroList. Index 1 removes a line.
    if (indice == 0) {
        abreBuscaUsuario("FrmPedidoLigacaoMacro", false);
        return;
    }
    for (int i = 0; i < LstLigacoesMacro->count(); ++i)
        if (LstLigacoesMacro->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, which must delete it. The loop ends at
            // once because the remaining positions have shifted, so one click removes the first
            // selected line.
            delete LstLigacoesMacro->takeItem(i);
            return;
        }
}

void FrmPedidoLigacao::LstLigacoesMacro_DblClick()
{
    const QListWidgetItem *it = LstLigacoesMacro->currentItem();
    if (!it)
        return;
    const QString t = it->text();
    // Shows the line without its last two characters. qMax matters for very short texts, since
    // left with a negative length returns the whole string.
    caixa::MsgBox(t.left(qMax(0, int(t.size()) - 2)).trimmed(), caixa::Informacao, kDadosCli);
}

// Adds a connection to the list if it exists in the register, is not listed yet and is registered
// as a macro, tested in that order. An unknown code is ignored without a message.
void FrmPedidoLigacao::inserirLigacaoMacroList(qint32 vvCodLigacao)
{
    const db::Rows r = ConexaoContas().query("SELECT Cod_ligacao, Dv_ligacao, Nome FROM Usuario WHERE Cod_ligacao = ?",
                                             {vvCodLigacao});
    if (r.isEmpty())
        return;
    // Duplicates are found by the first five characters of each line, so connection 123 is looked
    // for as "00123". This depends on LinhaMacro starting its lines with the code in that form.
    const QString codigo = fixo::Zeros(vvCodLigacao, 5);
    for (int i = 0; i < LstLigacoesMacro->count(); ++i)
        if (LstLigacoesMacro->item(i)->text().left(5) == codigo) {
            caixa::MsgBox(u("Ligação já incluída!"), caixa::Informacao, kDadosCli);
            return;
        }
    if (!Busca_UsuarioMacro(vvCodLigacao)) {
        caixa::Beep();
        caixa::Beep();
        caixa::MsgBox(u("Esta ligação não está cadastrada como Ligação macro.") + "\n" +
                          u("Não será possível adicioná-la."),
                      caixa::Critico, kDadosCli);
        return;
    }
    const db::Row &usr = r.front();
    LstLigacoesMacro->addItem(ligacao::LinhaMacro(usr.integer("Cod_ligacao"), usr.text("Dv_ligacao"), usr.text("Nome")));
}

// ---- the customer search's hand-back ----

void FrmPedidoLigacao::preencheCadastroCliente(const db::Row &usr, const ligacao::DadosCliente &d, bool viaLink)
{
    const qint32 cod = qint32(usr.integer("Cod_ligacao"));
    TxtCod_Ligacao->setText(fixo::Zeros(cod, 5));
    plEscolheTexto(CmbPossuiLigacao, "SIM");
    // When the register has no inscriptions, the list and the shared array keep what they held.
    if (estado().ParamControle006 && !d.inscricoes.isEmpty()) {
        CmbInscricaoCad->clear();
        ApagaArrayInscricao();
        Estado &e = estado();
        for (int i = 0; i < d.inscricoes.size() && i < Estado::kLinhasInscricao; ++i) {
            const ligacao::InscricaoLigacao &in = d.inscricoes[i];
            if (!in.inscricao.isEmpty()) {
                CmbInscricaoCad->addItem(in.inscricao);
                CmbInscricaoCad->setCurrentIndex(CmbInscricaoCad->count() - 1);
            }
            e.vArrayInscricao[i] = in.colunas;
            // The link leaves the waste-fee choice alone.
            if (controle.tabelaLixo == 2 && in.lixo && !viaLink)
                escolheCobrarResiduo(in.lixo, false);
        }
    } else if (estado().ParamControle006 && controle.tabelaLixo == 2 && !viaLink) {
        // The choice appears with nothing selected, unless the inscription box already holds one,
        // in which case it is hidden.
        escolheCobrarResiduo(std::nullopt, true);
    }

    // A name typed differently stays; one equal apart from case and blanks
    // takes the register's form (the link fills empty boxes only).
    auto nome = [viaLink](QLineEdit *c, const QString &valor) {
        if (c->text().trimmed().isEmpty() || (!viaLink && plMesmoTexto(c->text(), valor)))
            c->setText(valor.trimmed());
    };
    nome(TxtNome_requerente, usr.text("Nome"));
    nome(TxtNome_Usuario, usr.text("Nome"));
    nome(TxtNome_Proprietario, usr.text("nome_proprietario"));

    const qint64 endImo = usr.integer("end_imo"), numImo = usr.integer("num_imo");
    const QString complImo = usr.text("compl_imo").trimmed();
    // True when no street is chosen or the chosen one differs from the property's street.
    auto outraRua = [&d](QComboBox *c) {
        return c->currentIndex() < 0 || c->currentText().trimmed().isEmpty() || !plMesmoTexto(c->currentText(), d.ruaImo);
    };
    // Fills the street lists if needed and chooses by code. A code that is not in the list leaves
    // the choice as it is.
    auto escolheRua = [this](QComboBox *c, qint64 codigo) {
        garanteRuas();
        const int i = c->findData(codigo, Qt::UserRole);
        if (i >= 0)
            c->setCurrentIndex(i);
    };
    // Number and complement are written together with the street. If the street on screen is
    // already the property's, what was typed for them in the requester's boxes stays.
    if (viaLink ? CmbEnd_requerente->currentText().trimmed().isEmpty() : outraRua(CmbEnd_requerente)) {
        escolheRua(CmbEnd_requerente, endImo);
        if (numImo > 0) {
            // A register number of zero or less leaves the number box unchanged.
            MskEnd_num_requerente->setText(QString::number(numImo));
            if (!viaLink)
                Mskend_num_servico->setText(QString::number(numImo));
        }
        Txtend_compl_requerente->setText(complImo);
        if (!viaLink)
            Txtend_compl_servico->setText(complImo);
    }
    // What is already typed stays in both modes. Emptiness is judged by Digitado and not by the
    // box's raw text.
    auto seVazio = [](QLineEdit *c, const QString &valor) {
        if (Digitado(c).trimmed().isEmpty())
            c->setText(valor.trimmed());
    };
    seVazio(mskCelRequerente, usr.text("telefone_celular"));
    seVazio(MskTelefone, usr.text("telefone"));
    seVazio(MskTelefoneCelular, usr.text("telefone_celular"));
    seVazio(MskTelefoneComercial, usr.text("Telefone_Comercial"));
    seVazio(MskTelefone_prop, usr.text("telefone_prop"));
    seVazio(MskTelefoneCelular_prop, usr.text("telefone_celular_prop"));
    seVazio(MskTelefoneComercial_prop, usr.text("Telefone_Comercial_prop"));
    seVazio(TxtDoc_RG, usr.text("doc_Rg"));
    seVazio(MskDoc_CIC, usr.text("Doc_CIC"));
    seVazio(MskDoc_CNPJ, usr.text("Doc_CNPJ"));
    seVazio(TxtDoc_RG_prop, usr.text("doc_rg_prop"));
    seVazio(MskDoc_CIC_prop, usr.text("doc_cic_prop"));
    seVazio(MskDoc_CNPJ_prop, usr.text("doc_cnpj_prop"));
    seVazio(txtEmail, usr.text("Email"));
    seVazio(txtEmail_prop, usr.text("Email_Prop"));
    seVazio(txtEmailRequerente, usr.text("Email"));
    // The service address is decided on its own, after the requester's. A link with an empty
    // service street gets the property's street here, even when the requester's street was already
    // given.
    if (viaLink ? Cmbend_servico->currentText().trimmed().isEmpty() : outraRua(Cmbend_servico)) {
        escolheRua(Cmbend_servico, endImo);
        if (numImo > 0)
            Mskend_num_servico->setText(QString::number(numImo));
        Txtend_compl_servico->setText(complImo);
    }

    Txtquadrante_zona->setText(usr.text("Quadrante_zona").trimmed());
    Msksub_quadrante_rota->setText(fixo::Zeros(usr.integer("sub_quadrante_rota"), 2));
    // The sequencia column has two homes: MskSequencia for map type "1", and MskUnidade for the
    // others, where sector, block and lot are filled as well.
    if (vTipoMapa == "1") {
        MskSequencia->setText(fixo::Zeros(usr.integer("sequencia"), 4));
    } else {
        Msksetor->setText(fixo::Zeros(usr.integer("setor"), 2));
        Mskquadra->setText(fixo::Zeros(usr.integer("quadra"), 2));
        Txtsub_quadra->setText(usr.text("sub_quadra").trimmed());
        Msklote->setText(fixo::Zeros(usr.integer("lote"), 2));
        Txtsub_lote->setText(usr.text("sub_lote").trimmed());
        MskUnidade->setText(fixo::Zeros(usr.integer("sequencia"), 4));
    }
    const std::pair<QLineEdit *, const char *> economias[] = {
        {Mskeconomia_dom, "economia_dom"}, {Mskeconomia_com, "economia_com"}, {Mskeconomia_ind, "economia_ind"},
        {Mskeconomia_pub, "economia_pub"}, {Mskeconomia_out, "economia_out"}, {MskTipo_Dom, "tipo_dom"},
        {MskTipo_Com, "tipo_com"},         {MskTipo_Ind, "tipo_ind"},         {MskTipo_Pub, "tipo_pub"},
        {MskTipo_Out, "tipo_out"}};
    // Zero counts are skipped, so the box keeps its value. Others are padded to three digits: 2
    // becomes "002".
    for (const auto &[cx, coluna] : economias)
        if (usr.integer(coluna) > 0)
            cx->setText(fixo::Zeros(usr.integer(coluna), 3));
    // List entries start with a two-digit code, so type 3 is looked for as "03". Without a match
    // the current choice stays.
    const QString cobranca = fixo::Zeros(usr.integer("Tipo_Cobranca"), 2);
    for (int i = 0; i < CmbTipo_cobrancaCad->count() && i < 100; ++i)
        if (CmbTipo_cobrancaCad->itemText(i).left(2) == cobranca) {
            CmbTipo_cobrancaCad->setCurrentIndex(i);
            break;
        }
    txtsai_ordem_corte->setText(usr.text("sai_ordem_corte"));
    txtsujeita_multa->setText(usr.text("sujeita_multa"));

    // A correspondence street chosen earlier, for instance through its own search, is kept
    // together with its number and complement.
    if (CmbEnd_Corr->currentIndex() < 0 || CmbEnd_Corr->currentText().trimmed().isEmpty()) {
        if (!d.ruaCorr.isEmpty())
            escolheRua(CmbEnd_Corr, usr.integer("end_corr"));
        if (usr.integer("num_corr") > 0)
            MskEnd_Num_Corr->setText(QString::number(usr.integer("num_corr")));
        TxtEnd_Compl_corr->setText(usr.text("compl_corr").trimmed());
    }
    // Emptied first: a second hand-back would list its lines twice.
    lstEndCorresp_Personalizado->clear();
    // The ordinary boxes and the personalised list replace each other. cadastraLogradouro later
    // reads the list's visibility to decide whether it has to ask.
    for (QWidget *w : std::initializer_list<QWidget *>{TxtEnd_Compl_corr, Label_52, CmbEnd_Corr})
        w->setVisible(!d.corresp);
    lstEndCorresp_Personalizado->setVisible(bool(d.corresp));
    if (d.corresp) {
        lstEndCorresp_Personalizado->addItems(LinhasEnderecoPersonalizado(*d.corresp));
        // Keeps the address in record form beside the lines shown. The other branch empties it, so
        // the record of a previous customer does not stay behind.
        txtArray_EndCorresp->setText(ligacao::RegistroEnderecoLigacao(cod, *d.corresp));
    } else {
        txtArray_EndCorresp->clear();
    }
    if (usr.integer("CadSetor") > 0)
        MskCadLote->setText(ligacao::TextoCadLote(usr));
    txtobs_conta->setText(usr.text("obs_conta").trimmed());
    txtobs_leitura->setText(usr.text("obs_leitura").trimmed());
    if (!usr.isNull("cod_servico_aux")) {
        // Each entry's code is in its last five characters, trimmed: one ending in "   12" matches
        // code "12". Codes without an entry are passed over.
        for (const QString &codigo : ligacao::CodigosServicoAux(usr.text("cod_servico_aux")))
            for (int i = 0; i < lstservico_aux->count(); ++i)
                if (lstservico_aux->item(i)->text().right(5).trimmed() == codigo.trimmed()) {
                    lstservico_aux->item(i)->setSelected(true);
                    break;
                }
        // Takes away the current item. NoUpdate leaves the selection just made untouched.
        lstservico_aux->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // A solicitation from the portal brings no meter of its own: the
    // register's meter is not asked for on a new connection.
    if (!viaLink) {
        txtHidrometro->setText(usr.text("Hidrometro").trimmed());
        txtdiametro_hidr->setEditText(usr.text("Diametro_Hidr").trimmed());
    }
    // Without a row for this connection, the four service lists and the frontage keep their
    // values.
    if (!d.servicosLote.isEmpty()) {
        const db::Row &l = d.servicosLote.front();
        const std::pair<QComboBox *, const char *> servicos[] = {
            {CmbPasseio, "Passeio"}, {CmbColetaLixo, "ColetaLixo"}, {CmbLimpezaPub, "LimpezaPub"},
            {CmbTerrenoBaldio, "TerrenoBaldio"}};
        // Any value other than "S", an empty one included, counts as "Não".
        for (const auto &[lista, coluna] : servicos)
            plEscolheTexto(lista, l.text(coluna) == "S" ? QString("Sim") : u("Não"));
        TxtTestada->setText(FormataNumero(db::Dinheiro::deVariant(l.value("testada")), 2, true));
    }
    if (d.condominio) {
        plEscolheTexto(cmbCondominio, d.condominio->condominio);
        if (!d.condominio->rateio.isEmpty())
            plEscolheTexto(cmbTipoRateio, d.condominio->rateio);
    }

}

// Receives the customer search's result. The return value says whether the search window may
// close: it is false just when Verifica_TitulacaoDebitos reports true, and a failed read also
// returns true.
bool FrmPedidoLigacao::PreencheTela_PedidoLigacao(bool encontrado, const db::Row &usr)
{
    if (!encontrado) {
        CmdLocalizarUsuario->setFocus();
        return true;
    }
    plAtiva(this);
    const qint32 cod = qint32(usr.integer("Cod_ligacao"));
    // In this mode the chosen customer supplies an address and nothing else. The connection code,
    // names and other data of the request stay as they are.
    if (vLocEndCorr) {
        Protecao p;
        p([&] { PreencheEndCorr(cod); });
        return true;
    }
    db::Connection &contas = ConexaoContas();
    ligacao::DadosCliente d;
    bool titulacao = false;
    Protecao p;
    // All reading happens in this step. The debt check comes first, so a refused connection skips
    // the remaining queries.
    if (!p([&] {
            titulacao = Verifica_TitulacaoDebitos(cod, 0);
            if (!titulacao)
                d = leDadosCliente(contas, usr, cod, controle.tabelaLixo);
        }))
        return true;
    if (titulacao)
        return false;
    preencheCadastroCliente(usr, d, false);

    // Starts as true so that a check that fails to run does not clear the form. Limpar_Variaveis
    // runs when the check completed and answered no.
    bool segue = true;
    if (p([&] { segue = Verifica_SituacaoLigacao(cod, usr.text("Situacao")); }) && !segue)
        Limpar_Variaveis(1, 0);
    verificarPosicionamentoGEO();
    CmdLocalizarUsuario->setFocus();
    if (const auto aviso = ligacao::AvisoObsLigacao(usr.text("obs_ligacao")))
        caixa::MsgBox(*aviso, caixa::Informacao, kDadosCli);
    return true;
}

// Registers, under each search key, one callback for the result and one that merely returns the
// focus. The callbacks capture nothing and ask aberta() for the window when they run, so a request
// window closed in the meantime is skipped.
void FrmPedidoLigacao::RegistraRetornos()
{
    registraChamadorUsuario(
        "FrmPedidoLigacao",
        {[](frmlocalizar_Usuario &d) {
             FrmPedidoLigacao *j = aberta();
             if (!j)
                 return;
             // Both conditions are needed before the optional is read. Without a choice an empty
             // row is passed, which PreencheTela_PedidoLigacao does not look at.
             const bool achou = d.vSelecaoValida && d.rsUsuario.has_value();
             // A refused debt-titling connection leaves the search open for
             // another choice.
             if (j->PreencheTela_PedidoLigacao(achou, achou ? *d.rsUsuario : db::Row()))
                 d.Esconde();
         },
         [] {
             if (FrmPedidoLigacao *j = aberta())
                 j->CmdLocalizarUsuario->setFocus();
         }});
    registraChamadorUsuario("FrmPedidoLigacaoMacro",
                            {[](frmlocalizar_Usuario &d) {
                                 FrmPedidoLigacao *j = aberta();
                                 if (!j)
                                     return;
                                 if (d.vSelecaoValida && d.rsUsuario) {
                                     plAtiva(j);
                                     Protecao p;
                                     p([&] { j->inserirLigacaoMacroList(qint32(d.rsUsuario->integer("Cod_ligacao"))); });
                                 } else {
                                     j->cmdAddRemoveMacros_1->setFocus();
                                 }
                                 // Unlike the main search, this one closes even when the
                                 // connection was refused for the list.
                                 d.Esconde();
                             },
                             [] {
                                 if (FrmPedidoLigacao *j = aberta())
                                     j->cmdAddRemoveMacros_1->setFocus();
                             }});
    RegistraBuscaRequerimento();
}

} // namespace rq

namespace rq {

namespace {

// The solicitation's request type by its description, else the first active
// connection type (what the menu's one-type opener takes).
std::optional<ChavesTipo> tipoDoLink(db::Connection &req, const QString &descricao)
{
    // The link names the type in any case, as the old server compared.
    db::Rows r = req.query("SELECT * FROM Tipo_Requerimento WHERE tipo = 1 AND situacao = 'A' AND " +
                               req.dialect().ciEquals("TRIM(Descricao)", "?") + " ORDER BY Cod_Requerimento LIMIT 1",
                           {descricao.trimmed()});
    // The fallback takes the active type with the lowest code, so a description that matches
    // nothing still gives a request type.
    if (r.isEmpty())
        r = req.query("SELECT * FROM Tipo_Requerimento WHERE tipo = 1 AND situacao = 'A' ORDER BY Cod_Requerimento "
                      "LIMIT 1");
    if (r.isEmpty())
        return std::nullopt;
    return LeChavesTipo(r.front());
}

} // namespace

// Runs a whole request without the operator filling the form: request type, customer data,
// connection type, instalments, remarks, print target, then the save through CmdDiversos_Click.
// Each failed step returns false before the save. True means that the save left a request number.
bool FrmPedidoLigacao::dispararRequerimentoLink(const db::Row &hhUsuario, const QString &vvTipo_Requerimento,
                                                qint16 vvTipo_Ligacao, qint16 vvParcelas, const QString &vvObservacao,
                                                int vDestination, bool vvUploadLink, qint32 vvNumSolicitacao)
{
    // Link mode lives for this call only, however it ends.
    struct FimLink {
        bool &modo;
        ~FimLink() { modo = false; }
    } fim{vViaLink};
    vViaLink = true;
    vNumSolicitacaoLink = vvNumSolicitacao;
    vUploadSolicitacao = vvUploadLink;
    Protecao p;
    std::optional<ChavesTipo> tipo;
    if (!p([&] { tipo = tipoDoLink(ConexaoRequerimento(), vvTipo_Requerimento); }))
        return false;
    if (!tipo) {
        caixa::MsgBox(u("Nenhum tipo de requerimento de ligação ativo. Verifique...!"), caixa::Critico, kDadosCli);
        return false;
    }
    DefineTipo(*tipo, true);
    TxtTempoExecucao->setText(TextoTempoExecucao(tipo->Tempo));

    const qint32 cod = qint32(hhUsuario.integer("Cod_ligacao"));
    ligacao::DadosCliente d;
    bool titulacao = false;
    // The same reading step as in PreencheTela_PedidoLigacao, but here a failed read and a refused
    // connection both end the call with nothing from the customer written.
    if (!p([&] {
            titulacao = Verifica_TitulacaoDebitos(cod, 0);
            if (!titulacao)
                d = leDadosCliente(ConexaoContas(), hhUsuario, cod, controle.tabelaLixo);
        }) ||
        titulacao)
        return false;
    preencheCadastroCliente(hhUsuario, d, true);

    bool segue = true;
    // A check that fails to run ends the request here, whereas the interactive path carries on
    // with the form filled.
    if (!p([&] { segue = Verifica_SituacaoLigacao(cod, hhUsuario.text("Situacao")); }))
        return false;
    // Declined: no request for this solicitation (the launcher leaves it
    // unmarked).
    if (!segue) {
        Limpar_Variaveis(1, 0);
        return false;
    }
    if (const auto aviso = ligacao::AvisoObsLigacao(hhUsuario.text("obs_ligacao")))
        caixa::MsgBox(*aviso, caixa::Informacao, kDadosCli);
    Txtdocumentos_apresentados->setText(hhUsuario.text("Doc_CIC"));

    std::optional<ligacao::TipoLigacao> t;
    if (!p([&] { t = ligacao::LeTipoLigacao(ConexaoRequerimento(), vvTipo_Ligacao); }))
        return false;
    // An unknown or inactive connection type adds no line, and the request goes on without it.
    if (t && t->situacao.trimmed() == "A") {
        ligacao::LinhaTipoLigacao l;
        l.descricao = t->descricao;
        // A blank value is stored as "N".
        l.ligacao = t->ligacao.trimmed().isEmpty() ? QString("N") : t->ligacao;
        l.desmembramento = t->desmembramento.trimmed() == "S";
        l.codigo = t->codigo;
        LstTipo_de_ligacao->addItem(ligacao::MontaLinhaTipoLigacao(l));
        const QString natureza = t->tipo.trimmed();
        // "2" sets both flags, while "A" sets just this one and "E" just the next. The "or" keeps
        // a flag that was already set.
        OrcTipoLigAgua = OrcTipoLigAgua || natureza == "A" || natureza == "2";
        OrcTipoLigEsgoto = OrcTipoLigEsgoto || natureza == "E" || natureza == "2";
        AtualizaTipo_Ligacao(t->codigo, true);
    }
    TxtParcelas->setText(QString::number(vvParcelas));
    Valida_Parcelas();
    QString observacao = "REQUERIDO VIA LINK DE AUTOATENDIMENTO";
    if (!vvObservacao.trimmed().isEmpty())
        observacao += " | " + vvObservacao.trimmed();
    TxtObservacaoReq->setText(observacao);
    vDestinoDefinido = true;
    // Any destination other than the printer becomes the window.
    vDestinoImpressao = vDestination == rpt::Relatorio::Impressora ? rpt::Relatorio::Impressora
                                                                    : rpt::Relatorio::Janela;
    RptPrint.setDestination(vDestinoImpressao);

    // Reset before the save, so that a number left from an earlier request cannot be taken for
    // success in the return below.
    vNum_Requerimento = 0;
    CmdDiversos_Click();
    return vNum_Requerimento > 0;
}

} // namespace rq
