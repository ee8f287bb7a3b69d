/*
 * Keeps the work-order print groups, the districts of the filter groups and the operators' rights
 * to both, as plain functions over a database connection handed in. Adding or deleting a print
 * group and saving an operator's rights open their own transaction; the district writers and
 * esqueceItemOperadores open none, so they belong inside the caller's. An operator's right is a
 * row of GrupoImp_Operador with one of five item columns filled and the other four 0, and the
 * ItemGrupo number chooses that column when reading, writing and deleting.
 */
#include "registers/gruposimpressao.h"
#include "registers/cadastro.h"

#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "platform/db/trava.h"

namespace rq::registers {

namespace {

QString doisDigitosGrupo(qint64 n) { return QString::number(n).rightJustified(2, '0'); }

// Columns of GrupoImp_Operador as the table holds them.
constexpr int kLarguraNomeOperador = 34;
constexpr int kLarguraIdentificador = 10;

} // namespace

// ---- print groups ----

QString linhaGrupo(qint64 codigo, const QString &descricao)
{
    // Code 7 with the description CENTRO gives "07 - CENTRO".
    return doisDigitosGrupo(codigo) + " - " + descricao.trimmed();
}

QVector<GrupoImpressao> gruposImpressao(db::Connection &c)
{
    QVector<GrupoImpressao> out;
    // A null description sorts as an empty one, and the code settles ties so the order is stable.
    for (const db::Row &r : c.query("SELECT Cod_Grupo, Descricao, Tipo FROM " + tabReq(c, "GrupoImpressao_OS") +
                                    " WHERE Tipo IN ('G', 'S') ORDER BY COALESCE(Descricao, ''), Cod_Grupo"))
        out.push_back({r.integer("Cod_Grupo"), r.text("Tipo").trimmed(), r.text("Descricao").trimmed()});
    return out;
}

std::optional<QString> nomeGrupoValido(const QString &resposta)
{
    const QString t = resposta.trimmed();
    // The length is taken after trimming, so outer blanks do not count; exactly 50 characters
    // pass.
    if (t.isEmpty() || t.size() > 50)
        return std::nullopt;
    return t.toUpper();
}

qint64 insereGrupoImpressao(db::Connection &c, const QString &tipo, const QString &nome)
{
    const QString tabela = tabReq(c, "GrupoImpressao_OS");
    // Another workstation may take the same highest + 1 first: its key then
    // refuses ours and the code is drawn again.
    for (int tentativa = 0;; ++tentativa) {
        // The transaction object lives inside the try, so it is gone before the next attempt reads
        // the maximum again.
        try {
            db::Transaction t(c);
            // Groups and subgroups share this maximum, and gaps below it are not filled: with 1, 2
            // and 5 stored the next code is 6. An empty table gives 1.
            const qint64 codigo = c.scalar("SELECT COALESCE(MAX(Cod_Grupo), 0) FROM " + tabela, {}, 0).toLongLong() + 1;
            // With 99 stored the next code would be 100, which no longer fits two digits; leaving
            // here writes nothing.
            if (codigo > kMaiorCodigoGrupo)
                return 0;
            c.exec("INSERT INTO " + tabela + " (Cod_Grupo, Descricao, Tipo) VALUES (?, ?, ?)", {codigo, nome, tipo});
            t.commit();
            return codigo;
        } catch (const db::Error &e) {
            // Only a duplicate key is worth another attempt, and the twenty-first one in a row
            // goes to the caller. Other errors go there at once.
            if (e.kind() != db::ErrorKind::Duplicate || tentativa >= 20)
                throw;
        }
    }
}

bool renomeiaGrupoImpressao(db::Connection &c, qint64 codigo, const QString &nome)
{
    return c.exec("UPDATE " + tabReq(c, "GrupoImpressao_OS") + " SET Descricao = ? WHERE Cod_Grupo = ?",
                  {nome, codigo}) > 0;
}

bool excluiGrupoImpressao(db::Connection &c, qint64 codigo, bool sub)
{
    // The check, the delete and the removal of the operators' rights stand or fall together. A
    // refusal returns without a commit, so nothing is changed.
    db::Transaction t(c);
    const QString coluna = sub ? "origem_os_sub" : "origem_os";
    // Held before the look at the types: a type's save that holds the group
    // writes first, or finds it gone.
    db::holdForDelete(c, tabReq(c, "GrupoImpressao_OS"), "Cod_Grupo = ?", {codigo});
    if (c.scalar("SELECT 1 FROM " + tabReq(c, "Tipo_Requerimento") + " WHERE " + coluna + " = ? LIMIT 1", {codigo})
            .isValid())
        return false;
    c.exec("DELETE FROM " + tabReq(c, "GrupoImpressao_OS") + " WHERE Cod_Grupo = ?", {codigo});
    // The highest code can be drawn again after this delete, because insereGrupoImpressao takes
    // the maximum plus one; rights left behind would then pass to the new group.
    esqueceItemOperadores(c, sub ? ItSubgrupo : ItGrupo, codigo);
    t.commit();
    return true;
}

// ---- district filter groups ----

QVector<Linha> linhasBairrosFiltro(db::Connection &c)
{
    QVector<Linha> out;
    // The code is padded to four places at the end, 37 as "0037"; rightJustified does not cut, so
    // a code above 9999 keeps its digits.
    for (const db::Row &r : c.query("SELECT cod_bairro, nome_bairro FROM " + tabContas(c, "bairro") +
                                    " WHERE cod_bairro <> 0 ORDER BY nome_bairro NULLS FIRST, cod_bairro"))
        out.push_back({r.text("nome_bairro").trimmed() + QString(100, ' ') +
                           QString::number(r.integer("cod_bairro")).rightJustified(4, '0'),
                       r.integer("cod_bairro")});
    return out;
}

QVector<qint64> bairrosGrupoFiltro(db::Connection &c, qint64 grupo)
{
    QVector<qint64> out;
    for (const db::Row &r : c.query("SELECT Codigo FROM " + tabReq(c, "GrupoImpressaoFiltro_OStipo") +
                                    " WHERE Tipo = 0 AND Cod_grupoOSFiltro = ?",
                                    {grupo}))
        out << r.integer("Codigo");
    return out;
}

void excluiBairrosGrupoFiltro(db::Connection &c, qint64 grupo)
{
    c.exec("DELETE FROM " + tabReq(c, "GrupoImpressaoFiltro_OStipo") + " WHERE Cod_grupoOSFiltro = ?", {grupo});
}

void gravaBairrosGrupoFiltro(db::Connection &c, qint64 grupo, const QVector<qint64> &bairros)
{
    // The old rows go first, so an empty list leaves the group with no districts, and
    // itensGrupoOperador then stops offering it.
    excluiBairrosGrupoFiltro(c, grupo);
    for (qint64 b : bairros)
        c.exec("INSERT INTO " + tabReq(c, "GrupoImpressaoFiltro_OStipo") +
                   " (Cod_grupoOSFiltro, Tipo, Codigo) VALUES (?, 0, ?)",
               {grupo, b});
}

// ---- print groups per operator ----

QVector<OperadorLocal> operadoresLocais(db::Connection &local)
{
    QVector<OperadorLocal> out;
    for (const db::Row &r : local.query("SELECT CodOperador, nomeoperador, Identificador FROM Operador "
                                        "ORDER BY nomeoperador NULLS FIRST, CodOperador"))
        out.push_back({r.integer("CodOperador"), NaoNulo(r.text("nomeoperador").trimmed().toUpper()),
                       NaoNulo(r.text("Identificador").trimmed().toUpper())});
    return out;
}

QString linhaOperador(const OperadorLocal &o)
{
    return o.nome + " [" + o.identificador + "]" + QString(100, ' ') + QString::number(o.codigo).rightJustified(4, '0');
}

// The result is joined into SQL text as a column name, so it must come from this fixed table. The
// item is not checked here: it has to lie from 0 to ItItens - 1, and the array must keep the order
// of the enum.
const char *colunaItemGrupo(int item)
{
    static const char *colunas[ItItens] = {"cod_requerimento", "origem_os", "origem_os_sub", "cod_grupoOSBairro",
                                           "cod_equipe"};
    return colunas[item];
}

void esqueceItemOperadores(db::Connection &c, int item, qint64 codigo)
{
    c.exec("DELETE FROM " + tabReq(c, "GrupoImp_Operador") + " WHERE " + colunaItemGrupo(item) + " = ?", {codigo});
}

QVector<Linha> itensGrupoOperador(db::Connection &c, int item, bool cab)
{
    QVector<Linha> out;
    const QString tipos = tabReq(c, "Tipo_requerimento");
    const QString grupos = tabReq(c, "GrupoImpressao_OS");
    // NOT IN is not true for a null, so types whose emite_os is null are left out too.
    const QString emiteOS = " emite_os NOT IN ('N', 'F') AND situacao = 'A'";
    auto grupoLinha = [&out](const db::Row &r) {
        out.push_back({linhaGrupo(r.integer("codigo"), r.text("descricao")), r.integer("codigo")});
    };
    switch (item) {
    case ItTipo:
        for (const db::Row &r : c.query("SELECT Cod_requerimento, Descricao FROM " + tipos + " WHERE" + emiteOS +
                                        (cab ? " AND origem_os = 90" : "") + " ORDER BY Cod_requerimento"))
            out.push_back({linhaTipoRequerimento(r.text("Descricao"), r.integer("Cod_requerimento")),
                           r.integer("Cod_requerimento")});
        break;
    case ItGrupo:
        // Several types can name one group; DISTINCT keeps it to a single line.
        for (const db::Row &r :
             c.query("SELECT DISTINCT g.Cod_Grupo AS codigo, g.Descricao AS descricao FROM " + tipos + " t, " + grupos +
                     " g WHERE t.emite_os NOT IN ('N', 'F') AND t.situacao = 'A' AND t.origem_os = g.Cod_Grupo" +
                     (cab ? " AND g.Cod_Grupo = 90" : "") + " ORDER BY g.Cod_Grupo"))
            grupoLinha(r);
        break;
    case ItSubgrupo:
        for (const db::Row &r :
             c.query("SELECT DISTINCT g.Cod_Grupo AS codigo, g.Descricao AS descricao FROM " + tipos + " t, " + grupos +
                     " g WHERE t.emite_os NOT IN ('N', 'F') AND t.situacao = 'A' AND t.origem_os_sub = g.Cod_Grupo "
                     "AND t.origem_os_sub <> 0 AND t.tipo <> 1 ORDER BY g.Cod_Grupo"))
            grupoLinha(r);
        break;
    case ItFiltro:
        // The subquery leaves out a filter group that has no district rows.
        for (const db::Row &r : c.query("SELECT Cod_grupoOSFiltro AS codigo, Descricao AS descricao FROM " +
                                        tabReq(c, "GrupoImpressaoFiltro_OS") +
                                        " WHERE Cod_grupoOSFiltro IN (SELECT Cod_grupoOSFiltro FROM " +
                                        tabReq(c, "GrupoImpressaoFiltro_OStipo") +
                                        " WHERE Tipo = 0) ORDER BY Cod_grupoOSFiltro"))
            grupoLinha(r);
        break;
    case ItEquipe:
        // Grouping gives one line per team code even if several rows carry it, with MIN choosing
        // the description that sorts first. Code 7 is shown as "007".
        for (const db::Row &r : c.query("SELECT cod_equipe, MIN(descricao) AS descricao FROM " + tabReq(c, "equipe") +
                                        " WHERE situacao = 'A' GROUP BY cod_equipe ORDER BY cod_equipe"))
            out.push_back({QString::number(r.integer("cod_equipe")).rightJustified(3, '0') + " - " +
                               r.text("descricao").trimmed(),
                           r.integer("cod_equipe")});
        break;
    default:
        break;
    }
    return out;
}

QVector<qint64> codigosGrupoOperador(db::Connection &c, qint64 operador, int item)
{
    const QString col = colunaItemGrupo(item);
    QVector<qint64> out;
    // The rows skipped by <> 0 are the operator's rights to items of the other kinds.
    for (const db::Row &r : c.query("SELECT " + col + " AS codigo FROM " + tabReq(c, "GrupoImp_Operador") +
                                    " WHERE Cod_operador = ? AND " + col + " <> 0",
                                    {operador}))
        out << r.integer("codigo");
    return out;
}

namespace {

void insereGrupoOperador(db::Connection &c, const OperadorLocal &o, int item, qint64 codigo)
{
    // The first five values match the item columns in the order of ItemGrupo. A right to subgroup
    // 7 gives 0, 0, 7, 0, 0, followed by the operator's code, name and identifier.
    db::Binds b{0, 0, 0, 0, 0};
    b[item] = codigo;
    b << o.codigo << o.nome.left(kLarguraNomeOperador) << o.identificador.left(kLarguraIdentificador);
    c.exec("INSERT INTO " + tabReq(c, "GrupoImp_Operador") +
               " (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, cod_equipe, Cod_operador, "
               "Nome_operador, Identificador) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           b);
}

void auditaGruposOperador(db::Connection &c, const QString &textoAuditoria)
{
    Grava_AuditoriaEm(c, "0", "550", " ", " ", " ", agoraAuditoria(), textoAuditoria, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, "FrmCadGrupoPorOp");
}

} // namespace

void atualizaGruposOperador(db::Connection &c, const OperadorLocal &o, const QVector<QVector<qint64>> &escolhidos,
                            const QString &textoAuditoria)
{
    const QString tabela = tabReq(c, "GrupoImp_Operador");
    db::Transaction t(c);
    // Rows of all five kinds go, so a kind missing from escolhidos ends with none. A failure
    // before the commit leaves the old rights in place.
    c.exec("DELETE FROM " + tabela + " WHERE Cod_operador = ?", {o.codigo});
    for (int item = 0; item < ItItens && item < escolhidos.size(); ++item)
        for (qint64 codigo : escolhidos[item])
            insereGrupoOperador(c, o, item, codigo);
    auditaGruposOperador(c, textoAuditoria);
    t.commit();
}

void alteraGruposOperador(db::Connection &c, const OperadorLocal &o, const QVector<QVector<qint64>> &carregados,
                          const QVector<QVector<qint64>> &escolhidos, const QString &textoAuditoria)
{
    const QString tabela = tabReq(c, "GrupoImp_Operador");
    db::Transaction t(c);
    // Two workstations adding one code at once cannot both find it missing.
    db::lockTable(c, tabela);
    for (int item = 0; item < ItItens; ++item) {
        // For a kind the vector lacks, value gives an empty list; if escolhidos lacks it, the
        // codes loaded for that kind are deleted.
        const QVector<qint64> antes = carregados.value(item), agora = escolhidos.value(item);
        const QString onde = QString(" WHERE Cod_operador = ? AND ") + colunaItemGrupo(item) + " = ?";
        // With 1 and 2 loaded and 2 and 3 chosen, 1 is deleted, 3 is added and 2 is not touched,
        // even if another workstation has removed it meanwhile.
        for (qint64 codigo : antes)
            if (!agora.contains(codigo))
                c.exec("DELETE FROM " + tabela + onde, {o.codigo, codigo});
        // The table is asked again because another workstation may have added the code after the
        // window read it; inserting blindly could store the right twice.
        for (qint64 codigo : agora)
            if (!antes.contains(codigo) && !c.scalar("SELECT 1 FROM " + tabela + onde, {o.codigo, codigo}).isValid())
                insereGrupoOperador(c, o, item, codigo);
    }
    // Written before the commit, so the rights and their audit row are stored together or not at
    // all.
    auditaGruposOperador(c, textoAuditoria);
    t.commit();
}

} // namespace rq::registers
