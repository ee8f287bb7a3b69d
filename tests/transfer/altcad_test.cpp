/*
 * Runs the transfer engine over registration-change requests and checks what each numbered item
 * writes to the connection, its related tables and the audit log. A test sets up the control row,
 * connections and requests, scripts the answers to message boxes, runs the engine through roda or
 * with its own InicioTransf, and then reads the tables back as text. A request that went through
 * is marked S in ArqGeradoContasConsumo, while a failed one stays N and must leave nothing
 * written. The item values are packed strings whose layouts differ from item to item.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "platform/db/dinheiro.h"
#include "harness/caixa_em_transacao.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"
#include "transfer/transferencia.h"

#include <QDate>
#include <QStringList>
#include <tuple>
#include <utility>
#include <vector>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

// Reference month shared by every request here. It is also the second half of the key that roda
// builds.
const QString kRefA = "202403";
using ItensA = std::vector<std::pair<int, QString>>;

} // namespace

class AltCadTransf : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
        // pedidoA creates its requests with this type 20, so the row has to exist before any of
        // them is transferred.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 20}, {"tipo", 0}, {"emite_Conta", "N"}, {"emite_os", "N"}, {"corte_relig", "N"},
                {"Informa_Contas_e_Consumo", "T"}, {"cod_servicoCC", 0}});
    }
    // lixo goes into Tabela_lixo. It stays 0 except in the waste-fee test, which needs 2.
    void controleA(int lixo = 0)
    {
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"}, {"LeituraComImpConta", 0},
                {"OS_divide_natureza", "N"}, {"Tabela_lixo", lixo}});
    }
    // A registration-change request of the connection with its items.
    void pedidoA(qint32 num, qint32 cod, const ItensA &itens)
    {
        // The request starts at N so that the S read by arq() can only come from the transfer. The
        // digit 7 and the text PEDIDO come back in later checks, in a refusal message and in the
        // request's observation.
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefA}, {"tipo_requerimento", 20},
                {"Situacao", 4}, {"Cod_ligacao", cod}, {"ArqGeradoContasConsumo", "N"}, {"dv_requerimento", 7},
                {"observacaoReq", "PEDIDO"}, {"Tipo_Cobranca", 0}, {"data_requerimento", dia(1, 3, 2024)}});
        for (const auto &[tipo, valor] : itens)
            insere(req(), "Requerimento_AltCad",
                   {{"Tipo_AltCad", tipo}, {"num_requerimento", num}, {"data_ref_requerimento", kRefA},
                    {"alteracao", valor}});
    }
    // mais adds the columns a test cares about, such as the meter and its reading. Columns already
    // listed here should not be repeated in it, since the two lists are simply joined into one
    // insert.
    void osA(qint32 num, qint32 numOS, const Campos &mais, const QString &natureza = "TROCA DE HIDROMETRO")
    {
        Campos c{{"num_os", numOS},           {"ano_os", 2024},   {"num_requerimento", num},
                 {"data_ref_requerimento", kRefA}, {"situacao", "3"}, {"natureza", natureza}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "OS", c);
    }
    void roda(QList<qint32> nums, qint16 origem = 2)
    {
        InicioTransf in;
        in.vOrigemForm = origem;
        // Each key is the number padded to six digits followed by the month: request 1 becomes
        // 000001202403. The requests are handed over by key, so Carrega is not called on this
        // path.
        for (qint32 n : nums)
            in.vArrayRequerimento << QString("%1").arg(n, 6, 10, QChar('0')) + kRefA;
        in.vArrayIndice = qint16(in.vArrayRequerimento.size());
        MotorTransf m(in);
        m.InicioAtualizacao();
    }
    // Looks up by number alone, which is enough because all requests share one reference month.
    // Numbers must therefore stay unique within a test.
    QString arq(qint32 num)
    {
        return req().scalar("SELECT ArqGeradoContasConsumo FROM Requerimento WHERE num_requerimento = ?", {num}).toString();
    }
    // A column of the connection as stored (blanks kept); dates as dd/MM/yyyy.
    QString usu(qint32 cod, const QString &col)
    {
        // The column name is joined into the statement, so it must be a literal of the test. A
        // missing connection and a null column both give the text NULL.
        const db::Rows r = contas().query("SELECT " + col + " FROM usuario WHERE cod_ligacao = ?", {cod});
        if (r.isEmpty() || r.front().isNull(col))
            return "NULL";
        const QVariant v = r.front().value(col);
        // Only values longer than eight characters are shown as dates, so a short code such as
        // 202402 is returned as stored even if it could be read as a date.
        if (r.front().dateTime(col).isValid() && v.toString().size() > 8)
            return r.front().dateTime(col).date().toString("dd/MM/yyyy");
        return v.toString();
    }
    // Gives one text per row with the columns joined by a bar. Unlike usu it trims every value, so
    // a test about stored blanks has to use usu instead.
    QStringList consulta(const QString &sql, const db::Binds &b = {})
    {
        QStringList out;
        for (const db::Row &r : contas().query(sql, b)) {
            QStringList cols;
            for (int i = 0; i < r.size(); ++i) {
                const QVariant v = r.at(i);
                const QString nome = r.names().at(i);
                if (v.isNull())
                    cols << "NULL";
                else if (r.dateTime(nome).isValid() && v.toString().size() > 8)
                    cols << r.dateTime(nome).date().toString("dd/MM/yyyy");
                else
                    cols << v.toString().trimmed();
            }
            out << cols.join("|");
        }
        return out;
    }
    int contaA(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b, 0).toInt(); }
    // Formats with two decimals, so that 80.5 and 80.50 compare equal whatever scale the database
    // returns.
    QString dinheiro(const QString &sql, const db::Binds &b = {})
    {
        return db::Dinheiro::deVariant(contas().scalar(sql, b)).texto(2);
    }
};

// Each direct item writes its column by its own rule; an item without a
// branch changes nothing.
TEST_F(AltCadTransf, EachDirectItemWritesItsColumnByItsRule)
{
    controleA();
    // The initial value differs from the expected one wherever a write should happen, so an item
    // that does nothing is noticed. Items 41 and 77 expect the old name back. Blank input has no
    // common rule: it becomes one space for item 4, an empty text for item 14 and 0 for item 19.
    struct Caso {
        int item;
        QString valor, coluna;
        QVariant inicial;
        QString esperado;
    } casos[] = {
        {1, "  JOSE SILVA ", "nome", "ANTIGO", "JOSE SILVA"},
        {4, "   ", "obs_conta", "X", " "},
        {4, " PAGAR ", "obs_conta", "X", "PAGAR"},
        {6, "0", "vencimento", "10", "  "},
        {6, "05-", "vencimento", "10", "05-"},
        {7, "", "telefone", "X", " "},
        {10, " 3X", "servico", 9, "3"},
        {11, "2", "tipo_cobranca", 9, "2"},
        {14, "   ", "nome_proprietario", "X", ""},
        {19, " ", "TipoEntregaConta", 9, "0"},
        {19, "2", "TipoEntregaConta", 9, "2"},
        {22, " 9999-0000 ", "telefone_celular", "X", "9999-0000"},
        {31, "", "email_prop", "X", " "},
        {41, "QUALQUER", "nome", "ANTIGO", "ANTIGO"},
        {77, "QUALQUER", "nome", "ANTIGO", "ANTIGO"},
    };
    QList<qint32> nums;
    qint32 n = 0;
    // Each case has its own request and connection, request 1 with connection 101 and so on, and
    // one run transfers them all. A failure is thus traced to a single item.
    for (const Caso &c : casos) {
        ++n;
        usuario(100 + n, {{c.coluna, c.inicial}});
        pedidoA(n, 100 + n, {{c.item, c.valor}});
        nums << n;
    }
    caixa::Roteiro r;
    roda(nums);
    n = 0;
    for (const Caso &c : casos) {
        ++n;
        SCOPED_TRACE(QString("item %1 '%2'").arg(c.item).arg(c.valor).toStdString());
        EXPECT_EQ(usu(100 + n, c.coluna), c.esperado);
        // The mark is expected for the items without a branch too: having nothing to write is not
        // a failure.
        EXPECT_EQ(arq(n), "S");
    }
}

// Dwelling units by their ten fields, the built area as money, and the
// parents' names in upper case, audited only when they change.
TEST_F(AltCadTransf, UnitsAreaAndParentsNamesFollowTheirLayouts)
{
    controleA();
    usuario(201, {{"nome_mae", "MARIA"}, {"nome_pai", "JOAO"}, {"nome_pai_prop", "PEDRO"}});
    // The unit value is ten fields of three digits: 002 001 000 000 001 003, then four of zeros.
    // The first two are the domestic units and type, the third the commercial units, the fifth and
    // sixth the industrial units and type.
    pedidoA(1, 201, {{5, "002001000000001003000000000000"},
                     {34, "80,5"},
                     {35, "maria"},
                     {36, " jose "},
                     {38, "   "}});
    caixa::Roteiro r;
    roda({1});
    EXPECT_EQ(arq(1), "S");
    // The four columns are joined in the order domestic units and type, industrial units and type,
    // which gives 2, 1, 1 and 3.
    EXPECT_EQ(usu(201, "economia_dom") + usu(201, "tipo_dom") + usu(201, "economia_ind") + usu(201, "tipo_ind"),
              "2113");
    EXPECT_EQ(usu(201, "economia_com"), "0");
    EXPECT_EQ(dinheiro("SELECT area_construida FROM usuario WHERE cod_ligacao = 201"), "80.50");
    EXPECT_EQ(usu(201, "nome_mae"), "MARIA");
    EXPECT_EQ(usu(201, "nome_pai"), "JOSE");
    EXPECT_EQ(usu(201, "nome_pai_prop"), "PEDRO");
    // The value maria equals the stored MARIA once in upper case, and the blank item 38 leaves
    // PEDRO in place, so only the father's name is audited.
    EXPECT_EQ(consulta("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo FROM auditoria WHERE operacao = 122"),
              QStringList{"Nome_pai|JOAO|JOSE"});
}

// The property address: a connection alone keeps its correspondence
// address without a question; shared addresses ask once per run, and Yes
// moves the other connections' correspondence address too.
TEST_F(AltCadTransf, ThePropertyAddressAsksOncePerRunAndAuditsWhatChanged)
{
    controleA();
    // Its own correspondence address equals its property address, yet that alone must neither
    // raise the question nor be moved along.
    usuario(301, {{"end_imo", 10}, {"num_imo", "5"}, {"compl_imo", "A"}, {"end_corr", 10}, {"num_corr", "5"},
                  {"compl_corr", "A"}});
    usuario(302, {{"end_imo", 20}, {"num_imo", "7"}, {"compl_imo", "CASA"}});
    // The stray blanks in the number and complement are deliberate: this address must still be
    // recognised as the one of connection 302.
    usuario(303, {{"end_corr", 20}, {"num_corr", " 7"}, {"compl_corr", "CASA "}});
    usuario(304, {{"end_imo", 30}, {"num_imo", "9"}, {"compl_imo", ""}});
    usuario(305, {{"end_corr", 30}, {"num_corr", "9"}, {"compl_corr", ""}});
    // The value is four digits of street code, five of house number, then the complement: 0011
    // 00012 APTO gives 11, 12 and APTO. Leading zeros are dropped when stored.
    pedidoA(1, 301, {{2, "001100012APTO"}});
    pedidoA(2, 302, {{2, "002000007FUNDOS"}}); // only the complement changes
    pedidoA(3, 304, {{2, "003100040"}});
    caixa::Roteiro r;
    // One answer is enough for two shared addresses, those of 302 and 304, because the first reply
    // holds for the rest of the run.
    r.responde(caixa::Yes);
    roda({1, 2, 3});
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u8("ATENÇÃO!\rO endereço deste imóvel está sendo utilizado em outras ligações como endereço de "
                 "correspondência.\r\rDeseja alterar o endereço de correspondência também nessas ligações?"));
    EXPECT_EQ(r.ultima().estilo, caixa::SimNao);
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    const QString sql = "SELECT end_imo, num_imo, compl_imo, end_corr, num_corr, compl_corr FROM usuario "
                        "WHERE cod_ligacao = ?";
    EXPECT_EQ(consulta(sql, {301}), QStringList{"11|12|APTO|10|5|A"});
    // The correspondence address of 303 follows the new complement, while its own property columns
    // stay null.
    EXPECT_EQ(consulta(sql, {303}), QStringList{"NULL|NULL|NULL|20|7|FUNDOS"});
    EXPECT_EQ(consulta(sql, {305}), QStringList{"NULL|NULL|NULL|31|40|"});
    const QString sim = u8("Alteração do endereço do imóvel com atualização do endereço de correspondência de outras "
                           "ligações.")
                            .toUpper(); // the audit log keeps its texts in upper case
    // One row is expected for each column that changed: 302 has only its complement, 304 its
    // street and number. Connection 301 has no row here although its address changed, since no
    // other connection shares it.
    EXPECT_EQ(consulta("SELECT Cod_Ligacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria FROM auditoria "
                       "WHERE operacao = 122 ORDER BY Cod_Ligacao, AltCad_CampoModif"),
              (QStringList{"302|compl_imo|CASA|FUNDOS|" + sim, "304|end_imo|30|31|" + sim,
                           "304|num_imo|9|40|" + sim}));
}

// Answer No on the transfer screen: only the property address changes, and
// the audit says so.
TEST_F(AltCadTransf, ThePropertyAddressAnsweredNoLeavesTheOthersAlone)
{
    controleA();
    usuario(311, {{"end_imo", 20}, {"num_imo", "7"}, {"compl_imo", ""}});
    usuario(312, {{"end_corr", 20}, {"num_corr", "7"}, {"compl_corr", ""}});
    pedidoA(1, 311, {{2, "002100007"}});
    caixa::Roteiro r;
    r.responde(caixa::No);
    // This run takes its requests from a statement that Carrega executes, not from keys as in
    // roda. Carrega must succeed before InicioAtualizacao is called.
    InicioTransf in;
    in.vOrigemForm = 0;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento ORDER BY num_requerimento";
    {
        MotorTransf m(in);
        ASSERT_TRUE(m.Carrega());
        m.InicioAtualizacao();
    }
    // The first box is the address question, whose text differs from the one shown to roda's runs.
    // Later boxes are allowed and not checked.
    ASSERT_GE(r.quantas(), 1);
    EXPECT_TRUE(r.caixas()[0].texto.startsWith(u8("ATENÇÃO!\rO sistema identificou alteração no campo endereço")));
    EXPECT_EQ(usu(311, "end_imo"), "21");
    EXPECT_EQ(usu(312, "end_corr"), "20");
    // The new value 0021 00007 keeps house number 7, so the street is the only column audited.
    EXPECT_EQ(consulta("SELECT AltCad_CampoModif, Auditoria FROM auditoria WHERE operacao = 122"),
              QStringList{u8("end_imo|APENAS OS DADOS DO ENDEREÇO DO IMÓVEL FORAM ALTERADOS.")});
}

// Item 3 replaces the correspondence address and removes only the first of
// the connection's custom correspondence rows; item 21 (applied after it)
// writes the custom row again.
TEST_F(AltCadTransf, TheCorrespondenceAddressRemovesTheFirstCustomRowOnly)
{
    controleA();
    usuario(321, {{"end_corr", 1}});
    // Two custom rows that differ in request number and street, so the one that survives can be
    // told apart.
    for (int num : {5, 6})
        insere(contas(), "dadosadicionaisusuario11",
               {{"cod_ligacao", 321}, {"Num_Requerimento", num}, {"Data_ref_requerimento", kRefA}, {"Tipo_reg", 0},
                {"Logradouro", "RUA " + QString::number(num)}});
    pedidoA(1, 321, {{3, "004400123BLOCO B"}});
    caixa::Roteiro r;
    roda({1});
    EXPECT_EQ(arq(1), "S");
    // Same layout as the property address: 0044, 00123 and the rest as complement.
    EXPECT_EQ(usu(321, "end_corr") + "|" + usu(321, "num_corr") + "|" + usu(321, "compl_corr"), "44|123|BLOCO B");
    EXPECT_EQ(consulta("SELECT Num_Requerimento FROM dadosadicionaisusuario11 WHERE cod_ligacao = 321"),
              QStringList{"6"});
}

// The meter item, case by case: from the executed order or from the value,
// readings restarted or renumbered, movements, the item rewritten.
TEST_F(AltCadTransf, TheMeterItemInstallsExchangesAndRemoves)
{
    controleA();
    // The movements kept (switch 118 off; its own test below).
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 118, "N");
    // Nineteen characters is the width of a reading slot: nine digits of reading, two more digits
    // and eight of date, as the check of leitura14 below spells out.
    const QString zeros19(19, '0');
    // An order's meter A123456 with reading 150, over meter B999.
    usuario(401, {{"hidrometro", "B999"}, {"diametro_hidr", "3/4"}, {"cons_medio", 12}, {"leitura1", "X"}});
    // The value holds the meter padded to fifteen characters, then the diameter. Here the executed
    // order's meter A123456 wins over Z1, but the diameter 1/2 still comes from the value.
    pedidoA(1, 401, {{9, "Z1             1/2"}});
    osA(1, 1, {{"data_os_termino", dia(3, 5, 2024)}, {"hora_termino", QDateTime(QDate(2024, 5, 3), QTime(14, 30))},
               {"num_hidrometro", "A123456"}, {"leitura_hidrometro", 150}, {"Observacao", "TROCA"}});
    // The same meter: only the diameter.
    usuario(402, {{"hidrometro", "C1"}, {"diametro_hidr", "1"}, {"leitura1", "X"}});
    // No diameter follows the meter in this value, and the connection is then expected to end with
    // 3/4 in place of its old 1.
    pedidoA(2, 402, {{9, "C1"}});
    // A removal without orders.
    usuario(403, {{"hidrometro", "D5"}, {"diametro_hidr", "1"}, {"dt_ligacao_h", dia(1, 1, 2020)}});
    pedidoA(3, 403, {{9, ""}});
    // A new meter without orders: the readings of the old one take its number.
    usuario(404, {{"hidrometro", "E7"}, {"leitura1", "X"}});
    insere(contas(), "leituras",
           {{"cod_ligacao", 404}, {"data_ref", "202401"}, {"tipo", 0}, {"data_leitura", dia(5, 1, 2024)},
            {"leitura", 10}, {"hidrometro", "E7"}, {"ocorrencia", 0}, {"cod_leiturista", 0}, {"leitura_orig", 10},
            {"ocorrencia_orig", 0}, {"cons_medio", 0}});
    pedidoA(4, 404, {{9, "F8             2"}});
    caixa::Roteiro r;
    roda({1, 2, 3, 4});
    EXPECT_EQ(r.quantas(), 0);
    for (qint32 n : {1, 2, 3, 4})
        EXPECT_EQ(arq(n), "S") << n;
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");

    EXPECT_EQ(usu(401, "hidrometro").trimmed(), "A123456");
    EXPECT_EQ(usu(401, "dt_ligacao_h"), "03/05/2024");
    EXPECT_EQ(usu(401, "diametro_hidr"), u8("1/2´´"));
    // Slots 1 and 13 are cleared and slot 14 takes the new meter's starting point: reading 150 as
    // 000000150, then 00, then the order's end date as 03052024.
    EXPECT_EQ(usu(401, "leitura1"), zeros19);
    EXPECT_EQ(usu(401, "leitura13"), zeros19);
    EXPECT_EQ(usu(401, "leitura14"), "000000150" "00" "03052024");
    // The reading added at the exchange is filed under the old meter B999, with the connection's
    // average of 12 and the order's end date.
    EXPECT_EQ(consulta("SELECT leitura, hidrometro, cons_medio, data_leitura FROM leituras WHERE cod_ligacao = 401"),
              QStringList{"150|B999|12|03/05/2024"});
    // The old meter leaves with code 1 and the new one enters with code 0, in that order. The
    // order's note goes to the leaving meter only. Connection 404 has no order, so today's date is
    // used. The unchanged meter of 402 and the plain removal of 403 add no movement.
    EXPECT_EQ(consulta("SELECT hidrometro, cod_ligacao, cod_movimento, data, motivo FROM hidrometro_movimentacao "
                       "ORDER BY cod_movimentacao"),
              (QStringList{"B999|401|1|03/05/2024|TROCA", "A123456|401|0|03/05/2024|", "E7|404|1|" + hoje + "|",
                           "F8|404|0|" + hoje + "|"}));
    // The item is rewritten with the meter really installed, still padded to fifteen characters,
    // and the diameter is gone from it.
    EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 1").toString(),
              "A123456        ");

    EXPECT_EQ(usu(402, "diametro_hidr"), u8("3/4´´"));
    EXPECT_EQ(usu(402, "leitura1"), "X");
    EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 2").toString(),
              "C1             ");

    EXPECT_EQ(usu(403, "hidrometro"), " ");
    EXPECT_EQ(usu(403, "diametro_hidr"), " ");
    // The installation date is cleared to the server's zero date and not to null, so it is
    // compared as a date and not through usu.
    EXPECT_EQ(contas().query("SELECT dt_ligacao_h FROM usuario WHERE cod_ligacao = 403").front().dateTime("dt_ligacao_h"),
              kDataZeroServidor);
    EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 3").toString(), " ");

    EXPECT_EQ(usu(404, "hidrometro").trimmed(), "F8");
    // Without an executed order the reading slots are not restarted. The old X stays, and the
    // stored reading is only renumbered from E7 to F8.
    EXPECT_EQ(usu(404, "leitura1"), "X");
    EXPECT_EQ(consulta("SELECT hidrometro FROM leituras WHERE cod_ligacao = 404"), QStringList{"F8"});
    EXPECT_EQ(usu(404, "diametro_hidr"), "2");
}

// Switch 118 keeps the movements out (and the warranty question with them);
// otherwise an old meter within its warranty asks, and Yes records it sent.
TEST_F(AltCadTransf, TheMeterMovementsFollowSwitch118AndTheWarranty)
{
    controleA();
    const QVariant fab = insereFabricante(contas(), 12);
    // The invoice is dated two months before today, so both meters fall within the warranty
    // whenever the test is run.
    const QVariant nota = insereNotaFiscal(contas(), QDate::currentDate().addMonths(-2).startOfDay());
    for (const char *h : {"G1", "G2"})
        insereHidrometro(contas(), h, {{"Cod_FabricanteHD", fab}, {"Cod_NotaFiscalHD", nota}});
    usuario(411, {{"hidrometro", "G1"}});
    pedidoA(1, 411, {{9, "H1"}});
    osA(1, 1, {{"data_os_termino", dia(3, 5, 2024)}});
    // The switch is set again halfway through, so one test covers both settings with meters of the
    // same invoice.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 118, "S");
    {
        // This script lives only in the inner block, so the second run starts with a new one whose
        // count is not mixed with the first.
        caixa::Roteiro r;
        roda({1});
        EXPECT_EQ(r.quantas(), 0);
    }
    EXPECT_EQ(usu(411, "hidrometro").trimmed(), "H1");
    // The order has no meter and no reading, so the meter comes from the value and even slot 14 is
    // left at zeros.
    EXPECT_EQ(usu(411, "leitura14"), QString(19, '0'));
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM hidrometro_movimentacao"), 0);

    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 118, "N");
    usuario(412, {{"hidrometro", "G2"}});
    pedidoA(2, 412, {{9, "H2"}});
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    roda({2});
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Atenção!!!\rEste hidrômetro está dentro do prazo de garantia.\rDeseja registrar o "
                                   "envio deste hidrômetro para a garantia?"));
    // The warranty dispatch is a movement of its own, code 2 with connection 0, placed between the
    // old meter's removal and the new one's installation.
    EXPECT_EQ(consulta("SELECT hidrometro, cod_ligacao, cod_movimento FROM hidrometro_movimentacao "
                       "ORDER BY cod_movimentacao"),
              (QStringList{"G2|412|1", "G2|0|2", "H2|412|0"}));
}

// A failing item undoes its request: earlier items of the request are not
// saved, the request stays unmarked, and the other requests go on.
TEST_F(AltCadTransf, AFailingItemLeavesTheConnectionRowUnsavedAndTheRequestUnmarked)
{
    controleA();
    usuario(501, {{"nome", "ANTIGO"}, {"hidrometro", "K1"}});
    usuario(502, {{"nome", "ANTIGO"}, {"hidrometro", "K9"}});
    usuario(503, {{"nome", "ANTIGO"}});
    // K9 is installed at connection 502. The name change is item 1 and comes before the meter, so
    // it has to be undone when the meter fails.
    pedidoA(1, 501, {{1, "NOVO"}, {9, "K9"}});            // meter of another connection
    pedidoA(2, 503, {{1, "NOVO"}, {17, "31/12/2x001#"}}); // an end date that is no date
    // Uses the same connection as the failed request 2. Its name must end as OUTRO, which shows
    // that nothing of the failure carries over to the next request.
    pedidoA(3, 503, {{1, "OUTRO"}});
    caixa::Roteiro r;
    roda({1, 2, 3});
    EXPECT_EQ(arq(1), "N");
    EXPECT_EQ(arq(2), "N");
    EXPECT_EQ(arq(3), "S");
    EXPECT_EQ(usu(501, "nome"), "ANTIGO");
    EXPECT_EQ(usu(501, "hidrometro").trimmed(), "K1");
    EXPECT_EQ(usu(503, "nome"), "OUTRO");
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM hidrometro_movimentacao"), 0);
    const QStringList textos = r.textos();
    // The other failing request may show a box as well, so the test searches for the one naming
    // item 17 and does not rely on its position.
    EXPECT_TRUE(std::any_of(textos.begin(), textos.end(), [](const QString &t) { return t.contains("item 17"); }))
        << textos.join("\n").toStdString();
}

// Agreements: every one cancelled first; an agreement failing its criteria
// is not written and the request's observation records it.
TEST_F(AltCadTransf, AgreementsAreRenewedAndAFailedCriterionIsNoted)
{
    controleA();
    insere(contas(), "Instrucao_SQL",
           {{"Cod_InstrucaoSQL", 1}, {"Tipo", 0}, {"Descricao", "X"},
            {"InstrucaoSQL", "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $#"}});
    // Agreement 5 has an empty criterion and is accepted. Agreement 6 carries one, and connection
    // 601 is expected not to meet it.
    insere(contas(), "convenio", {{"CodConvenio", 5}, {"Descricao", "SOCIAL"}, {"ClausulaSQL_VerifCadastro", ""}});
    insere(contas(), "convenio", {{"CodConvenio", 6}, {"Descricao", "IDOSO"}, {"ClausulaSQL_VerifCadastro", "01"}});
    usuario(601);
    usuario(602);
    for (qint32 cod : {601, 602})
        insere(contas(), "DadosAdicionaisUsuario03",
               {{"Cod_ligacao", cod}, {"Tipo", 1}, {"CodConvenio", 5}, {"Data_final", dia(1, 1, 2020)}, {"Data_Ref", ""},
                {"Situacao", "A"}});
    // Each entry is a date with a two-digit year, a three-digit agreement code and a closing #:
    // 31/12/25 with 005, then 31/12/26 with 006.
    pedidoA(1, 601, {{17, "31/12/25005#31/12/26006#"}});
    // An empty value renews nothing, so only the cancelling of the existing agreement is left to
    // see.
    pedidoA(2, 602, {{17, ""}});
    caixa::Roteiro r;
    // The refusal is told once the request's transaction has ended.
    bool preso = true;
    r.aoMostrar([&](const caixa::Registro &b) {
        if (b.texto.contains(u8("não atende aos critérios")))
            preso = contas().transactionDepth() > 0 || req().transactionDepth() > 0;
    });
    roda({1, 2});
    EXPECT_EQ(r.textos().filter(u8("O convênio informado não atende aos critérios")).size(), 1)
        << r.textos().join("|").toStdString();
    EXPECT_FALSE(preso);
    // A criterion that is not met refuses only that agreement. The request itself is still marked
    // as transferred.
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(arq(2), "S");
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // 601 still has one row for agreement 5, active again with the new end date and today as its
    // start. 602 keeps its old end date and goes to C. Agreement 6 leaves no row.
    EXPECT_EQ(consulta("SELECT Cod_ligacao, CodConvenio, Data_final, Data_Inicial, Situacao FROM "
                       "DadosAdicionaisUsuario03 ORDER BY Cod_ligacao, CodConvenio"),
              (QStringList{"601|5|31/12/2025|" + hoje + "|A", "602|5|01/01/2020|NULL|C"}));
    // The reason is added in brackets after the request's own text, which must be kept.
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 1").toString(),
              u8("PEDIDO (CONVÊNIO NÃO CADASTRADO, MOTIVO: NÃO ATENDEU AOS CRITÉRIOS DE INCLUSÃO)"));
}

// Cut-off deadlines, per bill month (a zero deadline removes its month) and
// in single mode (an empty value cancels).
TEST_F(AltCadTransf, CutOffDeadlinesInBothModes)
{
    controleA();
    usuario(701);
    usuario(702);
    // Writes an active deadline of Tipo 2. An empty mes makes the row for single mode, which is
    // not tied to a bill month.
    auto prazo = [&](qint32 cod, const char *mes, const QDateTime &fim) {
        insere(contas(), "DadosAdicionaisUsuario03",
               {{"Cod_ligacao", cod}, {"Tipo", 2}, {"CodConvenio", 0}, {"Data_final", fim}, {"Data_Ref", mes},
                {"Situacao", "A"}});
    };
    prazo(701, "202401", dia(10, 1, 2024));
    prazo(701, "202402", dia(10, 2, 2024));
    prazo(702, "", dia(10, 2, 2024));
    // Each group of fourteen digits is a month and a date: 202401 with 00000000 removes January,
    // 202402 with 15022024 moves February, and 202403 with 20032024 adds March.
    pedidoA(1, 701, {{18, "20240100000000" "20240215022024" "20240320032024"}});
    // Thirteen digits, one short of a full group. The request must be refused whole, with no row
    // for 202404.
    pedidoA(2, 701, {{18, "2024041504202"}}); // not a multiple of 14
    // This flag selects the mode by bill month. It is shared state, so it is set back to false
    // before the single-mode run below.
    estado().ParamControle148 = true;
    {
        caixa::Roteiro r;
        roda({1, 2});
    }
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(arq(2), "N");
    EXPECT_EQ(consulta("SELECT Data_Ref, Data_final, Situacao FROM DadosAdicionaisUsuario03 WHERE Cod_ligacao = 701 "
                       "ORDER BY Data_Ref"),
              (QStringList{"202402|15/02/2024|A", "202403|20/03/2024|A"}));
    estado().ParamControle148 = false;
    pedidoA(3, 702, {{18, ""}});
    caixa::Roteiro r;
    roda({3});
    // Cancelling changes the situation to C and keeps the old end date.
    EXPECT_EQ(consulta("SELECT Data_final, Situacao FROM DadosAdicionaisUsuario03 WHERE Cod_ligacao = 702"),
              QStringList{"10/02/2024|C"});
}

// Inscriptions are replaced and audited; the waste-fee item, applied after
// them, works on the new inscriptions, only with waste table 2.
TEST_F(AltCadTransf, InscriptionsAndTheWasteFeeApplyInItemOrder)
{
    controleA(2);
    usuario(801);
    // The old inscription is not in the new value and must be gone afterwards, since the list is
    // replaced and not merged.
    insere(contas(), "DadosAdicionaisUsuario06", {{"Cod_ligacao", 801}, {"InscricaoCad", "VELHA"}, {"Categoria", "B"}});
    // I2 already has a waste row set to N, so the fee item meets both an existing row and
    // inscriptions that have none.
    insereComBrancos(contas(), "DadosAdicionaisUsuario06b", {{"Cod_ligacao", 801}, {"InscricaoCad", "I2"}, {"Lixo", "N"}});
    // An entry is the inscription padded to twenty characters, one category letter and the area,
    // closed by #. I1 gives B and 120,5, I2 gives C and 0, and the bare I3 falls back to category
    // A and area 0.
    const QString valor = QString("I1").leftJustified(20) + "B120,5#" + QString("I2").leftJustified(20) + "C0#I3";
    // Item 39 is listed ahead of item 20 on purpose: the result must come from the engine's order
    // by item number, not from the order of insertion.
    pedidoA(1, 801, {{39, "S"}, {20, valor}});
    caixa::Roteiro r;
    roda({1});
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(consulta("SELECT InscricaoCad, Categoria FROM DadosAdicionaisUsuario06 ORDER BY InscricaoCad"),
              (QStringList{"I1|B", "I2|C", "I3|A"}));
    EXPECT_EQ(dinheiro("SELECT Area_construida FROM DadosAdicionaisUsuario06 WHERE InscricaoCad = 'I1'"), "120.50");
    // The fee is audited for I1 and I3, which had no waste row. I2 is switched from N to S without
    // a fee line, while all three inscriptions have a line of their own.
    EXPECT_EQ(consulta("SELECT Auditoria FROM auditoria WHERE operacao = 379 ORDER BY Auditoria"),
              (QStringList{u8("COBRAR TAXA DE RESÍDUO: I1, COBRAR TAXA DE RESÍDUO: S"),
                           u8("COBRAR TAXA DE RESÍDUO: I3, COBRAR TAXA DE RESÍDUO: S"),
                           "VIA TRANSF-ALTCAD: INSCR: I1, CATEG: B, AREA: 120.50",
                           "VIA TRANSF-ALTCAD: INSCR: I2, CATEG: C, AREA: 0.00",
                           "VIA TRANSF-ALTCAD: INSCR: I3, CATEG: A, AREA: 0.00"}));
    EXPECT_EQ(consulta("SELECT InscricaoCad, Lixo, Cobranca FROM DadosAdicionaisUsuario06b ORDER BY InscricaoCad"),
              (QStringList{"I1|S|0", "I2|S|1", "I3|S|0"}));
}

// Re-registration data: the first entry copies the connection's latest
// record as this request's record (with its control and membership rows),
// the next finds it; decimals bound as numbers; a field that is also
// additional data is mirrored there.
TEST_F(AltCadTransf, ReRegistrationDataCopiesTheLatestRecordAndSetsItsFields)
{
    controleA();
    // The 4 stored here is the cycle under which the new record is looked up below, while the
    // earlier records have cycle 3.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "Recadastramento", 1, "4");
    contas().exec("ALTER TABLE RECAD_DADOS ADD COLUMN cor_muro VARCHAR(20)");
    // area_terreno names a related table, so its value is written there too. COR_MURO is in
    // capitals here and in small letters in the request, and the two must still match.
    const struct {
        const char *campo, *tipo, *tabela;
    } layout[] = {{"area_terreno", "DECIMAL", "DADOSADICIONAISUSUARIO"},
                  {"COR_MURO", "TEXTO", ""},
                  {"fantasma", "TEXTO", ""}};
    for (const auto &l : layout)
        insere(contas(), "RECAD_DADOS_LAYOUT", {{"Campo", l.campo}, {"TituloCampo", l.campo}, {"TipoDados", l.tipo},
                                                 {"TabelaRelacionada", l.tabela}});
    usuario(901);
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 901}});
    // Two earlier records; the one imported last is copied.
    for (auto [num, importado, nome] : {std::tuple{7, dia(1, 6, 2023), "  ANA  "}, {8, dia(1, 1, 2023), "BIA"}}) {
        insereComBrancos(contas(), "RECAD_CONTROLE",
               {{"num_arq", num}, {"ano_arq", 2023}, {"ciclo", 3}, {"data_import", importado}, {"situacao", "1"}});
        insereComBrancos(contas(), "RECAD_DADOS",
               {{"num_arq", num}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", 901}, {"ciclo", 3},
                {"Nome_usuario", nome}, {"area_terreno", "100"}, {"observacoes", "VELHA"}});
    }
    // Entries are separated by a hyphen between spaces, each one being field, old value and new
    // value. Only the third part is stored: 12,5 as the number 12.50 and AZUL as text.
    pedidoA(1, 901, {{40, "area_terreno|antes|12,5 - cor_muro|antes|AZUL"}});
    usuario(902); // never re-registered
    pedidoA(2, 902, {{40, "cor_muro|x|VERDE"}});
    caixa::Roteiro r;
    roda({1, 2});
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(arq(2), "S");
    // The new control row takes the request's number as num_arq and 202403 as ano_arq. Its dates
    // are the request's own, 1 March 2024, so the check does not depend on today.
    EXPECT_EQ(consulta("SELECT data_ref, data_export, data_import, cod_fiscal, situacao FROM RECAD_CONTROLE "
                       "WHERE num_arq = 1 AND ano_arq = 202403 AND ciclo = 4"),
              QStringList{"202403|01/03/2024|01/03/2024|0|2"});
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_USUARIOS WHERE Num_arq = 1 AND Ano_arq = 202403 AND Ciclo = 4 "
                     "AND Cod_ligacao = 901"),
              1);
    // Fields the request does not mention keep the copied values, such as ANA and VELHA. The new
    // record is told apart by tipo_reg 3.
    EXPECT_EQ(consulta("SELECT Nome_usuario, observacoes, cor_muro, num_moradores FROM RECAD_DADOS WHERE num_arq = 1 "
                       "AND ano_arq = 202403 AND tipo_reg = 3 AND ciclo = 4 AND cod_ligacao = 901"),
              QStringList{"ANA|VELHA|AZUL|0"});
    EXPECT_EQ(dinheiro("SELECT area_terreno FROM RECAD_DADOS WHERE num_arq = 1"), "12.50");
    EXPECT_EQ(dinheiro("SELECT area_terreno FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 901"), "12.50");
    // Two earlier records and the one made for request 1. Request 2 is marked as transferred but
    // adds nothing, as connection 902 had no record to copy.
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_DADOS"), 3);
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_CONTROLE"), 3);
}

// A field name the layout does not list, or the table lacks, or that is no
// column name at all, fails its request: nothing of it is written.
TEST_F(AltCadTransf, AnUnknownReRegistrationFieldFailsItsRequest)
{
    controleA();
    // The three names fail in different ways: fantasma is listed but is no column, nao_listado is
    // a name the layout lacks, and the last one is listed although it is not a column name.
    insere(contas(), "RECAD_DADOS_LAYOUT", {{"Campo", "fantasma"}, {"TituloCampo", "fantasma"}, {"TipoDados", "TEXTO"}});
    insere(contas(), "RECAD_DADOS_LAYOUT", {{"Campo", "observacoes"}, {"TituloCampo", "observacoes"}, {"TipoDados", "TEXTO"}});
    insere(contas(), "RECAD_DADOS_LAYOUT",
           {{"Campo", "observacoes = 'X' --"}, {"TituloCampo", "observacoes = 'X' --"}, {"TipoDados", "TEXTO"}});
    insereComBrancos(contas(), "RECAD_CONTROLE", {{"num_arq", 7}, {"ano_arq", 2023}, {"ciclo", 0}, {"situacao", "1"}});
    const char *campos[] = {"fantasma", "nao_listado", "observacoes = 'X' --"};
    qint32 n = 0;
    for (const char *campo : campos) {
        ++n;
        usuario(910 + n, {{"nome", "ANTIGO"}});
        insereComBrancos(contas(), "RECAD_DADOS", {{"num_arq", 7}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", 910 + n},
                                         {"ciclo", 0}, {"observacoes", "VELHA"}});
        // The good field comes before the bad one, and a name change before both, so each request
        // has something to undo when it fails.
        pedidoA(n, 910 + n, {{1, "NOVO"}, {40, "observacoes|a|BOA - " + QString(campo) + "|a|RUIM"}});
    }
    caixa::Roteiro r;
    roda({1, 2, 3});
    n = 0;
    for (const char *campo : campos) {
        ++n;
        SCOPED_TRACE(campo);
        EXPECT_EQ(arq(n), "N");
        EXPECT_EQ(usu(910 + n, "nome"), "ANTIGO");
        // Each failing request shows its own box, in request order, so box n - 1 belongs to
        // request n. The field's name appears in upper case.
        EXPECT_EQ(r.caixas().at(n - 1).texto,
                  u8("Houve um impedimento na atualização!\nProvavelmente o campo ") + QString(campo).toUpper() +
                      u8(" não existe na tabela RECAD_DADOS. O processo será abortado.\n\nEntre em contato com a "
                         "empresa desenvolvedora!"));
    }
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_DADOS"), 3);
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_DADOS WHERE observacoes <> 'VELHA'"), 0);
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM RECAD_CONTROLE"), 1);
}

// Configurable fields: a yes/no field and a text field by their layout
// types; a field the layout does not list changes nothing; a connection
// without its row fails its request.
TEST_F(AltCadTransf, ConfigurableFieldsAreWrittenByTheirLayoutTypes)
{
    controleA();
    // These columns are not part of the base table, so they have to be created before the layout
    // rows and the data that use them.
    contas().exec("ALTER TABLE DADOSADICIONAISUSUARIO ADD COLUMN possui_poco SMALLINT");
    contas().exec("ALTER TABLE DADOSADICIONAISUSUARIO ADD COLUMN cor_fachada VARCHAR(30)");
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", "POSSUI_POCO"}, {"TipoDados", u8("SIM/NÃO")}});
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 2}, {"Campo", "cor_fachada"}, {"TipoDados", "TEXTO"}});
    usuario(951);
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 951}, {"tipo_morador", "P"}, {"possui_poco", 0}});
    // Each entry is a field, # and its value, $ and a further text that is not stored. The yes/no
    // field turns sim into 1, the text field loses its outer blanks, and tipo_morador keeps P
    // because the layout does not list it, although the column exists.
    pedidoA(1, 951, {{90, "{possui_poco#sim$SIM}{COR_FACHADA# casa azul $x}{tipo_morador#Q$}{inexistente#1$}"}});
    usuario(952, {{"nome", "ANTIGO"}});
    // Connection 952 has no additional-data row. The engine must neither create one nor keep the
    // name change of item 1.
    pedidoA(2, 952, {{1, "NOVO"}, {90, "{cor_fachada#verde$}"}});
    caixa::Roteiro r;
    roda({1, 2});
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(consulta("SELECT possui_poco, cor_fachada, tipo_morador FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 951"),
              QStringList{"1|casa azul|P"});
    EXPECT_EQ(arq(2), "N");
    EXPECT_EQ(usu(952, "nome"), "ANTIGO");
    EXPECT_EQ(contaA("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 952"), 0);
}

// A value the layout keeps unique, carried to two connections by two
// requests saved apart (each checked alone): the second transfer waits for
// the first and is refused with the rule's message, so one connection has it.
TEST_F(AltCadTransf, AUniqueValueCarriedByTwoRequestsReachesOneConnection)
{
    controleA();
    contas().exec("ALTER TABLE DADOSADICIONAISUSUARIO ADD COLUMN matricula_imob VARCHAR(30)");
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    // AceitaVlrDupl set to N is what makes the field unique. Its title, not the column name,
    // appears in the refusal message.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "matricula_imob"}, {"TipoDados", "Texto"}, {"AceitaVlrDupl", "N"},
            {"TituloCampo", u8("Matrícula")}});
    for (qint32 n : {1, 2}) {
        usuario(960 + n);
        insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 960 + n}});
        pedidoA(n, 960 + n, {{90, "{matricula_imob#M-77$}"}});
    }
    // Each run in a transaction of its own that ends it: on SQLite a run's
    // last write (the code counter) would wait for the second's lock. The
    // refusal is told before that commit.
    CaixaEmTransacaoPermitida permitida("each run inside the test's transaction");
    auto transfere = [&](qint32 n) {
        // The connection is asked for when the lambda runs, since the same code serves both
        // workstations. The commit at its end lets the waiting run go on and see the value already
        // taken.
        db::Transaction t(ConexaoRequerimento());
        InicioTransf in;
        in.vOrigemForm = 2;
        in.vDesconsideraTransaction = true;
        in.vArrayRequerimento << QString("%1").arg(n, 6, 10, QChar('0')) + kRefA;
        in.vArrayIndice = 1;
        MotorTransf m(in);
        m.InicioAtualizacao();
        t.commit();
    };
    caixa::Roteiro r;
    SegundaEstacao b(params);
    // The \S* accepts a prefix before the table name. The first run is stopped at the very update
    // that stores the value, the moment at which the second one must wait.
    const Intercalado i = intercala(b, "UPDATE \\S*DADOSADICIONAISUSUARIO SET", [&] { transfere(1); },
                                    [&] { transfere(2); });
    EXPECT_TRUE(i.bEsperou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(arq(2), "N");
    EXPECT_EQ(consulta("SELECT cod_ligacao FROM DADOSADICIONAISUSUARIO WHERE matricula_imob IS NOT NULL"),
              QStringList{"961"});
    // The request is shown as a five-digit number, month and year, and then the check digit 7 that
    // pedidoA gave it.
    EXPECT_EQ(r.textos(), QStringList{u8("Req. 00002.032024-7: Valor inserido no campo Matrícula já existe no "
                                         "cadastro de usuários! O requerimento não foi transferido.")});
}

// Fixed consumption: "S" writes the first row (a new one from the value's
// registration date), anything else closes the active rows.
TEST_F(AltCadTransf, FixedConsumptionIsWrittenOrClosed)
{
    controleA();
    usuario(961);
    usuario(962);
    insere(contas(), "DadosAdicionaisUsuario15", {{"Cod_Ligacao", 962}, {"dt_cadastro", dia(1, 1, 2024)},
                                                 {"dt_termino", dia(31, 12, 2024)}, {"consumo", 9}, {"situacao", "A"}});
    // After five blanks come the start date, the end date, 00015 as the consumption, A, 03 as the
    // occurrence and the final S that asks for it to be written.
    pedidoA(1, 961, {{33, "     01/03/202431/12/202400015A03S"}});
    pedidoA(2, 962, {{33, "N"}});
    caixa::Roteiro r;
    roda({1, 2});
    EXPECT_EQ(arq(1), "S");
    EXPECT_EQ(arq(2), "S");
    EXPECT_EQ(consulta("SELECT dt_cadastro, dt_termino, consumo, situacao, ocorrencia FROM DadosAdicionaisUsuario15 "
                       "WHERE Cod_Ligacao = 961"),
              QStringList{"01/03/2024|31/12/2024|15|A|3"});
    // Closing brings the end date forward from 31 December 2024 to today's date and sets the
    // situation to C. The row itself is kept.
    EXPECT_EQ(consulta("SELECT dt_termino, situacao FROM DadosAdicionaisUsuario15 WHERE Cod_Ligacao = 962"),
              QStringList{QDate::currentDate().toString("dd/MM/yyyy") + "|C"});
}
