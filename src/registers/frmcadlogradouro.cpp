/*
 * Maintains streets: a picked entry is reserved in the database and shown, then saved, renamed or
 * deleted through that reservation. reserva_ is the central state: segura fills it and shows the
 * row, solta gives it up, and entering the street box drops it and clears the fields. An empty
 * code label means that a save inserts a new street. Writes to an existing street go through
 * ProtegeCarga, which is given recarrega to show the stored row again. After an insertion the new
 * street is also added to the request windows that are open, and may be handed to the box waiting
 * for it.
 */
#include "registers/frmcadlogradouro.h"
#include "registers/controles.h"
#include "registers/frmimplogradouro.h"
#include "registers/logradouro.h"
#include "registers/vinculados.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/mascaras.h"
#include "common/modelo_entradas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QSet>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace rq::registers {

namespace {

const QString kJanela = "FrmCadLogradouro";
const QString kDadosLog = QString::fromUtf8("Controle de Dados");

// A fixed pitch keeps the codes aligned, since each entry holds the name and then its code far to
// the right. The style hint asks for another typewriter face where Courier New is not installed.
QFont fonteFixaLog()
{
    QFont f("Courier New");
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

QLineEdit *caixaLog(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

// Swaps the whole model in one step. Resetting the index empties an editable box, so a caller that
// wants to keep the typed text must save it first, as Enche_combo_listas does.
void encheCaixaLog(QComboBox *caixa, QVector<logradouro::Entrada> entradas)
{
    caixa->setModel(new ModeloEntradas(caixa, std::move(entradas))); // the box deletes the model it owned
    caixa->setCurrentIndex(-1);
}

// The street boxes of each request window, in the order they receive a new
// street.
struct Destino {
    // A pointer to a member of Estado, not to a window: it is resolved at the time of use, so a
    // table built at start-up still finds windows opened later.
    QPointer<QWidget> Estado::*janela;
    QStringList caixas;
};
// The names must equal the object names of the boxes in those windows; a name that matches no box
// is simply skipped.
const Destino kDestinos[] = {
    {&Estado::TelaAbertaPedidoLigacao,
     {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo",
      "CmbEnd_Corr"}},
    {&Estado::TelaAbertaAlteracaoCadastral, {"CmbEnd_requerente", "CmbEnd_imo", "CmbEnd_corr", "Cmbend_servico"}},
    {&Estado::TelaAbertaReqDiversos,
     {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo"}},
    {&Estado::TelaAbertaOsRevelia,
     {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo"}},
};

// Becomes null by itself when the closed window is destroyed.
QPointer<FrmCadLogradouro> gUnica;

} // namespace

FrmCadLogradouro *FrmCadLogradouro::Abre()
{
    gUnica = janelaMantida<FrmCadLogradouro>(kJanela, [] { return new FrmCadLogradouro; });
    mostraJanela(gUnica);
    // Moving the focus here sets off cmbLogradouro_GotFocus through the event filter, so calling
    // up a window that is already open can drop the street loaded in it.
    gUnica->cmbLogradouro->setFocus();
    return gUnica;
}

FrmCadLogradouro::FrmCadLogradouro()
{
    setObjectName(kJanela);
    setWindowTitle(QString::fromUtf8("Cadastro de logradouros"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grade = new QGridLayout(this);
    int linha = 0;
    // Captures linha by reference and places the label in the current row, so it has to be called
    // before the widget that advances linha is added.
    auto rotulo = [&](const QString &texto, QWidget *w, int col = 0) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(w);
        grade->addWidget(l, linha, col);
    };

    cmbLogradouro = new QComboBox(this);
    cmbLogradouro->setObjectName("cmbLogradouro");
    cmbLogradouro->setEditable(true);
    // Otherwise pressing Enter would add the typed name as an entry that carries no code.
    cmbLogradouro->setInsertPolicy(QComboBox::NoInsert);
    cmbLogradouro->setFont(fonteFixaLog());
    cmbLogradouro->setMinimumWidth(420);
    // Sized by a length, not by measuring thousands of entries.
    cmbLogradouro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbLogradouro->setMinimumContentsLength(50);
    rotulo("Logradouro:", cmbLogradouro);
    // The box holds a new name or an entry (name, then its code far right).
    limitaTextoLivre(cmbLogradouro->lineEdit(),
                     logradouro::larguraEntrada(limiteDaColuna(schema::Banco::Contas, "logradouro", "nome_logradouro").largura,
                                                limiteDaColuna(schema::Banco::Contas, "logradouro", "cod_logradouro").largura),
                     "Logradouro");
    grade->addWidget(cmbLogradouro, linha, 1, 1, 3);
    lblcod = new QLabel(this);
    lblcod->setObjectName("lblcod");
    rotulo(QString::fromUtf8("Cód.:"), lblcod, 4);
    grade->addWidget(lblcod, linha++, 5);

    txttipo = caixaLog(this, "txttipo");
    txttipo->setMaxLength(8);
    rotulo("Tipo:", txttipo);
    grade->addWidget(txttipo, linha, 1);
    mskcep = caixaLog(this, "mskcep");
    // In this mask a 0 is an optional digit, so an incomplete CEP can be typed, and text() returns
    // the separators too; cepDigitos removes them.
    mskcep->setInputMask("00.000-000");
    rotulo("CEP:", mskcep, 2);
    grade->addWidget(mskcep, linha++, 3);

    cmbBairro = new QComboBox(this);
    cmbBairro->setObjectName("cmbBairro");
    cmbBairro->setEditable(true);
    cmbBairro->setInsertPolicy(QComboBox::NoInsert);
    cmbBairro->setFont(fonteFixaLog());
    cmbBairro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbBairro->setMinimumContentsLength(50);
    rotulo("Bairro:", cmbBairro);
    limitaTextoLivre(cmbBairro->lineEdit(),
                     logradouro::larguraEntrada(limiteDaColuna(schema::Banco::Contas, "bairro", "nome_bairro").largura,
                                                limiteDaColuna(schema::Banco::Contas, "bairro", "cod_bairro").largura),
                     "Bairro");
    grade->addWidget(cmbBairro, linha++, 1, 1, 3);

    txtLocalidade = caixaLog(this, "txtLocalidade");
    txtLocalidade->setReadOnly(true);
    rotulo("Localidade:", txtLocalidade);
    grade->addWidget(txtLocalidade, linha, 1);
    txtMunicipio = caixaLog(this, "txtMunicipio");
    txtMunicipio->setReadOnly(true);
    rotulo(QString::fromUtf8("Município:"), txtMunicipio, 2);
    grade->addWidget(txtMunicipio, linha++, 3);

    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName("cmbSituacao");
    cmbSituacao->setFont(fonteFixaLog());
    // The order and the first letters matter: mostra selects by position, 0 or 1, and
    // cmdGravar_Click stores the first letter, A or C.
    cmbSituacao->addItems({"ATIVO", "CANCELADO"});
    cmbSituacao->setCurrentIndex(-1);
    rotulo(QString::fromUtf8("Situação:"), cmbSituacao);
    grade->addWidget(cmbSituacao, linha++, 1);

    auto *botoes = new QHBoxLayout;
    cmdGravar = botao(this, "cmdGravar", "Gravar");
    cmdAlterarNomeLogradouro = botao(this, "cmdAlterarNomeLogradouro", "Alterar nome de logradouro");
    cmdExcluir = botao(this, "cmdExcluir", "Excluir");
    cmdImprimir = botao(this, "cmdImprimir", "Imprimir");
    cmdFinalizar = botao(this, "cmdFinalizar", "Sair");
    for (QPushButton *b : {cmdGravar, cmdAlterarNomeLogradouro, cmdExcluir, cmdImprimir, cmdFinalizar})
        botoes->addWidget(b);
    grade->addLayout(botoes, linha, 0, 1, 6);

    // activated reports only what the user picks. Selecting by code, as selecionaLogradouro does,
    // starts no lookup, so its callers call segura themselves.
    connect(cmbLogradouro, &QComboBox::activated, this, &FrmCadLogradouro::cmbLogradouro_Click);
    connect(cmbBairro, &QComboBox::activated, this, &FrmCadLogradouro::cmbBairro_Click);
    connect(cmdGravar, &QPushButton::clicked, this, &FrmCadLogradouro::cmdGravar_Click);
    connect(cmdAlterarNomeLogradouro, &QPushButton::clicked, this, &FrmCadLogradouro::cmdAlterarNomeLogradouro_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmCadLogradouro::cmdExcluir_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmCadLogradouro::cmdImprimir_Click);
    connect(cmdFinalizar, &QPushButton::clicked, this, &FrmCadLogradouro::cmdFinalizar_Click);
    // QComboBox has no signal for gaining focus, so the event is watched instead.
    cmbLogradouro->installEventFilter(this);
    ConfereAoSair(cmbBairro, [this] { cmbBairro_Click(); });
    ConfereAoSair(txttipo, [this] { txttipo_LostFocus(); });

    Protecao p;
    // A failed read leaves the window open with its lists unfilled.
    p([&] { Enche_combo_listas(); });
}

FrmCadLogradouro::~FrmCadLogradouro() = default;

// Stricter than carregada: the reservation must still be active, not merely have read a row.
bool FrmCadLogradouro::segurando() const { return reserva_ && reserva_->ativa() && !reserva_->linhas().isEmpty(); }

// Stays true when the reservation has been lost but its row is still in memory.
bool FrmCadLogradouro::carregada() const { return reserva_ && !reserva_->linhas().isEmpty(); }

bool FrmCadLogradouro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn && objeto == cmbLogradouro) {
        // Coming back from the box's own list or from a message box is not
        // entering the box.
        const auto razao = static_cast<QFocusEvent *>(evento)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason)
            cmbLogradouro_GotFocus();
    }
    return QWidget::eventFilter(objeto, evento);
}

// Both lists are read before either box is touched, so a failed read leaves the two as they were.
// The street text survives the refill; the district choice does not.
void FrmCadLogradouro::Enche_combo_listas()
{
    db::Connection &c = conexao(logradouro::definicao());
    auto ruas = logradouro::logradouros(c);
    auto bairros = logradouro::bairros(c);
    const QString texto = cmbLogradouro->currentText();
    encheCaixaLog(cmbLogradouro, std::move(ruas));
    cmbLogradouro->setEditText(texto);
    encheCaixaLog(cmbBairro, std::move(bairros));
}

// Harmless when nothing is held. After a write, the callers drop reserva_ with reset alone and do
// not come through here.
void FrmCadLogradouro::solta()
{
    if (reserva_)
        reserva_->libera();
    reserva_.reset();
}

// Clears everything except the street box itself, so a name being typed is kept. The emptied
// lblcod is what makes the next save an insertion. It also serves as the general reset, called by
// falhou and after writes.
void FrmCadLogradouro::cmbLogradouro_GotFocus()
{
    solta();
    lblcod->clear();
    txttipo->clear();
    mskcep->clear();
    txtLocalidade->clear();
    txtMunicipio->clear();
    cmbBairro->setCurrentIndex(-1);
    cmbBairro->setEditText(QString());
    cmbSituacao->setCurrentIndex(-1);
    bairroMostradoTexto_.clear();
    bairroMostradoCodigo_ = -1;
}

void FrmCadLogradouro::cmbLogradouro_Click(int indice)
{
    // Only a picked entry looks a street up, by the code it carries.
    if (indice < 0 || cmbLogradouro->itemText(indice) != cmbLogradouro->currentText())
        return;
    Ve_se_existe();
}

// The code comes from the entry and not from its text. The text is compared again because an
// edited box can keep the index of the entry picked before.
void FrmCadLogradouro::Ve_se_existe()
{
    const int i = cmbLogradouro->currentIndex();
    if (i < 0 || cmbLogradouro->itemText(i) != cmbLogradouro->currentText())
        return;
    const qint64 codigo = cmbLogradouro->itemData(i).toLongLong();
    Protecao p;
    if (!p([&] { segura(codigo); }))
        falhou();
}

// The old reservation goes first, and the new one stays in a local until a row has been found, so
// reserva_ never holds one without rows. Returns false when there is no such row or the
// reservation is not obtained.
bool FrmCadLogradouro::segura(qint64 codigo)
{
    solta();
    auto r = std::make_unique<db::Reserva>(conexao(logradouro::definicao()));
    // Registered before reserving, so that a loss is reported from the start. The code is captured
    // by value because the row may no longer be at hand when the callback runs.
    r->aoPerder([this, codigo](const QString &motivo) {
        AvisaReservaPerdida(motivo, [this, codigo] { recarrega(codigo); }, kDadosLog);
    });
    if (!r->segura("logradouro", "cod_logradouro = ?", {codigo}) || r->linhas().isEmpty())
        return false;
    // Must come before mostra, which takes its connection from reserva_.
    reserva_ = std::move(r);
    mostra(reserva_->linhas().front());
    return true;
}

// An error and a missing row end alike, with the fields cleared and the focus on the street box.
void FrmCadLogradouro::recarrega(qint64 codigo)
{
    bool achou = false;
    Protecao p;
    if (!p([&] { achou = segura(codigo); }) || !achou)
        falhou();
}

// Runs grava with a loaded row guaranteed: one already in memory is used, otherwise the code is
// reserved now. Returns true when grava ended without an error, which does not mean that it wrote
// something.
bool FrmCadLogradouro::gravaPelaReserva(qint64 codigo, const std::function<void()> &grava)
{
    bool recarregada = false;
    Protecao p;
    const bool feito = ProtegeCarga(
        p,
        [&] {
            if (!carregada())
                segura(codigo);
            // Thrown so that a vanished row takes the same path as a database failure and grava
            // never sees an empty reservation.
            if (!carregada())
                throw db::Error(db::ErrorKind::Other,
                                "Either BOF or EOF is True, or the current record has been deleted.");
            grava();
        },
        [&] {
            recarrega(codigo);
            recarregada = true;
        },
        kDadosLog);
    // After a reload the stored row is on screen again, and falhou would clear it.
    if (!feito && !recarregada)
        falhou();
    return feito;
}

void FrmCadLogradouro::mostra(const db::Row &r)
{
    lblcod->setText(logradouro::definicao().codigoTexto(r.integer("cod_logradouro")));
    const QString cep = r.text("cep").trimmed();
    // Restores leading zeros to make eight digits: 1001000 becomes 01001000 and shows as
    // 01.001-000. An empty value stays empty instead of turning into zeros.
    mskcep->setText(cep.isEmpty() ? QString() : cep.rightJustified(8, '0'));
    txttipo->setText(r.text("tipo").trimmed());
    const qint64 codBairro = r.integer("cod_bairro");
    db::Connection &c = reserva_->conexao();
    // A cancelled district is not listed, yet the street still shows it.
    const auto b = logradouro::bairro(c, codBairro);
    // Remembered so that codigoBairro can recognise this text even when the list lacks it; an
    // unknown district leaves an empty text and -1.
    bairroMostradoTexto_ = b ? b->texto : QString();
    bairroMostradoCodigo_ = b ? codBairro : -1;
    const int i = cmbBairro->findText(bairroMostradoTexto_);
    // The index is set before the text, because setting it to -1 afterwards would erase the text.
    cmbBairro->setCurrentIndex(i);
    if (i < 0)
        cmbBairro->setEditText(bairroMostradoTexto_);
    txtLocalidade->clear();
    txtMunicipio->clear();
    if (const auto local = logradouro::localBairro(c, codBairro)) {
        txtLocalidade->setText(local->localidade);
        txtMunicipio->setText(local->municipio);
    }
    // Only C counts as cancelled; every other value, a blank one included, shows as ATIVO.
    cmbSituacao->setCurrentIndex(r.text("situacao").trimmed() == "C" ? 1 : 0);
}

// Looks for an entry with exactly the typed text, then for the district shown with the loaded
// street, and otherwise gives -1. The second step lets a street keep a cancelled district when
// other fields are saved.
qint64 FrmCadLogradouro::codigoBairro() const
{
    const QString texto = cmbBairro->currentText();
    const int i = cmbBairro->findText(texto);
    if (i >= 0 && !texto.trimmed().isEmpty())
        return cmbBairro->itemData(i).toLongLong();
    if (!bairroMostradoTexto_.isEmpty() && texto == bairroMostradoTexto_)
        return bairroMostradoCodigo_;
    return -1;
}

// Runs both on picking an entry and on leaving the box. Locality and municipality are cleared
// first, so a text that names no district does not keep the previous ones.
void FrmCadLogradouro::cmbBairro_Click()
{
    txtLocalidade->clear();
    txtMunicipio->clear();
    const qint64 codigo = codigoBairro();
    if (codigo < 0)
        return;
    Protecao p;
    p([&] {
        if (const auto local = logradouro::localBairro(conexao(logradouro::definicao()), codigo)) {
            txtLocalidade->setText(local->localidade);
            txtMunicipio->setText(local->municipio);
        }
    });
}

// For display only: cmdGravar_Click trims and raises the type again, so the save does not depend
// on this having run.
void FrmCadLogradouro::txttipo_LostFocus()
{
    if (!txttipo->text().isEmpty())
        txttipo->setText(txttipo->text().trimmed().toUpper());
}

// 12.345-678 gives 12345678. A blank mask still returns its separators, which is why emptiness is
// tested on this result and not on the box.
QString FrmCadLogradouro::cepDigitos() const
{
    QString d;
    for (const QChar ch : mskcep->text())
        if (ch.isDigit())
            d += ch;
    return d;
}

// A label of 0042 gives 42; an empty or non-numeric one gives 0.
qint64 FrmCadLogradouro::codigoMostrado() const { return lblcod->text().trimmed().toLongLong(); }

void FrmCadLogradouro::falhou()
{
    // Called directly, because setFocus raises no focus event when the box already has the focus.
    cmbLogradouro_GotFocus();
    cmbLogradouro->setFocus();
}

void FrmCadLogradouro::selecionaLogradouro(qint64 codigo)
{
    // An absent code gives -1, which leaves the box without a choice.
    const int i = cmbLogradouro->findData(codigo);
    cmbLogradouro->setCurrentIndex(i);
}

// The checks run in order and stop at the first refusal, with the focus on the field concerned.
// Then an empty code label leads to the insertion, and a filled one to a change of the reserved
// row.
void FrmCadLogradouro::cmdGravar_Click()
{
    auto recusa = [&](const QString &texto, QWidget *foco) {
        caixa::MsgBox(texto, caixa::Critico, kDadosLog);
        foco->setFocus();
    };
    const QString nome = cmbLogradouro->currentText().trimmed();
    if (nome.isEmpty())
        return recusa("Nenhum logradouro selecionado. Verifique!", cmbLogradouro);
    if (txttipo->text().trimmed().isEmpty())
        return recusa("Digite o tipo de logradouro!", txttipo);
    if (cepDigitos().isEmpty())
        return recusa("Digite o CEP deste logradouro!", mskcep);
    const qint64 codBairro = codigoBairro();
    // A typed district that is no entry names no district.
    if (cmbBairro->currentText().trimmed().isEmpty() || codBairro < 0)
        return recusa("Nenhum bairro selecionado. Verifique!", cmbBairro);
    const bool novo = lblcod->text().trimmed().isEmpty();
    // Applies to new streets only: for an existing one the box also holds the code, and its name
    // is not written here.
    if (novo && nome.size() > 44)
        return recusa(QString::fromUtf8("Nome do logradouro muito extenso. Verifique!!!\n\n- Máx.: 44 caracteres"),
                      cmbLogradouro);
    if (cmbSituacao->currentIndex() < 0)
        return recusa(QString::fromUtf8("Situação do Logradouro não selecionada. Verifique!"), cmbSituacao);

    const Definicao &d = logradouro::definicao();
    const Valores valores{{"tipo", txttipo->text().trimmed().toUpper()},
                          {"cod_bairro", codBairro},
                          {"cep", cepDigitos()},
                          {"situacao", cmbSituacao->currentText().left(1)}};
    Protecao p;
    if (novo) {
        qint64 codigo = 0;
        if (!p([&] {
                solta();
                codigo = insere(
                    conexao(d), d, nome.toUpper(), valores,
                    [](qint64 c) { return QString::number(c).rightJustified(4, '0'); }, kJanela);
            }))
            return falhou();
        bool fecha = false;
        // A separate step, since the insertion has already returned: an error here concerns the
        // display, not the new row. The lists are refilled before selecting, as the new code is
        // not in them yet, and segura comes before the update of the other windows, which needs
        // the row held.
        if (!p([&] {
                cmbLogradouro_GotFocus();
                Enche_combo_listas();
                selecionaLogradouro(codigo);
                segura(codigo);
                fecha = Atualiza_logradouros_telas();
            }))
            return falhou();
        caixa::MsgBox(QString::fromUtf8("Gravação realizada com sucesso!"), caixa::Informacao, kDadosLog);
        (void)fecha;
        return;
    }

    const qint64 codigo = codigoMostrado();
    // Tells a real save from a refused cancellation, where the callback returns early without an
    // error and no success message may appear.
    bool gravou = false;
    if (!gravaPelaReserva(codigo, [&] {
            if (cmbSituacao->currentText().startsWith('C') && !VerificaLigacoesLogradouro(codigo))
                return;
            // The name changes only by Rename: an edited name box is not
            // written over the stored name.
            altera(*reserva_, d, valores, {lblcod->text(), kJanela});
            // Dropped before reserving again, so that the solta inside segura does not release it
            // once more; the new read shows the values as stored.
            reserva_.reset();
            segura(codigo);
            gravou = true;
        }))
        return;
    if (gravou)
        caixa::MsgBox(QString::fromUtf8("Gravação realizada com sucesso!"), caixa::Informacao, kDadosLog);
}

// Returns true only when the street has no active connections. Otherwise the cancellation is
// refused, whether or not the user asks for the listing to be saved.
bool FrmCadLogradouro::VerificaLigacoesLogradouro(qint64 codigo)
{
    const db::Rows ligacoes = ligacoesAtivasLogradouro(conexao(logradouro::definicao()), codigo);
    if (ligacoes.isEmpty())
        return true;
    caixa::MsgBox(QString::fromUtf8("Existem Ligações ATIVAS vinculas a esse logradouro, favor CANCELAR as ligações "
                                    "ou ALTERAR o logradouro destes!"),
                  caixa::Critico, kDadosLog);
    if (caixa::MsgBox(QString::fromUtf8("Deseja salvar uma listagem das ligaçoes vinculada a esse logradouro?"),
                      caixa::SimNao, QString::fromUtf8("Controle de Impressão")) != caixa::Yes)
        return false;
    const QString prefixo = "UsuariosVinculadosLogradouro_";
    // Cut to 20 characters first and trimmed after: "Rua das Flores" followed by blanks and a code
    // gives RUA DAS FLORES, as long as the code starts beyond the cut.
    const QString parte = cmbLogradouro->currentText().left(20).trimmed().toUpper();
    const QString pasta = estado().DirExe_Contas;
    gravaVinculados(pasta, prefixo, parte, ligacoes);
    caixa::MsgBox("O arquivo '" + nomeArquivoVinculados(prefixo, parte) + "' foi criado na pasta: " + pasta,
                  caixa::Informacao, kDadosLog);
    return false;
}

// Offers the held street to the open request windows, then to the box that asked for it, if there
// is one. Returns true only in that last case, when this window has also been told to close.
bool FrmCadLogradouro::Atualiza_logradouros_telas()
{
    if (!segurando())
        return false;
    const db::Row r = reserva_->linhas().front();
    const qint64 codigo = r.integer("cod_logradouro");
    const auto texto = logradouro::textoEntrega(reserva_->conexao(), codigo);
    if (!texto) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Bairro não cadastrado. Verifique...!"), caixa::Critico, kDadosLog);
        return false;
    }
    Estado &e = estado();
    for (const Destino &d : kDestinos) {
        // Null while that request window is not open.
        QWidget *janela = e.*(d.janela);
        if (!janela)
            continue;
        // Boxes that share one list model get the street once.
        QSet<QAbstractItemModel *> modelos;
        for (const QString &nome : d.caixas)
            if (auto *cx = janela->findChild<QComboBox *>(nome); cx && !modelos.contains(cx->model())) {
                modelos.insert(cx->model());
                // The first entry of an empty box would become its choice.
                const int atual = cx->currentIndex();
                const QString escrito = cx->currentText();
                cx->addItem(*texto, codigo);
                if (cx->currentIndex() != atual) {
                    // Puts back the earlier choice and whatever was typed, since moving the index
                    // overwrites the text of an editable box.
                    cx->setCurrentIndex(atual);
                    if (cx->isEditable())
                        cx->setEditText(escrito);
                }
            }
        if (d.janela == &Estado::TelaAbertaAlteracaoCadastral) {
            auto *chk = janela->findChild<QCheckBox *>("ChkAlt_EndCorr");
            auto *tipo = janela->findChild<QComboBox *>("CmbTipoEntregaConta");
            // Invoked by name because the window is known here only as a QWidget; the method must
            // therefore stay a slot or be marked invokable under this exact name.
            if (chk && chk->isChecked() && tipo && tipo->currentText().trimmed() != "Retida (em outra rota)")
                QMetaObject::invokeMethod(janela, "AlteraTipoEntregaConta");
        }
    }
    auto *destino = qobject_cast<QComboBox *>(e.ComboLogradouroDestino.data());
    if (!destino)
        return false;
    // Chosen as an entry if the box has received it, otherwise written as plain text.
    const int i = destino->findText(*texto);
    if (i >= 0)
        destino->setCurrentIndex(i);
    else
        destino->setEditText(*texto);
    // Cleared so that the request is answered once and a later insertion does not overwrite that
    // box.
    e.ComboLogradouroDestino.clear();
    descarrega();
    return true;
}

// The only place where the name of an existing street is written. The code label must be filled,
// and the new name may have at most 34 characters.
void FrmCadLogradouro::cmdAlterarNomeLogradouro_Click()
{
    if (lblcod->text().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Logradouro não cadastrado. Verifique!"), caixa::Informacao, kDadosLog);
        return;
    }
    if (caixa::MsgBox("Deseja realmente altera o nome deste logradouro?", caixa::SimNao, kDadosLog) != caixa::Yes)
        return;
    const qint64 codigo = codigoMostrado();
    // The stored name is proposed when a row is loaded. Otherwise the last nine characters are cut
    // from the box text, limited to its length because chopped needs a count within it: a text of
    // 5 characters loses 5 and leaves nothing.
    const QString atual = carregada() ? reserva_->linhas().front().text("nome_logradouro").trimmed()
                                      : cmbLogradouro->currentText().chopped(std::min<qsizetype>(
                                                                                9, cmbLogradouro->currentText().size()))
                                            .trimmed();
    const QString novo =
        caixa::InputBox("Digite o novo nome do logradouro:", "Alterar nome de logradouro", atual).trimmed();
    if (novo.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Novo nome de logradouro em branco. Operação cancelada!"), caixa::Informacao,
                      kDadosLog);
        return;
    }
    if (novo.size() > 34) {
        caixa::MsgBox(QString::fromUtf8("Novo nome de logradouro extenso. Verifique!!!\n\nMáx.: 34 caracteres"),
                      caixa::Critico, kDadosLog);
        return;
    }
    // The steps after the write are inside the callback too, so an error in them is handled like a
    // failed write. The list is refilled before selecting, so that the entry shows the new name.
    gravaPelaReserva(codigo, [&] {
        altera(*reserva_, logradouro::definicao(), {{"nome_logradouro", novo.toUpper()}}, {lblcod->text(), kJanela});
        reserva_.reset();
        cmbLogradouro_GotFocus();
        Enche_combo_listas();
        selecionaLogradouro(codigo);
        segura(codigo);
    });
}

// Deletes only a street already loaded: unlike a save, it does not try to reserve the row again.
// Without a code the window is reset, and a code of zero or less only returns the focus.
void FrmCadLogradouro::cmdExcluir_Click()
{
    if (lblcod->text().trimmed().isEmpty()) {
        falhou();
        return;
    }
    if (codigoMostrado() <= 0) {
        cmbLogradouro->setFocus();
        return;
    }
    if (caixa::MsgBox("Deseja realmente excluir este logradouro?", caixa::SimNao, kDadosLog) != caixa::Yes) {
        cmbLogradouro->setFocus();
        return;
    }
    const Definicao &d = logradouro::definicao();
    // Code and text are copied now because both the reload and falhou rewrite lblcod.
    const qint64 codigo = codigoMostrado();
    const QString texto = lblcod->text();
    if (!carregada()) {
        caixa::MsgBox(QString::fromUtf8("Logradouro não cadastrado."), caixa::Critico,
                      QString::fromUtf8("Controle de Cadastro"));
        falhou();
        return;
    }
    bool recarregada = false;
    Protecao p;
    ProtegeCarga(p, [&] {
        Ampulheta ampulheta;
        // A result of zero or more is the position in d.referencias of the reference that prevents
        // the deletion, and its message is shown; a negative one means that nothing stood in the
        // way.
        const int ref = exclui(*reserva_, d, {texto, kJanela});
        if (ref >= 0) {
            caixa::MsgBox(d.referencias[ref].mensagem, caixa::Critico, QString::fromUtf8("Controle de Exclusão"));
            return;
        }
        reserva_.reset();
        // The entry is taken out of the box directly, which saves reading the whole street list
        // again.
        const int i = cmbLogradouro->findData(codigo);
        if (i >= 0)
            cmbLogradouro->removeItem(i);
        cmbLogradouro->setCurrentIndex(-1);
        cmbLogradouro->setEditText(QString());
    }, [&] {
        recarrega(codigo);
        recarregada = true;
    }, kDadosLog);
    // Also runs after a successful or blocked deletion, as the reset of the window; only a
    // reloaded row is left on screen.
    if (!recarregada)
        falhou();
}

// The result of the audit step is not tested, so the print window opens even if writing the audit
// row failed. The reservation is given up before leaving for that window.
void FrmCadLogradouro::cmdImprimir_Click()
{
    Protecao p;
    p([&] {
        const QString texto = lblcod->text().trimmed();
        // A single blank stands for the code when no street is shown.
        auditaImpressao(logradouro::definicao(), kJanela, texto.isEmpty() ? QString(" ") : texto);
    });
    solta();
    FrmImpLogradouro::Abre();
}

void FrmCadLogradouro::cmdFinalizar_Click() { descarrega(); }

// Inside an MDI area the parent is the frame, and closing that takes this widget with it; standing
// alone, the window closes itself.
void FrmCadLogradouro::descarrega()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadLogradouro::closeEvent(QCloseEvent *evento)
{
    // Guards against a second close event reaching the same window, so the beep and the release
    // happen once.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        solta();
        // Whoever was waiting for a street stops waiting, so a window opened later does not fill
        // that box by surprise.
        estado().ComboLogradouroDestino.clear();
    }
    QWidget::closeEvent(evento);
}

} // namespace rq::registers
