// The accounts blocks 6.0.18 to 6.0.29 as schema operations. Work that
// depends on a setting counts where a database going up the chain does it
// (the settlement-programme tables in 6.0.18's after-commit step, which a
// database below 6.0.18 never skips). The rows they write are the declared
// ones; the debt-data trigger stays out: a fresh installation holds it only
// once it is switched on.
#include "upgrade/etapas_contas_60.h"
#include "schema/layout_recad.h"
#include "upgrade/etapas_contas_6018_apoio.h"
#include "upgrade/etapas_contas_603.h"

namespace upgrade {

using namespace b6018;

namespace {

QVector<Op> tabelas(const QStringList &nomes)
{
    QVector<Op> o;
    for (const QString &n : nomes)
        o << tabela(n.toUtf8().constData());
    return o;
}

Op menus(const QStringList &nomes)
{
    QVector<schema::Linha> l;
    for (const QString &n : nomes)
        l << linhaDeclarada("menus", {{"Sistema", QString("Contas")}, {"NomeMenu", n}});
    return semeiaDeclaradas(l);
}

} // namespace

Bloco blocoContas6018()
{
    Bloco b{"6.0.18", {}};
    // The machine's bank and branch come with 6.0.31.
    b.ops << tabela("cielo") << criaTabela(tabelaInicial("maquinaCartao", {"banco", "agencia"}))
          << menus({"MnuCieloBloco"})
          << coluna("DA_CONTROLE", "AnoPrescreve_Tributario", Preenchimento::atualiza("AnoPrescreve"))
          << coluna("Tipo_cobranca", "ObsConta_Esgoto", Preenchimento::atualiza("?", {QString("")}))
          << coluna("LEITURA_IMP", "email_prop", Preenchimento::atualiza("NULL"))
          << coluna("Faturamento", "compl_conta_esgoto", Preenchimento::padraoSoPrincipal())
          << coluna("DA_CERTIDAO_PROTESTO", "loteArqDia") << coluna("DA_CERTIDAO_PROTESTO", "NossoNumero")
          << tabelas({"DA_CONTROLEREFIS", "DA_CONTROLEREFIS_FaixaParcela", "DA_CONTROLEREFIS_LimiteParcela"});
    return b;
}

// Data only: the unregistered meters; 6.0.20 makes a folder.
Bloco blocoContas6019() { return {"6.0.19", {}}; }

Bloco blocoContas6021()
{
    Bloco b{"6.0.21", {}};
    b.ops << tabelas({"ULTNUM_PROTOCOLO", "tbProtocoloAtendimento", "DadosAdicionaisUsuario17"})
          << coluna("RECAD_DADOS", "possui_caixaEsgCalcada", Preenchimento::padraoSoPrincipal())
          << coluna("DADOSADICIONAISUSUARIO", "possui_caixaEsgCalcada")
          << coluna("ControleParc", "ValorEntrada", Preenchimento::padraoSoPrincipal())
          << coluna("ControleParc", "DescontoTotal", Preenchimento::padraoSoPrincipal()) << coluna("ROTA_LEITURA", "Cod_municipio")
          << tabela("Leituristas_Municipio") << coluna("Reservatorio", "Cod_municipio") << tabela("Municipio_operador")
          << semeia({Semente{"ULTNUM_PROTOCOLO", {{"Indice", 1}}, {{"Num_protocolo", 0}}}})
          << menus({"mnuRelProtocolo", "mnuEstudoArrecadacao", "mnucadMunicipioOperador"})
          << semeiaDeclaradas({linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")},
                                                                {"tela", QString("CONTROLE_INDEX")},
                                                                {"Indice", 21}})});
    return b;
}

Bloco blocoContas6025() { return {"6.0.25", {coluna("DA_Negociacao", "Cod_Refis")}}; }

Bloco blocoContas6027()
{
    Bloco b{"6.0.27", {}};
    b.ops << tabela("tbModeloHD") << coluna("HIDROMETRO", "Cod_ModeloHD") << tabela("tbTipoInstalacaoHD")
          << coluna("HIDROMETRO", "Cod_TipoInstalacaoHD") << tabela("tbSituacaoHD") << coluna("HIDROMETRO", "Cod_SituacaoHD")
          << tabela("tbHistoricoHD") << menus({"mnuModeloHD", "mnuTpInstalacaoHD", "mnuSituacaoHD", "mnuRelatHD"})
          << coluna("DA_DIVIDAATIVA", "Num_Processo");
    return b;
}

// The address names keep the length the database had until 6.0.28 makes it
// the program's: no former length to undo to.
Bloco blocoContas6028()
{
    Bloco b{"6.0.28", {}};
    // The two survey fields come where the field re-registration is in use,
    // as in a fresh installation.
    b.ops << tabelas({"MUNICIPIO_CONTABIL", "Servico_Contab_Categ"});
    for (const char *t : {"DADOSADICIONAISUSUARIO", "RECAD_DADOS"})
        b.ops << coluna(t, "ligacao_clandestina") << coluna(t, "tipo_morador_outros");
    b.ops << semeiaDeclaradas(schema::linhasLayoutRecadPosteriores());
    return b;
}

Bloco blocoContas6029()
{
    Bloco b{"6.0.29", {}};
    b.ops << tabelas({"DadosAdicionaisUsuario18", "DescontoServico", "DescontoServico_conta"}) << coluna("CEDENTE", "CobrMulta")
          << coluna("CEDENTE", "CobrJuros");
    return b;
}

} // namespace upgrade
