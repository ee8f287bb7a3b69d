// Block 6.0.28 of the accounts database: accounting prefixes and codes, the
// option lists and two new fields of the field re-registration, and the
// address names as trimmed Unicode columns of fixed lengths.
#include "upgrade/etapas_contas_6018_apoio.h"
#include "upgrade/catalogo.h"
#include "upgrade/etapas_contas_603.h"
#include "schema/layout_adicionais.h"
#include "schema/layout_recad.h"

namespace upgrade {

using namespace b6018;

namespace {

// Brings accounting tables, re-registration layouts and address names up to date, in three
// registered steps. Each step consists of several passes under one step name, and a flag other
// than 0 after a pass keeps the later ones from running. The passes judge for themselves what is
// left to do, by a probe or by comparing column lengths, or else write the same values again. A
// repeated step can therefore go on from where an earlier one stopped.
const QString kV = "6.0.28 ";

void contabil(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro na criação da tabela MUNICIPIO_CONTABIL (Versão 6.0.28). ";
    passoTabela(passo("cc6028_CriaTabelas_MUNICIPIO_CONTABIL", kV, " - Criando tabela 'MUNICIPIO_CONTABIL'", L),
                "MUNICIPIO_CONTABIL", flag, modo, banco);
    if (flag == 0)
        passoTabela(passo("cc6028_CriaTabelas_MUNICIPIO_CONTABIL", kV, " - Criando tabela 'SERVICO_CONTAB_CATEG'", L),
                    "Servico_Contab_Categ", flag, modo, banco);
}

// itens and valores are parallel lists separated by "; " and matched by position: for the
// pavements "Asfalto" goes with "01" and "Calçamento" with "16". An entry added to one needs its
// partner at the same place in the other.
struct Opcoes {
    const char *campo, *itens, *valores;
};
const char *const kPavimento = "Asfalto; Terra; Cascalho; Paralelepípedo; Bloco de Concreto; Tijolo; Mármore; Granito; Lajota; "
                               "Cimentado; Concreto; Ardósia; Cerâmica; Areia; Madeira; Calçamento";
const char *const kPavimentoValores = "01; 02; 03; 04; 05; 06; 07; 08; 09; 10; 11; 12; 13; 14; 15; 16";
// The codes of tipo_situacao_hid start at "00" and those of the other lists at "01", so a position
// cannot be used in place of a code.
const Opcoes kOpcoes[] = {
    {"tipo_paviment_leito", kPavimento, kPavimentoValores},
    {"tipo_paviment_passeio", kPavimento, kPavimentoValores},
    {"tipo_situacao_hid", "Normal; Vazamento; Invertido; Desaparecido; Díficil Acesso; Inclinado; Danificado; Ilegível; Outros",
     "00; 01; 02; 03; 04; 05; 06; 07; 08"},
    {"tipo_morador", "Inquilino; Proprietário; Imobiliária; Familiar do Proprietário; Outros", "01; 02; 03; 04; 05"},
};

void layoutAdicionais()
{
    for (const schema::Linha &l : schema::linhasLayoutAdicionaisPosteriores())
        escreveLinhaNumerada(cc(), l, "Indice");
}

void layoutRecad()
{
    for (const schema::Linha &l : schema::linhasLayoutRecadPosteriores())
        escreveLinha(cc(), l);
}

void layout(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro na alteração da tabela Recad_Dados_Layout (Versão 6.0.28). ";
    // This pass has no probe: the UPDATEs set fixed values and give the same result when repeated.
    // A field without a layout row is left out, since nothing is inserted.
    Corpo listas;
    for (const Opcoes &o : kOpcoes)
        listas.instrucoes << instrucao(cc(), "UPDATE Recad_Dados_Layout SET ItensCaixaOpcao = ?, ValoresCaixaOpcao = ? WHERE campo = ?",
                                       {QString::fromUtf8(o.itens), QString(o.valores), QString(o.campo)});
    executaPasso(passo("cc6028_AtualizaTabela_Recad_Dados_Layout", {}, "", L), listas, flag, modo, banco, cc());
    // The two new fields only where the field re-registration is in use.
    if (flag != 0 || le("CONTROLE", 152) != "S")
        return;
    const Passo p = passo("cc6028_AtualizaTabela_Recad_Dados_Layout", kV, " - Atualizando tab. Recad_Dados_Layout", L);
    Contexto ctx = contexto(banco);
    Corpo adicionais;
    adicionais.sondaAntes = [] { return rq::Existe_CampoCC("DADOSADICIONAISUSUARIO", "ligacao_clandestina", "U"); };
    // The layout rows are written before ligacao_clandestina, the column the probe looks for, so
    // an error among the rows does not leave the step looking finished.
    adicionais.instrucoes << Instrucao{layoutAdicionais, {}}
                          << instrucao(coluna("DADOSADICIONAISUSUARIO", "ligacao_clandestina"), ctx)
                          << instrucao(coluna("DADOSADICIONAISUSUARIO", "tipo_morador_outros"), ctx);
    executaPasso(p, adicionais, flag, modo, banco, cc());
    if (flag != 0)
        return;
    // Looked at by itself, so a pass that stopped between the two tables does the rest.
    Corpo recad;
    recad.sondaAntes = [] { return rq::Existe_CampoCC("recad_dados", "ligacao_clandestina", "U"); };
    recad.instrucoes << Instrucao{layoutRecad, {}} << instrucao(coluna("RECAD_DADOS", "ligacao_clandestina"), ctx)
                     << instrucao(coluna("RECAD_DADOS", "tipo_morador_outros"), ctx);
    // The bytes behind constData() are a temporary that lives until the end of this full
    // expression, which takes in the whole executaPasso call.
    executaPasso(passo(p.nome.toUtf8().constData(), {}, "", L), recad, flag, modo, banco, cc());
}

// chave does not take part in the change; it names the offending row when confereTamanho refuses a
// name.
struct Nome {
    const char *tabela, *coluna, *chave, *rotulo;
};
const Nome kNomes[] = {
    {"logradouro", "nome_logradouro", "cod_logradouro", " - Alterando campos na tab. Logradouro "},
    {"logradouro", "tipo", "cod_logradouro", " - Alterando campos na tab. Logradouro "},
    {"bairro", "nome_bairro", "cod_bairro", " - Alterando campos na tab. Bairro "},
    {"localidade", "nome_localidade", "cod_localidade", " - Alterando campos na tab. Localidade "},
};

// A name longer than the new length stops the change naming its row
// (PostgreSQL would refuse it, SQLite keep it whole).
void confereTamanho(const Nome &n, int tamanho)
{
    // The trimmed length counts because the blanks are removed before the column changes: with a
    // limit of 50, a name of 50 letters and ten trailing blanks passes. A null name has a null
    // length and is not selected. The row with the lowest key is the one reported.
    const db::Rows r = cc().query(QString("SELECT %1, %2 FROM %3 WHERE LENGTH(TRIM(%2)) > ? ORDER BY %1 LIMIT 1")
                                      .arg(n.chave, n.coluna, n.tabela),
                                  {tamanho});
    if (!r.isEmpty())
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O nome \"%1\" (%2 %3 da tabela %4) passa de %5 caracteres.")
                                                   .arg(r.front().textAt(1).trimmed(), n.chave, r.front().textAt(0), n.tabela)
                                                   .arg(tamanho));
}

void nomesEndereco(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro na criação de campos na tab. Logradouro (Versão 6.0.28). ";
    for (const Nome &n : kNomes) {
        // nova is dereferenced below, so each entry of kNomes has to name a column that the
        // registered table really has.
        const schema::Coluna *nova = registrada(n.tabela).coluna(n.coluna);
        const std::optional<ColunaAtual> atual = colunaAtual(cc(), n.tabela, n.coluna);
        // A column missing, or already of its length, is left alone.
        if (!atual || atual->coluna.tipo.tamanho == nova->tipo.tamanho)
            continue;
        Contexto ctx = contexto(banco);
        Corpo corpo;
        const Op altera = alteraColuna(n.tabela, *nova, atual->coluna);
        // The order matters: the check comes first, so a name that is too long stops the pass
        // before any row is changed, and the trim comes before the alteration, so that outer
        // blanks do not count against the new length.
        corpo.instrucoes << Instrucao{[&n, nova] { confereTamanho(n, nova->tipo.tamanho); }, {}}
                         << instrucao(cc(), QString("UPDATE %1 SET %2 = TRIM(%2)").arg(n.tabela, n.coluna))
                         << Instrucao{[&ctx, altera] { altera->executa(ctx); }, {}};
        // Each column is a pass of its own, so those already altered are skipped by the length
        // comparison if the step is run again after an error.
        executaPasso(passo("cc6028_AlteraCampos_logradouro", kV, n.rotulo, L), corpo, flag, modo, banco, cc());
        if (flag != 0)
            return;
    }
}

} // namespace

void etapasContas6028(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6028_CriaTabelas_MUNICIPIO_CONTABIL", contabil);
    etapa(r, "cc6028_AtualizaTabela_Recad_Dados_Layout", layout);
    etapa(r, "cc6028_AlteraCampos_logradouro", nomesEndereco);
}

} // namespace upgrade
