/*
 * Builds the records of a 400-character remittance as a list of strings: a header, one detail per
 * slip and a trailer. The account, the slips, the payers and the file's moment come ready in the
 * LoteCB that GeraArquivoCB hands to the callback. The callback writes no file itself: it returns
 * the records, or an empty list with a message left in the Desfecho when a slip has to be refused.
 * A field that does not fit its place leaves as an exception marked with its slip. One counter
 * numbers the records, so they must be built in the order in which they stand in the file.
 */
#include "common/caixa.h"
#include "common/digitos.h"
#include "finance/bank/cnab240.h"

namespace rq::banco {

bool GeraRemessa_CNAB400(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                         const QString &NomeFormulario, bool SolicitaBaixa, const OpcoesRemessa &opcoes)
{
    return GeraArquivoCB(Pasta, NumArqRegerar, NumArq, NomeArquivo, NomeFormulario, opcoes, true,
        [&](Desfecho &d, db::Connection &c, const LoteCB &x) -> QStringList {
            const DadosCedente &ced = x.ced;
            const QDateTime &momento = x.momento;
            // The header takes 1, each detail the next number and the trailer the last: three
            // slips give 1, then 2, 3 and 4, then 5. The increment sits inside each record's
            // chain, so a new kind of record must advance it too.
            int seq = 1;
            QStringList registros;
            // Each field is given as its first position, counted from 1, and its length, and
            // starts where the one before ends: position 80 with length 15 is followed by 95.
            // Changing a length means moving everything after it.
            registros << Registro(400)
                             .num(1, 1, 0)
                             .num(2, 1, 1)
                             .txt(3, 7, "REMESSA")
                             .num(10, 2, 1)
                             .txt(12, 15, "COBRANCA")
                             .num(27, 20, ced.Codigo_cedente.trimmed(), "código do cedente")
                             .txt(47, 30, fixo::Formata_Campo(x.emp.Nome, ' ', 30))
                             .num(77, 3, ced.Cod_banco, "banco")
                             .txt(80, 15, fixo::Formata_Campo(ced.nome_banco, ' ', 15))
                             .num(95, 6, momento.toString("ddMMyy"))
                             .txt(101, 8)
                             .txt(109, 2, "MX")
                             .num(111, 7, x.l.NumArq, "lote")
                             .txt(118, 277)
                             .num(395, 6, seq)
                             .texto();
            for (const DadosFichaComp &g : x.guias) {
                if (x.progresso)
                    x.progresso->prgBar_AtualizaQte(QString());
                // The number field holds 10 characters; a longer one would shift the record.
                if (g.GuiaCodBarras.trimmed().size() > 10) {
                    // The text is stored and not shown, because the transaction is still open
                    // here. One such slip refuses the whole run, and the records already built are
                    // dropped.
                    d.mensagem = QString::fromUtf8("O número da guia ") + g.GuiaCodBarras.trimmed() +
                                 QString::fromUtf8(" tem mais de 10 posições. Operação cancelada...");
                    d.estilo = caixa::Critico;
                    return {};
                }
                const std::optional<Pagador> p = x.pagadores.de(g);
                if (!p) {
                    d.mensagem = PagadorAusente(g);
                    d.estilo = caixa::Critico;
                    return {};
                }
                // The field has 12 positions, so only the last 12 characters are kept. An empty
                // result is written as 0 in the detail.
                const QString nosso = SemSeparadores(NossoNumero(g, ced, c, x.impressos)).right(12);
                // Kind, index, number, month, year and check digit of the guide, 15 characters in
                // the usual case: kind 0, index 0, number 12345, reference "202403" and digit 7
                // give "000123450320247". Data_ref is year then month, so the two parts are
                // swapped.
                const QString ident = QString::number(g.Tipo).right(1) + zeros(g.Indice, 2) + zeros(g.Num_guia, 5) +
                                      g.Data_ref.right(2) + g.Data_ref.left(4) + QString::number(g.dv_guia);
                Inscricao i = InscricaoPagador(*p, 14, 14, "01");
                // The type field is two digits wide here. Only "2" becomes "02"; any other answer
                // goes as "01".
                i.tipo = i.tipo == "2" ? "02" : "01";
                try {
                    // Verifica_GuiaBaixada is asked only when SolicitaBaixa is set, so an ordinary
                    // run makes no extra query per slip. A postcode part that is not numeric goes
                    // as 0 and does not refuse the slip.
                    registros << Registro(400)
                                     .num(1, 1, 1)
                                     .num(2, 5, 0)
                                     .num(7, 1, 0)
                                     .num(8, 5, 0)
                                     .num(13, 7, 0)
                                     .num(20, 1, 0)
                                     .num(21, 1, 0)
                                     .num(22, 3, 9)
                                     .num(25, 5, ced.Cod_agencia, "agência")
                                     .num(30, 7, fixo::ValorNumerico(ced.Conta), "conta")
                                     .txt(37, 1, ced.dv_conta.trimmed().left(1))
                                     .txt(38, 25, ident)
                                     .num(63, 3, 0)
                                     .num(66, 1, 0)
                                     .num(67, 4, 0)
                                     .num(71, 12, nosso.isEmpty() ? QString("0") : nosso, "nosso número")
                                     .num(83, 10, 0)
                                     .num(93, 1, 2)
                                     .txt(94, 1)
                                     .txt(95, 10)
                                     .txt(105, 1)
                                     .num(106, 1, 0)
                                     .txt(107, 2)
                                     .num(109, 2, SolicitaBaixa && Verifica_GuiaBaixada(g, &c) ? 2 : 1)
                                     .txt(111, 10, g.GuiaCodBarras.trimmed())
                                     .num(121, 6, g.DataVencimento.toString("ddMMyy"))
                                     .valor(127, 13, g.ValorGuia)
                                     .num(140, 3, 0)
                                     .num(143, 5, 0)
                                     .num(148, 2, 99)
                                     .txt(150, 1, "N")
                                     .num(151, 6, g.DataEmissao.toString("ddMMyy"))
                                     .num(157, 4, 0)
                                     .num(161, 13, 0)
                                     .num(174, 6, 0)
                                     .num(180, 39, 0)
                                     .num(219, 2, i.tipo)
                                     .num(221, 14, i.numero)
                                     .txt(235, 40, fixo::Formata_Campo(p->Nome, ' ', 40))
                                     .txt(275, 40, fixo::Formata_Campo(p->vEndereco, ' ', 40))
                                     .txt(315, 12)
                                     .num(327, 5, fixo::Numerico(p->vCep1) ? p->vCep1.trimmed() : QString("0"))
                                     .num(332, 3, fixo::Numerico(p->vCep2) ? p->vCep2.trimmed() : QString("0"))
                                     .txt(335, 60)
                                     .num(395, 6, ++seq, "sequencial")
                                     .texto();
                } catch (CampoRecusado &e) {
                    // The exception is caught by reference and thrown again with a bare throw, so
                    // the slip added here travels with the same object.
                    e.daGuia(g);
                    throw;
                }
            }
            // The trailer is numbered after the last detail; its blanks fill positions 2 to 394,
            // up to the sequence field.
            registros << Registro(400).num(1, 1, 9).txt(2, 393).num(395, 6, ++seq, "sequencial").texto();
            return registros;
        });
}

} // namespace rq::banco
