/*
 * Sets up the generic register window for localities. One shared Definicao names the table, its
 * columns, the audited fields, the parent and the reference that blocks a deletion; JanelaCadastro
 * receives it with the window's messages. The overrides then clear, require and hand over the
 * municipality chosen in the parent list.
 */
#include "registers/frmcadlocalidade.h"

#include "common/caixa.h"

#include <QListWidget>

namespace rq::registers {

const Definicao &frmcadlocalidade::definicaoLocalidade()
{
    // Built on the first call and shared from then on, so the returned reference stays valid.
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "localidade";
        d.colCodigo = "cod_localidade";
        d.colNome = "nome_localidade";
        d.largura = 25;
        d.chaveUnica = true;
        d.auditados = {{"cod_municipio", "cod_municipio"}, {"nome_localidade", "Nome_Localidade"}};
        d.referencias = {{"bairro", "cod_localidade",
                          QString::fromUtf8("Impossível excluir. Existem bairros que utilizam esta localidade...!")}};
        d.pais = {{"cod_municipio", "municipio", "cod_municipio"}};
        d.opInsere = 64;
        d.opAltera = 65;
        d.opExclui = 66;
        d.opImprime = 67;
        return d;
    }();
    return d;
}

frmcadlocalidade::frmcadlocalidade()
    : JanelaCadastro("frmcadlocalidade", QString::fromUtf8(" Cadastro das localidades"), definicaoLocalidade(),
                     {QString::fromUtf8("Nome de localidade inválido."), QString::fromUtf8("Localidade já cadastrada."),
                      caixa::Critico, QString::fromUtf8("Selecione a localidade desejada e clique em 'Excluir'."),
                      caixa::Pergunta, QString::fromUtf8("Localidade não cadastrada.")},
                     "cmblocalidade", "txtlocalidade", "Localidade:")
{
    const ListaPai pai{"Lstmunicipio", QString::fromUtf8("Município:"), "municipio", "cod_municipio",
                       "nome_municipio", 20, "cod_municipio"};
    // Called here because virtual calls made from the base constructor would not reach this
    // class's overrides. pai is local, so its address is good only during the call.
    Form_Load(&pai);
}

void frmcadlocalidade::limpaAtributos(bool) { escolhePai(-1); }

bool frmcadlocalidade::confereEscolhas(bool)
{
    // A locality whose municipality is not listed keeps none chosen: it is
    // not saved until one is, so it never names a missing municipality.
    if (codigoPai() < 0) {
        caixa::MsgBox(QString::fromUtf8("Para inserir a localidade selecione primeiro o município."), caixa::Informacao,
                      QString::fromUtf8("Controle de Cadastro"));
        Lstmunicipio->setFocus();
        return false;
    }
    return true;
}

// Relies on confereEscolhas having turned away a negative code beforehand.
Valores frmcadlocalidade::atributos() const { return {{"cod_municipio", codigoPai()}}; }

} // namespace rq::registers
