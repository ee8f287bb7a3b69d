#pragma once
// A database failure as the error translator reads it: a description in the
// words it recognises (lock, duplicate key) or the driver's own text.

#include <QString>
#include <stdexcept>

namespace db {

// Column: a row read has no column of the name asked (a table older or
// newer than the program); `column()` names it.
enum class ErrorKind { Lock, Duplicate, Connection, Column, Other };

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, QString description, QString nativeCode = {})
        : std::runtime_error(description.toStdString()), kind_(kind),
          description_(std::move(description)), nativeCode_(std::move(nativeCode)) {}
    ErrorKind kind() const { return kind_; }
    const QString &description() const { return description_; }
    const QString &nativeCode() const { return nativeCode_; }

    static Error lock(const QString &machine = {});
    static Error duplicate(const QString &detail = {});
    // A required column left empty: the translator's null-value message,
    // not the driver's constraint text.
    static Error nulo(const QString &detail = {});
    // The server broke a deadlock by rolling this session's transaction
    // back (a Lock error); `impasse` names a second one to the clerk.
    bool deadlock() const { return nativeCode_ == "40P01"; }
    static Error impasse();
    // A row asked for a column it does not have.
    static Error semColuna(const QString &coluna);
    const QString &column() const { return column_; }
private:
    ErrorKind kind_;
    QString description_;
    QString nativeCode_;
    QString column_;
};

// Waits a moment before a deadlock's retry, so the transaction the server
// let go on can finish first.
void pausaImpasse();

// Runs fn, which opens and commits a transaction of its own: a deadlock the
// server reports (that transaction rolled back as fn unwinds) runs it once
// more, and a second one fails as Error::impasse().
template <class F>
auto repeteImpasse(F &&fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const Error &e) {
        if (!e.deadlock())
            throw;
    }
    pausaImpasse();
    try {
        return fn();
    } catch (const Error &e) {
        if (!e.deadlock())
            throw;
        throw Error::impasse();
    }
}

} // namespace db
