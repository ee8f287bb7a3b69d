/*
 * Runs the searches of the tabs and hands the chosen manoeuvre's number to the register. Typing, a
 * change of date kind, or leaving a date or number box leads to Pesquisa_Manobras, which fills
 * lstResultado and keeps the number in the row's user data. cmdexibir_Click reads it from the
 * current row, and Exibe_ManobraEscolhida passes it on and closes. eventFilter ties this together:
 * it empties the list when a search box gains focus, starts the checks on leaving and gives Enter
 * its meaning.
 */
#include "network/manoeuvres/frmcadmanobra_localizar.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "network/manoeuvres/busca_manobras.h"
#include "network/manoeuvres/manobras.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::manobras {

namespace {

const QString kJanelaLocalizar = "FrmCadManobra_localizar";
// Follows the window's life: WA_DeleteOnClose destroys it on close and this pointer turns null.
QPointer<FrmCadManobra_localizar> gLocalizar;

QString tl(const char *t) { return QString::fromUtf8(t); }

void erroDados(const char *texto) { caixa::MsgBox(tl(texto), caixa::Critico, tl("Controle de Dados")); }

// Gives an invalid QDate for a blank or half-typed box and for a day that doesn't exist, such as
// 31/02.
QDate dataDa(const QLineEdit *e) { return QDate::fromString(e->text().trimmed(), "dd/MM/yyyy"); }

QRadioButton *opcao(const char *nome, const char *texto)
{
    auto *o = new QRadioButton(tl(texto));
    o->setObjectName(nome);
    return o;
}

} // namespace

FrmCadManobra_localizar *FrmCadManobra_localizar::aberta() { return gLocalizar; }

FrmCadManobra_localizar *FrmCadManobra_localizar::Abre()
{
    auto *f = janelaMantida<FrmCadManobra_localizar>(kJanelaLocalizar, [] { return new FrmCadManobra_localizar; });
    gLocalizar = f;
    mostraJanela(f);
    return f;
}

FrmCadManobra_localizar::FrmCadManobra_localizar()
{
    setObjectName(kJanelaLocalizar);
    setWindowTitle(tl("Cadastro de manobra - Localizar"));
    setAttribute(Qt::WA_DeleteOnClose);
    Tabela = new QTabWidget;
    Tabela->setObjectName("Tabela");
    // The event filter is what makes a box empty the results on focus and answer Enter; a search
    // box added without it gets neither.
    auto texto = [this](const char *nome, const char *rotulo) {
        auto *e = new QLineEdit;
        e->setObjectName(nome);
        e->setToolTip(tl(rotulo));
        limitaTextoLivre(e, 50, tl(rotulo));
        e->installEventFilter(this);
        return e;
    };
    txtFiltroMotivo = texto("txtFiltroMotivo", "Motivo");
    txtAreaMotivo = texto("txtAreaMotivo", "Área/registro");
    txtBairro = texto("txtBairro", "Bairro");
    txtLogradouro = texto("txtLogradouro", "Logradouro");
    optPorAreaRegistro_0 = opcao("optPorAreaRegistro_0", "Área");
    optPorAreaRegistro_1 = opcao("optPorAreaRegistro_1", "Motivo");
    optPorAreaRegistro_0->setChecked(true);
    optPorDatas_0 = opcao("optPorDatas_0", "Data de previsão");
    optPorDatas_1 = opcao("optPorDatas_1", "Data de execução");
    // No button group is used: radio buttons exclude one another among those with the same parent.
    // The two pairs stay independent because they end up on different tab pages; on one page the
    // four would act as a single choice.
    optPorDatas_0->setChecked(true);
    auto data = [this](const char *nome) {
        auto *e = new QLineEdit;
        e->setObjectName(nome);
        e->setInputMask("99/99/9999");
        e->installEventFilter(this);
        return e;
    };
    MskDataInicial = data("MskDataInicial");
    MskDataFinal = data("MskDataFinal");
    mskNumManobra = new QLineEdit;
    mskNumManobra->setObjectName("mskNumManobra");
    // Five digits of number and the year, with room for numbers from
    // 100000 on (a number's own digits, then the year's four).
    mskNumManobra->setInputMask("99999999999999");
    mskNumManobra->setToolTip(tl("Número de manobra sem o dígito"));
    mskNumManobra->installEventFilter(this);

    // The layout makes the page the parent of the widgets passed in, and the tab widget takes the
    // page, so they are destroyed with the window.
    auto aba = [this](const char *titulo, std::initializer_list<QWidget *> ws, const char *rotulo = nullptr) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        if (rotulo)
            h->addWidget(new QLabel(tl(rotulo)));
        for (QWidget *x : ws)
            h->addWidget(x);
        Tabela->addTab(w, tl(titulo));
    };
    aba("Motivo", {txtFiltroMotivo});
    aba("Área/registro", {txtAreaMotivo, optPorAreaRegistro_0, optPorAreaRegistro_1});
    aba("Bairro", {txtBairro});
    aba("Logradouro", {txtLogradouro});
    auto *periodo = new QWidget;
    auto *g = new QGridLayout(periodo);
    g->addWidget(optPorDatas_0, 0, 0);
    g->addWidget(optPorDatas_1, 0, 1);
    g->addWidget(new QLabel("De"), 1, 0);
    g->addWidget(MskDataInicial, 1, 1);
    g->addWidget(new QLabel(tl("à")), 1, 2);
    g->addWidget(MskDataFinal, 1, 3);
    Tabela->addTab(periodo, tl("Data"));
    aba("Núm. manobra", {mskNumManobra}, "Número:");

    lstResultado = new QListWidget;
    lstResultado->setObjectName("lstResultado");
    lstResultado->setToolTip(tl("Manobras encontradas"));
    lstResultado->installEventFilter(this);
    cmdexibir = new QPushButton(tl("&Exibir"));
    cmdexibir->setObjectName("cmdexibir");
    cmdcancelar = new QPushButton(tl("&Cancelar"));
    cmdcancelar->setObjectName("cmdcancelar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdexibir);
    botoes->addWidget(cmdcancelar);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Tabela);
    v->addWidget(lstResultado);
    v->addLayout(botoes);
    resize(640, 420);

    // Pairs a box with its kind of search. The lambda copies tipo because the array is gone when a
    // key arrives. textEdited answers typing and not setText, so text set by code starts no
    // search.
    const struct {
        QLineEdit *caixa;
        int tipo;
    } porTecla[] = {{txtFiltroMotivo, BuscaMotivo}, {txtAreaMotivo, BuscaAreaRegistro}, {txtBairro, BuscaBairro},
                    {txtLogradouro, BuscaLogradouro}};
    // Every key runs the search with the text it just typed.
    for (const auto &k : porTecla)
        connect(k.caixa, &QLineEdit::textEdited, this,
                [this, tipo = k.tipo](const QString &t) { Pesquisa_Manobras(tipo, t.trimmed()); });
    // clicked comes even when the option was already chosen, so clicking it again repeats the
    // search for the period.
    connect(optPorDatas_0, &QRadioButton::clicked, this, &FrmCadManobra_localizar::pesquisaPeriodo);
    connect(optPorDatas_1, &QRadioButton::clicked, this, &FrmCadManobra_localizar::pesquisaPeriodo);
    connect(lstResultado, &QListWidget::itemDoubleClicked, this, &FrmCadManobra_localizar::cmdexibir_Click);
    connect(cmdexibir, &QPushButton::clicked, this, &FrmCadManobra_localizar::cmdexibir_Click);
    connect(cmdcancelar, &QPushButton::clicked, this, &FrmCadManobra_localizar::cmdCancelar_Click);
    Tabela->setCurrentIndex(0);
}

// Fills in the options and dates whatever the kind; tipo tells the search which kind was asked
// for. The free function of the same name needs its manobras:: below, or the method would be
// meant.
void FrmCadManobra_localizar::Pesquisa_Manobras(int tipo, const QString &texto)
{
    FiltroBusca f;
    f.tipo = tipo;
    f.texto = texto;
    f.porArea = optPorAreaRegistro_0->isChecked();
    f.porExecucao = optPorDatas_1->isChecked();
    f.inicio = dataDa(MskDataInicial);
    f.fim = dataDa(MskDataFinal);
    QVector<Achado> achados;
    Ampulheta a;
    Protecao p;
    // A failed search also leaves the list as it was. If "rua" finds 12 rows and "ruax" finds
    // none, the 12 stay in view.
    if (!p([&] { achados = manobras::Pesquisa_Manobras(*estado().Conexao_Requerimento, f); }) || achados.isEmpty())
        return;
    lstResultado->clear();
    for (const Achado &r : achados) {
        auto *i = new QListWidgetItem(r.linha);
        // The row's text is for reading; the number travels here and is read back by
        // cmdexibir_Click.
        i->setData(Qt::UserRole, r.cod);
        lstResultado->addItem(i);
    }
    // Makes the first row current, so Exibir or Enter works without a row being picked.
    lstResultado->setCurrentRow(0);
}

void FrmCadManobra_localizar::pesquisaPeriodo()
{
    if (CaixaVazia(MskDataInicial->text()) || CaixaVazia(MskDataFinal->text())) {
        erroDados("Campo de data em branco. Verifique!!!");
        return;
    }
    // Equal dates pass and mean a period of one day.
    if (dataDa(MskDataInicial) > dataDa(MskDataFinal)) {
        erroDados("As datas devem ser um período. A primeira data está maior que a segunda. Verifique!!!");
        return;
    }
    Pesquisa_Manobras(BuscaData, QString());
}

// Leaving a blank box does nothing, so passing through the tab brings no message. A valid date
// searches at once, and pesquisaPeriodo then looks at the other box too.
void FrmCadManobra_localizar::datas_LostFocus(QLineEdit *caixa)
{
    if (CaixaVazia(caixa->text()))
        return;
    if (!dataDa(caixa).isValid()) {
        erroDados("Data inválida. Verifique!!!");
        return;
    }
    pesquisaPeriodo();
}

void FrmCadManobra_localizar::mskNumManobra_LostFocus()
{
    QString digitos = mskNumManobra->text();
    digitos.remove(QRegularExpression("\\D"));
    if (digitos.isEmpty())
        return;
    // Pads to nine digits, five of number and four of year: 122024 becomes 000122024, number 12 of
    // 2024. Longer input is left as typed: 1000002024 keeps its ten digits. The mask's 14 digits
    // fit in a qint64.
    mskNumManobra->setText(QString("%1").arg(digitos.toLongLong(), 9, 10, QChar('0')));
    Pesquisa_Manobras(BuscaNumero, mskNumManobra->text().trimmed());
}

void FrmCadManobra_localizar::Exibe_ManobraEscolhida(qint64 numero)
{
    // The number goes out before the close, while this window still exists.
    executaAcaoValor("FrmCadManobra.vvCodManobra", QString::number(numero));
    cmdCancelar_Click();
}

void FrmCadManobra_localizar::cmdexibir_Click()
{
    // Null when the list is empty, and the click then does nothing.
    const QListWidgetItem *i = lstResultado->currentItem();
    if (i && !i->text().isEmpty())
        Exibe_ManobraEscolhida(i->data(Qt::UserRole).toLongLong());
}

void FrmCadManobra_localizar::cmdCancelar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Handles the boxes and the list that installed it; the buttons didn't, so going to Exibir keeps
// the rows.
bool FrmCadManobra_localizar::eventFilter(QObject *o, QEvent *e)
{
    // Leaving a box comes before the next one gains focus. Rows found on leaving the number box
    // therefore stay when the list is next, and are emptied when another search box is.
    if (e->type() == QEvent::FocusIn && o != lstResultado) {
        lstResultado->clear();
    } else if (e->type() == QEvent::FocusOut) {
        if (o == MskDataInicial || o == MskDataFinal)
            datas_LostFocus(static_cast<QLineEdit *>(o));
        else if (o == mskNumManobra)
            mskNumManobra_LostFocus();
    } else if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(e)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (enter && o == lstResultado) {
            cmdexibir_Click();
            return true;
        }
        if (enter && (o == txtFiltroMotivo || o == txtAreaMotivo || o == txtBairro || o == txtLogradouro)) {
            // The first row is already current, so a second Enter shows it. Returning true keeps
            // the key from going further.
            lstResultado->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void FrmCadManobra_localizar::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::manobras
