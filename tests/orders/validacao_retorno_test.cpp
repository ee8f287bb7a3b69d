// A return is checked line by line before anything of it is applied: a bad
// field refuses only its line, named in the critique with its number, field
// and value, and the rest of the file or fetch applies.

#include "importacao_teste.h"
#include "common/controletelas.h"

#include <QFileInfo>

using namespace rqtest;

namespace {

class ValidacaoRetorno : public ImportacaoTeste {
public:
    QString d10(int os, CamposD10 c = {})
    {
        c.chave = chaveOS(os);
        return linhaD10(c);
    }
    // A D80 line: question code, the ten answers' columns and the free text.
    static QString d80(int os, const QString &codigo, const QString &respostas, const QString &livre = {})
    {
        return linhaRegistro("D80", chaveOS(os), codigo + respostas.leftJustified(200, ' ') + livre.leftJustified(100, ' '));
    }
    void busca(const QString &linha)
    {
        insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", 5}, {"numOS", linha.mid(3, 6)}, {"anoOS", linha.mid(9, 4)},
                                                {"D", linha.mid(1, 2).toInt()}, {"linha", linha.leftJustified(1099, ' ')},
                                                {"Lote", kLote}, {"situacao", 0}});
    }
    QStringList recusas()
    {
        return consulta(req(), "SELECT num_os, obs FROM OS_COLETORBAIXA_PROBL WHERE obs LIKE '%RECUSADA%' ORDER BY obs");
    }
    QStringList situacoes() { return consulta(req(), "SELECT num_os, situacao FROM OS ORDER BY num_os"); }
};

TEST_F(ValidacaoRetorno, EachBadFieldRefusesOnlyItsLineAndTheCritiqueNamesLineFieldAndValue)
{
    struct Caso {
        const char *nome;
        std::function<void(CamposD10 &)> estraga;
        const char *critica;
    };
    const std::vector<Caso> casos{
        {"impossible date", [](CamposD10 &c) { c.data = "31/02/2024"; },
         "D10 RECUSADA - DATA DE EXECUÇÃO '31/02/2024': DATA INVÁLIDA"},
        {"garbage date", [](CamposD10 &c) { c.data = "xx/07/2024"; },
         "D10 RECUSADA - DATA DE EXECUÇÃO 'xx/07/2024': DATA INVÁLIDA"},
        {"date before the batch", [](CamposD10 &c) { c.data = "30/06/2019"; },
         "D10 RECUSADA - DATA DE EXECUÇÃO '30/06/2019': FORA DO PERÍODO DO LOTE"},
        {"blank date", [](CamposD10 &c) { c.data = "          "; }, "D10 RECUSADA - DATA DE EXECUÇÃO '': EM BRANCO"},
        {"bad time", [](CamposD10 &c) { c.hora = "25:61:00"; }, "D10 RECUSADA - HORA DE TÉRMINO '25:61:00': HORA INVÁLIDA"},
        {"vehicle too large", [](CamposD10 &c) { c.veiculo = "32768"; },
         "D10 RECUSADA - CÓDIGO DO VEÍCULO '32768': FORA DA FAIXA -32768 A 32767"},
        {"vehicle not a number", [](CamposD10 &c) { c.veiculo = "0A003"; },
         "D10 RECUSADA - CÓDIGO DO VEÍCULO '0A003': NÃO NUMÉRICO"},
        {"reading not a number", [](CamposD10 &c) { c.leitura = "12x45678"; },
         "D10 RECUSADA - LEITURA DO HIDRÔMETRO '12x45678': NÃO NUMÉRICO"},
        {"NUL in the note", [](CamposD10 &c) { c.obs = QString("CANO") + QChar(0) + "X"; },
         "D10 RECUSADA - POSIÇÃO 246 '?': CARACTERE DE CONTROLE (CÓDIGO 0)"},
    };
    QList<int> ordens;
    for (int i = 0; i <= int(casos.size()); ++i)
        ordens << 21 + i;
    lote(ordens);
    QStringList linhas, esperadas;
    for (int i = 0; i < int(casos.size()); ++i) {
        CamposD10 c;
        casos[i].estraga(c);
        linhas << d10(21 + i, c);
        esperadas << QString("%1|LINHA %2 ").arg(21 + i).arg(i + 1) + u8(casos[i].critica);
    }
    const int boa = 21 + int(casos.size());
    linhas << d10(boa);
    // A key that is no number is refused without an order.
    CamposD10 semChave;
    linhas << linhaD10(semChave).replace(3, 11, "0000X220243");
    // Records of the sound order cut short or garbled: refused by name, the
    // order applied without them.
    linhas << linhaRegistro("D15", chaveOS(boa), "00002") << linhaRegistro("D50", chaveOS(boa), "0X010");
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo(linhas))) << roteiro.textos().join("|").toStdString();

    const QStringList obtidas = recusas();
    ASSERT_EQ(obtidas.size(), int(casos.size()) + 3) << obtidas.join("\n").toStdString();
    const int n = int(linhas.size());
    EXPECT_TRUE(obtidas.contains(QString("%1|LINHA %2 D15 RECUSADA - MEMBRO '': EM BRANCO").arg(boa).arg(n - 1)))
        << obtidas.join("\n").toStdString();
    EXPECT_TRUE(obtidas.contains(QString("%1|LINHA %2 D50 RECUSADA - ").arg(boa).arg(n) + u8("SERVIÇO '0X010': NÃO NUMÉRICO")))
        << obtidas.join("\n").toStdString();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_EQUIPE").toInt(), 0);
    EXPECT_TRUE(obtidas.contains(QString("0|LINHA %1 D10 RECUSADA - CHAVE DA O.S '0000X220243': ").arg(linhas.size() - 2) +
                                      u8("NÃO É UMA CHAVE DE 11 ALGARISMOS")));
    for (int i = 0; i < int(casos.size()); ++i) {
        SCOPED_TRACE(casos[i].nome);
        EXPECT_TRUE(obtidas.contains(esperadas[i]) ||
                    std::any_of(obtidas.begin(), obtidas.end(),
                                [&](const QString &o) { return o.startsWith(esperadas[i]); }))
            << esperadas[i].toStdString() << "\n" << obtidas.join("\n").toStdString();
    }
    // Only the sound line closed its order; the refused ones stay open in
    // the batch, which stays open for the corrected file.
    QStringList esperado;
    for (int n : ordens)
        esperado << QString("%1|%2").arg(n).arg(n == boa ? "3" : "0");
    EXPECT_EQ(situacoes(), esperado);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_COLETOR_OS WHERE situacao = 0").toInt(), int(casos.size()));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"1|0"}));
    // The printed critique carries them too.
    EXPECT_EQ(linhasCritica().size(), int(casos.size()) + 4);
}

// A file whose lines are only criticised applies nothing it carried: the
// batch stays open with its orders, the clerk is told which lines were left,
// and the corrected file then applies them and closes the batch.
TEST_F(ValidacaoRetorno, AFileWithLinesLeftUnappliedKeepsTheBatchOpenForTheCorrectedFile)
{
    CamposD10 dataRuim, nul, naoVisitada;
    dataRuim.data = "xx/07/2024";
    nul.obs = QString("CANO") + QChar(0) + "X";
    naoVisitada.codigo = "00";
    struct Caso {
        const char *nome;
        QStringList linhas;
        const char *naoAplicadas;
    };
    const std::vector<Caso> casos{
        {"cut mid-line", {d10(21).left(60)}, "1"},
        {"key not a number", {d10(21).replace(3, 11, "00002X20243")}, "1"},
        {"garbage date", {d10(21, dataRuim)}, "1"},
        {"NUL", {d10(21, nul)}, "1"},
        {"conflicting duplicate", {d10(21), d10(21, naoVisitada)}, "1, 2"},
        {"cut after a sound order", {d10(22), d10(21).left(130)}, "2"},
    };
    for (const Caso &x : casos) {
        SCOPED_TRACE(x.nome);
        req().exec("DELETE FROM OS_COLETOR");
        req().exec("DELETE FROM OS_COLETOR_OS");
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM OS_COLETORBAIXA_PROBL");
        lote({21, 22});
        {
            caixa::Roteiro roteiro;
            ASSERT_TRUE(importa(arquivo(x.linhas))) << roteiro.textos().join("|").toStdString();
            EXPECT_TRUE(roteiro.textos().contains(u8("Linhas do arquivo não aplicadas: ") + x.naoAplicadas +
                                                  u8(".\nO lote continua aberto: importe o arquivo corrigido.")))
                << roteiro.textos().join("|").toStdString();
        }
        const bool aplicou22 = x.linhas.first().startsWith(d10(22).left(20));
        EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_COLETOR"), QStringList{"0"});
        EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS_COLETOR_OS ORDER BY num_os"),
                  (QStringList{"21|0", aplicou22 ? "22|1" : "22|0"}));
        EXPECT_EQ(consulta(req(), "SELECT num_os, numarq FROM OS ORDER BY num_os"), (QStringList{"21|12", "22|12"}));
        EXPECT_EQ(situacoes(), (QStringList{"21|0", aplicou22 ? "22|3" : "22|0"}));
        // The corrected file.
        caixa::Roteiro roteiro;
        ASSERT_TRUE(importa(arquivo({d10(21), d10(22)}))) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(situacoes(), (QStringList{"21|3", "22|3"}));
        EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_COLETOR"), QStringList{"1"});
        EXPECT_EQ(consulta(req(), "SELECT num_os, numarq FROM OS ORDER BY num_os"), (QStringList{"21|0", "22|0"}));
    }
}

TEST_F(ValidacaoRetorno, TwoDifferentResultsOfOneOrderRefuseBothAndAnIdenticalRepeatIsReadOnce)
{
    lote({21, 22, 23});
    CamposD10 naoVisitada;
    naoVisitada.codigo = "00";
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({d10(21), d10(22), d10(21, naoVisitada), d10(22), d10(23)})));
    EXPECT_EQ(recusas(),
              (QStringList{u8("21|LINHAS 1 E 3 D10 RECUSADAS - O.S 00002120243 REPETIDA COM RESULTADOS DIFERENTES")}));
    EXPECT_EQ(situacoes(), (QStringList{"21|0", "22|3", "23|3"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_nexec FROM OS_COLETOR"), (QStringList{"2|0"}));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL WHERE num_os = 22").toInt(), 1);
}

// A measure of the branch with a sign inside it is no number: its line is
// refused by name and the sound measure of the other order is not.
TEST_F(ValidacaoRetorno, AMeasureWithASignInsideIsRefusedAsNotANumber)
{
    lote({21, 22});
    const auto d70 = [](int os, const char *medida) {
        return linhaRegistro("D70", chaveOS(os),
                             QString("010101") + "00001" + "   " + medida + "   0000000   0000000" + "00002" + "0101");
    };
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({d10(21), d70(21, "001.-50"), d10(22), d70(22, "0001.50")})))
        << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(recusas(), (QStringList{u8("21|LINHA 2 D70 RECUSADA - MEDIDA 1 '001.-50': NÃO NUMÉRICO")}));
}

// An answer longer than its additional-data column and a vehicle code beyond
// its small-integer column, from a file and from the web: every other line
// applies and the two are listed.
TEST_F(ValidacaoRetorno, AnOverWideAnswerAndAHugeVehicleCodeAreListedAndTheRestApplies)
{
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 12}, {"Campo", "tipo_morador"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 13}, {"Campo", "tipo_morador_outros"}, {"TipoDados", "Texto"}});
    for (bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "file");
        ordem(21, {{"Cod_ligacao", 7}});
        ordem(22, {{"Cod_ligacao", 8}});
        insere(req(), "OS_COLETOR", {{"numarq", kLote}, {"dataprocarq", kMes}, {"situacao", 0}, {"os_emexec", 0},
                                     {"os_exec", 0}, {"os_nexec", 0}, {"os_indeferida", 0}});
        CamposD10 veiculo;
        veiculo.veiculo = "40000";
        const QStringList linhas{d10(21), d10(22, veiculo), d80(21, "80012", "", "PROPRIETARIO"),
                                 d80(21, "80013", "", "INQUILINO"), d80(21, "99998", QString(30, 'A')),
                                 d80(21, "99981", "S")};
        caixa::Roteiro roteiro;
        if (web) {
            for (const QString &l : linhas)
                busca(l);
            ASSERT_TRUE(rq::retorno::ImportadadosWEBAPI(e, "0012", kMes, janela));
        } else {
            ASSERT_TRUE(importa(arquivo(linhas)));
        }
        QStringList r = recusas();
        ASSERT_EQ(r.size(), 1) << r.join("\n").toStdString();
        EXPECT_EQ(r[0], u8("22|LINHA 2 D10 RECUSADA - CÓDIGO DO VEÍCULO '40000': FORA DA FAIXA -32768 A 32767"));
        EXPECT_EQ(situacoes(), (QStringList{"21|3", "22|0"}));
        // The over-wide answer is cut to its column, as the fixed ones are.
        EXPECT_EQ(consulta(contas(), "SELECT tipo_morador, tipo_morador_outros FROM DadosAdicionaisUsuario"),
                  (QStringList{"PR|INQUILINO"}));
        EXPECT_EQ(consulta(req(), "SELECT HidrLacrado, tempoMoradia FROM OS_Adicional01"),
                  (QStringList{"S|" + (web ? "0" + QString(29, 'A') : QString(30, 'A'))}));
        for (const char *t : {"OS", "Requerimento", "OS_COLETOR", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL",
                              "OS_Adicional01", "OS_SUPERVISAO", "OS_TIPO_CORTE"})
            req().exec(QString("DELETE FROM ") + t);
        contas().exec("DELETE FROM DadosAdicionaisUsuario");
        contas().exec("DELETE FROM auditoria");
    }
}

// An answer that lands in a customer's additional-data field through the
// layout is cut to that field's column, at and past its width, from a file
// and from the web alike, on both backends; the return applies whole.
TEST_F(ValidacaoRetorno, LayoutAnswersAreCutToTheirColumnsFromAFileAndFromTheWeb)
{
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 12}, {"Campo", "tipo_morador"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 13}, {"Campo", "tipo_morador_outros"}, {"TipoDados", "Texto"}});
    struct Caso {
        QString morador, outros;     // answered (free text)
        QString moradorGravado, outrosGravado;
    };
    const QString quarenta = QString("X").repeated(39) + "Y", sessenta = QString("Z").repeated(60);
    const Caso casos[] = {
        {"CA", quarenta, "CA", quarenta},
        {"CASA", sessenta, "CA", QString(40, 'Z')},
    };
    for (bool web : {false, true})
        for (const Caso &x : casos) {
            SCOPED_TRACE((web ? "web " : "file ") + x.morador.toStdString());
            ordem(21, {{"Cod_ligacao", 7}});
            insere(req(), "OS_COLETOR", {{"numarq", kLote}, {"dataprocarq", kMes}, {"situacao", 0}, {"os_emexec", 0},
                                         {"os_exec", 0}, {"os_nexec", 0}, {"os_indeferida", 0}});
            const QStringList linhas{d10(21), d80(21, "80012", "", x.morador), d80(21, "80013", "", x.outros)};
            caixa::Roteiro roteiro;
            if (web) {
                for (const QString &l : linhas)
                    busca(l);
                ASSERT_TRUE(rq::retorno::ImportadadosWEBAPI(e, "0012", kMes, janela)) << roteiro.textos().join("|").toStdString();
            } else {
                ASSERT_TRUE(importa(arquivo(linhas))) << roteiro.textos().join("|").toStdString();
            }
            EXPECT_EQ(recusas(), QStringList());
            EXPECT_EQ(situacoes(), QStringList{"21|3"});
            EXPECT_EQ(consulta(contas(), "SELECT tipo_morador, tipo_morador_outros FROM DadosAdicionaisUsuario"),
                      QStringList{x.moradorGravado + "|" + x.outrosGravado});
            for (const char *t : {"OS", "Requerimento", "OS_COLETOR", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL",
                                  "OS_Adicional01", "OS_SUPERVISAO", "OS_TIPO_CORTE"})
                req().exec(QString("DELETE FROM ") + t);
            contas().exec("DELETE FROM DadosAdicionaisUsuario");
            contas().exec("DELETE FROM auditoria");
            contas().exec("DELETE FROM GET_WEBAPI_SERQUIA");
        }
}

// The file is read line by line in its own encoding: UTF-8 when it is valid
// UTF-8 and not plain ASCII, else Windows-1252; a file in neither, or above
// the size limit, is refused before anything is applied.
TEST_F(ValidacaoRetorno, TheEncodingIsDetectedAndAFileTooLargeOrInNeitherEncodingIsRefused)
{
    lote({21, 22});
    CamposD10 a;
    a.obs = u8("LIGAÇÃO NOVA");
    const QString utf8 = QDir(pasta.path()).filePath("utf8/" + kNome);
    QDir().mkpath(QFileInfo(utf8).path());
    {
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((d10(21, a) + "\r\n").toUtf8());
    }
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(utf8));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 21").toString(), u8("LIGAÇÃO NOVA"));
    // The same text in Windows-1252.
    req().exec("UPDATE OS_COLETOR SET situacao = 0");
    ASSERT_TRUE(importa(arquivo({d10(21, a)}))) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 21").toString(), u8("LIGAÇÃO NOVA"));

    req().exec("UPDATE OS_COLETOR SET situacao = 0");
    const QStringList antes = tudo();
    roteiro.limpa();
    {
        QFile f(arquivo({d10(22)}));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray("D15\xc3\x28\x81\r\n")); // neither UTF-8 nor Windows-1252
    }
    EXPECT_FALSE(importa(QDir(pasta.path()).filePath(kNome)));
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("O arquivo de retorno não está em UTF-8 nem em Windows-1252. Verifique!")}));
    EXPECT_EQ(tudo(), antes);

    // Above the size limit of the setting (1 MB here) the file is not read.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, "RETORNOCOLETOR", 1, "1");
    roteiro.limpa();
    QStringList muitas;
    for (int i = 0; i < 3000; ++i)
        muitas << d10(22);
    EXPECT_FALSE(importa(arquivo(muitas)));
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("O arquivo de retorno tem 1.6 MB, acima do limite de 1 MB")))
        << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(tudo(), antes);
}

} // namespace
