/*
 * Builds the rows of the four place lists from the accounts database and carries a clerk's
 * selection into the link tables of a manoeuvre. CarregaLocais reads neighbourhoods, streets and
 * routes, and hands the sorted routes to MontaRotas, which makes the zone and route rows in one
 * pass. On a save, Diferenca compares the links shown with those chosen, and GravaLigacoes writes
 * only that difference inside the caller's transaction. Aplica works out the same result in
 * memory. Each row keeps its values beside its text, so the layout of the text is never parsed
 * back here.
 */
#include "network/manoeuvres/locais.h"

#include "common/regras.h"
#include "common/validacao.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"
#include "search/padrao.h"

namespace rq::manobras {

namespace {

// Appends `v` with leading zeros to `largura` digits. The lists build tens of
// thousands of texts: appending in place spares a temporary string each.
void anexaComZeros(QString &t, qint64 v, int largura)
{
    // The digit loop below works only for v >= 0: the remainder of a negative number is negative
    // and would give characters below '0'.
    if (v < 0) {
        t += QString("%1").arg(v, largura, 10, QChar('0'));
        return;
    }
    // The longest qint64 has 19 digits, so 20 places are enough.
    char digitos[20];
    int n = 0;
    // Runs at least once, so that 0 still gives a digit. Digits come out lowest first and are
    // copied backwards below: 7 in width 2 gives "07", while 123 in width 2 stays "123".
    do {
        digitos[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < largura; ++i)
        t += QLatin1Char('0');
    while (n > 0)
        t += QLatin1Char(digitos[--n]);
}

// The zone right-aligned in two places (" 7"), appended in place.
void anexaZona(QString &t, const QString &zonaAparada)
{
    // The two tests add up: a zone of one character gets one blank, an empty one passes both and
    // gets two, and longer zones are left whole.
    if (zonaAparada.size() < 2)
        t += QLatin1Char(' ');
    if (zonaAparada.isEmpty())
        t += QLatin1Char(' ');
    t += zonaAparada;
}

// ROTA and QUADRANTE are link types but not levels, so NivelDasLigacoes passes over them.
bool ehNivel(const QString &tipo) { return tipo == kNivelSubQtde || tipo == kNivelSetor || tipo == kNivelQuadra; }

} // namespace

int LeTipoRotaLeit(db::Connection &contas)
{
    const db::Rows r = contas.query("SELECT Tipo_Rota_Leit FROM Controle WHERE cod_controle = 1");
    // Text that is no number reads as 0, which the functions below treat like every value other
    // than 1: the level then decides.
    return r.isEmpty() ? 1 : r.front().text("Tipo_Rota_Leit").trimmed().toInt();
}

QString NomeInstalacao(db::Connection &contas)
{
    return contas.scalar("SELECT Cidade FROM Controle WHERE cod_controle = 1").toString().trimmed();
}

QString TextoZona(const QString &zona)
{
    QString t;
    anexaZona(t, zona.trimmed());
    return t;
}

// Zone 7, route 3, sector 12, block 5 gives " 7 - 03" for type 1 or level SUBQTDE, " 7 - 03 - 12"
// for SETOR and " 7 - 03 - 12 - 05" for QUADRA.
QString TextoRota(const Roteiro &r, int tipoRotaLeit, const QString &nivel)
{
    const QString zona = r.zona.trimmed();
    QString t;
    t.reserve(zona.size() + 20);
    anexaZona(t, zona);
    t += QLatin1String(" - ");
    anexaComZeros(t, r.rota, 2);
    if (tipoRotaLeit == 1 || nivel == kNivelSubQtde)
        return t;
    t += QLatin1String(" - ");
    anexaComZeros(t, r.setor, 2);
    if (nivel == kNivelQuadra) {
        t += QLatin1String(" - ");
        anexaComZeros(t, r.quadra, 2);
    }
    return t;
}

QString TextoCodificado(const QString &nome, qint64 codigo)
{
    QString t;
    t.reserve(nome.size() + 100 + 20);
    t += nome;
    // Pads after the name, not to a fixed width: the code starts 100 places after the name's end,
    // whatever its length.
    t.resize(nome.size() + 100, QLatin1Char(' '));
    anexaComZeros(t, codigo, 4);
    return t;
}

// The shorter the text TextoRota makes, the more columns fit: four for zone and route, three with
// the sector, two with the block.
int ColunasRotas(int tipoRotaLeit, const QString &nivel)
{
    if (tipoRotaLeit == 1 || nivel == kNivelSubQtde)
        return 4;
    return nivel == kNivelSetor ? 3 : 2;
}

QString TipoLigacaoRota(int tipoRotaLeit, const QString &nivel) { return tipoRotaLeit == 1 ? kTipoRota : nivel; }

// Each row is compared only with the one before it, so `rotas` must come sorted or zones and
// routes repeat. Rows (route 3, sector 1, block 1), (3, 1, 2) and (3, 2, 1) of one zone give one
// route row for SUBQTDE, two for SETOR and three for QUADRA. New rows are appended to what both
// lists already hold.
void MontaRotas(const QVector<RotaLida> &rotas, int tipoRotaLeit, const QString &nivel, QVector<ItemLocal> &zonas,
                QVector<ItemLocal> &itensRotas)
{
    QString zonaAnt;
    int rotaAnt = 0, setorAnt = 0;
    itensRotas.reserve(itensRotas.size() + rotas.size());
    for (const RotaLida &l : rotas) {
        const QString zona = l.zona.trimmed();
        const bool novaZona = zona != zonaAnt;
        if (novaZona) {
            zonas.push_back({TextoZona(zona), {}, 0, {zona, 0, 0, 0}});
            zonaAnt = zona;
            rotaAnt = setorAnt = 0;
        }
        bool adiciona = true;
        // Sector and block start at 0 and are filled only as deep as the level goes, so a coarser
        // row carries no number of the finer row it was read from. With type 1 every row read
        // gives a route row.
        Roteiro r{zona, l.rota, 0, 0};
        if (tipoRotaLeit != 1) {
            if (nivel == kNivelSubQtde) {
                adiciona = novaZona || l.rota != rotaAnt;
            } else if (nivel == kNivelSetor) {
                // The route is compared as well as the sector, since two neighbouring routes can
                // both have a sector 1.
                adiciona = novaZona || l.rota != rotaAnt || l.setor != setorAnt;
                r.setor = l.setor;
            } else {
                r.setor = l.setor;
                r.quadra = l.quadra;
            }
        }
        if (adiciona)
            itensRotas.push_back({TextoRota(r, tipoRotaLeit, nivel), {}, 0, r});
        // Remembered even when no row was added, because the next comparison is with the row read
        // last.
        rotaAnt = l.rota;
        setorAnt = l.setor;
    }
}

ListasLocais CarregaLocais(db::Connection &contas, int tipoRotaLeit, const QString &nivel, bool restringe,
                           const QList<qint64> &municipios)
{
    ListasLocais out;
    db::Binds b;
    QString onde;
    if (restringe)
        onde = " WHERE cod_localidade IN (SELECT cod_localidade FROM localidade WHERE cod_municipio" +
               search::ListaIn(municipios, b) + ")";
    const db::Rows bairros = contas.query("SELECT cod_bairro, nome_bairro FROM Bairro" + onde + " ORDER BY nome_bairro NULLS FIRST", b);
    out.bairros.reserve(bairros.size());
    for (const db::Row &r : bairros) {
        const QString nome = r.textAt(1).trimmed();
        // Places without a name get no row, here and in the street list.
        if (!nome.isEmpty())
            out.bairros.push_back({TextoCodificado(nome, r.integerAt(0)), nome, r.integerAt(0), {}});
    }

    // Condition and values are emptied before each query: values left from the one before would no
    // longer match the placeholders.
    b.clear();
    onde.clear();
    if (restringe)
        onde = " WHERE cod_bairro IN (SELECT b.cod_bairro FROM bairro b INNER JOIN localidade loc ON "
               "b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" +
               search::ListaIn(municipios, b) + ")";
    const db::Rows ruas = contas.query(
        "SELECT cod_logradouro, tipo, nome_logradouro FROM Logradouro" + onde + " ORDER BY nome_logradouro NULLS FIRST", b);
    out.logradouros.reserve(ruas.size());
    for (const db::Row &r : ruas) {
        const QString nome = r.textAt(2).trimmed();
        if (nome.isEmpty())
            continue;
        QString texto = r.textAt(1).trimmed();
        texto.reserve(texto.size() + 1 + nome.size());
        // A street without a type keeps this leading blank in its row text, while the name part
        // beside it is trimmed.
        texto += QLatin1Char(' ');
        texto += nome;
        out.logradouros.push_back({TextoCodificado(texto, r.integerAt(0)), texto.trimmed(), r.integerAt(0), {}});
    }

    b.clear();
    onde.clear();
    if (restringe)
        onde = " WHERE cod_municipio" + search::ListaIn(municipios, b);
    // This order is the one MontaRotas depends on.
    const db::Rows rotas = contas.query("SELECT quadrante_zona, sub_quadrante_rota, setor, quadra FROM Rota_Leitura" +
                                            onde + " ORDER BY quadrante_zona, sub_quadrante_rota, setor NULLS FIRST, quadra NULLS FIRST",
                                        b);
    QVector<RotaLida> lidas;
    lidas.reserve(rotas.size());
    for (const db::Row &r : rotas)
        lidas.push_back({r.textAt(0), int(r.integerAt(1)), int(r.integerAt(2)), int(r.integerAt(3))});
    MontaRotas(lidas, tipoRotaLeit, nivel, out.zonas, out.rotas);
    return out;
}

namespace {

// The items of `a` missing from `b`, in the order of `a` and each once, even if `a` repeats them.
template <class T>
QVector<T> menos(const QVector<T> &a, const QVector<T> &b)
{
    QVector<T> out;
    for (const T &x : a)
        if (!b.contains(x) && !out.contains(x))
            out.push_back(x);
    return out;
}

template <class T>
void aplica(QVector<T> &l, const QVector<T> &incluidas, const QVector<T> &excluidas)
{
    // Removal comes first, so an item in both lists ends up present.
    l.removeIf([&](const T &x) { return excluidas.contains(x); });
    for (const T &x : incluidas)
        if (!l.contains(x))
            l.push_back(x);
}

// A neighbourhood or street a new link names, held for the save.
void seguraLocal(db::Connection &req, const char *tabela, const char *coluna, const char *rotulo, qint64 codigo)
{
    if (db::holdParent(req, tabContas(req, tabela), QString(coluna) + " = ?", {codigo}))
        return;
    const QString campo = QString::fromUtf8(rotulo) + " " + QString::number(codigo).rightJustified(4, '0');
    throw db::Desatualizado(db::Desatualizado::Motivo::Removido, campo,
                            campo + QString::fromUtf8(" não encontrado: foi excluído em outra estação depois de "
                                                      "mostrado nesta tela. Nada foi gravado e a tela foi "
                                                      "recarregada."));
}

} // namespace

// The same subtraction both ways: shown 5 and 8, chosen 8 and 9 gives 9 as added and 5 as removed.
DiferencaLigacoes Diferenca(const Ligacoes &mostradas, const Ligacoes &novas)
{
    DiferencaLigacoes d;
    d.incluidas = {menos(novas.roteiros, mostradas.roteiros), menos(novas.bairros, mostradas.bairros),
                   menos(novas.logradouros, mostradas.logradouros)};
    d.excluidas = {menos(mostradas.roteiros, novas.roteiros), menos(mostradas.bairros, novas.bairros),
                   menos(mostradas.logradouros, novas.logradouros)};
    return d;
}

// Works on a copy. AlteraManobra uses it to check the links a save would leave before writing
// them.
Ligacoes Aplica(const Ligacoes &l, const DiferencaLigacoes &d)
{
    Ligacoes out = l;
    aplica(out.roteiros, d.incluidas.roteiros, d.excluidas.roteiros);
    aplica(out.bairros, d.incluidas.bairros, d.excluidas.bairros);
    aplica(out.logradouros, d.incluidas.logradouros, d.excluidas.logradouros);
    return out;
}

void GravaLigacoes(db::Connection &req, qint64 n, const Ligacoes &novas, const Ligacoes &mostradas)
{
    // Without `mostradas` nothing is removed and every link of `novas` counts as added, as
    // InsereManobra needs.
    const DiferencaLigacoes d = Diferenca(mostradas, novas);
    // Old rows may hold NULL numbers and padded types: compared as read.
    const QString roteiro = "Cod_manobra = ? AND TRIM(Quadrante_zona) = ? AND COALESCE(Sub_quadrante_rota, 0) = ? "
                            "AND COALESCE(Setor, 0) = ? AND COALESCE(Quadra, 0) = ? AND UPPER(TRIM(Tipo)) = ?";
    // The values follow the order of the six placeholders in `roteiro`; the two must change
    // together.
    const auto chave = [n](const LigacaoRoteiro &r) {
        return db::Binds{n, r.roteiro.zona.trimmed(), r.roteiro.rota, r.roteiro.setor, r.roteiro.quadra, r.tipo};
    };
    for (const LigacaoRoteiro &r : d.excluidas.roteiros)
        req.exec("DELETE FROM Manobra_roteiro WHERE " + roteiro, chave(r));
    for (qint64 b : d.excluidas.bairros)
        req.exec("DELETE FROM Manobra_bairro WHERE Cod_manobra = ? AND Cod_bairro = ?", {n, b});
    for (qint64 g : d.excluidas.logradouros)
        req.exec("DELETE FROM Manobra_logradouro WHERE Cod_manobra = ? AND Cod_logradouro = ?", {n, g});
    for (const LigacaoRoteiro &r : d.incluidas.roteiros) {
        // Zone "7" is stored as " 7" for a zone link. The condition trims the column, so both
        // forms are found again.
        const QString zona = r.tipo == kTipoQuadrante ? TextoZona(r.roteiro.zona) : r.roteiro.zona.trimmed();
        // Twelve values: six to insert, then the six of `chave` for the search for a link already
        // there.
        req.exec("INSERT INTO Manobra_roteiro (Cod_manobra, Quadrante_zona, Sub_quadrante_rota, Setor, Quadra, Tipo) "
                 "SELECT ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM Manobra_roteiro WHERE " +
                     roteiro + ")",
                 db::Binds{n, zona, r.roteiro.rota, r.roteiro.setor, r.roteiro.quadra, r.tipo} + chave(r));
    }
    for (qint64 b : d.incluidas.bairros) {
        // Comes before the insert, so a neighbourhood that is gone stops the save with its own
        // message. The deletes already made then depend on the caller's transaction being undone.
        seguraLocal(req, "bairro", "cod_bairro", "Bairro", b);
        req.exec("INSERT INTO Manobra_bairro (Cod_manobra, Cod_bairro) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM Manobra_bairro WHERE Cod_manobra = ? AND Cod_bairro = ?)",
                 {n, b, n, b});
    }
    for (qint64 g : d.incluidas.logradouros) {
        seguraLocal(req, "logradouro", "cod_logradouro", "Logradouro", g);
        req.exec("INSERT INTO Manobra_logradouro (Cod_manobra, Cod_logradouro) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM Manobra_logradouro WHERE Cod_manobra = ? AND Cod_logradouro = ?)",
                 {n, g, n, g});
    }
}

// Zones are trimmed and types put in capitals because the links are compared by exact equality;
// padding in old rows would otherwise look like a change.
Ligacoes LeLigacoes(db::Connection &req, qint64 n)
{
    Ligacoes l;
    for (const db::Row &r : req.query("SELECT Quadrante_zona, Sub_quadrante_rota, Setor, Quadra, Tipo FROM "
                                      "Manobra_roteiro WHERE Cod_manobra = ? "
                                      "ORDER BY Quadrante_zona, Sub_quadrante_rota, Setor, Quadra",
                                      {n}))
        l.roteiros.push_back({{r.textAt(0).trimmed(), int(r.integerAt(1)), int(r.integerAt(2)), int(r.integerAt(3))},
                              r.textAt(4).trimmed().toUpper()});
    for (const db::Row &r : req.query("SELECT Cod_bairro FROM Manobra_bairro WHERE Cod_manobra = ? ORDER BY Cod_bairro", {n}))
        l.bairros.push_back(r.integerAt(0));
    for (const db::Row &r :
         req.query("SELECT Cod_logradouro FROM Manobra_logradouro WHERE Cod_manobra = ? ORDER BY Cod_logradouro", {n}))
        l.logradouros.push_back(r.integerAt(0));
    return l;
}

QString NivelDasLigacoes(const Ligacoes &l)
{
    for (const LigacaoRoteiro &r : l.roteiros)
        if (ehNivel(r.tipo))
            return r.tipo;
    return {};
}

QString FormaBusca(const QString &texto) { return Remove_Acentos(texto.trimmed(), false, false).toUpper(); }

// Does not wrap round to the start. A negative `inicio` counts as 0, one past the end gives -1,
// and an empty text matches the first name looked at.
int ProcuraNome(const QVector<QString> &nomes, const QString &texto, int inicio)
{
    const QString t = FormaBusca(texto);
    for (int i = qMax(0, inicio); i < nomes.size(); ++i)
        if (FormaBusca(nomes[i]).contains(t))
            return i;
    return -1;
}

} // namespace rq::manobras
