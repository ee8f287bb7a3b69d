#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "platform/db/banco.h"
#include "common/estado/estado.h"

namespace rq {

namespace {

// Reais (9 digits) and centavos (2) of a collection code; empty when the
// value does not fit.
QString valorArrecadacao(db::Dinheiro valor)
{
    const qint64 centavos = valor.arredondado(2).decimos4() / 100;
    if (centavos < 0 || centavos > 99999999999LL)
        return {};
    return zeros(centavos, 11);
}

// True when every guide field fits its width in the codes.
bool chaveValida(const DadosFichaComp &g)
{
    return g.Tipo >= 0 && g.Tipo <= 9 && g.Indice >= 0 && g.Indice <= 99 && g.Num_guia >= 0 && g.Num_guia <= 99999 &&
           g.Data_ref.size() == 6 && soDigitos(g.Data_ref);
}

QString bloco(const QString &onze)
{
    return onze + "-" + QString::number(Calcula_Modulo10(onze));
}

} // namespace

DadosFichaComp Limpa_DadosFichaComp()
{
    DadosFichaComp d;
    d.DataEmissao = QDate::currentDate();
    d.DataVencimento = QDate::currentDate();
    return d;
}

int Calcula_Modulo10(const QString &digitos)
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
    const int r = soma % 10;
    return r == 0 ? 0 : 10 - r;
}

int Calcula_DVGuia(const QString &numero)
{
    QString d;
    for (QChar c : numero)
        if (c >= '0' && c <= '9')
            d += c;
    d = d.rightJustified(20, '0');
    if (estado().ModuloDVGuia != "MODULO 11")
        return Calcula_Modulo10(d);
    int soma = 0, peso = 2;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += (d[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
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
    return QString::number(g.Tipo) + zeros(g.Indice, 2) + zeros(g.Num_guia, 5) + g.Data_ref.right(2) + g.Data_ref.left(4);
}

int Calcula_DVRequerimento(int numero, const QString &dataRef)
{
    return Calcula_DVGuia(zeros(numero, 5) + dataRef.right(2) + dataRef.left(4));
}

int Calcula_DVOS(int numero, int ano)
{
    return Calcula_DVGuia(zeros(numero, 6) + zeros(ano, 4));
}

std::optional<db::Rows> LeControleArrecadacao(db::Connection &c)
{
    db::Rows controle;
    Protecao p;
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
        d.LinhaDigitavel = "   ";
        return d;
    }
    const QString autarquia = controle.front().text("tipo_autarquia").trimmed();
    const QString empresa = controle.front().text("ident_empresa").trimmed();
    const QString valor = valorArrecadacao(guia.ValorGuia);
    const QString chave = Monta_ChaveGuia(guia);
    // A field out of its width would shift every later digit: no code at all.
    if (autarquia.size() != 1 || !soDigitos(autarquia) || empresa.size() != 4 || !soDigitos(empresa) || valor.isEmpty() ||
        chave.isEmpty() || !guia.DataVencimento.isValid())
        return {};

    d.CodigoBarras = "8" + autarquia + "6" + valor + empresa + guia.DataVencimento.toString("yyyyMMdd") + "00" + chave + "1";
    const QString completo = d.CodigoBarras.left(3) + QString::number(Calcula_Modulo10(d.CodigoBarras)) + d.CodigoBarras.mid(3);
    d.Bloco01 = bloco(completo.mid(0, 11));
    d.Bloco02 = bloco(completo.mid(11, 11));
    d.Bloco03 = bloco(completo.mid(22, 11));
    d.Bloco04 = bloco(completo.mid(33, 11));
    d.LinhaDigitavel = d.Bloco01 + " " + d.Bloco02 + " " + d.Bloco03 + " " + d.Bloco04;
    return d;
}

} // namespace rq
