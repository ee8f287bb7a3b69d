/*
 * Selects the requests waiting for a work order, numbers and issues the orders, and works out
 * which report templates print them. OS_Impressao empties the work tables, takes a cheap first
 * look and, when a request waits, issues inside one transaction: requests are locked first, the
 * order counter is reserved after them, and the counter is written back just before the commit.
 * ExecucaoOS and the ContextoEmissao inside it carry the run's filters, numbers, notices and
 * vInterrompido from step to step. DeveImprimirOS, TrabalhosImpressaoOS and ConfiguraRelatorioOS
 * work on what the issue left in the context and the print table, so they come after it. The
 * remaining functions load the control row, the selection lists and the saved selections.
 */
#include "orders/issue/impressao_os.h"
#include "common/faltas.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/fila_remota.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/issue/reimpressao_os.h"
#include "platform/db/lote.h"
#include "search/padrao.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace rq {

namespace {

// Only a NULL gives the default: an empty text stored in the column comes back empty.
QString textoOuPadraoImpOS(const db::Row &r, const QString &coluna, const QString &padrao)
{
    const QVariant v = r.value(coluna);
    return v.isNull() ? padrao : v.toString();
}

// The one record behind defineRegistroOS and registroOS. Being local to the function it is built
// on the first call, so a registration made while the program starts does not depend on the order
// in which static objects are built.
RegistroOS &registroGlobalOS()
{
    static RegistroOS r;
    return r;
}

// A reading-occurrence code as the forms print it: -1 is "-01".
QString ocorrenciaImpOS(int v) { return v < 0 ? "-" + zeros(-qint64(v), 2) : zeros(v, 2); }

// The request states the first issue looks at: the predicate of the
// requerimento_a_emitir index, word for word, or the index is not used.
const char *kSituacoesImpOS = "situacao IN (0, 1, 2, 90, 96, 97, 95)";

} // namespace

// Without the control row the result keeps the struct's own defaults. With it, the processing
// month is the one after the last closing, and semFechamento tells the caller when that month
// could not be worked out.
ControleImpressaoOS LeControleImpressaoOS(db::Connection &contas)
{
    ControleImpressaoOS ctl;
    const db::Rows r = contas.query("SELECT * FROM " + tabContas(contas, "Controle") + " WHERE cod_controle = 1");
    if (r.isEmpty())
        return ctl;
    const db::Row &c = r.front();
    const QString fech = c.text("Data_ult_fech_Requerimento").trimmed();
    if (fech.isEmpty()) {
        ctl.semFechamento = true;
    } else {
        try {
            // MesSeguinte throws on a closing it cannot use; that counts as having no closing, so
            // a bad value does not stop the other settings from being read.
            ctl.vRefAtual = MesSeguinte(fech, 35);
        } catch (const std::exception &) {
            ctl.semFechamento = true;
        }
    }
    // These settings are compared later as short texts such as "S" or "3", so a NULL has to become
    // a definite answer here.
    ctl.os_form_grande = textoOuPadraoImpOS(c, "os_form_grande", "N");
    ctl.OS_divide_natureza = textoOuPadraoImpOS(c, "OS_divide_natureza", "N");
    ctl.Tipo_Rota_Leit = textoOuPadraoImpOS(c, "Tipo_Rota_Leit", "1");
    ctl.OpcAuto_OS = textoOuPadraoImpOS(c, "OpcAuto_OS", "N");
    ctl.UtilizaTabAdicional = int(c.integer("UtilizaTabAdicional"));
    return ctl;
}

QString TextoOSEmAberto(db::Connection &req)
{
    const db::Rows r = req.query("SELECT Total, UltData FROM " + tabReq(req, "vwOSemAberto"));
    if (r.isEmpty())
        return u("Quantidade de OS em aberto: -");
    // A fixed Brazilian locale, so the total is grouped the same way on every workstation: 12345
    // shows as 12.345.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return u("Quantidade de OS em aberto: ") + br.toString(r.front().integer("Total")) + " - " +
           u("OS mais antiga: ") + ParaDataHora(r.front().value("UltData")).toString("dd/MM/yyyy");
}

// Returns the lowest marked code, or -1 when none is marked; ConfiguraRelatorioOS then hands the
// report "-01". The column name is joined into the SQL as text, so callers must pass one of the
// two literals: Q_ASSERT checks nothing in a release build.
int OcorrenciaMarcada(db::Connection &contas, const QString &coluna)
{
    // The column is one of two fixed names.
    Q_ASSERT(coluna == "ViradaHidr" || coluna == "hidrInvertido");
    const db::Rows r = contas.query("SELECT cod_ocorrencia FROM " + tabContas(contas, "ocorrencias") + " WHERE " +
                                    coluna + " = 'S' ORDER BY cod_ocorrencia LIMIT 1");
    return r.isEmpty() ? -1 : int(r.front().integer("cod_ocorrencia"));
}

// ---- lists ----

QString ItemTipoOS(const QString &descricao, int codigo)
{
    // Puts the code at the end of the line, behind 20 blanks. A description of up to 30 characters
    // and code 7 give 53 characters ending in "007". leftJustified does not cut, so a longer
    // description pushes the code to the right: read it from the end, not from a fixed column.
    return descricao.trimmed().leftJustified(30, ' ') + QString(20, ' ') + zeros(codigo, 3);
}

// The code must stay in front: EncheList picks out group 90 by the first characters of this text.
QString ItemGrupoOS(int codigo, const QString &descricao) { return zeros(codigo, 2) + " - " + descricao.trimmed(); }

// Fills the four lists of the window. An operator with own groups (porOperador) gets the entries
// tied to op.identificador through GrupoImp_Operador; other operators get the registered entries
// without that join. cab narrows the types and the groups to 90 but leaves the subgroups and the
// district groups as they are.
ListasImpressaoOS EncheList(db::Connection &req, const OperadorListasOS &op)
{
    ListasImpressaoOS l;
    auto t = [&](const char *n) { return tabReq(req, n); };
    // A type whose emite_os is NULL is left out too, because NOT IN on a NULL is not true in SQL.
    const QString ativo = "T.emite_os NOT IN ('N', 'F') AND T.situacao = 'A'";
    const db::Binds id{op.identificador};
    // Reads by position: each query must return the code first and the description second.
    auto enche = [&](QVector<ItemListaOS> &lista, const QString &sql, const db::Binds &b, bool tipo) {
        for (const db::Row &r : req.query(sql, b)) {
            const int cod = r.at(0).toInt();
            const QString desc = r.at(1).toString();
            lista << ItemListaOS{tipo ? ItemTipoOS(desc, cod) : ItemGrupoOS(cod, desc), cod};
        }
    };

    // DISTINCT is needed because the operator join can match one type several times, which would
    // list it once per match.
    QString sqlTipo = "SELECT DISTINCT T.Cod_requerimento, T.Descricao FROM " + t("Tipo_requerimento") + " T";
    db::Binds bTipo;
    // Group 90's types only while group 90 is registered.
    if (op.cab)
        sqlTipo += " INNER JOIN " + t("GrupoImpressao_OS") + " I ON I.Cod_Grupo = T.Origem_OS";
    // The join, the bind and the "?" added further down belong together: bTipo stays empty for the
    // other operators, whose statement has no placeholder.
    if (op.porOperador) {
        sqlTipo += " INNER JOIN " + t("GrupoImp_Operador") + " G ON G.cod_requerimento = T.cod_requerimento";
        bTipo = id;
    }
    sqlTipo += " WHERE " + ativo;
    if (op.cab)
        sqlTipo += " AND T.Origem_OS = 90";
    if (op.porOperador)
        sqlTipo += " AND G.Identificador = ?";
    enche(l.tipos, sqlTipo + " ORDER BY T.Descricao, T.Cod_requerimento", bTipo, true);

    if (op.porOperador)
        enche(l.grupos,
              "SELECT DISTINCT T.origem_os, I.Descricao FROM " + t("Tipo_requerimento") + " T INNER JOIN " +
                  t("GrupoImp_Operador") + " G ON G.origem_os = T.Origem_OS INNER JOIN " + t("GrupoImpressao_OS") +
                  " I ON I.Cod_Grupo = G.origem_os WHERE " + ativo + " AND G.Identificador = ? ORDER BY T.origem_os NULLS FIRST",
              id, false);
    else
        enche(l.grupos,
              "SELECT DISTINCT T.origem_os, I.Descricao FROM " + t("Tipo_requerimento") + " T INNER JOIN " +
                  t("GrupoImpressao_OS") + " I ON T.Origem_OS = I.Cod_grupo WHERE " + ativo + " ORDER BY T.origem_os NULLS FIRST",
              {}, false);
    // Filtering the finished items, after either query, applies the restriction to the operator's
    // list and to the general one alike.
    if (op.cab) {
        QVector<ItemListaOS> so90;
        for (const ItemListaOS &i : l.grupos)
            if (i.texto.startsWith("90"))
                so90 << i;
        l.grupos = so90;
    }

    // Origem_OS_Sub <> 0 also drops the types whose subgroup is NULL, so types without a subgroup
    // add no entry.
    if (op.porOperador)
        enche(l.subgrupos,
              "SELECT DISTINCT T.origem_os_sub, I.Descricao FROM " + t("Tipo_requerimento") + " T INNER JOIN " +
                  t("GrupoImp_Operador") + " G ON G.origem_os_sub = T.origem_os_sub INNER JOIN " +
                  t("GrupoImpressao_OS") + " I ON I.Cod_Grupo = G.origem_os_sub WHERE " + ativo +
                  " AND T.Origem_OS_Sub <> 0 AND T.tipo <> 1 AND G.Identificador = ? ORDER BY T.origem_os_sub NULLS FIRST",
              id, false);
    else
        enche(l.subgrupos,
              "SELECT DISTINCT T.origem_os_sub, I.Descricao FROM " + t("Tipo_requerimento") + " T INNER JOIN " +
                  t("GrupoImpressao_OS") + " I ON T.Origem_OS_Sub = I.Cod_grupo WHERE " + ativo +
                  " AND T.Origem_OS_Sub <> 0 AND T.tipo <> 1 ORDER BY T.origem_os_sub NULLS FIRST",
              {}, false);

    // A filter group is listed when it has at least one row with tipo = 0. The join repeats a
    // group that has several such rows, hence the DISTINCT; the IN of the general query cannot
    // repeat it.
    if (op.porOperador)
        enche(l.gruposBairro,
              "SELECT DISTINCT I.Cod_grupoOSFiltro, I.descricao FROM " + t("GrupoImpressaoFiltro_OS") +
                  " I INNER JOIN " + t("GrupoImpressaoFiltro_OStipo") +
                  " F ON F.cod_grupoOSFiltro = I.cod_grupoOSFiltro INNER JOIN " + t("GrupoImp_Operador") +
                  " G ON G.cod_grupoOSBairro = I.Cod_grupoOSFiltro WHERE F.tipo = 0 AND G.Identificador = ? "
                  "ORDER BY I.Cod_grupoOSFiltro",
              id, false);
    else
        enche(l.gruposBairro,
              "SELECT cod_grupoOSFiltro, descricao FROM " + t("GrupoImpressaoFiltro_OS") +
                  " WHERE cod_grupoOSFiltro IN (SELECT cod_grupoOSFiltro FROM " + t("GrupoImpressaoFiltro_OStipo") +
                  " WHERE tipo = 0) ORDER BY cod_grupoOSFiltro",
              {}, false);
    return l;
}

// ---- saved selections ----

QString OperadorCurtoOS(const QString &dadosOperador) { return dadosOperador.left(10).trimmed().toUpper(); }

// Packs the selection into 12-character entries: two digits of code and the operator's name padded
// to 10. The value opens with a "00" entry that the reader skips. Codes 5 and 90 for ANA give
// three entries, 36 characters: "00" and blanks, "05ANA" and blanks, "90ANA" and blanks. Codes
// must lie between 1 and 99, since two digits are kept and "00" means no selection.
QString MontaSelecaoSalvaOS(const QList<int> &codigos, const QString &operadorCurto)
{
    QString v = "00" + QString(10, ' ');
    for (int c : codigos)
        v += zeros(c, 2).right(2) + operadorCurto.trimmed().toUpper().left(10).leftJustified(10, ' ');
    return v;
}

// Takes back the entries of one operator, so a value holding entries of several operators still
// gives each their own. The stored name has at most 10 characters and the one passed in is not cut
// here: pass it as OperadorCurtoOS returns it, or a longer name matches nothing.
QList<int> LeSelecaoSalvaOS(const QString &valor, const QString &operadorCurto)
{
    QList<int> out;
    const QString eu = operadorCurto.trimmed().toUpper();
    // A tail shorter than 12 characters is ignored, so an empty value gives an empty list.
    for (int i = 0; i + 12 <= valor.size(); i += 12) {
        const QString entrada = valor.mid(i, 12);
        if (entrada.mid(2).trimmed().toUpper() == eu && entrada.left(2) != "00")
            out << entrada.left(2).toInt();
    }
    return out;
}

// Replaces the whole record. A reference obtained earlier from registroOS stays valid but shows
// the new contents.
void defineRegistroOS(RegistroOS r) { registroGlobalOS() = std::move(r); }
const RegistroOS &registroOS() { return registroGlobalOS(); }

// ---- first issue ----

void IndexaTabelaImpressaoOS(db::Connection &req, const QString &tabela)
{
    // The name comes from the work-table service, never from a clerk.
    req.exec("CREATE INDEX IF NOT EXISTS " + tabela + "_os ON " + tabReq(req, tabela) + " (valor15, valor06, valor11)");
}

// Both tables are emptied whole, with no filter by run or operator. For temporario3 this is why
// OS_Impressao asks travaMantida first, inside the same transaction.
void Limpar_TemporarioReq4(db::Connection &req, const QString &tabela)
{
    req.exec("DELETE FROM " + tabReq(req, tabela));
    req.exec("DELETE FROM " + tabContas(req, "temporario3"));
}

// Remembers the year's highest number beside the counter it was true for, so the next reservation
// can do without the search. The highest is the largest of the three because the reservation may
// have skipped numbers and the run created more: 104, 106 and 110 keep 110.
void MemoriaNumeroOS::gravado(qint16 anoOS, const ReservaOS &r, qint32 contadorGravado, qint32 ultimoCriado)
{
    ano = anoOS;
    contador = contadorGravado;
    maior = std::max({r.maior, r.numero, ultimoCriado});
}

// Gives in r.numero the number before the first one to use; the caller starts at r.numero + 1.
// With the counter at 100 and Busca_UltimoNumOS answering 105, maior is 104 and n starts at 105;
// if 106 is already taken, n becomes 106 and the first order gets 107. It must run inside the
// transaction that writes the orders, or the hold on the counter ends before the number is used.
bool ReservaNumeroOS(db::Connection &req, qint16 ano, ReservaOS &r, const MemoriaNumeroOS *memoria)
{
    const QString ultNum = tabReq(req, "UltNum_OrdemServico");
    // The hold lasts to the end of the caller's transaction: a second
    // workstation waits here, then reads the numbers this one used.
    const db::Rows lido = req.query("UPDATE " + ultNum + " SET num_os = num_os WHERE indice = 1 RETURNING num_os");
    // No counter row means no numbering: the caller has to stop the run, as emiteSelecionadosImpOS
    // does.
    if (lido.isEmpty())
        return false;
    r.contador = qint32(lido.front().at(0).toLongLong());
    // The remembered highest holds while the year and the counter are unchanged. A counter moved
    // by another workstation no longer matches, and the search is made again.
    if (memoria && memoria->ano == ano && memoria->contador == r.contador) {
        r.maior = memoria->maior;
    } else {
        const qint32 proposto = Busca_UltimoNumOS(r.contador, ano, &req);
        // A counter returned as it is lies at or above the year's highest.
        r.maior = proposto == r.contador ? r.contador : proposto - 1;
    }
    // The year's highest number plus one when the counter lags behind it,
    // else the counter as it is.
    qint32 n = r.maior > r.contador ? r.maior + 1 : r.contador;
    // Numbers another path used already are skipped, however many.
    const QString os = tabReq(req, "OS");
    while (req.scalar("SELECT 1 FROM " + os + " WHERE num_os = ? AND ano_os = ?", {n + 1, ano}).isValid())
        ++n;
    r.numero = n;
    return true;
}

// For callers without a memory: the search for the year's highest is made on each call. vNumOS is
// left untouched when the reservation fails.
bool ReservaNumeroOS(db::Connection &req, qint16 ano, qint32 &vNumOS)
{
    ReservaOS r;
    if (!ReservaNumeroOS(req, ano, r))
        return false;
    vNumOS = r.numero;
    return true;
}

// Returns text starting with " IN (", to be put right after a street-code column. It adds its
// values to b as it builds the text, so call it at the point where the text joins the statement;
// otherwise the binds no longer line up with the placeholders before and after it.
QString CondicaoMunicipioOS(db::Connection &req, const QString &municipios, db::Binds &b)
{
    return " IN (SELECT l.cod_logradouro FROM " + tabContas(req, "logradouro") + " l INNER JOIN " +
           tabContas(req, "Bairro") + " b ON l.cod_bairro = b.cod_bairro INNER JOIN " + tabContas(req, "Localidade") +
           " loc ON b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" +
           search::ListaIn(search::CodigosMunicipio(municipios), b) + ")";
}

// Serves both the first look (limite 1, no lock) and the real selection (limite 0 for no limit,
// locked), so the two apply the same filter. The binds are added in the order their placeholders
// appear. State and schedule are filtered here; the finer decision is left to ElegivelOS.
db::Rows SelecionaRequerimentosOS(db::Connection &req, const ExecucaoOS &e, int limite, bool trava)
{
    db::Binds b;
    QString sql = "SELECT * FROM " + tabReq(req, "Requerimento") + " WHERE ";
    if (e.somenteNum > 0) {
        sql += "num_requerimento = ? AND data_ref_requerimento = ? AND ";
        b << e.somenteNum << e.somenteRef;
    }
    sql += kSituacoesImpOS;
    // A scheduled run takes exactly the chosen day, compared with its midnight, so a value stored
    // with another time does not match. The ordinary run takes everything scheduled up to this
    // moment. A NULL schedule passes neither test.
    if (e.agendamento.isValid()) {
        sql += " AND data_agendamentoOS = ?";
        b << e.agendamento.startOfDay();
    } else {
        sql += " AND data_agendamentoOS <= ?";
        b << QDateTime::currentDateTime();
    }
    if (e.restringeMunicipio)
        sql += " AND end_servico" + CondicaoMunicipioOS(req, e.municipiosOperador, b);
    // This order decides which request is treated first and so gets the lower numbers, and it
    // keeps the selection the same from one run to the next.
    sql += " ORDER BY data_ref_requerimento, num_requerimento";
    if (limite > 0)
        sql += " LIMIT " + QString::number(limite);
    if (trava)
        sql += req.dialect().forUpdate();
    return req.query(sql, b);
}

// Decides from the locked row whether a request gets its orders now. Some states pass at once;
// state 95 depends on an open inspection order, and states 0 and 1 on the request's slips. State 1
// appears twice: with the release text at the very start of observacaoReq it passes without
// looking at the slips, otherwise it falls through to the slip test.
bool ElegivelOS(db::Connection &req, const db::Row &requerimento, const QString &OS_divide_natureza)
{
    const int sit = int(requerimento.integer("situacao"));
    const qint32 num = qint32(requerimento.integer("num_requerimento"));
    const QString ref = requerimento.text("data_ref_requerimento");
    const bool liberada = requerimento.text("observacaoReq").startsWith(u("* Liberação da OS"));
    if (sit == 2 || sit == 90 || sit == 96 || sit == 97 || (sit == 1 && liberada))
        return true;
    if (sit == 95) {
        const db::Rows t = req.query("SELECT emite_vistoria FROM " + tabReq(req, "Tipo_requerimento") +
                                         " WHERE cod_requerimento = ?",
                                     {requerimento.integer("tipo_requerimento")});
        const QString divide = OS_divide_natureza.trimmed();
        // The first two characters of emite_vistoria must read as a number above 0: "03" passes,
        // while an empty or non-numeric text reads as 0 and refuses. An unknown type refuses as
        // well, and t.front() is reached only after the empty test.
        if (t.isEmpty() || t.front().text("emite_vistoria").left(2).toInt() <= 0 || (divide != "S" && divide != "X"))
            return false;
        // At least one order of this request must still be in state '0' with VISTORIA somewhere in
        // its nature, in upper or lower case.
        return req.scalar("SELECT COUNT(*) FROM " + tabReq(req, "OS") +
                              " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = '0' AND " +
                              req.dialect().ciLike("natureza", "'%VISTORIA%'"),
                          {num, ref})
                   .toInt() > 0;
    }
    if (sit == 0 || sit == 1) {
        // An unpaid slip with a value holds the request back.
        return !req.scalar("SELECT 1 FROM " + tabReq(req, "Espelho_Conta") +
                               " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('0', 'D') "
                               "AND valor <> 0 LIMIT 1",
                           {num, ref})
                    .isValid();
    }
    return false;
}

namespace {

void emiteSelecionadosImpOS(db::Connection &req, ExecucaoOS &e);

// The execution-order rows of the requests, which the run marks as it
// issues them: held with the requests, before the counter, which goes last.
void seguraOrdemExecImpOS(db::Connection &req, const db::Rows &reqs)
{
    // Pairs as alternatives, not a list of pairs: SQLite reads the whole
    // table for a list of pairs, and the server makes the same alternatives.
    const QString sql = "SELECT 1 FROM " + tabReq(req, "OS_ORDEMEXEC") + " WHERE " +
                        QStringList(kChavesLoteOS, "(num_requerimento = ? AND data_ref_requerimento = ?)").join(" OR ") +
                        req.dialect().forUpdate();
    // With sets of 100 keys, 250 requests would make three statements, the last one repeating
    // request 250 to fill its places. With no requests the loop does not run, so the index size()
    // - 1 below is not reached.
    for (int de = 0; de < reqs.size(); de += kChavesLoteOS) {
        // A shorter set repeats its last key: one statement for every set.
        db::Binds b;
        for (int i = 0; i < kChavesLoteOS; ++i) {
            const db::Row &r = reqs.at(std::min(de + i, int(reqs.size()) - 1));
            b << r.value("num_requerimento") << r.value("data_ref_requerimento");
        }
        // The rows returned are of no interest: the statement is run for its locks, which last
        // until the transaction ends.
        req.query(sql, b);
    }
}

} // namespace

// Runs one issue and reports through e and its context instead of throwing from the issue itself:
// vInterrompido with falha for an exception, avisos for what the operator must be told. Callers
// must look at these before printing.
void OS_Impressao(db::Connection &req, ExecucaoOS &e)
{
    ContextoEmissao &ctx = e.ctx;
    // Cleared before the first exit, so a run refused below does not show the print rows of the
    // run before it.
    ctx.impressao.vIndice = 0;
    e.vCampo04.clear();
    // The month is kept year first, so the year of the order numbers can be cut from its start;
    // fewer than six characters means there is no usable month.
    if (ctx.vRefAtual.size() < 6) {
        ctx.avisos << AvisoEmissao{ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique..!")), 16};
        return;
    }
    try {
        {
            // The cleaning has a transaction of its own: the tables stay empty even if the issue
            // afterwards rolls back, so no rows of an earlier run are printed as this one's. The
            // lock on temporario3 is checked inside it, just before the rows are deleted.
            db::Transaction tr(req);
            if (e.travaMantida && !e.travaMantida(req)) {
                ctx.vInterrompido = true;
                return;
            }
            Limpar_TemporarioReq4(req, ctx.impressao.nome);
            tr.commit();
        }
        ctx.impressao.reiniciaRun();
        ctx.tiposLidos.clear();
        // A first look outside the transaction: no request, no counter access.
        if (!SelecionaRequerimentosOS(req, e, 1).isEmpty())
            emiteSelecionadosImpOS(req, e);
    } catch (const std::exception &ex) {
        // By now the transactions opened inside the try have been left without a commit, so
        // nothing of the failed issue remains in the database.
        ctx.vInterrompido = true;
        ctx.falha = DescricaoFalha(ex);
        return;
    }
    // Comes after the issue's own transaction has ended, and is skipped for an interrupted run.
    if (!ctx.vInterrompido && e.primeiraEmissao)
        OS_ARevelia_Reimpressao(req, e);
}

namespace {

// The issue proper. Orders, marks on the requests and the counter share one transaction, and each
// early return leaves it uncommitted, so a stopped run uses up no number.
void emiteSelecionadosImpOS(db::Connection &req, ExecucaoOS &e)
{
    ContextoEmissao &ctx = e.ctx;
    {
        db::Transaction tr(req);
        // The rows no later step of the run decides on (inspection answers,
        // print rows) go in sets; a read of their table, and the commit,
        // write them first.
        db::RowBatch lote(req);
        // The requests are locked before the counter, in the one order every
        // writer follows; a workstation that issued meanwhile has moved its
        // requests on, and the lock's re-check leaves them out.
        const db::Rows reqs = SelecionaRequerimentosOS(req, e, 0, true);
        seguraOrdemExecImpOS(req, reqs);
        // The waiting orders the run then clears, by key before the counter:
        // inside a caller's transaction the counter stays held until then.
        if (e.primeiraEmissao)
            SelecionaEsperaReimpressaoOS(req, e, true);
        // The year comes from the processing month, not from the clock: "202501" numbers in 2025
        // whatever today's date is.
        const qint16 ano = qint16(ctx.vRefAtual.left(4).toInt());
        if (!ReservaNumeroOS(req, ano, ctx.vNumOS)) {
            ctx.vInterrompido = true;
            ctx.avisos << AvisoEmissao{
                u("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!"), 16};
            return;
        }
        ctx.vAnoOS = ano;
        // Stays 0 when the run stops halfway; the true last number is set after the loop.
        e.vOSEmitidaFinal = 0;
        e.vOSEmitidaInicial = ctx.vNumOS + 1;
        e.selecionados = int(reqs.size());
        // The run reads for sets of its requests at once and writes its new
        // orders' rows in sets; a later call on the context reads for itself.
        struct FimLote {
            ContextoEmissao &ctx;
            ~FimLote()
            {
                // A destructor does this because the block is also left by a return in the loop
                // and by exceptions; code placed after the loop would be missed there, and the
                // context would keep sets read for an old run.
                ctx.lote.reset();
                ctx.ocupados.reset();
            }
        } fim{ctx};
        // Read after the reservation, since it needs the number the run starts from and the
        // counter must already be held.
        ctx.ocupados = NumerosOcupadosOS::le(req, ano, ctx.vNumOS);
        for (int i = 0; i < reqs.size(); ++i) {
            if (e.progresso)
                e.progresso(i + 1, int(reqs.size()));
            // The next set is read before its first request is judged. It stands ahead of the
            // eligibility test because a skipped request at the start of a set would otherwise
            // leave the whole set unread.
            if (i % kChavesLoteOS == 0)
                LeLoteEmissaoOS(req, ctx, reqs, i);
            if (!ElegivelOS(req, reqs[i], ctx.OS_divide_natureza))
                continue;
            // TrataRequerimentoOS receives no request of its own: it works on the one in the
            // context, so this must be set first.
            ctx.requerimento = reqs[i];
            // No savepoint per request: a failure rolls the whole run back.
            TrataRequerimentoOS(req, ctx);
            if (ctx.vInterrompido)
                return;
        }
        // If no request was eligible, vNumOS still holds the reserved number: reserved 106 gives
        // first 107 and last 106, a last number below the first.
        e.vOSEmitidaFinal = ctx.vNumOS;
        // Written even when no order was created, and inside the same transaction as the orders,
        // so the counter and the orders change together or not at all.
        req.exec("UPDATE " + tabReq(req, "UltNum_OrdemServico") + " SET num_os = ? WHERE indice = 1", {ctx.vNumOS});
        tr.commit();
    }
}

} // namespace

// Returns true when a send was started. It does nothing after an interrupted run, with the remote
// system off, or when this run queued nothing; an empty queue is then ruled out by the two checks,
// of which one hit is enough.
bool EnviaFilaRemotaOS(db::Connection &req, const ContextoEmissao &ctx)
{
    if (ctx.vInterrompido || !ctx.vUsaReqRemoto || !ctx.vReqRemotoNaFila)
        return false;
    if (!reqremoto::ExisteFilaReqRemoto(req, 0, 0, {}) && !reqremoto::ExisteFilaReqRemoto(req, 1, 0, {}))
        return false;
    reqremoto::GravaLogPendentesReqRemoto(req, 1);
    reqremoto::EnviaReqRemoto(0);
    return true;
}

// Without anything to print the answer is no. When orders went to the remote queue and local
// printing of them is off, the rows left in the print table decide; in the other cases
// vHaImpressao is enough.
bool DeveImprimirOS(const ExecucaoOS &e)
{
    const ContextoEmissao &c = e.ctx;
    if (!c.vHaImpressao)
        return false;
    if (c.vUsaReqRemoto && c.vReqRemotoNaFila && !c.vImprimirOS_reqRemoto)
        return c.impressao.vIndice > 0;
    return true;
}

// ---- printing ----

QString EscolheModeloOS(const ModeloOS &m, bool canhoto, bool vistoria)
{
    const QString f = m.os_form_grande.trimmed();
    // "3" counts as a large form as well, so the tests on tres must come before those on grande,
    // or its own template would not be reached.
    const bool grande = f == "S" || f == "3", tres = f == "3";
    const QString tresModelo = vistoria && m.controle32 ? "\\osfolhagrande_3_CanhotoUsu.rpt" : "\\osfolhagrande_3.rpt";
    if (!m.vImprimeGeo) {
        // Without map printing the stub (canhoto) comes first: form "3" with a stub takes
        // osfolhagrande_2, not the template for "3".
        if (grande && canhoto)
            return "\\osfolhagrande_2.rpt";
        if (tres)
            return tresModelo;
        if (grande)
            return "\\osfolhagrande.rpt";
        return canhoto ? "\\osfolhapequena_2.rpt" : "\\osfolhapequena.rpt";
    }
    // With map printing in use the stub no longer matters. A ticked box chooses by size alone, so
    // "3" gets the large map template; unticked, "3" gets its own template again.
    if (m.chkImprimirGeo)
        return grande ? "\\osfolhagrande_geo.rpt" : "\\osfolhapequena_geo.rpt";
    if (tres)
        return tresModelo;
    return grande ? "\\osfolhagrande.rpt" : "\\osfolhapequena.rpt";
}

namespace {

QString condicaoModeloOS(bool canhoto, bool vistoria)
{
    // The report's counterpart of the test TrabalhosImpressaoOS makes on each row; change both
    // together, or an order may be printed by no job or by two. IsNull stands first because a
    // comparison with a null field does not come out true, which would drop the orders with an
    // empty field.
    const QString c = canhoto ? "{TEMPORARIOREQ.campo11} = 'S'"
                              : "(IsNull({TEMPORARIOREQ.campo11}) or {TEMPORARIOREQ.campo11} <> 'S')";
    const QString v = vistoria ? "Left({OS.natureza}, 4) = 'VIST'"
                               : "(IsNull({OS.natureza}) or Left({OS.natureza}, 4) <> 'VIST')";
    return "(" + c + " and " + v + ")";
}

} // namespace

// Sorts the print rows by stub and inspection, at most four kinds, and makes one job per template
// those kinds need. With the small form and no map, a stub row gives osfolhapequena_2, while
// inspection and ordinary rows without a stub share osfolhapequena: two jobs, the second with two
// conditions joined by "or". Jobs come in the order their first row has in the print table.
QVector<TrabalhoOS> TrabalhosImpressaoOS(db::Connection &req, const QString &tabela, const ModeloOS &m)
{
    QVector<TrabalhoOS> trabalhos;
    QMap<QString, QStringList> condicoes;
    QSet<QPair<bool, bool>> vistos;
    // The print table names the order by number: of one issued twice, the
    // lowest request's order chooses, so one row gives one template.
    const db::Rows r = req.query("SELECT t.campo11, o.natureza FROM " + tabReq(req, tabela) + " t LEFT JOIN " +
                                 tabReq(req, "OS") + " o ON o.num_os = t.valor06 AND o.ano_os = t.valor11 AND " +
                                 coletor::OrdemDonaDoNumero(tabReq(req, "OS"), "o") +
                                 " WHERE t.valor15 = 1 ORDER BY t.indice");
    for (const db::Row &l : r) {
        const bool canhoto = l.text("campo11").trimmed() == "S";
        // The join keeps print rows without a matching order; their nature reads as empty, so they
        // count as not being an inspection.
        const bool vistoria = l.text("natureza").startsWith("VIST");
        // One row is enough to know a kind; repeating it would only add the same condition again.
        if (vistos.contains({canhoto, vistoria}))
            continue;
        vistos.insert({canhoto, vistoria});
        const QString modelo = EscolheModeloOS(m, canhoto, vistoria);
        if (!condicoes.contains(modelo))
            trabalhos << TrabalhoOS{modelo, {}};
        condicoes[modelo] << condicaoModeloOS(canhoto, vistoria);
    }
    // One template for the whole run: no extra condition.
    if (trabalhos.size() > 1)
        for (TrabalhoOS &t : trabalhos)
            t.condicao = "(" + condicoes.value(t.modelo).join(" or ") + ")";
    return trabalhos;
}

namespace {

// What one subreport of the templates needs. The position of a table in arquivos is its data file
// number in the subreport, so the order and the repeated names matter.
struct SubOS {
    const char *nome;
    const char *selecao; // nullptr: not set
    QVector<QPair<bool, const char *>> arquivos; // (accounts?, table); table "*" = the print table
    // Highest data file number to blank after the listed tables; a value below the number of
    // tables blanks nothing.
    int esvaziaAte;
    // Set for the subreports that show readings: they take the two occurrence formulas as numbers
    // 1 and 2, whereas the main report has them as 3 and 4.
    bool formulasLeitura = false;
};

// Do not shorten the runs of equal table names: each entry fills one numbered place, and removing
// one moves the later tables to the wrong place.
const QVector<SubOS> &subRelatoriosOS()
{
    static const QVector<SubOS> s{
        {"vDadosAdicionaisUsuario02",
         "{DADOSADICIONAISUSUARIO02.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao} and {?Pm-REQUERIMENTO.cod_ligacao} <> 0",
         {{true, "DADOSADICIONAISUSUARIO02"}, {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"},
          {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"},
          {true, "MATERIALREDERAMAL"}},
         12},
        {"vDadosAdicionaisUsuario02_PedLig",
         "{PEDIDO_LIGACAO.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{PEDIDO_LIGACAO.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
         {{true, "DADOSADICIONAISUSUARIO02"}, {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"},
          {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"}, {true, "MATERIALREDERAMAL"},
          {true, "MATERIALREDERAMAL"}, {false, "PEDIDO_LIGACAO"}},
         12},
        {"Lista_Material",
         "{TIPO_REQUERIMENTO_MATERIAL_OS.cod_requerimento} = {?Pm-REQUERIMENTO.tipo_requerimento}",
         {{false, "SERVICO"}, {false, "TIPO_REQUERIMENTO_MATERIAL_OS"}},
         14},
        {"RevisaoConta", nullptr, {{false, "OS_ADICIONAL05"}}, 12},
        {"vPedido_LigacaoDadosAdic07", nullptr, {{false, "Pedido_LigacaoDadosAdic07"}}, 12},
        {"vOS_DadosAdicionais08",
         "{OS_ADICIONAL08.Num_OS} = {?Pm-OS.num_os} and {OS_ADICIONAL08.Ano_OS} = {?Pm-OS.ano_os}",
         {{false, "OS_ADICIONAL08"}, {false, "OS_CADVISTORIA"}},
         12},
        {"vOS_DadosAdicionais09",
         "{OS_ADICIONAL09.Num_OS} = {?Pm-OS.num_os} and {OS_ADICIONAL09.Ano_OS} = {?Pm-OS.ano_os}",
         {{false, "OS_ADICIONAL09"}},
         12},
        {"vDadosAdicionais",
         "{TEMPORARIOREQ4.valor07} = {?Pm-REQUERIMENTO.num_requerimento} and {TEMPORARIOREQ4.valor15} = 2",
         {{false, "*"}, {true, "DADOSADICIONAISUSUARIOLAYOUT"}},
         12},
        {"vDadosAdicionaisUsuario06",
         "{DADOSADICIONAISUSUARIO06.Cod_Ligacao} = {?Pm-REQUERIMENTO.cod_ligacao}",
         {{true, "DADOSADICIONAISUSUARIO06"}},
         12},
        {"vPedido_LigacaoDadosAdic06",
         "{PEDIDO_LIGACAODADOSADIC06.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{PEDIDO_LIGACAODADOSADIC06.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
         {{false, "PEDIDO_LIGACAODADOSADIC06"}},
         12},
        {"DadosAdicionaisUsuario11",
         "{DadosAdicionaisUsuario11.Num_Requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento} and "
         "{DadosAdicionaisUsuario11.Tipo_reg} = 1",
         {{true, "DADOSADICIONAISUSUARIO11"}},
         12},
        {"vDadosDaLigacao",
         "{TEMPORARIOREQ3.valor07} = {?Pm-REQUERIMENTO.cod_ligacao} and {TEMPORARIOREQ3.valor15} = 3",
         {{true, "USUARIO"}, {false, "*"}},
         13,
         true},
        {"DadosHD", "{TEMPORARIO3.valor06} = {?Pm-REQUERIMENTO.cod_ligacao}", {{true, "TEMPORARIO3"}}, 0},
        {"vAnaliseDeConsumo",
         "{OS_ADICIONAL04.Num_os} = {?Pm-OS.num_os} and {OS_ADICIONAL04.Ano_os} = {?Pm-OS.ano_os} and "
         "{TEMPORARIOREQ3.valor15} = 3",
         {{false, "OS_ADICIONAL04"}, {true, "USUARIO"}, {false, "*"}},
         13,
         true},
        {"vDadosPedLig",
         "{PEDIDO_LIGACAO.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{PEDIDO_LIGACAO.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
         {{false, "PEDIDO_LIGACAO"}},
         13},
        {"vSubCadLote",
         "{TEMPORARIOREQ3.valor06} = {?Pm-OS.num_os} and {TEMPORARIOREQ3.valor11} = {?Pm-OS.ano_os} and "
         "{TEMPORARIOREQ3.valor15} = 3",
         {{false, "*"}},
         13},
        {"vSubUltCons", "{USUARIO.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao}", {{true, "USUARIO"}}, 13},
        {"vSubConsMedio", "{USUARIO.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao}", {{true, "USUARIO"}}, 13},
        {"vSubUltLeitura", "{USUARIO.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao}", {{true, "USUARIO"}}, 13}};
    return s;
}

} // namespace

// Prepares the report for one job, from a full reset. setSubreportToChange decides which part the
// calls after it affect, so each part's formulas and tables are set, and then connected, before
// the next part is chosen.
void ConfiguraRelatorioOS(rpt::Relatorio &RptPrint, const ParametrosRelatorioOS &p, const TrabalhoOS &t)
{
    const Estado &e = estado();
    const QString contas = e.NomeBancodeDados_Contas, reqs = e.NomeBancodeDados_Requerimento;
    // "*" stands for this run's own print table, whose name is known only at run time.
    auto arquivo = [&](bool deContas, const QString &tab) {
        return Monta_NomeTabela(deContas ? contas : reqs, tab == "*" ? p.tabela : tab);
    };
    RptPrint.Reset();
    RptPrint.setReportFileName(p.pasta + t.modelo);

    RptPrint.setSubreportToChange(QString());
    // valor15 = 1 picks the rows that stand for orders; other values in the same table feed
    // subreports, such as 2 for vDadosAdicionais and 3 for vSubCadLote.
    QString selecao = "{OS.num_Requerimento} = {REQUERIMENTO.num_Requerimento} and {OS.data_ref_Requerimento} = "
                      "{REQUERIMENTO.data_ref_Requerimento} and ({OS.situacao} = '0' or {OS.situacao} = '4') and "
                      "{TEMPORARIOREQ.valor15} = 1";
    // Empty when one template serves the whole run; otherwise it keeps each job to its own kinds
    // of order.
    if (!t.condicao.isEmpty())
        selecao += " and " + t.condicao;
    RptPrint.setSelectionFormula(selecao);
    const QString invertido = "vHidrInvertido = '" + ocorrenciaImpOS(p.vOcorrenciaInvertido) + "'";
    const QString virada = "vViradaHidr = '" + ocorrenciaImpOS(p.vOcorrenciaVirada) + "'";
    RptPrint.setFormula(1, "vTipo_Rota_Leit = '" + p.Tipo_Rota_Leit.trimmed() + "'");
    RptPrint.setFormula(2, QString());
    RptPrint.setFormula(3, invertido);
    RptPrint.setFormula(4, virada);
    RptPrint.setFormula(5, "vCod_Ligacao = ''");
    RptPrint.setFormula(6, p.modelo.vImprimeGeo && p.modelo.chkImprimirGeo ? "vExibirImgGeo = 'S'" : QString());
    // The position is the data file number here too, which is why LOGRADOURO appears three times.
    // The ten entries fill 0 to 9, and the loop after them blanks 10 to 12.
    const QVector<QPair<bool, QString>> principais{{false, "REQUERIMENTO"}, {false, "OS"},
                                                   {true, "LOGRADOURO"},    {true, "LOGRADOURO"},
                                                   {true, "BAIRRO"},        {true, "LOCALIDADE"},
                                                   {true, "LOGRADOURO"},    {false, "TIPO_REQUERIMENTO"},
                                                   {false, "*"},            {true, "CONTROLEIMPRESSAO"}};
    for (int i = 0; i < principais.size(); ++i)
        RptPrint.setDataFile(i, arquivo(principais[i].first, principais[i].second));
    for (int i = int(principais.size()); i <= 12; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);

    const bool tres = p.modelo.os_form_grande.trimmed() == "3";
    for (const SubOS &s : subRelatoriosOS()) {
        // Skipped before the subreport is chosen, so for other forms, or without its data, nothing
        // in the report is touched for it.
        if (QString(s.nome) == "DadosHD" && (!tres || !p.dadosHD))
            continue;
        RptPrint.setSubreportToChange(s.nome);
        if (s.selecao)
            RptPrint.setSelectionFormula(s.selecao);
        if (QString(s.nome) != "DadosHD")
            for (int i = 1; i <= 5; ++i)
                RptPrint.setFormula(i, s.formulasLeitura && i == 1   ? invertido
                                       : s.formulasLeitura && i == 2 ? virada
                                                                     : QString());
        if (QString(s.nome) == "vOS_DadosAdicionais09")
            for (int i = 0; i <= 12; ++i)
                RptPrint.setDataFile(i, QString());
        for (int i = 0; i < s.arquivos.size(); ++i)
            RptPrint.setDataFile(i, arquivo(s.arquivos[i].first, s.arquivos[i].second));
        // Lista_Material has two tables and 14 here, so 2 to 14 are blanked; DadosHD has one table
        // and 0, so the loop does not run.
        for (int i = int(s.arquivos.size()); i <= s.esvaziaAte; ++i)
            RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
    }
    // Goes back to the main report, so what the caller sets next applies to the whole report and
    // not to the last subreport of the table.
    RptPrint.setSubreportToChange(QString());
    Conecta_Relatorio(RptPrint);
}

} // namespace rq
