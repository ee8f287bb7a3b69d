/*
 * Tells the clerk which connection code was created and writes it into the matching rows together
 * with an audit entry. The code comes from the shared estado() and is cleared there, so a second
 * call without a new code does nothing.
 */
#include "common/ligacao_criada.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QCoreApplication>
#include <QDateTime>

namespace rq {

void InformaLigacaoCriada(db::Connection &c, qint32 numRequerimento, const QString &dataRef)
{
    const QString codigo = estado().vCod_LigacaoCriado;
    if (codigo.isEmpty())
        return;
    // Cleared before the message and the database work, so the code is not announced again even
    // when a later step fails or returns early.
    estado().vCod_LigacaoCriado.clear();
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("O código da ligação é ") + codigo + ".", caixa::Informacao,
                  QString::fromUtf8("Controle de Dados"));
    // The code before its check digit: a code of any length stays whole.
    const qint32 cod = codigo.section('-', 0, 0).trimmed().toInt();
    const QString t = TabelaContas(c, "DadosAdicionaisUsuario17");
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = 'A'";
    const db::Binds k{numRequerimento, dataRef.trimmed()};
    db::Transaction tr(c);
    // Read before the update because the audit needs the end date and kind. The update sets every
    // matching row, while the audit describes the first by cod_Ligacao.
    const db::Rows r = c.query("SELECT dt_termino, ligacao FROM " + t + onde + " ORDER BY cod_Ligacao", k);
    if (r.isEmpty())
        return;
    // cod comes first because the SET placeholder precedes the two of the WHERE.
    c.exec("UPDATE " + t + " SET cod_Ligacao = ?" + onde, db::Binds{cod} + k);
    const QDateTime fim = r.front().dateTime("dt_termino");
    // Without a valid end date that part stays blank; a kind other than T is written as
    // Provisória.
    Grava_AuditoriaEm(c, QString::number(cod), "513", "", " ", " ",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      QString::fromUtf8("Data de expiração: ") + (fim.isValid() ? fim.toString("dd/MM/yyyy") : QString()) +
                          QString::fromUtf8(" para o tipo de ligação: ") +
                          (r.front().text("ligacao").trimmed().toUpper() == "T" ? QString::fromUtf8("Temporária")
                                                                                : QString::fromUtf8("Provisória")),
                      "0", "N", estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                      estado().JanelaAtiva);
    tr.commit();
}

} // namespace rq
