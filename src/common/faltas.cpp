/*
 * Adds to refusal messages the place where a missing setting or register is filled in, and words
 * two refusals about registers kept by the accounts program. Only ComOndeCodigoBarras reads the
 * database, to see whether the bar-code parameters are the cause.
 */
#include "common/faltas.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "common/estado/estado.h"

namespace rq {

QString ComOndeFechamento(const QString &texto)
{
    return texto + "\n\n" +
           u("O último mês fechado dos requerimentos é informado em Utilitários › Parametrizar sistema "
             "(\"Data último fechamento\"); o das contas é gravado pelo fechamento mensal do programa de contas.");
}

QString ComOndeCodigoBarras(const QString &texto, db::Connection &c)
{
    // Read again at each call, so a setting corrected meanwhile counts at once.
    const db::Rows r = c.query("SELECT tipo_autarquia, ident_empresa FROM " +
                               c.tableName(estado().NomeBancodeDados_Contas, "Controle") + " WHERE cod_controle = 1");
    // Blanks around the value do not count, but the length must be exact: " 1234 " passes for four
    // digits, "123" and "12A4" do not.
    auto digitos = [](const QString &v, int n) { return v.trimmed().size() == n && soDigitos(v.trimmed()); };
    const QString segmento = r.isEmpty() ? QString() : r.front().text("tipo_autarquia").trimmed();
    // With both parameters well formed the refusal has another cause, and the text goes back
    // without the hint.
    if (!r.isEmpty() && SegmentoFebraban(segmento) && digitos(r.front().text("ident_empresa"), 4))
        return texto;
    const QString motivo = MotivoSegmentoFebraban(segmento);
    return texto + "\n\n" + (motivo.isEmpty() ? QString() : motivo + " ") +
           u("O código de barras usa o segmento Febraban e a identificação da empresa, informados em "
             "Utilitários › Parametrizar sistema (\"Tipo segmento (Febraban)\" e \"Cód. Febraban\").");
}

QString SemTiposCobranca()
{
    return u("Nenhum tipo de cobrança cadastrado no banco de contas (tabela Tipo_cobranca). Os tipos de cobrança "
             "são cadastrados pelo programa de contas. Verifique...!");
}

QString SemServicosContas()
{
    return u("Nenhum serviço cadastrado no banco de contas: os serviços faturados são cadastrados pelo programa de "
             "contas, e sem eles a transferência recusa os serviços do requerimento.");
}

} // namespace rq
