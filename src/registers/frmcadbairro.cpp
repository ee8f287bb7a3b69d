/*
 * Supplies the district-specific parts of the generic register window JanelaCadastro: the table
 * definition, the situation box, the checks before saving and the printing. The base holds the
 * name boxes and the locality list; the overrides here add the situation to the grid, fill it from
 * a row and return it with the locality code as extra columns. Changing a district to cancelled
 * goes through podeAlterar, which refuses while active connections are tied to it and offers to
 * save a list of them.
 */
#include "registers/frmcadbairro.h"
#include "registers/frmimpbairro.h"
#include "registers/vinculados.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace rq::registers {

namespace {
const QString kTituloCadastroBairro = QString::fromUtf8("Controle de Cadastro");
const QString kTituloDadosBairro = QString::fromUtf8("Controle de Dados");
const QString kPrefixo = "UsuariosVinculadosBairro_";
} // namespace

const Definicao &frmcadbairro::definicaoBairro()
{
    // Built once, on the first call, and alive until the program ends, so the reference given to
    // the base constructor stays valid for every window opened.
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "bairro";
        d.colCodigo = "cod_bairro";
        d.colNome = "nome_bairro";
        d.largura = 26;
        d.chaveUnica = true;
        d.cortaChave = false;
        d.filtroLista = "cod_bairro > 0";
        d.auditados = {{"nome_bairro", "nome_bairro"}, {"cod_localidade", "cod_localidade"}};
        // A freed top code is drawn again: the next district would be the
        // manoeuvres' too.
        d.referencias = {{"logradouro", "cod_bairro",
                          QString::fromUtf8("Não é possível excluir. Existem logradouros que utilizam este bairro...!")},
                         {"Manobra_bairro", "Cod_bairro",
                          QString::fromUtf8("Não é possível excluir. Existem manobras que utilizam este bairro...!"),
                          true}};
        d.pais = {{"cod_localidade", "localidade", "cod_localidade"}};
        d.opInsere = 36;
        d.opAltera = 37;
        d.opExclui = 38;
        d.opImprime = 39;
        return d;
    }();
    return d;
}

frmcadbairro::frmcadbairro()
    : JanelaCadastro("frmcadbairro", QString::fromUtf8(" Cadastro dos bairros"), definicaoBairro(),
                     {QString::fromUtf8("Nome de bairro inválido, verifique...!"),
                      QString::fromUtf8("Bairro já cadastrado. Verifique...!"), caixa::Informacao,
                      QString::fromUtf8("Selecione o bairro desejado e selecione 'Excluir'."), caixa::Critico, {}},
                     "cmbBairro", "txtBairro", "Bairro:")
{
    const ListaPai pai{"Lstlocalidade", "Localidade :", "localidade", "cod_localidade", "nome_localidade", 25,
                       "cod_localidade"};
    // Run from this constructor and not from the base's: only now do virtual calls reach the
    // overrides below, and cmd_situacao has had its null initialiser, which would otherwise wipe a
    // box created earlier.
    Form_Load(&pai);
}

void frmcadbairro::montaAtributos(QGridLayout *grade, int linha)
{
    cmb_situacao = new QComboBox(this);
    cmb_situacao->setObjectName("cmb_situacao");
    cmb_situacao->addItems({"ATIVO", "CANCELADO"});
    cmb_situacao->setCurrentIndex(-1);
    auto *rotulo = new QLabel(QString::fromUtf8("Situação :"), this);
    rotulo->setBuddy(cmb_situacao);
    grade->addWidget(rotulo, linha, 0);
    grade->addWidget(cmb_situacao, linha, 1, Qt::AlignLeft);
}

void frmcadbairro::mostraLinha(const db::Row &r)
{
    // Only "C" shows as cancelled; any other stored value, a blank one included, shows as ATIVO.
    cmb_situacao->setCurrentText(r.text("situacao").trimmed() == "C" ? "CANCELADO" : "ATIVO");
}

bool frmcadbairro::confereEscolhas(bool inserindo)
{
    // A district whose locality is not listed is saved only once one is
    // chosen, so it never names a missing locality.
    if (codigoPai() < 0) {
        caixa::MsgBox(QString::fromUtf8("Para inserir o bairro selecione primeiro a localidade!"), caixa::Informacao,
                      kTituloCadastroBairro);
        Lstlocalidade->setFocus();
        return false;
    }
    // No situation is assumed: the box starts empty and aposGravar empties it again, so it must
    // come from a shown row or from the clerk.
    if (cmb_situacao->currentIndex() < 0) {
        caixa::MsgBox(inserindo ? QString::fromUtf8("Para inserir o bairro, selecione a situação(ATIVO/CANCELADO)!")
                                : QString::fromUtf8("Para alterar o bairro, selecione a situação(ATIVO/CANCELADO)!"),
                      caixa::Informacao, kTituloCadastroBairro);
        cmb_situacao->setFocus();
        return false;
    }
    return true;
}

Valores frmcadbairro::atributos() const
{
    // The first letter is what gets stored: "ATIVO" gives "A" and "CANCELADO" gives "C", the
    // letter mostraLinha tests for. Relies on confereEscolhas, since without a choice the letter
    // would be empty and the locality code negative.
    return {{"cod_localidade", codigoPai()}, {"situacao", cmb_situacao->currentText().left(1)}};
}

QString frmcadbairro::textoAuditoria(qint64 codigo) const
{
    return def_.codigoTexto(codigo) + "-" + cmbBairro->currentText().trimmed();
}

bool frmcadbairro::podeAlterar(qint64 codigo)
{
    // Only a change that leaves the district cancelled needs the lookup; an active one passes
    // without reading the database.
    if (!cmb_situacao->currentText().startsWith('C'))
        return true;
    return VerificaLigacoesBairro(codigo);
}

bool frmcadbairro::VerificaLigacoesBairro(qint64 codigo)
{
    // Looked up by the district's code: a new name given in the same change
    // would find nobody.
    db::Rows ligacoes;
    Protecao p;
    // A failed read counts as a refusal, so a district is not cancelled without knowing its
    // connections.
    if (!p([&] { ligacoes = ligacoesAtivasBairro(conexao(def_), codigo); }))
        return false;
    if (ligacoes.isEmpty())
        return true;
    caixa::MsgBox(QString::fromUtf8("Existem Ligações ATIVAS vinculas a esse bairro, favor CANCELAR as ligações ou "
                                    "ALTERAR o logradouro destes!"),
                  caixa::Critico, kTituloDadosBairro);
    if (caixa::MsgBox(QString::fromUtf8("Deseja salvar uma listagem das ligaçoes vinculada a esse bairro?"),
                      caixa::SimNao, QString::fromUtf8("Controle de Impressão")) != caixa::Yes)
        return false;
    // The same name goes to the writing and to the message, so the file announced is the one
    // written. Saving the list does not lift the refusal: the result is false either way.
    const QString nome = txtBairro->text().trimmed().toUpper();
    const QString pasta = estado().DirExe_Contas;
    QString caminho;
    Protecao g;
    if (g([&] { caminho = gravaVinculados(pasta, kPrefixo, nome, ligacoes); }))
        caixa::MsgBox("O arquivo '" + nomeArquivoVinculados(kPrefixo, nome) + "' foi criado na pasta: " + pasta,
                      caixa::Informacao, kTituloDadosBairro);
    return false;
}

void frmcadbairro::aposGravar() { cmb_situacao->setCurrentIndex(-1); }

void frmcadbairro::imprime()
{
    // Audited before the listing window opens, so the call is made whatever the clerk then does
    // there.
    auditaImpressao(def_, objectName());
    FrmImpBairro::Abre();
}

} // namespace rq::registers
