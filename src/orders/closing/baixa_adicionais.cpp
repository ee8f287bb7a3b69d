// The closing's extra fields of a connection (see the header).

#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_carga.h"

#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/trava.h"
#include "requests/registration/dadosadicionais.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace rq::baixa {

// A blank cell holds one space, not an empty text, so code that tests for blank has to accept
// both.
const QString kAdicVazio = " ";
const QString kAdicMarcado = u("þ");
const QString kAdicDesmarcado = "q";

namespace {

const char *kLayoutSelect = "SELECT campo, tituloCampo, tipoDados, ItensCaixaOpcao, tamanho, AceitaVlrDupl FROM "
                            "DadosAdicionaisUsuarioLayout";

LayoutAdicional layoutDe(const db::Row &x)
{
    // A null title becomes a space, which a real title could also be; semTitulo keeps the
    // difference. Uniqueness is asked for only by "N", blanks and case aside, so a null or another
    // text allows duplicates. The closing true is achou, which tells a found field from a default
    // LayoutAdicional.
    auto ouBranco = [&](const char *c) { return x.isNull(c) ? kAdicVazio : x.text(c); };
    LayoutAdicional l{x.text("campo"), x.text("campo").trimmed(), ouBranco("tituloCampo"), ouBranco("tipoDados").trimmed(),
                      ouBranco("ItensCaixaOpcao"), int(x.integer("tamanho")),
                      x.text("AceitaVlrDupl").trimmed().toUpper() != "N", true};
    l.semTitulo = x.isNull("tituloCampo");
    return l;
}

QString semEspacos(QString t) { return t.remove(' '); }

// A field the layout keeps unique: another's row holds the value.
bool repetido(db::Connection &c, const QString &tabela, const LayoutAdicional &l, const QString &valor,
              const DonoAdicionais &dono)
{
    const db::Dialect &d = c.dialect();
    QString comparacao = l.campo;
    QVariant comparado;
    if (l.tipo == u("Número")) {
        bool ok = false;
        valor.toDouble(&ok);
        if (!ok)
            return false;
        comparado = valor;
    } else if (AdicionalSimNao(l.tipo)) {
        comparado = valor == kAdicMarcado ? 1 : 0;
    } else {
        // Blank is exempt, so several connections may leave a unique field empty.
        if (valor.trimmed().isEmpty())
            return false;
        // Text is compared trimmed and in upper case on both sides: " Rua a " equals "RUA A". A
        // memo is cast to text first; a date's column is compared as it stands.
        comparado = valor.trimmed().toUpper();
        if (l.tipo != "Data/Hora")
            comparacao = d.upper("TRIM(" + (l.tipo == "Memorando" ? d.castText(l.campo) : l.campo) + ")");
    }
    // A row counts as another's only if its request differs and, with a connection, its connection
    // differs too. For request 123 and connection 50, a row of request 99 and connection 50 is
    // still the owner's. COALESCE is needed because a comparison with null is not true and would
    // drop the row from the count.
    QString outros = "(COALESCE(num_requerimento, 0) <> ? OR COALESCE(data_ref_requerimento, '') <> ?)";
    db::Binds binds{dono.numReq, dono.refReq};
    // Skipped for connection 0, where the test would leave out the rows stored without a
    // connection.
    if (dono.ligacao > 0) {
        outros += " AND COALESCE(cod_ligacao, 0) <> ?";
        binds << dono.ligacao;
    }
    return c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + outros + " AND " + comparacao + " = ?",
                    binds + db::Binds{comparado})
               .toLongLong() > 0;
}

// What a typed date or hour may look like.
bool dataValida(const QString &v)
{
    // The whole text must fit one of the five formats, and the date must exist: 30/02/2024 fails.
    // An hour alone passes.
    return QDateTime::fromString(v, "dd/MM/yyyy HH:mm:ss").isValid() ||
           QDateTime::fromString(v, "dd/MM/yyyy HH:mm").isValid() || QDate::fromString(v, "dd/MM/yyyy").isValid() ||
           QTime::fromString(v, "HH:mm:ss").isValid() || QTime::fromString(v, "HH:mm").isValid();
}

} // namespace

QVector<LayoutAdicional> LayoutAdicionais(db::Connection &contas)
{
    QVector<LayoutAdicional> ls;
    for (const db::Row &x : contas.query(QString(kLayoutSelect) + " ORDER BY ordemVisualizacao NULLS FIRST"))
        ls.push_back(layoutDe(x));
    return ls;
}

LayoutAdicional LayoutAdicionalPorTitulo(db::Connection &contas, const QString &titulo)
{
    // SQL never finds a null title equal to the one asked for, so this overload needs no semTitulo
    // test.
    const db::Rows r =
        contas.query(QString(kLayoutSelect) + " WHERE tituloCampo = ? ORDER BY ordemVisualizacao NULLS FIRST", {titulo});
    return r.isEmpty() ? LayoutAdicional() : layoutDe(r.front());
}

LayoutAdicional LayoutAdicionalPorTitulo(const QVector<LayoutAdicional> &ls, const QString &titulo)
{
    // Without the semTitulo test a cell titled with one space would match a field whose title is
    // null.
    for (const LayoutAdicional &l : ls)
        if (!l.semTitulo && l.titulo == titulo)
            return l;
    return {};
}

LayoutAdicional LayoutAdicionalDoCampo(const QVector<LayoutAdicional> &ls, const QString &campo)
{
    for (const LayoutAdicional &l : ls)
        if (l.chave == campo)
            return l;
    return {};
}

QStringList CamposAdicionais(db::Connection &contas, const QVector<LayoutAdicional> &ls)
{
    // These names are joined into SQL text, where they can't be bound, hence the narrow pattern.
    static const QRegularExpression plano("^[A-Za-z_][A-Za-z0-9_]*$");
    if (ls.isEmpty())
        return {};
    // The values table's columns in one read: a join that matches nothing
    // still gives one row, named after every column.
    QSet<QString> colunas;
    if (contas.tableExists("DADOSADICIONAISUSUARIO")) {
        const db::Row vazia =
            contas.query("SELECT d.* FROM (SELECT 1 AS um) u LEFT JOIN DADOSADICIONAISUSUARIO d ON 1 = 0").value(0);
        for (const QString &n : vazia.names())
            colunas.insert(n.toLower());
    }
    QStringList campos;
    for (const LayoutAdicional &l : ls) {
        const QString &c = l.campo;
        // Of names that differ only in case the first is kept; naming the column twice in one
        // INSERT or UPDATE would be an error.
        if (plano.match(c).hasMatch() && colunas.contains(c.toLower()) && !campos.contains(c, Qt::CaseInsensitive))
            campos << c;
    }
    return campos;
}

int LarguraAdicional(const LayoutAdicional &l, bool numerica)
{
    // A width of 0 or less means unknown on either side. With a layout size of 50 and a column of
    // 30 the result is 30; with size 0 it is 30 as well; with size 50 and no known column it is
    // 50.
    int largura = numerica ? 100 : l.tamanho;
    const schema::Tabela *t = schema::registro().busca(schema::Banco::Contas, "DADOSADICIONAISUSUARIO");
    if (const schema::Coluna *c = t ? t->coluna(l.campo) : nullptr) {
        const int daColuna = limiteDoTipo(c->tipo).largura;
        if (daColuna > 0)
            largura = largura > 0 ? qMin(largura, daColuna) : daColuna;
    }
    // A text column without a length (TEXT) takes what a line holds.
    return largura > 0 ? largura : 32767;
}

EditorCelulas::Campo CampoAdicional(const LayoutAdicional &l)
{
    using E = EditorCelulas;
    if (!l.achou)
        return {};
    if (l.tipo == "Texto" || l.tipo == "Data/Hora")
        return {E::Linha, LarguraAdicional(l, false), {}};
    if (l.tipo == u("Número"))
        return {E::Numero, LarguraAdicional(l, true), {}};
    if (l.tipo == "Memorando")
        return {E::Memo, 0, {}};
    if (AdicionalSimNao(l.tipo))
        return {E::SimNao, 0, {}};
    if (l.tipo == u("Caixa Opção"))
        return {E::Opcao, 0, ItensAdicionais(l.itens)};
    return {E::Outro, 0, {}};
}

bool AdicionalSimNao(const QString &tipo) { return tipo == u("Sim/Não"); }

QString AdicionalEmBranco(const QString &tipo) { return AdicionalSimNao(tipo) ? kAdicDesmarcado : kAdicVazio; }

QVariant ValorAdicionalGravado(const LayoutAdicional &l, const QString &v)
{
    // Load and save both pass their cells through here, so the row remembered and the row to be
    // saved are in the same form.
    if (AdicionalSimNao(l.tipo))
        return v == kAdicMarcado ? 1 : 0;
    if (l.tipo == u("Número"))
        return v.trimmed().isEmpty() ? QString("0") : semEspacos(limparVirgula(v));
    if (l.tipo == "Data/Hora")
        return v.trimmed().isEmpty() || v.trimmed() == "0" ? kDataZeroServidor.toString("yyyy-MM-dd HH:mm:ss") : v;
    return v.isEmpty() ? kAdicVazio : v;
}

bool DataAdicionalZero(const QString &t)
{
    const QString v = t.trimmed();
    // Any hour of 1 January 1900 counts, so "1900-01-01 08:30:00" is zero too; midnight without a
    // date must match whole.
    return v == "00:00:00" || v.startsWith("1900-01-01") || v.startsWith("01/01/1900");
}

LidoAdicionais LeAdicionais(db::Connection &contas, const QStringList &campos, const DonoAdicionais &dono)
{
    // campos must not be empty, or the comma before FROM breaks the statement; CarregaAdicionais
    // returns before that.
    const QString sel = "SELECT cod_ligacao, " + campos.join(", ") + " FROM DADOSADICIONAISUSUARIO WHERE ";
    LidoAdicionais l{"num_requerimento = ? AND data_ref_requerimento = ?", {dono.numReq, dono.refReq}, {}};
    l.linha = contas.query(sel + l.onde + " LIMIT 1", l.chave);
    if (l.linha.isEmpty() && dono.ligacao > 0) {
        l.onde = "cod_ligacao = ?";
        l.chave = {dono.ligacao};
        l.linha = contas.query(sel + l.onde + " LIMIT 1", l.chave);
    }
    return l;
}

GradeAdicionais GradeAdicionaisVazia(db::Connection &contas)
{
    // campos, layouts and valores run in parallel: index i is the same field in all three, which
    // CarregaAdicionais relies on.
    GradeAdicionais g;
    const QVector<LayoutAdicional> ls = LayoutAdicionais(contas);
    g.campos = CamposAdicionais(contas, ls);
    for (const QString &c : g.campos) {
        g.layouts.push_back(LayoutAdicionalDoCampo(ls, c));
        g.valores << AdicionalEmBranco(g.layouts.back().tipo);
    }
    return g;
}

GradeAdicionais CarregaAdicionais(db::Connection &contas, const DonoAdicionais &dono,
                                  const QMap<QString, QString> &digitados, const QString &banco)
{
    GradeAdicionais g = GradeAdicionaisVazia(contas);
    if (g.campos.isEmpty())
        return g;
    const LidoAdicionais lido = LeAdicionais(contas, g.campos, dono);
    const db::Rows &r = lido.linha;
    g.semLinha = r.isEmpty();
    QVector<db::Alteracao> tela;
    QMap<QString, QString> titulos;
    for (int i = 0; i < g.campos.size(); ++i) {
        const QString &campo = g.campos[i];
        const LayoutAdicional &l = g.layouts[i];
        QString &valor = g.valores[i];
        if (AdicionalSimNao(l.tipo)) {
            // A null in a stored row shows ticked, like a non-zero number; a stored 0 or no row
            // stays unticked.
            if (!r.isEmpty() && (r.front().isNull(campo) || r.front().integer(campo) != 0))
                valor = kAdicMarcado;
        } else if (!r.isEmpty()) {
            // An empty text becomes the blank cell, while a zero date becomes an empty text so
            // that it is not shown as a real one.
            const QString guardado = r.front().text(campo);
            valor = guardado.isEmpty()                                  ? kAdicVazio
                    : l.tipo == "Data/Hora" && DataAdicionalZero(guardado) ? QString()
                                                                         : guardado;
            const QString antes = digitados.value(campo.toLower());
            if (!antes.isEmpty() && antes != kAdicVazio)
                valor = antes;
        }
        tela.push_back({campo, ValorAdicionalGravado(l, valor)});
        titulos.insert(campo, l.titulo.trimmed());
    }
    // Without a row the key passed is empty. GravaAdicionais then finds no equal key and writes
    // all the checked fields.
    g.carga = LembraLinha("DADOSADICIONAISUSUARIO", lido.onde, r.isEmpty() ? db::Binds() : lido.chave, r.value(0), tela,
                          titulos, banco);
    return g;
}

QStringList ItensAdicionais(const QString &itens)
{
    QStringList l;
    QString item;
    for (int i = 0; i < itens.size(); ++i) {
        // One blank after a semicolon is dropped, further ones stay in the item. "A;;B" gives "A",
        // "" and "B", but "A;" gives "A" alone, as a last empty item is not added.
        if (itens[i] == ';') {
            l << item;
            item.clear();
            if (i + 1 < itens.size() && itens[i + 1] == ' ')
                ++i;
        } else {
            item += itens[i];
        }
    }
    if (!item.isEmpty())
        l << item;
    return l;
}

QString TextoProblemasAdicionais(const QString &problemas)
{
    return u("Problemas em validar dados adicionais:") + "\r\n\r\n" + problemas + "\r\n" + u("Operação cancelada!");
}

int ValidaAdicionais(db::Connection &contas, const DonoAdicionais &dono, DadosAdicionais &d, QString &problemas)
{
    const QVector<LayoutAdicional> layouts = LayoutAdicionais(contas);
    const QStringList campos = CamposAdicionais(contas, layouts);
    // The results are reset, so the check can be repeated; problemas is appended to and must come
    // in empty for a fresh list.
    d.campos.clear();
    d.grava = false;
    int resultado = 0;
    for (LinhaAdicional &linha : d.linhas) {
        const QString &titulo = linha.titulo;
        const LayoutAdicional l = LayoutAdicionalPorTitulo(layouts, titulo);
        if (!l.achou || !campos.contains(l.campo, Qt::CaseInsensitive))
            continue;
        QString &valor = linha.valor;
        bool malFormado = false;
        if (l.tipo == "Texto" || l.tipo == "Memorando") {
            if (valor.isEmpty())
                valor = kAdicVazio;
        } else if (l.tipo == u("Número")) {
            if (!valor.isEmpty() && valor != kAdicVazio) {
                valor = limparVirgula(semEspacos(valor));
                bool ok = false;
                valor.toDouble(&ok);
                if (!ok) {
                    problemas += u("- Valor inserido não é um número válido. Verifique em: ") + titulo + "\r\n";
                    resultado = 1;
                    malFormado = true;
                }
            } else {
                valor = "0";
            }
        } else if (l.tipo == "Data/Hora") {
            const QString v = valor.trimmed();
            if (!v.isEmpty() && v != "0" && !dataValida(v)) {
                problemas += u("- Data/Hora incorreta. Verifique em: ") + titulo + "\r\n";
                resultado = 1;
            }
        } else if (l.tipo == u("Caixa Opção")) {
            if (valor.trimmed().isEmpty()) {
                problemas += u("- Selecione uma opção. Verifique em: ") + titulo + "\r\n";
                resultado = 1;
            }
        }
        // Even a refused value goes in; GravaAdicionais writes none of them, as grava is then
        // false.
        d.campos.push_back({l, valor});
        if (malFormado)
            continue;
        if (!l.aceitaDupl && repetido(contas, "DADOSADICIONAISUSUARIO", l, valor, dono)) {
            problemas += u("- Valor inserido no campo ") + titulo + u(" já existe no cadastro de usuários!") + "\r\n";
            // A later problem overwrites this: a repeated value followed by a bad number returns
            // 1, the reverse returns 2.
            resultado = 2;
        }
    }
    d.grava = resultado == 0;
    return resultado;
}

std::optional<QString> GravaAdicionais(db::Connection &c, const DonoAdicionais &dono, const DadosAdicionais &d)
{
    // Nothing to write also returns nullopt, so a caller can read a text as a refusal and nullopt
    // as no objection.
    if (!d.grava || d.campos.isEmpty())
        return std::nullopt;
    QStringList nomes;
    db::Binds valores;
    for (const auto &[l, v] : d.campos) {
        nomes << l.campo;
        valores << ValorAdicionalGravado(l, v);
    }
    const QString t = tabContas(c, "DADOSADICIONAISUSUARIO");
    // Another closing (or a transfer) may have stored the value since the
    // check: checked again with the table held until this commit.
    bool unicos = false;
    for (const auto &[l, v] : d.campos)
        unicos = unicos || !l.aceitaDupl;
    if (unicos)
        db::lockTable(c, t);
    for (const auto &[l, v] : d.campos)
        if (!l.aceitaDupl && repetido(c, t, l, v, dono))
            return dadosadic::TextoDuplicado(l.titulo);
    const db::Binds req{dono.numReq, dono.refReq};
    QString onde;
    db::Binds chave;
    // Same order as LeAdicionais, request before connection, so that both settle on the same row.
    if (c.scalar("SELECT 1 FROM " + t + " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", req)
            .isValid()) {
        // Apart from " WHERE " this text must equal the one in LeAdicionais, letter for letter:
        // the comparison below decides by it whether the loaded row is the one found.
        onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
        chave = req;
    } else if (dono.ligacao > 0 &&
               c.scalar("SELECT 1 FROM " + t + " WHERE cod_ligacao = ? LIMIT 1", {dono.ligacao}).isValid()) {
        onde = " WHERE cod_ligacao = ?";
        chave = {dono.ligacao};
    }
    // The row the load showed: only the cells the clerk changed, and a
    // field changed elsewhere meanwhile refuses (as the other tabs).
    if (d.carga && d.carga->linha.carregado() && " WHERE " + d.carga->onde == onde && d.carga->chave == chave) {
        // Reached when the key is unchanged. If the load found the row by connection and the
        // request has got its own since, the keys differ and the full UPDATE runs.
        QVector<db::Alteracao> novos;
        for (int i = 0; i < nomes.size(); ++i)
            novos.push_back({nomes[i], valores[i]});
        GravaMudadas(c, *d.carga, novos);
        return std::nullopt;
    }
    if (onde.isEmpty()) {
        // Two fields give five marks: three for connection, number and reference, then one per
        // field, in the order of the binds.
        c.exec("INSERT INTO " + t + " (cod_ligacao, num_requerimento, data_ref_requerimento, " + nomes.join(", ") +
                   ") VALUES (?, ?, ?" + QString(", ?").repeated(nomes.size()) + ")",
               db::Binds{dono.ligacao} + req + valores);
        return std::nullopt;
    }
    QStringList sets;
    for (const QString &n : nomes)
        sets << n + " = ?";
    // Values before key, as SET comes before WHERE. The row was found above, so zero rows written
    // is an error, not a silent success.
    if (c.exec("UPDATE " + t + " SET " + sets.join(", ") + onde, valores + chave) == 0)
        throw db::Error(db::ErrorKind::Other, u("Dados adicionais: nenhuma linha gravada."));
    return std::nullopt;
}

} // namespace rq::baixa
