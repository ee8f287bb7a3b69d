#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/gerenciador_coletor.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/falha_arquivo.h"
#include "common/externos.h"
#include "common/regras.h"
#include "platform/db/erro.h"
#include "platform/db/reserva.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QStringEncoder>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace rq::coletor {

namespace {

const QString kTituloDados = "Controle de dados";
const QString kTituloDadosMaiusculo = "Controle de Dados";
const char *kLinhaMarca = "ARQUIVO de OS ENVIADO";

QMap<int, EscritorColetor> &escritoresColetor()
{
    static QMap<int, EscritorColetor> s;
    return s;
}

// A record writer gave up: the send stops.
struct FalhaEscritor : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The sending panel's controls, each optional.
struct PainelEnvio {
    QPointer<QWidget> painel, quadro;
    QPointer<QLabel> status;
    QPointer<QProgressBar> progresso;
    QPointer<QAbstractButton> cabo, reaviso;

    explicit PainelEnvio(QWidget *p) : painel(p)
    {
        if (!p)
            return;
        quadro = p->findChild<QWidget *>("SSEnviaArquivo");
        status = p->findChild<QLabel *>("Lblstatusarquivo");
        progresso = p->findChild<QProgressBar *>("Prg");
        cabo = p->findChild<QAbstractButton *>("chkEnvioCabo");
        reaviso = p->findChild<QAbstractButton *>("chkReavisoDebitos");
    }
    void abre()
    {
        if (quadro)
            quadro->setVisible(true);
        mostra("Aguarde...");
        if (progresso)
            progresso->setVisible(false);
    }
    void mostra(const QString &texto)
    {
        if (status) {
            status->setVisible(true);
            status->setText(texto);
        }
    }
    void avanca(int atual, int total)
    {
        if (!progresso)
            return;
        progresso->setRange(0, total);
        progresso->setValue(atual);
        progresso->setVisible(true);
    }
    void escondeProgresso()
    {
        if (progresso)
            progresso->setVisible(false);
    }
    void fecha()
    {
        for (QWidget *w : {static_cast<QWidget *>(quadro), static_cast<QWidget *>(status),
                           static_cast<QWidget *>(progresso)})
            if (w)
                w->setVisible(false);
    }
};

QString pastaContas() { return estado().DirExe_Contas.trimmed(); }

QString mesProcessamento(db::Connection &c, const EnvioColetor &e)
{
    if (!e.MesProcessamento.trimmed().isEmpty())
        return e.MesProcessamento.trimmed();
    const db::Rows r = c.query("SELECT Data_ult_fech_Requerimento FROM " + tabContas(c, "Controle") +
                               " WHERE cod_controle = 1");
    return MesSeguinte(UltimoMesFechado(r.isEmpty() ? QString() : r.front().text("Data_ult_fech_Requerimento")), 35);
}

QVector<LinhaTrabalho> leOrdens(db::Connection &c, const QString &tabela)
{
    if (tabela.trimmed().isEmpty())
        throw std::runtime_error("Tabela de trabalho do painel não informada.");
    QVector<LinhaTrabalho> out;
    // The work table's name is the panel's own, built from fixed pieces.
    for (const db::Row &r : c.query("SELECT indice, valor06, valor11, valor12 FROM " + tabReq(c, tabela.trimmed()) +
                                    " WHERE campo04 = 'ARQUIVO' ORDER BY indice"))
        out.push_back({r.text("indice"), qint32(r.integer("valor06")), r.text("valor11").trimmed(),
                       r.text("valor12").trimmed()});
    return out;
}

QString agoraTexto(const QDateTime &t) { return t.toString("dd/MM/yyyy HH:mm:ss"); }

void audita(db::Connection &c, const QDateTime &agora, const QString &texto)
{
    const Estado &e = estado();
    Grava_AuditoriaEm(c, "0", "445", " ", " ", " ", agoraTexto(agora), texto, "0", "N", operadorAuditoria(),
                      e.NomeExecutavel, e.JanelaAtiva);
}

// The work order tagged with its batch and listed in it. An order sent
// on-line again to the same open batch (cancelled from the collector, or
// after a failed send) finds its row there, left at 2: that row is reopened.
// `observacao`: the observation its record carried, blanked once sent.
void marcaOrdem(db::Connection &c, qint16 numArq, const QString &mes, qint32 numOS, int anoOS, int situacao,
                const QString &observacao)
{
    const OrdemDoNumero ordem = ordemDoNumero(c, numOS, anoOS);
    estados::marcaLote(c, ordem.onde, ordem.chave, numArq, mes, observacao);
    const db::Binds chave{numArq, mes, numOS, anoOS};
    if (c.exec("UPDATE " + tabReq(c, "os_coletor_os") + " SET situacao = ?, tipo = 0, baixada = 0 "
               "WHERE numarq = ? AND dataprocarq = ? AND num_os = ? AND ano_os = ?",
               db::Binds{situacao} + chave) > 0)
        return;
    c.exec("INSERT INTO " + tabReq(c, "os_coletor_os") +
               " (numarq, dataprocarq, num_os, ano_os, situacao, tipo, baixada) VALUES (?, ?, ?, ?, ?, 0, 0)",
           chave + db::Binds{situacao});
}

// Of the held rows of a number and year, the order ordemDoNumero tags (the
// lowest request's, a row without one last); null when none is left.
const db::Row *ordemTagueada(const db::Rows &linhas, qint32 num, int ano)
{
    const db::Row *escolhida = nullptr;
    const auto antes = [](const db::Row &a, const db::Row &b) {
        const auto chave = [](const db::Row &r) {
            return std::tuple(r.isNull("num_requerimento"), r.integer("num_requerimento"),
                              r.isNull("data_ref_requerimento"), r.text("data_ref_requerimento"));
        };
        return chave(a) < chave(b);
    };
    for (const db::Row &r : linhas)
        if (r.integer("num_os") == num && r.integer("ano_os") == ano && (!escolhida || antes(r, *escolhida)))
            escolhida = &r;
    return escolhida;
}

// An order's batch as "numarq/yyyymm" ("" for none).
QString loteDaOrdem(const db::Row &os)
{
    const qint64 numarq = os.isNull("numarq") ? 0 : os.integer("numarq");
    return numarq == 0 ? QString() : QString::number(numarq) + "/" + os.text("dataprocarq").trimmed();
}

// The collector (team) of each batch the held orders are tagged into now.
QHash<QString, QString> coletoresDosLotes(db::Connection &c, const db::Rows &held)
{
    QHash<QString, QString> out;
    QSet<QString> lidos;
    for (const db::Row &r : held) {
        const QString lote = loteDaOrdem(r);
        if (lote.isEmpty() || lidos.contains(lote))
            continue;
        lidos.insert(lote);
        const qint64 numarq = r.integer("numarq");
        const QString mes = r.text("dataprocarq").trimmed();
        const db::Rows linha = c.query("SELECT num_coletor FROM " + tabReq(c, "os_coletor") +
                                           " WHERE numarq = ? AND dataprocarq = ?",
                                       {numarq, mes});
        if (!linha.isEmpty())
            out.insert(lote, linha.front().text("num_coletor").trimmed());
    }
    return out;
}

// The held row of the order `o` the send tags into the batch `numArq`/`mes`
// of the collector `equipe`, still open to be sent; an order gone or
// closed since is refused (EstadoMudou), and so is one another workstation
// sent meanwhile in a batch of another collector (it is in the field with
// that team). One in an earlier batch of this collector goes again: the
// collector's new file replaces the one it was not unloaded of.
const db::Row &ordemParaEnvio(const db::Rows &held, const QHash<QString, QString> &coletores,
                              const LinhaTrabalho &o, qint64 numArq, const QString &mes, const QString &equipe)
{
    const db::Row *r = ordemTagueada(held, o.numOS, o.anoOS.toInt());
    if (!r)
        throw estados::EstadoMudou::daOS({o.numOS, o.anoOS.toInt(), {}}, QString::fromUtf8("excluída"), true);
    const auto outro = coletores.constFind(loteDaOrdem(*r));
    if (outro != coletores.constEnd() && *outro != equipe.trimmed())
        estados::confereEnvio(*r, numArq, mes);
    else
        estados::confereEnvio(*r);
    return *r;
}

// The orders a file sends, then their batch rows, each by key, as every
// writer of those rows takes them: two sends, or a send and a batch's
// cancelling, never wait for each other in a circle. The records and tags
// then go in the panel's order. An order closed, cancelled or sent to
// another collector since the panel marked it is left out of the file and
// the batch (`deixadas` says which); the observation of each one kept, as
// held.
QVector<LinhaTrabalho> seguraOrdens(db::Connection &c, qint16 numArq, const QString &mes, const QString &equipe,
                                    const QVector<LinhaTrabalho> &ordens, QStringList &deixadas,
                                    QHash<QString, QString> &observacoes)
{
    QVector<estados::ChaveOS> chaves;
    for (const LinhaTrabalho &o : ordens)
        chaves.push_back({o.numOS, o.anoOS.toInt(), {}});
    const db::Rows held = estados::seguraOrdens(c, chaves);
    const QHash<QString, QString> coletores = coletoresDosLotes(c, held);
    std::vector<std::pair<int, qint32>> lotes;
    QVector<LinhaTrabalho> seguem;
    for (const LinhaTrabalho &o : ordens) {
        const db::Row *r = nullptr;
        try {
            r = &ordemParaEnvio(held, coletores, o, numArq, mes, equipe);
        } catch (const estados::EstadoMudou &e) {
            deixadas << e.texto();
            continue;
        }
        observacoes.insert(o.indice, r->text("observacao"));
        seguem.push_back(o);
        lotes.emplace_back(o.anoOS.toInt(), o.numOS);
    }
    std::sort(lotes.begin(), lotes.end());
    lotes.erase(std::unique(lotes.begin(), lotes.end()), lotes.end());
    std::vector<db::Read> travas;
    for (const auto &[ano, num] : lotes)
        travas.push_back({"SELECT situacao FROM " + tabReq(c, "os_coletor_os") +
                              " WHERE numarq = ? AND dataprocarq = ? AND num_os = ? AND ano_os = ?" +
                              c.dialect().forUpdate(),
                          {numArq, mes, num, ano}});
    c.reads(travas);
    return seguem;
}

// What the clerk reads of the orders left out of a send.
QString textoDeixadas(const QStringList &deixadas)
{
    return QString::fromUtf8("O.S's alteradas em outra estação depois de marcadas no painel, deixadas fora do "
                             "arquivo: %1.\n")
               .arg(deixadas.size()) +
           deixadas.join("\n");
}

// Written whole or not at all.
void gravaInteiro(const QString &arquivo, const std::function<bool(QIODevice &)> &escreve)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || !escreve(f) || !f.commit())
        throw std::runtime_error(
            FalhaArquivo(f, AcaoArquivo::Gravar, QString::fromUtf8("o arquivo"), NomeArquivo::SoNome).toStdString());
}

void gravaInteiro(const QString &arquivo, const QByteArray &dados)
{
    gravaInteiro(arquivo, [&dados](QIODevice &f) { return f.write(dados) == dados.size(); });
}

void gravaInteiro(const QString &arquivo, const QStringList &linhas)
{
    gravaInteiro(arquivo, [&linhas](QIODevice &f) { return GravaLinhasColetor(f, linhas); });
}

// The clerk reads file names, never the folders they lie in.
void renomeia(const QString &de, const QString &para)
{
    if (!QFile::rename(de, para))
        throw std::runtime_error(QString::fromUtf8("Não foi possível renomear o arquivo %1 para %2. Verifique se ele "
                                                   "está aberto em outro programa.")
                                     .arg(QFileInfo(de).fileName(), QFileInfo(para).fileName())
                                     .toStdString());
}

// base + ".EOS", else base + "2.EOS", "3.EOS"... the first that is free.
QString nomeLivre(const QString &base)
{
    QString nome = base + ".EOS";
    for (int i = 2; QFileInfo::exists(nome); ++i)
        nome = base + QString::number(i) + ".EOS";
    return nome;
}

// Runs one writer into `saida`; a failure becomes FalhaEscritor.
void executa(ContextoArquivo &ctx, const EscritorColetor &escritor, QStringList &saida)
{
    if (!escritor)
        return;
    ctx.linhas.clear();
    try {
        escritor(ctx);
    } catch (const std::exception &x) {
        saida += ctx.linhas;
        ctx.linhas.clear();
        throw FalhaEscritor(DescricaoFalha(x).toStdString());
    }
    saida += ctx.linhas;
    ctx.linhas.clear();
}

EscritorColetor slotDe(int ordem) { return escritoresColetor().value(ordem); }

// The records in their order; the per-order loop counts and tags each order.
void escreveRegistros(ContextoArquivo &ctx, PainelEnvio &ui, QStringList &saida, const QString &mesLote)
{
    EnvioColetor &e = ctx.envio;
    const bool arquivo = !e.EnvioOnLine;
    if (arquivo) {
        executa(ctx, Grava_TiposRequerimentoColetor, saida);
        executa(ctx, Grava_ImpedimentosColetor, saida);
        executa(ctx, DadosMembrosEquipe, saida);
        executa(ctx, DadosEquipe, saida);
        executa(ctx, DadosMembroPorEquipe, saida);
        e.QtdeOSArquivo = 0;
    }
    QHash<QString, QString> observacoes;
    if (arquivo) {
        QStringList deixadas;
        ctx.ordens = seguraOrdens(ctx.c, e.NumArqColetor, mesLote, e.EquipeColetor, ctx.ordens, deixadas, observacoes);
        if (!deixadas.isEmpty() && ctx.avisos)
            ctx.avisos->push_back(textoDeixadas(deixadas));
    }
    const EscritorColetor porOrdem = slotDe(SlotOrdemServico);
    for (int i = 0; i < ctx.ordens.size(); ++i) {
        const LinhaTrabalho &o = ctx.ordens[i];
        ui.avanca(i + 1, int(ctx.ordens.size()));
        // Written before it is tagged: the tag clears the observation the
        // record carries.
        ctx.ordemAtual = &o;
        executa(ctx, porOrdem, saida);
        ctx.ordemAtual = nullptr;
        if (arquivo) {
            ++e.QtdeOSArquivo;
            marcaOrdem(ctx.c, e.NumArqColetor, mesLote, o.numOS, o.anoOS.toInt(), 0, observacoes.value(o.indice));
        }
    }
    ui.escondeProgresso();
    const struct {
        int ordem;
        EscritorColetor proprio;
        bool soArquivo;
    } resto[] = {
        {7, Grava_ServicosColetor, false},
        {SlotHistorico, {}, false},
        {SlotDebitos, {}, false},
        {10, Grava_TiposCorteColetor, false},
        {11, Grava_MateriaisRedeRamalColetor, true},
        {SlotTecnicosA26, {}, true},
        {13, Grava_MateriaisServicosColetor, true},
        {SlotTecnicosA45, {}, false},
        {15, Grava_MateriaisPorOSColetor, false},
        {SlotPerguntasVistoria, {}, false},
        {SlotExamePredial, {}, false},
        {SlotDadosAdicionais, {}, false},
        {19, Grava_VeiculosColetor, true},
        {20, Grava_ClassificacaoOSColetor, true},
        {21, Grava_RelacionamentoOSColetor, false},
    };
    for (const auto &r : resto)
        if (arquivo || !r.soArquivo)
            executa(ctx, r.proprio ? r.proprio : slotDe(r.ordem), saida);
}

enum class Geracao { Pronta, Vazia, SemLote };

// Everything up to the commit. `saida` keeps the lines written so far.
Geracao geraLote(db::Connection &c, EnvioColetor &e, PainelEnvio &ui, const ConfigOSEletronica &cfg,
                 QStringList &saida, QString &arquivo, QStringList &avisos)
{
    db::Transaction t(c);
    e.DataProcArqColetor = mesProcessamento(c, e);
    ui.abre();
    QVector<LinhaTrabalho> ordens = leOrdens(c, e.TabelaTrabalhoPainel);
    if (ordens.isEmpty())
        return Geracao::Vazia;
    const QDateTime agora = QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
    QString observacaoOnLine;
    if (!e.EnvioOnLine) {
        e.NumArqColetor = InsereLoteColetor(c, e.DataProcArqColetor, e.EquipeColetor, agora);
        e.NomeArquivoColetor = NomeArquivoLote(e.DataProcArqColetor, e.NumArqColetor);
        arquivo = QDir(cfg.DirArquivosOS).filePath(e.NomeArquivoColetor);
    } else {
        ordens.resize(1);
        const LinhaTrabalho &o = ordens.front();
        e.NomeArquivoColetor = NomeArquivoOnLine(o.numOS, fixo::ValorNumerico(o.anoOS), fixo::ValorNumerico(o.dvOS));
        arquivo = QDir(cfg.DirEnvioOnlineOS).filePath(e.NomeArquivoColetor);
        // The order held before its batch, as every writer takes them; one
        // closed or cancelled since the panel showed it is not sent.
        const db::Rows held = estados::seguraOrdens(c, {{o.numOS, o.anoOS.toInt(), {}}});
        const std::optional<LoteAberto> lote =
            SomaOrdemLoteAberto(c, e.EquipeColetor, o.numOS, o.anoOS.toInt(), agora);
        if (!lote)
            return Geracao::SemLote;
        try {
            observacaoOnLine = ordemParaEnvio(held, coletoresDosLotes(c, held), o, lote->numarq, lote->dataprocarq,
                                              e.EquipeColetor)
                                   .text("observacao");
        } catch (const estados::EstadoMudou &x) {
            avisos.push_back(textoDeixadas({x.texto()}));
            return Geracao::Vazia;
        }
        e.NumArqColetor = lote->numarq;
        e.DataProcArqColetor = lote->dataprocarq;
        e.QtdeOSArquivo = lote->qtde;
    }
    e.DebitosOrdem.clear();
    ContextoArquivo ctx{c, e, ordens, nullptr, {}, [&ui](const QString &s) { ui.mostra(s); }, {}, &avisos};
    escreveRegistros(ctx, ui, saida, e.DataProcArqColetor);
    if (e.EnvioOnLine) // tagged once its record has read the observation
        marcaOrdem(c, e.NumArqColetor, e.DataProcArqColetor, ordens.front().numOS, ordens.front().anoOS.toInt(),
                   e.SituacaoEnvioOnLine, observacaoOnLine);
    else if (e.QtdeOSArquivo == 0)
        return Geracao::Vazia; // every marked order was left out: no batch
    if (!e.EnvioOnLine) {
        c.exec("UPDATE " + tabReq(c, "os_coletor") + " SET os_qtde = ? WHERE numarq = ? AND dataprocarq = ?",
               {e.QtdeOSArquivo, e.NumArqColetor, e.DataProcArqColetor});
        audita(c, agora, "Arquivo n:" + QString::number(e.NumArqColetor) + " ** Arquivo de OS enviado **");
    } else {
        audita(c, agora, "Arquivo n:" + QString::number(e.NumArqColetor) + " ** Arquivo de OS ON-LINE enviado **");
    }
    gravaInteiro(arquivo, saida);
    try {
        t.commit();
    } catch (...) {
        QFile::remove(arquivo); // it would describe a batch that does not exist
        throw;
    }
    return Geracao::Pronta;
}

void copiaInterface(const EnvioColetor &e, const QString &arquivo)
{
    const QString contas = pastaContas();
    if (contas.isEmpty())
        return;
    const QString pasta = PastaInterfaceColetor(e.EnvioOnLine);
    QDir().mkpath(pasta);
    if (!QFileInfo(pasta).isDir())
        return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            FalhaArquivo(f, AcaoArquivo::Ler, QString::fromUtf8("o arquivo"), NomeArquivo::SoNome).toStdString());
    gravaInteiro(QDir(pasta).filePath(e.NomeArquivoColetor), f.readAll());
}

bool perguntaNovamente()
{
    return caixa::MsgBox(QString::fromUtf8("Ocorreu alguma falha no momento da transmissão dos dados.\n"
                                           "Deseja tentar novamente?"),
                         caixa::SimNao, kTituloDadosMaiusculo) == caixa::Yes;
}

// Hands the file to the service manager until it reports success or the
// supervisor gives up.
void entrega(EnvioColetor &e, const ConfigOSEletronica &cfg)
{
    const QString equipe = e.EquipeColetor.trimmed();
    if (!e.EnvioOnLine) {
        bool envia = Verifica_ArquivoColetor(
            equipe, QString::fromUtf8("ORDEM DE SERVIÇO - VIA ARQUIVO nº ") + QString::number(e.NumArqColetor),
            e.NomeArquivoColetor);
        for (;;) {
            if (envia)
                Executa_Gerenciador(MontaComandoGerenciador(
                    cfg.ComandoOSEletronica, "E", ArgumentosEnvioArquivo(e.NomeArquivoColetor, equipe, e.EnvioCabo)));
            if (Verifica_FimServico()) {
                e.EnvioColetorOK = true;
                return;
            }
            if (!perguntaNovamente())
                break;
            envia = true; // the marker is not examined again
        }
        CancelaEnvioGradeErroTransmissao(0, e.NumArqColetor, e.DataProcArqColetor, e.NomeArquivoColetor);
        RenomeiaArquivoCancelado(0, 0, e.NumArqColetor, e.DataProcArqColetor, 0, 0);
        return;
    }
    for (;;) {
        Executa_Gerenciador(MontaComandoGerenciador(
            cfg.ComandoOSEletronica, "A",
            ArgumentosEnvioOnLine(e.NomeArquivoColetor, equipe, e.DataProcArqColetor, e.NumArqColetor)));
        if (Verifica_FimServico()) {
            e.EnvioColetorOK = true;
            return;
        }
        if (!perguntaNovamente())
            break;
    }
    CancelaEnvioGradeErroTransmissao(1, e.NumArqColetor, e.DataProcArqColetor, e.NomeArquivoColetor);
    RenomeiaArquivoCancelado(1, 0, e.NumArqColetor, e.DataProcArqColetor,
                             qint32(fixo::ValorNumerico(e.NomeArquivoColetor.mid(2, 6))),
                             qint16(fixo::ValorNumerico(e.NomeArquivoColetor.mid(8, 4))));
}

// What the supervisor can act on: a database failure is named by its kind,
// never by the driver's text; the file failures above name files only.
QString falhaEnvio(const std::exception &x)
{
    const auto *d = dynamic_cast<const db::Error *>(&x);
    if (!d)
        return QString::fromUtf8(x.what());
    switch (d->kind()) {
    case db::ErrorKind::Lock:
        return QString::fromUtf8("A O.S ou o lote da equipe está bloqueado por outra estação. Aguarde e tente "
                                 "novamente.");
    case db::ErrorKind::Duplicate:
        return QString::fromUtf8("A O.S já consta no lote da equipe. Atualize o painel e tente novamente.");
    case db::ErrorKind::Connection:
        return QString::fromUtf8("Sem comunicação com o banco de dados. Verifique a rede e tente novamente.");
    case db::ErrorKind::Column:
        return d->description();
    case db::ErrorKind::Other:
        break;
    }
    return QString::fromUtf8("Não foi possível gravar o envio no banco de dados. Tente novamente; se o erro "
                             "persistir, entre em contato com o suporte.");
}

void mostraFalha(EnvioColetor &e, const std::exception &x)
{
    e.ErroArquivoColetor = true;
    caixa::MsgBox("Erro ao gerar o arquivo de O.S para o coletor.\n" + falhaEnvio(x), caixa::Critico, kTituloDados);
}

// The lines written before a writer gave up, kept beside the batch's
// name for whoever looks into it.
void guardaErro(const QString &arquivo, const QStringList &linhas)
{
    if (arquivo.isEmpty())
        return;
    QString base = arquivo;
    if (base.endsWith(".EOS", Qt::CaseInsensitive))
        base.chop(4);
    try {
        gravaInteiro(base + "_ERRO.EOS", linhas);
    } catch (const std::exception &) {
        // The send has already failed; the box has said so.
    }
}

qint16 numeroDe(const db::Row &r, const QString &coluna) { return qint16(r.integer(coluna)); }

} // namespace

namespace {

// One line in the code page and its CR LF at `p`, which has room for them
// (one byte a character): ASCII and the Latin-1 letters are their own byte,
// a line with anything else goes through the encoder, one byte a letter
// ("?" for what the code page lacks, an emoji as much as an accent).
char *codificaLinhaColetor(QStringEncoder &enc, char *p, const QString &l)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(l.utf16());
    const qsizetype n = l.size();
    qsizetype i = 0;
    while (i < n && (u[i] < 0x80 || (u[i] >= 0xA0 && u[i] <= 0xFF)))
        ++i;
    if (i == n) {
        for (i = 0; i < n; ++i)
            *p++ = char(u[i]);
    } else {
        p = enc.appendToBuffer(p, fixo::NaPaginaDoArquivo(l));
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

} // namespace

QByteArray ConteudoArquivoColetor(const QStringList &linhas)
{
    qsizetype total = 0;
    for (const QString &l : linhas)
        total += l.size() + 2;
    QStringEncoder enc("windows-1252");
    QByteArray out(qMax(enc.requiredSpace(total), total), Qt::Uninitialized);
    char *p = out.data();
    for (const QString &l : linhas)
        p = codificaLinhaColetor(enc, p, l);
    out.truncate(p - out.data());
    return out;
}

bool GravaLinhasColetor(QIODevice &destino, const QStringList &linhas)
{
    // A file of a large batch runs to tens of megabytes: encoded through
    // one small buffer, it is never held whole.
    constexpr qsizetype kPedaco = 1 << 18;
    QStringEncoder enc("windows-1252");
    QByteArray buffer;
    qsizetype usado = 0;
    auto descarrega = [&] {
        const bool ok = usado == 0 || destino.write(buffer.constData(), usado) == usado;
        usado = 0;
        return ok;
    };
    for (const QString &l : linhas) {
        const qsizetype precisa = qMax(enc.requiredSpace(l.size()), l.size()) + 2;
        if (usado + precisa > buffer.size()) {
            if (!descarrega())
                return false;
            if (precisa > buffer.size())
                buffer.resize(qMax(precisa, kPedaco));
        }
        usado = codificaLinhaColetor(enc, buffer.data() + usado, l) - buffer.constData();
    }
    return descarrega();
}

static DesfazEnvioColetor &desfazEnvioColetor()
{
    static DesfazEnvioColetor desfaz;
    return desfaz;
}

void RegistraDesfazEnvioColetor(DesfazEnvioColetor desfaz) { desfazEnvioColetor() = std::move(desfaz); }

void RegistraEscritorColetor(SlotColetor slot, EscritorColetor escritor)
{
    if (escritor)
        escritoresColetor().insert(slot, std::move(escritor));
    else
        escritoresColetor().remove(slot);
}

QString NomeArquivoLote(const QString &dataProcArq, int numArq)
{
    return dataProcArq.mid(2, 2) + dataProcArq.mid(4, 2) + fixo::Zeros(numArq, 4) + ".EOS";
}

QString NomeArquivoOnLine(qint64 numOS, qint64 anoOS, qint64 dvOS)
{
    return "AV" + fixo::Zeros(numOS, 6) + fixo::Zeros(anoOS, 4) + fixo::Zeros(dvOS, 1) + ".EOS";
}

QString PastaInterfaceColetor(bool online)
{
    const QString p = QDir(pastaContas()).filePath("Serquia/NurvexManager/Interface");
    return online ? QDir(p).filePath("ONLINE") : p;
}

QString ArquivoMarcaEnvio(const QString &nomeArquivo, const QString &equipe)
{
    return QDir(pastaContas()).filePath("OS_" + nomeArquivo.left(8) + "_" + equipe.trimmed() + ".txt");
}

qint16 InsereLoteColetor(db::Connection &c, const QString &mes, const QString &equipe, const QDateTime &agora)
{
    const QString tabela = tabReq(c, "os_coletor");
    for (int tentativa = 0;; ++tentativa) {
        const qint64 numero =
            c.scalar("SELECT COALESCE(MAX(numarq), 0) + 1 FROM " + tabela + " WHERE dataprocarq = ?", {mes}).toLongLong();
        try {
            db::Transaction ponto(c); // a clash undoes this insert only
            c.exec("INSERT INTO " + tabela +
                       " (numarq, dataprocarq, dataenvio, dataretorno, os_qtde, os_exec, os_nexec, os_indeferida, "
                       "situacao, num_coletor, obs, os_emexec) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, ?, ' ', 0)",
                   {numero, mes, agora, kDataZeroServidor, fixo::ValorNumerico(equipe)});
            ponto.commit();
            return qint16(numero);
        } catch (const db::Error &x) {
            // Another workstation took the number: take the next.
            if (x.kind() != db::ErrorKind::Duplicate || tentativa >= 20)
                throw;
        }
    }
}

std::optional<LoteAberto> SomaOrdemLoteAberto(db::Connection &c, const QString &equipe, qint32 numOS, int anoOS,
                                              const QDateTime &agora)
{
    const QString tabela = tabReq(c, "os_coletor");
    const qint64 time = fixo::ValorNumerico(equipe);
    // The order, its row in the batch, then the batch: the order a batch's
    // cancelling takes them in, so the two never wait for each other. A
    // clerk's hold on the order refuses the send.
    const OrdemDoNumero ordem = ordemDoNumero(c, numOS, anoOS);
    db::Reserva::releParaGravar(c, "OS", ordem.onde, ordem.chave, ConexaoRequerimento().ownDb());
    const db::Rows r = c.query("SELECT numarq, dataprocarq FROM " + tabela +
                                   " WHERE num_coletor = ? AND situacao = 0 ORDER BY dataprocarq DESC, numarq DESC "
                                   "LIMIT 1",
                               {time});
    if (r.isEmpty())
        return std::nullopt;
    LoteAberto l{numeroDe(r.front(), "numarq"), r.front().text("dataprocarq"), 0};
    const db::Binds lote{l.numarq, l.dataprocarq};
    c.query("SELECT situacao FROM " + tabReq(c, "os_coletor_os") +
                " WHERE numarq = ? AND dataprocarq = ? AND num_os = ? AND ano_os = ?" + c.dialect().forUpdate(),
            lote + db::Binds{numOS, anoOS});
    // Cancelled or closed since it was found: the order joins no batch.
    const db::Rows aberto = c.query("SELECT situacao FROM " + tabela + " WHERE numarq = ? AND dataprocarq = ?" +
                                        c.dialect().forUpdate(),
                                    lote);
    if (aberto.isEmpty() || aberto.front().integer("situacao") != 0)
        return std::nullopt;
    // One statement: two sends to the same team count both orders.
    c.exec("UPDATE " + tabela + " SET os_qtde = COALESCE(os_qtde, 0) + 1, dataenvio = ? "
           "WHERE numarq = ? AND dataprocarq = ? AND num_coletor = ?",
           db::Binds{agora} + lote + db::Binds{time});
    l.qtde = qint16(c.scalar("SELECT os_qtde FROM " + tabela + " WHERE numarq = ? AND dataprocarq = ?", lote).toInt());
    return l;
}

void Gera_ArquivoOSColetor(EnvioColetor &e, QWidget *painel)
{
    e.EnvioColetorOK = false;
    PainelEnvio ui(painel);
    if (ui.cabo)
        e.EnvioCabo = ui.cabo->isChecked();
    if (ui.reaviso)
        e.ReavisoDebitos = ui.reaviso->isChecked();
    const ConfigOSEletronica cfg = Le_ConfigOSEletronica();
    QString arquivo;
    QStringList saida;
    Protecao escritores;
    for (;;) {
        saida.clear();
        arquivo.clear();
        // The writers' notices wait for the transaction's end: no box
        // while it holds the batch and the orders.
        struct Avisos {
            QStringList textos;
            ~Avisos()
            {
                for (const QString &t : textos)
                    caixa::MsgBox(t, caixa::Critico, kTituloDados);
            }
        } avisos;
        try {
            const Geracao g = geraLote(ConexaoContas(), e, ui, cfg, saida, arquivo, avisos.textos);
            ui.fecha();
            if (g == Geracao::Vazia)
                return;
            if (g == Geracao::SemLote) {
                caixa::MsgBox("Erro ao pesquisar os dados do arquivo.", caixa::Critico, kTituloDados);
                return;
            }
            break;
        } catch (const FalhaEscritor &x) {
            ui.fecha();
            // Asked with nothing held: the transaction is gone.
            Trata_Erro(escritores.resposta, escritores.contador, QString::fromStdString(x.what()));
            if (escritores.resposta == caixa::Retry) {
                ++escritores.contador;
                continue;
            }
            e.ErroArquivoColetor = true;
            guardaErro(arquivo, saida);
            return;
        } catch (const std::exception &x) {
            ui.fecha();
            mostraFalha(e, x);
            return;
        }
    }
    try {
        copiaInterface(e, arquivo);
        entrega(e, cfg);
    } catch (const std::exception &x) {
        mostraFalha(e, x);
    }
}

bool Verifica_ArquivoColetor(const QString &equipe, const QString &textoAuditoria, const QString &nomeArquivo)
{
    const QString marca = ArquivoMarcaEnvio(nomeArquivo, equipe);
    QFile f(marca);
    if (f.open(QIODevice::ReadOnly)) {
        const QString primeira = QString::fromLatin1(f.readLine()).trimmed();
        f.close();
        if (primeira == QLatin1String(kLinhaMarca)) {
            caixa::Beep();
            if (caixa::MsgBox(QString::fromUtf8("ATENÇÃO!\nO arquivo existente no COLETOR NÃO foi descarregado.\n\n"
                                                "Deseja sobrepor o arquivo existente?"),
                              caixa::SimNao, kTituloDadosMaiusculo) != caixa::Yes)
                return false;
            if (caixa::MsgBox(QString::fromUtf8("Esta confirmação irá excluir o arquivo existente no COLETOR e os "
                                                "dados existentes serão perdidos.\n\nDeseja prosseguir?"),
                              caixa::SimNao, kTituloDadosMaiusculo) != caixa::Yes)
                return false;
            Grava_Auditoria("0", "445", " ", " ", " ", agoraTexto(QDateTime::currentDateTime()),
                            textoAuditoria + QString::fromUtf8(" ** OBS: ESTE ARQUIVO FOI ENVIADO PARA COLETOR "
                                                               "CONTENDO UM ARQUIVO QUE NÃO HAVIA SIDO RECEBIDO **"),
                            "0", "N", operadorAuditoria(), estado().NomeExecutavel, estado().JanelaAtiva);
            return true;
        }
    }
    gravaInteiro(marca, QByteArray(kLinhaMarca) + "\r\n");
    return true;
}

void CancelaEnvioGradeErroTransmissao(int vTipo, int vNumArq, const QString &vDataProcArq,
                                      const QString &vNomeArquivo)
{
    db::Connection &c = ConexaoContas();
    db::Transaction t(c);
    if (vTipo == 0) {
        const db::Binds lote{vNumArq, vDataProcArq};
        // The batch's orders, then their batch rows, then the batch: the
        // order one order's cancelling takes them in, so the two never wait
        // for each other. The batch is locked before any write, as an
        // on-line send takes it: an order sent to it meanwhile waits and
        // finds it closed, instead of joining it between the statements
        // below (tagged, yet listed as cancelled).
        for (const char *tabela : {"os", "os_coletor_os"})
            c.query("SELECT num_os FROM " + tabReq(c, tabela) +
                        " WHERE numarq = ? AND dataprocarq = ? ORDER BY ano_os, num_os" + c.dialect().forUpdate(),
                    lote);
        c.query("SELECT numarq FROM " + tabReq(c, "os_coletor") + " WHERE numarq = ? AND dataprocarq = ?" +
                    c.dialect().forUpdate(),
                lote);
        estados::soltaDoLote(c, vNumArq, vDataProcArq);
        c.exec("UPDATE " + tabReq(c, "os_coletor_os") + " SET situacao = 2 WHERE numarq = ? AND dataprocarq = ?", lote);
        c.exec("UPDATE " + tabReq(c, "os_coletor") + " SET situacao = 2 WHERE numarq = ? AND dataprocarq = ?", lote);
    } else {
        const db::Binds numero{fixo::ValorNumerico(vNomeArquivo.mid(2, 6)), fixo::ValorNumerico(vNomeArquivo.mid(8, 4))};
        const db::Binds ordem = db::Binds{vNumArq, vDataProcArq} + numero;
        // An order another workstation sent elsewhere since keeps its tag.
        estados::soltaDoLote(c, vNumArq, vDataProcArq, "num_os = ? AND ano_os = ?", numero);
        c.exec("UPDATE " + tabReq(c, "os_coletor_os") +
                   " SET situacao = 2 WHERE numarq = ? AND dataprocarq = ? AND num_os = ? AND ano_os = ?",
               ordem);
    }
    if (desfazEnvioColetor())
        desfazEnvioColetor()(c, vTipo, vNumArq, vDataProcArq);
    t.commit();
}

bool RenomeiaArquivoCancelado(int vTipoTransf, int vTipoErro, int vNumArq, const QString &vDataProcArq,
                              qint32 vNumos, qint16 vAnoOS)
{
    const QString marca = vTipoErro == 0 ? "_ERRO" : "_CANCELADO";
    const ConfigOSEletronica cfg = Le_ConfigOSEletronica();
    QString base, baseInterface;
    if (vTipoTransf == 0) {
        const QString nome = NomeArquivoLote(vDataProcArq, vNumArq).chopped(4);
        base = QDir(cfg.DirArquivosOS).filePath(nome);
        baseInterface = QDir(PastaInterfaceColetor(false)).filePath(nome);
    } else {
        db::Connection &c = ConexaoRequerimento();
        const db::Rows os = c.query("SELECT num_os, ano_os, dv_os FROM " + tabReq(c, "os") +
                                        " WHERE num_os = ? AND ano_os = ?",
                                    {vNumos, vAnoOS});
        if (os.isEmpty()) {
            caixa::MsgBox(QString::fromUtf8("Ordem de serviço não encontrada no banco de dados.\n"
                                            "Entre em contato com o suporte!"),
                          caixa::Critico, kTituloDados);
            return false;
        }
        const QString nome = NomeArquivoOnLine(os.front().integer("num_os"), os.front().integer("ano_os"),
                                               os.front().integer("dv_os")).chopped(4);
        base = QDir(cfg.DirEnvioOnlineOS).filePath(nome);
        baseInterface = QDir(PastaInterfaceColetor(true)).filePath(nome);
    }
    // The same order or batch may fail or be cancelled again: each copy
    // takes the first free name, numbered from 2.
    if (QFile::exists(base + ".EOS")) {
        const QDateTime agora = QDateTime::currentDateTime();
        renomeia(base + ".EOS", nomeLivre(base + (vTipoErro == 0 ? marca
                                                                  : "_" + agora.toString("ddMMyy") + "_" +
                                                                        agora.toString("HHmmss") + marca)));
    }
    if (QFile::exists(baseInterface + ".EOS"))
        renomeia(baseInterface + ".EOS", nomeLivre(baseInterface + marca));
    return true;
}

namespace {

// The order's whole key; an order without request by its null request.
OrdemDoNumero chaveDaOrdem(const QVariant &numOS, const QVariant &anoOS, const db::Row &pedido)
{
    OrdemDoNumero o{"num_os = ? AND ano_os = ?", {numOS, anoOS}, pedido.value("num_requerimento"),
                    pedido.value("data_ref_requerimento")};
    for (const char *campo : {"num_requerimento", "data_ref_requerimento"}) {
        if (pedido.isNull(campo)) {
            o.onde += QString(" AND %1 IS NULL").arg(campo);
        } else {
            o.onde += QString(" AND %1 = ?").arg(campo);
            o.chave << pedido.value(campo);
        }
    }
    return o;
}

} // namespace

OrdemDoNumero ordemDoNumero(db::Connection &c, qint32 numOS, int anoOS, const QString &filtro,
                            const db::Binds &filtroBinds)
{
    const QString selecao = "SELECT num_requerimento, data_ref_requerimento FROM " + tabReq(c, "os") +
                            " WHERE num_os = ? AND ano_os = ?";
    const QString ordem = " ORDER BY num_requerimento NULLS LAST, data_ref_requerimento NULLS LAST LIMIT 1";
    db::Rows r;
    if (!filtro.isEmpty())
        r = c.query(selecao + " AND " + filtro + ordem, db::Binds{numOS, anoOS} + filtroBinds);
    if (r.isEmpty())
        r = c.query(selecao + ordem, {numOS, anoOS});
    if (r.isEmpty())
        return OrdemDoNumero{"num_os = ? AND ano_os = ?", {numOS, anoOS}, {}, {}};
    return chaveDaOrdem(numOS, anoOS, r.front());
}

namespace {

// True for the row `o` when no other order x of its number comes first:
// `primeiro` says when x does (%1 stands for `o`).
QString nenhumaAntes(const QString &tabelaOS, const QString &o, const QString &primeiro)
{
    return QString("NOT EXISTS (SELECT 1 FROM " + tabelaOS +
                   " x WHERE x.num_os = %1.num_os AND x.ano_os = %1.ano_os AND (" + primeiro + "))")
        .arg(o);
}

// An order x of the number that ordemDoNumero takes before %1.
const char *const kMenorPedido =
    "(%1.num_requerimento IS NULL AND x.num_requerimento IS NOT NULL) OR "
    "x.num_requerimento < %1.num_requerimento OR (x.num_requerimento = %1.num_requerimento "
    "AND ((%1.data_ref_requerimento IS NULL AND x.data_ref_requerimento IS NOT NULL) OR "
    "x.data_ref_requerimento < %1.data_ref_requerimento))";

} // namespace

QString OrdemDonaDoNumero(const QString &tabelaOS, const QString &o)
{
    return nenhumaAntes(tabelaOS, o, kMenorPedido);
}

QString OrdemDoLoteDoNumero(const QString &tabelaOS, const QString &o, const QString &numarq,
                            const QString &dataprocarq)
{
    // 1 for an order the batch tagged; a NULL tag counts as none.
    const auto marcada = [&](const QString &a) {
        return "CASE WHEN " + a + ".numarq = " + numarq + " AND " + a + ".dataprocarq = " + dataprocarq +
               " THEN 1 ELSE 0 END";
    };
    return nenhumaAntes(tabelaOS, o,
                        marcada("x") + " > " + marcada("%1") + " OR (" + marcada("x") + " = " + marcada("%1") +
                            " AND (" + kMenorPedido + "))");
}

OrdemDoNumero ordemDaLinha(const db::Row &os)
{
    return chaveDaOrdem(os.value("num_os"), os.value("ano_os"), os);
}

} // namespace rq::coletor
