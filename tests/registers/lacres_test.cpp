/*
 * Drives the seal register window against a test database: entering a number, choosing, adding or
 * renaming a type, storing and deleting. A test scripts the answers to the message boxes, works
 * the window through its buttons or handlers, and then compares the boxes shown and the rows in
 * cad_lacre and cad_tipolacre. The id in TxtIdTipoLacre links the steps: leaving the type box sets
 * it, and storing and renaming depend on it. The last two tests add a second workstation, to check
 * what happens when both write the same type or number.
 */
#include "campo.h"

#include "registers/frmcad_lacrehd.h"
#include "registers/lacres.h"

#include "common/janelas.h"
#include "registers/janelas_campo.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace rqtest;
using rq::FrmCad_LacreHd;

class Lacres : public CampoTeste {
protected:
    void SetUp() override
    {
        CampoTeste::SetUp();
        // executaAcao finds windows by action name, so the names must be registered before a test
        // opens one that way.
        rq::registraJanelasCampo();
    }
    void TearDown() override
    {
        // The actions are registered outside the fixture object and would otherwise still be there
        // for the next test.
        rq::limpaAcoes();
        CampoTeste::TearDown();
    }
    QStringList lacres()
    {
        QStringList out;
        // Ordering by id gives a fixed sequence, so a whole list can be compared at once; a row
        // reads as number/type id, such as "AB-123/1".
        for (const db::Row &r : contas().query("SELECT num_lacre, tipo_lacre FROM cad_lacre ORDER BY id_lacre"))
            out << r.text("num_lacre") + "/" + r.text("tipo_lacre");
        return out;
    }
    void tipo(FrmCad_LacreHd *w, const QString &texto)
    {
        // Setting the text moves no focus, so the handler that looks the type up is called by
        // hand. Tests that want the id left as it was set the text without this helper.
        w->CmbTipodeLacre->setEditText(texto);
        w->CmbTipodeLacre_LostFocus();
    }
};

TEST_F(Lacres, AProposedNumberIsRegisteredWithARegisteredType)
{
    caixa::Roteiro r;
    // The value passed with the action lands in the number box trimmed and in capitals: "  ab-123
    // " becomes "AB-123".
    ASSERT_TRUE(rq::executaAcaoValor("FrmCad_LacreHd", "  ab-123 "));
    FrmCad_LacreHd *w = FrmCad_LacreHd::aberta();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtLacreHD->text(), "AB-123");
    // An id of "0" means that no registered type is chosen.
    EXPECT_EQ(w->TxtIdTipoLacre->text(), "0");

    // A new type: added once, the list filled again and no type chosen.
    tipo(w, u("plástico"));
    // An unknown description blocks storing until the type has been added.
    EXPECT_FALSE(w->BtnInserir->isEnabled());
    w->CmdAdicionarTipoLacre->click();
    EXPECT_EQ(r.ultima().texto, " Tipo de Lacre adicionado com sucesso!");
    EXPECT_EQ(r.ultima().estilo, 0);
    EXPECT_EQ(r.ultima().titulo, "requerimento");
    EXPECT_EQ(w->CmbTipodeLacre->count(), 1);
    EXPECT_EQ(w->CmbTipodeLacre->itemText(0), u("PLÁSTICO"));
    EXPECT_EQ(w->TxtIdTipoLacre->text(), "0");
    EXPECT_TRUE(w->BtnInserir->isEnabled());
    // The same type in other letter case, with the id still "0", so the button takes the path for
    // a new type; the row count shows that the existing description is recognised.
    w->CmbTipodeLacre->setEditText(u("Plástico"));
    w->CmdAdicionarTipoLacre->click();
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM cad_tipolacre"), 1);
    EXPECT_FALSE(w->BtnInserir->isEnabled());

    // Type 0 exists nowhere: no seal is stored with it.
    r.limpa();
    // The button is disabled here and click() on it would do nothing, so the handler is called
    // directly to reach its own check of the type.
    w->BtnInserir_Click();
    EXPECT_EQ(r.textos(), QStringList{u("Atenção! Escolha um tipo de lacre cadastrado.")});
    EXPECT_TRUE(lacres().isEmpty());

    // The trailing blank is ignored in the lookup, which finds the id and enables storing again.
    tipo(w, u("PLÁSTICO "));
    const QString id = contas().scalar("SELECT id_tipo FROM cad_tipolacre").toString();
    EXPECT_EQ(w->TxtIdTipoLacre->text(), id);
    w->BtnInserir->click();
    EXPECT_EQ(r.ultima().texto, "Lacre adicionado com sucesso!");
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    EXPECT_EQ(lacres(), QStringList{"AB-123/" + id});
}

TEST_F(Lacres, AKnownNumberAsksBeforeItsTypeIsChanged)
{
    contas().exec("INSERT INTO cad_tipolacre (Descricao) VALUES ('ARAME'), ('PLASTICO')");
    const QString arame = contas().scalar("SELECT id_tipo FROM cad_tipolacre WHERE Descricao = 'ARAME'").toString();
    const QString plastico = contas().scalar("SELECT id_tipo FROM cad_tipolacre WHERE Descricao = 'PLASTICO'").toString();
    contas().exec("INSERT INTO cad_lacre (num_lacre, tipo_lacre) VALUES ('X1', ?)", {arame});
    caixa::Roteiro r;
    // One answer for each time the number box is left: No the first time, Yes the second.
    r.responde(caixa::No).responde(caixa::Yes);
    FrmCad_LacreHd *w = FrmCad_LacreHd::Abre(" x1");
    w->txtLacreHD_LostFocus();
    // The stored number is found although it was passed as " x1", and the question names the
    // description of its type, not the id.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u("Atenção...! Numero de Lacre ja se encontra cadastrado. com o tipo de Lacre ( ARAME )\r\nDeseja Alterar?"));
    EXPECT_EQ(r.ultima().estilo, caixa::SimNao);
    // No gives the number up and empties the box, so the stored seal can't be changed by accident
    // afterwards.
    EXPECT_TRUE(w->txtLacreHD->text().isEmpty());
    w->txtLacreHD->setText("x1 ");
    w->txtLacreHD_LostFocus();
    EXPECT_EQ(w->txtLacreHD->text(), "X1");
    tipo(w, "plastico");
    w->BtnInserir->click();
    EXPECT_EQ(r.ultima().texto, "Lacre alterado com sucesso!");
    // The existing row takes the new type; a second row for X1 would show up as another list
    // entry.
    EXPECT_EQ(lacres(), QStringList{"X1/" + plastico});

    // A known type given another description.
    w->CmbTipodeLacre->setEditText("LACRE PLASTICO");
    // With a type id already chosen, the button that adds types renames instead: the id stays the
    // same and the count stays at two.
    w->CmdAdicionarTipoLacre->click();
    EXPECT_EQ(r.ultima().texto, u(" Descrição alterado com sucesso!"));
    EXPECT_EQ(contas().scalar("SELECT Descricao FROM cad_tipolacre WHERE id_tipo = ?", {plastico}).toString(),
              "LACRE PLASTICO");
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM cad_tipolacre"), 2);
}

TEST_F(Lacres, DeletingSaysWhetherTheNumberWasRegistered)
{
    contas().exec("INSERT INTO cad_tipolacre (Descricao) VALUES ('ARAME')");
    contas().exec("INSERT INTO cad_lacre (num_lacre, tipo_lacre) VALUES ('Z9', 1)");
    caixa::Roteiro r;
    // A confirmed deletion shows two boxes, the question and the result, while a refused one shows
    // only the question: 2 + 2 + 1 makes the five answers.
    r.responde(caixa::Yes).responde(caixa::OK).responde(caixa::Yes).responde(caixa::OK).responde(caixa::No);
    ASSERT_TRUE(rq::executaAcao("FrmCad_LacreHd"));
    FrmCad_LacreHd *w = FrmCad_LacreHd::aberta();
    w->txtLacreHD->setText("NAO EXISTE");
    w->BtnExcluir_Click();
    // The number box isn't left here, so the text isn't turned into capitals. The messages show
    // "z9" trimmed but as typed, and the row stored as Z9 is still found and removed.
    w->txtLacreHD->setText(" z9 ");
    w->BtnExcluir_Click();
    w->txtLacreHD->setText("Z9");
    w->BtnExcluir_Click();
    EXPECT_EQ(r.textos(), (QStringList{u("Atenção...! Deseja realmente excluir o lacre NAO EXISTE\r\n?"),
                                       u("Lacre NAO EXISTE não está cadastrado."),
                                       u("Atenção...! Deseja realmente excluir o lacre z9\r\n?"),
                                       u("Lacre z9 removido com sucesso! "),
                                       u("Atenção...! Deseja realmente excluir o lacre Z9\r\n?")}));
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM cad_lacre"), 0);
    // The last answer was No, so the box is emptied after a refusal as well.
    EXPECT_TRUE(w->txtLacreHD->text().isEmpty());
}

TEST_F(Lacres, OpeningAgainClosesTheOpenWindowFirst)
{
    caixa::Roteiro r;
    FrmCad_LacreHd *a = FrmCad_LacreHd::Abre("A1");
    // A QPointer turns null when its object is destroyed, which shows that the old window is
    // really gone and not just hidden.
    QPointer<FrmCad_LacreHd> antiga(a);
    ASSERT_TRUE(rq::executaAcaoValor("FrmCad_LacreHd", "b2"));
    QApplication::processEvents();
    // processEvents() doesn't carry out deleteLater() requests made outside a running event loop,
    // so they are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(antiga);
    // The old window's destruction must leave aberta() pointing at the new one.
    ASSERT_TRUE(FrmCad_LacreHd::aberta());
    EXPECT_EQ(FrmCad_LacreHd::aberta()->txtLacreHD->text(), "B2");
}

// Two workstations adding one type, then one seal number, at once: the
// second waits for the first's transaction and finds the row it added.
TEST_F(Lacres, TwoWorkstationsAddingOneTypeOrOneNumberAtOnceKeepOneRow)
{
    SegundaEstacao b(params);
    // The connection is read from the global state at each call, not captured once, so each action
    // uses the one in force when it runs.
    auto c = []() -> db::Connection & { return *rq::estado().Conexao_Contas; };
    // Left empty, an optional equals no result, so an action that never ran fails the checks
    // below.
    std::optional<rq::cadastros::TipoGravado> tipoA, tipoB;
    Intercalado r = intercala(b, "INSERT INTO cad_tipolacre",
                              [&] { tipoA = rq::cadastros::GravaTipoLacre(c(), db::Retrato(), "METAL"); },
                              [&] { tipoB = rq::cadastros::GravaTipoLacre(c(), db::Retrato(), "METAL"); });
    // Both flags matter: two calls run one after the other would give the same results without the
    // stations ever having met.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(tipoA, rq::cadastros::TipoGravado::Adicionado);
    EXPECT_EQ(tipoB, rq::cadastros::TipoGravado::JaExiste);
    ASSERT_EQ(contas().scalar("SELECT COUNT(*) FROM cad_tipolacre").toInt(), 1);
    const qint64 metal = contas().scalar("SELECT id_tipo FROM cad_tipolacre").toLongLong();

    std::optional<rq::cadastros::LacreGravado> lacreA, lacreB;
    r = intercala(b, "INSERT INTO cad_lacre", [&] { lacreA = rq::cadastros::GravaLacre(c(), "L-1", metal); },
                  [&] { lacreB = rq::cadastros::GravaLacre(c(), "L-1", metal); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(lacreA, rq::cadastros::LacreGravado::Adicionado);
    // A repeated number counts as a change, not a refusal as with a type: the second station finds
    // L-1 and writes its type to that row.
    EXPECT_EQ(lacreB, rq::cadastros::LacreGravado::Alterado);
    EXPECT_EQ(lacres(), QStringList{"L-1/" + QString::number(metal)});
}

// A type found on this screen while another workstation renames or removes
// it: the rename writes only a description the clerk changed, refuses one
// changed here and elsewhere, and finds a removed type gone; the screen
// shows the type as stored now.
TEST_F(Lacres, ATypeRenamedOrRemovedElsewhereIsNeverWrittenBackFromAStaleScreen)
{
    struct Caso {
        // outra is the statement the second station runs, digitado the text the clerk then leaves
        // in the type box.
        const char *nome, *outra, *digitado;
        // An empty caixa means that no box appears, an empty gravado that no row is left, and a
        // mostrado of "0" that no type stays chosen.
        QString caixa, gravado, mostrado;
    };
    // What counts is the text read, the text stored and the text typed. In the second case "arame"
    // differs from the ARAME read only in case, so it is no change and the other station's ARAME
    // GROSSO stands. In the third both stations arrive at ARAME FINO, so there is nothing to
    // refuse.
    const Caso casos[] = {
        {"changed here and elsewhere", "UPDATE cad_tipolacre SET Descricao = 'ARAME GROSSO'", "ARAME FINO",
         db::Desatualizado(db::Desatualizado::Motivo::Alterado, "Tipo de Lacre").texto(), "ARAME GROSSO",
         "ARAME GROSSO"},
        {"changed elsewhere only", "UPDATE cad_tipolacre SET Descricao = 'ARAME GROSSO'", "arame", {}, "ARAME GROSSO",
         "0"},
        {"same text on both", "UPDATE cad_tipolacre SET Descricao = 'ARAME FINO'", "ARAME FINO",
         u(" Descrição alterado com sucesso!"), "ARAME FINO", "0"},
        {"removed", "DELETE FROM cad_tipolacre", "ARAME FINO",
         db::Desatualizado(db::Desatualizado::Motivo::Removido).texto(), "", "0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        contas().exec("DELETE FROM cad_tipolacre");
        contas().exec("INSERT INTO cad_tipolacre (Descricao) VALUES ('ARAME')");
        const QString arame = contas().scalar("SELECT id_tipo FROM cad_tipolacre").toString();
        caixa::Roteiro r;
        FrmCad_LacreHd *w = FrmCad_LacreHd::Abre();
        // The type is read before the other station acts, so the screen holds ARAME while the
        // table moves on.
        tipo(w, "arame");
        ASSERT_EQ(w->TxtIdTipoLacre->text(), arame);
        {
            SegundaEstacao outra(params);
            outra.contas().exec(c.outra);
        }
        w->CmbTipodeLacre->setEditText(c.digitado);
        w->CmdAdicionarTipoLacre->click();
        EXPECT_EQ(r.textos(), c.caixa.isEmpty() ? QStringList() : QStringList{c.caixa});
        EXPECT_EQ(contas().scalar("SELECT Descricao FROM cad_tipolacre").toString().trimmed(), c.gravado);
        EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM cad_tipolacre"), c.gravado.isEmpty() ? 0 : 1);
        // The refused rename leaves the type chosen as stored now.
        EXPECT_EQ(w->TxtIdTipoLacre->text(), c.mostrado == "0" ? "0" : arame);
        if (c.mostrado != "0")
            EXPECT_EQ(w->CmbTipodeLacre->currentText(), c.mostrado);
    }

    // Shown again as stored, the clerk's rename goes through.
    FrmCad_LacreHd *w = FrmCad_LacreHd::aberta();
    contas().exec("DELETE FROM cad_tipolacre");
    contas().exec("INSERT INTO cad_tipolacre (Descricao) VALUES ('ARAME')");
    caixa::Roteiro r;
    tipo(w, "arame");
    {
        SegundaEstacao outra(params);
        outra.contas().exec("UPDATE cad_tipolacre SET Descricao = 'ARAME GROSSO'");
    }
    w->CmbTipodeLacre->setEditText("ARAME FINO");
    // Refused: the screen read ARAME, but ARAME GROSSO is stored. The refusal puts ARAME GROSSO on
    // the screen, so the clerk's text has to be typed again, and the second click then finds
    // screen and table in agreement.
    w->CmdAdicionarTipoLacre->click();
    w->CmbTipodeLacre->setEditText("ARAME FINO");
    w->CmdAdicionarTipoLacre->click();
    EXPECT_EQ(r.ultima().texto, u(" Descrição alterado com sucesso!"));
    EXPECT_EQ(contas().scalar("SELECT Descricao FROM cad_tipolacre").toString().trimmed(), "ARAME FINO");
}
