/*
 * Checks the cancellation of a period's requests, mostly through the support window and, for the
 * two concurrency cases, by calling the cancelling routine directly. The fixture seeds both
 * databases with request types, requests and work orders, fills and runs the window, and records
 * the message boxes it raises. Tests then read the tables back: the set of cancelled requests
 * shows what was selected, and a text snapshot of the tables shows that a refused, failed or
 * repeated run wrote nothing. The expected numbers depend on the seeded rows, so a change there
 * reaches most tests.
 */
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/supervision/situacao_os.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "support/tools/cancela_periodo.h"
#include "support/tools/frmsuportetecnico07.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <set>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

// Every seeded request carries this reference, even those dated December or February, so only the
// request date can tell whether one falls inside the period.
const QString kRef = "202501";
const QString kMotivo = "CLIENTE DESISTIU DO PEDIDO POR FALTA DE DOCUMENTOS"; // longer than the old 20-character cut

QDateTime momento(int d, int m, int a, int h = 10, int min = 0, int s = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, min, s));
}

} // namespace

// Request types of every kind (one of kind 5, never listed) and requests of
// January 2025 in every situation, at the period's edges, of other types,
// and with work orders not executed or open.
class CancelaPeriodoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().NomeExecutavel = "requerimento";
        // The operator's id is taken from the start of this text: notes, reversals and audit rows
        // are later expected to hold OPERADOR01 only.
        estado().DadosOperador = "OPERADOR01 DE TESTE";
        // January 2025 is the closed month, so reversals are expected under the following one,
        // 202502.
        contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202501')");
        // The blanks around the first description are deliberate, as the window's list must show
        // it trimmed. The codes have one, three and four digits to exercise the zero padding of
        // that list.
        const struct {
            int codigo, tipo;
            const char *descricao;
        } tipos[] = {{101, 1, " LIGACAO DE AGUA "}, {2050, 2, "VISTORIA"}, {305, 3, "REVELIA"}, {7, 0, "NOME"},
                     {999, 5, "OUTRO"}};
        for (const auto &t : tipos)
            req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, Descricao) VALUES (?, ?, ?)",
                       {t.codigo, t.tipo, t.descricao});
        semeia();
    }
    // The requests and their work orders as first seeded, and no audit.
    void semeia()
    {
        // Deleting first lets a test call this again between runs. Slips, lines and notices are
        // not cleared here, so a test that reseeds in a loop must not rely on them being gone.
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM OS");
        contas().exec("DELETE FROM Auditoria");
        // Requests 1 to 17 take these situations in order: number 1 has 0, number 4 has 3, number
        // 8 has 7, number 10 has 90 and number 17 has 97.
        const int situacoes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 90, 91, 92, 93, 94, 95, 96, 97};
        int num = 1;
        for (int s : situacoes)
            requerimento(num++, s, 101, momento(10, 1, 2025));
        // Four requests mark the edges: 20 at the first instant of January and 21 in its last
        // minute must be found, while 22 at the first instant of February and 23 in the last
        // second of December must not.
        requerimento(20, 1, 101, momento(1, 1, 2025, 0, 0));
        requerimento(21, 1, 101, momento(31, 1, 2025, 23, 59));
        requerimento(22, 1, 101, momento(1, 2, 2025, 0, 0));
        requerimento(23, 1, 101, momento(31, 12, 2024, 23, 59, 59));
        // One request for each of the other listed kinds: 30 is of kind 2, 31 of kind 3 and 32 of
        // kind 0.
        requerimento(30, 1, 2050, momento(15, 1, 2025));
        requerimento(31, 1, 305, momento(15, 1, 2025));
        requerimento(32, 1, 7, momento(15, 1, 2025));
        // Requests 40 and 41 differ only in their work order: "4" is not executed, "1" is open.
        // The option that skips orders not executed must therefore drop 40 and keep 41.
        requerimento(40, 3, 101, momento(15, 1, 2025));
        os(40, 400, "4");
        requerimento(41, 3, 101, momento(15, 1, 2025));
        os(41, 410, "1");
    }
    // The connection code is 7000 plus the request number, which lets the notice and audit checks
    // tell requests apart. The default note has outer blanks to show what becomes of old text when
    // the cancellation note is put before it.
    void requerimento(int num, int situacao, int tipo, const QDateTime &data, const QString &obs = " OBS ANTIGA ")
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "data_requerimento, Observacao, cod_ligacao) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {num, kRef, situacao, tipo, data, obs, 7000 + num});
    }
    void os(int num, int numOS, const char *situacao)
    {
        req().exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao) "
                   "VALUES (?, 2025, 1, ?, ?, ?)",
                   {numOS, num, kRef, situacao});
    }
    // A slip and its lines belong together through request, reference, type 5 and index, so linha
    // must be given the same index as its guia.
    void guia(int num, int indice, int valor, const char *situacao)
    {
        req().exec("INSERT INTO Espelho_Conta (num_requerimento, data_ref_requerimento, Tipo, Indice, valor, situacao) "
                   "VALUES (?, ?, 5, ?, ?, ?)",
                   {num, kRef, indice, valor, situacao});
    }
    void linha(int num, int indice, int servico, int valor, const char *situacao)
    {
        req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, valor, "
                   "dt_venc, complemento, situacao) VALUES (?, ?, 5, ?, ?, ?, ?, ?, ?)",
                   {num, kRef, indice, servico, valor, momento(20, 1, 2025, 0), "COMPL " + QString::number(servico),
                    situacao});
    }
    // Message type 1 is an SMS and 2 an e-mail; situation 0 is pending and 1 already sent. The
    // content id is 0, so a notice seeded here joins to no text, unlike those the cancellation
    // creates.
    void aviso(int num, int tipoMensagem, const QString &celular, const QString &email, int situacao = 0)
    {
        contas().exec("INSERT INTO MensagemLog (Cod_ligacao, num_requerimento, Data_ref_requerimento, Celular, Email, "
                      "TipoMensagem, Situacao, Data_proc, DataHoraEnvio, TipoLigacao, MensagemConteudoId, "
                      "TipoDestinatario) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, 0, 0, 0)",
                      {7000 + num, num, kRef, celular, email, tipoMensagem, situacao, momento(2, 1, 2025)});
    }
    // Situation 7 alone would not do, as request 8 is seeded with it. The note's prefix is what
    // marks a request cancelled by the run.
    std::set<int> cancelados()
    {
        std::set<int> out;
        for (const db::Row &r : req().query("SELECT num_requerimento FROM Requerimento WHERE situacao = 7 AND "
                                            "Observacao LIKE '(REQ. CANCELADO%'"))
            out.insert(int(r.integerAt(0)));
        return out;
    }
    // Everything a run may write, as text.
    QStringList tudo()
    {
        // Rows are ordered in each query, so two snapshots can be compared line by line. Contents
        // and audit enter only as counts, enough to show a row added or removed.
        QStringList out;
        auto linhas = [&](db::Connection &c, const QString &sql) {
            for (const db::Row &l : c.query(sql)) {
                QStringList cols;
                for (int i = 0; i < l.size(); ++i)
                    cols << l.textAt(i);
                out << cols.join("|");
            }
        };
        linhas(req(), "SELECT num_requerimento, situacao, Observacao FROM Requerimento ORDER BY num_requerimento");
        linhas(req(), "SELECT num_requerimento, Indice, CAST(valor AS INTEGER), situacao FROM Espelho_Conta "
                      "ORDER BY num_requerimento, Indice");
        linhas(req(), "SELECT num_requerimento, Indice, cod_servico, situacao FROM Faturamento "
                      "ORDER BY num_requerimento, Indice, cod_servico");
        linhas(req(), "SELECT num_requerimento, grupo, Indice, cod_servico FROM Estorno "
                      "ORDER BY num_requerimento, grupo, Indice, cod_servico");
        linhas(req(), "SELECT num_requerimento, cod_servico_e_outros FROM Orcamento "
                      "ORDER BY num_requerimento, cod_servico_e_outros");
        linhas(req(), "SELECT num_os, situacao FROM OS ORDER BY num_os");
        linhas(contas(), "SELECT ControleLogId, num_requerimento, TipoMensagem, Situacao, MensagemConteudoId FROM "
                         "MensagemLog ORDER BY ControleLogId");
        linhas(contas(), "SELECT COUNT(*) FROM MENSAGEMCONTEUDO");
        linhas(contas(), "SELECT COUNT(*) FROM Auditoria");
        return out;
    }
    // The window, filled and run: dates "ddmmyyyy", an origin's row, type codes.
    void executa(const QString &inicio, const QString &fim, const QString &motivo = kMotivo, int origem = -1,
                 const QList<int> &tipos = {}, bool indeferidas = false, bool porOrigem = false, bool porTipo = false)
    {
        // The window stays in the fixture after the run, so that a test can look at what the
        // fields hold.
        f.reset(new FrmSuporteTecnico07);
        f->mskDataInicial->setText(inicio);
        f->mskDataFinal->setText(fim);
        f->txtMotivo->setText(motivo);
        // The boxes are clicked rather than set, so their click handlers run as for a user.
        // Passing porOrigem or porTipo alone ticks the box and chooses nothing, which is how the
        // refusal cases are built.
        if (porOrigem || origem >= 0)
            f->ChkPorOrigem->click();
        f->CmbOrigem->setCurrentIndex(origem);
        if (porTipo || !tipos.isEmpty())
            f->ChkPorRequerimento->click();
        // Types are chosen by the code held in the item's data, not by row, so the tests do not
        // depend on the list's order.
        for (int i = 0; i < f->lstTipoReq->count(); ++i)
            f->lstTipoReq->item(i)->setSelected(tipos.contains(f->lstTipoReq->item(i)->data(Qt::UserRole).toInt()));
        f->chkDesconsiderarIndeferidas->setChecked(indeferidas);
        // The click does the whole run before it returns, so answers for message boxes have to be
        // queued before executa is called.
        f->cmdConfirmaCancelamentoReq->click();
    }
    std::unique_ptr<FrmSuporteTecnico07> f;
    caixa::Roteiro roteiro;
};

TEST_F(CancelaPeriodoTeste, TheSelectionCancelsExactlyTheRequestsOfThePeriodFilterAndSituation)
{
    // Requests 5 to 9, in situations 4 to 8, are absent, as are 22 and 23, which lie outside
    // January. These 16 and the three of other kinds make the 19 of a full month; leaving out 40
    // makes 18.
    const std::set<int> tipo101{1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 40, 41};
    std::set<int> todos = tipo101;
    todos.insert({30, 31, 32});
    std::set<int> semIndeferida = todos;
    semIndeferida.erase(40);
    // Origin is a row of the combo and not a kind: row 0 is kind 2 and row 2 is kind 1, the order
    // checked in the test of the lists.
    const struct {
        const char *caso;
        const char *inicio, *fim;
        int origem; // row of the origin list
        QList<int> tipos;
        bool indeferidas;
        std::set<int> esperados;
    } casos[] = {
        {"whole month, situations 0-3 and 90-97, both edge days", "01012025", "31012025", -1, {}, false, todos},
        {"origin REQUERIMENTOS DIVERSOS (kind 2)", "01012025", "31012025", 0, {}, false, {30}},
        {"origin PEDIDO DE LIGACAO (kind 1)", "01012025", "31012025", 2, {}, false, tipo101},
        {"a type of four digits", "01012025", "31012025", -1, {2050}, false, {30}},
        {"a type of three digits", "01012025", "31012025", -1, {305}, false, {31}},
        {"two types", "01012025", "31012025", -1, {305, 2050}, false, {30, 31}},
        {"work orders not executed skip their request", "01012025", "31012025", -1, {}, true, semIndeferida},
        {"the day after the end", "01022025", "01022025", -1, {}, false, {22}},
        {"the day before the start", "31122024", "31122024", -1, {}, false, {23}},
    };
    for (const auto &c : casos) {
        executa(c.inicio, c.fim, kMotivo, c.origem, c.tipos, c.indeferidas);
        EXPECT_EQ(cancelados(), c.esperados) << c.caso;
        ASSERT_EQ(roteiro.quantas(), 1) << c.caso << roteiro.textos().join("\n").toStdString();
        // One cancelled request takes the singular sentence, so the cases that expect a single
        // number check that form as well.
        const QString contagem = c.esperados.size() == 1
                                     ? QString("1 registro cancelado com sucesso...!")
                                     : QString::number(c.esperados.size()) + " registros cancelados com sucesso...!";
        EXPECT_EQ(roteiro.ultima().texto, contagem) << c.caso;
        EXPECT_EQ(roteiro.ultima().estilo, caixa::Informacao);
        // One audit row per cancelled request. The count starts from zero in each case because the
        // reseeding empties the audit.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE operacao = 301").toInt(),
                  int(c.esperados.size()))
            << c.caso;
        // Period and reason cleared for the next run.
        EXPECT_EQ(f->mskDataInicial->text() + f->mskDataFinal->text() + f->txtMotivo->text(), "") << c.caso;
        // Cancelled requests would be passed over by the next case, so they are seeded again, and
        // the recorded messages are dropped to let the count start at zero.
        f.reset();
        roteiro.limpa();
        semeia();
    }
}

TEST_F(CancelaPeriodoTeste, EachRequestIsReversedZeroedCancelledNoticedAndAudited)
{
    // Request 2: two open slips (lines of every reversible state), a paid one, a slip of value 0,
    // a budget, two pending SMS, one pending e-mail and an SMS already sent.
    guia(2, 1, 60, "0");
    linha(2, 1, 11, 10, "0");
    linha(2, 1, 12, 20, "1");
    linha(2, 1, 13, 30, "I");
    guia(2, 2, 40, "0");
    linha(2, 2, 11, 40, "2");
    guia(2, 3, 100, "B");
    linha(2, 3, 11, 100, "B");
    guia(2, 4, 0, "0");
    linha(2, 4, 11, 0, "1");
    os(2, 20, "1");
    req().exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
               "ano_os) VALUES (2, ?, 11, 1, 20, 2025)",
               {kRef});
    aviso(2, 1, "11999990001", "");
    aviso(2, 1, "11999990002", "");
    aviso(2, 2, "", "cliente@exemplo.com.br");
    aviso(2, 1, "11999990003", "", 1);
    // Request 3's only notice was sent already: it gets no cancellation notice.
    aviso(3, 1, "11999990009", "", 1);

    // A period of one day, the 10th, holds requests 1 to 17 only. Twelve of them are in a
    // situation that can be cancelled: 1 to 4 and 10 to 17.
    executa("10012025", "10012025", kMotivo, -1, {}, false);
    ASSERT_EQ(roteiro.textos(), QStringList{"12 registros cancelados com sucesso...!"});

    const db::Rows e = req().query("SELECT grupo, Tipo, Indice, cod_servico, CAST(valor AS INTEGER), complemento, "
                                   "motivo, id_operador, data_proc, dt_estorno FROM Estorno WHERE num_requerimento = 2 "
                                   "ORDER BY grupo, Indice, cod_servico");
    QStringList estornos;
    for (const db::Row &r : e) {
        estornos << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3), r.textAt(4), r.textAt(5)}.join("|");
        EXPECT_EQ(r.textAt(6), kMotivo);
        EXPECT_EQ(r.textAt(7), "OPERADOR01");
        EXPECT_EQ(r.textAt(8), "202502");
        EXPECT_EQ(r.dateTime("dt_estorno").date(), QDate::currentDate());
    }
    // Each reversed slip has a group number of its own, 1 and 2 here. The paid slip and the one of
    // value 0 leave no reversal.
    EXPECT_EQ(estornos, (QStringList{"1|5|1|11|10|COMPL 11", "1|5|1|12|20|COMPL 12", "1|5|1|13|30|COMPL 13",
                                     "2|5|2|11|40|COMPL 11"}));
    QStringList linhas;
    for (const db::Row &r : req().query("SELECT Indice, cod_servico, situacao FROM Faturamento WHERE num_requerimento = 2 "
                                        "ORDER BY Indice, cod_servico"))
        linhas << r.textAt(0) + "|" + r.textAt(1) + "|" + r.textAt(2);
    EXPECT_EQ(linhas, (QStringList{"1|11|E", "1|12|E", "1|13|E", "2|11|e", "3|11|B", "4|11|1"}));
    QStringList guias;
    for (const db::Row &r : req().query("SELECT Indice, CAST(valor AS INTEGER), situacao FROM Espelho_Conta WHERE "
                                        "num_requerimento = 2 ORDER BY Indice"))
        guias << r.textAt(0) + "|" + r.textAt(1) + "|" + r.textAt(2);
    // Open slips drop to value 0 but stay in situation 0; the paid one keeps its 100.
    EXPECT_EQ(guias, (QStringList{"1|0|0", "2|0|0", "3|100|B", "4|0|0"}));
    // The request's budget row is deleted, while its open work order is kept and moved to
    // situation 2.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 20").toString(), "2");
    // The new note goes in front of the old one, which loses its outer blanks, so the history of
    // the request is not lost.
    EXPECT_EQ(req().scalar("SELECT Observacao FROM Requerimento WHERE num_requerimento = 2").toString(),
              "(REQ. CANCELADO DIA: " + QDate::currentDate().toString("dd/MM/yyyy") +
                  " - OPERADOR: OPERADOR01 - MOTIVO: " + kMotivo + ") OBS ANTIGA");

    // The pending notices withdrawn, the sent one kept, one notice per channel to the first pending recipient.
    QStringList fila;
    for (const db::Row &r : contas().query(
             "SELECT m.num_requerimento, m.TipoMensagem, m.Situacao, m.Celular, m.Email, m.Cod_ligacao, c.Assunto, "
             "c.ConteudoMsg FROM MensagemLog m LEFT JOIN MENSAGEMCONTEUDO c ON c.MensagemConteudoId = "
             "m.MensagemConteudoId ORDER BY m.ControleLogId"))
        fila << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3), r.textAt(4), r.textAt(5), r.textAt(6),
                            r.textAt(7)}
                    .join("|");
    // The number is padded to six digits and the reference 202501 is turned round to month and
    // year, giving 000002.012025. A lone CR separates the reason.
    const QString texto = u("INFORMAMOS QUE O REQUERIMENTO DE NÚMERO 000002.012025 FOI CANCELADO.\rMOTIVO: ") + kMotivo;
    EXPECT_EQ(TextoAvisoCancelamento(2, kRef, kMotivo).toUpper(), texto);
    // Withdrawn notices go from 0 to 3 and stay in the table; sent ones remain at 1. Two new rows
    // follow at 0: the SMS goes to the first of the two pending numbers, the e-mail to its
    // address, and only the e-mail has a subject.
    EXPECT_EQ(fila, (QStringList{"2|1|3|11999990001||7002||", "2|1|3|11999990002||7002||",
                                 "2|2|3||cliente@exemplo.com.br|7002||", "2|1|1|11999990003||7002||",
                                 "3|1|1|11999990009||7003||", "2|1|0|11999990001||7002||" + texto,
                                 "2|2|0||cliente@exemplo.com.br|7002|CANCELAMENTO DE REQUERIMENTO|" + texto}));

    const db::Rows a = contas().query("SELECT Cod_Ligacao, Auditoria, Id_operador, NomeForm FROM Auditoria WHERE "
                                      "operacao = 301 ORDER BY Cod_Ligacao");
    ASSERT_EQ(a.size(), 12);
    // Rows are ordered by connection, so index 1 is request 2, after 7001. The audit text is the
    // padded number and the turned reference without the point.
    EXPECT_EQ(a[1].textAt(0), "7002");
    EXPECT_EQ(a[1].textAt(1), "000002012025");
    EXPECT_EQ(a[1].textAt(2), "OPERADOR01");
    EXPECT_EQ(a[1].textAt(3), "FrmSuporteTecnico07");
    // Requests without slips or notices are cancelled all the same.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Estorno WHERE num_requerimento <> 2").toInt(), 0);
}

TEST_F(CancelaPeriodoTeste, AFailureAtTheLastRequestLeavesDatabasesQueueAndAuditUntouched)
{
    // The last request gets a slip and a line and both get a notice, so there is something to undo
    // in either database: slips live with the requests, notices and audit with the accounts.
    guia(41, 1, 50, "0");
    linha(41, 1, 11, 50, "1");
    aviso(40, 1, "11999990040", "");
    aviso(41, 2, "", "ultimo@exemplo.com.br");
    // The selection runs by reference and number: request 41 is the last one.
    if (req().backend() == db::Backend::SQLite) {
        // The failure is planted in the database itself, on the update of request 41, so the
        // requests before it have been processed by then. SQLite takes the failing body inside the
        // trigger.
        req().exec("CREATE TRIGGER falha_ultimo BEFORE UPDATE ON Requerimento WHEN NEW.num_requerimento = 41 "
                   "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
    } else {
        // PostgreSQL cannot hold the body in the trigger, so a function raises the same text,
        // which the test later looks for in the message box.
        req().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN IF NEW.num_requerimento = 41 THEN "
                   "RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        req().exec("CREATE TRIGGER falha_ultimo BEFORE UPDATE ON Requerimento FOR EACH ROW EXECUTE FUNCTION "
                   "falha_teste()");
    }
    const QStringList antes = tudo();
    // Cancel answers the box that the failure raises. The single message expected afterwards shows
    // that no second attempt was made.
    roteiro.responde(caixa::Cancel);
    executa("01012025", "31012025");
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("falha de teste")) << roteiro.ultima().texto.toStdString();
    // Both databases have to go back together: a rollback of the requests alone would still leave
    // notices or audit rows behind.
    EXPECT_EQ(tudo(), antes);
    EXPECT_FALSE(f->ProgressBar1->isVisible());
    // What the clerk typed stays for another try.
    EXPECT_EQ(f->txtMotivo->text(), kMotivo);
}

TEST_F(CancelaPeriodoTeste, ASecondRunOverThePeriodFindsNothing)
{
    aviso(1, 1, "11999990001", "");
    executa("01012025", "31012025");
    ASSERT_EQ(roteiro.textos(), QStringList{"19 registros cancelados com sucesso...!"});
    // Taken after the first run, this snapshot shows that the second adds no further notice,
    // reversal or audit row. Cancelled requests are now in situation 7, which the selection passes
    // over.
    const QStringList depois = tudo();
    roteiro.limpa();
    executa("01012025", "31012025");
    EXPECT_EQ(roteiro.textos(), QStringList{u("Nenhum registro encontrado no período informado...!")});
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Informacao);
    EXPECT_EQ(tudo(), depois);
}

TEST_F(CancelaPeriodoTeste, EveryRefusalNamesItsFieldAndChangesNothing)
{
    const QStringList antes = tudo();
    const struct {
        const char *inicio, *fim, *motivo;
        bool porOrigem, porTipo;
        const char *texto;
        int estilo;
    } casos[] = {
        {"", "31012025", "X", false, false, "Período não informado...!", caixa::Informacao},
        {"01012025", "", "X", false, false, "Período não informado...!", caixa::Informacao},
        {"01022025", "31012025", "X", false, false, "Data inicial MAIOR que a final...!", caixa::Informacao},
        {"01012025", "31012025", "   ", false, false, "Informe o motivo...!", caixa::Informacao},
        {"01012025", "31012025", "X", true, false, "Origem não informada. Verifique...!", caixa::Critico},
        {"01012025", "31012025", "X", false, true, "Tipo não informado. Verifique...!", caixa::Critico},
        {"31022025", "31032025", "X", false, false, "Data inválida!", caixa::Critico},
        {"01012025", "00012025", "X", false, false, "Data inválida!", caixa::Critico},
        {"01011899", "31012025", "X", false, false, "Data inválida!", caixa::Critico},
    };
    for (const auto &c : casos) {
        roteiro.limpa();
        executa(c.inicio, c.fim, u(c.motivo), -1, {}, false, c.porOrigem, c.porTipo);
        EXPECT_EQ(roteiro.textos(), QStringList{u(c.texto)}) << c.texto << " " << c.inicio << "-" << c.fim;
        ASSERT_GE(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().estilo, c.estilo) << c.texto;
        EXPECT_EQ(tudo(), antes) << c.texto;
    }
    // An impossible end day is cleared; an impossible start kept for correcting.
    EXPECT_EQ(f->mskDataInicial->text(), "01011899");
    executa("01012025", "31022025");
    EXPECT_EQ(f->mskDataFinal->text(), "");
    // The reason is turned to upper case even when refused.
    executa("", "", "motivo");
    EXPECT_EQ(f->txtMotivo->text(), "MOTIVO");
}

TEST_F(CancelaPeriodoTeste, TheListsCarryTheirCodesTheTicksExcludeEachOtherAndRenumberingIsOff)
{
    // The window is built directly and never shown or run, since only its initial contents and its
    // tick boxes matter.
    FrmSuporteTecnico07 j;
    QStringList linhas;
    QList<int> codigos;
    for (int i = 0; i < j.lstTipoReq->count(); ++i) {
        linhas << j.lstTipoReq->item(i)->text();
        codigos << j.lstTipoReq->item(i)->data(Qt::UserRole).toInt();
    }
    const QString brancos(50, ' ');
    // Rows come by kind from 0 to 3, and the type of kind 5 is missing. The 50 blanks push the
    // code, padded to four digits, far to the right of the description; the number itself is held
    // in the item's data.
    EXPECT_EQ(linhas, (QStringList{"ALT CAD: " + QString("NOME").leftJustified(30) + brancos + "0007",
                                   "PED LIG: " + QString("LIGACAO DE AGUA").leftJustified(30) + brancos + "0101",
                                   "REQ DIV: " + QString("VISTORIA").leftJustified(30) + brancos + "2050",
                                   "OS REVE: " + QString("REVELIA").leftJustified(30) + brancos + "0305"}));
    EXPECT_EQ(codigos, (QList<int>{7, 101, 2050, 305}));
    QStringList origens;
    QList<int> tipos;
    for (int i = 0; i < j.CmbOrigem->count(); ++i) {
        origens << j.CmbOrigem->itemText(i);
        tipos << j.CmbOrigem->itemData(i).toInt();
    }
    // The item data is the kind that the selection filters by, and the two digits after the
    // 53-character name repeat it. Moving a row here would change what the origin cases of the
    // selection test choose.
    EXPECT_EQ(origens, (QStringList{QString("REQUERIMENTOS DIVERSOS").leftJustified(53) + "02",
                                    QString("O.S. A REVELIA").leftJustified(53) + "03",
                                    u("PEDIDO DE LIGAÇÃO").leftJustified(53) + "01",
                                    u("ALTERAÇÃO CADASTRAL").leftJustified(53) + "00"}));
    EXPECT_EQ(tipos, (QList<int>{2, 3, 1, 0}));
    // Nothing is chosen at first, so ticking the origin box without choosing leads to the refusal
    // and not to a silent default.
    EXPECT_EQ(j.CmbOrigem->currentIndex(), -1);

    // Ticking one filter clears the other, so a run is limited by origin or by type but not by
    // both at once.
    j.ChkPorOrigem->click();
    EXPECT_TRUE(j.ChkPorOrigem->isChecked());
    j.ChkPorRequerimento->click();
    EXPECT_TRUE(j.ChkPorRequerimento->isChecked());
    EXPECT_FALSE(j.ChkPorOrigem->isChecked());
    j.ChkPorOrigem->click();
    EXPECT_FALSE(j.ChkPorRequerimento->isChecked());

    EXPECT_FALSE(j.CmdRenumerar->isEnabled());
    EXPECT_FALSE(j.MskIntervalo->isEnabled());
    // As the window is never shown, isVisible() would be false for anything in it. isVisibleTo
    // asks whether the bar would appear together with its window.
    EXPECT_FALSE(j.ProgressBar1->isVisibleTo(&j));
    EXPECT_EQ(j.txtMotivo->maxLength(), 100);
    EXPECT_EQ(j.windowTitle(), "Cancelar requerimentos");
}

TEST_F(CancelaPeriodoTeste, LeavingADateBoxRefusesAnImpossibleDayAndEnteringTheStartClearsThePeriod)
{
    FrmSuporteTecnico07 j;
    // Focus events are sent straight to the box, so its handlers run without a visible window or
    // real keyboard focus.
    auto foco = [](QLineEdit *c, QEvent::Type tipo) {
        QFocusEvent e(tipo);
        QCoreApplication::sendEvent(c, &e);
    };
    // 2025 is not a leap year, so 29 February is impossible. The wrong start stays in the box for
    // correction, while a wrong end is wiped.
    j.mskDataInicial->setText("29022025");
    foco(j.mskDataInicial, QEvent::FocusOut);
    EXPECT_EQ(roteiro.textos(), QStringList{u("Data inválida!")});
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(j.mskDataInicial->text(), "29022025");
    j.mskDataFinal->setText("32012025");
    foco(j.mskDataFinal, QEvent::FocusOut);
    EXPECT_EQ(roteiro.quantas(), 2);
    EXPECT_EQ(j.mskDataFinal->text(), "");
    // A real date raises nothing, so the count stays at the two earlier messages.
    j.mskDataInicial->setText("28022025");
    foco(j.mskDataInicial, QEvent::FocusOut);
    EXPECT_EQ(roteiro.quantas(), 2);

    // Entering the end with a start keeps everything; entering the start clears the period and the reason.
    j.mskDataFinal->setText("28022025");
    j.txtMotivo->setText("MOTIVO");
    foco(j.mskDataFinal, QEvent::FocusIn);
    EXPECT_EQ(j.mskDataFinal->text() + j.txtMotivo->text(), "28022025MOTIVO");
    foco(j.mskDataInicial, QEvent::FocusIn);
    EXPECT_EQ(j.mskDataInicial->text() + j.mskDataFinal->text() + j.txtMotivo->text(), "");
    // With no start date, entering the end box clears the period and the reason as well, just as
    // entering the start does.
    j.mskDataFinal->setText("28022025");
    j.txtMotivo->setText("MOTIVO");
    foco(j.mskDataFinal, QEvent::FocusIn);
    EXPECT_EQ(j.mskDataFinal->text() + j.txtMotivo->text(), "");
}

// A work order of a request left not executed by another workstation while
// the run waits for that request: the run decides on the order as stored
// once it holds the request, so the request stays (PostgreSQL: the
// selection had read the order before it waited, and cancelled it).
TEST_F(CancelaPeriodoTeste, AnOrderLeftNotExecutedElsewhereWhileTheRunWaitsKeepsItsRequest)
{
    // The second station opens the same databases, so the two actions below compete for real
    // locks.
    SegundaEstacao b(params);
    SelecaoCancelamento s;
    // Only requests 30, 31, 32, 40 and 41 are dated the 15th. Request 40 is already skipped for
    // its order, so 41 is the one whose fate depends on the timing.
    s.inicio = s.fim = QDate(2025, 1, 15);
    s.desconsiderarIndeferidas = true;
    // The first action is held at the statement matching the given text while the second one
    // starts. The query on fechamento has no effect of its own and only marks the point, after the
    // order was changed and before the commit.
    const Intercalado r = intercala(
        b, "SELECT 1 AS fechamento",
        [&] {
            db::Transaction t(req());
            // The request is locked before its order is touched. This lock is what the run has to
            // wait for, and it is released by the commit.
            req().query("SELECT situacao FROM Requerimento WHERE num_requerimento = 41" + req().dialect().forUpdate());
            req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 410");
            req().query("SELECT 1 AS fechamento");
            t.commit();
        },
        [&] { CancelaRequerimentosPeriodo(ConexaoRequerimento(), s, kMotivo, "FrmSuporteTecnico07", {}); });
    // Without these two checks the test could pass with the actions running one after the other
    // and never meeting.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    // Request 41 stays out because its order was stored as 4 by the time the run could hold the
    // request.
    EXPECT_EQ(cancelados(), (std::set<int>{30, 31, 32}));
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 410").toString(), "4");
}

// An order marked not executed by the supervision while the run cancels its
// request: the mark holds the request before the order, as the run does,
// so one waits for the other (PostgreSQL: the mark held the order and then
// waited for the request the run held while the run waited for the order).
TEST_F(CancelaPeriodoTeste, AnOrderMarkedNotExecutedWhileTheRunCancelsItsRequestWaitsForIt)
{
    SegundaEstacao b(params);
    SelecaoCancelamento s;
    s.inicio = s.fim = QDate(2025, 1, 15);
    s.desconsiderarIndeferidas = true;
    // Failures of the first action are caught here because the result is only asked for those of
    // the second. Joining both texts later shows a deadlock whichever side the database chose to
    // abort.
    QString falhaA;
    // The marking is held at its own update of the request, and the pattern lets a schema prefix
    // stand before the table name. The run then starts and has to wait for that request.
    const Intercalado r = intercala(
        b, "UPDATE \\S*REQUERIMENTO SET situacao",
        [&] {
            try {
                supervisao::MudaSituacaoOS(req(), 410, 2025, supervisao::OpcaoSituacaoOS::Indeferida, "x");
            } catch (const std::exception &e) {
                falhaA = e.what();
            }
        },
        [&] { CancelaRequerimentosPeriodo(ConexaoRequerimento(), s, kMotivo, "FrmSuporteTecnico07", {}); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(falhaA + r.falhaB, "");
    // The mark finished first, so the run found order 410 not executed and left request 41 alone.
    EXPECT_EQ(cancelados(), (std::set<int>{30, 31, 32}));
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 410").toString(), "4");
}
