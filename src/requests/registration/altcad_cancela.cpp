/*
 * Answers three questions around a save with return values alone, so the caller keeps control of
 * every box and of the save itself. Each function tries the tests on its own arguments or on the
 * request type first and goes on to further lookups only when those leave the answer open.
 */
#include "requests/registration/altcad_cancela.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/misc/diversos.h"
#include "requests/registration/consultas_altcad.h"

namespace rq::altcadinteg {

bool BloqueadoPorDebitos(db::Connection &rc, qint64 tipoRequerimento, qint32 codLigacao)
{
    if (!diversos::Verifica_bloqueio(rc, tipoRequerimento))
        return false;
    // Looked up only for a type that blocks; a blank CPF ends as not blocked without asking for
    // debts.
    const QString cpf = Busca_DocCIC(codLigacao);
    return !cpf.trimmed().isEmpty() && Verifica_DebitosCPF(codLigacao, cpf);
}

std::optional<QString> DonoDevedorDoCpf(db::Connection &k, bool marcado, const QString &cpfAtual,
                                        const QString &cpfNovo, const QDate &corte)
{
    const QString novo = cpfNovo.trimmed();
    if (!marcado || novo.isEmpty() || novo == "0")
        return std::nullopt;
    const QString digitos = Somente_Numeros(novo);
    // Compared by digits, so a change of punctuation alone, "12.3-4" against "1234", is no new
    // CPF.
    if (digitos == Somente_Numeros(cpfAtual))
        return std::nullopt;
    const std::optional<db::Row> r = DevedorDoCpf(k, novo, digitos, corte);
    if (!r)
        return std::nullopt;
    return u("O CPF informado pertence ao usuário ") + r->text("nome").trimmed() + " (" +
           zeros(r->integer("cod_ligacao"), 5) + "-" + r->text("dv_ligacao").trimmed() +
           u(") e possui débitos em atraso.");
}

diversos::Repasse RepasseTransferencia(db::Connection &rc, db::Connection &k, qint32 numero,
                                       const QString &referencia, bool servicosAux, int leituraComImpConta,
                                       const QString &tipoRotaLeit)
{
    diversos::Repasse r = diversos::AtualizaContaseConsumo(rc, numero, referencia);
    // A message or a refusal already decided stands; the route is checked only for auxiliary
    // services with a nonzero leituraComImpConta, and can only turn a yes into a no.
    if (!r.mensagem.isEmpty() || !r.repassa || !servicosAux || leituraComImpConta == 0)
        return r;
    r.repassa = !RotaEmLeitura(rc, k, numero, referencia, tipoRotaLeit);
    return r;
}

} // namespace rq::altcadinteg
