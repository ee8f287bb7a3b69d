/*
 * Serves a flat array of text and code pairs to Qt views and boxes through the list-model
 * interface. Readers go through rowCount and data; changes come either in bulk through
 * defineEntradas or row by row through acrescenta, insertRows, setData and removeRows. Each change
 * to the number of rows sits between its begin and end call, which attached views need to keep
 * their indexes right.
 */
#include "common/modelo_entradas.h"

namespace rq {

ModeloEntradas::ModeloEntradas(QObject *pai, QVector<EntradaLista> entradas)
    : QAbstractListModel(pai), entradas_(std::move(entradas))
{
}

void ModeloEntradas::defineEntradas(QVector<EntradaLista> entradas)
{
    beginResetModel();
    entradas_ = std::move(entradas);
    endResetModel();
}

void ModeloEntradas::acrescenta(const EntradaLista &e)
{
    const int n = int(entradas_.size());
    beginInsertRows({}, n, n);
    entradas_.push_back(e);
    endInsertRows();
}

int ModeloEntradas::linhaDoCodigo(qint64 codigo) const
{
    // A linear scan from the top, so with duplicate codes the lowest row wins.
    for (int i = 0; i < entradas_.size(); ++i)
        if (entradas_.at(i).codigo == codigo)
            return i;
    return -1;
}

int ModeloEntradas::rowCount(const QModelIndex &pai) const
{
    // The list is flat: a valid parent is an entry, and entries have no children.
    return pai.isValid() ? 0 : int(entradas_.size());
}

QVariant ModeloEntradas::data(const QModelIndex &i, int papel) const
{
    if (!i.isValid() || i.row() >= entradas_.size())
        return {};
    const EntradaLista &e = entradas_.at(i.row());
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        return e.texto;
    if (papel == Qt::UserRole)
        return e.codigo;
    return {};
}

bool ModeloEntradas::setData(const QModelIndex &i, const QVariant &valor, int papel)
{
    if (!i.isValid() || i.row() >= entradas_.size())
        return false;
    // A box's addItem first has insertRows make a blank entry, then fills it here, the text and
    // the code arriving under different roles.
    EntradaLista &e = entradas_[i.row()];
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        e.texto = valor.toString();
    else if (papel == Qt::UserRole)
        e.codigo = valor.toLongLong();
    else
        return false;
    emit dataChanged(i, i, {papel});
    return true;
}

Qt::ItemFlags ModeloEntradas::flags(const QModelIndex &i) const
{
    return i.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool ModeloEntradas::insertRows(int linha, int n, const QModelIndex &pai)
{
    if (pai.isValid() || linha < 0 || linha > entradas_.size() || n < 1)
        return false;
    // The last row is inclusive: 3 rows inserted at row 2 are announced as 2 to 4.
    beginInsertRows(pai, linha, linha + n - 1);
    entradas_.insert(linha, n, EntradaLista{});
    endInsertRows();
    return true;
}

bool ModeloEntradas::removeRows(int linha, int n, const QModelIndex &pai)
{
    if (pai.isValid() || linha < 0 || n < 1 || linha + n > entradas_.size())
        return false;
    beginRemoveRows(pai, linha, linha + n - 1);
    entradas_.remove(linha, n);
    endRemoveRows();
    return true;
}

} // namespace rq
