/*
 * Shows one stored request as a dossier spread over eleven tabs and lets the clerk release its
 * service order, print results, slips and labels, and keep movements and attachments. A number
 * leads Ve_se_existe to the row, and consultaPasso then fills the tabs section by section,
 * stopping at the first section that is given up. Limpar_Variaveis brings the window back to its
 * empty state and has to run before another request is loaded. The release actions work from the
 * row remembered at load time (retratoLib_ with chaveLib_), and ordensOS_ runs parallel to the
 * rows of the order grid. Temporary tables obtained in Form_Load live until Form_Unload.
 */
#include "consult/frmrequerimentoconsulta.h"
#include "common/faltas.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "search/frmlocalizar_requerente.h"
#include "search/retorno_requerimento.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QItemSelectionModel>
#include <QPalette>
#include <QSignalBlocker>

namespace rq::consulta {

namespace {

// One name with several uses: object name, key in the window registry, form name in the audit, and
// the value the map window's vvFormChamada property is compared with. Changing it in one place
// only would break those matches.
const QString kNomeConsulta = QStringLiteral("FrmRequerimentoConsulta");
const QString kTituloConsulta = QStringLiteral("Controle de Dados");
// Sizes are kept in twips and divided by this, 15 to a pixel. The division is between integers and
// drops the rest: 1280 twips give 85 pixels.
constexpr int kTwipsConsulta = 15;

// Boxes start read-only; the few the clerk types in are opened with setReadOnly(false) right after
// they are made. The object name is also the key under which caixas_ finds the box.
QLineEdit *caixaC(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

QPushButton *botaoC(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

QListWidget *listaC(QWidget *pai, const char *nome)
{
    auto *l = new QListWidget(pai);
    l->setObjectName(nome);
    return l;
}

QLabel *rotuloC(QWidget *pai, const char *nome, const QString &texto)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

// A box and its caption. `nome` becomes the object name and the key in caixas_, so it has to match
// the keys of the texts handed to aplica; a name without a match there is simply passed over.
struct CampoC {
    const char *nome, *rotulo;
};

// The boxes of tabs 1 to 4, in the order they are laid out.
const CampoC kAba1[] = {{"TxtCod_Ligacao", "Ligação:"},
                        {"TxtOSconfirmada", "OS liberada:"},
                        {"TxtDeferimento", "Deferido:"},
                        {"TxtDeferimento_data", "Data deferimento:"},
                        {"TxtNum_Protocolo", "Protocolo:"},
                        {"TxtPossui_Ligacao", "Possui ligação:"},
                        {"TxtEnd_servico", "End. serviço:"},
                        {"txtCodLogradouroServico", "Cód. logradouro:"},
                        {"txtNumLogradouroServico", "Número:"},
                        {"TxtEnd_paralelos", "Paralelas:"},
                        {"TxtMapa_Cadastral", "Mapa cadastral:"},
                        {"TxtobservacaoReq", "Obs. requerimento:"},
                        {"txtObservacao", "Observação:"}};
// Position decides the place on the page, so an entry put in the middle shifts all that follow.
// The nineteen entries take ten rows, and the combo boxes and the service list continue from row
// 10.
const CampoC kAba2[] = {{"TxtNum_pedido", "Pedido:"},
                        {"TxtNome_Usuario", "Usuário:"},
                        {"TxtNome_Proprietario", "Proprietário:"},
                        {"TxtCadLote", "Cad. lote:"},
                        {"txtCondominio", "Condomínio:"},
                        {"TxtTipo_Ligacao", "Tipo ligação:"},
                        {"txtNumHidrometro", "Hidrômetro:"},
                        {"TxtEconomias", "Economias:"},
                        {"TxtTipo_CobrancaPed", "Tipo cobrança:"},
                        {"txtsai_ordem_corte", "Sai ordem corte:"},
                        {"TxtSujeita_multa", "Sujeita multa:"},
                        {"TxtSujeita_ICMS", "Sujeita ICMS:"},
                        {"TxtSujeita_DivAtiva", "Sujeita dív. ativa:"},
                        {"TxtTipoEntregaConta", "Entrega conta:"},
                        {"txtVencimento", "Vencimento:"},
                        {"TxtEnd_Corr", "End. corresp.:"},
                        {"txtCadMacro", "Macro:"},
                        {"txtobs_conta", "Obs. conta:"},
                        {"txtobs_leitura", "Obs. leitura:"}};
// Captions such as "extensão:" and "material:" repeat and only make sense after the entry that
// names the pipe, for example "Água, rede - lado:". Keep each group together and in this order.
const CampoC kAba3[] = {{"TxtMacro", "Macro:"},
                        {"TxtLado_Rede_agua", "Água, rede - lado:"},
                        {"TxtExtensao_Rede_Agua", "extensão:"},
                        {"TxtProfundidade_Rede_Agua", "profundidade:"},
                        {"TxtDiametro_Rede_Agua", "diâmetro:"},
                        {"TxtLoc_rede_agua", "localização:"},
                        {"TxtCod_RedeMat_Agua", "material:"},
                        {"TxtLado_Ramal_Agua", "Água, ramal - lado:"},
                        {"TxtRef_ramal_agua", "referência:"},
                        {"TxtExtensao_Ramal_Agua", "extensão:"},
                        {"txtProfundidade_Ramal_Agua", "profundidade:"},
                        {"TxtDiametro_Ramal_Agua", "diâmetro:"},
                        {"txtCod_RamalMat_Agua", "material:"},
                        {"TxtPavimentacaoAgua", "Pavimentação água:"},
                        {"TxtConservacaoAgua", "Conservação água:"},
                        {"TxtLado_rede_esgoto", "Esgoto, rede - lado:"},
                        {"TxtExtensao_Rede_Esgoto", "extensão:"},
                        {"TxtProfundidade_Rede_Esgoto", "profundidade:"},
                        {"TxtDiametro_Rede_Esgoto", "diâmetro:"},
                        {"TxtLoc_rede_Esgo", "localização:"},
                        {"TxtCod_RedeMat_Esgo", "material:"},
                        {"TxtLado_ramal_esgoto", "Esgoto, ramal - lado:"},
                        {"TxtRef_ramal_esgoto", "referência:"},
                        {"TxtExtensao_Ramal_Esgoto", "extensão:"},
                        {"TxtProfundidade_Ramal_Esgoto", "profundidade:"},
                        {"TxtDiametro_Ramal_Esgoto", "diâmetro:"},
                        {"TxtCod_RamalMat_Esgo", "material:"},
                        {"TxtPavimentacaoEsgoto", "Pavimentação esgoto:"},
                        {"TxtConservacaoEsgoto", "Conservação esgoto:"},
                        {"TxtExtensao_terreno", "Extensão terreno:"},
                        {"Txtarea_construida", "Área construída:"},
                        {"TxtReservatorio", "Reservatório:"}};
const CampoC kAba4[] = {{"TxtPasseio", "Passeio:"},
                        {"TxtColetaLixo", "Coleta de lixo:"},
                        {"TxtLimpezaPub", "Limpeza pública:"},
                        {"TxtTerrenoBaldio", "Terreno baldio:"},
                        {"TxtTestada", "Testada:"}};

// A grid column: UTF-8 title, width in twips and horizontal alignment. montaGradeC adds the
// vertical centring.
struct ColunaC {
    const char *titulo;
    int twips;
    Qt::Alignment alinhamento;
};
// Other code addresses these columns by number: 0 order number, 1 nature, 3 execution, 4 team, 7
// reading, 11 observation. Moving a column means changing Grade_DblClick, CmdOS_Imprimir_Click and
// Tabela_Click too, and the cells filled by Preencher_DadosOS.
const ColunaC kColunasGrade[] = {
    {"Num. OS", 1280, Qt::AlignCenter},      {"Natureza", 2940, Qt::AlignLeft},       {"Emissão", 1100, Qt::AlignCenter},
    {"Execução", 3900, Qt::AlignCenter},     {"Executado por", 3100, Qt::AlignCenter}, {"Duração", 1500, Qt::AlignCenter},
    {"Hidrômetro", 1800, Qt::AlignCenter},   {"Leitura", 1500, Qt::AlignCenter},     {"Lacre", 1500, Qt::AlignLeft},
    {"Veículo", 2000, Qt::AlignLeft},        {"Def.", 700, Qt::AlignCenter},          {"Observação", 5200, Qt::AlignLeft},
    {"Classificação", 3300, Qt::AlignLeft},  {"Operador (Baixa)", 3000, Qt::AlignCenter}};
// consultaPasso fills exactly these seven cells for a slip, and Grade02_DblClick takes column 0 as
// the slip number and column 3 as the payment date that blocks a reprint.
const ColunaC kColunasGrade02[] = {{"Num. guia", 1800, Qt::AlignCenter}, {"Valor", 1200, Qt::AlignRight},
                                   {"Dt vencto", 1200, Qt::AlignCenter}, {"Dt pagto", 1200, Qt::AlignCenter},
                                   {"Bc pagto", 1200, Qt::AlignCenter},  {"Complemento", 1200, Qt::AlignCenter},
                                   {"Meio de Pagamento", 3000, Qt::AlignCenter}};

// The grid laid out from its column table: titles, widths and the
// alignment each data cell takes.
void montaGradeC(QTableWidget *g, const ColunaC *colunas, int n, int alturaTitulo, int alturaLinha)
{
    // The columns must exist before titles and widths can be given to them.
    g->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        auto *t = new QTableWidgetItem(rq::u(colunas[i].titulo));
        t->setTextAlignment(Qt::AlignCenter);
        g->setHorizontalHeaderItem(i, t);
        g->setColumnWidth(i, colunas[i].twips / kTwipsConsulta);
    }
    g->horizontalHeader()->setFixedHeight(alturaTitulo / kTwipsConsulta);
    g->verticalHeader()->setDefaultSectionSize(alturaLinha / kTwipsConsulta);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Alignment belongs to the cell items, which are thrown away whenever the grid is blanked. The
    // values are therefore kept on the grid itself for limpaGradeC to use again; a left column is
    // stored as 129 (1 for left, 128 for vertical centre).
    g->setProperty("alinhamentos", [&] {
        QVariantList a;
        for (int i = 0; i < n; ++i)
            a << int(colunas[i].alinhamento | Qt::AlignVCenter);
        return a;
    }());
}

// Blanks every data cell of a grid cut to `linhas` data rows.
void limpaGradeC(QTableWidget *g, int linhas)
{
    // clearContents removes the data items and leaves the column titles; the row count is set
    // afterwards, so it can shrink or grow the grid.
    g->clearContents();
    g->setRowCount(linhas);
    // Written by montaGradeC, which must have run before. Without it each value would read as 0
    // and the cells would lose their alignment.
    const QVariantList a = g->property("alinhamentos").toList();
    // Each cell gets an item, even an empty one. Callers rely on it: they write item(r,
    // c)->setText without testing for null.
    for (int r = 0; r < linhas; ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::Alignment(a.value(c).toInt()));
            g->setItem(r, c, item);
        }
}

// The requests database open is the live one, not a month-closing copy.
bool bancoVivoC()
{
    // Case and outer blanks do not count in the comparison. The full release button and the
    // paid-bill panel are shown only when this holds.
    const Estado &e = estado();
    return e.NomeBancodeDados_Requerimento.trimmed().toUpper() == e.NomePadrao_Requerimento.trimmed().toUpper();
}

// Navy is the usual colour of the release box; dark red is used when LeDadosGerais sets
// osConfirmadaVermelha.
const QColor kAzulEscuroC(0, 0, 128);
const QColor kVermelhoEscuroC(128, 0, 0);

// Changes only the text colour, on a copy of the box's own palette. Set without a colour group, it
// applies to the active, inactive and disabled states alike.
void corTextoC(QLineEdit *e, const QColor &cor)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Text, cor);
    e->setPalette(p);
}

// Looks through all widgets of the application, hidden ones included, by object name. The pointer
// is null when there is no map window and is not owned here, so it is looked up again each time
// and never stored.
QWidget *janelaMapaC()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == "FrmExibePelvora")
            return w;
    return nullptr;
}

} // namespace

// The window is reached through the registry under kNomeConsulta, with the lambda to build it;
// closeEvent takes it out again.
FrmRequerimentoConsulta *FrmRequerimentoConsulta::Abre()
{
    auto *j = janelaMantida<FrmRequerimentoConsulta>(kNomeConsulta, [] { return new FrmRequerimentoConsulta; });
    mostraJanela(j);
    return j;
}

// The cast passes a null pointer on and gives null for a window of another class, so callers have
// to test the result.
FrmRequerimentoConsulta *FrmRequerimentoConsulta::aberta()
{
    return qobject_cast<FrmRequerimentoConsulta *>(janelaAberta(kNomeConsulta));
}

// Entry point for other windows: opens the consultation and loads the request whose displayed
// number is given.
FrmRequerimentoConsulta *FrmRequerimentoConsulta::Consulta(const QString &numeroTela)
{
    FrmRequerimentoConsulta *j = Abre();
    // Clearing comes first because it also blanks the number box; the other way round the number
    // would be lost before the lookup reads it.
    j->Limpar_Variaveis();
    j->TxtNum_requerimento->setText(numeroTela.trimmed());
    j->Ve_se_existe();
    return j;
}

FrmRequerimentoConsulta::FrmRequerimentoConsulta()
{
    setObjectName(kNomeConsulta);
    // Closing deletes the object, which is why closeEvent must also drop it from the window
    // registry.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(" Consulta de requerimentos"));
    // The widgets have to exist before Form_Load fills, hides and resizes them.
    montaTela();
    Form_Load();
}

// Builds the whole window once. Pages come first, in tab order, and the signals are connected at
// the end, so nothing done while building reaches a handler.
void FrmRequerimentoConsulta::montaTela()
{
    auto *raiz = new QVBoxLayout(this);

    Painel_0 = new QGroupBox(this);
    Painel_0->setObjectName("Painel_0");
    auto *cab = new QGridLayout(Painel_0);
    TxtNum_requerimento = caixaC(Painel_0, "TxtNum_requerimento");
    // The number is the one header box open for typing; the others are filled from the stored row.
    TxtNum_requerimento->setReadOnly(false);
    // A request is looked up by its number as shown ("000123.012024-7").
    limitaTextoLivre(TxtNum_requerimento, int(NumeroTela(0, "000000", 0).size()), u("Requerimento"));
    TxtData_requerimento = caixaC(Painel_0, "TxtData_requerimento");
    TxtTipo_Requerimento = caixaC(Painel_0, "TxtTipo_Requerimento");
    TxtSituacao = caixaC(Painel_0, "TxtSituacao");
    TxtData_CadContasConsumo = caixaC(Painel_0, "TxtData_CadContasConsumo");
    TxtId_Operador = caixaC(Painel_0, "TxtId_Operador");
    // Dates are shown with their time: the boxes take it whole.
    for (QLineEdit *e : {TxtData_requerimento, TxtData_CadContasConsumo})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/0000 00:00:00") + 16);
    TxtTempoExecucao = caixaC(Painel_0, "TxtTempoExecucao");
    Label_AlteracaoNatureza = rotuloC(Painel_0, "Label_AlteracaoNatureza", QString());
    Label_16 = rotuloC(Painel_0, "Label_16", rq::u("Situação:"));
    Label_29 = rotuloC(Painel_0, "Label_29", "Envio CC: ");
    cab->addWidget(new QLabel("No. requerimento:", Painel_0), 0, 0);
    cab->addWidget(TxtNum_requerimento, 0, 1);
    cab->addWidget(new QLabel("Data:", Painel_0), 0, 2);
    cab->addWidget(TxtData_requerimento, 0, 3);
    cab->addWidget(new QLabel("Op:", Painel_0), 0, 4);
    cab->addWidget(TxtId_Operador, 0, 5);
    cab->addWidget(new QLabel("Requerimento:", Painel_0), 1, 0);
    cab->addWidget(TxtTipo_Requerimento, 1, 1, 1, 3);
    cab->addWidget(new QLabel("Tempo exec.:", Painel_0), 1, 4);
    cab->addWidget(TxtTempoExecucao, 1, 5);
    cab->addWidget(Label_AlteracaoNatureza, 2, 0, 1, 6);
    cab->addWidget(Label_16, 3, 0);
    cab->addWidget(TxtSituacao, 3, 1, 1, 3);
    cab->addWidget(Label_29, 3, 4);
    cab->addWidget(TxtData_CadContasConsumo, 3, 5);
    raiz->addWidget(Painel_0);

    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    // The positions are used as plain numbers elsewhere: tabs 2 to 6 stay hidden until a request
    // has something for them, 8 holds the service orders and 10 the attachments. A tab inserted
    // here shifts those numbers.
    const char *abas[] = {"Requerente", "Dados gerais", "Pedido lig.", "Dados técnicos", "Dados cad.",
                          "Alt. cadastral", "Revisão conta", "Pagto", "OS", "Tramit.", "Arquivos"};
    QVector<QWidget *> paginas;
    for (const char *a : abas) {
        auto *p = new QWidget(tabela);
        tabela->addTab(p, QString::fromUtf8(a));
        paginas << p;
    }
    auto *f0 = new QFormLayout(paginas[0]);
    TxtNome_requerente = caixaC(paginas[0], "TxtNome_requerente");
    TxtTelefone = caixaC(paginas[0], "TxtTelefone");
    TxtDoc_RG = caixaC(paginas[0], "TxtDoc_RG");
    TxtDoc_CIC = caixaC(paginas[0], "TxtDoc_CIC");
    TxtDoc_CNPJ = caixaC(paginas[0], "TxtDoc_CNPJ");
    Txtdocumentos_apresentados = caixaC(paginas[0], "Txtdocumentos_apresentados");
    TxtEnd_requerente = caixaC(paginas[0], "TxtEnd_requerente");
    Label_50 = rotuloC(paginas[0], "Label_50", "Data de agendamento da OS:");
    Label_51 = rotuloC(paginas[0], "Label_51", "Data");
    f0->addRow("Requerente:", TxtNome_requerente);
    f0->addRow("Telefone:", TxtTelefone);
    f0->addRow("RG:", TxtDoc_RG);
    f0->addRow("CPF:", TxtDoc_CIC);
    f0->addRow("CNPJ:", TxtDoc_CNPJ);
    f0->addRow("Documentos:", Txtdocumentos_apresentados);
    f0->addRow(QString::fromUtf8("Endereço:"), TxtEnd_requerente);
    f0->addRow(Label_50, Label_51);

    // Tabs 1 to 4: boxes from their tables, two columns of label and box.
    auto preencheAba = [this](QWidget *pagina, const CampoC *campos, int n, QGridLayout *g, int linha0) {
        // Box i goes to row linha0 + i / 2, even ones in the left pair of columns and odd ones in
        // the right. With linha0 = 0, i = 5 gives row 2, caption in column 2 and box in column 3.
        for (int i = 0; i < n; ++i) {
            QLineEdit *e = caixaC(pagina, campos[i].nome);
            caixas_.insert(campos[i].nome, e);
            auto *rot = new QLabel(rq::u(campos[i].rotulo), pagina);
            // The caption's name derives from the box's, so the two can be found and hidden
            // together, as is done for TxtCadLote.
            rot->setObjectName(QString("rot_") + campos[i].nome);
            const int linha = linha0 + i / 2, col = (i % 2) * 2;
            g->addWidget(rot, linha, col);
            g->addWidget(e, linha, col + 1);
        }
        // First free row below the boxes, rounded up for an odd count: 19 boxes starting at row 0
        // give 10.
        return linha0 + (n + 1) / 2;
    };
    // Registers the boxes made so far, those of the header and of the first tab. Boxes created
    // later are entered where they are made, or stay out of caixas_ on purpose of use: the
    // movement and attachment boxes are reached only through their members.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        caixas_.insert(e->objectName(), e);
    auto *g1 = new QGridLayout(paginas[1]);
    preencheAba(paginas[1], kAba1, int(std::size(kAba1)), g1, 0);
    auto *g2 = new QGridLayout(paginas[2]);
    int linha2 = preencheAba(paginas[2], kAba2, int(std::size(kAba2)), g2, 0);
    LblConvenio = rotuloC(paginas[2], "LblConvenio", rq::u("Convênios:"));
    CmbConvenio = new QComboBox(paginas[2]);
    CmbConvenio->setObjectName("CmbConvenio");
    LblInscricaoCad = rotuloC(paginas[2], "LblInscricaoCad", rq::u("Inscrição cad.:"));
    CmbInscricaoCad = new QComboBox(paginas[2]);
    CmbInscricaoCad->setObjectName("CmbInscricaoCad");
    g2->addWidget(LblInscricaoCad, linha2, 0);
    g2->addWidget(CmbInscricaoCad, linha2, 1);
    g2->addWidget(LblConvenio, linha2, 2);
    g2->addWidget(CmbConvenio, linha2, 3);
    Label1_32 = rotuloC(paginas[2], "Label1_32", rq::u("Serviço auxiliar:"));
    lstservico_aux = listaC(paginas[2], "lstservico_aux");
    // Several services of one request are shown at once as selected lines.
    lstservico_aux->setSelectionMode(QAbstractItemView::MultiSelection);
    // The service lines are padded to fixed columns, which line up only in a fixed-pitch font.
    lstservico_aux->setFont(QFont("Courier New"));
    g2->addWidget(Label1_32, linha2 + 1, 0);
    g2->addWidget(lstservico_aux, linha2 + 1, 1, 1, 3);
    auto *g3 = new QGridLayout(paginas[3]);
    preencheAba(paginas[3], kAba3, int(std::size(kAba3)), g3, 0);
    auto *g4 = new QGridLayout(paginas[4]);
    preencheAba(paginas[4], kAba4, int(std::size(kAba4)), g4, 0);
    // Members for the boxes that code uses directly. They are looked up by name, so this has to
    // come after the tables above were laid out.
    TxtOSconfirmada = caixa("TxtOSconfirmada");
    TxtCod_Ligacao = caixa("TxtCod_Ligacao");
    TxtEnd_Corr = caixa("TxtEnd_Corr");
    txtCadMacro = caixa("txtCadMacro");
    TxtCadLote = caixa("TxtCadLote");
    TxtNome_Proprietario = caixa("TxtNome_Proprietario");
    txtNumHidrometro = caixa("txtNumHidrometro");
    txtCodLogradouroServico = caixa("txtCodLogradouroServico");
    txtNumLogradouroServico = caixa("txtNumLogradouroServico");
    // Found through the derived caption name; Form_Load hides it together with the lot box.
    Label1_5 = findChild<QLabel *>("rot_TxtCadLote");

    auto *f5 = new QVBoxLayout(paginas[5]);
    lstAltCadastral = listaC(paginas[5], "lstAltCadastral");
    f5->addWidget(lstAltCadastral);

    auto *f6 = new QVBoxLayout(paginas[6]);
    LstRevisaoConta = listaC(paginas[6], "LstRevisaoConta");
    LstRevisaoConta->setFont(QFont("Courier New"));
    f6->addWidget(LstRevisaoConta);
    // These two are added to caixas_ by hand because the sweep that registered the earlier boxes
    // has already run; without that aplica could not fill them.
    for (const char *n : {"txtTotal", "TxtObservacaoRevisaoConta"}) {
        QLineEdit *e = caixaC(paginas[6], n);
        caixas_.insert(n, e);
        f6->addWidget(e);
    }

    auto *f7 = new QVBoxLayout(paginas[7]);
    Frame_1 = new QGroupBox(" Dados do pagamento ", paginas[7]);
    Frame_1->setObjectName("Frame_1");
    auto *fq = new QVBoxLayout(Frame_1);
    LblDescricao = rotuloC(Frame_1, "LblDescricao", rq::u("Observação OS.:"));
    LstServicos_e_Materiais = listaC(Frame_1, "LstServicos_e_Materiais");
    LstServicos_e_Materiais->setFont(QFont("Courier New"));
    fq->addWidget(new QLabel(rq::u("Orçamento (descrição, qtde e valor)"), Frame_1));
    fq->addWidget(LstServicos_e_Materiais);
    auto *valores = new QFormLayout;
    // Boxes of the payment frame, also entered in caixas_ one by one so that the texts from
    // LePagamento reach them by name.
    const std::pair<const char *, const char *> caixasPagto[] = {{"TxtTipo_cobranca", "Forma pagto:"},
                                                                  {"TxtValor", "Vr total:"},
                                                                  {"TxtValor_a_pagar", "Vr à pagar:"},
                                                                  {"Txtdesconto", "Desconto :"},
                                                                  {"TxtParcelas", "Parcelas:"}};
    for (const auto &[n, rotulo] : caixasPagto) {
        QLineEdit *e = caixaC(Frame_1, n);
        caixas_.insert(n, e);
        valores->addRow(rq::u(rotulo), e);
    }
    fq->addLayout(valores);
    fq->addWidget(LblDescricao);
    Grade02 = new QTableWidget(paginas[7]);
    Grade02->setObjectName("Grade02");
    f7->addWidget(Frame_1);
    f7->addWidget(Grade02);

    auto *f8 = new QVBoxLayout(paginas[8]);
    SSTab1 = new QTabWidget(paginas[8]);
    SSTab1->setObjectName("SSTab1");
    auto *os = new QWidget(SSTab1), *orc = new QWidget(SSTab1), *img = new QWidget(SSTab1);
    SSTab1->addTab(os, rq::u(" Ordem de Serviço"));
    SSTab1->addTab(orc, rq::u("Orçamento"));
    // This page is index 2 of the inner tabs, the number Form_Load and Preencher_DadosOS use to
    // enable or disable it.
    SSTab1->addTab(img, "Imagens");
    auto *fos = new QVBoxLayout(os);
    Grade = new QTableWidget(os);
    Grade->setObjectName("Grade");
    Grade->setToolTip("Clique 2 vezes para obter mais detalhes.");
    ck_exibeQuemBaixou = new QCheckBox(rq::u("Exibir qual Operador efetuou a baixa da O.S."), os);
    ck_exibeQuemBaixou->setObjectName("ck_exibeQuemBaixou");
    txtSupervisao = new QTextEdit(os);
    txtSupervisao->setObjectName("txtSupervisao");
    txtSupervisao->setReadOnly(true);
    txtSupervisao->setFont(QFont("Courier New"));
    fos->addWidget(Grade);
    fos->addWidget(ck_exibeQuemBaixou);
    fos->addWidget(new QLabel(rq::u("Supervisão"), os));
    fos->addWidget(txtSupervisao);
    auto *forc = new QVBoxLayout(orc);
    LstOrcamento_OS = listaC(orc, "LstOrcamento_OS");
    LstOrcamento_OS->setFont(QFont("Courier New"));
    PnlValorTotal = rotuloC(orc, "PnlValorTotal", QString());
    forc->addWidget(LstOrcamento_OS);
    forc->addWidget(PnlValorTotal);
    auto *fimg = new QGridLayout(img);
    imgImagemUsuario = rotuloC(img, "imgImagemUsuario", QString());
    imgImagemUsuario->setToolTip("Clique duas vezes para abrir a imagem");
    lblLegenda02 = rotuloC(img, "lblLegenda02", QString());
    cmdRetornarImagem = botaoC(img, "cmdRetornarImagem", "<");
    cmdRetornarImagem->setToolTip("Imagem anterior");
    cmdAvancarImagem = botaoC(img, "cmdAvancarImagem", ">");
    cmdAvancarImagem->setToolTip(rq::u("Próxima imagem"));
    SSPanel1 = rotuloC(img, "SSPanel1", rq::u("Para imprimir a imagem, solicite a impressão do resultado da O.S."));
    fimg->addWidget(imgImagemUsuario, 0, 0, 1, 3);
    fimg->addWidget(cmdRetornarImagem, 1, 0);
    fimg->addWidget(lblLegenda02, 1, 1);
    fimg->addWidget(cmdAvancarImagem, 1, 2);
    fimg->addWidget(SSPanel1, 2, 0, 1, 3);
    f8->addWidget(SSTab1);

    auto *f9 = new QGridLayout(paginas[9]);
    lstListTramites = listaC(paginas[9], "lstListTramites");
    lstListTramites->setToolTip(rq::u("Trâmites do requerimento"));
    lstListTramites->setFont(QFont("Courier New"));
    // Read-only, yet it carries state: lstListTramites_Click puts the code of the loaded step here
    // and cmdGravarTramite_Click reads it back for an update.
    codtramite = caixaC(paginas[9], "codtramite");
    mskDataTramite = caixaC(paginas[9], "mskDataTramite");
    txtObservacaoTramite = caixaC(paginas[9], "txtObservacaoTramite");
    txtObservacaoTramite->setReadOnly(false);
    limitaPelaColuna(txtObservacaoTramite, schema::Banco::Requerim, "REQUERIMENTO_TRAMITACAO", "observacao",
                     u("Observação"));
    txtOperador = caixaC(paginas[9], "txtOperador");
    cmbAssuntoTramite = new QComboBox(paginas[9]);
    cmbAssuntoTramite->setObjectName("cmbAssuntoTramite");
    // Editable, so the clerk may type an operation that is not in the list. PreecheTramitacoes
    // replaces the list and keeps the typed text.
    cmbAssuntoTramite->setEditable(true);
    cmbAssuntoTramite->lineEdit()->setMaxLength(40);
    cmbDepartamentoTramite = new QComboBox(paginas[9]);
    cmbDepartamentoTramite->setObjectName("cmbDepartamentoTramite");
    cmbDepartamentoTramite->setEditable(true);
    limitaPelaColuna(cmbDepartamentoTramite, schema::Banco::Requerim, "REQUERIMENTO_TRAMITACAO", "departamento",
                     "Departamento");
    // The caption doubles as the mode of the form: "&Inserir" means a new step, anything else an
    // update. cmdGravarTramite_Click compares the exact text, ampersand included.
    cmdGravarTramite = botaoC(paginas[9], "cmdGravarTramite", "&Inserir");
    cmdExcluirTramite = botaoC(paginas[9], "cmdExcluirTramite", "&Excluir");
    cmdLimpar = botaoC(paginas[9], "cmdLimpar", "&Limpar");
    cmdRemessa = botaoC(paginas[9], "cmdRemessa", "&Remessa");
    cmdRemessa->setToolTip(rq::u("Tramitação de documentos"));
    f9->addWidget(lstListTramites, 0, 0, 1, 4);
    f9->addWidget(codtramite, 1, 0);
    f9->addWidget(mskDataTramite, 1, 1);
    f9->addWidget(txtOperador, 1, 2);
    f9->addWidget(new QLabel(rq::u("Operação:"), paginas[9]), 2, 0);
    f9->addWidget(cmbAssuntoTramite, 2, 1, 1, 3);
    f9->addWidget(new QLabel("Departamento:", paginas[9]), 3, 0);
    f9->addWidget(cmbDepartamentoTramite, 3, 1, 1, 3);
    f9->addWidget(txtObservacaoTramite, 4, 0, 1, 4);
    f9->addWidget(cmdGravarTramite, 5, 0);
    f9->addWidget(cmdExcluirTramite, 5, 1);
    f9->addWidget(cmdLimpar, 5, 2);
    f9->addWidget(cmdRemessa, 5, 3);

    auto *f10 = new QGridLayout(paginas[10]);
    List1_0 = listaC(paginas[10], "List1_0");
    List1_0->setToolTip("Clique duas vezes para abrir a imagem");
    List1_1 = listaC(paginas[10], "List1_1");
    List1_1->setToolTip("Clique duas vezes para abrir o documento");
    TxtNomeImg = caixaC(paginas[10], "TxtNomeImg");
    TxtNomeImg->setReadOnly(false);
    limitaTextoLivre(TxtNomeImg, kLarguraNomeAnexo);
    // Left read-only: the path gets here only through the file dialog of Busca_Arquivo, while the
    // name next to it is typed.
    TxtCamImg = caixaC(paginas[10], "TxtCamImg");
    TxtNomeDoc = caixaC(paginas[10], "TxtNomeDoc");
    TxtNomeDoc->setReadOnly(false);
    limitaTextoLivre(TxtNomeDoc, kLarguraNomeAnexo);
    TxtCamDoc = caixaC(paginas[10], "TxtCamDoc");
    CmdbuscarImg = botaoC(paginas[10], "CmdbuscarImg", "Buscar");
    CmdbuscarDoc = botaoC(paginas[10], "CmdbuscarDoc", "Buscar");
    cmd_add_0 = botaoC(paginas[10], "cmd_add_0", "Adicionar");
    cmd_add_1 = botaoC(paginas[10], "cmd_add_1", "Adicionar");
    cmdAddRemoveIMG_2 = botaoC(paginas[10], "cmdAddRemoveIMG_2", "Apagar");
    cmdAddRemoveDOC_3 = botaoC(paginas[10], "cmdAddRemoveDOC_3", "Apagar");
    Image1 = rotuloC(paginas[10], "Image1", QString());
    f10->addWidget(new QLabel("IMAGENS", paginas[10]), 0, 0);
    f10->addWidget(List1_0, 1, 0, 1, 3);
    f10->addWidget(new QLabel("Nome Imagem:", paginas[10]), 2, 0);
    f10->addWidget(TxtNomeImg, 2, 1);
    f10->addWidget(TxtCamImg, 3, 0, 1, 2);
    f10->addWidget(CmdbuscarImg, 3, 2);
    f10->addWidget(cmd_add_0, 4, 1);
    f10->addWidget(cmdAddRemoveIMG_2, 4, 2);
    f10->addWidget(new QLabel("DOCUMENTOS", paginas[10]), 5, 0);
    f10->addWidget(List1_1, 6, 0, 1, 3);
    f10->addWidget(new QLabel("Nome Documento:", paginas[10]), 7, 0);
    f10->addWidget(TxtNomeDoc, 7, 1);
    f10->addWidget(TxtCamDoc, 8, 0, 1, 2);
    f10->addWidget(CmdbuscarDoc, 8, 2);
    f10->addWidget(cmd_add_1, 9, 1);
    f10->addWidget(cmdAddRemoveDOC_3, 9, 2);
    f10->addWidget(Image1, 0, 3, 10, 1);
    raiz->addWidget(tabela);

    // Holds the paid-bill check box. Limpar_Variaveis hides it and consultaPasso shows it only for
    // a request that meets its conditions.
    PanelLiberarOS = new QFrame(this);
    PanelLiberarOS->setObjectName("PanelLiberarOS");
    auto *pl = new QHBoxLayout(PanelLiberarOS);
    ChkLiberarOS = new QCheckBox(rq::u("Liberar OS com apresentação da conta paga"), PanelLiberarOS);
    ChkLiberarOS->setObjectName("ChkLiberarOS");
    pl->addWidget(ChkLiberarOS);
    raiz->addWidget(PanelLiberarOS);

    auto *botoes = new QHBoxLayout;
    CmdLocalizar = botaoC(this, "CmdLocalizar", "&Localizar");
    CmdAddRequerinte = botaoC(this, "CmdAddRequerinte", "&Add Requerente");
    CmdOSconfirmada = botaoC(this, "CmdOSconfirmada", "Li&berar OS");
    Cmd_LiberaNovaVistoria = botaoC(this, "Cmd_LiberaNovaVistoria", "Liberar Vistoria");
    CmdOS_Imprimir = botaoC(this, "CmdOS_Imprimir", "Imprimir");
    CmdOS_Imprimir->setToolTip("Imprime o Resultado da OS");
    CmdEtiqueta = botaoC(this, "CmdEtiqueta", "Imprimir &Etiqueta");
    CmdOsArealizar = botaoC(this, "CmdOsArealizar", rq::u("&OS à realizar"));
    cmdFuncoesPelvora_0 = botaoC(this, "cmdFuncoesPelvora_0", rq::u("Geolocalização"));
    CmdFinalizar = botaoC(this, "CmdFinalizar", "&Finalizar");
    // Two rows: all of them shown at once do not fit the window's width.
    for (QPushButton *b : {CmdLocalizar, CmdAddRequerinte, CmdOSconfirmada, Cmd_LiberaNovaVistoria, CmdOS_Imprimir})
        botoes->addWidget(b);
    botoes->addStretch();
    auto *botoes2 = new QHBoxLayout;
    for (QPushButton *b : {CmdEtiqueta, CmdOsArealizar, cmdFuncoesPelvora_0})
        botoes2->addWidget(b);
    botoes2->addStretch();
    botoes2->addWidget(CmdFinalizar);
    raiz->addLayout(botoes);
    raiz->addLayout(botoes2);

    // Adding the first page already emitted currentChanged. Connected only now, Tabela_Click does
    // not run on a half-built window.
    connect(tabela, &QTabWidget::currentChanged, this, &FrmRequerimentoConsulta::Tabela_Click);
    // For adding, removing and opening attachments, 0 stands for images and 1 for documents.
    connect(cmd_add_0, &QPushButton::clicked, this, [this] { cmd_add_Click(0); });
    connect(cmd_add_1, &QPushButton::clicked, this, [this] { cmd_add_Click(1); });
    connect(cmdAddRemoveIMG_2, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(0); });
    connect(cmdAddRemoveDOC_3, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(1); });
    // Busca_Arquivo counts differently from the handlers above: 1 is the image and 2 the document.
    connect(CmdbuscarImg, &QPushButton::clicked, this, [this] { Busca_Arquivo(1); });
    connect(CmdbuscarDoc, &QPushButton::clicked, this, [this] { Busca_Arquivo(2); });
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdFinalizar_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdLocalizar_Click);
    connect(CmdAddRequerinte, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdAddRequerinte_Click);
    connect(lstAltCadastral, &QListWidget::itemDoubleClicked, this, &FrmRequerimentoConsulta::lstAltCadastral_DblClick);
    connect(List1_0, &QListWidget::itemClicked, this, [this] { List1_Click(0); });
    connect(List1_1, &QListWidget::itemClicked, this, [this] { List1_Click(1); });
    connect(List1_0, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(0); });
    connect(List1_1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(1); });
    connect(cmdFuncoesPelvora_0, &QPushButton::clicked, this, &FrmRequerimentoConsulta::cmdFuncoesPelvora_Click);
    connect(CmdOsArealizar, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdOsArealizar_Click);
    connect(Grade, &QTableWidget::cellDoubleClicked, this, &FrmRequerimentoConsulta::Grade_DblClick);
    connect(ck_exibeQuemBaixou, &QCheckBox::clicked, this, &FrmRequerimentoConsulta::ck_exibeQuemBaixou_Click);
    // The argument is a direction, 0 for the next picture and 1 for the previous one.
    connect(cmdAvancarImagem, &QPushButton::clicked, this, [this] { MostraImagem_OS(0); });
    connect(cmdRetornarImagem, &QPushButton::clicked, this, [this] { MostraImagem_OS(1); });
    // Labels and line edits have no double-click signal, so their events are caught by
    // eventFilter. The casts give the list one common pointer type.
    for (QWidget *w : {static_cast<QWidget *>(imgImagemUsuario), static_cast<QWidget *>(txtNumHidrometro),
                       static_cast<QWidget *>(txtCadMacro)})
        w->installEventFilter(this);
    connect(cmdLimpar, &QPushButton::clicked, this, &FrmRequerimentoConsulta::LimpaCampos_Tramites);
    connect(cmdGravarTramite, &QPushButton::clicked, this, &FrmRequerimentoConsulta::cmdGravarTramite_Click);
    connect(cmdExcluirTramite, &QPushButton::clicked, this, &FrmRequerimentoConsulta::cmdExcluirTramite_Click);
    connect(cmdRemessa, &QPushButton::clicked, this, &FrmRequerimentoConsulta::cmdRemessa_Click);
    connect(lstListTramites, &QListWidget::itemClicked, this, &FrmRequerimentoConsulta::lstListTramites_Click);
    // Leaving the department keeps its first 20 characters.
    connect(cmbDepartamentoTramite->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { cmbDepartamentoTramite->setEditText(cmbDepartamentoTramite->currentText().left(20)); });
    connect(CmdOS_Imprimir, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdOS_Imprimir_Click);
    connect(CmdEtiqueta, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdEtiqueta_Click);
    connect(Grade02, &QTableWidget::cellDoubleClicked, this, [this](int linha) { Grade02_DblClick(linha); });
    connect(CmdOSconfirmada, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdOSconfirmada_Click);
    // `clicked` answers only to the clerk. With `toggled`, each setChecked(false) made by the code
    // would call the handler again.
    connect(ChkLiberarOS, &QCheckBox::clicked, this, &FrmRequerimentoConsulta::ChkLiberarOS_Click);
    connect(Cmd_LiberaNovaVistoria, &QPushButton::clicked, this, &FrmRequerimentoConsulta::Cmd_LiberaNovaVistoria_Click);
    // textChanged also fires for text set by code, so the button appears when Consulta places a
    // number and goes away when the box is cleared.
    connect(TxtNum_requerimento, &QLineEdit::textChanged, this,
            [this](const QString &t) { CmdAddRequerinte->setVisible(!t.isEmpty()); });
}

// Called when an action launched by name reports that it could not run; the button's object name
// tells which one it was.
void FrmRequerimentoConsulta::ainda(QPushButton *b)
{
    mostraStatus(rq::u("Esta opção ainda não está disponível: ") + b->objectName());
}

// Prepares what does not depend on a request. The order matters: the control values come before
// the services that need the integration level, and the grids before Limpar_Variaveis, which fills
// them with blank cells.
void FrmRequerimentoConsulta::Form_Load()
{
    // 9120 twips wide, a fifth of the free height from the top.
    resize(9120 / kTwipsConsulta, height());
    vDirArquivos = LeControle("ARQUIVO", 1);
    // Stands in for the request number as attachment key while the number box is empty. Time,
    // station and process id keep it apart from the key of another running copy.
    vNomeTemp = ChaveTemporaria(QDateTime::currentDateTime(), NumeroEstacao(), QCoreApplication::applicationPid());
    // The returned names are kept because Form_Unload hands them back, with the second flag false,
    // to get rid of the tables. An empty name means there is no table to use or to drop.
    vTabTempContas = Trata_TabelaTemp(true, true, QString());
    vTabTempConsulta = Trata_TabelaTemp(false, true, "3");
    controle_ = LeControleConsulta(ConexaoContas());
    servicos_ = Enche_List(ConexaoContas(), controle_.vNivelIntegSist);
    // The lines go in the order of servicos_, so a position in that vector is also a row of the
    // list. consultaPasso depends on this when it selects the services of a request; the list must
    // not be sorted or filtered.
    for (const ServicoAux &s : servicos_)
        lstservico_aux->addItem(s.linha);
    Config_Grade();
    Limpar_Variaveis();

    tabela->setTabText(0, "Requerente");
    const Estado &e = estado();
    // ParamControle007 governs the agreements box and ParamControle006 the registration box. With
    // 007 alone the caption changes to the singular.
    if (!e.ParamControle007) {
        LblConvenio->hide();
        CmbConvenio->hide();
    } else if (!e.ParamControle006) {
        LblConvenio->setText(rq::u("Convênio:"));
    }
    if (!e.ParamControle006) {
        LblInscricaoCad->hide();
        CmbInscricaoCad->hide();
    }
    // With both boxes gone, the service list is given at least 76 pixels (1140 twips).
    if (!e.ParamControle006 && !e.ParamControle007)
        lstservico_aux->setMinimumHeight(1140 / kTwipsConsulta);
    // Needed by consultaPasso as one of the conditions for offering the paid-bill release.
    vLiberaOSContaPaga = LeControle("CONTROLE", 8) == "SIM";
    // Any value other than "S", an empty one included, hides the lot box with its caption.
    if (LeControle("CONTROLE", 101).trimmed() != "S") {
        TxtCadLote->hide();
        Label1_5->hide();
    }
    DirImagensOS = LeControle("CONTROLE_OS", 4).trimmed();
    // Without a configured folder there are no pictures to show. With one, Preencher_DadosOS
    // decides again for each request.
    SSTab1->setTabEnabled(2, !DirImagensOS.isEmpty());
    // Stays false until Exibe_Mapa has really opened the map; the map is not spoken to before
    // that.
    vvExibirPelvora = false;
    vUsaMapa = LeControle("CONTROLE", 196).trimmed() == "SIM";
    cmdFuncoesPelvora_0->setVisible(vUsaMapa);
    // With the map button the window becomes 626 pixels wide instead of 608.
    if (vUsaMapa)
        resize(9390 / kTwipsConsulta, height());
}

void FrmRequerimentoConsulta::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Takes back one override cursor, such as a wait cursor set by whoever opened the window. Qt
    // does nothing when none is set.
    QApplication::restoreOverrideCursor();
}

// Unloading comes first, while the members it needs still exist, and the close is always accepted.
void FrmRequerimentoConsulta::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
    // Deleted on close: a caller must never get this window back.
    esqueceJanela(this);
}

// Gives back what Form_Load and Exibe_Mapa obtained: the map window and the two temporary tables.
void FrmRequerimentoConsulta::Form_Unload()
{
    // A second call does nothing, so the tables are not dropped twice.
    if (descarregada_)
        return;
    descarregada_ = true;
    // The map is closed only when this window opened it and it still belongs to this window; one
    // taken over by another form is left alone.
    if (vUsaMapa && vvExibirPelvora && !mapaDeOutraJanela())
        executaAcao("FrmExibePelvora.fecharJanela");
    if (!vTabTempContas.isEmpty())
        Trata_TabelaTemp(true, false, vTabTempContas);
    if (!vTabTempConsulta.isEmpty())
        Trata_TabelaTemp(false, false, vTabTempConsulta);
}

// Must run before the first limpaGradeC, which needs the columns and the stored alignments. Title
// rows are 20 pixels high (300 twips); data rows are 30 in the order grid and 15 in the slip grid.
void FrmRequerimentoConsulta::Config_Grade()
{
    montaGradeC(Grade, kColunasGrade, int(std::size(kColunasGrade)), 300, 450);
    montaGradeC(Grade02, kColunasGrade02, int(std::size(kColunasGrade02)), 300, 225);
}

// Returns the window to the state without a request. Sections of consultaPasso often write only
// when they have something to show, so whatever is not reset here would stay visible from the
// request before.
void FrmRequerimentoConsulta::Limpar_Variaveis()
{
    // Forgetting the remembered row first makes chaveLiberacao refuse a release until a request
    // has been loaded again.
    retratoLib_.esquece();
    PanelLiberarOS->hide();
    ChkLiberarOS->setChecked(false);
    CmdOSconfirmada->hide();
    CmdOS_Imprimir->hide();
    CmdEtiqueta->hide();
    Cmd_LiberaNovaVistoria->hide();
    corTextoC(TxtOSconfirmada, kAzulEscuroC);
    // The tabs that depend on the kind of request; consultaPasso shows again those that have data.
    for (int aba = 2; aba <= 6; ++aba)
        tabela->setTabVisible(aba, false);
    {
        // Switching back to tab 0 is not a clerk's tab change.
        const QSignalBlocker b(tabela);
        tabela->setCurrentIndex(0);
    }
    SSTab1->setCurrentIndex(0);
    Frame_1->setTitle(" Dados do pagamento ");
    Frame_1->setStyleSheet("QGroupBox { color: black; }");
    LblDescricao->setText(rq::u("Observação OS.:"));
    // Clears all line edits, the number box included, except those placed directly on the
    // attachments page: a name and path being prepared there survive. Callers that want to keep
    // the number must save it first.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->parentWidget() != tabela->widget(10))
            e->clear();
    CmbInscricaoCad->clear();
    CmbConvenio->clear();
    for (QListWidget *l : {lstAltCadastral, LstRevisaoConta, LstServicos_e_Materiais, LstOrcamento_OS})
        l->clear();
    PnlValorTotal->clear();
    txtSupervisao->clear();
    lstservico_aux->clearSelection();
    txtCadMacro->setEnabled(true);
    TxtEnd_Corr->setMinimumWidth(0);
    // Back to the starting sizes, seven slip rows and five order rows, all with blank items.
    limpaGradeC(Grade02, 7);
    limpaGradeC(Grade, 5);
    imgImagemUsuario->clear();
    lblLegenda02->clear();
    vCodLigRpt.clear();
    vDadosAdicionais = false;
    vImagensOS.clear();
    vImagemAtual = 0;
    vOSVistoria = false;
    Label_AlteracaoNatureza->hide();
    Label_50->hide();
    Label_51->hide();
    Label_51->setText("Data");
    CmdAddRequerinte->hide();
    // While this is false, attachment changes are not audited and the order tab offers no
    // printing.
    comRequerimento_ = false;
    lstListTramites->clear();
    ultimaRemessa_ = 0;
    // Has to follow the sweep above, which also blanked the movement's date box: this call puts
    // today's date back and returns the form to insert mode.
    LimpaCampos_Tramites();
    // If the map has been closed or now belongs to another form, it is opened again for this
    // window before being told to redraw.
    if (vUsaMapa && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        executaAcao("FrmExibePelvora.recompose");
    }
}

// Texts travel by box name. A name without a box is skipped, and a box that is not in `textos`
// keeps what it shows, which is why the window is cleared before loading.
void FrmRequerimentoConsulta::aplica(const TextosCaixas &textos)
{
    for (auto it = textos.cbegin(); it != textos.cend(); ++it)
        if (QLineEdit *e = caixa(it.key()))
            e->setText(it.value());
}

// Loads the request whose number is in the box. A number that cannot be split into its key, or one
// that is not stored, leaves the window as it is without a message.
void FrmRequerimentoConsulta::Ve_se_existe()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (!chave)
        return;
    Protecao p;
    db::Rows r;
    // The result is assigned, not appended, inside the protected step, so a retry starts afresh.
    if (!p([&] {
            r = ConexaoRequerimento().query(
                "SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                {chave->num, chave->dataRef});
        }))
        return;
    if (!r.isEmpty())
        consultaPasso(r.front(), *chave);
    // Going to tab 1 and back makes currentChanged fire even if tab 0 was already showing.
    // Tabela_Click then decides on the release button with the release text that has just been
    // loaded.
    tabela->setCurrentIndex(1);
    tabela->setCurrentIndex(0);
}

// Fills the window from the request row `q`. It expects a cleared window, and later sections use
// what earlier ones placed, such as the situation, the request type and the visible tabs.
void FrmRequerimentoConsulta::consultaPasso(const db::Row &q, const ChaveConsulta &chave)
{
    db::Connection &req = ConexaoRequerimento();
    db::Connection &contas = ConexaoContas();
    // The row as read and its key are remembered together. Releases are made against this pair, so
    // both must change at the same time.
    retratoLib_ = RetratoLiberacao(q, chave.num, chave.dataRef);
    chaveLib_ = chave;
    Protecao p;
    // Each section runs under the translator: Retry repeats it, any other
    // answer leaves the dossier as filled so far.
    auto passo = [&p](auto &&f) { return p(f); };
    // The consultation is audited before anything is shown; if that step is given up, the dossier
    // stays empty.
    if (!passo([&] { AuditaConsulta(contas, TxtNum_requerimento->text(), kNomeConsulta); }))
        return;
    if (!passo([&] {
            // A previous type of 0 means there is no change of nature to announce. A previous type
            // that is not registered leaves the label hidden as well.
            const int anterior = int(q.integer("tipo_requerimentoAnt"));
            if (anterior == 0) {
                Label_AlteracaoNatureza->hide();
                return;
            }
            const db::Rows t =
                req.query("SELECT Descricao FROM Tipo_Requerimento WHERE cod_requerimento = ?", {anterior});
            if (t.isEmpty())
                return;
            Label_AlteracaoNatureza->setText(rq::u("* Com alteração de natureza.  Anterior: ") +
                                             t.front().text("Descricao"));
            Label_AlteracaoNatureza->show();
        }))
        return;
    TxtData_requerimento->setText(TextoDataRequerimento(q.dateTime("data_requerimento")));
    // Without a text for the sending date the box stays as cleared.
    if (const QString envio = TextoDataCadContas(q.dateTime("Data_CadContasConsumo")); !envio.isEmpty())
        TxtData_CadContasConsumo->setText(envio);
    TxtId_Operador->setText(q.text("id_operador").toUpper().trimmed());
    TxtNome_requerente->setText(q.text("nome_requerente").trimmed());
    // Both numbers share one box: "3222-1000" with a mobile number reads "3222-1000 CELULAR: "
    // followed by that number.
    QString fone = q.text("telefone").trimmed();
    if (!q.text("telefone_celular_requerente").trimmed().isEmpty())
        fone += " CELULAR: " + q.text("telefone_celular_requerente").trimmed();
    TxtTelefone->setText(fone);
    TxtDoc_RG->setText(q.text("doc_Rg").trimmed());
    TxtDoc_CIC->setText(q.text("Doc_CIC").trimmed());
    TxtDoc_CNPJ->setText(q.text("Doc_CNPJ").trimmed());
    Txtdocumentos_apresentados->setText(q.text("documentos_apresentados").trimmed());
    // The two labels appear and disappear together; the date text is reset to "Data" when there is
    // no scheduling to show.
    const bool agenda = MostraAgendamento(q.dateTime("data_agendamentoOS"), QDate::currentDate());
    Label_50->setVisible(agenda);
    Label_51->setVisible(agenda);
    Label_51->setText(agenda ? q.dateTime("data_agendamentoOS").toString("dd/MM/yyyy") : QString("Data"));

    db::Rows tipos;
    if (!passo([&] {
            tipos = req.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?",
                              {q.integer("Tipo_requerimento")});
        }))
        return;
    // The remaining sections all need the request type. Without it the window is emptied again,
    // rather than left with only the applicant's data.
    if (tipos.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox("Erro na procura do tipo de requerimento. Verifique...!", caixa::Critico, kTituloConsulta);
        Limpar_Variaveis();
        return;
    }
    const db::Row &tipo = tipos.front();
    TxtTipo_Requerimento->setText(tipo.text("Descricao").trimmed());
    TxtTempoExecucao->setText(TextoTempoExecucao(tipo.text("TempoExecucao")));
    if (!passo([&] {
            if (const QString endereco = TextoEnderecoRequerente(contas, q); !endereco.isEmpty())
                TxtEnd_requerente->setText(endereco);
        }))
        return;
    const int situacao = int(q.integer("Situacao"));
    // Kept for Preencher_DadosOS, which compares it with the state of the first order and
    // refreshes it from the table.
    situacaoReq_ = situacao;
    if (!passo([&] {
            // A situation without a text leaves the box empty.
            if (const auto texto = TextoSituacao(situacao, LeEstadoConsulta(req, chave.num, chave.dataRef, situacao)))
                TxtSituacao->setText(*texto);
        }))
        return;
    // Set once type, address and situation have been read. From here on attachments are audited
    // and the order tab may offer printing.
    comRequerimento_ = true;
    if (!passo([&] {
            const DadosGerais g = LeDadosGerais(contas, q, tipo, controle_.vTipoRotaLeit);
            aplica(g.caixas);
            vCodLigRpt = g.vCodLigRpt;
            corTextoC(TxtOSconfirmada, g.osConfirmadaVermelha ? kVermelhoEscuroC : kAzulEscuroC);
        }))
        return;
    if (!passo([&] {
            const DadosPedido d = LeDadosPedido(req, contas, q, servicos_);
            // Joined with the present state, so this section can bring a tab up but never hide one
            // that is already showing.
            tabela->setTabVisible(2, tabela->isTabVisible(2) || d.aba2);
            tabela->setTabVisible(3, tabela->isTabVisible(3) || d.aba3);
            tabela->setTabVisible(4, tabela->isTabVisible(4) || d.aba4);
            aplica(d.caixas);
            if (!d.convenios.isEmpty()) {
                CmbConvenio->addItems(d.convenios);
                // Selects the first of the entries just added: with three agreements in an empty
                // box, 3 - 3 gives index 0.
                CmbConvenio->setCurrentIndex(CmbConvenio->count() - int(d.convenios.size()));
            }
            if (!d.inscricoes.isEmpty()) {
                CmbInscricaoCad->clear();
                CmbInscricaoCad->addItems(d.inscricoes);
                // Unlike the agreements, the registrations open on the last entry.
                CmbInscricaoCad->setCurrentIndex(CmbInscricaoCad->count() - 1);
            }
            // TxtEnd_Corr gives up room to the macro box (2775 twips).
            if (d.endCorrEstreito)
                TxtEnd_Corr->setMaximumWidth(2775 / kTwipsConsulta);
            else
                TxtEnd_Corr->setMaximumWidth(QWIDGETSIZE_MAX);
            if (d.macroDesabilitado)
                txtCadMacro->setEnabled(false);
            // The values are positions in servicos_, which are also the row numbers of the list.
            for (int i : d.servicosAux)
                lstservico_aux->item(i)->setSelected(true);
            // Removes the current-row mark without touching the selection made just above.
            lstservico_aux->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        }))
        return;
    // Only types whose `tipo` is 0 have registration changes. For others the condition ends before
    // the section runs and the filling goes on.
    if (tipo.integer("tipo") == 0 && !passo([&] {
            const QStringList linhas = LinhasAltCadastral(contas, LeItensAltCad(req, chave.num, chave.dataRef),
                                                          servicos_, estado().ParamControle148);
            if (!linhas.isEmpty()) {
                tabela->setTabVisible(5, true);
                lstAltCadastral->addItems(linhas);
            }
        }))
        return;
    if (!passo([&] {
            const PagamentoConsulta m = LePagamento(req, contas, q, tipo);
            // The review tab appears only for a bill review, and its list and note are emptied
            // before they are filled.
            if (m.revisao) {
                tabela->setTabVisible(6, true);
                LstRevisaoConta->clear();
                caixa("TxtObservacaoRevisaoConta")->clear();
                LstRevisaoConta->addItems(m.linhasRevisao);
            }
            LstServicos_e_Materiais->addItems(m.servicos);
            aplica(m.caixas);
            // The grid grows five rows at a time and keeps an empty row at the end. Seven rows
            // hold up to six slips; with seven slips the loop goes to twelve.
            int linhas = Grade02->rowCount();
            while (linhas < m.guias.size() + 1)
                linhas += 5;
            // Changing the size blanks the whole grid, so it has to happen before the slips are
            // written.
            if (linhas != Grade02->rowCount())
                limpaGradeC(Grade02, linhas);
            for (int i = 0; i < m.guias.size(); ++i) {
                const GuiaConsulta &g = m.guias[i];
                for (int c = 0; c < 7; ++c)
                    Grade02->item(i, c)->setText(g.celulas[c]);
                // The slip's key goes with its row.
                Grade02->item(i, 0)->setData(Qt::UserRole, QVariantList{g.tipo, g.indice, g.num, g.ref, g.dv});
            }
            // Only a payment with its own title turns the frame red; Limpar_Variaveis puts the
            // black standard title back.
            if (!m.tituloFrame.isEmpty()) {
                Frame_1->setTitle(m.tituloFrame);
                Frame_1->setStyleSheet("QGroupBox { color: rgb(192, 0, 0); }");
            }
        }))
        return;
    if (!passo([&] { Preencher_DadosOS(false); }))
        return;
    const QString obsReq = q.text("observacaoReq");
    // The paid-bill panel needs all of this: the live database, the control switch, situation 1, a
    // type that issues orders, and a note that does not already begin with a release text. The
    // lengths 17 and 13 are those of the two texts compared; if a text changes, its length must
    // follow.
    if (bancoVivoC() && vLiberaOSContaPaga && situacao == 1 && tipo.text("emite_os").trimmed() != "N" &&
        obsReq.left(17) != rq::u("* Liberação da OS") && obsReq.left(13) != "* OS liberada") {
        PanelLiberarOS->show();
        ChkLiberarOS->setChecked(false);
    }
    // Passed on by Grade_DblClick as the "1" or "0" that opens the auxiliary window's argument
    // list.
    vDadosAdicionais = TemDadosAdicionais(tipo.text("tipo_os"));
    if (vUsaMapa && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        if (!txtCodLogradouroServico->text().trimmed().isEmpty()) {
            // The map action gets a plain number: "0045" becomes "45", and an empty or non-numeric
            // house number becomes "0".
            const QString numero = txtNumLogradouroServico->text().trimmed();
            executaAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                               {TxtNum_requerimento->text(), txtCodLogradouroServico->text().trimmed(),
                                numero.isEmpty() ? QString("0") : QString::number(numero.toLongLong()), "0"},
                               this);
        } else {
            executaAcao("FrmExibePelvora.recompose");
        }
    }
    if (!passo([&] { PreecheTramitacoes(); }))
        return;
    // The label button is offered only when the request has a connection code.
    if (!q.text("cod_ligacao").trimmed().isEmpty() && q.integer("cod_ligacao") != 0)
        CmdEtiqueta->show();
}

// Fills the order tab, both while the dossier loads and again when the clerk asks for the
// operators (`comOperador`). It does not guard its own database access: both callers run it inside
// a Protecao.
void FrmRequerimentoConsulta::Preencher_DadosOS(bool comOperador)
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (!chave)
        return;
    if (comOperador)
        caixa::MsgBox(rq::u("Vamos buscar todas as informações das OS deste Requerimento.\r Este procedimento pode "
                            "demorar alguns minutos!\rAguarde..."),
                      caixa::Informacao, kTituloConsulta);
    Ampulheta ampulheta;
    // The situation is read again because this also runs long after loading. If the row is not
    // found, the earlier value stays.
    const db::Rows r = ConexaoRequerimento().query(
        "SELECT Situacao FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
        {chave->num, chave->dataRef});
    if (!r.isEmpty())
        situacaoReq_ = int(r.front().integer("Situacao"));
    const PaginaOS p = LePaginaOS(ConexaoRequerimento(), ConexaoContas(), chave->num, chave->dataRef, situacaoReq_,
                                  comOperador);
    vImagensOS.clear();
    vImagemAtual = 0;
    vOSVistoria = p.vistoria;
    // Row i of the grid is ordensOS_[i]. Printing and double-clicking read the order's key from
    // here, so the two must be filled together and in the same order.
    ordensOS_ = p.ordens;
    LstOrcamento_OS->clear();

    // The grid grows ten rows at a time and keeps an empty row below the last order.
    int linhas = Grade->rowCount();
    // With five rows, four orders fit; five orders need a sixth row and take the grid to fifteen.
    // The empty last row is also where the print loop stops.
    while (linhas < p.ordens.size() + 1)
        linhas += 10;
    if (linhas != Grade->rowCount())
        limpaGradeC(Grade, linhas);
    // The picture folder is listed once for every order.
    QHash<qint64, QStringList> imagens;
    const bool comPasta = !DirImagensOS.isEmpty() && QDir(DirImagensOS).exists();
    if (comPasta)
        imagens = ImagensPorChave(QDir(DirImagensOS).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted));
    // Becomes true with the first order that has pictures; from then on the picture shown and the
    // enabled page are no longer changed.
    bool exibida = false;
    for (int i = 0; i < p.ordens.size(); ++i) {
        const OSConsulta &o = p.ordens[i];
        for (int c = 0; c < kColunasOS; ++c)
            Grade->item(i, c)->setText(o.celulas[c]);
        // Only the first order counts here: its state 4 in a request of situation 3 replaces the
        // situation text set earlier.
        if (i == 0 && o.situacao == "4" && situacaoReq_ == 3)
            TxtSituacao->setText(rq::u("O.S. INDEFERIDA"));
        if (tabela->isTabVisible(6))
            if (QLineEdit *e = caixa("TxtObservacaoRevisaoConta"))
                e->setText(o.observacao);
        // Carriage returns in the stored text are turned into newlines before it is shown as plain
        // text.
        txtSupervisao->setPlainText(QString(o.supervisao).replace('\r', '\n'));
        // Everything below in this loop deals with pictures and needs the folder.
        if (!comPasta)
            continue;
        // Index of this order's first picture in vImagensOS, should it have any.
        const int antes = int(vImagensOS.size());
        bool desta = false;
        for (const QString &a : imagens.value(o.chaveImagem))
            if (vImagensOS.size() < 9999) {
                vImagensOS << QDir(DirImagensOS).filePath(a);
                desta = true;
            }
        if (desta && !exibida) {
            carregaImagem(antes);
            exibida = true;
        }
        // The page is enabled by the first order with pictures and disabled only while none has
        // been found, so a later order without pictures does not close it.
        if (desta)
            SSTab1->setTabEnabled(2, true);
        else if (!exibida)
            SSTab1->setTabEnabled(2, false);
    }
    // The picture shown is the first of the first order that has any. Earlier orders added nothing
    // to the list, so it is number 1 of the whole.
    if (!exibida)
        lblLegenda02->clear();
    else
        lblLegenda02->setText("1 de " + QString::number(vImagensOS.size()));
    lblLegenda02->setToolTip(lblLegenda02->text());
    LstOrcamento_OS->addItems(p.orcamento);
    PnlValorTotal->setText(TextoTotalOS(p.total));
}

// `indice` counts from 0, while vImagemAtual counts from 1 and uses 0 for no picture.
void FrmRequerimentoConsulta::carregaImagem(int indice)
{
    vImagemAtual = indice + 1;
    // An index outside the list gives an empty path, hence a null picture and the text below
    // instead of an image.
    const QPixmap imagem(vImagensOS.value(indice));
    if (imagem.isNull()) {
        imgImagemUsuario->clear();
        imgImagemUsuario->setText(rq::u("Imagem não disponível."));
    } else {
        // Fitted into 480 by 270 with its proportions kept: 1920 x 1080 becomes 480 x 270, and a
        // square picture 270 x 270.
        imgImagemUsuario->setPixmap(imagem.scaled(QSize(480, 270), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Turns the one-based position back into a list index; empty when no picture is loaded.
QString FrmRequerimentoConsulta::imagemAtualCaminho() const
{
    return vImagemAtual > 0 ? vImagensOS.value(vImagemAtual - 1) : QString();
}

// Steps through the pictures of all listed orders, without wrapping round at either end.
void FrmRequerimentoConsulta::MostraImagem_OS(int direcao)
{
    if (vImagensOS.isEmpty())
        return;
    // The folder is tested again at each step, as it may have become unreachable since the list
    // was made. A folder without files is treated like a missing one.
    if (DirImagensOS.isEmpty() || QDir(DirImagensOS).isEmpty(QDir::Files | QDir::Hidden | QDir::System)) {
        caixa::MsgBox(rq::u("Diretório ") + DirImagensOS + rq::u(" não encontrado. Verifique...!"), caixa::Critico,
                      kTituloConsulta);
        return;
    }
    // On picture 3 of 3, the next would be 4 and is refused; on picture 1, the previous would be 0
    // and is refused as well.
    const int proxima = direcao == 0 ? vImagemAtual + 1 : vImagemAtual - 1;
    if (proxima < 1 || proxima > vImagensOS.size())
        return;
    carregaImagem(proxima - 1);
    lblLegenda02->setText(QString::number(vImagemAtual) + " de " + QString::number(vImagensOS.size()));
    lblLegenda02->setToolTip(lblLegenda02->text());
}

void FrmRequerimentoConsulta::imgImagemUsuario_DblClick()
{
    const QString caminho = imagemAtualCaminho();
    if (!caminho.isEmpty() && !AbreAnexo(caminho))
        caixa::MsgBox(rq::u("Não foi possível abrir o arquivo '") + QFileInfo(caminho).fileName() + "'.",
                      caixa::Critico, kTituloConsulta);
}

// A double click does one of three things: the team column shows its text, another cell with a
// long text shows that text in full, and any other cell opens the auxiliary window for an order
// that has been executed.
void FrmRequerimentoConsulta::Grade_DblClick(int linha, int coluna)
{
    const QTableWidgetItem *item = Grade->item(linha, coluna);
    const QString texto = item ? item->text() : QString();
    // Longer than 30 characters counts as long. This test comes first, so a long cell never opens
    // the auxiliary window.
    if (coluna != 4 && texto.trimmed().size() > 30) {
        QString mostra = texto;
        // The observation is read again from the order itself; the cell's own text serves when the
        // order is not found.
        if (coluna == 11) {
            const db::Rows o =
                linha < ordensOS_.size()
                    ? ConexaoRequerimento().query("SELECT Observacao FROM OS WHERE num_os = ? AND ano_os = ? AND "
                                                  "num_requerimento = ? AND data_ref_requerimento = ?",
                                                  {ordensOS_[linha].num, ordensOS_[linha].ano,
                                                   ordensOS_[linha].numRequerimento, ordensOS_[linha].dataRefRequerimento})
                    : db::Rows();
            if (!o.isEmpty())
                mostra = o.front().text("Observacao").trimmed();
        }
        caixa::MsgBox(mostra, caixa::Informacao, kTituloConsulta);
        return;
    }
    // The team column ends here even when it is empty.
    if (coluna == 4) {
        if (!texto.trimmed().isEmpty())
            caixa::MsgBox(texto, caixa::Informacao, rq::u("Equipe de execução"));
        return;
    }
    // An order without an execution text has no details to open.
    if (!Grade->item(linha, 3) || Grade->item(linha, 3)->text().isEmpty())
        return;
    const QString num = Grade->item(linha, 0)->text();
    const QString exec = Grade->item(linha, 3)->text();
    const QString numero = TxtNum_requerimento->text();
    // The arguments are cut from displayed texts by position. From "000123.012024-7" come the
    // number "000123" and the reference turned to year and month, "202401"; the order cell gives
    // six digits of number and, after one separator, four of year. Changing how either number is
    // displayed breaks these cuts.
    if (!executaAcaoValores("FrmRequerimentoConsulta_OSaux",
                            {vDadosAdicionais ? "1" : "0",
                             QString::number(TxtCod_Ligacao->text().trimmed().toLongLong()), numero.left(6),
                             numero.mid(9, 4) + numero.mid(7, 2), QString::number(num.left(6).toInt()),
                             QString::number(num.mid(7, 4).toInt()), exec.mid(24, 10),
                             QString::number(Grade->item(linha, 7)->text().trimmed().toLongLong())},
                            this))
        mostraStatus(rq::u("Esta opção ainda não está disponível: FrmRequerimentoConsulta_OSaux"));
}

// Prints the result of each executed order as a report of its own. Lot rows and pictures are
// stored first because the reports read them; then comes the question about the destination, and
// last one print and one audit entry per order.
void FrmRequerimentoConsulta::CmdOS_Imprimir_Click()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (TxtNum_requerimento->text().isEmpty() || !chave) {
        caixa::Beep();
        caixa::MsgBox(rq::u("É necessário indicar algum requerimento. Verifique...!"), caixa::Informacao,
                      kTituloConsulta);
        return;
    }
    // Collects the documents of this run only.
    resultados_.clear();
    db::Connection &req = ConexaoRequerimento();
    db::Connection &contas = ConexaoContas();
    // The executed orders the grid lists, by their row.
    QVector<int> executadas;
    // An order counts as executed when both its nature and its execution cell are filled. Row
    // numbers are kept, as they lead to the order in ordensOS_.
    for (int r = 0; r < ordensOS_.size() && r < Grade->rowCount(); ++r)
        if (Grade->item(r, 1) && !Grade->item(r, 1)->text().isEmpty() && Grade->item(r, 3) &&
            !Grade->item(r, 3)->text().isEmpty())
            executadas << r;

    Protecao p;
    int contador = 0;
    // A text that is no number becomes 0 and is treated as no connection.
    const qint32 codLigacao = TxtCod_Ligacao->text().trimmed().toInt();
    if (!TxtCod_Ligacao->text().trimmed().isEmpty() && codLigacao != 0 && !vTabTempConsulta.isEmpty()) {
        // Each printed order gets its lot row: its sub-report selects by the order.
        if (!p([&] {
                // Emptied first, so that rows from an earlier print or from a repeated attempt do
                // not mix with the new ones.
                req.exec("DELETE FROM " + TabelaRequerimento(req, vTabTempConsulta));
                // The request type comes from the request's earliest order, by year and number,
                // and is used for all the lot rows written below.
                const db::Rows os = req.query("SELECT Tipo_requerimento FROM OS WHERE num_requerimento = ? AND "
                                              "data_ref_requerimento = ? ORDER BY ano_os, num_os LIMIT 1",
                                              {chave->num, chave->dataRef});
                if (os.isEmpty())
                    return;
                // The key of each order comes from ordensOS_, not from the text in the grid.
                for (int r : executadas)
                    PreencheCadLote(req, contas, vTabTempConsulta, contador, int(os.front().integer("Tipo_requerimento")),
                                    chave->num, codLigacao, chave->dataRef, ordensOS_[r].num, ordensOS_[r].ano);
            }))
            return;
    }
    // Each printed order gets its own pictures, read from one listing.
    if (!DirImagensOS.isEmpty() && QDir(DirImagensOS).exists() && !executadas.isEmpty()) {
        Ampulheta ampulheta;
        // The folder is listed once and divided by picture key, instead of being searched again
        // for each order.
        const QHash<qint64, QStringList> porChave =
            ImagensPorChave(QDir(DirImagensOS).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted));
        QVector<ImagensResultado> imagens;
        for (int r : executadas) {
            ImagensResultado i{ordensOS_[r].num, ordensOS_[r].ano, {}};
            for (const QString &a : porChave.value(ordensOS_[r].chaveImagem))
                i.arquivos << QDir(DirImagensOS).filePath(a);
            imagens << i;
        }
        QStringList erros;
        if (!p([&] {
                // Messages of an attempt that is being repeated are dropped, so each is shown
                // once.
                erros.clear();
                GravaImagensResultado(contas, imagens, &erros);
            }))
            return;
        for (const QString &erro : erros)
            caixa::MsgBox(erro);
    }

    const int destino = Pergunta_DestinoImpressao();
    // A negative answer means the clerk gave up.
    if (destino < 0)
        return;
    int impressos = 0;
    {
        Ampulheta ampulheta;
        if (!p([&] {
                // Set up once for the whole run; inside the loop only the selected order changes.
                ConfiguraResultadoOS(RptPrint, estado().DirExe_Requerimento, vOSVistoria, vCodLigRpt,
                                     vTabTempConsulta);
                RptPrint.setDestination(destino);
            }))
            return;
        for (int r = 0; r < Grade->rowCount(); ++r) {
            const QTableWidgetItem *natureza = Grade->item(r, 1);
            // The first row without a nature ends the list. If that is the very first row, there
            // are no orders at all.
            if (!natureza || natureza->text().isEmpty()) {
                if (r == 0) {
                    caixa::Beep();
                    caixa::MsgBox("Nenhuma OS encontrada. Verifique...!", caixa::Informacao, kTituloConsulta);
                }
                break;
            }
            // Orders not yet executed are passed over, but the rows after them are still looked
            // at.
            if (!Grade->item(r, 3) || Grade->item(r, 3)->text().isEmpty())
                continue;
            if (r >= ordensOS_.size())
                break;
            const QString numero = Grade->item(r, 0)->text();
            const OSConsulta &o = ordensOS_[r];
            // Set only after PrintReport has returned, so an order is counted and audited only
            // when its print went through.
            bool feito = false;
            if (!p([&] {
                    SelecionaResultadoOS(RptPrint, numero,
                                         ExecutadoPor(req, o.num, o.ano, o.numRequerimento, o.dataRefRequerimento));
                    RptPrint.PrintReport();
                    feito = true;
                }))
                break;
            if (!feito)
                continue;
            resultados_ << RptPrint.ultimoDocumento();
            ++impressos;
            Grava_Auditoria("0", "240", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                            numero, "0", "N", estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                            kNomeConsulta);
        }
    }
    if (impressos == 0) {
        caixa::Beep();
        caixa::MsgBox("Nenhuma OS encontrada...!", caixa::Informacao, kTituloConsulta);
    }
}

// Reprints an open slip, after offering to change its due date. A row without a slip number or
// with a payment date does nothing.
void FrmRequerimentoConsulta::Grade02_DblClick(int linha)
{
    const QTableWidgetItem *numero = Grade02->item(linha, 0);
    const QTableWidgetItem *pagamento = Grade02->item(linha, 3);
    if (!numero || numero->text().trimmed().isEmpty() || (pagamento && !pagamento->text().trimmed().isEmpty()))
        return;
    // The key stored with the row by consultaPasso. Blank rows carry none and give an empty list;
    // of the five values only the first four are needed here.
    const QVariantList k = numero->data(Qt::UserRole).toList();
    if (k.size() < 4)
        return;
    const ChaveGuiaConsulta g{k[0].toInt(), k[1].toInt(), k[2].toInt(), k[3].toString()};
    const QString tituloImpressao = rq::u("Controle de Impressão");
    caixa::Beep();
    // Yes prints directly, No shows the slip in a window, and any other answer gives up.
    const int destino = caixa::MsgBox("Deseja reimprimir a conta " + numero->text() + " direto para a impressora?",
                                      caixa::Pergunta + 3, tituloImpressao);
    if (destino != caixa::Yes && destino != caixa::No)
        return;
    db::Connection &req = ConexaoRequerimento();
    Protecao p;
    if (caixa::MsgBox("Gostaria de alterar o vencimento desta conta?", caixa::SimNaoPadraoNao, tituloImpressao) ==
        caixa::Yes) {
        std::optional<QDate> atual;
        if (!p([&] { atual = VencimentoGuiaAberta(req, g); }))
            return;
        // Without a due date returned, nothing is asked and the slip is reprinted as it stands.
        if (atual) {
            const QString resposta = caixa::InputBox("Informe o vencimento desejado:", rq::u("Alteração do vencimento"),
                                                     atual->toString("dd/MM/yyyy"))
                                         .trimmed();
            // An empty answer keeps the present due date and goes on to the reprint. An invalid
            // date such as 31/02/2024 ends the operation.
            if (!resposta.isEmpty()) {
                const QDate nova = QDate::fromString(resposta, "dd/MM/yyyy");
                if (!nova.isValid()) {
                    caixa::Beep();
                    caixa::MsgBox(rq::u("Data inválida. Verifique...!"), caixa::Critico, kTituloConsulta);
                    return;
                }
                bool gravada = false;
                if (!p([&] { gravada = AlteraVencimentoGuia(req, g, nova); }))
                    return;
                // The new due date needs a new bar code. If it could not be made, the slip is not
                // reprinted.
                if (!gravada) {
                    QString texto = rq::u("Não foi possível gerar o código de barras da conta ") +
                                    QString::number(g.indice) +
                                    rq::u(" do requerimento. Verifique...! Processo interrompido.");
                    // Tries to add to the message where to look; if this lookup fails, the plain
                    // text is shown.
                    p([&] { texto = rq::ComOndeCodigoBarras(texto, *rq::estado().Conexao_Contas); });
                    caixa::MsgBox(texto, caixa::Critico, kTituloConsulta);
                    return;
                }
            }
        }
    }
    ReimpressaoGuia r;
    r.pasta = estado().DirExe_Requerimento;
    // The slip names the connection type when the request has one, and then the owner too;
    // otherwise it takes the request type and no owner.
    const QString tipoLigacao = caixa("TxtTipo_Ligacao") ? caixa("TxtTipo_Ligacao")->text() : QString();
    r.natureza = tipoLigacao.trimmed().isEmpty() ? TxtTipo_Requerimento->text() : tipoLigacao;
    if (!tipoLigacao.trimmed().isEmpty())
        r.proprietario = TxtNome_Proprietario->text();
    // Starts from blank data and gets the slip's key before the search, which is made by that key.
    // usaDados records whether the search succeeded.
    r.dados = Limpa_DadosRequerente();
    r.dados.NumRequerimento = g.num;
    r.dados.DataRef = g.ref;
    r.usaDados = Busca_DadosRequerente(r.dados);
    r.fichaComp = LeControle("CONTROLE", 27).trimmed() == "S";
    Ampulheta ampulheta;
    p([&] {
        ConfiguraReimpressaoGuia(RptPrint, g, r);
        RptPrint.setDestination(destino == caixa::Yes ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
        RptPrint.PrintReport();
    });
}

// Stores the label's text in this window's temporary table and then prints from it, so the row
// must be written before the report is set up.
void FrmRequerimentoConsulta::CmdEtiqueta_Click()
{
    // The number answered, 1 unless changed, is turned by PosicaoInicialEtiqueta into the position
    // where printing begins.
    const int inicio = PosicaoInicialEtiqueta(caixa::InputBox(
        rq::u("Indique o número inicial de impressão da etiqueta:"), kTituloConsulta, "1"));
    Protecao p;
    if (!p([&] {
            GravaEtiquetaRequerimento(ConexaoContas(), vTabTempContas, inicio, TxtNum_requerimento->text(),
                                      TxtNome_requerente->text(), TxtTipo_Requerimento->text());
        }))
        return;
    caixa::Beep();
    caixa::Beep();
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    {
        Ampulheta ampulheta;
        if (!p([&] {
                ConfiguraEtiquetaRequerimento(RptPrint, estado().DirExe_Requerimento, vTabTempContas);
                RptPrint.setDestination(destino);
                RptPrint.PrintReport();
            }))
            return;
    }
    // Reached only when the print went through; giving up at the destination question leaves no
    // audit entry.
    Grava_Auditoria("0", "123", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                    rq::u("IMPRESSÃO = ETIQUETA REQUERIMENTO"), "0", "N", estado().DadosOperador.left(10),
                    QCoreApplication::applicationName(), kNomeConsulta);
    caixa::Beep();
    caixa::MsgBox(rq::u("Término da impressão"), caixa::Informacao, rq::u("Controle de Impressão"));
}

// Gives the key for a release only when the number in the box is the request on screen. If the
// clerk loaded one request and then typed another number, the typed one is loaded and nothing is
// returned, so the clerk sees it before pressing the button again.
std::optional<ChaveConsulta> FrmRequerimentoConsulta::chaveLiberacao()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text().trimmed());
    if (!chave)
        return std::nullopt;
    if (retratoLib_.carregado() && chave->num == chaveLib_.num && chave->dataRef == chaveLib_.dataRef)
        return chave;
    recarregaRequerimento();
    return std::nullopt;
}

// Loads the same request afresh. The number is saved first because clearing also blanks its box.
void FrmRequerimentoConsulta::recarregaRequerimento()
{
    const QString numero = TxtNum_requerimento->text();
    Limpar_Variaveis();
    TxtNum_requerimento->setText(numero);
    Ve_se_existe();
}

// Releases the order after asking. When only the inspection can be released, the clerk may choose
// that or, having refused it, the full release.
void FrmRequerimentoConsulta::CmdOSconfirmada_Click()
{
    if (TxtNum_requerimento->text().trimmed().isEmpty())
        return;
    const auto chave = chaveLiberacao();
    if (!chave)
        return;
    db::Connection &req = ConexaoRequerimento();
    bool somenteVistoria = false;
    Protecao verifica;
    verifica([&] { somenteVistoria = Verifica_SomenteVistoria(req, chave->num, chave->dataRef, controle_.vOSDivideNatureza); });
    // 0 means nothing was agreed to, 'Y' releases the inspection only and 'S' the whole order.
    char marca = 0;
    if (somenteVistoria) {
        if (caixa::MsgBox(rq::u("Atenção...! Você realmente deseja LIBERAR SOMENTE a ordem de serviço de VISTORIA para "
                                "execução?"),
                          caixa::SimNao, kTituloConsulta) == caixa::Yes)
            marca = 'Y';
        else if (caixa::MsgBox(rq::u("Você optou em NÃO LIBERAR a ordem de serviço de VISTORIA.\r\nVocê deseja LIBERAR a "
                                     "ordem de serviço para execução?"),
                               caixa::SimNao, kTituloConsulta) == caixa::Yes)
            marca = 'S';
    } else if (caixa::MsgBox(rq::u("Atenção...! Você realmente deseja LIBERAR a ordem de serviço para execução?"),
                             caixa::SimNao, kTituloConsulta) == caixa::Yes) {
        marca = 'S';
    }
    if (!marca)
        return;
    // The row as written replaces the remembered one, so a second release in the same window
    // starts from the new state and not from the one first loaded.
    if (!liberaOS([&] {
            retratoLib_.lembra(
                GravaLiberacaoOS(req, chave->num, chave->dataRef, retratoLib_, marca, false, TxtNum_requerimento->text()));
        }))
        return;
    mostraLiberacao(marca);
    // The inspection alone leaves the full release on offer.
    if (marca == 'S')
        CmdOSconfirmada->hide();
}

// Runs a release step and tells whether it was carried out. When the step reports that the request
// has changed meanwhile, the window is reloaded, the clerk is told, and the answer is false.
bool FrmRequerimentoConsulta::liberaOS(const std::function<void()> &passo)
{
    Protecao p;
    QString mudou;
    if (!ProtegeCarga(
            p,
            [&] {
                // Emptied at each attempt, so the text of a repeated one does not remain.
                mudou.clear();
                // Caught inside the protected step, so a changed request gets its own message
                // after the reload and is not handled as a database error.
                try {
                    passo();
                } catch (const estados::EstadoMudou &e) {
                    mudou = e.texto();
                }
            },
            [this] { recarregaRequerimento(); }, kTituloConsulta))
        return false;
    if (mudou.isEmpty())
        return true;
    // The screen shows the request as it is now.
    recarregaRequerimento();
    // Shown after the reload, over the data it speaks of.
    caixa::MsgBox(mudou, caixa::Exclamacao, kTituloConsulta);
    return false;
}

// Shows the release without reading the request again. The exact texts matter: Tabela_Click
// compares them to decide whether the full release is still on offer.
void FrmRequerimentoConsulta::mostraLiberacao(char marca)
{
    TxtOSconfirmada->setText(marca == 'S' ? QString("SIM") : QString("SIM - VISTORIA"));
    corTextoC(TxtOSconfirmada, kAzulEscuroC);
}

// Records that the paid bill was presented and then, if the order is not released yet, releases
// it. These are two separate writes, the presentation first.
void FrmRequerimentoConsulta::ChkLiberarOS_Click()
{
    // Taking the mark away undoes nothing in the database.
    if (!ChkLiberarOS->isChecked())
        return;
    const auto chave = chaveLiberacao();
    if (!chave) {
        // Wherever the operation stops early here, the mark is taken back, so the box does not
        // claim something that was not recorded.
        ChkLiberarOS->setChecked(false);
        return;
    }
    if (caixa::MsgBox(rq::u("Confirma a apresentação da conta paga para liberação da Ordem de Serviço?"),
                      caixa::SimNaoPadraoNao, kTituloConsulta) != caixa::Yes) {
        ChkLiberarOS->setChecked(false);
        return;
    }
    db::Connection &req = ConexaoRequerimento();
    Protecao p;
    const auto recarrega = [this] { recarregaRequerimento(); };
    if (!ProtegeCarga(
            p,
            [&] {
                // Remembers the row after the first write; the release below would otherwise start
                // from a row that this very operation has changed.
                retratoLib_.lembra(
                    GravaContaPagaApresentada(req, chave->num, chave->dataRef, retratoLib_, TxtNum_requerimento->text()));
            },
            recarrega, kTituloConsulta)) {
        ChkLiberarOS->setChecked(false);
        return;
    }
    // Only "NÃO" leads on to the release. For an order already released, fully or for its
    // inspection, recording the presentation is all there is to do.
    if (TxtOSconfirmada->text().trimmed() != rq::u("NÃO"))
        return;
    bool somenteVistoria = false;
    Protecao verifica;
    verifica([&] { somenteVistoria = Verifica_SomenteVistoria(req, chave->num, chave->dataRef, controle_.vOSDivideNatureza); });
    char marca = 'S';
    // If only the inspection is open and the clerk declines it, the release is dropped, but the
    // presentation recorded above remains.
    if (somenteVistoria) {
        if (caixa::MsgBox(rq::u("Atenção...! Você realmente deseja LIBERAR SOMENTE a ordem de serviço de VISTORIA para "
                                "execução?"),
                          caixa::SimNao, kTituloConsulta) != caixa::Yes) {
            ChkLiberarOS->setChecked(false);
            return;
        }
        marca = 'Y';
    }
    if (!liberaOS([&] {
            retratoLib_.lembra(
                GravaLiberacaoOS(req, chave->num, chave->dataRef, retratoLib_, marca, false, TxtNum_requerimento->text()));
        }))
        return;
    mostraLiberacao(marca);
    CmdOSconfirmada->hide();
}

// Releases a further inspection. Verifica_NovaVistoria decides whether that is possible, and the
// other outcomes end with an explanation or in silence.
void FrmRequerimentoConsulta::Cmd_LiberaNovaVistoria_Click()
{
    const auto chave = chaveLiberacao();
    if (!chave)
        return;
    db::Connection &req = ConexaoRequerimento();
    // Starts as the outcome that does nothing.
    NovaVistoria n = NovaVistoria::Nao;
    Protecao verifica;
    if (!verifica([&] { n = Verifica_NovaVistoria(req, chave->num, chave->dataRef, controle_.vOSDivideNatureza); }))
        return;
    switch (n) {
    case NovaVistoria::SemTipo:
        caixa::MsgBox("Nenhuma vistoria cadastrada! Verifique.", caixa::Critico, kTituloConsulta);
        return;
    case NovaVistoria::Aberta:
        caixa::MsgBox("Existe vistoria em aberto. ", caixa::Informacao, kTituloConsulta);
        return;
    case NovaVistoria::TodasEmitidas:
        caixa::MsgBox("Todas as vistorias para este requerimento foram emitidas. ", caixa::Informacao, kTituloConsulta);
        return;
    case NovaVistoria::Nao:
        return;
    case NovaVistoria::Liberavel:
        break;
    }
    if (caixa::MsgBox(rq::u("Atenção...! Você deseja LIBERAR a ordem de serviço de VISTORIA para execução?"),
                      caixa::SimNao, kTituloConsulta) != caixa::Yes)
        return;
    // The `true` sets this release apart from the other two, which pass false.
    if (!liberaOS([&] {
            retratoLib_.lembra(
                GravaLiberacaoOS(req, chave->num, chave->dataRef, retratoLib_, 'Y', true, TxtNum_requerimento->text()));
        }))
        return;
    mostraLiberacao('Y');
    // The conditions run from left to right: the print window is called only after a Yes, and the
    // status text appears only when that window could not be opened.
    if (caixa::MsgBox(rq::u("Ordem de serviço de VISTORIA liberada com sucesso.\r\rDeseja imprimi-la?"), caixa::SimNao,
                      kTituloConsulta) == caixa::Yes &&
        !executaAcaoValor("FrmOS_Impressao", TxtNum_requerimento->text()))
        mostraStatus(rq::u("Esta opção ainda não está disponível: FrmOS_Impressao"));
}

void FrmRequerimentoConsulta::ck_exibeQuemBaixou_Click()
{
    // Only marking the box reads the orders again; taking the mark away leaves the operators on
    // display.
    if (!ck_exibeQuemBaixou->isChecked())
        return;
    // Cut to one blank row, so nothing of the old list remains. Preencher_DadosOS enlarges it
    // again: three orders take it to eleven rows.
    limpaGradeC(Grade, 1);
    Protecao p;
    p([&] { Preencher_DadosOS(true); });
}

void FrmRequerimentoConsulta::txtNumHidrometro_DblClick()
{
    if (!txtNumHidrometro->text().isEmpty())
        caixa::MsgBox(rq::u("Hidrômetro: ") + txtNumHidrometro->text().trimmed(), caixa::Informacao, kTituloConsulta);
}

void FrmRequerimentoConsulta::txtCadMacro_DblClick()
{
    if (!txtCadMacro->text().isEmpty())
        caixa::MsgBox(txtCadMacro->text().trimmed(), caixa::Informacao, kTituloConsulta);
}

// Sends double clicks on the picture and on two boxes to their handlers. The event is then passed
// on, so the widget still reacts in its own way.
bool FrmRequerimentoConsulta::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == imgImagemUsuario)
            imgImagemUsuario_DblClick();
        else if (o == txtNumHidrometro)
            txtNumHidrometro_DblClick();
        else if (o == txtCadMacro)
            txtCadMacro_DblClick();
    }
    return QWidget::eventFilter(o, e);
}

// Fills the movement list and decides which parts of its form are visible.
void FrmRequerimentoConsulta::PreecheTramitacoes()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (!chave)
        return;
    // The namespace is needed: without it the name would mean this method and not the free routine
    // that reads the movements.
    const Tramites t = consulta::PreecheTramitacoes(ConexaoRequerimento(), chave->num, chave->dataRef);
    lstListTramites->setEnabled(true);
    lstListTramites->clear();
    // Without steps the form below is hidden and the list gets at least 213 pixels of height
    // instead of 88.
    lstListTramites->setMinimumHeight((t.temPassos ? 1320 : 3200) / kTwipsConsulta);
    for (QWidget *w : std::initializer_list<QWidget *>{txtObservacaoTramite, cmdLimpar, cmdGravarTramite,
                                                       cmbAssuntoTramite, cmbDepartamentoTramite, txtOperador,
                                                       codtramite, mskDataTramite, cmdExcluirTramite})
        w->setVisible(t.temPassos);
    cmdExcluirTramite->setEnabled(false);
    // Each line carries the step's code, the number of its guide and whether it is only a note.
    // The click, delete and guide handlers read these and never the line's text.
    for (const LinhaTramite &l : t.linhas) {
        auto *item = new QListWidgetItem(l.texto, lstListTramites);
        item->setData(Qt::UserRole, l.codigo);
        item->setData(Qt::UserRole + 1, l.remessa);
        item->setData(Qt::UserRole + 2, l.nota);
    }
    for (QComboBox *c : {cmbAssuntoTramite, cmbDepartamentoTramite}) {
        // Refilling a combo box replaces its edit text, so what the clerk had typed is saved and
        // put back.
        const QString texto = c->currentText();
        c->clear();
        c->addItems(c == cmbAssuntoTramite ? t.operacoes : t.departamentos);
        c->setEditText(texto);
    }
    ultimaRemessa_ = t.ultimaRemessa;
    // The guide button is shown only when the request has a guide.
    cmdRemessa->setVisible(t.ultimaRemessa != 0);
    cmdRemessa->setEnabled(true);
}

void FrmRequerimentoConsulta::LimpaCampos_Tramites()
{
    codtramite->clear();
    cmbAssuntoTramite->setEditText(QString());
    cmbDepartamentoTramite->setEditText(QString());
    txtObservacaoTramite->clear();
    txtOperador->clear();
    mskDataTramite->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    // Back to insert mode; cmdGravarTramite_Click reads this caption.
    cmdGravarTramite->setText("&Inserir");
    cmdExcluirTramite->setEnabled(false);
    // The selection goes too, since deleting and the guide button act on the selected line.
    lstListTramites->clearSelection();
    lstListTramites->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void FrmRequerimentoConsulta::cmdGravarTramite_Click()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (!chave)
        return;
    PassoTramite p;
    // Code 0 asks for a new step. Otherwise the caption says update and the code comes from the
    // box filled by the click on the list.
    p.codigo = cmdGravarTramite->text() == "&Inserir" ? 0 : codtramite->text().toLongLong();
    p.operacao = cmbAssuntoTramite->currentText();
    p.departamento = cmbDepartamentoTramite->currentText();
    p.observacao = txtObservacaoTramite->text();
    // An update takes along the step as it was read when the line was clicked; a new step has no
    // earlier state.
    if (p.codigo != 0)
        p.carregado = passoCarregado_;
    ResultadoTramite r = ResultadoTramite::Gravado;
    Protecao protecao;
    if (!ProtegeCarga(
            protecao,
            [&] {
                // Writing uses the connection from EscritaRequerimento, while the lists are read
                // through ConexaoRequerimento.
                r = GravaTramite(EscritaRequerimento(), chave->num, chave->dataRef, p, estado().DadosOperador,
                                 QDate::currentDate());
            },
            [&] { recarregaTramites(); }))
        return;
    // A missing operation or department returns at once and keeps what was typed. A step that was
    // not found still falls through to clearing and reloading, so the list shows what is stored.
    switch (r) {
    case ResultadoTramite::SemOperacao:
        caixa::MsgBox(rq::u("É necessário informar a operação!"), caixa::Informacao, "Controle de dados");
        return;
    case ResultadoTramite::SemDepartamento:
        caixa::MsgBox(rq::u("É necessário informar o departamento!"), caixa::Informacao, "Controle de dados");
        return;
    case ResultadoTramite::NaoEncontrado:
        caixa::MsgBox(rq::u("Registro não encontrado para atualização!"), caixa::Informacao, "Controle de dados");
        break;
    case ResultadoTramite::Gravado:
        break;
    }
    LimpaCampos_Tramites();
    PreecheTramitacoes();
}

// Loads the clicked step into the form and switches it to update mode. Notes, lines without a code
// and steps that are not found leave the form as it was.
void FrmRequerimentoConsulta::lstListTramites_Click()
{
    const QList<QListWidgetItem *> sel = lstListTramites->selectedItems();
    if (sel.isEmpty() || sel.front()->data(Qt::UserRole + 2).toBool())
        return;
    // Stays disabled unless the step is read to the end; the last line enables it again.
    cmdRemessa->setEnabled(false);
    const qint64 codigo = sel.front()->data(Qt::UserRole).toLongLong();
    if (codigo == 0)
        return;
    const PassoLido p = LeTramite(ConexaoRequerimento(), codigo);
    if (!p.achado)
        return;
    // Padded to six digits, 42 becoming "000042"; the save handler turns it back into a number.
    codtramite->setText(zeros(codigo, 6));
    // Belongs to the step whose code is in the box above. Updating and deleting both pass it on,
    // so the two must be set together.
    passoCarregado_ = p.linha;
    cmbAssuntoTramite->setEditText(p.operacao);
    cmbDepartamentoTramite->setEditText(p.departamento);
    mskDataTramite->setText(p.data.toString("dd/MM/yyyy"));
    txtObservacaoTramite->setText(p.observacao);
    txtOperador->setText(p.operador);
    cmdGravarTramite->setText("&Atualizar");
    cmdExcluirTramite->setEnabled(true);
    cmdRemessa->setEnabled(true);
}

void FrmRequerimentoConsulta::cmdExcluirTramite_Click()
{
    const QList<QListWidgetItem *> sel = lstListTramites->selectedItems();
    if (sel.isEmpty())
        return;
    // A line without a code has no stored step behind it and cannot be deleted.
    const qint64 codigo = sel.front()->data(Qt::UserRole).toLongLong();
    if (codigo == 0)
        return;
    Protecao p;
    // The step as loaded goes along with its code. If the deletion is not carried out, the line
    // stays in the list.
    if (!ProtegeCarga(p, [&] { ApagaTramite(EscritaRequerimento(), codigo, passoCarregado_); },
                      [&] { recarregaTramites(); }))
        return;
    // Deleting the item also removes its line from the list, so no reload is needed.
    delete sel.front();
    LimpaCampos_Tramites();
}

void FrmRequerimentoConsulta::recarregaTramites()
{
    LimpaCampos_Tramites();
    PreecheTramitacoes();
}

void FrmRequerimentoConsulta::cmdRemessa_Click()
{
    // The selected movement's guide, else the request's latest one.
    qint64 guia = ultimaRemessa_;
    const QList<QListWidgetItem *> sel = lstListTramites->selectedItems();
    if (!sel.isEmpty() && sel.front()->data(Qt::UserRole + 1).toLongLong() != 0)
        guia = sel.front()->data(Qt::UserRole + 1).toLongLong();
    if (!executaAcaoValor("frmTramitacao_GuiadeRemessa", QString::number(guia)))
        ainda(cmdRemessa);
}

// True also when there is no map window at all. Callers use it to open the map again, and
// Form_Unload to leave the map alone.
bool FrmRequerimentoConsulta::mapaDeOutraJanela()
{
    const QWidget *m = janelaMapaC();
    return !m || m->property("vvFormChamada").toString() != kNomeConsulta;
}

void FrmRequerimentoConsulta::Exibe_Mapa()
{
    // Lets pending moves and resizes take effect before positions and widths are read below.
    QCoreApplication::processEvents();
    // This window and a 9135-twip GIS window 10 twips to its right, centred
    // together.
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // 9135 twips are 609 pixels. The gap is fixed at 1 pixel because 10 twips would be cut to 0 by
    // the division.
    const int larguraMapa = 9135 / kTwipsConsulta, folga = 1;
    int larguraTela = 0;
    // Inside an MDI frame the width to centre in is that of the MDI area; as a window of its own
    // it is the available width of the screen.
    if (QMdiArea *a = areaMdi(); a && quadro != this)
        larguraTela = a->viewport()->width();
    else if (const QScreen *s = screen())
        larguraTela = s->availableGeometry().width();
    // On a width of 1280 with a frame of 626, the pair takes 1236 and the frame goes to x = 22. If
    // the pair is wider than the space, it starts at 0.
    quadro->move(qMax(0, (larguraTela - (quadro->width() + folga + larguraMapa)) / 2), quadro->y());
    // The map action expects twips, so the pixels are multiplied back: (22 + 626 + 1) * 15 gives
    // 9735.
    const int esquerda = (quadro->x() + quadro->width() + folga) * kTwipsConsulta;
    const int topo = quadro->y() * kTwipsConsulta;
    if (!executaAcaoValores("FrmExibePelvora",
                            {kNomeConsulta, "Consulta de requerimentos", "0", QString::number(esquerda),
                             QString::number(topo), "1"},
                            this)) {
        ainda(cmdFuncoesPelvora_0);
        return;
    }
    // Set only after the map has opened; until then the button tries to open it again.
    vvExibirPelvora = true;
}

// The first press opens the map; later ones bring it to the front, if it exists, and have it
// redraw.
void FrmRequerimentoConsulta::cmdFuncoesPelvora_Click()
{
    if (!vvExibirPelvora) {
        Exibe_Mapa();
        return;
    }
    if (QWidget *m = janelaMapaC())
        mostraJanela(m);
    executaAcao("FrmExibePelvora.recompose");
}

void FrmRequerimentoConsulta::CmdOsArealizar_Click()
{
    Ampulheta a;
    Limpar_Variaveis();
    if (!executaAcao("FrmOS_aRealizar"))
        ainda(CmdOsArealizar);
}

void FrmRequerimentoConsulta::CmdLocalizar_Click()
{
    // The dossier is emptied before the search, so giving up the search leaves the window without
    // a request.
    Limpar_Variaveis();
    frmlocalizar_Requerente::Abre(kNomeConsulta, controle_.vTipoRotaLeit);
    vBuscaIniciada = true;
}

void FrmRequerimentoConsulta::CmdAddRequerinte_Click()
{
    // Requests in these situations accept no further applicant. The comparison is with the exact
    // text in the situation box, so the entries must stay equal to the texts TextoSituacao gives.
    static const QStringList encerrados{"REQ. FINALIZADO", "REQ. CANCELADO", "ENV. AO RUVADO V ERORIZA", "ENV. AO CC"};
    if (encerrados.contains(TxtSituacao->text()))
        return;
    // The reference is cut out by position: "000123.012024-7" gives "012024".
    const QString numero = TxtNum_requerimento->text();
    if (!executaAcaoValores("frmAddRequerente",
                            {numero, numero.mid(7, 6), TxtTipo_Requerimento->text(), QString(), QString(), QString(),
                             TxtCod_Ligacao->text(), TxtNome_requerente->text()},
                            this))
        ainda(CmdAddRequerinte);
}

void FrmRequerimentoConsulta::lstAltCadastral_DblClick()
{
    const QList<QListWidgetItem *> sel = lstAltCadastral->selectedItems();
    if (sel.isEmpty())
        return;
    caixa::MsgBox(sel.front()->text(), caixa::Informacao, rq::u("Alteração Cadastral"));
}

// Only images have a preview; a click on a document does nothing here.
void FrmRequerimentoConsulta::List1_Click(int indice)
{
    if (indice != 0 || !List1_0->currentItem())
        return;
    const QString caminho = CaminhoAnexo(vDirArquivos, chaveAnexos(), TipoAnexo::Imagem, List1_0->currentItem()->text());
    const QPixmap imagem(caminho);
    // An empty path or a file that is no readable image gives the text in place of a picture.
    if (caminho.isEmpty() || imagem.isNull()) {
        Image1->clear();
        Image1->setText(rq::u("Imagem não disponível."));
        return;
    }
    // Scaled to the preview's present size, but to no less than 160 by 120, which matters while
    // the label is still small.
    Image1->setPixmap(imagem.scaled(Image1->size().expandedTo(QSize(160, 120)), Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation));
}

void FrmRequerimentoConsulta::List1_DblClick(int indice)
{
    QListWidget *lista = indice == 0 ? List1_0 : List1_1;
    if (!lista->currentItem())
        return;
    const QString caminho = CaminhoAnexo(vDirArquivos, chaveAnexos(),
                                         indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento,
                                         lista->currentItem()->text());
    if (caminho.isEmpty() || !AbreAnexo(caminho))
        caixa::MsgBox(rq::u("Não foi possível abrir o arquivo '") + lista->currentItem()->text() + "'.",
                      caixa::Critico, kTituloConsulta);
}

// Decides, each time the tab changes, which action buttons fit it, and fills the attachments tab
// when it is opened.
void FrmRequerimentoConsulta::Tabela_Click(int aba)
{
    switch (aba) {
    case 0: {
        CmdOS_Imprimir->hide();
        const QString conf = TxtOSconfirmada->text().trimmed();
        // The full release is offered while nothing, or only the inspection, has been released,
        // and only in the live database. With another text the button is left as it was.
        if (conf == rq::u("NÃO") || conf == "SIM - VISTORIA") {
            CmdOSconfirmada->setVisible(bancoVivoC());
            Cmd_LiberaNovaVistoria->hide();
        }
        return;
    }
    case 8:
        CmdOSconfirmada->hide();
        CmdOS_Imprimir->hide();
        Cmd_LiberaNovaVistoria->show();
        // Printing is offered when a request is loaded and the first grid row holds an order.
        if (comRequerimento_ && Grade->rowCount() > 0) {
            Grade->setCurrentCell(0, 1);
            if (Grade->item(0, 1) && !Grade->item(0, 1)->text().isEmpty())
                CmdOS_Imprimir->show();
        }
        return;
    // Only the attachments tab goes on to the code below the switch.
    case 10:
        break;
    default:
        CmdOSconfirmada->hide();
        CmdOS_Imprimir->hide();
        Cmd_LiberaNovaVistoria->hide();
        return;
    }
    // Without a configured folder the clerk is sent back to the first tab, which calls this method
    // again for tab 0.
    if (vDirArquivos.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Pasta para salvar Arquivos não esta configurada. Verifique...!"),
                      caixa::Informacao, kTituloConsulta);
        tabela->setCurrentIndex(0);
        return;
    }
    Image1->clear();
    TxtCamImg->clear();
    TxtCamDoc->clear();
    listaAnexos();
}

// Attachments are filed under the number as it stands in the box, or under the temporary key while
// the box is empty.
QString FrmRequerimentoConsulta::chaveAnexos() const
{
    const QString n = TxtNum_requerimento->text();
    return n.trimmed().isEmpty() ? vNomeTemp : n;
}

// Both lists are read again from storage and not changed line by line, so they also show what was
// added or removed elsewhere.
void FrmRequerimentoConsulta::listaAnexos()
{
    List1_0->clear();
    List1_1->clear();
    List1_0->addItems(ListaAnexos(vDirArquivos, chaveAnexos(), TipoAnexo::Imagem));
    List1_1->addItems(ListaAnexos(vDirArquivos, chaveAnexos(), TipoAnexo::Documento));
}

// `tipo` 1 is an image, anything else a document. Cancelling the dialog keeps the path chosen
// before.
void FrmRequerimentoConsulta::Busca_Arquivo(int tipo)
{
    const QString caminho = caixa::ArquivoAbrir(QString(), "Todos Arquivos (*.*)");
    if (caminho.isEmpty())
        return;
    (tipo == 1 ? TxtCamImg : TxtCamDoc)->setText(caminho);
}

void FrmRequerimentoConsulta::auditaAnexo(TipoAnexo tipo, bool adicionado, const QString &nome)
{
    // Attachments filed without a loaded request are not audited.
    if (!comRequerimento_)
        return;
    // Code 508 records an added attachment and 509 a deleted one.
    Grava_AuditoriaEm(ConexaoContas(), "0", adicionado ? "508" : "509", " ", " ", " ",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      TextoAuditoriaAnexo(TxtNum_requerimento->text(), tipo, adicionado, nome), "0", "N",
                      estado().DadosOperador.left(10), QCoreApplication::applicationName(), kNomeConsulta);
}

void FrmRequerimentoConsulta::cmd_add_Click(int indice)
{
    const TipoAnexo tipo = indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento;
    QLineEdit *nome = indice == 0 ? TxtNomeImg : TxtNomeDoc;
    QLineEdit *caminho = indice == 0 ? TxtCamImg : TxtCamDoc;
    // Kept because the box is cleared before the audit entry is written.
    const QString nomeDigitado = nome->text();
    // The question is asked by AdicionaAnexo when the name is already taken; a No comes back as
    // Mantido.
    const ResultadoAnexo r = AdicionaAnexo(vDirArquivos, chaveAnexos(), tipo, nomeDigitado, caminho->text(), [&] {
        return caixa::MsgBox(QString::fromUtf8("Já existe um arquivo com este nome. Deseja substituí-lo?"),
                             caixa::SimNao, kTituloConsulta) == caixa::Yes;
    });
    switch (r) {
    case ResultadoAnexo::SemNome:
        caixa::MsgBox(indice == 0 ? "Favor, preencha o nome da imagem" : "Favor, preencha o nome do documento",
                      caixa::Critico, kTituloConsulta);
        return;
    // No file chosen, or the existing one kept: nothing has changed and there is nothing to
    // report.
    case ResultadoAnexo::SemOrigem:
    case ResultadoAnexo::Mantido:
        return;
    case ResultadoAnexo::NomeRecusado:
        caixa::MsgBox(QString::fromUtf8("Nome de arquivo inválido: use apenas letras, números e espaços."),
                      caixa::Critico, kTituloConsulta);
        return;
    case ResultadoAnexo::Falhou:
        caixa::Beep();
        caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloConsulta);
        return;
    case ResultadoAnexo::Gravado:
        break;
    }
    // Reached only when the file has been stored. After the other outcomes the name and path stay,
    // so the clerk can correct them.
    listaAnexos();
    if (indice == 0)
        Image1->clear();
    nome->clear();
    caminho->clear();
    auditaAnexo(tipo, true, nomeDigitado);
}

void FrmRequerimentoConsulta::cmdAddRemove_Click(int indice)
{
    const TipoAnexo tipo = indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento;
    QListWidget *lista = indice == 0 ? List1_0 : List1_1;
    const QString nome = lista->currentItem() ? lista->currentItem()->text() : QString();
    // No line selected, so there is nothing to delete.
    if (nome.trimmed().isEmpty())
        return;
    caixa::Beep();
    const QString pergunta = indice == 0 ? "Deseja realmente apagar a Imagem '" : "Deseja realmente apagar o documento '";
    if (caixa::MsgBox(QString::fromUtf8("Atenção!!!\r") + pergunta + nome + "'?", caixa::SimNao, kTituloConsulta) !=
        caixa::Yes)
        return;
    // Audited while the file waits aside: only this clerk's own deletion
    // is recorded, never one made elsewhere meanwhile nor a failed one.
    const Apagamento r = ApagaAnexoRegistrado(vDirArquivos, chaveAnexos(), tipo, nome, [&] {
        // The answer tells ApagaAnexoRegistrado whether the audit step went through.
        Protecao p;
        return p([&] { auditaAnexo(tipo, false, nome); });
    });
    // Done whatever the outcome, as the file may be gone even when this window did not delete it.
    listaAnexos();
    if (indice == 0)
        Image1->clear();
    (indice == 0 ? TxtNomeImg : TxtNomeDoc)->clear();
    (indice == 0 ? TxtCamImg : TxtCamDoc)->clear();
    // An empty text means there is nothing to tell the clerk; a failure gets the critical icon and
    // other outcomes the warning one.
    if (const QString aviso = TextoApagamento(r, tipo, nome); !aviso.isEmpty())
        caixa::MsgBox(aviso, r == Apagamento::Falhou ? caixa::Critico : caixa::Exclamacao, kTituloConsulta);
}

void FrmRequerimentoConsulta::CmdFinalizar_Click()
{
    caixa::Beep();
    // Inside an MDI area the parent frame is closed and takes this window along; closing only the
    // window would not address the frame. Without a parent the window closes itself.
    if (QWidget *quadro = parentWidget())
        quadro->close();
    close();
}

} // namespace rq::consulta
