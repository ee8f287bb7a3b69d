/*
 * Turns a fixed list of survey fields into the rows of RECAD_DADOS_LAYOUT. `linhasLayoutRecad`
 * matches the columns it is given against `kCampos`, puts the matches in list order, and builds a
 * row from each pair: the list gives title, options and related table, while the column's type
 * fills in what the list leaves open. `linhasLayoutRecadPosteriores` needs no columns and returns
 * two rows with everything fixed. Nothing here touches a database: `linhasContas` joins both
 * results and declares them in the registry. The tables are constant, so the functions keep no
 * state between calls.
 */
#include "schema/layout_recad.h"

#include <algorithm>

namespace schema {

namespace {

// One field of the layout. `itens` decides whether the field is an option box: when it is null,
// `valores` is not read, so the two must be set or left null together. The texts are UTF-8 and are
// converted only when a row is built.
struct Campo {
    const char *campo, *titulo, *tabela;
    int tamanho; // -1: the column's type decides
    const char *itens, *valores;
};

// Short names for the related tables, to keep the list below readable. They are only copied as
// text into `TabelaRelacionada`; nothing here looks the tables up or checks that the field exists
// in them.
const char *const U = "USUARIO";
const char *const D = "DADOSADICIONAISUSUARIO";
const char *const D06 = "DADOSADICIONAISUSUARIO06";
const char *const D16 = "DADOSADICIONAISUSUARIO16";
const char *const N = "";

// Labels and codes are two parallel lists joined by position: "Não" goes with 0, "Sim" with 1,
// "Não Informado" with 2. No code here checks that the counts agree, so a label added, removed or
// moved needs the same change in the codes.
const char *const kSimNao = "Não; Sim; Não Informado";
const char *const kSimNaoValores = "0; 1; 2";
// The option lists as 6.0.28 leaves them (a database made before keeps
// shorter ones until that block).
const char *const kPavimento = "Asfalto; Terra; Cascalho; Paralelepípedo; Bloco de Concreto; Tijolo; Mármore; Granito; Lajota; "
                               "Cimentado; Concreto; Ardósia; Cerâmica; Areia; Madeira; Calçamento";
// Sixteen codes for sixteen labels, starting at 01 rather than 00: Asfalto is 01, Granito 08,
// Calçamento 16. Both pavement fields, street bed and sidewalk, use this pair, so a change here
// reaches both rows.
const char *const kPavimentoValores = "01; 02; 03; 04; 05; 06; 07; 08; 09; 10; 11; 12; 13; 14; 15; 16";

// The order of the entries is the order in the view, so inserting or moving one renumbers the
// fields after it. Names must stay unique even when case is ignored, since the lookup stops at the
// first match. Codes need not be consecutive: `tipo_diametro` runs from 00 to 09 and then gives 99
// to its eleventh label, "Sem hidrômetro". Labels may contain commas ("1,5 m3/h"), which is why
// the semicolon separates them.
const Campo kCampos[] = {
    {"end_imo", "Código Logradouro", U, 6, nullptr, nullptr},
    {"num_imovel", "Número do Imóvel", U, -1, nullptr, nullptr},
    {"complemento", "Complemento", U, 50, nullptr, nullptr},
    {"quadrante_zona", "Quadrante Zona", U, -1, nullptr, nullptr},
    {"sub_quadrante_rota", "Sub Quadrante Rota", U, 4, nullptr, nullptr},
    {"setor", "Setor", U, 3, nullptr, nullptr},
    {"quadra", "Quadra", U, 3, nullptr, nullptr},
    {"sequencia", "Sequencia", U, 6, nullptr, nullptr},
    {"tipo_servico", "Tipo Serviço", U, 2, "Nenhum; Água; Água/Esgoto; Só Esgoto", "00; 01; 02; 03"},
    {"situacao", "Situação", U, 2, "Ativo; Cortada por Falta de Pagamento; Desligado a Pedido; Potencial; Factível; Cancelado",
     "01; 02; 03; 04; 05; 06"},
    {"ocupacao_imovel", "Ocupação do Imóvel", D, 2,
     "Não tem; Lote; Em Construção; Construção; Construção Abandonada; Imóvel; Demolido", "00; 01; 02; 03; 04; 05; 06"},
    {"tipo_diametro", "Tipo de Diâmetro", D, 2, "Não tem; 1/2; 3/4; 1; 1 1/4; 1 1/2; 2; 2 1/2; 3; Acima de 3; Sem hidrômetro",
     "00; 01; 02; 03; 04; 05; 06; 07; 08; 09; 99"},
    {"num_econo_res", "Num. Economia Domiciliar", U, 4, nullptr, nullptr},
    {"num_econo_com", "Num. Economia Comercial", U, 4, nullptr, nullptr},
    {"num_econo_ind", "Num. Economia Industrial", U, 4, nullptr, nullptr},
    {"num_econo_pub", "Num. Economia Publica", U, 4, nullptr, nullptr},
    {"num_econo_out", "Num. Economia Outros", U, 4, nullptr, nullptr},
    {"tipo_situacao_hid", "Tipo Situação Hidrômetro", D, 2,
     "Normal; Vazamento; Invertido; Desaparecido; Díficil Acesso; Inclinado; Danificado; Ilegível; Outros",
     "00; 01; 02; 03; 04; 05; 06; 07; 08"},
    {"tipo_hidrometro", "Tipo de Hidrômetro - Prefixo", N, 2,
     "Y - Capac. 1,5 m3/h; A - Capac. 3 m3/h; B - Capac. 5 m3/h; C - Capac. 7 m3/h; D - Capac. 10 m3/h; E - Capac. 20 m3/h; "
     "F - Capac. 30 m3/h; M - Capac. 300 m3/h; O - Capac. 1100 m3/h; P - Capac. 1800 m3/h; Q - Capac. 4000 m3/h; "
     "R - Capac. 6500 m3/h; X - Capac. 1,5 m3/h; Sem Hidrômetro",
     "00; 01; 02; 03; 04; 05; 06; 07; 08; 09; 10; 11; 12; 99"},
    {"num_hidrometro", "Num. Hidrômetro", U, 15, nullptr, nullptr},
    {"leitura_hidrom", "Leitura do Hidrômetro", N, 8, nullptr, nullptr},
    {"tipo_cavalete", "Tipo Cavalete", D, 2,
     "Normal; Fora do Padrão; Vazando; Sem Hidrômetro; Registro Depois do Hidrômetro; Sem Registro; Torneira Antes do "
     "Hidrômetro; Sem Cavalete; Outros",
     "00; 01; 02; 03; 04; 05; 06; 07; 08"},
    {"tipo_abrigo", "Tipo Abrigo", D, 2,
     "Normal; Falta de Padrão; Sem Abrigo; Caixa na Calçada; Caixa Protetora; Kit no Muro; Kit sem Abrigo; Kit com Grade; "
     "Caixa Antiga",
     "00; 01; 02; 03; 04; 05; 06; 07; 08"},
    {"tipo_paviment_leito", "Tipo Pavimentação Leito", D, 2, kPavimento, kPavimentoValores},
    {"tipo_paviment_passeio", "Tipo Pavimentação Passeio", D, 2, kPavimento, kPavimentoValores},
    {"fonte_propria", "Fonte Própria", D, 1, kSimNao, kSimNaoValores},
    {"num_moradores", "Número de Moradores", D, 3, nullptr, nullptr},
    {"observacoes", "Observações", U, -1, nullptr, nullptr},
    {"gps_longitude", "GPS - Longitude", D16, -1, nullptr, nullptr},
    {"gps_latitude", "GPS - Latitude", D16, -1, nullptr, nullptr},
    {"identif", "Identific. Interno Recad", N, 7, nullptr, nullptr},
    {"nome_proprietario", "Nome do Proprietário", U, -1, nullptr, nullptr},
    {"tipo_registro", "Tipo de Registro", D, 2, "Possui; Não Possui; Não Identificado", "01; 02; 03"},
    {"Nome_usuario", "Nome do Usuário", U, -1, nullptr, nullptr},
    {"Bairro", "Nome do Bairro", N, -1, nullptr, nullptr},
    {"Tipo_fonte_propria", "Tipo de Fonte Própria", D, 2, "Mina; Cisterna; Poço", "01; 02; 03"},
    {"RG", "RG do Usuário", U, -1, nullptr, nullptr},
    {"CPF", "CPF do Usuário", U, -1, nullptr, nullptr},
    {"CNPJ", "CNPJ do Usuário", U, -1, nullptr, nullptr},
    {"Flag_prop", "Info Referente ao Prop.", N, -1, nullptr, nullptr},
    {"inscricao_estadual", "Inscrição Estadual", D, -1, nullptr, nullptr},
    {"inscricao_cadastral", "Inscrição Cadastral", D06, -1, nullptr, nullptr},
    {"telefone_celular", "Celular do Usuário", U, -1, nullptr, nullptr},
    {"telefone", "Telefone do Usuário", U, -1, nullptr, nullptr},
    {"tipo_morador", "Tipo de Morador", D, 2, "Inquilino; Proprietário; Imobiliária; Familiar do Proprietário; Outros",
     "01; 02; 03; 04; 05"},
    {"area_terreno", "Área do Terreno", D, 8, nullptr, nullptr},
    {"area_construida", "Área Construída", U, 8, nullptr, nullptr},
    {"finalidade_imo", "Finalidade do Imóvel", D, -1, nullptr, nullptr},
    {"possui_fossa", "Possui Fossa", D, 1, kSimNao, kSimNaoValores},
    {"email", "Email", U, -1, nullptr, nullptr},
    {"aguaTratada_redeColetoraEsg", "Atendido por Água e Esgoto", D, 1, kSimNao, kSimNaoValores},
    {"aguaPluvial_redeEsgoto", "Água Pluvial na Rede Esgoto", D, 1, kSimNao, kSimNaoValores},
    {"caixa_separadora", "Possui Caixa Separadora", D, 1, kSimNao, kSimNaoValores},
    {"manutencao_caixaSeparadora", "Manutenção Caixa Separadora", D, -1, "Não; Sim", "N; S"},
    {"periodicidade_manutCaixaSepar", "Periodicidade Manut. Cx Separ", D, 3, nullptr, nullptr},
    {"possui_reservat_inferior", "Possui Reservat. Inferior", D, 1, kSimNao, kSimNaoValores},
    {"vol_reservat_inferior", "Volume Reservat. Inferior", D, 8, nullptr, nullptr},
    {"possui_reservat_superior", "Possui Reservat. Superior", D, 1, kSimNao, kSimNaoValores},
    {"vol_reservat_superior", "Volume Reservat. Superior", D, 8, nullptr, nullptr},
    {"possui_piscina", "Possui Piscina", D, 1, kSimNao, kSimNaoValores},
    {"tamanho_piscina", "Tamanho Piscina", D, 8, nullptr, nullptr},
    {"vol_piscina", "Volume Piscina", D, 8, nullptr, nullptr},
    {"possui_jardim", "Possui Jardim", D, 1, kSimNao, kSimNaoValores},
    {"tamanho_jardim", "Tamanho Jardim", D, 8, nullptr, nullptr},
    {"possui_caixaDiluidora", "Possui Caixa Diluidora", D, 1, kSimNao, kSimNaoValores},
    {"local_caixaDiluidora", "Localização Caixa Diluidora", D, 2, "Passeio; Dentro do Terreno; Ambos", "01; 02; 03"},
    {"rg_prop", "RG do Proprietário", U, -1, nullptr, nullptr},
    {"cpf_prop", "CPF do Proprietário", U, -1, nullptr, nullptr},
    {"cnpj_prop", "CNPJ do Proprietário", U, -1, nullptr, nullptr},
    {"inscricao_estadual_prop", "Inscrição Estadual do Prop.", D, -1, nullptr, nullptr},
    {"obs_impedimento", "Observação de Impedimento", N, -1, nullptr, nullptr},
    {"local_hidrometro", "Localização do Hidrômetro", D, 2,
     "Dentro do Imóvel; Fora do Imóvel Esquerda; Fora do Imóvel Centro; Fora do Imóvel Direita; Fora do Passeio",
     "01; 02; 03; 04; 05"},
    {"nome_informante", "Nome do Informante", N, -1, nullptr, nullptr},
    {"possui_caixaDagua", "Possui Caixa Dágua", D, 1, kSimNao, kSimNaoValores},
    {"qntd_caixaDagua", "Quantidade de Caixa Dágua", D, 1, nullptr, nullptr},
    {"vol_caixaDagua", "Volume da Caixa Dágua", D, 8, nullptr, nullptr},
    {"capturou_foto", "Capturou Foto na Coleta", N, -1, nullptr, nullptr},
    {"lanc_esg_outrasFontes", "Lança Esgoto Diversos", D, 1, kSimNao, kSimNaoValores},
    {"sub_categ_dom", "Sub Categ Economia Domiciliar", U, 3, nullptr, nullptr},
    {"sub_categ_com", "Sub Categ Economia Comercial", U, 3, nullptr, nullptr},
    {"sub_categ_ind", "Sub Categ Economia Industrial", U, 3, nullptr, nullptr},
    {"sub_categ_pub", "Sub Categ Economia Publica", U, 3, nullptr, nullptr},
    {"sub_categ_out", "Sub Categ Economia Outros", U, 3, nullptr, nullptr},
    {"observacao_estendida", "Observação Estendida", N, -1, nullptr, nullptr},
};

// Finds the list entry for a column name, or null when the list has none. The list's names are
// read as Latin-1, so they must stay plain ASCII: an accented name written in UTF-8 would not
// match its column.
const Campo *campo(const QString &nome)
{
    // The loop must go by reference. The address returned has to be that of the entry inside
    // `kCampos`, because the caller later sorts by it; a copy would also be gone on return.
    for (const Campo &c : kCampos)
        if (nome.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0) // PostgreSQL reads the names in lower case
            return &c;
    // Not an error: the caller takes null as "no row for this column".
    return nullptr;
}

} // namespace

QVector<Linha> linhasLayoutRecad(const QVector<Coluna> &colunas)
{
    // The view follows the list's order, not the table's: a database whose
    // survey columns came last in its table numbers them as a fresh one
    // does. The fields present are numbered from 1 without gaps.
    QVector<QPair<const Campo *, const Coluna *>> presentes;
    // The pairs keep the address of each column, not a copy, so `colunas` must stay unchanged
    // until the rows are built. Names are trimmed first, so blanks around a name do not hide a
    // known field.
    for (const Coluna &col : colunas)
        if (const Campo *c = campo(col.nome.trimmed()))
            presentes << qMakePair(c, &col);
    // Comparing addresses compares places in the list, since each `first` points into the same
    // array, `kCampos`. This would stop holding if the entries came from more than one array.
    std::sort(presentes.begin(), presentes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<Linha> out;
    for (const auto &[c, coluna] : presentes) {
        const Coluna &col = *coluna;
        // Each pass adds exactly one row, so the size so far plus one is the next place. With the
        // columns `setor`, an unknown one and `end_imo`, the sort puts `end_imo` first: it gets 1
        // and `setor` gets 2, and the absent fields between them use up no number.
        const int ordem = int(out.size()) + 1;
        QVariant tipo = QString(""); // a kind the layout has no word for
        int tamanho = 0;
        // Only a text column lends its declared length; the other types leave 0 unless the list
        // gives a length below.
        if (col.tipo.kind == Kind::VarChar) {
            tipo = QString::fromUtf8("TEXTO");
            tamanho = col.tipo.tamanho;
        } else if (col.tipo.kind == Kind::Int || col.tipo.kind == Kind::SmallInt) {
            tipo = QString::fromUtf8("NÚMERO");
        } else if (col.tipo == Money()) {
            tipo = QString::fromUtf8("DECIMAL");
        }
        // The list's length wins over the column's, and 0 would count as given; only a negative
        // one leaves the column's. A VARCHAR(10) `setor` is written with 3, while a VARCHAR(100)
        // `email`, listed with -1, keeps 100.
        if (c->tamanho >= 0)
            tamanho = c->tamanho;
        QVariant itens = QString(""), valores = QString("");
        if (c->itens) {
            // Must come after the choice by column type, because it replaces that kind: a SMALLINT
            // `fonte_propria` is first "NÚMERO" and ends as an option box. The length found above
            // stays, here 1.
            tipo = QString::fromUtf8("CAIXA DE OPÇÕES");
            itens = QString::fromUtf8(c->itens);
            valores = QString::fromUtf8(c->valores);
        }
        Linha l;
        l.banco = Banco::Contas;
        l.tabela = "RECAD_DADOS_LAYOUT";
        // The key uses the list's spelling, not the column's, so `Nome_usuario` keeps its capital
        // even when the database reports the name in lower case, and the key is the same on each
        // database.
        l.chave = {{"Campo", QString(c->campo)}};
        // Everything goes into `valores`, because `linhasContas` passes on only the key and
        // `valores` of these rows; anything put into `iniciais` would not reach the registry.
        l.valores = {{"TituloCampo", QString::fromUtf8(c->titulo)},
                     {"TipoDados", tipo},
                     {"Tamanho", tamanho},
                     {"ItensCaixaOpcao", itens},
                     {"ValoresCaixaOpcao", valores},
                     {"OrdemVisualizacao", ordem},
                     {"AtualizacaoImediata", QString("S")},
                     {"TabelaRelacionada", QString(c->tabela)},
                     {"Utilizacao", QString("S")}};
        out << l;
    }
    return out;
}

// These two fields are absent from `kCampos`. Adding them there as well would produce two rows
// with the same `Campo` once the caller joins the lists and the table has those columns.
QVector<Linha> linhasLayoutRecadPosteriores()
{
    // Builds a row with the same set of values as `linhasLayoutRecad`, so a value added to one
    // must be added to the other. The related table is fixed to `D` for each row made here.
    const auto linha = [](const char *campo, const char *titulo, const char *tipo, int tamanho, const char *itens,
                          const char *valores, int ordem) {
        Linha l;
        l.banco = Banco::Contas;
        l.tabela = "RECAD_DADOS_LAYOUT";
        l.chave = {{"Campo", QString(campo)}};
        l.valores = {{"TituloCampo", QString::fromUtf8(titulo)},
                     {"TipoDados", QString::fromUtf8(tipo)},
                     {"Tamanho", tamanho},
                     {"ItensCaixaOpcao", QString::fromUtf8(itens)},
                     {"ValoresCaixaOpcao", QString(valores)},
                     {"OrdemVisualizacao", ordem},
                     {"AtualizacaoImediata", QString("S")},
                     {"TabelaRelacionada", QString(D)},
                     {"Utilizacao", QString("S")}};
        return l;
    };
    // 41 and 42 are written as they stand, not counted from the fields present, so a longer or
    // shorter `kCampos` does not move them. Kind and length are also literal, as no column is
    // consulted: the first is an option box of length 1, the second a text of 40.
    return {linha("ligacao_clandestina", "Ligação Clandestina", "CAIXA DE OPÇÕES", 1, kSimNao, kSimNaoValores, 41),
            linha("tipo_morador_outros", "Tipo de Morador (Outros)", "TEXTO", 40, "", "", 42)};
}

} // namespace schema
