/*
 * Builds the window that prints sent and rejected messages by zone, reading route or connection,
 * and runs the print. Abre constructs it and then calls Form_Load, which reads the route scheme,
 * fills the lists and restores the saved choices; Form_Unload saves them again. A print goes
 * through VerificacaoInicial, the destination question, the table lock and DefineRoteiro, which
 * calls PreparaImpressao for each selection; that fills TEMPORARIO2 for each pass and hands it to
 * Imprime. These steps share filtros_, destino_, interrompido_ and achouAlgum_, so the order
 * matters.
 */
#include "messages/frmlstmonitoracorresp.h"
#include "common/erros_adiados.h"
#include "common/faltas.h"
#include "messages/fila.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "search/frmlocalizar_usuario.h"
#include "search/padrao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::mensagens {

namespace {

const char *const kTelaListagem = "MONITORACORRESP_LISTAGEM";
const char *const kTituloImpressao = "Controle de Impressão";

// Holds the replacement output set through defineSaida. While it is empty, Imprime prints the
// report itself; an empty function passed in brings printing back.
std::function<void(rpt::Relatorio &)> &saidaLst()
{
    static std::function<void(rpt::Relatorio &)> f;
    return f;
}

// The digits typed into a masked box.
QString lstDigitos(const QLineEdit *e)
{
    QString d;
    for (QChar c : e->text())
        if (c.isDigit())
            d += c;
    return d;
}

// Zone, route, sector and block of a Rota_Leitura row at characters 1, 6,
// 11 and 16.
QString lstLinhaRota(const db::Row &r, int partes)
{
    // The padding keeps the parts at fixed characters, and DefineRoteiro later passes this same
    // text to SelecaoRota as the selection, so a change of layout here reaches the print and not
    // just the list.
    QString l = r.text("quadrante_zona").trimmed().rightJustified(2, ' ') + " - " +
                zeros(r.integer("sub_quadrante_rota"), 2);
    if (partes >= 3)
        l += " - " + zeros(r.integer("setor"), 2);
    if (partes >= 4)
        l += " - " + zeros(r.integer("quadra"), 2);
    return l;
}

} // namespace

FrmLstMonitoraCorresp::FrmLstMonitoraCorresp(QWidget *parent) : QWidget(parent)
{
    setObjectName("frmLstMonitoraCorresp");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Análise de correspondências"));
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString dica = "Utilize Ctrl+A para marcar/desmarcar todos os roteiros";

    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    Tabela->setToolTip(dica);
    auto *aba1 = new QWidget, *aba2 = new QWidget, *aba3 = new QWidget;
    Tabela->addTab(aba1, "Quadrante/Zona");
    Tabela->addTab(aba2, "Rota de leitura");
    Tabela->addTab(aba3, u("Ligação"));

    LstQuadranteZona = new QListWidget(aba1);
    LstQuadranteZona->setObjectName("LstQuadranteZona");
    LstQuadranteZona->setSelectionMode(QAbstractItemView::MultiSelection);
    LstQuadranteZona->setFont(fixa);
    LstQuadranteZona->setToolTip(dica);
    ChkAgruparZonas = new QCheckBox("Agrupar zonas", aba1);
    ChkAgruparZonas->setObjectName("ChkAgruparZonas");
    auto *v1 = new QVBoxLayout(aba1);
    v1->addWidget(LstQuadranteZona, 1);
    v1->addWidget(ChkAgruparZonas);

    LstRotaLeitura = new QListWidget(aba2);
    LstRotaLeitura->setObjectName("LstRotaLeitura");
    LstRotaLeitura->setToolTip("Rotas de leitura");
    LstRotaLeitura->setSelectionMode(QAbstractItemView::MultiSelection);
    LstRotaLeitura->setFont(fixa);
    LstRotaLeitura->setFlow(QListView::TopToBottom);
    LstRotaLeitura->setWrapping(true);
    LstRotaLeitura->setResizeMode(QListView::Adjust);
    PnlOpcoes = new QGroupBox(u("Opções"), aba2);
    PnlOpcoes->setObjectName("PnlOpcoes");
    OptQuadra = new QRadioButton("Quadra", PnlOpcoes);
    OptQuadra->setObjectName("OptQuadra");
    OptQuadra->setChecked(true);
    OptSetor = new QRadioButton("Setor", PnlOpcoes);
    OptSetor->setObjectName("OptSetor");
    OptSubQuadrante = new QRadioButton("Sub-qdte", PnlOpcoes);
    OptSubQuadrante->setObjectName("OptSubQuadrante");
    auto *hOp = new QHBoxLayout(PnlOpcoes);
    hOp->addWidget(OptQuadra);
    hOp->addWidget(OptSetor);
    hOp->addWidget(OptSubQuadrante);
    // clicked is emitted for the user's action and not for setChecked, so checking a button from
    // code does not reload the lists.
    connect(OptQuadra, &QRadioButton::clicked, this, [this] { NivelClicado("QUADRA"); });
    connect(OptSetor, &QRadioButton::clicked, this, [this] { NivelClicado("SETOR"); });
    connect(OptSubQuadrante, &QRadioButton::clicked, this, [this] { NivelClicado("SUBQTDE"); });
    auto *v2 = new QVBoxLayout(aba2);
    v2->addWidget(LstRotaLeitura, 1);
    v2->addWidget(PnlOpcoes);

    MskCodLigacao = new QLineEdit(aba3);
    MskCodLigacao->setObjectName("MskCodLigacao");
    // A 0 in the mask allows a digit without requiring one, so the box can be left half filled;
    // the readers take its digits and pad them to six.
    MskCodLigacao->setInputMask("00000-0;_");
    cmdLocalizaUsuario = new QPushButton("...", aba3);
    cmdLocalizaUsuario->setObjectName("cmdLocalizaUsuario");
    connect(cmdLocalizaUsuario, &QPushButton::clicked, this, [this] { cmdLocalizaUsuario_Click(); });
    auto *h3 = new QHBoxLayout;
    h3->addWidget(new QLabel(u("Cód. ligação:"), aba3));
    h3->addWidget(MskCodLigacao);
    h3->addWidget(cmdLocalizaUsuario);
    h3->addStretch();
    auto *v3 = new QVBoxLayout(aba3);
    v3->addLayout(h3);
    v3->addStretch();
    // Qt counts tabs from 0, while Tabela_Click and the other tests in this class count them from
    // 1.
    connect(Tabela, &QTabWidget::currentChanged, this, [this](int i) { Tabela_Click(i + 1); });

    auto *frame1 = new QGroupBox(this);
    frame1->setObjectName("Frame1");
    auto caixaTexto = [&](const char *nome, const QString &mascara) {
        auto *e = new QLineEdit(frame1);
        e->setObjectName(nome);
        if (!mascara.isEmpty())
            e->setInputMask(mascara);
        e->installEventFilter(this);
        return e;
    };
    OptPorMes = new QRadioButton(u("Por mês:"), frame1);
    OptPorMes->setObjectName("OptPorMes");
    MskPorMes = caixaTexto("MskPorMes", "00/0000;_");
    OptPorAno = new QRadioButton("Por ano:", frame1);
    OptPorAno->setObjectName("OptPorAno");
    txtPorAno = caixaTexto("txtPorAno", {});
    txtPorAno->setMaxLength(4);
    OptPeriodo = new QRadioButton(u("Período:"), frame1);
    OptPeriodo->setObjectName("OptPeriodo");
    MskPeriodoInicial = caixaTexto("MskPeriodoInicial", "00/00/0000;_");
    MskPeriodoFinal = caixaTexto("MskPeriodoFinal", "00/00/0000;_");
    auto *g1 = new QGridLayout(frame1);
    g1->addWidget(OptPorMes, 0, 0);
    g1->addWidget(MskPorMes, 0, 1);
    g1->addWidget(OptPorAno, 1, 0);
    g1->addWidget(txtPorAno, 1, 1);
    g1->addWidget(OptPeriodo, 2, 0);
    g1->addWidget(MskPeriodoInicial, 2, 1);
    g1->addWidget(new QLabel(u("à"), frame1), 2, 2);
    g1->addWidget(MskPeriodoFinal, 2, 3);

    auto marca = [&](QWidget *pai, const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, pai);
        c->setObjectName(nome);
        return c;
    };
    auto *frame2 = new QGroupBox(u("Situação"), this);
    frame2->setObjectName("Frame2");
    ChkEnviado = marca(frame2, "ChkEnviado", "Enviado");
    ChkRejeitado = marca(frame2, "ChkRejeitado", "Rejeitado");
    auto *v4 = new QVBoxLayout(frame2);
    v4->addWidget(ChkEnviado);
    v4->addWidget(ChkRejeitado);
    auto *frame3 = new QGroupBox("Tipo", this);
    frame3->setObjectName("Frame3");
    ChkImpressa = marca(frame3, "ChkImpressa", "Impressa");
    ChkSMS = marca(frame3, "ChkSMS", "SMS");
    ChkEmail = marca(frame3, "ChkEmail", "Email");
    auto *v5 = new QVBoxLayout(frame3);
    v5->addWidget(ChkImpressa);
    v5->addWidget(ChkSMS);
    v5->addWidget(ChkEmail);
    ChkApenasReq = marca(this, "ChkApenasReq", "Apenas req.");
    ChkApenasReq->setToolTip("Imprime apenas mensagens com requerimento");
    ChkExibeConteudoMsg = marca(this, "ChkExibeConteudoMsg", u("Exibir conteúdo da mensagem"));

    auto *pnlTipo = new QGroupBox("Tipo imp.", this);
    pnlTipo->setObjectName("PnlTipoImp");
    OptRelatorio = new QRadioButton(u("Relatório"), pnlTipo);
    OptRelatorio->setObjectName("OptRelatorio");
    OptListagem = new QRadioButton("Listagem", pnlTipo);
    OptListagem->setObjectName("OptListagem");
    OptListagem->setChecked(true);
    auto *v6 = new QVBoxLayout(pnlTipo);
    v6->addWidget(OptRelatorio);
    v6->addWidget(OptListagem);
    connect(OptListagem, &QRadioButton::clicked, this, [this] { OptListagem_Click(); });
    connect(OptRelatorio, &QRadioButton::clicked, this, [this] { OptRelatorio_Click(); });

    cmdImprimir = new QPushButton("I&mprimir", this);
    cmdImprimir->setObjectName("cmdImprimir");
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { CmdImprimir_Click(); });
    cmdSair = new QPushButton("&Sair", this);
    cmdSair->setObjectName("cmdSair");
    connect(cmdSair, &QPushButton::clicked, this, [this] { close(); });

    // Through eventFilter the lists get their Ctrl+A and the connection box its clearing and
    // checking on focus changes.
    for (QWidget *w : {static_cast<QWidget *>(LstQuadranteZona), static_cast<QWidget *>(LstRotaLeitura),
                       static_cast<QWidget *>(MskCodLigacao)})
        w->installEventFilter(this);

    auto *dir = new QVBoxLayout;
    dir->addWidget(frame1);
    auto *h = new QHBoxLayout;
    h->addWidget(frame2);
    h->addWidget(frame3);
    dir->addLayout(h);
    dir->addWidget(ChkApenasReq);
    dir->addWidget(ChkExibeConteudoMsg);
    dir->addWidget(pnlTipo);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdImprimir);
    botoes->addWidget(cmdSair);
    dir->addLayout(botoes);
    auto *raiz = new QHBoxLayout(this);
    raiz->addWidget(Tabela, 1);
    raiz->addLayout(dir);
    resize(760, 420);
    // Called by hand because no tab change is signalled after the connection above; it hides the
    // level options and leaves only the first list enabled.
    Tabela_Click(1);
}

FrmLstMonitoraCorresp::~FrmLstMonitoraCorresp()
{
    // Covers a window destroyed without being closed; after a normal close this call returns at
    // once. The child widgets still exist here, since QObject deletes them after this body, so
    // their states can be read.
    Form_Unload();
    esqueceJanela(this);
}

QWidget *FrmLstMonitoraCorresp::Abre()
{
    // Form_Load must follow construction, because it sets up the widgets built there. The window
    // has no parent and deletes itself on close, so the caller must not delete it after that.
    auto *j = new FrmLstMonitoraCorresp;
    j->Form_Load();
    return j;
}

void FrmLstMonitoraCorresp::defineSaida(std::function<void(rpt::Relatorio &)> saida)
{
    saidaLst() = std::move(saida);
}

void FrmLstMonitoraCorresp::Form_Load()
{
    // The level and the route scheme have to be set before EncheLista, which decides from them how
    // many parts a line shows.
    nivel_ = "QUADRA";
    Protecao p;
    db::Rows controle;
    bool semData = false;
    p([&] {
        db::Connection &c = ConexaoContas();
        controle = c.query("SELECT Tipo_Rota_Leit, Data_ult_fech FROM Controle WHERE cod_controle = 1");
        // Without a Controle row the scheme is 1 and no warning is given; the warning is for a row
        // whose closing date is blank. In both cases the processing month stays empty and the date
        // boxes are not filled in.
        esquemaRota_ = controle.isEmpty() ? 1 : int(controle.front().integer("Tipo_Rota_Leit"));
        semData = !controle.isEmpty() && controle.front().text("Data_ult_fech").trimmed().isEmpty();
        mesProcessamento_ = controle.isEmpty() || semData ? QString() : MesProcessamento(c);
    });
    if (semData) {
        caixa::Beep();
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, "Controle de Dados");
    }
    EncheLista();

    const QString s = estado().Sistema_Contas;
    auto le = [&](int i) { return LeGrava_ControleTelas(false, s, kTelaListagem, i); };
    // "0" or blank selects the month filter, "1" the year, "2" the period. Any other value leaves
    // all three unchecked, and VerificacaoInicial then asks for a date filter.
    const QString data = le(1);
    if (data == "0" || data.isEmpty())
        OptPorMes->setChecked(true);
    else if (data == "1")
        OptPorAno->setChecked(true);
    else if (data == "2")
        OptPeriodo->setChecked(true);
    else {
        // An auto-exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the moment of clearing.
        for (QRadioButton *o : {OptPorMes, OptPorAno, OptPeriodo}) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    }
    // These are settings 2 to 7 in array order. Form_Unload writes them from an array in the same
    // order, so both must change together or saved choices move to other boxes.
    QCheckBox *marcas[] = {ChkEnviado, ChkRejeitado, ChkImpressa, ChkSMS, ChkEmail, ChkExibeConteudoMsg};
    for (int i = 0; i < 6; ++i)
        marcas[i]->setChecked(le(i + 2) == "1");
    if (le(8) == "1") {
        // A saved content choice survives the restored "Listagem".
        OptListagem->setChecked(true);
        ChkExibeConteudoMsg->setEnabled(true);
    } else {
        OptRelatorio->setChecked(true);
        // Called by hand because setChecked does not emit clicked, and without it the content box
        // would stay enabled in report mode.
        OptRelatorio_Click();
    }

    // "202403" fills in 03/2024, 2024 and 01/03/2024. The end of the period stays blank, which
    // VerificacaoInicial accepts as long as a start is given.
    if (mesProcessamento_.size() == 6) {
        const QString ano = mesProcessamento_.left(4), mes = mesProcessamento_.mid(4, 2);
        MskPorMes->setText(mes + "/" + ano);
        txtPorAno->setText(ano);
        MskPeriodoInicial->setText("01/" + mes + "/" + ano);
    }
}

void FrmLstMonitoraCorresp::Form_Unload()
{
    // Both closeEvent and the destructor come here, so only the first call saves. The flag is set
    // before saving, so a failed save is not tried again from the destructor.
    if (descarregada_)
        return;
    descarregada_ = true;
    const QString s = estado().Sistema_Contas;
    auto grava = [&](int i, const QString &v) { LeGrava_ControleTelas(true, s, kTelaListagem, i, v); };
    Protecao p;
    p([&] {
        grava(1, OptPorMes->isChecked() ? "0" : OptPorAno->isChecked() ? "1" : "2");
        QCheckBox *marcas[] = {ChkEnviado, ChkRejeitado, ChkImpressa, ChkSMS, ChkEmail, ChkExibeConteudoMsg};
        for (int i = 0; i < 6; ++i)
            grava(i + 2, marcas[i]->isChecked() ? "1" : "0");
        grava(8, OptListagem->isChecked() ? "1" : "2");
    });
}

void FrmLstMonitoraCorresp::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    QWidget::closeEvent(e);
}

void FrmLstMonitoraCorresp::EncheLista()
{
    LstQuadranteZona->clear();
    LstRotaLeitura->clear();
    const Estado &e = estado();
    Protecao p;
    db::Rows rotas;
    if (!p([&] {
            db::Binds b;
            QString sql = "SELECT quadrante_zona, sub_quadrante_rota, setor, quadra FROM Rota_Leitura";
            if (e.RestringeMunicipio)
                sql += " WHERE cod_municipio" + search::ListaIn(search::CodigosMunicipio(e.MunicipiosOperador), b);
            rotas = ConexaoContas().query(sql + " ORDER BY quadrante_zona, sub_quadrante_rota, setor, quadra", b);
        }))
        return;
    const bool esquema1 = esquemaRota_ == 1;
    // Two parts are zone and route, three add the sector, four the block. Scheme 1 stays at two
    // whatever the level.
    const int partes = esquema1 || nivel_ == "SUBQTDE" ? 2 : nivel_ == "SETOR" ? 3 : 4;
    QString zonaAnterior, rotaAnterior;
    bool primeira = true;
    // The query's order puts equal zones and routes next to each other, so comparing with the
    // previous row is enough to drop repeats. At the sector level, rows of one route with sector
    // and block 3/1, 3/2 and 4/1 give two lines, one for sector 3 and one for sector 4.
    for (const db::Row &r : rotas) {
        const QString zona = r.text("quadrante_zona").trimmed().rightJustified(2, ' ');
        if (primeira || zona != zonaAnterior)
            LstQuadranteZona->addItem(zona);
        const QString linha = lstLinhaRota(r, partes);
        // Every row at the block level (and always under scheme 1); the
        // shorter levels add a line when it changes.
        if (esquema1 || partes == 4 || primeira || linha != rotaAnterior)
            LstRotaLeitura->addItem(linha);
        zonaAnterior = zona;
        rotaAnterior = linha;
        primeira = false;
    }
}

void FrmLstMonitoraCorresp::Tabela_Click(int aba)
{
    // Scheme 1 shows two parts at every level, so the level options would change nothing there and
    // stay hidden.
    PnlOpcoes->setVisible(aba == 2 && esquemaRota_ != 1);
    LstQuadranteZona->setEnabled(aba == 1);
    LstRotaLeitura->setEnabled(aba == 2);
    if (aba == 3)
        abrindoBusca_ = false;
}

void FrmLstMonitoraCorresp::NivelClicado(const QString &nivel)
{
    // EncheLista clears both lists, so a click on the level already in use returns here and keeps
    // the selected zones and routes.
    if (nivel == nivel_)
        return;
    nivel_ = nivel;
    EncheLista();
}

void FrmLstMonitoraCorresp::OptListagem_Click()
{
    ChkExibeConteudoMsg->setEnabled(true);
    ChkExibeConteudoMsg->setChecked(false);
}

void FrmLstMonitoraCorresp::OptRelatorio_Click()
{
    // The content choice belongs to the listing alone. Clearing it as well as disabling it
    // matters, because Imprime reads the check state and not whether the box is enabled.
    ChkExibeConteudoMsg->setEnabled(false);
    ChkExibeConteudoMsg->setChecked(false);
}

bool FrmLstMonitoraCorresp::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && (o == LstQuadranteZona || o == LstRotaLeitura)) {
        auto *k = static_cast<QKeyEvent *>(e);
        // A toggle over the whole list: with nothing selected it selects all, and with even one
        // line selected it clears all. Returning true keeps the list's own Ctrl+A, which would
        // only select, from running.
        if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            auto *l = static_cast<QListWidget *>(o);
            const bool nenhuma = l->selectedItems().isEmpty();
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setSelected(nenhuma);
            l->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
            return true;
        }
    }
    // The month and period boxes are emptied on entry so that typing starts at the beginning of
    // the mask; the year is only selected, so typing replaces it. A refusal that puts the focus on
    // a masked box therefore also clears the rejected entry.
    if (e->type() == QEvent::FocusIn) {
        if (o == MskPorMes || o == MskPeriodoInicial || o == MskPeriodoFinal)
            static_cast<QLineEdit *>(o)->clear();
        else if (o == txtPorAno)
            txtPorAno->selectAll();
        else if (o == MskCodLigacao && !abrindoBusca_)
            MskCodLigacao->clear();
    }
    if (e->type() == QEvent::FocusOut && o == MskCodLigacao && !abrindoBusca_)
        MskCodLigacao_LostFocus();
    return QWidget::eventFilter(o, e);
}

void FrmLstMonitoraCorresp::MskCodLigacao_LostFocus()
{
    const QString d = lstDigitos(MskCodLigacao);
    if (d.isEmpty())
        return;
    // The last digit is the check digit and the five before it the code: typing 1234 gives 001234,
    // so connection 123 with check digit 4. An empty box is accepted here and refused only when
    // printing.
    const QString seis = d.rightJustified(6, '0');
    Protecao p;
    db::Rows r;
    if (!p([&] {
            r = ConexaoContas().query("SELECT cod_ligacao, dv_ligacao FROM usuario WHERE cod_ligacao = ?",
                                      {seis.left(5).toInt()});
        }))
        return;
    if (r.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Código de ligação não encontrado. Verifique...!"), caixa::Informacao, "Controle de Dados");
        MskCodLigacao->setFocus();
    } else if (seis.right(1) != QString::number(r.front().integer("dv_ligacao"))) {
        caixa::Beep();
        caixa::MsgBox(u("Dígito verificador incorreto. Verifique...!"), caixa::Critico, "Controle de Dados");
        MskCodLigacao->setFocus();
    }
}

void FrmLstMonitoraCorresp::cmdLocalizaUsuario_Click()
{
    // While the search window is being opened, this flag keeps eventFilter from clearing the
    // connection box or checking its content as the focus moves.
    abrindoBusca_ = true;
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    d->vTipoRotaLeitura = esquemaRota_ == 1 ? "1" : QString::number(esquemaRota_);
    d->Abre("FrmLstMonitoraCorresp", false);
    abrindoBusca_ = false;
}

bool FrmLstMonitoraCorresp::recusa(const QString &texto, int estilo, QWidget *foco, const QString &titulo)
{
    // The result is always false, so a check can refuse and return in one statement. The focus
    // moves after the message is closed; with no widget given it stays where it was.
    caixa::Beep();
    caixa::MsgBox(texto, estilo, titulo.isEmpty() ? u(kTituloImpressao) : titulo);
    if (foco)
        foco->setFocus();
    return false;
}

TipoFiltroData FrmLstMonitoraCorresp::tipoData() const
{
    if (OptPorMes->isChecked())
        return TipoFiltroData::PorMes;
    if (OptPorAno->isChecked())
        return TipoFiltroData::PorAno;
    if (OptPeriodo->isChecked())
        return TipoFiltroData::Periodo;
    return TipoFiltroData::Nenhum;
}

bool FrmLstMonitoraCorresp::VerificacaoInicial()
{
    // The checks run in a fixed order (selection, date, situation, kind) and stop at the first
    // refusal. Only the tab in view has to hold a selection; what is selected on the others is
    // ignored, as DefineRoteiro does.
    const int aba = Tabela->currentIndex() + 1;
    const int anoAtual = QDate::currentDate().year();
    auto anoRuim = [&](int ano) { return ano < 1900 || ano > anoAtual; };
    if (aba == 1 && LstQuadranteZona->selectedItems().isEmpty())
        return recusa(u("Quadrante/Zona não informado. Verifique...!"), caixa::Informacao);
    if (aba == 2 && LstRotaLeitura->selectedItems().isEmpty())
        return recusa(u("Roteiro não informado. Verifique...!"), caixa::Informacao);
    if (aba == 3 && lstDigitos(MskCodLigacao).isEmpty())
        return recusa(u("Código de ligação não informado. Verifique...!"), caixa::Informacao, MskCodLigacao);
    switch (tipoData()) {
    case TipoFiltroData::PorMes: {
        const QString d = lstDigitos(MskPorMes);
        if (d.isEmpty())
            return recusa(u("Mês não informado. Verifique...!"), caixa::Informacao, MskPorMes);
        const int mes = d.left(2).toInt();
        // The length test catches gaps in the mask: "1_/2024" leaves the digits 12024, which would
        // otherwise be read as month 12. Six digits are needed before the year can be taken from
        // the third on.
        if (d.size() < 6 || mes < 1 || mes > 12)
            return recusa(u("Mês inválido...!"), caixa::Critico, MskPorMes);
        if (anoRuim(d.mid(2, 4).toInt()))
            return recusa(u("Ano inválido para o filtro...!"), caixa::Critico, MskPorMes);
        break;
    }
    case TipoFiltroData::PorAno: {
        const QString d = txtPorAno->text().trimmed();
        if (d.isEmpty())
            return recusa(u("Ano não informado. Verifique...!"), caixa::Informacao, txtPorAno);
        if (!soDigitos(d) || anoRuim(d.toInt()))
            return recusa(u("Ano inválido para o filtro...!"), caixa::Critico, txtPorAno);
        break;
    }
    case TipoFiltroData::Periodo: {
        const QString i = lstDigitos(MskPeriodoInicial), f = lstDigitos(MskPeriodoFinal);
        // One end of the period may stay open, so only two blank boxes are refused. An empty text
        // also gives an invalid QDate, which is why each test below first asks whether anything
        // was typed.
        if (i.isEmpty() && f.isEmpty())
            return recusa(u("Informe pelo menos uma data para o período...!"), caixa::Informacao, MskPeriodoInicial);
        const QDate di = QDate::fromString(i, "ddMMyyyy"), df = QDate::fromString(f, "ddMMyyyy");
        const QString anoPeriodo = u("Ano inválido para o filtro \"Período\". Verifique...!");
        if (!i.isEmpty() && !di.isValid())
            return recusa(u("Data inicial inválida. Verifique...!"), caixa::Critico, MskPeriodoInicial);
        if (!i.isEmpty() && anoRuim(di.year()))
            return recusa(anoPeriodo, caixa::Critico, MskPeriodoInicial);
        if (!f.isEmpty() && !df.isValid())
            return recusa(u("Data final inválida. Verifique...!"), caixa::Critico, MskPeriodoFinal);
        if (!f.isEmpty() && anoRuim(df.year()))
            return recusa(anoPeriodo, caixa::Critico, MskPeriodoFinal);
        // Equal dates pass, so a period can be a single day.
        if (di.isValid() && df.isValid() && df < di)
            return recusa(u("Data final menor que data inicial no período. Verifique...!"), caixa::Critico,
                          MskPeriodoFinal, "Controle de Dados");
        break;
    }
    case TipoFiltroData::Nenhum:
        return recusa(u("Informe um filtro de data para impressão...!"), caixa::Exclamacao);
    }
    if (!ChkEnviado->isChecked() && !ChkRejeitado->isChecked())
        return recusa(u("Informe uma situação da correspondência...!"), caixa::Exclamacao);
    if (!ChkImpressa->isChecked() && !ChkSMS->isChecked() && !ChkEmail->isChecked())
        return recusa(u("Informe um tipo de correspondência...!"), caixa::Exclamacao);
    return true;
}

void FrmLstMonitoraCorresp::CmdImprimir_Click()
{
    if (!VerificacaoInicial())
        return;
    interrompido_ = false;
    achouAlgum_ = false;
    // Ask first, lock after: the question never waits on the clerk while this
    // workstation holds the shared table (another one would be refused).
    const int destino = Pergunta_DestinoImpressao();
    // A negative answer skips the loop below altogether: the table is neither locked nor touched,
    // and the closing message says the process was interrupted.
    if (destino < 0)
        interrompido_ = true;
    else
        destino_ = destino;
    // A failure while the lock is held is told once it is released; Retry
    // there runs the whole print again.
    for (int resposta = 0, contador = 0; !interrompido_;) {
        // Declared outside the inner block so that it outlives the lock, the hourglass and the
        // protection object, all released at that block's end. The answer and the counter live in
        // the loop header and so keep their values from one attempt to the next.
        ErrosAdiados adiados;
        {
            Ampulheta a;
            std::unique_ptr<db::Reserva> trava;
            Protecao p;
            // Without the lock the run does not touch the shared table.
            if (!p([&] { trava = SeguraTabelaTrabalho(ConexaoContas(), "ctrl_temporario2", true); })) {
                interrompido_ = true;
            } else {
                auto data = [](QLineEdit *e) {
                    const QString d = lstDigitos(e);
                    return d.size() == 8 ? d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4) : QString();
                };
                const QString mes = lstDigitos(MskPorMes);
                // The month's digits 032024 become "03/2024". Values of all the date kinds are
                // passed, though only the chosen one was checked, and tipoData() says which
                // applies. The result is kept in filtros_ because both the filling of the table
                // and the report headings read it.
                filtros_ = DefineFiltros(tipoData(), mes.left(2) + "/" + mes.mid(2), txtPorAno->text(),
                                         data(MskPeriodoInicial), data(MskPeriodoFinal), ChkImpressa->isChecked(),
                                         ChkSMS->isChecked(), ChkEmail->isChecked(), ChkApenasReq->isChecked());
                DefineRoteiro();
            }
        }
        // A true result means another attempt. Both flags are then reset: interrompido_ left true
        // would end the loop, and achouAlgum_ would report rows found by the failed run.
        if (!adiados.relata(resposta, contador))
            break;
        interrompido_ = false;
        achouAlgum_ = false;
    }
    caixa::Beep();
    // Interruption is tested first, so a run that failed midway reports it even when some reports
    // had already gone out.
    const QString fim = interrompido_ ? "Processo interrompido!"
                        : achouAlgum_ ? u("Término de impressão!")
                                      : "Nenhum registro encontrado!";
    caixa::MsgBox(fim, caixa::Informacao, u(kTituloImpressao));
}

void FrmLstMonitoraCorresp::DefineRoteiro()
{
    const bool esquema1 = esquemaRota_ == 1;
    switch (Tabela->currentIndex() + 1) {
    case 1: {
        QStringList zonas;
        for (int i = 0; i < LstQuadranteZona->count(); ++i)
            if (LstQuadranteZona->item(i)->isSelected())
                zonas << LstQuadranteZona->item(i)->text();
        // Grouped, three selected zones make one selection and share a report; ungrouped, they
        // make three, each filled and printed separately.
        if (ChkAgruparZonas->isChecked())
            PreparaImpressao(SelecaoZonas(zonas, esquema1));
        else
            for (const QString &z : zonas)
                PreparaImpressao(SelecaoZonas({z}, esquema1));
        if (LstQuadranteZona->count() > 0)
            LstQuadranteZona->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        break;
    }
    case 2:
        // Each selected line becomes a selection of its own. The level goes along with the text
        // because it tells how many parts the line holds.
        for (int i = 0; i < LstRotaLeitura->count(); ++i)
            if (LstRotaLeitura->item(i)->isSelected())
                PreparaImpressao(SelecaoRota(LstRotaLeitura->item(i)->text(), nivel_, esquema1));
        if (LstRotaLeitura->count() > 0)
            LstRotaLeitura->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        break;
    default: {
        // Padded in the same way as in the box's own check: 1234 becomes "00123-4".
        const QString d = lstDigitos(MskCodLigacao).rightJustified(6, '0');
        PreparaImpressao(SelecaoLigacao(d.left(5) + "-" + d.right(1)));
        break;
    }
    }
}

void FrmLstMonitoraCorresp::PreparaImpressao(const SelecaoListagem &s)
{
    db::Connection &c = ConexaoContas();
    const bool listagem = OptListagem->isChecked();
    int contador = 0;
    // Sent messages come first, then rejected ones, each as a separate pass with its own table
    // content and its own report. An unchecked situation is skipped.
    for (bool rejeitadas : {false, true}) {
        if ((rejeitadas ? ChkRejeitado : ChkEnviado)->isChecked() == false)
            continue;
        int linhas = 0;
        Protecao p;
        const bool ok = p([&] {
            db::Transaction t(c);
            // The table holds only the rows of the pass being printed.
            c.exec("DELETE FROM TEMPORARIO2");
            // The fill works on a copy, and the counter moves on only after the commit. It carries
            // over from the sent pass to the rejected one.
            int n = contador;
            linhas = listagem ? PreencheListagem(c, s, filtros_, rejeitadas, ChkExibeConteudoMsg->isChecked(), n)
                              : PreencheResumo(c, s, filtros_, rejeitadas, n);
            // Committed before Imprime is called, so the rows are stored by the time the report
            // runs and no transaction stays open while it prints.
            t.commit();
            contador = n;
        });
        if (!ok) {
            interrompido_ = true;
            return;
        }
        if (linhas > 0) {
            achouAlgum_ = true;
            // The flag may still be set from an earlier selection, since DefineRoteiro goes on to
            // the next one after a failure; those later selections then print nothing.
            if (!interrompido_)
                Imprime(s, rejeitadas);
        }
        // The report mode empties the table after each pass; the listing leaves its rows there
        // until the next pass deletes them.
        if (!listagem)
            p([&] { c.exec("DELETE FROM TEMPORARIO2"); });
    }
}

void FrmLstMonitoraCorresp::Imprime(const SelecaoListagem &s, bool rejeitadas)
{
    const Estado &e = estado();
    const bool listagem = OptListagem->isChecked();
    // The listing uses one template for both passes and tells them apart through the status
    // formula below; the report has a template for each.
    const QString modelo = listagem ? "listagemCorrespondencia.rpt"
                           : rejeitadas ? "RelatorioCorrespondenciaRejeitada.rpt"
                                        : "RelatorioCorrespondenciaEnviada.rpt";
    rpt::Relatorio r;
    Protecao p;
    p([&] {
        r.setReportFileName(QDir(e.DirExe_Contas).filePath(modelo));
        r.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        r.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "TEMPORARIO2"));
        Conecta_Relatorio(r);
        // The kind label and the titles go in as they are, so they must already be valid formula
        // expressions. The content and status values get their quotes here.
        r.setFormula(0, "vTipoListagem = " + filtros_.rotuloTipo);
        r.setFormula(1, u("vExibeConteudo = '") + (ChkExibeConteudoMsg->isChecked() ? "SIM" : u("NÃO")) + "'");
        r.setFormula(2, "vRota_Leitura = " + s.titulo);
        r.setFormula(3, "vTitulo1 = " + (listagem ? QString("''") : filtros_.titulo1));
        r.setFormula(4, "vTitulo2 = " + (listagem ? QString("''") : filtros_.titulo2));
        r.setFormula(5, "vStatusMsg = '" + (listagem ? (rejeitadas ? u("não enviadas") : QString("enviadas")) : "") + "'");
    });
    r.setDestination(destino_);
    p([&] {
        // A replacement output receives the report fully set up, with files, formulas and
        // destination, in place of the print.
        if (saidaLst())
            saidaLst()(r);
        else
            r.PrintReport();
    });
}

} // namespace rq::mensagens
