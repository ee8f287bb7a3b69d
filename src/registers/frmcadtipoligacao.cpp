/*
 * Describes Tipo_ligacao to JanelaCadastro and supplies the boxes that go beyond a code and a
 * name. montaAtributos creates the boxes, encheListas fills them, mostraLinha turns the letters of
 * a row into labels and atributos turns the labels back into letters. The labels are compared as
 * text, so a new choice has to be added to the list and to both conversions together.
 * ligacaoDeixada_ ties showing, clearing and leaving CmbLigacao together: it tells a real change
 * of kind from a mere pass through the box, which decides whether the days are replaced.
 */
#include "registers/frmcadtipoligacao.h"

#include "registers/listas.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace rq::registers {

namespace {
// These labels are put into the lists and later compared with the current text, so the list and
// the comparisons must share one spelling; a differing accent would make atributos fall through to
// another code.
const QString kAgua = QString::fromUtf8("ÁGUA");
const QString kAmbos = QString::fromUtf8("ÁGUA E ESGOTO");
const QString kProvisoria = QString::fromUtf8("PROVISÓRIA");
const QString kTemporaria = QString::fromUtf8("TEMPORÁRIA");
const QString kDescricao = QString::fromUtf8("É necessário indicar a descrição do tipo de ligação...!");
const QString kJaCadastrado = QString::fromUtf8("Tipo de ligação já cadastrado. Verifique...!");

QComboBox *lista(QWidget *pai, const char *nome)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}
} // namespace

const Definicao &FrmCadTipoLigacao::definicaoTipoLigacao()
{
    // Built on the first call and kept for the rest of the run, so the reference handed to the
    // base constructor stays valid. Being static, the function can be called before any member of
    // this class exists.
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "Tipo_ligacao";
        d.requerim = true;
        d.colCodigo = "cod_tipo_ligacao";
        d.colNome = "descricao";
        d.largura = 30;
        d.digitos = 3;
        d.chaveUnica = true;
        d.limiteTecla = 29;
        d.auditados = {{"descricao", "descricao"},        {"Tipo", "Tipo"},       {"cod_servicoCC", "cod_servicoCC"},
                       {"Situacao", "Situacao"},          {"ligacao", "Ligacao"}, {"prazo_expiracao", "Prazao_Expiracao"}};
        // The %1 is filled by arg() below with the name of the table that still uses the type, so
        // one sentence serves both references.
        const QString recusa = QString::fromUtf8("Atenção...! Este tipo de ligação não pode ser excluído, pois está "
                                                 "sendo utilizado pela tab. '%1'. Verifique...!");
        const QString dados = QString::fromUtf8("Controle de Dados");
        // A pre-budget names the type by its code: deleting the type would
        // hand its lines to the next type drawn with that code.
        d.referencias = {{"Pedido_ligacao_tipo", "cod_tipo_ligacao", recusa.arg("Pedido_ligacao_Tipo"), true, dados, true},
                         {"Pre_Orcamento", "cod_tipo_ligacao", recusa.arg("Pre_Orcamento"), true, dados, true}};
        d.opInsere = 293;
        d.opAltera = 294;
        d.opExclui = 295;
        d.opImprime = 296;
        return d;
    }();
    return d;
}

static Textos textosTipoLigacao()
{
    Textos t;
    t.nomeInvalido = kDescricao;
    t.iconeNomeInvalido = caixa::Informacao;
    t.jaCadastrado = kJaCadastrado;
    t.selecioneExcluir = kDescricao;
    t.iconeSelecioneExcluir = caixa::Informacao;
    t.naoCadastrado = QString::fromUtf8("Tipo de ligação não cadastrado...!");
    t.nomeVazioAlterar = kDescricao;
    t.naoEncontrado = QString::fromUtf8("Tipo de ligação não encontrada, verifique...!");
    t.jaCadastradoInsere = kJaCadastrado;
    t.tabelaVazia = QString::fromUtf8("Nenhum registro para impressão...!");
    t.renomeiaPergunta = QString::fromUtf8("Digite a nova descrição do Tipo de Ligação :");
    t.renomeiaTitulo = QString::fromUtf8("Alteração da Descrição da Ligação");
    t.renomeiaJaCadastrado = kJaCadastrado;
    return t;
}

FrmCadTipoLigacao::FrmCadTipoLigacao()
    : JanelaCadastro("FrmCadTipoLigacao", QString::fromUtf8(" Cadastro dos tipos de ligação"), definicaoTipoLigacao(),
                     textosTipoLigacao(), "Cmbdescricao", {}, QString::fromUtf8("Descrição:"))
{
    lblcod->setObjectName("lblCod_tipo_ligacao");
    rotuloCodigo()->setText(QString::fromUtf8("Código:"));
    // Called from this body because virtual calls reach this class's overrides only once the base
    // constructor has finished.
    Form_Load();
}

QString FrmCadTipoLigacao::pastaRelatorio() const { return estado().DirExe_Requerimento; }

QString FrmCadTipoLigacao::filtroChaves() const
{
    // The pointer is tested because the box does not exist until montaAtributos has run; until
    // then, and while it is unticked, the list is held to rows with situacao 'A'. Ticked, the
    // filter is empty.
    return ChkExibirCanceladas && ChkExibirCanceladas->isChecked() ? QString() : "situacao = 'A'";
}

void FrmCadTipoLigacao::montaAtributos(QGridLayout *grade, int linha)
{
    CmbTipo = lista(this, "CmbTipo");
    cmbDesmembramento = lista(this, "cmbDesmembramento");
    CmbCod_ServicoCC = lista(this, "CmbCod_ServicoCC");
    limpaComDelete(CmbCod_ServicoCC);
    CmbSituacao = lista(this, "CmbSituacao");
    CmbLigacao = lista(this, "CmbLigacao");
    // Without this filter eventFilter would not see the box lose focus, and the days would not
    // follow the kind.
    CmbLigacao->installEventFilter(this);
    MskPrazoExpiracao = new QLineEdit(this);
    MskPrazoExpiracao->setObjectName("MskPrazoExpiracao");
    // In a Qt input mask a 0 allows a digit without requiring it, so the box may be empty or hold
    // up to four digits and no letters.
    MskPrazoExpiracao->setInputMask("0000");
    MskPrazoExpiracao->setMaximumWidth(60);
    lblPrazo = new QLabel(QString::fromUtf8("Prazo de expiração"), this);
    lblPrazo->setObjectName("lblPrazo");
    lblDias = new QLabel("dias", this);
    lblDias->setObjectName("lblDias");
    ChkExibirCanceladas = new QCheckBox("Exibir canceladas", this);
    ChkExibirCanceladas->setObjectName("ChkExibirCanceladas");
    connect(ChkExibirCanceladas, &QCheckBox::clicked, this, &FrmCadTipoLigacao::ChkExibirCanceladas_Click);

    const QList<QPair<QString, QWidget *>> linhas{{"Tipo:", CmbTipo},
                                                   {"Desmembramento:", cmbDesmembramento},
                                                   {QString::fromUtf8("Cód. serviço (CC):"), CmbCod_ServicoCC},
                                                   {QString::fromUtf8("Situação:"), CmbSituacao},
                                                   {QString::fromUtf8("Ligação:"), CmbLigacao}};
    // The label and its box share a row, and linha moves on after the box. Starting at row 3, the
    // five boxes take rows 3 to 7, the days row 8 and the check box row 9.
    for (const auto &[rotulo, w] : linhas) {
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(w, linha++, 1);
    }
    auto *prazo = new QHBoxLayout;
    prazo->addWidget(lblPrazo);
    prazo->addWidget(MskPrazoExpiracao);
    prazo->addWidget(lblDias);
    prazo->addStretch();
    grade->addLayout(prazo, linha++, 1);
    grade->addWidget(ChkExibirCanceladas, linha, 1);
}

void FrmCadTipoLigacao::encheListas()
{
    CmbTipo->clear();
    CmbTipo->addItems({kAgua, "ESGOTO", kAmbos});
    // Adding items to an empty QComboBox selects the first one. Going back to -1 keeps an
    // untouched box from being saved as ÁGUA and lets confereEscolhas notice that nothing was
    // chosen.
    CmbTipo->setCurrentIndex(-1);
    cmbDesmembramento->clear();
    cmbDesmembramento->addItems({"SIM", QString::fromUtf8("NÃO")});
    cmbDesmembramento->setCurrentIndex(-1);
    encheSituacao(CmbSituacao);
    CmbLigacao->clear();
    CmbLigacao->addItems({"NORMAL", kProvisoria, kTemporaria});
    CmbLigacao->setCurrentIndex(-1);
    enche(CmbCod_ServicoCC, linhasServicoCC(conexao(definicao())));
    MskPrazoExpiracao->clear();
    habilitaPrazo(false);
    // With no kind remembered, the next provisional or temporary choice counts as new and brings
    // its default days.
    ligacaoDeixada_.clear();
}

void FrmCadTipoLigacao::habilitaPrazo(bool sim)
{
    MskPrazoExpiracao->setEnabled(sim);
    lblPrazo->setEnabled(sim);
    lblDias->setEnabled(sim);
}

void FrmCadTipoLigacao::limpaAtributos(bool mudanca)
{
    Q_UNUSED(mudanca)
    for (QComboBox *c : {CmbTipo, cmbDesmembramento, CmbCod_ServicoCC, CmbSituacao, CmbLigacao})
        c->setCurrentIndex(-1);
    MskPrazoExpiracao->clear();
    habilitaPrazo(false);
    ligacaoDeixada_.clear();
}

void FrmCadTipoLigacao::mostraLinha(const db::Row &r)
{
    const QString tipo = r.text("Tipo").trimmed();
    // Any value other than A and E is shown as ÁGUA E ESGOTO, which atributos writes as 2.
    CmbTipo->setCurrentText(tipo == "A" ? kAgua : tipo == "E" ? "ESGOTO" : kAmbos);
    cmbDesmembramento->setCurrentText(r.text("desmembramento").trimmed() == "S" ? "SIM" : QString::fromUtf8("NÃO"));
    escolheCodigo(CmbCod_ServicoCC, r.integer("cod_servicoCC"));
    CmbSituacao->setCurrentText(situacaoTexto(r.text("Situacao")));
    // Padded to the four places of the mask: 90 shows as 0090.
    MskPrazoExpiracao->setText(QString::number(r.integer("prazo_expiracao")).rightJustified(4, '0'));
    // Closed first and opened again just for P and T, so a normal type shown after a temporary one
    // does not leave the days open.
    habilitaPrazo(false);
    const QString ligacao = r.text("ligacao").trimmed();
    if (ligacao == "P" || ligacao == "T") {
        CmbLigacao->setCurrentText(ligacao == "P" ? kProvisoria : kTemporaria);
        habilitaPrazo(true);
    } else {
        CmbLigacao->setCurrentText("NORMAL");
    }
    // Remembering the kind of the row makes CmbLigacao_LostFocus treat a pass through the box as
    // no change and keep the days just shown.
    ligacaoDeixada_ = CmbLigacao->currentText();
}

bool FrmCadTipoLigacao::eventFilter(QObject *o, QEvent *e)
{
    if (o == CmbLigacao && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening the drop-down list or switching to another window also takes the focus away.
        // Neither counts as leaving the box, so the default days do not appear halfway through a
        // choice.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            CmbLigacao_LostFocus();
    }
    return JanelaCadastro::eventFilter(o, e);
}

// Traced with a provisional row of 45 days: tabbing through keeps 0045, choosing TEMPORÁRIA sets
// 0030, going back to PROVISÓRIA sets 0090, and NORMAL empties and closes the box.
void FrmCadTipoLigacao::CmbLigacao_LostFocus()
{
    const QString ligacao = CmbLigacao->currentText().trimmed();
    if (ligacao.isEmpty())
        return;
    if (ligacao == "NORMAL") {
        MskPrazoExpiracao->clear();
        habilitaPrazo(false);
    } else {
        habilitaPrazo(true);
        // Passing through the box keeps the days a row was given; only a
        // new kind, or no days at all, brings its default.
        if (ligacao != ligacaoDeixada_ || MskPrazoExpiracao->text().trimmed().isEmpty())
            MskPrazoExpiracao->setText(ligacao == kTemporaria ? "0030" : "0090");
    }
    ligacaoDeixada_ = ligacao;
}

void FrmCadTipoLigacao::ChkExibirCanceladas_Click()
{
    // The lists are filled afresh and their choices lost, so a row shown
    // meanwhile is given up rather than saved with empty choices.
    Protecao p;
    p([&] { Enche_combo(); });
    focaNome();
}

bool FrmCadTipoLigacao::confereEscolhas(bool inserindo)
{
    // Asked for a new row alone. When a row is altered with no type chosen, atributos leaves the
    // Tipo column out of its values instead of inventing one.
    if (inserindo && CmbTipo->currentIndex() < 0) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("É necessário informar o tipo. Verifique...!"), caixa::Critico,
                      QString::fromUtf8("Controle de Dados"));
        CmbTipo->setFocus();
        return false;
    }
    return true;
}

Valores FrmCadTipoLigacao::atributos() const
{
    Valores v;
    const QString tipo = CmbTipo->currentText();
    if (tipo == kAgua)
        v.push_back({"Tipo", "A"});
    else if (tipo == "ESGOTO")
        v.push_back({"Tipo", "E"});
    else if (tipo == kAmbos)
        v.push_back({"Tipo", "2"});
    // An empty box counts as NÃO here, just as an empty CmbLigacao below is stored as N.
    v.push_back({"desmembramento", cmbDesmembramento->currentText() == "SIM" ? "S" : "N"});
    v.push_back({"cod_servicoCC", codigoEscolhido(CmbCod_ServicoCC)});
    v.push_back({"Situacao", situacaoCodigo(CmbSituacao->currentText())});
    const QString ligacao = CmbLigacao->currentText();
    v.push_back({"ligacao", ligacao == kProvisoria ? "P" : ligacao == kTemporaria ? "T" : "N"});
    const QString dias = MskPrazoExpiracao->text().trimmed();
    // An empty box, as NORMAL leaves it, is stored as 0, and 0030 becomes the number 30.
    v.push_back({"prazo_expiracao", dias.isEmpty() ? 0 : dias.left(4).toInt()});
    return v;
}

QString FrmCadTipoLigacao::textoAuditoria(qint64 codigo) const
{
    return definicao().codigoTexto(codigo) + " - " + nomeGravado();
}

} // namespace rq::registers
