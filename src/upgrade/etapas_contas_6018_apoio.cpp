// Shared pieces of the step files of the accounts blocks 6.0.18 to 6.0.29.
#include "upgrade/etapas_contas_6018_apoio.h"
#include "upgrade/etapas_contas_603.h"

namespace upgrade::b6018 {

// The labels and error texts hold accented letters, so they are decoded explicitly as UTF-8.
// Without L2 the last text stays a null string.
Passo passo(const char *nome, const QString &versao, const char *rotulo, const char *L, const char *L2)
{
    return {nome, versao, QString::fromUtf8(rotulo), QString::fromUtf8(L), L2 ? QString::fromUtf8(L2) : QString()};
}

Op coluna(const char *tabela, const char *nome, const Preenchimento &p)
{
    const schema::Coluna *c = registrada(tabela).coluna(nome);
    // The lookup runs while the operation is being built, so a name the registry lacks throws
    // before the step's probe is asked, even if the database already has the column.
    if (!c)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não está no esquema do programa.").arg(tabela, nome));
    return adicionaColuna(tabela, *c, p);
}

Op tabela(const char *nome) { return criaTabela(registrada(nome)); }

// Positions {5, 2} give "Sistema = ? AND Item = ? AND SubItem1 = ?", so rows deeper under 5, 2
// match too. An empty list matches any row of the system.
bool temMenu(const char *sistema, const QVector<int> &posicoes)
{
    static const char *const niveis[] = {"Item", "SubItem1", "SubItem2", "SubItem3"};
    QString sql = "SELECT 1 FROM menus WHERE Sistema = ?";
    db::Binds b{QString(sistema)};
    // Levels past the fourth are ignored, so two places that differ only from SubItem4 on count as
    // the same one.
    for (int i = 0; i < posicoes.size() && i < 4; ++i) {
        sql += QString(" AND %1 = ?").arg(niveis[i]);
        b << posicoes[i];
    }
    return cc().scalar(sql, b).isValid();
}

Instrucao menu(Contexto &ctx, const char *sistema, QVector<int> posicoes, const char *nome, const char *form,
               const char *descricao)
{
    // Pads with zeros to the seven levels of a row: {5, 2} becomes {5, 2, 0, 0, 0, 0, 0}.
    posicoes.resize(7);
    const Op op = linhaMenu(sistema, posicoes, nome, form, QString::fromUtf8(descricao));
    // The operation is copied into the lambda but the context is held by reference, so ctx must
    // outlive the run of the instruction.
    return Instrucao{[&ctx, op] { op->executa(ctx); }, {}};
}

namespace {

const schema::Linha &menuDeclarado(const char *sistema, const char *nome)
{
    return linhaDeclarada("menus", {{"Sistema", QString(sistema)}, {"NomeMenu", QString(nome)}});
}

QVariant valorDe(const schema::Linha &l, const QString &coluna)
{
    // The key is searched first, then the values, then the initial values, and the first match
    // wins. A column found in none gives an invalid QVariant, which reads as 0 or as empty text.
    for (const schema::Pares *p : {&l.chave, &l.valores, &l.iniciais})
        for (const auto &v : *p)
            if (v.first.compare(coluna, Qt::CaseInsensitive) == 0)
                return v.second;
    return {};
}

} // namespace

QVector<int> posicoesMenu(const char *sistema, const char *nome)
{
    const schema::Linha &l = menuDeclarado(sistema, nome);
    QVector<int> pos;
    for (const char *n : {"Item", "SubItem1", "SubItem2", "SubItem3", "SubItem4", "SubItem5", "SubItem6"})
        pos << valorDe(l, n).toInt();
    // Only trailing zeros go, and at least one position stays: 3, 1, 0, 2, 0, 0, 0 becomes {3, 1,
    // 0, 2}. The shorter list keeps temMenu from demanding zeros in the deeper levels.
    while (pos.size() > 1 && pos.back() == 0)
        pos.removeLast();
    return pos;
}

Instrucao menu(Contexto &ctx, const char *sistema, const char *nome)
{
    const schema::Linha &l = menuDeclarado(sistema, nome);
    QVector<int> pos = posicoesMenu(sistema, nome);
    pos.resize(7);
    const Op op = linhaMenu(sistema, pos, nome, valorDe(l, "NomeForm").toString(), valorDe(l, "DescricaoMenu").toString());
    return Instrucao{[&ctx, op] { op->executa(ctx); }, {}};
}

void passoOps(const Passo &p, std::function<bool()> sonda, const QVector<Op> &ops, int &flag, int modo, const QString &banco)
{
    // The context is a local that must live until executaPasso returns, since the instructions may
    // refer to it.
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = std::move(sonda);
    for (const Op &op : ops)
        corpo.instrucoes << instrucao(op, ctx);
    executaPasso(p, corpo, flag, modo, banco, cc());
}

void passoTabela(const Passo &p, const char *nome, int &flag, int modo, const QString &banco,
                 const std::function<void(Contexto &)> &depois)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    const QString n = nome;
    corpo.sondaAntes = [n] { return rq::Existe_ObjetoBD_NoLock(n, "U"); };
    const Op op = tabela(nome);
    corpo.instrucoes << Instrucao{[&ctx, op] { op->executa(ctx); }, {}};
    // The extra work sits behind the same probe as the table, so it does not run where the table
    // already exists.
    if (depois)
        corpo.instrucoes << Instrucao{[&ctx, &depois] { depois(ctx); }, {}};
    executaPasso(p, corpo, flag, modo, banco, cc());
}

namespace {

void passoMenuCom(const Passo &p, const char *sistema, const QVector<int> &posicoes, const std::function<Instrucao(Contexto &)> &insere,
                  int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The probe compares places, not names: a row of another name at or below these positions also
    // counts as present.
    corpo.sondaAntes = [sistema, posicoes] { return temMenu(sistema, posicoes); };
    corpo.instrucoes << insere(ctx);
    executaPasso(p, corpo, flag, modo, banco, cc());
}

} // namespace

void passoMenu(const Passo &p, const char *sistema, const QVector<int> &posicoes, const char *nome, const char *form,
               const char *descricao, int &flag, int modo, const QString &banco)
{
    passoMenuCom(p, sistema, posicoes, [&](Contexto &ctx) { return menu(ctx, sistema, posicoes, nome, form, descricao); }, flag, modo,
                 banco);
}

void passoMenu(const Passo &p, const char *sistema, const char *nome, int &flag, int modo, const QString &banco)
{
    passoMenuCom(p, sistema, posicoesMenu(sistema, nome), [&](Contexto &ctx) { return menu(ctx, sistema, nome); }, flag, modo, banco);
}

} // namespace upgrade::b6018
