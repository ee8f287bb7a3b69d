/*
 * Works out what an active debt still owes under the REFIS programmes and answers related
 * questions on debts, instalments and due dates. Billed lines and paid instalments live in
 * separate tables, so open amounts come from subtracting one from the other by a shared key of
 * service, reference, origin and index. The service codes configured for the programmes decide
 * whether a line counts as principal, surcharge, discount or fine. Condition text and bound values
 * are built side by side, so a placeholder and its value must be added in the same order.
 */
#include "suite/refis/dividas.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QRegularExpression>
#include <algorithm>

namespace suite {

namespace {

using Codigos = QVector<qint64>;

// The REFIS services of every programme: discount services, and REFIS fine
// services. Codes of 0 or less are none.
struct ServicosRefis {
    Codigos descontos, multas;
};

// Merges all programme rows into two lists without repeats: rows 11, 12, 12, 20 and 11, 0, 13, 20
// give discounts 11, 12, 13 and fine 20. A debt is thus judged by the codes of every programme,
// not just the one in the process state.
ServicosRefis servicosRefis(db::Connection &contas)
{
    ServicosRefis s;
    for (const db::Row &r : contas.query("SELECT ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, "
                                         "ServicoMultaRefis FROM DA_ControleRefis")) {
        for (int i = 0; i < 3; ++i)
            if (r.integerAt(i) > 0 && !s.descontos.contains(r.integerAt(i)))
                s.descontos.append(r.integerAt(i));
        if (r.integerAt(3) > 0 && !s.multas.contains(r.integerAt(3)))
            s.multas.append(r.integerAt(3));
    }
    return s;
}

// "coluna IN (?, ...)" with its codes bound. An empty list is the condition
// of nothing (IN) or of everything (NOT IN).
QString emLista(const QString &coluna, const Codigos &codigos, db::Binds &binds, bool negado = false)
{
    // SQL has no valid empty IN list, hence the constant conditions.
    if (codigos.isEmpty())
        return negado ? "1 = 1" : "1 = 0";
    QStringList marcas;
    // The codes are appended to `binds`, so it must already hold the values of every placeholder
    // that stands earlier in the statement.
    for (qint64 c : codigos) {
        marcas << "?";
        binds << c;
    }
    return coluna + (negado ? " NOT IN (" : " IN (") + marcas.join(", ") + ")";
}

// A list of codes typed or built by a caller, "1, 2,3". Blank items are
// skipped; anything else not a number refuses the list.
std::optional<Codigos> listaDeCodigos(const QString &texto)
{
    // An empty text gives an empty list, which callers read as nothing excluded; a refused list
    // has no value at all.
    Codigos out;
    for (const QString &item : texto.split(',')) {
        const QString t = item.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        out.append(n);
    }
    return out;
}

// The whole text must be a number: " 123 " is read as 123, while "12a" and an empty text give no
// value.
std::optional<qint64> numeroDivida(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

void recusa(const QString &o_que, const QString &texto)
{
    caixa::MsgBox(QString::fromUtf8("%1 não é um número: \"%2\".").arg(o_que, texto), caixa::Critico);
}

// Adds the first column of every row, so it serves both a SUM query and a plain list of values. A
// SUM over no lines is NULL, is skipped and leaves 0. With `absoluto` the sign is dropped row by
// row: -30.00 and 10.00 give 40.00.
db::Dinheiro soma(db::Connection &contas, const QString &sql, const db::Binds &binds, bool absoluto = false)
{
    db::Dinheiro total;
    for (const db::Row &r : contas.query(sql, binds)) {
        if (r.at(0).isNull())
            continue;
        const db::Dinheiro v = db::Dinheiro::deVariant(r.at(0));
        total += absoluto && v < db::Dinheiro() ? -v : v;
    }
    return total;
}

// The paid instalments of a debt, matched to its lines in memory as
// Soma_ParcelasPagasDA matches them in SQL (a NULL key matches nothing).
class ParcelasPagas {
public:
    // One query fetches all paid instalments of the debt, so matching many lines costs no further
    // queries. The columns are read by position in `da`, so the SELECT order must not change
    // alone.
    ParcelasPagas(db::Connection &contas, qint64 numDA)
        : linhas_(contas.query("SELECT Cod_ServicoDA, data_ref, Tipo, Origem, IndiceReq, valor FROM DA_Parcela "
                               "WHERE Num_DivAtiva = ? AND (situacao = 'B' OR situacao = 'X')",
                               {numDA}))
    {
    }
    bool algumaPaga() const { return !linhas_.isEmpty(); }
    // Total paid against one billed line. The service, reference, origin and index must all agree;
    // the type is compared only when the service is 0, where the code alone cannot tell the lines
    // apart. For service 12, instalments of any type count.
    db::Dinheiro da(const db::Row &linha, const QVariant &tipo) const
    {
        const QVariant servico = linha.value("Cod_ServicoDA"), ref = linha.value("data_ref"),
                       origem = linha.value("Origem"), indice = linha.value("IndiceReq");
        if (servico.isNull() || ref.isNull() || origem.isNull() || indice.isNull())
            return {};
        const bool porTipo = servico.toLongLong() == 0;
        if (porTipo && tipo.isNull())
            return {};
        db::Dinheiro total;
        for (const db::Row &p : linhas_) {
            if (p.at(0).isNull() || p.at(1).isNull() || p.at(3).isNull() || p.at(4).isNull() ||
                p.integerAt(0) != servico.toLongLong() || p.textAt(1) != ref.toString() ||
                p.integerAt(3) != origem.toLongLong() || p.integerAt(4) != indice.toLongLong())
                continue;
            if (porTipo && (p.at(2).isNull() || p.integerAt(2) != tipo.toLongLong()))
                continue;
            total += db::Dinheiro::deVariant(p.at(5));
        }
        return total;
    }

private:
    db::Rows linhas_;
};

} // namespace

// Fills `v` from zero. The number "#" means the account is not yet a debt: only the total is
// filled, from the ordinary billing of `cod_ligacao` and `data_ref`, which are not used otherwise.
// For a real debt, the principal is summed in SQL and the remaining figures are gathered in one
// pass over its lines. False means that the debt number or the exclusion list could not be read;
// the clerk has been told and `v` holds zeros.
bool Calcula_ValoresDividaRefis(db::Connection &contas, const QString &NumDA, bool IncluiDesconto,
                                const QString &ServExcluidos, qint32 cod_ligacao, const QString &data_ref,
                                ValoresDividaRefis &v)
{
    v = {};
    if (NumDA == "#") {
        v.vTotValor = soma(contas,
                           "SELECT ROUND(SUM(vr_servico + vr_auxiliar), 4) FROM Faturamento WHERE Cod_ligacao = ? "
                           "AND Data_ref = ? AND Situacao IN ('1', 'I') AND Cod_servico IN "
                           "(SELECT cod_servico FROM SERVICO WHERE SujeitoDivAtiva = 'S' AND cod_servicoDA > 0)",
                           {cod_ligacao, data_ref});
        return true;
    }
    const std::optional<qint64> n = numeroDivida(NumDA);
    if (!n) {
        recusa(QString::fromUtf8("O número da dívida"), NumDA);
        return false;
    }
    // Parsed even when the exclusions end up unused, so a malformed list refuses the call under
    // any discount type.
    const std::optional<Codigos> excluidos = listaDeCodigos(ServExcluidos);
    if (!excluidos) {
        recusa(QString::fromUtf8("Um dos serviços excluídos"), ServExcluidos);
        return false;
    }
    const ServicosRefis refis = servicosRefis(contas);
    const Codigos todos = refis.descontos + refis.multas;
    // The caller's exclusions take effect only when the programme's discount type is not 0.
    const bool excluiServicos = !excluidos->isEmpty() && rq::estado().Refis.vTipoDescontoRefis;
    const ParcelasPagas pagas(contas, *n);

    // The debt number is bound first, then the REFIS codes, then the excluded ones, matching the
    // order of the placeholders in the text.
    db::Binds bt{*n};
    QString sqlTotal = "SELECT ROUND(SUM(valor), 4) FROM DA_Faturamento WHERE Num_DivAtiva = ? AND situacao <> 'E' AND Tipo = 1 "
                       "AND " + emLista("cod_servicoDA", todos, bt, true);
    if (excluiServicos)
        sqlTotal += " AND " + emLista("cod_servicoDA", *excluidos, bt, true);
    v.vTotValor = soma(contas, sqlTotal, bt);

    const db::Rows linhas =
        contas.query("SELECT Cod_ServicoDA, data_ref, Tipo, Origem, IndiceReq, valor, situacao FROM DA_Faturamento "
                     "WHERE Num_DivAtiva = ?",
                     {*n});
    const auto situacao = [](const db::Row &l, std::initializer_list<const char *> de) {
        return std::any_of(de.begin(), de.end(), [&](const char *s) { return l.textAt(6) == s; });
    };
    // A line without a service belongs to no list, as a NULL would match no IN in SQL.
    const auto servicoEm = [](const db::Row &l, const Codigos &c) {
        return !l.at(0).isNull() && c.contains(l.integerAt(0));
    };

    // Gathers what was paid on principal lines, to be taken from the total after the loop: 500.00
    // billed with 120.00 paid leaves 380.00.
    db::Dinheiro principalPago;
    db::Dinheiro concedido;
    for (const db::Row &l : linhas) {
        // -1 matches none of the types tested below, so a line without a type can only count as a
        // fine.
        const qint64 tipo = l.at(2).isNull() ? -1 : l.integerAt(2);
        if (tipo == 7 && situacao(l, {"1", "I"}) && !l.at(5).isNull())
            v.vOutros += db::Dinheiro::deVariant(l.at(5)) - pagas.da(l, 1);
        // A line without a service is dropped when exclusions apply, just as NOT IN drops it from
        // the SQL total; otherwise its payments would reduce a total that never held it.
        if (tipo == 1 && situacao(l, {"1", "I", "J"}) &&
            !(excluiServicos && (l.at(0).isNull() || excluidos->contains(l.integerAt(0)))))
            principalPago += pagas.da(l, 1);
        // Surcharges are type 2 lines outside the REFIS services, net of what was paid on them.
        // Discounts share the type and are kept apart by their service code.
        if (tipo == 2 && situacao(l, {"1", "I", "J"}) && (todos.isEmpty() || (!l.at(0).isNull() && !todos.contains(l.integerAt(0)))))
            v.vAcrescimos += db::Dinheiro::deVariant(l.at(5)) - pagas.da(l, l.at(2));
        // A NULL situation counts as excluded, the same outcome as situacao <> 'E' in SQL.
        const bool naoExcluida = !l.at(6).isNull() && l.textAt(6) != "E";
        // Subtracting turns negative discount lines into a positive amount granted: -30.00 and
        // -20.00 make 50.00.
        if (tipo == 2 && naoExcluida && servicoEm(l, refis.descontos) && !l.at(5).isNull())
            concedido -= db::Dinheiro::deVariant(l.at(5));
        // Fines are recognised by service alone, whatever the line's type, and enter by magnitude.
        if (naoExcluida && servicoEm(l, refis.multas) && !l.at(5).isNull()) {
            const db::Dinheiro m = db::Dinheiro::deVariant(l.at(5));
            v.vMultaRefis += m < db::Dinheiro() ? -m : m;
        }
    }
    if (pagas.algumaPaga())
        v.vTotValor -= principalPago;

    db::Binds bp{*n};
    // `soma` takes the values by reference, so the codes that `emLista` appends within this same
    // argument list are there when the query runs. The magnitudes are summed, to compare with the
    // positive amount granted.
    v.vDescontoPago = soma(contas,
                           "SELECT valor FROM DA_Parcela WHERE Num_DivAtiva = ? AND Tipo = 2 AND (situacao = 'B' OR "
                           "situacao = 'X') AND " + emLista("cod_servicoDA", refis.descontos, bp),
                           bp, true);
    if (!refis.multas.isEmpty()) {
        db::Binds bm{*n};
        v.vMultaRefisPaga = soma(contas,
                                 "SELECT valor FROM DA_Parcela WHERE Num_DivAtiva = ? AND (situacao = 'B' OR "
                                 "situacao = 'X') AND " + emLista("cod_servicoDA", refis.multas, bm),
                                 bm);
    }
    // 50.00 granted with 20.00 already settled leaves 30.00 open. Without `IncluiDesconto` it is
    // 0, though the paid discount is still reported.
    v.vDescontoAberto = IncluiDesconto ? concedido - v.vDescontoPago : db::Dinheiro();
    return true;
}

// Looks in two places. First come the account's debts in the chosen situation that have an open
// instalment ('0') of a REFIS service; if none is found and `Observacao` is given, a negotiation
// of the account marked @REFIS and containing that text is enough. An account below 1 or an
// unreadable debt number gives false, and only the latter tells the clerk.
bool Verifica_DividasRefis(db::Connection &contas, int modo, const QString &NumDA, bool ParaNoPrimeiro,
                           qint32 cod_ligacao, bool NaoAjuizada, bool Ajuizada, const QString &Observacao)
{
    Q_UNUSED(ParaNoPrimeiro);
    const rq::ControleRefis &programa = rq::estado().Refis;
    QString filtro;
    switch (programa.vTipoDividaRefis) {
    case 0:
        filtro = "situacao = '050'";
        break;
    case 1:
        filtro = "situacao = '060'";
        break;
    default:
        // Equal flags, both set or both clear, accept either situation; a single flag narrows the
        // search to its own.
        filtro = NaoAjuizada == Ajuizada ? "(situacao = '050' OR situacao = '060')"
                 : NaoAjuizada           ? "situacao = '050'"
                                         : "situacao = '060'";
    }
    if (cod_ligacao < 1)
        return false;
    std::optional<qint64> uma;
    if (!NumDA.trimmed().isEmpty()) {
        uma = numeroDivida(NumDA);
        if (!uma) {
            recusa(QString::fromUtf8("O número da dívida"), NumDA);
            return false;
        }
    }
    const ServicosRefis refis = servicosRefis(contas);
    // Mode 0 looks for discounts, 1 for fines, and any other value for both.
    const Codigos servicos = modo == 0 ? refis.descontos : modo == 1 ? refis.multas : refis.descontos + refis.multas;

    // The account fills the first placeholder and the optional debt number the second, so the
    // condition has to be appended after it.
    db::Binds bd{cod_ligacao};
    QString sql = "SELECT Num_DivAtiva FROM DA_DividaAtiva WHERE " + filtro + " AND cod_ligacao = ?";
    if (uma) {
        sql += " AND Num_DivAtiva = ?";
        bd << *uma;
    }
    bool achou = false;
    // Without service codes the instalment condition could match nothing, so the debts are not
    // read. Mode 1 also skips them when the programme has no fine service. The negotiation search
    // below still runs.
    if (!servicos.isEmpty() && !(modo == 1 && programa.vServicoMultaRefis == 0)) {
        for (const db::Row &d : contas.query(sql + " ORDER BY Inscricao_Livro NULLS FIRST, Inscricao_NumInsc NULLS "
                                                   "FIRST",
                                             bd)) {
            db::Binds bc{d.integerAt(0)};
            const QString cond = emLista("cod_servicoDA", servicos, bc);
            if (contas.scalar("SELECT COUNT(*) FROM DA_Parcela WHERE Num_DivAtiva = ? AND situacao = '0' AND " + cond,
                              bc, 0)
                    .toLongLong() > 0) {
                // The answer is known: ParaNoPrimeiro only ever spared the rest of the scan.
                achou = true;
                break;
            }
        }
    }
    // This search goes by account and text alone: `NumDA`, the mode and the debt situation do not
    // narrow it.
    if (!achou && !Observacao.trimmed().isEmpty()) {
        achou = contas
                    .scalar("SELECT COUNT(*) FROM DA_Negociacao WHERE Observacao LIKE '%@REFIS%' AND cod_ligacao = ? "
                            "AND " + contas.dialect().ciLike("Observacao", "?"),
                            {cod_ligacao, "%" + db::escapeLike(Observacao) + "%"}, 0)
                    .toLongLong() > 0;
    }
    return achou;
}

// The SQL counterpart of `ParcelasPagas::da`; a change to the matching rule has to be made in
// both. A NULL argument makes its comparison true for no row, so the result is 0.
db::Dinheiro Soma_ParcelasPagasDA(db::Connection &contas, qint64 NumDA, const QVariant &Cod_ServicoDA,
                                  const QVariant &data_ref, const QVariant &tipo, const QVariant &Origem,
                                  const QVariant &IndiceReq)
{
    db::Binds b{NumDA, Cod_ServicoDA, data_ref};
    QString sql = "SELECT ROUND(SUM(valor), 4) FROM DA_Parcela WHERE Num_DivAtiva = ? AND cod_servicoDA = ? AND data_ref = ?";
    // Service 0 needs the type as well. Its value is bound here, between the reference and the
    // origin, because its placeholder stands there.
    if (!Cod_ServicoDA.isNull() && Cod_ServicoDA.toLongLong() == 0) {
        sql += " AND tipo = ?";
        b << tipo;
    }
    sql += " AND (situacao = 'B' OR situacao = 'X') AND Origem = ? AND IndiceReq = ?";
    b << Origem << IndiceReq;
    return soma(contas, sql, b);
}

// An empty table name or "da_espelho_conta" gives 0 without a query. Here service and type must
// both match, even for a service other than 0.
db::Dinheiro Soma_ValorPagoDA(db::Connection &contas, const QString &tabela, qint64 NumDA, int Cod_ServicoDA,
                              int tipo)
{
    if (tabela.isEmpty() || tabela == "da_espelho_conta")
        return {};
    // A name, never SQL: it must be a table of the accounts database.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A table name cannot be bound as a value and is joined into the text, so it must pass both
    // tests first. A name that fails throws instead of giving 0, which would read as nothing paid.
    if (!nome.match(tabela).hasMatch() || !contas.tableExists(tabela))
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Tabela inexistente: %1").arg(tabela));
    return soma(contas,
                "SELECT ROUND(SUM(valor), 4) FROM " + tabela +
                    " WHERE Num_DivAtiva = ? AND (situacao = 'B' OR situacao = 'X') AND Cod_ServicoDA = ? AND Tipo = ?",
                {NumDA, Cod_ServicoDA, tipo});
}

// Sums billed lines, paid or not, leaving out situation 'E'. The filters for debt and account
// combine when both are set; with neither, the whole table is summed.
db::Dinheiro Soma_ValorFaturamentoDA(db::Connection &contas, const FiltroFaturamentoDA &filtro, int tipo,
                                     int Cod_ServicoDA)
{
    QStringList cond;
    db::Binds b;
    if (filtro.NumDA) {
        cond << "Num_DivAtiva = ?";
        b << *filtro.NumDA;
    }
    if (filtro.cod_ligacao) {
        cond << "Cod_ligacao = ?";
        b << *filtro.cod_ligacao;
    }
    if (cond.isEmpty())
        cond << "1 = 1";
    // A service of 1 or more replaces the type condition: type 2 with service 15 sums all lines of
    // service 15, whatever their type.
    if (Cod_ServicoDA < 1) {
        cond << "Tipo = ?";
        b << tipo;
    } else {
        cond << "Cod_ServicoDA = ?";
        b << Cod_ServicoDA;
    }
    return soma(contas, "SELECT ROUND(SUM(valor), 4) FROM DA_Faturamento WHERE " + cond.join(" AND ") + " AND situacao <> 'E'",
                b);
}

QString Busca_VencimentoDividaAtiva(db::Connection &contas, qint64 NumDA, qint32 cod_ligacao)
{
    // The earliest due date of the open principal lines: one answer on both backends.
    const QVariant venc = contas.scalar("SELECT Dt_venc FROM DA_Faturamento WHERE Tipo = 1 AND Situacao NOT IN "
                                        "('B', 'X', 'E') AND Num_DivAtiva = ? AND Cod_ligacao = ? "
                                        "ORDER BY Dt_venc NULLS FIRST LIMIT 1",
                                        {NumDA, cod_ligacao});
    // Without an open principal line the answer is today's date. A stored value that cannot be
    // read as a date gives an empty text instead, so callers must expect both.
    if (!venc.isValid())
        return QDate::currentDate().toString("dd/MM/yyyy");
    const QDateTime d = rq::ParaDataHora(venc);
    return d.isValid() ? d.date().toString("dd/MM/yyyy") : QString();
}

// False covers three cases: an update on another day, no such debt, and a failed query.
bool Verifica_DividaAtualizadaHoje(db::Connection &contas, qint64 NumDA)
{
    bool hoje = false;
    rq::Protecao p;
    if (!p([&] {
            // Cleared inside the block, so if it runs again no answer is carried over from an
            // earlier run.
            hoje = false;
            for (const db::Row &r :
                 contas.query("SELECT dt_ult_atualizacao FROM DA_DividaAtiva WHERE Num_DivAtiva = ?", {NumDA}))
                if (rq::ParaDataHora(r.at(0)).date() == QDate::currentDate())
                    hoje = true;
        }))
        return false;
    return hoje;
}

QString Busca_NomeServicoDA(db::Connection &contas, int Cod_ServicoDA)
{
    // Codes of 0 or less name no service and are answered without a query.
    if (Cod_ServicoDA <= 0)
        return {};
    return contas.scalar("SELECT nome_servicoDA FROM DA_Servico WHERE Cod_ServicoDA = ?", {Cod_ServicoDA}).toString();
}

// Takes "yyyymm" and steps back a day from the first of the next month, so leap years need no case
// of their own: "202402" gives 29 February 2024. A text that forms no date gives an invalid QDate.
QDate Ultimo_DiaMes(const QString &referencia)
{
    const QDate primeiro = QDate::fromString(referencia.trimmed() + "01", "yyyyMMdd");
    return primeiro.isValid() ? primeiro.addMonths(1).addDays(-1) : QDate();
}

} // namespace suite
