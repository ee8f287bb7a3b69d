// First issue of 2,000 eligible requests whose type lists the data codes
// 04, 08 and 13 and two inspection questions, against the same statements
// issued directly in one transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). The issue should stay within 1.5
// times the yardstick.

#include "common/estado/estado.h"
#include "orders/issue/impressao_os.h"

#include <QApplication>
#include <QTemporaryDir>
#include "parametros.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kRequerimentosImp = 2000;
const QString kRefBenchImp = "202403";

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
            c.exec("INSERT INTO DadosAdicionaisUsuarioLayout (Indice, Campo, TipoDados) VALUES (1, 'finalidade_imo', "
                   "'Texto')");
            for (int i = 1; i <= kRequerimentosImp; ++i)
                c.exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, leitura9, leitura14, hidrometro) "
                       "VALUES (?, 1, '0000001000120010124', '0000001100120010224', 'A1')",
                       {i});
            t.commit();
        }
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, tipo, Descricao, emite_os, emite_vistoria, tipo_os, "
               "origem_os, origem_os_sub, situacao, Bloqueia_NovaVistoria, corte_relig) VALUES (5, 2, "
               "'CONSERTO', 'S', '00', '040813', 1, 0, 'A', 'N', 'N')");
        for (int q : {30, 31}) {
            r.exec("INSERT INTO OS_CadVistoria (cod_CadVistoria, grupo, Pergunta) VALUES (?, 1, 'PERGUNTA')", {q});
            r.exec("INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (5, ?, ?)",
                   {q, q - 29});
        }
        for (int i = 1; i <= kRequerimentosImp; ++i)
            r.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "OSconfirmada, cod_ligacao, observacaoReq, Bloqueia_NovaVistoria, data_agendamentoOS, "
                   "data_requerimento) VALUES (?, ?, 2, 5, 'S', ?, '', 'N', ?, ?)",
                   {i, kRefBenchImp, i, QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 1), QTime())});
        t.commit();
        rq::IndexaTabelaImpressaoOS(r, "TEMPORARIOREQ4");
        r.exec("ANALYZE");
    }

    ~AmbienteImpressao() { fechaBancosBench(p); }
};

// Back to 2,000 eligible requests and an empty year.
void reiniciaImp()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction t(r);
    for (const char *tab : {"OS", "OS_Adicional01", "OS_Adicional04", "OS_Adicional08", "OS_Adicional09",
                            "TEMPORARIOREQ4"})
        r.exec(QString("DELETE FROM %1").arg(tab));
    r.exec("UPDATE Requerimento SET situacao = 2");
    r.exec("UPDATE UltNum_OrdemServico SET Num_os = 0");
    t.commit();
    c.exec("DELETE FROM DadosAdicionaisUsuario");
}

void PrimeiraEmissao(benchmark::State &state)
{
    int n = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        reiniciaImp();
        conta.retoma();
        rq::ExecucaoOS e;
        e.ctx.vRefAtual = kRefBenchImp;
        e.ctx.impressao.nome = "TEMPORARIOREQ4";
        rq::OS_Impressao(*rq::estado().Conexao_Requerimento, e);
        if (e.ctx.vInterrompido)
            state.SkipWithError(e.ctx.falha.toStdString().c_str());
        n = e.vOSEmitidaFinal - e.vOSEmitidaInicial + 1;
    }
    state.counters["os"] = n;
}

// The statements the issue sends, issued directly: its lock of the
// requests, one read per set of 200 of the customer's columns the rows
// carry, and the same rows written blind (no check of what exists) in the
// same multi-row INSERTs and UPDATE ... FROM (VALUES ...) sets.
void Bruto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const QString req = r.ownDb(), contas = r.otherDb();
    auto tab = [&](const QString &db, const QString &t) { return r.tableName(db, t); };
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        reiniciaImp();
        conta.retoma();
        db::Transaction t(r);
        db::RowBatch lote(r);
        const QDateTime hoje = QDate::currentDate().startOfDay();
        const QDateTime zero(QDate(1900, 1, 1), QTime());
        const db::Rows reqs = r.query("SELECT * FROM " + tab(req, "Requerimento") +
                                          " WHERE situacao IN (0, 1, 2, 90, 96, 97, 95) AND data_agendamentoOS <= ? "
                                          "ORDER BY data_ref_requerimento, num_requerimento" +
                                          r.dialect().forUpdate(),
                                      {QDateTime::currentDateTime()});
        qint32 num = r.scalar("SELECT num_os FROM " + tab(req, "UltNum_OrdemServico") + " WHERE indice = 1").toInt();
        QHash<qint32, db::Row> usuarios;
        for (int de = 0; de < reqs.size(); de += 200) {
            db::Binds chaves;
            for (int i = de; i < reqs.size() && i < de + 200; ++i)
                chaves << reqs[i].integer("cod_ligacao");
            for (const db::Row &u : r.query("SELECT cod_ligacao, leitura9, leitura14, hidrometro FROM " +
                                                tab(contas, "usuario") + " WHERE cod_ligacao IN (" +
                                                QStringList(chaves.size(), "?").join(", ") + ")",
                                            chaves))
                usuarios.insert(qint32(u.integer("cod_ligacao")), u);
            for (int i = de; i < reqs.size() && i < de + 200; ++i) {
                const qint32 nr = qint32(reqs[i].integer("num_requerimento"));
                const QString ref = reqs[i].text("data_ref_requerimento");
                const qint32 lig = qint32(reqs[i].integer("cod_ligacao"));
                const db::Row &u = usuarios[lig];
                const QString leitura = u.text("leitura14");
                const qint32 n = ++num;
                const int base = (n - 1) * 3;
                db::insertRow(r, tab(req, "OS"),
                              "num_requerimento, data_ref_requerimento, num_os, ano_os, dv_os, tipo, Cod_ligacao, "
                              "natureza, data_os_emissao, data_os_executado, data_os_termino, Executado_Por, duracao, "
                              "num_hidrometro, Diametro_Hidr, leitura_hidrometro, observacao, Dt_BaseEmissao, periodo, "
                              "situacao, PorEquipeMembro",
                              {nr, ref, n, 2024, n % 10, "CONSERTO", hoje, zero, zero, QVariant(), " ", hoje},
                              "(?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ' ', ' ', ?, ' ', 0, ?, ?, 'X0000000000000000', '0', '')");
                db::updateRow(r, tab(req, "OS_ORDEMEXEC"), {"situacao"}, {"num_requerimento", "data_ref_requerimento"},
                              {3, nr, ref}, "(CAST(? AS INTEGER), CAST(? AS INTEGER), ?)");
                db::insertRow(r, tab(req, "OS_ADICIONAL09"), "Num_os, Ano_os, Tipo, Memo01", {n, 2024, 0, ""});
                for (int q : {30, 31})
                    db::insertRow(r, tab(req, "os_adicional08"),
                                  "num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, resp04, "
                                  "resp05, resp06, resp07, resp08, resp09, resp10",
                                  {n, 2024, q, q - 29}, "(?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ')");
                db::insertRow(r, tab(req, "OS_Adicional01"),
                              "num_os, ano_os, HidrLacrado, HidrFunc, ExisteFontProp, ExisteRedeEsgo, ImovelLigRedeEsgo, "
                              "ExisteCaixaAgua, TesteUtilizado, ExisteVestigioVazAnt, UsuDeclConsertoVaz, "
                              "ConseguiuContatarVaz, LeituraUltima, HouveTrocaHidr, economias, NumPessoas, tempoMoradia",
                              {n, 2024, "N", "N", "N", "N", "N", "N", 0, "N", "N", "N", leitura, "N", QString(15, '0'), 0,
                               " "});
                db::insertRow(r, tab(req, "OS_Adicional04"),
                              "num_os, ano_os, Leitura9, Leitura10, Leitura11, Leitura12, Leitura13, Leitura14, "
                              "hidrometro, dt_ligacao_h, Cons_medio",
                              {n, 2024, u.text("leitura9"), QVariant(), QVariant(), QVariant(), QVariant(), leitura,
                               u.text("hidrometro"), QVariant(), QVariant()});
                db::insertRow(r, tab(contas, "DadosAdicionaisUsuario"), "cod_ligacao, num_requerimento, data_ref_requerimento",
                              {lig, nr, ref});
                db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                              "indice, campo01, campo02, campo03, valor06, valor07, valor15",
                              {QString::number(base + 1).rightJustified(10, '0'), "finalidade_imo", " ", QVariant(), 1,
                               n, 2});
                db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                              "indice, campo01, campo06, valor06, valor11, campo10, valor15, Memo06, campo11, campo02, "
                              "campo03",
                              {QString::number(base + 2).rightJustified(10, '0'), "00:00:00",
                               QString::number(lig).rightJustified(5, '0') + "-1", n, 2024, QVariant(), 1,
                               QVariant(QMetaType(QMetaType::QByteArray)), "N", "-", "-"});
                db::insertRow(r, tab(req, "TEMPORARIOREQ4"),
                              "indice, campo02, campo03, campo05, valor06, valor07, valor11, valor15",
                              {QString::number(base + 3).rightJustified(10, '0'), "-", "-", QVariant(), n, n, 2024, 3});
                db::updateRow(r, tab(req, "Requerimento"), {"situacao", "observacaoReq", "Bloqueia_NovaVistoria"},
                              {"num_requerimento", "data_ref_requerimento"}, {3, "", "N", nr, ref},
                              "(CAST(? AS INTEGER), ?, ?, CAST(? AS INTEGER), ?)");
            }
        }
        r.exec("UPDATE " + tab(req, "UltNum_OrdemServico") + " SET num_os = ? WHERE indice = 1", {num});
        t.commit();
    }
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PrimeiraEmissao)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteImpressao a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
