/*
 * Runs the CNAB 240 remittance writer on a test database and folder, then checks both the file it
 * leaves and the rows of the queue and batch tables. A typical test prepares the account and
 * slips, calls gera and cuts the file into records, counted from 0: file header, lot header, the
 * segments of each slip, lot trailer, file trailer. Offsets given to mid are therefore one less
 * than the bank's positions. A slip is pending while its NumArqGuiasComRegistro is 0, so tests
 * that write the same slips again as a new batch first set it back. Failures around the commit are
 * staged by giving ExecutaRemessa a hand-made body, and concurrency by a second connection.
 */
#include "common/caixa.h"
#include "finance/bank/cnab240.h"
#include "finance/bank/remessa_comum.h"
#include "finance/bank/fila.h"
#include "remessa_teste.h"
#include "harness/intercalacao.h"
#include "harness/plano.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace rb = rq::banco;

namespace {

// Wraps the writer so that a test states only what it varies; the folder, window name and clock
// come from here or from the base fixture.
class RemessaCNAB240 : public rqtest::RemessaTeste {
protected:
    // With regerar at 0 the pending slips form a new batch; another value names an existing batch
    // to be written again. numArq and nome are outputs, which a refused run resets to 0 and an
    // empty name.
    bool gera(int regerar, int &numArq, QString &nome, int movimento = 0, const rb::OpcoesRemessa &o = {})
    {
        rb::OpcoesRemessa x = o;
        // Without a moment from the caller the fixture's fixed one is used, since the file name,
        // the header date and the day's lot count all depend on it.
        if (!x.momento.isValid())
            x.momento = opcoes().momento;
        return rb::GeraRemessa_CNAB240(pasta.path(), regerar, numArq, nome, "FrmEnvioFichaComRegistro", movimento, x);
    }
    // The two slips again as a new batch, the account at `banco`: the records.
    QList<QByteArray> deNovoPeloBanco(int banco, const QString &codigo)
    {
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
        contas().exec("DELETE FROM ArqGuiasComRegistro");
        cedente(banco, codigo);
        int numArq = 0;
        QString nome;
        // A refused run gives an empty list, so callers must check the size before indexing the
        // records.
        if (!gera(0, numArq, nome))
            return {};
        return registros(arquivo(nome));
    }
    // Called by the two tests that compare the whole file with an expected one; it must run before
    // gera.
    void mensagem()
    {
        controle("CONTROLE", 47, "7");
        controle("CONTROLE", 48, QString::fromUtf8("SPAGUE ATÉ O VENCIMENTO E EVITE JUROS E MULTA"));
    }
};

// Keeps the writer's progress calls in order as text, and lets a test act in the middle of a run
// through aoPasso.
class Progresso : public rb::ProgressoEnvio {
public:
    void prgBar_SetMax(int m) override { chamadas << "max " + QString::number(m); }
    void prgBar_AtualizaQte(const QString &) override
    {
        chamadas << "passo";
        // exchange empties the hook before the old function is called, so the step of the next
        // slip does not run it a second time.
        if (aoPasso)
            std::exchange(aoPasso, nullptr)();
    }
    void prgBar_SetCaption(const QString &t) override { chamadas << t; }
    QStringList chamadas;
    std::function<void()> aoPasso; // once, inside the writer's transaction
};

} // namespace

TEST_F(RemessaCNAB240, TwoSlipsGiveEightLatin1RecordsOfTheDaysSixthLotInBatchEight)
{
    // Five lots of the same day and two batches of other days: the new batch is number 5 + 2 + 1 =
    // 8, while its lot within the day is 5 + 1 = 6.
    lotesAnteriores(5, 2);
    mensagem();
    caixa::Roteiro r;
    // Starts at a value no batch has, so the 8 below can only come from the writer.
    int numArq = -1;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(numArq, 8);
    EXPECT_EQ(nome, "BCR_20240315_102030_000008.REM");
    EXPECT_EQ(arquivos(), QStringList{nome}); // no temp file left
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_dois.rem")), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 8"), 2);
    const db::Row lote = contas().query("SELECT QtdeGuias, SequencialLote, ValorTotal FROM ArqGuiasComRegistro"
                                        " WHERE NumArqGuiasComRegistro = 8")
                             .front();
    EXPECT_EQ(lote.integer("QtdeGuias"), 2);
    EXPECT_EQ(lote.integer("SequencialLote"), 6);
    // The total of the two slips, 150.75 + 80.00.
    EXPECT_EQ(db::Dinheiro::deVariant(lote.value("ValorTotal")), db::Dinheiro::deTexto("230.75"));
}

TEST_F(RemessaCNAB240, SecondBatchOfTheDayWithSegmentYMovementTwoAndNumericNotice)
{
    lotesAnteriores(1, 0);
    mensagem();
    controle("INSTALACAO", 3, "S");
    contas().exec("UPDATE GuiasComRegistro SET TipoEnvio = 3 WHERE Tipo = 5"); // closed: not sent
    // The moment is left unset on purpose of the default: gera fills it in, and the other options
    // pass through unchanged.
    rb::OpcoesRemessa o;
    o.EnviaSegmentoY = true;
    o.SufixoConvenio = " 01 ";
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome, 2, o));
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_segundo_lote.rem")), "");
}

// Segment Y's area code and number are digits however the register holds
// the phone: "(35)99988-7766" went as "(3" and "988-7766".
TEST_F(RemessaCNAB240, SegmentYCarriesThePhonesDigitsOrNone)
{
    // The field takes a two-digit area code and eight digits of the number, so a nine-digit mobile
    // loses its first 9: 35999887766 gives 35 and 99887766. A leading 0 or +55 is dropped before
    // that. A number with no area code, or with 13 digits that do not begin with the country's 55,
    // gives ten zeros rather than a wrong phone.
    const struct {
        const char *fone, *enviado; // positions 70-79
    } casos[] = {
        {"35999887766", "3599887766"},    {"(35)99988-7766", "3599887766"}, {"35 3821-1234", "3538211234"},
        {"", "0000000000"},               {"   ", "0000000000"},             {"NAO TEM", "0000000000"},
        {"9988-7766", "0000000000"},      {"+5535999887766", "3599887766"},  {"035 3821-1234", "3538211234"},
        {"3599988776655", "0000000000"}, // the column's 14 characters
    };
    rb::OpcoesRemessa o;
    o.EnviaSegmentoY = true;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fone);
        contas().exec("UPDATE Usuario SET telefone_celular = ? WHERE cod_ligacao = 1234", {QString(c.fone)});
        // Both slips become pending again, so every phone is tested on a new batch and not on a
        // rewrite.
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
        contas().exec("DELETE FROM ArqGuiasComRegistro");
        int numArq = 0;
        QString nome;
        ASSERT_TRUE(gera(0, numArq, nome, 0, o));
        const auto recs = registros(arquivo(nome));
        ASSERT_GT(recs.size(), 4);
        // With segment Y on, the first slip takes records 2, 3 and 4 as P, Q and Y.
        ASSERT_EQ(recs[4].mid(13, 1), "Y");
        EXPECT_EQ(recs[4].mid(69, 10), c.enviado);
        // The moment is the same on every turn, so names differ only by batch number; removing the
        // file leaves the name free should a number come again.
        QFile::remove(QDir(pasta.path()).filePath(nome));
    }
}

TEST_F(RemessaCNAB240, BankOneNeverGetsSegmentYAndTheSwitchLastsOneCall)
{
    cedente(1);
    rb::OpcoesRemessa o;
    o.EnviaSegmentoY = true;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome, 0, o));
    // Two headers, P and Q for each of two slips, and two trailers: 8. A segment Y per slip would
    // have made it 10.
    EXPECT_EQ(registros(arquivo(nome)).size(), 8);
    cedente(104);
    // The first run took both earlier slips, so this is the only one pending for the second run.
    enfileira(0, 0, 1234, "202404", "10.00", QDate(2024, 4, 1), QDate(2024, 4, 20), "0000030424");
    conta(1234, "202404", "0000030424", "10.00");
    // The same options object serves both calls: bank 1 ignores the switch without clearing it,
    // and bank 104 then obeys it. One slip gives 2 headers + P, Q, Y + 2 trailers = 7 records.
    ASSERT_TRUE(gera(0, numArq, nome, 0, o));
    const auto recs = registros(arquivo(nome));
    ASSERT_EQ(recs.size(), 7);
    EXPECT_EQ(recs[4].mid(13, 1), "Y");
}

// Each bank's number, worked from its own rule: 001 the agreement and the
// registered number; 033 twelve digits and modulo 11 (weights 2-9, 10 and
// 11 give 0); 104 "24" and fifteen digits, the same digit over all 17;
// 237 portfolio and the 11-digit sequence, modulo 11 weights 2-7 (1 gives
// "P"); 756 the 7-digit sequence, weights 3 1 9 7 over agency, client and
// sequence (0 and 1 give 0). The separators are left out of the field.
TEST_F(RemessaCNAB240, NossoNumeroOfEachBankWithItsCheckDigit)
{
    struct Caso {
        int banco;
        QString codigo;
        const char *primeiro, *segundo;
    };
    // For bank 33 the first slip is 000012340324. From the right, with weights 2 to 9, the sum is
    // 8+6+12+0+24+21+16+9 = 96; 96 mod 11 is 8 and 11 - 8 gives the digit 3. Bank 104 puts 24 in
    // front, which adds 4x9 + 2x2 = 40: 136 mod 11 is 4, so the digit is 7. For bank 237,
    // portfolio 17 with sequence 1 sums to 2+49+2 = 53, remainder 9, digit 2; sequence 2 sums to
    // 55, remainder 0, digit 0.
    const Caso casos[] = {
        {1, "1234567", "12345670000010324", "12345670000020324"},
        {33, "1234567", "0000123403243", "5010007703249"},
        {104, "123456", "240000000123403247", "240005010007703242"},
        {237, "123456", "17000000000012", "17000000000020"},
        {756, "123456", "00000010", "00000027"},
    };
    for (const Caso &c : casos) {
        const auto recs = deNovoPeloBanco(c.banco, c.codigo);
        ASSERT_EQ(recs.size(), 8) << c.banco;
        EXPECT_EQ(recs[2].mid(37, 20).trimmed(), c.primeiro) << c.banco;
        EXPECT_EQ(recs[4].mid(37, 20).trimmed(), c.segundo) << c.banco;
        // Segment Q repeats the number of its own segment P, so the two must agree character by
        // character, padding included.
        EXPECT_EQ(recs[3].mid(212, 20), recs[2].mid(37, 20)) << c.banco;
    }
}

// Santander's and Caixa's numbers printed under the earlier check digit
// keep it in the file: the bank registers the number the payer holds. A
// stored number that is not the slip's own gives way to the computed one.
TEST_F(RemessaCNAB240, ASlipPrintedWithAnEarlierCheckDigitIsRegisteredAsPrinted)
{
    struct Caso {
        int banco;
        const char *contaGravada, *requerimentoGravado; // as the slips were printed
        const char *conta, *requerimento;              // in the file
    };
    // Bank 33's bill was printed with digit 9 where the rule gives 3; the rest of the number
    // matches, so the 9 stays. Its request holds 999999999999, which is not that slip's number, so
    // the computed 501000770324 with digit 9 replaces it. For bank 104 the bill keeps its printed
    // 1 instead of 7, while the request's stored 2 is also what the rule gives.
    const Caso casos[] = {
        {33, "000012340324-9", "999999999999-1", "0000123403249", "5010007703249"},
        {104, "24000000012340324-1", "24000501000770324-2", "240000000123403241", "240005010007703242"},
    };
    for (const Caso &c : casos) {
        // Each database has its own Espelho_conta: the bill's printed number is read from this one
        // and the request's from the one updated next.
        contas().exec("UPDATE Espelho_conta SET nossoNumero = ?", {QString(c.contaGravada)});
        req().exec("UPDATE Espelho_conta SET nossoNumero = ?", {QString(c.requerimentoGravado)});
        const auto recs = deNovoPeloBanco(c.banco, "1234567");
        ASSERT_EQ(recs.size(), 8) << c.banco;
        EXPECT_EQ(recs[2].mid(37, 20).trimmed(), c.conta) << c.banco;
        EXPECT_EQ(recs[3].mid(212, 20).trimmed(), c.conta) << c.banco;
        EXPECT_EQ(recs[4].mid(37, 20).trimmed(), c.requerimento) << c.banco;
    }
}

TEST_F(RemessaCNAB240, ABatchWrittenAgainHasTheSameDetailsUnderANewName)
{
    lotesAnteriores(0, 6);
    int numArq = 0;
    QString primeiro, segundo;
    ASSERT_TRUE(gera(0, numArq, primeiro));
    ASSERT_EQ(numArq, 7);
    rb::OpcoesRemessa o;
    // A different moment gives the rewritten file a different name, so both files can stand in the
    // folder and be compared.
    o.momento = QDateTime(QDate(2024, 3, 16), QTime(8, 0, 1));
    int outra = 0;
    ASSERT_TRUE(gera(7, outra, segundo, 0, o));
    EXPECT_EQ(outra, 7);
    EXPECT_EQ(segundo, "BCR_20240316_080001_000007.REM");
    const auto a = registros(arquivo(primeiro)), b = registros(arquivo(segundo));
    ASSERT_EQ(a.size(), 8);
    // Records 2 to 6, the four details and the lot trailer, must be identical. The headers are
    // left out because they carry the moment of writing.
    EXPECT_EQ(a.mid(2, 5), b.mid(2, 5));
    // Six earlier batches and this one: writing a batch again adds no row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 7);

    caixa::Roteiro r;
    // Batch 9 was never formed. outra still holds 7 from the call before, so the 0 below shows
    // that a refusal clears it.
    EXPECT_FALSE(gera(9, outra, segundo));
    EXPECT_EQ(outra, 0);
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Atenção!!!\nArquivo 000009 não encontrado. Operação cancelada!")});
}

TEST_F(RemessaCNAB240, NothingPendingWritesNothing)
{
    // TipoEnvio 3 takes both slips out of the pending condition although their batch number is
    // still 0.
    contas().exec("UPDATE GuiasComRegistro SET TipoEnvio = 3");
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    EXPECT_FALSE(gera(0, numArq, nome));
    EXPECT_EQ(r.textos(), QStringList{"Nenhum dado selecionado."});
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
}

// Request numbers start again each month: the batch's slip takes the
// requester of its own month, read by the whole key.
TEST_F(RemessaCNAB240, TheBatchsRequesterIsTheOneOfItsOwnMonthReadByTheWholeKey)
{
    // Two more requests numbered 77, one month before and one after the slip's 202403: a search by
    // number alone could return either of them, whatever order the rows come in.
    for (const char *mes : {"202402", "202404"})
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, nome_requerente, end_requerente,"
                   " end_servico, data_requerimento) VALUES (77, ?, 'OUTRO MES', 0, 1, ?)",
                   {QString(mes), QDateTime(QDate(2024, 2, 5), QTime(9, 0))});
    {
        // The batch is committed first because the payers are then looked up by its number, 1.
        db::Transaction t(contas());
        ASSERT_EQ(rb::Forma_Lote(contas(), rb::CondicaoPendente({}), {}, opcoes().momento).NumArq, 1);
        t.commit();
    }
    rq::DadosFichaComp g;
    g.Tipo = 5;
    g.Indice = 1;
    g.Num_guia = 77;
    g.Data_ref = "202403";
    const std::optional<rb::Pagador> p = rb::Busca_Pagadores(contas(), 1, true).de(g);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Nome, QString::fromUtf8("Maria \"Zé\" Conceição"));
    EXPECT_EQ(p->vBairro, "Centro");
    const QString plano = rqtest::planoDe(contas(), rb::RequerentesDoLote(contas()), {1});
    const QStringList linhas = plano.split('\n');
    // Both key columns must stand on the same line of the plan, the one that searches the index; a
    // search by number with the month only filtered afterwards would not pass. SQLite words that
    // line as SEARCH, PostgreSQL as Index Cond.
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString &l) {
        return (l.contains("SEARCH r ") || l.contains("Index Cond")) && l.contains("num_requerimento") &&
               l.contains("data_ref_requerimento");
    })) << plano.toStdString();
}

TEST_F(RemessaCNAB240, AMissingPayerStopsTheBatchAndLeavesTheSlipsPending)
{
    struct Caso {
        const char *sql;
        bool contas;
        QString mensagem;
    };
    // The order matters, as the deleted rows are not put back between cases. In the second run
    // both payers are missing and the message is the bill's, so with the cases swapped the
    // request's message would never be seen.
    const Caso casos[] = {
        {"DELETE FROM Requerimento", false,
         QString::fromUtf8("Nenhum dado encontrado para o requerimento: 00077.032024\nOperação cancelada...")},
        {"DELETE FROM Usuario", true, QString::fromUtf8("Nenhuma ligação encontrada!\nOperação cancelada...")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql);
        (c.contas ? contas() : req()).exec(c.sql);
        caixa::Roteiro r;
        // Values no refused run returns, so the checks for 0 and an empty name show that the
        // writer reset them.
        int numArq = -1;
        QString nome = "x";
        EXPECT_FALSE(gera(0, numArq, nome));
        EXPECT_EQ(r.textos(), QStringList{c.mensagem});
        EXPECT_EQ(r.caixas().front().estilo, caixa::Critico);
        EXPECT_EQ(numArq, 0);
        EXPECT_EQ(nome, "");
        EXPECT_TRUE(arquivos().isEmpty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
        // Both slips must still be free and of a type that is sent, ready for a run once the payer
        // is registered.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)"), 2);
    }
}

TEST_F(RemessaCNAB240, ACedenteCodeOverTenCharactersIsToldOnceAndNothingIsWritten)
{
    // Eleven characters, one past the limit.
    cedente(104, "12345678901");
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    EXPECT_FALSE(gera(0, numArq, nome));
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Código do cedente maior que 10 posições!")});
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
}

// A failure after the file was written, before the commit: the translator
// asks once the batch is rolled back, and neither the file nor the batch stays.
TEST_F(RemessaCNAB240, AFailureAfterTheFileLeavesNoFileAndNoBatch)
{
    caixa::Roteiro r;
    // The answer to the translator's question. A Retry would run the body again, which vezes would
    // show.
    r.responde(caixa::Cancel);
    int numArq = -1;
    QString nome = "x";
    int vezes = 0;
    const bool ok = rb::ExecutaRemessa(
        pasta.path(),
        [&](rb::Desfecho &d) {
            ++vezes;
            db::Transaction t(contas());
            const rb::Lote l = rb::Forma_Lote(contas(), rb::CondicaoPendente({}), {});
            // The temporary file's path is kept in d, which is how ExecutaRemessa can find the
            // file after the body has thrown.
            rb::GravaTemporario(d, pasta.path(), rb::NomeRemessa("BCR_", opcoes().momento, l.NumArq), "x\r\n");
            // Shows the file really existed at this point, so the empty folder at the end means it
            // was removed.
            EXPECT_EQ(arquivos().size(), 1);
            // Leaving the body unwinds t without a commit, which rolls the batch back, and
            // d.gravado is still false.
            throw std::runtime_error("falha simulada");
        },
        numArq, nome);
    EXPECT_FALSE(ok);
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(numArq, 0);
    EXPECT_EQ(nome, "");
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"), 2);
}

// The batch is committed before the rename: a rename that fails keeps the
// written file under its temporary name and tells the clerk, in Portuguese
// and without the folder, which batch it is and where its file is.
TEST_F(RemessaCNAB240, ARenameThatFailsKeepsTheCommittedBatchsFile)
{
    // The name is worked out beforehand with batch number 1, the first in an empty batch table, so
    // that it can be blocked before the run.
    const QString nome = rb::NomeRemessa("BCR_", opcoes().momento, 1);
    // A folder already bearing the final name makes every rename fail, the retried one too.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(nome)); // the final name cannot be taken
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    r.responde(caixa::Cancel);
    int numArq = -1;
    QString final = "x", temporario;
    const bool ok = rb::ExecutaRemessa(
        pasta.path(),
        [&](rb::Desfecho &d) {
            db::Transaction t(contas());
            const rb::Lote l = rb::Forma_Lote(contas(), rb::CondicaoPendente({}), {});
            rb::GravaTemporario(d, pasta.path(), nome, "x\r\n");
            temporario = QFileInfo(d.temporario).fileName();
            t.commit();
            // Set only after the commit: it tells ExecutaRemessa that the batch stands and its
            // file must be kept. Set earlier, a commit that failed would leave the clerk told of a
            // batch the database does not have.
            d.gravado = true;
            d.numArq = l.NumArq;
        },
        numArq, final);
    EXPECT_FALSE(ok);
    // Unlike a refusal, the outputs keep the batch number and the name the file really has,
    // although the call returns false.
    EXPECT_EQ(numArq, 1);
    EXPECT_EQ(final, temporario);
    EXPECT_TRUE(temporario.startsWith(nome + "."));
    ASSERT_EQ(r.quantas(), 2); // asked again after the retry
    const QString texto = r.ultima().texto;
    EXPECT_EQ(texto, QString::fromUtf8("O lote 000001 foi gravado, mas o arquivo ") + nome +
                         QString::fromUtf8(" não pôde ser criado. O conteúdo do lote está no arquivo ") + temporario +
                         QString::fromUtf8(", na mesma pasta: renomeie-o ou gere o lote 000001 novamente."));
    EXPECT_FALSE(texto.contains(pasta.path()));
    QFile tmp(QDir(pasta.path()).filePath(temporario));
    ASSERT_TRUE(tmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(tmp.readAll(), "x\r\n");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 1"), 2);
}

TEST_F(RemessaCNAB240, ProgressGoesOnlyToTheSendingWindow)
{
    Progresso p;
    rb::OpcoesRemessa o;
    o.progresso = &p;
    int numArq = 0;
    QString nome;
    // Any other window name leaves the progress object untouched even when the options carry one.
    ASSERT_TRUE(rb::GeraRemessa_CNAB240(pasta.path(), 0, numArq, nome, "OutraJanela", 0, o));
    EXPECT_TRUE(p.chamadas.isEmpty());
    // regerar is passed by value, so numArq can be both the batch to write again and the output.
    // Here gera passes the sending window's name, and there is one step for each of the two slips.
    ASSERT_TRUE(gera(numArq, numArq, nome, 0, o));
    EXPECT_EQ(p.chamadas, (QStringList{"max 2", "passo", "passo"}));
}

// A slip queued elsewhere after the preparation looked, with no bill behind
// it, is not carried by the file: it waits for the next preparation.
TEST_F(RemessaCNAB240, ASlipQueuedElsewhereAfterThePreparationWaitsForTheNextOne)
{
    rqtest::SegundaEstacao outra(params);
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    bool gerou = false;
    // The run is held at the statement that gives the slips their batch number, and the second
    // station queues its slip at that point: after the preparation, before the marking.
    const rqtest::Intercalado i = rqtest::intercala(
        outra, "UPDATE (\\w+\\.)?GuiasComRegistro SET NumArqGuiasComRegistro", [&] { gerou = gera(0, numArq, nome); },
        [] {
            rb::Enfileira_GuiaComRegistro(0, 0, 1234, "202402", db::Dinheiro::deTexto("99.00"), QDate(2024, 2, 1),
                                          QDate(2024, 2, 20), "0000010224", false);
        });
    // Without this the test could pass with the statement never met and nothing interleaved.
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    ASSERT_TRUE(gerou);
    // The two prepared slips only. The late one keeps batch number 0, which is what leaves it
    // pending.
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = ?", {numArq}), 2);
    EXPECT_EQ(conta("SELECT NumArqGuiasComRegistro FROM GuiasComRegistro WHERE GuiaCodBarras = '0000010224'"), 0);
}

// Another workstation forming its batch while this one writes waits for
// it, and takes the next batch and lot with only its own slip.
TEST_F(RemessaCNAB240, TwoWorkstationsAtOnceGetTwoBatches)
{
    Progresso p;
    QString falha;
    std::atomic<int> fase{0}; // 1 connected, 2 go
    rb::Lote delaOutra;
    // An exception that escaped this thread would end the whole program, so it is caught inside
    // and carried out as text, read only after the join.
    std::thread outra([&] {
        try {
            db::Params pp = params;
            pp.applicationTag = "ESTACAO2";
            // Has to outlast the other batch's transaction, since waiting for it is the expected
            // behaviour and not a failure.
            pp.lockTimeoutMs = 30000;
            db::Connection c(pp, "CONTAS", "REQUERIM");
            c.open();
            // The connection is opened before the signal, so the time it takes does not eat into
            // the pause during which the two must overlap.
            fase = 1;
            while (fase != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            db::Transaction t(c);
            c.exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, TipoEnvio, ValorGuia, DataEmissao,"
                   " DataVencimento, GuiaCodBarras) VALUES (0, 0, 1234, '202405', 1, 5, ?, ?, '0000040524')",
                   {QDate(2024, 5, 1), QDate(2024, 5, 20)});
            delaOutra = rb::Forma_Lote(c, rb::CondicaoPendente({}), {}, opcoes().momento);
            t.commit();
        } catch (const std::exception &e) {
            falha = QString::fromUtf8(e.what());
        }
    });
    while (fase != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The other workstation starts while this batch is open, and waits.
    p.aoPasso = [&] {
        // Runs at the first progress step, with this writer's transaction still open. The pause
        // gives the other station time to reach its own insert and lot and be held there.
        fase = 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    rb::OpcoesRemessa o;
    o.progresso = &p;
    int numArq = 0;
    QString nome;
    caixa::Roteiro r;
    const bool ok = gera(0, numArq, nome, 0, o);
    // If the run failed before any progress step the hook never fired; without this the other
    // thread would wait for ever and the join would hang.
    fase = 2;
    // Only EXPECT may stand before the join: an ASSERT that returned here would destroy a thread
    // still joinable, which ends the program.
    EXPECT_EQ(r.textos(), QStringList());
    outra.join();
    ASSERT_TRUE(ok);
    ASSERT_TRUE(falha.isEmpty()) << falha.toStdString();
    EXPECT_EQ(numArq, 1);
    EXPECT_EQ(delaOutra.NumArq, 2);
    EXPECT_EQ(delaOutra.SequencialLote, 2);
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = 1"), 2);
    EXPECT_EQ(conta("SELECT QtdeGuias FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro = 2"), 1);
}

// The day's lot is counted on the file's own clock (the header's date),
// never the server's: an evening batch is that evening's next lot, even
// where the server's day has already turned.
TEST_F(RemessaCNAB240, TheDaysLotFollowsTheClockOfTheFilesHeader)
{
    const QDateTime noite(QDate(2024, 3, 15), QTime(23, 30));
    // For 23:30 on the 15th only the two lots of that day count, so the next is 3. Counting the
    // 14th's lot 7 would give 8, and going by the latest row, the 16th's lot 1, would give 2.
    for (const auto &[quando, sequencial] : {std::pair{QDateTime(QDate(2024, 3, 14), QTime(23, 50)), 7},
                                             std::pair{QDateTime(QDate(2024, 3, 15), QTime(0, 10)), 1},
                                             std::pair{QDateTime(QDate(2024, 3, 15), QTime(18, 0)), 2},
                                             std::pair{QDateTime(QDate(2024, 3, 16), QTime(0, 5)), 1}})
        contas().exec("INSERT INTO ArqGuiasComRegistro (DataGeracaoArq, QtdeGuias, SequencialLote, ValorTotal)"
                      " VALUES (?, 0, ?, 0)",
                      {quando, sequencial});
    rb::OpcoesRemessa o;
    o.momento = noite;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome, 0, o));
    const auto recs = registros(arquivo(nome));
    ASSERT_EQ(recs.size(), 8);
    EXPECT_EQ(recs[0].mid(143, 8), "15032024");
    // Positions 4 to 7 of the lot header hold the lot number in four digits.
    EXPECT_EQ(recs[1].mid(3, 4), "0003");
    const db::Row lote = contas().query("SELECT SequencialLote, DataGeracaoArq FROM ArqGuiasComRegistro"
                                        " WHERE NumArqGuiasComRegistro = ?",
                                        {numArq})
                             .front();
    EXPECT_EQ(lote.integer("SequencialLote"), 3);
    EXPECT_EQ(lote.dateTime("DataGeracaoArq"), noite);
}

// Each value goes in as centavos rounded once; the lot's total (and the
// batch's) is the sum of what the details carry, as the bank adds it up.
TEST_F(RemessaCNAB240, TheTotalsSumTheRoundedValuesTheDetailsCarry)
{
    struct Caso {
        const char *conta, *requerimento;
        const char *centavosConta, *centavosRequerimento, *total;
    };
    // Halves round up: 10.005 goes as 1001 in each detail, so the total is 2002, where rounding
    // the sum 20.010 would give 2001. Likewise 99.995 and 0.005 go as 10000 and 1, total 10001,
    // though the plain sum is exactly 100.00.
    const Caso casos[] = {
        {"10.005", "10.005", "1001", "1001", "2002"},
        {"0.125", "0.1249", "13", "12", "25"},
        {"150.7549", "80.0050", "15075", "8001", "23076"},
        {"99.995", "0.005", "10000", "1", "10001"},
    };
    // Turns the zero-filled field into a plain number, so that it compares with the short texts of
    // the table.
    const auto numero = [](const QByteArray &campo) { return QString::number(campo.toLongLong()); };
    for (const Caso &x : casos) {
        SCOPED_TRACE(std::string(x.conta) + " + " + x.requerimento);
        contas().exec("UPDATE GuiasComRegistro SET ValorGuia = ? WHERE Tipo = 0", {x.conta});
        contas().exec("UPDATE GuiasComRegistro SET ValorGuia = ? WHERE Tipo = 5", {x.requerimento});
        // Earlier batches are not deleted here, so the stored total below is read by the batch's
        // own number.
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
        int numArq = 0;
        QString nome;
        ASSERT_TRUE(gera(0, numArq, nome));
        auto recs = registros(arquivo(nome));
        ASSERT_EQ(recs.size(), 8);
        EXPECT_EQ(numero(recs[2].mid(85, 15)), x.centavosConta);
        EXPECT_EQ(numero(recs[4].mid(85, 15)), x.centavosRequerimento);
        EXPECT_EQ(numero(recs[6].mid(29, 17)), x.total);
        // decimos4 counts ten-thousandths, a hundred to the centavo: a total of 2002 must be
        // stored as 200200, with no fraction of a centavo left.
        EXPECT_EQ(db::Dinheiro::deVariant(contas().scalar("SELECT ValorTotal FROM ArqGuiasComRegistro"
                                                          " WHERE NumArqGuiasComRegistro = ?",
                                                          {numArq}))
                      .decimos4(),
                  QString(x.total).toLongLong() * 100);
        // The bank-756 file of the same batch, of a bank-756 account (the
        // 104 account's numbers do not fit its segment P).
        cedente(756);
        contas().exec("UPDATE Cedente SET Carteira = '1'");
        // Writes the same batch again, not a new one, so both layouts are checked on the same
        // slips and total.
        ASSERT_TRUE(rb::GeraRemessa_CNAB240_756(pasta.path(), numArq, numArq, nome, "", false, opcoes()));
        cedente(104);
        recs = registros(arquivo(nome));
        // This layout has four records a slip, 2 + 2x4 + 2 = 12, which puts the second slip's
        // segment P at 6 and the lot trailer at 10.
        ASSERT_EQ(recs.size(), 12);
        EXPECT_EQ(numero(recs[2].mid(85, 15)), x.centavosConta);
        EXPECT_EQ(numero(recs[6].mid(85, 15)), x.centavosRequerimento);
        EXPECT_EQ(numero(recs[10].mid(29, 17)), x.total);
    }
}

// A line break typed in a name, an address or the instructions becomes a
// blank: every writer's file keeps one record a line, of its length.
TEST_F(RemessaCNAB240, LineBreaksInsideTextsNeverSplitARecord)
{
    // Each control character becomes one blank, so the CR LF pair leaves two: the name must come
    // out as "JOSE DA  SILVA FILHO".
    contas().exec("UPDATE Usuario SET nome = ?, compl_imo = ?", {QString("JOSE\nDA\r\nSILVA\rFILHO"), QString("AP\n2")});
    contas().exec("UPDATE logradouro SET nome_logradouro = ? WHERE cod_logradouro = 1", {QString("DAS\r\nACACIAS")});
    contas().exec("UPDATE bairro SET nome_bairro = ?", {QString("CEN\rTRO")});
    req().exec("UPDATE Requerimento SET nome_requerente = ?", {QString("MARIA\n\nLUZ")});
    contas().exec("UPDATE Cedente SET Instrucoes_pagto = ?", {QString("UM\nDOIS\r\nTRES\rQUATRO")});
    struct Escritor {
        const char *nome;
        std::function<bool(int &, QString &)> gera;
        int largura, registros;
    };
    const Escritor escritores[] = {
        {"240", [&](int &n, QString &a) { return gera(0, n, a); }, 240, 8},
        {"756",
         [&](int &n, QString &a) {
             // A bank-756 account: the 104 account's numbers do not fit its segment P.
             contas().exec("UPDATE Cedente SET Cod_Banco = 756, Carteira = '1'");
             // The result is held so that the account can go back to bank 104 before returning;
             // the CNAB 400 case that follows uses it.
             const bool ok = rb::GeraRemessa_CNAB240_756(pasta.path(), 0, n, a, "", false, opcoes());
             contas().exec("UPDATE Cedente SET Cod_Banco = 104, Carteira = '17'");
             return ok;
         },
         240, 12},
        {"400", [&](int &n, QString &a) { return rb::GeraRemessa_CNAB400(pasta.path(), 0, n, a, "", false, opcoes()); }, 400, 4},
    };
    for (const Escritor &e : escritores) {
        SCOPED_TRACE(e.nome);
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
        int numArq = 0;
        QString nome;
        ASSERT_TRUE(e.gera(numArq, nome));
        const QByteArray a = arquivo(nome);
        const auto recs = registros(a);
        ASSERT_EQ(recs.size(), e.registros);
        // One LF and one CR for each record: a break left inside a text would raise either count.
        EXPECT_EQ(a.count('\n'), e.registros);
        EXPECT_EQ(a.count('\r'), e.registros);
        for (const QByteArray &r : recs) {
            EXPECT_EQ(r.size(), e.largura);
            // The cast matters where char is signed: an accented Latin-1 letter would be negative
            // and be taken for a control character.
            EXPECT_FALSE(std::any_of(r.begin(), r.end(), [](char c) { return uchar(c) < 0x20; })) << r.toStdString();
        }
        EXPECT_TRUE(a.contains("JOSE DA  SILVA FILHO")) << a.toStdString();
        if (QString(e.nome) == "756") {
            // Fourth record of the first slip. In the instructions a break is a separator, not a
            // blank: each line fills its own 40 characters, and CR LF counts as one break, or an
            // empty line would stand after DOIS.
            const QByteArray segS = recs[5];
            ASSERT_EQ(segS.mid(13, 1), "S");
            EXPECT_EQ(segS.mid(18, 160), QByteArray("UM").leftJustified(40) + QByteArray("DOIS").leftJustified(40) +
                                             QByteArray("TRES").leftJustified(40) + QByteArray("QUATRO").leftJustified(40));
        }
    }
}

// The records are filled in one buffer; each field must come out as the
// shared fixed-width writer gives it, odd values included.
TEST(RegistroRemessa, FillsEachFieldAsTheFixedWidthWriterDoes)
{
    struct Caso {
        rq::fixo::Tipo tipo;
        int largura;
        QString valor;
        bool inteiro = false; // given as a number
    };
    using rq::fixo::Tipo;
    const QVector<Caso> casos = {
        {Tipo::Numero, 5, "123"},
        {Tipo::Numero, 5, " 12 \t"},
        {Tipo::Numero, 4, ""},
        {Tipo::Numero, 4, QString::fromUtf8("\u00a07")},
        {Tipo::Numero, 4, QString::fromUtf8("1€")},
        {Tipo::Numero, 6, "0", true},
        {Tipo::Numero, 6, "42", true},
        {Tipo::Texto, 6, "abc"},
        {Tipo::Texto, 6, ""},
        {Tipo::Texto, 6, "longer than six"},
        {Tipo::Texto, 6, QString::fromUtf8("ação  ")},
        {Tipo::Texto, 6, QString::fromUtf8("€uro Ω")},
        {Tipo::Texto, 6, QString::fromUtf8("a😀b😀cde")},
        {Tipo::Texto, 4, "\t x "},
    };
    rq::fixo::Layout layout;
    QStringList valores;
    int posicao = 1;
    for (const Caso &c : casos) {
        // Fields are laid end to end from position 1, so after the loop posicao is one past the
        // last and the record's width is posicao - 1.
        layout.append({posicao, c.largura, c.tipo});
        valores << c.valor;
        posicao += c.largura;
    }
    rb::Registro r(posicao - 1);
    for (int i = 0; i < casos.size(); ++i) {
        const Caso &c = casos[i];
        // Chooses the overload: the same field can be filled from an integer or from digits given
        // as text, and both must match the shared writer.
        if (c.inteiro)
            r.num(layout[i].posicao, c.largura, c.valor.toLongLong());
        else if (c.tipo == Tipo::Numero)
            r.num(layout[i].posicao, c.largura, c.valor);
        else
            r.txt(layout[i].posicao, c.largura, c.valor);
    }
    // A control character (the tab) is a blank in a remittance record.
    for (QString &v : valores)
        v.replace('\t', ' ');
    // Compares the whole record at once, so a field that spilled into its neighbour would show as
    // well.
    EXPECT_EQ(r.texto(), rq::fixo::escreve(layout, valores));
}
