/*
 * Reads the starting months and the choice lists from the accounts and request databases, turns
 * chosen filters into SQL conditions, and has the technical count made and stored. The list
 * queries hand their rows to one helper that pairs a display text with a code, so later filters
 * work on codes and the texts serve captions. The global state decides whether streets, districts,
 * municipalities and address conditions are narrowed to the operator's municipalities. Conditions
 * travel as SQL text plus a list of binds, and the two must be built in the same order because
 * placeholders are matched by position.
 */
#include "finance/reports/avaliacao.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace rq::avaliacao {

namespace {
// Qualifies a table with the connection's own database. CondicaoEndereco can't use it for the
// address registers, since it names another database through the request connection.
QString tab(const db::Connection &c, const QString &t) { return c.tableName(c.ownDb(), t); }

// Pads to two digits without cutting longer numbers: 7 gives "07", 123 stays "123".
QString doisDigitos(qint64 n) { return QString::number(n).rightJustified(2, '0'); }

// The operator's municipalities as bound integers ("0 = 1" for none).
QString municipiosOperador(db::Binds &b)
{
    // Adds one placeholder and one bind per code, so "12, 30" returns "IN (?, ?)" with 12 and 30
    // appended to `b`. The caller must place the text after any placeholders whose binds are
    // already in `b`. A piece that isn't a number is bound as 0.
    QStringList marcas;
    for (const QString &m : estado().MunicipiosOperador.split(',', Qt::SkipEmptyParts)) {
        marcas << "?";
        b << m.trimmed().toInt();
    }
    // An empty list becomes "IN (NULL)", which is valid SQL and matches no row, so a restricted
    // operator without municipalities gets nothing rather than everything.
    return marcas.isEmpty() ? QString("IN (NULL)") : "IN (" + marcas.join(", ") + ")";
}

// Keeps the query's row order, so the ORDER BY of each caller is the order of its list.
QVector<Entrada> entradas(const db::Rows &linhas, const std::function<Entrada(const db::Row &)> &f)
{
    QVector<Entrada> out;
    out.reserve(linhas.size());
    for (const db::Row &r : linhas)
        out << f(r);
    return out;
}
} // namespace

QString MesSeguinte(const QString &ultimoFechamento)
{
    const QString u = ultimoFechamento.trimmed();
    // The text is turned round before parsing: "202312" becomes "12/2023", read as the first of
    // that month, and adding a month crosses the year to give "012024". Text that isn't a valid
    // month yields "", as blank does.
    const QDate d = QDate::fromString(u.right(2) + "/" + u.left(4), "MM/yyyy");
    return u.isEmpty() || !d.isValid() ? QString() : d.addMonths(1).toString("MMyyyy");
}

Inicio LeInicio(db::Connection &contas, db::Connection &req, const QString &nomeReq, const QString &nomePadrao)
{
    Inicio i;
    const db::Rows c = contas.query("SELECT Data_ult_fech_Requerimento, data_implant_Requerimento FROM " +
                                    tab(contas, "Controle") + " WHERE cod_controle = 1");
    // Without the settings row the defaults go back: blank months, no start date, and
    // semFechamento still false.
    if (c.isEmpty())
        return i;
    const QString ultimo = c.front().text("Data_ult_fech_Requerimento").trimmed();
    i.refAtual = MesSeguinte(ultimo);
    const QString nome = nomeReq.trimmed().toUpper();
    // The live name is tested before the "REQ" prefix, so a live database whose own name starts
    // with "REQ" isn't cut up as a closing copy. Both names are compared trimmed and in upper
    // case.
    if (nome == nomePadrao.trimmed().toUpper()) {
        i.semFechamento = ultimo.isEmpty();
        if (!i.refAtual.isEmpty())
            i.mes = i.refAtual.left(2) + "/" + i.refAtual.right(4);
    } else if (nome.startsWith("REQ")) {
        // The month comes from the database name itself: "REQ032024" gives "03" from position 3
        // and "2024" from position 5, hence "03/2024".
        i.mes = nome.mid(3, 2) + "/" + nome.mid(5, 4);
    } else {
        // Under any other name the newest reference month among the requests is used, "202403"
        // becoming "03/2024". On an empty table MAX is null, the text has no six characters, and
        // the month stays blank.
        const QString ref =
            req.scalar("SELECT MAX(data_ref_requerimento) FROM " + tab(req, "Requerimento")).toString().trimmed();
        if (ref.size() == 6)
            i.mes = ref.right(2) + "/" + ref.left(4);
    }
    i.implantacao = c.front().dateTime("data_implant_Requerimento");
    return i;
}

QVector<Entrada> Equipes(db::Connection &req)
{
    // DISTINCT works on the pair, so a code stored with two descriptions appears twice.
    return entradas(req.query("SELECT DISTINCT cod_equipe, descricao FROM " + tab(req, "EQUIPE") +
                              " ORDER BY cod_equipe, descricao"),
                    [](const db::Row &r) { return Entrada{r.text("descricao").trimmed(), r.integer("cod_equipe")}; });
}

QVector<Entrada> Membros(db::Connection &req)
{
    return entradas(req.query("SELECT cod_membro, nome FROM " + tab(req, "EQUIPE_MEMBRO") +
                              " ORDER BY nome, cod_membro"),
                    [](const db::Row &r) { return Entrada{r.text("nome").trimmed(), r.integer("cod_membro")}; });
}

QVector<Entrada> Logradouros(db::Connection &contas)
{
    // Without the restriction the street name stands alone and blank names are left out.
    if (!estado().RestringeMunicipio)
        return entradas(contas.query("SELECT cod_logradouro, nome_logradouro FROM " + tab(contas, "Logradouro") +
                                     " WHERE LTRIM(RTRIM(nome_logradouro)) <> '' ORDER BY nome_logradouro NULLS FIRST, cod_logradouro"),
                        [](const db::Row &r) {
                            return Entrada{r.text("nome_logradouro").trimmed(), r.integer("cod_logradouro")};
                        });
    // The binds must be filled before the query runs, hence the separate step. The inner joins
    // drop streets whose district, locality or municipality is not registered.
    db::Binds b;
    const QString em = municipiosOperador(b);
    return entradas(
        contas.query("SELECT l.cod_logradouro, l.nome_logradouro, b.nome_bairro, m.nome_municipio, m.uf FROM " +
                         tab(contas, "Logradouro") + " l JOIN " + tab(contas, "Bairro") +
                         " b ON l.cod_bairro = b.cod_bairro JOIN " + tab(contas, "Localidade") +
                         " loc ON b.cod_localidade = loc.cod_localidade JOIN " + tab(contas, "Municipio") +
                         " m ON loc.cod_municipio = m.cod_municipio WHERE LENGTH(TRIM(l.nome_logradouro)) > 0"
                         " AND m.cod_municipio " + em + " ORDER BY l.nome_logradouro NULLS FIRST, l.cod_logradouro",
                     b),
        [](const db::Row &r) {
            // District and municipality tell apart streets of the same name, as in "RUA A (CENTRO
            // | CIDADE-UF) ". The closing blank is trimmed when the text goes into a caption.
            return Entrada{r.text("nome_logradouro").trimmed() + " (" + r.text("nome_bairro").trimmed() + " | " +
                               r.text("nome_municipio").trimmed() + "-" + r.text("uf").trimmed() + ") ",
                           r.integer("cod_logradouro")};
        });
}

QVector<Entrada> Bairros(db::Connection &contas)
{
    if (!estado().RestringeMunicipio)
        return entradas(contas.query("SELECT cod_bairro, nome_bairro FROM " + tab(contas, "Bairro") +
                                     " WHERE cod_bairro > 0 ORDER BY cod_bairro"),
                        [](const db::Row &r) { return Entrada{r.text("nome_bairro"), r.integer("cod_bairro")}; });
    db::Binds b;
    const QString em = municipiosOperador(b);
    // A district reaches its municipality through its locality, so one without a registered
    // locality isn't listed here.
    return entradas(contas.query("SELECT b.cod_bairro, b.nome_bairro, m.nome_municipio, m.uf FROM " +
                                     tab(contas, "Bairro") + " b JOIN " + tab(contas, "Localidade") +
                                     " loc ON b.cod_localidade = loc.cod_localidade JOIN " + tab(contas, "Municipio") +
                                     " m ON loc.cod_municipio = m.cod_municipio WHERE m.cod_municipio " + em +
                                     " ORDER BY b.cod_bairro",
                                 b),
                    [](const db::Row &r) {
                        return Entrada{r.text("nome_bairro") + " (" + r.text("nome_municipio").trimmed() + "-" +
                                           r.text("uf").trimmed() + ")",
                                       r.integer("cod_bairro")};
                    });
}

QVector<Entrada> Municipios(db::Connection &contas)
{
    db::Binds b;
    QString sql = "SELECT cod_municipio, nome_municipio, uf FROM " + tab(contas, "Municipio");
    // `b` stays empty when there is no restriction, matching a statement without placeholders.
    if (estado().RestringeMunicipio)
        sql += " WHERE cod_municipio " + municipiosOperador(b);
    return entradas(contas.query(sql + " ORDER BY nome_municipio NULLS FIRST, cod_municipio", b),
                    [](const db::Row &r) {
                        return Entrada{r.text("nome_municipio").trimmed().toUpper() + " - " + r.text("uf"),
                                       r.integer("cod_municipio")};
                    });
}

QVector<Entrada> GruposOS(db::Connection &req, bool cab)
{
    // Several active request types can share a group, so DISTINCT reduces them to one entry. Types
    // with a null emite_os fail the <> test and are left out, as are those whose group has no row
    // in the print-group table.
    return entradas(req.query("SELECT DISTINCT t.origem_os, g.Descricao FROM " + tab(req, "Tipo_requerimento") +
                              " t, " + tab(req, "GrupoImpressao_OS") +
                              " g WHERE t.emite_os <> 'N' AND t.situacao = 'A' AND t.origem_os = g.Cod_Grupo" +
                              QString(cab ? " AND t.origem_os = 90" : "") +
                              " ORDER BY t.origem_os NULLS FIRST, g.Descricao NULLS FIRST"),
                    [](const db::Row &r) {
                        return Entrada{doisDigitos(r.integer("origem_os")) + " - " + r.text("Descricao").trimmed(),
                                       r.integer("origem_os")};
                    });
}

QVector<Entrada> SubgruposOS(db::Connection &req)
{
    // Subgroups take their description from the same table as groups, joined on origem_os_sub; 0
    // is skipped.
    return entradas(req.query("SELECT DISTINCT t.origem_os_sub, g.Descricao FROM " + tab(req, "Tipo_requerimento") +
                              " t, " + tab(req, "GrupoImpressao_OS") +
                              " g WHERE t.emite_os <> 'N' AND t.situacao = 'A' AND t.origem_os_sub = g.Cod_Grupo"
                              " AND t.origem_os_sub <> 0 ORDER BY t.origem_os_sub NULLS FIRST, g.Descricao NULLS FIRST"),
                    [](const db::Row &r) {
                        return Entrada{doisDigitos(r.integer("origem_os_sub")) + " - " + r.text("Descricao").trimmed(),
                                       r.integer("origem_os_sub")};
                    });
}

QVector<Entrada> OrigensReq()
{
    // Fixed entries in display order; the codes aren't sequential, so a list position can't stand
    // in for them.
    return {{QStringLiteral("REQUERIMENTOS DIVERSOS"), 2},
            {QStringLiteral("O.S. A REVELIA"), 3},
            {QString::fromUtf8("PEDIDO DE LIGAÇÃO"), 1},
            {QString::fromUtf8("ALTERAÇÃO CADASTRAL"), 0}};
}

QVector<Entrada> TiposRequerimento(db::Connection &req, bool cab)
{
    // Unlike the group lists, this one doesn't look at emite_os, so types that issue no work order
    // are included.
    return entradas(req.query("SELECT Cod_requerimento, Descricao FROM " + tab(req, "Tipo_requerimento") +
                              " WHERE situacao = 'A'" + QString(cab ? " AND origem_os = 90" : "") +
                              " ORDER BY Cod_requerimento"),
                    [](const db::Row &r) {
                        return Entrada{r.text("Descricao").trimmed(), r.integer("Cod_requerimento")};
                    });
}

QVector<Entrada> GruposRelatorio(db::Connection &req)
{
    // Text and code come from the same number: 3 is shown as "03" and kept as 3.
    return entradas(req.query("SELECT DISTINCT gruporeq FROM " + tab(req, "Tipo_requerimento") +
                              " WHERE gruporeq > 0 ORDER BY gruporeq NULLS FIRST"),
                    [](const db::Row &r) { return Entrada{doisDigitos(r.integer("gruporeq")), r.integer("gruporeq")}; });
}

QVector<Entrada> Atendentes(db::Connection &contas)
{
    return entradas(contas.query("SELECT DISTINCT id_operador FROM " + tab(contas, "auditoria") +
                                 " WHERE id_operador NOT IN ('-', '', 'administra', 'requerimen')"
                                 " ORDER BY id_operador NULLS FIRST"),
                    [](const db::Row &r) {
                        // The code is the operator's identifier itself, a text rather than a
                        // number as in the other lists.
                        return Entrada{r.text("id_operador").trimmed(), r.text("id_operador").trimmed()};
                    });
}

QString OperacoesExtras()
{
    // Each pair holds the setting to read and the operation it switches on. With setting 72 at
    // "01", 66 at "00", 23 at "05" and the rest blank, the result is ", 28, 134". The leading
    // comma lets it be appended to an existing list.
    static const std::pair<int, int> pares[] = {{72, 28}, {66, 382}, {23, 134}, {18, 145}, {21, 378}};
    QString out;
    for (const auto &[ajuste, operacao] : pares) {
        const QString v = LeControle("CONTROLE", ajuste).trimmed();
        if (!v.isEmpty() && v != "00")
            out += ", " + QString::number(operacao);
    }
    return out;
}

Condicoes CondicoesTecnico(const db::Connection &req, const QString &contasOficial, const FiltroTecnico &f)
{
    Condicoes c;
    // The separator is written only when the caption already has text, so the first part never
    // starts with one.
    const auto junta = [&](const QString &sep, const QString &texto) {
        c.descricao += (c.descricao.isEmpty() ? QString() : sep) + texto;
    };
    // Team conditions and their binds are gathered apart, because they go inside a subquery that
    // is put together only after the address condition has been built.
    QString equipe;
    db::Binds bindsEquipe;
    if (f.equipe) {
        equipe += " AND e.cod_equipe = ?";
        bindsEquipe << *f.equipe;
        c.descricao = "Equipe: " + f.textoEquipe.trimmed();
    }
    if (f.membro) {
        equipe += " AND e.cod_membro_exec = ?";
        bindsEquipe << *f.membro;
        junta(" - ", "Membro-equipe: " + f.textoMembro.trimmed());
    }
    db::Binds bindsEndereco;
    // Without a chosen address this may still return the operator's municipality restriction,
    // which the caption doesn't mention.
    const QString endereco = CondicaoEndereco(req, contasOficial, f.logradouro, f.bairro, f.municipio, bindsEndereco);
    if (f.logradouro)
        junta(", ", "Logradouro (req.): " + f.textoLogradouro.trimmed());
    if (f.bairro)
        junta(", ", "Bairro (req.): " + f.textoBairro.trimmed());
    if (f.municipio)
        junta(", ", QString::fromUtf8("Município (serv.): ") + f.textoMunicipio.trimmed());
    if (estado().OperadorCAB == 1) {
        // Needs the outer query to include tipo_requerimento under that name, just as the
        // conditions below need `requerimento`.
        c.sql += " AND tipo_requerimento.origem_OS = 90";
        c.descricao = c.descricao.trimmed();
        junta(" - ", "GRUPO OS: 90 - CAB");
    }
    if (!equipe.isEmpty()) {
        // EXISTS keeps a request with several work orders or team rows from being counted more
        // than once. Team and member are tested on the same OS_EQUIPE row, so when both are chosen
        // the member must have worked in that team.
        c.sql += " AND EXISTS (SELECT 1 FROM " + req.tableName(req.ownDb(), "OS") + " o, " +
                 req.tableName(req.ownDb(), "OS_EQUIPE") +
                 " e WHERE o.num_requerimento = requerimento.num_requerimento"
                 " AND o.data_ref_requerimento = requerimento.data_ref_requerimento"
                 " AND e.num_os = o.num_os AND e.ano_os = o.ano_os" +
                 equipe + ")";
        c.binds << bindsEquipe;
    }
    // The address text follows the team subquery, and so do its binds. Team 4 with municipality 10
    // gives the binds 4, 10; swapping either the texts or the binds alone would filter by the
    // wrong codes.
    c.sql += endereco;
    c.binds << bindsEndereco;
    return c;
}

QString CondicaoEndereco(const db::Connection &req, const QString &contasOficial, std::optional<int> logradouro,
                         std::optional<int> bairro, std::optional<int> municipio, db::Binds &b)
{
    const QString ruas = req.tableName(contasOficial, "Logradouro");
    // Left open after the column name so that it can be finished with "= ?)" for one municipality
    // or with the operator's IN list. Municipality is judged by the service street, while street
    // and district below are judged by the requester's.
    const QString servicoEm = " AND requerimento.end_servico IN (SELECT l.cod_logradouro FROM " + ruas + " l JOIN " +
                              req.tableName(contasOficial, "Bairro") + " b ON b.cod_bairro = l.cod_bairro JOIN " +
                              req.tableName(contasOficial, "Localidade") +
                              " loc ON loc.cod_localidade = b.cod_localidade WHERE loc.cod_municipio ";
    // The first choice present wins and the function returns at once, so `b` receives just the
    // values its text has placeholders for. Street goes before district, district before
    // municipality.
    if (logradouro) {
        b << *logradouro;
        return " AND requerimento.end_requerente IN (SELECT cod_logradouro FROM " + ruas + " WHERE cod_logradouro = ?)";
    }
    if (bairro) {
        b << *bairro;
        return " AND requerimento.end_requerente IN (SELECT cod_logradouro FROM " + ruas + " WHERE cod_bairro = ?)";
    }
    if (municipio) {
        b << *municipio;
        return servicoEm + "= ?)";
    }
    // The operator's restriction applies when no address was chosen; a chosen one replaces it.
    if (estado().RestringeMunicipio)
        return servicoEm + municipiosOperador(b) + ")";
    return {};
}

Trabalho PreparaTrabalho(db::Connection &mes, db::Connection &trab, const QString &tabela,
                         const tecnico::Opcoes &o)
{
    Trabalho t;
    // The count also sets t.vazio through the pointer.
    const tecnico::Matriz m = tecnico::Conta(mes, o, &t.vazio);
    t.excedente = tecnico::LinhaExcedente(m);
    // The table is written only when no row overflows, so the caller must check excedente before
    // using its contents. An empty month isn't stopped here: with no excess it still goes through
    // GravaTrabalho.
    if (t.excedente.isEmpty())
        tecnico::GravaTrabalho(trab, tabela, mes, m, o.mesChave);
    return t;
}

} // namespace rq::avaliacao
