#include "common/limites.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>
#include <stdexcept>

namespace rq {

namespace {

constexpr char kCampo[] = "rqCampo";
constexpr char kLimite[] = "rqLimiteNumero"; // the box's number limit, as minimo;maximo;decimais

qint64 maximoDeDigitos(int digitos)
{
    qint64 m = 0;
    for (int i = 0; i < digitos && i < 18; ++i)
        m = m * 10 + 9;
    return m;
}

int digitosDe(qint64 n) { return int(QString::number(n).size()); }

} // namespace

LimiteColuna limiteDoTipo(const schema::Tipo &tipo)
{
    using schema::Kind;
    LimiteColuna l;
    const auto inteiro = [&l](qint64 minimo, qint64 maximo) {
        l.numero = true;
        l.minimo = minimo;
        l.maximo = maximo;
        l.largura = digitosDe(maximo);
    };
    switch (tipo.kind) {
    case Kind::TinyInt: inteiro(0, 255); break;
    case Kind::SmallInt: inteiro(-32768, 32767); break;
    case Kind::Int:
    case Kind::Identity: inteiro(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()); break;
    case Kind::BigInt: inteiro(-maximoDeDigitos(18), maximoDeDigitos(18)); break;
    case Kind::Bit: inteiro(0, 1); break;
    case Kind::Numeric: {
        const int inteiros = qMax(1, tipo.tamanho - tipo.escala);
        inteiro(-maximoDeDigitos(inteiros), maximoDeDigitos(inteiros));
        l.decimais = tipo.escala;
        l.largura = inteiros + (tipo.escala > 0 ? 1 + tipo.escala : 0);
        break;
    }
    case Kind::Char:
    case Kind::VarChar: l.largura = tipo.tamanho > 0 ? tipo.tamanho : 0; break;
    default: break; // text, float, dates, binary: no length of their own
    }
    return l;
}

LimiteColuna limiteDaColuna(schema::Banco banco, const QString &tabela, const QString &coluna)
{
    const schema::Tabela *t = schema::registro().busca(banco, tabela);
    const schema::Coluna *c = t ? t->coluna(coluna) : nullptr;
    if (!c)
        throw std::logic_error(QString("no column %1.%2 in the schema").arg(tabela, coluna).toStdString());
    return limiteDoTipo(c->tipo);
}

void limitaPelaColuna(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    if (!l.numero) {
        // A column without a length (text) still gets one: the widest a
        // clerk's box hands over.
        caixa->setMaxLength(l.largura > 0 ? l.largura : 32000);
        return;
    }
    const int inteiros = digitosDe(l.maximo);
    const QString padrao = l.decimais > 0 ? QString("\\d{0,%1}([.,]\\d{0,%2})?").arg(inteiros).arg(l.decimais)
                                          : QString("\\d{0,%1}").arg(inteiros);
    caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), caixa));
    caixa->setMaxLength(l.largura);
    caixa->setProperty(kLimite, QString("%1;%2").arg(l.maximo).arg(l.decimais));
}

void limitaPelaColuna(QComboBox *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    if (QLineEdit *e = caixa->lineEdit())
        limitaPelaColuna(e, banco, tabela, coluna, campo);
}

void limitaTextoLivre(QLineEdit *caixa, int largura, const QString &campo)
{
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    caixa->setMaxLength(largura);
}

QString campoDaCaixa(const QLineEdit *caixa)
{
    QString nome = caixa->property(kCampo).toString();
    if (nome.isEmpty()) {
        const QWidget *janela = caixa->window();
        for (const QLabel *l : janela->findChildren<QLabel *>())
            if (l->buddy() == caixa) {
                nome = l->text();
                break;
            }
    }
    nome.remove('&');
    nome = nome.trimmed();
    if (nome.endsWith(':'))
        nome.chop(1);
    return nome.isEmpty() ? caixa->objectName() : nome.trimmed();
}

QString recusaDaCaixa(const QLineEdit *caixa)
{
    const QString texto = caixa->text().trimmed();
    const QString campo = campoDaCaixa(caixa);
    // setText() passes by the validator and the length: a value loaded or
    // pasted by code is checked here as well.
    if (caixa->text().size() > caixa->maxLength())
        return QString::fromUtf8("O campo %1 aceita até %2 caracteres. Verifique...!").arg(campo).arg(caixa->maxLength());
    const QString limite = caixa->property(kLimite).toString();
    if (limite.isEmpty() || texto.isEmpty())
        return {};
    const QStringList partes = limite.split(';');
    const qint64 maximo = partes.value(0).toLongLong();
    const int decimais = partes.value(1).toInt();
    const QRegularExpression numero(decimais > 0 ? QString("^(\\d+)([.,](\\d{0,%1}))?$").arg(decimais)
                                                 : QString("^(\\d+)$"));
    const QRegularExpressionMatch m = numero.match(texto);
    bool ok = m.hasMatch();
    const qint64 inteiro = ok ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok || inteiro > maximo)
        return QString::fromUtf8("O campo %1 aceita somente números de 0 a %2. Verifique...!").arg(campo).arg(maximo);
    return {};
}

} // namespace rq
