/*
 * Searches for service requests by number, name, address, map key or meter and hands the chosen
 * line to the window that asked for it. Abre() receives the caller's key, which selects the tabs
 * and the query family from aberturas() and, later, the callbacks kept in chamadoresRequerente().
 * CmdAtualizar_Click() runs the search of the current tab and fills its list; cmdexibir_Click()
 * calls the caller's `retorno`, which can read the line through LinhaEscolhida(). A caller must be
 * registered under the key it passes to Abre(), or Exibir does nothing. Handing back or cancelling
 * hides the dialog, while descarrega() destroys it.
 */
#include "search/frmlocalizar_requerente.h"
#include "search/combosimples.h"
#include "search/retorno_requerimento.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/estado/estado.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq {

using namespace search;

namespace {

const QString kNomeDialogoRequerente = "frmlocalizar_Requerente";
// Keys the dialog has already been opened with. They outlive the dialog itself: descarrega() does
// not remove them.
QSet<QString> gChavesRequerente;

QHash<QString, ChamadorRequerente> &chamadoresRequerente()
{
    // Built at the first call, so a registration made while other globals are still being
    // initialised finds the table ready.
    static QHash<QString, ChamadorRequerente> h;
    return h;
}

// One row of the caller table: family, tabs 1, 5 and 6 shown, the check box.
struct Abertura {
    int tipoLoc;
    bool aba1, aba5, aba6, concluidos;
};

// "FrmOS_Revelia", for example, gets family 3, tab 1 hidden, tabs 5 and 6 shown, and the check box
// hidden and unticked. Abre() gives a key that is not listed family 0, with the three tabs and the
// check box hidden.
const QHash<QString, Abertura> &aberturas()
{
    static const QHash<QString, Abertura> t = {
        {"frmPedidoLigacao", {1, true, true, false, false}},
        {"frmRequerimentosDiversos", {2, false, true, true, false}},
        {"FrmAlteracaoCadastral", {0, false, false, false, false}},
        {"FrmAlteracaoCadastral_Integ", {0, false, false, false, false}},
        {"FrmOS_Revelia", {3, false, true, true, false}},
        {"FrmRequerimentoConsulta", {9, true, true, true, true}},
    };
    return t;
}

} // namespace

void registraChamadorRequerente(const QString &chave, ChamadorRequerente chamador)
{
    // A second registration under the same key replaces the first.
    chamadoresRequerente().insert(chave, std::move(chamador));
}

// Builds the two callbacks for windows that need only the request number. Each callback holds its
// own copy of `retorno`, so the argument need not outlive this call, and asks for the window at
// the time of use, because it may have been closed since the registration.
void registraRetornoPorNumero(const QString &chave, RetornoPorNumero retorno)
{
    const auto foca = [](QWidget *janela, const QString &nome) {
        if (QWidget *w = janela->findChild<QWidget *>(nome))
            w->setFocus();
    };
    ChamadorRequerente c;
    c.retorno = [retorno, foca](frmlocalizar_Requerente &d) {
        QWidget *j = retorno.janela ? retorno.janela() : nullptr;
        if (!j)
            return;
        // The line is resolved while the dialog is still visible. After a database failure or an
        // invalid OS number the function returns before Esconde(), so the user can pick another
        // line.
        search::EscolhaRequerimento e;
        Protecao p;
        if (!p([&] {
                e = search::RequerimentoDaLinha(ConexaoRequerimento(), d.Tabela->currentIndex(), d.LinhaEscolhida());
            }))
            return;
        if (e.osInvalida) {
            caixa::MsgBox(QString::fromUtf8("Núm. OS inválida....!"), caixa::Critico, "Controle de Dados");
            return;
        }
        d.Esconde();
        // A line that is not recognised only moves the focus to CmdFinalizar. A recognised line
        // with a request fills the number box first and then runs `carrega`, which can therefore
        // read the number from the box. A recognised line without a request leaves the window's
        // fields as they are.
        if (!e.reconhecida) {
            foca(j, "CmdFinalizar");
        } else if (e.requerimento) {
            if (auto *caixaNumero = j->findChild<QLineEdit *>(retorno.caixaNumero))
                caixaNumero->setText(search::NumeroRequerimentoMascara(*e.requerimento));
            if (retorno.carrega)
                retorno.carrega(j);
        }
        j->update();
    };
    c.cancelado = [retorno, foca] {
        if (QWidget *j = retorno.janela ? retorno.janela() : nullptr) {
            foca(j, retorno.focoCancelar);
            j->update();
        }
    };
    registraChamadorRequerente(chave, std::move(c));
}

void removeChamadorRequerente(const QString &chave) { chamadoresRequerente().remove(chave); }

frmlocalizar_Requerente *frmlocalizar_Requerente::instancia(const QString &tipoRotaLeit)
{
    return janelaMantida<frmlocalizar_Requerente>(kNomeDialogoRequerente,
                                                  [&] { return new frmlocalizar_Requerente(tipoRotaLeit); });
}

bool frmlocalizar_Requerente::carregado() { return janelaAberta(kNomeDialogoRequerente) != nullptr; }

void frmlocalizar_Requerente::descarrega()
{
    auto *d = static_cast<frmlocalizar_Requerente *>(janelaAberta(kNomeDialogoRequerente));
    if (!d)
        return;
    // Forgotten before it is deleted, so that a following Abre() does not pick up a dialog that is
    // waiting for deletion. The deletion itself is deferred because Escape calls this from inside
    // the dialog's own event filter.
    esqueceJanela(d);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(d->parentWidget())) {
        sub->hide();
        sub->deleteLater();
    } else {
        d->hide();
        d->deleteLater();
    }
}

frmlocalizar_Requerente *frmlocalizar_Requerente::Abre(const QString &chave, const QString &tipoRotaLeit,
                                                       std::optional<bool> primeira)
{
    frmlocalizar_Requerente *d = instancia(tipoRotaLeit);
    // Set again here because a dialog kept from an earlier opening did not go through the
    // constructor with this route type.
    d->vTipo_Rota_Leit = tipoRotaLeit;
    d->Tipo_Localizar = chave;
    const Abertura a = aberturas().value(chave, Abertura{0, false, false, false, false});
    d->Tipo_Loc = a.tipoLoc;
    d->Tabela->setTabVisible(AbaReqPedido, a.aba1);
    d->Tabela->setTabVisible(AbaReqEnderecoServico, a.aba5);
    d->Tabela->setTabVisible(AbaReqMapa, a.aba6);
    d->ChkReqConcluidos->setChecked(a.concluidos);
    d->ChkReqConcluidos->setVisible(a.concluidos);
    // The three number lists are emptied at every opening, whatever `primeira` says; the text in
    // their boxes stays.
    for (ComboSimples *c : {d->cmbnum_requerimento, d->cmbpedido_ligacao, d->CmbOS})
        c->clear();
    mostraJanela(d);
    // A given `primeira` decides alone; without it, the first opening under a key counts as new.
    // The lookup has to come before the insert below, or no opening would ever be new. A new
    // opening also empties the name and address lists and the map fields, so one caller does not
    // start with the results of another.
    const bool nova = primeira ? *primeira : !gChavesRequerente.contains(chave);
    gChavesRequerente.insert(chave);
    if (nova) {
        for (ComboSimples *c : {d->cmbnome, d->cmbendereco, d->Cmbendereco_Servico})
            c->clear();
        d->LstMapa_Cadastral->clear();
        for (QLineEdit *e : {d->Txtquadrante_zona, d->Msksub_quadrante_rota, d->Msksetor, d->Mskquadra,
                             d->Txtsub_quadra, d->Msklote, d->Txtsub_lote, d->MskUnidade, d->MskSequencia})
            e->clear();
        // Changing the tab moves the focus through currentChanged, but that signal does not come
        // when the tab is already current, hence the explicit setFocus().
        d->Tabela->setCurrentIndex(AbaReqNumero);
        d->cmbnum_requerimento->setFocus();
    } else if (d->Tabela->currentIndex() <= AbaReqEnderecoServico) {
        // On the map and meter tabs the focus is left where it is.
        d->entrada(d->Tabela->currentIndex())->setFocus();
    }
    return d;
}

frmlocalizar_Requerente::frmlocalizar_Requerente(const QString &tipoRotaLeit) : vTipo_Rota_Leit(tipoRotaLeit)
{
    setObjectName("frmlocalizar_Requerente");
    setWindowTitle(" Localizar requerimento");
    // The widgets must exist before Form_Load() sets their tool tips and visibility.
    montaTela();
    Form_Load();
}

// The order of the novaAba() calls fixes the tab indexes, which Abre(), entrada() and the searches
// address through the AbaReq constants. A tab added or moved here must be matched in those
// constants and in entrada().
void frmlocalizar_Requerente::montaTela()
{
    auto u = [](const char *t) { return QString::fromUtf8(t); };
    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    auto novaAba = [&](const QString &titulo, const QString &prompt, QWidget *conteudo) {
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        auto *rotulo = new QLabel(prompt, pagina);
        rotulo->setWordWrap(true);
        rotulo->setBuddy(conteudo);
        l->addWidget(rotulo);
        l->addWidget(conteudo, 1);
        Tabela->addTab(pagina, titulo);
    };
    cmbnum_requerimento = new ComboSimples("cmbnum_requerimento");
    novaAba("Requerimento", u("&Digite o número do requerimento (sem dv) desejado, e em seguida, clique em 'Atualizar' :"),
            cmbnum_requerimento);
    cmbpedido_ligacao = new ComboSimples("cmbpedido_ligacao");
    novaAba(u("Ped. ligação"), u("&Digite o número do pedido ligação (sem dv) desejado, e em seguida, clique em "
                                 "'Atualizar' :"), cmbpedido_ligacao);
    CmbOS = new ComboSimples("CmbOS");
    novaAba("OS", u("&Digite o número e o ano da OS desejado, e em seguida, clique em 'Atualizar' :"), CmbOS);
    cmbnome = new ComboSimples("cmbnome");
    novaAba("Nome", u("&Digite as primeiras letras do nome desejado, e em seguida, clique em 'Atualizar' :"), cmbnome);
    cmbendereco = new ComboSimples("cmbendereco");
    novaAba(u("End. requerente"), u("&Digite as primeiras letras do endereço do requerente desejado, e em seguida, "
                                    "clique em 'Atualizar' :"), cmbendereco);
    Cmbendereco_Servico = new ComboSimples("Cmbendereco_Servico");
    novaAba(u("End serviço"), u("&Digite as primeiras letras do endereço do serviço desejado, e em seguida, clique em "
                                "'Atualizar' :"), Cmbendereco_Servico);

    auto *mapa = new QWidget;
    auto *grade = new QGridLayout(mapa);
    // A mask already fixes the length ("99" has two digit places), so `tamanho` is read only for
    // fields without one.
    auto campo = [&](const char *nome, const QString &mascara, int tamanho) {
        auto *e = new QLineEdit;
        e->setObjectName(nome);
        if (!mascara.isEmpty())
            e->setInputMask(mascara);
        else
            e->setMaxLength(tamanho);
        return e;
    };
    Txtquadrante_zona = campo("Txtquadrante_zona", {}, 2);
    Msksub_quadrante_rota = campo("Msksub_quadrante_rota", "99", 0);
    Msksetor = campo("Msksetor", "99", 0);
    Mskquadra = campo("Mskquadra", "99", 0);
    Txtsub_quadra = campo("Txtsub_quadra", {}, 1);
    Msklote = campo("Msklote", "99", 0);
    Txtsub_lote = campo("Txtsub_lote", {}, 1);
    MskUnidade = campo("MskUnidade", "9999", 0);
    MskSequencia = campo("MskSequencia", "9999", 0);
    int col = 0;
    for (QLineEdit *e : {Txtquadrante_zona, Msksub_quadrante_rota, Msksetor, Mskquadra, Txtsub_quadra, Msklote,
                         Txtsub_lote, MskUnidade, MskSequencia})
        grade->addWidget(e, 0, col++);
    LstMapa_Cadastral = new QListWidget;
    LstMapa_Cadastral->setObjectName("LstMapa_Cadastral");
    LstMapa_Cadastral->setFont(FonteLinhas());
    grade->addWidget(LstMapa_Cadastral, 1, 0, 1, col);
    grade->setRowStretch(1, 1);
    novaAba("MP", u("&Digite o mapa cadastral desejado, e em seguida, clique em 'Atualizar' :"), mapa);
    cmbHidrometro = new ComboSimples("cmbHidrometro");
    novaAba(u("Hidrômetro"), u("&Digite o no. do HIDRÔMETRO completo ou parte de seu número, utilizando o caracter '%' "
                               "para informar os caracteres desconhecidos (ex.: A%%N000001), e em seguida, clique em "
                               "'Atualizar' :"), cmbHidrometro);

    // A box holds the widest line of its list (a chosen line goes back
    // whole) and a typed term as long as the column it searches.
    const LargurasLinhas &larguras = LargurasMaximas();
    auto limita = [](ComboSimples *c, int linha, int coluna) { limitaTextoLivre(c->caixa(), qMax(linha, coluna)); };
    auto coluna = [](schema::Banco b, const char *tabela, const char *nome) {
        return limiteDaColuna(b, tabela, nome).largura;
    };
    limita(cmbnum_requerimento, larguras.requerimento, 0);
    limita(cmbpedido_ligacao, larguras.pedido, 0);
    limita(CmbOS, larguras.os, 0);
    limita(cmbnome, larguras.requerimento, coluna(schema::Banco::Requerim, "REQUERIMENTO", "nome_requerente"));
    for (ComboSimples *c : {cmbendereco, Cmbendereco_Servico})
        limita(c, larguras.enderecoRequerimento, coluna(schema::Banco::Contas, "logradouro", "nome_logradouro"));
    // The meter number is stored in two columns, and the wider one sets the limit for a typed
    // term.
    limita(cmbHidrometro, larguras.hidrometroRequerimento,
           qMax(coluna(schema::Banco::Requerim, "OS", "num_hidrometro"),
                coluna(schema::Banco::Requerim, "Pedido_Ligacao", "hidrometro")));

    cmdatualizar = new QPushButton("A&tualizar", this);
    cmdatualizar->setObjectName("cmdatualizar");
    cmdexibir = new QPushButton("&Exibir", this);
    cmdexibir->setObjectName("cmdexibir");
    cmdcancelar = new QPushButton("&Cancelar", this);
    cmdcancelar->setObjectName("cmdcancelar");
    ChkReqConcluidos = new QCheckBox(u("Exibir req. concluídos/cancelados"), this);
    ChkReqConcluidos->setObjectName("ChkReqConcluidos");
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(ChkReqConcluidos);
    botoes->addStretch();
    for (QPushButton *b : {cmdatualizar, cmdexibir, cmdcancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(Tabela, 1);
    principal->addLayout(botoes);
    // The address lines are the longest, 85 characters.
    resize(qMax(760, LarguraLinhas(86) + 24), 420);

    // entrada() gives null for an index without a tab, such as -1.
    connect(Tabela, &QTabWidget::currentChanged, this, [this](int aba) {
        if (QWidget *w = entrada(aba))
            w->setFocus();
    });
    connect(cmdatualizar, &QPushButton::clicked, this, &frmlocalizar_Requerente::CmdAtualizar_Click);
    connect(cmdexibir, &QPushButton::clicked, this, &frmlocalizar_Requerente::cmdexibir_Click);
    connect(cmdcancelar, &QPushButton::clicked, this, &frmlocalizar_Requerente::cmdCancelar_Click);
    // ComboSimples fills its box before it emits duploClique, so the click made here reads the
    // line that was double-clicked. The map list has no box, and there the selected item is read.
    auto exibe = [this] {
        cmdexibir->setFocus();
        cmdexibir->click();
    };
    for (ComboSimples *c : {cmbnum_requerimento, cmbpedido_ligacao, CmbOS, cmbnome, cmbendereco, Cmbendereco_Servico,
                            cmbHidrometro})
        connect(c, &ComboSimples::duploClique, this, exibe);
    connect(LstMapa_Cadastral, &QListWidget::itemDoubleClicked, this, exibe);

    // Must stay after the last widget is created: the loop reaches only children that exist now,
    // including the inner boxes and lists of the combos. The filter installed last runs first, so
    // the dialog sees a key before ComboSimples does and has to pass on Up and Down for the list
    // to move.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Runs from the constructor only, so what it sets is not renewed when a kept dialog is shown
// again.
void frmlocalizar_Requerente::Form_Load()
{
    const bool layout2 = vTipo_Rota_Leit == "2";
    auto dica = [](QLineEdit *e, const QString &t) { e->setToolTip(t); };
    dica(Txtquadrante_zona, layout2 ? "Quadrante" : "Zona");
    dica(Msksub_quadrante_rota, layout2 ? "Sub-Quadrante" : "Roteiro");
    dica(Msksetor, "Setor");
    dica(Mskquadra, "Quadra");
    dica(Txtsub_quadra, "Sub-Quadra");
    dica(Msklote, "Lote");
    dica(Txtsub_lote, "Sub-Lote");
    dica(MskUnidade, "Unidade");
    dica(MskSequencia, QString::fromUtf8("Sequência"));
    // Route type "2" uses the fields from sector to unit and no sequence; the other types use only
    // zone, route and sequence.
    for (QLineEdit *e : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade})
        e->setVisible(layout2);
    MskSequencia->setVisible(!layout2);
    // Blank or non-numeric text converts to 0, and a negative number is turned into 0 as well:
    // "12" gives 12, "abc" and "-3" give 0.
    const qint64 reservado = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 187).trimmed().toLongLong();
    tipoReservado_ = reservado > 0 ? int(reservado) : 0;
    for (ComboSimples *c : {cmbnum_requerimento, cmbpedido_ligacao, CmbOS, cmbnome, cmbendereco, Cmbendereco_Servico,
                            cmbHidrometro})
        c->clear();
}

QWidget *frmlocalizar_Requerente::entrada(int aba) const
{
    switch (aba) {
    case AbaReqNumero: return cmbnum_requerimento;
    case AbaReqPedido: return cmbpedido_ligacao;
    case AbaReqOS: return CmbOS;
    case AbaReqNome: return cmbnome;
    case AbaReqEndereco: return cmbendereco;
    case AbaReqEnderecoServico: return Cmbendereco_Servico;
    // The map tab has no combo, so the first of its key fields takes the focus.
    case AbaReqMapa: return Txtquadrante_zona;
    case AbaReqHidrometro: return cmbHidrometro;
    default: return nullptr;
    }
}

ComboSimples *frmlocalizar_Requerente::listaDaAba(int aba) const
{
    // The cast gives null on the map tab, whose entry is a line edit, and for an unknown index.
    // Callers must rule out both before using the pointer.
    return qobject_cast<ComboSimples *>(entrada(aba));
}

CamposMapa frmlocalizar_Requerente::camposMapa() const
{
    // The masks hold blanks in their empty places; a field counts when its trimmed text is not empty.
    auto t = [](QLineEdit *e) { return e->displayText().trimmed(); };
    // The values go in by position, so this order must follow the members of CamposMapa.
    return {t(Txtquadrante_zona), t(Msksub_quadrante_rota), t(Msksetor), t(Mskquadra), t(Txtsub_quadra),
            t(Msklote), t(Txtsub_lote), t(MskUnidade), t(MskSequencia)};
}

// On the combo tabs this is the text of the box, which may be something typed and never picked
// from the list, so the receiver has to check it. The map tab gives text only for a selected line
// and is empty otherwise.
QString frmlocalizar_Requerente::LinhaEscolhida() const
{
    const int aba = Tabela->currentIndex();
    if (aba == AbaReqMapa)
        return LstMapa_Cadastral->currentItem() && LstMapa_Cadastral->currentItem()->isSelected()
                   ? LstMapa_Cadastral->currentItem()->text()
                   : QString();
    ComboSimples *c = listaDaAba(aba);
    return c ? c->text() : QString();
}

void frmlocalizar_Requerente::Esconde()
{
    // Inside an MDI area the surrounding subwindow has to go too, or its empty frame would stay on
    // screen.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    hide();
}

void frmlocalizar_Requerente::CmdAtualizar_Click()
{
    Ampulheta ampulheta;
    const Estado &e = estado();
    // Filled anew for each search, so connections, operator restrictions and the check box count
    // as they are at this moment.
    ContextoRequerente c;
    c.contas = e.Conexao_Contas.get();
    c.requerim = e.Conexao_Requerimento.get();
    c.nomeBancoContas = e.NomeBancodeDados_Contas;
    c.tipoLoc = Tipo_Loc;
    c.concluidos = ChkReqConcluidos->isChecked();
    c.tipoReservado = tipoReservado_;
    c.restringe = e.RestringeMunicipio;
    c.municipios = CodigosMunicipio(e.MunicipiosOperador);

    const int aba = Tabela->currentIndex();
    ComboSimples *combo = listaDaAba(aba);
    ResultadoRequerente r;
    Protecao p;
    // The searches only fill `r` and touch no widget, so a failure leaves the list on screen as it
    // was. `combo` is null on the map tab, and that case does not use it.
    const bool ok = p([&] {
        switch (aba) {
        case AbaReqNumero: r = BuscaRequerimento(c, combo->text()); break;
        case AbaReqPedido: r = BuscaPedido(c, combo->text()); break;
        case AbaReqOS: r = BuscaOSRequerimento(c, combo->text()); break;
        case AbaReqNome: r = BuscaNomeRequerente(c, combo->text()); break;
        case AbaReqEndereco: r = BuscaEnderecoRequerimento(c, combo->text(), true); break;
        case AbaReqEnderecoServico: r = BuscaEnderecoRequerimento(c, combo->text(), false); break;
        case AbaReqMapa: r = BuscaMapa(c, ChaveMapa(vTipo_Rota_Leit, camposMapa())); break;
        case AbaReqHidrometro: r = BuscaHidrometroRequerimento(c, combo->text()); break;
        default: break;
        }
    });
    if (!ok)
        return;
    // A refusal empties the list of the tab but leaves the typed criterion in place, so it can be
    // corrected where the focus returns.
    if (!r.recusa.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(r.recusa, caixa::Critico, "Controle de Dados");
        if (aba == AbaReqMapa)
            LstMapa_Cadastral->clear();
        else if (combo)
            combo->clear();
        entrada(aba)->setFocus();
        return;
    }
    // Unlike a refusal, a notice does not stop the search result from being shown.
    if (!r.aviso.isEmpty())
        caixa::MsgBox(r.aviso, caixa::Informacao, "Controle de dados");
    switch (aba) {
    case AbaReqNumero:
    case AbaReqPedido:
    case AbaReqOS:
        // Only the first line is used. setCurrentIndex() copies it into the box, and this must
        // happen before cmdexibir_Click(), because the caller reads the line from there. Without a
        // result the previous list stays.
        if (!r.linhas.isEmpty()) {
            combo->clear();
            combo->addItem(r.linhas.front());
            combo->setCurrentIndex(0);
        }
        if (r.exibir)
            cmdexibir_Click();
        break;
    case AbaReqMapa:
        LstMapa_Cadastral->clear();
        LstMapa_Cadastral->addItems(r.linhas);
        LstMapa_Cadastral->setFocus();
        break;
    case AbaReqHidrometro:
        // When nothing is found the previous list stays. Otherwise the first line found is
        // selected and replaces the typed pattern in the box.
        if (!r.nadaEncontrado) {
            combo->clear();
            for (const QString &l : r.linhas)
                combo->addItem(l);
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
        }
        combo->setFocus();
        break;
    default:
        // The name and address lists are emptied even when nothing was found. No line is selected,
        // so the box keeps the typed term until the user picks one.
        combo->clear();
        for (const QString &l : r.linhas)
            combo->addItem(l);
        combo->lista()->setFocus();
        break;
    }
    if (r.cortado)
        caixa::MsgBox(TextoCortado(), caixa::Informacao, "Controle de Localizar");
    if (r.nadaEncontrado)
        caixa::MsgBox(QString::fromUtf8("Nenhum registro encontrado com a especificação indicada...!"),
                      caixa::Pergunta, "Controle de Localizar");
}

void frmlocalizar_Requerente::cmdexibir_Click()
{
    auto it = chamadoresRequerente().constFind(Tipo_Localizar);
    // The callback runs from inside its table entry, so it must not register or remove callers
    // while it is running.
    if (it != chamadoresRequerente().constEnd() && it->retorno)
        it->retorno(*this);
}

void frmlocalizar_Requerente::cmdCancelar_Click()
{
    caixa::Beep();
    // Hidden before the callback runs, so that the caller's window can take the focus. Since the
    // dialog is not destroyed, reopening it under a known key can still show the earlier name and
    // address lists.
    Esconde();
    auto it = chamadoresRequerente().constFind(Tipo_Localizar);
    if (it != chamadoresRequerente().constEnd() && it->cancelado)
        it->cancelado();
}

bool frmlocalizar_Requerente::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    const int k = static_cast<QKeyEvent *>(e)->key();
    if (k == Qt::Key_Escape) {
        // Escape destroys the dialog and does not run the caller's `cancelado`, which belongs to
        // the Cancelar button. The key counts as handled, so it goes no further in widgets about
        // to be deleted.
        descarrega();
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return QWidget::eventFilter(o, e);
    // In these boxes Enter searches even when a line is selected; in their lists the key is passed
    // on.
    for (ComboSimples *c : {cmbnum_requerimento, cmbpedido_ligacao, CmbOS, cmbHidrometro})
        if (o == c->caixa()) {
            CmdAtualizar_Click();
            return true;
        }
    // The name and address combos: Enter hands a chosen line back, else searches.
    for (ComboSimples *c : {cmbnome, cmbendereco, Cmbendereco_Servico})
        if (o == c->caixa() || o == c->lista()) {
            // Typing over a chosen line drops the selection in ComboSimples, so Enter after an
            // edit searches again instead of handing back the edited text.
            if (c->currentIndex() < 0)
                CmdAtualizar_Click();
            else
                cmdexibir_Click();
            return true;
        }
    return QWidget::eventFilter(o, e);
}

} // namespace rq
