// Billing data repairs of 3.5.02 to 3.5.13: bill totals against their
// lines, review reasons in upper case, the processing month of reversals
// and additions, missing billing dates and meter reader 0.
#include "upgrade/etapas_contas_29_interna.h"
#include "platform/db/dinheiro.h"
#include "upgrade/catalogo.h"

namespace upgrade::c29 {

namespace {

// Service 3 charged over the water amount stays out of every sum.
QString exclusao(db::Connection &c)
{
    const db::Rows s = c.query("SELECT perc_agua FROM Servico WHERE cod_servico = 3");
    return !s.isEmpty() && db::Dinheiro::deVariant(s.front().at(0)) > db::Dinheiro() ? " AND f.cod_servico <> 3" : "";
}

// The bills of a state whose total differs from the sum of their lines on
// some reading route take the sum of all their lines in those states. Route
// texts compare without trailing blanks, as the server compares them; a bill
// without lines on any route keeps its total.
void ajustaTotais(Contexto &ctx, const QString &situacao, const QString &linhas)
{
    const QString excl = exclusao(ctx.c);
    const QString soma = "SELECT ROUND(SUM(f.vr_servico + f.vr_auxiliar), 4) FROM faturamento f WHERE f.cod_ligacao = e.cod_ligacao "
                         "AND f.data_ref = e.data_ref AND f.situacao IN (" + linhas + ")" + excl;
    ctx.c.exec("UPDATE ESPELHO_CONTA SET valor_conta = (" +
               QString(soma).replace("e.cod_ligacao", "ESPELHO_CONTA.cod_ligacao").replace("e.data_ref", "ESPELHO_CONTA.data_ref") +
               ") WHERE situacao = ? AND EXISTS (SELECT 1 FROM rota_leitura r, ESPELHO_CONTA e WHERE "
               "e.cod_ligacao = ESPELHO_CONTA.cod_ligacao AND e.data_ref = ESPELHO_CONTA.data_ref AND ROUND(e.valor_conta, 4) <> "
               "(SELECT ROUND(SUM(f.vr_servico + f.vr_auxiliar), 4) FROM faturamento f WHERE f.cod_ligacao = e.cod_ligacao "
               "AND f.data_ref = e.data_ref AND f.situacao IN (" + linhas + ")" + excl +
               " AND RTRIM(f.quadrante_zona) = RTRIM(r.quadrante_zona) AND f.sub_quadrante_rota = r.sub_quadrante_rota))",
               {situacao});
}

} // namespace

QString mesProcessamento(db::Connection &c)
{
    const db::Rows r = c.query("SELECT Data_ult_fech FROM controle WHERE cod_controle = 1");
    if (r.isEmpty())
        return {};
    const QString fech = r.front().textAt(0).trimmed();
    const QDate d = QDate(fech.left(4).toInt(), fech.mid(4, 2).toInt(), 1);
    return d.isValid() ? d.addDays(35).toString("yyyyMM") : QString();
}

Defs etapasReparos()
{
    Defs d;
    d << DefEtapa{passo("cc3502_AjustaValores", "3.5.02", " - Ajusta valores",
                        u("Erro na atualização de valores. BD Contas (Versão 3.5.02). ")),
                  {dados("totais das contas fechadas", [](Contexto &ctx) { ajustaTotais(ctx, "B", "'B','X'"); }),
                   dados("totais das contas abertas", [](Contexto &ctx) { ajustaTotais(ctx, "0", "'1','I'"); })}};
    d << DefEtapa{passo("cc3503_AjustaMotivosRevisao", "3.5.03", u(" - Ajusta motivos de revisão de conta"),
                        u("Erro na atualização dos motivos de revisão de conta. BD Contas (Versão 3.5.03). ")),
                  {dados("motivos em maiúsculas", [](Contexto &ctx) {
                      const db::Dialect &dl = ctx.c.dialect();
                      ctx.c.exec("update inclusao set motivo = " + dl.upper("motivo"));
                      ctx.c.exec("update estorno set motivo = " + dl.upper("motivo"));
                      ctx.c.exec("update motivo set descricao = " + dl.upper("descricao"));
                  })}};
    // Without a closed month nothing is written (the statements would blank every row).
    d << DefEtapa{passo("cc3508_AjustaDataProc", "3.5.08", " - Ajusta data_proc",
                        u("Erro na atualização da data_proc. BD Contas (Versão 3.5.08). ")),
                  {dados("mês de processamento", [](Contexto &ctx) {
                      const QString m = mesProcessamento(ctx.c);
                      if (m.isEmpty())
                          return;
                      ctx.c.exec("UPDATE estorno set data_proc = ?", {m});
                      ctx.c.exec("UPDATE inclusao set data_proc = ?", {m});
                  })}};
    d << DefEtapa{passo("cc3513_AjustaNulos_faturamento", "3.5.13", " - Ajusta campos nulos na tab. faturamento",
                        u("Erro ao atualizar campos nulos na tab. faturamento (Versão 3.5.13). ")),
                  {dados("datas de faturamento", [](Contexto &ctx) {
                      ctx.c.exec("update faturamento set dt_faturamento = ? where dt_faturamento is null",
                                 {QDateTime(agoraEtapas().date(), QTime(0, 0))});
                  })}};
    d << DefEtapa{passo("cc3513_CriaRegistroZero_leituristas", "3.5.13", " - Criar registro zero na tab. leiturista",
                        u("Erro ao criar registro zero na tab. leiturista (Versão 3.5.13). ")),
                  {dados("leiturista zero", [](Contexto &ctx) {
                      if (!ctx.c.query("select cod_leiturista from leituristas where cod_leiturista=0").isEmpty())
                          return;
                      // Named columns: reader 0, an empty text in each text column and 0 in the others
                      // (the nine columns the suite wrote by position are not all ours).
                      const auto t = leTabela(ctx.c, "leituristas");
                      QStringList nomes, marcas;
                      db::Binds valores;
                      for (const ColunaLida &c : t ? t->colunas : QVector<ColunaLida>{}) {
                          if (c.identidade)
                              continue;
                          const schema::Kind k = c.tipoModelo ? c.tipoModelo->kind : schema::Kind::Int;
                          const bool texto = k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text;
                          nomes << c.nome;
                          marcas << "?";
                          valores << (texto ? QVariant(QString("")) : QVariant(0));
                      }
                      ctx.c.exec("insert into leituristas (" + nomes.join(", ") + ") values (" + marcas.join(", ") + ")", valores);
                  })}};
    return d;
}

} // namespace upgrade::c29
