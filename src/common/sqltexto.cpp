/*
 * Builds SQL text, runs small queries and checks document numbers for the rest of the program.
 * When the caller names no dialect or connection, the shared state supplies one, usually the
 * accounts connection. Failures are handled differently by routine: the single-value reader and
 * the object checks can hide them, while opening a set of rows lets them through. The check-digit
 * and encoding helpers depend on nothing but their arguments.
 */
#include "common/sqltexto.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/validacao.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>
#include <QToolBar>
#include <QWidget>

namespace rq {

namespace {

// The caller's dialect wins, then that of the accounts connection. With neither, SQLite's is used,
// so SQL text can be built before a connection exists.
const db::Dialect &dialetoAtual(const db::Dialect *d)
{
    if (d)
        return *d;
    if (estado().Conexao_Contas)
        return estado().Conexao_Contas->dialect();
    return db::sqliteDialect();
}

// Day-first forms are tried before year-first ones. Each form must match the whole text, so
// "05/03/2024" passes over those with a time and is read at midnight. Empty or unreadable text
// gives an invalid date, and the caller decides what that means.
QDateTime leDataTexto(const QString &t)
{
    const QString s = t.trimmed();
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy H:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        QDateTime d = QDateTime::fromString(s, f);
        if (d.isValid())
            return d;
    }
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        QDateTime d = QDateTime::fromString(s, f);
        if (d.isValid())
            return d;
    }
    return {};
}

QString literalData(const QDateTime &d, const db::Dialect &di)
{
    QString lit = "'" + d.toString("yyyy-MM-dd HH:mm:ss") + "'";
    return di.dateLiteral(lit);
}

} // namespace

QString Formata_DataSQL(int modo, const QString &texto, const db::Dialect *dialeto)
{
    const db::Dialect &di = dialetoAtual(dialeto);
    switch (modo) {
    case 1: {
        QDateTime d = leDataTexto(texto);
        // An unreadable date becomes NULL here, while mode 8 throws for the same text.
        return d.isValid() ? literalData(d, di) : QString("NULL");
    }
    // Modes 2 to 6 take `texto` as an SQL expression, such as a column name, and hand it to the
    // dialect as it stands.
    case 2: {
        return di.yearMonthStart(di.castText(texto));
    }
    case 3:
        return di.monthStart(texto);
    case 4:
    case 5:
        return di.castInt(texto);
    case 6:
        return di.dateBr(texto);
    case 7:
        return di.smallIntType();
    case 8: {
        QDateTime d = leDataTexto(texto);
        if (!d.isValid())
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
        // Any time in the text is replaced, so the result can close a range that includes the
        // whole day: "05/03/2024 08:00" gives 2024-03-05 23:59:59.
        d.setTime(QTime(23, 59, 59));
        return literalData(d, di);
    }
    default:
        return {};
    }
}

// Only doubles the quotes; the caller still has to put the outer ones around the result, which
// `Formata_TextoSQL` does itself.
QString Trata_Aspas(const QString &texto)
{
    QString out = texto;
    out.replace("'", "''");
    return out;
}

QString Formata_TextoSQL(const QString &texto)
{
    return "'" + Substitui_Texto(texto, "'", "''", 1, -1, 0).trimmed() + "'";
}

QString Monta_NomeTabela(const QString &banco, const QString &tabela, const db::Connection *em)
{
    if (em)
        return em->tableName(banco, tabela);
    // With no connection named, the stored parameters decide: a schema name on a server, or the
    // upper-case database name when each database is a file.
    const db::Params &p = estado().parametrosBanco;
    if (!p.databasesAreFiles())
        return p.pgSchema(banco) + "." + tabela;
    return banco.toUpper() + "." + tabela;
}

QVariant Busca_ValorSQL(const QString &sql, const QVariant &padrao, db::Connection *conexao, bool propaga,
                        const db::Binds &binds)
{
    db::Connection *c = conexao ? conexao : estado().Conexao_Contas.get();
    try {
        // Thrown inside the try, so that a missing connection obeys `propaga` just as a failed
        // query does.
        if (!c)
            throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
        return c->scalar(sql, binds, padrao);
    } catch (const std::exception &) {
        if (propaga)
            throw;
        return padrao;
    }
}

db::Rows Abre_Recordset(const QString &sql, db::Connection *conexao, const db::Binds &binds)
{
    db::Connection *c = conexao ? conexao : estado().Conexao_Contas.get();
    if (!c)
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return c->query(sql, binds);
}

bool Existe_Objeto(db::Connection &c, const QString &nome, bool qualquerTipo, const QString &tipo)
{
    const QString t = tipo.trimmed().toUpper();
    if (qualquerTipo)
        return c.tableExists(nome) || c.viewExists(nome) || c.triggerExists(nome) || c.functionExists(nome);
    if (t == "U")
        return c.tableExists(nome);
    if (t == "V")
        return c.viewExists(nome);
    if (t == "TR")
        return c.triggerExists(nome);
    // Procedures ("P") are looked up as functions. A type not listed here gives false without
    // asking the database.
    if (t == "FN" || t == "IF" || t == "TF" || t == "P")
        return c.functionExists(nome);
    return false;
}

// False means either that the object is absent or that the look-up did not finish; the caller
// cannot tell which.
static bool existeProtegido(db::Connection *c, const QString &nome, bool qualquer, const QString &tipo)
{
    bool achou = false;
    Protecao p;
    bool ok = p([&] {
        if (!c)
            throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
        achou = Existe_Objeto(*c, nome, qualquer, tipo);
    });
    return ok && achou;
}

bool Existe_ObjetoBD(const QString &nome, bool qualquerTipo, const QString &tipo)
{
    return existeProtegido(estado().Conexao_Requerimento.get(), nome, qualquerTipo, tipo);
}

// Looks in the accounts database, whereas `Existe_ObjetoBD` looks in the request one, so the two
// are not interchangeable.
bool Existe_ObjetoBD_NoLock(const QString &nome, const QString &tipo)
{
    return existeProtegido(estado().Conexao_Contas.get(), nome, false, tipo);
}

void Reduz_LogBanco(db::Connection &c)
{
    if (!c.params().databasesAreFiles())
        return; // the server keeps its own log
    // The rollback journal leaves no log to cut; what grows is free pages.
    const qint64 livres = c.scalar("PRAGMA freelist_count", {}, 0).toLongLong();
    const qint64 total = c.scalar("PRAGMA page_count", {}, 0).toLongLong();
    // SQLite refuses VACUUM inside a transaction, hence the depth test. The free pages must pass
    // 100000 and also a quarter of the file: 120000 free pages are enough in a file of 400000, but
    // not in one of 500000.
    if (livres > 100000 && livres * 4 > total && c.transactionDepth() == 0)
        c.exec("VACUUM");
}

void Foco_Controle(QWidget *controle)
{
    if (controle && controle->isEnabled())
        controle->setFocus();
}

void Ajusta_BarraFerramentas(QToolBar *barra, int largura, int altura)
{
    if (barra && largura <= 800 && altura <= 600)
        barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void Ajusta_BarraFerramentas(QToolBar *barra)
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        Ajusta_BarraFerramentas(barra, s->size().width(), s->size().height());
}

// Weights 2 to 9 run from the right and then start again. For "123" the sum is 3*2 + 2*3 + 1*4 =
// 16, the remainder 5 and the digit 6. Text refused by `soDigitos` gives an empty result, not "0".
QString Calcula_DigitoModulo11(const QString &digitos)
{
    if (!soDigitos(digitos))
        return {};
    int soma = 0, peso = 2;
    for (int i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int d = 11 - soma % 11;
    if (d >= 10)
        d = 0;
    return QString::number(d);
}

namespace {

// A CNPJ's check digit over `base`: modulo 11 of each character's code
// minus 48 (a digit its value, "A" 17 ... "Z" 42), weights 2 to 9 from the
// right. -1 when a character is neither a digit nor an upper-case letter.
int digitoCNPJ(QStringView base)
{
    int soma = 0, peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        const char16_t c = base[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return -1;
        soma += (c - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one character, so both count as
    // 0.
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

} // namespace

bool Confere_DigitosCNPJ(const QString &texto)
{
    // Letters in the first twelve places since the alphanumeric CNPJ; the
    // check digits stay digits.
    if (texto.size() < 14)
        return false;
    const QStringView t(texto);
    const int d1 = digitoCNPJ(t.first(12));
    if (d1 < 0 || texto[12] != QChar(u'0' + d1))
        return false;
    // The second digit also weighs the first, which has already been found right at this point.
    const int d2 = digitoCNPJ(t.first(13));
    return d2 >= 0 && texto[13] == QChar(u'0' + d2);
}

bool Confere_DigitosCPF(const QString &texto)
{
    // A non-digit among the weighed characters makes the number invalid.
    if (texto.size() < 11 || !soDigitos(texto.left(9)))
        return false;
    // Weights fall from left to right, ending at 2. For "123456789" the first sum is 210,
    // remainder 1, digit 0; with that 0 added the second sum is 255, remainder 2, digit 9, so the
    // number must end in "09".
    auto digito = [](const QString &base, int pesoInicial) {
        int soma = 0;
        for (int i = 0; i < base.size(); ++i)
            soma += (base[i].unicode() - '0') * (pesoInicial - i);
        int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    const QString nove = texto.left(9);
    const int d1 = digito(nove, 10);
    const int d2 = digito(nove + QString::number(d1), 11);
    return texto.right(2) == QString("%1%2").arg(d1).arg(d2);
}

// The minus sign is skipped, so -57 gives "12". A sum below 10 gets a leading zero, and one above
// 99 keeps its three digits.
QString Soma_Digitos(qint64 numero)
{
    int soma = 0;
    for (QChar c : QString::number(numero))
        if (c.isDigit())
            soma += c.unicode() - '0';
    return QString("%1").arg(soma, 2, 10, QChar('0'));
}

DadosCodigoBarras Limpa_CodigoBarras()
{
    DadosCodigoBarras d;
    d.CodigoBarras = "0";
    d.LinhaDigitavel = "0";
    return d;
}

QString Codifica_URL(const QString &texto)
{
    QStringEncoder enc("windows-1252");
    const QByteArray bytes = enc.encode(texto);
    QString out;
    // Works on bytes, not characters, so an accented letter takes one %XX group: "AÇÃO 1" becomes
    // "A%C7%C3O+1".
    for (unsigned char b : bytes) {
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out += QChar(b);
        else if (b == ' ')
            out += '+';
        else
            out += QString("%%1").arg(int(b), 2, 16, QChar('0')).toUpper();
    }
    return out;
}

} // namespace rq
