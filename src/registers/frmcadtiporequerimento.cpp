/*
 * Runs the entry of request types on top of JanelaCadastro: ten tabs of boxes, the rules that tie
 * them to the type's family, and the rows that other tables keep for it. A shown row goes through
 * mostraLinha into the boxes and then through Habilita_Campos, which opens, closes or forces boxes
 * by family. On saving, inserir and alterar run Verificacao_inicial before handing over to the
 * base; Valida_Campos is reached through confereEscolhas. atributos gathers the type's own
 * columns, while lados gathers contract, messages, materials, groups, questions and categories for
 * the extras functions. os_ carries the work-order columns, and controle_ and msg_ hold settings
 * read in encheListas that later steps rely on.
 */
#include "registers/frmcadtiporequerimento.h"
#include "registers/servicos.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "common/limites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rq::registers {

namespace tr = tiporeq;

namespace {

const QString kDadosTipo = u("Controle de Dados");
const QString kNaoTipo = u("NÃO");
const QString kDescricaoTipo = u("É necessário indicar a descrição do requerimento...!");
const QString kFolhaUnica = u("Este tipo de requerimento, só poderá ser utilizado com o Pedido de Ligação. Verifique...!");
const QString kCtrlDados = u("Controle de dados");

// The help of "Uso obrig. do 'Cód. ligação'".
QString ajudaUsoObrigCodLig()
{
    return u("Com SIM, um requerimento deste tipo só é gravado com o código de uma ligação já cadastrada; sem ele a "
             "gravação recusa com \"É necessário informar o código da ligação\". Um pedido de ligação nova ainda "
             "não tem código: para esses tipos escolha NÃO.");
}

// Grid columns of the notice texts.
enum ColunaGrade { GMarca = 0, GMidia, GAplicacao, GTexto, GTipo, GCodAplicacao, GCodRequerimento, GColunas };

// Columns the window writes from its boxes (each change audited by name).
const QStringList &colunasJanela()
{
    // The names must match the columns that atributos hands over. definicaoTipoRequerimento copies
    // this list into the audited columns, so a column added to atributos but not here would change
    // without an audit entry.
    static const QStringList c{"Tipo",
                               "emite_protocolo",
                               "emite_orcamento",
                               "emite_requerimento",
                               "emite_Conta",
                               "emite_os",
                               "TipoCobrPadrao",
                               "TrataHD_Dif",
                               "mensagem_req",
                               "AltCad_Permissao",
                               "Informa_Contas_e_Consumo",
                               "corte_relig",
                               "UsoObrigDocRequerido",
                               "UsoObrigCodLig",
                               "InscrDivAtiva",
                               "TempoExecucao",
                               "GrupoReq",
                               "RequeridoPeloUsuario",
                               "DisponivelInternet",
                               "cod_servicoCC",
                               "verificaReqLograd",
                               "conta_dados_ligacao",
                               "bloqueia_com_debito",
                               "avisa_reqVizinho",
                               "intervaloViz",
                               "PermiteTrocaHD",
                               "impedeCorteRelig",
                               "Servico_Triagem",
                               "situacao",
                               "Link_Grupo",
                               "Link_Subgrupo",
                               "Link_DescrReq",
                               "Link_ObsReq",
                               "PermiteUploadLink"};
    return c;
}

QString digitosTipo(const QString &texto, int n)
{
    // With n = 2, 7 becomes 07, while an empty box stays empty instead of turning into 00. Longer
    // numbers are not cut, so the length has to be limited by the box itself.
    const QString t = texto.trimmed();
    return t.isEmpty() ? t : QString::number(t.toInt()).rightJustified(n, '0');
}

// Line breaks as the old text boxes kept them.
QString comCRLF(const QString &t) { return QString(t).replace("\r\n", "\n").replace('\n', "\r\n"); }
// The pair is replaced before the lone carriage return; in the other order one CRLF would become
// two line breaks. comCRLF reduces pairs to a line feed first for the same reason, so text that
// already has CRLF does not gain a second carriage return.
QString semCRLF(const QString &t) { return QString(t).replace("\r\n", "\n").replace('\r', '\n'); }

} // namespace

const Definicao &FrmCadTipoRequerimento::definicaoTipoRequerimento()
{
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "Tipo_Requerimento";
        d.requerim = true;
        d.colCodigo = "Cod_requerimento";
        d.colNome = "Descricao";
        d.largura = 30;
        d.digitos = 3;
        // The request windows' lists carry a type in three digits.
        d.maiorCodigo = 999;
        d.chaveUnica = true;
        d.limiteTecla = 29;
        for (qint64 r : tr::kCodigosReservados)
            d.reservados << r;
        // The audit list is joined from three parts: the name, the window's own columns and the
        // work-order columns. The last part comes from tr::colunasOSNovo, the same set that os_
        // starts from, so a column added there is audited as well.
        d.auditados << Auditado{"Descricao", "Descricao"};
        for (const QString &c : colunasJanela())
            d.auditados << Auditado{c, c};
        for (const tr::Coluna &c : tr::colunasOSNovo())
            d.auditados << Auditado{c.coluna, c.coluna};
        d.referencias = {{"Requerimento", "tipo_requerimento",
                          u("Atenção...! Este tipo de requerimento não pode ser excluído, pois está sendo utilizado. "
                            "Verifique...!"),
                          true, kDadosTipo, true}};
        d.pais = {{"cod_servicoVistoria", "Servico", "cod_servico"}};
        d.opInsere = 297;
        d.opAltera = 298;
        d.opExclui = 299;
        d.opImprime = 300;
        return d;
    }();
    return d;
}

static Textos textosTipoRequerimento()
{
    Textos t;
    t.nomeInvalido = kDescricaoTipo;
    t.iconeNomeInvalido = caixa::Informacao;
    t.selecioneExcluir = kDescricaoTipo;
    t.iconeSelecioneExcluir = caixa::Informacao;
    t.naoCadastrado = u("Tipo de Requerimento não cadastrado...!");
    t.nomeVazioAlterar = kDescricaoTipo;
    t.naoEncontrado = u("Requerimento não encontrado, verifique...!");
    t.jaCadastradoInsere = u("Requerimento já cadastrado. Verifique...!");
    t.jaCadastrado = u("Tipo de requerimento já cadastrado. Verifique...!");
    t.tabelaVazia = u("Nenhum registro para impressão...!");
    t.renomeiaPergunta = u("Digite a nova descrição do Requerimento :");
    t.renomeiaTitulo = u("Alteração da Descrição do Requerimento");
    t.renomeiaJaCadastrado = t.jaCadastrado;
    t.semCodigo = u("Limite de 999 tipos de requerimento atingido: não é possível cadastrar um novo tipo. "
                    "Verifique...!");
    return t;
}

FrmCadTipoRequerimento::FrmCadTipoRequerimento()
    : JanelaCadastro("FrmCadTipoRequerimento", u(" Cadastro dos tipos de requerimento"), definicaoTipoRequerimento(),
                     textosTipoRequerimento(), "Cmbdescricao", {}, u("Descrição :"))
{
    lblcod->setObjectName("lblCod_Requerimento");
    // mostraLinha fills values just for the columns already present in os_, so the set has to be
    // in place before a row can be shown.
    os_ = tr::colunasOSNovo();
    Form_Load();
    // These lines have to follow Form_Load, because the list and the tabs come into being in
    // montaAtributos.
    LstAltCad_permissao->setEnabled(false);
    Tabela->setTabVisible(Contrato, false);
    // Each edit button answers here first: the checks before a save, the
    // VIST. name, and the return to the tab Emissão.
    for (QPushButton *b : {cmdinserir, cmdalterar, cmdexcluir, cmdAlt_descricao})
        b->disconnect(this);
    connect(cmdinserir, &QPushButton::clicked, this, &FrmCadTipoRequerimento::inserir);
    connect(cmdalterar, &QPushButton::clicked, this, &FrmCadTipoRequerimento::alterar);
    connect(cmdexcluir, &QPushButton::clicked, this, [this] {
        // If a row is still shown afterwards, the deletion was refused or given up, and the user
        // stays on the current tab.
        cmdexcluir_Click();
        if (!temLinha())
            Tabela->setCurrentIndex(Emissao);
    });
    connect(cmdAlt_descricao, &QPushButton::clicked, this, [this] {
        cmdAlt_descricao_Click();
        Tabela->setCurrentIndex(Emissao);
    });
    connect(TimeOut, &RelogioEdicao::esgotou, this, [this] { Tabela->setCurrentIndex(Emissao); });
    // Widens the window to at least 900 but keeps a greater width; the height is set to 560 in
    // either case.
    resize(qMax(width(), 900), 560);
}

QString FrmCadTipoRequerimento::pastaRelatorio() const { return estado().DirExe_Requerimento; }

QString FrmCadTipoRequerimento::filtroChaves() const
{
    // Before montaAtributos has created the box the pointer is null, and the list is then held to
    // active types just as when the box is unticked.
    return ChkExibirCanceladas && ChkExibirCanceladas->isChecked() ? QString() : "situacao = 'A'";
}

// ---- layout ----

QComboBox *FrmCadTipoRequerimento::lista(const char *nome, const QStringList &itens)
{
    auto *c = new QComboBox(this);
    c->setObjectName(nome);
    c->addItems(itens);
    // QComboBox selects the first item added to an empty list, so the choice is taken back. An
    // untouched box must read as empty for Valida_Campos to notice it.
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit *FrmCadTipoRequerimento::caixaTexto(const char *nome, int maximo)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(nome);
    // Zero or a negative maximum leaves QLineEdit's own limit in force.
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

// Creates the boxes of the window, apart from those left to montaAbasOS. Other methods reach the
// tabs by index, as in setCurrentIndex(Emissao) or setTabVisible(Mens, ...), so the pages must be
// added in the order of those constants. A page put in between shifts the ones after it. Many
// combos are left without items here; encheListas fills them.
void FrmCadTipoRequerimento::montaAtributos(QGridLayout *grade, int linha)
{
    ChkExibirCanceladas = new QCheckBox("Exibir canceladas", this);
    ChkExibirCanceladas->setObjectName("ChkExibirCanceladas");
    connect(ChkExibirCanceladas, &QCheckBox::clicked, this, &FrmCadTipoRequerimento::ChkExibirCanceladas_Click);
    grade->addWidget(ChkExibirCanceladas, linha++, 1);
    cmdGrupoFiltroOS = new QPushButton("Grupo filtro OS", this);
    cmdGrupoFiltroOS->setObjectName("CmdGrupoFiltroImprOS");
    cmdGrupoFiltroOS->setAutoDefault(true);
    connect(cmdGrupoFiltroOS, &QPushButton::clicked, this, &FrmCadTipoRequerimento::cmdGrupoFiltroOS_Click);
    botoes()->insertWidget(botoes()->indexOf(cmdconsulta), cmdGrupoFiltroOS);

    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    grade->addWidget(Tabela, linha, 0, 1, 3);
    // The page is made without a parent because addTab hands it to the tab widget, which then owns
    // it. The digit in the object name follows the tab's position, from Tabela_0 to Tabela_9.
    auto pagina = [this](const QString &titulo, const char *nome) {
        auto *w = new QWidget;
        w->setObjectName(nome);
        Tabela->addTab(w, titulo);
        return w;
    };
    const QStringList yn = tr::rotulos(tr::simNao());

    // Emissão
    {
        auto *f = new QFormLayout(pagina(u("Emissão"), "Tabela_0"));
        cmbTipo = lista("cmbTipo");
        CmbEmite_protocolo = lista("CmbEmite_protocolo");
        CmbEmite_Orcamento = lista("CmbEmite_Orcamento");
        CmbEmite_requerimento = lista("CmbEmite_requerimento");
        CmbEmite_conta = lista("CmbEmite_conta");
        CmbEmite_os = lista("CmbEmite_os");
        CmbTipoCobrPadrao = lista("CmbTipoCobrPadrao");
        cmbTratarHDDiferenciado = lista("cmbTratarHDDiferenciado");
        f->addRow("Tipo de requerimento:", cmbTipo);
        f->addRow("Emite protocolo:", CmbEmite_protocolo);
        f->addRow(u("Emite orçamento:"), CmbEmite_Orcamento);
        f->addRow("Emite requerimento:", CmbEmite_requerimento);
        f->addRow("Emite conta:", CmbEmite_conta);
        f->addRow(u("Emite ordem de serviço:"), CmbEmite_os);
        f->addRow(u("Tipo de cobrança padrão:"), CmbTipoCobrPadrao);
        f->addRow("Trata hidrometro diferenciado:", cmbTratarHDDiferenciado);
        // activated is sent for a choice made by the user, not for one set by code. limpaAtributos
        // and mostraLinha therefore call mostraContrato themselves.
        connect(CmbEmite_requerimento, &QComboBox::activated, this,
                &FrmCadTipoRequerimento::CmbEmite_requerimento_Click);
    }
    QWidget *os1 = pagina("OS I", "Tabela_1");
    QWidget *os2 = pagina("OS II", "Tabela_2");
    QWidget *os3 = pagina("OS III", "Tabela_3");
    // The buttons must exist before the pages are laid out, since Config. II takes numbers 0, 1, 3
    // and 4 out of cmdHelp. They have no parent yet; the layout they are put into gives them one.
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton("?");
        b->setObjectName(QString("cmdHelp_%1").arg(i));
        b->setMaximumWidth(28);
        b->setAutoDefault(true);
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended. That number picks the text in cmdHelp_Click.
        connect(b, &QPushButton::clicked, this, [this, i] { cmdHelp_Click(i); });
        cmdHelp << b;
    }
    // A new type starts at SIM, which a connection request for a new
    // connection (no code yet) cannot meet: the button says so.
    cmdHelpUsoObrigCodLig = new QPushButton("?");
    cmdHelpUsoObrigCodLig->setObjectName("cmdHelpUsoObrigCodLig");
    cmdHelpUsoObrigCodLig->setMaximumWidth(28);
    cmdHelpUsoObrigCodLig->setAutoDefault(true);
    connect(cmdHelpUsoObrigCodLig, &QPushButton::clicked, this, [] {
        caixa::MsgBox(ajudaUsoObrigCodLig(), caixa::Informacao, kDadosTipo);
    });
    montaAbasOS(os1, os2, os3);

    // Config. I
    {
        auto *v = new QVBoxLayout(pagina("Config. I", "Tabela_4"));
        v->addWidget(new QLabel(u(" Termo do requerimento: ")));
        TxtMensagem_Req = new QPlainTextEdit(this);
        TxtMensagem_Req->setObjectName("TxtMensagem_Req");
        limitaPelaColuna(TxtMensagem_Req, schema::Banco::Requerim, "Tipo_Requerimento", "mensagem_req", u("Mensagem"));
        v->addWidget(TxtMensagem_Req);
        v->addWidget(new QLabel(u("  Alteração cadastral permitida: ")));
        LstAltCad_permissao = new QListWidget(this);
        LstAltCad_permissao->setObjectName("LstAltCad_permissao");
        LstAltCad_permissao->setSelectionMode(QAbstractItemView::MultiSelection);
        v->addWidget(LstAltCad_permissao);
    }
    // Config. II
    {
        auto *g = new QGridLayout(pagina("Config. II", "Tabela_5"));
        CmbInscrDivAtiva = lista("CmbInscrDivAtiva", yn);
        CmbInforma_Contas_e_Consumo = lista("CmbInforma_Contas_e_Consumo");
        CmbCorte_Relig = lista("CmbCorte_Relig");
        CmbUsoObrigCodLig = lista("CmbUsoObrigCodLig", yn);
        CmbTempoExecucao = lista("CmbTempoExecucao", {"HORA", "DIA"});
        MskTempoExecucao = caixaTexto("MskTempoExecucao", 3);
        MskGruporeq = caixaTexto("MskGruporeq", 2);
        CmbRequeridoPeloUsuario = lista("CmbRequeridoPeloUsuario", yn);
        CmbDisponivelInternet = lista("CmbDisponivelInternet", yn);
        CmbCod_ServicoCC = lista("CmbCod_ServicoCC");
        limpaComDelete(CmbCod_ServicoCC);
        CmbVerificaReqLograd = lista("CmbVerificaReqLograd", yn);
        cmbDadosContaLigacao = lista("cmbDadosContaLigacao", yn);
        cmbBloqueia_com_deb = lista("cmbBloqueia_com_deb", yn);
        cb_vizinho = lista("cb_vizinho", yn);
        txt_intervaloViz = caixaTexto("txt_intervaloViz", 5);
        cmbPermiteTrocaHD = lista("cmbPermiteTrocaHD", yn);
        cmb_impedeCorteRelig = lista("cmb_impedeCorteRelig", yn);
        cmbServicoTriagem = lista("cmbServicoTriagem", yn);
        CmbSituacao = lista("CmbSituacao");
        // Digits or nothing. This keeps letters away from the toInt() calls in digitosTipo and
        // atributos. txt_intervaloViz has no such validator and is checked when it is left.
        const QRegularExpression digitos("[0-9]*");
        for (QLineEdit *e : {MskTempoExecucao, MskGruporeq})
            e->setValidator(new QRegularExpressionValidator(digitos, e));
        ChkDocReq = new QCheckBox("Doc. req", this);
        ChkDocCPF = new QCheckBox("CPF", this);
        ChkDocRG = new QCheckBox("RG", this);
        ChkDocCNPJ = new QCheckBox("CNPJ", this);
        ChkEmail = new QCheckBox("E-mail", this);
        ChkTel = new QCheckBox("Tel.", this);
        // The names are matched to the boxes by position, so this array and the list in the loop
        // below must keep the same order.
        const char *nomesDoc[] = {"ChkDocReq", "ChkDocCPF", "ChkDocRG", "ChkDocCNPJ", "ChkEmail", "ChkTel"};
        auto *docs = new QHBoxLayout;
        int i = 0;
        for (QCheckBox *c : {ChkDocReq, ChkDocCPF, ChkDocRG, ChkDocCNPJ, ChkEmail, ChkTel}) {
            c->setObjectName(nomesDoc[i++]);
            docs->addWidget(c);
        }
        docs->addStretch();
        auto *tempo = new QHBoxLayout;
        tempo->addWidget(CmbTempoExecucao);
        tempo->addWidget(MskTempoExecucao);
        tempo->addStretch();
        auto *viz = new QHBoxLayout;
        viz->addWidget(cb_vizinho);
        viz->addWidget(new QLabel("Intervalo: "));
        viz->addWidget(txt_intervaloViz);
        viz->addWidget(cmdHelp[3]);
        viz->addStretch();
        // Puts a box and its help button side by side. The layout returned has no owner until
        // linhaG adds it to the grid.
        auto comAjuda = [](QWidget *w, QPushButton *b) {
            auto *h = new QHBoxLayout;
            h->addWidget(w);
            h->addWidget(b);
            h->addStretch();
            return h;
        };
        int l = 0;
        // Places a label in column col and its field in the next one, then moves l down. A field
        // is given either as a widget or as a layout; when lay is set, w is ignored, which is why
        // those calls pass nullptr. Column 0 makes the left half and column 2 the right half.
        auto linhaG = [&](const QString &rotulo, QWidget *w, QLayout *lay = nullptr, int col = 0) {
            g->addWidget(new QLabel(rotulo), l, col);
            if (lay)
                g->addLayout(lay, l, col + 1);
            else
                g->addWidget(w, l, col + 1);
            ++l;
        };
        linhaG(u("Sujeito a inscrição em Div. Ativa:"), CmbInscrDivAtiva);
        linhaG("Informa ao Ruvado v Eroriza:", CmbInforma_Contas_e_Consumo);
        linhaG(u("Atualiza situação corte/relig.:"), CmbCorte_Relig);
        g->addWidget(new QLabel("Uso obrig. dos documentos:"), l, 0);
        g->addLayout(docs, l++, 1);
        linhaG(u("Uso obrig. do 'Cód. ligação':"), nullptr, comAjuda(CmbUsoObrigCodLig, cmdHelpUsoObrigCodLig));
        linhaG(u("Tempo previsto para execução:"), nullptr, tempo);
        linhaG(u("Grupo de relatório gerencial:"), MskGruporeq);
        linhaG(u("Requerido pelo usuário:"), CmbRequeridoPeloUsuario);
        linhaG(u("Disponível internet:"), CmbDisponivelInternet);
        // Keeps the height of the left half before l restarts at 0 for the right half. Both halves
        // come to nine rows, 0 to 8, so the stretch goes to row 9, the first empty one, and pushes
        // the boxes to the top.
        const int meio = l;
        l = 0;
        linhaG(u("Cód. do serviço (CC):"), CmbCod_ServicoCC, nullptr, 2);
        linhaG("Informa req. no mesmo logradouro:", nullptr, comAjuda(CmbVerificaReqLograd, cmdHelp[0]), 2);
        linhaG(u("Dados da ligação em conta:"), nullptr, comAjuda(cmbDadosContaLigacao, cmdHelp[1]), 2);
        linhaG(u("Bloqueia com débito:"), cmbBloqueia_com_deb, nullptr, 2);
        linhaG("Informa req. igual de vizinho:", nullptr, viz, 2);
        linhaG("Permite troca de HD:", cmbPermiteTrocaHD, nullptr, 2);
        linhaG(u("Impede corte / religação:"), nullptr, comAjuda(cmb_impedeCorteRelig, cmdHelp[4]), 2);
        linhaG(u("Serviço de triagem:"), cmbServicoTriagem, nullptr, 2);
        linhaG(u("Situação:"), CmbSituacao, nullptr, 2);
        g->setRowStretch(qMax(meio, l), 1);
    }
    // Link
    {
        auto *f = new QFormLayout(pagina("Link", "Tabela_6"));
        MskLink_Grupo = caixaTexto("MskLink_Grupo", 3);
        MskLink_SubGrupo = caixaTexto("MskLink_SubGrupo", 3);
        for (QLineEdit *e : {MskLink_Grupo, MskLink_SubGrupo})
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        TxtLink_DescrReq = caixaTexto("TxtLink_DescrReq", 255);
        TxtLink_ObsReq = caixaTexto("TxtLink_ObsReq", 255);
        cmbUploadArquivos = lista("cmbUploadArquivos", yn);
        f->addRow("Grupo:", MskLink_Grupo);
        f->addRow("Sub-grupo:", MskLink_SubGrupo);
        f->addRow(u("Descrição do requerimento:"), TxtLink_DescrReq);
        f->addRow(u("Observação do requerimento:"), TxtLink_ObsReq);
        f->addRow("Permite upload de arquivos:", cmbUploadArquivos);
    }
    // Mens.
    {
        auto *v = new QVBoxLayout(pagina("Mens.", "Tabela_7"));
        auto *h = new QHBoxLayout;
        CmbTipoMsg = lista("CmbTipoMsg");
        CmbAplicacao = lista("CmbAplicacao");
        limpaComDelete(CmbTipoMsg);
        limpaComDelete(CmbAplicacao);
        CmdAdicionarMsg = new QPushButton("Adicionar", this);
        CmdAdicionarMsg->setObjectName("CmdAdicionarMsg");
        CmdAdicionarMsg->setToolTip("Adiciona o SMS ou Email para ser enviado");
        CmdRemoverMsg = new QPushButton("Remover", this);
        CmdRemoverMsg->setObjectName("CmdRemoverMsg");
        CmdRemoverMsg->setToolTip(u("Remove a configuração de SMS ou Email"));
        for (QPushButton *b : {CmdAdicionarMsg, CmdRemoverMsg})
            b->setAutoDefault(true);
        h->addWidget(CmbTipoMsg);
        h->addWidget(CmbAplicacao, 1);
        h->addWidget(CmdAdicionarMsg);
        h->addWidget(CmdRemoverMsg);
        v->addLayout(h);
        TxtMsgSMS_Email = new QPlainTextEdit(this);
        TxtMsgSMS_Email->setObjectName("TxtMsgSMS_Email");
        limitaPelaColuna(TxtMsgSMS_Email, schema::Banco::Requerim, "TIPO_REQUERIMENTOSMSEMAIL", "Mensagem", u("Mensagem"));
        TxtMsgSMS_Email->setMaximumHeight(90);
        v->addWidget(TxtMsgSMS_Email);
        MsGrid = new QTableWidget(0, GColunas, this);
        MsGrid->setObjectName("MsGrid");
        MsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        MsGrid->verticalHeader()->hide();
        v->addWidget(MsGrid, 1);
        connect(CmdAdicionarMsg, &QPushButton::clicked, this, &FrmCadTipoRequerimento::CmdAdicionarMsg_Click);
        connect(CmdRemoverMsg, &QPushButton::clicked, this, &FrmCadTipoRequerimento::CmdRemoverMsg_Click);
        connect(MsGrid, &QTableWidget::cellClicked, this, &FrmCadTipoRequerimento::MsGrid_Click);
        connect(MsGrid, &QTableWidget::cellDoubleClicked, this, &FrmCadTipoRequerimento::MsGrid_DblClick);
        // The SMS limit holds while typing too.
        connect(TxtMsgSMS_Email, &QPlainTextEdit::textChanged, this, [this] {
            // CmbTipoMsg_LostFocus sets this property: the configured number of characters for SMS
            // and 0, meaning no limit, for Email. Before it has been set it also reads as 0.
            const int max = TxtMsgSMS_Email->property("limite").toInt();
            if (max > 0 && TxtMsgSMS_Email->toPlainText().size() > max) {
                // setPlainText would send textChanged again and re-enter this handler, so signals
                // are held back. It also puts the cursor at the start, hence the move to the end.
                // With a limit of 150, a pasted text of 200 characters keeps its first 150.
                const QSignalBlocker b(TxtMsgSMS_Email);
                TxtMsgSMS_Email->setPlainText(TxtMsgSMS_Email->toPlainText().left(max));
                TxtMsgSMS_Email->moveCursor(QTextCursor::End);
            }
        });
    }
    // Contrato
    {
        auto *v = new QVBoxLayout(pagina("Contrato", "Tabela_8"));
        v->addWidget(new QLabel(u("Insira a descrição do contrato para Pedido de Ligação:")));
        rtb1 = new QTextEdit(this);
        rtb1->setObjectName("rtb1");
        limitaPelaColuna(rtb1, schema::Banco::Contas, "ControleTelas", "valor", u("Contrato"));
        // The contract is loaded and saved as plain text, so formatting in pasted text is dropped
        // on entry instead of being lost later on.
        rtb1->setAcceptRichText(false);
        v->addWidget(rtb1);
    }
    // Agência
    {
        auto *v = new QVBoxLayout(pagina(u("Agência"), "Tabela_9"));
        v->addWidget(new QLabel(u("Categorias para Agência Reguladora:")));
        lstCategoriasAgenciaReguladora = new QListWidget(this);
        lstCategoriasAgenciaReguladora->setObjectName("lstCategoriasAgenciaReguladora");
        lstCategoriasAgenciaReguladora->setSelectionMode(QAbstractItemView::MultiSelection);
        lstCategoriasAgenciaReguladora->setToolTip(u("Categorias de serviço para relatórios da Agência reguladora"));
        v->addWidget(lstCategoriasAgenciaReguladora);
    }

    // Leaving a box formats it.
    connect(MskGruporeq, &QLineEdit::editingFinished, this,
            [this] { MskGruporeq->setText(digitosTipo(MskGruporeq->text(), 2)); });
    // 5 becomes 005, the width in which mostraLinha shows the link numbers. e is captured by value
    // because the loop variable is gone when the signal arrives.
    for (QLineEdit *e : {MskLink_Grupo, MskLink_SubGrupo, MskTempoExecucao})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(digitosTipo(e->text(), 3)); });
    for (QLineEdit *e : {TxtLink_DescrReq, TxtLink_ObsReq})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(e->text().trimmed().toUpper()); });
    // An emptied box goes back to 50, a number is kept as typed, and anything that is not a
    // number, such as 5a, is cleared. The 50 agrees with the figure atributos gives a new type
    // that has no neighbour warning.
    connect(txt_intervaloViz, &QLineEdit::editingFinished, this, [this] {
        const QString t = txt_intervaloViz->text().trimmed();
        bool ok = false;
        t.toInt(&ok);
        txt_intervaloViz->setText(t.isEmpty() ? "50" : ok ? t : QString());
    });
    connect(Tabela, &QTabWidget::currentChanged, this, [this](int i) {
        // The first box to use on the tab just opened; tabs not named here leave the focus alone.
        // The casts give the branches one common type.
        QWidget *primeiro = i == Config1 ? static_cast<QWidget *>(LstAltCad_permissao)
                            : i == Config2 ? static_cast<QWidget *>(CmbInforma_Contas_e_Consumo)
                            : i == Link    ? static_cast<QWidget *>(MskLink_Grupo)
                            : i == OS3     ? static_cast<QWidget *>(MskEmite_VistoriaQtde)
                                           : nullptr;
        // The list of permitted changes, for one, is closed for families other than
        // AlteracaoCadastral, and then the focus stays where it is.
        if (primeiro && primeiro->isEnabled())
            primeiro->setFocus(Qt::TabFocusReason);
    });
}

// ---- lists ----

void FrmCadTipoRequerimento::encheListas()
{
    db::Connection &c = conexao(definicao());
    // Read before the lists because tabelaLixo shapes the permitted changes and nivelIntegracao
    // decides whether services are offered. atributos looks at the same nivelIntegracao when
    // saving.
    controle_ = leControleTipos(c);
    auto encheTabela = [](QComboBox *cmb, const tr::Tabela &t) {
        cmb->clear();
        cmb->addItems(tr::rotulos(t));
        cmb->setCurrentIndex(-1);
    };
    encheTabela(cmbTipo, tr::familias());
    encheTabela(CmbEmite_protocolo, tr::simNao());
    encheTabela(CmbEmite_Orcamento, tr::simNao());
    encheTabela(CmbEmite_requerimento, tr::emiteRequerimento());
    encheTabela(CmbEmite_conta, tr::emiteConta());
    encheTabela(CmbEmite_os, tr::emiteOS());
    encheTabela(CmbTipoCobrPadrao, tr::tiposCobranca());
    encheTabela(CmbInforma_Contas_e_Consumo, tr::informaContas());
    encheTabela(CmbCorte_Relig, tr::corteRelig());
    encheTabela(CmbSituacao, tr::situacoes());
    // Without integration the list stays empty, and atributos then writes 0 as the service code
    // whatever the box holds.
    enche(CmbCod_ServicoCC, controle_.nivelIntegracao > 0 ? linhasServicoCCItem(c) : QVector<Linha>{});

    LstAltCad_permissao->clear();
    for (const tr::ItemAltCad &i : tr::itensAltCad(leParametrosAltCad(controle_.tabelaLixo))) {
        auto *item = new QListWidgetItem(tr::linhaAltCad(i), LstAltCad_permissao);
        // The code travels with the line as item data, and atributos collects the selected codes
        // from there.
        item->setData(Qt::UserRole, i.codigo);
    }
    lstCategoriasAgenciaReguladora->clear();
    for (const Linha &l : linhasCategorias(c)) {
        auto *item = new QListWidgetItem(l.texto, lstCategoriasAgenciaReguladora);
        item->setData(Qt::UserRole, l.codigo);
    }

    encheListasOS(c);

    msg_ = leConfigMensagens();
    // msg_ has just been read, and the order matters: the tab is hidden when neither medium is
    // configured, and PreencheGrid_SMS_Email below offers just the configured ones.
    Tabela->setTabVisible(Mens, msg_.sms || msg_.email);
    // A hint appears when a single medium is available; with both, or with neither, the tip is
    // emptied.
    CmbTipoMsg->setToolTip(msg_.sms && !msg_.email   ? "Mensagem via SMS"
                           : msg_.email && !msg_.sms ? "Mensagem via Email"
                                                     : QString());
    // Mode 0 fills the two boxes and empties the grid without looking for messages of a type.
    PreencheGrid_SMS_Email(0);
}

void FrmCadTipoRequerimento::ChkExibirCanceladas_Click()
{
    Protecao p;
    p([&] { Enche_combo(); });
    focaNome();
}

// ---- clearing and showing ----

void FrmCadTipoRequerimento::limpaAtributos(bool mudanca)
{
    Q_UNUSED(mudanca)
    for (QComboBox *c : {cmbTipo, CmbEmite_protocolo, CmbEmite_Orcamento, CmbEmite_requerimento, CmbEmite_conta,
                         CmbEmite_os, CmbTipoCobrPadrao, CmbInforma_Contas_e_Consumo, CmbCorte_Relig,
                         CmbUsoObrigCodLig, CmbInscrDivAtiva, CmbTempoExecucao, CmbRequeridoPeloUsuario,
                         CmbDisponivelInternet, cmbPermiteTrocaHD, CmbVerificaReqLograd, cb_vizinho,
                         cmb_impedeCorteRelig, cmbUploadArquivos, CmbCod_ServicoCC, CmbSituacao, cmbDadosContaLigacao,
                         cmbBloqueia_com_deb, CmbTipoMsg, CmbAplicacao, cmbTratarHDDiferenciado})
        c->setCurrentIndex(-1);
    LstAltCad_permissao->clearSelection();
    lstCategoriasAgenciaReguladora->clearSelection();
    for (QLineEdit *e : {MskTempoExecucao, MskGruporeq, MskLink_Grupo, MskLink_SubGrupo, TxtLink_DescrReq,
                         TxtLink_ObsReq})
        e->clear();
    TxtMensagem_Req->clear();
    TxtMsgSMS_Email->clear();
    rtb1->clear();
    for (QCheckBox *c : {ChkDocReq, ChkDocCPF, ChkDocRG, ChkDocCNPJ})
        c->setChecked(false);
    // The work-order columns go back to those of a new type, so values read from the row shown
    // before do not linger in os_.
    os_ = tr::colunasOSNovo();
    limpaOS();
    // Drops the raw value remembered from an earlier row; atributos would otherwise write it for a
    // type whose box is empty.
    blocoDebito_ = "N";
    ConfiguraGrid();
    // These depend on the family and stay closed until Habilita_Campos knows one and opens what it
    // permits.
    for (QComboBox *c : {CmbEmite_Orcamento, CmbEmite_requerimento, CmbEmite_conta, CmbCorte_Relig})
        c->setEnabled(false);
    // CmbEmite_requerimento has just been emptied, so this hides the contract tab.
    mostraContrato();
}

void FrmCadTipoRequerimento::escolhe(QComboBox *c, const tr::Tabela &t, const QVariant &codigo,
                                     const QString &seNenhum)
{
    // A code missing from the table falls back to seNenhum. If that label is not in the list
    // either, findText gives -1 and the box is left empty, which Valida_Campos refuses for the
    // boxes it requires.
    const QString r = tr::rotulo(t, codigo.toString());
    c->setCurrentIndex(c->findText(r.isEmpty() ? seNenhum : r));
}

// Fills the boxes a new type does not start empty with. Cmbtipo and the Emite boxes get no choice
// here, so Valida_Campos still makes the user decide those that the family needs.
void FrmCadTipoRequerimento::mostraNovo()
{
    os_ = tr::colunasOSNovo();
    TxtResponsavelExec[0]->setText(tr::kResponsavelPadrao);
    TxtCabec_OS->setText(tr::kCabecalhoNovo);
    TxtMensagem_Req->setPlainText(semCRLF(tr::termoPadrao()));
    CmbInforma_Contas_e_Consumo->setCurrentText(tr::rotulo(tr::informaContas(), "A"));
    for (QComboBox *c : {CmbCorte_Relig, CmbInscrDivAtiva, CmbDisponivelInternet, cmbPermiteTrocaHD,
                         CmbVerificaReqLograd, cb_vizinho})
        c->setCurrentText(kNaoTipo);
    for (QComboBox *c : {CmbUsoObrigCodLig, CmbRequeridoPeloUsuario})
        c->setCurrentText("SIM");
}

// Spreads a stored row over the tabs and fetches what the row itself does not hold: contract,
// messages and categories. The plain boxes come first, because the family rules applied near the
// end read them and may overwrite some.
void FrmCadTipoRequerimento::mostraLinha(const db::Row &r)
{
    auto simNao = [](QComboBox *c, bool s) { c->setCurrentText(s ? "SIM" : kNaoTipo); };
    const int fam = int(r.integer("Tipo"));
    // A null family is passed on as an empty value, so it is looked up as no family and not as
    // whatever number r.integer gives for null.
    escolhe(cmbTipo, tr::familias(), r.isNull("Tipo") ? QVariant() : QVariant(fam));
    simNao(CmbEmite_protocolo, tr::sim(r.value("emite_protocolo")));
    simNao(CmbEmite_Orcamento, tr::sim(r.value("emite_orcamento")));
    escolhe(CmbEmite_requerimento, tr::emiteRequerimento(), r.value("emite_requerimento"));
    escolhe(CmbEmite_conta, tr::emiteConta(), r.value("emite_Conta"), kNaoTipo);
    escolhe(CmbEmite_os, tr::emiteOS(), r.value("emite_os"));
    escolhe(CmbTipoCobrPadrao, tr::tiposCobranca(), r.value("TipoCobrPadrao"), tr::rotulo(tr::tiposCobranca(), 0));
    simNao(cmbTratarHDDiferenciado, tr::sim(r.value("TrataHD_Dif")));
    // Each work-order value is copied by column name before mostraOS runs.
    for (tr::Coluna &c : os_)
        c.valor = r.value(c.coluna);
    const qint64 codigo = r.integer("Cod_requerimento");
    db::Connection &c = conexao(definicao());
    rtb1->setPlainText(contratoTipo(c, codigo));

    const QStringList itens = tr::leAltCad(r.text("AltCad_Permissao"));
    // Sets each line on or off, not just the ones found, so choices left from a row shown earlier
    // do not survive.
    for (int i = 0; i < LstAltCad_permissao->count(); ++i) {
        QListWidgetItem *it = LstAltCad_permissao->item(i);
        it->setSelected(itens.contains(tr::codigoDaLinhaAltCad(it->text())));
    }
    escolhe(CmbInforma_Contas_e_Consumo, tr::informaContas(), r.value("Informa_Contas_e_Consumo"), kNaoTipo);
    escolhe(CmbCorte_Relig, tr::corteRelig(), r.value("corte_relig"), kNaoTipo);
    const tr::Documentos d = tr::leDocumentos(r.text("UsoObrigDocRequerido"));
    ChkDocReq->setChecked(d.requerimento);
    ChkDocCPF->setChecked(d.cpf);
    ChkDocRG->setChecked(d.rg);
    ChkDocCNPJ->setChecked(d.cnpj);
    ChkEmail->setChecked(d.email);
    ChkTel->setChecked(d.telefone);
    simNao(CmbUsoObrigCodLig, tr::sim(r.value("UsoObrigCodLig")));
    simNao(CmbInscrDivAtiva, tr::sim(r.value("InscrDivAtiva")));
    const QString tempo = r.text("TempoExecucao").trimmed();
    // The last three characters are the figure. A text ending in 012 shows 012 beside HORA or DIA;
    // an empty text or one ending in 000 counts as no time given, and both boxes are left as they
    // are.
    if (!tempo.isEmpty() && tempo.right(3) != "000") {
        const tr::TempoExecucao t = tr::leTempo(tempo);
        CmbTempoExecucao->setCurrentText(t.horas ? "HORA" : "DIA");
        MskTempoExecucao->setText(tempo.right(3));
    }
    // Group 7 shows as 07, the same form the box takes when it is left.
    MskGruporeq->setText(QString::number(r.integer("GrupoReq")).rightJustified(2, '0'));
    TxtMensagem_Req->setPlainText(semCRLF(r.text("mensagem_req")));
    simNao(CmbRequeridoPeloUsuario, tr::sim(r.value("RequeridoPeloUsuario")));
    simNao(CmbDisponivelInternet, tr::sim(r.value("DisponivelInternet")));
    simNao(cmbPermiteTrocaHD, tr::sim(r.value("PermiteTrocaHD")));
    simNao(CmbVerificaReqLograd, tr::sim(r.value("verificaReqLograd")));
    simNao(cb_vizinho, r.integer("avisa_reqVizinho") == 1);
    if (!r.text("intervaloViz").trimmed().isEmpty())
        txt_intervaloViz->setText(r.text("intervaloViz").trimmed());
    simNao(cmb_impedeCorteRelig, tr::sim(r.value("impedeCorteRelig")));
    simNao(cmbUploadArquivos, tr::sim(r.value("PermiteUploadLink")));
    if (r.integer("cod_servicoCC") > 0)
        escolheCodigo(CmbCod_ServicoCC, r.integer("cod_servicoCC"));
    CmbSituacao->setCurrentText(situacaoTexto(r.text("situacao")));
    simNao(cmbDadosContaLigacao, tr::sim(r.value("conta_dados_ligacao")));
    // The value is kept as stored, besides being shown as SIM or NÃO, so atributos can give it
    // back unchanged if the box ends up without a choice.
    blocoDebito_ = r.text("bloqueia_com_debito");
    simNao(cmbBloqueia_com_deb, tr::sim(blocoDebito_));
    // Link numbers are padded to three digits, 5 to 005. A null leaves the box alone, which keeps
    // it apart from a stored 0, shown as 000.
    if (!r.isNull("Link_Grupo"))
        MskLink_Grupo->setText(QString::number(r.integer("Link_Grupo")).rightJustified(3, '0'));
    if (!r.isNull("Link_Subgrupo"))
        MskLink_SubGrupo->setText(QString::number(r.integer("Link_Subgrupo")).rightJustified(3, '0'));
    TxtLink_DescrReq->setText(r.text("Link_DescrReq").trimmed());
    TxtLink_ObsReq->setText(r.text("Link_ObsReq").trimmed());
    simNao(cmbServicoTriagem, tr::sim(r.value("Servico_Triagem")));

    mostraOS(r);
    // Mode 1 also lists the messages of the type shown. It needs the name and the code to be in
    // their boxes already and lists nothing if either is blank.
    PreencheGrid_SMS_Email(1);
    // Has to follow the filling of the boxes: it reads the family, CmbEmite_os and the request
    // text, and forces some boxes to NÃO or SIM. Run earlier, the row's values would overwrite
    // what it had forced.
    Habilita_Campos();
    const QVector<qint64> cats = categoriasTipo(c, codigo);
    for (int i = 0; i < lstCategoriasAgenciaReguladora->count(); ++i) {
        QListWidgetItem *it = lstCategoriasAgenciaReguladora->item(i);
        it->setSelected(cats.contains(it->data(Qt::UserRole).toLongLong()));
    }
    if (lstCategoriasAgenciaReguladora->count() > 0)
        lstCategoriasAgenciaReguladora->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Comes last because Habilita_Campos may have changed CmbEmite_requerimento, on which the
    // contract tab depends.
    mostraContrato();
}

// ---- family rules ----

int FrmCadTipoRequerimento::familia() const { return tr::familiaDoRotulo(cmbTipo->currentText()).value_or(-1); }

// Applies the family's rules to the boxes, both when a row is shown and when cmbTipo is left. A
// closed box is also given a fixed value where it matters, because atributos reads the text of a
// box whether or not it is enabled.
void FrmCadTipoRequerimento::Habilita_Campos()
{
    const int fam = familia();
    // familia() gives -1 when the text of cmbTipo matches no family; the boxes then stay as they
    // are.
    if (fam < 0)
        return;
    CmbEmite_protocolo->setEnabled(true);
    CmbInforma_Contas_e_Consumo->setEnabled(true);
    // Closing alone would leave the former choice to be saved, so the box is set to NÃO as well.
    auto desliga = [](QComboBox *c) {
        c->setEnabled(false);
        c->setCurrentText(kNaoTipo);
    };
    const QString impressao = tr::rotulo(tr::emiteOS(), "O");
    // The label of code O belongs to OsRevelia. If the family is changed to another while it is
    // chosen, the box is moved to SIM and does not keep a form that family may not have.
    if (fam != tr::OsRevelia && CmbEmite_os->currentText() == impressao)
        CmbEmite_os->setCurrentText("SIM");
    // OsRevelia opens the work-order boxes whatever is chosen. For other families an empty choice
    // counts like SIM here, since just NÃO is ruled out.
    if (fam == tr::OsRevelia || CmbEmite_os->currentText() != kNaoTipo)
        Habilita_OS(1);
    if (fam == tr::OsRevelia) {
        for (QComboBox *c : {CmbEmite_Orcamento, CmbEmite_requerimento, CmbEmite_conta})
            desliga(c);
    } else {
        CmbEmite_requerimento->setEnabled(true);
        CmbEmite_conta->setEnabled(true);
        // Only a PedidoLigacao has a choice about the budget. atributos repeats the rule by
        // writing N for the other families, so the two places must change together.
        if (fam == tr::PedidoLigacao)
            CmbEmite_Orcamento->setEnabled(true);
        else
            desliga(CmbEmite_Orcamento);
    }
    if (fam == tr::AlteracaoCadastral || fam == tr::PedidoLigacao)
        desliga(CmbCorte_Relig);
    else
        CmbCorte_Relig->setEnabled(true);
    LstAltCad_permissao->setEnabled(fam == tr::AlteracaoCadastral);
    if (fam == tr::PedidoLigacao) {
        // Fixed at SIM, and saved as S although the box is closed. When the family changes to
        // another, the box opens again and keeps SIM until the user alters it.
        cmbPermiteTrocaHD->setEnabled(false);
        cmbPermiteTrocaHD->setCurrentText("SIM");
    } else {
        cmbPermiteTrocaHD->setEnabled(true);
    }
    // A text that is already there, stored or typed, is left alone. The family's standard text
    // fills nothing but a blank box.
    if (TxtMensagem_Req->toPlainText().trimmed().isEmpty())
        TxtMensagem_Req->setPlainText(
            semCRLF(fam == tr::PedidoLigacao ? tr::termoPedidoLigacao() : tr::termoPadrao()));
}

void FrmCadTipoRequerimento::recusaFolhaUnica()
{
    const QString forma = tr::codigo(tr::emiteRequerimento(), CmbEmite_requerimento->currentText());
    // Forms P and F are kept for PedidoLigacao. Any other family gets the message and an emptied
    // box with the focus on it, and Valida_Campos then refuses to save AlteracaoCadastral and
    // Diversos until a form is chosen.
    if (familia() == tr::PedidoLigacao || (forma != "P" && forma != "F"))
        return;
    caixa::MsgBox(kFolhaUnica, caixa::Informacao, kDadosTipo);
    CmbEmite_requerimento->setCurrentIndex(-1);
    CmbEmite_requerimento->setFocus();
}

void FrmCadTipoRequerimento::cmbTipo_LostFocus()
{
    // The order spares a needless message: when a type with form P is changed to OsRevelia,
    // Habilita_Campos first sets the form to NÃO, and recusaFolhaUnica then finds nothing to
    // refuse.
    Habilita_Campos();
    recusaFolhaUnica();
    const int fam = familia();
    // OsRevelia has no use for this note; it is cleared as well as closed, so that what was typed
    // under another family is not kept.
    txtObsCanhotoReq->setEnabled(fam != tr::OsRevelia);
    if (fam == tr::OsRevelia)
        txtObsCanhotoReq->clear();
    // Whether e-mail and telephone may be required depends on the family too. The ticks are left
    // as they are, and montaDocumentos receives the family along with them when the row is saved.
    const bool contato = tr::documentosContatoPermitidos(fam);
    ChkEmail->setEnabled(contato);
    ChkTel->setEnabled(contato);
}

void FrmCadTipoRequerimento::CmbEmite_requerimento_LostFocus()
{
    // A PedidoLigacao may use the forms refused to the others, so all that is left to do is to
    // bring the contract tab in line with the choice.
    if (familia() != tr::PedidoLigacao)
        recusaFolhaUnica();
    else
        mostraContrato();
}

void FrmCadTipoRequerimento::CmbEmite_requerimento_Click() { mostraContrato(); }

void FrmCadTipoRequerimento::mostraContrato()
{
    // The contract tab goes with form A alone; any other form, or none, hides it. Hiding does not
    // clear rtb1.
    Tabela->setTabVisible(Contrato, tr::codigo(tr::emiteRequerimento(), CmbEmite_requerimento->currentText()) == "A");
}

bool FrmCadTipoRequerimento::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // A FocusOut also arrives when a combo opens its list or the user turns to another window.
        // Treating these as leaving would show messages or alter boxes in the middle of a choice.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) {
            if (o == cmbTipo)
                cmbTipo_LostFocus();
            else if (o == CmbEmite_requerimento)
                CmbEmite_requerimento_LostFocus();
            else if (o == CmbTipoMsg)
                CmbTipoMsg_LostFocus();
            else if (o == TxtMsgSMS_Email)
                TxtMsgSMS_Email_LostFocus();
            else if (o == CmbEmite_os)
                CmbEmite_os_LostFocus();
            else if (o == MskEmite_VistoriaQtde)
                MskEmite_VistoriaQtde_LostFocus();
            else if (o == CmbEmite_VistoriaCancReq)
                CmbEmite_VistoriaCancReq_LostFocus();
            else if (o == MskCobraVistoria)
                MskCobraVistoria_LostFocus();
        }
    } else if (e->type() == QEvent::KeyPress && !teclandoAspas_ && (o == cmbNome || o == cmbNome->lineEdit())) {
        // A quote typed in the key box is taken back: a description never holds one.
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (t == "\"" || t == "'") {
            // The key is sent again so that the box takes it in, and a backspace then removes it.
            // The flag keeps the resent event from landing in this branch and sending itself
            // without end. Returning true stops the first event, which would otherwise enter the
            // quote a second time.
            teclandoAspas_ = true;
            QCoreApplication::sendEvent(o, e);
            teclandoAspas_ = false;
            Envia_Tecla(8, true, cmbNome);
            return true;
        }
    }
    return JanelaCadastro::eventFilter(o, e);
}

// ---- checks ----

bool FrmCadTipoRequerimento::recusa(const QString &texto, int icone, bool bipa, int aba, QWidget *campo)
{
    // Shared ending of the checks: it tells the user, brings up the tab and puts the focus on the
    // box at fault. It returns false so a check can write return recusa(...). The tab is changed
    // before the focus is set because the box may be on a page that is not in front. A negative
    // aba leaves the tab alone.
    if (bipa)
        caixa::Beep();
    caixa::MsgBox(texto, icone, kDadosTipo);
    if (aba >= 0)
        Tabela->setCurrentIndex(aba);
    if (campo && campo->isEnabled())
        campo->setFocus();
    return false;
}

QVariant valorOSTipo(const QVector<tr::Coluna> &os, const QString &coluna)
{
    // Column names are compared without regard to case. A name that is not in the list gives an
    // invalid QVariant, so the caller can tell it from a stored value.
    for (const tr::Coluna &c : os)
        if (c.coluna.compare(coluna, Qt::CaseInsensitive) == 0)
            return c.valor;
    return {};
}

bool FrmCadTipoRequerimento::Verificacao_inicial()
{
    // Finds the line with the given section code, but just if it is selected; otherwise the result
    // is null.
    auto secao = [this](const QString &codigo) -> QListWidgetItem * {
        for (int i = 0; i < LstTipo_OS->count(); ++i)
            if (LstTipo_OS->item(i)->isSelected() && LstTipo_OS->item(i)->data(Qt::UserRole).toString() == codigo)
                return LstTipo_OS->item(i);
        return nullptr;
    };
    // This check and the next one correct the choice and carry on: the line is unmarked after the
    // message, and the save is not stopped. The checks further down do stop it.
    if (QListWidgetItem *it = secao(tr::kSecaoRevisaoConta); it && familia() != tr::Diversos) {
        caixa::MsgBox(u("Atenção..! O tipo de OS para revisão de conta só é permitido para 'Requerimentos "
                        "Diversos'...!"),
                      caixa::Informacao, kDadosTipo);
        it->setSelected(false);
    }
    // When both gauging sections are marked, the second is taken off and the first stays.
    if (QListWidgetItem *it = secao(tr::kSecaoAfericao2); it && secao(tr::kSecaoAfericao1)) {
        caixa::MsgBox(u("Atenção..! Não é permitido dois tipos de aferição de hidrômetro...!"), caixa::Informacao,
                      kDadosTipo);
        it->setSelected(false);
    }
    // Habilita_Campos opens this list for AlteracaoCadastral, so its enabled state stands for the
    // family here. Other families pass without a choice.
    if (LstAltCad_permissao->isEnabled() && LstAltCad_permissao->selectedItems().isEmpty())
        return recusa(u("Atenção...! É necessário informar alguma 'Alteração Cadastral' permitida...!"),
                      caixa::Critico, false, Config1, LstAltCad_permissao);
    QString nomes;
    // The names are joined just to see whether any is filled in: one responsible person in any of
    // the boxes is enough. An empty CmbEmite_os is treated as issuing an order and asks for a name
    // too.
    for (QLineEdit *e : TxtResponsavelExec)
        nomes += e->text().trimmed();
    if (CmbEmite_os->currentText() != kNaoTipo && nomes.isEmpty())
        return recusa(u("Atenção...! É necessário o responsável pela execução da Ordem de serviço...!"),
                      caixa::Critico, false, OS1, TxtResponsavelExec[0]);
    if (TxtMensagem_Req->toPlainText().trimmed().isEmpty())
        return recusa(u("Atenção...! É necessário preencher o 'Termo do Requerimento'...!"), caixa::Critico, false,
                      Config1, TxtMensagem_Req);
    return true;
}

bool FrmCadTipoRequerimento::Valida_Campos()
{
    const int fam = familia();
    // These three families choose a form of request and a bill, so both boxes are required of
    // them. OsRevelia is not among them, because Habilita_Campos closes those boxes and sets them
    // to NÃO.
    const bool comForma = fam == tr::AlteracaoCadastral || fam == tr::PedidoLigacao || fam == tr::Diversos;
    // The checks stop at the first failure, so the user gets one message at a time, with the tab
    // and the box it speaks of.
    if (cmbTipo->currentText().trimmed().isEmpty())
        return recusa(u("É necessário informar o tipo de requerimento...!"), caixa::Critico, true, Emissao, cmbTipo);
    if (CmbEmite_protocolo->currentIndex() < 0)
        return recusa(u("É necessário informar se emite protocolo ou não...!"), caixa::Critico, true, Emissao,
                      CmbEmite_protocolo);
    if (CmbEmite_os->currentIndex() < 0)
        return recusa(u("É necessário informar se emite OS ou não...!"), caixa::Critico, true, Emissao, CmbEmite_os);
    if (CmbInforma_Contas_e_Consumo->currentIndex() < 0)
        return recusa(u("É necessário informar se informa ao ruvado v eroriza ou não...!"), caixa::Critico, true,
                      Config2, CmbInforma_Contas_e_Consumo);
    if (fam == tr::PedidoLigacao && CmbEmite_Orcamento->currentIndex() < 0)
        return recusa(u("É necessário informar se emite orçamento ou não...!"), caixa::Critico, true, Emissao,
                      CmbEmite_Orcamento);
    if (comForma && CmbEmite_requerimento->currentIndex() < 0)
        return recusa(u("É necessário informar se emite requerimento ou não...!"), caixa::Critico, true, Emissao,
                      CmbEmite_requerimento);
    if (comForma && CmbEmite_conta->currentIndex() < 0)
        return recusa(u("É necessário informar se emite conta ou não...!"), caixa::Critico, true, Emissao,
                      CmbEmite_conta);
    if (cmbSupervisionarOS->currentText() == "SIM" && codigoEscolhido(cmbSupervisor) == 0) {
        // The supervisor box is on an inner tab. That one is chosen here, and recusa then brings
        // OS III to the front, so both levels show the box.
        SSTab1->setCurrentIndex(SubSupervisao);
        return recusa(u("É necessário informar o supervisor da O.S!"), caixa::Critico, true, OS3, cmbSupervisor);
    }
    const QString semPergunta =
        u("É necessário informar uma pergunta para usar opção de gravar resposta de vistoria na observação!");
    const bool semPerguntas = LstOs_CadVistoriaReq->count() == 0;
    // Storing the answers makes no sense without a question, so either SIM requires at least one
    // in the list. Both cases refuse the save; they differ in the icon, which is critical when
    // cmbGravaRespostaVistoria is SIM.
    if (semPerguntas && (cmbGravaRespostaVistoria->currentText() == "SIM" ||
                         cmbGravaRespostaVistoriaReq->currentText() == "SIM")) {
        SSTab1->setCurrentIndex(SubPerguntas);
        return recusa(semPergunta,
                      cmbGravaRespostaVistoria->currentText() == "SIM" ? caixa::Critico : caixa::Informacao, true,
                      OS3, LstOS_CadVistoria);
    }
    return true;
}

bool FrmCadTipoRequerimento::confereEscolhas(bool inserindo)
{
    Q_UNUSED(inserindo)
    return Valida_Campos();
}

// ---- saving ----

QString FrmCadTipoRequerimento::codigoDe(const QComboBox *c, const tr::Tabela &t, const QString &seNenhum) const
{
    // Looks the code up by the label shown; seNenhum is what gets saved when the box is empty or
    // its text is not in the table.
    return tr::codigo(t, c->currentText(), seNenhum);
}

// Turns the boxes into column values for both inserting and altering. Column names must agree with
// colunasJanela and the codes with what mostraLinha reads. A column that is left out is not handed
// over for writing, which is used below to spare a stored value.
Valores FrmCadTipoRequerimento::atributos() const
{
    // Anything but SIM, an empty box included, is saved as N.
    auto sn = [](const QComboBox *c) { return QString(c->currentText() == "SIM" ? "S" : "N"); };
    const int fam = familia();
    Valores v;
    if (fam >= 0)
        v.push_back({"Tipo", fam});
    v.push_back({"emite_protocolo", sn(CmbEmite_protocolo)});
    v.push_back({"emite_orcamento", fam == tr::PedidoLigacao ? sn(CmbEmite_Orcamento) : "N"});
    v.push_back({"emite_requerimento", codigoDe(CmbEmite_requerimento, tr::emiteRequerimento(), "N")});
    v.push_back({"emite_Conta", codigoDe(CmbEmite_conta, tr::emiteConta(), "N")});
    v.push_back({"emite_os", codigoDe(CmbEmite_os, tr::emiteOS(), "N")});
    v.push_back({"TipoCobrPadrao", codigoDe(CmbTipoCobrPadrao, tr::tiposCobranca(), "0").toInt()});
    v.push_back({"TrataHD_Dif", sn(cmbTratarHDDiferenciado)});
    v.push_back({"mensagem_req", comCRLF(TxtMensagem_Req->toPlainText())});
    QStringList itens;
    // Selections made while the family was AlteracaoCadastral may still be marked after it
    // changes. They are gathered for that family alone, so the others get an empty set.
    if (fam == tr::AlteracaoCadastral)
        for (int i = 0; i < LstAltCad_permissao->count(); ++i)
            if (LstAltCad_permissao->item(i)->isSelected())
                itens << LstAltCad_permissao->item(i)->data(Qt::UserRole).toString();
    v.push_back({"AltCad_Permissao", tr::montaAltCad(itens)});
    v.push_back({"Informa_Contas_e_Consumo", codigoDe(CmbInforma_Contas_e_Consumo, tr::informaContas(), "N")});
    v.push_back({"corte_relig", codigoDe(CmbCorte_Relig, tr::corteRelig(), "N")});
    tr::Documentos d;
    d.requerimento = ChkDocReq->isChecked();
    d.cpf = ChkDocCPF->isChecked();
    d.rg = ChkDocRG->isChecked();
    d.cnpj = ChkDocCNPJ->isChecked();
    d.email = ChkEmail->isChecked();
    d.telefone = ChkTel->isChecked();
    v.push_back({"UsoObrigDocRequerido", tr::montaDocumentos(d, fam)});
    v.push_back({"UsoObrigCodLig", sn(CmbUsoObrigCodLig)});
    v.push_back({"InscrDivAtiva", sn(CmbInscrDivAtiva)});
    // An empty figure counts as 0, and the unit is days unless HORA is chosen.
    v.push_back({"TempoExecucao", tr::montaTempo({CmbTempoExecucao->currentText() == "HORA",
                                                  MskTempoExecucao->text().trimmed().toInt()})});
    v.push_back({"GrupoReq", tr::valorOuVazio("GrupoReq", MskGruporeq->text().trimmed()).toInt()});
    v.push_back({"RequeridoPeloUsuario", sn(CmbRequeridoPeloUsuario)});
    v.push_back({"DisponivelInternet", sn(CmbDisponivelInternet)});
    v.push_back({"cod_servicoCC", controle_.nivelIntegracao > 0 ? codigoEscolhido(CmbCod_ServicoCC) : 0});
    v.push_back({"verificaReqLograd", sn(CmbVerificaReqLograd)});
    v.push_back({"conta_dados_ligacao", sn(cmbDadosContaLigacao)});
    // With no choice in the box the value read from the row goes back as it was, or N if it was
    // blank. A choice, SIM or NÃO, replaces it.
    v.push_back({"bloqueia_com_debito", cmbBloqueia_com_deb->currentIndex() < 0
                                            ? (blocoDebito_.trimmed().isEmpty() ? QString("N") : blocoDebito_)
                                            : sn(cmbBloqueia_com_deb)});
    const bool vizinho = cb_vizinho->currentText() == "SIM";
    v.push_back({"avisa_reqVizinho", vizinho ? 1 : 0});
    // With the warning on, the figure in the box is saved. With it off, a new type gets 50, while
    // for an existing row the column is left out, so its stored interval is not replaced by a box
    // that no longer counts.
    if (vizinho || !temLinha())
        v.push_back({"intervaloViz", vizinho ? txt_intervaloViz->text().trimmed().toInt() : 50});
    v.push_back({"PermiteTrocaHD", sn(cmbPermiteTrocaHD)});
    v.push_back({"impedeCorteRelig", sn(cmb_impedeCorteRelig)});
    v.push_back({"Servico_Triagem", sn(cmbServicoTriagem)});
    v.push_back({"situacao", situacaoCodigo(CmbSituacao->currentText())});
    v.push_back({"Link_Grupo", MskLink_Grupo->text().trimmed().toInt()});
    v.push_back({"Link_Subgrupo", MskLink_SubGrupo->text().trimmed().toInt()});
    v.push_back({"Link_DescrReq", tr::valorOuVazio("Link_DescrReq", TxtLink_DescrReq->text().trimmed().toUpper())});
    v.push_back({"Link_ObsReq", tr::valorOuVazio("Link_ObsReq", TxtLink_ObsReq->text().trimmed().toUpper())});
    v.push_back({"PermiteUploadLink", sn(cmbUploadArquivos)});
    // The work-order columns come from their own boxes and are passed through the same
    // valorOuVazio as the texts above.
    for (const tr::Coluna &c : colunasOSCaixas())
        v.push_back({c.coluna, tr::valorOuVazio(c.coluna, c.valor)});
    return v;
}

// Gathers what is stored for the type outside its own row. Nothing is written here; the result is
// handed to gravaLadosTipo when the save runs.
LadosTipo FrmCadTipoRequerimento::lados() const
{
    LadosTipo l;
    l.familia = familia();
    l.emiteRequerimento = codigoDe(CmbEmite_requerimento, tr::emiteRequerimento(), "N");
    l.contrato = rtb1->toPlainText();
    QVector<MensagemTipo> m;
    // Medium and application are read from the hidden code columns, not from their labels. The
    // text comes from the item data, because the visible cell holds a form of it made for display.
    for (int i = 0; i < MsGrid->rowCount(); ++i)
        m << MensagemTipo{MsGrid->item(i, GTipo)->text().trimmed().toInt(),
                          MsGrid->item(i, GCodAplicacao)->text().trimmed().toInt(),
                          MsGrid->item(i, GTexto)->data(Qt::UserRole).toString()};
    l.mensagens = m;
    // A tick in chkMateriais_EmBrancoOS overrides the list: lines still selected are not saved.
    if (!chkMateriais_EmBrancoOS->isChecked())
        for (int i = 0; i < lstMateriaisOS->count(); ++i)
            if (lstMateriaisOS->item(i)->isSelected())
                l.materiais << lstMateriaisOS->item(i)->data(Qt::UserRole).toLongLong();
    // A box without a choice, or with an entry of code 0, adds no group.
    for (const QComboBox *g : {cmbDescGrupoOS, cmbDescSubGrupoOS})
        if (g->currentIndex() >= 0 && g->currentData().toLongLong() != 0)
            l.grupos << g->currentData().toLongLong();
    // The standard print group steps in when the main group box has no choice at all. An entry
    // with code 0 counts as a choice, so it brings neither a group nor the standard one.
    if (cmbDescGrupoOS->currentIndex() < 0)
        l.grupoPadrao = kGrupoImpressaoPadrao;
    // Questions are kept only for a type that issues work orders.
    if (CmbEmite_os->currentText().startsWith("SIM"))
        for (int i = 0; i < LstOs_CadVistoriaReq->count(); ++i)
            l.perguntas << LstOs_CadVistoriaReq->item(i)->data(Qt::UserRole).toLongLong();
    // Assigned just when there are categories to mark. With an empty list the field keeps its
    // initial value, so having nothing to mark is not passed off as the user marking nothing.
    if (lstCategoriasAgenciaReguladora->count() > 0) {
        QVector<qint64> cats;
        for (int i = 0; i < lstCategoriasAgenciaReguladora->count(); ++i)
            if (lstCategoriasAgenciaReguladora->item(i)->isSelected())
                cats << lstCategoriasAgenciaReguladora->item(i)->data(Qt::UserRole).toLongLong();
        l.categorias = cats;
    }
    return l;
}

Extras FrmCadTipoRequerimento::extrasInsere()
{
    // The values are gathered now and copied into the function returned, which runs later with the
    // connection and the code. It does not touch the boxes, so a change in the window between the
    // two moments does not reach the database.
    const LadosTipo l = lados();
    return [l](db::Connection &c, qint64 codigo) { gravaLadosTipo(c, codigo, l); };
}

// An altered type has its side rows written by the same gravaLadosTipo call as a new one, so that
// function has to cope with rows that already exist.
Extras FrmCadTipoRequerimento::extrasAltera() { return extrasInsere(); }

Extras FrmCadTipoRequerimento::extrasExclui()
{
    return [](db::Connection &c, qint64 codigo) { excluiLadosTipo(c, codigo); };
}

QString FrmCadTipoRequerimento::textoAuditoria(qint64 codigo) const
{
    return definicao().codigoTexto(codigo) + " - " + nomeGravado();
}

void FrmCadTipoRequerimento::aposGravar() { Tabela->setCurrentIndex(Emissao); }

void FrmCadTipoRequerimento::inserir()
{
    // Runs before the base's insertion so that a refusal leaves everything as it was;
    // Valida_Campos follows within the base's own handling.
    if (!Verificacao_inicial())
        return;
    const QString nome = tr::nomeVistoria(txtNome->text());
    if (nome != txtNome->text()) {
        // The adjusted name goes into both boxes, because the insertion may read either. Signals
        // of cmbNome are held back, so replacing its text is not taken for the user typing another
        // name.
        const QSignalBlocker b(cmbNome);
        cmbNome->setEditText(nome);
        txtNome->setText(nome);
    }
    cmdinserir_Click();
}

void FrmCadTipoRequerimento::alterar()
{
    // The name is not adjusted here as it is in inserir; an existing type changes its name through
    // the rename button, whose answer passes through nomeRenomeado.
    if (!Verificacao_inicial())
        return;
    cmdalterar_Click();
}

// Turns the answer to the rename question into the name to store. Quotes are refused with a beep
// and an empty result, in line with the key box, where a typed quote is taken back.
std::optional<QString> FrmCadTipoRequerimento::nomeRenomeado(const QString &resposta)
{
    if (tr::temAspas(resposta)) {
        caixa::Beep();
        return std::nullopt;
    }
    QString t = resposta.trimmed();
    // VISTORIA is eight letters long, and case does not matter: an answer starting with Vistoria
    // is put through nomeVistoria just as inserir does with a new name.
    if (t.left(8).toUpper() == "VISTORIA")
        t = tr::nomeVistoria(t);
    return definicao().chave(t, true);
}

// ---- printing ----

void FrmCadTipoRequerimento::imprime()
{
    bool semLinhas = false;
    Protecao p;
    // The wrapper gives false when the query could not be carried out. Printing stops there, since
    // semLinhas would still be false and would look like a table with rows.
    if (!p([&] { semLinhas = vazia(conexao(definicao()), definicao()); }))
        return;
    if (semLinhas) {
        caixa::MsgBox(u("Nenhum registro para impressão...!"), caixa::Informacao, kDadosTipo);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative value means no destination was chosen, so the focus goes back to the name and
    // nothing is printed.
    if (destino < 0) {
        focaNome();
        return;
    }
    const QString tituloImpressao = u("Controle de Impressão");
    // Stays empty unless the user asks for active types, and an empty formula selects all rows.
    QString selecao;
    if (caixa::MsgBox(u("Deseja imprimir somente os ativos?"), caixa::SimNao, tituloImpressao) == caixa::Yes)
        selecao = "{Tipo_Requerimento.situacao} = 'A'";
    const bool resumida =
        caixa::MsgBox(u("Deseja imprimir a listagem resumida?"), caixa::SimNao, tituloImpressao) == caixa::Yes;
    const bool ok = p([&] {
        const Estado &e = estado();
        // The report object is a member and outlives each printing. Resetting it first keeps the
        // formula or files of an earlier run from slipping into this one. Everything has to be set
        // before PrintReport.
        RptPrint.Reset();
        RptPrint.setReportFileName(pastaRelatorio() + (resumida ? "/CadTipoRequerimentoResum.rpt"
                                                                : "/CadTipoRequerimento.rpt"));
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
        RptPrint.setDataFile(1, QString());
        RptPrint.setSelectionFormula(selecao);
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    // Printing is entered in the audit just when the whole block above went through.
    if (ok)
        auditaImpressao(definicao(), objectName());
}

// ---- help and other buttons ----

void FrmCadTipoRequerimento::cmdHelp_Click(int indice)
{
    static const char *textos[] = {
        "Caso habilitado o sistema verifica se já existe um requerimento efetuado no mesmo endereço de serviço e "
        "informa através de mensagem para o operador.",
        "No ato do requerimento, se este utilizar uma ligação já existente no cadastro, dar a opção de exibir na "
        "Conta os dados do Usuário selecionado ao invés dos dados do Requerente.",
        "A emissão da ORDEM DE SERVIÇO só será realizada após a autorização do supervisor pelo painel de controle "
        "de execuções de O.S.",
        "Caso habilitado o sistema verifica se já existe um requerimento igual a este, efetuado por um "
        "vizinho(mesmo logradouro com numero de imovel dentro da faixa de 50 numeros maior e 50 numeros menor) e "
        "informa através de mensagem para o operador, dando a opção de agrupar em um mesmo requerimento ou criar "
        "um novo.",
        "Caso habilitado, quando for emitir uma os de corte/religação, o sistema verifica se usuário possui um "
        "requerimento deste tipo em aberto, caso exista, não permite criação da OS de corte/religação.",
        "Caso habilitado, as informações da pergunta e resposta serão gravadas na baixa da OS no campo "
        "Observação."};
    caixa::Beep();
    // The texts are numbered like the buttons, so a new one belongs at the end; put in between, it
    // would shift the help of the buttons after it. The bounds test keeps an index without a text
    // from reading past the array, and such a call just beeps.
    if (indice >= 0 && indice < int(std::size(textos)))
        caixa::MsgBox(u(textos[indice]), caixa::Informacao, kDadosTipo);
}

void FrmCadTipoRequerimento::cmdGrupoFiltroOS_Click()
{
    Consulta();
    executaAcao("FrmcadTipoRequerimentoGrupoImpOS");
}

// ---- notice texts ----

void FrmCadTipoRequerimento::ConfiguraGrid()
{
    // The count of marked rows has to fall to zero along with the rows; otherwise
    // CmdRemoverMsg_Click would believe there was something to remove.
    marcadas_ = 0;
    MsGrid->clearContents();
    MsGrid->setRowCount(0);
    MsGrid->show();
    MsGrid->setHorizontalHeaderLabels({"\"x\"", "Tipo msg.", u("Aplicação"), "Mensagem", "", "", ""});
    const int larguras[] = {400, 1000, 2500, 10000};
    for (int i = 0; i < 4; ++i) {
        // Whole-number division gives widths of 26, 66, 166 and 666 pixels for the four visible
        // columns.
        MsGrid->setColumnWidth(i, larguras[i] / 15);
        QTableWidgetItem *h = MsGrid->horizontalHeaderItem(i);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        h->setTextAlignment(Qt::AlignCenter);
    }
    // From GTipo on, the columns hold codes for the program and not for the user. They are hidden,
    // not left out, because lados and the test for duplicates read them.
    for (int i = GTipo; i < GColunas; ++i)
        MsGrid->setColumnHidden(i, true);
    MsGrid->horizontalHeaderItem(GTexto)->setToolTip(u("O caractere \"»\" representa a tecla ENTER"));
}

void FrmCadTipoRequerimento::adicionaLinhaGrade(const MensagemTipo &m)
{
    const int linha = MsGrid->rowCount();
    MsGrid->insertRow(linha);
    // The cells stand in the order of ColunaGrade; moving a column in one place requires the same
    // move in the other.
    const QString celulas[] = {QString(),
                               m.tipo == 0 ? "SMS" : "Email",
                               tr::rotulo(tr::aplicacoes(), m.aplicacao),
                               celulaMensagem(m.texto),
                               QString::number(m.tipo),
                               QString::number(m.aplicacao),
                               lblcod->text().trimmed()};
    for (int i = 0; i < GColunas; ++i) {
        auto *item = new QTableWidgetItem(celulas[i]);
        item->setTextAlignment(i == GTexto ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter));
        // The cell shows celulaMensagem, in which » stands for ENTER, while the item data carries
        // textoMensagem. Saving and editing use the data, so the display form does not get into
        // the stored text.
        if (i == GTexto)
            item->setData(Qt::UserRole, textoMensagem(m.texto));
        MsGrid->setItem(linha, i, item);
    }
}

// Resets the message tab and, in mode 1, lists the messages of the type shown. The media offered
// come from msg_, so encheListas must have read it first.
void FrmCadTipoRequerimento::PreencheGrid_SMS_Email(int modo)
{
    CmbTipoMsg->clear();
    if (msg_.sms)
        CmbTipoMsg->addItem("SMS");
    if (msg_.email)
        CmbTipoMsg->addItem("Email");
    CmbTipoMsg->setCurrentIndex(-1);
    CmbAplicacao->clear();
    CmbAplicacao->addItems(tr::rotulos(tr::aplicacoes()));
    CmbAplicacao->setCurrentIndex(-1);
    TxtMsgSMS_Email->clear();
    ConfiguraGrid();
    // With any other mode, or without a name or a code in view, the work ends with an empty grid
    // and no query is made.
    if (modo != 1 || cmbNome->currentText().trimmed().isEmpty() || lblcod->text().trimmed().isEmpty())
        return;
    for (const MensagemTipo &m : mensagensTipo(conexao(definicao()), codigoMostrado(), msg_.limiteSMS))
        adicionaLinhaGrade(m);
}

void FrmCadTipoRequerimento::CmbTipoMsg_LostFocus()
{
    const QString midia = CmbTipoMsg->currentText();
    // Without a configured limit an SMS cannot be checked for length, so the text box and the add
    // button are closed until another medium is chosen.
    if (midia == "SMS" && msg_.limiteSMS < 1) {
        caixa::Beep();
        caixa::MsgBox(u("Atenção!!!") + "\r" +
                          u("O limite de caracteres para SMS não está configurado. Verifique...!"),
                      caixa::Informacao, kDadosTipo);
        TxtMsgSMS_Email->clear();
        TxtMsgSMS_Email->setEnabled(false);
        CmdAdicionarMsg->setEnabled(false);
    } else if (midia == "SMS" || midia == "Email") {
        TxtMsgSMS_Email->setEnabled(true);
        CmdAdicionarMsg->setEnabled(true);
        // Passes the limit to the textChanged handler; 0 for Email switches that check off.
        TxtMsgSMS_Email->setProperty("limite", midia == "SMS" ? msg_.limiteSMS : 0);
        // Text typed for an e-mail may be too long once SMS is chosen, and it is cut at once
        // instead of waiting for the next key.
        if (midia == "SMS" && TxtMsgSMS_Email->toPlainText().size() > msg_.limiteSMS)
            TxtMsgSMS_Email->setPlainText(TxtMsgSMS_Email->toPlainText().left(msg_.limiteSMS));
    }
}

void FrmCadTipoRequerimento::TxtMsgSMS_Email_LostFocus()
{
    const QString t = TxtMsgSMS_Email->toPlainText();
    // Messages are kept in capitals without accents. A text of blanks alone is left untouched.
    if (!t.trimmed().isEmpty())
        TxtMsgSMS_Email->setPlainText(Remove_Acentos(t, false, false).toUpper());
}

void FrmCadTipoRequerimento::CmdAdicionarMsg_Click()
{
    if (cmbNome->currentText().trimmed().isEmpty())
        return;
    // Medium, application and text are required in this order, and the first one missing gets the
    // message and the focus.
    if (CmbTipoMsg->currentIndex() < 0) {
        caixa::MsgBox(u("Tipo de mídia não informado. Verifique..!"), caixa::Exclamacao, kCtrlDados);
        CmbTipoMsg->setFocus();
        return;
    }
    if (CmbAplicacao->currentIndex() < 0) {
        caixa::MsgBox(u("Tipo de aplicação não informada. Verifique..!"), caixa::Exclamacao, kCtrlDados);
        CmbAplicacao->setFocus();
        return;
    }
    const QString texto = TxtMsgSMS_Email->toPlainText().trimmed();
    if (texto.isEmpty()) {
        caixa::MsgBox(u("Texto da mensagem não informado. Verifique..!"), caixa::Exclamacao, kCtrlDados);
        TxtMsgSMS_Email->setFocus();
        return;
    }
    // The same codes as in adicionaLinhaGrade: 0 for SMS and 1 for Email.
    const int tipo = CmbTipoMsg->currentText() == "SMS" ? 0 : 1;
    const int aplicacao = tr::codigo(tr::aplicacoes(), CmbAplicacao->currentText()).toInt();
    // One text is allowed for each pair of medium and application. If the grid holds 0 with
    // application 2, a second 0 with 2 is refused, while 1 with 2 is accepted.
    for (int i = 0; i < MsGrid->rowCount(); ++i)
        if (MsGrid->item(i, GTipo)->text().toInt() == tipo &&
            MsGrid->item(i, GCodAplicacao)->text().toInt() == aplicacao) {
            caixa::MsgBox(u("Configuração já adicionada. Verifique..!"), caixa::Exclamacao, kCtrlDados);
            CmbTipoMsg->setFocus();
            return;
        }
    // This changes the grid alone. The message reaches the database when the type is saved and
    // lados reads the rows.
    adicionaLinhaGrade({tipo, aplicacao, texto});
}

void FrmCadTipoRequerimento::MsGrid_Click(int linha, int coluna)
{
    // Clicks outside the mark column change nothing, so a text can be looked at without marking
    // its row.
    if (coluna != GMarca || linha < 0 || linha >= MsGrid->rowCount())
        return;
    QTableWidgetItem *m = MsGrid->item(linha, GMarca);
    const bool marcada = m->text() == "x";
    m->setText(marcada ? QString() : "x");
    // The count follows each change of mark, so CmdRemoverMsg_Click can tell whether any row is
    // marked without searching the grid.
    marcadas_ += marcada ? -1 : 1;
}

void FrmCadTipoRequerimento::CmdRemoverMsg_Click()
{
    if (marcadas_ <= 0) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum registro selecionado. Verifique...!"), caixa::Informacao, kDadosTipo);
        return;
    }
    // Goes from the bottom up because removing a row moves those below it. With rows 1 and 2
    // marked, going down would remove row 1, find the old row 2 in its place and step past it.
    for (int i = MsGrid->rowCount() - 1; i >= 0; --i)
        if (MsGrid->item(i, GMarca)->text() == "x")
            MsGrid->removeRow(i);
    marcadas_ = 0;
}

void FrmCadTipoRequerimento::MsGrid_DblClick(int linha, int coluna)
{
    Q_UNUSED(coluna)
    if (linha < 0 || linha >= MsGrid->rowCount())
        return;
    CmbTipoMsg->setCurrentText(MsGrid->item(linha, GMidia)->text());
    CmbAplicacao->setCurrentText(MsGrid->item(linha, GAplicacao)->text());
    // Called before the text is set because it opens the box and sets the limit for the row's
    // medium. In the other order the text would be checked against the limit of the medium chosen
    // before.
    CmbTipoMsg_LostFocus();
    // Copies the full text for editing and leaves the row in the grid. To replace it, the row has
    // to be removed first, because CmdAdicionarMsg_Click refuses the same pair of medium and
    // application.
    TxtMsgSMS_Email->setPlainText(semCRLF(MsGrid->item(linha, GTexto)->data(Qt::UserRole).toString()));
}

} // namespace rq::registers
