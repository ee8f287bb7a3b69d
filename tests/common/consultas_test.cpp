/*
 * Checks the lookup and write routines that serve requests, connections, work orders, meters,
 * ramal materials and map positions. A test plants rows through its fixture's helpers on req() or
 * contas(), calls a routine, and compares the returned text, number or flag, or the rows left
 * behind. Where a routine may ask the user something, a caixa::Roteiro supplies the answers and
 * records the boxes shown. The concurrency tests open further connections in threads and check
 * that numbers and codes drawn at the same moment neither collide nor fail.
 */
#include "common/caixa.h"
#include "common/consultas.h"
#include "common/consultas_os.h"
#include "common/convenio.h"
#include "common/regras.h"
#include "regras_test.h"

#include <QThread>
#include <atomic>
#include <set>
#include <thread>

using namespace rq;
using namespace rqtest;

namespace {
// Amounts are written as text, so a value such as "1043.4783" reaches the type without passing
// through a floating-point literal.
db::Dinheiro D(const char *t) { return db::Dinheiro::deTexto(t); }
}

class Consultas : public RegrasTeste {
protected:
    // The reference month is fixed at 202403, so within a test the number alone tells two requests
    // apart, and a lookup has to pass that same month to find them.
    void requerimento(qint32 num, int tipo, qint32 cod, const QString &nome)
    {
        insere(req(), "Requerimento",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", "202403"}, {"tipo_requerimento", tipo},
                {"Cod_ligacao", cod}, {"nome_requerente", nome}, {"Situacao", 0}});
    }
};

TEST_F(Consultas, RequesterDataFromTheConnectionWhenTheTypeAsksForIt)
{
    // Types 1 and 2 differ only in this flag. Requests 1 and 4 both name connection 10, so the
    // refusal of request 4 can come only from its type.
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 1}, {"conta_dados_ligacao", "S"}});
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 2}, {"conta_dados_ligacao", "N"}});
    // The padded name must come back trimmed, and a document that is empty or only blanks must
    // come back as "-".
    usuario(10, {{"Nome", " MARIA SOUZA "}, {"doc_rg", "123"}, {"doc_cic", ""}, {"doc_cnpj", " "}});
    requerimento(1, 1, 10, "JOAO");
    // Connection 11 is never registered, so the lookup still succeeds but falls back to the
    // requester's own name, trimmed, with "-" where the document would be.
    requerimento(2, 1, 11, " JOAO REQUERENTE ");
    requerimento(3, 1, 0, "SEM LIGACAO");
    requerimento(4, 2, 10, "OUTRO TIPO");

    DadosRequerente d = Limpa_DadosRequerente();
    d.NumRequerimento = 1;
    // The trailing blank is deliberate: a padded reference month must still find the request.
    d.DataRef = "202403 ";
    ASSERT_TRUE(Busca_DadosRequerente(d));
    EXPECT_EQ(d.CodLigacao, 10);
    EXPECT_EQ(d.Nome, "MARIA SOUZA");
    EXPECT_EQ(d.RG, "123");
    EXPECT_EQ(d.CPF, "-");
    EXPECT_EQ(d.CNPJ, "-");

    d = Limpa_DadosRequerente();
    d.NumRequerimento = 2;
    d.DataRef = "202403";
    ASSERT_TRUE(Busca_DadosRequerente(d)); // connection not registered
    EXPECT_EQ(d.Nome, "JOAO REQUERENTE");
    EXPECT_EQ(d.RG, "-");

    // Three ways to be refused: request 3 has connection code 0, request 4 is of the type that
    // does not ask for connection data, and request 5 does not exist. The struct is cleared before
    // the call, so an empty name shows that a refused lookup leaves no partial data behind.
    for (int n : {3, 4, 5}) {
        d = Limpa_DadosRequerente();
        d.NumRequerimento = n;
        d.DataRef = "202403";
        EXPECT_FALSE(Busca_DadosRequerente(d)) << n;
        EXPECT_EQ(d.Nome, "") << n;
    }
}

TEST_F(Consultas, ChargeDescriptionByKind)
{
    // The kind letter selects the wording, agua and esgoto are percentages, and fixo is an amount
    // of money, except for kinds D and P, where it is printed as a volume: 10.5 becomes "10,5M3".
    struct Caso {
        int indice;
        const char *tipo, *agua, *esgoto, *fixo;
        QString esperado;
    };
    // Zero parts are left out: kind L with three zeros ends at the complement, while 10, 20.5 and
    // 3 print all three parts. The row with index 95 prints its total percentage even at 0,00%. An
    // unknown letter such as X prints neither a kind nor values, although its rates are not zero.
    // The index is padded to two digits, so 3 shows as 03.
    const Caso casos[] = {
        {3, "E", "0", "0", "12.5", "LIGACAO (ID:03): POR ECON. -  COMPL VR: 12,50"},
        {95, "M", "0", "0", "0", "LIGACAO (ID:95): POR M3 CONSUMIDO -  COMPLSOBRE TOTAL CONTA: 0,00%"},
        {5, "L", "0", "0", "0", "LIGACAO (ID:05): POR LIG. -  COMPL"},
        {5, "L", "10", "20.5", "3", "LIGACAO (ID:05): POR LIG. -  COMPL VR: 3,00 SOBRE AGU: 10,00% SOBRE ESG: 20,50%"},
        {7, "C", "0", "0", "1", "LIGACAO (ID:07): POR ECON. + CATEG RES - COMPL VR: 1,00"},
        {7, "D", "50", "0", "10.5", QString::fromUtf8("LIGACAO (ID:07): POR M3 PRÉ-DEF -  COMPL10,5M3, SOBRE AGU")},
        {7, "P", "0", "1", "2", QString::fromUtf8("LIGACAO (ID:07):  COMPL2M3, SOBRE ESG (CRÉDITO)")},
        {7, "X", "10", "0", "2", "LIGACAO (ID:07):  COMPL"},
    };
    // The name goes in with blanks on both sides and must come out trimmed. The category "RES" is
    // passed for all rows but may appear only in the text of kind C.
    for (const Caso &c : casos)
        EXPECT_EQ(Monta_DescricaoCobranca(1, c.indice, " LIGACAO ", c.tipo, D(c.agua), D(c.esgoto), D(c.fixo), "RES", "COMPL"),
                  c.esperado)
            << c.tipo << c.indice;
}

TEST_F(Consultas, RegistrationNumbersUpToFive)
{
    // Seven rows against a limit of five: the text must stop at I5 and end with "etc..." to show
    // that more exist.
    for (int i = 1; i <= 7; ++i)
        insere(contas(), "DADOSADICIONAISUSUARIO06", {{"Cod_ligacao", 4}, {"InscricaoCad", QString("I%1").arg(i)}});
    insere(req(), "PEDIDO_LIGACAODADOSADIC06",
           {{"num_requerimento", 8}, {"data_ref_requerimento", "202403"}, {"InscricaoCad", "A1"}});
    QString t;
    // A first argument of 0 searches by connection, here 4; with 1 the search goes by request
    // number and reference month, and the connection is ignored.
    Busca_InscricaoCad(0, 4, 0, "", t);
    EXPECT_EQ(t, "I1, I2, I3, I4, I5, etc...");
    // The text is both input and output. Existing text is kept and the number is joined to it with
    // a comma, whereas the blank text further down counts as empty and gets no comma.
    t = "Inscr.: ";
    Busca_InscricaoCad(1, 0, 8, "202403", t);
    EXPECT_EQ(t, "Inscr.: , A1");
    t = "  ";
    Busca_InscricaoCad(1, 0, 8, "202403", t);
    EXPECT_EQ(t, "A1");
    // When no number is found, the earlier text is replaced by " - " instead of being kept.
    t = "x";
    Busca_InscricaoCad(0, 5, 0, "", t);
    EXPECT_EQ(t, " - ");
}

TEST_F(Consultas, SmallRegisterLookUps)
{
    usuario(1, {{"doc_cic", "98765432100"}});
    EXPECT_EQ(Busca_DocCIC(1), "98765432100");
    // Code 0 and an unregistered connection both give an empty text, so a caller cannot tell them
    // apart from the result.
    EXPECT_EQ(Busca_DocCIC(0), "");
    EXPECT_EQ(Busca_DocCIC(2), "");
    insere(contas(), "CadmultaJuros", {{"CodMultaJuros", 3}, {"Tipo", 0}});
    // The same code is asked for under both names: a row with Tipo 0 answers to "MULTA" and not to
    // "JUROS".
    EXPECT_TRUE(Busca_MultaJuros(3, "MULTA"));
    EXPECT_FALSE(Busca_MultaJuros(3, "JUROS"));
    // The mask is taken from the row with agency 0. Bank 2 has only a row for agency 15, so its 7
    // is not used and the lookup falls back to 14.
    insere(contas(), "Banco", {{"cod_banco", 1}, {"cod_agencia", 0}, {"Mascara_ContaCorrente", 9}});
    insere(contas(), "Banco", {{"cod_banco", 2}, {"cod_agencia", 15}, {"Mascara_ContaCorrente", 7}});
    EXPECT_EQ(Busca_MascaraConta(1), 9);
    EXPECT_EQ(Busca_MascaraConta(2), 14);
    EXPECT_FALSE(Existe_TipoVistoria());
    // Neither blanks nor "00S" makes a type count as issuing an inspection; the answer turns true
    // only once the row with "02" is there.
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 1}, {"emite_vistoria", "  "}});
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 2}, {"emite_vistoria", "00S"}});
    EXPECT_FALSE(Existe_TipoVistoria());
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 3}, {"emite_vistoria", "02"}});
    EXPECT_TRUE(Existe_TipoVistoria());
    // Connection 50 is found as a macro because it stands in the macro column. Connection 51
    // appears only as a member under it and must not be taken for one.
    insere(contas(), "Usuario_macro", {{"Cod_ligacao_macro", 50}, {"Cod_ligacao", 0}});
    insere(contas(), "Usuario_macro", {{"Cod_ligacao_macro", 50}, {"Cod_ligacao", 51}});
    EXPECT_TRUE(Busca_UsuarioMacro(50));
    EXPECT_FALSE(Busca_UsuarioMacro(51));
}

// ---- work orders, meters, materials and map ----

class ConsultasOS : public RegrasTeste {
protected:
    // Only the key columns are fixed here; the extra fields are appended, so a test spells out
    // just the columns its lookup depends on.
    void os(qint32 num, int ano, const Campos &mais = {})
    {
        Campos c{{"num_os", num}, {"ano_os", ano}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "OS", c);
    }
};

TEST_F(ConsultasOS, RefusedInspectionsLatestFirstAfterThePrintedText)
{
    // The orders share request 5 of 202403, so what separates them is number, nature, end date and
    // situation.
    auto vistoria = [&](qint32 num, const char *natureza, const QDateTime &fim, const char *sit, const char *obs) {
        os(num, 2024, {{"num_requerimento", 5}, {"data_ref_requerimento", "202403"}, {"situacao", sit},
                       {"natureza", natureza}, {"data_os_termino", fim}, {"observacao", obs}});
    };
    // Seen from order 8, only orders 1 and 2 qualify: 3 is not in situation 4, 4 is not an
    // inspection by its nature, and 9 comes after 8. Order 2 ended later than order 1 and is
    // therefore printed first.
    vistoria(1, "VISTORIA DE LIGACAO NOVA", dia(2, 3, 2024), "4", "SEM CAIXA");
    vistoria(2, "VISTORIA DE LIGACAO NOVA", dia(9, 3, 2024), "4", "SEM PADRAO");
    vistoria(3, "VISTORIA DE LIGACAO NOVA", dia(9, 3, 2024), "3", "APROVADA");
    vistoria(4, "LIGACAO DE AGUA", dia(9, 3, 2024), "4", "X");
    vistoria(9, "VISTORIA FINAL", dia(20, 3, 2024), "4", "DEPOIS");
    // The nature is cut to its first 14 characters, so "VISTORIA DE LIGACAO NOVA" shows as
    // "VISTORIA DE LI".
    const QString esperado = "VISTORIA DE LI INDEFERIDA EM 09/03/2024 (SEM PADRAO) | VISTORIA DE LI INDEFERIDA EM 02/03/2024 (SEM CAIXA)";
    EXPECT_EQ(Busca_UltimaVistoria(8, 2024, 5, "202403", QString::fromUtf8("* Possui débito")),
              QString::fromUtf8("* Possui débito | ") + esperado);
    // A blank printed text is dropped together with its separator, leaving just the inspections.
    EXPECT_EQ(Busca_UltimaVistoria(8, 2024, 5, "202403", "  "), esperado);
    // No order comes before number 1, and the order itself does not count. With nothing to report
    // the result is empty, and the printed text is not returned either.
    EXPECT_EQ(Busca_UltimaVistoria(1, 2024, 5, "202403", "texto"), "");
}

TEST_F(ConsultasOS, CutTypeTeamAndRequestMeter)
{
    usuario(7, {{"situacao", "D"}});
    usuario(8, {{"situacao", "N"}});
    insere(contas(), "tipo_corte", {{"cod_tipocorte", 2}, {"descricao", "CORTE NO RAMAL"}});
    insere(contas(), "tipo_corte", {{"cod_tipocorte", 3}, {"descricao", "CORTE NO CAVALETE"}});
    // Connection 7 has two dated cuts, and the one of 1 March wins over that of 1 February. Order
    // 4 has no execution date and must not displace them. Connection 8 has a dated cut too but is
    // in situation "N", so no cut is reported for it.
    os(1, 2024, {{"num_requerimento", 0}, {"situacao", "3"}, {"tipo_corte", 2}, {"Cod_Ligacao", 7}, {"data_os_executado", dia(1, 2, 2024)}});
    os(2, 2024, {{"num_requerimento", 0}, {"situacao", "3"}, {"tipo_corte", 3}, {"Cod_Ligacao", 7}, {"data_os_executado", dia(1, 3, 2024)}});
    os(3, 2024, {{"num_requerimento", 0}, {"situacao", "3"}, {"tipo_corte", 3}, {"Cod_Ligacao", 8}, {"data_os_executado", dia(1, 3, 2024)}});
    os(4, 2024, {{"num_requerimento", 0}, {"situacao", "3"}, {"tipo_corte", 2}, {"Cod_Ligacao", 7}}); // undated
    EXPECT_EQ(Busca_UltimoCorte(7), "TIPO DE CORTE: CORTE NO CAVALETE");
    EXPECT_EQ(Busca_UltimoCorte(8), "");

    // The team has two member rows under one code; its name must still appear once in the result.
    for (int membro : {1, 2})
        insere(req(), "equipe", {{"cod_equipe", 4}, {"cod_membro", membro}, {"cod_membro_exec", 1}, {"descricao", "EQUIPE NORTE"}, {"situacao", "A"}});
    // Both schedules point to the same team, so the empty answer for order 2 is due to its
    // situation "C" alone.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 1}, {"ano_os", 2024}, {"cod_equipe", 4}, {"situacao", "B"}});
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 2}, {"ano_os", 2024}, {"cod_equipe", 4}, {"situacao", "C"}});
    EXPECT_EQ(Busca_EquipeOS(1, 2024), "Equipe: EQUIPE NORTE");
    EXPECT_EQ(Busca_EquipeOS(2, 2024), "");

    insere(req(), "PEDIDO_LIGACAO", {{"num_requerimento", 6}, {"data_ref_requerimento", "202403"}, {"hidrometro", "A21X000123"}});
    EXPECT_EQ(Busca_HidrometroPedido(6, "202403"), "A21X000123");
    // The reference month is part of the key: the same request number in another month finds
    // nothing.
    EXPECT_EQ(Busca_HidrometroPedido(6, "202404"), "");
}

TEST_F(ConsultasOS, NextWorkOrderNumberSkipsNumbersInUse)
{
    os(57, 2024);
    os(12, 2024);
    os(90, 2023);
    // The highest number in 2024 is 57, above the counter 10, so the result is 57 + 1 = 58. Order
    // 90 belongs to 2023 and has no influence.
    EXPECT_EQ(Busca_UltimoNumOS(10, 2024), 58);
    // A counter at the highest is kept: the caller issues the number after it.
    EXPECT_EQ(Busca_UltimoNumOS(57, 2024), 57);
    // A counter already past the highest, 60 against 57, comes back unchanged, as does 10 for
    // 2025, a year without orders.
    EXPECT_EQ(Busca_UltimoNumOS(60, 2024), 60);
    EXPECT_EQ(Busca_UltimoNumOS(10, 2025), 10);
}

TEST_F(ConsultasOS, TwoWorkstationsDrawingAtOnceNeverShareANumber)
{
    os(57, 2024);
    // The other thread writes its number here, and it is compared only after the join, in the main
    // thread.
    std::atomic<qint32> outro{0};
    std::atomic<bool> comecou{false};
    {
        db::Transaction t(req());
        const qint32 meu = Busca_UltimoNumOS(10, 2024);
        // This assertion returns from the test when it fails, so it has to come before the thread
        // starts: destroying a std::thread that is still joinable ends the process.
        ASSERT_EQ(meu, 58);
        insere(req(), "OS", {{"num_os", meu}, {"ano_os", 2024}});
        // The other workstation draws while this transaction is still open.
        std::thread estacao([&] {
            auto c = outraConexao("REQUERIM", "CONTAS");
            // Raised before the transaction is opened, because opening it or drawing may wait for
            // the main thread, and the main thread does not commit until it sees this flag.
            comecou = true;
            db::Transaction t2(*c);
            // The last argument makes the routine draw on this thread's own connection, inside the
            // transaction just opened on it.
            const qint32 n = Busca_UltimoNumOS(11, 2024, c.get());
            c->exec("INSERT INTO OS (num_os, ano_os) VALUES (?, ?)", {n, 2024});
            t2.commit();
            outro = n;
        });
        while (!comecou)
            QThread::msleep(5);
        // Gives the other workstation time to reach its draw while 58 is inserted but not yet
        // committed.
        QThread::msleep(300);
        // The commit must come before the join: the other thread may be waiting for this
        // transaction to end.
        t.commit();
        estacao.join();
    }
    // The second draw starts from counter 11 and must see the committed 58, giving 59. Had it read
    // before the commit, it would have returned 58 again.
    EXPECT_EQ(outro.load(), 59);
}

// Several workstations at once, each on its own connection: `trabalho`
// runs `vezes` times on each after all have opened.
template <class F>
void estacoesAoMesmoTempo(const db::Params &params, int estacoes, F trabalho)
{
    // Serves as a starting line: a thread adds itself once its connections are open and then spins
    // until the count reaches the number of stations.
    std::atomic<int> prontas{0};
    std::vector<std::thread> threads;
    for (int e = 0; e < estacoes; ++e)
        threads.emplace_back([&, e] {
            // A copy for each thread, since the tag differs by station: station 0 becomes
            // ESTACAO10, station 1 ESTACAO11.
            db::Params p = params;
            p.applicationTag = QString("ESTACAO%1").arg(e + 10);
            // With many stations queueing for the same lock, a long wait is expected; the high
            // limit keeps waiting in turn from being counted as a failure.
            p.lockTimeoutMs = 30000;
            // One connection is opened from each side, with the database names swapped, so the
            // work can use whichever one its routine expects.
            db::Connection c(p, "REQUERIM", "CONTAS");
            db::Connection cc(p, "CONTAS", "REQUERIM");
            c.open();
            cc.open();
            // What is measured is the locking, not the disk.
            for (db::Connection *x : {&c, &cc})
                x->exec(x->backend() == db::Backend::SQLite ? "PRAGMA synchronous = OFF" : "SET synchronous_commit = off");
            ++prontas;
            while (prontas < estacoes)
                QThread::yieldCurrentThread();
            trabalho(e, c, cc);
        });
    // The threads hold references to the counter, the parameters and the work itself, so this
    // function must not return before they have finished.
    for (std::thread &t : threads)
        t.join();
}

TEST_F(ConsultasOS, EightWorkstationsDrawingTwoHundredNumbersEachNeverCollide)
{
    const int estacoes = 8, vezes = 200;
    os(5, 2024);
    std::atomic<int> falhas{0};
    estacoesAoMesmoTempo(params, estacoes, [&](int, db::Connection &c, db::Connection &) {
        for (int i = 0; i < vezes; ++i) {
            // Exceptions are counted instead of left to escape, since one leaving a thread's
            // function would end the whole test program.
            try {
                // The counter is read before anything is held, as a window
                // shows it; the number after what the routine gives must
                // still be free.
                const qint32 proposto = c.scalar("SELECT MAX(Num_os) FROM UltNum_OrdemServico", {}, 0).toInt();
                db::Transaction t(c);
                // The routine gives the number before the one to issue. If the proposed counter is
                // 25 and the highest is 25, it returns 25 and 26 is issued; if the counter read
                // was 20, it returns 26 and 27 is issued, leaving 26 unused.
                const qint32 n = Busca_UltimoNumOS(proposto, 2024, &c) + 1;
                c.exec("INSERT INTO OS (num_os, ano_os) VALUES (?, ?)", {n, 2024});
                // The counter moves in the same transaction as the order, so neither is visible to
                // the others without the other.
                c.exec("UPDATE UltNum_OrdemServico SET Num_os = ? WHERE indice = 1", {n});
                t.commit();
            } catch (const std::exception &) {
                ++falhas;
            }
        }
    });
    EXPECT_EQ(falhas.load(), 0);
    // Order 5 plus 8 x 200 draws makes 1601 rows. A lost or refused draw would show here as well
    // as in the failure count.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS WHERE ano_os = 2024"), 1 + estacoes * vezes);
    // The key on number and year refused none of them. A counter read while
    // another drew lags behind the highest, and that draw skips one number.
    EXPECT_GE(conta_req("SELECT MAX(num_os) FROM OS WHERE ano_os = 2024"), 6 + estacoes * vezes);
}

TEST_F(ConsultasOS, WorkstationsAddingTheSameMaterialAtOnceGetOneCode)
{
    const int estacoes = 6, materiais = 15;
    insere(contas(), "MATERIALREDERAMAL", {{"codigo", 40}, {"Tipo", 4}, {"Descricao", "FERRO"}});
    // The outer vector has its full size before the threads start, and a thread appends only to
    // its own entry, so no lock is needed.
    std::vector<std::vector<qint32>> codigos(estacoes);
    std::atomic<int> falhas{0};
    std::atomic<int> chegaram{0};
    estacoesAoMesmoTempo(params, estacoes, [&](int e, db::Connection &, db::Connection &cc) {
        for (int m = 0; m < materiais; ++m) {
            // Every workstation asks for material m at the same moment.
            ++chegaram;
            // The count is never reset: round 0 waits for 6 arrivals, round 1 for 12, and so on.
            // An early arrival for the next round therefore cannot hold back a station still
            // leaving the previous one.
            while (chegaram < estacoes * (m + 1))
                QThread::yieldCurrentThread();
            // The arrival is counted outside this block, so a station whose lookup fails still
            // turns up for the following rounds and does not leave the others spinning.
            try {
                codigos[e].push_back(Busca_CodMaterialRamal(4, QString("tubo %1").arg(m), "x", &cc).codigo);
            } catch (const std::exception &) {
                ++falhas;
            }
        }
    });
    EXPECT_EQ(falhas.load(), 0);
    for (int m = 0; m < materiais; ++m) {
        std::set<qint32> deM;
        // A station that failed has fewer codes, so the size is checked before indexing.
        for (int e = 0; e < estacoes; ++e)
            if (m < int(codigos[e].size()))
                deM.insert(codigos[e][m]);
        EXPECT_EQ(deM.size(), 1u) << m;
    }
    // The seeded row plus 15 materials: six requests for the same description must leave one row,
    // not six.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MATERIALREDERAMAL"), 1 + materiais);
}

// Each writing routine inside a transaction opened on either connection:
// its row goes with that transaction, and nothing waits or is refused.
TEST_F(ConsultasOS, WritingRoutinesJoinTheCallersTransactionOnEitherConnection)
{
    insere(contas(), "MATERIALREDERAMAL", {{"codigo", 40}, {"Tipo", 4}, {"Descricao", "FERRO"}});
    // Counts the four tables in a fixed order; the comparison at the end of a run relies on that
    // order.
    auto linhas = [&] {
        return QList<int>{conta_req("SELECT COUNT(*) FROM OS_ADICIONAL09"), conta_req("SELECT COUNT(*) FROM LogTransfDados"),
                          conta("SELECT COUNT(*) FROM tbHistoricoHD"), conta("SELECT COUNT(*) FROM MATERIALREDERAMAL")};
    };
    int os = 0;
    for (db::Connection *c : {&contas(), &req()})
        for (const bool confirma : {false, true}) {
            caixa::Roteiro r;
            // Should a box appear, it gets an answer instead of stopping the run, and the count of
            // boxes checked afterwards then reports it.
            r.responde(caixa::Cancel);
            const QList<int> antes = linhas();
            {
                // Without the commit, leaving this block rolls back, which is how the runs with
                // confirma false undo their rows.
                db::Transaction t(*c);
                ++os;
                Monta_DebitosOS(0, os, 2024, false);
                Grava_LogTransf(Monta_LogTransf(7, 15, "202403", os, 2024, 3));
                Grava_HistoricoHidrometro("A21X000123", "202403", "15", "7", QString::fromUtf8("HIDRÔMETRO INSTALADO"));
                // The texts 101 and 102 match no code, so a row is added with the next one. On the
                // first connection 41 is drawn and rolled back, then drawn again and kept; on the
                // second connection the same happens with 42.
                EXPECT_EQ(Busca_CodMaterialRamal(4, "", QString::number(100 + os)).codigo, 40 + os);
                if (confirma)
                    t.commit();
            }
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
            const int mais = confirma ? 1 : 0;
            EXPECT_EQ(linhas(), (QList<int>{antes[0] + mais, antes[1] + mais, antes[2] + mais, antes[3] + mais}))
                << c->ownDb().toStdString() << confirma;
            // A rollback frees the material code too, so the counter steps back to keep 40 + os
            // equal to the next code.
            if (!confirma)
                --os;
        }
}

TEST_F(ConsultasOS, MeterCheckAgainstTheConnectionAndTheRegister)
{
    usuario(1, {{"hidrometro", "A21X000123"}});
    insereHidrometro(contas(), "B11Y000001", {{"Diametro", "3/4"}});
    caixa::Roteiro r;
    QString diam = "1/2";
    // Lower case and a trailing blank must still match the connection's meter. It has no register
    // row, so the diameter passed in is left as it was.
    EXPECT_TRUE(Verifica_Hidrometro("a21x000123 ", diam, 1)); // the connection's own, not registered
    EXPECT_EQ(diam, "1/2");
    // This meter is not the connection's own but is in the register, and the register's diameter
    // replaces the caller's.
    EXPECT_TRUE(Verifica_Hidrometro("B11Y000001", diam, 1));
    EXPECT_EQ(diam, "3/4");
    EXPECT_EQ(r.quantas(), 0);
    // The answers are used in the order given: the first check is refused with No, and the same
    // check repeated then passes with Yes.
    r.responde(caixa::No).responde(caixa::Yes);
    EXPECT_FALSE(Verifica_Hidrometro("C00", diam, 0));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Hidrômetro não cadastrado!\rDeseja prosseguir?"));
    EXPECT_EQ(r.ultima().estilo, 36);
    EXPECT_TRUE(Verifica_Hidrometro("C00", diam, 0));
    EXPECT_TRUE(Existe_Hidrometro());
}

TEST_F(ConsultasOS, MeterDataGoesOnceIntoTheWorkTable)
{
    // Stored in lower case here and in upper case in the register, this meter must still be
    // matched. Connection 2 names a meter that has no register row.
    usuario(1, {{"hidrometro", "a21x000123"}});
    usuario(2, {{"hidrometro", "SEMREGISTRO"}});
    usuario(3, {{"hidrometro", "B11Y000001"}});
    insereHidrometro(contas(), "B11Y000001   "); // stored with trailing blanks
    insere(contas(), "tbModeloHD", {{"Cod_ModeloHD", 1}, {"descricao", "MULTIJATO"}});
    insereHidrometro(contas(), "A21X000123", {{"Cod_ModeloHD", 1}, {"Cod_SituacaoHD", 0}});
    // Called twice on purpose: the second call must not add another row for connection 1.
    Busca_DadosHidrometro(1);
    Busca_DadosHidrometro(1);
    Busca_DadosHidrometro(2);
    Busca_DadosHidrometro(3);
    const db::Rows r = contas().query("SELECT * FROM Temporario3 ORDER BY valor06");
    // Four calls leave two rows, as the repeat and the unregistered meter add none. The assertion
    // stops the test before the rows are indexed.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].integer("valor06"), 3);
    EXPECT_EQ(r[0].text("indice"), "1");
    EXPECT_EQ(r[0].text("campo01"), "MULTIJATO");
    // Situation code 0 and the installation type that was never given come out as fixed
    // "undefined" texts instead of blanks.
    EXPECT_EQ(r[0].text("campo02"), QString::fromUtf8("SEM SITUAÇÃO DEFINIDA"));
    EXPECT_EQ(r[0].text("campo03"), QString::fromUtf8("SEM TP. INSTALAÇÃO DEFINIDO"));
    EXPECT_EQ(r[0].text("campo04"), "A21X000123");
    EXPECT_EQ(r[0].integer("valor06"), 1);
}

TEST_F(ConsultasOS, MeterHistoryRow)
{
    Grava_HistoricoHidrometro("A21X000123", "202403", "15", "7", QString::fromUtf8("HIDRÔMETRO INSTALADO"));
    const db::Rows r = contas().query("SELECT * FROM tbHistoricoHD");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("num_requerimento"), 15);
    EXPECT_EQ(r[0].integer("cod_ligacao"), 7);
    // The operator is not among the arguments; the routine adds it, along with the moment of
    // writing.
    EXPECT_EQ(r[0].text("operador"), "OPERADOR T");
    EXPECT_EQ(r[0].text("dsOperacao"), QString::fromUtf8("HIDRÔMETRO INSTALADO"));
    EXPECT_LE(qAbs(r[0].dateTime("dataOperacao").secsTo(QDateTime::currentDateTime())), 60);
    // Request and connection are passed as text but stored as integers, so a request number that
    // is not numeric has to raise an error.
    EXPECT_THROW(Grava_HistoricoHidrometro("A", "202403", "quinze", "7", "x"), db::Error);
}

TEST(Afericao, AccuracyTestByFlowBand)
{
    // The result text uses a decimal comma, which follows the default locale. That setting holds
    // for the whole process and is therefore put back at the end of the test.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Caso {
        const char *campoIni, *campoFim, *refIni, *refFim, *segundos;
        const char *vazao;
        bool normal;
        QString texto;
    };
    // The expected flow is 36000 divided by the seconds: 20 gives 1800 and 60 gives 600. The
    // percentage is the difference between the two volumes, adjusted by flow band: equal volumes
    // print -1,20 at 1800, and 11 against 10 prints 9,78 at 600 instead of 10,00. In the last row
    // 9.5 against 10 is exactly -5,00 and still normal.
    const Caso casos[] = {
        {"100", "110", "200", "210", "20", "1800", true, "NORMAL (-1,20 %)"},
        {"0", "10", "0", "10", "600", "60", true, "NORMAL (2,60 %)"},
        {"0", "10", "0", "10", "1043.4783", "34.5", true, "NORMAL (0,00 %)"}, // between two bands
        {"0", "11", "0", "10", "60", "600", false, "ANORMAL (9,78 %)"},
        {"0", "9.5", "0", "10", "1043.4783", "34.5", true, "NORMAL (-5,00 %)"}, // the limit is inside
    };
    for (const Caso &c : casos) {
        db::Dinheiro vazao;
        QString texto;
        EXPECT_EQ(Monta_TextoConsumo(D(c.campoIni), D(c.campoFim), D(c.refIni), D(c.refFim), D(c.segundos), vazao, texto),
                  c.normal)
            << c.segundos;
        EXPECT_EQ(vazao, D(c.vazao)) << c.segundos << " " << vazao.texto(4).toStdString();
        EXPECT_EQ(texto, c.texto) << c.segundos;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Afericao, ZeroTimeOrReferenceVolumeSaysSoInsteadOfDividing)
{
    // Both outputs start with other values, so the checks prove that the routine overwrites them
    // even when it cannot give a result.
    db::Dinheiro vazao = D("5");
    QString texto = "x";
    EXPECT_FALSE(Monta_TextoConsumo(D("0"), D("10"), D("0"), D("10"), D("0"), vazao, texto));
    EXPECT_TRUE(vazao.zero());
    EXPECT_EQ(texto, QString::fromUtf8("TEMPO DO ENSAIO NÃO INFORMADO"));
    // The reference readings are equal, so there is no volume to divide by. The flow depends only
    // on the time and is still given: 36000 / 20 = 1800.
    EXPECT_FALSE(Monta_TextoConsumo(D("0"), D("10"), D("7"), D("7"), D("20"), vazao, texto));
    EXPECT_EQ(vazao, D("1800"));
    EXPECT_EQ(texto, QString::fromUtf8("VOLUME DO HIDRÔMETRO PADRÃO ZERADO"));
}

TEST_F(ConsultasOS, MaterialCodeFoundOrAddedWithTheNextCode)
{
    // With no description and a blank code there is nothing to look for: code 0 comes back and no
    // row is added.
    EXPECT_EQ(Busca_CodMaterialRamal(4, "", "  ").codigo, 0);
    // An empty register starts at 1.
    MaterialRamal m = Busca_CodMaterialRamal(4, "pead 20mm", "1");
    EXPECT_EQ(m.codigo, 1);
    EXPECT_EQ(m.descricao, "PEAD 20MM");
    // Raises the highest code from 1 to 40, so the next new material must get 41 rather than 2.
    insere(contas(), "MATERIALREDERAMAL", {{"codigo", 40}, {"Tipo", 4}, {"Descricao", "FERRO"}});
    m = Busca_CodMaterialRamal(4, "", "40");
    EXPECT_EQ(m.codigo, 40);
    EXPECT_EQ(m.descricao, "FERRO");
    m = Busca_CodMaterialRamal(4, "", "77"); // unknown code: a new row with the next code
    EXPECT_EQ(m.codigo, 41);
    EXPECT_EQ(m.descricao, "");
    // The description is compared without regard to case, so this finds the first material and
    // adds nothing.
    EXPECT_EQ(Busca_CodMaterialRamal(4, "Pead 20MM", "x").codigo, 1);
    // Code 40 exists only in list 4, so list 6 gets a new row. Its code follows the highest of
    // both lists, 41, and is therefore 42.
    EXPECT_EQ(Busca_CodMaterialRamal(6, "", "40").codigo, 42); // other list
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MATERIALREDERAMAL"), 4);
}

TEST_F(ConsultasOS, TwoWorkstationsAddingMaterialsAtOnceGetTheirOwnCodes)
{
    insere(contas(), "MATERIALREDERAMAL", {{"codigo", 40}, {"Tipo", 4}, {"Descricao", "FERRO"}});
    std::atomic<bool> inseriu{false};
    // The other workstation has drawn 41 and not yet committed.
    std::thread estacao([&] {
        auto c = outraConexao("CONTAS", "REQUERIM");
        db::Transaction t(*c);
        c->exec("INSERT INTO MATERIALREDERAMAL (codigo, Tipo, Descricao) "
                "SELECT MAX(codigo) + 1, 4, 'PVC' FROM MATERIALREDERAMAL");
        // Raised only after the insert, so the main thread asks for its code while 41 is taken but
        // not committed.
        inseriu = true;
        QThread::msleep(300);
        t.commit();
    });
    while (!inseriu)
        QThread::msleep(5);
    MaterialRamal m;
    // An exception must not leave the test here: the thread is still joinable, and destroying it
    // in that state would end the process.
    try {
        m = Busca_CodMaterialRamal(4, "cobre", "x");
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    estacao.join();
    // The lookup has to wait for the other workstation's commit and then count from 41. Reading
    // earlier would have drawn 41 a second time.
    EXPECT_EQ(m.codigo, 42);
    EXPECT_EQ(m.descricao, "COBRE");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MATERIALREDERAMAL"), 3);
}

TEST_F(ConsultasOS, MapPositionChecks)
{
    // The zone is stored with a trailing blank here and a leading one in the route, to show that
    // padding does not affect the comparison.
    usuario(123, {{"Quadrante_zona", "A "}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3}, {"sub_quadra", ""},
                  {"lote", 4}, {"sub_lote", "B"}, {"sequencia", 5}});
    insere(contas(), "rota_leitura", {{"quadrante_zona", " A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3}});
    caixa::Roteiro r;
    // Only the sub-lot differs from the stored position, "C" against "B", and that is enough to
    // make it free.
    EXPECT_TRUE(Busca_LigacaoMapa("A", 1, 2, 3, "", 4, "C", 5));
    // False means the position is taken, even though the zone, sub-block and sub-lot are padded
    // differently from the stored ones.
    EXPECT_FALSE(Busca_LigacaoMapa(" A", 1, 2, 3, " ", 4, "B ", 5));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Mapa Cadastral já utilizado na ligação 00123. Processo interrompido...!"));
    EXPECT_EQ(r.ultima().estilo, 16);
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_TRUE(Existe_RotaLeitura("A", 1, 2, 3));
    EXPECT_FALSE(Existe_RotaLeitura("A", 1, 2, 4));
    EXPECT_EQ(r.ultima().texto, "Mapa cadastral inexistente. Verifique...!");
    // One box for each of the two refusals; the checks that passed showed none.
    EXPECT_EQ(r.quantas(), 2);
}
