#pragma once
// What the integrated registration change does with a box's text when the
// clerk leaves it, without its window: a table of box -> rule for the boxes
// that only tidy or refuse their text, and the rules of the few boxes that
// question the clerk (dates, the due day, the built area). The window looks
// each box up by name, runs the rule on its text and shows what comes back.

#include "requests/registration/verificacao_altcad.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace rq::altcad {

enum class Regra {
    Maiusculas,         // upper case, apostrophes as blanks
    MaiusculasAparadas, // the same, trimmed first
    SemApostrofo,
    Zeros,              // the number padded to `digitos`; a blank box stays blank
    ZerosSempre,        // a blank box becomes zero as well
    Telefone,           // 10 digits, shown "(##)####-####"
    Celular,            // 10 or 11 digits
    Area,               // a number, shown with two decimals; refused and emptied otherwise
    DiaVencimento,      // 1 to 31 (20 as a working day) on two digits; refused and emptied otherwise
    Expiracao,          // a date, after today unless the connection is NORMAL
};

struct RegraCampo {
    const char *campo; // the box's objectName
    Regra regra;
    int digitos = 0;
    // Telephones: the refusal, and whether the requester's page shows first.
    const char *mensagem = nullptr;
    bool paginaRequerente = false;
};
const QVector<RegraCampo> &RegrasDeSaida();

// The boxes that refuse an apostrophe as it is typed.
bool SemApostrofoAoDigitar(const QString &caixa);

// The rule run on a box's text: its new text (none: left as it is), and
// for a refused text what the clerk is told, whether the box is emptied and
// whether it takes the focus back.
struct Saida {
    std::optional<QString> texto;
    std::optional<altcadinteg::Mensagem> recusa;
    bool limpa = false, foco = false;
};
// What the rules read besides the box: the due day is a working day, the
// connection chosen is NORMAL, today.
struct ContextoSaida {
    bool diaUtil = false, ligacaoNormal = true;
    QDate hoje;
};
Saida AplicaRegra(const RegraCampo &r, const QString &texto, const ContextoSaida &c = {});
// A telephone's text as the box shows it when the clerk enters it.
QString TelefoneNaEntrada(const QString &texto, bool celular);
// "(##)####-####" for ten digits, "(##)#####-####" for eleven.
QString TelefoneMostrado(const QString &digitos);

// "ddmmyyyy" with or without separators; invalid otherwise.
QDate DataDigitada(const QString &texto);

// The request's date once left: the refusal of an empty or impossible date
// (the box takes the focus back); none for a date.
std::optional<QString> RecusaDataRequerimento(const QString &texto);
// The approval date once left (a blank box is left alone): refused, and
// emptied, without an approval chosen or when it is not a date.
std::optional<QString> RecusaDataDeferimento(const QString &texto, bool deferimentoEscolhido);

// The built area in the Brazilian form with two decimals; none when it is
// not a number.
std::optional<QString> AreaConstruida(const QString &texto);
// An area as its box shows it: decimal comma, two places, no thousands mark
// (the box and the save read it back as typed).
QString AreaMostrada(double area);

// The due day (1 to 31, or to 20 as a working day) on two digits; none
// (with `mensagem` filled) when out of range. A blank box is left alone.
struct DiaVencimento {
    std::optional<QString> texto;
    QString mensagem;
};
DiaVencimento VencimentoDia(const QString &texto, bool diaUtil);

// The cut-off term typed: invalid, or its text and the questions to ask
// (a past day; a day more than 60 days away, with the count).
struct PrazoDigitado {
    bool invalida = false;
    QString texto;
    bool passado = false;
    qint64 dias = 0;
    bool distante() const { return dias > 60; }
};
PrazoDigitado PrazoCorte(const QString &texto, const QDate &hoje);

// The expiry date of a connection that is not NORMAL must lie after today.
enum class Expiracao { Aceita, Invalida, NaoFutura };
Expiracao DataExpiracao(const QString &texto, bool ligacaoNormal, const QDate &hoje);

// The meter number's layout, for the box that refuses a number typed short.
QString AjudaHidrometro(bool dozeDigitos);

} // namespace rq::altcad
