/*
 * Fills a grid from the field layout and lets the user change values through one of three editors
 * laid over the cell. The cells are the only store: a click goes through Clique to Edita, the
 * editor's text returns through SaiLinha, EscolheLista or SaiMemo, and Linhas and LinhasVerif read
 * the result. Filtra turns key and focus events into those same calls. The row being edited is
 * remembered apart from the grid's current cell, which may have moved by the time of the commit.
 * Liga must come first, then Preenche for the rows.
 */
#include "requests/registration/altcad_grade_dados.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/utf8.h"
#include "requests/registration/dadosadicionais.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

namespace rq::altcad {

namespace {

const char *kTitulo = "Controle de Dados";
// Twips of the designed layout in pixels.
constexpr int twips(int t) { return t / 15; }
const QString kCaixaVazia = "q";

QString celulaDe(const QTableWidget *g, int linha, int coluna) { return GradeDadosAdicionais::Celula(g, linha, coluna); }

QTableWidgetItem *itemDe(QTableWidget *g, int linha, int coluna) { return GradeDadosAdicionais::Item(g, linha, coluna); }

// A yes/no cell keeps its glyph as text and shows a check box.
void poeSimNao(QTableWidgetItem *it, const QString &glifo)
{
    it->setText(glifo);
    // The user cannot tick the box directly: Edita does the flip, which keeps the glyph and the
    // box in step.
    it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    it->setCheckState(glifo == kMarcado ? Qt::Checked : Qt::Unchecked);
    // Hides the glyph's letter while it stays readable as the cell's text.
    it->setForeground(Qt::transparent);
    it->setTextAlignment(Qt::AlignCenter);
}

} // namespace

// Only the pointers are kept; the controls must outlive this object's use of them.
void GradeDadosAdicionais::Liga(QTableWidget *grade, QLineEdit *linha, QComboBox *lista, QPlainTextEdit *memo)
{
    grade_ = grade;
    linha_ = linha;
    lista_ = lista;
    memo_ = memo;
}

QString GradeDadosAdicionais::Celula(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *it = g->item(linha, coluna);
    return it ? it->text() : QString();
}

QTableWidgetItem *GradeDadosAdicionais::Item(QTableWidget *g, int linha, int coluna)
{
    QTableWidgetItem *it = g->item(linha, coluna);
    if (!it) {
        it = new QTableWidgetItem;
        // The table takes ownership of the item, so callers must not delete what Item returns.
        g->setItem(linha, coluna, it);
    }
    return it;
}

void GradeDadosAdicionais::Reinicia()
{
    numerico_ = false;
    linhaEditada_ = 0;
}

void GradeDadosAdicionais::esconde(std::initializer_list<QWidget *> ws)
{
    // Hiding moves the focus: the editors' focus-out must not commit then.
    fechando_ = true;
    for (QWidget *w : ws)
        w->hide();
    fechando_ = false;
}

void GradeDadosAdicionais::Preenche()
{
    Protecao p;
    QVector<dadosadic::CampoLayout> layout;
    // A failed read or an empty layout leaves the present rows untouched.
    if (!p([&] { layout = dadosadic::Layout(ConexaoContas()); }) || layout.isEmpty())
        return;
    QTableWidget *g = grade_;
    g->clearContents();
    g->setColumnCount(7);
    g->setRowCount(int(layout.size()));
    // Widths in twips, 0 meaning a hidden column: 2300 / 15 gives 153 pixels for the title, and
    // only columns 1 to 3 are seen.
    const int larguras[] = {0, 2300, 300, 3500, 0, 0, 0};
    for (int c = 0; c < 7; ++c) {
        g->setColumnWidth(c, twips(larguras[c]));
        g->setColumnHidden(c, larguras[c] == 0);
    }
    for (int r = 0; r < layout.size(); ++r) {
        const dadosadic::CampoLayout &l = layout.at(r);
        g->setItem(r, 0, new QTableWidgetItem(l.campo));
        auto *titulo = new QTableWidgetItem(l.titulo.trimmed());
        QFont f = titulo->font();
        f.setBold(true);
        titulo->setFont(f);
        g->setItem(r, 1, titulo);
        auto *marca = new QTableWidgetItem;
        marca->setFont(f);
        marca->setTextAlignment(Qt::AlignCenter);
        g->setItem(r, 2, marca);
        // Kept in capitals in column 6, where Valida and Carrega compare it with "NÚMERO" and
        // "SIM/NÃO". Edita reads the layout again and compares the type in its own mixed case, so
        // the two spellings are not interchangeable.
        const QString tipo = l.tipo.trimmed().toUpper();
        g->setItem(r, 6, new QTableWidgetItem(tipo));
        auto *valor = new QTableWidgetItem;
        if (tipo == u("SIM/NÃO"))
            poeSimNao(valor, kCaixaVazia);
        else
            valor->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        g->setItem(r, 3, valor);
        // The value at load, empty until MarcaSimNao or Carrega writes it.
        g->setItem(r, 5, new QTableWidgetItem);
        g->setRowHeight(r, twips(330));
    }
}

void GradeDadosAdicionais::Clique()
{
    QTableWidget *g = grade_;
    const int r = g->currentRow(), c = g->currentColumn();
    if (r < 0)
        return;
    if (c == 2) {
        // A row without a title cannot be marked, and without a mark Edita refuses it.
        if (!celulaDe(g, r, 1).trimmed().isEmpty()) {
            QTableWidgetItem *m = itemDe(g, r, 2);
            m->setText(m->text() == "x" ? QString() : QString("x"));
        }
        return;
    }
    // The first click, or one after TeclaGrade has disarmed, finds nothing to close and only arms;
    // later ones close the open editor before opening the next.
    if (armado_) {
        // Committed only while visible: a hidden line still holds old text, which would overwrite
        // the row last edited. The list has already written its choice, and the memo commits
        // through SaiMemo.
        if (linha_->isVisible())
            SaiLinha();
        esconde({linha_, lista_, memo_});
    } else {
        armado_ = true;
    }
    Edita();
}

void GradeDadosAdicionais::TeclaGrade()
{
    QTableWidget *g = grade_;
    if (g->currentRow() < 0)
        return;
    // Moving to the title column means Edita stops at its column test, so a key on the grid opens
    // no editor. A marked field that is not editable still beeps, as that test comes earlier.
    g->setCurrentCell(g->currentRow(), 1);
    armado_ = false;
    Clique();
}

void GradeDadosAdicionais::Edita()
{
    QTableWidget *g = grade_;
    const int r = g->currentRow(), c = g->currentColumn();
    // Only a titled row carrying a mark can be edited; the mark's text itself is not compared
    // here.
    if (r < 0 || celulaDe(g, r, 1).trimmed().isEmpty() || celulaDe(g, r, 2).trimmed().isEmpty())
        return;
    numerico_ = false;
    Protecao p;
    std::optional<dadosadic::CampoLayout> l;
    // The layout is read again for this one field, so its type, size and options are those stored
    // now; a failure opens nothing.
    if (!p([&] { l = dadosadic::LayoutDoCampo(ConexaoContas(), celulaDe(g, r, 0)); }) || !l)
        return;
    if (l->editavel == "N") {
        caixa::Beep();
        return;
    }
    // Columns 0 and 1 are the fixed ones.
    if (c < 2 || ocupado_)
        return;
    // Keeps a second call from starting while editors are shown, hidden and focused. Every way out
    // below must reset it, or no cell could be edited again.
    ocupado_ = true;
    // The commit goes to this row even when the click that ends the edit has already made another
    // one current.
    linhaEditada_ = r;
    // visualRect answers in viewport coordinates, which fit the editors because they lie over the
    // viewport. With the mark column handled in Clique and columns 4 to 6 hidden, a click arrives
    // here with column 3.
    const QRect celula = g->visualRect(g->model()->index(r, c));
    const QString tipo = l->tipo;
    if (tipo == "Texto" || tipo == "Data/Hora" || tipo == u("Número")) {
        esconde({lista_, memo_});
        // One pixel less than the row, so a 22 pixel row gives 21, and never below 12.
        linha_->setGeometry(celula.left(), celula.top(), celula.width(), qMax(12, g->rowHeight(r) - 1));
        if (tipo == u("Número")) {
            numerico_ = true;
            linha_->setMaxLength(100);
        } else {
            // A size of 0 or less in the layout means no limit of its own, so 32000 is used.
            linha_->setMaxLength(l->tamanho > 0 ? l->tamanho : 32000);
        }
        linha_->setText(celulaDe(g, r, 3));
        linha_->show();
        linha_->raise();
        linha_->setFocus();
        linha_->setCursorPosition(0);
    } else if (tipo == "Memorando") {
        esconde({lista_, linha_});
        // Row and column are kept for SaiMemo, which writes back to this cell and not to the
        // current one.
        linhaMemo_ = r;
        colunaMemo_ = c;
        memo_->setGeometry(celula.left(), celula.top(), celula.width(), twips(1365));
        memo_->setPlainText(celulaDe(g, r, 3));
        memo_->show();
        memo_->raise();
        memo_->setFocus();
        memo_->moveCursor(QTextCursor::Start);
    } else if (tipo == u("Sim/Não")) {
        linha_->clear();
        memo_->clear();
        esconde({linha_, memo_, lista_});
        QTableWidgetItem *it = itemDe(g, r, c);
        // No editor opens: the click itself flips the value. "q" becomes the ticked glyph, and any
        // other text, even an empty one, becomes "q".
        poeSimNao(it, it->text() != kCaixaVazia ? kCaixaVazia : QString(altcad::kMarcado));
    } else if (tipo == u("Caixa Opção")) {
        esconde({linha_, memo_});
        if (l->itensNulo) {
            caixa::MsgBox(u("Erro ao exibir a célula.") + "\n" + u("A lista de opções do campo está vazia."),
                          caixa::Critico, u("Erro nº: 94"));
            // This early return skips the reset at the end, so the busy flag is dropped here.
            ocupado_ = false;
            return;
        }
        lista_->clear();
        lista_->addItems(dadosadic::ItensOpcao(l->itens));
        lista_->setGeometry(celula.left(), celula.top(), celula.width(), lista_->sizeHint().height());
        const QString atual = celulaDe(g, r, 3);
        // -1 shows no choice. findText also returns -1 for a stored value that is no longer among
        // the options.
        lista_->setCurrentIndex(atual.isEmpty() || atual == " " ? -1 : lista_->findText(atual));
        lista_->show();
        lista_->raise();
        lista_->setFocus();
        g->setRowHeight(r, lista_->height() + twips(10));
    }
    ocupado_ = false;
}

void GradeDadosAdicionais::TeclaLinha(int tecla)
{
    if (!linha_->isVisible())
        return;
    if (tecla == Qt::Key_Escape) {
        // Esc hides the line through esconde, so the focus-out does not commit and the cell keeps
        // its former value.
        linha_->clear();
        esconde({linha_});
        return;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up || tecla == Qt::Key_Down)
        SaiLinha();
}

// Writes the line into the row noted by Edita, whether it ends by key, by click or by loss of
// focus.
void GradeDadosAdicionais::SaiLinha()
{
    QTableWidget *g = grade_;
    const int atual = g->currentRow();
    if (dadosadic::TemDelimitador(linha_->text())) {
        // The change text splits at these: a value holding one would be cut.
        esconde({linha_});
        caixa::MsgBox(u("O valor não pode conter \"$\" nem \"}\". Verifique...!"), caixa::Exclamacao, kTitulo);
        return;
    }
    // The grid may have been refilled with fewer rows since the edit began.
    if (linhaEditada_ >= 0 && linhaEditada_ < g->rowCount()) {
        QTableWidgetItem *it = itemDe(g, linhaEditada_, 3);
        it->setText(linha_->text());
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    esconde({linha_});
    if (atual >= 0)
        g->setCurrentCell(atual, g->currentColumn());
}

// Writes the choice at once, so SaiLista has only to hide the list.
void GradeDadosAdicionais::EscolheLista()
{
    QTableWidget *g = grade_;
    if (linhaEditada_ < 0 || linhaEditada_ >= g->rowCount() || g->currentColumn() < 0)
        return;
    QTableWidgetItem *it = itemDe(g, linhaEditada_, g->currentColumn());
    it->setText(lista_->currentText());
    it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GradeDadosAdicionais::SaiLista()
{
    esconde({lista_});
}

void GradeDadosAdicionais::SaiMemo()
{
    QTableWidget *g = grade_;
    const QString texto = memo_->toPlainText();
    // Hidden before any box is shown: the box takes the focus, and a memo still visible would come
    // back here through Filtra.
    esconde({memo_});
    if (dadosadic::TemDelimitador(texto)) {
        caixa::MsgBox(u("O valor não pode conter \"$\" nem \"}\". Verifique...!"), caixa::Exclamacao, kTitulo);
        return;
    }
    if (linhaMemo_ >= 0 && linhaMemo_ < g->rowCount() && colunaMemo_ >= 0) {
        QTableWidgetItem *it = itemDe(g, linhaMemo_, colunaMemo_);
        // An emptied memo is stored as one space, so the cell's text is not empty.
        it->setText(texto.isEmpty() ? QString(" ") : texto);
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

bool GradeDadosAdicionais::Valida(int linha, qint64 codLigacao)
{
    QTableWidget *g = grade_;
    if (linha < 0 || linha >= g->rowCount())
        return false;
    // Must precede the check, which reads column 3 again and so sees "0" and not a blank.
    if (celulaDe(g, linha, 6) == u("NÚMERO") && celulaDe(g, linha, 3).trimmed().isEmpty())
        itemDe(g, linha, 3)->setText("0");
    Protecao p;
    dadosadic::Validacao v;
    if (!p([&] {
            v = dadosadic::ValidaDadoAdicional(ConexaoContas(), celulaDe(g, linha, 0), celulaDe(g, linha, 3),
                                               codLigacao);
        }))
        return false;
    // The three flags are tested one by one, so one value can bring more than one box.
    if (v.semCampo)
        caixa::MsgBox(u("Campo adicional não existe. Verifique!"), caixa::Critico, kTitulo);
    if (v.naoNumerico)
        caixa::MsgBox(u("Não é possível inserir caracter em campo númerio"), caixa::Critico, "CONTROLE DE DADOS");
    if (v.duplicado)
        caixa::MsgBox(dadosadic::TextoDuplicado(celulaDe(g, linha, 1)) + "\n" + u("Operação cancelada."),
                      caixa::Critico, kTitulo);
    return v.ok();
}

void GradeDadosAdicionais::MarcaSimNao(int linha, const QString &glifo)
{
    // Value and value at load get the same glyph, so the row starts with no difference between
    // them.
    poeSimNao(itemDe(grade_, linha, 3), glifo);
    itemDe(grade_, linha, 5)->setText(glifo);
}

QVector<DadoAdicional> GradeDadosAdicionais::Linhas() const
{
    QVector<DadoAdicional> linhas;
    const QTableWidget *g = grade_;
    // Only an exact "x" counts as marked here, while LinhasVerif passes the mark's text on as it
    // is.
    for (int r = 0; r < g->rowCount(); ++r)
        linhas.append({celulaDe(g, r, 0), celulaDe(g, r, 2) == "x", celulaDe(g, r, 3), celulaDe(g, r, 5),
                       celulaDe(g, r, 6)});
    return linhas;
}

QVector<altcadinteg::LinhaDadoAdicional> GradeDadosAdicionais::LinhasVerif() const
{
    QVector<altcadinteg::LinhaDadoAdicional> linhas;
    const QTableWidget *g = grade_;
    for (int l = 0; l < g->rowCount(); ++l)
        linhas.append({celulaDe(g, l, 0), celulaDe(g, l, 1), celulaDe(g, l, 2), celulaDe(g, l, 3), celulaDe(g, l, 5),
                       celulaDe(g, l, 6)});
    return linhas;
}

void GradeDadosAdicionais::Devolve(const QVector<altcadinteg::LinhaDadoAdicional> &antes,
                                   const QVector<altcadinteg::LinhaDadoAdicional> &depois)
{
    QTableWidget *g = grade_;
    // Rows are matched by position, so the grid must not be reordered or refilled between
    // LinhasVerif and this call. Only cells the check changed are written, and the shortest of the
    // three sizes ends the loop.
    for (int l = 0; l < depois.size() && l < antes.size() && l < g->rowCount(); ++l) {
        const altcadinteg::LinhaDadoAdicional &a = antes[l], &d = depois[l];
        if (d.marca != a.marca && g->item(l, 2))
            g->item(l, 2)->setText(d.marca);
        if (d.valor != a.valor)
            itemDe(g, l, 3)->setText(d.valor);
    }
}

void GradeDadosAdicionais::Carrega(const DadoAdicional &a)
{
    QTableWidget *g = grade_;
    auto poe = [g](int linha, int coluna, const QString &texto) { itemDe(g, linha, coluna)->setText(texto); };
    for (int l = 0; l < g->rowCount(); ++l) {
        // The code is compared without regard to case; an entry whose field is not in the layout
        // changes nothing.
        if (!g->item(l, 0) || g->item(l, 0)->text().trimmed().toUpper() != a.campo.toUpper())
            continue;
        poe(l, 2, "x");
        const bool simNao = g->item(l, 6) && g->item(l, 6)->text().trimmed() == u("SIM/NÃO");
        // The saved request holds words, the grid glyphs: "Sim" now and "" before give the ticked
        // glyph in column 3 and "q" in column 5. Other types are copied as they are.
        poe(l, 3, simNao ? (a.novo.toUpper() == "SIM" ? QString(kMarcado) : kCaixaVazia) : a.novo);
        poe(l, 5, simNao ? (a.anterior.toUpper() == "SIM" ? QString(kMarcado) : kCaixaVazia) : a.anterior);
    }
}

bool GradeDadosAdicionais::Filtra(QObject *obj, QEvent *ev)
{
    const QEvent::Type t = ev->type();
    if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (obj == linha_) {
            const int tecla = k->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up || tecla == Qt::Key_Down ||
                tecla == Qt::Key_Escape) {
                TeclaLinha(tecla);
                // Used up here, so the key reaches neither the line nor the widgets around it.
                return true;
            }
            // Keys without a printable character, such as Backspace, pass through so the line can
            // still be edited.
            if (numerico_ && !k->text().isEmpty() && k->text().at(0).isPrint()) {
                // Digits, separators and the few codes the field always took.
                const ushort c = k->text().at(0).unicode();
                // 48 to 57 are the digits, 44 the comma, 46 the point and 32 the space; a minus
                // sign, 45, is refused.
                const bool aceita = c == 32 || (c >= 35 && c <= 40) || c == 44 || c == 46 || (c >= 48 && c <= 57);
                return !aceita;
            }
            return false;
        }
        if (obj == lista_ && k->key() == Qt::Key_Escape) {
            SaiLista();
            return true;
        }
        // Esc commits the memo, unlike the line, where it drops the text.
        if (obj == memo_ && k->key() == Qt::Key_Escape) {
            SaiMemo();
            return true;
        }
        if (obj == grade_) {
            // After the grid has moved its current cell.
            QTimer::singleShot(0, grade_, [this] { TeclaGrade(); });
            return false;
        }
    } else if (t == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        // A context menu or a switch to another window takes the focus only for a while, so the
        // editor stays open. While esconde is hiding, its caller has already decided about the
        // text.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || fechando_)
            return false;
        if (obj == linha_ && linha_->isVisible())
            SaiLinha();
        else if (obj == lista_ && lista_->isVisible())
            SaiLista();
        else if (obj == memo_ && memo_->isVisible())
            SaiMemo();
    }
    return false;
}

} // namespace rq::altcad
