#pragma once
// The pricing side of the window of work orders without request
// (FrmOs_Revelia), free of widgets: the request type it applies (switches,
// sheet codes, charging list), its budget lines kept as 67-character texts
// that every computation and the save read back by position, and the
// instalment arithmetic of its payment tab. Amounts keep four decimals;
// the boxes show two. The window gathers its controls, calls these and
// shows the result.

#include "common/chavestipo.h"
#include "orders/gravacao_os.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace rq::revelia {

// ---- the request type ----

// What the window copies of a Tipo_Requerimento row.
struct TipoRevelia {
    ChavesTipo chaves;
    QString emiteOS = "S", corteRelig = "N", emiteVistoria = "00N00";
    QString tipoOS;  // the sheet codes as stored
    SecoesOS secoes; // the sheet switches read from tipoOS
    QString textoTempo; // the execution time as shown
};
// The type whose trimmed description is `descricao` (bound, trimmed); none
// when there is no row.
std::optional<TipoRevelia> TipoPorDescricao(db::Connection &req, const QString &descricao);
std::optional<TipoRevelia> TipoPorCodigo(db::Connection &req, qint64 codigo);

// The charging code of a text of the charging list; any other text is 1.
int CodigoCobranca(const QString &texto);

// ---- budget lines ----

// One line of LstServicos_e_Materiais.
struct LinhaRevelia {
    QString tipo;       // "M", "S" or "T"
    QString nome;
    db::Dinheiro qtde;  // hours.minutes (1 h 30 is 1.30) for an hour line
    bool hora = false;  // shown as hh:mm
    db::Dinheiro valor;
    qint64 codigo = 0;
};
inline constexpr int kLarguraLinhaRevelia = 67;
// The line text; none when a name, quantity, time or value does not fit
// its columns.
std::optional<QString> MontaLinha(const LinhaRevelia &l);
LinhaRevelia LeLinha(const QString &linha);
// "###,###,##0.00": comma for decimals, points grouping thousands, rounded
// half away from zero.
QString FormataValor(db::Dinheiro v);

enum class Operacao { Inclusao, Exclusao, Exibicao };
// "Inclusão", "Exclusão" or "Exibição"; none for another text.
std::optional<Operacao> OperacaoDe(const QString &texto);

struct TotaisRevelia {
    db::Dinheiro servicos, materiais;
};
TotaisRevelia Totais(const QStringList &linhas);
db::Dinheiro SomaLinhas(const QStringList &linhas);

enum class Ajuste { Feito, NaoCabe };
// Atualiza_Orcamento without the window: merges, adds, shows or removes
// the line of service `codigo` (a code Servico does not have changes no
// line), then reprices the fee lines. `vQtde` takes the merged quantity.
// NaoCabe leaves `linhas` as they were.
Ajuste AjustaOrcamento(db::Connection &req, QStringList &linhas, Operacao op, qint64 codigo, db::Dinheiro &vQtde,
                       db::Dinheiro valorArmazenado, bool vAdicionar, db::Dinheiro valorDigitado);

// The pre-budget of a type (connection type 0), by service code.
struct ItemPreOrcamentoRevelia {
    qint64 codigo = 0;
    db::Dinheiro qtde;
};
QVector<ItemPreOrcamentoRevelia> PreOrcamento(db::Connection &req, qint64 codRequerimento);

// ---- instalments ----

struct EntradaCalculo {
    db::Dinheiro total;                  // sum of the lines
    QString tipoCobranca;                // the charging list's text
    QString desconto, parcelas, entrada; // box texts
    bool entradaDigitada = false;
};
struct Calculo {
    db::Dinheiro total, aPagar, desconto, entrada, vrParcelas;
    int parcelas = 0;
};
Calculo Calcula_Parcelas(const EntradaCalculo &e);
// The number of instalments of a box: blank, non-numeric or negative is 1.
int LeParcelas(const QString &texto);

// Define_Valor: one line's later-instalment and first-instalment shares.
struct Partes {
    db::Dinheiro parcelado, primeira;
};
Partes Define_Valor(const QString &tipoCobranca, db::Dinheiro valor, db::Dinheiro desconto,
                    db::Dinheiro percentualEntrada, int parcelas);
// 100 × entry / amount to pay; 0 when nothing is to pay.
db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar);

} // namespace rq::revelia
