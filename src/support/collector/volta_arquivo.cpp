/*
 * Parses the typed key of a collector file and resets that file, its work orders and the rows that
 * link them. The reset locks the rows of all three tables first, then updates them, then writes
 * the audit row, and one commit closes it all. The return for an absent file comes before the
 * first update.
 */
#include "support/collector/volta_arquivo.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rq::suporte {

std::optional<ArquivoColetor> ArquivoDigitado(const QString &numarq, const QString &dataprocarq)
{
    // Nine digits at most keep toInt in range: 999999999 is below the qint32 limit of 2147483647.
    // The month part must be 01 to 12, so "202412" passes and "202413" gives no key.
    static const QRegularExpression inteiro("^[0-9]{1,9}$"), mes("^[0-9]{4}(0[1-9]|1[0-2])$");
    const QString n = numarq.trimmed(), d = dataprocarq.trimmed();
    if (!inteiro.match(n).hasMatch() || !mes.match(d).hasMatch())
        return std::nullopt;
    return ArquivoColetor{n.toInt(), d};
}

bool VoltaArquivoColetor(db::Connection &req, const ArquivoColetor &a, const QString &janela)
{
    // The order matters: number first, then month, as the placeholders stand in each statement
    // below.
    const db::Binds chave{a.numarq, a.dataprocarq};
    db::Transaction t(req);
    // The file's work orders, then their collector rows, then the file: the
    // program's one lock order, as a cancelling of one of its orders takes them.
    req.query("SELECT num_os FROM os WHERE EXISTS (SELECT 1 FROM os_coletor_os c WHERE c.num_os = os.num_os AND "
              "c.ano_os = os.ano_os AND c.numarq = ? AND c.dataprocarq = ?) ORDER BY ano_os, num_os" +
                  req.dialect().forUpdate(),
              chave);
    req.query("SELECT num_os FROM os_coletor_os WHERE numarq = ? AND dataprocarq = ? ORDER BY ano_os, num_os" +
                  req.dialect().forUpdate(),
              chave);
    if (db::Reserva::releParaGravar(req, "os_coletor", "numarq = ? AND dataprocarq = ?", chave,
                                    ConexaoRequerimento().ownDb())
            .isEmpty())
        return false;
    // The orders are found through os_coletor_os, not through the columns of os being set, so an
    // order whose own numarq or dataprocarq differs is tied to the file again. The key is bound
    // twice: the first pair feeds SET, the second the subquery.
    req.exec("UPDATE os SET numarq = ?, dataprocarq = ?, situacao = '0' WHERE EXISTS (SELECT 1 FROM os_coletor_os c "
             "WHERE c.num_os = os.num_os AND c.ano_os = os.ano_os AND c.numarq = ? AND c.dataprocarq = ?)",
             chave + chave);
    req.exec("UPDATE os_coletor_os SET situacao = 0, baixada = 0 WHERE numarq = ? AND dataprocarq = ?", chave);
    req.exec("UPDATE os_coletor SET os_exec = 0, os_nexec = 0, os_indeferida = 0, os_emexec = 0, situacao = 0 "
             "WHERE numarq = ? AND dataprocarq = ?",
             chave);
    // Written on the same connection before the commit, so the audit row and the reset stand or
    // fall together.
    Grava_AuditoriaEm(req, "0", "0", "", "", "", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      "NumArq.:" + QString::number(a.numarq) + " ,dataProcArq.:" + a.dataprocarq +
                          " - Arquivo OS-online voltado ao status inicial por meio de Suporte(Suporte09)",
                      "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
    t.commit();
    return true;
}

} // namespace rq::suporte
