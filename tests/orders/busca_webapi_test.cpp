// The web-API fetch of a batch's returned lines through the support program.

#include "coletor_teste.h"
#include "orders/collector/busca_webapi.h"
#include "suporte_teste.h"
#include "harness/textos.h"

namespace rqtest {
namespace {

class BuscaWebApiTeste : public ColetorTeste {
protected:
    void SetUp() override
    {
        ColetorTeste::SetUp();
        rq::Estado &e = rq::estado();
        e.NomeServidor = " SERVIDOR ";
        e.UsuarioBD = "sa";
        e.ConexaoConfiavel = "Yes";
        e.NomeBancodeDados_Contas = "CONTAS";
        e.NomeBancodeDados_Requerimento = "REQUERIM";
        suporte.instala(params);
        webApi(1, "https://api.exemplo/");
        webApi(4, "Tm9ydGhlcm5MaWdodHM=");
        webApi(5, "Qm9yZWFsaXNUaGVNZWFkb3dz");
        lote(12, "202407", 5, 0);
        lote(13, "202407", 6, 0);
    }
    void webApi(int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "WEBAPISERQUIA", indice, valor);
    }
    void token(const QString &valor)
    {
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'Token'");
        insere(contas(), "ControleTelas", {{"tela", "Token"}, {"sistema", "QUALQUER"}, {"indice", 1}, {"valor", valor}});
    }
    // A D10 line of work order `os` of 2024 with execution code `codigo`, and a D12 line of it.
    static QVector<SuporteFalso::Linha> linhasOS(qint64 lote, const QString &os, const QString &codigo)
    {
        return {{lote, "D10" + os + "2024" + "00001" + codigo + "RESTO"}, {lote, "D12" + os + "2024" + "DADOS"}};
    }
    QStringList situacoes(const QString &os)
    {
        QStringList s;
        for (const db::Row &r : contas().query("SELECT situacao FROM GET_WEBAPI_SERQUIA WHERE numOS = ? ORDER BY reg", {os}))
            s << r.text("situacao");
        return s;
    }
    SuporteFalso suporte;
};

TEST_F(BuscaWebApiTeste, TheCommandTheNewFetchAndTheVisitedOrders)
{
    token(QString(29, 'T'));
    suporte.busca(linhasOS(12, "000123", "01") + linhasOS(12, "000124", "00"));
    caixa::Roteiro r;
    EXPECT_TRUE(rq::coletor::buscaOSsNoWEBAPI("0012", "202407"));
    EXPECT_EQ(r.quantas(), 0);
    const QStringList ch = suporte.chamadas();
    ASSERT_EQ(ch.size(), 1);
    EXPECT_EQ(ch.front(), "SERVIDOR|1|sa||Yes|CONTAS|REQUERIM|1433|0000000001|3|"
                          "Tm9ydGhlcm5MaWdodHM=__https://api.exemplo/_07/2024/0012 _-1|bd=" +
                              QString(usaPostgres() ? "sim" : "nao") + "|webapi=Qm9yZWFsaXNUaGVNZWFkb3dz");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'Token'").toInt(), 0);
    // A visit (code other than "00") marks every line of its order.
    EXPECT_EQ(situacoes("000123"), QStringList({"1", "1"}));
    EXPECT_EQ(situacoes("000124"), QStringList({"0", "0"}));
    EXPECT_EQ(contas().scalar("SELECT MAX(CodBusca) FROM GET_WEBAPI_SERQUIA").toInt(), 1);

    // Nothing new: the same fetch number again gives False. A token of 30
    // characters stays; setting 2 goes as it is.
    token(QString(30, 'T'));
    webApi(2, "XYZ");
    EXPECT_FALSE(rq::coletor::buscaOSsNoWEBAPI("0012", "202407"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'Token'").toInt(), 1);
    ASSERT_EQ(suporte.chamadas().size(), 2);
    EXPECT_TRUE(suporte.chamadas().back().contains("_07/2024/0012 _XYZ|"));
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(BuscaWebApiTeste, FetchesOfOtherBatchesBeforeAndAfterOurs)
{
    // The latest fetch of all belonged to another batch before the call.
    suporte.busca(linhasOS(13, "000200", "01"));
    EXPECT_FALSE(rq::coletor::buscaOSsNoWEBAPI("0013", "202406")); // no such batch: nothing runs
    EXPECT_TRUE(suporte.chamadas().isEmpty());
    EXPECT_TRUE(rq::coletor::buscaOSsNoWEBAPI("0013", "202407"));
    suporte.busca(linhasOS(12, "000123", "02"));
    EXPECT_TRUE(rq::coletor::buscaOSsNoWEBAPI("0012", "202407"));
    EXPECT_EQ(situacoes("000123"), QStringList({"1", "1"}));

    // Another workstation's fetch of another batch lands right after ours.
    suporte.busca(linhasOS(12, "000125", "03"));
    suporte.busca(linhasOS(13, "000201", "01"), true);
    EXPECT_TRUE(rq::coletor::buscaOSsNoWEBAPI("0012", "202407"));
    EXPECT_EQ(situacoes("000125"), QStringList({"1", "1"}));
    EXPECT_EQ(situacoes("000201"), QStringList({"0", "0"}));
    EXPECT_EQ(contas().scalar("SELECT MAX(CodBusca) FROM GET_WEBAPI_SERQUIA").toInt(), 4);
}

TEST_F(BuscaWebApiTeste, AnEmptyBaseUrlStartsNothing)
{
    webApi(1, "");
    suporte.busca(linhasOS(12, "000123", "01"));
    caixa::Roteiro r;
    EXPECT_FALSE(rq::coletor::buscaOSsNoWEBAPI("0012", "202407"));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.textos().front(), u8("Url Base do WebApi não configurado! Verifique."));
    EXPECT_TRUE(suporte.chamadas().isEmpty());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GET_WEBAPI_SERQUIA").toInt(), 0);
}

} // namespace
} // namespace rqtest
