#include "search/listagem_usuario.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"

#include <memory>

namespace rq::search {

namespace {

// The lock row of TEMPORARIO2, held by a lease; waits for
// another workstation's print up to the lock time-out.
std::unique_ptr<db::Reserva> seguraTemporario2(db::Connection &contas)
{
    // The row is made with the database; one made without it still locks.
    contas.exec("INSERT INTO ctrl_temporario2 (BloqReg) SELECT 1 WHERE NOT EXISTS "
                "(SELECT 1 FROM ctrl_temporario2 WHERE BloqReg = 1)");
    auto r = std::make_unique<db::Reserva>(contas);
    r->segura("ctrl_temporario2", "BloqReg = 1", {}, {}, true);
    return r;
}

} // namespace

int GravaTemporario2(db::Connection &contas, const QVector<LinhaMatriz> &matriz, QString &ordem)
{
    db::Transaction t(contas);
    contas.exec("DELETE FROM Temporario2");
    int n = 0;
    for (const LinhaMatriz &l : matriz) {
        if (n >= 99999 || l.value(1).isEmpty())
            break;
        contas.exec("INSERT INTO Temporario2 (Indice, valor06, memo01, campo05, Campo07, Campo06, campo08, Campo02, "
                    "Campo04, valor02, campo09) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {l.value(1), l.value(2).trimmed().toLongLong(), l.value(3), l.value(4), l.value(5), l.value(6),
                     l.value(7), l.value(8), l.value(9), l.value(10).trimmed().toLongLong(), l.value(11)});
        if (n++ == 0)
            ordem = l.value(3).left(19) == "Por rota de leitura" ? "+{TEMPORARIO2.campo09}" : "+{TEMPORARIO2.valor06}";
    }
    t.commit();
    return n;
}

void ConfiguraListagem(rpt::Relatorio &r, const QString &ordem)
{
    const Estado &e = estado();
    r.Reset();
    r.setSortField(0, ordem);
    const char *tabelas[] = {"LOGRADOURO", "TEMPORARIO2", "USUARIO", "CONTROLEIMPRESSAO"};
    for (int i = 0; i < 4; ++i)
        r.setDataFile(i, Monta_NomeTabela(e.NomeBancodeDados_Contas, tabelas[i]));
    r.setReportFileName(e.DirExe_Contas + "\\listagemtelaatend.rpt");
    Conecta_Relatorio(r);
}

void ImprimeListagemUsuarios(const QVector<LinhaMatriz> &matriz, rpt::Relatorio &r)
{
    std::unique_ptr<db::Reserva> trava;
    Protecao p;
    if (!p([&] { trava = seguraTemporario2(ConexaoContas()); }))
        return;
    std::unique_ptr<Ampulheta> ampulheta = std::make_unique<Ampulheta>();
    int linhas = 0;
    QString ordem;
    if (!p([&] { linhas = GravaTemporario2(ConexaoContas(), matriz, ordem); }))
        return;
    if (linhas == 0) {
        trava.reset();
        ampulheta.reset();
        caixa::MsgBox(u("Nenhum registro selecionado."), caixa::Critico, u("Controle de dados"));
        return;
    }
    ampulheta.reset();
    // Unlike the other listings of the shared table, this print keeps its
    // lock from the delete until the report is produced, the question
    // included: the rows written are the ones the clerk chooses to print.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    const Ampulheta imprimindo;
    p([&] {
        ConfiguraListagem(r, ordem);
        Bloqueia_TabelaTemp(2);
        r.setDestination(destino);
        // Produced (preview included) before the lock is given up.
        r.PrintReport();
    });
}

} // namespace rq::search
