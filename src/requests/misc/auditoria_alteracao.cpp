/*
 * Turns the difference between two copies of a request row into audit rows. Checa_Modificacoes
 * walks the ColunasAuditadas list, renders the old and the new value of each column with
 * textoAuditado, and hands the pairs that differ to Grava_AuditoriaEm on the caller's connection.
 * Values are compared as rendered text, so the rendering decides what counts as a change.
 */
#include "requests/misc/auditoria_alteracao.h"

#include "common/controletelas.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "requests/misc/diversos.h"
#include "requests/misc/insercao.h"

#include <QDateTime>

namespace rq::diversos {

namespace {

// A column's value as the audit shows it; empty for NULL.
QString textoAuditado(const QString &coluna, const QVariant &v)
{
    // NULL and a blank text both come out empty, so going from one to the other is no change.
    if (v.isNull())
        return {};
    const QString c = coluna.toLower();
    if (c == "data_requerimento" || c == "deferimento_data" || c == "data_agendamentoos") {
        const QDateTime d = ParaDataHora(v);
        if (!d.isValid())
            return v.toString().trimmed();
        // A time of midnight is dropped: 05/03/2024 00:00:00 shows as 05/03/2024, while 05/03/2024
        // 14:30:00 keeps its time.
        return d.time() == QTime(0, 0) ? d.toString("dd/MM/yyyy") : d.toString("dd/MM/yyyy hh:mm:ss");
    }
    // The amount format gives both sides two decimals, so 5 and 5.0000 both show as 5,00 and count
    // as equal.
    if (c == "desconto")
        return FormataValor(db::Dinheiro::deVariant(v));
    QString t = v.toString();
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

} // namespace

const QStringList &ColunasAuditadas()
{
    // Each name is both the key looked up in the two rows and the column name written to the
    // audit, doc_CIC apart, which is written as doc_CPF.
    static const QStringList c{"Cod_ligacao", "Tipo_requerimento", "nome_requerente", "end_requerente",
                               "end_num_requerente", "end_compl_requerente", "telefone", "doc_RG", "doc_CIC",
                               "doc_CNPJ", "documentos_apresentados", "telefone_celular_requerente",
                               "EmailRequerente", "end_servico", "end_num_servico", "end_compl_servico",
                               "end_servico_lado_direito", "end_servico_lado_esquerdo", "mapa_cadastral",
                               "observacao", "OSconfirmada", "possui_ligacao", "data_requerimento", "Num_Protocolo",
                               "deferimento", "deferimento_data", "observacaoReq", "Tipo_Cobranca", "desconto",
                               "parcelas", "data_agendamentoOS"};
    return c;
}

int Checa_Modificacoes(db::Connection &c, const db::Row &lido, const db::Row &gravado, const AuditoriaAlteracao &a)
{
    // One time stamp for every row of the update.
    const QString quando = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss");
    const QString texto = NumeroRequerimentoTexto(qint32(gravado.integer("num_requerimento")),
                                                  gravado.text("data_ref_requerimento"),
                                                  int(gravado.integer("dv_requerimento"))) +
                          ": " + a.tipoTexto.trimmed();
    int escritas = 0;
    for (const QString &coluna : ColunasAuditadas()) {
        const QString antes = textoAuditado(coluna, lido.value(coluna));
        const QString depois = textoAuditado(coluna, gravado.value(coluna));
        if (antes == depois)
            continue;
        Grava_AuditoriaEm(c, "0", "9", coluna == "doc_CIC" ? QString("doc_CPF") : coluna, antes, depois, quando, texto,
                          "0", "N", a.operador.left(10), a.programa, a.janela);
        ++escritas;
    }
    return escritas;
}

} // namespace rq::diversos
