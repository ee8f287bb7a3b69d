/*
 * Reads request types and works out what a miscellaneous request charges. A budget is kept as a
 * sorted list of fixed-width text lines: MontaLinha writes a line, LeLinha reads it back, and
 * AjustaOrcamento changes the list and then rebuilds subtotals and fees from it. Calcula_Parcelas
 * takes a total, a discount and the text of a charge kind and splits the amount into entry and
 * instalments. ContasRevisao gathers a connection's open bills with their parts, which
 * LinhaRevisaoConta lays out as text.
 */
#include "requests/misc/diversos.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/utf8.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/common/precos.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace rq::diversos {

namespace {

const char *kDadosDiv = "Controle de Dados";

// Positions of a budget line: kind, " - ", name, quantity, value, blanks,
// request type, service code.
const fixo::Layout &layoutOrcamento()
{
    // Each pair is a start column, counted from 1, and a width. MontaLinha must pass its values in
    // this order, and LeLinha picks fields by their index here, besides reading columns 42 to 46
    // directly, so a moved column has to be changed in both.
    static const fixo::Layout l = {{1, 1},  {2, 3},  {5, 30}, {35, 12}, {47, 12}, {59, 7},
                                   {66, 3, fixo::Tipo::Numero}, {69, 4, fixo::Tipo::Numero}};
    return l;
}

QString horasMinutos(int minutos)
{
    return zeros(minutos / 60, 2) + ":" + zeros(minutos % 60, 2);
}

// The amount less a discount percentage, rounded to cents.
db::Dinheiro comDesconto(db::Dinheiro valor, db::Dinheiro desconto)
{
    // valor × (100 − desconto) / 100, both in ten-thousandths.
    const __int128 n = __int128(valor.decimos4()) * (1000000 - desconto.decimos4());
    // 100% is 1000000 ten-thousandths, so dividing by 100000000 leaves cents and the factor 100
    // brings them back to ten-thousandths. 200.00 less 10% is 2000000 × 900000 / 100000000 = 18000
    // cents, or 180.00. The product is taken in 128 bits because it can outgrow 64.
    return db::Dinheiro::deDecimos4(db::divideArredondado(n, 100000000) * 100);
}

} // namespace

// ---- the request type ----

TipoDiversos LeTipo(const db::Row &r)
{
    // The row must carry every column read below; TipoPorDescricao and TipoPorCodigo both select
    // the whole row. Most flags stay as the stored text, since callers such as ItensCobrancaNovo
    // tell "S", "N" and other values apart.
    TipoDiversos t;
    t.codigo = int(r.integer("Cod_requerimento"));
    t.descricao = r.text("Descricao");
    t.emiteProtocolo = r.text("emite_protocolo");
    t.emiteRequerimento = r.text("emite_requerimento");
    t.emiteConta = r.text("emite_Conta");
    t.emiteOS = r.text("emite_os");
    t.informaContasConsumo = r.text("Informa_Contas_e_Consumo");
    t.corteRelig = r.text("corte_relig");
    t.requeridoPeloUsuario = r.text("RequeridoPeloUsuario");
    t.usoObrigDocRequerido = r.text("UsoObrigDocRequerido");
    t.usoObrigCodLig = r.text("UsoObrigCodLig");
    t.autorizacaoSupervisor = r.text("emite_os_autorizacao_supervisor");
    t.verificaReqLograd = r.text("verificaReqLograd").trimmed() == "S";
    t.revisaoConta = RevisaoConta(r.text("Tipo_OS"));
    t.tipoCobrPadrao = int(r.integer("TipoCobrPadrao"));
    t.tempoExecucao = r.text("TempoExecucao").trimmed();
    return t;
}

std::optional<TipoDiversos> TipoPorDescricao(db::Connection &req, const QString &descricao)
{
    // Case and outer blanks do not matter in the match. When several types share a description,
    // the one with the lowest code is taken.
    const db::Rows r = req.query("SELECT * FROM Tipo_requerimento WHERE " +
                                     req.dialect().ciEquals("TRIM(Descricao)", "?") + " ORDER BY Cod_requerimento",
                                 {descricao.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return LeTipo(r.front());
}

std::optional<TipoDiversos> TipoPorCodigo(db::Connection &req, qint64 codigo)
{
    const db::Rows r = req.query("SELECT * FROM Tipo_requerimento WHERE Cod_requerimento = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return LeTipo(r.front());
}

bool RevisaoConta(const QString &tipoOS)
{
    const QString t = tipoOS.trimmed();
    if (t == "00")
        return false;
    // The text is a run of two-digit codes, read in steps of two so that only whole codes match:
    // "0109" holds 09, while "1090" is 10 and 90 and does not. A single digit left at the end is
    // ignored.
    for (int i = 0; i + 2 <= t.size(); i += 2)
        if (t.mid(i, 2) == "09")
            return true;
    return false;
}

QString DocumentosObrigatorios(const QString &flags)
{
    const QString t = flags.trimmed();
    // A text shorter than five flags is taken to lack the first two, which are filled in as "N":
    // "SNS" becomes "NNSNS". An empty text gives "NN".
    return t.size() < 5 ? "NN" + t : t;
}

QString TextoCobranca(int codigo)
{
    // These texts also identify the charge kind: Calcula_Parcelas compares the chosen text with
    // them, so a text held elsewhere must match exactly. Code 1 and every code not listed fall to
    // the default.
    switch (codigo) {
    case 0: return u("Sem cobrança");
    case 2: return u("Cobrança imediata e OS parcelada");
    case 3: return u("Cobrança efetuada no Ruvado v Eroriza");
    default: return u("Cobrança imediata/parcelada");
    }
}

QStringList ItensCobrancaNovo(const QString &emiteConta, const QString &informaContas)
{
    // Kind 2 is offered only for an exact "S", so an `emiteConta` that is neither "S" nor "N" gets
    // kind 1 alone. The flags are compared untrimmed, and the last item, no charge, is there
    // whatever they say.
    QStringList out;
    if (emiteConta != "N")
        out << TextoCobranca(1);
    if (emiteConta == "S")
        out << TextoCobranca(2);
    if (informaContas != "N")
        out << TextoCobranca(3);
    out << TextoCobranca(0);
    return out;
}

QStringList ItensCobrancaCarregado(const QString &emiteConta, const QString &informaContas)
{
    // Unlike ItensCobrancaNovo, kind 2 comes with kind 1 for anything but "N". With both flags
    // blank this list has kinds 1, 2, 3 and 0, where the other has 1, 3 and 0.
    QStringList out;
    if (emiteConta != "N")
        out << TextoCobranca(1) << TextoCobranca(2);
    if (informaContas != "N")
        out << TextoCobranca(3);
    out << TextoCobranca(0);
    return out;
}

QStringList TiposDiversos(db::Connection &req)
{
    QStringList out;
    for (const db::Row &r : req.query("SELECT Descricao FROM Tipo_requerimento WHERE tipo = 2 AND situacao = 'A' "
                                      "ORDER BY " +
                                      req.dialect().binaryOrder("Descricao")))
        out << r.text("Descricao").trimmed();
    return out;
}

QString LinhaServico(const QString &descricao, qint64 codigo)
{
    // The code must stay the last thing on the line, since CodigoLinhaServico takes what follows
    // the last blank.
    return descricao.trimmed() + QString(100, ' ') + zeros(codigo, 3);
}

int CodigoLinhaServico(const QString &linha)
{
    // The code is all that follows the blanks, however many digits it has
    // (the last three made type 1001 type 1).
    return int(fixo::ValorNumerico(linha.section(u' ', -1)));
}

QStringList ServicosDisponiveis(db::Connection &req)
{
    QStringList out;
    for (const db::Row &r :
         req.query("SELECT Cod_requerimento, Descricao FROM Tipo_requerimento WHERE tipo IN (2, 3) AND situacao = 'A' "
                   "ORDER BY " +
                   req.dialect().binaryOrder("Descricao")))
        out << LinhaServico(r.text("Descricao"), r.integer("Cod_requerimento"));
    return out;
}

QVector<ItemPreOrcamento> PreOrcamento(db::Connection &req, qint64 codRequerimento)
{
    QVector<ItemPreOrcamento> out;
    for (const db::Row &r : req.query("SELECT cod_servico_e_outros, qtde FROM Pre_Orcamento WHERE cod_Requerimento = ? "
                                      "AND cod_tipo_ligacao = 0 ORDER BY cod_servico_e_outros",
                                      {codRequerimento}))
        out.push_back({r.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(r.value("qtde"))});
    return out;
}

bool Verifica_bloqueio(db::Connection &req, qint64 codRequerimento)
{
    // Code 0 is answered without a query. A type that is not registered does not block either.
    if (codRequerimento == 0)
        return false;
    const db::Rows r =
        req.query("SELECT bloqueia_com_debito FROM Tipo_requerimento WHERE Cod_requerimento = ?", {codRequerimento});
    return !r.isEmpty() && r.front().text("bloqueia_com_debito").trimmed() == "S";
}

bool verificacoes(db::Connection &req, qint64 codRequerimento, qint64 codLigacao)
{
    // True means the request may go on. Only types marked C, R or F are held back, and only by a
    // request of the same connection in situations 0 to 3 whose own type has `impedeCorteRelig`
    // set; an unregistered type passes.
    const db::Rows t =
        req.query("SELECT corte_relig FROM Tipo_requerimento WHERE Cod_requerimento = ?", {codRequerimento});
    if (t.isEmpty())
        return true;
    const QString corte = t.front().text("corte_relig").trimmed();
    if (corte != "C" && corte != "R" && corte != "F")
        return true;
    // No matching row gives an invalid value, which the negation turns into true.
    return !req.scalar("SELECT 1 FROM Requerimento r INNER JOIN Tipo_requerimento tr "
                       "ON tr.Cod_requerimento = r.Tipo_requerimento WHERE r.Situacao IN (0, 1, 2, 3) "
                       "AND tr.impedeCorteRelig = 'S' AND r.cod_ligacao = ? LIMIT 1",
                       {codLigacao})
                .isValid();
}

// ---- budget lines ----

QString FormataValor(db::Dinheiro v)
{
    // Works on the decimal text, so no amount passes through floating point. The sign is set aside
    // while the dots go in from the right: "-1234567.50" becomes "1234567", then "1234.567", then
    // "1.234.567", and ends as "-1.234.567,50".
    const QString t = v.texto(2); // "-1234.50"
    const bool neg = t.startsWith('-');
    QString inteira = (neg ? t.mid(1) : t).section('.', 0, 0);
    for (int i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, '.');
    return (neg ? "-" : "") + inteira + "," + t.section('.', 1, 1);
}

int MinutosDe(db::Dinheiro horasMinutos)
{
    // The sign is applied at the end from the whole quantity, so the two helpers are expected to
    // give hours and minutes without one. DeMinutos does the reverse in the same way.
    const int m = requests::horasDe(horasMinutos) * 60 + requests::minutosDe(horasMinutos);
    return horasMinutos < db::Dinheiro() ? -m : m;
}

db::Dinheiro DeMinutos(int minutos)
{
    const int m = qAbs(minutos);
    const db::Dinheiro q = requests::quantidadeHoras(m / 60, m % 60);
    return minutos < 0 ? -q : q;
}

db::Dinheiro DivideCentavos(db::Dinheiro valor, qint64 n)
{
    // Dividing by zero parts gives zero instead of failing.
    if (n == 0)
        return {};
    // Dividing ten-thousandths by n × 100 gives rounded cents: 100.00 in 3 parts is 1000000 / 300
    // = 3333 cents, so 33.33.
    return db::Dinheiro::deDecimos4(db::divideArredondado(valor.decimos4(), __int128(n) * 100) * 100);
}

QString MontaLinha(const LinhaOrcamento &l)
{
    // Seven blanks and "hh:mm" fill the 12 columns from 35, which puts the colon in column 44. A
    // plain quantity is right-aligned with two decimals, so it has its comma there, and LeLinha
    // tells the two apart by that column. A negative duration is written as 00:00.
    const QString qtde = l.hora ? QString(7, ' ') + horasMinutos(qMax(0, MinutosDe(l.qtde)))
                                : fixo::AlinhaDireita(FormataValor(l.qtde), 12);
    return fixo::escreve(layoutOrcamento(),
                         {l.tipo, " - ", l.nome.trimmed(), qtde, fixo::AlinhaDireita(FormataValor(l.valor), 12), {},
                          QString::number(l.tipoRequerimento), QString::number(l.codigo)});
}

LinhaOrcamento LeLinha(const QString &linha)
{
    const QStringList c = fixo::le(layoutOrcamento(), linha);
    LinhaOrcamento l;
    l.tipo = c[0].trimmed();
    l.nome = c[2].trimmed();
    // The colon in column 44 marks a duration, with hours in columns 42 and 43 and minutes in 45
    // and 46. In a plain line, a quantity or value that cannot be read counts as zero.
    l.hora = fixo::Pedaco(linha, 44, 1) == ":";
    if (l.hora)
        l.qtde = requests::quantidadeHoras(int(fixo::ValorNumerico(fixo::Pedaco(linha, 42, 2))),
                                           int(fixo::ValorNumerico(fixo::Pedaco(linha, 45, 2))));
    else
        l.qtde = LeValor(c[3]).value_or(db::Dinheiro());
    l.valor = LeValor(c[4]).value_or(db::Dinheiro());
    l.tipoRequerimento = int(fixo::ValorNumerico(c[6]));
    l.codigo = fixo::ValorNumerico(c[7]);
    return l;
}

db::Dinheiro Orcamento::total() const
{
    // The total is summed from the text lines on each call, so it includes the fees and follows
    // the list as it stands.
    db::Dinheiro t;
    for (const QString &l : linhas)
        t += LeLinha(l).valor;
    return t;
}

void Orcamento::insere(const QString &linha)
{
    // Keeps the list sorted by the line's text, so by kind and then name, with a line equal to an
    // existing one placed after it. The list must already be in that order for the search to work.
    linhas.insert(std::upper_bound(linhas.begin(), linhas.end(), linha), linha);
}

Operacao OperacaoDe(const QString &vTipo)
{
    if (vTipo == u("Inclusão"))
        return Operacao::Inclusao;
    if (vTipo == u("Exibição"))
        return Operacao::Exibicao;
    // Any other text, an empty one included, counts as an exclusion, so the two texts above must
    // match exactly, accent and all.
    return Operacao::Exclusao;
}

bool AjustaOrcamento(db::Connection &req, Orcamento &o, Operacao op, qint64 codigo, db::Dinheiro &vQtde,
                     db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado,
                     int tipoRequerimento)
{
    // Applies one operation to one service, then recomputes the budget. An unknown service leaves
    // the lines alone but the subtotals are still rebuilt. `vQtde` is both input and output: after
    // an inclusion on an existing line it holds the resulting quantity. The result is false only
    // when the duration is over the limit, and the lines are then untouched.
    const db::Rows servico = req.query("SELECT * FROM Servico WHERE cod_servico = ?", {codigo});
    if (!servico.isEmpty()) {
        const db::Row &s = servico.front();
        const requests::Preco preco = requests::precoDe(s);
        // The first line with this service code is the one replaced. An exclusion only removes it,
        // while the other operations put a new line in its place.
        int achada = -1;
        for (int i = 0; i < o.linhas.size() && achada < 0; ++i)
            if (LeLinha(o.linhas[i]).codigo == codigo)
                achada = i;
        bool acrescenta = op != Operacao::Exclusao;
        bool zerada = false;
        if (op == Operacao::Inclusao) {
            if (achada >= 0) {
                const LinhaOrcamento antiga = LeLinha(o.linhas[achada]);
                if (antiga.hora) {
                    // Durations are added as minutes so that they carry into hours: 1:45 plus 0:30
                    // is 105 + 30 = 135 minutes, or 2:15.
                    const int m = vAdicionar ? MinutosDe(antiga.qtde) + MinutosDe(vQtde)
                                             : MinutosDe(antiga.qtde) - MinutosDe(vQtde);
                    vQtde = DeMinutos(qMax(0, m));
                } else {
                    vQtde = vAdicionar ? antiga.qtde + vQtde : antiga.qtde - vQtde;
                }
                // A line never falls below nothing.
                if (vQtde <= db::Dinheiro()) {
                    vQtde = {};
                    // A line brought down to nothing stays in the budget with quantity and value
                    // zero; only an exclusion takes it out.
                    zerada = true;
                }
            } else if (!vAdicionar) {
                acrescenta = false; // nothing to take a quantity from
            }
        }
        // The check comes before the old line is removed, so a refusal keeps the budget whole. The
        // line format has two digits for the hours, which 99:59 just fills.
        if (acrescenta && preco.hora && MinutosDe(vQtde) > kMaxMinutos) {
            caixa::Beep();
            caixa::MsgBox(u("A duração do serviço não pode passar de 99:59 horas. Verifique...!"), caixa::Critico,
                          kDadosDiv);
            return false;
        }
        if (achada >= 0)
            o.linhas.removeAt(achada);
        if (acrescenta) {
            LinhaOrcamento l;
            l.tipo = preco.tipo;
            l.nome = s.text("nome_servico");
            l.hora = preco.hora;
            l.qtde = preco.hora ? DeMinutos(MinutosDe(vQtde)) : vQtde;
            // The value comes from the first source that applies: the stored value when showing,
            // zero for an emptied line, the altered value when it is not zero, and otherwise the
            // price for the quantity. A zero `vValor_Alterado` therefore means none was given.
            if (op == Operacao::Exibicao)
                l.valor = vOrcamento_Valor;
            else if (zerada)
                l.valor = {};
            else if (!vValor_Alterado.zero())
                l.valor = vValor_Alterado;
            else
                l.valor = requests::valorItem(preco, l.qtde);
            l.valor = l.valor.arredondado(2);
            l.tipoRequerimento = tipoRequerimento;
            l.codigo = codigo;
            o.insere(MontaLinha(l));
        }
    }

    // Subtotals, then the fees that follow them.
    o.totalServicos = o.totalMateriais = {};
    // Subtotals are rebuilt from the lines rather than adjusted, and kind "T" stays out of both,
    // so a fee never feeds the base of another fee.
    for (const QString &t : o.linhas) {
        const LinhaOrcamento l = LeLinha(t);
        if (l.tipo == "M")
            o.totalMateriais += l.valor;
        else if (l.tipo == "S")
            o.totalServicos += l.valor;
    }
    // When showing a stored budget the fees keep the values they were saved with; otherwise they
    // are worked out again, as any changed line may move the subtotals they depend on.
    if (op == Operacao::Exibicao)
        return true;
    for (int i = 0; i < o.linhas.size(); ++i) {
        LinhaOrcamento l = LeLinha(o.linhas[i]);
        if (l.tipo != "T")
            continue;
        const db::Rows taxa =
            req.query("SELECT * FROM Servico WHERE cod_servico = ? AND (perc_agua > 0 OR perc_esgo > 0)", {l.codigo});
        // A fee without a water or sewage percentage does not follow the subtotals and keeps its
        // value.
        if (taxa.isEmpty())
            continue;
        l.valor = requests::valorTaxa(requests::precoDe(taxa.front()), l.qtde, o.totalServicos, o.totalMateriais)
                      .arredondado(2);
        o.linhas[i] = MontaLinha(l); // same sort key: kind and name come first
    }
    return true;
}

// ---- instalments ----

QString Parcelas::textoParcelas() const
{
    // The sign goes before the padding: 12 gives "012" and -2 gives "-002".
    return parcelas < 0 ? "-" + zeros(-parcelas, 3) : zeros(parcelas, 3);
}

int LeParcelas(const QString &texto, bool *numerico)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (numerico)
        *numerico = ok;
    // Unreadable and negative texts count as one instalment, but 0 is kept, because
    // Calcula_Parcelas treats it as a case of its own. `numerico` only tells whether the text was
    // a whole number, so "-2" sets it to true and still returns 1.
    if (!ok || n < 0)
        return 1;
    return n;
}

Parcelas Calcula_Parcelas(const EntradaParcelas &e)
{
    Parcelas p;
    // Both amounts start as the full total, which is what a charge text matching none of the kinds
    // below keeps, without any discount.
    p.total = p.aPagar = e.total;
    const QString tipo = e.tipoCobranca.trimmed();
    const db::Dinheiro desconto = LeValor(e.desconto).value_or(db::Dinheiro());
    auto aplicaDesconto = [&] {
        // The percentage is recorded even when it is zero or negative, but only a positive one
        // lowers the amount.
        p.desconto = desconto;
        if (desconto > db::Dinheiro())
            p.aPagar = comDesconto(p.aPagar, desconto);
    };
    if (tipo == TextoCobranca(0)) {
        p.total = p.aPagar = {};
        p.parcelas = 1;
    } else if (tipo == TextoCobranca(2)) {
        aplicaDesconto();
        // The whole amount is due as the entry; the instalment count is kept, but no instalment
        // value is worked out here.
        p.entrada = p.aPagar;
        p.parcelas = LeParcelas(e.parcelas);
    } else if (tipo == TextoCobranca(1) || tipo == TextoCobranca(3)) {
        aplicaDesconto();
        p.parcelas = LeParcelas(e.parcelas);
        // Zero instalments puts the full amount in the entry, and also keeps the count from
        // reaching the divisions below.
        if (p.parcelas == 0) {
            p.entrada = p.aPagar;
        } else if (e.entradaDigitada) {
            p.entrada = LeValor(e.entrada).value_or(db::Dinheiro());
            // The entry counts as one of the instalments, so the rest is shared by one fewer:
            // 300.00 in 5 with an entry of 100.00 and nothing paid leaves 200.00 / 4 = 50.00. The
            // test for fewer than two avoids dividing by zero.
            p.vrParcelas = p.parcelas < 2 ? DivideCentavos(p.aPagar, p.parcelas)
                                          : DivideCentavos(p.aPagar - e.valorPago - p.entrada, p.parcelas - 1);
        } else {
            // Without a typed entry it equals the other instalments: 300.00 in 5 with 50.00
            // already paid gives 250.00 / 5 = 50.00 each.
            p.vrParcelas = p.entrada = DivideCentavos(p.aPagar - e.valorPago, p.parcelas);
        }
    }
    return p;
}

// ---- addresses and bill review ----

std::optional<QString> LinhaLogradouroDe(db::Connection &contas, qint64 codLogradouro)
{
    if (codLogradouro <= 0)
        return std::nullopt;
    // The inner joins need the street's district and locality to exist; a street lacking either
    // gives none, like an unknown code.
    const db::Rows r = contas.query("SELECT l.nome_logradouro, l.Tipo, b.nome_bairro, loc.Nome_Localidade "
                                    "FROM Logradouro l INNER JOIN Bairro b ON b.cod_bairro = l.cod_bairro "
                                    "INNER JOIN Localidade loc ON loc.cod_localidade = b.cod_localidade "
                                    "WHERE l.cod_logradouro = ?",
                                    {codLogradouro});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &l = r.front();
    return ligacao::LinhaLogradouro(l.text("nome_logradouro"), l.text("Tipo"), l.text("nome_bairro"),
                                    l.text("Nome_Localidade"), codLogradouro);
}

QString ValorRevisao(db::Dinheiro v)
{
    const QString t = v.texto(2); // "-12.50"
    const bool neg = t.startsWith('-');
    const QString inteira = (neg ? t.mid(1) : t).section('.', 0, 0);
    const QString centavos = t.section('.', 1, 1);
    // Both forms are 11 characters, the width LinhaRevisaoConta gives them: 12.50 is "00000012"
    // and -12.50 is "-0000012", each followed by the separator and "50". The separator is that of
    // the default locale, not the fixed comma of FormataValor.
    return (neg ? "-" + inteira.rightJustified(7, '0') : inteira.rightJustified(8, '0')) + QLocale().decimalPoint() +
           centavos;
}

QString LinhaRevisaoConta(const ContaRevisao &c)
{
    static const fixo::Layout layout = {
        {1, 5, fixo::Tipo::Numero}, {6, 1},   {7, 2},   {9, 4},   {13, 1},  {14, 1},  {15, 6},  {21, 13}, {34, 30},
        {64, 9, fixo::Tipo::Numero}, {73, 2, fixo::Tipo::Numero}, {75, 9, fixo::Tipo::Numero}, {84, 10},
        {94, 11}, {105, 11}, {116, 11}, {127, 11}};
    // A reading date up to 01/01/1900 counts as no date and is written as ten zeros, which keeps
    // the column filled.
    const bool comData = c.dataLeitura.isValid() && c.dataLeitura.date() > QDate(1900, 1, 1);
    // The last two characters of the reference go before the first four, so "202403" is written as
    // "032024". The values must follow the 17 fields of the layout one for one.
    return fixo::escreve(layout, {QString::number(c.numGuia), ".", c.dataRef.right(2), c.dataRef.left(4), "-",
                                  c.dvGuia.trimmed().left(1), "   -> ",
                                  fixo::AlinhaDireita(FormataValor(c.valorConta), 13), {},
                                  QString::number(c.leitura), QString::number(c.ocorrencia),
                                  QString::number(c.volume),
                                  comData ? c.dataLeitura.date().toString("dd/MM/yyyy") : QString(10, '0'),
                                  ValorRevisao(c.agua), ValorRevisao(c.esgoto), ValorRevisao(c.multas),
                                  ValorRevisao(c.outros)});
}

QVector<ContaRevisao> ContasRevisao(db::Connection &contas, qint64 codLigacao)
{
    QVector<ContaRevisao> out;
    const db::Rows linhas =
        contas.query("SELECT data_ref, cod_servico, leitura, ocorrencia, vol_faturado, dt_leitura, vr_servico, "
                     "vr_auxiliar FROM faturamento WHERE cod_servico <> 3 AND cod_ligacao = ? "
                     "AND (situacao = '1' OR situacao = 'I') ORDER BY data_ref, cod_servico",
                     {codLigacao});
    // Without any matching billing line the result is empty, even if the connection has open
    // bills.
    if (linhas.isEmpty())
        return out;
    const db::Rows contasAbertas = contas.query("SELECT data_ref, dv_guia, valor_conta, num_guia FROM espelho_conta "
                                                "WHERE cod_ligacao = ? AND (situacao = '0' OR situacao = 'D') "
                                                "ORDER BY data_ref",
                                                {codLigacao});
    QHash<qint64, bool> multa; // by service code, asked once
    for (const db::Row &b : contasAbertas) {
        // Each bill starts from a fresh record; one with no lines for its reference is still
        // listed, with only its own data and value.
        ContaRevisao c;
        c.numGuia = b.integer("num_guia");
        c.dataRef = b.text("data_ref").trimmed();
        c.dvGuia = b.text("dv_guia");
        c.valorConta = db::Dinheiro::deVariant(b.value("valor_conta"));
        // Every bill with its own month's lines, whatever the other months hold.
        for (const db::Row &l : linhas) {
            if (l.text("data_ref").trimmed() != c.dataRef)
                continue;
            const qint64 servico = l.integer("cod_servico");
            const db::Dinheiro vr = db::Dinheiro::deVariant(l.value("vr_servico"));
            const db::Dinheiro aux = db::Dinheiro::deVariant(l.value("vr_auxiliar"));
            // Service 1 brings the reading and sets water from `vr_servico` and sewage from
            // `vr_auxiliar`. These are assigned, not added, so a second such line in the same
            // reference would replace the first.
            if (servico == 1) {
                c.leitura = l.integer("leitura");
                c.ocorrencia = l.integer("ocorrencia");
                c.volume = l.integer("vol_faturado");
                if (!l.isNull("dt_leitura"))
                    c.dataLeitura = l.dateTime("dt_leitura");
                c.agua = vr;
                c.esgoto = aux;
                continue;
            }
            if (!multa.contains(servico))
                multa.insert(servico, Busca_MultaJuros(qint32(servico), "MULTA"));
            // For a service marked as a fine only `vr_servico` is added, while the others add both
            // amounts: 5.00 with 1.00 auxiliary puts 6.00 in `outros`.
            if (multa.value(servico))
                c.multas += vr;
            else
                c.outros += vr + aux;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace rq::diversos
