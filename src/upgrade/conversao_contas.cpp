// The accounts-database driver and its own work inside some blocks.
#include "upgrade/catalogo.h"
#include "upgrade/conversao_interna.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/operacoes.h"

namespace upgrade {

namespace {

QString le(const QString &tela, int indice)
{
    return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
}

void grava(const QString &tela, int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
}

// USUARIO.telemetria becomes VARCHAR(15), NULL allowed, no default, every
// row '' unless it is a VARCHAR already; ROTA_LEITURA.telemetria goes,
// whatever its type. The customer column changes in place: dropped and
// added again it would take the views that read it along.
void reparoTelemetria(ExecucaoCadeia &ex)
{
    Contexto ctx{ex.c, nullptr, ex.banco, bancoPrincipal(ex.banco)};
    if (auto a = colunaAtual(ex.c, "USUARIO", "telemetria"); a && !a->texto) {
        alteraColuna("USUARIO", schema::Coluna{a->coluna.nome, schema::VarChar(15), false, {}}, a->coluna)->executa(ctx);
        ex.c.exec("UPDATE USUARIO SET telemetria = ''");
    }
    if (auto a = colunaAtual(ex.c, "ROTA_LEITURA", "telemetria"))
        removeColuna("ROTA_LEITURA", a->coluna, a->indices)->executa(ctx);
}

// Setting 189 from its old yes/no words to 1/0.
void conversao189(ExecucaoCadeia &)
{
    const QString v = le("CONTROLE", 189).trimmed();
    QString novo = v;
    if (v.isEmpty() || v == QString::fromUtf8("NÃO") || v == QString::fromUtf8("NÂO"))
        novo = "0";
    else if (v == "SIM")
        novo = "1";
    if (novo != v)
        grava("CONTROLE", 189, novo);
}

// The first parameter row of the accounts database.
db::Rows controle(db::Connection &c, const QString &coluna)
{
    return c.query("SELECT " + coluna + " FROM Controle ORDER BY cod_controle LIMIT 1");
}

// Setting 212 by installation: "SIM" where the city of the parameter row is
// one of the installation's list (setting INSTALACAO 212, names separated
// by ";"), "NÃO" elsewhere.
void controle212(ExecucaoCadeia &ex)
{
    grava("CONTROLE", 212, QString::fromUtf8("NÃO"));
    const db::Rows r = controle(ex.c, "Cidade");
    if (r.isEmpty())
        return;
    const QString cidade = r.front().text("Cidade").trimmed();
    const QStringList lista = le("INSTALACAO", 212).split(';', Qt::SkipEmptyParts);
    for (const QString &nome : lista)
        if (!cidade.isEmpty() && nome.trimmed().compare(cidade, Qt::CaseInsensitive) == 0) {
            grava("CONTROLE", 212, "SIM");
            return;
        }
}

// A number written with at least three digits; any other text as it is.
QString formato000(const QString &v)
{
    bool ok = false;
    const double d = QString(v).trimmed().replace(',', '.').toDouble(&ok);
    if (!ok)
        return v;
    return QString("%1").arg(qRound64(d), 3, 10, QChar('0'));
}

void controles6013(ExecucaoCadeia &)
{
    for (int indice : {62, 63}) {
        const QString v = le("CONTROLE", indice);
        if (!v.trimmed().isEmpty())
            grava("CONTROLE", indice, formato000(v));
    }
    grava("CONTROLE", 220, le("DA_Inscricao", 1));
}

// The waste-fee table is filled once where the parameter row uses table 2;
// the fill is checked after the block's commit, before the block's own check.
void preencheLixo6014(ExecucaoCadeia &ex)
{
    const db::Rows r = controle(ex.c, "tabela_lixo");
    if (r.isEmpty() || r.front().text("tabela_lixo").trimmed() != "2")
        return;
    if (ex.c.scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario06b").toLongLong() == 0) {
        db::Transaction ponto(ex.c); // a savepoint of the block
        executaEtapa(ex, "cc6014_PreencheDadosAdicionaisUsuario06b");
        if (ex.flag != 0)
            return;
        ponto.commit();
    }
    ex.validacoesPendentes << 6014;
}

void gatilhos8(ExecucaoCadeia &ex)
{
    executaEtapa(ex, "cc6000_RecriaTriggers_TGR_SEQCONTA_2");
    if (ex.flag == 0)
        grava("CONTROLE", 211, QString::fromUtf8("NÃO"));
}

} // namespace

const Obras &obrasContas()
{
    static const Obras o{
        {"@Controle33", [](ExecucaoCadeia &) { grava("CONTROLE", 33, "0"); }},
        {"@ReparoTelemetria", reparoTelemetria},
        {"@Conversao189", conversao189},
        {"@Controle212", controle212},
        {"@Controles6013", controles6013},
        {"@PreencheLixo6014", preencheLixo6014},
        {"@Gatilhos8", gatilhos8},
        {"@Controle230",
         [](ExecucaoCadeia &) {
             if (le("CONTROLE", 230).trimmed().isEmpty())
                 grava("CONTROLE", 230, "SIM");
         }},
        {"@IndiceAuditoria04",
         [](ExecucaoCadeia &ex) { ex.c.exec("CREATE INDEX IF NOT EXISTS Idx_Auditoria04 ON auditoria (operacao)"); }},
    };
    return o;
}

bool ConverteBancoContas(int &flag, const QString &banco, int modo)
{
    rq::Estado &e = rq::estado();
    QString guardada; // the version under the system's own key
    LadoConversao lado;
    lado.tipo = 0;
    lado.mostraJanelaAoAbrir = true;
    lado.conexao = [&e]() -> std::unique_ptr<db::Connection> & { return e.Conexao_Contas; };
    lado.outroBanco = [&e] { return e.NomeBancodeDados_Requerimento.trimmed(); };
    lado.bancoAusente = [](int &f, const QString &nome) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Atenção!") + "\r\r" + QString::fromUtf8("O banco de dados '") + nome + QString::fromUtf8("' não está anexado ao SQL Server.") +
                          "\r" + QString::fromUtf8("Entre em contato com a equipe de suporte técnico."),
                      caixa::Critico, "Controle de Dados");
        f = 2;
    };
    lado.leVersao = [&](const QString &) -> QString {
        guardada = le("CONTROLE", 22);
        if (!guardada.trimmed().isEmpty())
            return guardada;
        // Older editions kept it under the billing system's keys; the other edition's is refused.
        if (e.vSis == 1 || !rq::LeGrava_ControleTelas(false, "SysQVNFaturamento", "CONTROLE", 22).trimmed().isEmpty())
            return {};
        return rq::LeGrava_ControleTelas(false, "SysKVTFaturamento", "CONTROLE", 22);
    };
    lado.confirmaVersao = [&](int &f) {
        if (!e.ModoDesenvolvimento || guardada.trimmed() == e.VersaoSistema.trimmed())
            return true;
        const int r = caixa::MsgBox(QString::fromUtf8("A versão do sistema ( ") + e.VersaoSistema +
                                        QString::fromUtf8(" ) é diferente da versão do banco de dados ( ") + guardada + " )" +
                                        "\r\n\r\n" + "Deseja continuar?",
                                    caixa::SimNaoPadraoNao, "Controle de Dados");
        if (r == caixa::Yes)
            return true;
        f = 2;
        return false;
    };
    lado.gravaVersao = [&e](const QString &v) { gravaVersaoEm(*e.Conexao_Contas, e.Sistema_Contas, v); };
    lado.tabela = cadeiaContas;
    lado.obras = obrasContas;
    lado.final = [&e](ExecucaoCadeia &ex) {
        executaAParte(ex, Item("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"));
        if (ex.flag == 0)
            grava("RELEASE_SYS", 1, e.BuildSistema);
    };
    return executaConversao(lado, flag, banco, modo);
}

} // namespace upgrade
