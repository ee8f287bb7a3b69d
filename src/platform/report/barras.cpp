#include "platform/report/barras.h"

namespace rpt {

QVector<qreal> barrasI2de5(const QString &digitos, qreal razao)
{
    // N narrow, W wide, for 0 to 9.
    static const char *padrao[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                     "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    QString d = digitos.trimmed();
    if (d.isEmpty())
        return {};
    for (QChar c : d)
        if (c < '0' || c > '9')
            return {};
    if (d.size() % 2)
        d.prepend('0');
    QVector<qreal> w = {1, 1, 1, 1}; // start: bar, space, bar, space
    for (int i = 0; i < d.size(); i += 2) {
        const char *barra = padrao[d[i].unicode() - '0'];
        const char *espaco = padrao[d[i + 1].unicode() - '0'];
        for (int k = 0; k < 5; ++k) {
            w << (barra[k] == 'W' ? razao : 1);
            w << (espaco[k] == 'W' ? razao : 1);
        }
    }
    w << razao << 1 << 1; // stop: wide bar, space, bar
    return w;
}

} // namespace rpt
