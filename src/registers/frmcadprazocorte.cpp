/*
 * Edits the cut-off dates of one connection's bills in a three-column grid, with a single masked
 * date field that is moved over the cell being edited. AtualizaGrid fills the rows from the shared
 * list estado().vArrayPrazoCorte or from the database; abreEditor opens the field, and saiEditor
 * checks the date, stores it in the cell and colours it. CmdAtualizar_Click rebuilds the shared
 * list from the grid and writes a summary into the calling window. The dates go to that list; this
 * code issues no database update.
 */
#include "registers/frmcadprazocorte.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/precos.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <optional>

namespace rq::registers {

namespace {

const QString kTituloPrazo = "Controle de dados";
const QColor kCorAlterada(250, 241, 216);
const QColor kCorNormal(255, 255, 255);
// A row's bill: code, month (YYYYMM), check digit, amount as shown.
constexpr int kPapelGuia = Qt::UserRole;
// The term the bill had when the grid was filled.
constexpr int kPapelOriginal = Qt::UserRole + 1;

// Tells whether a date field counts as empty. An untouched mask yields just its separators, "//",
// which has no digit; a half-typed "12//" has digits and goes on to validation.
bool semDigitos(const QString &t)
{
    for (const QChar ch : t)
        if (ch.isDigit())
            return false;
    return true;
}

// Reformats the amount with two decimals; text that LeValor cannot read gives an empty cell.
QString valorGuia(const QString &t)
{
    const auto v = requests::LeValor(t);
    return v ? FormataNumero(*v, 2, true) : QString();
}

} // namespace

// The window deletes itself on closing (WA_DeleteOnClose), so the returned pointer is valid only
// until then and the caller must not delete it.
FrmCadPrazoCorte *FrmCadPrazoCorte::Abre(qint32 codLigacao, QWidget *chamador)
{
    auto *j = new FrmCadPrazoCorte(codLigacao, chamador);
    mostraJanela(j);
    return j;
}

FrmCadPrazoCorte::FrmCadPrazoCorte(qint32 codLigacao, QWidget *chamador)
    : vCod_Ligacao(codLigacao), chamador_(chamador)
{
    setObjectName("FrmCadPrazoCorte");
    setWindowTitle(u(" Prazo de corte"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *raiz = new QVBoxLayout(this);
    Frame = new QGroupBox(u("  Tabela de prazos de corte: "), this);
    Frame->setObjectName("Frame");
    auto *lf = new QVBoxLayout(Frame);
    MSFGrdGuiasPrazos = new QTableWidget(Frame);
    MSFGrdGuiasPrazos->setObjectName("MSFGrdGuiasPrazos");
    MSFGrdGuiasPrazos->setToolTip(u("Clique na tabela de prazos de corte, coluna 'Data prazo de corte', para "
                                     "inserir/alterar a data"));
    MSFGrdGuiasPrazos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFGrdGuiasPrazos->verticalHeader()->hide();
    lf->addWidget(MSFGrdGuiasPrazos);
    // The field is a child of the viewport because visualItemRect gives viewport coordinates,
    // which abreEditor can then use unchanged.
    mskData_Prazo = new QLineEdit(MSFGrdGuiasPrazos->viewport());
    mskData_Prazo->setObjectName("mskData_Prazo");
    mskData_Prazo->setInputMask("99/99/9999;_");
    mskData_Prazo->hide();
    raiz->addWidget(Frame);
    auto *botoes = new QHBoxLayout;
    CmdAtualizar = new QPushButton(u("A&tualizar"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdFinalizar = new QPushButton(u("Sair"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    raiz->addLayout(botoes);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmCadPrazoCorte::CmdAtualizar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmCadPrazoCorte::CmdFinalizar_Click);
    connect(MSFGrdGuiasPrazos, &QTableWidget::cellDoubleClicked, this, [this](int linha, int coluna) {
        if (coluna == 2)
            abreEditor(linha);
    });
    // Both widgets send their keys through eventFilter before handling them; the filter compares
    // object pointers, so it needs the two widgets already created.
    MSFGrdGuiasPrazos->installEventFilter(this);
    mskData_Prazo->installEventFilter(this);
    // The columns have to be set up before the rows, as adicionaLinha places items in columns 0 to
    // 2.
    Config_Grade();
    AtualizaGrid();
    resize(4400 / 15 + 60, 300);
}

void FrmCadPrazoCorte::Config_Grade()
{
    MSFGrdGuiasPrazos->clearContents();
    MSFGrdGuiasPrazos->setRowCount(0);
    MSFGrdGuiasPrazos->setColumnCount(3);
    MSFGrdGuiasPrazos->setHorizontalHeaderLabels({"Guia (CC)", "Valor guia", "Data prazo de corte"});
    MSFGrdGuiasPrazos->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    MSFGrdGuiasPrazos->horizontalHeader()->setFixedHeight(450 / 15);
    // Integer division by 15 gives the pixel widths: 1600 becomes 106, 965 becomes 64 and 1550
    // becomes 103.
    const int larguras[] = {1600, 965, 1550};
    for (int c = 0; c < 3; ++c)
        MSFGrdGuiasPrazos->setColumnWidth(c, larguras[c] / 15);
}

void FrmCadPrazoCorte::adicionaLinha(qint64 codigo, const QString &mes, const QString &dv, const QString &valor,
                                     const QString &data)
{
    const int l = MSFGrdGuiasPrazos->rowCount();
    MSFGrdGuiasPrazos->insertRow(l);
    // The month is stored as year and month but shown the other way round: "202405" appears as
    // "052024" between the code and the check digit.
    auto *guia = new QTableWidgetItem(zeros(codigo, 5) + "." + mes.right(2) + mes.left(4) + "-" + dv);
    // The raw parts travel with the cell so that CmdAtualizar_Click need not parse the displayed
    // text. It reads them by position and expects four entries.
    guia->setData(kPapelGuia, QStringList{QString::number(codigo), mes, dv, valor});
    auto *vl = new QTableWidgetItem(valorGuia(valor));
    auto *prazo = new QTableWidgetItem(data);
    // The baseline for pinta(). When the rows come from the shared list, it is the date held there
    // and not the one in the database.
    prazo->setData(kPapelOriginal, data);
    for (QTableWidgetItem *i : {guia, vl, prazo})
        i->setTextAlignment(Qt::AlignCenter);
    MSFGrdGuiasPrazos->setItem(l, 0, guia);
    MSFGrdGuiasPrazos->setItem(l, 1, vl);
    MSFGrdGuiasPrazos->setItem(l, 2, prazo);
}

void FrmCadPrazoCorte::AtualizaGrid()
{
    QVector<PrazoCorte> &lista = estado().vArrayPrazoCorte;
    // With vFormCall at 3 and a first entry that has a code, the grid is rebuilt from the dates
    // already in the shared list, which stays untouched. In other cases the list is emptied and
    // filled again from the database.
    if (vFormCall == 3 && !lista.isEmpty() && !lista.front().codLigacao.trimmed().isEmpty()) {
        for (const PrazoCorte &p : lista) {
            // An entry with a blank code marks the end of the list; whatever follows it is not
            // shown.
            if (p.codLigacao.trimmed().isEmpty())
                break;
            adicionaLinha(p.codLigacao.trimmed().toLongLong(), p.mes, p.dv, p.valor, p.data);
        }
        return;
    }
    lista.clear();
    Protecao prot;
    prot([&] {
        // Selects bills in situation '0' or 'D' whose billing record for the same month is in
        // situation '1' or 'I'. Ordering by the year-first month puts the oldest bill on top.
        const db::Rows guias = ConexaoContas().query(
            "SELECT e.cod_ligacao, e.data_ref, e.dv_guia, e.valor_conta FROM espelho_conta e WHERE e.cod_ligacao = ? "
            "AND (e.situacao = '0' OR e.situacao = 'D') AND e.cod_ligacao IN (SELECT f.cod_ligacao FROM faturamento "
            "f WHERE f.data_ref = e.data_ref AND (f.situacao = '1' OR f.situacao = 'I')) ORDER BY e.data_ref",
            {vCod_Ligacao});
        for (const db::Row &g : guias) {
            const qint64 codigo = g.integer("cod_ligacao");
            const QString mes = g.text("data_ref").trimmed();
            // The bill's active term, else its newest.
            const db::Rows termo = ConexaoContas().query(
                "SELECT data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND data_ref = ? AND tipo = 2 "
                "ORDER BY CASE WHEN situacao = 'A' THEN 0 ELSE 1 END, data_final DESC NULLS LAST LIMIT 1",
                {codigo, mes});
            // A bill with no term gets an empty date cell, not a default date.
            const QString data = termo.isEmpty() ? QString() : ParaDataHora(termo.front().value("data_final")).date().toString("dd/MM/yyyy");
            const QString valor = FormataNumero(db::Dinheiro::deVariant(g.value("valor_conta")), 2, true);
            const QString dv = g.text("dv_guia").trimmed();
            adicionaLinha(codigo, mes, dv, valor, data);
            // Here the list mirrors the grid row by row, including bills without a date;
            // CmdAtualizar_Click later keeps a narrower selection.
            lista.push_back({QString::number(codigo), mes, dv, valor, data});
        }
    });
}

// Places the date field over column 2 of the row and loads the cell's text. The optional key is
// the character typed on the grid, which would otherwise be lost in opening the field.
void FrmCadPrazoCorte::abreEditor(int linha, const QString &tecla)
{
    // The flag stops a second opening while this one is still moving the focus, and the range
    // check covers an empty grid, whose current row is -1.
    if (abrindo_ || linha < 0 || linha >= MSFGrdGuiasPrazos->rowCount())
        return;
    abrindo_ = true;
    linhaEditada_ = linha;
    QTableWidgetItem *celula = MSFGrdGuiasPrazos->item(linha, 2);
    const QRect r = MSFGrdGuiasPrazos->visualItemRect(celula);
    // One pixel less than the row, but never under 10: a height of 30 gives 29, and a height of 8
    // gives 10.
    mskData_Prazo->setGeometry(r.left(), r.top(), r.width(), qMax(10, r.height() - 1));
    mskData_Prazo->setText(celula->text());
    // The typed key starts a new date only when the cell has none, and the cursor goes after it. A
    // cell that already has a date opens with that date and the key is dropped.
    if (!tecla.isEmpty() && semDigitos(mskData_Prazo->text())) {
        mskData_Prazo->setText(tecla);
        mskData_Prazo->setCursorPosition(1);
    }
    mskData_Prazo->show();
    mskData_Prazo->raise();
    mskData_Prazo->setFocus(Qt::OtherFocusReason);
    abrindo_ = false;
}

// Closes the date field and stores its content. Returns true when there was nothing to close or
// the date was accepted, and false when it was refused and the field stays open; callers must not
// go on after false.
bool FrmCadPrazoCorte::saiEditor()
{
    // Message boxes, focus changes and hiding the field can each raise another FocusOut, which
    // comes back here through eventFilter; saindo_ turns that nested call into a no-op.
    if (saindo_ || linhaEditada_ < 0 || mskData_Prazo->isHidden())
        return true;
    saindo_ = true;
    const int atual = MSFGrdGuiasPrazos->currentRow(), atualCol = MSFGrdGuiasPrazos->currentColumn();
    MSFGrdGuiasPrazos->setCurrentCell(linhaEditada_, 2);
    QTableWidgetItem *celula = MSFGrdGuiasPrazos->item(linhaEditada_, 2);
    QString texto = mskData_Prazo->text();
    QString data;
    // A field without digits skips the checks and leaves the date empty, which is how a date is
    // removed.
    if (!semDigitos(texto)) {
        bool aceita = Valida_Data(texto, true, false, true);
        const QDate d = QDate::fromString(texto, "dd/MM/yyyy");
        // Strictly earlier than today is refused; today itself is accepted.
        if (aceita && d.isValid() && d < QDate::currentDate()) {
            caixa::MsgBox(u("A data informada não pode ser menor que a data atual"), caixa::Exclamacao, kTituloPrazo);
            aceita = false;
        }
        if (!aceita || !d.isValid()) {
            // A refused date is replaced by the cell's previous text. saindo_ has to be cleared on
            // this exit too, or later attempts to leave the field would do nothing.
            mskData_Prazo->setText(celula->text());
            mskData_Prazo->setFocus(Qt::OtherFocusReason);
            saindo_ = false;
            return false;
        }
        data = d.toString("dd/MM/yyyy");
    }
    celula->setText(data);
    // Must follow setText, because pinta compares the cell's new text with the baseline.
    pinta(linhaEditada_);
    mskData_Prazo->hide();
    const bool ultima = linhaEditada_ == MSFGrdGuiasPrazos->rowCount() - 1;
    if (!ultima)
        MSFGrdGuiasPrazos->setFocus(Qt::OtherFocusReason);
    // Puts back the cell that was current before the edited one was selected above, so a click
    // elsewhere in the grid is not undone.
    if (atual >= 0)
        MSFGrdGuiasPrazos->setCurrentCell(atual, atualCol);
    saindo_ = false;
    return true;
}

// The colour is data as well as decoration: CmdAtualizar_Click counts the changed rows by it.
// Typing the original date again turns the cell white and the row no longer counts.
void FrmCadPrazoCorte::pinta(int linha)
{
    QTableWidgetItem *celula = MSFGrdGuiasPrazos->item(linha, 2);
    const bool igual = celula->text() == celula->data(kPapelOriginal).toString();
    celula->setBackground(igual ? kCorNormal : kCorAlterada);
}

bool FrmCadPrazoCorte::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == mskData_Prazo && evento->type() == QEvent::FocusOut && !mskData_Prazo->isHidden()) {
        const auto razao = static_cast<QFocusEvent *>(evento)->reason();
        // A popup menu or a switch to another window takes the focus only for a while, so the
        // field stays open and no validation message appears.
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason)
            saiEditor();
    } else if (evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        if (objeto == mskData_Prazo) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const int linha = linhaEditada_;
                // saiEditor has to run first, since the following test reads the text it has just
                // stored. The selection moves down only from a row that has a date and is not the
                // last.
                if (saiEditor() && !MSFGrdGuiasPrazos->item(linha, 2)->text().trimmed().isEmpty() &&
                    linha < MSFGrdGuiasPrazos->rowCount() - 1)
                    MSFGrdGuiasPrazos->setCurrentCell(linha + 1, 2);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // Leaving with Esc keeps the date too, once it passes the checks.
                if (MSFGrdGuiasPrazos->currentColumn() == 2)
                    saiEditor();
                return true;
            }
        } else if (objeto == MSFGrdGuiasPrazos) {
            const int linha = MSFGrdGuiasPrazos->currentRow();
            if (k->key() == Qt::Key_Escape) {
                saiEditor();
                return true;
            }
            // Keys in the other two columns go on to the grid's normal handling.
            if (MSFGrdGuiasPrazos->currentColumn() != 2 || linha < 0)
                return QWidget::eventFilter(objeto, evento);
            if (k->key() == Qt::Key_F2) {
                abreEditor(linha);
                return true;
            }
            const QString t = k->text();
            // Enter produces a control character, which is not printable, so it falls through to
            // its own test below; digits and letters open the field here.
            if (!t.isEmpty() && t.front().isPrint()) {
                abreEditor(linha, t);
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                abreEditor(linha);
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Finds the caller's summary box by object name. The result is null without a caller or without
// such a child, and poeTexto then does nothing, because qobject_cast of null gives null.
QWidget *FrmCadPrazoCorte::resumoChamador() const
{
    return chamador_ ? chamador_->findChild<QWidget *>("TxtPrazoCorte") : nullptr;
}

namespace {

void poeTexto(QWidget *caixa, const QString &texto)
{
    if (auto *l = qobject_cast<QLineEdit *>(caixa))
        l->setText(texto);
    else if (auto *t = qobject_cast<QTextEdit *>(caixa))
        t->setPlainText(texto);
}

} // namespace

void FrmCadPrazoCorte::CmdAtualizar_Click()
{
    // A date still being typed is stored first; if it is refused, nothing is collected and the
    // shared list keeps its content.
    if (!saiEditor())
        return;
    std::optional<Ampulheta> espera;
    // Held in an optional so that reset() can end it before the message boxes appear, not at the
    // end of the method.
    espera.emplace();
    QVector<PrazoCorte> &lista = estado().vArrayPrazoCorte;
    lista.clear();
    QWidget *resumo = resumoChamador();
    poeTexto(resumo, {});
    QString texto;
    int mudancas = 0;
    Protecao p;
    const bool ok = p([&] {
        for (int l = 0; l < MSFGrdGuiasPrazos->rowCount(); ++l) {
            const QStringList guia = MSFGrdGuiasPrazos->item(l, 0)->data(kPapelGuia).toStringList();
            if (guia.size() < 4)
                break;
            const qint64 codigo = guia[0].toLongLong();
            const QString mes = guia[1];
            const QString data = MSFGrdGuiasPrazos->item(l, 2)->text().trimmed();
            // A bill with an active term is listed even when its date is blank, so the removal of
            // a date reaches the list as an empty entry. Bills with neither are left out.
            const bool ativo = !ConexaoContas()
                                    .query("SELECT cod_ligacao FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                           "data_ref = ? AND tipo = 2 AND codconvenio = 0 AND situacao = 'A' LIMIT 1",
                                           {codigo, mes})
                                    .isEmpty();
            if (ativo || !data.isEmpty()) {
                lista.push_back({zeros(codigo, 5), mes, guia[2], MSFGrdGuiasPrazos->item(l, 1)->text(), data});
                if (!texto.isEmpty())
                    texto += ", ";
                // Month "202405" with 10/06/2024 adds "05/2024: 10/06/2024"; a blank date is shown
                // as "-", and entries are separated by commas.
                texto += mes.right(2) + "/" + mes.left(4) + ": " + (data.isEmpty() ? "-" : data);
            }
            QTableWidgetItem *celula = MSFGrdGuiasPrazos->item(l, 2);
            if (celula->background().color() == kCorAlterada) {
                ++mudancas;
                // Back to white once counted, so a second click does not count the same change
                // again.
                celula->setBackground(kCorNormal);
            }
        }
    });
    poeTexto(resumo, texto);
    espera.reset();
    if (!ok)
        return;
    if (mudancas > 0) {
        caixa::MsgBox(u("Data(s) informada(s)/atualizada(s) corretamente!"), caixa::Informacao, kTituloPrazo);
        // Inside an MDI area the parent is the subwindow frame, so the frame is closed and takes
        // the form with it; otherwise the form closes itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    caixa::MsgBox(u("Não foi informada nenhuma data. Verifique...!"), caixa::Exclamacao, kTituloPrazo);
}

void FrmCadPrazoCorte::CmdFinalizar_Click()
{
    // With vFormCall at 3, leaving discards the collected dates and the summary, and then has the
    // caller load its own again. The list is emptied before that call, so the caller does not find
    // the old entries.
    if (vFormCall == 3) {
        estado().vArrayPrazoCorte.clear();
        poeTexto(resumoChamador(), {});
        if (chamador_)
            QMetaObject::invokeMethod(chamador_, "busca_dadosPrazoCorte");
    }
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace rq::registers
