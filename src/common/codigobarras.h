#pragma once
// Check digits of guide, request and work-order numbers, and the 44-digit
// collection bar code (FEBRABAN "arrecadação") of the utility's own slips.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rq {

// One guide (slip) as the payment-code routines take it.
struct DadosFichaComp {
    int Tipo = 0;          // 5 a request's slip; 0 a bill; 1, 3, 4 other accounts guides
    int Indice = 0;        // instalment
    int Num_guia = 0;      // request number, or connection code
    QString Data_ref;      // "yyyymm"
    int TipoEnvio = 0;
    db::Dinheiro ValorGuia;
    QDate DataEmissao;
    QDate DataVencimento;
    QString GuiaCodBarras; // registered-slip number
    int dv_guia = 0;
};
DadosFichaComp Limpa_DadosFichaComp();

// A collection code with its typed line and the four blocks of that line.
struct DadosCodigoBarras {
    QString CodigoBarras;   // the 44 digits without the general check digit (43)
    QString LinhaDigitavel; // the four blocks joined by blanks
    QString Bloco01, Bloco02, Bloco03, Bloco04; // 11 digits, "-", check digit
};

// Modulo 10 over a string of digits, weights 2, 1, 2, ... from the right.
int Calcula_Modulo10(QStringView digitos);

// Check digit of a guide, request or work-order number: modulo 11 when the
// shared parameter ModuloDVGuia is exactly "MODULO 11", else modulo 10.
// Characters other than digits are skipped.
int Calcula_DVGuia(const QString &numero);
int Calcula_DVGuia(qint64 numero);
void Calcula_DVGuia(const QString &numero, int &dv);

// The 14 digits of a guide's typed number (kind, index, number, month, year):
// empty when a field does not fit its width.
QString Monta_ChaveGuia(const DadosFichaComp &guia);
// Check digit of a request (number, "yyyymm") and of a work order (number, year).
int Calcula_DVRequerimento(int numero, const QString &dataRef);
int Calcula_DVOS(int numero, int ano);

// A FEBRABAN segment this system's collection codes can carry: one digit, 1
// to 5, 7 or 9. 0 and 8 are defined by none, and every bank and validator
// refuses their codes; segment 6 identifies the company by the first eight
// digits of its CNPJ at positions 16-23, where these codes carry the
// company code and the due date.
bool SegmentoFebraban(const QString &segmento);
// Why a segment cannot carry these codes, naming it ("O segmento Febraban
// 6 ..."); empty for an accepted or an empty one.
QString MotivoSegmentoFebraban(const QString &segmento);

// The collection code of a guide. Reads tipo_autarquia and ident_empresa of
// the accounts database's Controle row (through `conexao`, the accounts
// connection when null). Every field must fit its width: a guide or a
// Controle row that does not gives an empty record, as a database failure does.
// `controle`, when given, is that row as read by LeControleArrecadacao (a
// caller writing many guides reads it once).
DadosCodigoBarras Gera_CodigoBarrasArrecadacao(const DadosFichaComp &guia, db::Connection *conexao = nullptr,
                                               const db::Rows *controle = nullptr);
// The Controle row the collection code takes its fields from (none when there
// is none); nullopt on a database failure the clerk did not retry.
std::optional<db::Rows> LeControleArrecadacao(db::Connection &c);

} // namespace rq
