/*
 * Classifies requests into nine counters per matrix row and writes the matrix, with chart totals,
 * to a work table. Conta reads the requests by number then month and walks several side sources
 * forward beside them, so the sources must be read in that same order. Colunas picks the counters
 * of a main row, and Contagem adds them and derives the sub-rows. GravaTrabalho adds deadline
 * figures, replaces the table's content and sums the stored rows into chart rows, all in one
 * transaction.
 */
#include "finance/reports/tecnico.h"

#include <algorithm>

namespace rq::tecnico {

namespace {
const QString kNao = "N";

// Any text other than "N" switches the option on, an empty one included.
bool sim(const QString &chave) { return chave.trimmed() != kNao; }

// A source read once per run, walked forward in step with the requests;
// each row's request is read once, by position.
struct Fonte {
    db::Rows linhas;
    // Number and reference of each row, parallel to linhas, so the walks compare them without
    // fetching columns again.
    QVector<qint64> nums;
    QVector<QString> refs;
    // Moves only forward, so one load serves a single pass over the requests in their order.
    int pos = 0;

    void carrega(db::Rows rows)
    {
        linhas = std::move(rows);
        // The column lookup below needs a first row; with none, both walks end at once.
        if (linhas.isEmpty())
            return;
        const int iNum = linhas.front().index("num_requerimento"), iRef = linhas.front().index("data_ref_requerimento");
        nums.resize(linhas.size());
        refs.resize(linhas.size());
        for (int i = 0; i < linhas.size(); ++i) {
            nums[i] = linhas[i].integerAt(iNum);
            refs[i] = linhas[i].textAt(iRef).trimmed();
        }
    }

    // The rows of the request; the walk stops at a later month or, failing
    // that, a greater number, and passes over rows of requests not counted.
    template <class F>
    void anda(const Pedido &p, F &&conta)
    {
        while (pos < linhas.size()) {
            const qint64 num = nums[pos];
            const QString &ref = refs[pos];
            if (num == p.num && ref == p.ref) {
                conta(linhas.at(pos));
                ++pos;
                continue;
            }
            // The row that stops the walk is not consumed: pos stays on it for a later request.
            // With rows for requests 5 and 7 of one month, request 6 passes over the 5 and stops
            // at the 7.
            if (ref > p.ref || num > p.num)
                return;
            ++pos;
        }
    }

    // Exactly the rows of the request (both in number, then month order).
    template <class F>
    void exatos(const Pedido &p, F &&conta)
    {
        // Both keys must be compared in the sort order. With rows (5, "202401") and (5, "202403"),
        // request (5, "202402") skips the first, stops before the second and reports nothing.
        while (pos < linhas.size() && (nums[pos] < p.num || (nums[pos] == p.num && refs[pos] < p.ref)))
            ++pos;
        for (; pos < linhas.size() && nums[pos] == p.num && refs[pos] == p.ref; ++pos)
            conta(linhas.at(pos));
    }
};

// Attended by the type's switches other than work orders: the column of a
// request attended in or before the month, or -1.
int atendidoSemOs(const Pedido &p, bool noMes)
{
    const int atendido = noMes ? 5 : 3;
    // The first switch that is on decides alone: with informaContas on, state 2 gives -1 even if
    // emiteConta is on too. With both off, the request counts as attended whatever its state.
    if (sim(p.informaContas))
        return p.situacao == 5 ? atendido : -1;
    if (sim(p.emiteConta))
        return p.situacao == 2 ? atendido : -1;
    return atendido;
}

// Adds one request at a time to the matrix. pedido must be called before atualiza and in the order
// of the sources, which only move forward. It keeps a pointer to the Pedido and references to the
// options and the matrix, so these must outlive its use.
class Contagem {
public:
    Contagem(const Opcoes &o, Matriz &m) : o_(o), m_(m) {}

    Fonte altcad, classif, orcamento;

    void pedido(const Pedido &p, bool osFechada)
    {
        p_ = &p;
        fechada_ = osFechada;
        noMes_ = p.ref == o_.mesChave;
        primeira_ = true;
    }

    void atualiza(const QString &chave, const QString &grupo, int coluna)
    {
        // The count goes in at once because the calls to acha further down may append rows and
        // move the one `l` refers to. The blank label marks a main row, which SomaValor_Temporario
        // relies on.
        Linha &l = m_.acha(chave, grupo, " ");
        if (coluna >= 0 && coluna < 9)
            ++l.v[coluna];
        if (!primeira_)
            return;
        // atualiza runs once per column and per connection type, but the sub-rows must count a
        // request once. A state 6 request of the month arrives with columns 0 and 2, and only the
        // first call goes on; its sub-rows hang under that call's key.
        primeira_ = false;
        if (o_.desmembrarAltCad)
            altcad.anda(*p_, [&](const db::Row &r) {
                const int item = int(r.integer(QStringLiteral("Tipo_AltCad")));
                // The main row's key is the prefix: item 7 adds "AltCad07" to it. Sub-rows
                // therefore keep the three-digit type code in front and sort after their main row.
                subLinha(m_.acha(chave + "AltCad" + QString::number(item).rightJustified(2, '0'), grupo,
                                 RotuloAltCad(item)),
                         true);
            });
        classif.anda(*p_, [&](const db::Row &r) {
            subLinha(m_.acha(chave + QString::number(r.integer(QStringLiteral("cod_Classif"))).rightJustified(2, '0'), grupo,
                             r.text(QStringLiteral("descricao")).trimmed()),
                     false);
        });
        orcamento.anda(*p_, [&](const db::Row &r) {
            const QString nat = r.text(QStringLiteral("natureza"));
            // The source loads only natures starting with ORÇAMENTO: or VISTORIA, so what fails
            // the first test is an inspection.
            const QString rotulo = nat.startsWith(QString::fromUtf8("ORÇAMENTO:")) ? QString::fromUtf8("ORÇAMENTO")
                                                                                   : QString("VISTORIA");
            orcamentoLinha(m_.acha(chave + "  ." + rotulo, grupo, rotulo), r.text(QStringLiteral("situacao")).trimmed());
        });
    }

private:
    // Sub-rows of items and classifications: attended means states 4 and 5.
    void subLinha(Linha &l, bool item)
    {
        const int s = p_->situacao;
        if (s == 6)
            ++l.v[0];
        if (s == 7) {
            // State 7 ends here and is not counted in the month, while state 6 still reaches the
            // month counter below.
            ++l.v[1];
            return;
        }
        if (noMes_)
            ++l.v[2];
        if (s == 6)
            return;
        // For types with work orders, state 5 in the month adds to 2 and 5, and in an earlier
        // month only to 3. State 3 goes to 7 when its order was closed unexecuted, whatever the
        // month, otherwise to 6 or 4. State 1 reaches column 8 for items only, not for
        // classifications.
        if (sim(p_->emiteOs)) {
            if (s == 4 || s == 5)
                ++l.v[noMes_ ? 5 : 3];
            else if (s == 3)
                ++l.v[fechada_ ? 7 : noMes_ ? 6 : 4];
            else if (s == 1 && item)
                ++l.v[8];
            return;
        }
        if (const int c = atendidoSemOs(*p_, noMes_); c >= 0)
            ++l.v[c];
    }

    // Budget and inspection rows go by the work order's own state, and a
    // cancelled request still reaches the month and work-order counts.
    void orcamentoLinha(Linha &l, const QString &situacaoOs)
    {
        const int s = p_->situacao;
        if (s == 6)
            ++l.v[0];
        // No return here, unlike subLinha: a state 7 request of the month whose order is in state
        // "4" adds to columns 1, 2 and 5.
        if (s == 7)
            ++l.v[1];
        if (noMes_)
            ++l.v[2];
        if (s == 6)
            return;
        if (sim(p_->emiteOs)) {
            if (situacaoOs == "1" || situacaoOs == "3" || situacaoOs == "4" || situacaoOs == "5")
                ++l.v[noMes_ ? 5 : 3];
            else if (situacaoOs == "0" && s != 7)
                ++l.v[noMes_ ? 6 : 4];
            return;
        }
        if (const int c = atendidoSemOs(*p_, noMes_); c >= 0)
            ++l.v[c];
    }

    const Opcoes &o_;
    Matriz &m_;
    const Pedido *p_ = nullptr;
    bool fechada_ = false, noMes_ = false, primeira_ = true;
};

// Uses the owner of the connection passed in, so the same table name reads from a different
// database on the month and on the work connection.
QString tab(const db::Connection &c, const QString &t) { return c.tableName(c.ownDb(), t); }
} // namespace

// Group and label matter only when the key is new; later calls with the same key return the
// existing row unchanged. The reference holds until the next call that appends.
Linha &Matriz::acha(const QString &chave, const QString &grupo, const QString &rotulo)
{
    if (const auto it = porChave_.constFind(chave); it != porChave_.cend())
        return linhas_[*it];
    Linha l;
    l.indice = QString::number(linhas_.size() + 1).rightJustified(10, '0');
    l.chave = chave;
    l.grupo = grupo;
    l.rotulo = rotulo;
    // The position is stored before the append, while size() is still the index the new row will
    // get.
    porChave_.insert(chave, int(linhas_.size()));
    linhas_.append(l);
    return linhas_.last();
}

void Matriz::limpa()
{
    // Both must be emptied together, since porChave_ holds positions in linhas_.
    linhas_.clear();
    porChave_.clear();
}

// An unknown type gives an empty group, which makes Conta skip the request. The texts must equal
// the groups in LinhasGrafico, because the chart sums select rows by them.
QString Grupo(int tipo)
{
    switch (tipo) {
    case 0: return QString::fromUtf8("Alteração Cadastral");
    case 1: return QString::fromUtf8("Pedido de Ligação");
    case 2: return QStringLiteral("Requerimentos Diversos");
    case 3: return QString::fromUtf8("OS à Revelia");
    default: return {};
    }
}

QString RotuloAltCad(int item)
{
    static const char *const rotulos[] = {
        "ALT. NOME", "ALT. END. IMÓVEL", "ALT. END. CORRESP.", "ALT. OBS. CONTA", "ALT. ECONOMIAS/CATEG.",
        "ALT. VENCIMENTO", "ALT. TELEFONE", "ALT. RG", "ALT. HIDRÔMETRO", "ALT. SERVIÇO", "ALT. TIPO DE COBRANÇA",
        "ALT. OBS. LEITURA", "ALT. SERVIÇO ADICIONAL", "ALT. NOME PROPRIETÁRIO", "ALT. CIC", "ALT. CNPJ",
        "ALT. CONVÊNIO", "ALT. PRAZO CORTE", "ALT. ENTREGA DA CONTA", "ALT. INSCRIÇÃO CADASTRAL",
        "ALT. END. CORRESP.", "ALT. TEL. CELULAR USUÁRIO", "ALT. TEL. COMERCIAL USUÁRIO", "ALT. EMAIL USUÁRIO",
        "ALT. TEL. RESID. PROPR.", "ALT. TEL. CELULAR PROPR.", "ALT. TEL. COMERCIAL PROPR.", "ALT. RG PROPR.",
        "ALT. CPF PROPR.", "ALT. CNPJ PROPR.", "ALT. EMAIL PROPR.", "ALT. DCO", "ALT. CONSUMO FIXO",
        "ALT. ÁREA CONSTRUÍDA"};
    // Items count from 1, so item 1 reads rotulos[0], and numbers outside 1 to 34 give an empty
    // label. Items 3 and 21 share a text but stay separate rows, since the key carries the item
    // number.
    return item >= 1 && item <= 34 ? QString::fromUtf8(rotulos[item - 1]) : QString();
}

// The text becomes part of the row key. Without the split, connection types therefore merge into
// at most three rows per type code, and whatever is neither "A" nor "E" falls under water and
// sewage.
QString DescricaoLigacao(bool desmembrar, const QString &descricaoTipo, const QString &tipoAgua)
{
    if (desmembrar)
        return descricaoTipo.trimmed();
    if (tipoAgua == "A")
        return QString::fromUtf8("LIGAÇÃO DE ÁGUA");
    if (tipoAgua == "E")
        return QString::fromUtf8("LIGAÇÃO DE ESGOTO");
    return QString::fromUtf8("LIGAÇÃO DE ÁGUA E ESGOTO");
}

// Returns the counters one request adds to its main row. With work orders, state 4 in the month
// gives 2 and 5, state 3 from an earlier month with no closed order gives 4, and state 6 in the
// month gives 0 and 2. State 7 gives 1 and nothing else. The result can be empty, and then the
// request opens no row.
QVector<int> Colunas(const Pedido &p, bool noMes, bool osFechadaNaoExecutada)
{
    QVector<int> out;
    const int s = p.situacao;
    if (s == 6)
        out << 0;
    if (s == 7)
        return out << 1;
    if (noMes)
        out << 2;
    if (s == 6)
        return out;
    if (sim(p.emiteOs)) {
        // Main rows also take states 91 and 95 as attended and state 2 into column 8, which
        // subLinha does not, so main and sub-row counts can differ.
        if (s == 4 || s == 5 || s == 91 || s == 95)
            out << (noMes ? 5 : 3);
        else if (s == 3)
            out << (osFechadaNaoExecutada ? 7 : noMes ? 6 : 4);
        else if (s == 1 || s == 2)
            out << 8;
        return out;
    }
    if (const int c = atendidoSemOs(p, noMes); c >= 0)
        out << c;
    return out;
}

Matriz Conta(db::Connection &req, const Opcoes &o, bool *vazio)
{
    Matriz m;
    QString sql = "SELECT requerimento.num_requerimento, requerimento.data_ref_requerimento, requerimento.situacao,"
                  " tipo_requerimento.cod_requerimento, tipo_requerimento.descricao, tipo_requerimento.tipo,"
                  " tipo_requerimento.emite_os, tipo_requerimento.informa_Contas_e_Consumo,"
                  " tipo_requerimento.emite_conta FROM " +
                  tab(req, "Requerimento") + " requerimento, " + tab(req, "Tipo_Requerimento") +
                  " tipo_requerimento WHERE requerimento.tipo_requerimento = tipo_requerimento.cod_requerimento"
                  " AND tipo_requerimento.situacao = 'A'";
    if (!o.exibirFinalizados)
        sql += " AND requerimento.situacao <> 6 AND requerimento.situacao <> 7";
    // The conditions are pasted straight after the WHERE clause, so they must be empty or start
    // with " AND", with their binds in the order of their marks. The ORDER BY is what the forward
    // walks depend on.
    sql += o.condicoes + " ORDER BY requerimento.num_requerimento, requerimento.data_ref_requerimento";
    const db::Rows pedidos = req.query(sql, o.binds);
    if (vazio)
        *vazio = pedidos.isEmpty();
    // Leaving before the sources are loaded spares their queries, and the column lookup further
    // down needs a first row.
    if (pedidos.isEmpty())
        return m;

    Contagem c(o, m);
    const QString ordem = " ORDER BY num_requerimento, data_ref_requerimento";
    // Loaded only when the items are split out; atualiza tests the same option before walking it.
    if (o.desmembrarAltCad)
        c.altcad.carrega(req.query("SELECT num_requerimento, data_ref_requerimento, Tipo_AltCad FROM " +
                                    tab(req, "Requerimento_AltCad") + ordem));
    c.classif.carrega(req.query(
        "SELECT os.num_requerimento, os.data_ref_requerimento, cc.descricao, oc.cod_classif AS cod_Classif FROM " +
        tab(req, "OS") + " os, " + tab(req, "OS_Classif") + " oc, " + tab(req, "OS_CadClassif") +
        " cc WHERE os.num_os = oc.num_os AND os.ano_os = oc.ano_os AND oc.cod_classif = cc.cod_classif"
        " ORDER BY os.num_requerimento NULLS FIRST, os.data_ref_requerimento NULLS FIRST"));
    c.orcamento.carrega(req.query("SELECT num_requerimento, data_ref_requerimento, natureza, situacao FROM " +
                                       tab(req, "OS") + " WHERE natureza LIKE ? OR natureza LIKE ?"
                                       " ORDER BY num_requerimento NULLS FIRST, data_ref_requerimento NULLS FIRST",
                                   {QString::fromUtf8("ORÇAMENTO:%"), QString("VISTORIA%")}));

    // Connection types and closed-not-executed work orders of every request,
    // read once each in the requests' order instead of once per request.
    Fonte ligacoes, fechadas;
    // NULLS FIRST places rows without a request at the front explicitly, instead of leaving their
    // place to the database's default, so they do not interrupt the ascending walk.
    ligacoes.carrega(req.query("SELECT pl.num_requerimento, pl.data_ref_requerimento, tl.descricao, tl.Tipo FROM " +
                               tab(req, "PEDIDO_LIGACAO_tipo") + " pl, " + tab(req, "TIPO_LIGACAO") +
                               " tl WHERE pl.cod_tipo_ligacao = tl.cod_tipo_ligacao AND tl.Situacao = 'A'"
                               " ORDER BY pl.num_requerimento NULLS FIRST, pl.data_ref_requerimento NULLS FIRST,"
                               " pl.cod_tipo_ligacao NULLS FIRST"));
    fechadas.carrega(req.query("SELECT DISTINCT num_requerimento, data_ref_requerimento FROM " + tab(req, "OS") +
                               " WHERE situacao = '4'"
                               " ORDER BY num_requerimento NULLS FIRST, data_ref_requerimento NULLS FIRST"));

    // Column positions are resolved once on the first row and reused for each request.
    const db::Row &c0 = pedidos.front();
    const int iNum = c0.index("num_requerimento"), iRef = c0.index("data_ref_requerimento"),
              iSit = c0.index("situacao"), iCod = c0.index("cod_requerimento"), iDescr = c0.index("descricao"),
              iTipo = c0.index("tipo"), iOs = c0.index("emite_os"), iInf = c0.index("informa_Contas_e_Consumo"),
              iConta = c0.index("emite_conta");
    for (const db::Row &r : pedidos) {
        Pedido p;
        p.num = r.integerAt(iNum);
        p.ref = r.textAt(iRef).trimmed();
        p.situacao = int(r.integerAt(iSit));
        p.cod = int(r.integerAt(iCod));
        p.descricao = r.textAt(iDescr).trimmed();
        p.tipo = int(r.integerAt(iTipo));
        p.emiteOs = r.textAt(iOs);
        p.informaContas = r.textAt(iInf);
        p.emiteConta = r.textAt(iConta);
        const QString grupo = Grupo(p.tipo);
        if (grupo.isEmpty())
            continue;
        bool fechada = false;
        // Only state 3 of types with work orders uses this flag, so other requests skip the walk;
        // the next exatos call moves past their rows.
        if (p.situacao == 3 && sim(p.emiteOs))
            fechadas.exatos(p, [&](const db::Row &) { fechada = true; });
        const bool noMes = p.ref == o.mesChave;
        c.pedido(p, fechada);
        // The three-digit code opens each key, code 12 giving "012" plus the description;
        // GravaTrabalho cuts it off again to find the type.
        const QString codigo = QString::number(p.cod).rightJustified(3, '0');
        const auto classifica = [&](const QString &descricao) {
            for (int col : Colunas(p, noMes, fechada))
                c.atualiza(codigo + descricao, grupo, col);
        };
        if (p.tipo != 1) {
            classifica(p.descricao);
            continue;
        }
        // A connection request is classified once for each of its active connection types, and
        // with none it counts nowhere.
        ligacoes.exatos(p, [&](const db::Row &l) {
            classifica(DescricaoLigacao(o.desmembrarPedLig, l.text(QStringLiteral("descricao")),
                                        l.text(QStringLiteral("Tipo")).trimmed()));
        });
    }
    return m;
}

bool NoPrazo(const QDateTime &dataRequerimento, const QDateTime &termino, const QString &tempoExecucao,
             const QString &emiteOs)
{
    if (!sim(emiteOs))
        return true;
    // The last three characters are the amount and a leading D means days, anything else hours.
    // "D005" on a request of 10/03 14:00 sets the limit at 15/03 14:00; a text without a number
    // gives a limit of zero.
    const int n = tempoExecucao.right(3).trimmed().toInt();
    const QDateTime prazo = tempoExecucao.startsWith('D') ? dataRequerimento.addDays(n)
                                                          : dataRequerimento.addSecs(qint64(n) * 3600);
    if (termino != prazo)
        return termino < prazo;
    return dataRequerimento.time() > termino.time();
}

const QVector<LinhaGrafico> &LinhasGrafico()
{
    // Each entry sums one stored column of a group into one chart column. GravaTrabalho stores
    // counter 2 in valor08 and counter 5 in valor11, which feed the requested and executed bars;
    // valor04 and valor05 hold the deadline figures. Two groups share campo10, and the leading
    // blanks keep their labels distinct. The six-digit keys cannot equal the ten-digit ones acha
    // gives out.
    static const QVector<LinhaGrafico> linhas{
        {"100000", "campo04", "Solicitado", "valor16", "valor08", "Alteração Cadastral", ""},
        {"100001", "campo04", "Executado", "valor16", "valor11", "Alteração Cadastral", ""},
        {"100008", "campo08", "Executado no prazo", "valor20", "valor04", "Alteração Cadastral", ""},
        {"100009", "campo08", "Executado fora do prazo", "valor20", "valor05", "Alteração Cadastral", ""},
        {"100002", "campo05", "Solicitado", "valor17", "valor08", "OS à Revelia", ""},
        {"100003", "campo05", "Executado", "valor17", "valor11", "OS à Revelia", ""},
        {"100010", "campo09", "Executado no prazo", "valor21", "valor04", "OS à Revelia", ""},
        {"100011", "campo09", "Executado fora do prazo", "valor21", "valor05", "OS à Revelia", ""},
        {"100004", "campo06", "Solicitado", "valor18", "valor08", "Pedido de Ligação", ""},
        {"100005", "campo06", "Executado", "valor18", "valor11", "Pedido de Ligação", ""},
        {"100012", "campo10", " Executado no prazo", "valor22", "valor04", "Pedido de Ligação", ""},
        {"100013", "campo10", " Executado fora do prazo", "valor22", "valor05", "Pedido de Ligação", ""},
        {"100006", "campo07", "Solicitado", "valor19", "valor08", "Requerimentos Diversos", ""},
        {"100007", "campo07", "Executado", "valor19", "valor11", "Requerimentos Diversos", ""},
        {"100014", "campo10", "  Executado no prazo", "valor23", "valor04", "Requerimentos Diversos", "nprazo"},
        {"100015", "campo10", "  Executado fora do prazo", "valor23", "valor05", "Requerimentos Diversos",
         "fprazo"},
    };
    return linhas;
}

} // namespace rq::tecnico

namespace rq::tecnico {

namespace {
constexpr qint64 kMaiorSmallint = 32767;

struct Prazos {
    qint64 noPrazo = 0, foraDoPrazo = 0;
};

Prazos prazosDoTipo(db::Connection &trab, db::Connection &mes, int cod, const QString &mesChave)
{
    Prazos p;
    const QString emiteOs =
        mes.scalar("SELECT emite_os FROM " + tab(mes, "Tipo_Requerimento") + " WHERE cod_requerimento = ?", {cod})
            .toString();
    // The execution time is read on the work connection, while the work-order switch above and the
    // orders below come from the month's.
    const QString tempo = trab.scalar("SELECT TempoExecucao FROM " + tab(trab, "Tipo_Requerimento") +
                                          " WHERE cod_requerimento = ?",
                                      {cod})
                              .toString();
    const db::Rows ordens = mes.query(
        "SELECT os.data_os_termino, r.data_requerimento FROM " + tab(mes, "OS") + " os, " +
            tab(mes, "Requerimento") +
            " r WHERE os.num_requerimento = r.num_requerimento AND os.data_ref_requerimento = r.data_ref_requerimento"
            " AND r.tipo_requerimento = ? AND r.data_ref_requerimento = ? AND os.situacao <> '7' AND os.situacao <> '0'",
        {cod, mesChave});
    for (const db::Row &o : ordens) {
        if (NoPrazo(o.dateTime("data_requerimento"), o.dateTime("data_os_termino"), tempo, emiteOs))
            ++p.noPrazo;
        else
            ++p.foraDoPrazo;
    }
    return p;
}
} // namespace

QString LinhaExcedente(const Matriz &m)
{
    // Checks the counters that go to valor11 through valor14 and returns the key of the first row
    // over the limit: 32767 passes, 32768 does not. An empty result means they all fit.
    for (const Linha &l : m.linhas())
        for (int i = 5; i < 9; ++i)
            if (l.v[i] > kMaiorSmallint)
                return l.chave;
    return {};
}

qint64 SomaValor_Temporario(db::Connection &trab, const QString &tabela, const QString &coluna,
                            const QString &grupo)
{
    // The blank campo03 limits the sum to main rows; labelled sub-rows repeat the same requests
    // and would be counted again.
    const QVariant v = trab.scalar("SELECT SUM(" + coluna + ") AS vResult FROM " + trab.tableName({}, tabela) +
                                       " WHERE campo02 = ? AND LTRIM(RTRIM(campo03)) = ''",
                                   {grupo});
    // SUM over no rows is null, which here means zero.
    return v.isNull() ? 0 : qint64(v.toDouble());
}

void GravaTrabalho(db::Connection &trab, const QString &tabela, db::Connection &mes, const Matriz &m,
                   const QString &mesChave)
{
    const QString t = trab.tableName({}, tabela);
    const QString alteracao = Grupo(0);

    // The first row of each type code, by group then key, gets the figures.
    QVector<int> ordem(m.linhas().size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    // Sorts positions and leaves the matrix as it is, using the 50 characters of the key that get
    // stored. A main row's key is a prefix of its sub-rows' keys, so it comes first. When the cut
    // makes them equal, the stable sort keeps the main row ahead, as it was created earlier.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        const Linha &x = m.linhas()[a], &y = m.linhas()[b];
        if (x.grupo != y.grupo)
            return x.grupo < y.grupo;
        return x.chave.left(50) < y.chave.left(50);
    });
    QHash<int, Prazos> prazos;
    QString ultimo;
    for (int i : ordem) {
        const QString cod = m.linhas()[i].chave.left(3);
        // Only the first row of a code gets the deadline figures; on every row, the group sums
        // would multiply them.
        if (cod == ultimo)
            continue;
        ultimo = cod;
        prazos.insert(i, prazosDoTipo(trab, mes, cod.toInt(), mesChave));
    }

    // The old rows go and the new ones come in under one commit, made only after the last chart
    // row.
    db::Transaction tr(trab);
    trab.exec("DELETE FROM " + t);
    const QString insere = "INSERT INTO " + t +
                           " (Indice, campo01, campo02, campo03, valor01, valor04, valor05, valor06, valor07,"
                           " valor08, valor09, valor10, valor11, valor12, valor13, valor14)"
                           " VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (int i = 0; i < m.linhas().size(); ++i) {
        const Linha &l = m.linhas()[i];
        // Rows without figures of their own get zeros here.
        Prazos p = prazos.value(i);
        // In this group a row with no deadline figures counts what was attended in the month as on
        // time: counter 5 at 8 gives valor04 = 8 and valor05 = 0.
        if (l.grupo == alteracao && p.noPrazo == 0 && p.foraDoPrazo == 0)
            p.noPrazo = l.v[5];
        // The order must follow the column list: six values here, then the nine counters into
        // valor06 to valor14. valor01 is a fixed 0 on these rows and 1 on the chart rows.
        db::Binds b{l.indice, l.chave.left(50), l.grupo, l.rotulo, p.noPrazo, p.foraDoPrazo};
        for (qint64 v : l.v)
            b << v;
        trab.exec(insere, b);
    }
    // This must follow the matrix inserts, because each sum is read back from the table. Chart
    // rows leave campo02 empty, so they do not enter the sums of later ones.
    for (const LinhaGrafico &g : LinhasGrafico()) {
        const QString grupo = QString::fromUtf8(g.grupo);
        const qint64 soma = SomaValor_Temporario(trab, tabela, g.soma, grupo);
        QStringList campos, valores;
        db::Binds b{QString::fromUtf8(g.indice)};
        for (int c = 1; c <= 11; ++c) {
            const QString nome = QString("campo%1").arg(c, 2, 10, QChar('0'));
            campos << nome;
            // Each campo column gets a bind, empty unless it is the entry's label column or
            // campo11, so one statement shape serves all entries.
            b << (nome == g.colRotulo ? QString::fromUtf8(g.rotulo)
                  : nome == "campo11" ? QString::fromUtf8(g.campo11)
                                      : QString(""));
        }
        for (int v = 16; v <= 23; ++v) {
            const QString nome = QString("valor%1").arg(v);
            valores << nome;
            b << (nome == g.colValor ? soma : qint64(0));
        }
        // The marks must match the binds: one key, eleven campo values and eight valor values,
        // twenty in all.
        trab.exec("INSERT INTO " + t + " (Indice, " + campos.join(", ") + ", valor01, " + valores.join(", ") +
                      ") VALUES (?" + QString(", ?").repeated(11) + ", 1" + QString(", ?").repeated(8) + ")",
                  b);
    }
    tr.commit();
}

} // namespace rq::tecnico
