#pragma once
// What the re-registration import tests share: the operator and program the
// audit rows name, layout rows, and the problem and audit rows read back.

#include "common/estado/estado.h"
#include "schema/esquema.h"
#include "harness/fixture.h"

class RecadTeste : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().ModoDesenvolvimento = true;
        rq::estado().DadosOperador = "JOAQUIM DA SILVA XAVIER";
        rq::estado().NomeExecutavel = "contas";
        rq::estado().JanelaAtiva = "FrmRecadastramento";
        // A fresh database holds the whole layout; each test writes its own rows.
        contas().exec("DELETE FROM RECAD_DADOS_LAYOUT");
        // The survey rows here name only the fields under test, and the
        // imports' rules for a field never collected are tested with it: the
        // survey's NOT NULL fields without a default take NULL here.
        schema::Tabela dados = *schema::registro().busca(schema::Banco::Contas, "RECAD_DADOS");
        for (schema::Coluna &c : dados.colunas)
            if (c.notNull && c.padrao.isEmpty() && !dados.chave.contains(c.nome, Qt::CaseInsensitive))
                c.notNull = false;
        contas().exec("DROP TABLE RECAD_DADOS");
        contas().execScript(schema::ddlTabela(dados, contas().backend(), dados.nome));
    }
    // Adds a layout row; its Indice.
    int layout(const QString &campo, const QString &modo, const QString &tabela = "USUARIO",
               const QString &uso = "S")
    {
        contas().exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                      "TabelaRelacionada, Utilizacao) VALUES (?, ?, 'TEXTO', ?, ?, ?)",
                      {campo, campo.left(30), modo, tabela, uso});
        return int(contas().scalar("SELECT MAX(Indice) FROM RECAD_DADOS_LAYOUT").toLongLong());
    }
    // Makes every `evento` (INSERT, UPDATE) of `tabela` fail for connection 2
    // with "falha de teste".
    void falhaNaLigacao2(const QString &tabela, const QString &evento)
    {
        const QString gatilho = "falha_" + tabela.toLower();
        if (contas().dialect().isSQLite()) {
            contas().exec("CREATE TRIGGER " + gatilho + " BEFORE " + evento + " ON " + tabela +
                          " WHEN NEW.cod_ligacao = 2 BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
        } else {
            contas().exec("CREATE FUNCTION " + gatilho + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                          "'falha de teste'; END $$ LANGUAGE plpgsql");
            contas().exec("CREATE TRIGGER " + gatilho + " BEFORE " + evento + " ON " + tabela +
                          " FOR EACH ROW WHEN (NEW.cod_ligacao = 2) EXECUTE FUNCTION " + gatilho + "()");
        }
    }
    // The problem texts of the connection, by field code.
    QStringList problemas(qint64 cod = 1)
    {
        QStringList r;
        for (const db::Row &l : contas().query("SELECT descricao FROM RECAD_DADOS_PROBL WHERE cod_ligacao = ? "
                                               "ORDER BY cod_campo",
                                               {cod}))
            r << l.text("descricao");
        return r;
    }
    // "label: old -> new" of each audit row of the connection.
    QStringList auditorias(qint64 cod = 1)
    {
        QStringList r;
        for (const db::Row &l : contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo FROM auditoria "
                                               "WHERE cod_ligacao = ? ORDER BY AltCad_CampoModif",
                                               {cod}))
            r << l.text("AltCad_CampoModif") + ": " + l.text("AltCad_Antigo") + " -> " + l.text("AltCad_Novo");
        return r;
    }
};
