#pragma once
// Registration-change items: the catalogue of item codes (01 to 41 and 90),
// the exact text of each item's new and previous value as a change row
// (Requerimento_AltCad) stores it, and the writer of one row. The encoders
// take plain values, never widgets, so the windows, the printing and the
// transfer that applies the rows read one layout. Lives in the request
// library, below the transfer, so its appliers share it.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::altcad {

struct Item {
    int codigo;
    const char *legenda; // caption the printed request puts before the value
    const char *caixa;   // tick box of the integrated window; "" for none
};
// Every item, in code order (21 beside 03, 90 last).
const QVector<Item> &Catalogo();
// The item of a code; nullptr for a code outside the catalogue.
const Item *ItemDe(int codigo);
// "01".."41", "90".
QString Codigo(int codigo);

// The codes of a permission list, two characters at a time from its start
// (an odd last character is not read); pieces that are no code of the
// catalogue are dropped, a code listed twice stays twice.
QVector<int> CodigosPermissao(const QString &lista);

// What the writer stores as the new value: trimmed, one blank when empty.
QString ValorGravado(const QString &novo);

// ---- new values ----
// 02, 03: street code read after the line's last " - " (four digits; a
// longer code whole) + number + complement (at most 10).
QString Endereco(const QString &linhaRua, const QString &numero, const QString &complemento);
constexpr int kLarguraComplemento = 10;
// 05: ten three-digit fields, each trimmed, no separators.
QString Economias(const QStringList &campos);
// 06: day + "-" (previous month), "+" (next month) or "0".
QString Vencimento(const QString &dia, const QString &referencia);
// 09: number padded to 15 + diameter padded to 6; 21 blanks without number.
QString Hidrometro(const QString &numero, const QString &diametro);
QString HidrometroAnterior(const QString &numeroAtual, const QString &diametroMostrado);
// 10: "1" water, "2" water and sewer, "3" otherwise.
QString Servico(const QString &texto);
// 11: the charge-type code, the first two characters trimmed.
QString TipoCobranca(const QString &texto);
// 13: the last five characters (service "000" and index "00") of each
// selected line, in list order.
QString ServicosAux(const QStringList &linhasSelecionadas);
// 15, 29: "@@@.@@@.@@@-@@" of the digits.
QString Cpf(const QString &texto);
// 17: end date (first 8 characters) + code as "000" + "#" per agreement
// entry (EntradaConvenio).
QString Convenios(const QStringList &linhas);
// 18, one term: "@@/@@/@@@@" of the digits typed.
QString PrazoCorte(const QString &texto);
// 18, terms by bill: rows of the cut-off hand-over list (column 0 the
// connection, an empty one ends the list; 1 the month "yyyymm"; 4 the term
// "dd/mm/yyyy" or blank); 14 characters per bill, at most 1000 bills.
QString PrazosCorte(const QVector<QStringList> &linhas);
// 19: "0" own route, "1" held, "2" mail, "3" internet, "0" otherwise.
QString TipoEntregaConta(const QString &texto);
// 20: inscription rows as the inscription dialog keeps them (index 0
// sequence, empty or "999999" skipped; 1 inscription; 2 category; 3 built
// area; 4..9 characteristics, carried only with waste table 7; 10 charge),
// each ending in "#".
QString Inscricoes(const QVector<QStringList> &linhas, int tabelaLixo);
// 32, registering: bank "000" + agency "0000" (characters 7 to 10 of the
// bank line) + account + check digit.
QString DcoCadastro(const QString &linhaBanco, const QString &conta, const QString &dv);
QString DcoCancelamento(const QString &motivo);
// 32, previous value of a registering: the active automatic-debit row.
QString DcoAnterior(qint64 codBanco, qint64 codAgencia, const QString &conta);
// 33: the fixed-consumption hand-over list (indexes 0 to 5), 34 characters.
QString ConsumoFixo(const QStringList &dados);
// 34, previous value: the built area with two decimals and the decimal comma.
QString AreaConstruidaAnterior(db::Dinheiro area);
// 41: the kind when its first letter differs from the current kind letter,
// then " " + the date when it differs from the current one ("dd/mm/yyyy").
QString Ligacao(const QString &tipoLigacao, const QString &letraAtual, const QString &dataNova,
                const QString &dataAtual);
QString LigacaoAnterior(const QString &letraAtual, const QDateTime &terminoAtual);

// 40: one group per changed re-registration field.
struct CampoRecad {
    QString campo, titulo, valor, texto;
};
QString Recadastro(const QVector<CampoRecad> &campos);

// 90: one group per marked row of the additional-data grid.
struct DadoAdicional {
    QString campo;
    bool marcado = false;
    QString novo, anterior, tipoDado;
};
// "þ" in a yes/no cell is the ticked glyph.
inline const QChar kMarcado = QChar(0x00FE);
QString DadosAdicionais(const QVector<DadoAdicional> &linhas);

// Writes one change row of a request through `c` (the connection holding
// the caller's transaction). A row already there for the item is a fault of
// the save (it deletes the request's rows first): nothing written, false so
// the save fails and, once rolled back, shows kErroLinhaAltCad. Database
// failures reach the caller.
inline const char *const kErroLinhaAltCad = "Erro na procura da Alt. Cadastral....";
bool Atualiza_Requerimento_AltCad(db::Connection &c, qint32 numRequerimento, const QString &dataRef, int codigo,
                                  const QString &novo, const QString &anterior);
// Change rows of distinct items, as that writer writes each, in as few
// statements as they fit: for a save that deleted the request's rows first.
struct LinhaAltCad {
    int codigo = 0;
    QString novo, anterior;
};
void InsereLinhasAltCad(db::Connection &c, qint32 numRequerimento, const QString &dataRef,
                        const QVector<LinhaAltCad> &linhas);

} // namespace rq::altcad
