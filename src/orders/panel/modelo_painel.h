#pragma once
// The rows of a panel grid (GradeMonitOS and its snapshot): row 0 the
// heading, row 1 the filter row, data from row 2, as the panel's routines
// count them. Each data row keeps its state; its colour follows from the
// legend the window configured.

#include "orders/panel/carga_painel.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QVector>

namespace rq::painel {

class ModeloPainel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloPainel(QObject *pai = nullptr);

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    bool setData(const QModelIndex &i, const QVariant &valor, int papel) override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;

    // What the cells show: headings, legend colours, icons (by image
    // number of the window's image list) and whether the map column shows.
    QStringList cabecalhos = QStringList(kColunas, QString());
    const Legenda *legenda = nullptr;
    const QVector<QIcon> *imagens = nullptr;
    bool usaMapa = false;

    // The heading, the filter row and one empty data row (montaGrid).
    void limpa();
    // Only the data rows: one empty row stays, the filter row is kept.
    void limpaLinhas();
    QString celula(int linha, int coluna) const;
    void defineCelula(int linha, int coluna, const QString &texto);
    // Data row `linha` (2 or more).
    const LinhaPainel &linhaDados(int linha) const { return linhas_[linha - kPrimeiraLinha]; }
    LinhaPainel &linhaDados(int linha) { return linhas_[linha - kPrimeiraLinha]; }
    int linhasDados() const { return int(linhas_.size()); }
    // Appends rows below those shown; the first reuses an empty row 2.
    void acrescenta(QVector<LinhaPainel> novas);
    // Sorts the data rows by one column's text (the heading and the filter
    // row stay).
    void ordena(int coluna);
    // ClonaGrid: takes the source's row count; writes each source row whose
    // address is filled (icons reset, the returned mark dropped), and leaves
    // the other rows as they were.
    void copiaDe(const ModeloPainel &origem);
    // Takes data row `linha` out; the last one leaves the empty row.
    void removeLinha(int linha);
    // Rows changed by hand (marks, texts).
    void avisaLinha(int linha);

private:
    QVector<LinhaPainel> linhas_;
    QStringList filtro_ = QStringList(kColunas, QString());
};

// The colour of an old colour number (&H00BBGGRR).
QColor CorVB(qint64 numero);

} // namespace rq::painel
