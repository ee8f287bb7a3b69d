// Block 6.0.29 of the accounts database: the e-mail bill flag of the
// customers, the service-discount tables and the collection accounts' fine
// and interest switches.
#include "upgrade/etapas_contas_6018_apoio.h"

namespace upgrade {

using namespace b6018;

namespace {

const QString kV = "6.0.29 ";

void emailConta(int &flag, int modo, const QString &banco)
{
    // Customers with the bill delivered by e-mail (option 3) and an address;
    // an address of blanks is none.
    passoTabela(passo("cc6029_CriaTabela_DadosAdicionaisUsuario18", kV, " - Criando tabela DadosAdicionaisUsuario18",
                      "Erro ao criar tabela [DadosAdicionaisUsuario18]. BD Contas (Versão 6.0.29). "),
                "DadosAdicionaisUsuario18", flag, modo, banco, [](Contexto &) {
                    cc().exec("INSERT INTO DadosAdicionaisUsuario18 (cod_ligacao, EnviaEmail) SELECT cod_ligacao, '1' FROM usuario "
                              "WHERE tipoEntregaConta = 3 AND TRIM(COALESCE(email, '')) <> ''");
                });
}

void descontos(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro ao criar tabela [DescontoServico e/ou DescontoServico_conta]. BD Contas (Versão 6.0.29). ";
    passoTabela(passo("cc6029_CriaTabelas_DescontoServico", kV, " - Criando tabela DescontoServico", L), "DescontoServico", flag,
                modo, banco);
    if (flag == 0)
        passoTabela(passo("cc6029_CriaTabelas_DescontoServico", kV, " - Criando tabela DescontoServico_conta", L),
                    "DescontoServico_conta", flag, modo, banco);
}

} // namespace

void etapasContas6029(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6029_CriaTabela_DadosAdicionaisUsuario18", emailConta);
    etapa(r, "cc6029_CriaTabelas_DescontoServico", descontos);
    // Blocks 6.0.30 and 6.0.31 call it again: the fine switch marks it done.
    etapa(r, "cc6029_CriaCampos_CEDENTE", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6029_CriaCampos_CEDENTE", kV, " - Criando campo na tab. CEDENTE",
                       "Erro na criação de campo da tab. CEDENTE (Versão 6.0.29). "),
                 [] { return rq::Existe_CampoCC("Cedente", "CobrMulta", "U"); },
                 {coluna("CEDENTE", "CobrMulta"), coluna("CEDENTE", "CobrJuros")}, f, m, b);
    });
}

} // namespace upgrade
