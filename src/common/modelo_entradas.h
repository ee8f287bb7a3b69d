#pragma once
// The entries of a long box (the streets) in one flat array, each its text
// and its code: a standard item per street costs its own handful of
// allocations, and across a register of tens of thousands a box's filling
// grew faster than the register itself (the heap it spread over fell out of
// the caches). One model can serve several boxes of a window.

#include <QAbstractListModel>
#include <QString>
#include <QVector>

namespace rq {

// A box entry: what it shows and the code it carries (Qt::UserRole).
struct EntradaLista {
    QString texto;
    qint64 codigo = 0;
};

class ModeloEntradas : public QAbstractListModel {
public:
    explicit ModeloEntradas(QObject *pai, QVector<EntradaLista> entradas = {});

    // Every entry at once: one reset, not a signal per entry to each box
    // and its completer.
    void defineEntradas(QVector<EntradaLista> entradas);
    void clear() { defineEntradas({}); }
    // One entry at the end (a street read apart from the list).
    void acrescenta(const EntradaLista &e);
    // The first row carrying `codigo`, -1 when none.
    int linhaDoCodigo(qint64 codigo) const;

    int rowCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &i, int papel) const override;
    // The box's own addItem writes an entry's text and code here.
    bool setData(const QModelIndex &i, const QVariant &valor, int papel) override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;
    bool insertRows(int linha, int n, const QModelIndex &pai = {}) override;
    bool removeRows(int linha, int n, const QModelIndex &pai = {}) override;

private:
    QVector<EntradaLista> entradas_;
};

} // namespace rq
