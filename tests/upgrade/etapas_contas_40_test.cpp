/*
 * Exercises the named upgrade steps of the accounts database, from 4.0.00 to 5.0.06, on a test
 * database and on month-closing copies built beside it. Most tests put the schema back to an older
 * shape, insert a few rows, run steps by name inside one transaction, and then read back rows,
 * columns, keys and indexes. A step reports through an integer flag and through message boxes,
 * which the fixture's script of boxes records and answers, so tests check both the flag and the
 * number of boxes. Two fixtures go through the real driver instead, with a later step hidden so
 * that the run stops at a known place. Many tests run a step twice, because a repeated upgrade
 * must leave finished work as it is.
 */
#include "upgrade/etapas_contas_40.h"
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "schema/esquema.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"
#include "upgrade/formulas_rpt.h"
#include "upgrade/frmstatus.h"
#include "upgrade/linhabase.h"
#include "upgrade/operacoes.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <QDate>
#include <algorithm>
#include <tuple>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStringEncoder>

using namespace upgrade;

namespace {

// Finds a step by its exact name with a linear scan, where the first match wins. An unknown name
// throws with that name in the text, so a misspelt or renamed step fails its test instead of
// counting as a step that did nothing.
const Etapa &etapaPorNome(const QString &nome)
{
    // Built once, on the first call, and kept for the life of the process. The function returns a
    // reference into this list, so it has to stay static: a local list would leave the callers
    // holding a dangling reference.
    static const ListaEtapas todas = etapasContas40() + etapasContas404() + etapasContas50() + etapasContas50Leituras() +
                                     etapasContas503() + etapasContas501() + etapasContas502() + etapasContas504() +
                                     etapasContas505() + etapasContas506();
    for (const auto &e : todas)
        if (e.first == nome)
            return e.second;
    throw std::runtime_error(("passo ausente: " + nome).toStdString());
}

// Steps of the accounts blocks run as their driver runs them: inside the
// block's transaction, kept when the flag stays 0.
class EtapasContas : public rqtest::BancoTeste {
    // A member rather than a local, so the permission lasts from before SetUp until after TearDown
    // and covers the boxes raised while roda() still has its transaction open.
    rqtest::CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    // The base fixture goes first, because it provides the database and the temporary folder used
    // here. Steps that look for a file beside the accounts program then look in that folder, where
    // Limpezas::arquivo() writes the area code list.
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Contas = dir.path();
    }
    // The order matters: the connections to the copies are destroyed first, then their databases
    // are dropped, and the base fixture ends last. PostgreSQL refuses to drop a database that
    // still has a session connected to it.
    void TearDown() override
    {
        conexoesCopias.clear();
        for (const QString &n : copias)
            schema::apagaBanco(params, n);
        BancoTeste::TearDown();
    }
    // Runs the named steps in order inside one transaction on the accounts connection and returns
    // the shared flag. With flag 0 after the last step the block commits; otherwise the result is
    // the first non-zero value and the steps after it are not run. modo 0 is the unattended run,
    // and tests pass 1 where the box is to be answered.
    int roda(const QStringList &nomes, int modo = 0, const QString &banco = "CONTAS")
    {
        int flag = 0;
        db::Transaction bloco(contas());
        for (const QString &n : nomes) {
            // The database name decides how much a step does. With "CONTAS" it treats the database
            // as the main one, while a name such as "CC032012" marks the closing copy of March
            // 2012, for which some steps leave work out.
            etapaPorNome(n)(flag, modo, banco);
            // Leaving here skips the commit, so the transaction's destructor rolls back what the
            // earlier steps of the same call wrote. A test that expects a failure can therefore
            // also check that the rows of a preceding step are gone.
            if (flag != 0)
                return flag;
        }
        bloco.commit();
        return flag;
    }
    int roda(const QString &nome, int modo = 0, const QString &banco = "CONTAS") { return roda(QStringList{nome}, modo, banco); }
    // Drops the views that read the table before the table itself, since PostgreSQL refuses to
    // drop a table that a view depends on. A missing table is accepted, so callers can list names
    // without probing. The dropped views are not made again, which later statements of a test must
    // allow for.
    void apaga(const QString &tabela)
    {
        for (const ObjetoLido &v : visoesDependentes(contas(), tabela))
            contas().exec("DROP VIEW " + v.nome);
        contas().exec("DROP TABLE IF EXISTS " + tabela);
    }
    // Takes a column away as if the database were older than it, and does nothing when the column
    // is already missing, so lists may name it twice. What depends on the column goes first:
    // views, then the folded search index, then the column with its remaining indexes through the
    // same operation the upgrade uses.
    void tiraColuna(const QString &tabela, const QString &coluna)
    {
        if (!colunaAtual(contas(), tabela, coluna))
            return;
        for (const ObjetoLido &v : visoesDependentes(contas(), tabela))
            contas().exec("DROP VIEW " + v.nome);
        // The searches' folded indexes over the column (expressions) go too.
        const bool lite = contas().backend() == db::Backend::SQLite;
        // The index name is built from the table and column in small letters: USUARIO and
        // telefone_celular give usuario_telefone_celular_dobrado. The catalogue side is lowered as
        // well, so the comparison doesn't depend on how the backend stores the name.
        const QString dobrado = tabela.toLower() + "_" + coluna.toLower() + "_dobrado";
        // The catalogue is asked for the index's real spelling, which the DROP below then uses.
        // PostgreSQL needs the schema in the condition, because another schema may hold an index
        // of the same name. No row means that the column has no such index and the loop does
        // nothing.
        const db::Rows idx = lite ? contas().query("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(name) = ?",
                                                   {dobrado})
                                  : contas().query("SELECT indexname FROM pg_indexes WHERE schemaname = ? AND lower(indexname) = ?",
                                                   {esquemaDe(contas()), dobrado});
        for (const db::Row &r : idx)
            contas().exec("DROP INDEX " + r.textAt(0));
        // Read after the drops above, so the list of indexes handed to removeColuna describes what
        // is still there. A list read earlier could name an index that has just gone.
        const auto a = colunaAtual(contas(), tabela, coluna);
        Contexto x{contas(), nullptr, "CONTAS", true};
        removeColuna(tabela, a->coluna, a->indices)->executa(x);
    }
    // Returns the first column of the result as texts, in the order in which the rows arrive.
    // Callers compare whole lists, so their SQL needs an ORDER BY, or they must sort the result
    // themselves, unless a single row is expected.
    QStringList coluna(const QString &sql, const db::Binds &b = {})
    {
        QStringList out;
        for (const db::Row &r : contas().query(sql, b))
            out << r.textAt(0);
        return out;
    }
    // Returns the setting as text. A missing row and an empty value both come back as an empty
    // string, so a test that must tell them apart has to count the rows of ControleTelas as well.
    QString controleTelas(const QString &sistema, const QString &tela, int indice)
    {
        return contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = ? AND tela = ? AND Indice = ?",
                               {sistema, tela, indice}).toString();
    }
    // A month-closing copy with the three tables the readings fill reads.
    db::Connection &copia(const QString &nome)
    {
        schema::criaBancoVazio(params, nome);
        // The name is noted as soon as the database exists and before a connection is tried, so
        // that TearDown drops the database even when opening it fails.
        copias << nome;
        conexoesCopias.emplace_back(std::make_unique<db::Connection>(params, nome, QString()));
        // The vector holds pointers, so this reference stays valid when a later copy makes the
        // vector grow. Tests rely on that when they keep the connections of two copies, or swap
        // the pointer with the live connection for a while.
        db::Connection &c = *conexoesCopias.back();
        c.open();
        for (const char *t : {"USUARIO", "leitura_e_outros", "ROTA_LEITURA"})
            c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
        return c;
    }
    QStringList copias;
    std::vector<std::unique_ptr<db::Connection>> conexoesCopias;
    // Stands in for the user at the message boxes: it keeps the texts and styles shown and hands
    // out the answers queued with responde(). quantas() counts since the start or the last
    // limpa(), so a test with two runs clears it between them to judge the second alone.
    caixa::Roteiro roteiro;
};

// ---- readings table

class Leituras : public EtapasContas {
protected:
    // The step under test creates LEITURAS, so the table that the test schema already holds has to
    // go first. Otherwise the CREATE would fail before any reading was looked at.
    void SetUp() override
    {
        EtapasContas::SetUp();
        apaga("LEITURAS");
    }
    // Inserts a connection whose four route fields are fixed at 'A', 1, 2, 3. They match the row
    // rota() writes, and that is how a reading gets its reader. The date of the meter's
    // installation is a parameter because readings older than it don't take this meter's number.
    void cliente(db::Connection &c, int cod, const QString &hidrometro = "H1", const QString &ligacaoH = "2011-06-01 00:00:00")
    {
        c.exec("INSERT INTO USUARIO (cod_ligacao, hidrometro, cons_medio, quadrante_zona, sub_quadrante_rota, setor, quadra, "
               "dt_ligacao_h) VALUES (?, ?, 7, 'A', 1, 2, 3, ?)",
               {cod, hidrometro, ligacaoH});
    }
    // Gives the route 'A', 1, 2, 3 its reader, on the same four fields that cliente() stores. A
    // connection in a database without this row gets reader 0 for its readings.
    static void rota(db::Connection &c, int leiturista)
    {
        c.exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra, cod_leiturista) "
               "VALUES ('A', 1, 2, 3, ?)",
               {leiturista});
    }
    // Writes a monthly reading of service 1 with occurrence 2. The fixed 2 shows up as the
    // occurrence in the expected rows, which tells these readings from those unpacked out of the
    // leituraN slots, whose occurrence is inside the slot text.
    static void leitura(db::Connection &c, int cod, const QString &mes, const QString &data, int valor)
    {
        c.exec("INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, data_leitura, leitura, ocorrencia, situacao) "
               "VALUES (?, 1, ?, ?, ?, 2, '1')",
               {cod, mes, data, valor});
    }
    // The table's rows as "cod|data_ref|date|reading|occurrence|reader|meter".
    QStringList linhas()
    {
        // The order by connection and date makes the expected lists stable. The date is cut to ten
        // characters to lose the time, and the meter number is trimmed so that blanks filling a
        // fixed-width column don't matter.
        QStringList out;
        for (const db::Row &r :
             contas().query("SELECT Cod_ligacao, Data_Ref, " + contas().dialect().dateText("Data_Leitura") +
                            ", Leitura, Ocorrencia, Cod_leiturista, Hidrometro FROM LEITURAS ORDER BY Cod_ligacao, Data_Leitura"))
            out << QStringList{r.textAt(0), r.textAt(1), r.textAt(2).left(10), r.textAt(3), r.textAt(4), r.textAt(5),
                               r.textAt(6).trimmed()}
                       .join('|');
        return out;
    }
};

TEST_F(Leituras, TwoSlotsOnOneDateGiveOneRowFromTheHigherSlotAndZerosGiveNone)
{
    cliente(contas(), 10);
    // A slot is sixteen digits: six of reading, two of occurrence and eight of date as ddmmyyyy.
    // "0004560515032012" is reading 456, occurrence 5, on 15 March 2012. Slot 3 has the same date
    // with blanks around it and loses to slot 9; slot 4 has a date of zeros and gives no row; slot
    // 5 gives 321 on 10 February.
    contas().exec("UPDATE USUARIO SET leitura3 = ?, leitura9 = ?, leitura4 = ?, leitura5 = ? WHERE cod_ligacao = 10",
                  {" 0001230415032012 ", "0004560515032012", "0007890100000000", "0003210110022012"});
    // A copy-named database: the slots only, no reader repair.
    contas().exec("DELETE FROM leituristas");
    ASSERT_EQ(roda("cc4001_CriaTabela_LEITURAS", 0, "CC032012"), 0) << roteiro.textos().join("\n").toStdString();
    // The second field is empty because a slot carries a date but no reference month. The reader
    // is 0 since no route row was inserted, and with a copy's name that missing reader is not
    // added to the register, as the count below confirms.
    EXPECT_EQ(linhas(), (QStringList{"10||2012-02-10|321|1|0|H1", "10||2012-03-15|456|5|0|H1"}));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM leituristas").toInt(), 0);
}

// The main database's own month comes from its tables, then the closed months come from their
// copies, going backwards from data_ult_fech. 201203 leads to CC032012 and 201202 to CC022012;
// 201201 would need CC012012, which doesn't exist, so the walk ends there.
TEST_F(Leituras, TheMainDatabaseWalksBackThroughTheClosedMonthsUntilACopyIsMissing)
{
    contas().exec("DELETE FROM Controle");
    contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '201203')");
    contas().exec("DELETE FROM leituristas");
    contas().exec("INSERT INTO leituristas (cod_leiturista, nome) VALUES (5, 'ANA')");
    cliente(contas(), 10);
    rota(contas(), 5);
    leitura(contas(), 10, "201204", "2012-04-10 00:00:00", 40);
    struct Mes {
        const char *copia, *mes, *data;
        int valor;
    };
    // The December copy is there to prove the stop: its reading of 99 would appear in the result
    // if the walk jumped over the missing January. The copies use reader 17, unknown to the
    // register, while the main database uses reader 5, who is registered.
    for (const Mes &m : {Mes{"CC032012", "201203", "2012-03-10 00:00:00", 30}, Mes{"CC022012", "201202", "2012-02-10 00:00:00", 20},
                         Mes{"CC122011", "201112", "2011-12-10 00:00:00", 99}}) {
        db::Connection &c = copia(m.copia);
        cliente(c, 10);
        rota(c, 17);
        leitura(c, 10, m.mes, m.data, m.valor);
    }
    // Before the meter's installation: no meter number, then the earlier one's.
    {
        // front() is CC032012, the first copy made by the loop. Its reading of 10 March now comes
        // before the installation on 20 March, so the copy's own meter number doesn't count for it
        // and the one from the February reading is taken.
        db::Connection &c = *conexoesCopias.front();
        c.exec("UPDATE USUARIO SET dt_ligacao_h = '2012-03-20 00:00:00'");
    }
    ASSERT_EQ(roda("cc4001_CriaTabela_LEITURAS"), 0) << roteiro.textos().join("\n").toStdString();
    // January 2012 has no copy: December 2011 is never read.
    EXPECT_EQ(linhas(), (QStringList{"10|201202|2012-02-10|20|2|17|H1", "10|201203|2012-03-10|30|2|17|H1",
                                     "10|201204|2012-04-10|40|2|5|H1"}));
    // Reader 5 keeps his row, and 17, met only in the copies, gets a placeholder name built from
    // his code. Without that row the readings would point at a reader the register doesn't know.
    EXPECT_EQ(coluna("SELECT nome FROM leituristas ORDER BY cod_leiturista"),
              (QStringList{"ANA", QString::fromUtf8("COD 17 NÃO ENCONTRADO")}));
}

// A connection without a route gives reader 0, and an empty register shows that 0 is treated like
// any other unknown code: it gets its own placeholder row. The closed month 201202 has no copy
// here, so the slot is the one source of readings.
TEST_F(Leituras, ReaderZeroMissingFromTheRegisterIsAdded)
{
    cliente(contas(), 10);
    contas().exec("DELETE FROM leituristas");
    contas().exec("DELETE FROM Controle");
    contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '201202')");
    // Read as six, two and eight digits, this is reading 100, occurrence 1, on 10 January 2012,
    // which is the row expected at the end.
    contas().exec("UPDATE USUARIO SET leitura1 = '0001000110012012' WHERE cod_ligacao = 10");
    ASSERT_EQ(roda("cc4001_CriaTabela_LEITURAS"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT nome FROM leituristas"), QStringList{QString::fromUtf8("COD 0 NÃO ENCONTRADO")});
    // The slot reading has no reference month: it stays so (no reading of its month has one).
    EXPECT_EQ(linhas(), QStringList{"10||2012-01-10|100|1|0|H1"});
}

// Shows where the number comes from when a reading is older than the present meter. H9 was
// installed on 20 March and the reading is of 10 March, so H9 can't have been read; the reading
// before it, of 10 February in the copy, had H7, and both rows end with H7.
TEST_F(Leituras, AReadingBeforeTheMetersInstallationTakesTheEarlierReadingsMeter)
{
    contas().exec("DELETE FROM Controle");
    contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '201202')");
    // March was read before the present meter (H9) went in.
    cliente(contas(), 10, "H9", "2012-03-20 00:00:00");
    rota(contas(), 0);
    leitura(contas(), 10, "201203", "2012-03-10 00:00:00", 300);
    // February's copy knew the meter before it (H7).
    db::Connection &c = copia("CC022012");
    cliente(c, 10, "H7", "2011-01-01 00:00:00");
    rota(c, 0);
    leitura(c, 10, "201202", "2012-02-10 00:00:00", 200);
    ASSERT_EQ(roda("cc4001_CriaTabela_LEITURAS"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(linhas(), (QStringList{"10|201202|2012-02-10|200|2|0|H7", "10|201203|2012-03-10|300|2|0|H7"}));
}

// ---- 4.0.00 settings and banks

TEST_F(EtapasContas, Setting126KeepsSixCharactersAndFillsWhatIsMissing)
{
    struct Caso {
        const char *v53;
        const char *v126; // nullptr: no row
        const char *esperado;
    };
    // The new value has two parts joined by '#'. The first is the old setting 126 cut to six
    // characters, the second is setting 53, and a blank part becomes 000000. So "123456789" with a
    // blank 53 gives 123456#000000, while the short "12" is kept as it is, without padding.
    for (const Caso &c : {Caso{"", nullptr, "000000#000000"}, Caso{"201203", "", "000000#201203"},
                          Caso{"  ", "123456789", "123456#000000"}, Caso{"201112", "12", "12#201112"}}) {
        SCOPED_TRACE(c.esperado);
        contas().exec("DELETE FROM ControleTelas WHERE Indice IN (53, 126)");
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'TQ', 53, ?)", {c.v53});
        if (c.v126)
            contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'TQ', 126, ?)",
                          {c.v126});
        ASSERT_EQ(roda("cc4000_AjustaDataRefTQ"), 0);
        EXPECT_EQ(controleTelas("SysKVTContas", "TQ", 126), c.esperado);
    }
    // With no row for setting 53 the step has nothing to start from and must not invent a row 126.
    // The count is used here because reading the value would give an empty string in either case.
    contas().exec("DELETE FROM ControleTelas WHERE Indice IN (53, 126)");
    ASSERT_EQ(roda("cc4000_AjustaDataRefTQ"), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Indice = 126").toInt(), 0);
}

// The mask is the length of the longest account number found for the bank and agency. Bank 1 has
// numbers of 4, 8 and 7 characters, so its agency 0 gets 8.
TEST_F(EtapasContas, BankMaskIsTheLongestAccountNumberOrZero)
{
    tiraColuna("BANCO", "Mascara_ContaCorrente");
    contas().exec("DELETE FROM BANCO");
    contas().exec("DELETE FROM DadosAdicionaisUsuario08");
    for (int b : {1, 2})
        contas().exec("INSERT INTO BANCO (cod_banco, cod_agencia) VALUES (?, 0)", {b});
    contas().exec("INSERT INTO BANCO (cod_banco, cod_agencia) VALUES (1, 77)");
    int n = 0;
    for (const char *conta : {"1234", "12345678", "1234567"})
        contas().exec("INSERT INTO DadosAdicionaisUsuario08 (cod_ligacao, cod_banco, ContaCorrente) VALUES (?, 1, ?)",
                      {++n, conta});
    ASSERT_EQ(roda("cc4000_CriaCampo_BANCO_Mascara_ContaCorrente"), 0) << roteiro.textos().join("\n").toStdString();
    // The order is (1,0), (1,77), (2,0). Agency 77 gets 0 although its bank has accounts, since
    // those were inserted without that agency, and bank 2 gets 0 because no account names it.
    EXPECT_EQ(coluna("SELECT Mascara_ContaCorrente FROM BANCO ORDER BY cod_banco, cod_agencia"), (QStringList{"8", "0", "0"}));
}

// ---- a step that looks for nothing, run twice

TEST_F(EtapasContas, ASecondRunOfAnUnguardedStepFailsWithItsBoxAndTheBlockRollsBack)
{
    // Dropping the table and running the step once makes sure that the table is there by the
    // step's own hand, so the failure below comes from the repetition and not from a difference in
    // the test schema.
    apaga("DadosAdicionaisUsuario15");
    ASSERT_EQ(roda("cc4000_CriaTabela_DadosAdicionaisUsuario15"), 0);
    contas().exec("DELETE FROM ControleTelas WHERE Indice IN (144, 145)");
    // The settings step goes first on purpose. It succeeds and writes its rows, then the CREATE
    // fails with flag 2, and roda() leaves without committing. The rows for 144 and 145 must then
    // be missing, which proves that the whole block is undone.
    EXPECT_EQ(roda({"cc4001_AjustaControleTelas_144_145", "cc4000_CriaTabela_DadosAdicionaisUsuario15"}), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(
        QString::fromUtf8("Erro ao criar tab. DadosAdicionais15 BD Contas (Versão 4.0.00). \r")));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    // The block's earlier step went with it.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Indice IN (144, 145)").toInt(), 0);
    // Interactive: Yes passes over the CREATE and then over the key.
    roteiro.responde(caixa::Yes);
    // A second answer is needed because the step sends two statements that fail on an existing
    // table, the CREATE and the key, and each raises its own box. After both are passed over the
    // flag is 0, so the block commits.
    roteiro.responde(caixa::Yes);
    EXPECT_EQ(roda("cc4000_CriaTabela_RELATORIOS", 1), 0);
}

// The readings report takes the place of the reading errors' entry of 3.1.00,
// which moves under it; the accounts rows are named in small letters there.
TEST_F(EtapasContas, TheReadingsReportReplacesTheEntryAtItsPlaceOnEveryBackend)
{
    // The names the step may add or move are removed first, so the rows found afterwards come from
    // the insert below and from the step itself.
    contas().exec("DELETE FROM menus WHERE NomeMenu IN ('mnuListagemOS', 'mnuRelatorio_Leituras', 'mnuRelatorio_Erros_Leitura', "
                  "'mnuRelatorio_Avaliacao_Leituristas')");
    contas().exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, NomeForm, "
                  "DescricaoMenu) VALUES ('Contas', 70, 60, 0, 0, 0, 0, 0, 'mnuRelatorio_Erros_Leitura', "
                  "'FrmRelatGerencial_ErroLeitura', 'Erros')");
    ASSERT_EQ(roda("cc4002_AjustaMenus"), 0) << roteiro.textos().join("\n").toStdString();
    // The old entry stood at SubItem2 0. The new report must now be there, the old one must have
    // moved to 1, and the evaluation of the readers must follow at 2, with no two rows sharing a
    // place.
    EXPECT_EQ(coluna("SELECT SubItem2 || ':' || NomeMenu FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 = 60 "
                     "ORDER BY SubItem2"),
              (QStringList{"0:mnuRelatorio_Leituras", "1:mnuRelatorio_Erros_Leitura", "2:mnuRelatorio_Avaliacao_Leituristas"}));
}

// ---- 5.0.00 clean-ups

class Limpezas : public EtapasContas {
protected:
    void SetUp() override
    {
        EtapasContas::SetUp();
        rq::estado().ModoDesenvolvimento = true; // the audit rows are written
        db::Connection &c = contas();
        // The doubled quote stores the name CIDADE'S, to show that a quote in a name doesn't break
        // the lookup. LONGE is left out of the area code file by the tests and plays the
        // municipality that can't be found.
        c.exec("INSERT INTO MUNICIPIO (cod_municipio, nome_municipio, uf) VALUES (1, 'SAO PAULO', 'SP'), (2, 'CIDADE''S', 'MG'), "
               "(3, 'LONGE', 'AM')");
        // District, neighbourhood and street take the same number as their municipality. An
        // address code 1, 2 or 3 in USUARIO therefore leads through the four tables to
        // municipality 1, 2 or 3, which lets cliente() take the municipality as the address.
        for (int m : {1, 2, 3}) {
            c.exec("INSERT INTO LOCALIDADE (cod_localidade, cod_municipio) VALUES (?, ?)", {m, m});
            c.exec("INSERT INTO BAIRRO (cod_bairro, cod_localidade) VALUES (?, ?)", {m, m});
            c.exec("INSERT INTO LOGRADOURO (cod_logradouro, cod_bairro) VALUES (?, ?)", {m, m});
        }
    }
    // Writes the area code list where the step looks for it. The file is opened without text mode,
    // so the CR LF pairs stay as written on any platform, and the text is encoded in windows-1252,
    // in which "ã" is one byte and the fixed columns keep their places.
    void arquivo(const QStringList &linhas)
    {
        QFile f(QDir(dir.path()).filePath("DDD_Cidades.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder("windows-1252").encode(linhas.join("\r\n") + "\r\n"));
    }
    // Builds a fixed-width line: the name filled with blanks to 60 characters, two letters of
    // state, then the area code. For CIDADE'S that is 8 characters and 52 blanks, with MG at
    // positions 61 and 62 and 31 after it. A name above 60 would not be cut and would push the
    // rest along.
    static QString linha(const QString &nome, const QString &uf, const QString &ddd)
    {
        return nome.leftJustified(60, ' ') + uf + ddd;
    }
    // The phone numbers are variants so that a case can pass QVariant() and store NULL, which the
    // step has to treat like an empty number.
    void cliente(int cod, int municipio, const QVariant &celular, const QVariant &celularProp)
    {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, end_imo, telefone_celular, telefone_celular_prop) VALUES (?, ?, ?, ?)",
                      {cod, municipio, celular, celularProp});
    }
    void emails(int cod, const QVariant &email, const QVariant &emailProp)
    {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, email, email_prop) VALUES (?, ?, ?)", {cod, email, emailProp});
    }
    // Gives the audit rows as "connection|field|old|new|operation", ordered by connection and
    // field so that a list can be compared whole. The connection is a number in the table, so 10
    // comes after 9 and not after 1.
    QStringList auditoria()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Cod_Ligacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, operacao "
                                               "FROM Auditoria ORDER BY Cod_Ligacao, AltCad_CampoModif"))
            out << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3), r.textAt(4)}.join('|');
        return out;
    }
};

TEST_F(Limpezas, WithoutTheAreaCodeFileNothingChanges)
{
    // Both numbers are too short and would be cleared if the step could look up area codes.
    // Without the file it must leave them alone, and do so quietly, with flag 0 and no box.
    cliente(1, 1, "1234", "12");
    EXPECT_EQ(roda("cc5000_ValidaCelulares"), 0);
    EXPECT_EQ(coluna("SELECT telefone_celular FROM USUARIO WHERE cod_ligacao = 1"), QStringList{"1234"});
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Limpezas, MobileNumbersTakeTheAreaCodeOrAreClearedAndAudited)
{
    // The list has "São Paulo" where the table has SAO PAULO, so the names must be compared
    // without accents or case. The empty line in the middle must be passed over without ending the
    // reading, since the second city comes after it.
    arquivo({linha(QString::fromUtf8("São Paulo"), "SP", "11"), "", linha("CIDADE'S", "MG", "31")});
    struct Caso {
        int cod, municipio;
        QVariant celular, celularProp;
        const char *fica, *ficaProp;
    };
    // The step first strips what isn't a digit and then judges the count. "3456-7890" becomes
    // eight digits and gets 11 in front; nine digits pass if they begin with 9; ten pass as they
    // are; eleven pass if the third is 9. In municipality 3 no area code is known: the
    // connection's own number stays as it was and the owner's is cleared.
    const QVector<Caso> casos{
        {1, 1, "(11) 3456-7890", "", "1134567890", ""},   // ten digits kept
        {2, 1, "3456-7890", QVariant(), "1134567890", ""}, // eight: area code in front
        {3, 1, "9 8765-4321", "", "11987654321", ""},      // nine from 9
        {4, 1, "8 8765-4321", "", "", ""},                 // nine from another digit
        {5, 1, "(11)98765-4321", "", "11987654321", ""},   // eleven, third 9
        {6, 1, "(11)88765-4321", "", "", ""},              // eleven, third not 9
        {7, 1, "123456789012", "-", "", ""},               // twelve; a dash alone
        {8, 1, "   34567890", "", "1134567890", ""},       // leading blanks
        {9, 3, "123", "456", "123", ""},                   // municipality missing: owner's short number
        {10, 3, "12", "", "12", ""},                       // owner's empty number: audited, stays empty
        {11, 2, "", "34567890", "", "3134567890"},         // a quote in the name; own number blank
    };
    for (const Caso &c : casos)
        cliente(c.cod, c.municipio, c.celular, c.celularProp);
    ASSERT_EQ(roda("cc5000_ValidaCelulares"), 0) << roteiro.textos().join("\n").toStdString();
    for (const Caso &c : casos) {
        const db::Rows r = contas().query("SELECT telefone_celular, telefone_celular_prop FROM USUARIO WHERE cod_ligacao = ?", {c.cod});
        EXPECT_EQ(r[0].textAt(0), c.fica) << c.cod;
        EXPECT_EQ(r[0].textAt(1), c.ficaProp) << c.cod;
    }
    // Clearing is audited, completing is not: connections 1, 2, 3, 5, 8 and 11 have no row. The
    // old value is the number after stripping, so "8 8765-4321" is logged as 887654321, and the
    // new value is one blank. A lone dash is logged with an empty old value because nothing is
    // left of it.
    EXPECT_EQ(auditoria(), (QStringList{"4|telefone_celular|887654321| |3", "6|telefone_celular|11887654321| |3",
                                        "7|telefone_celular|123456789012| |3", "7|telefone_celular_prop|| |3",
                                        "9|telefone_celular_prop|456| |3", "10|telefone_celular_prop|| |3"}));
}

TEST_F(Limpezas, EmailsRefusedByTheCheckAreClearedAndAudited)
{
    struct Caso {
        int cod;
        QVariant email, emailProp;
        const char *fica, *ficaProp;
    };
    // An address that passes is stored back untouched, blanks and capitals included, so the check
    // works on a cleaned copy of it. The two fields are judged apart: case 9 loses the owner's
    // address and keeps the connection's.
    const QVector<Caso> casos{
        {1, "  Ana@Exemplo.COM ", "", "  Ana@Exemplo.COM ", ""}, // blanks and capitals kept
        {2, "ana.exemplo.com", "", "", ""},                      // no at sign
        {3, "ana@.exemplo.com", "", "", ""},                     // dot after the at sign
        {4, "ana@exemplo..com", "", "", ""},                     // two dots
        {5, "ana@exemplo.com.", "", "", ""},                     // ends in a dot
        {6, "ana@exemplo.com-", "", "", ""},                     // ends in a hyphen
        {7, ".ana@exemplo.com", "", "", ""},                     // local part begins with a dot
        {8, "_ana@exemplo.com", "", "", ""},                     // or an underscore
        {9, "ana@exemplo.com", "bad", "ana@exemplo.com", ""},    // only the owner's
        {10, "x", "y", "", ""},                                  // both
        {11, "o'neil@", "", "", ""},                             // a quote, shown once
        {12, "", "dono@exemplo.com", "", "dono@exemplo.com"},    // nothing changes
        {13, QVariant(), "dono@exemplo.com", "", "dono@exemplo.com"}, // NULL is empty, not a failure
    };
    for (const Caso &c : casos)
        emails(c.cod, c.email, c.emailProp);
    ASSERT_EQ(roda("cc5000_ValidaEmails"), 0) << roteiro.textos().join("\n").toStdString();
    for (const Caso &c : casos) {
        const db::Rows r = contas().query("SELECT email, email_prop FROM USUARIO WHERE cod_ligacao = ?", {c.cod});
        EXPECT_EQ(r[0].textAt(0), c.fica) << c.cod;
        EXPECT_EQ(r[0].textAt(1), c.ficaProp) << c.cod;
    }
    const QStringList a = auditoria();
    // Connections 2 to 9 and 11 lose one address each, which makes nine, and connection 10 loses
    // two. Connections 1, 12 and 13 add nothing, so the NULL of the last one is not logged as a
    // change.
    EXPECT_EQ(a.size(), 11) << a.join("\n").toStdString();
    EXPECT_TRUE(a.contains("9|email_prop|bad| |3"));
    EXPECT_TRUE(a.contains("11|email|o'neil@| |3"));
}

} // namespace

// ---- the blocks through their driver

// The accounts database as 3.5.17 left it, for the objects the blocks from
// 4.0.00 to 5.0.00 make: their tables and columns taken away, the keys they
// widen narrowed again. Views go first (the model's read later columns).
class Blocos40 : public EtapasContas {
protected:
    // The folder and the build number are set before the driver is called. antesDe4000() comes
    // last because it works on the database the base fixture has just made.
    void SetUp() override
    {
        EtapasContas::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().BuildSistema = "2709";
        antesDe4000();
    }
    void TearDown() override
    {
        // Brings back the step a test has hidden with ocultaEtapa(). It is done in TearDown so
        // that it also happens when an assertion ends the test early; otherwise a test after it in
        // the same process could find the step missing.
        restauraEtapas();
        EtapasContas::TearDown();
    }
    // Gives a table another primary key. The present key is read from the database and passed as
    // the former one, so the caller names just the key it wants.
    void rechave(const QString &t, const QStringList &chave)
    {
        Contexto x{contas(), nullptr, "CONTAS", true};
        defineChave(t, chave, leTabela(contas(), t)->chave)->executa(x);
    }
    // The order is from the dependent to the independent: seeded rows while their tables still
    // exist, then views, tables, keys and columns, and at the end the version number that the
    // driver starts from.
    void antesDe4000()
    {
        // The rows the blocks from 4.0.00 on seed: a database of 3.5.17 holds none.
        Contexto x{contas(), nullptr, "CONTAS", true};
        // Versions are compared as numbers, because as texts "10" would sort before "9". The
        // blocks describe their own seeds, and running the inverse of such an operation takes its
        // rows out again, so a seed added to a later block is removed here without changing this
        // loop.
        for (const Bloco &b : cadeia(schema::Banco::Contas))
            if (numeroVersao(b.versao) > numeroVersao("3.5.17"))
                for (const Op &op : b.ops)
                    if (op->descricao().startsWith("semeia "))
                        op->inversa()->executa(x);
        // A view that another view reads can't be dropped on PostgreSQL until its reader is gone.
        // The list is read again on each round, so one round may drop the readers and the next the
        // views under them; three rounds allow for three levels.
        for (int volta = 0; volta < 3; ++volta)
            for (const ObjetoLido &v : visoesDe(contas())) {
                try {
                    contas().exec("DROP VIEW " + v.nome);
                } catch (const db::Error &) {
                    // read by another view: the next round
                }
            }
        for (const char *t : {"MENSAGEMLOG", "MENSAGEMCONTEUDO", "MENSAGEMLOGPROBL", "MENSAGEMLOG_CTRL_PROBL", "DUPLICIDADE",
                              "DUPLICIDADEDEV", "LeiturasLog", "FATURAMENTO_ACUMULADO", "RECAD_FISCAL", "RECAD_CONTROLE",
                              "RECAD_ROTA", "RECAD_DADOS", "RECAD_DADOS_PROBL", "DADOSADICIONAISUSUARIO16",
                              "LayoutBDAPersonalizado", "hidrometro_movimentacao", "Notas_Usuario", "Notas_Assunto", "TIPO_CORTE",
                              "LEITURAS", "HIDROMETRO", "FabricanteHD", "FornecedorHD", "NotaFiscalHD", "DadosAdicionaisUsuario15",
                              "RELATORIOS", "DA_CadApresentante_Protesto", "DA_Certidao_Protesto", "DA_Certidao_Protesto_Obs",
                              "DA_Protesto_OcorrenciaIrregularidades", "DadosAdicionaisUsuario06b", "Faturamento_lixo07",
                              "LEITURA_TEMP", "TEMPORARIO7", "TEMPORARIO8", "CTRL_Temporario7", "CTRL_Temporario8",
                              "Faturamento_antecipado", "DA_Certidao_TJ", "DA_Certidao_TJ_ObservacaoCDA", "DA_Certidao_TJ_DocCliente",
                              "DA_Certidao_TJ_transmissaoArquivo", "DA_Certidao_TJ_Envio", "CadSecretarias",
                              "Usuario_secretarias", "VAND_CARGO", "VAND_CARGOACESSO", "VAND_CONTROLE", "VAND_CUSTODIA_ACESSO",
                              "VAND_GRUPO", "VAND_MENSAGEM", "VAND_OPERADOR", "VAND_OPERADORCARGO", "VAND_ORGAO"})
            apaga(t);
        // The registry's Taxa_Ref holds only the column 4.0.01 adds.
        apaga("Taxa_Ref");
        // A table with the reference month alone, so that 4.0.01 has something to add its column
        // to. If the table were simply missing, the step would fail for a reason that has nothing
        // to do with the upgrade.
        contas().exec("CREATE TABLE Taxa_Ref (data_ref VARCHAR(6))");
        // The keys are narrowed before the loop over the columns, which takes away Motivo.Tipo and
        // DadosAdicionaisUsuario03.Data_Ref among others. A column that is still part of the
        // primary key can't simply be dropped.
        rechave("DadosAdicionaisUsuario08", {"cod_ligacao"});
        rechave("Motivo", {"descricao"});
        rechave("DadosAdicionaisUsuario03", {"Cod_ligacao", "Tipo", "CodConvenio", "Data_final"});
        // A list of pairs and not a map, so a table may appear more than once, even in another
        // spelling, as Ocorrencias does. Repetition does no harm because tiraColuna() returns at
        // once when a column is already gone.
        const QVector<QPair<QString, QStringList>> colunas{
            {"USUARIO", {"telefone_comercial", "telefone_celular", "email", "telefone_prop", "telefone_comercial_prop",
                         "telefone_celular_prop", "email_prop", "Doc_RG_prop", "Doc_CIC_prop", "Doc_CNPJ_prop"}},
            {"DA_CONTROLE", {"Parcelamento_CabecJud", "Parcelamento_textoJud", "Parcelamento_Resp1Jud", "Parcelamento_Resp2Jud",
                             "Notif_resp2", "Certidao_Resp2", "CertidaoTribut_Resp2", "CobrJudicial_Resp2", "ExecFiscal_Resp2"}},
            {"DadosAdicionaisUsuario08", {"num_requerimento", "data_ref_requerimento", "cod_banco", "cod_agencia", "TipoOperacao",
                                          "DtVenc_Envio", "Dt_InclusaoDco", "situacao", "Motivo_CancelaDCO",
                                          "IdentificadorCliente_sisAnt"}},
            {"Espelho_ContaTQ", {"Descricao", "dt_emissao"}},
            {"temporario_reaviso", {"Memo01_01", "Memo02_01", "Memo03_01", "Memo01_02", "Memo02_02", "Memo03_02",
                                    "DataEmissao01_01", "DataEmissao01_02"}},
            {"leitura_e_outros", {"leitura_orig", "cons_real_modif"}},
            {"ESPELHO_CONTA", {"CtrlReParcelamento", "DescrRotaEntrega"}},
            {"DA_DIVIDAATIVA", {"CtrlReNegociacoes", "Obs_Notif"}},
            {"BANCO", {"Mascara_ContaCorrente"}},
            {"Motivo", {"Tipo"}},
            {"OCORRENCIAS", {"leituraValorZero"}},
            {"ContaArraste", {"Obs_Notif"}},
            {"BaixaConta_probl", {"Situacao_restituicao"}},
            {"coletor", {"coletorOS"}},
            {"Servico_AUX", {"Complemento", "Categoria"}},
            {"DadosAdicionaisUsuario03", {"Data_Ref"}},
            {"DadosAdicionaisUsuarioLayout", {"Editavel", "EnviaColetor"}},
            {"leituristas", {"situacao"}},
            {"Ocorrencias", {"ImpComunicadoOcorr", "ImpContaWeb"}},
            {"CEDENTE", {"altera_validade", "qte_dias_validade"}},
            {"TempAdvanced", {"telefone01", "telefone02", "codigorua", "codigobairro", "docconsumidor", "subquadrante", "unidade"}},
            {"ContaArraste", {"vr_inicial_guia"}},
            {"ROTA_LEITURA", {"telemetria"}},
            {"Leitura_probl", {"DescricaoProblOrderTemp"}},
            {"USUARIO", {"telemetria"}},
            {"Ocorrencias", {"OcorrenciaAux"}},
            {"leitura_e_outros", {"ocorrencia_aux"}},
            {"Faturamento", {"ocorrencia_aux"}},
            {"Leitura_probl", {"ocorrencia_aux"}},
            {"Espelho_conta", {"dt_emissaoOrig", "dt_proxLeitura"}},
            {"Rota_Leitura", {"dt_proxLeitura"}},
        };
        for (const auto &[t, cs] : colunas)
            for (const QString &c : cs)
                tiraColuna(t, c);
        QStringList temporarioConta{"Cod_leiturista_01", "Cod_leiturista_02", "Dt_proximaLeitura_01", "Dt_proximaLeitura_02",
                                    "Dt_EntregaConta_01", "Dt_EntregaConta_02"};
        // Builds fourteen names, Descricao_Valor09_01 to Descricao_Valor15_01 and the same with
        // _02. The number is filled to two digits, so 9 gives 09; without that the name would
        // match no column and the column would quietly stay.
        for (const char *sufixo : {"_01", "_02"})
            for (int i = 9; i <= 15; ++i)
                temporarioConta << QString("Descricao_Valor%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo);
        for (const QString &c : temporarioConta)
            tiraColuna("Temporario_Conta", c);
        for (const char *t : {"Temporario", "Temporario2", "Temporario3", "Temporario4", "Temporario5", "Temporario6"})
            for (const char *c : {"Memo06", "Memo07", "campo12"})
                tiraColuna(t, c);
        // Setting 22 of CONTROLE holds the version of the database, from which the driver chooses
        // its first block. It is replaced and not updated, so the row exists afterwards whether or
        // not the test schema had one.
        contas().exec("DELETE FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'CONTROLE' AND Indice = 22");
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'CONTROLE', 22, '3.5.17')");
    }
    // Every table of the database, its columns, key and indexes and its rows
    // (sorted), and the views: a line per table.
    QStringList retrato()
    {
        // Takes a picture of the database that can be compared line by line. Tables are sorted
        // without regard to case, so the same table is at the same position in two pictures as
        // long as no table was added or removed.
        QStringList out;
        QStringList nomes = tabelasDe(contas());
        nomes.sort(Qt::CaseInsensitive);
        for (const QString &t : nomes) {
            const auto def = leTabela(contas(), t);
            QStringList partes{t};
            for (const ColunaLida &k : def->colunas)
                partes << k.nome + ":" + k.tipo + (k.notNull ? "!" : "") + "=" + k.padrao;
            partes << "key " + def->chave.join(",");
            for (const IndiceLido &i : def->indices)
                partes << "idx " + i.nome + "(" + i.colunas.join(",") + ")";
            QStringList linhas;
            // The query has no ORDER BY and the backend may return rows in any order, so the texts
            // are sorted before they join the line. NULL is spelled out because otherwise a change
            // from NULL to an empty text would go unseen.
            for (const db::Row &r : contas().query("SELECT * FROM " + t)) {
                QStringList v;
                for (int i = 0; i < r.size(); ++i)
                    v << (r.at(i).isNull() ? "NULL" : r.textAt(i));
                linhas << v.join('|');
            }
            linhas.sort();
            out << (partes + linhas).join("; ");
        }
        for (const ObjetoLido &v : visoesDe(contas()))
            out << "view " + v.nome;
        return out;
    }
    QString versao()
    {
        return contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'CONTROLE' AND Indice = 22")
            .toString();
    }
};

// Goes through the driver from 3.5.17 and lets it run until the hidden step of 6.0.00 stops it,
// then runs it again at 5.0.06 and compares pictures of the database. The driver returns false
// both times because the stop is a failure to it, and the connection is opened again before the
// test queries it.
TEST_F(Blocos40, From3517EveryBlockTo506RunsAndPassesItsCheckAndASecondPassChangesNothing)
{
    // The chain stops at the first step after 5.0.06.
    ocultaEtapa("cc6000_CriaTabela_CedenteRegistros");
    int flag = 0;
    EXPECT_FALSE(ConverteBancoContas(flag, "CONTAS", 0));
    contas().open();
    EXPECT_EQ(flag, 2);
    const QStringList b = blocosExecutados();
    // "<" marks a block entered because the database was below its version. 6.0.00 is in the list
    // since it was started, but its failure leaves the stored version at 5.0.06, as the next check
    // shows.
    EXPECT_EQ(b, (QStringList{"4.0.00 <", "4.0.01 <", "4.0.02 <", "4.0.04 <", "4.0.07 <", "4.0.08 <", "4.0.09 <", "4.0.10 <",
                              "4.0.11 <", "4.2.00 <", "4.2.01 <", "4.2.02 <", "5.0.00 <", "5.0.01 <", "5.0.02 <", "5.0.03 <",
                              "5.0.04 <", "5.0.05 <", "5.0.06 <", "6.0.00 <"}))
        << b.join(", ").toStdString();
    EXPECT_EQ(versao(), "5.0.06");
    // One box: the step hidden in 6.0.00. Every check before it passed.
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n---\n").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("cc6000_CriaTabela_CedenteRegistros")) << roteiro.ultima().texto.toStdString();
    // The 83 rows are 18 codes of type O and 65 of type I, which the test of the protest tables
    // checks one by one.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DA_Protesto_OcorrenciaIrregularidades").toInt(), 83);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'SHELL_SQL'").toInt(), 0);
    // The end state is checked where several blocks touch the same object. The telemetry column of
    // the routes has to be gone and that of the connections has to be a text of 15, even though
    // 5.0.04 first makes a numeric one for the connections.
    EXPECT_FALSE(colunaAtual(contas(), "ROTA_LEITURA", "telemetria").has_value());
    EXPECT_EQ(colunaAtual(contas(), "USUARIO", "telemetria")->coluna.tipo, schema::VarChar(15));
    EXPECT_EQ(colunaAtual(contas(), "FATURAMENTO_ACUMULADO", "complemento")->coluna.tipo, schema::VarChar(50));
    EXPECT_FALSE(colunaAtual(contas(), "HIDROMETRO", "Situacao").has_value());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM LayoutBDAPersonalizado").toInt(), 30);
    EXPECT_EQ(colunaAtual(contas(), "USUARIO", "email")->coluna.tipo, schema::VarChar(256));
    EXPECT_EQ(colunaAtual(contas(), "DA_CadApresentante_Protesto", "Cod_apresentante")->coluna.tipo, schema::VarChar(3));
    EXPECT_TRUE(colunaAtual(contas(), "LEITURAS", "Consumo_medido").has_value());
    for (const char *t : {"CadSecretarias", "Usuario_secretarias", "VAND_ORGAO"})
        EXPECT_TRUE(leTabela(contas(), t).has_value()) << t;
    EXPECT_EQ(controleTelas(rq::estado().Sistema_Contas, "AJUSTE_FATANTECIPADO", 1), "S");

    // At 5.0.06: the repeat of the block, up to the same stop, changes nothing.
    // (Setting 189 already in its new form: the range block beside the repeat
    // converts a blank one.)
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 189, '1')",
                  {rq::estado().Sistema_Contas});
    // Taken after setting 189 was inserted, so that row is in both pictures. The boxes are cleared
    // next, which makes the count further down speak of the second run alone.
    const QStringList antes = retrato();
    roteiro.limpa();
    flag = 0;
    EXPECT_FALSE(ConverteBancoContas(flag, "CONTAS", 0));
    contas().open();
    EXPECT_EQ(blocosExecutados().mid(0, 2), (QStringList{"5.0.06 ==", "5.0.04 5004-5006"}));
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n---\n").toStdString();
    const QStringList depois = retrato();
    EXPECT_EQ(depois.size(), antes.size());
    // Stops at the shorter of the two pictures, so a missing or extra table can't cause a read
    // past the end; the comparison of sizes above has already reported it.
    for (int i = 0; i < std::min(antes.size(), depois.size()); ++i)
        if (antes[i] != depois[i]) {
            // A line of the picture holds its parts separated by "; ", with the table name first.
            // Splitting it again lets the message show just the columns, indexes or rows found on
            // one side, instead of two whole tables.
            const QStringList a = antes[i].split("; "), d = depois[i].split("; ");
            QStringList so, agora;
            for (const QString &x : a)
                if (!d.contains(x))
                    so << x;
            for (const QString &x : d)
                if (!a.contains(x))
                    agora << x;
            ADD_FAILURE() << a[0].toStdString() << ": before " << so.join("; ").toStdString() << "\n  now "
                          << agora.join("; ").toStdString();
        }
}

// The steps of 4.0.00 to 4.2.02 carried from the database before them leave
// its tables as the blocks' operations say; undoing the blocks gives back
// the tables as they were.
TEST_F(Blocos40, TheStepsTo4202LeaveTheFoldOfTheirBlocksAndUndoingItGivesTheTablesBefore)
{
    // The widths the blocks take as former ones (unknown, assumed).
    Contexto x{contas(), nullptr, "CONTAS", true};
    // The second argument is the definition wanted and the third the one read from the database.
    // It must happen before the model is read below, so that these widths are part of the state
    // that the undoing has to give back.
    for (const char *c : {"comando_enviar", "comando_receber"})
        alteraColuna("coletor", {c, schema::VarChar(50), false, {}}, colunaAtual(contas(), "coletor", c)->coluna)->executa(x);
    alteraColuna("LEITURA_PROBL", {"DescricaoProbl", schema::VarChar(50), false, {}},
                 colunaAtual(contas(), "LEITURA_PROBL", "DescricaoProbl")->coluna)
        ->executa(x);
    // Keeps the database as a model before a step has run. Both checks start from it: the blocks'
    // operations are applied to it to predict the result, and the prediction undone must equal it
    // again.
    Modelo antes;
    antes.banco = schema::Banco::Contas;
    for (const QString &t : tabelasDe(contas()))
        antes.tabelas << leTabela(contas(), t)->comoModelo();
    QStringList nomes;
    for (const auto &e : etapasContas40() + etapasContas404())
        nomes << e.first;
    ASSERT_EQ(roda(nomes), 0) << roteiro.textos().join("\n").toStdString();
    // dobra() applies the operations declared by the blocks up to 4.2.02 to the earlier model, and
    // diferencas() compares that with the tables the steps really made. An empty text means
    // agreement, so a step and its declared operation can't drift apart unnoticed.
    const Modelo fold = dobra(antes, cadeiaContas40(), "4.2.02");
    EXPECT_EQ(diferencas(contas(), fold).join("\n").toStdString(), "");
    // Names compared without case: PostgreSQL's catalogue gives them folded.
    const QStringList desfeito = descreve(linhaBase(fold, cadeiaContas40())).toLower().split("\n"),
                      lido = descreve(antes).toLower().split("\n");
    // Collects the lines found on one side only: "+" for a line that undoing produces but the
    // database never had, "-" for one that it failed to bring back. Comparing the joined text with
    // an empty one prints the whole list on failure.
    QStringList so;
    for (const QString &l : desfeito)
        if (!lido.contains(l))
            so << "+ " + l;
    for (const QString &l : lido)
        if (!desfeito.contains(l))
            so << "- " + l;
    EXPECT_EQ(so.join("\n").toStdString(), "");
}

// ---- 5.0.03 reading slots

TEST_F(EtapasContas, ReadingSlotsArePaddedTo19WithZerosInFrontOnceAndNullsStay)
{
    // Older databases kept wider slots: "123 " padded is twenty characters.
    Contexto x{contas(), nullptr, "CONTAS", true};
    // Only slots 1 and 2 are widened, which are the two the test fills. The other slots stay at
    // the width of the schema and are NULL in the rows inserted here.
    for (int n : {1, 2})
        alteraColuna("USUARIO", {QString("leitura%1").arg(n), schema::VarChar(25), false, {}},
                     colunaAtual(contas(), "USUARIO", QString("leitura%1").arg(n))->coluna)
            ->executa(x);
    contas().exec("DELETE FROM USUARIO");
    struct Caso {
        int cod;
        QVariant leitura;
        QVariant fica;
    };
    const QString dezenove = "1234567890123456789";
    // The number of zeros comes from the length without the blanks at the end. "123" needs 19 - 3
    // = 16 zeros, and "123 " gets the same 16, which makes 20 characters with its blank. An empty
    // text becomes 19 zeros, while NULL stays NULL.
    const QVector<Caso> casos{{1, "123", QString(16, '0') + "123"},
                              {2, "", QString(19, '0')},
                              {3, "123 ", QString(16, '0') + "123 "},
                              {4, dezenove, dezenove},
                              {5, QVariant(), QVariant()}};
    for (const Caso &c : casos)
        contas().exec("INSERT INTO USUARIO (cod_ligacao, leitura1, leitura2) VALUES (?, ?, '7')", {c.cod, c.leitura});
    // The second round proves that padding isn't repeated: a slot that already has 19 characters
    // must stay as it is, including the one whose blank at the end makes it 20 long.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(roda("cc5003_AjustaCamposLeitura_Usuario"), 0) << roteiro.textos().join("\n").toStdString();
        for (const Caso &c : casos) {
            const db::Rows r = contas().query("SELECT leitura1, leitura2 FROM USUARIO WHERE cod_ligacao = ?", {c.cod});
            // NULL is checked on its own because the text of a NULL field is empty too, and the
            // comparison of texts below couldn't tell the two apart.
            EXPECT_EQ(r[0].value("leitura1").isNull(), c.fica.isNull()) << c.cod;
            EXPECT_EQ(r[0].text("leitura1"), c.fica.toString()) << c.cod;
            EXPECT_EQ(r[0].text("leitura2"), QString(18, '0') + "7") << c.cod;
        }
    }
    EXPECT_EQ(colunaAtual(contas(), "temporario_conta", "Ultimos_consumos12_02")->coluna.tipo, schema::VarChar(22));
}

TEST_F(EtapasContas, ASlotLongerThan19StopsTheStepWithItsBox)
{
    Contexto x{contas(), nullptr, "CONTAS", true};
    // The slot is widened to 25 so that the database accepts the 20 digits inserted below. These
    // can't be brought to 19 without losing a digit, so the step has to stop with flag 2 and name
    // the column in its box.
    alteraColuna("USUARIO", {"leitura3", schema::VarChar(25), false, {}}, colunaAtual(contas(), "USUARIO", "leitura3")->coluna)
        ->executa(x);
    contas().exec("DELETE FROM USUARIO");
    contas().exec("INSERT INTO USUARIO (cod_ligacao, leitura3) VALUES (8, '12345678901234567890')");
    EXPECT_EQ(roda("cc5003_AjustaCamposLeitura_Usuario"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro no ajuste de campos na tab. Usuário (Versão 5.0.03). \r")));
    EXPECT_TRUE(roteiro.ultima().texto.contains("leitura3"));
}

// ---- 5.0.04 meter digits

TEST_F(EtapasContas, MeterDigitsComeFromTheCodeOrFromTheLastReadingOfItsConnection)
{
    contas().exec("DELETE FROM HIDROMETRO");
    contas().exec("DELETE FROM USUARIO");
    struct Caso {
        const char *medidor;
        QVariant leitura14; // of the connection that has it; invalid: none has it
        int digitos;
    };
    // The first four meters all have a last reading of nine digits, so their 6, 5, 4 and 4 can
    // only come from the code. The rest follow the reading: its first nine characters without
    // leading zeros, so "0012345670101" gives 001234567 and 7 digits. No reading, or an empty one,
    // gives 4. The small f of "f12B345" doesn't match the code that F12B345 matches, so its
    // reading decides.
    const QVector<Caso> casos{{"Z98&001", "100000000", 6},  {"F12B345", "100000000", 5}, {"A1234567", "100000000", 4},
                              {"Y00A111", "100000000", 4},  {"Q11B777", "0012345670101", 7}, {"Q11B778", "000009999", 4},
                              {"Q11B779", "000010000", 5},  {"Q11B780", "100000000", 9},  {"Q11B781", QVariant(), 4},
                              {"f12B345", "000123456", 6},  {",1", "00001234567", 5},     {"K00", "", 4}};
    int cod = 0;
    for (const Caso &c : casos) {
        contas().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                      "VALUES (?, 0, 0, '', '', 0)", {c.medidor});
        if (c.leitura14.isValid())
            contas().exec("INSERT INTO USUARIO (cod_ligacao, hidrometro, leitura14) VALUES (?, ?, ?)", {++cod, c.medidor, c.leitura14});
    }
    // This meter already has its number of digits, and no connection uses it. It must keep the 5
    // in both rounds: the step fills meters that stand at 0 and leaves the others, which is also
    // why a second round changes nothing.
    contas().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                  "VALUES ('Q99', 0, 0, '', '', 5)");
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(roda("cc5004_AjustaQtdeDigitos_Hidrometro"), 0) << roteiro.textos().join("\n").toStdString();
        for (const Caso &c : casos)
            EXPECT_EQ(contas().scalar("SELECT QtdeDigitos FROM HIDROMETRO WHERE Hidrometro = ?", {c.medidor}).toInt(), c.digitos)
                << c.medidor;
        EXPECT_EQ(contas().scalar("SELECT QtdeDigitos FROM HIDROMETRO WHERE Hidrometro = 'Q99'").toInt(), 5);
    }
}

TEST_F(EtapasContas, TheFormulaStepWritesAllSeventyThreeTextsAgainOnEveryRun)
{
    const QString sistema = rq::estado().Sistema_Contas;
    // A database before the step holds no formula but an old seventh.
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'FORMULAS_RPT'");
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'FORMULAS_RPT', 7, 'antiga')",
                  {sistema});
    // Formula 7 starts with an old text, so the first round has to replace one row and insert 72.
    // The second finds the 73 rows and must write them again without making duplicates.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_EQ(roda("cc5003_CriaFormulas_RPT"), 0);
        const db::Rows r = contas().query(
            "SELECT Indice, valor FROM ControleTelas WHERE Sistema = ? AND tela = 'FORMULAS_RPT' ORDER BY Indice", {sistema});
        // An ASSERT, because the loop below indexes the rows from 0 to 72 and would read past the
        // end of a shorter result. The extra check of Indice shows that the numbers run from 1
        // without gaps.
        ASSERT_EQ(r.size(), 73);
        for (int i = 1; i <= 73; ++i) {
            EXPECT_EQ(r[i - 1].value("Indice").toInt(), i);
            EXPECT_EQ(r[i - 1].text("valor"), RetornaFormulaRPT(i)) << i;
        }
    }
    // The status window ends at the last index.
    EXPECT_TRUE(rq::janelaStatus().PnlStatus->text().endsWith(
        "\r\nProcessando [" + QLocale().toString(100.0, 'f', 2) + "%]..."));
}

namespace {

// ---- 5.0.01 protest tables, menus and settings

TEST_F(EtapasContas, ProtestTablesAreMadeWithTheOfficesEightyThreeCodes)
{
    for (const char *t : {"DA_CadApresentante_Protesto", "DA_Certidao_Protesto", "DA_Certidao_Protesto_Obs",
                          "DA_Protesto_OcorrenciaIrregularidades"})
        apaga(t);
    ASSERT_EQ(roda("cc5001_CriaTabelas_Protesto"), 0) << roteiro.textos().join("\n").toStdString();
    // Sorted in the program and not by the database, since the order of letters and digits in SQL
    // depends on the collation. In QString's order digits come before capitals, which gives the
    // joined text expected below.
    QStringList ocorrencias = coluna("SELECT Codigo FROM DA_Protesto_OcorrenciaIrregularidades WHERE Tipo = 'O'");
    ocorrencias.sort();
    EXPECT_EQ(ocorrencias.join(""), "123456789ABCDEGIJX");
    QStringList irregularidades = coluna("SELECT Codigo FROM DA_Protesto_OcorrenciaIrregularidades WHERE Tipo = 'I'");
    irregularidades.sort();
    ASSERT_EQ(irregularidades.size(), 65);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(irregularidades[i], QString("%1").arg(i + 1, 2, 10, QChar('0')));
    const QString d = "SELECT Descricao FROM DA_Protesto_OcorrenciaIrregularidades WHERE Tipo = ? AND Codigo = ?";
    EXPECT_EQ(contas().scalar(d, {"O", "I"}).toString(), QString::fromUtf8("EMISSÃO DE 2a VIA DO INSTRUMETNO DE PROTESTO"));
    EXPECT_EQ(contas().scalar(d, {"I", "44"}).toString(), "PROTESTO DE CHEQUE PORIBIDO - MOTIVO 20/25/28/30 OU 35");
    // A certificate sent without codes starts at 'INI'.
    contas().exec("INSERT INTO DA_Certidao_Protesto (Num_DivAtiva, Num_cda, Nome_devedor, Documento_devedor, Num_arquivo, "
                  "Cod_ligacao, DataArquivoEnvio, ValorProtestado, NumCartorioDistribuido, NumProtocoloAtribuido, DataProtocolo, "
                  "DataConfirmacao, DataRetorno, DataPagto, Situacao) VALUES (1, 2, 'ANA', '1', 3, 4, '2024-01-01 00:00:00', 10, "
                  "0, '', '2024-01-01 00:00:00', '2024-01-01 00:00:00', '2024-01-01 00:00:00', '2024-01-01 00:00:00', 0)");
    // The insert above names neither the two codes nor the summary guide, so these values are the
    // columns' defaults. They are read as texts, which makes the three comparable in one list.
    const db::Rows r = contas().query("SELECT Cod_ocorrencia, Cod_irregularidade, Num_GuiaResumida FROM DA_Certidao_Protesto");
    EXPECT_EQ((QStringList{r[0].textAt(0), r[0].textAt(1), r[0].textAt(2)}), (QStringList{"INI", "INI", ""}));
}

TEST_F(EtapasContas, ProtestMenusAreAddedOnceAndAnOldSendingEntryIsRenamed)
{
    // Shows the third level of the menu under 20/50/30 as "place:name:description". It is kept in
    // a variable because the test reads the same rows after both runs.
    const QString linhas = "SELECT SubItem3 || ':' || NomeMenu || ':' || DescricaoMenu FROM menus WHERE Sistema = 'DividaAtiva' "
                           "AND Item = 20 AND SubItem1 = 50 AND SubItem2 = 30 ORDER BY SubItem3";
    contas().exec("DELETE FROM menus WHERE Sistema = 'DividaAtiva'");
    contas().exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
                  "NomeForm, DescricaoMenu) VALUES ('DividaAtiva', 20, 50, 30, 10, 0, 0, 0, 'mnuEnviarProtesto', "
                  "'FrmEnvioProtesto', 'Envio de arquivo para Protesto')");
    const QStringList esperado{"0:mnuProtesto:Protesto", "10:mnuEnviarProtesto:Envio/Recebimento de arquivo para Protesto",
                               "20:mnuReceberProtesto:Recebimento de arquivo de Protesto"};
    ASSERT_EQ(roda("cc5001_AjustaMenus"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna(linhas), esperado);
    // With mnuProtesto there, nothing is touched.
    contas().exec("UPDATE menus SET DescricaoMenu = 'Outra' WHERE NomeMenu = 'mnuReceberProtesto'");
    // The sending entry is removed and the receiving one changed, so a second run that did any
    // work would show itself: it would bring back the first or rewrite the second. The presence of
    // mnuProtesto alone has to be enough to stop it.
    contas().exec("DELETE FROM menus WHERE NomeMenu = 'mnuEnviarProtesto'");
    ASSERT_EQ(roda("cc5001_AjustaMenus"), 0);
    EXPECT_EQ(coluna(linhas), (QStringList{esperado[0], "20:mnuReceberProtesto:Outra"}));
}

TEST_F(EtapasContas, RequestFileSettingsStartAtZeroInTheYearOfTheRun)
{
    const QString sistema = rq::estado().Sistema_Contas;
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'ARQUIVO_REQNET'");
    // An old counter of 57 is put in place to show that the step replaces the row and restarts at
    // 0, instead of keeping a value it finds.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'ARQUIVO_REQNET', 1, '57')", {sistema});
    ASSERT_EQ(roda("cc5001_CriaRegistro_ARQUIVO_REQNET"), 0);
    EXPECT_EQ(controleTelas(sistema, "ARQUIVO_REQNET", 1), "0");
    EXPECT_EQ(controleTelas(sistema, "ARQUIVO_REQNET", 2), QString::number(QDate::currentDate().year()));
}

// ---- 5.0.02 guides of the duplicate payments

class GuiasDuplicidade : public EtapasContas {
protected:
    // The two tables are made again by the step of 4.2.02, which gives them the shape they had
    // before the guide columns of 5.0.02. Controle is emptied too, so that a test decides for
    // itself whether there is a last closed month.
    void SetUp() override
    {
        EtapasContas::SetUp();
        apaga("DUPLICIDADE");
        apaga("DUPLICIDADEDEV");
        ASSERT_EQ(roda("cc4202_CriaTabelas_DUPLICIDADE"), 0);
        contas().exec("DELETE FROM BaixaConta_Probl");
        contas().exec("DELETE FROM Controle");
    }
    // A payment problem is the place where a duplicate finds its guide, by the same IndiceReg. The
    // function is static and takes a connection, so it fills the live database and the copies
    // alike.
    static void problema(db::Connection &c, int indiceReg, int guia, int tipo, int indice)
    {
        c.exec("INSERT INTO BaixaConta_Probl (IndiceReg, Num_guia, Tipo, Indice) VALUES (?, ?, ?, ?)",
               {indiceReg, guia, tipo, indice});
    }
    // A month-closing copy with its payment problems.
    db::Connection &copiaComProblemas(const QString &nome)
    {
        // copia() makes the three tables for the readings, and the table of payment problems is
        // added to them. The copy starts without problems, which one case needs: a copy that
        // exists but doesn't have the record.
        db::Connection &c = copia(nome);
        c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, "BaixaConta_Probl"), c.backend(),
                                       "BaixaConta_Probl"));
        return c;
    }
    void duplicidade(int indiceReg, int cod, const QString &mes)
    {
        contas().exec("INSERT INTO DUPLICIDADE (indicereg, cod_ligacao, data_ref, cod_servico, valor, situacao) "
                      "VALUES (?, ?, ?, 1, 10, 'A')",
                      {indiceReg, cod, mes});
    }
    // Returns the guide as "number|type|index". A dash stands for a row that isn't there, which
    // keeps a lost row distinct from one whose guide is 0|0|0.
    QString guia(const QString &tabela, int indiceReg)
    {
        const db::Rows r = contas().query("SELECT Num_guia, Tipo_guia, Indice_guia FROM " + tabela + " WHERE indicereg = ?",
                                          {indiceReg});
        return r.isEmpty() ? "-" : QStringList{r[0].textAt(0), r[0].textAt(1), r[0].textAt(2)}.join('|');
    }
};

TEST_F(GuiasDuplicidade, EachRowTakesItsGuideFromHereOrFromItsMonthsCopyElseItsConnection)
{
    contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '202402')");
    problema(contas(), 1, 500, 1, 3);
    // January 2024 gets a copy with the record of row 3, November 2023 gets one without records,
    // and December 2023 gets none. Together with the live database these are the places that the
    // cases below look in.
    problema(copiaComProblemas("CC012024"), 3, 900, 2, 1);
    copiaComProblemas("CC112023");
    struct Caso {
        int indiceReg, cod;
        const char *mes, *guia;
    };
    // The live database is tried first, by IndiceReg alone. If that fails, a row of the last
    // closed month, 202402, gets zeros. A row of another month is looked up in that month's copy,
    // 202401 in CC012024, and when the copy or the record is missing the connection number serves
    // as the guide number.
    const QVector<Caso> casos{
        {1, 11, "202312", "500|1|3"}, // found here, whatever its month
        {2, 22, "202402", "0|0|0"},   // last closed month, not here
        {3, 33, "202401", "900|2|1"}, // in its month's copy
        {4, 44, "202312", "44|0|0"},  // its copy is missing
        {5, 55, "202311", "55|0|0"},  // its copy lacks the record
        {6, 66, "202401", "66|0|0"},  // the same copy, another row
    };
    for (const Caso &c : casos)
        duplicidade(c.indiceReg, c.cod, c.mes);
    contas().exec("INSERT INTO DUPLICIDADEDEV (indicereg, cod_ligacao, data_ref, cod_servico, data_proc, indice, valor, situacao) "
                  "VALUES (3, 33, '202401', 1, '202402', 1, 10, 'D')");
    ASSERT_EQ(roda("cc5002_CriaCampos_DUPLICIDADE_DUPLICIDADEDEV"), 0) << roteiro.textos().join("\n").toStdString();
    for (const Caso &c : casos)
        EXPECT_EQ(guia("DUPLICIDADE", c.indiceReg), c.guia) << c.indiceReg;
    EXPECT_EQ(guia("DUPLICIDADEDEV", 3), "900|2|1");
    // The first four columns of the key are those it had before, and the guide's three must follow
    // them in this order. The names are lowered because the backends return them in different
    // case.
    EXPECT_EQ(leTabela(contas(), "DUPLICIDADE")->chave.mid(4).join(",").toLower(), "num_guia,tipo_guia,indice_guia");
    EXPECT_EQ(leTabela(contas(), "DUPLICIDADEDEV")->chave.size(), 10);
}

// SetUp has emptied Controle, so no month counts as the last closed one. The row of 202402 must
// then be looked up in CC022024, where it finds 70|3|2, instead of getting the zeros that a last
// closed month would give it.
TEST_F(GuiasDuplicidade, WithoutAControlRowTheLastMonthIsLookedUpInItsCopyToo)
{
    problema(copiaComProblemas("CC022024"), 7, 70, 3, 2);
    duplicidade(7, 77, "202402");
    ASSERT_EQ(roda("cc5002_CriaCampos_DUPLICIDADE_DUPLICIDADEDEV"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(guia("DUPLICIDADE", 7), "70|3|2");
}

// ---- 5.0.02 and 5.0.04 steps with probes

TEST_F(EtapasContas, ScratchColumnsAlreadyThereArePassedOverAndTheOthersAdded)
{
    // telefone01 and codigorua are left in place and the other five are taken away. The step must
    // therefore probe column by column: one test for the whole group would either skip the five or
    // fail on the two.
    for (const char *c : {"telefone02", "codigobairro", "docconsumidor", "subquadrante", "unidade"})
        tiraColuna("TempAdvanced", c);
    ASSERT_EQ(roda("cc5002_CriaCampos_TempAdvanced"), 0) << roteiro.textos().join("\n").toStdString();
    for (const char *c : {"telefone01", "telefone02", "codigorua", "codigobairro", "docconsumidor", "subquadrante", "unidade"})
        EXPECT_TRUE(colunaAtual(contas(), "TempAdvanced", c).has_value()) << c;
}

TEST_F(EtapasContas, StepsWithProbesRunTwiceWithoutABox)
{
    apaga("DadosAdicionaisUsuario06b");
    apaga("Faturamento_lixo07");
    tiraColuna("DUPLICIDADE", "data_cancelamento");
    tiraColuna("USUARIO", "telemetria");
    contas().exec("DELETE FROM USUARIO");
    contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (1)");
    // The order counts for the first two, since the column Cobranca is added to the table that the
    // step before it makes.
    const QStringList passos{"cc5002_CriaTabela_DadosAdicionaisUsuario06b", "cc5002_CriaCampo_DadosAdicionaisUsuario06B_Cobranca",
                             "cc5002_CriaCampo_Duplicidade_data_cancelamento", "cc5002_CriaTabela_Faturamento_lixo07",
                             "cc5004_CriaCampo_Usuario_telemetria", "cc5002_LiberaShellSQL"};
    ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(contas().scalar("SELECT telemetria FROM USUARIO").toInt(), 0);
    // The first run gives the existing row the default 0. Setting it to 5 before the second run
    // shows whether the column is left alone, because a column dropped and made again would come
    // back with 0.
    contas().exec("UPDATE USUARIO SET telemetria = 5");
    ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(contas().scalar("SELECT telemetria FROM USUARIO").toInt(), 5);
    EXPECT_EQ(leTabela(contas(), "Faturamento_lixo07")->chave.size(), 4);
    EXPECT_FALSE(leTabela(contas(), "Faturamento_lixo07")->coluna("Memoria")->notNull);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'SHELL_SQL'").toInt(), 0);
}

// ---- 5.0.04 rows and tables

TEST_F(EtapasContas, ReferenceMaterialsFollowTheHighestCode)
{
    struct Caso {
        QVector<int> antes;
        QStringList novos;
    };
    // New codes follow the highest one present. An empty table counts as if 1 were taken, so it
    // starts at 2; with 7 and 40 the next is 41 and the gap isn't filled. 40000 is above 32767,
    // the largest signed 16-bit number, so the code has to be counted in a wider type.
    for (const Caso &c : {Caso{{}, {"2", "3", "4"}}, Caso{{7, 40}, {"41", "42", "43"}}, Caso{{40000}, {"40001", "40002", "40003"}}}) {
        SCOPED_TRACE(c.novos.join(",").toStdString());
        contas().exec("DELETE FROM MATERIALREDERAMAL");
        for (int k : c.antes)
            contas().exec("INSERT INTO MATERIALREDERAMAL (codigo, tipo, descricao) VALUES (?, 1, 'X')", {k});
        ASSERT_EQ(roda("cc5003_CriaRegistros_MATERIALREDERAMAL"), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(coluna("SELECT codigo FROM MATERIALREDERAMAL WHERE tipo = 6 ORDER BY codigo"), c.novos);
        EXPECT_EQ(coluna("SELECT descricao FROM MATERIALREDERAMAL WHERE tipo = 6 ORDER BY codigo"),
                  (QStringList{"DESCONHECIDO", "ESQUERDO", "DIREITO"}));
    }
}

TEST_F(EtapasContas, TheAuditIndexIsKeptWhenOneOfItsNameExists)
{
    // Lists the indexes as "name(columns)" in small letters and sorted, so that the two backends
    // and two moments can be compared. An index on expressions has no column names and appears
    // with empty brackets.
    auto indices = [&] {
        QStringList out;
        const auto t = leTabela(contas(), "Auditoria");
        for (const IndiceLido &i : t->indices)
            out << i.nome.toLower() + "(" + i.colunas.join(",").toLower() + ")";
        out.sort();
        return out;
    };
    // The present one, on two columns, stays as it is.
    const QStringList antes = indices();
    ASSERT_EQ(roda("cc5004_CriaIndice_Auditoria"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(indices(), antes);
    // Other indexes only (the charge marks' search index, of expressions,
    // among them): it is made.
    const QString nome = schema::nomeIndiceSql("Auditoria", {"Idx_Index01", {}});
    // The name in the database is derived from the table and the model's index name, so it is
    // asked for and not written out. Dropping that index and adding another on the same table
    // shows that the step looks for this name, and not just for the presence of some index.
    contas().exec("DROP INDEX " + nome);
    contas().exec("CREATE INDEX auditoria_outro ON Auditoria (Cod_Ligacao)");
    ASSERT_EQ(roda("cc5004_CriaIndice_Auditoria"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(indices(),
              (QStringList{nome.toLower() + "(operacao)", "auditoria_marca_cobrada()", "auditoria_outro(cod_ligacao)"}));
}

TEST_F(EtapasContas, WorkTablesGetOneLockRowAndProblemsOfSituation8AShortText)
{
    for (const char *t : {"TEMPORARIO7", "TEMPORARIO8", "CTRL_Temporario7", "CTRL_Temporario8"})
        apaga(t);
    tiraColuna("Leitura_probl", "DescricaoProblOrderTemp");
    struct Caso {
        int cod;
        const char *situacao;
        QVariant descricao;
        const char *curta;
    };
    // The short text is the first twelve characters of the description, and it is filled for
    // situation 8 only. Thirty letters are cut to twelve, "curta" stays whole, and the row of
    // situation 1 and the one with a NULL description both end empty.
    const QVector<Caso> casos{{1, "8", QString(30, 'a'), "aaaaaaaaaaaa"}, {2, "8", "curta", "curta"},
                              {3, "1", "outra situacao", ""}, {4, "8", QVariant(), ""}};
    for (const Caso &c : casos)
        contas().exec("INSERT INTO Leitura_probl (Cod_ligacao, situacao, DescricaoProbl) VALUES (?, ?, ?)",
                      {c.cod, c.situacao, c.descricao});
    ASSERT_EQ(roda({"cc5004_CriaTabelas_TEMPORARIO7_TEMPORARIO8", "cc5004_CriaCampo_Leitura_probl_DescricaoProblOrderTemp"}), 0)
        << roteiro.textos().join("\n").toStdString();
    // Comparing with a list of one element checks the value and the number of rows together:
    // exactly one lock row, with 1 in it.
    for (const char *t : {"CTRL_Temporario7", "CTRL_Temporario8"})
        EXPECT_EQ(coluna(QString("SELECT BloqReg FROM %1").arg(t)), QStringList{"1"}) << t;
    EXPECT_EQ(leTabela(contas(), "TEMPORARIO8")->indices.size(), 2);
    for (const Caso &c : casos)
        EXPECT_EQ(contas().scalar("SELECT DescricaoProblOrderTemp FROM Leitura_probl WHERE Cod_ligacao = ?", {c.cod}).toString(),
                  c.curta)
            << c.cod;
}

// ---- 5.0.05

TEST_F(EtapasContas, TheComplementIsWidenedOnlyFromFourteen)
{
    Contexto x{contas(), nullptr, "CONTAS", true};
    auto tipo = [&] { return colunaAtual(contas(), "FATURAMENTO_ACUMULADO", "complemento")->coluna.tipo; };
    // The test schema has the column in its final width, so it is narrowed to 14 first; without
    // this the step would find nothing to do. The lambda above reads the type again on each call
    // and doesn't keep an old answer.
    alteraColuna("FATURAMENTO_ACUMULADO", {"complemento", schema::VarChar(14), false, {}},
                 colunaAtual(contas(), "FATURAMENTO_ACUMULADO", "complemento")->coluna)
        ->executa(x);
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(roda("cc5005_AlteraCampo_FATURAMENTO_ACUMULADO_complemento"), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(tipo(), schema::VarChar(50));
    }
    // With the column missing, the step must neither fail nor create it. Changing a width and
    // adding a column are separate jobs, and this one does the first.
    tiraColuna("FATURAMENTO_ACUMULADO", "complemento");
    ASSERT_EQ(roda("cc5005_AlteraCampo_FATURAMENTO_ACUMULADO_complemento"), 0);
    EXPECT_FALSE(colunaAtual(contas(), "FATURAMENTO_ACUMULADO", "complemento").has_value());
}

TEST_F(EtapasContas, TelemetryBecomesATextCodeOfTheConnectionAndLeavesTheRoutes)
{
    // Added by hand, without a default.
    tiraColuna("USUARIO", "telemetria");
    // The numeric column is put back by plain SQL, without the default that the upgrade's own step
    // would give it. On PostgreSQL and SQLite alike the step then has to cope with a NULL value
    // and with a column that has no default to remove.
    contas().exec("ALTER TABLE USUARIO ADD telemetria SMALLINT");
    if (!colunaAtual(contas(), "ROTA_LEITURA", "telemetria"))
        contas().exec("ALTER TABLE ROTA_LEITURA ADD telemetria VARCHAR(1) DEFAULT 'N' NOT NULL");
    contas().exec("DELETE FROM USUARIO");
    contas().exec("INSERT INTO USUARIO (cod_ligacao, telemetria) VALUES (1, 1), (2, NULL)");
    ASSERT_EQ(roda("cc5005_RecriaCampo_telemetria"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_FALSE(colunaAtual(contas(), "ROTA_LEITURA", "telemetria").has_value());
    const auto t = colunaAtual(contas(), "USUARIO", "telemetria");
    EXPECT_EQ(t->coluna.tipo, schema::VarChar(15));
    EXPECT_TRUE(t->coluna.padrao.isEmpty()) << t->coluna.padrao.toStdString();
    // The numeric 1 isn't carried over as the text "1": the column is made anew and both
    // connections start empty, whether they had a value or NULL.
    EXPECT_EQ(coluna("SELECT telemetria FROM USUARIO ORDER BY cod_ligacao"), (QStringList{"", ""}));
}

TEST_F(EtapasContas, FormulaSevenIsWrittenWhateverItHeld)
{
    const QString sistema = rq::estado().Sistema_Contas;
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'FORMULAS_RPT'");
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'FORMULAS_RPT', 7, 'antiga')", {sistema});
    ASSERT_EQ(roda("cc5005_AjustaFormula7_RPT"), 0);
    EXPECT_EQ(controleTelas(sistema, "FORMULAS_RPT", 7), RetornaFormulaRPT(7));
    // The count shows that this step writes formula 7 alone. The other formulas belong to the step
    // of 5.0.03 and aren't made here, even if they are missing.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'FORMULAS_RPT'").toInt(), 1);
}

TEST_F(EtapasContas, CourtTablesStartPetitionsWithEmptyProtocolAndTheZeroDate)
{
    for (const char *t : {"DA_Certidao_TJ", "DA_Certidao_TJ_ObservacaoCDA", "DA_Certidao_TJ_DocCliente",
                          "DA_Certidao_TJ_transmissaoArquivo", "DA_Certidao_TJ_Envio", "Faturamento_antecipado"})
        apaga(t);
    const QStringList passos{"cc5005_CriaTabelas_DA_Certidao_TJ", "cc5005_CriaTabela_Faturamento_antecipado"};
    ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
    // A second run finds the tables and sends nothing.
    ASSERT_EQ(roda(passos), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
    // The insert leaves out the code, the protocol and process numbers and their dates, so the row
    // read next shows what the table gives a petition by itself.
    contas().exec("INSERT INTO DA_Certidao_TJ_Envio (Codigo_transmissao, Tipo_peticao, Foro, ValorCausa, Area, Competencia, "
                  "ArquivoPeticaoInicial, Classe, AssuntoPrincipal, ArquivoEnvio, Situacao) VALUES (1, 'P', 1, 10, 'A', 1, 'a', 1, 1, "
                  "'b', 0)");
    // dateText() gives a date as text in the way of the backend in use, and the first ten
    // characters leave out the time. A petition not yet filed therefore reads 1900-01-01 on both
    // backends, with empty numbers and the code 1.
    const db::Rows r = contas().query("SELECT Codigo_envio, Numero_protocolo, Numero_processo, " +
                                      contas().dialect().dateText("Data_protocolo") + ", " +
                                      contas().dialect().dateText("Data_processo") + " FROM DA_Certidao_TJ_Envio");
    EXPECT_EQ((QStringList{r[0].textAt(0), r[0].textAt(1), r[0].textAt(2), r[0].textAt(3).left(10), r[0].textAt(4).left(10)}),
              (QStringList{"1", "", "", "1900-01-01", "1900-01-01"}));
    EXPECT_EQ(leTabela(contas(), "DA_Certidao_TJ_transmissaoArquivo")->chave.size(), 2);
}

// ---- 5.0.06

TEST_F(EtapasContas, ServiceCodesTakeThreeDigitsOnceInTheRegisterAndTheSettings)
{
    Contexto x{contas(), nullptr, "CONTAS", true};
    alteraColuna("USUARIO", {"COD_SERVICO_AUX", schema::VarChar(40), false, {}},
                 colunaAtual(contas(), "USUARIO", "COD_SERVICO_AUX")->coluna)
        ->executa(x);
    contas().exec("DELETE FROM USUARIO");
    struct Linha {
        int cod;
        QVariant antes;
        const char *depois;
    };
    // The field is a row of groups of four characters, two digits and two letters, and the digits
    // become three: "12AB34CD" is read as 12AB and 34CD and gives 012AB034CD. A last group that is
    // short is still converted, and a group that doesn't begin with digits stays as it is. A group
    // thus grows from four characters to five, which explains the wider column.
    const QVector<Linha> linhas{{1, "12AB34CD", "012AB034CD"}, {2, "12A", "012A"}, {3, "ABCD", "ABCD"}, {4, "  ", ""},
                                {5, QVariant(), ""}};
    for (const Linha &l : linhas)
        contas().exec("INSERT INTO USUARIO (cod_ligacao, COD_SERVICO_AUX) VALUES (?, ?)", {l.cod, l.antes});
    const QString sistema = rq::estado().Sistema_Contas;
    struct Ajuste {
        const char *tela;
        int indice;
        const char *antes, *depois; // nullptr: no row
    };
    // The settings hold codes in several layouts: 45 in groups of four like the register, 172 with
    // one code in front of a text, 106 separated by commas, and 175 as bare pairs, where "1234"
    // means 12 and 34 and becomes 012034. Texts without a code and empty ones stay.
    const QVector<Ajuste> ajustes{{"CONTROLE", 45, "01XX02YY", "001XX002YY"}, {"CONTROLE", 172, "07 resto", "007 resto"},
                                  {"CONTROLE", 106, "01,02,03", "001,002,003"}, {"CONTROLE", 175, "1234", "012034"},
                                  {"CONTROLESERVICOLIXO7", 1, "15ABC", "015ABC"},  {"CONTROLESERVICOLIXO7", 2, "AB", "AB"},
                                  {"CONTROLESERVICOLIXO7", 3, "", ""},             {"CONTROLESERVICOLIXO7", 4, nullptr, nullptr}};
    contas().exec("DELETE FROM ControleTelas WHERE (tela = 'CONTROLE' AND Indice IN (45, 172, 106, 175)) OR "
                  "tela = 'CONTROLESERVICOLIXO7'");
    for (const Ajuste &a : ajustes)
        if (a.antes)
            contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)",
                          {sistema, a.tela, a.indice, a.antes});
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_EQ(roda("cc5006_AlteraCampo_USUARIO_COD_SERVICO_AUX"), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(colunaAtual(contas(), "USUARIO", "COD_SERVICO_AUX")->coluna.tipo.tamanho, 60);
        for (const Linha &l : linhas)
            EXPECT_EQ(contas().scalar("SELECT COD_SERVICO_AUX FROM USUARIO WHERE cod_ligacao = ?", {l.cod}).toString().trimmed(),
                      l.depois)
                << l.cod;
        for (const Ajuste &a : ajustes)
            EXPECT_EQ(controleTelas(sistema, a.tela, a.indice), a.depois ? a.depois : "") << a.tela << a.indice;
        // controleTelas() gives an empty text both for the empty setting 3 and for the missing
        // setting 4, so the count is what shows that the step didn't create the fourth row.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE tela = 'CONTROLESERVICOLIXO7'").toInt(), 3);
    }
}

TEST_F(EtapasContas, NetworkColumnsAreReplacedByEightZerosAndTheBlocksObjectsComeOnce)
{
    for (const char *t : {"ESPELHO_CONTA_RESTRICAO", "ESPELHO_CONTA_RESTRICAOGUIAS", "DadosAdicionaisUsuario06c"})
        apaga(t);
    const QStringList novas{"Pavimentacao_rede_agua", "Pavimentacao_rede_esgoto", "Pavimentacao_ramal_agua",
                            "Pavimentacao_ramal_esgoto", "Conservacao_rede_agua", "Conservacao_rede_esgoto",
                            "Conservacao_ramal_agua", "Conservacao_ramal_esgoto"};
    // The new columns are taken away first, so the step has to add them, and the zeros read below
    // are the ones it gives to a row that was there before.
    for (const QString &c : novas)
        tiraColuna("DADOSADICIONAISUSUARIO02", c);
    // The three text columns the block replaces, as a database before it has them.
    for (const char *c : {"Pavimentacao", "ConservacaoRede", "ConservacaoRamal"})
        contas().exec(QString("ALTER TABLE DADOSADICIONAISUSUARIO02 ADD COLUMN %1 VARCHAR(50)").arg(c));
    contas().exec("DELETE FROM DADOSADICIONAISUSUARIO02");
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIO02 (cod_ligacao, Pavimentacao, ConservacaoRede) VALUES (1, 'ASFALTO', 'BOA')");
    // Both places in the menu are cleared, and the second is then taken by another entry. One menu
    // step so finds its place free and adds mnuCadCliente, while the other finds 70/69 in use and
    // must leave mnuOutro alone.
    contas().exec("DELETE FROM menus WHERE Sistema = 'Contas' AND ((Item = 10 AND SubItem1 = 120) OR (Item = 70 AND SubItem1 = 69))");
    // Its place taken under another name: nothing added there.
    contas().exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, NomeForm, "
                  "DescricaoMenu) VALUES ('Contas', 70, 69, 0, 0, 0, 0, 0, 'mnuOutro', 'FrmOutro', 'Outro')");
    const QStringList passos{"cc5006_CriaTabelas_ESPELHO_CONTA_RESTRICAO", "cc5006_AlteraCampos_DADOSADICIONAISUSUARIO02",
                             "cc5006_CriaTabela_DadosAdicionaisUsuario06c", "cc5006_CriaMenu_mnuCadCliente",
                             "cc5006_CriaMenu_mnuRelatorio_HistogramaDebitos", "cc5006_CriaView_VW_GUIASEMATRASO"};
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
        for (const char *c : {"Pavimentacao", "ConservacaoRede", "ConservacaoRamal"})
            EXPECT_FALSE(colunaAtual(contas(), "DADOSADICIONAISUSUARIO02", c).has_value()) << c;
        // The old texts such as ASFALTO aren't translated: the existing row gets 0 in the eight
        // new columns. The same must hold after the second round, when the old columns are already
        // gone.
        for (const QString &c : novas)
            EXPECT_EQ(contas().scalar("SELECT " + c + " FROM DADOSADICIONAISUSUARIO02").toString(), "0") << c.toStdString();
        EXPECT_EQ(coluna("SELECT NomeMenu FROM menus WHERE Sistema = 'Contas' AND ((Item = 10 AND SubItem1 = 120) OR "
                         "(Item = 70 AND SubItem1 = 69)) ORDER BY Item"),
                  (QStringList{"mnuCadCliente", "mnuOutro"}));
    }
    contas().exec("INSERT INTO ESPELHO_CONTA_RESTRICAO (Cod_ligacao, Num_restricao, Observacao, Data_cadastro, Operador) "
                  "VALUES (1, 'R1', '', '2024-01-01 00:00:00', 'OP')");
    EXPECT_EQ(coluna("SELECT Situacao FROM ESPELHO_CONTA_RESTRICAO"), QStringList{"A"});
    contas().exec("INSERT INTO DadosAdicionaisUsuario06c (Cod_ligacao, InscricaoCad, DataCadastro, DataFim, IdOperador, Tipo) "
                  "VALUES (1, 'I', '2024-01-01 00:00:00', '2024-02-01 00:00:00', 'OP', 1)");
    // The insert doesn't name the identifier, so the 1 read here shows that the table numbers its
    // rows itself.
    EXPECT_EQ(coluna("SELECT DadosAdicionaisUsuario06cId FROM DadosAdicionaisUsuario06c"), QStringList{"1"});
    EXPECT_FALSE(leTabela(contas(), "VW_GUIASEMATRASO").has_value());
}

TEST_F(EtapasContas, ThePaidGuideIndexIsSkippedForTheListedCity)
{
    const QString nome = schema::nomeIndiceSql("CONTASPAGAS", {"Pk_contasPagas01", {}});
    auto existe = [&] { return indiceExiste(contas(), nome); };
    contas().exec("DROP INDEX IF EXISTS " + nome);
    const QString sistema = rq::estado().Sistema_Contas;
    // The list of cities is separated by semicolons and has blanks around the second name and
    // mixed case. The city of the control row is written " vila sul", so a match requires trimming
    // both sides and ignoring case.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'INDICE_CONTASPAGAS01', 1, 'OUTRA; Vila Sul ')",
                  {sistema});
    struct Caso {
        const char *cidade; // nullptr: no Controle row
        bool cria;
    };
    // The order matters, since the index isn't dropped between the rounds: the two cases that must
    // not create it come before the one that does. Without a control row the city is unknown, and
    // the index is then left out as well.
    for (const Caso &c : {Caso{nullptr, false}, Caso{" vila sul", false}, Caso{"VILA NORTE", true}}) {
        SCOPED_TRACE(c.cidade ? c.cidade : "-");
        contas().exec("DELETE FROM Controle");
        if (c.cidade)
            contas().exec("INSERT INTO Controle (cod_controle, Cidade) VALUES (1, ?)", {c.cidade});
        ASSERT_EQ(roda("cc5006_CriaIndice_ContasPagas01"), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(existe(), c.cria);
    }
    // Present: a second run sends nothing.
    ASSERT_EQ(roda("cc5006_CriaIndice_ContasPagas01"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// ---- 5.0.06 data steps

TEST_F(EtapasContas, DepartmentsComeFromTheSeeMarksOfTheRemarksOnlyWhenSetting32IsS)
{
    const QString sistema = rq::estado().Sistema_Contas;
    // Replaces one setting, deleting the old row first, so the loop and the later part of the test
    // can set the same index again without leaving two rows.
    auto ajuste = [&](const char *tela, int indice, const QString &valor) {
        contas().exec("DELETE FROM ControleTelas WHERE Sistema = ? AND tela = ? AND Indice = ?", {sistema, tela, indice});
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)", {sistema, tela, indice, valor});
    };
    // A mark is an asterisk and SEE with its suffix, up to the first blank. Rows 1 and 2 carry the
    // same mark in different case, row 4 has a letter as suffix, row 5 has none, and the quote in
    // row 6 must pass through the SQL as plain text.
    const QVector<QPair<int, QString>> obs{{1, "*SEE01 abc"}, {2, "*see01"}, {3, "*SEE02"}, {4, "*SEEX"}, {5, "normal"},
                                           {6, "*SEEZ' x"}};
    auto prepara = [&] {
        apaga("CadSecretarias");
        apaga("Usuario_secretarias");
        contas().exec("DELETE FROM USUARIO");
        for (const auto &[cod, texto] : obs)
            contas().exec("INSERT INTO USUARIO (cod_ligacao, obs_conta) VALUES (?, ?)", {cod, texto});
    };
    auto remarks = [&] { return coluna("SELECT obs_conta FROM USUARIO ORDER BY cod_ligacao"); };
    const QStringList antes{"*SEE01 abc", "*see01", "*SEE02", "*SEEX", "normal", "*SEEZ' x"};
    // Exactly "S" turns the step on; an empty value, "N" and the small "s" don't. The two tables
    // are made even so, and they stay empty with the remarks unchanged.
    for (const char *c32 : {"", "N", "s"}) {
        SCOPED_TRACE(c32);
        prepara();
        ajuste("CONTROLE", 32, c32);
        ASSERT_EQ(roda("cc5006_CriaTabelas_CadSecretarias"), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM CadSecretarias").toInt(), 0);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Usuario_secretarias").toInt(), 0);
        EXPECT_EQ(remarks(), antes);
    }
    prepara();
    ajuste("CONTROLE", 32, "S");
    // These settings are defaults for all departments: 1 is the registration, 2 the state, 3 the
    // municipality and 4 the district. The empty state and the blank district become 0, since
    // those columns are numeric, as the expected rows show.
    ajuste("ContaGeraArqSEE", 1, "123");
    ajuste("ContaGeraArqSEE", 2, "");
    ajuste("ContaGeraArqSEE", 3, "35001");
    ajuste("ContaGeraArqSEE", 4, "  ");
    ASSERT_EQ(roda("cc5006_CriaTabelas_CadSecretarias"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT " + contas().dialect().castText("Cod_secretaria") +
                     " || '|' || Descricao || '|' || Matricula || '|' || " + contas().dialect().castText("Cod_estado") +
                     " || '|' || Cod_municipio || '|' || " + contas().dialect().castText("Cod_distrito") + " || '|' || " +
                     contas().dialect().castText("Cod_ligacao_principal") +
                     " || '|' || Diretorio || '|' || ExtensaoArquivo || '|' || LayoutArquivo FROM CadSecretarias "
                     "ORDER BY Cod_secretaria"),
              (QStringList{"1|SEE01|123|0|35001|0|0||txt|", "2|SEE02|123|0|35001|0|0||txt|", "3|SEEX|123|0|35001|0|0||txt|",
                           "4|SEEZ'|123|0|35001|0|0||txt|"}));
    // Connections 1 and 2 share department 1 because their marks are equal once raised to
    // capitals. The remark then loses the mark and the blank after it, so "*SEE01 abc" becomes
    // "abc" and a remark that was just a mark becomes empty.
    EXPECT_EQ(coluna("SELECT " + contas().dialect().castText("Cod_secretaria") + " || ':' || " +
                     contas().dialect().castText("Cod_ligacao") + " FROM Usuario_secretarias ORDER BY Cod_secretaria, Cod_ligacao"),
              (QStringList{"1:1", "1:2", "2:3", "3:4", "4:6"}));
    EXPECT_EQ(remarks(), (QStringList{"abc", "", "", "", "normal", "x"}));
    // The register there: a second run sends nothing, also without the link table.
    apaga("Usuario_secretarias");
    ASSERT_EQ(roda("cc5006_CriaTabelas_CadSecretarias"), 0);
    EXPECT_FALSE(leTabela(contas(), "Usuario_secretarias").has_value());
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(EtapasContas, ADepartmentStateThatIsNoNumberStopsTheStepBeforeItWritesAnything)
{
    const QString sistema = rq::estado().Sistema_Contas;
    apaga("CadSecretarias");
    apaga("Usuario_secretarias");
    contas().exec("DELETE FROM USUARIO");
    contas().exec("INSERT INTO USUARIO (cod_ligacao, obs_conta) VALUES (1, '*SEE01 abc')");
    contas().exec("DELETE FROM ControleTelas WHERE tela IN ('ContaGeraArqSEE') OR (tela = 'CONTROLE' AND Indice = 32)");
    // The state 'SP' can't be turned into the number that the department row needs. The settings
    // are read before the first row is written, so the failure leaves the register empty and the
    // mark still in the remark, which the checks below confirm.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 32, 'S'), "
                  "(?, 'ContaGeraArqSEE', 2, 'SP')",
                  {sistema, sistema});
    // Yes: the step goes on after its box, with nothing left to do.
    roteiro.responde(caixa::Yes);
    ASSERT_EQ(roda("cc5006_CriaTabelas_CadSecretarias", 1), 0);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na criação de tabela CadSecretarias (Versão 5.0.06). ")))
        << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM CadSecretarias").toInt(), 0);
    EXPECT_EQ(coluna("SELECT obs_conta FROM USUARIO"), QStringList{"*SEE01 abc"});
    // No remark carries a mark: the setting is never read and the block goes on.
    apaga("CadSecretarias");
    apaga("Usuario_secretarias");
    // The bad state is still in the settings, but with no mark in the remarks there is no
    // department to build. The step must then finish with flag 0, without a box, and with both
    // tables made and empty.
    contas().exec("UPDATE USUARIO SET obs_conta = 'abc'");
    roteiro.limpa();
    ASSERT_EQ(roda("cc5006_CriaTabelas_CadSecretarias"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_TRUE(leTabela(contas(), "CadSecretarias").has_value());
    EXPECT_TRUE(leTabela(contas(), "Usuario_secretarias").has_value());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM CadSecretarias").toInt(), 0);
}

// Readings, bill lines and the closing month of one database.
class Consumos : public EtapasContas {
protected:
    // The two consumption columns are taken away so that the step of 5.0.06 has to make them, and
    // both tables are emptied so that the rows compared are those of carrega().
    void SetUp() override
    {
        EtapasContas::SetUp();
        for (const char *c : {"Consumo_faturado", "Consumo_medido"})
            tiraColuna("LEITURAS", c);
        contas().exec("DELETE FROM LEITURAS");
        contas().exec("DELETE FROM FATURAMENTO");
    }
    // Sets the last closed month of one database. A null variant leaves Controle without a row,
    // and an empty text leaves a row without a month; the step has to accept both.
    static void fecha(db::Connection &c, const QVariant &mes)
    {
        c.exec("DELETE FROM Controle");
        if (!mes.isNull())
            c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech) VALUES (1, ?)", {mes});
    }
    static void leitura(db::Connection &c, int cod, int tipo, const QString &data)
    {
        c.exec("INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, "
               "Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) VALUES (?, '201911', ?, ?, 0, 0, 0, 0, 0, '', 0)",
               {cod, tipo, data});
    }
    // Inserts a bill line of November 2019, the month of the readings. The volumes are variants so
    // that a case can store NULL, and the type of account is a parameter because a month may have
    // more than one line for the same service.
    static void linha(db::Connection &c, int cod, int servico, int tipoConta, const QVariant &faturado, const QVariant &real)
    {
        c.exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, tipo_conta, Vol_faturado, Vol_real) "
               "VALUES (?, '201911', ?, ?, ?, ?)",
               {cod, servico, tipoConta, faturado, real});
    }
    // Covers the ways in which a reading meets its bill lines: two readings for one line, a NULL
    // volume, two lines of which the later type of account counts, no line at all for connection
    // 4, and a line of another service for connection 5. The last two must end with zeros.
    static void carrega(db::Connection &c)
    {
        leitura(c, 1, 1, "2019-11-05 00:00:00");
        leitura(c, 1, 2, "2019-11-20 00:00:00"); // two readings in the month
        leitura(c, 2, 1, "2019-11-05 00:00:00");
        leitura(c, 3, 1, "2019-11-05 00:00:00");
        leitura(c, 4, 1, "2019-11-05 00:00:00");
        leitura(c, 5, 1, "2019-11-05 00:00:00");
        linha(c, 1, 1, 0, 15, 14);
        linha(c, 2, 1, 0, QVariant(), 9); // a NULL volume: left out
        linha(c, 3, 1, 0, 7, 7);
        linha(c, 3, 1, 1, 8, 6); // the last line of the month wins
        linha(c, 5, 2, 0, 30, 30); // sewage only
    }
    // Reads the readings as "connection|type|billed|measured". The type is part of the order
    // because connection 1 has two readings in the same month.
    QStringList consumos(db::Connection &c)
    {
        QStringList out;
        for (const db::Row &r : c.query("SELECT Cod_ligacao, Tipo, Consumo_faturado, Consumo_medido FROM LEITURAS "
                                        "ORDER BY Cod_ligacao, Tipo"))
            out << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3)}.join('|');
        return out;
    }
    const QStringList zeros{"1|1|0|0", "1|2|0|0", "2|1|0|0", "3|1|0|0", "4|1|0|0", "5|1|0|0"};
    // The order is fixed: the first step adds the columns and the second fills them, so the fill
    // would fail on a table without them.
    const QStringList passos{"cc5006_CriaCampos_Leituras", "cc5006_AtualizaTabela_Leituras"};
};

TEST_F(Consumos, TheLiveDatabaseTakesTheVolumesOfItsWaterLinesOnce)
{
    carrega(contas());
    fecha(contas(), "201912");
    ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
    // Both readings of connection 1 get 15 and 14, and connection 3 gets 8 and 6 from the line
    // with account type 1 instead of the 7 and 7 of type 0. Connection 2 has a measured volume of
    // 9 but stays at 0 in both, because its billed volume is NULL and the line is left out whole.
    const QStringList cheios{"1|1|15|14", "1|2|15|14", "2|1|0|0", "3|1|8|6", "4|1|0|0", "5|1|0|0"};
    EXPECT_EQ(consumos(contas()), cheios);
    EXPECT_EQ(colunaAtual(contas(), "LEITURAS", "Consumo_medido")->coluna.notNull, true);
    // The columns there: the columns' step sends nothing.
    contas().exec("UPDATE FATURAMENTO SET Vol_faturado = 99");
    // Only the columns' step is repeated, after the bill has been changed to 99. The old volumes
    // must remain, which shows that this step neither makes the columns again nor fills them.
    ASSERT_EQ(roda("cc5006_CriaCampos_Leituras"), 0);
    EXPECT_EQ(consumos(contas()), cheios);
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Consumos, WithoutAClosingMonthNothingIsFilled)
{
    carrega(contas());
    // The columns are removed on each round, because otherwise the second round would find those
    // of the first and would prove nothing about an empty month.
    for (const QVariant &mes : {QVariant(), QVariant("")}) {
        for (const char *c : {"Consumo_faturado", "Consumo_medido"})
            tiraColuna("LEITURAS", c);
        fecha(contas(), mes);
        ASSERT_EQ(roda(passos), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(consumos(contas()), zeros);
    }
}

TEST_F(Consumos, ACopyNamedDatabaseKeepsItsConsumptionsAtZero)
{
    fecha(contas(), "201912");
    db::Connection &c = copia("CC112019");
    // Builds the copy's tables from the registry's definitions. The definition is copied into tab
    // first, so taking columns out of it doesn't touch the registry that other tests read.
    for (const char *t : {"LEITURAS", "FATURAMENTO", "Controle"}) {
        schema::Tabela tab = *schema::registro().busca(schema::Banco::Contas, t);
        tab.colunas.erase(std::remove_if(tab.colunas.begin(), tab.colunas.end(),
                                         [](const schema::Coluna &k) { return k.nome.startsWith("Consumo_"); }),
                          tab.colunas.end());
        c.execScript(schema::ddlTabela(tab, c.backend(), t));
    }
    carrega(c);
    fecha(c, "201911");
    // The copy is the database being upgraded.
    std::swap(rq::estado().Conexao_Contas, conexoesCopias.back());
    int flag = 0;
    {
        db::Transaction bloco(c);
        for (const QString &n : passos)
            etapaPorNome(n)(flag, 0, "CC112019");
        bloco.commit();
    }
    // The live connection is put back before the first assertion. An ASSERT leaves the test at
    // once, and TearDown would then find the live connection among the copies, destroy it, and
    // keep the copy as the accounts connection.
    std::swap(rq::estado().Conexao_Contas, conexoesCopias.back());
    ASSERT_EQ(flag, 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(consumos(c), zeros);
}

// The repeat of 5.0.06 through the driver: the fill follows the columns'
// step only where that step made them.
class RepeticaoConsumo : public Consumos {
protected:
    // With the version already at 5.0.06 the driver takes the way of repeating that block instead
    // of entering it anew. The base fixture has removed the consumption columns, so the first
    // repeat finds them missing.
    void SetUp() override
    {
        Consumos::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().BuildSistema = "2709";
        contas().exec("UPDATE ControleTelas SET valor = '5.0.06' WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 22",
                      {rq::estado().Sistema_Contas});
        // The run stops at the first step of 6.0.00.
        ocultaEtapa("cc6000_CriaTabela_CedenteRegistros");
    }
    void TearDown() override
    {
        restauraEtapas();
        Consumos::TearDown();
    }
    // Runs the driver once up to the hidden step and checks that it repeated 5.0.06. The one box
    // allowed is that of the hidden step, and the script is cleared at the end so that a second
    // call in the same test can count from zero.
    void converte()
    {
        int flag = 0;
        EXPECT_FALSE(ConverteBancoContas(flag, "CONTAS", 0));
        contas().open();
        EXPECT_EQ(blocosExecutados().value(0), "5.0.06 ==");
        ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n---\n").toStdString();
        EXPECT_TRUE(roteiro.ultima().texto.contains("cc6000_CriaTabela_CedenteRegistros")) << roteiro.ultima().texto.toStdString();
        roteiro.limpa();
    }
};

TEST_F(RepeticaoConsumo, TheRepeatFillsOnlyWhereItMakesTheColumns)
{
    carrega(contas());
    fecha(contas(), "201912");
    converte();
    const QStringList cheios{"1|1|15|14", "1|2|15|14", "2|1|0|0", "3|1|8|6", "4|1|0|0", "5|1|0|0"};
    EXPECT_EQ(consumos(contas()), cheios);
    // A fill in the second run would write 99 as the billed volume. The columns exist by now, so
    // the driver must leave the fill out, and the volumes of the first run stay.
    contas().exec("UPDATE FATURAMENTO SET Vol_faturado = 99");
    converte();
    EXPECT_EQ(consumos(contas()), cheios);
}

// Upgrading the copy of January: its own bill, the live database's, and no
// second connection to itself.
TEST_F(EtapasContas, AdvanceBillsOfACopyAreMarkedThereAndInTheLiveDatabase)
{
    db::Connection &c = copia("CC012020");
    for (const char *t : {"ESPELHO_CONTA", "FATURAMENTO", "Faturamento_antecipado", "Controle", "ControleTelas", "Auditoria"})
        c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
    // The month after the last closed one is being processed: 201912 makes it 202001, which equals
    // Data_proc of the advance bill below and the month in the copy's name.
    c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech) VALUES (1, '201912')");
    c.exec("INSERT INTO Faturamento_antecipado (Cod_ligacao, Data_ref, Data_proc, Origem) VALUES (1, '202001', '202001', 0)");
    c.exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, situacao) VALUES (1, '202001', 1, '2')");
    contas().exec("DELETE FROM ESPELHO_CONTA");
    // The same bill is put in both databases with the mark S, so the test can see whether the step
    // reaches the live database as well as the copy it runs on.
    for (db::Connection *b : {&c, &contas()})
        b->exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, contaAntecipada) VALUES (1, '202001', 'S')");
    std::swap(rq::estado().Conexao_Contas, conexoesCopias.back());
    int flag = 0;
    {
        db::Transaction bloco(c);
        etapaPorNome("cc5006_AjustaSituacaoFatAntecipado")(flag, 0, "CC012020");
        bloco.commit();
    }
    // Put back before the assertions, for the same reason as in the consumption test: TearDown
    // must find the live connection in its own place and the copy in the list.
    std::swap(rq::estado().Conexao_Contas, conexoesCopias.back());
    ASSERT_EQ(flag, 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(c.scalar("SELECT contaAntecipada FROM ESPELHO_CONTA").toString(), "M");
    EXPECT_EQ(contas().scalar("SELECT contaAntecipada FROM ESPELHO_CONTA").toString(), "M");
    EXPECT_EQ(c.scalar("SELECT valor FROM ControleTelas WHERE tela = 'AJUSTE_FATANTECIPADO'").toString(), "S");
}

TEST_F(EtapasContas, TheSettingsFileCopyTablesAreMadeEmptyOnce)
{
    const QStringList tabelas{"VAND_CARGO", "VAND_CARGOACESSO", "VAND_CONTROLE", "VAND_CUSTODIA_ACESSO", "VAND_GRUPO",
                              "VAND_MENSAGEM", "VAND_OPERADOR", "VAND_OPERADORCARGO", "VAND_ORGAO"};
    for (const QString &t : tabelas)
        apaga(t);
    // The second round must pass over the tables it finds. The count shows that they are made
    // without rows, and it would also fail with an error if one of the nine were missing.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(roda("cc5006_CriaTabelas_BackupVandrel"), 0) << roteiro.textos().join("\n").toStdString();
        for (const QString &t : tabelas)
            EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM " + t).toInt(), 0) << t.toStdString();
    }
    EXPECT_EQ(colunaAtual(contas(), "VAND_ORGAO", "pwd_conn")->coluna.tipo, schema::VarChar(50));
    EXPECT_EQ(leTabela(contas(), "VAND_OPERADOR")->colunas.size(), 11);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Advance bills of the processing month, here, in the copy of their month
// and (the live database being this one) nowhere else.
TEST_F(EtapasContas, AdvanceBillsWithLaterBillingLinesAreMarkedMOnce)
{
    const QString sistema = rq::estado().Sistema_Contas;
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'AJUSTE_FATANTECIPADO'");
    for (const char *t : {"Faturamento_antecipado", "FATURAMENTO", "ESPELHO_CONTA", "Controle"})
        contas().exec(QString("DELETE FROM %1").arg(t));
    // With 201912 closed, 202001 is the month in process. The step considers the advance bills
    // whose Data_proc is that month, whatever month the bill itself is of.
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech) VALUES (1, '201912')");
    struct Conta {
        int cod;
        const char *mes, *proc;
        QStringList situacoes;
        const char *fica, *ficaCopia; // nullptr: no row in the copy
    };
    // A bill is marked M when it has a billing line whose situation is beyond 0 and 1; here 2 and
    // 3 do it. Connection 2 has lines of 0 and 1 and keeps S. Connection 3 is a bill of December
    // processed in January and is marked. Connection 4 has a line of situation 2, but it was
    // processed in 201912, so it is left alone.
    const QVector<Conta> contasA{{1, "202001", "202001", {"2"}, "M", "M"},
                                 {2, "202001", "202001", {"0", "1"}, "S", "S"},
                                 {3, "201912", "202001", {"3"}, "M", nullptr},
                                 {4, "202001", "201912", {"2"}, "S", nullptr}};
    // Only January gets a copy. The bill of connection 3 belongs to December, whose copy CC122019
    // doesn't exist, and the step must go on without it and without a failure.
    db::Connection &copiaJan = copia("CC012020");
    copiaJan.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, "ESPELHO_CONTA"), copiaJan.backend(),
                                          "ESPELHO_CONTA"));
    for (const Conta &c : contasA) {
        contas().exec("INSERT INTO Faturamento_antecipado (Cod_ligacao, Data_ref, Data_proc, Origem) VALUES (?, ?, ?, 0)", {c.cod, c.mes, c.proc});
        int indice = 0;
        // The running indice_conta keeps the lines of one bill apart, since connection 2 has two
        // lines that agree in connection, month and service.
        for (const QString &s : c.situacoes)
            contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, indice_conta, situacao) VALUES (?, ?, 1, ?, ?)",
                          {c.cod, c.mes, indice++, s});
        contas().exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, contaAntecipada) VALUES (?, ?, 'S')", {c.cod, c.mes});
        if (c.ficaCopia)
            copiaJan.exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, contaAntecipada) VALUES (?, ?, 'S')", {c.cod, c.mes});
    }
    // A second bill of connection 1 for the same month, of another account type and not an advance
    // one. It must keep its N, which shows that marking isn't done by connection and month alone.
    contas().exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, tipo_conta, contaAntecipada) VALUES (1, '202001', 1, 'N')");
    ASSERT_EQ(roda("cc5006_AjustaSituacaoFatAntecipado"), 0) << roteiro.textos().join("\n").toStdString();
    for (const Conta &c : contasA) {
        EXPECT_EQ(contas().scalar("SELECT contaAntecipada FROM ESPELHO_CONTA WHERE cod_ligacao = ? AND tipo_conta = 0", {c.cod})
                      .toString(),
                  c.fica)
            << c.cod;
        if (c.ficaCopia) {
            EXPECT_EQ(copiaJan.scalar("SELECT contaAntecipada FROM ESPELHO_CONTA WHERE cod_ligacao = ?", {c.cod}).toString(),
                      c.ficaCopia)
                << c.cod;
        }
    }
    EXPECT_EQ(contas().scalar("SELECT contaAntecipada FROM ESPELHO_CONTA WHERE tipo_conta = 1").toString(), "N");
    EXPECT_EQ(controleTelas(sistema, "AJUSTE_FATANTECIPADO", 1), "S");
    // Once: with the setting at S, nothing is marked, no status shown.
    contas().exec("UPDATE ESPELHO_CONTA SET contaAntecipada = 'S'");
    // The marks are set back to S by hand, so a second pass that did its work again would turn
    // some of them into M. The setting written by the first run is what stops it.
    ASSERT_EQ(roda("cc5006_AjustaSituacaoFatAntecipado"), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ESPELHO_CONTA WHERE contaAntecipada = 'M'").toInt(), 0);
}

TEST_F(EtapasContas, WithoutAControlRowNoAdvanceBillIsFoundAndTheSettingIsWritten)
{
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'AJUSTE_FATANTECIPADO'");
    contas().exec("DELETE FROM Controle");
    // Data_proc is empty on purpose. Without a control row the month in process is unknown too,
    // and an empty month must not be taken as equal to this empty field. The setting is written
    // all the same, so the adjustment counts as done.
    contas().exec("INSERT INTO Faturamento_antecipado (Cod_ligacao, Data_ref, Data_proc, Origem) VALUES (1, '202001', '', 0)");
    ASSERT_EQ(roda("cc5006_AjustaSituacaoFatAntecipado"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(controleTelas(rq::estado().Sistema_Contas, "AJUSTE_FATANTECIPADO", 1), "S");
}

TEST_F(EtapasContas, PresenterCodesBecomeThreeCharacterTextsKeepingEveryOtherColumn)
{
    // A private copy of the registry's definition with the code as an integer, which is the table
    // as it was before the step. Changing the copy leaves the registry's own definition as it is.
    schema::Tabela antiga = *schema::registro().busca(schema::Banco::Contas, "DA_CadApresentante_Protesto");
    for (schema::Coluna &k : antiga.colunas)
        if (k.nome == "Cod_apresentante")
            k.tipo = schema::Int();
    const QString outras = "Nome_apresentante, NumIdentificacaoApresentante, Nome_cedente, Nome_sacador, CNPJ_sacador, NossoNumero, "
                           "Endereco_sacador, CEP_sacador, Cidade_sacador, UF_sacador, Cod_comarca, Praca_pagto, Valor_maximo, "
                           "Num_sequencial, NomeCartorioProtesto, CartaCancelamento, Cod_cedente, Cod_banco, Cod_agencia, "
                           "Endereco_copia_arquivo";
    auto linhas = [&] {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Cod_apresentante, " + outras + " FROM DA_CadApresentante_Protesto "
                                               "ORDER BY Cod_apresentante")) {
            QStringList campos;
            // Field 13 is Valor_maximo, counting the code as 0. It goes through a double because
            // the backends may print the same amount with different decimals, while 1500.5 and 10
            // come out alike this way. NULL is spelled out to show that it isn't turned into an
            // empty text.
            for (int i = 0; i < r.size(); ++i)
                campos << (r.at(i).isNull() ? "NULL" : i == 13 ? QString::number(r.at(i).toDouble()) : r.textAt(i));
            out << campos.join('|');
        }
        return out;
    };
    // The empty table is a case of its own: the type has to change even when there are no rows to
    // carry over.
    for (bool vazia : {true, false}) {
        SCOPED_TRACE(vazia);
        apaga("DA_CadApresentante_Protesto");
        contas().execScript(schema::ddlTabela(antiga, contas().backend(), antiga.nome));
        // The amounts are passed as texts and the cancellation letter as a variant, NULL in one
        // row and with a quote in the other. Quotes and a backslash are there because the step has
        // to carry the rows from one table definition to another without altering them.
        if (!vazia)
            for (const auto &[cod, valor, carta] : {std::tuple{1, "1500.5", QVariant()}, {12, "10", QVariant("o'neil")}})
                contas().exec("INSERT INTO DA_CadApresentante_Protesto (Cod_apresentante, Nome_apresentante, "
                              "NumIdentificacaoApresentante, Nome_cedente, Nome_sacador, CNPJ_sacador, NossoNumero, Endereco_sacador, "
                              "CEP_sacador, Cidade_sacador, UF_sacador, Cod_comarca, Praca_pagto, Valor_maximo, Num_sequencial, "
                              "NomeCartorioProtesto, CartaCancelamento, Cod_cedente, Cod_banco, Cod_agencia, Endereco_copia_arquivo) "
                              "VALUES (?, 'D''Avila', 'N1', 'C', 'S', '123', '77', 'Rua', '13000-000', 'Cidade', 'SP', 'K1', 'Praca', ?, "
                              "5, 'Cartorio', ?, 'CED', 1, 2, 'c:\\x')",
                              {cod, QString(valor), carta});
        // The codes 1 and 12 become 001 and 012, filled with zeros to three characters. The second
        // round finds the column already a text of three and must leave the rows, the key and the
        // number of boxes as they are.
        for (int vez = 0; vez < 2; ++vez) {
            ASSERT_EQ(roda("cc5006_AlteraCampo_Cod_apresentante"), 0) << roteiro.textos().join("\n").toStdString();
            EXPECT_EQ(colunaAtual(contas(), "DA_CadApresentante_Protesto", "Cod_apresentante")->coluna.tipo, schema::VarChar(3));
            EXPECT_EQ(leTabela(contas(), "DA_CadApresentante_Protesto")->chave.join(',').toLower(), "cod_apresentante");
            // No table with the suffix B may be left behind after the change, since a remaining
            // one could get in the way of a later run.
            EXPECT_FALSE(leTabela(contas(), "DA_CadApresentante_ProtestoB").has_value());
            if (vazia)
                EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DA_CadApresentante_Protesto").toInt(), 0);
            else
                EXPECT_EQ(linhas(),
                          (QStringList{"001|D'Avila|N1|C|S|123|77|Rua|13000-000|Cidade|SP|K1|Praca|1500.5|5|Cartorio|NULL|CED|1|2|c:\\x",
                                       "012|D'Avila|N1|C|S|123|77|Rua|13000-000|Cidade|SP|K1|Praca|10|5|Cartorio|o'neil|CED|1|2|c:\\x"}));
        }
    }
    EXPECT_EQ(roteiro.quantas(), 0);
}

} // namespace
