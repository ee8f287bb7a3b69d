/*
 * Builds the seal pop-up's controls on a three-column grid, the fields in rows 0 to 5 and the two
 * action buttons in row 6, and stores them in the members the window works with.
 */
#include "orders/closing/frmos_baixa_adicional_form.h"

#include "common/limites.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rq {

void FrmOS_Baixa_Adicional_Form::monta(QWidget *janela)
{
    auto *g = new QGridLayout(janela);
    // Makes a labelled box in the given row. It spans columns 1 and 2, so it ends level with row
    // 2, where the combo box and the + button share them. The layout belongs to the window and
    // gives it the widgets as children, so none is deleted by hand.
    auto caixa = [&](const char *nome, const QString &rotulo, int linha) {
        auto *w = new QLineEdit;
        w->setObjectName(nome);
        g->addWidget(new QLabel(rotulo), linha, 0);
        g->addWidget(w, linha, 1, 1, 2);
        return w;
    };
    MskNum_OS_lacre = caixa("MskNum_OS_lacre", u("Num O.S:"), 0);
    MskNum_OS_lacre->setReadOnly(true);
    TxtNumLacreOS = caixa("TxtNumLacreOS", u("Num Lacre:"), 1);
    limitaPelaColuna(TxtNumLacreOS, schema::Banco::Contas, "LACRE", "num_lacre", u("Num Lacre"));
    CmbTipoLacreOS = new QComboBox;
    CmbTipoLacreOS->setObjectName("CmbTipoLacreOS");
    g->addWidget(new QLabel(u("Tipo de Lacre:")), 2, 0);
    g->addWidget(CmbTipoLacreOS, 2, 1);
    BtnAdicionarLacre = new QPushButton("+");
    BtnAdicionarLacre->setObjectName("BtnAdicionarLacre");
    BtnAdicionarLacre->setToolTip(u("Adicionar novo Lacre"));
    g->addWidget(BtnAdicionarLacre, 2, 2);
    txtObsViolacaoLacre = caixa("txtObsViolacaoLacre", u("Obs. Violação:"), 3);
    limitaPelaColuna(txtObsViolacaoLacre, schema::Banco::Contas, "LACRE", "obs_violacao", u("Obs. Violação"));
    MskDataInstalacaoLacre = caixa("MskDataInstalacaoLacre", u("Data Instalação:"), 4);
    MskDataViolacaoLacre = caixa("MskDataViolacaoLacre", u("Data Violação:"), 5);
    for (QLineEdit *d : {MskDataInstalacaoLacre, MskDataViolacaoLacre}) {
        // The slashes belong to the mask, so an empty box reads as "//" and not as an empty
        // string; the date check receives it in that form.
        d->setInputMask("99/99/9999");
        d->setText({});
    }
    CmdGravarLacreOS = new QPushButton(u("Gravar"));
    CmdGravarLacreOS->setObjectName("CmdGravarLacreOS");
    CmdSairLacreOS = new QPushButton(u("Sair"));
    CmdSairLacreOS->setObjectName("CmdSairLacreOS");
    g->addWidget(CmdGravarLacreOS, 6, 1);
    g->addWidget(CmdSairLacreOS, 6, 2);
}

} // namespace rq
