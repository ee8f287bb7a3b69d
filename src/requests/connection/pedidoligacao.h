#pragma once
// Routines of the connection-request window (FrmPedidoLigacao) that need no
// widget: what it reads when it opens, the item texts of its lists (codes
// sit at fixed places, so the saving and the loading read them back), the
// checks its fields run when the clerk leaves them, the meter check and the
// request-number draw. The window gathers its controls, calls these and
// shows the result.

#include "common/camposfixos.h"
#include "common/modelo_entradas.h"
#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QDate>
#include <optional>

namespace rq::ligacao {

// The `Controle` row as the window reads it when it opens.
struct ControlePedido {
    bool existe = false;
    QString tipoRotaLeit = "1";
    int diasVenc = 0;
    QString buscaRedeProx = "N";
    QString dataUltFech; // "yyyymm", trimmed; empty when no month is closed
    int nivelInteg = 0;
    QString icmsNomenclatura;
    bool dividaAtiva = false; // PossuiDividaAtiva "2"
    int leituraComImpConta = 0;
    int utilizaTabAdicional = 0;
    int tabelaLixo = 0;
    QString osDivideNatureza;
};
ControlePedido LeControlePedido(db::Connection &contas);
// The reference month of new requests: the month after the last closing
// ("yyyymm"); empty when no closing is recorded.
QString DataProc(const QString &dataUltFech);
// Service 3 charges water but no sewer: its connections pay ICMS.
bool IcmsPadraoServico(db::Connection &contas);

// One list item: its text and the code the text carries; the street list
// goes to the boxes' model as it is read.
using Item = EntradaLista;

// Street item, 95 characters for a four-digit code: name (cut to 20),
// type (8), district as stored (26), trimmed locality (25), code "0000",
// joined by " - ". A longer type, district or locality is cut so the code
// stays at the end.
QString LinhaLogradouro(const QString &nome, const QString &tipo, const QString &bairro, const QString &localidade,
                        qint64 codigo);
// The widest such line (a code of up to ten digits): what a street box takes.
int LarguraLinhaLogradouro();
// Active streets with code above 0, in the server's order; only those of
// the operator's municipalities when `restringe`.
QVector<Item> Logradouros(db::Connection &contas, bool restringe, const QString &municipios);
// Its statement: code, name, type, district, locality, in that order.
db::Read LeituraLogradouros(bool restringe, const QString &municipios);
// Trimmed description padded to 30, then the code "00".
QString LinhaMaterial(const QString &descricao, qint64 codigo);
// The six material and location lists, by `Tipo` 0 to 5.
QVector<QVector<Item>> Materiais(db::Connection &contas);
// Auxiliary services: display text, 30 blanks, service "000", index "00".
QStringList ServicosAux(db::Connection &contas);
// Customer billing types "00 DESCRIPTION"; `padrao` gets the last one marked "S".
QStringList TiposCobrancaCad(db::Connection &contas, QString &padrao);
// Bank agencies (agency 0, the bank itself, is left out).
QStringList BancosAgencias(db::Connection &contas);
QString LinhaBanco(const db::Row &b);
// Condominium apportionment items by the setting (accounts CONTROLE 43).
QStringList ItensRateio(const QString &configuracao);
extern const QStringList kItensCondominio;
// The charging types a type offers, in order.
QStringList ItensTipoCobranca(const QString &emiteConta, const QString &informaContas);
// The charging type's text by its code; empty for an unknown code.
QString TextoTipoCobranca(int codigo);
// Meter diameters in use by customers, once each in the server's order; a
// blank entry when some customer has none.
QStringList Diametros(db::Connection &contas);
// Its statement.
QString LeituraDiametros();

// Reservoirs registered; two or more switch the look-up on.
int ContaReservatorios(db::Connection &contas);
bool ExisteReservatorio(db::Connection &contas, qint64 reservatorio);
// `Mascara_ContaCorrente` of the bank's own row (agency 0); none without
// the row, 0 for a null mask.
std::optional<qint64> MascaraContaBanco(db::Connection &contas, qint64 codBanco);
// True when the tariff annex (tariff 1) has the pair; a blank sub-category
// becomes "0". Refused: beep and the error box.
bool ChecaAnexo(const QString &categoria, QString &subCategoria);

// Meter number format by the setting CONTROLE 163 ("2": 10 or 12
// characters, "S": no format check, else 10).
enum class FormatoHidrometro { Vazio, Valido, SemConferencia, L10, L12, P1, Ano, Serie };
struct ConferenciaHidrometro {
    FormatoHidrometro formato = FormatoHidrometro::Vazio;
    QString numero;          // upper case
    bool consultaCadastro = false; // the register look-up runs
};
ConferenciaHidrometro ConfereHidrometro(const QString &texto, const QString &configuracao);
QString MensagemHidrometro(FormatoHidrometro f);
// True when the meter is already a customer's or another request's.
bool Verifica_ult_Hidrometro(const QString &numero);

// Draws the next request number. vTipo 1 draws on `c`, inside the caller's
// transaction; any other value writes the counter at once. 0 when the
// counter row is missing, after the box kErroUltimoRequerimento (vTipo 1:
// the caller shows it once its transaction is rolled back).
inline const char *const kErroUltimoRequerimento =
    "Atenção...! Erro na busca do último número do requerimento. Verifique...!";
qint32 Busca_Ultimo_Codigo(db::Connection &c, int vTipo);
// "000000.MMYYYY-d"
QString NumeroMostrado(qint32 numero, const QString &dataRef);
// The number and reference ("yyyymm") of a shown request number.
bool LeNumeroMostrado(const QString &texto, qint32 &numero, QString &dataRef);

// Phone checks on the digits typed: a landline has none or 10; a cell
// none, 10 or 11.
bool TelefoneValido(const QString &digitos);
bool CelularValido(const QString &digitos);

// "dd/mm/yyyy" of the eight digits typed; invalid date otherwise.
QDate DataDigitada(const QString &digitos);

// Measures on leaving: "##,###,##0.00" of a number in the workstation's
// locale; nullopt when it is not a number.
std::optional<QString> Medida(const QString &texto);

} // namespace rq::ligacao
