/*
 * Checks how a miscellaneous request is saved: first the helpers that build codes, notes, shares
 * and due dates, then the writer against the test databases. One fixture fills the real window and
 * takes its data through DadosGravacao; the other builds DadosRequerimento by hand for the payment
 * slips. Atualiza_campos then writes one part per mode: 1 the request row and free addresses, 2
 * the budget lines, 4 the slips, 5 the reviewed bills, while mode 3 completes the set that yields
 * the protocol. Mode 2 goes before mode 4, and one Gravacao carries the slip numbering through a
 * save.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/enderecos.h"
#include "common/codigobarras.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "requests/common/releitura.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/misc/gravacao.h"
#include "requests/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QSet>
#include <QTabWidget>
#include <QTest>

using namespace rq;
using namespace rq::diversos;
using namespace rqtest;

namespace {

// Takes amounts with a decimal point, such as "33.34". The screen fields of DadosRequerimento hold
// a comma instead, such as "100,00", so the two kinds of text are not interchangeable in the cases
// below.
db::Dinheiro dinGrav(const char *t) { return db::Dinheiro::deTexto(t); }

} // namespace

TEST(GravacaoDiversos, TheCadastralMapCodeFollowsTheRouteLayout)
{
    DadosRequerimento d;
    // An unmarked map still gives the full 16 characters: two blanks for the zone and 14 zeros.
    EXPECT_EQ(MapaCadastral(d), "  00000000000000");
    d.mapaMarcado = true;
    d.zona = "5";
    d.rota = "3";
    d.sequencia = "12";
    // The first layout is zone in 2 places padded with a blank, route in 2, eight zeros, then the
    // sequence in 4: "5 " + "03" + "00000000" + "0012".
    EXPECT_EQ(MapaCadastral(d), "5 03000000000012");
    d.tipoRotaLeit = "2";
    d.zona = "AB";
    d.setor = "7";
    d.quadra = "";
    d.subQuadra = "c";
    d.lote = "4";
    d.unidade = "9";
    // The second layout drops the sequence and reads "AB" + "03" + "07" + "00" + "c" + "04" + " "
    // + "0009". The empty block becomes "00", and the sub-block takes a single place and keeps its
    // letter.
    EXPECT_EQ(MapaCadastral(d), "AB030700c04 0009");
    EXPECT_EQ(MapaCadastral(d).size(), 16);
}

TEST(GravacaoDiversos, ForcedNotesAre119CharactersEachTheDisconnectionFirst)
{
    // The first flag asks for the reconnection note, the second for the disconnection note; the
    // letter picks the closing words, "P" for disconnected on request and "C" for cut.
    const QString relig = NotasForcadas(true, false, "P");
    EXPECT_EQ(relig.size(), 119);
    EXPECT_TRUE(relig.endsWith(u8("*desligado a pedido*. ")));
    EXPECT_TRUE(relig.contains(u8("Religação    de")));
    const QString ambas = NotasForcadas(true, true, "C");
    // Two notes of 119 make 238. The disconnection comes out first although its flag is the second
    // argument, so the first 119 characters must be the disconnection's.
    EXPECT_EQ(ambas.size(), 238);
    EXPECT_TRUE(ambas.left(119).contains("desligamento"));
    EXPECT_TRUE(ambas.endsWith(u8("*cortado   por  FPG*. ")));
    EXPECT_TRUE(NotasForcadas(false, false, "C").isEmpty());
}

TEST(GravacaoDiversos, WorkOrderConfirmationFollowsOrderPaymentAndChoice)
{
    struct Caso {
        const char *nome;
        const char *emiteOS;
        bool ordem, supervisor;
        int servicos, indice;
        bool principal;
        const char *cobranca, *aPagar, *escolha;
        std::optional<QString> resultado;
    };
    const QString imediata = u8("Cobrança imediata/parcelada");
    // The rows go from the strongest rule to the weakest. With orders issued ("S"), a supervisor's
    // order or a place after the first in the sequence gives "N" whatever was chosen, and so does
    // an amount still to pay. Otherwise the first letters of the choice decide: "SIM" gives "S",
    // "SIM - VISTORIA" gives "Y", "NÃO" gives "N". An unknown choice returns no value, which is
    // different from "N".
    const Caso casos[] = {
        {"supervisor all N", "S", true, true, 3, 0, true, "Sem cobrança", "0,00", "SIM", QString("N")},
        {"second in order", "S", true, false, 3, 1, true, "Sem cobrança", "0,00", "SIM", QString("N")},
        {"first in order follows choice", "S", true, false, 3, 0, true, "Sem cobrança", "0,00", "SIM", QString("S")},
        {"to pay on main", "S", false, false, 1, 0, true, "imediata", "10,00", "SIM", QString("N")},
        {"nothing to pay", "S", false, false, 1, 0, true, "imediata", "0,00", "SIM - VISTORIA", QString("Y")},
        {"no orders: choice", "N", true, true, 3, 2, true, "imediata", "10,00", "NÃO", QString("N")},
        {"unknown choice keeps", "C", false, false, 1, 0, true, "imediata", "10,00", "", std::nullopt},
    };
    for (const Caso &c : casos) {
        DadosRequerimento d;
        d.emiteOS = c.emiteOS;
        d.executarOrdem = c.ordem;
        d.ordemAutorizadaSupervisor = c.supervisor;
        d.servicosSolicitados = c.servicos;
        d.indiceServico = c.indice;
        d.cobrancaNoPrincipal = true;
        // "imediata" in the table stands for the full label, because the charge type is recognised
        // by its text.
        d.tipoCobrancaTexto = QString(c.cobranca) == "imediata" ? imediata : u8(c.cobranca);
        d.valorAPagarTexto = c.aPagar;
        d.osConfirmadaTexto = u8(c.escolha);
        EXPECT_EQ(OSConfirmada(d), c.resultado) << c.nome;
    }
}

TEST(GravacaoDiversos, InstalmentSharesOfALineFollowTheExamples)
{
    const QString imediata = u8("Cobrança imediata/parcelada");
    struct Caso {
        const char *valor, *entrada, *aPagar, *desconto;
        int parcelas;
        QString tipo;
        const char *primeira, *parcelada;
    };
    // The entry becomes a percentage of the amount to pay, which gives the line's first share; the
    // rest is divided by the instalments less one. For 100 with 20 down in four: 20, then 80 / 3 =
    // 26.67. For 200 less 10 % with 90 down in three: 180 at 50 % = 90, then 90 / 2 = 45. The type
    // with only the order in instalments puts the whole 180 in both shares, and a single
    // instalment or no charge leaves the first share at zero.
    const Caso casos[] = {
        {"300", "100", "300", "0", 3, imediata, "100", "100"},
        {"100", "33.34", "100", "0", 3, imediata, "33.34", "33.33"},
        {"100", "20", "100", "0", 4, imediata, "20", "26.67"},
        {"200", "0", "180", "10", 5, u8("Cobrança imediata e OS parcelada"), "180", "180"},
        {"200", "90", "180", "10", 3, imediata, "90", "45"},
        {"50", "0", "50", "0", 1, imediata, "0", "50"},
        {"50", "0", "50", "0", 3, u8("Sem cobrança"), "0", "50"},
    };
    for (const Caso &c : casos) {
        // The entry is passed as a percentage, not an amount, so that each budget line of a
        // request can take its own part of the same entry.
        const ValoresLinha v = Define_Valor(dinGrav(c.valor), PercentualEntrada(dinGrav(c.entrada), dinGrav(c.aPagar)),
                                            c.tipo, dinGrav(c.desconto), c.parcelas);
        EXPECT_EQ(v.primeira, dinGrav(c.primeira)) << c.valor << "/" << c.entrada << "/" << c.parcelas;
        EXPECT_EQ(v.parcelada, dinGrav(c.parcelada)) << c.valor << "/" << c.entrada << "/" << c.parcelas;
    }
    // A discount and no entry: the registration change divides the
    // discounted value as it is, the miscellaneous window its cents.
    struct Descontado {
        const char *valor, *desconto;
        RestoDescontado resto;
        const char *parcelada;
    };
    // With no entry the divisor is still the instalments less one, here 2. For 0.25 less 50 %,
    // Exato halves 0.125 to 0.0625 and gives 0.06, while NoCentavo rounds to 0.13 first, halves it
    // to 0.065 and gives 0.07. For 10.05 less 5 % the same steps give 9.5475 / 2 = 4.77 against
    // 9.55 / 2 = 4.78.
    for (const Descontado &c : {Descontado{"0.25", "50", RestoDescontado::Exato, "0.06"},
                                Descontado{"10.05", "5", RestoDescontado::Exato, "4.77"},
                                Descontado{"0.25", "50", RestoDescontado::NoCentavo, "0.07"},
                                Descontado{"10.05", "5", RestoDescontado::NoCentavo, "4.78"}}) {
        const ValoresLinha v = Define_Valor(dinGrav(c.valor), {}, imediata, dinGrav(c.desconto), 3, c.resto);
        EXPECT_EQ(v.parcelada, dinGrav(c.parcelada)) << c.valor << " " << c.desconto;
        EXPECT_EQ(v.primeira, db::Dinheiro()) << c.valor;
    }
    // The percentage keeps four decimals: with only two, 33.33 % of 300 would be 99.99 and the
    // first share would miss the 100 that was paid.
    EXPECT_EQ(PercentualEntrada(dinGrav("100"), dinGrav("300")), dinGrav("33.3333"));
    // Nothing to pay yields zero instead of a division by zero.
    EXPECT_EQ(PercentualEntrada(dinGrav("100"), {}), db::Dinheiro());
}

TEST(GravacaoDiversos, DocumentsAreStoredWithTheirPunctuationOnce)
{
    EXPECT_EQ(CpfPontuado("12345678909"), "123.456.789-09");
    // Punctuating a number that already has its punctuation must change nothing, since a stored
    // document can come back through the screen and be saved again.
    EXPECT_EQ(CpfPontuado("123.456.789-09"), "123.456.789-09");
    EXPECT_EQ(CnpjPontuado("11222333000181"), "11.222.333/0001-81");
    // A blank document is stored as one space, not as an empty text; the request row below expects
    // the same for an unfilled CNPJ.
    EXPECT_EQ(CpfPontuado("  "), " ");
}

// An alphanumeric CNPJ was stored by its digits ("LKOMHVKBBTYX83" as
// "00.000.000/0000-83"); it keeps its letters, punctuated as a numeric one.
TEST(GravacaoDiversos, AnAlphanumericCnpjIsStoredWithItsLetters)
{
    // Punctuation is stripped and put back, and lower case letters are raised, so typed, pasted
    // and stored forms of one number end up equal.
    const std::pair<const char *, const char *> casos[] = {
        {"LKOMHVKBBTYX83", "LK.OMH.VKB/BTYX-83"},     {"12.ABC.345/01DE-35", "12.ABC.345/01DE-35"},
        {"12abc34501de35", "12.ABC.345/01DE-35"},     {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"", " "}};
    for (const auto &[digitado, guardado] : casos)
        EXPECT_EQ(CnpjPontuado(digitado), QString(guardado)) << digitado;
}

// The writer driven from a filled window.

class GravacaoJanela : public RegrasTeste {
protected:
    // Budget arithmetic used by the tests below: service 10 costs a fixed 100 and request type 70
    // asks for a quantity of 3, so choosing that type gives one line of 300. Types 71 and 72 have
    // no budget lines of their own and serve as the further services.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().TimeOut_Telas = 10000;
        area = std::make_unique<QMdiArea>();
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET nivel_integ_sist = '1', Tipo_Rota_Leit = '1', dias_venc = 10");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1},
                {"situacao", "A"}});
        for (int cod : {70, 71, 72})
            insere(req(), "Tipo_Requerimento",
                   {{"Cod_requerimento", cod}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", QString("Servico %1").arg(cod)},
                    {"emite_Conta", "S"}, {"emite_os", "S"}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "09"},
                    {"TempoExecucao", "D001"}, {"TipoCobrPadrao", 1}, {"emite_protocolo", "S"}});
        insere(req(), "Servico",
               {{"cod_servico", 10}, {"nome_servico", "VISITA"}, {"tipo", "S"}, {"converte_hora", "N"},
                {"vl_fixo", "100"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
        insere(req(), "Pre_Orcamento",
               {{"cod_Requerimento", 70}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 10}, {"qtde", "3"}});
        // The window is opened through its menu action, so the actions must be registered and the
        // MDI area defined before this point. The reference rows are also in place by then.
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        j = FrmRequerimentosDiversos::aberta();
    }
    void TearDown() override
    {
        area->closeAllSubWindows();
        // Windows closed by the area may be waiting for deferred deletion, which would otherwise
        // happen only when an event loop runs. Delivering it here destroys them while the area and
        // the databases still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared pointer to the area is cleared before the area dies, so nothing can reach a
        // destroyed object through it.
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // Fills the window as a clerk would. Setting a value from code moves no focus, so the
    // LostFocus handlers that compute the dependent fields are called by hand, each straight after
    // its field. The requester's name and the bill note are deliberately longer than their
    // columns.
    void preenche()
    {
        j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("Servico 70"));
        j->CmbTipo_Requerimento_LostFocus();
        j->TxtNome_requerente->setText(u8("MARIA DAS DORES DE SOUZA E SILVA SANTOS"));
        j->Busca_Logradouro(8, 1);
        j->MskEnd_num_requerente->setText("120");
        j->MskDoc_CIC->setText("12345678909");
        j->Busca_Logradouro(8, 2);
        j->txtObservacao->setText("fundos");
        j->ChkMapaCadastral->setChecked(true);
        j->Txtquadrante_zona->setText("5");
        j->Msksub_quadrante_rota->setText("03");
        j->MskSequencia->setText("0012");
        j->MskData_Requerimento->setText("05/01/2024");
        j->MskNum_Protocolo->setText("000077");
        j->CmbDeferimento->setCurrentIndex(0);
        j->Mskdeferimento_data->setText("06/01/2024");
        j->TxtobservacaoReq->setText("urgente");
        j->txtObs_conta_usuario->setText(QString(60, 'x'));
        // Three instalments of the 300 lead to an entry of 100. The stored shares of 100 and 100
        // depend on it: without an entry the other share would be 300 / 2 = 150.
        j->TxtParcelas->setText("003");
        j->TxtParcelas_LostFocus();
    }
    // Inserts the bare request row that mode 1 then fills in. Called inside the test's
    // transaction, so a save that is refused or given up takes this row away too.
    void esqueleto(qint32 num)
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, situacao) "
                   "VALUES (?, '202401', 0, 1)",
                   {num});
    }
    // Expects the request to exist: it takes the first row of the result without checking for an
    // empty one.
    db::Row linha(qint32 num)
    {
        return req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {num}).front();
    }
    std::unique_ptr<QMdiArea> area;
    // Points to the window currently open. The window belongs to the MDI area's side, not to the
    // fixture, so a test that closes and reopens it must fetch the pointer again.
    FrmRequerimentosDiversos *j = nullptr;
};

TEST_F(GravacaoJanela, TheRequestRowTakesTheScreenInsideTheCallersTransaction)
{
    caixa::Roteiro r;
    ASSERT_NE(j, nullptr);
    preenche();
    {
        db::Transaction t(req());
        esqueleto(5);
        // DadosGravacao is called anew for each mode: the first argument is the index of the
        // service within the save, then come the request number and the reference month.
        for (int modo : {1, 2, 3})
            Atualiza_campos(req(), modo, j->DadosGravacao(0, 5, "202401"));
        t.commit();
    }
    const db::Row l = linha(5);
    EXPECT_EQ(l.integer("tipo_requerimento"), 70);
    EXPECT_EQ(l.integer("end_requerente"), 8);
    EXPECT_EQ(l.integer("end_servico"), 8);
    EXPECT_EQ(l.integer("end_servico_lado_direito"), 0);
    // Text fields left empty are stored as a single space.
    EXPECT_EQ(l.text("end_compl_requerente"), " ");
    EXPECT_EQ(l.text("Doc_CIC"), "123.456.789-09");
    EXPECT_EQ(l.text("Doc_CNPJ"), " ");
    EXPECT_EQ(l.text("mapa_cadastral"), "5 03000000000012");
    EXPECT_EQ(l.text("Observacao"), "fundos");
    EXPECT_EQ(l.text("deferimento"), "S");
    EXPECT_EQ(l.dateTime("deferimento_data").date(), QDate(2024, 1, 6));
    // No scheduling date was typed, and the column receives the server's zero date instead of
    // NULL.
    EXPECT_EQ(l.dateTime("data_agendamentoOS"), kDataZeroServidor);
    EXPECT_EQ(l.dateTime("data_requerimento").date(), QDate(2024, 1, 5));
    EXPECT_EQ(l.text("observacaoReq"), "urgente");
    // The note was filled with 60 characters; the save cuts it to 50 instead of failing.
    EXPECT_EQ(l.text("Obs_conta_usuario"), QString(50, 'x'));
    // Comes from the default charge type of request type 70; the test itself does not choose one.
    EXPECT_EQ(l.integer("Tipo_Cobranca"), 1);
    EXPECT_EQ(l.integer("parcelas"), 3);
    EXPECT_EQ(l.text("OSconfirmada"), "S"); // the charge is not on a main request: the choice
    EXPECT_EQ(l.text("possui_ligacao"), "N");
    EXPECT_EQ(l.integer("Num_Protocolo"), 77);
    // The budget line with its instalment shares.
    const db::Rows o = req().query("SELECT * FROM Orcamento WHERE num_requerimento = 5");
    ASSERT_EQ(o.size(), 1);
    EXPECT_EQ(db::Dinheiro::deVariant(o.front().value("valor")), dinGrav("300"));
    EXPECT_EQ(db::Dinheiro::deVariant(o.front().value("valor_parcelado")), dinGrav("100"));
    EXPECT_EQ(db::Dinheiro::deVariant(o.front().value("Valor_PrimeiraParc")), dinGrav("100"));
    // The protocol under the requester's street locality, sender cut to 34.
    const db::Row p = req().query("SELECT * FROM Protocolo").front();
    EXPECT_EQ(p.text("Localidade"), "SEDE");
    EXPECT_EQ(p.text("remetente"), u8("MARIA DAS DORES DE SOUZA E SILVA S"));
    // The request number padded to five digits, then the year.
    EXPECT_EQ(p.text("Prefixo_num"), "00005-2024");
    EXPECT_EQ(p.text("Especie"), "SERVICO 70");
    // The same date again keeps the stored time; another date takes now.
    const QDateTime antes = linha(5).dateTime("data_requerimento");
    Atualiza_campos(req(), 1, j->DadosGravacao(0, 5, "202401"));
    EXPECT_EQ(linha(5).dateTime("data_requerimento"), antes);
    j->MskData_Requerimento->setText("07/01/2024");
    Atualiza_campos(req(), 1, j->DadosGravacao(0, 5, "202401"));
    EXPECT_EQ(linha(5).dateTime("data_requerimento").date(), QDate(2024, 1, 7));
}

// Another workstation deletes the street or service the screen shows and a
// new one takes the freed code: the save is refused naming the field, and
// nothing is saved under the new name. A long street name, shown cut in its
// box, is no change.
TEST_F(GravacaoJanela, AStreetOrServiceWhoseCodeNowNamesAnotherRowRefusesTheSave)
{
    caixa::Roteiro r;
    const QString fim = u8(" não encontrado: foi excluído ou alterado em outra estação depois de mostrado nesta "
                           "tela. Nada foi gravado.");
    // Done before the window is filled, so that the screen itself shows the long name. The first
    // case then proves that the cut text still counts as the same street.
    contas().exec("UPDATE logradouro SET nome_logradouro = 'DAS FLORES DO CAMPO GRANDE' WHERE cod_logradouro = 8");
    const struct {
        const char *nome;
        bool contas;
        const char *outra, *desfaz;
        int modo;
        QString aviso; // empty: saved
    } casos[] = {
        {"nothing changed elsewhere", true, "SELECT 1", "SELECT 1", 1, {}},
        {"street code reused", true,
         "UPDATE logradouro SET nome_logradouro = 'BRASIL', Tipo = 'AV' WHERE cod_logradouro = 8",
         "UPDATE logradouro SET nome_logradouro = 'DAS FLORES DO CAMPO GRANDE', Tipo = 'RUA' WHERE cod_logradouro = 8",
         1, u8("Endereço do requerente") + fim},
        {"service code reused", false, "UPDATE Servico SET nome_servico = 'TAXA DE VISTORIA' WHERE cod_servico = 10",
         "UPDATE Servico SET nome_servico = 'VISITA' WHERE cod_servico = 10", 2, u8("Serviço 10 (VISITA)") + fim},
    };
    qint32 num = 40;
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        preenche();
        // The data is taken from the screen before the other station writes, so it carries the old
        // names while the tables already hold the new ones.
        const DadosRequerimento d = j->DadosGravacao(0, ++num, "202401");
        {
            // The second station lives only in this block: its change is made and its connections
            // are finished with before the save begins.
            SegundaEstacao b(params);
            (k.contas ? b.contas() : b.req()).exec(k.outra);
        }
        QString aviso;
        {
            db::Transaction t(req());
            esqueleto(num);
            try {
                // The mode follows the field at stake: the address is checked with the request row
                // (1), the service with the budget lines (2).
                Atualiza_campos(req(), k.modo, d);
                t.commit();
            } catch (const requests::RequerimentoRecusado &e) {
                // The exception is caught outside the writer but inside the block, and commit is
                // skipped; the transaction then ends uncommitted.
                aviso = e.texto;
            }
        }
        EXPECT_EQ(aviso, k.aviso);
        // A refusal also removes the skeleton row inserted just before, which shows that the whole
        // save was undone and not only the refused part.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = ?", {num}).toInt(),
                  k.aviso.isEmpty() ? 1 : 0);
        (k.contas ? contas() : req()).exec(k.desfaz);
    }
}

// The map boxes take digits only, each into its places; what is typed is
// what the save checks and writes, in both map layouts.
TEST_F(GravacaoJanela, DigitsTypedIntoTheMapBoxesAreWhatTheSaveChecksAndWrites)
{
    caixa::Roteiro r;
    struct Caso {
        const char *layout;
        std::vector<std::pair<const char *, const char *>> digitados;
        const char *mapa; // nullptr: refused as incomplete
    };
    // In layout 1 the route "3" and sequence "12" are padded to "03" and "0012", and a missing
    // sequence is refused. In layout 2 the block "12" and lot "4" give "5 " + "03" + "07" + "12" +
    // blank sub-block + "04" + blank + "0009"; without block and unit the map is incomplete.
    const Caso casos[] = {
        {"1", {{"Msksub_quadrante_rota", "3"}, {"MskSequencia", "12"}}, "5 03000000000012"},
        {"1", {{"Msksub_quadrante_rota", "3"}}, nullptr},
        {"2",
         {{"Msksub_quadrante_rota", "03"}, {"Msksetor", "7"}, {"Mskquadra", "12"}, {"MskLote", "4"}, {"MskUnidade", "9"}},
         "5 030712 04 0009"},
        {"2", {{"Msksub_quadrante_rota", "03"}, {"Msksetor", "7"}, {"MskLote", "4"}}, nullptr},
    };
    qint32 num = 10;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string("layout ") + c.layout + (c.mapa ? " complete" : " incomplete"));
        // Each case needs a new window, opened after the layout in Controle has changed. The old
        // one is really destroyed first, so that aberta() cannot return it.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        contas().exec("UPDATE Controle SET Tipo_Rota_Leit = ?", {QString(c.layout)});
        ASSERT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        j = FrmRequerimentosDiversos::aberta();
        ASSERT_NE(j, nullptr);
        preenche();
        // preenche has put values into these two boxes; left there, they would hide the digits a
        // case leaves out.
        for (QLineEdit *e : {j->Msksub_quadrante_rota, j->MskSequencia})
            e->clear();
        for (const auto &[nome, digitos] : c.digitados) {
            auto *e = j->findChild<QLineEdit *>(nome);
            ASSERT_NE(e, nullptr) << nome;
            e->setCursorPosition(0);
            // Real key presses, unlike setText, pass through the box's mask or validator one
            // character at a time. That is the behaviour under test, so the cursor starts at the
            // first place.
            QTest::keyClicks(e, digitos);
        }
        // Drops the messages gathered while opening and filling, so that only those of the check
        // itself are searched.
        r.limpa();
        j->Verificacao_inicial();
        const bool recusado = r.textos().contains(u8("Mapa cadastral incompleto. Verifique...!"));
        EXPECT_EQ(recusado, c.mapa == nullptr) << r.textos().join(" | ").toStdString();
        if (!c.mapa)
            continue;
        {
            db::Transaction t(req());
            esqueleto(++num);
            Atualiza_campos(req(), 1, j->DadosGravacao(0, num, "202401"));
            t.commit();
        }
        EXPECT_EQ(linha(num).text("mapa_cadastral"), c.mapa);
    }
}

TEST_F(GravacaoJanela, ForcedNotesLeadEveryRequestOfASaveOnce)
{
    caixa::Roteiro r;
    ASSERT_NE(j, nullptr);
    preenche();
    // preenche has already chosen one service, so two double clicks bring the save to three.
    for (int i : {0, 0}) // two further services
        (j->lstServicos->setCurrentRow(i), j->lstServicos_DblClick());
    ASSERT_EQ(j->lstServicosAdd->count(), 3);
    j->cmbExecutarOrdem->setCurrentIndex(0); // in order, all charged on the main request
    j->vCorteForcado = true;
    j->vSituacaoUsuario = "P";
    db::Transaction t(req());
    for (int s = 0; s < 3; ++s) {
        esqueleto(10 + s);
        // The data is built again from the screen for each service. If the note were written back
        // into the box, the second request would carry it twice and the third three times.
        Atualiza_campos(req(), 1, j->DadosGravacao(s, 10 + s, "202401"));
    }
    t.commit();
    for (int s = 0; s < 3; ++s) {
        const QString obs = linha(10 + s).text("observacaoReq");
        // With only the forced cut set, the note is the disconnection's 119 characters followed
        // directly by the clerk's text.
        EXPECT_EQ(obs, NotasForcadas(false, true, "P") + "urgente") << s;
    }
    EXPECT_EQ(j->TxtobservacaoReq->text(), "urgente"); // the box keeps the clerk's text
    // Charging on the main request: the others carry none.
    EXPECT_EQ(linha(10).integer("Tipo_Cobranca"), 1);
    EXPECT_EQ(linha(11).integer("Tipo_Cobranca"), 0);
    EXPECT_EQ(linha(12).integer("desconto"), 0);
}

TEST_F(GravacaoJanela, FreeAddressesAndBillRowsGoWithTheTransactionAndAGiveUpLeavesNothing)
{
    caixa::Roteiro r;
    ASSERT_NE(j, nullptr);
    preenche();
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = "BEIRA MAR";
    e.numero = "00042";
    e.bairro = "PRAIA";
    e.municipio = "OUTRA CIDADE";
    e.uf = "SC";
    e.complemento = "BLOCO B";
    e.cep = "88000000";
    e.tipoEndereco = "2";
    // The address kind travels inside the packed text: "2" for the requester and "1" for the
    // service. It ends up in Tipo_reg and tells the two rows of one request apart.
    j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(e));
    e.tipoEndereco = "1";
    j->txtArray_EndServico->setText(Monta_EnderecoPersonalizado(e));
    // A bill line is read by position, 137 characters in all: 20 for the bill and its arrow, 43
    // blanks, then 9 + 2 + 9 + 10 digits and four amounts of 11. Changing the width of one piece
    // shifts everything after it.
    j->LstRevisaoConta->addItem("12345.012025-7   -> " + QString(13, ' ') + QString(30, ' ') + "000001234" + "03" +
                                "000000015" + "0000000000" + "00000123,45" + "00000000,00" + "00000015,50" +
                                "-0000003,00");
    // A second line of the same width that stays unselected; only the selected one may be written,
    // hence the single row expected below.
    j->LstRevisaoConta->addItem(QString(137, '9'));
    j->LstRevisaoConta->item(0)->setSelected(true);
    {
        db::Transaction t(req());
        esqueleto(20);
        for (int modo : {1, 5})
            Atualiza_campos(req(), modo, j->DadosGravacao(0, 20, "202401"));
        t.commit();
    }
    const QString tabela = "dadosadicionaisusuario11";
    const db::Rows livres =
        contas().query("SELECT * FROM " + tabela + " WHERE Num_Requerimento = 20 ORDER BY Tipo_reg");
    ASSERT_EQ(livres.size(), 2);
    // Rows are ordered by Tipo_reg, so index 1 is the requester's address.
    EXPECT_EQ(livres[1].text("Logradouro"), "BEIRA MAR");
    EXPECT_EQ(livres[1].integer("Numero"), 42);
    EXPECT_EQ(livres[1].text("Cep"), "88000000");
    const db::Rows os5 = req().query("SELECT * FROM OS_Adicional05 WHERE num_Requerimento = 20");
    ASSERT_EQ(os5.size(), 1);
    // "12345.012025-7" without its punctuation.
    EXPECT_EQ(os5.front().text("Num_guia"), "123450120257");
    // Three neighbouring pieces of the line joined as they stand: "000001234" + "03" +
    // "000000015".
    EXPECT_EQ(os5.front().text("LeituraOcorCons"), "00000123403000000015");
    // The reading date's columns are blank in the line, which gives the zero date.
    EXPECT_EQ(os5.front().dateTime("dt_leitura"), kDataZeroServidor);
    EXPECT_EQ(db::Dinheiro::deVariant(os5.front().value("vr_agua")), dinGrav("123.45"));
    EXPECT_EQ(db::Dinheiro::deVariant(os5.front().value("Vr_Multa")), dinGrav("15.5"));
    EXPECT_EQ(db::Dinheiro::deVariant(os5.front().value("Vr_Outros")), dinGrav("-3"));

    // Emptying the requester's free address deletes only its row.
    j->txtArray_EndRequerente->clear();
    Atualiza_campos(req(), 1, j->DadosGravacao(0, 20, "202401"));
    const db::Rows resto = contas().query("SELECT Tipo_reg FROM " + tabela + " WHERE Num_Requerimento = 20");
    ASSERT_EQ(resto.size(), 1);
    EXPECT_EQ(resto.front().integer("Tipo_reg"), 1);

    // A save given up inside its transaction leaves neither database changed.
    j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(e));
    {
        // The block ends without a commit. The free addresses live in the other database, yet they
        // must vanish with this transaction too, so the writer may not save them separately.
        db::Transaction t(req());
        esqueleto(21);
        for (int modo : {1, 2, 3, 5})
            Atualiza_campos(req(), modo, j->DadosGravacao(0, 21, "202401"));
    }
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 21").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 21").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_Adicional05 WHERE num_Requerimento = 21").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM " + tabela + " WHERE Num_Requerimento = 21").toInt(), 0);
}

TEST_F(GravacaoJanela, AClerkCannotWriteTheReleaseMarkerIntoTheObservation)
{
    caixa::Roteiro r;
    ASSERT_NE(j, nullptr);
    preenche();
    j->TxtobservacaoReq->setText(u8("* Liberação da OS por telefone"));
    db::Transaction t(req());
    esqueleto(30);
    // The row was just created and holds no marker, so the marker on the screen can only have been
    // typed by the clerk.
    EXPECT_THROW(Atualiza_campos(req(), 1, j->DadosGravacao(0, 30, "202401")), std::exception);
    // A text the other windows stored with the marker may be saved again.
    req().exec("UPDATE Requerimento SET observacaoreq = ? WHERE num_requerimento = 30",
               {u8("* Liberação da OS em 01/01/2024")});
    // The stored text and the one on the screen differ after the marker. What allows the save is
    // that the row already has the marker, not that the texts are equal.
    EXPECT_NO_THROW(Atualiza_campos(req(), 1, j->DadosGravacao(0, 30, "202401")));
}

// Payment slips.

class GravacaoContas : public RegrasTeste {
protected:
    // No window here. The two Controle fields feed the bar code of the slips; a later test sets
    // them to NULL and expects the write to fail.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET tipo_autarquia = '2', ident_empresa = '0123'");
        for (int cod : {10, 11})
            insere(req(), "Servico",
                   {{"cod_servico", cod}, {"nome_servico", QString("S%1").arg(cod)}, {"tipo", "S"},
                    {"converte_hora", "N"}, {"vl_fixo", "1"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    }
    // One request with its budget lines stored by mode 2.
    DadosRequerimento dados(qint32 num, const QStringList &valores, const char *parcelas, const char *entrada,
                            const char *emiteConta = "B", const QString &cobranca = u8("Cobrança imediata/parcelada"),
                            const char *desconto = "0,00")
    {
        // Builds by hand what the screen would deliver. Each value becomes a line of quantity 1,
        // with service codes counting up from 10. SetUp creates only 10 and 11, so a third value
        // would name a service that does not exist.
        DadosRequerimento d;
        d.numRequerimento = num;
        d.dataRefRequerimento = "202401";
        d.codRequerimento = 70;
        d.emiteConta = emiteConta;
        d.tipoCobrancaTexto = cobranca;
        d.parcelasTexto = parcelas;
        d.valorEntradaTexto = entrada;
        d.descontoTexto = desconto;
        // A first due date on the 31st makes the following instalments meet shorter months.
        d.vencimentoTexto = "31/01/2024";
        db::Dinheiro total;
        int cod = 10;
        for (const QString &v : valores) {
            // Each line shows its service's name, as the screen does.
            d.linhasOrcamento << MontaLinha({"S", QString("S%1").arg(cod), dinGrav("1"), false,
                                             dinGrav(v.toUtf8().constData()), 70, cod});
            ++cod;
            total += dinGrav(v.toUtf8().constData());
        }
        // The amount to pay is worked out by the same routine as the screen's, discount included,
        // because the entry percentage is taken from it. Without a charge it is zero.
        const db::Dinheiro aPagar =
            cobranca == u8("Sem cobrança") ? db::Dinheiro()
                                            : Calcula_Parcelas({total, cobranca, desconto, parcelas, entrada, {}, true}).aPagar;
        d.valorAPagarTexto = FormataValor(aPagar);
        return d;
    }
    db::Rows guias(qint32 num)
    {
        // Ordered by slip index, so the position in the result follows the instalment.
        return req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = ? ORDER BY indice", {num});
    }
    db::Dinheiro soma(qint32 num)
    {
        return db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Faturamento WHERE num_requerimento = ?", {num}));
    }
};

TEST_F(GravacaoContas, InstalmentSlipsFollowTheBudgetDueDatesAndRounding)
{
    caixa::Roteiro r;
    Gravacao g;
    {
        db::Transaction t(req());
        const DadosRequerimento d = dados(7, {"300"}, "003", "100,00");
        Atualiza_campos(req(), 2, d, g);
        Atualiza_campos(req(), 4, d, g);
        t.commit();
    }
    const db::Rows s = guias(7);
    ASSERT_EQ(s.size(), 3);
    for (const db::Row &l : s)
        EXPECT_EQ(db::Dinheiro::deVariant(l.value("valor")), dinGrav("100"));
    EXPECT_EQ(s[0].dateTime("dt_venc").date(), QDate(2024, 1, 31));
    // February has no 31st, so its last day is used. The third slip returns to the 31st and only
    // then leaves the Sunday.
    EXPECT_EQ(s[1].dateTime("dt_venc").date(), QDate(2024, 2, 29));
    EXPECT_EQ(s[2].dateTime("dt_venc").date(), QDate(2024, 4, 1)); // 31/03 is a Sunday
    // The check digit is computed over the index "02", the request number in five digits "00007"
    // and the month and year "012024", after a leading "5".
    EXPECT_EQ(s[1].integer("dv_guia"), Calcula_DVGuia(QString("50200007012024")));
    EXPECT_FALSE(s[0].text("numCodBarras").isEmpty());
    EXPECT_EQ(s[0].dateTime("Dt_pagto"), kDataZeroServidor);
    EXPECT_EQ(req().scalar("SELECT complemento FROM Faturamento WHERE num_requerimento = 7 AND indice = 1").toString(),
              "01/003");
    EXPECT_EQ(req().scalar("SELECT situacao FROM Faturamento WHERE num_requerimento = 7 AND indice = 2").toString(), "1");
    EXPECT_EQ(req().scalar("SELECT situacao FROM Orcamento WHERE num_requerimento = 7").toInt(), 1);
    ASSERT_EQ(g.guias.size(), 3);
    // Holds the index of the last slip written; the next slip of the same save takes the one after
    // it.
    EXPECT_EQ(g.indiceGuia, 3);

    // 100,00 in four with 20,00 first: 26,67 twice, the last reduced to 26,66.
    {
        db::Transaction t(req());
        // Shares are rounded line by line: 60 gives 12 and 48 / 3 = 16, 40 gives 8 and 32 / 3 =
        // 10.67. The slips are then 20 and three times 26.67, one cent over 100, and the last slip
        // gives that cent back.
        const DadosRequerimento d = dados(8, {"60", "40"}, "004", "20,00");
        Gravacao h;
        Atualiza_campos(req(), 2, d, h);
        Atualiza_campos(req(), 4, d, h);
        t.commit();
        // The list kept for printing must carry the corrected value as well, not the one from
        // before the rounding.
        EXPECT_EQ(h.guias.back().valor, db::Dinheiro::deVariant(guias(8).back().value("valor")));
    }
    const db::Rows q = guias(8);
    ASSERT_EQ(q.size(), 4);
    EXPECT_EQ(db::Dinheiro::deVariant(q[0].value("valor")), dinGrav("20"));
    EXPECT_EQ(db::Dinheiro::deVariant(q[1].value("valor")), dinGrav("26.67"));
    EXPECT_EQ(db::Dinheiro::deVariant(q[3].value("valor")), dinGrav("26.66"));
    // These 11 places of the code hold the amount in cents.
    EXPECT_EQ(q[3].text("numCodBarras").mid(3, 11), "00000002666") << "the code charges the corrected value";
    EXPECT_EQ(q[2].text("numCodBarras").mid(3, 11), "00000002667");
    EXPECT_EQ(soma(8), dinGrav("100"));
}

TEST_F(GravacaoContas, AnUpdateBillsOnFromTheLastSlipAndMarksServicesBilledBefore)
{
    caixa::Roteiro r;
    // The same object goes through both saves. It remembers that slip 1 exists, so the update
    // starts at index 2.
    Gravacao g;
    {
        db::Transaction t(req());
        const DadosRequerimento d = dados(14, {"30"}, "001", "30,00");
        Atualiza_campos(req(), 2, d, g);
        Atualiza_campos(req(), 4, d, g);
        t.commit();
    }
    ASSERT_EQ(g.indiceGuia, 1);
    {
        db::Transaction t(req());
        DadosRequerimento d = dados(14, {"30", "60"}, "003", "0,00");
        // Tells the writer that the request was billed before. The service situations in the next
        // check depend on it.
        d.atualizando = true;
        Atualiza_campos(req(), 2, d, g);
        Atualiza_campos(req(), 4, d, g);
        t.commit();
    }
    QStringList fat;
    for (const db::Row &l : req().query("SELECT indice, cod_servico, situacao, complemento FROM Faturamento "
                                        "WHERE num_requerimento = 14 ORDER BY indice, cod_servico"))
        fat << QString("%1/%2/%3/%4").arg(l.integer("indice")).arg(l.integer("cod_servico")).arg(l.text("situacao"),
                                                                                              l.text("complemento"));
    // Each entry is index/service/situation/instalment. The first save marks its service "1". In
    // the update, service 10 was billed before and gets "2" at once, while 11 is new and gets "I"
    // on its first slip and "2" afterwards. The instalment count restarts at 01/003 although the
    // index goes on.
    EXPECT_EQ(fat, QStringList({"1/10/1/01/001", "2/10/2/01/003", "2/11/I/01/003", "3/10/2/02/003", "3/11/2/02/003",
                                "4/10/2/03/003", "4/11/2/03/003"}))
        << fat.join(" ").toStdString();
    const db::Rows s = guias(14);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(db::Dinheiro::deVariant(s[1].value("valor")), dinGrav("30"));
    EXPECT_FALSE(s[3].text("numCodBarras").isEmpty());
    // The first slip's 30 stays and the update adds 90, 30 of it on its first slip: the new budget
    // is billed in full, not less what was billed earlier.
    EXPECT_EQ(soma(14), dinGrav("120"));
    // A slip index already billed with the same service is refused.
    db::Transaction t(req());
    // A fresh Gravacao starts numbering at 1 again, which collides with slip 1 of service 10.
    Gravacao h;
    DadosRequerimento d = dados(14, {"30"}, "001", "30,00");
    d.atualizando = true;
    EXPECT_THROW(Atualiza_campos(req(), 4, d, h), std::exception);
}

TEST_F(GravacaoContas, ATypeWithoutInstalmentSlipsOrImmediateChargeWritesOneSlipAndIndexesGoOn)
{
    caixa::Roteiro r;
    Gravacao g;
    db::Transaction t(req());
    // The "S" type prints no instalment slips. Of 90 in three with 30 down only the 30 is billed
    // here.
    const DadosRequerimento um = dados(9, {"90"}, "003", "30,00", "S");
    Atualiza_campos(req(), 2, um, g);
    Atualiza_campos(req(), 4, um, g);
    // 200 less 10 % is 180, charged whole on one slip despite the five instalments.
    const DadosRequerimento os = dados(10, {"200"}, "005", "0,00", "B", u8("Cobrança imediata e OS parcelada"), "10,00");
    Atualiza_campos(req(), 2, os, g);
    Atualiza_campos(req(), 4, os, g);
    t.commit();
    ASSERT_EQ(guias(9).size(), 1);
    EXPECT_EQ(db::Dinheiro::deVariant(guias(9).front().value("valor")), dinGrav("30")); // the first instalment's share
    ASSERT_EQ(guias(10).size(), 1);
    // Both requests share one Gravacao, so the second request's only slip is number 2, not 1.
    EXPECT_EQ(guias(10).front().integer("indice"), 2); // one save numbers on
    EXPECT_EQ(db::Dinheiro::deVariant(guias(10).front().value("valor")), dinGrav("180"));
    EXPECT_EQ(g.guias.size(), 2);
}

TEST_F(GravacaoContas, ASlipWithoutCodesOrANumberPastTheGuideIsAFailedWrite)
{
    caixa::Roteiro r;
    Gravacao g;
    {
        db::Transaction t(req());
        // The guide has room for five digits of the request number, and this one has six. The
        // budget lines can be written; the slip cannot.
        const DadosRequerimento d = dados(100000, {"50"}, "001", "50,00");
        Atualiza_campos(req(), 2, d, g);
        EXPECT_THROW(Atualiza_campos(req(), 4, d, g), std::exception);
    }
    // Without these two values no bar code can be formed, and a slip without its code must stop
    // the save instead of being stored incomplete.
    contas().exec("UPDATE Controle SET ident_empresa = NULL, tipo_autarquia = NULL");
    {
        db::Transaction t(req());
        Gravacao h;
        const DadosRequerimento d = dados(11, {"50"}, "001", "50,00");
        Atualiza_campos(req(), 2, d, h);
        EXPECT_THROW(Atualiza_campos(req(), 4, d, h), std::exception);
    }
    // Both transactions were left by the failure without a commit, so neither slips nor billing
    // rows remain.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Faturamento").toInt(), 0);
    // No instalments: nothing is written.
    db::Transaction t(req());
    const DadosRequerimento d = dados(12, {"50"}, "000", "50,00");
    Atualiza_campos(req(), 2, d, g);
    Atualiza_campos(req(), 4, d, g);
    EXPECT_EQ(guias(12).size(), 0);
}

TEST(GravacaoDiversosDatas, DueDatesKeepTheDayOrTheMonthsLastAndLeaveWeekends)
{
    const QDate p(2023, 1, 31);
    EXPECT_EQ(VencimentoParcela(p, 2, false), QDate(2023, 2, 28));
    // Each date is counted from the first one, not from the previous one: after 28 February the
    // third instalment is back on the 31st.
    EXPECT_EQ(VencimentoParcela(p, 3, false), QDate(2023, 3, 31));
    // With the last argument true, later instalments keep the first date unchanged.
    EXPECT_EQ(VencimentoParcela(p, 3, true), p);
    // Saturday and Sunday both move forward to Monday, even into the next month; a weekday stays.
    EXPECT_EQ(ForaDoFimDeSemana(QDate(2024, 3, 30)), QDate(2024, 4, 1));
    EXPECT_EQ(ForaDoFimDeSemana(QDate(2024, 3, 31)), QDate(2024, 4, 1));
    EXPECT_EQ(ForaDoFimDeSemana(QDate(2024, 4, 1)), QDate(2024, 4, 1));
    // A first due date on a Saturday is paid on Monday; the next keeps the 30th.
    EXPECT_EQ(VencimentoParcela(QDate(2024, 3, 30), 2, false), QDate(2024, 4, 30));
}

TEST_F(GravacaoContas, RegisteredSlipsAreRegisteredOnceEachWithTheirBankCodes)
{
    // This setting, the sequence row and the Cedente row together put the slips on the registered
    // path, with bank codes in place of the plain guide.
    estado().TriggerSeqConta = "S";
    contas().exec("UPDATE sequencial_contas SET sequencial = 122, data_ref = '202403'");
    contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
                  "conta) VALUES (237, 1172, '', 'QUALQUER BANCO', '06', 0, '0403005')");
    caixa::Roteiro r;
    Gravacao g;
    {
        db::Transaction t(req());
        const DadosRequerimento d = dados(13, {"100"}, "002", "50,00");
        Atualiza_campos(req(), 2, d, g);
        Atualiza_campos(req(), 4, d, g);
        t.commit();
    }
    const db::Rows s = guias(13);
    ASSERT_EQ(s.size(), 2);
    // A set, so two slips sharing one registration would leave fewer than two entries and fail the
    // count after the loop.
    QSet<QString> registros;
    for (const db::Row &l : s) {
        const QString codigo = l.text("numCodBarras");
        EXPECT_EQ(codigo.size(), 43) << codigo.toStdString();
        EXPECT_FALSE(codigo.contains('X'));
        // The printed form is one character longer than the 43 of the stored code and starts with
        // the bank's number from Cedente.
        EXPECT_EQ(l.text("numCodBarrasImpressao").size(), 44);
        EXPECT_EQ(l.text("numCodBarrasImpressao").left(3), "237");
        EXPECT_FALSE(l.text("nossoNumero").trimmed().isEmpty());
        registros << l.text("GuiaCodBarras").trimmed();
    }
    EXPECT_EQ(registros.size(), 2);
    // One registration per slip.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 2);
}
