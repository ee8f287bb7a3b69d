/*
 * Keeps the register of services, taxes and materials in one window, where the letter from
 * tipoAtual decides which fields are shown and read. Leaving the description box looks the name up
 * in Ve_se_existe: an unknown name enables only insertion, while a known row is held by the lease
 * in reserva_, shown, and opened to change, renaming and deletion. Those three work on the held
 * row, not on what was first found. The TimeOut clock runs while a row is held; the handlers stop
 * it before they act, and its expiry gives the row up. Successful operations end in
 * terminaOperacao, which clears the fields and releases the row.
 */
#include "registers/frmcadservtaxmat.h"
#include "common/legibilidade.h"
#include "common/faltas.h"
#include "registers/cadastros.h"
#include "registers/controles.h"
#include "registers/servicos.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::registers {

namespace {
const QString kJanelaServ = "frmCadServTaxMat";
const QString kCadastroServ = "Controle de Cadastro";
const QString kDadosServ = "Controle de Dados";
const QString kNaoServ = QString::fromUtf8("NÃO");
const QString kMetAgua = QString::fromUtf8("METRAGEM RAMAL DE ÁGUA");
const QString kMetEsgoto = "METRAGEM RAMAL DE ESGOTO";

// The parent owns the control, so the window keeps plain pointers and does not delete them.
template <class W> W *controleServ(QWidget *pai, const char *nome)
{
    auto *w = new W(pai);
    w->setObjectName(nome);
    return w;
}
} // namespace

frmCadServTaxMat::frmCadServTaxMat()
{
    setObjectName(kJanelaServ);
    setWindowTitle(QString::fromUtf8("Cadastro de serviços, taxas e materiais"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Read before the layout is built, because it decides whether the tab and its four boxes are
    // created. When it is off those pointers stay unused, which is why the other methods test
    // them.
    categorizado_ = rq::estado().ParamControle257;

    cmbTipo = controleServ<QComboBox>(this, "cmbTipo");
    // Filling the empty box selects its first entry, so tipoAtual already has a kind when
    // Enche_combo_listas runs further down.
    cmbTipo->addItems({"CADASTRO DE MATERIAIS", "CADASTRO DE TAXAS", QString::fromUtf8("CADASTRO DE SERVIÇOS")});
    Cmbdescricao = controleServ<QComboBox>(this, "Cmbdescricao");
    Cmbdescricao->setEditable(true);
    Cmbdescricao->setInsertPolicy(QComboBox::NoInsert);
    limitaPelaColuna(Cmbdescricao, schema::Banco::Requerim, "SERVICO", "nome_servico", QString::fromUtf8("Descrição"));
    txtDescricao_especificada = controleServ<QLineEdit>(this, "txtDescricao_especificada");
    txtDescricao_especificada->setMaxLength(250);
    Txtvl_fixo = controleServ<QLineEdit>(this, "Txtvl_fixo");
    Txtperc_agua = controleServ<QLineEdit>(this, "Txtperc_agua");
    Txtperc_esgo = controleServ<QLineEdit>(this, "Txtperc_esgo");
    limitaPelaColuna(Txtvl_fixo, schema::Banco::Requerim, "SERVICO", "vl_fixo", "Valor");
    limitaPelaColuna(Txtperc_agua, schema::Banco::Requerim, "SERVICO", "perc_agua",
                     QString::fromUtf8("Percentual sobre serviço"));
    limitaPelaColuna(Txtperc_esgo, schema::Banco::Requerim, "SERVICO", "perc_esgo", "Percentual sobre material");
    txtunidade = controleServ<QLineEdit>(this, "txtunidade");
    txtunidade->setMaxLength(10);
    Txtconverte_hora = controleServ<QLineEdit>(this, "Txtconverte_hora");
    // A single letter. A blank becomes N when the field is left, and again when Atualiza_campos
    // reads it.
    Txtconverte_hora->setMaxLength(1);
    Cmbmultiplica_por_metragem = controleServ<QComboBox>(this, "Cmbmultiplica_por_metragem");
    Cmbmultiplica_por_metragem->addItems({kNaoServ, kMetEsgoto, kMetAgua});
    CmbExibe_OS = controleServ<QComboBox>(this, "CmbExibe_OS");
    CmbExibe_OS->addItems({kNaoServ, "SIM"});
    CmbCod_Contabil = controleServ<QComboBox>(this, "CmbCod_Contabil");
    CmbCod_ServicoCC = controleServ<QComboBox>(this, "CmbCod_ServicoCC");
    limpaComDelete(CmbCod_ServicoCC);
    CmbCod_ServicoDA = controleServ<QComboBox>(this, "CmbCod_ServicoDA");
    limpaComDelete(CmbCod_ServicoDA);
    cmbSituacao = controleServ<QComboBox>(this, "cmbSituacao");
    TxtTributado = controleServ<QLineEdit>(this, "TxtTributado");
    TxtTributado->setMaxLength(1);
    TxtSujeitoDivAtiva = controleServ<QLineEdit>(this, "TxtSujeitoDivAtiva");
    TxtSujeitoDivAtiva->setMaxLength(1);

    auto *grade = new QGridLayout;
    int linha = 0;
    // Adds a label and its field on the next grid row. When a group is given, both go into it, so
    // that Habilita_desabilita_campos hides the label along with the field.
    auto poe = [&](const QString &rotulo, QWidget *w, QVector<QWidget *> *grupo = nullptr) {
        auto *l = new QLabel(rotulo, this);
        grade->addWidget(l, linha, 0);
        grade->addWidget(w, linha++, 1);
        if (grupo)
            *grupo << l << w;
    };
    poe("Tipo:", cmbTipo);
    poe(QString::fromUtf8("Descrição:"), Cmbdescricao);
    poe(QString::fromUtf8("Descrição especificada:"), txtDescricao_especificada);
    poe("Valor:", Txtvl_fixo);
    poe(QString::fromUtf8("Percentual sobre serviço:"), Txtperc_agua, &soTaxa_);
    poe("Percentual sobre material:", Txtperc_esgo, &soTaxa_);
    poe("Unidade:", txtunidade, &soMaterial_);
    poe("Multiplica por metragem:", Cmbmultiplica_por_metragem, &soMaterial_);
    poe("Exibe material na OS:", CmbExibe_OS, &soMaterial_);
    poe("Converte em horas:", Txtconverte_hora, &soServico_);
    poe(QString::fromUtf8("Cód. contábil:"), CmbCod_Contabil);
    poe(QString::fromUtf8("Cód. do serviço (CC):"), CmbCod_ServicoCC);
    lblServicoCC_ = new QLabel(this);
    lblServicoCC_->setObjectName("lblServicoCC");
    lblServicoCC_->setWordWrap(true);
    lblServicoCC_->hide();
    grade->addWidget(lblServicoCC_, linha++, 1);
    poe(QString::fromUtf8("Cód. do serviço (DA):"), CmbCod_ServicoDA);
    poe(QString::fromUtf8("Situação:"), cmbSituacao);
    poe("Tributario:", TxtTributado);
    poe(QString::fromUtf8("Sujeito a dívida ativa:"), TxtSujeitoDivAtiva);
    if (categorizado_) {
        tabCodContabilCategorizado = controleServ<QTabWidget>(this, "tabCodContabilCategorizado");
        for (int aba = 0; aba < 2; ++aba) {
            auto *p = new QWidget(tabCodContabilCategorizado);
            auto *g = new QGridLayout(p);
            for (int k = 0; k < 2; ++k) {
                // Tab 0 has boxes 0 and 1, tab 1 has boxes 2 and 3; even indexes are for positive
                // values and odd ones for negative. Loading and saving use the same order.
                const int i = aba * 2 + k;
                cmbCodContabilCateg[i] = new QComboBox(p);
                cmbCodContabilCateg[i]->setObjectName(QString("cmbCodContabilCateg_%1").arg(i));
                // Lets the filter clear the choice on Delete, Backspace or Escape, since these
                // boxes offer no blank entry of their own.
                cmbCodContabilCateg[i]->installEventFilter(this);
                g->addWidget(new QLabel(k == 0 ? QString::fromUtf8("Cód contabil (Vr Pos): ")
                                               : QString::fromUtf8("Cód contabil (Vr Neg): "),
                                        p),
                             k, 0);
                g->addWidget(cmbCodContabilCateg[i], k, 1);
            }
            tabCodContabilCategorizado->addTab(p, aba == 0 ? "BDA" : "Relat Contabeis");
        }
        cmdHelp = botao(this, "cmdHelp", "?");
        connect(cmdHelp, &QPushButton::clicked, this, &frmCadServTaxMat::cmdHelp_Click);
        grade->addWidget(tabCodContabilCategorizado, linha, 0, 1, 2);
        grade->addWidget(cmdHelp, linha++, 2, Qt::AlignTop);
    }

    cmdinserir = botao(this, "cmdinserir", "I&nserir");
    CmdAlterar = botao(this, "CmdAlterar", "&Alterar");
    cmdAlt_nome = botao(this, "cmdAlt_nome", "Alt. &descr.");
    cmdExcluir = botao(this, "cmdExcluir", "&Excluir");
    cmdconsulta = botao(this, "cmdconsulta", "&Consulta");
    CmdImprimir = botao(this, "CmdImprimir", "I&mprimir");
    CmdFinalizar = botao(this, "CmdFinalizar", "Sai&r");
    auto *botoes = new QVBoxLayout;
    for (QPushButton *b : {cmdinserir, CmdAlterar, cmdAlt_nome, cmdExcluir, cmdconsulta, CmdImprimir, CmdFinalizar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto *corpo = new QHBoxLayout(this);
    auto *esquerda = new QVBoxLayout;
    esquerda->addLayout(grade);
    esquerda->addStretch();
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(botoes);

    // The activated signal comes only from the user's choice, so the setCurrentIndex call below
    // does not run the handler; the constructor calls the needed steps itself.
    connect(cmbTipo, &QComboBox::activated, this, &frmCadServTaxMat::cmbTipo_Click);
    connect(cmdinserir, &QPushButton::clicked, this, &frmCadServTaxMat::cmdinserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &frmCadServTaxMat::CmdAlterar_Click);
    connect(cmdAlt_nome, &QPushButton::clicked, this, &frmCadServTaxMat::cmdAlt_nome_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmCadServTaxMat::cmdExcluir_Click);
    connect(cmdconsulta, &QPushButton::clicked, this, &frmCadServTaxMat::cmdconsulta_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &frmCadServTaxMat::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &frmCadServTaxMat::CmdFinalizar_Click);
    // Both objects are watched for quote keys, but the focus handling in eventFilter reacts only
    // to the line edit.
    Cmbdescricao->installEventFilter(this);
    Cmbdescricao->lineEdit()->installEventFilter(this);
    for (QLineEdit *t : {txtDescricao_especificada, Txtvl_fixo, Txtperc_agua, Txtperc_esgo, Txtconverte_hora,
                         TxtTributado, TxtSujeitoDivAtiva})
        t->installEventFilter(this);

    relogio_ = RelogioEdicao::novo();
    // TimeOut only borrows the clock held by relogio_ and must not be used after that is gone.
    TimeOut = relogio_.get();
    TimeOut->defineIntervalo(rq::estado().TimeOut_Telas);
    connect(TimeOut, &RelogioEdicao::esgotou, this, &frmCadServTaxMat::TimeOut_Timer);
    // Hiding the button does not retire its handler: TimeOut_Timer and CmdImprimir_Click call it
    // directly.
    if (rq::estado().TimeOut_Telas == 0)
        cmdconsulta->hide();
    estado(false, false);
    cmdExcluir->setEnabled(false);
    Protecao p;
    // Has to run before Enche_combo_listas, which uses integrado_ to explain an empty list. A
    // control table without rows counts as not integrated.
    p([&] {
        const db::Rows r = rq::estado().Conexao_Contas->query("SELECT nivel_integ_sist FROM Controle");
        integrado_ = !r.isEmpty() && r.front().integer("nivel_integ_sist") != 0;
    });
    CmbCod_ServicoCC->setEnabled(integrado_);
    Enche_combo_listas();
    cmbTipo->setCurrentIndex(0);
    Habilita_desabilita_campos();
    resize(640, categorizado_ ? 620 : 520);
}

frmCadServTaxMat::~frmCadServTaxMat() = default;

// The shown text is the key: the letter is S for services, T for taxes and M for materials.
// Entries of cmbTipo must therefore stay texts that tipoServicoDe recognises.
QString frmCadServTaxMat::tipoAtual() const { return tipoServicoDe(cmbTipo->currentText()); }

// Each list is loaded in its own guarded call, so one failing query still leaves the others to be
// filled. It runs at opening and again when the kind changes, since the descriptions offered
// depend on tipoAtual.
void frmCadServTaxMat::Enche_combo_listas()
{
    Protecao p;
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    p([&] {
        const QStringList codigos = codigosContabeisOferecidos(c);
        CmbCod_Contabil->clear();
        CmbCod_Contabil->addItems(codigos);
        CmbCod_Contabil->setCurrentIndex(-1);
        for (QComboBox *b : cmbCodContabilCateg)
            if (b) {
                b->clear();
                b->addItems(codigos);
                b->setCurrentIndex(-1);
            }
    });
    p([&] {
        // Clearing the box also empties its edit field, so the typed text is kept aside and put
        // back after the new list is in.
        const QString texto = Cmbdescricao->currentText();
        Cmbdescricao->clear();
        // The service code goes with the name as item data; cmdAlt_nome_Click carries it over to
        // the renamed entry.
        for (const ItemServico &i : itensServico(c, tipoAtual()))
            Cmbdescricao->addItem(i.nome, i.codigo);
        Cmbdescricao->setCurrentIndex(-1);
        Cmbdescricao->setEditText(texto);
    });
    p([&] { enche(CmbCod_ServicoCC, linhasServicoCCItem(c)); });
    // The billing services are the accounts program's: an empty or closed
    // list says why instead of looking broken.
    const QString porque = !integrado_ ? QString::fromUtf8("O serviço do banco de contas só é relacionado com o nível "
                                                           "de integração do sistema acima de 0 (Utilitários › "
                                                           "Parametrizar sistema).")
                           : CmbCod_ServicoCC->count() == 0 ? SemServicosContas()
                                                            : QString();
    lblServicoCC_->setText(porque);
    lblServicoCC_->setVisible(!porque.isEmpty());
    rq::avisaQuandoVazia(CmbCod_ServicoCC, !integrado_ ? QString::fromUtf8("Sem integração com o contas")
                                           : porque.isEmpty() ? QString()
                                                              : QString::fromUtf8("Nenhum serviço no contas"));
    p([&] { enche(CmbCod_ServicoDA, linhasServicoDA(c)); });
    encheSituacao(cmbSituacao);
}

// Only visibility changes here. Values in hidden fields stay until limpaCampos, but
// Atualiza_campos reads just the fields of the current kind.
void frmCadServTaxMat::Habilita_desabilita_campos()
{
    const QString t = tipoAtual();
    for (QWidget *w : soServico_)
        w->setVisible(t == "S");
    for (QWidget *w : soTaxa_)
        w->setVisible(t == "T");
    for (QWidget *w : soMaterial_)
        w->setVisible(t == "M");
}

// The order matters. The held row belongs to the previous kind and is released first, and the
// description is emptied before Enche_combo_listas, which would otherwise carry the old text into
// the new list.
void frmCadServTaxMat::cmbTipo_Click()
{
    libera();
    Cmbdescricao->setEditText({});
    Enche_combo_listas();
    Habilita_desabilita_campos();
    limpaCampos();
    estado(false, false);
}

// Three states are used: insertion alone for a new name, the three edit buttons for a held row,
// and all four off when nothing can be acted on.
void frmCadServTaxMat::estado(bool inserir, bool alterar)
{
    cmdinserir->setEnabled(inserir);
    CmdAlterar->setEnabled(alterar);
    cmdExcluir->setEnabled(alterar);
    cmdAlt_nome->setEnabled(alterar);
}

// Leaves the kind and the description alone, because Ve_se_existe clears the other fields while
// the typed name is still in use.
void frmCadServTaxMat::limpaCampos()
{
    for (QLineEdit *t : {txtDescricao_especificada, Txtvl_fixo, Txtperc_agua, Txtperc_esgo, txtunidade,
                         Txtconverte_hora, TxtTributado, TxtSujeitoDivAtiva})
        t->clear();
    for (QComboBox *c : {Cmbmultiplica_por_metragem, CmbExibe_OS, CmbCod_Contabil, CmbCod_ServicoCC, CmbCod_ServicoDA,
                         cmbSituacao})
        c->setCurrentIndex(-1);
    for (QComboBox *b : cmbCodContabilCateg)
        if (b)
            b->setCurrentIndex(-1);
}

// Stops the clock and gives up the row, but keeps the lease object for the next one; Fecha_Tab is
// what discards it. An error in the release is not passed on, so callers can always continue.
void frmCadServTaxMat::libera()
{
    Desliga_Relogio();
    if (reserva_) {
        try {
            reserva_->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
    }
}

void frmCadServTaxMat::Limpar_Variaveis()
{
    limpaCampos();
    libera();
}

void frmCadServTaxMat::Liga_relogio() { TimeOut->liga(); }
void frmCadServTaxMat::Desliga_Relogio() { TimeOut->desliga(); }

// Returning to the description may lead to another row, so the current one is given up before
// anything is typed. The text itself stays.
void frmCadServTaxMat::Cmbdescricao_GotFocus()
{
    limpaCampos();
    libera();
}

void frmCadServTaxMat::Cmbdescricao_LostFocus()
{
    if (Cmbdescricao->currentText().trimmed().isEmpty())
        return;
    // Shows the name in the form it is searched and stored in: "tubo pvc" becomes "TUBO PVC", and
    // anything past 30 characters is dropped.
    Cmbdescricao->setEditText(Cmbdescricao->currentText().left(30).toUpper());
    Ve_se_existe();
}

// Finds the row for the typed name and sets the buttons to match. It also serves as the reload
// after a lost hold or a save refused because the row changed elsewhere, so it must start from a
// clean state each time.
void frmCadServTaxMat::Ve_se_existe()
{
    // Cut before trimming, as in Atualiza_campos, so the name searched is the name that would be
    // stored. Two leading blanks followed by 30 letters leave 28 letters.
    const QString nome = Cmbdescricao->currentText().left(30).trimmed().toUpper();
    Limpar_Variaveis();
    std::optional<db::Row> linha;
    Protecao p;
    if (!p([&] { linha = procuraServico(*rq::estado().Conexao_Requerimento, tipoAtual(), nome); }))
        return;
    if (!linha) {
        Desliga_Relogio();
        estado(true, false);
        return;
    }
    const qint64 codigo = linha->integer("cod_servico");
    // The object is reused for later rows, so the lost-hold callback is set only once, when it is
    // created.
    if (!reserva_) {
        reserva_ = std::make_unique<db::Reserva>(*rq::estado().Conexao_Requerimento);
        // A hold lost: the row is shown again as stored now.
        reserva_->aoPerder([this](const QString &motivo) {
            rq::AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kCadastroServ);
        });
    }
    bool achou = false;
    // A failed call and a row that could not be held end alike: no button is enabled, so nothing
    // can be written without a hold.
    if (!p([&] { achou = seguraServico(*reserva_, codigo); }) || !achou) {
        estado(false, false);
        return;
    }
    // Shows the row as read under the hold. The one found earlier served only to get the code and
    // may have changed in between.
    mostra(reserva_->linhas().front());
    Liga_relogio();
    estado(false, true);
    if (categorizado_) {
        tabCodContabilCategorizado->setCurrentIndex(0);
        p([&] {
            // Must bring four entries, in the order of the boxes. An empty entry leaves its box
            // blank, and so does a code that the list does not offer, since findText then gives
            // -1.
            const QStringList cods = categorizadosServico(reserva_->conexao(), codigo);
            for (int i = 0; i < 4; ++i)
                if (!cods[i].isEmpty())
                    cmbCodContabilCateg[i]->setCurrentIndex(cmbCodContabilCateg[i]->findText(cods[i]));
        });
    }
}

// Fills the common fields and those of the row's own kind. The remaining ones are blank only
// because Ve_se_existe cleared everything first.
void frmCadServTaxMat::mostra(const db::Row &r)
{
    txtDescricao_especificada->setText(r.text("descricao_especificada").trimmed());
    // Values carry four decimals and percentages two, the same as saiDosCampos writes, so leaving
    // an untouched field does not change its text.
    Txtvl_fixo->setText(FormataNumero(db::Dinheiro::deVariant(r.value("vl_fixo")), 4, true));
    const QString tipo = r.text("tipo").trimmed();
    if (tipo == "T") {
        Txtperc_agua->setText(FormataNumero(db::Dinheiro::deVariant(r.value("perc_agua")), 2, true));
        Txtperc_esgo->setText(FormataNumero(db::Dinheiro::deVariant(r.value("perc_esgo")), 2, true));
    } else if (tipo == "S") {
        Txtconverte_hora->setText(r.text("converte_hora").trimmed());
    } else {
        txtunidade->setText(r.text("unidade").trimmed());
        const QString m = r.text("multiplica_por_metragem").trimmed();
        // Stored 1 is water, 2 is sewage and the rest is NÃO. The text is matched because the list
        // order differs from the codes: sewage is at index 1 but stored as 2.
        Cmbmultiplica_por_metragem->setCurrentText(m == "1" ? kMetAgua : m == "2" ? kMetEsgoto : kNaoServ);
        // For materials the converte_hora column tells whether the item is shown on the OS; for
        // services the same column holds the hour conversion flag.
        CmbExibe_OS->setCurrentText(r.text("converte_hora").trimmed() == "S" ? "SIM" : kNaoServ);
    }
    CmbCod_Contabil->setCurrentIndex(CmbCod_Contabil->findText(r.text("cod_contabil").trimmed()));
    // Without integration the box is disabled, so no code is looked up in it.
    if (CmbCod_ServicoCC->isEnabled())
        escolheCodigo(CmbCod_ServicoCC, r.integer("cod_servicoCC"));
    escolheCodigo(CmbCod_ServicoDA, r.integer("Cod_ServicoDA"));
    cmbSituacao->setCurrentText(situacaoTexto(r.text("Situacao")));
    // A null is shown as N, the same value Atualiza_campos writes for a blank field.
    TxtTributado->setText(r.isNull("tributado") ? "N" : r.text("tributado").trimmed());
    TxtSujeitoDivAtiva->setText(r.text("sujeitoDivAtiva").trimmed());
}

// Gathers the screen into one record for both insertion and change, without touching the database.
// Blank inputs get a stored form here: one space for texts such as the unit, N for flags and zero
// for amounts.
DadosServico frmCadServTaxMat::Atualiza_campos() const
{
    DadosServico d;
    d.tipo = tipoAtual();
    d.nome_servico = Cmbdescricao->currentText().left(30).trimmed().toUpper();
    if (d.nome_servico.isEmpty())
        d.nome_servico = " ";
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(Txtvl_fixo->text(), &ok);
    // Text that cannot be read as a number counts as zero. Both callers run caixasGravaveis on the
    // amount fields first.
    d.vl_fixo = ok ? v : db::Dinheiro();
    // A single space stands for no accounting code chosen.
    d.Cod_contabil = CmbCod_Contabil->currentIndex() < 0 ? " " : CmbCod_Contabil->currentText();
    d.cod_servicoCC = codigoEscolhido(CmbCod_ServicoCC);
    d.Cod_ServicoDA = codigoEscolhido(CmbCod_ServicoDA);
    d.Situacao = situacaoCodigo(cmbSituacao->currentText());
    d.tributado = TxtTributado->text().trimmed().isEmpty() ? "N" : TxtTributado->text().trimmed().toUpper();
    d.sujeitoDivAtiva =
        TxtSujeitoDivAtiva->text().trimmed().isEmpty() ? "N" : TxtSujeitoDivAtiva->text().trimmed().toUpper();
    d.descricao_especificada = txtDescricao_especificada->text().trimmed().left(250).toUpper();
    if (d.tipo == "T") {
        d.perc_agua = db::Dinheiro::deTexto(Txtperc_agua->text(), &ok);
        if (!ok)
            d.perc_agua = {};
        d.perc_esgo = db::Dinheiro::deTexto(Txtperc_esgo->text(), &ok);
        if (!ok)
            d.perc_esgo = {};
    } else if (d.tipo == "S") {
        const QString h = Txtconverte_hora->text().trimmed().toUpper();
        d.converte_hora = h.isEmpty() ? "N" : h;
    } else {
        d.unidade = txtunidade->text().trimmed().isEmpty() ? " " : txtunidade->text().trimmed();
        const QString m = Cmbmultiplica_por_metragem->currentText();
        // Reverse of the mapping in mostra; the two must change together, or a saved row would
        // come back with another choice.
        d.multiplica_por_metragem = m == kMetAgua ? "1" : m == kMetEsgoto ? "2" : "0";
        d.converte_hora = CmbExibe_OS->currentText() == "SIM" ? "S" : "N";
    }
    // An absent box and a box without a choice both give an empty string, so the record has four
    // entries whether or not the categorised codes are in use.
    for (int i = 0; i < 4; ++i)
        d.categorizados[i] =
            cmbCodContabilCateg[i] && cmbCodContabilCateg[i]->currentIndex() >= 0 ? cmbCodContabilCateg[i]->currentText()
                                                                                  : QString();
    return d;
}

// Common ending of insertion, change, renaming and deletion. Limpar_Variaveis leaves the
// description as it is, so it is emptied here to make room for the next item.
void frmCadServTaxMat::terminaOperacao()
{
    Limpar_Variaveis();
    estado(false, false);
    Cmbdescricao->setFocus();
    Cmbdescricao->setCurrentIndex(-1);
    Cmbdescricao->setEditText({});
}

// Three outcomes: a failed call returns to the description, a code of 0 means the name is taken,
// and another code is that of the new row.
void frmCadServTaxMat::cmdinserir_Click()
{
    Desliga_Relogio();
    if (Cmbdescricao->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar a descrição!"), caixa::Informacao, kCadastroServ);
        return;
    }
    if (!caixasGravaveis({Txtvl_fixo, Txtperc_agua, Txtperc_esgo}, kCadastroServ))
        return;
    const DadosServico d = Atualiza_campos();
    qint64 codigo = -1;
    Protecao p;
    if (!p([&] { codigo = insereServico(*rq::estado().Conexao_Requerimento, d, categorizado_, kJanelaServ); })) {
        Cmbdescricao->setFocus();
        return;
    }
    // The fields stay as they are after this message, and nothing is added to the list.
    if (codigo == 0) {
        caixa::MsgBox(QString::fromUtf8("Descrição já cadastrada no ") + textoTipoServico(d.tipo) + ". Verifique...!",
                      caixa::Informacao, kCadastroServ);
        return;
    }
    // Appended directly, which spares a reload of the whole list; the new code goes along as item
    // data.
    Cmbdescricao->addItem(d.nome_servico, codigo);
    terminaOperacao();
}

// Writes the fields over the held row.
void frmCadServTaxMat::CmdAlterar_Click()
{
    Desliga_Relogio();
    if (Cmbdescricao->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar a descrição!"), caixa::Informacao, kCadastroServ);
        return;
    }
    // Without a held row there is nothing to change. The later handlers make the same test before
    // reading the first row, which would not exist.
    if (!reserva_ || reserva_->linhas().isEmpty())
        return;
    if (!caixasGravaveis({Txtvl_fixo, Txtperc_agua, Txtperc_esgo}, kCadastroServ))
        return;
    const DadosServico d = Atualiza_campos();
    Protecao p;
    // When the row was changed elsewhere the second function shows it again as stored. The result
    // is false in that case too, so terminaOperacao does not clear it.
    if (!rq::ProtegeCarga(p, [&] { alteraServico(*reserva_, d, categorizado_, kJanelaServ); },
                          [this] { Ve_se_existe(); }, kCadastroServ)) {
        Cmbdescricao->setFocus();
        return;
    }
    terminaOperacao();
}

void frmCadServTaxMat::cmdAlt_nome_Click()
{
    Desliga_Relogio();
    if (!reserva_ || reserva_->linhas().isEmpty())
        return;
    const QString atual = reserva_->linhas().front().text("nome_servico").trimmed();
    const QString resposta = caixa::InputBox(QString::fromUtf8("Digite a nova descrição:"),
                                             QString::fromUtf8("Alteração da descrição"), atual);
    // The row stays held and on screen after a blank answer, so the clock stopped at the top has
    // to start again.
    if (resposta.trimmed().isEmpty()) {
        Liga_relogio();
        return;
    }
    // The same cut and case as a typed description, so the new name can be found later by
    // Ve_se_existe.
    const QString novo = resposta.left(30).trimmed().toUpper();
    bool feito = false, recarregada = false;
    Protecao p;
    if (!rq::ProtegeCarga(
            p, [&] { feito = renomeiaServico(*reserva_, novo, kJanelaServ); },
            [&] {
                recarregada = true;
                Ve_se_existe();
            },
            kCadastroServ)) {
        // After a reload the stored row is on screen and must not be cleared; other failures end
        // the edit.
        if (!recarregada)
            terminaOperacao();
        return;
    }
    // False without an error means another entry of this kind already has the name. The edit ends
    // here as well, after the message.
    if (!feito) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Descrição já existente no ") + textoTipoServico(tipoAtual()) +
                          ". Verifique...!",
                      caixa::Critico, kDadosServ);
    } else {
        // The entry is replaced by a new one under the new name. Its code is read before the
        // removal, which discards the item data; if the old name is not in the list, the new entry
        // gets no code.
        const int i = Cmbdescricao->findText(atual);
        const QVariant codigo = i >= 0 ? Cmbdescricao->itemData(i) : QVariant();
        if (i >= 0)
            Cmbdescricao->removeItem(i);
        Cmbdescricao->addItem(novo, codigo);
    }
    terminaOperacao();
}

// excluiServico answers with the table that still uses the item, or with an empty text when the
// row was deleted.
void frmCadServTaxMat::cmdExcluir_Click()
{
    Desliga_Relogio();
    if (Cmbdescricao->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("É necessário indicar a descrição!"), caixa::Informacao, kCadastroServ);
        return;
    }
    if (!reserva_ || reserva_->linhas().isEmpty())
        return;
    // Taken before the deletion, to find the list entry afterwards.
    const QString nome = reserva_->linhas().front().text("nome_servico").trimmed();
    QString tabela;
    Protecao p;
    if (!rq::ProtegeCarga(p, [&] { tabela = excluiServico(*reserva_, categorizado_, kJanelaServ); },
                          [this] { Ve_se_existe(); }, kCadastroServ)) {
        Cmbdescricao->setFocus();
        return;
    }
    if (!tabela.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(mensagemServicoEmUso(tabela), caixa::Critico, kDadosServ);
        // The item is in use and was not deleted, so the row remains held and the clock has to run
        // again.
        Liga_relogio();
        return;
    }
    const int i = Cmbdescricao->findText(nome);
    if (i >= 0)
        Cmbdescricao->removeItem(i);
    terminaOperacao();
}

// Ends the edit but leaves the values on screen for reading; with the row released, all four
// action buttons go off.
void frmCadServTaxMat::cmdconsulta_Click()
{
    libera();
    estado(false, false);
}

void frmCadServTaxMat::TimeOut_Timer()
{
    // An unfinished edit ends here, as in every other register: the row
    // held for it is given up.
    cmdconsulta_Click();
    // The handler called above leaves the values visible, so an expired edit clears them
    // separately.
    limpaCampos();
}

// Gives up any held row, then prints one report for each kind that has rows. One destination is
// asked for and used for all of them.
void frmCadServTaxMat::CmdImprimir_Click()
{
    cmdconsulta_Click();
    const QString titulo = QString::fromUtf8("Controle de Impressão");
    const rq::Estado &e = rq::estado();
    QStringList tipos;
    Protecao p;
    if (!p([&] {
            for (const db::Row &r : e.Conexao_Requerimento->query("SELECT DISTINCT tipo FROM Servico"))
                tipos << r.text("tipo").trimmed();
        }))
        return;
    if (tipos.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Nenhum registro a ser impresso."), caixa::Informacao, titulo);
    } else {
        const int destino = Pergunta_DestinoImpressao();
        if (destino < 0)
            return;
        struct Lista {
            QString tipo, modelo;
            int operacao;
        };
        // With only M and S registered, cadMaterial.rpt and Cadservico.rpt are printed and
        // recorded as 278 and 288, and the tax report is skipped.
        for (const Lista &l : {Lista{"M", "cadMaterial.rpt", 278}, Lista{"T", "Cadtaxa.rpt", 292},
                               Lista{"S", "Cadservico.rpt", 288}}) {
            if (!tipos.contains(l.tipo))
                continue;
            if (!p([&] {
                    RptPrint.Reset();
                    RptPrint.setDestination(destino);
                    RptPrint.setReportFileName(e.DirExe_Requerimento + "/" + l.modelo);
                    // All three kinds are in the same table, so the formula keeps each report to
                    // its own.
                    RptPrint.setSelectionFormula("{Servico.tipo} = '" + l.tipo + "'");
                    RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "SERVICO"));
                    RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
                    Conecta_Relatorio(RptPrint);
                    RptPrint.PrintReport();
                }))
                return;
            // Recorded right after each report, so a failure in a later one does not lose the
            // record of those already printed.
            cadastros::auditaListagem(l.operacao, " ", kJanelaServ);
        }
    }
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("Término da impressão"), caixa::Informacao, titulo);
}

void frmCadServTaxMat::cmdHelp_Click()
{
    caixa::MsgBox(QString::fromUtf8("Cadastramento de códigos contabeis, quando se utilizar a parametrização de Código "
                                    "Contabil Categorizado.\n\nNa emissão do BDA ou relatórios contábeis (Mapas de "
                                    "Faturamento, Estorno, Inclusão) quando o serviço for Positivo ou Negativo terão "
                                    "códigos contabeis individualizados.\nNos relatórios irão sair com a terminologia "
                                    "de Conta Débito e Conta Crédito."),
                  caixa::Informacao, kDadosServ);
}

void frmCadServTaxMat::CmdFinalizar_Click()
{
    // The MDI frame is the parent when there is one, and closing it takes this window along.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Releases the row first, then discards the lease object together with the callback that points at
// this window. Later calls to libera find no lease and only stop the clock.
void frmCadServTaxMat::Fecha_Tab()
{
    libera();
    reserva_.reset();
}

void frmCadServTaxMat::closeEvent(QCloseEvent *e)
{
    // The release runs once even if the close event arrives again.
    if (!fechando_) {
        fechando_ = true;
        Fecha_Tab();
    }
    QWidget::closeEvent(e);
}

// Puts a field into its final form when it is left: the special description goes to upper case,
// amounts get their decimals and flags become one capital letter. Unreadable amounts such as "abc"
// turn into zero, a blank flag into N and "s" into S.
void frmCadServTaxMat::saiDosCampos(QObject *o)
{
    if (o == txtDescricao_especificada) {
        txtDescricao_especificada->setText(txtDescricao_especificada->text().toUpper());
    } else if (o == Txtvl_fixo) {
        bool ok = false;
        const db::Dinheiro v = db::Dinheiro::deTexto(Txtvl_fixo->text(), &ok);
        Txtvl_fixo->setText(FormataNumero(ok ? v : db::Dinheiro(), 4, true));
    } else if (o == Txtperc_agua || o == Txtperc_esgo) {
        auto *t = static_cast<QLineEdit *>(o);
        bool ok = false;
        const db::Dinheiro v = db::Dinheiro::deTexto(t->text(), &ok);
        t->setText(FormataNumero(ok ? v : db::Dinheiro(), 2, true));
    } else if (o == Txtconverte_hora || o == TxtTributado || o == TxtSujeitoDivAtiva) {
        auto *t = static_cast<QLineEdit *>(o);
        t->setText(t->text().trimmed().isEmpty() ? "N" : t->text().toUpper());
    }
}

bool frmCadServTaxMat::eventFilter(QObject *o, QEvent *e)
{
    const bool descricao = o == Cmbdescricao || o == Cmbdescricao->lineEdit();
    if (descricao && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (t == "\"" || t == "'")
            return true; // quotes never reach the description
    }
    if (descricao && o == Cmbdescricao->lineEdit() && e->type() == QEvent::FocusIn) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening the list or switching windows is not a new entry into the field; without this
        // test, returning from another program would clear the fields and release the held row.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            Cmbdescricao_GotFocus();
    }
    if (descricao && o == Cmbdescricao->lineEdit() && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            Cmbdescricao_LostFocus();
    }
    // Focus reasons are not checked here, because formatting a value that is already formatted
    // gives the same text.
    if (!descricao && e->type() == QEvent::FocusOut && qobject_cast<QLineEdit *>(o))
        saiDosCampos(o);
    if (e->type() == QEvent::KeyPress)
        for (QComboBox *b : cmbCodContabilCateg)
            if (b && o == b) {
                const int k = static_cast<QKeyEvent *>(e)->key();
                // Clears the choice and consumes the key, so the box does not handle it as well.
                if (k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_Escape) {
                    b->setCurrentIndex(-1);
                    return true;
                }
            }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::registers
