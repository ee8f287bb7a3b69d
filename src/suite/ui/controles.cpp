/*
 * Fills combo boxes and a grid from text lists or query rows, looks up open windows, list elements
 * and row fields, and writes rows to a text file. The combo fillers store item data as 64-bit
 * integers and hand the preselection to Seleciona_ItemCombo, where the type of the value decides
 * whether item texts or item data are compared. The grid and the export turn cells into text
 * through the same regional formatting. No state is kept between calls.
 */
#include "suite/ui/controles.h"

#include "common/caixa.h"
#include "suite/texto/arquivos.h"
#include "suite/texto/textos.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableWidget>

namespace suite {

namespace {

qlonglong dadoNumerico(const QVariant &v)
{
    // NULL, blank and non-integer text ("12,5", "abc") end as 0, so afterwards they can't be told
    // apart from a real 0.
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

bool ehNumero(const QVariant &v)
{
    // Types outside this list, such as dates and booleans, are not numbers here, so
    // Seleciona_ItemCombo ignores them and the selection stays.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QStringList divide(const QString &texto, const QString &separador)
{
    // Empty parts are kept so that texts and data still pair by position: "a||c" gives three
    // entries. Splitting on an empty separator would cut between characters, so the whole text is
    // then taken as one entry.
    return separador.isEmpty() ? QStringList{texto} : texto.split(separador, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

bool Existe_NoArray(const QVariantList &lista, const QVariant &valor)
{
    // Comparing as text lets the number 5 match "5". The comparison is case-sensitive, and a NULL
    // value equals an empty string.
    const QString alvo = valor.toString();
    return std::any_of(lista.begin(), lista.end(), [&](const QVariant &v) { return v.toString() == alvo; });
}

void Enche_ComboTexto(QComboBox &combo, const QString &textos, const QString &dados, const QVariant &selecionado,
                      const QString &separador)
{
    subCombobox_EncheArray(combo, divide(textos, separador), divide(dados, separador), selecionado);
}

void subCombobox_EncheArray(QComboBox &combo, const QStringList &textos, const QStringList &dados,
                            const QVariant &selecionado)
{
    // Tested before the clear, so a mismatch keeps the old items; it also guarantees that
    // dados.at(i) below stays in range.
    if (textos.size() != dados.size()) {
        caixa::MsgBox(QString::fromUtf8("Os Arrays não possuem o mesmo tamanho na função subCombobox_EncheArray"), 16);
        return;
    }
    combo.clear();
    for (qsizetype i = 0; i < textos.size(); ++i)
        combo.addItem(textos.at(i), dadoNumerico(dados.at(i)));
    // An empty or NULL selection is skipped; otherwise it would select the first item whose text
    // is blank.
    if (!selecionado.toString().isEmpty())
        Seleciona_ItemCombo(combo, selecionado);
}

void Seleciona_ItemCombo(QComboBox &combo, const QVariant &valor)
{
    // A text value is compared with item texts only, even when it holds digits: "12" will not find
    // the item whose data is 12. To select by data the caller must pass a number.
    if (valor.typeId() == QMetaType::QString) {
        const QString alvo = valor.toString().trimmed().toUpper();
        for (int i = 0; i < combo.count(); ++i)
            if (combo.itemText(i).trimmed().toUpper() == alvo) {
                combo.setCurrentIndex(i);
                return;
            }
    } else if (ehNumero(valor)) {
        const qlonglong alvo = valor.toLongLong();
        for (int i = 0; i < combo.count(); ++i) {
            const QVariant d = combo.itemData(i);
            // Items without data are passed over, because an invalid value converts to 0 and would
            // match a search for 0.
            if (d.isValid() && d.toLongLong() == alvo) {
                combo.setCurrentIndex(i);
                return;
            }
        }
    }
}

void Enche_ComboRecordset(QComboBox &combo, const db::Rows *registros, const QString &campoTexto,
                          const QString &campoDado, const QVariant &selecionado)
{
    combo.clear();
    if (!registros)
        return;
    for (const db::Row &r : *registros) {
        // A field name that is not found gives a negative index, and a one-column row has no index
        // 1. The range tests below turn these into a blank text or data 0 instead of a read
        // outside the row.
        const int it = campoTexto.isEmpty() ? 0 : r.index(campoTexto);
        const int id = campoDado.isEmpty() ? 1 : r.index(campoDado);
        const QString texto = it >= 0 && it < r.size() ? r.textAt(it) : QString();
        const qlonglong dado = id >= 0 && id < r.size() ? dadoNumerico(r.at(id)) : 0;
        combo.addItem(texto, dado);
    }
    if (!selecionado.toString().isEmpty())
        Seleciona_ItemCombo(combo, selecionado);
}

QString Preenche_FlexGrid(QTableWidget &grid, const db::Rows &registros, int FixedCols)
{
    if (registros.isEmpty())
        return {};
    // The first row's names set the columns for the whole grid, so each row must have at least
    // that many fields.
    const QStringList nomes = registros.first().names();
    const int campos = int(nomes.size());
    // Only the value 1 adds the numbering column; with any other, the data starts at column 0.
    const int numerada = FixedCols == 1 ? 1 : 0;
    QVector<int> largura(campos, 0);

    grid.setUpdatesEnabled(false);
    // Needed because NULL cells get no item below and would go on showing the text of an earlier
    // fill.
    grid.clearContents();
    grid.setRowCount(int(registros.size()));
    grid.setColumnCount(campos + numerada);
    for (int i = 0; i < registros.size(); ++i) {
        const db::Row &r = registros.at(i);
        if (numerada)
            grid.setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        for (int j = 0; j < campos; ++j) {
            if (r.at(j).isNull())
                continue;
            const QString t = TextoRegional(r.at(j));
            largura[j] = std::max(largura[j], int(t.size()));
            grid.setItem(i, j + numerada, new QTableWidgetItem(t));
        }
    }

    // The header's blanks give each column its width.
    QStringList entradas;
    if (numerada)
        entradas << "S.No.";
    for (int j = 0; j < campos; ++j) {
        const QString &nome = nomes.at(j);
        // With the name "Valor" (5 characters), a longest text of 12 gives 12 - 5 + 15 = 22
        // blanks, 27 characters in all; a longest text of 3 gives 5 blanks, 10 in all.
        const int brancos = largura[j] < nome.size() ? 5 : largura[j] - int(nome.size()) + 15;
        entradas << nome + QString(brancos, ' ');
    }
    const QString cabecalho = entradas.join('|');
    QStringList titulos;
    const QFontMetrics fm(grid.horizontalHeader()->font());
    // The grid shows the names without their blanks; the padded entries serve for the widths below
    // and for the returned header.
    for (const QString &e : entradas)
        titulos << e.trimmed();
    grid.setHorizontalHeaderLabels(titulos);
    for (int c = 0; c < entradas.size(); ++c)
        grid.setColumnWidth(c, fm.horizontalAdvance(entradas.at(c)) + 8);
    // The first data cell, past the numbering column when there is one; row 0 exists because empty
    // results returned earlier.
    grid.setCurrentCell(0, numerada);
    grid.setUpdatesEnabled(true);
    return cabecalho;
}

void Reseta_Abas(QWidget &janela)
{
    // The search goes through all levels of children, so tab controls nested inside other tabs are
    // reset too.
    for (QTabWidget *abas : janela.findChildren<QTabWidget *>())
        abas->setCurrentIndex(0);
}

bool Form_Carregado(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // A closed window is hidden even before Qt deletes it.
        if (w->objectName() == nome && w->isVisible())
            return true;
        // findChildren leaves out the widget itself, so a top-level window that is an MDI area has
        // to be added by hand.
        QList<QMdiArea *> areas = w->findChildren<QMdiArea *>();
        if (auto *propria = qobject_cast<QMdiArea *>(w))
            areas << propria;
        for (QMdiArea *area : areas)
            for (QMdiSubWindow *s : area->subWindowList())
                if (!s->isHidden() && (s->objectName() == nome || (s->widget() && s->widget()->objectName() == nome)))
                    return true;
    }
    return false;
}

QVariant Busca_ValorCampo(const db::Row *registro, const QString &nome, const QVariant &padrao)
{
    if (!registro)
        return padrao;
    const int i = registro->index(nome);
    // A missing field and a NULL one both give the default, so the caller cannot tell them apart.
    if (i < 0 || registro->at(i).isNull())
        return padrao;
    return registro->at(i);
}

bool Exporta_RecordsetTexto(const db::Rows *registros, const QString &arquivo)
{
    if (!registros || registros->isEmpty())
        return false;
    QString texto = registros->first().names().join('|') + "\r\n";
    for (const db::Row &r : *registros) {
        QStringList valores;
        for (int j = 0; j < r.size(); ++j)
            valores << TextoRegional(r.at(j));
        texto += valores.join('|') + "\r\n";
    }
    return Grava_ArquivoTexto(arquivo, texto, true);
}

} // namespace suite
