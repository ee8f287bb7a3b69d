#include "cadastro_teste.h"
#include "telas_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmimplogradouro.h"
#include "registers/logradouro.h"
#include "registers/registra.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {
const QString kSucesso = QString::fromUtf8("Gravação realizada com sucesso!");
// Builds the expected box line apart from the code under test: entrada("RUA A", 1) is RUA A, 100
// blanks and 0000001. The blanks keep the code far to the right of the name.
QString entrada(const QString &nome, int codigo)
{
    return nome + QString(100, ' ') + QString::number(codigo).rightJustified(7, '0');
}
} // namespace

class Logradouro : public CadastroTeste {
protected:
    // The base set-up runs first because contas() needs its database. Rows go in from parent to
    // child, and district 2 is cancelled so that tests can tell listed districts from stored ones.
    void SetUp() override
    {
        CadastroTeste::SetUp();
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'CIDADE', 'SP')");
        contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'SEDE', 1)");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES "
                      "(1, 'CENTRO', 1, 'A'), (2, 'VELHO', 1, 'C')");
    }
    void TearDown() override
    {
        telas.clear();
        CadastroTeste::TearDown();
    }
    FrmCadLogradouro *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnucadlogradouro"));
        return area->findChild<FrmCadLogradouro *>();
    }
    // Writes the row directly, without the window, so it leaves no audit row for the tests to
    // discount. With the defaults, street 1 named RUA A reads back from linha as RUA
    // A/RUA/12345678/1/A.
    void rua(int cod, const QString &nome, int bairro = 1, const QString &sit = "A", const QString &cep = "12345678")
    {
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cep, cod_bairro, situacao) "
                      "VALUES (?, ?, 'RUA', ?, ?, ?)",
                      {cod, nome, cep, bairro, sit});
    }
    // Enters the name box and fills a new street.
    static void novo(FrmCadLogradouro *j, const QString &nome, const QString &tipo = "av", int bairro = 1,
                     const QString &situacao = "ATIVO")
    {
        // The focus handler is called directly, so the helper does not depend on the window really
        // receiving the focus.
        j->cmbLogradouro_GotFocus();
        j->cmbLogradouro->setEditText(nome);
        j->txttipo->setText(tipo);
        j->mskcep->setText("13000000");
        // findData gives -1 for a district that is not offered, which leaves the box with no
        // choice instead of a wrong one.
        j->cmbBairro->setCurrentIndex(j->cmbBairro->findData(bairro));
        j->cmbSituacao->setCurrentText(situacao);
    }
    // Picks by the code kept as item data, so streets with equal names stay distinct. Qt emits
    // activated only for a user's choice, not for setCurrentIndex, so the signal is emitted by
    // hand to start the lookup. A failed ASSERT here leaves this helper but not the calling test.
    static void escolhe(FrmCadLogradouro *j, int codigo)
    {
        j->cmbLogradouro_GotFocus();
        const int i = j->cmbLogradouro->findData(codigo);
        ASSERT_GE(i, 0);
        j->cmbLogradouro->setCurrentIndex(i);
        emit j->cmbLogradouro->activated(i);
    }
    // Joins the row into one text, name/type/CEP/district/situation, so one comparison covers all
    // five columns. The tests expect an empty text when the street has no row.
    QString linha(int cod)
    {
        return texto("SELECT nome_logradouro || '/' || tipo || '/' || cep || '/' || " +
                         contas().dialect().castText("cod_bairro") +
                         " || '/' || situacao FROM logradouro WHERE cod_logradouro = ?",
                     {cod});
    }
    // The vector owns the window and the caller gets a plain pointer. That pointer stays valid
    // when the vector grows, because only the unique_ptr moves.
    TelaPedidoTeste *tela(const QString &nome)
    {
        telas.push_back(std::make_unique<TelaPedidoTeste>(nome));
        return telas.back().get();
    }
    std::vector<std::unique_ptr<TelaPedidoTeste>> telas;
};

TEST_F(Logradouro, FirstStreetGetsCodeOneAndAFreedTopCodeIsDrawnAgain)
{
    caixa::Roteiro r;
    auto *j = abre();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->cmbBairro->count(), 1); // the cancelled district is not offered
    // The blanks and small letters are deliberate: the row must come out as RUA A with type AV.
    novo(j, " rua a ");
    j->cmdGravar->click();
    EXPECT_EQ(linha(1), "RUA A/AV/13000000/1/A");
    EXPECT_EQ(auditoria(68), QStringList{" | | |0001"});
    EXPECT_EQ(j->lblcod->text(), "0000001");
    // After the save the window still holds the street and shows it as a picked entry, so it can
    // be changed or deleted without choosing it again.
    EXPECT_TRUE(j->segurando());
    EXPECT_EQ(j->cmbLogradouro->currentText(), entrada("RUA A", 1));
    EXPECT_EQ(j->txtLocalidade->text(), "SEDE");
    EXPECT_EQ(j->txtMunicipio->text(), "CIDADE - SP");

    novo(j, "RUA B");
    j->cmdGravar->click();
    EXPECT_EQ(j->lblcod->text(), "0000002");
    r.responde(caixa::Yes);
    j->cmdExcluir->click();
    EXPECT_EQ(linha(2), "");
    // The delete audits the code in seven digits, where the insert above wrote it in four.
    EXPECT_EQ(auditoria(70), QStringList{" | | |0000002"});
    EXPECT_EQ(j->cmbLogradouro->findData(2), -1);
    // With street 2 gone the highest code left is 1, so this street gets 2 again.
    novo(j, "RUA C");
    j->cmdGravar->click();
    EXPECT_EQ(linha(2), "RUA C/AV/13000000/1/A");
    // Only the success text is counted, because the delete also shows boxes of its own.
    EXPECT_EQ(r.textos().count(kSucesso), 3);
}

// The name box lists every street, cancelled ones too, by name; equal names
// by code, whatever order they were written in.
TEST_F(Logradouro, TheNameBoxListsStreetsByNameAndEqualNamesByCode)
{
    // Written in the order 5, 3, 7, 4 so that insertion order cannot pass for the right one.
    // Street 3 is cancelled and lies in the cancelled district, yet it must be listed.
    rua(5, "RUA B");
    rua(3, "RUA B", 2, "C");
    rua(7, "RUA B");
    rua(4, "RUA A");
    auto *j = abre();
    ASSERT_TRUE(j);
    QStringList itens;
    for (int i = 0; i < j->cmbLogradouro->count(); ++i)
        itens << j->cmbLogradouro->itemText(i);
    EXPECT_EQ(itens, (QStringList{entrada("RUA A", 4), entrada("RUA B", 3), entrada("RUA B", 5), entrada("RUA B", 7)}));
}

// An operator restricted to his municipalities lists only their streets
// and active districts, still by name and code; of a list that is not
// numbers only its numbers are bound.
TEST_F(Logradouro, ARestrictedOperatorsBoxesListOnlyTheStreetsAndDistrictsOfHisMunicipalities)
{
    contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (2, 'OUTRA', 'SP')");
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (2, 'VILA', 2)");
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (3, 'ALTO', 2, 'A')");
    rua(5, "RUA B");
    // Street 6 sorts first by name but lies in municipality 2, so it must be missing from the
    // first list. Street 7 lies in a cancelled district of municipality 1: the street is listed
    // while its district is not.
    rua(6, "RUA A", 3);
    rua(7, "RUA B", 2, "C");
    rua(8, "RUA C", 3);
    estado().RestringeMunicipio = true;
    // The third list must give the same lines as "1". Streets 6 and 8 showing up there would mean
    // that its text had taken part in the condition.
    const struct {
        QString municipios;
        QStringList ruas, bairros;
    } casos[] = {
        {"1", {entrada("RUA B", 5), entrada("RUA B", 7)}, {"CENTRO" + QString(100, ' ') + "0001"}},
        {"2", {entrada("RUA A", 6), entrada("RUA C", 8)}, {"ALTO" + QString(100, ' ') + "0003"}},
        {"1) OR (1=1", {entrada("RUA B", 5), entrada("RUA B", 7)}, {"CENTRO" + QString(100, ' ') + "0001"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.municipios.toStdString());
        // Set before the window opens, since the boxes are read as soon as abre returns.
        estado().MunicipiosOperador = caso.municipios;
        auto *j = abre();
        ASSERT_TRUE(j);
        QStringList ruas, bairros;
        for (int i = 0; i < j->cmbLogradouro->count(); ++i)
            ruas << j->cmbLogradouro->itemText(i);
        for (int i = 0; i < j->cmbBairro->count(); ++i)
            bairros << j->cmbBairro->itemText(i);
        EXPECT_EQ(ruas, caso.ruas);
        EXPECT_EQ(bairros, caso.bairros);
        j->cmdFinalizar_Click();
        // No event loop runs here, so the deferred delete is carried out by hand. Otherwise the
        // next abre could find the closed window still under area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Typing a name completes it from the box's list, in the list's order, and
// the completed entry is picked with the street's code as any other.
TEST_F(Logradouro, TypingANameCompletesItFromTheListAndPicksTheStreet)
{
    rua(5, "RUA B");
    rua(3, "RUA B", 2, "C");
    rua(4, "RUA A");
    auto *j = abre();
    ASSERT_TRUE(j);
    j->cmbLogradouro->setFocus();
    // Small letters are typed on purpose: the match must ignore case and leave out RUA A, which
    // gives two completions.
    QTest::keyClicks(j->cmbLogradouro->lineEdit(), "rua b");
    QCompleter *c = j->cmbLogradouro->completer();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->completionCount(), 2);
    // Streets 3 and 5 share the name, so the completer's first offer is the lower code, as in the
    // list.
    EXPECT_EQ(c->currentCompletion(), entrada("RUA B", 3));
    j->cmbLogradouro->setEditText(c->currentCompletion());
    const int i = j->cmbLogradouro->findText(c->currentCompletion());
    ASSERT_GE(i, 0);
    // Setting the index does not emit activated, so the next line does it to trigger the lookup
    // that fills the code and the situation.
    j->cmbLogradouro->setCurrentIndex(i);
    emit j->cmbLogradouro->activated(i);
    EXPECT_EQ(j->lblcod->text(), "0000003");
    EXPECT_EQ(j->cmbSituacao->currentText(), "CANCELADO");
}

// An entry: the name trimmed and in capitals (accents kept), 100 blanks, the
// code in at least its digits.
TEST(EntradaLogradouro, NameInCapitalsBlanksThenTheCodeInItsDigits)
{
    // The digit count is a minimum: 42 in 7 digits becomes 0000042, while 123456 in 4 digits is
    // kept whole. An empty name still gets its 100 blanks and a code.
    const struct {
        QString nome;
        qint64 codigo;
        int digitos;
        QString esperado;
    } casos[] = {
        {"  rua josé  ", 42, 7, "RUA JOSÉ" + QString(100, ' ') + "0000042"},
        {QString::fromUtf8("praça ç"), 7, 4, QString::fromUtf8("PRAÇA Ç") + QString(100, ' ') + "0007"},
        {"AV", 123456, 4, "AV" + QString(100, ' ') + "123456"},
        {"", 0, 7, QString(100, ' ') + "0000000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(logradouro::entrada(c.nome, c.codigo, c.digitos), c.esperado) << c.nome.toStdString();
}

// Tries each limit from both sides: 45 and 44 characters for a new name, 35 and 34 for a rename.
TEST_F(Logradouro, NewNamesMayHave44CharactersRenamesOnly34)
{
    caixa::Roteiro r;
    auto *j = abre();
    novo(j, QString(45, 'N'));
    j->cmdGravar->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nome do logradouro muito extenso. Verifique!!!\n\n- Máx.: 44 caracteres"));
    EXPECT_EQ(linha(1), "");
    novo(j, QString(44, 'N'));
    j->cmdGravar->click();
    EXPECT_EQ(linha(1), QString(44, 'N') + "/AV/13000000/1/A");

    // The rename asks for a confirmation and then for the text, so both answers are queued. At 35
    // characters the name is one too long, and the row must stay as it was.
    r.responde(caixa::Yes).respondeTexto(QString(35, 'R'));
    j->cmdAlterarNomeLogradouro->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Novo nome de logradouro extenso. Verifique!!!\n\nMáx.: 34 caracteres"));
    EXPECT_EQ(linha(1), QString(44, 'N') + "/AV/13000000/1/A");
    // The typed text has 36 characters, but trimming leaves "rua " and 30 letters, exactly 34. It
    // is accepted, so the length is measured after trimming.
    r.responde(caixa::Yes).respondeTexto(" rua " + QString(30, 'r') + " ");
    j->cmdAlterarNomeLogradouro->click();
    const QString novoNome = "RUA " + QString(30, 'R');
    EXPECT_EQ(linha(1), novoNome + "/AV/13000000/1/A");
    EXPECT_EQ(auditoria(69), QStringList{"nome_logradouro|" + QString(44, 'N') + "|" + novoNome + "|0000001"});
    // The box line is rewritten with the new name and the same code, and the street stays held.
    EXPECT_EQ(j->cmbLogradouro->currentText(), entrada(novoNome, 1));
    EXPECT_TRUE(j->segurando());
}

TEST_F(Logradouro, CancellingIsRefusedWhileActiveCustomersLiveInTheStreet)
{
    rua(1, "RUA A");
    rua(2, "RUA B");
    // Adds a connection whose property street is imo and whose correspondence street is corr. Of
    // the three added below only connection 10 stops the cancelling of street 1: it is active and
    // its property lies there.
    auto usuario = [&](int lig, int imo, int corr, const QString &sit) {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, nome, end_imo, end_corr, situacao) VALUES (?, ?, ?, ?, ?)",
                      {lig, QString::fromUtf8("JOSÉ %1").arg(lig), imo, corr, sit});
    };
    usuario(10, 1, 1, "A");
    usuario(11, 1, 1, "C"); // cancelled connection
    usuario(12, 2, 1, "A"); // correspondence only
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, 1);
    j->cmbSituacao->setCurrentText("CANCELADO");
    // OK answers the warning and No declines the listing, so exactly two boxes are expected and
    // the street stays active.
    r.responde(caixa::OK).responde(caixa::No);
    j->cmdGravar->click();
    EXPECT_EQ(r.textos(), (QStringList{QString::fromUtf8("Existem Ligações ATIVAS vinculas a esse logradouro, favor "
                                                         "CANCELAR as ligações ou ALTERAR o logradouro destes!"),
                                       QString::fromUtf8("Deseja salvar uma listagem das ligaçoes vinculada a esse "
                                                         "logradouro?")}));
    EXPECT_EQ(linha(1), "RUA A/RUA/12345678/1/A");
    // Clears what was recorded, so the count of 3 below covers this attempt alone: the warning,
    // the offer and the notice of the file.
    r.limpa();
    r.responde(caixa::OK).responde(caixa::Yes);
    j->cmdGravar->click();
    const QString arquivo = QDir(pasta.path()).filePath("UsuariosVinculadosLogradouro_RUA A.txt");
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.ultima().texto, "O arquivo 'UsuariosVinculadosLogradouro_RUA A.txt' foi criado na pasta: " + pasta.path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line, for connection 10 alone. The accented letter is the single byte C9, not UTF-8, and
    // the line ends in CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("10 | JOS\xc9 10\r\n"));
    EXPECT_EQ(linha(1), "RUA A/RUA/12345678/1/A");
    EXPECT_TRUE(auditoria(69).isEmpty());

    contas().exec("UPDATE USUARIO SET situacao = 'C' WHERE cod_ligacao = 10");
    r.limpa();
    // The situation is not chosen again: CANCELADO is still in the box from the refused attempts,
    // so this save stores C along with the new CEP.
    j->mskcep->setText("87654321");
    j->cmdGravar->click();
    EXPECT_EQ(r.textos(), QStringList{kSucesso});
    EXPECT_EQ(linha(1), "RUA A/RUA/87654321/1/C");
    // The situation is not audited; the CEP is.
    EXPECT_EQ(auditoria(69), QStringList{"cep|12345678|87654321|0000001"});
}

TEST_F(Logradouro, DeleteIsRefusedWhileAnyTableNamesTheStreet)
{
    rua(1, "RUA A");
    const QString usuarios =
        QString::fromUtf8("Impossível excluir. Existem usuários que utilizam este Logradouro. Verifique...!");
    const QString requerimentos =
        QString::fromUtf8("Impossível excluir. Existem requerimentos que utilizam este Logradouro. Verifique...!");
    // One reference to the street: the SQL that creates it, the SQL that removes it and the
    // refusal expected. requerim tells whether the table is in the requests database or the
    // accounts one.
    struct Caso {
        QString insere, apaga, mensagem;
        bool requerim;
    };
    const Caso casos[] = {
        {"INSERT INTO USUARIO (cod_ligacao, end_imo, end_corr) VALUES (1, 1, 0)", "DELETE FROM USUARIO", usuarios,
         false},
        {"INSERT INTO USUARIO (cod_ligacao, end_imo, end_corr) VALUES (1, 0, 1)", "DELETE FROM USUARIO", usuarios,
         false},
        {"INSERT INTO banco (cod_agencia, cod_banco, cod_logradouro) VALUES (1, 1, 1)", "DELETE FROM banco",
         QString::fromUtf8("Impossível excluir. Existem bancos que utilizam este Logradouro. Verifique...!"), false},
        {"INSERT INTO requerimento (num_requerimento, data_ref_requerimento, end_requerente) VALUES (1, '202601', 1)",
         "DELETE FROM requerimento", requerimentos, true},
        {"INSERT INTO requerimento (num_requerimento, data_ref_requerimento, end_servico) VALUES (1, '202601', 1)",
         "DELETE FROM requerimento", requerimentos, true},
        {"INSERT INTO requerimento (num_requerimento, data_ref_requerimento, end_servico_lado_direito) "
         "VALUES (1, '202601', 1)",
         "DELETE FROM requerimento", requerimentos, true},
        {"INSERT INTO requerimento (num_requerimento, data_ref_requerimento, end_servico_lado_esquerdo) "
         "VALUES (1, '202601', 1)",
         "DELETE FROM requerimento", requerimentos, true},
    };
    caixa::Roteiro r;
    auto *j = abre();
    // Each pass removes its own reference at the end, so every refusal comes from one table and
    // column alone. The two USUARIO cases set just one of the two addresses and leave the other at
    // 0.
    for (const Caso &c : casos) {
        db::Connection &banco = c.requerim ? req() : contas();
        banco.exec(c.insere);
        // The street is picked again on each pass because the delete attempt empties the boxes,
        // even when refused.
        escolhe(j, 1);
        r.responde(caixa::Yes);
        j->cmdExcluir->click();
        EXPECT_EQ(r.ultima().texto, c.mensagem) << c.insere.toStdString();
        EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Exclusão"));
        EXPECT_EQ(linha(1), "RUA A/RUA/12345678/1/A");
        EXPECT_TRUE(j->lblcod->text().isEmpty()); // the boxes are emptied either way
        banco.exec(c.apaga);
    }
    EXPECT_TRUE(auditoria(70).isEmpty());
    // With no reference left, the answer alone decides: No keeps the row and Yes deletes it. The
    // refusals above therefore came from the references.
    escolhe(j, 1);
    r.responde(caixa::No);
    j->cmdExcluir->click();
    EXPECT_EQ(linha(1), "RUA A/RUA/12345678/1/A");
    escolhe(j, 1);
    r.responde(caixa::Yes);
    j->cmdExcluir->click();
    EXPECT_EQ(linha(1), "");
    // A single row: neither the refused attempts nor the declined one was audited.
    EXPECT_EQ(auditoria(70), QStringList{" | | |0000001"});
}

// A freed top code is drawn again, so a street still named by a manoeuvre,
// by a re-registered address or by a number range is not deleted: the next
// street would inherit them.
TEST_F(Logradouro, AStreetNamedByAManoeuvreAnAdditionalAddressOrANumberRangeIsNotDeleted)
{
    rua(1, "RUA A");
    // The manoeuvre table is in the requests database and the other two are in the accounts one,
    // so the delete has to look in both.
    const struct {
        const char *insere, *apaga, *mensagem;
        bool requerim;
    } casos[] = {
        {"INSERT INTO Manobra_logradouro (Cod_manobra, Cod_logradouro) VALUES (7, 1)", "DELETE FROM Manobra_logradouro",
         "Impossível excluir. Existem manobras que utilizam este Logradouro. Verifique...!", true},
        {"INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, end_imo) VALUES (3, 1)", "DELETE FROM DADOSADICIONAISUSUARIO",
         "Impossível excluir. Existem usuários que utilizam este Logradouro. Verifique...!", false},
        {"INSERT INTO LogradouroRef (tipo, cod_logradouro, NumImo_Inic, NumImo_Final) VALUES (1, 1, 1, 99)",
         "DELETE FROM LogradouroRef",
         "Impossível excluir. Existem faixas de numeração que utilizam este Logradouro. Verifique...!", false},
    };
    caixa::Roteiro r;
    auto *j = abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.insere);
        db::Connection &banco = c.requerim ? req() : contas();
        banco.exec(c.insere);
        escolhe(j, 1);
        r.responde(caixa::Yes);
        j->cmdExcluir->click();
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(linha(1), "RUA A/RUA/12345678/1/A");
        banco.exec(c.apaga);
    }
    EXPECT_TRUE(auditoria(70).isEmpty());
}

TEST_F(Logradouro, ANewStreetAskedForByARequestWindowGoesIntoEveryStreetBoxAndTheRegisterCloses)
{
    // Makes 41 the highest code, so the new street must be 42, a number that could not come from
    // an empty table.
    rua(41, "RUA VELHA");
    auto *pl = tela("FrmPedidoLigacao");
    auto *ac = tela("FrmAlteracaoCadastral_Integ");
    auto *rd = tela("FrmRequerimentosDiversos");
    auto *os = tela("FrmOs_Revelia");
    // The changed-address mark and delivery by post are both set here. Together with the new
    // street they must lead to one delivery change, counted in alteracoesEntrega.
    ac->marca("ChkAlt_EndCorr")->setChecked(true);
    ac->combo("CmbTipoEntregaConta")->setCurrentText("via Correio");
    // Names the box that asked for the street. It is the one box that must also select the new
    // entry, and having it set is what makes the register close after saving.
    estado().ComboLogradouroDestino = rd->combo("Cmbend_servico");

    caixa::Roteiro r;
    // A QPointer turns null when the window is destroyed, so it can be tested after the register
    // closes itself.
    QPointer<FrmCadLogradouro> j = abre();
    bool fechadaAntesDoAviso = false;
    // Runs while a box is being shown, and notes whether the register was already hidden or gone
    // when the success message appeared.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto == kSucesso)
            fechadaAntesDoAviso = !j || !j->isVisible();
    });
    novo(j, "rua nova");
    j->cmdGravar->click();
    const QString texto = "RUA NOVA             - AV    - CENTRO               - SEDE                 - 0042";
    const std::pair<TelaPedidoTeste *, QStringList> caixas[] = {
        {pl,
         {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo",
          "CmbEnd_Corr"}},
        {ac, {"CmbEnd_requerente", "CmbEnd_imo", "CmbEnd_corr", "Cmbend_servico"}},
        {rd, {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo"}},
        {os, {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo"}},
    };
    // Tries all seven box names on each window. A name listed for the window must hold just the
    // new entry, and any other must give an empty list. The two spellings CmbEnd_corr and
    // CmbEnd_Corr are separate names.
    for (const auto &[t, nomes] : caixas)
        for (const QString &n : QStringList{"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito",
                                            "Cmbend_servico_lado_esquerdo", "CmbEnd_corr", "CmbEnd_Corr", "CmbEnd_imo"})
            EXPECT_EQ(t->itens(n), nomes.contains(n) ? QStringList{texto} : QStringList{})
                << t->objectName().toStdString() << " " << n.toStdString();
    EXPECT_EQ(rd->combo("Cmbend_servico")->currentText(), texto);
    EXPECT_EQ(rd->combo("Cmbend_servico")->currentData().toLongLong(), 42);
    // The same box in another window gets the entry but does not select it.
    EXPECT_EQ(pl->combo("Cmbend_servico")->currentText(), "");
    EXPECT_EQ(ac->alteracoesEntrega, 1);
    EXPECT_TRUE(fechadaAntesDoAviso);
    EXPECT_EQ(r.ultima().texto, kSucesso);
    // The destination is cleared once used, so a later save from the menu is not taken for an
    // answer to this request.
    EXPECT_TRUE(estado().ComboLogradouroDestino.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
}

TEST_F(Logradouro, ANewStreetSavedFromTheMenuOnlyAddsToTheBoxesAndCarriesCodesAboveFourDigits)
{
    // The next code is 12345. It has five digits and must appear whole in the entry, whose code is
    // otherwise padded to four.
    rua(12344, "RUA VELHA");
    auto *pl = tela("FrmPedidoLigacao");
    auto *ac = tela("FrmAlteracaoCadastral_Integ");
    ac->combo("CmbTipoEntregaConta")->setCurrentText("via Correio"); // correspondence not being changed
    caixa::Roteiro r;
    auto *j = abre();
    novo(j, "rua nova");
    j->cmdGravar->click();
    const QString texto = "RUA NOVA             - AV    - CENTRO               - SEDE                 - 12345";
    EXPECT_EQ(pl->itens("CmbEnd_Corr"), QStringList{texto});
    EXPECT_EQ(ac->itens("CmbEnd_imo"), QStringList{texto});
    for (const char *n : {"CmbEnd_requerente", "Cmbend_servico", "CmbEnd_Corr"})
        EXPECT_EQ(pl->combo(n)->currentText(), "");
    // Delivery is by post here too, but the changed-address mark is not set, so no delivery change
    // is counted.
    EXPECT_EQ(ac->alteracoesEntrega, 0);
    EXPECT_EQ(r.textos(), QStringList{kSucesso});
    // No box asked for the street, so the register stays open and keeps holding it.
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(j->lblcod->text(), "0012345");
    EXPECT_TRUE(j->segurando());
}

TEST_F(Logradouro, OnlyAPickedEntryLooksUpAndAStreetShowsItsCancelledDistrict)
{
    rua(5, "RUA A", 2);
    caixa::Roteiro r;
    auto *j = abre();
    j->cmbLogradouro_GotFocus();
    j->cmbLogradouro->setEditText(entrada("RUA A", 5));
    // The typed text equals the entry exactly, but index -1 means that nothing was picked, so no
    // street is looked up.
    emit j->cmbLogradouro->activated(-1);
    EXPECT_TRUE(j->lblcod->text().isEmpty());
    escolhe(j, 5);
    EXPECT_EQ(j->lblcod->text(), "0000005");
    // District 2 is cancelled and not offered for new streets, yet the box must show it for a
    // street that already lies there.
    EXPECT_EQ(j->cmbBairro->currentText(), "VELHO" + QString(100, ' ') + "0002");
    EXPECT_EQ(j->txtLocalidade->text(), "SEDE");
    EXPECT_EQ(j->cmbSituacao->currentText(), "ATIVO");

    // The name changes only by Rename; the shown district stays valid.
    j->cmbLogradouro->setEditText("OUTRO NOME");
    j->txttipo->setText("av");
    j->cmdGravar->click();
    EXPECT_EQ(r.textos(), QStringList{kSucesso});
    EXPECT_EQ(linha(5), "RUA A/AV/12345678/2/A");
    // Only the type changed, so there is one audit row; the name typed over the entry leaves no
    // trace.
    EXPECT_EQ(auditoria(69), QStringList{"Tipo|RUA|AV|0000005"});

    r.limpa();
    // CENTRO is a real district, but typed text without a pick does not count as a choice, and the
    // earlier district is not used in its place.
    j->cmbBairro->setEditText("CENTRO");
    j->cmdGravar->click();
    EXPECT_EQ(r.textos(), QStringList{"Nenhum bairro selecionado. Verifique!"});
    EXPECT_EQ(linha(5), "RUA A/AV/12345678/2/A");
}

// Each click comes after filling one more box, so each message names the next one missing: name,
// type, CEP, district, situation. The save stops at the first gap.
TEST_F(Logradouro, SaveChecksItsBoxesInOrder)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->cmdGravar->click();
    j->cmbLogradouro->setEditText("RUA");
    j->cmdGravar->click();
    j->txttipo->setText("RUA");
    j->cmdGravar->click();
    j->mskcep->setText("13000000");
    j->cmdGravar->click();
    j->cmbBairro->setCurrentIndex(0);
    j->cmdGravar->click();
    EXPECT_EQ(r.textos(), (QStringList{"Nenhum logradouro selecionado. Verifique!", "Digite o tipo de logradouro!",
                                       "Digite o CEP deste logradouro!", "Nenhum bairro selecionado. Verifique!",
                                       QString::fromUtf8("Situação do Logradouro não selecionada. Verifique!")}));
    EXPECT_EQ(linha(1), "");
}

TEST_F(Logradouro, PrintWritesItsAuditRowGivesTheStreetUpAndOpensTheListing)
{
    rua(5, "RUA A");
    QTemporaryDir d;
    estado().ImpressoraArquivo = d.filePath("l.pdf"); // the workstation prints to a file
    caixa::Roteiro r;
    auto *j = abre();
    j->cmdImprimir->click(); // nothing shown
    // Printing is audited even with no street shown; the code is then blank.
    EXPECT_EQ(auditoria(71), QStringList{" | | | "});
    escolhe(j, 5);
    ASSERT_TRUE(j->segurando());
    j->cmdImprimir->click();
    EXPECT_EQ(auditoria(71), (QStringList{" | | | ", " | | |0000005"}));
    EXPECT_FALSE(j->segurando());
    EXPECT_EQ(j->lblcod->text(), "0000005"); // the boxes keep what they show
    // A second connection to the same databases tries to reserve street 5. It can do so only if
    // the print really gave the reservation up, not just the window's own flag.
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    db::Reserva segunda(*outra);
    EXPECT_TRUE(segunda.segura("logradouro", "cod_logradouro = 5"));
    segunda.libera();

    FrmImpLogradouro *l = FrmImpLogradouro::aberta();
    ASSERT_TRUE(l);
    r.responde(caixa::Yes); // to the printer
    l->cmdok->click();
    const QString t = l->RptPrint.ultimoDocumento().texto();
    // The listing puts the type before the name, so type RUA and name RUA A give "RUA RUA A". The
    // code has four digits here, against seven in the register window.
    EXPECT_TRUE(t.contains("0005 | RUA RUA A | CENTRO | 12345678\nTotal de logradouros: 1\n")) << t.toStdString();
    EXPECT_TRUE(QFile::exists(d.filePath("l.pdf")));
    EXPECT_EQ(r.quantas(), 1); // the destination question, nothing else
}
