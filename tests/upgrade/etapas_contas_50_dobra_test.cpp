// Each accounts block of 5.0.00 to 5.0.06, run as the chain runs it on a
// database at the fold of the version before, leaves the fold of its own.
#include "blocos_contas_apoio.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_50_dobra.h"

using namespace upgrade;

namespace {

// Steps of 5.0.06 still to be built stand as their operations until they
// are (the data-only ones as nothing).
const QVector<QPair<QString, QStringList>> kPorConstruir{
    {"cc5006_CriaTabelas_CadSecretarias", {"CadSecretarias", "Usuario_secretarias"}},
    {"cc5006_CriaCampos_Leituras", {"Consumo_faturado", "Consumo_medido"}},
    {"cc5006_AtualizaTabela_Leituras", {}},
    {"cc5006_CriaTabelas_BackupVandrel", {"VAND_"}},
    {"cc5006_AjustaSituacaoFatAntecipado", {}},
    {"cc5006_AlteraCampo_Cod_apresentante", {"Cod_apresentante"}}};

class Blocos50 : public rqtest::BlocoContas {
protected:
    // The standard row of the version (a database below it), its steps in
    // the chain's order, then those after its commit.
    QVector<Item> itens(const QString &versao)
    {
        for (const LinhaCadeia &l : cadeiaContas())
            if (l.versao == versao && l.teste == TesteVersao::Abaixo)
                return l.passos + l.aposCommit;
        ADD_FAILURE() << "no row " << versao.toStdString();
        return {};
    }
    int rodaEtapa(const QString &nome)
    {
        if (const Etapa *e = procuraEtapa(nome)) {
            int flag = 0;
            db::Transaction bloco(contas());
            (*e)(flag, 0, "CONTAS");
            if (flag == 0)
                bloco.commit();
            return flag;
        }
        for (const auto &[passo, marcas] : kPorConstruir)
            if (passo == nome && !marcas.isEmpty()) {
                Contexto ctx{contas(), nullptr, "CONTAS", true};
                for (const Op &op : blocoContas5006().ops)
                    for (const QString &m : marcas)
                        if (op->descricao().contains(m, Qt::CaseInsensitive)) {
                            op->aplica(ctx);
                            break;
                        }
                return 0;
            } else if (passo == nome) {
                return 0;
            }
        ADD_FAILURE() << "no step " << nome.toStdString();
        return -1;
    }
};

} // namespace

// From the fold before 5.0.00 each block in turn, as a database below its
// version runs it: the database equals the block's fold after each.
TEST_F(Blocos50, EachBlockTakesTheFoldBeforeItToItsOwnFold)
{
    volta("4.2.02");
    EXPECT_EQ(difere("4.2.02"), "");
    // An installation outside the list of those without the paid-guide index.
    insere("Controle", {{"cod_controle", 1}, {"Cidade", "ITAPEVA"}, {"Data_ult_fech", "202312"}});
    for (const char *versao : {"5.0.00", "5.0.01", "5.0.02", "5.0.03", "5.0.04", "5.0.05", "5.0.06"}) {
        SCOPED_TRACE(versao);
        for (const Item &i : itens(versao)) {
            if (i.nome.isEmpty() || i.nome.startsWith('@') || (i.quando && !i.quando()))
                continue;
            ASSERT_EQ(rodaEtapa(i.nome), 0) << i.nome.toStdString() << "\n" << roteiro.textos().join("\n").toStdString();
        }
        EXPECT_EQ(difere(versao), "");
    }
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}
