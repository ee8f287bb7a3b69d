/*
 * Fills TEMPORARIO2 with one row per message or with totals per day or month, and builds the
 * conditions that choose them. DefineFiltros gives the date range, kinds and titles, and one of
 * the Selecao functions gives the customers. Both fill routines pass these to lcOnde, which writes
 * the WHERE text and appends its values to the caller's binds, so placeholders and values must
 * keep the same left-to-right order. A counter passed by reference carries the row keys on from
 * one pass to the next.
 */
#include "messages/listagem_corresp.h"

#include "common/utf8.h"
#include "platform/db/dialeto.h"

#include <QMap>

namespace rq::mensagens {

namespace {

// The sending instant as "yyyy-MM-dd HH:mm:ss" on both backends.
QString lcDataTexto(db::Connection &c) { return c.dialect().dateText("MsLog.DataHoraEnvio"); }

QString lcCondicaoData(const FiltrosListagem &f, db::Binds &b)
{
    QString s;
    if (f.inicio.isValid()) {
        s += " AND MsLog.DataHoraEnvio >= ?";
        b << f.inicio;
    }
    if (f.fim.isValid()) {
        s += " AND MsLog.DataHoraEnvio < ?";
        b << f.fim;
    }
    return s;
}

QString lcCondicaoTipos(const FiltrosListagem &f)
{
    QStringList t;
    if (f.impressa)
        t << "0";
    if (f.sms)
        t << "1";
    if (f.email)
        t << "2";
    // With no kind chosen the list is -1, because an empty IN () is not standard SQL. SMS and
    // e-mail together give IN (1, 2).
    return " AND MsLog.TipoMensagem IN (" + (t.isEmpty() ? QString("-1") : t.join(", ")) + ")";
}

// The inner joins drop a message that has no content or customer row. The joins of the rejected
// pass give one row per problem, so a message with two problems comes out twice and the callers
// must allow for it.
QString lcOrigem(bool rejeitadas)
{
    QString s = " FROM MensagemLog MsLog"
                " INNER JOIN MensagemConteudo MsgCont ON MsLog.MensagemConteudoId = MsgCont.MensagemConteudoId"
                " INNER JOIN Usuario Usu ON MsLog.Cod_ligacao = Usu.cod_ligacao";
    // A rejected message without a problem row is still listed.
    if (rejeitadas)
        s += " LEFT JOIN MensagemLog_Ctrl_Probl CtrlProbl ON MsLog.ControleLogId = CtrlProbl.ControleLogId"
             " LEFT JOIN MensagemLogProbl Probl ON CtrlProbl.MensagemLogProblId = Probl.MensagemLogProblId";
    return s;
}

// The WHERE of a pass; its values are appended to `b`.
QString lcOnde(const SelecaoListagem &s, const FiltrosListagem &f, bool rejeitadas, db::Binds &b)
{
    QString w = " WHERE " + s.condicao;
    // The selection's condition comes first in the text, so its values go in ahead of the dates.
    b += s.binds;
    w += lcCondicaoData(f, b);
    w += lcCondicaoTipos(f);
    if (f.apenasReq)
        w += " AND MsLog.num_requerimento > 0 AND TRIM(COALESCE(MsLog.Data_ref_requerimento, '')) <> ''";
    w += rejeitadas ? " AND MsLog.Situacao = 2" : " AND MsLog.Situacao IN (1, 4)";
    return w;
}

// "-" for a blank text expression.
QString lcOuTraco(const QString &expr)
{
    // The expression is pasted in twice, so it must not hold a placeholder: one bound value would
    // then have to serve two question marks.
    return "CASE WHEN TRIM(COALESCE(" + expr + ", '')) = '' THEN '-' ELSE " + expr + " END";
}

// "yyyymm" as "mm/yyyy", "-" when blank.
QString lcMesAno(const QString &expr)
{
    // For 202403, characters 5 and 6 give 03 and the first four give 2024, hence 03/2024.
    return "CASE WHEN TRIM(COALESCE(" + expr + ", '')) = '' THEN '-' ELSE SUBSTR(TRIM(" + expr +
           "), 5, 2) || '/' || SUBSTR(TRIM(" + expr + "), 1, 4) END";
}

QString lcZona(const QString &linha) { return linha.left(2).trimmed(); }

} // namespace

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool Bissexto(int ano) { return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0); }

QString VerificaDiasDoMes(int mes, int ano)
{
    switch (mes) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return "31";
    case 4: case 6: case 9: case 11: return "30";
    case 2: return Bissexto(ano) ? "29" : "28";
    default: return {};
    }
}

FiltrosListagem DefineFiltros(TipoFiltroData tipo, const QString &mesAno, const QString &ano,
                              const QString &dataInicial, const QString &dataFinal, bool impressa, bool sms,
                              bool email, bool apenasReq)
{
    FiltrosListagem f;
    f.impressa = impressa;
    f.sms = sms;
    f.email = email;
    f.apenasReq = apenasReq;
    f.titulo1 = "'Dia'";
    f.titulo2 = u("'Total diário'");
    switch (tipo) {
    case TipoFiltroData::PorMes: {
        // For 12/2023 the range runs from 1 December 2023 to 1 January 2024: addMonths carries
        // into the next year, so no month length is needed.
        const QDate d(mesAno.mid(3, 4).toInt(), mesAno.left(2).toInt(), 1);
        f.inicio = d.startOfDay();
        f.fim = d.addMonths(1).startOfDay();
        break;
    }
    case TipoFiltroData::PorAno: {
        const QDate d(ano.trimmed().toInt(), 1, 1);
        f.inicio = d.startOfDay();
        f.fim = d.addYears(1).startOfDay();
        f.porAno = true;
        f.titulo1 = u("'Mês'");
        f.titulo2 = "'Total mensal'";
        break;
    }
    case TipoFiltroData::Periodo: {
        const QDate i = QDate::fromString(dataInicial, "dd/MM/yyyy"), fi = QDate::fromString(dataFinal, "dd/MM/yyyy");
        if (i.isValid())
            f.inicio = i.startOfDay();
        // A final date of 31/03/2024 becomes 1 April at midnight, so the whole last day passes the
        // strict less-than test.
        if (fi.isValid())
            f.fim = fi.addDays(1).startOfDay();
        break;
    }
    case TipoFiltroData::Nenhum:
        break;
    }
    QStringList r;
    if (impressa)
        r << "Impressa";
    if (sms)
        r << "SMS";
    if (email)
        r << "Email";
    f.rotuloTipo = "'" + r.join('/') + "'";
    return f;
}

// The query binds the zone as it stands, while the title doubles its quotes. Lines starting with
// 01 and 02 give two placeholders and, with esquema1, the title 'Zona : 01, 02'. The IN list needs
// at least one line.
SelecaoListagem SelecaoZonas(const QStringList &linhasZona, bool esquema1)
{
    SelecaoListagem s;
    QStringList zonas, marcas;
    for (const QString &l : linhasZona) {
        // The title is a formula literal.
        zonas << lcZona(l).replace('\'', "''");
        marcas << "?";
        s.binds << lcZona(l);
    }
    s.condicao = "TRIM(Usu.quadrante_zona) IN (" + marcas.join(", ") + ")";
    s.titulo = (esquema1 ? "'Zona : " : "'Quadrante : ") + zonas.join(", ") + "'";
    return s;
}

SelecaoListagem SelecaoRota(const QString &linha, const QString &nivel, bool esquema1)
{
    SelecaoListagem s;
    // A line such as 01 - 05 - 03 - 12 has its parts at offsets 0, 5, 10 and 15. Level QUADRA
    // binds 01, 5, 3 and 12, and SETOR leaves out the block. Another level, or esquema1, stops at
    // the route.
    const QString zona = lcZona(linha), rota = linha.mid(5, 2);
    s.condicao = "TRIM(Usu.quadrante_zona) = ? AND Usu.sub_quadrante_rota = ?";
    s.binds << zona << rota.toInt();
    if (!esquema1 && (nivel == "SETOR" || nivel == "QUADRA")) {
        s.condicao += " AND Usu.setor = ?";
        s.binds << linha.mid(10, 2).toInt();
    }
    if (!esquema1 && nivel == "QUADRA") {
        s.condicao += " AND Usu.quadra = ?";
        s.binds << linha.mid(15, 2).toInt();
    }
    s.titulo = "'Rota: " + QString(zona).replace('\'', "''") + "-" + rota + "'";
    return s;
}

SelecaoListagem SelecaoLigacao(const QString &codigo)
{
    SelecaoListagem s;
    s.condicao = "Usu.cod_ligacao = ?";
    s.binds << codigo.left(5).toInt();
    s.titulo = u("'Ligação - ") + codigo.left(5) + "-" + codigo.right(1) + "'";
    return s;
}

int PreencheListagem(db::Connection &contas, const SelecaoListagem &s, const FiltrosListagem &f, bool rejeitadas,
                     bool exibeConteudo, int &contador)
{
    const db::Dialect &d = contas.dialect();
    // Numbering happens inside the INSERT: with contador at 12 the first row gets 13. The problem
    // id orders the rows of one rejected message among themselves.
    const QString n = d.castText("(ROW_NUMBER() OVER (ORDER BY MsLog.TipoMensagem, MsLog.ControleLogId" +
                                 QString(rejeitadas ? ", Probl.MensagemLogProblId" : "") + ") + " + QString::number(contador) + ")");
    const QString dt = lcDataTexto(contas);
    // The counter is ours, so it goes into the text (it appears twice).
    db::Binds b;
    QString conteudo = "''", problema = "''";
    if (exibeConteudo) {
        conteudo = "REPLACE(MsgCont.ConteudoMsg, '<BR>', ?)";
        // This placeholder stands in the select list, ahead of the WHERE, so its value must be
        // added before lcOnde appends the others.
        b << QString("\r");
        problema = rejeitadas ? "COALESCE(Probl.ProblemaTexto, '-')" : "'-'";
    }
    // For row 13 the key is cut from ten zeros plus 13, starting at position 3, which gives
    // 0000000013. The date pieces turn 2024-03-05 14:07:09 into 05/03/2024 14:07:09; the last
    // piece begins at the space before the time.
    const QString sql =
        "INSERT INTO TEMPORARIO2 (Indice, Campo01, Campo02, campo03, Campo04, campo05, Campo06, Campo07, campo08, "
        "campo09, campo12, valor06, valor13, valor14, valor15, memo01, memo02) SELECT "
        "SUBSTR('0000000000' || " + n + ", LENGTH(" + n + ") + 1, 10), " +
        lcOuTraco("MsLog.Celular") + ", " +
        "SUBSTR(" + dt + ", 9, 2) || '/' || SUBSTR(" + dt + ", 6, 2) || '/' || SUBSTR(" + dt + ", 1, 4) || SUBSTR(" +
        dt + ", 11, 9), "
        "CASE WHEN MsLog.num_requerimento IS NULL THEN '-' ELSE " + d.castText("MsLog.num_requerimento") + " END, " +
        lcMesAno("MsLog.Data_ref_requerimento") + ", " + (rejeitadas ? "'R'" : "'E'") + ", Usu.nome, " +
        lcMesAno("MsLog.Data_proc") + ", " + "SUBSTR(" + lcOuTraco("MsgCont.Assunto") + ", 1, 150), " +
        "CASE MsLog.TipoMensagem WHEN 0 THEN 'Imp.' WHEN 1 THEN 'SMS' ELSE 'Email' END, " +
        lcOuTraco("MsLog.Email") + ", Usu.cod_ligacao, Usu.dv_ligacao, 1, MsLog.TipoMensagem, " + conteudo + ", " +
        problema + lcOrigem(rejeitadas) + lcOnde(s, f, rejeitadas, b);
    const int linhas = contas.exec(sql, b);
    contador += linhas;
    return linhas;
}

int PreencheResumo(db::Connection &contas, const SelecaoListagem &s, const FiltrosListagem &f, bool rejeitadas,
                   int &contador)
{
    const QString dt = lcDataTexto(contas);
    // Under porAno the key is the month alone, so the range must stay within one year or equal
    // months of different years would add up. DefineFiltros sets it that way for PorAno.
    const QString chave = f.porAno ? "SUBSTR(" + dt + ", 6, 2)" : "SUBSTR(" + dt + ", 1, 10)";
    db::Binds b;
    // A message with several problems counts once.
    const QString sql = "SELECT " + chave + " AS Data, MsLog.TipoMensagem AS Tipo, "
                        "COUNT(DISTINCT MsLog.ControleLogId) AS Total" + lcOrigem(rejeitadas) +
                        lcOnde(s, f, rejeitadas, b) + " GROUP BY " + chave + ", MsLog.TipoMensagem ORDER BY 1";
    struct Soma {
        qint64 imp = 0, sms = 0, email = 0;
    };
    QMap<QString, Soma> dias;
    // The query gives one row per date key and kind, gathered here into one entry per key that
    // starts at zero. Keys are yyyy-MM-dd or MM, so the map's text order is also date order.
    for (const db::Row &r : contas.query(sql, b)) {
        Soma &m = dias[r.text("Data").trimmed()];
        const qint64 n = r.integer("Total");
        switch (r.integer("Tipo")) {
        case 0: m.imp += f.impressa ? n : 0; break;
        case 1: m.sms += f.sms ? n : 0; break;
        case 2: m.email += f.email ? n : 0; break;
        default: break;
        }
    }
    int escritas = 0;
    for (auto it = dias.cbegin(); it != dias.cend(); ++it) {
        const QString &k = it.key();
        const QString campo = f.porAno ? k : k.mid(8, 2) + "/" + k.mid(5, 2) + "/" + k.left(4);
        const Soma &m = it.value();
        ++contador;
        // valor10 is the sum of the kinds: 3 printed, 2 SMS and 1 e-mail give 6, followed by 3, 2
        // and 1.
        contas.exec("INSERT INTO TEMPORARIO2 (Indice, Campo01, valor10, valor11, valor12, valor13, valor14) "
                    "VALUES (?, ?, ?, ?, ?, ?, 1)",
                    {QString::number(contador).rightJustified(10, '0'), campo, m.imp + m.sms + m.email, m.imp, m.sms,
                     m.email});
        ++escritas;
    }
    return escritas;
}

} // namespace rq::mensagens
