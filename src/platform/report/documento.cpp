/*
 * Turns a report already laid out in millimetres into plain text, an image, a PDF file or printed
 * pages. Image, PDF and printer output each open a QPainter on their own device and pass it with
 * its resolution to one shared page painter, the place where millimetres become dots. Printing
 * works out the pages wanted before it starts a job. Text height is measured on a fixed reference
 * device, so the result doesn't depend on the destination.
 */
#include "platform/report/documento.h"
#include "platform/report/barras.h"
#include "platform/report/erro.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace rpt {

namespace {

constexpr qreal kMmPorPolegada = 25.4;

// The device layout and measurement share: 300 dots per inch.
const QImage &referencia()
{
    // Built on the first call and then shared. QImage keeps its resolution per metre, so 300 dpi
    // becomes 300 / 0.0254, rounded to 11811.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(300 / 0.0254));
        i.setDotsPerMeterY(qRound(300 / 0.0254));
        return i;
    }();
    return img;
}

QString linhaDoTexto(QString t)
{
    // The pair goes first: with the lone '\r' replaced before it, "a\r\nb" would hold two breaks
    // and give an empty piece between two slashes.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t.split('\n').join(" / ");
}

} // namespace

QSizeF Documento::tamanhoPagina() const
{
    // `papel` stays portrait whatever the orientation, so landscape swaps the sides here: 210 x
    // 297 becomes 297 x 210.
    return orientacao == QPageLayout::Landscape ? QSizeF(papel.height(), papel.width()) : papel;
}

QPageLayout Documento::layout() const
{
    // Takes the portrait size, since QPageLayout turns it by the orientation itself. Margins are
    // zero because items are placed from the paper's edge.
    return QPageLayout(QPageSize(papel, QPageSize::Millimeter), orientacao, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString Documento::texto() const
{
    QStringList out;
    for (int i = 0; i < paginas.size(); ++i) {
        out << QString::fromUtf8("=== Página %1/%2 ===").arg(i + 1).arg(paginas.size());
        // The map sorts by key, so rows come out top to bottom whatever order the items were added
        // in. The key is the top in tenths of a millimetre: 12.31 and 12.34 both give 123 and
        // share a row, 12.36 gives 124.
        QMap<qint64, QVector<const Item *>> linhas;
        for (const Item &it : paginas[i].itens) {
            if (it.tipo == Item::Linha || it.tipo == Item::Caixa)
                continue;
            if (it.tipo == Item::Texto && it.texto.trimmed().isEmpty())
                continue;
            linhas[qRound64(it.r.top() * 10)] << &it;
        }
        for (auto l = linhas.begin(); l != linhas.end(); ++l) {
            QVector<const Item *> itens = l.value();
            // Stable, so items with the same left edge keep the order they have on the page.
            std::stable_sort(itens.begin(), itens.end(), [](const Item *a, const Item *b) { return a->r.left() < b->r.left(); });
            QStringList partes;
            for (const Item *it : itens) {
                if (it->tipo == Item::Barras)
                    partes << "[barras " + it->texto + "]";
                else if (it->tipo == Item::Grafico) {
                    QStringList barras;
                    // `textos` is indexed directly here, so it needs an entry for each label; the
                    // painter reads both lists with value(), which gives an empty string past the
                    // end.
                    for (int b = 0; b < it->rotulos.size(); ++b)
                        barras << it->rotulos[b].trimmed() + "=" + it->textos[b];
                    partes << "[grafico " + barras.join("; ") + "]";
                } else if (it->tipo == Item::Imagem)
                    partes << QString("[imagem %1x%2]").arg(it->imagem.width()).arg(it->imagem.height());
                else
                    partes << linhaDoTexto(it->texto).trimmed();
            }
            out << partes.join(" | ");
        }
    }
    return out.join('\n') + '\n';
}

namespace {
// Bars from a zero base line, the value above each bar and its label below.
void pintaGrafico(QPainter &p, const Item &it, const QRectF &r)
{
    const int n = int(it.valores.size());
    if (n == 0)
        return;
    // Starting from zero keeps the base line at zero and leaves `maior` at 0 when no value is
    // positive, which the height below tests before dividing.
    qreal maior = 0;
    for (qreal v : it.valores)
        maior = qMax(maior, v);
    const QFontMetricsF fm(it.fonte, p.device());
    const qreal texto = fm.height();
    // Keeps one text line free above the tallest bar for its value and two below the base line for
    // a wrapped label.
    const QRectF area = r.adjusted(0, texto, 0, -2 * texto);
    const qreal passo = area.width() / n;
    p.setFont(it.fonte);
    p.setPen(it.cor);
    p.drawLine(area.bottomLeft(), area.bottomRight());
    for (int i = 0; i < n; ++i) {
        // Heights are a share of the largest value: with 50 and 200 in an area 40 high, the first
        // bar is 10 high. A negative value gets no height.
        const qreal h = maior > 0 ? qMax<qreal>(0, it.valores[i]) / maior * area.height() : 0;
        // The bar fills 70% of its step with 15% free on each side; the value's rectangle below
        // goes back by that 15% to centre on the whole step.
        const QRectF barra(area.left() + i * passo + passo * 0.15, area.bottom() - h, passo * 0.7, h);
        p.fillRect(barra, it.fundo.isValid() ? it.fundo : QColor(70, 110, 170));
        p.drawText(QRectF(barra.left() - passo * 0.15, barra.top() - texto, passo, texto),
                   Qt::AlignHCenter | Qt::AlignBottom, it.textos.value(i));
        p.drawText(QRectF(area.left() + i * passo, area.bottom(), passo, 2 * texto),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, it.rotulos.value(i).trimmed());
    }
}
} // namespace

void Documento::pinta(QPainter &p, int pagina, qreal dpi) const
{
    // A page out of range draws nothing, so an image of it stays white.
    if (pagina < 0 || pagina >= paginas.size())
        return;
    const qreal k = dpi / kMmPorPolegada;
    auto px = [k](const QRectF &r) { return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Item &it : paginas[pagina].itens) {
        const QRectF r = px(it.r);
        QPen caneta(it.cor);
        // Never thinner than one dot: 0.2 mm is about 0.76 dots at 96 dpi and is raised to 1, but
        // about 4.7 at 600 dpi.
        caneta.setWidthF(qMax<qreal>(1, it.espessura * k));
        switch (it.tipo) {
        case Item::Linha:
            p.setPen(caneta);
            p.drawLine(QPointF(it.r.left() * k, it.r.top() * k), QPointF(it.r.right() * k, it.r.bottom() * k));
            break;
        case Item::Caixa:
            if (it.fundo.isValid())
                p.fillRect(r, it.fundo);
            if (it.borda) {
                p.setPen(caneta);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        case Item::Texto:
            if (it.fundo.isValid())
                p.fillRect(r, it.fundo);
            if (it.borda) {
                p.setPen(caneta);
                p.drawRect(r);
            }
            p.setFont(it.fonte);
            p.setPen(it.cor);
            p.drawText(r, it.alinha | (it.quebra ? int(Qt::TextWordWrap) : 0), it.texto);
            break;
        case Item::Imagem:
            if (!it.imagem.isNull()) {
                QSizeF s = it.imagem.size();
                // Fits the picture inside the item without distortion, then centres it: 200 x 100
                // pixels in a 60 x 60 area become 60 x 30, moved down by 15.
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF alvo(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2,
                                  s.width(), s.height());
                p.drawImage(alvo, it.imagem);
            }
            break;
        case Item::Grafico:
            pintaGrafico(p, it, r);
            break;
        case Item::Barras: {
            const QVector<qreal> w = barrasI2de5(it.texto, it.razao);
            qreal total = 0;
            for (qreal x : w)
                total += x;
            // Text that isn't all digits gives no widths, so nothing is drawn.
            if (total <= 0)
                break;
            // A positive `fino` fixes the narrow width in mm; otherwise the symbol is stretched to
            // the item. Two digits at ratio 3 take 4 + 18 + 5 = 27 units, so a 54 mm item gets 2
            // mm per unit.
            const qreal fino = (it.fino > 0 ? it.fino : it.r.width() / total) * k;
            qreal x = r.left();
            for (int i = 0; i < w.size(); ++i) {
                // Even positions are bars, odd ones are spaces that only move `x` on.
                if (i % 2 == 0)
                    p.fillRect(QRectF(x, r.top(), w[i] * fino, r.height()), Qt::black);
                x += w[i] * fino;
            }
            break;
        }
        }
    }
    p.restore();
}

QImage Documento::imagem(int pagina, qreal dpi) const
{
    const QSizeF t = tamanhoPagina();
    // Rounded up so the last partial dot isn't cut: 210 mm at 96 dpi is 793.7 dots, giving 794.
    QImage img(qCeil(t.width() / kMmPorPolegada * dpi), qCeil(t.height() / kMmPorPolegada * dpi), QImage::Format_RGB32);
    // Fonts are sized in points through the device's resolution, so it must be set before the
    // painter starts or text wouldn't match the scaled boxes.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    pinta(p, pagina, dpi);
    return img;
}

void Documento::gravaPdf(const QString &arquivo) const
{
    QPdfWriter w(arquivo);
    w.setResolution(600);
    w.setTitle(titulo);
    w.setCreator("Requerimento");
    w.setPageLayout(layout());
    QPainter p;
    if (!p.begin(&w))
        throw Erro(QString::fromUtf8("Não foi possível gravar o arquivo %1.").arg(arquivo));
    for (int i = 0; i < paginas.size(); ++i) {
        // Starting the painter already opens the first page; a new one is asked for only between
        // pages, or the file would begin with a blank one.
        if (i > 0)
            w.newPage();
        pinta(p, i, w.resolution());
    }
    p.end();
    // Checked after end(), which completes the file, so a failure during writing is noticed too.
    if (!QFileInfo(arquivo).exists() || QFileInfo(arquivo).size() == 0)
        throw Erro(QString::fromUtf8("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

QVector<int> Documento::paginasEscolhidas(const QPrinter &impressora, int atual) const
{
    const int n = int(paginas.size());
    QVector<int> out;
    switch (impressora.printRange()) {
    case QPrinter::PageRange: {
        const QPageRanges faixas = impressora.pageRanges();
        // Printer ranges count from 1 and the result from 0: "2-3" gives 1 and 2. Pages beyond the
        // report drop out.
        for (int i = 0; i < n; ++i)
            if (faixas.contains(i + 1))
                out << i;
        break;
    }
    case QPrinter::CurrentPage:
        if (atual >= 0 && atual < n)
            out << atual;
        break;
    default:
        for (int i = 0; i < n; ++i)
            out << i;
        break;
    }
    return out;
}

void Documento::imprime(QPrinter &impressora, int atual) const
{
    const QVector<int> escolhidas = paginasEscolhidas(impressora, atual);
    // Tested before the painter begins, so a range that matches nothing starts no print job.
    if (escolhidas.isEmpty() && !paginas.isEmpty())
        throw Erro(QString::fromUtf8("Nenhuma página do relatório está no intervalo escolhido (o relatório tem %1).")
                       .arg(paginas.size()));
    // Puts the origin at the paper's corner instead of the printable area's, as item positions
    // expect.
    impressora.setFullPage(true);
    impressora.setPageLayout(layout());
    impressora.setDocName(titulo);
    QPainter p;
    if (!p.begin(&impressora))
        throw Erro(QString::fromUtf8("Não foi possível iniciar a impressão na impressora %1.").arg(impressora.printerName()));
    for (int i = 0; i < escolhidas.size(); ++i) {
        if (i > 0)
            impressora.newPage();
        pinta(p, escolhidas[i], impressora.resolution());
    }
    p.end();
}

void preparaImpressora(QPrinter &impressora, const Impressora &escolha, bool exige)
{
    // A file wins over a name when both are filled.
    if (!escolha.arquivo.isEmpty()) {
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(escolha.arquivo);
        return;
    }
    const QString nome = escolha.nome.isEmpty() ? QPrinterInfo::defaultPrinterName() : escolha.nome;
    if (!nome.isEmpty() && QPrinterInfo::availablePrinterNames().contains(nome)) {
        impressora.setOutputFormat(QPrinter::NativeFormat);
        impressora.setPrinterName(nome);
        return;
    }
    if (!exige)
        return;
    if (escolha.nome.isEmpty())
        throw Erro(QString::fromUtf8("Nenhuma impressora está disponível para imprimir o relatório."));
    throw Erro(QString::fromUtf8("A impressora %1 não está disponível. Escolha outra em Configurar impressora.").arg(escolha.nome));
}

Impressora impressoraDe(const QPrinter &impressora)
{
    // Fills only the field that fits the output format, so the result can be given back to
    // preparaImpressora.
    if (impressora.outputFormat() == QPrinter::PdfFormat)
        return {QString(), impressora.outputFileName()};
    return {impressora.printerName(), QString()};
}

qreal alturaTexto(const QString &texto, const QFont &fonte, qreal largura, int alinha)
{
    const qreal dpi = 300;
    const qreal k = dpi / kMmPorPolegada;
    QFontMetricsF fm(fonte, &referencia());
    // Measures in dots and converts back to mm. The rectangle is made a million dots high so that
    // the width alone limits the text.
    const QRectF b = fm.boundingRect(QRectF(0, 0, largura * k, 1e6), alinha | Qt::TextWordWrap, texto);
    return b.height() / k;
}

} // namespace rpt
