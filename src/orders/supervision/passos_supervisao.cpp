/*
 * Decides, changes and undoes the supervision steps of a work order in OS_SUPERVISAO.
 * DecideSupervisao checks the step, writes the decision over it, adjusts the pending steps that
 * follow, audits, runs the caller's follow-up requests and commits. ExcluiSupervisao turns a
 * recorded step back into a pending one. The helpers open no transaction of their own, so their
 * writes stand or fall with the caller's. A step with situacao 0 is pending; 1, 2 and 3 are
 * decided.
 */
#include "orders/supervision/passos_supervisao.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/banco.h"
#include "platform/db/dialeto.h"
#include "platform/db/retrato.h"

#include <QDateTime>

namespace rq::supervisao {

namespace {

// The three binds go in this order, after any values of the SET part, since the fragment closes
// the condition.
const char *kOndePasso = " WHERE indice = ? AND num_os = ? AND ano_os = ?";

QString agoraPasso() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

void auditaPasso(db::Connection &c, const char *operacao, qint32 numOS, int anoOS, int dvOS, const QString &desfecho,
                 const QString &parecer, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", operacao, " ", " ", " ", agoraPasso(),
                      NumeroOSSupervisao(numOS, anoOS, dvOS) + "(" + desfecho + ") - " + parecer.trimmed().toUpper(),
                      "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
}

// Adds a pending step after the order's highest index: an order with steps 0 and 1 gets 2, and one
// without steps gets 0, as -1 + 1. Callers that clear pending steps do so first, so a freed index
// can be taken again.
void pendente(db::Connection &c, qint32 numOS, int anoOS, int codSupervisor)
{
    const int proximo =
        c.scalar("SELECT COALESCE(MAX(indice), -1) + 1 FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ?",
                 {numOS, anoOS})
            .toInt();
    c.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, "
           "cod_supervisor_encaminhado, situacao) VALUES (?, ?, ?, ?, '', ?, 0, 0)",
           {proximo, numOS, anoOS, QString::number(codSupervisor), QDate::currentDate().startOfDay()});
}

// Decided steps stay, because only situacao 0 matches.
void excluiPendentes(db::Connection &c, qint32 numOS, int anoOS)
{
    c.exec("DELETE FROM OS_SUPERVISAO WHERE situacao = 0 AND num_os = ? AND ano_os = ?", {numOS, anoOS});
}

// A recorded step is changed or deleted only while it is as the screen
// showed it: throws db::Desatualizado otherwise (or when it is gone).
void confereMostrado(db::Connection &c, const db::Binds &chave, const db::Row &mostrado)
{
    db::Retrato r("OS_SUPERVISAO", "indice = ? AND num_os = ? AND ano_os = ?", chave);
    r.lembra(mostrado, {"situacao", "observacoes", "cod_supervisor", "cod_supervisor_encaminhado", "data"});
    r.confere(c);
}

} // namespace

ResultadoDecisao DecideSupervisao(db::Connection &c, const PedidoDecisao &p)
{
    db::Transaction t(c);
    const db::Binds chave{p.indice, p.numOS, p.anoOS};
    // The edit rewrites the whole step from the screen: only over the step
    // the screen showed.
    if (p.editado && p.mostrado)
        confereMostrado(c, chave, *p.mostrado);
    // The step is read again under lock: one decided meanwhile elsewhere is
    // no longer pending.
    const db::Rows passo =
        c.query(QString("SELECT situacao, cod_supervisor FROM OS_SUPERVISAO") + kOndePasso + c.dialect().forUpdate(),
                chave);
    if (passo.isEmpty())
        return ResultadoDecisao::PassoNaoEncontrado;
    // A new decision needs a step still pending, while an edit may rewrite one already decided.
    // Both refusals leave before the first write.
    if (!p.editado && passo.front().integer("situacao") != 0)
        return ResultadoDecisao::PassoDecididoOutro;
    const int situacao = p.decisao == DecisaoSupervisao::Concluir    ? 2
                         : p.decisao == DecisaoSupervisao::Encaminhar ? 1
                                                                       : 3;
    // The administrator's edit keeps the supervisor the step names, so the
    // step stays on the lists joined to the team members.
    const QString supervisor = p.codOperador == 0 ? passo.front().text("cod_supervisor").trimmed()
                                                  : QString::number(p.codOperador);
    // A forward target is stored only for Encaminhar; the other decisions write 0, which also
    // clears the target of an edited forward.
    c.exec(QString("UPDATE OS_SUPERVISAO SET cod_supervisor = ?, observacoes = ?, cod_supervisor_encaminhado = ?, "
                   "situacao = ?, data = ?") + kOndePasso,
           db::Binds{supervisor, p.parecer.trimmed().toUpper(),
                     p.decisao == DecisaoSupervisao::Encaminhar ? p.codEncaminhado : 0, situacao,
                     QDateTime::currentDateTime()} + chave);
    // An edited forward first drops the pending steps, or the old target's step would stay beside
    // the new one: with step 0 edited and step 1 pending, 1 is deleted and added again for the new
    // target. A new authorisation gives the same supervisor another pending step, so the order can
    // still be decided; an edited one adds none. Concluding leaves nothing pending.
    switch (p.decisao) {
    case DecisaoSupervisao::Encaminhar:
        if (p.editado)
            excluiPendentes(c, p.numOS, p.anoOS);
        pendente(c, p.numOS, p.anoOS, p.codEncaminhado);
        break;
    case DecisaoSupervisao::Autorizar:
        if (!p.editado)
            pendente(c, p.numOS, p.anoOS, supervisor.toInt());
        break;
    case DecisaoSupervisao::Concluir: excluiPendentes(c, p.numOS, p.anoOS); break;
    }
    const QString desfecho = p.decisao == DecisaoSupervisao::Concluir   ? u("CONCLUÍDO")
                             : p.decisao == DecisaoSupervisao::Autorizar ? u("AUTORIZADO/EMISSÃO DE O.S")
                                                                         : "ENCAMINHADO/" + p.nomeEncaminhado.left(10).trimmed();
    auditaPasso(c, "437", p.numOS, p.anoOS, p.dvOS, desfecho, p.parecer, p.janela);
    if (p.seguintes)
        p.seguintes(c);
    t.commit();
    return ResultadoDecisao::Gravada;
}

bool ExcluiSupervisao(db::Connection &c, qint32 numOS, int anoOS, int dvOS, int indice, DecisaoSupervisao mostrada,
                      const QString &parecer, const QString &janela, const std::optional<db::Row> &mostrado)
{
    db::Transaction t(c);
    // The delete undoes the step the screen showed, and the pending steps
    // that followed it: never one decided or changed elsewhere since.
    if (mostrado)
        confereMostrado(c, {indice, numOS, anoOS}, *mostrado);
    // Must precede the update, which sets this step to situacao 0: the other way round the delete
    // would take it too. A step already pending is removed here, so the update then finds no row.
    excluiPendentes(c, numOS, anoOS);
    const int n = c.exec(QString("UPDATE OS_SUPERVISAO SET situacao = 0, data = ?, cod_supervisor_encaminhado = 0, "
                                 "observacoes = ''") + kOndePasso,
                         {kDataZeroServidor, indice, numOS, anoOS});
    // Leaving without commit also undoes the delete of the pending steps above.
    if (n != 1)
        return false;
    const QString desfecho = mostrada == DecisaoSupervisao::Concluir   ? u("CONCLUÍDO")
                             : mostrada == DecisaoSupervisao::Autorizar ? u("AUTORIZADO/EMISSÃO DE O.S")
                                                                        : QString("ENCAMINHADO");
    auditaPasso(c, "438", numOS, anoOS, dvOS, desfecho, parecer, janela);
    t.commit();
    return true;
}

} // namespace rq::supervisao
