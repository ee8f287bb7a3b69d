// The integrated registration change window's controls and layout (see
// the header): pages of label and control rows, each control named as the
// spec names it, each box limited by the column it is saved into.
#include "requests/registration/frmalteracaocadastral_integ_form.h"

#include "common/limites.h"
#include "common/utf8.h"
#include "consult/anexos.h"
#include "requests/common/larguras.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/registration/altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq {

namespace {

// Pairs of a label and a control, rows of a page.
struct LinhasAC {
    // Owned by the page it is built on, so it outlives this helper, which is only a local variable
    // in the methods that build pages.
    QGridLayout *g;
    // The next free row. It moves on with each call to poe, so the order of the calls is the order
    // on the screen.
    int linha = 0;
    explicit LinhasAC(QWidget *pagina) : g(new QGridLayout(pagina)) {}
    // A row: its first widget, then the others side by side.
    int poe(std::initializer_list<QWidget *> ws)
    {
        int coluna = 0;
        for (QWidget *w : ws)
            g->addWidget(w, linha, coluna++);
        // Returns the row just filled and not the next one: the first call gives 0. montaImovel
        // keeps such a number for the agreement row.
        return linha++;
    }
    // Gives the spare height to the empty row after the last one, so the filled rows stay together
    // at the top. It must come after the last poe, or a later row would land in the stretched one.
    void fim() { g->setRowStretch(linha, 1); }
};

} // namespace

// Each macro creates a control, stores it in the member, names it after that member and yields the
// pointer, so it can stand inside a call or a row's list. The object name is what name lookups
// such as the one in instalaEditores use, so renaming a member renames the control at run time.
// The controls start as children of janela_, and adding them to a page's layout moves them under
// that page. Those put in no layout stay directly on the window.
#define AC_TXT(n) (n = new QLineEdit(janela_), n->setObjectName(#n), n)
#define AC_CMB(n) (n = new QComboBox(janela_), n->setObjectName(#n), n)
#define AC_LST(n) (n = new QListWidget(janela_), n->setObjectName(#n), n)
#define AC_BTN(n, t) (n = new QPushButton(u(t), janela_), n->setObjectName(#n), n)
#define AC_CHK(n, t) (n = new QCheckBox(u(t), janela_), n->setObjectName(#n), n)
#define AC_LBL(n, t) (n = new QLabel(u(t), janela_), n->setObjectName(#n), n)

// Builds the window in a fixed order: the top row, the nine pages, the button column, and then
// what works across pages, namely fonts, permissions, validators and limits. These last steps use
// the member pointers, so they must follow the calls that create the controls. A new control
// belongs in one of the page methods, with its limit in this method or in limitaPelasColunas.
void FrmAlteracaoCadastral_Integ_Form::setupUi(QWidget *janela)
{
    // Set before anything else, because the creation macros use janela_ as the parent.
    janela_ = janela;
    auto *raiz = new QHBoxLayout(janela);
    auto *esquerda = new QVBoxLayout;
    // The left side takes all the extra width through its stretch of 1, while the button column
    // keeps its own.
    raiz->addLayout(esquerda, 1);
    auto *topo = new QWidget(janela);
    auto *t = new QHBoxLayout(topo);
    t->addWidget(new QLabel(u("Número:"), topo));
    t->addWidget(AC_TXT(Txtnum_Requerimento));
    t->addWidget(new QLabel(u("Ligação:"), topo));
    t->addWidget(AC_TXT(TxtCod_Ligacao));
    t->addWidget(new QLabel(u("Situação:"), topo));
    t->addWidget(AC_TXT(TxtSituacao));
    t->addWidget(new QLabel(u("Tempo de execução:"), topo));
    t->addWidget(AC_TXT(TxtTempoExecucao));
    // The situation and the execution time are displayed here and not typed.
    TxtSituacao->setReadOnly(true);
    TxtTempoExecucao->setReadOnly(true);
    esquerda->addWidget(topo);
    Frame_1 = new QGroupBox(janela);
    Frame_1->setObjectName("Frame_1");
    auto *f = new QVBoxLayout(Frame_1);
    esquerda->addWidget(Frame_1, 1);

    tabela = new QTabWidget(janela);
    tabela->setObjectName("tabela");
    f->addWidget(tabela);
    // The captions, the pages and the calls below go by the same index. Other code relies on the
    // order too: a refusal on a requester's box opens page 0. Inserting a page in the middle means
    // changing all of these.
    const char *abas[] = {"Requerente ", "Alt. cad. I", "Alt. cad. II", "Alt. cad. III", "Recadastr.",
                          "Loc.serviço", "Orçamento",   "Pagto",       "Arq."};
    QWidget *paginas[9];
    for (int i = 0; i < 9; ++i) {
        paginas[i] = new QWidget(tabela);
        paginas[i]->setObjectName(QString("tabela_%1").arg(i));
        tabela->addTab(paginas[i], u(abas[i]));
    }
    montaRequerente(paginas[0]);
    montaIdentidade(paginas[1]);
    montaImovel(paginas[2]);
    montaServicos(paginas[3]);
    montaRecad(paginas[4]);
    montaLocal(paginas[5]);
    montaOrcamento(paginas[6]);
    montaPagamento(paginas[7]);
    montaArquivos(paginas[8]);
    auto *coluna = new QWidget(janela);
    raiz->addWidget(coluna);
    montaBotoes(coluna);

    // Room for about 95 characters, so a long street line can be read without opening the list.
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        c->setMinimumContentsLength(95);
    // A fixed-pitch font gives every character the same width, so lines laid out in columns stay
    // aligned in these lists.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico,
                                                       lstservico_aux, cmbBanco_Agencia, LstServicos_e_Materiais})
        w->setFont(fixa);
    janela->resize(1200, 680);
    // Copies the control pointers into groups, so it has to wait until all the pages are built.
    montaPermissoes();
    // Digits only, as many as the columns the save writes take (a CNPJ:
    // letters too in its first twelve places); the layouts' literals are
    // shown, never kept.
    const QString cpf = "\\d{0,11}", cnpj = "[0-9A-Za-z]{0,12}\\d{0,2}", tres = "\\d{0,3}", cinco = "\\d{0,5}";
    // The validator matches the whole text, and a lower bound of zero lets a box be empty or half
    // typed. For the CNPJ pattern, "12ABC34501DE35" passes with twelve mixed places and two
    // digits, while a letter in place 13 is refused. The three-digit pattern serves both the
    // economies and their subcategories, the five-digit one the house numbers.
    const std::pair<QLineEdit *, QString> padroes[] = {
        {MskEnd_num_requerente, cinco}, {Mskend_num_servico, cinco}, {MskVencimento_Dia, "\\d{0,2}"},
        {MskDoc_CIC, cpf},              {MskDoc_CIC_Alt, cpf},       {MskDoc_CIC_Alt_prop, cpf},
        {MskDoc_CNPJ, cnpj},            {MskDoc_CNPJ_alt, cnpj},     {MskDoc_CNPJ_alt_prop, cnpj},
        {MskEconomia_dom, tres},        {MskEconomia_Com, tres},     {MskEconomia_Ind, tres},
        {MskEconomia_Pub, tres},        {MskEconomia_Out, tres},     {msktipo_dom, tres},
        {msktipo_com, tres},            {msktipo_ind, tres},         {msktipo_pub, tres},
        {msktipo_out, tres},            {MskNum_imo, cinco},         {MskNum_Corr, cinco}};
    // Each validator is a child of its box and is destroyed with it.
    for (const auto &[caixa, padrao] : padroes)
        caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), caixa));
    // Phones keep their punctuation while being edited, so brackets, hyphen and blank are allowed
    // besides digits. Sixteen places leave room for "(11) 91234-5678", which takes 15.
    for (QLineEdit *t : {mskTelefone, MskTelefone_Alt, MskTelefone_Alt_prop, MskTelefoneComercial_Alt,
                         MskTelefoneComercial_Alt_prop, mskCelRequerente, MskTelefoneCelular_Alt,
                         MskTelefoneCelular_Alt_prop})
        t->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\d()\\- ]{0,16}"), t));
    // Dates are limited in length only. Whether one is valid is decided when the box is left, as
    // SaiPrazoCorte does for the cut-off term.
    for (QLineEdit *d : {MskDt_venc, MskDataExpiracao, MskAlt_PrazoCorte, MskDataAgendamentoOS})
        limitaTextoLivre(d, requests::kLarguraData);
    // Comes last because it reaches controls from almost every page, including the cell editors
    // made in montaServicos.
    limitaPelasColunas();
}

// Builds the requester's page, whose street, number and complement are the source of the copies
// made to the service address in montaLocal's boxes.
void FrmAlteracaoCadastral_Integ_Form::montaRequerente(QWidget *p)
{
    LinhasAC l(p);
    l.poe({new QLabel(u("Tipo de alteração:"), p), AC_CMB(CmbTipo_Alteracao)});
    l.poe({new QLabel(u("Nome:"), p), AC_TXT(TxtNome_requerente)});
    // The street box and the list of custom addresses share this row; the list starts hidden, so
    // at first only the box is seen.
    l.poe({new QLabel(u("Endereço:"), p), AC_CMB(CmbEnd_requerente), AC_LST(lstEndRequerente_Personalizado),
           AC_BTN(cmdCadastraLogradouro, "...")});
    l.poe({new QLabel(u("Número:"), p), AC_TXT(MskEnd_num_requerente), new QLabel(u("Complemento:"), p),
           AC_TXT(Txtend_compl_requerente)});
    l.poe({new QLabel(u("Telefone:"), p), AC_TXT(mskTelefone), new QLabel(u("Celular:"), p), AC_TXT(mskCelRequerente)});
    l.poe({new QLabel(u("RG:"), p), AC_TXT(TxtDoc_RG), new QLabel(u("CPF:"), p), AC_TXT(MskDoc_CIC)});
    l.poe({new QLabel(u("CNPJ:"), p), AC_TXT(MskDoc_CNPJ), new QLabel(u("E-mail:"), p), AC_TXT(txtEmailRequerente)});
    l.poe({new QLabel(u("Doc. apresentados:"), p), AC_TXT(Txtdocumentos_apresentados)});
    // Created without a macro, so it has a member but no object name and cannot be found by name.
    lblDataAgendamentoOS = new QLabel(u("Agendamento OS:"), p);
    l.poe({new QLabel(u("OS confirmada:"), p), AC_CMB(CmbOSConfirmada), lblDataAgendamentoOS,
           AC_TXT(MskDataAgendamentoOS)});
    l.poe({new QLabel(u("Obs. requerimento:"), p), AC_TXT(TxtObservacaoReq)});
    // This box goes into no layout. Unless hidden, it would appear over the window's top left
    // corner.
    AC_TXT(txtArray_EndRequerente)->hide();
    lstEndRequerente_Personalizado->hide();
    // Being editable gives the combo box an inner line edit, which limitaPelasColunas then limits
    // in length.
    CmbEnd_requerente->setEditable(true);
    l.fim();
}

// Builds one page with two inner pages, customer and owner, holding the same ten rows. The owner's
// controls carry a suffix in their names and have limits and permission groups of their own, so a
// row added on one side usually needs its twin on the other, besides entries in montaPermissoes
// and limitaPelasColunas.
void FrmAlteracaoCadastral_Integ_Form::montaIdentidade(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    TabUsuarioProp = new QTabWidget(p);
    TabUsuarioProp->setObjectName("TabUsuarioProp");
    v->addWidget(TabUsuarioProp);
    auto *usu = new QWidget(TabUsuarioProp);
    auto *prop = new QWidget(TabUsuarioProp);
    // The order matters to mostraCampo only through the pages themselves: it looks for the one
    // that contains the box and uses no fixed index.
    TabUsuarioProp->addTab(usu, u("Usuário"));
    TabUsuarioProp->addTab(prop, u("Proprietário"));
    LinhasAC a(usu);
    // In each row the tick box stands for the change and the box beside it holds the new value.
    // montaPermissoes puts the two in one group.
    a.poe({AC_CHK(ChkAlt_Nome, "Nome:"), AC_TXT(TxtAlt_Nome)});
    a.poe({AC_CHK(ChkAlt_Telefone, "Tel. residencial:"), AC_TXT(MskTelefone_Alt)});
    a.poe({AC_CHK(ChkAlt_Telefone_Celular, "Tel. celular:"), AC_TXT(MskTelefoneCelular_Alt)});
    a.poe({AC_CHK(ChkAlt_Telefone_Comercial, "Tel. comercial:"), AC_TXT(MskTelefoneComercial_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_RG, "RG:"), AC_TXT(TxtDoc_RG_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_CIC, "CPF:"), AC_TXT(MskDoc_CIC_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_CNPJ, "CNPJ:"), AC_TXT(MskDoc_CNPJ_alt)});
    a.poe({AC_CHK(ChkAlt_Email, "E-mail:"), AC_TXT(txtEmail)});
    a.poe({AC_CHK(chkNomeMae, "Nome mãe:"), AC_TXT(txtNomeMae)});
    a.poe({AC_CHK(chkNomePai, "Nome pai:"), AC_TXT(txtNomePai)});
    a.fim();
    LinhasAC b(prop);
    b.poe({AC_CHK(ChkAlt_Nome_Proprietario, "Nome:"), AC_TXT(TxtAlt_Nome_Proprietario)});
    b.poe({AC_CHK(ChkAlt_Telefone_prop, "Tel. residencial:"), AC_TXT(MskTelefone_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Telefone_Celular_prop, "Tel. celular:"), AC_TXT(MskTelefoneCelular_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Telefone_Comercial_prop, "Tel. comercial:"), AC_TXT(MskTelefoneComercial_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_RG_prop, "RG:"), AC_TXT(TxtDoc_RG_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_CIC_prop, "CPF:"), AC_TXT(MskDoc_CIC_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_CNPJ_prop, "CNPJ:"), AC_TXT(MskDoc_CNPJ_alt_prop)});
    b.poe({AC_CHK(ChkAlt_Email_prop, "E-mail:"), AC_TXT(txtEmail_prop)});
    b.poe({AC_CHK(chkNomeMaeProp, "Nome mãe:"), AC_TXT(txtNomeMaeProp)});
    b.poe({AC_CHK(chkNomePaiProp, "Nome pai:"), AC_TXT(txtNomePaiProp)});
    b.fim();
}

// Builds the page for changes to the property and the connection, one row per change, each
// starting with its tick box where there is one. The handlers for the subcategories, the meter,
// the cut-off term and the connection type work on the controls made here.
void FrmAlteracaoCadastral_Integ_Form::montaImovel(QWidget *p)
{
    LinhasAC l(p);
    // The grid and, further down, the agreement row's number are kept in members, because the
    // helper that knows them is gone when this method returns.
    gradeImovel_ = l.g;
    l.poe({AC_CHK(ChkAlt_EndImo, "End. imóvel:"), AC_CMB(CmbEnd_imo), AC_BTN(cmdCadastraLogradouro_imo_0, "...")});
    l.poe({AC_LBL(Label_4, "Número:"), AC_TXT(MskNum_imo), AC_LBL(Label_3, "Complemento :"), AC_TXT(TxtCompl_imo)});
    l.poe({AC_CHK(ChkAlt_EndCorr, "End. corresp.:"), AC_CMB(CmbEnd_corr), AC_BTN(cmdCadastraLogradouro_corr_1, "..."),
           AC_BTN(cmdLocEndCorr, "Loc.")});
    l.poe({AC_LBL(Label_9, "Número:"), AC_TXT(MskNum_Corr), AC_LBL(Label_5, "Complemento :"), AC_TXT(TxtCompl_Corr)});
    // The empty label fills the first column, so the address list lines up under the boxes and not
    // under the tick boxes.
    l.poe({new QLabel(p), AC_LST(lstEndCorresp_Personalizado)});
    // Like its counterpart on the requester's page, this box is in no layout and has to be hidden.
    AC_TXT(txtArray_EndCorresp)->hide();
    lstEndCorresp_Personalizado->hide();
    l.poe({AC_CHK(ChkAlt_ObsConta, "Obs. conta:"), AC_TXT(TxtObs_Conta)});
    // The five categories go into a strip of their own, which takes a single cell of the grid.
    // Placed directly in the row, fifteen widgets would add columns and spread out all the other
    // rows.
    auto *economias = new QWidget(p);
    auto *e = new QHBoxLayout(economias);
    // Without its own margins the strip stands level with the boxes of the rows above and below.
    e->setContentsMargins(0, 0, 0, 0);
    // Each letter is followed by two boxes: the number of economies, then the subcategory. The
    // letter must agree with the one instalaEditoresImovel passes when it checks that subcategory.
    e->addWidget(AC_LBL(Label_10, "A"));
    e->addWidget(AC_TXT(MskEconomia_dom));
    e->addWidget(AC_TXT(msktipo_dom));
    msktipo_dom->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_11, "B"));
    e->addWidget(AC_TXT(MskEconomia_Com));
    e->addWidget(AC_TXT(msktipo_com));
    msktipo_com->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_14, "C"));
    e->addWidget(AC_TXT(MskEconomia_Ind));
    e->addWidget(AC_TXT(msktipo_ind));
    msktipo_ind->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_15, "D"));
    e->addWidget(AC_TXT(MskEconomia_Pub));
    e->addWidget(AC_TXT(msktipo_pub));
    msktipo_pub->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_16, "O"));
    e->addWidget(AC_TXT(MskEconomia_Out));
    e->addWidget(AC_TXT(msktipo_out));
    msktipo_out->setToolTip("Subcategoria");
    l.poe({AC_CHK(ChkAlt_Economias, "Economias:"), economias});
    l.poe({AC_CHK(ChkAlt_Vencimento, "Vencimento:"), AC_TXT(MskVencimento_Dia), AC_LBL(Label_17, "(dia)"),
           AC_CMB(CmbVencimento_Ref), AC_BTN(cmdHelpVencimento_0, "?")});
    l.poe({AC_CHK(ChkAlt_Hidrometro, "Hidrômetro:"), AC_TXT(TxtHidrometro), new QLabel(u("Diâmetro:"), p),
           AC_TXT(TxtDiametro_Hidr)});
    l.poe({AC_CHK(ChkAlt_Servico, "Serviço:"), AC_CMB(CmbServico)});
    l.poe({AC_CHK(ChkAlt_TipoCobranca, "Tipo cobrança:"), AC_CMB(Cmb_AltTipo_Cobranca)});
    l.poe({AC_CHK(ChkAlt_ObsLeitura, "Obs. leitura:"), AC_TXT(TxtObs_Leitura)});
    // The row number is kept as poe returns it, so adding rows above does not call for a change
    // here.
    linhaConvenio_ = l.poe({AC_CHK(ChkAlt_Convenio, "Convênio:"), AC_CMB(CmbAlt_Convenio), AC_BTN(CmdAlt_convenioADD, "...")});
    l.poe({AC_CHK(ChkAlt_PrazoCorte, "Prazo corte:"), AC_TXT(MskAlt_PrazoCorte), AC_BTN(CmdAltPrazoCorte, "..."),
           AC_TXT(TxtPrazoCorte)});
    // Of the three controls beside the tick box, only the typed date starts visible. The hidden
    // two are still created and laid out, because the permission group refers to them.
    CmdAltPrazoCorte->hide();
    TxtPrazoCorte->hide();
    TxtPrazoCorte->setReadOnly(true);
    l.poe({AC_CHK(ChkAlt_TipoEntregaConta, "Entrega da conta:"), AC_CMB(CmbTipoEntregaConta)});
    l.poe({AC_CHK(ChkAlt_InscricaoCad, "Inscrição:"), AC_CMB(CmbAlt_InscricaoCad),
           AC_BTN(CmdAlt_InscricaoCadADD, "...")});
    l.poe({AC_CHK(ChkConsumoFixo, "Consumo fixo:"), AC_TXT(txtConsumoFixo), AC_BTN(CmdConsumoFixo, "...")});
    // The fixed consumption cannot be typed into; the button beside it is the control that its
    // permission group lists along with the tick box.
    txtConsumoFixo->setReadOnly(true);
    l.poe({AC_CHK(ChkAlt_AreaConstruida, "Área construída:"), AC_TXT(TxtAreaConstruida)});
    l.poe({AC_CHK(ChkCobrarResiduo, "Cobrar taxa de resíduo:"), AC_CMB(CmbCobrarResiduo)});
    // The expiry date shares the row with the connection type, whose exit handler enables or
    // disables it.
    l.poe({AC_CHK(ChkAlt_Ligacao, "Ligação:"), AC_LBL(lblTipoLigacao, "Tipo:"), AC_CMB(CmbLigacao),
           AC_LBL(lblDataExpiracao, "Expira em:"), AC_TXT(MskDataExpiracao)});
    l.fim();
}

// Builds two inner pages: auxiliary services with the direct debit, and the grid of additional
// data. HabilitaCamposDCO switches the direct debit controls made here between registration and
// cancellation.
void FrmAlteracaoCadastral_Integ_Form::montaServicos(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    tabelaAltCad = new QTabWidget(p);
    tabelaAltCad->setObjectName("tabelaAltCad");
    v->addWidget(tabelaAltCad);
    auto *servicos = new QWidget(tabelaAltCad);
    auto *dados = new QWidget(tabelaAltCad);
    tabelaAltCad->addTab(servicos, u("Serviços / DCO"));
    tabelaAltCad->addTab(dados, u("Dados adicionais"));
    LinhasAC l(servicos);
    l.poe({AC_CHK(ChkAlt_ServicoAux, "Serviço auxiliar:"), AC_LST(lstservico_aux)});
    // In this mode a click toggles one line and leaves the others selected, so several services
    // can be picked without holding a key.
    lstservico_aux->setSelectionMode(QAbstractItemView::MultiSelection);
    // The two radio buttons end up under the same page, and Qt makes radio buttons with a common
    // parent exclusive. Moving one of them into another container would let both be checked. They
    // are written out because no macro covers this type.
    l.poe({AC_CHK(ChkAlt_DCO, "Débito automático:"),
           (ChkCad_DCO = new QRadioButton(u("Cadastro"), janela_), ChkCad_DCO->setObjectName("ChkCad_DCO"), ChkCad_DCO),
           (ChkCancela_DCO = new QRadioButton(u("Cancelamento"), janela_), ChkCancela_DCO->setObjectName("ChkCancela_DCO"),
            ChkCancela_DCO)});
    l.poe({AC_LBL(lblBa, "Banco/agência:"), AC_CMB(cmbBanco_Agencia)});
    l.poe({AC_LBL(lblCc, "Conta corrente:"), AC_TXT(txtContaCorrente), AC_TXT(txtDvContaCorrente)});
    l.poe({AC_LBL(lblMotivo, "Motivo:"), AC_CMB(cmbMotivoCancelamentoDCO)});
    l.fim();
    auto *d = new QVBoxLayout(dados);
    gradeDadosAdicionais = new QTableWidget(dados);
    gradeDadosAdicionais->setObjectName("gradeDadosAdicionais");
    d->addWidget(gradeDadosAdicionais);
    // The editors lie over the grid's cells, hidden except while editing.
    QWidget *vp = gradeDadosAdicionais->viewport();
    // As children of the viewport, the editors share the coordinates of the cells and are clipped
    // with them. They are in no layout, so the code that opens an editor must also place it.
    Text1 = new QLineEdit(vp);
    Text1->setObjectName("Text1");
    Combo2 = new QComboBox(vp);
    Combo2->setObjectName("Combo2");
    txtMemorando = new QPlainTextEdit(vp);
    txtMemorando->setObjectName("txtMemorando");
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Combo2, txtMemorando})
        w->hide();
}

// The list that edits a cell is a child of the grid's viewport, like the editors in montaServicos,
// and starts hidden for the same reason.
void FrmAlteracaoCadastral_Integ_Form::montaRecad(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    gridRecad = new QTableWidget(p);
    gridRecad->setObjectName("gridRecad");
    v->addWidget(gridRecad);
    v->addWidget(AC_BTN(cmdGerarDadosRecad, "Gerar dados"));
    cmbRecad = new QComboBox(gridRecad->viewport());
    cmbRecad->setObjectName("cmbRecad");
    cmbRecad->hide();
}

// Builds the service place: the map position, the service address, the protocol and the decision
// on the request. The address boxes are the targets of copiaEnderecoServico, copiaNumeroServico
// and the complement's handler.
void FrmAlteracaoCadastral_Integ_Form::montaLocal(QWidget *p)
{
    LinhasAC l(p);
    auto *mapa = new QWidget(p);
    auto *m = new QHBoxLayout(mapa);
    m->setContentsMargins(0, 0, 0, 0);
    // The names, the member assignments and the tooltips below all go by this order. Index 5, for
    // instance, is Msklote in each of them, so a change in one list has to be made in all three.
    const char *nomes[] = {"Txtquadrante_zona", "Msksub_quadrante_rota", "Msksetor",   "Mskquadra",   "Txtsub_quadra",
                           "Msklote",           "Txtsub_lote",           "MskUnidade", "MskSequencia"};
    QLineEdit *caixas[9];
    for (int i = 0; i < 9; ++i) {
        // Made in a loop, these boxes get their object names from the list instead of a macro. The
        // text must match the member's name for lookups by name to work.
        caixas[i] = new QLineEdit(janela_);
        caixas[i]->setObjectName(nomes[i]);
        m->addWidget(caixas[i]);
    }
    // Until these assignments the boxes are reachable only through the local array; later steps,
    // from hiding to masks and limits, use the members.
    Txtquadrante_zona = caixas[0];
    Msksub_quadrante_rota = caixas[1];
    Msksetor = caixas[2];
    Mskquadra = caixas[3];
    Txtsub_quadra = caixas[4];
    Msklote = caixas[5];
    Txtsub_lote = caixas[6];
    MskUnidade = caixas[7];
    MskSequencia = caixas[8];
    // Each box of the map position says which part of it it holds.
    const char *partesMapa[] = {"Zona", "Roteiro", "Setor", "Quadra", "Sub-quadra", "Lote", "Sub-lote", "Unidade", "Sequência"};
    for (int i = 0; i < 9; ++i)
        caixas[i]->setToolTip(u(partesMapa[i]));
    // The designed layout is the zone and route one.
    for (QLineEdit *c : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade})
        c->hide();
    Txtquadrante_zona->setToolTip("Zona");
    Msksub_quadrante_rota->setToolTip("Roteiro");
    l.poe({AC_CHK(ChkMapaCadastral, "Mapa cadastral:"), mapa});
    l.poe({new QLabel(u("Endereço do serviço:"), p), AC_CMB(Cmbend_servico),
           AC_BTN(cmdCadastraLogradouro_servico, "...")});
    // Editable like the requester's street, so a street can be typed and its inner line edit
    // receives a length limit.
    Cmbend_servico->setEditable(true);
    l.poe({new QLabel(u("Número:"), p), AC_TXT(Mskend_num_servico), new QLabel(u("Complemento:"), p),
           AC_TXT(Txtend_compl_servico)});
    l.poe({new QLabel(u("Observação:"), p), AC_TXT(Txtobservacao)});
    l.poe({new QLabel(u("Núm. protocolo:"), p), AC_TXT(MskNum_Protocolo), new QLabel(u("Data requerimento:"), p),
           AC_TXT(MskData_Requerimento)});
    l.poe({new QLabel(u("Deferimento:"), p), AC_CMB(CmbDeferimento), new QLabel(u("Data deferimento :"), p),
           AC_TXT(Mskdeferimento_data)});
    // The masks are set after the boxes are placed, and they also fix each box's length. That is
    // why, of the map position, only the three boxes without a mask appear in limitaPelasColunas.
    l.fim();
    // Typed into their places, digits only; the readers take the digits, so
    // a box left with its separators alone is empty.
    const std::pair<QLineEdit *, const char *> mascaras[] = {
        {Msksub_quadrante_rota, "99"}, {Msksetor, "99"},         {Mskquadra, "99"},
        {Msklote, "99"},               {MskUnidade, "9999"},     {MskSequencia, "9999"},
        {MskNum_Protocolo, "999999"},  {MskData_Requerimento, "99/99/9999"}, {Mskdeferimento_data, "99/99/9999"}};
    // The part after the semicolon is the character shown for an empty place: an empty date
    // appears as "__/__/____". Its text still contains the two slashes, so comparing it with an
    // empty string would not show that it is empty.
    for (const auto &[caixa, mascara] : mascaras)
        caixa->setInputMask(QString(mascara) + ";_");
}

// Builds the budget page. There is no closing fim here, so the list, which can grow, takes the
// spare height instead of an empty row.
void FrmAlteracaoCadastral_Integ_Form::montaOrcamento(QWidget *p)
{
    LinhasAC l(p);
    l.poe({AC_LST(LstServicos_e_Materiais)});
    LstServicos_e_Materiais->setToolTip(u("Serviços e materiais do orçamento"));
    l.poe({AC_BTN(CmdAdicionar_Orcamento, "&Adicionar"), AC_BTN(CmdRemover_orcamento, "&Remover")});
    l.poe({new QLabel(u("Valor:"), p), AC_TXT(TxtValor), new QLabel(u("Desconto:"), p), AC_TXT(Txtdesconto)});
    l.poe({new QLabel(u("Valor a pagar:"), p), AC_TXT(TxtValor_a_pagar)});
    // The value and the amount to pay are shown but not typed, while the discount between them
    // stays editable.
    TxtValor->setReadOnly(true);
    TxtValor_a_pagar->setReadOnly(true);
}

// Builds the payment page. The down payment can be typed as a value or asked for as a percentage
// through the button beside it.
void FrmAlteracaoCadastral_Integ_Form::montaPagamento(QWidget *p)
{
    LinhasAC l(p);
    l.poe({new QLabel(u("Tipo de cobrança:"), p), AC_CMB(CmbTipo_Cobranca)});
    l.poe({new QLabel(u("1º vencimento:"), p), AC_TXT(MskDt_venc)});
    l.poe({new QLabel(u("Entrada:"), p), AC_TXT(TxtValorEntrada), AC_BTN(cmdPercentualEntrada, "%")});
    cmdPercentualEntrada->setToolTip(u("Informar a entrada como percentual do valor a pagar"));
    // The arrows stand next to the box that holds the number of instalments and are a separate
    // control. As set up here, the spin box has Qt's default range of 0 to 99.
    auto *spb = new QSpinBox(janela_);
    spb->setObjectName("SpbParcelas");
    spb->setToolTip("Uma parcela a mais ou a menos");
    spb->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SpbParcelas = spb;
    l.poe({new QLabel(u("Parcelas:"), p), AC_TXT(TxtParcelas), SpbParcelas});
    l.poe({new QLabel(u("Valor parcela:"), p), AC_TXT(TxtVr_parcelas)});
    l.poe({new QLabel(u("Obs. conta:"), p), AC_TXT(TxtObsConta)});
    // The value of an instalment is display only; the clerk sets the number of instalments and the
    // down payment.
    TxtVr_parcelas->setReadOnly(true);
    l.fim();
}

// Builds two parallel blocks, images and documents, each with a name, a file path, a search
// button, an add button and a list. In the names of the add buttons and lists, the suffix 0 stands
// for images and 1 for documents. There is no fim, so the lists may use the spare height.
void FrmAlteracaoCadastral_Integ_Form::montaArquivos(QWidget *p)
{
    LinhasAC l(p);
    l.poe({AC_CHK(chkImg, "Imagens"), new QLabel(u("Nome Imagem:"), p), AC_TXT(Txt_nomeImg), AC_TXT(TxtCamImg),
           AC_BTN(CmdBuscarImg, "Buscar"), AC_BTN(cmd_add_0, "Adicionar")});
    TxtCamImg->setToolTip("Arquivo da imagem");
    l.poe({new QLabel(u("IMAGENS"), p), AC_LST(ListImg_0), AC_BTN(cmdAddRemoveIMG, "Remover")});
    l.poe({AC_CHK(chk_doc, "Documentos"), new QLabel(u("Nome Documento:"), p), AC_TXT(TxtNomeDoc), AC_TXT(TxtCamDoc),
           AC_BTN(CmdBuscarArq, "Buscar"), AC_BTN(cmd_add_1, "Adicionar")});
    TxtCamDoc->setToolTip("Arquivo do documento");
    l.poe({new QLabel(u("DOCUMENTOS"), p), AC_LST(ListImg_1), AC_BTN(cmdAddRemoveDOC, "Remover")});
    l.poe({AC_LBL(Image1, "")});
    // An empty label would shrink to almost nothing; the minimum size keeps a place for the
    // picture.
    Image1->setMinimumSize(200, 150);
    // The picture is stretched to the label's size, whatever its own.
    Image1->setScaledContents(true);
}

// Fills the right-hand column. The ampersands mark the shortcut letters, which differ within this
// column: C, M, L, O, N, I, A and R.
void FrmAlteracaoCadastral_Integ_Form::montaBotoes(QWidget *faixa)
{
    auto *l = new QVBoxLayout(faixa);
    // Top-down as designed: a hidden consultation button lets the ones
    // below move one place up.
    l->addWidget(AC_BTN(CmdConsulta, "&Consulta"));
    l->addWidget(AC_BTN(CmdLimparTela, "Li&mpar tela"));
    l->addWidget(AC_BTN(CmdLocalizar, "&Loc. req."));
    l->addWidget(AC_BTN(CmdLocalizarUsuario, "L&oc. usuário"));
    l->addWidget(AC_BTN(CmdDiversos, "I&nserir"));
    l->addWidget(AC_BTN(CmdListagem, "L&istagem"));
    l->addWidget(AC_BTN(cmdCancelar, "C&ancelar"));
    l->addWidget(AC_BTN(CmdFinalizar, "Sai&r"));
    // The stretch at the end takes the leftover height, so the buttons stay together at the top
    // and close up when one is hidden.
    l->addStretch();
}

#undef AC_TXT
#undef AC_CMB
#undef AC_LST
#undef AC_BTN
#undef AC_CHK
#undef AC_LBL

// Groups the controls by item number, so that one item can be handled as a whole, with its tick
// box, its boxes and, in several groups, its labels and buttons. The numbers are keys and not
// positions: they run from 1 to 41 without 21, and then comes 90. The groups hold plain pointers
// to controls owned by the window, so a control must be created before it is listed. A control
// added to a row does not follow its item until it is listed here.
void FrmAlteracaoCadastral_Integ_Form::montaPermissoes()
{
    auto &m = controlesItem_;
    m[1] = {ChkAlt_Nome, TxtAlt_Nome};
    m[2] = {ChkAlt_EndImo, CmbEnd_imo, MskNum_imo, TxtCompl_imo, Label_4, Label_3};
    m[3] = {ChkAlt_EndCorr, CmbEnd_corr, MskNum_Corr, TxtCompl_Corr, lstEndCorresp_Personalizado,
            cmdCadastraLogradouro_corr_1, cmdCadastraLogradouro_imo_0, cmdLocEndCorr, Label_9, Label_5};
    m[4] = {ChkAlt_ObsConta, TxtObs_Conta};
    // One item covers all five categories, with both boxes and the letter of each, so they cannot
    // be granted one by one.
    m[5] = {ChkAlt_Economias, MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out,
            msktipo_dom, msktipo_com, msktipo_ind, msktipo_pub, msktipo_out, Label_10, Label_11, Label_14, Label_15,
            Label_16};
    m[6] = {ChkAlt_Vencimento, MskVencimento_Dia, CmbVencimento_Ref, Label_17, cmdHelpVencimento_0};
    m[7] = {ChkAlt_Telefone, MskTelefone_Alt};
    m[8] = {ChkAlt_Doc_RG, TxtDoc_RG_Alt};
    m[9] = {ChkAlt_Hidrometro, TxtHidrometro, TxtDiametro_Hidr};
    m[10] = {ChkAlt_Servico, CmbServico};
    m[11] = {ChkAlt_TipoCobranca, Cmb_AltTipo_Cobranca};
    m[12] = {ChkAlt_ObsLeitura, TxtObs_Leitura};
    m[13] = {ChkAlt_ServicoAux, lstservico_aux};
    m[14] = {ChkAlt_Nome_Proprietario, TxtAlt_Nome_Proprietario};
    m[15] = {ChkAlt_Doc_CIC, MskDoc_CIC_Alt};
    m[16] = {ChkAlt_Doc_CNPJ, MskDoc_CNPJ_alt};
    m[17] = {ChkAlt_Convenio, CmbAlt_Convenio, CmdAlt_convenioADD};
    m[18] = {ChkAlt_PrazoCorte, CmdAltPrazoCorte, TxtPrazoCorte, MskAlt_PrazoCorte};
    m[19] = {ChkAlt_TipoEntregaConta, CmbTipoEntregaConta};
    m[20] = {ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD};
    m[22] = {ChkAlt_Telefone_Celular, MskTelefoneCelular_Alt};
    m[23] = {ChkAlt_Telefone_Comercial, MskTelefoneComercial_Alt};
    m[24] = {ChkAlt_Email, txtEmail};
    m[25] = {ChkAlt_Telefone_prop, MskTelefone_Alt_prop};
    m[26] = {ChkAlt_Telefone_Celular_prop, MskTelefoneCelular_Alt_prop};
    m[27] = {ChkAlt_Telefone_Comercial_prop, MskTelefoneComercial_Alt_prop};
    m[28] = {ChkAlt_Doc_RG_prop, TxtDoc_RG_Alt_prop};
    m[29] = {ChkAlt_Doc_CIC_prop, MskDoc_CIC_Alt_prop};
    m[30] = {ChkAlt_Doc_CNPJ_prop, MskDoc_CNPJ_alt_prop};
    m[31] = {ChkAlt_Email_prop, txtEmail_prop};
    m[32] = {ChkAlt_DCO, ChkCad_DCO, ChkCancela_DCO, cmbBanco_Agencia, lblCc, txtContaCorrente, txtDvContaCorrente,
             cmbMotivoCancelamentoDCO};
    // The box with the fixed consumption is not listed; it is read-only from the start.
    m[33] = {ChkConsumoFixo, CmdConsumoFixo};
    m[34] = {ChkAlt_AreaConstruida, TxtAreaConstruida};
    m[35] = {chkNomeMae, txtNomeMae};
    m[36] = {chkNomePai, txtNomePai};
    m[37] = {chkNomeMaeProp, txtNomeMaeProp};
    m[38] = {chkNomePaiProp, txtNomePaiProp};
    m[39] = {ChkCobrarResiduo, CmbCobrarResiduo};
    m[40] = {gridRecad, cmdGerarDadosRecad};
    m[41] = {ChkAlt_Ligacao, lblTipoLigacao, CmbLigacao, lblDataExpiracao, MskDataExpiracao};
    // This group and number 40 have no tick box: the grid itself is what the item governs.
    m[90] = {gradeDadosAdicionais};
}

// Gives the boxes their limits by where the text ends up: a column of the request, a column of the
// customer, or a fixed width where the text is reshaped before it is stored. A box placed in the
// wrong table would accept text that its column cannot hold, or refuse text that fits.
void FrmAlteracaoCadastral_Integ_Form::limitaPelasColunas()
{
    using schema::Banco;
    // The request's own columns.
    const std::pair<QLineEdit *, const char *> requerimento[] = {
        {TxtNome_requerente, "nome_requerente"},
        {Txtend_compl_requerente, "end_compl_requerente"},
        {Txtend_compl_servico, "end_compl_servico"},
        {TxtDoc_RG, "doc_Rg"},
        {txtEmailRequerente, "EmailRequerente"},
        {Txtdocumentos_apresentados, "documentos_apresentados"},
        {TxtCod_Ligacao, "cod_ligacao"},
        {TxtObservacaoReq, "observacaoReq"},
        {TxtObsConta, "ObservacaoConta"},
        {Txtobservacao, "Observacao"},
        {TxtParcelas, "parcelas"},
        {Txtdesconto, "desconto"}};
    // The limit is looked up by table and column name, so no length is written here and a misspelt
    // column name is not caught by the compiler.
    for (const auto &[caixa, coluna] : requerimento)
        limitaPelaColuna(caixa, Banco::Requerim, "REQUERIMENTO", coluna);
    // The down payment is limited by the value column of another table, so it stands outside the
    // list above.
    limitaPelaColuna(TxtValorEntrada, Banco::Requerim, "espelho_conta", "valor");
    // The numbers refused by name at save (no label is their buddy).
    const std::pair<QLineEdit *, const char *> numeros[] = {{TxtCod_Ligacao, "Ligação"},
                                                           {TxtParcelas, "Parcelas"},
                                                           {Txtdesconto, "Desconto"},
                                                           {TxtValorEntrada, "Valor sugerido na 1ª parcela"},
                                                           {TxtAreaConstruida, "Área construída"}};
    // The name given here is the one the clerk reads when a number is refused.
    for (const auto &[caixa, campo] : numeros)
        nomeiaCampo(caixa, u(campo));
    // A change is kept as text and, on transfer, written into the customer's
    // column: the box takes that column's limit.
    const std::pair<QLineEdit *, const char *> usuario[] = {
        {TxtAlt_Nome, "nome"},
        {TxtAlt_Nome_Proprietario, "nome_proprietario"},
        {TxtDoc_RG_Alt, "Doc_RG"},
        {TxtDoc_RG_Alt_prop, "Doc_RG_prop"},
        {txtEmail, "email"},
        {txtEmail_prop, "email_prop"},
        {txtNomeMae, "nome_mae"},
        {txtNomePai, "nome_pai"},
        {txtNomeMaeProp, "nome_mae_prop"},
        {txtNomePaiProp, "nome_pai_prop"},
        {TxtObs_Conta, "obs_conta"},
        {TxtObs_Leitura, "obs_leitura"},
        {TxtHidrometro, "hidrometro"},
        {TxtDiametro_Hidr, "diametro_hidr"},
        {TxtAreaConstruida, "area_construida"}};
    for (const auto &[caixa, coluna] : usuario)
        limitaPelaColuna(caixa, Banco::Contas, "USUARIO", coluna);
    // This is only the starting limit. Once a bank with a known length is chosen, leaving a short
    // account number replaces it with that length less one.
    limitaPelaColuna(txtContaCorrente, Banco::Contas, "DadosAdicionaisUsuario08", "ContaCorrente");
    // A multi-line editor has no maximum length property in Qt, unlike the line edits around it,
    // so it cannot share their lists.
    limitaPelaColuna(txtMemorando, Banco::Requerim, "Requerimento_AltCad", "alteracao");
    // Boxes read into a format before they are stored.
    const std::pair<QLineEdit *, int> livres[] = {
        {Txtnum_Requerimento, requests::kLarguraNumeroMostrado},
        {TxtCompl_imo, altcad::kLarguraComplemento},
        {TxtCompl_Corr, altcad::kLarguraComplemento},
        {txtDvContaCorrente, 1},
        {Txtquadrante_zona, requests::kLarguraZona},
        {Txtsub_quadra, requests::kLarguraSubQuadra},
        {Txtsub_lote, requests::kLarguraSubLote},
        {txtArray_EndRequerente, requests::kLarguraEnderecoLivre},
        {txtArray_EndCorresp, requests::kLarguraEnderecoLivre},
        {TxtCamImg, consulta::kLarguraCaminhoAnexo},
        {TxtCamDoc, consulta::kLarguraCaminhoAnexo},
        {Txt_nomeImg, consulta::kLarguraNomeAnexo},
        {TxtNomeDoc, consulta::kLarguraNomeAnexo},
        // The additional-data editor takes each field's length when it opens.
        {Text1, 100}};
    // These widths come from constants and not from a column lookup, so they have to be kept in
    // step with the code that formats the text.
    for (const auto &[caixa, largura] : livres)
        limitaTextoLivre(caixa, largura);
    // Only an editable combo box has an inner line edit; for the others lineEdit() returns null
    // and there is no typed text to limit.
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        if (c->lineEdit()) // a street is typed to be found among the lines
            limitaTextoLivre(c->lineEdit(), ligacao::LarguraLinhaLogradouro());
}

} // namespace rq
