// Print work tables and the billing columns of the blocks 2.9.10 to 3.5.13.
#include "upgrade/etapas_contas_29_interna.h"

namespace upgrade::c29 {

namespace {

using namespace schema;

// Pads to at least two digits, so 1 gives "01" and 25 gives "25". The column names built below
// depend on this width, and existing statements find the columns by those exact names.
QString n2(int i) { return QString("%1").arg(i, 2, 10, QChar('0')); }

// A shared report work table, its lock table and the lock table's one row.
QVector<Acao> temporario(int n)
{
    // The columns go to tabela() in the order they are appended: the key, eleven text fields,
    // fifteen values, five memos and ten more values, 42 in all. The "valor" type depends on the
    // number: 01 to 05 are money, 06 to 10 integers, 11 to 15 small integers.
    QVector<Coluna> c{col("indice", VarChar(10), true)};
    for (int i = 1; i <= 5; ++i)
        c << col("campo" + n2(i), VarChar(50));
    for (int i = 6; i <= 10; ++i)
        c << col("campo" + n2(i), VarChar(150));
    c << col("campo11", VarChar(6));
    for (int i = 1; i <= 5; ++i)
        c << col("valor" + n2(i), Money());
    for (int i = 6; i <= 10; ++i)
        c << col("valor" + n2(i), Int());
    for (int i = 11; i <= 15; ++i)
        c << col("valor" + n2(i), SmallInt());
    for (int i = 1; i <= 5; ++i)
        c << col("Memo" + n2(i), Text());
    // These ten follow the memos instead of valor15. They are the same columns that the 2.9.35
    // step adds to TEMPORARIO and TEMPORARIO2; the tables made here have them from the start.
    for (int i = 16; i <= 25; ++i)
        c << col("valor" + n2(i), Money());
    // With n = 3 the names are TEMPORARIO3 and CTRL_TEMPORARIO3. The insert below spells the lock
    // table in lower case, so it counts on table names matching in any case.
    const QString nome = QString("TEMPORARIO%1").arg(n);
    // The insert must come after the lock table is created. It names no columns, so it fits only
    // while that table has its single column.
    return {cria(tabela(nome, c, {"indice"}, {{"Idx_Index01", {"campo01"}}, {"Idx_Index02", {"valor06"}}})),
            cria(tabela("CTRL_" + nome, {col("BloqReg", SmallInt(), true)}, {"BloqReg"})),
            sql(QString("insert into ctrl_temporario%1 values(1)").arg(n))};
}

// Gives one separate operation per column, in list order, unlike alteraVarias(), which takes all
// its changes to a table at once. Callers may append statements that use the new columns, since
// the adds come first.
QVector<Acao> colunas(const QString &t, const QVector<Coluna> &cs)
{
    QVector<Acao> out;
    for (const Coluna &c : cs)
        out << adiciona(t, c);
    return out;
}

// Shared by the two 2.9.16 steps, so the account and the notice work tables get the same pair. A
// change here alters both steps.
QVector<Coluna> mensagemDesconto() { return {col("MensagemDesconto_01", VarChar(150)), col("MensagemDesconto_02", VarChar(150))}; }

// Shared by the two 2.9.25 steps in the same way: two address lines and two municipalities, with
// suffixes _01 and _02.
QVector<Coluna> enderecoPersonalizado()
{
    return {col("End_Corr_Pers_01", VarChar(150)), col("End_Corr_Pers_02", VarChar(150)),
            col("End_Corr_Pers_Municipio_01", VarChar(50)), col("End_Corr_Pers_Municipio_02", VarChar(50))};
}

// A column added and given its value on the rows already there.
QVector<Acao> campo(const QString &t, const Coluna &c, const QString &valor)
{
    // The add must run before the UPDATE that names the column. The value is put into the
    // statement as SQL text, so a string brings its own quotes: "'N'" on Espelho_conta gives
    // UPDATE Espelho_conta SET ContaAntecipada = 'N'. Without a WHERE, the update reaches every
    // row of the table.
    return {adiciona(t, c), sql(QString("UPDATE %1 SET %2 = %3").arg(t, c.nome, valor))};
}

} // namespace

// Builds the definitions and returns them; no statement is run here. The list is grouped by
// subject and not by version: after 3.5.13 it starts again at 2.9.10, so a step's position does
// not tell its place among the versions.
Defs etapasImpressao()
{
    Defs d;
    // The key is the connection plus an index, so one connection can hold several rows. The
    // numbered groups appended below bring the table to 21 columns.
    QVector<Coluna> avancado{col("Cod_ligacao", Int(), true), col("Indice", SmallInt(), true)};
    for (const char *c : {"Imovel_End", "Imovel_Num", "Imovel_Compl", "Imovel_bairro"})
        avancado << col(c, VarChar(50));
    avancado << col("Hidrometro", VarChar(10));
    for (int i = 1; i <= 5; ++i)
        avancado << col("Categ" + n2(i), VarChar(50));
    avancado << col("Imagem", Binary()) << col("Observacao", Text());
    for (int i = 1; i <= 4; ++i)
        avancado << col("Critica" + n2(i), Text());
    for (int i = 1; i <= 3; ++i)
        avancado << col("Lib" + n2(i), SmallInt());
    d << DefEtapa{passo("cc2913_CriaTabela_TempAdvanced", "2.9.13", u(" - Atualizando módulo advanced"),
                        u("Erro na criação da tabela TempAdvanced. BD Contas (Versão 2.9.13). ")),
                  {cria(tabela("TempAdvanced", avancado, {"Cod_ligacao", "Indice"}))}};
    d << DefEtapa{passo("cc2916_CriaCampos_Temporario_Conta_MensagemDesconto", "2.9.16", " - Atualizando mensagem de desconto",
                        u("Erro na criação de campos na tabela Temporario_Conta. BD Contas (Versão 2.9.16). "),
                        u("Criação de campos na tabela Temporario_Conta. BD Contas (Versão 2.9.16). ")),
                  colunas("Temporario_Conta", mensagemDesconto())};
    // A step of its own for the second table, with the same version and label, so that a failure
    // is reported with the name of the table it happened on.
    d << DefEtapa{passo("cc2916_CriaCampos_Temporario_Reaviso_MensagemDesconto", "2.9.16", " - Atualizando mensagem de desconto",
                        u("Erro na criação de campos na tabela Temporario_Reaviso. BD Contas (Versão 2.9.16). "),
                        u("Criação de campos na tabela Temporario_Reaviso. BD Contas (Versão 2.9.16). ")),
                  colunas("temporario_reaviso", mensagemDesconto())};
    d << DefEtapa{passo("cc2925_CriaCampos_TEMPORARIO_CONTA_End_Corr_Pers", "2.9.25", " - Atualizando tabela TEMPORARIO_CONTA",
                        u("Erro na alteração da tabela TEMPORARIO_CONTA. BD Contas (Versão 2.9.25). ")),
                  colunas("TEMPORARIO_CONTA", enderecoPersonalizado())};
    d << DefEtapa{passo("cc2925_CriaCampos_TEMPORARIO_REAVISO_End_Corr_Pers", "2.9.25", " - Atualizando tabela TEMPORARIO_REAVISO",
                        u("Erro na alteração da tabela TEMPORARIO_REAVISO. BD Contas (Versão 2.9.25). ")),
                  colunas("temporario_reaviso", enderecoPersonalizado())};
    // The numbers must match the last loop of temporario(), so that TEMPORARIO and TEMPORARIO2 end
    // up with the same late columns as the tables 3 to 6. Ten columns on two tables make twenty
    // operations.
    QVector<Coluna> valores;
    for (int i = 16; i <= 25; ++i)
        valores << col("valor" + n2(i), Money());
    d << DefEtapa{passo("cc2935_CriaCampos_TEMPORARIO_valores", "2.9.35", " - Criando campos na tab. TEMPORARIO",
                        u("Erro na criação da tabela TEMPORARIO. BD Contas (Versão 2.9.35). ")),
                  colunas("TEMPORARIO", valores) + colunas("TEMPORARIO2", valores)};
    // The sixteen notice lines in one change; no step gives their former width (taken as 20).
    QVector<Mudanca> linhas;
    // Gives Linha01_01 to Linha08_01, then Linha01_02 to Linha08_02. Each change names the new
    // definition first, width 25, and then the former one; the flag marks that former one as
    // assumed.
    for (const char *doc : {"_01", "_02"})
        for (int i = 1; i <= 8; ++i) {
            const QString nome = "Linha" + n2(i) + doc;
            linhas << Mudanca{col(nome, VarChar(25)), col(nome, VarChar(20)), true};
        }
    d << DefEtapa{passo("cc2940_AlteraCampos_temporario_reaviso", "2.9.40", " - Ajusta campos reaviso",
                        u("Erro no ajuste do campo para o reaviso. Banco. BD Contas (Versão 2.9.40). "),
                        u("Erro no ajuste do campo para o reaviso. BD Contas (Versão 2.9.40). ")),
                  {alteraVarias("temporario_reaviso", linhas)}};
    // Each call gives three operations, so table 3 is created, locked and filled with its one lock
    // row before table 4 is begun.
    d << DefEtapa{passo("cc3000_CriaTabelas_TEMPORARIO3_4", "3.0.00", " - Criando tabela temporario",
                        u("Erro na criação da tabela TEMPORARIO. BD Contas (Versão 3.0.00). ")),
                  temporario(3) + temporario(4)};
    // Uses the same builder as the 3.0.00 step, so an edit to temporario() changes the tables of
    // both versions.
    d << DefEtapa{passo("cc3502_CriaTabelas_TEMPORARIO5_6", "3.5.02", " - Criando tabela temporario",
                        u("Erro na criação da tabela TEMPORARIO. BD Contas (Versão 3.5.02). ")),
                  temporario(5) + temporario(6)};
    // The defaults are SQL text: "''" is an empty string, and the dates take the literal form of
    // the zero date. No UPDATE follows here, so rows already present hold just what adding a
    // column with a default gives them.
    d << DefEtapa{passo("cc3513_CriaCampos_temporario_conta", "3.5.13", " - Cria campos na tab. temporario_conta",
                        u("Erro na criação de campos na tab. temporario_conta (Versão 3.5.13). ")),
                  colunas("temporario_conta", {col("num_guia_01", VarChar(25), false, "''"), col("num_guia_02", VarChar(25), false, "''"),
                                               col("dt_vencimento_01", DateTime(), false, padraoDataZero()),
                                               col("dt_vencimento_02", DateTime(), false, padraoDataZero()),
                                               col("vr_conta_01", Money(), false, "0"), col("vr_conta_02", Money(), false, "0")})};

    // Billing columns.
    d << DefEtapa{passo("cc2910_CriaCampo_Espelho_conta_ContaAntecipada", "2.9.10", " - Atualizando conta antecipada",
                        u("Erro na criação de campos na tabela Espelho_conta. BD Contas (Versão 2.9.10). "),
                        u("Criação de campos na tabela Espelho_conta. BD Contas (Versão 2.9.10). ")),
                  campo("Espelho_conta", col("ContaAntecipada", VarChar(1)), "'N'")};
    d << DefEtapa{passo("cc2910_CriaCampo_ControleImpressao_Cabec_Tipo", "2.9.10", u(" - Atualizando cabeçalhos"),
                        u("Erro na criação de campos na tabela ControleImpressao. BD Contas (Versão 2.9.10). "),
                        u("Criação de campos na tabela ControleImpressao. BD Contas (Versão 2.9.10). ")),
                  campo("ControleImpressao", col("Cabec_Tipo", SmallInt()), "0")};
    d << DefEtapa{passo("cc2915_CriaCampo_Tipo_cobranca_TipoDesconto", "2.9.15", u(" - Atualizando tipo de cobrança"),
                        u("Erro na criação de campos na tabela Tipo_Cobranca. BD Contas (Versão 2.9.15). "),
                        u("Criação de campos na tabela Tipo_cobranca. BD Contas (Versão 2.9.15). ")),
                  campo("Tipo_cobranca", col("TipoDesconto", TinyInt()), "0")};
    // Services already there start as 'S', while the flags added to Espelho_conta start as 'N'.
    d << DefEtapa{passo("cc2916_CriaCampo_Servico_aux_ServicoAgregadoConta", "2.9.16", u(" - Atualizando serviço auxiliar"),
                        u("Erro na criação de campos na tabela Serviço_Aux. BD Contas (Versão 2.9.16). "),
                        u("Criação de campos na tabela Serviço_Aux. BD Contas (Versão 2.9.16). ")),
                  campo("servico_aux", col("ServicoAgregadoConta", VarChar(1)), "'S'")};
    // These two have no box: the first failure (the column already there) ends them quietly.
    d << DefEtapa{passo("cc2917_CriaCampo_ESPELHO_CONTA_TermoQuitacao", "2.9.17", " - Atualizando tab. Espelho_conta", {}, {},
                        Tratador::EncerraSemCaixa),
                  campo("ESPELHO_CONTA", col("TermoQuitacao", VarChar(1)), "'N'")};
    // When the column exists the add fails first, so the UPDATE behind it is not reached and the
    // values already stored stay as they are.
    d << DefEtapa{passo("cc2935_CriaCampo_RESERVATORIOLCMENSAL_amostras", "2.9.35",
                        " - Criando campos na tabela RESERVATORIOLCMENSAL", {}, {}, Tratador::EncerraSemCaixa),
                  campo("RESERVATORIOLCMENSAL", col("amostras", SmallInt()), "0")};
    // The zero is given twice: the default serves rows inserted later, the update sets the rows
    // already present.
    d << DefEtapa{passo("cc3301_CriaCampo_ContaArraste_natureza", "3.3.01", " - Altera tab. ContaArraste",
                        u("Erro na alteração da tab. ContaArraste (Versão 3.3.01). "),
                        u("Criação da tab. ContaArraste (Versão 3.3.01). ")),
                  campo("contaarraste", col("natureza", Int(), true, "0"), "0")};
    // The eight columns of the former key. The list is used twice below, as the key being replaced
    // and as the beginning of the new one.
    const QStringList guias{"Cod_ligacao", "Data_Proc", "Tipo", "Indice", "Data_Ref", "Origem", "IndiceReq", "Num_Guia"};
    // The order matters: cod_servico has to exist and hold a value before it can enter the key.
    // Every row gets 0 there, so rows that were distinct under the eight former columns remain
    // distinct under the nine new ones.
    d << DefEtapa{passo("cc3301_CriaCampos_ContaArraste_Guias", "3.3.01", " - Altera tab. ContaArraste_Guias",
                        u("Erro na alteração da tab. ContaArraste_Guias (Versão 3.3.01). "),
                        u("Criação da tab. ContaArraste_Guias (Versão 3.3.01). ")),
                  colunas("contaarraste_guias", {col("tipo_reg", Int(), true, "0"), col("cod_servico", SmallInt(), true, "0"),
                                                 col("valor", Money(), true, "0")})
                      << sql("UPDATE ContaArraste_Guias SET Tipo_reg = 0, Cod_servico = 0, Valor = 0")
                      << chave("contaarraste_guias", guias + QStringList{"cod_servico"}, guias)};
    // The UPDATE names both counters, so it has to come after both adds.
    d << DefEtapa{passo("cc3500_CriaCampos_ROTA_LEITURA_Coletor", "3.5.00", " - Criando campos tab. Rota_leitura",
                        u("Erro na criação dos campos na tab. Rota_leitura (Versão 3.5.00). ")),
                  colunas("ROTA_LEITURA", {col("RegLidosColetor", Int(), true, "0"), col("CtImpressaColetor", Int(), true, "0")})
                      << sql("UPDATE ROTA_LEITURA SET RegLidosColetor = 0, CtImpressaColetor = 0")};
    // The columns come without defaults, so each is filled by its own statement; the date is bound
    // as a value, hence dataZero() and not the literal. The menu row is written out because its
    // SubItem3 is 30, and menu() leaves the positions after SubItem2 at 0.
    d << DefEtapa{passo("cc3502_CriaCampos_contaarraste_Notificacao", "3.5.02", u(" - Notificação de corte"),
                        u("Erro na criação de campos para notificação de débito. BD Contas (Versão 3.5.02). ")),
                  colunas("contaarraste", {col("Dt_Notificacao", DateTime()), col("TipoUsuario_Notif", SmallInt()),
                                           col("Nome_Notif", VarChar(50)), col("Doc_RG_Notif", VarChar(25)),
                                           col("Doc_CIC_Notif", VarChar(25)), col("Doc_CNPJ_Notif", VarChar(25))})
                      << sql("update contaarraste set dt_notificacao = ?", {dataZero()})
                      << sql("update contaarraste set TipoUsuario_Notif = 0") << sql("update contaarraste set Nome_Notif = ''")
                      << sql("update contaarraste set Doc_RG_Notif = ''") << sql("update contaarraste set Doc_CIC_Notif = ''")
                      << sql("update contaarraste set Doc_CNPJ_Notif = ''")
                      << sql("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, "
                             "NomeMenu, NomeForm, DescricaoMenu) VALUES ('Contas', 30, 90, 30, 30, 0, 0, 0, "
                             "'mnuBaixaNotificacaoReaviso', 'FrmReavisoConta_baixa', 'Baixa')")};
    return d;
}

} // namespace upgrade::c29
