/*
 * Reads the sent app notifications with the status reported for each, and copies them to
 * TEMPORARIO for the report. PesquisaNotificacoes joins messages, customers and status rows and
 * lets ClassificaStatus settle the code of each line. The resulting LinhaApp values serve both the
 * grid, through coluna, and GravaTemporarioApp, which reuses some of the same column texts.
 */
#include "messages/status_app.h"

#include "common/controletelas.h"
#include "platform/db/dialeto.h"

namespace rq::mensagens {

// Only the two known answers are taken from the day's status, so " lido " counts as LIDO. Blank or
// unknown text falls to the second argument: a connection with a status row on some other day has
// no answer yet, and one without any row is not registered.
QString ClassificaStatus(const QString &statusDoDia, bool ligacaoNoApp)
{
    const QString s = statusDoDia.trimmed().toUpper();
    if (s == kStatusEnviado)
        return kStatusEnviado;
    if (s == kStatusLido)
        return kStatusLido;
    return ligacaoNoApp ? kStatusSemRetorno : kStatusNaoCadastrado;
}

QString LinhaApp::coluna(int c) const
{
    switch (c) {
    case 1: return envio.toString("dd/MM/yyyy");
    // Connection 123 with digit 4 shows as 000123-4; the fixed width makes text order follow
    // number order.
    case 2: return QString::number(ligacao).rightJustified(6, '0') + "-" + dv;
    case 3: return nome;
    case 4: return endereco;
    case 5: return bairro;
    case 6: return rota;
    case 7: return mensagem;
    case 8: return status;
    default: return {};
    }
}

QVector<LinhaApp> PesquisaNotificacoes(db::Connection &contas, const FiltroApp &f)
{
    const db::Dialect &d = contas.dialect();
    db::Binds b;
    // The status row is matched on connection and calendar day, as the first ten characters of
    // both dates. The left join keeps a message without an answer that day, and NoApp then tells
    // whether the connection has a status row on any day. Two status rows for one day give two
    // lines.
    QString sql =
        "SELECT usuario.cod_ligacao, usuario.dv_ligacao, usuario.nome, LOGRADOURO.nome_logradouro, BAIRRO.nome_bairro, "
        "usuario.num_imo, usuario.quadrante_zona, usuario.sub_quadrante_rota, MENSAGEMCONTEUDO.Assunto, "
        "MENSAGEMCONTEUDO.ConteudoMsg, MensagemLog.DataHoraEnvio, tbConsultaStatusAPP.status, "
        "CASE WHEN EXISTS (SELECT 1 FROM tbConsultaStatusAPP S2 WHERE S2.cod_ligacao = MensagemLog.Cod_ligacao) "
        "THEN 1 ELSE 0 END AS NoApp FROM MensagemLog "
        "INNER JOIN MENSAGEMCONTEUDO ON MENSAGEMCONTEUDO.MensagemConteudoId = MensagemLog.MensagemConteudoId "
        "LEFT JOIN tbConsultaStatusAPP ON tbConsultaStatusAPP.cod_ligacao = MensagemLog.Cod_ligacao AND SUBSTR(" +
        d.dateText("MensagemLog.DataHoraEnvio") + ", 1, 10) = SUBSTR(" + d.dateText("tbConsultaStatusAPP.DataHoraEnvio") +
        ", 1, 10) "
        "INNER JOIN usuario ON usuario.cod_ligacao = MensagemLog.Cod_ligacao "
        "INNER JOIN LOGRADOURO ON LOGRADOURO.cod_logradouro = usuario.end_imo "
        "INNER JOIN BAIRRO ON LOGRADOURO.cod_bairro = BAIRRO.cod_bairro "
        "WHERE MensagemLog.TipoMensagem = 3 AND MensagemLog.Situacao = 1";
    if (f.ligacao) {
        sql += " AND usuario.cod_ligacao = ?";
        b << *f.ligacao;
    }
    // A single valid date is ignored; the range applies only with both ends. Adding a day to the
    // end takes in messages sent late on the last day.
    if (f.inicio.isValid() && f.fim.isValid()) {
        sql += " AND MensagemLog.DataHoraEnvio >= ? AND MensagemLog.DataHoraEnvio < ?";
        b << f.inicio.startOfDay() << f.fim.addDays(1).startOfDay();
    }
    if (f.assunto) {
        sql += " AND MENSAGEMCONTEUDO.Assunto = ?";
        b << *f.assunto;
    }
    sql += " ORDER BY MensagemLog.ControleLogId, tbConsultaStatusAPP.cdConsultaStatusAPP";
    QVector<LinhaApp> out;
    for (const db::Row &r : contas.query(sql, b)) {
        LinhaApp l;
        l.envio = r.dateTime("DataHoraEnvio");
        l.ligacao = qint32(r.integer("cod_ligacao"));
        l.dv = r.text("dv_ligacao").trimmed();
        l.nome = r.text("nome");
        l.endereco = r.text("nome_logradouro") + ", " + r.text("num_imo");
        l.bairro = r.text("nome_bairro");
        l.rota = r.text("quadrante_zona").trimmed() + "-" + r.text("sub_quadrante_rota");
        l.assunto = r.text("Assunto");
        l.mensagem = r.text("ConteudoMsg");
        l.status = ClassificaStatus(r.text("status"), r.integer("NoApp") != 0);
        out << l;
    }
    return out;
}

QStringList AssuntosApp(db::Connection &contas)
{
    QStringList l;
    for (const db::Row &r :
         contas.query("SELECT DISTINCT MENSAGEMCONTEUDO.Assunto FROM MENSAGEMCONTEUDO INNER JOIN MensagemLog ON "
                      "MENSAGEMCONTEUDO.MensagemConteudoId = MensagemLog.MensagemConteudoId "
                      "WHERE MensagemLog.TipoMensagem = 3 ORDER BY 1"))
        l << r.text("Assunto");
    return l;
}

QString ParametroConsultaApp()
{
    return LeControle("CONTROLE_LINK", 4) + "+" + LeControle("CONTROLE_APP", 2) + "+" + LeControle("CONTROLE_APP", 3) +
           "+CONSULTA";
}

void GravaTemporarioApp(db::Connection &contas, const QVector<LinhaApp> &linhas)
{
    db::Transaction t(contas);
    contas.exec("DELETE FROM TEMPORARIO");
    int i = 0;
    for (const LinhaApp &l : linhas) {
        ++i;
        // The leading "z" serves only for sorting, so zSEMRETORNO is stored as SEMRETORNO. The
        // line itself keeps its code.
        QString status = l.status;
        if (status.startsWith('z'))
            status.remove(0, 1);
        contas.exec("INSERT INTO TEMPORARIO (Indice, Campo01, Campo02, campo04, Campo06, campo07, Memo01, Memo02) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {QString::number(i).rightJustified(10, '0'), l.coluna(1), l.nome.left(50), status, l.coluna(2),
                     l.bairro.left(150), l.mensagem, l.endereco});
    }
    t.commit();
}

} // namespace rq::mensagens
