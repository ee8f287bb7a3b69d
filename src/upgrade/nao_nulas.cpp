#include "upgrade/nao_nulas.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"
#include "upgrade/validacao.h"

namespace upgrade {

bool aindaAnulavel(db::Connection &c, const QString &tabela, const QString &coluna)
{
    const auto a = colunaAtual(c, tabela, coluna);
    return a && !a->coluna.notNull && a->coluna.tipo.kind != schema::Kind::Identity;
}

void tornaNaoNula(Contexto &ctx, std::uint8_t tipo, const QString &tabela, const QString &coluna)
{
    const auto a = colunaAtual(ctx.c, tabela, coluna);
    if (!a || a->coluna.notNull)
        return;
    if (ctx.c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + a->coluna.nome + " IS NULL").toLongLong() > 0) {
        Grava_LogConversao(tipo, std::int16_t(numeroConversao(schema::kVersaoAtual)), tabela,
                           QString::fromUtf8("COLUNA %1 MANTIDA SEM NOT NULL: HÁ LINHAS SEM VALOR NELA").arg(a->coluna.nome));
        return;
    }
    schema::Coluna nova = a->coluna;
    nova.notNull = true;
    const schema::Tabela *t = schema::registro().busca(tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim, tabela);
    if (const schema::Coluna *r = t ? t->coluna(coluna) : nullptr; r && !r->padrao.isEmpty())
        nova.padrao = r->padrao;
    alteraColuna(tabela, nova, a->coluna)->executa(ctx);
}

QStringList nomesNaoNulas(schema::Banco banco, const QVector<ColunaNaoNula> &colunas)
{
    QStringList out;
    for (const ColunaNaoNula &n : colunas) {
        const schema::Tabela *t = schema::registro().busca(banco, n.tabela);
        const schema::Coluna *c = t ? t->coluna(n.coluna) : nullptr;
        if (!c || !c->notNull)
            throw std::logic_error(QString("%1.%2 não é NOT NULL no registro").arg(n.tabela, n.coluna).toStdString());
        out << t->nome + "." + c->nome;
    }
    return out;
}

} // namespace upgrade
