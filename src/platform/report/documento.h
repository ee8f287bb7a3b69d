#pragma once
// A rendered report: pages of positioned items in millimetres, painted on
// any device (preview, printer, PDF) and dumped as plain text for tests.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QPrinter;

namespace rpt {

struct Item {
    enum Tipo { Texto, Linha, Caixa, Imagem, Barras, Grafico };
    Tipo tipo = Texto;
    QRectF r;                  // on the page, mm; a line runs from topLeft to bottomRight
    QString texto;             // text, or the digits of a bar code
    QFont fonte;               // point size as printed
    int alinha = Qt::AlignLeft | Qt::AlignTop;
    bool quebra = false;
    bool borda = false;
    qreal espessura = 0.2;
    QColor cor = Qt::black;
    QColor fundo;
    QImage imagem;
    qreal fino = 0, razao = 3;
    // A bar chart: one bar per category, its value and the value as shown.
    QStringList rotulos, textos;
    QVector<qreal> valores;
};

struct Pagina {
    QVector<Item> itens;
};

class Documento {
public:
    QString titulo;
    QSizeF papel{210, 297};   // portrait, mm
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    QVector<Pagina> paginas;

    QSizeF tamanhoPagina() const;
    QPageLayout layout() const;

    // One line per row of items (same top), texts left to right joined by
    // " | "; bar codes as [barras DIGITS], pictures as [imagem WxH], charts
    // as [grafico LABEL=VALUE; ...].
    QString texto() const;

    // Paints one page on a device of that resolution (dots per inch).
    void pinta(QPainter &p, int pagina, qreal dpi) const;
    QImage imagem(int pagina, qreal dpi) const;
    // Throws Erro when the file cannot be written.
    void gravaPdf(const QString &arquivo) const;
    // Prints the pages the printer's range asks for (all, a page range, or
    // the current page `atual`); throws Erro when none of them exists.
    void imprime(QPrinter &impressora, int atual = -1) const;
    QVector<int> paginasEscolhidas(const QPrinter &impressora, int atual) const;
};

// The printer a workstation chose: a printer's name, or the PDF file when it
// chose printing to a file. Empty: the system's default printer.
struct Impressora {
    QString nome, arquivo;
    bool vazia() const { return nome.isEmpty() && arquivo.isEmpty(); }
};
// Points a printer at the choice. `exige`: throws Erro when the choice (or,
// without one, a default printer) is not there; otherwise leaves it alone.
void preparaImpressora(QPrinter &impressora, const Impressora &escolha, bool exige = true);
// The choice a print dialog left in a printer.
Impressora impressoraDe(const QPrinter &impressora);

// Height in mm that a wrapped text needs in a width.
qreal alturaTexto(const QString &texto, const QFont &fonte, qreal largura, int alinha);

} // namespace rpt
