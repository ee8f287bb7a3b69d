// Block 6.0.16: the agreement's type, the grouped-bill tables, the former
// instalment plan, the services' reducer flag, the interest per instalment,
// three report menus, the settings moved for listed installations, whole
// material codes and the duplicate-value flag of the additional fields.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "upgrade/menus_declarados.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

namespace upgrade {

using namespace b6013;

namespace {

const QString kV = "6.0.16 ";

// The closure copies the two pointers, not the text behind them, so the names passed must outlive
// it. The callers in this block pass string literals, which do.
std::function<bool()> temCampo(const char *tabela, const char *coluna)
{
    return [=] { return rq::Existe_CampoCC(tabela, coluna, "U"); };
}

// The name is compared exactly, case included, against the indexes registered for the table. A
// name without a match throws instead of leaving the index out unnoticed.
Op indiceRegistrado(const QString &tabela, const QString &nome)
{
    const schema::Tabela &t = registrada(tabela);
    for (const schema::Indice &i : t.indices)
        if (i.nome == nome)
            return criaIndice(t.nome, i);
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O índice %1 de %2 não está no esquema do programa.").arg(nome, tabela));
}

// ------------------------------------------------- former instalment plan

QVector<Op> opsParcelamento()
{
    // The column goes in ahead of the index named after it. Both the step below and
    // blocoContas6016 take this list, so a change here reaches the two of them.
    return {coluna("Parcelamento", "Cod_Parcelamento_ant", soPrincipal()), indiceRegistrado("Parcelamento", "Idx_Cod_Parcelamento_ant")};
}

// A copy's old plans, and any plan left NULL, read 0 afterwards.
void parcelamentoAnterior(int &flag, int modo, const QString &banco)
{
    // Only the creation depends on the column being absent; the update further down also runs for
    // a database that already had it. A failed creation returns early, because that update names
    // the column.
    if (!rq::Existe_CampoCC("Parcelamento", "Cod_Parcelamento_ant", "U")) {
        roda(passo("cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", kV, " - Criando campos na tab. Parcelamento",
                   "Erro na criação de campos na tab. Parcelamento (Versão 6.0.16). "),
             {}, opsParcelamento(), flag, modo, banco);
        if (flag != 0)
            return;
    }
    // This second step has no version or label of its own. Its WHERE picks only NULL rows, so
    // running it again changes nothing and plans that already hold a number keep it.
    rodaObra(passo("cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", {}, "",
                   "Erro na criação de campos na tab. Parcelamento (Versão 6.0.16). "),
             {}, {[] { cc().exec("UPDATE Parcelamento SET Cod_Parcelamento_ant = 0 WHERE Cod_Parcelamento_ant IS NULL"); }}, flag, modo,
             banco);
}

// -------------------------------------------------------- grouped bills

const char *const kAgrupadas[] = {"ContaAgrupada", "ContaAgrupada_Guias", "ContaAgrupada_GuiasTemp"};

// An older pair of slip tables without the main-slip flag gets it, 0 in every row.
void contaAgrupada(int &flag, int modo, const QString &banco)
{
    const Passo p = passo("cc6016_CriaTabelas_ContaAgrupada", kV, " - cria tabela CONTAAGRUPADA",
                          "Erro ao criar tabela CONTAAGRUPADA (Versão 6.0.16). ");
    QVector<Op> tabelas;
    for (const char *t : kAgrupadas)
        tabelas << criaTabela(registrada(t));
    // ContaAgrupada alone is probed and stands for all three tables.
    roda(p, [] { return rq::Existe_ObjetoBD_NoLock("ContaAgrupada", "U"); }, tabelas, flag, modo, banco);
    if (flag != 0)
        return;
    // Added as the older installations added it: nullable; our own last
    // block makes it NOT NULL where no row holds NULL.
    QVector<Op> principal;
    // Tables just created from the registered definition already carry GuiaPrincipal, so this part
    // matters for tables that existed before. The probe looks at ContaAgrupada_Guias only and
    // answers for ContaAgrupada_GuiasTemp too.
    for (const char *t : {"ContaAgrupada_Guias", "ContaAgrupada_GuiasTemp"}) {
        // A local copy is loosened to nullable; the registered column stays NOT NULL for the code
        // that creates the tables whole.
        schema::Coluna c = colunaRegistrada(t, "GuiaPrincipal");
        c.notNull = false;
        principal << adicionaColuna(registrada(t).nome, c, Preenchimento::atualiza("0"));
    }
    roda(p, temCampo("ContaAgrupada_Guias", "GuiaPrincipal"), principal, flag, modo, banco);
}

// ---------------------------------------------------------------- menus

void menus(int &flag, int modo, const QString &banco)
{
    const struct {
        const char *rotulo, *nome;
    } linhas[] = {{" - ajusta menu Relatorio Gerenciais - Consumo por troca de HD ", "Mnu_relConsumoTrocaHD"},
                  {" - ajusta menu Relatorio Gerenciais - Estudo de Consumo ", "MnuEstudoConsumo"},
                  {" - ajusta menu Relatorio Gerenciais - Estudo de Leituras", "MnuEstudoLeituras"}};
    for (const auto &l : linhas) {
        // The first two declared positions are the Item and SubItem1 the probe searches for, so a
        // declaration needs at least two. Each menu is a step of its own, and a failure in one
        // leaves the following ones untried.
        const QVector<int> p = declaracaoMenu("Contas", l.nome).posicoes;
        roda(passo("cc6016_AjustaMenus", kV, l.rotulo, "Erro no ajustar menus (Versão 6.0.16). "),
             [p] { return cc().scalar("SELECT 1 FROM menus WHERE Sistema = 'Contas' AND Item = ? AND SubItem1 = ?", {p[0], p[1]}).isValid(); },
             {linhaMenuDeclarada("Contas", l.nome)}, flag, modo, banco);
        if (flag != 0)
            return;
    }
}

// ------------------------------------------------------------- settings

// Settings 223 to 225 kept in 233 to 235 and cleared, once, where the city
// of the parameter row is one of the installations of setting INSTALACAO
// 223 (names separated by ";"); every other installation only marks it.
void controleTelas(int &flag, int modo, const QString &banco)
{
    // Any non-blank mark ends the step here. Without it a second run would copy the already
    // cleared 223 to 225 over the values kept in 233 to 235.
    if (!le("CONTROLE_INDEX", 17).trimmed().isEmpty())
        return;
    // The row with the lowest cod_controle decides the city. With no row at all the step returns
    // without writing the mark, so a later run looks again.
    const db::Rows r = cc().query("SELECT Cidade FROM Controle ORDER BY cod_controle");
    if (r.isEmpty())
        return;
    const QString cidade = r.front().textAt(0).trimmed().toUpper();
    bool listada = false;
    // Both sides are trimmed and put in upper case. With "Alfa; beta" in the setting and "Beta" as
    // the city, the second part becomes "BETA" and matches. An empty city matches nothing, even
    // where the list has a part made of blanks.
    for (const QString &nome : le("INSTALACAO", 223).split(';', Qt::SkipEmptyParts))
        listada = listada || (!cidade.isEmpty() && nome.trimmed().toUpper() == cidade);
    QVector<std::function<void()>> obras;
    if (listada)
        obras << [] {
            // The copies must come before the clearing: 223 goes to 233, 224 to 234 and 225 to
            // 235. Reversed, 233 would receive the "N" written below.
            for (int i : {223, 224, 225})
                grava("CONTROLE", i + 10, le("CONTROLE", i));
            grava("CONTROLE", 223, "N");
            grava("CONTROLE", 224, "");
            grava("CONTROLE", 225, "");
        };
    obras << [] { grava("CONTROLE_INDEX", 17, "S"); };
    // An installation that is not listed passes an empty version and label, since all it does is
    // write the mark.
    rodaObra(passo("cc6016_AjustaControleTelas", listada ? kV : QString(), listada ? " - ajustando controle de telas" : "",
                   "Erro ao ajustar controle de telas (Versão 6.0.16). "),
             {}, obras, flag, modo, banco);
}

// ---------------------------------------------------- material codes

// The former types are not known: text of ten places.
QVector<Op> opsMaterial()
{
    return {retipa("MATERIALREDERAMAL", "codigo", schema::VarChar(10), true, true),
            retipa("DADOSADICIONAISUSUARIO02", "LOC_REDE_AGUA", schema::VarChar(10), false, true),
            retipa("DADOSADICIONAISUSUARIO02", "LOC_REDE_ESGO", schema::VarChar(10), false, true)};
}

void material(int &flag, int modo, const QString &banco)
{
    roda(passo("cc6016_AlteraCampos_MATERIALREDERAMAL", kV,
               " - Alterando campos na tab. MaterialRedeRamal DADOSADICIONAISUSUARIO02",
               "Erro na alteração de campos na tab. MaterialRedeRamal (Versão 6.0.16). "),
         [] {
             // The absence of the column is tested first, as there is then no type to read. Only
             // MATERIALREDERAMAL.codigo is looked at, and its being Int also answers for the two
             // DADOSADICIONAISUSUARIO02 columns.
             const auto a = colunaAtual(cc(), "MATERIALREDERAMAL", "codigo");
             return !a || a->coluna.tipo.kind == schema::Kind::Int;
         },
         opsMaterial(), flag, modo, banco);
}

// Registers a step that adds one column where it is missing. The lambda runs after this function
// has returned, so it captures by value: the fill, often a temporary of the caller, is copied,
// while the texts are kept as pointers and must be literals.
void coluna1(QHash<QString, Etapa> &r, const char *nome, const char *rotulo, const char *L, const char *tabela, const char *col,
             const Preenchimento &p)
{
    r.insert(nome, [=](int &f, int m, const QString &b) {
        roda(passo(nome, kV, rotulo, L), temCampo(tabela, col), {coluna(tabela, col, p)}, f, m, b);
    });
}

} // namespace

// Nothing runs here; each step is only stored under its name. That key repeats the name the step
// passes to passo, so the two must be changed together, and inserting the same key twice would
// keep just the last function.
void etapas6016(QHash<QString, Etapa> &r)
{
    coluna1(r, "cc6016_CriaCampo_Convenio_Tipo", " - Criando campo Tipo na tab. Convênio",
            "Erro na criação de campos na tab. Convênio (Versão 6.0.16). ", "convenio", "Tipo", Preenchimento::padrao());
    r.insert("cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", parcelamentoAnterior);
    r.insert("cc6016_CriaTabelas_ContaAgrupada", contaAgrupada);
    coluna1(r, "cc6016_CriaCampo_Servico_ExibirRedutor", " - Criando campos na tab. Serviço",
            "Erro na criação de campos na tab. Serviço (Versão 6.0.16). ", "Servico", "ExibirRedutor", Preenchimento::padrao());
    coluna1(r, "cc6016_CriaCampo_controleparc_PercJurosParcela", " - Criando campo na tab. ControleParc",
            "Erro na criação de campos na tab. Controleparc (Versão 6.0.16). ", "ControleParc", "PercJurosParcela",
            Preenchimento::padrao());
    r.insert("cc6016_AjustaMenus", menus);
    r.insert("cc6016_AjustaControleTelas", controleTelas);
    r.insert("cc6016_AlteraCampos_MATERIALREDERAMAL", material);
    coluna1(r, "cc6016_CriaCampo_DadosAdicionaisUsuarioLayout_AceitaVlrDupl", " - Cria campo na tabela DadosAdicionaisLayout",
            "Erro na criação do campo AceitaVlrDupl na tabela DadosAdicionaisUsuarioLayout. BD Contas (Versão 6.0.16). ",
            "DadosAdicionaisUsuarioLayout", "AceitaVlrDupl", Preenchimento::padrao());
}

// Gathers the schema changes of the block from the same builders the steps use. The menu rows, the
// moved settings and the UPDATE of old plans are not in it.
Bloco blocoContas6016()
{
    Bloco b{"6.0.16", {}};
    b.ops << coluna("convenio", "Tipo", Preenchimento::padrao()) << opsParcelamento();
    // GuiaPrincipal needs no operation of its own here, because the registered slip tables already
    // include it.
    for (const char *t : kAgrupadas)
        b.ops << criaTabela(registrada(t));
    b.ops << coluna("Servico", "ExibirRedutor", Preenchimento::padrao())
          << coluna("ControleParc", "PercJurosParcela", Preenchimento::padrao()) << opsMaterial()
          << coluna("DadosAdicionaisUsuarioLayout", "AceitaVlrDupl", Preenchimento::padrao());
    return b;
}

} // namespace upgrade
