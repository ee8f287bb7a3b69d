// The menu tree and toolbar of the main window, the operator's rights over
// them, and what each entry opens.

#include "common/caixa.h"
#include "platform/db/reserva.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "platform/report/documento.h"
#include "shell/estacao.h"
#include "shell/frmabrebdfechamento.h"
#include "shell/mdirequerimento.h"
#include "common/utf8.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace rq {

namespace {

// A menu entry, a separator ("-") or a sub-menu (with entries).
struct Item {
    // The entry's key everywhere else: it becomes the action's object name, is matched against the
    // operator's rights, and is what executaMenu receives on a click.
    const char *nome;
    const char *texto;
    // Decides the kind of node: with entries it is built as a sub-menu and its text is the title;
    // without, the text "-" makes it a separator and anything else a clickable entry.
    QVector<Item> filhos = {};
};

const QVector<Item> &arvore()
{
    // The order here is the order on screen. Separators carry names of their own because the
    // rights code shows and hides them one by one. A new entry needs a registered action under the
    // same name, or a branch in executaMenu, or a click only shows the "not available" message.
    static const QVector<Item> a = {
        {"mnuSair", "&Sair"},
        {"mnuRequerimento", "Requeri&mentos",
         {{"mnupedidodeligacao", "&Pedido de Ligação"},
          {"mnuRequerimentosDiversos", "&Requerimentos Diversos"},
          {"mnuAlteracaoCadastral", "&Alteração Cadastral"},
          {"mnuOsaRevelia", "&OS à Revelia"},
          {"mnutraco01", "-"}}},
        {"mnuCadastros", "&Cadastros",
         {{"mnucadmunicipio", "M&unicípio"},
          {"mnucadlocalidade", "&Localidade"},
          {"mnucadbairro", "&Bairro"},
          {"mnucadlogradouro", "L&ogradouro"},
          {"mnucadbanco", "Ba&nco"},
          {"mnuCadVeiculo", "Veí&culo"},
          {"mnuCadGrupoPorOp", "&Grupo por Operador"},
          {"mnutraco05", "-"},
          {"mnutipodeRequerimento", "&Tipo de requerimento"},
          {"mnutipodeligacao", "T&ipo de ligação"},
          {"mnuClassificacaoDaOS", "Classi&ficação da OS"},
          {"mnuRelacionamentoOS", "&Relacionamento de OS"},
          {"mnuVistoriaDaOS", "&Vistoria da OS"},
          {"mnupreorcamento", "&Pré-orçamento"},
          {"mnutraco06", "-"},
          {"mnuCodcontabil", "Có&d. contábil"},
          {"MnuCadServTaxMat", "&Serviços/Materiais/Taxas"},
          {"mnutraco07", "-"},
          {"mnuCadEquipe", "&Equipe", {{"mnuMembros", "&Membros"}, {"mnuEquipe", "E&quipe"}, {"mnutraco17", "-"}}},
          {"mnutraco16", "-"},
          {"mnuimpedimento", "&Impedimento"},
          {"mnutraco12", "-"}}},
        {"mnurotinasmensais", "&Rotinas mensais",
         {{"mnuProtocolo", "&Protocolo"},
          {"mnutraco08", "-"},
          {"mnubaixaConta", "&Baixa na conta",
           {{"mnulancamentoConta", "&Lançamento"}, {"mnuatualizacaoConta", "&Atualização"}, {"mnutraco10", "-"}}},
          {"mnuemissaoBDA", "&Emissão do BDA"},
          {"mnuordemdeServico", "&Ordem de serviço",
           {{"mnuImpressaoOS", "Impr&essão"},
            {"mnubaixaOrdemServico", "&Baixa"},
            {"mnumonitoramentoOS", "Monitoramento OS"},
            {"mnuSupervisaoOS", "&Supervisão de O.S"},
            {"mnuAutorizacaoOS", "&Controle de execuções de O.S"},
            {"mnutraco19", "-"}}},
          {"mnuEnviarSmsEmail", "En&viar SMS/Email"},
          {"mnuLancamentoReqViaLink", "Lançar req. solicitados pelo Link"},
          {"mnuCadManobra", "Cadastro de manobra"},
          {"mnuTramitacao", "&Tramitação de documentos"},
          {"mnuTramitacaoDepartamento", "Departamentos da tramitação"},
          {"mnutraco11", "-"}}},
        {"mnuConsulta", "C&onsulta"},
        {"mnuRelatoriosgerenciais", "R&elatórios gerenciais",
         {{"mnuRelatorioContabil", "R&elatórios contábeis"},
          {"mnuRelatorioTecnico", "&Relatório de avaliação dos atendimentos"},
          {"mnuContasAreceber", "&Contas a receber"},
          {"mnutraco18", "-"},
          {"mnuListagemOS", "&Listagem das ordens de serviços"},
          {"mnuManobraListagem", "Listagem de manobras"},
          {"mnutraco14", "-"}}},
        {"mnuDadosParaContaseConsumo", "Enviar &Dados"},
        {"mnuUtilitarios", "&Utilitários",
         {{"mnuAbrirbancodeDados", "&Abrir banco de dados"},
          {"mnuconfigurarImpressora", "&Configurar impressora"},
          {"mnucontrole", "P&arametrizar sistema"},
          {"MnuRotinasDeSuporte", "&Rotinas de suporte"},
          {"mnutraco15", "-"}}},
        {"MnuAjuda", "A&juda"},
    };
    return a;
}

struct Botao {
    const char *chave; // "" for a separator
    const char *texto;
    // Left empty, no tooltip is set and Qt shows one derived from the button's text.
    const char *dica;
    QStyle::StandardPixmap icone;
};

// Positions matter: Habilita_Botoes reaches the separators at indexes 2, 7, 9 and 12 by number.
// Inserting, removing or moving a line here means adjusting those indexes too.
const Botao kBotoes[] = {
    {"", "", "", QStyle::SP_CustomBase},
    {"Sair", "Sair", "Sair", QStyle::SP_DialogCloseButton},
    {"", "", "", QStyle::SP_CustomBase},
    {"PedidoLigacao", "Ped. ligação", "Pedido de ligação", QStyle::SP_FileIcon},
    {"RequerimentosDiversos", "Req. diversos", "Requerimentos diversos", QStyle::SP_FileDialogDetailedView},
    {"AlteracaoCadastral", "Alt cadastral", "Alteração cadastral", QStyle::SP_FileDialogContentsView},
    {"OsRevelia", "OS a revelia", "OS a revelia", QStyle::SP_FileDialogNewFolder},
    {"", "", "", QStyle::SP_CustomBase},
    {"Protocolo", "Protocolo", "Protocolo", QStyle::SP_DirIcon},
    {"", "", "", QStyle::SP_CustomBase},
    {"ImpressaoOS", "Impressão OS", "Impressão da Ordem de Serviço", QStyle::SP_DialogSaveButton},
    {"BaixaOS", "Baixa OS", "Baixa na Ordem de Serviço", QStyle::SP_DialogApplyButton},
    {"", "", "", QStyle::SP_CustomBase},
    {"MonitoramentoOS", "Monitoramento OS", "Monitoramento da OS", QStyle::SP_ComputerIcon},
    {"SupervisaoOS", "Supervisão de O.S", "", QStyle::SP_FileDialogInfoView},
};

// Which toolbar button stands for which menu entry.
const char *const kBotaoMenu[][2] = {
    {"PedidoLigacao", "mnupedidodeligacao"},    {"RequerimentosDiversos", "mnuRequerimentosDiversos"},
    {"AlteracaoCadastral", "mnuAlteracaoCadastral"}, {"OsRevelia", "mnuOsaRevelia"},
    {"Protocolo", "mnuProtocolo"},              {"ImpressaoOS", "mnuImpressaoOS"},
    {"BaixaOS", "mnubaixaOrdemServico"},        {"MonitoramentoOS", "mnumonitoramentoOS"},
    {"SupervisaoOS", "mnuSupervisaoOS"},
};

bool ehTraco(const QAction *a) { return a->isSeparator(); }

} // namespace

// ---- construction ----

QAction *MdiRequerimento::novoMenu(QMenu *pai, const QString &nome, const QString &texto)
{
    // Without a parent the entry goes straight onto the menu bar, as "Sair" and "Consulta" do.
    // Qt's menu owns the action; menus_ only points to it.
    QAction *a = pai ? pai->addAction(texto) : menuBar()->addAction(texto);
    a->setObjectName(nome);
    // The name is captured by value, since the click comes long after this call has returned.
    connect(a, &QAction::triggered, this, [this, nome] { executaMenu(nome); });
    menus_ << a;
    return a;
}

QAction *MdiRequerimento::novoTraco(QMenu *pai, const QString &nome)
{
    // Unlike the other two builders this one needs a parent menu: the tree has separators only
    // inside sub-menus, and a "-" at the top level would reach a null pointer here.
    QAction *a = pai->addSeparator();
    a->setObjectName(nome);
    menus_ << a;
    return a;
}

QMenu *MdiRequerimento::novoSubmenu(QMenu *pai, const QString &nome, const QString &texto)
{
    // A sub-menu is shown or hidden through its menuAction, so that action gets the name and goes
    // into menus_. It has no click handler: choosing the title just opens the menu.
    QMenu *m = pai ? pai->addMenu(texto) : menuBar()->addMenu(texto);
    m->setObjectName(nome);
    m->menuAction()->setObjectName(nome);
    menus_ << m->menuAction();
    return m;
}

void MdiRequerimento::montaMenus()
{
    // Held in a std::function so that the lambda can call itself for nested sub-menus. A title is
    // added to menus_ before its entries, and siblings keep the order of the tree.
    std::function<void(QMenu *, const QVector<Item> &)> monta = [&](QMenu *pai, const QVector<Item> &itens) {
        for (const Item &i : itens) {
            if (!i.filhos.isEmpty())
                monta(novoSubmenu(pai, i.nome, u(i.texto)), i.filhos);
            else if (QString(i.texto) == "-")
                novoTraco(pai, i.nome);
            else
                novoMenu(pai, i.nome, u(i.texto));
        }
    };
    monta(nullptr, arvore());
}

void MdiRequerimento::montaBarra()
{
    toolbar_ = addToolBar("Toolbar1");
    toolbar_->setObjectName("Toolbar1");
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Counts from one and includes separators, so the separators get distinct names: the one at
    // index 0 is "Toolbar1_1", the one at index 2 "Toolbar1_3".
    int pos = 0;
    for (const Botao &b : kBotoes) {
        ++pos;
        QAction *a;
        if (QString(b.chave).isEmpty()) {
            a = toolbar_->addSeparator();
            a->setObjectName(QString("Toolbar1_%1").arg(pos));
        } else {
            a = toolbar_->addAction(style()->standardIcon(b.icone), u(b.texto));
            a->setObjectName(b.chave);
            a->setData(QString(b.chave));
            if (*b.dica)
                a->setToolTip(u(b.dica));
            const QString chave = b.chave;
            connect(a, &QAction::triggered, this, [this, chave] { executaBotao(chave); });
        }
        // Separators are appended as well, which keeps the indexes of botoes_ equal to those of
        // kBotoes.
        botoes_ << a;
    }
}

QAction *MdiRequerimento::menu(const QString &nome) const
{
    // Sub-menu titles and separators are found as well as entries. Case is ignored because the
    // spelling varies ("mnuSair", "MnuAjuda"). An unknown name gives nullptr, so callers must test
    // the result.
    for (QAction *a : menus_)
        if (a->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

QAction *MdiRequerimento::botao(const QString &chave) const
{
    for (QAction *a : botoes_)
        if (a->objectName().compare(chave, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void MdiRequerimento::vis(const QString &nome, bool visivel)
{
    // A name with no entry is passed over in silence. The names in the operator's record come
    // through here, and one that matches nothing in the menu must not stop the rest.
    if (QAction *a = menu(nome))
        a->setVisible(visivel);
}

bool MdiRequerimento::vis(const QString &nome) const
{
    const QAction *a = menu(nome);
    // Reads the action's own flag, not what is on screen: an entry still counts as visible while
    // the title above it is hidden. That is what lets Habilita_Menus work out the titles from
    // their entries. An unknown name counts as hidden.
    return a && a->isVisible();
}

bool MdiRequerimento::algumVisivel(const QStringList &nomes) const
{
    for (const QString &n : nomes)
        if (vis(n))
            return true;
    return false;
}

// ---- rights ----

void MdiRequerimento::Habilita_Traco()
{
    // Names each separator of the tree; one added there must be added here too.
    for (const char *n : {"mnutraco01", "mnutraco05", "mnutraco06", "mnutraco07", "mnutraco08", "mnutraco10",
                          "mnutraco11", "mnutraco12", "mnutraco14", "mnutraco15", "mnutraco16", "mnutraco17",
                          "mnutraco18", "mnutraco19"})
        vis(n, true);
}

// The starting point for the rights. For an ordinary operator Habilita_Menus only turns entries
// on, so without this call first, whatever an earlier operator or mode had shown would stay.
void MdiRequerimento::Desabilita_Menus()
{
    for (const char *n : {"mnutraco07", "mnutraco10", "mnutraco11", "mnutraco12", "mnutraco14", "mnutraco15",
                          "mnutraco16", "mnutraco17", "mnutraco18", "mnutraco19"})
        vis(n, true);
    // Sub-menu titles are hidden too. Separators are skipped, so those not named above (01, 05, 06
    // and 08) keep the state they had.
    for (QAction *a : menus_)
        if (!ehTraco(a))
            a->setVisible(false);
    // The way out of the program depends on no right.
    vis("mnuSair", true);
}

void MdiRequerimento::Habilita_Menus()
{
    Estado &e = estado();
    // DadosOperador is a fixed-width record: characters 0 to 33 the operator's name, 34 to 43 the
    // identifier, and from 44 on slots of 50 characters, each naming a menu entry the operator may
    // use. The identifier is stored with its padding; the comparisons below use a trimmed,
    // upper-case copy.
    e.Identificador_Operador = e.DadosOperador.mid(34, 10);
    // Every row hold of the session names its operator.
    db::Reserva::defineOperador(e.DadosOperador.left(34).trimmed());
    // Takes the accounting entries away further down, after the rights are applied, so it
    // overrides them even for ADMIN.
    const bool restrito = LeControle("CONTROLE", 4) == "SIM";
    const QString id = e.Identificador_Operador.trimmed().toUpper();
    if (id == "ADMIN" || id == e.IdentificadorSuporte) {
        // Shows everything, separators included; the rules below still run and hide some again,
        // such as mnutraco01 while its menu is visible.
        for (QAction *a : menus_)
            a->setVisible(true);
    } else {
        // Each 50-character slot is read one character early: its first 49
        // characters after the last one of the slot before.
        const QString w = QString(50, ' ') + e.DadosOperador.mid(44);
        // The 50 blanks in front keep the first read in range. With two slots w has 150
        // characters: the reads start at 49, 99 and 149, and the last gets only one character,
        // dropped when blank. With no slots w has 50 characters and the single read finds a blank,
        // so nothing is granted.
        for (int i = 1; i <= 9999 && 50 * i - 1 < w.size(); ++i) {
            const QString nome = w.mid(50 * i - 1, 50).trimmed();
            if (!nome.isEmpty())
                vis(nome, true);
        }
    }

    // From here on titles follow their entries, so the operator need not be granted them by name.
    // The two-argument vis sets and the one-argument vis reads, which makes the order of these
    // lines matter: a title must be settled before another line reads it.
    vis("mnuRequerimento", algumVisivel({"mnupedidodeligacao", "mnuRequerimentosDiversos", "mnuAlteracaoCadastral", "mnuOsaRevelia"}));
    // mnutraco01 is kept the opposite of its title: visible exactly when the title is hidden. The
    // same pairing holds below for 07, 10, 11, 12, 14 and 15.
    vis("mnutraco01", !vis("mnuRequerimento"));
    vis("mnuCadastros", algumVisivel({"mnucontrole", "mnucadmunicipio", "mnucadbairro", "mnucadlogradouro", "mnucadbanco",
                                      "mnutipodeligacao", "mnuClassificacaoDaOS", "mnuVistoriaDaOS", "mnutipodeRequerimento",
                                      "mnupreorcamento", "mnuCodcontabil", "mnuCadGrupoPorOp", "MnuCadServTaxMat"}));
    vis("mnutraco05", algumVisivel({"mnucontrole", "mnucadmunicipio", "mnucadlocalidade", "mnucadbairro", "mnucadlogradouro", "mnucadbanco"}));
    vis("mnutraco06", algumVisivel({"mnutipodeRequerimento", "mnutipodeligacao", "mnuClassificacaoDaOS", "mnuVistoriaDaOS", "mnupreorcamento"}));
    vis("mnutraco07", !vis("mnuCadastros"));
    vis("mnuordemdeServico", algumVisivel({"mnuImpressaoOS", "mnubaixaOrdemServico"}));
    vis("mnutraco11", !vis("mnuordemdeServico"));

    if (restrito) {
        vis("mnutraco10", true);
        vis("mnubaixaConta", false);
        vis("mnuemissaoBDA", false);
    } else {
        vis("mnubaixaConta", algumVisivel({"mnulancamentoConta", "mnuatualizacaoConta"}));
        vis("mnutraco10", !vis("mnubaixaConta"));
    }

    // Two of these, mnubaixaConta and mnuordemdeServico, are themselves titles worked out above;
    // testing them earlier would read stale flags.
    const QStringList rotinas{"mnuProtocolo", "mnubaixaConta", "mnuemissaoBDA", "mnuordemdeServico"};
    vis("mnurotinasmensais", algumVisivel(rotinas));
    vis("mnutraco12", !vis("mnurotinasmensais"));
    vis("mnutraco08", !algumVisivel(rotinas));

    // Must come before the title of the reports is worked out, or a menu could be shown on the
    // strength of entries about to be hidden.
    if (restrito) {
        vis("mnuRelatorioContabil", false);
        vis("mnuContasAreceber", false);
    }

    vis("mnuRelatoriosgerenciais", algumVisivel({"mnuRelatorioContabil", "mnuRelatorioTecnico", "mnuContasAreceber", "mnuListagemOS"}));
    // Drawn only when there is something on both sides of it. An operator with just mnuListagemOS
    // gets no line above that entry.
    vis("mnutraco18", vis("mnuListagemOS") && algumVisivel({"mnuRelatorioContabil", "mnuRelatorioTecnico", "mnuContasAreceber"}));
    vis("mnutraco14", !vis("mnuRelatoriosgerenciais"));
    vis("mnuUtilitarios", algumVisivel({"mnuAbrirbancodeDados", "mnuconfigurarImpressora", "MnuRotinasDeSuporte"}));
    vis("mnutraco15", !vis("mnuUtilitarios"));
    vis("mnuSair", true);

    // The database is asked only when the entry would otherwise show. With no request type marked
    // 'S' for the internet, the entry is hidden even from those who have the right. The requests
    // connection must already be open.
    if (vis("mnuLancamentoReqViaLink")) {
        db::Connection &c = *e.Conexao_Requerimento;
        if (c.scalar("SELECT COUNT(*) FROM Tipo_requerimento WHERE DisponivelInternet = 'S'", {}, 0).toInt() < 1)
            vis("mnuLancamentoReqViaLink", false);
    }
}

void MdiRequerimento::Habilita_Menus_Controle()
{
    Estado &e = estado();
    const db::Rows r = e.Conexao_Contas->query("SELECT autarquia, nome_empresa, TimeOut, nivel_integ_sist "
                                               "FROM Controle WHERE cod_controle = 1");
    // Without the control row the panel is left blank, the screens get a fixed time-out and the
    // menus stay as they are.
    if (r.isEmpty()) {
        painel(1)->setText(" ");
        e.TimeOut_Telas = 10000;
        return;
    }
    const db::Row &l = r.front();
    // A new installation has no company name yet: no empty brackets.
    const QString empresa = l.text("nome_empresa").trimmed();
    // With autarquia "ABC" and nome_empresa "XYZ" the panel reads " ABC  (XYZ)"; with a blank
    // company, " ABC".
    painel(1)->setText(" " + l.text("autarquia").trimmed() + (empresa.isEmpty() ? QString() : "  (" + empresa + ")"));
    e.TimeOut_Telas = int(l.integer("TimeOut"));
    // Only hides, so it has to run after Habilita_Menus, which could otherwise show the entry
    // again.
    if (l.text("nivel_integ_sist").trimmed() == "0")
        vis("MnuRotinasDeSuporte", false);
}

void MdiRequerimento::Habilita_Menus_Consulta()
{
    // Sets titles and entries directly, without reading the operator's rights. Entries not listed
    // are left alone, so they are hidden only if Desabilita_Menus ran before.
    for (const char *n : {"mnurotinasmensais", "mnubaixaConta", "mnuatualizacaoConta", "mnuemissaoBDA", "mnuConsulta",
                          "mnuRelatoriosgerenciais", "mnuRelatorioContabil", "mnuContasAreceber", "mnuRelatorioTecnico",
                          "mnuListagemOS", "mnuDadosParaContaseConsumo", "mnuUtilitarios", "mnuAbrirbancodeDados",
                          "mnuconfigurarImpressora", "mnutraco15"})
        vis(n, true);
    for (const char *n : {"mnutraco10", "mnutraco12", "mnutraco14"})
        vis(n, false);
}

void MdiRequerimento::aplicaGrupoPorOp()
{
    // The right is read before the next line hides the entry, since the visible flag is the only
    // place it is kept. For the same reason, once the entry has been hidden here, calling this
    // again cannot bring it back; the rights must be applied first.
    const bool direito = vis("mnuCadGrupoPorOp");
    vis("mnuCadGrupoPorOp", false);
    if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 35).trimmed() == "SIM")
        vis("mnuCadGrupoPorOp", direito);
}

void MdiRequerimento::Habilita_Botoes()
{
    // The supervision button follows its entry like the others, so no button
    // opens a window the operator may not use.
    for (const auto &par : kBotaoMenu)
        if (QAction *b = botao(par[0]))
            b->setVisible(vis(par[1]));
    auto botaoVis = [&](const char *k) { return botao(k) && botao(k)->isVisible(); };
    botoes_[7]->setVisible(botaoVis("Protocolo"));
    // The separators follow the buttons just set: this one stands before the four request buttons
    // and goes when none of them is left.
    botoes_[2]->setVisible(botaoVis("PedidoLigacao") || botaoVis("RequerimentosDiversos") ||
                           botaoVis("AlteracaoCadastral") || botaoVis("OsRevelia"));
    botoes_[9]->setVisible(botaoVis("ImpressaoOS") || botaoVis("BaixaOS"));
    botoes_[12]->setVisible(botaoVis("MonitoramentoOS"));
}

// ---- what the entries open ----

void MdiRequerimento::naoDisponivel(const QString &entrada)
{
    QString texto = entrada;
    // For a menu entry the operator sees its caption without the accelerator mark, "&Pedido de
    // Ligação" becoming "Pedido de Ligação"; any other name is shown as it is. The message clears
    // after 8 seconds.
    if (const QAction *a = menu(entrada))
        texto = a->text().remove('&');
    statusBar()->showMessage(u("Esta opção ainda não está disponível: ") + texto, 8000);
}

void MdiRequerimento::abreJanela(const QString &nome, bool ampulheta, const QString &entrada)
{
    // Tested before the cursor changes, so the early return leaves no hourglass behind.
    if (!acaoRegistrada(nome)) {
        naoDisponivel(entrada.isEmpty() ? nome : entrada);
        return;
    }
    if (ampulheta)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    executaAcao(nome);
    // Qt stacks override cursors: each one set must be restored once, hence the same condition as
    // above.
    if (ampulheta)
        QApplication::restoreOverrideCursor();
}

void MdiRequerimento::executaMenu(const QString &nome)
{
    // Lower case only for the comparisons; abreJanela gets the name as it was passed in.
    const QString n = nome.toLower();
    if (n == "mnusair")
        close();
    else if (n == "mnuajuda")
        ajuda();
    else if (n == "mnuabrirbancodedados")
        abreBdFechamento();
    else if (n == "mnuconfigurarimpressora")
        configuraImpressora();
    else if (n == "mnupedidodeligacao")
        pedidoLigacao();
    else if (n == "mnualteracaocadastral")
        alteracaoCadastral();
    else
        abreJanela(nome, n == "mnurequerimentosdiversos" || n == "mnuosarevelia" || n == "mnuconsulta");
}

void MdiRequerimento::executaBotao(const QString &chave)
{
    // Buttons go through executaMenu, so a button and its entry behave alike. The exception is the
    // closing button, which may ask first.
    for (const auto &par : kBotaoMenu) {
        if (chave != par[0])
            continue;
        if (chave == "BaixaOS") {
            const QString v = LeControle("CONTROLE", 138);
            if (v == "SIM-OS" || v == "SIM-TODOS") {
                const int r = caixa::MsgBox(u("Escolha o tipo de baixa de O.S.") + "\n\n" + "SIM - MANUALMENTE" + "\n" +
                                                u("NÃO - ARQUIVO ELETRÔNICO (COLETOR DE DADOS)"),
                                            caixa::SimNao, "Controle de dados");
                // Any answer but Yes leads to the electronic file. The third argument makes the
                // "not available" message name the menu entry instead of the internal window name.
                abreJanela(r == caixa::Yes ? QString("mnubaixaOrdemServico") : QString("FrmOS_Baixa_Eletronica"), false,
                           "mnubaixaOrdemServico");
                return;
            }
        }
        executaMenu(par[1]);
        return;
    }
    // Reached only by keys outside the table, since a match above has already returned.
    if (chave == "Sair")
        executaMenu("mnuSair");
}

void MdiRequerimento::pedidoLigacao()
{
    db::Connection &c = *estado().Conexao_Requerimento;
    // Counted at each click, so types added or deactivated during the run take effect at once.
    // None gives the box, one opens the request directly with the hourglass, and two or more open
    // the choice of type.
    const int quantos = c.scalar("SELECT COUNT(*) FROM Tipo_Requerimento WHERE tipo = 1 AND situacao = 'A'", {}, 0).toInt();
    if (quantos == 0) {
        caixa::MsgBox(u("Nenhum Tipo de Pedido Ligação cadastrado. Verifique...!"), caixa::Informacao, "Controle de Dados");
        return;
    }
    abreJanela(quantos == 1 ? QString("mnupedidodeligacao") : QString("FrmPedidoLigacao_Tipo"), quantos == 1,
               "mnupedidodeligacao");
}

void MdiRequerimento::alteracaoCadastral()
{
    const db::Rows r = estado().Conexao_Contas->query("SELECT nivel_integ_sist FROM Controle WHERE cod_controle = 1");
    // A missing row, a blank or a text that is not a number counts as level 0 and opens the plain
    // window; "2", for example, opens the integrated one.
    const bool integrado = !r.isEmpty() && r.front().text("nivel_integ_sist").trimmed().toInt() != 0;
    abreJanela(integrado ? QString("FrmAlteracaoCadastral_Integ") : QString("FrmAlteracaoCadastral"), true,
               "mnuAlteracaoCadastral");
}

void MdiRequerimento::configuraImpressora()
{
    Estado &e = estado();
    QPrinter impressora;
    rpt::preparaImpressora(impressora, {e.ImpressoraNome, e.ImpressoraArquivo}, false);
    QPrintDialog d(&impressora, this);
    d.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Cancelling leaves both the running state and the workstation's settings untouched.
    if (d.exec() == QDialog::Accepted) {
        // Later prints of this run and of later runs on this workstation go there.
        const rpt::Impressora escolha = rpt::impressoraDe(impressora);
        e.ImpressoraNome = escolha.nome;
        e.ImpressoraArquivo = escolha.arquivo;
        GravaConfiguracaoEstacao(kChaveImpressoraNome, escolha.nome);
        GravaConfiguracaoEstacao(kChaveImpressoraArquivo, escolha.arquivo);
    }
    const QDateTime agora = QDateTime::currentDateTime();
    // Written whether the dialog was accepted or cancelled: the audit records that it was opened,
    // not that the printer changed.
    Grava_Auditoria("0", "326", " ", " ", " ", agora.toString("dd/MM/yyyy HH:mm:ss"), " ", "0", "N",
                    operadorAuditoria(), estado().NomeExecutavel, "MDIRequerimento");
}

void MdiRequerimento::abreBdFechamento(bool acessoCompleto)
{
    auto *f = FrmAbreBdFechamento::instancia(this);
    // Mode and title are assigned at each call, for both kinds of access, so neither depends on
    // what the window held before. The menu entry opens it without full access.
    f->vSistema = 1;
    f->vAcessoCompleto = acessoCompleto;
    f->setWindowTitle(acessoCompleto ? QString("Abrir banco de dados de fechamento - ACESSO COMPLETO")
                                     : QString("Abrir banco de dados de fechamento"));
    f->EncheList();
    mostraJanela(f);
}

void MdiRequerimento::ajuda()
{
    // The file is opened only if it exists; a missing file, an empty path and a failure to open it
    // all end in the same message.
    if (!QFileInfo::exists(arquivoAjuda_) || !QDesktopServices::openUrl(QUrl::fromLocalFile(arquivoAjuda_)))
        statusBar()->showMessage(u("Arquivo de ajuda não encontrado: ") + arquivoAjuda_, 8000);
}

} // namespace rq
