// Block 6.0.15, the re-registration records in cycles (for a database that
// missed them in 6.0.00) and the layout's option boxes as text: a number of
// the old records becomes its code padded with zeros to the box's width.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "upgrade/sondas.h"

namespace upgrade {

namespace {

using namespace b6013;

const QString kV = "6.0.15 ";
const char *const kL = "Erro no ajuste de campos da tabela Recad_Dados (Versão 6.0.15). ";
const char *const kDau = "DADOSADICIONAISUSUARIO";

// The option boxes that were whole numbers before this block, as the
// blocks that made them left them (4.0.07 and 6.0.00 codes, 4.0.10 and
// 4.0.11 kinds); the additional data's were made with the same numbers.
struct Anterior {
    const char *coluna;
    schema::Tipo tipo;
    bool notNull;
    const char *padrao;
    bool adicional; // the additional data has it too
};

const Anterior kAnteriores[] = {
    {"tipo_servico", schema::SmallInt(), false, "", false},
    {"situacao", schema::SmallInt(), false, "", false},
    {"ocupacao_imovel", schema::SmallInt(), false, "", true},
    {"tipo_diametro", schema::SmallInt(), false, "", true},
    {"tipo_situacao_hid", schema::SmallInt(), false, "", true},
    {"tipo_hidrometro", schema::SmallInt(), false, "", false},
    {"tipo_cavalete", schema::SmallInt(), false, "", true},
    {"tipo_abrigo", schema::SmallInt(), false, "", true},
    {"tipo_paviment_leito", schema::SmallInt(), false, "", true},
    {"tipo_paviment_passeio", schema::SmallInt(), false, "", true},
    {"fonte_propria", schema::SmallInt(), true, "", true},
    {"tipo_registro", schema::Int(), true, "0", true},
    {"Tipo_fonte_propria", schema::Int(), true, "0", true},
    {"tipo_morador", schema::SmallInt(), true, "0", true},
    {"possui_fossa", schema::SmallInt(), true, "2", true},
    {"aguaTratada_redeColetoraEsg", schema::SmallInt(), true, "2", true},
    {"aguaPluvial_redeEsgoto", schema::SmallInt(), true, "2", true},
    {"caixa_separadora", schema::SmallInt(), true, "2", true},
    {"possui_reservat_inferior", schema::SmallInt(), true, "2", true},
    {"possui_reservat_superior", schema::SmallInt(), true, "2", true},
    {"possui_piscina", schema::SmallInt(), true, "2", true},
    {"possui_jardim", schema::SmallInt(), true, "2", true},
    {"possui_caixaDiluidora", schema::SmallInt(), true, "2", true},
    {"local_caixaDiluidora", schema::SmallInt(), true, "0", true},
    {"local_hidrometro", schema::SmallInt(), true, "0", true},
    {"possui_caixaDagua", schema::SmallInt(), true, "2", true},
    {"lanc_esg_outrasFontes", schema::SmallInt(), true, "2", true},
};

// The additional data's own column of that name: for these the 4.0.10 and
// 4.0.11 steps made small numbers without a default.
schema::Coluna anteriorAdicional(const Anterior &a)
{
    const QString nome = registrada(kDau).coluna(a.coluna)->nome;
    if (nome.compare("tipo_registro", Qt::CaseInsensitive) == 0 || nome.compare("tipo_fonte_propria", Qt::CaseInsensitive) == 0)
        return {nome, schema::SmallInt(), false, {}};
    return {nome, a.tipo, a.notNull, a.padrao};
}

// Two changes: PostgreSQL would cast the old default to the new type
// before setting the new one.
QVector<Op> opcoesDaTabela(const QString &tabela)
{
    QVector<Mudanca> tipos, padroes;
    for (const Anterior &a : kAnteriores) {
        if (tabela == kDau && !a.adicional)
            continue;
        const schema::Coluna nova = colunaRegistrada(tabela, a.coluna);
        schema::Coluna semPadrao = nova;
        semPadrao.padrao.clear();
        // 4.0.07 to 4.0.11 made every survey column NOT NULL.
        tipos.push_back({semPadrao, tabela == kDau ? anteriorAdicional(a) : schema::Coluna{nova.nome, a.tipo, true, a.padrao}});
        padroes.push_back({nova, semPadrao});
    }
    return {alteraColunas(registrada(tabela).nome, tipos), alteraColunas(registrada(tabela).nome, padroes)};
}

// ------------------------------------------------------------- cycles

// The live database's old records and problems go to cycle 1 and their
// observations read ''; a month-closing copy keeps the defaults.
void ciclos(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    const bool principal = bancoPrincipal(banco);
    const Passo semStatus = passo("cc6015_CriaCampos_RECAD_DADOS", {}, "", kL);

    Corpo dados;
    dados.sondaAntes = [] { return rq::Existe_CampoCC("Recad_Dados", "Ciclo", "U"); };
    dados.instrucoes << instrucao(coluna("RECAD_DADOS", "ciclo", Preenchimento::padrao()), ctx)
                     << instrucao(defineChave("RECAD_DADOS", registrada("RECAD_DADOS").chave, {"num_arq", "ano_arq", "tipo_reg", "cod_ligacao"}),
                                  ctx);
    if (principal)
        dados.instrucoes << cicloUmSeHouver("RECAD_DADOS");
    executaPasso(passo("cc6015_CriaCampos_RECAD_DADOS", "6.0.15", " - Criando campo na tabela RECAD_DADOS", kL), dados, flag, modo,
                 banco, cc());
    if (flag != 0)
        return;

    Corpo observacao;
    observacao.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "observacao", "U"); };
    observacao.instrucoes << instrucao(coluna("RECAD_DADOS_PROBL", "observacao", soPrincipal()), ctx);
    executaPasso(semStatus, observacao, flag, modo, banco, cc());
    if (flag != 0)
        return;

    Corpo problemas;
    problemas.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados_probl", "ciclo", "U"); };
    problemas.instrucoes << instrucao(coluna("RECAD_DADOS_PROBL", "ciclo", Preenchimento::padrao()), ctx);
    if (principal)
        problemas.instrucoes << cicloUmSeHouver("RECAD_DADOS_PROBL");
    problemas.instrucoes << instrucao(indiceProblemasCiclo(), ctx);
    executaPasso(semStatus, problemas, flag, modo, banco, cc());
}

// ------------------------------------------------------ option boxes

struct Caixa {
    schema::Coluna atual;
    int largura;
};

// The columns of `tabela` among `nomes` (by layout name, any case) that
// are not yet text of the box's width, NOT NULL with ''.
QVector<Caixa> aConverter(const QString &tabela, const QHash<QString, int> &larguras, bool soNumeros)
{
    QVector<Caixa> out;
    const auto t = leTabela(cc(), tabela);
    if (!t)
        return out;
    for (const ColunaLida &c : t->colunas) {
        const auto l = larguras.constFind(c.nome.toLower());
        if (l == larguras.constEnd() || !c.tipoModelo)
            continue;
        const schema::Kind k = c.tipoModelo->kind;
        const bool numero = k == schema::Kind::SmallInt || k == schema::Kind::Int;
        const bool pronta = *c.tipoModelo == schema::VarChar(*l) && c.notNull && padraoNormalizado(c.padrao) == "''";
        if (soNumeros ? numero : !pronta)
            out.push_back({{c.nome, *c.tipoModelo, c.notNull, c.padrao}, *l});
    }
    return out;
}

// In place: text of the box's width (a number too wide for it stops the
// step rather than lose digits), then each value padded with zeros on the
// left, NULL as '', then NOT NULL with ''.
void converte(Contexto &ctx, const QString &tabela, const QVector<Caixa> &caixas)
{
    if (caixas.isEmpty())
        return;
    QVector<Mudanca> frouxas, finais;
    QStringList sets;
    for (const Caixa &c : caixas) {
        const QString n = c.atual.nome;
        if (cc().scalar("SELECT COUNT(*) FROM " + tabela + " WHERE LENGTH(CAST(" + n + " AS VARCHAR(30))) > ?", {c.largura}).toInt() > 0)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 tem valores de mais de %3 caracteres.")
                                                      .arg(tabela, n)
                                                      .arg(c.largura));
        const schema::Coluna frouxa{n, schema::VarChar(c.largura), false, {}};
        frouxas.push_back({frouxa, c.atual});
        finais.push_back({{n, schema::VarChar(c.largura), true, "''"}, frouxa});
        sets << QString("%1 = CASE WHEN %1 IS NULL THEN '' WHEN LENGTH(%1) < %2 THEN SUBSTR('%3', 1, %2 - LENGTH(%1)) || %1 ELSE %1 END")
                    .arg(n)
                    .arg(c.largura)
                    .arg(QString(c.largura, QChar('0')));
    }
    alteraColunas(tabela, frouxas)->executa(ctx);
    cc().exec("UPDATE " + tabela + " SET " + sets.join(", "));
    alteraColunas(tabela, finais)->executa(ctx);
}

// The layout's option boxes by column name (lower case) and width.
QHash<QString, int> caixasDoLayout(bool soAdicionais)
{
    QHash<QString, int> out;
    for (const db::Row &r : cc().query("SELECT Campo, Tamanho, TabelaRelacionada FROM RECAD_DADOS_LAYOUT WHERE TipoDados = ?",
                                       {QString::fromUtf8("CAIXA DE OPÇÕES")}))
        if (!soAdicionais || r.textAt(2).trimmed().compare(kDau, Qt::CaseInsensitive) == 0)
            out.insert(r.textAt(0).trimmed().toLower(), r.integer("Tamanho"));
    return out;
}

void opcoes(int &flag, int modo, const QString &banco)
{
    if (!bancoPrincipal(banco) || !rq::Existe_CampoCC("RECAD_DADOS", "tipo_servico", "U"))
        return;
    Contexto ctx = contexto(banco);
    QVector<Caixa> recad;
    Corpo lista;
    lista.instrucoes << Instrucao{[&] { recad = aConverter("RECAD_DADOS", caixasDoLayout(false), true); }, {}};
    executaPasso(passo("cc6015_CriaCampos_RECAD_DADOS", {}, "", kL), lista, flag, modo, banco, cc());
    if (flag != 0 || recad.isEmpty())
        return;

    // The additional data keeps its own values; only the fields the layout
    // gives to it (its Tipo_servico and Situacao are other fields, numbers
    // the re-registration import writes).
    Corpo corpo;
    corpo.instrucoes << Instrucao{[&] { converte(ctx, "RECAD_DADOS", recad); }, {}}
                     << Instrucao{[&] {
                            QHash<QString, int> deles;
                            const QHash<QString, int> adicionais = caixasDoLayout(true);
                            for (const Caixa &c : recad)
                                if (adicionais.contains(c.atual.nome.toLower()))
                                    deles.insert(c.atual.nome.toLower(), c.largura);
                            const QVector<Caixa> dau = aConverter(kDau, deles, false);
                            converte(ctx, kDau, dau);
                            for (const Caixa &c : dau)
                                cc().exec("UPDATE DADOSADICIONAISUSUARIOLAYOUT SET TipoDados = 'Texto', Tamanho = ? WHERE "
                                          "LOWER(Campo) = ?",
                                          {c.largura, c.atual.nome.toLower()});
                        }, {}};
    executaPasso(passo("cc6015_CriaCampos_RECAD_DADOS", kV, " - Ajuste tab. Recad_Dados", kL), corpo, flag, modo, banco, cc());
}

void criaCampos(int &flag, int modo, const QString &banco)
{
    ciclos(flag, modo, banco);
    if (flag == 0)
        opcoes(flag, modo, banco);
}

} // namespace

void etapas6015Recad(QHash<QString, Etapa> &r) { r.insert("cc6015_CriaCampos_RECAD_DADOS", criaCampos); }

QVector<Op> opsOpcoes6015() { return opcoesDaTabela("RECAD_DADOS") + opcoesDaTabela(kDau); }

} // namespace upgrade
