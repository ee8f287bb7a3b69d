/*
 * Builds the bar code and the typed line of a bank slip from a guide and the cedente's data. The
 * bank code selects first the nosso número and then the 25-digit free field, which is cut from
 * that number by position, so the two formats must change together. The code is assembled without
 * its general check digit; typed-line fields 1 to 3 are slices of it and field 4 is the digit
 * computed over it. An empty text is the failure signal that passes from step to step.
 */
#include "common/boleto.h"
#include "common/digitos.h"

namespace rq {

namespace {

// A cedente field read as a whole number; false when it is not one.
bool numero(QString texto, qint64 &valor, bool semSeparadores = false)
{
    // On failure valor keeps what it had. With semSeparadores "1234-5" reads as 12345; without it
    // the dash makes the read fail. Eighteen digits is the longest length that always fits a
    // qint64.
    texto = texto.trimmed();
    if (semSeparadores)
        texto.remove('-').remove('/');
    if (!soDigitos(texto) || texto.size() > 18)
        return false;
    valor = texto.toLongLong();
    return true;
}

// The numeric carteira, 0 when it is not a number.
qint64 carteira(const DadosCedente &c)
{
    qint64 v = 0;
    return numero(c.Carteira, v) ? v : 0;
}

// Value in centavos as ten digits; empty when it does not fit.
QString valorCentavos(db::Dinheiro valor)
{
    // Rounding to two places comes first, so the division by 100 drops nothing. A value of 12.34
    // becomes 1234 centavos and then "0000001234".
    const qint64 centavos = valor.arredondado(2).decimos4() / 100;
    if (centavos < 0 || centavos > 9999999999LL)
        return {};
    return zeros(centavos, 10);
}

// Kind, index (2), number (5), month and two-digit year of a guide.
QString chaveCurta(const DadosFichaComp &g)
{
    const QString chave = Monta_ChaveGuia(g);
    // Skipping positions 10 and 11 drops the century: a key ending in month and year "032024" ends
    // in "0324" here, twelve digits in all.
    return chave.isEmpty() ? chave : chave.left(10) + chave.mid(12, 2);
}

// Modulo 11 with weights 2 to 9 from the right; 0 where 11 - r is 10 or 11,
// that is for remainders 0 and 1, and 1 for remainder 10: Santander's and
// Caixa's published rule for the nosso número, and Caixa's for its free
// field and beneficiary code.
int modulo11Banco(const QString &digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For "12" the sum is 2*2 + 1*3 = 7 and the digit is 4. Remainders 0 and 1 give 11 and 10,
    // which both turn into 0.
    const int d = 11 - soma % 11;
    return d > 9 ? 0 : d;
}

// Bradesco: weights 2 to 7 from the right; "0" for remainder 0, "P" for 1.
QString modulo11Bradesco(const QString &digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // The result is text rather than a number because remainder 1 yields a letter.
    return r == 0 ? QString("0") : r == 1 ? QString("P") : QString::number(11 - r);
}

// Sicoob: weights 3, 1, 9, 7 from the left; 0 for remainders 0 and 1.
int modulo11Sicoob(const QString &digitos)
{
    static const int pesos[] = {3, 1, 9, 7};
    int soma = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i)
        soma += (digitos[i].unicode() - '0') * pesos[i % 4];
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

QString campo(const QString &digitos)
{
    if (digitos.isEmpty())
        return {};
    // The check digit is computed over the digits without the dot. Nine digits come out as
    // "99999.9999" plus the digit, ten as "99999.99999" plus the digit.
    return digitos.left(5) + "." + digitos.mid(5) + QString::number(Calcula_Modulo10(digitos));
}

// The 43 digits of a code as returned by Gera_CodigoBarrasFichaComp, or empty.
QString digitosCodigo(QString codigo)
{
    codigo.remove('X');
    return codigo.size() == 43 && soDigitos(codigo) ? codigo : QString();
}

// The free field from the guide's nosso número as Gera_NossoNumero gives it.
QString campoLivre(const DadosCedente &ced, const QString &nn)
{
    qint64 v = 0;
    // Each case must add up to 25 digits, or Gera_CodigoBarrasFichaComp returns an empty code.
    switch (ced.Cod_banco) {
    case 1:
        // 6 + 17 + 2 digits, so the nosso número must have exactly seventeen.
        return nn.isEmpty() ? QString() : "000000" + nn + "17";
    case 33:
        if (nn.isEmpty() || !numero(ced.Codigo_cedente, v))
            return {};
        // 1 + 7 + 12 + 1 + 1 + 3 digits. Taking the first twelve characters and the last one steps
        // over the dash before the check digit.
        return "9" + zeros(v, 7) + nn.left(12) + nn.right(1) + "0" + zeros(ced.Tipo_carteira, 3);
    case 104: {
        // Caixa SIGCB: beneficiary and its digit, the nosso número with its
        // two leading constants moved between its sequences, a closing digit.
        const QString n17 = nn.left(17);
        if (n17.size() != 17 || !numero(ced.Codigo_cedente, v))
            return {};
        // 6 + 1 + 3 + 1 + 3 + 1 + 9 gives 24 digits, and the closing digit computed over them
        // makes 25.
        const QString livre = zeros(v, 6) + QString::number(Calcula_DVCedente104(ced)) + n17.mid(2, 3) + n17[0] +
                              n17.mid(5, 3) + n17[1] + n17.mid(8, 9);
        return livre + QString::number(modulo11Banco(livre));
    }
    case 237: {
        if (nn.isEmpty() || !numero(ced.Conta, v))
            return {};
        // Without its marks the number is carteira (2), sequence (11) and check digit; mid(2, 11)
        // takes the sequence alone, as the carteira is written separately.
        const QString digitos = QString(nn).remove('-').remove('/');
        return zeros(ced.Cod_agencia, 4) + zeros(carteira(ced), 2) + digitos.mid(2, 11) + zeros(v, 7) + "0";
    }
    case 756: {
        qint64 seq = 0;
        if (!numero(ced.Codigo_cedente, v, true) || !numero(nn, seq, true))
            return {};
        // 1 + 4 + 2 + 7 + 8 + 3 digits. The eight are the seven-digit sequence with its check
        // digit, the dash removed. Of Tipo_carteira only the second and third digits enter: 101
        // gives "01".
        return zeros(carteira(ced), 1) + zeros(ced.Cod_agencia, 4) + QString::number(ced.Tipo_carteira).mid(1, 2) + zeros(v, 7) +
               zeros(seq, 8) + "001";
    }
    default:
        return {};
    }
}

} // namespace

QString Repete_Texto(const QString &texto, int vezes)
{
    return vezes < 1 ? QString() : texto.repeated(vezes);
}

QString Calcula_DVNossoNumero(int banco, const QString &digitos)
{
    if (!soDigitos(digitos))
        return {};
    switch (banco) {
    // No length is checked here: with weights running from the right, leading zeros do not alter
    // the sum.
    case 33:
    case 104: return QString::number(modulo11Banco(digitos));
    case 237: return digitos.size() == 13 ? modulo11Bradesco(digitos) : QString();
    case 756: return digitos.size() == 21 ? QString::number(modulo11Sicoob(digitos)) : QString();
    default: return {};
    }
}

QString NossoNumeroEmitido(const QString &calculado, const QString &gravado)
{
    const QString antigo = gravado.trimmed();
    const qsizetype traco = calculado.lastIndexOf('-');
    // Everything up to the last dash must match and the lengths must agree, so "000000000012-5" on
    // record wins over a computed "000000000012-3". A computed number without a dash, as for bank
    // 001, or an empty one is returned as it is.
    if (traco < 1 || antigo.size() != calculado.size() || !antigo.startsWith(calculado.left(traco + 1)))
        return calculado;
    return antigo;
}

QString Calcula_FatorVencimento(const QDate &vencimento)
{
    static const QDate base(1997, 10, 7);
    if (!vencimento.isValid() || vencimento < base)
        return "0000";
    qint64 dias = base.daysTo(vencimento);
    // Four digits: after 9999 (21/02/2025) the count starts again at 1000.
    if (dias > 9999)
        dias = 1000 + (dias - 10000) % 9000;
    return zeros(dias, 4);
}

QString Monta_FatorVencimentoValor(const DadosFichaComp &guia)
{
    const QString valor = valorCentavos(guia.ValorGuia);
    return valor.isEmpty() ? QString() : Calcula_FatorVencimento(guia.DataVencimento) + valor;
}

QString Gera_CodigoBarrasFichaComp(const DadosFichaComp &guia, db::Connection *conexao)
{
    // One cedente read serves both the nosso número and the code, so the two cannot disagree on
    // the bank.
    const DadosCedente ced = Busca_Cedente(0, 0, conexao);
    return Gera_CodigoBarrasFichaComp(guia, ced, Gera_NossoNumero(guia, ced, conexao));
}

QString Gera_CodigoBarrasFichaComp(const DadosFichaComp &guia, const DadosCedente &ced, const QString &nossoNumero)
{
    const QString valor = valorCentavos(guia.ValorGuia);
    const QString livre = campoLivre(ced, nossoNumero);
    if (valor.isEmpty() || livre.size() != 25 || !soDigitos(livre) || ced.Cod_banco > 999)
        return {};
    // 3 + 1 + 4 + 10 + 25 = 43 digits. The "X" for bank 756 holds the fifth position, where the
    // general digit belongs.
    const QString codigo = zeros(ced.Cod_banco, 3) + (ced.Cod_banco == 756 ? "9X" : "9") +
                           Calcula_FatorVencimento(guia.DataVencimento) + valor + livre;
    return digitosCodigo(codigo).isEmpty() ? QString() : codigo;
}

QString Monta_LinhaDigitavelCampo1(const QString &codigoBarras)
{
    const QString d = digitosCodigo(codigoBarras);
    // The free field starts at index 18, after bank, currency digit, factor and value. Its 25
    // digits are split 5, 10 and 10 over fields 1 to 3.
    return d.isEmpty() ? QString() : campo(d.left(4) + d.mid(18, 5));
}

QString Monta_LinhaDigitavelCampo2(const QString &codigoBarras, const QString &)
{
    const QString d = digitosCodigo(codigoBarras);
    return d.isEmpty() ? QString() : campo(d.mid(23, 10));
}

QString Monta_LinhaDigitavelCampo3(const QString &codigoBarras, const QString &)
{
    const QString d = digitosCodigo(codigoBarras);
    return d.isEmpty() ? QString() : campo(d.mid(33, 10));
}

QString Monta_LinhaDigitavelCampo4(QString &codigoBarras)
{
    // Fields 1 to 3 can still be built after this call, since digitosCodigo accepts the code with
    // or without its "X".
    return QString::number(Calcula_DVCodigoBarrasFichaComp(codigoBarras));
}

int Calcula_DVCodigoBarrasFichaComp(QString &codigoBarras)
{
    codigoBarras.remove('X');
    int soma = 0, peso = 2;
    for (qsizetype i = codigoBarras.size() - 1; i >= 0; --i) {
        const QChar c = codigoBarras[i];
        if (c < '0' || c > '9')
            continue;
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // An empty code sums to 0 and still yields 1, so callers must test the code itself for
    // emptiness.
    return r == 0 || r == 1 || r == 10 ? 1 : 11 - r;
}

int Calcula_DVCedente104(const DadosCedente &cedente)
{
    QString d;
    for (QChar c : cedente.Codigo_cedente.trimmed().right(6))
        if (c >= '0' && c <= '9')
            d += c;
    // A shorter code is padded on the left: "1234" is computed as "001234".
    return modulo11Banco(d.rightJustified(6, '0'));
}

QString Gera_NossoNumero001(const DadosFichaComp &guia, const DadosCedente &cedente)
{
    const QString registrado = guia.GuiaCodBarras.trimmed();
    return registrado.isEmpty() ? QString() : cedente.Codigo_cedente.trimmed() + registrado;
}

QString Gera_NossoNumero033(const DadosFichaComp &guia)
{
    const QString chave = chaveCurta(guia);
    if (chave.isEmpty())
        return {};
    // The conversion to a number loses leading zeros, and the padding to twelve digits restores
    // them.
    const QString n = zeros(chave.toLongLong(), 12);
    return n + "-" + Calcula_DVNossoNumero(33, n);
}

QString Gera_NossoNumero104(const DadosFichaComp &guia)
{
    const QString chave = chaveCurta(guia);
    if (chave.isEmpty())
        return {};
    // The digit covers all 17 digits, the two leading constants included.
    const QString n = "24" + zeros(chave.toLongLong(), 15);
    return n + "-" + Calcula_DVNossoNumero(104, n);
}

QString Gera_NossoNumero237(const DadosFichaComp &guia, const DadosCedente &cedente, db::Connection *conexao)
{
    const QString registrado = guia.GuiaCodBarras.trimmed();
    if (registrado.isEmpty())
        return {};
    const QString sequencia = Busca_SequencialGuia11(registrado, 0, conexao);
    // A sequence of zero or of another length gives no number.
    if (sequencia.toLongLong() == 0 || sequencia.size() != 11)
        return {};
    const QString cart = zeros(carteira(cedente), 2);
    const QString dv = Calcula_DVNossoNumero(237, cart + sequencia);
    return cart + "/" + sequencia + "-" + dv;
}

QString DigitoNossoNumero756(qint64 sequencia, const DadosCedente &cedente)
{
    qint64 cliente = 0;
    if (sequencia <= 0 || sequencia > 9999999 || !numero(cedente.Codigo_cedente, cliente, true))
        return {};
    // The widths must give exactly 21 digits; a client code longer than ten digits overshoots and
    // ends in an empty result.
    const QString base = zeros(cedente.Cod_agencia, 4) + zeros(cliente, 10) + zeros(sequencia, 7);
    return base.size() == 21 ? Calcula_DVNossoNumero(756, base) : QString();
}

QString Gera_NossoNumero756(const DadosFichaComp &guia, const DadosCedente &cedente, db::Connection *conexao)
{
    const QString registrado = guia.GuiaCodBarras.trimmed();
    if (registrado.isEmpty())
        return {};
    const QString sequencia = Busca_SequencialGuia7(registrado, 0, conexao);
    if (sequencia.size() != 7)
        return {};
    const QString dv = DigitoNossoNumero756(sequencia.toLongLong(), cedente);
    // A sequence of "0000000" passes the length test but gets no digit, so the result is empty.
    return dv.isEmpty() ? QString() : sequencia + "-" + dv;
}

QString Gera_NossoNumero(const DadosFichaComp &guia, db::Connection *conexao)
{
    return Gera_NossoNumero(guia, Busca_Cedente(0, 0, conexao), conexao);
}

QString Gera_NossoNumero(const DadosFichaComp &guia, const DadosCedente &ced, db::Connection *conexao)
{
    switch (ced.Cod_banco) {
    case 1: return Gera_NossoNumero001(guia, ced);
    case 33: return Gera_NossoNumero033(guia);
    case 104: return Gera_NossoNumero104(guia);
    case 237: return Gera_NossoNumero237(guia, ced, conexao);
    case 756: return Gera_NossoNumero756(guia, ced, conexao);
    default: return {};
    }
}

} // namespace rq
