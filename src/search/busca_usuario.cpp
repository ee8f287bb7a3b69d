/*
 * Runs the customer searches over the usuario table and turns the rows found into display lines
 * and matrix rows. A search by text refuses invalid or blank input, cuts a picked list line back
 * to its key, then builds SQL whose "?" marks are filled from a bind list. That list must grow in
 * the order in which the marks stand in the SQL. ContextoBusca carries the connection, the
 * situation filter and the line cap through it all. Linhas and matriz grow in step, so one index
 * names the same hit in both. LocalizaFiltro goes the other way, from a picked line back to its
 * full customer record.
 */
#include "search/busca_usuario.h"
#include "search/linhas.h"

#include "common/limites.h"

#include <optional>
#include <utility>

namespace rq::search {

namespace {

// Matriz finds cod_ligacao, situacao and servico by name in the rows, so a query whose matrix
// shows the situation must select this list or at least those columns.
const QString kBase = "usuario.cod_ligacao, usuario.dv_ligacao, usuario.nome, usuario.situacao, usuario.servico, "
                      "usuario.hidrometro";
// Starts with its own comma, so it can follow a column list or be left out without touching the
// text around it.
const QString kLote = ", usuario.cadsetor, usuario.cadquadra, usuario.cadsubquadra, usuario.cadlote, usuario.cadsublote";
// Only what the lines show: the customer name search reads its list from
// its index alone (usuario_nome_ordem), which holds these columns.
const QString kEndereco = ", usuario.num_imo, usuario.compl_imo, logradouro.tipo, logradouro.nome_logradouro, "
                          "bairro.nome_bairro";
// Both joins are inner: a customer whose street, or whose street's neighbourhood, has no row drops
// out of the name, CEP and address lists.
const QString kRuas = " INNER JOIN logradouro ON usuario.end_imo = logradouro.cod_logradouro "
                      "INNER JOIN bairro ON logradouro.cod_bairro = bairro.cod_bairro";
// Built from kRuas, which must stay defined above it: constants of one source file are initialised
// in the order they are written.
const QString kJuncao = " FROM usuario" + kRuas;

// The lot's columns only where the lines show them: a broad search holds
// every listed row in memory at once, and past a few tens of thousands of
// rows each column more costs every row more (the rows outgrow the caches).
QString Lote(const ContextoBusca &c)
{
    // The same flag is handed to ColunasEndereco and to the line builders, so the lot columns are
    // looked for only when this has put them in the query.
    return c.exibeLote ? kLote : QString();
}

QString Limite(int n)
{
    // The row past the cap is how a cut list is told from one that just fits: with a cap of 100
    // the query asks for 101, and only a 101st row sets cortado.
    return " LIMIT " + QString::number(n + 1);
}

// The list's order past its cap is the same on both backends: the texts
// shown (folded, then as stored, by character codes), then the connection,
// which is unique. The first text is the one the prefix filters, never
// NULL: its folded key is ordered as its index holds it, so a broad prefix
// reads only the rows up to the cap.
QString Ordem(const ContextoBusca &c, std::initializer_list<QString> textos)
{
    const db::Dialect &d = c.contas->dialect();
    QString sql = " ORDER BY ";
    bool primeiro = true;
    for (const QString &t : textos) {
        const QString e = "COALESCE(" + t + ", '')";
        if (primeiro)
            sql += d.prefixIndexOrder(d.fold(t));
        else
            sql += d.binaryOrder(d.fold(e));
        // Texts that fold to the same key are still told apart by their stored form. The comma
        // left at the end needs no special case for the last text, since the connection code
        // closes the clause.
        sql += ", " + d.binaryOrder(e) + ", ";
        primeiro = false;
    }
    return sql + "usuario.cod_ligacao";
}

// A blank or zero input is refused with the list left alone; limpaLista is passed as true where
// the text is not a number at all.
Resultado Recusa(const QString &mensagem, bool limpaLista = false)
{
    Resultado r;
    r.recusa = mensagem;
    r.limpaLista = limpaLista;
    return r;
}

// Where the matrix row's columns sit in the rows of one result.
struct ColunasMatriz {
    // The positions hold for the rows of one query only. Without comSituacao the last two stay at
    // -1, which tells Matriz to leave the situation cells alone, so queries that don't select
    // those columns can still use it.
    ColunasMatriz(const db::Row &u, bool comSituacao)
        : codLigacao(Coluna(u, QStringLiteral("cod_ligacao"))),
          situacao(comSituacao ? Coluna(u, QStringLiteral("situacao")) : -1),
          servico(comSituacao ? Coluna(u, QStringLiteral("servico")) : -1)
    {
    }
    int codLigacao, situacao, servico;
};

// Fills the cells shared by the searches. Cells 8 and 9 are left to the searches that show a field
// of their own, such as the lot or the old code, and cell 11 to the reading-route search.
LinhaMatriz Matriz(const QString &numero, const db::Row &u, const QString &coluna3, const ContextoBusca &c,
                   const ColunasMatriz &k)
{
    // Built for every listed row: the fixed texts are made once.
    static const QString kSituacao = QString::fromUtf8("Situação"), kServico = QString::fromUtf8("Serviço");
    LinhaMatriz m = NovaLinhaMatriz();
    m[1] = numero;
    m[2] = Zeros(InteiroEm(u, k.codLigacao), 5);
    m[3] = coluna3;
    if (k.situacao >= 0) {
        m[4] = kSituacao;
        m[5] = kServico;
        m[6] = u.textAt(k.situacao);
        m[7] = TextoServico(InteiroEm(u, k.servico));
    }
    m[10] = c.tipoRotaLeitura;
    return m;
}

// Looks the columns up again for each row. The name and address searches, whose lists can be
// broad, keep a ColunasMatriz and call the form above instead.
LinhaMatriz Matriz(const QString &numero, const db::Row &u, const QString &coluna3, const ContextoBusca &c,
                   bool situacao)
{
    return Matriz(numero, u, coluna3, c, ColunasMatriz(u, situacao));
}

// One row more of a list, numbered; past the limit the list is cut (false).
template <class F>
bool UmaLinha(Resultado &r, const db::Row &row, const ContextoBusca &c, F &linha)
{
    // The test comes before the line is made, so the row past the cap only sets cortado and is
    // never listed.
    if (r.linhas.size() >= c.limite) {
        r.cortado = true;
        return false;
    }
    // The number is the count so far plus one, because the line isn't in the list yet: after 4
    // lines the callback gets 5. The callback must add exactly one line, or the numbering and the
    // cap go wrong.
    linha(row, Zeros(r.linhas.size() + 1, 10));
    return true;
}

// Lists the rows of one query, at most up to the limit of the list. Each
// row read is let go once its line is made: its memory goes to the lines
// that follow, and a broad list holds its lines, not its lines and all it
// read as well.
template <class F>
void Lista(Resultado &r, db::Rows rows, const ContextoBusca &c, F &&linha)
{
    if (rows.isEmpty()) {
        r.nadaEncontrado = true;
        return;
    }
    // The query may hold one row more than the cap, and that row makes no line, so the smaller of
    // the two sizes is enough.
    const qsizetype n = qMin(qsizetype(c.limite), r.linhas.size() + rows.size());
    r.linhas.reserve(n);
    r.matriz.reserve(n);
    for (db::Row &row : rows) {
        if (!UmaLinha(r, std::as_const(row), c, linha))
            return;
        // The rows were taken by value and are this function's own, so one can be emptied while
        // the loop goes on. The line just made must not point into the row.
        row = db::Row();
    }
}

// Lists a query's rows as the read hands them, none held but the lines.
template <class F>
void ListaAoVir(Resultado &r, db::Connection &conn, const Consulta &q, const ContextoBusca &c, F &&linha)
{
    // The false from UmaLinha can't stop the read here, so rows past the cap only set cortado
    // again. The query's own LIMIT keeps them to one.
    LeConsulta(conn, q, [&](const db::Row &row) { UmaLinha(r, row, c, linha); });
    // With a cap of zero the first row cuts the list while no line is in it; the test on cortado
    // keeps that from being told as nothing found.
    r.nadaEncontrado = r.linhas.isEmpty() && !r.cortado;
}

} // namespace

QString TextoCortado()
{
    // The single arg call fills both %1 marks. The number is the constant kLimiteLinhas, so the
    // text fits lists whose context keeps that cap.
    return QString::fromUtf8("Foram encontrados mais de %1 registros; somente os primeiros %1 estão na lista. Especifique "
                             "melhor o que está procurando...!")
        .arg(kLimiteLinhas);
}

LinhaMatriz NovaLinhaMatriz()
{
    // Cells 0 to 11 exist from the start, so the searches write them by index without appending;
    // 11 is the last one they may use.
    return LinhaMatriz(12);
}

// Finds one customer by exact code. The text is taken by reference because a picked line is
// rewritten in place to its last seven characters, and the caller goes on with that shorter text.
Resultado BuscaCodigo(const ContextoBusca &c, QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString falta = QString::fromUtf8("É necessário indicar o cód. da ligação. Verifique...!");
    QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(falta);
    if (t.size() == 35) { // a picked short line: its code, "-" and check digit
        texto = t.right(7);
        t = texto.trimmed();
    }
    // The check reads the trimmed text, while the value below comes from the text as typed: "
    // 1234" is checked as "1234", but its value is taken from "  123".
    if (!Numerico(t.left(5)))
        return Recusa(QString::fromUtf8("O código da ligação está incorreto. Verifique...!"), true);
    // The value is taken from the text as typed: leading blanks count among its five characters.
    const qint64 codigo = ValorNumerico(texto.left(5));
    // A text such as "00000" passes the digit check but names no connection, so it gets the same
    // message as a blank one.
    if (codigo == 0)
        return Recusa(falta);
    // The code's mark stands first in the SQL, so its value is bound first; the situation filter
    // then adds its own values behind it.
    db::Binds b{codigo};
    const QString sql = "SELECT cod_ligacao, dv_ligacao, nome, situacao, servico FROM usuario "
                        "WHERE usuario.cod_ligacao = ?" + c.filtro.situacao(b);
    const db::Rows rows = c.contas->query(sql, b);
    Resultado r;
    if (rows.isEmpty()) {
        r.nadaEncontrado = true;
        return r;
    }
    r.linhas << LinhaCurta(rows.front());
    r.matriz << Matriz("1", rows.front(), QString::fromUtf8("Por Código de ligação: ") + Zeros(codigo, 5), c, true);
    return r;
}

// Builds the query for the customer's or the owner's name without running it; BuscaNome reads it.
// The prefix and situation conditions go in the inner query, the streets and the cap in the outer
// one.
Consulta ConsultaNome(const ContextoBusca &c, const QString &criterio, bool proprietario)
{
    Consulta q;
    const db::Dialect &d = c.contas->dialect();
    const QString coluna = proprietario ? "usuario.nome_proprietario" : "usuario.nome";
    // CondicaoLike and the situation filter both append to the binds. C++ doesn't fix which
    // operand of a + runs first, so the situation filter waits for a statement of its own; joined
    // into this one, the values could end up under the wrong marks.
    QString condicao = " WHERE 1 = 1" + CondicaoLike(d, coluna, PadraoPrefixo(criterio), q.binds) + c.filtro.cancelados();
    condicao += c.filtro.situacao(q.binds); // its values after the prefix's
    // The name's folded key, then the name as bytes (never NULL: the prefix
    // filters it), then the connection: the name index's own order.
    const auto ordem = [&](const QString &chave, const QString &nome) {
        return " ORDER BY " + d.prefixIndexOrder(chave) + ", " + d.binaryOrder(nome) + ", usuario.cod_ligacao";
    };
    // PostgreSQL folds an ordering key again for every row that reaches a
    // join, though the index holds it: the customers are read in their order
    // first, their key taken from the index, and their streets joined to
    // them in that order.
    const QString lote = Lote(c);
    // The subquery is named usuario again, so kBase, kRuas and the outer order read its columns as
    // they would the table's. It also selects end_imo, which no line shows but the street join
    // needs. The cap stands only outside: inside, it would count customers whom the inner joins
    // then drop, and the list could come out short. The order is repeated outside because a join
    // alone promises none.
    q.sql = "SELECT " + kBase + (proprietario ? ", " + coluna : QString()) + kEndereco + lote + " FROM (SELECT " +
            kBase + (proprietario ? ", " + coluna : QString()) + ", usuario.num_imo, usuario.compl_imo, usuario.end_imo" +
            lote + ", " + d.fold(coluna) + " AS chave FROM usuario" + condicao + ordem("chave", coluna) +
            d.separateSubquery() + ") usuario" + kRuas + ordem("usuario.chave", coluna) + Limite(c.limite);
    // The plan PostgreSQL keeps for every prefix after a few runs guesses a
    // few hundred customers, under the cap: it joins their streets by hash,
    // which loses the list's order, and sorts all it joined, every customer
    // of a broad prefix where the cap's first are listed. Planned for its
    // prefix, a broad one reads the index in order up to the cap.
    q.planoPorValores = true;
    return q;
}

db::Rows LeConsulta(db::Connection &c, const Consulta &q)
{
    // Each reader honours planoPorValores itself, so whoever runs a Consulta needn't know how it
    // must be planned.
    return q.planoPorValores ? db::queryPlannedForOwnValues(c, q.sql, q.binds) : c.query(q.sql, q.binds);
}

void LeConsulta(db::Connection &c, const Consulta &q, const db::RowSink &cada)
{
    // Only on this path does the database layer hand the rows over through the callback; the plain
    // path below reads the whole result first and then walks it.
    if (q.planoPorValores)
        return db::queryPlannedForOwnValues(c, q.sql, q.binds, cada);
    for (const db::Row &u : c.query(q.sql, q.binds))
        cada(u);
}

// Lists customers by street-name prefix, only on streets whose situacao is A in either letter
// case. The street name must stay the first text given to Ordem, since that is the column the
// prefix filters.
Consulta ConsultaEndereco(const ContextoBusca &c, const QString &criterio)
{
    Consulta q;
    q.sql = "SELECT " + kBase + kEndereco + Lote(c) + kJuncao + " WHERE UPPER(logradouro.situacao) = 'A'" +
            CondicaoLike(c.contas->dialect(), "logradouro.nome_logradouro", PadraoPrefixo(criterio), q.binds) +
            c.filtro.cancelados();
    // Kept apart from the statement above so that the filter's values are bound after the
    // prefix's.
    q.sql += c.filtro.situacao(q.binds) +
             Ordem(c, {"logradouro.nome_logradouro", "usuario.num_imo", "usuario.compl_imo"}) +
             Limite(c.limite);
    return q;
}

// Searches by the customer's name or by the owner's. The matrix keeps the text as given, even when
// only its first 25 characters were searched.
Resultado BuscaNome(const ContextoBusca &c, const QString &texto, bool proprietario)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(proprietario ? QString::fromUtf8("É necessário indicar o nome do proprietário. Verifique...!")
                                   : QString::fromUtf8("É necessário indicar o nome do usuário. Verifique...!"));
    // Past 25 characters the text is a picked line: its name column.
    const QString criterio = texto.size() > 25 ? texto.left(25).trimmed() : t;
    const Consulta q = ConsultaNome(c, criterio, proprietario);
    Resultado r;
    const QString coluna3 =
        (proprietario ? QString::fromUtf8("Por nome do proprietário: ") : QString("Por nome: ")) + texto;
    // The columns' positions, found on the first row.
    std::optional<ColunasEndereco> colunas;
    std::optional<ColunasMatriz> matriz;
    int nome = -1;
    ListaAoVir(r, *c.contas, q, c, [&](const db::Row &u, const QString &n) {
        // The positions can't be known before a row has come, so they are held as optionals: the
        // first row fills them, and an empty result leaves them unset and unused.
        if (!colunas) {
            colunas.emplace(u, c.exibeLote);
            matriz.emplace(u, true);
            // The owner search also selects the customer's own name through kBase, so the column
            // to show has to be chosen here.
            nome = proprietario ? Coluna(u, QStringLiteral("nome_proprietario")) : colunas->nome;
        }
        r.linhas << LinhaNomeEndereco(u, *colunas, u.textAt(nome), c.exibeLote);
        r.matriz << Matriz(n, u, coluna3, c, *matriz);
    });
    return r;
}

Resultado BuscaDocumento(const ContextoBusca &c, const QString &texto, bool rg, bool proprietario)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(rg ? QString::fromUtf8("É necessário indicar o RG. Verifique...!")
                         : QString::fromUtf8("É necessário indicar o CPF do usuário. Verifique...!"));
    // The two flags pick one of four columns, and the column name goes into the SQL as text. It
    // comes from these fixed names only; what the user typed is bound as a value.
    const QString coluna = rg ? (proprietario ? "usuario.doc_rg_prop" : "usuario.doc_rg")
                              : (proprietario ? "usuario.doc_cic_prop" : "usuario.doc_cic");
    // A picked document line holds the document at characters 39 to 63.
    const QString criterio = texto.size() > 35 ? Pedaco(texto, 39, 25).trimmed() : t;
    db::Binds b;
    // The alias gives the line builder one name to read, whichever of the four columns was
    // searched.
    QString sql = "SELECT " + kBase + ", " + coluna + " AS documento FROM usuario WHERE 1 = 1" +
                  CondicaoLike(c.contas->dialect(), coluna, PadraoPrefixo(criterio), b);
    sql += c.filtro.situacao(b) + Limite(c.limite);
    Resultado r;
    const QString titulo = rg ? "Por rg: " : "Por cpf: ";
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaDocumento(u, u.text("documento"));
        r.matriz << Matriz(n, u, titulo + texto, c, true);
    });
    return r;
}

Resultado BuscaCEP(const ContextoBusca &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar o CEP. Verifique...!"));
    db::Binds b;
    // The RG is selected as documento so that these lines are built like those of the document
    // searches; LocalizaFiltro relies on this and reads the CEP, CPF and RG tabs with the same
    // positions.
    QString sql = "SELECT " + kBase + ", usuario.doc_rg AS documento" + kJuncao + " WHERE 1 = 1" +
                  CondicaoLike(c.contas->dialect(), "logradouro.cep", PadraoPrefixo(t), b) + c.filtro.cancelados();
    sql += c.filtro.situacao(b) + Limite(c.limite);
    Resultado r;
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaDocumento(u, u.text("documento"));
        r.matriz << Matriz(n, u, "Por CEP: " + texto, c, true);
    });
    return r;
}

Resultado BuscaEndereco(const ContextoBusca &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar o endereço do usuário. Verifique...!"));
    // A picked address line: its street name, before the first comma.
    QString criterio = t;
    // Both tests are needed: a long picked line starting "RUA DAS FLORES, 120" is searched as "RUA
    // DAS FLORES", while a short typed text keeps its comma and a long one without a comma is
    // searched whole.
    if (texto.size() > 75 && t.contains(','))
        criterio = t.left(t.indexOf(',')).trimmed();
    const Consulta q = ConsultaEndereco(c, criterio);
    Resultado r;
    const QString coluna3 = "Por logradouro: " + texto;
    std::optional<ColunasEndereco> colunas;
    std::optional<ColunasMatriz> matriz;
    Lista(r, LeConsulta(*c.contas, q), c, [&](const db::Row &u, const QString &n) {
        if (!colunas) {
            colunas.emplace(u, c.exibeLote);
            matriz.emplace(u, true);
        }
        r.linhas << LinhaEndereco(u, *colunas, c.exibeLote);
        r.matriz << Matriz(n, u, coluna3, c, *matriz);
    });
    return r;
}

// With qualquerPosicao the pattern gets the text with its outer blanks, otherwise trimmed. Past 15
// characters the text counts as a picked line and qualquerPosicao no longer matters.
Resultado BuscaHidrometro(const ContextoBusca &c, const QString &texto, bool qualquerPosicao)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar o no. do hidrômetro. Verifique...!"));
    // A picked meter line ends with the meter right-aligned in 15: it must match whole.
    const Padrao p = t.size() > 15 ? PadraoExato(texto.right(15).trimmed())
                                   : PadraoHidrometro(qualquerPosicao ? texto : texto.trimmed(), qualquerPosicao);
    db::Binds b;
    QString sql = "SELECT " + kBase + " FROM usuario WHERE 1 = 1" +
                  CondicaoLike(c.contas->dialect(), "usuario.hidrometro", p, b);
    sql += c.filtro.situacao(b) + Limite(c.limite);
    Resultado r;
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaHidrometro(u);
        r.matriz << Matriz(n, u, QString::fromUtf8("Por número de hidrômetro: ") + texto, c, true);
    });
    return r;
}

// Runs one query per chosen route and gathers the hits in one list under one cap. nadaEncontrado
// can be true beside listed lines: it says that at least one route gave nothing.
Resultado BuscaRota(const ContextoBusca &c, const QStringList &rotas)
{
    Resultado r;
    QString textoRotas;
    for (const QString &item : rotas) {
        // Once the cap is passed, the routes still to come are not queried.
        if (r.cortado)
            break;
        bool adicionado = false;
        const QString sqr = Pedaco(item, 6, 2);
        // An item of seven characters names only the zone (1 and 2) and the sub-quadrant (6 and
        // 7). A longer one adds the sector at 11 and 12 and the block at 16 and 17, and narrows
        // the query by both.
        const bool longo = item.size() > 7;
        // An item whose numeric fields can't be read is passed over and marked as not found; the
        // other routes are still searched.
        if (!Numerico(sqr) || (longo && (!Numerico(Pedaco(item, 11, 2)) || !Numerico(Pedaco(item, 16, 2))))) {
            r.nadaEncontrado = true;
            continue;
        }
        db::Binds b{Pedaco(item, 1, 2).trimmed(), ValorNumerico(sqr)};
        QString sql = "SELECT " + kBase + ", usuario.quadrante_zona, usuario.sub_quadrante_rota, usuario.setor, "
                      "usuario.quadra, usuario.sub_quadra, usuario.lote, usuario.sub_lote, usuario.sequencia "
                      "FROM usuario WHERE usuario.quadrante_zona = ? AND usuario.sub_quadrante_rota = ?";
        if (longo) {
            sql += " AND usuario.setor = ? AND usuario.quadra = ?";
            b << ValorNumerico(Pedaco(item, 11, 2)) << ValorNumerico(Pedaco(item, 16, 2));
        }
        // The routes share the cap: with a cap of 100 and 40 lines listed, this one asks for 61
        // rows. If the list is already exactly full it still asks for one, which is enough to
        // learn that the list is cut.
        sql += c.filtro.situacao(b) + Limite(c.limite - int(r.linhas.size()));
        const db::Rows rows = c.contas->query(sql, b);
        if (rows.isEmpty()) {
            r.nadaEncontrado = true; // stays for the whole search
            continue;
        }
        for (const db::Row &u : rows) {
            if (r.linhas.size() >= c.limite) {
                r.cortado = true;
                break;
            }
            r.linhas << LinhaRota(u, c.tipoRotaLeitura);
            // The text grows as routes give their first row, so a line shows the routes that have
            // had hits up to then, not those that follow. adicionado keeps a route from being
            // added again for each of its rows. The comparison is with the whole text, so a
            // repeated route is left out only while it is the sole one there.
            if (textoRotas.isEmpty()) {
                textoRotas = item;
            } else if (textoRotas != item && !adicionado) {
                textoRotas += "," + item;
                adicionado = true;
            }
            // The line has already been added, so the size is its number as it stands, with no
            // plus one as in UmaLinha.
            LinhaMatriz m = Matriz(Zeros(r.linhas.size(), 10), u, "Por rota de leitura:" + textoRotas, c, true);
            // Cell 3 carries the gathered routes, this one the single route that gave the row.
            m[11] = item;
            r.matriz << m;
        }
    }
    return r;
}

Resultado BuscaInscricao(const ContextoBusca &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar a inscrição. Verifique...!"));
    // A line of 58 characters is a picked one and has the inscription in its first 20;
    // LocalizaFiltro reads the connection code at 52 from a line of the same length.
    const QString criterio = texto.size() == 58 ? texto.left(20).trimmed() : t;
    db::Binds b;
    // The inner join leaves out customers with no row in DadosAdicionaisUsuario06. Neither
    // situacao nor servico is selected, which is why Matriz is called below with false.
    QString sql = "SELECT usuario.cod_ligacao, usuario.dv_ligacao, usuario.nome, d.inscricaocad FROM usuario "
                  "INNER JOIN DadosAdicionaisUsuario06 d ON usuario.cod_ligacao = d.cod_ligacao WHERE 1 = 1" +
                  CondicaoLike(c.contas->dialect(), "d.inscricaocad", PadraoPrefixo(criterio), b);
    sql += c.filtro.situacao(b) + Limite(c.limite);
    Resultado r;
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaInscricao(u);
        LinhaMatriz m = Matriz(n, u, QString::fromUtf8("Por inscrição cad.usuario: ") + texto.toUpper(), c, false);
        m[8] = QString::fromUtf8("Inscrição Nº");
        m[9] = u.text("inscricaocad").left(20).trimmed();
        r.matriz << m;
    });
    return r;
}

// Finds one customer by the number of a debt certificate, or by that of a court order when ordem
// is true. The certificate is compared as a number, the order number as text.
Resultado BuscaDivida(const ContextoBusca &c, const QString &texto, bool ordem)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString falta = ordem ? QString::fromUtf8("É necessário indicar o número da ORDEM de dívida ativa. Verifique...!")
                                : QString::fromUtf8("É necessário indicar o número da certidão de dívida ativa. Verifique...!");
    const QString errado = ordem ? QString::fromUtf8("O número da ORDEM de dívida ativa está incorreto. Verifique...!")
                                 : QString::fromUtf8("O número da certidão de dívida ativa está incorreto. Verifique...!");
    if (texto.trimmed().isEmpty())
        return Recusa(falta);
    if (!Numerico(texto))
        return Recusa(errado, true);
    // A zero passes the digit check but names nothing, so it is refused as missing, without
    // clearing the list.
    if (ValorNumerico(texto) == 0)
        return Recusa(falta);
    // A certificate number past what its column holds names none (and
    // PostgreSQL refuses to compare it with the column).
    if (!ordem && ValorNumerico(texto) > rq::limiteDaColuna(schema::Banco::Contas, "DA_CERTIDAO", "num_cda").maximo) {
        Resultado r;
        r.nadaEncontrado = true;
        return r;
    }
    db::Binds b;
    QString sql = "SELECT cod_ligacao, dv_ligacao, nome FROM usuario WHERE usuario.cod_ligacao IN "
                  "(SELECT cod_ligacao FROM da_dividaativa WHERE ";
    if (ordem) {
        // The court-order number as typed, leading blanks included.
        int fim = int(texto.size());
        // Only trailing blanks go: "  123 " is searched as "  123".
        while (fim > 0 && texto.at(fim - 1) == ' ')
            --fim;
        // Goes from the order number to its certificates, and from these to the debts that name
        // them.
        sql += "num_cda IN (SELECT num_cda FROM da_certidao WHERE num_distribuicao = ?))";
        b << texto.left(fim);
    } else {
        sql += "num_cda = ?)";
        b << ValorNumerico(texto);
    }
    // Several customers may answer to one number; the order makes the one returned always that
    // with the lowest connection code.
    sql += c.filtro.situacao(b) + " ORDER BY usuario.cod_ligacao LIMIT 1";
    const db::Rows rows = c.contas->query(sql, b);
    Resultado r;
    if (rows.isEmpty()) {
        r.nadaEncontrado = true;
        return r;
    }
    r.linhas << LinhaCurta(rows.front());
    LinhaMatriz m = Matriz("1", rows.front(), (ordem ? "Por numero de ORDEM: " : "Por numero de cda: ") + texto, c,
                           false);
    m[8] = ordem ? QString::fromUtf8("Número da ORDEM") : QString::fromUtf8("Número da CDA");
    m[9] = texto;
    r.matriz << m;
    return r;
}

Resultado BuscaCodAntigo(const ContextoBusca &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return Recusa(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar o código do usuário antigo. Verifique...!"));
    db::Binds b;
    QString sql = "SELECT cod_ligacao, dv_ligacao, nome, codliganterior FROM usuario WHERE 1 = 1";
    // Text that isn't a number, or has more than seven characters, is matched by pattern against
    // the stored code; up to seven digits are compared by value in the other branch.
    if (!Numerico(t) || t.size() > 7) {
        sql += CondicaoLike(c.contas->dialect(), "usuario.codliganterior", PadraoSufixo(t), b);
    } else {
        // A numeric match without converting the stored codes, some of which are not numbers.
        const qint64 v = t.toLongLong();
        // Both sides lose their leading zeros: a stored "00123" becomes "123" and is found by
        // typing "123" or "0123".
        sql += " AND LTRIM(TRIM(usuario.codliganterior), '0') = ?";
        // Zero is a case apart: stripping a stored "000" leaves nothing, while QString::number
        // would give "0", which no stripped code can equal.
        b << (v == 0 ? QString("") : QString::number(v));
    }
    sql += c.filtro.situacao(b) + Limite(c.limite);
    Resultado r;
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaCodAntigo(u);
        LinhaMatriz m = Matriz(n, u, QString::fromUtf8("Número do código antigo: ") + texto, c, false);
        m[8] = QString::fromUtf8("Código antigo");
        m[9] = texto;
        r.matriz << m;
    });
    return r;
}

Resultado BuscaLote(const ContextoBusca &c, const QString &mascara)
{
    if (const QString m = TextoInvalido(mascara); !m.isEmpty())
        return Recusa(m);
    if (mascara.trimmed().isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar o lote. Verifique...!"));
    // One field of the mask: its first character counted from 1, its length, its column, and
    // whether it is compared as text without regard to case or as a number.
    struct Parte {
        int inicio, tamanho;
        const char *coluna;
        bool texto;
    };
    // The mask is 18 characters long, its fields at 1-2, 4-6, 8-10, 12-14 and 16-18 with one
    // separator between neighbours. The same positions are cut again below for the matrix text, so
    // the two must change together.
    const Parte partes[] = {{1, 2, "cadsetor", false}, {4, 3, "cadquadra", false}, {8, 3, "cadsubquadra", true},
                            {12, 3, "cadlote", false}, {16, 3, "cadsublote", true}};
    db::Binds b;
    QString condicao;
    for (const Parte &p : partes) {
        // A blank field sets no condition: with only the sector 01 and the lot 005 filled in, lot
        // 5 is found in every block of sector 1.
        const QString valor = Pedaco(mascara, p.inicio, p.tamanho).trimmed();
        if (valor.isEmpty())
            continue;
        if (p.texto) {
            condicao += QString(" AND UPPER(usuario.%1) = UPPER(?)").arg(p.coluna);
            b << valor;
        } else {
            condicao += QString(" AND usuario.%1 = ?").arg(p.coluna);
            b << ValorNumerico(valor);
        }
    }
    // A mask holding only its separators isn't blank and gets past the first check, so it is
    // stopped here; without this the query would list customers of any lot.
    if (condicao.isEmpty())
        return Recusa(QString::fromUtf8("É necessário indicar os campos completos. Verifique...!"));
    // The lot columns are selected whatever exibeLote says, because the matrix below reads them
    // from each row.
    QString sql = "SELECT " + kBase + kLote + " FROM usuario WHERE 1 = 1" + condicao + c.filtro.cancelados();
    sql += c.filtro.situacao(b) + Limite(c.limite);
    const QString pedidos = Pedaco(mascara, 1, 2) + "." + Pedaco(mascara, 4, 3) + "." + Pedaco(mascara, 8, 3) + "." +
                            Pedaco(mascara, 12, 3) + "." + Pedaco(mascara, 16, 3);
    Resultado r;
    Lista(r, c.contas->query(sql, b), c, [&](const db::Row &u, const QString &n) {
        r.linhas << LinhaLote(u);
        LinhaMatriz m = Matriz(n, u, "Por lote: " + pedidos, c, false);
        m[8] = "Lote";
        // Shows the lot as stored in the row found, while cell 3 shows the mask that was asked
        // for.
        m[9] = Zeros(u.integer("cadsetor"), 2) + "." + Zeros(u.integer("cadquadra"), 3) + "." +
               u.text("cadsubquadra").trimmed() + "." + Zeros(u.integer("cadlote"), 3) + "." +
               u.text("cadsublote").trimmed();
        r.matriz << m;
    });
    return r;
}

QString Extrai_CodLigacao(const QString &linha)
{
    // A picked line ends with five digits of code, a separator and a check digit: from "01234-5"
    // it takes "01234". A line shorter than seven characters is read from its start, not from a
    // negative position.
    const QString cod = linha.mid(qMax(0, int(linha.size()) - 7), 5).trimmed();
    return Numerico(cod) ? Zeros(cod.toLongLong(), 5) : QString("0");
}

namespace {

std::optional<db::Row> PrimeiraLinha(const db::Rows &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    // The row is copied into the optional, so it outlives the query result it came from.
    return rows.front();
}

// Finds the customer of a picked reading-route line by the route itself, since no connection code
// is read from it. A plain Escolha means the line couldn't be read; valida with no usuario means
// it was read but no customer passes the filter.
Escolha ReleRota(const ContextoBusca &c, const QString &l)
{
    Escolha e;
    e.valida = true;
    // Route type "1" has only the zone, the sub-quadrant and a sequence at 11 to 14; other types
    // have eight fields, the sequence at 34 to 37.
    const bool curto = c.tipoRotaLeitura == "1";
    db::Binds b{Pedaco(l, 1, 2).trimmed()};
    QString sql = "SELECT * FROM usuario WHERE TRIM(usuario.quadrante_zona) = ? AND usuario.sub_quadrante_rota = ?";
    if (curto) {
        if (!Numerico(Pedaco(l, 6, 2)) || !Numerico(Pedaco(l, 11, 4)))
            return Escolha{};
        b << ValorNumerico(Pedaco(l, 6, 2)) << ValorNumerico(Pedaco(l, 11, 4));
        // The fields that the short line doesn't show must be zero in the record, or a customer
        // with a full route and the same sequence could be taken for this one.
        sql += " AND usuario.setor = 0 AND usuario.quadra = 0 AND COALESCE(TRIM(usuario.sub_quadra), '') = '0' "
               "AND usuario.lote = 0 AND COALESCE(TRIM(usuario.sub_lote), '') = '0' AND usuario.sequencia = ?";
    } else {
        // The five numeric fields are checked before anything is bound; the sub-block at 21 and
        // the sub-lot at 30 are text and aren't checked.
        for (auto [inicio, tamanho] : {std::pair{6, 2}, {11, 2}, {16, 2}, {25, 2}, {34, 4}})
            if (!Numerico(Pedaco(l, inicio, tamanho)))
                return Escolha{};
        // The values follow the order of the marks: with the zone already bound there are eight,
        // for the two marks above and the six below.
        b << ValorNumerico(Pedaco(l, 6, 2)) << ValorNumerico(Pedaco(l, 11, 2)) << ValorNumerico(Pedaco(l, 16, 2))
          << Pedaco(l, 21, 1).trimmed() << ValorNumerico(Pedaco(l, 25, 2)) << Pedaco(l, 30, 1).trimmed()
          << ValorNumerico(Pedaco(l, 34, 4));
        // COALESCE turns a NULL sub-block or sub-lot into a blank, so it can equal a field that
        // was blank in the line; a comparison with NULL itself would never hold.
        sql += " AND usuario.setor = ? AND usuario.quadra = ? AND COALESCE(TRIM(usuario.sub_quadra), '') = ? "
               "AND usuario.lote = ? AND COALESCE(TRIM(usuario.sub_lote), '') = ? AND usuario.sequencia = ?";
    }
    sql += c.filtro.situacao(b) + " LIMIT 1";
    e.usuario = PrimeiraLinha(c.contas->query(sql, b));
    return e;
}

} // namespace

// Takes the text of a tab and, if it is a picked list line, reads the customer again. The trimmed
// length tells picked from typed, but the positions are counted in the text as given, so the line
// must come with its leading characters intact. Each length and position here follows the layout
// of that tab's lines and must change with it.
Escolha LocalizaFiltro(const ContextoBusca &c, int aba, const QString &texto)
{
    const int n = int(texto.trimmed().size());
    QString codigo;
    switch (aba) {
    case AbaLigacao:
    case AbaHidrometro:
    case AbaCDA:
    case AbaNumOrdem:
    case AbaCodAntigo:
        // Too short for a picked line: the plain Escolha returned here tells the caller that
        // nothing was chosen.
        if (n <= 29)
            return {};
        codigo = Pedaco(texto, 29, 5);
        break;
    case AbaCPF:
    case AbaRG:
    case AbaCEP:
        if (n <= 35)
            return {};
        codigo = Pedaco(texto, 29, 5);
        break;
    case AbaUsuario:
    case AbaProprietario:
        if (n <= 100)
            return {};
        // Lines with a street are read from their end, where the code stands, and not at a fixed
        // column.
        codigo = Extrai_CodLigacao(texto);
        break;
    case AbaEndereco:
        if (n <= 69)
            return {};
        codigo = Extrai_CodLigacao(texto);
        break;
    case AbaInscricao:
        if (n != 58)
            return {};
        codigo = Pedaco(texto, 52, 5);
        break;
    case AbaLote:
        if (n != 56)
            return {};
        codigo = Pedaco(texto, 50, 5);
        break;
    case AbaRoteiro:
        if (n <= 11)
            return {};
        // A route line carries its route as the key, so it is looked up by that and skips the code
        // check below.
        return ReleRota(c, texto);
    default:
        return {};
    }
    // Guards the fixed positions: a long typed text may have anything there, and it is then
    // treated as not picked.
    if (!Numerico(codigo))
        return {};
    return ReleUsuario(c, codigo.trimmed().toLongLong());
}

// Reads the whole record by code under the situation filter. valida is set even when no row comes
// back, so callers must test usuario as well.
Escolha ReleUsuario(const ContextoBusca &c, qint64 codigo)
{
    Escolha e;
    e.valida = true;
    db::Binds b{codigo};
    e.usuario = PrimeiraLinha(
        c.contas->query("SELECT * FROM usuario WHERE usuario.cod_ligacao = ?" + c.filtro.situacao(b) + " LIMIT 1", b));
    return e;
}

DadosCarga LeDadosCarga(db::Connection &contas)
{
    DadosCarga d;
    const db::Rows ctl = contas.query("SELECT tipo_rota_leit, tabela_lixo FROM controle WHERE cod_controle = ?", {1});
    // With no control row, the route type and the table number keep the defaults of DadosCarga.
    if (!ctl.isEmpty()) {
        const QString tipo = ctl.front().text("tipo_rota_leit").trimmed();
        // A blank type counts as "1", the type that ReleRota reads with the short layout.
        d.tipoRotaLeitura = tipo.isEmpty() ? QString("1") : tipo;
        d.tabelaLixo = int(ctl.front().integer("tabela_lixo"));
    }
    // Only whether a row exists matters, so one row is enough and the table isn't counted.
    d.temInscricao = !contas.query("SELECT 1 FROM DadosAdicionaisUsuario06 LIMIT 1").isEmpty();
    // Blank codes don't count, and neither do NULL ones: comparing NULL with <> is never true in
    // SQL.
    d.temCodAntigo = !contas.query("SELECT 1 FROM usuario WHERE TRIM(codliganterior) <> '' LIMIT 1").isEmpty();
    return d;
}

QStringList ItensRotasLeitura(db::Connection &contas, const QString &tipoRota, bool restringe,
                              const QList<qint64> &municipios)
{
    db::Binds b;
    QString sql = "SELECT quadrante_zona, sub_quadrante_rota, setor, quadra FROM Rota_Leitura";
    // ListaIn writes the rest of the condition and gets the binds to fill, so this must run before
    // the query below uses them.
    if (restringe)
        sql += " WHERE cod_municipio" + ListaIn(municipios, b);
    sql += " ORDER BY quadrante_zona, sub_quadrante_rota, setor, quadra";
    QStringList out;
    for (const db::Row &r : contas.query(sql, b))
        out << ItemRotaLeitura(r, tipoRota);
    return out;
}

// Only the first five characters count, so "01234-5" looks up 1234. The result is an empty string
// when no customer with that code passes the filter.
QString LinhaCurtaDoCodigo(const ContextoBusca &c, const QString &codigo)
{
    db::Binds b{ValorNumerico(codigo.left(5))};
    const db::Rows rows =
        c.contas->query("SELECT cod_ligacao, dv_ligacao, nome FROM usuario WHERE usuario.cod_ligacao = ?" +
                            c.filtro.situacao(b),
                        b);
    return rows.isEmpty() ? QString() : LinhaCurta(rows.front());
}

} // namespace rq::search
