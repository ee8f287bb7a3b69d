/*
 * Turns a Servico row into a price and prices whole budgets with it in fixed point. Amounts are
 * handled as integers of ten-thousandths (12.5 is 125000), multiplied in 128 bits and brought back
 * by one rounded division. A caller gets a Preco from lePreco or precoDe, puts it in its lines and
 * hands them to precifica, which goes through valorItem and valorTaxa. LeValor is the way in for
 * typed numbers.
 */
#include "requests/common/precos.h"

#include "common/estado/estado.h"

#include <QLocale>

namespace rq::requests {

Preco precoDe(const db::Row &r)
{
    Preco p;
    p.tipo = r.text("tipo").trimmed().toUpper();
    // The flag needs type S as well, so a material or fee marked for hour conversion is still
    // priced by plain quantity.
    p.hora = p.tipo == "S" && r.text("converte_hora").trimmed().toUpper() == "S";
    p.vl_fixo = db::Dinheiro::deVariant(r.value("vl_fixo"));
    p.perc_agua = db::Dinheiro::deVariant(r.value("perc_agua"));
    p.perc_esgo = db::Dinheiro::deVariant(r.value("perc_esgo"));
    return p;
}

std::optional<Preco> lePreco(db::Connection &c, qint64 codigo)
{
    const db::Rows r = c.query("SELECT tipo, converte_hora, vl_fixo, perc_agua, perc_esgo FROM " +
                                   c.tableName(estado().Conexao_Requerimento->ownDb(), "Servico") +
                                   " WHERE cod_servico = ?",
                               {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return precoDe(r.front());
}

db::Dinheiro multiplica(db::Dinheiro a, db::Dinheiro b)
{
    // Both factors carry four decimals, so the raw product carries eight and is divided by 10000
    // once. 128 bits are needed: 1,000,000 × 1,000,000 is 10^20 in raw units, beyond a qint64.
    return db::Dinheiro::deDecimos4(db::divideArredondado(__int128(a.decimos4()) * b.decimos4(), 10000));
}

db::Dinheiro percentual(db::Dinheiro valor, db::Dinheiro base)
{
    // The extra 100 turns the rate into a fraction: 10 percent of 250 is 100000 × 2500000 /
    // 1000000 = 250000, that is 25.
    return db::Dinheiro::deDecimos4(db::divideArredondado(__int128(valor.decimos4()) * base.decimos4(), 10000 * 100));
}

db::Dinheiro escala(db::Dinheiro v, db::Dinheiro num, db::Dinheiro den, int casas)
{
    if (den.zero())
        return {};
    // `passo` is the smallest step of the result in ten-thousandths: 100 for two decimals, 1 for
    // four. Dividing by it together with `den` rounds once, straight to the wanted place: 100 × 1
    // / 3 to two decimals gives q = 3333, and times 100 it is 33.33.
    qint64 passo = 1;
    for (int i = casas; i < 4; ++i)
        passo *= 10;
    const qint64 q = db::divideArredondado(__int128(v.decimos4()) * num.decimos4(), __int128(den.decimos4()) * passo);
    return db::Dinheiro::deDecimos4(q * passo);
}

std::optional<db::Dinheiro> LeValor(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype virgula = t.lastIndexOf(','), ponto = t.lastIndexOf('.');
    if (virgula >= 0 && ponto > virgula) {
        // "1,234.56": the point came last, so it is the decimal mark.
        t.remove(',');
    } else if (virgula < 0) {
        // Without a comma the points group thousands only when they do so
        // ("1.234"), else a point is the decimal mark ("12.5").
        const QStringList partes = t.split('.');
        // Every group after the first must have three characters: "1.234.567" becomes 1234567,
        // while "1.23" keeps its point.
        bool agrupa = partes.size() > 1;
        for (qsizetype i = 1; i < partes.size(); ++i)
            agrupa = agrupa && partes[i].size() == 3;
        if (agrupa)
            t.remove('.');
    }
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

db::Dinheiro quantidadeHoras(int horas, int minutos)
{
    return db::Dinheiro::deDecimos4(qint64(horas) * 10000 + qint64(minutos) * 100);
}

// The sign is dropped here and in minutosDe. For 2.30 (raw 23000) this gives 2, and the remainder
// 3000 / 100 gives 30 minutes.
int horasDe(db::Dinheiro qtde) { return int(qAbs(qtde.decimos4()) / 10000); }

int minutosDe(db::Dinheiro qtde) { return int(qAbs(qtde.decimos4()) % 10000 / 100); }

db::Dinheiro valorItem(const Preco &p, db::Dinheiro qtde)
{
    if (!p.hora)
        return multiplica(p.vl_fixo, qtde);
    const db::Dinheiro horas = p.vl_fixo * horasDe(qtde);
    // Minutes are multiplied by the price before dividing by 60, so only the final amount is
    // rounded. At 50 per hour, 2.30 is 100 + 50 × 30 / 60 = 125.
    const db::Dinheiro minutos =
        db::Dinheiro::deDecimos4(db::divideArredondado(__int128(p.vl_fixo.decimos4()) * minutosDe(qtde), 60));
    return horas + minutos;
}

db::Dinheiro valorTaxa(const Preco &p, db::Dinheiro qtde, db::Dinheiro servicos, db::Dinheiro materiais)
{
    db::Dinheiro v = multiplica(p.vl_fixo, qtde);
    if (p.perc_agua > db::Dinheiro())
        v += percentual(p.perc_agua, servicos);
    if (p.perc_esgo > db::Dinheiro())
        v += percentual(p.perc_esgo, materiais);
    return v;
}

Totais precifica(QVector<LinhaOrcamento> &linhas)
{
    Totais t;
    for (LinhaOrcamento &l : linhas) {
        if (l.preco.tipo == "T")
            continue;
        l.valor = valorItem(l.preco, l.qtde);
        if (l.preco.tipo == "M")
            t.materiais += l.valor;
        else if (l.preco.tipo == "S")
            t.servicos += l.valor;
    }
    // Fees need a second pass because their percentages apply to the finished service and material
    // totals, and a fee may stand before those lines in the list.
    for (LinhaOrcamento &l : linhas)
        if (l.preco.tipo == "T") {
            l.valor = valorTaxa(l.preco, l.qtde, t.servicos, t.materiais);
            t.taxas += l.valor;
        }
    return t;
}

} // namespace rq::requests
