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

db::Dinheiro taxa(const requests::Preco &p, db::Dinheiro qtde, const TotaisOrcamento &t, bool remoto)
{
    db::Dinheiro v;
    if (remoto ? !p.vl_fixo.zero() : p.vl_fixo > db::Dinheiro())
        v += requests::multiplica(duasCasas(p.vl_fixo), qtde);
    if (p.perc_agua > db::Dinheiro())
        v += requests::percentual(p.perc_agua, t.servicos);
    if (p.perc_esgo > db::Dinheiro())
        v += requests::percentual(p.perc_esgo, t.materiais);
    return v;
}

// The one rule of both prices. The remote variant takes the lines of every
// connection type, values a service or material whatever its unit price and
// adds a fee's fixed part whenever it is not 0; both value an hour service's
// h.mm quantity as hours and minutes.
TotaisOrcamento calcula(db::Connection &req, qint32 tipo, std::optional<qint32> tipoLigacao)
{
    const bool remoto = !tipoLigacao;
    const QVector<LinhaPre> linhas = linhasPre(req, tipo, tipoLigacao);
    TotaisOrcamento t;
    for (const LinhaPre &l : linhas) {
        if (!l.preco || l.preco->tipo == "T" || (!remoto && !(l.preco->vl_fixo > db::Dinheiro())))
            continue;
        const requests::Preco &p = *l.preco;
        db::Dinheiro valor;
        if (p.hora && p.tipo == "S") {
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
            t.taxas += taxa(*l.preco, l.qtde, t, remoto);
    return t;
}

} // namespace

TotaisOrcamento Atualiza_Orcamento(db::Connection &req, qint32 tipo, qint32 tipoLigacao)
{
    return calcula(req, tipo, tipoLigacao);
}

db::Dinheiro CalculaValorReqRemoto(db::Connection &req, qint32 tipo)
{
    return calcula(req, tipo, std::nullopt).total();
}

} // namespace rq::web
