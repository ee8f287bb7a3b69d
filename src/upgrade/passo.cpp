/*
 * Turns a step's fixed texts and its body into a list of units and runs them in order, each able
 * to end the step. executaPasso builds that list, and the catch around each unit chooses between
 * going on, stopping quietly and asking with a box. The instrucao overloads wrap operations and
 * plain SQL as statements for the body, while the text functions word the status panel and the
 * boxes.
 */
#include "upgrade/passo.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "upgrade/frmstatus.h"

#include <QApplication>
#include <QLabel>

namespace upgrade {

namespace {

const QString kTitulo = "Controle de Bloqueio";

} // namespace

void mostraStatus(const QString &texto)
{
    // The cast gives null with no application or with a bare QCoreApplication; a widget cannot be
    // built then, so the text is dropped.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Pending events are handled after show() because the statements that follow block the event
    // loop and the panel would stay unpainted.
    rq::FrmStatus &j = rq::janelaStatus();
    j.PnlStatus->setText(texto);
    j.show();
    QCoreApplication::processEvents();
}

QString numeroFalha(const std::exception &e)
{
    if (auto *d = dynamic_cast<const db::Error *>(&e); d && !d->nativeCode().trimmed().isEmpty())
        return d->nativeCode().trimmed();
    return "-2147467259";
}

// "4.0.00 " on CONTAS with " - Criando menus" gives "4.0.00 CONTAS - Criando menus"; the spaces
// come from the step's texts.
QString textoStatus(const Passo &p, const QString &banco) { return p.versao + banco + p.rotulo; }

QString textoFalha(const Passo &p, int modo, const QString &numero, const QString &descricao)
{
    const QString erro = "\r" + numero + " - " + descricao + ". \r\r";
    if (modo == 0)
        return p.L + erro + "Entre em contato com a empresa de desenvolvimento";
    return (p.L2.isEmpty() ? p.L : p.L2) + erro +
           QString::fromUtf8("SIM :  Continuar a conversão no próprio banco de dados.\r"
                             "NÃO :  Converter o próximo banco de dados.\r"
                             "CANCELAR : Abortar a Conversão.");
}

Instrucao instrucao(Op op, Contexto &ctx)
{
    // ctx is held by reference, so it must outlive the returned statement; the probe stays empty
    // because aplica checks the operation's own guard.
    return {[op, &ctx] { op->aplica(ctx); }, {}};
}

Instrucao instrucao(db::Connection &c, const QString &sql, const db::Binds &valores)
{
    return {[&c, sql, valores] { c.exec(sql, valores); }, {}};
}

void executaPasso(const Passo &p, const Corpo &corpo, int &flag, int modo, const QString &banco, db::Connection &c)
{
    // The units of the step in order; each answers whether the step goes on.
    QVector<std::function<bool()>> unidades;
    if (corpo.sondaAntes)
        unidades << [&] { return !protegido(c, corpo.sondaAntes); };
    if (!p.versao.isEmpty() || !p.rotulo.isEmpty())
        unidades << [&] {
            mostraStatus(textoStatus(p, banco));
            return true;
        };
    if (corpo.sondaDepois)
        unidades << [&] { return !protegido(c, corpo.sondaDepois); };
    for (const Instrucao &i : corpo.instrucoes)
        unidades << [&] {
            protegido(c, [&] {
                if (!i.sonda || !i.sonda())
                    i.faz();
            });
            return true;
        };

    for (const auto &unidade : unidades) {
        try {
            if (!unidade())
                return;
        } catch (const std::exception &e) {
            // A probe that throws lands here too; going on then runs the later units as if it had
            // answered false.
            switch (p.tratador) {
            case Tratador::SegueSemCaixa:
                continue;
            case Tratador::EncerraSemCaixa:
                return;
            case Tratador::Quadro:
                break;
            }
            const QString texto = textoFalha(p, modo, numeroFalha(e), rq::DescricaoFalha(e));
            if (modo == 0) {
                caixa::MsgBox(texto, caixa::Critico, kTitulo);
                flag = 2;
                return;
            }
            const int r = caixa::MsgBox(texto, 3, kTitulo);
            if (r == caixa::Yes)
                continue;
            // Statements already finished are not undone here; the caller learns of the stop
            // through the flag alone.
            flag = r == caixa::No ? 1 : 2;
            return;
        }
    }
}

} // namespace upgrade
