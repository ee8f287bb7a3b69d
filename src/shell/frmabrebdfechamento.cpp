/*
 * Lets the operator switch the program to another pair of databases, a month's closing copy or the
 * current one. EncheList fills the list from the server's names through BancosOferecidos;
 * CmdAbrir_Click takes the selected request database, derives its accounts partner with
 * BancoContasDe and has the main window open both. The other windows must close before the switch,
 * and a failed switch closes the main window.
 */
#include "shell/frmabrebdfechamento.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "shell/mdirequerimento.h"
#include "shell/servidor.h"
#include "common/utf8.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace rq {

namespace {


bool digitos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

// Copies sort by year, then month.
QString chaveOrdem(const QString &n)
{
    // Names hold the month before the year, so the two are swapped: "REQ122023" becomes
    // "REQ202312" and sorts before "REQ012024", which becomes "REQ202401". "REQUERIM" becomes
    // "REQRIMUE" and falls after the dated copies, as letters follow digits.
    if (n.startsWith("CC"))
        return "CC" + n.mid(4, 4) + n.mid(2, 2);
    if (n.startsWith("REQ"))
        return "REQ" + n.mid(5, 4) + n.mid(3, 2);
    return n;
}

} // namespace

FrmAbreBdFechamento *FrmAbreBdFechamento::instancia(MdiRequerimento *mdi)
{
    return janelaMantida<FrmAbreBdFechamento>("FrmAbreBdFechamento", [&] { return new FrmAbreBdFechamento(mdi); });
}

// `mdi` is kept as a plain pointer and used without a check when opening, so it must be valid and
// outlive this window.
FrmAbreBdFechamento::FrmAbreBdFechamento(MdiRequerimento *mdi) : mdi_(mdi)
{
    setObjectName("FrmAbreBdFechamento");
    // Closing destroys the window, so its members must not be relied on once fecha() has run.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Abrir banco de dados de fechamento");
    Label1 = new QLabel("Selecione o banco de dados:", this);
    LstBancos = new QListWidget(this);
    LstBancos->setObjectName("LstBancos");
    CmdAbrir = new QPushButton("&Abrir", this);
    CmdAbrir->setObjectName("CmdAbrir");
    CmdFinalizar = new QPushButton("&Finalizar", this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(LstBancos);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(CmdAbrir);
    h->addWidget(CmdFinalizar);
    v->addLayout(h);
    connect(CmdAbrir, &QPushButton::clicked, this, [this] { CmdAbrir_Click(); });
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmAbreBdFechamento::fecha);
    connect(LstBancos, &QListWidget::itemDoubleClicked, this, [this] { LstBancos_DblClick(); });
}

FrmAbreBdFechamento::~FrmAbreBdFechamento() = default;

QStringList FrmAbreBdFechamento::BancosOferecidos(const QStringList &nomes, const QString &emUso, bool desenvolvimento)
{
    QStringList ordem;
    for (const QString &n : nomes)
        ordem << n.trimmed().toUpper();
    // Sorting follows trimming and upper-casing, because chaveOrdem recognises its prefixes in
    // capitals only.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const QString &a, const QString &b) { return chaveOrdem(a) < chaveOrdem(b); });
    const QString uso = emUso.trimmed().toUpper();
    QStringList out;
    for (const QString &n : ordem) {
        // A closing copy is exactly "REQ", two digits of month and four of year, as in
        // "REQ012024". The month's range is not checked.
        const bool copia = n.size() == 9 && n.startsWith("REQ") && digitos(n.mid(3, 2)) && digitos(n.right(4));
        if (copia || n == "REQUERIM") {
            if (n != uso)
                out << n;
        } else if (desenvolvimento && n.contains("REQUERIM")) {
            out << n;
        }
    }
    return out;
}

QString FrmAbreBdFechamento::BancoContasDe(const QString &requerim)
{
    // "REQ012024" ends in "012024" and gives "CC012024". "REQUERIM" ends in "QUERIM", which is not
    // numeric, and gives "CONTAS".
    const QString mes = requerim.right(6).trimmed();
    return requerim.size() >= 6 && digitos(mes) ? "CC" + mes : QString("CONTAS");
}

void FrmAbreBdFechamento::EncheList()
{
    // Cleared outside the guarded block so that old names are gone even if the listing fails; the
    // clear inside lets the block run again without doubling entries.
    LstBancos->clear();
    Protecao p;
    p([&] {
        LstBancos->clear();
        const Estado &e = estado();
        // With no request connection the name is empty, and so no database is left out as the one
        // in use.
        const QString emUso = e.Conexao_Requerimento ? e.Conexao_Requerimento->ownDb() : QString();
        LstBancos->addItems(BancosOferecidos(ListaBancosServidor(e.parametrosBanco), emUso, e.ConfigMDITrabalho));
    });
}

bool FrmAbreBdFechamento::CmdAbrir_Click()
{
    QListWidgetItem *item = LstBancos->currentItem();
    // A list can have a current item that is not selected, so both are checked.
    if (!item || !item->isSelected()) {
        caixa::MsgBox(u("Não foi selecionado nenhum banco de dados. Verifique...!"), caixa::Critico, "Controle de Dados");
        LstBancos->setFocus();
        return false;
    }
    const QString requerim = item->text().trimmed();
    const QString contas = BancoContasDe(requerim);
    // The other windows first: one in the middle of a run, or one that will
    // not unload, keeps the pair in use and this window open.
    if (!mdi_->fechaJanelas(true))
        return false;
    // Recorded before the switch, while the pair being left is still open, and only once the other
    // windows have agreed to close.
    Grava_Auditoria("0", "325", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), requerim,
                    "0", "N", operadorAuditoria(), estado().NomeExecutavel, "FrmAbreBdFechamento");
    if (!mdi_->AbreBancodeDados({}, {}, requerim, vAcessoCompleto, contas)) {
        caixa::Beep();
        // Neither pair is open now: the program ends.
        mdi_->close();
        return false;
    }
    fecha();
    return true;
}

void FrmAbreBdFechamento::LstBancos_DblClick()
{
    QListWidgetItem *item = LstBancos->currentItem();
    if (!item)
        return;
    caixa::Beep();
    caixa::Beep();
    // A double click is easily made by accident, so it asks first; on Yes it follows the same path
    // as the button.
    if (caixa::MsgBox("Deseja realmente abrir o banco de dados " + item->text() + "?", caixa::SimNao,
                      "Controle de Dados") == caixa::Yes)
        CmdAbrir_Click();
}

void FrmAbreBdFechamento::fecha()
{
    // Forgotten before closing, so that a later instancia() does not hand out a window about to be
    // destroyed.
    esqueceJanela(this);
    // Inside the main window the surrounding subwindow is what must close; closing this widget
    // alone would not address its frame.
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

} // namespace rq
