#pragma once
// A failure of the report engine: a template that cannot be read, a formula
// outside the supported language, a destination that cannot be reached.

#include <QString>
#include <stdexcept>

namespace rpt {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString &texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString &texto() const { return texto_; }
private:
    QString texto_;
};

} // namespace rpt
