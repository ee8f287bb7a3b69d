/*
 * Builds the rows of DADOSADICIONAISUSUARIOLAYOUT that describe additional user fields: title,
 * data type, size, number and place in the view. A fixed table gives the first batch, numbered in
 * table order, and a second function gives two later fields that continue from the table's length.
 * Both go through one helper, so the rows have the same shape. Adding or moving a table entry
 * therefore renumbers what follows it, the later fields included.
 */
#include "schema/layout_adicionais.h"

namespace schema {

namespace {

// texto chooses between the types "Texto" and "Número"; the number fields carry a tamanho of 0.
struct CampoAdicional {
    const char *campo, *titulo;
    bool texto;
    int tamanho;
};

// In the view's order, after the twelve fields older versions gave the
// layout: their numbers and places follow those (13 on).
const CampoAdicional kPesquisaAdicional[] = {
    {"inscricao_estadual", "Inscrição Estadual do Usuário", true, 20},
    {"tipo_morador", "Tipo de Morador", true, 2},
    {"area_terreno", "Área do Terreno", false, 0},
    {"finalidade_imo", "Finalidade do Imóvel", true, 50},
    {"possui_fossa", "Possui Fossa", true, 1},
    {"aguaTratada_redeColetoraEsg", "Rede Água Trat_Rede Colet Esg", true, 1},
    {"aguaPluvial_redeEsgoto", "Lança Água Pluvial na Rede Esg", true, 1},
    {"caixa_separadora", "Possui caixa separadora", true, 1},
    {"manutencao_caixaSeparadora", "Realiza Manut caixa separadora", true, 1},
    {"periodicidade_manutCaixaSepar", "Periodicidade Manut cxa separ", false, 0},
    {"possui_reservat_inferior", "Possui reservatório inferior", true, 1},
    {"vol_reservat_inferior", "Volume reservatório inferior", false, 0},
    {"possui_reservat_superior", "Possui reservatório superior", true, 1},
    {"vol_reservat_superior", "Volume reservatório superior", false, 0},
    {"possui_piscina", "Possui Piscina", true, 1},
    {"tamanho_piscina", "Tamanho da Piscina", false, 0},
    {"vol_piscina", "Volume da Piscina", false, 0},
    {"possui_jardim", "Possui Jardim", true, 1},
    {"tamanho_jardim", "Tamanho do Jardim", false, 0},
    {"possui_caixaDiluidora", "Possui Caixa Diluidora", true, 1},
    {"local_caixaDiluidora", "Localização da Caixa Diluidora", true, 2},
    {"inscricao_estadual_prop", "Inscrição Estadual do Propriet", true, 20},
    {"local_hidrometro", "Localização do Hidrometro", true, 2},
    {"possui_caixaDagua", "Possui Caixa Dagua", true, 1},
    {"qntd_caixaDagua", "Quantidade de Caixa Dagua", false, 0},
    {"vol_caixaDagua", "Volume Caixa Dagua", false, 0},
    {"lanc_esg_outrasFontes", "Lanç esg proven outras fontes", true, 1},
};
constexpr int kPrimeiroAdicional = 13;

// The field name is the row's key, so campo must stay unique. indice and ordem are separate
// because the later fields have a place that differs from their number.
Linha linhaAdicional(const CampoAdicional &c, int indice, int ordem)
{
    Linha l;
    l.banco = Banco::Contas;
    l.tabela = "DADOSADICIONAISUSUARIOLAYOUT";
    l.chave = {{"Campo", QString(c.campo)}};
    l.valores = {{"TituloCampo", QString::fromUtf8(c.titulo)},
                 {"TipoDados", c.texto ? QString("Texto") : QString::fromUtf8("Número")},
                 {"Tamanho", c.tamanho},
                 {"OrdemVisualizacao", ordem}};
    l.iniciais = {{"Indice", indice}, {"ItensCaixaOpcao", QString("")}, {"Editavel", QString("S")}, {"EnviaColetor", QString("")}};
    return l;
}

} // namespace

QVector<Linha> linhasLayoutAdicionais()
{
    QVector<Linha> out;
    // One counter serves as number and place: the 27 entries take 13 to 39.
    int n = kPrimeiroAdicional;
    for (const CampoAdicional &c : kPesquisaAdicional) {
        out << linhaAdicional(c, n, n);
        ++n;
    }
    return out;
}

QVector<Linha> linhasLayoutAdicionaisPosteriores()
{
    // Numbered next after the 6.0.00 fields; the view's places leave one
    // free between them, as that version gave them.
    const int proximo = kPrimeiroAdicional + int(std::size(kPesquisaAdicional));
    // With 27 entries in the table proximo is 40, so these two get numbers 40 and 41 but places 41
    // and 42, and place 40 stays free.
    return {linhaAdicional({"ligacao_clandestina", "Ligação Clandestina", false, 0}, proximo, proximo + 1),
            linhaAdicional({"tipo_morador_outros", "Tipo de Morador (Outros)", true, 40}, proximo + 1, proximo + 2)};
}

} // namespace schema
