// The routines behind the closing's other tabs, without a window: the
// additional fields' check and save, the technical data's save, a
// follow-up request with its order, and the save writing the other tabs
// only when the closing's value carries them; on both backends.

#include "baixa_commit_teste.h"
#include "common/utf8.h"
#include "harness/textos.h"
#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_seguintes.h"
#include "orders/closing/baixa_tecnicos.h"

using namespace rq;
using namespace rqtest;

namespace {

class AbasRotinas : public CommitBaixa {
public:
    // The order 12/2024-3 loaded as the window's load finds it.
    EstadoBaixa carrega()
    {
        EstadoBaixa e;
        baixa::Abertura a;
        baixa::LeParametrosAbertura(e, a);
        e.vNumOS = "000012" + QString::number(kAno) + "3";
        const baixa::Checagem c = baixa::ChecaOS(e);
        EXPECT_TRUE(c.recusa.vazio()) << c.recusa.texto.toStdString();
        baixa::Aviso aviso;
        baixa::PermissaoBaixa(e, aviso);
        return e;
    }
    void layout()
    {
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        const char *campos[][5] = {{"inscricao_estadual", "Inscrição", "Texto", "", "N"},
                                   {"area_terreno", "Área", "Número", "", "S"},
                                   {"tipo_morador", "Morador", "Caixa Opção", "P; I", "S"},
                                   {"finalidade_imo", "Vistoriado em", "Data/Hora", "", "S"},
                                   {"nao existe", "Fantasma", "Texto", "", "S"}};
        int i = 0;
        for (const auto &c : campos)
            insere(contas(), "DadosAdicionaisUsuarioLayout",
                   {{"Indice", ++i}, {"Campo", c[0]}, {"TituloCampo", u8(c[1])}, {"TipoDados", u8(c[2])},
                    {"OrdemVisualizacao", i}, {"ItensCaixaOpcao", c[3]}, {"AceitaVlrDupl", c[4]}, {"Tamanho", 0}});
    }
    db::Rows adicionais() { return contas().query("SELECT * FROM DADOSADICIONAISUSUARIO ORDER BY num_requerimento"); }
};

} // namespace

// Each kind's cell is left as it is stored, and each problem named in the
// list the clerk is shown; the last kind of problem decides, and only a
// check without problems lets the save write. A field that is no column of
// the values table is left out.
TEST_F(AbasRotinas, TheAdditionalFieldsCheckLeavesEachCellAsStoredAndNamesItsProblems)
{
    basico();
    cadastros();
    layout();
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 0}, {"num_requerimento", 99}, {"data_ref_requerimento", kRef}, {"inscricao_estadual", "abc"}});
    struct Caso {
        const char *titulo, *digitado, *guardado;
        int resultado;
        const char *problema;
    };
    const Caso casos[] = {
        {"Inscrição", "", " ", 0, ""},
        {"Inscrição", " ABC ", " ABC ", 2, "- Valor inserido no campo Inscrição já existe no cadastro de usuários!\r\n"},
        {"Área", "", "0", 0, ""},
        {"Área", "1 234", "1234", 0, ""},
        {"Área", "12x", "12x", 1, "- Valor inserido não é um número válido. Verifique em: Área\r\n"},
        {"Morador", " ", " ", 1, "- Selecione uma opção. Verifique em: Morador\r\n"},
        {"Vistoriado em", "06/03/2024 08:00", "06/03/2024 08:00", 0, ""},
        {"Vistoriado em", "31/02/2024", "31/02/2024", 1, "- Data/Hora incorreta. Verifique em: Vistoriado em\r\n"},
    };
    const baixa::DonoAdicionais dono{100, kRef, 0};
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::string(k.titulo) + " [" + k.digitado + "]");
        baixa::DadosAdicionais d;
        d.linhas = {{u8(k.titulo), u8(k.digitado)}, {"Fantasma", "X"}};
        QString problemas;
        EXPECT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), k.resultado);
        EXPECT_EQ(problemas, u8(k.problema));
        EXPECT_EQ(d.linhas[0].valor, u8(k.guardado));
        ASSERT_EQ(d.campos.size(), 1);
        EXPECT_EQ(d.grava, k.resultado == 0);
    }
}

// The checked values go to the request's row, else the connection's, else
// a new row; a unique value another closing stored since the check refuses
// with its text and writes nothing.
TEST_F(AbasRotinas, TheAdditionalFieldsAreWrittenToTheRowTheyBelongTo)
{
    basico();
    cadastros();
    layout();
    struct Caso {
        const char *existente; // "", "pedido", "ligacao"
        qint64 ligacao;
        int linhas;
    };
    for (const Caso &k : {Caso{"", 7, 1}, Caso{"pedido", 7, 1}, Caso{"ligacao", 7, 1}, Caso{"ligacao", 0, 2}}) {
        SCOPED_TRACE(std::string(k.existente) + " " + std::to_string(k.ligacao));
        contas().exec("DELETE FROM DADOSADICIONAISUSUARIO");
        if (QString(k.existente) == "pedido")
            insere(contas(), "DADOSADICIONAISUSUARIO",
                   {{"cod_ligacao", 0}, {"num_requerimento", 100}, {"data_ref_requerimento", kRef}});
        else if (QString(k.existente) == "ligacao")
            insere(contas(), "DADOSADICIONAISUSUARIO",
                   {{"cod_ligacao", 7}, {"num_requerimento", 50}, {"data_ref_requerimento", kRef}});
        const baixa::DonoAdicionais dono{100, kRef, k.ligacao};
        baixa::DadosAdicionais d;
        d.linhas = {{u8("Inscrição"), "X-1"}, {u8("Área"), "12,5"}, {"Morador", "I"}};
        QString problemas;
        ASSERT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), 0) << problemas.toStdString();
        {
            db::Transaction t(req());
            EXPECT_FALSE(baixa::GravaAdicionais(req(), dono, d));
            t.commit();
        }
        const db::Rows l = adicionais();
        ASSERT_EQ(l.size(), k.linhas);
        const db::Row &escrita = k.linhas == 2 ? l[1] : l[0];
        EXPECT_EQ(escrita.text("inscricao_estadual"), "X-1");
        EXPECT_EQ(escrita.text("tipo_morador"), "I");
        EXPECT_EQ(db::Dinheiro::deVariant(escrita.value("area_terreno")).texto(1), "12.5");
    }
    // Checked while free, stored by another request before the save.
    const baixa::DonoAdicionais dono{101, kRef, 0};
    baixa::DadosAdicionais d;
    d.linhas = {{u8("Inscrição"), "Y-2"}};
    QString problemas;
    ASSERT_EQ(baixa::ValidaAdicionais(contas(), dono, d, problemas), 0);
    contas().exec("UPDATE DADOSADICIONAISUSUARIO SET inscricao_estadual = 'y-2'");
    const int antes = int(adicionais().size());
    db::Transaction t(req());
    EXPECT_EQ(baixa::GravaAdicionais(req(), dono, d),
              std::optional<QString>(u8("Valor inserido no campo Inscrição já existe no cadastro de usuários!")));
    EXPECT_EQ(int(adicionais().size()), antes);
}

// The technical data by order or connection: an empty tab adds no row, a
// filled one adds it; a row that exists takes the values, and one another
// workstation added after a load that found none takes only what the clerk
// changed from what the tab showed.
TEST_F(AbasRotinas, TechnicalDataAreWrittenFromAValue)
{
    basico();
    cadastros();
    const QVector<db::Alteracao> tela{{"macro", 0}, {"lado_rede_agua", "0"}};
    struct Caso {
        bool existe, vazio, carga;
        QVector<db::Alteracao> valores;
        int linhas;
        qint64 macro;
        const char *lado;
    };
    const Caso casos[] = {
        {false, true, false, {{"macro", 0}, {"lado_rede_agua", "0"}}, 0, 0, ""},
        {false, false, false, {{"macro", 5}, {"lado_rede_agua", "P"}}, 1, 5, "P"},
        {true, false, false, {{"macro", 5}, {"lado_rede_agua", "0"}}, 1, 5, "0"},
        {true, false, true, {{"macro", 5}, {"lado_rede_agua", "0"}}, 1, 5, "I"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::to_string(k.existe) + std::to_string(k.vazio) + std::to_string(k.carga));
        contas().exec("DELETE FROM DadosAdicionaisUsuario02");
        if (k.existe)
            insere(contas(), "DadosAdicionaisUsuario02",
                   {{"cod_ligacao", 0}, {"num_pedido", 3}, {"ano_pedido", kAno}, {"macro", 9}, {"lado_rede_agua", "I"}});
        baixa::DadosTecnicos t;
        t.valores = k.valores;
        t.vazio = k.vazio;
        if (k.carga)
            t.carga = baixa::LembraLinha("DadosAdicionaisUsuario02", " WHERE num_pedido = ? AND ano_pedido = ?",
                                         {qint64(3), qint64(kAno)}, db::Row(), tela, {}, contas().ownDb());
        {
            db::Transaction tr(req());
            baixa::GravaDadosTecnicos(req(), t, 3, kAno, 0);
            tr.commit();
        }
        const db::Rows l = contas().query("SELECT * FROM DadosAdicionaisUsuario02");
        ASSERT_EQ(l.size(), k.linhas);
        if (l.isEmpty())
            continue;
        EXPECT_EQ(l[0].integer("macro"), k.macro);
        EXPECT_EQ(l[0].text("lado_rede_agua").trimmed(), k.lado);
        EXPECT_EQ(l[0].integer("num_pedido"), 3);
    }
}

// A follow-up from the closed order's request: the request, and its order,
// in the caller's transaction; without a closed month it is refused with
// its text, for the caller to roll back.
TEST_F(AbasRotinas, AFollowUpIsCreatedWithItsOrderOrRefusedWithItsText)
{
    basico();
    cadastros();
    tipo(5, {{"Descricao", "RELIGACAO"}, {"tipo", 2}, {"emite_os", "S"}, {"emite_protocolo", "N"}});
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 500 WHERE indice = 1");
    req().exec("UPDATE UltNum_OrdemServico SET Num_os = 20 WHERE indice = 1");
    EstadoBaixa e = carrega();
    const baixa::Seguinte s{5, "RELIGACAO#MEMBRO 1$TROCAR@005", "RELIGACAO", "MEMBRO 1", "TROCAR"};
    for (const char *mes : {"", "202404"}) {
        SCOPED_TRACE(mes);
        e.vData_RefProc = mes;
        db::Transaction t(req());
        const std::optional<QString> r = baixa::CriaSeguinte(req(), e, s, "RELIGACAO", "FrmOS_Baixa");
        if (e.vData_RefProc.isEmpty()) {
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->contains(u8("Data do último fechamento não cadastrado"))) << r->toStdString();
            continue; // rolled back
        }
        EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
        t.commit();
        EXPECT_EQ(e.vNumReqNovo, 501);
        EXPECT_EQ(e.vDataRefNovo, "202404");
    }
    const db::Rows novo = req().query("SELECT * FROM Requerimento WHERE num_requerimento_orig = 100");
    ASSERT_EQ(novo.size(), 1);
    EXPECT_EQ(novo[0].text("nome_requerente"), "MEMBRO 1 (VIA BAIXA OS)");
    EXPECT_EQ(novo[0].text("Observacao"), "TROCAR");
    const db::Rows ordem = req().query("SELECT num_os, natureza, situacao FROM OS WHERE num_requerimento = 501");
    ASSERT_EQ(ordem.size(), 1);
    EXPECT_EQ(ordem[0].integer("num_os"), 21);
    EXPECT_EQ(ordem[0].text("natureza"), "RELIGACAO");
    EXPECT_EQ(ordem[0].text("situacao").trimmed(), "0");
}

// The save writes the other tabs' rows only when the value carries them,
// and tells its caller what it found stored.
TEST_F(AbasRotinas, TheSaveWritesTheOtherTabsOnlyWhenTheValueCarriesThem)
{
    for (bool comAbas : {false, true}) {
        SCOPED_TRACE(comAbas);
        recomeca();
        basico();
        cadastros();
        insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", kAno}, {"HidrLacrado", "N"}});
        insere(req(), "OS_Adicional07", {{"num_os", 12}, {"ano_os", kAno}});
        EstadoBaixa e = carrega();
        baixa::Fechamento f;
        f.numOS = "000012" + QString::number(kAno) + "3";
        f.dataExecutado = f.dataTermino = {"06032024", "06/03/2024"};
        f.horaInicio = {"0800", "08:00"};
        f.horaTermino = {"1000", "10:00"};
        f.equipe = {1};
        if (comAbas) {
            baixa::Satelites s;
            s.hidrLacrado = "S";
            s.adic07 = {{"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "N"}, {"TerrenoBaldio", "N"}, {"testada", "0"}};
            s.pedidoLigacao = {{"economias", QString(15, '0')}, {"reservatorio", "0"}};
            f.satelites = s;
        }
        baixa::Decisoes d;
        std::unique_ptr<db::Transaction> transacao;
        baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
        std::optional<baixa::ResultadoSatelites> visto;
        a.satelitesGravados = [&](const baixa::ResultadoSatelites &r) { visto = r; };
        ASSERT_TRUE(baixa::GravaFechamento(req(), e, f, d, {}, a).gravado);
        EXPECT_EQ(situacaoOS(), "3");
        EXPECT_EQ(req().scalar("SELECT HidrLacrado FROM OS_Adicional01").toString().trimmed(), comAbas ? "S" : "N");
        EXPECT_EQ(visto.has_value(), comAbas);
        if (visto)
            EXPECT_TRUE(visto->dadosImovel);
    }
}
