/*
 * Prices water consumption by the bands of AnexoFaixa and writes the calculation memory that
 * explains it. Calcula_ValorFaixas loads the bands in order of their limits and, by the
 * calculation type, moves consumption from the remaining amount into the current band and adds to
 * the total, all in the caller's CalculoFaixas. The Memo functions append lines to the shared text
 * in rq::estado(), which nothing here clears, and an empty text marks the first band. The last
 * three functions are separate checks on band columns and on the ANEXO table.
 */
#include "suite/finance/faixas.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "suite/finance/arredonda.h"

#include <algorithm>

namespace suite {

namespace {

QString zerosComSinal(qint64 n, int largura)
{
    // The sign comes on top of the width: -5 in a width of 6 is "-000005".
    return (n < 0 ? "-" : "") + QString("%1").arg(n < 0 ? -n : n, largura, 10, QChar('0'));
}

qint64 inteiro(db::Dinheiro d) { return d.arredondado(0).decimos4() / 10000; }

// Right alignment in a column of `largura`; a longer text goes whole.
QString alinhado(const QString &t, int largura) { return QString(std::max(0, largura - int(t.size())), ' ') + t; }

QString quatro(db::Dinheiro d) { return rq::FormataNumero(d, 4, false); }

// A band's value: four decimals, or two where four would not fit.
QString valorLinha(Fracao produto, bool podeEncurtar)
{
    // Both forms are rounded from the exact product, not one from the other: 12345.00495 shortens
    // to 12345.00, while going through 12345.0050 would give 12345.01.
    const QString t = quatro(Formatado(produto, 4));
    if (podeEncurtar && t.size() > 9)
        return rq::FormataNumero(Formatado(produto, 2), 2, false);
    return t;
}

void acrescenta(const QString &linha)
{
    QString &m = rq::estado().vMemoriaCalculo;
    if (!m.isEmpty())
        m += "\r\n";
    m += linha;
}

// The product is exact and rounded only once, to four decimals with ties to the even neighbour.
db::Dinheiro vezes(db::Dinheiro a, db::Dinheiro b) { return ParaDinheiro(fracao(a) * fracao(b)); }

// A band takes `tomado` of the remaining consumption when it exceeds `acima`,
// else all of it.
void toma(db::Dinheiro &R, db::Dinheiro &V, db::Dinheiro acima, db::Dinheiro tomado)
{
    // With 25 remaining and a band of 10, V is 10 and 15 remain; a following band of 20 then takes
    // the 15 and leaves 0. A remainder equal to `acima` is taken whole.
    if (R > acima) {
        R -= tomado;
        V = tomado;
    } else {
        V = R;
        R = db::Dinheiro();
    }
}

struct Faixa {
    db::Dinheiro limite; // cumulative upper consumption
    qint32 limiteInteiro = 0;
    // `preco` is the price chosen by PrecoAtual, `atual` is the Vl_atual column whatever was
    // chosen.
    db::Dinheiro preco, atual;
    QString categ;
};

} // namespace

void Memo_Faixa(qint32 limite, db::Dinheiro volume, db::Dinheiro preco)
{
    // Must be read before the line is added, since acrescenta fills the text. The first line keeps
    // four decimals even when it outgrows its column.
    const bool primeira = rq::estado().vMemoriaCalculo.isEmpty();
    const QString p = quatro(preco);
    const QString v = valorLinha(fracao(volume) * fracao(preco), !primeira);
    acrescenta("Faixa " + zerosComSinal(limite, 6) + " " + zerosComSinal(inteiro(volume), 5) + "x" + alinhado(p, 9) + "=" +
               alinhado(v, 9));
}

void Memo_FaixaTexto(const QString &inicio, const QString &fim, db::Dinheiro volume, db::Dinheiro preco,
                     const QString &sufixo, const QString &descricao)
{
    const bool primeira = rq::estado().vMemoriaCalculo.isEmpty();
    // `inicio` is the end of the previous band, so later lines start one above it: 10 prints as
    // 000011, while on the first line the number stays as given.
    const qint64 ini = inicio.trimmed().toLongLong() + (primeira ? 0 : 1);
    const QString vol = rq::FormataNumero(volume, 0, false);
    QString linha = zerosComSinal(ini, 6) + "-" + zerosComSinal(fim.trimmed().toLongLong(), 6) + " " + QString(std::max(0, 6 - int(vol.size())), ' ');
    const QString p = quatro(preco);
    // The first letter of `descricao` picks the form: "M" prints nine times the price in place of
    // the volume, and other texts are printed without their first character.
    if (descricao.isEmpty())
        linha += vol + "x" + alinhado(p, 9) + "=" + alinhado(valorLinha(fracao(volume) * fracao(preco), true), 9);
    else if (descricao.startsWith('M'))
        linha += "9x" + alinhado(p, 9) + "=" + alinhado(rq::NumeroSimples(preco * 9), 9);
    else
        linha += descricao.mid(1).trimmed();
    acrescenta(linha + " " + sufixo);
}

// The value is the price times the economies; the volume is shown but does not enter the product.
void Memo_Estimado(qint32 volume, int economias, db::Dinheiro preco)
{
    acrescenta("Estimado (" + zerosComSinal(volume, 5) + ") " + zerosComSinal(economias, 2) + " " + quatro(preco) + " " +
               quatro(preco * economias));
}

bool Calcula_ValorFaixas(db::Connection &contas, CalculoFaixas &f)
{
    const db::Rows rows = contas.query(
        "SELECT Faixa_cons, Vl_atual, Vl_inclusao, Categ FROM AnexoFaixa "
        "WHERE Tipo = ? AND Categ = ? AND Sub_categ = ? AND Origem = ? ORDER BY Faixa_cons",
        {f.tipo, f.categ, f.sub_categ, f.origem});
    // Only type "H" must have bands. For other types their absence counts as success and `f` stays
    // as it came.
    if (rows.isEmpty()) {
        if (f.tipo != "H")
            return true;
        caixa::MsgBox("Nenhum registro na tab. AnexoFaixa encontrado. Verifique...!", 16, "Controle de Dados");
        return false;
    }
    QVector<Faixa> faixas;
    faixas.reserve(rows.size());
    for (const db::Row &r : rows) {
        Faixa x;
        x.limiteInteiro = qint32(r.integerAt(0));
        x.limite = db::Dinheiro::deInteiro(x.limiteInteiro);
        x.atual = db::Dinheiro::deVariant(r.at(1));
        x.preco = f.PrecoAtual == -1 ? x.atual : db::Dinheiro::deVariant(r.at(2));
        x.categ = r.textAt(3).trimmed();
        faixas << x;
    }
    const Faixa &primeira = faixas.first();
    // Mode 0 only reports the first band's limit and price; nothing is calculated and no memory
    // line is written.
    if (f.modo == 0) {
        f.FaixaMinima = primeira.limiteInteiro;
        f.ValorMinimo = primeira.preco;
        return true;
    }
    if (f.modo != 1)
        return true;

    const bool memoria = f.OpcaoMemoria == "3" || f.OpcaoMemoria2 == "M";
    const bool memoriaA = memoria && f.origem == "A";
    // These are references into `f`, so the results leave through it. The caller must set the
    // remaining consumption and the starting total, because most branches add to T.
    db::Dinheiro &R = f.ConsumoRestante, &V = f.VolumeFaixa, &T = f.ValorTotal;
    const db::Dinheiro zero;

    // Consumption within the first band pays that band in full: 4 used, limit 10 and price 2.50
    // add 25.00. With R at zero the loop below adds nothing more.
    if (f.Minimo == "M" && R <= primeira.limite) {
        R = zero;
        V = primeira.limite;
        T += vezes(V, primeira.preco);
        if (memoria)
            Memo_FaixaTexto("00", QString::number(primeira.limiteInteiro), V, primeira.preco, "", "");
    }

    int economias = 0;
    db::Dinheiro anterior;
    for (int i = 0; i < faixas.size(); ++i) {
        const Faixa &x = faixas.at(i);
        // Each band prices its own slice. With limits 10 and 20, prices 2 and 3 and a consumption
        // of 15, the first adds 20 and the second 15, in all 35. What exceeds the last limit stays
        // in R.
        if (f.TipoCalculo == "C") {
            if (x.limite > zero && R > zero) {
                const db::Dinheiro largura = x.limite - anterior;
                toma(R, V, largura, largura);
                if (memoriaA)
                    Memo_FaixaTexto("00", QString::number(x.limiteInteiro), V, x.preco, "", "");
                T += vezes(V, x.preco);
            }
        } else if (f.TipoCalculo == "D") {
            // The whole consumption, less the deduction, pays the price of the one band it falls
            // in: 15 in the band from 10 to 20 at 3 with a deduction of 5 gives 30. T is replaced
            // here, not added to.
            if (anterior < R && R <= x.limite) {
                if (memoriaA)
                    Memo_Faixa(x.limiteInteiro, R, x.preco);
                const db::Dinheiro cobrado = R - db::Dinheiro::deInteiro(f.Deducao);
                T = cobrado > zero ? vezes(x.preco, cobrado) : zero;
            }
        } else if (f.TipoCalculo == "M" || f.TipoCalculo == "N") {
            // The first band is charged on its own. V then stays fixed, so V + R is still the
            // original consumption: 25 with a first limit of 10 leaves 15, all priced by the band
            // that contains 25.
            if (i == 0) {
                if (R > zero) {
                    toma(R, V, x.limite, x.limite);
                    if (memoriaA) {
                        const QString p = quatro(x.preco), v = quatro(vezes(V, x.preco));
                        acrescenta(QString::fromUtf8("Mínimo(") + zerosComSinal(x.limiteInteiro, 6) + ") " +
                                   zerosComSinal(inteiro(V), 5) + " " + alinhado(p, 9) + " " + alinhado(v, 9));
                    }
                    T += vezes(V, x.preco);
                }
            } else if (anterior < V + R && V + R <= x.limite) {
                if (memoriaA)
                    Memo_Faixa(x.limiteInteiro, R, x.preco);
                T += vezes(x.preco, R);
            }
        } else if (f.TipoCalculo == "F") {
            if (x.categ == "A")
                economias = f.EconomiasA;
            else if (x.categ == "B")
                economias = f.EconomiasB;
            else if (x.categ == "C")
                economias = f.EconomiasC;
            else if (x.categ == "D")
                economias = f.EconomiasD;
            else if (x.categ == "O")
                economias = f.EconomiasO;
            bool tratada = false;
            if (i == 0) {
                if (x.limite > zero && R > zero) {
                    tratada = true;
                    // The first band is as wide as its limit times the economies: a limit of 10
                    // with 3 economies takes 30 out of 50.
                    toma(R, V, x.limite, x.limite * economias);
                }
            } else if (x.limiteInteiro > f.LimiteInicial && x.limite > zero && R > zero) {
                tratada = true;
                // Bands up to LimiteInicial are skipped and the one containing it is cut: from 15,
                // the band from 10 to 20 is only 5 wide.
                const db::Dinheiro inicio = std::max(anterior, db::Dinheiro::deInteiro(f.LimiteInicial));
                const db::Dinheiro largura = x.limite - inicio;
                toma(R, V, largura, largura);
            }
            if (tratada)
                T += vezes(x.atual, V);
        }
        // Moves on for skipped bands too, since the next band's width is measured from this limit.
        anterior = x.limite;
    }
    return true;
}

bool Verifica_FaixaCons(db::Dinheiro valor, const db::Row &registro, int n)
{
    if (n < 1 || n > 20)
        return false;
    const QString coluna = QString("Faixa_cons%1").arg(n);
    // A missing or null limit matches nothing; reading it as zero would let a zero consumption
    // fall into a band that does not exist. The limit itself belongs to the band.
    if (!registro.has(coluna) || registro.isNull(coluna))
        return false;
    return valor <= db::Dinheiro::deVariant(registro.value(coluna));
}

int Conta_FaixasCons(const db::Row &registro)
{
    const auto limite = [&](int n) {
        const QString coluna = QString("Faixa_cons%1").arg(n);
        return registro.has(coluna) ? db::Dinheiro::deVariant(registro.value(coluna)) : db::Dinheiro();
    };
    if (!(limite(1) > db::Dinheiro()))
        return -1;
    // The search runs down from 20, so the highest positive limit decides even if there are gaps
    // below it. Limits 1 to 4 filled give 3, only the first gives 0, and a first limit not above
    // zero gave -1 already.
    for (int n = 20; n >= 1; --n)
        if (limite(n) > db::Dinheiro())
            return n - 1;
    return -1;
}

bool Verifica_AnexoSocial(db::Connection &contas, const QString &categ, const QString &hidrometro, int sub_categ)
{
    // A blank meter number selects the "E" rows, anything else the "H" rows.
    const QString tipo = hidrometro.trimmed().isEmpty() ? "E" : "H";
    return contas
               .scalar("SELECT COUNT(*) FROM ANEXO WHERE Tipo = ? AND categ = ? AND sub_categ = ? AND Social = '1'",
                       {tipo, categ, sub_categ}, 0)
               .toLongLong() > 0;
}

} // namespace suite
