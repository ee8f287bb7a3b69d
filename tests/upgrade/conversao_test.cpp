#include "upgrade/conversao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/regras.h"
#include "upgrade/catalogo.h"
#include "upgrade/operacoes.h"
#include "upgrade/sondas.h"
#include "shell/servidor.h"
#include "suite/sistema/sistema.h"
#include "finance/bank/remessa.h"
#include "transfer/transf_cadastro.h"
#include "transfer/frmdadosparacontaseconsumo.h"
#include "harness/fixture.h"
#include "harness/plano.h"
#include "harness/textos.h"
#include "validacao_apoio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <array>
#include <stdexcept>

using namespace upgrade;

namespace {

// Both drivers on a fresh pair with every step of both chains replaced by a
// recorder; a test may register its own step in place of one.
class Conversao : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().BuildSistema = "2709";
        nomes = nomesEtapas(cadeiaContas()) + nomesEtapas(cadeiaRequerimento());
        nomes << "cc6031_VerificaView_VW_ESPELHO_CONTA_IMP" << "cc6014_PreencheDadosAdicionaisUsuario06b"
              << "@MenusVersao2913" << "req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2";
        for (const QString &n : nomes)
            registraEtapa(n, [this, n](int &, int, const QString &) { chamados << n; });
        // The steps that change an object an earlier block's check looks at
        // do their change, so every check sees what its block left.
        gravador("cc4007_CriaTabela_RECAD_ROTA", [this] {
            if (!leTabela(contas(), "RECAD_ROTA"))
                rqtest::criaRecadRota4007(contas());
        });
        gravador("cc5004_CriaCampo_Rota_Leitura_telemetria", [this] {
            if (!coluna(0, "ROTA_LEITURA", "telemetria"))
                rqtest::criaTelemetriaRota5004(contas());
        });
        gravador("cc6000_CriaTabela_RECAD_USUARIOS", [this] {
            if (leTabela(contas(), "RECAD_ROTA"))
                contas().exec("DROP TABLE RECAD_ROTA");
        });
        gravador("cc6015_CriaCampos_temporario_reaviso", [this] {
            const schema::Tabela &t = modelo(0, "temporario_reaviso");
            Contexto x = contexto(0);
            for (const QString &n : linhasDigitaveis())
                if (!coluna(0, t.nome, n))
                    adicionaColuna(t.nome, *t.coluna(n))->executa(x);
        });
        for (const char *n : {"req5005_AlteraCampo_OS_Adicional01_LeituraUltima",
                              "req6015_AlteraCampo_OS_ADICIONAL01_LeituraUltima"})
            gravador(n, [this] { leituraUltima(modelo(1, "OS_ADICIONAL01").coluna("LeituraUltima")->tipo); });
    }
    void TearDown() override
    {
        restauraEtapas();
        BancoTeste::TearDown();
    }
    QString contasLe(const QString &sistema, const QString &tela, int indice)
    {
        return contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = ? AND tela = ? AND Indice = ?",
                               {sistema, tela, indice}).toString();
    }
    void contasGrava(const QString &sistema, const QString &tela, int indice, const QString &valor)
    {
        contas().exec("DELETE FROM ControleTelas WHERE Sistema = ? AND tela = ? AND Indice = ?", {sistema, tela, indice});
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)",
                      {sistema, tela, indice, valor});
    }
    void versaoContas(const QString &v) { contasGrava("SysKVTContas", "CONTROLE", 22, v); }
    QString versaoContas() { return contasLe("SysKVTContas", "CONTROLE", 22); }
    void versaoReq(const QString &v)
    {
        req().exec("DELETE FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento' AND tela = 'CONTROLE' AND Indice = 22");
        req().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTRequerimento', 'CONTROLE', 22, ?)",
                   {v});
    }
    QString versaoReq()
    {
        return req().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento' AND tela = 'CONTROLE' "
                            "AND Indice = 22").toString();
    }
    // The drivers close their connection on the way out; tests read on.
    bool contasConverte(int &flag)
    {
        const bool r = ConverteBancoContas(flag, "CONTAS", 0);
        contas().open();
        return r;
    }
    bool reqConverte(int &flag)
    {
        const bool r = ConverteBancoRequerimento(flag, "REQUERIM", 0);
        req().open();
        return r;
    }
    // A database upgraded before the request side's search index `indice`,
    // through our own last block alone (the program's own step left out).
    bool reqConverteSemIndice(std::initializer_list<const char *> indices)
    {
        removeEtapa("rq0004_CriaIndicesBuscaReq");
        for (const char *i : indices)
            req().exec(QString("DROP INDEX IF EXISTS %1").arg(i));
        versaoReq("6.0.31");
        int flag = 0;
        return reqConverte(flag);
    }
    // A step that fails as a step does: its box, then the flag at 2.
    void falha(const QString &nome)
    {
        registraEtapa(nome, [this, nome](int &flag, int, const QString &) {
            chamados << nome;
            flag = 2;
        });
    }
    int vezes(const QString &nome) { return int(chamados.count(nome)); }

    // A recorder that also does the step's change to the database.
    void gravador(const QString &nome, std::function<void()> faz)
    {
        registraEtapa(nome, [this, nome, faz](int &, int, const QString &) {
            chamados << nome;
            faz();
        });
    }
    Contexto contexto(int tipo) { return {tipo == 0 ? contas() : req(), nullptr, tipo == 0 ? "CONTAS" : "REQUERIM", true}; }
    static const schema::Tabela &modelo(int tipo, const QString &tabela)
    {
        return *schema::registro().busca(tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim, tabela);
    }
    std::optional<ColunaLida> coluna(int tipo, const QString &tabela, const QString &nome)
    {
        const auto t = leTabela(tipo == 0 ? contas() : req(), tabela);
        const ColunaLida *c = t ? t->coluna(nome) : nullptr;
        return c ? std::optional<ColunaLida>(*c) : std::nullopt;
    }
    static QStringList linhasDigitaveis()
    {
        QStringList out;
        for (const char *sufixo : {"_01", "_02"})
            for (int i = 1; i <= 5; ++i)
                out << QString("linhaDigitavelBloco%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo);
        return out;
    }
    // OS_ADICIONAL01.LeituraUltima at the given width.
    void leituraUltima(const schema::Tipo &tipo)
    {
        const schema::Tabela &t = modelo(1, "OS_ADICIONAL01");
        const auto atual = coluna(1, t.nome, "LeituraUltima");
        if (!atual || (atual->tipoModelo && atual->tipoModelo->tamanho == tipo.tamanho))
            return;
        schema::Coluna antiga = *t.coluna("LeituraUltima"), nova = antiga;
        if (atual->tipoModelo)
            antiga.tipo = *atual->tipoModelo;
        nova.tipo = tipo;
        Contexto x = contexto(1);
        alteraColuna(t.nome, nova, antiga)->executa(x);
    }
    // The database as the start version left it where a check of a block run
    // from there looks at an object a later block changed (the recorders
    // above bring each back to today's shape).
    void comoEm(int tipo, const QString &versao)
    {
        const int n = numeroConversao(versao);
        if (tipo == 1) {
            if (n < 5006)
                leituraUltima(schema::VarChar(17));
            return;
        }
        if (n < 6015) {
            const schema::Tabela &t = modelo(0, "temporario_reaviso");
            Contexto x = contexto(0);
            for (const QString &c : linhasDigitaveis())
                if (coluna(0, t.nome, c))
                    removeColuna(t.nome, *t.coluna(c))->executa(x);
        }
        if (n >= 4007 && n < 6000 && !leTabela(contas(), "RECAD_ROTA"))
            rqtest::criaRecadRota4007(contas());
        if (n >= 5004 && n < 5005 && !coluna(0, "ROTA_LEITURA", "telemetria"))
            rqtest::criaTelemetriaRota5004(contas());
    }

    QStringList nomes, chamados;
    caixa::Roteiro roteiro;
};

// The tail every run from 6.0.21 on walks.
// Our own last block runs whatever the version.
const QString kNosso = "6.0.31 0-32767";
const QStringList kCauda{"6.0.21 <=", "6.0.25 <=", "6.0.27 <=", "6.0.28 <=", "6.0.29 <=", "6.0.30 <=", "6.0.31 <=", kNosso};

} // namespace

TEST_F(Conversao, ChainsHaveTheirRowsAndVersionNumbersReadAsDigits)
{
    EXPECT_EQ(cadeiaContas().size(), 83);
    EXPECT_EQ(cadeiaRequerimento().size(), 46);
    struct Caso {
        const char *texto;
        int numero;
    };
    for (const Caso &c : {Caso{"6.0.31", 6031}, {"2.9.10", 2910}, {"2.9.7", 297}, {" 5.0.04 ", 5004},
                          {"", -1}, {"6.0.x1", -1}, {"6,0,31", -1}, {"1234567890", -1}, {"99.99.99", 999999}})
        EXPECT_EQ(numeroConversao(c.texto), c.numero) << c.texto;
}

TEST_F(Conversao, AccountsStartVersionGivesTheBlocksRun)
{
    struct Caso {
        const char *versao;
        QStringList inicio; // the first blocks run, in order
        int total;          // blocks run in all
        const char *final;  // version stored at the end
    };
    const QStringList de6013{"6.0.14 <", "6.0.15 <", "6.0.16 <", "6.0.18 <=", "6.0.19 <", "6.0.20 <"};
    const Caso casos[] = {
        {"2.9.7", {"2.9.10 <", "2.9.11 <", "2.9.13 <", "2.9.14 <"}, 73, "6.0.31"},
        {"2.9.8", {"2.9.11 <", "2.9.13 <"}, 72, "6.0.31"},
        // The fixture has the columns the re-runs of 5.0.03 and 5.0.04 add: they are passed over.
        {"5.0.03", {"5.0.04 <", "5.0.05 <", "5.0.06 <", "6.0.00 <", "6.0.12 <=", "6.0.13 <"}, 20, "6.0.31"},
        {"5.0.04", {"5.0.05 <", "5.0.06 <", "5.0.04 5004-5006", "6.0.00 <", "6.0.12 <=", "6.0.13 <"}, 20, "6.0.31"},
        {"6.0.00", QStringList{"6.0.00 ==", "6.0.12 <=", "6.0.13 <"} + de6013 + kCauda, 17, "6.0.31"},
        {"6.0.13", QStringList{"6.0.13 =="} + de6013 + kCauda, 15, "6.0.31"},
        {"6.0.16", QStringList{"6.0.16 ==", "6.0.18 <=", "6.0.19 <", "6.0.20 <"} + kCauda, 12, "6.0.31"},
        {"6.0.31", {"6.0.31 <=", kNosso}, 2, "6.0.31"},
        {"6.0.32", {kNosso}, 1, "6.0.32"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.versao);
        comoEm(0, c.versao);
        versaoContas(c.versao);
        contasGrava("SysKVTContas", "RELEASE_SYS", 1, "");
        chamados.clear();
        int flag = 0;
        EXPECT_TRUE(contasConverte(flag));
        EXPECT_EQ(flag, 0);
        const QStringList &b = blocosExecutados();
        EXPECT_EQ(b.mid(0, c.inicio.size()), c.inicio);
        EXPECT_EQ(b.size(), c.total);
        if (QString(c.versao) == "2.9.7") {
            EXPECT_FALSE(b.join('|').contains("=="));
        }
        if (c.total > 0) {
            EXPECT_EQ(b.last(), kNosso);
        }
        EXPECT_EQ(versaoContas(), c.final);
        // The last check of the view and the build run whatever the version.
        EXPECT_EQ(chamados.last(), "cc6031_VerificaView_VW_ESPELHO_CONTA_IMP");
        EXPECT_EQ(contasLe("SysKVTContas", "RELEASE_SYS", 1), "2709");
    }
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

TEST_F(Conversao, ABlockRunsItsStepsInOrderThenTheFinalCheck)
{
    versaoContas("6.0.31");
    int flag = 0;
    ASSERT_TRUE(contasConverte(flag));
    QStringList esperado;
    for (const LinhaCadeia &l : cadeiaContas())
        if (l.rotulo() == "6.0.31 <=")
            for (const Item &i : l.passos)
                if (i.nome != kVersao)
                    esperado << i.nome;
    EXPECT_EQ(esperado.size(), 70);
    esperado << "rq0001_CriaIndicesBusca" << "rq0002_AjustaObjetosContas" << "cc6031_VerificaView_VW_ESPELHO_CONTA_IMP";
    EXPECT_EQ(chamados, esperado);
}

TEST_F(Conversao, AccountsVersionUnderOlderKeysOrRefused)
{
    struct Caso {
        const char *nome;
        QString propria, qvn, kvt;
        int vSis;
        bool aceita;
    };
    const Caso casos[] = {
        {"older key", "", "", "2.9.13", 0, true},
        {"other edition's key, whatever the older holds", "", "6.0.31", "2.9.13", 0, false},
        {"other edition's key alone", "", "2.9.13", "", 0, false},
        {"blank everywhere", "  ", "", "", 0, false},
        {"second edition does not look further", "", "", "2.9.13", 1, false},
        {"not a number", "6.0.3a", "", "", 0, false},
        {"more digits than a number holds", "2.9.99999999999", "", "", 0, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString sistema = c.vSis == 1 ? "SysQVNFaturamento" : "SysKVTContas";
        rq::estado().vSis = c.vSis;
        rq::estado().Sistema_Contas = sistema;
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE' AND Indice = 22");
        contasGrava(sistema, "CONTROLE", 22, c.propria);
        if (c.vSis == 0)
            contasGrava("SysQVNFaturamento", "CONTROLE", 22, c.qvn);
        contasGrava("SysKVTFaturamento", "CONTROLE", 22, c.kvt);
        if (c.aceita) // the older key's version is the one run from
            comoEm(0, c.kvt);
        roteiro.limpa();
        chamados.clear();
        int flag = 0;
        const bool r = contasConverte(flag);
        EXPECT_EQ(r, c.aceita);
        if (c.aceita) {
            EXPECT_EQ(blocosExecutados().first(), "2.9.14 <");
            EXPECT_EQ(flag, 0);
        } else {
            EXPECT_EQ(flag, 2);
            EXPECT_TRUE(chamados.isEmpty());
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_EQ(roteiro.ultima().texto, u8("O banco de dados 'CONTAS' está com versão anterior a 2.9.7.\r"
                                                "Converta este bd através de outro programa de conversão."));
            EXPECT_EQ(roteiro.ultima().titulo, "Controle de Dados");
            EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
        }
    }
}

TEST_F(Conversao, Setting189IsConvertedFromItsOldWords)
{
    struct Caso {
        const char *antes, *depois;
    };
    for (const Caso &c : {Caso{"", "0"}, {"SIM", "1"}, {"NÃO", "0"}, {"NÂO", "0"}, {"TALVEZ", "TALVEZ"}}) {
        SCOPED_TRACE(c.antes);
        versaoContas("5.0.04");
        contasGrava("SysKVTContas", "CONTROLE", 189, u8(c.antes));
        int flag = 0;
        ASSERT_TRUE(contasConverte(flag));
        EXPECT_TRUE(blocosExecutados().contains("5.0.04 5004-5006"));
        EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 189), u8(c.depois));
    }
}

TEST_F(Conversao, AStepFailureInABlockLeavesTheVersionOfTheLastCommittedBlockAndNothingOfItsOwn)
{
    versaoContas("3.5.17");
    registraEtapa("cc4001_CriaCampo_DA_DividaAtiva_Obs_Notif", [this](int &, int, const QString &) {
        contas().exec("CREATE TABLE T_PARCIAL_4001 (x INT)");
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'T4001', 1, 'x')");
    });
    falha("cc4001_CriaCampo_ContaArraste_Obs_Notif");
    int flag = 0;
    EXPECT_FALSE(contasConverte(flag));
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(versaoContas(), "4.0.00");
    EXPECT_FALSE(contas().tableExists("T_PARCIAL_4001"));
    EXPECT_EQ(contasLe("SysKVTContas", "T4001", 1), "");
    EXPECT_EQ(blocosExecutados(), QStringList({"4.0.00 <", "4.0.01 <"}));
    EXPECT_EQ(vezes("cc4001_CriaTabelas_Notas_Usuario"), 0);
    EXPECT_EQ(vezes("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"), 0);
    EXPECT_EQ(contasLe("SysKVTContas", "RELEASE_SYS", 1), "");
    EXPECT_FALSE(contas().transactionDepth());
}

TEST_F(Conversao, AStepNotYetBuiltFailsItsBlockByName)
{
    versaoContas("6.0.30");
    ocultaEtapa("cc6029_CriaCampos_CEDENTE");
    int flag = 0;
    EXPECT_FALSE(contasConverte(flag));
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(versaoContas(), "6.0.30");
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith("Erro: "));
    EXPECT_TRUE(roteiro.ultima().texto.contains("cc6029_CriaCampos_CEDENTE"));
    EXPECT_TRUE(roteiro.ultima().texto.endsWith(". Processo interrompido"));
    EXPECT_EQ(roteiro.beeps(), 1);
}

TEST_F(Conversao, OneTimeWorkRunsOnceAndMarksItsFlag)
{
    contasGrava("SysKVTContas", "CONTROLE_INDEX", 5, "S");
    // A database whose one-time works were not done yet.
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_INDEX' AND Indice IN (3, 4)");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        versaoContas("6.0.00");
        chamados.clear();
        int flag = 0;
        ASSERT_TRUE(contasConverte(flag));
        EXPECT_TRUE(blocosExecutados().contains("6.0.00 =="));
        EXPECT_EQ(vezes("cc5003_CriaFormulas_RPT"), vez == 0 ? 1 : 0);
        EXPECT_EQ(vezes("cc6000_VerificaCompatibilidadeBD"), vez == 0 ? 1 : 0);
        EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE_INDEX", 3), "S");
        EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE_INDEX", 10), "S");
    }
    // Setting 212 by installation: no list, no city of it.
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 212), u8("NÃO"));
}

TEST_F(Conversao, Setting212FollowsTheInstallationListOfCities)
{
    contas().exec("INSERT INTO Controle (cod_controle, Cidade) VALUES (1, 'Vila Nova ')");
    struct Caso {
        const char *lista, *esperado;
    };
    for (const Caso &c : {Caso{"", "NÃO"}, {"Outra;Mais Uma", "NÃO"}, {"Outra; VILA NOVA", "SIM"}}) {
        SCOPED_TRACE(c.lista);
        versaoContas("6.0.00");
        contasGrava("SysKVTContas", "CONTROLE_INDEX", 10, "");
        contasGrava("SysKVTContas", "INSTALACAO", 212, c.lista);
        int flag = 0;
        ASSERT_TRUE(contasConverte(flag));
        EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 212), u8(c.esperado));
    }
}

TEST_F(Conversao, SettingsOf6013AndTheWasteFeeFillOf6014)
{
    contas().exec("INSERT INTO Controle (cod_controle, Tabela_lixo) VALUES (1, 2)");
    contasGrava("SysKVTContas", "CONTROLE", 62, "5");
    contasGrava("SysKVTContas", "CONTROLE", 63, "");
    contasGrava("SysKVTContas", "DA_Inscricao", 1, "2024");
    versaoContas("6.0.12");
    int flag = 0;
    ASSERT_TRUE(contasConverte(flag));
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 62), "005");
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 63), "");
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE", 220), "2024");
    EXPECT_EQ(vezes("cc6014_PreencheDadosAdicionaisUsuario06b"), 1);
    // Between the block's steps, where the table places it.
    const int i = int(chamados.indexOf("cc6014_PreencheDadosAdicionaisUsuario06b"));
    EXPECT_EQ(chamados.at(i - 1), "cc6014_CriaMenu_mnuTramitacao");
    EXPECT_EQ(chamados.at(i + 1), "cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO");

    contas().exec("UPDATE Controle SET Tabela_lixo = 1");
    versaoContas("6.0.12");
    chamados.clear();
    ASSERT_TRUE(contasConverte(flag));
    EXPECT_EQ(vezes("cc6014_PreencheDadosAdicionaisUsuario06b"), 0);
}

TEST_F(Conversao, TelemetryRepairMakesTheCustomerColumnTextAndDropsTheRouteColumn)
{
    // The customer column as a number and the route's column, as an older build left them.
    {
        Contexto ctx{contas(), nullptr, "CONTAS", true};
        alteraColuna("USUARIO", {"telemetria", schema::Int(), false, {}}, {"telemetria", schema::VarChar(15), false, {}})
            ->executa(ctx);
        adicionaColuna("ROTA_LEITURA", {"telemetria", schema::VarChar(1), true, "'N'"}, Preenchimento::padrao())
            ->executa(ctx);
    }
    contas().exec("INSERT INTO USUARIO (cod_ligacao, nome, end_imo, end_corr, situacao, telemetria) "
                  "VALUES (1, 'ANA', 1, 1, 'A', 7)");
    ASSERT_TRUE(rq::Existe_CampoCC("ROTA_LEITURA", "telemetria"));
    versaoContas("5.0.05");
    int flag = 0;
    ASSERT_TRUE(contasConverte(flag));
    EXPECT_EQ(blocosExecutados().first(), "5.0.05 ==");
    const ColunaLida *c = leTabela(contas(), "USUARIO")->coluna("telemetria");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->tipoModelo);
    EXPECT_EQ(*c->tipoModelo, schema::VarChar(15));
    EXPECT_EQ(contas().scalar("SELECT telemetria FROM USUARIO WHERE cod_ligacao = 1").toString(), "");
    EXPECT_FALSE(rq::Existe_CampoCC("ROTA_LEITURA", "telemetria"));

    // A text column already: its values stay.
    contas().exec("UPDATE USUARIO SET telemetria = 'T1'");
    versaoContas("5.0.05");
    ASSERT_TRUE(contasConverte(flag));
    EXPECT_EQ(contas().scalar("SELECT telemetria FROM USUARIO WHERE cod_ligacao = 1").toString(), "T1");
}

// Another session refuses the upgrade, whatever its host: one of this
// machine's name too (a window left open here, clerks on one terminal
// server).
TEST_F(Conversao, AnotherWorkstationConnectedRefusesTheUpgrade)
{
    versaoContas("6.0.30");
    versaoReq("6.0.30");
    for (const char *host : {"OUTRA", "ESTACAO1", "estacao1"}) {
        auto outra = outraConexao("REQUERIM", "CONTAS", host);
        for (bool contasLado : {true, false}) {
            SCOPED_TRACE(std::string(host) + (contasLado ? " accounts" : " requests"));
            roteiro.limpa();
            int flag = 0;
            EXPECT_FALSE(contasLado ? contasConverte(flag) : reqConverte(flag));
            EXPECT_EQ(flag, 2);
            EXPECT_TRUE(chamados.isEmpty());
            EXPECT_TRUE(blocosExecutados().isEmpty());
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.ultima().texto.contains(u8("outras estações")));
        }
    }
    EXPECT_EQ(versaoContas(), "6.0.30");
    EXPECT_EQ(versaoReq(), "6.0.30");
    // Alone again (the server lets the closed session go a moment later): it runs.
    int flag = 0;
    EXPECT_TRUE(contasConverte(flag));
    EXPECT_TRUE(reqConverte(flag));
    EXPECT_EQ(flag, 0);
}

// The closing lock, the work-table clean-up and the upgrade ask one routine
// who else is connected: they agree on another host and on being alone; only
// the upgrade counts this machine's own name and a session without a name.
TEST_F(Conversao, EveryCheckOfOtherWorkstationsCountsTheSameSessions)
{
    versaoContas("6.0.30");
    const auto recusam = [&] {
        roteiro.limpa();
        int flag = 0;
        contasConverte(flag);
        const bool conversao = flag == 2 && roteiro.textos().join("\n").contains(u8("outras estações"));
        return std::array{rq::Verifica_OutrasConexoes(), !suite::Limpa_TabelasTemporarias(), conversao};
    };
    struct Caso {
        const char *host;
        std::array<bool, 3> recusa; // closing lock, clean-up, upgrade
    };
    std::vector<Caso> casos{{"OUTRA", {true, true, true}}, {"estacao1", {false, false, true}}};
    if (!rqtest::usaPostgres()) // every PostgreSQL session carries a host
        casos.push_back({" ", {false, false, true}});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.host);
        auto outra = outraConexao("REQUERIM", "CONTAS", c.host);
        EXPECT_EQ(recusam(), c.recusa);
    }
    // The server lets the closed sessions go a moment later.
    for (int i = 0; i < 100 && rq::Verifica_OutrasConexoes(); ++i)
        QThread::msleep(50);
    EXPECT_EQ(recusam(), (std::array{false, false, false}));
}

TEST_F(Conversao, AMissingDatabaseIsNamed)
{
    int flag = 0;
    EXPECT_FALSE(ConverteBancoContas(flag, "CC_NAO_HA", 0));
    EXPECT_EQ(flag, 2);
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_EQ(roteiro.ultima().texto, u8("Atenção!\r\rO banco de dados 'CC_NAO_HA' não está anexado ao SQL Server.\r"
                                        "Entre em contato com a equipe de suporte técnico."));
    flag = 0;
    EXPECT_FALSE(ConverteBancoRequerimento(flag, "REQ_NAO_HA", 0));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(roteiro.quantas(), 3);
}

TEST_F(Conversao, DeveloperStartAsksWhenTheVersionsDiffer)
{
    rq::estado().ModoDesenvolvimento = true;
    rq::estado().VersaoSistema = "6.0.31";
    versaoContas("6.0.30");
    roteiro.responde(caixa::No);
    int flag = 0;
    EXPECT_FALSE(contasConverte(flag));
    EXPECT_EQ(flag, 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("A versão do sistema ( 6.0.31 ) é diferente da versão do banco de dados ( 6.0.30 )"
                                        "\r\n\r\nDeseja continuar?"));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::SimNaoPadraoNao);
    EXPECT_TRUE(chamados.isEmpty());

    roteiro.responde(caixa::Yes);
    flag = 0;
    EXPECT_TRUE(contasConverte(flag));
    EXPECT_EQ(blocosExecutados(), QStringList({"6.0.30 <=", "6.0.31 <=", kNosso}));

    rq::estado().ModoDesenvolvimento = false;
    roteiro.limpa();
    versaoContas("6.0.30");
    EXPECT_TRUE(contasConverte(flag));
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Conversao, RequestStartVersionGivesTheBlocksRun)
{
    const QStringList de6015{"6.0.15 <=", "6.0.16 <=", "6.0.18 <=", "6.0.19 <=", "6.0.21 <=", "6.0.25 <=",
                             "6.0.26 <=", "6.0.27 <=", "6.0.28 <=", "6.0.29 <=", "6.0.30 <=", "6.0.31 <="};
    const QStringList de6000 = QStringList{"6.0.12 <", "6.0.13 <", "6.0.14 <"} + de6015;
    struct Caso {
        const char *versao;
        bool visao; // vwOSemAberto there
        QStringList inicio;
        int total;
    };
    const Caso casos[] = {
        {"2.9.7", true, {"2.9.10 <", "2.9.13 <", "2.9.15 <"}, 42},
        {"2.9.8", true, {"2.9.13 <", "2.9.15 <"}, 41},
        {"2.9.10", true, {"2.9.13 <", "2.9.15 <"}, 41},
        {"5.0.03", true, QStringList{"5.0.04 <", "5.0.05 <", "5.0.06 <", "6.0.00 <"} + de6000, 20},
        {"5.0.03", false, QStringList{"5.0.04 <", "5.0.05 <", "5.0.06 <", "5.0.03 ==", "6.0.00 <"} + de6000, 21},
        {"5.0.06", true, QStringList{"5.0.06 ==", "6.0.00 <"} + de6000, 18},
        {"6.0.00", true, QStringList{"6.0.00 =="} + de6000, 17},
        {"6.0.13", true, QStringList{"6.0.14 <"} + de6015, 14},
        {"6.0.30", true, {"6.0.30 <=", "6.0.31 <=", kNosso}, 3},
        {"6.0.31", true, {"6.0.31 <=", kNosso}, 2},
        {"6.0.32", true, {kNosso}, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.versao) + (c.visao ? "" : " without the view"));
        if (!c.visao) {
            req().exec("DROP VIEW vwOSemAberto");
            // Its step makes it again, from the model's text.
            registraEtapa("req5002_CriaView_vwOSemAberto", [this](int &, int, const QString &) {
                chamados << "req5002_CriaView_vwOSemAberto";
                Contexto ctx{req(), nullptr, "REQUERIM", true};
                criaVisao(schema::Banco::Requerim, "vwOSemAberto")->executa(ctx);
            });
        }
        comoEm(1, c.versao);
        versaoReq(c.versao);
        int flag = 0;
        EXPECT_TRUE(reqConverte(flag));
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(blocosExecutados().mid(0, c.inicio.size()), c.inicio);
        EXPECT_EQ(blocosExecutados().size(), c.total);
        EXPECT_EQ(versaoReq(), QString(numeroConversao(c.versao) > 6031 ? c.versao : "6.0.31"));
    }
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

TEST_F(Conversao, Request6014WritesNoVersionSoAStopAfterItLeaves6013)
{
    versaoReq("6.0.13");
    falha("req6015_AlteraCampos_Complemento");
    int flag = 0;
    EXPECT_FALSE(reqConverte(flag));
    EXPECT_EQ(blocosExecutados(), QStringList({"6.0.14 <", "6.0.15 <="}));
    EXPECT_EQ(versaoReq(), "6.0.13");
    EXPECT_EQ(vezes("req6014_AjustaOrcamento_cod_tipo_ligacao"), 1);
}

TEST_F(Conversao, RequestSideSwitchesGoToTheAccountsSettingsOnce)
{
    const QString req = "SysKVTRequerimento";
    versaoReq("6.0.00");
    int flag = 0;
    ASSERT_TRUE(reqConverte(flag));
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE_INDEX", 11), "S");
    EXPECT_EQ(contasLe(req, "CONTROLE", 15), "SIM");
    EXPECT_EQ(contasLe(req, "CONTROLE", 16), u8("NÃO"));
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE_INDEX", 9), "S");
    EXPECT_EQ(vezes("req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2"), 1);

    // Present rows are left as they are; a blank trigger flag runs the step again.
    contasGrava(req, "CONTROLE", 15, u8("NÃO"));
    contasGrava("SysKVTContas", "CONTROLE_INDEX", 9, " ");
    versaoReq("6.0.00");
    chamados.clear();
    ASSERT_TRUE(reqConverte(flag));
    EXPECT_EQ(contasLe(req, "CONTROLE", 15), u8("NÃO"));
    EXPECT_EQ(contasLe("SysKVTContas", "CONTROLE_INDEX", 9), "S");
    EXPECT_EQ(vezes("req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2"), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'CONTROLE_INDEX' AND Indice = 11").toInt(), 1);

    chamados.clear();
    versaoReq("6.0.00");
    ASSERT_TRUE(reqConverte(flag));
    EXPECT_EQ(vezes("req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2"), 0);
}

TEST_F(Conversao, TheEntryRunsAccountsThenRequestsAndFailsWithEither)
{
    versaoContas("6.0.31");
    versaoReq("6.0.31");
    EXPECT_EQ(ConverteBancos(), 0);
    contas().open();
    req().open();
    EXPECT_EQ(blocosExecutados(), QStringList({"6.0.31 <=", kNosso}));
    EXPECT_EQ(vezes("cc6031_CriaTabelas_CNJ"), 1);
    EXPECT_EQ(vezes("req6031_CriaTabela_LogTransfDados"), 1);

    chamados.clear();
    falha("cc6031_CriaTabelas_CNJ");
    EXPECT_NE(ConverteBancos(), 0);
    contas().open();
    EXPECT_EQ(vezes("req6031_CriaTabela_LogTransfDados"), 0);
}

TEST_F(Conversao, AFailedValidationKeepsTheBlockDatesTheLogAndSaysSo)
{
    versaoContas("2.9.40");
    // The check of 3.0.00 wants both work tables its first step makes.
    registraEtapa("cc3000_CriaTabelas_TEMPORARIO3_4", [this](int &, int, const QString &) {
        chamados << "cc3000_CriaTabelas_TEMPORARIO3_4";
        rq::estado().Conexao_Contas->exec("DROP TABLE TEMPORARIO3");
    });
    // Names the run could take already in use: none is overwritten.
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList existentes;
    for (int s = 0; s < 3; ++s) {
        existentes << QDir(dir.path()).filePath("LOG_CONVERSAO_" + agora.addSecs(s).toString("yyyyMMdd_HHmmss") + ".log");
        QFile f(existentes.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    int flag = 0;
    EXPECT_FALSE(contasConverte(flag));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(versaoContas(), "3.0.00");
    EXPECT_FALSE(contas().tableExists("TEMPORARIO3"));
    EXPECT_EQ(vezes("cc3000_CriaTabelas_TEMPORARIO3_4"), 1);
    EXPECT_EQ(vezes("cc3000_AjustaMenus"), 1);
    EXPECT_EQ(vezes("cc3100_AjustaMenus"), 0);
    EXPECT_EQ(vezes("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"), 0);
    EXPECT_EQ(contasLe("SysKVTContas", "RELEASE_SYS", 1), "");

    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("CONVERSAO_LOG.TMP")));
    const QStringList logs = QDir(dir.path()).entryList({"LOG_CONVERSAO_*.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(logs.size(), 4) << logs.join(' ').toStdString();
    QString novo;
    for (const QString &l : logs) {
        QFile f(QDir(dir.path()).filePath(l));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (f.readAll() != "antigo")
            novo = f.fileName();
    }
    ASSERT_FALSE(novo.isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(LOG_CONVERSAO_\d{8}_\d{6}(_\d+)?\.log$)").match(novo).hasMatch()) << novo.toStdString();
    ASSERT_GE(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto,
              u8("ATENÇÃO!!!\r\nFoi encontrato algumas inconsistências na conversão de algumas tabelas e a função de "
                 "conversão foi abortada.\r\nVerifique o arquivo: ") + QDir::toNativeSeparators(novo));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Dados");
}

namespace {

// Stops a run at the first statement the connection of its database (0
// accounts, 1 requests) sends after the commit of the block labelled
// `bloco`: what a run killed there leaves.
class ParaAposCommit : public db::Observer {
public:
    ParaAposCommit(QString bloco, int tipo) : bloco_(std::move(bloco)), tipo_(tipo) { db::setObserver(this); }
    ~ParaAposCommit() override { db::setObserver(nullptr); }
    void before(db::Connection &c, const QString &sql) override
    {
        const rq::Estado &e = rq::estado();
        if (parou || &c != (tipo_ == 0 ? e.Conexao_Contas : e.Conexao_Requerimento).get())
            return;
        if (armada_) {
            parou = true;
            throw std::runtime_error("parada depois do commit");
        }
        // The block's own transaction is the first one it commits.
        armada_ = c.transactionDepth() == 1 && sql.trimmed().endsWith("COMMIT", Qt::CaseInsensitive) &&
                  !blocosExecutados().isEmpty() && blocosExecutados().last() == bloco_;
    }
    void after(db::Connection &) override {}
    void waiting(db::Connection &) override {}
    bool parou = false;

private:
    QString bloco_;
    int tipo_;
    bool armada_ = false;
};

} // namespace

// The work of blocks 5.0.06 and 6.0.19 on data (the readings' consumptions,
// the customers' meters missing from the register) is not lost when a run
// dies right after the block's commit: the next run ends where one never
// stopped would.
TEST_F(Conversao, AStopRightAfterABlocksCommitIsFinishedByTheNextRun)
{
    for (const char *n : {"cc5006_AtualizaTabela_Leituras", "cc6019_IncluiHidrometrosNaoCadastrados"})
        removeEtapa(n); // the program's own
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech) VALUES (1, '201912')");
    contas().exec("INSERT INTO USUARIO (cod_ligacao, hidrometro) VALUES (1, 'A12K345')");
    contas().exec("INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, "
                  "Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) VALUES (1, '201911', 1, ?, 0, 0, 0, 0, 0, '', 0)",
                  {QDateTime(QDate(2019, 11, 5), QTime(0, 0))});
    contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, tipo_conta, Vol_faturado, Vol_real) "
                  "VALUES (1, '201911', 1, 0, 15, 14)");
    const auto desde505 = [this] {
        comoEm(0, "5.0.05");
        versaoContas("5.0.05");
        contas().exec("DELETE FROM HIDROMETRO");
        contas().exec("UPDATE LEITURAS SET Consumo_faturado = 0, Consumo_medido = 0");
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_INDEX' AND Indice = 20");
    };
    const auto dados = [this] {
        QStringList out{versaoContas(), contasLe("SysKVTContas", "CONTROLE_INDEX", 20)};
        for (const QString &q : {QString("SELECT Hidrometro, Vazao, Diametro, QtdeDigitos FROM HIDROMETRO ORDER BY Hidrometro"),
                                 QString("SELECT Cod_ligacao, Consumo_faturado, Consumo_medido FROM LEITURAS ORDER BY Cod_ligacao")})
            for (const db::Row &r : contas().query(q)) {
                QStringList v;
                for (int i = 0; i < r.size(); ++i)
                    v << r.textAt(i);
                out << v.join('|');
            }
        return out.join('\n').toStdString();
    };
    desde505();
    int flag = 0;
    ASSERT_TRUE(contasConverte(flag));
    const std::string inteira = dados();
    EXPECT_EQ(inteira, "6.0.31\nS\nA12K345|03|1/2|4\n1|15|14");

    for (const char *bloco : {"5.0.06 <", "6.0.19 <"}) {
        SCOPED_TRACE(bloco);
        desde505();
        roteiro.limpa();
        {
            ParaAposCommit parada(bloco, 0);
            flag = 0;
            EXPECT_FALSE(contasConverte(flag));
            EXPECT_TRUE(parada.parou);
        }
        EXPECT_EQ(flag, 2);
        flag = 0;
        EXPECT_TRUE(contasConverte(flag));
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(dados(), inteira);
    }
}

// The request side: the collector table's column types of 5.0.03.
TEST_F(Conversao, AStopRightAfterTheCommitOfRequestBlock5003IsFinishedByTheNextRun)
{
    removeEtapa("req5003_AlteraCampos_OS_COLETOR_OS");
    const schema::Coluna numOs = *modelo(1, "OS_COLETOR_OS").coluna("num_os");
    const auto desde502 = [&] {
        comoEm(1, "5.0.02");
        versaoReq("5.0.02");
        req().exec("DELETE FROM OS_COLETOR_OS");
        if (coluna(1, "OS_COLETOR_OS", "num_os")->tipoModelo->kind != schema::Kind::VarChar) {
            schema::Coluna texto = numOs;
            texto.tipo = schema::VarChar(10);
            Contexto x = contexto(1);
            alteraColuna("OS_COLETOR_OS", texto, numOs)->executa(x);
        }
        req().exec("INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os) VALUES (1, '202001', '12', 2020)");
    };
    const auto dados = [&] {
        return (versaoReq() + "|" + coluna(1, "OS_COLETOR_OS", "num_os")->tipo + "|" +
                req().scalar("SELECT num_os FROM OS_COLETOR_OS").toString())
            .toStdString();
    };
    desde502();
    int flag = 0;
    ASSERT_TRUE(reqConverte(flag));
    const std::string inteira = dados();
    EXPECT_EQ(coluna(1, "OS_COLETOR_OS", "num_os")->tipoModelo->kind, schema::Kind::Int);

    desde502();
    {
        ParaAposCommit parada("5.0.03 <", 1);
        flag = 0;
        EXPECT_FALSE(reqConverte(flag));
        EXPECT_TRUE(parada.parou);
    }
    flag = 0;
    EXPECT_TRUE(reqConverte(flag));
    EXPECT_EQ(dados(), inteira);
}

// The version says the block ran, so a check that failed after its commit
// is kept: the next run checks it again before any block and stops while it
// still fails, rather than passing over it to the end.
TEST_F(Conversao, ACheckThatFailedAfterItsBlockIsCheckedAgainByTheNextRun)
{
    struct Inconsistente {
        Inconsistente() { teste::defineInconsistencia(0, 3000); }
        ~Inconsistente() { teste::defineInconsistencia(0, 0); }
    };
    versaoContas("2.9.40");
    int flag = 0;
    {
        Inconsistente i;
        EXPECT_FALSE(contasConverte(flag));
        EXPECT_EQ(versaoContas(), "3.0.00");
        chamados.clear();
        roteiro.limpa();
        flag = 0;
        EXPECT_FALSE(contasConverte(flag));
        EXPECT_EQ(flag, 1);
        EXPECT_TRUE(chamados.isEmpty()) << chamados.join(' ').toStdString();
        EXPECT_EQ(versaoContas(), "3.0.00");
        EXPECT_TRUE(roteiro.ultima().texto.contains(u8("inconsistências"))) << roteiro.ultima().texto.toStdString();
    }
    // Mended: the check passes and the run goes on from the block after it.
    flag = 0;
    EXPECT_TRUE(contasConverte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(vezes("cc3000_AjustaMenus"), 0);
    EXPECT_EQ(vezes("cc3100_AjustaMenus"), 1);
    flag = 0;
    chamados.clear();
    EXPECT_TRUE(contasConverte(flag));
    EXPECT_EQ(vezes("cc3100_AjustaMenus"), 0);
}

// The write-off date update's reads of one payment date's guides and the
// lock and update of their billing lines: a database upgraded before the
// guides' date index and the lines' month index gets them from our own last
// block, and over years of guides paid on other dates each statement,
// written as the update writes it, goes by the date's index or (the lines'
// on PostgreSQL, which would hash the guides against every line) by the
// lines' month's, never along either table.
TEST_F(Conversao, TheWriteOffUpdatesReadsGoByTheDatesGuidesNotAlongTheYearsOfPaidOnes)
{
    const char *indice = "espelho_conta_pagto", *linhasDoMes = "faturamento_ref_num";
    ASSERT_TRUE(reqConverteSemIndice({indice, linhasDoMes}));
    ASSERT_TRUE(req().indexExists("FATURAMENTO", linhasDoMes));
    const bool lite = req().backend() == db::Backend::SQLite;
    // 3,000 guides of earlier years, ten on each of 300 days, each with a
    // paid line; five on the date itself.
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) ";
    const QString dia = req().dialect().addDays(req().dialect().dateLiteral("?"), "i % 300");
    req().exec(serie + "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, situacao, dt_pagto, "
                       "cod_banco, cod_agencia, lote) SELECT i, '202012', 5, 1, 'B', " + dia + ", 1, 1, 1 FROM n",
               {QString("2020-01-02 00:00:00")});
    req().exec(serie + "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, tipo, indice, "
                       "situacao, valor) SELECT i, '202012', 1, 5, 1, 'B', 1 FROM n");
    const QVariant hoje = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    for (int n = 1; n <= 5; ++n) {
        req().exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, situacao, dt_pagto, "
                   "cod_banco, cod_agencia, lote) VALUES (?, '202403', 5, 1, 'D', ?, 1, 1, 2)",
                   {n, hoje});
        req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, tipo, indice, situacao, "
                   "valor) VALUES (?, '202403', 1, 5, 1, '1', 1)",
                   {n});
    }
    req().exec(lite ? "ANALYZE" : "ANALYZE espelho_conta");
    if (!lite)
        req().exec("ANALYZE faturamento");
    const QString lotes = "g.dt_pagto = ? AND ((g.cod_banco = ? AND g.cod_agencia = ? AND g.lote = ?))";
    const QString chave = " AND f.num_requerimento = g.num_requerimento AND f.data_ref_requerimento = "
                          "g.data_ref_requerimento AND f.tipo = g.tipo AND f.indice = g.indice";
    const db::Binds binds{hoje, 1, 1, 2}, linhas{hoje, 1, 1, 2, QString("202403")};
    const struct {
        QString sql;
        db::Binds binds;
        bool mes;
    } casos[] = {
        {"SELECT cod_banco, cod_agencia, lote, COUNT(num_requerimento) AS qtde, ROUND(SUM(valor), 4) AS valor FROM "
         "espelho_conta g WHERE g.dt_pagto = ? GROUP BY cod_banco, cod_agencia, lote",
         {hoje}, false},
        {"SELECT COUNT(*), MIN(g.data_ref_requerimento) FROM espelho_conta g WHERE g.situacao = 'D' AND " + lotes, binds,
         false},
        {"SELECT COUNT(*), MIN(data_ref_requerimento) FROM espelho_conta g WHERE situacao = 'D' AND dt_pagto = ?", {hoje},
         false},
        {"UPDATE faturamento AS f SET situacao = CASE f.situacao WHEN '1' THEN 'B' WHEN 'I' THEN 'X' ELSE 'b' END FROM "
         "espelho_conta g WHERE f.situacao IN ('1', 'I', '2') AND g.situacao = 'D' AND " + lotes +
             " AND f.data_ref_requerimento >= ?" + chave,
         linhas, true},
    };
    for (const auto &k : casos) {
        const QString plano = rqtest::planoDe(req(), k.sql, k.binds, rqtest::LeituraInteira::Livre);
        EXPECT_TRUE(plano.contains(k.mes && !lite ? linhasDoMes : indice)) << plano.toStdString();
        for (const char *inteira : {"SCAN g", "SCAN f", "Seq Scan"})
            EXPECT_FALSE(plano.contains(inteira)) << plano.toStdString();
    }
    // The lines' lock, PostgreSQL's alone (SQLite's write transaction holds
    // the file already).
    if (!lite) {
        const QString plano = rqtest::planoDe(
            req(), "SELECT 1 FROM faturamento f WHERE f.situacao IN ('1', 'I', '2') AND f.data_ref_requerimento >= ? AND "
                   "EXISTS (SELECT 1 FROM espelho_conta g WHERE g.situacao = 'D' AND g.dt_pagto = ?" + chave + ") FOR UPDATE",
            {QString("202403"), hoje}, rqtest::LeituraInteira::Livre);
        EXPECT_TRUE(plano.contains(linhasDoMes)) << plano.toStdString();
        EXPECT_FALSE(plano.contains("Seq Scan")) << plano.toStdString();
    }
    // The update pays the date's lines alone.
    req().exec(casos[3].sql, linhas);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Faturamento WHERE situacao = 'B' AND data_ref_requerimento = '202403'").toInt(), 5);
}

// The update's check that every guide of the locked batches has its
// request, on statistics taken before the date's guides were written off
// (they see the written-off ones of one other date awaiting its update, so
// the planner expects a few of the date's): the check reads the date's
// guides by their date's index, never along the years of paid guides.
TEST_F(Conversao, TheWriteOffUpdatesRequestCheckGoesByTheDateOnStatisticsFromBeforeItsWriteOff)
{
    const bool lite = req().backend() == db::Backend::SQLite;
    // Years of paid guides; as many of the day before awaiting their update
    // as the date's, which were paid when the statistics were taken. Issued
    // in turn, so the date's lie on every page, as a day's payments bring in
    // guides issued over the months before.
    const QVariant hoje = QDateTime(QDate(2024, 3, 15), QTime(0, 0)), antes = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3600) ";
    const QString ref = "CASE i % 9 WHEN 0 THEN '202403' WHEN 1 THEN '202402' ELSE '202012' END";
    req().exec(serie + "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, situacao, "
                       "dt_pagto, cod_banco, cod_agencia, lote) SELECT i, " + ref + ", 5, 1, CASE i % 9 WHEN 1 THEN 'D' "
                       "ELSE 'B' END, CASE i % 9 WHEN 0 THEN " + req().dialect().dateLiteral("?") + " WHEN 1 THEN " +
                   req().dialect().dateLiteral("?") + " ELSE " +
                   req().dialect().addDays(req().dialect().dateLiteral("?"), "i % 300") + " END, 1, 1, 1 + i % 5 FROM n",
               {hoje, antes, QString("2020-01-02 00:00:00")});
    req().exec(serie + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                       "tipo_requerimento, situacao, cod_ligacao) SELECT i, " + ref + ", 1, 1, CASE WHEN i % 9 < 2 "
                       "THEN 1 ELSE 4 END, i FROM n");
    req().exec(lite ? "ANALYZE" : "ANALYZE espelho_conta");
    if (!lite)
        req().exec("ANALYZE requerimento");
    req().exec("UPDATE espelho_conta SET situacao = 'D' WHERE dt_pagto = ?", {hoje});
    const QString lotesDoDia = "g.dt_pagto = ? AND ((g.cod_banco = ? AND g.cod_agencia = ? AND g.lote = ?) OR "
                               "(g.cod_banco = ? AND g.cod_agencia = ? AND g.lote = ?) OR (g.cod_banco = ? AND "
                               "g.cod_agencia = ? AND g.lote = ?) OR (g.cod_banco = ? AND g.cod_agencia = ? AND "
                               "g.lote = ?) OR (g.cod_banco = ? AND g.cod_agencia = ? AND g.lote = ?))";
    const QString sql = "SELECT COUNT(*) FROM espelho_conta g WHERE g.situacao = 'D' AND " + lotesDoDia +
                        " AND NOT EXISTS (SELECT 1 FROM Requerimento r WHERE r.data_ref_requerimento >= ? AND "
                        "r.num_requerimento = g.num_requerimento AND r.data_ref_requerimento = g.data_ref_requerimento)";
    db::Binds binds{hoje};
    for (int lote = 0; lote < 5; ++lote)
        binds << 1 << 1 << lote;
    binds << QString("202403");
    const QString plano = rqtest::planoDe(req(), sql, binds, rqtest::LeituraInteira::Livre);
    EXPECT_TRUE(plano.contains("espelho_conta_pagto")) << plano.toStdString();
    EXPECT_FALSE(plano.contains(QRegularExpression("SCAN g|Seq Scan on espelho_conta"))) << plano.toStdString();
    EXPECT_EQ(req().query(sql, binds).front().integerAt(0), 0);
}

// Years of requests of type `tipo` transferred with their connections
// (a connection-request type registered), and this month's 7 and 3 at
// `estado` (state, connection, mark), analysed.
namespace {
void anosDeTransferidos(db::Connection &c, int tipo, const char *estado)
{
    c.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, Descricao, tipo) VALUES (1, 'LIGACAO', 1)");
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) ";
    const QString colunas = "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                            "tipo_requerimento, situacao, cod_ligacao, ArqGeradoContasConsumo) ";
    c.exec(serie + colunas + "SELECT i, '202012', 1, ?, 5, i, 'S' FROM n", {tipo});
    for (int n : {7, 3})
        c.exec(colunas + "VALUES (?, '202403', 1, ?, " + estado + ")", {n, tipo});
    c.exec(c.backend() == db::Backend::SQLite ? "ANALYZE" : "ANALYZE Requerimento");
}
} // namespace

// A transfer run's closing check of the connection requests it left
// without a code: a database upgraded before its index gets it from our own
// last block, and over years of requests transferred with their codes the
// check goes by that index, in its order, never along the requests.
TEST_F(Conversao, TheTransfersDivergenceCheckGoesByItsIndexNotAlongTheYearsOfRequests)
{
    const char *indice = "requerimento_transferido_sem_ligacao";
    ASSERT_TRUE(reqConverteSemIndice({indice}));
    anosDeTransferidos(req(), 1, "5, 0, 'S'");
    const db::Read l = rq::transf::LeituraDivergenciasTransf("Requerimento", "Tipo_requerimento");
    const QString plano = rqtest::planoDe(req(), l.sql, l.binds, rqtest::LeituraInteira::Livre);
    EXPECT_TRUE(plano.contains(indice)) << plano.toStdString();
    EXPECT_FALSE(plano.contains(QRegularExpression(R"(SCAN r(?! USING INDEX requerimento_transferido)|Seq Scan on )"
                                                   R"(requerimento|TEMP B-TREE|Sort)")))
        << plano.toStdString();
    QStringList achados;
    for (const db::Row &r : req().query(l.sql, l.binds))
        achados << QString::number(r.integer("Num_requerimento"));
    EXPECT_EQ(achados, QStringList({"3", "7"}));
}

// The transfer screen's "Geral" click, with or without its box, over years
// of transferred requests: a database upgraded before its index gets it
// from our own last block, and the selection goes by it, in its order.
TEST_F(Conversao, TheTransferScreensSelectionGoesByItsIndexNotAlongTheYearsOfRequests)
{
    const char *indice = "requerimento_a_transferir";
    ASSERT_TRUE(reqConverteSemIndice({indice}));
    anosDeTransferidos(req(), 2, "4, 0, 'N'");
    for (bool semLigacao : {false, true}) {
        SCOPED_TRACE(semLigacao);
        const QString sql = rq::transf::SelecaoGeralTransf(semLigacao);
        const QString plano = rqtest::planoDe(req(), sql, {}, rqtest::LeituraInteira::Livre);
        EXPECT_TRUE(plano.contains(indice)) << plano.toStdString();
        EXPECT_FALSE(plano.contains(QRegularExpression(R"(SCAN Requerimento(?! USING INDEX requerimento_a_transferir)|)"
                                                       R"(Seq Scan on requerimento|TEMP B-TREE|Sort)")))
            << plano.toStdString();
        QStringList achados;
        for (const db::Row &r : req().query(sql))
            achados << QString::number(r.integer("Num_requerimento"));
        EXPECT_EQ(achados, QStringList({"3", "7"}));
    }
}

// A database a later program has upgraded is refused by the entry, named
// with both versions, before either database is converted.
TEST_F(Conversao, TheEntryRefusesADatabaseNewerThanTheProgram)
{
    for (int lado : {0, 1}) {
        SCOPED_TRACE(lado);
        versaoContas(lado == 0 ? "9.9.99" : "6.0.30");
        versaoReq(lado == 1 ? " 6.0.32 " : "6.0.30");
        roteiro.limpa();
        chamados.clear();
        EXPECT_EQ(ConverteBancos(), ConversaoRecusada);
        EXPECT_TRUE(chamados.isEmpty());
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().texto,
                  u8(lado == 0 ? "O banco de dados 'CONTAS' está com a versão 9.9.99, posterior à versão deste programa (6.0.31).\r"
                                 "Atualize o programa antes de converter este banco de dados."
                               : "O banco de dados 'REQUERIM' está com a versão 6.0.32, posterior à versão deste programa (6.0.31).\r"
                                 "Atualize o programa antes de converter este banco de dados."));
        EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
        EXPECT_EQ(versaoContas(), lado == 0 ? "9.9.99" : "6.0.30");
    }
}

// The request side's own last block makes the search indexes a fresh
// installation has, on a database upgraded from before them.
TEST_F(Conversao, RequestOwnBlockMakesTheSearchIndexesAFreshInstallationHas)
{
    removeEtapa("rq0004_CriaIndicesBuscaReq"); // the program's own
    const QPair<QString, QString> indices[] = {{"Requerimento", "requerimento_nome_requerente_dobrado"},
                                               {"OS", "os_num_hidrometro_dobrado"},
                                               {"Pedido_Ligacao", "pedido_ligacao_hidrometro_dobrado"},
                                               {"Protocolo", "protocolo_remetente_dobrado"},
                                               {"Requerimento", "requerimento_em_aberto"},
                                               {"OS_SUPERVISAO", "os_supervisao_os"},
                                               {"OS", "os_lote_coletor"},
                                               {"OS_COLETOR_OS", "os_coletor_os_aberto"},
                                               {"OS_COLETOR_OS", "os_coletor_os_os"},
                                               {"OS", "os_emissao"},
                                               {"OS", "os_termino"},
                                               {"Requerimento", "requerimento_transferido_sem_ligacao"},
                                               {"Requerimento", "requerimento_a_emitir"},
                                               {"Requerimento", "requerimento_a_transferir"},
                                               {"Orcamento", "orcamento_ref_num"},
                                               {"OS", "os_ref_num"},
                                               {"espelho_conta", "espelho_conta_ref_num"},
                                               {"espelho_conta", "espelho_conta_pagto"},
                                               {"Pedido_LigacaoDadosAdic03", "pedido_ligacaodadosadic03_requerimento"},
                                               {"espelho_conta", "espelho_conta_req_nao_baixada"},
                                               {"FATURAMENTO", "faturamento_ref_num"}};
    for (const auto &[tabela, indice] : indices) {
        ASSERT_TRUE(req().indexExists(tabela, indice)) << indice.toStdString();
        req().exec("DROP INDEX " + indice);
    }
    versaoReq("6.0.31");
    int flag = 0;
    ASSERT_TRUE(reqConverte(flag));
    EXPECT_EQ(blocosExecutados(), QStringList({"6.0.31 <=", kNosso}));
    for (const auto &[tabela, indice] : indices)
        EXPECT_TRUE(req().indexExists(tabela, indice)) << indice.toStdString();
}

// The write-off's reads that the keys do not serve (the open source rows
// its rebuild starts from, one index a kind of source; a batch's rows in
// its file's order; the batch's requests): a pair upgraded before their
// indexes gets them from both sides' own last blocks, and each read,
// written as the writers write it, goes by them.
TEST_F(Conversao, TheWriteOffsReadsGetTheirIndexesAndGoByThem)
{
    removeEtapa("rq0001_CriaIndicesBusca"); // the program's own
    removeEtapa("rq0004_CriaIndicesBuscaReq");
    const QPair<QString, QString> contasIdx[] = {{"ESPELHO_CONTA", "espelho_conta_nao_baixada"},
                                                 {"ContaArraste", "contaarraste_nao_baixada"},
                                                 {"DA_ESPELHO_CONTA", "da_espelho_conta_nao_baixada"},
                                                 {"GuiasComRegistro", "guiascomregistro_lote"}};
    for (const auto &[tabela, indice] : contasIdx)
        contas().exec("DROP INDEX " + indice);
    req().exec("DROP INDEX espelho_conta_req_nao_baixada");
    versaoContas("6.0.31");
    versaoReq("6.0.31");
    int flag = 0;
    ASSERT_TRUE(contasConverte(flag));
    ASSERT_TRUE(reqConverte(flag));
    for (const auto &[tabela, indice] : contasIdx)
        EXPECT_TRUE(contas().indexExists(tabela, indice)) << indice.toStdString();
    struct Caso {
        QString sql;
        QStringList indices;
    };
    const Caso casos[] = {
        {rq::banco::EnviadasEmAberto(contas()),
         {"espelho_conta_nao_baixada", "contaarraste_nao_baixada", "da_espelho_conta_nao_baixada",
          "espelho_conta_req_nao_baixada"}},
        {"SELECT Tipo, Indice, Num_guia, Data_ref, TipoEnvio, ValorGuia, DataEmissao, DataVencimento, GuiaCodBarras"
         " FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = ? ORDER BY Tipo NULLS FIRST, Indice NULLS FIRST,"
         " Num_guia NULLS FIRST, Data_ref NULLS FIRST, CodGuiasComRegistro",
         {"guiascomregistro_lote"}},
        {"SELECT r.nome_requerente FROM " + rq::tabReq(contas(), "requerimento") +
             " r WHERE (r.num_requerimento, r.data_ref_requerimento) IN (SELECT g.Num_guia, g.Data_ref FROM"
             " GuiasComRegistro g WHERE g.NumArqGuiasComRegistro = ? AND g.Tipo = 5)",
         {"guiascomregistro_lote"}},
    };
    for (const Caso &k : casos) {
        const QString plano = rqtest::planoDe(contas(), k.sql, k.sql.contains('?') ? db::Binds{7} : db::Binds{});
        for (const QString &indice : k.indices)
            EXPECT_TRUE(plano.contains(indice, Qt::CaseInsensitive)) << indice.toStdString() << ":\n" << plano.toStdString();
        // Every request of every year is not walked for one batch's.
        EXPECT_FALSE(plano.contains("SCAN r ")) << plano.toStdString();
    }
}
