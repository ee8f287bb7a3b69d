/*
 * Turns the text left in the budget's instalments, discount, due-date and entry boxes into the
 * value to show or a refusal. The functions keep no state between calls, so the caller decides
 * what to display, ask and recompute. An empty optional or an unaccepted Digitado tells it that
 * there is no ordinary value to put back.
 */
#include "requests/registration/altcad_orcamento.h"

#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/precos.h"
#include "requests/misc/diversos.h"

namespace rq::altcadinteg {

namespace {

QString tresDigitos(int n)
{
    return QString("%1").arg(n, 3, 10, QChar('0'));
}

} // namespace

std::optional<QString> ParcelasDigitadas(const QString &texto)
{
    bool numerico = false;
    const QString t = texto.trimmed();
    const int n = t.toInt(&numerico);
    // Text too large for an int fails the conversion as well, so it also gives "001".
    if (!numerico || t.isEmpty())
        return QString("001");
    if (n == 0)
        return std::nullopt;
    return tresDigitos(n);
}

std::optional<int> ParcelasDaSeta(const QString &texto, bool sobe)
{
    // Text that is no number reads as 0: up then gives 1 and down gives none.
    const int atual = texto.trimmed().toInt();
    if (sobe)
        return atual + 1;
    if (atual <= 0)
        return std::nullopt;
    return qMax(1, atual - 1);
}

Digitado DescontoDigitado(const QString &texto)
{
    const QString t = texto.trimmed();
    // An empty box is accepted as 0; only text that LeValor cannot read is refused without a
    // message.
    const std::optional<db::Dinheiro> v =
        t.isEmpty() ? std::optional<db::Dinheiro>(db::Dinheiro()) : diversos::LeValor(t);
    if (!v)
        return {false, "0,00", {}};
    if (*v < db::Dinheiro() || *v > db::Dinheiro::deInteiro(95))
        return {false, "0,00", u("Percentual inválido!")};
    return {true, diversos::FormataValor(*v), {}};
}

Digitado VencimentoDigitado(const QString &texto, const QDate &hoje, int dias)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {true, hoje.addDays(dias).toString("dd/MM/yyyy"), {}};
    // Separators are dropped first, so "05/03/2024" and "05032024" read alike; a two-digit year
    // leaves six digits and is refused.
    const QString d = Somente_Numeros(t);
    const QDate data = d.size() == 8 ? QDate::fromString(d, "ddMMyyyy") : QDate();
    if (!data.isValid())
        return {false, {}, u("Data inválida...!")};
    return {true, data.toString("dd/MM/yyyy"), {}};
}

std::optional<QString> EntradaDoPercentual(const QString &aPagar, db::Dinheiro percentual)
{
    // 95 itself is refused here, while the discount accepts it.
    if (percentual >= db::Dinheiro::deInteiro(95))
        return std::nullopt;
    // An amount that cannot be read counts as zero instead of refusing the entry.
    const db::Dinheiro total = diversos::LeValor(aPagar).value_or(db::Dinheiro());
    return diversos::FormataValor(requests::escala(total, percentual, db::Dinheiro::deInteiro(100), 2));
}

EntradaDaCobranca EntradaPelaCobranca(const QString &tipoCobranca)
{
    // The comparison is exact, so the text must be the very one TextoCobranca gives, case and
    // blanks included.
    if (tipoCobranca == diversos::TextoCobranca(1))
        return EntradaDaCobranca::Livre;
    if (tipoCobranca == diversos::TextoCobranca(2))
        return EntradaDaCobranca::Zerada;
    return EntradaDaCobranca::Mantem;
}

bool SemCobrancaComServicos(const QString &tipoCobranca, int linhasOrcamento)
{
    return tipoCobranca.trimmed().toUpper() == u("SEM COBRANÇA") && linhasOrcamento > 0;
}

} // namespace rq::altcadinteg
