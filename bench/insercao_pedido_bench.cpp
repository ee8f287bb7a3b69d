// Saving a new connection request with 6 budget lines charged in 12
// bank-slip instalments (InserePedido: counters, audit row, request and
// connection order, budget, connection type, 12 registered slips with
// their codes), against the same statements issued directly in one
// transaction, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).
// Goal: within 1.5 times the yardstick. With RQ_BENCH_PLANO=analyze on
// PostgreSQL one save before the runs prints every statement's plan, rows
// and pages.

#include "common/estado/estado.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include "guias_registro.h"
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

namespace {

// Six lines of 200 make the 1.200,00 of the request. In 12 instalments a line comes to 16.67 (200
// / 12, rounded), and six of those give the yardstick's slip value of 100.02. Changing either
// count means working out again the amounts written as text in dadosIP() and BrutoPedido.
constexpr int kLinhasIP = 6, kParcelasIP = 12;
// Closed requests per year of history, before any scaling. With 12 slips each, 2000 requests mean
// 24000 rows in each of the three registry tables.
constexpr int kPedidosAnoIP = 2000;

// A year's closed connection requests 1..n paid in instalments: each
// instalment's registered slip, its code's number and its registry
// history, as the save writes them. The look-ups by slip and by code read
// these tables, which grow with the utility.
void guiasRegistradasAnoIP(db::Connection &c, int ano, int n)
{
    // Two counters, i from 1 to n and k from 1 to 12. The inserts select FROM n, p without a join
    // condition, so they get one row for each pair: a slip k for every request i. The database
    // generates the rows itself, and no values are sent one by one.
    const QString serie = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                                  "p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < %2) ")
                              .arg(n)
                              .arg(kParcelasIP);
    // The reference is December of the given year, "202312" for 2023, which keeps these rows apart
    // from the yardstick's 202402.
    const QString ref = QString::number(ano) + "12";
    // This is an SQL expression, not a value: the database works out the code for each row. For
    // 2023, request 1 and slip 12 it gives 2023, then 100000112, then the zeros; request 2 and
    // slip 1 continues with 100000201. The factor 100 leaves two digits for k, so slips of
    // neighbouring requests cannot share a code, and the leading year separates the years.
    const QString codigo = QString("'%1' || CAST(100000000 + i * 100 + k AS TEXT) || '000000000000000'").arg(ano);
    const QDateTime dia(QDate(ano, 12, 10), QTime(0, 0));
    // The three inserts use the same expression, so a slip has the same code in the registry, in
    // the code numbers and in the history. The transaction stores them together and spares a
    // commit per statement.
    db::Transaction t(c);
    c.exec(serie + "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, "
                   "DataEmissao, DataVencimento, ValorGuia, GuiaCodBarras) SELECT 5, k, i, ?, 1, 1, ?, ?, 100, " +
               codigo + " FROM n, p",
           {ref, dia, dia});
    c.exec(serie + "INSERT INTO GuiasComRegistroDePara (GuiaCodBarras) SELECT " + codigo + " FROM n, p");
    c.exec(serie + "INSERT INTO GuiasComRegistro_Hist (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, "
                   "ValorGuia) SELECT " + codigo + ", 5, k, i, ?, ?, 100 FROM n, p",
           {ref, dia});
    t.commit();
}

// Fills both databases once, before any timing, so that the saves work against tables of a
// realistic size. The order matters: open the databases, add the control data, then the history,
// and gather statistics last.
struct AmbientePedido {
    QTemporaryDir dir;
    db::Params p;

    AmbientePedido()
    {
        p = parametrosBench(dir.path(), "benchped");
        abreBancosBench(p);
        rq::estado().TriggerSeqConta = "S"; // bank slips
        db::Connection &c = *rq::estado().Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa) VALUES (1, '202311', '202312', '2', '0123')");
        // Bank 237 and agency 1172 are the pair that the yardstick passes to brutoCedente.
        c.exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
               "conta) VALUES (237, 1172, '', 'QUALQUER BANCO', '06', 0, '0403005')");
        historicoBench(c, *rq::estado().Conexao_Requerimento, 2000, 2000);
        // The closed connection requests' agreement rows: the save clears
        // its own among them.
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // The callback is run with one year's data at a time. a.serie is a series template whose
        // %1 takes the row count, so requests 1 to a.ordens of that year get one agreement row
        // each, ending on 31 December.
        cadaAnoHistoricoBench(2000, 2000, [&r](const AnoHistoricoBench &a) {
            r.exec(a.serie.arg(a.ordens) +
                       "INSERT INTO Pedido_LigacaoDadosAdic03 (num_requerimento, data_ref_requerimento, codConvenio, "
                       "Data_final) SELECT i, ?, 1, ? FROM n",
                   {QString::number(a.ano) + "12", QDateTime(QDate(a.ano, 12, 31), QTime(0, 0))});
        });
        // The year before's slips at every size, the history's years' beside them.
        guiasRegistradasAnoIP(c, 2023, tamanhoBench(kPedidosAnoIP));
        // Uses each year's own request count, so a year with a.ordens requests adds a.ordens times
        // 12 slips.
        cadaAnoHistoricoBench(2000, kPedidosAnoIP,
                              [&c](const AnoHistoricoBench &a) { guiasRegistradasAnoIP(c, a.ano, a.ordens); });
        // Type 40 is the codRequerimento of dadosIP(), and the services registered below, 10 to
        // 15, are the codes of its six budget lines.
        registraTipoBench(*rq::estado().Conexao_Requerimento, 40, "LIGACAO DE AGUA");
        for (int i = 0; i < kLinhasIP; ++i)
            registraServicoBench(*rq::estado().Conexao_Requerimento, 10 + i, QString("SERVICO %1").arg(i));
        // Left to autovacuum, the built tables and the catalogs a program's
        // schemas leave are vacuumed inside the timed saves.
        analisaBench(c);
        // Comes after the last insert on purpose: statistics taken earlier would describe tables
        // that were still being filled.
        analisaBench(r);
    }

    // The body runs before the members are destroyed, so the temporary directory and the
    // parameters still exist while the databases are being closed.
    ~AmbientePedido() { fechaBancosBench(p); }
};

// The request as a screen would hand it over, with numbers and amounts as text. Dates are written
// ddMMyyyy here, without separators. The values reappear as literals in BrutoPedido (12 and 42 as
// the address numbers, 40 as the type), so a change here has to be repeated there.
rq::ligacao::DadosPedido dadosIP()
{
    using namespace rq::ligacao;
    DadosPedido d;
    d.codRequerimento = 40;
    d.nomeRequerente = "MARIA";
    d.diametroHidr = d.hidrometro = QString("");
    d.dataRequerimento = QDate::currentDate().toString("ddMMyyyy");
    d.endNumRequerente = "12";
    d.endNumServico = "42";
    d.economias[0] = "1";
    d.tipoCobranca = TextoTipoCobranca(1);
    d.parcelas = "012";
    // The total of the six lines below, 6 x 200, in text with a decimal comma.
    d.valorAPagar = "1.200,00";
    d.valorEntrada = "100,00";
    // Each line has quantity 1 and value 200. MontaLinhaOrcamento turns the structure into the
    // line format the request carries, as MontaLinhaTipoLigacao does below for the connection
    // type.
    for (int i = 0; i < kLinhasIP; ++i) {
        LinhaOrcamento l;
        l.tipo = "S";
        l.nome = QString("SERVICO %1").arg(i);
        l.qtde = db::Dinheiro::deInteiro(1);
        l.valor = db::Dinheiro::deInteiro(200);
        l.codigo = 10 + i;
        d.linhasOrcamento << MontaLinhaOrcamento(l);
    }
    LinhaTipoLigacao t;
    t.descricao = "AGUA";
    // The yardstick inserts this same code 2 into Pedido_Ligacao_Tipo.
    t.codigo = 2;
    d.linhasTipo << MontaLinhaTipoLigacao(t);
    return d;
}

// Shared by the timed benchmark and the single save made for the plans in main, so that the
// printed plans belong to the same kind of save that is measured.
rq::ligacao::ContextoPedido contextoIP()
{
    rq::ligacao::ContextoPedido ctx;
    ctx.dataProc = "202401";
    ctx.operador = "BENCH";
    ctx.conta.emiteConta = "B";
    ctx.conta.vencimento = QDate::currentDate().addDays(10).toString("ddMMyyyy");
    return ctx;
}

void InserePedidoBench(benchmark::State &state)
{
    // Built once, outside the loop, to keep the input's cost out of the timing. The save takes new
    // numbers from its counters, so the same data can be stored again and again.
    const auto d = dadosIP();
    const auto ctx = contextoIP();
    int guias = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        const auto r = rq::ligacao::InserePedido(*rq::estado().Conexao_Requerimento, d, ctx);
        guias = int(r.guias.size());
    }
    // The slip count of the last save, shown beside the time as a check that slips were issued.
    state.counters["guias"] = guias;
}

// The module's statements issued directly, in its order: the counters, the
// audit, the request and its order rows with their details, the budget,
// the slip writer's reads, each slip's registration (counter, registry row,
// history, code number), the slips with their codes and their bill lines.
void BrutoPedido(benchmark::State &state)
{
    // The request connection serves both databases: CONTAS tables are reached through tableName(),
    // so the transaction below covers them too.
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const QString depara = c.tableName("CONTAS", "GuiasComRegistroDePara");
    const QDateTime zero(QDate(1900, 1, 1), QTime(0, 0));
    const QString ref = "202402";
    // Raised at the top of the loop, so the first request is 500001. It serves as request number
    // and as num_pedido. The inserts below have no ON CONFLICT clause, so a number used twice
    // would make the Requerimento insert fail on its key.
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        ++n;
        const QDateTime agora = QDateTime::currentDateTime();
        // The key of the request, reused by most statements below. Where one needs a further
        // value, req + db::Binds{...} builds a new list and leaves this one as it is.
        const db::Binds req{n, ref};
        // The two counter checks run before the transaction opens; everything after them is
        // committed as one unit.
        c.scalar("SELECT 1 FROM UltNum_requerimento WHERE indice = 1");
        c.scalar("SELECT 1 FROM UltNum_Pedido WHERE indice = 1");
        db::Transaction t(c);
        // Both counters are raised for their cost alone: the numbers they return are dropped, and
        // n is used in their place.
        c.query("UPDATE UltNum_requerimento SET Num_requerimento = COALESCE(Num_requerimento, 0) + 1 WHERE indice = 1 "
                "RETURNING Num_requerimento");
        c.query("UPDATE UltNum_Pedido SET num_pedido = COALESCE(num_pedido, 0) + 1 WHERE indice = 1 RETURNING "
                "num_pedido");
        c.exec("INSERT INTO " + c.tableName("CONTAS", "auditoria") +
                   " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, Auditoria, "
                   "Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {qint64(0), qint64(11), " ", " ", " ", agora.toString("yyyy-MM-dd hh:mm:ss"),
                QString("%1.022024-4: PEDIDO DE LIGACAO").arg(n), "0.0000", "N", "BENCH", "", ""});
        // The result is not looked at. The number is new, so the insert follows in any case and
        // the look-up is there to be timed.
        c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
               "num_requerimento_orig, data_ref_requerimento_orig, Data_CadContasConsumo, id_operador, "
               "ArqGeradoContasConsumo, situacao) VALUES (?, ?, ?, 0, '0', ?, ?, 'N', ?)",
               {n, ref, 4, zero, "BENCH", 1});
        c.query("SELECT situacao, tipo_requerimento, data_requerimento FROM Requerimento WHERE num_requerimento = ? "
                "AND data_ref_requerimento = ?",
                req);
        c.query("SELECT valor FROM " + c.tableName("CONTAS", "ControleTelas") +
                    " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?",
                {"", "CONTROLE", 13});
        // Matched to the UPDATE by position: 45 columns and then the two key values. The order is
        // not that of BrutoInsercao: Tipo_requerimento comes last here, for example. The loop
        // fills the 16 text columns from end_compl_requerente to Email.
        db::Binds dados{"MARIA", qint64(0), qint64(12)};
        for (int k = 0; k < 16; ++k)
            dados << " ";
        dados << zero << zero << " " << " " << qint64(0) << qint64(42) << " " << qint64(0) << qint64(0)
              << "  00000000000000" << " " << agora << qint64(0) << "I" << zero << "N" << qint64(0) << " " << " "
              << zero << 1 << "" << "N" << "0.0000" << qint64(12) << qint64(40) << n << ref;
        c.exec("UPDATE Requerimento SET nome_requerente = ?, end_requerente = ?, end_num_requerente = ?, "
               "end_compl_requerente = ?, telefone_celular_requerente = ?, EmailRequerente = ?, telefone = ?, "
               "telefone_celular = ?, Telefone_Comercial = ?, telefone_prop = ?, telefone_celular_prop = ?, "
               "Telefone_Comercial_prop = ?, doc_Rg = ?, Doc_CIC = ?, Doc_CNPJ = ?, doc_rg_prop = ?, doc_cic_prop = "
               "?, doc_cnpj_prop = ?, Email = ?, Data_Nascimento = ?, Data_Nascimento_prop = ?, Email_Prop = ?, "
               "documentos_apresentados = ?, end_servico = ?, end_num_servico = ?, end_compl_servico = ?, "
               "end_servico_lado_direito = ?, end_servico_lado_esquerdo = ?, mapa_cadastral = ?, Observacao = ?, "
               "data_requerimento = ?, Num_Protocolo = ?, deferimento = ?, deferimento_data = ?, possui_ligacao = ?, "
               "Cod_ligacao = ?, observacaoReq = ?, observacaoConta = ?, data_agendamentoOS = ?, Tipo_Cobranca = ?, "
               "Obs_conta_usuario = ?, Bloqueia_NovaVistoria = ?, desconto = ?, parcelas = ?, Tipo_requerimento = ? "
               "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               dados);
        const QString adicionais = c.tableName("CONTAS", "dadosadicionaisusuario11");
        // For a request this new the deletes find nothing to remove. What they cost is the search
        // for the key, which is why the setup gives Pedido_LigacaoDadosAdic03 rows from earlier
        // years.
        c.exec("DELETE FROM " + adicionais +
                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ?",
               req + db::Binds{2});
        c.query("SELECT cod_ligacao, cod_banco, cod_agencia, TipoOperacao, situacao FROM " +
                    c.tableName("CONTAS", "DadosAdicionaisUsuario08") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY cod_ligacao, cod_banco, "
                    "cod_agencia, TipoOperacao",
                req);
        c.exec("DELETE FROM PEDIDO_LIGACAODADOSADIC06 WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.exec("DELETE FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.scalar("SELECT 1 FROM Pedido_ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        // The row is created with little more than its keys, read back, and only then filled by
        // the long UPDATE below.
        c.exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento, num_pedido, ano_pedido, dv_pedido, "
               "End_prop, End_Num_Prop, End_Compl_prop) VALUES (?, ?, ?, ?, ?, 0, 0, ' ')",
               {n, ref, n, 2024, 6});
        c.query("SELECT num_pedido, ano_pedido FROM Pedido_ligacao WHERE num_requerimento = ? AND "
                "data_ref_requerimento = ?",
                req);
        // Again bound by position, with n and ref last for the WHERE clause. The text starting
        // with 001 corresponds to economias[0] = "1" in the input.
        c.exec("UPDATE Pedido_ligacao SET nome_usuario = ?, nome_proprietario = ?, nome_mae = ?, nome_pai = ?, "
               "nome_mae_prop = ?, nome_pai_prop = ?, economias = ?, tipo_cobranca = ?, sai_ordem_corte = ?, "
               "sujeita_multa = ?, sujeita_icms = ?, sujeita_divAtiva = ?, vencimento = ?, condominio = ?, "
               "TipoEntregaConta = ?, end_corr = ?, end_num_corr = ?, end_compl_corr = ?, CadSetor = ?, CadQuadra = "
               "?, CadSubQuadra = ?, CadLote = ?, CadSubLote = ?, obs_conta = ?, obs_leitura = ?, cod_servico_aux = "
               "?, extensao_terreno = ?, area_construida = ?, Reservatorio = ?, Hidrometro = ?, Diametro_Hidr = ? "
               "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {"MARIA", "MARIA", "", "", "", "", "001000000000000000000000000000", qint64(0), "S", "S", "", "", "",
                qint64(0), 0, qint64(0), qint64(0), " ", qint64(0), qint64(0), "", qint64(0), "", " ", " ", " ",
                "0.0000", "0.0000", qint64(0), "", "", n, ref});
        // Delete and insert together replace whatever was there, leaving exactly one macro row for
        // the request.
        c.exec("DELETE FROM Pedido_LigacaoMacro WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.exec("INSERT INTO Pedido_LigacaoMacro (Num_requerimento, Data_ref_requerimento, Cod_ligacao, Macro) VALUES "
               "(?, ?, 0, 1)",
               req);
        c.exec("DELETE FROM " + adicionais +
                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ?",
               req + db::Binds{0});
        c.scalar("SELECT 1 FROM " + c.tableName("CONTAS", "DadosAdicionaisUsuario02") +
                     " WHERE num_pedido = ? AND ano_pedido = ?",
                 {qint64(n), qint64(2024)});
        // The existing budget lines are read once, and the inserts that follow carry no existence
        // test of their own. They rely on n being new.
        c.query("SELECT cod_servico_e_outros FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                "AND origem = 1",
                req);
        // One statement per line, six in all. 200 / 12 is 16.666..., stored as 16.6700 for the
        // first instalment and for the later ones.
        for (int l = 0; l < kLinhasIP; ++l)
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, cod_tipo_ligacao, situacao) "
                   "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, ?, 0)",
                   {n, ref, qint64(10 + l), "1.0000", "200.0000", "16.6700", "16.6700", qint64(0)});
        c.scalar("SELECT 1 FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                 "cod_tipo_ligacao = ?",
                 req + db::Binds{qint64(2)});
        c.exec("INSERT INTO Pedido_Ligacao_Tipo (num_requerimento, data_ref_requerimento, cod_tipo_ligacao) VALUES "
               "(?, ?, ?)",
               req + db::Binds{qint64(2)});
        c.query("SELECT cod_servico_e_outros, valor FROM Orcamento WHERE num_requerimento = ? AND "
                "data_ref_requerimento = ? AND origem = 1 ORDER BY cod_servico_e_outros",
                req);
        guiasbench::brutoOrcamentoGuias(c, req);
        guiasbench::brutoCedente(c, 237, 1172);
        // A bank slip is registered as it is issued: the next number of the
        // registered slips, the registry's latest row of the slip, the new
        // row, its history and its code's number.
        db::Binds guias, linhas;
        // Registration has to come first within each turn, because the code it returns is stored
        // in the slip row. The value 100.0200 is the sum of the six rounded lines, 6 x 16.67, and
        // not 1200 / 12.
        for (int p = 1; p <= kParcelasIP; ++p) {
            const QDate venc = QDate::currentDate().addMonths(p);
            const QString codigo = guiasbench::brutoRegistraGuia(c, n, ref, p, venc, "100.0200");
            // The last slip's codes are worked out again over its rounded
            // value: its code's number is asked once more, and read.
            if (p == kParcelasIP) {
                guiasbench::brutoNumeroCodigo(c, codigo);
                c.query("SELECT Sequencial FROM " + depara + " WHERE GuiaCodBarras = ? ORDER BY Sequencial LIMIT 1",
                        {codigo});
            }
            // Seventeen values per slip, in a fixed order. The slips are only collected here and
            // are written after the loop, once all twelve are registered.
            guias << n << ref << p << 8 << codigo << "06/00000000001-0" << QString(43, '8') << QString(44, '8')
                  << "23791.17209" << "60000.000004" << "01040.300509" << "3" << "16740000010002" << "100.0200"
                  << venc.startOfDay() << zero << zero;
            // Six bill lines per slip, so 72 lines of 8 values by the end of the loop. They repeat
            // the slip's key and due date.
            for (int l = 0; l < kLinhasIP; ++l)
                linhas << n << ref << p << qint64(10 + l) << "16.6700" << venc.startOfDay() << "01/012" << "1";
        }
        // Receives the slips and their lines in one call, still inside the transaction, so that
        // the commit stores the request, its budget, the registrations and the slips together.
        guiasbench::brutoGravaGuias(c, req, guias, linhas, true);
        t.commit();
    }
}

} // namespace

// Registered first and therefore run first, so the yardstick's time appears above the module's.
BENCHMARK(BrutoPedido)->Unit(benchmark::kMillisecond);
BENCHMARK(InserePedidoBench)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt reads this variable while QApplication is being constructed, so it cannot move below the
    // next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Leaves before the environment is built, so a mistyped option does not cost the filling of
    // the history tables.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // Lives in its own block so that the databases are closed before Shutdown and while the
        // QApplication still exists.
        AmbientePedido a;
        // One save's statements with the rows and pages each read, to
        // compare between sizes: the same, or a look-up left its index.
        if (qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze") {
            // planos is never used by name; what counts is its lifetime. It is created over both
            // connections just before one save and destroyed at the end of this block, so the
            // timed runs below start without it. The save itself stays in the database as one more
            // request.
            db::Connection &r = *rq::estado().Conexao_Requerimento;
            PlanosDaSessaoBench planos{&r, rq::estado().Conexao_Contas.get()};
            rq::ligacao::InserePedido(r, dadosIP(), contextoIP());
        }
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
