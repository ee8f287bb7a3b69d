/*
 * Turns reference tables and short per-order lists into fixed-width lines and appends them to
 * ctx.linhas. The table writers run one query and write one line per row, in the order the query
 * sorts them. The A50, A80 and A90 writers first map the send's orders to their request types,
 * fetch the rows of those types in one statement, and then walk ctx.ordens so that the lines
 * follow the send's order. The order rows are read once and kept in the context's cache, so
 * ctx.ordens must be complete before the first writer that needs them runs.
 */
#include "orders/collector/registros_coletor.h"
#include "common/camposfixos.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace rq::coletor {

namespace {

using fixo::Campo;
using fixo::Formata_Campo;
using fixo::Layout;
using fixo::Tipo;

// Short names for the two field kinds, so that the layouts below read as tables. The values handed
// to a layout are matched to it by position, so a field added here needs its value at the same
// place in the writer.
constexpr Tipo N = Tipo::Numero;
constexpr Tipo T = Tipo::Texto;

// The layouts, as their tables read: position, width, kind.
const Layout kA05{{1, 3, T}, {4, 5, N}, {9, 30, T}, {39, 2, T}, {41, 1, T}, {42, 1, T}, {43, 1, T}, {44, 1, T},
                  {45, 1, T}, {46, 1, T}, {47, 1, T}, {48, 1, T}, {49, 1, T}, {50, 1, T}, {51, 1, T}, {52, 1, T},
                  {53, 1, T}};
const Layout kA06{{1, 3, T}, {4, 5, N}, {9, 30, T}, {39, 2, N}};
const Layout kA07{{1, 3, T}, {4, 5, N}, {9, 40, T}};
const Layout kA08{{1, 3, T}, {4, 5, N}, {9, 40, T}, {49, 5, N}};
const Layout kA09{{1, 3, T}, {4, 5, N}, {9, 5, N}};
const Layout kA12{{1, 3, T}, {4, 5, N}, {9, 30, T}, {39, 12, T}};
const Layout kA20{{1, 3, T}, {4, 5, N}, {9, 50, T}};
const Layout kA25{{1, 3, T}, {4, 5, N}, {9, 2, N}, {11, 30, T}};
const Layout kA40{{1, 3, T}, {4, 5, N}, {9, 30, T}};
// The order key fills columns 4 to 18, fifteen characters as ChaveOSColetor builds them, so the
// next field starts at 19.
const Layout kA50{{1, 3, T}, {4, 15, T}, {19, 5, N}};
const Layout kA70{{1, 3, T}, {4, 5, N}, {9, 8, T}, {17, 50, T}, {67, 50, T}};
const Layout kA80{{1, 3, T}, {4, 5, N}, {9, 50, T}};
const Layout kA90{{1, 3, T}, {4, 15, T}, {19, 5, N}};

// Gives the plain digits without padding; the width is the layout's business, since a number field
// is filled with zeros on its left.
QString num(const db::Row &r, const QString &coluna) { return QString::number(r.integer(coluna)); }
QString texto(const db::Row &r, const QString &coluna, int largura)
{
    return Formata_Campo(r.text(coluna), ' ', largura);
}
QString sn(bool v) { return v ? "S" : "N"; }

QString req(const ContextoArquivo &ctx, const QString &t) { return tabReq(ctx.c, t); }
QString cc(const ContextoArquivo &ctx, const QString &t) { return tabContas(ctx.c, t); }

// An order's request type for the per-order lists, by the key they bind.
struct TipoDaOrdem {
    // The check digit as the database holds it. A50 builds its key from this one, while A90 takes
    // the panel's text.
    qint64 dv = 0;
    std::optional<qint64> tipo; // none when the request has no type
    bool cadastrado = false;    // the type is in the register
};

// Reduces the cached order rows to what the per-type lists need, under the same "num/ano" key. An
// order that the database did not return has no entry, so callers look it up with constFind and
// skip it when it is missing.
QHash<QString, TipoDaOrdem> tiposDasOrdens(ContextoArquivo &ctx)
{
    QHash<QString, TipoDaOrdem> out;
    // Both calls return the same cached hash, so the two iterators belong together. This would
    // break if OrdensDoEnvio built a new hash on each call.
    for (auto i = OrdensDoEnvio(ctx).cbegin(); i != OrdensDoEnvio(ctx).cend(); ++i) {
        const db::Row &r = i.value();
        out.insert(i.key(), {r.integer("dv_os"),
                             r.isNull("tipo_requerimento") ? std::nullopt
                                                           : std::optional(r.integer("tipo_requerimento")),
                             !r.isNull("tipo_cadastrado")});
    }
    return out;
}

// The rows of a per-type table for the types of the send, each type's in
// `ordem`.
QHash<qint64, db::Rows> linhasPorTipo(ContextoArquivo &ctx, const QHash<QString, TipoDaOrdem> &tipos,
                                      const QString &tabela, const QString &colunas, const QString &ordem)
{
    // Orders sharing a type put its code here more than once; LinhasEmLotes drops the repeats, so
    // the rows of a type are not doubled. Requests without a type add nothing.
    QVector<qint64> cods;
    for (const TipoDaOrdem &t : tipos)
        if (t.tipo)
            cods << *t.tipo;
    // Rows are appended as the query returns them, so each type's list keeps the order asked for
    // in `ordem`, although the hash itself has none.
    QHash<qint64, db::Rows> out;
    for (const db::Row &r : LinhasEmLotes(ctx.c,
                                          "SELECT cod_requerimento AS tipo_da_lista, " + colunas + " FROM " +
                                              req(ctx, tabela) + " WHERE cod_requerimento IN (%1) ORDER BY "
                                              "cod_requerimento, " + ordem,
                                          cods))
        out[r.integer("tipo_da_lista")] << r;
    return out;
}

} // namespace

QString ChaveNumAnoColetor(qint64 num, qint64 ano) { return QString::number(num) + "/" + QString::number(ano); }

CacheEnvio &CacheDoEnvio(ContextoArquivo &ctx)
{
    // The context holds the cache as a pointer to void, so nothing but a CacheEnvio may ever be
    // stored there: the cast below does not check. make_shared keeps the right destructor with the
    // pointer, so the cache is properly released with the context.
    if (!ctx.cacheOrdens)
        ctx.cacheOrdens = std::make_shared<CacheEnvio>();
    return *std::static_pointer_cast<CacheEnvio>(ctx.cacheOrdens);
}

const QHash<QString, db::Row> &OrdensDoEnvio(ContextoArquivo &ctx)
{
    CacheEnvio &k = CacheDoEnvio(ctx);
    // A filled cache is returned as it is, even if ctx.ordens has changed since. The reference
    // stays good as long as the context keeps its cache.
    if (k.ordens)
        return *k.ordens;
    // The statement matches on the number alone, so an order with the same number from another
    // year comes back too. It gets its own key, 15/2023 beside 15/2024, which is why lookups must
    // use number and year together.
    QVector<qint64> nums;
    for (const LinhaTrabalho &o : ctx.ordens)
        nums << o.numOS;
    QHash<QString, db::Row> out;
    for (const db::Row &r : LinhasEmLotes(
             ctx.c,
             "SELECT o.num_os, o.ano_os, o.dv_os, o.num_requerimento, o.data_ref_requerimento, o.natureza, o.data_os_emissao, o.observacao, r.data_requerimento, "
             "r.tipo_requerimento, r.end_servico, r.nome_requerente, r.end_compl_servico, r.end_num_servico, "
             "r.telefone, r.cod_ligacao, r.end_requerente, r.end_num_requerente, t.cod_requerimento AS "
             "tipo_cadastrado, t.descricao, t.tipo_os, t.servico_triagem FROM " + req(ctx, "os") +
                 " o INNER JOIN " + req(ctx, "requerimento") +
                 " r ON r.num_requerimento = o.num_requerimento AND r.data_ref_requerimento = o.data_ref_requerimento "
                 "LEFT JOIN " + req(ctx, "tipo_requerimento") +
                 " t ON t.cod_requerimento = r.tipo_requerimento WHERE o.num_os IN (%1)",
             nums)) {
        // Of a number issued twice, the lowest request's order: the one the
        // send tags with the batch.
        const QString chave = ChaveNumAnoColetor(r.integer("num_os"), r.integer("ano_os"));
        // Rows arrive in no set order, so each is compared with the one already held. With
        // requests 120 and 95 for the same order, 95 stays whichever comes first; for equal
        // request numbers the text of the reference date decides.
        const auto ja = out.constFind(chave);
        if (ja != out.constEnd() &&
            std::pair(ja->integer("num_requerimento"), ja->text("data_ref_requerimento")) <=
                std::pair(r.integer("num_requerimento"), r.text("data_ref_requerimento")))
            continue;
        out.insert(chave, r);
    }
    // The cache is set only after the whole read, so a query that throws leaves it empty and not
    // half filled.
    k.ordens = std::move(out);
    return *k.ordens;
}

db::Rows LinhasEmLotes(db::Connection &c, const QString &sql, QVector<qint64> valores)
{
    return LinhasEmLotes(c, sql, std::move(valores), {});
}

db::Rows LinhasEmLotes(db::Connection &c, const QString &sql, QVector<qint64> valores, const db::Binds &depois)
{
    // std::unique removes only neighbours that are equal, so the sort has to come first: {7, 3, 7}
    // becomes {3, 7, 7} and then {3, 7}.
    std::sort(valores.begin(), valores.end());
    valores.erase(std::unique(valores.begin(), valores.end()), valores.end());
    // No values means no rows, and no statement is sent at all. Writers can therefore pass the
    // list of an empty send without a test of their own.
    if (valores.isEmpty())
        return {};
    // The whole list is one bound text the database unpacks itself: one
    // statement (one round trip on a server), and none of the driver's
    // per-value bookkeeping (SQLite's scans every value to place each one).
    const db::Dialect &d = c.dialect();
    const QString conjunto = d.integerListRows();
    // The list is bound once and before the further values, because binds are matched by position.
    // The text must then hold %1 a single time, ahead of its other markers.
    db::Binds b{d.integerList(valores)};
    b << depois;
    return c.query(sql.arg(conjunto), b);
}

// Reads the sections by position. "0412" gives 04 and 12, so building exam and metering inspection
// are both "S"; "0610" ends with mode "2", since 10 comes after 06. A type with neither keeps mode
// "0".
FlagsTipoColetor FlagsTipoRequerimento(const QString &tipoOS, const QString &validaCampos)
{
    FlagsTipoColetor f;
    f.modoAfericao = "0";
    bool exame = false, inspecao = false;
    // Sections are two digits each; a later section overrides an earlier one.
    for (int i = 1; i <= tipoOS.size(); ++i) {
        // Pieces are counted from 1, so section i starts at character 2i - 1. The loop runs to the
        // length in characters, twice the number of sections, and the empty pieces at the end are
        // skipped.
        const QString secao = fixo::Pedaco(tipoOS, 2 * i - 1, 2);
        if (secao.isEmpty())
            continue;
        switch (fixo::ValorNumerico(secao)) {
        case 6: f.modoAfericao = "1"; break;
        case 10: f.modoAfericao = "2"; break;
        case 4: exame = true; break;
        case 12: inspecao = true; break;
        default: break;
        }
    }
    const QString v = validaCampos;
    // Compares one character, counted from 1. With "SNSS" the new meter, the old reading and the
    // vehicle are "S" and the new reading is "N".
    auto marca = [&](int pos) { return sn(fixo::Pedaco(v, pos, 1) == "S"); };
    // Technical data depend on the last character, wherever it falls. In a text of four characters
    // that is also the vehicle's position, so both flags then agree.
    f.dadosTecnicos = sn(v.endsWith('S'));
    f.examePredial = sn(exame);
    f.inspecaoMedicao = sn(inspecao);
    f.hidrometroNovo = marca(1);
    f.leituraNovo = marca(2);
    f.leituraAntigo = marca(3);
    f.veiculo = marca(4);
    return f;
}

QString ValorServicoColetor(const QVariant &valor)
{
    // Always a decimal comma: the collector reads it so, whatever the
    // workstation's locale.
    QString t = db::Dinheiro::deVariant(valor).texto(2);
    t.replace('.', ',');
    // The shortest value, "0,00", has four characters and fills the twelve exactly with the eight
    // zeros. Anything longer loses zeros on the left, so the decimals stay in the last two
    // columns.
    return ("00000000" + t).right(12);
}

// Order 1234 of 2024 with check digit 5 gives "00123420245" and four blanks, fifteen characters in
// all. The A-records that carry an order key use this form, so a change here moves them together.
QString ChaveOSColetor(qint64 num, qint64 ano, qint64 dv)
{
    return fixo::Zeros(num, 6) + fixo::Zeros(ano, 4) + fixo::Zeros(dv, 1) + "    ";
}

void Grava_TiposRequerimentoColetor(ContextoArquivo &ctx)
{
    // In SQL a comparison with null is not true, so a type whose emite_os is null stays out of the
    // file, as do the inactive ones.
    const db::Rows rows = ctx.c.query(
        "SELECT cod_requerimento, descricao, tipo_os, validacampos_coletor, supervisionar, servico_triagem FROM " +
        req(ctx, "TIPO_REQUERIMENTO") +
        " WHERE emite_os <> 'N' AND situacao = 'A' AND tipo IN (1, 2, 3) ORDER BY cod_requerimento");
    for (const db::Row &r : rows) {
        // A configured code of zero means no cut type; without the test above zero, a register row
        // with code 0 would be sent as the cut order. The type that matches loses its own
        // description and carries "02" in place of "99".
        const bool corte = ctx.envio.TipoReqCorte > 0 && r.integer("cod_requerimento") == ctx.envio.TipoReqCorte;
        const FlagsTipoColetor f = FlagsTipoRequerimento(r.text("tipo_os"), r.text("validacampos_coletor"));
        ctx.linhas << fixo::escreve(
            kA05, {"A05", num(r, "cod_requerimento"),
                   Formata_Campo(corte ? QString("ORDEM DE CORTE") : r.text("descricao").trimmed(), ' ', 30),
                   corte ? "02" : "99", "S", f.modoAfericao, f.dadosTecnicos, f.examePredial, f.inspecaoMedicao,
                   f.hidrometroNovo, f.leituraNovo, f.leituraAntigo, f.veiculo, "N", "N",
                   sn(r.text("supervisionar") == "S"), sn(r.text("servico_triagem") == "S")});
    }
}

void Grava_ImpedimentosColetor(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando Impedimentos...");
    for (const db::Row &r : ctx.c.query("SELECT codimpedimento, descricao, tipo FROM " + req(ctx, "impedimento") +
                                        " WHERE tipo IN (0, 2) ORDER BY codimpedimento"))
        ctx.linhas << fixo::escreve(kA06, {"A06", num(r, "codimpedimento"), texto(r, "descricao", 30), num(r, "tipo")});
}

void DadosMembrosEquipe(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando Membros da equipe...");
    for (const db::Row &r : ctx.c.query("SELECT cod_membro, nome FROM " + req(ctx, "equipe_membro") +
                                        " WHERE supervisor_os <> 'S' AND situacao = 'A' ORDER BY cod_membro"))
        ctx.linhas << fixo::escreve(kA07, {"A07", num(r, "cod_membro"), texto(r, "nome", 40)});
}

void DadosEquipe(ContextoArquivo &ctx)
{
    // The inner join asks that the executing member exist, but only the team has to be active
    // here. The line itself carries cod_membro, not the executing member.
    ctx.mostra("Gravando Equipes...");
    // One line per team and member: the table holds a row per member.
    for (const db::Row &r :
         ctx.c.query("SELECT DISTINCT e.cod_equipe, e.descricao, e.cod_membro FROM " + req(ctx, "equipe") + " e, " +
                     req(ctx, "equipe_membro") +
                     " m WHERE e.cod_membro_exec = m.cod_membro AND e.situacao = 'A' ORDER BY e.cod_equipe, "
                     "e.cod_membro, e.descricao"))
        ctx.linhas << fixo::escreve(kA08,
                                    {"A08", num(r, "cod_equipe"), texto(r, "descricao", 40), num(r, "cod_membro")});
}

void DadosMembroPorEquipe(ContextoArquivo &ctx)
{
    // Here the member must be active and the team's own state is not looked at, the reverse of
    // A08. A team with cod_membro 7 and executing members 11 and 12, all active, gives one A08
    // line and two A09 lines.
    ctx.mostra("Gravando Membros por Equipe...");
    for (const db::Row &r :
         ctx.c.query("SELECT DISTINCT e.cod_equipe, e.cod_membro_exec FROM " + req(ctx, "equipe") + " e, " +
                     req(ctx, "equipe_membro") +
                     " m WHERE e.cod_membro_exec = m.cod_membro AND m.situacao = 'A' ORDER BY e.cod_equipe, "
                     "e.cod_membro_exec"))
        ctx.linhas << fixo::escreve(kA09, {"A09", num(r, "cod_equipe"), num(r, "cod_membro_exec")});
}

void Grava_ServicosColetor(ContextoArquivo &ctx)
{
    for (const db::Row &r : ctx.c.query("SELECT cod_servico, nome_servico, vl_fixo FROM " + req(ctx, "servico") +
                                        " WHERE tipo = 'S' AND situacao = 'A' ORDER BY cod_servico"))
        // The name as stored: leading blanks stay.
        ctx.linhas << fixo::escreve(kA12, {"A12", num(r, "cod_servico"), r.text("nome_servico").leftJustified(30, ' ', true),
                                           ValorServicoColetor(r.value("vl_fixo"))});
}

void Grava_TiposCorteColetor(ContextoArquivo &ctx)
{
    for (const db::Row &r : ctx.c.query("SELECT cod_tipocorte, descricao FROM " + cc(ctx, "tipo_corte") +
                                        " ORDER BY cod_tipocorte"))
        ctx.linhas << fixo::escreve(kA20, {"A20", num(r, "cod_tipocorte"), texto(r, "descricao", 50)});
}

void Grava_MateriaisRedeRamalColetor(ContextoArquivo &ctx)
{
    // Takes kinds 0 to 3 of the material table; kinds 4 to 6 of the same table leave as A26 lines,
    // written elsewhere. Rows with an empty description or a code of zero or less are left out.
    ctx.mostra("Gravando Materiais de Rede e Ramal...");
    for (const db::Row &r : ctx.c.query("SELECT codigo, tipo, descricao FROM " + cc(ctx, "materialrederamal") +
                                        " WHERE codigo > 0 AND descricao <> '' AND tipo IN (0, 1, 2, 3) "
                                        "ORDER BY codigo"))
        ctx.linhas << fixo::escreve(kA25, {"A25", num(r, "codigo"), num(r, "tipo"), texto(r, "descricao", 30)});
}

void Grava_MateriaisServicosColetor(ContextoArquivo &ctx)
{
    // Reads the same table as A12 but takes the materials ("M") along with the services, and sends
    // no value.
    ctx.mostra(QString::fromUtf8("Gravando Materiais e Serviços..."));
    for (const db::Row &r : ctx.c.query("SELECT cod_servico, nome_servico FROM " + req(ctx, "servico") +
                                        " WHERE tipo IN ('M', 'S') AND situacao = 'A' ORDER BY cod_servico"))
        ctx.linhas << fixo::escreve(kA40, {"A40", num(r, "cod_servico"), texto(r, "nome_servico", 30)});
}

void Grava_MateriaisPorOSColetor(ContextoArquivo &ctx)
{
    ctx.mostra(QString::fromUtf8("Gravando Materiais e Serviços por OS..."));
    const QHash<QString, TipoDaOrdem> tipos = tiposDasOrdens(ctx);
    const QHash<qint64, db::Rows> materiais =
        linhasPorTipo(ctx, tipos, "tipo_requerimento_material_os", "cod_servico_e_outros", "cod_servico_e_outros");
    for (const LinhaTrabalho &o : ctx.ordens) {
        // A year that is not a number becomes 0, finds no order and writes no line.
        const int ano = o.anoOS.trimmed().toInt();
        const auto t = tipos.constFind(ChaveNumAnoColetor(o.numOS, ano));
        // Testing the type itself, and not the register flag, lets a request whose type is no
        // longer registered still get its materials.
        if (t == tipos.constEnd() || !t->tipo)
            continue;
        const QString chave = ChaveOSColetor(o.numOS, ano, t->dv);
        for (const db::Row &m : materiais.value(*t->tipo))
            ctx.linhas << fixo::escreve(kA50, {"A50", chave, num(m, "cod_servico_e_outros")});
    }
}

void Grava_VeiculosColetor(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando dados Veiculos...");
    for (const db::Row &r : ctx.c.query("SELECT cod_veiculo, placa, modelo, fabricante FROM " + req(ctx, "veiculo") +
                                        " ORDER BY cod_veiculo"))
        ctx.linhas << fixo::escreve(kA70, {"A70", num(r, "cod_veiculo"), texto(r, "placa", 8), texto(r, "modelo", 50),
                                           texto(r, "fabricante", 50)});
}

void Grava_ClassificacaoOSColetor(ContextoArquivo &ctx)
{
    // The A80 line carries no order key, so two orders of one type write the same class lines
    // twice, once for each.
    ctx.mostra(QString::fromUtf8("Gravando dados Classificação da OS..."));
    const QHash<QString, TipoDaOrdem> tipos = tiposDasOrdens(ctx);
    const QHash<qint64, db::Rows> classes =
        linhasPorTipo(ctx, tipos, "os_cadclassif", "cod_classif, descricao", "cod_classif");
    for (const LinhaTrabalho &o : ctx.ordens) {
        const auto t = tipos.constFind(ChaveNumAnoColetor(o.numOS, o.anoOS.trimmed().toInt()));
        // A registered type is found by joining on the request's type, which a null never matches.
        // So past this test the type has a value and can be dereferenced.
        if (t == tipos.constEnd() || !t->cadastrado)
            continue;
        for (const db::Row &r : classes.value(*t->tipo))
            ctx.linhas << fixo::escreve(kA80, {"A80", num(r, "cod_classif"), texto(r, "descricao", 50)});
    }
}

void Grava_RelacionamentoOSColetor(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando dados relacionamentos de OS...");
    const QHash<QString, TipoDaOrdem> tipos = tiposDasOrdens(ctx);
    const QHash<qint64, db::Rows> relacionados =
        linhasPorTipo(ctx, tipos, "requerimento_os", "cod_requerimento_os", "cod_requerimento_os");
    for (const LinhaTrabalho &o : ctx.ordens) {
        const auto t = tipos.constFind(ChaveNumAnoColetor(o.numOS, o.anoOS.trimmed().toInt()));
        if (t == tipos.constEnd() || !t->cadastrado)
            continue;
        // The key comes from the panel's year and check digit, unlike A50's, which takes the check
        // digit from the database.
        const QString chave = ChaveOSColetor(o.numOS, fixo::ValorNumerico(o.anoOS), fixo::ValorNumerico(o.dvOS));
        for (const db::Row &r : relacionados.value(*t->tipo))
            ctx.linhas << fixo::escreve(kA90, {"A90", chave, num(r, "cod_requerimento_os")});
    }
}

} // namespace rq::coletor
