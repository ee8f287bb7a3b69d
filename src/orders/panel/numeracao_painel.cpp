#include "orders/panel/numeracao_painel.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "orders/issue/impressao_os.h"

#include <stdexcept>

namespace rq::painel {

ChaveRequerimento ChaveRequerimento::deColuna(const QString &texto)
{
    ChaveRequerimento k;
    k.num = texto.left(6).trimmed().toInt();
    k.ref = texto.mid(9, 4) + texto.mid(7, 2);
    return k;
}

QString ChaveRequerimento::formatado() const { return zeros(num, 6) + "." + ref; }

QString ChaveRequerimento::paraImpressao() const { return zeros(num, 6) + "." + ref.mid(4, 2) + ref.left(4); }

bool Verifica_Espelho_Conta(db::Connection &c, qint32 num, const QString &ref)
{
    return c
        .scalar("SELECT 1 FROM " + tabReq(c, "espelho_conta") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND (situacao = '0' OR situacao = 'D') "
                    "AND valor <> 0 LIMIT 1",
                {num, ref})
        .isValid();
}

namespace {

// Whether the request is due (scheduled moment reached) and has no open
// work order, read under the caller's hold.
FimLiberacao verificaRequerimentoNum(db::Connection &c, qint32 num, const QString &ref, const QDateTime &agora,
                                     db::Row *lido)
{
    const QString requerimento = tabReq(c, "Requerimento");
    const db::Rows r = c.query("SELECT * FROM " + requerimento +
                                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1" +
                                   c.dialect().forUpdate(),
                               {num, ref});
    if (r.isEmpty())
        return FimLiberacao::NaoEncontrado;
    // A missing moment never compares as reached.
    if (!c.scalar("SELECT 1 FROM " + requerimento +
                      " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND data_agendamentoOS <= ?",
                  {num, ref, agora})
             .isValid())
        return FimLiberacao::ForaAgenda;
    if (c.scalar("SELECT 1 FROM " + tabReq(c, "OS") +
                     " WHERE tipo = 0 AND situacao = '0' AND num_requerimento = ? AND data_ref_requerimento = ? "
                     "LIMIT 1",
                 {num, ref})
            .isValid())
        return FimLiberacao::OSAberta;
    *lido = r.front();
    return FimLiberacao::Liberada;
}

} // namespace

FimLiberacao LiberaRequerimento(db::Connection &c, ContextoLiberacao &ctx, qint32 num, const QString &ref,
                                const QDateTime &agora, const QString &confirma)
{
    const QString ultNum = tabReq(c, "UltNum_OrdemServico");
    db::Transaction tr(c);
    const QVariant contador = c.scalar("SELECT num_os FROM " + ultNum + " WHERE indice = 1");
    const qint16 ano = qint16(ctx.vDataRefAtual.left(4).toInt());
    qint32 numero = 0;
    if (!contador.isValid() || !ReservaNumeroOS(c, ano, numero))
        return FimLiberacao::SemContador;
    db::Row requerimento;
    const FimLiberacao lido = verificaRequerimentoNum(c, num, ref, agora, &requerimento);
    if (lido != FimLiberacao::Liberada)
        return lido;
    if (!confirma.isEmpty()) {
        c.exec("UPDATE " + tabReq(c, "Requerimento") +
                   " SET OSconfirmada = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {confirma, num, ref});
        verificaRequerimentoNum(c, num, ref, agora, &requerimento);
    }

    ctx.requerimento = requerimento;
    ctx.vNumeroOS = numero;
    ctx.vAnoDaOS = ano;
    ctx.vDigitoOS = 0;
    ctx.vOSGeradas.clear();
    ctx.vFalhaProcesso = false;
    ctx.falha.clear();
    Atualiza_Tabelas(c, ctx);
    if (!ctx.falha.isEmpty())
        throw std::runtime_error(ctx.falha.toStdString());
    if (ctx.vFalhaProcesso)
        return FimLiberacao::Falha;
    const bool criou = !ctx.vOSGeradas.trimmed().isEmpty();
    // Nothing created: the counter goes back to where it stood, and only
    // the request's state change is kept.
    c.exec("UPDATE " + ultNum + " SET num_os = ? WHERE indice = 1", {criou ? QVariant(ctx.vNumeroOS) : contador});
    tr.commit();
    return criou ? FimLiberacao::Liberada : FimLiberacao::SemOS;
}

void Limpa_TabelaTemporaria(db::Connection &c, const QString &tabela) { c.exec("DELETE FROM " + tabReq(c, tabela)); }

void PreencheTemporario(db::Connection &c, const QString &tabela, const QString &textoOS, int &quantidade)
{
    ++quantidade;
    c.exec("INSERT INTO " + tabReq(c, tabela) + " (indice, campo04, valor06, valor11, valor12) VALUES (?, ?, ?, ?, ?)",
           {zeros(quantidade, 10), "ARQUIVO", textoOS.left(6).toInt(), textoOS.mid(7, 4).toInt(), textoOS.mid(12, 1).toInt()});
}

bool OSEnviadaOnLine(db::Connection &c, const QString &textoOS)
{
    if (textoOS.trimmed().isEmpty())
        return false;
    return c
        .scalar("SELECT 1 FROM " + tabReq(c, "OS_COLETOR_OS") + " WHERE num_os = ? AND ano_os = ? AND situacao = 3 "
                "LIMIT 1",
                {textoOS.left(6).toInt(), textoOS.mid(7, 4).toInt()})
        .isValid();
}

} // namespace rq::painel
