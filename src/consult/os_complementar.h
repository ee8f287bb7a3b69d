#pragma once
// The complementary data of one work order, as the viewer shows them: one
// result per kind of detail the field work recorded (property examination,
// the two meter tests, paving, consumption analysis, inspection answers),
// empty when the order has none. Verdicts compare fixed-point values.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::consulta {

struct AbaComplementar {
    bool existe = false;
    QHash<QString, QString> caixas;
    QStringList linhas;          // LstDimensoes / LstLeituras
    bool resultadoNormal = false; // TxtResultado / TxtResultado2 in dark blue
    QHash<QString, bool> dentro;  // percentage box -> within its band
};
struct PerguntaVistoria {
    QString pergunta;
    QStringList celulas; // columns 1 to 20
};

// "0.001.234,5": the readings' layout (seven integer digits, grouped).
QString FormataLeituraTeste(db::Dinheiro v);
// Tab 0 from OS_Adicional01, with the reading taken on the order and its date.
AbaComplementar ExamePredial(db::Connection &req, qint32 numOS, int anoOS, qint64 leitura, const QDate &dataLeitura);
// "DOM: 001, IND: 002"; empty for no group.
QString TextoEconomiasExame(const QString &economias);
AbaComplementar AfericaoVolumetrica(db::Connection &req, qint32 numOS, int anoOS);
AbaComplementar ReposicaoPavimento(db::Connection &req, qint32 numOS, int anoOS);
AbaComplementar AnaliseConsumo(db::Connection &req, qint32 numOS, int anoOS);
AbaComplementar AfericaoCalibracao(db::Connection &req, qint32 numOS, int anoOS);
// "NORMAL" / "REPROVADO", "-" when a percentage is missing (zero); the
// values as shown, two decimals.
QString Testar_AfericaoHidr2(std::optional<db::Dinheiro> minimo, std::optional<db::Dinheiro> transicao,
                             std::optional<db::Dinheiro> nominal);
QVector<PerguntaVistoria> RespostasVistoria(db::Connection &req, qint32 numOS, int anoOS);

// One line of the customer's additional data (tab 6), in layout order.
struct DadoAdicionalOS {
    QString titulo;       // " " for a Null title
    QString tipo;         // "Texto", "Memorando", "Sim/Não", ...
    QString valor;        // " " when there is none; "" for a bare "00:00:00"
    bool simNao = false;  // drawn as a check box, `marcado` telling which
    bool marcado = false;
};
// The fields of the layout with the customer's values: the row of the
// connection, or of the request (number and yyyymm) when there is none.
// A field the table lacks keeps its line, without value.
QVector<DadoAdicionalOS> DadosAdicionaisOS(db::Connection &contas, qint32 codLigacao, qint32 numRequerimento,
                                           const QString &dataRef);
// The check-box marks of a yes/no field.
QString MarcaSimNao(bool marcado);

} // namespace rq::consulta
