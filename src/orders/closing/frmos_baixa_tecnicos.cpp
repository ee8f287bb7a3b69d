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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>

namespace rq {

namespace {

using baixa::kLinhasTecnicas;
using baixa::ListaTecnica;

// A coded list's word ("" none).
QString dtPalavra(const QComboBox *lista)
{
    // The index decides, not the text: an editable list can hold typed text with no entry chosen.
    return lista->currentIndex() < 0 ? QString() : lista->currentText().trimmed();
}

// The code of the material or place entry chosen: its last two characters.
std::optional<qint64> dtMaterial(const QComboBox *lista)
{
    // Two kinds of "nothing" are kept apart: no entry chosen gives no value at all, while a blank
    // entry, or one whose code cannot be read, gives 0.
    if (lista->currentIndex() < 0)
        return std::nullopt;
    if (lista->currentText().trimmed().isEmpty())
        return 0;
    return CodigoEntradaMaterial(lista->currentText()).value_or(0);
}

// Chooses the first entry with the given code. With no code, or a code that no entry has, the list
// is left with nothing chosen.
void dtEscolheMaterial(QComboBox *lista, std::optional<qint64> codigo)
{
    int i = -1;
    // An entry without a readable code counts as -1 here, not as the 0 dtMaterial gives, so a
    // stored 0 does not choose it by accident.
    for (int j = 0; j < lista->count() && i < 0 && codigo; ++j)
        if (CodigoEntradaMaterial(lista->itemText(j)).value_or(-1) == *codigo)
            i = j;
    lista->setCurrentIndex(i);
}

// An empty text leaves the box alone instead of clearing it, so boxes still holding another
// order's numbers must be emptied first, which the LimpaDadosTecnicos hook is there for.
void dtMostraNumero(QLineEdit *caixa, const QString &texto)
{
    if (!texto.isEmpty())
        caixa->setText(texto);
}

// The boxes of the tab's four rows, as baixa::kLinhasTecnicas names their columns.
struct DtCaixas {
    // `local` is of two kinds: a list of words in some rows and a list of coded places in others.
    // `listaLocal` of the same row in kLinhasTecnicas says which, and both reading and filling
    // must ask it.
    QComboBox *lado, *local;
    QLineEdit *extensao, *profundidade, *diametro;
    QComboBox *material, *conservacao, *pavimentacao;
};
// The position is the link to kLinhasTecnicas and to CaixasTecnicas::linhas: water network, water
// branch, sewer network, sewer branch. Changing the order here alone would put one row's data in
// another row's boxes.
std::array<DtCaixas, 4> dtCaixas(const FrmOS_Baixa &j)
{
    return {{{j.CmbLado_Rede_Agua, j.CmbLoc_Rede_Agua, j.TxtExtensao_Rede_Agua, j.TxtProfundidade_Rede_Agua,
              j.TxtDiametro_Rede_Agua, j.CmbCod_RedeMat_agua, j.CmbConservacao_rede_agua, j.CmbPavimentacao_rede_agua},
             {j.CmbLado_Ramal_Agua, j.CmbRef_Ramal_Agua, j.TxtExtensao_Ramal_Agua, j.txtProfundidade_Ramal_Agua,
              j.TxtDiametro_Ramal_Agua, j.CmbCod_RamalMat_agua, j.CmbConservacao_ramal_agua, j.CmbPavimentacao_ramal_agua},
             {j.CmbLado_Rede_Esgoto, j.CmbLoc_Rede_Esgo, j.TxtExtensao_Rede_Esgoto, j.TxtProfundidade_Rede_Esgoto,
              j.TxtDiametro_Rede_Esgoto, j.CmbCod_RedeMat_esgo, j.CmbConservacao_rede_esgoto,
              j.CmbPavimentacao_rede_esgoto},
             {j.CmbLado_Ramal_Esgoto, j.CmbRef_Ramal_Esgoto, j.TxtExtensao_Ramal_Esgoto, j.TxtProfundidade_Ramal_Esgoto,
              j.TxtDiametro_Ramal_Esgoto, j.CmbCod_RamalMat_esgo, j.CmbConservacao_ramal_esgoto,
              j.CmbPavimentacao_ramal_esgoto}}};
}

} // namespace

// Puts this form's event filter on the tab's lists and boxes, connects the buttons that add
// materials and places, and sets the hooks that fill and clear the tab. It must run after the
// tab's widgets exist, since it looks them up once.
void FrmOS_Baixa::ligaDadosTecnicos()
{
    for (QComboBox *c : tabDadosTecnicos->findChildren<QComboBox *>())
        c->installEventFilter(this);
    for (QLineEdit *e : tabDadosTecnicos->findChildren<QLineEdit *>())
        e->installEventFilter(this);
    // These numbers follow the order of `listas` in EncheCombo_MaterialRedeRamal: 0 to 3 are the
    // materials, 4 and 5 the network places. A change in one place needs the same change in the
    // other.
    const std::pair<QPushButton *, int> adicionar[] = {
        {CmdAdicionarMatRamalAgua, 0}, {CmdAdicionarMatRedeAgua, 1},   {CmdAdicionarMatRamalEsgo, 2},
        {CmdAdicionarMatRedeEsgo, 3},  {CmdAdicionarRefRedeAgua, 4},   {CmdAdicionarRefRedeEsgoto, 5}};
    for (const auto &[b, tipo] : adicionar) {
        // A plain copy for the lambda, since C++ before C++20 does not let a structured binding be
        // captured.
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

// Reads the six material and place lists again and keeps what was chosen in each. `tipo` and
// `texto` can name an entry to choose in one of them, such as one just added; an empty `texto`
// only refreshes.
void FrmOS_Baixa::EncheCombo_MaterialRedeRamal(int tipo, const QString &texto)
{
    QComboBox *listas[] = {CmbCod_RamalMat_agua, CmbCod_RedeMat_agua, CmbCod_RamalMat_esgo,
                           CmbCod_RedeMat_esgo,  CmbLoc_Rede_Agua,    CmbLoc_Rede_Esgo};
    QString antes[6];
    for (int k = 0; k < 6; ++k) {
        // The choice is kept as text because clear() loses it and the entry may come back at
        // another position.
        antes[k] = listas[k]->currentIndex() < 0 ? QString() : listas[k]->currentText();
        listas[k]->clear();
    }
    // The type number is used as the index into `listas`, so a row with a type outside 0 to 5 has
    // to be skipped.
    for (const auto &[t, m] : baixa::MateriaisRedeRamal(*estado().Conexao_Contas))
        if (t >= 0 && t <= 5)
            listas[t]->addItem(EntradaMaterial(m.descricao, m.codigo), m.codigo);
    for (int k = 0; k < 6; ++k) {
        // The whole text must match. An entry renamed or removed in the meantime is not found,
        // which gives -1 and leaves the list with nothing chosen.
        int i = antes[k].trimmed().isEmpty() ? -1 : listas[k]->findText(antes[k]);
        // A bare description (the returns' hand-over) chooses the entry of its type by description.
        if (k == tipo && !texto.trimmed().isEmpty()) {
            // The description given replaces the earlier choice even when it is not found. It is
            // compared with the first 30 characters of each entry, the description without its
            // code, or with the whole entry; the first match wins.
            i = -1;
            for (int j = 0; j < listas[k]->count() && i < 0; ++j)
                if (listas[k]->itemText(j).left(30).trimmed() == texto.trimmed() || listas[k]->itemText(j) == texto)
                    i = j;
        }
        listas[k]->setCurrentIndex(i);
    }
}

// Shows the row already read into `rsDadosAdicionais02`; nothing is queried here. caixasTecnicas
// does the reverse, so a column added to one belongs in the other too.
void FrmOS_Baixa::BuscaDadosAdicionaisUsuario02()
{
    const db::Row &d = rsDadosAdicionais02;
    const baixa::CaixasTecnicas v = baixa::CaixasDosTecnicos(d);
    const std::array<DtCaixas, 4> cx = dtCaixas(*this);
    for (int k = 0; k < 4; ++k) {
        const baixa::LinhaCaixasTecnicas &l = v.linhas[k];
        // findText gives -1 for a word the list does not have, and that clears the choice. The
        // lists therefore always follow the row, while the number boxes below keep their text when
        // the row has none.
        cx[k].lado->setCurrentIndex(cx[k].lado->findText(l.lado));
        if (kLinhasTecnicas[k].listaLocal)
            cx[k].local->setCurrentIndex(cx[k].local->findText(l.local));
        else
            dtEscolheMaterial(cx[k].local, l.localMaterial);
        dtMostraNumero(cx[k].extensao, l.extensao);
        dtMostraNumero(cx[k].profundidade, l.profundidade);
        dtMostraNumero(cx[k].diametro, l.diametro);
        dtEscolheMaterial(cx[k].material, l.material);
        cx[k].conservacao->setCurrentIndex(cx[k].conservacao->findText(l.conservacao));
        cx[k].pavimentacao->setCurrentIndex(cx[k].pavimentacao->findText(l.pavimentacao));
    }
    MskMacro->setText(v.macro);
    // A missing length counts as none.
    vExtensaoRamalAgua = db::Dinheiro::deVariant(d.value("extensao_ramal_agua"));
    // The two branch lengths are also held as numbers beside their boxes, and
    // DadosTecnicos_LostFocus updates them when the clerk types a new one.
    vExtensaoRamalEsgoto = db::Dinheiro::deVariant(d.value("extensao_ramal_esgoto"));
}

// Tidies a number box when the clerk leaves it: a readable number is rewritten with two decimals,
// so "12,5" becomes "12,50", and anything else is erased.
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

// Delete clears any of the tab's lists, while Backspace and Escape clear only the conservation and
// paving ones. Those are recognised by the start of their object names, so renaming a widget
// changes which keys work on it.
void FrmOS_Baixa::DadosTecnicos_KeyUp(QComboBox *lista, int tecla)
{
    const bool estado = lista->objectName().startsWith("CmbConservacao") || lista->objectName().startsWith("CmbPavimentacao");
    if (tecla == Qt::Key_Delete || (estado && (tecla == Qt::Key_Backspace || tecla == Qt::Key_Escape)))
        lista->setCurrentIndex(-1);
}

bool FrmOS_Baixa::tecnicosEvento(QObject *obj, QEvent *ev)
{
    // The tab may not have been made yet when an event arrives, and events from the rest of the
    // form are not for this method.
    if (!tabDadosTecnicos || !tabDadosTecnicos->isAncestorOf(qobject_cast<QWidget *>(obj)))
        return false;
    if (ev->type() == QEvent::FocusOut) {
        // MskMacro is left out because its text is saved as typed; the number rule would rewrite
        // it or erase it.
        if (auto *e = qobject_cast<QLineEdit *>(obj); e && e != MskMacro)
            DadosTecnicos_LostFocus(e);
    } else if (ev->type() == QEvent::KeyRelease) {
        if (auto *c = qobject_cast<QComboBox *>(obj))
            DadosTecnicos_KeyUp(c, static_cast<QKeyEvent *>(ev)->key());
    }
    // The event is never consumed, so the widget still handles its own focus and keys.
    return false;
}

int FrmOS_Baixa::Checa_ModificacoesDadosTecnicos(db::Connection &c, const QMap<QString, QVariant> &atribuidos)
{
    return baixa::Checa_ModificacoesDadosTecnicos(*this, c, atribuidos);
}

// Collects the four rows as words, codes and raw text, without converting the numbers;
// baixa::ValoresTecnicos makes the column values from the result.
baixa::CaixasTecnicas FrmOS_Baixa::caixasTecnicas() const
{
    baixa::CaixasTecnicas v;
    const std::array<DtCaixas, 4> cx = dtCaixas(*this);
    for (int k = 0; k < 4; ++k) {
        const bool codificado = kLinhasTecnicas[k].listaLocal;
        // The values are given by position, so their order must follow the fields of
        // LinhaCaixasTecnicas. The place goes either as a word or as a code, and the field of the
        // other kind stays empty.
        v.linhas[k] = {dtPalavra(cx[k].lado),         codificado ? dtPalavra(cx[k].local) : QString(),
                       codificado ? std::nullopt : dtMaterial(cx[k].local), cx[k].extensao->text(),
                       cx[k].profundidade->text(),    cx[k].diametro->text(),
                       dtMaterial(cx[k].material),    dtPalavra(cx[k].conservacao),
                       dtPalavra(cx[k].pavimentacao)};
    }
    v.macro = MskMacro->text();
    return v;
}

QVector<db::Alteracao> FrmOS_Baixa::valoresDadosTecnicos() const { return baixa::ValoresTecnicos(caixasTecnicas()); }

// Keeps the row as read together with the values the boxes give at this moment. It must be called
// after the tab has been filled and before the clerk edits it, or the remembered values would not
// be those of the load. esqueceCarga drops them.
void FrmOS_Baixa::lembraDadosTecnicos(const db::Binds &chave, bool porPedido)
{
    vCargaTecnicos = baixa::LembraDadosTecnicos(chave, porPedido, rsDadosAdicionais02, valoresDadosTecnicos(),
                                                ConexaoContas().ownDb());
}

baixa::DadosTecnicos FrmOS_Baixa::colheDadosTecnicos() const
{
    // The boxes are read once, so the values and the "all empty" answer describe the same state.
    // The remembered load goes along with them to the save.
    const baixa::CaixasTecnicas v = caixasTecnicas();
    return {baixa::ValoresTecnicos(v), baixa::TecnicosVazios(v), vCargaTecnicos};
}

} // namespace rq
