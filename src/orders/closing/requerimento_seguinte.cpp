/*
 * Creates a new request out of an existing one, the origin `o`, for a type that follows it. It
 * draws the number, computes the check digit, copies the origin's data and addresses under the new
 * key and, when the type asks for it, draws and registers a protocol. It opens no transaction: a
 * refusal is thrown as RecusaSeguinte, in some cases after counters were drawn and rows written,
 * so the caller must hold a transaction and roll it back.
 */
#include "orders/closing/requerimento_seguinte.h"

#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::baixa {

// The reference starts with the year and ends with the month, and is turned round here: number
// 123, reference "2024/05" and digit 7 give "00123/052024-7".
QString NumeroOrigemSeguinte(const db::Row &o)
{
    const QString ref = o.text("data_ref_requerimento");
    return zeros(o.integer("num_requerimento"), 5) + "/" + ref.right(2) + ref.left(4) + "-" +
           o.text("dv_requerimento").trimmed();
}

// The type and the reference are checked before any number is drawn, so those two refusals leave
// the counters untouched. The type's whole row goes back to the caller in `tipo`.
RequerimentoSeguinte CriaRequerimentoSeguinte(db::Connection &c, const db::Row &o, const NovoSeguinte &n)
{
    RequerimentoSeguinte r;
    const db::Rows t = c.query("SELECT * FROM tipo_requerimento WHERE cod_requerimento = ?", {n.tipo});
    if (t.isEmpty())
        throw RecusaSeguinte(QString()); // nothing to tell: the type was removed meanwhile
    r.tipo = t.front();
    // Without a closed month the request has no reference and its order no year.
    if (n.referencia.trimmed().size() < 6)
        throw RecusaSeguinte(u("Data do último fechamento não cadastrado. Verifique...!"));

    const QString ultReq = TabelaRequerimento(c, "UltNum_requerimento");
    // The counter's row is tested first so that a missing one gives the clerk a message of its own
    // before the draw.
    if (!c.scalar("SELECT 1 FROM " + ultReq + " WHERE indice = 1").isValid())
        throw RecusaSeguinte(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    r.num = qint32(c.drawCounter(ultReq, "Num_requerimento", "indice = 1"));
    r.ref = n.referencia.trimmed();
    // The digit is computed over number, month and year without separators: 123 in "2024/05"
    // passes "00123052024".
    r.dv = Calcula_DVGuia(zeros(r.num, 5) + r.ref.right(2) + r.ref.left(4));

    // A type without protocol gets none (0), not the number drawn last.
    const bool protocolo = r.tipo.text("emite_protocolo").trimmed() == "S";
    // The same flag decides the draw here and the Protocolo row at the end, so a number is drawn
    // only for a request that registers it.
    if (protocolo) {
        if (!c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid())
            throw RecusaSeguinte(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
        r.protocolo = c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1");
    }

    // Here the number takes six digits, as in "000123.052024-7: " before the caller's text. The
    // row is written ahead of the duplicate test below, so a refusal there relies on the caller's
    // rollback to remove it.
    Grava_AuditoriaEm(c, "0", "8", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      zeros(r.num, 6) + "." + r.ref.right(2) + r.ref.left(4) + "-" + QString::number(r.dv) + ": " +
                          n.textoAuditoria,
                      "0", "N", n.operador, n.programa, n.janela);

    // The number is unique only together with its reference; the same number under another month
    // is not a duplicate.
    const db::Binds chaveNova{r.num, r.ref};
    if (c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chaveNova)
            .isValid())
        throw RecusaSeguinte(u("Número de requerimento já cadastrado. Verifique...!"));

    const QDateTime hoje = QDate::currentDate().startOfDay();
    // Decides whether the origin's phone and documents go along. If not, they are stored empty and
    // documentos_apresentados as "-"; the addresses are copied in both cases.
    const bool proprio = n.documentosDaOrigem;
    // The literals sit among the placeholders, so the values below follow the column order with
    // Situacao, ArqGeradoContasConsumo, OSconfirmada, deferimento, Tipo_Cobranca, desconto and
    // parcelas skipped. A column added here needs its place in all three lists. The request is
    // born granted (deferimento 'S', dated today) and keeps the origin's key in the two _orig
    // columns. An empty nomeRequerente falls back to the origin's name.
    c.exec("INSERT INTO Requerimento (Num_requerimento, Data_ref_requerimento, dv_requerimento, Cod_ligacao, "
           "Tipo_requerimento, Situacao, Data_CadContasConsumo, id_operador, ArqGeradoContasConsumo, nome_requerente, "
           "end_requerente, end_num_requerente, end_compl_requerente, telefone, doc_Rg, Doc_CIC, Doc_CNPJ, "
           "documentos_apresentados, end_servico, end_num_servico, end_compl_servico, end_servico_lado_direito, "
           "end_servico_lado_esquerdo, mapa_cadastral, possui_ligacao, Observacao, OSconfirmada, data_requerimento, "
           "deferimento_data, deferimento, Num_Protocolo, observacaoReq, Tipo_Cobranca, desconto, parcelas, "
           "num_requerimento_orig, data_ref_requerimento_orig, data_agendamentoOS) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 'N', "
           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, 'S', ?, ?, 0, 0, 0, ?, ?, ?)",
           {r.num, r.ref, r.dv, o.value("Cod_ligacao"), n.tipo, kDataZeroServidor, n.idOperador,
            n.nomeRequerente.isEmpty() ? o.text("nome_requerente") : n.nomeRequerente, o.value("end_requerente"),
            o.value("end_num_requerente"), o.value("end_compl_requerente"),
            proprio ? o.value("telefone") : QVariant(QString()), proprio ? o.value("doc_Rg") : QVariant(QString()),
            proprio ? o.value("Doc_CIC") : QVariant(QString()), proprio ? o.value("Doc_CNPJ") : QVariant(QString()),
            proprio ? o.value("documentos_apresentados") : QVariant(QString("-")), o.value("end_servico"),
            o.value("end_num_servico"), o.value("end_compl_servico"), o.value("end_servico_lado_direito"),
            o.value("end_servico_lado_esquerdo"), o.value("mapa_cadastral"), o.value("possui_ligacao"), n.observacao,
            n.dataRequerimento, hoje, r.protocolo, n.observacaoReq, o.value("num_requerimento"),
            o.value("data_ref_requerimento"), kDataZeroServidor});
    // The addresses of the origin (accounts database, same transaction).
    const QString d11 = tabContas(c, "DADOSADICIONAISUSUARIO11");
    // At most one address of each tipo_reg is copied, under the new number and reference; a kind
    // the origin lacks is skipped, not created blank.
    for (int reg : {2, 1}) {
        const db::Rows a = c.query("SELECT cod_ligacao, tipo, logradouro, numero, complemento, bairro, municipio, uf, "
                                   "cep FROM " + d11 + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                   "tipo_reg = ? LIMIT 1",
                                   {o.value("num_requerimento"), o.value("data_ref_requerimento"), reg});
        if (a.isEmpty())
            continue;
        const db::Row &x = a.front();
        c.exec("INSERT INTO " + d11 + " (cod_ligacao, num_requerimento, data_ref_requerimento, tipo_reg, tipo, "
               "logradouro, numero, complemento, bairro, municipio, uf, cep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {x.value("cod_ligacao"), r.num, r.ref, reg, x.value("tipo"), x.value("logradouro"), x.value("numero"),
                x.value("complemento"), x.value("bairro"), x.value("municipio"), x.value("uf"), x.value("cep")});
    }
    // The protocol's year comes from the reference, not from today's date: "2024/05" gives 2024,
    // and request 123 the prefix "00123-2024". A row already there for that number and year is
    // left as it is. The sender is the origin's name cut to 34 characters, even when the request
    // itself took another name.
    if (protocolo) {
        const int ano = r.ref.left(4).toInt();
        if (!c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {r.protocolo, ano})
                 .isValid())
            c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, data_correspondencia, "
                   "Localidade, Remetente, Especie, Assunto, roteiro, Prefixo_num) VALUES (?, ?, ?, ?, '', ?, ?, ?, "
                   "' ', ?)",
                   {r.protocolo, ano, hoje, hoje, o.text("nome_requerente").left(34), n.especie, n.especie,
                    zeros(r.num, 5) + "-" + QString::number(ano)});
    }
    return r;
}

} // namespace rq::baixa
