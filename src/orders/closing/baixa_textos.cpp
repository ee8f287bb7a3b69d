/*
 * Turns the composed texts of a closing into separate fields and back, working only on its
 * arguments and keeping no state. The follow-up line is cut at its marks, while the map position
 * and the economy pairs are cut at fixed character offsets, so a short text yields empty parts
 * instead of an error. The two key functions work in sequence: one maps a Qt key to a code, the
 * other judges that code.
 */
#include "orders/closing/baixa_textos.h"
#include "orders/closing/baixa_entrada.h"

#include "common/digitos.h"
#include "common/utf8.h"

#include <Qt>

namespace rq::baixa {

LinhaSeguinte LeLinhaSeguinte(const QString &l)
{
    // The code ends the line: an "@" the observation carries comes before
    // the last one, and a "$" or "#" after the first.
    const qsizetype cerquilha = l.indexOf('#'), cifrao = l.indexOf('$'), arroba = l.lastIndexOf('@');
    // "LIGACAO #ANA 012$-@007" gives "LIGACAO", "ANA 012", "-" and 7; a tail that is not a number
    // gives type 0.
    LinhaSeguinte s;
    s.requerimento = l.left(cerquilha).trimmed();
    s.solicitante = l.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed();
    s.observacao = l.mid(cifrao + 1, arroba - cifrao - 1).trimmed();
    s.tipo = l.mid(arroba + 1).trimmed().toLongLong();
    return s;
}

QString EscreveLinhaSeguinte(const QString &item, qint64 tipo, const QString &solicitante, const QString &observacao)
{
    const QString codigo = zeros(tipo, 3);
    const QString obs = observacao.trimmed().isEmpty() ? QStringLiteral("-") : observacao.trimmed();
    // With type 7, "LIGACAO 007" loses its last three characters before "#" is added. qMin is
    // needed because chopped must not be asked for more characters than the item has.
    return item.chopped(qMin(codigo.size(), item.size())) + "#" + solicitante.trimmed() + "$" + obs + "@" + codigo;
}

QString SolicitanteSemCodigo(const QString &solicitante)
{
    return solicitante.size() > 3 && solicitante != "-" ? solicitante.chopped(3).trimmed() : solicitante;
}

QString TextoSeguinte(const LinhaSeguinte &l)
{
    return u("Nova OS solicitada:") + "\r\n\r\n" + u("Requerimento: ") + l.requerimento + "\r\n" + u("Solicitante: ") +
           SolicitanteSemCodigo(l.solicitante) + "\r\n" + u("Obs.: ") + l.observacao;
}

QString TextoSituacao(const db::Dinheiro &desconto, int parcelas)
{
    return "Desconto: " + NumeroBr(desconto, 2) + "%   -   Parcelas: " + zeros(parcelas, 2);
}

PartesMapa LeMapaCadastral(const QString &m)
{
    auto seNaoBranco = [](const QString &t) { return t.trimmed().isEmpty() ? QString() : t; };
    // "01020304 05 0006" gives "01", "02", "03", "04", an empty sub-block, "05", an empty sub-lot
    // and "0006".
    return {m.mid(0, 2).trimmed(), m.mid(2, 2), m.mid(4, 2), m.mid(6, 2), seNaoBranco(m.mid(8, 1)),
            m.mid(9, 2),           seNaoBranco(m.mid(11, 1)), m.mid(12, 4)};
}

bool MapaEmBranco(const QString &m) { return m.mid(0, 2).trimmed().isEmpty() && m.mid(2, 2).toInt() == 0; }

QVector<EconomiaAltCad> LeEconomiasAltCad(const QString &alt)
{
    QVector<EconomiaAltCad> v;
    // Pair i starts at character i * 6: "001002000000" gives "001" with "002", shown, then "000"
    // with "000", not shown. Five entries come back even for an empty text.
    for (int i = 0; i < 5; ++i)
        v.push_back({alt.mid(i * 6, 3), alt.mid(i * 6 + 3, 3), alt.mid(i * 6, 3).toInt() > 0});
    return v;
}

QString TextoServicoAltCad(const QString &codigo)
{
    const QString s = codigo.trimmed();
    return s == "1" ? u("ÁGUA") : s == "2" ? u("ÁGUA E ESGOTO") : u("ESGOTO");
}

QString CodigoServicoAltCad(const QString &texto)
{
    const QString s = texto.trimmed();
    return s == u("ÁGUA") ? "1" : s == u("ÁGUA E ESGOTO") ? "2" : "3";
}

int CodigoTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    // Qt numbers the plain ASCII keys by their character, letters as capitals, so A gives 65. Its
    // other special keys lie far above 127 and give 0, which TeclaDigitavel refuses.
    default: return tecla > 0 && tecla < 128 ? tecla : 0;
    }
}

bool TeclaDigitavel(int codigo)
{
    return !(codigo == 0 || codigo == 8 || codigo == 13 || codigo == 16 || codigo == 17 || codigo == 18 ||
             codigo == 27 || (codigo >= 37 && codigo <= 40) || codigo == 46);
}

} // namespace rq::baixa
