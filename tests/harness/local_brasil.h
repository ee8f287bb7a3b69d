#pragma once
// A Brazilian workstation's number and date forms for one scope.

#include <QLocale>

namespace rqtest {

class LocalBrasil {
public:
    LocalBrasil() : antes_(QLocale()) { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    ~LocalBrasil() { QLocale::setDefault(antes_); }
    LocalBrasil(const LocalBrasil &) = delete;
    LocalBrasil &operator=(const LocalBrasil &) = delete;

private:
    QLocale antes_;
};

} // namespace rqtest
