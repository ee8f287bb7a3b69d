/*
 * Registers the inspection questions of work orders as a specialisation of the shared form
 * JanelaCadastro, with ten answer and type pairs, a group and a situation per question. The pairs
 * live in two parallel arrays, and n2 turns their index into the suffix shared by widget names and
 * column names. The constructor passes the definition and messages to the base and ends with
 * Form_Load. mostraLinha and atributos are the two halves of the storage format and have to change
 * together.
 */
#include "registers/frmcados_vistoria.h"

#include "registers/listas.h"

#include "common/caixa.h"
#include "common/limites.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace rq::registers {

namespace {
// Turns a zero-based array index into the two-digit suffix of columns and widgets: 0 gives "01"
// and 9 gives "10".
QString n2(int i) { return QString::number(i + 1).rightJustified(2, '0'); }
} // namespace

const Definicao &FrmCadOS_Vistoria::definicaoVistoria()
{
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "OS_CadVistoria";
        d.requerim = true;
        d.colCodigo = "cod_CadVistoria";
        d.colNome = "Pergunta";
        d.largura = 30;
        d.digitos = 3;
        d.chaveUnica = true;
        d.limiteTecla = 29;
        d.auditados = {{"Pergunta", "pergunta"}};
        // Generates the pairs for resp01 to resp10, and the next loop those for tipoResp01 to
        // tipoResp10. The count of ten is repeated in the header's arrays and in the loops below,
        // so it has to change everywhere at once.
        for (int i = 0; i < 10; ++i)
            d.auditados.push_back({"resp" + n2(i), "Resp" + n2(i)});
        for (int i = 0; i < 10; ++i)
            d.auditados.push_back({"tipoResp" + n2(i), "TipoResp" + n2(i)});
        d.auditados.push_back({"Situacao", "situacao"});
        d.auditados.push_back({"grupo", "grupo"});
        const QString emUso = QString::fromUtf8("Atenção...! Esta pergunta está sendo utilizada. Verifique...!");
        const QString dados = QString::fromUtf8("Controle de Dados");
        d.referencias = {{"OS_CadVistoriaReq", "cod_CadVistoria", emUso, true, dados, true},
                         {"OS_Adicional08", "cod_CadVistoria", emUso, true, dados, true}};
        d.opInsere = 361;
        d.opAltera = 362;
        d.opExclui = 363;
        d.opImprime = 364;
        return d;
    }();
    return d;
}

static Textos textosVistoria()
{
    // Shared by the three situations in which the question already exists: the general message,
    // the insert and the rename.
    const QString ja = QString::fromUtf8("Vistoria da OS já cadastrada. Verifique...!");
    Textos t;
    t.nomeInvalido = QString::fromUtf8("É necessário indicar a pergunta da vistoria da OS. Verifique...!");
    t.iconeNomeInvalido = caixa::Informacao;
    t.jaCadastrado = ja;
    t.selecioneExcluir = QString::fromUtf8("É necessário indicar a descrição da vistoria da OS.");
    t.iconeSelecioneExcluir = caixa::Informacao;
    t.naoCadastrado = QString::fromUtf8("Vistoria da OS não cadastrada...!");
    t.nomeVazioAlterar = QString::fromUtf8("É necessário indicar a pergunta. Verifique...!");
    t.naoEncontrado = QString::fromUtf8("Vistoria da OS não encontrada. Verifique...!");
    t.jaCadastradoInsere = ja;
    t.tabelaVazia = QString::fromUtf8("Nenhum registro para impressão...!");
    t.renomeiaPergunta = QString::fromUtf8("Digite a nova descrição da vistoria da OS:");
    t.renomeiaTitulo = QString::fromUtf8("Alteração da descrição da vistoria da OS");
    t.renomeiaJaCadastrado = ja;
    t.renomeiaNaoCadastrado = QString::fromUtf8("Pergunta não cadastrada. Verifique...!");
    return t;
}

FrmCadOS_Vistoria::FrmCadOS_Vistoria()
    : JanelaCadastro("FrmCadOS_Vistoria", QString::fromUtf8(" Cadastro de vistoria da OS"), definicaoVistoria(),
                     textosVistoria(), "CmbPergunta", {}, "Pergunta:")
{
    // The base supplies the code label and its caption; they are hidden here because this register
    // is worked by its question. The code still appears in textoAuditoria.
    lblcod->hide();
    rotuloCodigo()->hide();
    Form_Load();
}

QString FrmCadOS_Vistoria::pastaRelatorio() const { return estado().DirExe_Requerimento; }

void FrmCadOS_Vistoria::montaAtributos(QGridLayout *grade, int linha)
{
    // Each pass fills one grid row with caption, answer and type; the row number advances only in
    // the last call, so the three stay side by side.
    for (int i = 0; i < 10; ++i) {
        TxtResp[i] = new QLineEdit(this);
        TxtResp[i]->setObjectName("TxtResp" + n2(i));
        TxtResp[i]->setMaxLength(100);
        CmbTipoResp[i] = new QComboBox(this);
        CmbTipoResp[i]->setObjectName("CmbTipoResp" + n2(i));
        CmbTipoResp[i]->setToolTip("Tipo da resposta " + n2(i));
        grade->addWidget(new QLabel("Resposta " + n2(i) + ":", this), linha, 0);
        grade->addWidget(TxtResp[i], linha, 1);
        grade->addWidget(CmbTipoResp[i], linha++, 2);
    }
    cmbGrupo = new QComboBox(this);
    cmbGrupo->setObjectName("cmbGrupo");
    cmbGrupo->setEditable(true);
    // A new group can be typed, but pressing Enter does not add it to the list. It shows up there
    // after it has been saved and encheListas has read the table again.
    cmbGrupo->setInsertPolicy(QComboBox::NoInsert);
    // The group is stored cut to 40 (left(40) on saving).
    limitaPeloCorte(cmbGrupo->lineEdit(), 40);
    CmbSituacao = new QComboBox(this);
    CmbSituacao->setObjectName("CmbSituacao");
    grade->addWidget(new QLabel("Grupo:", this), linha, 0);
    grade->addWidget(cmbGrupo, linha++, 1);
    grade->addWidget(new QLabel(QString::fromUtf8("Situação:"), this), linha, 0);
    grade->addWidget(CmbSituacao, linha, 1);
}

void FrmCadOS_Vistoria::encheListas()
{
    db::Connection &c = conexao(definicao());
    cmbGrupo->clear();
    for (const db::Row &r : c.query("SELECT DISTINCT grupo FROM " +
                                    c.tableName(estado().Conexao_Requerimento->ownDb(), "OS_CadVistoria") +
                                    " ORDER BY grupo"))
        cmbGrupo->addItem(r.text("grupo").trimmed());
    // Qt selects the first item added to an empty box, so the selection and the edit text are
    // reset; otherwise a new question would start with the first group filled in.
    cmbGrupo->setCurrentIndex(-1);
    cmbGrupo->setEditText({});
    for (QComboBox *t : CmbTipoResp) {
        t->clear();
        // The order matters: mostraLinha picks by position, 0 for CHECK and 1 for TEXTO, while
        // atributos compares the word TEXTO.
        t->addItems({"CHECK", "TEXTO"});
        t->setCurrentIndex(-1);
    }
    encheSituacao(CmbSituacao);
}

void FrmCadOS_Vistoria::limpaAtributos(bool mudanca)
{
    Q_UNUSED(mudanca)
    for (int i = 0; i < 10; ++i) {
        TxtResp[i]->clear();
        CmbTipoResp[i]->setCurrentIndex(-1);
    }
    CmbSituacao->setCurrentIndex(-1);
    cmbGrupo->setCurrentIndex(-1);
    cmbGrupo->setEditText({});
}

void FrmCadOS_Vistoria::mostraLinha(const db::Row &r)
{
    for (int i = 0; i < 10; ++i) {
        const QString resp = r.text("resp" + n2(i));
        TxtResp[i]->setText(resp);
        const qint64 tipo = r.integer("tipoResp" + n2(i));
        // A blank answer shows no type, whatever the row stores. With an answer, stored type 1
        // selects CHECK and other values select TEXTO: "SIM" with type 2 gives index 1.
        CmbTipoResp[i]->setCurrentIndex(resp.trimmed().isEmpty() ? -1 : tipo == 1 ? 0 : 1);
    }
    cmbGrupo->setEditText(r.text("grupo").trimmed());
    CmbSituacao->setCurrentText(situacaoTexto(r.text("Situacao")));
}

Valores FrmCadOS_Vistoria::atributos() const
{
    Valores v;
    for (int i = 0; i < 10; ++i) {
        // Answers are saved trimmed and in capitals, and an empty one as a single space: " sim "
        // becomes "SIM". mostraLinha trims before testing, so that space counts as no answer when
        // the row is read back.
        const QString resp = TxtResp[i]->text().trimmed().toUpper();
        v.push_back({"resp" + n2(i), resp.isEmpty() ? " " : resp});
    }
    // An answer not offered is a mark, whatever type was left beside it.
    for (int i = 0; i < 10; ++i)
        v.push_back({"tipoResp" + n2(i),
                     !TxtResp[i]->text().trimmed().isEmpty() && CmbTipoResp[i]->currentText() == "TEXTO" ? 2 : 1});
    // The ten action columns have no widget on this form and are written as 0 whenever these
    // values are saved.
    for (int i = 0; i < 10; ++i)
        v.push_back({"AcaoResp" + n2(i), 0});
    v.push_back({"grupo", cmbGrupo->currentText().left(40).toUpper()});
    v.push_back({"Situacao", situacaoCodigo(CmbSituacao->currentText())});
    return v;
}

QString FrmCadOS_Vistoria::textoAuditoria(qint64 codigo) const
{
    return definicao().codigoTexto(codigo) + " - " + nomeGravado();
}

} // namespace rq::registers
