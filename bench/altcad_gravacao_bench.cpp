// Saving a registration change from the integrated window: 10 change items,
// 5 services charged in 12 bank-slip instalments (the save button: checks,
// counter, audit, request row, change rows, budget, 12 registered slips
// with their bill lines, the slip question answered Cancel), against the
// raw inserts of the same rows in one transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). Goal: within three times the
// yardstick.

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
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kItensAG = 10, kServicosAG = 5, kParcelasAG = 12;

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
        c.exec("INSERT INTO Usuario (Cod_ligacao, dv_ligacao, Nome, situacao, end_imo, num_imo, economia_dom, "
               "tipo_dom, vencimento, telefone, hidrometro, servico, TipoEntregaConta, tipo_cobranca, cod_banco, "
               "area_construida) VALUES (7, 4, 'JOSE', 'A', 42, '12', 1, 1, '05-', '1133334444', 'A123', 2, 0, 1, 0, "
               "70.5)");
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
               "emite_Conta, Informa_Contas_e_Consumo, AltCad_Permissao, UsoObrigDocRequerido, emite_os) VALUES "
               "(1, 0, 'A', 'ALTERACAO', 'N', 'B', 'N', "
               "'010203040506070809101112131415161718192022232425262728293031323334353637383941', 'NNNN', 'N')");
        for (int k = 0; k < kServicosAG; ++k)
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora, vl_fixo, perc_agua, "
                   "perc_esgo) VALUES (?, ?, 'S', 'N', 1, 0, 0)",
                   {100 + k, QString("SERVICO %1").arg(k)});
    }

    ~AmbienteAG() { fechaBancosBench(p); }
};

// The window as the clerk leaves it before pressing the button.
void preencheAG(rq::FrmAlteracaoCadastral_Integ *j)
{
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbTipo_Alteracao);
    j->TxtCod_Ligacao->setText("7");
    j->Busca_DadosUsuario();
    j->TxtNome_requerente->setText("JOSE");
    j->CmbEnd_requerente->setCurrentIndex(0);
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
        itens[k].first->setChecked(true);
        itens[k].second->setText(valores[k]);
    }
    const QString imediata = rq::diversos::TextoCobranca(1);
    if (j->CmbTipo_Cobranca->findText(imediata) < 0)
        j->CmbTipo_Cobranca->addItem(imediata);
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(imediata));
    j->LstServicos_e_Materiais->clear();
    for (int k = 0; k < kServicosAG; ++k) {
        rq::altcad::LinhaOrc o{"S", QString("SERVICO %1").arg(k), db::Dinheiro::deInteiro(1), false,
                               db::Dinheiro::deInteiro(240), 100 + k};
        j->LstServicos_e_Materiais->addItem(*rq::altcad::MontaLinhaOrc(o));
    }
    j->TxtValor_a_pagar->setText("1.200,00");
    j->TxtValorEntrada->setText("100,00");
    j->Txtdesconto->setText("0,00");
    j->TxtParcelas->setText("12");
    j->MskDt_venc->setText(QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
}

void GravaAltCad(benchmark::State &state)
{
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
    qint64 antes = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        preencheAG(j);
        r.limpa();
        antes = c.scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toLongLong();
        conta.retoma();
        j->CmdDiversos_Click();
    }
    const qint64 n = c.scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toLongLong();
    state.counters["alteracoes"] = c.scalar("SELECT COUNT(*) FROM Requerimento_AltCad WHERE num_requerimento = ?", {n})
                                       .toInt();
    state.counters["guias"] =
        c.scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = ?", {n}).toInt();
    state.counters["linhas"] =
        c.scalar("SELECT COUNT(*) FROM Faturamento WHERE num_requerimento = ?", {n}).toInt();
    state.counters["caixas"] = r.quantas();
    if (n == antes || state.counters["guias"] != kParcelasAG)
        state.SkipWithError(("nothing saved: " + r.textos().join(" | ")).toStdString().c_str());
    delete j;
}

// The same rows, inserted plainly.
void BrutoAltCad(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const QString auditoria = c.tableName("CONTAS", "auditoria");
    const QString registradas = c.tableName("CONTAS", "GuiasComRegistro");
    const QString historico = c.tableName("CONTAS", "GuiasComRegistro_Hist");
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        db::Transaction t(c);
        ++n;
        const QDateTime agora = QDateTime::currentDateTime();
        c.exec("UPDATE UltNum_requerimento SET Num_requerimento = Num_requerimento + 1 WHERE indice = 1");
        c.exec("INSERT INTO " + auditoria +
                   " (Cod_Ligacao, operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria, "
                   "Data_operacao, Valor, SujeitoCobr, Id_operador) VALUES (0, 5, ' ', ' ', ' ', ?, ?, 0, 'N', 'BENCH')",
               {QString("%1.012024-1: ALTERACAO").arg(n), agora});
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, tipo_requerimento, "
               "situacao, nome_requerente, end_requerente, data_requerimento, possui_ligacao, id_operador, "
               "Tipo_Cobranca, parcelas) VALUES (?, '202402', 7, 1, 1, 'JOSE', 42, ?, 'S', 'BENCH', 1, 12)",
               {n, agora});
        for (int k = 1; k <= kItensAG; ++k)
            c.exec("INSERT INTO Requerimento_AltCad (num_requerimento, data_ref_requerimento, tipo_altcad, "
                   "alteracao, inf_anterior) VALUES (?, '202402', ?, 'JOSE DA SILVA', 'JOSE')",
                   {n, k});
        for (int s = 0; s < kServicosAG; ++s)
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "VALUES (?, '202402', ?, 1, 0, 0, 1, 240, 20, 20, 0, 0)",
                   {n, 100 + s});
        for (int p = 1; p <= kParcelasAG; ++p) {
            c.exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, dv_guia, "
                   "valor, dt_venc, situacao, numCodBarras, GuiaCodBarras, nossoNumero) "
                   "VALUES (?, '202402', 5, ?, 0, 100, ?, '0', ?, ?, ?)",
                   {n, p, QDate::currentDate().startOfDay(), QString(44, '8'), QString(10, '1'), QString(16, '2')});
            c.exec("INSERT INTO " + registradas +
                       " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, "
                       "DataVencimento, ValorGuia, GuiaCodBarras) VALUES (5, ?, ?, '202402', 0, 1, ?, ?, 100, ?)",
                   {p, n, agora, QDate::currentDate().startOfDay(), QString(10, '1')});
            c.exec("INSERT INTO " + historico +
                       " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia) VALUES (?, 5, ?, "
                       "?, '202402', ?, 100)",
                   {QString(10, '1'), p, n, agora});
            for (int s = 0; s < kServicosAG; ++s)
                c.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, "
                       "valor, dt_venc, complemento, situacao) VALUES (?, '202402', 5, ?, ?, 20, ?, '01/012', '1')",
                       {n, p, 100 + s, QDate::currentDate().startOfDay()});
        }
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoAltCad)->Unit(benchmark::kMillisecond);
BENCHMARK(GravaAltCad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteAG a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
