#include "network/manoeuvres/listagem_manobras.h"

#include "common/estado/estado.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "platform/db/lote.h"
#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"

namespace rq::manobras {

namespace {

QString utfL(const char *t) { return QString::fromUtf8(t); }

QDate dataL(const QString &t) { return QDate::fromString(t.trimmed(), "dd/MM/yyyy"); }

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
    auto recusa = [](const QString &m, const char *caixa, bool limpa = false, const char *tambem = "") {
        return std::optional<Recusa>(Recusa{m, caixa, limpa, tambem});
    };
    if (CaixaVazia(ini))
        return recusa(utfL("Digite a data inicial ") + q + utfL(" para a impressão do relatório."), caixaIni);
    if (!dataL(ini).isValid())
        return recusa(utfL("Data inicial ") + q + utfL(" inválida para a impressão do relatório."), caixaIni, true);
    if (CaixaVazia(fim))
        return recusa(utfL("Digite a data final ") + q + utfL(" para a impressão do relatório."), caixaFim);
    if (!dataL(fim).isValid())
        return recusa(utfL("Data final ") + q + utfL(" inválida para a impressão do relatório."), caixaFim, true);
    if (dataL(ini) > dataL(fim))
        return recusa(utfL("Data inicial ") + q + utfL(" é maior que a data final para a impressão do relatório."),
                      caixaIni, true, caixaFim);
    return std::nullopt;
}

// "dd/MM/yyyy HH:mm", or "-" for a moment never given.
QString quandoL(const QDateTime &d) { return d.toString("dd/MM/yyyy HH:mm"); }
QString quandoExecL(const QDateTime &d) { return DataVazia(d) ? QString("-") : quandoL(d); }

// The work columns hold 150 characters; Motivo and Area up to 200.
QString cabe150L(const QString &t) { return t.size() > 150 ? t.left(147) + "..." : t; }

qint64 minutosL(const QDateTime &d)
{
    return d.date().toJulianDay() * 1440 + d.time().hour() * 60 + d.time().minute();
}

} // namespace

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
    if (!algumLocal && !f.porPrevisto && !f.porExecucao && !f.porSituacao)
        return Recusa{utfL("Nenhuma filtro selecionado. Verifique!!!"), {}};
    return std::nullopt;
}

FiltroListagem Monta_FiltroListagem(const FiltrosListagem &f)
{
    QStringList condicoes, descricoes;
    FiltroListagem out;
    auto periodo = [&](const char *ini, const char *fim, const QString &de, const QString &ate, const char *rotulo) {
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
        out.binds << TipoLigacaoRota(f.tipoRotaLeit, f.nivel);
        descricoes << "Roteiro: (" + textos.join(", ") + ")";
    }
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
    out.condicao = condicoes.join(" AND ");
    out.descricao = descricoes.join("; ");
    return out;
}

Duracoes CalculaDuracoes(const QDateTime &inicioPrevisto, const QDateTime &fimPrevisto, const QDateTime &inicioExec,
                         const QDateTime &fimExec)
{
    // A moment never stored counts as the zero date, as the register writes it.
    auto m = [](const QDateTime &d) { return minutosL(d.isValid() ? d : kDataNaoExecutada); };
    Duracoes d;
    d.previsto = int(m(fimPrevisto) - m(inicioPrevisto));
    const int executado = int(m(fimExec) - m(inicioExec));
    if (executado < 0)
        return d;
    d.executado = executado;
    d.variacao = d.previsto - executado;
    d.percentual = d.previsto > 0 ? int(qint64(executado) * 100 / d.previsto) : 0;
    return d;
}

QString DescricaoNaLinha(const QString &descricao)
{
    QString t = descricao.trimmed();
    if (t.size() > 254)
        t = t.left(249) + "...";
    return t.replace('\'', '_');
}

int PreencheListagem(db::Connection &req, const FiltroListagem &f, db::Reserva *trava,
                     const std::function<void(int, int)> &progresso)
{
    QString sql = "SELECT Cod_manobra, Ano, Dv, Motivo, Area, Registro, DtCadastro, DtInicioPrevisto, DtFimPrevisto, "
                  "DtInicioExec, DtFimExec, Situacao, Observacao FROM Manobra";
    if (!f.condicao.isEmpty())
        sql += " WHERE " + f.condicao;
    const QString colunas = "indice, campo09, campo06, campo07, campo08, campo01, campo02, campo03, valor06, campo04, "
                            "campo05, valor07, valor08, valor01, campo10, Memo01, Memo02";
    const QString memo = DescricaoNaLinha(f.descricao);
    db::Transaction t(req);
    req.exec("DELETE FROM TemporarioReq6");
    const db::Rows rows = req.query(sql + " ORDER BY Cod_manobra", f.binds);
    db::RowBatch lote(req);
    const int total = int(rows.size());
    int n = 0;
    for (const db::Row &r : rows) {
        const QDateTime iniPrev = r.wallClockAt(7), fimPrev = r.wallClockAt(8);
        const QDateTime iniExec = r.wallClockAt(9), fimExec = r.wallClockAt(10);
        const Duracoes d = CalculaDuracoes(iniPrev, fimPrev, iniExec, fimExec);
        const int s = int(r.integerAt(11));
        // The position in number order: ten digits hold any manoeuvre number.
        db::insertRow(req, "TEMPORARIOREQ6", colunas,
                      {QString("%1").arg(++n, 10, 10, QChar('0')),
                       NumeroManobra(r.integerAt(0), int(r.integerAt(1)), int(r.integerAt(2))),
                       cabe150L(r.textAt(3).trimmed()), cabe150L(r.textAt(4).trimmed()), r.textAt(5).trimmed(),
                       quandoL(r.wallClockAt(6)), quandoL(iniPrev), quandoL(fimPrev), d.previsto, quandoExecL(iniExec),
                       quandoExecL(fimExec), d.executado, d.variacao, d.percentual,
                       s >= 0 && s <= 2 ? Situacoes()[s] : QString(), memo, r.textAt(12).trimmed()});
        if (progresso)
            progresso(n, total);
    }
    if (trava)
        trava->renovaPor(req);
    t.commit();
    return total;
}

void ConfiguraImpressaoListagem(rpt::Relatorio &RptPrint, const QString &pasta)
{
    RptPrint.Reset();
    RptPrint.setReportFileName(pasta + "/Manobra_listagem.rpt");
    RptPrint.setSubreportToChange(QString());
    for (int i = 0; i <= 10; ++i)
        RptPrint.setFormula(i, QString());
    RptPrint.setDataFile(0, Monta_NomeTabela(estado().NomeBancodeDados_Requerimento, "TEMPORARIOREQ6"));
    for (int i = 1; i <= 10; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);
    Define_SubRelatorioImpressao(RptPrint, "Cabec");
}

} // namespace rq::manobras
