/*
 * Treats each budget line as fixed-width text: a change reads the lines back into fields, works on
 * them and writes them out again. AjustaOrcamento runs that cycle on a copy of the list, merging
 * or removing one service, sorting, summing services and materials and then repricing fees from
 * those sums, and it replaces the caller's list only at the end. The line writer and the line
 * reader must therefore agree on every column position. The instalment dates and the offered
 * charge types are separate calculations that rest on their arguments alone.
 */
#include "requests/registration/orcamento_altcad.h"

#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "requests/common/precos.h"
#include "requests/misc/diversos.h"

#include <algorithm>

namespace rq::altcad {

namespace {

// Pads on the left and leaves a longer text uncut, so MontaLinhaOrc can still tell from its size
// that it overflows.
QString direitaOrc(const QString &t, int n)
{
    return t.size() >= n ? t : QString(n - t.size(), ' ') + t;
}

// Whole minutes let hour quantities be merged with a carry: 1:50 is 110, plus 0:20 is 130, which
// goes back as 2:10.
int minutosOrc(db::Dinheiro qtde)
{
    return requests::horasDe(qtde) * 60 + requests::minutosDe(qtde);
}

} // namespace

std::optional<QString> MontaLinhaOrc(const LinhaOrc &l)
{
    const QString nome = l.nome.trimmed();
    const QString valor = diversos::FormataValor(l.valor);
    QString qtde;
    if (l.hora) {
        const int h = requests::horasDe(l.qtde), m = requests::minutosDe(l.qtde);
        if (h > 99 || h < 0 || m < 0)
            return std::nullopt;
        // The four blanks put the hours at positions 38 and 39 and the colon at 40, where
        // LeLinhaOrc looks for it to recognise an hour line.
        qtde = QString(4, ' ') + zeros(h, 2) + ":" + zeros(m, 2);
    } else {
        qtde = direitaOrc(diversos::FormataValor(l.qtde), 9);
    }
    // An oversized field is refused, not cut: one extra character would shift everything after it,
    // and the reader goes by position.
    if (nome.size() > 30 || qtde.size() > 9 || valor.size() > 10 || l.codigo < 0 || l.codigo > 9999)
        return std::nullopt;
    return l.tipo.left(1).leftJustified(1) + " - " + nome.leftJustified(30) + qtde + direitaOrc(valor, 10) +
           QString(10, ' ') + zeros(l.codigo, 4);
}

LinhaOrc LeLinhaOrc(const QString &linha)
{
    LinhaOrc l;
    l.tipo = linha.left(1).trimmed();
    l.nome = linha.mid(4, 30).trimmed();
    l.hora = linha.mid(40, 1) == ":";
    if (l.hora)
        l.qtde = requests::quantidadeHoras(linha.mid(38, 2).toInt(), linha.mid(41, 2).toInt());
    else
        l.qtde = diversos::LeValor(linha.mid(34, 9)).value_or(db::Dinheiro());
    // A value that cannot be read counts as zero, here and in the totals built on it.
    l.valor = diversos::LeValor(linha.mid(43, 10)).value_or(db::Dinheiro());
    l.codigo = linha.right(4).trimmed().toLongLong();
    return l;
}

OpOrc OpOrcDe(const QString &vTipo)
{
    if (vTipo == u("Inclusão"))
        return OpOrc::Inclusao;
    if (vTipo == u("Exibição"))
        return OpOrc::Exibicao;
    // Text that matches neither name exactly, accents included, ends up as a removal.
    return OpOrc::Exclusao;
}

db::Dinheiro TotalOrcamento(const QStringList &linhas)
{
    db::Dinheiro t;
    for (const QString &l : linhas)
        t = t + LeLinhaOrc(l).valor;
    return t;
}

Ajuste AjustaOrcamento(db::Connection &req, QStringList &linhas, OpOrc op, qint64 codigo, db::Dinheiro &vQtde,
                       db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado,
                       Subtotais &subtotais, TaxasOrc taxas)
{
    const QString servico = req.tableName(estado().Conexao_Requerimento->ownDb(), "Servico");
    const db::Rows r = req.query("SELECT * FROM " + servico + " WHERE cod_servico = ?", {codigo});
    QStringList novas = linhas;
    if (!r.isEmpty()) {
        const requests::Preco preco = requests::precoDe(r.front());
        int achada = -1;
        for (int i = 0; i < novas.size() && achada < 0; ++i)
            if (LeLinhaOrc(novas.at(i)).codigo == codigo)
                achada = i;
        if (achada >= 0) {
            const LinhaOrc listada = LeLinhaOrc(novas.at(achada));
            if (op == OpOrc::Inclusao) {
                if (listada.hora) {
                    const int m = vAdicionar ? minutosOrc(listada.qtde) + minutosOrc(vQtde)
                                             : minutosOrc(listada.qtde) - minutosOrc(vQtde);
                    vQtde = requests::quantidadeHoras(m / 60, m % 60);
                } else {
                    vQtde = vAdicionar ? listada.qtde + vQtde : listada.qtde - vQtde;
                }
            }
            novas.removeAt(achada);
        }
        if (op != OpOrc::Exclusao) {
            LinhaOrc l;
            l.tipo = preco.tipo;
            l.nome = r.front().text("nome_servico");
            l.hora = preco.hora;
            l.qtde = vQtde;
            l.codigo = codigo;
            // A shown line keeps the value handed in. An added one takes vValor_Alterado unless
            // that is zero, and only then the price worked out for the merged quantity.
            if (op == OpOrc::Exibicao)
                l.valor = vOrcamento_Valor;
            else
                l.valor = vValor_Alterado != db::Dinheiro() ? vValor_Alterado : requests::valorItem(preco, vQtde);
            const std::optional<QString> texto = MontaLinhaOrc(l);
            if (!texto)
                return Ajuste::NaoCabe;
            novas << *texto;
        }
    }
    std::sort(novas.begin(), novas.end());
    subtotais = {};
    for (const QString &t : novas) {
        const LinhaOrc l = LeLinhaOrc(t);
        if (l.tipo == "S")
            subtotais.servicos = subtotais.servicos + l.valor;
        else if (l.tipo == "M")
            subtotais.materiais = subtotais.materiais + l.valor;
    }
    // Fees wait until both subtotals are complete, and their own values are not part of them, so
    // one fee does not raise another.
    if (op != OpOrc::Exibicao) {
        for (QString &t : novas) {
            LinhaOrc l = LeLinhaOrc(t);
            if (l.tipo != "T")
                continue;
            const std::optional<requests::Preco> p = requests::lePreco(req, l.codigo);
            if (!p || (taxas == TaxasOrc::ComPercentual && p->perc_agua <= db::Dinheiro() &&
                       p->perc_esgo <= db::Dinheiro()))
                continue;
            l.valor = requests::valorTaxa(*p, l.qtde, subtotais.servicos, subtotais.materiais);
            if (const std::optional<QString> texto = MontaLinhaOrc(l))
                t = *texto;
            else
                return Ajuste::NaoCabe;
        }
    }
    linhas = novas;
    return Ajuste::Feito;
}

QVector<QDate> VencimentosAltCad(const QDate &primeira, int n)
{
    QVector<QDate> datas;
    if (!primeira.isValid() || n <= 0)
        return datas;
    datas << primeira;
    int dia = primeira.day();
    for (int i = 2; i <= n; ++i) {
        // From the first of a month, 35 days always land on day 5 to 8 of the next one. A first
        // date of 31 January 2023 gives 28 February and then 28 March, because the reduced day is
        // kept in `dia`.
        const QDate mes = QDate(datas.back().year(), datas.back().month(), 1).addDays(35);
        dia = qMin(dia, mes.month() == 2 ? 28 : mes.daysInMonth());
        datas << QDate(mes.year(), mes.month(), dia);
    }
    return datas;
}

QVector<int> CobrancasOferecidas(const QString &emiteConta, const QString &informaContasConsumo, bool parcelasSoComS)
{
    QVector<int> out;
    if (emiteConta != "N")
        out << 1;
    if (parcelasSoComS ? emiteConta == "S" : emiteConta != "N")
        out << 2;
    if (informaContasConsumo != "N")
        out << 3;
    out << 0;
    return out;
}

} // namespace rq::altcad
