// What the closing's other tabs write with the commit: each tab loaded,
// edited, committed and loaded again, and the request's economies and
// condominium link going with the closing's transaction.

#include "baixa_commit_teste.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using namespace rq;
using namespace rqtest;

// The rows behind the closing's other tabs are seeded here, and the tests check what one save does
// to them through the two connections, req() and contas(). Each test seeds its rows, opens the
// window, loads order 12, changes boxes, saves and reads the tables back. Seeding comes before the
// load, because the save compares the boxes with what was loaded. Order 12, request 100 and
// connection request 55 are the keys that tie the rows together.
class SatelitesBaixa : public CommitBaixa {
public:
    // Gives order 12 and request 100 the rows their tabs read. Call it once per rebuilt database,
    // after basico() and cadastros(), as the tests do.
    void satelites()
    {
        const Campos os{{"num_os", 12}, {"ano_os", kAno}};
        insere(req(), "OS_Adicional01", os);
        insere(req(), "OS_Adicional02", os);
        // The 7 is there to be kept: a test later empties this box and expects the column
        // unchanged.
        insere(req(), "OS_Adicional06", Campos{{"num_os", 12}, {"ano_os", kAno}, {"QnominalInic", "7"}});
        insere(req(), "OS_Adicional07", os);
        // Two items, so that a shorter or longer list typed later can show which stored rows are
        // replaced.
        for (int i : {0, 1})
            insere(req(), "OS_Adicional03", {{"num_os", 12}, {"ano_os", kAno}, {"Indice", i}, {"Local", 1},
                                             {"TipoPiso", QString("PISO %1").arg(i)}, {"Dimensao01", "1"},
                                             {"Dimensao02", "1"}});
        // Three kinds of registration change in one table, told apart by Tipo_AltCad: 5 holds 30
        // digits in groups of three, 10 the service and 11 the charge type. The starting values 1
        // and 01 differ from what the tests choose, so a write can be seen.
        for (const auto &[t, alt] : std::vector<std::pair<int, QString>>{{5, "001001000000000000000000000000"},
                                                                         {10, "1"}, {11, "01"}})
            insere(req(), "Requerimento_AltCad",
                   {{"Tipo_AltCad", t}, {"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"alteracao", alt}});
        insere(req(), "Pedido_LigacaoDadosAdic07", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                                     {"Passeio", "N"}, {"testada", "0"}});
        // The charge type is picked in a list by its code, so both the old code and the new one
        // must be registered.
        insere(contas(), "Tipo_cobranca", {{"tipo_cobranca", 1}});
        insere(contas(), "Tipo_cobranca", {{"tipo_cobranca", 2}});
    }
    // A connection request whose order has every tab's rows.
    void completo()
    {
        basico();
        cadastros();
        satelites();
        // Condominium 0 means no link here, so a test using these rows needs no master connection.
        pedido(0);
    }
    // The condominium kind is a parameter because the link tests need 3 and the others 0.
    // Economias starts empty, which later tells a column never written from one written with
    // zeros.
    void pedido(int condominio)
    {
        insere(req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"num_pedido", 55},
                                          {"ano_pedido", kAno}, {"Condominio", condominio}, {"Economias", ""}});
    }
};

// One save covers all the tabs, so a tab that failed would also undo the others. The values differ
// from the seeded ones, and the last part loads the order again to check the way back from column
// to box.
TEST_F(SatelitesBaixa, EachTabIsWrittenAndLoadsBackAsTyped)
{
    basico();
    cadastros();
    satelites();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    // A hidden tab could make the checks below pass or fail for the wrong reason, so each tab with
    // seeded rows must be showing first.
    for (int aba : {2, 3, 4, 6, 7, 8, 9})
        EXPECT_TRUE(janela->Tabela->isTabVisible(aba)) << aba;
    // Tab 2
    janela->CmbHidrLacrado->setCurrentText("SIM");
    janela->CmbHidrFunc->setCurrentIndex(-1); // no choice: "N"
    janela->CmbTesteUtilizado->setCurrentText(u8("MOV. PONTEIRO"));
    janela->CmbConseguiuContatarVaz->setCurrentText(u8("INVISÍVEL"));
    janela->MskEconomia_dom->setText("002");
    janela->MskEconomia_Com->setText("001");
    janela->MskNumPessoas->setText("004");
    // Tab 3: two readings, the rest empty
    janela->TxtVLc_LeituraInicial->setText("0.000.100,5");
    janela->TxtVLc_LeituraFinal->setText("110");
    // Tab 7: an empty box keeps its column
    janela->TxtQnominalInic->clear();
    janela->TxtQminimoPerc->setText("3,25");
    // Tab 4: three lines replace item 1, item 0 stays
    janela->LstDimensoes->clear();
    const QStringList linhas[] = {{"RUA", "ASFALTO", "2,5", "1"}, {u8("CALÇADA"), "CIMENTO", "1", "1,2"},
                                  {"RUA", "PEDRA", "3", "3"}};
    // Each line goes through the tab's own boxes and its add button, so the button's checks run
    // too; a line it refused would leave fewer than three in the list.
    for (const QStringList &l : linhas) {
        const QString &local = l[0], &piso = l[1], &d1 = l[2], &d2 = l[3];
        janela->CmbLocal->setCurrentText(local);
        janela->TxtTipoPiso->setText(piso);
        janela->TxtDimensao01->setText(d1);
        janela->TxtDimensao02->setText(d2);
        janela->CmdAdicionarDim_Click();
    }
    ASSERT_EQ(janela->LstDimensoes->count(), 3) << roteiro.textos().join("|").toStdString();
    // Tab 6
    janela->MskEconomia_dom2->setText("003");
    janela->msktipo_dom->setText("002");
    // The service is stored as a code, not as this text: the choice turns the seeded 1 into 2.
    janela->CmbServico->setCurrentText(u8("ÁGUA E ESGOTO"));
    janela->Cmb_AltTipo_Cobranca->setCurrentText("02");
    // Tab 8
    janela->TxtCapacidadeReserv->setText("1000 L");
    janela->MskEconomia_dom3->setText("1");
    janela->TxtArea_construida->setText("85,5");
    janela->CmbPasseio2->setCurrentText("SIM");
    // Tab 9
    janela->CmbPasseio->setCurrentText("SIM");
    janela->TxtTestada->setText("12,30");

    roteiro.limpa();
    janela->cmdAtualizar_Click();
    // ASSERT, because if the save was refused the checks below would only repeat that failure; the
    // messages shown say why.
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();

    const db::Row a1 = req().query("SELECT * FROM OS_Adicional01").front();
    EXPECT_EQ(a1.text("HidrLacrado"), "S");
    EXPECT_EQ(a1.text("HidrFunc"), "N");
    // The choices are stored in short forms: MOV. PONTEIRO as the number 3 and INVISÍVEL as the
    // letter I.
    EXPECT_EQ(a1.integer("TesteUtilizado"), 3);
    EXPECT_EQ(a1.text("ConseguiuContatarVaz"), "I");
    // Five boxes of three digits make 15: 002 and 001 as typed, then 000 for each of the three
    // left empty.
    EXPECT_EQ(a1.text("economias"), "002001000000000"); // empty boxes padded by the entry checks
    EXPECT_EQ(a1.integer("NumPessoas"), 4);
    // An empty text is stored as one blank, so it is compared untrimmed.
    EXPECT_EQ(a1.text("tempoMoradia"), " ");
    const db::Row a2 = req().query("SELECT * FROM OS_Adicional02").front();
    EXPECT_EQ(db::Dinheiro::deVariant(a2.value("VLc_LeituraInicial")).texto(1), "100.5");
    EXPECT_EQ(db::Dinheiro::deVariant(a2.value("VLc_LeituraFinal")).texto(1), "110.0");
    // A reading left empty is stored as zero, unlike the cleared box of tab 7 below, which keeps
    // its 7.
    EXPECT_EQ(db::Dinheiro::deVariant(a2.value("VLp_LeituraFinal")).texto(1), "0.0");
    const db::Row a6 = req().query("SELECT * FROM OS_Adicional06").front();
    EXPECT_EQ(db::Dinheiro::deVariant(a6.value("QnominalInic")).texto(2), "7.00");
    EXPECT_EQ(db::Dinheiro::deVariant(a6.value("QminimoPerc")).texto(2), "3.25");
    const db::Rows a3 = req().query("SELECT Indice, Local, TipoPiso, Dimensao01, Dimensao02 FROM OS_Adicional03 "
                                    "ORDER BY Indice");
    // Item 0 stays and the three lines take indexes 1, 2 and 3, so item 1 is overwritten and two
    // rows are new. The line typed as CALÇADA is at index 2 with Local 2.
    ASSERT_EQ(a3.size(), 4);
    EXPECT_EQ(a3[0].text("TipoPiso"), "PISO 0");
    EXPECT_EQ(a3[2].integer("Local"), 2);
    EXPECT_EQ(a3[2].text("TipoPiso"), "CIMENTO");
    EXPECT_EQ(db::Dinheiro::deVariant(a3[1].value("Dimensao01")).texto(2), "2.50");
    EXPECT_EQ(db::Dinheiro::deVariant(a3[2].value("Dimensao02")).texto(2), "1.20");
    EXPECT_EQ(a3[3].integer("Indice"), 3);
    auto alt = [&](int t) {
        return req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE Tipo_AltCad = ?", {t}).toString();
    };
    // The first three digits are the economies (001 to 003) and the next three their type (001 to
    // 002); the other 24 stay zero.
    EXPECT_EQ(alt(5), "003002000000000000000000000000");
    EXPECT_EQ(alt(10), "2");
    EXPECT_EQ(alt(11), "02");
    const db::Row a7 = req().query("SELECT * FROM OS_Adicional07").front();
    EXPECT_EQ(a7.text("CapacidadeReserv"), "1000 L");
    // The 1 typed in the box is padded to 001, and its empty type becomes 000.
    EXPECT_EQ(a7.text("Economias").left(6), "001000");
    EXPECT_EQ(db::Dinheiro::deVariant(a7.value("Area_construida")).texto(2), "85.50");
    EXPECT_EQ(a7.text("Passeio"), "S");
    const db::Row a9 = req().query("SELECT * FROM Pedido_LigacaoDadosAdic07").front();
    EXPECT_EQ(a9.text("Passeio"), "S");
    // This choice was never made, and it is stored as N, not left empty.
    EXPECT_EQ(a9.text("ColetaLixo"), "N");
    EXPECT_EQ(db::Dinheiro::deVariant(a9.value("testada")).texto(2), "12.30");

    // Loaded again, the tabs show what was written.
    req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 12");
    // The look-up text is the order in six digits, 000012, then the year 2024 and a final 3.
    buscaOS("00001220243");
    EXPECT_EQ(janela->CmbHidrLacrado->currentText(), "SIM");
    EXPECT_EQ(janela->CmbTesteUtilizado->currentText(), u8("MOV. PONTEIRO"));
    EXPECT_EQ(janela->MskNumPessoas->text(), "004");
    // The column holds only 100.5; the zeros and the point come back from the box's own format.
    EXPECT_EQ(janela->TxtVLc_LeituraInicial->text(), "0.000.100,5");
    EXPECT_EQ(janela->TxtQminimoPerc->text(), "3,25");
    EXPECT_EQ(janela->LstDimensoes->count(), 3);
    EXPECT_EQ(janela->MskEconomia_dom2->text(), "003");
    EXPECT_EQ(janela->CmbServico->currentText(), u8("ÁGUA E ESGOTO"));
    EXPECT_EQ(janela->TxtCapacidadeReserv->text(), "1000 L");
    EXPECT_EQ(janela->CmbPasseio->currentText(), "SIM");
    EXPECT_EQ(janela->TxtTestada->text(), "12,30");
}

// Closed again, the request's own condominium row (from the earlier
// closing) takes the master connection now typed and leaves its old
// dependent connection; another request's row is left as it is.
TEST_F(SatelitesBaixa, AClosingAgainRewritesTheRequestsOwnCondominiumRowOnly)
{
    basico();
    cadastros();
    // Three rows cover the cases: connection 9's row with no request, this request's row from the
    // earlier closing with old values, and request 56's row, which differs from it only in number
    // and type.
    pedido(3);
    insere(contas(), "DadosAdicionaisUsuario09",
           {{"Cod_ligacao", 9}, {"Num_pedido", 0}, {"Ano_pedido", 0}, {"Cod_ligacaoDep", 0}, {"Tipo", 3}});
    insere(contas(), "DadosAdicionaisUsuario09",
           {{"Cod_ligacao", 8}, {"Num_pedido", 55}, {"Ano_pedido", kAno}, {"Cod_ligacaoDep", 44}, {"Tipo", 1}});
    insere(contas(), "DadosAdicionaisUsuario09",
           {{"Cod_ligacao", 8}, {"Num_pedido", 56}, {"Ano_pedido", kAno}, {"Cod_ligacaoDep", 44}, {"Tipo", 3}});
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    // The part before the dash is the connection, 9, and that number is what the row must take.
    janela->mskCodLigacao_HidromMestre->setText("00009-1");
    janela->TxtNum_hidrometro->setText("B15K222222");
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "3");
    QStringList linhas;
    for (const db::Row &r : contas().query("SELECT Num_pedido, Cod_ligacao, Cod_ligacaoDep, Tipo FROM "
                                           "DadosAdicionaisUsuario09 WHERE Num_pedido <> 0 ORDER BY Num_pedido"))
        linhas << r.textAt(0) + "|" + r.textAt(1) + "|" + r.textAt(2) + "|" + r.textAt(3);
    // Request 55 moves from connection 8 to 9, its dependent 44 becomes 0 and its type 3. Request
    // 56 keeps all its values. The query leaves out the row with no request.
    EXPECT_EQ(linhas, QStringList({"55|9|0|3", "56|8|44|3"}));
}

// The connection request's economies, reservoir and condominium link go
// with the closing: a failure after them leaves none, a commit writes all.
TEST_F(SatelitesBaixa, TheRequestsEconomiesAndCondominiumGoWithTheClosing)
{
    basico();
    cadastros();
    pedido(3);
    insere(contas(), "DadosAdicionaisUsuario09",
           {{"Cod_ligacao", 9}, {"Num_pedido", 0}, {"Ano_pedido", 0}, {"Cod_ligacaoDep", 0}, {"Tipo", 3}});
    caixa::Roteiro roteiro;
    abre();
    // The failing pass comes first and must leave nothing, so the second pass can close the same
    // order in the same window without a rebuild.
    for (bool falha : {true, false}) {
        SCOPED_TRACE(falha);
        preenche(12, true);
        janela->mskCodLigacao_HidromMestre->setText("00009-1");
        janela->TxtNum_hidrometro->setText("B15K222222");
        janela->MskEconomia_domiciliar->setText("002");
        janela->MskTipo_Domiciliar->setText("001");
        janela->Mskreservatorio->setText("500");
        // This hook runs inside the closing, after the steps under test. Inserting into a table
        // that does not exist makes the database itself fail, so what is tested is the undoing of
        // writes already made.
        janela->ganchosCommit.Gravar_DadosAdicionaisUsuario13 = [falha](db::Connection &c) {
            if (falha)
                c.exec("INSERT INTO tabela_que_nao_existe VALUES (1)");
            return true;
        };
        // The failure box offers another try; Cancel ends the save, where Retry would run the same
        // failing hook again.
        if (falha)
            roteiro.responde(caixa::Cancel);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        EXPECT_EQ(roteiro.quantas(), falha ? 2 : 0) << roteiro.textos().join("|").toStdString();
        // Read through both connections, because the economies and reservoir are in one database
        // and the link in the other, and a failure must undo both.
        const db::Row p = req().query("SELECT Economias, reservatorio FROM Pedido_Ligacao").front();
        const db::Rows d09 = contas().query("SELECT Cod_ligacao, Tipo FROM DadosAdicionaisUsuario09 WHERE Num_pedido = 55");
        EXPECT_EQ(situacaoOS(), falha ? "0" : "3");
        EXPECT_EQ(p.text("Economias").trimmed(), falha ? "" : "002001000000000000000000000000");
        EXPECT_EQ(db::Dinheiro::deVariant(p.value("reservatorio")).texto(0), falha ? "0" : "500");
        // ASSERT, because front() below needs the row to exist.
        ASSERT_EQ(d09.size(), falha ? 0 : 1);
        if (!falha) {
            EXPECT_EQ(d09.front().integer("Cod_ligacao"), 9);
            EXPECT_EQ(d09.front().integer("Tipo"), 3);
        }
    }
}

// An economy box left empty is stored as "000" without being filled: a
// closing refused after the economies' step leaves the boxes as the clerk
// left them.
TEST_F(SatelitesBaixa, EmptyEconomyBoxesAreStoredAsZerosAndARefusedClosingLeavesThemEmpty)
{
    completo();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->MskEconomia_dom->setText("002");
    janela->MskEconomia_domiciliar->setText("001");
    // The boxes come from two tabs and feed two columns, the order's economies and the request's,
    // so the padding is checked for both.
    const QList<QLineEdit *> vazias{janela->MskEconomia_Com, janela->MskNumPessoas, janela->MskTipo_Domiciliar,
                                    janela->MskEconomia_Outros, janela->MskTipo_Outros};
    for (QLineEdit *e : vazias)
        e->clear();
    // Refused by a step after the economies'.
    janela->ChkAlt_Servico->setChecked(true);
    janela->CmbServico->setCurrentIndex(-1);
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("É necessário informar o serviço. Verifique...!"));
    ASSERT_EQ(situacaoOS(), "0");
    // Had the save padded the boxes themselves, they would now show 000 although nothing was
    // saved.
    for (QLineEdit *e : vazias)
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();

    // Without the tick the same save goes through with the boxes still empty, so the zeros read
    // below were made by the save.
    janela->ChkAlt_Servico->setChecked(false);
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    // 002 is the one box filled; the other four groups of three are the empty boxes.
    EXPECT_EQ(req().scalar("SELECT economias FROM OS_Adicional01").toString(), "002000000000000");
    EXPECT_EQ(req().scalar("SELECT Economias FROM Pedido_Ligacao").toString().trimmed(),
              "001000000000000000000000000000");
}

// The request-side rows (the property's lot data, the connection order's
// economies and reservoir, the registration-change items, the technical
// data) changed by
// another workstation after the load: a box the clerk left as loaded
// leaves that workstation's value; a box the clerk changed writes only its
// column; a column changed on both sides refuses the closing naming the
// field, writes nothing and shows the order as stored now.
TEST_F(SatelitesBaixa, OnlyTheBoxesTheClerkChangedAreWrittenAndAFieldChangedOnBothSidesRefuses)
{
    // The row is seeded with 3, so 9.00 afterwards is the other workstation's value and 3.00 means
    // nobody wrote it.
    const char *kRede9 = "UPDATE DadosAdicionaisUsuario02 SET extensao_rede_agua = 9";
    // A null field name means the closing must go through. The texts after it are the values
    // expected in the tables, whether they came from the clerk, the other workstation or the
    // seeding.
    const struct {
        const char *nome;
        const char *outra; // statements of the other workstation, after the load
        std::function<void(FrmOS_Baixa &)> digita;
        const char *recusa; // the field named, or none
        const char *passeio, *coleta, *testada, *reservatorio, *economias, *servico;
        const char *contas;   // the other workstation's change of the technical data
        // In the untouched case the economies still become 30 zeros, as empty boxes are stored
        // that way, but the reservoir stays 900 and the service 2, both from the other
        // workstation. In the refused cases the economies stay empty, which shows that this write
        // was undone or never made.
        const char *extensao; // the water network's length stored after
    } casos[] = {
        {"untouched",
         "UPDATE Pedido_LigacaoDadosAdic07 SET ColetaLixo = 'S', testada = 7; UPDATE Pedido_Ligacao SET "
         "reservatorio = 900; UPDATE Requerimento_AltCad SET alteracao = '2' WHERE Tipo_AltCad = 10",
         [](FrmOS_Baixa &) {}, nullptr, "N", "S", "7.00", "900", "000000000000000000000000000000", "2", kRede9,
         "9.00"},
        {"changed here, another column there",
         "UPDATE Pedido_LigacaoDadosAdic07 SET ColetaLixo = 'S'; UPDATE Pedido_Ligacao SET reservatorio = 900",
         [](FrmOS_Baixa &j) {
             j.CmbPasseio->setCurrentText("SIM");
             j.MskEconomia_domiciliar->setText("002");
             j.CmbServico->setCurrentText(u8("ÁGUA E ESGOTO"));
             // A different column of the same technical row: writing the depth must not put the
             // loaded length, 3, back over the other workstation's 9.
             j.TxtProfundidade_Rede_Agua->setText("1,5");
         },
         nullptr, "S", "S", "0.00", "900", "002000000000000000000000000000", "2", kRede9, "9.00"},
        {"the lot's frontage on both sides", "UPDATE Pedido_LigacaoDadosAdic07 SET testada = 7",
         [](FrmOS_Baixa &j) {
             // This box changed on one side only and could be written alone, yet N is expected
             // after: one conflict stops the whole closing.
             j.CmbPasseio->setCurrentText("SIM");
             j.TxtTestada->setText("12,30");
         },
         "Testada do terreno", "N", "", "7.00", "0", "", "1", nullptr, "3.00"},
        {"the reservoir on both sides", "UPDATE Pedido_Ligacao SET reservatorio = 900",
         [](FrmOS_Baixa &j) { j.Mskreservatorio->setText("500"); }, "Reservatório", "N", "", "0.00", "900", "",
         "1", nullptr, "3.00"},
        {"the service change on both sides", "UPDATE Requerimento_AltCad SET alteracao = '3' WHERE Tipo_AltCad = 10",
         [](FrmOS_Baixa &j) { j.CmbServico->setCurrentText(u8("ÁGUA E ESGOTO")); }, "Alteração de serviço", "N",
         "", "0.00", "0", "", "3", nullptr, "3.00"},
        {"the water network's length on both sides", "UPDATE Pedido_LigacaoDadosAdic07 SET ColetaLixo = 'S'",
         [](FrmOS_Baixa &j) { j.TxtExtensao_Rede_Agua->setText("4"); }, "extensao_rede_agua", "N", "S", "0.00", "0",
         "", "1", kRede9, "9.00"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        completo();
        // The loaded value of the water network's length, tied to request 55. Without this row the
        // other workstation's update would change nothing.
        insere(contas(), "DadosAdicionaisUsuario02", {{"cod_ligacao", 0}, {"num_pedido", 55}, {"ano_pedido", kAno},
                                                      {"extensao_rede_agua", "3"}});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        {
            // The other workstation writes after the order was loaded and before the clerk types.
            // The block ends its connections before the save, so the save meets changed values and
            // not a held row.
            SegundaEstacao b(params);
            // The statements run one at a time, split at a semicolon and a blank; a value
            // containing that pair would be cut in two.
            for (const QString &sql : QString(k.outra).split("; "))
                b.req().exec(sql);
            if (k.contas)
                b.contas().exec(k.contas);
        }
        k.digita(*janela);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        // These checks hold for both outcomes, so they come before the two branches part.
        const db::Row a9 = req().query("SELECT * FROM Pedido_LigacaoDadosAdic07").front();
        const db::Row p = req().query("SELECT Economias, reservatorio FROM Pedido_Ligacao").front();
        EXPECT_EQ(a9.text("Passeio").trimmed(), k.passeio);
        EXPECT_EQ(a9.text("ColetaLixo").trimmed(), k.coleta);
        EXPECT_EQ(db::Dinheiro::deVariant(a9.value("testada")).texto(2), k.testada);
        EXPECT_EQ(db::Dinheiro::deVariant(p.value("reservatorio")).texto(0), k.reservatorio);
        EXPECT_EQ(p.text("Economias").trimmed(), k.economias);
        EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE Tipo_AltCad = 10").toString().trimmed(),
                  k.servico);
        EXPECT_EQ(db::Dinheiro::deVariant(contas().scalar("SELECT extensao_rede_agua FROM DadosAdicionaisUsuario02"))
                      .texto(2),
                  k.extensao);
        if (!k.recusa) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
            EXPECT_EQ(situacaoOS(), "3");
            continue;
        }
        // Only the first message is checked in full, and later ones are allowed; ASSERT keeps
        // front() from reading an empty list.
        ASSERT_GE(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.caixas().front().texto,
                  QString(u8("O campo \"%1\" foi alterado em outra estação depois de carregado nesta tela. Nada foi "
                             "gravado e a tela foi recarregada com o que está gravado agora: confira e refaça a "
                             "alteração."))
                      .arg(QString::fromUtf8(k.recusa)));
        EXPECT_EQ(situacaoOS(), "0");
        EXPECT_EQ(situacaoReq(), 3);
        // A row no other workstation touched: still empty, it shows that the order's own tabs were
        // not written either.
        EXPECT_EQ(req().scalar("SELECT HidrLacrado FROM OS_Adicional01").toString().trimmed(), "");
        // A transaction left open by the refusal would keep its locks and take in whatever this
        // connection wrote next.
        EXPECT_EQ(req().transactionDepth(), 0);
        // Reloaded: the window shows what is stored now.
        EXPECT_EQ(janela->vNumOS.left(6).toInt(), 12);
        // The box shows the stored figure with a comma: after the frontage conflict it reads 7,00
        // from the other workstation, not the 12,30 the clerk typed.
        EXPECT_EQ(janela->TxtTestada->text(), QString(k.testada).replace('.', ','));
    }
}
