// The debt-notice options of the panel (frame panelReaviso): which bills go
// into a notice, its type and fee, and its validity.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/reaviso_painel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace rq::painel {

namespace {

// Title shared by the message boxes of the notice options.
const char *const kTituloReaviso = "Controle de Dados";

// Names the widget and hands back the same pointer with its own type, so montaReaviso can create,
// name and store each control in one expression.
template <class W> W *controleReaviso(W *w, const char *nome)
{
    w->setObjectName(nome);
    return w;
}

// Enabled boxes are white, disabled ones take the button face, as the old frame showed them.
void corReaviso(QLineEdit *caixaTexto, bool ativa)
{
    caixaTexto->setEnabled(ativa);
    // The palette is copied, changed and set back because palette() gives a read-only reference.
    // setColor without a colour group writes the Base of every group, so the chosen colour also
    // holds while the box is disabled.
    QPalette p = caixaTexto->palette();
    p.setColor(QPalette::Base, ativa ? QColor(Qt::white) : caixaTexto->palette().color(QPalette::Button));
    caixaTexto->setPalette(p);
}

// "mm/yyyy" or "mmyyyy" as typed, normalised to "mm/yyyy"; empty when it is not a month.
QString mesReaviso(const QString &texto)
{
    // Only the digits count, so the mask's slash and unfilled places drop out. "03/2024" becomes
    // "032024" and returns as "03/2024"; "3/2024" leaves five digits and "13/2024" has no such
    // month, so both return empty. The year is not checked.
    QString d = texto;
    d.remove(QRegularExpression("[^0-9]"));
    if (d.size() != 6 || d.left(2).toInt() < 1 || d.left(2).toInt() > 12)
        return {};
    return d.left(2) + "/" + d.mid(2);
}

// Blank text, text that is not a number and a value too large for int all give 0, so the caller
// cannot tell them from a typed 0.
int inteiroReaviso(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The eight masked boxes the tick enables.
QVector<QLineEdit *> mesesReaviso(const FrmTelaMonitoramento &f)
{
    // Reads the form's pointers, so montaReaviso must have run first. The validity boxes are left
    // out because the Dias/Data radio buttons decide which of them is open; mskdata_ref is left
    // out as well and the tick does not touch it.
    return {f.MskData_ref2,      f.MskNumContas01,  f.MskDiasAtraso,     f.MskNumContas02,
            f.MskPeriodoInicial, f.MskPeriodoFinal, f.MskData_RefinicDA, f.MskData_ReffinalDA};
}

} // namespace

// Picks the service code for the notice from the single control row: types 1 and 6 read
// cod_reaviso, any other type reads Cod_ContaArraste. Without that row the answer is 0, which
// CmbTipo_Reaviso_Click takes as no service.
int BuscaServicoReaviso(db::Connection &c, int tipo)
{
    const db::Rows r = c.query("SELECT cod_reaviso, Cod_ContaArraste FROM " + tabContas(c, "Controle") +
                               " WHERE cod_controle = 1");
    if (r.isEmpty())
        return 0;
    return int(r.front().integer(tipo == 1 || tipo == 6 ? "cod_reaviso" : "Cod_ContaArraste"));
}

// Returns the date itself when it is already a working day, otherwise the next one after it. A
// Saturday moves to Monday, or to Tuesday when Monday is a holiday. Calling it again on its own
// result changes nothing as long as the holiday table stays the same, and the validity handlers
// rely on that.
QDate DiaUtilReaviso(db::Connection &c, QDate data)
{
    // One day at a time: a run of holidays is walked over whole. A year of
    // steps ends a calendar where no day is free.
    const QString feriado = "SELECT 1 FROM " + tabContas(c, "feriado") + " WHERE data = ? LIMIT 1";
    for (int passo = 0; passo < 366; ++passo) {
        // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday.
        const bool fimDeSemana = data.dayOfWeek() >= 6;
        // Weekends are settled without a query. Holidays are matched by day and month alone,
        // "2512" for 25 December, so a row applies in every year.
        if (!fimDeSemana && c.query(feriado, {data.toString("ddMM")}).isEmpty())
            break;
        data = data.addDays(1);
    }
    // When the 366 steps run out, this is the last date reached, without a check that it is free.
    return data;
}

// Builds the panel and wires its signals. It must run before the other methods here, which use
// these pointers unchecked, and before CarregaTiposReaviso, whose filling of the combo relies on
// the connection made below.
void FrmTelaMonitoramento::montaReaviso()
{
    panelReaviso = controleReaviso(new QFrame(this), "panelReaviso");
    auto *g = new QGridLayout(panelReaviso);
    auto *pf = panelReaviso;
    chkReavisoDebitos = controleReaviso(new QCheckBox(u("Enviar reaviso de débitos"), pf), "chkReavisoDebitos");
    chkReavisoDebitos->setToolTip(u("Se opção selecionada, é gerado um reaviso de débitos para ser impresso no "
                                    "momento da execução da Ordem de Serviço"));
    LblTipoReaviso = controleReaviso(new QLabel("Tipo de reaviso conta:", pf), "LblTipoReaviso");
    CmbTipo_Reaviso = controleReaviso(new QComboBox(pf), "CmbTipo_Reaviso");
    // Typed into their places, digits only; the readers take the digits.
    auto caixaMascara = [&](const char *nome, const char *mascara) {
        auto *m = controleReaviso(new QLineEdit(pf), nome);
        // The part after the semicolon makes "_" the blank character. text() drops the blanks but
        // keeps the separators, so an untouched month box reads "/" and not an empty string; that
        // is why the readers strip to digits first.
        m->setInputMask(QString(mascara) + ";_");
        return m;
    };
    auto caixaMes = [&](const char *nome) { return caixaMascara(nome, "99/9999"); };
    ChkPorPeriodo = controleReaviso(new QCheckBox(u("Por período:"), pf), "ChkPorPeriodo");
    MskPeriodoInicial = caixaMes("MskPeriodoInicial");
    MskPeriodoFinal = caixaMes("MskPeriodoFinal");
    ChkPorDataRef = controleReaviso(new QCheckBox("Por data ref. limite:", pf), "ChkPorDataRef");
    MskData_ref2 = caixaMes("MskData_ref2");
    MskNumContas01 = caixaMascara("MskNumContas01", "99");
    ChkPorDiasAtraso = controleReaviso(new QCheckBox("Por dias em atraso:", pf), "ChkPorDiasAtraso");
    MskDiasAtraso = caixaMascara("MskDiasAtraso", "99999");
    MskNumContas02 = caixaMascara("MskNumContas02", "99");
    ChkPorDividaAtivaAtraso = controleReaviso(new QCheckBox("Por DA atraso:", pf), "ChkPorDividaAtivaAtraso");
    MskData_RefinicDA = caixaMes("MskData_RefinicDA");
    MskData_ReffinalDA = caixaMes("MskData_ReffinalDA");
    ChkImpDAindicada = controleReaviso(new QCheckBox("apenas origem indicada", pf), "ChkImpDAindicada");
    OptReavisoDias = controleReaviso(new QRadioButton("Dias:", pf), "OptReavisoDias");
    txtDiasReaviso = controleReaviso(new QLineEdit(pf), "txtDiasReaviso");
    ChkDiasUteis = controleReaviso(new QCheckBox(u("D. úteis"), pf), "ChkDiasUteis");
    OptReavisoData = controleReaviso(new QRadioButton("Data:", pf), "OptReavisoData");
    lblValidadeReaviso = controleReaviso(new QLabel("Vlde reaviso:", pf), "lblValidadeReaviso");
    mskValidadeReaviso = caixaMascara("mskValidadeReaviso", "99/99/9999");
    // The position in cmdHelp is also the number passed to cmdHelp_Click: 0 goes beside the
    // validity date and 1 beside the days. The lambda copies i, since the loop variable is gone by
    // the time of a click.
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton("?", pf);
        b->setObjectName(QString("cmdHelp_%1").arg(i));
        cmdHelp << b;
        connect(b, &QPushButton::clicked, this, [this, i] { cmdHelp_Click(i); });
    }
    auto *label01 = controleReaviso(new QLabel(u("Nº mín. contas:"), pf), "Label1_4");
    auto *label02 = controleReaviso(new QLabel(u("Nº mín. contas:"), pf), "Label1_7");
    mskdata_ref = caixaMes("mskdata_ref");
    // The days the notice is valid for; the window asks above 100.
    limitaDigitos(txtDiasReaviso, 4, "Dias");

    g->addWidget(chkReavisoDebitos, 0, 0, 1, 2);
    g->addWidget(LblTipoReaviso, 0, 2);
    g->addWidget(CmbTipo_Reaviso, 0, 3);
    g->addWidget(mskdata_ref, 0, 4);
    g->addWidget(ChkPorPeriodo, 1, 0);
    g->addWidget(MskPeriodoInicial, 1, 1);
    g->addWidget(new QLabel(u("à"), pf), 1, 2);
    g->addWidget(MskPeriodoFinal, 1, 3);
    g->addWidget(ChkPorDataRef, 2, 0);
    g->addWidget(MskData_ref2, 2, 1);
    g->addWidget(label01, 2, 2);
    g->addWidget(MskNumContas01, 2, 3);
    g->addWidget(ChkPorDiasAtraso, 3, 0);
    g->addWidget(MskDiasAtraso, 3, 1);
    g->addWidget(label02, 3, 2);
    g->addWidget(MskNumContas02, 3, 3);
    g->addWidget(ChkPorDividaAtivaAtraso, 4, 0);
    g->addWidget(MskData_RefinicDA, 4, 1);
    g->addWidget(new QLabel(u("à"), pf), 4, 2);
    g->addWidget(MskData_ReffinalDA, 4, 3);
    g->addWidget(ChkImpDAindicada, 4, 4);
    g->addWidget(OptReavisoDias, 5, 0);
    g->addWidget(txtDiasReaviso, 5, 1);
    g->addWidget(ChkDiasUteis, 5, 2);
    g->addWidget(cmdHelp[1], 5, 3);
    g->addWidget(OptReavisoData, 6, 0);
    g->addWidget(lblValidadeReaviso, 6, 1);
    g->addWidget(mskValidadeReaviso, 6, 2);
    g->addWidget(cmdHelp[0], 6, 3);
    panelReaviso->hide();

    // The check boxes and radio buttons use clicked, which setChecked does not emit, so ticks
    // changed by code run none of these handlers. The combo uses currentIndexChanged, which does
    // fire when code changes the selection.
    connect(chkReavisoDebitos, &QCheckBox::clicked, this, &FrmTelaMonitoramento::chkReavisoDebitos_Click);
    connect(CmbTipo_Reaviso, &QComboBox::currentIndexChanged, this, &FrmTelaMonitoramento::CmbTipo_Reaviso_Click);
    connect(OptReavisoDias, &QRadioButton::clicked, this, &FrmTelaMonitoramento::OptReavisoDias_Click);
    connect(OptReavisoData, &QRadioButton::clicked, this, &FrmTelaMonitoramento::OptReavisoData_Click);
    connect(ChkDiasUteis, &QCheckBox::clicked, this, &FrmTelaMonitoramento::ChkDiasUteis_Click);
    connect(ChkPorDividaAtivaAtraso, &QCheckBox::clicked, this, &FrmTelaMonitoramento::ChkPorDividaAtivaAtraso_Click);
    // The window watches the events of these two boxes, the pair whose _LostFocus methods turn
    // days into a date and a date into days.
    txtDiasReaviso->installEventFilter(this);
    mskValidadeReaviso->installEventFilter(this);
}

// Ticking opens the filters and the validity choices but not the two validity boxes;
// OptReavisoDias_Click and OptReavisoData_Click open those one at a time. Either way the validity
// starts again blank.
void FrmTelaMonitoramento::chkReavisoDebitos_Click()
{
    if (chkReavisoDebitos->isChecked()) {
        for (QWidget *w : std::initializer_list<QWidget *>{OptReavisoData, OptReavisoDias, ChkDiasUteis, ChkPorDataRef,
                                                          ChkPorDiasAtraso, ChkPorPeriodo, ChkPorDividaAtivaAtraso,
                                                          ChkImpDAindicada})
            w->setEnabled(true);
        for (QLineEdit *m : mesesReaviso(*this))
            corReaviso(m, true);
    } else {
        DesabilitaOpcoesReaviso();
    }
    mskValidadeReaviso->clear();
    txtDiasReaviso->clear();
}

// Closes every option under the main tick. The eight masked boxes keep their text and
// opcoesReaviso still reads them, but the cleared ticks make the matching Por... flags false.
void FrmTelaMonitoramento::DesabilitaOpcoesReaviso()
{
    corReaviso(mskValidadeReaviso, false);
    corReaviso(txtDiasReaviso, false);
    for (QWidget *w : std::initializer_list<QWidget *>{OptReavisoData, OptReavisoDias, ChkDiasUteis})
        w->setEnabled(false);
    for (QLineEdit *m : mesesReaviso(*this))
        corReaviso(m, false);
    for (QCheckBox *c : {ChkPorDataRef, ChkPorDiasAtraso, ChkPorPeriodo, ChkPorDividaAtivaAtraso, ChkImpDAindicada}) {
        c->setEnabled(false);
        c->setChecked(false);
    }
    mskValidadeReaviso->clear();
    txtDiasReaviso->clear();
}

// tipo_reaviso "1" or "2" leaves a single fixed entry and locks the combo; any other value offers
// both. Adding to the emptied combo selects its first entry and so runs CmbTipo_Reaviso_Click,
// which queries the database: Conexao_Contas must be set before this is called.
void FrmTelaMonitoramento::CarregaTiposReaviso()
{
    CmbTipo_Reaviso->clear();
    if (tipo_reaviso == "1")
        CmbTipo_Reaviso->addItem("SEM PAGTO");
    else if (tipo_reaviso == "2")
        CmbTipo_Reaviso->addItem("COM PAGTO");
    else
        CmbTipo_Reaviso->addItems({"COM PAGTO", "SEM PAGTO"});
    CmbTipo_Reaviso->setEnabled(tipo_reaviso != "1" && tipo_reaviso != "2");
    CmbTipo_Reaviso->setCurrentIndex(0);
}

// Keeps the service code, type and fee in step with the combo; opcoesReaviso later copies all
// three.
void FrmTelaMonitoramento::CmbTipo_Reaviso_Click()
{
    const int indice = CmbTipo_Reaviso->currentIndex();
    // Clearing the combo moves the index to -1, which is no choice, so the current values stay.
    if (indice < 0)
        return;
    db::Connection &c = *estado().Conexao_Contas;
    // The position in the list is passed as the type, not its text: 0 reads Cod_ContaArraste and 1
    // reads cod_reaviso.
    vCodServicoReaviso = qint16(BuscaServicoReaviso(c, indice));
    vTipoReaviso = indice == 0 ? 0 : 6;
    if (vCodServicoReaviso < 1)
        return;
    const QVariant v =
        c.scalar("SELECT vl_fixo FROM " + tabContas(c, "Servico") + " WHERE cod_servico = ?", {vCodServicoReaviso});
    // The fee is rounded to two decimal places here, before it is handed on.
    vValorTaxaReaviso = db::Dinheiro::deVariant(v).arredondado(2);
}

// Just one of the two validity boxes accepts typing. The closed one keeps its text, because it
// shows the converted value of the open one.
void FrmTelaMonitoramento::OptReavisoDias_Click()
{
    corReaviso(txtDiasReaviso, true);
    corReaviso(mskValidadeReaviso, false);
}

void FrmTelaMonitoramento::OptReavisoData_Click()
{
    corReaviso(mskValidadeReaviso, true);
    corReaviso(txtDiasReaviso, false);
}

// Gives the date as eight bare digits, 5 March 2025 as "05032025"; the callers cut it at 2 and 4
// to put the slashes in. The holiday table is consulted only while ChkDiasUteis is ticked.
QString FrmTelaMonitoramento::CalculaDiaUtil(const QDate &data)
{
    const QDate d = ChkDiasUteis->isChecked() ? DiaUtilReaviso(*estado().Conexao_Contas, data) : data;
    return d.toString("ddMMyyyy");
}

// Turns the days typed into a validity date counted from today. An empty box is left alone without
// a message, so the field can be passed over.
void FrmTelaMonitoramento::txtDiasReaviso_LostFocus()
{
    const QString texto = txtDiasReaviso->text().trimmed();
    if (texto.isEmpty())
        return;
    bool inteiro = false;
    const int dias = texto.toInt(&inteiro);
    // Above 100 days the user must confirm. Answering No keeps the number and returns the focus
    // for correction, while the invalid values further down are cleared.
    if (inteiro && dias > 100) {
        caixa::Beep();
        if (caixa::MsgBox(u("Atenção!") + "\r" + u("Está configurado mais de 100 dias para a validade do reaviso.") +
                              "\r\r" + u("A informação está correta?"),
                          caixa::SimNao, kTituloReaviso) == caixa::No) {
            txtDiasReaviso->setFocus();
            return;
        }
    }
    if (!inteiro || dias < 1) {
        caixa::Beep();
        caixa::MsgBox(u("Quantidade de dias inválida para a validade do reaviso. Verifique...!"), caixa::Informacao,
                      kTituloReaviso);
        txtDiasReaviso->clear();
        txtDiasReaviso->setFocus();
        return;
    }
    // With working days ticked, 3 typed on a Wednesday falls on Saturday and moves to Monday if
    // that is no holiday.
    const QString d = CalculaDiaUtil(relogio().date().addDays(dias));
    mskValidadeReaviso->setText(d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4));
    // Run directly so that the date is checked and the days are recounted from it: in the
    // Wednesday case the box changes from 3 to 5. The date has already been moved to a working
    // day, so the second pass leaves it there.
    mskValidadeReaviso_LostFocus();
}

// Checks the validity date, moves it to a working day if asked and rewrites the days to match. It
// serves both a typed date and the one computed by txtDiasReaviso_LostFocus.
void FrmTelaMonitoramento::mskValidadeReaviso_LostFocus()
{
    QString digitos = mskValidadeReaviso->text();
    digitos.remove(QRegularExpression("[^0-9]"));
    // An untouched mask still holds its slashes, so emptiness is tested on the digits. The days
    // are cleared too, keeping both boxes blank together.
    if (digitos.isEmpty()) {
        txtDiasReaviso->clear();
        return;
    }
    const QDate hoje = relogio().date();
    const QDate data = QDate::fromString(digitos, "ddMMyyyy");
    // Validity is tested first, so a half-typed date is reported as invalid and not as past. Today
    // itself is accepted.
    const QString erro = !data.isValid() ? u("Data inválida...!") : data < hoje ? u("Data menor que a atual...!") : QString();
    if (!erro.isEmpty()) {
        caixa::MsgBox(erro, caixa::Critico, kTituloReaviso);
        mskValidadeReaviso->clear();
        mskValidadeReaviso->setFocus();
        return;
    }
    const QString d = CalculaDiaUtil(data);
    mskValidadeReaviso->setText(d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4));
    // Counted from the adjusted date, not the typed one, so both boxes describe the same day.
    txtDiasReaviso->setText(QString::number(hoje.daysTo(QDate::fromString(d, "ddMMyyyy"))));
}

// Recalculates from the box the user is working in; with the Dias button unchecked, the date is
// the source. Nothing is recalculated while vCarregandoTela is set, which also keeps the message
// boxes away.
void FrmTelaMonitoramento::ChkDiasUteis_Click()
{
    if (vCarregandoTela)
        return;
    if (OptReavisoDias->isChecked())
        txtDiasReaviso_LostFocus();
    else
        mskValidadeReaviso_LostFocus();
}

void FrmTelaMonitoramento::cmdHelp_Click(int indice)
{
    if (indice == 0)
        caixa::MsgBox(u("Caso a data de validade do reaviso não for informada, será considerada a data de vencimento "
                        "da conta."),
                      caixa::Informacao, kTituloReaviso);
    else if (indice == 1)
        caixa::MsgBox(u("A quantidade de dias informada será somada a 'data atual' para obter a validade do "
                        "reaviso."),
                      caixa::Informacao, kTituloReaviso);
}

// The answer to the question is stored only in the caption: "(A)" for Yes, "(J)" for No and no
// mark for both. opcoesReaviso reads it back from there, so these texts cannot be reworded without
// changing that reader.
void FrmTelaMonitoramento::ChkPorDividaAtivaAtraso_Click()
{
    if (vCarregandoTela)
        return;
    if (!ChkPorDividaAtivaAtraso->isChecked()) {
        ChkPorDividaAtivaAtraso->setText("Por DA atraso:");
        corReaviso(MskData_RefinicDA, false);
        corReaviso(MskData_ReffinalDA, false);
        return;
    }
    const int r = caixa::MsgBox(u("Deseja adicionar as dívidas em posição AMIGÁVEL (SIM), JUDICIAL (NÃO), AMBAS "
                                  "(CANCELAR)?"),
                                caixa::Pergunta + 3, kTituloReaviso);
    ChkPorDividaAtivaAtraso->setText(r == caixa::Yes ? "Por DA atraso (A):"
                                     : r == caixa::No ? "Por DA atraso (J):"
                                                      : "Por DA atraso:");
    corReaviso(MskData_RefinicDA, true);
    corReaviso(MskData_ReffinalDA, true);
    MskData_RefinicDA->setFocus();
}

// Takes a snapshot of the options without validating or reporting anything: a bad month arrives as
// an empty string and a bad number as 0. Values are filled in even when their filter is not
// ticked, so the Por... flags must be looked at first.
OpcoesReaviso FrmTelaMonitoramento::opcoesReaviso() const
{
    OpcoesReaviso o;
    o.ReavisoDebitos = chkReavisoDebitos->isChecked();
    // Compared by text because the position varies: "SEM PAGTO" is first when it is the only entry
    // and second when both are listed.
    o.ComPagto = CmbTipo_Reaviso->currentText() == "COM PAGTO";
    o.vTipoReaviso = vTipoReaviso;
    o.vCodServicoReaviso = vCodServicoReaviso;
    o.vValorTaxaReaviso = vValorTaxaReaviso;
    o.PorPeriodo = ChkPorPeriodo->isChecked();
    o.PeriodoInicial = mesReaviso(MskPeriodoInicial->text());
    o.PeriodoFinal = mesReaviso(MskPeriodoFinal->text());
    o.PorDataRef = ChkPorDataRef->isChecked();
    o.DataRef2 = mesReaviso(MskData_ref2->text());
    o.NumContas01 = inteiroReaviso(MskNumContas01->text());
    o.PorDiasAtraso = ChkPorDiasAtraso->isChecked();
    o.DiasAtraso = inteiroReaviso(MskDiasAtraso->text());
    o.NumContas02 = inteiroReaviso(MskNumContas02->text());
    o.PorDividaAtiva = ChkPorDividaAtivaAtraso->isChecked();
    const QString legenda = ChkPorDividaAtivaAtraso->text();
    // A null QChar means that both origins are wanted, or that none was chosen.
    o.OrigemDividaAtiva = legenda.contains("(A)") ? QChar('A') : legenda.contains("(J)") ? QChar('J') : QChar();
    o.RefInicialDA = mesReaviso(MskData_RefinicDA->text());
    o.RefFinalDA = mesReaviso(MskData_ReffinalDA->text());
    o.ImpDAIndicada = ChkImpDAindicada->isChecked();
    // A blank or incomplete box gives an invalid QDate, so whoever uses it must test isValid().
    o.ValidadeReaviso = QDate::fromString(mskValidadeReaviso->text(), "dd/MM/yyyy");
    o.MesReferencia = mesReaviso(mskdata_ref->text());
    o.vDataBaseEmissao = vDataBaseReaviso;
    // vRefContas holds the year first: "202503" becomes "03/2025". Any length other than six gives
    // an empty string.
    o.vMesReferencia = vRefContas.size() == 6 ? vRefContas.right(2) + "/" + vRefContas.left(4) : QString();
    o.tipo_autarquia = tipo_autarquia;
    o.ident_empresa = ident_empresa;
    o.Controle17 = vControle17;
    o.TabelaResumoReaviso = vTabelaTemporariaCC2;
    return o;
}

} // namespace rq::painel
