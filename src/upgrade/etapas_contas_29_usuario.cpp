// Customer-register columns and repairs of 2.9.10 to 3.5.14: the reading
// columns widened, the "S/N" complement of house number 0, and empty
// average consumptions.
#include "upgrade/etapas_contas_29_interna.h"

namespace upgrade::c29 {

using namespace schema;

Defs etapasUsuario()
{
    Defs d;
    // The fourteen readings in one change (one rebuild on SQLite); no step gives their former width (taken as 17).
    QVector<Mudanca> leituras;
    for (int i = 1; i <= 14; ++i) {
        const QString nome = QString("leitura%1").arg(i);
        leituras << Mudanca{col(nome, VarChar(19)), col(nome, VarChar(17)), true};
    }
    d << DefEtapa{passo("cc2910_AlteraCampos_USUARIO_leituras", "2.9.10", u(" - Atualizando leituras"),
                        u("Erro na atualização do campo usuario.leitura. BD Contas (Versão 2.9.10). "),
                        u("Atualização do campo usuario.leitura. BD Contas (Versão 2.9.10). ")),
                  {alteraVarias("usuario", leituras)}};
    d << DefEtapa{passo("cc3501_AjustaNumeroImovel", "3.5.01", u(" - Ajusta número do imóvel"),
                        u("Erro no ajuste do número do imóvel. BD Contas (Versão 3.5.01). ")),
                  {dados("complemento S/N do número 0", [](Contexto &ctx) {
                      if (ctx.banco.toUpper() != "CONTAS")
                          return;
                      ctx.c.exec("update usuario set compl_imo = '' where TRIM(num_imo) = '0' and TRIM(compl_imo) = 'S/N'");
                      ctx.c.exec("update usuario set compl_corr = '' where TRIM(num_corr) = '0' and TRIM(compl_corr) = 'S/N'");
                  })}};
    d << DefEtapa{passo("cc3514_AjustaNulos_usuario_cons_medio", "3.5.14", " - Ajusta campos Cons_Medio Nulo",
                        u("Erro ao ajustar consumo médio nulo (Versão 3.5.14). ")),
                  {sql("update usuario set cons_medio = 0 where cons_medio is null")}};
    return d;
}

} // namespace upgrade::c29
