// The shared pieces of receiving a collector batch's return: the batch lines
// read back by position, the counters, the file names and the marker.

#include "baixa_teste.h"
#include "orders/returns/recepcao_retorno.h"
#include "harness/textos.h"

#include <QDir>
#include <QTemporaryDir>

using namespace rqtest;

namespace {

// Exercises the helpers used around the reception of a batch, from the list of open batches to the
// files left in a folder. lote and equipe insert the rows that LotesAbertos and ContadoresDoLote
// work on; the lines made from those batches are then parsed back to their number and team. The
// last test needs no rows: it names the return file, sets an older copy aside and rewrites the
// marker in a temporary directory.
class RecepcaoRetorno : public BaixaTeste {
public:
    // Adds a batch with its counters at zero and one order numbered like the batch. The team code
    // goes into num_coletor.
    void lote(int numarq, const char *mes, int equipe, int situacao, int qtde = 40)
    {
        insere(req(), "Os_coletor", {{"numarq", numarq}, {"dataprocarq", mes}, {"situacao", situacao},
                                     {"os_qtde", qtde}, {"num_coletor", equipe}, {"os_exec", 0},
                                     {"os_indeferida", 0}, {"os_emexec", 0}});
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", mes}, {"num_os", numarq}, {"ano_os", 2024},
                                        {"situacao", 0}, {"tipo", 0}});
    }
    void equipe(int cod, const char *desc)
    {
        insere(req(), "EQUIPE", {{"cod_equipe", cod}, {"cod_membro", 1}, {"cod_membro_exec", 1}, {"descricao", desc},
                                 {"situacao", "A"}});
    }
};

TEST_F(RecepcaoRetorno, OpenBatchesAreListedAndReadBackByPosition)
{
    equipe(5, "EQUIPE NORTE ");
    lote(12, "202407", 5, 0);
    lote(13, "202407", 5, 3, 7);
    lote(14, "202407", 5, 1); // received: not listed
    // Starts at -1 so that the 0 checked below proves the call wrote to it.
    qint32 falta = -1;
    const QVector<rq::retorno::LoteAberto> lotes = rq::retorno::LotesAbertos(req(), &falta);
    EXPECT_EQ(falta, 0);
    ASSERT_EQ(lotes.size(), 2);
    const QString linha = rq::retorno::LinhaLoteArquivo(lotes[0]);
    // The team name and its padding fill 79 characters, here 12 + 67, which puts the six-digit
    // team code at offset 129. EquipeDaLinha depends on that position, so changing the layout
    // means changing both.
    EXPECT_EQ(linha, "ARQ: 012  PROC: 07/2024  QTDE: 040  EQUIPE: 005 - EQUIPE NORTE" + QString(67, ' ') + "000005");
    EXPECT_EQ(rq::retorno::LoteDaLinha(linha), "012");
    EXPECT_EQ(rq::retorno::EquipeDaLinha(linha), "000005");
    // The team's own list leaves the team out, but the batch number keeps its place, so
    // LoteDaLinha reads both kinds of line.
    EXPECT_EQ(rq::retorno::LinhaLoteEquipe(lotes[1]), "ARQ: 013  PROC: 07/2024  QTDE: 007  ");
    EXPECT_EQ(rq::retorno::LoteDaLinha(rq::retorno::LinhaLoteEquipe(lotes[1])), "013");

    // A batch whose team is missing stops the list there.
    lote(15, "202407", 9, 0);
    // Team 5 exists, yet this batch is not listed either, because it comes after batch 15. The
    // count stays at 2 and falta names the missing team 9.
    lote(16, "202407", 5, 0);
    EXPECT_EQ(rq::retorno::LotesAbertos(req(), &falta).size(), 2);
    EXPECT_EQ(falta, 9);
}

TEST_F(RecepcaoRetorno, TheCountersShowTheOrdersNotYetReceived)
{
    lote(12, "202407", 5, 0);
    req().exec("UPDATE Os_coletor SET os_exec = 30, os_indeferida = 5, os_emexec = 2");
    const rq::retorno::ContadoresLote k =
        rq::retorno::ContadoresDoLote(req().query("SELECT * FROM Os_coletor WHERE numarq = 12").value(0));
    EXPECT_EQ(k.executadas, 30);
    EXPECT_EQ(k.canceladas, 5);
    EXPECT_EQ(k.emExecucao, 2);
    // What is left of the 40 orders of the batch: 40 - 30 - 5 - 2 = 3.
    EXPECT_EQ(k.naoBaixadas, 3);
}

TEST_F(RecepcaoRetorno, TheReturnFileItsOlderCopyTheCommandAndTheMarkerAreNamedFromTheBatch)
{
    // The name takes the last two digits of the year, the month and the batch number in four
    // digits: 202407 and 12 give 24070012.
    const QString nome = rq::retorno::NomeArquivoRetorno("202407", 12);
    EXPECT_EQ(nome, "24070012.SOS");
    const QDateTime quando(QDate(2024, 7, 15), QTime(9, 5, 33));
    EXPECT_EQ(rq::retorno::NomeCopiaAntiga(nome, quando), "24070012_150724_09h05m33s.SOS");
    EXPECT_EQ(rq::retorno::ArgumentosRecepcao(nome, 5, true), (QStringList{"I", "24070012.SOS", "5", "L"}));
    EXPECT_EQ(rq::retorno::ArgumentosRecepcao(nome, 5, false).last(), "O");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no earlier file there is nothing to set aside, and the result is false.
    EXPECT_FALSE(rq::retorno::GuardaCopiaAntiga(dir.path(), nome, quando));
    QFile f(QDir(dir.path()).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(rq::retorno::GuardaCopiaAntiga(dir.path(), nome, quando));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("24070012_150724_09h05m33s.SOS")));
    // The old file is renamed, not duplicated, so its name is free for the next return.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(nome)));

    // The marker is rewritten only when it exists: OS_24075.txt for team 5.
    const QString marcador = QDir(dir.path()).filePath("OS_24075.txt");
    rq::retorno::AtualizaSituacaoArqPalm(dir.path(), "5", nome);
    EXPECT_FALSE(QFile::exists(marcador));
    QFile m(marcador);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("ARQUIVO de OS ENVIADO\r\n");
    // Closed before the call so that the text is on disk when the function opens the marker
    // itself.
    m.close();
    rq::retorno::AtualizaSituacaoArqPalm(dir.path(), "5", nome);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    // Compared byte for byte: the old text must be gone completely and the line must still end in
    // CR LF.
    EXPECT_EQ(m.readAll(), QByteArray("ARQUIVO DE OS RECEBIDO\r\n"));
}

} // namespace
