#pragma once
// Tariff band pricing: a consumption priced over the bands of `AnexoFaixa`
// under one of the tariff's calculation kinds, accumulating into the
// caller's values, with an optional calculation memo of fixed-width lines
// (`vMemoriaCalculo` of the process state).

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

namespace suite {

// One pricing call: what the caller gives, and the values it carries from
// call to call (`ConsumoRestante`, `ValorTotal`, ...). Consumptions and
// values are exact fixed-point numbers.
struct CalculoFaixas {
    // The band set.
    QString tipo, categ, origem;
    int sub_categ = 0;
    int modo = 1;                 // 0: only the first band's limit and price
    QString TipoCalculo;          // "C", "D", "M", "N" or "F"
    QString Minimo;               // "M": the whole first band when within it
    int PrecoAtual = -1;          // -1: `vl_atual`, else `vl_inclusao`
    int Deducao = 0;              // consumption not charged under "D"
    int EconomiasA = 0, EconomiasB = 0, EconomiasC = 0, EconomiasD = 0, EconomiasO = 0;
    qint32 LimiteInicial = 0;     // under "F"
    QString OpcaoMemoria;         // "3" writes memo lines
    QString OpcaoMemoria2;        // "M" writes them too
    // In and out.
    db::Dinheiro ConsumoRestante;
    db::Dinheiro ValorTotal;
    // Out.
    db::Dinheiro ValorMinimo;
    qint32 FaixaMinima = 0;
    db::Dinheiro VolumeFaixa;
};

// False only when no band exists for a metered ("H") set: the clerk is
// told. Database failures reach the caller.
bool Calcula_ValorFaixas(db::Connection &contas, CalculoFaixas &f);

// Memo lines.
void Memo_Faixa(qint32 limite, db::Dinheiro volume, db::Dinheiro preco);
void Memo_FaixaTexto(const QString &inicio, const QString &fim, db::Dinheiro volume, db::Dinheiro preco,
                     const QString &sufixo, const QString &descricao);
void Memo_Estimado(qint32 volume, int economias, db::Dinheiro preco);

// Questions on a row holding `Faixa_cons1` .. `Faixa_cons20`.
bool Verifica_FaixaCons(db::Dinheiro valor, const db::Row &registro, int n);
int Conta_FaixasCons(const db::Row &registro);

// Whether the tariff annex marks the category's social tariff (metered when
// a meter number is given).
bool Verifica_AnexoSocial(db::Connection &contas, const QString &categ, const QString &hidrometro, int sub_categ);

} // namespace suite
