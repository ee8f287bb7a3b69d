#include "registers/frmcadcontrole_dados.h"
#include "common/arquivolocal.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "registers/frmcadcontrole_chaves.h"
#include "platform/db/reserva.h"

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

// The settings store's key as it compares (texts without regard to case).
QString chaveArmazenada(const QString &sistema, const QString &tela, qint64 indice)
{
    return sistema.trimmed().toUpper() + "|" + tela.trimmed().toUpper() + "|" + QString::number(indice);
}

const QString kOndeChave = "upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";

// Every setting of the window's keys in one read, so what the window shows
// and what it remembers as loaded are the same read. Keys without a row are
// absent.
Textos leArmazenados(db::Connection &cc)
{
    QHash<QString, QString> todos;
    for (const db::Row &r : cc.query("SELECT Sistema, tela, Indice, valor FROM ControleTelas"))
        todos.insert(chaveArmazenada(r.textAt(0), r.textAt(1), r.integerAt(2)), r.textAt(3));
    Textos t;
    for (const Chave &k : chaves()) {
        const auto it = todos.constFind(chaveArmazenada(sistema(k), k.tela, k.indice));
        if (it != todos.cend())
            t[k.controle] = *it;
    }
    return t;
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

QString agora_() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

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
    g.armazenados = leArmazenados(cc);
    auto le = [&g](const Chave &k) { return g.armazenados.value(k.controle); };
    g.linha = db::Retrato("Controle", "cod_controle = 1", {}, cc.ownDb());
    g.temLinha = !linhas.isEmpty();
    if (g.temLinha) {
        const db::Row &r = linhas.front();
        QStringList lidas;
        for (const Coluna &c : colunas())
            lidas << c.coluna;
        g.linha.lembra(r, lidas);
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

// What a save does with one value: `mexeu`, the clerk changed it on screen;
// `valor`, what the window stores for it now; `ja`, it is stored so already;
// `fora`, another workstation changed it since the load.
enum class Decisao { Nada, Grava, Recusa };
Decisao decide(bool mexeu, bool ja, bool fora)
{
    if (ja)
        return Decisao::Nada;
    if (mexeu)
        return fora ? Decisao::Recusa : Decisao::Grava;
    // The window's own form of an untouched value, unless another
    // workstation's value stands there now.
    return fora ? Decisao::Nada : Decisao::Grava;
}

// A switch's stored value as re-read under lock; none without a row.
struct Armazenado {
    bool existe = false;
    QString valor;
};

Resultado gravaUmaVez(const Textos &t, const Carga &g, Protecao &p, QString *alterado)
{
    Estado &e = estado();
    auto texto = [&](const QString &n) { return t.value(n); };

    if (texto("cmbImp_Cod_barra") == "Sim" &&
        (semMascara(texto("txtident_empresa")).toInt() == 0 || texto("txttipo_autarquia").trimmed().toInt() == 0))
        return Resultado::SemCodigoBarras;
    if (const QString segmento = texto("txttipo_autarquia").trimmed(); !segmento.isEmpty() && !SegmentoFebraban(segmento))
        return Resultado::SegmentoInexistente;
    const bool remoto = armazena(chave("cmbReqRemoto"), texto("cmbReqRemoto")) == "S";
    if (remoto && texto("txtPWD_ReqRemoto") != texto("txtConfirmePWD_ReqManual"))
        return Resultado::SenhaDiferente;

    // What each switch stores for a screen's texts.
    auto valorChave = [](const Textos &tx, const QString &n) {
        const Chave &k = chave(n);
        QString valor = armazena(k, tx.value(n));
        const bool comRemoto = armazena(chave("cmbReqRemoto"), tx.value("cmbReqRemoto")) == "S";
        if (!k.contas && k.tela == "CONTROLE" && k.indice >= 2 && k.indice <= 8 && !comRemoto)
            valor.clear();
        return valor;
    };

    db::Connection *c = nullptr;
    std::optional<db::Transaction> tr;
    if (!p([&] {
            aberta(e.Conexao_Contas);
            c = &aberta(e.Conexao_Requerimento);
            tr.emplace(*c);
        }))
        return Resultado::Falhou;

    // The row and the settings the save may write, under lock, before
    // anything is written.
    db::Row agora;
    bool semLinha = false, mudouLinha = false;
    if (!passo(p, *c, [&] {
            semLinha = mudouLinha = false;
            try {
                agora = g.linha.rele(*c);
            } catch (const db::Desatualizado &) {
                semLinha = true;
            }
        }))
        return Resultado::Falhou;
    if (semLinha)
        return Resultado::SemLinha;
    // Loaded without a row, the window knows none of its values: a row
    // stored since is another workstation's.
    mudouLinha = !g.temLinha;

    QVector<int> colunasGravar;
    QVector<QVariant> novos(colunas().size());
    for (int i = 0; i < colunas().size(); ++i) {
        const Coluna &col = colunas()[i];
        novos[i] = armazenaColuna(col, texto(col.controle));
        const bool mexeu = texto(col.controle) != g.textos.value(col.controle);
        const bool ja = mesmoValor(valorLinha(agora, col), novos[i]);
        const bool fora = mudouLinha || !db::mesmoValor(g.linha.carregada(col.coluna), agora.value(col.coluna));
        switch (decide(mexeu, ja, fora)) {
        case Decisao::Recusa:
            if (alterado)
                *alterado = col.controle;
            return Resultado::Desatualizado;
        case Decisao::Grava:
            colunasGravar << i;
            break;
        case Decisao::Nada:
            break;
        }
    }

    QStringList chavesGravar;
    QHash<QString, QString> valores;
    QHash<QString, Armazenado> atuais;
    for (const QString &n : ordemGravacao()) {
        const Chave &k = chave(n);
        const QString valor = valorChave(t, n);
        const auto carregado = g.armazenados.constFind(n);
        const bool mexeu = valor != valorChave(g.textos, n);
        // Nothing to write: stored so at the load, and untouched.
        if (!mexeu && carregado != g.armazenados.cend() && *carregado == valor)
            continue;
        Armazenado a;
        if (!passo(p, *c, [&] {
                const db::Rows r = db::Reserva::releParaGravar(*c, "ControleTelas", kOndeChave,
                                                               {sistema(k), k.tela, k.indice}, aberta(e.Conexao_Contas).ownDb());
                a.existe = !r.isEmpty();
                a.valor = a.existe ? r.front().text("valor") : QString();
            }))
            return Resultado::Falhou;
        const bool fora = a.existe != (carregado != g.armazenados.cend()) || (a.existe && a.valor != *carregado);
        switch (decide(mexeu, a.existe && a.valor == valor, fora)) {
        case Decisao::Recusa:
            if (alterado)
                *alterado = n;
            return Resultado::Desatualizado;
        case Decisao::Grava:
            chavesGravar << n;
            valores[n] = valor;
            atuais[n] = a;
            break;
        case Decisao::Nada:
            break;
        }
    }

    // The switches, in the order the settings are written.
    for (const QString &n : chavesGravar) {
        const Chave &k = chave(n);
        const QString valor = valores[n];
        if (n == "cmbGrupoPorOp") {
            QString antigo = atuais[n].valor.trimmed();
            if (antigo.isEmpty())
                antigo = QString::fromUtf8("NÃO");
            const bool mudou = valor != antigo;
            if (!passo(p, *c, [&] { grava(k, valor); }))
                return Resultado::Falhou;
            if (!passo(p, *c, [&] { Atualiza_GrupoImpOperador(*c, valor, mudou); }))
                return Resultado::Falhou;
            continue;
        }
        if (!passo(p, *c, [&] { grava(k, valor); }))
            return Resultado::Falhou;
    }

    // One audit row per column written, against the row as read now.
    const QString operador = operadorAuditoria();
    QStringList sets;
    db::Binds binds;
    for (int i : colunasGravar) {
        const Coluna &col = colunas()[i];
        const QVariant antigo = valorLinha(agora, col);
        if (!passo(p, *c, [&] {
                Grava_AuditoriaEm(*c, "0", "273", col.auditoria, textoAuditoria(antigo), textoAuditoria(novos[i]),
                                  agora_(), " ", "0", "N", operador, e.NomeExecutavel, e.JanelaAtiva);
            }))
            return Resultado::Falhou;
        sets << col.coluna + " = ?";
        binds << novos[i];
    }
    const QString tabControle = c->tableName(aberta(e.Conexao_Contas).ownDb(), "Controle");
    if (!sets.isEmpty() &&
        !passo(p, *c, [&] { c->exec("UPDATE " + tabControle + " SET " + sets.join(", ") + " WHERE cod_controle = 1", binds); }))
        return Resultado::Falhou;
    if (!p([&] { tr->commit(); }))
        return Resultado::Falhou;

    // Only what was stored reaches the rest of the program.
    for (int i = 0; i < colunas().size(); ++i)
        if (colunas()[i].coluna == "TimeOut")
            e.TimeOut_Telas = colunasGravar.contains(i) ? novos[i].toInt() : int(agora.integer("TimeOut"));
    atualizaMenus();
    return Resultado::Gravado;
}

} // namespace

Resultado Grava(const Textos &t, const Carga &carregada, Protecao &p, QString *alterado)
{
    for (;;) {
        // No box while the save's transaction holds the parameter row: a
        // failure is told once it is rolled back, and Retry saves again.
        ErrosAdiados adiados;
        const Resultado r = gravaUmaVez(t, carregada, p, alterado);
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
