// Several workstations closing work orders through the closing window at
// once on one embedded (SQLite) pair: each workstation, a process of its
// own, opens the window, looks an order up by its number, fills a closing
// and saves it, then closes the window, over and over. Boxes are answered
// as a clerk would (Retry once, then Cancel). It prints, per workstation and
// in total, how long each step took, how many were refused at the opening,
// the look-up and the save, the boxes that named a write refusal, the texts
// that were not Portuguese and the failures that left a handler.
//
//   carga_janela_baixa [estacoes=4] [fechamentos=30] [espera_ms=5000]

#include "common/caixa.h"
#include "common/caixa_vigia.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "estacoes.h"
#include "orders/closing/frmos_baixa.h"
#include "platform/db/banco.h"
#include "schema/esquema.h"
#include "shell/aplicacao.h"
#include "shell/parametros.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The parent seeds one database pair in a temporary folder, forks a process per workstation and
// adds up the figures each sends back through its own pipe. In a child, estacao drives the real
// window by calling its handlers directly, and the lambda passo wraps the opening, the look-up and
// the save to time them and collect their boxes. The answering function and passo share the global
// box counter, which passo resets before each step. Order matters: the seeding connection and its
// application object are gone before the first fork, and each child opens its own connections.
struct Opcoes {
    int estacoes = 4, fechamentos = 30, esperaMs = 5000;
};

// Gives every workstation its own block of numbers, so no two close the same order: workstation 2
// gets 2001, 2002 and so on. The blocks stay apart up to 1000 closings each.
int numeroOS(int estacao, int k) { return estacao * 1000 + k + 1; }

void prepara(const QString &pasta, const Opcoes &o)
{
    const db::Params p = bench::parametrosEstacao(pasta, o.esperaMs, "PREPARO");
    schema::criaBancos(p);
    db::Connection r(p, "REQUERIM", "CONTAS");
    r.open();
    // One transaction covers all the seed rows, so SQLite commits once instead of once per INSERT.
    db::Transaction t(r);
    r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, emite_os, emite_vistoria, emite_orcamento, "
           "Tipo_OS, origem_os) VALUES (1, 'TIPO 1', 'S', '00N00', 'N', '00', 0)");
    for (int m = 1; m <= 4; ++m) {
        r.exec("INSERT INTO equipe (cod_equipe, cod_membro, cod_membro_exec, descricao, situacao) "
               "VALUES (1, ?, ?, 'EQUIPE UM', 'A')",
               {m, m});
        r.exec("INSERT INTO equipe_membro (cod_membro, nome, situacao) VALUES (?, ?, 'A')",
               {m, QString("MEMBRO %1").arg(m)});
    }
    r.exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (5, 'IMPEDIMENTO 5', 0)");
    for (int k = 1; k <= 2; ++k)
        r.exec("INSERT INTO OS_CadClassif (cod_classif, cod_requerimento, Situacao, descricao) VALUES (?, 1, 'A', ?)",
               {k, QString("CLASSIF %1").arg(k)});
    for (int n = 1; n <= o.estacoes; ++n)
        for (int k = 0; k < o.fechamentos; ++k) {
            // The same number serves as request and as order. The year 2024 and check digit 3
            // given to the order below must match what estacao types into the number field.
            const int num = numeroOS(n, k);
            r.exec("INSERT INTO Requerimento (Num_requerimento, Data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, Situacao, Cod_ligacao, nome_requerente) VALUES (?, '202403', 5, 1, 3, 0, "
                   "'JOSE DA SILVA')",
                   {num});
            r.exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, data_os_emissao) VALUES (?, 2024, 3, ?, '202403', '0', 0, 'SERVICO', ?)",
                   {num, num, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        }
    r.exec("INSERT INTO " + r.tableName("CONTAS", "Controle") +
           " (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento) VALUES (1, '202005', '202005')");
    t.commit();
}

// What one workstation saw of one step.
struct Passo {
    // Times are kept one by one because the median needs them sorted; resumo sorts a copy and
    // leaves these in the order measured.
    std::vector<qint64> ms;
    int recusas = 0;
    void conta(qint64 t, bool recusado)
    {
        ms.push_back(t);
        recusas += recusado;
    }
    QString resumo() const
    {
        // With 30 times the p50 is v[15], the 16th smallest. A step that was never reached, such
        // as the save when every opening was refused, has no times and prints a dash.
        std::vector<qint64> v = ms;
        if (v.empty())
            return "-";
        std::sort(v.begin(), v.end());
        return QString("p50 %1 ms, máx %2 ms, recusas %3").arg(v[v.size() / 2]).arg(v.back()).arg(recusas);
    }
};

// Goes through the pipe as raw bytes, so it must keep to plain numbers: a QString or vector here
// would send a pointer that means nothing in the parent.
struct Resultado {
    int recusasAbertura = 0, recusasCarga = 0, recusasSalva = 0, gravadas = 0, bloqueio = 0, ingles = 0,
        escapadas = 0;
};

int gBoxesNoPasso = 0;

// A clerk retries a failure once, then gives up.
int responde(const caixa::Registro &r)
{
    ++gBoxesNoPasso;
    // The low three bits of the style select the button set: a style of 21 gives 21 & 7 = 5. Sets
    // 5 and 2 are the ones with a Retry button; they differ in how one gives up, Cancel for 5 and
    // Abort for 2. The count covers every box of the step, so a plain notice shown first already
    // uses up the retry.
    const int botoes = r.estilo & 7;
    if (botoes == 5 || botoes == 2)
        return gBoxesNoPasso <= 1 ? caixa::Retry : (botoes == 5 ? caixa::Cancel : caixa::Abort);
    return 0;
}

bool estrangeiro(const QString &t)
{
    // Matches anywhere in the text and in either case. The Portuguese "Erro" does not trip it, as
    // "error" needs the second r at the end.
    static const QRegularExpression ingles(
        "Could not|locked|database|Premature|mismatch|Unexpected|error|Type mismatch|Operation is not",
        QRegularExpression::CaseInsensitiveOption);
    return ingles.match(t).hasMatch();
}

Resultado estacao(const QString &pasta, const Opcoes &o, int n)
{
    int argc = 1;
    char nome[] = "estacao";
    char *argv[] = {nome, nullptr};
    // Qt reads the platform name while the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rq::Aplicacao app(argc, argv);
    rq::Define_NomesSistema("requerimento");
    rq::Estado &e = rq::estado();
    const db::Params p = bench::parametrosEstacao(pasta, o.esperaMs, QString("EST%1").arg(n));
    e.parametrosBanco = p;
    e.NomeMaquina = p.applicationTag;
    // The name is padded to 34 characters, which puts the ten-digit operator number at position
    // 34; it is the same number as in Identificador_Operador.
    e.DadosOperador = QString("OPERADOR TESTE").leftJustified(34, ' ') + "0000000001";
    e.Identificador_Operador = "0000000001";
    e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
    // Opened here, after the fork, because an SQLite connection must not be carried from one
    // process into another.
    e.Conexao_Contas->open();
    e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
    e.Conexao_Requerimento->open();
    caixa::defineSemRoteiro(responde);
    caixa::Roteiro roteiro;
    Resultado res;
    Passo abertura, carga, salva;
    QStringList vistos;
    // A step: its time, whether it was refused (a box or a failure left
    // the handler), and what the boxes said.
    auto passo = [&](Passo &p, auto &&fn) {
        // The list of boxes grows over the whole run; remembering its length lets the loop below
        // read just the boxes of this step.
        const int antes = roteiro.quantas();
        gBoxesNoPasso = 0;
        QElapsedTimer t;
        t.start();
        bool escapou = false;
        try {
            fn();
        } catch (const std::exception &x) {
            escapou = true;
            ++res.escapadas;
            vistos << "escapou: " + QString::fromUtf8(x.what());
            if (estrangeiro(QString::fromUtf8(x.what())))
                ++res.ingles;
        }
        for (int i = antes; i < roteiro.quantas(); ++i) {
            const QString texto = roteiro.caixas()[i].texto;
            res.bloqueio += texto.contains("registro bloqueado");
            res.ingles += estrangeiro(texto);
            if (vistos.size() < 4)
                vistos << texto.simplified().left(120);
        }
        // Even a step that succeeds on the retry counts as refused, since its first box was shown.
        // The refused saves and the orders written can therefore add up to more than the closings
        // tried.
        const bool recusado = escapou || roteiro.quantas() > antes;
        p.conta(t.elapsed(), recusado);
        return !recusado;
    };
    for (int k = 0; k < o.fechamentos; ++k) {
        // Turns null by itself when the window is destroyed, which the tests of f below rely on.
        QPointer<rq::FrmOS_Baixa> f;
        // The step runs first and fills f, then f is tested: an opening that returns no window
        // without any box is also a refusal.
        const bool aberta = passo(abertura, [&] { f = rq::FrmOS_Baixa::Abre(false); }) && f;
        if (!aberta) {
            ++res.recusasAbertura;
        } else {
            const int num = numeroOS(n, k);
            bool carregada = passo(carga, [&] {
                if (!f->OptPorOS->isChecked())
                    f->OptPorOS_Click();
                // For order 1001 the text is 00100120243: six digits of number, the year, the
                // check digit. Setting the text moves no focus, so the handler that does the
                // look-up is called by hand.
                f->MskNum_OS->setText(rq::zeros(num, 6) + "2024" + "3");
                f->MskNum_OS_LostFocus();
            });
            // Confirms that the right order was loaded, not just that no box came up. An empty
            // number reads as 0, which no order has.
            carregada = carregada && f && f->vNumOS.left(6).toInt() == num;
            if (!carregada) {
                ++res.recusasCarga;
            } else {
                // The form is filled outside passo, so the time of the save is that of
                // cmdAtualizar_Click alone, and a box shown while filling belongs to no step.
                f->MskData_OS_Executado->setText("06/03/2024");
                f->MskData_OS_Termino->setText("06/03/2024");
                f->mskHoraInicio->setText("08:00");
                f->mskHoraTermino->setText("10:00");
                f->OptPorEquipe->setChecked(true);
                f->OptPorEquipe_Click();
                f->LstEquipeExec->clearSelection();
                // Picks the team by its code, 1 as seeded in prepara, so the order of the list
                // does not matter.
                for (int i = 0; i < f->LstEquipeExec->count(); ++i)
                    if (rq::FrmOS_Baixa::codigoItem(f->LstEquipeExec->item(i)) == 1)
                        f->LstEquipeExec->item(i)->setSelected(true);
                for (int i = 0; i < f->LstOS_Classif->count(); ++i)
                    f->LstOS_Classif->item(i)->setSelected(true);
                f->CmbDeferimento->setCurrentText("SIM");
                f->CmbDeferimento_Click();
                if (!passo(salva, [&] { f->cmdAtualizar_Click(); }))
                    ++res.recusasSalva;
            }
            if (f)
                f->close();
            // No event loop runs here, so a deletion the window put off until later would stay
            // pending; this carries it out now. The delete that follows removes a window still
            // alive and does nothing on null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete f.data();
        }
    }
    try {
        // Counts in the table itself what was written, whatever the boxes said. The range covers
        // this workstation's orders only: 2001 to 2030 for workstation 2 with 30 closings.
        res.gravadas = e.Conexao_Requerimento
                           ->scalar("SELECT COUNT(*) FROM OS WHERE situacao <> '0' AND num_os BETWEEN ? AND ?",
                                    {numeroOS(n, 0), numeroOS(n, o.fechamentos - 1)})
                           .toInt();
    } catch (const std::exception &) {
        res.gravadas = -1;
    }
    std::printf("EST%d: abertura %s; carga %s; salva %s; gravadas %d; \"bloqueado\" %d; inglês %d; escaparam %d%s\n",
                n, qPrintable(abertura.resumo()), qPrintable(carga.resumo()), qPrintable(salva.resumo()),
                res.gravadas, res.bloqueio, res.ingles, res.escapadas,
                vistos.isEmpty() ? "" : qPrintable("\n    " + vistos.mid(0, 4).join("\n    ")));
    // The child leaves through _exit, which does not flush stdio, so without this its line could
    // be lost.
    std::fflush(stdout);
    return res;
}

} // namespace

int main(int argc, char **argv)
{
    Opcoes o;
    if (argc > 1)
        o.estacoes = std::atoi(argv[1]);
    if (argc > 2)
        o.fechamentos = std::atoi(argv[2]);
    if (argc > 3)
        o.esperaMs = std::atoi(argv[3]);
    // Removed when main returns. The children end with _exit, which runs no destructors, so none
    // of them deletes the folder while others still work in it.
    QTemporaryDir dir;
    {
        int c = 1;
        QCoreApplication app(c, argv);
        prepara(dir.path(), o);
    }
    std::printf("%d estações, %d fechamentos cada, espera máxima %d ms\n", o.estacoes, o.fechamentos, o.esperaMs);
    // Text still buffered at the fork would be copied into every child and printed again by each.
    std::fflush(stdout);
    // Each workstation writes its figures to a pipe; the exit status
    // cannot hold them all.
    std::vector<std::pair<pid_t, int>> filhos;
    for (int n = 1; n <= o.estacoes; ++n) {
        int fd[2];
        if (pipe(fd) != 0)
            return 1;
        const pid_t f = fork();
        if (f == 0) {
            close(fd[0]);
            const Resultado r = estacao(dir.path(), o, n);
            const ssize_t w = write(fd[1], &r, sizeof r);
            _exit(w == ssize_t(sizeof r) ? 0 : 1);
        }
        // With the parent's copy of the write end closed, a child that dies early gives end of
        // file to the read below instead of leaving it waiting forever.
        close(fd[1]);
        filhos.push_back({f, fd[0]});
    }
    Resultado t;
    for (const auto &[f, fd] : filhos) {
        Resultado r;
        // Blocks until this workstation ends. Others that finish sooner are not held up, as their
        // few bytes wait in their own pipes.
        if (read(fd, &r, sizeof r) == ssize_t(sizeof r)) {
            t.recusasAbertura += r.recusasAbertura;
            t.recusasCarga += r.recusasCarga;
            t.recusasSalva += r.recusasSalva;
            t.gravadas += r.gravadas;
            t.bloqueio += r.bloqueio;
            t.ingles += r.ingles;
            t.escapadas += r.escapadas;
        } else {
            ++t.escapadas; // the workstation ended without its figures
        }
        close(fd);
        int st = 0;
        waitpid(f, &st, 0);
    }
    const int total = o.estacoes * o.fechamentos;
    // The three refusal counts can be summed because a closing stops at its first refused step and
    // so adds to one of them at most.
    std::printf("total: %d fechamentos; recusados %d (abertura %d, carga %d, salva %d); gravados %d; \"registro "
                "bloqueado\" %d; textos em inglês %d; falhas que deixaram o handler %d\n",
                total, t.recusasAbertura + t.recusasCarga + t.recusasSalva, t.recusasAbertura, t.recusasCarga,
                t.recusasSalva, t.gravadas, t.bloqueio, t.ingles, t.escapadas);
    return 0;
}
