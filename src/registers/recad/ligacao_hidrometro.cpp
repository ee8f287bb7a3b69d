// The dated connection-and-meter import: a fixed list of address, map,
// situation, additional-data, economy, meter, GPS, reading and name fields
// of each survey row of a file and cycle, without layout. It shares the
// street, map, service, situation, meter and reading rules of the earlier
// imports; problem rows carry fixed field codes.

#include "registers/recad/importacao.h"

#include "common/erros.h"
#include "common/regras.h"
#include "platform/db/reserva.h"

namespace rq::recad {

namespace {
// Apart from the other imports' helpers (one unity batch).
namespace datado {

constexpr int kCodigoLogradouro = 1, kCodigoMapa = 3, kCodigoSituacao = 8, kCodigoHidrometro = 9,
              kCodigoLeitura = 10;

// Looked up only when the code changed.
void logradouro(CampoEmCurso &f)
{
    if (EhNumero(f.coletado) && Difere(f.armazenado(), f.coletado, true) && LogradouroExiste(f))
        f.politica();
}

// The position waits in Alt_Mapa_Cadastral; the route is checked only for
// a changed position not pending already.
void mapa(CampoEmCurso &f)
{
    const PosicaoMapa coletada = PosicaoDe([&](const QString &col) { return f.levantamento.value(col); });
    const PosicaoMapa guardada = PosicaoDe([&](const QString &col) { return f.armazenado(col); });
    if (coletada.nula() || !PosicaoDifere(guardada, coletada))
        return;
    // Resolved before the pending check: the pending row holds the resolved
    // sequence, so a rerun finds it there.
    const PosicaoMapa resolvida = PosicaoResolvida(f, coletada);
    if (!PosicaoMudou(guardada, coletada, resolvida) || PosicaoPendente(f, resolvida) ||
        !RotaDeLeituraExiste(f, coletada))
        return;
    f.audita(guardada.texto(true), coletada.texto(true));
    GravaAltMapa(f, coletada, resolvida.sequencia);
}

// The type the stored meter number's first letter stands for (99: none).
int tipoDoHidrometro(const QString &hidrometro)
{
    static const QString letras = "YABCDEFMOPQRX";
    const QString h = hidrometro.trimmed();
    const int i = h.isEmpty() ? -1 : int(letras.indexOf(h.at(0)));
    return i < 0 ? 99 : i;
}

// Only reported in the audit: the register keeps no meter type. Since
// nothing is written, a rerun would find the same difference; it is
// audited once per connection and pair of values.
void tipoHidrometro(CampoEmCurso &f)
{
    bool ok = false;
    const int coletado = f.coletado.toString().trimmed().toInt(&ok);
    const int guardado = tipoDoHidrometro(f.armazenado("hidrometro").toString());
    if (!ok || coletado == guardado)
        return;
    const QString antigo = QString::number(guardado), novo = f.coletado.toString();
    const bool auditado = f.c.scalar("SELECT 1 FROM " + f.c.tableName(ConexaoContas().ownDb(), "auditoria") +
                                         " WHERE operacao = 428 AND Cod_Ligacao = ? AND AltCad_CampoModif = ? "
                                         "AND AltCad_Antigo = ? AND AltCad_Novo = ? LIMIT 1",
                                     {f.codLigacao, f.campo.rotulo, antigo, novo})
                              .isValid();
    if (!auditado)
        f.audita(antigo, novo);
}

void gps(CampoEmCurso &f)
{
    const db::Rows linhas = db::Reserva::releParaGravar(f.c, "DADOSADICIONAISUSUARIO16", "cod_ligacao = ?",
                                                       {f.codLigacao}, ConexaoContas().ownDb());
    if (linhas.isEmpty())
        CriaLinhaGps(f);
    else
        AtualizaLinhaGps(f, linhas.first());
}

// The survey's codes go to number columns too: compared as numbers there,
// audited as collected.
void adicional(CampoEmCurso &f)
{
    const bool numerico = f.campo.numerico;
    if (f.coletado.isNull() || (numerico && !EhNumero(f.coletado)))
        return;
    const QVariant guardado = f.armazenado();
    if (!Difere(guardado, f.coletado, numerico))
        return;
    f.audita(TextoDoValor(guardado, numerico), f.coletado.toString());
    f.define(f.colunaAlvo, f.coletado);
}

struct Adicional {
    CampoRecad campo;
    bool reduzido;   // full survey only
    QString rotuloNova; // the audit label when the row is new
};

struct Passos {
    CampoRecad rua, numero, mapa, tipoHidrometro, gps, tipoRegistro, nome;
    QVector<Adicional> adicionais;
};

Passos montaPassos()
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    Passos p;
    p.rua = CampoSimples("end_imo", u("ENDEREÇO DO IMÓVEL"), "end_imo", {}, true);
    p.rua.regra = logradouro;
    // Compared in the form written, so a rerun finds a cut number equal.
    p.numero = CampoSimples("num_imovel", u("NÚMERO DO IMÓVEL"), "num_imo", {});
    p.numero.prepara = [](const QVariant &v) { return QVariant(v.toString().trimmed().right(5)); };
    p.numero.forma = [](const QVariant &v) { return v.toString().trimmed().toUpper(); };
    p.numero.auditoria = FormaAuditoria::Coletada;
    p.mapa = CampoSimples("quadrante_zona", CampoDoGrupo(GrupoEnderecoCategoria(), "quadrante_zona").rotulo,
                          "quadrante_zona", {});
    p.mapa.regra = mapa;
    p.tipoHidrometro = CampoSimples("tipo_hidrometro", u("TIPO DO HIDRÔMETRO"), "hidrometro", {});
    p.tipoHidrometro.regra = tipoHidrometro;
    p.gps = CampoSimples("gps_longitude", u("GPS LONGITUDE"), {}, {});
    p.gps.regra = gps;
    p.tipoRegistro = CampoSimples("tipo_registro", u("TIPO DE REGISTRO"), {}, "tipo_registro");
    p.nome = CampoSimples("nome_usuario", u("NOME DO USUÁRIO"), "Nome", {});
    p.nome.prepara = PreparaAparada;
    p.nome.forma = Aparada;
    p.nome.auditoria = FormaAuditoria::Aparada;
    p.nome.limiteUsuario = 50;

    const struct {
        const char *coluna, *adicional, *rotulo;
        bool numerico, reduzido;
    } adicionais[] = {{"ocupacao_imovel", "ocupacao_imovel", "OCUPAÇÃO DO USUÁRIO", false, false},
                      {"tipo_diametro", "tipo_diametro", "DIÂMETRO", false, false},
                      {"tipo_situacao_hid", "sit_hidrom", "SITUAÇÃO HIDRÔMETRO", true, true},
                      {"tipo_cavalete", "tipo_cavalete", "CAVALETE", false, true},
                      {"tipo_abrigo", "tipo_abrigo", "ABRIGO", false, true},
                      {"tipo_paviment_leito", "tipo_pav_leito", "TIPO PAVIMENTAÇÃO LEITO", true, true},
                      {"tipo_paviment_passeio", "tipo_pav_passeio", "TIPO PAVIMENTAÇÃO PASSEIO", true, true},
                      {"fonte_propria", "fonte_propria", "FONTE PRÓPRIA", false, false},
                      {"num_moradores", "num_moradores", "NÚMERO DE MORADORES", true, false}};
    for (const auto &a : adicionais) {
        CampoRecad c = CampoSimples(a.coluna, u(a.rotulo), {}, a.adicional, a.numerico);
        c.regra = adicional;
        p.adicionais << Adicional{c, a.reduzido, u(a.rotulo)};
    }
    // The occupancy of a new row is the property's, and full survey only.
    p.adicionais[0].rotuloNova = u("OCUPAÇÃO DO IMÓVEL");
    return p;
}

const Passos &passos()
{
    static const Passos p = montaPassos();
    return p;
}

// A new row takes each collected value without compare, audited from empty.
void preencheAdicionalNovo(LinhaFixa &l, bool reduzido)
{
    l.criaAdicional(l.numArq, QString::number(l.anoArq));
    for (const Adicional &a : passos().adicionais) {
        if (reduzido && (a.reduzido || &a == &passos().adicionais.first()))
            continue;
        CampoEmCurso f = l.campo(a.campo, Alvo::Adicional);
        // A number column never takes a text that is not a number.
        if (f.coletado.isNull() || (a.campo.numerico && !EhNumero(f.coletado)))
            continue;
        f.protegido([&] {
            f.audita({}, f.coletado.toString(), a.rotuloNova);
            f.define(f.colunaAlvo, f.coletado);
        });
    }
}

void aplicaLinha(LinhaFixa &l, bool reduzido)
{
    const Passos &p = passos();
    const GrupoRecad &endereco = GrupoEnderecoCategoria(), &situacao = GrupoSituacaoHidrometro();
    l.aplica(p.rua, Alvo::Usuario, kCodigoLogradouro);
    l.aplica(p.numero, Alvo::Usuario);
    l.aplica(CampoDoGrupo(endereco, "complemento"), Alvo::Usuario);
    l.aplica(p.mapa, Alvo::Usuario, kCodigoMapa);
    l.aplica(CampoDoGrupo(endereco, "tipo_servico"), Alvo::Usuario);
    l.aplica(CampoDoGrupo(situacao, "situacao"), Alvo::Usuario, kCodigoSituacao);
    if (!l.temAdicional()) {
        preencheAdicionalNovo(l, reduzido);
    } else {
        for (const Adicional &a : p.adicionais)
            if (!(reduzido && a.reduzido))
                l.aplica(a.campo, Alvo::Adicional);
    }
    if (!reduzido) {
        for (const char *economia : {"num_econo_res", "num_econo_com", "num_econo_ind", "num_econo_pub", "num_econo_out"})
            l.aplica(CampoDoGrupo(endereco, economia), Alvo::Usuario);
        l.aplica(p.tipoHidrometro, Alvo::Usuario);
        l.aplica(CampoDoGrupo(situacao, "num_hidrometro"), Alvo::Usuario, kCodigoHidrometro);
    }
    l.aplica(p.gps, Alvo::Proprio);
    l.aplica(CampoDoGrupo(situacao, "leitura_hidrom"), Alvo::Usuario, kCodigoLeitura);
    l.aplica(CampoDoGrupo(situacao, "observacoes"), Alvo::Usuario);
    l.aplica(CampoDoGrupo(situacao, "nome_proprietario"), Alvo::Usuario);
    l.aplica(p.tipoRegistro, Alvo::Adicional);
    l.aplica(p.nome, Alvo::Usuario);
}

} // namespace datado
} // namespace

bool ImportaRecad_LigacaoHidrometro(db::Connection &c, int numArq, int anoArq, int ciclo,
                                    const QDate &dataLevantamento, Progresso *progresso)
{
    bool reduzido = false;
    Protecao p;
    if (!p([&] { reduzido = RecadCamposReduzidos(); }))
        return false;
    return ImportaRecadSemLayout(c, numArq, anoArq, ciclo, dataLevantamento, progresso,
                                 [&](LinhaFixa &l) { datado::aplicaLinha(l, reduzido); });
}

} // namespace rq::recad
