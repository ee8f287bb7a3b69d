#pragma once
// A work order's closing as a value, and its checks, questions and save.
//
// `Fechamento` is what the clerk entered on the closing window (or a return
// file brought): the order's key, the result, dates and hours, team, meter,
// map position, economies, classifications, services and the follow-up
// requests. `EstadoBaixa` is what the load found. The routines take both and
// a connection, never a widget:
//
//   baixa::Conversa conversa{confirma, digita, avisa};
//   if (auto r = baixa::ValidaFechamento(contas, e, f, conversa, d)) mostra(*r);
//   baixa::PerguntasFechamento(e, f, conversa, d);
//   baixa::GravaFechamento(c, e, f, d, ganchos, apoio);   // one transaction
//
// A refusal is data (`Recusa`: the critique line of a remote run, the
// message, the tab, the box by its objectName); a question is data
// (`Pergunta`) the caller asks and answers. The save's one question asked
// with the transaction open (the request's cancellation by its last
// inspection) is thrown as `PerguntaCancelamento` once the transaction is
// rolled back; the caller asks it and calls the save again with the answer
// in `Decisoes`.
//
// The other tabs' rows (satellites, technical data, additional fields) and
// the follow-up requests are parts of the value the save writes itself; what
// tabs still write on their own (inspection answers and meter, unless the
// value carries them; transfer) comes in through `GanchosFechamento`.

#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_vistoria.h"

#include <QTime>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rq::baixa {

// A refusal (or a notice that does not stop) as the window shows it.
struct Recusa {
    Recusa(QString critica_ = {}, QString texto_ = {}, int estilo_ = 16,
           QString titulo_ = QStringLiteral("Controle de Dados"), int aba_ = -1, QString caixa_ = {}, bool beep_ = true,
           QString osCritica_ = QString())
        : critica(std::move(critica_)), texto(std::move(texto_)), estilo(estilo_), titulo(std::move(titulo_)),
          aba(aba_), caixa(std::move(caixa_)), beep(beep_), osCritica(std::move(osCritica_))
    {
    }
    // The critique line of a remote-results run; "" shows `texto` even then.
    QString critica;
    QString texto; // "" shows no message
    int estilo;    // caixa::Estilo
    QString titulo;
    int aba;       // the tab brought up, -1 none
    QString caixa; // objectName of the box that takes the focus, "" none
    bool beep;
    QString osCritica; // the order named in the critique; null: the order box's text
    bool limpa = false;      // the box emptied
    bool erroRemoto = false; // marks the remote run's order failed in any mode
    bool fechaTab = false;   // the window reset (Fecha_Tab)
    bool recomeca = false;   // the window emptied for the next order, as the order box's focus does
};

// A yes/no question (or, with `entrada`, a text asked for).
struct Pergunta {
    QString texto, titulo;
    bool entrada = false;
};

// How a caller talks to the clerk (or answers for one).
struct Conversa {
    std::function<bool(const Pergunta &)> confirma;         // true for Yes
    std::function<QString(const Pergunta &)> digita;        // the text typed
    std::function<void(const Recusa &)> avisa;              // a notice; the closing goes on
};

// One follow-up request raised by the closing.
struct Seguinte {
    int tipo = 0; // the request type, whole
    QString linha; // as the list shows it (the confirmation names its start)
    QString descricao, solicitante, observacao;
};
// A follow-up as its list line gives it: "description # requester $ note @ ...".
Seguinte LeSeguinte(const QString &linha, int tipo);

// A box's text as the clerk left it: what was typed (mask placeholders and
// literals dropped) and the text shown.
struct Digitado {
    QString digitado, texto;
    bool vazio() const { return digitado.trimmed().isEmpty(); }
    int valor() const { return digitado.trimmed().toInt(); }
};

struct Economias {
    Digitado dom, tipoDom, com, tipoCom, ind, tipoInd, pub, tipoPub, out, tipoOut;
};

struct Fechamento {
    QString numOS;   // number (6), year (4), check digit (1)
    QString textoOS; // the order box's text (critique lines name it)

    // Tab 0: result and execution.
    bool executada = true; // result other than "NÃO"
    Digitado observacao;
    std::optional<qint64> impedimento; // none chosen
    bool porEquipe = true;
    QVector<qint64> equipe; // teams (porEquipe) or members chosen
    Digitado dataExecutado, dataTermino, horaInicio, horaTermino;
    std::optional<qint64> veiculo;
    Digitado veiculoKm, lacreHD, duracao;
    QString hidrometro, diametroHidr;
    Digitado leitura, leituraAnterior;
    bool comMestre = false; // the master-connection button is shown
    Digitado ligacaoMestre;
    // Map position (comMapa: its boxes are shown).
    bool comMapa = false;
    QString zona, subQuadra, subLote;
    Digitado subRota, setor, quadra, lote, sequencia;
    QVariant mapa; // the 16-character text the boxes give
    Economias economias; // tab 0
    QVector<qint64> classificacoes;
    QVector<LinhaServico> servicos;
    // Tab 6: registration-change items.
    bool altEconomias = false, altServico = false, altCobranca = false;
    Economias economiasAlt;
    bool servicoEscolhido = false, cobrancaEscolhida = false;
    // Follow-up requests (ativos: their list is enabled).
    bool seguintesAtivos = false;
    QVector<Seguinte> seguintes;
    QString seguinteMarcado; // the line left selected ("" none): the audit names it
    // Tab 11, checked before the save (ValidaAdicionais) and written by it.
    DadosAdicionais adicionais;
    // The other tabs' rows (none: not written) and the rows as the load found them.
    std::optional<Satelites> satelites;
    CargasSatelites cargas;
    // The inspection answers and the meter's register data: written from
    // here in place of their hooks (none: the hook, if any).
    std::optional<RespostasVistoria> vistoria;
    std::optional<DadosHidrometro> dadosHidrometro;
};

// What the checks and questions decided, for the save and what follows it.
struct Decisoes {
    bool grava530 = false, gravaAdicional10 = false;
    bool liberaVistoria = false;
    QString numeroVistoria;
    QVector<Seguinte> seguintes; // the follow-ups confirmed
    std::optional<bool> cancelaPorVistoria;
};

// The question the save asks with its transaction rolled back.
struct PerguntaCancelamento {};
Pergunta PerguntaCancelaPorVistoria();

// Step 1: an order to close.
std::optional<Recusa> ConfereChave(const QString &numOS);

// Steps 5 to 13 (the hours and the boxes' column limits are the window's):
// the checks, with their questions. The registration-change economies take
// "000" where left empty: `f` comes back so, for the boxes to show it.
// `contas` reads the meter's last reading and the map's. Nothing is written.
std::optional<Recusa> ValidaFechamento(db::Connection &contas, const EstadoBaixa &e, Fechamento &f,
                                       const Conversa &conversa, Decisoes &d);

// The questions that need nothing written: the next inspection's release
// and each follow-up request.
void PerguntasFechamento(const EstadoBaixa &e, const Fechamento &f, const Conversa &conversa, Decisoes &d);

// Operations of other tabs and areas the save calls when they are set; an
// empty one lets the save go on. `c` is the connection holding the save's
// transaction: everything they write goes through it.
struct GanchosFechamento {
    // Parts of the satellites written by their own tabs: the inspection
    // answers, the meter's data.
    std::function<bool(db::Connection &c)> RespostasVistoria, DadosHidrometro;
    // A step after the exchanged meter's record (baixa::GravaTrocaDaBaixa).
    std::function<bool(db::Connection &c)> Gravar_DadosAdicionaisUsuario13;
    // Takes the place of the follow-up's creation (CriaSeguinte and the
    // transfer after it) when set; false refuses. Sets vNumReqNovo / vDataRefNovo.
    std::function<bool(db::Connection &c, int tipo, const QString &descricao, const QString &solicitante,
                       const QString &observacao)>
        CriaRequerimento_OS;
    std::function<bool(qint32 num, const QString &ref)> ExisteFilaReqRemoto;
    std::function<void(qint32 num, const QString &ref)> FinalizaFilaReqRemoto;
    // Runs the automatic transfer; a connection it created is left in estado().vCod_LigacaoCriado.
    std::function<void(qint32 num, const QString &ref)> AtualizaContaseConsumo;
};

// Step 22's supervision gate: true when the order, whose type asks for
// supervision (`ajustes`: its settings, no row: no such type), was put
// under supervision instead of closed. And whether refusing the order
// refuses its request (its only order, by its type's setting).
bool VerificaSupervisaoOS(db::Connection &c, const EstadoBaixa &e, bool executada, const db::Row &ajustes);
bool VerificaIndefereReqOS(db::Connection &c, qint64 tipo, qint32 num, const QString &ref);

// Reads keyed by the order or its request that the save sends with its
// re-read of the request (one round trip), each taken once by the step that
// needs it (LidoComOS); a step whose read is not there reads it itself.
inline constexpr const char *kExisteAdicional02 = "SELECT 1 FROM OS_Adicional02 WHERE num_os = ? AND ano_os = ?";
inline constexpr const char *kExisteAdicional07 = "SELECT 1 FROM OS_Adicional07 WHERE num_os = ? AND ano_os = ?";
extern const char *const kRespostasVistoria;
inline constexpr const char *kPedidoLigacaoCommit = "SELECT num_pedido, ano_pedido, Condominio FROM Pedido_Ligacao "
                                                    "WHERE num_requerimento = ? AND data_ref_requerimento = ?";
db::Rows LidoComOS(EstadoBaixa &e, db::Connection &c, const QString &sql, const db::Binds &binds);

// What the save needs of its caller besides the value: where it keeps its
// transaction (a step that tells the clerk something rolls it back first),
// the window's name for the audit, and the map position as the load found
// it (stored value, and the text its boxes gave then; none: a proposal).
struct ApoioGravacao {
    std::unique_ptr<db::Transaction> &transacao;
    QString janela;
    std::function<void(const QString &)> critica; // a critique line of a remote run (its order failed)
    std::optional<std::pair<QVariant, std::optional<QVariant>>> mapaCarregado;
    // Told what the satellites' step found stored (its boxes show it).
    std::function<void(const ResultadoSatelites &)> satelitesGravados = {};
};

// What the save did, besides the rows (the window's state in `e`).
struct ResultadoGravacao {
    bool gravado = false;
    std::optional<Recusa> recusa; // shown after the rollback; none: a step said it already
    bool criouSeguinte = false;
    bool servicosGravados = false; // the budget lines were written (the list's choice is done)
    std::optional<QString> informaContas; // the closed request's type's transfer mode
};

// Steps 15 to 35 in one transaction on `c` (the requests connection, which
// reaches the accounts database): the request and the order held, the order,
// team, impediment, classifications and budget lines written, the request
// moved on, what the other tabs write. Inside a caller's transaction it is a
// savepoint. May throw PerguntaCancelamento, db::Desatualizado (a box
// changed here and elsewhere) and the database's failures, rolled back.
ResultadoGravacao GravaFechamento(db::Connection &c, EstadoBaixa &e, const Fechamento &f, Decisoes &d,
                                  const GanchosFechamento &g, ApoioGravacao &a);

} // namespace rq::baixa
