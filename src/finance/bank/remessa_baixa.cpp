#include "common/caixa.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "finance/bank/cnab240.h"

namespace rq::banco {

namespace {

// The rows a run rebuilds or restores carry their state plus this until
// they are in its batch: a pending copy of the same slip and number may
// still stand (the queue's guard would refuse a second), and rows other
// workstations queue meanwhile are not theirs. Never committed.
constexpr int kEmConstrucao = 8;

// A source row neither paid nor cancelled (no state counts as open), as
// the search indexes of the open rows have it word for word (with the
// value term below): the planner takes a partial index only for its own
// condition, and PostgreSQL estimates the column's states only when they
// are not wrapped in COALESCE.
QString naoBaixada(const QString &s)
{
    return "(" + s + ".situacao IS NULL OR " + s + ".situacao NOT IN ('B', 'C'))";
}

} // namespace

// Read from the open rows' indexes: the years of copies of paid bills are
// never read (CROSS JOIN keeps SQLite from starting at the copies when a
// kind's table is small or new; PostgreSQL reorders it, and would hash
// every sent copy of a kind, so there each open row looks up its own
// copies, OFFSET 0 keeping the lookup from being merged back into a join).
// A copy's key names one row of its kind's source, so each copy comes once.
QString EnviadasEmAberto(db::Connection &c)
{
    const QString g = tabContas(c, "GuiasComRegistro");
    const bool porLinha = c.dialect().lateralJoins();
    const QString doEnvio = "a.CodGuiasComRegistro, a.Tipo, a.Indice, a.Num_guia, a.Data_ref, a.DataEmissao,"
                            " a.DataVencimento, a.GuiaCodBarras";
    QStringList partes;
    for (const FonteGuia &f : FontesGuia(c, "a")) {
        const QString copias = f.tipos + " AND a.NumArqGuiasComRegistro <> 0";
        const QString abertas = naoBaixada("s") + " AND COALESCE(" + f.valor + ", 0) <> 0";
        const QString valor = f.valor + " AS vValorGuia FROM " + f.tabela + " s";
        partes << (porLinha ? "SELECT a.*, " + valor + " CROSS JOIN LATERAL (SELECT " + doEnvio + " FROM " + g +
                                  " a WHERE " + f.chave + " AND " + copias + " OFFSET 0) a WHERE " + abertas
                            : "SELECT " + doEnvio + ", " + valor + " CROSS JOIN " + g + " a WHERE " + f.chave + " AND " +
                                  abertas + " AND " + copias);
    }
    return partes.join(" UNION ALL ");
}

// One copy per distinct sent copy of an open bill, with the value of the
// open row that found it: looked up again per copy, that row would cost
// descents of its kind's index per rebuilt slip for each column read. The
// copy's columns come from the look-up that found it: joined again by its
// identity, PostgreSQL would read every sent copy of the years to hash or
// merge them. In the slips' order, as the batch's move and its file read
// them: the server would otherwise write the rows, and their index
// entries, in the order its hash of the groups gives.
QString ReconstrucaoDosEnviados(db::Connection &c, int tipoEnvio)
{
    const QString slip = "Tipo, Indice, Num_guia, Data_ref, DataEmissao, DataVencimento, GuiaCodBarras";
    return "SELECT Tipo, Indice, Num_guia, Data_ref, 0, " + QString::number(tipoEnvio) +
           ", DataEmissao, DataVencimento, GuiaCodBarras, MAX(vValorGuia) FROM (" + EnviadasEmAberto(c) +
           ") o GROUP BY " + slip + " ORDER BY " + slip;
}

namespace {

// Rebuilds pending copies of the sent slips whose bills are still open.
// Gives the highest identity before the rebuild: the new rows lie above it.
qint64 reconstroiDosEnviados(db::Connection &c)
{
    const QString g = tabContas(c, "GuiasComRegistro");
    const qint64 antes = c.scalar("SELECT COALESCE(MAX(CodGuiasComRegistro), 0) FROM " + g).toLongLong();
    c.exec("INSERT INTO " + g +
           " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
           " GuiaCodBarras, ValorGuia) " + ReconstrucaoDosEnviados(c, kEmConstrucao));
    return antes;
}

// Back from the saved copy; -1 when it is missing or empty.
qint64 restauraCopia(db::Connection &c)
{
    if (!c.tableExists("GuiasComRegistro2"))
        return -1;
    const QString copia = tabContas(c, "GuiasComRegistro2");
    if (c.scalar("SELECT COUNT(*) FROM " + copia).toInt() == 0)
        return -1;
    const QString g = tabContas(c, "GuiasComRegistro");
    const qint64 antes = c.scalar("SELECT COALESCE(MAX(CodGuiasComRegistro), 0) FROM " + g).toLongLong();
    c.exec("INSERT INTO " + g +
           " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
           " GuiaCodBarras, ValorGuia) SELECT tipo, indice, num_guia, data_Ref, numarqguiascomregistro,"
           " CASE WHEN numarqguiascomregistro = 0 AND tipoenvio IN (0, 1) THEN tipoenvio + " +
           QString::number(kEmConstrucao) + " ELSE tipoenvio END, dataemissao, datavencimento, guiacodbarras, valorguia FROM " +
           copia);
    return antes;
}

} // namespace

bool GeraRemessaBaixa_CNAB240(const QString &Pasta, int &NumArq, QString &NomeArquivo, const QString &NomeFormulario,
                              bool RestauraCopia, int CodigoMovimento, const OpcoesRemessa &opcoes)
{
    NumArq = 0;
    NomeArquivo.clear();
    db::Connection &c = ConexaoDe(opcoes);
    if (!CedenteCabe(c))
        return false;
    ArquivoCNAB240 a{Pasta, "BCR_CANCEL_", MomentoDe(opcoes), opcoes, ProgressoDo(NomeFormulario, opcoes.progresso),
                     {}, false};
    a.detalhe.movimentoP = CodigoMovimento == 0 ? QString("02") : zeros(CodigoMovimento, 2);
    a.detalhe.movimentoQ = "01";
    return ExecutaRemessa(
        Pasta,
        [&](Desfecho &d) {
            db::Transaction t(c);
            const qint64 antes = RestauraCopia ? restauraCopia(c) : reconstroiDosEnviados(c);
            const QString g = tabContas(c, "GuiasComRegistro");
            const QString construidas = " NumArqGuiasComRegistro = 0 AND TipoEnvio IN (" + QString::number(kEmConstrucao) +
                                        ", " + QString::number(kEmConstrucao + 1) + ") AND CodGuiasComRegistro > ?";
            if (antes >= 0) {
                // Only the pending copies of slips rebuilt give way; others stay pending.
                c.exec("DELETE FROM " + g + " WHERE NumArqGuiasComRegistro = 0 AND CodGuiasComRegistro <= ? AND EXISTS"
                       " (SELECT 1 FROM " + g + " n WHERE n.CodGuiasComRegistro > ? AND n.Tipo = " + g +
                           ".Tipo AND n.Indice = " + g + ".Indice AND n.Num_guia = " + g + ".Num_guia AND n.Data_ref = " +
                           g + ".Data_ref)",
                       {antes, antes});
            }
            // The mark goes in the update that moves the rows: a second pass
            // would write every row of the batch again.
            const Lote l = antes < 0 ? Lote()
                                     : Forma_Lote(c, construidas, {antes}, a.momento,
                                                  "TipoEnvio = TipoEnvio - " + QString::number(kEmConstrucao));
            if (l.NumArq == 0) {
                t.commit();
                d.mensagem = "Nenhum dado selecionado.";
                d.estilo = caixa::Informacao;
                return;
            }
            GravaCNAB240(d, t, c, l, a);
        },
        NumArq, NomeArquivo);
}

} // namespace rq::banco
