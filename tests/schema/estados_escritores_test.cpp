// The states of a request and of a work order, with the hand-over mark and
// the collector batch, change in common/estados only (its table of
// transitions, taken under the row's hold). A statement of src/ that
// writes one of those columns elsewhere fails here, unless its file is
// listed below with why. The same holds for the other states a clerk's
// action moves (a web solicitation's, a remittance guide's, a request's
// release of its work orders), each in its own module of common/.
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
    };
    return m;
}

// The UPDATEs of one source that set a request's state or hand-over mark,
// or an order's state or batch, read from the statement's literals joined
// ("UPDATE " + tabReq(c, "OS") + " SET ..." reads "UPDATE  OS  SET ..."),
// and its saves through a db::Retrato of those tables that write one.
QStringList escritas(const QString &fonte)
{
    // A table held in any variable set from a table-name helper reads as
    // its name where it is used (os = tabReq(c, "OS"); "UPDATE " + os).
    const QString texto = rqtest::tabelaNasVariaveis(rqtest::tabelaNasVariaveis(fonte, "OS"), "Requerimento");
    static const QRegularExpression update(R"re(\bUPDATE\s+(\S+)\s+SET\b(.*?)(\bWHERE\b|$))re",
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression req(R"re(^(\w+\.)?requerimento$)re", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression os(R"re(^(\w+\.)?os$)re", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression deReq(R"re(\b(situacao|ArqGeradoContasConsumo)\s*=)re",
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression deOS(R"re(\b(situacao|numarq|dataprocarq)\s*=)re",
                                         QRegularExpression::CaseInsensitiveOption);
    // A table in a variable named after it but set elsewhere (a parameter)
    // leaves no literal there: "UPDATE " + os + " SET situacao = '2'" is
    // read from the source itself.
    static const QRegularExpression porVariavel(
        R"re("UPDATE\s*"\s*\+\s*(requerimento|tabRequerimento|os|tabOS|tOS)\s*\+\s*"([^"]*)")re",
        QRegularExpression::CaseInsensitiveOption);
    // A row update by column list: db::updateRow(c, tabReq(c, "OS"), {"situacao", ...}, ...),
    // or on a variable holding the table (read as its name).
    static const QRegularExpression porLista(
        R"re(updateRow\(\s*\w+\s*,\s*(?:\w+\(\s*(?:\w+\s*,\s*)?)?"(\w+)"\s*\)?\s*,\s*\{([^}]*)\})re");
    static const QRegularExpression colunaReq(R"re("(situacao|ArqGeradoContasConsumo)")re",
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colunaOS(R"re("(situacao|numarq|dataprocarq)")re",
                                             QRegularExpression::CaseInsensitiveOption);
    // A generic row writer: db::Retrato("OS", ...) (or on a variable
    // holding the table) and, in the same source, a change {"situacao", v}
    // handed to its grava.
    static const QRegularExpression retrato(R"re(\bRetrato\b\s*(?:\w+\s*)?[({]\s*"(\w+)")re");
    static const QRegularExpression alteracaoReq(R"re(\{\s*"(situacao|ArqGeradoContasConsumo)"\s*,)re",
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alteracaoOS(R"re(\{\s*"(situacao|numarq|dataprocarq)"\s*,)re",
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    if (texto.contains(".grava("))
        for (auto m = retrato.globalMatch(texto); m.hasNext();) {
            const auto u = m.next();
            const QString tabela = u.captured(1);
            const bool ehReq = req.match(tabela).hasMatch(), ehOS = os.match(tabela).hasMatch();
            const auto a = (ehReq ? alteracaoReq : alteracaoOS).match(texto);
            if ((ehReq || ehOS) && a.hasMatch())
                out << u.captured(0).simplified() + " ... " + a.captured(0);
        }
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
        // A table in a variable of any name, set from a table-name helper.
        {R"x(const QString alvo = tabReq(c, "OS");
             c.exec("UPDATE " + alvo + " SET supervisao = 'N', situacao = '2' WHERE num_os = ?", k);)x", true},
        {R"x(const QString t = TabelaRequerimento(c, "Requerimento");
             c.write("UPDATE " + t + " SET ArqGeradoContasConsumo = ? WHERE num_requerimento = ?", k);)x", true},
        {R"x(const QString alvo = tabReq(c, "OS_SUPERVISAO");
             c.exec("UPDATE " + alvo + " SET situacao = '2' WHERE num_os = ?", k);)x", false},
        {R"x(const QString alvo = tabReq(c, "OS");
             c.exec("UPDATE " + alvo + " SET observacao = ? WHERE situacao = '0'", k);)x", false},
        {R"x(const QString t = tabReq(c, "OS");
             db::updateRow(c, t, {"observacao", "situacao"}, {"num_os", "ano_os"}, v);)x", true},
        {R"x(const QString t = tabReq(c, "OS");
             db::updateRow(c, t, {"observacao"}, {"num_os", "ano_os"}, v);)x", false},
        // A generic row writer of a watched column.
        {R"x(db::Retrato r("OS", "num_os = ? AND ano_os = ?", {n, a});
             r.lembra(linha);
             r.grava(c, {{"situacao", "3"}, {"observacao", obs}});)x", true},
        {R"x(db::Retrato r("Requerimento", kChave, k, banco);
             QVector<db::Alteracao> mudou;
             mudou.push_back({"Situacao", 2});
             r.grava(c, mudou);)x", true},
        {R"x(db::Retrato r("Requerimento", kChave, k, banco);
             r.grava(c, {{"observacaoReq", obs}});)x", false},
        {R"x(db::Retrato r("OS_SUPERVISAO", "indice = ?", k);
             r.grava(c, {{"situacao", "3"}});)x", false},
        {R"x(db::Retrato r("Requerimento", kChave, k, banco);
             const db::Row agora = r.confere(c, {"situacao"});)x", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(!escritas(c.texto).isEmpty(), c.escreve) << c.texto;
}

namespace {

// The other states a clerk's action moves, each through its own module:
// a web solicitation's, a remittance guide's, a request's release of its
// work orders. Their writers outside the module, by file, and why.
struct EstadoVigiado {
    const char *tabela;
    QStringList colunas;
    QMap<QString, const char *> escritores;
};

const QVector<EstadoVigiado> &vigiados()
{
    static const QVector<EstadoVigiado> v{
        {"ReqLink_requerimentos", {"Situacao"}, {{"src/common/estados_solicitacao.cpp", "the module itself"}}},
        {"Tramitacao_Remessa", {"Movimento"}, {{"src/common/estados_guia.cpp", "the module itself"}}},
        {"Requerimento",
         {"OSconfirmada", "Bloqueia_NovaVistoria"},
         {
             {"src/common/estados_liberacao.cpp", "the module itself"},
             // Runs of the orders, not a clerk's release of one request.
             {"src/orders/supervision/ordem_execucao.cpp", "an execution order holds back or releases its requests"},
             {"src/orders/returns/importacao_passos.cpp", "a return releases the next request of an ordered chain"},
             {"src/orders/closing/baixa_fechamento.cpp", "a closing releases the next request of an ordered chain"},
             {"src/orders/panel/numeracao_painel.cpp", "the panel's issue confirms the release it issues under"},
         }},
    };
    return v;
}

// The UPDATEs of one source that set one of `colunas` of `tabela` (read as
// the state writers above are), its row updates by column list and its
// saves through a db::Retrato of the table that write one.
QStringList escritasDe(const QString &fonte, const QString &tabela, const QStringList &colunas)
{
    const QString texto = rqtest::tabelaNasVariaveis(fonte, tabela);
    const QString nomes = colunas.join("|");
    const QRegularExpression daTabela("^(\\w+\\.)?" + tabela + "$", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression coluna("\\b(" + nomes + ")\\s*=", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression listada("\"(" + nomes + ")\"", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression alteracao("\\{\\s*\"(" + nomes + ")\"\\s*,", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(R"re(\bUPDATE\s+(\S+)\s+SET\b(.*?)(\bWHERE\b|$))re",
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression porLista(
        R"re(updateRow\(\s*\w+\s*,\s*(?:\w+\(\s*(?:\w+\s*,\s*)?)?"(\w+)"\s*\)?\s*,\s*\{([^}]*)\})re");
    static const QRegularExpression retrato(R"re(\bRetrato\b\s*(?:\w+\s*)?[({]\s*"(\w+)")re");
    QStringList out;
    if (texto.contains(".grava("))
        for (auto m = retrato.globalMatch(texto); m.hasNext();) {
            const auto u = m.next();
            const auto a = alteracao.match(texto);
            if (daTabela.match(u.captured(1)).hasMatch() && a.hasMatch())
                out << u.captured(0).simplified() + " ... " + a.captured(0);
        }
    for (auto m = porLista.globalMatch(texto); m.hasNext();) {
        const auto u = m.next();
        if (daTabela.match(u.captured(1)).hasMatch() && listada.match(u.captured(2)).hasMatch())
            out << u.captured(0).simplified().left(120);
    }
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(texto))
        for (auto m = update.globalMatch(s.sql); m.hasNext();) {
            const auto u = m.next();
            if (daTabela.match(u.captured(1)).hasMatch() && coluna.match(u.captured(2)).hasMatch())
                out << u.captured(0).simplified().left(120);
        }
    return out;
}

} // namespace

TEST(EscritoresDeEstado, TheOtherStatesAreWrittenOnlyByTheirModulesAndTheListedFiles)
{
    for (const EstadoVigiado &e : vigiados()) {
        QStringList fora, comEscrita;
        rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
            const QStringList w = escritasDe(texto, e.tabela, e.colunas);
            if (w.isEmpty())
                return;
            comEscrita << arquivo;
            if (!e.escritores.contains(arquivo))
                fora << arquivo + ": " + w.join(" | ");
        });
        QStringList semEscrita;
        for (auto i = e.escritores.begin(); i != e.escritores.end(); ++i)
            if (!comEscrita.contains(i.key()))
                semEscrita << i.key();
        EXPECT_TRUE(fora.isEmpty()) << e.tabela << ": write through its module:\n" << fora.join("\n").toStdString();
        EXPECT_TRUE(semEscrita.isEmpty()) << e.tabela << ": listed but writing no state:\n"
                                          << semEscrita.join("\n").toStdString();
    }
}

TEST(EscritoresDeEstado, APlantedWriterOfTheOtherStatesIsFound)
{
    const struct {
        const char *texto, *tabela;
        QStringList colunas;
        bool escreve;
    } casos[] = {
        {R"x(c.exec("UPDATE " + tabReq(c, "ReqLink_requerimentos") + " SET Situacao = 'C' WHERE Cod_ReqLink = ?", k);)x",
         "ReqLink_requerimentos", {"Situacao"}, true},
        {R"x(c.exec("UPDATE ReqLink_Arquivos SET Situacao = 'B' WHERE Cod_Arquivo = ?", k);)x", "ReqLink_requerimentos",
         {"Situacao"}, false},
        {R"x(c.exec("UPDATE Tramitacao_Remessa SET Movimento = 'C' WHERE cod_remessa = ?", {g});)x", "Tramitacao_Remessa",
         {"Movimento"}, true},
        {R"x(c.exec("INSERT INTO Tramitacao_Remessa (Movimento) VALUES ('A')");)x", "Tramitacao_Remessa", {"Movimento"},
         false},
        {R"x(req.exec("UPDATE Requerimento SET OSconfirmada = ? WHERE num_requerimento = ?", k);)x", "Requerimento",
         {"OSconfirmada", "Bloqueia_NovaVistoria"}, true},
        {R"x(db::Retrato r("Requerimento", kChave, k, banco);
             r.grava(c, {{"Bloqueia_NovaVistoria", "N"}});)x", "Requerimento", {"OSconfirmada", "Bloqueia_NovaVistoria"},
         true},
        {R"x(req.exec("UPDATE Requerimento SET observacaoReq = ? WHERE OSconfirmada = 'S'", k);)x", "Requerimento",
         {"OSconfirmada", "Bloqueia_NovaVistoria"}, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(!escritasDe(c.texto, c.tabela, c.colunas).isEmpty(), c.escreve) << c.texto;
}
