// The re-registration grid, the additional-data grid and the attachments
// of FrmAlteracaoCadastral_Integ.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/altcad.h"
#include "requests/registration/anexos_ligacao.h"
#include "requests/registration/dadosadicionais.h"
#include "requests/registration/recad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace rq {

namespace {

const char *kTituloGrades = "Controle de Dados";
// Twips of the designed layout in pixels.
constexpr int twipsGrade(int t) { return t / 15; }

QString celulaDe(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *it = g->item(linha, coluna);
    return it ? it->text() : QString();
}

QTableWidgetItem *itemDe(QTableWidget *g, int linha, int coluna)
{
    QTableWidgetItem *it = g->item(linha, coluna);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(linha, coluna, it);
    }
    return it;
}

const QString kCaixaVazia = "q";

// A yes/no cell keeps its glyph as text and shows a check box.
void poeSimNao(QTableWidgetItem *it, const QString &glifo)
{
    it->setText(glifo);
    it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    it->setCheckState(glifo == altcad::kMarcado ? Qt::Checked : Qt::Unchecked);
    it->setForeground(Qt::transparent);
    it->setTextAlignment(Qt::AlignCenter);
}

} // namespace

// ---- wiring ----

void FrmAlteracaoCadastral_Integ::ligaGrades()
{
    for (QTableWidget *g : {gridRecad, gradeDadosAdicionais}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    connect(gridRecad, &QTableWidget::cellClicked, this, &FrmAlteracaoCadastral_Integ::gridRecad_Click);
    connect(gridRecad, &QTableWidget::currentCellChanged, this, [this](int linha, int coluna, int antes, int colAntes) {
        saiDaCelulaRecad(antes, colAntes);
        valorEntradaRecad_ = celulaDe(gridRecad, linha, coluna);
    });
    connect(cmdGerarDadosRecad, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdGerarDadosRecad_Click);
    connect(gradeDadosAdicionais, &QTableWidget::cellClicked, this,
            &FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_Click);
    connect(Combo2, &QComboBox::activated, this, &FrmAlteracaoCadastral_Integ::Combo2_Click);
    connect(cmd_add_0, &QPushButton::clicked, this, [this] { cmd_add_Click(0); });
    connect(cmd_add_1, &QPushButton::clicked, this, [this] { cmd_add_Click(1); });
    connect(cmdAddRemoveIMG, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdAddRemoveIMG_Click);
    connect(cmdAddRemoveDOC, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdAddRemoveDOC_Click);
    connect(CmdBuscarImg, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdbuscarImg_Click);
    connect(CmdBuscarArq, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdBuscarArq_Click);
    connect(ListImg_0, &QListWidget::currentRowChanged, this, [this] { ListImg_Click(0); });
    connect(ListImg_0, &QListWidget::itemDoubleClicked, this, [this] { ListImg_DblClick(0); });
    connect(ListImg_1, &QListWidget::itemDoubleClicked, this, [this] { ListImg_DblClick(1); });
}

bool FrmAlteracaoCadastral_Integ::filtraGrades(QObject *obj, QEvent *ev)
{
    const QEvent::Type t = ev->type();
    if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (obj == gridRecad && !cmbRecad->isVisible()) {
            if (k->key() == Qt::Key_Backspace) {
                gridRecad_KeyPress('\b');
                return true;
            }
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                gridRecad_KeyPress(k->text().at(0));
                return true;
            }
            return false;
        }
        if (obj == Text1) {
            const int tecla = k->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up || tecla == Qt::Key_Down ||
                tecla == Qt::Key_Escape) {
                Text1_KeyPress(tecla);
                return true;
            }
            if (numericoDA_ && !k->text().isEmpty() && k->text().at(0).isPrint()) {
                // Digits, separators and the few codes the field always took.
                const ushort c = k->text().at(0).unicode();
                const bool aceita = c == 32 || (c >= 35 && c <= 40) || c == 44 || c == 46 || (c >= 48 && c <= 57);
                return !aceita;
            }
            return false;
        }
        if (obj == Combo2 && k->key() == Qt::Key_Escape) {
            Combo2_LostFocus();
            return true;
        }
        if (obj == txtMemorando && k->key() == Qt::Key_Escape) {
            txtMemorando_LostFocus();
            return true;
        }
        if (obj == gradeDadosAdicionais) {
            // After the grid has moved its current cell.
            QTimer::singleShot(0, this, &FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_KeyDown);
            return false;
        }
    } else if (t == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || fechandoEditorDA_)
            return false;
        if (obj == cmbRecad && cmbRecad->isVisible())
            cmbRecad_LostFocus();
        else if (obj == Text1 && Text1->isVisible())
            Text1_LostFocus();
        else if (obj == Combo2 && Combo2->isVisible())
            Combo2_LostFocus();
        else if (obj == txtMemorando && txtMemorando->isVisible())
            txtMemorando_LostFocus();
    }
    return false;
}

// ---- re-registration grid ----

void FrmAlteracaoCadastral_Integ::MontaGrid_Recad()
{
    cmbRecad->hide();
    gridRecad->clearContents();
    gridRecad->setRowCount(1);
    gridRecad->setColumnCount(2);
    const int largura = qMax(200, gridRecad->viewport()->width());
    gridRecad->setColumnWidth(0, int(largura * 0.4));
    gridRecad->setColumnWidth(1, int(largura * 0.6));
    const char *titulos[] = {"Campos do Recadastramento", "Valores"};
    for (int c = 0; c < 2; ++c) {
        auto *it = new QTableWidgetItem(u(titulos[c]));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled);
        gridRecad->setItem(0, c, it);
    }
}

void FrmAlteracaoCadastral_Integ::PreencheGrid_Recad()
{
    Protecao p;
    QVector<recad::LayoutRecad> layout;
    std::optional<db::Row> registro;
    const qint64 lig = TxtCod_Ligacao->text().trimmed().toLongLong();
    const bool ok = p([&] {
        layout = recad::Layout(ConexaoContas());
        if (!layout.isEmpty())
            registro = recad::UltimoRegistro(ConexaoContas(), lig);
    });
    if (!ok || layout.isEmpty())
        return;
    if (!registro) {
        vRecadAtual.reset();
        cmdGerarDadosRecad->show();
        return;
    }
    cmdGerarDadosRecad->hide();
    vRecadAtual = registro;
    const QVector<recad::LinhaGrid> linhas = recad::LinhasDoRegistro(*registro, layout);
    gridRecad->setRowCount(1 + int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const int r = i + 1;
        gridRecad->setItem(r, 0, new QTableWidgetItem(linhas.at(i).titulo));
        gridRecad->setItem(r, 1, new QTableWidgetItem(linhas.at(i).valor));
        for (int c = 0; c < 2; ++c)
            gridRecad->item(r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        gridRecad->setRowHeight(r, twipsGrade(315));
    }
    valorEntradaRecad_ = celulaDe(gridRecad, gridRecad->currentRow(), gridRecad->currentColumn());
}

void FrmAlteracaoCadastral_Integ::gridRecad_Click(int linha, int coluna)
{
    if (coluna != 1 || linha < 1) {
        cmbRecad->hide();
        return;
    }
    Protecao p;
    std::optional<recad::LayoutRecad> l;
    if (!p([&] { l = recad::LayoutDoTitulo(ConexaoContas(), celulaDe(gridRecad, linha, 0)); }) || !l)
        return;
    vRecadTamanho = qint16(l->tamanho);
    vRecadNumerico = false;
    if (!l->opcoes()) {
        cmbRecad->hide();
        vRecadNumerico = l->numerico();
        return;
    }
    cmbRecad->clear();
    const QRect celula = gridRecad->visualRect(gridRecad->model()->index(linha, 1));
    cmbRecad->setGeometry(celula.left(), celula.top(), qMax(40, celula.width() - twipsGrade(300)),
                          cmbRecad->sizeHint().height());
    gridRecad->setRowHeight(linha, cmbRecad->height() + twipsGrade(10));
    vRecadLinha = qint16(linha);
    const QStringList linhas = recad::LinhasOpcoes(*l);
    cmbRecad->addItems(linhas);
    const QString atual = recad::TextoDaCelula(celulaDe(gridRecad, linha, 1));
    int escolhida = -1;
    for (int i = 0; i < linhas.size() && escolhida < 0; ++i)
        if (linhas.at(i).mid(linhas.at(i).indexOf(" - ") + 3).trimmed() == atual)
            escolhida = i;
    cmbRecad->setCurrentIndex(escolhida);
    cmbRecad->show();
    cmbRecad->raise();
    cmbRecad->setFocus();
}

void FrmAlteracaoCadastral_Integ::gridRecad_KeyPress(QChar tecla)
{
    const int linha = gridRecad->currentRow();
    if (cmbRecad->isVisible() || linha < 1)
        return;
    QString celula = celulaDe(gridRecad, linha, 1);
    switch (recad::Digita(celula, tecla, vRecadNumerico, vRecadTamanho)) {
    case recad::Tecla::Mudou:
        itemDe(gridRecad, linha, 1)->setText(celula);
        break;
    case recad::Tecla::Cheia:
        caixa::MsgBox(u("A quantidade máxima de caracteres permitidos") + "\n" + u("neste campo é ") +
                          QString::number(vRecadTamanho),
                      caixa::Informacao, kTituloGrades);
        break;
    case recad::Tecla::Ignorada:
        break;
    }
}

void FrmAlteracaoCadastral_Integ::saiDaCelulaRecad(int linha, int coluna)
{
    if (linha < 1 || coluna != 1 || linha >= gridRecad->rowCount())
        return;
    if (!recad::TemDelimitador(celulaDe(gridRecad, linha, 1)))
        return;
    // The change text splits at these: a value holding one would be cut.
    caixa::MsgBox(u("O valor não pode conter \" - \" nem \"|\". Verifique...!"), caixa::Exclamacao, kTituloGrades);
    itemDe(gridRecad, linha, 1)->setText(valorEntradaRecad_);
}

void FrmAlteracaoCadastral_Integ::cmbRecad_LostFocus()
{
    if (vRecadLinha >= 1 && vRecadLinha < gridRecad->rowCount()) {
        const QString linha = cmbRecad->currentIndex() < 0 ? QString() : cmbRecad->currentText();
        const int p = linha.indexOf(" - ");
        itemDe(gridRecad, vRecadLinha, 1)
            ->setText(p < 0 ? QString() : recad::CelulaOpcao(linha.mid(p + 3), linha.left(p)));
    }
    cmbRecad->hide();
}

bool FrmAlteracaoCadastral_Integ::Checa_AlteracaoRecad()
{
    saiDaCelulaRecad(gridRecad->currentRow(), gridRecad->currentColumn());
    vRecadAlterado = false;
    vRecadCampos = vRecadTitulos = vRecadValores = vRecadTextos = QStringList{QString()};
    if (!vRecadAtual)
        return false;
    QVector<recad::LinhaGrid> grade;
    for (int r = 1; r < gridRecad->rowCount(); ++r)
        grade.append({celulaDe(gridRecad, r, 0), celulaDe(gridRecad, r, 1)});
    Protecao p;
    QVector<recad::LayoutRecad> layout;
    if (!p([&] { layout = recad::Layout(ConexaoContas()); }))
        return false;
    const recad::Alteracoes a = recad::ChecaAlteracao(grade, layout, *vRecadAtual);
    vRecadAlterado = a.alterado;
    vRecadCampos = a.campos;
    vRecadTitulos = a.titulos;
    vRecadValores = a.valores;
    vRecadTextos = a.textos;
    return vRecadAlterado;
}

QString FrmAlteracaoCadastral_Integ::TextoRecadastro() const
{
    QVector<altcad::CampoRecad> campos;
    for (int i = 0; i < vRecadCampos.size(); ++i)
        campos.append({vRecadCampos.at(i), vRecadTitulos.value(i), vRecadValores.value(i), vRecadTextos.value(i)});
    return altcad::Recadastro(campos);
}

void FrmAlteracaoCadastral_Integ::GeraDadosRecadastramento(const QString &codLigacao)
{
    Protecao p;
    recad::ResultadoGeracao r;
    if (!p([&] {
            r = recad::GeraDadosRecadastramento(ConexaoContas(), codLigacao.trimmed().toLongLong(), vCicloRecad,
                                                vMesReferencia, QDateTime::currentDateTime());
        }))
        return;
    if (r.geracao == recad::Geracao::Pendente) {
        caixa::MsgBox(u("Já existe um recadastramento gerado e ainda não gravado neste ciclo, para a ligação ") +
                          QString::number(r.ligacaoPendente) +
                          u(". Grave ou cancele o requerimento dessa ligação antes de gerar outro."),
                      caixa::Exclamacao, kTituloGrades);
        return;
    }
    if (r.geracao == recad::Geracao::Gravada)
        vDataHoraRecad = r.dataHora;
}

void FrmAlteracaoCadastral_Integ::cmdGerarDadosRecad_Click()
{
    GeraDadosRecadastramento(TxtCod_Ligacao->text());
    MontaGrid_Recad();
    PreencheGrid_Recad();
    // The button stays while nothing was generated.
    if (vRecadAtual)
        cmdGerarDadosRecad->hide();
}

// ---- additional-data grid ----

void FrmAlteracaoCadastral_Integ::PreencheGradeDadosAdicionais()
{
    Protecao p;
    QVector<dadosadic::CampoLayout> layout;
    if (!p([&] { layout = dadosadic::Layout(ConexaoContas()); }) || layout.isEmpty())
        return;
    QTableWidget *g = gradeDadosAdicionais;
    g->clearContents();
    g->setColumnCount(7);
    g->setRowCount(int(layout.size()));
    const int larguras[] = {0, 2300, 300, 3500, 0, 0, 0};
    for (int c = 0; c < 7; ++c) {
        g->setColumnWidth(c, twipsGrade(larguras[c]));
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
        const QString tipo = l.tipo.trimmed().toUpper();
        g->setItem(r, 6, new QTableWidgetItem(tipo));
        auto *valor = new QTableWidgetItem;
        if (tipo == u("SIM/NÃO"))
            poeSimNao(valor, kCaixaVazia);
        else
            valor->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        g->setItem(r, 3, valor);
        g->setItem(r, 5, new QTableWidgetItem);
        g->setRowHeight(r, twipsGrade(330));
    }
}

void FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_Click()
{
    QTableWidget *g = gradeDadosAdicionais;
    const int r = g->currentRow(), c = g->currentColumn();
    if (r < 0)
        return;
    if (c == 2) {
        if (!celulaDe(g, r, 1).trimmed().isEmpty()) {
            QTableWidgetItem *m = itemDe(g, r, 2);
            m->setText(m->text() == "x" ? QString() : QString("x"));
        }
        return;
    }
    if (armadoDA_) {
        if (Text1->isVisible())
            Text1_LostFocus();
        fechandoEditorDA_ = true;
        for (QWidget *w : std::initializer_list<QWidget *>{Text1, Combo2, txtMemorando})
            w->hide();
        fechandoEditorDA_ = false;
    } else {
        armadoDA_ = true;
    }
    EditaCelulaDadosAdicionais();
}

void FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_KeyDown()
{
    QTableWidget *g = gradeDadosAdicionais;
    if (g->currentRow() < 0)
        return;
    g->setCurrentCell(g->currentRow(), 1);
    armadoDA_ = false;
    gradeDadosAdicionais_Click();
}

void FrmAlteracaoCadastral_Integ::EditaCelulaDadosAdicionais()
{
    QTableWidget *g = gradeDadosAdicionais;
    const int r = g->currentRow(), c = g->currentColumn();
    if (r < 0 || celulaDe(g, r, 1).trimmed().isEmpty() || celulaDe(g, r, 2).trimmed().isEmpty())
        return;
    numericoDA_ = false;
    Protecao p;
    std::optional<dadosadic::CampoLayout> l;
    if (!p([&] { l = dadosadic::LayoutDoCampo(ConexaoContas(), celulaDe(g, r, 0)); }) || !l)
        return;
    if (l->editavel == "N") {
        caixa::Beep();
        return;
    }
    // Columns 0 and 1 are the fixed ones.
    if (c < 2 || ocupadoDA_)
        return;
    ocupadoDA_ = true;
    linhaEditadaDA_ = r;
    const QRect celula = g->visualRect(g->model()->index(r, c));
    const QString tipo = l->tipo;
    auto esconde = [&](std::initializer_list<QWidget *> ws) {
        fechandoEditorDA_ = true;
        for (QWidget *w : ws)
            w->hide();
        fechandoEditorDA_ = false;
    };
    if (tipo == "Texto" || tipo == "Data/Hora" || tipo == u("Número")) {
        esconde({Combo2, txtMemorando});
        Text1->setGeometry(celula.left(), celula.top(), celula.width(), qMax(12, g->rowHeight(r) - 1));
        if (tipo == u("Número")) {
            numericoDA_ = true;
            Text1->setMaxLength(100);
        } else {
            Text1->setMaxLength(l->tamanho > 0 ? l->tamanho : 32000);
        }
        Text1->setText(celulaDe(g, r, 3));
        Text1->show();
        Text1->raise();
        Text1->setFocus();
        Text1->setCursorPosition(0);
    } else if (tipo == "Memorando") {
        esconde({Combo2, Text1});
        linhaMemoDA_ = r;
        colunaMemoDA_ = c;
        txtMemorando->setGeometry(celula.left(), celula.top(), celula.width(), twipsGrade(1365));
        txtMemorando->setPlainText(celulaDe(g, r, 3));
        txtMemorando->show();
        txtMemorando->raise();
        txtMemorando->setFocus();
        txtMemorando->moveCursor(QTextCursor::Start);
    } else if (tipo == u("Sim/Não")) {
        Text1->clear();
        txtMemorando->clear();
        esconde({Text1, txtMemorando, Combo2});
        QTableWidgetItem *it = itemDe(g, r, c);
        poeSimNao(it, it->text() != kCaixaVazia ? kCaixaVazia : QString(altcad::kMarcado));
    } else if (tipo == u("Caixa Opção")) {
        esconde({Text1, txtMemorando});
        if (l->itensNulo) {
            caixa::MsgBox(u("Erro ao exibir a célula.") + "\n" + u("A lista de opções do campo está vazia."),
                          caixa::Critico, u("Erro nº: 94"));
            ocupadoDA_ = false;
            return;
        }
        Combo2->clear();
        Combo2->addItems(dadosadic::ItensOpcao(l->itens));
        Combo2->setGeometry(celula.left(), celula.top(), celula.width(), Combo2->sizeHint().height());
        const QString atual = celulaDe(g, r, 3);
        Combo2->setCurrentIndex(atual.isEmpty() || atual == " " ? -1 : Combo2->findText(atual));
        Combo2->show();
        Combo2->raise();
        Combo2->setFocus();
        g->setRowHeight(r, Combo2->height() + twipsGrade(10));
    }
    ocupadoDA_ = false;
}

void FrmAlteracaoCadastral_Integ::Text1_KeyPress(int tecla)
{
    if (!Text1->isVisible())
        return;
    if (tecla == Qt::Key_Escape) {
        Text1->clear();
        fechandoEditorDA_ = true;
        Text1->hide();
        fechandoEditorDA_ = false;
        return;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up || tecla == Qt::Key_Down)
        Text1_LostFocus();
}

void FrmAlteracaoCadastral_Integ::Text1_LostFocus()
{
    QTableWidget *g = gradeDadosAdicionais;
    const int atual = g->currentRow();
    if (dadosadic::TemDelimitador(Text1->text())) {
        // The change text splits at these: a value holding one would be cut.
        fechandoEditorDA_ = true;
        Text1->hide();
        fechandoEditorDA_ = false;
        caixa::MsgBox(u("O valor não pode conter \"$\" nem \"}\". Verifique...!"), caixa::Exclamacao, kTituloGrades);
        return;
    }
    if (linhaEditadaDA_ >= 0 && linhaEditadaDA_ < g->rowCount()) {
        QTableWidgetItem *it = itemDe(g, linhaEditadaDA_, 3);
        it->setText(Text1->text());
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    fechandoEditorDA_ = true;
    Text1->hide();
    fechandoEditorDA_ = false;
    if (atual >= 0)
        g->setCurrentCell(atual, g->currentColumn());
}

void FrmAlteracaoCadastral_Integ::Combo2_Click()
{
    QTableWidget *g = gradeDadosAdicionais;
    if (linhaEditadaDA_ < 0 || linhaEditadaDA_ >= g->rowCount() || g->currentColumn() < 0)
        return;
    QTableWidgetItem *it = itemDe(g, linhaEditadaDA_, g->currentColumn());
    it->setText(Combo2->currentText());
    it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void FrmAlteracaoCadastral_Integ::Combo2_LostFocus()
{
    fechandoEditorDA_ = true;
    Combo2->hide();
    fechandoEditorDA_ = false;
}

void FrmAlteracaoCadastral_Integ::txtMemorando_LostFocus()
{
    QTableWidget *g = gradeDadosAdicionais;
    const QString texto = txtMemorando->toPlainText();
    fechandoEditorDA_ = true;
    txtMemorando->hide();
    fechandoEditorDA_ = false;
    if (dadosadic::TemDelimitador(texto)) {
        caixa::MsgBox(u("O valor não pode conter \"$\" nem \"}\". Verifique...!"), caixa::Exclamacao, kTituloGrades);
        return;
    }
    if (linhaMemoDA_ >= 0 && linhaMemoDA_ < g->rowCount() && colunaMemoDA_ >= 0) {
        QTableWidgetItem *it = itemDe(g, linhaMemoDA_, colunaMemoDA_);
        it->setText(texto.isEmpty() ? QString(" ") : texto);
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

bool FrmAlteracaoCadastral_Integ::ValidaDadoAdicional(int linha)
{
    QTableWidget *g = gradeDadosAdicionais;
    if (linha < 0 || linha >= g->rowCount())
        return false;
    if (celulaDe(g, linha, 6) == u("NÚMERO") && celulaDe(g, linha, 3).trimmed().isEmpty())
        itemDe(g, linha, 3)->setText("0");
    Protecao p;
    dadosadic::Validacao v;
    if (!p([&] {
            v = dadosadic::ValidaDadoAdicional(ConexaoContas(), celulaDe(g, linha, 0), celulaDe(g, linha, 3),
                                               TxtCod_Ligacao->text().trimmed().toLongLong());
        }))
        return false;
    if (v.semCampo)
        caixa::MsgBox(u("Campo adicional não existe. Verifique!"), caixa::Critico, kTituloGrades);
    if (v.naoNumerico)
        caixa::MsgBox(u("Não é possível inserir caracter em campo númerio"), caixa::Critico, "CONTROLE DE DADOS");
    if (v.duplicado)
        caixa::MsgBox(dadosadic::TextoDuplicado(celulaDe(g, linha, 1)) + "\n" + u("Operação cancelada."),
                      caixa::Critico, kTituloGrades);
    return v.ok();
}

void FrmAlteracaoCadastral_Integ::marcaSimNaoDA(int linha, const QString &glifo)
{
    poeSimNao(itemDe(gradeDadosAdicionais, linha, 3), glifo);
    itemDe(gradeDadosAdicionais, linha, 5)->setText(glifo);
}

QString FrmAlteracaoCadastral_Integ::TextoDadosAdicionais() const
{
    QVector<altcad::DadoAdicional> linhas;
    const QTableWidget *g = gradeDadosAdicionais;
    for (int r = 0; r < g->rowCount(); ++r)
        linhas.append({celulaDe(g, r, 0), celulaDe(g, r, 2) == "x", celulaDe(g, r, 3), celulaDe(g, r, 5),
                       celulaDe(g, r, 6)});
    return altcad::DadosAdicionais(linhas);
}

// ---- attachments ----

QString FrmAlteracaoCadastral_Integ::chaveAnexos() const
{
    // Only the connection's digits name its folder.
    return Somente_Numeros(TxtCod_Ligacao->text().trimmed());
}

QString FrmAlteracaoCadastral_Integ::pegatipo(const QString &arquivo) const
{
    return anexolig::pegatipo(arquivo);
}

void FrmAlteracaoCadastral_Integ::DeleteFile(const QString &caminho)
{
    if (!anexolig::DeleteFile(caminho))
        caixa::MsgBox(u("Não foi possível apagar o arquivo. Verifique se ele está em uso e tente novamente."),
                      caixa::Critico, kTituloGrades);
}

void FrmAlteracaoCadastral_Integ::Lista_Imagens()
{
    ListImg_0->clear();
    if (!vPastaArquivos.isEmpty() && !chaveAnexos().isEmpty())
        ListImg_0->addItems(anexolig::Lista(vPastaArquivos, chaveAnexos(), true));
}

void FrmAlteracaoCadastral_Integ::Lista_Documentos()
{
    ListImg_1->clear();
    if (!vPastaArquivos.isEmpty() && !chaveAnexos().isEmpty())
        ListImg_1->addItems(anexolig::Lista(vPastaArquivos, chaveAnexos(), false));
}

void FrmAlteracaoCadastral_Integ::Busca_Arquivo(int tipo)
{
    const QString caminho =
        caixa::ArquivoAbrir(u("Abrir"), u("Todos os arquivos (*.*)"), QDir::currentPath());
    if (caminho.isEmpty())
        return;
    (tipo == 1 ? TxtCamImg : TxtCamDoc)->setText(caminho);
}

void FrmAlteracaoCadastral_Integ::CmdbuscarImg_Click()
{
    Busca_Arquivo(1);
}

void FrmAlteracaoCadastral_Integ::CmdBuscarArq_Click()
{
    Busca_Arquivo(2);
}

bool FrmAlteracaoCadastral_Integ::auditaAnexo(bool imagem, bool adicionado, const QString &nome)
{
    const QString mes = vRefRequerimento.right(2), ano = vRefRequerimento.left(4);
    const QString acao = imagem ? (adicionado ? " adicionada ao usuario " : " deletada do usuario ")
                                : (adicionado ? " adicionado ao usuario " : " deletado do usuario ");
    const QString texto = (imagem ? "Imagem " : "Documento ") + nome + acao + TxtCod_Ligacao->text().trimmed() +
                          ", Requerimento: " + QString::number(vNumRequerimento) + "." + mes + ano;
    return Grava_Auditoria(TxtCod_Ligacao->text().trimmed(), adicionado ? "508" : "509", {}, {}, {},
                           QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), texto);
}

void FrmAlteracaoCadastral_Integ::cmd_add_Click(int indice)
{
    if (TxtCod_Ligacao->text().trimmed().isEmpty())
        return;
    const bool imagem = indice == 0;
    QLineEdit *nome = imagem ? Txt_nomeImg : TxtNomeDoc;
    QLineEdit *origem = imagem ? TxtCamImg : TxtCamDoc;
    if (nome->text().trimmed().isEmpty()) {
        caixa::MsgBox(imagem ? u("Favor, preencha o nome da imagem") : u("Favor, preencha o nome do documento"),
                      caixa::Critico, kTituloGrades);
        return;
    }
    if (origem->text().trimmed().isEmpty())
        return;
    const QString nomeDigitado = nome->text();
    const anexolig::Adicao r = anexolig::Adiciona(vPastaArquivos, chaveAnexos(), imagem, nomeDigitado,
                                                  origem->text().trimmed(),
                                                  [&] { return auditaAnexo(imagem, true, nomeDigitado); });
    if (imagem)
        Lista_Imagens();
    else
        Lista_Documentos();
    if (r != anexolig::Adicao::Gravado) {
        caixa::Beep();
        caixa::MsgBox(r == anexolig::Adicao::NomeRecusado
                          ? u("Nome de arquivo inválido: use um nome simples, sem barras nem \"..\".")
                          : u("Erro ao subir Arquivo. Tente novamente!"),
                      caixa::Critico, kTituloGrades);
        return;
    }
    if (imagem)
        Image1->clear();
    origem->clear();
    nome->clear();
}

void FrmAlteracaoCadastral_Integ::apagaAnexo(bool imagem)
{
    QListWidget *lista = imagem ? ListImg_0 : ListImg_1;
    const QString entrada = lista->currentItem() ? lista->currentItem()->text() : QString();
    if (entrada.trimmed().isEmpty())
        return;
    caixa::Beep();
    const QString pergunta = imagem ? u("Deseja realmente apagar a Imagem '") : u("Deseja realmente apagar o documento '");
    if (caixa::MsgBox(u("Atenção!!!") + "\r" + pergunta + entrada + "'?", caixa::SimNao, kTituloGrades) != caixa::Yes)
        return;
    const QString caminho = anexolig::Caminho(vPastaArquivos, chaveAnexos(), imagem, entrada);
    // The audit row is written while the file waits aside: a refused row keeps it.
    const consulta::Apagamento r = anexolig::Apaga(caminho, [&] { return auditaAnexo(imagem, false, entrada); });
    if (imagem) {
        Lista_Imagens();
        Image1->clear();
        Txt_nomeImg->clear();
        TxtCamImg->clear();
    } else {
        Lista_Documentos();
        TxtNomeDoc->clear();
        TxtCamDoc->clear();
    }
    if (r == consulta::Apagamento::Falhou)
        caixa::MsgBox(u("Não foi possível apagar o arquivo. Verifique se ele está em uso e tente novamente."),
                      caixa::Critico, kTituloGrades);
}

void FrmAlteracaoCadastral_Integ::cmdAddRemoveIMG_Click()
{
    apagaAnexo(true);
}

void FrmAlteracaoCadastral_Integ::cmdAddRemoveDOC_Click()
{
    apagaAnexo(false);
}

void FrmAlteracaoCadastral_Integ::ListImg_Click(int indice)
{
    if (indice != 0 || !ListImg_0->currentItem())
        return;
    const QString entrada = ListImg_0->currentItem()->text();
    if (entrada.trimmed().isEmpty())
        return;
    QPixmap figura;
    if (figura.load(anexolig::Caminho(vPastaArquivos, chaveAnexos(), true, entrada)))
        Image1->setPixmap(figura);
}

void FrmAlteracaoCadastral_Integ::ListImg_DblClick(int indice)
{
    if (indice != 0 && indice != 1)
        return;
    QListWidget *lista = indice == 0 ? ListImg_0 : ListImg_1;
    const QString entrada = lista->currentItem() ? lista->currentItem()->text() : QString();
    if (entrada.trimmed().isEmpty())
        return;
    const QString caminho = anexolig::Caminho(vPastaArquivos, chaveAnexos(), indice == 0, entrada);
    if (caminho.isEmpty())
        return;
    if (anexolig::Executavel(caminho)) {
        caixa::MsgBox(u("Este anexo é um programa ou script e não será aberto."), caixa::Exclamacao, kTituloGrades);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

} // namespace rq
