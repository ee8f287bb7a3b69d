// Block 6.0.27 of the accounts database: the meter's model, installation and
// situation registers with the meter's codes of them, the meter history, their
// menu rows, and the court-case number of the active debts.
#include "upgrade/etapas_contas_6018_apoio.h"

namespace upgrade {

using namespace b6018;

namespace {

const QString kV = "6.0.27 ";

struct Grupo {
    const char *tabela, *rotulo, *codigo; // codigo: the meter's column (none for the history)
    const char *nomeMenu;                 // its declared menu row
};

const Grupo kGrupos[] = {
    {"tbModeloHD", " - Criando tabela tbModeloHD", "Cod_ModeloHD", "mnuModeloHD"},
    {"tbTipoInstalacaoHD", " - Criando tabela tbTipoInstalacaoHD", "Cod_TipoInstalacaoHD", "mnuTpInstalacaoHD"},
    {"tbSituacaoHD", " - Criando tabela tbSituacaoHD", "Cod_SituacaoHD", "mnuSituacaoHD"},
    {"tbHistoricoHD", " - Criando tabela tbHistoricoHD", nullptr, "mnuRelatHD"},
};

const char *const kL = "Erro na criação da tabela tbModeloHD. (Versão 6.0.27). ";
const char *const kL2 = "Erro na criação da tabela tbModeloHD (Versão 6.0.27). ";

void registros(int &flag, int modo, const QString &banco)
{
    for (const Grupo &g : kGrupos) {
        Contexto ctx = contexto(banco);
        // The register with the meter's code of it; a meter column already
        // there is left as it is.
        Corpo tabelaGrupo;
        const QString t = g.tabela;
        tabelaGrupo.sondaAntes = [t] { return rq::Existe_ObjetoBD_NoLock(t, "U"); };
        tabelaGrupo.instrucoes << instrucao(tabela(g.tabela), ctx);
        if (g.codigo) {
            const Op op = coluna("HIDROMETRO", g.codigo);
            const QString c = g.codigo;
            tabelaGrupo.instrucoes << Instrucao{[&ctx, op] { op->executa(ctx); },
                                                [c] { return rq::Existe_CampoCC("hidrometro", c, "U"); }};
        }
        executaPasso(passo("cc6027_CriaTabelas_tbModeloHD", kV, g.rotulo, kL, kL2), tabelaGrupo, flag, modo, banco, cc());
        if (flag != 0)
            return;
        Corpo menuGrupo;
        const QVector<int> posicoes = posicoesMenu("Contas", g.nomeMenu);
        menuGrupo.sondaAntes = [posicoes] { return temMenu("Contas", posicoes); };
        menuGrupo.instrucoes << menu(ctx, "Contas", g.nomeMenu);
        executaPasso(passo("cc6027_CriaTabelas_tbModeloHD", {}, "", kL, kL2), menuGrupo, flag, modo, banco, cc());
        if (flag != 0)
            return;
    }
}

} // namespace

void etapasContas6027(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6027_CriaTabelas_tbModeloHD", registros);
    etapa(r, "cc6027_CriaCampo_DA_DividaAtiva_Num_Processo", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6027_CriaCampo_DA_DividaAtiva_Num_Processo", kV, " - Criando campo na tab. DA_DividaAtiva",
                       "Erro na criação de campo da tab. DA_DividaAtiva (Versão 6.0.27). "),
                 [] { return rq::Existe_CampoCC("DA_DIVIDAATIVA", "Num_Processo", "U"); },
                 {coluna("DA_DIVIDAATIVA", "Num_Processo")}, f, m, b);
    });
}

} // namespace upgrade
