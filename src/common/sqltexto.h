#pragma once
// SQL text helpers and small shared utilities. New code binds its values;
// these keep the text forms that older routines and stored texts rely on.

#include "common/codigobarras.h"
#include "platform/db/banco.h"

#include <QString>
#include <QVariant>

class QWidget;
class QToolBar;

namespace rq {

// An SQL expression by mode, meaning the same on both backends:
// 1 a date literal (or NULL), 2 the first day of an SQL "yyyymm" text,
// 3 the first day of an SQL date's month, 4 and 5 integer casts, 6 a date as
// "dd/mm/yyyy" text, 7 the flag type, 8 the last second of a date; other: "".
QString Formata_DataSQL(int modo, const QString &texto, const db::Dialect *dialeto = nullptr);
QString Formata_TextoSQL(const QString &texto);
QString Trata_Aspas(const QString &texto);
// A table of a suite database, for SQL run on `em` (qualified when no
// connection is named).
QString Monta_NomeTabela(const QString &banco, const QString &tabela, const db::Connection *em = nullptr);

// First column of the first row, or the default. Failures give the default
// unless `propaga` is set.
QVariant Busca_ValorSQL(const QString &sql, const QVariant &padrao, db::Connection *conexao = nullptr,
                        bool propaga = false, const db::Binds &binds = {});
db::Rows Abre_Recordset(const QString &sql, db::Connection *conexao = nullptr, const db::Binds &binds = {});

// Object types: "U" table, "V" view, "TR" trigger, "FN"/"IF"/"TF" function.
bool Existe_ObjetoBD(const QString &nome, bool qualquerTipo, const QString &tipo);
bool Existe_ObjetoBD_NoLock(const QString &nome, const QString &tipo);
bool Existe_Objeto(db::Connection &c, const QString &nome, bool qualquerTipo, const QString &tipo);

// Compacts a SQLite file whose free pages have grown large; nothing on PostgreSQL.
void Reduz_LogBanco(db::Connection &c);

void Foco_Controle(QWidget *controle);
void Ajusta_BarraFerramentas(QToolBar *barra, int larguraTela, int alturaTela);
void Ajusta_BarraFerramentas(QToolBar *barra);

QString Calcula_DigitoModulo11(const QString &digitos);
// The 14 characters of a CNPJ, numeric or alphanumeric (upper-case letters
// in the first twelve places), carry their two check digits.
bool Confere_DigitosCNPJ(const QString &texto);
bool Confere_DigitosCPF(const QString &texto);
QString Soma_Digitos(qint64 numero);

// "0" in the code and the line, empty blocks.
DadosCodigoBarras Limpa_CodigoBarras();

// Windows-1252 bytes; letters and digits as they are, blank as "+", the rest %XX.
QString Codifica_URL(const QString &texto);

} // namespace rq
