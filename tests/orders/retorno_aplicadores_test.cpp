// The appliers of a return's record lines, each in the file and the web
// variant, on the closing window's model and a small return.

#include "baixa_teste.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/critica.h"
#include "support/textos.h"

using namespace rqtest;

namespace {

const QString kChave = "00001220243";

QString linhaRet(const QString &tipo, const QString &chave, const QString &resto)
{
    return tipo + chave.leftJustified(15, ' ') + resto;
}

class AplicadoresRetorno : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        basico();
        os(13, 100, {{"dv_os", 1}});
        e.vNumOS = kChave;
        ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(e));
    }
    // The lines as one return file, or as the rows of web fetch 5.
    rq::retorno::FonteLinhas fonte(bool web, const QStringList &linhas)
    {
        contas().exec("DELETE FROM GET_WEBAPI_SERQUIA");
        if (!web) {
            arquivo.carregaTexto(linhas.join("\r\n") + "\r\n");
            return {&arquivo, 0};
        }
        for (const QString &l : linhas)
            insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", 5}, {"numOS", l.mid(3, 6)}, {"anoOS", l.mid(9, 4)},
                                                    {"D", l.mid(1, 2).toInt()}, {"linha", l}});
        return {nullptr, 5};
    }
    QStringList consulta(const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : req().query(sql)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.at(i).toString();
            out << campos.join("|");
        }
        return out;
    }
    rq::EstadoBaixa e;
    rq::retorno::ArquivoRetorno arquivo;
};

TEST_F(AplicadoresRetorno, TheFileIsIndexedOnceByTypeAndKeyInItsOrder)
{
    arquivo.carregaTexto(linhaRet("D30", kChave, "00002") + "\r\n" + linhaRet("D30", "00001320241", "00009") + "\n" +
                         linhaRet("D30", kChave, "00001") + "\r\nD9\r\n");
    EXPECT_EQ(arquivo.linhas("D30", kChave),
              (QStringList{linhaRet("D30", kChave, "00002"), linhaRet("D30", kChave, "00001")}));
    EXPECT_EQ(arquivo.linhas("D30").size(), 3);
    EXPECT_TRUE(arquivo.linhas("D15", kChave).isEmpty());
}

TEST_F(AplicadoresRetorno, TeamLinesReplaceTheOrdersTeamRowsOnce)
{
    const QString outra = linhaRet("D15", "00001320241", "000090000900009");
    const struct {
        const char *nome;
        QStringList linhas;
        QStringList fileRows, webRows;
    } casos[] = {
        {"none", {outra}, {"12|1|1|1"}, {"12|1|1|1"}},
        {"one", {linhaRet("D15", kChave, "000020000300003"), outra}, {"12|2|3|3"}, {"12|2|3|3"}},
        {"a repeated line",
         {linhaRet("D15", kChave, "000020000300003"), linhaRet("D15", kChave, "000020000300003")},
         {"12|2|3|3"},
         {"12|2|3|3"}},
        {"same team and executing member, another member",
         {linhaRet("D15", kChave, "000020000300004"), linhaRet("D15", kChave, "000020000500004")},
         {"12|2|3|4", "12|2|5|4"},
         {"12|2|5|4"}},
    };
    for (bool web : {false, true})
        for (const auto &c : casos) {
            req().exec("DELETE FROM OS_EQUIPE");
            req().exec("UPDATE OS SET PorEquipeMembro = ''");
            insere(req(), "OS_EQUIPE", {{"num_os", 12}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 1},
                                        {"cod_membro_exec", 1}});
            rq::retorno::AtualizaD15(e, req(), fonte(web, c.linhas));
            EXPECT_EQ(consulta("SELECT num_os, cod_equipe, cod_membro, cod_membro_exec FROM OS_EQUIPE ORDER BY "
                               "num_os, cod_equipe, cod_membro"),
                      web ? c.webRows : c.fileRows)
                << c.nome << " web " << web;
            EXPECT_EQ(req().scalar("SELECT PorEquipeMembro FROM OS WHERE num_os = 12").toString(),
                      QString(c.nome) == "none" ? "" : "M")
                << c.nome;
        }
}

TEST_F(AplicadoresRetorno, ACodeThatIsNotANumberFails)
{
    EXPECT_THROW(rq::retorno::AtualizaD15(e, req(), fonte(false, {linhaRet("D15", kChave, "     0000300003")})),
                 std::exception);
}

TEST_F(AplicadoresRetorno, ClassificationsAreExactlyTheReturnedOnes)
{
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Classif");
        insere(req(), "OS_Classif", {{"num_os", 12}, {"ano_os", 2024}, {"cod_classif", 7}});
        insere(req(), "OS_Classif", {{"num_os", 13}, {"ano_os", 2024}, {"cod_classif", 7}});
        rq::retorno::AtualizaD30(e, req(),
                                 fonte(web, {linhaRet("D30", kChave, "00002"), linhaRet("D30", kChave, " 0003"),
                                             linhaRet("D30", kChave, "00002")}));
        EXPECT_EQ(consulta("SELECT num_os, cod_classif FROM OS_Classif ORDER BY num_os, cod_classif"),
                  (QStringList{"12|2", "12|3", "13|7"}))
            << web;
    }
}

TEST_F(AplicadoresRetorno, FollowUpTypesAreAddedOncePerRequest)
{
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_RELACIONAMENTO");
        const auto f = fonte(web, {linhaRet("D90", kChave, "00004"), linhaRet("D90", kChave, "00004")});
        EXPECT_TRUE(rq::retorno::AtualizaD90(e, req(), f));
        EXPECT_TRUE(rq::retorno::AtualizaD90(e, req(), f)); // a second return
        EXPECT_EQ(consulta("SELECT num_requerimento, data_ref_requerimento, tipo_requerimento, situacao FROM "
                           "OS_RELACIONAMENTO"),
                  (QStringList{"100|202403|4|0"}))
            << web;
        EXPECT_FALSE(rq::retorno::AtualizaD90(e, req(), fonte(web, {linhaRet("D90", "00001320241", "00004")})));
    }
}

TEST_F(AplicadoresRetorno, ServicesAndMaterialsBecomeTheOrdersBudgetRows)
{
    for (int s : {10, 11})
        insere(req(), "Servico", {{"cod_servico", s}, {"nome_servico", QString("SERV %1").arg(s)}, {"tipo", "S"},
                                  {"vl_fixo", "10"}, {"converte_hora", s == 11 ? "S" : "N"}, {"perc_agua", "0"},
                                  {"perc_esgo", "0"}});
    auto orcamento = [&] {
        return consulta("SELECT cod_servico_e_outros, origem, qtde, Situacao FROM Orcamento ORDER BY "
                        "cod_servico_e_outros, origem");
    };
    auto antigas = [&] {
        req().exec("DELETE FROM Orcamento");
        for (int origem : {0, 1})
            insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                        {"cod_servico_e_outros", 77}, {"origem", origem}, {"num_os", 12},
                                        {"ano_os", 2024}, {"qtde", "1"}, {"Situacao", 2}});
    };
    auto qtde = [](const QStringList &rows, int i) { return db::Dinheiro::deTexto(rows.at(i).section('|', 2, 2)); };

    // An unknown service adds nothing but the order's origin-0 rows still go.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", kChave, "0009900001,00")}));
    EXPECT_EQ(orcamento().size(), 1);
    EXPECT_EQ(orcamento().first().section('|', 0, 1), "77|1");

    // 00002 and 50 give 2.50, for a service priced by the hour as well.
    antigas();
    const rq::baixa::ListaServicos lista = rq::retorno::AtualizaD50(
        e, req(), fonte(false, {linhaRet("D50", kChave, "0001000002,50"), linhaRet("D50", kChave, "0001100002,50")}));
    QStringList rows = orcamento();
    ASSERT_EQ(rows.size(), 3) << rows.join("\n").toStdString();
    EXPECT_EQ(rows.at(0).section('|', 0, 1), "10|0");
    EXPECT_EQ(qtde(rows, 0), db::Dinheiro::deTexto("2.50"));
    EXPECT_EQ(rows.at(1).section('|', 0, 1), "11|0");
    EXPECT_EQ(qtde(rows, 1), db::Dinheiro::deTexto("2.50"));
    EXPECT_EQ(rows.at(2).section('|', 0, 1), "77|1");
    ASSERT_EQ(lista.linhas.size(), 2);
    EXPECT_TRUE(lista.linhas.at(1).contains("02:50")) << lista.linhas.at(1).toStdString();

    // The web quantity is read where the file's is: 123.45, not 23.45.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(true, {linhaRet("D50", kChave, "00010 0123.45")}));
    rows = orcamento();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(qtde(rows, 0), db::Dinheiro::deTexto("123.45"));

    // Without lines of the order nothing is deleted.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", "00001320241", "0001000002,50")}));
    EXPECT_EQ(orcamento().size(), 2);
}

TEST_F(AplicadoresRetorno, CalibrationValuesGoToAnExistingRowOnly)
{
    auto valor = [](const char *v) { return QString(v).rightJustified(9, '0') + ",00"; };
    QString resto;
    for (const char *v : {"1", "2", "0", "3", "4", "0", "5", "6", "0", "7", "8", "9"})
        resto += valor(v);
    resto.replace(9, 3, ",25");
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Adicional06");
        insere(req(), "OS_Adicional06", {{"num_os", 12}, {"ano_os", 2024}});
        rq::retorno::AtualizaD61(req(), fonte(web, {linhaRet("D61", "00001320241", resto),
                                                    linhaRet("D61", kChave, resto)}));
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_Adicional06").toInt(), 1);
        const db::Row r = req().query("SELECT * FROM OS_Adicional06").first();
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QminimoInic")), db::Dinheiro::deTexto("1.25")) << web;
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QtransicaoFinal")), db::Dinheiro::deTexto("4")) << web;
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QnominalPerc")), db::Dinheiro::deTexto("9")) << web;
    }
}

} // namespace
