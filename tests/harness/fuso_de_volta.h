#pragma once
// The process time zone (TZ) as it was, given back at the end of a scope
// whose test sets another.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace rqtest {

class FusoDeVolta {
public:
    FusoDeVolta() : tz_(qgetenv("TZ")), tinha_(qEnvironmentVariableIsSet("TZ")) {}
    ~FusoDeVolta()
    {
        if (tinha_)
            qputenv("TZ", tz_);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoDeVolta(const FusoDeVolta &) = delete;
    FusoDeVolta &operator=(const FusoDeVolta &) = delete;

private:
    QByteArray tz_;
    bool tinha_;
};

} // namespace rqtest
