/*
 * Answers short questions about a connection's debts and picks the tax immunity text, reading the
 * billing tables and the control settings. The functions do not depend on each other. The three
 * debt look-ups run their query under rq::Protecao and fall back to an empty text or false when it
 * reports failure. Texto_IsencaoIR runs its query without that guard and may also write a default
 * setting.
 */
#include "suite/finance/dividas.h"

#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"

namespace suite {

namespace {

// "###00": at least two digits.
QString duasCasasOuMais(qint64 n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

} // namespace

// Counts guides in situation 0 or 1, outside negotiations, whose due date has passed by the
// database's clock, not the workstation's. The number-only mode must be handled before the zero
// test, because there a zero is printed as "00" and not left out.
QString Texto_DividaAtivaAtraso(db::Connection &contas, qint32 cod_ligacao, const QString &Modo)
{
    qint64 guias = 0;
    rq::Protecao p;
    if (!p([&] {
            guias = contas
                        .scalar("SELECT COUNT(*) FROM " + rq::tabContas(contas, "DA_ESPELHO_CONTA") +
                                    " WHERE Cod_ligacao = ? AND Situacao IN ('0', '1') AND Dt_Venc < " +
                                    contas.dialect().now() + " AND tipo_negociacao = 0",
                                {cod_ligacao}, 0)
                        .toLongLong();
        }))
        return {};
    if (Modo == "S")
        return duasCasasOuMais(guias);
    return guias > 0 ? QString::fromUtf8("DÍVIDA ATIVA EM ATRASO: Qte Guias: ") + duasCasasOuMais(guias) : QString();
}

QString Conta_ContasVencidas(db::Connection &contas, qint32 cod_ligacao, const QString &DataLimite)
{
    // The format is strict, with a four-digit year. A bad date ends here, before the database is
    // touched, so the empty text stays distinct from "00", which means no bills.
    const QDate limite = QDate::fromString(DataLimite.trimmed(), "dd/MM/yyyy");
    if (!limite.isValid())
        return {};
    qint64 contasVencidas = 0;
    rq::Protecao p;
    // The limit is the start of the day and the comparison is strict: with a limit on the 10th, a
    // bill due on the 9th counts and one due on the 10th does not. The extended due date,
    // dt_prorrog, is what counts.
    if (!p([&] {
            contasVencidas = contas
                                 .scalar("SELECT COUNT(*) FROM " + rq::tabContas(contas, "ESPELHO_CONTA") +
                                             " WHERE cod_ligacao = ? AND situacao = '0' AND dt_prorrog < ? "
                                             "AND valor_conta > 0",
                                         {cod_ligacao, limite.startOfDay()}, 0)
                                 .toLongLong();
        }))
        return {};
    return duasCasasOuMais(contasVencidas);
}

bool Existe_FaturamentoDA(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref)
{
    bool existe = false;
    rq::Protecao p;
    // The guard's result is not used: after a failure `existe` is still false, so the caller
    // cannot tell a failed look-up from a missing line.
    p([&] {
        existe = contas
                     .scalar("SELECT 1 FROM " + rq::tabContas(contas, "DA_Faturamento") +
                                 " WHERE cod_ligacao = ? AND data_ref = ? AND tipo = 1 LIMIT 1",
                             {cod_ligacao, data_ref})
                     .isValid();
    });
    return existe;
}

QString Texto_IsencaoIR(db::Connection &contas, qint32 cod_ligacao)
{
    const QString sistema = rq::estado().Sistema_Contas;
    QString imprime = rq::LeGrava_ControleTelas(false, sistema, "FRMCADEMPRESA", 4).trimmed();
    // A setting that was never filled in is stored as "False", so the first call creates it and
    // the text stays off until somebody turns it on.
    if (imprime.isEmpty()) {
        imprime = "False";
        rq::LeGrava_ControleTelas(true, sistema, "FRMCADEMPRESA", 4, imprime);
    }
    // A boolean as the settings hold it: "True", "-1" or any other non-zero number.
    bool numero = false;
    const qint64 n = imprime.toLongLong(&numero);
    // "True" in any letter case and "-1" go on; "False", "0" and other words end with no text.
    if (!(imprime.compare("True", Qt::CaseInsensitive) == 0 || (numero && n != 0)))
        return {};
    const QString texto = rq::LeGrava_ControleTelas(false, sistema, "FRMCADEMPRESA", 5).trimmed();
    // The tests run from left to right: the column is checked first because the query would fail
    // on a database without it, and a connection of 0 or less skips the customer's mark
    // altogether.
    if (cod_ligacao > 0 && contas.columnExists("DADOSADICIONAISUSUARIO", "Nao_Isento_IR") &&
        contas.scalar("SELECT 1 FROM " + rq::tabContas(contas, "DADOSADICIONAISUSUARIO") +
                          " WHERE cod_ligacao = ? AND Nao_Isento_IR = 1 LIMIT 1",
                      {cod_ligacao})
            .isValid())
        return {};
    // A text kept in the settings wins over the built-in one below.
    if (!texto.isEmpty())
        return texto;
    return QString::fromUtf8("Autarquia Municipal imune de IRRF conforme Constituição da Republica - art 150, inciso "
                             "VI, parágrafo 2 - INRFB N1234, capítulo III, art 4, anexo XV");
}

} // namespace suite
