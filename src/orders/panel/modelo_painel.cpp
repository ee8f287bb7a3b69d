/*
 * Backs a panel grid with a vector of data rows shown below two fixed rows, the heading (0) and
 * the filter texts (1). Vector entry n is therefore model row n + kPrimeiraLinha, and the methods
 * that take a row number subtract that offset themselves. The vector keeps at least one row:
 * clearing and removing leave an empty one, which the next append fills instead of adding below
 * it. Colours, icons and alignment are not stored but worked out in data() from the row's state,
 * its address and the window's settings, so a change made straight to a row needs avisaLinha to
 * show.
 */
#include "orders/panel/modelo_painel.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace rq::painel {

namespace {

// The address in column 6 alone decides whether a row counts as empty: a row with other texts but
// no address gets no state colour or icons, is skipped by copiaDe and, as the only row, is
// overwritten by acrescenta.
bool linhaVazia(const LinhaPainel &l) { return l.celulas[6].isEmpty(); }

int alinhamentoColuna(int coluna)
{
    if (coluna == 6 || coluna == 7)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (coluna >= 13 && coluna <= 16)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

} // namespace

// Red sits in the lowest byte, the reverse of the usual 0xRRGGBB: 0x00FF8000 gives red 0, green
// 128, blue 255.
QColor CorVB(qint64 numero) { return QColor(int(numero & 0xFF), int((numero >> 8) & 0xFF), int((numero >> 16) & 0xFF)); }

ModeloPainel::ModeloPainel(QObject *pai) : QAbstractTableModel(pai) { limpa(); }

int ModeloPainel::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : kPrimeiraLinha + int(linhas_.size());
}

int ModeloPainel::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : kColunas; }

QVariant ModeloPainel::data(const QModelIndex &i, int papel) const
{
    if (!i.isValid())
        return {};
    const int r = i.row(), c = i.column();
    if (r < kPrimeiraLinha) {
        if (papel == Qt::DisplayRole || papel == Qt::EditRole)
            return r == 0 ? cabecalhos.value(c) : filtro_.value(c);
        return {};
    }
    const LinhaPainel &l = linhas_[r - kPrimeiraLinha];
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return l.celulas[c];
    case Qt::TextAlignmentRole:
        return alinhamentoColuna(c);
    case Qt::BackgroundRole:
        // The state is the index into the legend, so the legend's order must follow EstadoLinha;
        // the mark and icon columns 0 to 4 keep the default background.
        if (c >= 5 && !linhaVazia(l) && legenda)
            return CorVB((*legenda)[int(l.estado)]);
        return {};
    case Qt::ForegroundRole:
        if (c >= 5 && !linhaVazia(l) && (l.estado == EstadoLinha::Agendada || l.estado == EstadoLinha::Prorrogada))
            return QColor(Qt::white);
        return {};
    case Qt::FontRole:
        if (c == 0 && !l.celulas[0].isEmpty()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::DecorationRole: {
        if (!imagens || linhaVazia(l) || c < 1 || c > 4 || (c == 4 && !usaMapa))
            return {};
        const int imagem = c == 1 ? (l.retornoColetor ? 2 : 6) : c == 2 ? 8 : c == 3 ? 10 : 9;
        return imagens->value(imagem);
    }
    default:
        return {};
    }
}

QVariant ModeloPainel::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (o == Qt::Horizontal && papel == Qt::DisplayRole)
        return cabecalhos.value(secao);
    return QAbstractTableModel::headerData(secao, o, papel);
}

bool ModeloPainel::setData(const QModelIndex &i, const QVariant &valor, int papel)
{
    // Row 1 is the only one flags() opens to the view's editor, but a program call may also write
    // data rows here.
    if (!i.isValid() || papel != Qt::EditRole || i.row() == 0)
        return false;
    defineCelula(i.row(), i.column(), valor.toString());
    return true;
}

Qt::ItemFlags ModeloPainel::flags(const QModelIndex &i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    if (i.isValid() && i.row() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

void ModeloPainel::limpa()
{
    beginResetModel();
    linhas_ = {LinhaPainel{}};
    filtro_ = QStringList(kColunas, QString());
    endResetModel();
}

void ModeloPainel::limpaLinhas()
{
    beginResetModel();
    linhas_ = {LinhaPainel{}};
    endResetModel();
}

void ModeloPainel::removeLinha(int linha)
{
    const int i = linha - kPrimeiraLinha;
    if (i < 0 || i >= linhas_.size())
        return;
    // The last row is blanked in place, since removing it would leave the grid without the empty
    // row that acrescenta fills.
    if (linhas_.size() == 1) {
        linhas_[0] = LinhaPainel{};
        emit dataChanged(index(linha, 0), index(linha, kColunas - 1));
        return;
    }
    beginRemoveRows({}, linha, linha);
    linhas_.removeAt(i);
    endRemoveRows();
}

QString ModeloPainel::celula(int linha, int coluna) const
{
    if (linha == 0)
        return cabecalhos.value(coluna);
    if (linha == 1)
        return filtro_.value(coluna);
    if (linha - kPrimeiraLinha >= linhas_.size() || coluna < 0 || coluna >= kColunas)
        return {};
    return linhas_[linha - kPrimeiraLinha].celulas[coluna];
}

void ModeloPainel::defineCelula(int linha, int coluna, const QString &texto)
{
    if (coluna < 0 || coluna >= kColunas || linha < 1 || linha >= rowCount())
        return;
    if (linha == 1)
        filtro_[coluna] = texto;
    else
        linhas_[linha - kPrimeiraLinha].celulas[coluna] = texto;
    emit dataChanged(index(linha, coluna), index(linha, coluna));
}

void ModeloPainel::acrescenta(QVector<LinhaPainel> novas)
{
    if (novas.isEmpty())
        return;
    int inicio = 0;
    // Checked for the sole row only: a row without an address at the end of a longer list stays
    // where it is.
    if (!linhas_.isEmpty() && linhaVazia(linhas_.back()) && linhas_.size() == 1) {
        linhas_[0] = std::move(novas[0]);
        emit dataChanged(index(kPrimeiraLinha, 0), index(kPrimeiraLinha, kColunas - 1));
        inicio = 1;
    }
    if (inicio >= novas.size())
        return;
    const int primeira = rowCount();
    // The range is inclusive: three new rows below one filled row give 3 to 5, and with the empty
    // row reused only 3 to 4.
    beginInsertRows({}, primeira, primeira + int(novas.size()) - inicio - 1);
    linhas_.reserve(linhas_.size() + novas.size() - inicio);
    for (int i = inicio; i < novas.size(); ++i)
        linhas_.push_back(std::move(novas[i]));
    endInsertRows();
}

void ModeloPainel::ordena(int coluna)
{
    emit layoutAboutToBeChanged();
    OrdenaLinhas(linhas_, coluna);
    emit layoutChanged();
}

void ModeloPainel::copiaDe(const ModeloPainel &origem)
{
    beginResetModel();
    cabecalhos = origem.cabecalhos;
    // Sized to the source but to at least one row, the minimum the other methods keep.
    linhas_.resize(std::max<qsizetype>(origem.linhas_.size(), 1));
    for (int i = 0; i < origem.linhas_.size(); ++i) {
        const LinhaPainel &o = origem.linhas_[i];
        if (linhaVazia(o))
            continue;
        // The icons and the text from column 5 on; the mark stays the target's.
        LinhaPainel &l = linhas_[i];
        for (int c = 5; c < kColunas; ++c)
            l.celulas[c] = o.celulas[c];
        l.estado = o.estado;
        l.retornoColetor = false;
    }
    endResetModel();
}

void ModeloPainel::avisaLinha(int linha) { emit dataChanged(index(linha, 0), index(linha, kColunas - 1)); }

} // namespace rq::painel
