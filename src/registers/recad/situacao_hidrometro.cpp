// The meter-situation import: the field table of its plain fields and the
// rules of the situation, the meter number, the reading, the state and
// cadastral registrations and the GPS position.

#include "registers/recad/importacao.h"

#include "common/controletelas.h"
#include "common/regras.h"
#include "platform/db/reserva.h"

namespace rq::recad {

namespace {

// Compares each collected value with the stored one, then writes it, records a problem or leaves
// it alone. montaSituacao ties the survey's columns to compare settings and, where those are not
// enough, to one of the rule functions. The shared ImportaRecad driver receives that table. A rule
// works only through its CampoEmCurso, which gives it the survey row, the register row and the
// mode, and takes its audits, writes and problems. The GPS and registration helpers near the end
// write to tables of their own and sit outside the unnamed namespace, as another import calls the
// GPS ones too.
constexpr int kCodigoHidrometro = 9, kCodigoLeitura = 10, kCodigoInscricoes = 46;
const QString kRotuloSituacao = QString::fromUtf8("SITUAÇÃO DO USUÁRIO");
const QString kRotuloHidrometro = QString::fromUtf8("NÚMERO DO HIDRÔMETRO");

bool branco(const QVariant &v)
{
    // NULL is deliberately not blank here: the callers treat a missing value and an empty text as
    // different cases.
    return !v.isNull() && v.toString().trimmed().isEmpty();
}

// Operation 2 lets the situation, meter and reading rules write without comparing against the
// register first. A missing or non-numeric operation fails to parse and counts as an ordinary row.
bool operacao2(const CampoEmCurso &f)
{
    bool ok = false;
    return f.levantamento.value("tipo_operacao").toString().trimmed().toInt(&ok) == 2 && ok;
}

// Char columns come back padded on PostgreSQL; the audit shows the value.
QString semPreenchimento(const QVariant &v)
{
    QString s = TextoDoValor(v, false);
    // Only trailing spaces go; leading ones stay visible in the audit, which trimmed() would not
    // allow.
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

// Survey code 01 to 06 as the register's letter; empty for any other.
QString letraDaSituacao(const QVariant &codigo)
{
    bool ok = false;
    // Parsed as a number, so "3" and "03" both give 3 and pick index 2, the letter P. Codes 0 and
    // 7 fall outside the range and give an empty string.
    const int n = codigo.toString().trimmed().toInt(&ok);
    static const QString letras = "ADPTFC";
    return ok && n >= 1 && n <= 6 ? QString(letras.at(n - 1)) : QString();
}

// The order of the tests decides the outcome: fill-only mode first, then operation 2, then unknown
// codes, then the protection of active users, and only at the end the plain compare and write.
void situacao(CampoEmCurso &f)
{
    const QVariant s = f.armazenado();
    const QString c = f.coletado.toString();
    // Stands before the operation 2 branch, so even that operation cannot replace a filled
    // situation in fill-only mode.
    if (f.modo == Modo::SoVazio && !s.isNull() && !s.toString().isEmpty()) {
        f.problemaSoVazio();
        return;
    }
    const QString letra = letraDaSituacao(f.coletado);
    const auto muda = [&] {
        f.audita(TextoDoValor(s, false), letra, kRotuloSituacao);
        f.define(f.colunaAlvo, letra);
    };
    // An unknown code is dropped silently under operation 2, while an ordinary row reports it as a
    // problem below.
    if (operacao2(f)) {
        // Written even when the register holds the letter already.
        if (!letra.isEmpty())
            muda();
        return;
    }
    if (letra.isEmpty()) {
        f.problema(QString::fromUtf8("Situação informada ('") + c + QString::fromUtf8("') não existe na tabela USUARIO."));
        return;
    }
    const QString atual = s.toString().trimmed();
    // A user stored as "A" is never changed from here on; a different letter only yields a problem
    // text.
    if (!s.isNull() && atual == "A") {
        // The texts follow the letter order of "ADPTFC". Code 02 becomes D, index 1, the cut for
        // lack of payment; code 06 becomes C, index 5, cancelled. Index 0 is empty because "A"
        // collected for an active user is no difference. Reordering either list alone would report
        // the wrong situation.
        static const QStringList textos{
            {},
            QString::fromUtf8("Usuário \"ativo\" na tabela USUARIO e no recadastramento foi informado como cortado por "
                              "falta de pagamento. Informação não atualizada."),
            QString::fromUtf8("Usuário ativo na tabela USUARIO e no recadastramento foi informado como desligado a "
                              "pedido. Informação não atualizada."),
            QString::fromUtf8("Usuário ativo na tabela USUARIO e no recadastramento foi informado como potencial. "
                              "Informação não atualizada."),
            QString::fromUtf8("Usuário ativo na tabela USUARIO e no recadastramento foi informado como factível. "
                              "Informação não atualizada."),
            QString::fromUtf8("Usuário ativo na tabela USUARIO e no recadastramento foi informado como cancelado. "
                              "Informação não atualizada.")};
        // The index cannot be -1: letra is known to be non-empty here, and letraDaSituacao returns
        // only letters of this same string.
        const QString texto = textos.at(int(QString("ADPTFC").indexOf(letra)));
        if (!texto.isEmpty())
            f.problema(texto);
        return;
    }
    // The stored letter was trimmed, so a padded "D " equals "D". A NULL situation skips both
    // compares and is written.
    if (!s.isNull() && atual == letra)
        return;
    // The change is made before the problem is raised, so a user going from "T" to "A" is both
    // updated and reported.
    muda();
    if (letra == "A")
        f.problema(QString::fromUtf8("Usuário não estava \"ativo\" e foi informado como \"ativo\" no recadastramento. "
                                     "Provavel ligação clandestina"));
}

// A meter that appears or disappears is only reported. What gets as far as the date check is
// either a NULL stored number or two filled numbers that differ.
void hidrometro(CampoEmCurso &f)
{
    const QVariant guardado = f.armazenado();
    const QString s = guardado.toString().trimmed(), c = f.coletado.toString().trimmed();
    const auto aplica = [&] {
        f.audita(semPreenchimento(guardado), f.coletado.toString(), kRotuloHidrometro);
        f.define(f.colunaAlvo, c);
    };
    // Operation 2 writes the trimmed number at once, without looking at the installation date or
    // the fill-only mode.
    if (operacao2(f)) {
        aplica();
        return;
    }
    // A NULL stored meter is neither blank nor filled.
    if (c.isEmpty() && !guardado.isNull() && !s.isEmpty()) {
        f.problema(QString::fromUtf8("O usuário possuía o hidrômetro '") + s +
                       QString::fromUtf8("', e de acordo com o recadastramento não possui mais hidrômetro."),
                   kCodigoHidrometro);
        return;
    }
    if (!c.isEmpty() && branco(guardado)) {
        f.problema(QString::fromUtf8("O usuário não possuía hidrômetro, e de acordo com o recadastramento, agora "
                                     "possui o hidrômetro '") +
                       c + "'.",
                   kCodigoHidrometro);
        return;
    }
    // Also ends the case where both sides are blank, since both trim to an empty string.
    if (!guardado.isNull() && c == s)
        return;
    const QVariant instalacao = f.usuario.value("dt_ligacao_h");
    const QDate dia = instalacao.isNull() ? QDate() : f.usuario.dateTime("dt_ligacao_h").date();
    // The survey must be strictly later than the installation: surveyed the day after, the number
    // is written; surveyed on the same day, it is reported. If either date is missing or invalid,
    // the problem at the end is raised as well.
    if (dia.isValid() && f.dataLevantamento.isValid() && f.dataLevantamento > dia) {
        // In fill-only mode just a NULL stored meter may still be filled at this point.
        if (f.modo == Modo::SoVazio && !guardado.isNull())
            f.problemaSoVazio();
        else
            aplica();
        return;
    }
    f.problema(QString::fromUtf8("A data de instação do hidrômetro é maior que a data do recadastramento, ou seja, o "
                                 "hidrômetro foi cadastrado depois que foi feito o recadastramento."),
               kCodigoHidrometro);
}

// Apart from operation 2 this rule never writes a reading: a lower or a higher one is reported, an
// equal one passes silently.
void leitura(CampoEmCurso &f)
{
    const QString coletada = f.coletado.toString().trimmed();
    if (coletada.isEmpty())
        return;
    bool ok = false;
    const qint64 r = coletada.toLongLong(&ok);
    if (!ok) {
        f.problema(QString::fromUtf8("A leitura vinda do recadastramento não é numérica ('") + f.coletado.toString() +
                       QString::fromUtf8("') - Atualização não efetuada"),
                   kCodigoLeitura);
        return;
    }
    // Zero and negative readings are ignored without a problem.
    if (r < 1)
        return;
    // Padded to nine digits, so 1234 becomes 000001234, the width the stored reading is cut at
    // below.
    const QString nove = QString("%1").arg(r, 9, 10, QChar('0'));
    if (operacao2(f)) {
        // The stored text is the nine digits, "00" and the day, month and year of the run, 19
        // characters in all for a nine-digit reading. The date is that of the import, not of the
        // survey.
        f.define(f.colunaAlvo, nove + "00" + QDate::currentDate().toString("ddMMyyyy"));
        return;
    }
    const QString guardada = f.armazenado().toString();
    bool okT = false;
    // Only the first nine characters are the reading; the rest of the column is the suffix shown
    // above. An empty column fails to parse and is reported as not numeric.
    const qint64 t = guardada.left(9).trimmed().toLongLong(&okT);
    if (!okT) {
        f.problema(QString::fromUtf8("A leitura na tabela USUARIO não é numérica ('") + guardada +
                       QString::fromUtf8("') - Atualização não efetuada"),
                   kCodigoLeitura);
        return;
    }
    if (r < t)
        f.problema(QString::fromUtf8("A leitura vinda do recadastramento '") + nove +
                       QString::fromUtf8("' é menor que a leitura na tabela USUARIO '") + QString::number(t) +
                       QString::fromUtf8("' - Atualização não efetuada"),
                   kCodigoLeitura);
    else if (r > t)
        f.problema(QString::fromUtf8("A leitura vinda do recadastramento '") + nove +
                       QString::fromUtf8("' é maior que a leitura na tabela USUARIO '") + QString::number(t) +
                       "' - Informativo",
                   kCodigoLeitura);
}

// A state registration needs the register's CNPJs, checked before the compare.
void inscricaoEstadual(CampoEmCurso &f)
{
    if (f.coletado.isNull())
        return;
    // Blank means an empty text, not NULL, so a NULL CNPJ does not stop the registration. One
    // blank CNPJ of the two is enough to stop it.
    const auto vazio = [&](const char *col) {
        const QVariant v = f.usuario.value(col);
        return !v.isNull() && v.toString().trimmed().isEmpty();
    };
    if (vazio("Doc_CNPJ") || vazio("Doc_CNPJ_prop")) {
        f.problema(QString::fromUtf8("Esta ligação não possui CNPJ cadasstrado, não é possível inserir Inscrição "
                                     "estadual. Valor coletado: ") +
                   f.coletado.toString());
        return;
    }
    f.politica();
}

// Only under the setting; the inscription rows must be exactly one.
void inscricaoCadastral(CampoEmCurso &f)
{
    if (LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 6) != "SIM")
        return;
    // The registration table of its own may hold several rows for a connection, so it needs the
    // single-row check instead of the common policy. Passing true lets a NULL stored registration
    // be filled.
    if (f.alvo != Alvo::Proprio)
        f.politica();
    else
        AtualizaInscricaoUnica(f, true);
}

// The column name serves both as the key into the survey row and as the target column; the other
// two texts are for the audit and for the fill-only problem.
struct Coordenada {
    const char *coluna, *rotulo, *nome;
};
// Longitude must stay first: CriaLinhaGps takes its audit labels by index.
const Coordenada kCoordenadas[] = {{"gps_longitude", "GPS LONGITUDE", "GPS_Longitude"},
                                   {"gps_latitude", "GPS LATITUDE", "GPS_Latitude"}};

// Each GPS column takes both coordinates, longitude first.
void gps(CampoEmCurso &f)
{
    const QVariant lon = f.levantamento.value("gps_longitude"), lat = f.levantamento.value("gps_latitude");
    // One blank coordinate discards the pair, so half a position is not written. NULL passes here
    // and is dealt with further on.
    if (branco(lon) || branco(lat))
        return;
    if (f.alvo == Alvo::Adicional) {
        for (const Coordenada &k : kCoordenadas) {
            const QVariant coletado = f.levantamento.value(k.coluna), guardado = f.armazenado(k.coluna);
            if (!Difere(PreparaAparada(guardado), PreparaAparada(coletado), false))
                continue;
            // Returns rather than continues: once a filled longitude is refused, latitude is not
            // examined and a single problem is raised.
            if (f.modo == Modo::SoVazio && !guardado.isNull() && !guardado.toString().trimmed().isEmpty()) {
                f.problema(kProblemaSoVazio + k.nome + " - " + coletado.toString());
                return;
            }
            f.audita(TextoDoValor(guardado, false).trimmed(), coletado.toString().trimmed(), k.rotulo);
            f.define(k.coluna, PreparaAparada(coletado));
        }
        return;
    }
    // The position row: once per survey row, as the second column then finds
    // the values it would write.
    bool &feito = f.aplicada("gps");
    // The flag is a reference, so setting it at the end is seen when the other coordinate's field
    // runs this rule for the same survey row.
    if (feito)
        return;
    const db::Rows linhas = db::Reserva::releParaGravar(f.c, "DADOSADICIONAISUSUARIO16", "cod_ligacao = ?",
                                                       {f.codLigacao}, ConexaoContas().ownDb());
    if (linhas.isEmpty()) {
        // A missing position row is created only in fill-only mode and with both coordinates
        // present. Otherwise the flag stays unset, and the second coordinate repeats the check
        // with the same result.
        if (f.modo != Modo::SoVazio || lon.isNull() || lat.isNull())
            return;
        CriaLinhaGps(f);
    } else {
        AtualizaLinhaGps(f, linhas.first());
    }
    feito = true;
}

// The two helper lambdas build a field with common settings; fields with special needs are
// adjusted afterwards and then appended to the list.
GrupoRecad montaSituacao()
{
    using F = FormaAuditoria;
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    GrupoRecad g;
    g.criaAdicional = true;
    // As stored: compared and written as they are, audited as collected.
    const auto simples = [&](const char *coluna, const char *rotulo, bool numerico = false) {
        CampoRecad c = CampoSimples(coluna, u(rotulo), {}, coluna, numerico);
        c.auditoria = F::Coletada;
        // A number field is empty only when NULL, a text field also when blank.
        c.vazio = numerico ? [](const QVariant &v) { return v.isNull(); } : NuloOuBranco;
        return c;
    };
    // Trimmed for the compare and the value; `aparadaAuditoria` for both audit values.
    const auto aparado = [&](const char *coluna, const char *usuario, const char *adicional, const char *rotulo,
                             bool aparadaAuditoria) {
        CampoRecad c = CampoSimples(coluna, u(rotulo), u(usuario), u(adicional));
        c.forma = c.formaAdicional = Aparada;
        c.prepara = PreparaAparada;
        c.vazio = NuloOuBranco;
        c.auditoria = aparadaAuditoria ? F::Aparada : F::Coletada;
        return c;
    };
    CampoRecad sit = simples("situacao", "SITUAÇÃO DO USUÁRIO");
    // simples names only the additional-data column, so the register column has to be set apart,
    // as it is for the reading below.
    sit.colunaUsuario = "situacao";
    sit.regra = RegraDoUsuario(situacao);
    CampoRecad hid = aparado("num_hidrometro", "hidrometro", "num_hidrometro", "NÚMERO DO HIDRÔMETRO", false);
    // Replaces the NULL-or-blank test set by aparado, in line with the meter rule, which treats a
    // blank meter differently from a NULL one.
    hid.vazio = [](const QVariant &v) { return v.isNull(); };
    hid.regra = RegraDoUsuario(hidrometro);
    CampoRecad lei = simples("leitura_hidrom", "LEITURA DO HIDRÔMETRO", true);
    lei.colunaUsuario = "leitura14";
    lei.regra = RegraDoUsuario(leitura);
    CampoRecad obs = aparado("observacoes", "obs_ligacao", "observacoes", "OBSERVAÇÃO DA LIGAÇÃO", true);
    obs.formaAdicional = nullptr; // compared as stored there
    CampoRecad lon = simples("gps_longitude", "GPS LONGITUDE"), lat = simples("gps_latitude", "GPS LATITUDE");
    // Both columns share one rule that handles the pair, so it runs twice for a survey row; hence
    // the flag in gps.
    for (CampoRecad *c : {&lon, &lat}) {
        c->alvoProprio = "DADOSADICIONAISUSUARIO16";
        c->regra = gps;
    }
    CampoRecad nome = aparado("nome_proprietario", "nome_proprietario", "nome_proprietario", "NOME DO PROPRIETÁRIO",
                              true);
    nome.limiteUsuario = 50;
    CampoRecad ie = aparado("inscricao_estadual", "", "inscricao_estadual", "INSCRIÇÃO ESTADUAL", false);
    ie.regra = inscricaoEstadual;
    CampoRecad ic = simples("inscricao_cadastral", "INSCRIÇÃO CADASTRAL");
    ic.alvoProprio = "DADOSADICIONAISUSUARIO06";
    ic.regra = inscricaoCadastral;
    g.campos << sit << simples("ocupacao_imovel", "OCUPAÇÃO DO IMÓVEL") << simples("tipo_diametro", "DIÂMETRO")
             << simples("tipo_situacao_hid", "SITUAÇÃO HIDRÔMETRO")
             << simples("tipo_hidrometro", "TIPO DO HIDRÔMETRO", true) << hid << lei
             << simples("tipo_cavalete", "CAVALETE") << simples("tipo_abrigo", "ABRIGO")
             << simples("tipo_paviment_leito", "TIPO PAVIMENTAÇÃO LEITO")
             << simples("tipo_paviment_passeio", "TIPO PAVIMENTAÇÃO PASSEIO")
             << simples("fonte_propria", "FONTE PRÓPRIA") << simples("num_moradores", "NÚMERO DE MORADORES", true)
             << obs << lon << lat << nome << aparado("tipo_registro", "", "tipo_registro", "TIPO DE REGISTRO", false)
             << aparado("rg", "doc_Rg", "RG", "RG DO USUÁRIO", true)
             << aparado("cpf", "Doc_CIC", "CPF", "CPF DO USUÁRIO", true)
             << aparado("cnpj", "Doc_CNPJ", "CNPJ", "CNPJ DO USUÁRIO", true) << ie << ic;
    // Taken from the address group itself, so a column added there is listed here without a
    // change.
    g.nuncaAplicadas = ColunasDoGrupo(GrupoEnderecoCategoria());
    return g;
}

} // namespace

// The caller must have found no position row for the connection, as this inserts without looking.
// Both values are checked before the insert, and both are audited from empty.
void CriaLinhaGps(CampoEmCurso &f)
{
    const QVariant lon = PreparaAparada(f.levantamento.value("gps_longitude"));
    const QVariant lat = PreparaAparada(f.levantamento.value("gps_latitude"));
    ConfereValor("DADOSADICIONAISUSUARIO16", "gps_longitude", lon);
    ConfereValor("DADOSADICIONAISUSUARIO16", "gps_latitude", lat);
    f.c.exec("INSERT INTO " + tabContas(f.c, "DADOSADICIONAISUSUARIO16") +
                 " (Cod_ligacao, gps_longitude, gps_latitude) VALUES (?, ?, ?)",
             {f.codLigacao, lon, lat});
    f.audita({}, lon.toString(), kCoordenadas[0].rotulo);
    f.audita({}, lat.toString(), kCoordenadas[1].rotulo);
}

// Each coordinate is compared on its own, so a changed latitude with an equal longitude gives one
// audit and one write. The row passed in should be freshly read, as it is the only source of the
// old values.
void AtualizaLinhaGps(CampoEmCurso &f, const db::Row &linha)
{
    for (const Coordenada &k : kCoordenadas) {
        const QVariant guardado = linha.value(k.coluna), coletado = PreparaAparada(f.levantamento.value(k.coluna));
        if (!Difere(PreparaAparada(guardado), coletado, false))
            continue;
        f.audita(TextoDoValor(guardado, false).trimmed(), coletado.toString(), k.rotulo);
        f.defineEm("DADOSADICIONAISUSUARIO16", k.coluna, coletado);
    }
}

// nuloDifere decides whether a NULL stored registration counts as a difference: with false it is
// left alone, with true it can be filled.
void AtualizaInscricaoUnica(CampoEmCurso &f, bool nuloDifere)
{
    const db::Rows linhas = db::Reserva::releParaGravar(f.c, "DadosAdicionaisUsuario06", "cod_ligacao = ?",
                                                       {f.codLigacao}, ConexaoContas().ownDb());
    // A connection without a registration row is skipped quietly; no row is ever created here.
    if (linhas.isEmpty())
        return;
    // With two or more rows nothing tells which one the collected value belongs to, so it goes to
    // manual handling.
    if (linhas.size() > 1) {
        f.problema(QString::fromUtf8("Este usuário possui mais do que uma inscrição cadastral, a atualização deverá "
                                     "ser manual. (Inscrição cadastral vinda do recadastramento: ") +
                       f.coletado.toString() + ")",
                   kCodigoInscricoes);
        return;
    }
    const QVariant guardado = linhas.first().value("InscricaoCad");
    if ((guardado.isNull() && !nuloDifere) || !Difere(guardado, f.coletado, false))
        return;
    // Reached only when the values differ, so an equal registration raises no fill-only problem.
    if (f.modo == Modo::SoVazio && !guardado.isNull() && !guardado.toString().trimmed().isEmpty()) {
        f.problemaSoVazio();
        return;
    }
    f.audita(TextoDoValor(guardado, false), f.coletado.toString(), QString::fromUtf8("INSCRIÇÃO CADASTRAL"));
    f.defineEm("DadosAdicionaisUsuario06", "InscricaoCad", f.coletado);
}

// Other imports pick single fields out of this table, so a changed rule or label here changes them
// too.
const GrupoRecad &GrupoSituacaoHidrometro()
{
    // Built on first use and then shared. The build calls GrupoEnderecoCategoria, whose own build
    // must therefore not call back into this function: re-entering a local static during its
    // initialisation is undefined behaviour.
    static const GrupoRecad g = montaSituacao();
    return g;
}

bool ImportaRecad_SituacaoHidrometro(db::Connection &c, int numArq, int anoArq, int ciclo,
                                     const QDate &dataLevantamento, Progresso *progresso)
{
    // The driver takes progresso before dataLevantamento, the reverse of this function's own
    // parameter order.
    return ImportaRecad(c, GrupoSituacaoHidrometro(), numArq, anoArq, ciclo, progresso, dataLevantamento);
}

} // namespace rq::recad
