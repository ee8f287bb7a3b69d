/*
 * Turns stored text settings into typed fields by exact comparison, so an unexpected text simply
 * reads as false. Where the text is not trimmed, "S" with a blank beside it also counts as false.
 */
#include "requests/registration/altcad_configuracao.h"

#include "common/controletelas.h"

namespace rq::altcadinteg {

ConfiguracaoTela LeConfiguracao(const QString &sistemaRequerimento)
{
    ConfiguracaoTela c;
    c.pastaArquivos = LeControle("ARQUIVO", 1);
    const QString obs = LeControle("CONTROLE", 75).trimmed();
    // Blank gives 25, "40" gives 40, and "0" or text that is no number gives 1, as toInt returns 0
    // for it.
    c.tamanhoObsConta = obs.isEmpty() ? 25 : qMax(1, obs.toInt());
    c.usaDCO = LeControle("CONTROLE", 124) == "S";
    c.smsAtivo = LeControle("CONTROLE_SMSEMAIL", 1) == "S";
    c.emailAtivo = LeControle("CONTROLE_SMSEMAIL", 9) == "S";
    c.vencDiaUtil = LeControle("Controle", 206).trimmed() == "SIM";
    c.copiaEndServico = LeGrava_ControleTelas(false, sistemaRequerimento, "CONTROLE", 15).trimmed() == "SIM";
    c.recadastramento = LeControle("CONTROLE", 226) == "2";
    // The cycle stays 0 unless re-registration is on.
    if (c.recadastramento)
        c.cicloRecad = qint16(LeControle("Recadastramento", 1).trimmed().toInt());
    c.usaDadosAdicionais = LeControle("CONTROLE", 168).trimmed().toUpper() == "SIM";
    c.hidrEconomias = LeControle("CONTROLE", 271) == "SIM";
    return c;
}

diversos::TipoDiversos TipoNaoEscolhido()
{
    diversos::TipoDiversos t;
    t.emiteProtocolo = t.emiteRequerimento = t.emiteConta = t.emiteOS = t.informaContasConsumo = t.usoObrigDocRequerido =
        t.usoObrigCodLig = QString();
    return t;
}

} // namespace rq::altcadinteg
