/*
 * Tidies or refuses the text of a form box once the clerk leaves it. RegrasDeSaida ties a box name
 * to a rule, and AplicaRegra runs that rule, handing telephones, areas, due days and expiry dates
 * to the helpers below. Its Saida carries the new text or the refusal, and the caller acts on it.
 * The request, approval, cut-off and expiry checks all read dates through DataDigitada, so they
 * agree on what a date is. Today's date comes in as an argument, and the only state kept is
 * constant tables.
 */
#include "requests/registration/altcad_saidas.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace rq::altcad {

const QVector<RegraCampo> &RegrasDeSaida()
{
    using R = Regra;
    // Values follow the field order of RegraCampo, which is why the telephone rows carry a 0 for
    // the unused digit count before their message. The table is built on the first call and lives
    // to the end of the program, so a reference to it stays valid.
    static const QVector<RegraCampo> regras = {
        {"TxtAlt_Nome", R::Maiusculas},
        {"TxtAlt_Nome_Proprietario", R::Maiusculas},
        {"Txtdocumentos_apresentados", R::Maiusculas},
        {"TxtCompl_imo", R::Maiusculas},
        {"TxtCompl_Corr", R::Maiusculas},
        {"TxtObs_Conta", R::Maiusculas},
        {"TxtObs_Leitura", R::Maiusculas},
        {"Txtobservacao", R::Maiusculas},
        {"TxtNome_requerente", R::MaiusculasAparadas},
        {"Txtquadrante_zona", R::MaiusculasAparadas},
        {"Txtsub_quadra", R::MaiusculasAparadas},
        {"Txtsub_lote", R::MaiusculasAparadas},
        {"TxtObservacaoReq", R::SemApostrofo},
        {"MskEconomia_dom", R::Zeros, 3},
        {"MskEconomia_Com", R::Zeros, 3},
        {"MskEconomia_Ind", R::Zeros, 3},
        {"MskEconomia_Pub", R::Zeros, 3},
        {"MskEconomia_Out", R::Zeros, 3},
        {"MskNum_imo", R::ZerosSempre, 5},
        {"MskNum_Corr", R::ZerosSempre, 5},
        {"Msksub_quadrante_rota", R::Zeros, 2},
        {"Msksetor", R::Zeros, 2},
        {"Mskquadra", R::Zeros, 2},
        {"Msklote", R::Zeros, 2},
        {"MskSequencia", R::Zeros, 4},
        {"MskUnidade", R::Zeros, 4},
        {"MskNum_Protocolo", R::Zeros, 6},
        {"mskTelefone", R::Telefone, 0, "Número de telefone do requerente inválido. Verifique...!", true},
        {"mskCelRequerente", R::Celular, 0, "Número de telefone celular do usuário inválido. Verifique...!", true},
        {"MskTelefone_Alt", R::Telefone, 0, "Número de telefone residencial do usuário inválido. Verifique...!"},
        {"MskTelefoneCelular_Alt", R::Celular, 0, "Número de telefone celular do usuário inválido. Verifique...!"},
        {"MskTelefoneComercial_Alt", R::Telefone, 0,
         "Número de telefone comercial do usuário inválido. Verifique...!"},
        {"MskTelefone_Alt_prop", R::Telefone, 0,
         "Número de telefone residencial do proprietário inválido. Verifique...!"},
        {"MskTelefoneCelular_Alt_prop", R::Celular, 0,
         "Número de telefone celular do proprietário inválido. Verifique...!"},
        {"MskTelefoneComercial_Alt_prop", R::Telefone, 0,
         "Número de telefone comercial do proprietário inválido. Verifique...!"},
        {"TxtAreaConstruida", R::Area},
        {"MskVencimento_Dia", R::DiaVencimento},
        {"MskDataExpiracao", R::Expiracao},
    };
    return regras;
}

bool SemApostrofoAoDigitar(const QString &caixa)
{
    // This set is separate from the rule table: "txtEmail", for one, refuses the apostrophe here
    // but has no rule on leaving. Names must match exactly, case included.
    static const QSet<QString> caixas{
        "TxtNome_requerente", "Txtend_compl_requerente", "Txtdocumentos_apresentados", "txtEmailRequerente",
        "TxtAlt_Nome",        "TxtAlt_Nome_Proprietario", "txtEmail", "txtEmail_prop", "TxtCompl_imo",
        "TxtCompl_Corr",      "TxtObs_Conta", "TxtObs_Leitura", "Txtobservacao", "TxtObservacaoReq",
        "TxtAreaConstruida",  "TxtHidrometro", "txtContaCorrente", "Txtquadrante_zona", "Txtsub_quadra",
        "Txtsub_lote",        "TxtParcelas", "Txtdesconto", "TxtDiametro_Hidr"};
    return caixas.contains(caixa);
}

// Expects digits only, since it cuts by position: "1133334444" becomes "(11)3333-4444" and
// "11987654321" becomes "(11)98765-4321".
QString TelefoneMostrado(const QString &d)
{
    if (d.size() == 10)
        return "(" + d.left(2) + ")" + d.mid(2, 4) + "-" + d.mid(6);
    if (d.size() == 11)
        return "(" + d.left(2) + ")" + d.mid(2, 5) + "-" + d.mid(7);
    // Any other length gets the area code's brackets alone, so "11333" shows as "(11)333"; no
    // digits give an empty text instead of bare brackets.
    return d.isEmpty() ? QString() : "(" + d.left(2) + ")" + d.mid(2);
}

// A mobile number is rebuilt from its digits, so "(11)98765-4321" is shown as "(11)987654321"; any
// other telephone is returned untouched.
QString TelefoneNaEntrada(const QString &texto, bool celular)
{
    // A mobile box shows no hyphen while typed: ten or eleven digits fit it.
    return celular ? TelefoneMostrado(Somente_Numeros(texto)).remove('-') : texto;
}

// An empty Saida means the box needs no change. A refusal carries no text, and its last two values
// say in turn whether the box is emptied and whether it takes the focus back.
Saida AplicaRegra(const RegraCampo &r, const QString &texto, const ContextoSaida &c)
{
    const char *titulo = "Controle de Dados";
    switch (r.regra) {
    case Regra::Maiusculas:
        return {texto.toUpper().replace('\'', ' '), {}};
    case Regra::MaiusculasAparadas:
        return {texto.toUpper().trimmed().replace('\'', ' '), {}};
    case Regra::SemApostrofo:
        // The copy is needed because replace works in place and the parameter is const.
        return {QString(texto).replace('\'', ' '), {}};
    case Regra::Zeros:
    case Regra::ZerosSempre: {
        const QString s = texto.trimmed();
        // Only Zeros leaves a blank box alone; under ZerosSempre the blank goes on, reads as 0 and
        // is padded, to "00000" for five digits.
        if (s.isEmpty() && r.regra == Regra::Zeros)
            return {};
        return {zeros(s.toLongLong(), r.digitos), {}};
    }
    case Regra::Telefone:
    case Regra::Celular: {
        const QString d = Somente_Numeros(texto);
        // No digits at all is accepted and returns an empty text, which also clears brackets or a
        // hyphen left by themselves. Eleven digits pass only under the mobile rule.
        if (d.isEmpty() || d.size() == 10 || (r.regra == Regra::Celular && d.size() == 11))
            return {TelefoneMostrado(d), {}};
        // The refused number stays in the box for the clerk to correct, and the focus returns to
        // it.
        return {{}, altcadinteg::Mensagem{u(r.mensagem), caixa::Exclamacao, "Controle de dados"}, false, true};
    }
    case Regra::Area:
        if (const std::optional<QString> area = AreaConstruida(texto))
            return {area, {}};
        // The box is emptied here but does not take the focus back, unlike a refused due day.
        return {{}, altcadinteg::Mensagem{u("Valor inválido...!"), caixa::Critico, titulo}, true, false};
    case Regra::DiaVencimento: {
        if (texto.trimmed().isEmpty())
            return {};
        const DiaVencimento d = VencimentoDia(texto, c.diaUtil);
        if (d.texto)
            return {d.texto, {}};
        return {{}, altcadinteg::Mensagem{d.mensagem, caixa::Critico, titulo, true}, true, true};
    }
    case Regra::Expiracao:
        // An accepted date returns no text, so the box keeps what was typed. An invalid one brings
        // the focus back, while one that is not in the future only shows its message, as both
        // flags keep their default of false.
        switch (DataExpiracao(texto, c.ligacaoNormal, c.hoje)) {
        case Expiracao::Aceita:
            return {};
        case Expiracao::Invalida:
            return {{}, altcadinteg::Mensagem{u("Data inválida...!"), caixa::Critico, titulo, true}, false, true};
        case Expiracao::NaoFutura:
            return {{},
                    altcadinteg::Mensagem{u("Atenção...!") + "\r" +
                                              u("A data de expiração deve ser maior que a data atual...!"),
                                          caixa::Critico, titulo, true}};
        }
    }
    // Every rule above returns by itself; this serves a value outside the enums.
    return {};
}

// All eight digits are needed: "5/3/2024" leaves six and is invalid, as is an impossible day such
// as "31/02/2024".
QDate DataDigitada(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate::fromString(d, "ddMMyyyy") : QDate();
}

std::optional<QString> RecusaDataRequerimento(const QString &texto)
{
    // Emptiness is judged by digits, so a box holding only date separators counts as empty.
    if (Somente_Numeros(texto).isEmpty())
        return u("Atenção...! A data do requerimento não pode estar vazia...!");
    if (!DataDigitada(texto).isValid())
        return u("Atenção...! Data inválida...!");
    return std::nullopt;
}

std::optional<QString> RecusaDataDeferimento(const QString &texto, bool deferimentoEscolhido)
{
    if (Somente_Numeros(texto).isEmpty())
        return std::nullopt;
    // The missing approval is reported before the date is checked, so the clerk hears of it even
    // when the date is invalid too.
    if (!deferimentoEscolhido)
        return u("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!");
    if (!DataDigitada(texto).isValid())
        return u("Data inválida...!");
    return std::nullopt;
}

QString AreaMostrada(double area)
{
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Without this 1234.5 would show as "1.234,50", whose two marks AreaConstruida refuses when
    // the box is left again; it shows as "1234,50" instead.
    br.setNumberOptions(QLocale::OmitGroupSeparator);
    return br.toString(area, 'f', 2);
}

std::optional<QString> AreaConstruida(const QString &texto)
{
    // Digits with one decimal mark only: Qt's reading also takes "nan",
    // "inf" and exponents, which are no area.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(',', '.').toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return AreaMostrada(v);
}

DiaVencimento VencimentoDia(const QString &texto, bool diaUtil)
{
    const int limite = diaUtil ? 20 : 31;
    bool ok = false;
    const int dia = texto.trimmed().toInt(&ok);
    // Both ends are included: "7" gives "07", and 21 passes as a plain day but not as a working
    // day.
    if (ok && dia >= 1 && dia <= limite)
        return {zeros(dia, 2), {}};
    return {std::nullopt, (diaUtil ? u("Dia útil inválido (intervalo 1-") : u("Dia inválido (intervalo 1-")) +
                              QString::number(limite) + u("). Verifique...!")};
}

PrazoDigitado PrazoCorte(const QString &texto, const QDate &hoje)
{
    PrazoDigitado p;
    const QDate d = DataDigitada(texto);
    if (!d.isValid()) {
        // The other fields keep their defaults, so an invalid date never also counts as past or
        // distant.
        p.invalida = true;
        return p;
    }
    p.texto = d.toString("dd/MM/yyyy");
    p.passado = d < hoje;
    // Negative for a past day and 0 for today, which is not past; a term is distant from 61 days
    // on.
    p.dias = hoje.daysTo(d);
    return p;
}

Expiracao DataExpiracao(const QString &texto, bool ligacaoNormal, const QDate &hoje)
{
    if (texto.trimmed().isEmpty())
        return Expiracao::Aceita;
    const QDate d = DataDigitada(texto);
    if (!d.isValid())
        return Expiracao::Invalida;
    // Today is refused too when the connection is not NORMAL; a NORMAL one takes any valid date,
    // even a past one.
    return !ligacaoNormal && d <= hoje ? Expiracao::NaoFutura : Expiracao::Aceita;
}

QString AjudaHidrometro(bool doze)
{
    QStringList l;
    l << (doze ? u("A Marca/Série deverá conter 12 dígitos, ou seja: ")
               : u("A Marca/Série deverá conter 10 dígitos, ou seja: "))
      << ""
      << u(" - 1o. dígito deverá conter a letra correspondente à designação do hidrômetro quanto à diâmetro e vazão, "
           "conforme tabela abaixo:")
      << u("   X - 1/2'' e vazão máx. 1,20 m3/h") << u("   Y - 1/2'' e vazão máx. 1,50 m3/h")
      << u("   A - 1/2'' e vazão máx. 3,00 m3/h") << u("   B - 3/4'' e vazão máx. 5,00 m3/h")
      << u("   C - 3/4'' e vazão máx. 7,00 m3/h") << u("   D - 1'' e vazão máx. 10,00 m3/h")
      << u("   E - 1 1/2'' e vazão máx. 20,00 m3/h") << u("   F - 2'' e vazão máx. 30,00 m3/h") << ""
      << u(" - 2o. e 3o. dígitos o ano de fabricação;") << ""
      << (doze ? u(" - 4o. e 5o. Dígitos a marca do fabricante;")
               : u(" - 4o. Dígito a marca do fabricante (Informe & para definir virada com 999.999);"))
      << ""
      << (doze ? u(" - 5o. dígito em diante (7 digitos) o no. de série do hidrômetro.")
               : u(" - 5o. dígito em diante (6 digitos) o no. de série do hidrômetro."));
    // The empty entries in the list become blank lines between the paragraphs.
    return l.join("\r\n");
}

} // namespace rq::altcad
