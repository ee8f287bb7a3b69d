#pragma once
// A loaded order as the closing's value: what the closing window's boxes
// hold once the load is done, built without the window. The window's load
// fills its boxes from it, so a run that closes orders without the window
// starts from the same value.
//
//   baixa::CargaOS k = baixa::CarregaOS(req, contas, e);
//   baixa::FechamentoCarregado c = baixa::FechamentoDaCarga(req, contas, k, e, mantido);
//   // c.f is what colheFechamento gives right after the load
//
// The reads the window's load makes besides CarregaOS (the service lines'
// services, the map proposal of the neighbours, whether the meter is
// registered, an inactive vehicle's plate, the other team list) are made
// here; nothing is written. `e` takes what the window's load puts in its
// state: the service totals, the map proposal and the loaded map.

#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_fechamento.h"

namespace rq::baixa {

// What the window keeps across orders (the load's reset leaves it) and the
// lists its opening filled: a load chooses within them.
struct MantidoNaJanela {
    QString textoOS;                // the order box's text
    bool porEquipe = true;          // the team-or-member choice as the clerk left it
    QVector<qint64> equipesDaLista; // the team list's codes, in order
    QVector<qint64> equipeMantida;  // chosen and kept ("keep the team"); else none
    QVector<qint64> veiculos;       // the vehicle list's codes
    QVector<qint64> impedimentos;   // the impediment list's codes
    QStringList tiposCobranca;      // tab 6's charge type list
};

// The value, and what the boxes show beyond it.
struct FechamentoCarregado {
    Fechamento f;
    QVector<qint64> equipesDaLista;       // the team list after the load (reread when the choice flipped)
    QVector<LinhaCarga> equipesInativas;  // added to the team list
    std::optional<LinhaCarga> veiculoInativo; // offered in the vehicle list, not chosen
    QVector<LinhaCarga> classificacoes;   // the classification list, in order
    ListaServicos servicos;               // the service list's lines and its panel
    bool diametroAberto = true;           // the meter's diameter box may be typed in
    std::optional<bool> leituraAnteriorFixa; // set: the previous reading was loaded (true: read-only)
    QVector<Aviso> avisos;                // what the load tells the clerk, in order
    // The map position as loaded (stored value, and the text its boxes gave;
    // none: a proposal, saved as though typed). Unset: no map boxes.
    std::optional<std::pair<QVariant, std::optional<QVariant>>> mapaCarregado;
};

// The value of a load (`k` from CarregaOS on `e`). A refused order gives
// what the window filled before the refusal.
FechamentoCarregado FechamentoDaCarga(db::Connection &req, db::Connection &contas, const CargaOS &k, EstadoBaixa &e,
                                      const MantidoNaJanela &m,
                                      const std::function<bool()> &desmembramento = {});

// The inspection grid's answers as the load leaves them: a line per
// question, down to the first question without a text.
RespostasVistoria RespostasDaCarga(const QVector<PerguntaCarga> &perguntas);

} // namespace rq::baixa
