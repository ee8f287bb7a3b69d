#pragma once
// Small text routines of the suite: dates and numbers written for SQL text,
// fixed-width filling, accents removed, lines cut to a width, the
// calculation memo's lines and a check of web addresses.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace suite {

// "'2024-03-05'" with the delimiter "'".
QString Formata_DataISO(const QDate &data, const QString &delimitador);
// A point as the decimal mark and no grouping, whatever the workstation's
// locale ("1234.5").
QString Formata_NumeroSQL(double valor);

enum ModoCompleta { kDireita = 1, kEsquerda = 2, kCentro = 3 };
// The trimmed text padded with the first character of `caractere` (or cut)
// to `tamanho`: right-aligned, left-aligned or centred; another mode gives
// the trimmed text.
QString Completa_Texto(const QString &texto, int modo, int tamanho, const QString &caractere);
// The trimmed text with accented Portuguese letters made plain.
QString Retira_Acentos(const QString &texto);
// Lines of at most `largura` characters, cut anywhere or between words (a
// longer word is cut by characters).
QStringList Quebra_TextoEmLinhas(const QString &texto, int largura, bool porCaractere);
// One more line of the calculation memo (a memo of blanks only is replaced).
void Acrescenta_MemoriaCalculo(const QString &texto);
// An HTTP or HTTPS address with a dotted host and, at most, a port.
bool Valida_URL(const QString &url);

// A value as a clerk reads it under the regional settings (decimal comma,
// dates day/month/year); NULL is empty.
QString TextoRegional(const QVariant &valor);

} // namespace suite
