/*
 * Edits seals and their types in one small window: a number and a type are saved together as a
 * seal, and the "+" button adds or renames a type. Leaving the type box looks the text up, and
 * mostraTipo then puts the type's code in TxtIdTipoLacre and its snapshot in tipoMostrado_.
 * BtnInserir_Click takes the type from that code box, not from the combo's text, so the buttons
 * are switched off while the text names no stored type. Database calls run inside Protecao, whose
 * false result ends the handler early.
 */
#include "registers/frmcad_lacrehd.h"
#include "registers/focos.h"
#include "registers/lacres.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

using namespace cadastros;

namespace {


db::Connection &contas() { return *estado().Conexao_Contas; }
QString titulo() { return estado().NomeExecutavel; }

} // namespace

FrmCad_LacreHd *FrmCad_LacreHd::aberta() { return qobject_cast<FrmCad_LacreHd *>(janelaAberta("FrmCad_LacreHd")); }

FrmCad_LacreHd *FrmCad_LacreHd::Abre(const QString &hLacreAux)
{
    if (FrmCad_LacreHd *aberta = FrmCad_LacreHd::aberta())
        fechaJanela(aberta);
    // With WA_DeleteOnClose Qt deletes a closed window later, from the event loop, so the old
    // object can still exist here; it is dropped from the registry before the new one is asked
    // for.
    esqueceJanela(aberta());
    QPointer<FrmCad_LacreHd> j =
        janelaMantida<FrmCad_LacreHd>("FrmCad_LacreHd", [&hLacreAux] { return new FrmCad_LacreHd(hLacreAux); });
    mostraJanela(j);
    j->txtLacreHD->setFocus();
    return j;
}

FrmCad_LacreHd::FrmCad_LacreHd(const QString &proposto) : hLacreAux(proposto)
{
    setObjectName("FrmCad_LacreHd");
    setWindowTitle("Cadastro de Lacre");
    setAttribute(Qt::WA_DeleteOnClose);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    auto *pagina = new QWidget;
    SSTab1->addTab(pagina, "Lacre");
    txtLacreHD = new QLineEdit(pagina);
    txtLacreHD->setObjectName("txtLacreHD");
    txtLacreHD->setMaxLength(kLarguraLacre);
    CmbTipodeLacre = new QComboBox(pagina);
    CmbTipodeLacre->setObjectName("CmbTipodeLacre");
    CmbTipodeLacre->setEditable(true);
    // Enter in the box must not add the typed text as an item: the list holds only what encheTipos
    // read from the database.
    CmbTipodeLacre->setInsertPolicy(QComboBox::NoInsert);
    CmbTipodeLacre->lineEdit()->setMaxLength(kLarguraTipoLacre);
    TxtIdTipoLacre = new QLineEdit(pagina);
    TxtIdTipoLacre->setObjectName("TxtIdTipoLacre");
    // Written by mostraTipo alone. A typed code would part from the snapshot in tipoMostrado_, and
    // BtnInserir_Click would save a seal under a type nobody looked up.
    TxtIdTipoLacre->setReadOnly(true);
    TxtIdTipoLacre->setMaximumWidth(70);
    CmdAdicionarTipoLacre = new QPushButton("+", pagina);
    CmdAdicionarTipoLacre->setObjectName("CmdAdicionarTipoLacre");
    BtnInserir = new QPushButton("Inserir", this);
    BtnInserir->setObjectName("BtnInserir");
    BtnExcluir = new QPushButton("Excluir", this);
    BtnExcluir->setObjectName("BtnExcluir");
    BtnSair = new QPushButton("Sair", this);
    BtnSair->setObjectName("BtnSair");

    auto *g = new QGridLayout(pagina);
    g->addWidget(new QLabel("Lacre:", pagina), 0, 0);
    g->addWidget(txtLacreHD, 0, 1, 1, 3);
    g->addWidget(new QLabel("Tipo de Lacre:", pagina), 1, 0);
    g->addWidget(CmbTipodeLacre, 1, 1);
    g->addWidget(CmdAdicionarTipoLacre, 1, 2);
    g->addWidget(new QLabel("Cod:", pagina), 2, 0);
    g->addWidget(TxtIdTipoLacre, 2, 1, Qt::AlignLeft);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton *b : {BtnInserir, BtnExcluir, BtnSair})
        botoes->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addWidget(SSTab1, 1);
    l->addLayout(botoes);
    resize(460, 220);

    ConfereAoSair(txtLacreHD, [this] { txtLacreHD_LostFocus(); });
    // The empty first callback means that arriving in the box does nothing; moving between the
    // combo and its inner line edit does not count as leaving.
    Focos::observa(CmbTipodeLacre, {}, [this] { CmbTipodeLacre_LostFocus(); });
    connect(CmdAdicionarTipoLacre, &QPushButton::clicked, this, &FrmCad_LacreHd::CmdAdicionarTipoLacre_Click);
    connect(BtnInserir, &QPushButton::clicked, this, &FrmCad_LacreHd::BtnInserir_Click);
    connect(BtnExcluir, &QPushButton::clicked, this, &FrmCad_LacreHd::BtnExcluir_Click);
    connect(BtnSair, &QPushButton::clicked, this, &FrmCad_LacreHd::BtnSair_Click);
    enterNosBotoes(this);
    Form_Load();
}

void FrmCad_LacreHd::Form_Load()
{
    if (!hLacreAux.trimmed().isEmpty())
        txtLacreHD->setText(hLacreAux.trimmed().toUpper());
    mostraTipo(std::nullopt);
    encheTipos();
}

// Sets the code box and the snapshot together, so that both speak of the same type. Without a type
// the code is "0" and the snapshot is forgotten; with one, the snapshot is keyed by id_tipo and
// remembers the description as it was read.
void FrmCad_LacreHd::mostraTipo(const std::optional<db::Row> &tipo)
{
    if (!tipo) {
        TxtIdTipoLacre->setText("0");
        tipoMostrado_.esquece();
        return;
    }
    const qint64 id = tipo->integer("id_tipo");
    TxtIdTipoLacre->setText(QString::number(id));
    tipoMostrado_ = db::Retrato("cad_tipolacre", "id_tipo = ?", {id});
    tipoMostrado_.lembra(*tipo, {"descricao"});
    tipoMostrado_.rotulo("descricao", "Tipo de Lacre");
}

void FrmCad_LacreHd::encheTipos()
{
    QStringList tipos;
    Protecao p;
    p([&] { tipos = TiposLacre(contas()); });
    CmbTipodeLacre->clear();
    CmbTipodeLacre->addItems(tipos);
    // Qt selects the first item when an empty combo is filled, so the selection and the text are
    // cleared; otherwise the first type would look chosen while the code box says something else.
    // A failed read leaves the list empty.
    CmbTipodeLacre->setCurrentIndex(-1);
    CmbTipodeLacre->setEditText({});
}

void FrmCad_LacreHd::habilita(bool sim)
{
    BtnInserir->setEnabled(sim);
    BtnExcluir->setEnabled(sim);
}

void FrmCad_LacreHd::txtLacreHD_LostFocus()
{
    const QString n = txtLacreHD->text().trimmed().toUpper();
    if (n.isEmpty())
        return;
    txtLacreHD->setText(n);
    std::optional<Lacre> l;
    Protecao p;
    // Both a failed read and a number not yet stored end here without a question.
    if (!p([&] { l = LacrePorNumero(contas(), n); }) || !l)
        return;
    const int r = caixa::MsgBox(u("Atenção...! Numero de Lacre ja se encontra cadastrado. com o tipo de Lacre ( ") +
                                    l->descricaoTipo + " )\r\nDeseja Alterar?",
                                caixa::SimNao, "Controle de Dados");
    // Yes writes nothing yet: the number stays in the box and BtnInserir_Click does the saving. No
    // empties the box and brings the clerk back to it.
    if (r == caixa::No) {
        txtLacreHD->clear();
        txtLacreHD->setFocus();
    }
}

void FrmCad_LacreHd::CmbTipodeLacre_LostFocus()
{
    const QString t = CmbTipodeLacre->currentText();
    if (t.trimmed().isEmpty())
        return;
    std::optional<db::Row> tipo;
    Protecao p;
    if (!p([&] { tipo = TipoLacre(contas(), t); }))
        return;
    // Text that matches no type leaves the earlier code and snapshot alone, because
    // CmdAdicionarTipoLacre_Click hands that snapshot over with the new text. With type 3 shown
    // and its text changed, the code box still says 3 and both seal buttons go off until a stored
    // type is named.
    if (tipo)
        mostraTipo(tipo);
    habilita(tipo.has_value());
}

void FrmCad_LacreHd::CmdAdicionarTipoLacre_Click()
{
    const QString t = CmbTipodeLacre->currentText();
    if (t.trimmed().isEmpty())
        return;
    TipoGravado r = TipoGravado::JaExiste;
    Protecao p;
    // A refused rename shows the type as stored now, still chosen; one
    // removed meanwhile leaves none chosen.
    const auto recarrega = [&] {
        // Taken from the code box before mostraTipo overwrites it. The search goes by code here,
        // since the text in the combo is the new wording that was refused.
        const qint64 id = TxtIdTipoLacre->text().trimmed().toLongLong();
        std::optional<db::Row> agora;
        Protecao p2;
        p2([&] { agora = TipoLacre(contas(), id); });
        encheTipos();
        mostraTipo(agora);
        if (agora)
            CmbTipodeLacre->setEditText(agora->text("descricao").toUpper());
        habilita(agora.has_value());
    };
    if (!ProtegeCarga(p, [&] { r = GravaTipoLacre(contas(), tipoMostrado_, t); }, recarrega, titulo()))
        return;
    if (r == TipoGravado::JaExiste) {
        habilita(false);
        return;
    }
    // After a save, or when nothing had changed, the list is read again and no type stays chosen:
    // the code returns to 0 and the text is empty. Only the unchanged case passes without a
    // message.
    encheTipos();
    mostraTipo(std::nullopt);
    habilita(true);
    if (r != TipoGravado::SemAlteracao)
        caixa::MsgBox(r == TipoGravado::Adicionado ? u(" Tipo de Lacre adicionado com sucesso!")
                                                   : u(" Descrição alterado com sucesso!"),
                      0, titulo());
}

void FrmCad_LacreHd::BtnInserir_Click()
{
    const QString n = txtLacreHD->text().trimmed();
    if (n.isEmpty()) {
        caixa::MsgBox(u("Atenção! preencha o campo Lacre."), caixa::Informacao, titulo());
        txtLacreHD->setFocus();
        return;
    }
    // One button both adds a seal and changes a stored one; GravaLacre reports which it was. A
    // code box that holds no number is passed as 0.
    LacreGravado r = LacreGravado::TipoInexistente;
    Protecao p;
    if (!p([&] { r = GravaLacre(contas(), n, TxtIdTipoLacre->text().trimmed().toLongLong()); }))
        return;
    switch (r) {
    case LacreGravado::TipoInexistente:
        caixa::MsgBox(u("Atenção! Escolha um tipo de lacre cadastrado."), caixa::Informacao, titulo());
        CmbTipodeLacre->setFocus();
        break;
    case LacreGravado::Adicionado:
        caixa::MsgBox(u("Lacre adicionado com sucesso!"), caixa::Informacao, titulo());
        break;
    case LacreGravado::Alterado:
        caixa::MsgBox(u("Lacre alterado com sucesso!"), caixa::Informacao, titulo());
        break;
    }
}

void FrmCad_LacreHd::BtnExcluir_Click()
{
    const QString n = txtLacreHD->text().trimmed();
    if (n.isEmpty())
        return;
    if (caixa::MsgBox(u("Atenção...! Deseja realmente excluir o lacre ") + n + "\r\n?", caixa::SimNao,
                      "Controle de Dados") != caixa::Yes) {
        txtLacreHD->clear();
        txtLacreHD->setFocus();
        return;
    }
    // Stays false when there was no such seal, which is told apart from a failure: a failure
    // returns before the message and keeps the number in the box for another try.
    bool havia = false;
    Protecao p;
    if (!p([&] { havia = ExcluiLacre(contas(), n); }))
        return;
    caixa::MsgBox(havia ? "Lacre " + n + " removido com sucesso! " : "Lacre " + n + u(" não está cadastrado."),
                  caixa::Informacao, titulo());
    txtLacreHD->clear();
}

void FrmCad_LacreHd::BtnSair_Click() { fechaJanela(this); }

} // namespace rq
