#include "common/camposfixos.h"

#include <limits>

namespace rq::fixo {

QString Pedaco(const QString &texto, int inicio, int tamanho)
{
    if (inicio < 1 || tamanho <= 0 || inicio > texto.size())
        return {};
    return texto.mid(inicio - 1, tamanho);
}

qint64 ValorNumerico(const QString &texto)
{
    qint64 v = 0;
    for (QChar c : texto) {
        if (c == ' ' || c == '\t')
            continue;
        if (!c.isDigit() || c.unicode() > 127)
            break;
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

bool Numerico(const QString &texto)
{
    return soDigitos(texto.trimmed());
}

QString Ajusta(const QString &texto, int largura)
{
    return texto.leftJustified(largura, ' ', true);
}

QString AlinhaDireita(const QString &texto, int largura)
{
    return texto.rightJustified(largura, ' ', true);
}

QString Formata_Campo(const QString &texto, QChar preenche, int largura, bool direita)
{
    if (largura <= 0)
        return {};
    const QString t = texto.trimmed();
    if (t.size() >= largura)
        return texto.left(largura);
    return direita ? t.rightJustified(largura, preenche) : t.leftJustified(largura, preenche);
}

int comprimento(const Layout &layout)
{
    int fim = 0;
    for (const Campo &c : layout)
        fim = std::max(fim, c.posicao - 1 + c.largura);
    return fim;
}

QString escreve(const Layout &layout, const QStringList &valores)
{
    QString out(comprimento(layout), ' ');
    for (int i = 0; i < layout.size(); ++i) {
        const Campo &c = layout[i];
        const QString v = i < valores.size() ? valores[i] : QString();
        // A number wider than its field keeps its lowest digits, as a
        // counter wraps; a text keeps its start.
        const QString campo = c.tipo == Tipo::Numero ? v.trimmed().rightJustified(c.largura, '0').right(c.largura)
                                                     : v.leftJustified(c.largura, ' ', true);
        out.replace(c.posicao - 1, c.largura, campo);
    }
    return out;
}

QStringList le(const Layout &layout, const QString &registro)
{
    QStringList out;
    for (const Campo &c : layout)
        out << registro.mid(c.posicao - 1, c.largura).leftJustified(c.largura, ' ');
    return out;
}

} // namespace rq::fixo
