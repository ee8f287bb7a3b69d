/*
 * Prepares two things shown for a stored request, its status text and its free address.
 * TextoSituacao works from its arguments alone: it first picks a suffix about slips or debt, then
 * the text by situation. EnderecoLivreGravado reads one stored row and hands its fields to
 * Monta_EnderecoPersonalizado, which builds the record.
 */
#include "requests/misc/carga.h"

#include "common/enderecos.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::diversos {

std::optional<QString> TextoSituacao(int situacao, int abertas, bool dividaAtiva)
{
    QString sufixo;
    // One open slip is mentioned only from situation 3 on: with `abertas` 1, situation 1 gives "À
    // PAGAR" and situation 4 gives "O.S. REALIZADA (POSSUI PARCELA)". Several are mentioned
    // earlier too, and the debt suffix is reached only without open slips.
    if (abertas == 1)
        sufixo = situacao >= 3 ? " (POSSUI PARCELA)" : "";
    else if (abertas > 1)
        sufixo = " (POSSUI PARCELAS)";
    else if (dividaAtiva)
        sufixo = u(" (INSCRITO DÍV. ATIVA)");
    // Situations 0, 7, 91 to 93 and 95 to 97 show their text without the suffix, whatever was
    // chosen above.
    switch (situacao) {
    case 0: return QString("APENAS REQUERIDO");
    case 1: return u("À PAGAR") + sufixo;
    case 2: return "PAGO" + sufixo;
    case 3: return u("O.S. EM EXECUÇÃO") + sufixo;
    case 4: return "O.S. REALIZADA" + sufixo;
    case 5: return sufixo.isEmpty() ? QString("ENV. AO RUVADO V ERORIZA") : "ENV. AO CC" + sufixo;
    case 6: return "REQ. FINALIZADO" + sufixo;
    case 7: return QString("REQ. CANCELADO");
    case 90: return u("O.S. EM ORÇAMENTO") + sufixo;
    case 91: return u("O.S. ORÇAMENTO EM EXECUÇÃO");
    case 92: return u("O.S. ORÇAMENTO - DEFERIDO");
    case 93: return u("O.S. ORÇAMENTO - INDEFERIDO");
    case 95: return u("O.S. VISTORIA EM EXECUÇÃO");
    case 96: return QString("O.S. VISTORIA - DEFERID0");
    case 97: return QString("O.S. VISTORIA - INDEFERIDO");
    default: return std::nullopt;
    }
}

QString EnderecoLivreGravado(db::Connection &req, qint32 numero, const QString &dataRef, int tipoReg)
{
    const db::Rows r = req.query("SELECT Tipo, Logradouro, Numero, complemento, Bairro, Municipio, UF, Cep FROM " +
                                     tabContas(req, "DadosAdicionaisUsuario11") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ?",
                                 {numero, dataRef.trimmed(), tipoReg});
    if (r.isEmpty())
        return {};
    // The first row is taken and the query sets no order, so one row per request and kind is
    // expected.
    const db::Row &l = r.front();
    EnderecoPersonalizado e;
    e.tipo = l.text("Tipo");
    e.logradouro = l.text("Logradouro");
    e.numero = QString::number(l.integer("Numero"));
    e.complemento = l.text("complemento").trimmed();
    e.bairro = l.text("Bairro");
    e.municipio = l.text("Municipio");
    e.uf = l.text("UF");
    e.cep = l.text("Cep");
    e.tipoEndereco = QString::number(tipoReg);
    return Monta_EnderecoPersonalizado(e);
}

} // namespace rq::diversos
