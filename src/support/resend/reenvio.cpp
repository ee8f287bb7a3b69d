/*
 * Finds the days whose sent requests can go to the accounts database again and builds the transfer
 * engine's start for one of them. The start goes to the engine's window, or to a function set in
 * its place.
 */
#include "support/resend/reenvio.h"

#include "common/janelas.h"
#include "platform/db/banco.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"

namespace rq::suporte {

namespace {

std::function<void(const transf::InicioTransf &)> &abreMotor()
{
    // Built on first use, so setting it does not depend on the order in which static objects are
    // initialised.
    static std::function<void(const transf::InicioTransf &)> f;
    return f;
}

} // namespace

namespace teste {
void defineAbreMotor(std::function<void(const transf::InicioTransf &)> abre) { abreMotor() = std::move(abre); }
} // namespace teste

QVector<QDate> DatasEnvio(db::Connection &req)
{
    QVector<QDate> out;
    for (const db::Row &r : req.query("SELECT DISTINCT Data_CadContasConsumo FROM Requerimento WHERE Situacao = 5 AND "
                                      "(ArqGeradoContasConsumo = 'S' OR ArqGeradoContasConsumo = 'P') "
                                      "AND Data_CadContasConsumo IS NOT NULL ORDER BY Data_CadContasConsumo DESC NULLS LAST")) {
        const QDate dia = r.wallClockAt(0).date();
        // DISTINCT compares the full timestamp, so one day can come back several times; the
        // descending order makes those rows neighbours.
        if (dia.isValid() && (out.isEmpty() || out.back() != dia))
            out << dia;
    }
    return out;
}

transf::InicioTransf InicioReenvio(const QDate &dia)
{
    transf::InicioTransf in;
    in.SQLString = "SELECT * FROM Requerimento WHERE Situacao = 5 AND Data_CadContasConsumo >= ? AND "
                   "Data_CadContasConsumo < ?";
    // For 10 March this binds 10 March 00:00 and 11 March 00:00.
    in.SQLBinds = {dia.startOfDay(), dia.addDays(1).startOfDay()};
    in.vOrigemForm = 3;
    in.vArrayRequerimento.clear();
    in.vArrayIndice = 1;
    in.vDesconsiderarCritica = false;
    return in;
}

void AbreMotorTransf(const transf::InicioTransf &in)
{
    if (abreMotor()) {
        abreMotor()(in);
        return;
    }
    mostraJanela(new transf::FrmDadosParaContaseConsumoTransf(in));
}

} // namespace rq::suporte
