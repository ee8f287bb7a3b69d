// Look-ups of the suite around customers, bills, guides, payment places,
// message texts and bill links.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "suite/consultas/cadastro.h"
#include "suite/consultas/contas.h"
#include "suite/consultas/links.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"

#include <QListWidget>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

using namespace suite;

namespace {


// Runs the look-ups against test databases and checks both what they return and what they leave in
// the tables. A test seeds rows with plain SQL or the fixture's helpers, writes the control
// entries a look-up depends on and then calls it, often several times on the same rows, so the
// order of calls inside a test matters. Where two workstations meet, a second station is built
// from the fixture's parameters. The state in rq::estado() and the link encoder live outside the
// tables, and some tests change them on the way.
QDateTime diaDe(int d, int m, int a) { return QDate(a, m, d).startOfDay(); }

class Consultas : public rqtest::BancoTeste {
protected:
    // Writes one control entry for the billing system through the same function the program uses,
    // with true as the first argument to store rather than read. It must run before the look-up
    // that depends on the entry.
    void controle(const QString &tela, int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    // Inserts a bill of type 0 and index 0 whose guide digit is fixed at 4, the digit the guide
    // test expects back. The situation defaults to "0", which the link test treats as open, and
    // the settlement term to "N".
    void conta(qint32 lig, const QString &ref, const QVariant &pendente, const QVariant &msg,
               const QVariant &previsao, const QString &situacao = "0", const QVariant &termo = "N")
    {
        // No forecast is the base date: the column holds no NULL.
        contas().exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, tipo_conta, indice_conta, situacao, "
                      "conta_pendente, msg_prev_corte, dt_prev_corte, TermoQuitacao, dv_guia) "
                      "VALUES (?, ?, 0, 0, ?, ?, ?, ?, ?, 4)",
                      {lig, ref, situacao, pendente, msg, previsao.isNull() ? QVariant(rq::kDataZeroServidor) : previsao,
                       termo});
    }
};

} // namespace

TEST_F(Consultas, AnEmptyCustomerRowIsMadeOnceWithItsDefaults)
{
    // An assertion rather than an expectation, because the checks below read the row this call
    // creates.
    ASSERT_TRUE(Cria_UsuarioVazio(contas(), 1234, 5));
    const db::Row r = contas().query("SELECT * FROM USUARIO WHERE cod_ligacao = 1234").first();
    EXPECT_EQ(r.integer("dv_ligacao"), 5);
    EXPECT_EQ(r.text("vencimento"), "000");
    EXPECT_EQ(r.text("Envia_Conta_Por_Email"), QString::fromUtf8("NÃO"));
    EXPECT_EQ(r.text("End_prop"), "0");
    // Dates without a value hold the server's base date, not NULL, so code that compares these
    // columns needs no NULL branch.
    for (const char *c : {"dt_ligacao", "dt_ligacao_h", "dt_corte", "dt_relig"})
        EXPECT_EQ(r.dateTime(c), rq::kDataZeroServidor) << c;
    // The fourteen reading columns start with the same empty-reading text that
    // Busca_LeituraAnterior returns when it finds nothing.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(r.text(QString("leitura%1").arg(i)), kLeituraVazia) << i;
    // Two separate demands on each text column: it holds a value, and that value is blank once
    // trimmed, so a padded column passes too.
    for (const char *c : {"quadrante_zona", "nome", "Doc_CIC", "hidrometro", "obs_conta", "situacao", "email",
                          "CodLigAnterior", "Doc_CNPJ_prop", "sujeita_ICMS"}) {
        EXPECT_FALSE(r.isNull(c)) << c;
        EXPECT_EQ(r.text(c).trimmed(), "") << c;
    }
    // Numeric columns must hold a real 0. The NULL check comes first so that a missing value
    // cannot pass as zero.
    for (const char *c : {"setor", "quadra", "end_imo", "economia_dom", "tipo_out", "reservatorio", "area_construida",
                          "cod_banco", "cons_medio", "TipoEntregaConta", "CadLote"}) {
        EXPECT_FALSE(r.isNull(c)) << c;
        EXPECT_EQ(r.integer(c), 0) << c;
    }

    // The code exists: nothing written, from this workstation or another.
    contas().exec("UPDATE USUARIO SET nome = 'MARIA' WHERE cod_ligacao = 1234");
    // The digit 9 differs from the stored 5 on purpose. A false return alone would not show that
    // the row was left untouched, but the digit and the name read back below do.
    EXPECT_FALSE(Cria_UsuarioVazio(contas(), 1234, 9));
    rqtest::SegundaEstacao outra(params);
    EXPECT_FALSE(Cria_UsuarioVazio(outra.contas(), 1234, 9));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM USUARIO WHERE cod_ligacao = 1234").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT nome FROM USUARIO WHERE cod_ligacao = 1234").toString(), "MARIA");
    EXPECT_EQ(contas().scalar("SELECT dv_ligacao FROM USUARIO WHERE cod_ligacao = 1234").toInt(), 5);
}

TEST_F(Consultas, PreviousReadingsMemosCheckDigitsAndMarks)
{
    // Two monthly readings of connection 7. The month asked for is not the one returned: asking
    // for 202402 must give January's reading.
    contas().exec("INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, "
                  "Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) VALUES "
                  "(7, '202401', 1, ?, 1520, 3, 0, 1520, 3, '', 0), (7, '202402', 1, ?, 1600, 0, 0, 1600, 0, '', 0)",
                  {diaDe(5, 2, 2024), diaDe(5, 3, 2024)});
    // The 19 characters are the reading in nine digits, the occurrence in two and the date as
    // ddMMyyyy: 1520, 3 and 05/02/2024 become 000001520, 03 and 05022024.
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 7, 1, true, "202402"), "0000015200305022024");
    // January is the earliest month stored, so there is no reading before it and the empty reading
    // comes back.
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 7, 1, true, "202401"), kLeituraVazia);
    ASSERT_TRUE(Cria_UsuarioVazio(contas(), 7, 3));
    // The customer row just created holds empty readings, so the values expected below can only
    // come from LEITURA_IMP.
    contas().exec("INSERT INTO LEITURA_IMP (cod_ligacao, leitura1, leitura14) "
                  "VALUES (7, '0000001000001012024', '0000000900002012023')");
    // With the flag false the number picks the column leitura1 to leitura14 and the month is left
    // blank. Position 15 has no column and connection 8 has no row, and both give the empty
    // reading.
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 7, 1, false, ""), "0000001000001012024");
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 7, 14, false, ""), "0000000900002012023");
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 7, 15, false, ""), kLeituraVazia);
    EXPECT_EQ(Busca_LeituraAnterior(contas(), 8, 1, false, ""), kLeituraVazia);

    // The fifth argument picks the memo. For memo 4 the text passed in is dropped and a time stamp
    // is stored instead, while memos 1 to 3 stay empty.
    ASSERT_TRUE(Grava_MemoDadosAdicionais10(contas(), 7, "202403", 1, 4, "ignorado"));
    db::Row m = contas().query("SELECT * FROM DadosAdicionaisUsuario10 WHERE Cod_ligacao = 7").first();
    EXPECT_EQ(m.text("Memo01") + m.text("Memo02") + m.text("Memo03"), "");
    // The stamp puts seconds first and hours last, so 14:05:30 is held as 30:05:14. A reader of
    // this column must parse it in that order.
    EXPECT_TRUE(QDateTime::fromString(m.text("Memo04"), "dd/MM/yyyy ss:mm:HH").isValid()) << m.text("Memo04").toStdString();
    // A second save for the same customer has to update the existing row, as the count of 1 below
    // shows. The apostrophe must reach the column unchanged.
    ASSERT_TRUE(Grava_MemoDadosAdicionais10(contas(), 7, "202403", 1, 2, "O'BRIEN"));
    m = contas().query("SELECT * FROM DadosAdicionaisUsuario10 WHERE Cod_ligacao = 7").first();
    EXPECT_EQ(m.text("Memo02"), "O'BRIEN");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario10").toInt(), 1);

    ASSERT_TRUE(Cria_UsuarioVazio(contas(), 1234, 5));
    // The connection fills nine digits and the check digit follows: 1234 with digit 5 gives
    // 000001234 and 5.
    EXPECT_EQ(Formata_LigacaoComDV(contas(), 1234), "0000012345");
    // Connection 999 has no customer row, so the check digit falls back to 0 instead of the call
    // failing.
    EXPECT_EQ(Formata_LigacaoComDV(contas(), 999), "0000009990");

    contas().exec("INSERT INTO DadosAdicionaisUsuario18 (cod_ligacao, EnviaEmail) VALUES (7, '1'), (8, '0')");
    EXPECT_TRUE(Verifica_EnviaEmail(contas(), 7));
    EXPECT_FALSE(Verifica_EnviaEmail(contas(), 8));
    contas().exec("INSERT INTO DadosAdicionaisUsuario06b (Cod_ligacao, InscricaoCad, Ocupacao, Tipo_Pavimentacao, Lixo, "
                  "Residuo_Saude, Iluminacao_publ, Pavimentacao) VALUES (7, '1', 0, 0, 'S', 'N', 'N', 'N')");
    // The last argument decides what is looked at: the same row answers true for 2 and false for
    // 1. A connection without a row answers false.
    EXPECT_TRUE(Verifica_Lixo(contas(), 7, 2));
    EXPECT_FALSE(Verifica_Lixo(contas(), 7, 1));
    EXPECT_FALSE(Verifica_Lixo(contas(), 8, 2));
}

TEST_F(Consultas, StreetAndDistrictListsKeepToTheOperatorsMunicipalities)
{
    // A street reaches its municipality through district and locality, so the restriction needs
    // this whole chain. CENTRO carries spaces that must be trimmed, and district 0 must stay out
    // of the list.
    contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio) VALUES (1, 10), (2, 20)");
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, ' CENTRO ', 1), "
                  "(2, 'PRAIA', 2), (0, 'NENHUM', 1)");
    contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, cod_bairro) VALUES "
                  "(5, 'RUA A', 1), (12345, 'RUA B', 2)");
    // The function is given only the window, so the lists have to be its children and carry these
    // object names. The window also owns and deletes them.
    QWidget janela;
    auto *ruas = new QListWidget(&janela);
    ruas->setObjectName("lstLogradouro");
    auto *bairros = new QListWidget(&janela);
    bairros->setObjectName("LstBairro");
    // Joins the visible text and the stored code of each item, and sorts the result so that the
    // checks do not depend on the order of the list.
    const auto linhas = [](QListWidget *l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() + "#" + l->item(i)->data(Qt::UserRole).toString();
        out.sort();
        return out;
    };
    // A hundred spaces separate the name from the code. The code is padded to four digits in the
    // text, 5 becoming 0005, while 12345 keeps its five; the item data holds the bare number.
    const QString b100(100, ' ');
    // The last argument picks the list: 1 fills the streets, 0 the districts. Filling again must
    // replace the old items, since the cases below expect exact contents from the same widgets.
    Enche_ListaLogradouroBairro(contas(), janela, 1);
    EXPECT_EQ(linhas(ruas), QStringList({"RUA A" + b100 + "0005#5", "RUA B" + b100 + "12345#12345"}));
    Enche_ListaLogradouroBairro(contas(), janela, 0);
    EXPECT_EQ(linhas(bairros), QStringList({"CENTRO" + b100 + "0001#1", "PRAIA" + b100 + "0002#2"}));

    // Without a municipality code the switch restricts nothing, as at login.
    const struct {
        const char *municipios;
        QStringList ruas, bairros;
    } casos[] = {
        {"'10'", {"RUA A" + b100 + "0005#5"}, {"CENTRO" + b100 + "0001#1"}},
        {"", {"RUA A" + b100 + "0005#5", "RUA B" + b100 + "12345#12345"},
         {"CENTRO" + b100 + "0001#1", "PRAIA" + b100 + "0002#2"}},
    };
    // From here on the operator's municipalities count. The value carries its own quotes, as '10'
    // does, and only the street and district of municipality 10 remain in the first case.
    rq::estado().RestringeMunicipio = true;
    for (const auto &k : casos) {
        SCOPED_TRACE(k.municipios);
        rq::estado().MunicipiosOperador = k.municipios;
        Enche_ListaLogradouroBairro(contas(), janela, 1);
        EXPECT_EQ(linhas(ruas), k.ruas);
        Enche_ListaLogradouroBairro(contas(), janela, 0);
        EXPECT_EQ(linhas(bairros), k.bairros);
    }
}

TEST_F(Consultas, TheCutOffMessageTakesTheForecastDateOnce)
{
    contas().exec("INSERT INTO ControleImpressao (cod_controleImpressao, Texto_DataPrevCorte) "
                  "VALUES (1, ' Corte previsto para ')");
    // The bills differ in one condition each: a message with the date 01/01/1900 in it, no
    // message, not pending, no forecast date, and a message with an apostrophe plus a settlement
    // term. The August bill of connection 1 must not be touched by a call for July.
    conta(1, "202407", "S", "SUJEITO A CORTE EM 01/01/1900", diaDe(20, 7, 2024));
    conta(2, "202407", "S", QVariant(), diaDe(20, 7, 2024));
    conta(3, "202407", "N", "QUALQUER", diaDe(20, 7, 2024));
    conta(4, "202407", "S", "QUALQUER", rq::kDataZeroServidor);
    conta(5, "202407", "S", "D'AVILA 01/01/1900", diaDe(21, 7, 2024), "0", "S");
    conta(1, "202408", "S", "OUTRA EM 01/01/1900", diaDe(20, 8, 2024));

    // Counts the messages raised during the calls; none is expected, not even for a connection
    // without a bill.
    caixa::Roteiro r;
    // The placeholder 01/01/1900 in the message is replaced by the bill's forecast, 20/07/2024,
    // and the finished text is written back to that month's row.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {1}, "202407", false, ""), "SUJEITO A CORTE EM 20/07/2024");
    EXPECT_EQ(contas().scalar("SELECT msg_prev_corte FROM ESPELHO_CONTA WHERE cod_ligacao = 1 AND data_ref = '202407'")
                  .toString(),
              "SUJEITO A CORTE EM 20/07/2024");
    EXPECT_EQ(contas().scalar("SELECT msg_prev_corte FROM ESPELHO_CONTA WHERE cod_ligacao = 1 AND data_ref = '202408'")
                  .toString(),
              "OUTRA EM 01/01/1900");
    // The stored text no longer holds the placeholder, so a second call must return it unchanged.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {1}, "202407", false, ""), "SUJEITO A CORTE EM 20/07/2024");

    // Without a message of its own the bill takes the general text, trimmed, followed by the
    // forecast date.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {2}, "202407", false, ""), "Corte previsto para 20/07/2024");
    // A date passed as the last argument takes precedence over the forecast in the bill.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {2}, "202407", false, "25/07/2024"), "Corte previsto para 25/07/2024");
    // A text put together from the general wording is only returned. The column stays NULL, so the
    // next call can build it again with another date.
    EXPECT_TRUE(contas().scalar("SELECT msg_prev_corte FROM ESPELHO_CONTA WHERE cod_ligacao = 2").isNull());
    // A bill that is not pending gives no message even though one is stored. Neither does one
    // whose forecast is the base date, as the next check shows.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {3}, "202407", false, ""), "");
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {4}, "202407", false, ""), "");
    // With the fourth argument true the same bill answers with its settlement term instead of the
    // message.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {5}, "202407", true, ""), "S");
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {5}, "202407", false, ""), "D'AVILA 21/07/2024");
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {9}, "202407", false, ""), "");
    // In a list of connections, one without a bill does not stop the search: 9 has none, so the
    // message of 5 is returned.
    EXPECT_EQ(Busca_MsgPrevCorte(contas(), {9, 5}, "202407", false, ""), "D'AVILA 21/07/2024");
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Consultas, GuideDigitsRestrictionsAndPaymentPlaces)
{
    // Each kind of guide has its digit in a table of its own, and requests sit in a separate
    // database. The digits 4, 7 and 8 differ so that a look-up in the wrong table shows.
    conta(1, "202403", "N", QVariant(), QVariant());
    contas().exec("INSERT INTO DA_ESPELHO_CONTA (Cod_ligacao, data_proc, TipoCta, Indice, dv_guia) "
                  "VALUES (1, '202402', 3, 1, 7)");
    req().exec("INSERT INTO espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, dv_guia) "
               "VALUES (55, '202401', 5, 2, 8)");
    EXPECT_EQ(Busca_DVGuia(contas(), kGuiaConta, 1, "202403", 0, 0), "4");
    EXPECT_EQ(Busca_DVGuia(contas(), kGuiaDividaAtiva, 1, "202402", 3, 1), "7");
    EXPECT_EQ(Busca_DVGuia(contas(), kGuiaRequerimento, 55, "202401", 5, 2), "8");
    // Type and index belong to the key: index 3 does not match the stored 2. A guide that is not
    // found answers "X", which cannot be mistaken for a digit.
    EXPECT_EQ(Busca_DVGuia(contas(), kGuiaRequerimento, 55, "202401", 5, 3), "X");
    EXPECT_EQ(Busca_DVGuia(contas(), kGuiaConta, 2, "202403", 0, 0), "X");

    // The key is generated by the database, so it is taken from RETURNING and used to tie the
    // guide to its restriction.
    const QVariant id = contas().scalar("INSERT INTO ESPELHO_CONTA_RESTRICAO (Cod_ligacao, Num_restricao, Observacao, "
                                        "Data_cadastro, Operador, Situacao) VALUES (1, '1', '', ?, 'OP', 'A') "
                                        "RETURNING Cod_restricao",
                                        {QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
    contas().exec("INSERT INTO ESPELHO_CONTA_RESTRICAOGUIAS (Cod_restricao, Cod_ligacao, Tipo, Indice, Data_ref, Dv_guia, "
                  "Valor_conta) VALUES (?, 1, 0, 0, '202403', 0, 0)",
                  {id});
    // Only a capital S turns the check on. With "s" the guide counts as unrestricted although the
    // rows are there.
    controle("CONTROLE", 192, "s");
    EXPECT_FALSE(Verifica_RestricaoGuia(contas(), 1, "202403", 0, 0));
    controle("CONTROLE", 192, "S");
    EXPECT_TRUE(Verifica_RestricaoGuia(contas(), 1, "202403", 0, 0));
    // The restriction holds for the exact guide, so index 1 of the same bill stays free.
    EXPECT_FALSE(Verifica_RestricaoGuia(contas(), 1, "202403", 0, 1));
    // A restriction whose situation is no longer "A" stops applying, even with its guide row still
    // in place.
    contas().exec("UPDATE ESPELHO_CONTA_RESTRICAO SET Situacao = 'C'");
    EXPECT_FALSE(Verifica_RestricaoGuia(contas(), 1, "202403", 0, 0));

    contas().exec("DELETE FROM Local_ArrecadPagto"); // the places a fresh pair holds give way to these
    contas().exec("INSERT INTO Local_ArrecadPagto (CodLocal_arrecadPagto, DescLocal_arrecadPagto, "
                  "FormaArrecadacaoFebraban) VALUES (1, 'CAIXA', '1'), (3, 'INTERNET', '3')");
    EXPECT_EQ(Busca_DescLocalArrecad(contas(), "3"), "INTERNET");
    EXPECT_EQ(Busca_DescLocalArrecad(contas(), "9"), "");
    // Text that is not a plain code must find nothing. Pasted into the statement as it is, its
    // condition would hold for every row.
    EXPECT_EQ(Busca_DescLocalArrecad(contas(), "3 OR 1=1"), "");
    // Spaces around the code are ignored. A blank or unknown code gives place 1 rather than an
    // error.
    EXPECT_EQ(Busca_CodLocalArrecad(contas(), " 3 "), 3);
    EXPECT_EQ(Busca_CodLocalArrecad(contas(), "  "), 1);
    EXPECT_EQ(Busca_CodLocalArrecad(contas(), "7"), 1);
}

// Two workstations storing one text at once: the second waits for the
// first's transaction and finds the text.
TEST_F(Consultas, TwoWorkstationsStoringOneMessageTextAtOnceStoreItOnce)
{
    rqtest::SegundaEstacao b(params);
    // Takes the connection from the current state instead of the fixture, so that one body can
    // serve both workstations.
    auto grava = [] { Grava_MensagemConteudo(*rq::estado().Conexao_Contas, 1, "", "Corte amanha"); };
    // The pattern names the statement at which the first run is held. The \\S* lets the table name
    // carry a prefix.
    const rqtest::Intercalado r = rqtest::intercala(b, "INSERT INTO \\S*MENSAGEMCONTEUDO", grava, grava);
    // Without this the count below could be right merely because the two runs never overlapped.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), 1);
}

TEST_F(Consultas, AMessageTextIsStoredOnceWhateverItsCase)
{
    // Subject and text are stored trimmed or in capitals: " Aviso " becomes "Aviso" and the body
    // is upper-cased. The second call differs only in case, so it adds no row and keeps the first
    // subject.
    Grava_MensagemConteudo(contas(), 2, " Aviso ", "Sua conta vence amanhã");
    Grava_MensagemConteudo(contas(), 2, "Outro", "SUA CONTA VENCE AMANHÃ");
    // With kind 1 the subject is not kept. The three texts differ only around % and _, which are
    // wildcards in LIKE; matched as a pattern, "10_ hoje" would find "10% hoje" and wrongly count
    // as stored already.
    Grava_MensagemConteudo(contas(), 1, "Aviso", "Desconto de 10% hoje");
    Grava_MensagemConteudo(contas(), 1, "Aviso", "Desconto de 10_ hoje");
    Grava_MensagemConteudo(contas(), 1, "Aviso", "Desconto de 10%");
    const db::Rows r = contas().query("SELECT Assunto, ConteudoMsg FROM MENSAGEMCONTEUDO ORDER BY MensagemConteudoId");
    // One row from the first two calls and three from the others. It asserts because the lines
    // below index into the result, whose order by key is the order of storing.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].text("Assunto"), "Aviso");
    EXPECT_EQ(r[0].text("ConteudoMsg"), QString::fromUtf8("SUA CONTA VENCE AMANHÃ"));
    EXPECT_EQ(r[1].text("Assunto"), "");
    EXPECT_EQ(r[1].text("ConteudoMsg"), "DESCONTO DE 10% HOJE");
    EXPECT_EQ(r[2].text("ConteudoMsg"), "DESCONTO DE 10_ HOJE");
    EXPECT_EQ(r[3].text("ConteudoMsg"), "DESCONTO DE 10%");
}

TEST_F(Consultas, TwoWorkstationsSavingOneMessageTextLeaveOneRow)
{
    // The other workstation has stored the text and not committed yet; it
    // commits a moment after this one starts saving the same text.
    rqtest::SegundaEstacao estacao2(params);
    // Runs the save on the other station's CONTAS connection and keeps its transaction open until
    // solta is called.
    estacao2.segura("CONTAS",
                    [](db::Connection &c) { Grava_MensagemConteudo(c, 2, "Aviso", "Sua conta vence amanhã"); });
    // The release has to come from another thread, because this one is expected to be blocked in
    // its own save by then. The 400 ms give that save time to start.
    std::thread solta([&] {
        QThread::msleep(400);
        estacao2.solta();
    });
    Grava_MensagemConteudo(contas(), 2, "Aviso", "SUA CONTA VENCE AMANHÃ");
    // Joined before counting, so that the other station's commit is over when the rows are read.
    solta.join();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), 1);
}

TEST_F(Consultas, ABillLinkIsBuiltOnlyWhenConnectionAndUtilityFitTheirDigits)
{
    // The base address of the links. It is set once, as the loop clears only CONTROLE_LINK.
    controle("INSTALACAO", 5, "https://agua.exemplo.gov.br");
    // The key is the month, the connection in five digits and the utility in four: 202403, 99999
    // and 0012 give 202403999990012. A number that needs more digits, or a negative one, is
    // refused, and motivo is the value the message must name.
    const struct {
        qint32 ligacao;
        const char *empresa;
        const char *chave; // the plain key, or nothing when refused
        const char *motivo;
    } casos[] = {
        {99999, "12", "202403999990012", ""},
        {123456, "12", nullptr, "123456"},
        {100000, "1", nullptr, "100000"},
        {7, "9999", "202403000079999", ""},
        {7, "12345", nullptr, "12345"},
        {-7, "12", nullptr, "-7"},
    };
    // This encoder only puts a K in front, so the plain key can be read in the link.
    defineCodificadorLink([](const QString &t) { return "K" + t; });
    for (const auto &k : casos) {
        SCOPED_TRACE(k.ligacao);
        // Each case starts with its own utility code and a single bill, with nothing left from the
        // case before.
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_LINK'");
        contas().exec("DELETE FROM ESPELHO_CONTA");
        controle("CONTROLE_LINK", 4, k.empresa);
        conta(k.ligacao, "202403", "N", QVariant(), QVariant());
        // Both modes must apply the same limits, and each gets its own message count so that a
        // refusal raises exactly one message per call.
        for (int modo : {1, 2}) {
            caixa::Roteiro r;
            const QString link = Monta_LinksContaEmail(contas(), k.ligacao, "202403", modo);
            if (k.chave) {
                EXPECT_TRUE(link.contains(QString("chave=K") + k.chave)) << link.toStdString();
                EXPECT_EQ(r.quantas(), 0);
            } else {
                EXPECT_EQ(link, "");
                ASSERT_EQ(r.quantas(), 1);
                EXPECT_TRUE(r.ultima().texto.contains(k.motivo)) << r.ultima().texto.toStdString();
            }
        }
    }
    // The encoder outlives the test, so the URL form of Base64 without padding is put back for
    // those that follow.
    defineCodificadorLink([](const QString &t) {
        return QString::fromLatin1(t.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    });
}

TEST_F(Consultas, BillLinksForOneMonthOrEveryOpenBill)
{
    controle("CONTROLE_LINK", 4, "12");
    controle("INSTALACAO", 5, "https://agua.exemplo.gov.br");
    // Connection 7 and utility 12 fill up to 00007 and 0012 behind the month, and the result is
    // encoded as the default encoder does it.
    const QString chave = QString::fromLatin1(QByteArray("202403000070012").toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString url = "https://agua.exemplo.gov.br/v5.0/impressoes/contas_email.php?chave=" + chave;
    // Mode 1 shows the address itself as the link text. No bill has been inserted yet at this
    // point, so this mode does not need one.
    EXPECT_EQ(Monta_LinksContaEmail(contas(), 7, "202403", 1).toStdString(),
              ("<a href=\"" + url + "\">" + url + "</a></br>").toStdString());

    for (const char *ref : {"202403", "202401", "202402"})
        conta(7, ref, "N", QVariant(), QVariant());
    // Two bills that must not appear: one of connection 7 with situation "1", and one of another
    // connection.
    conta(7, "202312", "N", QVariant(), QVariant(), "1");
    conta(8, "202403", "N", QVariant(), QVariant());
    // Mode 2 with a blank month lists the open bills of the connection, each labelled with month
    // before year, so 202403 reads 032024.
    const QString todos = Monta_LinksContaEmail(contas(), 7, "", 2);
    EXPECT_EQ(todos.count("<a href=\""), 3);
    EXPECT_EQ(todos.count("</a><br /><br />"), 3);
    EXPECT_TRUE(todos.contains(QString::fromUtf8("Conta do mês: 032024</a>")));
    EXPECT_TRUE(todos.contains(QString::fromUtf8("Conta do mês: 012024</a>")));
    EXPECT_FALSE(todos.contains("122023"));
    // With a month given, mode 2 narrows to that bill. No bills at all, or an unknown mode such as
    // 3, gives an empty text.
    EXPECT_EQ(Monta_LinksContaEmail(contas(), 7, "202402", 2).count("<a href"), 1);
    EXPECT_EQ(Monta_LinksContaEmail(contas(), 9, "", 2), "");
    EXPECT_EQ(Monta_LinksContaEmail(contas(), 7, "202403", 3), "");

    // The key is placed inside HTML, so whatever the encoder returns has to be escaped: < and >
    // must come out as &lt; and &gt;.
    defineCodificadorLink([](const QString &t) { return "K<" + t + ">"; });
    EXPECT_TRUE(Monta_LinksContaEmail(contas(), 7, "202403", 1).contains("chave=K&lt;202403000070012&gt;"));
    defineCodificadorLink([](const QString &t) {
        return QString::fromLatin1(t.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    });
}
