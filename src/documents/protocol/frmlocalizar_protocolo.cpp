/*
 * Finds protocols by the start of a sender, kind or prefix and passes the chosen one to the
 * register window that opened it. The tab in front decides both the combo and the search field, so
 * the tab order, comboAtual and the CampoBusca values have to agree. CmdAtualizar_Click fills the
 * combo and stores number and year on each line; cmdexibir_Click reads them back, checks the row
 * again and drives the register's number box. The window is hidden and reused, so each Abre sets
 * anew which register receives the result.
 */
#include "documents/protocol/frmlocalizar_protocolo.h"
#include "documents/protocol/frmprotocolo.h"
#include "documents/protocol/protocolo.h"

#include "common/utf8.h"
#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::documentos {

namespace {

const char *kNome = "FrmLocalizar_Protocolo";
constexpr int kNumero = Qt::UserRole, kAno = Qt::UserRole + 1;

} // namespace

// The cast relies on kNome being used as a window name by this class alone.
FrmLocalizar_Protocolo *FrmLocalizar_Protocolo::aberta() { return static_cast<FrmLocalizar_Protocolo *>(janelaAberta(kNome)); }

FrmLocalizar_Protocolo *FrmLocalizar_Protocolo::Abre(FrmProtocolo *registro)
{
    // The constructor is private, so the registry gets a lambda made inside this member to build
    // the window when none is kept.
    auto *j = janelaMantida<FrmLocalizar_Protocolo>(kNome, [] { return new FrmLocalizar_Protocolo; });
    j->registro_ = registro;
    mostraJanela(j);
    // escondeJanela hides the MDI frame and the widget separately, so both have to be shown again.
    if (QWidget *q = j->parentWidget(); qobject_cast<QMdiSubWindow *>(q))
        q->show();
    j->show();
    j->comboAtual()->setFocus();
    return j;
}

FrmLocalizar_Protocolo::FrmLocalizar_Protocolo()
{
    setObjectName(kNome);
    setWindowTitle(u(" Localizar protocolo"));
    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    // The row order here becomes the tab index, which comboAtual and CmdAtualizar_Click turn back
    // into a combo and a field. `c` points at the member to fill in.
    const struct {
        const char *aba, *combo, *rotulo;
        search::ComboSimples **c;
        CampoBusca campo;
    } abas[] = {
        {"Remetente", "CmbRemetente",
         "&Digite os primeiros dígitos do 'Remetente' que está procurando, e em seguida, clique em 'Atualizar' :",
         &CmbRemetente, CampoBusca::Remetente},
        {"Espécie", "CmbEspecie",
         "&Digite as primeiras letras da 'Espécie' que está procurando, e em seguida, clique em 'Atualizar' :",
         &CmbEspecie, CampoBusca::Especie},
        {"Prefixo", "CmbPrefixo",
         "&Digite as primeiras letras do 'Prefixo' que está procurando, e em seguida, clique em 'Atualizar' :",
         &CmbPrefixo, CampoBusca::Prefixo},
    };
    for (const auto &a : abas) {
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        auto *c = new search::ComboSimples(a.combo, pagina);
        auto *r = new QLabel(u(a.rotulo), pagina);
        r->setWordWrap(true);
        r->setBuddy(c->caixa());
        l->addWidget(r);
        l->addWidget(c);
        limitaTextoLivre(c->caixa(), 48 + 10);
        *a.c = c;
        tabela->addTab(pagina, u(a.aba));
        connect(c->caixa(), &QLineEdit::returnPressed, this, &FrmLocalizar_Protocolo::CmdAtualizar_Click);
        // A double-click shows the line's protocol at once.
        connect(c, &search::ComboSimples::duploClique, this, &FrmLocalizar_Protocolo::cmdexibir_Click);
    }
    // Connected after the loop because adding the first tab already emits currentChanged, at a
    // moment when the other two combo members are not set yet.
    connect(tabela, &QTabWidget::currentChanged, this, [this] { comboAtual()->setFocus(); });
    cmdatualizar = new QPushButton(u("A&tualizar"), this);
    cmdatualizar->setObjectName("cmdatualizar");
    cmdexibir = new QPushButton(u("&Exibir"), this);
    cmdexibir->setObjectName("cmdexibir");
    cmdcancelar = new QPushButton(u("&Cancelar"), this);
    cmdcancelar->setObjectName("cmdcancelar");
    connect(cmdatualizar, &QPushButton::clicked, this, &FrmLocalizar_Protocolo::CmdAtualizar_Click);
    connect(cmdexibir, &QPushButton::clicked, this, &FrmLocalizar_Protocolo::cmdexibir_Click);
    connect(cmdcancelar, &QPushButton::clicked, this, &FrmLocalizar_Protocolo::cmdCancelar_Click);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton *b : {cmdatualizar, cmdexibir, cmdcancelar})
        botoes->addWidget(b);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(tabela, 1);
    tudo->addLayout(botoes);
    // A sender line whole.
    resize(search::LarguraLinhas(48) + 60, 360);
    Form_Load();
}

void FrmLocalizar_Protocolo::Form_Load()
{
    for (search::ComboSimples *c : {CmbRemetente, CmbEspecie, CmbPrefixo})
        c->clear();
}

search::ComboSimples *FrmLocalizar_Protocolo::comboAtual() const
{
    search::ComboSimples *const c[] = {CmbRemetente, CmbEspecie, CmbPrefixo};
    // QTabWidget gives -1 when it has no current tab; the bound turns that into 0.
    return c[qBound(0, tabela->currentIndex(), 2)];
}

void FrmLocalizar_Protocolo::CmdAtualizar_Click()
{
    const int aba = qBound(0, tabela->currentIndex(), 2);
    // The index is cast straight to the enum: tab 0 must be Remetente, 1 Especie and 2 Prefixo.
    const CampoBusca campo = CampoBusca(aba);
    search::ComboSimples *c = comboAtual();
    if (c->text().trimmed().isEmpty()) {
        static const char *const vazios[] = {"É necessário indicar o remetente. Verifique...!",
                                             "É necessário indicar a espécie. Verifique...!",
                                             "É necessário indicar o prefixo. Verifique...!"};
        caixa::Beep();
        caixa::MsgBox(u(vazios[aba]), caixa::Critico, u("Controle de Dados"));
        c->setFocus();
        return;
    }
    QVector<LinhaBusca> linhas;
    Protecao p;
    {
        Ampulheta a;
        if (!p([&] { linhas = BuscaProtocolos(*estado().Conexao_Requerimento, campo, TextoBusca(campo, c->text())); }))
            return;
    }
    if (linhas.isEmpty()) {
        // The list shown stays as it was.
        caixa::MsgBox(u("Nenhum registro encontrado com a especificação indicada..!"), caixa::Pergunta,
                      u("Controle de Localizar"));
        c->setFocus();
        return;
    }
    c->clear();
    for (const LinhaBusca &l : linhas) {
        c->addItem(l.texto);
        // The line just added is the last one, so count() - 1 reaches its item.
        QListWidgetItem *i = c->lista()->item(c->count() - 1);
        // Number and year travel on the item, so cmdexibir_Click has no need to parse the line's
        // text.
        i->setData(kNumero, l.numero);
        i->setData(kAno, l.ano);
    }
    c->setFocus();
}

void FrmLocalizar_Protocolo::cmdexibir_Click()
{
    search::ComboSimples *c = comboAtual();
    // The chosen line, or a line typed whole into the box.
    int i = c->currentIndex();
    // Without a selected line the typed text must equal a whole line exactly; the first match
    // wins.
    if (i < 0 && !c->text().trimmed().isEmpty())
        for (int k = 0; k < c->count() && i < 0; ++k)
            if (c->itemText(k) == c->text())
                i = k;
    // Zeros stand for "nothing chosen" and skip the lookup below.
    qint32 numero = 0;
    int ano = 0;
    if (i >= 0) {
        numero = c->lista()->item(i)->data(kNumero).toInt();
        ano = c->lista()->item(i)->data(kAno).toInt();
    }
    bool existe = false;
    if (numero > 0 && ano > 0) {
        Ampulheta a;
        Protecao p;
        // The list may be old, since it survives hiding, so the row is looked up again. A failed
        // read leaves `existe` false and is handled like a missing protocol.
        p([&] { existe = LeProtocolo(*estado().Conexao_Requerimento, numero, ano).has_value(); });
    }
    FrmProtocolo *r = registro_;
    escondeJanela();
    if (!r)
        return;
    // Ve_se_existe takes its number from the box, so the text has to be set first.
    if (existe) {
        r->MskNum_Protocolo->setText(TextoProtocolo(numero, ano));
        r->Ve_se_existe();
    } else {
        r->Limpar_Variaveis();
        r->MskNum_Protocolo->setFocus();
    }
}

void FrmLocalizar_Protocolo::cmdCancelar_Click()
{
    caixa::Beep();
    FrmProtocolo *r = registro_;
    escondeJanela();
    if (r)
        r->CmdLocalizar->setFocus();
}

void FrmLocalizar_Protocolo::escondeJanela()
{
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->hide();
    hide();
}

void FrmLocalizar_Protocolo::keyPressEvent(QKeyEvent *e)
{
    // Escape acts as Cancelar, so the focus goes back to the register's button and the window
    // stays alive.
    if (e->key() == Qt::Key_Escape) {
        cmdCancelar_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace rq::documentos
