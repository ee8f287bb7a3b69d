// The contact-and-property and owner-document imports: plain field tables
// of texts, documents, names and numbers, and the owner-document import's
// generic branch for a column no import handles.

#include "registers/recad/importacao.h"

#include "common/regras.h"
#include "platform/db/reserva.h"

#include <QRegularExpression>

namespace rq::recad {

namespace {

// Serves only as a comparison form: campo() still sets PreparaAparada as the preparation, so the
// upper case made here is not what prepares a name for writing. " Maria " and "MARIA" give the
// same text and so count as one name; a null gives an empty text.
QString AparadaMaiuscula(const QVariant &v)
{
    return v.toString().trimmed().toUpper();
}

// Numero changes how campo() treats emptiness and skips the text set-up, and Nome changes the
// comparison form. Documento is handled exactly as Texto, so it only tells the reader what the
// column holds.
enum class Tipo { Texto, Documento, Nome, Numero };

// One field of these groups: `usuario` empty when the register is no target.
CampoRecad campo(const char *coluna, const char *usuario, const char *adicional, Tipo tipo, const char *rotulo,
                 FormaAuditoria auditoria)
{
    // The survey column is lowercased while both target names keep their spelling:
    // "aguaTratada_redeColetoraEsg" is looked up as "aguatratada_redecoletoraesg". Lists taken
    // from ColunasDoGrupo therefore hold lower-case names for these groups, and a comparison
    // against them must use lower case too.
    CampoRecad c = CampoSimples(QString::fromUtf8(coluna).toLower(), QString::fromUtf8(rotulo),
                                QString::fromUtf8(usuario), QString::fromUtf8(adicional), tipo == Tipo::Numero);
    c.auditoria = auditoria;
    // A number leaves here with the preparation and comparison forms CampoSimples gave it; setting
    // the text forms below on it would make it compare as text.
    if (tipo == Tipo::Numero) {
        c.vazio = NumeroVazio;
        return c;
    }
    c.prepara = PreparaAparada;
    // One form goes to both targets, so a name that differs only in case is no change in the
    // register nor in the additional-data row.
    c.forma = c.formaAdicional = tipo == Tipo::Nome ? AparadaMaiuscula : Aparada;
    return c;
}

GrupoRecad montaContato()
{
    using F = FormaAuditoria;
    const auto t = Tipo::Texto, n = Tipo::Numero;
    GrupoRecad g;
    g.criaAdicional = true;
    // Texts that also have a register target are audited in the Aparada form; the numbers and the
    // fields kept only in additional data use Coletada. A new row should follow the same split,
    // with an empty second argument when the register has no such column.
    g.campos << campo("telefone_celular", "telefone_celular", "telefone_celular", t, "TELEFONE CELULAR", F::Aparada)
             << campo("telefone", "telefone", "telefone", t, "TELEFONE", F::Aparada)
             << campo("tipo_morador", "", "tipo_morador", t, "TIPO DE MORADOR", F::Coletada)
             << campo("area_terreno", "", "area_terreno", n, "ÁREA DO TERRENO", F::Coletada)
             << campo("area_construida", "Area_construida", "Area_construida", n, "ÁREA CONSTRUÍDA", F::Coletada)
             << campo("finalidade_imo", "", "finalidade_imo", t, "FINALIDADE IMÓVEL", F::Coletada)
             << campo("possui_fossa", "", "possui_fossa", t, "POSSUI FOSSA", F::Coletada)
             << campo("email", "Email", "Email", t, "EMAIL", F::Aparada)
             << campo("aguaTratada_redeColetoraEsg", "", "aguaTratada_redeColetoraEsg", t,
                      "ÁGUA TRAT E REDE COLET ESG", F::Coletada)
             << campo("aguaPluvial_redeEsgoto", "", "aguaPluvial_redeEsgoto", t, "ÁGUA PLUVIAL REDE DE ESGOTO",
                      F::Coletada)
             << campo("caixa_separadora", "", "caixa_separadora", t, "POSSUI CAIXA SEPARADORA", F::Coletada)
             << campo("manutencao_caixaSeparadora", "", "manutencao_caixaSeparadora", t,
                      "MANUTENÇÃO NA CXA SEPARADORA", F::Coletada)
             << campo("periodicidade_manutCaixaSepar", "", "periodicidade_manutCaixaSepar", t,
                      "PERIODIC. MANUT. NA CXA SEP.", F::Coletada)
             << campo("possui_reservat_inferior", "", "possui_reservat_inferior", t, "POSSUI RESERVAT. INFERIOR",
                      F::Coletada)
             << campo("vol_reservat_inferior", "", "vol_reservat_inferior", n, "VOLUME RESERVAT. INFERIOR",
                      F::Coletada)
             << campo("possui_reservat_superior", "", "possui_reservat_superior", t, "POSSUI RESERVAT. SUPERIOR",
                      F::Coletada)
             << campo("vol_reservat_superior", "", "vol_reservat_superior", n, "VOLUME RESERVAT. SUPERIOR",
                      F::Coletada)
             << campo("possui_piscina", "", "possui_piscina", t, "POSSUI PISCINA", F::Coletada)
             << campo("tamanho_piscina", "", "tamanho_piscina", n, "TAMANHO PISCINA", F::Coletada)
             << campo("vol_piscina", "", "vol_piscina", n, "VOLUME PISCINA", F::Coletada)
             << campo("possui_jardim", "", "possui_jardim", t, "POSSUI JARDIM", F::Coletada)
             << campo("tamanho_jardim", "", "tamanho_jardim", n, "TAMANHO JARDIM", F::Coletada);
    // The list is drawn from the other groups' own tables, so a field added there enters it
    // without an edit here. The dependency must stay one way: if one of those groups asked for
    // this one while being built, its static would be initialised recursively, which C++ leaves
    // undefined.
    g.nuncaAplicadas = ColunasDoGrupo(GrupoEnderecoCategoria()) + ColunasDoGrupo(GrupoSituacaoHidrometro());
    return g;
}

// A layout may name any accounts table holding the connection code and the
// column; both names must be plain identifiers found in the catalogue before
// any statement names them (names go unquoted, as everywhere here).
void generico(CampoEmCurso &f)
{
    // An empty name or a single character such as "-" counts as no related table and ends the
    // branch without a problem entry.
    const QString tabela = f.tabelaRelacionada.trimmed();
    if (tabela.size() < 2)
        return;
    const QString coletado = TextoDoValor(f.coletado, false);
    // The name is taken back from the survey row, so statements and messages use the spelling
    // found there instead of the field's own. The column must be present in that row, because at()
    // accepts no missing index.
    const QString coluna = f.levantamento.names().at(int(f.levantamento.index(f.campo.coluna)));
    static const QRegularExpression nome("^[A-Za-z_][A-Za-z0-9_]*$");
    const QString banco = ConexaoContas().ownDb();
    // The order matters: the pattern is tested first, so a name such as "a.b" or "9x" stops the
    // chain before a catalogue lookup. The table, its cod_ligacao column and the target column
    // must all exist in the same database.
    if (!nome.match(tabela).hasMatch() || !nome.match(coluna).hasMatch() || !f.c.tableExists(tabela, banco) ||
        !f.c.columnExists(tabela, "cod_ligacao", banco) || !f.c.columnExists(tabela, coluna, banco)) {
        f.problema(QString::fromUtf8("Tabela relacionada ou campo inexistente: ") + tabela + "." + coluna +
                   ". Valor coletado: " + coletado);
        return;
    }
    const db::Rows linhas =
        db::Reserva::releParaGravar(f.c, tabela, "cod_ligacao = ?", {f.codLigacao}, banco);
    // This branch changes existing rows only. A connection with no row in the table is reported
    // with its collected value, and none is created for it.
    if (linhas.isEmpty()) {
        f.problema(QString::fromUtf8("Usuário não encontrado na tabela relacionada: ") + tabela +
                   ". Valor coletado: " + coletado);
        return;
    }
    // The type declared by the layout picks the comparison, not the value: " decimal " is numeric
    // after trimming and upper-casing, and any other type is handled as text.
    const QString tipo = f.tipoDados.trimmed().toUpper();
    const bool numerico = tipo == QString::fromUtf8("NÚMERO") || tipo == "DECIMAL";
    // A text in a numeric column is dropped silently, unlike the missing table or row above. A
    // null goes on, so that Difere decides about it.
    if (numerico && !f.coletado.isNull() && !EhNumero(f.coletado))
        return;
    const QVariant guardado = linhas.first().value(coluna);
    // Only two non-null texts are compared by their Aparada forms, where outer blanks make no
    // change. Numbers, and a null on either side, go through Difere.
    const bool difere = numerico || guardado.isNull() || f.coletado.isNull()
                            ? Difere(guardado, f.coletado, numerico)
                            : Aparada(guardado) != Aparada(f.coletado);
    if (!difere)
        return;
    const bool vazio = numerico ? NumeroVazio(guardado) : guardado.isNull() || Aparada(guardado).isEmpty();
    // This comes after the comparison, so in blank-only mode a filled column is reported only when
    // the survey brings something different; an equal value has already left without a message.
    if (f.modo == Modo::SoVazio && !vazio) {
        f.problema(kProblemaSoVazio + coletado);
        return;
    }
    // The audit entry takes the layout's field title, because a column no import handles has no
    // label in these tables.
    f.audita(TextoDoValor(guardado, numerico), TextoDoValor(f.coletado, numerico), f.tituloCampo);
    // The number is written as collected, the text in its prepared form, matching the way each was
    // compared above.
    f.defineEm(tabela, coluna, numerico ? f.coletado : PreparaAparada(f.coletado));
}

GrupoRecad montaDocumentos()
{
    using F = FormaAuditoria;
    const auto t = Tipo::Texto, d = Tipo::Documento, n = Tipo::Numero;
    GrupoRecad g;
    g.criaAdicional = true;
    CampoRecad nomeUsuario = campo("nome_usuario", "Nome", "nome_usuario", Tipo::Nome, "NOME DO USUÁRIO", F::Aparada);
    // The limit is set afterwards because campo() has no parameter for it; it belongs to the
    // register's name column and no other field here has one.
    nomeUsuario.limiteUsuario = 50;
    // Survey and register names part ways for the owner's papers: cpf_prop goes to doc_cic_prop in
    // the register but keeps its own name in additional data. The two target arguments must not be
    // swapped.
    g.campos << campo("possui_caixaDiluidora", "", "possui_caixaDiluidora", t, "POSSUI CAIXA DILUIDORA", F::Coletada)
             << campo("local_caixaDiluidora", "", "local_caixaDiluidora", t, "LOCALIZAÇÃO CAIXA DILUIDORA",
                      F::Coletada)
             << campo("rg_prop", "doc_rg_prop", "rg_prop", d, "RG PROPRIETÁRIO", F::Aparada)
             << campo("cpf_prop", "doc_cic_prop", "cpf_prop", d, "CPF PROPRIETÁRIO", F::Aparada)
             << campo("cnpj_prop", "doc_cnpj_prop", "cnpj_prop", d, "CNPJ PROPRIETÁRIO", F::Aparada)
             << campo("inscricao_estadual_prop", "", "inscricao_estadual_prop", t, "INSCRIÇÃO ESTADUAL PROP.",
                      F::Coletada)
             << campo("local_hidrometro", "", "local_hidrometro", t, "LOCALIZAÇÃO DO HIDROMETRO", F::Coletada)
             << campo("possui_caixaDagua", "", "possui_caixaDagua", t, "POSSUI CAIXA DAGUA", F::Coletada)
             << campo("qntd_caixaDagua", "", "qntd_caixaDagua", n, "QNTD. CAIXA DAGUA", F::Coletada)
             << campo("vol_caixaDagua", "", "vol_caixaDagua", n, "VOLUME CAIXA DAGUA", F::Coletada)
             << campo("lanc_esg_outrasFontes", "", "lanc_esg_outrasFontes", t, "LANC ESG OUTRAS FONTES", F::Coletada)
             << nomeUsuario
             << campo("tipo_fonte_propria", "", "tipo_fonte_propria", t, "TIPO DE FONTE PROPRIA", F::Coletada)
             << campo("observacao_estendida", "", "observacao_estendida", t, "OBSERVAÇÃO ESTENDIDA", F::Coletada)
             << campo("possui_caixaEsgCalcada", "", "possui_caixaEsgCalcada", t, "POSSUI CAIXA ESGOTO CALÇADA",
                      F::Coletada)
             << campo("ligacao_clandestina", "", "ligacao_clandestina", t, "LIGAÇÃO CLANDESTINA", F::Coletada)
             << campo("tipo_morador_outros", "", "tipo_morador_outros", t, "TIPO MORADOR - OUTROS", F::Coletada);
    // This group also lists the contact columns, so building it builds the contact group first,
    // which in turn builds the address group.
    g.nuncaAplicadas = ColunasDoGrupo(GrupoEnderecoCategoria()) + ColunasDoGrupo(GrupoSituacaoHidrometro()) +
                       ColunasDoGrupo(GrupoContatoImovel());
    // Without this hook the group would have no handler for a column missing from its table; the
    // contact group sets none.
    g.semCampo = generico;
    return g;
}

} // namespace

// Keeps table order and does not remove duplicates; the names come out exactly as each field
// stores them.
QStringList ColunasDoGrupo(const GrupoRecad &g)
{
    QStringList r;
    for (const CampoRecad &c : g.campos)
        r << c.coluna;
    return r;
}

// Built on the first call and shared from then on, so the reference stays valid for callers to
// keep, and building a group costs once per run instead of once per import.
const GrupoRecad &GrupoContatoImovel()
{
    static const GrupoRecad g = montaContato();
    return g;
}

const GrupoRecad &GrupoDocProprietario()
{
    static const GrupoRecad g = montaDocumentos();
    return g;
}

// All the work is done by ImportaRecad from the field table; this function only picks the group
// and passes on its result, so a change in behaviour belongs in the table or in the rules it
// points to.
bool ImportaRecad_ContatoImovel(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso)
{
    return ImportaRecad(c, GrupoContatoImovel(), numArq, anoArq, ciclo, progresso);
}

// Differs from the contact import only in its group, and through it in the generic branch.
bool ImportaRecad_DocProprietario(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso)
{
    return ImportaRecad(c, GrupoDocProprietario(), numArq, anoArq, ciclo, progresso);
}

} // namespace rq::recad
