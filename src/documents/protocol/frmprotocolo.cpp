/*
 * Registers protocols, changes stored ones and offers to print their card, all in one window. The
 * caption of CmdAtualizar is the mode: inserting, or updating the protocol that Ve_se_existe
 * loaded. Loading is a plain read; the first typed change calls seguraParaEditar, which reserves
 * the row and merges in what was stored meanwhile, and saving then writes through that
 * reservation. Fecha_Tab is the common way out of an edit: it stops the idle timer, releases the
 * row and clears vEditando_. Saving must print before the boxes are cleared, because the card
 * takes its receiving date from the screen.
 */
#include "documents/protocol/frmprotocolo.h"
#include "documents/protocol/frmlocalizar_protocolo.h"
#include "documents/protocol/frmprotocolo_imprimir.h"
#include "documents/protocol/protocolo.h"

#include "common/utf8.h"
#include "common/validacao.h"
#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"

#include <QCloseEvent>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::documentos {

namespace {

const QString kDadosProt = QString::fromUtf8("Controle de Dados");

// A date box read as day/month/year; null when empty or not a date.
QDate dataDe(const QLineEdit *c) { return QDate::fromString(Somente_Numeros(c->text()), "ddMMyyyy"); }

QLineEdit *caixaTexto(QWidget *pai, const char *nome)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    return c;
}

QLineEdit *caixaData(QWidget *pai, const char *nome)
{
    QLineEdit *c = caixaTexto(pai, nome);
    // With this mask an empty box still returns its slashes, "//", so emptiness is tested on the
    // digits alone. A full "05/03/2024" becomes "05032024", which dataDe parses as ddMMyyyy.
    c->setInputMask("99/99/9999;_");
    c->setMaximumWidth(100);
    return c;
}

QPushButton *botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// Names the operator, cut to 10 characters, the program and the window for the functions that
// write a protocol.
AutorProtocolo autor(const QWidget *janela)
{
    const Estado &e = estado();
    return {e.DadosOperador.left(10), e.NomeExecutavel, janela->objectName()};
}

} // namespace

FrmProtocolo::FrmProtocolo()
{
    setObjectName("FrmProtocolo");
    setWindowTitle(u("  Protocolos"));
    // Closing destroys the window, which is why the search window keeps only a QPointer to it.
    setAttribute(Qt::WA_DeleteOnClose);

    MskNum_Protocolo = caixaTexto(this, "MskNum_Protocolo");
    MskNum_Protocolo->setInputMask("999999/9999;_");
    MskNum_Protocolo->setMaximumWidth(110);
    mskData_recebimento = caixaData(this, "mskData_recebimento");
    txtLocalidade = caixaTexto(this, "txtLocalidade");
    TxtRemetente = caixaTexto(this, "TxtRemetente");
    TxtEspecie = caixaTexto(this, "TxtEspecie");
    TxtRoteiro = caixaTexto(this, "TxtRoteiro");
    Txtprefixo_num = caixaTexto(this, "Txtprefixo_num");
    mskData_correspondencia = caixaData(this, "mskData_correspondencia");
    TxtAssunto = caixaTexto(this, "TxtAssunto");
    // PostgreSQL refuses a text longer than its column.
    const struct {
        QLineEdit *caixa;
        const char *coluna;
    } larguras[] = {{txtLocalidade, "Localidade"}, {TxtRemetente, "Remetente"}, {TxtEspecie, "Especie"},
                    {TxtRoteiro, "roteiro"},       {Txtprefixo_num, "Prefixo_num"}, {TxtAssunto, "Assunto"}};
    for (const auto &l : larguras)
        limitaPelaColuna(l.caixa, schema::Banco::Requerim, "protocolo", l.coluna);

    CmdAtualizar = botao(this, "CmdAtualizar", u("I&nserir"));
    CmdConsulta = botao(this, "CmdConsulta", u("&Consulta"));
    CmdLocalizar = botao(this, "CmdLocalizar", u("&Localizar"));
    CmdListagem = botao(this, "CmdListagem", u("Li&stagem"));
    CmdFinalizar = botao(this, "CmdFinalizar", u("Sai&r"));

    auto *dados = new QGridLayout;
    const struct {
        const char *rotulo;
        QLineEdit *caixa;
    } linhas[] = {{"Núm. protocolo:", MskNum_Protocolo}, {"Recebimento:", mskData_recebimento},
                  {"Localidade:", txtLocalidade},        {"Remetente:", TxtRemetente},
                  {"Espécie:", TxtEspecie},              {"Roteiro:", TxtRoteiro},
                  {"Prefixo/No.:", Txtprefixo_num},      {"Data : ", mskData_correspondencia},
                  {"Assunto:", TxtAssunto}};
    int i = 0;
    for (const auto &l : linhas) {
        auto *r = new QLabel(u(l.rotulo), this);
        r->setBuddy(l.caixa);
        dados->addWidget(r, i, 0);
        dados->addWidget(l.caixa, i, 1);
        ++i;
    }
    dados->setColumnStretch(1, 1);
    // After the loop `i` is 9, the first row below the nine boxes; stretching that empty row keeps
    // the boxes together at the top.
    dados->setRowStretch(i, 1);
    // Hiding Consulta moves the buttons below it up.
    auto *botoes = new QVBoxLayout;
    for (QPushButton *b : {CmdAtualizar, CmdConsulta, CmdLocalizar, CmdListagem})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(CmdFinalizar);
    auto *tudo = new QHBoxLayout(this);
    tudo->addLayout(dados, 1);
    tudo->addLayout(botoes);
    resize(640, 330);

    relogio_ = RelogioEdicao::novo();
    // TimeOut is a plain pointer to the timer that relogio_ holds, so it must not be used once
    // relogio_ is reset.
    TimeOut = relogio_.get();
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmProtocolo::TimeOut_Timer);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmProtocolo::CmdAtualizar_Click);
    connect(CmdConsulta, &QPushButton::clicked, this, &FrmProtocolo::cmdconsulta_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmProtocolo::CmdLocalizar_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmProtocolo::cmdListagem_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmProtocolo::CmdFinalizar_Click);
    // textEdited fires for typing but not for setText, so filling the boxes from mostraDados does
    // not start an edit.
    for (QLineEdit *c : caixasDados())
        connect(c, &QLineEdit::textEdited, this, [this, c] { Dados_Edited(c); });
    // Key presses and mouse moves anywhere in the window restart the idle
    // timer; the boxes' focus changes run their handlers.
    installEventFilter(this);
    // This reaches only the children that exist now, so it has to stay after every box, label and
    // button is created. Mouse tracking makes moves arrive without a pressed button.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    setMouseTracking(true);
}

FrmProtocolo::~FrmProtocolo() = default;

void FrmProtocolo::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window can be shown many times; the flag keeps a later show from wiping what is on the
    // screen.
    if (!carregada_)
        Form_Load();
}

void FrmProtocolo::Form_Load()
{
    carregada_ = true;
    QString ultFech;
    Protecao p;
    // `lido` tells a failed read from a successful one that found no closing date; only the second
    // brings up the message below.
    const bool lido = p([&] {
        const db::Rows r = estado().Conexao_Contas->query(
            "SELECT Data_ult_fech_Requerimento FROM Controle WHERE cod_controle = 1");
        ultFech = r.isEmpty() ? QString() : r.first().text("Data_ult_fech_Requerimento").trimmed();
        // GravaProtocolo takes the year from the first four characters of vDataRef_ and refuses to
        // insert while it is empty.
        vDataRef_ = MesReferenciaProtocolo(ultFech);
    });
    if (lido && ultFech.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Data do último fechamento não cadastrado. Verifique..!"), caixa::Critico, kDadosProt);
    }
    const int tempo = estado().TimeOut_Telas;
    TimeOut->defineIntervalo(tempo);
    vEditando_ = false;
    Limpar_Variaveis();
    // Limpar_Variaveis leaves the number box alone, so it is cleared apart.
    MskNum_Protocolo->clear();
    // Consulta ends an edit by hand exactly as the timer does on expiry; with an interval of 0 it
    // is not offered.
    if (tempo == 0)
        CmdConsulta->hide();
}

// Ends the edit without touching the boxes. It is also called when nothing is being edited, so the
// reservation may not exist yet. Once vEditando_ is false, typing no longer reserves a row.
void FrmProtocolo::Fecha_Tab()
{
    Desliga_Relogio();
    if (reserva_)
        reserva_->libera();
    vEditando_ = false;
}

// Besides emptying the data boxes this returns to insert mode, since the caption is what
// CmdAtualizar_Click tests, and it enables the button that encerraEdicao disabled. Ve_se_existe
// therefore sets the update caption only after calling it.
void FrmProtocolo::Limpar_Variaveis()
{
    CmdAtualizar->setEnabled(true);
    CmdAtualizar->setText(u("I&nserir"));
    for (QLineEdit *c : {mskData_recebimento, txtLocalidade, TxtRemetente, TxtEspecie, TxtRoteiro, Txtprefixo_num,
                         mskData_correspondencia, TxtAssunto})
        c->clear();
}

// The protocol stays readable but can't be saved: the button remains disabled until
// Limpar_Variaveis runs, for example on entering the number box again.
void FrmProtocolo::encerraEdicao()
{
    Fecha_Tab();
    CmdAtualizar->setEnabled(false);
}

void FrmProtocolo::focaNumero()
{
    MskNum_Protocolo->setFocus();
    // setFocus sends no FocusIn when the box already has the focus, so the handler is called
    // directly. When the event does arrive it runs twice, which only clears empty boxes again.
    MskNum_Protocolo_GotFocus();
}

void FrmProtocolo::MskNum_Protocolo_GotFocus()
{
    // Entering the number ends whatever was shown.
    Fecha_Tab();
    Limpar_Variaveis();
    MskNum_Protocolo->clear();
}

// Leaving the number empty means a new protocol, prepared with today's date as the receiving date;
// otherwise the digits are put in standard form and looked up.
void FrmProtocolo::MskNum_Protocolo_LostFocus()
{
    const QString d = Somente_Numeros(MskNum_Protocolo->text());
    if (d.isEmpty()) {
        Fecha_Tab();
        CmdAtualizar->setText(u("I&nserir"));
        mskData_recebimento->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        return;
    }
    MskNum_Protocolo->setText(PadronizaNumero(d));
    Ve_se_existe();
}

// Also called by the search window after it fills in the number, so it relies on nothing but the
// number box. Any earlier edit is ended before the new read.
void FrmProtocolo::Ve_se_existe()
{
    Limpar_Variaveis();
    Fecha_Tab();
    // The last four digits are the year and the six before them the number. "123/2024" gives
    // "1232024", is padded to "0001232024" and reads as 123 and 2024.
    const QString d = Somente_Numeros(MskNum_Protocolo->text()).rightJustified(10, '0');
    const qint32 numero = d.left(6).toInt();
    const int ano = d.right(4).toInt();
    std::optional<DadosProtocolo> lido;
    Protecao p;
    // A plain read: a protocol only shown holds no transaction and no row.
    if (!p([&] { lido = LeProtocolo(*estado().Conexao_Requerimento, numero, ano); })) {
        focaNumero();
        return;
    }
    if (!lido) {
        caixa::MsgBox(u("Núm. protocolo não cadastrado. Verifique...!"), caixa::Informacao, kDadosProt);
        MskNum_Protocolo->clear();
        MskNum_Protocolo->setFocus();
        return;
    }
    // Later reads and the save go by these two values and not by the number box, so they stay on
    // the row that was shown.
    numeroMostrado_ = numero;
    anoMostrado_ = ano;
    // From here typing may reserve the row, and the idle timer limits how long the protocol stays
    // open for change.
    vEditando_ = true;
    Liga_relogio();
    mostraDados(*lido);
    CmdAtualizar->setText(u("A&tualizar"));
}

// Gives up the row and shows the protocol as stored, replacing what the clerk typed. It runs when
// the hold is lost and when a save calls for a reload. If the read fails or finds nothing, the
// boxes stay as they are.
void FrmProtocolo::recarrega()
{
    if (reserva_)
        reserva_->libera();
    std::optional<DadosProtocolo> lido;
    Protecao p;
    if (p([&] { lido = LeProtocolo(*estado().Conexao_Requerimento, numeroMostrado_, anoMostrado_); }) && lido)
        mostraDados(*lido);
}

// The order matters: textosMostrados_ is filled in it, and seguraParaEditar and Dados_Edited match
// box and text by position.
QVector<QLineEdit *> FrmProtocolo::caixasDados() const
{
    return {mskData_recebimento, txtLocalidade, TxtRemetente, TxtEspecie, TxtRoteiro, Txtprefixo_num,
            mskData_correspondencia, TxtAssunto};
}

void FrmProtocolo::mostraDados(const DadosProtocolo &r)
{
    mskData_recebimento->setText(r.recebimento.isValid() ? r.recebimento.toString("dd/MM/yyyy") : QString());
    txtLocalidade->setText(r.localidade);
    TxtRemetente->setText(r.remetente);
    TxtEspecie->setText(r.especie);
    TxtRoteiro->setText(r.roteiro);
    Txtprefixo_num->setText(r.prefixo);
    mskData_correspondencia->setText(r.correspondencia.isValid() ? r.correspondencia.toString("dd/MM/yyyy") : QString());
    TxtAssunto->setText(r.assunto);
    // The texts are read back from the boxes and not taken from `r`, because a mask or length
    // limit may alter them; comparing with `r` could make an untouched box look changed.
    textosMostrados_.clear();
    for (const QLineEdit *c : caixasDados())
        textosMostrados_ << c->text();
}

// Makes sure the shown row is reserved before it is changed. Segura means it is held and the boxes
// are merged with the stored row, Recusada that the attempt failed, and Sumiu that the protocol is
// no longer there.
FrmProtocolo::Posse FrmProtocolo::seguraParaEditar()
{
    // With the row already held the merge was done when it was taken, so it is not repeated.
    if (reserva_ && reserva_->ativa())
        return Posse::Segura;
    std::optional<DadosProtocolo> atual;
    Protecao p;
    const bool feito = p([&] {
        // The reservation object is made on the first edit and kept for later ones; libera only
        // gives up its row. If the hold is lost, the callback reloads the stored protocol.
        if (!reserva_) {
            reserva_ = std::make_unique<db::Reserva>(*estado().Conexao_Requerimento);
            reserva_->aoPerder([this](const QString &motivo) {
                AvisaReservaPerdida(motivo, [this] { recarrega(); }, u("Controle de Cadastro"));
            });
        }
        // The row is read again on the reservation's own connection and only after it is held, so
        // these values are the ones the edit starts from.
        if (reserva_->segura("Protocolo", "num_protocolo = ? AND ano_protocolo = ?", {numeroMostrado_, anoMostrado_}))
            atual = LeProtocolo(reserva_->conexao(), numeroMostrado_, anoMostrado_);
    });
    if (!feito)
        return Posse::Recusada;
    // The block ran without failing yet brought no row, so the protocol is gone.
    if (!atual) {
        reserva_->libera();
        return Posse::Sumiu;
    }
    // Another workstation may have saved it since it was shown: what the
    // clerk has not changed shows the stored row, what he has is kept.
    const QVector<QLineEdit *> caixas = caixasDados();
    // Say a box was shown as "A", the clerk typed "B" and the row now holds "C": the box keeps
    // "B". A box left at "A" changes to "C".
    QStringList digitados;
    for (const QLineEdit *c : caixas)
        digitados << c->text();
    // Copied first because mostraDados overwrites textosMostrados_ with the newly read texts.
    const QStringList mostrados = textosMostrados_;
    mostraDados(*atual);
    for (int i = 0; i < caixas.size(); ++i)
        if (digitados[i] != mostrados.value(i))
            caixas[i]->setText(digitados[i]);
    return Posse::Segura;
}

// Runs on each typed change, but returns at once for a new protocol or when the row is already
// held, so normally only the first keystroke in a shown protocol reaches the database.
void FrmProtocolo::Dados_Edited(QLineEdit *caixa)
{
    if (!vEditando_ || (reserva_ && reserva_->ativa()))
        return;
    // The position finds the text to put back if the row is refused. That setText emits no
    // textEdited, so it does not come back here.
    const int i = caixasDados().indexOf(caixa);
    switch (seguraParaEditar()) {
    case Posse::Segura:
        return;
    case Posse::Recusada:
        // Held elsewhere: the change is not taken.
        caixa->setText(textosMostrados_.value(i));
        return;
    case Posse::Sumiu:
        caixa::MsgBox(u("Num. protocolo não encontrado, verifique...!"), caixa::Critico, u("Controle de Cadastro"));
        focaNumero();
        return;
    }
}

// A change made by setText takes no reservation; AtualizaProtocolo takes it when saving.
void FrmProtocolo::Texto_LostFocus(QLineEdit *c) { c->setText(c->text().toUpper()); }

// An empty date may be left, as Verificacao_inicial asks for it on saving. An impossible one such
// as 31/02/2024 is reported and cleared.
void FrmProtocolo::Data_LostFocus(QLineEdit *c)
{
    if (Somente_Numeros(c->text()).isEmpty() || dataDe(c).isValid())
        return;
    caixa::MsgBox(u("Data inválida...!"), caixa::Informacao, kDadosProt);
    c->clear();
}

// Checks in table order and stops at the first box that fails, giving it the focus. Roteiro and
// Prefixo are not in the table, so they may stay empty.
bool FrmProtocolo::Verificacao_inicial()
{
    const struct {
        QLineEdit *caixa;
        const char *texto;
    } checks[] = {
        {mskData_recebimento, "É necessário informar a data de recebimento. Verifique...!"},
        {txtLocalidade, "É necessário informar a localidade da correspondência. Verifique...!"},
        {TxtRemetente, "É necessário informar o remetente. Verifique...!"},
        {TxtEspecie, "É necessário informar a espécie do protocolo. Verifique...!"},
        {mskData_correspondencia, "É necessário informar a data da correspondência. Verifique...!"},
        {TxtAssunto, "É necessário informar o assunto. Verifique...!"},
    };
    for (const auto &c : checks) {
        const bool data = c.caixa == mskData_recebimento || c.caixa == mskData_correspondencia;
        const bool vazio = data ? Somente_Numeros(c.caixa->text()).isEmpty() : c.caixa->text().trimmed().isEmpty();
        // A date box holding part of a date is no date either.
        if (vazio || (data && !dataDe(c.caixa).isValid())) {
            caixa::MsgBox(u(c.texto), caixa::Critico, kDadosProt);
            c.caixa->setFocus();
            return false;
        }
    }
    return caixasGravaveis({txtLocalidade, TxtRemetente, TxtEspecie, TxtRoteiro, Txtprefixo_num, TxtAssunto}, kDadosProt);
}

// Expects Verificacao_inicial to have passed: dataDe returns a null date for a box that holds no
// valid one.
DadosProtocolo FrmProtocolo::Atualiza_campos() const
{
    DadosProtocolo d;
    d.recebimento = dataDe(mskData_recebimento);
    d.localidade = txtLocalidade->text().trimmed();
    d.remetente = TxtRemetente->text().trimmed();
    d.especie = TxtEspecie->text().trimmed();
    d.roteiro = TxtRoteiro->text().trimmed();
    d.prefixo = Txtprefixo_num->text().trimmed();
    d.correspondencia = dataDe(mskData_correspondencia);
    d.assunto = TxtAssunto->text().trimmed();
    return d;
}

void FrmProtocolo::CmdAtualizar_Click()
{
    // Stopped so that the timer can't end the edit and release the row while a message box of the
    // save is open. The paths of AtualizaProtocolo that keep the edit open start it again.
    Desliga_Relogio();
    if (CmdAtualizar->text() == u("I&nserir"))
        GravaProtocolo();
    else
        AtualizaProtocolo();
}

void FrmProtocolo::GravaProtocolo()
{
    if (!Verificacao_inicial())
        return;
    // Without a closing month there is no year to number the protocol in.
    if (vDataRef_.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Data do último fechamento não cadastrado. Verifique..!"), caixa::Critico, kDadosProt);
        return;
    }
    // A reference beginning with "2024" numbers the protocol in 2024, whatever receiving date was
    // typed.
    const int ano = vDataRef_.left(4).toInt();
    const DadosProtocolo d = Atualiza_campos();
    qint32 numero = 0;
    std::optional<RecusaProtocolo> recusa;
    bool feito;
    {
        Ampulheta a;
        Protecao p;
        // A refusal is caught inside the lambda so that Protecao does not count it as a failure.
        // It gets its own message and the typed texts stay for correction, while a failure clears
        // the form.
        feito = p([&] {
            try {
                // The namespace is needed because the member of the same name hides the free
                // function.
                numero = documentos::GravaProtocolo(*estado().Conexao_Requerimento, ano, d, autor(this));
            } catch (const RecusaProtocolo &r) {
                recusa = r;
            }
        });
    }
    if (!feito) {
        focaNumero();
        Fecha_Tab();
        return;
    }
    if (recusa) {
        caixa::Beep();
        caixa::MsgBox(recusa->texto, caixa::Critico, recusa->titulo);
        return;
    }
    // Kept for the card, which must be printed before focaNumero clears the receiving date.
    vNumProtocolo_ = numero;
    vAnoProtocolo_ = ano;
    Imprimir_CartaoProtocolo();
    focaNumero();
    Fecha_Tab();
}

// Saves over the shown protocol. Every exit either restarts the timer, with the protocol still on
// screen, or goes through focaNumero, which releases the row and clears the form.
void FrmProtocolo::AtualizaProtocolo()
{
    if (!vEditando_) {
        caixa::MsgBox(u("Num. protocolo não encontrado, verifique...!"), caixa::Critico, u("Controle de Cadastro"));
        focaNumero();
        return;
    }
    // Boxes changed other than by typing start the edit here.
    switch (seguraParaEditar()) {
    case Posse::Segura:
        break;
    case Posse::Recusada:
        // The row could not be taken, but the typed texts stay on screen, so the clerk can try
        // again.
        Liga_relogio();
        return;
    case Posse::Sumiu:
        caixa::MsgBox(u("Num. protocolo não encontrado, verifique...!"), caixa::Critico, u("Controle de Cadastro"));
        focaNumero();
        return;
    }
    if (!Verificacao_inicial()) {
        Liga_relogio();
        return;
    }
    // Read after seguraParaEditar, since the merge may have put newer stored values in the boxes.
    const DadosProtocolo d = Atualiza_campos();
    std::optional<RecusaProtocolo> recusa;
    bool feito;
    bool recarregado = false;
    {
        Ampulheta a;
        Protecao p;
        // A hold lost meanwhile saves only over the protocol as it was taken.
        feito = ProtegeCarga(
            p,
            [&] {
                try {
                    documentos::AtualizaProtocolo(reserva_->conexao(), numeroMostrado_, anoMostrado_, d, autor(this),
                                                  reserva_.get());
                    // Reached only when the write went through. A refusal skips it, and focaNumero
                    // below then releases the row unconfirmed.
                    reserva_->confirma();
                } catch (const RecusaProtocolo &r) {
                    recusa = r;
                }
            },
            [&] {
                // `recarregado` separates this outcome, where the stored protocol is shown again,
                // from other failures, which send the clerk back to the number.
                recarrega();
                recarregado = true;
            },
            u("Controle de Cadastro"));
    }
    if (!feito && recarregado) {
        // The protocol as stored now stays shown, for the clerk to redo.
        Liga_relogio();
        return;
    }
    if (!feito) {
        focaNumero();
        return;
    }
    // Unlike a refused insert, a refused update drops the edit and the typed texts.
    if (recusa) {
        caixa::MsgBox(recusa->texto, caixa::Critico, recusa->titulo);
        focaNumero();
        return;
    }
    vNumProtocolo_ = numeroMostrado_;
    vAnoProtocolo_ = anoMostrado_;
    Imprimir_CartaoProtocolo();
    focaNumero();
}

// Works from vNumProtocolo_ and vAnoProtocolo_, which both save paths set just before the call,
// and from the receiving date still on screen.
void FrmProtocolo::Imprimir_CartaoProtocolo()
{
    const QString texto = u("Número do protocolo: ") + TextoProtocolo(vNumProtocolo_, vAnoProtocolo_) +
                          "\n\n" + u("Deseja imprimir o cartão de protocolo?");
    if (caixa::MsgBox(texto, caixa::SimNao, u("Controle de Impressão")) != caixa::Yes)
        return;
    const Estado &e = estado();
    const QDate recebimento = dataDe(mskData_recebimento);
    Protecao p;
    // The result is ignored: the protocol is already saved, and a print that fails does not undo
    // it.
    p([&] {
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/CartaoProtocolo.rpt");
        RptPrint.setFormula(0, "vDataRecebimento = '" + recebimento.toString("dd/MM/yyyy") + "'");
        // For protocol 123 of 2024 this selects "{protocolo.num_protocolo} = 123 and
        // {protocolo.ano_protocolo} = 2024", a single card.
        RptPrint.setSelectionFormula(QString("{protocolo.num_protocolo} = %1 and {protocolo.ano_protocolo} = %2")
                                         .arg(vNumProtocolo_)
                                         .arg(vAnoProtocolo_));
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "PROTOCOLO"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(rpt::Relatorio::Impressora);
        RptPrint.PrintReport();
    });
}

void FrmProtocolo::Desliga_Relogio() { TimeOut->desliga(); }
void FrmProtocolo::Liga_relogio() { TimeOut->liga(); }
void FrmProtocolo::Reseta_Relogio()
{
    TimeOut->desliga();
    TimeOut->liga();
}

// Frees the row for other workstations after idle time. The texts stay visible, but the clerk must
// enter the number again to change them.
void FrmProtocolo::TimeOut_Timer()
{
    if (!vEditando_)
        return;
    caixa::Beep();
    encerraEdicao();
}

void FrmProtocolo::cmdconsulta_Click() { encerraEdicao(); }

void FrmProtocolo::CmdLocalizar_Click()
{
    // The edit is ended and the form cleared before the search opens, so no row stays reserved
    // while the clerk looks through the lists.
    MskNum_Protocolo_GotFocus();
    FrmLocalizar_Protocolo::Abre(this);
}

void FrmProtocolo::cmdListagem_Click()
{
    // As in the search, nothing stays reserved while the print window is open.
    MskNum_Protocolo_GotFocus();
    mostraJanela(new FrmProtocolo_Imprimir);
}

void FrmProtocolo::CmdFinalizar_Click()
{
    caixa::Beep();
    close();
}

void FrmProtocolo::closeEvent(QCloseEvent *e)
{
    // Covers every way of closing, not only the Sair button, so the row is released before the
    // window is destroyed.
    Fecha_Tab();
    QWidget::closeEvent(e);
}

bool FrmProtocolo::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        // Only a protocol open for change restarts the timer; otherwise a key press would start it
        // with nothing to end.
        if (vEditando_)
            Reseta_Relogio();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // A box's own enter and leave, not the window losing or regaining
        // the focus to a message box.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            break;
        const bool entra = e->type() == QEvent::FocusIn;
        // The number box reacts to entering and leaving, the other boxes only to leaving. Focus
        // changes of buttons match no branch.
        if (o == MskNum_Protocolo) {
            if (entra)
                MskNum_Protocolo_GotFocus();
            else
                MskNum_Protocolo_LostFocus();
        } else if (!entra && (o == mskData_recebimento || o == mskData_correspondencia)) {
            Data_LostFocus(static_cast<QLineEdit *>(o));
        } else if (!entra && (o == txtLocalidade || o == TxtRemetente || o == TxtEspecie || o == TxtRoteiro ||
                              o == Txtprefixo_num || o == TxtAssunto)) {
            Texto_LostFocus(static_cast<QLineEdit *>(o));
        }
        break;
    }
    default:
        break;
    }
    // The events are only observed: the base class returns false, so each one still reaches its
    // widget.
    return QWidget::eventFilter(o, e);
}

} // namespace rq::documentos
