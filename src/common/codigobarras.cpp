/*
 * Builds fixed-width digit strings from a guide's fields and computes their check digits. Since a
 * field too wide would displace the ones after it, fields are checked before being appended, and a
 * misfit gives an empty result instead of a wrong code. The collection code always uses modulo 10,
 * while guide, request and work-order numbers follow the shared ModuloDVGuia setting.
 */
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "platform/db/banco.h"
#include "common/estado/estado.h"

namespace rq {

namespace {

// Reais (9 digits) and centavos (2) of a collection code appended to `t`;
// false when the value does not fit.
bool poeValorArrecadacao(QString &t, db::Dinheiro valor)
{
    // The value is rounded to centavos and held in ten-thousandths, hence the division by 100:
    // 123.45 is 1234500, then 12345, written "00000012345".
    const qint64 centavos = valor.arredondado(2).decimos4() / 100;
    if (centavos < 0 || centavos > 99999999999LL)
        return false;
    poeZeros(t, centavos, 11);
    return true;
}

// True when every guide field fits its width in the codes.
bool chaveValida(const DadosFichaComp &g)
{
    // These limits are the widths poeChave writes; widening one means changing both.
    return g.Tipo >= 0 && g.Tipo <= 9 && g.Indice >= 0 && g.Indice <= 99 && g.Num_guia >= 0 && g.Num_guia <= 99999 &&
           g.Data_ref.size() == 6 && soDigitos(g.Data_ref);
}

// The 14 digits of a valid guide's key appended to `t`.
void poeChave(QString &t, const DadosFichaComp &g)
{
    // Needs a guide that passed chaveValida. Kind 5, instalment 1, number 123 and "202405" give
    // "50100123052024": the month goes before the year.
    t += QChar(u'0' + g.Tipo);
    poeZeros(t, g.Indice, 2);
    poeZeros(t, g.Num_guia, 5);
    t += QStringView(g.Data_ref).right(2);
    t += QStringView(g.Data_ref).left(4);
}

// Eleven digits, "-" and their check digit.
QString bloco(QStringView onze)
{
    QString b;
    b.reserve(13);
    b += onze;
    b += u'-';
    b += QChar(u'0' + Calcula_Modulo10(onze));
    return b;
}

} // namespace

DadosFichaComp Limpa_DadosFichaComp()
{
    DadosFichaComp d;
    d.DataEmissao = QDate::currentDate();
    d.DataVencimento = QDate::currentDate();
    return d;
}

// Products above 9 count as the sum of their digits, which is the same as taking off 9. For "79":
// 9 x 2 = 18 counts 9, 7 x 1 = 7, the sum is 16 and the digit 4. A skipped character does not
// advance the weight.
int Calcula_Modulo10(QStringView digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos[i];
        if (c < '0' || c > '9')
            continue;
        int p = (c.unicode() - '0') * peso;
        soma += p > 9 ? p - 9 : p;
        peso = peso == 2 ? 1 : 2;
    }
    // A sum that is a multiple of ten gives 0, not 10.
    const int r = soma % 10;
    return r == 0 ? 0 : 10 - r;
}

int Calcula_DVGuia(const QString &numero)
{
    // Zeros on the left weigh nothing: the digits are summed where they are.
    if (estado().ModuloDVGuia != "MODULO 11")
        return Calcula_Modulo10(numero);
    int soma = 0, peso = 2;
    for (qsizetype i = numero.size() - 1; i >= 0; --i) {
        const QChar c = numero[i];
        if (c < '0' || c > '9')
            continue;
        soma += (c.unicode() - '0') * peso;
        // Weights run from 2 to 9 from the right and then start again at 2.
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For "123": 6 + 6 + 4 = 16, remainder 5, digit 6. Remainders 0 and 1 would give 11 and 10,
    // which do not fit one digit and become 0.
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

int Calcula_DVGuia(qint64 numero)
{
    return Calcula_DVGuia(QString::number(numero));
}

void Calcula_DVGuia(const QString &numero, int &dv)
{
    dv = Calcula_DVGuia(numero);
}

QString Monta_ChaveGuia(const DadosFichaComp &g)
{
    if (!chaveValida(g))
        return {};
    QString t;
    t.reserve(14);
    poeChave(t, g);
    return t;
}

int Calcula_DVRequerimento(int numero, const QString &dataRef)
{
    // Number, month, year, as in the guide's key: 123 of "202405" is summed as "00123052024".
    return Calcula_DVGuia(zeros(numero, 5) + dataRef.right(2) + dataRef.left(4));
}

int Calcula_DVOS(int numero, int ano)
{
    // Here the year follows the number with no month: order 123 of 2024 is summed as "0001232024".
    return Calcula_DVGuia(zeros(numero, 6) + zeros(ano, 4));
}

bool SegmentoFebraban(const QString &segmento)
{
    return segmento.size() == 1 && segmento[0] >= u'1' && segmento[0] <= u'9' && segmento[0] != u'8' &&
           segmento[0] != u'6';
}

QString MotivoSegmentoFebraban(const QString &segmento)
{
    if (segmento.isEmpty() || SegmentoFebraban(segmento))
        return {};
    if (segmento[0] == u'6')
        return QString::fromUtf8("O segmento Febraban 6 identifica a empresa pelos oito primeiros dígitos do CNPJ "
                                 "(posições 16 a 23), onde este código de barras leva o cód. Febraban e o vencimento: "
                                 "use o segmento que a Febraban atribuiu com o cód. Febraban (1 a 5, 7 ou 9).");
    return QString::fromUtf8("O segmento Febraban ") + segmento +
           QString::fromUtf8(" não existe: os segmentos são de 1 a 7 e 9.");
}

std::optional<db::Rows> LeControleArrecadacao(db::Connection &c)
{
    db::Rows controle;
    Protecao p;
    // The result is replaced as a whole on each attempt, so a retry starts clean. A missing row is
    // a success with no rows, distinct from nullopt.
    if (!p([&] {
            controle = c.query("SELECT tipo_autarquia, ident_empresa FROM " +
                               c.tableName(estado().NomeBancodeDados_Contas, "Controle") + " WHERE cod_controle = 1");
        }))
        return std::nullopt;
    return controle;
}

DadosCodigoBarras Gera_CodigoBarrasArrecadacao(const DadosFichaComp &guia, db::Connection *conexao,
                                               const db::Rows *lido)
{
    // Declared outside the block because `lido` points into it until the end of the routine.
    std::optional<db::Rows> proprio;
    if (!lido) {
        proprio = LeControleArrecadacao(conexao ? *conexao : *estado().Conexao_Contas);
        if (!proprio)
            return {};
        lido = &*proprio;
    }
    const db::Rows &controle = *lido;

    DadosCodigoBarras d;
    if (controle.isEmpty()) {
        // A missing Controle row is told apart from a refused guide by this line of three blanks;
        // the code and the blocks stay empty.
        d.LinhaDigitavel = "   ";
        return d;
    }
    const QString autarquia = controle.front().text("tipo_autarquia").trimmed();
    const QString empresa = controle.front().text("ident_empresa").trimmed();
    const QDate venc = guia.DataVencimento;
    // A field out of its width would shift every later digit: no code at all.
    if (!SegmentoFebraban(autarquia) || empresa.size() != 4 || !soDigitos(empresa) ||
        !chaveValida(guia) || !venc.isValid())
        return {};

    // The 44 digits with the general check digit in the fourth place.
    QString completo;
    // The places are 4 + 11 for the value + 4 for the company + 8 for the due date + 2 zeros + 14
    // for the key + 1 = 44.
    completo.reserve(44);
    completo += u'8';
    completo += autarquia;
    completo += u'6';
    completo += u'0'; // the general check digit, below
    if (!poeValorArrecadacao(completo, guia.ValorGuia))
        return {};
    completo += empresa;
    if (venc.year() < 1000 || venc.year() > 9999) {
        completo += venc.toString("yyyyMMdd");
    } else {
        poeZeros(completo, venc.year(), 4);
        poeZeros(completo, venc.month(), 2);
        poeZeros(completo, venc.day(), 2);
    }
    completo += u"00";
    poeChave(completo, guia);
    completo += u'1';
    d.CodigoBarras = completo;
    // The placeholder in the fourth place is taken out before the sum, so the general digit is
    // computed over the other 43.
    d.CodigoBarras.remove(3, 1);
    completo[3] = QChar(u'0' + Calcula_Modulo10(d.CodigoBarras));
    const QStringView c(completo);
    // The blocks are cut only now because the first one contains the general check digit, which
    // its own check digit must cover.
    d.Bloco01 = bloco(c.mid(0, 11));
    d.Bloco02 = bloco(c.mid(11, 11));
    d.Bloco03 = bloco(c.mid(22, 11));
    d.Bloco04 = bloco(c.mid(33, 11));
    QString &linha = d.LinhaDigitavel;
    // Four blocks of 13 characters and three blanks make 55.
    linha.reserve(55);
    linha += d.Bloco01;
    linha += u' ';
    linha += d.Bloco02;
    linha += u' ';
    linha += d.Bloco03;
    linha += u' ';
    linha += d.Bloco04;
    return d;
}

} // namespace rq
