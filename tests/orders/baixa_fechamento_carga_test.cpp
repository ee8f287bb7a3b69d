// A loaded order as the closing's value, built without the window: a table
// of order shapes, and the same shapes loaded by the window, whose gathered
// value right after the load must be the builder's.

#include "baixa_teste.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "orders/closing/baixa_fechamento_carga.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

using namespace rq;
using namespace rqtest;

namespace {

// Checks that an order's closing value built straight from the tables matches what the window
// gathers after loading the same order. Each shape in kFormas fills the tables through its
// prepara; constroi then runs the builder over them, and mantido supplies what the builder needs
// to know of the window's state before the load. One test checks the built value against the
// shape's expected fields, another a kept team and a refused order, and the last runs window and
// builder side by side through diferencas. The using lines make contas and req reachable from the
// free helpers and shape lambdas, which are not members.
class FechamentoCarga : public BaixaTeste {
public:
    using BaixaTeste::contas;
    using BaixaTeste::req;
    // Runs the builder's whole path without a window. The caller's e is filled along the way, so a
    // test can compare its totals and map fields afterwards. Passing a dv other than 3 turns the
    // same rows into a refused order.
    baixa::FechamentoCarregado constroi(EstadoBaixa &e, const baixa::MantidoNaJanela &m, int dv = 3)
    {
        baixa::Abertura a;
        // The opening parameters go into e before CarregaOS, which works from that same state.
        baixa::LeParametrosAbertura(e, a);
        // Six digits of order, four of year, one check digit: order 12 of 2024 with dv 3 gives
        // 00001220243, the number the window test types.
        e.vNumOS = "000012" + QString::number(kAno) + QString::number(dv);
        const baixa::CargaOS k = baixa::CarregaOS(req(), contas(), e);
        return baixa::FechamentoDaCarga(req(), contas(), k, e, m);
    }
    // What the window holds before a load, as the builder takes it.
    baixa::MantidoNaJanela mantido() const
    {
        // Must be taken before the order is loaded: the value is meant to show the boxes as they
        // stood, and a load changes them.
        baixa::MantidoNaJanela m;
        m.textoOS = janela->MskNum_OS->text();
        m.porEquipe = janela->OptPorEquipe->isChecked();
        for (int i = 0; i < janela->LstEquipeExec->count(); ++i) {
            const qint64 c = FrmOS_Baixa::codigoItem(janela->LstEquipeExec->item(i));
            m.equipesDaLista << c;
            // A selected team counts as kept only while the keep box is ticked, so equipeMantida
            // is a subset of equipesDaLista and is empty when the box is off.
            if (janela->ChkManterEquipeSel->isChecked() && janela->LstEquipeExec->item(i)->isSelected())
                m.equipeMantida << c;
        }
        for (int i = 0; i < janela->CmbVeiculo->count(); ++i)
            m.veiculos << FrmOS_Baixa::codigoItem(janela->CmbVeiculo, i);
        for (int i = 0; i < janela->Cmbimpedimentos->count(); ++i)
            m.impedimentos << FrmOS_Baixa::codigoItem(janela->Cmbimpedimentos, i, 4);
        // Charge types are carried by their text, unlike the teams, vehicles and impediments,
        // which go by code.
        for (int i = 0; i < janela->Cmb_AltTipo_Cobranca->count(); ++i)
            m.tiposCobranca << janela->Cmb_AltTipo_Cobranca->itemText(i);
        return m;
    }
};

// One row of the table, filled by position: a field added in the middle shifts the values of every
// row. The last three have defaults, so rows without a map can stop at economiaDom.
struct Forma {
    const char *nome;
    std::function<void(FechamentoCarga &)> prepara;
    // What the value holds, as the clerk finds the boxes.
    QVector<qint64> equipe;
    bool porEquipe;
    // Messages the load gives: checked against the builder's avisos in one test and against the
    // number of boxes the window raised in the other.
    int avisos;
    // Text as the boxes show it, padding included: a stored reading of 42 is expected as 000042,
    // and a previous reading of 7 as 000000007.
    QString hidrometro, leitura, leituraAnterior;
    std::optional<qint64> veiculo;
    // An inactive vehicle is reported here and leaves veiculo empty; the closed order's vehicle 9
    // is the case.
    std::optional<qint64> veiculoInativo;
    // Compared as a list, so the order counts: the closed order stores classifications 2 and 3 and
    // expects 3, 2.
    QVector<qint64> classificacoes;
    QVector<qint64> servicos;
    bool executada;
    // Used only by the window test, and there only for whether there is one. The builder-only test
    // hands over no impediment list and so expects none for each shape.
    std::optional<qint64> impedimento;
    QString ligacaoMestre, economiaDom;
    // The map position: its boxes shown, the zone they hold.
    bool comMapa = false;
    // Compared after trimming, so a blank zone matches whether it holds spaces or nothing.
    QString zona = {};
    // Tells apart shapes whose zone is blank alike: with proposals on and no neighbour it is true,
    // with proposals off it is false.
    bool proposto = false; // the settings propose the position: saved as though typed
};

void equipe(FechamentoCarga &t, int cod, const char *descricao, const char *situacao)
{
    // Both member codes are 0, the same values executou writes, so the two rows agree on all three
    // codes.
    insere(t.req(), "equipe", {{"cod_equipe", cod}, {"cod_membro", 0}, {"cod_membro_exec", 0},
                                 {"descricao", descricao}, {"situacao", situacao}});
}

void executou(FechamentoCarga &t, int cod)
{
    // Ties the team to order 12 of kAno, the order constroi loads.
    insere(t.req(), "os_equipe", {{"num_os", 12}, {"ano_os", BaixaTeste::kAno}, {"cod_equipe", cod},
                                    {"cod_membro", 0}, {"cod_membro_exec", 0}});
}

// A connection request on a street the accounts know: the map boxes show,
// with the stored position or, when it is blank and the settings say so,
// the neighbours' proposal.
void pedidoComMapa(FechamentoCarga &t, const QVariant &mapa, const char *sugere, bool vizinho)
{
    // The order has no connection yet and stands at street 7, number 20. A null mapa is the blank
    // position.
    t.basico({{"Informa_Contas_e_Consumo", "T"}},
             {{"possui_ligacao", "N"}, {"mapa_cadastral", mapa}, {"end_servico", 7}, {"end_num_servico", "20"}});
    insere(t.req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", BaixaTeste::kRef},
                                       {"num_pedido", 55}, {"ano_pedido", BaixaTeste::kAno}, {"Condominio", 0}});
    // sugere goes into SugestaoMapaCad: S asks for a proposal when the position is blank, N leaves
    // it blank.
    insere(t.contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"},
                                    {"OS_divide_natureza", "N"}, {"SugestaoMapaCad", sugere}, {"Tipo_Rota_Leit", "1"}});
    // The neighbour is at number 10 of the same street 7, in zone B. The stored position used by
    // the shapes starts with A, so the zone in the result shows which source was used, and a
    // stored position must win even with this neighbour present.
    if (vizinho)
        t.ligacao(60, {{"end_imo", 7}, {"num_imo", "10"}, {"Quadrante_zona", "B"}, {"sub_quadrante_rota", 4},
                       {"setor", 0}, {"quadra", 0}, {"sub_quadra", "0"}, {"lote", 0}, {"sub_lote", "0"},
                       {"sequencia", 30}});
}

// Teams 1 and 2 active, both kept by the clerk's last order where the shape keeps them.
void equipesAtivas(FechamentoCarga &t)
{
    equipe(t, 1, "EQUIPE UM", "A");
    equipe(t, 2, "EQUIPE DOIS", "A");
}

// The kept-team test takes row 0 by index, so the open order with team 2 scheduled has to stay
// first.
const Forma kFormas[] = {
    {"an open order: its scheduled team and the connection's meter",
     [](FechamentoCarga &t) {
         t.basico({}, {{"Cod_ligacao", 55}});
         // The spaces around the meter number are deliberate: the value is expected trimmed, as
         // A123.
         t.ligacao(55, {{"Hidrometro", " A123 "}, {"Diametro_Hidr", "3/4"}});
         equipesAtivas(t);
         // Team 2 is scheduled and is expected as the chosen team, though team 1 is active too.
         insere(t.req(), "OS_AGENDAMENTO",
                  {{"num_os", 12}, {"ano_os", BaixaTeste::kAno}, {"cod_equipe", 2}, {"situacao", "A"}});
     },
     {2}, true, 0, "A123", "", "", {}, {}, {}, {}, true, {}, "", ""},
    {"a closed order: an inactive team and vehicle, a cancelled classification, a budget line",
     [](FechamentoCarga &t) {
         t.basico({}, {},
                  {{"situacao", "4"}, {"PorEquipeMembro", "E"}, {"Cod_veiculo", 9}, {"num_hidrometro", "B555"},
                   {"leitura_hidrometro", 42}, {"leitura_hidrometro_antigo", 7}});
         equipesAtivas(t);
         // Team 4 is inactive and absent from the list of teams 1 and 2 the builder test hands
         // over, yet it executed the order and is expected as the chosen one.
         equipe(t, 4, "EQUIPE VELHA", "I");
         executou(t, 4);
         // Inactive on purpose: vehicle 9 must come back through veiculoInativo and not as the
         // chosen vehicle.
         insere(t.req(), "veiculo", {{"cod_veiculo", 9}, {"Placa", "ABC1234"}, {"situacao", "I"}});
         // Classification 3 is cancelled and 1 is never attached to the order. The result must
         // keep the cancelled one, because the order carries it, and leave 1 out.
         for (int k : {1, 2, 3})
             insere(t.req(), "OS_CadClassif",
                      {{"cod_classif", k}, {"cod_requerimento", 1}, {"Situacao", k == 3 ? "C" : "A"},
                       {"descricao", QString("CLASSIF %1").arg(k)}});
         for (int k : {2, 3})
             insere(t.req(), "OS_Classif", {{"num_os", 12}, {"ano_os", BaixaTeste::kAno}, {"cod_classif", k}});
         insere(t.req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"},
                                       {"vl_fixo", "5"}, {"converte_hora", "N"}, {"perc_agua", "0"},
                                       {"perc_esgo", "0"}});
         // The budget line names both order 12 and service 10, and is what puts code 10 in the
         // expected services.
         insere(t.req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", BaixaTeste::kRef},
                                         {"cod_servico_e_outros", 10}, {"origem", 0}, {"num_os", 12},
                                         {"ano_os", BaixaTeste::kAno}, {"qtde", 2}, {"valor", "10.5"},
                                         {"valor_parcelado", 3}});
         insere(t.req(), "impedimento", {{"CodImpedimento", 40}, {"Descricao", "PORTAO FECHADO"}, {"Tipo", 0}});
         insere(t.req(), "OS_IMPEDIMENTO", {{"num_os", 12}, {"ano_os", BaixaTeste::kAno}, {"cod_impedimento", 40}});
     },
     {4}, true, 0, "B555", "000042", "000000007", {}, 9, {3, 2}, {10}, false, 40, "", ""},
    {"closed before the teams were kept: told, by member, nobody chosen",
     [](FechamentoCarga &t) {
         // With PorEquipeMembro blank the order is expected by member with no team chosen and one
         // message, even though team 1 has an execution row.
         t.basico({}, {}, {{"situacao", "3"}, {"Executado_Por", "FULANO"}, {"PorEquipeMembro", ""}});
         equipesAtivas(t);
         executou(t, 1);
     },
     {}, false, 1, "", "000000", "", {}, {}, {}, {}, true, {}, "", ""},
    {"a connection request's order: its master connection and economies",
     [](FechamentoCarga &t) {
         t.basico();
         // The first three digits of Economias, 002, are the expected domestic count.
         insere(t.req(), "Pedido_Ligacao",
                  {{"num_requerimento", 100}, {"data_ref_requerimento", BaixaTeste::kRef}, {"num_pedido", 55},
                   {"ano_pedido", BaixaTeste::kAno}, {"Condominio", 3}, {"Reservatorio", 7},
                   {"Economias", "002001000000003"}});
         // Code 9 with check digit 4 is expected in the master box as 00009-4.
         t.ligacao(9, {{"dv_ligacao", "4"}});
         // Request number 55 and its year match the Pedido_Ligacao row above, which is how
         // connection 9 belongs to this request.
         insere(t.contas(), "DadosAdicionaisUsuario09",
                  {{"Cod_ligacao", 9}, {"Num_pedido", 55}, {"Ano_pedido", BaixaTeste::kAno}, {"Cod_ligacaoDep", 0},
                   {"Tipo", 3}});
     },
     {}, true, 0, "", "000000", "", {}, {}, {}, {}, true, {}, "00009-4", "002"},
    {"a new connection's stored map position",
     [](FechamentoCarga &t) { pedidoComMapa(t, QString("A 03000000000012"), "S", true); },
     {}, true, 0, "", "000000", "", {}, {}, {}, {}, true, {}, "", "", true, "A"},
    {"a blank map position proposed from the neighbour",
     [](FechamentoCarga &t) { pedidoComMapa(t, QVariant(), "S", true); },
     {}, true, 0, "", "000000", "", {}, {}, {}, {}, true, {}, "", "", true, "B", true},
    {"a blank map position on a street without connections: told, left blank",
     [](FechamentoCarga &t) { pedidoComMapa(t, QVariant(), "S", false); },
     {}, true, 1, "", "000000", "", {}, {}, {}, {}, true, {}, "", "", true, "", true},
    {"a blank map position the settings do not propose",
     [](FechamentoCarga &t) { pedidoComMapa(t, QVariant(), "N", true); },
     {}, true, 0, "", "000000", "", {}, {}, {}, {}, true, {}, "", "", true, ""},
};

// Keeps the order of the lines, so comparing the codes also checks their sequence.
QVector<qint64> codigosServicos(const baixa::Fechamento &f)
{
    QVector<qint64> c;
    for (const baixa::LinhaServico &l : f.servicos)
        c << l.codigo;
    return c;
}

// Shows the typed and the displayed text side by side, since two values can differ in one and
// agree in the other.
std::string mostra(const baixa::Digitado &d) { return (d.digitado + "|" + d.texto).toStdString(); }

// Every field of the value the gather reads off the boxes; names the ones that differ.
QStringList diferencas(const baixa::Fechamento &a, const baixa::Fechamento &b)
{
    // An empty list means the two values agree. A field added to the closing needs a line here
    // too, or a difference in it passes unnoticed.
    QStringList d;
    // Typed boxes must match in both halves, and a difference prints both sides; eq below gives
    // just the field's name.
    auto dg = [&](const char *nome, const baixa::Digitado &x, const baixa::Digitado &y) {
        if (x.digitado != y.digitado || x.texto != y.texto)
            d << QString("%1: %2 / %3").arg(nome, QString::fromStdString(mostra(x)), QString::fromStdString(mostra(y)));
    };
    auto eq = [&](const char *nome, bool igual) {
        if (!igual)
            d << nome;
    };
    eq("numOS", a.numOS == b.numOS);
    eq("textoOS", a.textoOS == b.textoOS);
    eq("executada", a.executada == b.executada);
    dg("observacao", a.observacao, b.observacao);
    eq("impedimento", a.impedimento == b.impedimento);
    eq("porEquipe", a.porEquipe == b.porEquipe);
    eq("equipe", a.equipe == b.equipe);
    dg("dataExecutado", a.dataExecutado, b.dataExecutado);
    dg("dataTermino", a.dataTermino, b.dataTermino);
    dg("horaInicio", a.horaInicio, b.horaInicio);
    dg("horaTermino", a.horaTermino, b.horaTermino);
    eq("veiculo", a.veiculo == b.veiculo);
    dg("veiculoKm", a.veiculoKm, b.veiculoKm);
    dg("lacreHD", a.lacreHD, b.lacreHD);
    dg("duracao", a.duracao, b.duracao);
    eq("hidrometro", a.hidrometro == b.hidrometro);
    eq("diametroHidr", a.diametroHidr == b.diametroHidr);
    dg("leitura", a.leitura, b.leitura);
    dg("leituraAnterior", a.leituraAnterior, b.leituraAnterior);
    eq("comMestre", a.comMestre == b.comMestre);
    dg("ligacaoMestre", a.ligacaoMestre, b.ligacaoMestre);
    eq("comMapa", a.comMapa == b.comMapa);
    eq("zona", a.zona == b.zona);
    eq("subQuadra", a.subQuadra == b.subQuadra);
    eq("subLote", a.subLote == b.subLote);
    dg("subRota", a.subRota, b.subRota);
    dg("setor", a.setor, b.setor);
    dg("quadra", a.quadra, b.quadra);
    dg("lote", a.lote, b.lote);
    dg("sequencia", a.sequencia, b.sequencia);
    eq("mapa", a.mapa == b.mapa);
    // Runs the same ten comparisons over the current and the altered economies. The names are
    // shared, so a reported dom can come from either block.
    for (const auto &[x, y] : {std::pair{&a.economias, &b.economias}, {&a.economiasAlt, &b.economiasAlt}}) {
        dg("dom", x->dom, y->dom);
        dg("tipoDom", x->tipoDom, y->tipoDom);
        dg("com", x->com, y->com);
        dg("tipoCom", x->tipoCom, y->tipoCom);
        dg("ind", x->ind, y->ind);
        dg("tipoInd", x->tipoInd, y->tipoInd);
        dg("pub", x->pub, y->pub);
        dg("tipoPub", x->tipoPub, y->tipoPub);
        dg("out", x->out, y->out);
        dg("tipoOut", x->tipoOut, y->tipoOut);
    }
    eq("classificacoes", a.classificacoes == b.classificacoes);
    eq("servicos", a.servicos.size() == b.servicos.size());
    // The size difference is already noted above; stopping at the shorter list keeps the index
    // valid in both and still compares the lines they share.
    for (int i = 0; i < std::min(a.servicos.size(), b.servicos.size()); ++i) {
        const baixa::LinhaServico &x = a.servicos[i], &y = b.servicos[i];
        eq("servico", x.tipo == y.tipo && x.nome == y.nome && x.qtde == y.qtde && x.hora == y.hora &&
                          x.valor == y.valor && x.parcelado == y.parcelado && x.codigo == y.codigo);
    }
    eq("altEconomias", a.altEconomias == b.altEconomias);
    eq("altServico", a.altServico == b.altServico);
    eq("altCobranca", a.altCobranca == b.altCobranca);
    eq("servicoEscolhido", a.servicoEscolhido == b.servicoEscolhido);
    eq("cobrancaEscolhida", a.cobrancaEscolhida == b.cobrancaEscolhida);
    eq("seguintesAtivos", a.seguintesAtivos == b.seguintesAtivos);
    eq("seguintes", a.seguintes.size() == b.seguintes.size());
    for (int i = 0; i < std::min(a.seguintes.size(), b.seguintes.size()); ++i) {
        const baixa::Seguinte &x = a.seguintes[i], &y = b.seguintes[i];
        eq("seguinte", x.tipo == y.tipo && x.linha == y.linha && x.descricao == y.descricao &&
                           x.solicitante == y.solicitante && x.observacao == y.observacao);
    }
    eq("seguinteMarcado", a.seguinteMarcado == b.seguinteMarcado);
    return d;
}

} // namespace

// Each shape's value as the boxes would hold it, read by the builder alone.
TEST_F(FechamentoCarga, EachOrderShapeGivesTheValueItsBoxesWouldHold)
{
    for (const Forma &c : kFormas) {
        SCOPED_TRACE(c.nome);
        // Shapes reuse order 12, request 100 and the same team codes, so each one starts over
        // before it fills the tables.
        recomeca();
        c.prepara(*this);
        baixa::MantidoNaJanela m;
        m.textoOS = "000012/2024-3";
        // Only the teams are listed; vehicles, impediments and charge types stay empty, as in a
        // window with nothing in those boxes.
        m.equipesDaLista = {1, 2};
        EstadoBaixa e;
        const baixa::FechamentoCarregado r = constroi(e, m);
        const baixa::Fechamento &f = r.f;
        EXPECT_EQ(f.numOS, "00001220243");
        EXPECT_EQ(f.textoOS, m.textoOS);
        EXPECT_EQ(f.equipe, c.equipe);
        EXPECT_EQ(f.porEquipe, c.porEquipe);
        EXPECT_EQ(r.avisos.size(), c.avisos);
        EXPECT_EQ(f.hidrometro, c.hidrometro);
        EXPECT_EQ(f.leitura.texto, c.leitura);
        EXPECT_EQ(f.leituraAnterior.texto, c.leituraAnterior);
        EXPECT_EQ(f.veiculo, c.veiculo);
        // Reduced to an optional code so that having no inactive vehicle compares as a value as
        // well.
        EXPECT_EQ(r.veiculoInativo ? std::optional<qint64>(r.veiculoInativo->codigo) : std::nullopt, c.veiculoInativo);
        EXPECT_EQ(f.classificacoes, c.classificacoes);
        EXPECT_EQ(codigosServicos(f), c.servicos);
        EXPECT_EQ(f.executada, c.executada);
        EXPECT_EQ(f.impedimento, std::nullopt); // the list given holds no impediment
        EXPECT_EQ(f.ligacaoMestre.texto, c.ligacaoMestre);
        // The master box is expected to show exactly when the shape names a master connection.
        EXPECT_EQ(f.comMestre, !c.ligacaoMestre.isEmpty());
        EXPECT_EQ(f.economias.dom.texto, c.economiaDom);
        EXPECT_TRUE(f.seguintesAtivos);
        EXPECT_EQ(f.comMapa, c.comMapa);
        EXPECT_EQ(f.zona.trimmed(), c.zona);
        // The position as loaded: stored, with what its boxes gave (none when proposed).
        EXPECT_EQ(r.mapaCarregado.has_value(), c.comMapa);
        // The outer optional says the map boxes show, the inner one that a stored position filled
        // them. The guard keeps shapes without a map from reading an empty optional.
        if (r.mapaCarregado)
            EXPECT_EQ(r.mapaCarregado->second.has_value(), !c.proposto);
    }
}

// The clerk's kept team stays chosen on an open order; a refused order
// gives only what the window keeps.
TEST_F(FechamentoCarga, AKeptTeamStaysChosenAndARefusedOrderKeepsOnlyIt)
{
    kFormas[0].prepara(*this);
    baixa::MantidoNaJanela m;
    m.equipesDaLista = {1, 2};
    m.equipeMantida = {1};
    EstadoBaixa e;
    // Team 1 comes from the clerk's kept choice and team 2 from the schedule; neither replaces the
    // other.
    EXPECT_EQ(constroi(e, m).f.equipe, (QVector<qint64>{1, 2}));
    // A fresh state, so nothing loaded for the accepted order can show up in the refused one.
    EstadoBaixa recusado;
    // Same rows, but check digit 4 instead of 3. The scheduled team 2 must then be missing,
    // leaving the kept team 1 with no meter and no execution date.
    const baixa::FechamentoCarregado r = constroi(recusado, m, 4);
    EXPECT_EQ(r.f.equipe, QVector<qint64>{1});
    EXPECT_TRUE(r.f.hidrometro.isEmpty());
    EXPECT_TRUE(r.f.dataExecutado.vazio());
}

// The window's load and the builder cannot drift: for each shape the value
// the window gathers right after its load is the builder's.
TEST_F(FechamentoCarga, TheWindowsGatheredValueAfterItsLoadIsTheBuilders)
{
    for (const Forma &c : kFormas) {
        SCOPED_TRACE(c.nome);
        recomeca();
        c.prepara(*this);
        // Set up before the window opens and anew for each shape, so the count below covers this
        // shape's messages alone, from opening to load.
        caixa::Roteiro roteiro;
        abre();
        // Taken between opening and loading, the moment whose box contents the builder is told
        // about.
        const baixa::MantidoNaJanela antes = mantido();
        buscaOS("00001220243");
        baixa::MantidoNaJanela m = antes;
        // The order's text is the exception: its box gets the number during the search, so it is
        // read afterwards.
        m.textoOS = janela->MskNum_OS->text();
        EXPECT_EQ(roteiro.quantas(), c.avisos) << roteiro.textos().join("\n").toStdString();
        // The builder starts from its own state, not the window's, so agreement below comes from
        // loading the same tables twice.
        EstadoBaixa e;
        const baixa::FechamentoCarregado r = constroi(e, m);
        const QStringList d = diferencas(janela->colheFechamento(), r.f);
        EXPECT_TRUE(d.isEmpty()) << d.join("\n").toStdString();
        // The service total and map fields live in the loading state, outside the closing value,
        // so diferencas does not cover them.
        EXPECT_EQ(e.vTotalServicos, janela->vTotalServicos);
        EXPECT_EQ(e.vMapaZona, janela->vMapaZona);
        EXPECT_EQ(e.vMapaSequencia, janela->vMapaSequencia);
        // Here the impediment list comes from the window, so the closed order's impediment can be
        // found. This checks its presence; diferencas has already compared the code with the
        // window's.
        EXPECT_EQ(c.impedimento.has_value(), r.f.impedimento.has_value());
    }
}
