#include "common/chavestipo.h"

#include "common/camposfixos.h"

namespace rq {

ChavesTipo LeChavesTipo(const db::Row &t)
{
    ChavesTipo c;
    c.Cod_Requerimento = int(t.integer("Cod_requerimento"));
    c.Descricao = t.text("Descricao");
    c.Emite_Protocolo = t.text("emite_protocolo");
    c.Emite_Orcamento = t.text("emite_orcamento");
    c.Emite_Requerimento = t.text("emite_requerimento");
    c.Emite_Conta = t.text("emite_Conta");
    c.Emite_OS = t.text("emite_os");
    c.Emite_Vistoria = t.text("emite_vistoria");
    c.Informa_Contas_e_Consumo = t.text("Informa_Contas_e_Consumo");
    c.UsoObrigDocRequerido = t.text("UsoObrigDocRequerido");
    c.UsoObrigCodLig = t.text("UsoObrigCodLig");
    c.TipoCobrPadrao = int(t.integer("TipoCobrPadrao"));
    c.VerificaReqLograd = t.text("verificaReqLograd").trimmed() == "S";
    c.TempoExecucao = t.text("TempoExecucao").trimmed();
    return c;
}

QString TextoTempoExecucao(const QString &tempoExecucao)
{
    const QString numero = tempoExecucao.right(3);
    if (numero == "000")
        return "-";
    const qint64 n = fixo::ValorNumerico(numero);
    const bool dias = tempoExecucao.left(1) == "D";
    const bool um = numero == "001";
    return QString::number(n) + (dias ? (um ? " dia" : " dias") : (um ? " hora" : " horas"));
}

} // namespace rq
