// Connection types of FrmPedidoLigacao: adding and removing them, their
// pre-budget lines, and the two dialogs of requests/connection/
// frmpedidoligacao_ligacao.h.

#include "requests/connection/frmpedidoligacao_ligacao.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/orcamento.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq {

namespace {

// Adds connection types to a request and takes them away, keeping the budget list in step. A pick
// in the first dialog is checked, marks the water and sewage flags on the window, is appended to
// its type list and then brings its pre-budget lines through AtualizaTipo_Ligacao. Removal runs
// the other way and also drops the lines that carry the type's code. The second dialog asks which
// type a service belongs to and passes it on. Budget changes go through AjustaExibe_Orcamento, and
// the list texts themselves carry the codes, so their fixed columns must be kept.
const char *kDadosTipo = "Controle de Dados";
constexpr int kSimNaoCancelar = 35;

// Both pointers turn null by themselves once the dialog is deleted on close, so they can be tested
// at any time without a dangling address.
QPointer<FrmPedidoLigacao_AdicionarLigacao> gAdicionarLigacao;
QPointer<FrmPedidoLigacao_RelacionaServicoLigacao> gRelacionaLigacao;

// The dialog unloads when the clerk activates another window of the
// program; a message box it shows is not another window.
void fechaAoSairDaJanela(QWidget *dialogo)
{
    // Works only once the dialog sits inside its MDI frame, which is why both Abre methods call
    // this after mostraJanela. Without a frame or an area nothing is connected and the dialog
    // stays until closed by hand.
    auto *sub = qobject_cast<QMdiSubWindow *>(dialogo->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // The area reports a null window when none is active, and that must not close the dialog.
    // Using the dialog as context ends the connection when it is deleted.
    QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, dialogo, [sub](QMdiSubWindow *ativa) {
        if (ativa && ativa != sub)
            sub->close();
    });
}

// Accepts null, so fecha can be called with nothing open. The frame is closed rather than the
// dialog inside it, as closing the dialog alone would leave the frame to be dealt with.
void fechaDialogo(QWidget *dialogo)
{
    if (!dialogo)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(dialogo->parentWidget()))
        sub->close();
    else
        dialogo->close();
}

} // namespace

// The texts are copied, so a caller can go on looping over them while AjustaExibe_Orcamento
// rewrites the list they came from.
QStringList textosDaLista(const QListWidget *lista)
{
    QStringList out;
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->text();
    return out;
}

// The window's side.

void FrmPedidoLigacao::CmdAdicionar_Ligacao_Click()
{
    FrmPedidoLigacao_AdicionarLigacao::Abre(this);
}

// Adds or takes back the pre-budget lines that one connection type brought to this request. Each
// line goes through AjustaExibe_Orcamento, which rewrites the list and the totals, so the list may
// be different after each call.
void FrmPedidoLigacao::AtualizaTipo_Ligacao(qint64 vcod_tipo_ligacao, bool vAdicionar)
{
    Protecao p;
    db::Connection &req = ConexaoRequerimento();
    if (vAdicionar) {
        // The lines are read completely before the first one is added; if the read fails, none is
        // added.
        QVector<ligacao::PreOrcamento> pre;
        if (p([&] { pre = ligacao::LePreOrcamento(req, vCod_Requerimento, vcod_tipo_ligacao); }))
            for (const ligacao::PreOrcamento &l : pre)
                AjustaExibe_Orcamento(u("Inclusão"), l.codigo, l.qtde, {}, true, false, {},
                                      ligacao::TipoPorRegra(l.tipoLigacao, controle.osDivideNatureza,
                                                            vOrcamentoPorTipo, vTipoLigacaoAguaEsgoto));
    } else {
        // There is no step in the loop header: a removed line pulls the next one into its place,
        // so the index moves on only when the line at it stays.
        for (int i = 0; i < LstServicos_e_Materiais->count();) {
            const QString texto = LstServicos_e_Materiais->item(i)->text();
            const ligacao::LinhaOrcamento linha = ligacao::LeLinhaOrcamento(texto);
            std::optional<ligacao::PreOrcamento> pre;
            // A failed read ends the loop, but lines already adjusted keep their new state.
            if (!p([&] { pre = ligacao::LePreOrcamentoServico(req, vCod_Requerimento, vcod_tipo_ligacao, linha.codigo); }))
                break;
            // This type has no pre-budget for the service, so the line came from elsewhere and is
            // left alone.
            if (!pre) {
                ++i;
                continue;
            }
            const db::Dinheiro qtde = ligacao::QtdeLinhaOrcamento(texto);
            const int antes = LstServicos_e_Materiais->count();
            // Compares what the type brought with what the line holds. With 5 brought and 3 on the
            // line, the whole line is excluded with quantity 3. With 2 brought and 5 on the line,
            // only the 2 are passed, with vAdicionar off, and the line remains.
            if (pre->qtde >= qtde) {
                AjustaExibe_Orcamento(u("Exclusão"), linha.codigo, qtde, {}, true, false, {}, 0);
                // A line that stays (charged already) is passed over.
                if (LstServicos_e_Materiais->count() == antes)
                    ++i;
            } else {
                // The shared line keeps its own type, so removing this type
                // afterwards does not take the rest of it away.
                AjustaExibe_Orcamento(u("Inclusão"), linha.codigo, pre->qtde, {}, false, false, {}, linha.tipoLigacao);
                ++i;
            }
        }
        LstServicos_e_Materiais->clearSelection();
    }
    // The focus leaves the dialog here when a type was just added, which can already set off its
    // closing through fechaAoSairDaJanela.
    CmdAdicionar_Ligacao->setFocus();
}

// Removes the selected type in stages: first the quantities its pre-budget brought, then the lines
// marked with its code, then the type itself and the flags. If it was the last type, what remains
// of the budget is removed too.
void FrmPedidoLigacao::CmdRemover_ligacao_Click()
{
    QListWidgetItem *item = LstTipo_de_ligacao->currentItem();
    // A list can have a current item that is not selected, so both are tested before anything is
    // removed.
    if (!item || !item->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum tipo de ligação selecionado. Verifique...!"), caixa::Informacao, kDadosTipo);
        return;
    }
    const qint64 codigo = ligacao::LeLinhaTipoLigacao(item->text()).codigo;
    Protecao p;
    db::Connection &req = ConexaoRequerimento();
    std::optional<ligacao::TipoLigacao> tipo;
    // Nothing has been changed yet at this point, so a failed read leaves the window as it was. A
    // type that is merely absent from the table goes on with tipo empty.
    if (!p([&] { tipo = ligacao::LeTipoLigacao(req, codigo); }))
        return;
    if (tipo)
        AtualizaTipo_Ligacao(tipo->codigo, false);
    // Goes backwards so that a removal does not shift the lines still to be visited. The count is
    // tested again inside because each call rewrites the list and may leave it shorter than the
    // index.
    for (int i = LstServicos_e_Materiais->count() - 1; i >= 0; --i) {
        if (i >= LstServicos_e_Materiais->count())
            continue;
        const QString texto = LstServicos_e_Materiais->item(i)->text();
        // The last three characters of a budget line hold the type code; a line ending in "012"
        // belongs to type 12.
        if (fixo::ValorNumerico(texto.right(3)) != codigo)
            continue;
        AjustaExibe_Orcamento(u("Exclusão"), fixo::ValorNumerico(texto.mid(63, 4)), ligacao::QtdeLinhaOrcamento(texto),
                              {}, true, false, {}, 0);
    }
    // takeItem gives up ownership, so the item has to be deleted here. Its text was read above
    // because the pointer is useless afterwards.
    delete LstTipo_de_ligacao->takeItem(LstTipo_de_ligacao->row(item));
    const QStringList restantes = textosDaLista(LstTipo_de_ligacao);
    // Type "2" counts as water and sewage together and clears both flags. They can be cleared
    // without looking at the other types because CmdAdicionar_Click refuses a second type of a
    // nature already present.
    if (tipo) {
        if (tipo->tipo == "A" || tipo->tipo == "2")
            OrcTipoLigAgua = false;
        if (tipo->tipo == "E" || tipo->tipo == "2")
            OrcTipoLigEsgoto = false;
    } else {
        // A type deleted since it was listed: the flags follow what is left.
        p([&] {
            const ligacao::Naturezas n = ligacao::NaturezasListadas(req, restantes);
            OrcTipoLigAgua = n.agua;
            OrcTipoLigEsgoto = n.esgoto;
        });
    }
    // The flag holds only while a single type is listed, so it is dropped first and read again for
    // the one that is left. With none or several left, or after a failed read, it stays false.
    vTipoLigacaoAguaEsgoto = false;
    if (restantes.size() == 1)
        p([&] {
            vTipoLigacaoAguaEsgoto = ligacao::AguaEsgotoAtivo(req, ligacao::LeLinhaTipoLigacao(restantes[0]).codigo);
        });
    // With no types left the budget is emptied from the top, reading item 0 anew on each pass.
    // Comparing the counts stops the loop when a call removes nothing; otherwise it would never
    // end.
    while (restantes.isEmpty() && LstServicos_e_Materiais->count() > 0) {
        const int antes = LstServicos_e_Materiais->count();
        const QString texto = LstServicos_e_Materiais->item(0)->text();
        AjustaExibe_Orcamento(u("Exclusão"), fixo::ValorNumerico(texto.mid(63, 4)), ligacao::QtdeLinhaOrcamento(texto),
                              {}, true, false, {}, 0);
        if (LstServicos_e_Materiais->count() == antes)
            break; // a charged line stays
    }
}

// FrmPedidoLigacao_AdicionarLigacao.

FrmPedidoLigacao_AdicionarLigacao *FrmPedidoLigacao_AdicionarLigacao::aberta()
{
    // A dialog closed waits for its deletion hidden.
    return gAdicionarLigacao && gAdicionarLigacao->isVisible() ? gAdicionarLigacao.data() : nullptr;
}

void FrmPedidoLigacao_AdicionarLigacao::fecha() { fechaDialogo(gAdicionarLigacao); }

// Opens a fresh dialog after closing an earlier one, so there is one at a time. The order matters:
// fecha must run while the pointer still refers to the old dialog, and the closing rule needs the
// frame that showing provides.
FrmPedidoLigacao_AdicionarLigacao *FrmPedidoLigacao_AdicionarLigacao::Abre(FrmPedidoLigacao *janela)
{
    fecha();
    auto *d = new FrmPedidoLigacao_AdicionarLigacao(janela);
    gAdicionarLigacao = d;
    d->Enche_lista();
    mostraJanela(d);
    fechaAoSairDaJanela(d);
    d->LstTipo_ligacao->setFocus();
    return d;
}

FrmPedidoLigacao_AdicionarLigacao::FrmPedidoLigacao_AdicionarLigacao(FrmPedidoLigacao *janela) : janela_(janela)
{
    setObjectName("FrmPedidoLigacao_AdicionarLigacao");
    // Closing the dialog also frees it, and gAdicionarLigacao then becomes null without further
    // code.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Adicionar tipo de ligação"));
    LstTipo_ligacao = new QListWidget(this);
    LstTipo_ligacao->setObjectName("LstTipo_ligacao");
    LblDataExpiracao = new QLabel(u("Data de expiração:"), this);
    LblDataExpiracao->setObjectName("LblDataExpiracao");
    MskDataExpiracao = new QLineEdit(this);
    MskDataExpiracao->setObjectName("MskDataExpiracao");
    // With this mask an untouched field reads as "//", so the slashes are removed before testing
    // for empty. Text can be set as bare digits: "05032030" shows as 05/03/2030.
    MskDataExpiracao->setInputMask("99/99/9999;_");
    CmdAdicionar = new QPushButton("&Adicionar", this);
    CmdAdicionar->setObjectName("CmdAdicionar");
    CmdSair = new QPushButton("Sai&r", this);
    CmdSair->setObjectName("CmdSair");
    auto *painel = new QVBoxLayout;
    painel->addWidget(new QLabel(u("Tipos de ligação"), this));
    painel->addWidget(LstTipo_ligacao, 1);
    auto *expira = new QHBoxLayout;
    expira->addWidget(LblDataExpiracao);
    expira->addWidget(MskDataExpiracao);
    painel->addLayout(expira);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAdicionar);
    botoes->addWidget(CmdSair);
    auto *raiz = new QVBoxLayout(this);
    raiz->addLayout(painel, 1);
    raiz->addLayout(botoes);
    resize(520, 260);
    connect(CmdAdicionar, &QPushButton::clicked, this, &FrmPedidoLigacao_AdicionarLigacao::CmdAdicionar_Click);
    connect(CmdSair, &QPushButton::clicked, this, [] { fecha(); });
    // Arrows move the pick as the mouse does.
    connect(LstTipo_ligacao, &QListWidget::currentRowChanged, this,
            &FrmPedidoLigacao_AdicionarLigacao::LstTipo_ligacao_Click);
    connect(LstTipo_ligacao, &QListWidget::itemDoubleClicked, this,
            &FrmPedidoLigacao_AdicionarLigacao::LstTipo_ligacao_DblClick);
    // The filter sees the key before the field does, which lets Enter add the type.
    MskDataExpiracao->installEventFilter(this);
}

// Shows or hides the label and field together and gives the freed height to the list. At 15 twips
// a pixel, 2370 gives 158 and 2790 gives 186.
void FrmPedidoLigacao_AdicionarLigacao::mostraExpiracao(bool mostra)
{
    LblDataExpiracao->setVisible(mostra);
    MskDataExpiracao->setVisible(mostra);
    // 2790 and 2370 twips.
    LstTipo_ligacao->setMinimumHeight(mostra ? 158 : 186);
}

// Lists the active types, each as one text line from which LeLinhaTipoLigacao later reads the code
// back. No expiry date is put in the line here; CmdAdicionar_Click appends it. The date field
// stays hidden until a type that expires is picked.
void FrmPedidoLigacao_AdicionarLigacao::Enche_lista()
{
    LstTipo_ligacao->clear();
    Protecao p;
    p([&] {
        for (const ligacao::TipoLigacao &t : ligacao::TiposLigacaoAtivos(ConexaoRequerimento())) {
            ligacao::LinhaTipoLigacao l;
            l.descricao = t.descricao;
            l.ligacao = t.ligacao;
            l.desmembramento = t.desmembramento == "S";
            l.codigo = t.codigo;
            LstTipo_ligacao->addItem(ligacao::MontaLinhaTipoLigacao(l));
        }
    });
    mostraExpiracao(false);
}

// Prepares the date field for the picked type. For a type that expires it proposes a date and, if
// the window already lists another expiring type, offers to reuse that date and add the new type
// at once.
void FrmPedidoLigacao_AdicionarLigacao::LstTipo_ligacao_Click()
{
    QListWidgetItem *item = LstTipo_ligacao->currentItem();
    // The signal also comes when the list loses its current row, as on clearing, and then there is
    // no item.
    if (!item)
        return;
    const QString linha = item->text();
    if (!ligacao::Expira(linha)) {
        mostraExpiracao(false);
        return;
    }
    mostraExpiracao(true);
    Protecao p;
    p([&] {
        // The term is counted in days from today: 90 on 01/01/2030 proposes 01/04/2030. If no row
        // is found the field keeps its text.
        const QVariant prazo = ConexaoRequerimento().scalar(
            "SELECT prazo_expiracao FROM tipo_ligacao WHERE cod_tipo_ligacao = ?", {ligacao::LeLinhaTipoLigacao(linha).codigo});
        if (prazo.isValid())
            MskDataExpiracao->setText(QDate::currentDate().addDays(prazo.toInt()).toString("ddMMyyyy"));
    });
    // An earlier pick may have locked the field with a reused date, so it is unlocked before the
    // search below.
    MskDataExpiracao->setEnabled(true);
    if (!janela_ || !janela_->vTelaAbertaPedido)
        return;
    for (int i = 0; i < janela_->LstTipo_de_ligacao->count(); ++i) {
        const QString listada = janela_->LstTipo_de_ligacao->item(i)->text();
        if (!ligacao::Expira(listada))
            continue;
        // Makes the listed type current so that the clerk sees which date the question is about.
        janela_->LstTipo_de_ligacao->setCurrentRow(i);
        caixa::Beep();
        const int r = caixa::MsgBox(u("Atenção...!") + "\r" + u("Já existe uma data de expiração adicionada!") + "\r" +
                                        u("Deseja adicionar outro tipo de ligação com a mesma data de expiração?"),
                                    kSimNaoCancelar, u("Controle de Impressão"));
        // Any answer other than Yes gives up the whole addition and closes the dialog, not just
        // the reuse of the date.
        if (r != caixa::Yes) {
            fecha();
            return;
        }
        // The date comes from the text of the listed line and the field is locked, so the two
        // types share the same date. It still goes through the checks of CmdAdicionar_Click.
        const QDate data = ligacao::LeLinhaTipoLigacao(listada).expiracao;
        MskDataExpiracao->setText(data.toString("ddMMyyyy"));
        MskDataExpiracao->setEnabled(false);
        CmdAdicionar_Click();
        // Only the first expiring type counts, and the addition may have closed the dialog, so the
        // loop must not go on.
        return;
    }
}

// A type without expiry is added straight away; one that expires still needs its date, so the
// focus goes to the field instead.
void FrmPedidoLigacao_AdicionarLigacao::LstTipo_ligacao_DblClick()
{
    QListWidgetItem *item = LstTipo_ligacao->currentItem();
    if (!item)
        return;
    if (!ligacao::Expira(item->text()))
        CmdAdicionar_Click();
    else
        MskDataExpiracao->setFocus();
}

bool FrmPedidoLigacao_AdicionarLigacao::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == MskDataExpiracao && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        QString digitos = MskDataExpiracao->text();
        digitos.remove('/');
        // Enter adds only when something was typed, and the key is consumed. In an empty field it
        // takes its normal course.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !digitos.trimmed().isEmpty()) {
            CmdAdicionar_Click();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

// Checks the pick and its date, marks its nature on the window, appends the line and brings its
// budget. The refusals all come before the line is appended, so a refused type leaves the window's
// list and flags unchanged.
void FrmPedidoLigacao_AdicionarLigacao::CmdAdicionar_Click()
{
    QListWidgetItem *item = LstTipo_ligacao->currentItem();
    auto informa = [](const QString &texto, int estilo, bool beep) {
        if (beep)
            caixa::Beep();
        caixa::MsgBox(texto, estilo, kDadosTipo);
    };
    if (!item || !item->isSelected()) {
        informa(u("Nenhum tipo de ligação indicado. Verifique...!"), caixa::Informacao, true);
        return;
    }
    // The dialog is modeless, so the window may have been deleted in the meantime; the pointer is
    // then null.
    if (!janela_)
        return;
    FrmPedidoLigacao &j = *janela_;
    const QString escolhida = item->text().trimmed();
    for (int i = 0; i < j.LstTipo_de_ligacao->count(); ++i) {
        // Compares whole texts, and makes the line already listed current so that the clerk can
        // see it.
        if (j.LstTipo_de_ligacao->item(i)->text().trimmed() == escolhida) {
            j.LstTipo_de_ligacao->setCurrentRow(i);
            informa(u("Tipo de ligação já adicionado. Verifique...!"), caixa::Informacao, true);
            return;
        }
    }
    const bool expira = ligacao::Expira(escolhida);
    QDate expiracao;
    if (expira) {
        QString digitos = MskDataExpiracao->text();
        digitos.remove('/');
        expiracao = QDate::fromString(MskDataExpiracao->text(), "dd/MM/yyyy");
        // An empty date is also invalid, so it is tested first to get its own message.
        if (digitos.trimmed().isEmpty()) {
            informa(u("Atenção...!") + "\r" + u("A data de expiração para esse tipo de ligação não pode estar vazia!"),
                    caixa::Critico, true);
            return;
        }
        if (!expiracao.isValid()) {
            informa(u("Data inválida...!"), caixa::Critico, true);
            return;
        }
        // Today is refused as well; the earliest date accepted is tomorrow.
        if (expiracao <= QDate::currentDate()) {
            informa(u("Atenção...!") + "\r" + u("A data de expiração deve ser maior que a data atual...!"), caixa::Critico,
                    true);
            return;
        }
    }
    const qint64 codigo = ligacao::LeLinhaTipoLigacao(escolhida).codigo;
    Protecao p;
    db::Connection &req = ConexaoRequerimento();
    std::optional<ligacao::TipoLigacao> tipo;
    if (!p([&] { tipo = ligacao::LeTipoLigacao(req, codigo); }))
        return;
    // The read worked but the type is no longer in the table, which is a different case from the
    // failed read above.
    if (!tipo) {
        informa(u("Erro ao buscar tipo_ligação no Banco de dados."), caixa::Informacao, false);
        return;
    }
    // Keeps one type per nature. With an "A" listed, an "E" is still accepted, but another "A" or
    // a "2" is refused, since "2" takes both places. Other values of tipo pass without touching
    // the flags.
    const QString recusa = u("Operação não permitida!") + "\r";
    if (tipo->tipo == "A") {
        if (j.OrcTipoLigAgua) {
            informa(recusa + u("Ja existe um tipo de ligação 'ÁGUA' Adicionado."), caixa::Informacao, false);
            return;
        }
        j.OrcTipoLigAgua = true;
    } else if (tipo->tipo == "E") {
        if (j.OrcTipoLigEsgoto) {
            informa(recusa + u("Ja existe um tipo de ligação 'ESGOTO' Adicionado."), caixa::Informacao, false);
            return;
        }
        j.OrcTipoLigEsgoto = true;
    } else if (tipo->tipo == "2") {
        if (j.OrcTipoLigAgua || j.OrcTipoLigEsgoto) {
            informa(recusa + u("Ja existe um tipo de ligação 'AGUA E(OU) ESGOTO' Adicionado."), caixa::Informacao, false);
            return;
        }
        j.OrcTipoLigAgua = j.OrcTipoLigEsgoto = true;
    }
    // Pads the text to 65 characters so that the date starts at a fixed column: a text of 50 gets
    // 15 spaces before it. LeLinhaTipoLigacao reads the date back from the line.
    j.LstTipo_de_ligacao->addItem(expira ? escolhida.leftJustified(65) + expiracao.toString("dd/MM/yyyy") : escolhida);
    bool aguaEsgoto = false;
    p([&] { aguaEsgoto = ligacao::AguaEsgotoAtivo(req, codigo); });
    // Has to be set before AtualizaTipo_Ligacao, which passes the flag to TipoPorRegra to choose
    // the type of each line.
    if (aguaEsgoto)
        j.vTipoLigacaoAguaEsgoto = true;
    j.AtualizaTipo_Ligacao(codigo, true);
    // The focus went back to the window: the dialog is done.
    fecha();
}

// FrmPedidoLigacao_RelacionaServicoLigacao.

FrmPedidoLigacao_RelacionaServicoLigacao *FrmPedidoLigacao_RelacionaServicoLigacao::aberta()
{
    return gRelacionaLigacao && gRelacionaLigacao->isVisible() ? gRelacionaLigacao.data() : nullptr;
}

void FrmPedidoLigacao_RelacionaServicoLigacao::fecha() { fechaDialogo(gRelacionaLigacao); }

// Opens the dialog for one service already entered in the values pop-up. The fields are filled
// before Form_Load, which shows vServico; the quantity and value just wait for cmdAtualizar_Click.
FrmPedidoLigacao_RelacionaServicoLigacao *FrmPedidoLigacao_RelacionaServicoLigacao::Abre(FrmPedidoLigacao *janela,
                                                                                       const QString &servico,
                                                                                       qint64 codigo, db::Dinheiro qtde,
                                                                                       db::Dinheiro valor)
{
    fecha();
    auto *d = new FrmPedidoLigacao_RelacionaServicoLigacao(janela);
    gRelacionaLigacao = d;
    d->vServico = servico;
    // Held in 16 bits; the four characters a budget line reserves for the service code stay well
    // within that.
    d->vvCod_Servico = qint16(codigo);
    d->vvQtde = qtde;
    d->vvValor_Alterado = valor;
    d->Form_Load();
    mostraJanela(d);
    fechaAoSairDaJanela(d);
    d->CmbTipoLigacao->setFocus();
    return d;
}

FrmPedidoLigacao_RelacionaServicoLigacao::FrmPedidoLigacao_RelacionaServicoLigacao(FrmPedidoLigacao *janela)
    : janela_(janela)
{
    setObjectName("FrmPedidoLigacao_RelacionaServicoLigacao");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Relacionar serviço com tipo de ligação"));
    txtServicoLancado = new QLineEdit(this);
    txtServicoLancado->setObjectName("txtServicoLancado");
    txtServicoLancado->setReadOnly(true);
    CmbTipoLigacao = new QComboBox(this);
    CmbTipoLigacao->setObjectName("CmbTipoLigacao");
    cmdAtualizar = new QPushButton("&Atualizar", this);
    cmdAtualizar->setObjectName("cmdAtualizar");
    auto *raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(u("Relacione o serviço lançado com o tipo de ligação ao qual pertence:"), this));
    raiz->addWidget(new QLabel(u("Serviço:"), this));
    raiz->addWidget(txtServicoLancado);
    raiz->addWidget(new QLabel(u("Tipo de ligação:"), this));
    raiz->addWidget(CmbTipoLigacao);
    raiz->addWidget(cmdAtualizar, 0, Qt::AlignRight);
    resize(520, 200);
    connect(cmdAtualizar, &QPushButton::clicked, this, &FrmPedidoLigacao_RelacionaServicoLigacao::cmdAtualizar_Click);
}

// Fills the combo with the window's types that may still receive a service: active, not of type
// "2", and not yet charged for this request.
void FrmPedidoLigacao_RelacionaServicoLigacao::Form_Load()
{
    txtServicoLancado->setText(vServico.trimmed());
    CmbTipoLigacao->clear();
    if (!janela_)
        return;
    // Zero stands for a request without a number, for which the charge test is skipped.
    qint32 numero = 0;
    QString dataRef;
    if (!janela_->TxtNum_Requerimento->text().trimmed().isEmpty())
        ligacao::LeNumeroMostrado(janela_->TxtNum_Requerimento->text(), numero, dataRef);
    Protecao p;
    p([&] {
        db::Connection &req = ConexaoRequerimento();
        for (const QString &linha : textosDaLista(janela_->LstTipo_de_ligacao)) {
            // By the code the line carries: its description is cut to 30.
            const qint64 codigo = ligacao::LeLinhaTipoLigacao(linha).codigo;
            const bool ofertado = req.scalar("SELECT 1 FROM tipo_ligacao WHERE Situacao = 'A' AND tipo <> '2' AND "
                                             "cod_tipo_ligacao = ?",
                                             {codigo})
                                      .isValid();
            if (!ofertado || (numero > 0 && ligacao::OrcamentoCobrado(req, numero, dataRef, codigo, true)))
                continue;
            // The code travels as item data, so the confirmation need not read it from the text.
            CmbTipoLigacao->addItem(linha.trimmed(), codigo);
        }
    });
    // Qt selects the first item added to an empty combo. Clearing that makes the clerk choose, and
    // cmdAtualizar_Click refuses an index below zero.
    CmbTipoLigacao->setCurrentIndex(-1);
}

// Enters the service in the budget under the chosen type, then closes the values pop-up if it is
// open, and finally this dialog.
void FrmPedidoLigacao_RelacionaServicoLigacao::cmdAtualizar_Click()
{
    if (txtServicoLancado->text().trimmed().isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum serviço selecionado. Verifique..!"), caixa::Exclamacao, kDadosTipo);
        return;
    }
    if (CmbTipoLigacao->currentIndex() < 0) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum tipo de ligação foi selecionado. Verifique..!"), caixa::Exclamacao, kDadosTipo);
        CmbTipoLigacao->setFocus();
        return;
    }
    const qint64 codigo = CmbTipoLigacao->currentData().toLongLong();
    // If the window is gone there is no budget to change, and only the closing below remains.
    if (janela_)
        janela_->AjustaExibe_Orcamento(u("Inclusão"), vvCod_Servico, vvQtde, {}, true, false, vvValor_Alterado, codigo);
    if (FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta()) {
        v->TxtValor->setEnabled(false);
        v->fecharTela();
    }
    fecha();
}

} // namespace rq
