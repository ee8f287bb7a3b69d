// The combined additional-data import: a fixed list of 43 fields of every
// survey row of a file, whatever its cycle, each with one target and no
// layout. Additional-data columns compare as they are; register texts
// trimmed, and a NULL on either side of a register field is no change.

#include "registers/recad/importacao.h"

#include "common/controletelas.h"
#include "common/erros.h"

namespace rq::recad {

namespace {
// Apart from the other imports' helpers (one unity batch).
namespace combinado {

// Handed to l.aplica with each of the five sub-category steps; the other steps pass 0.
constexpr int kCodigoSubCategoria = 9;

// Because the target is part of the step, moving a field between register and additional data
// means changing both its target column and this value.
struct Passo {
    CampoRecad campo;
    Alvo alvo;
    bool reduzido = false; // left alone in the reduced survey
    int codigo = 0;
};

// A register field: a NULL stored value is no change either.
void semNulo(CampoEmCurso &f)
{
    // Fields using this rule can replace a register value but not fill a NULL one, even when the
    // survey brings a value.
    if (!f.armazenado().isNull())
        f.politica();
}

void inscricao(CampoEmCurso &f)
{
    // The null test comes first, so the control setting is read only when there is a registration
    // to apply. Anything but exactly "SIM" leaves the field alone without a message.
    if (f.coletado.isNull() || LeControle("CONTROLE", 6) != "SIM")
        return;
    AtualizaInscricaoUnica(f, false);
}

void subCategoria(CampoEmCurso &f)
{
    const QVariant guardado = f.armazenado();
    // Each of these cases ends silently, before the annex lookup, which reports a code it cannot
    // find. EhNumero must also pass before SubCategoriaNoAnexo turns the value into an integer.
    // With 3 stored, a collected 3 stops here and a collected 4 goes on to the annex.
    if (guardado.isNull() || !EhNumero(f.coletado) || !Difere(guardado, f.coletado, true))
        return;
    // This import's texts spell the public category without its accent.
    const QString palavra =
        QString::fromUtf8(CategoriaDaColuna(f.campo.coluna).nome).replace(QString::fromUtf8("ú"), "u");
    if (!SubCategoriaNoAnexo(f, palavra))
        return;
    // The rule audits and writes by itself instead of calling f.politica(), so the two calls must
    // stay together.
    f.audita(TextoDoValor(guardado, true), TextoDoValor(f.coletado, true));
    f.define(f.colunaAlvo, f.coletado);
}

QVector<Passo> montaPassos()
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    // The same name serves twice: lowercased for the survey row and as spelled for the target
    // column. The reduced flag precedes the numeric one, so numero() below exists to avoid a bare
    // pair of booleans.
    const auto adicional = [&](const char *coluna, const char *rotulo, bool reduzido = false, bool numerico = false) {
        return Passo{CampoSimples(u(coluna).toLower(), u(rotulo), {}, u(coluna), numerico), Alvo::Adicional,
                     reduzido};
    };
    const auto numero = [&](const char *coluna, const char *rotulo, bool reduzido = false) {
        return adicional(coluna, rotulo, reduzido, true);
    };
    // Unlike adicional(), this does not lowercase the survey column, so callers must pass it in
    // lower case already.
    const auto texto = [&](const char *coluna, const char *usuario, const char *rotulo) {
        CampoRecad c = CampoSimples(u(coluna), u(rotulo), u(usuario), {});
        c.prepara = PreparaAparada;
        c.forma = Aparada;
        c.auditoria = FormaAuditoria::Aparada;
        c.regra = semNulo;
        return Passo{c, Alvo::Usuario};
    };
    // Given no target column, since its rule does the update and its step is marked Proprio.
    CampoRecad ic = CampoSimples("inscricao_cadastral", u("INSCRIÇÃO CADASTRAL"), {}, {});
    ic.regra = inscricao;
    CampoRecad area = CampoSimples("area_construida", u("ÁREA CONSTRUÍDA"), "Area_construida", {}, true);
    area.regra = semNulo;

    QVector<Passo> p;
    p << adicional("inscricao_estadual", "INSCRIÇÃO ESTADUAL") << Passo{ic, Alvo::Proprio}
      << texto("telefone_celular", "telefone_celular", "TELEFONE CELULAR")
      << texto("telefone", "telefone", "TELEFONE") << adicional("tipo_morador", "TIPO DE MORADOR")
      << numero("area_terreno", "ÁREA DO TERRENO") << Passo{area, Alvo::Usuario}
      << adicional("finalidade_imo", "FINALIDADE IMÓVEL", true) << adicional("possui_fossa", "POSSUI FOSSA")
      << texto("email", "Email", "EMAIL")
      << adicional("aguaTratada_redeColetoraEsg", "ÁGUA TRAT E REDE COLET ESG", true)
      << adicional("aguaPluvial_redeEsgoto", "ÁGUA PLUVIAL REDE DE ESGOTO", true)
      << adicional("caixa_separadora", "POSSUI CAIXA SEPARADORA")
      << adicional("manutencao_caixaSeparadora", "MANUTENÇÃO NA CXA SEPARADORA", true)
      << numero("periodicidade_manutCaixaSepar", "PERIODIC. MANUT. NA CXA SEP.")
      << adicional("possui_reservat_inferior", "POSSUI RESERVAT. INFERIOR")
      << numero("vol_reservat_inferior", "VOLUME RESERVAT. INFERIOR", true)
      << adicional("possui_reservat_superior", "POSSUI RESERVAT. SUPERIOR")
      << numero("vol_reservat_superior", "VOLUME RESERVAT. SUPERIOR", true)
      << adicional("possui_piscina", "POSSUI PISCINA") << numero("tamanho_piscina", "TAMANHO PISCINA", true)
      << numero("vol_piscina", "VOLUME PISCINA", true) << adicional("possui_jardim", "POSSUI JARDIM")
      << numero("tamanho_jardim", "TAMANHO JARDIM", true)
      << adicional("possui_caixaDiluidora", "POSSUI CAIXA DILUIDORA", true)
      << adicional("local_caixaDiluidora", "LOCALIZAÇÃO CAIXA DILUIDORA", true)
      << texto("rg_prop", "doc_rg_prop", "RG PROPRIETÁRIO") << texto("cpf_prop", "doc_cic_prop", "CPF PROPRIETÁRIO")
      << texto("cnpj_prop", "doc_cnpj_prop", "CNPJ PROPRIETÁRIO")
      << adicional("inscricao_estadual_prop", "INSCRIÇÃO ESTADUAL PROP.")
      << adicional("local_hidrometro", "LOCALIZAÇÃO DO HIDROMETRO")
      << adicional("possui_caixaDagua", "POSSUI CAIXA DAGUA") << numero("qntd_caixaDagua", "QNTD. CAIXA DAGUA", true)
      << numero("vol_caixaDagua", "VOLUME CAIXA DAGUA", true)
      << adicional("lanc_esg_outrasFontes", "LANC ESG OUTRAS FONTES", true);
    // Reads the table shared with the address import, so a category added there becomes a step
    // here as well. All of them are left out in the reduced survey.
    for (const CategoriaRecad &k : CategoriasRecad()) {
        CampoRecad c = CampoSimples(u(k.coluna), u(k.rotulo), u(k.usuario), {}, true);
        c.regra = subCategoria;
        p << Passo{c, Alvo::Usuario, true, kCodigoSubCategoria};
    }
    p << numero("possui_caixaEsgCalcada", "POSSUI CAIXA ESGOTO CALÇADA")
      << numero("ligacao_clandestina", "LIGAÇÃO CLANDESTINA")
      << adicional("tipo_morador_outros", "TIPO MORADOR - OUTROS");
    return p;
}

// The steps run in the order montaPassos lists them, and the list is built once for all files.
const QVector<Passo> &passos()
{
    static const QVector<Passo> p = montaPassos();
    return p;
}

} // namespace combinado
} // namespace

bool ImportaRecad_DadosAdicionais(db::Connection &c, int numArq, int anoArq, Progresso *progresso)
{
    // Read once before any row, so the whole file runs under one setting; a failure in reading it
    // ends the import with nothing applied.
    bool reduzido = false;
    Protecao p;
    if (!p([&] { reduzido = RecadCamposReduzidos(); }))
        return false;
    return ImportaRecadSemLayout(c, numArq, anoArq, std::nullopt, {}, progresso, [&](LinhaFixa &l) {
        // Without its additional-data row a connection is passed over whole.
        if (!l.temAdicional())
            return;
        // In the reduced survey 19 of the 43 steps are passed over, the five sub-categories among
        // them, and 24 run: possui_piscina is still applied while tamanho_piscina and vol_piscina
        // are not.
        for (const combinado::Passo &passo : combinado::passos())
            if (!(reduzido && passo.reduzido))
                l.aplica(passo.campo, passo.alvo, passo.codigo);
    });
}

} // namespace rq::recad
