#pragma once
// Helpers the suite's windows use around their controls and result rows:
// lists, combo boxes with item data, a grid filled from rows with its
// headings sized by blanks, tabs reset, loaded windows, a field by name
// and rows exported to a "|" text file.

#include "platform/db/banco.h"

#include <QStringList>
#include <QVariant>

class QComboBox;
class QTableWidget;
class QWidget;

namespace suite {

// The last index of a list; -1 for an empty one.
template <typename T>
qsizetype Retorna_UBound(const QList<T> &lista)
{
    return lista.size() - 1;
}
// True when an element, as text, equals `valor` as text.
bool Existe_NoArray(const QVariantList &lista, const QVariant &valor);

// The texts and item data split at `separador`, then as below.
void Enche_ComboTexto(QComboBox &combo, const QString &textos, const QString &dados, const QVariant &selecionado,
                      const QString &separador);
// Fills the combo: each text with its item data (numeric text, else 0).
// Lists of unequal size: the clerk is told and the combo is left as it was.
void subCombobox_EncheArray(QComboBox &combo, const QStringList &textos, const QStringList &dados,
                            const QVariant &selecionado);
// Selects the first item whose text (a text value: trimmed, any case) or
// item data (a number) matches; no match leaves the selection.
void Seleciona_ItemCombo(QComboBox &combo, const QVariant &valor);
// Fills the combo from rows: the named field (else the first column) as
// text, the named field (else the second) as item data. No rows given (a
// closed query): an empty combo.
void Enche_ComboRecordset(QComboBox &combo, const db::Rows *registros, const QString &campoTexto,
                          const QString &campoDado, const QVariant &selecionado);

// Fills the grid from rows: with one fixed column the first holds the row
// number. The headings come from a header text whose blanks size each
// column; it is returned (empty when there are no rows, the grid then left
// as it was).
QString Preenche_FlexGrid(QTableWidget &grid, const db::Rows &registros, int FixedCols = 1);
// Every tab control of the window back on its first tab.
void Reseta_Abas(QWidget &janela);
// Whether a window of that object name is open (a top-level window or an
// MDI sub-window's window).
bool Form_Carregado(const QString &nome);
// The field's value (name in any case) when there is one and it is not
// NULL, else `padrao`.
QVariant Busca_ValorCampo(const db::Row *registro, const QString &nome, const QVariant &padrao);
// Field names, then one line per row, joined by "|", CR LF, Windows-1252,
// written whole. False and no file when there are no rows (or none given)
// or the file cannot be written (the clerk is told).
bool Exporta_RecordsetTexto(const db::Rows *registros, const QString &arquivo);

} // namespace suite
