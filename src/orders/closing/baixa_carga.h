#pragma once
// The closing window's lookup and load without widgets: the parameters read
// when the window opens, the three ways of finding a work order, the checks
// that decide whether it may be closed here, and the closing permission.
// Every routine reads through the program's two connections and writes
// nothing but the operator's choices on closing; a refusal comes back as the
// box the window must show.

#include "orders/closing/baixa_estado.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <utility>
#include <array>
#include <optional>

namespace rq::baixa {

// A box to show: text, title, style (caixa::Estilo) and whether it beeps first.
struct Aviso {
    QString texto;
    int estilo = 0;
    QString titulo;
    bool beep = false;
    bool vazio() const { return texto.isEmpty(); }
};

// Settings and switches of the opening that set controls rather than state.
struct Abertura {
    QString controle14;                 // R "CONTROLE" 14
    QString osBaixa1, osBaixa2, osBaixa3, osBaixa4;
    QString controle138, controle167, webApi3;
    QString controle26;                 // R "CONTROLE" 26 as read
    bool existeNumOSConversao = false;  // NUMOS_Conversao has rows
};

// Reads what the window reads once when it opens into the state record,
// and the control settings into `a`.
void LeParametrosAbertura(EstadoBaixa &e, Abertura &a);

// The operator's choices as the settings keep them ("OSBAIXA" 1 to 4): the
// search mode ("OS", "REQ", "OSA"; "" when none is chosen, then not
// written), then "S"/"N" for team by team, keep the team, follow-up order.
using EscolhasBaixa = std::array<QString, 4>;
inline EscolhasBaixa EscolhasLidas(const Abertura &a) { return {a.osBaixa1, a.osBaixa2, a.osBaixa3, a.osBaixa4}; }
// Writes, in one transaction, only the choices that differ from those the
// opening read: a closing that changed none writes nothing, so it never
// waits on another workstation. Failures reach the caller.
void GravaEscolhas(const EscolhasBaixa &lidas, const EscolhasBaixa &atuais);
// The month after a closed month "yyyymm" ("" when it is not one).
QString MesSeguinte(const QString &dataUltFech);
// R "CONTROLE" 26 keeps the dates: anything but empty or "NÃO".
bool MantemDatas(const QString &controle26);

// ---- lookups ----

// Digits of a box's text, separators of its mask dropped.
QString Digitos(const QString &texto);

struct BuscaRequerimento {
    enum Resultado { Carrega, NaoEncontrado, DigitoErrado, SemTipo, SemOS, VariasOS, NenhumaOS };
    Resultado resultado = NaoEncontrado;
    QString caixaTexto;   // the box's 13 digits, zero-padded
    QString vNumOS;       // set with Carrega
    Aviso aviso;
};
// Finds the single work order of a request typed as 13 digits (number 6,
// month 2, year 4, check digit 1), within the operator's municipalities
// when they are restricted.
BuscaRequerimento BuscaPorRequerimento(const QString &digitos);

// The new key of an old number (11 digits, zero-padded), or "" when the
// register of renumbered orders does not hold it.
QString BuscaNumOSNova(const QString &textoAntigo);

// ---- load ----

// How far the checks went and why they stopped.
struct Checagem {
    int passo = 0;      // last step reached (2 to 15; 16 when every check passed)
    bool fim = false;   // a stop that still runs the end step (order or request not found)
    Aviso recusa;       // empty when every check passed
};

// Steps 2 to 15 of the load: reads the order, its request, connection,
// connection-request row, request type; fills the state fields these give;
// stops at the first refusal. `e` must have been reset; vNumOS holds 11 digits.
Checagem ChecaOS(EstadoBaixa &e);
// The same through the given connections (requests, accounts).
Checagem ChecaOS(db::Connection &req, db::Connection &contas, EstadoBaixa &e);

// One line of what the load shows in a list: its text and the code kept with it.
struct LinhaCarga {
    qint64 codigo = 0;
    QString texto;
};

// An inspection question as the grid shows it: the question, then per
// option the option's heading and the answer ("x" ticked).
struct PerguntaCarga {
    QString pergunta;
    std::array<QString, 10> opcoes, respostas;
};

// A classification the order has: shown ticked; a cancelled one, only on
// the orders that have it, at the top of the list.
struct ClassificacaoCarga {
    qint64 codigo = 0;
    QString descricao;
    bool cancelada = false;
};

struct OrcamentoCarga {
    qint64 codigo = 0;
    db::Dinheiro qtde, valor, valorParcelado;
};

// What a tab's boxes show, each by its objectName: a line box's text, the
// entry a list chooses by its text, or by its place (-1 none).
struct CaixasAba {
    bool mostra = false; // the tab has its row
    QVector<std::pair<QString, QString>> textos, escolhas;
    QVector<std::pair<QString, int>> indices;
};

// What the load read of an order for its tabs, besides the state record's
// rows. An empty row: the tab has nothing to show.
struct CargaOS {
    Checagem checagem;
    // Tab 0's boxes, each step as the load fills it: the connection request's
    // reservoir, economies and condominium master connection ("ccccc-d");
    // the connection's economies where the closing may change them; the
    // header, dates and hours; the result.
    CaixasAba pedido, economias, execucao, resultado;
    // Team: the codes to choose (scheduled for an open order, else those
    // that executed it) and, for a closed one, executors no longer active.
    QList<qint64> equipes;
    QVector<LinhaCarga> equipesInativas;
    // Follow-up lines: the types an open order offers, or the requests its
    // closing raised (`seguintesFeitos`: the list is then locked).
    QVector<LinhaCarga> seguintes;
    bool seguintesFeitos = false;
    // "CONTROLE" 29 when the type lets the meter be exchanged: the meter box
    // opens through its button.
    bool trocaPorBotao = false;
    std::optional<qint64> impedimento; // a refused order's
    QVector<LinhaCarga> classificacoesTipo; // the type's active ones
    QVector<ClassificacaoCarga> classificacoesOS;
    QVector<OrcamentoCarga> servicos;
    // Tabs 2, 3, 7, 8 and 9, shown when the order (or its request) has their
    // row; tab 9's row as stored, for its save.
    CaixasAba aba2, aba3, aba7, aba8, aba9;
    db::Row pedidoAdic07;
    db::Rows altCad; // tab 6: Tipo_AltCad, alteracao
    // Tab 6 item 17: the agreements as its list shows them, with their codes.
    QVector<LinhaCarga> convenios;
    db::Rows pavimentos; // tab 4: Local, TipoPiso, Dimensao01, Dimensao02
    QVector<PerguntaCarga> vistoria;    // tab 10
};

// The whole load of the order whose key `e.vNumOS` holds (11 digits, `e`
// reset): the checks (ChecaOS), then what the tabs show. The state rows go
// into `e` (rsDadosAdicionais02 and rsDadosAdicionais13 among them). A
// refused order comes back with what was read before the refusal. Reads only.
CargaOS CarregaOS(db::Connection &req, db::Connection &contas, EstadoBaixa &e);
// Group `indice` of three digits of an economies text, "" when zero or blank.
QString GrupoDeTres(const QString &texto, int indice);
// The plate of a vehicle, "" when there is no such vehicle.
QString PlacaVeiculo(db::Connection &req, qint64 veiculo);

enum class Permissao { Mantem, Todos, Nenhum, SoResultado };
// The closing permission of a loaded order; sets vNumUltimaVistoria and,
// for a concluded request, vRequerimentoConcluido and the warning.
Permissao PermissaoBaixa(EstadoBaixa &e, Aviso &aviso);

// A work order's nature begins with (or holds) a word the way the server
// compares it: case and accents ignored, as "VISTORIA" and "ORÇAMENTO:".
bool NaturezaComeca(const QString &natureza, const QString &prefixo);
bool NaturezaContem(const QString &natureza, const QString &palavra);

// The two-character sections of a type's tipo_os.
bool TemSecao(const QString &tipoOS, const QString &secao);

// ---- small routines of the window ----

// A number text with one decimal point, the rightmost separator; `tinha`
// tells whether the text held one.
QString limparVirgula(const QString &vTexto, bool *tinha = nullptr);

// List items that carry a code beyond the visible width: the text as the
// other windows read it back by position, and the code kept beside it.
QString TextoComCodigo(const QString &descricao, int brancos, const QString &codigo);
// The code of an item: its kept code when it has one, else the item's last
// `largura` characters.
qint64 CodigoDoItem(const QVariant &guardado, const QString &texto, int largura);

} // namespace rq::baixa
