// The return file's dispatcher: a collector batch's file applied order by
// order in one transaction, the batch finalized, the summary and the
// critique; refusals and failures leave every table as it was.

#include "importacao_teste.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace rqtest;

namespace {

class Importacao : public ImportacaoTeste {};

TEST_F(Importacao, AFileOfResultsOnlyIsAppliedOrderByOrderAndClosesTheBatch)
{
    lote({21, 22, 23, 24});
    insere(req(), "IMPEDIMENTO", {{"CodImpedimento", 6}, {"Descricao", "Casa fechada"}});
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 21}, {"ano_os", kAno}, {"situacao", "A"}});
    // An older batch holding order 21 too keeps its own row.
    insere(req(), "OS_COLETOR_OS", {{"numarq", 3}, {"dataprocarq", "202406"}, {"num_os", 21}, {"ano_os", kAno},
                                    {"situacao", 0}, {"baixada", 0}, {"tipo", 0}});
    CamposD10 executada;
    executada.chave = chaveOS(21);
    executada.obs = "trocado o registro d'agua";
    CamposD10 impedida;
    impedida.chave = chaveOS(22);
    impedida.codigo = "01";
    impedida.impedimento = "00006";
    CamposD10 naoVisitada;
    naoVisitada.chave = chaveOS(23);
    naoVisitada.codigo = "00";
    const QString caminho = arquivo({linhaD10(executada), linhaD10(impedida), linhaD10(naoVisitada)});
    caixa::Roteiro roteiro;

    ASSERT_TRUE(importa(caminho)) << roteiro.textos().join("|").toStdString();

    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, supervisao, numarq, dataprocarq, num_hidrometro, "
                              "leitura_hidrometro, duracao, LacreHD, Cod_veiculo, VeiculoKm FROM OS ORDER BY num_os"),
              (QStringList{"21|3|N|0||A12B345678|1234|2|LACRE-1|3|123456",
                           "22|4|N|0||A12B345678|1234|2|LACRE-1|3|123456", "23|0|N|0||||||0|0", "24|0|N|0||||||0|0"}));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 21").toString(), u8("TROCADO O REGISTRO D´AGUA"));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 22").toString(),
              u8(" - O.S NÃO EXECUTADA POR IMPEDIMENTO:  - MOTIVO:CASA FECHADA "));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_nexec, os_indeferida, os_emexec, situacao FROM OS_COLETOR"),
              (QStringList{"1|1|1|1|1"}));
    EXPECT_FALSE(req().scalar("SELECT dataretorno FROM OS_COLETOR").isNull());
    EXPECT_EQ(consulta(req(), "SELECT numarq, num_os, situacao FROM OS_COLETOR_OS ORDER BY numarq, num_os"),
              (QStringList{"3|21|0", "12|21|1", "12|22|1", "12|23|2", "12|24|1"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_impedimento FROM OS_IMPEDIMENTO"), (QStringList{"22|6"}));
    EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_AGENDAMENTO"), (QStringList{"B"}));
    EXPECT_EQ(problemas(), (QStringList{u8("21|202408|O.S BAIXADA VIA ARQUIVO ELETRÔNICO|99|REQUERIMENTO"),
                                        u8("22|202408|O.S NÃO EXECUTADA POR IMPEDIMENTO:  - MOTIVO:CASA FECHADA|1|"
                                           "REQUERIMENTO"),
                                        u8("23|202407|O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)|0|REQUERIMENTO")}));
    EXPECT_EQ(linhasCritica().size(), 3);
    // The request of the executed order went on and was transferred inside the run.
    EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
              (QStringList{"121|4", "122|3", "123|3", "124|3"}));
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E"}));
    EXPECT_EQ(chaves, (QStringList{chaveOS(21), chaveOS(22), chaveOS(23), ""}));
    EXPECT_EQ(progresso, (QStringList{"1/3", "2/3", "3/3", "0/0"}));
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("Resumo do trabalho (ORDEM DE SERVIÇO ELETRÔNICA)\n\n01 - EXECUTADA(S)\n01 - NÃO "
                              "EXECUTADA(S)\n01 - COM IMPEDIMENTO (INDEFERIDA(S))\n00 - CANCELADA(S) ON-LINE \n00 - EM "
                              "EXECUÇÃO ")}));
    // The applied file is handed to the service manager's interface folder.
    EXPECT_TRUE(QFile::exists(QDir(rq::estado().DirExe_Contas).filePath("Serquia/NurvexManager/Interface/" + kNome)));
}

} // namespace
