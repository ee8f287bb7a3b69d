/*
 * Adds what is particular to vehicles to the general window JanelaCadastro: the table definition,
 * the extra boxes, their checks, the values to write and the audit text. mostraLinha and atributos
 * are counterparts, one turning a row into box contents and the other turning the boxes back into
 * column values, so a new column needs both. The flag alterando_ is raised by podeAlterar, read by
 * textoAuditoria and dropped by aposGravar. Printing replaces the slot connected to the base
 * window's button.
 */
#include "registers/frmcadveiculo.h"
#include "registers/cadastros.h"

#include "common/caixa.h"
#include "common/utf8.h"
#include "common/erros.h"
#include "common/mascaras.h"
#include "common/relatorio.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "search/linhas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rq::registers {

namespace {

const QString kCadastro = "Controle de Cadastro";

// Looks at digits only, since a masked box still returns its separators: an untouched date reads
// "//" and counts as empty.
bool vazio(const QString &t) { return Somente_Numeros(t).isEmpty(); }
// A blank box becomes an invalid QVariant, so it stays distinct from a typed zero; "0015000"
// becomes 15000.
QVariant numero(const QString &t) { return vazio(t) ? QVariant() : QVariant(t.trimmed().toLongLong()); }
QDate dataDe(const QString &t) { return QDate::fromString(t.trimmed(), "dd/MM/yyyy"); }

QLineEdit *mascara(QWidget *pai, const char *nome, const char *mascara)
{
    auto *m = new QLineEdit(pai);
    m->setObjectName(nome);
    m->setInputMask(mascara);
    return m;
}

} // namespace

const Definicao &frmcadVeiculo::definicaoVeiculo()
{
    // Built once, on the first call, and then shared; the reference stays valid for the rest of
    // the program, so windows may hold on to it.
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "veiculo";
        d.requerim = true;
        d.colCodigo = "cod_veiculo";
        d.colNome = "placa";
        d.largura = 15;
        d.chaveUnica = true;
        d.digitos = 2;
        for (const char *c : {"placa", "modelo", "fabricante", "anofabricacao", "anomodelo", "dataaquisicao",
                              "kmaquisicao", "situacao"})
            d.auditados.push_back({c, c});
        d.referencias = {{"OS", "cod_veiculo",
                          u("Impossível excluir. Existem registros na OS que utilizaram este veículo...!"), true}};
        // The same number is passed to auditaListagem in Cmdimprimir_Veiculos, so a change here
        // has to be repeated there.
        d.opInsere = d.opAltera = d.opExclui = d.opImprime = 413;
        return d;
    }();
    return d;
}

frmcadVeiculo::frmcadVeiculo()
    : JanelaCadastro("frmcadVeiculo", u(" Cadastro dos veículos"), definicaoVeiculo(),
                     {u("Placa não informada...!"), u("Veículo já cadastrado."), caixa::Exclamacao,
                      u("Selecione o veículo desejado e clique em 'Excluir'."), caixa::Exclamacao,
                      u("Veículo não cadastrado...!")},
                     "cmbPlaca", "txtPlaca", "Placa:")
{
    // Called from this body because virtual calls made in the base constructor do not reach this
    // class. The box pointers are also set to nullptr after the base constructor ends, which would
    // wipe out boxes created earlier.
    Form_Load();
    txtPlaca->setMaxLength(15);
    // The listing reads the request program's folder and says when there
    // is nothing to list, before leaving the row shown.
    disconnect(Cmdimprimir, &QPushButton::clicked, this, nullptr);
    // Has to follow the disconnect, which drops all of this object's slots on that signal and
    // would take this one too.
    connect(Cmdimprimir, &QPushButton::clicked, this, &frmcadVeiculo::Cmdimprimir_Veiculos);
}

void frmcadVeiculo::montaAtributos(QGridLayout *g, int linha)
{
    TxtModelo = new QLineEdit(this);
    TxtModelo->setObjectName("TxtModelo");
    TxtModelo->setMaxLength(40);
    txtfabricante = new QLineEdit(this);
    txtfabricante->setObjectName("txtfabricante");
    txtfabricante->setMaxLength(40);
    MskAnoFabricacao = mascara(this, "MskAnoFabricacao", "9999");
    MskAnoModelo = mascara(this, "MskAnoModelo", "9999");
    MskDataAquisicao = mascara(this, "MskDataAquisicao", "99/99/9999");
    MskKmAquisicao = mascara(this, "MskKmAquisicao", "9999999");
    CmbSituacao = new QComboBox(this);
    CmbSituacao->setObjectName("CmbSituacao");
    CmbSituacao->addItems({"ATIVO", "CANCELADO"});
    // No status is preselected, so an insert makes the user choose one.
    CmbSituacao->setCurrentIndex(-1);
    ConfereAoSair(MskDataAquisicao, [this] { MskDataAquisicao_LostFocus(); });
    // Pads with zeros on leaving the box: 15000 km becomes "0015000". A year gets no century, so
    // "98" becomes "0098". Blank boxes are skipped, or they would turn into zeros.
    for (QLineEdit *m : {MskAnoFabricacao, MskAnoModelo, MskKmAquisicao})
        ConfereAoSair(m, [this, m] {
            if (!vazio(m->text()))
                m->setText(search::Zeros(m->text().trimmed().toLongLong(), m == MskKmAquisicao ? 7 : 4));
        });
    const struct {
        const char *rotulo;
        QWidget *w;
    } caixas[] = {{"Modelo", TxtModelo},
                  {"Fabricante:", txtfabricante},
                  {"Ano fabricação:", MskAnoFabricacao},
                  {"Ano modelo:", MskAnoModelo},
                  {"Data aquisição:", MskDataAquisicao},
                  {"Km:", MskKmAquisicao},
                  {"Situação:", CmbSituacao}};
    // The rows continue downwards from the linha received, one for each box.
    for (const auto &c : caixas) {
        g->addWidget(new QLabel(u(c.rotulo), this), linha, 0);
        g->addWidget(c.w, linha++, 1);
    }
}

void frmcadVeiculo::limpaAtributos(bool)
{
    for (QLineEdit *t : {TxtModelo, txtfabricante, MskAnoFabricacao, MskAnoModelo, MskDataAquisicao, MskKmAquisicao})
        t->clear();
    CmbSituacao->setCurrentIndex(-1);
}

void frmcadVeiculo::mostraLinha(const db::Row &r)
{
    // A null column gives an empty box instead of "0000", so an unknown value does not look like a
    // zero.
    auto zeros = [&r](const char *coluna, int digitos) {
        return r.isNull(coluna) ? QString() : search::Zeros(r.integer(coluna), digitos);
    };
    TxtModelo->setText(r.text("modelo"));
    txtfabricante->setText(r.text("fabricante"));
    MskAnoFabricacao->setText(zeros("anofabricacao", 4));
    MskAnoModelo->setText(zeros("anomodelo", 4));
    MskDataAquisicao->setText(r.isNull("dataaquisicao") ? QString() : r.dateTime("dataaquisicao").toString("dd/MM/yyyy"));
    MskKmAquisicao->setText(zeros("kmaquisicao", 7));
    // The indexes follow the order in montaAtributos, 0 for ATIVO and 1 for CANCELADO; a letter
    // other than A is shown as CANCELADO.
    CmbSituacao->setCurrentIndex(r.text("situacao") == "A" ? 0 : 1);
}

// The result matters to confereEscolhas, which stops the save on false. A blank date returns true,
// as whether one is required is decided there.
bool frmcadVeiculo::MskDataAquisicao_LostFocus()
{
    const QString t = MskDataAquisicao->text();
    if (vazio(t))
        return true;
    const QDate d = dataDe(t);
    QString erro;
    // Accepts 31/12/1899 up to today, both included. Validity comes first, because comparing an
    // invalid date says nothing useful.
    if (!d.isValid())
        erro = u("Data inválida...!");
    else if (d > QDate::currentDate())
        erro = u("Data MAIOR que a atual...!");
    else if (d < QDate(1899, 12, 31))
        erro = u("Data inválida!");
    if (erro.isEmpty())
        return true;
    caixa::MsgBox(erro, caixa::Critico, "Controle de Dados");
    MskDataAquisicao->clear();
    MskDataAquisicao->setFocus();
    return false;
}

bool frmcadVeiculo::confereEscolhas(bool inserindo)
{
    // A bad date typed and saved at once is refused as on leaving its box.
    if (!MskDataAquisicao_LostFocus())
        return false;
    // A change checks the date alone; the other boxes may be blank, and blank numbers are then
    // written as null.
    if (!inserindo)
        return true;
    if (TxtModelo->text().trimmed().isEmpty() || txtfabricante->text().trimmed().isEmpty() ||
        vazio(MskAnoFabricacao->text()) || vazio(MskAnoModelo->text()) || vazio(MskDataAquisicao->text()) ||
        vazio(MskKmAquisicao->text()) || CmbSituacao->currentIndex() < 0) {
        caixa::MsgBox(u("Existem campos não informados. Verifique...!"), caixa::Informacao, kCadastro);
        TxtModelo->setFocus();
        return false;
    }
    // Equal years pass, and so does a later model year: made in 2023 as model 2024 is accepted,
    // made in 2024 as model 2023 is refused.
    if (MskAnoModelo->text().trimmed().toInt() < MskAnoFabricacao->text().trimmed().toInt()) {
        caixa::MsgBox(u("Ano de fabricação > que ano de modelo. Verifique...!"), caixa::Informacao, kCadastro);
        MskAnoFabricacao->setFocus();
        return false;
    }
    return true;
}

Valores frmcadVeiculo::atributos() const
{
    // A new vehicle keeps the manufacturer as typed; a change trims it.
    const QString fabricante = temLinha() ? txtfabricante->text().trimmed() : txtfabricante->text();
    // A blank date is invalid here and is written as null; a valid one is stored as the start of
    // that day.
    const QDate d = dataDe(MskDataAquisicao->text());
    return {{"modelo", TxtModelo->text().trimmed().toUpper()},
            {"fabricante", fabricante.toUpper()},
            {"anofabricacao", numero(MskAnoFabricacao->text())},
            {"anomodelo", numero(MskAnoModelo->text())},
            {"dataaquisicao", d.isValid() ? QVariant(d.startOfDay()) : QVariant()},
            {"kmaquisicao", numero(MskKmAquisicao->text())},
            {"situacao", CmbSituacao->currentIndex() < 0 ? QVariant() : QVariant(CmbSituacao->currentText().left(1))}};
}

bool frmcadVeiculo::podeAlterar(qint64)
{
    // The answer is always yes; the call serves to note that a change is under way.
    alterando_ = true;
    return true;
}

// Without this reset, a deletion after a change would be audited with the text of a change.
void frmcadVeiculo::aposGravar() { alterando_ = false; }

QString frmcadVeiculo::textoAuditoria(qint64 codigo) const
{
    // Must be tested first: a change also has a row on display, so temLinha() alone would report
    // it as a deletion.
    if (alterando_)
        return lblcod->text();
    if (temLinha())
        return u("EXCLUSÃO CADASTRO: ") + lblcod->text();
    // A new vehicle takes its code from the argument, padded to four digits: 12 becomes "0012".
    return u("INCLUSÃO CADASTRO: ") + search::Zeros(codigo, 4);
}

void frmcadVeiculo::Cmdimprimir_Veiculos()
{
    // One row is enough to know that the table is not empty. If the query itself fails, the method
    // ends without claiming that nothing was found.
    bool vazia = true;
    Protecao p;
    if (!p([&] { vazia = !conexao(def_).scalar("SELECT 1 FROM veiculo LIMIT 1").isValid(); }))
        return;
    if (vazia) {
        caixa::MsgBox(u("Nenhum registro encontrado!"), caixa::Informacao, "Controle de dados");
        return;
    }
    Consulta();
    const int destino = Pergunta_DestinoImpressao();
    focaNome();
    // A negative destination means that none was chosen, so nothing is printed or audited.
    if (destino < 0)
        return;
    RptPrint.Reset();
    RptPrint.setDestination(destino);
    // The listing is audited only when the whole block ran without an error.
    if (p([&] {
            cadastros::preparaListagem(RptPrint, "Cadveiculo.rpt", {"VEICULO"});
            RptPrint.PrintReport();
        }))
        cadastros::auditaListagem(413, u("LISTAGEM DO CADASTRO DE VEÍCULOS "), objectName());
}

} // namespace rq::registers
