/*
 * Takes a number of slips and their total value off the cover of a batch already entered, so that
 * they can be entered again in another batch. The value box is checked and rewritten on leaving,
 * but the update reads the boxes afresh and repeats the checks before any database work. It then
 * confirms the bank and agency and calls AtualizaCapaLote, all on the accounts connection, and
 * turns the result into a message.
 */
#include "support/batch/frmsuportetecnico06.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/valor_caixa.h"
#include "support/batch/caixas_lote.h"
#include "support/batch/capa_lote.h"
#include "support/convencoes.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTitulo06 = "Controle de Dados";

// Serves for the success message too; the style passed in is what sets a refusal apart from plain
// information.
void recusa06(const char *texto, int estilo)
{
    caixa::Beep();
    caixa::MsgBox(u(texto), estilo, kTitulo06);
}

} // namespace

FrmSuporteTecnico06::FrmSuporteTecnico06()
{
    setObjectName("FrmSuporteTecnico06");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Ajustar lote"));
    SSPanel1 = new QLabel(u("Obs: informar o lote em que foi baixado as guias e a qtde/valor das guias do "
                            "requerimento. Ao atualizar entrar no sistema e fazer o lançamento das guias em um novo "
                            "lote"),
                          this);
    SSPanel1->setObjectName("SSPanel1");
    SSPanel1->setWordWrap(true);
    static const char *const nomes[4] = {"MskDt_pagto_Atual", "MskCod_Banco_Atual", "MskCod_Agencia_Atual",
                                         "MskLote_atual"};
    // Only carries the pointers out of QuadroLote; the boxes themselves belong to the frame.
    CaixasLote l;
    SSFrame1 = QuadroLote(this, u("Lote lançado"), "SSFrame1", nomes, l);
    MskDt_pagto_Atual = l.data;
    MskCod_Banco_Atual = l.banco;
    MskCod_Agencia_Atual = l.agencia;
    MskLote_atual = l.lote;
    MskQtdeGuias = new QLineEdit(SSFrame1);
    MskQtdeGuias->setObjectName("MskQtdeGuias");
    InstalaCampo(MskQtdeGuias, Campo::Quantidade);
    TxtValorGuias = new QLineEdit(SSFrame1);
    TxtValorGuias->setObjectName("TxtValorGuias");
    // The limit is tied to the column that stores the cover's value, so a change of column here
    // must follow the one AtualizaCapaLote writes.
    limitaValorBr(TxtValorGuias, schema::Banco::Contas, "capa_lote", "Valor_lote", "Valor total das guias");
    // Relies on QuadroLote giving the frame a QGridLayout that uses rows 0 to 2; the two extra
    // boxes take rows 3 and 4. With another kind of layout the cast would give null, and a new row
    // there would collide with these.
    auto *g = qobject_cast<QGridLayout *>(SSFrame1->layout());
    g->addWidget(new QLabel("Qtde guias:", SSFrame1), 3, 0);
    g->addWidget(MskQtdeGuias, 3, 1);
    g->addWidget(new QLabel("Valor total das guias", SSFrame1), 4, 0);
    g->addWidget(TxtValorGuias, 4, 1, 1, 3);
    CmdAtualizar = new QPushButton(u("A&tualizar"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addWidget(SSPanel1);
    v->addWidget(SSFrame1);
    v->addLayout(botoes);
    // editingFinished also comes when Enter is pressed, so the check is not limited to leaving the
    // box.
    connect(TxtValorGuias, &QLineEdit::editingFinished, this, &FrmSuporteTecnico06::TxtValorGuias_LostFocus);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSuporteTecnico06::CmdAtualizar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico06::CmdFinalizar_Click);
}

FrmSuporteTecnico06 *FrmSuporteTecnico06::Abre()
{
    auto *f = new FrmSuporteTecnico06;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico06::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

void FrmSuporteTecnico06::TxtValorGuias_LostFocus()
{
    const QString t = TxtValorGuias->text().trimmed();
    // A blank value passes here, so the clerk can move through the box without a message; the
    // update refuses it later.
    if (t.isEmpty())
        return;
    bool ok = false;
    const db::Dinheiro v = ValorDaCaixa(t, &ok);
    if (!ok) {
        caixa::MsgBox(u("Valor inválido."), caixa::Critico, kTitulo06);
        // The unreadable text is removed and the focus brought back, so the box is left holding
        // either nothing or a value that could be read.
        TxtValorGuias->clear();
        TxtValorGuias->setFocus();
        return;
    }
    TxtValorGuias->setText(FormataNumero(v, 2, true));
}

void FrmSuporteTecnico06::CmdAtualizar_Click()
{
    const CaixasLote caixas{MskDt_pagto_Atual, MskCod_Banco_Atual, MskCod_Agencia_Atual, MskLote_atual};
    LoteBanco lote;
    // The emptiness test has to run first: LoteDasCaixas fails only on the date, and a blank
    // number would otherwise reach the query as batch 0.
    if (LoteIncompleto(caixas) || !LoteDasCaixas(caixas, lote)) {
        recusa06("É necessário informar o lote atual. Verifique...!", caixa::Informacao);
        return;
    }
    // The value as the workstation writes money ("0,50" is fifty cents).
    bool ok = false;
    const db::Dinheiro valor = ValorDaCaixa(TxtValorGuias->text(), &ok);
    // Blank or non-numeric text gives 0, so the test for qtde <= 0 covers a missing count as well.
    // Negative amounts are refused too, since subtracting them would increase the cover.
    const int qtde = MskQtdeGuias->text().trimmed().toInt();
    if (qtde <= 0 || !ok || valor <= db::Dinheiro()) {
        recusa06("É necessário informar a quantidade/valor das guias. Verifique...!", caixa::Informacao);
        return;
    }
    bool cadastrado = false;
    Protecao p;
    // The lookup fills cadastrado by reference; if the guard returns false the answer is unknown,
    // so the handler stops without the "not registered" message.
    if (!p([&] { cadastrado = BancoCadastrado(*estado().Conexao_Contas, lote.banco, lote.agencia); }))
        return;
    if (!cadastrado) {
        recusa06("Cód. de banco/agência não cadastrado. Verifique...!", caixa::Critico);
        return;
    }
    Ajuste a = Ajuste::Feito;
    {
        // The inner block ends espera before the result message opens. On failure the return
        // leaves a unread, which matters because it starts as Feito.
        Ampulheta espera;
        if (!p([&] { a = AtualizaCapaLote(*estado().Conexao_Contas, lote, qtde, valor); }))
            return;
    }
    // Each result has its own message; after NaoAchado or Negativo the cover is unchanged, and the
    // boxes keep their contents for another try.
    if (a == Ajuste::NaoAchado)
        recusa06("Capa de lote não encontrada. Verifique...!", caixa::Critico);
    else if (a == Ajuste::Negativo)
        recusa06("A quantidade ou o valor das guias é maior que o do lote. Verifique...!", caixa::Critico);
    else
        recusa06("Final de atualização.", caixa::Informacao);
}

void FrmSuporteTecnico06::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

} // namespace rq::suporte
