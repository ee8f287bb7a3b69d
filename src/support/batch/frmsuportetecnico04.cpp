/*
 * Shows the wrong and the right batch side by side with a reference month, and moves the one to
 * the other. The click handler checks the month, both batches and the new bank and agency, in that
 * order, then calls the window's AlteraCapaLote, which picks the connection for the month and runs
 * the function of the same name in the namespace. Database work runs inside Protecao, whose false
 * result ends the step.
 */
#include "support/batch/frmsuportetecnico04.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "support/batch/caixas_lote.h"
#include "support/batch/capa_lote.h"
#include "support/common/copias_fechamento.h"
#include "support/convencoes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTitulo04 = "Controle de Dados";

void recusa04(const char *texto, int estilo)
{
    caixa::Beep();
    caixa::MsgBox(u(texto), estilo, kTitulo04);
}

} // namespace

FrmSuporteTecnico04::FrmSuporteTecnico04()
{
    setObjectName("FrmSuporteTecnico04");
    // The window deletes itself when closed, so the pointer returned by Abre is good only until
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Altera capa de lote"));
    static const char *const atuais[4] = {"MskDt_pagto_Atual", "MskCod_Banco_Atual", "MskCod_Agencia_Atual",
                                          "MskLote_atual"};
    static const char *const novos[4] = {"MskDt_pagto", "MskCod_banco", "MskCod_agencia", "MskLote"};
    // Temporary holders: QuadroLote fills them, and the pointers are then copied to the public
    // members that the click handler reads.
    CaixasLote a, n;
    SSFrame1 = QuadroLote(this, " ERRADA ", "SSFrame1", atuais, a);
    SSFrame2 = QuadroLote(this, " CORRETA ", "SSFrame2", novos, n);
    MskDt_pagto_Atual = a.data;
    MskCod_Banco_Atual = a.banco;
    MskCod_Agencia_Atual = a.agencia;
    MskLote_atual = a.lote;
    MskDt_pagto = n.data;
    MskCod_banco = n.banco;
    MskCod_agencia = n.agencia;
    MskLote = n.lote;
    MskData_Ref = new QLineEdit(this);
    MskData_Ref->setObjectName("MskData_Ref");
    InstalaMesReferencia(MskData_Ref);
    CmdAtualizar = new QPushButton(u("A&tualizar"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *quadros = new QHBoxLayout;
    quadros->addWidget(SSFrame1);
    quadros->addWidget(SSFrame2);
    auto *mes = new QFormLayout;
    mes->addRow(u("Data ref. da baixa:"), MskData_Ref);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(quadros);
    v->addLayout(mes);
    v->addLayout(botoes);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSuporteTecnico04::CmdAtualizar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico04::CmdFinalizar_Click);

    // Comes last because it is handed the month box and the update button, which must exist by
    // then. The month it returns is later passed to ConexaoDoMes.
    mesProcessamento_ = MesDaFerramenta(MskData_Ref, CmdAtualizar);
}

FrmSuporteTecnico04 *FrmSuporteTecnico04::Abre()
{
    auto *f = new FrmSuporteTecnico04;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico04::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

bool FrmSuporteTecnico04::AlteraCapaLote(const LoteBanco &atual, const LoteBanco &novo)
{
    const QString mes = ValorMesReferencia(MskData_Ref);
    if (!MesReferenciaValido(mes))
        return false;
    // Declared outside the call because it owns any connection ConexaoDoMes places in it, and that
    // connection must last until the move ends. When it is filled, the month's request copy is
    // named as well; otherwise the empty name leaves only the current request database to be
    // moved.
    std::unique_ptr<db::Connection> comCopia;
    db::Connection *c = ConexaoDoMes(mes, mesProcessamento_, false, comCopia);
    if (!c)
        return false;
    const QString copia = comCopia ? NomesCopias(mes).requerimento : QString();
    Movimento m = Movimento::Feito;
    Protecao p;
    Ampulheta a;
    // m starts as Feito, so the guard's result must be tested before m is read. The call is
    // qualified because this method hides the free function of the same name. The month "032024"
    // goes to the audit as "03/2024".
    if (!p([&] { m = rq::suporte::AlteraCapaLote(*c, atual, novo, copia, mes.left(2) + "/" + mes.mid(2), objectName()); }))
        return false;
    if (m == Movimento::AtualNaoAchado)
        recusa04("Capa de lote não encontrada. Verifique...!", caixa::Critico);
    else if (m == Movimento::NovoEmUso)
        recusa04("Lote NOVO já utilizado. Verifique...!", caixa::Critico);
    return m == Movimento::Feito;
}

void FrmSuporteTecnico04::CmdAtualizar_Click()
{
    if (ValorMesReferencia(MskData_Ref).isEmpty()) {
        recusa04("É necessário informar a data ref. da baixa. Verifique...!", caixa::Informacao);
        MskData_Ref->setFocus();
        return;
    }
    const CaixasLote a{MskDt_pagto_Atual, MskCod_Banco_Atual, MskCod_Agencia_Atual, MskLote_atual};
    const CaixasLote n{MskDt_pagto, MskCod_banco, MskCod_agencia, MskLote};
    LoteBanco atual, novo;
    // The emptiness test comes first because LoteDasCaixas would turn a blank bank, agency or
    // number into 0 and still succeed on a valid date.
    if (LoteIncompleto(a) || !LoteDasCaixas(a, atual)) {
        recusa04("É necessário informar o lote atual. Verifique...!", caixa::Informacao);
        return;
    }
    if (LoteIncompleto(n) || !LoteDasCaixas(n, novo)) {
        recusa04("É necessário informar o lote novo. Verifique...!", caixa::Informacao);
        return;
    }
    bool cadastrado = false;
    Protecao p;
    // Only the new bank and agency are looked up, so a batch entered under an unregistered pair
    // can still be moved away from it.
    if (!p([&] { cadastrado = BancoCadastrado(*estado().Conexao_Contas, novo.banco, novo.agencia); }))
        return;
    if (!cadastrado) {
        recusa04("Cód. de banco/agência NOVO não cadastrado. Verifique...!", caixa::Critico);
        return;
    }
    // After a refused move the clerk sees two boxes: the reason, shown inside AlteraCapaLote, and
    // then this closing message.
    const bool feito = AlteraCapaLote(atual, novo);
    caixa::Beep();
    caixa::MsgBox(feito ? u("Final de atualização.") : u("Processo interrompido...!"), caixa::Informacao, kTitulo04);
}

void FrmSuporteTecnico04::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

} // namespace rq::suporte
