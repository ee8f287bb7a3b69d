/*
 * Builds and fills a viewer of the detail stored for one work order. The registered action opens a
 * new window, copies the order's keys into its fields and then calls PreencheCampos, which queries
 * by those keys. The constructor makes all tabs hidden; filling shows the ones with data, and the
 * tab visibility itself later tells whether anything was found. Query results reach the boxes
 * through caixas_, keyed by box name. Losing activation or finding nothing ends in
 * Form_Deactivate, which closes and so deletes the window.
 */
#include "consult/frmrequerimentoconsulta_osaux.h"

#include "common/caixa.h"
#include "common/dadosadicionais_layout.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/erro.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTextEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QRect>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QColor>
#include <QDate>
#include <QPalette>
#include <optional>

namespace rq::consulta {

namespace {

const QString kNomeOSaux = QStringLiteral("FrmRequerimentoConsulta_OSaux");

// The boxes of tabs 0 to 4, by tab.
const char *const kCaixasAux[][20] = {
    {"TxtHidrLacrado", "TxtHidrFunc", "TxtExisteFontProp", "TxtExisteRedeEsgo", "TxtImovelLigRedeEsgo",
     "TxtExisteCaixaAgua", "TxtExisteVestigioVazAnt", "TxtUsuDeclConsertoVaz", "TxtHouveTrocaHidr", "TxtTesteUtilizado",
     "TxtConseguiuContatarVaz", "TxtEconomias", "TxtNumPessoas", "TxtTempoMoradia", "TxtUltimaLeitura",
     "TxtDt_UltimaLeitura", "TxtLeituraAtual", "TxtDt_LeituraAtual", "TxtConsumo", "TxtNdias"},
    {"TxtVLc_LeituraInicial", "TxtVLc_LeituraFinal", "TxtVLc_Diferenca", "TxtVLp_LeituraInicial",
     "TxtVLp_LeituraFinal", "TxtVLp_Diferenca", "TxtSegundoVazao", "TxtLitroHora", "TxtResultado"},
    {"TxtTotalRua", "TxtTotalCalcada"},
    {"TxtHidrometro", "TxtDt_ligacao_h", "TxtCons_Medio"},
    {"TxtQminimoInic", "TxtQminimoFinal", "TxtQminimoPerc", "TxtQtransicaoInic", "TxtQtransicaoFinal",
     "TxtQtransicaoPerc", "TxtQnominalInic", "TxtQnominalFinal", "TxtQnominalPerc", "TxtResultado2"}};

void corAux(QLineEdit *e, bool azul)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Text, azul ? QColor(0, 0, 128) : QColor(128, 0, 0));
    e->setPalette(p);
}

} // namespace

FrmRequerimentoConsulta_OSaux *FrmRequerimentoConsulta_OSaux::aberta()
{
    return qobject_cast<FrmRequerimentoConsulta_OSaux *>(janelaAberta(kNomeOSaux));
}

FrmRequerimentoConsulta_OSaux *FrmRequerimentoConsulta_OSaux::Abre()
{
    // Each order opens a fresh window.
    if (FrmRequerimentoConsulta_OSaux *velha = aberta())
        velha->Form_Deactivate();
    auto *j = static_cast<FrmRequerimentoConsulta_OSaux *>(
        janelaMantida(kNomeOSaux, [] { return static_cast<QWidget *>(new FrmRequerimentoConsulta_OSaux); }));
    mostraJanela(j);
    // In an MDI area changeEvent does not do the closing, so the area's own signal does. With j as
    // context the connection ends when the window is deleted.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(j->parentWidget()); sub && sub->mdiArea())
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, j, [j, sub](QMdiSubWindow *ativa) {
            // A null pointer means no subwindow is active at the moment; the viewer stays open
            // then.
            if (ativa && ativa != sub)
                j->Form_Deactivate();
        });
    return j;
}

void FrmRequerimentoConsulta_OSaux::Registra()
{
    // {additional data "1"/"0", connection, request number, reference
    // (yyyymm), order number, order year, execution date (dd/mm/yyyy), reading}
    registraAcaoValores(kNomeOSaux, [](const QStringList &v, QWidget *) {
        // PreencheCampos comes after the assignments because it reads them, and last because it
        // can close the window. A value missing from the list reads as an empty string: the flag
        // becomes false, numbers 0 and the date invalid.
        FrmRequerimentoConsulta_OSaux *j = Abre();
        j->vDadosAdicionais = v.value(0) == "1";
        j->vCod_Ligacao = v.value(1).toInt();
        j->vNumRequerimento = v.value(2).toInt();
        j->vDataRefRequerimento = v.value(3);
        j->vNum_Os = v.value(4).toInt();
        j->vAno_OS = qint16(v.value(5).toInt());
        j->vDt_Leitura = QDate::fromString(v.value(6), "dd/MM/yyyy");
        j->vLeitura = v.value(7).toInt();
        j->vOS_Realizada = true;
        j->PreencheCampos();
    });
}

FrmRequerimentoConsulta_OSaux::FrmRequerimentoConsulta_OSaux()
{
    setObjectName(kNomeOSaux);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(" Dados complementares da OS");
    auto *raiz = new QVBoxLayout(this);
    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    raiz->addWidget(Tabela);
    const char *titulos[] = {"Exame predial", "Aferição de hidr.", "Reposição pav.", "Análise cons.",
                             "Aferição de hidr.", "Vistoria", "Dados adicionais"};
    QVector<QGridLayout *> grades;
    for (const char *t : titulos) {
        auto *p = new QWidget(Tabela);
        Tabela->addTab(p, rq::u(t));
        grades << new QGridLayout(p);
    }
    for (int aba = 0; aba < 5; ++aba) {
        int i = 0;
        // Rows shorter than 20 names are filled with null pointers by the language, and the first
        // null ends the row.
        for (const char *nome : kCaixasAux[aba]) {
            if (!nome)
                break;
            auto *e = new QLineEdit(Tabela->widget(aba));
            e->setObjectName(nome);
            e->setReadOnly(true);
            // The five tabs share this map, so a name must be unique across them, as with
            // TxtResultado and TxtResultado2. A repeated name would replace the earlier box and
            // leave it blank.
            caixas_.insert(nome, e);
            // Two label and box pairs share a grid row. Box i = 3 goes to row 1, label in column 2
            // and box in column 3; the label is the name without its first three letters, as
            // "HidrLacrado:".
            grades[aba]->addWidget(new QLabel(QString(nome).mid(3) + ":", Tabela->widget(aba)), i / 2, (i % 2) * 2);
            grades[aba]->addWidget(e, i / 2, (i % 2) * 2 + 1);
            ++i;
        }
    }
    grades[1]->addWidget(new QLabel("Obs.: Modelo 01", Tabela->widget(1)), 10, 0, 1, 4);
    grades[4]->addWidget(new QLabel("Obs.: Modelo 02", Tabela->widget(4)), 10, 0, 1, 4);
    LstDimensoes = new QListWidget(Tabela->widget(2));
    LstDimensoes->setObjectName("LstDimensoes");
    LstDimensoes->setFont(QFont("Courier New"));
    grades[2]->addWidget(LstDimensoes, 2, 0, 1, 4);
    LstLeituras = new QListWidget(Tabela->widget(3));
    LstLeituras->setObjectName("LstLeituras");
    LstLeituras->setFont(QFont("Courier New"));
    grades[3]->addWidget(LstLeituras, 2, 0, 1, 4);
    GradeVistoria = new QTableWidget(Tabela->widget(5));
    GradeVistoria->setObjectName("GradeVistoria");
    GradeVistoria->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grades[5]->addWidget(GradeVistoria, 0, 0);
    MSFlexGrade = new QTableWidget(Tabela->widget(6));
    MSFlexGrade->setObjectName("MSFlexGrade");
    MSFlexGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrade->horizontalHeader()->hide();
    MSFlexGrade->verticalHeader()->hide();
    grades[6]->addWidget(MSFlexGrade, 0, 0);
    // The overlays are children of the viewport because visualRect, used to place them, gives
    // viewport coordinates; with the table as parent they could be off by its frame.
    QWidget *celulas = MSFlexGrade->viewport();
    Text1 = new QLineEdit(celulas);
    Text1->setObjectName("Text1");
    Combo2 = new QComboBox(celulas);
    Combo2->setObjectName("Combo2");
    txtMemorando = new QTextEdit(celulas);
    txtMemorando->setObjectName("txtMemorando");
    txtMemorando->setAcceptRichText(false);
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Combo2),
                       static_cast<QWidget *>(txtMemorando)})
        w->hide();
    txtMemorando->installEventFilter(this);
    connect(MSFlexGrade, &QTableWidget::cellClicked, this, &FrmRequerimentoConsulta_OSaux::MSFlexGrade_Click);
    for (int aba = 0; aba < Tabela->count(); ++aba)
        Tabela->setTabVisible(aba, false);
    resize(640, 420);
}

// ActivationChange comes on gaining and on losing activation, so isActiveWindow tells them apart;
// the isVisible test leaves a window not yet shown alone.
void FrmRequerimentoConsulta_OSaux::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // On its own (no MDI area) the window closes when it loses activation.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && !parentWidget() && isVisible())
        Form_Deactivate();
}

// Can be reached again while closing, since closing itself changes the activation; the flag is set
// before anything else so that a second call returns.
void FrmRequerimentoConsulta_OSaux::Form_Deactivate()
{
    if (fechando_)
        return;
    fechando_ = true;
    caixa::Beep();
    esqueceJanela(this);
    if (QWidget *quadro = qobject_cast<QMdiSubWindow *>(parentWidget()))
        quadro->close();
    close();
}

// Lays out the question column and ten pairs of "-" and "Resp." columns, odd and even. Sizes are
// twips at 15 to a pixel with integer division, so 3100 gives 206 pixels.
void FrmRequerimentoConsulta_OSaux::Config_Grade()
{
    GradeVistoria->setColumnCount(21);
    GradeVistoria->horizontalHeader()->setFixedHeight(300 / 15);
    GradeVistoria->setColumnWidth(0, 3100 / 15);
    QStringList titulos{"Pergunta"};
    for (int c = 1; c <= 20; ++c) {
        GradeVistoria->setColumnWidth(c, 1000 / 15);
        titulos << (c % 2 ? QString("-") : QString("Resp."));
    }
    GradeVistoria->setHorizontalHeaderLabels(titulos);
}

// Puts one query's result on its tab. When nothing exists the tab stays hidden and its boxes
// blank; names without a box are skipped.
void FrmRequerimentoConsulta_OSaux::aplicaAux(int aba, const AbaComplementar &a)
{
    if (!a.existe)
        return;
    Tabela->setTabVisible(aba, true);
    for (auto it = a.caixas.cbegin(); it != a.caixas.cend(); ++it)
        if (QLineEdit *e = caixa(it.key()))
            e->setText(it.value());
    for (auto it = a.dentro.cbegin(); it != a.dentro.cend(); ++it)
        if (QLineEdit *e = caixa(it.key()))
            corAux(e, it.value());
}

// Expects the key fields set and a new window, since list lines are appended to what is there.
// Tabs 0 to 5 appear by what their queries find, tab 6 by vDadosAdicionais.
void FrmRequerimentoConsulta_OSaux::PreencheCampos()
{
    db::Connection &req = ConexaoRequerimento();
    if (vOS_Realizada) {
        aplicaAux(0, ExamePredial(req, vNum_Os, vAno_OS, vLeitura, vDt_Leitura));
        const AbaComplementar v = AfericaoVolumetrica(req, vNum_Os, vAno_OS);
        aplicaAux(1, v);
        if (v.existe && v.caixas.value("TxtResultado") != "-")
            corAux(caixa("TxtResultado"), v.resultadoNormal);
        const AbaComplementar p = ReposicaoPavimento(req, vNum_Os, vAno_OS);
        aplicaAux(2, p);
        LstDimensoes->addItems(p.linhas);
    }
    // Outside the executed-order blocks: the consumption analysis is looked up for an order not
    // marked as executed too.
    const AbaComplementar c = AnaliseConsumo(req, vNum_Os, vAno_OS);
    aplicaAux(3, c);
    LstLeituras->addItems(c.linhas);
    if (vOS_Realizada) {
        const AbaComplementar a = AfericaoCalibracao(req, vNum_Os, vAno_OS);
        aplicaAux(4, a);
        if (a.existe && a.caixas.value("TxtResultado2") != "-")
            corAux(caixa("TxtResultado2"), a.resultadoNormal);
        const QVector<PerguntaVistoria> vistoria = RespostasVistoria(req, vNum_Os, vAno_OS);
        if (!vistoria.isEmpty()) {
            Config_Grade();
            Tabela->setTabVisible(5, true);
            // Rounds the row count up to a multiple of five: 7 questions step 0, 5, 10 and give 10
            // rows, the last 3 empty.
            int linhas = 0;
            while (linhas < vistoria.size())
                linhas += 5;
            GradeVistoria->setRowCount(linhas);
            for (int i = 0; i < vistoria.size(); ++i) {
                GradeVistoria->setItem(i, 0, new QTableWidgetItem(vistoria[i].pergunta));
                for (int k = 0; k < vistoria[i].celulas.size(); ++k) {
                    auto *item = new QTableWidgetItem(vistoria[i].celulas[k]);
                    item->setTextAlignment(Qt::AlignCenter);
                    GradeVistoria->setItem(i, k + 1, item);
                }
            }
        }
    }
    // The tab appears on the flag alone; with a request number below 1, or no data found, its grid
    // stays empty.
    if (vDadosAdicionais) {
        Tabela->setTabVisible(6, true);
        if (vNumRequerimento >= 1)
            Ve_se_existe_DA();
    }
    // Tab 6 is not counted, so additional data alone does not keep the window open.
    bool algum = false;
    for (int aba = 0; aba <= 5; ++aba)
        algum = algum || Tabela->isTabVisible(aba);
    if (!algum) {
        if (vOS_Realizada)
            caixa::MsgBox(rq::u("Esta ordem de serviço não possui detalhamento...!"), caixa::Informacao,
                          "Controle de Dados");
        Form_Deactivate();
        return;
    }
    for (int aba = 0; aba <= 6; ++aba)
        if (Tabela->isTabVisible(aba)) {
            Tabela->setCurrentIndex(aba);
            break;
        }
}

void FrmRequerimentoConsulta_OSaux::Ve_se_existe_DA()
{
    const QVector<DadoAdicionalOS> dados =
        DadosAdicionaisOS(ConexaoContas(), vCod_Ligacao, vNumRequerimento, vDataRefRequerimento);
    if (dados.isEmpty())
        return;
    MSFlexGrade->clear();
    MSFlexGrade->setColumnCount(2);
    MSFlexGrade->setRowCount(int(dados.size()));
    MSFlexGrade->setColumnWidth(0, 2300 / 15);
    MSFlexGrade->setColumnWidth(1, 3500 / 15);
    QFont negrito = MSFlexGrade->font();
    negrito.setBold(true);
    for (int i = 0; i < dados.size(); ++i) {
        const DadoAdicionalOS &d = dados[i];
        MSFlexGrade->setRowHeight(i, 330 / 15);
        // MSFlexGrade_Click finds the field's layout by this title, so the text must stay exactly
        // as it came.
        auto *titulo = new QTableWidgetItem(d.titulo);
        titulo->setFont(negrito);
        MSFlexGrade->setItem(i, 0, titulo);
        auto *valor = new QTableWidgetItem(d.valor);
        valor->setTextAlignment(d.simNao ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        MSFlexGrade->setItem(i, 1, valor);
    }
}

// Places an overlay on the clicked value according to the field's type, found by the title in
// column 0. The title column and rows without a title item open nothing.
void FrmRequerimentoConsulta_OSaux::MSFlexGrade_Click(int linha, int coluna)
{
    // Done first, while linhaMemorando_ still names the row the memo was opened on.
    if (txtMemorando->isVisible())
        txtMemorando_LostFocus();
    const QTableWidgetItem *titulo = MSFlexGrade->item(linha, 0);
    if (!titulo || coluna == 0)
        return;
    std::optional<dadosadic::CampoLayout> l;
    try {
        for (const dadosadic::CampoLayout &c : dadosadic::Layout(ConexaoContas()))
            if (c.titulo == titulo->text()) {
                l = c;
                break;
            }
    } catch (const db::Error &e) {
        // The window stays open; only this cell is not shown.
        caixa::MsgBox(rq::u("Erro ao exibir a célula.") + "\n" + e.description(), caixa::Critico,
                      rq::u("Erro nº: ") + e.nativeCode());
        return;
    }
    if (!l)
        return;
    const QRect celula = MSFlexGrade->visualRect(MSFlexGrade->model()->index(linha, coluna));
    const QString texto = MSFlexGrade->item(linha, coluna) ? MSFlexGrade->item(linha, coluna)->text() : QString();
    if (l->tipo == "Texto" || l->tipo == "Data/Hora" || l->tipo == u("Número")) {
        // 10 / 15 is 0 in integer division, so the box gets the full cell height; qMax keeps it at
        // least 1 pixel.
        Text1->setGeometry(celula.x(), celula.y(), celula.width(), qMax(1, celula.height() - 10 / 15));
        // Set before the text, which setText cuts to the maximum length. A number gets 100
        // regardless of its size; for the others qMax turns a size of 0 into 1.
        Text1->setMaxLength(l->tipo == u("Número") ? 100 : qMax(1, l->tamanho));
        Text1->setText(texto);
        Text1->show();
        Text1->raise();
        Text1->setFocus();
        // Shown whole, never changed: the viewer writes nothing.
        Text1->setEnabled(false);
    } else if (l->tipo == "Memorando") {
        Text1->hide();
        // Tells txtMemorando_LostFocus which row gets the text back.
        linhaMemorando_ = linha;
        // 1365 twips give 91 pixels, far more than the 22 set for a row, so the memo can cover the
        // rows below while open.
        txtMemorando->setGeometry(celula.x(), celula.y(), celula.width(), 1365 / 15);
        txtMemorando->setPlainText(texto);
        txtMemorando->show();
        txtMemorando->raise();
        txtMemorando->setFocus();
    } else if (l->tipo == u("Caixa Opção")) {
        Text1->hide();
        txtMemorando->hide();
    }
}

void FrmRequerimentoConsulta_OSaux::txtMemorando_LostFocus()
{
    if (!txtMemorando->isVisible())
        return;
    // Only the cell takes the text; nothing reaches the database.
    if (QTableWidgetItem *it = MSFlexGrade->item(linhaMemorando_, 1)) {
        const QString t = txtMemorando->toPlainText();
        it->setText(t.isEmpty() ? QString(" ") : t);
    }
    txtMemorando->hide();
}

bool FrmRequerimentoConsulta_OSaux::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtMemorando) {
        // FocusOut goes on to the memo's own handling after the copy; Escape is consumed, and no
        // copy is made on that branch.
        if (e->type() == QEvent::FocusOut)
            txtMemorando_LostFocus();
        else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            txtMemorando->hide();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::consulta
