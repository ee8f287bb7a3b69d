/*
 * Adds the state and an optional accounting prefix to the shared register window JanelaCadastro
 * for municipalities. The definition gives that window its table, columns and references, while
 * the overrides supply the extra boxes, their checks and their values. The state is a column of
 * the municipality's own row, but the prefix lives in municipio_contabil and is written by
 * functions handed over as Extras. Everything about the prefix depends on one setting, read
 * through personalizado().
 */
#include "registers/frmcadmunicipio.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/validacao.h"
#include "common/estado/estado.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace rq::registers {

namespace {
const QString kTituloMunicipio = QString::fromUtf8("Controle de Cadastro");
// Gates the panel, the reading of the prefix, its check and the three extra writes alike, so
// municipio_contabil is not touched while the setting is off.
bool personalizado() { return estado().ParamControle257; }
} // namespace

// Built on the first call and shared from then on, so the reference stays valid for the whole run.
const Definicao &frmcadmunicipio::definicaoMunicipio()
{
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "municipio";
        d.colCodigo = "cod_municipio";
        d.colNome = "nome_municipio";
        d.largura = 20;
        d.chaveUnica = true;
        d.auditados = {{"nome_municipio", "nome_municipio"}, {"uf", "uf"}};
        // Places in localidade that carry the municipality's code stand against its deletion; the
        // text is the message for that case.
        d.referencias = {{"localidade", "cod_municipio",
                          QString::fromUtf8("Impossível excluir. Existem localidades que fazem parte deste municipio...!")}};
        d.opInsere = 76;
        d.opAltera = 77;
        d.opExclui = 78;
        d.opImprime = 79;
        return d;
    }();
    return d;
}

frmcadmunicipio::frmcadmunicipio()
    : JanelaCadastro("frmcadmunicipio", QString::fromUtf8(" Cadastro dos municípios"), definicaoMunicipio(),
                     {QString::fromUtf8("Nome do município inválido...!"), QString::fromUtf8("Municipio já cadastrado."),
                      caixa::Exclamacao, QString::fromUtf8("Selecione o municipio desejado e clique em 'Excluir'."),
                      caixa::Exclamacao, QString::fromUtf8("Municipio não cadastrado...!")},
                     "cmbMunicipio", "txtMunicipio", QString::fromUtf8("Município: "))
{
    // Called from this body because virtual calls made during the base constructor would not reach
    // the overrides of this class. The panel used on the next line is created in montaAtributos,
    // which must have run by then.
    Form_Load();
    Painel_ContabilPersonalizado->setVisible(personalizado());
}

// Takes two rows of the grid: the state at linha and the prefix panel at linha + 1.
void frmcadmunicipio::montaAtributos(QGridLayout *grade, int linha)
{
    txtuf = new QLineEdit(this);
    txtuf->setObjectName("txtuf");
    txtuf->setMaxLength(2);
    txtuf->setMaximumWidth(48);
    txtuf->installEventFilter(this);
    grade->addWidget(new QLabel("UF:", this), linha, 0);
    grade->addWidget(txtuf, linha, 1, Qt::AlignLeft);
    Painel_ContabilPersonalizado = new QGroupBox(QString::fromUtf8("Cod. Contábil Personalizado"), this);
    Painel_ContabilPersonalizado->setObjectName("Painel_ContabilPersonalizado");
    txt_prefixoCont = new QLineEdit(Painel_ContabilPersonalizado);
    txt_prefixoCont->setObjectName("txt_prefixoCont");
    txt_prefixoCont->setMaxLength(20);
    auto *l = new QHBoxLayout(Painel_ContabilPersonalizado);
    l->addWidget(new QLabel(QString::fromUtf8("Prefixo Contábil: "), Painel_ContabilPersonalizado));
    l->addWidget(txt_prefixoCont);
    grade->addWidget(Painel_ContabilPersonalizado, linha + 1, 0, 1, 3);
}

// With mudanca set the prefix survives and only the state is cleared.
void frmcadmunicipio::limpaAtributos(bool mudanca)
{
    txtuf->clear();
    if (!mudanca)
        txt_prefixoCont->clear();
}

// Needs a hold in place when the setting is on, since the prefix is read over the hold's own
// connection. A municipality without a row in municipio_contabil shows an empty prefix.
void frmcadmunicipio::mostraLinha(const db::Row &r)
{
    txtuf->setText(r.text("uf"));
    if (!personalizado())
        return;
    Protecao p;
    p([&] {
        const db::Rows rows = reserva()->conexao().query(
            "SELECT PrefixoContabil FROM municipio_contabil WHERE cod_municipio = ?", {r.integer("cod_municipio")});
        txt_prefixoCont->setText(rows.isEmpty() ? QString() : rows.front().text("PrefixoContabil"));
    });
}

bool frmcadmunicipio::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtuf && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening a context menu or switching to another window also takes the focus away; the
        // clerk has not left the box then, so the state is not checked.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            txtuf_LostFocus();
    }
    return JanelaCadastro::eventFilter(o, e);
}

// Turns "sp" into "SP" and has it checked; an empty box is accepted here. Retry clears the box and
// returns to it, Cancel clears it and lets the clerk go on, and any other answer keeps the text.
void frmcadmunicipio::txtuf_LostFocus()
{
    if (txtuf->text().trimmed().isEmpty())
        return;
    txtuf->setText(txtuf->text().toUpper());
    int resposta = 0;
    Valida_UF(txtuf->text(), resposta);
    if (resposta == caixa::Retry) {
        txtuf->clear();
        txtuf->setFocus();
    } else if (resposta == caixa::Cancel) {
        txtuf->clear();
    }
}

// The state is demanded on insertion only, the prefix on every save while the setting is on. Each
// refusal puts the focus on the box concerned.
bool frmcadmunicipio::confereEscolhas(bool inserindo)
{
    if (inserindo && txtuf->text().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Para inserir o município digite primeiro a sigla do estado...!"),
                      caixa::Informacao, kTituloMunicipio);
        txtuf->setFocus();
        return false;
    }
    if (personalizado() && txt_prefixoCont->text().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("O Prefixo Contábil do município é obrigatório, favor inseri-lo!"),
                      caixa::Informacao, kTituloMunicipio);
        txt_prefixoCont->setFocus();
        return false;
    }
    return true;
}

// Trimmed and put in capitals here too, so the stored value does not depend on the box having lost
// the focus first.
Valores frmcadmunicipio::atributos() const { return {{"uf", txtuf->text().trimmed().toUpper()}}; }

Extras frmcadmunicipio::extrasInsere()
{
    if (!personalizado())
        return {};
    // Copied into the function, which then no longer depends on the box. The code comes as an
    // argument because a new municipality has none yet at this point.
    const QString prefixo = txt_prefixoCont->text();
    return [prefixo](db::Connection &c, qint64 codigo) {
        c.exec("INSERT INTO municipio_contabil (cod_municipio, PrefixoContabil) VALUES (?, ?)", {codigo, prefixo});
    };
}

Extras frmcadmunicipio::extrasAltera()
{
    if (!personalizado())
        return {};
    const QString prefixo = txt_prefixoCont->text().trimmed();
    return [prefixo](db::Connection &c, qint64 codigo) {
        // A municipality saved while the setting was off has no accounting row: the UPDATE then
        // reports 0 rows and the INSERT creates it.
        if (c.exec("UPDATE municipio_contabil SET PrefixoContabil = ? WHERE cod_municipio = ?", {prefixo, codigo}) == 0)
            c.exec("INSERT INTO municipio_contabil (cod_municipio, PrefixoContabil) VALUES (?, ?)", {codigo, prefixo});
    };
}

// Removes the accounting row belonging to the municipality's code, so none is left behind; an
// empty result means there is nothing extra to do.
Extras frmcadmunicipio::extrasExclui()
{
    if (!personalizado())
        return {};
    return [](db::Connection &c, qint64 codigo) {
        c.exec("DELETE FROM municipio_contabil WHERE cod_municipio = ?", {codigo});
    };
}

} // namespace rq::registers
