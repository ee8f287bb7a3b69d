/*
 * Builds the text of a seal list entry and checks the pop-up's fields before the seal goes back to
 * the closing. ConfereLacre turns the two typed dates into QDate values, and InfoDoLacre packs
 * such dates with the chosen seal, so the check has to run first and its refusal be looked at
 * before its dates are used.
 */
#include "orders/closing/baixa_lacre.h"
#include "orders/closing/baixa_entrada.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"

namespace rq::baixa {

QString TextoLacre(const Lacre &l)
{
    // Seal 12 with number A7 ends in "*12*A7", after the type and the blanks.
    return l.descricao.toUpper() + QString(100, ' ') + "*" + QString::number(l.id) + "*" + l.numero;
}

QString TextoTipoLacre(const ItemLista &t) { return t.descricao.toUpper() + QString(100, ' ') + "*" + QString::number(t.codigo); }

LacreConferido ConfereLacre(bool escolhido, const QString &instalacao, const QString &violacao, const QDate &hoje)
{
    LacreConferido r;
    // The dates are set only after the last test, so a refused result carries invalid ones.
    auto recusa = [&r](const QString &texto, int foco = 0) {
        r.recusa = {texto, caixa::Informacao, "Controle de Dados"};
        r.foco = foco;
        return r;
    };
    if (!escolhido)
        return recusa(u("Numero de Lacre em branco...!"));
    const QDate i = DataDaCaixa(instalacao);
    if (!i.isValid())
        return recusa(u("Data de instalação inválida...!"));
    if (i > hoje)
        return recusa(u("Data MAIOR que a atual. Verifique...!"), 1);
    QDate v(1900, 1, 1);
    // A box holding no digits, such as an empty date mask, counts as no date and keeps 1900-01-01.
    if (!Digitos(violacao).isEmpty()) {
        v = DataDaCaixa(violacao);
        if (!v.isValid())
            return recusa(u("Data de violação inválida...!"));
        if (v > hoje)
            return recusa(u("Data MAIOR que a atual. Verifique...!"), 2);
    }
    r.instalacao = i;
    r.violacao = v;
    return r;
}

InfoLacre InfoDoLacre(const Lacre &l, const QString &obsViolacao, const QDate &instalacao, const QDate &violacao)
{
    InfoLacre i;
    i.descricao = l.descricao.toUpper();
    i.idLacre = l.id;
    i.numLacre = l.numero;
    i.obsViolacao = obsViolacao.trimmed().isEmpty() ? QString("-") : obsViolacao;
    i.dataInstalacao = instalacao;
    i.dataViolacao = violacao;
    return i;
}

} // namespace rq::baixa
