/*
 * Edits one connection's fixed consumption: two dates, a quantity, an occurrence and a status. The
 * constructor fills the boxes from the process state when that holds values, and otherwise from
 * the connection's active database row. Boxes are checked when left and again on saving, where the
 * first failing check stops the save. A successful save overwrites the shared record, then calls
 * the caller, then closes, and that order matters because the caller is called with no arguments.
 */
#include "registers/frmcadusuario_fatfixo.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/mascaras.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "registers/janela_suspensa.h"
#include "requests/common/precos.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace rq::registers {

namespace {

const QString kTituloFixo = "Controle de Dados";
// The order is tied to mostraSituacao in the constructor, which maps A, C and F to indexes 0, 1
// and 2. The first letters must stay distinct, because saving keeps just that letter.
const char *const kSituacoes[] = {"ATIVO", "CANCELADO", "FINALIZADO"};

// A masked box returns its slashes even when nothing was typed, so isEmpty() cannot tell. "//" has
// no digit and is blank; "1//" is not blank, but is no valid date either.
bool dataEmBranco(const QLineEdit *m)
{
    for (const QChar ch : m->text())
        if (ch.isDigit())
            return false;
    return true;
}

// Gives an invalid QDate for a blank, partial or impossible date such as 31/02/2024; callers test
// isValid().
QDate dataDe(const QLineEdit *m) { return QDate::fromString(m->text().trimmed(), "dd/MM/yyyy"); }

bool numerico(const QString &t) { return requests::LeValor(t).has_value(); }

// The two-digit code must stay in front: code 7 becomes "07" followed by the description, and
// cmdGravar_Click takes the code back with left(2).
QString itemOcorrencia(qint64 codigo, const QString &descricao) { return zeros(codigo, 2) + "  " + descricao.trimmed(); }

} // namespace

FrmCadUsuario_FatFixo *FrmCadUsuario_FatFixo::Abre(qint32 codLigacao, int dvLigacao, const QString &nomeUsuario,
                                                   QWidget *chamador)
{
    auto *j = new FrmCadUsuario_FatFixo(codLigacao, dvLigacao, nomeUsuario, chamador);
    mostraJanelaSuspensa(j, [j] { j->Form_Deactivate(); });
    return j;
}

FrmCadUsuario_FatFixo::FrmCadUsuario_FatFixo(qint32 codLigacao, int dvLigacao, const QString &nomeUsuario,
                                             QWidget *chamador)
    : vCod_Ligacao(codLigacao), vDvLigacao(dvLigacao), vNomeUsuario(nomeUsuario), chamador_(chamador)
{
    setObjectName("FrmCadUsuario_FatFixo");
    setWindowTitle(u("Cadastro do consumo pré-definido"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *g = new QGridLayout(this);
    pnlNomeUsuario = new QLabel(this);
    pnlNomeUsuario->setObjectName("pnlNomeUsuario");
    pnlNomeUsuario->setFrameShape(QFrame::Panel);
    g->addWidget(pnlNomeUsuario, 0, 0, 1, 4);
    mskDtCadastro = new QLineEdit(this);
    mskDtCadastro->setObjectName("mskDtCadastro");
    mskDtTermino = new QLineEdit(this);
    mskDtTermino->setObjectName("mskDtTermino");
    for (QLineEdit *m : {mskDtCadastro, mskDtTermino})
        m->setInputMask("99/99/9999");
    txtConsumo = new QLineEdit(this);
    txtConsumo->setObjectName("txtConsumo");
    CmbCod_ocorrencia = new QComboBox(this);
    CmbCod_ocorrencia->setObjectName("CmbCod_ocorrencia");
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName("cmbSituacao");
    // Row 0 holds the name panel; the five fields take rows 1 to 5 and leave linha at 6 for the
    // buttons.
    int linha = 1;
    for (auto [rotulo, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Data de cadastro:", mskDtCadastro}, {"Data de término:", mskDtTermino}, {"Consumo:", txtConsumo},
             {"Ocorrência:", CmbCod_ocorrencia}, {"Situação:", cmbSituacao}}) {
        auto *l = new QLabel(u(rotulo), this);
        l->setBuddy(w);
        g->addWidget(l, linha, 0);
        g->addWidget(w, linha++, 1, 1, 3);
    }
    cmdGravar = new QPushButton("Gravar", this);
    cmdGravar->setObjectName("cmdGravar");
    cmdFechar = new QPushButton("Fechar", this);
    cmdFechar->setObjectName("cmdFechar");
    g->addWidget(cmdGravar, linha, 2);
    g->addWidget(cmdFechar, linha, 3);
    connect(cmdGravar, &QPushButton::clicked, this, &FrmCadUsuario_FatFixo::cmdGravar_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &FrmCadUsuario_FatFixo::cmdFechar_Click);
    ConfereAoSair(mskDtCadastro, [this] { mskDtCadastro_LostFocus(); });
    ConfereAoSair(mskDtTermino, [this] { mskDtTermino_LostFocus(); });
    ConfereAoSair(txtConsumo, [this] { txtConsumo_LostFocus(); });

    // Connection 123 with digit 4 is shown as "00123-4", followed by the name in brackets.
    pnlNomeUsuario->setText(zeros(vCod_Ligacao, 5) + "-" + QString::number(vDvLigacao) + " (" + vNomeUsuario + ")");
    for (const char *s : kSituacoes)
        cmbSituacao->addItem(s);
    // Adding the first entry to an empty combo selects it, so the choice is taken back here. A
    // status left unchosen is saved as "A".
    cmbSituacao->setCurrentIndex(-1);
    Protecao p;
    // If a query fails, the window still opens, with whatever was filled in up to that point.
    p([&] {
        for (const db::Row &r : ConexaoContas().query(
                 "SELECT cod_ocorrencia, descricao FROM ocorrencias WHERE situacao = 'A' ORDER BY cod_ocorrencia"))
            CmbCod_ocorrencia->addItem(itemOcorrencia(r.integer("cod_ocorrencia"), r.text("descricao")));
        // Done before the kept values are shown, since mostraOcorrencia sets the index again
        // afterwards.
        CmbCod_ocorrencia->setCurrentIndex(-1);
        const ConsumoFixo &f = estado().vArrayConsumoFixo;
        auto mostraSituacao = [this](const QString &letra) {
            const QString l = letra.trimmed();
            cmbSituacao->setCurrentIndex(l == "A" ? 0 : l == "C" ? 1 : l == "F" ? 2 : -1);
        };
        // Values already held in the process state win over the table, because a save from this
        // window goes there and not to the database.
        if (f.vazio()) {
            const db::Rows r = ConexaoContas().query(
                "SELECT * FROM DadosAdicionaisUsuario15 WHERE Cod_ligacao = ? AND Situacao = 'A'", {vCod_Ligacao});
            // Without an active row only today's date is proposed; the other boxes stay blank for
            // the user.
            if (r.isEmpty()) {
                mskDtCadastro->setText(QDate::currentDate().toString("dd/MM/yyyy"));
                return;
            }
            const db::Row &a = r.front();
            // An invalid QDate turns into an empty text, which leaves the masked box blank.
            mskDtCadastro->setText(ParaDataHora(a.value("dt_cadastro")).date().toString("dd/MM/yyyy"));
            mskDtTermino->setText(ParaDataHora(a.value("dt_termino")).date().toString("dd/MM/yyyy"));
            txtConsumo->setText(a.text("consumo").trimmed());
            mostraSituacao(a.text("situacao"));
            mostraOcorrencia(a.integer("ocorrencia"));
            return;
        }
        mskDtCadastro->setText(f.dtCadastro);
        mskDtTermino->setText(f.dtTermino);
        txtConsumo->setText(f.consumo);
        mostraSituacao(f.situacao);
        // The state keeps the code as text: "07" is looked up as 7, and a text that is no number
        // as 0.
        mostraOcorrencia(f.ocorrencia.trimmed().toLongLong());
    });
}

void FrmCadUsuario_FatFixo::mostraOcorrencia(qint64 codigo)
{
    const db::Rows r =
        ConexaoContas().query("SELECT cod_ocorrencia, descricao FROM ocorrencias WHERE cod_ocorrencia = ?", {codigo});
    // A code missing from the table leaves no occurrence chosen, and saving then asks for one.
    if (r.isEmpty()) {
        CmbCod_ocorrencia->setCurrentIndex(-1);
        return;
    }
    // An occurrence no longer offered is still shown as it was kept.
    const QString item = itemOcorrencia(codigo, r.front().text("descricao"));
    int i = CmbCod_ocorrencia->findText(item);
    // The search needs the very same text, so both the list and this method build it with
    // itemOcorrencia. An entry added here lands at the end, hence count() - 1.
    if (i < 0) {
        CmbCod_ocorrencia->addItem(item);
        i = CmbCod_ocorrencia->count() - 1;
    }
    CmbCod_ocorrencia->setCurrentIndex(i);
}

void FrmCadUsuario_FatFixo::mskDtCadastro_LostFocus()
{
    // A blank date is refused here too, unlike the end date, which may be left empty until saving.
    if (!dataDe(mskDtCadastro).isValid()) {
        caixa::MsgBox(u("Data de cadastro inválida! Verifique."), caixa::Critico, kTituloFixo);
        mskDtCadastro->clear();
    }
}

void FrmCadUsuario_FatFixo::mskDtTermino_LostFocus()
{
    if (!dataEmBranco(mskDtTermino) && !dataDe(mskDtTermino).isValid()) {
        caixa::MsgBox(u("Data de término inválida! Verifique."), caixa::Critico, kTituloFixo);
        mskDtTermino->clear();
    }
}

void FrmCadUsuario_FatFixo::txtConsumo_LostFocus()
{
    // An empty box may be left without a message; saving is what demands a value.
    if (!txtConsumo->text().isEmpty() && !numerico(txtConsumo->text())) {
        caixa::MsgBox(u("Somente valores numéricos para o consumo! Verifique."), caixa::Critico, kTituloFixo);
        txtConsumo->clear();
    }
}

void FrmCadUsuario_FatFixo::cmdGravar_Click()
{
    // Checked before the hand-back is touched: a refused save keeps what the
    // caller already shows.
    auto recusa = [](QWidget *campo, const char *texto) {
        caixa::MsgBox(u(texto), caixa::Critico, kTituloFixo);
        campo->setFocus(Qt::OtherFocusReason);
    };
    // Parsed again from the boxes, as saving cannot rely on the checks made on leaving them. Each
    // refusal below returns from the slot with the focus on the box concerned.
    const QDate cadastro = dataDe(mskDtCadastro), termino = dataDe(mskDtTermino);
    if (!cadastro.isValid())
        return recusa(mskDtCadastro, "Data de cadastro inválida! Verifique.");
    // Tested before validity, because a blank date is invalid as well and would otherwise get the
    // wrong message.
    if (dataEmBranco(mskDtTermino))
        return recusa(mskDtTermino, "Digite a data de término.");
    if (!termino.isValid())
        return recusa(mskDtTermino, "Data de término inválida! Verifique.");
    // Equal dates pass, so a period of a single day can be saved.
    if (cadastro > termino)
        return recusa(mskDtCadastro, "Data de cadastro é maior que a data de término! Verifique.");
    if (txtConsumo->text().trimmed().isEmpty())
        return recusa(txtConsumo, "Digite o consumo a ser faturado.");
    if (!numerico(txtConsumo->text()))
        return recusa(txtConsumo, "Somente valores numéricos para o consumo.");
    if (CmbCod_ocorrencia->currentIndex() < 0)
        return recusa(CmbCod_ocorrencia, "Selecione uma opção de ocorrência.");
    // A reference into the process state: the assignments take effect at once, which is why no
    // check may come after this point.
    ConsumoFixo &f = estado().vArrayConsumoFixo;
    f.codLigacao = zeros(vCod_Ligacao, 5);
    f.dtCadastro = cadastro.toString("dd/MM/yyyy");
    f.dtTermino = termino.toString("dd/MM/yyyy");
    f.consumo = txtConsumo->text();
    // "CANCELADO" is kept as "C", the letter the constructor turns back into an entry.
    f.situacao = cmbSituacao->currentText().trimmed().isEmpty() ? "A" : cmbSituacao->currentText().left(1);
    f.ocorrencia = CmbCod_ocorrencia->currentText().trimmed().isEmpty() ? "00" : CmbCod_ocorrencia->currentText().left(2);
    // The pointer is null once the caller has been destroyed. The call goes by name, so the caller
    // must declare dadosConsumoFixo as a slot or invokable method without arguments.
    if (chamador_)
        QMetaObject::invokeMethod(chamador_, "dadosConsumoFixo");
    cmdFechar_Click();
}

void FrmCadUsuario_FatFixo::cmdFechar_Click()
{
    // As an MDI child the widget sits in a subwindow, and closing that one removes the frame along
    // with the contents.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadUsuario_FatFixo::Form_Deactivate()
{
    if (!fechando_)
        cmdFechar_Click();
}

void FrmCadUsuario_FatFixo::closeEvent(QCloseEvent *e)
{
    // Set before the window goes, since losing the activation would make Form_Deactivate close it
    // again.
    fechando_ = true;
    QWidget::closeEvent(e);
}

} // namespace rq::registers
