/*
 * Compares the row a screen loaded with the row as stored now, and lets a write or an action go on
 * only when the two agree where it matters. lembra fills the remembered columns and values; grava
 * and confere first check that the columns they rely on were remembered, then take the current row
 * through rele and measure it with mudadas. Both must run in the caller's open transaction, since
 * the lock taken by the re-read has to last until the caller commits. Refusals leave as
 * exceptions, so neither method returns a failure code.
 */
#include "platform/db/retrato.h"
#include "platform/db/reserva.h"

#include <stdexcept>

namespace db {

namespace {

QString comoTexto(const QVariant &v)
{
    if (v.isNull())
        return {};
    QString t = v.toString();
    // Only the end is trimmed: "AB  " equals "AB", but " AB" does not.
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

} // namespace

namespace {

QString textoDesatualizado(Desatualizado::Motivo m, const QString &campo)
{
    if (m == Desatualizado::Motivo::Removido)
        return QString::fromUtf8("Registro não encontrado: foi excluído em outra estação depois de carregado nesta "
                                 "tela. Nada foi gravado e a tela foi recarregada.");
    if (!campo.isEmpty())
        return QString::fromUtf8("O campo \"%1\" foi alterado em outra estação depois de carregado nesta tela. Nada "
                                 "foi gravado e a tela foi recarregada com o que está gravado agora: confira e refaça "
                                 "a alteração.")
            .arg(campo);
    return QString::fromUtf8("Este registro foi alterado em outra estação depois de carregado nesta tela. Nada foi "
                             "feito e a tela foi recarregada com o que está gravado agora: confira antes de repetir a "
                             "operação.");
}

} // namespace

// what() is the clerk's text too: a refusal that reaches the error
// translator still reads as one.
Desatualizado::Desatualizado(Motivo m, QString campo)
    : std::runtime_error(textoDesatualizado(m, campo).toStdString()), motivo_(m), campo_(std::move(campo))
{
}

// The base class is built first, so what() copies the text before it is moved into texto_.
Desatualizado::Desatualizado(Motivo m, QString campo, QString texto)
    : std::runtime_error(texto.toStdString()), motivo_(m), campo_(std::move(campo)), texto_(std::move(texto))
{
}

QString Desatualizado::texto() const { return texto_.isEmpty() ? textoDesatualizado(motivo_, campo_) : texto_; }

// The comparison is on text, so the number 5 equals the text "5", while the number 1.5 differs
// from the text "1.50".
bool mesmoValor(const QVariant &a, const QVariant &b) { return comoTexto(a) == comoTexto(b); }

Row comValores(const Row &linha, const QVector<Alteracao> &alteradas)
{
    QStringList nomes = linha.names();
    QVector<QVariant> valores;
    for (int i = 0; i < linha.size(); ++i)
        valores << linha.at(i);
    for (const Alteracao &a : alteradas) {
        // The position is looked up in the original row; a column it lacks is appended at the end.
        const int i = linha.index(a.coluna);
        if (i >= 0) {
            valores[i] = a.valor;
        } else {
            nomes << a.coluna;
            valores << a.valor;
        }
    }
    return Row(nomes, valores);
}

Retrato::Retrato(QString tabela, QString onde, Binds chave, QString banco)
    : tabela_(std::move(tabela)), onde_(std::move(onde)), banco_(std::move(banco)), chave_(std::move(chave))
{
}

void Retrato::lembra(const Row &carregada, const QStringList &colunas)
{
    // Labels survive this, so a reload need not set them again.
    esquece();
    for (const QString &c : colunas.isEmpty() ? carregada.names() : colunas) {
        // Names differing only in case count once, under the first spelling: "Status", "status"
        // keeps "Status".
        if (valores_.contains(c.toLower()))
            continue;
        colunas_ << c;
        valores_.insert(c.toLower(), carregada.value(c));
    }
}

Retrato &Retrato::rotulo(const QString &coluna, const QString &rotulo)
{
    rotulos_.insert(coluna.toLower(), rotulo);
    return *this;
}

QVariant Retrato::carregada(const QString &coluna) const { return valores_.value(coluna.toLower()); }

QString Retrato::rotuloDe(const QString &coluna) const { return rotulos_.value(coluna.toLower(), coluna); }

// Without the value loaded a change made elsewhere cannot be seen: a
// screen that forgot to remember a column it writes or checks would
// overwrite or act unseen, so it fails loudly instead.
void Retrato::exigeLembrada(const QString &coluna, const char *uso) const
{
    // Tests for the key, not the value, because a column loaded as NULL was still remembered.
    if (!valores_.contains(coluna.toLower()))
        throw std::logic_error(QString("db::Retrato::%1: column %2 of %3 was not remembered when the screen loaded "
                                       "the row (lembra), so a change made elsewhere could not be seen")
                                   .arg(QString::fromLatin1(uso), coluna, tabela_)
                                   .toStdString());
}

Row Retrato::rele(Connection &c, const Reserva *propria) const
{
    const Rows r = Reserva::releParaGravar(c, tabela_, onde_, chave_, banco_, propria);
    if (r.isEmpty())
        throw Desatualizado(Desatualizado::Motivo::Removido);
    return r.front();
}

// Names come back as lembra first spelled them, which is why callers search the list ignoring
// case.
QStringList Retrato::mudadas(const Row &atual) const
{
    QStringList fora;
    for (const QString &c : colunas_)
        if (!mesmoValor(valores_.value(c.toLower()), atual.value(c)))
            fora << c;
    return fora;
}

Gravacao Retrato::grava(Connection &c, const QVector<Alteracao> &alteradas, const Reserva *propria) const
{
    for (const Alteracao &a : alteradas)
        if (!a.carimbo)
            exigeLembrada(a.coluna, "grava");
    Gravacao g;
    g.antes = rele(c, propria);
    g.mudadasFora = mudadas(g.antes);
    QStringList sets;
    Binds binds;
    for (const Alteracao &a : alteradas) {
        // Both workstations wrote the same value: nothing is lost.
        if (mesmoValor(g.antes.value(a.coluna), a.valor))
            continue;
        // Say "A" was loaded and "B" is stored now: a clerk's "B" was skipped above, while "C" is
        // refused here. The throw comes before the UPDATE is built, so columns already accepted
        // are not written either.
        if (!a.carimbo && g.mudadasFora.contains(a.coluna, Qt::CaseInsensitive))
            throw Desatualizado(Desatualizado::Motivo::Alterado, rotuloDe(a.coluna));
        sets << a.coluna + " = ?";
        binds << a.valor;
        g.gravadas << a.coluna;
    }
    // With no column left the SET list would be empty and the SQL invalid. The key's values follow
    // the new ones because the WHERE placeholders come last.
    if (!sets.isEmpty())
        c.exec("UPDATE " + c.tableName(banco_, tabela_) + " SET " + sets.join(", ") + " WHERE " + onde_,
               binds + chave_);
    return g;
}

Row Retrato::confere(Connection &c, const QStringList &estado, const Reserva *propria) const
{
    for (const QString &col : estado)
        exigeLembrada(col, "confere");
    const Row agora = rele(c, propria);
    const QStringList fora = mudadas(agora);
    // With `estado` empty and nothing remembered, only the row's existence is checked.
    for (const QString &col : estado.isEmpty() ? colunas_ : estado)
        if (fora.contains(col, Qt::CaseInsensitive))
            throw Desatualizado(Desatualizado::Motivo::Alterado);
    return agora;
}

} // namespace db
