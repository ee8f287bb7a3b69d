/*
 * Carries the inspection grid's answers into the database and, when the request type asks, into
 * the observation texts. While the clerk edits, the cell rules decide what each click or key
 * leaves in an answer. At the save, GravaRespostasVistoria drives the rest: it reads the
 * destinations, stores the answers, then passes the returned summary on to the order and the
 * request. Nothing here opens a transaction, so the steps stand or fall together only if the
 * caller provides one.
 */
#include "orders/closing/baixa_vistoria.h"
#include "orders/closing/baixa_fechamento.h"

#include "common/digitos.h"
#include "common/limites.h"

#include <map>
#include <utility>

namespace rq::baixa {

QString TituloVistoria(int coluna)
{
    // Column 0 is the question; after it odd columns hold labels and even ones answers, so column
    // 3 is "-" and column 4 is "Resp.".
    return coluna == 0 ? QString("Pergunta") : coluna % 2 ? QString("-") : QString("Resp.");
}

std::optional<QString> RespostaVistoria(const QString &rotulo, const QString &resposta, const QString &tecla)
{
    // This test must come first, because a label ending in " :" also ends in ":" and would
    // otherwise be taken for a typed answer. An empty string returned here clears the cell, unlike
    // nullopt, which leaves it alone.
    if (rotulo.endsWith(" :"))
        return resposta == "x" ? QString() : QString("x");
    if (tecla.isEmpty() || !rotulo.endsWith(":"))
        return std::nullopt;
    // The width is looked up once, on the first typed key, and the one of resp01 serves the typed
    // answers of every option.
    if (tecla != "\b") {
        // Enter, Esc and Ctrl+letters are no part of an answer; an answer
        // stops at what its column stores (PostgreSQL refuses more at the save).
        static const int largura = limiteDaColuna(schema::Banco::Requerim, "OS_Adicional08", "resp01").largura;
        for (QChar c : tecla)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
        if (resposta.size() + tecla.size() > largura)
            return std::nullopt;
        return resposta + tecla;
    }
    // Trailing blanks go together with the last character: "abc " becomes "ab". An empty answer
    // stays empty, as chopped gets 0.
    const QString t = resposta.trimmed();
    return t.chopped(t.isEmpty() ? 0 : 1);
}

DestinoVistoria DestinoRespostasVistoria(const db::Row &ajustes)
{
    DestinoVistoria d;
    // A row without columns means no settings were loaded, and then neither observation is
    // written.
    d.obsOS = !ajustes.names().isEmpty() && ajustes.text("resposta_vistoria").trimmed() == "S";
    d.obsReq = !ajustes.names().isEmpty() && ajustes.text("Resposta_Vistoria_ObsReq").trimmed() == "S";
    return d;
}

QString ArmazenaRespostasVistoria(db::Connection &c, EstadoBaixa &e, const RespostasVistoria &r, bool resumo)
{
    const qint64 numOS = e.numOS(), anoOS = e.anoOS();
    const db::Rows linhas = LidoComOS(e, c, kRespostasVistoria, {numOS, anoOS});
    QString texto;
    // Written in key order, not the grid's, as every writer of an order's answers must.
    std::map<qint64, std::pair<QString, db::Binds>> porPergunta;
    // Question and answers are matched by position alone, so the grid must list the questions in
    // the order this query returns them. The shorter of the two ends the loop, and questions
    // beyond it are not updated.
    for (int i = 0; i < linhas.size() && i < r.linhas.size(); ++i) {
        const db::Row &l = linhas[i];
        db::Binds valores;
        QString sets;
        for (int k = 1; k <= 10; ++k) {
            const QString n = zeros(k, 2);
            // value() gives an empty text when the line holds fewer than ten answers, so the
            // missing ones are stored as unanswered.
            const QString cel = r.linhas[i].respostas.value(k - 1).trimmed();
            QString resp;
            // A type 1 option is stored as "S" or "N", never blank; a typed answer is stored in
            // capitals, or as a single space when empty.
            if (l.integer("TipoResp" + n) == 1)
                resp = cel.isEmpty() ? "N" : "S";
            else
                resp = cel.isEmpty() ? QString(" ") : cel.toUpper();
            sets += QString(sets.isEmpty() ? "" : ", ") + "resp" + n + " = ?";
            valores << resp;
            // Ticking "Bom" under "Estado" adds "Estado: Bom - ". The summary follows the query's
            // order, although the updates below follow the key's.
            if (resumo && resp == "S")
                texto += l.text("pergunta").trimmed() + ": " + l.text("R" + n).trimmed() + " - ";
        }
        porPergunta[l.integer("cod_CadVistoria")] = {sets, valores};
    }
    // The ten answers are bound first and the key after them, matching the order of the
    // placeholders.
    for (const auto &[cod, u] : porPergunta)
        c.exec("UPDATE OS_Adicional08 SET " + u.first + " WHERE num_os = ? AND ano_os = ? AND cod_CadVistoria = ?",
               u.second + db::Binds{numOS, anoOS, cod});
    return texto;
}

void InsereRespVistoria(db::Connection &c, const db::Binds &chaveOS, const QString &resposta, int tipo)
{
    const db::Rows os =
        c.query(QString("SELECT Observacao, dv_os, num_requerimento, data_ref_requerimento FROM OS") + kOndeOrdem, chaveOS);
    if (os.isEmpty())
        return;
    const QString resumo = resposta.trimmed();
    if (tipo == 0) {
        if (resumo.isEmpty())
            return;
        const QString antes = os.front().text("Observacao").trimmed();
        c.exec(QString("UPDATE OS SET Observacao = ?") + kOndeOrdem,
               db::Binds{antes.isEmpty() ? "Resp. Vistoria: " + resumo : antes + " | Resp. Vistoria: " + resumo} +
                   chaveOS);
        return;
    }
    // The whole observation is read and written back bound, apostrophes kept.
    const QString numero = zeros(chaveOS.value(0).toLongLong(), 5) + "." + chaveOS.value(1).toString() + "-" +
                           os.front().text("dv_os").trimmed();
    // The request is found through the order's own row, so an order that is missing above leaves
    // every observation as it was.
    const db::Binds req{os.front().value("num_requerimento"), os.front().value("data_ref_requerimento")};
    const db::Rows r = c.query("SELECT ObservacaoReq FROM Requerimento WHERE Num_requerimento = ? AND "
                               "Data_ref_requerimento = ?",
                               req);
    if (r.isEmpty())
        return;
    const QString antes = r.front().text("ObservacaoReq").trimmed();
    // Order 123 of 2024 with check digit 5 appears as 00123.2024-5. Earlier text is kept and the
    // new part joins it after " | ".
    const QString novo = antes.isEmpty() ? "Resp. Vistoria (OS : " + numero + "): " + resumo
                                         : antes + " | Resp. Vistoria (OS " + numero + "): " + resumo;
    c.exec("UPDATE Requerimento SET ObservacaoReq = ? WHERE Num_requerimento = ? AND Data_ref_requerimento = ?",
           db::Binds{novo} + req);
}

void GravaRespostasVistoria(db::Connection &c, EstadoBaixa &e, const RespostasVistoria &r)
{
    const DestinoVistoria d = DestinoRespostasVistoria(e.vAjustesTipo);
    // The answers go first, since storing them is what produces the summary both appends use.
    const QString resumo = ArmazenaRespostasVistoria(c, e, r, d.obsOS);
    const db::Binds chave{e.numOS(), e.anoOS(), e.vNumRequerimentoOS, e.vDataRefRequerimentoOS};
    if (d.obsOS)
        InsereRespVistoria(c, chave, resumo, 0);
    if (d.obsReq)
        InsereRespVistoria(c, chave, resumo, 1);
}

} // namespace rq::baixa
