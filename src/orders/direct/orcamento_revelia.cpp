/*
 * Keeps an order's budget as a list of fixed-width text lines and works out its fees, discount and
 * instalments. The text is the only state: MontaLinha writes a line, LeLinha reads it back, and
 * the totals and AjustaOrcamento parse the lines again whenever they need a figure.
 * AjustaOrcamento needs the list sorted and hands it back sorted, with fees recomputed from the
 * services and materials. Calcula_Parcelas splits the whole amount and Define_Valor a single
 * value, both choosing their rule by the charge text. The request type lookups at the top feed the
 * same window.
 */
#include "orders/direct/orcamento_revelia.h"

#include "common/camposfixos.h"
#include "common/utf8.h"
#include "requests/common/precos.h"
#include "requests/misc/diversos.h"

#include <algorithm>

namespace rq::revelia {

namespace {

// Kind, " - ", name, quantity, value, blanks, service code.
const fixo::Layout &layoutLinhaRevelia()
{
    // Each entry is a starting column, counted from 1, and a width, 67 characters in all. Writing
    // and reading share this table, and LeLinha also addresses columns 39 to 43 directly, so
    // moving the quantity field means changing both.
    static const fixo::Layout l = {{1, 1}, {2, 3}, {5, 30}, {35, 9}, {44, 10}, {54, 10}, {64, 4, fixo::Tipo::Numero}};
    return l;
}

const db::Dinheiro kCemRevelia = db::Dinheiro::deInteiro(100);

// Only the first row counts, so the query's order decides between types of equal description. No
// row gives nullopt.
std::optional<TipoRevelia> tipoDaLinhaRevelia(const db::Rows &r)
{
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &t = r.front();
    TipoRevelia tipo;
    tipo.chaves = LeChavesTipo(t);
    tipo.emiteOS = t.text("emite_os");
    tipo.corteRelig = t.text("corte_relig");
    tipo.emiteVistoria = t.text("emite_vistoria");
    tipo.tipoOS = t.text("Tipo_OS");
    tipo.secoes = SecoesOS::de(tipo.tipoOS);
    tipo.textoTempo = TextoTempoExecucao(tipo.chaves.Tempo);
    return tipo;
}

// v × (100 − pct) / 100 at four decimals.
db::Dinheiro menosPercentualRevelia(db::Dinheiro v, db::Dinheiro pct)
{
    // 200 less 10 percent is 200 × 90 / 100 = 180.
    return requests::escala(v, kCemRevelia - pct, kCemRevelia, 4);
}

// Hours and minutes are turned into plain minutes so that sums carry: 1:50 plus 0:20 is 130
// minutes, or 2:10.
int minutosRevelia(db::Dinheiro horasMinutos)
{
    return requests::horasDe(horasMinutos) * 60 + requests::minutosDe(horasMinutos);
}

} // namespace

// ---- the request type ----

std::optional<TipoRevelia> TipoPorDescricao(db::Connection &req, const QString &descricao)
{
    // Compared as the old server did: case and trailing blanks ignored.
    return tipoDaLinhaRevelia(req.query("SELECT * FROM Tipo_Requerimento WHERE " +
                                            req.dialect().ciEquals("TRIM(Descricao)", "?") +
                                            " ORDER BY Cod_requerimento",
                                        {descricao.trimmed()}));
}

std::optional<TipoRevelia> TipoPorCodigo(db::Connection &req, qint64 codigo)
{
    return tipoDaLinhaRevelia(req.query("SELECT * FROM Tipo_Requerimento WHERE Cod_requerimento = ?", {codigo}));
}

// Codes 0, 2 and 3 are matched by their text. Everything else, a blank included, counts as 1,
// which is why 1 is not in the loop.
int CodigoCobranca(const QString &texto)
{
    const QString t = texto.trimmed();
    for (int codigo : {0, 2, 3})
        if (t == diversos::TextoCobranca(codigo))
            return codigo;
    return 1;
}

// ---- budget lines ----

QString FormataValor(db::Dinheiro v)
{
    return diversos::FormataValor(v);
}

// Gives nullopt rather than a cut or shifted line when something doesn't fit its columns, so
// callers must test the result.
std::optional<QString> MontaLinha(const LinhaRevelia &l)
{
    const QString nome = l.nome.trimmed();
    // Rounded before the limits are tested: 999999.996 becomes 1000000.00 and is refused.
    const db::Dinheiro valor = l.valor.arredondado(2);
    if (nome.size() > 30 || valor >= db::Dinheiro::deInteiro(1000000) || valor <= db::Dinheiro::deInteiro(-100000))
        return std::nullopt;
    QString qtde;
    if (l.hora) {
        // An hour quantity runs from 00:00 to 99:59; a negative one is refused.
        const int m = minutosRevelia(l.qtde);
        if (l.qtde < db::Dinheiro() || m / 60 > 99)
            return std::nullopt;
        // Four blanks put the colon at column 41, where LeLinha looks for it: 1 hour 30 becomes "
        // 01:30", nine characters.
        qtde = QString(4, ' ') + zeros(m / 60, 2) + ":" + zeros(m % 60, 2);
    } else {
        const db::Dinheiro q = l.qtde.arredondado(2);
        if (q >= db::Dinheiro::deInteiro(100000) || q <= db::Dinheiro::deInteiro(-10000))
            return std::nullopt;
        qtde = fixo::AlinhaDireita(FormataValor(q), 9);
    }
    // Kind and name come first, so comparing whole lines as text sorts them by kind and then by
    // name. Columns 54 to 63 stay blank.
    return fixo::escreve(layoutLinhaRevelia(), {l.tipo, " - ", nome, qtde, fixo::AlinhaDireita(FormataValor(valor), 10),
                                                {}, QString::number(l.codigo)});
}

// The reverse of MontaLinha. It reports no failure: a quantity or value that LeValor can't read
// becomes zero.
LinhaRevelia LeLinha(const QString &linha)
{
    const QStringList c = fixo::le(layoutLinhaRevelia(), linha);
    LinhaRevelia l;
    l.tipo = c[0].trimmed();
    l.nome = c[2].trimmed();
    // The colon at column 41 is the only mark of an hour quantity; the hours are in the two
    // columns before it and the minutes in the two after.
    l.hora = fixo::Pedaco(linha, 41, 1) == ":";
    if (l.hora)
        l.qtde = requests::quantidadeHoras(int(fixo::ValorNumerico(fixo::Pedaco(linha, 39, 2))),
                                           int(fixo::ValorNumerico(fixo::Pedaco(linha, 42, 2))));
    else
        l.qtde = requests::LeValor(c[3]).value_or(db::Dinheiro());
    l.valor = requests::LeValor(c[4]).value_or(db::Dinheiro());
    l.codigo = fixo::ValorNumerico(c[6]);
    return l;
}

// The match is exact, accents and case included, and any other text gives nullopt.
std::optional<Operacao> OperacaoDe(const QString &texto)
{
    if (texto == u("Inclusão"))
        return Operacao::Inclusao;
    if (texto == u("Exclusão"))
        return Operacao::Exclusao;
    if (texto == u("Exibição"))
        return Operacao::Exibicao;
    return std::nullopt;
}

// Lines of kind "T" are in neither total, so a fee is not worked out over other fees.
TotaisRevelia Totais(const QStringList &linhas)
{
    TotaisRevelia t;
    for (const QString &texto : linhas) {
        const LinhaRevelia l = LeLinha(texto);
        if (l.tipo == "M")
            t.materiais += l.valor;
        else if (l.tipo == "S")
            t.servicos += l.valor;
    }
    return t;
}

// Unlike Totais, this adds every line whatever its kind, fees included.
db::Dinheiro SomaLinhas(const QStringList &linhas)
{
    db::Dinheiro s;
    for (const QString &l : linhas)
        s += LeLinha(l).valor;
    return s;
}

// Works on copies of the list and the quantity and assigns them back only at the end, so NaoCabe
// leaves the caller's values untouched. An unknown service changes no line, but the fees are still
// recomputed and the result is Feito.
Ajuste AjustaOrcamento(db::Connection &req, QStringList &linhas, Operacao op, qint64 codigo, db::Dinheiro &vQtde,
                       db::Dinheiro valorArmazenado, bool vAdicionar, db::Dinheiro valorDigitado)
{
    QStringList novas = linhas;
    db::Dinheiro qtde = vQtde;
    const db::Rows servico = req.query("SELECT * FROM Servico WHERE cod_servico = ?", {codigo});
    if (!servico.isEmpty()) {
        const requests::Preco preco = requests::precoDe(servico.front());
        const int achada = int(std::find_if(novas.begin(), novas.end(),
                                            [&](const QString &t) { return LeLinha(t).codigo == codigo; }) -
                               novas.begin());
        if (achada < novas.size()) {
            // Only an inclusion merges with the line already there, adding or subtracting by
            // vAdicionar. Without such a line the quantity is taken as given.
            if (op == Operacao::Inclusao) {
                const LinhaRevelia antiga = LeLinha(novas[achada]);
                if (antiga.hora) {
                    const int m = vAdicionar ? minutosRevelia(antiga.qtde) + minutosRevelia(qtde)
                                             : minutosRevelia(antiga.qtde) - minutosRevelia(qtde);
                    // Taking more time than the line holds stops at 0:00.
                    qtde = requests::quantidadeHoras(qMax(0, m) / 60, qMax(0, m) % 60);
                } else {
                    qtde = vAdicionar ? antiga.qtde + qtde : antiga.qtde - qtde;
                }
            }
            // The old line goes in every operation. An exclusion ends there; the others insert a
            // rebuilt line, possibly at another position if the service's name has changed.
            novas.removeAt(achada);
        }
        if (op != Operacao::Exclusao) {
            LinhaRevelia l;
            l.tipo = preco.tipo;
            l.nome = servico.front().text("nome_servico");
            l.hora = preco.hora;
            l.qtde = qtde;
            l.codigo = codigo;
            // The value has an order of preference: the stored one for a display, then a typed one
            // that isn't zero, then the one computed from price and quantity.
            if (op == Operacao::Exibicao)
                l.valor = valorArmazenado;
            else if (!valorDigitado.zero())
                l.valor = valorDigitado;
            else
                l.valor = requests::valorItem(preco, qtde);
            const std::optional<QString> texto = MontaLinha(l);
            if (!texto)
                return Ajuste::NaoCabe;
            // upper_bound only finds the right place in a sorted list, so the lines received must
            // already be in text order.
            novas.insert(std::upper_bound(novas.begin(), novas.end(), *texto), *texto);
        }
    }
    // Fees follow the services and materials totals.
    const TotaisRevelia t = Totais(novas);
    for (QString &texto : novas) {
        LinhaRevelia l = LeLinha(texto);
        if (l.tipo != "T")
            continue;
        // A "T" line whose service has no positive percentage keeps the value it has.
        const db::Rows taxa =
            req.query("SELECT * FROM Servico WHERE cod_servico = ? AND (perc_agua > 0 OR perc_esgo > 0)", {l.codigo});
        if (taxa.isEmpty())
            continue;
        l.hora = false;
        // The totals were taken before this loop and leave fees out, so the order in which fees
        // are recomputed doesn't matter.
        l.valor = requests::valorTaxa(requests::precoDe(taxa.front()), l.qtde, t.servicos, t.materiais);
        const std::optional<QString> nova = MontaLinha(l);
        if (!nova)
            return Ajuste::NaoCabe;
        texto = *nova; // same sort key: kind and name come first
    }
    linhas = novas;
    vQtde = qtde;
    return Ajuste::Feito;
}

QVector<ItemPreOrcamentoRevelia> PreOrcamento(db::Connection &req, qint64 codRequerimento)
{
    QVector<ItemPreOrcamentoRevelia> out;
    for (const diversos::ItemPreOrcamento &i : diversos::PreOrcamento(req, codRequerimento))
        out.push_back({i.codigo, i.qtde});
    return out;
}

// ---- instalments ----

int LeParcelas(const QString &texto)
{
    return diversos::LeParcelas(texto);
}

// The charge text picks the rule; a text that matches none leaves the total as the amount to pay,
// with no discount, down payment or instalments computed.
Calculo Calcula_Parcelas(const EntradaCalculo &e)
{
    Calculo c;
    c.total = c.aPagar = e.total;
    const QString tipo = e.tipoCobranca.trimmed();
    // The discount is a percentage: 300 with "10" leaves 270 to pay. An unreadable, zero or
    // negative one leaves the amount whole.
    auto aplicaDesconto = [&] {
        c.desconto = requests::LeValor(e.desconto).value_or(db::Dinheiro());
        if (c.desconto > db::Dinheiro())
            c.aPagar = menosPercentualRevelia(c.total, c.desconto);
    };
    if (tipo == diversos::TextoCobranca(0)) {
        c.total = c.aPagar = {};
        c.parcelas = 1;
    } else if (tipo == diversos::TextoCobranca(2)) {
        aplicaDesconto();
        c.parcelas = LeParcelas(e.parcelas);
        c.entrada = c.aPagar;
    } else if (tipo == diversos::TextoCobranca(1) || tipo == diversos::TextoCobranca(3)) {
        aplicaDesconto();
        c.parcelas = LeParcelas(e.parcelas);
        const db::Dinheiro um = db::Dinheiro::deInteiro(1);
        if (c.parcelas == 0) {
            c.entrada = c.aPagar;
        } else if (e.entradaDigitada) {
            // A typed down payment stands as the first instalment, so the rest is spread over one
            // fewer: 300 in 3 with 120 down gives 180 / 2 = 90. With a single instalment that
            // divisor would be zero, so the whole amount is used instead.
            c.entrada = requests::LeValor(e.entrada).value_or(db::Dinheiro());
            c.vrParcelas = c.parcelas < 2
                               ? requests::escala(c.aPagar, um, db::Dinheiro::deInteiro(c.parcelas), 4)
                               : requests::escala(c.aPagar - c.entrada, um, db::Dinheiro::deInteiro(c.parcelas - 1), 4);
        } else {
            // With nothing typed, the down payment equals the other instalments: 300 in 3 gives
            // 100 each.
            c.vrParcelas = c.entrada = requests::escala(c.aPagar, um, db::Dinheiro::deInteiro(c.parcelas), 4);
        }
    }
    return c;
}

// 50 down on 200 is 50 × 100 / 200 = 25 percent.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar)
{
    return requests::escala(entrada, kCemRevelia, aPagar, 4);
}

// Here `d` is the discount percentage and `p` the share that goes into the first instalment. A
// value of 200 with d = 10, p = 25 and 4 instalments is 180 net: the first takes 45, and the
// remaining 135 over 3 gives 45.00 each. For a charge text that matches none of the branches,
// parcelado is the value unchanged.
Partes Define_Valor(const QString &tipoCobranca, db::Dinheiro valor, db::Dinheiro d, db::Dinheiro p, int parcelas)
{
    Partes r;
    r.parcelado = valor;
    const QString tipo = tipoCobranca.trimmed();
    const db::Dinheiro zero;
    if (tipo == diversos::TextoCobranca(1) || tipo == diversos::TextoCobranca(3)) {
        const db::Dinheiro liquido = d > zero ? menosPercentualRevelia(valor, d) : valor;
        if (parcelas <= 0) {
            // Nothing is split: the first instalment carries the whole line.
            r.primeira = liquido;
            r.parcelado = {};
            return r;
        }
        if (d > zero)
            r.parcelado = p > zero ? menosPercentualRevelia(liquido, p) : liquido;
        else if (!p.zero() && p != kCemRevelia)
            r.parcelado = menosPercentualRevelia(valor, p);
        r.primeira = requests::escala(liquido, p, kCemRevelia, 4);
        // The first instalment is already apart, so the divisor is one less than the count, but no
        // lower than 1 so that a single instalment doesn't divide by zero.
        r.parcelado = requests::escala(r.parcelado, db::Dinheiro::deInteiro(1),
                                       db::Dinheiro::deInteiro(parcelas > 1 ? parcelas - 1 : 1), 2);
    } else if (tipo == diversos::TextoCobranca(2)) {
        // This charge isn't split: both parts carry the full discounted value, rounded to cents,
        // and are not meant to be added together.
        r.parcelado = r.primeira = menosPercentualRevelia(valor, d).arredondado(2);
    }
    return r;
}

} // namespace rq::revelia
