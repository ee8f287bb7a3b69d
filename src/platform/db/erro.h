#pragma once
// A database failure as the error translator reads it: a description in the
// words it recognises (lock, duplicate key) or the driver's own text.

#include <QString>
#include <stdexcept>

namespace db {

enum class ErrorKind { Lock, Duplicate, Connection, Other };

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
private:
    ErrorKind kind_;
    QString description_;
    QString nativeCode_;
};

} // namespace db
