/*
 * Runs the main window from start to unload, and also prepares the workstation and opens the
 * paired accounts and request databases. Carrega takes the operator hand-off, goes through either
 * the developer start or AbreBancodeDados, and then loads parameters, rights and the request view.
 * Both routes leave the connections and names in the shared Estado, which the status bar and menus
 * read. Switching databases later goes through AbreBancodeDados again, after the open windows
 * agree to close. Descarrega runs its work once, and needs the accounts connection still open to
 * remove the view.
 */
#include "shell/mdirequerimento.h"
#include "platform/db/reserva.h"
#include "upgrade/conversao.h"
#include "network/registra.h"
#include "orders/registra.h"
#include "orders/issue/impressao_os.h"
#include "registers/registra.h"
#include "requests/registra.h"
#include "transfer/registra.h"
#include "transfer/lista_chaves.h"
#include "finance/registra.h"
#include "documents/registra.h"
#include "consult/registra.h"
#include "messages/registra.h"
#include "web/registra.h"
#include "support/registra.h"
#include "support/menu/frmsuporte.h"
#include "web/download/solicitacoes_link.h"
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "schema/esquema.h"
#include "common/arquivolocal.h"
#include "shell/controle.h"
#include "shell/estacao.h"
#include "common/estado/estado.h"
#include "shell/frmautorizacaoadministrador.h"
#include "shell/inicio.h"
#include "shell/parametros.h"
#include "shell/servidor.h"
#include "common/utf8.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace rq {

namespace {

const char *kInicio = "Início do Sistema";
const char *kContasOficial = "CONTAS";

QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

// Gives the accounts connection or throws, so code running under a Protecao meets a closed
// connection as an ordinary database error instead of a null pointer.
db::Connection &contas()
{
    auto &c = estado().Conexao_Contas;
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

} // namespace

MdiRequerimento::MdiRequerimento(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("MdiRequerimento");
    area_ = new QMdiArea(this);
    area_->setObjectName("MdiArea");
    setCentralWidget(area_);
    // The area is published for code outside this class; the destructor withdraws it.
    defineAreaMdi(area_);
    network::Registra();
    orders::Registra();
    // The printing window keeps its list selections among the workstation's values.
    defineRegistroOS({[](const QString &n) { QString v; Acessa_Registro(5, n, v); return v; },
                      [](const QString &n, const QString &v) { QString w = v; Acessa_Registro(5, n, w); }});
    registers::Registra();
    requests::Registra();
    transf::Registra();
    transf::RegistraListaChaves();
    financeiro::Registra();
    documentos::Registra();
    consulta::Registra();
    mensagens::Registra();
    // The remote work-order queue and its export, the web catalogue window.
    web::Registra();
    suporte::Registra();
    registraAcao(suporte::kAbreBdSuporte, [this] { abreBdFechamento(true); });
    registraAcao(suporte::kMarcaRefazTrabalho, [this] { marcaRefazTrabalho(); });
    // The portal is an installation setting of the workstation.
    web::DefineConfigPortal({LeConfiguracaoEstacao(web::kChavePortalEndereco),
                             LeConfiguracaoEstacao(web::kChavePortalV51).trimmed() == "1"});
    montaMenus();
    montaBarra();
    montaStatus();
    resize(1024, 700);
    defineJanelaAutorizacao([](const QString &formulario) { frmAutorizacaoAdministrador::Pede(formulario); });
    // A save of the system parameters re-applies the rights as the start does.
    defineAtualizaMenus([this] {
        // Rights are rebuilt first and the lost-work marking comes last, because
        // marcaRefazTrabalho hides two menu entries that the rebuilding could show again.
        Habilita_Menus();
        Habilita_Menus_Controle();
        aplicaGrupoPorOp();
        Habilita_Botoes();
        if (estado().RefazTrabalho)
            marcaRefazTrabalho();
    });
}

MdiRequerimento::~MdiRequerimento()
{
    // The area is withdrawn only if it is still the registered one, so a later window's area stays
    // in place. The menu callback captured this object and must not outlive it.
    if (areaMdi() == area_)
        defineAreaMdi(nullptr);
    defineJanelaAutorizacao({});
    defineAtualizaMenus({});
}

void MdiRequerimento::montaStatus()
{
    QStatusBar *s = statusBar();
    s->setObjectName("StatusBar1");
    const char *iniciais[8] = {"", "Cidade", "Operador", "data ult. baixa", "Data proc", "", "", ""};
    for (int i = 0; i < 8; ++i) {
        auto *l = new QLabel(u(iniciais[i]), s);
        l->setObjectName(QString("StatusBar1_Painel%1").arg(i + 1));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        s->addPermanentWidget(l);
        paineis_[i] = l;
    }
    relogio_ = new QTimer(this);
    relogio_->setInterval(1000);
    connect(relogio_, &QTimer::timeout, this, &MdiRequerimento::atualizaRelogio);
    relogio_->start();
    // Filled at once, since the timer's first tick comes a second later and the two panels would
    // stay empty until then.
    atualizaRelogio();
}

// Panels are numbered from 1 here but stored from 0: painel(6) is paineis_[5], the clock. A number
// outside 1 to 8 gives a null pointer.
QLabel *MdiRequerimento::painel(int n) const { return n >= 1 && n <= 8 ? paineis_[n - 1] : nullptr; }

void MdiRequerimento::atualizaRelogio()
{
    // One reading serves both panels, so time and date can't disagree around midnight.
    const QDateTime d = QDateTime::currentDateTime();
    paineis_[5]->setText(d.toString("HH:mm:ss"));
    paineis_[6]->setText(d.toString("dd/MM/yyyy"));
}

void MdiRequerimento::defineFundo()
{
    QLinearGradient g(0, 0, 0, 900);
    if (estado().vSis != 0) {
        g.setColorAt(0, QColor(0, 96, 88));
        g.setColorAt(1, QColor(180, 220, 210));
    } else {
        g.setColorAt(0, QColor(16, 48, 112));
        g.setColorAt(1, QColor(176, 196, 228));
    }
    area_->setBackground(QBrush(g));
}

void MdiRequerimento::marcaRefazTrabalho()
{
    painel(1)->setText(u("Atenção...! Sistema aberto apenas para refazer o Trabalho perdido."));
    area_->setBackground(QBrush(Qt::black));
    vis("mnuDadosParaContaseConsumo", false);
    vis("mnuUtilitarios", false);
}

// ---- load ----

bool MdiRequerimento::Carrega()
{
    Estado &e = estado();
    e.ConfigMDITrabalho = false;
    // Painted again further down, because vSis picks the colours and the developer start sets it
    // from its file in between.
    defineFundo();
    Ajusta_BarraFerramentas(toolbar_);

    // Reading the hand-off may empty the clipboard, so it is taken once and kept; later steps cut
    // the name and identifier out of this text by position. The developer start replaces it.
    e.DadosOperador = LeEntregaOperador();
    db::Reserva::defineOperador(e.DadosOperador.left(34).trimmed());
    e.RefazTrabalho = false;
    e.ModoDesenvolvimento = false;

    QString local;
    Acessa_Registro(3, {}, local);
    // "Servidor" gives cursor "2" and lock "2"; anything else, an empty setting included, gives
    // "3" for both.
    e.TipoCursor = local == "Servidor" ? "2" : "3";
    e.TipoCursor2 = "2";
    e.TipoBloqueio = e.TipoCursor == "3" ? "3" : "2";
    e.TipoBloqueio2 = "2";
    e.ImpressoraNome = LeConfiguracaoEstacao(kChaveImpressoraNome);
    e.ImpressoraArquivo = LeConfiguracaoEstacao(kChaveImpressoraArquivo);

    // A non-empty path selects the developer start; otherwise the standard request database is
    // opened in start mode.
    const QString desenvolvimento = ProcuraConfigMDI();
    if (!desenvolvimento.isEmpty()) {
        if (!Comando_Provisorio(desenvolvimento))
            return false;
    } else if (!AbreBancodeDados(u(kInicio), {}, e.NomePadrao_Requerimento, false, {})) {
        caixa::Beep();
        return false;
    }

    Protecao p;
    bool fechamento = false;
    // A failed read refuses the start just as a closing in progress does, since the flag's value
    // would be unknown.
    if (!p([&] { fechamento = LeGrava_ControleTelas(false, e.Sistema_Contas, "Fechamento", 1) == "1"; }))
        return false;
    // The flag alone doesn't block: without other connections the start goes on, so a workstation
    // that is alone can still enter during a closing.
    if (fechamento && Verifica_OutrasConexoes()) {
        caixa::MsgBox(u("Atenção!") + "\n\n" +
                          u("O sistema está em processo de fechamento, não é possível acessá-lo deste terminal.") + "\n" +
                          u("Por favor, aguarde o termino do fechamento."),
                      caixa::Exclamacao, "Controle de acesso");
        // Takes one override cursor off the stack, so that a wait cursor set before the refusal
        // doesn't stay on screen.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return false;
    }

    Grava_Auditoria("0", "335", " ", " ", " ", agora(), " ", "0", "N", operadorAuditoria(), e.NomeExecutavel,
                    "MDIRequerimento");
    arquivoAjuda_ = e.DirExe_Requerimento + "/HELPREQUERIMENTO.HLP";
    if (!p([&] { Carrega_Parametros(); }))
        return false;
    setWindowTitle(e.CaptionRequerimento + "   (#" + e.BuildSistema + ")");
    defineFundo();

    const bool ok = p([&] {
        e.ParamControle211 = LeControle("CONTROLE", 211).trimmed() == "SIM";
        e.RestringeMunicipio = false;
        e.MunicipiosOperador.clear();
        QString mesReferencia;
        db::Connection &c = contas();
        const db::Rows ctl = c.query("SELECT Data_ult_fech_Requerimento FROM Controle WHERE cod_controle = 1");
        if (!ctl.isEmpty())
            mesReferencia = MesReferencia(ctl.front().text("Data_ult_fech_Requerimento"));
        // Whatever system holds the row: the first one found counts.
        auto controle = [&](int indice) {
            const db::Rows r = c.query("SELECT valor FROM ControleTelas WHERE tela = 'CONTROLE' AND Indice = ? "
                                       "ORDER BY Sistema LIMIT 1", {indice});
            return r.isEmpty() ? QString() : r.front().text("valor").trimmed();
        };
        if (controle(250) == "SIM") {
            // These are the first ten characters of the name part, not the identifier.
            // "Administra" is therefore "Administrador do Sistema" cut at ten, the name
            // PreparaDesenvolvimento also puts there.
            const QString op = e.DadosOperador.left(10).trimmed();
            const bool todos = e.ModoDesenvolvimento || op == "ADMVANDREL" || op == "SUPORTE" || op == "Administra";
            e.MunicipiosOperador = Busca_MunicipiosOperador(todos ? 0 : 1);
            e.RestringeMunicipio = !e.MunicipiosOperador.isEmpty();
        }
        e.ParamControle257 = controle(257) == "SIM";
        // The view is made for the month after the last closed one: "202412" gives "202501".
        // Without a parameter row the month is empty. Descarrega calls the same function with
        // false when the program ends.
        e.NomeViewRequerimento = Cria_ViewRequerimento(true, e.DadosOperador.left(10), mesReferencia);

        aplicaGrupoPorOp();

        Reduz_LogBanco(*e.Conexao_Requerimento);
    });
    return ok;
}

// A failed open leaves as an exception, not as false, so the callers run this inside a Protecao
// and ignore the result.
bool MdiRequerimento::abreConexoes(const QString &nomeContas, const QString &nomeRequerim)
{
    AbreConexoesPar(nomeContas, nomeRequerim);
    return true;
}

void AbreConexoesPar(const QString &nomeContas, const QString &nomeRequerim)
{
    Estado &e = estado();
    // The old pair is closed before the new one is opened, and the new connections stay in local
    // variables until both are open. If the second open fails, the state holds no connection at
    // all rather than a mixed pair. Each connection gets its own database name first and its
    // partner's second.
    e.Conexao_Requerimento.reset();
    e.Conexao_Contas.reset();
    auto cc = std::make_unique<db::Connection>(e.parametrosBanco, nomeContas, nomeRequerim);
    cc->open();
    auto cr = std::make_unique<db::Connection>(e.parametrosBanco, nomeRequerim, nomeContas);
    cr->open();
    e.Conexao_Contas = std::move(cc);
    e.Conexao_Requerimento = std::move(cr);
}

// Only a workstation that has never started gets its local settings file
// and the embedded pair made; it is recognised by having none of them.
namespace {
void primeiraExecucao()
{
    Estado &e = estado();
    // The local settings file doesn't exist yet on a first run, so the paths are worked out from a
    // default DadosOrgao.
    db::Params bp = ParametrosDoOrgao(DadosOrgao(), e.parametrosBanco, e.DirExe_Vandrel);
    const QString local = CaminhoArquivoLocal();
    // Any one of the four signs is enough to stop here, so a workstation that merely lost a file
    // doesn't get new, empty databases in place of its own.
    if (QFileInfo::exists(local) || EstacaoJaIniciada() || QFileInfo::exists(bp.sqliteFile(e.NomePadrao_Contas)) ||
        QFileInfo::exists(bp.sqliteFile(e.NomePadrao_Requerimento)))
        return;
    CriaArquivoLocal();
    try {
        schema::criaBancos(bp, e.NomePadrao_Contas, e.NomePadrao_Requerimento);
        db::Connection contas(bp, e.NomePadrao_Contas, e.NomePadrao_Requerimento);
        contas.open();
        Cria_DadosInstalacao(contas, QDate::currentDate());
    } catch (...) {
        // Left alone it would turn the next start into one on a missing pair.
        QFile::remove(local);
        QFile::remove(local + "-journal");
        // Thrown on, so that the Protecao in PreparaEstacao sees the failure and the start is
        // refused.
        throw;
    }
}
} // namespace

// Finds the directories, makes the first-run files where needed, checks the operator and only then
// copies the connection settings into the shared state. It opens no working connection itself:
// AbreBancodeDados and ConverteBancosNoArranque do that afterwards, with the parametrosBanco set
// here.
bool PreparaEstacao()
{
    Estado &e = estado();
    Protecao p;
    DadosOrgao orgao;
    // Characters 35 to 44 of the hand-off, counted from 0 as 34; a shorter text gives "", which
    // has its own message below.
    QString identificador = e.DadosOperador.mid(34, 10).trimmed();
    bool operadorCadastrado = false;
    if (!p([&] {
            QString v;
            Acessa_Registro(0, {}, v);
            // The directories come before primeiraExecucao, which uses DirExe_Vandrel to look for
            // existing database files.
            e.DirExe_Vandrel = e.Diretorios_BD.value(901);
            e.DirExe_Requerimento = e.Diretorios_Exe.value(914);
            e.DirExe_Contas = e.Diretorios_Exe.value(903);
            primeiraExecucao();
            auto local = AbreArquivoLocal(); // missing: reported, never made again
            orgao = LeOrgao(*local);
            operadorCadastrado = ExisteOperador(*local, identificador);
        }))
        return false;
    // The hand-off is a login: it must name an operator of this workstation.
    if (!operadorCadastrado) {
        caixa::MsgBox(identificador.isEmpty()
                          ? u("Nenhum operador foi informado na abertura do sistema. Inicie o sistema pelo programa de "
                              "acesso ou informe o operador (opção --operador). Verifique...!")
                          : u("O operador \"") + identificador +
                                u("\" não está cadastrado no arquivo de configuração deste computador. Verifique...!"),
                      caixa::Critico, "Controle de Acesso");
        return false;
    }
    e.BDUtilizado = orgao.BDUtilizado;
    e.NomeServidor = orgao.NomeServidor;
    e.TimeoutComando = orgao.TimeoutComando;
    e.UsuarioBD = orgao.UsuarioBD;
    e.SenhaBD = orgao.SenhaBD;
    e.ConexaoConfiavel = orgao.ConexaoConfiavel;
    e.UsuarioRelatorio = orgao.UsuarioRelatorio;
    e.SenhaRelatorio = orgao.SenhaRelatorio;
    e.parametrosBanco = ParametrosDoOrgao(orgao, e.parametrosBanco, e.DirExe_Vandrel);
    return true;
}

// Opens a database pair, either at the start or when switching later. The mode text decides: only
// the start prepares the workstation, checks writing and the control tables, and reads the
// operator's post. A switch looks for a matching accounts copy first. Returns false at the first
// step that fails.
bool MdiRequerimento::AbreBancodeDados(const QString &vModo, const QString &, const QString &vNomeBancodeDados,
                                       bool vSuporteTecnico, const QString &vvNomeBancodeDados_Contas)
{
    Estado &e = estado();
    const bool inicio = vModo.trimmed() == u(kInicio);
    Protecao p;

    // A window that refuses (a run going on) keeps the pair as it is.
    if (!fechaJanelas(true))
        return false;
    // A named accounts database becomes the default for this run too, so later switches fall back
    // on it.
    if (!vvNomeBancodeDados_Contas.trimmed().isEmpty())
        e.NomePadrao_Contas = vvNomeBancodeDados_Contas.trimmed().toUpper();
    e.NomeBancodeDados_Contas = e.NomePadrao_Contas;
    e.NomeBancodeDados_Requerimento = vNomeBancodeDados.trimmed().toUpper();
    Habilita_Traco();
    Desabilita_Menus();

    if (inicio) {
        if (!PreparaEstacao())
            return false;
    } else {
        // Both connections are dropped before the checks, so a database that isn't found leaves
        // the window without an open pair.
        e.Conexao_Requerimento.reset();
        e.Conexao_Contas.reset();
        if (!Verifica_BancoDados(e.NomeBancodeDados_Requerimento, true))
            return false;
        // A missing accounts copy is not reported: the official accounts database serves,
        // also when the window named the missing copy itself.
        const QString copia = "CC" + e.NomeBancodeDados_Requerimento.mid(3, 6);
        if (Verifica_BancoDados(copia, false)) {
            e.NomeBancodeDados_Contas = copia;
        } else if (!Verifica_BancoDados(e.NomeBancodeDados_Contas, false)) {
            e.NomePadrao_Contas = kContasOficial;
            e.NomeBancodeDados_Contas = kContasOficial;
            if (!Verifica_BancoDados(e.NomeBancodeDados_Contas, true))
                return false;
        }
    }

    if (!p([&] {
            abreConexoes(e.NomeBancodeDados_Contas, e.NomeBancodeDados_Requerimento);
            if (inicio) {
                // Refused before the start's own writes fail one by one.
                e.Conexao_Contas->checkWritable();
                e.Conexao_Requerimento->checkWritable();
                // The mark is set only after both databases accept writing. From then on
                // primeiraExecucao sees a workstation that has started and makes nothing new.
                MarcaEstacaoIniciada();
            }
        }))
        return false;
    if (!BancosComTabelas())
        return false;

    if (inicio) {
        if (!TabControle_Verifica()) {
            // The connections are already open here, so Descarrega closes them; its flag also lets
            // the window close later without asking the others.
            Descarrega();
            return false;
        }
        TabCtrlTemp_Verifica();
    }

    // A pair other than the official one gets the consultation menus, unless it is opened for
    // technical support, which gives the full menus plus a warning.
    const bool oficial = e.NomeBancodeDados_Requerimento.trimmed().toUpper() == e.NomePadrao_Requerimento.trimmed();
    if (!p([&] {
            if (oficial || vSuporteTecnico) {
                Habilita_Menus();
                Habilita_Menus_Controle();
                if (!oficial) {
                    caixa::Beep();
                    caixa::Beep();
                    caixa::Beep();
                    caixa::MsgBox(u("ATENÇÃO...! SUPORTE TÉCNICO.") + "\r\n" +
                                      u("É muito importante que o uso deste banco de dados seja realizado com o acompanhamento, "
                                        "podendo correr riscos de prejudicar o andamento do trabalho."),
                                  caixa::Informacao, "Controle de Dados");
                    painel(1)->setText(u(" ATENÇÃO...! 'SUPORTE TÉCNICO' - Não utilizar sem orientação."));
                    e.TimeOut_Telas = 0;
                }
            } else {
                Habilita_Menus_Consulta();
            }
            // The setting holds on every pair, the official one reopened too.
            aplicaGrupoPorOp();
            Habilita_Botoes();
        }))
        return false;

    if (!p([&] { preencheStatus(false); }))
        return false;
    if (!p([&] { menuEnviarSmsEmail(); }))
        return false;
    // A switch ends here: the operator is the same as at the start, so the post isn't read again.
    if (!inicio)
        return true;

    // Set to 0 first, so a failed read of the local file doesn't leave an earlier value standing.
    e.OperadorCAB = 0;
    return p([&] {
        auto local = AbreArquivoLocal();
        e.OperadorCAB = OperadorTemCargoCAB(*local, e.Identificador_Operador) ? 1 : 0;
    });
}

// Fills the status panels from the accounts database and throws if it is closed. With
// desenvolvimento true it stops before the operator and message panels; Comando_Provisorio then
// writes panel 3 itself.
void MdiRequerimento::preencheStatus(bool desenvolvimento)
{
    Estado &e = estado();
    db::Connection &c = contas();
    const db::Rows ctl = c.query("SELECT Cidade, UF, Data_ult_fech FROM Controle WHERE cod_controle = 1");
    if (ctl.isEmpty()) {
        painel(2)->setText({});
        painel(5)->setText({});
    } else {
        const db::Row &l = ctl.front();
        const QString cidade = l.text("Cidade").trimmed(), uf = l.text("UF").trimmed();
        // The dash appears only when both parts exist: "Santos" and "SP" give "Santos-SP",
        // "Santos" alone stays "Santos".
        painel(2)->setText(cidade.isEmpty() || uf.isEmpty() ? cidade + uf : cidade + "-" + uf);
        // A parameter row without a closed month (a new one) shows no month.
        painel(5)->setText(MesProcessamento(l.text("Data_ult_fech")));
    }
    const db::Rows lote = c.query("SELECT MAX(dt_pagto) AS UltDataAtuLote FROM capa_lote WHERE situacao = 1");
    // MAX returns one row even when no lot matches, with a null date, so the validity test below
    // decides on "-", not the row count.
    const QDateTime ult = lote.isEmpty() ? QDateTime() : lote.front().dateTime("UltDataAtuLote");
    painel(4)->setText(ult.isValid() ? u(" ÚLTIMA BAIXA:  ") + ult.toString("dd/MM/yyyy") : QString("-"));
    if (desenvolvimento)
        return;
    painel(3)->setText("  " + e.DadosOperador.left(34).trimmed() + "  ");

    // Both totals come from one pass: CASE without ELSE gives null for rows of the other kind, and
    // COUNT skips nulls. Type 1 counts as SMS and type 2 as email.
    const db::Rows m = c.query("SELECT COALESCE(COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 1 THEN ControleLogId END), 0) AS TotalSMS, "
                               "COALESCE(COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 2 THEN ControleLogId END), 0) AS TotalEmail "
                               "FROM MensagemLog MsLog WHERE MsLog.Num_requerimento > 0 AND TRIM(MsLog.Data_ref_requerimento) <> ''");
    const qint64 sms = m.isEmpty() ? 0 : m.front().integer("TotalSMS");
    const qint64 email = m.isEmpty() ? 0 : m.front().integer("TotalEmail");
    // With nothing waiting the panel is hidden instead of left as an empty frame.
    painel(8)->setVisible(sms > 0 || email > 0);
    painel(8)->setText(sms > 0 && email > 0 ? "SMS/Email a enviar" : sms > 0 ? "SMS a enviar" : email > 0 ? "Email a enviar" : "");
}

void MdiRequerimento::menuEnviarSmsEmail()
{
    const bool sms = LeControle("CONTROLE_SMSEMAIL", 1) == "S";
    const bool email = LeControle("CONTROLE_SMSEMAIL", 9) == "S";
    QAction *a = menu("mnuEnviarSmsEmail");
    if (!sms && !email) {
        a->setVisible(false);
        return;
    }
    // The ampersand makes "v" the access key; the rest of the text follows which of the two
    // settings is "S".
    a->setText(QString("En&viar") + (sms && email ? " SMS/Email" : sms ? " SMS" : " Email"));
}

// ---- developer start ----

bool PreparaDesenvolvimento(const QString &arquivo)
{
    // Does for the developer start what PreparaEstacao does for the normal one: it fills names,
    // directories and connection settings, but from the workstation settings and the given file.
    // No hand-off is checked, and no connection is opened here.
    Estado &e = estado();
    e.BDUtilizado = "1";
    // The server login of the developer start is a workstation setting.
    e.UsuarioBD = LeConfiguracaoEstacao("Desenvolvimento/UsuarioBD", "sa");
    e.SenhaBD = LeConfiguracaoEstacao("Desenvolvimento/SenhaBD");
    e.ConexaoConfiavel = "No";
    e.UsuarioRelatorio = e.UsuarioBD;
    e.SenhaRelatorio = e.SenhaBD;
    e.ConfigMDITrabalho = true;
    e.ModoDesenvolvimento = true;

    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) {
        caixa::MsgBox(u("Arquivo ConfigMDI não encontrado para execução em depuração"), caixa::Critico, e.NomeExecutavel);
        return false;
    }
    const QFileInfo fi(arquivo);
    if (!fi.isFile() || fi.isHidden()) {
        caixa::MsgBox("Configure o arquivo '" + arquivo + "'", caixa::Critico, "Controle de Dados");
        EscreveModeloConfigMDI(arquivo);
    }
    const ConfigMDI cfg = LeConfigMDI(arquivo);
    e.vSis = cfg.vSis;
    e.NomeServidor = cfg.NomeServidor;
    e.NomeBancodeDados_Contas = cfg.NomeBancodeDados_Contas.toUpper();
    e.NomeBancodeDados_Requerimento = cfg.NomeBancodeDados_Requerimento.toUpper();
    // Keeps the names given in the file apart from the current ones, which AbreBancodeDados
    // overwrites on a switch.
    e.NomeBancodeDados_ContasTrabalho = e.NomeBancodeDados_Contas;
    e.NomeBancodeDados_RequerimentoTrabalho = e.NomeBancodeDados_Requerimento;
    Define_NomesSistema();
    e.BaseArquivoLocal = "VANDREL";
    e.ArquivoBD_Vandrel = "VANDREL.sqlite";
    // Built in the hand-off layout, the name filled up to 34 characters and then the identifier,
    // so code that cuts it by position works the same in both starts.
    e.DadosOperador = QString("Administrador do Sistema").leftJustified(34, ' ') + "admin";
    e.Identificador_Operador = "ADMVANDREL";

    const QString raiz = cfg.DirExe.trimmed();
    e.DirExe_Vandrel = (raiz + "/Vandrel").trimmed();
    e.Diretorios_Exe[901] = e.DirExe_Vandrel;
    e.Diretorios_BD[901] = e.DirExe_Vandrel;
    e.DirExe_Contas = (raiz + "/Contas").trimmed();
    e.DirExe_Contas2 = e.DirExe_Contas;
    e.DirExe_Requerimento = (raiz + "/Requerimento").trimmed();
    e.TimeoutComando = 300;
    e.TipoCursor = "3";

    // No server named: the embedded databases in the file's database folder.
    DadosOrgao o;
    o.BDUtilizado = e.NomeServidor.isEmpty() ? "0" : "1";
    o.NomeServidor = e.NomeServidor;
    o.UsuarioBD = e.UsuarioBD;
    o.SenhaBD = e.SenhaBD;
    o.ConexaoConfiavel = e.ConexaoConfiavel;
    e.parametrosBanco = ParametrosDoOrgao(o, e.parametrosBanco, cfg.DirBD);
    return true;
}

// Runs the database conversion without the main window, using the same two ways of preparing the
// workstation. Returns 1 when preparing or opening fails, otherwise the result of
// upgrade::ConverteBancos.
int ConverteBancosNoArranque()
{
    Estado &e = estado();
    e.DadosOperador = LeEntregaOperador();
    e.RefazTrabalho = false;
    e.ModoDesenvolvimento = false;
    const QString desenvolvimento = ProcuraConfigMDI();
    if (!desenvolvimento.isEmpty()) {
        if (!PreparaDesenvolvimento(desenvolvimento))
            return 1;
    } else {
        if (!PreparaEstacao())
            return 1;
        // PreparaEstacao leaves the current names alone; AbreBancodeDados sets them in a normal
        // start, so here they must be set before the pair is opened.
        e.NomeBancodeDados_Contas = e.NomePadrao_Contas;
        e.NomeBancodeDados_Requerimento = e.NomePadrao_Requerimento;
    }
    Protecao p;
    if (!p([&] { AbreConexoesPar(e.NomeBancodeDados_Contas, e.NomeBancodeDados_Requerimento); }))
        return 1;
    return upgrade::ConverteBancos();
}

// Opens the pair named in the developer file and runs the same table checks as the normal start,
// but leaves menus and rights out. Carrega goes on with the closing test and the parameters
// afterwards.
bool MdiRequerimento::Comando_Provisorio(const QString &arquivo)
{
    Estado &e = estado();
    if (!PreparaDesenvolvimento(arquivo))
        return false;

    // Failures go to the translator, as the normal start's do.
    Protecao p;
    if (!p([&] { abreConexoes(e.NomeBancodeDados_Contas, e.NomeBancodeDados_Requerimento); }))
        return false;
    // The control table is checked only when the databases have their tables; either failure
    // closes the pair again.
    if (!BancosComTabelas() || !TabControle_Verifica()) {
        Descarrega();
        return false;
    }
    TabCtrlTemp_Verifica();
    return p([&] {
        preencheStatus(true);
        painel(1)->setText(" <VIA FONTE> BD: <" + e.NomeBancodeDados_Contas + "> E <" + e.NomeBancodeDados_Requerimento +
                           ">  SERVIDOR: " + e.NomeServidor);
        painel(3)->setText("VIA FONTE");
        menuEnviarSmsEmail();
        auto local = AbreArquivoLocal();
        e.OperadorCAB = OperadorTemCargoCAB(*local, e.Identificador_Operador) ? 1 : 0;
    });
}

// ---- unload ----

void MdiRequerimento::Descarrega()
{
    if (descarregado_)
        return;
    // Set before any work, so a second call, such as closeEvent after a refused start, does
    // nothing.
    descarregado_ = true;
    Estado &e = estado();
    if (!e.Conexao_Contas)
        return;
    caixa::Beep();
    // The view goes while the connections are still open; after the resets below there would be
    // nothing to remove it through.
    Cria_ViewRequerimento(false, e.DadosOperador.left(10), {});
    // The last day the program ran on the official databases.
    try {
        // Noting the day is optional: an error here is swallowed so that the connections are still
        // released and the window can close.
        if (e.NomeBancodeDados_Requerimento.trimmed().toUpper() == e.NomePadrao_Requerimento && e.Conexao_Contas->isOpen())
            e.Conexao_Contas->exec("UPDATE Controle SET data_proc_requerimento = ? WHERE cod_controle = 1",
                                   {QDate::currentDate()});
    } catch (...) {
    }
    e.Conexao_Requerimento.reset();
    e.Conexao_Contas.reset();
}

// The open windows are asked in the order they were opened, each running its
// own unload (work tables dropped). One that refuses keeps itself, the
// windows asked after it and the connections as they are. A window in the
// middle of a run says so (property "emExecucao") and is shown instead,
// before any other window is closed. The month-closing window stays when it
// is the one switching databases.
bool MdiRequerimento::fechaJanelas(bool ficaFechamento)
{
    // Closing one window may close another (a pop-up it opened).
    QList<QPointer<QMdiSubWindow>> abertas;
    // With ficaFechamento the month-closing window is left out of the list, so it is neither asked
    // nor closed; a subwindow without a widget still counts.
    for (QMdiSubWindow *s : area_->subWindowList(QMdiArea::CreationOrder))
        if (!ficaFechamento || !s->widget() || s->widget()->objectName() != "FrmAbreBdFechamento")
            abertas << s;
    for (QMdiSubWindow *s : abertas)
        if (s && s->widget() && s->widget()->property("emExecucao").toBool()) {
            area_->setActiveSubWindow(s);
            return false;
        }
    for (const QPointer<QMdiSubWindow> &s : abertas)
        if (s && !s->close())
            return false;
    // The splash is a top-level window outside the MDI area, so the subwindow list can't contain
    // it and it is found by its object name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmSobre")
            w->close();
    return true;
}

void MdiRequerimento::closeEvent(QCloseEvent *ev)
{
    // After an unload the windows aren't asked again, so a start that failed can close without a
    // refusal.
    if (!descarregado_ && !fechaJanelas(false)) {
        ev->ignore();
        return;
    }
    Descarrega();
    ev->accept();
    // The quit waits for the event loop's next turn, so this close event is finished before the
    // application ends.
    if (encerraAoFechar_)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace rq
