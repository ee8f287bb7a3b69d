#include "web/catalogue/preco_tipo.h"

#include "common/regras.h"
#include "requests/common/precos.h"

#include <optional>

namespace rq::web {

namespace {

struct LinhaPre {
    std::optional<requests::Preco> preco;
    db::Dinheiro qtde;
};

QVector<LinhaPre> linhasPre(db::Connection &req, qint32 tipo, std::optional<qint32> tipoLigacao)
{
    QString sql = "SELECT cod_servico_e_outros, qtde FROM " + tabReq(req, "Pre_Orcamento") + " WHERE cod_requerimento = ?";
    db::Binds b{tipo};
    if (tipoLigacao) {
        sql += " AND cod_tipo_ligacao = ?";
        b << *tipoLigacao;
    }
    QVector<LinhaPre> linhas;
    for (const db::Row &r : req.query(sql, b))
        linhas.push_back({requests::lePreco(req, r.integer("cod_servico_e_outros")),
                          db::Dinheiro::deVariant(r.value("qtde"))});
    return linhas;
}

// The unit price as it shows with two decimals.
db::Dinheiro duasCasas(db::Dinheiro v) { return requests::escala(v, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(1), 2); }

db::Dinheiro taxa(const requests::Preco &p, db::Dinheiro qtde, const TotaisOrcamento &t, bool fixoPositivo)
{
    db::Dinheiro v;
    if (fixoPositivo ? p.vl_fixo > db::Dinheiro() : !p.vl_fixo.zero())
        v += requests::multiplica(duasCasas(p.vl_fixo), qtde);
    if (p.perc_agua > db::Dinheiro())
        v += requests::percentual(p.perc_agua, t.servicos);
    if (p.perc_esgo > db::Dinheiro())
        v += requests::percentual(p.perc_esgo, t.materiais);
    return v;
}

} // namespace

TotaisOrcamento Atualiza_Orcamento(db::Connection &req, qint32 tipo, qint32 tipoLigacao)
{
    const QVector<LinhaPre> linhas = linhasPre(req, tipo, tipoLigacao);
    TotaisOrcamento t;
    for (const LinhaPre &l : linhas) {
        if (!l.preco || l.preco->tipo == "T" || !(l.preco->vl_fixo > db::Dinheiro()))
            continue;
        const requests::Preco &p = *l.preco;
        db::Dinheiro valor;
        if (p.hora) {
            const int h = requests::horasDe(l.qtde), m = requests::minutosDe(l.qtde);
            valor = p.vl_fixo * h + requests::escala(duasCasas(p.vl_fixo), db::Dinheiro::deInteiro(m),
                                                     db::Dinheiro::deInteiro(60), 4);
        } else {
            valor = requests::multiplica(duasCasas(p.vl_fixo), l.qtde);
        }
        if (p.tipo == "M")
            t.materiais += valor;
        else if (p.tipo == "S")
            t.servicos += valor;
    }
    for (const LinhaPre &l : linhas)
        if (l.preco && l.preco->tipo == "T")
            t.taxas += taxa(*l.preco, l.qtde, t, true);
    return t;
}

db::Dinheiro CalculaValorReqRemoto(db::Connection &req, qint32 tipo)
{
    const QVector<LinhaPre> linhas = linhasPre(req, tipo, std::nullopt);
    TotaisOrcamento t;
    for (const LinhaPre &l : linhas) {
        if (!l.preco)
            continue;
        const db::Dinheiro valor = requests::multiplica(l.qtde, duasCasas(l.preco->vl_fixo));
        if (l.preco->tipo == "S")
            t.servicos += valor;
        else if (l.preco->tipo == "M")
            t.materiais += valor;
    }
    for (const LinhaPre &l : linhas)
        if (l.preco && l.preco->tipo == "T")
            t.taxas += taxa(*l.preco, l.qtde, t, false);
    return t.total();
}

} // namespace rq::web
