#include "common/guias.h"
#include "common/estado/estado.h"

#include <optional>

namespace rq {

TabelaGuia Busca_TabelaGuia(int tipo, int indice)
{
    if (tipo == 0 && indice == 0)
        return {true, "Espelho_conta", {}, {}, "Cod_ligacao", "Data_ref", "valor_conta", "dv_guia"};
    if (tipo == 0 || tipo == 1)
        return {true, "ContaArraste", "Tipo", "Indice", "cod_ligacao", "Data_proc", "vr_contaarraste", "dv_contaarraste"};
    if (tipo == 3 || tipo == 4)
        return {true, "DA_Espelho_conta", "TipoCTA", "Indice", "cod_ligacao", "Data_proc", "Valor", "dv_guia"};
    if (tipo == 5)
        return {false, "Espelho_conta", "tipo", "indice", "num_requerimento", "data_ref_requerimento", "valor", "dv_guia"};
    return {};
}

QString Monta_FiltroGuia(const TabelaGuia &t, const DadosFichaComp &g, db::Binds &binds)
{
    QString filtro = t.colNumero + " = ? AND " + t.colReferencia + " = ?";
    binds << g.Num_guia << g.Data_ref;
    if (!t.colTipo.isEmpty()) {
        filtro += " AND " + t.colTipo + " = ?";
        binds << g.Tipo;
    }
    if (!t.colIndice.isEmpty()) {
        filtro += " AND " + t.colIndice + " = ?";
        binds << g.Indice;
    }
    return filtro;
}

bool Grava_CodigosGuia(DadosFichaComp &guia, db::Connection *conexao, const DadosCedente *cedente,
                       const db::Rows *controle)
{
    const TabelaGuia t = Busca_TabelaGuia(guia.Tipo, guia.Indice);
    const QString chave = Monta_ChaveGuia(guia);
    if (!t.valida() || chave.isEmpty())
        return false;
    Estado &e = estado();
    db::Connection &c = conexao ? *conexao : t.contas ? *e.Conexao_Contas : *e.Conexao_Requerimento;
    const QString tabela = c.tableName(t.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento, t.tabela);

    const bool daChamada = c.transactionDepth() > 0;
    std::optional<db::Transaction> tr;
    if (!daChamada)
        tr.emplace(c);
    QStringList colunas{t.colDV};
    db::Binds valores{Calcula_DVGuia(chave)};
    if (e.TriggerSeqConta == "S") {
        DadosFichaComp g = guia;
        if (g.GuiaCodBarras.trimmed().isEmpty())
            g.GuiaCodBarras = daChamada ? Registra_GuiaNaTransacao(g, c) : Registra_GuiaComRegistro(g, &c);
        if (g.GuiaCodBarras.isEmpty())
            return false;
        DadosCedente lido;
        if (!cedente) {
            lido = Busca_Cedente(0, 0, &c);
            cedente = &lido;
        }
        QString nosso = Gera_NossoNumero(g, *cedente, &c);
        // Santander's and Caixa's digits were once computed otherwise for
        // remainders 1 and 10: a slip issued then keeps its printed number.
        if (!nosso.isEmpty() && (cedente->Cod_banco == 33 || cedente->Cod_banco == 104)) {
            db::Binds chave;
            const QString filtro = Monta_FiltroGuia(t, guia, chave);
            nosso = NossoNumeroEmitido(nosso, c.scalar("SELECT nossoNumero FROM " + tabela + " WHERE " + filtro, chave).toString());
        }
        const QString codigo = Gera_CodigoBarrasFichaComp(g, *cedente, nosso).trimmed();
        if (nosso.isEmpty() || codigo.isEmpty())
            return false;
        QString semX = codigo;
        const QString geral = Monta_LinhaDigitavelCampo4(semX);
        const QString impressao = codigo.contains('X') ? QString(codigo).replace("X", geral) : codigo.left(4) + geral + codigo.mid(4);
        colunas << "GuiaCodBarras" << "nossoNumero" << "numCodBarras" << "numCodBarrasImpressao" << "linhaDigitavelBloco01"
                << "linhaDigitavelBloco02" << "linhaDigitavelBloco03" << "linhaDigitavelBloco04" << "linhaDigitavelBloco05";
        valores << g.GuiaCodBarras << nosso << semX << impressao << Monta_LinhaDigitavelCampo1(codigo)
                << Monta_LinhaDigitavelCampo2(codigo, nosso) << Monta_LinhaDigitavelCampo3(codigo, nosso) << geral
                << Monta_FatorVencimentoValor(g);
        guia.GuiaCodBarras = g.GuiaCodBarras;
    } else {
        const DadosCodigoBarras cb = Gera_CodigoBarrasArrecadacao(guia, &c, controle);
        if (cb.CodigoBarras.isEmpty())
            return false;
        // A collection slip carries no bank-slip codes.
        colunas << "nossoNumero" << "numCodBarras" << "numCodBarrasImpressao" << "linhaDigitavelBloco01"
                << "linhaDigitavelBloco02" << "linhaDigitavelBloco03" << "linhaDigitavelBloco04" << "linhaDigitavelBloco05";
        valores << QString() << cb.CodigoBarras << cb.LinhaDigitavel << cb.Bloco01 << cb.Bloco02 << cb.Bloco03 << cb.Bloco04
                << QString();
    }
    // Empty texts, not NULL: the columns default to ''.
    for (QVariant &v : valores)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QString("");

    db::Binds binds = valores;
    const QString sql = "UPDATE " + tabela + " SET " + colunas.join(" = ?, ") + " = ? WHERE " + Monta_FiltroGuia(t, guia, binds);
    if (c.exec(sql, binds) != 1)
        return false;
    if (tr)
        tr->commit();
    guia.dv_guia = valores.front().toInt();
    return true;
}

} // namespace rq
