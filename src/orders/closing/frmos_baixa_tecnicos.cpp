// Tab 5: the water and sewer network and branch data of the connection
// (DadosAdicionaisUsuario02, accounts database). The lists show words and
// the row keeps codes; the commit writes the row through its transaction's
// connection (baixa::GravaDadosTecnicos), and the batch returns audit what
// they change (operation 450).

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_tecnicos.h"
#include "orders/closing/frmos_baixa.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/entradas_adicionais.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

namespace {

// The words of a coded list, in list order, and the code each stores.
struct DtCodigo {
    const char *palavra;
    const char *codigo;
};
const std::vector<DtCodigo> kDtLadoRede{{"LADO PAR", "P"}, {"LADO IMPAR", "I"}, {"DESCONHECIDO", "0"}};
const std::vector<DtCodigo> kDtLadoRamal{{"DIREITO", "D"}, {"ESQUERDO", "E"}, {"MEIO", "M"}, {"DESCONHECIDO", "0"}};
const std::vector<DtCodigo> kDtReferencia{{"DIREITO", "D"}, {"ESQUERDO", "E"}, {"DESCONHECIDO", "0"}};
const std::vector<DtCodigo> kDtConservacao{{"-", "0"}, {"BOM", "1"}, {"RUIM", "2"}};
const std::vector<DtCodigo> kDtPavimentacao{{"-", "0"}, {"ASFALTO", "1"}, {"BLOQUETE", "2"}, {"TERRA", "3"},
                                           {"PEDRA", "4"}};

// The word a stored code shows; `outro` for any code not in the list.
QString dtPalavra(const std::vector<DtCodigo> &t, const QString &codigo, const QString &outro)
{
    for (const DtCodigo &c : t)
        if (codigo.trimmed() == c.codigo && QString(c.codigo) != "0")
            return c.palavra;
    return outro;
}

// The code a list's word stores: "0" for none or an unknown word.
QString dtCodigo(const std::vector<DtCodigo> &t, const QComboBox *lista)
{
    const QString w = lista->currentIndex() < 0 ? QString() : lista->currentText().trimmed();
    for (const DtCodigo &c : t)
        if (w == c.palavra)
            return c.codigo;
    return "0";
}

// The code of a material or place entry: its last two characters.
qint64 dtMaterial(const QComboBox *lista)
{
    if (lista->currentIndex() < 0 || lista->currentText().trimmed().isEmpty())
        return 0;
    return CodigoEntradaMaterial(lista->currentText()).value_or(0);
}

} // namespace

void FrmOS_Baixa::montaDadosTecnicos()
{
    auto *g = new QGridLayout(tabDadosTecnicos);
    const QString cab[] = {QString(), u("Lado"), u("Localização"), u("Dist."), u("Prof."), u("Diâm."), u("Material"),
                           QString()};
    for (int k = 0; k < 8; ++k)
        g->addWidget(new QLabel(cab[k]), 0, k);
    auto lista = [this](const char *nome) {
        auto *c = new QComboBox;
        c->setObjectName(nome);
        c->installEventFilter(this);
        return c;
    };
    auto caixa = [this](const char *nome) {
        auto *c = new QLineEdit;
        c->setObjectName(nome);
        c->installEventFilter(this);
        return c;
    };
    auto botao = [](const char *nome) {
        auto *b = new QPushButton("+");
        b->setObjectName(nome);
        return b;
    };
    struct Linha {
        QString rotulo;
        QComboBox **lado, **loc, **mat, **cons, **pav;
        QLineEdit **ext, **prof, **diam;
        const char *nLado, *nLoc, *nExt, *nProf, *nDiam, *nMat, *nCons, *nPav;
        QPushButton **addLoc, **addMat;
        const char *nAddLoc, *nAddMat;
    };
    const Linha linhas[] = {
        {u("Rede:"), &CmbLado_Rede_Agua, &CmbLoc_Rede_Agua, &CmbCod_RedeMat_agua, &CmbConservacao_rede_agua,
         &CmbPavimentacao_rede_agua, &TxtExtensao_Rede_Agua, &TxtProfundidade_Rede_Agua, &TxtDiametro_Rede_Agua,
         "CmbLado_Rede_Agua", "CmbLoc_Rede_Agua", "TxtExtensao_Rede_Agua", "TxtProfundidade_Rede_Agua",
         "TxtDiametro_Rede_Agua", "CmbCod_RedeMat_agua", "CmbConservacao_rede_agua", "CmbPavimentacao_rede_agua",
         &CmdAdicionarRefRedeAgua, &CmdAdicionarMatRedeAgua, "CmdAdicionarRefRedeAgua", "CmdAdicionarMatRedeAgua"},
        {u("Ramal:"), &CmbLado_Ramal_Agua, &CmbRef_Ramal_Agua, &CmbCod_RamalMat_agua, &CmbConservacao_ramal_agua,
         &CmbPavimentacao_ramal_agua, &TxtExtensao_Ramal_Agua, &txtProfundidade_Ramal_Agua, &TxtDiametro_Ramal_Agua,
         "CmbLado_Ramal_Agua", "CmbRef_Ramal_Agua", "TxtExtensao_Ramal_Agua", "txtProfundidade_Ramal_Agua",
         "TxtDiametro_Ramal_Agua", "CmbCod_RamalMat_agua", "CmbConservacao_ramal_agua", "CmbPavimentacao_ramal_agua",
         nullptr, &CmdAdicionarMatRamalAgua, nullptr, "CmdAdicionarMatRamalAgua"},
        {u("Rede:"), &CmbLado_Rede_Esgoto, &CmbLoc_Rede_Esgo, &CmbCod_RedeMat_esgo, &CmbConservacao_rede_esgoto,
         &CmbPavimentacao_rede_esgoto, &TxtExtensao_Rede_Esgoto, &TxtProfundidade_Rede_Esgoto,
         &TxtDiametro_Rede_Esgoto, "CmbLado_Rede_Esgoto", "CmbLoc_Rede_Esgo", "TxtExtensao_Rede_Esgoto",
         "TxtProfundidade_Rede_Esgoto", "TxtDiametro_Rede_Esgoto", "CmbCod_RedeMat_esgo", "CmbConservacao_rede_esgoto",
         "CmbPavimentacao_rede_esgoto", &CmdAdicionarRefRedeEsgoto, &CmdAdicionarMatRedeEsgo,
         "CmdAdicionarRefRedeEsgoto", "CmdAdicionarMatRedeEsgo"},
        {u("Ramal:"), &CmbLado_Ramal_Esgoto, &CmbRef_Ramal_Esgoto, &CmbCod_RamalMat_esgo, &CmbConservacao_ramal_esgoto,
         &CmbPavimentacao_ramal_esgoto, &TxtExtensao_Ramal_Esgoto, &TxtProfundidade_Ramal_Esgoto,
         &TxtDiametro_Ramal_Esgoto, "CmbLado_Ramal_Esgoto", "CmbRef_Ramal_Esgoto", "TxtExtensao_Ramal_Esgoto",
         "TxtProfundidade_Ramal_Esgoto", "TxtDiametro_Ramal_Esgoto", "CmbCod_RamalMat_esgo",
         "CmbConservacao_ramal_esgoto", "CmbPavimentacao_ramal_esgoto", nullptr, &CmdAdicionarMatRamalEsgo, nullptr,
         "CmdAdicionarMatRamalEsgo"},
    };
    int r = 1;
    for (const Linha &l : linhas) {
        g->addWidget(new QLabel(l.rotulo), r, 0);
        g->addWidget(*l.lado = lista(l.nLado), r, 1);
        g->addWidget(*l.loc = lista(l.nLoc), r, 2);
        g->addWidget(*l.ext = caixa(l.nExt), r, 3);
        g->addWidget(*l.prof = caixa(l.nProf), r, 4);
        g->addWidget(*l.diam = caixa(l.nDiam), r, 5);
        g->addWidget(*l.mat = lista(l.nMat), r, 6);
        auto *botoes = new QHBoxLayout;
        if (l.addLoc)
            botoes->addWidget(*l.addLoc = botao(l.nAddLoc));
        botoes->addWidget(*l.addMat = botao(l.nAddMat));
        g->addLayout(botoes, r, 7);
        *l.cons = lista(l.nCons);
        *l.pav = lista(l.nPav);
        ++r;
    }
    g->addWidget(new QLabel(u("Macro:")), r, 0);
    MskMacro = caixa("MskMacro");
    MskMacro->setInputMask("999");
    g->addWidget(MskMacro, r, 1);
    ++r;
    const std::pair<QString, QComboBox *> estados[] = {
        {u("Conservação rede:"), CmbConservacao_rede_agua},      {u("Conservação ramal:"), CmbConservacao_ramal_agua},
        {u("Pavimentação rede:"), CmbPavimentacao_rede_agua},    {u("Pavimentação ramal:"), CmbPavimentacao_ramal_agua},
        {u("Conservação rede:"), CmbConservacao_rede_esgoto},    {u("Conservação ramal:"), CmbConservacao_ramal_esgoto},
        {u("Pavimentação rede:"), CmbPavimentacao_rede_esgoto},  {u("Pavimentação ramal:"), CmbPavimentacao_ramal_esgoto},
    };
    for (int k = 0; k < 8; ++k) {
        g->addWidget(new QLabel(estados[k].first), r + k % 4, k < 4 ? 0 : 4);
        g->addWidget(estados[k].second, r + k % 4, k < 4 ? 1 : 5, 1, 2);
    }

    auto enche = [](QComboBox *c, const std::vector<DtCodigo> &t) {
        for (const DtCodigo &x : t)
            c->addItem(x.palavra);
        c->setCurrentIndex(-1);
    };
    for (QComboBox *c : {CmbLado_Rede_Agua, CmbLado_Rede_Esgoto})
        enche(c, kDtLadoRede);
    for (QComboBox *c : {CmbLado_Ramal_Agua, CmbLado_Ramal_Esgoto})
        enche(c, kDtLadoRamal);
    for (QComboBox *c : {CmbRef_Ramal_Agua, CmbRef_Ramal_Esgoto})
        enche(c, kDtReferencia);
    for (QComboBox *c : {CmbConservacao_rede_agua, CmbConservacao_ramal_agua, CmbConservacao_rede_esgoto,
                         CmbConservacao_ramal_esgoto})
        enche(c, kDtConservacao);
    for (QComboBox *c : {CmbPavimentacao_rede_agua, CmbPavimentacao_ramal_agua, CmbPavimentacao_rede_esgoto,
                         CmbPavimentacao_ramal_esgoto})
        enche(c, kDtPavimentacao);

    const std::pair<QPushButton *, int> adicionar[] = {
        {CmdAdicionarMatRamalAgua, 0}, {CmdAdicionarMatRedeAgua, 1},   {CmdAdicionarMatRamalEsgo, 2},
        {CmdAdicionarMatRedeEsgo, 3},  {CmdAdicionarRefRedeAgua, 4},   {CmdAdicionarRefRedeEsgoto, 5}};
    for (const auto &[b, tipo] : adicionar) {
        const int t = tipo;
        connect(b, &QPushButton::clicked, this,
                [this, t] { executaAcaoValores("Frmcadusuario_AdicMat", {QString::number(t), "2"}, this); });
    }

    ganchos.BuscaDadosAdicionaisUsuario02 = [this] { BuscaDadosAdicionaisUsuario02(); };
    // The tab's lists and boxes are all made above: looked up once, not at
    // every reset.
    ganchos.LimpaDadosTecnicos = [listas = tabDadosTecnicos->findChildren<QComboBox *>(),
                                  caixas = tabDadosTecnicos->findChildren<QLineEdit *>()] {
        for (QComboBox *c : listas)
            baixa::desmarca(c);
        for (QLineEdit *e : caixas)
            baixa::esvazia(e);
    };
}

void FrmOS_Baixa::EncheCombo_MaterialRedeRamal(int tipo, const QString &texto)
{
    QComboBox *listas[] = {CmbCod_RamalMat_agua, CmbCod_RedeMat_agua, CmbCod_RamalMat_esgo,
                           CmbCod_RedeMat_esgo,  CmbLoc_Rede_Agua,    CmbLoc_Rede_Esgo};
    QString antes[6];
    for (int k = 0; k < 6; ++k) {
        antes[k] = listas[k]->currentIndex() < 0 ? QString() : listas[k]->currentText();
        listas[k]->clear();
    }
    for (const auto &[t, m] : baixa::MateriaisRedeRamal(*estado().Conexao_Contas))
        if (t >= 0 && t <= 5)
            listas[t]->addItem(EntradaMaterial(m.descricao, m.codigo), m.codigo);
    for (int k = 0; k < 6; ++k) {
        int i = antes[k].trimmed().isEmpty() ? -1 : listas[k]->findText(antes[k]);
        // A bare description (the returns' hand-over) chooses the entry of its type by description.
        if (k == tipo && !texto.trimmed().isEmpty()) {
            i = -1;
            for (int j = 0; j < listas[k]->count() && i < 0; ++j)
                if (listas[k]->itemText(j).left(30).trimmed() == texto.trimmed() || listas[k]->itemText(j) == texto)
                    i = j;
        }
        listas[k]->setCurrentIndex(i);
    }
}

void FrmOS_Baixa::BuscaDadosAdicionaisUsuario02()
{
    const db::Row &d = rsDadosAdicionais02;
    auto numero = [&](QLineEdit *e, const char *col) {
        const db::Dinheiro v = db::Dinheiro::deVariant(d.value(col));
        if (v > db::Dinheiro())
            e->setText(baixa::NumeroBr(v, 2));
    };
    auto material = [&](QComboBox *c, const char *col) {
        const qint64 v = d.integer(col);
        int i = -1;
        for (int j = 0; j < c->count() && i < 0 && !d.isNull(col); ++j)
            if (CodigoEntradaMaterial(c->itemText(j)).value_or(-1) == v)
                i = j;
        c->setCurrentIndex(i);
    };
    auto codigo = [&](QComboBox *c, const std::vector<DtCodigo> &t, const char *col, const QString &outro) {
        c->setCurrentIndex(c->findText(dtPalavra(t, d.isNull(col) ? QString() : d.text(col), outro)));
    };
    codigo(CmbLado_Rede_Agua, kDtLadoRede, "lado_rede_agua", "DESCONHECIDO");
    material(CmbLoc_Rede_Agua, "Loc_Rede_Agua");
    numero(TxtExtensao_Rede_Agua, "extensao_rede_agua");
    numero(TxtProfundidade_Rede_Agua, "profundidade_rede_agua");
    numero(TxtDiametro_Rede_Agua, "Diametro_rede_agua");
    material(CmbCod_RedeMat_agua, "Cod_RedeMat_Agua");
    codigo(CmbLado_Ramal_Agua, kDtLadoRamal, "lado_ramal_agua", "DESCONHECIDO");
    codigo(CmbRef_Ramal_Agua, kDtReferencia, "ref_ramal_agua", "DESCONHECIDO");
    numero(TxtExtensao_Ramal_Agua, "extensao_ramal_agua");
    numero(txtProfundidade_Ramal_Agua, "profundidade_ramal_agua");
    numero(TxtDiametro_Ramal_Agua, "Diametro_ramal_agua");
    material(CmbCod_RamalMat_agua, "Cod_RamalMat_Agua");
    // A missing macro code shows the empty box, as 0 does.
    const qint64 macro = d.integer("macro");
    MskMacro->setText(macro == 0 ? QString() : zeros(macro, 3));
    codigo(CmbLado_Rede_Esgoto, kDtLadoRede, "lado_rede_esgoto", "DESCONHECIDO");
    material(CmbLoc_Rede_Esgo, "Loc_Rede_Esgo");
    numero(TxtExtensao_Rede_Esgoto, "extensao_rede_esgoto");
    numero(TxtProfundidade_Rede_Esgoto, "profundidade_rede_esgoto");
    numero(TxtDiametro_Rede_Esgoto, "Diametro_rede_esgoto");
    material(CmbCod_RedeMat_esgo, "Cod_RedeMat_Esgo");
    codigo(CmbLado_Ramal_Esgoto, kDtLadoRamal, "lado_ramal_esgoto", "DESCONHECIDO");
    codigo(CmbRef_Ramal_Esgoto, kDtReferencia, "ref_ramal_esgoto", "DESCONHECIDO");
    numero(TxtExtensao_Ramal_Esgoto, "extensao_ramal_esgoto");
    numero(TxtProfundidade_Ramal_Esgoto, "profundidade_ramal_esgoto");
    numero(TxtDiametro_Ramal_Esgoto, "Diametro_ramal_esgoto");
    material(CmbCod_RamalMat_esgo, "Cod_RamalMat_Esgo");
    codigo(CmbConservacao_rede_agua, kDtConservacao, "conservacao_rede_agua", "-");
    codigo(CmbConservacao_ramal_agua, kDtConservacao, "conservacao_ramal_agua", "-");
    codigo(CmbConservacao_rede_esgoto, kDtConservacao, "conservacao_rede_esgoto", "-");
    codigo(CmbConservacao_ramal_esgoto, kDtConservacao, "conservacao_ramal_esgoto", "-");
    codigo(CmbPavimentacao_rede_agua, kDtPavimentacao, "pavimentacao_rede_agua", "-");
    codigo(CmbPavimentacao_ramal_agua, kDtPavimentacao, "pavimentacao_ramal_agua", "-");
    codigo(CmbPavimentacao_rede_esgoto, kDtPavimentacao, "pavimentacao_rede_esgoto", "-");
    codigo(CmbPavimentacao_ramal_esgoto, kDtPavimentacao, "pavimentacao_ramal_esgoto", "-");
    // A missing length counts as none.
    vExtensaoRamalAgua = db::Dinheiro::deVariant(d.value("extensao_ramal_agua"));
    vExtensaoRamalEsgoto = db::Dinheiro::deVariant(d.value("extensao_ramal_esgoto"));
}

void FrmOS_Baixa::DadosTecnicos_LostFocus(QLineEdit *caixa)
{
    const QString t = caixa->text();
    if (t.trimmed().isEmpty())
        return;
    bool ok = false;
    const db::Dinheiro v = baixa::LeNumeroBr(t, &ok);
    if (!ok) {
        caixa->clear();
        return;
    }
    caixa->setText(baixa::NumeroBr(v, 2));
    // The stored length follows the box, kept to its two decimals.
    const db::Dinheiro metros = db::Dinheiro::deTexto(v.texto(2));
    if (caixa == TxtExtensao_Ramal_Agua)
        vExtensaoRamalAgua = metros;
    else if (caixa == TxtExtensao_Ramal_Esgoto)
        vExtensaoRamalEsgoto = metros;
}

void FrmOS_Baixa::DadosTecnicos_KeyUp(QComboBox *lista, int tecla)
{
    const bool estado = lista->objectName().startsWith("CmbConservacao") || lista->objectName().startsWith("CmbPavimentacao");
    if (tecla == Qt::Key_Delete || (estado && (tecla == Qt::Key_Backspace || tecla == Qt::Key_Escape)))
        lista->setCurrentIndex(-1);
}

bool FrmOS_Baixa::tecnicosEvento(QObject *obj, QEvent *ev)
{
    if (!tabDadosTecnicos || !tabDadosTecnicos->isAncestorOf(qobject_cast<QWidget *>(obj)))
        return false;
    if (ev->type() == QEvent::FocusOut) {
        if (auto *e = qobject_cast<QLineEdit *>(obj); e && e != MskMacro)
            DadosTecnicos_LostFocus(e);
    } else if (ev->type() == QEvent::KeyRelease) {
        if (auto *c = qobject_cast<QComboBox *>(obj))
            DadosTecnicos_KeyUp(c, static_cast<QKeyEvent *>(ev)->key());
    }
    return false;
}

int FrmOS_Baixa::Checa_ModificacoesDadosTecnicos(db::Connection &c, const QMap<QString, QVariant> &atribuidos)
{
    return baixa::Checa_ModificacoesDadosTecnicos(*this, c, atribuidos);
}

QVector<db::Alteracao> FrmOS_Baixa::valoresDadosTecnicos() const
{
    auto valor = [](const QLineEdit *e) { return baixa::LeNumeroBr(e->text()).paraBanco(); };
    return {{"lado_rede_agua", dtCodigo(kDtLadoRede, CmbLado_Rede_Agua)},
            {"Loc_Rede_Agua", dtMaterial(CmbLoc_Rede_Agua)},
            {"extensao_rede_agua", valor(TxtExtensao_Rede_Agua)},
            {"profundidade_rede_agua", valor(TxtProfundidade_Rede_Agua)},
            {"Diametro_rede_agua", valor(TxtDiametro_Rede_Agua)},
            {"Cod_RedeMat_Agua", dtMaterial(CmbCod_RedeMat_agua)},
            {"lado_ramal_agua", dtCodigo(kDtLadoRamal, CmbLado_Ramal_Agua)},
            {"ref_ramal_agua", dtCodigo(kDtReferencia, CmbRef_Ramal_Agua)},
            {"extensao_ramal_agua", valor(TxtExtensao_Ramal_Agua)},
            {"profundidade_ramal_agua", valor(txtProfundidade_Ramal_Agua)},
            {"Diametro_ramal_agua", valor(TxtDiametro_Ramal_Agua)},
            {"Cod_RamalMat_Agua", dtMaterial(CmbCod_RamalMat_agua)},
            {"macro", MskMacro->text().trimmed().toLongLong()},
            {"lado_rede_esgoto", dtCodigo(kDtLadoRede, CmbLado_Rede_Esgoto)},
            {"Loc_Rede_Esgo", dtMaterial(CmbLoc_Rede_Esgo)},
            {"extensao_rede_esgoto", valor(TxtExtensao_Rede_Esgoto)},
            {"profundidade_rede_esgoto", valor(TxtProfundidade_Rede_Esgoto)},
            {"Diametro_rede_esgoto", valor(TxtDiametro_Rede_Esgoto)},
            {"Cod_RedeMat_Esgo", dtMaterial(CmbCod_RedeMat_esgo)},
            {"lado_ramal_esgoto", dtCodigo(kDtLadoRamal, CmbLado_Ramal_Esgoto)},
            {"ref_ramal_esgoto", dtCodigo(kDtReferencia, CmbRef_Ramal_Esgoto)},
            {"extensao_ramal_esgoto", valor(TxtExtensao_Ramal_Esgoto)},
            {"profundidade_ramal_esgoto", valor(TxtProfundidade_Ramal_Esgoto)},
            {"Diametro_ramal_esgoto", valor(TxtDiametro_Ramal_Esgoto)},
            {"Cod_RamalMat_Esgo", dtMaterial(CmbCod_RamalMat_esgo)},
            {"conservacao_rede_agua", dtCodigo(kDtConservacao, CmbConservacao_rede_agua).toInt()},
            {"conservacao_ramal_agua", dtCodigo(kDtConservacao, CmbConservacao_ramal_agua).toInt()},
            {"conservacao_rede_esgoto", dtCodigo(kDtConservacao, CmbConservacao_rede_esgoto).toInt()},
            {"conservacao_ramal_esgoto", dtCodigo(kDtConservacao, CmbConservacao_ramal_esgoto).toInt()},
            {"pavimentacao_rede_agua", dtCodigo(kDtPavimentacao, CmbPavimentacao_rede_agua).toInt()},
            {"pavimentacao_ramal_agua", dtCodigo(kDtPavimentacao, CmbPavimentacao_ramal_agua).toInt()},
            {"pavimentacao_rede_esgoto", dtCodigo(kDtPavimentacao, CmbPavimentacao_rede_esgoto).toInt()},
            {"pavimentacao_ramal_esgoto", dtCodigo(kDtPavimentacao, CmbPavimentacao_ramal_esgoto).toInt()}};
}

void FrmOS_Baixa::lembraDadosTecnicos(const db::Binds &chave, const QString &onde)
{
    vCargaTecnicos = lembraLinha("DadosAdicionaisUsuario02", onde, chave, rsDadosAdicionais02, valoresDadosTecnicos(),
                                 {}, ConexaoContas().ownDb());
}

baixa::DadosTecnicos FrmOS_Baixa::colheDadosTecnicos() const
{
    baixa::DadosTecnicos t;
    t.valores = valoresDadosTecnicos();
    t.vazio = MskMacro->text().trimmed().toLongLong() == 0;
    for (const QLineEdit *e : {TxtExtensao_Rede_Agua, TxtProfundidade_Rede_Agua, TxtDiametro_Rede_Agua,
                               TxtExtensao_Ramal_Agua, txtProfundidade_Ramal_Agua, TxtDiametro_Ramal_Agua,
                               TxtExtensao_Rede_Esgoto, TxtProfundidade_Rede_Esgoto, TxtDiametro_Rede_Esgoto,
                               TxtExtensao_Ramal_Esgoto, TxtProfundidade_Ramal_Esgoto, TxtDiametro_Ramal_Esgoto})
        t.vazio = t.vazio && e->text().trimmed().isEmpty();
    for (const QComboBox *l : {CmbCod_RedeMat_agua, CmbCod_RamalMat_agua, CmbCod_RedeMat_esgo, CmbCod_RamalMat_esgo})
        t.vazio = t.vazio && l->currentIndex() < 0;
    t.carga = vCargaTecnicos;
    return t;
}

} // namespace rq
