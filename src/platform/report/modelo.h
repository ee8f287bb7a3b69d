#pragma once
// A report template of ours, read from reports/<name>.xml (the name of the
// template file the printing window gives, without folder and extension).
// Units are millimetres. The format is described in reports/FORMAT.md.

#include "platform/report/formula.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace rpt {

// Unset members are inherited from the band, then from the report.
struct Fonte {
    QString familia;
    qreal tamanho = 0;
    int negrito = -1, italico = -1, sublinhado = -1;
    Fonte sobre(const Fonte &base) const;
};

struct ItemModelo {
    enum Tipo { Texto, Campo, Linha, Caixa, Imagem, Barras, Sub, Grafico };
    Tipo tipo = Texto;
    QRectF r;                  // x, y, largura, altura within the band
    QPointF p1, p2;            // lines
    QString texto;             // fixed text
    NoPtr expr;                // field, picture or bar code value; a chart's category
    NoPtr valor;               // a chart's value, summed per category
    int maiores = 0;           // a chart keeps its highest bars only (0: all)
    QString formato;
    Fonte fonte;
    Qt::Alignment alinha = Qt::AlignLeft | Qt::AlignTop;
    bool cresce = false;       // grows downward to hold all its text (or sub-report)
    bool quebra = false;       // wraps its text
    bool borda = false;
    NoPtr se;                  // shown only when true
    qreal espessura = 0.2;
    QColor cor = Qt::black;
    QColor fundo;              // invalid: none
    QString arquivo;           // picture file, next to the template
    qreal fino = 0;            // bar code: narrow bar in mm (0: fit the width)
    qreal razao = 3;           // bar code: wide to narrow
    QString sub, subModelo;    // sub-report name and its template
    int linha = 0;             // line in the template, for messages
};

struct Faixa {
    bool existe = false;
    qreal altura = 0;
    QVector<ItemModelo> itens;
    NoPtr se;
    bool quebraAntes = false, quebraDepois = false;
    Fonte fonte;
};

struct Grupo {
    NoPtr por;
    QString porTexto;
    Faixa cabecalho, rodape;
};

struct TabelaModelo {
    QString alias;   // the name formulas use: {alias.column}
    QString tabela;  // table read when the window names no data file
    QString banco;   // "CONTAS" or "REQUERIM": whose connection reads it by default
    NoPtr liga;      // join condition with an earlier table
    bool interna = false;
    bool conduz = false; // its rows drive the report, though tables come before it
};

struct FormulaModelo {
    QString nome;
    NoPtr expr;
};

struct Modelo {
    QString nome, arquivo, pasta;
    QSizeF papel{210, 297};   // portrait
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    QMarginsF margens{10, 10, 10, 10};
    Fonte fonte;
    QVector<TabelaModelo> tabelas;
    QVector<FormulaModelo> formulas;
    QString selecao;
    QStringList ordem;
    Faixa cabecalhoRelatorio, cabecalhoPagina, detalhe, rodapeRelatorio, rodapePagina;
    QVector<Grupo> grupos;

    QSizeF tamanhoPagina() const;
    const TabelaModelo *tabela(const QString &alias) const;
    int indiceTabela(const QString &alias) const;
    // Every sub-report item, in band order.
    QVector<const ItemModelo *> subs() const;
};

// Folders searched for templates, in order.
QStringList pastasModelos();
// The template file for a name or path ("\\listagem.rpt", "Cabec", ...);
// throws Erro when none exists.
QString localizaModelo(const QString &nomeOuCaminho);
Modelo carregaModelo(const QString &nomeOuCaminho);
Modelo leModelo(const QString &arquivo);

} // namespace rpt
