/*
 * Moves re-registration data between the RECAD_DADOS row, the grid the clerk edits and the
 * register. For editing, the layout rows decide which columns become grid lines, key presses are
 * filtered into the cells, and the grid is then compared with the stored row to list what changed.
 * Option cells carry text and code in one string, so the functions that build and take apart such
 * cells depend on the same spacing. Separately, a generation builds a complete row from USUARIO
 * and inserts it with its control and user rows in one transaction, unless the cycle already has
 * one pending.
 */
#include "requests/registration/recad.h"

#include "common/utf8.h"
#include "platform/db/dinheiro.h"
#include "schema/esquema.h"

#include <QHash>
#include <QSet>

namespace rq::recad {

namespace {

// The lookup result is dereferenced directly, so RECAD_DADOS has to be registered in the schema of
// the Contas database.
const schema::Tabela &tabelaRecadDados()
{
    return *schema::registro().busca(schema::Banco::Contas, "RECAD_DADOS");
}

// Ignores case, since names arrive both from the schema and from query results. An unknown name
// gives null, which ehMoeda and ehInteira accept and answer with false.
const schema::Coluna *colunaRecad(const QString &nome)
{
    for (const schema::Coluna &c : tabelaRecadDados().colunas)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

LayoutRecad layoutDaLinha(const db::Row &r)
{
    LayoutRecad l;
    l.campo = r.text("Campo").trimmed();
    l.titulo = r.text("TituloCampo").trimmed();
    l.tipo = r.text("TipoDados").trimmed();
    l.tamanho = int(r.integer("Tamanho"));
    l.itens = r.text("ItensCaixaOpcao");
    l.valores = r.text("ValoresCaixaOpcao");
    l.tabela = r.text("TabelaRelacionada").trimmed().toUpper();
    l.utilizacao = r.text("Utilizacao").trimmed();
    return l;
}

// Ends in a blank because callers append their own WHERE or ORDER BY directly.
const QString kColunasLayout =
    "SELECT Campo, TituloCampo, TipoDados, Tamanho, ItensCaixaOpcao, ValoresCaixaOpcao, TabelaRelacionada, "
    "Utilizacao FROM RECAD_DADOS_LAYOUT ";

bool ehMoeda(const schema::Coluna *c)
{
    return c && (c->tipo.kind == schema::Kind::Numeric || c->tipo.kind == schema::Kind::Float);
}

bool ehInteira(const schema::Coluna *c)
{
    using K = schema::Kind;
    return c && (c->tipo.kind == K::Int || c->tipo.kind == K::SmallInt || c->tipo.kind == K::TinyInt ||
                 c->tipo.kind == K::BigInt || c->tipo.kind == K::Bit);
}

// A register value made to fit its column: numbers as numbers (0 when the
// text is none), texts cut to the column's width, a date column empty.
QVariant paraColuna(const schema::Coluna &col, const QVariant &v)
{
    // An empty text stays a text: the NOT NULL columns take it, not a null.
    QString t = v.isNull() ? QString("") : v.toString().trimmed();
    // Trimming a null QString gives a null one again, which could be bound as a database null.
    if (t.isNull())
        t = QString("");
    // Text that is not a whole number, such as "12,5", gets a second reading as money, with the
    // comma turned into a point and no decimals kept. Empty text gives 0.
    if (ehInteira(&col)) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        return ok ? n : qint64(t.isEmpty() ? 0 : db::Dinheiro::deTexto(QString(t).replace(',', '.')).texto(0).toLongLong());
    }
    if (ehMoeda(&col))
        return db::Dinheiro::deTexto(QString(t).replace(',', '.')).paraBanco();
    // Whatever value came in, a date column is bound as null.
    if (col.tipo.kind == schema::Kind::DateTime)
        return QVariant();
    if (col.tipo.tamanho > 0 && (col.tipo.kind == schema::Kind::VarChar || col.tipo.kind == schema::Kind::Char))
        return t.left(col.tipo.tamanho);
    return t;
}

// An unlisted letter gives a null text, which paraColuna then stores as empty text.
QString letraSituacao(const QString &s)
{
    static const QHash<QString, QString> m{{"A", "01"}, {"D", "02"}, {"P", "03"},
                                           {"T", "04"}, {"F", "05"}, {"C", "06"}};
    return m.value(s.trimmed().toUpper());
}

// Only the first letter of the meter number counts, in either case: " a123" gives "01". A blank
// number or an unlisted letter gives "99".
QString tipoHidrometro(const QString &hidrometro)
{
    static const QHash<QChar, QString> m{{'Y', "00"}, {'A', "01"}, {'B', "02"}, {'C', "03"}, {'D', "04"},
                                         {'E', "05"}, {'F', "06"}, {'M', "07"}, {'O', "08"}, {'P', "09"},
                                         {'Q', "10"}, {'R', "11"}, {'X', "12"}};
    const QString h = hidrometro.trimmed();
    return h.isEmpty() ? QString("99") : m.value(h.at(0).toUpper(), "99");
}

// The value of one RECAD_DADOS column (lower-case name) from the register.
QVariant valorGerado(const QString &n, const db::Row &u, qint64 cod, int ciclo, const QString &inscricao,
                     const QString &longitude, const QString &latitude, bool &conhecida)
{
    // Set first and cleared only at the very end, so every early return counts as a known column.
    // For an unknown one the caller passes a null on to paraColuna, which turns it into 0, empty
    // text or a null date according to the column's kind.
    conhecida = true;
    auto txt = [&](const char *col) { return u.text(col).trimmed(); };
    auto esq = [&](const char *col, int k) { return u.text(col).left(k).trimmed(); };
    // Keys are RECAD_DADOS columns and values the USUARIO columns they copy; the two often differ,
    // as with num_econo_res taken from economia_dom.
    static const QHash<QString, const char *> mesma{
        {"dv_ligacao", "dv_ligacao"},       {"end_imo", "end_imo"},           {"num_imovel", "num_imo"},
        {"complemento", "compl_imo"},       {"quadrante_zona", "quadrante_zona"},
        {"sub_quadrante_rota", "sub_quadrante_rota"}, {"setor", "setor"},    {"quadra", "quadra"},
        {"sequencia", "sequencia"},         {"num_econo_res", "economia_dom"}, {"num_econo_com", "economia_com"},
        {"num_econo_ind", "economia_ind"},  {"num_econo_pub", "economia_pub"}, {"num_econo_out", "economia_out"},
        {"sub_categ_dom", "tipo_dom"},      {"sub_categ_com", "tipo_com"},    {"sub_categ_ind", "tipo_ind"},
        {"sub_categ_pub", "tipo_pub"},      {"sub_categ_out", "tipo_out"},    {"num_hidrometro", "hidrometro"},
        {"nome_proprietario", "nome_proprietario"}, {"nome_usuario", "nome"}, {"telefone", "telefone"},
        {"telefone_celular", "telefone_celular"}, {"email", "email"},         {"area_construida", "area_construida"}};
    if (auto it = mesma.constFind(n); it != mesma.cend())
        return txt(it.value());
    // Here the number is how many characters are kept, counted before the blanks are trimmed.
    static const QHash<QString, std::pair<const char *, int>> cortadas{
        {"rg", {"doc_rg", 20}},           {"cpf", {"doc_cic", 14}},           {"cnpj", {"doc_cnpj", 18}},
        {"rg_prop", {"doc_rg_prop", 20}}, {"cpf_prop", {"doc_cic_prop", 14}}, {"cnpj_prop", {"doc_cnpj_prop", 18}}};
    if (auto it = cortadas.constFind(n); it != cortadas.cend())
        return esq(it.value().first, it.value().second);
    // Zero in both marks the row as pending and ties it to the control and user rows, which are
    // inserted with the same zeros.
    if (n == "num_arq" || n == "ano_arq")
        return 0;
    // UltimoRegistro sorts tipo_reg downwards, so between rows with the same import date this one
    // comes ahead of types 1 and 2.
    if (n == "tipo_reg")
        return 3;
    if (n == "ciclo")
        return ciclo;
    if (n == "cod_ligacao")
        return cod;
    // Padded to two digits: 5 becomes "05", and text that is no number becomes "00".
    if (n == "tipo_servico")
        return QString("%1").arg(txt("servico").toInt(), 2, 10, QChar('0'));
    if (n == "situacao")
        return letraSituacao(txt("situacao"));
    // Line breaks shrink from two characters to one before the cut, so the 150 characters are
    // counted on the joined text.
    if (n == "observacoes")
        return u.text("obs_ligacao").replace("\r\n", " ").left(150).trimmed();
    if (n == "leitura_hidrom")
        return txt("leitura14").left(9);
    if (n == "inscricao_cadastral")
        return inscricao;
    if (n == "gps_longitude")
        return longitude;
    if (n == "gps_latitude")
        return latitude;
    if (n == "tipo_hidrometro")
        return tipoHidrometro(txt("hidrometro"));
    if (n == "tipo_operacao")
        return "00";
    static const QSet<QString> zero{"num_moradores", "identif", "periodicidade_manutcaixasepar", "qntd_caixadagua",
                                    "area_terreno", "vol_reservat_inferior", "vol_reservat_superior",
                                    "tamanho_piscina", "vol_piscina", "tamanho_jardim", "vol_caixadagua"};
    if (zero.contains(n))
        return 0;
    static const QSet<QString> nao{"flag_prop", "manutencao_caixaseparadora", "capturou_foto"};
    if (nao.contains(n))
        return "N";
    static const QSet<QString> dois{"possui_fossa", "aguatratada_redecoletoraesg", "aguapluvial_redeesgoto",
                                    "caixa_separadora", "possui_reservat_inferior", "possui_reservat_superior",
                                    "possui_piscina", "possui_jardim", "possui_caixadiluidora", "possui_caixadagua",
                                    "lanc_esg_outrasfontes", "possui_caixaesgcalcada"};
    if (dois.contains(n))
        return 2;
    // Reached only when no rule above took the name; a column added to the schema lands here until
    // it gets a rule.
    conhecida = false;
    return QVariant();
}

} // namespace

bool LayoutRecad::opcoes() const
{
    return tipo.toUpper() == u("CAIXA DE OPÇÕES");
}

bool LayoutRecad::numerico() const
{
    const QString t = tipo.toUpper();
    return t == u("NÚMERO") || t == "DECIMAL";
}

// The order matters to callers when entries repeat: LinhasDoRegistro uses the last one for a
// field, ChecaAlteracao the first one for a title.
QVector<LayoutRecad> Layout(db::Connection &c)
{
    QVector<LayoutRecad> out;
    for (const db::Row &r : c.query(kColunasLayout + "ORDER BY OrdemVisualizacao ASC, Indice"))
        out << layoutDaLinha(r);
    return out;
}

std::optional<LayoutRecad> LayoutDoTitulo(db::Connection &c, const QString &titulo)
{
    const db::Rows r = c.query(kColunasLayout + "WHERE TRIM(TituloCampo) = ? ORDER BY Indice LIMIT 1",
                               {titulo.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return layoutDaLinha(r.front());
}

// The inner join leaves out data rows without a control row. The latest import wins, control rows
// without an import date come last, and the remaining sort keys settle ties so the choice stays
// stable.
std::optional<db::Row> UltimoRegistro(db::Connection &c, qint64 codLigacao)
{
    const db::Rows r = c.query(
        "SELECT rd.* FROM RECAD_DADOS rd INNER JOIN RECAD_CONTROLE rc ON rd.ciclo = rc.ciclo AND rd.num_arq = "
        "rc.num_arq AND rd.ano_arq = rc.ano_arq WHERE rd.cod_ligacao = ? ORDER BY rc.data_import DESC NULLS LAST, "
        "rd.tipo_reg DESC, rd.ciclo DESC, rd.ano_arq DESC, rd.num_arq DESC LIMIT 1",
        {codLigacao});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

QString TextoValor(const db::Row &registro, const QString &coluna)
{
    const QVariant v = registro.value(coluna);
    if (v.isNull() || !v.isValid())
        return {};
    // Money always reads with two decimals. ChecaAlteracao compares texts, so the grid and the
    // stored row must both get their text from here, or an untouched amount would look changed.
    if (ehMoeda(colunaRecad(coluna)))
        return db::Dinheiro::deVariant(v).texto(2);
    return registro.text(coluna);
}

// The run of blanks is the separator: TextoDaCelula takes what precedes it and ChecaAlteracao
// takes the code from the right end.
QString CelulaOpcao(const QString &texto, const QString &codigo)
{
    return texto.trimmed() + QString(100, ' ') + codigo.trimmed();
}

// Five blanks in a row mark the end of the text. A plainly typed value has no such run and gives
// an empty result.
QString TextoDaCelula(const QString &celula)
{
    const int p = celula.indexOf(QString(5, ' '));
    return p < 0 ? QString() : celula.left(p).trimmed();
}

QStringList LinhasOpcoes(const LayoutRecad &l)
{
    const QStringList itens = l.itens.split("; ");
    const QStringList valores = l.valores.split("; ");
    QStringList out;
    // Items lead the loop, so an item without a matching code still gets a line, with nothing
    // before the dash.
    for (int i = 0; i < itens.size(); ++i)
        out << valores.value(i).trimmed() + " - " + itens.at(i).trimmed();
    return out;
}

QVector<LinhaGrid> LinhasDoRegistro(const db::Row &registro, const QVector<LayoutRecad> &layout)
{
    static const QSet<QString> fora{"num_arq",      "ano_arq",       "ciclo",          "tipo_reg",
                                    "cod_ligacao",  "dv_ligacao",    "identif",        "tipo_operacao",
                                    "finalidade_imo", "capturou_foto", "leitura_hidrom", "tipo_hidrometro",
                                    "flag_prop",    "bairro"};
    QVector<LinhaGrid> out;
    const QStringList &nomes = registro.names();
    // Starts at 1, so the first column of the row gets no grid line.
    for (int i = 1; i < nomes.size(); ++i) {
        const QString nome = nomes.at(i).toLower();
        if (fora.contains(nome))
            continue;
        const LayoutRecad *l = nullptr;
        for (const LayoutRecad &x : layout)
            if (x.campo.toLower() == nome)
                l = &x;
        // A column is shown only if the layout knows it and marks it "S", and fields related to
        // these two tables are left out.
        if (!l || l->utilizacao != "S" || l->tabela == "USUARIO" || l->tabela == "DADOSADICIONAISUSUARIO06")
            continue;
        QString valor = TextoValor(registro, nomes.at(i));
        // The stored code is swapped for an option cell. With items "Sim; Não", codes "1; 2" and a
        // stored "2", the position is 1 and the cell holds "Não", the blanks and "2". A code not
        // in the list leaves the cell empty, which ChecaAlteracao skips, so it is not reported as
        // a change.
        if (l->opcoes() && !valor.isEmpty()) {
            const QStringList codigos = l->valores.split(';');
            const QStringList itens = l->itens.split(';');
            int pos = -1;
            for (int k = 0; k < codigos.size() && pos < 0; ++k)
                if (codigos.at(k).trimmed() == valor.trimmed())
                    pos = k;
            valor = pos < 0 || pos >= itens.size() ? QString() : CelulaOpcao(itens.at(pos), codigos.at(pos));
        }
        out.append({l->titulo, valor});
    }
    return out;
}

Tecla Digita(QString &celula, QChar tecla, bool numerico, int tamanho)
{
    if (tecla == '\b') {
        if (celula.isEmpty())
            return Tecla::Ignorada;
        // Trimming after the cut can remove more than one character: "Rua A" goes straight to
        // "Rua".
        celula = celula.left(celula.size() - 1).trimmed();
        return Tecla::Mudou;
    }
    if (numerico) {
        const bool separador = tecla == ',' || tecla == '.';
        if (!tecla.isDigit() && !separador)
            return Tecla::Ignorada;
        // isDigit also accepts digits of other scripts, which are turned away here.
        if (tecla.unicode() > 127)
            return Tecla::Ignorada;
        const QString t = celula.trimmed();
        if (separador && (t.contains(',') || t.contains('.')))
            return Tecla::Ignorada;
        // Tested after the key itself, so a key that is not allowed is reported as ignored even in
        // a full cell. The separator uses up one place of the size.
        if (t.size() >= tamanho)
            return Tecla::Cheia;
        celula = t + tecla;
        return Tecla::Mudou;
    }
    const ushort k = tecla.unicode();
    // Besides the blank, this lets through codes 40 to 255, which shuts out control keys and the
    // signs from ! to the apostrophe.
    if (k != ' ' && (k < 40 || k > 255))
        return Tecla::Ignorada;
    if (celula.size() >= tamanho)
        return Tecla::Cheia;
    celula += tecla;
    return Tecla::Mudou;
}

bool TemDelimitador(const QString &valor)
{
    // The first of these is also what LinhasOpcoes puts between code and text.
    return valor.contains(" - ") || valor.contains('|');
}

Alteracoes ChecaAlteracao(const QVector<LinhaGrid> &grid, const QVector<LayoutRecad> &layout, const db::Row &atual)
{
    Alteracoes a;
    for (const LinhaGrid &g : grid) {
        const QString titulo = g.titulo.trimmed();
        const LayoutRecad *l = nullptr;
        for (const LayoutRecad &x : layout)
            if (x.titulo == titulo && !l)
                l = &x;
        if (!l)
            continue;
        QString valor = g.valor.trimmed();
        // The code is taken from the right end by the layout's size: with size 2, a cell ending in
        // blanks and "2" gives " 2", trimmed to "2". An empty option is passed over, so clearing
        // one does not count as a change.
        if (l->opcoes()) {
            valor = valor.right(l->tamanho).trimmed();
            if (valor.isEmpty())
                continue;
        }
        // The name is taken as the row spells it, because the layout may use another case. A field
        // the row does not have is skipped below.
        QString coluna;
        for (const QString &n : atual.names())
            if (n.compare(l->campo, Qt::CaseInsensitive) == 0)
                coluna = n;
        if (coluna.isEmpty())
            continue;
        // A stored null reads as empty text, so a value typed there counts.
        if (valor == TextoValor(atual, coluna).trimmed())
            continue;
        // The four lists grow together, so one index describes the same change in each of them.
        a.alterado = true;
        a.campos << coluna.trimmed();
        a.titulos << l->titulo;
        a.valores << valor;
        a.textos << TextoDaCelula(g.valor);
    }
    // Each list ends with one empty entry even when nothing changed, so its size is the number of
    // changes plus one; `alterado` tells whether there were any.
    for (QStringList *lista : {&a.campos, &a.titulos, &a.valores, &a.textos})
        lista->append(QString());
    return a;
}

ResultadoGeracao GeraDadosRecadastramento(db::Connection &c, qint64 codLigacao, int ciclo, const QString &mesReferencia,
                                          const QDateTime &agora)
{
    ResultadoGeracao res;
    // Milliseconds are dropped so that the stored dates and the text in dataHora name the same
    // instant: 10:15:30.480 becomes 10:15:30 in both.
    const QDateTime momento = agora.addMSecs(-agora.time().msec());
    res.dataHora = momento.toString("dd/MM/yyyy HH:mm:ss");
    const db::Rows usuario = c.query("SELECT * FROM USUARIO WHERE cod_ligacao = ?", {codLigacao});
    // Without a register row nothing is written and the result keeps its initial outcome, with
    // only dataHora filled.
    if (usuario.isEmpty())
        return res;
    const db::Row &u = usuario.front();
    const QString inscricao =
        c.scalar("SELECT InscricaoCad FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ? ORDER BY InscricaoCad "
                 "LIMIT 1",
                 {codLigacao})
            .toString()
            .trimmed();
    // These zero coordinates stand when the table does not exist or has no row for the connection.
    QString longitude = "+000.000000", latitude = "+000.000000";
    if (c.tableExists("DadosAdicionaisUsuario16")) {
        const db::Rows g = c.query(
            "SELECT gps_longitude, gps_latitude FROM DadosAdicionaisUsuario16 WHERE cod_ligacao = ? LIMIT 1", {codLigacao});
        if (!g.isEmpty()) {
            longitude = g.front().text("gps_longitude").trimmed();
            latitude = g.front().text("gps_latitude").trimmed();
        }
    }

    QStringList nomes, marcas;
    db::Binds valores;
    // Names, markers and values are added in step, one of each per schema column, so the bindings
    // stay in the order of the INSERT's column list.
    for (const schema::Coluna &col : tabelaRecadDados().colunas) {
        bool conhecida = false;
        QVariant v = valorGerado(col.nome.toLower(), u, codLigacao, ciclo, inscricao, longitude, latitude, conhecida);
        nomes << col.nome;
        marcas << "?";
        valores << paraColuna(col, conhecida ? v : QVariant());
    }

    // A pending generation is a control row with file number and year both zero. The test goes by
    // cycle and not by connection, so one pending connection holds back the whole cycle.
    auto pendente = [&] {
        return c.query("SELECT 1 FROM RECAD_CONTROLE WHERE num_arq = 0 AND ano_arq = 0 AND ciclo = ?", {ciclo})
            .size() > 0;
    };
    // Fills the shared result and returns a copy of it. The connection reported is the lowest
    // pending one, or 0 when the cycle has no user row.
    auto marcaPendente = [&] {
        res.geracao = Geracao::Pendente;
        res.ligacaoPendente = c.scalar("SELECT MIN(cod_ligacao) FROM RECAD_USUARIOS WHERE num_arq = 0 AND ano_arq = "
                                       "0 AND ciclo = ?",
                                       {ciclo}, 0)
                                  .toLongLong();
        return res;
    };
    if (pendente())
        return marcaPendente();
    try {
        db::Transaction t(c);
        // The import date is set already here, and UltimoRegistro sorts by it, so the generated
        // row counts among the most recent ones.
        c.exec("INSERT INTO RECAD_CONTROLE (num_arq, ano_arq, data_ref, data_export, data_import, cod_fiscal, "
               "situacao, ciclo) VALUES (0, 0, ?, ?, ?, 0, '0', ?)",
               {mesReferencia, momento, momento, ciclo});
        c.exec("INSERT INTO RECAD_USUARIOS (num_arq, ano_arq, ciclo, cod_ligacao) VALUES (0, 0, ?, ?)",
               {ciclo, codLigacao});
        c.exec("INSERT INTO RECAD_DADOS (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
        t.commit();
    } catch (const db::Error &) {
        // Another workstation's generation of the cycle landed first.
        if (c.transactionDepth() == 0 && pendente())
            return marcaPendente();
        throw;
    }
    res.geracao = Geracao::Gravada;
    return res;
}

} // namespace rq::recad
