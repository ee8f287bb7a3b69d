/*
 * Guards a save against what other workstations did since the screen was loaded.
 * ReleRequerimentoParaAlterar reads the request again and refuses it by its state; SeguraNomeados
 * and SeguraServicoMostrado hold the rows the save names and compare their names, both through
 * `segura`. Refusals are thrown as RequerimentoRecusado, so the calls belong before the commit, in
 * the transaction that writes.
 */
#include "requests/common/releitura.h"

#include "common/regras.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"

namespace rq::requests {

db::Rows ReleRequerimentoParaAlterar(db::Connection &c, qint32 numero, const QString &dataRef,
                                     const db::Reserva *propria, int situacaoCarregada)
{
    const db::Rows r = db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                                   {numero, dataRef.trimmed()}, ConexaoRequerimento().ownDb(), propria);
    // A missing request is no refusal: the caller gets the empty result and must test for it
    // before using the row.
    if (r.isEmpty())
        return r;
    // State 7 is refused whatever the window loaded. States 5 and 6 are refused only when they
    // differ from a known loaded state: loaded 5 and now 6 is refused, loaded 6 and still 6
    // passes, and -1 skips the test.
    const int situacao = int(r.front().integer("Situacao"));
    if (situacao == 7)
        throw RequerimentoRecusado(QString::fromUtf8("Requerimento cancelado. Não será permitido alterações!"));
    // Sent or concluded by another workstation while this one had it open.
    if ((situacao == 5 || situacao == 6) && situacaoCarregada >= 0 && situacao != situacaoCarregada)
        throw RequerimentoRecusado(
            QString::fromUtf8("O requerimento foi alterado em outra estação. Verifique...!"));
    return r;
}

RequerimentoRecusado NomeNaoEncontrado(const QString &campo)
{
    return RequerimentoRecusado(campo + QString::fromUtf8(" não encontrado: foi excluído ou alterado em outra estação "
                                                          "depois de mostrado nesta tela. Nada foi gravado."));
}

namespace {

// Held, then its name as stored compared with the one shown (cut to
// `corte` characters as the screen cut it; 0: whole).
void segura(db::Connection &c, const QString &tabela, const char *codigo, const char *nome, const Nomeado &n,
            int corte = 0)
{
    if (n.codigo <= 0)
        return;
    // The hold comes before the name is read; a name read first could belong to a row deleted
    // before the hold was taken.
    if (!db::holdParent(c, tabela, QString(codigo) + " = ?", {n.codigo}))
        throw NomeNaoEncontrado(n.campo);
    if (n.nome.trimmed().isEmpty())
        return;
    const QString agora = c.scalar("SELECT " + QString(nome) + " FROM " + tabela + " WHERE " + codigo + " = ?",
                                   {n.codigo})
                              .toString();
    // Both names get the same cut, and a second trim because the cut may end on a blank: "Rua
    // Quinze de Março Norte" cut to 20 leaves one after "Março". A change beyond the cut goes
    // unnoticed, as the screen never showed that part.
    const auto corta = [corte](const QString &t) { return corte > 0 ? t.trimmed().left(corte).trimmed() : t.trimmed(); };
    if (corta(agora).compare(corta(n.nome), Qt::CaseInsensitive) != 0)
        throw NomeNaoEncontrado(n.campo);
}

} // namespace

// A street box's entry shows the name in 20 characters.
constexpr int kNomeRuaMostrado = 20;

void SeguraNomeados(db::Connection &c, const Nomeado &tipo, std::initializer_list<Nomeado> ruas)
{
    // The type's name is compared whole, the streets' only as far as shown. The first mismatch
    // throws, so later streets are then not checked.
    segura(c, tabReq(c, "Tipo_Requerimento"), "cod_requerimento", "descricao", tipo);
    for (const Nomeado &rua : ruas)
        segura(c, tabContas(c, "logradouro"), "cod_logradouro", "nome_logradouro", rua, kNomeRuaMostrado);
}

void SeguraServicoMostrado(db::Connection &c, qint64 codigo, const QString &nome)
{
    // A budget line shows the name in 30 characters.
    const QString mostrado = nome.trimmed().isEmpty() ? QString() : " (" + nome.trimmed() + ")";
    // The second member is the label the refusal starts with, such as "Serviço 15 (Hidrômetro)",
    // or "Serviço 15" when no name was shown.
    segura(c, tabReq(c, "Servico"), "cod_servico", "nome_servico",
           {codigo, QString::fromUtf8("Serviço %1%2").arg(codigo).arg(mostrado), nome}, 30);
}

} // namespace rq::requests
