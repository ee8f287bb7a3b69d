// The run's problem list and its work table, the lock of screen runs, the
// hold mark and the look-ups the writers share; the two checks on requests
// already transferred.
#include "transfer/transferencia.h"
#include "transfer/transf_cadastro.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "platform/db/reserva.h"

namespace rq::transf {

namespace {

// Local time with the day first, in the text form the audit rows of this file take.
QString momentoAuditoriaTransf() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

// Number first, then month: the order in which the placeholders of the queries below take the key.
db::Binds chaveDe(const db::Row &r)
{
    return {r.integer("Num_requerimento"), r.text("Data_ref_requerimento")};
}

} // namespace

void MotorTransf::Limpar_TemporarioReq()
{
    db::Connection &c = ConexaoRequerimento();
    // SQLite empties an empty table by writing its page, and the commit
    // syncs the file: left alone (its writers wait for our lease).
    if (c.commitSyncsFiles() && c.query("SELECT 1 FROM TemporarioReq LIMIT 1").isEmpty())
        return;
    c.exec("DELETE FROM TemporarioReq");
}

// Writes the collected problems from index 1 on, since Carrega fills index 0 with an empty entry.
// Rows and their audits share one transaction, so a failure in the middle leaves none of them and
// sets vErroTransf.
void MotorTransf::Gravar_TemporarioReq()
{
    Protecao p;
    const bool ok = p([&] {
        db::Connection &c = ConexaoRequerimento();
        db::Transaction t(c);
        for (int i = 1; i < vArrayTemp.size(); ++i) {
            const QString indice = QString::number(i);
            // An index already in the table is passed over together with its audit, so a second
            // call adds just the entries that came since.
            if (!c.query("SELECT 1 FROM TemporarioReq WHERE Indice = ?", {indice}).isEmpty())
                continue;
            const QString campo = vArrayTemp.at(i).left(150);
            c.exec("INSERT INTO TemporarioReq (Indice, Campo06) VALUES (?, ?)", {indice, campo});
            Grava_AuditoriaEm(c, "0", "501", " ", " ", " ", momentoAuditoriaTransf(), campo.trimmed(), "0", "N", {},
                              {}, "FrmDadosParaContaseConsumo");
        }
        t.commit();
    });
    if (!ok)
        vErroTransf = true;
}

// The lease lives as long as bloqueio_ does: releasing it is dropping the object, which reports
// true. Taking it gives false when the lease cannot be had, and Carrega then refuses the run.
bool MotorTransf::BloqTemporario(bool bloqueia)
{
    if (!bloqueia) {
        bloqueio_.reset();
        return true;
    }
    Protecao p;
    return p([&] { bloqueio_ = SeguraTabelaTrabalho(ConexaoRequerimento(), "ctrl_temporarioreq"); });
}

// With `retem` the request is marked as held before it is listed: P becomes Y when
// Verifica_GradeRota agrees and stays P otherwise, and whatever else it had (N, for one) becomes
// X. Without it the row is left as it was.
void MotorTransf::AtualizaReqParaAtualizarBk(const QString &texto, bool retem)
{
    if (retem) {
        const QString arq = rsRequerimento.text("ArqGeradoContasConsumo").trimmed().toUpper();
        const QString novo = arq != "P" ? QString("X") : Verifica_GradeRota(rsRequerimento) ? QString("Y") : arq;
        // Held since the request's transaction began.
        estados::marcaEntrega(conexao(),
                              {qint32(rsRequerimento.integer("Num_requerimento")),
                               rsRequerimento.text("Data_ref_requerimento")},
                              novo);
        // The mark was written behind rsRequerimento's back; later steps decide from that row, so
        // it is read again.
        releRequerimento();
    }
    if (in_.vOrigemForm == 0) {
        vDescrProblema = texto;
        Gravar_ArrayTemp();
    }
}

// True when, for one of the request's connection types, an order of its latest order year stands
// at 1, 3 or 5, is no inspection and has a nature ending in the type's description.
bool MotorTransf::VerificaBaixa_ArqGeradoContaConsumo()
{
    db::Connection &c = conexao();
    const db::Binds k = chaveDe(rsRequerimento);
    const db::Rows tipos = c.query("SELECT t.descricao FROM " + tabReq("Pedido_Ligacao_Tipo") + " p, " +
                                       tabReq("Tipo_Ligacao") +
                                       " t WHERE p.num_requerimento = ? AND p.data_ref_requerimento = ? "
                                       "AND p.cod_tipo_ligacao = t.cod_tipo_ligacao",
                                   k);
    for (const db::Row &t : tipos) {
        // The wildcard stands in front only, so the description must close the nature; escaping
        // keeps a % or _ inside it literal.
        const QString fim = "%" + db::escapeLike(t.text("descricao").trimmed());
        // The key is bound twice, around the pattern: once for the orders and once for the
        // subquery that finds their latest year.
        const db::Rows os = c.query(
            "SELECT 1 FROM " + tabReq("OS") + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                c.dialect().ciLike("natureza", "?") +
                " AND COALESCE(SUBSTR(natureza, 1, 8), '') <> 'VISTORIA' AND ano_os IN (SELECT MAX(ano_os) FROM " +
                tabReq("OS") +
                " WHERE num_requerimento = ? AND data_ref_requerimento = ?) AND situacao IN ('1', '3', '5') LIMIT 1",
            k + db::Binds{fim} + k);
        if (!os.isEmpty())
            return true;
    }
    return false;
}

// Takes the text form with a placeholder for the code and puts the code in front of the binds,
// because that placeholder comes first in the statement.
Leitura MotorTransf::registroTomado(qint32 codLigacao, const QString &dataRef, qint16 tipo, const QDateTime &momento)
{
    Leitura l = registroTomado(QStringLiteral("?"), dataRef, tipo, momento);
    l.binds.prepend(codLigacao);
    return l;
}

// Here the code is SQL text spliced into the statement, a placeholder or an expression such as the
// one CodigoSorteado builds, so it must not be raw input.
Leitura MotorTransf::registroTomado(const QString &codLigacao, const QString &dataRef, qint16 tipo,
                                    const QDateTime &momento)
{
    return {"SELECT 1 FROM " + tabContas("Leituras") + " WHERE cod_ligacao = " + codLigacao +
                " AND data_ref = ? AND tipo = ? AND data_leitura = ? LIMIT 1",
            // Installation readings are written with the empty month: a
            // null one would match none and the insert would then collide.
            {dataRef.isNull() ? QStringLiteral("") : dataRef, tipo, momento}};
}

// Finds the first free moment for a reading, going forward a second at a time: with 10:00:00 and
// 10:00:01 taken it returns 10:00:02. `primeira` holds the rows of registroTomado for the first
// moment when the caller has read them already.
QDateTime MotorTransf::VerificaRegistro(qint32 codLigacao, const QString &dataRef, qint16 tipo, const QDate &data,
                                        const QTime &hora, const db::Rows *primeira)
{
    QDateTime momento = momentoRegistro(data, hora);
    if (primeira) {
        // No row means the first moment is free. Otherwise it is known to be taken, and the search
        // starts one second later instead of asking for it again.
        if (primeira->isEmpty())
            return momento;
        momento = momento.addSecs(1);
    }
    // Readings are keyed on their moment: move on until one is free.
    for (;;) {
        const Leitura l = registroTomado(codLigacao, dataRef, tipo, momento);
        if (conexao().query(l.sql, l.binds).isEmpty())
            return momento;
        momento = momento.addSecs(1);
    }
}

// Takes the first order by year and number, whatever its situation. A request without orders gives
// an invalid moment, which callers must test.
QDateTime MotorTransf::DefineDataFimOS(qint32 numRequerimento, const QString &dataRef)
{
    const db::Rows r = conexao().query("SELECT data_os_termino, hora_termino FROM " + tabReq("OS") +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                           "ORDER BY ano_os, num_os LIMIT 1",
                                       {numRequerimento, dataRef});
    if (r.isEmpty())
        return {};
    return fimDaOS(r.front());
}

// Date and time of day come from two columns. A missing time counts as midnight, while a missing
// date makes the whole result invalid.
QDateTime MotorTransf::fimDaOS(const db::Row &os)
{
    const QDateTime hora = os.dateTime("hora_termino");
    return QDateTime(os.dateTime("data_os_termino").date(), hora.isValid() ? hora.time() : QTime(0, 0));
}

// True when some work order is executed (1, 3 or 5) while some inspection is still at 0. The
// %TRANSF mark, which passosRequerimento appends after such a transfer, keeps the request from
// being taken as partial twice.
bool MotorTransf::Verifica_TransfParcialVistoria()
{
    if (rsRequerimento.text("observacaoReq").contains("%TRANSF"))
        return false;
    db::Connection &c = conexao();
    const db::Binds k = chaveDe(rsRequerimento);
    const QString vistoria = c.dialect().ciLike("natureza", "'%VISTORIA%'");
    auto conta = [&](const QString &cond) {
        return c.scalar("SELECT COUNT(*) FROM " + tabReq("OS") +
                            " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + cond,
                        k, 0)
                   .toLongLong();
    };
    return conta("NOT (" + vistoria + ") AND situacao IN ('1', '3', '5')") > 0 &&
           conta(vistoria + " AND situacao = '0'") > 0;
}

// False in one case only: the connection's route stands at 3 and the latest audit 187 of its grade
// is older than the request's last transfer. A missing code, transfer date, route or audit gives
// true.
bool MotorTransf::Verifica_GradeRota(const db::Row &requerimento)
{
    if (requerimento.isNull("Cod_ligacao"))
        return true;
    const QDateTime transf = requerimento.dateTime("Data_CadContasConsumo");
    if (requerimento.integer("Cod_ligacao") <= 0 || !transf.isValid() || transf < QDate(1900, 1, 1).startOfDay())
        return true;
    db::Connection &c = conexao();
    const db::Rows rota = c.query("SELECT r.grade, r.situacao FROM " + tabContas("rota_leitura") + " r INNER JOIN " +
                                      tabContas("usuario") +
                                      " u ON r.quadrante_zona = u.quadrante_zona AND r.sub_quadrante_rota = "
                                      "u.sub_quadrante_rota AND r.setor = u.setor AND r.quadra = u.quadra "
                                      "WHERE u.cod_ligacao = ? LIMIT 1",
                                  {requerimento.integer("Cod_ligacao")});
    if (rota.isEmpty() || rota.front().text("situacao").trimmed() != "3")
        return true;
    // The audit text carries the grade with three digits, so grade 7 is looked for as "GRADE:
    // 007".
    const QString g = QString("%1").arg(rota.front().integer("grade"), 3, 10, QChar('0'));
    const db::Rows aud = c.query("SELECT data_operacao FROM " + tabContas("auditoria") +
                                     " WHERE operacao = 187 AND (Auditoria LIKE ? OR Auditoria LIKE ?) "
                                     "AND data_operacao IS NOT NULL ORDER BY data_operacao DESC NULLS LAST LIMIT 1",
                                 {"GRADE: " + g + "%", "GRADE(S): " + g + "%"});
    if (aud.isEmpty())
        return true;
    return aud.front().dateTime("data_operacao") >= transf;
}

// Lists what LeituraDivergenciasTransf finds, for screen runs. A failed read adds nothing to the
// list and does not turn the run into a failed one.
void MotorTransf::Verifica_DivergenciaTransf()
{
    db::Rows linhas;
    Protecao p;
    if (!p([&] {
            const Leitura l = LeituraDivergenciasTransf(tabReq("Requerimento"), tabReq("Tipo_requerimento"));
            linhas = conexao().query(l.sql, l.binds);
        }))
        return;
    if (in_.vOrigemForm != 0)
        return;
    for (const db::Row &r : linhas) {
        // The month is stored year first and shown month first: number 123, month 202403 and check
        // digit 4 read 00123.032024-4.
        const QString ref = r.text("Data_ref_requerimento").trimmed();
        vDescrProblema = QString::fromUtf8("O Pedido de ligação do req. ") +
                         QString("%1").arg(r.integer("Num_requerimento"), 5, 10, QChar('0')) + "." + ref.right(2) +
                         ref.left(4) + "-" + QString::number(r.integer("dv_requerimento")) +
                         QString::fromUtf8(" gerou divergências na transferência de dados para o Ruvado v Eroriza "
                                           "(ERR. 221).");
        Gravar_ArrayTemp();
    }
}

} // namespace rq::transf
