// The request-database driver and its own work: switches of the request
// system kept in the accounts database's settings, written through the
// request connection inside the block's transaction.
#include "upgrade/conversao_interna.h"
#include "common/estado/estado.h"
#include "upgrade/sondas.h"

namespace upgrade {

namespace {

// The accounts database's ControleTelas as the request connection names it.
QString controleContas(db::Connection &c) { return c.tableName(rq::estado().NomeBancodeDados_Contas.trimmed(), "ControleTelas"); }

const QString kChaveContas = " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";

// The first matching row's value; no value when there is none.
std::optional<QString> leContas(db::Connection &c, const QString &sistema, const QString &tela, int indice)
{
    const db::Rows r = c.query("SELECT valor FROM " + controleContas(c) + kChaveContas + " LIMIT 1", {sistema, tela, indice});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().text("valor");
}

void insereContas(db::Connection &c, const QString &sistema, const QString &tela, int indice, const QString &valor)
{
    c.exec("INSERT INTO " + controleContas(c) + " (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)",
           {sistema, tela, indice, valor});
}

// The address switch and the pre-budget switch, each only where missing.
void chavesContas(ExecucaoCadeia &ex)
{
    const rq::Estado &e = rq::estado();
    if (!leContas(ex.c, e.Sistema_Contas, "CONTROLE_INDEX", 11)) {
        insereContas(ex.c, e.Sistema_Contas, "CONTROLE_INDEX", 11, "S");
        insereContas(ex.c, e.Sistema_Requerimento, "CONTROLE", 15, "SIM");
    }
    if (!leContas(ex.c, e.Sistema_Requerimento, "CONTROLE", 16))
        insereContas(ex.c, e.Sistema_Requerimento, "CONTROLE", 16, QString::fromUtf8("NÃO"));
}

// The sequence trigger of the bill copy made again once, behind flag 9.
void gatilhoSeqConta(ExecucaoCadeia &ex)
{
    const rq::Estado &e = rq::estado();
    const std::optional<QString> marca = leContas(ex.c, e.Sistema_Contas, "CONTROLE_INDEX", 9);
    if (marca && !marca->trimmed().isEmpty())
        return;
    if (!marca)
        insereContas(ex.c, e.Sistema_Contas, "CONTROLE_INDEX", 9, "S");
    executaEtapa(ex, "req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2");
    if (ex.flag != 0)
        return;
    ex.c.exec("UPDATE " + controleContas(ex.c) + " SET valor = 'S'" + kChaveContas, {e.Sistema_Contas, "CONTROLE_INDEX", 9});
}

} // namespace

const Obras &obrasRequerimento()
{
    static const Obras o{{"@ChavesContas", chavesContas}, {"@GatilhoSeqConta", gatilhoSeqConta}};
    return o;
}

bool ConverteBancoRequerimento(int &flag, const QString &banco, int modo)
{
    rq::Estado &e = rq::estado();
    LadoConversao lado;
    lado.tipo = 1;
    lado.conexao = [&e]() -> std::unique_ptr<db::Connection> & { return e.Conexao_Requerimento; };
    lado.outroBanco = [&e] { return e.NomeBancodeDados_Contas.trimmed(); };
    lado.bancoAusente = [](int &f, const QString &) { f = 1; };
    lado.leVersao = [&e](const QString &) -> QString {
        const QString v = rq::LeGrava_ControleTelasReq(false, e.Sistema_Requerimento, "CONTROLE", 22);
        if (!v.trimmed().isEmpty())
            return v;
        // A database kept by the other edition, read by the first one only.
        if (e.vSis != 0)
            return {};
        return rq::LeGrava_ControleTelasReq(false, "SysQVNRequerimento", "CONTROLE", 22);
    };
    lado.confirmaVersao = [](int &) { return true; };
    lado.gravaVersao = [&e](const QString &v) { gravaVersaoEm(*e.Conexao_Requerimento, e.Sistema_Requerimento, v); };
    lado.tabela = cadeiaRequerimento;
    lado.obras = obrasRequerimento;
    lado.final = [](ExecucaoCadeia &) {};
    return executaConversao(lado, flag, banco, modo);
}

} // namespace upgrade
