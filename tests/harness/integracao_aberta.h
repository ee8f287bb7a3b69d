#pragma once
// A tax-system integration database of the test's own, set and opened as the
// program does at start, closed again at the end of the scope. `guias()`
// lists what it holds, so a test can see which slips a save handed over.

#include "common/estado/estado.h"
#include "common/integracao.h"
#include "platform/db/dinheiro.h"
#include "schema/esquema.h"

#include <QDate>
#include <QStringList>

namespace rqtest {

class IntegracaoAberta {
public:
    explicit IntegracaoAberta(const db::Params &p)
    {
        schema::criaBancoAvulso(p, schema::Banco::Integracao, "INTEGRA");
        rq::estado().ParamControle019 = QString("INTEGRA").leftJustified(30, ' ') + "X";
        aberta_ = rq::Abre_ConexaoIntegracao();
    }
    ~IntegracaoAberta()
    {
        rq::Fecha_ConexaoIntegracao();
        rq::estado().ParamControle019.clear();
    }
    IntegracaoAberta(const IntegracaoAberta &) = delete;
    IntegracaoAberta &operator=(const IntegracaoAberta &) = delete;
    bool aberta() const { return aberta_; }

    // "number value dd/mm/yyyy" of each recorded guide, by number.
    static QStringList guias()
    {
        QStringList l;
        for (const db::Row &r : rq::Conexao_Integracao()->query(
                 "SELECT numguia, ValorConta, dataVencimento FROM IntegracaoQvnST ORDER BY numguia"))
            l << QString("%1 %2 %3")
                     .arg(qint64(r.value("numguia").toDouble()))
                     .arg(db::Dinheiro::deVariant(r.value("ValorConta")).texto())
                     .arg(r.dateTime("dataVencimento").date().toString("dd/MM/yyyy"));
        return l;
    }
    // The same line for a slip as the request database stores it.
    static QString linha(const QString &numGuia, const db::Dinheiro &valor, const QDate &vencimento)
    {
        return QString("%1 %2 %3")
            .arg(rq::NumeroGuiaIntegracao(numGuia, rq::estado().TriggerSeqConta).toLongLong())
            .arg(valor.texto())
            .arg(vencimento.toString("dd/MM/yyyy"));
    }

private:
    bool aberta_ = false;
};

} // namespace rqtest
