// The checks of the request database's upgrade blocks. Names and messages
// as the checks always wrote them, typos included.
#include "upgrade/verificacao.h"

namespace upgrade {

using namespace monta;

namespace {

// Builds the whole list in one expression, one entry per block: the block's number, then its
// checks in the order written. The strings and the name list declared first are the values too
// long to write inside the table or needed twice in it. Nothing here opens a connection or reads
// the database; the function only describes what is to be checked.
QVector<Verificacao> montaRequerim()
{
    // Goes with the limit 19 that block 5003 passes for the LEITURA series 9 to 14 of
    // OS_ADICIONAL04. The number stands both in this text and in that call, so a change to one
    // needs the same change in the other. The accented letter is why the literal goes through
    // fromUtf8.
    const QString leituraX = QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAX' ESTÃO COM QTE DE CARACTERES MENORES QUE 19");
    // The same pairing for the single column LEITURAULTIMA of OS_ADICIONAL01, whose limit in block
    // 5003 is 17.
    const QString leituraUltima = QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAULTIMA' ESTÁ COM QTE DE CARACTERES MENOR QUE 17");
    // Block 2935 applies this one list to both TEMPORARIOREQ and TEMPORARIOREQ2 and joins the two
    // results into a single group, so a name added here is asked of both tables. The MEMO names
    // come before the VALOR names.
    const QStringList memosValores = serie("MEMO", 1, 5, 2) + serie("VALOR", 16, 25);
    // Entries run in ascending block number, from 2910 to 6012, and a new one belongs in its
    // numeric place. Blocks 5001 and 6012 have an empty list: they are present in the table but
    // carry no check. Where a call gives a column two spellings, such as EMAILREQUERENTE and
    // EMAILREQUERNETE in block 5000, the difference is deliberate and must not be evened out. A
    // table may appear under more than one block, as OS_COLETOR_OS does in 4007 and 4009.
    return {
        {2910,
         {comValores("PEDIDO_LIGACAO", {"DESMEMBRAMENTO", "CONDOMINIO"}),
          grupo({valores("ESPELHO_CONTA", "DT_CREDITO"), valores("CAPA_LOTE", "DT_CREDITO")}),
          grupo({tamanhoPrefixo("OS_ADICIONAL01", "LEITURA", 17), tamanhoPrefixo("OS_ADICIONAL04", "LEITURA", 19)})}},
        {2913, {grupo({tamanho("PEDIDO_LIGACAO", "ECONOMIAS", 30), tamanho("OS_ADICIONAL07", "ECONOMIAS", 30)})}},
        {2915, {tabelas({"TEMPREQREMOTO", "CTRL_TEMPREQREMOTO"})}},
        {2925, {comValores("ESPELHO_CONTA", {"GUIACODBARRAS"})}},
        {2931, {comValores("COD_CONTABIL", {"CODCATEG"})}},
        {2935,
         {comValores("REQUERIMENTO_ALTCAD", {"INF_ANTERIOR"}),
          grupo(colunas("TEMPORARIOREQ", memosValores).testes + colunas("TEMPORARIOREQ2", memosValores).testes)}},
        {2940, {comValores("TIPO_REQUERIMENTO", {"GRUPOREQ"})}},
        {3400, {comValores("PEDIDO_LIGACAO", {"CADSETOR", "CADQUADRA", "CADSUBQUADRA", "CADLOTE", "CADSUBLOTE"})}},
        {3500, {tabelas({"DETALHAMENTOREQ_GUIAS"})}},
        {3503, {tabelas({"TEMPORARIOREQ3"})}},
        {4000,
         {tabelas({"TIPO_REQUERIMENTO_MATERIAL_OS", "REQUERIMENTO_OS"}),
          comValores("REQUERIMENTO", {"NUM_REQUERIMENTO_ORIG", "DATA_REF_REQUERIMENTO_ORIG", "OBSERVACAOCONTA",
                                      "TELEFONE_CELULAR", "TELEFONE_COMERCIAL", "DOC_RG_PROP", "DOC_CIC_PROP", "DOC_CNPJ_PROP",
                                      "TELEFONE_PROP", "TELEFONE_CELULAR_PROP", "TELEFONE_COMERCIAL_PROP", "EMAIL", "EMAIL_PROP"}),
          grupo({tamanho("TIPO_REQUERIMENTO", "ALTCAD_PERMISSAO", 100)}),
          tabelas({"EQUIPE_MEMBRO", "EQUIPE", "OS_EQUIPE", "VEICULO", "IMPEDIMENTO"}),
          grupo({valores("OS", "COD_VEICULO"), valores("OS", "VEICULOKM"), valores("OS", "LACREHD", "LACREDHD"),
                 valores("OS", "SEQARQPALM"), valores("OS", "POREQUIPEMEMBRO")})}},
        {4001,
         {comValores("OS", {"HORA_INICIO", "HORA_TERMINO", "TIPO_REQUERIMENTO", "TIPO_CORTE"}),
          tabelas({"GRUPOIMPRESSAO_OS", "NUMOS_CONVERSAO"}),
          grupo({valores("ORCAMENTO", "VALOR_PRIMEIRAPARC"), valores("OS_CADVISTORIA", "GRUPO")})}},
        {4007, {tabelas({"OS_COLETOR", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL"}), comValores("OS", {"NUMARQ", "DATAPROCARQ"})}},
        {4009, {tabelas({"OS_COLETOR_OS"}), comValores("TIPO_REQUERIMENTO", {"VALIDACAMPOS_COLETOR"})}},
        {4010, {tabelas({"TEMPORARIOREQ4", "TEMPORARIOREQ5"})}},
        {4011, {grupo({valores("ORCAMENTO", "NUM_OS"), valores("ORCAMENTO", "ANO_OS", "NO_OS")})}},
        {4200,
         {tabelas({"OS_SUPERVISAO", "OS_RELACIONAMENTO"}),
          grupo({valores("EQUIPE_MEMBRO", "SUPERVISOR_OS"), valores("TIPO_REQUERIMENTO", "COD_SUPERVISOR_OS"),
                 valores("TIPO_REQUERIMENTO", "SUPERVISIONAR"), valores("OS", "SUPERVISAO"),
                 valores("OS", "LEITURA_HIDROMETRO_ANTIGO"), valores("OS", "AGUARDANDO_ATUALIZACAO")})}},
        {4201, {comValores("IMPEDIMENTO", {"TIPO"}), tabelas({"OS_IMPEDIMENTO"})}},
        {5000,
         {tabelas({"TIPO_REQUERIMENTOSMSEMAIL"}),
          grupo({valores("REQUERIMENTO", "EMAILREQUERENTE", "EMAILREQUERNETE"), valores("REQUERIMENTO", "TELEFONE_CELULAR_REQUERENTE"),
                 valores("REQUERIMENTO", "EXECUTAR_ORDENADO"), valores("REQUERIMENTO", "ORCAMENTO_AGRUPADO")})}},
        {5001, {}},
        {5002, {tabelas({"PEDIDO_LIGACAODADOSADIC06B"})}},
        {5003,
         {grupo({comprimento("OS_ADICIONAL04", serie("LEITURA", 9, 14), 19, leituraX)}),
          tabelas({"OS_ORDEMEXEC"}),
          grupo({comprimento("OS_ADICIONAL01", {"LEITURAULTIMA"}, 17, leituraUltima)}),
          grupo({valores("TIPO_REQUERIMENTO", "VERIFICAREQLOGRAD", "VERIFICAREGLOGRAD",
                         QString::fromUtf8("VERIFICAREGLOGRAD NÃO EXISTE NA TABELA"))}),
          comValores("PEDIDO_LIGACAO", {"HIDROMETRO", "DIAMETRO_HIDR"})}},
        {5004,
         {grupo({valores("REQUERIMENTO", "DATA_AGENDAMENTOOS", "DATA_AGENDAMENTOS")}),
          comValores("TIPO_REQUERIMENTO", {"OBSCANHOTOREQ"})}},
        {5005, {tabelas({"GRUPOIMPRESSAOFILTRO_OSTIPO"})}},
        {5006, {tabelas({"OS_TIPO_CORTE"})}},
        {6000,
         {grupo({valores("TIPO_REQUERIMENTO", "ORIGEM_OS_SUB"), valores("GRUPOIMPRESSAO_OS", "TIPO")}),
          tabelas({"MANOBRA", "MANOBRA_BAIRRO", "MANOBRA_LOGRADOURO", "MANOBRA_ROTEIRO"}),
          grupo({gatilho("TGR_SEQCONTA_ESPELHO_CONTA_REQ")})}},
        {6012, {}},
    };
}

} // namespace

// The only way to the table from outside, since its builder sits in the unnamed namespace.
const QVector<Verificacao> &verificacoesRequerim()
{
    // Built on the first call and kept for the rest of the run; C++ guarantees that concurrent
    // first calls still build it once. Being const, it gives each later caller the same entries.
    static const QVector<Verificacao> v = montaRequerim();
    // The reference stays valid after the return because the vector is static, so a caller may
    // keep it without copying.
    return v;
}

} // namespace upgrade
