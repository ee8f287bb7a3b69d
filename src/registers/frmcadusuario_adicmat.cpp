/*
 * Shows the descriptions of one material type in a list and lets the user add, change or delete
 * them through the materiais functions. A button handler reads the selection or asks for a text,
 * runs its database call inside a Protecao block, and reloads the list when the call succeeds.
 * Closing by Sair or by loss of activation ends in closeEvent, which rebuilds the caller's combos
 * before the window goes. The flag fechando_ is shared by those paths, so that one closing does
 * not start another.
 */
#include "registers/frmcadusuario_adicmat.h"
#include "registers/materiais.h"

#include "common/caixa.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "registers/janela_suspensa.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

namespace rq::registers {

namespace {

const QString kTituloMateriais = "Controle de Dados";

QPushButton *botaoMaterial(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(true);
    return b;
}

// Throws instead of returning a null or closed connection, so it has to be called inside a
// Protecao block, as the handlers below do. The connection stays owned by the process state.
db::Connection &contasMateriais()
{
    auto &c = estado().Conexao_Contas;
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

void avisaMaterial(const QString &texto, caixa::Estilo estilo)
{
    caixa::Beep();
    caixa::MsgBox(texto, estilo, kTituloMateriais);
}

} // namespace

Frmcadusuario_AdicMat *Frmcadusuario_AdicMat::Abre(int tipo, int sysContas, QWidget *chamador)
{
    // The window deletes itself on closing (WA_DeleteOnClose), so the returned pointer must not be
    // used after that.
    auto *j = new Frmcadusuario_AdicMat(tipo, sysContas, chamador);
    mostraJanelaSuspensa(j, [j] { j->Form_Deactivate(); });
    return j;
}

Frmcadusuario_AdicMat::Frmcadusuario_AdicMat(int tipo, int sysContas, QWidget *chamador)
    : vTipo(tipo), vSysContas(sysContas), chamador_(chamador)
{
    setObjectName("Frmcadusuario_AdicMat");
    setAttribute(Qt::WA_DeleteOnClose);
    // A type that materiais does not know gets the general title instead of failing.
    const auto t = materiais::tipo(vTipo);
    setWindowTitle(t ? t->titulo : QString("Cadastro de materiais da rede/ramal"));

    auto *grade = new QGridLayout(this);
    auto *rotulo = new QLabel(QString::fromUtf8("Descrição:"), this);
    LstDescricao = new QListWidget(this);
    LstDescricao->setObjectName("LstDescricao");
    // The style hint makes Qt pick another typewriter font where Courier New is not installed.
    QFont fixa("Courier New");
    fixa.setStyleHint(QFont::TypeWriter);
    LstDescricao->setFont(fixa);
    rotulo->setBuddy(LstDescricao);
    grade->addWidget(rotulo, 0, 0);
    // The list spans rows 1 to 4, the same four rows the buttons take from linha = 1 on.
    grade->addWidget(LstDescricao, 1, 0, 4, 1);
    CmdInserir = botaoMaterial(this, "CmdInserir", "I&nserir");
    CmdAlterar = botaoMaterial(this, "CmdAlterar", "&Alterar");
    CmdExcluir = botaoMaterial(this, "CmdExcluir", "&Excluir");
    CmdSair = botaoMaterial(this, "CmdSair", "Sai&r");
    int linha = 1;
    for (QPushButton *b : {CmdInserir, CmdAlterar, CmdExcluir, CmdSair})
        grade->addWidget(b, linha++, 1);
    connect(CmdInserir, &QPushButton::clicked, this, &Frmcadusuario_AdicMat::CmdInserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &Frmcadusuario_AdicMat::CmdAlterar_Click);
    connect(CmdExcluir, &QPushButton::clicked, this, &Frmcadusuario_AdicMat::CmdExcluir_Click);
    connect(CmdSair, &QPushButton::clicked, this, &Frmcadusuario_AdicMat::CmdSair_Click);
    AtualizaCombo();
}

// The list is emptied before the query, so a failed read leaves it blank rather than showing old
// descriptions.
void Frmcadusuario_AdicMat::AtualizaCombo()
{
    LstDescricao->clear();
    Protecao p;
    p([&] { LstDescricao->addItems(materiais::descricoes(contasMateriais(), vTipo)); });
}

QString Frmcadusuario_AdicMat::selecionada() const
{
    // In a QListWidget the current item can be unselected, for instance when the list merely gains
    // focus, so both conditions are needed before a row counts as chosen.
    const QListWidgetItem *i = LstDescricao->currentItem();
    return i && i->isSelected() ? i->text() : QString();
}

void Frmcadusuario_AdicMat::CmdInserir_Click()
{
    const QString resposta = caixa::InputBox(QString::fromUtf8("Informe a descrição:"), QString::fromUtf8("Inclusão"));
    if (resposta.trimmed().isEmpty())
        return;
    // The trimming above serves only the blank test; insere receives the text exactly as typed.
    Protecao p;
    p([&] {
        if (materiais::insere(contasMateriais(), vTipo, resposta) == materiais::Resultado::Existente)
            return avisaMaterial(QString::fromUtf8("Descrição já existente. Verifique...!"), caixa::Informacao);
        AtualizaCombo();
    });
}

void Frmcadusuario_AdicMat::CmdAlterar_Click()
{
    const QString atual = selecionada();
    const QString resposta =
        caixa::InputBox(QString::fromUtf8("Informe a descrição:"), QString::fromUtf8("Alteração"), atual);
    if (resposta.trimmed().isEmpty())
        return;
    Protecao p;
    p([&] {
        // With no row selected, altera is not called and the user gets the same message as for a
        // description that no longer exists.
        const auto r = atual.isEmpty() ? materiais::Resultado::NaoCadastrada
                                       : materiais::altera(contasMateriais(), vTipo, atual, resposta);
        if (r == materiais::Resultado::NaoCadastrada)
            return avisaMaterial(QString::fromUtf8("Descrição não cadastrada. Verifique...!"), caixa::Informacao);
        if (r == materiais::Resultado::Existente)
            return avisaMaterial(QString::fromUtf8("Descrição já existente. Verifique...!"), caixa::Informacao);
        AtualizaCombo();
    });
}

void Frmcadusuario_AdicMat::CmdExcluir_Click()
{
    const QString atual = selecionada();
    if (atual.isEmpty())
        return;
    Protecao p;
    p([&] {
        const auto r = materiais::exclui(contasMateriais(), vTipo, atual);
        if (r == materiais::Resultado::NaoCadastrada)
            return avisaMaterial(QString::fromUtf8("Descrição não cadastrada. Verifique...!"), caixa::Informacao);
        if (r == materiais::Resultado::EmUso)
            return avisaMaterial(
                QString::fromUtf8("Este registro não pode ser excluído pois esta sendo utilizado pelo sistema."),
                caixa::Critico);
        AtualizaCombo();
    });
}

void Frmcadusuario_AdicMat::CmdSair_Click()
{
    // Inside an MDI area the subwindow has to be closed; it closes this widget in turn, so
    // closeEvent still runs.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void Frmcadusuario_AdicMat::Form_Deactivate()
{
    // Closing takes the activation away, which would lead back here and close a second time.
    if (!fechando_)
        CmdSair_Click();
}

void Frmcadusuario_AdicMat::changeEvent(QEvent *e)
{
    // Covers the window only when it has no parent; with one, deactivation arrives through the
    // callback given in Abre.
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible() && !isActiveWindow())
        Form_Deactivate();
    QWidget::changeEvent(e);
}

void Frmcadusuario_AdicMat::closeEvent(QCloseEvent *e)
{
    if (!fechando_) {
        // Set before the refill, so that a message box taking the activation meanwhile cannot
        // start another close.
        fechando_ = true;
        atualizaChamador();
    }
    QWidget::closeEvent(e);
}

void Frmcadusuario_AdicMat::atualizaChamador()
{
    if (!chamador_ || (vSysContas != 1 && vSysContas != 2))
        return;
    // The rows are read once, before a combo is touched: if the query fails, the caller keeps its
    // lists as they were.
    QVector<materiais::Material> linhas;
    Protecao p;
    if (!p([&] { linhas = materiais::todos(contasMateriais()); }))
        return;
    for (const materiais::Tipo &t : materiais::tipos()) {
        auto *cx = chamador_->findChild<QComboBox *>(t.combo);
        if (!cx)
            continue;
        // Must be read before clear(), which drops the current text.
        const QString lembrado = cx->currentText();
        cx->clear();
        for (const materiais::Material &m : linhas)
            if (m.tipo == t.tipo)
                cx->addItem(EntradaMaterial(m.descricao, m.codigo), m.codigo);
        // Only an entry of exactly the text shown before is chosen again.
        const int i = lembrado.trimmed().isEmpty() ? -1 : cx->findText(lembrado);
        // Qt selects the first entry added to an empty combo, so -1 is set explicitly when the old
        // text was blank or is gone, for example after being renamed here.
        cx->setCurrentIndex(i);
        if (i < 0 && cx->isEditable())
            cx->setEditText(QString());
    }
}

} // namespace rq::registers
