#include "upgrade/etapas_req.h"
#include "blocos_contas_apoio.h"
#include "common/caixa.h"
#include "common/gatilhos.h"
#include "network/manoeuvres/locais.h"
#include "network/manoeuvres/manobras.h"
#include "upgrade/catalogo.h"
#include "upgrade/comparador.h"
#include "upgrade/conversao.h"
#include "upgrade/validacao.h"
#include "blocos_contas_apoio.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <QRegularExpression>

using namespace upgrade;

namespace {

// The request database of the pair replaced by the model's fold at a
// version, then upgraded by the real request steps.
class EtapasRequerimento : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"Cidade", "ARARAS"}});
    }
    static const Modelo &base()
    {
        static const Modelo b = linhaBase(schema::Banco::Requerim);
        return b;
    }
    static Modelo em(const QString &versao) { return dobra(base(), cadeia(schema::Banco::Requerim), versao); }
    // The request database as a fresh one at `versao` (its fold), with the
    // version row written.
    void reqEm(const QString &versao) { rqtest::montaReqEm(req(), versao); }
    QString versaoReq()
    {
        return req().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento' AND tela = 'CONTROLE' "
                            "AND Indice = 22").toString();
    }
    bool converte(int &flag, const QString &banco = "REQUERIM")
    {
        const bool r = ConverteBancoRequerimento(flag, banco, 0);
        req().open();
        return r;
    }
    // One row; NOT NULL columns without a default that the row does not
    // name get a blank of their kind.
    void insere(const QString &tabela, const QVector<QPair<QString, QVariant>> &valores) { insere(req(), tabela, valores); }
    void insere(db::Connection &c, const QString &tabela, const QVector<QPair<QString, QVariant>> &valores)
    {
        rqtest::insereLinha(c, tabela, valores);
    }
    QVariant valor(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b); }
    // The request database as text: each table's columns, key, indexes and
    // rows (sorted), its views, triggers and functions.
    QString despejo()
    {
        db::Connection &c = req();
        QStringList out;
        for (const QString &t : tabelasDe(c)) {
            const auto lida = leTabela(c, t);
            out << "tabela " + t + " (" + lida->chave.join(", ") + ")";
            for (const ColunaLida &col : lida->colunas)
                out << "  " + col.nome + " " + col.tipo + (col.notNull ? " NOT NULL " : " ") + col.padrao;
            for (const IndiceLido &i : lida->indices)
                out << "  indice " + i.nome + " (" + i.colunas.join(", ") + ")";
            QStringList linhas;
            for (const db::Row &r : c.query("SELECT * FROM " + t)) {
                QStringList v;
                for (int i = 0; i < r.size(); ++i)
                    v << (r.at(i).isNull() ? "NULL" : r.at(i).toString());
                linhas << "  " + v.join("|");
            }
            linhas.sort();
            out << linhas;
        }
        for (const ObjetoLido &o : visoesDe(c))
            out << "visao " + o.nome;
        for (const ObjetoLido &o : gatilhosDe(c))
            out << "gatilho " + o.nome;
        for (const QString &f : funcoesDe(c))
            out << "funcao " + f;
        return out.join("\n");
    }

    // Where a run from `inicio` stops: the version of the last block it
    // commits before the first block with a step not yet built (the box then
    // names that step), or the chain's end.
    QString paradaEsperada(const QString &inicio, QString *falta)
    {
        const int n = numeroConversao(inicio);
        QString ultima = inicio;
        for (const LinhaCadeia &l : cadeiaRequerimento()) {
            if (!passaTeste(l, n))
                continue;
            for (const QVector<Item> *itens : {&l.antes, &l.passos, &l.aposCommit})
                for (const Item &i : *itens)
                    if (!i.nome.startsWith('@') && !i.nome.isEmpty() && !etapasRequerimento().contains(i.nome)) {
                        *falta = i.nome;
                        return ultima;
                    }
            if (l.gravaVersao())
                ultima = l.versao;
        }
        return ultima;
    }

    caixa::Roteiro roteiro;
};

} // namespace

// From the baseline and from later versions, the real steps leave the
// request database equal to the model's fold at the version they reach,
// every block's check passing; with every step built that is the fresh
// installation.
TEST_F(EtapasRequerimento, TheUpgradedDatabaseEqualsTheFoldAtTheVersionItReaches)
{
    for (const char *inicio : {"2.9.7", "4.0.00", "5.0.03", "6.0.13"}) {
        SCOPED_TRACE(inicio);
        QString falta;
        const QString parada = paradaEsperada(inicio, &falta);
        reqEm(inicio);
        roteiro.limpa();
        int flag = 0;
        const bool fim = converte(flag);
        EXPECT_EQ(fim, falta.isEmpty());
        EXPECT_EQ(versaoReq(), parada);
        if (falta.isEmpty()) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        } else {
            ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
            EXPECT_TRUE(roteiro.ultima().texto.contains(falta)) << roteiro.ultima().texto.toStdString();
        }
        EXPECT_EQ(diferencas(req(), em(parada)).join("\n").toStdString(), "");
    }
    // Every step is built: the chain ends at the current version, where the
    // fold is the registry a fresh installation is made from.
    QString falta;
    const QString parada = paradaEsperada("2.9.7", &falta);
    EXPECT_EQ(falta.toStdString(), "");
    EXPECT_EQ(parada, schema::kVersaoAtual);
    // A second upgrade changes nothing in the database.
    const QString antes = despejo();
    int flag = 0;
    converte(flag);
    EXPECT_EQ(versaoReq(), parada);
    EXPECT_EQ(diferencas(req(), em(parada)).join("\n").toStdString(), "");
    EXPECT_EQ(despejo().toStdString(), antes.toStdString());
}

// Small data at the baseline, carried by the real steps: each conversion
// gives what its step says, and the copy-free default-name database gets
// its fills.
TEST_F(EtapasRequerimento, TheStepsConvertTheDataOfTheBaseline)
{
    reqEm("2.9.7");
    const QDateTime pago(QDate(2011, 3, 4), QTime(0, 0)), venc(QDate(2011, 3, 1), QTime(0, 0));
    // Economies in five groups of five.
    insere("PEDIDO_LIGACAO", {{"num_requerimento", 1}, {"data_ref_requerimento", "201101"}, {"Economias", "123451234512345          "},
                              {"COD_SERVICO_AUX", "12011502"}, {"end_corr", 0}});
    insere("OS_Adicional07", {{"num_os", 1}, {"ano_os", 2011}, {"Economias", "1234512345"}});
    insere("Requerimento_AltCad", {{"num_requerimento", 1}, {"data_ref_requerimento", "201101"}, {"Tipo_AltCad", 5}, {"alteracao", "1234512345123451234512345"}});
    insere("Requerimento_AltCad", {{"num_requerimento", 2}, {"data_ref_requerimento", "201101"}, {"Tipo_AltCad", 3}, {"alteracao", "1234512345123451234512345"}});
    insere("capa_lote", {{"dt_pagto", pago}, {"cod_banco", 1}, {"cod_agencia", 1}, {"lote", 1}});
    insere("espelho_conta", {{"Num_requerimento", 1}, {"Data_ref_requerimento", "201101"}, {"Tipo", 1}, {"Indice", 1}, {"situacao", "B"},
                             {"valor", 10.5}, {"dt_venc", venc}, {"Dt_pagto", pago}});
    insere("espelho_conta", {{"Num_requerimento", 2}, {"Data_ref_requerimento", "201101"}, {"Tipo", 1}, {"Indice", 1}, {"situacao", "B"},
                             {"valor", 7}, {"dt_venc", venc}, {"Dt_pagto", pago}});
    insere("OS_Adicional01", {{"num_os", 1}, {"ano_os", 2011}, {"LeituraUltima", "123"}});
    insere("OS_Adicional04", {{"num_os", 1}, {"ano_os", 2011}, {"leitura9", "12"}});
    insere("OS_ADICIONAL05", {{"num_Requerimento", 1}, {"data_ref_Requerimento", "201101"}, {"LeituraOcorCons", "AAAAAAAABBBBBB"}});
    // Request types: materials only for a "01" at an odd place, not for one
    // that does not issue orders; print groups 1, 2 and 89.
    struct Tipo {
        int cod;
        const char *emite, *tipoOs;
        int origem;
        const char *uso;
    };
    for (const Tipo &t : {Tipo{1, "S", "0201", 1, "SNSN"}, Tipo{2, "N", "01", 2, "SNSNS"}, Tipo{3, "S", "X01X", 89, "SN"},
                          Tipo{4, "S", "0202020202020202020202020202" "01", 1, ""}})
        insere("TIPO_REQUERIMENTO", {{"Cod_requerimento", t.cod}, {"emite_os", t.emite}, {"tipo_os", t.tipoOs}, {"origem_OS", t.origem},
                                     {"UsoObrigDocRequerido", t.uso}});
    insere("SERVICO", {{"cod_servico", 7}, {"tipo", "M"}, {"converte_hora", "S"}});
    insere("SERVICO", {{"cod_servico", 8}, {"tipo", "M"}, {"converte_hora", "N"}});
    // Addresses: street 10 is in municipality 1 (stays), 20 and 30 outside;
    // a customer lives on 30.
    for (const auto &[m, l, b] : {std::tuple{1, 2, 2}, std::tuple{2, 3, 3}}) {
        insere(contas(), "municipio", {{"cod_municipio", m}, {"nome_municipio", QString("CIDADE %1").arg(m)}, {"uf", "SP"}});
        insere(contas(), "localidade", {{"cod_localidade", l}, {"cod_municipio", m}});
        insere(contas(), "bairro", {{"cod_bairro", b}, {"nome_bairro", QString(" BAIRRO %1 ").arg(b)}, {"cod_localidade", l}});
    }
    insere(contas(), "logradouro", {{"cod_logradouro", 10}, {"nome_logradouro", "RUA DEZ"}, {"cod_bairro", 2}});
    insere(contas(), "logradouro", {{"cod_logradouro", 20}, {"nome_logradouro", " RUA O'HARA "}, {"tipo", "R"}, {"cep", "13000000"}, {"cod_bairro", 3}});
    insere(contas(), "logradouro", {{"cod_logradouro", 30}, {"nome_logradouro", "RUA TRINTA"}, {"cod_bairro", 3}});
    insere(contas(), "usuario", {{"cod_ligacao", 99}, {"end_imo", 30}, {"end_corr", 0}});
    insere("REQUERIMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "201101"}, {"end_requerente", 20}, {"end_num_requerente", 5},
                            {"end_compl_requerente", " FUNDOS "}, {"end_servico", 20}, {"end_num_servico", 6}, {"cod_ligacao", 5}});
    insere("REQUERIMENTO", {{"num_requerimento", 2}, {"data_ref_requerimento", "201101"}, {"end_requerente", 10}, {"end_servico", 20},
                            {"cod_ligacao", 0}});
    insere("Orcamento", {{"num_requerimento", 1}, {"data_ref_requerimento", "201101"}, {"cod_servico_e_outros", 7}, {"origem", 1},
                         {"num_os", 1}, {"ano_os", 2011}, {"valor_parcelado", 12.5}});
    insere("OS", {{"num_os", 1}, {"ano_os", 2011}});
    // Paid-bill requests of code 0 go; the same text under another code stays.
    insere("REQUERIMENTO", {{"num_requerimento", 3}, {"data_ref_requerimento", "201101"}, {"tipo_requerimento", 0},
                            {"observacaoreq", "CONTAS QUITADAS 2010"}});
    insere("REQUERIMENTO", {{"num_requerimento", 4}, {"data_ref_requerimento", "201101"}, {"tipo_requerimento", 7},
                            {"observacaoreq", "CONTAS QUITADAS 2010"}});

    int flag = 0;
    converte(flag);
    ASSERT_NE(versaoReq(), "2.9.7") << roteiro.textos().join("\n").toStdString();

    struct Caso {
        const char *sql;
        QVariant esperado;
    };
    const QString vinte = QString(16, QChar('0')) + "123";
    for (const Caso &c : {
             Caso{"SELECT Economias FROM PEDIDO_LIGACAO", "123045123045123045   0     0  "},
             {"SELECT Economias FROM OS_Adicional07", "123045123045000"},
             {"SELECT alteracao FROM Requerimento_AltCad WHERE Tipo_AltCad = 5", "123045123045123045123045123045"},
             {"SELECT alteracao FROM Requerimento_AltCad WHERE Tipo_AltCad = 3", "1234512345123451234512345"},
             {"SELECT COUNT(*) FROM capa_lote WHERE dt_credito = dt_pagto", 1},
             {"SELECT COUNT(*) FROM espelho_conta WHERE dt_credito = Dt_pagto", 2},
             {"SELECT COUNT(*) FROM CTRL_TEMPORARIOREQ3 WHERE BloqReg = 1", 1},
             {"SELECT COUNT(*) FROM ctrl_tempreqremoto", 0},
             {"SELECT COUNT(*) FROM CTRL_TemporarioReq4", 1},
             {"SELECT COUNT(*) FROM TIPO_REQUERIMENTO_MATERIAL_OS WHERE cod_servico_e_outros = 7", 2},
             {"SELECT SUM(cod_requerimento) FROM TIPO_REQUERIMENTO_MATERIAL_OS", 5},
             {"SELECT Cod_Grupo FROM GrupoImpressao_OS WHERE Descricao = 'GERAL'", 91},
             {"SELECT COUNT(*) FROM GrupoImpressao_OS WHERE Tipo = 'G'", 3},
             {"SELECT COUNT(*) FROM TIPO_REQUERIMENTO WHERE origem_os_sub = 91", 4},
             {"SELECT UsoObrigDocRequerido FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 1", "SNSNNN"},
             {"SELECT UsoObrigDocRequerido FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 2", "SNSNSN"},
             {"SELECT UsoObrigDocRequerido FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 3", "SN"},
             {"SELECT Tipo_OS FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 1", "0201     "},
             {"SELECT Valor_PrimeiraParc FROM Orcamento", 12.5},
             {"SELECT LeituraUltima FROM OS_Adicional01", vinte},
             {"SELECT leitura9 FROM OS_Adicional04", QString(17, QChar('0')) + "12"},
             {"SELECT LeituraOcorCons FROM OS_ADICIONAL05", "000AAAAAAAA000BBBBBB"},
             {"SELECT TRIM(COD_SERVICO_AUX) FROM PEDIDO_LIGACAO", "0120101502"},
             {"SELECT numarq FROM OS", 0},
             {"SELECT COUNT(*) FROM CategoriaServico_Agencia", 12},
             {"SELECT Descricao FROM CategoriaServico_Agencia WHERE Cod_categoria = 12", QString::fromUtf8("Manutenção em rede de esgotamento sanitário")},
             {"SELECT COUNT(*) FROM CategoriaServico_TipoRequerimento", 0},
             {"SELECT COUNT(*) FROM TIPO_REQUERIMENTO WHERE Bloqueia_NovaVistoria = 'N' AND avisa_reqVizinho = 1 AND PermiteTrocaHD = 'S'", 4},
             {"SELECT COUNT(*) FROM REQUERIMENTO WHERE Bloqueia_NovaVistoria = 'S'", 3},
             {"SELECT COUNT(*) FROM REQUERIMENTO WHERE observacaoreq LIKE 'CONTAS QUITADAS%'", 1},
             {"SELECT num_requerimento FROM REQUERIMENTO WHERE observacaoreq LIKE 'CONTAS QUITADAS%'", 4},
             // Request 1 moved both addresses; request 2's street is in municipality 1.
             {"SELECT end_requerente + end_num_requerente + end_servico FROM REQUERIMENTO WHERE num_requerimento = 1", 0},
             {"SELECT end_compl_requerente FROM REQUERIMENTO WHERE num_requerimento = 1", " "},
             {"SELECT end_requerente FROM REQUERIMENTO WHERE num_requerimento = 2", 10},
             {"SELECT end_servico FROM REQUERIMENTO WHERE num_requerimento = 2", 20},
         }) {
        SCOPED_TRACE(c.sql);
        const QVariant v = valor(c.sql);
        if (c.esperado.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble());
        else if (c.esperado.typeId() == QMetaType::Int)
            EXPECT_EQ(v.toInt(), c.esperado.toInt());
        else
            EXPECT_EQ(v.toString().toStdString(), c.esperado.toString().toStdString());
    }
    // The manoeuvre trigger's check digit: 15 of 2024 gives 6.
    req().exec("INSERT INTO Manobra (Cod_manobra, Ano, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, DtCadastro, "
               "Operador) VALUES (15, 2024, 'M', 'A', 'R', ?, ?, ?, 'X')",
               {pago, pago, pago});
    EXPECT_EQ(valor("SELECT Dv FROM Manobra WHERE Cod_manobra = 15").toInt(), 6);
    if (req().backend() == db::Backend::PostgreSQL)
        for (const auto &[texto, digito] : {std::pair{"152024", "6"}, std::pair{"7", "5"}, std::pair{"0", "0"}})
            EXPECT_EQ(valor("SELECT func_modulo10(?)", {QString(texto)}).toString(), QString(digito)) << texto;
    // With its data the database is the fresh installation's shape; run again
    // from the version reached, the guarded conversions convert nothing twice.
    EXPECT_EQ(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    const QVariant tipoOs = valor("SELECT Tipo_OS FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 1");
    const QString antes = despejo();
    converte(flag);
    EXPECT_EQ(despejo().toStdString(), antes.toStdString());
    EXPECT_EQ(valor("SELECT Tipo_OS FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 1"), tipoOs);
    EXPECT_EQ(valor("SELECT LeituraUltima FROM OS_Adicional01").toString(), vinte);
    EXPECT_EQ(valor("SELECT Economias FROM PEDIDO_LIGACAO").toString(), "123045123045123045   0     0  ");
    // The accounts side, written in the same block.
    const QString d11 = req().tableName("CONTAS", "dadosadicionaisusuario11");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM " + d11).toInt(), 2);
    EXPECT_EQ(valor("SELECT Logradouro || '|' || Complemento || '|' || Bairro || '|' || Numero FROM " + d11 + " WHERE Tipo_reg = 2").toString(),
              "RUA O'HARA|FUNDOS|BAIRRO 3|5");
    EXPECT_EQ(valor("SELECT Numero FROM " + d11 + " WHERE Tipo_reg = 1").toInt(), 6);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM logradouro").toInt(), 2); // 20 went, 30 is lived on
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM contaspagas").toInt(), 1);
    EXPECT_DOUBLE_EQ(contas().scalar("SELECT valor FROM contaspagas WHERE num_guia = 1 AND cod_ligacao = 5").toDouble(), 10.5);
}

// The work-table switch is written once, "NÃO" for a city not listed; an
// accounts database without its Controle row stops the step at its box and
// the block leaves nothing behind.
TEST_F(EtapasRequerimento, TheWorkTableSwitchIsWrittenOnceOrTheStepStopsWithoutAControleRow)
{
    auto controle28 = [this] {
        return contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento' AND tela = 'CONTROLE' AND Indice = 28");
    };
    reqEm("6.0.26");
    int flag = 0;
    converte(flag);
    EXPECT_EQ(controle28().toString(), QString::fromUtf8("NÃO"));
    EXPECT_TRUE(req().tableExists("OS_ADICIONAL09"));

    contas().exec("DELETE FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento' AND tela = 'CONTROLE' AND Indice = 28");
    contas().exec("DELETE FROM Controle");
    reqEm("6.0.26");
    roteiro.limpa();
    rqtest::CaixaEmTransacaoPermitida permitida{"a step of an upgrade block shows its box inside the block"};
    flag = 0;
    EXPECT_FALSE(converte(flag));
    EXPECT_EQ(flag, 2);
    ASSERT_GE(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.caixas().front().texto.startsWith(
        QString::fromUtf8("Acertando parametrização do Tirabol - Utilização de tab. temporária (Versão 6.0.27). ")));
    EXPECT_EQ(versaoReq(), "6.0.26");
    EXPECT_FALSE(controle28().isValid());
    EXPECT_FALSE(req().columnExists("TIPO_REQUERIMENTO", "TrataHD_Dif"));
}

// The outside firm's report table of an older form gets its five columns and
// its trigger rewritten; a report then closes its work order as its type and
// result say, and several reports in one statement close each their own.
TEST_F(EtapasRequerimento, AFirmReportClosesItsWorkOrderOnceTheTriggerIsRewritten)
{
    reqEm("6.0.27");
    db::Connection &c = req();
    const bool pg = c.backend() == db::Backend::PostgreSQL;
    const QString data = schema::tipoSql(schema::DateTime(), c.backend());
    c.exec("DROP TABLE OS_INTEGRA_COLETOR_EXECUCAO");
    c.exec("CREATE TABLE OS_INTEGRA_COLETOR_EXECUCAO (membro_equipe VARCHAR(100), data_execucao " + data +
           ", num_os INTEGER, ano_os SMALLINT, situacao SMALLINT, observacao TEXT, hora_inicio " + data + ", hora_termino " + data + ")");
    // The firm's own trigger, which the block replaces.
    if (pg) {
        c.exec("CREATE FUNCTION baixa_os_integrada() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$");
        c.exec("CREATE TRIGGER baixa_os_integrada AFTER INSERT ON OS_INTEGRA_COLETOR_EXECUCAO FOR EACH ROW EXECUTE FUNCTION "
               "baixa_os_integrada()");
    } else {
        c.exec("CREATE TRIGGER baixa_os_integrada AFTER INSERT ON OS_INTEGRA_COLETOR_EXECUCAO BEGIN SELECT 1; END");
    }
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    // The model check passes over the firm's trigger without a line in its log.
    QFile log(caminhoLogConversao());
    EXPECT_FALSE(log.open(QIODevice::ReadOnly) && log.readAll().toLower().contains("baixa_os_integrada"));

    // Order 1 of a request in situation 3; orders 2 and 3 of kind 1, without request.
    insere("REQUERIMENTO", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"situacao", 3}});
    insere("OS", {{"num_os", 1}, {"ano_os", 2024}, {"situacao", "1"}, {"tipo", 0}, {"num_requerimento", 5}, {"data_ref_requerimento", "202401"}});
    for (int n : {2, 3})
        insere("OS", {{"num_os", n}, {"ano_os", 2024}, {"situacao", "0"}, {"tipo", 1}, {"num_requerimento", 0}});
    insere("equipe_membro", {{"cod_membro", 7}, {"nome", "JOAO"}});
    insere("EQUIPE", {{"cod_equipe", 3}, {"cod_membro", 7}, {"cod_membro_exec", 8}, {"descricao", "A"}, {"situacao", "A"}});
    insere("OS_EQUIPE", {{"num_os", 1}, {"ano_os", 2024}, {"cod_equipe", 9}, {"cod_membro", 9}, {"cod_membro_exec", 9}});
    const QString relatorio = "INSERT INTO OS_INTEGRA_COLETOR_EXECUCAO (membro_equipe, data_execucao, num_os, ano_os, tipo, situacao, "
                              "tipo_corte, num_hidrometro, num_lacre, leitura_hidrometro) VALUES ";
    const QDateTime quando(QDate(2024, 5, 6), QTime(10, 0));
    auto os1 = [&] {
        return valor("SELECT situacao || '|' || COALESCE(num_hidrometro, '') || '|' || LacreHD || '|' || COALESCE(leitura_hidrometro, -1) "
                     "|| '|' || tipo_corte || '|' || COALESCE(Executado_Por, '') || '|' || PorEquipeMembro FROM OS WHERE num_os = 1")
            .toString().toStdString();
    };
    auto equipe = [&] { return valor("SELECT MIN(cod_equipe) || '/' || COUNT(*) FROM OS_EQUIPE WHERE num_os = 1").toString().toStdString(); };

    // Result 2 matches no branch; a member of no team keeps the order's team.
    req().exec(relatorio + "('NINGUEM', ?, 1, 2024, 3, 2, 2, 'H1', 'L1', '123')", {quando});
    EXPECT_EQ(os1(), "1|||-1|0||");
    EXPECT_EQ(valor("SELECT situacao FROM REQUERIMENTO WHERE num_requerimento = 5").toInt(), 3);
    EXPECT_EQ(equipe(), "9/1");

    // Not done (0): the order goes to '4' with the field data, the request to 4, the team to the member's.
    req().exec(relatorio + "('joao ', ?, 1, 2024, 3, 0, 2, 'H1', 'L1', '123')", {quando});
    EXPECT_EQ(os1(), "4|H1|L1|123|2|joao |E");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM OS WHERE num_os = 1 AND data_os_executado = ? AND data_os_termino = ?", {quando, quando}).toInt(), 1);
    EXPECT_EQ(valor("SELECT situacao FROM REQUERIMENTO WHERE num_requerimento = 5").toInt(), 4);
    EXPECT_EQ(equipe(), "3/1");

    // Two reports in one statement: done and not done.
    req().exec(relatorio + "('JOAO', ?, 2, 2024, 1, 1, 0, '', '', ''), ('JOAO', ?, 3, 2024, 1, 0, 0, '', '', '')", {quando, quando});
    EXPECT_EQ(valor("SELECT situacao FROM OS WHERE num_os = 2").toString(), "3");
    EXPECT_EQ(valor("SELECT situacao FROM OS WHERE num_os = 3").toString(), "4");
}

// A month-closing copy gets the columns that only the default-name database
// fills as nullable, without default, its rows left NULL; the default-name
// database gets them as declared, its rows filled.
TEST_F(EtapasRequerimento, ACopyGetsNullableColumnsWhereTheDefaultNameDatabaseGetsFilledOnes)
{
    struct Caso {
        const char *banco;
        bool notNull;
        const char *padrao;
        QVariant valor;
    };
    for (const Caso &k : {Caso{"REQUERIM_201103", false, "", QVariant()}, Caso{"REQUERIM", true, "0", 0}}) {
        SCOPED_TRACE(k.banco);
        reqEm("4.0.00");
        insere("OS", {{"num_os", 1}, {"ano_os", 2011}});
        int flag = 0;
        db::Transaction t(req());
        (*procuraEtapa("req4001_CriaCampos_OS"))(flag, 0, k.banco);
        t.commit();
        ASSERT_EQ(flag, 0) << roteiro.textos().join("\n").toStdString();
        const auto os = leTabela(req(), "OS");
        const ColunaLida *c = os->coluna("tipo_corte");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->notNull, k.notNull);
        EXPECT_EQ(c->padrao.toStdString(), k.padrao);
        const QVariant v = valor("SELECT tipo_corte FROM OS");
        EXPECT_EQ(v.isNull(), k.valor.isNull());
        if (!k.valor.isNull())
            EXPECT_EQ(v.toInt(), k.valor.toInt());
    }
}

// With registered guides switched on (CONTROLE 27 "S"), the upgraded
// default-name database numbers every guide of one INSERT, each from the
// counter and each queued once; a guide of a request that does not exist is
// issued on its due date.
TEST_F(EtapasRequerimento, SeveralGuidesOfOneStatementAreEachNumberedAndQueued)
{
    insere(contas(), "ControleTelas", {{"Sistema", rq::estado().Sistema_Contas}, {"tela", "CONTROLE"}, {"Indice", 27}, {"valor", "S"}});
    contas().exec("UPDATE sequencial_contas SET sequencial = 41, data_ref = '202405'");
    rq::CriaTriggersSeqContaContas(contas()); // as the accounts upgrade, run first, leaves them
    reqEm("5.0.06");
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    ASSERT_TRUE(rq::ExistemTriggersSeqContaReq(req()));

    const QDateTime venc(QDate(2024, 6, 10), QTime(0, 0));
    req().exec("INSERT INTO espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, dt_venc) VALUES "
               "(9, '202405', 1, 1, 10, ?), (9, '202405', 1, 2, 20, ?)",
               {venc, venc});
    EXPECT_EQ(valor("SELECT MIN(GuiaCodBarras) || ' ' || MAX(GuiaCodBarras) FROM espelho_conta").toString(), "0000420524 0000430524");
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 43);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE Num_guia = 9 AND NumArqGuiasComRegistro = 0 AND "
                              "TipoEnvio = 1 AND DataEmissao = DataVencimento AND DataVencimento = ?", {venc}).toInt(),
              2);
    if (req().backend() == db::Backend::PostgreSQL)
        EXPECT_EQ(valor("SELECT func_DtEmissaoRequerimento(9, '202405', ?)", {venc}).toDateTime(), venc);
}

// A manoeuvre names any district or street code and any zone the accounts
// registers hold: on a fresh installation, on a database upgraded from before
// the link tables, and on one the former installation made with them narrower.
TEST_F(EtapasRequerimento, AManoeuvreLinksEveryDistrictStreetAndZoneTheRegistersHold)
{
    // The codes the registers hold (a link names only a row that exists).
    for (const int cod : {32767, 32768, 99999}) {
        insere(contas(), "bairro", {{"cod_bairro", cod}, {"nome_bairro", "BAIRRO"}});
        insere(contas(), "logradouro", {{"cod_logradouro", cod}, {"nome_logradouro", "RUA"}});
    }
    const auto salvaELe = [this](const QString &caso) {
        SCOPED_TRACE(caso.toStdString());
        rq::manobras::Manobra m;
        m.motivo = "TROCA DE REGISTRO";
        m.inicioPrevisto = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
        m.fimPrevisto = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
        rq::manobras::Ligacoes l;
        for (const QString &zona : {QString("AB"), QString("ABC"), QString("ABCDEFGHIJ")})
            l.roteiros.push_back({{zona, 0, 0, 0}, rq::manobras::kTipoQuadrante});
        l.bairros = {32767, 32768, 99999};
        l.logradouros = {32767, 32768, 99999};
        ASSERT_NO_THROW(rq::manobras::InsereManobra(req(), m, l, {"MARIA", "p", "j"}));
        const rq::manobras::Ligacoes lido = rq::manobras::LeLigacoes(req(), m.cod);
        EXPECT_EQ(lido.bairros, l.bairros);
        EXPECT_EQ(lido.logradouros, l.logradouros);
        QStringList zonas;
        for (const auto &r : lido.roteiros)
            zonas << r.roteiro.zona;
        EXPECT_EQ(zonas, (QStringList{"AB", "ABC", "ABCDEFGHIJ"}));
    };
    salvaELe("fresh installation");

    reqEm("5.0.03");
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    salvaELe("upgraded from before the manoeuvres");

    // The former installation's narrower links, with a manoeuvre already linked.
    reqEm(schema::kVersaoAtual);
    Contexto ctx{req()};
    for (const ColunaAnterior &a : ligacoesManobraAnteriores())
        alteraColuna(a.tabela, colunaReq(a.tabela, a.coluna, a.tipo), colunaReq(a.tabela, a.coluna))->executa(ctx);
    insere("Manobra_bairro", {{"Cod_manobra", 1}, {"Cod_bairro", 7}});
    insere("Manobra_roteiro", {{"Cod_manobra", 1}, {"Quadrante_zona", " 1"}, {"Tipo", "QUADRANTE"}});
    EXPECT_NE(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    EXPECT_EQ(valor("SELECT Cod_bairro FROM Manobra_bairro WHERE Cod_manobra = 1").toInt(), 7);
    EXPECT_EQ(valor("SELECT Quadrante_zona FROM Manobra_roteiro WHERE Cod_manobra = 1").toString(), " 1");
    salvaELe("upgraded from the narrower links");
}

// Request-type, service and connection codes the request tables held
// narrower than their keys: a fresh installation has them as wide, and one
// the former installation left with them narrower gets them widened by our
// own last block, its rows kept.
TEST_F(EtapasRequerimento, RequestCodesNarrowerThanTheirKeysAreWidened)
{
    const auto tipo = [this](const ColunaAnterior &a) { return colunaAtual(req(), a.tabela, a.coluna)->coluna.tipo.kind; };
    for (const ColunaAnterior &a : codigosReqAnteriores())
        EXPECT_EQ(tipo(a), schema::Kind::Int) << a.tabela << "." << a.coluna << " (fresh)";
    reqEm(schema::kVersaoAtual);
    Contexto ctx{req()};
    for (const ColunaAnterior &a : codigosReqAnteriores())
        alteraColuna(a.tabela, colunaReq(a.tabela, a.coluna, a.tipo), colunaReq(a.tabela, a.coluna))->executa(ctx);
    insere("REQUERIMENTO_OS", {{"cod_requerimento", 7}, {"cod_requerimento_OS", 8}});
    // SQLite keeps any whole number in either: only the server tells them apart.
    if (req().backend() == db::Backend::PostgreSQL)
        EXPECT_NE(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    for (const ColunaAnterior &a : codigosReqAnteriores())
        EXPECT_EQ(tipo(a), schema::Kind::Int) << a.tabela << "." << a.coluna << " (upgraded)";
    EXPECT_EQ(valor("SELECT cod_requerimento_OS FROM REQUERIMENTO_OS WHERE cod_requerimento = 7").toInt(), 8);
    req().exec("UPDATE REQUERIMENTO_OS SET cod_requerimento_OS = 40000");
    EXPECT_EQ(valor("SELECT cod_requerimento_OS FROM REQUERIMENTO_OS WHERE cod_requerimento = 7").toInt(), 40000);
}

// A step that should alter a table it finds missing makes it first, as the
// earlier block would have, and goes on; the later blocks then find the
// shape they expect.
TEST_F(EtapasRequerimento, AStepThatFindsItsTableMissingMakesIt)
{
    const auto roda = [this](const QString &etapa) {
        int flag = 0;
        db::Transaction t(req());
        etapasConstruidasRequerimento().value(etapa)(flag, 0, "REQUERIM");
        if (flag == 0)
            t.commit();
        return flag;
    };
    // Print groups: one per request-type origin, then the general one after them.
    reqEm("5.0.06");
    for (const auto &[cod, origem] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}})
        insere("TIPO_REQUERIMENTO", {{"Cod_requerimento", cod}, {"origem_OS", origem}});
    req().exec("DROP TABLE GrupoImpressao_OS");
    ASSERT_EQ(roda("req6000_AjustaTabela_GrupoImpressao_OS"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    QStringList grupos;
    for (const db::Row &r : req().query("SELECT Cod_Grupo, Descricao, Tipo FROM GrupoImpressao_OS ORDER BY Cod_Grupo"))
        grupos << QString("%1|%2|%3").arg(r.textAt(0), r.textAt(1), r.textAt(2));
    EXPECT_EQ(grupos, (QStringList{"1||G", "2||G", "3|GERAL|S"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TIPO_REQUERIMENTO WHERE origem_os_sub = 3").toInt(), 3);
    EXPECT_EQ(diferencas(req(), em("6.0.00")).filter("GrupoImpressao_OS", Qt::CaseInsensitive).join("\n").toStdString(), "");

    // The collector tables, made as 4.0.07 makes them by the steps that
    // alter them later, then altered as those steps do.
    struct Caso {
        const char *antes, *etapa, *tabela, *depois;
    };
    for (const Caso &c : {Caso{"4.0.11", "req4200_CriaTabelas_SupervisaoOS", "OS_COLETOR_OS", "4.2.00"},
                          Caso{"6.0.14", "req6015_CriaCampo_OS_COLETOR_OS_baixada", "OS_COLETOR_OS", "6.0.15"},
                          Caso{"6.0.28", "req6029_CriaCampo_os_coletor_os_emexec", "Os_coletor", "6.0.29"}}) {
        SCOPED_TRACE(c.etapa);
        reqEm(c.antes);
        req().exec(QString("DROP TABLE %1").arg(c.tabela));
        roteiro.limpa();
        ASSERT_EQ(roda(c.etapa), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        const QRegularExpression daTabela("^" + QString(c.tabela) + "[.:]", QRegularExpression::CaseInsensitiveOption);
        EXPECT_EQ(diferencas(req(), em(c.depois)).filter(daTabela).join("\n").toStdString(), "");
        const auto coletor = leTabela(req(), c.tabela);
        ASSERT_TRUE(coletor.has_value());
        EXPECT_TRUE(coletor->chave.isEmpty());
        EXPECT_FALSE(coletor->coluna("numarq")->notNull);
    }
}

// The collector tables as block 4.0.07 makes them: no key, the key columns
// nullable but the orders' batch date, the problem remark 100 long; later
// blocks find that shape.
TEST_F(EtapasRequerimento, TheCollectorTablesAreMadeAs407MakesThem)
{
    reqEm("4.0.01");
    int flag = 0;
    {
        db::Transaction t(req());
        for (const char *etapa : {"req4007_CriaTabela_Os_coletor", "req4007_CriaTabela_OS_COLETOR_OS", "req4007_CriaTabela_OS_COLETORBAIXA_PROBL"})
            etapasConstruidasRequerimento().value(etapa)(flag, 0, "REQUERIM");
        ASSERT_EQ(flag, 0) << roteiro.textos().join("\n").toStdString();
        t.commit();
    }
    QStringList forma;
    for (const char *tabela : {"Os_coletor", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL"}) {
        const auto t = leTabela(req(), tabela);
        ASSERT_TRUE(t.has_value()) << tabela;
        QStringList cols;
        for (const ColunaLida &c : t->colunas)
            cols << c.nome.toLower() + (c.notNull ? "!" : "");
        forma << QString(tabela) + "(" + t->chave.join(",") + "): " + cols.join(" ");
    }
    EXPECT_EQ(forma.join("\n").toStdString(),
              "Os_coletor(): numarq dataprocarq dataenvio dataretorno os_qtde os_exec os_nexec os_indeferida situacao num_coletor obs\n"
              "OS_COLETOR_OS(): numarq dataprocarq! num_os ano_os situacao tipo!\n"
              "OS_COLETORBAIXA_PROBL(): numarq dataprocarq num_os ano_os obs tipo");
    EXPECT_EQ(larguraColuna(req(), "OS_COLETORBAIXA_PROBL", "obs"), 100);
}

// A database still holding the collector tables as 4.0.07 made them gets
// the registry's shape from our own last block, its rows kept; rows that
// repeat a key keep the table without it, and the upgrade log says so.
TEST_F(EtapasRequerimento, TheCollectorTablesOf407AreBroughtToTheRegistrysShape)
{
    const auto anteriores = [this] {
        reqEm(schema::kVersaoAtual);
        Contexto ctx{req(), nullptr, "REQUERIM", true};
        for (const char *t : {"Os_coletor", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL"}) {
            req().exec(QString("DROP TABLE %1").arg(t));
            criaTabela(tabelaColetorAnterior(t))->executa(ctx);
        }
        insere("OS_COLETOR_OS", {{"numarq", 1}, {"dataprocarq", "202401"}, {"num_os", 5}, {"ano_os", 2024}, {"situacao", 0}});
        insere("OS_COLETORBAIXA_PROBL", {{"numarq", 1}, {"obs", QString(100, 'x')}});
    };
    anteriores();
    EXPECT_NE(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(req(), em(schema::kVersaoAtual)).join("\n").toStdString(), "");
    EXPECT_EQ(valor("SELECT num_os FROM OS_COLETOR_OS WHERE numarq = 1").toInt(), 5);
    EXPECT_EQ(valor("SELECT obs FROM OS_COLETORBAIXA_PROBL").toString(), QString(100, 'x'));
    req().exec("UPDATE OS_COLETORBAIXA_PROBL SET obs = ?", {QString(300, 'y')});
    EXPECT_EQ(valor("SELECT LENGTH(obs) FROM OS_COLETORBAIXA_PROBL").toInt(), 300);

    anteriores();
    insere("OS_COLETOR_OS", {{"numarq", 1}, {"dataprocarq", "202401"}, {"num_os", 5}, {"ano_os", 2024}, {"situacao", 1}});
    QFile::remove(caminhoLogConversao());
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM OS_COLETOR_OS").toInt(), 2);
    EXPECT_TRUE(leTabela(req(), "OS_COLETOR_OS")->chave.isEmpty());
    EXPECT_FALSE(leTabela(req(), "Os_coletor")->chave.isEmpty());
    QFile log(caminhoLogConversao());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(linhas.contains("CHAVE (numarq, dataprocarq, num_os, ano_os) N", Qt::CaseInsensitive)) << linhas.toStdString();
}

// Columns an older installation of ours left nullable: our own last block
// makes them NOT NULL where no row holds NULL there; a NULL row keeps the
// column as it is (no value is made up) and the upgrade log says so.
// A request an older build left without an appointment (NULL) gets the zero
// date, so the first issue takes it; a month-closing copy keeps its NULL.
TEST_F(EtapasRequerimento, ARequestLeftWithoutAnAppointmentGetsTheZeroDate)
{
    reqEm(schema::kVersaoAtual);
    const QDateTime marcada(QDate(2024, 5, 20), QTime(0, 0));
    auto pedidos = [&] {
        req().exec("DELETE FROM REQUERIMENTO");
        insere("REQUERIMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202405"}});
        insere("REQUERIMENTO", {{"num_requerimento", 2}, {"data_ref_requerimento", "202405"},
                                {"data_agendamentoOS", marcada}});
        req().exec("UPDATE REQUERIMENTO SET data_agendamentoOS = NULL WHERE num_requerimento = 1");
    };
    auto agendas = [&] {
        QList<QDateTime> out;
        for (const db::Row &r : req().query("SELECT data_agendamentoOS FROM REQUERIMENTO ORDER BY num_requerimento"))
            out << r.dateTime("data_agendamentoOS");
        return out;
    };
    pedidos();
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(agendas(), (QList<QDateTime>{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), marcada}));
    pedidos();
    Contexto copia{req(), nullptr, "REQ052024", false};
    for (const Op &op : etapasRequerimento().value("rq0008_AgendamentoZeroReq").ops)
        op->executa(copia);
    EXPECT_EQ(agendas(), (QList<QDateTime>{QDateTime(), marcada}));
}

TEST_F(EtapasRequerimento, ColumnsLeftNullableAreMadeNotNullUnlessARowHoldsNull)
{
    const auto anulavel = [this](const ColunaNaoNula &n) { return !colunaAtual(req(), n.tabela, n.coluna)->coluna.notNull; };
    for (const ColunaNaoNula &n : naoNulasReq())
        EXPECT_FALSE(anulavel(n)) << n.tabela << "." << n.coluna << " (fresh)";
    reqEm(schema::kVersaoAtual);
    Contexto ctx{req(), nullptr, "REQUERIM", true};
    for (const ColunaNaoNula &n : naoNulasReq()) {
        schema::Coluna solta = colunaReq(n.tabela, n.coluna);
        solta.notNull = false;
        alteraColuna(n.tabela, solta, colunaReq(n.tabela, n.coluna))->executa(ctx);
    }
    insere("Manobra_roteiro", {{"Cod_manobra", 1}, {"Quadrante_zona", "A"}, {"Tipo", "QUADRANTE"}});
    req().exec("INSERT INTO REQUERIMENTO_RequerenteAdicional (num_requerimento, data_ref_requerimento, cod_ligacao, nome_requerente, "
               "data_solicitacao) VALUES (1, '202401', NULL, 'ANA', ?)",
               {QDateTime(QDate(2024, 1, 2), QTime(0, 0))});
    QFile::remove(caminhoLogConversao());
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    for (const ColunaNaoNula &n : naoNulasReq())
        EXPECT_EQ(anulavel(n), QString(n.coluna) == "cod_ligacao") << n.tabela << "." << n.coluna << " (upgraded)";
    EXPECT_EQ(valor("SELECT Tipo FROM Manobra_roteiro WHERE Cod_manobra = 1").toString(), "QUADRANTE");
    EXPECT_EQ(valor("SELECT nome_requerente FROM REQUERIMENTO_RequerenteAdicional").toString(), "ANA");
    QFile log(caminhoLogConversao());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(linhas.contains("COLUNA COD_LIGACAO MANTIDA SEM NOT NULL")) << linhas.toStdString();
}
