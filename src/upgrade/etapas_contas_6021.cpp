// Block 6.0.21 of the accounts database: attendance protocols and their
// counter, provisional connections, the debt-data trigger, the sewer-box and
// instalment columns, municipalities of routes, readers, reservoirs and
// operators, and three menu rows.
#include "upgrade/etapas_contas_6018_apoio.h"

namespace upgrade {

using namespace b6018;

namespace {

// Defines the block's steps as functions of a flag, a mode and a database name, and puts them into
// the table of steps by name. A typical step pairs a probe of the database with the instructions
// that bring it up to date and hands both to a shared runner, which gets the flag by reference.
// The trigger works differently: a mark in CONTROLE_INDEX 21 tells whether it was done, and its
// SQL is worked out from the settings when the step runs. ajustaGatilhoDadosDA stands outside the
// anonymous namespaces, so the trigger can also be brought into line without running the step.
const QString kV = "6.0.21 ";

// The customer's new name and documents copied into every active debt of the
// connection, one customer row at a time: the owner's or the customer's own.
QString corpoGatilho(db::Connection &c, bool proprietario)
{
    // With proprietario true the list reads NEW.nome_proprietario, NEW.doc_rg_prop,
    // NEW.doc_cic_prop and NEW.doc_cnpj_prop; with false it reads NEW.nome, NEW.doc_rg and so on.
    // The name column is chosen apart because it does not follow the _prop pattern of the
    // documents.
    const QString sufixo = proprietario ? "_prop" : "";
    const QString nome = proprietario ? "nome_proprietario" : "nome";
    const QString sets = QString("Usuario_nome = NEW.%1, usuario_rg = NEW.doc_rg%2, usuario_cic = NEW.doc_cic%2, "
                                 "usuario_cnpj = NEW.doc_cnpj%2")
                             .arg(nome, sufixo);
    // SQLite keeps the statements inside the trigger itself, so this text is already the complete
    // trigger.
    if (c.backend() == db::Backend::SQLite)
        return "CREATE TRIGGER AtualizaDadosDA AFTER UPDATE ON USUARIO FOR EACH ROW BEGIN UPDATE DA_DIVIDAATIVA SET " + sets +
               " WHERE cod_ligacao = NEW.cod_ligacao; END";
    // A PostgreSQL trigger calls a function, so only the function is returned here and criaGatilho
    // adds the trigger. SET search_path FROM CURRENT keeps the path in force at creation, so the
    // unqualified DA_DIVIDAATIVA does not depend on the path of the session that updates USUARIO.
    // The result of an AFTER row trigger is ignored, hence RETURN NULL.
    return "CREATE OR REPLACE FUNCTION " + c.tableName({}, "AtualizaDadosDA_f") +
           "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$ BEGIN UPDATE DA_DIVIDAATIVA SET " + sets +
           " WHERE cod_ligacao = NEW.cod_ligacao; RETURN NULL; END $f$";
}

void removeGatilho(db::Connection &c)
{
    if (c.backend() == db::Backend::SQLite) {
        c.exec("DROP TRIGGER IF EXISTS AtualizaDadosDA");
        return;
    }
    // The trigger goes before its function, because PostgreSQL refuses to drop a function that a
    // trigger still depends on. IF EXISTS lets both statements run on a database that has neither.
    c.exec("DROP TRIGGER IF EXISTS AtualizaDadosDA ON USUARIO");
    c.exec("DROP FUNCTION IF EXISTS " + c.tableName({}, "AtualizaDadosDA_f") + "()");
}

void criaGatilho(db::Connection &c, bool proprietario)
{
    // Both backends refuse a plain CREATE TRIGGER when the name is taken, so the old one has to go
    // first.
    removeGatilho(c);
    c.exec(corpoGatilho(c, proprietario));
    if (c.backend() == db::Backend::PostgreSQL)
        c.exec("CREATE TRIGGER AtualizaDadosDA AFTER UPDATE ON USUARIO FOR EACH ROW EXECUTE FUNCTION " +
           c.tableName({}, "AtualizaDadosDA_f") + "()");
}

} // namespace

void ajustaGatilhoDadosDA(db::Connection &c)
{
    // A switched-off trigger is no trigger: nothing copies the data then.
    if (le("CONTROLE", 111) != "SIM") {
        removeGatilho(c);
        return;
    }
    // inscreve_proprietario decides whose data the trigger copies; the body has to be rebuilt for
    // a change of this setting to take effect.
    const db::Rows r = c.query("SELECT inscreve_proprietario FROM da_controle WHERE cod_controleDA = 1");
    if (r.isEmpty() && c.triggerExists("AtualizaDadosDA"))
        return; // no settings row: the body stays as it was
    // Exactly "N" selects the customer's own data. Any other text, an empty one included, selects
    // the owner's, and so does a missing settings row when there is no trigger to keep.
    criaGatilho(c, r.isEmpty() || r.front().textAt(0) != "N");
}

namespace {

void gatilho(int &flag, int modo, const QString &banco)
{
    // Month-closing copies keep their trigger.
    if (!bancoPrincipal(banco) || !le("CONTROLE_INDEX", 21).trimmed().isEmpty())
        return;
    Corpo corpo;
    // The mark is written after the trigger work in the same instruction, so an error there leaves
    // index 21 empty and the step still open. It is also written when the setting led to the
    // trigger's removal.
    corpo.instrucoes << Instrucao{[] {
        ajustaGatilhoDadosDA(cc());
        grava("CONTROLE_INDEX", 21, "S");
    }, {}};
    executaPasso(passo("cc6021_AlteraTrigger_AtualizaDadosDA", kV, " - Alterando Trigger Dívida Ativa",
                       "Erro na alteração da trigger. BD Contas (Versão 6.0.21). "),
                 corpo, flag, modo, banco, cc());
}

void protocolo(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The counter table alone answers for the whole step, the attendance table and the menu row
    // included.
    corpo.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("ULTNUM_PROTOCOLO", "U"); };
    corpo.instrucoes << instrucao(tabela("ULTNUM_PROTOCOLO"), ctx)
                     << instrucao(cc(), "INSERT INTO ULTNUM_PROTOCOLO (Indice, Num_protocolo) VALUES (1, 0)")
                     << instrucao(tabela("tbProtocoloAtendimento"), ctx)
                     << Instrucao{[&ctx] {
                            // The menu row is added only if its positions are still free of it.
                            // The lambda holds ctx by reference, so ctx has to live until
                            // executaPasso returns.
                            if (!temMenu("Contas", posicoesMenu("Contas", "mnuRelProtocolo")))
                                menu(ctx, "Contas", "mnuRelProtocolo").faz();
                        }, {}};
    executaPasso(passo("cc6021_CriaTabela_tbProtocoloAtendimento", kV, " - Cria Tabela tbProtocoloAtendimento",
                       "Erro ao criar diretório de tabela para Último Número de Protocolo. BD Contas (Versão 6.0.21). "),
                 corpo, flag, modo, banco, cc());
}

// One step name covers two passes, each with its own probe, so a database that has the column in
// one table still gets it in the other. A flag other than 0 after the first pass stops the second.
void caixaEsgoto(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro na criação de campos na tabela Recad_Dados (Versão 6.0.21). ";
    passoOps(passo("cc6021_CriaCampo_RECAD_DADOS_possui_caixaEsgCalcada", kV, " - ajusta tabela Recad_Dados", L),
             [] { return rq::Existe_CampoCC("Recad_Dados", "possui_caixaEsgCalcada", "U"); },
             {coluna("RECAD_DADOS", "possui_caixaEsgCalcada", Preenchimento::padraoSoPrincipal())}, flag, modo, banco);
    if (flag != 0)
        return;
    passoOps(passo("cc6021_CriaCampo_RECAD_DADOS_possui_caixaEsgCalcada", kV, " - ajusta tabela DADOSADICIONAISUSUARIO", L),
             [] { return rq::Existe_CampoCC("DADOSADICIONAISUSUARIO", "possui_caixaEsgCalcada", "U"); },
             {coluna("DADOSADICIONAISUSUARIO", "possui_caixaEsgCalcada")}, flag, modo, banco);
}

void leituristas(int &flag, int modo, const QString &banco)
{
    // Every reader starts in municipality 1.
    passoTabela(passo("cc6021_CriaTabela_Leituristas_Municipio", kV, " - Criando tab. Leituristas_municipio",
                      "Erro na criação da tab. Leituristas_municipio (Versão 6.0.21). "),
                "Leituristas_Municipio", flag, modo, banco, [](Contexto &) {
                    // One row per reader comes from the SELECT; with no readers the table simply
                    // stays empty.
                    cc().exec("INSERT INTO Leituristas_Municipio (Cod_leiturista, Cod_municipio) "
                              "SELECT cod_leiturista, 1 FROM leituristas");
                });
}

} // namespace

// The key of each entry repeats the name its function gives to passo, so the two must be changed
// together. A QHash keeps no insertion order, so the sequence of these calls does not by itself
// set the order of running.
void etapasContas6021(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6021_CriaTabela_tbProtocoloAtendimento", protocolo);
    etapa(r, "cc6021_CriaTabela_DadosAdicionaisUsuario17", [](int &f, int m, const QString &b) {
        passoTabela(passo("cc6021_CriaTabela_DadosAdicionaisUsuario17", kV, " - Criando tabela DadosAdicionaisUsuario17",
                          "Erro ao criar tabela DadosAdicionaisUsuario17. BD Contas (Versão 6.0.21). "),
                    "DadosAdicionaisUsuario17", f, m, b);
    });
    etapa(r, "cc6021_AlteraTrigger_AtualizaDadosDA", gatilho);
    etapa(r, "cc6021_CriaCampo_RECAD_DADOS_possui_caixaEsgCalcada", caixaEsgoto);
    etapa(r, "cc6021_CriaCampos_ControleParc", [](int &f, int m, const QString &b) {
        // The probe looks at ValorEntrada and lets it speak for DescontoTotal, which comes after
        // it in the list.
        passoOps(passo("cc6021_CriaCampos_ControleParc", kV, " - ajusta tabela ControlePaarc",
                       "Erro na criação de campos na tabela ControleParc (Versão 6.0.21). "),
                 [] { return rq::Existe_CampoCC("ControleParc", "ValorEntrada", "U"); },
                 {coluna("ControleParc", "ValorEntrada", Preenchimento::padraoSoPrincipal()),
                  coluna("ControleParc", "DescontoTotal", Preenchimento::padraoSoPrincipal())},
                 f, m, b);
    });
    etapa(r, "cc6021_CriaCampo_ROTA_LEITURA_Cod_municipio", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6021_CriaCampo_ROTA_LEITURA_Cod_municipio", kV, " - Criando campos tab. Rota_leitura",
                       "Erro na criação dos campos na tab. Rota_leitura (Versão 6.0.21). "),
                 [] { return rq::Existe_CampoCC("Rota_leitura", "Cod_municipio", "U"); }, {coluna("ROTA_LEITURA", "Cod_municipio")},
                 f, m, b);
    });
    etapa(r, "cc6021_CriaTabela_Leituristas_Municipio", leituristas);
    etapa(r, "cc6021_CriaCampo_Reservatorio_Cod_municipio", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6021_CriaCampo_Reservatorio_Cod_municipio", kV, " - Criando campo na tab. Reservatorio",
                       "Erro na criação de campo da tab. Reservatorio (Versão 6.0.21). "),
                 [] { return rq::Existe_CampoCC("Reservatorio", "Cod_municipio", "U"); }, {coluna("Reservatorio", "Cod_municipio")},
                 f, m, b);
    });
    etapa(r, "cc6021_CriaMenu_mnuEstudoArrecadacao", [](int &f, int m, const QString &b) {
        passoMenu(passo("cc6021_CriaMenu_mnuEstudoArrecadacao", kV, " - Criando menu ESTUDO DE ARRECADAÇÃO",
                        "Erro na criação do menu ESTUDO DE ARRECADAÇÃO (Versão 6.0.21). "),
                  "Contas", "mnuEstudoArrecadacao", f, m, b);
    });
    etapa(r, "cc6021_CriaTabela_Municipio_operador", [](int &f, int m, const QString &b) {
        passoTabela(passo("cc6021_CriaTabela_Municipio_operador", kV, " - cria tabela Municipio_operador",
                          "Erro ao criar tabela Municipio_operador (Versão 6.0.21). "),
                    "Municipio_operador", f, m, b);
    });
    etapa(r, "cc6021_CriaMenu_mnucadMunicipioOperador", [](int &f, int m, const QString &b) {
        passoMenu(passo("cc6021_CriaMenu_mnucadMunicipioOperador", kV, " - Criando menu CADASTRO DE MUNICÍPIOS POR OPERADOR",
                        "Erro na criação do menu CADASTRO DE MUNICÍPIOS POR OPERADOR (Versão 6.0.21). "),
                  "Contas", "mnucadMunicipioOperador", f, m, b);
    });
}

} // namespace upgrade
