#include "registers/frmcadcontrole_dados.h"
#include "common/arquivolocal.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "registers/frmcadcontrole_chaves.h"

#include <QDateTime>
#include <optional>

namespace rq::controle {

namespace {

db::Connection &aberta(std::unique_ptr<db::Connection> &c)
{
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

QString sistema(const Chave &k) { return k.contas ? estado().Sistema_Contas : estado().Sistema_Requerimento; }

QString le(const Chave &k)
{
    return LeGrava_ControleTelas(false, sistema(k), k.tela, k.indice);
}

void grava(const Chave &k, const QString &valor)
{
    const bool audita = !k.rotulo.isEmpty();
    LeGrava_ControleTelas(true, sistema(k), k.tela, k.indice, valor, k.rotulo,
                          audita ? "48" : "", audita ? "001" : "");
}

// A column's value as the row holds it, typed as the window stores it.
QVariant valorLinha(const db::Row &r, const Coluna &c)
{
    if (r.isNull(c.coluna))
        return {};
    switch (c.forma) {
    case Forma::Data: return r.dateTime(c.coluna);
    case Forma::Numero: return r.integer(c.coluna);
    default: return r.text(c.coluna);
    }
}

QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

// Runs one step of the save inside a savepoint, so the translator's Retry
// repeats it from a clean state (PostgreSQL refuses further statements in a
// transaction after a failed one).
template <class F>
bool passo(Protecao &p, db::Connection &c, F &&f)
{
    return p([&] {
        db::Transaction sp(c);
        f();
        sp.commit();
    });
}

} // namespace

Carga Carrega()
{
    Estado &e = estado();
    db::Connection &cc = aberta(e.Conexao_Contas);
    Carga g;
    const db::Rows linhas = cc.query("SELECT * FROM Controle WHERE cod_controle = 1");
    g.temLinha = !linhas.isEmpty();
    if (g.temLinha) {
        const db::Row &r = linhas.front();
        g.cidade = r.text("Cidade").trimmed().toUpper();
        for (const Coluna &c : colunas())
            g.textos[c.controle] = exibeColuna(c, valorLinha(r, c));
        g.habilita16 = r.text("OS_divide_natureza").trimmed() == "X";
        for (const QString &n : grupoInicial())
            g.textos[n] = exibe(chave(n), le(chave(n)));
        if (!g.habilita16)
            g.textos["cmbEnvioOrcamentoDivideNatureza"] = QString::fromUtf8("NÃO");
        const bool remoto = le(chave("cmbReqRemoto")) == "S";
        for (const QString &n : remotos()) {
            const Chave &k = chave(n);
            g.textos[n] = remoto ? exibe(k, le(k)) : (k.leitura == Leitura::Marca ? "N" : QString());
        }
        if (!remoto)
            g.textos["cmbReqRemoto"] = chave("cmbReqRemoto").itens[1];
    } else {
        // No row: the boxes a new installation fills, with the window's defaults.
        for (const Coluna &c : colunas())
            g.textos[c.controle] = QString();
        g.textos["txttipo_rota_leit"] = "1";
        g.textos["TxtNivel_Integ_Sist"] = "0";
        for (const char *n : {"CmbSugestaoMapaCad", "CmbOpcAuto_OS", "CmbOS_divide_natureza", "CmbOS_form_grande"})
            g.textos[n] = QString::fromUtf8("Não");
        g.textos["cmbImp_Cod_barra"] = "Sim";
        g.textos["cmbReqAgrupadoCobrarNoPrincipal"] = QString::fromUtf8("Não");
        g.textos["cmbReqAgrupadoExecutarOrdem"] = QString::fromUtf8("Não");
        for (const QString &n : remotos())
            g.textos[n] = chave(n).leitura == Leitura::Marca ? "N" : QString();
        g.textos["cmbReqRemoto"] = QString::fromUtf8("Não");
    }
    for (const QString &n : grupoFinal())
        g.textos[n] = exibe(chave(n), le(chave(n)));
    const QString cidades = LeGrava_ControleTelas(false, e.Sistema_Requerimento, kChaveCidades, 1);
    if (cidadeTemporariaOriginal(g.cidade, cidades))
        g.textos["cmbTempOS"] = "SIM";
    for (const LinhaLegenda &l : legenda()) {
        const QString v = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", l.indice);
        g.cores << (v.isEmpty() ? l.padrao : v);
    }
    return g;
}

namespace {

Resultado gravaUmaVez(const Textos &t, Protecao &p)
{
    Estado &e = estado();
    auto texto = [&](const QString &n) { return t.value(n); };

    if (texto("cmbImp_Cod_barra") == "Sim" &&
        (semMascara(texto("txtident_empresa")).toInt() == 0 || texto("txttipo_autarquia").trimmed().toInt() == 0))
        return Resultado::SemCodigoBarras;
    const bool remoto = armazena(chave("cmbReqRemoto"), texto("cmbReqRemoto")) == "S";
    if (remoto && texto("txtPWD_ReqRemoto") != texto("txtConfirmePWD_ReqManual"))
        return Resultado::SenhaDiferente;

    db::Connection *c = nullptr;
    QString tabControle;
    std::optional<db::Transaction> tr;
    if (!p([&] {
            db::Connection &cc = aberta(e.Conexao_Contas);
            c = &aberta(e.Conexao_Requerimento);
            tabControle = c->tableName(cc.ownDb(), "Controle");
            tr.emplace(*c);
        }))
        return Resultado::Falhou;

    db::Rows linhas;
    if (!passo(p, *c, [&] {
            // Waits up to the lock time-out, as SQLite waits for its write lock.
            linhas = c->query("SELECT * FROM " + tabControle + " WHERE cod_controle = 1" +
                              (c->dialect().isSQLite() ? "" : " FOR UPDATE"));
        }))
        return Resultado::Falhou;
    if (linhas.isEmpty())
        return Resultado::SemLinha;
    const db::Row &antes = linhas.front();

    QVector<QVariant> novos;
    for (const Coluna &col : colunas())
        novos << armazenaColuna(col, texto(col.controle));

    // The switches, in the order the settings are written.
    for (const QString &n : ordemGravacao()) {
        const Chave &k = chave(n);
        QString valor = armazena(k, texto(n));
        if (!k.contas && k.tela == "CONTROLE" && k.indice >= 2 && k.indice <= 8 && !remoto)
            valor.clear();
        if (n == "cmbGrupoPorOp") {
            bool mudou = false;
            if (!passo(p, *c, [&] {
                    QString antigo = le(k).trimmed();
                    if (antigo.isEmpty())
                        antigo = QString::fromUtf8("NÃO");
                    mudou = valor != antigo;
                    grava(k, valor);
                }))
                return Resultado::Falhou;
            if (!passo(p, *c, [&] { Atualiza_GrupoImpOperador(*c, valor, mudou); }))
                return Resultado::Falhou;
            continue;
        }
        if (!passo(p, *c, [&] { grava(k, valor); }))
            return Resultado::Falhou;
    }

    // One audit row per changed column, against the row as read now.
    const QString operador = operadorAuditoria();
    for (int i = 0; i < colunas().size(); ++i) {
        const Coluna &col = colunas()[i];
        const QVariant antigo = valorLinha(antes, col);
        if (mesmoValor(antigo, novos[i]))
            continue;
        if (!passo(p, *c, [&] {
                Grava_AuditoriaEm(*c, "0", "273", col.auditoria, textoAuditoria(antigo), textoAuditoria(novos[i]),
                                  agora(), " ", "0", "N", operador, e.NomeExecutavel, e.JanelaAtiva);
            }))
            return Resultado::Falhou;
    }

    QStringList sets;
    db::Binds binds;
    for (int i = 0; i < colunas().size(); ++i) {
        sets << colunas()[i].coluna + " = ?";
        binds << novos[i];
    }
    if (!passo(p, *c, [&] { c->exec("UPDATE " + tabControle + " SET " + sets.join(", ") + " WHERE cod_controle = 1", binds); }))
        return Resultado::Falhou;
    if (!p([&] { tr->commit(); }))
        return Resultado::Falhou;

    // Only what was stored reaches the rest of the program.
    for (int i = 0; i < colunas().size(); ++i)
        if (colunas()[i].coluna == "TimeOut")
            e.TimeOut_Telas = novos[i].toInt();
    atualizaMenus();
    return Resultado::Gravado;
}

} // namespace

Resultado Grava(const Textos &t, Protecao &p)
{
    for (;;) {
        // No box while the save's transaction holds the parameter row: a
        // failure is told once it is rolled back, and Retry saves again.
        ErrosAdiados adiados;
        const Resultado r = gravaUmaVez(t, p);
        if (!adiados.relata(p.resposta, p.contador) || r != Resultado::Falhou)
            return r;
    }
}

void Atualiza_GrupoImpOperador(db::Connection &c, const QString &grupoPorOp, bool mudou)
{
    const QString grupo = "GrupoImp_Operador";
    if (grupoPorOp != "SIM") {
        c.exec("DELETE FROM " + grupo);
        return;
    }
    if (!mudou)
        return;

    // Every operator gets the same rows: one code each, the other four 0.
    const QString tipos = " FROM Tipo_requerimento t INNER JOIN GrupoImpressao_OS g ON ";
    const QString ativos = " WHERE t.emite_os NOT IN ('N', 'F') AND t.situacao = 'A'";
    const QStringList consultas = {
        "SELECT DISTINCT Cod_requerimento FROM Tipo_requerimento WHERE emite_os NOT IN ('N', 'F') AND situacao = 'A' "
        "ORDER BY 1",
        "SELECT DISTINCT t.origem_os" + tipos + "t.origem_os = g.Cod_Grupo" + ativos + " ORDER BY 1",
        "SELECT DISTINCT t.origem_os_sub" + tipos + "t.origem_os_sub = g.Cod_Grupo" + ativos +
            " AND t.origem_os_sub <> 0 AND t.tipo <> 1 ORDER BY 1",
        "SELECT DISTINCT Cod_grupoOSFiltro FROM GrupoImpressaoFiltro_OS WHERE Cod_grupoOSFiltro IN "
        "(SELECT Cod_grupoOSFiltro FROM GrupoImpressaoFiltro_OStipo WHERE Tipo = 0) ORDER BY 1",
        "SELECT DISTINCT cod_equipe FROM equipe WHERE situacao = 'A' ORDER BY 1",
    };
    QVector<QVector<qint64>> linhas;
    for (int q = 0; q < consultas.size(); ++q)
        for (const db::Row &r : c.query(consultas[q])) {
            QVector<qint64> l(5, 0);
            l[q] = r.at(0).toLongLong();
            linhas << l;
        }
    // A new installation without request types has nothing to give anyone.
    if (linhas.isEmpty())
        return;

    std::unique_ptr<db::Connection> local = AbreArquivoLocal();
    const db::Rows operadores =
        local->query("SELECT CodOperador, nomeoperador, Identificador FROM Operador ORDER BY nomeoperador ASC NULLS FIRST");
    local.reset();
    for (const db::Row &o : operadores) {
        const QString nome = NaoNulo(o.text("nomeoperador").trimmed().toUpper().left(34));
        const QString id = NaoNulo(o.text("Identificador").trimmed().toUpper());
        for (const QVector<qint64> &l : linhas)
            c.exec("INSERT INTO " + grupo +
                       " (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, cod_equipe, Cod_operador, "
                       "nome_operador, identificador) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                   {l[0], l[1], l[2], l[3], l[4], o.integer("CodOperador"), nome, id});
    }
}

void preparaImpressao(rpt::Relatorio &RptPrint)
{
    const Estado &e = estado();
    RptPrint.setReportFileName(e.DirExe_Requerimento + "/Cadcontrole.rpt");
    RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLE"));
    RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    Conecta_Relatorio(RptPrint);
}

} // namespace rq::controle
