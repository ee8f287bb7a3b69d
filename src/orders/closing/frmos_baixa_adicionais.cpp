// Tab 11: the utility's own extra fields of a connection. Their names and
// kinds come from DadosAdicionaisUsuarioLayout and their values live in
// DADOSADICIONAISUSUARIO, one row per request (and connection).
//
// A field name is used in SQL only when it is a plain identifier the
// catalogue knows as a column of that table; values are always bound. The
// check and its question run before the closing's transaction, the write
// inside it.

#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/trava.h"
#include "requests/registration/dadosadicionais.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPair>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVector>

namespace rq {

namespace {

const QString kDaVazio = " ";
const QString kDaMarcado = u("þ");
const QString kDaDesmarcado = "q";

// Yes/no cells keep "q"/"þ" as their text and are drawn as a check box.
class DaDelegado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &op, const QModelIndex &i) const override
    {
        const QString t = i.data().toString();
        if (i.column() != 1 || (t != kDaMarcado && t != kDaDesmarcado)) {
            QStyledItemDelegate::paint(p, op, i);
            return;
        }
        QStyleOptionViewItem fundo = op;
        initStyleOption(&fundo, i);
        fundo.text.clear();
        const QWidget *w = op.widget;
        QStyle *s = w ? w->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &fundo, p, w);
        QStyleOptionButton caixa;
        const int lado = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
        caixa.rect = QRect(op.rect.center().x() - lado / 2, op.rect.center().y() - lado / 2, lado, lado);
        caixa.state = QStyle::State_Enabled | (t == kDaMarcado ? QStyle::State_On : QStyle::State_Off);
        s->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, p, w);
    }
};

// The VB key code of a Qt key: what the editors compare.
int daCodigoTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return tecla > 0 && tecla < 128 ? tecla : 0;
    }
}

QString daCelula(const QTableWidget *g, int l, int c)
{
    const QTableWidgetItem *it = g->item(l, c);
    return it ? it->text() : QString();
}

void daEscreve(QTableWidget *g, int l, int c, const QString &t, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    QTableWidgetItem *it = g->item(l, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(l, c, it);
    }
    it->setText(t);
    it->setTextAlignment(a);
}

struct DaLayout {
    QString chave; // the field as stored, untrimmed
    QString campo, titulo, tipo, itens;
    int tamanho = 0;
    bool aceitaDupl = true;
    bool achou = false;
};

// What the grid editor takes for a field: its layout's size, never more
// than the column it is written to holds (a number cell: the column's
// digits, or 100 where the model does not know the column).
int daLargura(const DaLayout &l, bool numerica)
{
    int largura = numerica ? 100 : l.tamanho;
    const schema::Tabela *t = schema::registro().busca(schema::Banco::Contas, "DADOSADICIONAISUSUARIO");
    if (const schema::Coluna *c = t ? t->coluna(l.campo) : nullptr) {
        const int daColuna = limiteDoTipo(c->tipo).largura;
        if (daColuna > 0)
            largura = largura > 0 ? qMin(largura, daColuna) : daColuna;
    }
    // A text column without a length (TEXT) takes what a line holds.
    return largura > 0 ? largura : 32767;
}

const char *kDaLayoutSelect = "SELECT campo, tituloCampo, tipoDados, ItensCaixaOpcao, tamanho, AceitaVlrDupl FROM "
                              "DadosAdicionaisUsuarioLayout";

DaLayout daLayoutDe(const db::Row &x)
{
    auto ouBranco = [&](const char *c) { return x.isNull(c) ? kDaVazio : x.text(c); };
    return {x.text("campo"), x.text("campo").trimmed(), ouBranco("tituloCampo"), ouBranco("tipoDados").trimmed(),
            ouBranco("ItensCaixaOpcao"), int(x.integer("tamanho")), x.text("AceitaVlrDupl").trimmed().toUpper() != "N",
            true};
}

DaLayout daLayoutPor(const char *coluna, const QString &valor)
{
    const db::Rows r = estado().Conexao_Contas->query(
        QString(kDaLayoutSelect) + QString(" WHERE %1 = ? ORDER BY ordemVisualizacao NULLS FIRST").arg(coluna), {valor});
    return r.isEmpty() ? DaLayout() : daLayoutDe(r.front());
}

// The whole layout in its display order: a grid is filled from one read,
// not one per row.
QVector<DaLayout> daLayouts()
{
    QVector<DaLayout> ls;
    for (const db::Row &x :
         estado().Conexao_Contas->query(QString(kDaLayoutSelect) + " ORDER BY ordemVisualizacao NULLS FIRST"))
        ls.push_back(daLayoutDe(x));
    return ls;
}

// What daLayoutPor("campo", campo) reads, taken from the layout in hand.
DaLayout daLayoutDoCampo(const QVector<DaLayout> &ls, const QString &campo)
{
    for (const DaLayout &l : ls)
        if (l.chave == campo)
            return l;
    return {};
}

// The layout's field names that are plain identifiers of the values table.
QStringList daCampos(const QVector<DaLayout> &ls)
{
    static const QRegularExpression plano("^[A-Za-z_][A-Za-z0-9_]*$");
    if (ls.isEmpty())
        return {};
    // The values table's columns in one read: a join that matches nothing
    // still gives one row, named after every column.
    db::Connection &k = *estado().Conexao_Contas;
    QSet<QString> colunas;
    if (k.tableExists("DADOSADICIONAISUSUARIO")) {
        const db::Row vazia = k.query("SELECT d.* FROM (SELECT 1 AS um) u LEFT JOIN DADOSADICIONAISUSUARIO d ON 1 = 0").value(0);
        for (const QString &n : vazia.names())
            colunas.insert(n.toLower());
    }
    QStringList campos;
    for (const DaLayout &l : ls) {
        const QString &c = l.campo;
        if (plano.match(c).hasMatch() && colunas.contains(c.toLower()) && !campos.contains(c, Qt::CaseInsensitive))
            campos << c;
    }
    return campos;
}

QStringList daCampos() { return daCampos(daLayouts()); }

// Whose rows a unique value may repeat on: the request's own and, with a
// connection, the connection's (the closing writes one of them; the
// transfer compares by connection too).
struct DaDono {
    qint32 numReq;
    QString refReq;
    qint64 ligacao;
};

// A field the layout keeps unique: another's row holds the cell's value, as
// the check leaves it in the grid.
bool daRepetido(db::Connection &c, const QString &tabela, const DaLayout &l, const QString &valor, const DaDono &dono)
{
    const db::Dialect &d = c.dialect();
    QString comparacao = l.campo;
    QVariant comparado;
    if (l.tipo == u("Número")) {
        bool ok = false;
        valor.toDouble(&ok);
        if (!ok)
            return false;
        comparado = valor;
    } else if (l.tipo == u("Sim/Não")) {
        comparado = valor == kDaMarcado ? 1 : 0;
    } else {
        if (valor.trimmed().isEmpty())
            return false;
        comparado = valor.trimmed().toUpper();
        if (l.tipo != "Data/Hora")
            comparacao = d.upper("TRIM(" + (l.tipo == "Memorando" ? d.castText(l.campo) : l.campo) + ")");
    }
    QString outros = "(COALESCE(num_requerimento, 0) <> ? OR COALESCE(data_ref_requerimento, '') <> ?)";
    db::Binds binds{dono.numReq, dono.refReq};
    if (dono.ligacao > 0) {
        outros += " AND COALESCE(cod_ligacao, 0) <> ?";
        binds << dono.ligacao;
    }
    return c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + outros + " AND " + comparacao + " = ?",
                    binds + db::Binds{comparado})
               .toLongLong() > 0;
}

bool daDataZero(const QString &t)
{
    const QString v = t.trimmed();
    return v == "00:00:00" || v.startsWith("1900-01-01") || v.startsWith("01/01/1900");
}

} // namespace

void FrmOS_Baixa::montaDadosAdicionais()
{
    auto *caixa = new QVBoxLayout(tabDadosAdicionais);
    MSFlexGrade = new QTableWidget(0, 3);
    MSFlexGrade->setObjectName("MSFlexGrade");
    MSFlexGrade->horizontalHeader()->hide();
    MSFlexGrade->verticalHeader()->hide();
    MSFlexGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrade->setItemDelegate(new DaDelegado(MSFlexGrade));
    MSFlexGrade->installEventFilter(this);
    caixa->addWidget(MSFlexGrade);
    Text1 = new QLineEdit(MSFlexGrade->viewport());
    Text1->setObjectName("Text1");
    Combo2 = new QComboBox(MSFlexGrade->viewport());
    Combo2->setObjectName("Combo2");
    txtMemorando = new QPlainTextEdit(MSFlexGrade->viewport());
    txtMemorando->setObjectName("txtMemorando");
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Combo2), static_cast<QWidget *>(txtMemorando)}) {
        w->hide();
        w->installEventFilter(this);
    }
    connect(MSFlexGrade, &QTableWidget::cellClicked, this, [this] { MSFlexGrade_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    ganchos.Ve_se_existe_DadosAdic = [this] {
        vFechaAoClicar = true;
        vNaoAlternaSimNao = vNaoAbreLista = vEditando = false;
        Ve_se_existe_DadosAdic();
    };
    ganchos.limparTab_DadosAdic = [this] { limparTab_DadosAdic(); };
    baixa::vigia(MSFlexGrade->model(), this, vDadosAdicMexidos);
    ganchosCommit.Valida_DadosAdicionais = [this] { return Confere_DadosAdicionais(); };
    ganchosCommit.Grava_DadosAdicionais = [this](db::Connection &c) { return Grava_DadosAdicionais(c); };
}

namespace {

// The grid's rows: each field's title, its name in the hidden column.
void daMontaLinhas(QTableWidget *g, const QStringList &campos, const QVector<DaLayout> &layouts)
{
    g->setColumnCount(3);
    g->setRowCount(int(campos.size()));
    g->setColumnWidth(0, 2300 / 15);
    g->setColumnWidth(1, 3500 / 15);
    g->setColumnHidden(2, true);
    for (int i = 0; i < campos.size(); ++i) {
        const DaLayout l = daLayoutDoCampo(layouts, campos[i]);
        daEscreve(g, i, 0, l.achou ? l.titulo : QString());
        QFont negrito = g->font();
        negrito.setBold(true);
        g->item(i, 0)->setFont(negrito);
        daEscreve(g, i, 2, campos[i]);
        g->item(i, 2)->setData(Qt::UserRole, l.tipo);
        g->setRowHeight(i, 330 / 15);
    }
}

// A cell as its column stores it.
QVariant daValorGravado(const DaLayout &l, const QString &v)
{
    if (l.tipo == u("Sim/Não"))
        return v == kDaMarcado ? 1 : 0;
    if (l.tipo == u("Número"))
        return v.trimmed().isEmpty() ? QString("0") : FrmOS_Baixa::Retira_Espacos(baixa::limparVirgula(v));
    if (l.tipo == "Data/Hora")
        return v.trimmed().isEmpty() || v.trimmed() == "0" ? kDataZeroServidor.toString("yyyy-MM-dd HH:mm:ss") : v;
    return v.isEmpty() ? kDaVazio : v;
}

} // namespace

void FrmOS_Baixa::Ve_se_existe_DadosAdic()
{
    const QVector<DaLayout> layouts = daLayouts();
    const QStringList campos = daCampos(layouts);
    if (campos.isEmpty())
        return;
    db::Connection &k = *estado().Conexao_Contas;
    const QString sel = "SELECT cod_ligacao, " + campos.join(", ") + " FROM DADOSADICIONAISUSUARIO WHERE ";
    QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    db::Binds chave{vNum_Requerimento, vData_Ref_Requerimento};
    db::Rows r = k.query(sel + onde + " LIMIT 1", chave);
    if (r.isEmpty() && vCod_Ligacao > 0) {
        onde = "cod_ligacao = ?";
        chave = {vCod_Ligacao};
        r = k.query(sel + onde + " LIMIT 1", chave);
    }
    // Cells already typed survive a return to the tab.
    QMap<QString, QString> digitados;
    for (int i = 0; i < MSFlexGrade->rowCount(); ++i)
        digitados[daCelula(MSFlexGrade, i, 2).toLower()] = daCelula(MSFlexGrade, i, 1);
    daMontaLinhas(MSFlexGrade, campos, layouts);
    vIncluiDadosAdic = r.isEmpty();
    for (int i = 0; i < campos.size(); ++i) {
        const QString tipo = daLayoutDoCampo(layouts, campos[i]).tipo;
        if (tipo == u("Sim/Não")) {
            const bool marcado = !r.isEmpty() && (r.front().isNull(campos[i]) || r.front().integer(campos[i]) != 0);
            daEscreve(MSFlexGrade, i, 1, marcado ? kDaMarcado : kDaDesmarcado, Qt::AlignCenter);
            continue;
        }
        QString valor = kDaVazio;
        if (!r.isEmpty()) {
            const QString guardado = r.front().text(campos[i]);
            valor = guardado.isEmpty() ? kDaVazio : tipo == "Data/Hora" && daDataZero(guardado) ? QString() : guardado;
            const QString antes = digitados.value(campos[i].toLower());
            if (!antes.isEmpty() && antes != kDaVazio)
                valor = antes;
        }
        daEscreve(MSFlexGrade, i, 1, valor);
    }
    // The grid as the load showed it (a later re-read keeps typed cells).
    if (!vCargaDadosAdic) {
        QVector<db::Alteracao> tela;
        QMap<QString, QString> titulos;
        for (int i = 0; i < campos.size(); ++i) {
            const DaLayout l = daLayoutDoCampo(layouts, campos[i]);
            tela.push_back({campos[i], daValorGravado(l, daCelula(MSFlexGrade, i, 1))});
            titulos.insert(campos[i], l.titulo.trimmed());
        }
        vCargaDadosAdic = lembraLinha("DADOSADICIONAISUSUARIO", onde, r.isEmpty() ? db::Binds() : chave, r.value(0),
                                      tela, titulos, ConexaoContas().ownDb());
    }
}

namespace {

// Each field's blank value, by its kind.
void daEscreveVazio(QTableWidget *g, int i, const QString &tipo)
{
    static const QString simNao = u("Sim/Não");
    if (tipo == simNao)
        daEscreve(g, i, 1, kDaDesmarcado, Qt::AlignCenter);
    else
        daEscreve(g, i, 1, kDaVazio);
}

} // namespace

void FrmOS_Baixa::limparTab_DadosAdic()
{
    Esconde_EditoresGrade();
    // Rows laid out already are blanked where they are (every reset would
    // read the layout again), and only when something changed in the grid
    // since they were: loading an order with these fields lays them out
    // anew from the layout as it is then.
    if (MSFlexGrade->rowCount() > 0) {
        if (vDadosAdicMexidos)
            for (int i = 0; i < MSFlexGrade->rowCount(); ++i)
                if (const QTableWidgetItem *it = MSFlexGrade->item(i, 2))
                    daEscreveVazio(MSFlexGrade, i, it->data(Qt::UserRole).toString());
        vDadosAdicMexidos = false;
        vIncluiDadosAdic = true;
        return;
    }
    const QVector<DaLayout> layouts = daLayouts();
    const QStringList campos = daCampos(layouts);
    if (campos.isEmpty())
        return;
    MSFlexGrade->setRowCount(0);
    daMontaLinhas(MSFlexGrade, campos, layouts);
    for (int i = 0; i < campos.size(); ++i)
        daEscreveVazio(MSFlexGrade, i, daLayoutDoCampo(layouts, campos[i]).tipo);
    vDadosAdicMexidos = false;
    vIncluiDadosAdic = true;
}

bool FrmOS_Baixa::Verifica_TeclaDigitavel(int codigo)
{
    return !(codigo == 0 || codigo == 8 || codigo == 13 || codigo == 16 || codigo == 17 || codigo == 18 ||
             codigo == 27 || (codigo >= 37 && codigo <= 40) || codigo == 46);
}

QString FrmOS_Baixa::Retira_Espacos(const QString &texto)
{
    QString t = texto;
    return t.remove(' ');
}

void FrmOS_Baixa::Esconde_EditoresGrade()
{
    Text1->hide();
    Combo2->hide();
    txtMemorando->hide();
}

void FrmOS_Baixa::EditaCelulaDadosAdicionais()
{
    const int linha = MSFlexGrade->currentRow();
    if (vEditando || linha < 0 || MSFlexGrade->currentColumn() < 1)
        return;
    const DaLayout l = daLayoutPor("tituloCampo", daCelula(MSFlexGrade, linha, 0));
    if (!l.achou)
        return;
    vEditando = true;
    vLinhaEdicao = linha;
    const QRect celula = MSFlexGrade->visualItemRect(MSFlexGrade->item(linha, 1));
    const QString texto = daCelula(MSFlexGrade, linha, 1);
    auto inicial = [&](bool soDigitos) {
        const int k = vTeclaInicial;
        vTeclaInicial = 0;
        if (!Verifica_TeclaDigitavel(k) || (soDigitos && (k < 48 || k > 57)))
            return QString();
        return QString(QChar(k));
    };
    if (l.tipo != u("Sim/Não"))
        vNaoAlternaSimNao = false;
    if (l.tipo != u("Caixa Opção"))
        vNaoAbreLista = false;
    if (l.tipo == "Texto" || l.tipo == "Data/Hora" || l.tipo == u("Número")) {
        Combo2->hide();
        txtMemorando->hide();
        vCelulaNumerica = l.tipo == u("Número");
        Text1->setGeometry(celula.x(), celula.y(), celula.width(), qMax(celula.height() - 1, 1));
        Text1->setMaxLength(daLargura(l, vCelulaNumerica));
        const QString primeiro = inicial(vCelulaNumerica);
        Text1->setText(primeiro + texto);
        Text1->setCursorPosition(primeiro.isEmpty() ? 0 : 1);
        Text1->show();
        Text1->raise();
        Text1->setFocus();
    } else if (l.tipo == "Memorando") {
        Text1->hide();
        Combo2->hide();
        vLinhaMemorando = linha;
        vColunaMemorando = 1;
        txtMemorando->setGeometry(celula.x(), celula.y(), celula.width(), 1365 / 15);
        txtMemorando->setPlainText(inicial(false) + texto);
        txtMemorando->show();
        txtMemorando->raise();
        txtMemorando->setFocus();
    } else if (l.tipo == u("Sim/Não")) {
        vTeclaInicial = 0;
        Text1->clear();
        txtMemorando->clear();
        Esconde_EditoresGrade();
        if (vNaoAlternaSimNao)
            vNaoAlternaSimNao = false;
        else
            daEscreve(MSFlexGrade, linha, 1, texto != kDaDesmarcado ? kDaDesmarcado : kDaMarcado, Qt::AlignCenter);
    } else if (l.tipo == u("Caixa Opção")) {
        vTeclaInicial = 0;
        Text1->hide();
        txtMemorando->hide();
        Combo2->clear();
        QString item;
        const QString &itens = l.itens;
        for (int i = 0; i < itens.size(); ++i) {
            if (itens[i] == ';') {
                Combo2->addItem(item);
                item.clear();
                if (i + 1 < itens.size() && itens[i + 1] == ' ')
                    ++i;
            } else {
                item += itens[i];
            }
        }
        if (!item.isEmpty())
            Combo2->addItem(item);
        Combo2->setGeometry(celula.x(), celula.y(), celula.width(), Combo2->sizeHint().height());
        Combo2->setCurrentIndex(texto.isEmpty() || texto == kDaVazio ? -1 : Combo2->findText(texto));
        if (vNaoAbreLista) {
            vNaoAbreLista = false;
            Combo2->hide();
        } else {
            Combo2->show();
            Combo2->raise();
            Combo2->setFocus();
            MSFlexGrade->setRowHeight(linha, Combo2->height() + 1);
        }
    }
    vEditando = false;
}

void FrmOS_Baixa::MSFlexGrade_Click()
{
    if (vFechaAoClicar) {
        if (!Text1->isHidden())
            Text1_LostFocus();
        Esconde_EditoresGrade();
    } else {
        vFechaAoClicar = true;
    }
    EditaCelulaDadosAdicionais();
}

void FrmOS_Baixa::MSFlexGrade_KeyDown(int tecla)
{
    if (MSFlexGrade->rowCount() == 0)
        return;
    MSFlexGrade->setCurrentCell(qMax(MSFlexGrade->currentRow(), 0), 1);
    vFechaAoClicar = false;
    vTeclaInicial = daCodigoTecla(tecla);
    MSFlexGrade_Click();
}

void FrmOS_Baixa::Text1_KeyDown(int tecla)
{
    vTeclaViaKeyDown = true;
    const int k = daCodigoTecla(tecla);
    if (k == 13 || k == 38 || k == 40) {
        if (!Text1->isHidden()) {
            daEscreve(MSFlexGrade, vLinhaEdicao, 1, Text1->text());
            Text1->hide();
        }
        if (k == 38)
            Volta_LinhaGrade(vLinhaEdicao);
        else
            Avanca_LinhaGrade(vLinhaEdicao);
    } else if (k == 27) {
        Text1->clear();
        Text1->hide();
    }
    vTeclaViaKeyDown = false;
}

void FrmOS_Baixa::Text1_LostFocus()
{
    if (!Text1->text().isEmpty())
        daEscreve(MSFlexGrade, vLinhaEdicao, 1, Text1->text());
    Text1->hide();
}

void FrmOS_Baixa::txtMemorando_LostFocus()
{
    const QString t = txtMemorando->toPlainText();
    daEscreve(MSFlexGrade, vLinhaMemorando, vColunaMemorando, t.isEmpty() ? kDaVazio : t);
    txtMemorando->hide();
}

void FrmOS_Baixa::Combo2_Click()
{
    daEscreve(MSFlexGrade, vLinhaEdicao, qMax(MSFlexGrade->currentColumn(), 1), Combo2->currentText());
}

void FrmOS_Baixa::Combo2_KeyDown(int tecla)
{
    const int k = daCodigoTecla(tecla);
    if (k == 13)
        Avanca_LinhaGrade(vLinhaEdicao);
    else if (k == 27)
        Combo2->hide();
}

void FrmOS_Baixa::fimGradeDadosAdic()
{
    vFechaAoClicar = true;
    vNaoAlternaSimNao = vNaoAbreLista = false;
    if (!Text1->isHidden())
        Text1_LostFocus();
    if (!txtMemorando->isHidden())
        txtMemorando_LostFocus();
    Combo2->hide();
}

void FrmOS_Baixa::Avanca_LinhaGrade(int linha)
{
    if (linha + 1 >= MSFlexGrade->rowCount()) {
        fimGradeDadosAdic();
        return;
    }
    MSFlexGrade->setCurrentCell(linha + 1, 1);
    vFechaAoClicar = false;
    vNaoAlternaSimNao = true;
    vNaoAbreLista = false;
    MSFlexGrade_Click();
}

void FrmOS_Baixa::Volta_LinhaGrade(int linha)
{
    if (linha < 1) {
        fimGradeDadosAdic();
        return;
    }
    MSFlexGrade->setCurrentCell(linha - 1, 1);
    vFechaAoClicar = false;
    vNaoAlternaSimNao = vNaoAbreLista = true;
    MSFlexGrade_Click();
}

bool FrmOS_Baixa::dadosAdicEvento(QObject *obj, QEvent *ev)
{
    if (!MSFlexGrade)
        return false;
    const bool tecla = ev->type() == QEvent::KeyPress;
    const int k = tecla ? static_cast<QKeyEvent *>(ev)->key() : 0;
    if (obj == MSFlexGrade && tecla) {
        MSFlexGrade_KeyDown(k);
        return true;
    }
    if (obj == Text1) {
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down ||
                      k == Qt::Key_Escape)) {
            Text1_KeyDown(k);
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !Text1->isHidden())
            Text1_LostFocus();
    } else if (obj == Combo2) {
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
            Combo2_KeyDown(k);
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !Combo2->view()->isVisible())
            Combo2->hide();
    } else if (obj == txtMemorando) {
        if (tecla && k == Qt::Key_Escape) {
            txtMemorando_LostFocus();
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !txtMemorando->isHidden())
            txtMemorando_LostFocus();
    }
    return false;
}

bool FrmOS_Baixa::Verifica_SemDadosAdicionais(const QString &codLigacao, const QString &numReq, const QString &ref)
{
    db::Connection &k = *estado().Conexao_Contas;
    if (codLigacao.trimmed().toLongLong() > 0)
        return !k.scalar("SELECT 1 FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = ? LIMIT 1",
                         {codLigacao.trimmed().toLongLong()})
                    .isValid();
    return !k.scalar("SELECT 1 FROM DADOSADICIONAISUSUARIO WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                     "LIMIT 1",
                     {numReq.trimmed().toLongLong(), ref.trimmed()})
                .isValid();
}

int FrmOS_Baixa::Valida_DadosAdicionais()
{
    db::Connection &k = *estado().Conexao_Contas;
    const QStringList campos = daCampos();
    QString problemas;
    int resultado = 0;
    for (int i = 0; i < MSFlexGrade->rowCount(); ++i) {
        const QString titulo = daCelula(MSFlexGrade, i, 0);
        const DaLayout l = daLayoutPor("tituloCampo", titulo);
        if (!l.achou || !campos.contains(l.campo, Qt::CaseInsensitive))
            continue;
        QString valor = daCelula(MSFlexGrade, i, 1);
        if (l.tipo == "Texto" || l.tipo == "Memorando") {
            if (valor.isEmpty())
                daEscreve(MSFlexGrade, i, 1, valor = kDaVazio);
        } else if (l.tipo == u("Número")) {
            if (!valor.isEmpty() && valor != kDaVazio) {
                valor = limparVirgula(Retira_Espacos(valor));
                daEscreve(MSFlexGrade, i, 1, valor);
                bool ok = false;
                valor.toDouble(&ok);
                if (!ok) {
                    problemas += u("- Valor inserido não é um número válido. Verifique em: ") + titulo + "\r\n";
                    resultado = 1;
                    continue;
                }
            } else {
                daEscreve(MSFlexGrade, i, 1, valor = "0");
            }
        } else if (l.tipo == "Data/Hora") {
            const QString v = valor.trimmed();
            if (!v.isEmpty() && v != "0") {
                const bool data = QDateTime::fromString(v, "dd/MM/yyyy HH:mm:ss").isValid() ||
                                  QDateTime::fromString(v, "dd/MM/yyyy HH:mm").isValid() ||
                                  QDate::fromString(v, "dd/MM/yyyy").isValid() || QTime::fromString(v, "HH:mm:ss").isValid() ||
                                  QTime::fromString(v, "HH:mm").isValid();
                if (!data) {
                    problemas += u("- Data/Hora incorreta. Verifique em: ") + titulo + "\r\n";
                    resultado = 1;
                }
            }
        } else if (l.tipo == u("Caixa Opção")) {
            if (valor.trimmed().isEmpty()) {
                problemas += u("- Selecione uma opção. Verifique em: ") + titulo + "\r\n";
                resultado = 1;
            }
        }
        if (!l.aceitaDupl &&
            daRepetido(k, "DADOSADICIONAISUSUARIO", l, valor, {vNum_Requerimento, vData_Ref_Requerimento, vCod_Ligacao})) {
            problemas += u("- Valor inserido no campo ") + titulo + u(" já existe no cadastro de usuários!") + "\r\n";
            resultado = 2;
        }
    }
    if (!problemas.isEmpty())
        caixa::MsgBox(u("Problemas em validar dados adicionais:") + "\r\n\r\n" + problemas + "\r\n" +
                          u("Operação cancelada!"),
                      caixa::Critico, u("Problemas ao validar dados"));
    return resultado;
}

bool FrmOS_Baixa::Confere_DadosAdicionais()
{
    vGravaDadosAdic = false;
    const int r = Valida_DadosAdicionais();
    if (r == 2)
        return false;
    if (r == 1)
        return caixa::MsgBox(u("Deseja continuar a baixa deste requerimento?"), caixa::SimNao, u("Controle de Dados")) ==
               caixa::Yes;
    vGravaDadosAdic = true;
    return true;
}

bool FrmOS_Baixa::Grava_DadosAdicionais(db::Connection &c)
{
    if (!vGravaDadosAdic)
        return true;
    const QStringList campos = daCampos();
    QStringList nomes;
    db::Binds valores;
    QVector<QPair<DaLayout, QString>> unicos;
    for (int i = 0; i < MSFlexGrade->rowCount(); ++i) {
        const DaLayout l = daLayoutPor("tituloCampo", daCelula(MSFlexGrade, i, 0));
        if (!l.achou || !campos.contains(l.campo, Qt::CaseInsensitive))
            continue;
        const QString v = daCelula(MSFlexGrade, i, 1);
        if (!l.aceitaDupl)
            unicos.append({l, v});
        nomes << l.campo;
        valores << daValorGravado(l, v);
    }
    if (nomes.isEmpty())
        return true;
    const QString t = tabContas(c, "DADOSADICIONAISUSUARIO");
    // Another closing (or a transfer) may have stored the value since the
    // check: checked again with the table held until this commit.
    if (!unicos.isEmpty())
        db::lockTable(c, t);
    for (const auto &[l, v] : unicos) {
        if (!daRepetido(c, t, l, v, {vNum_Requerimento, vData_Ref_Requerimento, vCod_Ligacao}))
            continue;
        vTransacao.reset();
        const QString texto = dadosadic::TextoDuplicado(l.titulo);
        recusaCommit(texto, texto, 11, MSFlexGrade);
        return false;
    }
    const db::Binds req{vNum_Requerimento, vData_Ref_Requerimento};
    QString onde;
    db::Binds chave;
    if (c.scalar("SELECT 1 FROM " + t + " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", req)
            .isValid()) {
        onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
        chave = req;
    } else if (vCod_Ligacao > 0 &&
               c.scalar("SELECT 1 FROM " + t + " WHERE cod_ligacao = ? LIMIT 1", {vCod_Ligacao}).isValid()) {
        onde = " WHERE cod_ligacao = ?";
        chave = {vCod_Ligacao};
    }
    // The row the load showed: only the cells the clerk changed, and a
    // field changed elsewhere meanwhile refuses (as the other tabs).
    if (vCargaDadosAdic && vCargaDadosAdic->linha.carregado() && " WHERE " + vCargaDadosAdic->onde == onde &&
        vCargaDadosAdic->chave == chave) {
        QVector<db::Alteracao> novos;
        for (int i = 0; i < nomes.size(); ++i)
            novos.push_back({nomes[i], valores[i]});
        gravaMudadas(c, *vCargaDadosAdic, novos);
        return true;
    }
    if (onde.isEmpty()) {
        c.exec("INSERT INTO " + t + " (cod_ligacao, num_requerimento, data_ref_requerimento, " + nomes.join(", ") +
                   ") VALUES (?, ?, ?" + QString(", ?").repeated(nomes.size()) + ")",
               db::Binds{vCod_Ligacao} + req + valores);
        return true;
    }
    QStringList sets;
    for (const QString &n : nomes)
        sets << n + " = ?";
    if (c.exec("UPDATE " + t + " SET " + sets.join(", ") + onde, valores + chave) == 0)
        throw db::Error(db::ErrorKind::Other, u("Dados adicionais: nenhuma linha gravada."));
    return true;
}

} // namespace rq
