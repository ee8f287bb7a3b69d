/*
 * Holds the listing's work apart from its window: checking the filters, turning them into SQL,
 * filling the work table and setting up the report. Valida_FiltrosListagem must pass before
 * Monta_FiltroListagem, which parses the dates without testing them. The resulting condition and
 * its binds serve both ContaListagem and PreencheListagem, so the order of the binds must follow
 * the order of the question marks. ConfiguraImpressaoListagem then points the report at the table
 * that was filled.
 */
#include "network/manoeuvres/listagem_manobras.h"

#include "common/estado/estado.h"
#include "common/relatorio.h"
#include "common/sqlformatos.h"
#include "common/sqltexto.h"
#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"

namespace rq::manobras {

namespace {

QString utfL(const char *t) { return QString::fromUtf8(t); }

QDate dataL(const QString &t) { return QDate::fromString(t.trimmed(), "dd/MM/yyyy"); }

// marcasL(3) gives "?, ?, ?". Zero gives an empty text and so an invalid IN (), which is why the
// callers leave empty lists out first.
QString marcasL(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

// The checks of one period's pair of boxes (messages by their first words).
std::optional<Recusa> validaPeriodoL(const QString &ini, const QString &fim, const char *qual, const char *caixaIni,
                                    const char *caixaFim)
{
    const QString q = utfL(qual);
    // caixa and tambem are object names of boxes in the window. A blank box is only focused, an
    // invalid date is also emptied, and a reversed period empties both boxes.
    auto recusa = [](const QString &m, const char *caixa, bool limpa = false, const char *tambem = "") {
        return std::optional<Recusa>(Recusa{m, caixa, limpa, tambem});
    };
    // Blank is tested before validity, because blank text doesn't parse as a date either and would
    // get the message for an invalid one.
    if (CaixaVazia(ini))
        return recusa(utfL("Digite a data inicial ") + q + utfL(" para a impressão do relatório."), caixaIni);
    if (!dataL(ini).isValid())
        return recusa(utfL("Data inicial ") + q + utfL(" inválida para a impressão do relatório."), caixaIni, true);
    if (CaixaVazia(fim))
        return recusa(utfL("Digite a data final ") + q + utfL(" para a impressão do relatório."), caixaFim);
    if (!dataL(fim).isValid())
        return recusa(utfL("Data final ") + q + utfL(" inválida para a impressão do relatório."), caixaFim, true);
    // Equal dates pass, which gives a period of one day.
    if (dataL(ini) > dataL(fim))
        return recusa(utfL("Data inicial ") + q + utfL(" é maior que a data final para a impressão do relatório."),
                      caixaIni, true, caixaFim);
    return std::nullopt;
}

// Texts of the fill, built from fixed pieces. The two differences of the
// backends this run needs are written here; the dialect may take them over
// when another routine needs them.

// A stored moment as "dd/MM/yyyy HH:mm".
QString dataHoraL(const db::Connection &c, const QString &coluna)
{
    return c.dialect().dateTimeBr(coluna);
}

// Minutes from 1970-01-01 00:00 to a stored moment, its seconds dropped (a
// moment never stored: the zero date), so differences count the minute
// boundaries crossed, as the old server did.
QString minutosL(const db::Connection &c, const QString &coluna)
{
    return c.dialect().epochMinutes(coluna);
}

// The work columns hold 150 characters; Motivo and Area up to 200.
QString cabe150L(const QString &coluna)
{
    // A text of 160 characters becomes its first 147 and three dots, 150 in all. The column is
    // pasted in three times, so it must not carry a question mark of its own.
    return "CASE WHEN LENGTH(TRIM(" + coluna + ")) > 150 THEN SUBSTR(TRIM(" + coluna + "), 1, 147) || '...' ELSE TRIM(" +
           coluna + ") END";
}

// Also bounds the binds of one INSERT: seven fixed ones and at most a thousand numbers.
constexpr int kLinhasPorPasso = 1000;

} // namespace

// Returns the first refusal found, in the order planned period, executed period, situation,
// nothing chosen. Text beside an unmarked period is ignored. The last two refusals name no box, so
// the window shows just the message.
std::optional<Recusa> Valida_FiltrosListagem(const FiltrosListagem &f)
{
    if (f.porPrevisto)
        if (auto r = validaPeriodoL(f.previstoInicial, f.previstoFinal, "prevista", "MskDataInicial", "MskDataFinal"))
            return r;
    if (f.porExecucao)
        if (auto r = validaPeriodoL(f.execInicial, f.execFinal, "de execução", "mskDataInicialExec", "mskDataFinalExec"))
            return r;
    if (f.porSituacao && f.situacao.trimmed().isEmpty())
        return Recusa{utfL("Selecione uma Situação para a impressão do relatório."), {}};
    const ListasLocais &l = f.locais;
    const bool algumLocal = !l.zonas.isEmpty() || !l.rotas.isEmpty() || !l.bairros.isEmpty() ||
                            !l.logradouros.isEmpty();
    // One place in any of the four lists is enough to print without a period or situation.
    if (!algumLocal && !f.porPrevisto && !f.porExecucao && !f.porSituacao)
        return Recusa{utfL("Nenhuma filtro selecionado. Verifique!!!"), {}};
    return std::nullopt;
}

FiltroListagem Monta_FiltroListagem(const FiltrosListagem &f)
{
    QStringList condicoes, descricoes;
    FiltroListagem out;
    auto periodo = [&](const char *ini, const char *fim, const QString &de, const QString &ate, const char *rotulo) {
        // The manoeuvre must begin and end inside the period. For 10/03 to 12/03 the binds are
        // 10/03 00:00 and 13/03 00:00, so an end at 23:59 on the 12th counts and one on the 13th
        // doesn't. A manoeuvre with a null date in the pair is left out.
        condicoes << QString("(%1 >= ? AND %2 < ?)").arg(ini, fim);
        out.binds << dataL(de).startOfDay() << dataL(ate).addDays(1).startOfDay();
        descricoes << utfL(rotulo) + dataL(de).toString("dd/MM/yyyy") + utfL(" à ") + dataL(ate).toString("dd/MM/yyyy");
    };
    if (f.porPrevisto)
        periodo("DtInicioPrevisto", "DtFimPrevisto", f.previstoInicial, f.previstoFinal, "Dt Previsto: ");
    if (f.porExecucao)
        periodo("DtInicioExec", "DtFimExec", f.execInicial, f.execFinal, "Dt exec: ");
    if (f.porSituacao) {
        condicoes << "Situacao = ?";
        out.binds << CodigoSituacao(f.situacao);
        descricoes << utfL("Situação: ") + f.situacao.trimmed();
    }
    const ListasLocais &l = f.locais;
    if (!l.zonas.isEmpty()) {
        QStringList zonas;
        for (const ItemLocal &z : l.zonas) {
            zonas << z.roteiro.zona.trimmed();
            out.binds << z.roteiro.zona.trimmed();
        }
        // Zone links keep the zone right-aligned: compared trimmed.
        condicoes << "Cod_manobra IN (SELECT Cod_manobra FROM Manobra_roteiro WHERE TRIM(Quadrante_zona) IN (" +
                         marcasL(zonas.size()) + ") AND Tipo = 'QUADRANTE')";
        descricoes << "Quadrante/Zona (" + zonas.join(", ") + ")";
    }
    if (!l.rotas.isEmpty()) {
        // Decides how much of the route is compared: zone and route alone, or the sector too, and
        // at kNivelQuadra also the block. A chosen route thus adds two, three or four binds,
        // matching the marks in its alternative.
        const bool soRota = f.tipoRotaLeit == 1 || f.nivel == kNivelSubQtde;
        QStringList alternativas, textos;
        for (const ItemLocal &i : l.rotas) {
            const Roteiro &r = i.roteiro;
            QString a = "(TRIM(Quadrante_zona) = ? AND Sub_quadrante_rota = ?";
            out.binds << r.zona.trimmed() << r.rota;
            if (!soRota) {
                a += " AND Setor = ?";
                out.binds << r.setor;
                if (f.nivel == kNivelQuadra) {
                    a += " AND Quadra = ?";
                    out.binds << r.quadra;
                }
            }
            alternativas << a + ")";
            textos << TextoRota(r, f.tipoRotaLeit, f.nivel).trimmed();
        }
        condicoes << "Cod_manobra IN (SELECT Cod_manobra FROM Manobra_roteiro WHERE (" + alternativas.join(" OR ") +
                         ") AND Tipo = ?)";
        // Bound after the loop because its mark stands after the alternatives in the text.
        out.binds << TipoLigacaoRota(f.tipoRotaLeit, f.nivel);
        descricoes << "Roteiro: (" + textos.join(", ") + ")";
    }
    // Table and column are pasted into the SQL and come from the literals in the two calls below;
    // the codes chosen by the clerk are bound.
    auto codigos = [&](const QVector<ItemLocal> &itens, const char *tabela, const char *coluna, const char *rotulo) {
        if (itens.isEmpty())
            return;
        QStringList nomes;
        for (const ItemLocal &i : itens) {
            nomes << i.nome.trimmed();
            out.binds << i.codigo;
        }
        condicoes << QString("Cod_manobra IN (SELECT Cod_manobra FROM %1 WHERE %2 IN (%3))")
                         .arg(tabela, coluna, marcasL(itens.size()));
        descricoes << utfL(rotulo) + "(" + nomes.join(", ") + ")";
    };
    codigos(l.bairros, "Manobra_bairro", "Cod_bairro", "Bairro: ");
    codigos(l.logradouros, "Manobra_logradouro", "Cod_logradouro", "Logradouro: ");
    // Kinds of filter narrow one another, while entries within a list widen it: two districts and
    // a situation give manoeuvres in either district with that situation.
    out.condicao = condicoes.join(" AND ");
    out.descricao = descricoes.join("; ");
    return out;
}

QString DescricaoNaLinha(const QString &descricao)
{
    // A text of 300 characters becomes 249 and three dots, 252 in all. The quote is swapped one
    // for one, so the length holds.
    QString t = descricao.trimmed();
    if (t.size() > 254)
        t = t.left(249) + "...";
    return t.replace('\'', '_');
}

int ContaListagem(db::Connection &req, const FiltroListagem &f)
{
    // The parentheses keep the condition together after the AND, and 1 = 1 lets the same text
    // stand when there is no condition.
    const QString onde = f.condicao.isEmpty() ? QString() : " AND (" + f.condicao + ")";
    return int(req.scalar("SELECT COUNT(*) FROM Manobra WHERE 1 = 1" + onde, f.binds).toLongLong());
}

// Returns how many manoeuvres the filter gave, zero leaving the work table empty. The callback
// runs inside the open transaction, on the caller's thread.
int PreencheListagem(db::Connection &req, const FiltroListagem &f, db::Reserva *trava,
                     const std::function<void(int, int)> &progresso)
{
    const db::Dialect &d = req.dialect();
    const QString onde = f.condicao.isEmpty() ? QString() : " AND (" + f.condicao + ")";
    // Brings one question mark with it at each use. The two uses below account for the two vazia
    // binds, in that place.
    auto executado = [&](const QString &coluna) {
        return "CASE WHEN " + coluna + " IS NULL OR " + coluna + " < ? THEN '-' ELSE " + dataHoraL(req, coluna) + " END";
    };
    // One step's manoeuvres (its numbers bound last) with their moments as text, durations and
    // positions (after the step's first one); the window function keeps
    // both backends from copying the durations into each use above.
    const QString manobrasDoPasso =
        "SELECT Cod_manobra, Ano, Dv, Motivo, Area, Registro, Situacao, Observacao, " +
        dataHoraL(req, "DtCadastro") + " tc, " + dataHoraL(req, "DtInicioPrevisto") + " tpi, " +
        dataHoraL(req, "DtFimPrevisto") + " tpf, " + executado("DtInicioExec") + " tei, " + executado("DtFimExec") +
        " tef, " + minutosL(req, "DtFimPrevisto") + " - " + minutosL(req, "DtInicioPrevisto") + " p, " +
        minutosL(req, "DtFimExec") + " - " + minutosL(req, "DtInicioExec") +
        " e, ROW_NUMBER() OVER (ORDER BY Cod_manobra) + CAST(? AS INTEGER) posicao FROM Manobra "
        "WHERE Cod_manobra IN (";
    // The columns listed and the values selected pair up by position, so a change to one needs the
    // same change to the other. p and e are the planned and executed minutes: 120 and 90 give 90
    // executed, 30 left over and 75 percent; 120 and 150 give -30 and 125. An end before its start
    // makes e negative and zeroes the three. The test on p prevents a division by zero.
    const QString insere =
        "INSERT INTO TEMPORARIOREQ6 (indice, campo09, campo06, campo07, campo08, campo01, campo02, campo03, valor06, "
        "campo04, campo05, valor07, valor08, valor01, campo10, Memo01, Memo02) SELECT " +
        ZerosSQL(d, "posicao", 10) + ", " + ZerosSQL(d, "Cod_manobra", 5) + " || '.' || " + d.castText("Ano") +
        " || '-' || " + d.castText("Dv") + ", " + cabe150L("Motivo") + ", " + cabe150L("Area") +
        ", TRIM(Registro), tc, tpi, tpf, p, tei, tef, CASE WHEN e < 0 THEN 0 ELSE e END, "
        "CASE WHEN e < 0 THEN 0 ELSE p - e END, CASE WHEN e < 0 OR p <= 0 THEN 0 ELSE (e * 100) / p END, "
        "CASE Situacao WHEN 0 THEN CAST(? AS TEXT) WHEN 1 THEN CAST(? AS TEXT) WHEN 2 THEN CAST(? AS TEXT) END, "
        "CAST(? AS TEXT), TRIM(Observacao) FROM (" +
        manobrasDoPasso;
    // Before 02/01/1950 an executed moment reads as not given.
    const QDateTime vazia(QDate(1950, 1, 2), QTime(0, 0));
    const QString memo = DescricaoNaLinha(f.descricao);

    // The emptying, the inserts and the lease call share this transaction and are committed
    // together at the end.
    db::Transaction t(req);
    req.exec("DELETE FROM TemporarioReq6");
    // Ordered by the same column as the ROW_NUMBER inside a step, so positions keep rising from
    // one step to the next.
    QVector<qint64> chaves;
    for (const db::Row &r : req.query("SELECT Cod_manobra FROM Manobra WHERE 1 = 1" + onde + " ORDER BY Cod_manobra",
                                      f.binds))
        chaves << r.integerAt(0);
    const int total = int(chaves.size());
    // In steps of a thousand manoeuvres, for the progress shown. Each step
    // takes the numbers read above, not the filter again: a manoeuvre
    // another workstation moves into or out of the filter meanwhile would
    // shift the positions of every row after it (PostgreSQL).
    for (int i = 0; i < total; i += kLinhasPorPasso) {
        // The last index of the step, inclusive: 2500 manoeuvres give 0 to 999, 1000 to 1999 and
        // 2000 to 2499. Hence the + 1 in the number of marks and in the progress.
        const int fim = qMin(total, i + kLinhasPorPasso) - 1;
        // In the order the marks appear in the finished text: the outer SELECT's situations and
        // memo first, then the inner one's two moments and starting position, then the numbers.
        // With i at 1000 the step's first row gets position 1001.
        db::Binds b{Situacoes()[0], Situacoes()[1], Situacoes()[2], memo, vazia, vazia, i};
        for (int k = i; k <= fim; ++k)
            b << chaves[k];
        req.exec(insere + marcasL(fim - i + 1) + ")) x", b);
        if (progresso)
            progresso(fim + 1, total);
    }
    // Goes through the same connection before the commit, so it belongs to the fill's transaction.
    // A null trava skips it.
    if (trava)
        trava->renovaPor(req);
    t.commit();
    return total;
}

void ConfiguraImpressaoListagem(rpt::Relatorio &RptPrint, const QString &pasta)
{
    // Comes first, because the window keeps one report object for its prints and the settings
    // below must follow the reset.
    RptPrint.Reset();
    RptPrint.setReportFileName(pasta + "/Manobra_listagem.rpt");
    RptPrint.setSubreportToChange(QString());
    for (int i = 0; i <= 10; ++i)
        RptPrint.setFormula(i, QString());
    // Slot 0 is the work table in the database named by the program's state; slots 1 to 10 are
    // emptied so that no other table stays set.
    RptPrint.setDataFile(0, Monta_NomeTabela(estado().NomeBancodeDados_Requerimento, "TEMPORARIOREQ6"));
    for (int i = 1; i <= 10; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);
    Define_SubRelatorioImpressao(RptPrint, "Cabec");
}

} // namespace rq::manobras
