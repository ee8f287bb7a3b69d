#pragma once
// Manual write-off of request slips (guides) by bank batch: reading a guide
// number, opening a batch, and entering or removing one guide. The window
// gathers its boxes into these types; every rule runs here on the request
// database's connection, so it is tested without widgets.
//
// Inserting and removing are one transaction each: the guide, the batch
// cover created with the first guide or deleted with the last, and the
// audit row of the cover. The cover row is created or found and locked
// first, and the guide's position is drawn under that lock as the batch's
// highest plus one, so two workstations entering into one batch never share
// a position nor collide on the cover's key.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rq::baixa {

inline constexpr const char *kTitulo = "Controle de Dados";

// A batch: payment date, bank, agency and batch number.
struct Lote {
    QDate dtPagto;
    int banco = 0;
    int agencia = 0;
    int lote = 0;
    bool completo() const { return dtPagto.isValid() && banco > 0 && lote > 0; }
    bool operator==(const Lote &) const = default;
};

// The audit text of a batch ("DT PAGTO: dd/mm/yyyy, BANCO: 001-0123, LOTE: 005").
QString TextoAuditoriaLote(const Lote &l);
// Writes a batch audit row (303 created, 304 deleted, 305 opened) through `c`.
void AuditaLote(db::Connection &c, const QString &operacao, const Lote &l);
// The batch opened on screen (305), through the accounts connection.
void AuditaAberturaLote(const Lote &l);

// ---- The payment date.
enum class DataPagto { Vazia, Invalida, Futura, Antiga, Aceita };
// Antiga: more than four days back; `dias` gets the days elapsed.
DataPagto ConfereDataPagto(const QDate &data, const QDate &hoje, int *dias = nullptr);
QString PerguntaDataAntiga(const QDate &data, int dias);

// ---- The agency list: "001/0123  (BANCO - AGENCIA)" with the bank and
// agency codes beside each line.
struct Agencia {
    int banco = 0;
    int agencia = 0;
    QString texto;
};
QVector<Agencia> Enche_combo(db::Connection &contas);

// ---- Opening a batch.
struct Capa {
    int qtde = 0;
    db::Dinheiro valor;
    int situacao = 0;
};
struct LoteAberto {
    bool reutilizado = false;  // guides carry the batch but it has no cover
    std::optional<Capa> capa;
    int qtdeLancada = 0;       // guides of the batch, in any state
    db::Dinheiro valorLancado;
};
LoteAberto AbreLote(db::Connection &c, const Lote &l);
// The count and sum of the batch's guides, in any state.
void TotaisLote(db::Connection &c, const Lote &l, int &qtde, db::Dinheiro &valor);

// A declared figure written to an open cover, over the one `carregada`
// (the cover as the window loaded it) had: Atualizado (nothing written)
// when the cover is updated, AlteradaFora when another workstation declared
// another figure meanwhile; no cover: nothing to write, Gravada. `atual`
// takes the cover as stored after.
enum class Declarado { Qtde, Valor };
enum class Declaracao { Gravada, Atualizado, AlteradaFora };
Declaracao GravaDeclarado(db::Connection &c, const Lote &l, Declarado qual, const Capa &carregada, int qtde,
                          db::Dinheiro valor, Capa *atual);

// ---- Reading a guide number.
enum class Modo { Digitado, CodBarras };
struct ChaveGuia {
    int tipo = 0;
    int indice = 0;
    qint32 num = 0;
    QString ref;   // "yyyymm"
    int dv = -1;   // -1: the bar code carries no guide digit (the shell's layout)
};
struct LeituraGuia {
    bool ok = false;
    QString mensagem;   // empty: nothing to say
    int estilo = 0;     // caixa style of the message
    int limpa = 2;      // Limpa_Guia kind: 1 empties the box, 0 keeps it, 2 nothing
    QString textoBox;   // the typed number as written back into its box
    ChaveGuia chave;
    db::Row guia;
};
// The 15 digits of a typed number, or the fields of a 44-digit bar code:
// the "01" request-slip layout (guide digit at 44) or the shell's own
// collection code (payment date at 20-27, checked by its general digit).
LeituraGuia TestaNum_Guia(db::Connection &c, Modo modo, const QString &texto, const QString &identEmpresa);
// The request of a guide: its requester, or nullopt when missing.
std::optional<QString> NomeRequerente(db::Connection &c, const ChaveGuia &k);

// ---- Inserting and removing.
struct Resultado {
    bool gravou = false;
    QString mensagem;
    int estilo = 0;
    bool capaCriada = false;
    bool capaExcluida = false;
};
// "Esta conta já foi lançada no dia ..." for the guide's own batch.
QString TextoLoteGuia(const QString &inicio, const db::Row &guia, const QString &fim);
Resultado InsereGuia(db::Connection &c, const Lote &l, const ChaveGuia &k, int qtdeDeclarada,
                     db::Dinheiro valorDeclarado);
// `confirma` is asked, before any lock is taken, when the guide belongs to
// another batch; false leaves everything as it was.
Resultado ExcluiGuia(db::Connection &c, const Lote &l, const ChaveGuia &k,
                     const std::function<bool(const QString &pergunta)> &confirma);

} // namespace rq::baixa
