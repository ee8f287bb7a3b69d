#include "common/camposfixos.h"

namespace rq::fixo {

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
