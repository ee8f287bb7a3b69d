/*
 * Checks how the connection-request window is written to two databases, the request one reached by
 * req() and the accounts one by contas(). One plain test covers the functions that pack several
 * fields into one text. The fixture's tests fill the window's boxes, or leave them empty, run
 * Atualiza_campos mode by mode inside a transaction, and read the stored rows back. The window
 * object j and the shared estado() carry the input, so an expected value usually traces back to
 * the fixture's preenche(). Later tests cover saving again, forced failures with rollback, and the
 * query plan for one table.
 */
#include "requests/janela_pedido.h"

#include "common/caixa.h"
#include "common/enderecos.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "requests/connection/gravacao_pedido.h"
#include "requests/connection/orcamento.h"
#include "harness/plano.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

using namespace rq;
using namespace rqtest;

namespace {

// Takes a decimal point whatever the locale, so "1234.56" here is the amount that the window's
// boxes receive as "1.234,56".
db::Dinheiro dinPl(const char *t) { return db::Dinheiro::deTexto(t); }

// A text of `n` characters with accents and an apostrophe, no blank at its ends.
QString cheioPl(int n)
{
    // The piece is 23 characters long and ends in a blank, so repeats stay apart as words. For n =
    // 50, two pieces and "João" of the third are kept.
    const QString base = u8("João D'Ávila Conceição ");
    QString s;
    while (s.size() < n)
        s += base;
    s = s.left(n);
    // A cut can fall on a blank, which a trimming writer would drop, making the read-back text
    // shorter than n. With n = 5 the cut "João " becomes "Joãox".
    if (s.endsWith(' '))
        s[n - 1] = 'x';
    return s;
}

// Every field but the type is fixed, so the same checks serve each stored address. The leading
// zeros of "00042" matter: the column is read back as the number 42. The type comes back as
// tipo_reg.
EnderecoPersonalizado enderecoPl(const QString &tipoEndereco)
{
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = u8("BEIRA D'ÁGUA");
    e.numero = "00042";
    e.bairro = "PRAIA";
    e.municipio = u8("SÃO JOSÉ");
    e.uf = "SC";
    e.complemento = "BLOCO B";
    e.cep = "88000000";
    e.tipoEndereco = tipoEndereco;
    return e;
}

} // namespace

// These functions need neither window nor database, so this is a plain TEST. Their results have
// fixed positions: a change of width or padding moves every later field in the stored text.
TEST(GravacaoPedidoTextos, PackedTextsKeepTheirLayout)
{
    ligacao::DadosPedido d;
    d.zona = "5";
    d.rota = "3";
    // The zone is padded with a blank on the right ("5 "), the route with a zero on the left
    // ("03"), and the unset fields fill the remaining twelve positions with zeros, 16 characters
    // in all.
    EXPECT_EQ(ligacao::MapaCadastralPedido(d), "5 03000000000000");
    // The other map type uses the same 16 positions. Route 3 is still set from above, so the text
    // reads AB, 03, 07, then 00 for a field left unset, c, 04, a blank and 0009.
    d.tipoMapa = "2";
    d.zona = "AB";
    d.setor = "7";
    d.subQuadra = "c";
    d.lote = "4";
    d.unidade = "9";
    EXPECT_EQ(ligacao::MapaCadastralPedido(d), "AB030700c04 0009");

    // A quantity and its type take three digits each: 2 of type 1 gives "002" and "001". Entries
    // left empty still take their zeros, so the text stays 30 characters long.
    d.economias[0] = "2";
    d.tiposEconomia[0] = "1";
    EXPECT_EQ(ligacao::EconomiasPedido(d), "002001" + QString(24, '0'));

    // The sign after the day tells the month: + for the following one, - for the previous one, 0
    // for the current one or for no choice. Without a day the result is empty, even if a month is
    // chosen.
    struct Venc {
        const char *dia, *ref, *esperado;
    } vencs[] = {{"10", "Mês Posterior", "10+"}, {"5", "Mês Anterior", "5-"}, {"28", "Mês Corrente", "280"},
                 {"28", "", "280"},           {"", "Mês Posterior", ""}};
    for (const Venc &v : vencs)
        EXPECT_EQ(ligacao::VencimentoPedido(v.dia, u8(v.ref)), v.esperado) << v.dia << " " << v.ref;

    // The combo entries carry their code as the last character, after a run of blanks, so these
    // texts must keep that ending.
    const QString mestre = "Mestre                      1", dependente = "Dependente                  3";
    const QString rateio2 = u8("Cobrança na ligação dependente") + QString(22, ' ') + "2";
    // A dependent gives 3 even with an apportionment chosen. A master gives the apportionment's
    // code, here 2, or 0 when there is none. The "Não" entry and an empty choice give 0 and ignore
    // the apportionment.
    EXPECT_EQ(ligacao::CondominioPedido(dependente, rateio2), 3);
    EXPECT_EQ(ligacao::CondominioPedido(mestre, rateio2), 2);
    EXPECT_EQ(ligacao::CondominioPedido(mestre, ""), 0);
    EXPECT_EQ(ligacao::CondominioPedido(u8("Não                         0"), rateio2), 0);
    EXPECT_EQ(ligacao::CondominioPedido("", rateio2), 0);

    // No service gives one blank and not an empty text. Otherwise the five-character codes at the
    // end of the items are joined without a separator.
    EXPECT_EQ(ligacao::ServicosAuxPedido({}), " ");
    EXPECT_EQ(ligacao::ServicosAuxPedido({"AUX" + QString(30, ' ') + "00101", "B" + QString(30, ' ') + "00302"}),
              "0010100302");

    // The note goes in front of the observation unless it is already there, so a text that was
    // loaded and saved again does not gain a second copy. An empty note leaves the text as it is.
    EXPECT_EQ(ligacao::ObservacaoPedido("fundos", "CAO BRAVO. "), "CAO BRAVO. fundos");
    EXPECT_EQ(ligacao::ObservacaoPedido("CAO BRAVO. fundos", "CAO BRAVO. "), "CAO BRAVO. fundos");
    EXPECT_EQ(ligacao::ObservacaoPedido("fundos", ""), "fundos");

    // The date is read from the front of the text, and a two-digit year is placed in a century: 25
    // becomes 2025 but 30 becomes 1930. A day that does not exist, such as 31 February, gives an
    // invalid date.
    EXPECT_EQ(ligacao::DataConvenio("31/12/25 X"), QDate(2025, 12, 31));
    EXPECT_EQ(ligacao::DataConvenio("01/01/30 X"), QDate(1930, 1, 1));
    EXPECT_FALSE(ligacao::DataConvenio("31/02/25 X").isValid());
}

// The window over a small register: two streets, a bank agency, two
// material lists, a connection with a bill note; Brazilian workstation,
// waste-fee mode 2 and lot services on.
class GravacaoPedido : public PedidoLigacaoJanela {
protected:
    // The register rows and the control row are put in place before abre() creates the window, so
    // that the window finds them when it loads its settings and lists.
    void SetUp() override
    {
        PedidoLigacaoJanela::SetUp();
        // The boxes receive numbers such as "120,50" and "1.234,56", which need the Brazilian
        // decimal comma. The default locale belongs to the whole process, so TearDown sets it
        // back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db::Connection &c = contas();
        c.exec("UPDATE Controle SET Tabela_lixo = 2, UtilizaTabAdicional = 7");
        duasRuas();
        insere(c, "banco", {{"cod_banco", 1}, {"cod_agencia", 42}, {"nome_banco", "BANCO"}, {"nome_agencia", "AG"}});
        // The two materials differ in tipo, and each ends up first in a different combo. Code 3 is
        // read back as the water network's material and code 5 as its location.
        insere(c, "MaterialRedeRamal", {{"codigo", 3}, {"tipo", 1}, {"descricao", "PVC"}});
        insere(c, "MaterialRedeRamal", {{"codigo", 5}, {"tipo", 4}, {"descricao", "PASSEIO"}});
        // Connection 7 is the one preenche() types into the window. The blanks around the note are
        // deliberate: the prefix expected later is "CAO BRAVO. ", trimmed and closed with a full
        // stop and one blank.
        insere(c, "Usuario", {{"Cod_ligacao", 7}, {"obs_conta", " CAO BRAVO "}});
        // The services the budget lines name, as the register holds them.
        insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", u8("LIGAÇÃO D'ÁGUA")}, {"tipo", "S"}});
        insere(req(), "Servico", {{"cod_servico", 11}, {"nome_servico", u8("MÃO DE OBRA")}, {"tipo", "S"}});
        // Type 40 is the value the tests expect in Tipo_requerimento.
        tipo(40, "LIGACAO DE AGUA");
        j = abre();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null window.
        ASSERT_NE(j, nullptr);
        j->vNum_Requerimento = 1;
        j->vData_ref_Requerimento = "202401";
        // This number differs on purpose from the order number that esqueleto() stores. It is the
        // one seen in the protocol's prefix, "00123-2024".
        j->vNum_Pedido = 123;
    }
    void TearDown() override
    {
        // The tests fill estado().vArrayInscricao, which is shared state and does not go away with
        // the window, so it needs its own cleanup before the next test.
        ApagaArrayInscricao();
        QLocale::setDefault(QLocale::c());
        PedidoLigacaoJanela::TearDown();
    }
    // The rows the saving opens before the writer runs.
    void esqueleto(qint32 num, int situacao = 1)
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao) VALUES (?, '202401', ?)",
                   {num, situacao});
        // The order number is the request number plus 100, so request 1 has order 101. Each
        // request thus gets its own order, and the network-data checks can look it up by number.
        req().exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento, num_pedido, ano_pedido) "
                   "VALUES (?, '202401', ?, 2024)",
                   {num, num + 100});
    }
    // Writes the modes inside one transaction on the request connection.
    void grava(qint32 num, std::initializer_list<int> modos, bool novo = true, int situacao = 1, bool exclui = false)
    {
        // The assertion in the loop returns from this function, not from the calling test. In that
        // case commit() is not reached and the transaction is rolled back when t goes out of
        // scope.
        db::Transaction t(req());
        // Pass novo = false to save a request again: its rows must then exist already, and
        // situacao is ignored because it is used just for the new row.
        if (novo)
            esqueleto(num, situacao);
        j->vNum_Requerimento = num;
        // The modes run in the order given and all receive the same exclui. The first one that
        // reports an error ends the save.
        for (int m : modos) {
            j->Atualiza_campos(m, exclui);
            ASSERT_FALSE(j->vErroOrcamento) << m << ": " << j->vFalhaGravacao.toStdString();
        }
        t.commit();
    }
    // Reads the request database unless another connection is passed. The query has no ordering
    // and keeps one row, so use it where a request has a single row in that table. With no row it
    // returns an empty Row.
    db::Row linha(const QString &tabela, qint32 num, db::Connection *c = nullptr)
    {
        const db::Rows r = (c ? *c : req()).query("SELECT * FROM " + tabela + " WHERE num_requerimento = ?", {num});
        return r.isEmpty() ? db::Row() : r.front();
    }
    int conta(db::Connection &c, const QString &sql, const db::Binds &b = {})
    {
        return c.scalar(sql, b).toInt();
    }
    // Adds the text if the list lacks it, so a test can choose an entry whatever the window
    // loaded. The match is exact, accents and padding included.
    void escolhe(QComboBox *c, const QString &texto)
    {
        if (c->findText(texto) < 0)
            c->addItem(texto);
        c->setCurrentIndex(c->findText(texto));
    }
    // Fills the window with values chosen so that each conversion shows in the result: leading
    // zeros, outer blanks, apostrophes, decimal commas and texts of full length. The expected
    // columns of the tests depend on these values, so change both together.
    void preenche()
    {
        j->TxtNome_requerente->setText(cheioPl(j->TxtNome_requerente->maxLength()));
        // The first argument is the street's code. It is read back as end_requerente 1 here, and
        // further down as end_servico 2 and end_corr 2 for the other addresses.
        j->Busca_Logradouro(1, 1);
        j->MskEnd_num_requerente->setText("12345");
        j->Txtend_compl_requerente->setText(cheioPl(50));
        // The packed address goes in through the window's own text field, so the writer has to
        // unpack it again. Type 2 is the requester's, type 0 the one for correspondence.
        j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(enderecoPl("2")));
        j->mskCelRequerente->setText("11987654321");
        // The apostrophe here, like those in the names and notes, has to reach the column
        // unchanged; it would end the literal if the value were pasted into the SQL text.
        j->txtEmailRequerente->setText("maria.d'avila@exemplo.com.br");
        j->MskTelefone->setText("1133334444");
        j->MskTelefoneCelular->setText("11987654321");
        j->MskTelefoneComercial->setText("1122223333");
        j->MskTelefone_prop->setText("1144445555");
        j->TxtDoc_RG->setText("12.345.678-9");
        j->MskDoc_CIC->setText("12345678909");
        j->TxtDoc_RG_prop->setText(cheioPl(25));
        j->MskDoc_CNPJ_prop->setText("11222333000181");
        j->txtEmail->setText(cheioPl(50));
        // The date boxes take day, month and year as eight digits. This one is a real date; the
        // next, 31 February, is not and has to be stored as the server's zero date.
        j->mskDataNascimento->setText("31121980");
        j->mskDataNascimento_prop->setText("31021980");
        j->Txtdocumentos_apresentados->setText(cheioPl(255));
        j->Busca_Logradouro(2, 2);
        j->Mskend_num_servico->setText("00042");
        j->Busca_Logradouro(1, 3);
        j->Txtquadrante_zona->setText("5");
        j->Msksub_quadrante_rota->setText("3");
        j->Txtobservacao->setText(u8("  fundos d'água  "));
        // This choice is stored as the single letter Y.
        escolhe(j->CmbOSConfirmada, "SIM - VISTORIA");
        j->MskData_Requerimento->setText("05012024");
        j->MskNum_Protocolo->setText("000077");
        j->MskDataAgendamentoOS->setText("10012024");
        escolhe(j->CmbPossuiLigacao, "SIM");
        j->TxtCod_Ligacao->setText("00007");
        j->TxtObservacaoReq->setText("urgente'");
        escolhe(j->CmbTipo_cobranca, u8("Cobrança imediata/parcelada"));
        j->TxtParcelas->setText("003");
        escolhe(j->cmbbanco_agencia, j->cmbbanco_agencia->itemText(0));
        // The blanks are trimmed and the check digit is appended without a separator, so the
        // stored account is "123456".
        j->txtContaCorrente->setText(" 12345 ");
        j->txtDvContaCorrente->setText("6");
        // A row holds a marker, the inscription, the category and the built area, followed by the
        // seven waste-fee values in the order of the columns from Ocupacao to Cobranca. Being a
        // reference, ins writes straight into the shared state.
        auto &ins = estado().vArrayInscricao;
        ins[0] = QStringList{"1", "INSC-0001", "A", "120,50", "2", "3", "S", "N", "S", "N", "2"};
        // The marker 999999 means the row was removed in the window. It sits between two valid
        // rows to show that the writer skips it and goes on, instead of stopping there.
        ins[1] = QStringList{"999999", "INSC-0002", "B", "1", "", "", "", "", "", "", ""};
        // The empty values make the writer fall back on its defaults: area 0, and 0, 0, S, N, N,
        // N, 1 for the waste-fee columns.
        ins[2] = QStringList{"3", "INSC-0003", "C", "", "", "", "", "", "", "", ""};
        escolhe(j->CmbInscricaoCad, "INSC-0001");
        // The agreement entry begins with its end date and ends with its code, so it has to be
        // stored as 31/12/2025 and 4.
        j->CmbConvenio->addItem(u8("31/12/25 CONVÊNIO D'ÁGUA") + QString(30, ' ') + "004");
        escolhe(j->CmbPasseio, "Sim");
        escolhe(j->CmbColetaLixo, u8("Não"));
        escolhe(j->CmbLimpezaPub, "Sim");
        j->TxtTestada->setText("12,5");
        j->Mskeconomia_dom->setText("2");
        j->MskTipo_Dom->setText("1");

        // One name fills both the user's and the owner's column, trimmed.
        j->TxtNome_Proprietario->setText(u8(" Ana Própria "));
        j->txtNomeMae->setText(cheioPl(100));
        escolhe(j->CmbTipo_cobrancaCad, "03 ESPECIAL");
        // An emptied box has its own default per column: S for the cut order, N for the ICMS tax.
        // The two flags typed between and after them are stored as given.
        j->txtsai_ordem_corte->clear();
        j->txtsujeita_multa->setText("N");
        j->TxtSujeita_ICMS->clear();
        j->TxtSujeita_DivAtiva->setText("S");
        j->MskVencimento->setText("10");
        escolhe(j->CmbVencimento_Ref, u8("Mês Posterior"));
        escolhe(j->cmbCondominio, "Mestre                      1");
        escolhe(j->cmbTipoRateio, u8("Cobrança na ligação dependente") + QString(22, ' ') + "2");
        escolhe(j->CmbTipoEntregaConta, "via Internet");
        j->Busca_Logradouro(2, 5);
        j->MskEnd_Num_Corr->setText("30");
        j->TxtEnd_Compl_corr->setText(cheioPl(50));
        j->txtArray_EndCorresp->setText(Monta_EnderecoPersonalizado(enderecoPl("0")));
        // The positions carry the meaning: sector 01, block 002, sub-block "A" with two blanks,
        // lot 003, sub-lot "B" with two blanks. If the inner blanks were lost, the lot would be
        // read from the wrong place.
        j->MskCadLote->setText("01002A  003B  ");
        j->txtobs_leitura->setText("leitura'");
        j->lstservico_aux->addItem("AUX UM" + QString(30, ' ') + "00101");
        j->lstservico_aux->addItem("AUX DOIS" + QString(30, ' ') + "00302");
        // The third service stays unselected, so its code must not appear in the stored
        // "0010100302".
        j->lstservico_aux->addItem("AUX TRES" + QString(30, ' ') + "00403");
        j->lstservico_aux->item(0)->setSelected(true);
        j->lstservico_aux->item(1)->setSelected(true);
        j->TxtExtensao_terreno->setText("1.234,56");
        j->Mskreservatorio->setText("12");
        // The meter number is stored in capitals, and its leading blank is kept.
        j->txtHidrometro->setText(" a12b34567");
        // setEditText has no effect on a combo box that is not editable, so this call must come
        // first.
        j->txtdiametro_hidr->setEditable(true);
        j->txtdiametro_hidr->setEditText(" 3/4 ");
        // "NÃO" makes the writer store one link per entry of the list below. An entry gives the
        // connection and its check digit, so "00012-9" becomes 12 and 9, with Macro 0.
        escolhe(j->cmbLigacaoMacro, u8("NÃO"));
        j->LstLigacoesMacro->addItem("00007-4 | NOME");
        j->LstLigacoesMacro->addItem("00012-9 | OUTRO");
        j->MskMacro->setText("7");
        escolhe(j->CmbLado_Rede_Agua, "LADO IMPAR");
        j->CmbLoc_Rede_Agua->setCurrentIndex(0);
        j->TxtExtensao_Rede_Agua->setText("2,5");
        j->TxtProfundidade_Rede_Agua->setText("1,20");
        j->CmbCod_RedeMat_agua->setCurrentIndex(0);
        escolhe(j->CmbLado_Ramal_Agua, "MEIO");
        escolhe(j->CmbRef_Ramal_Agua, "DIREITO");
        escolhe(j->CmbLado_Ramal_Esgoto, "DESCONHECIDO");
        // Conservation and paving are stored as numbers: BOM is 1, RUIM 2 and TERRA 3, while "-"
        // gives 0.
        escolhe(j->CmbConservacao_rede_agua, "BOM");
        escolhe(j->CmbConservacao_ramal_esgoto, "RUIM");
        escolhe(j->CmbPavimentacao_rede_agua, "TERRA");
        escolhe(j->CmbPavimentacao_ramal_agua, "-");

        // Lines are built by the same function that the window's list format comes from, so the
        // test does not repeat the column positions of that text.
        auto linhaOrc = [](const char *nome, const char *qtde, bool hora, const char *valor, int cod, int tipo) {
            ligacao::LinhaOrcamento l;
            l.tipo = "S";
            l.nome = u8(nome);
            l.qtde = dinPl(qtde);
            l.hora = hora;
            l.valor = dinPl(valor);
            l.codigo = cod;
            l.tipoLigacao = tipo;
            return ligacao::MontaLinhaOrcamento(l);
        };
        j->LstServicos_e_Materiais->addItem(linhaOrc("LIGAÇÃO D'ÁGUA", "1", false, "300", 10, 2));
        j->LstServicos_e_Materiais->addItem(linhaOrc("MÃO DE OBRA", "1.30", true, "45", 11, 0));
        // Repeats service 10 with another quantity and value. The first line has to win, so
        // neither 2 nor 999 may reach the table.
        j->LstServicos_e_Materiais->addItem(linhaOrc("LIGAÇÃO D'ÁGUA", "2", false, "999", 10, 2));
        // A row is made current so that the check after the save can show that the writer cleared
        // the selection.
        j->LstServicos_e_Materiais->setCurrentRow(1);
        // The entry's share is taken from these two boxes: 60 of 300 is 20 %. The sum of the
        // listed lines plays no part in it.
        j->TxtValor_a_pagar->setText("300,00");
        j->TxtValorEntrada->setText("60,00");
        for (int cod : {2, 5}) {
            ligacao::LinhaTipoLigacao t;
            t.descricao = cod == 2 ? "AGUA" : "ESGOTO";
            t.codigo = cod;
            j->LstTipo_de_ligacao->addItem(ligacao::MontaLinhaTipoLigacao(t));
        }
    }
    FrmPedidoLigacao *j = nullptr;
};

TEST_F(GravacaoPedido, AFullyFilledWindowIsWrittenColumnByColumn)
{
    caixa::Roteiro r;
    preenche();
    // The mask's blanks must survive the reading of the box, as the lot's positions are cut from
    // this text.
    EXPECT_EQ(FrmPedidoLigacao::PosicoesDigitadas(j->MskCadLote), "01002A  003B  ");
    grava(1, {1, 2, 3, 4, 5});

    const db::Row q = linha("Requerimento", 1);
    const QString nome = cheioPl(j->TxtNome_requerente->maxLength());
    // Most empty boxes are stored as one blank, but Obs_conta_usuario is stored empty. Landlines
    // get a dash and mobiles do not. The observation has no bill note in front because this test
    // leaves that setting off.
    const std::pair<const char *, QString> textos[] = {
        {"nome_requerente", nome},
        {"end_compl_requerente", cheioPl(50)},
        {"telefone_celular_requerente", "(11)987654321"},
        {"EmailRequerente", "maria.d'avila@exemplo.com.br"},
        {"telefone", "(11)3333-4444"},
        {"telefone_celular", "(11)987654321"},
        {"Telefone_Comercial", "(11)2222-3333"},
        {"telefone_prop", "(11)4444-5555"},
        {"telefone_celular_prop", " "},
        {"Telefone_Comercial_prop", " "},
        {"doc_Rg", "12.345.678-9"},
        {"Doc_CIC", "123.456.789-09"},
        {"Doc_CNPJ", " "},
        {"doc_rg_prop", cheioPl(25)},
        {"doc_cic_prop", " "},
        {"doc_cnpj_prop", "11.222.333/0001-81"},
        {"Email", cheioPl(50)},
        {"Email_Prop", " "},
        {"documentos_apresentados", cheioPl(255)},
        {"end_compl_servico", " "},
        {"mapa_cadastral", "5 03000000000000"},
        {"Observacao", u8("fundos d'água")},
        {"OSconfirmada", "Y"},
        {"deferimento", "I"},
        {"possui_ligacao", "S"},
        {"observacaoReq", "urgente'"},
        {"observacaoConta", " "},
        {"Obs_conta_usuario", ""},
        {"Bloqueia_NovaVistoria", "N"},
    };
    for (const auto &[coluna, esperado] : textos)
        EXPECT_EQ(q.text(coluna), esperado) << coluna;
    const std::pair<const char *, qint64> numeros[] = {
        {"end_requerente", 1}, {"end_num_requerente", 12345}, {"end_servico", 2},         {"end_num_servico", 42},
        {"end_servico_lado_direito", 1}, {"end_servico_lado_esquerdo", 0}, {"Num_Protocolo", 77},
        {"Cod_ligacao", 7},   {"Tipo_Cobranca", 1},        {"parcelas", 3},               {"Tipo_requerimento", 40}};
    for (const auto &[coluna, esperado] : numeros)
        EXPECT_EQ(q.integer(coluna), esperado) << coluna;
    EXPECT_EQ(db::Dinheiro::deVariant(q.value("desconto")), db::Dinheiro());
    EXPECT_EQ(q.dateTime("Data_Nascimento"), dia(31, 12, 1980));
    EXPECT_EQ(q.dateTime("Data_Nascimento_prop"), kDataZeroServidor); // 31/02 is no date
    EXPECT_EQ(q.dateTime("deferimento_data"), kDataZeroServidor);
    EXPECT_EQ(q.dateTime("data_agendamentoOS"), dia(10, 1, 2024));
    // Just the day is compared, because the column also holds a time that the test cannot know.
    EXPECT_EQ(q.dateTime("data_requerimento").date(), QDate(2024, 1, 5));

    // Personalised addresses of the requester (2) and for correspondence (0).
    const db::Rows ends = contas().query("SELECT * FROM dadosadicionaisusuario11 WHERE num_requerimento = 1 "
                                         "AND data_ref_requerimento = '202401' ORDER BY tipo_reg");
    // ORDER BY tipo_reg puts the correspondence address before the requester's, which the two
    // index checks after the loop rely on. Request data of this kind is kept in the accounts
    // database.
    ASSERT_EQ(ends.size(), 2);
    for (const db::Row &e : ends) {
        EXPECT_EQ(e.integer("Cod_ligacao"), 7);
        EXPECT_EQ(e.text("Logradouro"), u8("BEIRA D'ÁGUA"));
        EXPECT_EQ(e.text("Tipo"), "AV");
        EXPECT_EQ(e.integer("Numero"), 42);
        EXPECT_EQ(e.text("Municipio"), u8("SÃO JOSÉ"));
        EXPECT_EQ(e.text("Uf"), "SC");
        EXPECT_EQ(e.text("Complemento"), "BLOCO B");
        EXPECT_EQ(e.text("Cep"), "88000000");
    }
    EXPECT_EQ(ends[0].integer("tipo_reg"), 0);
    EXPECT_EQ(ends[1].integer("tipo_reg"), 2);

    const db::Row deb = linha("DadosAdicionaisUsuario08", 1, &contas());
    EXPECT_EQ(deb.integer("cod_ligacao"), 7);
    EXPECT_EQ(deb.text("ContaCorrente"), "123456");
    EXPECT_EQ(deb.integer("cod_banco"), 1);
    EXPECT_EQ(deb.integer("cod_agencia"), 42);
    // A debit starts in situation 0. The test for saving again goes on from here: 2 leads to a
    // cancellation, 1 to a deletion.
    EXPECT_EQ(deb.integer("situacao"), 0);
    EXPECT_EQ(deb.dateTime("DtVenc_Envio"), kDataZeroServidor);
    EXPECT_EQ(deb.dateTime("Dt_InclusaoDco"), kDataZeroServidor);

    // Inscriptions: the removed one skipped, the list ends at the free row.
    const db::Rows ins =
        req().query("SELECT * FROM PEDIDO_LIGACAODADOSADIC06 WHERE num_requerimento = 1 ORDER BY InscricaoCad");
    // Three rows were filled in, one of them marked as removed, so ins[1] is INSC-0003, the row
    // with the empty values.
    ASSERT_EQ(ins.size(), 2);
    EXPECT_EQ(ins[0].text("InscricaoCad"), "INSC-0001");
    EXPECT_EQ(ins[0].text("Categoria"), "A");
    EXPECT_EQ(db::Dinheiro::deVariant(ins[0].value("Area_construida")), dinPl("120.5"));
    EXPECT_EQ(db::Dinheiro::deVariant(ins[1].value("Area_construida")), db::Dinheiro());
    const db::Rows lixo =
        req().query("SELECT * FROM Pedido_LigacaoDadosAdic06b WHERE num_requerimento = 1 ORDER BY InscricaoCad");
    ASSERT_EQ(lixo.size(), 2);
    const QStringList cols{"Ocupacao", "Tipo_Pavimentacao", "Lixo", "Residuo_Saude", "Iluminacao_publ", "Pavimentacao",
                           "Cobranca"};
    auto valores = [&](const db::Row &l) {
        QStringList v;
        for (const QString &c : cols)
            v << l.text(c);
        return v;
    };
    EXPECT_EQ(valores(lixo[0]), (QStringList{"2", "3", "S", "N", "S", "N", "2"}));
    EXPECT_EQ(valores(lixo[1]), (QStringList{"0", "0", "S", "N", "N", "N", "1"}));
    const db::Row conv = linha("Pedido_LigacaoDadosAdic03", 1);
    EXPECT_EQ(conv.integer("codConvenio"), 4);
    EXPECT_EQ(conv.dateTime("Data_final"), dia(31, 12, 2025));
    const db::Row lote = linha("Pedido_LigacaoDadosAdic07", 1);
    // The four flags are joined so that one comparison covers them. The last N is for the vacant
    // lot, which preenche() does not set.
    EXPECT_EQ(lote.text("Passeio") + lote.text("ColetaLixo") + lote.text("LimpezaPub") + lote.text("TerrenoBaldio"),
              "SNSN");
    EXPECT_EQ(db::Dinheiro::deVariant(lote.value("testada")), dinPl("12.5"));

    // The connection order.
    const db::Row p = linha("Pedido_ligacao", 1);
    const std::pair<const char *, QString> pedido[] = {
        {"nome_usuario", u8("Ana Própria")},
        {"nome_proprietario", u8("Ana Própria")},
        {"nome_mae", cheioPl(100)},
        {"nome_pai", ""},
        {"economias", "002001" + QString(24, '0')},
        {"sai_ordem_corte", "S"},
        {"sujeita_multa", "N"},
        {"sujeita_icms", "N"},
        {"sujeita_divAtiva", "S"},
        {"vencimento", "10+"},
        {"end_compl_corr", cheioPl(50)},
        {"CadSubQuadra", "A"},
        {"CadSubLote", "B"},
        {"obs_conta", " "},
        {"obs_leitura", "leitura'"},
        {"Diametro_Hidr", "3/4"},
    };
    for (const auto &[coluna, esperado] : pedido)
        EXPECT_EQ(p.text(coluna), esperado) << coluna;
    // The column may be padded to a fixed width, so the codes are compared without the trailing
    // blanks. The meter number on the next line is checked by its beginning for the same reason.
    EXPECT_EQ(p.text("cod_servico_aux").trimmed(), "0010100302");
    EXPECT_TRUE(p.text("Hidrometro").startsWith(" A12B34567")) << p.text("Hidrometro").toStdString();
    const std::pair<const char *, qint64> numPedido[] = {
        {"tipo_cobranca", 3}, {"condominio", 2}, {"TipoEntregaConta", 3}, {"end_corr", 2}, {"end_num_corr", 30},
        {"CadSetor", 1},      {"CadQuadra", 2},  {"CadLote", 3},          {"Reservatorio", 12}};
    for (const auto &[coluna, esperado] : numPedido)
        EXPECT_EQ(p.integer(coluna), esperado) << coluna;
    EXPECT_EQ(db::Dinheiro::deVariant(p.value("extensao_terreno")), dinPl("1234.56"));
    // The order's own area stays at zero although the first inscription has 120,50: the two are
    // separate values.
    EXPECT_EQ(db::Dinheiro::deVariant(p.value("area_construida")), db::Dinheiro());
    const db::Rows macros = req().query(
        "SELECT Cod_ligacao, Dv_ligacao, Macro FROM Pedido_LigacaoMacro WHERE num_requerimento = 1 ORDER BY Cod_ligacao");
    ASSERT_EQ(macros.size(), 2);
    EXPECT_EQ(macros[1].integer("Cod_ligacao"), 12);
    EXPECT_EQ(macros[1].integer("Dv_ligacao"), 9);
    EXPECT_EQ(macros[1].integer("Macro"), 0);

    // Network data, keyed by the order.
    const db::Rows redes = contas().query("SELECT * FROM DadosAdicionaisUsuario02 WHERE num_pedido = 101");
    ASSERT_EQ(redes.size(), 1);
    const db::Row &n = redes.front();
    EXPECT_EQ(n.integer("cod_ligacao"), 0);
    EXPECT_EQ(n.integer("ano_pedido"), 2024);
    EXPECT_EQ(n.integer("macro"), 7);
    EXPECT_EQ(n.text("lado_rede_agua") + n.text("lado_ramal_agua") + n.text("ref_ramal_agua") +
                  n.text("lado_rede_esgoto") + n.text("lado_ramal_esgoto") + n.text("ref_ramal_esgoto"),
              "IMD000");
    EXPECT_EQ(n.integer("Loc_Rede_Agua"), 5);
    EXPECT_EQ(n.integer("Cod_RedeMat_Agua"), 3);
    EXPECT_EQ(n.integer("Cod_RamalMat_Esgo"), 0);
    EXPECT_EQ(db::Dinheiro::deVariant(n.value("extensao_rede_agua")), dinPl("2.5"));
    EXPECT_EQ(db::Dinheiro::deVariant(n.value("profundidade_rede_agua")), dinPl("1.2"));
    EXPECT_EQ(db::Dinheiro::deVariant(n.value("Diametro_rede_agua")), db::Dinheiro());
    EXPECT_EQ(n.integer("conservacao_rede_agua"), 1);
    EXPECT_EQ(n.integer("conservacao_ramal_esgoto"), 2);
    EXPECT_EQ(n.integer("pavimentacao_rede_agua"), 3);
    EXPECT_EQ(n.integer("pavimentacao_ramal_agua"), 0);

    // Budget: the second line of a service is not written; an hour line
    // keeps its minutes; entry 60 of 300 is 20 % of each line.
    const db::Rows orc = req().query("SELECT * FROM Orcamento WHERE num_requerimento = 1 ORDER BY cod_servico_e_outros");
    ASSERT_EQ(orc.size(), 2);
    struct Orc {
        int cod;
        const char *qtde, *valor, *primeira, *parcelado;
        int tipo;
    } esperados[] = {{10, "1", "300", "60", "120", 2}, {11, "1.30", "45", "9", "18", 0}};
    for (int i = 0; i < 2; ++i) {
        const Orc &e = esperados[i];
        EXPECT_EQ(orc[i].integer("cod_servico_e_outros"), e.cod);
        EXPECT_EQ(orc[i].integer("origem"), 1);
        EXPECT_EQ(db::Dinheiro::deVariant(orc[i].value("qtde")), dinPl(e.qtde)) << e.cod;
        EXPECT_EQ(db::Dinheiro::deVariant(orc[i].value("valor")), dinPl(e.valor)) << e.cod;
        EXPECT_EQ(db::Dinheiro::deVariant(orc[i].value("Valor_PrimeiraParc")), dinPl(e.primeira)) << e.cod;
        EXPECT_EQ(db::Dinheiro::deVariant(orc[i].value("valor_parcelado")), dinPl(e.parcelado)) << e.cod;
        EXPECT_EQ(orc[i].integer("cod_tipo_ligacao"), e.tipo);
        EXPECT_EQ(orc[i].integer("situacao"), 0);
    }
    EXPECT_EQ(j->LstServicos_e_Materiais->selectedItems().size(), 0);
    EXPECT_EQ(j->LstServicos_e_Materiais->currentRow(), -1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_Ligacao_Tipo WHERE num_requerimento = 1"), 2);

    const db::Row pr = req().query("SELECT * FROM Protocolo").front();
    EXPECT_EQ(pr.integer("num_protocolo"), 77);
    EXPECT_EQ(pr.integer("ano_protocolo"), 2024);
    EXPECT_EQ(pr.text("Localidade"), "SEDE");
    // The sender is the requester's name cut to 34 characters, put in capitals and then trimmed,
    // since the cut can leave a blank at the end.
    EXPECT_EQ(pr.text("Remetente"), nome.left(34).toUpper().trimmed());
    EXPECT_EQ(pr.text("Especie"), u8("PEDIDO DE LIGAÇÃO"));
    EXPECT_EQ(pr.text("Assunto"), u8("PEDIDO DE LIGAÇÃO"));
    EXPECT_EQ(pr.text("roteiro"), " ");
    EXPECT_EQ(pr.text("Prefixo_num"), "00123-2024");
    // The protocol bears the day of the run at midnight, not the date of the request.
    EXPECT_EQ(pr.dateTime("data_recebimento"), QDate::currentDate().startOfDay());
    EXPECT_EQ(pr.dateTime("data_correspondencia"), QDate::currentDate().startOfDay());
}

// The stored code depends on both the request's situation and the answer in the combo. Of these
// cases, just situation 1 with "NÃO" clears it to 0; situations 5 and 90 keep connection 7 without
// a "SIM".
TEST_F(GravacaoPedido, TheConnectionFieldsFollowTheRequestState)
{
    caixa::Roteiro r;
    preenche();
    struct Caso {
        int situacao;
        const char *possui;
        const char *esperado;
        qint64 cod;
    } casos[] = {{90, "NÃO", "N", 7}, {1, "NÃO", "N", 0}, {1, "SIM", "S", 7}, {5, "SIM", "S", 7}, {5, "", "N", 7}};
    // esqueleto() inserts new rows each time, so every case needs its own number, here 11 to 15.
    qint32 num = 10;
    for (const Caso &c : casos) {
        // An empty answer stands for no choice at all, which is index -1, and is stored as N.
        if (QString(c.possui).isEmpty())
            j->CmbPossuiLigacao->setCurrentIndex(-1);
        else
            escolhe(j->CmbPossuiLigacao, u8(c.possui));
        grava(++num, {1}, true, c.situacao);
        const db::Row q = linha("Requerimento", num);
        EXPECT_EQ(q.text("possui_ligacao"), c.esperado) << c.situacao << " " << c.possui;
        EXPECT_EQ(q.integer("Cod_ligacao"), c.cod) << c.situacao << " " << c.possui;
    }
}

// Apart from the request date the boxes stay as the window opened them, so the expected values are
// the writer's own defaults. They differ by column: empty, one blank, zeros, null or the zero
// date.
TEST_F(GravacaoPedido, EmptyBoxesGiveTheirStoredDefaults)
{
    caixa::Roteiro r;
    j->MskData_Requerimento->setText("05012024");
    j->CmbOSConfirmada->setCurrentIndex(-1);
    grava(2, {1, 2});
    const db::Row q = linha("Requerimento", 2);
    EXPECT_EQ(q.text("nome_requerente"), ""); // the only free text stored empty
    EXPECT_EQ(q.text("end_compl_requerente"), " ");
    EXPECT_TRUE(q.isNull("OSconfirmada"));
    EXPECT_EQ(q.text("deferimento"), "I");
    EXPECT_EQ(q.dateTime("Data_Nascimento"), kDataZeroServidor);
    // The empty zone gives two blanks, while the empty route and the rest give zeros, so the 16
    // positions are still filled.
    EXPECT_EQ(q.text("mapa_cadastral"), "  00" + QString(12, '0'));
    EXPECT_EQ(q.integer("Tipo_requerimento"), 40);
    const db::Row p = linha("Pedido_ligacao", 2);
    // The default is one blank. It is widened to the length read back, so the check holds whether
    // or not the column pads its values.
    EXPECT_EQ(p.text("cod_servico_aux"), QString(" ").leftJustified(p.text("cod_servico_aux").size()));
    EXPECT_EQ(p.text("vencimento"), "");
    EXPECT_EQ(p.integer("condominio"), 0);
    EXPECT_EQ(p.text("Hidrometro").trimmed(), "");
    EXPECT_EQ(p.text("economias"), QString(30, '0'));
    // "NÃO" with an empty list: no macro link.
    EXPECT_EQ(j->cmbLigacaoMacro->currentText(), u8("NÃO"));
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoMacro WHERE num_requerimento = 2"), 0);
    // An empty technical tab writes no network row, an empty bank box no debit.
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario02"), 0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario08"), 0);

    // A window whose type is not set takes the row's.
    j->vCod_Requerimento = 0;
    grava(2, {1}, false);
    EXPECT_EQ(j->vCod_Requerimento, 40);
    EXPECT_EQ(linha("Requerimento", 2).integer("Tipo_requerimento"), 40);
}

TEST_F(GravacaoPedido, SavingAgainReplacesListsKeepsTheTimeAndPrefixesTheBillNoteOnce)
{
    caixa::Roteiro r;
    // This setting turns on the bill note in front of the observation. It has to be on before the
    // first save, which is already expected to store the prefix.
    configura("CONTROLE", 13, "S", true);
    preenche();
    grava(3, {1, 2, 3, 4, 5});
    const QDateTime primeira = linha("Requerimento", 3).dateTime("data_requerimento");
    EXPECT_EQ(linha("Requerimento", 3).text("Observacao"), u8("CAO BRAVO. fundos d'água"));
    // What the loading shows comes back: the note is not put in front again.
    j->Txtobservacao->setText(u8("CAO BRAVO. fundos d'água"));
    // Removed: the requester's address, the debit, the macro links, one type.
    j->txtArray_EndRequerente->clear();
    j->cmbbanco_agencia->setCurrentIndex(-1);
    escolhe(j->cmbLigacaoMacro, "SIM");
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete j->LstTipo_de_ligacao->takeItem(1);
    // An address of type 1 is planted to show that the save removes just the type whose box was
    // emptied. Types 0 and 1 remain, hence the count of 2 below.
    contas().exec("INSERT INTO dadosadicionaisusuario11 (Cod_ligacao, Num_Requerimento, Data_ref_requerimento, "
                  "Tipo_reg) VALUES (0, 3, '202401', 1)");
    // Situation 2 makes the debit one that the bank already has, so emptying the bank box must
    // turn it into 3 and keep the row.
    contas().exec("UPDATE DadosAdicionaisUsuario08 SET situacao = 2");
    // A protocol already there is not touched.
    req().exec("UPDATE Protocolo SET Remetente = 'OUTRO'");
    grava(3, {1, 2, 3, 4, 5}, false);
    const db::Row q = linha("Requerimento", 3);
    // The date in the box has not changed, so the full stored value has to be the same, with the
    // time of the first save.
    EXPECT_EQ(q.dateTime("data_requerimento"), primeira);
    EXPECT_EQ(q.text("Observacao"), u8("CAO BRAVO. fundos d'água"));
    // These counts equal those of a single save: the rows were replaced and not added to.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM PEDIDO_LIGACAODADOSADIC06 WHERE num_requerimento = 3"), 2);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic06b WHERE num_requerimento = 3"), 2);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = 3"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic07 WHERE num_requerimento = 3"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 3"), 2);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM dadosadicionaisusuario11 WHERE num_requerimento = 3 AND tipo_reg = 2"),
              0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM dadosadicionaisusuario11 WHERE num_requerimento = 3"), 2);
    // A debit the bank already has is cancelled, not deleted.
    EXPECT_EQ(linha("DadosAdicionaisUsuario08", 3, &contas()).integer("situacao"), 3);
    const db::Rows m = req().query("SELECT Cod_ligacao, Macro FROM Pedido_LigacaoMacro WHERE num_requerimento = 3");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m.front().integer("Macro"), 1);
    // Types without deletion keep the one no longer listed.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_Ligacao_Tipo WHERE num_requerimento = 3"), 2);
    EXPECT_EQ(req().scalar("SELECT Remetente FROM Protocolo").toString(), "OUTRO");

    // Deletion leaves only the listed types; a debit not yet sent is deleted.
    contas().exec("UPDATE DadosAdicionaisUsuario08 SET situacao = 1");
    // Another day makes the writer store a new date instead of keeping the old value.
    j->MskData_Requerimento->setText("06012024");
    // With exclui set, mode 4 also deletes the types that are no longer listed. Mode 1 runs
    // because it handles the debit, whose bank box is still empty.
    grava(3, {1, 4}, false, 1, true);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_Ligacao_Tipo WHERE num_requerimento = 3"), 1);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario08"), 0);
    const QDateTime nova = linha("Requerimento", 3).dateTime("data_requerimento");
    EXPECT_EQ(nova.date(), QDate(2024, 1, 6));
}

// Uses a request of its own for each waste-fee mode. The settings are changed in j->controle, the
// window's own copy, because it was already open when the test began.
TEST_F(GravacaoPedido, PropertyRowsFollowTheWasteFeeMode)
{
    caixa::Roteiro r;
    j->MskData_Requerimento->setText("05012024");
    // No inscription, a charge choice: one waste-fee row of the last economies box.
    j->Mskeconomia_com->setText("1");
    j->Mskeconomia_pub->setText("2");
    escolhe(j->cmbCobrarResiduo, u8("NÃO"));
    grava(4, {1});
    const db::Row a = linha("PEDIDO_LIGACAODADOSADIC06", 4);
    EXPECT_EQ(a.text("InscricaoCad"), "");
    // Two economies boxes are filled, and the category D comes from the second one, the public.
    EXPECT_EQ(a.text("Categoria"), "D");
    const db::Row b = linha("Pedido_LigacaoDadosAdic06b", 4);
    EXPECT_EQ(b.text("Lixo"), "N");
    EXPECT_EQ(b.integer("Cobranca"), 1);

    // Mode 7 replaces its rows at each save; every row removed leaves none.
    j->controle.tabelaLixo = 7;
    j->controle.utilizaTabAdicional = 0;
    auto &ins = estado().vArrayInscricao;
    ins[0] = QStringList{"1", "INSC-0001", "A", "", "", "", "", "", "", "", ""};
    escolhe(j->CmbInscricaoCad, "INSC-0001");
    grava(5, {1});
    grava(5, {1}, false);
    // Two saves of the same list must leave one row.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic06b WHERE num_requerimento = 5"), 1);
    EXPECT_EQ(linha("Pedido_LigacaoDadosAdic06b", 5).text("Lixo"), "N");
    // Marks the only inscription as removed. The next save then has nothing to write, but it still
    // has to clear the rows of the earlier ones.
    ins[0][0] = "999999";
    grava(5, {1}, false);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM PEDIDO_LIGACAODADOSADIC06 WHERE num_requerimento = 5"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic06b WHERE num_requerimento = 5"), 0);
    // Without the additional-table code 7 the lot row is neither written nor removed.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic07"), 1);
}

// The side and the paving alone do not count as network data. Once a row exists it is kept up to
// date even when the boxes are emptied, or it would go on showing the old measures.
TEST_F(GravacaoPedido, NetworkDataAreWrittenOnlyWithAMeasureAMaterialOrAMacro)
{
    caixa::Roteiro r;
    j->MskData_Requerimento->setText("05012024");
    escolhe(j->CmbPavimentacao_rede_agua, "ASFALTO");
    escolhe(j->CmbLado_Rede_Agua, "LADO PAR");
    grava(6, {2});
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario02"), 0);
    j->TxtDiametro_Ramal_Esgoto->setText("0,10");
    grava(6, {2}, false);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario02"), 1);
    // Emptied boxes overwrite the row with zeros instead of deleting it.
    j->TxtDiametro_Ramal_Esgoto->clear();
    j->CmbPavimentacao_rede_agua->setCurrentIndex(-1);
    // A side that the writer does not know is stored as 0, like a missing one.
    j->CmbLado_Rede_Agua->addItem("OUTRO LADO");
    escolhe(j->CmbLado_Rede_Agua, "OUTRO LADO");
    grava(6, {2}, false);
    const db::Row n = contas().query("SELECT * FROM DadosAdicionaisUsuario02").front();
    EXPECT_EQ(db::Dinheiro::deVariant(n.value("Diametro_ramal_esgoto")), db::Dinheiro());
    EXPECT_EQ(n.integer("pavimentacao_rede_agua"), 0);
    EXPECT_EQ(n.text("lado_rede_agua"), "0");
    // A second request's order has its own row beside the first.
    j->MskMacro->setText("3");
    grava(7, {2});
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = 0"), 2);
}

// A failure forced in each mode, after that mode has written rows, leaves
// both databases as they were once the caller rolls back; the slip triggers
// are on again however the call ended.
TEST_F(GravacaoPedido, AFailureInAnyModeLeavesBothDatabasesUnchangedAfterTheRollback)
{
    caixa::Roteiro r;
    // Set before the first call because the end of this test watches the slip triggers being
    // switched off and on.
    estado().TriggerSeqConta = "S";
    preenche();
    // Each case names the table whose absence makes the mode fail, and the database that owns it.
    // Mode 2 is the one that fails in the accounts database.
    struct Caso {
        int modo;
        bool contasDb;
        const char *tabela;
    } casos[] = {{1, false, "Pedido_LigacaoDadosAdic07"}, {2, true, "DadosAdicionaisUsuario02"},
                 {3, false, "Orcamento"},                 {4, false, "Pedido_Ligacao_Tipo"},
                 {5, false, "Protocolo"}};
    const QStringList tabelasReq{"Requerimento", "Pedido_ligacao", "PEDIDO_LIGACAODADOSADIC06",
                                 "Pedido_LigacaoDadosAdic06b", "Pedido_LigacaoDadosAdic03", "Pedido_LigacaoMacro",
                                 "Orcamento", "Pedido_Ligacao_Tipo"};
    const QStringList tabelasContas{"dadosadicionaisusuario11", "DadosAdicionaisUsuario08", "DadosAdicionaisUsuario02"};
    // A snapshot of the row counts, each with its table's name so that a mismatch shows where rows
    // were left behind. It needs every listed table under its real name.
    auto retrato = [&] {
        QStringList s;
        for (const QString &t : tabelasReq)
            s << t + "=" + QString::number(conta(req(), "SELECT COUNT(*) FROM " + t));
        for (const QString &t : tabelasContas)
            s << t + "=" + QString::number(conta(contas(), "SELECT COUNT(*) FROM " + t));
        return s;
    };
    const int caixas = r.quantas();
    for (const Caso &c : casos) {
        // The snapshot comes before the renaming, as counting would fail on a table that is away.
        // The renaming happens outside the transaction, so the rollback does not undo it.
        const QStringList antes = retrato();
        db::Connection &dono = c.contasDb ? contas() : req();
        dono.exec(QString("ALTER TABLE %1 RENAME TO fora_teste").arg(c.tabela));
        // The previous case left the flag set, and the loop below would stop before its first
        // call.
        j->vErroOrcamento = false;
        {
            // No commit follows, so leaving this block rolls the transaction back. The table gets
            // its name back after that, and before the second snapshot.
            db::Transaction t(req());
            esqueleto(20 + c.modo);
            j->vNum_Requerimento = 20 + c.modo;
            // The earlier modes run as well, so there is also their work to undo. The loop stops
            // at the first error, as a caller has to.
            for (int m = 1; m <= c.modo && !j->vErroOrcamento; ++m)
                j->Atualiza_campos(m, true);
        }
        dono.exec(QString("ALTER TABLE fora_teste RENAME TO %1").arg(c.tabela));
        EXPECT_TRUE(j->vErroOrcamento) << c.modo;
        // The reason is left in this text, for the caller to show once the transaction is closed.
        EXPECT_FALSE(j->vFalhaGravacao.isEmpty()) << c.modo;
        EXPECT_EQ(retrato(), antes) << c.modo;
    }
    EXPECT_EQ(r.quantas(), caixas); // no box while the transaction is open

    // The switch: off during a call, on again after it, also after a
    // failure of the writer's own checks.
    db::Transaction t(req());
    esqueleto(30);
    j->vNum_Requerimento = 30;
    bool desligadoDurante = false;
    // The hook lets the test look at the triggers in the middle of a mode 6 call. It holds a
    // reference to a local variable, so it may run just while this test body is active.
    j->Grava_Conta = [&](FrmPedidoLigacao &, db::Connection &c) {
        desligadoDurante = TriggerSeqContaDesligado(c, SeqContaEspelhoContaReq);
    };
    j->vErroOrcamento = false;
    j->Atualiza_campos(6, false);
    EXPECT_TRUE(desligadoDurante);
    EXPECT_FALSE(TriggerSeqContaDesligado(req(), SeqContaEspelhoContaReq));
    // Unlike an impossible birth date, which becomes the zero date, an impossible decision date
    // makes the save fail, with the column named in the message. This gives a failure that comes
    // from the writer and not from the database.
    j->Mskdeferimento_data->setText("31022024");
    j->Atualiza_campos(1, false);
    EXPECT_TRUE(j->vErroOrcamento);
    EXPECT_TRUE(j->vFalhaGravacao.contains("deferimento_data")) << j->vFalhaGravacao.toStdString();
    EXPECT_FALSE(TriggerSeqContaDesligado(req(), SeqContaEspelhoContaReq));
}

// The agreement rows have no key: the save's clear and the load's read of
// one request's rows go by their index, not through every request's rows.
TEST_F(GravacaoPedido, TheAgreementRowsAreClearedAndReadByTheRequestNotAmongAllRequests)
{
    // The 3000 rows belong to requests 1 to 3000 of another month. They give the table a size at
    // which reading all of it would be costly.
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO Pedido_LigacaoDadosAdic03 (num_requerimento, data_ref_requerimento, codConvenio, Data_final) "
               "SELECT i, '201912', 1, ? FROM n",
               {dia(31, 12, 2020)});
    // Gives the query planner figures on the filled table, so that its choice rests on the real
    // size.
    req().exec("ANALYZE");
    const db::Binds chave{1, QString("202401")};
    // The statements are written out here and not taken from the writer or the loader, so they
    // have to be kept in step with the ones used there. The check is that the plan names the
    // index, whatever the case of its letters.
    for (const char *sql : {"DELETE FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                            "SELECT * FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = ? AND data_ref_requerimento = ?"}) {
        const QString plano = rqtest::planoDe(req(), sql, chave);
        EXPECT_TRUE(plano.contains("pedido_ligacaodadosadic03_requerimento", Qt::CaseInsensitive)) << sql << ":\n"
                                                                                                    << plano.toStdString();
    }
}
