/*
 * Maintains the department table through one editable combo: its text is the description to insert
 * or delete, and a report prints the whole table. Database work runs inside a Protecao, and insert
 * and delete stop when it returns false. The insert can also be refused with a RecusaRemessa,
 * which is caught inside the guarded call and shown with its own text. After a successful change
 * the combo is refilled and so are the lists of the guide window, if one is open.
 */
#include "documents/routing/frmtramitacao_caddepartamento.h"
#include "documents/routing/frmtramitacao_guiaderemessa.h"
#include "documents/routing/remessa.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/limites.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rq::documentos {

namespace {

const QString kCadastroDep = QString::fromUtf8("Controle de Cadastro");
const QString kDadosDep = QString::fromUtf8("Controle de Dados");

} // namespace

frmTramitacao_CadDepartamento::frmTramitacao_CadDepartamento()
{
    setObjectName("frmTramitacao_CadDepartamento");
    setWindowTitle(u("Cadastro departamento"));
    // Qt deletes the window when it closes, so it has to be created with new and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    Cmbdescricao = new QComboBox(this);
    Cmbdescricao->setObjectName("Cmbdescricao");
    Cmbdescricao->setEditable(true);
    // The typed text is a description to save, not yet a department; without NoInsert, pressing
    // Enter would add it to the list with no row in the table.
    Cmbdescricao->setInsertPolicy(QComboBox::NoInsert);
    limitaPelaColuna(Cmbdescricao, schema::Banco::Requerim, "Tramitacao_Departamento", "Descricao");
    cmdinserir = new QPushButton(u("I&nserir"), this);
    cmdinserir->setObjectName("cmdinserir");
    cmdexcluir = new QPushButton(u("&Excluir"), this);
    cmdexcluir->setObjectName("cmdexcluir");
    cmdImprimir = new QPushButton(u("Imprimir"), this);
    cmdImprimir->setObjectName("cmdImprimir");
    cmdfinalizar = new QPushButton(u("Sai&r"), this);
    cmdfinalizar->setObjectName("cmdfinalizar");
    auto *l = new QGridLayout(this);
    l->addWidget(new QLabel(u("Descrição:"), this), 0, 0);
    l->addWidget(Cmbdescricao, 0, 1, 1, 4);
    l->addWidget(cmdinserir, 1, 1);
    l->addWidget(cmdexcluir, 1, 2);
    l->addWidget(cmdImprimir, 1, 3);
    l->addWidget(cmdfinalizar, 1, 4);
    l->setColumnStretch(1, 1);
    connect(cmdinserir, &QPushButton::clicked, this, &frmTramitacao_CadDepartamento::cmdinserir_Click);
    connect(cmdexcluir, &QPushButton::clicked, this, &frmTramitacao_CadDepartamento::cmdExcluir_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &frmTramitacao_CadDepartamento::CmdImprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &QWidget::close);
    resize(460, 110);
    Enche_combo_listas_departamento();
}

// Refills the combo without losing what is being typed. The text is read before clear(), which
// empties the edit field too. If the read fails, d stays empty: the list ends up empty but the
// text remains.
void frmTramitacao_CadDepartamento::Enche_combo_listas_departamento()
{
    QVector<Departamento> d;
    Protecao p;
    p([&] { d = Departamentos(*estado().Conexao_Requerimento); });
    const QString texto = Cmbdescricao->currentText();
    Cmbdescricao->clear();
    for (const Departamento &x : d)
        Cmbdescricao->addItem(x.descricao);
    // Adding to an empty combo makes the first item current and puts it in the edit field, so the
    // choice is dropped before the saved text goes back.
    Cmbdescricao->setCurrentIndex(-1);
    Cmbdescricao->setEditText(texto);
}

// The guide window's reload also leaves its origin, destination and status without a choice.
void frmTramitacao_CadDepartamento::atualizaListas()
{
    Enche_combo_listas_departamento();
    if (auto *g = frmTramitacao_GuiadeRemessa::aberta())
        g->Enche_combo_listas();
}

void frmTramitacao_CadDepartamento::cmdinserir_Click()
{
    const QString t = Cmbdescricao->currentText().trimmed();
    if (t.isEmpty()) {
        caixa::MsgBox(u("É necessário informar a descrição do departamento!"), caixa::Informacao, kCadastroDep);
        atualizaListas();
        return;
    }
    // Keeps two outcomes apart: a filled recusa is a refusal with a text for the user, while feito
    // false means the guarded call itself failed.
    std::optional<RecusaRemessa> recusa;
    Protecao p;
    const bool feito = p([&] {
        try {
            InsereDepartamento(*estado().Conexao_Requerimento, t);
        } catch (const RecusaRemessa &r) {
            recusa = r;
        }
    });
    if (!feito) {
        Cmbdescricao->setFocus();
        return;
    }
    // The typed text stays after a refusal, because the refill restores it, and can be corrected
    // and sent again.
    if (recusa) {
        caixa::MsgBox(recusa->texto, caixa::Informacao, kCadastroDep);
        Enche_combo_listas_departamento();
        return;
    }
    // Must come before the refill, which would otherwise put the inserted description back in the
    // field.
    Cmbdescricao->setEditText(QString());
    atualizaListas();
}

// Deletes by description, not by list position, so typed text works as well as a chosen row. The
// confirmation comes first, so an empty field is only reported after a Yes.
void frmTramitacao_CadDepartamento::cmdExcluir_Click()
{
    if (caixa::MsgBox(u("Atenção!") + "\n" + u("Deseja realmente excluir ?"), caixa::SimNao | caixa::Informacao,
                      kDadosDep) != caixa::Yes) {
        atualizaListas();
        return;
    }
    const QString t = Cmbdescricao->currentText().trimmed();
    if (t.isEmpty()) {
        caixa::MsgBox(u("É necessário selecionar o departamento ...!"), caixa::Informacao, kCadastroDep);
        atualizaListas();
        return;
    }
    int apagados = 0;
    Protecao p;
    if (!p([&] { apagados = ExcluiDepartamento(*estado().Conexao_Requerimento, t); })) {
        Cmbdescricao->setFocus();
        return;
    }
    // A count of zero means no row had this description; the text is then kept so it can be
    // corrected.
    if (apagados == 0)
        caixa::MsgBox(u("Departamento não cadastrado!"), caixa::Informacao, kCadastroDep);
    else
        Cmbdescricao->setEditText(QString());
    atualizaListas();
}

// Counts the departments first, so an empty table ends in a message and the destination is not
// asked for.
void frmTramitacao_CadDepartamento::CmdImprimir_Click()
{
    int total = 0;
    Protecao p;
    if (!p([&] { total = int(Departamentos(*estado().Conexao_Requerimento).size()); }))
        return;
    if (total == 0) {
        caixa::MsgBox(u("Nenhum registro para impressão...!"), caixa::Informacao, kDadosDep);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination means no print; the report object has not been touched yet.
    if (destino < 0)
        return;
    const Estado &e = estado();
    Protecao q;
    q([&] {
        // RptPrint is a member used again by each print, so it is reset before the new settings go
        // in.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/Tramitacao_Departamento.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "Tramitacao_Departamento"));
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

} // namespace rq::documentos
