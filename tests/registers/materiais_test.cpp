#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/entradas_adicionais.h"
#include "common/janelas.h"
#include "registers/frmcadusuario_adicmat.h"
#include "registers/materiais.h"
#include "registers/registra.h"
#include "harness/intercalacao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// The position is the kind: 0 is CmbCod_RamalMat_agua and 5 is CmbLoc_Rede_Esgo. combo() indexes
// by it, so reordering the names would make the tests look at the wrong box.
const char *const kCombosMateriais[] = {"CmbCod_RamalMat_agua", "CmbCod_RedeMat_agua", "CmbCod_RamalMat_esgo",
                                        "CmbCod_RedeMat_esgo",  "CmbLoc_Rede_Agua",    "CmbLoc_Rede_Esgo"};

// A stand-in for the connection-request and closing windows: their six
// network and branch combos.
struct ChamadorMateriais : QWidget {
    ChamadorMateriais()
    {
        for (const char *n : kCombosMateriais) {
            auto *c = new QComboBox(this);
            c->setObjectName(n);
        }
    }
    QComboBox *combo(int tipo) const { return findChild<QComboBox *>(kCombosMateriais[tipo]); }
};

} // namespace

class Materiais : public CadastroTeste {
protected:
    // Opens the window for one kind with chamador as the caller, the widget whose combos are
    // refilled on closing.
    Frmcadusuario_AdicMat *abre(int tipo, int sysContas = 1)
    {
        Registra();
        EXPECT_TRUE(executaAcaoValores("Frmcadusuario_AdicMat", {QString::number(tipo), QString::number(sysContas)},
                                       &chamador));
        return area->findChild<Frmcadusuario_AdicMat *>();
    }
    // The closed window is deleted at once, so that the next abre does not find it under area.
    static void fecha(Frmcadusuario_AdicMat *j)
    {
        j->CmdSair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QStringList lista(Frmcadusuario_AdicMat *j)
    {
        QStringList out;
        for (int i = 0; i < j->LstDescricao->count(); ++i)
            out << j->LstDescricao->item(i)->text();
        return out;
    }
    // Matches the whole text, so RUA does not pick a longer description. A failed ASSERT leaves
    // this helper but not the calling test.
    static void escolhe(Frmcadusuario_AdicMat *j, const QString &texto)
    {
        const auto achados = j->LstDescricao->findItems(texto, Qt::MatchExactly);
        ASSERT_FALSE(achados.isEmpty());
        j->LstDescricao->setCurrentItem(achados.front());
    }
    // Gives each row as code/kind/description in code order, for all kinds together, so a change
    // in the wrong kind shows up too.
    QString linhas()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT codigo, tipo, descricao FROM materialrederamal ORDER BY codigo"))
            out << r.text("codigo") + "/" + r.text("tipo") + "/" + r.text("descricao");
        return out.join(" ");
    }
    ChamadorMateriais chamador;
};

TEST_F(Materiais, DescriptionsAreStoredCutAndUpperCaseWithOneCodeSpaceForAllKinds)
{
    caixa::Roteiro r;
    // Three answers for three inserts: one to be trimmed, one to be cut to its first 20
    // characters, FERRO FUNDIDO DUCTIL, and one that repeats the first after conversion to
    // capitals.
    r.respondeTexto(" tubo pvc ").respondeTexto("ferro fundido ductil classe k7").respondeTexto("TUBO PVC");
    auto *j = abre(3);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), "Material do rede de esgoto");
    j->CmdInserir->click();
    j->CmdInserir->click();
    j->CmdInserir->click(); // the same text in this kind
    EXPECT_EQ(linhas(), "1/3/TUBO PVC 2/3/FERRO FUNDIDO DUCTIL");
    EXPECT_EQ(lista(j), (QStringList{"TUBO PVC", "FERRO FUNDIDO DUCTIL"}));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Descrição já existente. Verifique...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_EQ(r.caixas().front().titulo, QString::fromUtf8("Inclusão"));
    fecha(j);

    // Another kind may hold the same text; its code follows the table's highest.
    r.limpa();
    r.respondeTexto("tubo pvc");
    auto *k = abre(0);
    k->CmdInserir->click();
    // The highest code in the table is 2, from kind 3, so the first row of kind 0 gets 3 and not
    // 1.
    EXPECT_EQ(linhas(), "1/3/TUBO PVC 2/3/FERRO FUNDIDO DUCTIL 3/0/TUBO PVC");
    EXPECT_EQ(r.quantas(), 1);
    fecha(k);
}

TEST_F(Materiais, ARenameToADescriptionOfTheKindIsRefusedAndOneInUseIsNotDeleted)
{
    // NENHUM has code 0 and is stored under kind 4, but the window does not list it. CALCADA is in
    // both kinds, so the deletes below must respect the kind.
    contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (0, 4, 'NENHUM'), (1, 4, 'CALCADA'), "
                  "(2, 4, 'RUA'), (3, 5, 'CALCADA'), (4, 5, 'MEIO FIO')");
    contas().exec("INSERT INTO DadosAdicionaisUsuario02 (cod_ligacao, Loc_Rede_Agua, Loc_Rede_Esgo) VALUES (7, 2, 0)");
    caixa::Roteiro r;
    auto *j = abre(4);
    EXPECT_EQ(lista(j), (QStringList{"CALCADA", "RUA"}));
    // The typed "rua" equals RUA once in capitals, so the rename is refused and CALCADA is still
    // there to be picked again.
    escolhe(j, "CALCADA");
    r.respondeTexto("rua");
    j->CmdAlterar->click();
    EXPECT_EQ(r.caixas().front().titulo, QString::fromUtf8("Alteração"));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Descrição já existente. Verifique...!"));
    escolhe(j, "CALCADA");
    r.respondeTexto("passeio");
    j->CmdAlterar->click();
    EXPECT_EQ(lista(j), (QStringList{"PASSEIO", "RUA"}));

    r.limpa();
    escolhe(j, "RUA"); // code 2, named by a connection's water-network location
    j->CmdExcluir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(
                              "Este registro não pode ser excluído pois esta sendo utilizado pelo sistema.")});
    escolhe(j, "PASSEIO"); // code 1: unused in this kind's column
    j->CmdExcluir->click();
    EXPECT_EQ(lista(j), QStringList{"RUA"});
    EXPECT_EQ(linhas(), "0/4/NENHUM 2/4/RUA 3/5/CALCADA 4/5/MEIO FIO");
    fecha(j);

    // In the sewer-network locations only MEIO FIO (code 4) is named.
    r.limpa();
    // The sewer location now names code 4, so MEIO FIO is refused with one message. CALCADA, code
    // 3, is free and goes.
    contas().exec("UPDATE DadosAdicionaisUsuario02 SET Loc_Rede_Esgo = 4");
    auto *k = abre(5);
    escolhe(k, "MEIO FIO");
    k->CmdExcluir->click();
    EXPECT_EQ(r.quantas(), 1);
    escolhe(k, "CALCADA");
    k->CmdExcluir->click();
    EXPECT_EQ(lista(k), QStringList{"MEIO FIO"});
}

// While one workstation renames CALCADA to PASSEIO, another adds PASSEIO or
// deletes CALCADA: it waits for the rename and then finds PASSEIO stored
// (no second row of it) or CALCADA gone (the renamed row kept).
TEST_F(Materiais, AnAddOrADeleteDuringARenameSeesTheRename)
{
    SegundaEstacao b(params);
    // The expected result depends on B running second. The add reports Feito without writing a
    // second PASSEIO, and the delete no longer finds CALCADA.
    const struct {
        const char *nome;
        std::function<materiais::Resultado()> fb;
        materiais::Resultado esperado;
    } casos[] = {
        {"insere", [] { return materiais::insere(*estado().Conexao_Contas, 4, "passeio"); }, materiais::Resultado::Feito},
        {"exclui", [] { return materiais::exclui(*estado().Conexao_Contas, 4, "CALCADA"); },
         materiais::Resultado::NaoCadastrada},
    };
    // Each case starts again from the single row CALCADA with code 1, since the case before left
    // it renamed.
    for (const auto &c : casos) {
        contas().exec("DELETE FROM materialrederamal");
        contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (1, 4, 'CALCADA')");
        materiais::Resultado ra{}, rb{};
        // Station A is stopped at its UPDATE of the table while B starts. parou confirms that the
        // stop was reached and bEsperou that B had to wait; without both, the final row would
        // prove nothing about the order.
        const Intercalado r = intercala(
            b, "UPDATE .*materialrederamal", [&] { ra = materiais::altera(contas(), 4, "CALCADA", "passeio"); },
            [&] { rb = c.fb(); });
        EXPECT_TRUE(r.parou) << c.nome;
        EXPECT_TRUE(r.bEsperou) << c.nome;
        EXPECT_TRUE(r.falhaB.isEmpty()) << c.nome << r.falhaB.toStdString();
        EXPECT_EQ(ra, materiais::Resultado::Feito) << c.nome;
        EXPECT_EQ(rb, c.esperado) << c.nome;
        EXPECT_EQ(linhas(), "1/4/PASSEIO") << c.nome;
    }
}

TEST_F(Materiais, ClosingRefillsTheCallersCombosAndChoosesAgainWhatEachShowed)
{
    contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (1, 0, 'PVC'), (2, 1, 'FERRO'), "
                  "(3, 1, 'AMIANTO')");
    // Codes 4 to 100 make 97 materials of kind 2, the last of them with a three-digit code.
    for (int i = 4; i <= 100; ++i)
        contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (?, 2, ?)",
                      {i, QString("MAT %1").arg(i)});
    caixa::Roteiro r;
    auto *j = abre(1, 2);
    fecha(j);
    EXPECT_EQ(chamador.combo(0)->count(), 1);
    // The description is padded to 30 characters and the code follows in at least two digits: PVC
    // and 27 blanks, then 01.
    EXPECT_EQ(chamador.combo(0)->itemText(0), "PVC" + QString(27, ' ') + "01");
    EXPECT_EQ(chamador.combo(2)->count(), 97);
    // The hundredth material reads back as code 100, not 00.
    const int i100 = chamador.combo(2)->findText("MAT 100" + QString(23, ' ') + "100");
    ASSERT_GE(i100, 0);
    EXPECT_EQ(chamador.combo(2)->itemData(i100).toLongLong(), 100);
    EXPECT_EQ(CodigoEntradaMaterial(chamador.combo(2)->itemText(i100)), 100);
    chamador.combo(2)->setCurrentIndex(i100);

    // FERRO renamed: its combo loses the choice; the others keep theirs.
    auto *k = abre(1, 2);
    // FERRO is chosen in the caller while the window is open, so the close has a choice to restore
    // in this combo as well as in combo 2.
    chamador.combo(1)->setCurrentIndex(chamador.combo(1)->findData(2));
    escolhe(k, "FERRO");
    r.respondeTexto("ferro galvanizado");
    k->CmdAlterar->click();
    fecha(k);
    // Code 2 still exists, but its text is now FERRO GALVANIZADO. The choice is looked up by the
    // text shown, which is gone, so nothing is selected.
    EXPECT_EQ(chamador.combo(1)->currentIndex(), -1);
    EXPECT_EQ(chamador.combo(2)->currentData().toLongLong(), 100);
    // Nothing was chosen here before, and the refill must not select the first entry by itself.
    EXPECT_EQ(chamador.combo(0)->currentIndex(), -1);
}

TEST_F(Materiais, AnotherWindowBecomingActiveClosesItAndRefreshesTheCaller)
{
    contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (1, 5, 'LESTE')");
    caixa::Roteiro r;
    QPointer<Frmcadusuario_AdicMat> j = abre(5);
    auto *outra = new QWidget;
    // Showing another window is what closes the register; CmdSair is not clicked. The single entry
    // found below in the caller's combo 5 proves that the refill also runs this way.
    mostraJanela(outra);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(chamador.combo(5)->count(), 1);
}

TEST_F(Materiais, EachKindRefusesToDeleteACodeNamedInItsOwnColumnOnly)
{
    for (const materiais::Tipo &t : materiais::tipos()) {
        SCOPED_TRACE(t.coluna.toStdString());
        // Rows from earlier passes stay in the tables, so the code and the connection differ by
        // kind: kind 4 uses code 14 and connection 104. All share the text USADO, so the kind must
        // take part in the search.
        const int codigo = 10 + t.tipo;
        contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (?, ?, 'USADO')",
                      {codigo, t.tipo});
        contas().exec("INSERT INTO DadosAdicionaisUsuario02 (cod_ligacao, " + t.coluna + ") VALUES (?, ?)",
                      {100 + t.tipo, codigo});
        EXPECT_EQ(materiais::exclui(contas(), t.tipo, "usado"), materiais::Resultado::EmUso);
    }
    // The same code in another kind's column does not hold it.
    contas().exec("INSERT INTO materialrederamal (codigo, tipo, descricao) VALUES (20, 0, 'LIVRE')");
    contas().exec("INSERT INTO DadosAdicionaisUsuario02 (cod_ligacao, Cod_RedeMat_Agua) VALUES (200, 20)");
    EXPECT_EQ(materiais::exclui(contas(), 0, "LIVRE"), materiais::Resultado::Feito);
    // The row went with the first delete, so the second reports that it is not there instead of
    // succeeding again.
    EXPECT_EQ(materiais::exclui(contas(), 0, "LIVRE"), materiais::Resultado::NaoCadastrada);
}
