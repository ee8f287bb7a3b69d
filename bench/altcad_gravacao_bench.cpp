// Saving a registration change from the integrated window: 10 change items,
// 5 services charged in 12 bank-slip instalments (the save button: checks,
// counter, audit, request row, change rows, budget, 12 registered slips
// with their bill lines, the slip question answered Cancel), against the
// same statements issued directly, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres). Goal: within 1.5 times the yardstick.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "requests/common/precos.h"
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/orcamento_altcad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include "guias_registro.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// The three sizes tie the window's save, the raw statements and the final check together.
// AmbienteAG builds the databases, preencheAG types the request, GravaAltCad times the button and
// BrutoAltCad issues the statements. The money follows from them: 5 services of 240.00 make the
// 1,200.00 typed in the window, 12 slips carry 100.00 each, and each service puts 20.00 on each
// slip. The amounts are literals, so changing a count here means recomputing them in both
// benchmarks.
constexpr int kItensAG = 10, kServicosAG = 5, kParcelasAG = 12;

// Opens the databases in a temporary directory and inserts the few rows a save depends on: control
// row, slip issuer, address chain, customer, request type and services. The parameters stay in the
// struct because the destructor needs them again. It must exist before either benchmark runs, as
// both take their connections from rq::estado().
struct AmbienteAG {
    QTemporaryDir dir;
    db::Params p;

    AmbienteAG()
    {
        p = parametrosBench(dir.path(), "benchaltgrava");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.TimeOut_Telas = 100000;
        e.DadosOperador = "BENCH";
        e.TriggerSeqConta = "S"; // bank slips
        // Fills the name only when opening the databases left it empty, so a value set there wins.
        if (e.Sistema_Contas.isEmpty())
            e.Sistema_Contas = "SysKVTContas";
        db::Connection &c = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa, dias_venc, nivel_integ_sist, Tipo_Rota_Leit, Tabela_lixo, LeituraComImpConta) "
               "VALUES (1, '202311', '202312', '2', '0123', 10, '1', '1', 0, 0)");
        c.exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
               "conta) VALUES (237, 1172, '', 'QUALQUER BANCO', '06', 0, '0403005')");
        c.exec("INSERT INTO localidade (cod_localidade, Nome_Localidade, cod_municipio) VALUES (1, 'SEDE', 1)");
        c.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'CENTRO', 1)");
        c.exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, situacao) "
               "VALUES (42, 'RUA', 'DAS FLORES', 1, 'A')");
        // Connection 7 is the customer both sides work on: preencheAG types "7" and the raw reads
        // bind 7. Its street 42 is the one inserted just above, so the address finds its row.
        c.exec("INSERT INTO Usuario (Cod_ligacao, dv_ligacao, Nome, situacao, end_imo, num_imo, economia_dom, "
               "tipo_dom, vencimento, telefone, hidrometro, servico, TipoEntregaConta, tipo_cobranca, cod_banco, "
               "area_construida) VALUES (7, 4, 'JOSE', 'A', 42, '12', 1, 1, '05-', '1133334444', 'A123', 2, 0, 1, 0, "
               "70.5)");
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
               "emite_Conta, Informa_Contas_e_Consumo, AltCad_Permissao, UsoObrigDocRequerido, emite_os) VALUES "
               "(1, 0, 'A', 'ALTERACAO', 'N', 'B', 'N', "
               "'010203040506070809101112131415161718192022232425262728293031323334353637383941', 'NNNN', 'N')");
        // Codes 100 to 104. The window's budget lines and the raw Orcamento and bill-line rows use
        // the same 100 + k, so another base here must be changed in those places too.
        for (int k = 0; k < kServicosAG; ++k)
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora, vl_fixo, perc_agua, "
                   "perc_esgo) VALUES (?, ?, 'S', 'N', 1, 0, 0)",
                   {100 + k, QString("SERVICO %1").arg(k)});
    }

    // The body runs before the members are destroyed, so the databases are closed while their
    // temporary directory still exists.
    ~AmbienteAG() { fechaBancosBench(p); }
};

// The window as the clerk leaves it before pressing the button.
void preencheAG(rq::FrmAlteracaoCadastral_Integ *j)
{
    // Setting a combo from code moves no focus, so the leave-field handler is called by hand. The
    // customer code works the same way: setText only puts the 7 in place, and Busca_DadosUsuario
    // is what loads the customer. The fields after it are set last, so that the load cannot
    // overwrite them.
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbTipo_Alteracao);
    j->TxtCod_Ligacao->setText("7");
    j->Busca_DadosUsuario();
    j->TxtNome_requerente->setText("JOSE");
    j->CmbEnd_requerente->setCurrentIndex(0);
    // Pairs each change's check box with the field of its new value; entry k takes valores[k], so
    // the two lists must keep the same order. Both are sized by kItensAG: raising the count
    // without adding entries would leave null pointers for the loop to dereference.
    const std::pair<QCheckBox *, QLineEdit *> itens[kItensAG] = {
        {j->ChkAlt_Nome, j->TxtAlt_Nome},
        {j->ChkAlt_Nome_Proprietario, j->TxtAlt_Nome_Proprietario},
        {j->ChkAlt_Telefone, j->MskTelefone_Alt},
        {j->ChkAlt_Telefone_Celular, j->MskTelefoneCelular_Alt},
        {j->ChkAlt_Telefone_Comercial, j->MskTelefoneComercial_Alt},
        {j->ChkAlt_Email, j->txtEmail},
        {j->ChkAlt_Doc_RG, j->TxtDoc_RG_Alt},
        {j->ChkAlt_ObsConta, j->TxtObs_Conta},
        {j->ChkAlt_ObsLeitura, j->TxtObs_Leitura},
        {j->ChkAlt_AreaConstruida, j->TxtAreaConstruida},
    };
    const char *valores[kItensAG] = {"JOSE DA SILVA", "PEDRO", "1122223333", "11999998888", "1133335555",
                                     "jose@exemplo.com.br", "123456", "ENTREGAR NO FUNDO", "CAO BRAVO", "80,00"};
    for (int k = 0; k < kItensAG; ++k) {
        // The box is ticked before its text is set, the order in which a clerk would do it.
        itens[k].first->setChecked(true);
        itens[k].second->setText(valores[k]);
    }
    const QString imediata = rq::diversos::TextoCobranca(1);
    // findText gives -1 when the text is missing, so the charge type is added once at most,
    // however many rounds fill the same window. The index looked up afterwards is then a valid
    // one.
    if (j->CmbTipo_Cobranca->findText(imediata) < 0)
        j->CmbTipo_Cobranca->addItem(imediata);
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(imediata));
    // The same window is filled again every round. Without the clear the second round would hold
    // 10 services worth 2,400.00 against the 1,200.00 typed below.
    j->LstServicos_e_Materiais->clear();
    for (int k = 0; k < kServicosAG; ++k) {
        // One unit of 240.00 under code 100 + k, the figures the raw Orcamento insert binds as
        // 1.0000 and 240.0000. The result of MontaLinhaOrc is dereferenced, so the values must be
        // ones it can turn into a line.
        rq::altcad::LinhaOrc o{"S", QString("SERVICO %1").arg(k), db::Dinheiro::deInteiro(1), false,
                               db::Dinheiro::deInteiro(240), 100 + k};
        j->LstServicos_e_Materiais->addItem(*rq::altcad::MontaLinhaOrc(o));
    }
    j->TxtValor_a_pagar->setText("1.200,00");
    j->TxtValorEntrada->setText("100,00");
    j->Txtdesconto->setText("0,00");
    j->TxtParcelas->setText("12");
    // Counted from today, so the due date lies ahead whenever the benchmark is run.
    j->MskDt_venc->setText(QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
}

// Times the button alone: each round refills the window and reads the request counter with the
// measurement paused. After the loop the counter is read again, and the rows stored under that
// last number become the reported figures and the proof that the save really happened.
void GravaAltCad(benchmark::State &state)
{
    // Declared before the window so that it outlives it. The print-control box is recognised by
    // its title, converted from UTF-8 because of the accents, and answered Cancel, so the save
    // goes on with nobody at the screen.
    caixa::Roteiro r;
    r.aoMostrar([&r](const caixa::Registro &b) {
        if (b.titulo == QString::fromUtf8("Controle de Impressão"))
            r.responde(caixa::Cancel);
    });
    auto *j = rq::FrmAlteracaoCadastral_Integ::instancia();
    j->Form_Load();
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    // One save before timing: the window's first one prepares its statements.
    preencheAG(j);
    j->CmdDiversos_Click();
    // Overwritten in each round, so after the loop it holds the number from before the last save
    // only. The measurement object is created below the warm-up save, which therefore stays out of
    // it.
    qint64 antes = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        preencheAG(j);
        // Emptied just before the save, so the boxes counted and quoted after the loop come from
        // the last save, not from the filling or the earlier rounds.
        r.limpa();
        antes = c.scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toLongLong();
        conta.retoma();
        j->CmdDiversos_Click();
    }
    // The number taken by the last save, by which the three counts below find its rows.
    const qint64 n = c.scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toLongLong();
    state.counters["alteracoes"] = c.scalar("SELECT COUNT(*) FROM Requerimento_AltCad WHERE num_requerimento = ?", {n})
                                       .toInt();
    state.counters["guias"] =
        c.scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = ?", {n}).toInt();
    state.counters["linhas"] =
        c.scalar("SELECT COUNT(*) FROM Faturamento WHERE num_requerimento = ?", {n}).toInt();
    state.counters["caixas"] = r.quantas();
    // A save stopped by a message box would look very fast. An unmoved counter, or a slip count
    // other than 12, therefore turns the run into an error that quotes the texts of the boxes
    // shown.
    if (n == antes || state.counters["guias"] != kParcelasAG)
        state.SkipWithError(("nothing saved: " + r.textos().join(" | ")).toStdString().c_str());
    // The window goes while the databases are still open; AmbienteAG closes them only after the
    // benchmarks have run.
    delete j;
}

// The save's statements issued directly, in its order, on the connections
// it uses: the window's last reads, the work table's turn taken on a
// connection of its own (SQLite: a lease row in a transaction of its own,
// given up in the save's transaction and checked after; PostgreSQL: the row
// locked in an open transaction, rolled back after), the save (counter,
// audit, request row, budget, the slip writer's reads, each slip's
// registration, the slips with their codes and their bill lines, the change
// rows) in one transaction, and the reads after it.
void BrutoAltCad(benchmark::State &state)
{
    // This connection carries the whole save. It reaches the tables of CONTAS through tableName,
    // so the audit row commits or fails with the request; the separate accounts connection serves
    // only the first customer read.
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    db::Connection &contas = *rq::estado().Conexao_Contas;
    const bool pg = c.backend() == db::Backend::PostgreSQL;
    // A connection of its own, because the turn is held in a transaction that must begin and end
    // apart from the save's.
    db::Connection arr(c.params(), c.ownDb(), c.otherDb());
    arr.open();
    // Makes sure there is one row to lock: on an empty table FOR UPDATE would lock nothing. The
    // NOT EXISTS keeps a second call from adding another.
    arr.exec("INSERT INTO ctrl_TemporarioReq5 (BloqReg) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM ctrl_TemporarioReq5 "
             "WHERE BloqReg = 1)");
    if (!pg)
        arr.exec("CREATE TABLE IF NOT EXISTS main.rq_reserva (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, estacao "
                 "TEXT, pid INTEGER, expira TEXT NOT NULL, operador TEXT, janela TEXT)");
    const QString dono = "bruto";
    // Ten groups of five placeholders, 50 in all, matching the five values per change bound near
    // the end of the round. Built once, outside the timing.
    const QString alteracoes = QStringList(kItensAG, "(?, ?, ?, ?, ?)").join(", ");
    const QDateTime zero(QDate(1900, 1, 1), QTime(0, 0));
    const QString ref = "202402";
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        // The first number used is 500001. Rows of earlier rounds stay in the tables, and a number
        // used twice would make the guarded Orcamento insert below add nothing, leaving the
        // yardstick with less work than the save.
        ++n;
        const QDateTime agora = QDateTime::currentDateTime();
        const db::Binds req{n, ref};
        contas.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1", {qint64(7)});
        c.query("SELECT bloqueia_com_debito FROM Tipo_requerimento WHERE Cod_requerimento = ?", {qint64(1)});
        // Optional because its end depends on the backend: SQLite finishes it before the save
        // begins, PostgreSQL keeps it open until the save has committed.
        std::optional<db::Transaction> vez;
        vez.emplace(arr);
        if (pg) {
            // NOWAIT raises an error at once when another session holds the row, instead of
            // waiting for it. The lock lasts as long as this transaction.
            arr.query("SELECT * FROM ctrl_TemporarioReq5 WHERE BloqReg = 1 FOR UPDATE NOWAIT");
        } else {
            // SQLite has no row locks, so the turn is a row in rq_reserva keyed by the name of the
            // locked row and lasting 300 seconds. As the key is the primary key, INSERT OR REPLACE
            // leaves one lease for it however often it is taken.
            arr.query("SELECT rowid AS rq_rowid, * FROM ctrl_TemporarioReq5 WHERE BloqReg = 1");
            arr.query("SELECT dono, estacao, pid, expira FROM main.rq_reserva WHERE chave = ?",
                      {"REQUERIM.ctrl_temporarioreq5#1"});
            arr.exec("INSERT OR REPLACE INTO main.rq_reserva (chave, dono, estacao, pid, expira) VALUES (?, ?, ?, ?, ?)",
                     {"REQUERIM.ctrl_temporarioreq5#1", dono, "BENCH", qint64(1),
                      agora.addSecs(300).toString("yyyy-MM-dd HH:mm:ss.zzz")});
            // Must end here: SQLite lets one connection write to a database at a time, so a write
            // transaction left open would stand in the way of the save on the other connection.
            vez->commit();
            vez.reset();
        }
        db::Transaction t(c);
        c.scalar("SELECT 1 FROM UltNum_requerimento WHERE indice = 1");
        // Raises and returns the number in a single statement, so no other session can take the
        // same one in between. A null counter counts as 0 and gives 1. The result is not used: the
        // rows below carry n.
        c.query("UPDATE UltNum_requerimento SET Num_requerimento = COALESCE(Num_requerimento, 0) + 1 WHERE indice = 1 "
                "RETURNING Num_requerimento");
        c.exec("INSERT INTO " + c.tableName("CONTAS", "auditoria") +
                   " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, Auditoria, "
                   "Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {qint64(0), qint64(5), " ", " ", " ", agora.toString("yyyy-MM-dd hh:mm:ss"),
                QString("%1.022024-2: ALTERACAO").arg(n), "0.0000", "N", "", "", ""});
        c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
               "data_ref_requerimento_orig, dv_requerimento, Data_CadContasConsumo, end_servico_lado_direito, "
               "end_servico_lado_esquerdo, possui_ligacao, id_operador, ArqGeradoContasConsumo, Situacao) VALUES (?, "
               "?, 0, '0', ?, ?, 0, 0, 'S', ?, 'N', ?)",
               {n, ref, 2, zero, "BENCH", 1});
        c.query("SELECT data_requerimento FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                req);
        // The values follow the UPDATE's placeholders by position, 41 in all: 5 here, 18 blanks
        // from end_compl_requerente to documentos_apresentados, 16 from OSconfirmada to parcelas,
        // and the 2 of the key. A column added to the statement needs its value at the same place
        // in this list.
        db::Binds dados{qint64(7), 1, "JOSE", qint64(42), qint64(0)};
        for (int k = 0; k < 18; ++k)
            dados << " ";
        dados << "S" << "  00000000000000" << qint64(0) << qint64(0) << " " << " " << "S"
              << QDate::currentDate().startOfDay() << agora << qint64(0) << " " << " " << zero << 1 << "0.0000" << 12
              << n << ref;
        c.exec("UPDATE Requerimento SET Cod_ligacao = ?, Tipo_requerimento = ?, nome_requerente = ?, end_requerente = "
               "?, end_num_requerente = ?, end_compl_requerente = ?, telefone_celular_requerente = ?, "
               "EmailRequerente = ?, telefone = ?, telefone_celular = ?, Telefone_Comercial = ?, doc_Rg = ?, Doc_CIC "
               "= ?, Doc_CNPJ = ?, Email = ?, telefone_prop = ?, telefone_celular_prop = ?, Telefone_Comercial_prop = "
               "?, doc_rg_prop = ?, doc_cic_prop = ?, doc_cnpj_prop = ?, Email_Prop = ?, documentos_apresentados = ?, "
               "OSconfirmada = ?, mapa_cadastral = ?, end_servico = ?, end_num_servico = ?, end_compl_servico = ?, "
               "Observacao = ?, deferimento = ?, deferimento_data = ?, data_requerimento = ?, Num_Protocolo = ?, "
               "observacaoReq = ?, observacaoConta = ?, data_agendamentoOS = ?, Tipo_Cobranca = ?, desconto = ?, "
               "parcelas = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               dados);
        c.exec("DELETE FROM " + c.tableName("CONTAS", "dadosadicionaisusuario11") +
                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ?",
               req + db::Binds{2});
        // 240.00 over 12 instalments gives the 20.0000 bound as first and later instalment.
        // Number, reference and service code are bound twice, once for the row and once for the
        // NOT EXISTS that keeps a service from being budgeted twice.
        for (int s = 0; s < kServicosAG; ++s)
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "SELECT ?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM Orcamento WHERE "
                   "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1)",
                   {n, ref, qint64(100 + s), "1.0000", "240.0000", "20.0000", "20.0000", n, ref, qint64(100 + s)});
        guiasbench::brutoOrcamentoGuias(c, req);
        // The same bank and agency numbers as the Cedente row inserted by AmbienteAG.
        guiasbench::brutoCedente(c, 237, 1172);
        // Each slip registered as it is issued: the next number of the
        // registered slips, the registry's latest row of the slip, the new
        // row, its history and its code's number.
        db::Binds guias, linhas;
        // Registers the slips one by one, as each row needs the code its registration returns, but
        // only gathers the rows: 12 slips of 17 values and 60 bill lines of 8. They are written
        // together after the loop.
        for (int p = 1; p <= kParcelasAG; ++p) {
            // One month apart; addMonths falls back to the last day of a shorter month, so 31
            // January is followed by the end of February.
            const QDate venc = QDate::currentDate().addMonths(p);
            const QString codigo = guiasbench::brutoRegistraGuia(c, n, ref, p, venc, "100.0000");
            guias << n << ref << p << 6 << codigo << "06/00000000013-4" << QString(43, '8') << QString(44, '8')
                  << "23791.17209" << "60000.000004" << "13040.300504" << "2" << "16740000010000" << "100.0000"
                  << venc.startOfDay() << zero << zero;
            for (int s = 0; s < kServicosAG; ++s)
                linhas << n << ref << p << qint64(100 + s) << "20.0000" << venc.startOfDay()
                       << QString("%1/012").arg(p, 2, 10, QChar('0')) << "1";
        }
        guiasbench::brutoGravaGuias(c, req, guias, linhas, true);
        c.exec("DELETE FROM Requerimento_AltCad WHERE num_Requerimento = ? AND data_ref_Requerimento = ?", req);
        c.query("SELECT * FROM " + c.tableName("CONTAS", "usuario") + " WHERE cod_ligacao = ? LIMIT 1", {qint64(7)});
        db::Binds itens;
        // Change types 1 to 10, five values each, in the column order of the insert below.
        for (int k = 1; k <= kItensAG; ++k)
            itens << n << ref << k << "JOSE DA SILVA" << "JOSE";
        c.exec("INSERT INTO Requerimento_AltCad (num_requerimento, data_ref_requerimento, Tipo_AltCad, alteracao, "
               "Inf_anterior) VALUES " + alteracoes,
               itens);
        // Deleted inside the save's transaction, so the turn is given up only if the save commits.
        if (!pg)
            c.exec("DELETE FROM main.rq_reserva WHERE dono = ?", {dono});
        t.commit();
        c.scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = "
                 "'0' AND valor > 0 LIMIT 1",
                 req);
        c.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", req);
        c.query("SELECT tipo, emite_os, emite_conta, Informa_Contas_e_Consumo FROM Tipo_Requerimento WHERE "
                "cod_requerimento = ?",
                {qint64(1)});
        // Destroying the uncommitted transaction rolls it back, which frees the locked row. On
        // SQLite the lease went with the commit, and this read looks for one still held by the
        // same owner.
        if (pg)
            vez.reset();
        else
            arr.scalar("SELECT 1 FROM main.rq_reserva WHERE dono = ? LIMIT 1", {dono});
    }
}

} // namespace

BENCHMARK(BrutoAltCad)->Unit(benchmark::kMillisecond);
BENCHMARK(GravaAltCad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is built, so this has to come first. With
    // offscreen the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Leaves before any database is created when an argument is not known.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The block closes the databases before the library shuts down and while the QApplication
        // still exists.
        AmbienteAG a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
