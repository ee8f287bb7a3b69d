/*
 * Takes the meter-exchange data of a returned service order and keeps one row for it in
 * DadosAdicionaisUsuario13. The routine finds the customer, works out the last known reading of
 * the removed meter, compares the returned reading with it and then inserts or updates the row.
 * Parameters, returned line and critique flag all live in the EstadoBaixa it receives, and it
 * returns true on every path, so a skipped or criticised exchange shows only in the critique and
 * in r.vCritica.
 */
#include "orders/returns/critica.h"

#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <algorithm>
#include <optional>

namespace rq::retorno {

namespace {

// The return's own connection wins when the state carries one; otherwise EscritaContas() supplies
// it. The queries and writes below all use the one reference chosen here.
db::Connection &thConexao(const EstadoBaixa &e)
{
    return e.vRetorno.conexao ? *e.vRetorno.conexao : EscritaContas();
}

// An empty result becomes a default Row, which the callers tell apart with temLinha.
db::Row thPrimeira(const db::Rows &rs) { return rs.isEmpty() ? db::Row() : rs.first(); }

// A reading text as the number it starts with ("" and letters give 0).
qint64 thNumero(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : qint64(texto.trimmed().toDouble());
}

} // namespace

bool Gravar_DadosAdicionaisUsuario13_coletor(EstadoBaixa &e)
{
    EstadoRetorno &r = e.vRetorno;
    const db::Row &q = e.rsRequerimento;
    const qint64 codLigacao = q.integer("Cod_ligacao");
    if (e.vControle118.trimmed() != "S" || codLigacao == 0)
        return true;
    if (!r.parametrosLidos)
        LeParametrosRetorno(e);
    db::Connection &c = thConexao(e);
    const qint32 numOS = qint32(e.rsOS.integer("num_os"));
    const qint32 anoOS = qint32(e.rsOS.integer("ano_os"));
    const QString retornado = r.linha.numhidrometro.trimmed();
    const QString anterior = r.linha.leiturahidrometroanterior.trimmed();

    // 2: for an open request a customer already showing the returned meter is not found.
    const int sit = int(q.integer("Situacao"));
    const QString arq = q.text("ArqGeradoContasConsumo").trimmed();
    const bool fechado = sit == 7 || sit == 6 || (sit == 5 && (arq == "P" || arq == "S"));
    QString sql = "SELECT * FROM " + TabelaContas(c, "usuario") + " WHERE cod_ligacao = ?";
    db::Binds binds{codLigacao};
    if (!fechado) {
        sql += " AND TRIM(hidrometro) <> ?";
        binds << retornado;
    }
    // A null hidrometro fails the "<>" test in SQL, so for an open request such a customer is not
    // found either.
    const db::Row usu = thPrimeira(c.query(sql + " LIMIT 1", binds));
    if (!temLinha(usu))
        return true;

    // 3: the last known reading of the removed meter.
    std::optional<qint64> ultima;
    // Narrower than `fechado`: situation 5 with "P" counts as closed for the customer search, but
    // does not take its reading from the stored exchange row.
    if (sit == 7 || sit == 6 || (sit == 5 && arq == "S")) {
        const db::Row troca = thPrimeira(c.query("SELECT LeituraAnt FROM " + TabelaContas(c, "DadosAdicionaisUsuario13") +
                                                     " WHERE Num_os = ? AND ano_os = ? AND Cod_ligacao = ? AND "
                                                     "situacao NOT IN ('F', 'X', 'D') LIMIT 1",
                                                 {numOS, anoOS, codLigacao}));
        if (temLinha(troca))
            ultima = troca.integer("LeituraAnt");
    }
    if (!ultima)
        ultima = thNumero(usu.text("leitura14").left(9));
    const QVariant executado = e.rsOS.value("data_os_executado");
    // A reading taken strictly before the execution date overrides both sources above. With
    // leitura14 at 300, a stored LeituraAnt of 310 and a found reading of 325, the value used is
    // 325. When no such row exists the earlier value stays.
    const db::Row leitura = thPrimeira(
        c.query("SELECT leitura FROM " + TabelaContas(c, "leitura_e_outros") +
                    " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = 1 AND situacao <> '0' AND "
                    "data_leitura < ? ORDER BY data_leitura DESC NULLS LAST LIMIT 1",
                {codLigacao, e.vData_RefProc, executado}));
    if (temLinha(leitura))
        ultima = leitura.integer("leitura");
    const qint64 ultimaLeitura = *ultima;

    // 4
    const QString hidrUsuario = usu.text("Hidrometro").trimmed();
    const qint64 valorAnterior = thNumero(anterior);
    // Each critique goes both to the report and to the collector's critique, and raises
    // r.vCritica.
    auto critica = [&](const QString &textoLinha, const QString &obs, const QString &tipoLinha,
                       const QString &tipoReq) {
        inserirRelatorioCritica(e, e.vNumOS, textoLinha, Outras, tipoLinha);
        LinhaProblema l;
        l.numarq = r.vNumArq;
        l.dataprocarq = e.vData_RefProc;
        l.num_os = e.numOS();
        l.ano_os = e.anoOS();
        l.obs = obs;
        l.TipoRequerimento = tipoReq;
        GravaCriticaColetor(e, l);
        r.vCritica = true;
    };
    // With vIgnoraResiduoHD on, no comparison is made and no critique of a low reading is raised;
    // the row is written whatever the readings are.
    bool grava = r.vIgnoraResiduoHD;
    if (!grava) {
        // With a last reading of 100, a returned 90 is criticised here and then fails the tests
        // below, so nothing is stored. An equal 100 is not criticised, yet is not stored either.
        if (!anterior.isEmpty() && hidrUsuario != retornado && valorAnterior < ultimaLeitura) {
            const QString rotulo = RotuloTipoOS(e.rsOS);
            critica(u("Leitura do hidrômetro trocado MENOR que a última leitura realizada"),
                    u("LEITURA DO HIDRÔMETRO TROCADO MENOR QUE A ÚLTIMA LEITURA REALIZADA"), rotulo, rotulo);
        }
        if (!r.vWebApi)
            // The returned reading stands for the window's previous-reading
            // box, which no return fills.
            grava = valorAnterior > ultimaLeitura;
        else if (hidrUsuario != retornado)
            grava = anterior.isEmpty() ? ultimaLeitura != 0 : valorAnterior > ultimaLeitura;
    }
    if (!grava)
        return true;

    // 5
    const QString tabela = TabelaContas(c, "DadosAdicionaisUsuario13");
    // An order number can be issued twice: the connection tells this order's row.
    const db::Row atual = thPrimeira(c.query("SELECT Situacao FROM " + tabela +
                                                 " WHERE Num_os = ? AND ano_os = ? AND Cod_ligacao = ? LIMIT 1",
                                             {numOS, anoOS, codLigacao}));
    // Under vIgnoraResiduoHD the stored reading cannot fall below the last one: returned 95
    // against 100 stores 100, and a blank also stores 100. Otherwise the returned value is already
    // known to have passed the tests above.
    const qint64 leituraTroca = r.vIgnoraResiduoHD ? std::max(anterior.isEmpty() ? ultimaLeitura : valorAnterior,
                                                               ultimaLeitura)
                                                   : valorAnterior;
    if (!temLinha(atual)) {
        c.write("INSERT INTO " + tabela +
                    " (Cod_ligacao, Num_os, ano_os, HidrometroAnt, data_proc, Situacao, LeituraAnt, hidrometroTroca, "
                    "leituratroca, Data_troca) VALUES (?, ?, ?, ?, '', '0', ?, ?, ?, ?)",
                {codLigacao, numOS, anoOS, usu.text("Hidrometro").left(15), ultimaLeitura, retornado.left(15),
                 leituraTroca, executado});
        return true;
    }
    const QString situacao = atual.text("Situacao").trimmed();
    // Just the situations "0" and "C" may still be changed. Any other leaves the row untouched and
    // is reported.
    if (situacao != "0" && situacao != "C") {
        critica(u("OS já faturada, não será possivel modificar os dados"),
                u("O.S JÁ FATURADA, NÃO SERÁ POSSÍVEL MODIFICAR OS DADOS"), " ", {});
        return true;
    }
    // HidrometroAnt is left out on purpose of the SET list: a repeated return keeps the removed
    // meter recorded by the first insert.
    c.write("UPDATE " + tabela +
                " SET LeituraAnt = ?, hidrometroTroca = ?, leituratroca = ?, Data_troca = ? WHERE Num_os = ? AND "
                "ano_os = ? AND Cod_ligacao = ?",
            {ultimaLeitura, retornado.left(15), leituraTroca, executado, numOS, anoOS, codLigacao});
    return true;
}

} // namespace rq::retorno
