/*
 * Loads one renegotiation programme from the accounts database into the run's shared state, then
 * works out from that state how much of a charge is to be paid. Loading rewrites each stored band
 * into two fixed-position texts, which the look-ups cut apart again through leFaixa, so the
 * positions montaFaixa writes and leFaixa reads must change together. The look-ups and
 * calculations use the state and not the database, so a programme has to be loaded first. The two
 * amount functions also write to that state: they fill empty application dates before checking the
 * period.
 */
#include "suite/refis/programa.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "suite/finance/arredonda.h"

#include <QRegularExpression>

namespace suite {

namespace {

// Handed out by reference, so whatever the loader or the amount functions change here is seen by
// the whole run.
rq::ControleRefis &refis() { return rq::estado().Refis; }

// The comparison below is strict: 01/01/1900 itself counts as no date, like anything before it.
const QDate kDataNula(1900, 1, 1);

// A stored date the programme really has: the accounts side writes
// 31/12/1899 for none.
QDate dataDoPrograma(const db::Row &r, const char *coluna)
{
    const QDateTime d = rq::ParaDataHora(r.value(coluna));
    return d.isValid() && d.date() > kDataNula ? d.date() : QDate();
}

// The application period is held as text, where an empty string means no date. The amount
// functions test for that emptiness before they compare.
QString textoDataAplicacao(const db::Row &r, const char *coluna)
{
    const QDate d = dataDoPrograma(r, coluna);
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

// The test is exact: "S" or "Sim" passes for 'S', while "s", a leading blank or an empty text
// gives false.
bool primeiraLetra(const db::Row &r, const char *coluna, QChar c) { return r.text(coluna).startsWith(c); }

// A date as typed: "dd/mm/yyyy", single digits allowed.
QDate dataDigitada(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, "dd/MM/yyyy");
    if (!d.isValid())
        d = QDate::fromString(t, "d/M/yyyy");
    return d;
}

// The leading number of a text, a point as the decimal mark, blanks skipped
// (how the discount box is read).
db::Dinheiro numeroInicial(const QString &texto)
{
    // A comma ends the number, so "12,5" is read as 12 and "12.5" as twelve and a half. The
    // pattern also matches nothing at all, and a text deTexto refuses then counts as zero.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d*(\\.\\d*)?"));
    QString t = texto;
    t.remove(' ');
    const QString n = re.match(t).captured(0);
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(n, &ok);
    return ok ? v : db::Dinheiro();
}

// The source band record, positions from 1 (see the loader).
struct FaixaMontada {
    // In `parcela`, positions 1-2 are a prefix, 3-5 the first count, 6-8 the last count and 9-14
    // the percentage. In `valor`, after the same prefix, 3-15 are the lower amount, 16-28 the
    // upper amount, 29-34 the percentage, and the class text runs from 35 on.
    QString parcela, valor;
};

std::optional<FaixaMontada> montaFaixa(const QString &fonte)
{
    const auto campo = [&](int inicio, int tamanho) { return rq::fixo::Pedaco(fonte, inicio, tamanho); };
    // These eight pieces must be numeric or the band is refused. Positions 6-7 and 11-12 of the
    // source are neither checked nor carried over.
    for (auto [inicio, tamanho] : {std::pair{3, 3}, {8, 3}, {13, 3}, {16, 2}, {18, 10}, {28, 2}, {30, 10}, {40, 2}})
        if (!rq::fixo::Numerico(campo(inicio, tamanho)))
            return std::nullopt;
    const QString prefixo = campo(1, 2), percentual = campo(13, 3) + "," + campo(16, 2);
    // With counts "001" and "012" and the percentage "050" plus "00", `parcela` becomes the prefix
    // followed by "001012050,00". An amount of "0000000100" and "00" turns into the 13 characters
    // "0000000100,00". mid() counts from 0, so mid(41) starts at position 42, right after the last
    // amount.
    return FaixaMontada{prefixo + campo(3, 3) + campo(8, 3) + percentual,
                 prefixo + campo(18, 10) + "," + campo(28, 2) + campo(30, 10) + "," + campo(40, 2) + percentual +
                     fonte.mid(41)};
}

// What the lookups read of band i (0-based).
struct LeituraFaixa {
    int primeira = 0, ultima = 0;
    db::Dinheiro percentual, inferior, superior;
    QString classe;
};

// Undoes montaFaixa: mid(8) and mid(34) count from 0 and so start at positions 9 and 35. value(i)
// gives an empty text past the end of the list, which makes both counts 0.
LeituraFaixa leFaixa(int i)
{
    const rq::ControleRefis &r = refis();
    const QString parcela = r.vFaixaParcelaRefis.value(i), valor = r.vFaixaValorRefis.value(i);
    LeituraFaixa f;
    f.primeira = rq::fixo::Pedaco(parcela, 3, 3).toInt();
    f.ultima = rq::fixo::Pedaco(parcela, 6, 3).toInt();
    f.percentual = db::Dinheiro::deTexto(parcela.mid(8));
    f.inferior = db::Dinheiro::deTexto(rq::fixo::Pedaco(valor, 3, 13));
    f.superior = db::Dinheiro::deTexto(rq::fixo::Pedaco(valor, 16, 13));
    f.classe = valor.mid(34).trimmed();
    return f;
}

// The class a band's text names; any other text keeps the one before.
int classeDaFaixa(const QString &texto, int anterior)
{
    // A blank or unknown class thus inherits from the band above it, so callers must go through
    // the bands in order and feed the result back in.
    const QString t = texto.toUpper();
    if (t == QLatin1String("MULTA"))
        return Multa;
    if (t == QLatin1String("JUROS"))
        return Juros;
    if (t == QString::fromUtf8("CORREÇÃO"))
        return Correcao;
    return anterior;
}

// The discount of the first band holding the count, none when no band does.
std::optional<db::Dinheiro> descontoFaixaParcela(int parcelas, int classe)
{
    // Only kind 3 looks at `classe`; under other kinds the same band serves fine, interest and
    // correction alike.
    const bool porClasse = TipoFaixaRefis() == 3;
    int classeAtual = Multa;
    for (int i = 0; i < refis().vQntdFaixaParcelasRefis; ++i) {
        const LeituraFaixa f = leFaixa(i);
        // Updated before the count is tested, because a band that does not hold the count may
        // still name the class for the blank ones after it.
        classeAtual = classeDaFaixa(f.classe, classeAtual);
        if (f.primeira <= parcelas && parcelas <= f.ultima && (!porClasse || classeAtual == classe))
            return f.percentual;
    }
    return std::nullopt;
}

const db::Dinheiro kCem = db::Dinheiro::deInteiro(100);

db::Dinheiro duasCasas(db::Dinheiro v) { return DuasCasas(v); }

// Start <= date <= end of the application period (both texts filled).
bool dentroDaAplicacao(const QDate &data)
{
    // An unreadable start does not exclude any date, since Qt orders an invalid date before valid
    // ones. An unreadable end, for the same reason, puts every valid date outside the period.
    const QDate inicio = dataDigitada(refis().vDataInicioAplicacaoRefis);
    const QDate fim = dataDigitada(refis().vDataFimAplicacaoRefis);
    return inicio <= data && data <= fim;
}

} // namespace

int TipoFaixaRefis() { return int(rq::fixo::ValorNumerico(refis().vTipoParcelasRefis.left(2))); }

bool Carrega_ControleRefis(db::Connection &contas, qint16 &codigo)
{
    rq::ControleRefis &estado = refis();
    // With -1 the lowest code among the marked programmes wins; otherwise the code itself is
    // looked up.
    const db::Rows rows =
        codigo == -1
            ? contas.query("SELECT * FROM DA_ControleRefis WHERE ConfigReneg = 1 ORDER BY Cod_ControleRefis LIMIT 1")
            : contas.query("SELECT * FROM DA_ControleRefis WHERE Cod_ControleRefis = ?", {codigo});
    if (rows.isEmpty()) {
        // No programme is in force: none of the discounts applies.
        estado.vCodServDescMultaRefis = 0;
        // The other fields keep what they held, so these zeros are what shows that no programme
        // applies. The answer is still true, as nothing failed.
        estado.vServDescontoRefis = {0, 0};
        return true;
    }
    const db::Row &r = rows.first();
    const qint16 cod = qint16(r.integer("Cod_ControleRefis"));

    // Work goes on in a copy, so a band refused halfway leaves the shared state as it was. Fields
    // not read below keep their earlier values.
    rq::ControleRefis novo = estado;
    novo.vCodServDescMultaRefis = qint16(r.integer("ServDescontoMulta"));
    novo.vServDescontoRefis = {qint16(r.integer("ServDescontoJuros")), qint16(r.integer("ServDescontoCorrecao"))};
    // A programme with none of the three discount services ends the load here: just these codes
    // change, and bands, dates and limits stay as they were.
    if (novo.vCodServDescMultaRefis == 0 && novo.vServDescontoRefis == std::array<qint16, 2>{0, 0}) {
        estado = novo;
        codigo = cod;
        return true;
    }

    novo.vDecretoRefis = r.text("Decreto").trimmed();
    novo.vTextoCancelamentoRefis = r.text("TextoCancelamento").trimmed();
    novo.vRenegociarRefis = primeiraLetra(r, "RenegociarRefis", 'S');
    novo.vDataInicioVigenciaRefis = dataDoPrograma(r, "DataInicioVigencia");
    novo.vDataFimVigenciaRefis = dataDoPrograma(r, "DataFimVigencia");
    novo.vValorMinimoParcRefis = db::Dinheiro::deVariant(r.value("ValorMinimoParc"));
    novo.vQntdMaxParcRefis = qint16(r.integer("QntdMaxParc"));
    novo.vCarenciaRefis = qint16(r.integer("Carencia"));
    novo.vUtilizaMultaRefis = primeiraLetra(r, "UtilizaMulta", 'S');
    // Anything not starting with 'P' sets this flag, an empty column included.
    novo.vTipoMultaRefis = !primeiraLetra(r, "TipoMulta", 'P');
    novo.vValorMultaRefis = db::Dinheiro::deVariant(r.value("ValorMulta"));
    const QString aplicacao = r.text("TipoAplicacaoMulta").trimmed();
    // R gives 0, C gives 1, and any other content, blank too, gives 2.
    novo.vTipoAplicacaoMultaRefis = aplicacao == "R" ? 0 : aplicacao == "C" ? 1 : 2;
    const QString divida = r.text("TipoDivida").trimmed().toUpper();
    // 2 stands for neither of the two named kinds, and so also for a blank column.
    novo.vTipoDividaRefis = divida == QLatin1String("AJUIZADA") ? 1 : divida == QString::fromUtf8("NÃO AJUIZADA") ? 0 : 2;

    novo.vQntdFaixaParcelasRefis = qint16(std::max<qint64>(0, r.integer("QntdFaixaParcelas")));
    const int n = novo.vQntdFaixaParcelasRefis;
    // Sized before the rows are read, with at least one entry even without bands. An index that
    // has no row leaves its entry empty.
    novo.vFaixaParcelaRefis = QStringList(std::max(n, 1));
    novo.vFaixaValorRefis = QStringList(std::max(n, 1));
    if (n > 0) {
        for (const db::Row &f : contas.query("SELECT Indice, Valor FROM DA_ControleRefis_FaixaParcela "
                                             "WHERE Cod_ControleRefis = ? AND Indice BETWEEN 1 AND ?",
                                             {cod, n})) {
            const int i = int(f.integer("Indice"));
            const std::optional<FaixaMontada> faixa = montaFaixa(f.text("Valor"));
            if (!faixa) {
                caixa::MsgBox(QString::fromUtf8("A faixa %1 do programa REFIS %2 tem números inválidos: \"%3\". "
                                                "O programa não foi carregado.")
                                  .arg(i)
                                  .arg(cod)
                                  .arg(f.text("Valor")),
                              caixa::Critico);
                return false;
            }
            // Stored indices run from 1 and the lists from 0. The BETWEEN in the query keeps i - 1
            // inside the list.
            novo.vFaixaParcelaRefis[i - 1] = faixa->parcela;
            novo.vFaixaValorRefis[i - 1] = faixa->valor;
        }
    }

    novo.vUtilizaFaixaLimiteRefis = r.text("UtilizaFaixaLimite").trimmed() == "S";
    if (novo.vUtilizaFaixaLimiteRefis) {
        // The count of rows sizes the list and is also the highest index read, which keeps the
        // writes below within bounds. With indices 1, 2 and 5 the count is 3, and row 5 is not
        // read.
        const int m = int(contas
                              .scalar("SELECT COUNT(Indice) FROM DA_CONTROLEREFIS_LimiteParcela "
                                      "WHERE Cod_ControleRefis = ?",
                                      {cod}, 0)
                              .toLongLong());
        novo.vQteLimiteParcelaRefis = qint16(m);
        if (m > 0) {
            novo.vLimiteParcelaRefis = QStringList(m);
            for (const db::Row &l : contas.query("SELECT Indice, Valor FROM DA_CONTROLEREFIS_LimiteParcela "
                                                 "WHERE Cod_ControleRefis = ? AND Indice BETWEEN 1 AND ?",
                                                 {cod, m}))
                novo.vLimiteParcelaRefis[int(l.integer("Indice")) - 1] = l.text("Valor");
        }
    }

    novo.vTipoDescontoRefis = r.text("TipoDesconto") != "P";
    for (auto [destino, coluna] : {std::pair{&novo.vServMultaRefis, "ServMulta"},
                                   {&novo.vServJurosRefis, "ServJuros"},
                                   {&novo.vServCorrecaoRefis, "ServCorrecao"}}) {
        const QString t = r.text(coluna);
        *destino = t.trimmed().isEmpty() ? QString() : t;
        // When the flag is set, each service text is cut to its first two characters, "0" if
        // blank: "12,14" becomes "12". Otherwise the text stays as stored.
        if (novo.vTipoDescontoRefis)
            *destino = destino->isEmpty() ? QStringLiteral("0") : destino->left(2);
    }
    novo.vServicoMultaRefis = qint16(r.integer("ServicoMultaRefis"));
    const qint64 atraso = r.integer("QntdParcelasAtraso");
    // Zero overdue instalments is read as 1.
    novo.vQntdParcelasAtrasoRefis = qint16(atraso == 0 ? 1 : atraso);
    // Non-zero: disregard the minimum instalment value, as the name says.
    novo.vDesconsideraVrMinParcRefis = r.integer("DesconsideraVrMinParc") != 0;
    novo.vDataInicioAplicacaoRefis = textoDataAplicacao(r, "DataInicioAplicacao");
    novo.vDataFimAplicacaoRefis = textoDataAplicacao(r, "DataFimAplicacao");
    novo.vTipoParcelasRefis = r.text("TipoParcelas");
    const QString honorarios = r.text("ConfigHonorarios").trimmed();
    novo.vConfigHonorariosRefis = qint16(honorarios.isEmpty() ? 1 : rq::fixo::ValorNumerico(honorarios));
    novo.vAlteraDescontoRefis = r.text("AlteraDescontoRefis") == "S" ? "S" : "N";
    novo.vServOutrosDescontosRefis = qint16(r.integer("ServOutrosDescontos"));

    // The state and `codigo` change together, after the last query that could throw.
    estado = novo;
    codigo = cod;
    return true;
}

// Resets the bands, limits and general terms. The discount service codes, the application dates
// and the band kind are left alone, so this is not the same as having no programme in force. With
// the band count at 0, the look-ups find no band.
void Limpa_ControleRefis()
{
    rq::ControleRefis &r = refis();
    r.vDecretoRefis.clear();
    r.vTextoCancelamentoRefis.clear();
    r.vRenegociarRefis = false;
    r.vDataInicioVigenciaRefis = r.vDataFimVigenciaRefis = QDate::currentDate();
    r.vValorMinimoParcRefis = {};
    r.vQntdMaxParcRefis = r.vCarenciaRefis = 0;
    r.vUtilizaMultaRefis = r.vTipoMultaRefis = false;
    r.vValorMultaRefis = {};
    r.vTipoAplicacaoMultaRefis = 0;
    r.vQntdFaixaParcelasRefis = 0;
    r.vTipoDividaRefis = 0;
    r.vFaixaParcelaRefis = QStringList{QString()};
    r.vFaixaValorRefis = QStringList{QString()};
    r.vQteLimiteParcelaRefis = 0;
    r.vLimiteParcelaRefis = QStringList{QString()};
}

db::Dinheiro Calcula_PercentualFaixaParcela(int parcelas, int classe)
{
    // A 40% discount gives 60 to pay. No band gives 0 here, whereas the amount functions below
    // take the same case as 100, the full value.
    const std::optional<db::Dinheiro> d = descontoFaixaParcela(parcelas, classe);
    return d ? kCem - *d : db::Dinheiro();
}

db::Dinheiro Calcula_PercentualFaixaValor(db::Dinheiro valor, int classe)
{
    int classeAtual = Multa;
    for (int i = 0; i < refis().vQntdFaixaParcelasRefis; ++i) {
        const LeituraFaixa f = leFaixa(i);
        classeAtual = classeDaFaixa(f.classe, classeAtual);
        // Both limits belong to the band, so where two bands share a limit the earlier one wins.
        if (classeAtual == classe && f.inferior <= valor && valor <= f.superior)
            return kCem - f.percentual;
    }
    return {};
}

db::Dinheiro Calcula_ValorPercentual(db::Dinheiro percentual, db::Dinheiro valor)
{
    // Computed as a fraction and rounded once at the end: 60 percent of 200 gives 120.
    return ParaDinheiro(fracao(valor) * fracao(percentual) / fracao(100));
}

// A charge of 200 under a 40% band comes to 120.00, or to 200.00 when the date lies outside the
// period. Without a readable date, or with the period's end empty, the period is not checked and
// the discount holds.
db::Dinheiro Calcula_ValorRefis(db::Dinheiro valor, int parcelas, const QString &data, int classe)
{
    const std::optional<db::Dinheiro> desconto = descontoFaixaParcela(parcelas, classe);
    const db::Dinheiro pagar = desconto ? kCem - *desconto : kCem;
    const QDate d = dataDigitada(data);
    if (d.isValid() && !refis().vDataFimAplicacaoRefis.isEmpty()) {
        if (refis().vDataInicioAplicacaoRefis.isEmpty())
            refis().vDataInicioAplicacaoRefis = QStringLiteral("01/01/1900");
        if (!dentroDaAplicacao(d))
            return duasCasas(valor);
    }
    return duasCasas(Calcula_ValorPercentual(pagar, valor));
}

// Differs from Calcula_ValorRefis in two ways: the box can replace the band's discount, and an
// empty period end is filled with today instead of skipping the check.
db::Dinheiro Calcula_ValorRefisNegociacao(db::Dinheiro valor, int parcelas, const QString &data, int classe,
                                          CaixaDescontoRefis &caixa)
{
    const std::optional<db::Dinheiro> desconto = descontoFaixaParcela(parcelas, classe);
    db::Dinheiro pagar = desconto ? kCem - *desconto : kCem;
    const int tipo = TipoFaixaRefis();
    if (!caixa.texto.trimmed().isEmpty()) {
        // Under kind 3 a box the clerk may not change is ignored and the band's discount stands.
        // In the other cases the typed discount replaces it, even where no band holds the count.
        if (tipo != 3 || caixa.habilitada) {
            const db::Dinheiro digitado = numeroInicial(caixa.texto);
            if (digitado != kCem - pagar)
                pagar = kCem - digitado;
        }
    } else if (tipo != 3) {
        // Writes the band's discount as a whole number of at least two digits: 5 becomes "05", 40
        // becomes "40". This call still uses the unrounded band value, but a later call with the
        // same box reads the text back as if typed.
        caixa.texto = QString("%1").arg(qint64(DuasCasas(kCem - pagar).arredondado(0).decimos4() / 10000), 2, 10,
                                        QChar('0'));
    }
    const QDate d = dataDigitada(data);
    if (d.isValid()) {
        // The filled dates stay in the state, so later calls and Calcula_ValorRefis compare
        // against them too.
        if (refis().vDataFimAplicacaoRefis.isEmpty())
            refis().vDataFimAplicacaoRefis = QDate::currentDate().toString("dd/MM/yyyy");
        if (refis().vDataInicioAplicacaoRefis.isEmpty())
            refis().vDataInicioAplicacaoRefis = QStringLiteral("01/01/1900");
        if (!dentroDaAplicacao(d))
            return duasCasas(valor);
    }
    return duasCasas(Calcula_ValorPercentual(pagar, valor));
}

QString Monta_TextoFaixasRefis(int modo, int parcelas)
{
    if (modo != 0 && modo != 1)
        return {};
    QString texto;
    for (int i = 0; i < refis().vQntdFaixaParcelasRefis; ++i) {
        const LeituraFaixa f = leFaixa(i);
        // Unlike the discount look-up, this goes on after a match and lists each band that holds
        // the count, whatever its class.
        if (f.primeira > parcelas || parcelas > f.ultima)
            continue;
        if (!texto.trimmed().isEmpty())
            texto += modo == 0 ? "; " : " | ";
        // The class is printed as stored, without inheriting from the band before.
        texto += (modo == 0 ? QStringLiteral("Faixa de ") : QString()) + rq::FormataNumero(f.percentual, 2, true) +
                 "% " + f.classe;
    }
    return texto;
}

} // namespace suite
