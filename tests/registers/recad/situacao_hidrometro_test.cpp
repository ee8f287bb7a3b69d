// The meter-situation import: situations by code, register letter and
// operation type, the meter number against the survey date, readings, the
// state registration's CNPJ check, inscriptions under the setting and the
// GPS position.

#include "registers/recad/importacao.h"

#include "common/caixa.h"

#include <QRegularExpression>
#include "registers/recad/recad_teste.h"

using namespace rq;
using namespace rq::recad;

namespace {

// Survey rows are written under this file, year and cycle and the import is called with the same
// three values, so levantamento() and importa() must keep using them together.
constexpr int kArqSh = 31, kAnoSh = 2024, kCicloSh = 1;
// The meter test measures installation dates against this day: 9 May lets a new meter number
// through, 10 May itself does not.
const QDate kDataSh(2024, 5, 10);

// Each test adds layout rows, sets what the register holds, writes the survey row, runs the import
// and reads back register, problem and audit rows. Everything hangs on connection 1, except in the
// failure test, which adds connection 2.
class ImportacaoSituacao : public RecadTeste {
protected:
    void SetUp() override
    {
        // The base step must come first: it empties the layout table and rebuilds RECAD_DADOS with
        // the looser NOT NULL rules that the short survey rows below rely on.
        RecadTeste::SetUp();
        contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (1)");
        // Tests set the old values of this row with UPDATE, which would match nothing if the row
        // did not exist.
        contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento) "
                      "VALUES (1, 0, '0')");
    }
    // SetUp runs once per test, not once per table case, so looping tests call this first in each
    // round. The USUARIO and DADOSADICIONAISUSUARIO rows survive it, so a case must set again the
    // columns it depends on.
    void limpa()
    {
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_LAYOUT", "RECAD_DADOS_PROBL", "auditoria",
                              "DadosAdicionaisUsuario06", "DADOSADICIONAISUSUARIO16", "ControleTelas"})
            contas().exec(QString("DELETE FROM ") + t);
    }
    // Names and values must match in number and order, and at least one column is needed, or the
    // column list would end in a comma. Two columns give three key marks plus ", ?, ?", five binds
    // in all.
    void levantamento(const QStringList &colunas, const db::Binds &valores)
    {
        // The marks are positional, so the three key values have to stand before the caller's.
        db::Binds b{kArqSh, kAnoSh, kCicloSh};
        b << valores;
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, " + colunas.join(", ") +
                          ") VALUES (?, ?, ?, 2, 1" + QString(", ?").repeated(int(colunas.size())) + ")",
                      b);
    }
    bool importa() { return ImportaRecad_SituacaoHidrometro(contas(), kArqSh, kAnoSh, kCicloSh, kDataSh, nullptr); }
    // Returned as a QVariant so that the caller picks the conversion; toString() makes a null and
    // an empty column look the same.
    QVariant usuario(const QString &coluna)
    {
        return contas().scalar("SELECT " + coluna + " FROM USUARIO WHERE cod_ligacao = 1");
    }
    // "code: text" of each problem row.
    QStringList problemasComCodigo()
    {
        // Unlike problemas(), this reads the rows of all connections and keeps the field code,
        // which tells the fixed codes 9, 10 and 46 from a layout row's own Indice.
        QStringList r;
        for (const db::Row &l : contas().query("SELECT cod_campo, descricao FROM RECAD_DADOS_PROBL ORDER BY cod_campo"))
            r << QString::number(l.integer("cod_campo")) + ": " + l.text("descricao");
        return r;
    }
    // This inserts and never updates, so a second call without limpa() in between would add
    // another row for the same setting.
    void controle6(const QString &valor)
    {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, Valor) VALUES (?, 'CONTROLE', 6, ?)",
                      {estado().Sistema_Contas, valor});
    }
};

// With operation type 1 the held letter decides whether the code is written, reported or both;
// with type 2 a known code is written without a problem row.
TEST_F(ImportacaoSituacao, TheSituationFollowsTheCodeTheRegisterLetterAndTheOperationType)
{
    // A typed null binds as NULL, which keeps "never filled" apart from the empty string that
    // another case stores.
    const QVariant nulo(QMetaType(QMetaType::QString));
    const QString ativo = QString::fromUtf8("Usuário ativo na tabela USUARIO e no recadastramento foi informado como ");
    const QString naoAtualizada = QString::fromUtf8(". Informação não atualizada.");
    // An empty problema or auditoria means that no such row may exist, not that the check is
    // skipped.
    struct Caso {
        const char *nome, *codigo, *operacao, *modo;
        QVariant registro;
        const char *esperado;
        QString problema;
        QStringList auditoria;
    };
    const QString rotulo = QString::fromUtf8("SITUAÇÃO DO USUÁRIO: ");
    // Code 01 on letter D both writes A and reports the change, while the same pair under type 2
    // only writes. "2" counts as 02. In blank-only mode, 02 over A gives the blank-only text with
    // the collected code, not the text about an active user.
    const QVector<Caso> casos{
        {"01 on an active register", "01", "1", "S", "A", "A", {}, {}},
        {"01 on a cut register", "01", "1", "S", "D", "A",
         QString::fromUtf8("Usuário não estava \"ativo\" e foi informado como \"ativo\" no recadastramento. Provavel "
                           "ligação clandestina"),
         {rotulo + "D -> A"}},
        {"02 on an active register", "02", "1", "S", "A", "A",
         QString::fromUtf8("Usuário \"ativo\" na tabela USUARIO e no recadastramento foi informado como cortado por "
                           "falta de pagamento. Informação não atualizada."),
         {}},
        {"02 on a cut register", "02", "1", "S", "D", "D", {}, {}},
        {"02 on a null register", "2", "1", "S", nulo, "D", {}, {rotulo + " -> D"}},
        {"03 on an active register", "03", "1", "S", "A", "A", ativo + "desligado a pedido" + naoAtualizada, {}},
        {"04 on a feasible register", "04", "1", "S", "F", "T", {}, {rotulo + "F -> T"}},
        {"05 on an active register", "05", "1", "S", "A", "A", ativo + QString::fromUtf8("factível") + naoAtualizada,
         {}},
        {"06 on an active register", "06", "1", "S", "A", "A", ativo + "cancelado" + naoAtualizada, {}},
        {"07 does not exist", "07", "1", "S", "A", "A",
         QString::fromUtf8("Situação informada ('07') não existe na tabela USUARIO."), {}},
        {"type 2 writes the letter even when equal", "03", "2", "S", "P", "P", {}, {rotulo + "P -> P"}},
        {"type 2 as 02 counts too", "01", "02", "S", "D", "A", {}, {rotulo + "D -> A"}},
        {"type 2 ignores an unknown code", "07", "2", "S", "A", "A", {}, {}},
        {"blank-only keeps a held letter", "02", "1", "B", "A", "A", kProblemaSoVazio + "02", {}},
        {"blank-only fills an empty register", "02", "1", "B", "", "D", {}, {rotulo + " -> D"}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // The clearing must precede layout(), since it deletes the layout rows too.
        limpa();
        layout("situacao", k.modo);
        contas().exec("UPDATE USUARIO SET situacao = ? WHERE cod_ligacao = 1", {k.registro});
        levantamento({"situacao", "tipo_operacao"}, {k.codigo, k.operacao});
        // A failed import ends the whole test here, because the values read below would say
        // nothing about the rule under test.
        ASSERT_TRUE(importa());
        EXPECT_EQ(usuario("situacao").toString(), k.esperado);
        EXPECT_EQ(problemas(), k.problema.isEmpty() ? QStringList() : QStringList{k.problema});
        EXPECT_EQ(auditorias(), k.auditoria);
    }
}

// The additional-data row keeps the survey's code whole, whatever the
// operation type; a rerun finds it equal.
TEST_F(ImportacaoSituacao, TheAdditionalDataSituationKeepsTheCollectedCode)
{
    const QVariant nulo(QMetaType(QMetaType::QString));
    const QString rotulo = QString::fromUtf8("SITUAÇÃO DO USUÁRIO: ");
    struct Caso {
        const char *nome, *codigo, *modo;
        QVariant armazenado;
        const char *esperado;
        QString problema;
        QStringList auditoria;
    };
    // Here 07 is stored like any other code, although the same code is refused for the USUARIO
    // letter. Blank-only mode still protects a filled value: 01 over 02 leaves 02 and one problem
    // row.
    const QVector<Caso> casos{
        {"a code on a null value", "01", "S", nulo, "01", {}, {rotulo + " -> 01"}},
        {"a code on a blank value in blank-only mode", "04", "B", "", "04", {}, {rotulo + " -> 04"}},
        {"the same code", "03", "S", "03", "03", {}, {}},
        {"another code", "06", "S", "02", "06", {}, {rotulo + "02 -> 06"}},
        {"a code the register has no letter for", "07", "S", "01", "07", {}, {rotulo + "01 -> 07"}},
        {"blank-only keeps a held code", "01", "B", "02", "02", kProblemaSoVazio + "01", {}},
    };
    // Both operation types share one set of expectations, so a result that depended on the type
    // would fail in one of the two rounds.
    for (const char *operacao : {"1", "2"}) {
        for (const Caso &k : casos) {
            SCOPED_TRACE(std::string(k.nome) + ", operation type " + operacao);
            limpa();
            layout("situacao", k.modo, "DADOSADICIONAISUSUARIO");
            // The letter D is there to be left alone: a code 01 aimed at USUARIO would turn it
            // into A, which the check on the register below would catch.
            contas().exec("UPDATE USUARIO SET situacao = 'D' WHERE cod_ligacao = 1");
            contas().exec("UPDATE DADOSADICIONAISUSUARIO SET Situacao = ? WHERE cod_ligacao = 1", {k.armazenado});
            levantamento({"situacao", "tipo_operacao"}, {k.codigo, operacao});
            ASSERT_TRUE(importa());
            // The second run must add nothing. A 04 filled in blank-only mode is now equal to the
            // survey, so it yields neither a second audit row nor a blank-only problem.
            ASSERT_TRUE(importa());
            EXPECT_EQ(contas().scalar("SELECT Situacao FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 1").toString(),
                      k.esperado);
            EXPECT_EQ(usuario("situacao").toString(), "D");
            EXPECT_EQ(problemas(), k.problema.isEmpty() ? QStringList() : QStringList{k.problema});
            EXPECT_EQ(auditorias(), k.auditoria);
        }
    }
}

// For type 1, a number is replaced only if both sides are filled, they differ after trimming and
// the installation date lies before the survey day. A missing date counts as not before it.
TEST_F(ImportacaoSituacao, AMeterNumberChangesOnlyAfterItsInstallationDate)
{
    const QVariant nulo(QMetaType(QMetaType::QString));
    const QVariant semData(QMetaType(QMetaType::QDateTime));
    // The 9 is a fixed field code, not the Indice of the layout row, so it can be written out
    // here.
    const QString instalacao = QString::fromUtf8(
        "9: A data de instação do hidrômetro é maior que a data do recadastramento, ou seja, o hidrômetro foi "
        "cadastrado depois que foi feito o recadastramento.");
    const QString rotulo = QString::fromUtf8("NÚMERO DO HIDRÔMETRO: ");
    // registro is the meter held in USUARIO, coletado the surveyed one, and instalado goes into
    // dt_ligacao_h.
    struct Caso {
        const char *nome;
        QVariant registro, coletado;
        const char *operacao, *modo;
        QVariant instalado;
        QString esperado;
        QStringList problemas, auditoria;
    };
    const QDateTime dia(QDate(2024, 5, 9), QTime(0, 0)), mesmoDia(kDataSh, QTime(0, 0));
    // An empty meter in mode S is only reported, yet a null one in mode B is filled. The type 2
    // case passes two barriers at once, a filled meter in blank-only mode and no installation
    // date.
    const QVector<Caso> casos{
        {"a meter removed", "A123", "", "1", "S", dia, "A123",
         {QString::fromUtf8("9: O usuário possuía o hidrômetro 'A123', e de acordo com o recadastramento não possui "
                            "mais hidrômetro.")},
         {}},
        {"a meter added to an empty one", "", "B77", "1", "S", dia, "",
         {QString::fromUtf8("9: O usuário não possuía hidrômetro, e de acordo com o recadastramento, agora possui o "
                            "hidrômetro 'B77'.")},
         {}},
        {"the same meter", "A123", " A123 ", "1", "S", dia, "A123", {}, {}},
        {"installed on the survey day", "A123", "B77", "1", "S", mesmoDia, "A123", {instalacao}, {}},
        {"installed the day before", "A123", " B77", "1", "S", dia, "B77", {}, {rotulo + "A123 ->  B77"}},
        {"no installation date", "A123", "B77", "1", "S", semData, "A123", {instalacao}, {}},
        {"a null meter is filled in blank-only mode", nulo, "B77", "1", "B", dia, "B77", {}, {rotulo + " -> B77"}},
        {"a filled meter is kept in blank-only mode", "A123", "B77", "1", "B", dia, "A123",
         {"L: " + kProblemaSoVazio + "B77"}, {}},
        {"type 2 writes without any test", "A123", "B77", "2", "B", semData, "B77", {}, {rotulo + "A123 -> B77"}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        // The Indice is known only once the row is inserted, so the expected texts carry a
        // placeholder for it.
        const int campo = layout("num_hidrometro", k.modo);
        contas().exec("UPDATE USUARIO SET hidrometro = ?, dt_ligacao_h = ? WHERE cod_ligacao = 1",
                      {k.registro, k.instalado});
        levantamento({"num_hidrometro", "tipo_operacao"}, {k.coletado, k.operacao});
        ASSERT_TRUE(importa());
        // Trimming leaves open whether the stored number keeps its padding; the audit text does
        // keep it, hence the two spaces before B77.
        EXPECT_EQ(usuario("hidrometro").toString().trimmed(), k.esperado);
        // "L" stands for the layout row's own code.
        QStringList esperados = k.problemas;
        // The anchor limits the change to the leading mark: with Indice 5, "L: text" becomes "5:
        // text", while texts that begin with "9:" stay as they are.
        esperados.replaceInStrings(QRegularExpression("^L:"), QString::number(campo) + ":");
        EXPECT_EQ(problemasComCodigo(), esperados);
        EXPECT_EQ(auditorias(), k.auditoria);
    }
}

TEST_F(ImportacaoSituacao, AReadingIsOnlyReportedUnlessTheOperationTypeIs2)
{
    // A written reading carries the day of the import, not the survey date.
    const QString hoje = QDate::currentDate().toString("ddMMyyyy");
    struct Caso {
        const char *nome;
        int coletada;
        const char *operacao;
        QVariant registro;
        QString esperado, problema;
    };
    // leitura14 holds nine digits of reading, then 00, then the date as ddMMyyyy. Only the first
    // nine are compared, and the problem text shows them without leading zeros, as '150'.
    const QString r150 = "000000150" + QString("00") + "01012024";
    // Zero counts as nothing collected, even under type 2, which otherwise writes. Type 1 leaves
    // the column alone in each case: 120 and 170 against 150 differ only in the text reported.
    const QVector<Caso> casos{
        {"a zero reading does nothing", 0, "2", r150, r150, {}},
        {"a lower reading is refused", 120, "1", r150, r150,
         QString::fromUtf8("10: A leitura vinda do recadastramento '000000120' é menor que a leitura na tabela USUARIO "
                           "'150' - Atualização não efetuada")},
        {"a higher reading is reported", 170, "1", r150, r150,
         QString::fromUtf8("10: A leitura vinda do recadastramento '000000170' é maior que a leitura na tabela USUARIO "
                           "'150' - Informativo")},
        {"an equal reading does nothing", 150, "1", r150, r150, {}},
        {"type 2 writes the reading in 9 digits, 00 and today", 150, "2", r150, "00000015000" + hoje, {}},
        {"a stored reading that is not a number", 150, "1", "ABC", "ABC",
         QString::fromUtf8("10: A leitura na tabela USUARIO não é numérica ('ABC') - Atualização não efetuada")},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        layout("leitura_hidrom", "S");
        contas().exec("UPDATE USUARIO SET leitura14 = ? WHERE cod_ligacao = 1", {k.registro});
        levantamento({"leitura_hidrom", "tipo_operacao"}, {k.coletada, k.operacao});
        ASSERT_TRUE(importa());
        EXPECT_EQ(usuario("leitura14").toString(), k.esperado);
        EXPECT_EQ(problemasComCodigo(), k.problema.isEmpty() ? QStringList() : QStringList{k.problema});
        // This holds for the type 2 case too: the reading is replaced without an audit row.
        EXPECT_TRUE(auditorias().isEmpty());
    }
}

TEST_F(ImportacaoSituacao, TheStateRegistrationNeedsTheRegistersCnpjs)
{
    layout("inscricao_estadual", "S", "DADOSADICIONAISUSUARIO");
    // A value in Doc_CNPJ_prop does not make up for an empty Doc_CNPJ.
    contas().exec("UPDATE USUARIO SET Doc_CNPJ = '', Doc_CNPJ_prop = '1' WHERE cod_ligacao = 1");
    // The collected value is blank on purpose: the problem is still reported, with nothing after
    // its last colon, so a blank does not end the work before the CNPJ check.
    levantamento({"inscricao_estadual"}, {""});
    ASSERT_TRUE(importa());
    EXPECT_EQ(problemas(), QStringList{QString::fromUtf8("Esta ligação não possui CNPJ cadasstrado, não é possível "
                                                         "inserir Inscrição estadual. Valor coletado: ")});
    contas().exec("UPDATE USUARIO SET Doc_CNPJ = '12', Doc_CNPJ_prop = '34' WHERE cod_ligacao = 1");
    contas().exec("UPDATE RECAD_DADOS SET inscricao_estadual = ' 555 '");
    ASSERT_TRUE(importa());
    // The register gets the trimmed value, while the audit row below keeps the blanks around 555
    // as collected.
    EXPECT_EQ(contas().scalar("SELECT inscricao_estadual FROM DADOSADICIONAISUSUARIO").toString(), "555");
    EXPECT_EQ(auditorias(), QStringList{QString::fromUtf8("INSCRIÇÃO ESTADUAL:  ->  555 ")});
}

TEST_F(ImportacaoSituacao, TheInscriptionIsRewrittenOnlyUnderTheSettingAndWhenItIsTheOnlyOne)
{
    struct Caso {
        const char *nome, *controle;
        // linhas is how many inscription rows exist before the import; inscricoes is what they
        // must hold afterwards.
        int linhas;
        QStringList inscricoes, problemas;
    };
    const QString varias = QString::fromUtf8(
        "46: Este usuário possui mais do que uma inscrição cadastral, a atualização deverá ser manual. (Inscrição "
        "cadastral vinda do recadastramento: 900)");
    // Only SIM opens the update. With no row to rewrite none is created, and with two both stay
    // and the collected 900 goes into the problem text.
    const QVector<Caso> casos{
        {"no setting", nullptr, 1, {"100"}, {}},
        {"the setting off", "NAO", 1, {"100"}, {}},
        {"no inscription row", "SIM", 0, {}, {}},
        {"one inscription row", "SIM", 1, {"900"}, {}},
        {"two inscription rows", "SIM", 2, {"100", "101"}, {varias}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        // A null controle leaves the setting's row out altogether, a different case from a row
        // that says NAO.
        if (k.controle)
            controle6(k.controle);
        layout("inscricao_cadastral", "S", "DADOSADICIONAISUSUARIO06");
        for (int i = 0; i < k.linhas; ++i)
            contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad) VALUES (1, ?)",
                          {QString::number(100 + i)});
        levantamento({"inscricao_cadastral"}, {"900"});
        ASSERT_TRUE(importa());
        ASSERT_TRUE(importa()); // a second run leaves one problem row
        QStringList r;
        for (const db::Row &l : contas().query("SELECT InscricaoCad FROM DadosAdicionaisUsuario06 ORDER BY InscricaoCad"))
            r << l.text("InscricaoCad");
        EXPECT_EQ(r, k.inscricoes);
        EXPECT_EQ(problemasComCodigo(), k.problemas);
        // The whole && expression is the condition of the ?:. One audit row after two runs shows
        // that the second found 900 already in place; a null controle becomes an empty QString and
        // compares unequal to SIM.
        EXPECT_EQ(auditorias().size(), k.linhas == 1 && QString(k.controle) == "SIM" ? 1 : 0);
    }
}

TEST_F(ImportacaoSituacao, TheGpsPositionTakesBothCoordinatesPerVisit)
{
    // One blank coordinate: nothing for either target.
    layout("gps_longitude", "B", "DADOSADICIONAISUSUARIO16");
    // Each coordinate has its own layout row, yet the two are judged and written as a pair.
    layout("gps_latitude", "B", "DADOSADICIONAISUSUARIO16");
    // A latitude of one space counts as blank and also holds back the filled longitude.
    levantamento({"gps_longitude", "gps_latitude"}, {"-47.1", " "});
    ASSERT_TRUE(importa());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO16").toInt(), 0);

    // A missing row is created only in blank-only mode, once.
    contas().exec("UPDATE RECAD_DADOS SET gps_latitude = ' -22.9 '");
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET AtualizacaoImediata = 'S'");
    ASSERT_TRUE(importa());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO16").toInt(), 0);
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET AtualizacaoImediata = 'B'");
    ASSERT_TRUE(importa());
    const db::Row g = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO16").first();
    EXPECT_EQ(g.text("gps_longitude"), "-47.1");
    EXPECT_EQ(g.text("gps_latitude"), "-22.9");
    EXPECT_EQ(auditorias(), (QStringList{"GPS LATITUDE:  -> -22.9", "GPS LONGITUDE:  -> -47.1"}));

    // The additional-data row: blank-only stops at a filled longitude.
    contas().exec("DELETE FROM auditoria");
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET TabelaRelacionada = 'DADOSADICIONAISUSUARIO'");
    // The latitude is left null to show that the longitude decides for both: in blank-only mode
    // the empty latitude is not filled either.
    contas().exec("UPDATE DADOSADICIONAISUSUARIO SET gps_longitude = '-40', gps_latitude = NULL");
    ASSERT_TRUE(importa());
    // Two layout rows give the same text twice, both naming the longitude and its collected value.
    EXPECT_EQ(problemas(), QStringList(2, kProblemaSoVazio + "GPS_Longitude - -47.1"));
    EXPECT_TRUE(auditorias().isEmpty());
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET AtualizacaoImediata = 'S'");
    ASSERT_TRUE(importa());
    EXPECT_EQ(auditorias(), (QStringList{"GPS LATITUDE:  -> -22.9", "GPS LONGITUDE: -40 -> -47.1"}));
}

// Connections without additional-data row get one, and a failed row leaves
// none of its position, inscription, audit or problem rows.
TEST_F(ImportacaoSituacao, AFailedRowLeavesNothingOfItsOwnRows)
{
    // Connection 2 starts without an additional-data row, so the last check can tell whether one
    // created during the import was undone.
    contas().exec("INSERT INTO USUARIO (cod_ligacao, situacao) VALUES (2, 'D')");
    // Without the setting the inscription would stay at 1 anyway, and the check on it would prove
    // nothing.
    controle6("SIM");
    layout("situacao", "S");
    layout("gps_longitude", "B", "DADOSADICIONAISUSUARIO16");
    layout("inscricao_cadastral", "S", "DADOSADICIONAISUSUARIO06");
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad) VALUES (2, '1')");
    // Written out because levantamento() serves connection 1 only. Code 01 on letter D calls for
    // an update to A, which sets off the trigger, and for a problem row, so finding no problem row
    // afterwards is a real test of the undoing.
    contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, situacao, gps_longitude, "
                  "gps_latitude, inscricao_cadastral) VALUES (?, ?, ?, 2, 2, '01', '1', '2', '9')",
                  {kArqSh, kAnoSh, kCicloSh});
    // Only updates of USUARIO fail; the other tables accept their writes, so what is missing at
    // the end was undone rather than refused.
    falhaNaLigacao2("USUARIO", "UPDATE");
    // The prepared answer has to be in place before the import runs, and the failing row must use
    // it exactly once.
    caixa::Roteiro r;
    r.responde(2);
    EXPECT_FALSE(importa());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(auditorias(2).isEmpty());
    EXPECT_TRUE(problemas(2).isEmpty());
    // Blank-only mode creates this row when the import succeeds, as the GPS test shows, so zero
    // rows means the insert did not outlive the failure.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO16").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT InscricaoCad FROM DadosAdicionaisUsuario06").toString(), "1");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 2").toInt(), 0);
}

} // namespace
