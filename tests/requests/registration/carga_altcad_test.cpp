// What the integrated registration change reads to show and to decide, on
// the databases alone: a saved request's slips and what they leave the
// clerk to change, the customer's lists in their dialogs' layout, the
// cut-off terms, the debtor who owns a CPF, a route being read, the
// collector's pending re-registration and the bank mask.
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/carga_altcad.h"
#include "requests/registration/consultas_altcad.h"

#include <QDateTime>

using namespace rq;
using namespace rq::altcadinteg;
using namespace rqtest;

namespace {

// Takes day, month, year, the reverse of QDate's own order, so diaCA(20, 3, 2024) is 20/03/2024.
// The time is fixed at midnight.
QDateTime diaCA(int d, int m, int a) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

// Every test here starts with connection 7 in the register. Its punctuated CPF is what the debtor
// test looks up, and its zone A, sub-zone 3 and sector 2 are what the route test compares with, so
// changing this row changes the results of both.
class CargaAltCadInteg : public BancoTeste {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called by hand, and before the
        // insert, which already works on the fixture's database.
        BancoTeste::SetUp();
        insereComBrancos(contas(), "Usuario",
                         {{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"Nome", "JOSE"}, {"situacao", "A"},
                          {"doc_cic", "123.456.789-09"}, {"quadrante_zona", "A"}, {"sub_quadrante_rota", 3},
                          {"setor", 2}});
    }
    // Adds one slip to request 50 of 202401. The index doubles as the day in February of the due
    // date: slip 1 falls due on 01/02/2024 and slip 2 on the next day, so it must stay between 1
    // and 29.
    void guia(const char *situacao, int indice, double valor)
    {
        insere(req(), "Espelho_conta", {{"num_requerimento", 50}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                        {"indice", indice}, {"valor", valor}, {"situacao", situacao},
                                        {"dt_venc", diaCA(indice, 2, 2024)}});
    }
};

} // namespace

// Which slips a saved request has decides what the load lets the clerk
// change; the paid share and the last instalment come with them.
TEST_F(CargaAltCadInteg, ASavedRequestsSlipsTellWhatTheLoadMayStillChange)
{
    struct Guia {
        const char *situacao;
        double valor;
    };
    // An empty ultima or vencimento means the load must leave that field unset, which is not the
    // same as a zero amount.
    struct Caso {
        const char *nome;
        QVector<Guia> guias;
        int abertasComValor;
        bool comValor, pagas, abertas;
        double pago;
        std::optional<double> ultima;
        std::optional<QDate> vencimento;
    };
    // A slip worth 0 counts for nothing: it is neither open nor dated. With one "B" of 10 and one
    // "0" of 12, the paid share is 10 and the last instalment 12, the value of slip 2 although it
    // is still open. With "B" 10 and "D" 5 both enter the paid share, giving 15. The due date is
    // slip 1's in each case with value, even once that slip is paid, and the last instalment stays
    // unset while all slips are open.
    const QVector<Caso> casos{
        {"no slips", {}, 0, false, false, false, 0, {}, {}},
        {"a slip without value", {{"0", 0}}, 0, false, false, false, 0, {}, {}},
        {"open slips", {{"0", 10}, {"0", 10}}, 2, true, false, true, 0, {}, QDate(2024, 2, 1)},
        {"one paid, one open", {{"B", 10}, {"0", 12}}, 1, true, true, true, 10, 12, QDate(2024, 2, 1)},
        {"all paid or cancelled", {{"B", 10}, {"D", 5}}, 0, true, true, false, 15, 5, QDate(2024, 2, 1)},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // The cases share one database, so slips left by the previous case would add to this one's
        // sums and counts.
        req().exec("DELETE FROM Espelho_conta");
        for (int i = 0; i < k.guias.size(); ++i)
            guia(k.guias[i].situacao, i + 1, k.guias[i].valor);
        // Needs both databases: the slips inserted here are in the requests one, while the
        // settlement rows of the next test are in the accounts one.
        const RequerimentoSalvo s = LeRequerimentoSalvo(req(), contas(), 50, "202401");
        EXPECT_EQ(s.guiasAbertas, k.abertasComValor);
        EXPECT_EQ(s.comValor, k.comValor);
        EXPECT_EQ(s.pagas, k.pagas);
        EXPECT_EQ(s.abertas, k.abertas);
        EXPECT_EQ(s.valorPago, db::Dinheiro::deVariant(k.pago));
        // Presence is compared first and the value only when both sides have one. EXPECT does not
        // stop the test, so an unguarded dereference could read an empty optional.
        EXPECT_EQ(s.ultimaParcela.has_value(), k.ultima.has_value());
        if (s.ultimaParcela && k.ultima)
            EXPECT_EQ(*s.ultimaParcela, db::Dinheiro::deVariant(*k.ultima));
        EXPECT_EQ(s.vencimento.has_value(), k.vencimento.has_value());
        if (s.vencimento && k.vencimento)
            EXPECT_EQ(s.vencimento->date(), *k.vencimento);
        // No settlement row is inserted in this test, so paid or open slips alone must not raise
        // the flag.
        EXPECT_FALSE(s.quitacao);
    }
}

// A slip of the request in a debt settlement not yet paid holds its values:
// only while both the settlement slip and its bill are open.
TEST_F(CargaAltCadInteg, ARequestInAnOpenSettlementIsSeenAsSuch)
{
    // Only the first element spells out std::pair. It fixes the list's element type, and the other
    // braces convert to it.
    for (const auto &[guiaAberta, contaAberta] : {std::pair{true, true}, {true, false}, {false, true}}) {
        SCOPED_TRACE(QString("settlement %1, bill %2").arg(guiaAberta).arg(contaAberta).toStdString());
        // Both tables are emptied on each pass, otherwise the open pair of the first pass would
        // still be found in the two that expect false.
        contas().exec("DELETE FROM ContaArraste_Guias");
        contas().exec("DELETE FROM ContaArraste");
        // This row ties the two sides together: Num_Guia 50, Data_Ref 202401 and IndiceReq 1 point
        // to the request's slip, while Data_Proc 202402, Tipo 1 and Indice 1 point to the
        // settlement bill inserted next. The bill must repeat these last three and the connection
        // to be matched.
        insereComBrancos(contas(), "ContaArraste_Guias",
                         {{"Cod_ligacao", 7}, {"Data_Proc", "202402"}, {"Tipo", 1}, {"Indice", 1},
                          {"Data_Ref", "202401"}, {"Origem", 1}, {"IndiceReq", 1}, {"Num_Guia", 50},
                          {"situacao", guiaAberta ? "0" : "1"}});
        insereComBrancos(contas(), "ContaArraste",
                         {{"Cod_Ligacao", 7}, {"data_proc", "202402"}, {"tipo", 1}, {"Indice", 1},
                          {"situacao", contaAberta ? "0" : "1"}});
        // The flag does not depend on the request's own slips: this test inserts none in the
        // requests database, and the settlement is still recognised.
        EXPECT_EQ(LeRequerimentoSalvo(req(), contas(), 50, "202401").quitacao, guiaAberta && contaAberta);
    }
}

// The customer's lists as their dialogs lay them out: agreements by end,
// inscriptions with their characteristics only under waste table 7.
TEST_F(CargaAltCadInteg, TheCustomersListsComeInTheirDialogsLayout)
{
    insere(contas(), "convenio", {{"CodConvenio", 3}, {"Descricao", "SOCIAL"}});
    insere(contas(), "convenio", {{"CodConvenio", 4}, {"Descricao", "IDOSO"}});
    // Inserted in the opposite order to the expected one: agreement 3 ends in 2025 and agreement 4
    // in 2024, so 4 must come first. The row with situation "C" must be left out, which leaves
    // two. Type 1 marks agreements; the cut-off terms use the same table with type 2.
    for (const auto &[codigo, fim, situacao] :
         {std::tuple{3, 2025, "A"}, std::tuple{4, 2024, "A"}, std::tuple{4, 2023, "C"}})
        insereComBrancos(contas(), "DadosAdicionaisUsuario03",
                         {{"cod_ligacao", 7}, {"CodConvenio", codigo}, {"Data_final", diaCA(1, 1, fim)},
                          {"situacao", situacao}, {"tipo", 1}});
    const QVector<ConvenioUsuario> conv = LeConveniosUsuario(contas(), 7);
    // An ASSERT, because the lines below index both entries and would run past the end of a
    // shorter list.
    ASSERT_EQ(conv.size(), 2);
    EXPECT_EQ(conv[0].codigo, 4);
    EXPECT_EQ(conv[0].fim, QDate(2024, 1, 1));
    EXPECT_EQ(conv[1].descricao.trimmed(), "SOCIAL");

    insereComBrancos(contas(), "DadosAdicionaisUsuario06",
                     {{"cod_ligacao", 7}, {"InscricaoCad", "0101"}, {"Categoria", "R"}, {"Area_construida", "70"}});
    // The characteristics are in a table of their own and belong to the inscription with the same
    // connection and InscricaoCad, here 0101.
    insereComBrancos(contas(), "DadosAdicionaisUsuario06b",
                     {{"cod_ligacao", 7}, {"InscricaoCad", "0101"}, {"Ocupacao", "1"}, {"Lixo", "S"}});
    // The same data is read under both waste tables. The row keeps its 11 columns either way;
    // under table 0 the characteristics' columns, such as 4 and 6, are blank instead of being
    // dropped, so the positions after them do not shift.
    for (const int tabela : {0, 7}) {
        SCOPED_TRACE(tabela);
        const QVector<QStringList> insc = LeInscricoesUsuario(contas(), 7, tabela);
        ASSERT_EQ(insc.size(), 1);
        EXPECT_EQ(insc[0].mid(0, 4), (QStringList{"1", "0101", "R", "70"}));
        EXPECT_EQ(insc[0].size(), 11);
        EXPECT_EQ(insc[0][4].trimmed(), tabela == 7 ? "1" : "");
        EXPECT_EQ(insc[0][6].trimmed(), tabela == 7 ? "S" : "");
    }
    // Connection 8 is not registered, and the answer is then no value at all, not a negative text.
    // The free address is also empty for connection 7, which is registered but is given no such
    // address here.
    EXPECT_EQ(LeCobraResiduo(contas(), 7), std::optional<QString>("SIM"));
    EXPECT_FALSE(LeCobraResiduo(contas(), 8));
    EXPECT_FALSE(LeEnderecoLivreUsuario(contas(), 7));
    EXPECT_TRUE(LeUsuario(contas(), 7));
    EXPECT_FALSE(LeUsuario(contas(), 8));
}

// One term for the connection, or one per open bill that was billed.
TEST_F(CargaAltCadInteg, CutOffTermsPerConnectionOrPerOpenBill)
{
    // With no term stored, the previous value is a fixed text for the single term but an empty
    // string per bill, since there is no bill to list yet.
    EXPECT_EQ(LePrazosCorte(contas(), 7, false).anterior, "SEM PRAZO");
    EXPECT_EQ(LePrazosCorte(contas(), 7, true).anterior, "");
    insereComBrancos(contas(), "DadosAdicionaisUsuario03",
                     {{"cod_ligacao", 7}, {"CodConvenio", 0}, {"Data_final", diaCA(20, 3, 2024)}, {"situacao", "A"},
                      {"tipo", 2}, {"data_ref", "202402"}});
    // The stored term carries bill 202402, yet the reading per connection still finds it.
    const PrazosCorteLidos um = LePrazosCorte(contas(), 7, false);
    EXPECT_EQ(um.data, "20/03/2024");
    EXPECT_EQ(um.anterior, "20/03/2024");
    // Both bills are open in ESPELHO_CONTA and billed in faturamento, but only 202402 has a term,
    // so the result has to cover a bill with one and a bill without.
    for (const char *ref : {"202401", "202402"}) {
        insereComBrancos(contas(), "ESPELHO_CONTA", {{"cod_ligacao", 7}, {"data_ref", ref}, {"situacao", "0"}});
        insereComBrancos(contas(), "faturamento", {{"cod_ligacao", 7}, {"data_ref", ref}, {"situacao", "1"}});
    }
    const PrazosCorteLidos porConta = LePrazosCorte(contas(), 7, true);
    // The previous value joins one piece per bill in reference order: "SEM PRAZO" for 202401, then
    // "202402" followed by "20032024", the term's date without slashes. The summary names only the
    // bill that has a term.
    EXPECT_EQ(porConta.anterior, "SEM PRAZO20240220032024");
    EXPECT_EQ(porConta.resumo, "02/2024: 20/03/2024");
}

// The debtor who owns a CPF, typed or as digits: only bills overdue before
// the cut count.
TEST_F(CargaAltCadInteg, ACpfBelongsToADebtorOnlyWithBillsOverdueBeforeTheCut)
{
    // Customer 8's CPF is stored as digits.
    insereComBrancos(contas(), "Usuario", {{"Cod_ligacao", 8}, {"Nome", "ANA"}, {"doc_cic", "98765432100"}});
    // One open bill each, extended to 10/02/2024, the date on which the cut-off cases below turn.
    for (const int cod : {7, 8})
        insereComBrancos(contas(), "ESPELHO_CONTA", {{"cod_ligacao", cod}, {"data_ref", "202401"}, {"situacao", "0"},
                                                     {"dt_prorrog", diaCA(10, 2, 2024)}});
    struct Caso {
        const char *cpf, *digitos;
        QDate corte;
        qint64 devedor; // 0: none
    };
    // Customer 7's CPF is stored with punctuation and customer 8's as digits, so each is reached
    // through a different argument. A cut on 10/02/2024 still counts the bill of that same day,
    // while a cut on the 9th does not. The last CPF differs from customer 7's only in its first
    // three digits, so a partial match would be caught.
    const Caso casos[] = {{"123.456.789-09", "12345678909", QDate(2024, 2, 10), 7},
                          {"987.654.321-00", "98765432100", QDate(2024, 2, 10), 8},
                          {"123.456.789-09", "12345678909", QDate(2024, 2, 9), 0},
                          {"999.456.789-09", "99945678909", QDate(2024, 3, 1), 0}};
    for (const Caso &k : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(k.cpf, k.corte.toString()).toStdString());
        const std::optional<db::Row> d = DevedorDoCpf(contas(), k.cpf, k.digitos, k.corte);
        EXPECT_EQ(d ? d->integer("cod_ligacao") : 0, k.devedor);
    }
}

// The saved request's connection on a route being read: by zone, or by
// zone, sub-zone and sector.
TEST_F(CargaAltCadInteg, ARouteBeingReadIsFoundByZoneOrBySector)
{
    // The lookup receives the request's number and not a connection: this row leads to connection
    // 7, whose register entry gives the zone, sub-zone and sector.
    insere(req(), "Requerimento", {{"num_requerimento", 50}, {"data_ref_requerimento", "202401"}, {"cod_ligacao", 7},
                                   {"tipo_requerimento", 1}, {"situacao", 1}});
    struct Caso {
        const char *nome;
        int subZona, setor;
        const char *situacao;
        bool porZona, porSetor;
    };
    // Situation "3" is a route being read. Sector 9 shares zone A with the customer, so it matches
    // by zone but not by sector, and situation "1" matches neither way.
    const Caso casos[] = {{"its route, being read", 3, 2, "3", true, true},
                          {"another sector of its zone, being read", 3, 9, "3", true, false},
                          {"its route, not being read", 3, 2, "1", false, false}};
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // A route left from an earlier case with situation "3" would make the last case come out
        // true.
        contas().exec("DELETE FROM ROTA_LEITURA");
        insereComBrancos(contas(), "ROTA_LEITURA", {{"quadrante_zona", "A"}, {"sub_quadrante_rota", k.subZona},
                                                    {"setor", k.setor}, {"situacao", k.situacao}});
        // The last argument is the route type: "1" compares the zone alone, "2" also the sub-zone
        // and sector.
        EXPECT_EQ(RotaEmLeitura(req(), contas(), 50, "202401", "1"), k.porZona);
        EXPECT_EQ(RotaEmLeitura(req(), contas(), 50, "202401", "2"), k.porSetor);
    }
}

// The overdue date, the bank mask and the collector's pending data.
TEST_F(CargaAltCadInteg, TheOverdueDateTheBankMaskAndTheCollectorsPendingData)
{
    const QDate hoje(2024, 5, 1);
    // With no payment batch recorded, the cut is the day passed in.
    EXPECT_EQ(DataCorteDebito(contas(), hoje), hoje);
    insereComBrancos(contas(), "capa_lote", {{"dt_pagto", diaCA(20, 4, 2024)}, {"lote", 1}, {"situacao", 1}});
    insereComBrancos(contas(), "capa_lote", {{"dt_pagto", diaCA(25, 4, 2024)}, {"lote", 2}, {"situacao", 0}});
    contas().exec("DELETE FROM Controle");
    insereComBrancos(contas(), "Controle", {{"cod_controle", 1}, {"SubDiasUltLoteAtualiz", 3}});
    // The newest batch with situation 1 is of 20/04 and Controle takes off 3 days, giving 17/04.
    // The batch of 25/04 has situation 0 and is ignored; counting it would give 22/04.
    EXPECT_EQ(DataCorteDebito(contas(), hoje), QDate(2024, 4, 17));

    // A mask of 0 counts as missing, so bank 2 is reported and bank 1, with 10, is not.
    for (const auto &[banco, mascara] : {std::pair{1, 10}, std::pair{2, 0}})
        insereComBrancos(contas(), "banco", {{"cod_banco", banco}, {"cod_agencia", 0}, {"Mascara_ContaCorrente", mascara}});
    EXPECT_FALSE(FaltaMascaraConta(contas(), 1));
    EXPECT_TRUE(FaltaMascaraConta(contas(), 2));
    EXPECT_FALSE(FaltaMascaraConta(contas(), 4)) << "a bank not registered asks nothing";

    EXPECT_FALSE(RecadastroPendenteColetor(contas(), 7));
    // The file's header and its data row are matched by num_arq, ano_arq and ciclo. The
    // re-registration is pending only while the header's situation is "0", as the update further
    // down shows.
    insereComBrancos(contas(), "RECAD_CONTROLE",
                     {{"num_arq", 1}, {"ano_arq", 2024}, {"ciclo", 1}, {"situacao", "0"}, {"data_import", diaCA(1, 3, 2024)}});
    insereComBrancos(contas(), "RECAD_DADOS",
                     {{"num_arq", 1}, {"ano_arq", 2024}, {"tipo_reg", 1}, {"ciclo", 1}, {"cod_ligacao", 7}});
    EXPECT_TRUE(RecadastroPendenteColetor(contas(), 7));
    contas().exec("UPDATE RECAD_CONTROLE SET situacao = '1'");
    EXPECT_FALSE(RecadastroPendenteColetor(contas(), 7));
}

// The list's lines end in their 5-character codes: a customer's codes (or a
// change row's) select the first line each names, in the codes' order.
TEST(ServicosAuxAltCad, EachCodeNamesTheFirstLineEndingInItAndAnUnlistedOneNone)
{
    const QStringList linhas{"LIMPEZA DE CAIXA    00012", "RELIGACAO           00003",
                             "LIMPEZA REPETIDA    00012", "AFERICAO               45"};
    const struct {
        QStringList codigos;
        QVector<int> esperadas;
    } casos[] = {{{"00003", "00012"}, {1, 0}},
                 {{"00099"}, {}},
                 {{"45"}, {3}},
                 {{"00012", "00099", "00003"}, {0, 1}},
                 {{}, {}}};
    for (const auto &c : casos)
        EXPECT_EQ(LinhasServicosAux(linhas, c.codigos), c.esperadas) << c.codigos.join(",").toStdString();
}

namespace {

// Flattens the boxes to "name=text" in their own order, so one list comparison checks which boxes
// are filled, with what, and in which sequence.
QStringList caixasDe(const altcadinteg::TextosCaixas &t)
{
    QStringList out;
    for (const auto &[caixa, texto] : t)
        out << QString(caixa) + "=" + texto;
    return out;
}

} // namespace

// The map reference is read by the route type; a zero number, a blank
// letter or the zero date leaves its box as it is.
TEST(CabecalhoAltCadInteg, TheSavedRowFillsTheBoxesItNames)
{
    const QStringList colunas{"mapa_cadastral", "end_num_servico", "end_compl_servico", "Observacao",
                              "deferimento_data", "data_requerimento", "Num_Protocolo", "observacaoReq",
                              "observacaoConta", "data_agendamentoOS"};
    // Values are matched to colunas by position, so both lists must change together. The street
    // number is fixed at 0, which is why its box is missing from the expected texts.
    auto linha = [&](const QString &mapa, const QVariant &deferido, qint64 protocolo) {
        return db::Row(colunas, {mapa, 0, " FUNDOS ", "OBS", deferido, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                 protocolo, "R", "C", QVariant()});
    };
    // The reference is cut by position. In "C 001122344Y5555", after the zone and a blank, come
    // sub-zone 00, sector 11, block 22, sub-block 3, lot 44, sub-lot Y and unit 5555; the 00
    // leaves its box out. Route type "1" takes only the zone and the last four characters. A blank
    // first letter means no reference at all, whatever digits follow.
    struct Caso {
        const char *mapa, *rota;
        bool marcado;
        QStringList caixas;
    } casos[] = {
        {"  0102030405060708", "1", false, {}},
        {"A 000304X06Y0012", "1", true, {"Txtquadrante_zona=A", "MskSequencia=0012"}},
        {"B 010203 05 0600", "2", true,
         {"Txtquadrante_zona=B", "Msksub_quadrante_rota=01", "Msksetor=02", "Mskquadra=03", "Msklote=05",
          "MskUnidade=0600"}},
        {"C 001122344Y5555", "2", true,
         {"Txtquadrante_zona=C", "Msksetor=11", "Mskquadra=22", "Msklote=44", "MskUnidade=5555", "Txtsub_quadra=3",
          "Txtsub_lote=Y"}},
    };
    for (const Caso &c : casos) {
        const altcadinteg::CabecalhoSalvo s = altcadinteg::LeCabecalhoSalvo(linha(c.mapa, QVariant(), 0), c.rota);
        EXPECT_EQ(s.mapaCadastral, c.marcado) << c.mapa;
        EXPECT_EQ(caixasDe(s.mapa), c.caixas) << c.mapa;
    }
    // 30/12/1899 is the zero date, and the approval box is left out for it. The null scheduling
    // date behaves differently: its box is still listed, with an empty text, and so gets cleared.
    const altcadinteg::CabecalhoSalvo semDatas =
        altcadinteg::LeCabecalhoSalvo(linha("", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0), "1");
    EXPECT_EQ(caixasDe(semDatas.textos),
              (QStringList{"Txtend_compl_servico=FUNDOS", "Txtobservacao=OBS", "MskData_Requerimento=05/03/2024",
                           "TxtObservacaoReq=R", "TxtObsConta=C", "MskDataAgendamentoOS="}));
    const QStringList comDatas = caixasDe(
        altcadinteg::LeCabecalhoSalvo(linha("", QDateTime(QDate(2024, 3, 6), QTime(8, 0)), 42), "1").textos);
    EXPECT_TRUE(comDatas.contains("Mskdeferimento_data=06/03/2024"));
    EXPECT_TRUE(comDatas.contains("MskNum_Protocolo=000042"));
}

TEST(CabecalhoAltCadInteg, TheRequesterNumberIsShownOnlyAboveZero)
{
    const QStringList colunas{"nome_requerente", "end_num_requerente", "end_compl_requerente", "telefone",
                              "telefone_celular_requerente", "doc_Rg", "Doc_CIC", "Doc_CNPJ", "EmailRequerente",
                              "documentos_apresentados"};
    // Only the number's box depends on its value: the ten columns give ten boxes with 120 and nine
    // with 0. Empty texts, such as the complement or the mobile phone, keep theirs.
    for (const qint64 numero : {0, 120}) {
        const db::Row r(colunas, {" ANA ", numero, "", "1133334444", "", "RG", "CPF", "", "a@b.c", "DOCS"});
        const QStringList caixas = caixasDe(altcadinteg::RequerenteSalvo(r));
        EXPECT_EQ(caixas.first(), "TxtNome_requerente=ANA");
        EXPECT_EQ(caixas.contains("MskEnd_num_requerente=120"), numero > 0);
        EXPECT_TRUE(caixas.contains("Txtdocumentos_apresentados=DOCS"));
        EXPECT_EQ(caixas.size(), numero > 0 ? 10 : 9);
    }
}

TEST(CabecalhoAltCadInteg, ASavedRequestsBudgetAndInstalmentsChangeWhileNothingIsSettled)
{
    // Without value both stay free, even with the paid and open flags set. With value, a payment
    // locks the budget, and the instalments stay free only while an open slip remains. Situation 8
    // locks both.
    struct Caso {
        int situacao;
        bool comValor, pagas, abertas, orcamento, parcelas;
    } casos[] = {
        {8, false, false, false, false, false}, {1, false, true, true, true, true}, {1, true, false, false, true, true},
        {2, true, true, true, false, true},     {2, true, true, false, false, false},
    };
    for (const Caso &c : casos) {
        altcadinteg::RequerimentoSalvo s;
        s.comValor = c.comValor;
        s.pagas = c.pagas;
        s.abertas = c.abertas;
        const altcadinteg::EdicaoSalvo e = altcadinteg::EdicaoDoSalvo(c.situacao, s);
        EXPECT_EQ(e.orcamento, c.orcamento) << c.situacao << c.comValor << c.pagas << c.abertas;
        EXPECT_EQ(e.parcelas, c.parcelas) << c.situacao << c.comValor << c.pagas << c.abertas;
    }
}

// What the charge of a saved request still allows, by its situation and
// slips: finished (8) keeps the search and the amount paid out; a payment
// titles the frame and shows the last instalment; a settlement locks the
// values with its notice; approved on locks the items; cancelled (7) warns.
TEST(CobrancaAltCadInteg, TheSavedChargeDecidesWhatStaysFreeBySituationAndSlips)
{
    const db::Dinheiro dez = db::Dinheiro::deInteiro(10), tres = db::Dinheiro::deInteiro(3);
    struct Caso {
        int situacao;
        db::Dinheiro pago;
        bool quitacao, pagas, abertas;
        bool localiza;
        std::optional<db::Dinheiro> valorPago, ultima;
        QString titulo;
        bool orcamento, parcelas, osLivre, trava, cancelado;
    };
    const QString titulo = u8(" (Valor pago até a data: 10,00) ");
    // In the paid column db::Dinheiro() is a zero that is shown, while {} is no amount at all,
    // expected only for situation 8. A settlement locks budget and instalments even without value
    // on the slips. Confirming the service order stays free in situations 1 and 2 only, and the
    // items are locked in 5, 7 and 8 but not in 3.
    const Caso casos[] = {
        {1, {}, false, false, false, true, db::Dinheiro(), {}, "", true, true, true, false, false},
        {2, dez, false, true, true, true, dez, tres, titulo, false, true, true, false, false},
        {3, dez, false, true, false, true, dez, tres, titulo, false, false, false, false, false},
        {2, {}, true, false, false, true, db::Dinheiro(), {}, "", false, false, true, false, false},
        {5, {}, false, false, false, true, db::Dinheiro(), {}, "", true, true, false, true, false},
        {7, dez, false, true, true, true, dez, tres, titulo, false, true, false, true, true},
        {8, dez, false, true, true, false, {}, {}, "", false, false, false, true, false},
    };
    for (const Caso &c : casos) {
        altcadinteg::RequerimentoSalvo s;
        s.valorPago = c.pago;
        // Set in every case, so that an empty expected value proves the instalment is withheld by
        // the rules and not merely absent from the data.
        s.ultimaParcela = tres;
        s.quitacao = c.quitacao;
        s.comValor = c.pagas || c.abertas;
        s.pagas = c.pagas;
        s.abertas = c.abertas;
        const altcadinteg::CobrancaSalva v = altcadinteg::CobrancaDoSalvo(c.situacao, s);
        SCOPED_TRACE(c.situacao);
        EXPECT_EQ(v.localiza, c.localiza);
        EXPECT_EQ(v.valorPago, c.valorPago);
        EXPECT_EQ(v.ultimaParcela, c.ultima);
        EXPECT_EQ(v.tituloPago, c.titulo);
        EXPECT_EQ(v.avisoQuitacao.has_value(), c.quitacao);
        EXPECT_EQ(v.edicao.orcamento, c.orcamento);
        EXPECT_EQ(v.edicao.parcelas, c.parcelas);
        EXPECT_EQ(v.osConfirmadaLivre, c.osLivre);
        EXPECT_EQ(v.travaItens, c.trava);
        EXPECT_EQ(v.avisoCancelado.value_or(""),
                  c.cancelado ? u8("Requerimento cancelado. Não será permitido alterações!") : QString());
    }
    EXPECT_EQ(altcadinteg::CobrancaDoSalvo(2, [] {
                  altcadinteg::RequerimentoSalvo s;
                  s.quitacao = true;
                  return s;
              }()).avisoQuitacao.value_or(""),
              u8("Atenção...!\rEste requerimento está em processo de quitação de débitos.\rPara realizar alterações "
                 "nos valores é necessário cancelar a guia de quitação de débitos."));
}

TEST(CabecalhoAltCadInteg, TheCutOffSummaryListsTheBillsWithATermAfterWhatTheBoxShows)
{
    // Each entry is a bill's reference and its term; 202402 has an empty term and must be skipped
    // without leaving a stray separator.
    const QVector<QStringList> prazos{{"202401", "10/02/2024"}, {"202402", ""}, {"202403", "10/04/2024"}};
    EXPECT_EQ(altcad::ResumoPrazosCorte(" ", prazos).value_or("-"), "01/2024: 10/02/2024, 03/2024: 10/04/2024");
    // The text already in the box is trimmed before the new terms are joined to it, and a blank
    // box adds no leading comma. When no bill has a term the result is empty, not a copy of the
    // box's text.
    EXPECT_EQ(altcad::ResumoPrazosCorte("12/2023: 10/01/2024 ", prazos).value_or("-"),
              "12/2023: 10/01/2024, 01/2024: 10/02/2024, 03/2024: 10/04/2024");
    EXPECT_FALSE(altcad::ResumoPrazosCorte("x", {{"202402", ""}}).has_value());
}

// Only a registration change is reopened here: the other families are
// refused, the two known ones with their own text, any other in silence.
TEST(FamiliaAltCadInteg, ARequestOfAnotherFamilyIsRefused)
{
    const std::optional<QString> nenhuma = altcadinteg::RecusaDaFamilia(0);
    EXPECT_FALSE(nenhuma.has_value());
    EXPECT_EQ(altcadinteg::RecusaDaFamilia(1).value_or("?"),
              u8("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente a Pedido de "
                 "Ligação."));
    EXPECT_EQ(altcadinteg::RecusaDaFamilia(2).value_or("?"),
              u8("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente à Requerimentos "
                 "Diversos"));
    // The "?" fallback separates the two outcomes: family 5 returns a refusal whose text is empty,
    // whereas family 0 returns no refusal.
    EXPECT_EQ(altcadinteg::RecusaDaFamilia(5).value_or("?"), "");
    EXPECT_EQ(altcadinteg::TextoTipoNaoEncontrado(7),
              u8("Tipo de requerimento 007 não encontrado. Verifique...! Processo interrompido."));
}
