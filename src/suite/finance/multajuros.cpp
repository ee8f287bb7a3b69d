/*
 * Turns a delay in days into a graded late charge. The days left after the grace choose a period
 * from the seven limits of the setting, the caller's amount is rescaled by the ratio of that
 * period's value to the first one, and a daily setting then takes only the elapsed share.
 */
#include "suite/finance/multajuros.h"

#include "common/caixa.h"
#include "suite/finance/arredonda.h"

namespace suite {

// With limits 30, 60, 90, 0 a delay of 45 moves past 30 and stops at 60, while 200 stops at 90
// because the next limit is 0. `UltimoPeriodo` is 90 in both cases. Testing k < 6 first keeps k +
// 1 inside the array.
void Busca_PeriodoMultaJuros(int &UltimoPeriodo, int &Periodo, db::Dinheiro &ValorPeriodo, int Dias,
                             const LimitesPeriodo &PeriodoAplic, const ValoresPeriodo &ValorAplic)
{
    UltimoPeriodo = 0;
    for (int k = 6; k >= 0; --k) {
        if (PeriodoAplic[k] >= 1) {
            UltimoPeriodo = PeriodoAplic[k];
            break;
        }
    }
    int k = 0; // period k+1
    while (k < 6 && PeriodoAplic[k + 1] != 0 && (Dias > PeriodoAplic[k] || (k >= 1 && Dias < PeriodoAplic[k - 1])))
        ++k;
    Periodo = PeriodoAplic[k];
    ValorPeriodo = ValorAplic[k];
}

int Calcula_MultaJuros(db::Connection &contas, int CodMultaJuros, const QDateTime &DataVenc,
                       const QDateTime &DataPagto, db::Dinheiro &Valor, bool SomenteAposUltimoPeriodo)
{
    // A code may hold a fine row and an interest row; the fine comes first.
    const db::Rows rows = contas.query("SELECT * FROM CadMultaJuros WHERE CodMultaJuros = ? ORDER BY Tipo",
                                       {CodMultaJuros});
    if (rows.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Registro no cadastro de multa/juros não encontrado. Verifique...!"), 16,
                      "Controle de Dados");
        return kSemCadastro;
    }
    const db::Row &r = rows.first();
    const qint64 dias = DiasInteiros(DataVenc, DataPagto) - r.integer("carencia");
    if (dias < 1)
        return kNadaDevido;

    LimitesPeriodo limites{};
    ValoresPeriodo valores{};
    for (int k = 0; k < 7; ++k) {
        limites[k] = int(r.integer(QString("PeriodoAplic%1").arg(k + 1)));
        valores[k] = db::Dinheiro::deVariant(r.value(QString("ValorAplic%1").arg(k + 1)));
    }
    int ultimo = 0, periodo = 0;
    db::Dinheiro valorPeriodo;
    Busca_PeriodoMultaJuros(ultimo, periodo, valorPeriodo, int(dias), limites, valores);

    // With a first value of 2 and a period value of 5, an amount of 10.00 becomes 25.00. A delay
    // within the first period needs no rescaling, so a first value of 0 matters only past it.
    if (limites[0] != periodo) {
        if (valores[0].zero())
            return kSemCadastro;
        Valor = DuasCasas(fracao(valorPeriodo) * fracao(Valor) / fracao(valores[0]));
    }
    // The last limit itself already counts as reached, and the daily share below is not applied in
    // this mode.
    if (SomenteAposUltimoPeriodo)
        return dias < ultimo ? kNadaDevido : kCalculado;
    // 45 days into a period of 60 turn 25.00 into 18.75. From the last limit on, the full amount
    // stands.
    if (r.text("Aplicacao") == "D" && dias < ultimo && periodo != 0)
        Valor = DuasCasas(fracao(Valor) * fracao(dias) / fracao(periodo));
    return kCalculado;
}

} // namespace suite
