/*
 * Turns the filters of a request listing into SQL, reads the matching requests and stores the
 * resulting lines in a work table for printing. VerificacaoInicial has to accept the filters
 * first, because DefineFiltros reads the end of an interval without testing it. DefineFiltros
 * gives a Selecao (FROM, WHERE, binds and header text), ImprimeRelat runs it, through
 * ConsultaCurta when no detail is asked for, and Grava writes the lines. The list builders pad
 * their texts to fixed columns, and DefineFiltros cuts the header text back out of those columns,
 * so both sides must change together.
 */
#include "finance/reports/listagem.h"

#include "common/camposfixos.h"
#include "common/regras.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <functional>

namespace rq::listagem {

namespace {

// Qualifies a table with the database that owns it, whichever connection runs the statement.
// DefineFiltros depends on this to name Contas tables in SQL that runs on the request connection.
QString tabReq(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }
QString tabContas(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Contas->ownDb(), t); }

QString dma(const QDate &d) { return d.toString("dd/MM/yyyy"); }
QString ma(const QDate &d) { return d.toString("MM/yyyy"); }

// The operator's municipalities, as bound integers.
QString restricao(db::Binds &b)
{
    // An empty result means no restriction, and callers test for that before adding any condition.
    // Each code adds one marker and one bind, in list order, so the caller must place the text
    // where those binds fall in its statement.
    const Estado &e = estado();
    if (!e.RestringeMunicipio)
        return {};
    QStringList marcas;
    for (const QString &m : e.MunicipiosOperador.split(',', Qt::SkipEmptyParts)) {
        marcas << "?";
        b << m.trimmed().toInt();
    }
    return marcas.isEmpty() ? QString("0 = 1") : "IN (" + marcas.join(", ") + ")";
}

// Whole days from `inicio` (or without a lower bound) to `fim`, half-open.
void dias(const Intervalo &i, const QString &coluna, QStringList &conds, db::Binds &b)
{
    // `fim` must hold a value. The upper bound is midnight of the following day, so times on the
    // last day still count: 01/03/2024 to 31/03/2024 becomes >= 01/03 00:00 and < 01/04 00:00,
    // which keeps 31/03 at 23:59. The condition is wrapped in parentheses and its binds go in the
    // order of its markers.
    QString c;
    if (i.inicio) {
        c = coluna + " >= ? AND ";
        b << i.inicio->startOfDay();
    }
    conds << "(" + c + coluna + " < ?)";
    b << i.fim->addDays(1).startOfDay();
}

// Header text for an interval, with `fmt` choosing days or months: "Data req: 01/03/2024 a
// 31/03/2024", or "Data req: até 31/03/2024" when there is no start.
QString periodo(const QString &nome, const Intervalo &i, const std::function<QString(const QDate &)> &fmt)
{
    return i.inicio ? nome + fmt(*i.inicio) + " a " + fmt(*i.fim) : nome + QString::fromUtf8("até ") + fmt(*i.fim);
}

QString dataTexto(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

} // namespace

// The position in this list is what Filtros::situacao, LinhaSituacao and kComContaAPagar refer to,
// so inserting or reordering entries changes what they select. Position and code differ: positions
// 2 and 3 both have code 3 and are told apart by the work order status, "0" or "4".
const QVector<Situacao> &Situacoes()
{
    static const QVector<Situacao> s{
        {"Apenas Requerido", 0, {}},
        {"Com conta a pagar", 1, {}},
        {QString::fromUtf8("Com ordem de serviço em execução"), 3, "0"},
        {QString::fromUtf8("Com ordem de serviço em execução - indeferida"), 3, "4"},
        {QString::fromUtf8("Com ordem de serviço realizada"), 4, {}},
        {"Enviado para o Ruvado v Eroriza", 5, {}},
        {QString::fromUtf8("Processo concluído/finalizado"), 6, {}},
        {"Requerimento cancelado", 7, {}},
        {QString::fromUtf8("Com ordem de serviço em vistoria"), 95, {}},
        {QString::fromUtf8("Com ordem de serviço em vistoria - deferida"), 96, {}},
        {QString::fromUtf8("Com ordem de serviço em vistoria - indeferida"), 97, {}},
    };
    return s;
}

// The label fills 54 columns and the code follows in columns 55 and 56. Positions 2 and 3 both end
// in 03, so the code alone can't identify the chosen entry; the list position can. Padding doesn't
// cut, so a label longer than 54 would push the code to the right.
QString LinhaSituacao(int i)
{
    const Situacao &s = Situacoes().at(i);
    return s.rotulo.leftJustified(54, ' ') + fixo::Zeros(s.codigo, 2);
}

// Same idea as LinhaSituacao but one column wider: the label fills 55 columns and the single code
// letter is the 56th character.
QString LinhaNatureza(const QString &rotulo, QChar codigo) { return rotulo.leftJustified(55, ' ') + codigo; }

// Positions match the cases of CamposOrdem; position 0, by request number, is served by its
// default branch.
QStringList Ordens()
{
    return {QString::fromUtf8("Por núm. requerimento"), "Por nome requerente", QString::fromUtf8("Por endereço"),
            "Por tipo de requerimento"};
}

// Gives three sort fields whatever the order, with empty strings where fewer are needed. An index
// outside 1 to 3 falls back to reference month and number; the third field there repeats the first
// and so doesn't alter the order.
QStringList CamposOrdem(int ordem)
{
    switch (ordem) {
    case 1:
        return {"+{Requerimento.nome_requerente}", "", ""};
    case 2:
        return {"+{Logradouro.nome_logradouro}", "+{Requerimento.end_num_requerente}",
                "+{Requerimento.data_ref_Requerimento}"};
    case 3:
        return {"+{Tipo_requerimento.descricao}", "+{Requerimento.end_num_requerente}",
                "+{Requerimento.data_ref_Requerimento}"};
    default:
        return {"+{Requerimento.data_ref_Requerimento}", "+{Requerimento.num_Requerimento}",
                "+{Requerimento.data_ref_Requerimento}"};
    }
}

// The text is a 9-character prefix, the description padded to 30, 50 blanks that push the code
// away from the readable part, and the code. DefineFiltros takes the first 39 characters (9 + 30)
// for the header, so these widths must stay in step with it.
QVector<Item> TiposRequerimento(db::Connection &req)
{
    static const QStringList prefixos{"ALT CAD: ", "PED LIG: ", "REQ DIV: ", "OS REVE: "};
    QVector<Item> out;
    for (const db::Row &r : req.query("SELECT cod_requerimento, descricao, tipo FROM " + tabReq(req, "Tipo_Requerimento") +
                                      " ORDER BY cod_requerimento")) {
        const qint64 t = r.integer("tipo");
        // `tipo` indexes the four prefixes below, so null or a value outside 0 to 3 must be
        // skipped before that access.
        if (r.isNull("tipo") || t < 0 || t > 3)
            continue;
        const int cod = int(r.integer("cod_requerimento"));
        out.push_back({prefixos[int(t)] + r.text("descricao").trimmed().leftJustified(30, ' ') + QString(50, ' ') +
                           fixo::Zeros(cod, 4),
                       cod});
    }
    return out;
}

// Columns, counted from 1: name 1-20, street type 24-31, district 35-60, then 15 blanks and the
// code from 76. DefineFiltros cuts the header from exactly these positions. Only the name is
// truncated; a longer type or district would shift everything after it. The inner join leaves out
// streets whose district isn't registered.
QVector<Item> Logradouros(db::Connection &contas)
{
    db::Binds b;
    const QString r = restricao(b);
    QString sql = "SELECT l.cod_logradouro, l.nome_logradouro, l.tipo, b.nome_bairro FROM " + tabContas(contas, "Logradouro") +
                  " l JOIN " + tabContas(contas, "Bairro") + " b ON b.cod_bairro = l.cod_bairro WHERE l.cod_logradouro > 0";
    // A street has no municipality of its own here; the restriction goes through its district and
    // that district's locality.
    if (!r.isEmpty())
        sql += " AND b.cod_localidade IN (SELECT cod_localidade FROM " + tabContas(contas, "Localidade") +
               " WHERE cod_municipio " + r + ")";
    QVector<Item> out;
    for (const db::Row &x : contas.query(sql + " ORDER BY l.nome_logradouro, l.cod_logradouro", b)) {
        const qint64 cod = x.integer("cod_logradouro");
        out.push_back({x.text("nome_logradouro").left(20).trimmed().leftJustified(20, ' ') + " - " +
                           x.text("tipo").leftJustified(8, ' ') + " - " + x.text("nome_bairro").leftJustified(26, ' ') +
                           QString(15, ' ') + fixo::Zeros(cod, 4),
                       int(cod)});
    }
    return out;
}

// Applies the same locality restriction as Logradouros, one join shorter because the district row
// already carries cod_localidade.
QVector<Item> Bairros(db::Connection &contas)
{
    db::Binds b;
    const QString r = restricao(b);
    QString sql = "SELECT cod_bairro, nome_bairro FROM " + tabContas(contas, "Bairro") + " WHERE cod_bairro > 0";
    if (!r.isEmpty())
        sql += " AND cod_localidade IN (SELECT cod_localidade FROM " + tabContas(contas, "Localidade") +
               " WHERE cod_municipio " + r + ")";
    QVector<Item> out;
    for (const db::Row &x : contas.query(sql + " ORDER BY nome_bairro, cod_bairro", b))
        out.push_back({x.text("nome_bairro").trimmed().leftJustified(26, ' ') + QString(60, ' ') +
                           fixo::Zeros(x.integer("cod_bairro"), 4),
                       int(x.integer("cod_bairro"))});
    return out;
}

// The name isn't padded, so the code has no fixed column; DefineFiltros removes it by chopping the
// last four characters.
QVector<Item> Municipios(db::Connection &contas)
{
    db::Binds b;
    const QString r = restricao(b);
    QString sql = "SELECT cod_municipio, nome_municipio, uf FROM " + tabContas(contas, "Municipio");
    if (!r.isEmpty())
        sql += " WHERE cod_municipio " + r;
    QVector<Item> out;
    for (const db::Row &x : contas.query(sql + " ORDER BY nome_municipio", b))
        out.push_back({x.text("nome_municipio").trimmed() + " - " + x.text("uf") + QString(100, ' ') +
                           fixo::Zeros(x.integer("cod_municipio"), 4),
                       int(x.integer("cod_municipio"))});
    return out;
}

// Returns the first refusal found, with its message and the name of the field to focus; an empty
// Recusa means the filters are accepted. The order of the tests matters, since the later ones rely
// on the earlier ones.
Recusa VerificacaoInicial(const Filtros &f)
{
    // Counts which filters are set, not their values, so a code of 0 would still count as a
    // choice.
    const int lugares = int(bool(f.logradouro)) + int(bool(f.bairro)) + int(bool(f.municipio));
    if (lugares > 1)
        return {QString::fromUtf8("Atenção. Deverá ser selecionado apenas uma das opções: 'Logradouro', 'Bairro' ou "
                                  "'Município'. Verifique...!"),
                "CmbLogradouro"};
    // At most one interval may be in use, which also means DefineFiltros never combines, for
    // example, a due date with a reference month.
    const int pares = int(f.dataReq.emUso()) + int(f.referencia.emUso()) + int(f.vencimento.emUso()) +
                      int(f.agendamento.emUso());
    if (pares > 1)
        return {QString::fromUtf8("Atenção. Deverá ser utilizada uma das opções: 'Por data do req.' ou 'Por "
                                  "referência' ou 'Por vencimento'. Verifique...!"),
                ""};
    const QString maior = QString::fromUtf8("Atenção. Data inicial maior que a final. Verifique...!");
    // Holds a reference to the caller's interval rather than a copy; it is used only within this
    // call, while the filters are still alive.
    struct Par {
        const Intervalo &i;
        QString semFim, maior, focoFim, focoInicio;
    };
    const Par pares4[] = {
        {f.dataReq, QString::fromUtf8("Atenção. É necessário informar a data final. Verifique...!"), maior,
         "MskDtReq_final", "MskDtReq_inicial"},
        {f.referencia, QString::fromUtf8("Atenção. É necessário informar a referência final. Verifique...!"),
         QString::fromUtf8("Atenção. Referência inicial maior que a final. Verifique...!"), "MskDtRef_Final",
         "MskDtRef_Inicial"},
        {f.vencimento, QString::fromUtf8("Atenção. É necessário informar a data final do vencimento. Verifique...!"),
         maior, "MskDtVenc_Final", "MskDtVenc_inicial"},
        {f.agendamento,
         QString::fromUtf8("Atenção. É necessário informar a data final do agendamento da OS. Verifique...!"), maior,
         "MskDataAgOSFinal", "MskDataAgOSInicial"},
    };
    // A start without an end is refused first, which makes it possible to read `fim` in the
    // comparison that follows. An end without a start passes, and so does an interval whose start
    // and end are equal.
    for (const Par &p : pares4) {
        if (p.i.inicio && !p.i.fim)
            return {p.semFim, p.focoFim};
        if (p.i.inicio && *p.i.inicio > *p.i.fim)
            return {p.maior, p.focoInicio};
    }
    return {};
}

// Each condition is appended together with its binds, in the same order, because the markers are
// positional. A new filter must add both at the same point, and refer to the request by the alias
// r set in `s.de`.
Selecao DefineFiltros(db::Connection &req, const Filtros &f)
{
    Selecao s;
    QStringList conds, cabec;
    db::Binds &b = s.binds;
    // %1 stands for the alias of the joined table. A request is identified by number and reference
    // month together; number alone isn't used as the key anywhere here.
    const QString mesmo = "%1.num_requerimento = r.num_requerimento AND %1.data_ref_requerimento = r.data_ref_requerimento";
    // A due date filter takes the place of the chosen situation: the entry for accounts to pay is
    // reported in the header, and f.situacao is ignored. The condition itself is added further
    // down, with the dates.
    if (f.vencimento.emUso()) {
        s.situacao = kComContaAPagar;
        cabec << QString::fromUtf8("Situação: ") + Situacoes().at(kComContaAPagar).rotulo;
    } else if (f.situacao >= 0) {
        s.situacao = f.situacao;
        const Situacao &x = Situacoes().at(f.situacao);
        // Code 1 covers more than the stored status: a request in another situation also qualifies
        // if it has an espelho_conta row with status '0' and a nonzero value.
        if (x.codigo == 1) {
            conds << "(r.situacao = 1 OR EXISTS (SELECT 1 FROM " + tabReq(req, "espelho_conta") + " e WHERE " +
                         mesmo.arg("e") + " AND e.situacao = '0' AND e.valor <> 0))";
        } else {
            // Other codes compare the status directly and, where the entry names one, also require
            // a work order with that status. Position 3 thus asks for r.situacao = 3 and an OS row
            // with situacao '4'.
            QString c = "r.situacao = ?";
            b << x.codigo;
            if (!x.os.isEmpty()) {
                c += " AND EXISTS (SELECT 1 FROM " + tabReq(req, "OS") + " o WHERE " + mesmo.arg("o") +
                     " AND o.situacao = ?)";
                b << x.os;
            }
            conds << "(" + c + ")";
        }
        cabec << QString::fromUtf8("Situação: ") + x.rotulo;
    }
    // Tests the applicant's address (end_requerente), whereas the municipality filter below tests
    // the service address (end_servico). The header is cut from the columns laid out by
    // Logradouros and rearranged as type, name, district.
    if (f.logradouro) {
        conds << "r.end_requerente = ?";
        b << *f.logradouro;
        const QString &t = f.textoLogradouro;
        cabec << "Logradouro: " + fixo::Pedaco(t, 24, 8).trimmed() + " " + fixo::Pedaco(t, 1, 20).trimmed() + " - " +
                     fixo::Pedaco(t, 35, 26).trimmed();
    }
    // Walks street, district and locality in the Contas tables up to the municipality. A request
    // whose service street isn't registered there doesn't match.
    if (f.municipio) {
        conds << "r.end_servico IN (SELECT l.cod_logradouro FROM " + tabContas(req, "Logradouro") + " l JOIN " +
                     tabContas(req, "Bairro") + " b ON l.cod_bairro = b.cod_bairro JOIN " +
                     tabContas(req, "Localidade") + " loc ON b.cod_localidade = loc.cod_localidade WHERE "
                     "loc.cod_municipio = ?)";
        b << *f.municipio;
        cabec << QString::fromUtf8("Município (end. serviço): ") + f.textoMunicipio.trimmed().chopped(4).trimmed();
    }
    if (f.dataReq.emUso()) {
        dias(f.dataReq, "r.data_requerimento", conds, b);
        cabec << periodo("Data req: ", f.dataReq, dma);
    }
    // Months are compared as yyyyMM, which sorts in date order even across years: 11/2023 to
    // 02/2024 becomes 202311 to 202402. Both ends are included, unlike the half-open day
    // intervals.
    if (f.referencia.emUso()) {
        if (f.referencia.inicio) {
            conds << "(r.data_ref_requerimento >= ? AND r.data_ref_requerimento <= ?)";
            b << f.referencia.inicio->toString("yyyyMM") << f.referencia.fim->toString("yyyyMM");
        } else {
            conds << "r.data_ref_requerimento <= ?";
            b << f.referencia.fim->toString("yyyyMM");
        }
        cabec << periodo(QString::fromUtf8("Referência: "), f.referencia, ma);
    }
    // Built apart from `conds` because the same dates are used twice: here to choose requests, and
    // in ConsultaCurta to limit the open sum to the accounts due in the interval. Both places must
    // call espelho_conta `e`, since condVenc carries that alias.
    if (f.vencimento.emUso()) {
        QStringList v;
        db::Binds bv;
        dias(f.vencimento, "e.dt_venc", v, bv);
        s.condVenc = " AND " + v.front();
        s.bindsVenc = bv;
        conds << "EXISTS (SELECT 1 FROM " + tabReq(req, "espelho_conta") + " e WHERE " + mesmo.arg("e") +
                     " AND e.situacao = '0' AND e.valor <> 0" + s.condVenc + ")";
        b << bv;
        cabec << periodo("Data venc: ", f.vencimento, dma);
    }
    if (f.agendamento.emUso()) {
        dias(f.agendamento, "r.data_agendamentoOS", conds, b);
        cabec << periodo("Data agendamento OS: ", f.agendamento, dma);
    }
    // One marker per type. The header names the type only when a single one is chosen, as
    // textoTipo holds just one text.
    if (!f.tipos.isEmpty()) {
        QStringList marcas;
        for (int t : f.tipos) {
            marcas << "?";
            b << t;
        }
        conds << "r.tipo_requerimento IN (" + marcas.join(", ") + ")";
        if (f.tipos.size() == 1)
            cabec << "Requerimento: " + f.textoTipo.left(39).trimmed();
    }
    // Written as a negative on purpose of keeping such requests; a join or a positive EXISTS would
    // drop them. A registered street with a null district also stays in, since comparing null with
    // <> is never true.
    if (f.bairro) {
        // A request whose street is missing from the register stays in.
        conds << "NOT EXISTS (SELECT 1 FROM " + tabContas(req, "Logradouro") +
                     " lg WHERE lg.cod_logradouro = r.end_requerente AND lg.cod_bairro <> ?)";
        b << *f.bairro;
    }
    s.cabec = cabec.join(", ");
    // Appended after the join, so it is set off by a dash instead of a comma. Any letter other
    // than A or E is labelled as both, while the letter itself is still what the query compares.
    if (!f.natureza.isNull()) {
        const QString nome = f.natureza == 'A' ? QString::fromUtf8("Água")
                             : f.natureza == 'E' ? QString("Esgoto")
                                                 : QString::fromUtf8("Água/Esgoto");
        s.cabec += " - Natureza: " + nome;
        conds << "EXISTS (SELECT 1 FROM " + tabReq(req, "PEDIDO_LIGACAO_TIPO") + " p JOIN " +
                     tabReq(req, "TIPO_LIGACAO") + " t ON t.cod_tipo_ligacao = p.cod_tipo_ligacao WHERE " +
                     mesmo.arg("p") + " AND t.tipo = ?)";
        b << QString(f.natureza);
    }
    s.de = " FROM " + tabReq(req, "Requerimento") + " r";
    // With no filter in use there is no WHERE at all, and the whole request table is selected.
    s.onde = conds.isEmpty() ? QString() : " WHERE " + conds.join(" AND ");
    return s;
}

Consulta ConsultaCurta(db::Connection &req, const Selecao &s)
{
    // Both sums of each selected request read by its key: the years of old
    // requests the filters leave out are never summed.
    Consulta q;
    // The due date markers sit in the SELECT list, ahead of those in WHERE, so their binds must
    // come first. With only a due date from 01/03 to 31/03 there are four: two for the open sum,
    // then two for the EXISTS condition.
    q.binds = s.bindsVenc;
    q.binds << s.binds;
    // %1 is the alias, %2 the table and %3 an extra condition. A request with no matching rows
    // gets a null sum, not zero. The budget sum takes no extra condition; the open sum counts
    // status '0' only, within the due dates if they were given.
    const QString soma = "(SELECT ROUND(SUM(%1.valor), 4) FROM %2 %1 WHERE %1.num_requerimento = r.num_requerimento AND "
                         "%1.data_ref_requerimento = r.data_ref_requerimento%3)";
    q.sql = "SELECT r.num_requerimento, r.data_ref_requerimento, r.data_requerimento, " +
            soma.arg("o", tabReq(req, "Orcamento"), QString()) + " AS orcado, " +
            soma.arg("e", tabReq(req, "espelho_conta"), " AND e.situacao = '0'" + s.condVenc) + " AS aberto" + s.de +
            s.onde + " ORDER BY r.data_ref_requerimento, r.num_requerimento";
    return q;
}

// Short mode gives one line per request with its two totals; detailed mode gives one line per
// budget item. The money fields change meaning with the mode: valor01 is the budget total or the
// item's value, valor02 the open amount or the billed value. `s` should come from the same filters
// as `f`.
QVector<Linha> ImprimeRelat(db::Connection &req, db::Connection &contas, const Filtros &f, const Selecao &s)
{
    QVector<Linha> out;
    const QString mesmo = "%1.num_requerimento = r.num_requerimento AND %1.data_ref_requerimento = r.data_ref_requerimento";
    if (!f.detalhar) {
        const Consulta q = ConsultaCurta(req, s);
        const db::Rows rows = req.query(q.sql, q.binds);
        for (const db::Row &r : rows) {
            Linha l;
            l.campo01 = ParaDataHora(r.value("data_requerimento")).toString("dd/MM/yyyy HH:mm");
            l.campo11 = r.text("data_ref_requerimento");
            l.valor06 = r.integer("num_requerimento");
            l.valor01 = db::Dinheiro::deVariant(r.value("orcado"));
            l.valor02 = db::Dinheiro::deVariant(r.value("aberto"));
            out << l;
        }
        return out;
    }
    // Only s.binds is passed here: this SELECT list has no due date markers, so adding bindsVenc
    // would shift every parameter.
    const db::Rows reqs = req.query("SELECT r.num_requerimento, r.data_ref_requerimento, r.data_requerimento" + s.de +
                                        s.onde + " ORDER BY r.data_ref_requerimento, r.num_requerimento",
                                    s.binds);
    for (const db::Row &r : reqs) {
        Linha base;
        base.campo01 = ParaDataHora(r.value("data_requerimento")).toString("dd/MM/yyyy HH:mm");
        base.campo11 = r.text("data_ref_requerimento");
        base.valor06 = r.integer("num_requerimento");
        // Number first, then reference month, matching the order of the markers in the three
        // queries that share it.
        const db::Binds chave{base.valor06, base.campo11};
        const db::Rows itens = req.query(
            "SELECT o.cod_servico_e_outros, o.valor, s.nome_servico, s.tipo FROM " + tabReq(req, "Orcamento") +
                " o JOIN " + tabReq(req, "SERVICO") +
                " s ON s.cod_servico = o.cod_servico_e_outros WHERE o.num_requerimento = ? AND "
                "o.data_ref_requerimento = ? ORDER BY o.cod_servico_e_outros, o.origem, o.num_os",
            chave);
        // A request without budget items still appears, as one line with only its identification.
        // Items whose service isn't registered are lost in the join and can lead here too.
        if (itens.isEmpty()) {
            out << base;
            continue;
        }
        // The work order's later date and the service address, once per request.
        const db::Rows os = req.query("SELECT data_os_executado, data_os_termino FROM " + tabReq(req, "OS") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY ano_os, num_os LIMIT 1",
                                      chave);
        QString data;
        if (!os.isEmpty()) {
            const QDateTime exec = ParaDataHora(os.front().value("data_os_executado"));
            const QDateTime fim = ParaDataHora(os.front().value("data_os_termino"));
            // The end date wins when it is valid and not earlier than the execution date, or when
            // the latter is invalid: executed 10/05 and ended 12/05 gives 12/05. Otherwise the
            // execution date is used, and if neither is valid the text is empty.
            data = dataTexto(fim.isValid() && (!exec.isValid() || fim >= exec) ? os.front().value("data_os_termino")
                                                                                : os.front().value("data_os_executado"));
        }
        const db::Rows end = contas.query("SELECT * FROM " + tabContas(contas, "DadosAdicionaisUsuario11") +
                                              " WHERE Num_Requerimento = ? AND Data_ref_requerimento = ? "
                                              "ORDER BY Tipo_reg LIMIT 1",
                                          chave);
        QString endereco;
        // Only the first row by Tipo_reg is used. The number is padded to two digits, so 7 prints
        // as 07, and a blank CEP becomes a dash. Without a row the address stays empty, which sets
        // valor09 to 0 on the lines below.
        if (!end.isEmpty()) {
            const db::Row &a = end.front();
            const QString cep = a.text("Cep").trimmed();
            endereco = a.text("Tipo").trimmed() + " " + a.text("Logradouro") + ", " +
                       QString::number(a.integer("Numero")).rightJustified(2, '0') + " " + a.text("Complemento") +
                       " - " + a.text("Bairro") + " " + a.text("Municipio") + " - " + a.text("Uf") +
                       " - CEP: " + (cep.isEmpty() ? QString("-") : cep);
        }
        for (int i = 0; i < itens.size(); ++i) {
            const db::Row &it = itens[i];
            Linha l = base;
            l.valor01 = db::Dinheiro::deVariant(it.value("valor"));
            l.valor07 = int(it.integer("cod_servico_e_outros"));
            // Takes a single billing row, the first by tipo and indice, so several rows for one
            // service aren't summed. Rows with a null situacao are left out as well, because NOT
            // IN isn't true for null.
            l.valor02 = db::Dinheiro::deVariant(
                req.scalar("SELECT valor FROM " + tabReq(req, "faturamento") +
                               " WHERE cod_servico = ? AND situacao NOT IN ('B', 'X', 'b') AND num_requerimento = ? "
                               "AND data_ref_requerimento = ? ORDER BY tipo, indice LIMIT 1",
                           {l.valor07, base.valor06, base.campo11}));
            // Position of the item within its request, restarting at 0 for each one.
            l.valor08 = i;
            l.campo06 = "(" + it.text("tipo").trimmed() + ") " + it.text("nome_servico").trimmed();
            l.campo07 = data;
            l.memo01 = endereco;
            l.valor09 = endereco.isEmpty() ? 0 : 1;
            out << l;
        }
    }
    return out;
}

// Replaces the whole content of the work table. The delete and the inserts share one transaction,
// committed after the last line; an empty list just leaves the table empty.
void Grava(db::Connection &req, const QVector<Linha> &linhas)
{
    db::Transaction t(req);
    const QString tabela = tabReq(req, "TemporarioReq");
    req.exec("DELETE FROM " + tabela);
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas[i];
        // Indice starts at 1 and is zero-filled to ten digits so that sorting it as text keeps the
        // line order: 0000000002 comes before 0000000010. The values must follow the column list,
        // where valor11 is the literal 1 and valor07 and valor09 come last.
        req.exec("INSERT INTO " + tabela +
                     " (Indice, Campo01, campo11, valor06, valor01, valor02, valor08, valor11, Campo06, campo07, memo01, "
                     "valor07, valor09) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)",
                 {fixo::Zeros(i + 1, 10), l.campo01, l.campo11, l.valor06, l.valor01.paraBanco(), l.valor02.paraBanco(),
                  l.valor08, l.campo06, l.campo07, l.memo01, l.valor07, l.valor09});
    }
    t.commit();
}

} // namespace rq::listagem
