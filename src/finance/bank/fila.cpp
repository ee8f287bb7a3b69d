/*
 * Keeps the queue of registered slips, from the moment one is queued until a batch takes it. The
 * queueing routines add a row with batch 0, Prepara_GuiasComRegistro withholds pending rows whose
 * source no longer matches, and Forma_Lote moves the rows its condition selects into a new batch.
 * Preparation and selection share FontesGuia and the same source test, so both judge a slip alike.
 * Forma_Lote opens no transaction of its own: its lock, batch row and moved rows depend on the one
 * its caller holds.
 */
#include "finance/bank/fila.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"

#include <QHash>

namespace rq::banco {

namespace {

db::Connection &conexaoDe(db::Connection *c)
{
    return c ? *c : *estado().Conexao_Contas;
}

QString fila(db::Connection &c)
{
    return tabContas(c, "GuiasComRegistro");
}

// Only a capital "S", spaces aside, turns a switch on; an empty or any other value is off.
bool ligado(const QString &tela, int indice)
{
    return LeControle(tela, indice).trimmed() == "S";
}

} // namespace

// Callers test the returned pointer before each report, so a null here silences the progress and
// changes nothing else.
ProgressoEnvio *ProgressoDo(const QString &nomeFormulario, ProgressoEnvio *progresso)
{
    return nomeFormulario.trimmed().toUpper() == "FRMENVIOFICHACOMREGISTRO" ? progresso : nullptr;
}

bool AjustaEmissaoVencimento()
{
    return ligado("INSTALACAO", 2);
}

bool RemessaAvisoNumerico()
{
    return ligado("INSTALACAO", 3);
}

QString Busca_ReferenciaAtual(db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    const QString fech =
        c.scalar("SELECT Data_ult_fech FROM " + tabContas(c, "controle") + " WHERE cod_controle = 1").toString().trimmed();
    // The first six digits are read as the first day of that month. Adding 35 days always lands
    // between day 5 and day 8 of the next month, whatever the month's length: "20240531" gives
    // 2024-05-01, then 2024-06-05, so "202406". Text that is no valid month falls back to today's.
    const QDate inicio = QDate::fromString(fech.left(6), "yyyyMM");
    return inicio.isValid() ? inicio.addDays(35).toString("yyyyMM") : QDate::currentDate().toString("yyyyMM");
}

Filtro Filtro_EnvioGuias()
{
    Filtro f;
    // Setting 3 restricts only when it is "N". The comparison is strict against today's midnight,
    // so a slip due today at 00:00 stays out along with the overdue ones.
    if (LeControle("FrmEnvioFichaComRegistro", 3).trimmed() == "N") {
        f.sql += " AND DataVencimento > ?";
        f.binds << QDateTime(QDate::currentDate(), QTime(0, 0));
    }
    // Setting 4 at "N" keeps only the slips of the current reference month. Its value goes in
    // after the due date's, matching the order of the placeholders in the text.
    if (LeControle("FrmEnvioFichaComRegistro", 4).trimmed() == "N") {
        f.sql += " AND Data_ref = ?";
        f.binds << Busca_ReferenciaAtual();
    }
    return f;
}

// The text carries the filter's placeholders, so whoever runs it must also pass f.binds, in the
// same order and after the values of any placeholder placed earlier in the statement.
QString CondicaoPendente(const Filtro &f)
{
    return "NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)" + f.sql;
}

// True means that the statement ran, not that a row was added: a conflict with a pending copy also
// ends in success.
bool Insere_GuiaComRegistro(const DadosFichaComp &g, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    Protecao p;
    return p([&] {
        // Another workstation's pending copy of the slip, queued since it
        // was looked for, stands: the slip waits once (a unique index).
        c.exec("INSERT INTO " + fila(c) +
                   " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, ValorGuia, DataEmissao,"
                   " DataVencimento, GuiaCodBarras) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
               {g.Tipo, g.Indice, g.Num_guia, g.Data_ref, g.TipoEnvio, g.ValorGuia.paraBanco(), g.DataEmissao,
                g.DataVencimento, g.GuiaCodBarras.trimmed()});
    });
}

bool Enfileira_GuiaComRegistro(int tipo, int indice, int numGuia, const QString &dataRef, db::Dinheiro valor,
                               const QDate &emissao, const QDate &vencimento, const QString &guiaCodBarras,
                               bool ajusta, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    DadosFichaComp g = Limpa_DadosFichaComp();
    g.Tipo = tipo;
    g.Indice = indice;
    g.Num_guia = numGuia;
    g.Data_ref = dataRef;
    g.ValorGuia = valor;
    // With `ajusta`, a slip issued on 10 May and due on 5 May is queued as issued on 5 May;
    // without it the issue date goes in unchanged.
    g.DataEmissao = ajusta && vencimento < emissao ? vencimento : emissao;
    g.DataVencimento = vencimento;
    g.GuiaCodBarras = guiaCodBarras.trimmed();
    db::Rows copias;
    Protecao p;
    // The sent copy, when there is one, decides: a slip sent before comes
    // back as a registration.
    if (!p([&] {
            // Descending order puts a pending copy, batch 0, last, so the last row alone tells
            // whether one exists. Rows in states 2, 3 and 4 are left out: a withheld copy neither
            // blocks a new one nor counts as sent.
            copias = c.query("SELECT NumArqGuiasComRegistro FROM " + fila(c) +
                                 " WHERE Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ?"
                                 " AND TipoEnvio NOT IN (2, 3, 4) ORDER BY NumArqGuiasComRegistro DESC",
                             {tipo, indice, numGuia, dataRef});
        }))
        return false;
    // Batches 12 and 0 end in 0, so the slip is already waiting and nothing is added. Batch 12
    // alone falls through and gives state 1, and no rows at all give state 0.
    if (!copias.isEmpty() && copias.back().integer("NumArqGuiasComRegistro") == 0)
        return true;
    g.TipoEnvio = copias.isEmpty() ? 0 : 1;
    return Insere_GuiaComRegistro(g, &c);
}

bool Enfileira_GuiaPorNumero(const QString &numeroDigitado, bool ajusta, db::Connection *conexao)
{
    // Anything typed beyond 14 characters is dropped, while a shorter or non-numeric text is
    // refused before any query.
    const QString n = numeroDigitado.trimmed().left(14);
    if (n.size() < 14 || !soDigitos(n))
        return false;
    db::Connection &c = conexaoDe(conexao);
    // "30100123052024" splits into kind 3, index 1, number 123, month 05 and year 2024; the
    // reference is then turned round to "202405", the year-first form the tables are searched by.
    const int tipo = n.left(1).toInt(), indice = n.mid(1, 2).toInt(), num = n.mid(3, 5).toInt();
    const QString ref = n.mid(10, 4) + n.mid(8, 2);
    QString sql;
    db::Binds b;
    // Kind 0 with index 0 must be tested first, because the next branch also accepts kind 0 and
    // would look for an ordinary bill among the carried-over ones. The aliases give every branch
    // the same column names for the reading below.
    if (tipo == 0 && indice == 0) {
        sql = "SELECT valor_conta AS valor, dt_emissao, dt_venc, GuiaCodBarras FROM " + tabContas(c, "Espelho_conta") +
              " WHERE cod_ligacao = ? AND data_ref = ?";
        b = {num, ref};
    } else if (tipo == 0 || tipo == 1 || tipo == 6) {
        sql = "SELECT vr_contaarraste AS valor, dt_emissao, dt_venc, GuiaCodBarras FROM " + tabContas(c, "ContaArraste") +
              " WHERE tipo = ? AND Indice = ? AND Cod_Ligacao = ? AND data_proc = ?";
        b = {tipo, indice, num, ref};
    } else if (tipo == 3 || tipo == 4) {
        sql = "SELECT valor, dt_emissao, Dt_Venc AS dt_venc, GuiaCodBarras FROM " + tabContas(c, "DA_ESPELHO_CONTA") +
              " WHERE TipoCta = ? AND Indice = ? AND Cod_ligacao = ? AND data_proc = ?";
        b = {tipo, indice, num, ref};
    } else if (tipo == 5) {
        // This source is read without an issue date; the request's own date replaces it further
        // down.
        sql = "SELECT valor, dt_venc, GuiaCodBarras FROM " + tabReq(c, "Espelho_conta") +
              " WHERE Tipo = 5 AND Indice = ? AND Num_requerimento = ? AND Data_ref_requerimento = ?";
        b = {indice, num, ref};
    } else {
        return false;
    }
    const db::Rows r = c.query(sql + " LIMIT 1", b);
    if (r.isEmpty())
        return false;
    const db::Row &o = r.front();
    const QDate venc = o.dateTime("dt_venc").date();
    // For a request slip the due date stands in as issue date when the request or its date is not
    // found.
    const QDate emissao = tipo == 5 ? Busca_DataRequerimento(num, ref, venc, &c) : o.dateTime("dt_emissao").date();
    return Enfileira_GuiaComRegistro(tipo, indice, num, ref, db::Dinheiro::deVariant(o.value("valor")), emissao, venc,
                                     o.text("GuiaCodBarras"), ajusta, &c);
}

QString Registra_GuiaSequencialGrade(int codLigacao, const QString &dataRef, const QDate &emissao,
                                     const QDate &vencimento, db::Dinheiro valor, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    QString numero;
    Protecao p;
    const bool ok = p([&] {
        // Emptied at the start and filled only after the commit, so a run that stops midway cannot
        // hand back a number that was not registered.
        numero.clear();
        db::Transaction t(c);
        const QString grade = tabContas(c, "Sequencial_contas_grade");
        // The lowest number still in "I" is taken. The dialect's row lock, where it has one, keeps
        // another workstation from picking the same number before this transaction ends.
        const db::Rows r = c.query("SELECT sequencial, data_ref FROM " + grade +
                                       " WHERE cod_ligacao = ? AND data_ref = ? AND situacao = 'I'"
                                       " ORDER BY sequencial LIMIT 1" +
                                       c.dialect().forUpdate(),
                                   {codLigacao, dataRef});
        // Leaving here commits nothing, and the empty `numero` tells the caller there was no
        // number to register.
        if (r.isEmpty())
            return;
        const QString ref = r.front().text("data_ref");
        // The number is the sequential in six digits, then month and two-digit year: 123 of
        // "202405" gives "0001230524".
        const QString n = zeros(r.front().integer("sequencial"), 6) + ref.right(2) + ref.mid(2, 2);
        c.exec("UPDATE " + grade + " SET situacao = 'R' WHERE sequencial = ? AND cod_ligacao = ? AND data_ref = ?",
               {r.front().integer("sequencial"), codLigacao, dataRef});
        // No conflict clause here, unlike Insere_GuiaComRegistro: a clash must fail, so that the
        // number is not left in "R" without its queue and history rows.
        c.exec("INSERT INTO " + fila(c) +
                   " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
                   " GuiaCodBarras, ValorGuia) VALUES (0, 0, ?, ?, 0, 1, ?, ?, ?, ?)",
               {codLigacao, dataRef, emissao, vencimento, n, valor.paraBanco()});
        c.exec("INSERT INTO " + tabContas(c, "GuiasComRegistro_Hist") +
                   " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia)"
                   " VALUES (?, 0, 0, ?, ?, " + c.dialect().now() + ", ?)",
               {n, codLigacao, dataRef, valor.paraBanco()});
        t.commit();
        numero = n;
    });
    return ok ? numero : QString();
}

void Altera_TipoEnvioGuia(const QString &guiaCodBarras, int tipoEnvio, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    const QString n = guiaCodBarras.trimmed();
    Protecao p;
    p([&] {
        db::Transaction t(c);
        // Pending copies keep their state, since batch 0 is excluded; only rows already in a batch
        // take `tipoEnvio`.
        c.exec("UPDATE " + fila(c) + " SET TipoEnvio = ? WHERE GuiaCodBarras = ? AND NumArqGuiasComRegistro <> 0",
               {tipoEnvio, n});
        // The number is traced to its slip through its oldest row, because the pending test below
        // goes by the slip's key: a pending copy under a different number also counts.
        const db::Rows r = c.query("SELECT Tipo, Indice, Num_guia, Data_ref FROM " + fila(c) +
                                       " WHERE GuiaCodBarras = ? ORDER BY CodGuiasComRegistro LIMIT 1",
                                   {n});
        if (!r.isEmpty()) {
            const db::Row &g = r.front();
            const db::Binds chave{g.integer("Tipo"), g.integer("Indice"), g.integer("Num_guia"), g.text("Data_ref")};
            const bool pendente = c.scalar("SELECT COUNT(*) FROM " + fila(c) +
                                               " WHERE Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ?"
                                               " AND NumArqGuiasComRegistro = 0",
                                           chave)
                                      .toInt() > 0;
            // A pending copy queued elsewhere since the count stands (the
            // unique index), as in Insere_GuiaComRegistro.
            if (!pendente)
                c.exec("INSERT INTO " + fila(c) +
                           " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao,"
                           " DataVencimento, GuiaCodBarras, ValorGuia)"
                           " SELECT Tipo, Indice, Num_guia, Data_ref, 0, 0, DataEmissao, DataVencimento, GuiaCodBarras,"
                           " ValorGuia FROM " + fila(c) + " WHERE GuiaCodBarras = ? ORDER BY CodGuiasComRegistro LIMIT 1"
                           " ON CONFLICT DO NOTHING",
                       {n});
        }
        // Reached also when the number is unknown or a copy was already pending, so the state
        // change above is kept either way.
        t.commit();
    });
}

// `q` is pasted into the SQL as a name, so it must be the table or alias by which the surrounding
// statement knows the queue. The texts hold no placeholders, which lets callers combine them with
// their own conditions without touching the binds.
QVector<FonteGuia> FontesGuia(db::Connection &c, const QString &q)
{
    // The part of the key that carried-over bills and active-debt guides share; the other two
    // sources name their columns differently and spell out their own.
    const QString chave = "s.Indice = " + q + ".Indice AND s.Cod_ligacao = " + q + ".Num_guia AND s.data_proc = " + q +
                          ".Data_ref";
    return {
        {"CONTAS", q + ".Tipo = 0 AND " + q + ".Indice = 0", tabContas(c, "Espelho_conta"),
         "s.cod_ligacao = " + q + ".Num_guia AND s.data_ref = " + q + ".Data_ref", "s.valor_conta"},
        {"RESUMIDA", "((" + q + ".Tipo = 0 AND " + q + ".Indice > 0) OR " + q + ".Tipo = 1)", tabContas(c, "ContaArraste"),
         "s.tipo = " + q + ".Tipo AND " + chave, "s.vr_contaarraste"},
        {"D.A.", q + ".Tipo IN (3, 4)", tabContas(c, "DA_ESPELHO_CONTA"), "s.TipoCta = " + q + ".Tipo AND " + chave,
         "s.valor"},
        {"REQUERIMENTOS", q + ".Tipo = 5", tabReq(c, "Espelho_conta"),
         "s.Tipo = 5 AND s.Indice = " + q + ".Indice AND s.Num_requerimento = " + q + ".Num_guia AND s.Data_ref_requerimento = " +
             q + ".Data_ref",
         "s.valor"},
    };
}

namespace {

// The queue row `g` has an open source row of this kind with a value and
// the row's number.
QString fonteApta(const FonteGuia &fonte, const QString &g)
{
    // EXISTS gives true or false even when the source value is null, so the NOT put before it in
    // Prepara_GuiasComRegistro also catches slips without a value. Numbers are compared trimmed,
    // with null taken as blank.
    return "EXISTS (SELECT 1 FROM " + fonte.tabela + " s WHERE " + fonte.chave + " AND s.situacao = '0' AND " +
           fonte.valor + " <> 0 AND TRIM(COALESCE(s.GuiaCodBarras, '')) = TRIM(" + g + ".GuiaCodBarras))";
}

} // namespace

QString CondicaoApta(db::Connection &c)
{
    // The table's own name serves as `q`, since Forma_Lote uses the condition in statements that
    // give the queue no alias.
    const QString g = fila(c);
    QStringList fontes;
    for (const FonteGuia &fonte : FontesGuia(c, g))
        fontes << "(" + fonte.tipos + " AND " + fonteApta(fonte, g) + ")";
    // The outer parentheses keep the ORs together when a caller joins this to other conditions
    // with AND. The blank test is needed because a blank number on both sides would pass as equal
    // in fonteApta.
    return "TRIM(COALESCE(GuiaCodBarras, '')) <> '' AND (" + fontes.join(" OR ") + ")";
}

bool Prepara_GuiasComRegistro(const QString &nomeFormulario, ProgressoEnvio *progressoDado, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    ProgressoEnvio *progresso = ProgressoDo(nomeFormulario, progressoDado);
    // Read once, so every statement below works on the same selection even if a setting changes
    // meanwhile.
    const Filtro f = Filtro_EnvioGuias();
    const QString g = fila(c);
    // Only pending copies: a sent copy keeps the number the bank knows.
    const QString pendente = " WHERE " + CondicaoPendente(f);
    Protecao p;
    // Copies without a number go first: the source test alone would let one through if its source
    // were blank too. Once in state 4 they no longer match `pendente`, so the count below leaves
    // them out.
    if (!p([&] { c.exec("UPDATE " + g + " SET TipoEnvio = 4" + pendente + " AND TRIM(COALESCE(GuiaCodBarras, '')) = ''", f.binds); }))
        return false;
    int total = 0;
    if (!p([&] { total = c.scalar("SELECT COUNT(*) FROM " + g + pendente, f.binds).toInt(); }))
        return false;
    if (total == 0)
        return true;
    if (progresso)
        progresso->prgBar_SetMax(total);
    // A copy stays only while its source row is open, has a value and
    // carries the copy's number; one statement per kind of source.
    for (const FonteGuia &fonte : FontesGuia(c, g)) {
        if (progresso)
            progresso->prgBar_SetCaption(QString::fromUtf8("Preparando dados para envio [") + fonte.rotulo + "]...");
        // Only `pendente` has placeholders, so f.binds suffices for each statement. A row withheld
        // by one pass drops out of the later ones.
        if (!p([&] {
                c.exec("UPDATE " + g + " SET TipoEnvio = 4" + pendente + " AND " + fonte.tipos + " AND NOT " +
                           fonteApta(fonte, g),
                       f.binds);
            }))
            return false;
    }
    return true;
}

Lote Forma_Lote(db::Connection &c, const QString &condicao, const db::Binds &binds, const QDateTime &momentoDado,
                const QString &ajuste)
{
    // The workstation's clock, as the file's header: the server's clock or
    // time zone would count an evening's batch as the next day's lot.
    const QDateTime momento = momentoDado.isValid() ? momentoDado : QDateTime::currentDateTime();
    // The day runs from its first moment up to, but not including, the next day's, so a batch made
    // at midnight belongs to one day only.
    const QDateTime dia = momento.date().startOfDay();
    const QString arq = tabContas(c, "ArqGuiasComRegistro");
    // The lock comes before both the pending check and the lot count. Otherwise two writers could
    // read the same highest lot and both use the next one. An empty text means the dialect has no
    // lock statement to run.
    const QString trava = c.dialect().lockTable(arq);
    if (!trava.isEmpty())
        c.exec(trava);
    Lote l;
    const QString g = fila(c);
    // Checked after the lock, so a writer that waited for another finds out here that its rows are
    // gone, and returns zeros before a batch row is written.
    if (c.query("SELECT 1 FROM " + g + " WHERE " + condicao + " LIMIT 1", binds).isEmpty())
        return l;
    // The first batch of a day finds no maximum, which reads as 0 and gives lot 1; after lot 3
    // comes lot 4.
    l.SequencialLote = c.scalar("SELECT MAX(SequencialLote) FROM " + arq +
                                    " WHERE DataGeracaoArq >= ? AND DataGeracaoArq < ?",
                                {dia, momento.date().addDays(1).startOfDay()})
                           .toInt() +
                       1;
    // Inserted with zero count and total, because the rows need the batch number before they can
    // be moved and summed.
    l.NumArq = c.scalar("INSERT INTO " + arq + " (DataGeracaoArq, QtdeGuias, SequencialLote, ValorTotal) VALUES (?, 0, ?, 0)"
                        " RETURNING NumArqGuiasComRegistro",
                        {momento, l.SequencialLote})
                   .toInt();
    // The batch number goes first because its placeholder, in SET, precedes those of the
    // condition. A placeholder inside `ajuste` would shift them all.
    db::Binds mover{l.NumArq};
    mover << binds;
    c.exec("UPDATE " + g + " SET NumArqGuiasComRegistro = ?" + (ajuste.isEmpty() ? QString() : ", " + ajuste) + " WHERE " +
               condicao,
           mover);
    // Summed here, not by SQL: each value rounded as the file carries it.
    qint64 quantas = 0;
    db::Dinheiro total;
    // Read back by batch number, so exactly the moved rows are counted. Rounding each value first
    // matters: three of 0.334 give 0.33 each and 0.99 in all, where rounding their sum would give
    // 1.00.
    for (const db::Row &r : c.query("SELECT ValorGuia FROM " + g + " WHERE NumArqGuiasComRegistro = ?", {l.NumArq})) {
        total += ValorDoArquivo(db::Dinheiro::deVariant(r.at(0)));
        ++quantas;
    }
    c.exec("UPDATE " + arq + " SET QtdeGuias = ?, ValorTotal = ? WHERE NumArqGuiasComRegistro = ?",
           {quantas, total.paraBanco(), l.NumArq});
    return l;
}

// `padrao` comes back when there is no such request, when its date is null and when the query
// fails, so the caller cannot tell these cases apart.
QDate Busca_DataRequerimento(int numRequerimento, const QString &dataRef, const QDate &padrao, db::Connection *conexao)
{
    db::Connection &c = conexaoDe(conexao);
    QDate data = padrao;
    Protecao p;
    p([&] {
        const db::Rows r = c.query("SELECT data_Requerimento FROM " + tabReq(c, "requerimento") +
                                       " WHERE Num_requerimento = ? AND Data_ref_requerimento = ?",
                                   {numRequerimento, dataRef});
        if (!r.isEmpty() && !r.front().isNull("data_Requerimento"))
            data = r.front().dateTime("data_Requerimento").date();
    });
    return data;
}

int Codigo_EspecieTitulo(const QString &especie)
{
    // Keys are in capitals and the lookup raises the case first, so "dm" gives 2. Spaces are not
    // trimmed: " DM" is not found and gives 4.
    static const QHash<QString, int> tabela = {
        {"CH", 1},   {"DM", 2},   {"DMI", 3},  {"DS", 4},   {"DSI", 5},  {"DR", 6},   {"LC", 7},   {"NCC", 8},
        {"NCE", 9},  {"NCI", 10}, {"NCR", 11}, {"NP", 12},  {"NPR", 13}, {"TM", 14},  {"TS", 15},  {"NS", 16},
        {"RC", 17},  {"FAT", 18}, {"ND", 19},  {"AP", 20},  {"ME", 21},  {"PC", 22},  {"NF", 23},  {"DD", 24},
        {QString::fromUtf8("CÉDULA DE PRODUTO RURAL"), 25},
        {"WARRANT", 26},
        {QString::fromUtf8("DÍVIDA ATIVA DE ESTADO"), 27},
        {QString::fromUtf8("DÍVIDA ATIVA DE MUNICÍPIO"), 28},
        {QString::fromUtf8("DÍVIDA ATIVA DA UNIÃO"), 29},
        {"ENCARGOS CONDOMINIAIS", 30},
        {"CC", 31},
        {"OUTROS", 99},
    };
    return tabela.value(especie.toUpper(), 4);
}

} // namespace rq::banco
