/*
 * Undoes the write-off of one payment slip. `LeNumeroGuia` splits the typed digits into the slip's
 * key, `ExaminaBaixa` looks it up without locking, and `PerguntaDesfazBaixa` gives the question
 * its request's status calls for. `DesfazBaixa` then takes that status back as `situacaoVista`,
 * locks the rows, repeats the checks and does the work in one transaction. When `copias` is given,
 * the closed month's databases are undone along with the current ones. Each refusal returns before
 * the commit.
 */
#include "support/writeoff/desfaz_baixa.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rq::suporte {

namespace {

// Both conditions fix the order of the values: number and reference, then type and index. The
// second is built from the first, so it must stay below it.
const QString kDoRequerimentoB = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
const QString kDaGuiaB = kDoRequerimentoB + " AND tipo = ? AND indice = ?";

// The line states a write-off leaves, back to those before it.
const QString kDesfeitaB = "CASE situacao WHEN 'B' THEN '1' WHEN 'X' THEN 'I' WHEN 'b' THEN '2' ELSE situacao END";

// The same mapping as `kDesfeitaB`, for a state already read into memory; the two must change
// together. Case matters: "B" gives "1" while "b" gives "2". Other states pass unchanged.
QString desfeitaB(const QString &s)
{
    if (s == "B")
        return "1";
    if (s == "X")
        return "I";
    if (s == "b")
        return "2";
    return s;
}

// The written-off slip's batch, as the slip named it.
struct LoteB {
    QVariant dtPagto;
    qint64 banco = 0, agencia = 0, lote = 0;
    db::Dinheiro valor;
};

// The undo's statements on one request database and its accounts one.
void desfazNoParB(db::Connection &c, const QString &req, const QString &contas, const NumeroGuia &g,
                  const LoteB &l)
{
    const db::Binds requerimento{g.num, g.ref}, guia{g.num, g.ref, g.tipo, g.indice};
    // Request and work orders are handled by request alone, so every order of the request goes,
    // whichever slip is undone.
    c.exec("UPDATE " + c.tableName(req, "requerimento") + " SET situacao = '1'" + kDoRequerimentoB, requerimento);
    c.exec("DELETE FROM " + c.tableName(req, "OS") + kDoRequerimentoB, requerimento);
    // Clears the batch fields on the slip, which is why the caller must have read them into `l`
    // beforehand. The two dates precede the key in the values, as in the text.
    c.exec("UPDATE " + c.tableName(req, "espelho_conta") +
               " SET situacao = '0', dt_pagto = ?, dt_credito = ?, cod_banco = 0, cod_agencia = 0, lote = 0, "
               "Sequencia = 0" +
               kDaGuiaB + " AND situacao = 'B'",
           db::Binds{kDataZeroServidor, kDataZeroServidor} + guia);
    // The cover loses the slip's value with it, so it still adds up.
    c.exec("UPDATE " + c.tableName(req, "capa_lote") +
               " SET qtde_guia = qtde_guia - 1, valor_lote = ROUND(valor_lote - ?, 4) WHERE dt_pagto = ? AND cod_banco = ? AND "
               "cod_agencia = ? AND lote = ?",
           {l.valor.paraBanco(), l.dtPagto, l.banco, l.agencia, l.lote});
    // The type is fixed at 5 in this key; `g.tipo` takes no part in it.
    c.exec("DELETE FROM " + c.tableName(contas, "ContasPagas") +
               " WHERE num_guia = ? AND data_ref = ? AND tipo = 5 AND indice = ?",
           {g.num, g.ref, g.indice});
}

// The slip's batch cover, in each database of `bancos`, held before the slip
// as every writer of a batch takes them; the slip as stored now, re-read
// under lock once its cover is held (moved to another batch meanwhile, its
// new cover is taken). None when it is not written off.
db::Rows seguraCapaEGuiaB(db::Connection &c, const QStringList &bancos, const db::Binds &guia)
{
    const QString onde =
        "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ? AND situacao = 'B'";
    const QStringList lote{"Dt_pagto", "Cod_banco", "Cod_agencia", "lote"};
    // Reads the slip unlocked to learn its batch, locks that cover, then locks the slip and
    // compares. A slip seen in batch 7 but moved to 8 in between differs, and the next round takes
    // the cover of 8.
    for (int tentativa = 0;; ++tentativa) {
        const db::Rows visto = c.query("SELECT " + lote.join(", ") + " FROM espelho_conta WHERE " + onde, guia);
        db::Binds chave;
        for (int i = 0; !visto.isEmpty() && i < lote.size(); ++i)
            chave << visto.front().at(i);
        // The join yields the four names with " = ? AND " between them, and the final " = ?"
        // closes the last. With no slip seen there is no key and no cover to take.
        for (const QString &b : bancos)
            if (!chave.isEmpty())
                c.query("SELECT 1 FROM " + c.tableName(b, "capa_lote") + " WHERE " + lote.join(" = ? AND ") + " = ?" +
                            c.dialect().forUpdate(),
                        chave);
        const db::Rows s = db::Reserva::releParaGravar(c, "espelho_conta", onde, guia, c.ownDb());
        if (s.isEmpty())
            return s;
        db::Binds agora;
        for (const QString &col : lote)
            agora << s.front().value(col);
        // A slip written off between the two reads also fails this test, its key being empty, and
        // so gets another round to lock its cover.
        if (agora == chave)
            return s;
        // The third mismatch gives up with a lock error instead of looping on.
        if (tentativa == 2)
            throw db::Error::lock();
    }
}

} // namespace

// Accepts 1 to 15 digits and checks only their form. The last digit is merely split off here;
// `ExaminaBaixa` and `DesfazBaixa` compare it with the stored one.
std::optional<NumeroGuia> LeNumeroGuia(const QString &digitos)
{
    static const QRegularExpression soDigitos("^[0-9]{1,15}$");
    const QString t = digitos.trimmed();
    if (!soDigitos.match(t).hasMatch())
        return std::nullopt;
    // Leading zeros may be left out when typing. "101001230320247" gives type 1, index 1, number
    // 123, reference "202403", digit 7, and is shown as "10100123.032024-7".
    const QString d = t.rightJustified(15, '0');
    NumeroGuia g;
    g.tipo = d.left(1).toInt();
    g.indice = d.mid(1, 2).toInt();
    g.num = d.mid(3, 5).toInt();
    g.ref = d.mid(10, 4) + d.mid(8, 2);
    g.dv = d.right(1).toInt();
    g.mostrado = d.left(8) + "." + d.mid(8, 6) + "-" + d.right(1);
    return g;
}

// Changes nothing: `Desfeita` here means that the slip is written off and its digit matches.
// `situacao` stays -1 on a refusal or when the request has no row.
Baixa ExaminaBaixa(db::Connection &c, const NumeroGuia &g, int &situacao)
{
    situacao = -1;
    const db::Rows guia = c.query("SELECT dv_guia FROM espelho_conta" + kDaGuiaB + " AND situacao = 'B'",
                                  {g.num, g.ref, g.tipo, g.indice});
    if (guia.isEmpty())
        return Baixa::NaoAchada;
    if (guia.front().integerAt(0) != g.dv)
        return Baixa::DigitoErrado;
    const db::Rows r = c.query("SELECT situacao FROM requerimento" + kDoRequerimentoB, {g.num, g.ref});
    if (!r.isEmpty())
        situacao = int(r.front().integerAt(0));
    return Baixa::Desfeita;
}

// An empty text means no question is needed. `DesfazBaixa` relies on this too, so adding a status
// here also widens the cases in which it refuses a changed request.
QString PerguntaDesfazBaixa(int situacao)
{
    switch (situacao) {
    case 3:
        return u("Este requerimento está com OS emitida e esta OS será cancelada. Deseja prosseguir?");
    case 4:
        return u("Este requerimento está com OS realizada e esta OS será cancelada. Deseja prosseguir?");
    case 5:
        return u("Este requerimento está enviado para o CC e este envio será cancelado. Deseja prosseguir?");
    case 6:
        return u("Este requerimento está concluído e será retornado para a situação de contas a pagar. Deseja "
                 "prosseguir?");
    default:
        return {};
    }
}

Baixa DesfazBaixa(db::Connection &c, const NumeroGuia &g, const std::optional<CopiasFechamento> &copias,
                  int situacaoVista, const QString &mesMostrado, const QString &janela, qint64 *servicoAusente)
{
    const QString req = c.ownDb(), contas = c.otherDb();
    const db::Binds requerimento{g.num, g.ref}, guia{g.num, g.ref, g.tipo, g.indice};
    // The closed month's database comes first, the order in which requests, lines and covers are
    // locked below.
    const QStringList bancos = copias ? QStringList{copias->requerimento, req} : QStringList{req};
    db::Transaction t(c);
    // The program's one lock order: the request, the slip's lines, its batch
    // cover, then the slip; decided from the rows as they are now.
    const QString doRequerimento = "num_requerimento = ? AND data_ref_requerimento = ?";
    if (copias)
        db::Reserva::releParaGravar(c, "requerimento", doRequerimento, requerimento, copias->requerimento);
    const db::Rows r = db::Reserva::releParaGravar(c, "requerimento", doRequerimento, requerimento, req);
    const int situacao = r.isEmpty() ? -1 : int(r.front().integer("situacao"));
    // Refuses only when the new status would have asked a question the user has not seen. Seen 3
    // and now 4 stops here; seen 3 and now 1 goes on.
    if (situacao != situacaoVista && !PerguntaDesfazBaixa(situacao).isEmpty())
        return Baixa::SituacaoMudou;
    for (const QString &b : bancos)
        c.query("SELECT 1 FROM " + c.tableName(b, "faturamento") + kDaGuiaB + " ORDER BY tipo, indice, cod_servico" +
                    c.dialect().forUpdate(),
                guia);
    // The slip of the current database decides, even when a closed month is undone as well.
    const db::Rows s = seguraCapaEGuiaB(c, bancos, guia);
    if (s.isEmpty())
        return Baixa::NaoAchada;
    const db::Row &e = s.front();
    if (e.integer("dv_guia") != g.dv)
        return Baixa::DigitoErrado;
    // Taken before `desfazNoParB` zeroes these fields; the same batch and value then serve both
    // databases.
    const LoteB lote{e.value("Dt_pagto"), e.integer("Cod_banco"), e.integer("Cod_agencia"), e.integer("lote"),
                     db::Dinheiro::deVariant(e.value("valor"))};

    const QString linhas = " SET situacao = " + kDesfeitaB + kDaGuiaB + " AND situacao IN ('B', 'X', 'b')";
    if (!copias) {
        c.exec("UPDATE faturamento" + linhas, guia);
    } else {
        // Undone before being read below, so `doMes` already brings the earlier states, which
        // `desfeitaB` leaves as they are.
        c.exec("UPDATE " + c.tableName(copias->requerimento, "faturamento") + linhas, guia);
        desfazNoParB(c, copias->requerimento, copias->contas, g, lote);
        // The closed month's lines come back into the current database, once each.
        const db::Rows doMes = c.query("SELECT cod_servico, valor, dt_venc, complemento, situacao FROM " +
                                           c.tableName(copias->requerimento, "faturamento") + kDaGuiaB,
                                       guia);
        for (const db::Row &l : doMes) {
            const QVariant situacaoLinha = desfeitaB(l.textAt(4));
            // Slip key plus service: it finds the line in the update and supplies the first five
            // columns of the insert.
            const db::Binds chave = guia + db::Binds{l.at(0)};
            // A line still present in the current database only has its state set; the insert is
            // for those no longer there.
            if (c.exec("UPDATE faturamento SET situacao = ?" + kDaGuiaB + " AND cod_servico = ?",
                       db::Binds{situacaoLinha} + chave) > 0)
                continue;
            // A service deleted since must not come back named by a line:
            // held as every writer of a line naming it holds it.
            if (!db::holdParent(c, c.tableName(req, "servico"), "cod_servico = ?", {l.at(0)})) {
                if (servicoAusente)
                    *servicoAusente = l.integerAt(0);
                // Leaves without a commit, although the closed month's rows were already updated
                // in this transaction.
                return Baixa::ServicoAusente;
            }
            c.exec("INSERT INTO faturamento (Num_requerimento, Data_ref_requerimento, Tipo, Indice, Cod_Servico, "
                   "valor, Dt_venc, complemento, Situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   chave + db::Binds{l.at(1), l.at(2), l.at(3), situacaoLinha});
        }
    }
    // Runs with or without `copias`. The cover update in it does not look at the slip's state, so
    // it must be called just once for each database: a cover of 10 slips and 250.00 losing one of
    // 25.00 has to end at 9 and 225.00.
    desfazNoParB(c, req, contas, g, lote);
    // Written on the same connection ahead of the commit, so that the audit entry and the undo are
    // kept together.
    Grava_AuditoriaEm(c, "0", "365", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      "DATA REF.: " + mesMostrado + u(", NÚM. GUIA: ") + g.mostrado, "0", "N", operadorAuditoria(),
                      estado().NomeExecutavel, janela);
    t.commit();
    return Baixa::Desfeita;
}

} // namespace rq::suporte
