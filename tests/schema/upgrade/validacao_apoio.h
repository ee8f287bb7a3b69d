#pragma once
// A fresh pair whose suite folder is the test's own, with the log's clock
// fixed, and the log read back as text.

#include "common/estado/estado.h"
#include "schema/upgrade/validacao.h"
#include "support/fixture.h"

#include <QFile>
#include <QStringDecoder>

namespace rqtest {

class ValidacaoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().vSis = 0;
        upgrade::teste::defineRelogioLog([] { return momento(); });
    }
    void TearDown() override
    {
        upgrade::teste::defineRelogioLog({});
        BancoTeste::TearDown();
    }
    static QDateTime momento() { return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9)); }
    // The log's lines, decoded from Windows-1252, without their CR LF.
    QStringList linhasLog() const
    {
        QFile f(upgrade::caminhoLogConversao());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString texto = QStringDecoder("windows-1252").decode(f.readAll());
        if (texto.endsWith("\r\n"))
            texto.chop(2);
        return texto.isEmpty() ? QStringList() : texto.split("\r\n");
    }
};

} // namespace rqtest
