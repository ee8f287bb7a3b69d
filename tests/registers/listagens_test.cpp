/*
 * Tests the street listing from the work table to the printed text. A fill replaces the contents
 * of TEMPORARIO with one numbered row per street, and the window then prints from it while holding
 * a lock that keeps other workstations out. The tests check the selection and order of the rows,
 * the document, and when the lock is taken, refused and released. A second connection to the same
 * databases plays the other workstation.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmimplogradouro.h"
#include "registers/listagens.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class Listagens : public CadastroTeste {
protected:
    void SetUp() override
    {
        CadastroTeste::SetUp();
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'UM', 'SP'), (2, 'DOIS', 'SP')");
        contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'L1', 1), (2, 'L2', 2)");
        // The blanks around NORTE are deliberate: the work table and the listing show the name
        // trimmed.
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES "
                      "(1, ' NORTE ', 1, 'A'), (2, 'SUL', 2, 'A')");
        // Three of these five streets are listed. Code 0 is left out, and so is code 4, whose
        // district 9 doesn't exist; code 1 is listed although its situacao is 'C'.
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cep, cod_bairro, situacao) VALUES "
                      "(0, 'NENHUMA', 'RUA', '', 1, 'A'), (3, 'BRASIL', 'AV', '11000-000', 2, 'A'), "
                      "(1, 'ACACIAS', 'RUA', '11000-001', 1, 'C'), (2, 'CEDROS', 'RUA', '', 1, 'A'), "
                      "(4, 'ORFA', 'RUA', '', 9, 'A')");
    }
    QStringList temporario()
    {
        QStringList out;
        // valor11 holds the street code and Campo01 the district name, or "." when the listing
        // isn't subdivided.
        for (const db::Row &r : contas().query("SELECT Indice, valor11, Campo01 FROM TEMPORARIO ORDER BY Indice"))
            out << r.text("Indice") + "|" + r.text("valor11") + "|" + r.text("Campo01");
        return out;
    }
    // Probes the lock by trying to take it from a connection of its own. Only a lock error counts
    // as locked; any other database error gives false.
    bool travadoParaOutra()
    {
        auto outra = outraConexao(contas().ownDb(), contas().otherDb());
        // Declared after the connection, so it is destroyed first, while the connection still
        // exists.
        db::Reserva r(*outra);
        try {
            seguraTemporario(r);
            return false;
        } catch (const db::Error &e) {
            return e.kind() == db::ErrorKind::Lock;
        }
    }
};

TEST_F(Listagens, TheWorkTableHoldsOneNumberedRowPerListedStreet)
{
    // A leftover from an earlier listing, which the fill must clear away.
    contas().exec("INSERT INTO TEMPORARIO (Indice, valor11) VALUES ('X', 99)");
    OpcoesLogradouros o;
    o.alfabetica = false;
    EXPECT_EQ(preencheTemporarioLogradouros(contas(), o), 3);
    // Indice is padded with zeros to ten digits, so sorting it as text gives the numeric order.
    EXPECT_EQ(temporario(), (QStringList{"0000000001|1|.", "0000000002|2|.", "0000000003|3|."}));
    o.alfabetica = true;
    o.subdivide = true;
    preencheTemporarioLogradouros(contas(), o);
    // The rows are numbered by street name across the districts, ACACIAS, BRASIL, CEDROS, and not
    // grouped: NORTE comes first and third.
    EXPECT_EQ(temporario(), (QStringList{"0000000001|1|NORTE", "0000000002|3|SUL", "0000000003|2|NORTE"}));
    o.restringe = true;
    // Municipality 2 leads through locality 2 to district 2 and so to street 3 alone, and the
    // numbering starts again at 1.
    o.municipios = {2};
    preencheTemporarioLogradouros(contas(), o);
    EXPECT_EQ(temporario(), QStringList{"0000000001|3|SUL"});
}

// Accents and case read as the plain letter, the folded names compare as
// bytes (a blank before any letter, as no locale orders it) and equal names
// go by code: the line numbers clerks see, alike on both backends and
// whether the order comes from a sort or from the order index.
TEST_F(Listagens, TheAlphabeticalListingFoldsAccentsAndCaseComparesBytesAndBreaksTiesByCode)
{
    contas().exec(QString::fromUtf8(
        "INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) VALUES "
        "(16, 'ZEBRA', 'RUA', 1, 'A'), (11, 'Eden', 'RUA', 2, 'A'), (14, 'agua', 'RUA', 1, 'A'), "
        "(18, 'SAOBENTO', 'RUA', 1, 'A'), (10, 'ÉDEN', 'RUA', 1, 'A'), (12, 'AVENIDA', 'RUA', 2, 'A'), "
        "(15, 'Zé', 'RUA', 1, 'A'), (17, 'SÃO PAULO', 'RUA', 2, 'A'), (13, 'ÁGUA', 'RUA', 1, 'A')"));
    OpcoesLogradouros o;
    // The nine streets added here and the three listable ones from SetUp.
    EXPECT_EQ(preencheTemporarioLogradouros(contas(), o), 12);
    QStringList codigos;
    for (const db::Row &r : contas().query("SELECT valor11 FROM TEMPORARIO ORDER BY Indice"))
        codigos << r.text("valor11");
    // ÁGUA (13) and agua (14) fold to the same name and go by code, as do 10 and 11. SÃO PAULO
    // (17) precedes SAOBENTO (18) because a blank sorts before B, and Zé (15) precedes ZEBRA (16)
    // as its beginning.
    EXPECT_EQ(codigos.join(' '), "1 13 14 12 3 2 10 11 17 18 15 16");
}

// Another workstation still writing into the work table: the fill waits
// its lock time and fails as a lock, rather than number the streets around
// a row that workstation may yet commit, and the last listing stays whole.
TEST_F(Listagens, AFillWhileAnotherWorkstationWritesTheWorkTableFailsAsALockAndKeepsTheLastListing)
{
    OpcoesLogradouros o;
    o.alfabetica = false;
    preencheTemporarioLogradouros(contas(), o);
    const QStringList antes = temporario();
    {
        auto outra = outraConexao(contas().ownDb(), contas().otherDb());
        // Left without a commit at the end of the block, so the row 'X' never becomes part of the
        // table.
        db::Transaction t(*outra);
        outra->exec("INSERT INTO TEMPORARIO (Indice, valor11) VALUES ('X', 99)");
        try {
            preencheTemporarioLogradouros(contas(), o);
            ADD_FAILURE() << "the fill went on beside another workstation's write";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock) << e.what();
        }
    }
    EXPECT_EQ(temporario(), antes);
    // With the other transaction gone, the same fill succeeds.
    EXPECT_EQ(preencheTemporarioLogradouros(contas(), o), 3);
}

TEST_F(Listagens, TheStreetListingPrintsUnderTheLockAndReleasesIt)
{
    caixa::Roteiro r;
    bool travadoNaPergunta = false;
    // The lock is probed while the question is on screen, the moment at which the window must be
    // holding it.
    r.aoMostrar([&](const caixa::Registro &) { travadoNaPergunta = travadoParaOutra(); });
    // No still produces the document; Cancel, used further down, does not.
    r.responde(caixa::No);
    FrmImpLogradouro *j = FrmImpLogradouro::Abre();
    EXPECT_TRUE(j->OptAlfabetica->isChecked());
    j->ChkSubDividir->setChecked(true);
    j->cmdok->click();
    EXPECT_TRUE(travadoNaPergunta);
    EXPECT_FALSE(j->bloqueado());
    EXPECT_FALSE(travadoParaOutra());
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Por ordem alfabética\n"))) << t.toStdString();
    // The printed numbers run on through the districts in the order printed: CEDROS is 0002 here,
    // though the fill test above gives it index 3. Its empty postal code leaves no column behind.
    EXPECT_TRUE(t.contains("Bairro: NORTE\n0001 | RUA ACACIAS | NORTE | 11000-001\n0002 | RUA CEDROS | NORTE\n"
                           "Logradouros no bairro: 2\nBairro: SUL\n0003 | AV BRASIL | SUL | 11000-000\n"))
        << t.toStdString();

    r.limpa();
    r.responde(caixa::No);
    j->OptNumerica->setChecked(true);
    j->ChkSubDividir->setChecked(false);
    j->cmdok->click();
    const QString n = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(n.contains("0001 | RUA ACACIAS | NORTE | 11000-001\n0002 | RUA CEDROS | NORTE\n"
                           "0003 | AV BRASIL | SUL | 11000-000\nTotal de logradouros: 3\n"))
        << n.toStdString();
}

TEST_F(Listagens, ALockHeldByAnotherWorkstationIsRefusedAndNothingIsWritten)
{
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    db::Reserva segunda(*outra);
    // Taken before the window tries, so the window is the one refused.
    seguraTemporario(segunda);
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    FrmImpLogradouro *j = FrmImpLogradouro::Abre();
    j->cmdok->click();
    // The lock message is the only box: the window stops before the printer question and before
    // touching the work table.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_TRUE(temporario().isEmpty());
}

TEST_F(Listagens, CancelKeepsTheLockUntilTheWindowClosesAndAnotherWindowClosesIt)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    QPointer<FrmImpLogradouro> j = FrmImpLogradouro::Abre();
    j->cmdok->click();
    EXPECT_FALSE(j->RptPrint.ultimoDocumento().texto().contains("ACACIAS"));
    // The cancel comes after the fill, so the three rows are there although nothing was printed.
    EXPECT_EQ(temporario().size(), 3);
    EXPECT_TRUE(j->bloqueado());
    EXPECT_TRUE(travadoParaOutra());

    auto *outraJanela = new QWidget;
    // Showing another window closes this one, and its destruction gives the lock back.
    mostraJanela(outraJanela);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_FALSE(travadoParaOutra());
    EXPECT_EQ(r.beeps(), 1);
}
