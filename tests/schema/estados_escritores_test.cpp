// The states of a request and of a work order, with the hand-over mark and
// the collector batch, change in common/estados only (its table of
// transitions, taken under the row's hold). A statement of src/ that
// writes one of those columns elsewhere fails here, unless its file is
// listed below with why.
#include "fontes_sql.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The writers outside the module, by file, and why they may be.
const QMap<QString, const char *> &listados()
{
    static const QMap<QString, const char *> m{
        {"src/common/estados.cpp", "the module itself"},
        // Rewriting states on purpose.
        {"src/upgrade/etapas_req_625.cpp", "an upgrade step installs the trigger that closes returned orders"},
        {"src/support/repair/retorna_situacao.cpp", "support repair: puts a request back to a state on purpose"},
        {"src/support/tools/cancela_periodo.cpp", "support tool: cancels a whole period's requests and orders"},
        {"src/support/collector/volta_arquivo.cpp", "support repair: gives a batch's orders back (clears the tag)"},
        {"src/support/writeoff/desfaz_baixa.cpp", "support repair: undoes a write-off and the state it moved"},
        // Still writing on their own, under their own hold and checks; each
        // moves to the module with the next change of its window or run.
        {"src/orders/collector/arquivo_coletor.cpp", "pending: a batch's cancelling clears its orders' tag"},
        {"src/orders/collector/monitoramento_coletor.cpp", "pending: the collector monitor's order release"},
        {"src/orders/returns/encerramento_lote.cpp", "pending: closing a returned batch clears its tags"},
        {"src/orders/returns/importacao.cpp", "pending: the return import's batch bookkeeping"},
        {"src/orders/returns/importacao_passos.cpp", "pending: the return import's order results"},
        {"src/orders/returns/retorno_webapi.cpp", "pending: the web return's cancelled orders"},
        {"src/orders/panel/liberacao_os.cpp", "pending: the panel's release of an order before payment"},
        {"src/orders/issue/emissao_os.cpp", "pending: the issue run's request states, written in sets"},
        {"src/requests/connection/atualizacao_pedido.cpp", "pending: the connection request's save"},
        {"src/requests/misc/atualizacao.cpp", "pending: the miscellaneous request's save"},
        {"src/requests/registration/frmalteracaocadastral_integ_salva.cpp", "pending: the registration change's save"},
        {"src/finance/writeoff/atualizacao.cpp", "pending: the write-off's paid requests"},
    };
    return m;
}

// The UPDATEs of one source that set a request's state or hand-over mark,
// or an order's state or batch, read from the statement's literals joined
// ("UPDATE " + tabReq(c, "OS") + " SET ..." reads "UPDATE  OS  SET ...").
QStringList escritas(const QString &texto)
{
    static const QRegularExpression update(R"re(\bUPDATE\s+(\S+)\s+SET\b(.*?)(\bWHERE\b|$))re",
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression req(R"re(^(\w+\.)?requerimento$)re", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression os(R"re(^(\w+\.)?os$)re", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression deReq(R"re(\b(situacao|ArqGeradoContasConsumo)\s*=)re",
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression deOS(R"re(\b(situacao|numarq|dataprocarq)\s*=)re",
                                         QRegularExpression::CaseInsensitiveOption);
    // A table held in a variable named after it leaves no literal there:
    // "UPDATE " + os + " SET situacao = '2'" is read from the source itself.
    static const QRegularExpression porVariavel(
        R"re("UPDATE\s*"\s*\+\s*(requerimento|tabRequerimento|os|tabOS|tOS)\s*\+\s*"([^"]*)")re",
        QRegularExpression::CaseInsensitiveOption);
    // A row update by column list: db::updateRow(c, tabReq(c, "OS"), {"situacao", ...}, ...).
    static const QRegularExpression porLista(
        R"re(updateRow\(\s*\w+\s*,\s*\w+\(\s*(?:\w+\s*,\s*)?"(\w+)"\s*\)\s*,\s*\{([^}]*)\})re");
    static const QRegularExpression colunaReq(R"re("(situacao|ArqGeradoContasConsumo)")re",
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colunaOS(R"re("(situacao|numarq|dataprocarq)")re",
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto m = porLista.globalMatch(texto); m.hasNext();) {
        const auto u = m.next();
        const QString tabela = u.captured(1);
        if ((req.match(tabela).hasMatch() && colunaReq.match(u.captured(2)).hasMatch()) ||
            (os.match(tabela).hasMatch() && colunaOS.match(u.captured(2)).hasMatch()))
            out << u.captured(0).simplified().left(120);
    }
    for (auto m = porVariavel.globalMatch(texto); m.hasNext();) {
        const auto u = m.next();
        const bool ehReq = u.captured(1).contains("req", Qt::CaseInsensitive);
        const QString colunas = u.captured(2).section(QRegularExpression("\\bWHERE\\b"), 0, 0);
        if ((ehReq ? deReq : deOS).match(colunas).hasMatch())
            out << u.captured(0).simplified().left(120);
    }
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(texto))
        for (auto m = update.globalMatch(s.sql); m.hasNext();) {
            const auto u = m.next();
            const QString tabela = u.captured(1), colunas = u.captured(2);
            if ((req.match(tabela).hasMatch() && deReq.match(colunas).hasMatch()) ||
                (os.match(tabela).hasMatch() && deOS.match(colunas).hasMatch()))
                out << u.captured(0).simplified().left(120);
        }
    return out;
}

} // namespace

TEST(EscritoresDeEstado, OnlyTheModuleAndTheListedFilesWriteStates)
{
    QStringList fora, comEscrita;
    rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
        const QStringList e = escritas(texto);
        if (e.isEmpty())
            return;
        comEscrita << arquivo;
        if (!listados().contains(arquivo))
            fora << arquivo + ": " + e.join(" | ");
    });
    // A listed file that no longer writes a state leaves the list.
    QStringList semEscrita;
    for (auto i = listados().begin(); i != listados().end(); ++i)
        if (!comEscrita.contains(i.key()))
            semEscrita << i.key();
    EXPECT_TRUE(fora.isEmpty()) << "write states through common/estados:\n" << fora.join("\n").toStdString();
    EXPECT_TRUE(semEscrita.isEmpty()) << "listed but writing no state:\n" << semEscrita.join("\n").toStdString();
}

TEST(EscritoresDeEstado, APlantedWriterIsFound)
{
    const struct {
        const char *texto;
        bool escreve;
    } casos[] = {
        {R"x(c.exec("UPDATE " + tabReq(c, "OS") + " SET situacao = '2', supervisao = 'N' WHERE num_os = ?", k);)x", true},
        {R"x(c.exec("UPDATE Requerimento SET Observacao = ?, Situacao = 7 WHERE num_requerimento = ?", k);)x", true},
        {R"x(c.write("UPDATE " + tabReq("Requerimento") +
                   " SET ArqGeradoContasConsumo = ? WHERE num_requerimento = ?", k);)x", true},
        {R"x(c.exec("UPDATE " + tabReq(c, "os") + " SET numarq = ?, dataprocarq = ? WHERE num_os = ?", k);)x", true},
        {R"x(c.exec("UPDATE requerim.OS SET situacao = '3'");)x", true},
        {R"x(c.exec("UPDATE " + tabReq(c, "os_coletor_os") + " SET situacao = 2 WHERE numarq = ?", k);)x", false},
        {R"x(c.exec("UPDATE Requerimento_AltCad SET situacao = 1 WHERE num_requerimento = ?", k);)x", false},
        {R"x(c.exec("UPDATE OS SET observacao = ? WHERE situacao = '0'", k);)x", false},
        {R"x(// c.exec("UPDATE OS SET situacao = '2'"); in a comment)x", false},
        {R"x(c.exec("UPDATE " + os + " SET situacao = '2'" + kDoRequerimento, k);)x", true},
        {R"x(c.exec("UPDATE " + requerimento + " SET situacao = 2 WHERE situacao IN (0, 1)", k);)x", true},
        {R"x(c.exec("UPDATE " + os + " SET observacao = '' WHERE situacao = '0'", k);)x", false},
        {R"x(db::updateRow(c, tabReq(c, "Requerimento"), {"situacao", "observacaoReq"}, {"num_requerimento"}, v);)x", true},
        {R"x(db::updateRow(c, tabReq(c, "OS_ORDEMEXEC"), {"situacao"}, {"num_requerimento"}, v);)x", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(!escritas(c.texto).isEmpty(), c.escreve) << c.texto;
}
