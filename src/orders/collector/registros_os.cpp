/*
 * Writes the work-order line itself (A10) and the lists that travel with the orders: reading
 * history (A15), technical data (A26, A45) and questions with their answers (A60).
 * RegistraEscritoresOS ties each writer to its slot; DadosOS_A10 writes the single order in
 * ctx.ordemAtual, while the others cover the whole send in one call. Rows are fetched in batches,
 * indexed by "num/ano" or by connection, and then written in the order of ctx.ordens. DadosOS_A10
 * keeps its batch in the send's cache between calls and also notes in ctx.envio whether each order
 * carries debts.
 */
#include "orders/collector/registros_os.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/geocodificacao.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>
#include <QHash>
#include <QStringBuilder>
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace rq::coletor {

namespace ros {

using fixo::Formata_Campo;
using fixo::Layout;
using fixo::Tipo;

constexpr Tipo N = Tipo::Numero;
constexpr Tipo T = Tipo::Texto;

// Fields 1 to 39; 40 to 48 follow for an order on a connection.
const Layout kA10{{1, 3, T},     {4, 15, T},    {19, 10, T},   {29, 15, T},   {44, 12, T},   {56, 15, T},
                  {71, 40, T},   {111, 40, T},  {151, 6, N},   {157, 15, T},  {172, 20, T},  {192, 20, T},
                  {212, 16, T},  {228, 8, N},   {236, 25, T},  {261, 5, N},   {266, 90, T},  {356, 90, T},
                  {446, 10, T},  {456, 230, T}, {686, 1, T},   {687, 5, T},   {692, 5, T},   {697, 8, T},
                  {705, 1, T},   {706, 10, T},  {716, 300, T}, {1016, 2, N},  {1018, 3, T},  {1021, 4, N},
                  {1025, 3, N},  {1028, 3, N},  {1031, 2, T},  {1033, 3, N},  {1036, 2, T},  {1038, 6, N},
                  {1044, 1, T},  {1045, 1, T},  {1046, 1, T}};
// Positions start again at 1 because this tail is built apart and appended. The 39 base fields
// fill 1046 characters, so the date takes columns 1047 to 1056 and the local block starts at 1057.
const Layout kA10Data{{1, 10, T}}; // field 40
const Layout kA10Local{{1, 19, T}, {20, 19, T}, {39, 50, T}, {89, 10, T}, {99, 2, T},
                       {101, 1000, T}, {1101, 1, T}, {1102, 25, T}}; // fields 41 to 48
const Layout kA15{{1, 3, T}, {4, 15, T}, {19, 10, T}, {29, 8, N}, {37, 5, T}, {42, 50, T}};
const Layout kA26{{1, 3, T}, {4, 5, N}, {9, 2, T}, {11, 30, T}, {41, 2, T}};
const Layout kA45{{1, 3, T},  {4, 15, T},  {19, 2, T},  {21, 2, T},  {23, 2, T},  {25, 5, T},
                  {30, 10, T}, {40, 10, T}, {50, 10, T}, {60, 5, T},  {65, 2, N},  {67, 2, N}};
// The common head of the A60 lines, 78 characters long; answers of 20 characters each are appended
// after it. Its first 18 characters are the tag and the order key, which is the part callers cut
// off when they prepare lines ahead.
const Layout kA60Base{{1, 3, T}, {4, 15, T}, {19, 5, N}, {24, 5, N}, {29, 50, T}};

QString tr(const ContextoArquivo &ctx, const QString &t) { return tabReq(ctx.c, t); }
QString tc(const ContextoArquivo &ctx, const QString &t) { return tabContas(ctx.c, t); }
QString campo(const QString &v, int largura) { return Formata_Campo(v, ' ', largura); }
QString simNao(bool v) { return v ? "S" : "N"; }

// A number field from a stored text: its digits only, so a house number
// "S/N" or a reading with blanks cannot shift the fields after it.
QString digitos(const QString &v)
{
    // Digits are joined across whatever stands between them, so "12-A" gives "12" but "12-14"
    // gives "1214". A text without digits gives "0".
    QString out;
    for (QChar ch : v)
        if (ch.isDigit())
            out += ch;
    return out.isEmpty() ? QString("0") : out;
}

QString chave(const LinhaTrabalho &o)
{
    return ChaveOSColetor(o.numOS, fixo::ValorNumerico(o.anoOS), fixo::ValorNumerico(o.dvOS));
}

// Two-digit sections from the first character.
QStringList secoes(const QString &tipoOS)
{
    // A last character without a pair is dropped: "0425" gives 04 and 25, "042" gives only 04.
    QStringList out;
    for (int i = 0; i + 2 <= tipoOS.size(); i += 2)
        out << tipoOS.mid(i, 2);
    return out;
}

// A stored date and time. The layer's own reading parses through the
// locale's time zone for every value, which a batch of a thousand orders
// feels: the plain stored forms are taken apart here, any other goes to it.
struct Momento {
    QDate dia;
    QTime hora;
};

// Gives a date and a time that are either both valid or both unset, so testing the day is enough
// for callers.
Momento momento(const db::Row &r, const QString &col)
{
    const QVariant v = r.value(col);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Reads a run of digits; any other character gives -1, which makes the date or time below
        // invalid and sends the value to the general reading.
        auto n = [&s](int i, int largura) {
            int x = 0;
            for (int k = i; k < i + largura; ++k) {
                if (s[k] < u'0' || s[k] > u'9')
                    return -1;
                x = x * 10 + (s[k].unicode() - u'0');
            }
            return x;
        };
        // The length is tested first, since the characters at 4, 7, 13 and 16 are read by index.
        // "2024-03-05" counts as midnight, and "2024-03-05 14:07:09.120" is accepted with its
        // fraction ignored.
        if ((s.size() == 10 || (s.size() >= 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':')) &&
            s[4] == u'-' && s[7] == u'-') {
            const QDate dia(n(0, 4), n(5, 2), n(8, 2));
            const QTime hora = s.size() == 10 ? QTime(0, 0) : QTime(n(11, 2), n(14, 2), n(17, 2));
            if (dia.isValid() && hora.isValid())
                return {dia, hora};
        }
    }
    // Reached by values that are not text, by other text forms and by dates that do not exist. A
    // value that cannot be read here either becomes no date, not an error.
    const QDateTime d = r.dateTime(col);
    return d.isValid() ? Momento{d.date(), d.time()} : Momento{};
}

QString doisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

// "dd/MM/yyyy" (or "dd/MM/yy"); empty for no date.
QString dataCurta(const Momento &m, bool anoCurto = false)
{
    if (!m.dia.isValid())
        return {};
    const int ano = m.dia.year();
    // Years outside four digits are left to Qt's own formatting. Within them, 5 March 2024 gives
    // "05/03/2024", or "05/03/24" with the short year.
    if (ano < 1 || ano > 9999)
        return m.dia.toString(anoCurto ? "dd/MM/yy" : "dd/MM/yyyy");
    return doisDigitos(m.dia.day()) + u'/' + doisDigitos(m.dia.month()) + u'/' +
           (anoCurto ? doisDigitos(ano % 100) : QString::number(ano).rightJustified(4, u'0'));
}

QString horaCurta(const QTime &t)
{
    // An invalid time has hour -1 and would be printed as such, so callers test the day of the
    // Momento first.
    return doisDigitos(t.hour()) + u':' + doisDigitos(t.minute()) + u':' + doisDigitos(t.second());
}

// "ddmmyyyy" at the end of a reading column as dd/mm/yyyy.
QString dataLeitura(const QString &coluna)
{
    // The last eight characters are the date, so "0000012340005032024" gives "05/03/2024". Text
    // shorter than eight gives the zero date, the same result as a column that ends in eight
    // zeros.
    const QString t = coluna.right(8);
    if (t.size() < 8)
        return "00/00/0000";
    return t.mid(0, 2) + "/" + t.mid(2, 2) + "/" + t.mid(4, 4);
}

QString situacaoLigacao(const QString &s)
{
    static const QHash<QString, QString> textos{
        {"A", "ATIVO"},     {"D", "CORTADO POR FPG"}, {"P", "DESLIGADO A PEDIDO"}, {"C", "CANCELADO"},
        {"T", "POTENCIAL"}, {"F", "FACTIVEL"},        {"Z", "CAD CLIENTE"}};
    // A letter that is not in the table gives an empty text, which the caller pads to a blank
    // field.
    return textos.value(s.trimmed());
}

QString servicoLigacao(qint64 s)
{
    switch (s) {
    case 1: return QString::fromUtf8("Água");
    case 2: return QString::fromUtf8("Água/Esgoto");
    case 3: return "Esgoto";
    default: return {};
    }
}

// A stored decimal as a short text: "120.5", "80".
QString decimalCurto(const QVariant &v)
{
    // Zeros are cut only after a decimal point: "120.5000" becomes "120.5" and "80.0000" becomes
    // "80.", then "80". Without the test for the point, a plain "100" would shrink to "1".
    QString t = db::Dinheiro::deVariant(v).texto(4);
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    return t;
}

struct Economias {
    // Five counts of two digits. Together with the two below, these defaults also serve an order
    // without a connection.
    QString curta = "0000000000";
    QString marca = "N";
    // Five counts of five digits, used in place of the short form when some count needs more than
    // two digits; the form not used stays all zeros.
    QString longa = QString(25, '0');
};

// Counts 3, 0, 1, 0, 0 give the short form "0300010000" and mark "N". If the first is 120, the
// mark is "S", the long form starts "0012000000" and the short form stays zeros, so a reader must
// look at the mark first.
Economias economias(const db::Row *u)
{
    Economias e;
    if (!u)
        return e;
    QStringList dois, cinco;
    bool longo = false;
    for (const char *col : {"economia_dom", "economia_com", "economia_ind", "economia_pub", "economia_out"}) {
        const qint64 n = u->integer(col);
        QString t = n < 1 ? QString("00") : QString::number(n).size() <= 2 ? fixo::Zeros(n, 2) : fixo::Zeros(n, 5);
        longo = longo || t.size() > 2;
        dois << t;
        // The long form is collected alongside in every case, because only after the last column
        // is it known which of the two is needed. Negative counts become zero and counts above
        // five digits keep their last five.
        cinco << fixo::Zeros(qMax<qint64>(n, 0), 5).right(5);
    }
    if (longo) {
        e.marca = "S";
        e.longa = cinco.join(QString());
    } else {
        e.curta = dois.join(QString());
    }
    return e;
}

// What every order of the file shares, read once per send.
struct ComumA10 {
    // Chooses the source of the inscription fields: 1 takes the cadastral columns (CadSetor and
    // its companions), any other value takes setor, quadra and lote.
    int tipoRota = 0;
    bool cidadeDebitos = false;
    ConfigGeocodificacao geo;
};

ComumA10 comumA10(ContextoArquivo &ctx)
{
    ComumA10 k;
    // Only the first row is used, and the sort by cod_controle keeps that choice the same from one
    // send to the next. With no row the route kind is 0 and the city empty.
    const db::Rows ctl =
        ctx.c.query("SELECT Tipo_Rota_Leit, Cidade FROM " + tc(ctx, "Controle") + " ORDER BY cod_controle");
    const QString cidade = ctl.isEmpty() ? QString() : ctl.front().text("Cidade").trimmed().toUpper();
    k.tipoRota = ctl.isEmpty() ? 0 : int(fixo::ValorNumerico(ctl.front().text("Tipo_Rota_Leit")));
    const QString marcada = ctx.c.scalar("SELECT valor FROM " + tc(ctx, "ControleTelas") +
                                             " WHERE Sistema = ? AND tela = ? AND Indice = 1",
                                         {estado().Sistema_Requerimento, kTelaColetorOS}, QString())
                                .toString()
                                .trimmed()
                                .toUpper();
    // The mark must not be empty: otherwise an unset mark and an unset city would be equal and
    // turn debts on for every order. Both sides are trimmed and in capitals before they are
    // compared.
    k.cidadeDebitos = !marcada.isEmpty() && marcada == cidade;
    k.geo = Le_ConfigGeocodificacao(ctx.c);
    return k;
}

QString observacao(const db::Row &o)
{
    // Line breaks become blanks because a record is one line of the file; a break left inside
    // would split the order in two.
    QString obs = o.text("observacao");
    obs.replace('\n', ' ');
    obs.replace('\r', ' ');
    const QString natureza = o.text("natureza").trimmed();
    // The request's nature is put in front only when it differs from the type's description. A
    // nature "VAZAMENTO" with the note "NA CALCADA" gives "VAZAMENTO: NA CALCADA", and the cut to
    // 300 then falls on the end of the note.
    if (natureza != o.text("descricao").trimmed())
        obs = (natureza + ": " + obs).trimmed().left(300);
    return campo(obs, 300);
}

// The cadastral sub-block and sub-plot keep their last two characters.
QString ultimosDois(const QString &v) { return v.trimmed().right(2); }

} // namespace ros

using namespace ros;

bool SecaoDebitos(const QString &tipoOS)
{
    if (tipoOS.trimmed().isEmpty() || tipoOS.trimmed() == "00")
        return false;
    // Compares whole sections and not text: "0425" has section 25, while "1250" contains the
    // characters 25 but its sections are 12 and 50.
    return secoes(tipoOS).contains("25");
}

bool Verifica_TipoOSDebitos(db::Connection &c, qint32 tipoRequerimento)
{
    const db::Rows r = c.query("SELECT tipo_os FROM " + tabReq(c, "Tipo_requerimento") + " WHERE Cod_requerimento = ?",
                               {tipoRequerimento});
    // A type that is not in the register counts as having no debts section.
    return !r.isEmpty() && SecaoDebitos(r.front().text("tipo_os"));
}

namespace ros {

QString chaveNumAno(qint64 num, qint64 ano) { return ChaveNumAnoColetor(num, ano); }
QString chaveNumAno(const db::Row &r) { return chaveNumAno(r.integer("num_os"), r.integer("ano_os")); }
// The panel's year is text; turning it into a number gives the same key as the integer read from
// the database.
QString chaveNumAno(const LinhaTrabalho &o) { return chaveNumAno(o.numOS, fixo::ValorNumerico(o.anoOS)); }

db::Rows emLotes(db::Connection &c, const QString &sql, const QVector<qint64> &valores)
{
    return LinhasEmLotes(c, sql, valores);
}

QVector<qint64> numerosOS(const ContextoArquivo &ctx)
{
    QVector<qint64> v;
    for (const LinhaTrabalho &o : ctx.ordens)
        v << o.numOS;
    return v;
}

// The connections of the send's orders (a request without one left out).
QVector<qint64> ligacoesDoEnvio(ContextoArquivo &ctx)
{
    // Walks the cached rows, so connections can repeat when orders share one; the repeats are
    // dropped by LinhasEmLotes.
    QVector<qint64> v;
    for (const db::Row &o : OrdensDoEnvio(ctx))
        if (!o.isNull("cod_ligacao"))
            v << o.integer("cod_ligacao");
    return v;
}

// Rows of a per-connection query (cod_ligacao selected) by the orders of
// the send, "num/ano" as porOrdem gives them.
QHash<QString, db::Rows> porLigacaoDaOrdem(ContextoArquivo &ctx, const db::Rows &rows)
{
    // Indexed by connection first, then handed to the orders. When orders 10/2024 and 11/2024 are
    // both on connection 500, each gets the full set of its rows. An order whose connection
    // returned nothing gets no entry.
    QHash<qint64, db::Rows> porLigacao;
    for (const db::Row &r : rows)
        porLigacao[r.integer("cod_ligacao")] << r;
    QHash<QString, db::Rows> out;
    const QHash<QString, db::Row> &doEnvio = OrdensDoEnvio(ctx);
    for (auto i = doEnvio.cbegin(); i != doEnvio.cend(); ++i)
        if (!i->isNull("cod_ligacao") && porLigacao.contains(i->integer("cod_ligacao")))
            out.insert(i.key(), porLigacao.value(i->integer("cod_ligacao")));
    return out;
}

// Rows of a per-order query, by "num/ano" (num_os and ano_os selected).
QHash<QString, db::Rows> porOrdem(const db::Rows &rows)
{
    QHash<QString, db::Rows> out;
    // Rows are appended in the order they come, so the sort of the query holds within each order.
    for (const db::Row &r : rows)
        out[chaveNumAno(r)] << r;
    return out;
}

// Everything the work-order records of a send read, read once.
struct LoteA10 {
    ComumA10 comum;
    // Only orders whose request type is registered; DadosOS_A10 takes an order missing here as one
    // without a line.
    QHash<QString, db::Row> ordens;
    // Customers and readings are by connection, streets by street code. A key may be missing in
    // each of them, and the A10 writer decides what that means.
    QHash<qint64, db::Row> usuarios, leituras, ruas;
    QHash<qint64, QString> cortes;
    QHash<qint64, PosicaoGuardada> posicoes; // connections whose requests were made at their own address
};

// Goes through the orders once to collect connections, service streets and own-address
// connections, then runs one statement for each kind of data. It runs once per send, on the first
// A10 line.
LoteA10 leLoteA10(ContextoArquivo &ctx)
{
    LoteA10 l;
    l.comum = comumA10(ctx);
    QVector<qint64> ligacoes, ruas, proprias;
    const QHash<QString, db::Row> &doEnvio = OrdensDoEnvio(ctx);
    for (auto i = doEnvio.cbegin(); i != doEnvio.cend(); ++i) {
        const db::Row &o = i.value();
        if (o.isNull("tipo_cadastrado"))
            continue; // no record for a request whose type is not in the register
        l.ordens.insert(i.key(), o);
        // Connection zero stands for a service at a place without a customer. Such an order needs
        // only its street, which is why the street is collected outside this test.
        if (o.integer("cod_ligacao") != 0) {
            ligacoes << o.integer("cod_ligacao");
            // The requester's street and number equal those of the service, so the position stored
            // for the connection is also the place of the work. Only these connections have their
            // positions read.
            if (o.integer("end_servico") == o.integer("end_requerente") &&
                o.integer("end_num_servico") == o.integer("end_num_requerente"))
                proprias << o.integer("cod_ligacao");
        }
        ruas << o.integer("end_servico");
    }
    // All joins are inner, so a connection without its street, district, locality or reading route
    // does not come back, and the A10 writer stops the send on it. The street query further down
    // uses left joins and shows the gaps as nulls instead.
    for (const db::Row &u : emLotes(
             ctx.c,
             "SELECT u.cod_ligacao, u.hidrometro, u.situacao, u.nome, u.num_imo, u.compl_imo, u.telefone, u.leitura14, "
             "u.quadrante_zona, u.sub_quadrante_rota, u.CadSetor, u.CadQuadra, u.CadSubQuadra, u.CadLote, u.CadSubLote, "
             "u.setor, u.quadra, u.sub_quadra, u.lote, u.sub_lote, u.sequencia, u.economia_dom, u.economia_com, "
             "u.economia_ind, u.economia_pub, u.economia_out, u.dt_ligacao_h, u.area_construida, u.servico, "
             "l.tipo AS tipo_logradouro, l.nome_logradouro, b.nome_bairro, lo.nome_localidade, rl.grade "
             "FROM " + tc(ctx, "usuario") + " u INNER JOIN " + tc(ctx, "logradouro") +
                 " l ON l.cod_logradouro = u.end_imo INNER JOIN " + tc(ctx, "bairro") +
                 " b ON b.cod_bairro = l.cod_bairro INNER JOIN " + tc(ctx, "localidade") +
                 " lo ON lo.cod_localidade = b.cod_localidade INNER JOIN " + tc(ctx, "rota_leitura") +
                 " rl ON rl.quadrante_zona = u.quadrante_zona AND rl.sub_quadrante_rota = u.sub_quadrante_rota "
                 "WHERE u.cod_ligacao IN (%1)",
             ligacoes))
        l.usuarios.insert(u.integer("cod_ligacao"), u);
    // Only each connection's latest row comes back; an undated one is the
    // latest only when none is dated, on both backends.
    for (const db::Row &r : emLotes(ctx.c,
                                    "SELECT cod_ligacao, leitura, data_leitura FROM (SELECT cod_ligacao, leitura, "
                                    "data_leitura, ROW_NUMBER() OVER (PARTITION BY cod_ligacao ORDER BY data_leitura "
                                    "DESC NULLS LAST) AS ordem_leitura FROM " + tc(ctx, "leitura_e_outros") +
                                        " WHERE cod_servico = 1 AND situacao <> '0' AND cod_ligacao IN (%1)) x "
                                        "WHERE ordem_leitura = 1",
                                    ligacoes))
        l.leituras.insert(r.integer("cod_ligacao"), r);
    // Keeps, for each connection, the meter reading of its latest order of tipo 1; orders without
    // an issue date are ranked last. It becomes the "Lt. Corte" text of the A10 line.
    for (const db::Row &r : emLotes(ctx.c,
                                    "SELECT cod_ligacao, leitura_hidrometro FROM (SELECT cod_ligacao, "
                                    "leitura_hidrometro, ROW_NUMBER() OVER (PARTITION BY cod_ligacao ORDER BY "
                                    "data_os_emissao DESC NULLS LAST) AS ordem_corte FROM " + tr(ctx, "os") +
                                        " WHERE tipo = 1 AND cod_ligacao IN (%1)) x WHERE ordem_corte = 1",
                                    ligacoes))
        l.cortes.insert(r.integer("cod_ligacao"), r.text("leitura_hidrometro"));
    for (const db::Row &r : emLotes(
             ctx.c,
             "SELECT l.cod_logradouro, l.nome_logradouro, l.cep, b.nome_bairro, lo.cod_localidade, lo.nome_localidade, "
             "m.cod_municipio, m.nome_municipio, m.uf FROM " + tc(ctx, "logradouro") + " l LEFT JOIN " +
                 tc(ctx, "bairro") + " b ON b.cod_bairro = l.cod_bairro LEFT JOIN " + tc(ctx, "localidade") +
                 " lo ON lo.cod_localidade = b.cod_localidade LEFT JOIN " + tc(ctx, "municipio") +
                 " m ON m.cod_municipio = lo.cod_municipio WHERE l.cod_logradouro IN (%1)",
             ruas))
        l.ruas.insert(r.integer("cod_logradouro"), r);
    // The stored positions: a failed read leaves them to be read one by one.
    try {
        db::Transaction ponto(ctx.c);
        const db::Rows g = emLotes(ctx.c,
                                   "SELECT Cod_ligacao, gps_latitude, gps_longitude FROM " +
                                       tc(ctx, "DADOSADICIONAISUSUARIO16") + " WHERE Cod_ligacao IN (%1)",
                                   proprias);
        ponto.commit();
        // Every connection asked for first gets an entry without coordinates, and those found then
        // replace it. This tells a connection that has no stored position from one that was never
        // read.
        for (qint64 lig : proprias)
            l.posicoes.insert(lig, PosicaoGuardada{true, false, {}, {}});
        for (const db::Row &r : g)
            l.posicoes.insert(r.integer("Cod_ligacao"),
                              PosicaoGuardada{true, true, r.text("gps_latitude"), r.text("gps_longitude")});
    } catch (const std::exception &) {
        // Drops whatever was filled before the failure. The lookup for the A10 line then yields a
        // default entry, the same as for a connection that was not asked for.
        l.posicoes.clear();
    }
    return l;
}

} // namespace ros

// Builds one order's line in up to three parts: 39 fields for every order, the connection date
// when there is a connection, and the local block when the service street has a municipality. The
// line therefore has 1046, 1056 or 2182 characters.
void DadosOS_A10(ContextoArquivo &ctx)
{
    if (!ctx.ordemAtual)
        return;
    const LinhaTrabalho &ot = *ctx.ordemAtual;
    EnvioColetor &e = ctx.envio;
    ctx.mostra("Gerando arquivo...");
    // Taken by reference, so that the assignment below lands in the send's cache and the next
    // order finds the batch. Nothing but a LoteA10 may be put there, as the cast that follows does
    // not check.
    std::shared_ptr<void> &proprio = CacheDoEnvio(ctx).registrosOS;
    if (!proprio)
        proprio = std::make_shared<LoteA10>(leLoteA10(ctx));
    const LoteA10 &lote = *std::static_pointer_cast<LoteA10>(proprio);
    const int tipoRota = lote.comum.tipoRota;
    const ConfigGeocodificacao &geo = lote.comum.geo;
    const auto achada = lote.ordens.constFind(chaveNumAno(ot));
    if (achada == lote.ordens.constEnd())
        return; // counted by the driver, no line
    const db::Row &o = *achada;
    const qint64 ligacao = o.integer("cod_ligacao");

    // v[i] is field i + 1 of the layout, so field 8 is v[7]. Entries left unset are empty texts,
    // which the layout fills to the field's width.
    QStringList v(kA10.size());
    v[0] = "A10";
    v[1] = chave(ot);
    v[2] = dataCurta(momento(o, "data_os_emissao"));
    v[3] = campo(QString::number(ligacao), 15);
    v[15] = QString::number(o.integer("tipo_requerimento"));
    v[20] = simNao(e.EnvioOnLine);
    v[21] = "00000";
    v[22] = "00000";
    const Momento dataReq = momento(o, "data_requerimento");
    v[23] = dataReq.dia.isValid() ? horaCurta(dataReq.hora) : QString("00:00:00");
    const bool debitos = lote.comum.cidadeDebitos || SecaoDebitos(o.text("tipo_os"));
    v[24] = simNao(debitos);
    // EnviaDebitos tells about the current order and is overwritten by the next one; DebitosOrdem
    // keeps the answer for each order. Its key uses the panel's year exactly as written, not the
    // number used in the other "num/ano" keys, so a lookup needs that same text.
    e.EnviaDebitos = debitos;
    e.DebitosOrdem.insert(QString::number(ot.numOS) + "/" + ot.anoOS, debitos);
    v[26] = observacao(o);
    v[27] = QString::number(tipoRota);
    v[36] = "N";
    v[37] = simNao(e.ReavisoDebitos);
    v[38] = " ";

    QString rua; // the street as field 8 carries it
    std::optional<db::Row> usuario;
    // Without a connection the name, address and phone come from the request. Meter, situation and
    // the other customer fields stay blank or zero.
    if (ligacao == 0) {
        const auto l = lote.ruas.constFind(o.integer("end_servico"));
        v[6] = campo(o.text("nome_requerente"), 40);
        // The street counts only if it leads to a locality; otherwise street, district and
        // locality all stay blank, and the order still gets its line.
        if (l != lote.ruas.constEnd() && !l->isNull("cod_localidade")) {
            rua = l->text("nome_logradouro");
            v[10] = campo(l->text("nome_bairro"), 20);
            v[11] = campo(l->text("nome_localidade"), 20);
        }
        v[8] = QString::number(o.integer("end_num_servico"));
        v[9] = campo(o.text("end_compl_servico"), 15);
        v[12] = campo(o.text("telefone"), 16);
        v[13] = "0";
        v[25] = "00/00/0000";
        v[35] = "0";
    } else {
        const auto u = lote.usuarios.constFind(ligacao);
        // An order on a connection is not written with half its data: the exception leaves before
        // a line is added and carries the connection's number to the caller.
        if (u == lote.usuarios.constEnd())
            throw std::runtime_error(QString::fromUtf8("Ligação %1 não encontrada com logradouro, bairro, localidade e "
                                                       "rota de leitura.")
                                         .arg(ligacao)
                                         .toStdString());
        usuario = *u;
        const db::Row &us = *usuario;
        const auto leit = lote.leituras.constFind(ligacao);
        const bool temLeitura = leit != lote.leituras.constEnd();
        rua = (us.text("tipo_logradouro").trimmed() + " " + us.text("nome_logradouro").trimmed()).trimmed();
        const QString leitura14 = us.text("leitura14");
        v[4] = campo(us.text("hidrometro"), 12);
        v[5] = campo(situacaoLigacao(us.text("situacao")), 15);
        v[6] = campo(us.text("nome"), 40);
        v[8] = digitos(us.text("num_imo"));
        v[9] = campo(us.text("compl_imo"), 15);
        v[10] = campo(us.text("nome_bairro"), 20);
        v[11] = campo(us.text("nome_localidade"), 20);
        v[12] = campo(us.text("telefone"), 16);
        // The first nine characters are the reading and the rest its occurrence and date, so
        // "0000012340005032024" gives 1234 here and the date in field 26.
        v[13] = QString::number(fixo::ValorNumerico(leitura14.left(9)));
        if (lote.cortes.contains(ligacao))
            v[14] = campo("<b>Lt. Corte: " + lote.cortes.value(ligacao) + "</b>", 25);
        // The dash covers a connection with no reading; a reading without a date gives an empty
        // text here and is turned into the same dash when the field is put together.
        const QString dtLeit = temLeitura ? dataCurta(momento(*leit, "data_leitura"), true) : QString("-");
        v[17] = campo("Dtlig:" + dataCurta(momento(us, "dt_ligacao_h"), true) + "-AreaConst:" +
                          decimalCurto(us.value("area_construida")) + "M2-Grade:" + us.text("grade") + "-Serv:" +
                          servicoLigacao(us.integer("servico")) + "-Leit.Atual:" +
                          (temLeitura ? leit->text("leitura") : QString()) + " DtLeit:" +
                          (dtLeit.isEmpty() ? QString("-") : dtLeit),
                      90);
        v[25] = dataLeitura(leitura14);
        v[28] = campo(us.text("quadrante_zona"), 3);
        v[29] = QString::number(us.integer("sub_quadrante_rota"));
        // Either source fills the same five fields. The cadastral sub-block and sub-plot are cut
        // from their right end, the others from their left by the field's width.
        if (tipoRota == 1) {
            v[30] = QString::number(us.integer("CadSetor"));
            v[31] = QString::number(us.integer("CadQuadra"));
            v[32] = campo(ultimosDois(us.text("CadSubQuadra")), 2);
            v[33] = QString::number(us.integer("CadLote"));
            v[34] = campo(ultimosDois(us.text("CadSubLote")), 2);
        } else {
            v[30] = QString::number(us.integer("setor"));
            v[31] = QString::number(us.integer("quadra"));
            v[32] = campo(us.text("sub_quadra"), 2);
            v[33] = QString::number(us.integer("lote"));
            v[34] = campo(us.text("sub_lote"), 2);
        }
        // 32-bit: a long route keeps its six lowest digits, never fails.
        v[35] = QString::number(qint32(us.integer("sequencia")));
    }
    // Set after both branches, since each of them finds the street its own way. The connection's
    // form has the street type in front, the request's form the name alone.
    v[7] = campo(rua, 40);
    // The short form goes out with every order. The mark and the long form belong to the last
    // block, so a line that ends earlier has only zeros when a count needs more than two digits.
    const Economias ec = economias(usuario ? &*usuario : nullptr);
    v[18] = ec.curta;
    // Number fields below zero would write a sign: none of them may.
    for (int i : {8, 13, 15, 27, 29, 30, 31, 33, 35})
        if (v[i].startsWith('-'))
            v[i] = "0";
    QString linha = fixo::escreve(kA10, v);
    if (ligacao == 0) {
        // Done after the line is built, because number fields would otherwise be filled with
        // zeros. Index 1017 is column 1018, and 3 + 4 + 3 + 3 + 2 + 3 + 2 makes the 20 characters,
        // so the sequence at column 1038 is untouched.
        linha.replace(1017, 20, QString(20, ' ')); // no inscription: fields 29 to 35 blank
        ctx.linhas << linha;
        return;
    }
    const db::Row &us = *usuario;
    linha.reserve(2182); // the longest line: one copy for both tails
    linha += fixo::escreve(kA10Data, {dataCurta(momento(us, "dt_ligacao_h"))});
    // The same comparison that chose which stored positions to read; the two must agree, or a
    // position would be looked up for an order that has none loaded.
    const bool mesmoEndereco = o.integer("end_servico") == o.integer("end_requerente") &&
                               o.integer("end_num_servico") == o.integer("end_num_requerente");
    const auto ls = lote.ruas.constFind(o.integer("end_servico"));
    if (ls == lote.ruas.constEnd() || ls->isNull("cod_municipio")) {
        ctx.linhas << linha; // no service street or no municipality: the line ends here
        return;
    }
    const QString municipio = ls->text("nome_municipio");
    const QString uf = ls->text("uf");
    // Only parts with text are joined, so a missing house number does not leave two blanks in the
    // address given to the search.
    QStringList partes;
    for (const QString &p : {rua, us.text("num_imo"), municipio, uf})
        if (!p.trimmed().isEmpty())
            partes << p.trimmed();
    QString endereco = partes.join(' ');
    QString longitude;
    // The call returns the latitude and fills in the longitude, so the block that uses both is
    // built in a later statement. Without a loaded position it receives a default entry.
    const QString latitude =
        Busca_CoordenadasGPS(ctx.c, geo, QString::number(ligacao), endereco, longitude, mesmoEndereco,
                             lote.posicoes.value(ligacao));
    // Coordinates are aligned to the right by hand, because a text field would put its blanks
    // after them. The empty value is field 46, which goes out as 1000 blanks.
    linha += fixo::escreve(kA10Local, {longitude.trimmed().left(19).rightJustified(19, ' '),
                                       latitude.trimmed().left(19).rightJustified(19, ' '),
                                       municipio.leftJustified(50, ' ', true),
                                       ls->text("cep").leftJustified(10, ' ', true),
                                       uf.leftJustified(2, ' ', true), QString(), ec.marca, ec.longa});
    ctx.linhas << linha;
}

} // namespace rq::coletor

namespace rq::coletor {

namespace ros {

struct Ocorrencias {
    // The codes marked as meter rollover and inverted meter; -1 when none is marked, a value the
    // two digits of a reading do not match.
    qint64 virada = -1, invertido = -1;
    QHash<qint64, QString> descricao;
};

Ocorrencias leOcorrencias(ContextoArquivo &ctx)
{
    Ocorrencias o;
    for (const db::Row &r : ctx.c.query("SELECT cod_ocorrencia, descricao, ViradaHidr, hidrInvertido FROM " +
                                        tc(ctx, "ocorrencias") + " ORDER BY cod_ocorrencia")) {
        const qint64 cod = r.integer("cod_ocorrencia");
        o.descricao.insert(cod, r.text("descricao").trimmed());
        // The first marked code wins, and with the rows sorted that is the lowest one.
        if (o.virada < 0 && r.text("ViradaHidr").trimmed() == "S")
            o.virada = cod;
        if (o.invertido < 0 && r.text("hidrInvertido").trimmed() == "S")
            o.invertido = cod;
    }
    return o;
}

// A reading column: 9 digits of reading, 2 of occurrence, ddmmyyyy.
struct Leitura {
    bool valida = false; // dated and complete
    qint64 valor = 0;
    qint64 ocorrencia = 0;
    QString data;
};

Leitura leLeitura(const QString &coluna)
{
    Leitura l;
    // The value is kept even when the reading is not valid, because the following month still
    // subtracts it to get its consumption.
    l.valor = fixo::ValorNumerico(coluna.left(9));
    // A complete column has 9 + 2 + 8 = 19 characters. A shorter one, or one whose date is all
    // zeros, counts as no reading for that month.
    if (coluna.size() < 19 || coluna.right(8) == "00000000")
        return l;
    l.valida = true;
    l.ocorrencia = fixo::ValorNumerico(coluna.mid(9, 2));
    l.data = coluna.mid(11, 2) + "/" + coluna.mid(13, 2) + "/" + coluna.mid(15, 4);
    return l;
}

// Gives the number at which the meter starts again from zero. The register's digit count decides
// first, then the first letter of the meter number, and last the size of the previous reading,
// where 23456 gives 100000.
qint64 baseVirada(qint64 doCadastro, const QString &hidrometro, qint64 anterior)
{
    if (doCadastro > 0)
        return doCadastro;
    const QString h = hidrometro.trimmed().toUpper();
    if (h.startsWith('F'))
        return 100000;
    // The test for an empty number has to come before front(), which needs at least one character.
    if (h.isEmpty() || QString("XYABCDE").contains(h.front()))
        return 10000;
    if (anterior < 10000)
        return 10000;
    if (anterior < 100000)
        return 100000;
    return 1000000;
}

// Five characters always: a negative consumption is "-" and four digits.
QString consumo5(qint64 c)
{
    // Minus 12 gives "-0012" and 123456 gives "23456": what does not fit is lost on the left, so
    // the fields after it never move.
    if (c < 0)
        return "-" + fixo::Zeros(-c, 4).right(4);
    return fixo::Zeros(c, 5).right(5);
}

} // namespace ros

// Each order on a known connection gives at most six lines, from month 14 down to month 9. Month 8
// is read only as the one before month 9.
void HistoricoLeituras_A15(ContextoArquivo &ctx)
{
    if (ctx.ordens.isEmpty())
        return;
    const Ocorrencias oc = leOcorrencias(ctx);
    const QHash<QString, db::Rows> historicos = porLigacaoDaOrdem(
        ctx, emLotes(ctx.c,
                     "SELECT cod_ligacao, leitura8, leitura9, leitura10, leitura11, leitura12, leitura13, leitura14, "
                     "hidrometro FROM " + tc(ctx, "usuario") + " WHERE cod_ligacao IN (%1)",
                     ligacoesDoEnvio(ctx)));
    // The meters' digit counts, read together.
    QHash<QString, qint64> digitosHidr;
    {
        QStringList medidores;
        for (const db::Rows &rs : historicos)
            for (const db::Row &u : rs)
                medidores << u.text("hidrometro").trimmed();
        medidores.removeDuplicates();
        // Each meter number is one bound value, so they go in slices of 400 to keep the values per
        // statement bounded; 900 meters take three statements.
        for (qsizetype i = 0; i < medidores.size(); i += 400) {
            const QStringList parte = medidores.mid(i, 400);
            db::Binds b;
            for (const QString &m : parte)
                b << m;
            for (const db::Row &h : ctx.c.query("SELECT Hidrometro, QtdeDigitos FROM " + tc(ctx, "Hidrometro") +
                                                    " WHERE Hidrometro IN (" + QStringList(parte.size(), "?").join(", ") +
                                                    ")",
                                                b)) {
                const qint64 d = h.integer("QtdeDigitos");
                qint64 base = 0;
                // Five digits give 100000. The upper limit keeps the product within 64 bits, and a
                // count outside the range leaves 0, which tells baseVirada to judge by the meter's
                // letter or the previous reading.
                if (d > 0 && d < 18) {
                    base = 1;
                    for (qint64 i = 0; i < d; ++i)
                        base *= 10;
                }
                digitosHidr.insert(h.text("Hidrometro").trimmed(), base);
            }
        }
    }
    for (const LinhaTrabalho &ot : ctx.ordens) {
        const db::Rows r = historicos.value(chaveNumAno(ot));
        if (r.isEmpty())
            continue;
        const db::Row &u = r.front();
        const QString hidrometro = u.text("hidrometro").trimmed();
        // A meter that is not in the register gives 0 here, with the same effect as a useless
        // digit count.
        const qint64 baseCadastro = digitosHidr.value(hidrometro);
        ctx.mostra(QString::fromUtf8("Gravando histórico de leituras..."));
        const QString k = chave(ot);
        // Months 8 to 14, each read once.
        static const QStringList colunas{"leitura8",  "leitura9",  "leitura10", "leitura11",
                                         "leitura12", "leitura13", "leitura14"};
        Leitura meses[7];
        for (int i = 0; i < 7; ++i)
            meses[i] = leLeitura(u.text(colunas[i]));
        // meses starts at month 8, so month 14 is meses[6] and the month before it meses[5].
        for (int mes = 14; mes > 8; --mes) {
            const Leitura &atual = meses[mes - 8];
            const Leitura &anterior = meses[mes - 9];
            if (!atual.valida)
                continue; // no reading: reading 0 and consumption 0 write nothing
            // After a rollover the lost turn is added back: from 9980 to 15 with base 10000 it is
            // 15 + 10000 - 9980 = 35. An inverted meter runs down, so the two readings change
            // places.
            qint64 consumo = 0;
            if (atual.ocorrencia == oc.virada)
                consumo = atual.valor + baseVirada(baseCadastro, hidrometro, anterior.valor) - anterior.valor;
            else if (atual.ocorrencia == oc.invertido)
                consumo = anterior.valor - atual.valor;
            else
                consumo = atual.valor - anterior.valor;
            // Both have to be zero or less to skip the month. A negative consumption with a real
            // reading is written, with its sign.
            if (consumo <= 0 && atual.valor <= 0)
                continue;
            const QString texto = fixo::Zeros(atual.ocorrencia, 2) + " - " + oc.descricao.value(atual.ocorrencia);
            ctx.linhas << fixo::escreve(kA15, {"A15", k, atual.data, QString::number(atual.valor), consumo5(consumo),
                                               campo(texto, 50)});
        }
    }
}

// The list does not depend on the orders and goes out complete. Kind 6 is marked "02" in the third
// field and kinds 4 and 5 "01"; the last field then tells the three kinds apart as 01, 02 and 03.
void DadosTecnicos_A26(ContextoArquivo &ctx)
{
    for (const db::Row &r : ctx.c.query("SELECT codigo, tipo, descricao FROM " + tc(ctx, "MaterialRedeRamal") +
                                        " WHERE tipo IN (4, 5, 6) AND descricao <> '' ORDER BY codigo")) {
        ctx.mostra(QString::fromUtf8("Gravando localização/referência..."));
        const qint64 tipo = r.integer("tipo");
        ctx.linhas << fixo::escreve(kA26, {"A26", QString::number(r.integer("codigo")), tipo == 6 ? "02" : "01",
                                           campo(r.text("descricao"), 30),
                                           tipo == 4 ? "01" : tipo == 5 ? "02" : "03"});
    }
}

QString BuscaCodReferenciaRamal(db::Connection &c, const QString &descricao, qint16 tipo, QStringList *avisos)
{
    // A description stored more than once gives its lowest code, so the result does not change
    // between sends.
    const db::Rows r = c.query("SELECT codigo FROM " + tabContas(c, "MaterialRedeRamal") +
                                   " WHERE descricao = ? AND tipo = ? ORDER BY codigo",
                               {descricao, tipo});
    if (!r.isEmpty())
        return fixo::Zeros(r.front().integer("codigo"), 5).right(5);
    const QString texto = QString::fromUtf8("A referência/localização da rede de dados técnicos não foi encontrada, "
                                            "entre em contato com o suporte técnico!");
    // With a list, the notice waits until the send's transaction has ended; without one, the box
    // appears at once and holds up the caller. The code "00000" is returned in both cases, so the
    // line is still written.
    if (avisos)
        *avisos << texto;
    else
        caixa::MsgBox(texto, caixa::Critico, "Controle de dados");
    return "00000";
}

namespace ros {

// Fields 7 to 9: two decimals rounded half away from zero, a point.
QString medida(const QVariant &v)
{
    // Null, zero and negative values all give "0000000.00", so no sign reaches the field. 3.5
    // becomes "3.50" and then "0000003.50", ten characters.
    const db::Dinheiro d = db::Dinheiro::deVariant(v);
    if (v.isNull() || !(d > db::Dinheiro()))
        return "0000000.00";
    return d.texto(2).rightJustified(10, '0').left(10);
}

QString codigo5(const QString &v) { return Formata_Campo(v, '0', 5, true); }

QString ladoRede(const QString &s)
{
    const QString t = s.trimmed().toUpper();
    return t == "P" ? "01" : t == "I" ? "02" : "03";
}

QString ladoRamal(const QString &s)
{
    const QString t = s.trimmed().toUpper();
    return t == "E" ? "01" : t == "D" ? "02" : t == "M" ? "00" : "03";
}

// One field appended as fixo::escreve places it, for layouts whose fields
// follow each other without gaps: a line is built in one buffer.
void poeCampoA(QString &out, const fixo::Campo &c, QStringView v)
{
    // Only the width is used, never the field's position, hence the need for layouts without gaps.
    // A number too long keeps its last characters and a text its first; 12 in five columns gives
    // "00012".
    const qsizetype w = c.largura;
    if (c.tipo == Tipo::Numero) {
        v = v.trimmed();
        if (v.size() >= w) {
            out += v.right(w);
            return;
        }
        out.resize(out.size() + (w - v.size()), u'0');
        out += v;
        return;
    }
    if (v.size() >= w) {
        out += v.left(w);
        return;
    }
    out += v;
    out.resize(out.size() + (w - v.size()), u' ');
}

// Formata_Campo(v, ' ', w) appended.
void poeTextoA(QString &out, QStringView v, qsizetype w)
{
    // The trimmed length decides whether the value fits, but a value that does not fit is cut from
    // the untrimmed text, so its leading blanks then take up room.
    const QStringView t = v.trimmed();
    if (t.size() >= w) {
        out += v.left(w);
        return;
    }
    out += t;
    out.resize(out.size() + (w - t.size()), u' ');
}

// A result column's position, found once for a whole batch; a missing one
// fails as a read by name does.
int posicaoA(const db::Row &r, const char *coluna)
{
    const int i = r.index(QLatin1String(coluna));
    if (i < 0)
        r.value(QLatin1String(coluna));
    return i;
}

struct SecaoA45 {
    // Column names for one A45 line: the two codes that identify the line come first, then the
    // eight columns in the order in which the table below lists them.
    const char *servico, *parte, *lado, *local, *ext, *prof, *diam, *mat, *cons, *pav;
    // Selects how the side and the location are turned into codes, which differ between the
    // network and the branch.
    bool ramal;
};
// One entry per line, written in this order. The writer counts on exactly four, both for its array
// of positions and for its loops.
const SecaoA45 kSecoesA45[] = {
    {"01", "01", "lado_rede_agua", "Loc_Rede_Agua", "extensao_rede_agua", "profundidade_rede_agua",
     "Diametro_rede_agua", "Cod_RedeMat_Agua", "conservacao_rede_agua", "pavimentacao_rede_agua", false},
    {"01", "02", "lado_ramal_agua", "ref_ramal_agua", "extensao_ramal_agua", "profundidade_ramal_agua",
     "Diametro_ramal_agua", "Cod_RamalMat_Agua", "conservacao_ramal_agua", "pavimentacao_ramal_agua", true},
    {"02", "01", "lado_rede_esgoto", "Loc_Rede_Esgo", "extensao_rede_esgoto", "profundidade_rede_esgoto",
     "Diametro_rede_esgoto", "Cod_RedeMat_Esgo", "conservacao_rede_esgoto", "pavimentacao_rede_esgoto", false},
    {"02", "02", "lado_ramal_esgoto", "ref_ramal_esgoto", "extensao_ramal_esgoto", "profundidade_ramal_esgoto",
     "Diametro_ramal_esgoto", "Cod_RamalMat_Esgo", "conservacao_ramal_esgoto", "pavimentacao_ramal_esgoto",
     true},
};

// The columns the four lines read.
QString colunasA45()
{
    // The select list comes from the same table as the positions looked up later, so a column
    // changed there changes in both places.
    QStringList c;
    for (const SecaoA45 &s : kSecoesA45)
        for (const char *col : {s.lado, s.local, s.ext, s.prof, s.diam, s.mat, s.cons, s.pav})
            c << QString("d.") + col;
    return c.join(", ");
}

} // namespace ros

// An order whose connection has a technical row gives exactly four lines, even where the row's
// values are empty; an order without one gives none.
void DadosTecnicos_A45(ContextoArquivo &ctx)
{
    if (ctx.ordens.isEmpty())
        return;
    ctx.mostra(QString::fromUtf8("Gravando dados técnicos..."));
    const QHash<QString, db::Rows> tecnicos = porLigacaoDaOrdem(
        ctx, emLotes(ctx.c,
                     "SELECT d.cod_ligacao, " + colunasA45() + " FROM " + tc(ctx, "DadosAdicionaisUsuario02") +
                         " d WHERE d.cod_ligacao IN (%1)",
                     ligacoesDoEnvio(ctx)));
    QHash<QString, QString> referencias; // found codes; a missing one is asked again (and its box shown)
    struct PosicoesA45 {
        int lado, local, ext, prof, diam, mat, cons, pav;
    };
    std::optional<std::array<PosicoesA45, 4>> pos; // the same columns in every row of the batch
    QString linha;
    for (const LinhaTrabalho &ot : ctx.ordens) {
        const auto achado = tecnicos.constFind(chaveNumAno(ot));
        if (achado == tecnicos.constEnd() || achado->isEmpty())
            continue;
        const db::Row &d = achado->front();
        // Positions are looked up on the first row found and reused, which spares a search by name
        // for 32 columns in every order.
        if (!pos) {
            pos.emplace();
            for (size_t i = 0; i < 4; ++i) {
                const SecaoA45 &s = kSecoesA45[i];
                (*pos)[i] = {posicaoA(d, s.lado), posicaoA(d, s.local), posicaoA(d, s.ext), posicaoA(d, s.prof),
                             posicaoA(d, s.diam), posicaoA(d, s.mat),   posicaoA(d, s.cons), posicaoA(d, s.pav)};
            }
        }
        const QString k = chave(ot);
        for (size_t i = 0; i < 4; ++i) {
            const SecaoA45 &s = kSecoesA45[i];
            const PosicoesA45 &p = (*pos)[i];
            QString local;
            if (s.ramal) {
                const QString ref = d.textAt(p.local).trimmed().toUpper();
                const QString desc = ref == "E" ? "ESQUERDO" : ref == "D" ? "DIREITO" : "DESCONHECIDO";
                // The branch stores only a letter, so the code is searched by description among
                // the kind 6 rows, the same rows that A26 sends. Any letter but E or D looks for
                // "DESCONHECIDO".
                local = referencias.value(desc);
                if (local.isEmpty()) {
                    local = BuscaCodReferenciaRamal(ctx.c, desc, 6, ctx.avisos);
                    if (local != "00000")
                        referencias.insert(desc, local);
                }
            } else {
                local = codigo5(d.textAt(p.local));
            }
            const QString lado = d.textAt(p.lado);
            // Twelve values in the order of the twelve fields of kA45, as the loop below pairs
            // them by index. Negative conservation and paving codes become zero so that no sign is
            // written.
            const QString valores[] = {
                QStringLiteral("A45"), k, QLatin1String(s.servico), QLatin1String(s.parte),
                s.ramal ? ladoRamal(lado) : ladoRede(lado), local, medida(d.at(p.ext)), medida(d.at(p.prof)),
                medida(d.at(p.diam)), codigo5(d.textAt(p.mat)), QString::number(qMax<qint64>(d.integerAt(p.cons), 0)),
                QString::number(qMax<qint64>(d.integerAt(p.pav), 0))};
            linha.clear();
            linha.reserve(fixo::comprimento(kA45));
            for (int f = 0; f < kA45.size(); ++f)
                poeCampoA(linha, kA45[f], valores[f]);
            ctx.linhas << linha;
        }
    }
}

} // namespace rq::coletor

namespace rq::coletor {

namespace ros {

struct PerguntaExame {
    int codigo;
    const char *pergunta;
    // Empty for the questions that take a free answer; their answer columns go out blank.
    QVector<const char *> respostas;
};

const QVector<PerguntaExame> &perguntasExame()
{
    // Built on first use and kept. The texts hold accents in UTF-8, so they must be turned into
    // QString with fromUtf8, as TextoPerguntaExame does.
    static const QVector<PerguntaExame> p{
        {99981, "Hidrômetro lacrado", {"SIM", "NÃO"}},
        {99982, "Hidrômetro funciona", {"SIM", "NÃO"}},
        {99983, "Existe fonte própria", {"SIM", "NÃO"}},
        {99984, "Existe rede de esgoto", {"SIM", "NÃO"}},
        {99985, "Imóvel lig.a rede esgoto", {"SIM", "NÃO"}},
        {99986, "Existe caixa d'água", {"SIM", "NÃO"}},
        {99987,
         "Testes utilizados",
         {"SUCCAO", "BAIXA DO NÍVEL DO RESERV.", "MOV.PONTEIRO", "CINZA NO VASO SANITÁRIO", "REGISTRO"}},
        {99988, "VESTIGIO DE VAZ.ANTERIOR", {"SIM", "NÃO"}},
        {99989, "USUÁRIO DECL TER CONSC.VAZ", {"SIM", "NÃO"}},
        {99990, "CONSEGUIU CONSTATAR VAZ.", {"SIM", "NÃO", "VISIVEL", "INVISIVEL"}},
        {99991, "HOUVE TROCA DE HIDRÔMETRO", {"SIM", "NÃO"}},
        {99992, "ECONOMIA DOMICILIAR", {}},
        {99993, "ECONOMIA COMERCIAL", {}},
        {99994, "ECONOMIA INDUSTRIAL", {}},
        {99995, "ECONOMIA PÚBLICA", {}},
        {99996, "ECONOMIA OUTROS", {}},
        {99997, "NUMERO DE PESSOAS", {}},
        {99998, "TEMPO DE MORADIA", {}},
    };
    return p;
}

QString cabecalhoA60(const QString &k, const QString &codigo, const QString &ordem, const QString &titulo)
{
    return fixo::escreve(kA60Base, {"A60", k, codigo, ordem, campo(titulo, 50)});
}

// The same header appended to a line being built.
void poeCabecalhoA60(QString &out, const QString &k, const QString &codigo, const QString &ordem,
                     const QString &titulo)
{
    // Must give the same 78 characters as cabecalhoA60. The title goes through poeTextoA because
    // the other version trims it with campo before placing it.
    poeCampoA(out, kA60Base[0], u"A60");
    poeCampoA(out, kA60Base[1], k);
    poeCampoA(out, kA60Base[2], codigo);
    poeCampoA(out, kA60Base[3], ordem);
    poeTextoA(out, titulo, 50);
}

QString respostas(const QStringList &r, int quantas)
{
    QString out;
    out.reserve(quantas * 20);
    // The result always has quantas x 20 characters: missing answers become blanks, so whatever
    // follows stays in its column.
    for (int i = 0; i < quantas; ++i)
        out += campo(i < r.size() ? r[i] : QString(), 20);
    return out;
}

// An additional-data field's line after the order's key.
QString linhaCampoAdicional(const db::Row &f)
{
    // The kind decides both the options and the closing six characters. A kind that is not
    // recognised gets no options and the closing "N01" with three blanks.
    const QString tipo = f.text("tipodados").trimmed();
    QStringList opcoes;
    if (tipo == QString::fromUtf8("Caixa Opção")) {
        // "A;B;" splits into "A", "B" and an empty piece, which is removed. At most ten options
        // are kept, as the line has room for ten.
        QStringList itens = f.text("itenscaixaopcao").split(';');
        if (!itens.isEmpty() && itens.back().trimmed().isEmpty())
            itens.removeLast(); // a closing ";" ends the last item
        for (const QString &i : itens.mid(0, 10))
            opcoes << retiraCaracteresEspeciais(i.trimmed());
    } else if (tipo == QString::fromUtf8("Sim/Não")) {
        opcoes << "SIM" << "NAO";
    }
    const qint64 tam = f.integer("tamanho");
    // Zero becomes the default "030", -5 gives "005" and 1200 gives "200". The size is always
    // three digits, which keeps the closing part at six characters.
    const QString tamanho = tam != 0 ? fixo::Zeros(qAbs(tam), 3).right(3) : QString("030");
    QString cauda;
    if (tipo == QString::fromUtf8("Número"))
        cauda = "S02" + tamanho;
    else if (tipo == "Texto" || tipo == "Memorando")
        cauda = "S01" + tamanho;
    else
        cauda = "N01   ";
    // The field with index 12 gets the code "80012". The head is built with a blank key and cut
    // after 18 characters, leaving a part that each order completes with its own tag and key.
    return cabecalhoA60(QString(15, ' '), "8" + fixo::Zeros(f.integer("indice"), 4).right(4),
                        QString::number(f.integer("ordemvisualizacao")), f.text("titulocampo"))
               .mid(18) +
           respostas(opcoes, 10) + cauda;
}

} // namespace ros

QString TextoPerguntaExame(const QString &codigo, int k)
{
    // k = 0 asks for the question and 1 onwards for its answers. For 99981, k = 2 gives "NÃO" and
    // k = 3 an empty text, as does a code that is not in the list.
    const qint64 cod = fixo::ValorNumerico(codigo);
    for (const PerguntaExame &p : perguntasExame()) {
        if (p.codigo != cod)
            continue;
        if (k == 0)
            return QString::fromUtf8(p.pergunta);
        return k >= 1 && k <= p.respostas.size() ? QString::fromUtf8(p.respostas[k - 1]) : QString();
    }
    return {};
}

void PerguntasVistoria_A60(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando dados para Vistoria...");
    // The order's own answers (resp01 to resp10) go out, not the register's.
    const QHash<QString, db::Rows> perguntas = porOrdem(emLotes(
        ctx.c,
        "SELECT a.num_os, a.ano_os, a.cod_CadVistoria, a.OrdemExibicao, c.Pergunta, a.resp01, a.resp02, a.resp03, "
        "a.resp04, a.resp05, a.resp06, a.resp07, a.resp08, a.resp09, a.resp10 FROM " + tr(ctx, "OS_ADICIONAL08") +
            " a INNER JOIN " + tr(ctx, "OS_CADVISTORIA") +
            " c ON a.cod_CadVistoria = c.cod_CadVistoria WHERE a.num_os IN (%1) "
            "ORDER BY a.num_os, a.ano_os, a.OrdemExibicao NULLS FIRST, a.cod_CadVistoria",
        numerosOS(ctx)));
    std::optional<std::array<int, 13>> pos; // cod_CadVistoria, OrdemExibicao, Pergunta, resp01 to resp10
    QString linha;
    for (const LinhaTrabalho &ot : ctx.ordens) {
        const auto achadas = perguntas.constFind(chaveNumAno(ot));
        // An order without inspection questions is not in the hash and writes nothing.
        if (achadas == perguntas.constEnd())
            continue;
        const QString k = chave(ot);
        for (const db::Row &r : *achadas) {
            if (!pos) {
                static const char *const colunas[] = {"cod_CadVistoria", "OrdemExibicao", "Pergunta", "resp01",
                                                      "resp02", "resp03", "resp04", "resp05", "resp06", "resp07",
                                                      "resp08", "resp09", "resp10"};
                pos.emplace();
                // Looked up on the first row of the first order that has one, and valid for all
                // the others since they come from a single query. Entries 0 to 2 feed the head and
                // 3 to 12 the answers, so the order of the names matters.
                for (size_t i = 0; i < 13; ++i)
                    (*pos)[i] = posicaoA(r, colunas[i]);
            }
            const std::array<int, 13> &p = *pos;
            linha.clear();
            linha.reserve(78 + 10 * 20);
            poeCabecalhoA60(linha, k, QString::number(r.integerAt(p[0])), QString::number(r.integerAt(p[1])),
                            r.textAt(p[2]));
            for (size_t i = 3; i < 13; ++i)
                poeTextoA(linha, r.textAt(p[i]), 20);
            ctx.linhas << linha;
        }
    }
}

void ExamePredial_A60(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando dados de Exame Predial...");
    const QHash<QString, db::Row> &tipos = OrdensDoEnvio(ctx);
    const QHash<QString, db::Rows> exames = porOrdem(
        emLotes(ctx.c, "SELECT num_os, ano_os FROM " + tr(ctx, "OS_Adicional01") + " WHERE num_os IN (%1)",
                numerosOS(ctx)));
    // Only the order's key changes from one order to the next.
    QStringList finsExame;
    // The part after the key is prepared once for each of the 18 questions. The question's code
    // also serves as its display order, and five answer columns are written, as many as the
    // longest list of answers has.
    for (const PerguntaExame &p : perguntasExame()) {
        const QString cod = QString::number(p.codigo);
        QStringList resp;
        for (int i = 1; i <= 5; ++i)
            resp << TextoPerguntaExame(cod, i);
        finsExame << cabecalhoA60(QString(15, ' '), cod, cod, TextoPerguntaExame(cod, 0)).mid(18) + respostas(resp, 5);
    }
    for (const LinhaTrabalho &ot : ctx.ordens) {
        const auto t = tipos.constFind(chaveNumAno(ot));
        if (t == tipos.constEnd() || t->isNull("tipo_cadastrado") || t->text("tipo_os").trimmed().isEmpty())
            continue;
        const QString k = chave(ot);
        for (const QString &natureza : secoes(t->text("tipo_os"))) {
            if (natureza != "04")
                continue;
            // The section alone is not enough: the order also needs its exam row in
            // OS_Adicional01.
            if (!exames.contains(chaveNumAno(ot)))
                continue;
            for (const QString &fim : finsExame)
                ctx.linhas << QString(u"A60" % k % fim);
        }
    }
}

void DadosAdicionais_A60(ContextoArquivo &ctx)
{
    ctx.mostra("Gravando dados adicionais...");
    // Read on the first order that needs it, so a send without such orders does not query the
    // layout at all.
    std::optional<db::Rows> layout;
    QStringList finsCampos; // a field's line after the order's key, the same for every order
    const QHash<QString, db::Row> &pedidos = OrdensDoEnvio(ctx);
    QStringList auditadas; // one audit row per screening order with a connection, in the send's order
    for (const LinhaTrabalho &ot : ctx.ordens) {
        const auto achado = pedidos.constFind(chaveNumAno(ot));
        if (achado == pedidos.constEnd() || achado->isNull("tipo_cadastrado"))
            continue;
        const db::Row &q = *achado;
        // Three conditions must hold together: a screening type, a real connection and some
        // section. An order that fails one of them gets neither lines nor an audit row.
        if (q.text("servico_triagem").trimmed() != "S" || q.integer("Cod_ligacao") <= 0 ||
            q.text("Tipo_OS").trimmed().isEmpty())
            continue;
        const QString k = chave(ot);
        for (const QString &natureza : secoes(q.text("Tipo_OS"))) {
            if (natureza != "13")
                continue;
            if (!layout) {
                layout = ctx.c.query("SELECT indice, titulocampo, tipodados, itenscaixaopcao, tamanho, "
                                     "ordemvisualizacao FROM " + tc(ctx, "DadosAdicionaisUsuarioLayout") +
                                     " ORDER BY ordemvisualizacao NULLS FIRST, indice");
                for (const db::Row &f : *layout)
                    finsCampos << linhaCampoAdicional(f);
            }
            for (const QString &fim : finsCampos)
                ctx.linhas << QString(u"A60" % k % fim);
        }
        // Placed outside the loop over the sections, so a screening order whose type lacks section
        // 13 writes no A60 line but is still audited.
        auditadas << QString::number(q.integer("Cod_ligacao"));
    }
    const Estado &e = estado();
    // Goes through the connection of the send's transaction, so these audit rows stand or fall
    // with the send. One time stamp and one file name serve all of them.
    Grava_AuditoriaEmLote(ctx.c, auditadas, "445", " ", " ", " ",
                          QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                          "ARQUIVO: " + ctx.envio.NomeArquivoColetor +
                              "(Envio das perguntas dos Dados Adicionais Usuario OS)",
                          "0", "N", operadorAuditoria().left(10), e.NomeExecutavel, e.JanelaAtiva);
}

// Each function takes the context alone, so the slot is the only link between a writer and its
// place in the file. DadosOS_A10 needs the per-order slot, since without ctx.ordemAtual it returns
// at once and writes nothing.
void RegistraEscritoresOS()
{
    RegistraEscritorColetor(SlotOrdemServico, DadosOS_A10);
    RegistraEscritorColetor(SlotHistorico, HistoricoLeituras_A15);
    RegistraEscritorColetor(SlotTecnicosA26, DadosTecnicos_A26);
    RegistraEscritorColetor(SlotTecnicosA45, DadosTecnicos_A45);
    RegistraEscritorColetor(SlotPerguntasVistoria, PerguntasVistoria_A60);
    RegistraEscritorColetor(SlotExamePredial, ExamePredial_A60);
    RegistraEscritorColetor(SlotDadosAdicionais, DadosAdicionais_A60);
}

} // namespace rq::coletor
