// Block 6.0.00, field re-registration in cycles: what existed becomes
// cycle 1 (records, files, problems, connection lists), a table counts each
// cycle's exported and imported connections, and the first-generation route
// table goes. The records and the additional data get the property survey,
// its yes/no answers as codes.
#include "upgrade/etapas_contas_60_interna.h"
#include "common/sqltexto.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/catalogo.h"
#include "upgrade/sondas.h"

namespace upgrade {

// The problems' unique index takes the cycle with it.
Op indiceProblemasCiclo()
{
    // The first registered index whose columns include ciclo, in any letter case, is the one
    // built. Its definition comes from the registry, so the live step in problemas and the list in
    // opsRecad6000 get the same index.
    for (const schema::Indice &i : registrada("RECAD_DADOS_PROBL").indices)
        if (i.colunas.contains("ciclo", Qt::CaseInsensitive))
            return guardada(criaIndice("RECAD_DADOS_PROBL", i));
    // Reached when the registry holds no index over ciclo. Throwing while the operation is being
    // put together stops problemas before its cycle step adds the column, so the table is not left
    // with a cycle that its index ignores.
    throw db::Error(db::ErrorKind::Other, "RECAD_DADOS_PROBL sem índice do ciclo");
}

// The statement runs later, inside executaPasso, so the lambda keeps its own copy of the table
// name. The second member, which elsewhere in the block holds a test for passing over the
// instruction, is empty here.
Instrucao cicloUmSeHouver(const QString &tabela)
{
    // The UPDATE has no WHERE and would pull records of later cycles back to 1. What prevents it
    // is the probe of the calling step, which passes over the whole body once the ciclo column
    // exists. Keep that probe if this is used for another table.
    return {[tabela] {
                if (cc().scalar("SELECT COUNT(*) FROM " + tabela).toInt() > 0)
                    cc().exec("UPDATE " + tabela + " SET ciclo = 1");
            },
            {}};
}

namespace {

const QString kVRecad = "6.0.00 ";

// The re-registration switch. It governs the survey, the problems' columns, the filling of
// RECAD_USUARIOS, the move of the files to cycle 1 and the first row of RECAD_CICLOS. The ciclo
// columns of RECAD_DADOS and RECAD_CONTROLE, the new tables and the situacao column of
// RECAD_FISCAL are made without asking it.
bool recadLigado() { return le("CONTROLE", 152) == "S"; }

// The column must exist in the registry under that table, as the pointer found is dereferenced
// directly. Existing rows are filled by the default, which a NOT NULL column needs.
Op colunaRecad(const char *tabela, const char *nome)
{
    return adicionaColuna(tabela, *registrada(tabela).coluna(nome), Preenchimento::padrao());
}

// The route table of the file-based process, as block 4.0.07 made it.
schema::Tabela recadRota()
{
    // The description serves both the drop in usuarios and the one in opsRecad6000, so the two
    // remove the same table.
    schema::Tabela t;
    t.nome = "RECAD_ROTA";
    t.colunas = {{"num_arq", schema::Int(), true, {}},          {"ano_arq", schema::Int(), true, {}},
                 {"quadrante_zona", schema::VarChar(2), true, {}}, {"sub_quadrante_rota", schema::Int(), true, {}},
                 {"setor", schema::Int(), true, {}},             {"quadra", schema::Int(), true, {}}};
    // The six columns are all NOT NULL and together form the key.
    t.chave = {"num_arq", "ano_arq", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra"};
    return t;
}


// The cycle joins the key so that the same file number and year can stand once per cycle. The last
// list is the key as it was before. The ciclo column must be there first, so this goes after
// colunaRecad for it in both places that use it.
Op chaveControle() { return defineChave("RECAD_CONTROLE", {"num_arq", "ano_arq", "ciclo"}, {"num_arq", "ano_arq"}); }



// ------------------------------------------------------------ survey

const QString kLDados = QString::fromUtf8("Erro na criação dos campos na tab. RECAD_DADOS (Versão 6.0.00). ");
const char *const kDau = "DADOSADICIONAISUSUARIO";

// The survey columns in the block's order; `codigo` >= 0: a code of this
// block (SMALLINT NOT NULL with that default, text of its box from 6.0.15),
// otherwise the registry's column.
struct Pesquisa {
    const char *coluna;
    // The default of a code column, or -1 to keep the registry's definition. For example,
    // tipo_morador has 0 and possui_fossa has 2, the code converteSimNao gives to an answer that
    // is neither yes nor no.
    int codigo;
};
// Entries with code 2 are the same eleven columns as in kSimNao. A new yes/no column has to go
// into both lists, otherwise a survey that still holds letters would keep that answer as text.
const Pesquisa kPesquisa[] = {
    {"inscricao_estadual", -1},       {"inscricao_cadastral", -1},          {"telefone_celular", -1},
    {"telefone", -1},                 {"tipo_morador", 0},                  {"area_terreno", -1},
    {"area_construida", -1},          {"finalidade_imo", -1},               {"possui_fossa", 2},
    {"email", -1},                    {"aguaTratada_redeColetoraEsg", 2},   {"aguaPluvial_redeEsgoto", 2},
    {"caixa_separadora", 2},          {"manutencao_caixaSeparadora", -1},   {"periodicidade_manutCaixaSepar", -1},
    {"possui_reservat_inferior", 2},  {"vol_reservat_inferior", -1},        {"possui_reservat_superior", 2},
    {"vol_reservat_superior", -1},    {"possui_piscina", 2},                {"tamanho_piscina", -1},
    {"vol_piscina", -1},              {"possui_jardim", 2},                 {"tamanho_jardim", -1},
    {"possui_caixaDiluidora", 2},     {"local_caixaDiluidora", 0},          {"rg_prop", -1},
    {"cpf_prop", -1},                 {"cnpj_prop", -1},                    {"inscricao_estadual_prop", -1},
    {"obs_impedimento", -1},          {"local_hidrometro", 0},              {"nome_informante", -1},
    {"possui_caixaDagua", 2},         {"qntd_caixaDagua", -1},              {"vol_caixaDagua", -1},
    {"capturou_foto", -1},            {"lanc_esg_outrasFontes", 2},
};
const char *const kSubCategorias[] = {"sub_categ_dom", "sub_categ_com", "sub_categ_ind", "sub_categ_pub", "sub_categ_out"};

// The yes/no answers, in the order they are converted.
const char *const kSimNao[] = {"possui_fossa",          "aguaTratada_redeColetoraEsg", "aguaPluvial_redeEsgoto",
                               "caixa_separadora",      "possui_reservat_inferior",    "possui_reservat_superior",
                               "possui_piscina",        "possui_jardim",               "possui_caixaDiluidora",
                               "possui_caixaDagua",     "lanc_esg_outrasFontes"};

// The additional-data fields of the survey and their layout rows.
struct Adicional {
    // The column name must also stand in kPesquisa when it is a code, since adicionaPesquisa looks
    // the code up there. The title goes into the layout row.
    const char *coluna, *titulo;
    // Chooses the layout's data type, "Texto" or "Número". It describes the field to the layout
    // and does not set the type of the database column.
    bool texto;
    // Length written to the layout row; the numeric fields carry 0.
    int tamanho;
};
// The order matters: layoutAdicionais numbers the rows by position from 13, so possui_fossa, the
// fifth entry, is shown at place 17. Inserting an entry in the middle shifts those after it.
const Adicional kAdicionais[] = {
    {"inscricao_estadual", "Inscrição Estadual do Usuário", true, 20},
    {"tipo_morador", "Tipo de Morador", false, 0},
    {"area_terreno", "Área do Terreno", false, 0},
    {"finalidade_imo", "Finalidade do Imóvel", true, 50},
    {"possui_fossa", "Possui Fossa", false, 0},
    {"aguaTratada_redeColetoraEsg", "Rede Água Trat_Rede Colet Esg", false, 0},
    {"aguaPluvial_redeEsgoto", "Lança Água Pluvial na Rede Esg", false, 0},
    {"caixa_separadora", "Possui caixa separadora", false, 0},
    {"manutencao_caixaSeparadora", "Realiza Manut caixa separadora", true, 1},
    {"periodicidade_manutCaixaSepar", "Periodicidade Manut cxa separ", false, 0},
    {"possui_reservat_inferior", "Possui reservatório inferior", false, 0},
    {"vol_reservat_inferior", "Volume reservatório inferior", false, 0},
    {"possui_reservat_superior", "Possui reservatório superior", false, 0},
    {"vol_reservat_superior", "Volume reservatório superior", false, 0},
    {"possui_piscina", "Possui Piscina", false, 0},
    {"tamanho_piscina", "Tamanho da Piscina", false, 0},
    {"vol_piscina", "Volume da Piscina", false, 0},
    {"possui_jardim", "Possui Jardim", false, 0},
    {"tamanho_jardim", "Tamanho do Jardim", false, 0},
    {"possui_caixaDiluidora", "Possui Caixa Diluidora", false, 0},
    {"local_caixaDiluidora", "Localização da Caixa Diluidora", false, 0},
    {"inscricao_estadual_prop", "Inscrição Estadual do Propriet", true, 20},
    {"local_hidrometro", "Localização do Hidrometro", false, 0},
    {"possui_caixaDagua", "Possui Caixa Dagua", false, 0},
    {"qntd_caixaDagua", "Quantidade de Caixa Dagua", false, 0},
    {"vol_caixaDagua", "Volume Caixa Dagua", false, 0},
    {"lanc_esg_outrasFontes", "Lanç esg proven outras fontes", false, 0},
};

// The comparison is exact, including letter case, so the spelling has to match kPesquisa. An
// unknown name gives -1, the same answer as a column without a code, and then the registry's
// definition is used unchanged.
int codigoPesquisa(const char *coluna)
{
    for (const Pesquisa &p : kPesquisa)
        if (qstrcmp(p.coluna, coluna) == 0)
            return p.codigo;
    return -1;
}

// Starts from the registry's column and, for a code, replaces type, nullability and default while
// keeping the name. possui_fossa thus becomes SMALLINT NOT NULL default 2, while area_terreno,
// with -1, stays as registered.
schema::Coluna colunaPesquisa(const QString &tabela, const char *nome)
{
    schema::Coluna c = *registrada(tabela).coluna(nome);
    // The test is >= 0 and not > 0 because 0 is a real default, as in tipo_morador.
    if (const int codigo = codigoPesquisa(nome); codigo >= 0) {
        c.tipo = schema::SmallInt();
        c.notNull = true;
        c.padrao = QString::number(codigo);
    }
    return c;
}

// Used for RECAD_DADOS and for the additional data alike, so a survey column has the same code and
// default in both tables.
Op adicionaPesquisa(const QString &tabela, const char *nome)
{
    return adicionaColuna(registrada(tabela).nome, colunaPesquisa(tabela, nome), Preenchimento::padrao());
}

// A function of its own because the live step and opsRecad6000 must add the same column.
Op opCicloDados() { return colunaRecad("RECAD_DADOS", "ciclo"); }
// The new key is the registry's; the last list is the former key, without the cycle. It has to
// follow opCicloDados.
Op opChaveDados() { return defineChave("RECAD_DADOS", registrada("RECAD_DADOS").chave, {"num_arq", "ano_arq", "tipo_reg", "cod_ligacao"}); }

// The older text of the source-of-water answer as a code, without a default
// (NOT NULL in the survey since 4.0.07).
Op opFontePropria(const QString &tabela)
{
    // The name is taken in the registry's spelling for both the new and the former definition, so
    // the operation changes the type and not the name.
    const QString nome = registrada(tabela).coluna("fonte_propria")->nome;
    // RECAD_DADOS had the answer as NOT NULL; in the additional data it was nullable. The former
    // definition has to say so, because the two tables start from different states.
    const bool antesNotNull = tabela.compare("RECAD_DADOS", Qt::CaseInsensitive) == 0;
    // First the new definition, then the former one. This describes the change for opsRecad6000;
    // on a live database criaCamposDados uses converteSimNao instead, which also rewrites the
    // letters.
    return alteraColuna(registrada(tabela).nome, {nome, schema::SmallInt(), true, {}}, {nome, schema::VarChar(1), antesNotNull, {}});
}

// Keeps the order of kPesquisa, in which the columns are added to the table.
QVector<Op> opsPesquisaDados()
{
    QVector<Op> o;
    for (const Pesquisa &p : kPesquisa)
        o << adicionaPesquisa("RECAD_DADOS", p.coluna);
    return o;
}

QVector<Op> opsSubCategorias()
{
    QVector<Op> o;
    for (const char *c : kSubCategorias)
        o << colunaRecad("RECAD_DADOS", c);
    return o;
}

// Follows kAdicionais, not kPesquisa: the additional data takes just the fields that also get a
// layout row.
QVector<Op> opsPesquisaAdicionais()
{
    QVector<Op> o;
    for (const Adicional &a : kAdicionais)
        o << adicionaPesquisa(kDau, a.coluna);
    return o;
}

// False for a missing column as well as for one of another type. The probes written as !ehTexto
// therefore pass over both a converted column and one that is not there.
bool ehTexto(const QString &tabela, const QString &coluna)
{
    const auto a = colunaAtual(cc(), tabela, coluna);
    return a && a->coluna.tipo.kind == schema::Kind::VarChar;
}

// 'N' 0, 'S' 1, anything else (blank, NULL) 2, as the server compared them
// (any case, trailing blanks aside); then SMALLINT NOT NULL, the answers
// with the default 2.
void converteSimNao(Contexto &ctx, const QString &tabela, const QStringList &colunas, bool comPadrao)
{
    // PostgreSQL would cast a text default to the number: it goes first.
    QVector<Mudanca> semPadrao, m;
    // Three lists are filled side by side in one pass: the assignments, the changes that drop a
    // default, and the final type changes.
    QStringList sets;
    for (const QString &nome : colunas) {
        // The column is read from the database as it stands. One that is missing or no longer
        // VARCHAR is left out, so a second run, or one over a partly converted table, touches just
        // what is still text.
        const auto a = colunaAtual(cc(), tabela, nome);
        if (!a || a->coluna.tipo.kind != schema::Kind::VarChar)
            continue;
        // A copy without the default: the target of the first change and the starting point of the
        // second, which runs once the default is gone.
        schema::Coluna texto = a->coluna;
        texto.padrao.clear();
        if (!a->coluna.padrao.isEmpty())
            semPadrao.push_back({texto, a->coluna});
        // The codes are quoted because the column is still text when the UPDATE runs. 's ' becomes
        // '1', 'n' becomes '0', and NULL matches neither test and falls to the ELSE as '2'.
        sets << QString("%1 = CASE WHEN UPPER(RTRIM(%1)) = 'N' THEN '0' WHEN UPPER(RTRIM(%1)) = 'S' THEN '1' ELSE '2' END").arg(nome);
        m.push_back({{nome, schema::SmallInt(), true, comPadrao ? QString("2") : QString()}, texto});
    }
    // Without a text column there is nothing to set, and the UPDATE below would have an empty SET.
    if (m.isEmpty())
        return;
    // The rewriting must come before the type change: afterwards each value is a digit that
    // converts to SMALLINT, and no NULL is left to break the NOT NULL. One statement covers the
    // columns together.
    cc().exec("UPDATE " + tabela + " SET " + sets.join(", "));
    if (!semPadrao.isEmpty())
        alteraColunas(tabela, semPadrao)->executa(ctx);
    // The last change sets SMALLINT NOT NULL. The default 2 comes back here for the answers;
    // fonte_propria is called with comPadrao false and ends without one.
    alteraColunas(tabela, m)->executa(ctx);
}

QStringList simNao()
{
    QStringList l;
    for (const char *c : kSimNao)
        l << c;
    return l;
}

// The fields follow the twelve older versions gave the layout, in number and
// place (a fresh installation's numbers); a number an installation's own
// field holds gives way to the next one free.
void layoutAdicionais()
{
    // The counter supplies both the wanted Indice and the place on screen.
    int ordem = 13;
    for (const Adicional &a : kAdicionais) {
        // The lookup runs again for each field, after the previous row was inserted, so a number
        // just taken is seen as used. If an own field holds 17, possui_fossa gets another Indice
        // but still has OrdemVisualizacao 17.
        const qint64 indice = numeroLivre(cc(), "DADOSADICIONAISUSUARIOLAYOUT", "Indice", ordem);
        cc().exec("INSERT INTO DADOSADICIONAISUSUARIOLAYOUT (Indice, Campo, TituloCampo, TipoDados, Tamanho, ItensCaixaOpcao, "
                  "OrdemVisualizacao, Editavel, EnviaColetor) VALUES (?, ?, ?, ?, ?, '', ?, 'S', '')",
                  {indice, QString(a.coluna), QString::fromUtf8(a.titulo), a.texto ? QString("Texto") : QString::fromUtf8("Número"),
                   a.tamanho, ordem++});
    }
}

// Brings RECAD_DADOS and the additional data to the survey in a fixed sequence. Each part probes
// for its own result, so a run that stopped halfway can go on from there. Any part that sets flag
// stops those after it.
void criaCamposDados(int &flag, int modo, const QString &banco)
{
    // The instructions and lambdas below refer to this context, so it has to live until the last
    // part has run.
    Contexto ctx = contexto(banco);
    // Same step name and error text as the next one, but without version and label, for the parts
    // that announce nothing.
    const Passo semStatus{"cc6000_CriaCampos_RECAD_DADOS", {}, {}, kLDados};
    const Passo pesquisa{"cc6000_CriaCampos_RECAD_DADOS", kVRecad, " - Criando campos tab. RECAD_DADOS", kLDados};
    // Runs one part as a step of its own. After a failure it returns at once, which lets the calls
    // below follow one another without testing flag.
    auto parte = [&](const Passo &p, std::function<bool()> sonda, QVector<Instrucao> instrucoes) {
        if (flag != 0)
            return;
        Corpo corpo;
        corpo.sondaAntes = std::move(sonda);
        corpo.instrucoes = std::move(instrucoes);
        executaPasso(p, corpo, flag, modo, banco, cc());
    };
    // Turns operations into instructions in the given order, which matters for the cycle: column
    // first, then key.
    auto ops = [&](const QVector<Op> &lista) {
        QVector<Instrucao> i;
        for (const Op &op : lista)
            i << instrucao(op, ctx);
        return i;
    };

    // Whatever the switch, the records take their cycle.
    parte({"cc6000_CriaCampos_RECAD_DADOS", "6.0.00", " - Criando campo na tabela RECAD_DADOS", kLDados},
          [] { return rq::Existe_CampoCC("Recad_Dados", "Ciclo", "U"); },
          ops({opCicloDados(), opChaveDados()}) << cicloUmSeHouver("RECAD_DADOS"));
    // The switch is tested after the cycle part, since the rest concerns the survey alone.
    if (flag != 0 || !recadLigado())
        return;

    // An older survey whose answers are letters keeps its rows, key and
    // defaults: the columns are converted in place.
    if (!rq::Existe_CampoCC("recad_dados", "inscricao_estadual", "U"))
        parte(pesquisa, {}, ops(opsPesquisaDados()));
    else if (ehTexto("RECAD_DADOS", "possui_fossa"))
        parte(semStatus, {}, {Instrucao{[&] { converteSimNao(ctx, "RECAD_DADOS", simNao(), true); }, {}}});
    // The first of the five columns stands for the group, as they are added together in one step.
    parte(pesquisa, [] { return rq::Existe_CampoCC("recad_dados", "sub_categ_dom", "U"); }, ops(opsSubCategorias()));
    parte(semStatus, [] { return rq::Existe_CampoCC("recad_dados", "observacao_estendida", "U"); },
          ops({colunaRecad("RECAD_DADOS", "observacao_estendida")}));
    // Passed over when the column is already a number. The false leaves it without a default.
    parte(semStatus, [] { return !ehTexto("RECAD_DADOS", "fonte_propria"); },
          {Instrucao{[&] { converteSimNao(ctx, "RECAD_DADOS", {"fonte_propria"}, false); }, {}}});
    // Has no probe, but needs none: the WHERE finds only rows still marked 'Texto', so a repeated
    // run changes nothing.
    parte(semStatus, {},
          {instrucao(cc(), "UPDATE DADOSADICIONAISUSUARIOLAYOUT SET TipoDados = ?, Tamanho = 0 WHERE campo = 'fonte_propria' AND "
                           "TipoDados = 'Texto'",
                     {QString::fromUtf8("Número")})});

    // The column inscricao_estadual stands for the whole group, layout rows included, so a table
    // that has it does not get the layout rows a second time. There are three cases: no survey,
    // which adds rows and columns; a survey in letters, which is converted; and one already in
    // codes, which is left alone.
    if (!rq::Existe_CampoCC(kDau, "inscricao_estadual", "U"))
        parte(semStatus, {}, QVector<Instrucao>{Instrucao{layoutAdicionais, {}}} + ops(opsPesquisaAdicionais()));
    else if (ehTexto(kDau, "possui_fossa"))
        parte(semStatus, {}, {Instrucao{[&] { converteSimNao(ctx, kDau, simNao(), true); }, {}}});
    parte(semStatus, [] { return !ehTexto(kDau, "fonte_propria"); },
          {Instrucao{[&] { converteSimNao(ctx, kDau, {"fonte_propria"}, false); }, {}}});
}

// Two steps with the same name and messages, one per column, each with its own probe, so a
// database that already has observacao still gets ciclo.
void problemas(int &flag, int modo, const QString &banco)
{
    if (!recadLigado())
        return;
    Contexto ctx = contexto(banco);
    const Passo p{"cc6000_CriaCampos_RECAD_DADOS_PROBL", kVRecad, " - Criando campos tab. RECAD_DADOS_PROBL",
                  QString::fromUtf8("Erro na criação dos campos na tab. RECAD_DADOS_PROBL (Versão 6.0.00). ")};
    Corpo observacao;
    observacao.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "observacao", "U"); };
    observacao.instrucoes << instrucao(colunaRecad("RECAD_DADOS_PROBL", "observacao"), ctx);
    executaPasso(p, observacao, flag, modo, banco, cc());
    // Without the first column the cycle step is not tried.
    if (flag != 0)
        return;
    Corpo ciclo;
    ciclo.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "ciclo", "U"); };
    // The order is needed: the column must exist before the rows can be set to 1, and the unique
    // index, which contains ciclo, comes last.
    ciclo.instrucoes << instrucao(colunaRecad("RECAD_DADOS_PROBL", "ciclo"), ctx) << cicloUmSeHouver("RECAD_DADOS_PROBL")
                     << instrucao(indiceProblemasCiclo(), ctx);
    executaPasso(p, ciclo, flag, modo, banco, cc());
}

void usuarios(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // An existing table passes over the whole body, including the filling and the drop of the
    // route table.
    corpo.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("RECAD_USUARIOS", "U"); };
    corpo.instrucoes
        << instrucao(criaTabela(registrada("RECAD_USUARIOS")), ctx)
        << Instrucao{[] {
               // Takes the connections from the records of type 1. The older key held file, year,
               // type and connection, so one type gives one row per file and connection. With the
               // switch off the table stays empty.
               if (recadLigado() && cc().scalar("SELECT COUNT(*) FROM RECAD_USUARIOS").toInt() == 0)
                   cc().exec("INSERT INTO RECAD_USUARIOS (Num_arq, Ano_arq, Ciclo, Cod_ligacao) SELECT num_arq, ano_arq, 1, "
                             "cod_ligacao FROM RECAD_DADOS WHERE tipo_reg = 1");
           }, {}}
        // A database that never had the route table has nothing to drop.
        << Instrucao{[&] { apagaTabela(recadRota())->executa(ctx); }, [] { return !cc().tableExists("RECAD_ROTA"); }};
    executaPasso({"cc6000_CriaTabela_RECAD_USUARIOS", kVRecad, " - Criando tab. RECAD_USUARIOS",
                  QString::fromUtf8("Erro na criação da tabela RECAD_USUARIOS (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

void controleCiclo(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("Recad_Controle", "Ciclo", "U"); };
    // The key changes while the rows share one cycle value. Moving them all to 1 afterwards cannot
    // cause duplicates, as number and year alone were unique before.
    corpo.instrucoes << instrucao(colunaRecad("RECAD_CONTROLE", "ciclo"), ctx) << instrucao(chaveControle(), ctx)
                     << Instrucao{[] {
                            if (recadLigado()) // otherwise the files stay in cycle 0
                                cc().exec("UPDATE RECAD_CONTROLE SET ciclo = 1");
                        }, {}};
    executaPasso({"cc6000_CriaCampo_RECAD_CONTROLE_ciclo", "6.0.00", " - Criando campo na tabela RECAD_CONTROLE",
                  QString::fromUtf8("Erro ao criar campo na tabela RECAD_CONTROLE. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// Works in three steps: read the processing month, create the table, write the row of cycle 1. The
// counts use RECAD_USUARIOS and the cycle in RECAD_CONTROLE, so usuarios and controleCiclo must
// have run before it.
void ciclos(int &flag, int modo, const QString &banco)
{
    const QString L = QString::fromUtf8("Erro na criação da tabela RECAD_CICLOS (Versão 6.0.00). ");
    Contexto ctx = contexto(banco);
    std::optional<QString> origem;
    Corpo mes;
    // The month is read inside a step so that a failure there goes through executaPasso with the
    // message of this table. The result leaves the lambda through origem.
    mes.instrucoes << Instrucao{[&] { origem = mesProcessamento(cc()); }, {}};
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", {}, {}, L}, mes, flag, modo, banco, cc());
    // Without a processing month not even the table is created, because its first row needs the
    // month as data_ref_origem.
    if (flag != 0 || !origem)
        return;
    Corpo cria;
    cria.sondaAntes = [] { return rq::Existe_ObjetoBD_NoLock("RECAD_CICLOS", "U"); };
    cria.instrucoes << instrucao(criaTabela(registrada("RECAD_CICLOS")), ctx);
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", kVRecad, " - Criando tab. RECAD_CICLOS", L}, cria, flag, modo, banco, cc());
    if (flag != 0 || !recadLigado())
        return;
    Corpo primeiro;
    // The row has a probe separate from the table's: a table that exists but is empty, for
    // instance one made with the switch off, can still receive cycle 1.
    primeiro.sondaAntes = [] { return cc().scalar("SELECT COUNT(*) FROM RECAD_CICLOS").toInt() != 0; };
    // %1 takes the test on the file's situacao. With 30 connections in a file at '1' and 20 in one
    // at '2', exportados is 30 and importados 20; a value above '2' or a NULL counts in neither.
    const QString conta = "(SELECT COUNT(*) FROM RECAD_USUARIOS ru INNER JOIN RECAD_CONTROLE rc ON ru.num_arq = rc.Num_arq AND "
                          "ru.ano_arq = rc.Ano_arq WHERE rc.situacao %1 AND rc.ciclo = 1)";
    // The current-cycle setting is written in the same body, after the row, so it is not touched
    // when the table already has cycles.
    primeiro.instrucoes << instrucao(cc(), "INSERT INTO RECAD_CICLOS (ciclo, exportados, importados, situacao, data_ref_origem) "
                                           "VALUES (1, " + conta.arg("< '2'") + ", " + conta.arg("= '2'") + ", 'A', ?)",
                                     {*origem})
                        << Instrucao{[] { grava("Recadastramento", 1, "1"); }, {}};
    executaPasso({"cc6000_CriaTabela_RECAD_CICLOS", {}, {}, L}, primeiro, flag, modo, banco, cc());
}

void fiscalSituacao(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // One nullable-or-default column from the registry, added whatever the switch says; the probe
    // lets the step be repeated.
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("Recad_Fiscal", "situacao", "U"); };
    corpo.instrucoes << instrucao(colunaRecad("RECAD_FISCAL", "situacao"), ctx);
    executaPasso({"cc6000_CriaCampo_RECAD_FISCAL_situacao", "6.0.00", " - Criando campo na tabela RECAD_FISCAL",
                  QString::fromUtf8("Erro ao criar campo na tabela RECAD_FISCAL. BD Contas (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

} // namespace

// The keys must equal the names by which the steps are called and reported. A QHash keeps no
// order, so the sequence that ciclos depends on is not set here.
void etapasRecad6000(QHash<QString, Etapa> &r)
{
    r.insert("cc6000_CriaCampos_RECAD_DADOS", criaCamposDados);
    r.insert("cc6000_CriaCampos_RECAD_DADOS_PROBL", problemas);
    r.insert("cc6000_CriaTabela_RECAD_USUARIOS", usuarios);
    r.insert("cc6000_CriaCampo_RECAD_CONTROLE_ciclo", controleCiclo);
    r.insert("cc6000_CriaTabela_RECAD_CICLOS", ciclos);
    r.insert("cc6000_CriaCampo_RECAD_FISCAL_situacao", fiscalSituacao);
}

// The block's net change to the schema as plain operations, without probes, switch or data
// statements. A change to a step above has to be repeated here unless both share the same
// function.
QVector<Op> opsRecad6000()
{
    // The yes/no columns appear here directly as codes; the conversion from letters exists only in
    // the live step.
    QVector<Op> o{opCicloDados(), opChaveDados()};
    o << opsPesquisaDados() << opsSubCategorias() << colunaRecad("RECAD_DADOS", "observacao_estendida")
      << opFontePropria("RECAD_DADOS") << opsPesquisaAdicionais() << opFontePropria(kDau);
    // As in the steps, each ciclo column comes before the index or key that includes it.
    return o + QVector<Op>{colunaRecad("RECAD_DADOS_PROBL", "observacao"), colunaRecad("RECAD_DADOS_PROBL", "ciclo"),
            indiceProblemasCiclo(), criaTabela(registrada("RECAD_USUARIOS")), apagaTabela(recadRota()),
            colunaRecad("RECAD_CONTROLE", "ciclo"), chaveControle(),
            criaTabela(registrada("RECAD_CICLOS")), colunaRecad("RECAD_FISCAL", "situacao")};
}

} // namespace upgrade
