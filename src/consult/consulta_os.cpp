/*
 * Builds the page of service orders for a request, together with those of the requests linked to
 * it. GrupoRequerimento climbs from the request to its root and collects all it finds below;
 * condicaoGrupoC turns that group into one SQL condition whose values are reused by each query
 * that joins the orders as "o". LePaginaOS first loads teams, classifications, vehicles, readings,
 * supervisions and operators into hashes, then makes one pass over the orders to fill their cells,
 * and last adds the services used. The image functions match file names to the numeric key that
 * each order carries.
 */
#include "consult/consulta_os.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <optional>

namespace rq::consulta {

namespace {

using ChaveOSC = QPair<qint64, qint64>; // number, year

// Apostrophes become spaces, so "D'AGUA" gives "D AGUA". The trim comes first, which means that an
// apostrophe at either end leaves a space there.
QString limpaOSC(const QString &t)
{
    QString r = t.trimmed();
    return r.replace('\'', ' ');
}

QString dataOSC(const QVariant &v, const char *forma)
{
    const QDateTime d = ParaDataHora(v);
    return d.isValid() ? d.toString(forma) : QString();
}

// "(o.num_requerimento = ? AND o.data_ref_requerimento = ?) OR ..." over
// the group, with its values.
QString condicaoGrupoC(const QVector<ChaveReqOS> &grupo, db::Binds &binds)
{
    // Values are appended in the same order as the placeholders, two for each request. The group
    // must not be empty, as "()" is not valid SQL; GrupoRequerimento returns at least the request
    // itself. A query that uses the text has to name the orders table "o".
    QStringList partes;
    for (const ChaveReqOS &c : grupo) {
        partes << "(o.num_requerimento = ? AND o.data_ref_requerimento = ?)";
        binds << c.num << c.ref;
    }
    return "(" + partes.join(" OR ") + ")";
}

// Number and year only, which is enough for the side tables that know nothing more about an order.
// Where the request matters too, chaveOrdemC is used.
ChaveOSC chaveLinhaC(const db::Row &r) { return {r.integer("num_os"), r.integer("ano_os")}; }

// The order's whole key, its request's included.
QString chaveOrdemC(const db::Row &r)
{
    // Rows from two different queries must give the same text here, so both have to select all
    // four columns. The reference date is trimmed so that padding cannot make equal keys differ.
    return QStringList{r.text("num_os"), r.text("ano_os"), r.text("num_requerimento"),
                       r.text("data_ref_requerimento").trimmed()}
        .join('/');
}

// Lays out columns for a fixed-width font: name 30, quantity 9, value 10. Padding does not cut, so
// a longer name pushes the rest of its line to the right.
QString linhaServicoC(const db::Row &s, db::Dinheiro qtde, db::Dinheiro valor)
{
    const QString nome = (s.text("Tipo") + " - " + s.text("nome_servico").trimmed()).leftJustified(30, ' ');
    const QString vl = FormataNumero(valor, 2, true).rightJustified(10, ' ');
    // For these services the decimals are already minutes, not a fraction of an hour: a quantity
    // written "1,50" is padded to "01,50" and shown as "01:50". Four spaces plus these five
    // characters fill the same nine columns as a plain quantity.
    if (s.text("Tipo") == "S" && s.text("converte_hora") == "S") {
        const QString q = FormataNumero(qtde, 2, false).rightJustified(5, '0');
        return nome + "    " + q.left(2) + ":" + q.right(2) + vl;
    }
    return nome + FormataNumero(qtde, 2, true).rightJustified(9, ' ') + vl;
}

// Whether a request still counted follows `num`/`ref`. Most requests are
// followed by none and a few roots by all the rest: a plan made for the
// average origin stops at the first match and, for a request no other
// follows, reads the whole table.
bool temSeguidorC(db::Connection &req, const QString &tab, qint32 num, const QString &ref)
{
    // Followers with situacao 7 do not count, and neither do those with a null one, since in SQL a
    // comparison with null is not true.
    const QString sql = "SELECT 1 FROM " + tab +
                        " WHERE num_requerimento_orig = ? AND data_ref_requerimento_orig = ? AND situacao <> 7 LIMIT 1";
    return !db::queryPlannedForOwnValues(req, sql, {num, ref}).isEmpty();
}

} // namespace

// Works in two stages, up to the root and then down through the followers, so any member of a
// group gets the same list as long as the size limit is not reached. isolado must point to a bool;
// it is set before the first return and tells the caller which sort order to use.
QVector<ChaveReqOS> GrupoRequerimento(db::Connection &req, qint32 num, const QString &ref, bool *isolado)
{
    const QString tab = TabelaRequerimento(req, "Requerimento");
    const QVector<ChaveReqOS> sozinho{{num, ref.trimmed()}};
    *isolado = true;
    const db::Rows proprio = req.query("SELECT num_requerimento_orig, data_ref_requerimento_orig FROM " + tab +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                       {num, ref.trimmed()});
    if (proprio.isEmpty())
        return sozinho;
    // Unlike temSeguidorC this has no situacao filter: a follower with situacao 7 does not open a
    // group by itself, but is included once the group is open.
    const QString seguidores = "SELECT num_requerimento, data_ref_requerimento FROM " + tab +
                               " WHERE num_requerimento_orig = ? AND data_ref_requerimento_orig = ?";
    const bool temSeguidor = temSeguidorC(req, tab, num, ref.trimmed());
    ChaveReqOS raiz{num, ref.trimmed()};
    ChaveReqOS origem{qint32(proprio.front().integer("num_requerimento_orig")),
                      proprio.front().text("data_ref_requerimento_orig").trimmed()};
    // No origin and no counted follower: the request stands alone. A request with followers but no
    // origin goes on, as its own root.
    if (origem.num == 0 && !temSeguidor)
        return sozinho;
    *isolado = false;
    if (origem.num != 0) {
        // Starts with the request itself, so a chain that leads back to it is also recognised as a
        // cycle.
        QSet<QString> vistos{QString::number(num) + "/" + ref.trimmed()};
        bool achou = false;
        // Each pass reads the origin of the current origin. If 30 comes from 20 and 20 from 10,
        // the first pass moves origem to 10 and the second finds that 10 has no origin, so 10 is
        // the root. The limit bounds the number of queries on a very long chain.
        for (int passo = 0; passo < 1000 && !achou; ++passo) {
            // A request met twice closes a cycle: no root.
            if (vistos.contains(QString::number(origem.num) + "/" + origem.ref))
                break;
            vistos.insert(QString::number(origem.num) + "/" + origem.ref);
            const db::Rows r = req.query("SELECT num_requerimento_orig, data_ref_requerimento_orig FROM " + tab +
                                             " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                         {origem.num, origem.ref});
            // The chain points to a request that is not in the table, so no root can be named.
            if (r.isEmpty())
                break;
            if (r.front().integer("num_requerimento_orig") == 0) {
                raiz = origem;
                achou = true;
            } else {
                origem = {qint32(r.front().integer("num_requerimento_orig")),
                          r.front().text("data_ref_requerimento_orig").trimmed()};
            }
        }
        // After a cycle, a broken chain or too many steps only the request itself is returned, but
        // isolado stays false, and its orders are then sorted as a group's.
        if (!achou)
            return sozinho;
    }
    // Every follower, breadth first, each request once.
    QVector<ChaveReqOS> grupo{raiz};
    // The list is also the queue: followers are appended while it is being read. It is walked by
    // index because appending may move the elements and would invalidate iterators.
    for (int i = 0; i < grupo.size() && grupo.size() < 1000; ++i) {
        for (const db::Row &r : req.query(seguidores + " ORDER BY data_ref_requerimento, num_requerimento",
                                          {grupo[i].num, grupo[i].ref})) {
            const ChaveReqOS c{qint32(r.integer("num_requerimento")), r.text("data_ref_requerimento").trimmed()};
            // The membership test keeps a cycle among followers from looping. The size is tested
            // again here because a single request may bring in many followers at once.
            if (!grupo.contains(c) && grupo.size() < 1000)
                grupo << c;
        }
    }
    return grupo;
}

namespace {

// Reads the order key from a fixed place in the file name: the 11 characters after the first 13.
// They match what LePaginaOS builds: six digits of number, four of year, one check digit. Both
// sides are compared as numbers, so leading zeros do not matter.
std::optional<qint64> chaveImagemC(const QString &arquivo)
{
    if (!arquivo.endsWith("JPG", Qt::CaseInsensitive))
        return std::nullopt;
    const QString trecho = arquivo.mid(13, 11);
    // A name that is too short makes mid return fewer characters, hence the length test next to
    // the digit test.
    if (trecho.size() != 11 || !soDigitos(trecho))
        return std::nullopt;
    return trecho.toLongLong();
}

} // namespace

// A name without a key gives an empty optional, which equals no number, so such a file matches no
// order, not even for key 0.
bool ImagemDaOS(const QString &arquivo, qint64 chave) { return chaveImagemC(arquivo) == chave; }

// Reads each name once, so that many orders can be matched without scanning the list again for
// each. Files without a key are left out, and those sharing a key keep the order of the input
// list.
QHash<qint64, QStringList> ImagensPorChave(const QStringList &arquivos)
{
    QHash<qint64, QStringList> h;
    for (const QString &a : arquivos)
        if (const auto k = chaveImagemC(a))
            h[*k] << a;
    return h;
}

QString TextoTotalOS(db::Dinheiro total) { return "Vr. total : " + FormataNumero(total, 2, true); }

// Each side table is read once for the whole group, not once per order. The group and its
// condition must come first, as the later queries depend on them.
PaginaOS LePaginaOS(db::Connection &req, db::Connection &contas, qint32 num, const QString &ref, int situacaoReq,
                    bool comOperador)
{
    PaginaOS p;
    bool isolado = true;
    const QVector<ChaveReqOS> grupo = GrupoRequerimento(req, num, ref, &isolado);
    db::Binds binds;
    const QString cond = condicaoGrupoC(grupo, binds);
    const QString os = TabelaRequerimento(req, "OS");
    // A request alone lists its newest order first; in a group the years still descend, but the
    // numbers within a year ascend.
    const db::Rows ordens = req.query("SELECT o.* FROM " + os + " o WHERE " + cond +
                                          (isolado ? " ORDER BY o.ano_os DESC, o.num_os DESC"
                                                   : " ORDER BY o.ano_os DESC, o.num_os ASC"),
                                      binds);

    QHash<ChaveOSC, QPair<QString, QStringList>> equipes;
    for (const db::Row &r : req.query("SELECT DISTINCT e.num_os, e.ano_os, m.nome, q.descricao FROM " +
                                          TabelaRequerimento(req, "OS_Equipe") + " e INNER JOIN " +
                                          TabelaRequerimento(req, "equipe") + " q ON e.cod_equipe = q.cod_equipe "
                                          "INNER JOIN " + TabelaRequerimento(req, "equipe_membro") +
                                          " m ON e.cod_membro_exec = m.cod_membro INNER JOIN " + os +
                                          " o ON o.num_os = e.num_os AND o.ano_os = e.ano_os WHERE " + cond +
                                          " ORDER BY e.num_os, e.ano_os, m.nome, q.descricao",
                                      binds)) {
        auto &e = equipes[chaveLinhaC(r)];
        // An empty member list marks the order's first row, so this test must come before the
        // append. The team shown is that of the member first by name.
        if (e.second.isEmpty())
            e.first = r.text("descricao").trimmed();
        e.second << r.text("nome").trimmed();
    }
    QHash<ChaveOSC, QStringList> classificacoes;
    for (const db::Row &r : req.query("SELECT c.num_os, c.ano_os, k.descricao FROM " +
                                          TabelaRequerimento(req, "OS_Classif") + " c INNER JOIN " +
                                          TabelaRequerimento(req, "OS_CadClassif") +
                                          " k ON c.cod_classif = k.cod_classif INNER JOIN " + os +
                                          " o ON o.num_os = c.num_os AND o.ano_os = c.ano_os WHERE " + cond +
                                          " ORDER BY c.cod_classif",
                                      binds))
        classificacoes[chaveLinhaC(r)] << r.text("descricao").trimmed();
    QHash<qint64, QString> veiculos;
    for (const db::Row &r : req.query("SELECT v.cod_veiculo, v.placa FROM " + TabelaRequerimento(req, "veiculo") +
                                          " v WHERE v.cod_veiculo IN (SELECT o.cod_veiculo FROM " + os + " o WHERE " +
                                          cond + ")",
                                      binds))
        veiculos.insert(r.integer("cod_veiculo"), r.text("placa").trimmed());
    // The exchange row of an order is its request's connection's: of an
    // order number issued twice, each order has its own.
    QHash<QString, qint64> residuos;
    // Runs on the accounts connection, so the request tables are named through it too. The value
    // is the reading at the exchange less the previous one: 130 and 118 leave 12. Rows with
    // situacao 'D' are ignored.
    for (const db::Row &r : contas.query(
             "SELECT o.num_os, o.ano_os, o.num_requerimento, o.data_ref_requerimento, d.LeituraTroca, d.LeituraAnt "
             "FROM " + TabelaContas(contas, "DadosAdicionaisUsuario13") + " d INNER JOIN " +
                 TabelaRequerimento(contas, "OS") + " o ON o.num_os = d.num_os AND o.ano_os = d.ano_os INNER JOIN " +
                 TabelaRequerimento(contas, "Requerimento") +
                 " q ON q.num_requerimento = o.num_requerimento AND q.data_ref_requerimento = o.data_ref_requerimento "
                 "AND q.cod_ligacao = d.cod_ligacao WHERE d.situacao <> 'D' AND " + cond,
             binds))
        residuos.insert(chaveOrdemC(r), r.integer("LeituraTroca") - r.integer("LeituraAnt"));
    QHash<ChaveOSC, QStringList> supervisoes;
    // The supervisor's code is stored as text, so the member's code is cast to text for the join
    // and the stored one is trimmed. Each entry closes with its own "\r".
    for (const db::Row &r : req.query("SELECT s.num_os, s.ano_os, s.data, s.observacoes, m.nome FROM " +
                                          TabelaRequerimento(req, "OS_SUPERVISAO") + " s INNER JOIN " +
                                          TabelaRequerimento(req, "equipe_membro") +
                                          " m ON TRIM(s.cod_supervisor) = " + req.dialect().castText("m.cod_membro") +
                                          " INNER JOIN " + os + " o ON o.num_os = s.num_os AND o.ano_os = s.ano_os "
                                          "WHERE s.situacao > 0 AND " + cond + " ORDER BY s.indice",
                                      binds))
        supervisoes[chaveLinhaC(r)] << dataOSC(r.value("data"), "dd/MM/yyyy hh:mm") + " - " +
                                           r.text("nome").trimmed().left(30).leftJustified(30, ' ') + "\r" +
                                           r.text("observacoes") + "\r";
    QHash<QString, QString> operadores;
    // Skipped when there are no orders, because an empty "IN ()" would not be valid SQL.
    if (comOperador && !ordens.isEmpty()) {
        db::Binds textos;
        QStringList marcas;
        for (const db::Row &o : ordens) {
            // The audit text names an order as "000042.2024-7". It has to be matched character for
            // character, so the padding and the separators are part of the key.
            textos << zeros(o.integer("num_os"), 6) + "." + zeros(o.integer("ano_os"), 4) + "-" +
                          QString::number(o.integer("dv_os"));
            marcas << "?";
        }
        // Sorted by date and stored only if absent, so the earliest audit entry of each order is
        // the one that stays.
        for (const db::Row &a : contas.query("SELECT Auditoria, Id_operador, Data_operacao FROM " +
                                                 TabelaContas(contas, "auditoria") +
                                                 " WHERE operacao = 312 AND Auditoria IN (" + marcas.join(", ") +
                                                 ") ORDER BY Data_operacao",
                                             textos))
            if (!operadores.contains(a.text("Auditoria")))
                operadores.insert(a.text("Auditoria"), a.text("Id_operador").trimmed().toUpper() + " em " +
                                                           dataOSC(a.value("Data_operacao"), "dd/MM/yyyy hh:mm"));
    }

    for (const db::Row &o : ordens) {
        OSConsulta l;
        l.num = qint32(o.integer("num_os"));
        l.ano = int(o.integer("ano_os"));
        l.numRequerimento = o.value("num_requerimento");
        l.dataRefRequerimento = o.value("data_ref_requerimento");
        const ChaveOSC k{l.num, l.ano};
        const int dv = int(o.integer("dv_os"));
        auto &c = l.celulas;
        // The fixed layout, as in "000042/2024-7", is relied on below, where the operator's key is
        // cut out of it by position.
        c[0] = zeros(l.num, 6) + "/" + zeros(l.ano, 4) + "-" + QString::number(dv);
        c[1] = limpaOSC(o.text("natureza"));
        c[2] = dataOSC(o.value("data_os_emissao"), "dd/MM/yyyy ");
        const QDateTime termino = ParaDataHora(o.value("data_os_termino"));
        // Without a real end date the whole execution text is left out, even if a start was
        // recorded.
        if (termino.isValid() && termino > kDataZeroServidor)
            c[3] = rq::u("Data Final de Execução: ") + termino.toString("dd/MM/yyyy") + rq::u("  Início Execução: ") +
                   dataOSC(o.value("data_os_executado"), "dd/MM/yyyy") + " " + dataOSC(o.value("hora_inicio"), "hh:mm") +
                   rq::u("h - Término Execução: ") + dataOSC(o.value("hora_termino"), "hh:mm") + "h";
        // A name typed on the order takes precedence over the registered team. With neither, the
        // cell is not written.
        if (const QString por = limpaOSC(o.text("executado_por")); !por.isEmpty())
            c[4] = por;
        else if (equipes.contains(k))
            c[4] = "EQUIPE: " + equipes[k].first + ", MEMBRO: " + equipes[k].second.join(", ");
        c[5] = o.text("duracao").trimmed();
        const QString hidr = limpaOSC(o.text("num_hidrometro"));
        const QString diam = o.text("Diametro_Hidr").trimmed();
        c[6] = hidr + (diam.isEmpty() ? QString(" ") : " - " + diam);
        const qint64 leitura = o.integer("leitura_hidrometro");
        // A reading above zero gets 10 digits. With a meter number but no such reading the cell
        // shows six zeros, a negative value being raised to 0 first; with no meter number either
        // it is not written.
        if (leitura > 0)
            c[7] = zeros(leitura, 10);
        else if (!hidr.isEmpty())
            c[7] = zeros(qMax<qint64>(leitura, 0), 6);
        c[8] = o.text("LacreHD").isEmpty() ? QString("-") : o.text("LacreHD");
        if (veiculos.contains(o.integer("cod_veiculo"))) {
            c[9] = veiculos.value(o.integer("cod_veiculo"));
            if (o.integer("veiculoKM") != 0)
                c[9] += " " + QString::number(o.integer("veiculoKM")) + "KM";
        } else {
            c[9] = "-";
        }
        l.situacao = o.text("situacao").trimmed();
        c[10] = l.situacao == "3" ? QString("SIM") : l.situacao == "2" ? QString("CANCELADA")
                : l.situacao == "4" ? rq::u("NÃO") : QString("-");
        // The plain text is kept apart in observacao, while the note on the exchange reading is
        // added to the cell alone.
        l.observacao = limpaOSC(o.text("Observacao"));
        c[11] = l.observacao;
        // Searches instead of taking a default, so that a difference of 0 still gets its note and
        // only an order without an exchange row goes without.
        if (const auto residuo = residuos.constFind(chaveOrdemC(o)); residuo != residuos.cend())
            c[11] += rq::u(" (OBS: HOUVE RESÍDUO CONSUMO NA TROCA HIDR: ") + QString::number(*residuo) + "M3)";
        c[12] = classificacoes.value(k).join(", ");
        // Turns "000042/2024-7" back into the audit form "000042.2024-7": the first six
        // characters, then four from position 7, past the slash.
        if (comOperador)
            c[13] = operadores.value(c[0].left(6) + "." + c[0].mid(7, 4) + "-" + QString::number(dv), "-");
        else
            c[13] = rq::u("[se desejar exibir, clicar na opção abaixo]");
        l.supervisao = supervisoes.value(k).join("\r");
        // Judged by the start of the nature text in any letter case. One such order is enough to
        // set the flag for the whole page.
        l.vistoria = c[1].toUpper().startsWith("VISTO");
        p.vistoria = p.vistoria || l.vistoria;
        // Must stay in step with chaveImagemC: order 42 of 2024 with check digit 7 gives
        // "00004220247", which becomes 4220247.
        l.chaveImagem = (zeros(l.num, 6) + QString::number(l.ano) + QString::number(dv)).toLongLong();
        p.ordens << l;
    }

    // Services used: the budget lines the closings wrote (origin 0).
    for (const db::Row &r : req.query(
             "SELECT b.cod_servico_e_outros, b.qtde, b.valor, o.num_os AS os_existe, s.cod_servico, s.Tipo, "
             "s.nome_servico, s.converte_hora FROM " + TabelaRequerimento(req, "Orcamento") + " b LEFT JOIN " + os +
                 " o ON o.num_os = b.num_os AND o.ano_os = b.ano_os LEFT JOIN " + TabelaRequerimento(req, "Servico") +
                 " s ON s.cod_servico = b.cod_servico_e_outros WHERE b.num_requerimento = ? AND "
                 "b.data_ref_requerimento = ? AND b.origem = 0 ORDER BY b.cod_servico_e_outros",
             {num, ref.trimmed()})) {
        // The left join leaves os_existe null when the line's order is not found. Below
        // situacaoReq 90 such a line is dropped from both list and total; from 90 on it counts.
        if (situacaoReq < 90 && r.isNull("os_existe"))
            continue;
        const db::Dinheiro valor = db::Dinheiro::deVariant(r.value("valor"));
        // Added before the service is checked: a line whose service is not registered is not
        // listed, yet its value is in the total. These lines belong to the requested num and ref
        // alone, not to the group.
        p.total += valor;
        if (!r.isNull("cod_servico"))
            p.orcamento << linhaServicoC(r, db::Dinheiro::deVariant(r.value("qtde")), valor);
    }
    return p;
}

} // namespace rq::consulta
