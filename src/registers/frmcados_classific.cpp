/*
 * Registers the classifications that can be given to a work order, as a specialisation of the
 * shared form JanelaCadastro. A Definicao describes the table and a Textos holds the messages; the
 * constructor hands both to the base and finishes with Form_Load. The overrides then carry data
 * both ways: encheListas fills the three extra boxes, mostraLinha sets them from a row,
 * confereEscolhas checks the request type, and atributos turns the choices back into column
 * values.
 */
#include "registers/frmcados_classific.h"

#include "registers/listas.h"

#include "common/caixa.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace rq::registers {

namespace {
const QString kDadosClassific = QString::fromUtf8("Controle de Dados");
} // namespace

// Static because the constructor passes the result to the base class before this object's own
// members exist. The lambda runs on the first call, and later calls return a reference to the same
// object, which lives until the program ends.
const Definicao &FrmCadOS_Classific::definicaoClassificacao()
{
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "OS_CadClassif";
        d.requerim = true;
        d.colCodigo = "cod_classif";
        d.colNome = "descricao";
        d.largura = 30;
        d.digitos = 2;
        d.chaveUnica = true;
        // Besides the description, these are the same three columns that atributos() returns, so a
        // new attribute column has to be considered in both places.
        d.auditados = {{"descricao", "descricao"},
                       {"cod_requerimento", "cod_requerimento"},
                       {"cod_servicoCC", "cod_servicoCC"},
                       {"Situacao", "Situacao"}};
        d.referencias = {{"OS_Classif", "cod_classif",
                          QString::fromUtf8("Atenção...! Este tipo de classificação da OS não pode ser excluído, pois "
                                            "está sendo utilizado pela tab. 'OS_Classif'. Verifique...!"),
                          true, kDadosClassific, true}};
        d.opInsere = 279;
        d.opAltera = 280;
        d.opExclui = 281;
        d.opImprime = 282;
        return d;
    }();
    return d;
}

static Textos textosClassificacao()
{
    const QString vazia = QString::fromUtf8("É necessário indicar a descrição da classificação da OS. Verifique...!");
    Textos t;
    t.nomeInvalido = QString::fromUtf8("É necessário indicar a descrição da classificação da OS...!");
    t.iconeNomeInvalido = caixa::Informacao;
    t.selecioneExcluir = vazia;
    t.iconeSelecioneExcluir = caixa::Informacao;
    t.naoCadastrado = QString::fromUtf8("Classificação da OS não cadastrada. Verifique...!");
    t.nomeVazioAlterar = vazia;
    t.naoEncontrado = QString::fromUtf8("Classificação da OS não encontrada. Verifique...!");
    t.jaCadastradoInsere = QString::fromUtf8("Classificação da OS já cadastrado. Verifique...!");
    t.tabelaVazia = QString::fromUtf8("Nenhum registro para impressão.");
    t.renomeiaPergunta = QString::fromUtf8("Digite a nova descrição da Classificação da OS:");
    t.renomeiaTitulo = QString::fromUtf8("Alteração da descrição da Classif. OS");
    t.renomeiaJaCadastrado = QString::fromUtf8("Classificação da OS já cadastrada. Verifique...!");
    // Has to follow the assignment of renomeiaJaCadastrado, since it copies that text; placed
    // earlier it would copy an empty string.
    t.jaCadastrado = t.renomeiaJaCadastrado;
    return t;
}

FrmCadOS_Classific::FrmCadOS_Classific()
    : JanelaCadastro("FrmCadOS_Classific", QString::fromUtf8(" Cadastro de classificação da OS"),
                     definicaoClassificacao(), textosClassificacao(), "Cmbdescricao", {},
                     QString::fromUtf8("Descrição:"))
{
    lblcod->setObjectName("lblCod_classif");
    rotuloCodigo()->setText(QString::fromUtf8("Código:"));
    // Runs in this constructor's body, after the base and the member pointers are built. A virtual
    // call made while the base constructor was still running would not reach the overrides of this
    // class.
    Form_Load();
}

QString FrmCadOS_Classific::pastaRelatorio() const { return estado().DirExe_Requerimento; }

void FrmCadOS_Classific::montaAtributos(QGridLayout *grade, int linha)
{
    CmbTipo_Requerimento = new QComboBox(this);
    CmbTipo_Requerimento->setObjectName("CmbTipo_Requerimento");
    CmbTipo_Requerimento->setFont(cmbNome->font());
    CmbCod_ServicoCC = new QComboBox(this);
    CmbCod_ServicoCC->setObjectName("CmbCod_ServicoCC");
    // Of the three boxes, this one alone goes through limpaComDelete; confereEscolhas accepts a
    // classification without a service.
    limpaComDelete(CmbCod_ServicoCC);
    CmbSituacao = new QComboBox(this);
    CmbSituacao->setObjectName("CmbSituacao");
    const QList<QPair<QString, QWidget *>> linhas{{"Tipo requerimento:", CmbTipo_Requerimento},
                                                   {QString::fromUtf8("Cód. serviço (CC):"), CmbCod_ServicoCC},
                                                   {QString::fromUtf8("Situação:"), CmbSituacao}};
    // The row number is a by-value copy that moves on after each label and box pair: starting at
    // 2, the boxes land on rows 2, 3 and 4, each spanning columns 1 and 2.
    for (const auto &[rotulo, w] : linhas) {
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(w, linha++, 1, 1, 2);
    }
}

void FrmCadOS_Classific::encheListas()
{
    db::Connection &c = conexao(definicao());
    enche(CmbTipo_Requerimento, linhasTipoRequerimento(c));
    enche(CmbCod_ServicoCC, linhasServicoCC(c));
    encheSituacao(CmbSituacao);
}

// Index -1 means nothing is chosen, which is the state confereEscolhas tests for in the request
// type, so a cleared form does not pass until a type is picked.
void FrmCadOS_Classific::limpaAtributos(bool mudanca)
{
    Q_UNUSED(mudanca)
    for (QComboBox *c : {CmbTipo_Requerimento, CmbCod_ServicoCC, CmbSituacao})
        c->setCurrentIndex(-1);
}

void FrmCadOS_Classific::mostraLinha(const db::Row &r)
{
    // A type no longer registered leaves the box empty.
    escolheCodigo(CmbTipo_Requerimento, r.integer("cod_requerimento"));
    escolheCodigo(CmbCod_ServicoCC, r.integer("cod_servicoCC"));
    // The row holds a code while the box holds words. The box is not editable, so the text has to
    // match an item that encheSituacao placed there for the selection to change.
    CmbSituacao->setCurrentText(situacaoTexto(r.text("Situacao")));
}

// A request type is mandatory on insert and on change alike; the flag alters just the message and
// where the focus goes, to the type box on insert and through focaNome() on change.
bool FrmCadOS_Classific::confereEscolhas(bool inserindo)
{
    if (CmbTipo_Requerimento->currentIndex() >= 0)
        return true;
    if (inserindo) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("É necessário informar o tipo de requerimento. Verifique...!"), caixa::Critico,
                      kDadosClassific);
        CmbTipo_Requerimento->setFocus();
    } else {
        caixa::MsgBox(QString::fromUtf8("Tipo de requerimento não informado. Verifique...!"), caixa::Critico,
                      QString::fromUtf8("Controle de Cadastro"));
        focaNome();
    }
    return false;
}

Valores FrmCadOS_Classific::atributos() const
{
    return {{"cod_requerimento", codigoEscolhido(CmbTipo_Requerimento)},
            {"cod_servicoCC", codigoEscolhido(CmbCod_ServicoCC)},
            {"Situacao", situacaoCodigo(CmbSituacao->currentText())}};
}

QString FrmCadOS_Classific::textoAuditoria(qint64 codigo) const
{
    return definicao().codigoTexto(codigo) + " - " + nomeGravado();
}

} // namespace rq::registers
