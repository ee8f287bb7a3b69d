#pragma once
// Routines of the miscellaneous request window (FrmRequerimentosDiversos)
// that need no widget: the request type it takes over (switches, service
// lists, default budget, charging types) and the blocks a save applies;
// the budget lines, kept as fixed-width texts that the save and the load
// read by position, with their merging and fee recomputation; the
// instalment computation of the charging box. The window gathers its
// controls, calls these and shows the result.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "requests/common/precos.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::diversos {

// ---- the request type ----

// What the window keeps of a Tipo_requerimento row.
struct TipoDiversos {
    int codigo = 0;
    QString descricao;
    QString emiteProtocolo = "N", emiteRequerimento = "N", emiteConta = "N", emiteOS = "N",
            informaContasConsumo = "N", corteRelig = "N", requeridoPeloUsuario = "S",
            usoObrigDocRequerido = "NNNN", usoObrigCodLig = "N", autorizacaoSupervisor = "N";
    bool verificaReqLograd = false;
    bool revisaoConta = false; // tipo_os holds the bill-review code "09"
    int tipoCobrPadrao = 1;
    QString tempoExecucao;     // as stored
};
TipoDiversos LeTipo(const db::Row &r);
// The type whose trimmed description is `descricao` (trimmed, compared
// case- and accent-blind as the server did); none when there is no row.
std::optional<TipoDiversos> TipoPorDescricao(db::Connection &req, const QString &descricao);
std::optional<TipoDiversos> TipoPorCodigo(db::Connection &req, qint64 codigo);

// True when one of the consecutive two-character codes of tipo_os is "09".
bool RevisaoConta(const QString &tipoOS);
// Document flags shorter than five characters get "NN" in front.
QString DocumentosObrigatorios(const QString &flags);

// Charging texts by code (0 to 3); any other code reads as 1.
QString TextoCobranca(int codigo);
// The charging list of a newly chosen type, and the one of a shown request
// (and of the clearing).
QStringList ItensCobrancaNovo(const QString &emiteConta, const QString &informaContas);
QStringList ItensCobrancaCarregado(const QString &emiteConta, const QString &informaContas);

// Active types of the type combo (tipo 2), trimmed descriptions.
QStringList TiposDiversos(db::Connection &req);
// Lines of the services list (types of tipo 2 and 3): the trimmed
// description, 100 blanks and the code, at least three digits; the code is
// read back whole, from after the last blank.
QStringList ServicosDisponiveis(db::Connection &req);
QString LinhaServico(const QString &descricao, qint64 codigo);
int CodigoLinhaServico(const QString &linha);

// Default budget of a type (connection type 0), by service code.
struct ItemPreOrcamento {
    qint64 codigo = 0;
    db::Dinheiro qtde;
};
QVector<ItemPreOrcamento> PreOrcamento(db::Connection &req, qint64 codRequerimento);

// True when the type refuses customers with debts (code 0 never does).
bool Verifica_bloqueio(db::Connection &req, qint64 codRequerimento);
// True when a cut or reconnection order of the type may be created for the
// connection: no open request of a type that forbids it.
bool verificacoes(db::Connection &req, qint64 codRequerimento, qint64 codLigacao);

// ---- budget lines ----

// One line of LstServicos_e_Materiais (72 characters).
struct LinhaOrcamento {
    QString tipo;          // "S", "M" or "T"
    QString nome;
    db::Dinheiro qtde;     // a duration as hours.minutes when `hora`
    bool hora = false;
    db::Dinheiro valor;
    int tipoRequerimento = 0;
    qint64 codigo = 0;
};
QString MontaLinha(const LinhaOrcamento &l);
LinhaOrcamento LeLinha(const QString &linha);
// "###,###,##0.00" with the comma as decimal mark and the point grouping.
QString FormataValor(db::Dinheiro v);
// A number typed by a clerk ("1.234,56", "12,5", "10"); none otherwise.
using requests::LeValor;
// Minutes of an hours.minutes quantity and back.
int MinutosDe(db::Dinheiro horasMinutos);
db::Dinheiro DeMinutos(int minutos);
inline constexpr int kMaxMinutos = 99 * 60 + 59;
// `valor` rounded to cents, half away from zero, after dividing by `n`.
db::Dinheiro DivideCentavos(db::Dinheiro valor, qint64 n);

// The budget list: lines kept in text order (materials, services, fees).
struct Orcamento {
    QStringList linhas;
    db::Dinheiro totalServicos, totalMateriais;
    db::Dinheiro total() const;
    void insere(const QString &linha);
};

enum class Operacao { Inclusao, Exibicao, Exclusao };
Operacao OperacaoDe(const QString &vTipo); // "Inclusão", "Exibição", other

// AjustaExibe_Orcamento without the window: adds, merges, shows or removes
// the line of service `codigo`, then recomputes the subtotals and (except
// when showing) the fee lines. `vQtde` takes the merged quantity.
// `tipoRequerimento` is the type the new line belongs to. False (after a
// box) when a duration would pass 99:59; the list is then unchanged.
bool AjustaOrcamento(db::Connection &req, Orcamento &o, Operacao op, qint64 codigo, db::Dinheiro &vQtde,
                     db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado,
                     int tipoRequerimento);

// ---- instalments ----

struct EntradaParcelas {
    db::Dinheiro total;       // sum of the budget lines
    QString tipoCobranca;     // text of the charging combo
    QString desconto, parcelas, entrada; // box texts
    db::Dinheiro valorPago;
    bool entradaDigitada = false;
};
struct Parcelas {
    db::Dinheiro total, aPagar, desconto, vrParcelas, entrada;
    int parcelas = 0;
    QString textoParcelas() const; // "#000"
};
Parcelas Calcula_Parcelas(const EntradaParcelas &e);
// The number of instalments a box holds: blank, non-numeric or negative
// reads as 1. `numerico` tells whether the text was a number at all.
int LeParcelas(const QString &texto, bool *numerico = nullptr);

// ---- addresses and bill review ----

// The street line of one street (any municipality, any situation); none
// for a code not above 0 or not registered.
std::optional<QString> LinhaLogradouroDe(db::Connection &contas, qint64 codLogradouro);

// One bill of a bill review and what its month billed.
struct ContaRevisao {
    qint64 numGuia = 0;
    QString dataRef;            // "yyyymm"
    QString dvGuia;
    db::Dinheiro valorConta;
    qint64 leitura = 0, ocorrencia = 0, volume = 0;
    QDateTime dataLeitura;      // invalid when none
    db::Dinheiro agua, esgoto, multas, outros;
};
// The 137-character line of LstRevisaoConta: guide number (1-14), value,
// then from position 64 the month's reading and amounts.
QString LinhaRevisaoConta(const ContaRevisao &c);
// An amount as 11 characters: "00000000.00", or "-0000000.00" below zero,
// with the workstation's decimal separator.
QString ValorRevisao(db::Dinheiro v);
// Every open bill of the connection with its own month's billed data, in
// month order; none when nothing was billed (situations '1' and 'I').
QVector<ContaRevisao> ContasRevisao(db::Connection &contas, qint64 codLigacao);

} // namespace rq::diversos
