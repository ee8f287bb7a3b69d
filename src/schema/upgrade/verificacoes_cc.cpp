// The checks of the accounts database's upgrade blocks. Names and messages
// as the checks always wrote them, typos included.
#include "schema/upgrade/verificacao.h"

namespace upgrade {

using namespace monta;

namespace {

// 2.9.10 to 2.9.17.
QVector<Verificacao> contas2910()
{
    // Shared by the two temporary tables checked in block 2916, so both are tested for the same
    // pair of columns.
    const QStringList mensagemDesconto{"MENSAGEMDESCONTO_01", "MENSAGEMDESCONTO_02"};
    // Each entry pairs a block number, 2910 for 2.9.10, with the list of its checks; grupo joins
    // several checks into one element of that list. There is no entry for 2912, so a position does
    // not follow from the number: 2913 sits at index 2.
    return {
        {2910,
         {tabelas({"CEDENTE"}), tabelas({"DADOSADICIONAISUSUARIO09"}),
          grupo({valores("ESPELHO_CONTA", "DT_CREDITO"), valores("CAPA_LOTE", "DT_CREDITO"), valores("CONTAARRASTE", "DT_CREDITO"),
                 valores("BAIXACONTA_PROBL", "DT_CREDITO"), valores("DA_ESPELHO_CONTA", "DT_CREDITO")}),
          grupo({tamanhoPrefixo("USUARIO", "LEITURA", 19)}),
          comValores("BANCO", {"MASCARACODLIGDCO", "PREENCHEZEROSCONTACORRENTE"}), tabelas({"TIPOHIDROMETRO"}),
          comValores("ESPELHO_CONTA", {"CONTAANTECIPADA"}), comValores("CONTROLEIMPRESSAO", {"CABEC_TIPO"})}},
        {2911, {comValores("NUMGUIA_CONVERSAO", {"TIPO", "INDICE"})}},
        {2913, {tabelas({"TEMPADVANCED"})}},
        {2914,
         {grupo({valores("DA_LIVRO", "LIVROANO"), valores("DA_DIVIDAATIVA", "INSCRICAO_LIVROANO")}), tabelas({"CONTROLEPARC"}),
          grupo({tamanho("NUMGUIA_CONVERSAO", "NUM_GUIAANTIGO", 30)})}},
        {2915, {comValores("TIPO_COBRANCA", {"TIPODESCONTO"}), tabelas({"DADOSADICIONAISUSUARIO10"})}},
        {2916,
         {tabelas({"CONTAS_BANCOPROBLDCO"}), comValores("SERVICO_AUX", {"SERVICOAGREGADOCONTA"}),
          colunas("TEMPORARIO_CONTA", mensagemDesconto), colunas("TEMPORARIO_REAVISO", mensagemDesconto),
          comValores("DA_DIVIDAATIVA", {"NUM_NEGOCIACAO"}), tabelas({"LAYOUTCOLETORPERSONALIZADO"}), tabelas({"RESTITUICAO"})}},
        {2917,
         {tabelas({"SERVICO_CONTAB"}), comValores("ESPELHO_CONTA", {"TERMOQUITACAO"}), tabelas({"ESPELHO_CONTATQ"}),
          tabelas({"BANCO_REPASSE"})}},
    };
}

QVector<Verificacao> montaContas()
{
    // The place to join further ranges of blocks; the public function below sees just what is
    // returned here.
    return contas2910();
}

} // namespace

const QVector<Verificacao> &verificacoesContas()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // C++ runs this initialisation once even when several threads arrive together.
    static const QVector<Verificacao> v = montaContas();
    return v;
}

} // namespace upgrade
