/*
 * Builds an option menu from the rows a derived class passes in and runs the action of the checked
 * one. Row i of tabela_ belongs to entry i of opcoes and of paineis, and confirming relies on that
 * match. Both the panels and the radio buttons lead to the same checked state, which is read only
 * when Ok is pressed.
 */
#include "support/menu/menu_suporte.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "support/convencoes.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rq::suporte {

void PainelOpcao::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    emit clicado();
}

void AbrePorNome(const QString &nome)
{
    if (!executaAcao(nome))
        mostraStatus(QString::fromUtf8("Esta opção ainda não está disponível: ") + nome);
}

MenuSuporte::MenuSuporte(const QString &nome, const QString &legenda, const QString &moldura, QVector<Opcao> tabela)
    : tabela_(std::move(tabela))
{
    setObjectName(nome);
    setWindowTitle(legenda);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *quadro = new QGroupBox(moldura, this);
    auto *grade = new QGridLayout(quadro);
    for (int i = 0; i < tabela_.size(); ++i) {
        const Opcao &o = tabela_[i];
        // Radio buttons with the same parent exclude each other, so checking one clears the rest.
        auto *b = new QRadioButton(quadro);
        b->setObjectName(o.nome);
        opcoes.append(b);
        grade->addWidget(b, i, 0);
        PainelOpcao *p = nullptr;
        if (o.painel) {
            p = new PainelOpcao(o.legenda, quadro);
            p->setObjectName(o.painel);
            p->setFrameShape(QFrame::Panel);
            if (o.painelSeleciona)
                connect(p, &PainelOpcao::clicado, b, [b] {
                    // setChecked would work on a disabled button too, so without this test a click
                    // on the panel could choose an option that is switched off.
                    if (b->isEnabled())
                        b->setChecked(true);
                });
            grade->addWidget(p, i, 1);
        } else {
            b->setText(o.legenda);
        }
        // Appended even when null, to keep the indexes of the lists in step.
        paineis.append(p);
    }
    CmdOk = new QPushButton("&Ok", this);
    CmdOk->setObjectName("CmdOk");
    CmdFinalizar = new QPushButton("Sai&r", this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdOk);
    botoes->addWidget(CmdFinalizar);
    auto *l = new QVBoxLayout(this);
    l->addWidget(quadro);
    l->addLayout(botoes);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdFinalizar, &QPushButton::clicked, this, &MenuSuporte::CmdFinalizar_Click);
}

QRadioButton *MenuSuporte::opcao(const QString &nome) const
{
    for (QRadioButton *b : opcoes)
        if (b->objectName() == nome)
            return b;
    return nullptr;
}

bool MenuSuporte::CmdOk_Click()
{
    for (int i = 0; i < opcoes.size(); ++i) {
        if (!opcoes[i]->isChecked())
            continue;
        // Runs before close(), while the menu and its table still exist; closing marks the window
        // for deletion.
        tabela_[i].abre();
        close();
        return true;
    }
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("É necessário indicar uma das opções. Verifique...!"), caixa::Informacao,
                  "Controle de dados");
    return false;
}

void MenuSuporte::CmdFinalizar_Click() { close(); }

void MenuSuporte::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Placed on showing, not in the constructor, because the centring needs the window's size and
    // its parent frame.
    PosicionaFerramenta(this);
}

void MenuSuporte::closeEvent(QCloseEvent *e)
{
    // Sits here rather than in the button's slot, so the beep sounds however the menu is closed,
    // also after Ok.
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::suporte
