/*
 * Packs budget lines and connection-type lines into fixed-place text, reads them back, and does
 * the arithmetic on them: pricing, fees, discount, entry and instalments. The text lines are the
 * budget's working state: AjustaOrcamento parses a line, changes it and writes it again, so the
 * builders and the readers must agree on each position. The database is only read here, through
 * the connection handed in. The payment functions take plain values and pick their case by the
 * full text of the charging type.
 */
#include "requests/connection/orcamento.h"

#include "common/camposfixos.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::ligacao {

using requests::LeValor;

namespace {

const db::Dinheiro kCem = db::Dinheiro::deInteiro(100);

// Both texts are compared whole, accents included, so they must stay letter for letter what
// TextoTipoCobranca gives for codes 1 and 3. A text changed on one side only would drop to the
// last branch of CalculaParcelas, which sets no instalments.
bool ehCobrancaParcelada(const QString &t)
{
    const QString s = t.trimmed();
    return s == u("Cobrança imediata/parcelada") || s == u("Cobrança efetuada no Ruvado v Eroriza");
}

// Text that LeValor cannot read counts as zero, so a caller cannot tell it from a typed 0.
db::Dinheiro valorOuZero(const QString &texto)
{
    return LeValor(texto).value_or(db::Dinheiro());
}

// An hour quantity is hours.minutes, not a decimal: 1.30 is 90 minutes. The sign is taken from the
// whole quantity and put on the total.
int minutosTotais(db::Dinheiro qtde)
{
    const int m = requests::horasDe(qtde) * 60 + requests::minutosDe(qtde);
    return qtde < db::Dinheiro() ? -m : m;
}

// The one-letter codes are trimmed because they are compared exactly later, as in
// NaturezasListadas; a padded "A " would match nothing.
TipoLigacao tipoLigacaoDe(const db::Row &r)
{
    TipoLigacao t;
    t.codigo = r.value("cod_tipo_ligacao").toLongLong();
    t.descricao = r.text("descricao");
    t.tipo = r.text("tipo").trimmed();
    t.ligacao = r.text("ligacao").trimmed();
    t.desmembramento = r.text("desmembramento").trimmed();
    t.situacao = r.text("situacao").trimmed();
    t.prazoExpiracao = r.value("prazo_expiracao").toInt();
    return t;
}

} // namespace

// Places counted from 0: type 0, name 4-33, quantity 34-42, value 43-52, code 63-66, connection
// type 68-70. An hour quantity is four blanks and hh:mm, which puts the colon at 40, the mark by
// which the readers know an hour line. The places hold only while the quantity fits in 9
// characters and the value in 10, since rightJustified pads but does not cut.
QString MontaLinhaOrcamento(const LinhaOrcamento &l)
{
    QString qtde;
    if (l.hora)
        qtde = "    " + fixo::Zeros(requests::horasDe(l.qtde), 2) + ":" + fixo::Zeros(requests::minutosDe(l.qtde), 2);
    else
        qtde = FormataNumero(l.qtde, 2, true).rightJustified(9);
    return l.tipo.left(1).leftJustified(1) + " - " + fixo::Ajusta(l.nome.trimmed(), 30) + qtde +
           FormataNumero(l.valor, 2, true).rightJustified(10) + QString(10, ' ') + fixo::Zeros(l.codigo, 4) + " " +
           fixo::Zeros(l.tipoLigacao, 3);
}

db::Dinheiro QtdeLinhaOrcamento(const QString &linha)
{
    if (linha.mid(40, 1) == ":")
        return requests::quantidadeHoras(int(fixo::ValorNumerico(linha.mid(38, 2))),
                                         int(fixo::ValorNumerico(linha.mid(41, 2))));
    return valorOuZero(linha.mid(34, 9));
}

LinhaOrcamento LeLinhaOrcamento(const QString &linha)
{
    LinhaOrcamento l;
    l.tipo = linha.left(1);
    l.nome = linha.mid(4, 30).trimmed();
    l.hora = linha.mid(40, 1) == ":";
    l.qtde = QtdeLinhaOrcamento(linha);
    l.valor = valorOuZero(linha.mid(43, 10));
    l.codigo = fixo::ValorNumerico(linha.mid(63, 4));
    l.tipoLigacao = fixo::ValorNumerico(linha.mid(68, 3));
    return l;
}

// The expiry letter falls at place 60, the "D" at 61, the code at 62-64 and the date, if there is
// one, at 65-74. An empty letter is written as "N", so that the place is never missing and Expira
// reads it as not expiring.
QString MontaLinhaTipoLigacao(const LinhaTipoLigacao &l)
{
    const QString ligacao = l.ligacao.trimmed().isEmpty() ? QString("N") : l.ligacao.trimmed().left(1);
    QString s = fixo::Ajusta(l.descricao.trimmed(), 30) + QString(30, ' ') + ligacao +
                (l.desmembramento ? "D" : " ") + fixo::Zeros(l.codigo, 3);
    if (ligacao != "N" && l.expiracao.isValid())
        s += l.expiracao.toString("dd/MM/yyyy");
    return s;
}

// With its date the line has 75 characters; a shorter one, such as a line built without a valid
// date, leaves expiracao null instead of parsing other fields as a date.
LinhaTipoLigacao LeLinhaTipoLigacao(const QString &linha)
{
    LinhaTipoLigacao l;
    l.descricao = linha.left(60).trimmed();
    l.ligacao = linha.mid(60, 1);
    l.desmembramento = linha.mid(61, 1) == "D";
    l.codigo = fixo::ValorNumerico(linha.mid(62, 3));
    if (l.ligacao != "N" && linha.size() >= 75)
        l.expiracao = QDate::fromString(linha.right(10), "dd/MM/yyyy");
    return l;
}

// Finds inactive types too, unlike TiposLigacaoAtivos, so a request saved with a type since
// retired can still be read.
std::optional<TipoLigacao> LeTipoLigacao(db::Connection &req, qint64 codigo)
{
    const db::Rows r = req.query("SELECT * FROM Tipo_ligacao WHERE cod_tipo_ligacao = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return tipoLigacaoDe(r.front());
}

QVector<TipoLigacao> TiposLigacaoAtivos(db::Connection &req)
{
    QVector<TipoLigacao> out;
    for (const db::Row &r : req.query("SELECT * FROM Tipo_ligacao WHERE situacao = 'A' ORDER BY cod_tipo_ligacao"))
        out << tipoLigacaoDe(r);
    return out;
}

bool AguaEsgotoAtivo(db::Connection &req, qint64 codigo)
{
    return req
        .scalar("SELECT 1 FROM Tipo_ligacao WHERE situacao = 'A' AND tipo = '2' AND cod_tipo_ligacao = ?", {codigo})
        .isValid();
}

// The flags only accumulate: one "A" line and one "E" line give both, just as a single "2" line
// does. Each line costs one query, by the code packed in it.
Naturezas NaturezasListadas(db::Connection &req, const QStringList &linhasTipo)
{
    Naturezas n;
    for (const QString &l : linhasTipo) {
        const auto t = LeTipoLigacao(req, LeLinhaTipoLigacao(l).codigo);
        if (!t)
            continue;
        n.agua = n.agua || t->tipo == "A" || t->tipo == "2";
        n.esgoto = n.esgoto || t->tipo == "E" || t->tipo == "2";
    }
    return n;
}

QVector<PreOrcamento> LePreOrcamento(db::Connection &req, qint64 codRequerimento, qint64 tipoLigacao)
{
    QVector<PreOrcamento> out;
    for (const db::Row &r : req.query("SELECT cod_servico_e_outros, cod_tipo_ligacao, qtde FROM Pre_Orcamento "
                                      "WHERE cod_Requerimento = ? AND cod_tipo_ligacao = ? "
                                      "ORDER BY cod_servico_e_outros",
                                      {codRequerimento, tipoLigacao}))
        out << PreOrcamento{r.value("cod_servico_e_outros").toLongLong(), r.value("cod_tipo_ligacao").toLongLong(),
                            db::Dinheiro::deVariant(r.value("qtde"))};
    return out;
}

std::optional<PreOrcamento> LePreOrcamentoServico(db::Connection &req, qint64 codRequerimento, qint64 tipoLigacao,
                                                  qint64 codigo)
{
    const db::Rows r = req.query("SELECT cod_servico_e_outros, cod_tipo_ligacao, qtde FROM Pre_Orcamento "
                                 "WHERE cod_Requerimento = ? AND cod_tipo_ligacao = ? AND cod_servico_e_outros = ?",
                                 {codRequerimento, tipoLigacao, codigo});
    if (r.isEmpty())
        return std::nullopt;
    return PreOrcamento{codigo, tipoLigacao, db::Dinheiro::deVariant(r.front().value("qtde"))};
}

// The column name is joined into the SQL, which can't bind one; it comes from the two literals
// here, while the values are bound.
bool OrcamentoCobrado(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codigo, bool porTipo)
{
    const QString coluna = porTipo ? "cod_tipo_ligacao" : "cod_servico_e_outros";
    return req
        .scalar("SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + coluna +
                    " = ? AND Situacao = 2",
                {numero, dataRef, codigo})
        .isValid();
}

// Takes the service's line off the list, works out its new quantity and value, puts it back, then
// reprices the percentage fees over the result. "Exclusão" stops after the removal and goes
// straight to the fees. A code without a Servico row changes no line, but the fees are still
// repriced.
ResultadoAjuste AjustaOrcamento(db::Connection &req, QStringList &linhas, const AjusteOrcamento &a,
                                const ContextoOrcamento &ctx)
{
    const bool inclusao = a.mudanca == u("Inclusão"), exibicao = a.mudanca == u("Exibição");
    const db::Rows servico = req.query("SELECT * FROM Servico WHERE cod_servico = ?", {a.codigo});
    if (!servico.isEmpty()) {
        const db::Row &s = servico.front();
        const requests::Preco p = requests::precoDe(s);
        db::Dinheiro qtde = a.qtde, anterior;
        bool somada = false;
        int pos = -1;
        // The first line with the code wins, so the list is expected to hold one line per service.
        for (int i = 0; i < linhas.size() && pos < 0; ++i)
            if (fixo::ValorNumerico(linhas[i].mid(63, 4)) == a.codigo)
                pos = i;
        if (pos >= 0) {
            const LinhaOrcamento l = LeLinhaOrcamento(linhas[pos]);
            if (inclusao) {
                if (l.hora) {
                    // Hours are added in minutes: 1.45 plus 0.30 is 105 + 30 = 135, stored as
                    // 2.15, where a decimal sum would give 1.75.
                    const int m = minutosTotais(l.qtde) + (a.adicionar ? 1 : -1) * minutosTotais(a.qtde);
                    qtde = requests::quantidadeHoras(m / 60, m % 60);
                } else if (!a.adicionarExt) {
                    qtde = a.adicionar ? l.qtde + a.qtde : l.qtde - a.qtde;
                }
                somada = a.adicionar && !a.adicionarExt;
                anterior = l.valor;
            }
            // Asked before the list is touched, so Cobrado leaves it as it was. A new request has
            // number 0 and no saved rows to ask about.
            if (ctx.numero > 0 && OrcamentoCobrado(req, ctx.numero, ctx.dataRef, a.codigo, false))
                return ResultadoAjuste::Cobrado;
            linhas.removeAt(pos);
        }
        if (inclusao || exibicao) {
            db::Dinheiro valor = a.valorOrcamento;
            if (inclusao) {
                const QString metragem = s.text("multiplica_por_metragem").trimmed();
                const db::Dinheiro alterado = a.valorAlterado;
                // Without a changed value the price is unit price times quantity times metres; a
                // changed value replaces the first two and is multiplied by the metres alone.
                auto porMetro = [&](db::Dinheiro metros) {
                    return alterado.zero() ? requests::multiplica(requests::multiplica(p.vl_fixo, qtde), metros)
                                           : requests::multiplica(alterado, metros);
                };
                if (p.hora)
                    valor = alterado.zero() ? requests::valorItem(p, qtde) : alterado;
                else if (metragem == "1" && ctx.ramalAgua > db::Dinheiro())
                    valor = porMetro(ctx.ramalAgua);
                else if (metragem == "2" && ctx.ramalEsgoto > db::Dinheiro())
                    valor = porMetro(ctx.ramalEsgoto);
                else
                    valor = alterado.zero() ? requests::multiplica(p.vl_fixo, qtde) : alterado;
                // A value handed with an added quantity prices that quantity
                // only: the line keeps what it was worth before.
                if (somada && !alterado.zero())
                    valor += anterior;
            }
            LinhaOrcamento nova;
            nova.tipo = p.tipo;
            nova.nome = s.text("nome_servico");
            nova.qtde = qtde;
            nova.hora = p.hora;
            nova.valor = valor;
            nova.codigo = a.codigo;
            nova.tipoLigacao = a.tipoLigacao;
            // A changed line keeps its place; a new one goes last.
            linhas.insert(pos >= 0 ? pos : linhas.size(), MontaLinhaOrcamento(nova));
        }
    }
    // A line shown with "Exibição" keeps the value it came with, and the fees are left alone too;
    // repricing here would replace amounts being displayed.
    if (exibicao)
        return ResultadoAjuste::Feito;
    // Fees are worked out on services and materials only, never on other fees, so their order in
    // the list does not matter. The sums must follow the change above to include it.
    db::Dinheiro servicos, materiais;
    for (const QString &l : linhas) {
        if (l.startsWith('S'))
            servicos += valorOuZero(l.mid(43, 10));
        else if (l.startsWith('M'))
            materiais += valorOuZero(l.mid(43, 10));
    }
    for (QString &texto : linhas) {
        if (!texto.startsWith('T'))
            continue;
        LinhaOrcamento l = LeLinhaOrcamento(texto);
        const auto p = requests::lePreco(req, l.codigo);
        // A fee with neither percentage above zero has nothing to follow and keeps its value.
        if (!p || (p->perc_agua <= db::Dinheiro() && p->perc_esgo <= db::Dinheiro()))
            continue;
        l.valor = requests::valorTaxa(*p, l.qtde, servicos, materiais);
        // A fee keeps the connection type it was given.
        if (l.tipoLigacao == 0)
            l.tipoLigacao = a.tipoLigacao;
        texto = MontaLinhaOrcamento(l);
    }
    return ResultadoAjuste::Feito;
}

// With a total of 1000.00, a 10 percent discount and 3 instalments, aPagar is 900.00 and entry and
// instalment are 300.00 each. If the clerk's entry of 400.00 is kept, the other two are (900.00 -
// 400.00) / 2 = 250.00.
Parcelas CalculaParcelas(const EntradaParcelas &e)
{
    Parcelas r;
    const QString tipo = e.tipoCobranca.trimmed();
    r.total = r.aPagar = e.total;
    auto aplicaDesconto = [&] {
        r.desconto = valorOuZero(e.desconto);
        if (r.desconto > db::Dinheiro())
            r.aPagar = requests::escala(r.aPagar, kCem - r.desconto, kCem, 2);
    };
    const qint64 n = fixo::ValorNumerico(e.parcelas);
    if (tipo == u("Sem cobrança")) {
        r = {};
        r.textoParcelas = "001";
    } else if (tipo == u("Cobrança imediata e OS parcelada")) {
        aplicaDesconto();
        r.entrada = r.aPagar;
        r.textoParcelas = fixo::Zeros(n, 3);
    } else if (ehCobrancaParcelada(tipo)) {
        aplicaDesconto();
        const db::Dinheiro base = e.valorPago.zero() ? r.aPagar : r.aPagar - e.valorPago;
        if (n <= 0) {
            r.entrada = r.aPagar;
        } else if (e.mantemEntrada) {
            r.entrada = valorOuZero(e.entrada);
            // One instalment is set apart because n - 1 would be a division by zero.
            r.parcela = n == 1 ? r.aPagar.arredondado(2)
                               : requests::escala(base - r.entrada, db::Dinheiro::deInteiro(1),
                                                  db::Dinheiro::deInteiro(n - 1), 2);
        } else {
            r.parcela = r.entrada =
                requests::escala(base, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(n), 2);
        }
        r.textoParcelas = fixo::Zeros(qMax<qint64>(n, 0), 3);
    } else {
        r.textoParcelas = "000";
    }
    return r;
}

// 200.00 with a 10 percent discount, 40 percent entry and 4 instalments: net 180.00, first 72.00,
// the remaining 108.00 over 3 gives 36.00 each. Types outside both branches return the whole value
// as parcelado and no first share.
ValorDividido DefineValor(const QString &tipoCobranca, db::Dinheiro valor, db::Dinheiro pct, db::Dinheiro d,
                          int parcelas)
{
    ValorDividido r;
    r.parcelado = valor;
    const QString tipo = tipoCobranca.trimmed();
    const db::Dinheiro zero;
    if (ehCobrancaParcelada(tipo)) {
        // Every step is taken to the cent, so a line's shares are those the
        // clerk sees on the slips.
        if (d > zero) {
            const db::Dinheiro liquido = requests::escala(valor, kCem - d, kCem, 2);
            r.parcelado = pct > zero ? requests::escala(liquido, kCem - pct, kCem, 2) : liquido;
            r.primeira = requests::escala(liquido, pct, kCem, 2);
        } else {
            if (!pct.zero() && pct != kCem)
                r.parcelado = requests::escala(valor, kCem - pct, kCem, 2);
            r.primeira = requests::escala(valor, pct, kCem, 2);
        }
        // One instalment or none divides by 1: never by zero or a negative count.
        const qint64 divisor = parcelas > 1 ? parcelas - 1 : 1;
        r.parcelado = requests::escala(r.parcelado, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(divisor), 2);
    } else if (tipo == u("Cobrança imediata e OS parcelada")) {
        // Both shares carry the whole net value: here the entry does not reduce what is split
        // later.
        r.parcelado = r.primeira = requests::escala(valor, kCem - d, kCem, 2);
    }
    return r;
}

// Must name the same types for which DefineValor fills primeira.
bool CobraPrimeiraParcela(const QString &tipoCobranca)
{
    const QString t = tipoCobranca.trimmed();
    return ehCobrancaParcelada(t) || t == u("Cobrança imediata e OS parcelada");
}

// 50.00 of 150.00 gives 33.3333. There is no test for a zero aPagar here; that case rests on
// escala.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar)
{
    return requests::escala(entrada, kCem, aPagar, 4);
}

// A 0 means no type on the line; AjustaOrcamento later gives a fee still at 0 the type of the
// change being applied.
qint64 TipoPorRegra(qint64 tipo, const QString &osDivideNatureza, bool orcamentoPorTipo, bool aguaEsgoto)
{
    return osDivideNatureza.trimmed() == "X" && !orcamentoPorTipo && !aguaEsgoto ? tipo : 0;
}

} // namespace rq::ligacao
