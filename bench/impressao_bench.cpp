// First issue of 2,000 eligible requests whose type lists the data codes
// 04, 08 and 13 and two inspection questions, against the same statements
// issued directly in one transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). The issue should stay within 1.5
// times the yardstick.

#include "common/estado/estado.h"
#include "orders/issue/impressao_os.h"

#include <QApplication>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>


namespace {

// The number of requests and the size of the customer register are set apart. Request i belongs to
// customer i, so the register must never be smaller than the number of requests.
const int kRequerimentosImp = tamanhoBench(2000);
const int kClientesImp = dadosBench(2000);
// Marks the rows that belong to the benchmark: the reset deletes orders and reopens requests by
// this month alone.
const QString kRefBenchImp = "202403";

// The databases must be open while any function below runs, since they reach the connections
// through the global state. They are closed in the destructor, before the temporary directory is
// removed.
struct AmbienteImpressao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteImpressao()
    {
        p = parametrosBench(dir.path(), "benchimp");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        db::Connection &c = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        {
            db::Transaction t(c);
            c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202402')");
            // The only field in the layout, so the additional data read for each set of customers
            // has one column besides the key.
            c.exec("INSERT INTO DadosAdicionaisUsuarioLayout (Indice, Campo, TipoDados) VALUES (1, 'finalidade_imo', "
                   "'Texto')");
            // The register grows with the utility; the month's requests
            // are of its first customers.
            c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO usuario (cod_ligacao, dv_ligacao, leitura9, leitura14, hidrometro) "
                   "SELECT i, 1, '0000001000120010124', '0000001100120010224', 'A1' FROM n",
                   {kClientesImp});
            t.commit();
        }
        db::Transaction t(r);
        // The kind '040813' is read as three two-digit codes: 04, 08 and 13. They decide which
        // additional tables get a row per order, and the yardstick writes those tables without
        // looking at the type.
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, tipo, Descricao, emite_os, emite_vistoria, tipo_os, "
               "origem_os, origem_os_sub, situacao, Bloqueia_NovaVistoria, corte_relig) VALUES (5, 2, "
               "'CONSERTO', 'S', '00', '040813', 1, 0, 'A', 'N', 'N')");
        // Questions 30 and 31 are shown as 1 and 2, by q - 29. The yardstick repeats the same
        // numbers when it writes the inspection rows.
        for (int q : {30, 31}) {
            r.exec("INSERT INTO OS_CadVistoria (cod_CadVistoria, grupo, Pergunta) VALUES (?, 1, 'PERGUNTA')", {q});
            r.exec("INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (5, ?, ?)",
                   {q, q - 29});
        }
        // Situation 2 and a scheduled date in the past are what make a request eligible under the
        // yardstick's selection. An empty QTime with a valid date means midnight.
        for (int i = 1; i <= kRequerimentosImp; ++i)
            r.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "OSconfirmada, cod_ligacao, observacaoReq, Bloqueia_NovaVistoria, data_agendamentoOS, "
                   "data_requerimento) VALUES (?, ?, 2, 5, 'S', ?, '', 'N', ?, ?)",
                   {i, kRefBenchImp, i, QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 1), QTime())});
        t.commit();
        rq::IndexaTabelaImpressaoOS(r, "TEMPORARIOREQ4");
        // Loaded after the month's own rows and before the analysis, so that the analysis sees the
        // tables at their full size.
        historicoBench(c, r, 2000, 2000);
        analisaBench(c);
        analisaBench(r);
    }

    ~AmbienteImpressao() { fechaBancosBench(p); }
};

// Back to 2,000 eligible requests and an empty year.
void reiniciaImp()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &c = *rq::estado().Conexao_Contas;
    // Covers the requests' connection only. The additional data belong to the other connection and
    // are deleted after this commit.
    db::Transaction t(r);
    for (const char *tab : {"OS_Adicional01", "OS_Adicional04", "OS_Adicional08", "OS_Adicional09", "TEMPORARIOREQ4"})
        r.exec(QString("DELETE FROM %1").arg(tab));
    // Only the month's own: the years of closed requests and their
    // executed orders stay as they are.
    r.exec("DELETE FROM OS WHERE data_ref_requerimento = ?", {kRefBenchImp});
    r.exec("UPDATE Requerimento SET situacao = 2 WHERE data_ref_requerimento = ?", {kRefBenchImp});
    // With the counter at zero and the month's orders gone, each run numbers its orders from 1
    // again. The yardstick's print index depends on that.
    r.exec("UPDATE UltNum_OrdemServico SET Num_os = 0");
    t.commit();
    // Both sides insert a row per customer here, so the table must be empty before each run.
    c.exec("DELETE FROM DadosAdicionaisUsuario");
}

// One issue as the benchmark runs it.
rq::ExecucaoOS emiteImp()
{
    // The print table named here is the one that the reset empties and leCodigosImp reads. The
    // result is returned whole, so the caller can see both the numbers used and whether the issue
    // was interrupted.
    rq::ExecucaoOS e;
    e.ctx.vRefAtual = kRefBenchImp;
    e.ctx.impressao.nome = "TEMPORARIOREQ4";
    rq::OS_Impressao(*rq::estado().Conexao_Requerimento, e);
    return e;
}

void PrimeiraEmissao(benchmark::State &state)
{
    int n = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        reiniciaImp();
        conta.retoma();
        const rq::ExecucaoOS e = emiteImp();
        if (e.ctx.vInterrompido)
            state.SkipWithError(e.ctx.falha.toStdString().c_str());
        // Both ends are included: orders 1 to 2,000 give 2,000 - 1 + 1. The value is that of the
        // last iteration.
        n = e.vOSEmitidaFinal - e.vOSEmitidaInicial + 1;
    }
    state.counters["os"] = n;
}

// The rows the issue writes for one request's data codes (kind 2 of the
// print table): name, mark, option and layout index. Every customer has
// the same empty values, so one request's rows are every request's; taken
// from a run of the issue itself.
struct LinhaCodigoImp {
    QVariant campo01, campo02, campo03, valor06;
};
QVector<LinhaCodigoImp> gCodigosImp;

// Runs one complete issue and keeps the data-code rows of request 1, in print order. It must run
// before the yardstick, which takes both the rows and their count from gCodigosImp, and it leaves
// the requests issued, so a reset is needed before the next issue.
void leCodigosImp()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    reiniciaImp();
    const rq::ExecucaoOS e = emiteImp();
    // Stops the program: without a finished issue there is no model for the yardstick's rows.
    if (e.ctx.vInterrompido)
        qFatal("issue failed: %s", qPrintable(e.ctx.falha));
    for (const db::Row &l : r.query("SELECT campo01, campo02, campo03, valor06 FROM TEMPORARIOREQ4 WHERE valor15 = 2 "
                                    "AND valor07 = 1 ORDER BY indice"))
        gCodigosImp << LinhaCodigoImp{l.value("campo01"), l.value("campo02"), l.value("campo03"), l.value("valor06")};
    // With no rows the yardstick would write less than the issue does and the comparison would be
    // unfair to the issue.
    if (gCodigosImp.isEmpty())
        qFatal("the issue wrote no data-code rows");
}

// The statements the issue sends, issued directly: the print table
// emptied, the first look, the lock of the requests, the counter and the
// year's numbers, the type, then per set of 200 requests the reads of
// their customers, readings, additional data (the layout and its columns
// once), connection requests and inspections, and the same rows written
// blind (no check of what exists) in the same multi-row INSERTs and
// UPDATE ... FROM (VALUES ...) sets.
void Bruto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    // Both databases are reached over one connection by qualified names, so a single transaction
    // holds all the writes.
    const QString req = r.ownDb(), contas = r.otherDb();
    auto tab = [&](const QString &db, const QString &t) { return r.tableName(db, t); };
    const QString pendentes = "SELECT * FROM " + tab(req, "Requerimento") +
                              " WHERE situacao IN (0, 1, 2, 90, 96, 97, 95) AND data_agendamentoOS <= ?"
                              " ORDER BY data_ref_requerimento, num_requerimento";
    const qint16 ano = 2024;
    // Print rows per order: its data codes, one row of kind 1 and one of kind 3. With 10 codes
    // this is 12, and order 3 takes indices 25 to 36.
    const int porOS = int(gCodigosImp.size()) + 2;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        reiniciaImp();
        conta.retoma();
        r.exec("DELETE FROM " + tab(req, "TEMPORARIOREQ4"));
        r.exec("DELETE FROM " + tab(contas, "temporario3"));
        r.query(pendentes + " LIMIT 1", {QDateTime::currentDateTime()});
        db::Transaction t(r);
        // Not named again, yet it has to stay in scope: it is what gathers the single insertRow
        // and updateRow calls below into multi-row statements.
        db::RowBatch lote(r);
        const QDateTime hoje = QDate::currentDate().startOfDay();
        // Stands for "no date yet" in the executed and finished columns of a new order.
        const QDateTime zero(QDate(1900, 1, 1), QTime());
        // The same selection as the first look, now complete and with the rows locked. Its
        // ordering by month and number means that order numbers follow request numbers.
        const db::Rows reqs = r.query(pendentes + r.dialect().forUpdate(), {QDateTime::currentDateTime()});
        const QString ultNum = tab(req, "UltNum_OrdemServico"), os = tab(req, "OS");
        // Setting num_os to itself changes nothing but locks the counter's row, and RETURNING
        // reads it in the same statement. No other session can then take the same numbers before
        // the commit.
        qint32 num =
            qint32(r.query("UPDATE " + ultNum + " SET num_os = num_os WHERE indice = 1 RETURNING num_os").front().integerAt(0));
        r.exec("UPDATE " + ultNum + " SET num_os = num_os WHERE indice = 1");
        r.scalar("SELECT MAX(Num_os) FROM " + os + " WHERE Ano_os = ?", {ano});
        r.scalar("SELECT 1 FROM " + os + " WHERE num_os = ? AND ano_os = ?", {num + 1, ano});
        // One SELECT per table that may already hold orders above the counter, joined with UNION
        // ALL into a single statement. Each adds a year and a number to the binds, so eight
        // branches need 16 binds in the same sequence.
        QStringList ocupados{"SELECT 'OS' AS tabela, num_os, num_requerimento, data_ref_requerimento FROM " + os +
                             " WHERE ano_os = ? AND num_os > ?"};
        db::Binds bOcupados{ano, num};
        for (const char *a : {"OS_ADICIONAL01", "OS_ADICIONAL02", "OS_ADICIONAL03", "OS_ADICIONAL04", "OS_ADICIONAL06",
                              "OS_ADICIONAL07"}) {
            ocupados << "SELECT '" + QString(a) + "', num_os, 0, '' FROM " + tab(req, a) + " WHERE ano_os = ? AND num_os > ?" +
                            (QString(a) == "OS_ADICIONAL03" ? " AND indice = 0" : "");
            bOcupados << ano << num;
        }
        // Kept out of the loop because it returns its Tipo in the third column, where the other
        // additional tables return 0.
        ocupados << "SELECT 'OS_ADICIONAL09', Num_os, Tipo, '' FROM " + tab(req, "OS_ADICIONAL09") +
                        " WHERE Ano_os = ? AND Num_os > ?";
        bOcupados << ano << num;
        r.query(ocupados.join(" UNION ALL "), bOcupados);
        r.query("SELECT * FROM " + tab(req, "Tipo_requerimento") + " WHERE cod_requerimento = ?", {5});
        r.query("SELECT cod_CadVistoria, ordemexibicao FROM " + tab(req, "os_cadvistoriareq") +
                    " WHERE cod_requerimento = ? ORDER BY ordemexibicao NULLS FIRST",
                {5});
        // Both live outside the loop over the sets, so the layout is read for the first set only
        // and its columns are reused by the rest.
        QStringList adicionais;
        bool layoutLido = false;
        for (int de = 0; de < reqs.size(); de += 200) {
            // Always fills 200 places, repeating the last request when the set is short, so the
            // statement's text is the same for each set. With 450 requests the third set holds
            // indices 400 to 449 and then index 449 another 150 times. Duplicates inside IN do not
            // change the result.
            db::Binds ligacoes, nums;
            for (int i = de; i < de + 200; ++i) {
                ligacoes << reqs[std::min(i, int(reqs.size()) - 1)].integer("cod_ligacao");
                nums << reqs[std::min(i, int(reqs.size()) - 1)].integer("num_requerimento");
            }
            const QString em = " IN (" + QStringList(200, "?").join(", ") + ")";
            // Built anew for each set, keyed by customer, so only the current 200 customers are
            // held in memory.
            QHash<qint32, db::Row> usuarios;
            for (const db::Row &u : r.query(
                     "SELECT cod_ligacao, leitura9, leitura10, leitura11, leitura12, leitura13, leitura14, hidrometro, "
                     "dt_ligacao_h, cons_medio, economia_dom, tipo_dom, economia_com, tipo_com, economia_ind, tipo_ind, "
                     "economia_pub, tipo_pub, economia_out, tipo_out, area_construida, dv_ligacao, CadSetor, CadQuadra, "
                     "CadSubQuadra, CadLote, CadSubLote FROM " + tab(contas, "usuario") + " WHERE cod_ligacao" + em,
                     ligacoes))
                usuarios.insert(qint32(u.integer("cod_ligacao")), u);
            r.query("SELECT u.cod_ligacao, r.grade FROM " + tab(contas, "rota_leitura") + " r INNER JOIN " +
                        tab(contas, "usuario") +
                        " u ON RTRIM(u.quadrante_zona) = RTRIM(r.quadrante_zona) AND u.sub_quadrante_rota = "
                        "r.sub_quadrante_rota AND u.setor = r.setor AND u.quadra = r.quadra WHERE u.cod_ligacao" + em,
                    ligacoes);
            r.query("SELECT cod_ligacao, leitura, ocorrencia, data_leitura FROM " + tab(contas, "leitura_e_outros") +
                        " WHERE cod_ligacao" + em + " AND data_ref = ? AND cod_servico = 1 AND situacao <> '0'",
                    ligacoes + db::Binds{kRefBenchImp});
            r.query("SELECT cod_ligacao, consumo_medido FROM " + tab(contas, "leituras") + " WHERE cod_ligacao" + em +
                        " AND data_ref = ?",
                    ligacoes + db::Binds{kRefBenchImp});
            if (!layoutLido) {
                for (const db::Row &l : r.query("SELECT Campo, TipoDados, ItensCaixaOpcao, Indice FROM " +
                                                tab(contas, "DADOSADICIONAISUSUARIOLAYOUT") + " ORDER BY Indice")) {
                    const QString campo = l.text("Campo").trimmed();
                    // A layout field goes into the SELECT below by name, so it is kept only if the
                    // table has that column, and only once whatever its case. An unknown name
                    // would make the statement fail.
                    if (r.columnExists("DADOSADICIONAISUSUARIO", campo, contas) &&
                        !adicionais.contains(campo, Qt::CaseInsensitive))
                        adicionais << campo;
                }
                layoutLido = true;
            }
            // The key gets an alias of its own so that it cannot clash with a layout field called
            // cod_ligacao.
            r.query("SELECT " + (QStringList{"cod_ligacao AS cod_ligacao_lote"} + adicionais).join(", ") + " FROM " +
                        tab(contas, "DADOSADICIONAISUSUARIO") + " WHERE cod_ligacao > 0 AND cod_ligacao" + em,
                    ligacoes);
            // Every request of the set is of the month.
            const QString chave = em + " AND data_ref_requerimento IN (?)";
            // The month is bound after the 200 numbers because its placeholder follows the list.
            const db::Binds numsMes = nums + db::Binds{kRefBenchImp};
            r.query("SELECT num_requerimento, data_ref_requerimento, hidrometro FROM " + tab(req, "PEDIDO_LIGACAO") +
                        " WHERE num_requerimento" + chave,
                    numsMes);
            r.query("SELECT num_requerimento, data_ref_requerimento, natureza, data_os_termino, observacao, num_os, "
                    "ano_os FROM " + os + " WHERE num_requerimento" + chave + " AND situacao = '4' AND " +
                        r.dialect().ciEquals("SUBSTR(natureza, 1, 8)", "'VISTORIA'") +
                        " ORDER BY data_os_termino DESC NULLS LAST",
                    numsMes);
            // Unlike the filling loop above, this one stops at the last real request, so a short
            // set does not write the repeated request again.
            for (int i = de; i < reqs.size() && i < de + 200; ++i) {
                const qint32 nr = qint32(reqs[i].integer("num_requerimento"));
                const QString ref = reqs[i].text("data_ref_requerimento");
                const qint32 lig = qint32(reqs[i].integer("cod_ligacao"));
                // Expects each request's customer to be in the register. For a missing one the
                // hash would insert an empty row and the order would be written with blanks.
                const db::Row &u = usuarios[lig];
                const QString leitura = u.text("leitura14");
                // Incremented before use, since the counter holds the last number taken: from 0
                // the first order is 1.
                const qint32 n = ++num;
                // Start of this order's block of print indices; each print row below increments it
                // first. The blocks leave no gaps because the orders are numbered from 1 without
                // jumps.
                int indice = (n - 1) * porOS;
                // The last argument is the row's template: 21 columns, of which 12 are bound and
                // the rest are fixed in the text. Binds must match the question marks, not the
                // column list. The check digit here is simply the last digit of the number, 7 for
                // order 37.
                db::insertRow(r, os,
                              "num_requerimento, data_ref_requerimento, num_os, ano_os, dv_os, tipo, Cod_ligacao, "
                              "natureza, data_os_emissao, data_os_executado, data_os_termino, Executado_Por, duracao, "
                              "num_hidrometro, Diametro_Hidr, leitura_hidrometro, observacao, Dt_BaseEmissao, periodo, "
                              "situacao, PorEquipeMembro",
                              {nr, ref, n, ano, n % 10, "CONSERTO", hoje, zero, zero, QVariant(), " ", hoje},
                              "(?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ' ', ' ', ?, ' ', 0, ?, ?, 'X0000000000000000', '0', '')");
                // New value first, then the two keys. The casts matter on PostgreSQL, where bare
                // parameters in a VALUES list are taken as text and would not compare with integer
                // columns.
                db::updateRow(r, tab(req, "OS_ORDEMEXEC"), {"situacao"}, {"num_requerimento", "data_ref_requerimento"},
                              {3, nr, ref}, "(CAST(? AS INTEGER), CAST(? AS INTEGER), ?)");
                db::insertRow(r, tab(req, "OS_ADICIONAL09"), "Num_os, Ano_os, Tipo, Memo01", {n, ano, 0, ""});
                for (int q : {30, 31})
                    db::insertRow(r, tab(req, "os_adicional08"),
                                  "num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, resp04, "
                                  "resp05, resp06, resp07, resp08, resp09, resp10",
                                  {n, ano, q, q - 29}, "(?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ')");
                db::insertRow(r, tab(req, "OS_Adicional01"),
                              "num_os, ano_os, HidrLacrado, HidrFunc, ExisteFontProp, ExisteRedeEsgo, ImovelLigRedeEsgo, "
                              "ExisteCaixaAgua, TesteUtilizado, ExisteVestigioVazAnt, UsuDeclConsertoVaz, "
                              "ConseguiuContatarVaz, LeituraUltima, HouveTrocaHidr, economias, NumPessoas, tempoMoradia",
                              {n, ano, "N", "N", "N", "N", "N", "N", 0, "N", "N", "N", leitura, "N", QString(15, '0'), 0,
                               " "});
                // Only leitura9, leitura14 and the meter carry values, because those are the only
                // readings the set-up gives its customers. The others go in as null.
                db::insertRow(r, tab(req, "OS_Adicional04"),
                              "num_os, ano_os, Leitura9, Leitura10, Leitura11, Leitura12, Leitura13, Leitura14, "
                              "hidrometro, dt_ligacao_h, Cons_medio",
                              {n, ano, u.text("leitura9"), QVariant(), QVariant(), QVariant(), QVariant(), leitura,
                               u.text("hidrometro"), QVariant(), QVariant()});
                db::insertRow(r, tab(contas, "DadosAdicionaisUsuario"), "cod_ligacao, num_requerimento, data_ref_requerimento",
                              {lig, nr, ref});
                // Rows of kind 2, the same for every request apart from the index and the
                // request's number in valor07, which is also the column leCodigosImp filters on.
                for (const LinhaCodigoImp &k : gCodigosImp)
                    db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                                  "indice, campo01, campo02, campo03, valor06, valor07, valor15",
                                  {QString::number(++indice).rightJustified(10, '0'), k.campo01, k.campo02, k.campo03,
                                   k.valor06, nr, 2});
                // The row of kind 1. Customer 42 is printed as "00042-1", the 1 being the check
                // digit the set-up gives to all customers. Memo06 is bound as a null that still
                // carries the byte-array type.
                db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                              "indice, campo01, campo06, valor06, valor11, campo10, valor15, Memo06, campo11, campo02, "
                              "campo03",
                              {QString::number(++indice).rightJustified(10, '0'), "00:00:00",
                               QString::number(lig).rightJustified(5, '0') + "-1", n, ano, QVariant(), 1,
                               QVariant(QMetaType(QMetaType::QByteArray)), "N", "-", "-"});
                // The row of kind 3 closes the order's block, so the index has now advanced by
                // porOS.
                db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                              "indice, campo02, campo03, campo05, valor06, valor07, valor11, valor15",
                              {QString::number(++indice).rightJustified(10, '0'), "-", "-", QVariant(), n, n, ano, 3});
                // Three new values, then the two keys. Situation 3 is not in the selection of
                // pending requests, so without a reset the next iteration would find nothing to
                // issue.
                db::updateRow(r, tab(req, "Requerimento"), {"situacao", "observacaoReq", "Bloqueia_NovaVistoria"},
                              {"num_requerimento", "data_ref_requerimento"}, {3, "", "N", nr, ref},
                              "(CAST(? AS INTEGER), ?, ?, CAST(? AS INTEGER), ?)");
            }
        }
        // Written once, with the last number used: 2,000 after a run of 2,000 from zero. It is
        // part of the same transaction as the orders, so a failed run leaves neither orders nor a
        // moved counter.
        r.exec("UPDATE " + ultNum + " SET num_os = ? WHERE indice = 1", {num});
        t.commit();
    }
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(2));
BENCHMARK(PrimeiraEmissao)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(2));

int main(int argc, char **argv)
{
    // Set before the QApplication is created, as Qt reads the platform at that point. A value
    // already in the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The block destroys the environment, and so closes the databases, before the library
        // shuts down and the application ends.
        AmbienteImpressao a;
        leCodigosImp();
        // The plans of one issue, every statement with the rows and pages
        // it read: the same at each size, or the history is read.
        if (qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze") {
            // The run in leCodigosImp left all the requests issued, so without this reset the
            // plans would show an issue with nothing to do.
            reiniciaImp();
            // Exists only around this one issue and is gone before the timed benchmarks start.
            PlanosDaSessaoBench planos{rq::estado().Conexao_Requerimento.get(), rq::estado().Conexao_Contas.get()};
            emiteImp();
        }
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
