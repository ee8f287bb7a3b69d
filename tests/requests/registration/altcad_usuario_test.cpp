// The integrated registration change's customer tab and its decisions
// around a save, on the databases alone: the values the load shows of a
// register row, the direct debit's place in the bank list, and the debtor
// who owns a new CPF.
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_cancela.h"
#include "requests/registration/altcad_usuario.h"
#include "requests/registration/carga_altcad.h"

using namespace rq;
using namespace rq::altcadinteg;
using namespace rqtest;

namespace {

class UsuarioAltCadInteg : public BancoTeste {
protected:
    UsuarioNaTela tela(const Campos &colunas)
    {
        contas().exec("DELETE FROM Usuario");
        Campos v{{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"situacao", "A"}};
        for (const auto &c : colunas)
            v.push_back(c);
        insereComBrancos(contas(), "Usuario", v);
        const std::optional<db::Row> r = LeUsuario(contas(), 7);
        EXPECT_TRUE(r.has_value());
        return r ? MontaUsuarioNaTela(*r) : UsuarioNaTela{};
    }
};

} // namespace

// What the register holds decides what the tab shows and which boxes the
// load leaves alone: numbers only when registered, economies only of the
// categories the connection has, a due day's month by its sign.
TEST_F(UsuarioAltCadInteg, ARegisterRowBecomesTheTabsTextsAndPreviousValues)
{
    const UsuarioNaTela t =
        tela({{"nome", " MARIA "}, {"num_imo", "12"}, {"num_corr", "N 3"}, {"compl_imo", " AP 2 "},
              {"economia_dom", 2}, {"tipo_dom", 1}, {"economia_pub", 1}, {"tipo_pub", 4}, {"vencimento", "10+"},
              {"nome_mae", "ana"}, {"tipo_cobranca", 3}, {"servico", 1}, {"diametro_hidr", "3/4'"},
              {"TipoEntregaConta", 2}, {"hidrometro", "A123 "}, {"area_construida", 80.5}});
    EXPECT_EQ(t.nome, "MARIA");
    EXPECT_EQ(t.numImo, "00012");
    EXPECT_EQ(t.numCorr, "00003");
    EXPECT_EQ(t.complImo, "AP 2");
    EXPECT_EQ(t.economias[0], "002");
    EXPECT_EQ(t.tiposEconomia[0], "001");
    EXPECT_TRUE(t.economias[1].isEmpty());
    EXPECT_EQ(t.economias[3], "001");
    EXPECT_EQ(t.economiasAnteriores, u8("DOM: 002-001, PÚB: 001-004"));
    EXPECT_EQ(t.vencimentoDia, "10");
    EXPECT_EQ(t.vencimentoRef, 2);
    EXPECT_EQ(t.nomeMae, "ANA");
    EXPECT_EQ(t.tipoCobranca, "03");
    EXPECT_EQ(t.servico, 0);
    EXPECT_EQ(t.diametroHidr, "3/4");
    EXPECT_EQ(t.tipoEntrega, 2);
    EXPECT_EQ(t.areaConstruida, "80,50");
    EXPECT_EQ(t.codLigacaoDv, "00007-4");
    EXPECT_EQ(t.hidrometro, "A123");
    EXPECT_EQ(t.hidrometroAnterior.trimmed(), "A123");

    const UsuarioNaTela vazio = tela({{"num_imo", "0"}, {"servico", 3}});
    EXPECT_TRUE(vazio.numImo.isEmpty());
    EXPECT_TRUE(vazio.numCorr.isEmpty());
    EXPECT_TRUE(vazio.economiasAnteriores.isEmpty());
    EXPECT_TRUE(vazio.vencimentoDia.isEmpty());
    EXPECT_EQ(vazio.servico, 2);
    EXPECT_EQ(vazio.tipoEntrega, -1);
}

TEST(EnderecoAnteriorAltCadInteg, ReadsTheDistrictStreetAndTownOfAListLine)
{
    // Street (20), code, district (23..27), town (34..53) as the lists show them.
    const QString linha = QString("RUA DAS FLORES").leftJustified(23, ' ') + "CENTR" + QString(6, ' ') + "CAMPINAS";
    EXPECT_EQ(EnderecoAnterior(linha, " 00012", "AP 2 "), "CENTR RUA DAS FLORES, 00012AP 2 - CAMPINAS");
    EXPECT_EQ(EnderecoAnterior(QString(), "", ""), " ,  - ");
}

// A cancelled debit names its reason; an active one its bank line, only
// when the bank is listed at all, and its account split off its digit.
TEST(DebitoAltCadInteg, TheDirectDebitRowChoosesItsLines)
{
    const QStringList bancos{"001 - 0010 BB", "001 - 0020 BB", "237 - 0005 BRADESCO"};
    const QStringList motivos{"PEDIDO DO CLIENTE ", "FALTA DE SALDO"};
    struct Caso {
        const char *nome;
        int situacao, banco, agencia;
        const char *conta, *motivo;
        int linhaMotivo, linhaBanco;
        const char *semDigito, *digito;
    };
    const Caso casos[] = {
        {"cancelled", 3, 1, 10, "12345", "FALTA DE SALDO", 1, -1, "", ""},
        {"active, listed", 1, 1, 20, "12345", "", -1, 1, "1234", "5"},
        {"active, other agency of a listed bank", 1, 237, 9, "778", "", -1, -1, "77", "8"},
        {"active, bank not listed", 1, 341, 1, "999", "", -1, -1, "", ""},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        const db::Row d({"Situacao", "Cod_banco", "Cod_agencia", "contacorrente", "Motivo_CancelaDCO"},
                        {k.situacao, k.banco, k.agencia, k.conta, k.motivo});
        const DebitoNaTela t = MontaDebitoNaTela(d, bancos, motivos);
        EXPECT_EQ(t.motivo, k.linhaMotivo);
        EXPECT_EQ(t.banco, k.linhaBanco);
        EXPECT_EQ(t.conta, k.semDigito);
        EXPECT_EQ(t.dvConta, k.digito);
    }
}

// The new CPF is asked about only when it is ticked, typed and other than
// the current one, and only when its owner owes.
TEST_F(UsuarioAltCadInteg, TheNewCpfsDebtorIsNamedOnlyForAChangedCpf)
{
    insereComBrancos(contas(), "Usuario",
                     {{"Cod_ligacao", 9}, {"dv_ligacao", 2}, {"Nome", "DEVEDOR "}, {"situacao", "A"},
                      {"doc_cic", "123.456.789-09"}});
    insereComBrancos(contas(), "ESPELHO_CONTA", {{"cod_ligacao", 9}, {"data_ref", "202401"}, {"situacao", "0"},
                                                 {"dt_prorrog", QDateTime(QDate(2024, 1, 5), QTime(0, 0))}});
    const QDate corte(2024, 3, 1);
    const QString dono = u8("O CPF informado pertence ao usuário DEVEDOR (00009-2) e possui débitos em atraso.");
    struct Caso {
        const char *nome;
        bool marcado;
        const char *atual, *novo;
        bool avisa;
    };
    const Caso casos[] = {
        {"changed to a debtor's", true, "111.111.111-11", "123.456.789-09", true},
        {"item not ticked", false, "111.111.111-11", "123.456.789-09", false},
        {"blank", true, "111.111.111-11", " ", false},
        {"zero", true, "111.111.111-11", "0", false},
        {"the same digits", true, "12345678909", "123.456.789-09", false},
        {"nobody's", true, "111.111.111-11", "999.999.999-99", false},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        const std::optional<QString> r = DonoDevedorDoCpf(contas(), k.marcado, k.atual, k.novo, corte);
        ASSERT_EQ(r.has_value(), k.avisa);
        if (r)
            EXPECT_EQ(*r, dono);
    }
}

// The additional-data grid's rows read from the register: each row its own
// field's value, a yes/no field its glyph, a blank one space; a field the
// register lacks, or named again, fills nothing, and what the catalogue
// answered once is not asked again.
TEST_F(UsuarioAltCadInteg, TheGridsFieldsReadTheirRowsOfTheRegister)
{
    contas().exec("DELETE FROM DadosAdicionaisUsuario");
    insere(contas(), "DadosAdicionaisUsuario",
           {{"cod_ligacao", 7}, {"finalidade_imo", "RESIDENCIAL"}, {"possui_fossa", "S"}, {"tipo_morador", ""}});
    const QVector<CampoDaGrade> campos{{0, "finalidade_imo", "Texto"},
                                       {1, "POSSUI_FOSSA", u8("Sim/Não")},
                                       {2, "campo_que_nao_existe", "Texto"},
                                       {3, "tipo_morador", "Texto"},
                                       {4, "Finalidade_Imo", "Texto"}};
    QHash<QString, bool> validas;
    QMap<int, CelulaDadoAdicional> lidas;
    for (const CelulaDaGrade &c : LeDadosAdicionaisDaGrade(contas(), 7, campos, validas))
        lidas.insert(c.linha, c.celula);
    ASSERT_EQ(lidas.keys(), (QList<int>{0, 1, 3}));
    EXPECT_EQ(lidas[0].texto, "RESIDENCIAL");
    EXPECT_FALSE(lidas[0].simNao);
    EXPECT_TRUE(lidas[1].simNao);
    EXPECT_EQ(lidas[1].texto, QString(altcad::kMarcado));
    EXPECT_EQ(lidas[3].texto, " ");
    EXPECT_FALSE(validas.value("CAMPO_QUE_NAO_EXISTE", true));
    EXPECT_TRUE(validas.value("FINALIDADE_IMO"));

    // A kept answer decides: the field is no longer read.
    validas["FINALIDADE_IMO"] = false;
    for (const CelulaDaGrade &c : LeDadosAdicionaisDaGrade(contas(), 7, campos, validas))
        EXPECT_NE(c.linha, 0);
    EXPECT_TRUE(LeDadosAdicionaisDaGrade(contas(), 8, campos, validas).isEmpty());
}
