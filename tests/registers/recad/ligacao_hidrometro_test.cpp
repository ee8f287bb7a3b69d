// The dated connection-and-meter import over one connection: address, map
// position, service, situation, additional data (new or existing row),
// economies, meter type and number, GPS, reading and names.

#include "registers/recad/importacao.h"

#include "common/caixa.h"
#include "registers/recad/recad_teste.h"
#include "harness/textos.h"

using namespace rq;
using namespace rq::recad;

namespace {

constexpr int kArqLh = 51, kAnoLh = 2024, kCicloLh = 3;
// The survey date that meter installations are measured against. The register's default
// installation, 1 May 2024, lies before it, and the late case uses 15 May.
const QDate kDataLh(2024, 5, 10);
// A stored reading: nine digits for the value, here 1500, two more digits, then the day as
// ddMMyyyy, here 1 May 2024. The import writes the same layout, as the case with 1600 shows.
const QString kLeitura1500 = "000001500" + QString("00") + "01052024";

class ImportacaoDatada : public RecadTeste {
protected:
    void SetUp() override
    {
        RecadTeste::SetUp();
        ligacao(1);
        // Only streets 10 and 20 exist, and only route B-4-5-6 is registered below. Street 30 and
        // zone Z are therefore unknown to the tests that survey them.
        for (int rua : {10, 20})
            contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro) VALUES (?, 'RUA')", {rua});
        contas().exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra) "
                      "VALUES ('B', 4, 5, 6)");
    }
    // An active metered connection at A-1-2-3-5 on street 10.
    void ligacao(qint64 cod)
    {
        // Every connection made here gets the same position, street and meter. A test that needs
        // another one occupying a certain position must move it afterwards.
        contas().exec("INSERT INTO USUARIO (cod_ligacao, situacao, hidrometro, dt_ligacao_h, leitura14, end_imo, "
                      "num_imo, compl_imo, quadrante_zona, sub_quadrante_rota, setor, quadra, sequencia, servico, "
                      "nome, nome_proprietario, obs_ligacao, economia_dom) "
                      "VALUES (?, 'A', 'A12345', ?, ?, 10, '12', 'CASA', 'A', 1, 2, 3, 5, 1, 'ANA', 'ANA', '', 1)",
                      {cod, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), kLeitura1500});
    }
    void adicional(qint64 cod = 1)
    {
        // These values match the defaults of levantamento() once compared by type: a surveyed "01"
        // equals the 1 in a number column. Changing one side alone would make the unchanged survey
        // produce audit rows.
        contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento, "
                      "ocupacao_imovel, tipo_diametro, sit_hidrom, tipo_cavalete, tipo_abrigo, tipo_pav_leito, "
                      "tipo_pav_passeio, fonte_propria, num_moradores, tipo_registro) "
                      "VALUES (?, 0, '0', '01', '01', 1, '01', '01', 1, 1, '0', 2, '01')",
                      {cod});
    }
    void gpsExistente(qint64 cod = 1)
    {
        contas().exec("INSERT INTO DADOSADICIONAISUSUARIO16 (Cod_ligacao, gps_longitude, gps_latitude) "
                      "VALUES (?, '-47', '-22')",
                      {cod});
    }
    // The survey row repeats the register unless told otherwise.
    void levantamento(const QStringList &colunas, const db::Binds &valores, qint64 cod = 1)
    {
        // The columns and the values below run in parallel, so a new column needs its value at the
        // same place in the second list.
        QStringList c{"situacao", "end_imo", "num_imovel", "complemento", "quadrante_zona", "sub_quadrante_rota",
                      "setor", "quadra", "sequencia", "tipo_servico", "num_hidrometro", "tipo_hidrometro",
                      "leitura_hidrom", "nome_usuario", "nome_proprietario", "gps_longitude", "gps_latitude",
                      "ocupacao_imovel", "tipo_diametro", "tipo_situacao_hid", "tipo_cavalete", "tipo_abrigo",
                      "tipo_paviment_leito", "tipo_paviment_passeio", "fonte_propria", "num_moradores",
                      "tipo_registro", "num_econo_res", "tipo_operacao"};
        db::Binds v{"01", 10, "12", "CASA", "A", 1, 2, 3, 5, "01", "A12345", "01", 1500, "ANA", "ANA", "-47", "-22",
                    "01", "01", "01", "01", "01", "01", "01", "0", 2, "01", 1, "1"};
        // Replaces defaults by column name. The name must be one of those in c, because indexOf
        // returns -1 for any other and v has no such element.
        for (int i = 0; i < colunas.size(); ++i)
            v[int(c.indexOf(colunas.at(i)))] = valores.at(i);
        db::Binds b{kArqLh, kAnoLh, kCicloLh, cod};
        b << v;
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, " + c.join(", ") +
                          ") VALUES (?, ?, ?, 2, ?" + QString(", ?").repeated(int(c.size())) + ")",
                      b);
    }
    bool importa() { return ImportaRecad_LigacaoHidrometro(contas(), kArqLh, kAnoLh, kCicloLh, kDataLh, nullptr); }
    // Switches the reduced survey on for the accounts system. It has to be called before
    // importa(), and the row must be deleted again to return to the full survey.
    void reduzido() { contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, Valor) VALUES (?, 'INSTALACAO', 1, 'S')", {estado().Sistema_Contas}); }
    QVariant usuario(const QString &coluna, qint64 cod = 1)
    {
        return contas().scalar("SELECT " + coluna + " FROM USUARIO WHERE cod_ligacao = ?", {cod});
    }
    // Sorted here: the databases order accented labels differently.
    QStringList auditoriasOrdenadas()
    {
        QStringList r = auditorias();
        r.sort();
        return r;
    }
    static QStringList ordenada(QStringList l)
    {
        l.sort();
        return l;
    }
    // "code: text" of each problem row.
    QStringList problemasComCodigo()
    {
        // Prefixing the code lets one comparison check both the text and the field it was filed
        // under, as in "9: ...".
        QStringList r;
        for (const db::Row &l : contas().query("SELECT cod_campo, descricao FROM RECAD_DADOS_PROBL ORDER BY cod_campo"))
            r << QString::number(l.integer("cod_campo")) + ": " + l.text("descricao");
        return r;
    }
};

TEST_F(ImportacaoDatada, ASurveyEqualToTheRegisterChangesNothing)
{
    adicional();
    gpsExistente();
    // No overrides, so every surveyed value repeats the register, partly in another form such as
    // "01" for 1. This is the base the other tests rely on: whatever they see comes from the
    // columns they override.
    levantamento({}, {});
    ASSERT_TRUE(importa());
    EXPECT_TRUE(auditorias().isEmpty());
    EXPECT_TRUE(problemas().isEmpty());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Alt_Mapa_Cadastral").toInt(), 0);
}

TEST_F(ImportacaoDatada, ARerunOfAMovedPositionAndAnOtherMeterTypeAuditsNothing)
{
    adicional();
    gpsExistente();
    // Connections 2 to 4 hold B-4-5-6 sequences 7 to 9: 7 resolves to 10.
    for (qint64 cod : {2, 3, 4}) {
        ligacao(cod);
        contas().exec("UPDATE USUARIO SET quadrante_zona = 'B', sub_quadrante_rota = 4, setor = 5, quadra = 6, "
                      "sequencia = ? WHERE cod_ligacao = ?",
                      {cod + 5, cod});
    }
    levantamento({"quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sequencia", "tipo_hidrometro"},
                 {"B", 4, 5, 6, 7, "02"});
    ASSERT_TRUE(importa());
    // The audit shows the position as surveyed, sequence 7, while the map change stores the
    // resolved 10. A rerun that compared the surveyed 7 with the stored 10 would audit the move
    // again.
    const QStringList primeira = auditoriasOrdenadas();
    EXPECT_EQ(primeira, ordenada({"MAPA CADASTRAL/ROTA DE LEITURA: A-1-2-3-5 -> B-4-5-6-7",
                                  QString::fromUtf8("TIPO DO HIDRÔMETRO: 1 -> 02")}));
    ASSERT_TRUE(importa());
    EXPECT_EQ(auditoriasOrdenadas(), primeira);
    // Still 10 after the second run: the connection's own pending position must not count as
    // taken, or it would move on to 11.
    EXPECT_EQ(contas().scalar("SELECT sequencia FROM Alt_Mapa_Cadastral WHERE cod_ligacao = 1").toInt(), 10);
    EXPECT_TRUE(problemas().isEmpty());
}

TEST_F(ImportacaoDatada, ANewAdditionalDataRowTakesTheFileAndNineAuditedValues)
{
    // No additional-data or GPS row exists here, so both must be created. The coordinates and the
    // register type are sent empty to see what an empty value leaves behind.
    levantamento({"ocupacao_imovel", "tipo_diametro", "tipo_situacao_hid", "tipo_cavalete", "tipo_abrigo",
                  "tipo_paviment_leito", "tipo_paviment_passeio", "fonte_propria", "num_moradores",
                  "gps_longitude", "gps_latitude", "tipo_registro"},
                 {"02", "03", "04", "05", "06", "07", "08", "1", 4, "", "", ""});
    ASSERT_TRUE(importa());
    const db::Rows r = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO");
    ASSERT_EQ(r.size(), 1);
    // A row created by the import takes the file number, 51, as its request number and the file's
    // year as its reference, unlike the rows the helper makes with zeros.
    EXPECT_EQ(r.first().integer("num_requerimento"), kArqLh);
    EXPECT_EQ(r.first().text("data_ref_requerimento"), "2024");
    EXPECT_EQ(r.first().text("ocupacao_imovel"), "02");
    EXPECT_EQ(r.first().integer("sit_hidrom"), 4);
    EXPECT_EQ(r.first().integer("tipo_pav_passeio"), 8);
    EXPECT_EQ(r.first().integer("num_moradores"), 4);
    // A missing GPS row is added even with empty coordinates.
    const db::Rows g = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO16");
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g.first().text("gps_longitude"), "");
    // Nine additional-data values plus the two coordinates, each with an empty old side. The
    // coordinates are audited even though both sides are empty, while the empty register type gets
    // no line.
    EXPECT_EQ(auditoriasOrdenadas(), ordenada({"ABRIGO:  -> 06", "CAVALETE:  -> 05", QString::fromUtf8("DIÂMETRO:  -> 03"),
                                         QString::fromUtf8("FONTE PRÓPRIA:  -> 1"), "GPS LATITUDE:  -> ",
                                         "GPS LONGITUDE:  -> ", QString::fromUtf8("NÚMERO DE MORADORES:  -> 4"),
                                         QString::fromUtf8("OCUPAÇÃO DO IMÓVEL:  -> 02"),
                                         QString::fromUtf8("SITUAÇÃO HIDRÔMETRO:  -> 04"),
                                         QString::fromUtf8("TIPO PAVIMENTAÇÃO LEITO:  -> 07"),
                                         QString::fromUtf8("TIPO PAVIMENTAÇÃO PASSEIO:  -> 08")}));
    // The second run compares with the row it added.
    contas().exec("DELETE FROM auditoria");
    // The audit was emptied first, so any line found now could only come from this second run.
    ASSERT_TRUE(importa());
    EXPECT_TRUE(auditorias().isEmpty());
}

// A new additional-data row takes the surveyed occupancy from the full
// survey only; the reduced one leaves it (and its audit line) out.
TEST_F(ImportacaoDatada, ANewRowsOccupancyIsTheFullSurveysOnly)
{
    for (const bool comSwitch : {true, false}) {
        SCOPED_TRACE(comSwitch ? "reduced survey" : "full survey");
        // ControleTelas is cleared as well, otherwise the switch set in the first pass would turn
        // the full survey of the second into a reduced one. The additional-data row goes too,
        // because only a new row shows this rule.
        for (const char *t : {"RECAD_DADOS", "auditoria", "DADOSADICIONAISUSUARIO", "DADOSADICIONAISUSUARIO16",
                              "ControleTelas"})
            contas().exec(QString("DELETE FROM ") + t);
        // With the coordinates already stored and equal, no GPS lines mix with the ones checked
        // here.
        gpsExistente();
        if (comSwitch)
            reduzido();
        levantamento({"ocupacao_imovel", "num_moradores"}, {"02", 4});
        ASSERT_TRUE(importa());
        const db::Rows r = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO");
        ASSERT_EQ(r.size(), 1);
        // Trimmed so that a padded column reads as empty; a null reads as empty too.
        EXPECT_EQ(r.first().text("ocupacao_imovel").trimmed(), comSwitch ? "" : "02");
        EXPECT_EQ(r.first().integer("num_moradores"), 4);
        const QStringList a = auditorias();
        EXPECT_EQ(a.contains(QString::fromUtf8("OCUPAÇÃO DO IMÓVEL:  -> 02")), !comSwitch) << a.join("|").toStdString();
        EXPECT_TRUE(a.contains(QString::fromUtf8("NÚMERO DE MORADORES:  -> 4"))) << a.join("|").toStdString();
    }
}

TEST_F(ImportacaoDatada, TheReducedSurveyAppliesOnlyTheFieldsBothSurveysCollect)
{
    // Names and values of the overrides, in the same order. Each of the eleven differs from the
    // register, five of them belong to both surveys and six to the full one only.
    const QStringList colunas{"ocupacao_imovel", "tipo_diametro", "fonte_propria", "num_moradores", "tipo_registro",
                              "tipo_situacao_hid", "tipo_cavalete", "tipo_paviment_leito", "num_econo_res",
                              "tipo_hidrometro", "num_hidrometro"};
    const db::Binds valores{"02", "02", "1", 5, "02", "02", "02", "02", 3, "02", "B67890"};
    // Lines expected from either survey. The occupancy of an existing row is audited as that of
    // the user, whereas a newly created row audits it as that of the property.
    const QStringList sempre{QString::fromUtf8("DIÂMETRO: 01 -> 02"), QString::fromUtf8("FONTE PRÓPRIA: 0 -> 1"),
                             QString::fromUtf8("NÚMERO DE MORADORES: 2 -> 5"),
                             QString::fromUtf8("OCUPAÇÃO DO USUÁRIO: 01 -> 02"), "TIPO DE REGISTRO: 01 -> 02"};
    const QStringList completo{"CAVALETE: 01 -> 02", "ECONOMIA DOMICILIAR: 1 -> 3",
                               QString::fromUtf8("NÚMERO DO HIDRÔMETRO: A12345 -> B67890"),
                               QString::fromUtf8("SITUAÇÃO HIDRÔMETRO: 1 -> 02"),
                               QString::fromUtf8("TIPO DO HIDRÔMETRO: 1 -> 02"),
                               QString::fromUtf8("TIPO PAVIMENTAÇÃO LEITO: 1 -> 02")};
    for (const bool comSwitch : {true, false}) {
        SCOPED_TRACE(comSwitch ? "reduced survey" : "full survey");
        // USUARIO is rebuilt as well: the full survey changes its meter and economies, and each
        // pass must start from the same register.
        for (const char *t : {"RECAD_DADOS", "auditoria", "DADOSADICIONAISUSUARIO", "DADOSADICIONAISUSUARIO16",
                              "ControleTelas", "USUARIO"})
            contas().exec(QString("DELETE FROM ") + t);
        ligacao(1);
        adicional();
        gpsExistente();
        if (comSwitch)
            reduzido();
        levantamento(colunas, valores);
        ASSERT_TRUE(importa());
        QStringList esperadas = sempre;
        if (!comSwitch)
            esperadas << completo;
        EXPECT_EQ(auditoriasOrdenadas(), ordenada(esperadas));
        const db::Row a = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO").first();
        EXPECT_EQ(a.text("ocupacao_imovel"), "02");
        EXPECT_EQ(a.integer("num_moradores"), 5);
        // The fields outside the reduced survey are also checked in the tables, so a value written
        // without an audit line would be noticed.
        EXPECT_EQ(a.integer("sit_hidrom"), comSwitch ? 1 : 2);
        EXPECT_EQ(usuario("economia_dom").toInt(), comSwitch ? 1 : 3);
        EXPECT_EQ(usuario("hidrometro").toString().trimmed(), comSwitch ? "A12345" : "B67890");
    }
}

TEST_F(ImportacaoDatada, TheAddressMapServiceAndNamesAreComparedAsTheirFieldsSay)
{
    adicional();
    gpsExistente();
    // The survey column holds six characters; a longer number (SQLite
    // keeps one) is still cut to the register's five.
    if (!contas().dialect().isSQLite())
        contas().exec("ALTER TABLE RECAD_DADOS ALTER COLUMN num_imovel TYPE VARCHAR(10)");
    // Five times fourteen characters cut to 60, which is longer than the 50 the register takes.
    // The survey adds a blank in front to show that it is removed before the cut.
    const QString nome60 = QString("JOSE DA SILVA ").repeated(5).left(60);
    levantamento({"end_imo", "num_imovel", "complemento", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra",
                  "sequencia", "tipo_servico", "nome_usuario", "nome_proprietario"},
                 {20, "  1234567", " fundos ", "b", 4, 5, 6, 7, "02", " " + nome60, "Ana"});
    ASSERT_TRUE(importa());
    ASSERT_TRUE(importa()); // a rerun finds everything equal
    EXPECT_EQ(usuario("end_imo").toInt(), 20);
    // The last five characters are kept, not the first: "  1234567" becomes "34567". The audit
    // line further down still shows the number as it was collected, blanks included.
    EXPECT_EQ(usuario("num_imo").toString(), "34567");
    EXPECT_EQ(usuario("compl_imo").toString(), "fundos");
    EXPECT_EQ(usuario("servico").toInt(), 2);
    EXPECT_EQ(usuario("nome").toString(), nome60.left(50));
    EXPECT_EQ(usuario("nome_proprietario").toString(), "Ana");
    // The register keeps its old position. A surveyed move goes to Alt_Mapa_Cadastral only, so the
    // rerun must look there to find it already made.
    EXPECT_EQ(usuario("quadrante_zona").toString(), "A");
    const db::Row m = contas().query("SELECT * FROM Alt_Mapa_Cadastral").first();
    // The lower-case "b" is stored as surveyed and yet matched the registered route B, since no
    // problem row is expected below.
    EXPECT_EQ(m.text("Quadrante_zona"), "b");
    EXPECT_EQ(m.integer("sequencia"), 7);
    EXPECT_EQ(m.text("modo"), "R");
    // The proprietor's name differs in case only and is still a change, unlike the zone letter.
    // The user's name is audited with all 60 characters although 50 were stored.
    EXPECT_EQ(auditoriasOrdenadas(), ordenada({QString::fromUtf8("COMPLEMENTO DO IMÓVEL: CASA -> fundos"),
                                         QString::fromUtf8("ENDEREÇO DO IMÓVEL: 10 -> 20"),
                                         "MAPA CADASTRAL/ROTA DE LEITURA: A-1-2-3-5 -> b-4-5-6-7",
                                         QString::fromUtf8("NOME DO PROPRIETÁRIO: ANA -> Ana"),
                                         QString::fromUtf8("NOME DO USUÁRIO: ANA -> ") + nome60,
                                         QString::fromUtf8("NÚMERO DO IMÓVEL: 12 ->   1234567"),
                                         QString::fromUtf8("SERVIÇO DO USUÁRIO: 1 -> 2")}));
    EXPECT_TRUE(problemas().isEmpty());

    // An unknown street and route are reported under codes 1 and 3; an
    // unchanged unknown street is not looked up.
    contas().exec("DELETE FROM auditoria");
    // Only the survey changes, so the rest of the row still equals the register and the two
    // unknown codes are the only findings.
    contas().exec("UPDATE RECAD_DADOS SET end_imo = 30, quadrante_zona = 'Z'");
    ASSERT_TRUE(importa());
    EXPECT_EQ(problemasComCodigo(),
              (QStringList{QString::fromUtf8("1: Código de Logradouro '(30)' informado não existe na tabela LOGRADOURO"),
                           QString::fromUtf8("3: A Rota de leitura informada ('Z-4-5-6') não existe na tabela "
                                             "ROTA_LEITURA.")}));
    contas().exec("DELETE FROM RECAD_DADOS_PROBL");
    contas().exec("UPDATE USUARIO SET end_imo = 30");
    // Register and survey now both say street 30, so the street is equal and goes unreported. Only
    // the route problem remains, and a position that was refused leaves no audit line.
    ASSERT_TRUE(importa());
    EXPECT_EQ(problemasComCodigo().size(), 1);
    EXPECT_TRUE(auditorias().isEmpty());
}

// Another connection's additional-data row holds B-4-5-6-7 (the address
// import wrote it there): the dated import takes the next free sequence.
TEST_F(ImportacaoDatada, APositionHeldInAnotherConnectionsAdditionalDataRowIsTaken)
{
    // In USUARIO this connection stays at A-1-2-3-5. Sequence 7 is occupied only through its
    // additional-data row, where the route parts are stored as text, so the search has to cover
    // both tables: 7 is taken and 8 is free.
    ligacao(2);
    adicional(2);
    contas().exec("UPDATE DADOSADICIONAISUSUARIO SET Quadrante_zona = 'B', sub_quadrante_rota = '4', setor = '5', "
                  "quadra = '6', sequencia = 7 WHERE cod_ligacao = 2");
    levantamento({"quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sequencia"}, {"B", 4, 5, 6, 7});
    ASSERT_TRUE(importa());
    EXPECT_EQ(contas().scalar("SELECT sequencia FROM Alt_Mapa_Cadastral WHERE cod_ligacao = 1").toInt(), 8);
}

TEST_F(ImportacaoDatada, TheSituationMeterAndReadingRulesWriteTheirOwnCodes)
{
    // The import stamps a new reading with the day it runs, not with the survey date, so the
    // expected text is built from the clock.
    const QString hoje = QDate::currentDate().toString("ddMMyyyy");
    const QString instalacao = QString::fromUtf8(
        "9: A data de instação do hidrômetro é maior que a data do recadastramento, ou seja, o hidrômetro foi "
        "cadastrado depois que foi feito o recadastramento.");
    // The first group of members is the survey override, the next the register before the import,
    // and the rest the outcome. The last three default to the unchanged register, so a case spells
    // them out only when it expects something else.
    struct Caso {
        const char *nome;
        QStringList colunas;
        db::Binds valores;
        const char *situacao, *hidrometro;
        QDate instalado;
        QString leitura;
        QStringList problemas, auditoria;
        QString situacaoFinal = "A", hidrometroFinal = "A12345", leituraFinal = kLeitura1500;
    };
    const QString rotuloSit = QString::fromUtf8("SITUAÇÃO DO USUÁRIO: ");
    // Operation type 2 writes the meter and the situation even when they are equal, which is why a
    // line from A12345 to A12345 is expected.
    const QString medidor = QString::fromUtf8("NÚMERO DO HIDRÔMETRO: A12345 -> A12345");
    // A reading of 0 is ignored without a report, though 0 is below 1500; 1200 is reported and not
    // applied; 1600 is applied for type 2 without an audit line. For the situation, code 3 on an
    // active register is reported only, while code 1 on a cut one is both reported and applied.
    const QVector<Caso> casos{
        {"type 2 writes A over A, and the meter too", {"tipo_operacao", "situacao", "leitura_hidrom"},
         {"2", "01", 0}, "A", "A12345", {}, {}, {}, {medidor, rotuloSit + "A -> A"}},
        {"code 3 on an active register", {"situacao"}, {"03"}, "A", "A12345", {}, {},
         {QString::fromUtf8("8: Usuário ativo na tabela USUARIO e no recadastramento foi informado como desligado a "
                            "pedido. Informação não atualizada.")},
         {}},
        {"code 1 on a cut register", {"situacao"}, {"01"}, "D", "A12345", {}, {},
         {QString::fromUtf8("8: Usuário não estava \"ativo\" e foi informado como \"ativo\" no recadastramento. "
                            "Provavel ligação clandestina")},
         {rotuloSit + "D -> A"}},
        {"a meter installed after the survey", {"num_hidrometro"}, {"B67890"}, "A", "A12345", QDate(2024, 5, 15),
         {}, {instalacao}, {}},
        {"a meter installed before the survey", {"num_hidrometro"}, {" B67890"}, "A", "A12345", QDate(2024, 5, 1),
         {}, {}, {QString::fromUtf8("NÚMERO DO HIDRÔMETRO: A12345 ->  B67890")}, "A", "B67890"},
        {"a meter type 99 for a K meter", {"num_hidrometro", "tipo_hidrometro"}, {"K555", "99"}, "A", "K555", {}, {},
         {}, {}, "A", "K555"},
        {"a meter type that is not a number", {"tipo_hidrometro"}, {"XX"}, "A", "A12345", {}, {}, {}, {}},
        {"a lower reading", {"leitura_hidrom"}, {1200}, "A", "A12345", {}, {},
         {QString::fromUtf8("10: A leitura vinda do recadastramento '000001200' é menor que a leitura na tabela "
                            "USUARIO '1500' - Atualização não efetuada")},
         {}},
        {"type 2 writes the reading without audit", {"tipo_operacao", "leitura_hidrom"}, {"2", 1600}, "A",
         "A12345", {}, {}, {}, {medidor, rotuloSit + "A -> A"}, "A", "A12345", "00000160000" + hoje},
        {"a stored reading that is not a number", {"leitura_hidrom"}, {1600}, "A", "A12345", {}, "ABC",
         {QString::fromUtf8("10: A leitura na tabela USUARIO não é numérica ('ABC') - Atualização não efetuada")}, {},
         "A", "A12345", "ABC"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_PROBL", "auditoria"})
            contas().exec(QString("DELETE FROM ") + t);
        // Puts the register back before each case, as earlier ones change the situation, the meter
        // and the reading. An empty installation date means 1 May, before the survey, and an empty
        // reading means 1500.
        contas().exec("UPDATE USUARIO SET situacao = ?, hidrometro = ?, dt_ligacao_h = ?, leitura14 = ?",
                      {k.situacao, k.hidrometro,
                       QDateTime(k.instalado.isValid() ? k.instalado : QDate(2024, 5, 1), QTime(0, 0)),
                       k.leitura.isEmpty() ? kLeitura1500 : k.leitura});
        // Created in the first pass and kept after that, because no case changes these rows.
        // Without them every case would also audit the creation of new ones.
        if (contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO").toInt() == 0) {
            adicional();
            gpsExistente();
        }
        QStringList colunas = k.colunas;
        db::Binds valores = k.valores;
        // Repeats the case's own stored meter in the survey, so that a case about something else
        // never becomes a change of meter.
        if (!colunas.contains("num_hidrometro")) {
            colunas << "num_hidrometro";
            valores << k.hidrometro;
        }
        levantamento(colunas, valores);
        ASSERT_TRUE(importa());
        EXPECT_EQ(usuario("situacao").toString(), k.situacaoFinal);
        EXPECT_EQ(usuario("hidrometro").toString().trimmed(), k.hidrometroFinal);
        EXPECT_EQ(usuario("leitura14").toString(), k.leituraFinal);
        // The complete lists are compared, so an unexpected extra row fails a case just as a
        // missing one does.
        EXPECT_EQ(problemasComCodigo(), k.problemas);
        EXPECT_EQ(auditoriasOrdenadas(), ordenada(k.auditoria));
    }
}

TEST_F(ImportacaoDatada, AFailedRowLeavesNothingOfItsOwnRows)
{
    ligacao(2);
    contas().exec("UPDATE USUARIO SET situacao = 'D' WHERE cod_ligacao = 2");
    // Chosen so that one survey row has work in many places: a situation change with its problem
    // row, a lower reading, a map move, and new additional-data and GPS rows. Connection 1 has no
    // survey row and stays out of it.
    levantamento({"situacao", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "leitura_hidrom"},
                 {"01", "B", 4, 5, 6, 1200}, 2);
    falhaNaLigacao2("USUARIO", "UPDATE");
    caixa::Roteiro r;
    // Answer 2 gives up instead of retrying, so the import returns false after a single box.
    r.responde(2);
    EXPECT_FALSE(importa());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(auditorias(2).isEmpty());
    EXPECT_TRUE(problemas(2).isEmpty());
    // Counted without a filter: connection 2 is the only one surveyed and neither row was set up
    // beforehand, so any row in these tables would be one that survived the failure.
    for (const char *t : {"DADOSADICIONAISUSUARIO", "DADOSADICIONAISUSUARIO16", "Alt_Mapa_Cadastral"})
        EXPECT_EQ(contas().scalar(QString("SELECT COUNT(*) FROM ") + t).toInt(), 0) << t;
    EXPECT_EQ(usuario("situacao", 2).toString(), "D");
}

} // namespace
