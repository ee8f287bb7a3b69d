// The request search's criteria and family filter, on the run's backend.

#include "cadastro.h"
#include "search/busca_requerimento.h"
#include "search/linhas.h"

using namespace rq::search;

class BuscaRequerimentos : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rqtest::CriaCadastro(contas(), req());
        c.contas = &contas();
        c.requerim = &req();
        c.tipoLoc = 9;
        c.concluidos = true;
    }
    // Request numbers of the lines, read at their position, in list order.
    static QList<int> Nums(const ResultadoRequerente &r, int inicio = 29)
    {
        QList<int> out;
        for (const QString &l : r.linhas)
            out << Pedaco(l, inicio, 6).toInt();
        return out;
    }
    ContextoRequerente c;
};

namespace {

using L = QList<int>;

} // namespace

TEST_F(BuscaRequerimentos, PorNumeroPedidoEOS)
{
    ResultadoRequerente r = BuscaRequerimento(c, "123012024");
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0], u8("JOSÉ REQUERENTE").leftJustified(25) + " - 000123012024-7");
    EXPECT_TRUE(r.exibir);
    EXPECT_EQ(Nums(BuscaRequerimento(c, " 000123012024 ")), L{123});
    EXPECT_TRUE(BuscaRequerimento(c, "12345").nadaEncontrado); // five digits give number 0
    for (const QString &t : {QString(""), QString("12a"), QString("1230120240000")})
        EXPECT_EQ(BuscaRequerimento(c, t).recusa, u8("Número do requerimento inválido. Verifique...!"));

    c.tipoLoc = 2; // another family: nothing listed, the hand-back still runs
    r = BuscaRequerimento(c, "123012024");
    EXPECT_TRUE(r.linhas.isEmpty());
    EXPECT_TRUE(r.exibir);
    EXPECT_FALSE(r.nadaEncontrado);

    c.tipoReservado = 40; // a request of the accounts side
    r = BuscaRequerimento(c, "126022024");
    EXPECT_TRUE(r.aviso.endsWith(u8("no histórico da LIGAÇÃO: 00005.")));
    EXPECT_TRUE(r.nadaEncontrado);
    EXPECT_FALSE(r.exibir);

    c.tipoLoc = 1;
    r = BuscaPedido(c, "772024");
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0].mid(25), " - 0000772024-5");
    EXPECT_TRUE(BuscaPedido(c, "1232024").nadaEncontrado);
    EXPECT_EQ(BuscaPedido(c, "x").recusa, u8("Número do pedido ligação inválido. Verifique...!"));

    c.tipoLoc = 2;
    r = BuscaOSRequerimento(c, "452024");
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0], u8("MARIA D'ÁVILA").leftJustified(25) + " - 0000452024");
    EXPECT_EQ(BuscaOSRequerimento(c, "").recusa, u8("Número de OS inválido. Verifique...!"));
}

TEST_F(BuscaRequerimentos, FamiliaEConcluidos)
{
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, "j")), (L{123, 125}));
    c.concluidos = false; // consultation without concluded and cancelled requests
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, "j")), L{123});
    c.tipoLoc = 2;
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, "j")), L{125});
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, u8("maria d'a"))), L{124});
    EXPECT_TRUE(BuscaNomeRequerente(c, "100%").nadaEncontrado);
    c.tipoLoc = 1;
    const ResultadoRequerente r = BuscaNomeRequerente(c, "jose");
    ASSERT_EQ(r.linhas.size(), 1);
    // A picked request line searches again by its first ten characters.
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, r.linhas[0])), L{123});
    EXPECT_EQ(BuscaNomeRequerente(c, " ").recusa, u8("É necessário indicar o nome do requerente. Verifique...!"));
}

TEST_F(BuscaRequerimentos, EnderecosMapaEHidrometro)
{
    ResultadoRequerente r = BuscaEnderecoRequerimento(c, "bras", true);
    EXPECT_EQ(Nums(r, 72), (L{124, 126}));
    for (const QString &l : r.linhas)
        EXPECT_EQ(l.size(), 85);
    EXPECT_EQ(Nums(BuscaEnderecoRequerimento(c, r.linhas[0], true), 72), (L{124, 126})); // picked line
    r = BuscaEnderecoRequerimento(c, u8("são"), true);
    EXPECT_EQ(Nums(r, 72), (L{123, 125}));
    EXPECT_EQ(Pedaco(r.linhas[1], 1, 39), u8("SÃO JOÃO, 20 FUNDOS DA CASA AMARELA").leftJustified(39)); // complement cut to 23
    EXPECT_TRUE(BuscaEnderecoRequerimento(c, "velha", true).nadaEncontrado); // street not active
    r = BuscaEnderecoRequerimento(c, "velha", false); // service streets of any situation
    EXPECT_FALSE(r.nadaEncontrado);
    EXPECT_TRUE(r.linhas.isEmpty());
    EXPECT_EQ(Nums(BuscaEnderecoRequerimento(c, "sao", false), 72), L{123});

    CamposMapa m;
    m.zona = "A";
    m.subQuadrante = "1";
    m.sequencia = "10";
    EXPECT_EQ(ChaveMapa("1", m), "A 01000000000010");
    EXPECT_EQ(Nums(BuscaMapa(c, ChaveMapa("1", m))), L{123});
    m.zona = "";
    m.subQuadrante = "";
    EXPECT_EQ(BuscaMapa(c, ChaveMapa("1", m)).recusa, u8("É necessário indicar o mapa cadastral. Verifique...!"));
    CamposMapa longo{"B", "2", "3", "4", "", "5", "c", "6", "99"};
    EXPECT_EQ(ChaveMapa("2", longo), "B 020304 05c0006");

    // Meter of a work order or connection order; newest reference first.
    r = BuscaHidrometroRequerimento(c, "A%%N00000");
    EXPECT_EQ(Nums(r, 52), (L{125, 123}));
    EXPECT_EQ(r.linhas[1].left(23), u8("LIGAÇÃO DE ÁGUA").leftJustified(20) + " | ");
    // A blank meter is refused, as the other tabs refuse a blank criterion.
    for (const QString &vazio : {QString(), QString("   ")})
        EXPECT_EQ(BuscaHidrometroRequerimento(c, vazio).recusa, u8("É necessário indicar o no. do hidrômetro. Verifique...!"));
    const QString invalido = u8("O texto informado contém caracteres inválidos. Verifique...!");
    EXPECT_EQ(BuscaHidrometroRequerimento(c, QString("A") + QChar(0) + "%").recusa, invalido);
    EXPECT_EQ(BuscaNomeRequerente(c, QString("J") + QChar(0xD800)).recusa, invalido);
    EXPECT_EQ(BuscaEnderecoRequerimento(c, QString(QChar(0)), true).recusa, invalido);
    c.tipoLoc = 1;
    EXPECT_EQ(Nums(BuscaHidrometroRequerimento(c, "a12n"), 52), L{123});

    c.tipoLoc = 9;
    c.restringe = true;
    c.municipios = {2};
    EXPECT_TRUE(BuscaRequerimento(c, "123012024").nadaEncontrado);
    EXPECT_EQ(Nums(BuscaNomeRequerente(c, "j")), L{125});
    EXPECT_EQ(Nums(BuscaEnderecoRequerimento(c, "s", true), 72), L{}); // SÃO JOÃO lies in municipality 1
}

// The name and address lists are capped as the customer search is, in one
// order on both backends (name or street, then the request), counting only
// requests of the caller's family.
TEST_F(BuscaRequerimentos, NameAndAddressListsAreCappedInOneOrder)
{
    for (int n = 0; n < 5; ++n)
        req().exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, nome_requerente, "
                   "situacao, cod_ligacao, tipo_requerimento, end_requerente, end_num_requerente, end_servico, "
                   "end_num_servico) VALUES (?, '202403', 1, ?, 1, 0, ?, 2, 9, 2, 9)",
                   {300 - n, n % 2 ? u8("JOSÉ REQUERENTE") : "JOSE REQUERENTE", n == 4 ? 10 : 20});
    c.limite = 3;
    ResultadoRequerente r = BuscaNomeRequerente(c, "jose r");
    EXPECT_TRUE(r.cortado);
    // JOSE before JOSÉ when folded alike; then reference and number.
    EXPECT_EQ(Nums(r), (L{296, 298, 300}));
    r = BuscaEnderecoRequerimento(c, "bras", true);
    EXPECT_TRUE(r.cortado);
    EXPECT_EQ(Nums(r, 72), (L{124, 126, 296}));
    c.tipoLoc = 2; // the family's rows fill the list: 296 is of another family
    r = BuscaEnderecoRequerimento(c, "bras", true);
    EXPECT_TRUE(r.cortado);
    EXPECT_EQ(Nums(r, 72), (L{124, 126, 297}));
    c.limite = 10;
    r = BuscaNomeRequerente(c, "jose r");
    EXPECT_FALSE(r.cortado);
    EXPECT_EQ(Nums(r), (L{298, 300, 297, 299}));
}
