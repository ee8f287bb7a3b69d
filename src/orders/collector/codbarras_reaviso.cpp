/*
 * Builds the two 44-digit bar codes of a debt notice: the collection one, assembled here field by
 * field, and the bank slip one, delegated to the shared slip routines. The notice is read first
 * from ContaArraste into a NotaReaviso, which both generators take as input. Each generator clears
 * the reason text, checks that the data fits its layout, and returns either the code or an empty
 * string with the reason filled in, so callers must test the result before printing it.
 */
#include "orders/collector/codbarras_reaviso.h"

#include "common/boleto.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::coletor {

namespace {

// The amount in cents as `largura` digits; empty when it does not fit.
QString centavosReaviso(db::Dinheiro valor, int largura)
{
    // Rounding to two places first makes the division exact: 123.45 is 1234500 ten-thousandths,
    // hence 12345 cents, or "00000012345" in 11 digits. An amount that rounds to zero from below,
    // such as -0.004, is accepted as zero.
    const qint64 centavos = valor.arredondado(2).decimos4() / 100;
    if (centavos < 0 || QString::number(centavos).size() > largura)
        return {};
    return zeros(centavos, largura);
}

// The length is tested along with the digits, so a shorter code is refused rather than padded.
bool digitosFixos(const QString &t, int largura) { return t.size() == largura && soDigitos(t); }

// A total the code cannot carry, as money.
QString valorRecusado(db::Dinheiro valor, const QString &onde)
{
    const QString v = valor.arredondado(2).texto(2).replace('.', ',');
    return valor.decimos4() < 0 ? u("O valor ") + v + u(" do reaviso é negativo e não pode ir ") + onde + "."
                                : u("O valor ") + v + u(" do reaviso não cabe ") + onde + ".";
}

} // namespace

// Returns false with the note untouched when no row matches the connection, month, type and index.
bool LeNotaReaviso(db::Connection &c, qint32 codLigacao, const QString &dataProc, int tipo, int indice,
                   NotaReaviso &nota)
{
    const db::Rows r = c.query("SELECT vr_contaarraste, dt_venc, GuiaCodBarras FROM " + tabContas(c, "ContaArraste") +
                                   " WHERE Cod_Ligacao = ? AND data_proc = ? AND tipo = ? AND Indice = ?",
                               {codLigacao, dataProc, tipo, indice});
    if (r.isEmpty())
        return false;
    nota.vr_contaarraste = db::Dinheiro::deVariant(r.front().value("vr_contaarraste"));
    nota.Dt_venc = r.front().dateTime("dt_venc").date();
    nota.GuiaCodBarras = r.front().text("GuiaCodBarras");
    nota.Tipo = tipo;
    nota.Indice = indice;
    nota.Cod_ligacao = codLigacao;
    nota.data_proc = dataProc;
    return true;
}

QString Gera_CodBarrasReaviso(const NotaReaviso &nota, const QString &tipo_autarquia, const QString &ident_empresa,
                              int controle17, QString &motivo)
{
    motivo.clear();
    // Checked first because the last digit of the code depends on it: 1 gives "0" and 2 gives "1".
    if (controle17 != 1 && controle17 != 2) {
        motivo = u("Configuração CONTROLE 17 inválida para o código de barras do reaviso.");
        return {};
    }
    // Only the segment is trimmed; a company code with surrounding blanks fails the four-digit
    // test below.
    const QString autarquia = tipo_autarquia.trimmed(), empresa = ident_empresa;
    const QString valor = centavosReaviso(nota.vr_contaarraste, 11);
    const QString ref = nota.data_proc.trimmed();
    // A field out of its width would shift every later digit.
    if (!SegmentoFebraban(autarquia)) {
        motivo = autarquia.isEmpty() ? u("Segmento Febraban não informado: o código de barras do reaviso não foi gerado.")
                                     : MotivoSegmentoFebraban(autarquia);
        return {};
    }
    if (!digitosFixos(empresa, 4)) {
        motivo = u("O cód. Febraban \"") + empresa + u("\" não tem 4 dígitos: o código de barras do reaviso não foi gerado.");
        return {};
    }
    // Eleven digits of cents carry at most 999999999.99. An empty text covers both a negative and
    // an oversized amount, which valorRecusado tells apart.
    if (valor.isEmpty()) {
        motivo = valorRecusado(nota.vr_contaarraste, u("no código de barras, de 11 dígitos"));
        return {};
    }
    // The type is written without padding, so 10 would take two places; the other bounds match the
    // widths given to zeros below.
    if (!nota.Dt_venc.isValid() || nota.Tipo < 0 || nota.Tipo > 9 || nota.Indice < 0 || nota.Indice > 99 ||
        nota.Cod_ligacao < 0 || nota.Cod_ligacao > 99999 || !digitosFixos(ref, 6)) {
        motivo = u("Dados do reaviso fora do tamanho do código de barras.");
        return {};
    }
    // The widths add up to 43: 3 for the prefix, 11 amount, 4 company, 8 due date, 2 fixed zeros,
    // 1 type, 2 index, 5 connection, 6 month and 1 final digit. The month goes in as month then
    // year, "202407" becoming "072024".
    const QString c43 = "8" + autarquia + "6" + valor + empresa + nota.Dt_venc.toString("yyyyMMdd") + "00" +
                        QString::number(nota.Tipo) + zeros(nota.Indice, 2) + zeros(nota.Cod_ligacao, 5) + ref.right(2) +
                        ref.left(4) + (controle17 == 1 ? "0" : "1");
    // The check digit is computed over the 43 digits and inserted as the fourth, completing 44.
    return c43.left(3) + QString::number(Calcula_Modulo10(c43)) + c43.mid(3);
}

// The due date comes from the caller; the note's own Dt_venc is not used here.
QString Gera_CodBarrasFichaReaviso(const NotaReaviso &nota, const QDate &vencimento, const DadosCedente &cedente,
                                   QString &motivo)
{
    motivo.clear();
    if (cedente.Cod_banco != 1 && cedente.Cod_banco != 33 && cedente.Cod_banco != 104) {
        motivo = u("Banco ") + zeros(cedente.Cod_banco, 3) +
                 u(" sem leiaute de ficha de compensação para o reaviso de débitos.");
        return {};
    }
    // The slip has ten digits for the amount, one fewer than the collection code, so its ceiling
    // is 99999999.99 and a notice can fit one code and not the other.
    if (centavosReaviso(nota.vr_contaarraste, 10).isEmpty()) {
        motivo = nota.vr_contaarraste.decimos4() < 0
                     ? valorRecusado(nota.vr_contaarraste, u("na ficha de compensação"))
                     : u("Valor do reaviso maior que o permitido na ficha de compensação.");
        return {};
    }
    if (cedente.Cod_banco == 1 && nota.GuiaCodBarras.trimmed().isEmpty()) {
        motivo = u("Reaviso sem número de guia registrada (GuiaCodBarras).");
        return {};
    }
    DadosFichaComp g = Limpa_DadosFichaComp();
    g.Tipo = nota.Tipo;
    g.Indice = nota.Indice;
    // The connection code takes the place of the slip number, so the bank's number generated below
    // is derived from a record without a separate slip number.
    g.Num_guia = nota.Cod_ligacao;
    g.Data_ref = nota.data_proc.trimmed();
    g.ValorGuia = nota.vr_contaarraste;
    g.DataVencimento = vencimento;
    g.GuiaCodBarras = nota.GuiaCodBarras;
    QString codigo = Gera_CodigoBarrasFichaComp(g, cedente, Gera_NossoNumero(g, cedente));
    if (codigo.isEmpty()) {
        motivo = u("Dados do reaviso fora do tamanho do código de barras.");
        return {};
    }
    QString semDigito = codigo;
    const int dv = Calcula_DVCodigoBarrasFichaComp(semDigito);
    // Here the check digit becomes the fifth character, not the fourth as in the collection code.
    return semDigito.left(4) + QString::number(dv) + semDigito.mid(4);
}

} // namespace rq::coletor
