/*
 * Carries two databases, accounts and requests, up to the program's schema by running rows of
 * version-tested blocks. The pair entry turns away databases newer than the program, then converts
 * accounts and, if that succeeds, requests. The shared driver opens the side's connection, checks
 * that it may proceed, rechecks failures left by an earlier run and walks the side's table. A
 * block sends its items through one dispatcher to the version write, the side's own work or a
 * named step, then validates the result. A nonzero flag stops the chain, and a shared outcome
 * value keeps the reason that the drivers' bool answer cannot carry.
 */
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_29.h"
#include "upgrade/etapas_contas_60.h"
#include "upgrade/conversao_interna.h"
#include "upgrade/etapas_contas_40.h"
#include "upgrade/etapas_req.h"
#include "common/bancos_servidor.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "platform/db/sessoes.h"
#include "schema/esquema.h"
#include "upgrade/frmstatus.h"
#include "upgrade/sondas.h"
#include "upgrade/validacao.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QScopeGuard>

namespace upgrade {

namespace {

// The steps built into the program, by name.
QHash<QString, Etapa> montaEtapasConstruidas()
{
    // Inserting a name again replaces the former step, so the order of the lists decides which one
    // wins: a later list overrides an earlier one, and the two whole tables inserted last override
    // them all.
    QHash<QString, Etapa> h;
    for (const ListaEtapas &l : {etapasContas40(), etapasContas404(), etapasContas50(), etapasContas50Leituras(),
                                          etapasContas503(), etapasContas501(), etapasContas502(), etapasContas504(),
                                          etapasContas505(), etapasContas506()})
        for (const auto &[nome, etapa] : l)
            h.insert(nome, etapa);
    h.insert(etapasContas60());
    h.insert(etapasConstruidasRequerimento());
    return h;
}

const QHash<QString, Etapa> &etapasConstruidas()
{
    // Built on the first lookup rather than at program start, and unchanged afterwards, so
    // pointers into it stay good.
    static const QHash<QString, Etapa> h = montaEtapasConstruidas();
    return h;
}

// Steps registered in place of the built ones (tests, later modules).
QHash<QString, Etapa> &registro()
{
    static QHash<QString, Etapa> r;
    return r;
}

QStringList &executados()
{
    static QStringList b;
    return b;
}

QString &emCurso()
{
    static QString b;
    return b;
}

const QString kTituloDados = "Controle de Dados";

// The hourglass while a driver runs, where there is a screen.
class Ampulheta {
public:
    Ampulheta()
    {
        // The cast gives null in a program without widgets, where there is no cursor to set.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ativa_ = true;
        }
    }
    ~Ampulheta() { restaura(); }
    void restaura()
    {
        // The flag makes a second call harmless: the driver restores by hand before it returns,
        // and the destructor then finds nothing to do.
        if (ativa_)
            QApplication::restoreOverrideCursor();
        ativa_ = false;
    }

private:
    bool ativa_ = false;
};

} // namespace

// One item of a block, on the connection's open transaction (if any).
void executaItem(ExecucaoCadeia &ex, const Item &item)
{
    // Asked when the item is reached, so the answer can depend on what earlier items did. A
    // skipped item leaves no one-time mark either.
    if (item.quando && !item.quando())
        return;
    if (item.unica == 0) {
        chama(ex, item.nome);
        return;
    }
    const rq::Estado &e = rq::estado();
    // Any text at all means the work was already tried: "N" skips the item just as "S" does. A
    // blank answer lets it run.
    if (!rq::LeGrava_ControleTelas(false, e.Sistema_Contas, "CONTROLE_INDEX", item.unica).trimmed().isEmpty())
        return;
    // With an empty name there is no work to do, and the item just writes its mark.
    if (!item.nome.isEmpty())
        chama(ex, item.nome);
    // The compatibility check marks its failure, so a later run knows it was tried.
    const QString marca = item.unica == 4 && ex.flag != 0 ? "N" : "S";
    rq::LeGrava_ControleTelas(true, e.Sistema_Contas, "CONTROLE_INDEX", item.unica, marca);
}

void chama(ExecucaoCadeia &ex, const QString &nome)
{
    // The version is written at the place this name holds among the items, so in a block with one
    // transaction it commits or rolls back with the steps. It needs ex.linha, which executaBloco
    // sets.
    if (nome == kVersao) {
        ex.gravaVersao(ex.linha->versao);
        return;
    }
    // The side's own work is looked up before the registry, so it hides a step of the same name.
    if (auto o = ex.obras.constFind(nome); o != ex.obras.constEnd()) {
        (*o)(ex);
        return;
    }
    executaEtapa(ex, nome);
}

namespace {

// How the last run stopped; an error unless a refusal or a check says otherwise.
SaidaConversao &parada()
{
    // Shared by both drivers and read by ConverteBancos after one of them answers false.
    static SaidaConversao p = ConversaoCompleta;
    return p;
}

// A check that failed after its block's commit: the version already says
// the block ran, so the failure is kept for the next run to check again.
const char *const kVerificacaoPendente = "VERIFICACAO_PENDENTE";

QString sistemaDoLado(std::uint8_t tipo)
{
    // Type 0 is the accounts side; any other value is taken as the request side.
    const rq::Estado &e = rq::estado();
    return tipo == 0 ? e.Sistema_Contas : e.Sistema_Requerimento;
}

void marcaVerificacaoPendente(ExecucaoCadeia &ex, int numero)
{
    const db::Binds chave{sistemaDoLado(ex.tipo), kVerificacaoPendente, numero};
    const QString onde = " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";
    // A check that fails run after run keeps a single row, since the mark is inserted only when
    // its key is absent.
    if (ex.c.query("SELECT valor FROM ControleTelas" + onde, chave).isEmpty())
        ex.c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, 'N')", chave);
}

// The checks an earlier run left failed, before any block: false (the flag
// set) while one still fails; each that passes is cleared.
bool verificaPendentes(ExecucaoCadeia &ex)
{
    const QString sistema = sistemaDoLado(ex.tipo);
    const db::Rows pendentes = ex.c.query("SELECT Indice FROM ControleTelas WHERE upper(Sistema) = upper(?) AND "
                                          "upper(tela) = upper(?) ORDER BY Indice",
                                          {sistema, kVerificacaoPendente});
    // Goes up by check number and stops at the first failure. Checks that passed before it are
    // already cleared, and the rest keep their rows for the next run.
    for (const db::Row &r : pendentes) {
        const int n = r.value("Indice").toInt();
        if (!Valida_Conversao(ex.tipo, std::int16_t(n))) {
            ex.flag = 1;
            ex.falhaValidacao = true;
            return false;
        }
        ex.c.exec("DELETE FROM ControleTelas WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?",
                  {sistema, kVerificacaoPendente, n});
    }
    return true;
}

// Runs one block; false when the chain stops (the flag says why).
bool executaBloco(ExecucaoCadeia &ex, const LinhaCadeia &l)
{
    // Keeps a pointer to the row, not a copy, so the table must outlive the block.
    ex.linha = &l;
    // Steps may add check numbers while the block runs; those of the previous block must not be
    // checked again here.
    ex.validacoesPendentes.clear();
    // Recorded before any item runs, so a block that fails is still listed, as the last label.
    executados() << l.rotulo();
    // Only while the block runs: a step run on its own afterwards is in no block.
    emCurso() = l.rotulo();
    // Clears the label on every way out, early returns and exceptions included.
    const auto fim = qScopeGuard([] { emCurso().clear(); });
    if (l.janela)
        rq::mostraJanelaStatus();
    for (const Item &i : l.antes) {
        executaAParte(ex, i);
        if (ex.flag != 0)
            return false;
    }
    if (l.transacao) {
        // One transaction covers all the steps; an exception from a step also leaves before the
        // commit, so nothing of the block is kept halfway.
        db::Transaction bloco(ex.c);
        for (const Item &i : l.passos) {
            executaItem(ex, i);
            if (ex.flag != 0)
                return false; // the block's transaction rolls back
        }
        bloco.commit();
    } else {
        for (const Item &i : l.passos) {
            executaAParte(ex, i);
            if (ex.flag != 0)
                return false;
        }
    }
    // The block is already committed here, so a failure undoes the failing item alone, not the
    // block.
    for (const Item &i : l.aposCommit) {
        executaAParte(ex, i);
        if (ex.flag != 0)
            return false;
    }
    // The numbers asked for by the steps come first and the row's own last: with 12 pending and 7
    // in the row, 12 is checked, then 7.
    QVector<int> numeros = ex.validacoesPendentes;
    if (l.validacao != 0)
        numeros << l.validacao;
    for (int n : numeros)
        if (!Valida_Conversao(ex.tipo, std::int16_t(n))) {
            // The version may already stand committed, in which case the next run would pass over
            // this block; the mark is what makes it check again.
            marcaVerificacaoPendente(ex, n);
            ex.flag = 1;
            ex.falhaValidacao = true;
            return false;
        }
    // Reached on success alone; after a failure the driver closes the window at its end.
    rq::fechaJanelaStatus();
    return true;
}

// The inconsistency log under its dated name; the new path.
QString dataLog()
{
    const QDir pasta(rq::estado().DirExe_Vandrel);
    const QString origem = pasta.filePath("CONVERSAO_LOG.TMP");
    const QString base = "LOG_CONVERSAO_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    QString destino = pasta.filePath(base + ".log");
    // Two logs in the same second must not collide: if base.log exists, base_2.log is tried, then
    // base_3.log.
    for (int n = 2; QFile::exists(destino); ++n)
        destino = pasta.filePath(QString("%1_%2.log").arg(base).arg(n));
    // This error reaches the driver's catch, so a failed rename ends the run as ConversaoErro
    // instead of ConversaoInconsistente.
    if (!QFile::rename(origem, destino))
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("não foi possível renomear o arquivo ") + QDir::toNativeSeparators(origem) + QString::fromUtf8(" para ") +
                            QDir::toNativeSeparators(destino));
    return destino;
}

void erroInesperado(const std::exception &e)
{
    caixa::Beep();
    // Drops the wait cursor before the box, which waits for the user.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    caixa::MsgBox("Erro: " + rq::DescricaoFalha(e) + ". Processo interrompido", caixa::Critico, kTituloDados);
}

QString refusaVersaoTexto(const QString &banco)
{
    return QString::fromUtf8("O banco de dados '") + banco + QString::fromUtf8("' está com versão anterior a 2.9.7.") + "\r" +
           QString::fromUtf8("Converta este bd através de outro programa de conversão.");
}

} // namespace

int numeroConversao(const QString &versao)
{
    // Nine digits at most keep the value within an int, and at least one is required, so empty
    // text gives -1. "2.9.7" gives 297, "2.9.10" gives 2910, and "2.9a" gives -1.
    static const QRegularExpression digitos("^[0-9]{1,9}$");
    QString t = versao.trimmed();
    t.remove('.');
    return digitos.match(t).hasMatch() ? t.toInt() : -1;
}

bool passaTeste(const LinhaCadeia &l, int numero)
{
    // With a value of 5004, a database at 5004 fails Abaixo but passes AteInclusive and Exato.
    // Faixa includes both ends: 5004 to 5006 takes 5004, 5005 and 5006.
    switch (l.teste) {
    case TesteVersao::Abaixo:
        return numero < l.valor;
    case TesteVersao::AteInclusive:
        return numero <= l.valor;
    case TesteVersao::Exato:
        return numero == l.valor;
    case TesteVersao::Faixa:
        return numero >= l.valor && numero <= l.valorAte;
    }
    return false;
}

// Names a test made the program lack, built or registered.
QSet<QString> &ocultas()
{
    static QSet<QString> o;
    return o;
}

void registraEtapa(const QString &nome, Etapa etapa)
{
    // The lookup tests hidden names first, so a name left hidden would keep the new step from
    // being found.
    ocultas().remove(nome);
    registro().insert(nome, std::move(etapa));
}
// Touches registered steps alone: a built step of the same name comes back into use, and a hidden
// name stays hidden.
void removeEtapa(const QString &nome) { registro().remove(nome); }
void ocultaEtapa(const QString &nome)
{
    registro().remove(nome);
    ocultas().insert(nome);
}
void restauraEtapas()
{
    registro().clear();
    ocultas().clear();
}

const Etapa *procuraEtapa(const QString &nome)
{
    // Order matters: hidden names beat everything, then registered steps, then built ones, and the
    // 2.9 accounts steps are asked last. The pointer may refer to an entry of the registry, so
    // don't hold it across a change there.
    if (ocultas().contains(nome))
        return nullptr;
    auto it = registro().constFind(nome);
    if (it != registro().constEnd())
        return &*it;
    // The steps built into the program, unless one is registered in their place.
    auto c = etapasConstruidas().constFind(nome);
    if (c != etapasConstruidas().constEnd())
        return &*c;
    return etapaContas29(nome);
}

const QStringList &blocosExecutados() { return executados(); }

const QString &blocoEmCurso() { return emCurso(); }

void executaAParte(ExecucaoCadeia &ex, const Item &item)
{
    // Needs the flag at 0 on entry, because a flag already set would discard this item's work even
    // if it succeeded.
    db::Transaction t(ex.c);
    executaItem(ex, item);
    if (ex.flag == 0)
        t.commit();
}

void executaEtapa(ExecucaoCadeia &ex, const QString &nome)
{
    const Etapa *e = procuraEtapa(nome);
    // Throws rather than setting the flag, so the open transaction unwinds and the driver's error
    // box names the step.
    if (!e)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("o passo de conversão ") + nome + QString::fromUtf8(" não existe nesta versão do programa"));
    (*e)(ex.flag, ex.modo, ex.banco);
}

void gravaVersaoEm(db::Connection &c, const QString &sistema, const QString &versao)
{
    const db::Binds chave{sistema, "CONTROLE", 22};
    // Updates first and inserts when no row was touched. The version binds before the key in the
    // update and after it in the insert, following the order of the placeholders.
    if (c.exec("UPDATE ControleTelas SET valor = ? WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?",
               db::Binds{versao} + chave) == 0)
        c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)", chave + db::Binds{versao});
}

bool executaConversao(LadoConversao &lado, int &flag, const QString &banco, int modo)
{
    rq::Estado &e = rq::estado();
    Ampulheta ampulheta;
    bool resultado = false;
    executados().clear();
    std::unique_ptr<db::Connection> &conexao = lado.conexao();
    if (lado.mostraJanelaAoAbrir)
        rq::mostraJanelaStatus();
    try {
        // Destroys the former connection before the new one is built; assigning alone would have
        // both alive for a moment.
        conexao.reset();
        conexao = std::make_unique<db::Connection>(e.parametrosBanco, banco.trimmed(), lado.outroBanco());
        if (!rq::Verifica_BancoDados(banco, true)) {
            lado.bancoAusente(flag, banco);
            parada() = ConversaoRecusada;
        } else {
            conexao->open();
            db::Connection &c = *conexao;
            QStringList nomes{banco.trimmed(), e.NomeBancodeDados_Contas.trimmed(), e.NomeBancodeDados_Requerimento.trimmed()};
            // The list holds this database and both of the pair, so the name being converted
            // normally appears twice.
            nomes.removeDuplicates();
            // Any other session, this machine's too: a window left open here
            // or a clerk on the same terminal server would see the schema change.
            const db::Connection *par = (lado.tipo == 0 ? e.Conexao_Requerimento : e.Conexao_Contas).get();
            if (!db::otherSessionHosts(c, nomes, {.also = par, .waitMs = 3000}).isEmpty()) {
                caixa::Beep();
                caixa::MsgBox(QString::fromUtf8("Atenção!") + "\r\r" + QString::fromUtf8("Há outras estações conectadas ao banco de dados '") + banco +
                                  QString::fromUtf8("'.") + "\r" + QString::fromUtf8("Feche o sistema nas demais estações e execute a conversão novamente."),
                              caixa::Critico, kTituloDados);
                flag = 2;
                parada() = ConversaoRecusada;
            } else {
                const QString versao = lado.leVersao(banco);
                // A missing version and one that is not a number both become -1 and take the same
                // refusal.
                const int numero = versao.isNull() ? -1 : numeroConversao(versao);
                if (numero < 0) {
                    caixa::Beep();
                    caixa::MsgBox(refusaVersaoTexto(banco), caixa::Critico, kTituloDados);
                    flag = 2;
                    parada() = ConversaoRecusada;
                } else if (lado.confirmaVersao(flag)) {
                    ExecucaoCadeia ex{lado.tipo, c, flag, modo, banco, lado.obras()};
                    ex.gravaVersao = [&lado](const QString &v) { lado.gravaVersao(v); };
                    // Assumed true from here, even if no block is due; the flag test below takes
                    // it back.
                    resultado = true;
                    if (verificaPendentes(ex))
                        for (const LinhaCadeia &l : lado.tabela()) {
                            // The number is the one read before the chain, so a version written by
                            // one block does not change which later blocks run.
                            if (!passaTeste(l, numero) || (l.condicao && !l.condicao()))
                                continue;
                            if (!executaBloco(ex, l))
                                break;
                        }
                    // Closing work runs after the whole chain succeeded, and also when no block
                    // was due. It can set the flag itself, hence the fresh test that follows.
                    if (flag == 0)
                        lado.final(ex);
                    if (flag != 0) {
                        resultado = false;
                        parada() = ex.falhaValidacao ? ConversaoInconsistente : ConversaoErro;
                        if (ex.falhaValidacao) {
                            const QString log = dataLog();
                            caixa::MsgBox(QString::fromUtf8("ATENÇÃO!!!") + "\r\n" +
                                              QString::fromUtf8("Foi encontrato algumas inconsistências na conversão de algumas tabelas e a "
                                                "função de conversão foi abortada.") +
                                              "\r\n" + QString::fromUtf8("Verifique o arquivo: ") + QDir::toNativeSeparators(log),
                                          caixa::Critico, kTituloDados);
                        }
                    }
                } else {
                    parada() = ConversaoRecusada;
                }
            }
        }
    } catch (const std::exception &ex) {
        erroInesperado(ex);
        parada() = ConversaoErro;
        // Overrides whatever a step left in the flag: an exception stops the whole upgrade, not
        // just this database.
        flag = 2;
        resultado = false;
    }
    // Runs after success, refusal and error alike; the pointer is null if building the connection
    // failed.
    if (conexao)
        conexao->close();
    ampulheta.restaura();
    rq::fechaJanelaStatus();
    return resultado;
}

namespace {

// A database a later program has upgraded: converting it with this one
// would report success on a schema the program does not know. Named with
// both versions; true when one of the pair is.
bool recusaBancoPosterior()
{
    const rq::Estado &e = rq::estado();
    const int programa = numeroConversao(schema::kVersaoAtual);
    const QPair<QString, QString> bancos[] = {
        {e.NomeBancodeDados_Contas, rq::LeGrava_ControleTelas(false, e.Sistema_Contas, "CONTROLE", 22)},
        {e.NomeBancodeDados_Requerimento, rq::LeGrava_ControleTelasReq(false, e.Sistema_Requerimento, "CONTROLE", 22)}};
    // Both are tested before either is converted. With a program at 5004, a database at 5006 is
    // refused and one at 5004 passes. An unreadable version counts as -1 and is left for the
    // driver to refuse.
    for (const auto &[banco, versao] : bancos)
        if (numeroConversao(versao) > programa) {
            caixa::Beep();
            caixa::MsgBox(QString::fromUtf8("O banco de dados '") + banco.trimmed() + QString::fromUtf8("' está com a versão ") +
                              versao.trimmed() + QString::fromUtf8(", posterior à versão deste programa (") + schema::kVersaoAtual +
                              ")." + "\r" + QString::fromUtf8("Atualize o programa antes de converter este banco de dados."),
                          caixa::Critico, kTituloDados);
            return true;
        }
    return false;
}

} // namespace

int ConverteBancos()
{
    const rq::Estado &e = rq::estado();
    if (recusaBancoPosterior())
        return ConversaoRecusada;
    // Set beforehand, so a driver that answers false without giving a reason counts as an error,
    // not as the result of an earlier run.
    parada() = ConversaoErro;
    int flag = 0;
    // Requests are not attempted when accounts stop, so the reason returned is that of the side
    // that stopped.
    if (!ConverteBancoContas(flag, e.NomeBancodeDados_Contas, 0))
        return parada();
    if (!ConverteBancoRequerimento(flag, e.NomeBancodeDados_Requerimento, 0))
        return parada();
    if (flag == 2) {
        caixa::MsgBox(QString::fromUtf8("O banco de dados que esta sendo aberto está com a versão inferior a do sistema. Verifique...!"),
                      caixa::Informacao, QString::fromUtf8("Controle de Conversão"));
        return ConversaoVersaoInferior;
    }
    return ConversaoCompleta;
}

} // namespace upgrade
