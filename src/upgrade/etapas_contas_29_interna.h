#pragma once
// What the files of the 2.9.10 to 3.5.17 accounts steps share: a step as
// its row and its operations, and the builders of the operations, each of
// which also knows how to take itself back out of a model loosely (see
// antesContas29).

#include "upgrade/atalhos_etapa.h"
#include "upgrade/etapas_contas_29.h"

#include <QDateTime>

namespace upgrade::c29 {

inline QString u(const char *s) { return QString::fromUtf8(s); }

struct Acao {
    Op op;
    std::function<void(Modelo &)> desfaz; // empty: data work, the model stays
};

struct DefEtapa {
    Passo passo;
    QVector<Acao> acoes;
    // Instead of the frame: the driver's own work, whose failure is the driver's.
    bool semQuadro = false;
};

using Defs = QVector<DefEtapa>;

// The steps of each group of tables.
Defs etapasMenus();
Defs etapasBancos();
Defs etapasTabelas();
Defs etapasImpressao();
Defs etapasPagas();
Defs etapasReparos();
Defs etapasDivida();
Defs etapasUsuario();
Defs etapasConfig();
Defs etapasLivros();
Defs etapasJudicial();
Defs etapasCadastro();

// The month after the last closed one (day 1 plus 35 days), "yyyyMM"; empty without a closed month.
QString mesProcessamento(db::Connection &c);
// The main accounts database: "CONTAS" or "CONTAS.MDB", trimmed, any case.
bool contasPrincipal(const QString &banco);
// One menu row (positions Item, SubItem1, SubItem2; the others 0), inserted as it is.
Acao menu(const QString &sistema, int item, int s1, int s2, const QString &nome, const QString &form, const QString &descricao);
// The progress of a long conversion, where there is a screen to show it on.
void progresso(const QString &texto);
// The 14 characters of a debt guide's number: kind, index, connection, month and year of `mes` ("yyyyMM").
QString numeroGuia(int tipo, int indice, qint64 ligacao, const QString &mes);

// The row of a step: "2.9.10 " and its texts; `L2` empty when the
// interactive box begins as the plain one.
inline Passo passo(const QString &nome, const QString &versao, const QString &rotulo, const QString &L, const QString &L2 = {},
                   Tratador t = Tratador::Quadro)
{
    return atalhos::passo(nome, versao + " ", rotulo, L, L2, t);
}

using atalhos::col;
using atalhos::tabela;

// The server's zero date (01/01/1900 00:00:00), as a default literal and as a value.
QString padraoDataZero();
QVariant dataZero();

Acao cria(const schema::Tabela &t);
Acao apaga(const schema::Tabela &anterior);
Acao adiciona(const QString &tabela, const schema::Coluna &c, const Preenchimento &p = Preenchimento::nenhum());
// `assumida`: no step gives the former definition; the one named is a guess.
Acao altera(const QString &tabela, const schema::Coluna &nova, const schema::Coluna &anterior, bool assumida = false);
// Several columns of one table in one change (one rebuild on SQLite).
Acao alteraVarias(const QString &tabela, const QVector<Mudanca> &mudancas);
Acao renomeia(const QString &tabela, const QString &de, const QString &para);
Acao chave(const QString &tabela, const QStringList &nova, const QStringList &anterior);
Acao indice(const QString &tabela, const schema::Indice &i);
Acao apagaIndice(const QString &tabela, const schema::Indice &anterior);
// One statement of fixed text, values bound.
Acao sql(const QString &texto, const db::Binds &valores = {});
// Data work in code.
Acao dados(const QString &nome, std::function<void(Contexto &)> faz);

} // namespace upgrade::c29
