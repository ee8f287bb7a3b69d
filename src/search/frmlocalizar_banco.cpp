/*
 * Lists the bank agencies of the accounts database and hands the picked one to the register window
 * that opened it. Abre() unloads an open picker, builds a new one, whose constructor loads the
 * list, and shows it; Exibir, Cancelar or the activation of another window then end in
 * descarrega(). The register is reached only through the object names of its children and the
 * names of its invokable methods, behind a pointer that turns null when the register is destroyed.
 */
#include "search/frmlocalizar_banco.h"
#include "search/combosimples.h"
#include "search/linhas.h"

#include "common/erros.h"
#include "common/janelas.h"
#include "common/estado/estado.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq {

using namespace search;

namespace {
// A QPointer, so it also turns null when the picker is deleted without passing through
// descarrega(), as WA_DeleteOnClose allows.
QPointer<frmlocalizar_Banco> gAberto;
}

frmlocalizar_Banco *frmlocalizar_Banco::aberto() { return gAberto; }

frmlocalizar_Banco *frmlocalizar_Banco::Abre(QWidget *cadastro)
{
    if (gAberto)
        gAberto->descarrega();
    auto *p = new frmlocalizar_Banco(cadastro);
    gAberto = p;
    mostraJanela(p);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()))
        // Leaving the picker for another window of the system cancels it.
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, p, [p, sub](QMdiSubWindow *ativa) {
            // A null window means that no subwindow is active, which does not cancel the picker.
            if (ativa && ativa != sub)
                p->Form_Deactivate();
        });
    p->cmbBancoAgencia->setFocus();
    return p;
}

frmlocalizar_Banco::frmlocalizar_Banco(QWidget *cadastro) : cadastro_(cadastro)
{
    setObjectName("frmlocalizar_Banco");
    setWindowTitle(QString::fromUtf8(" Localizar agências bancárias"));
    setAttribute(Qt::WA_DeleteOnClose);
    cmbBancoAgencia = new ComboSimples("cmbBancoAgencia");
    auto *rotulo = new QLabel(QString::fromUtf8("&Clique no banco/agência desejado, e em seguida, em 'Exibir' :"), this);
    rotulo->setBuddy(cmbBancoAgencia);
    cmdexibir = new QPushButton("&Exibir", this);
    cmdexibir->setObjectName("cmdexibir");
    cmdcancelar = new QPushButton("&Cancelar", this);
    cmdcancelar->setObjectName("cmdcancelar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdexibir);
    botoes->addWidget(cmdcancelar);
    auto *l = new QVBoxLayout(this);
    l->addWidget(rotulo);
    l->addWidget(cmbBancoAgencia, 1);
    l->addLayout(botoes);
    resize(520, 320);
    connect(cmdexibir, &QPushButton::clicked, this, &frmlocalizar_Banco::cmdexibir_Click);
    connect(cmdcancelar, &QPushButton::clicked, this, &frmlocalizar_Banco::cmdCancelar_Click);
    connect(cmbBancoAgencia, &ComboSimples::duploClique, this, [this] {
        cmdexibir->setFocus();
        cmdexibir->click();
    });
    Form_Load();
}

void frmlocalizar_Banco::Form_Load()
{
    cmbBancoAgencia->clear();
    db::Rows bancos;
    Protecao p;
    // A failed read leaves the list empty and the window still opens.
    if (!p([&] { bancos = estado().Conexao_Contas->query("SELECT cod_banco, cod_agencia, nome_banco, nome_agencia FROM banco"); }))
        return;
    for (const db::Row &b : bancos)
        cmbBancoAgencia->addItem(LinhaBanco(b));
}

void frmlocalizar_Banco::focaNoCadastro(const char *nome)
{
    if (!cadastro_)
        return;
    if (auto *w = cadastro_->findChild<QWidget *>(nome))
        w->setFocus();
}

void frmlocalizar_Banco::cmdexibir_Click()
{
    const QString t = cmbBancoAgencia->text();
    QLineEdit *banco = cadastro_ ? cadastro_->findChild<QLineEdit *>("txtcod_banco") : nullptr;
    QLineEdit *agencia = cadastro_ ? cadastro_->findChild<QLineEdit *>("txtcod_agencia") : nullptr;
    // The text needs three numeric characters from position 1 and four from position 5: "001-1234"
    // gives bank 001 and agency 1234. The size checks turn down a short text such as "12", which
    // is numeric but incomplete.
    if (!t.trimmed().isEmpty() && Numerico(Pedaco(t, 1, 3)) && Pedaco(t, 1, 3).size() == 3 &&
        Numerico(Pedaco(t, 5, 4)) && Pedaco(t, 5, 4).size() == 4) {
        if (banco && agencia) {
            banco->setText(Pedaco(t, 1, 3));
            agencia->setText(Pedaco(t, 5, 4));
            focaNoCadastro("txtnome_banco");
            // The direct call runs at once, so both boxes must be filled before it.
            QMetaObject::invokeMethod(cadastro_, "Ve_se_existe", Qt::DirectConnection);
        }
    } else {
        focaNoCadastro("txtcod_banco");
        if (cadastro_)
            QMetaObject::invokeMethod(cadastro_, "Limpar_Variaveis", Qt::DirectConnection);
    }
    descarrega();
}

void frmlocalizar_Banco::cmdCancelar_Click()
{
    // Unloading first sets fechando_, so moving the focus to the register afterwards cannot cancel
    // a second time.
    descarrega();
    focaNoCadastro("txtcod_banco");
}

void frmlocalizar_Banco::Form_Deactivate()
{
    if (fechando_)
        return;
    cmdcancelar->setFocus();
    cmdcancelar->click();
}

void frmlocalizar_Banco::changeEvent(QEvent *e)
{
    // Covers a picker shown as a window of its own; inside an MDI area the subWindowActivated
    // connection does this work.
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible() && !isActiveWindow())
        Form_Deactivate();
    QWidget::changeEvent(e);
}

void frmlocalizar_Banco::descarrega()
{
    if (fechando_)
        return;
    // Set before hiding, because hiding can activate another window and so lead back here through
    // Form_Deactivate().
    fechando_ = true;
    if (gAberto == this)
        gAberto = nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->hide();
        // The subwindow owns the picker as its child and takes it along. Deletion waits for the
        // event loop, since this can run inside a click of the picker's own button.
        sub->deleteLater();
    } else {
        hide();
        deleteLater();
    }
}

} // namespace rq
