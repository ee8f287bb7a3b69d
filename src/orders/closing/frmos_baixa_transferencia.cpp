// After a closing: the automatic transfer of a ready request into the
// accounts database, the undo of the closing's charge marks when it did not
// go, and the check of today's reconnections. The transfer engine is not
// linked here: it is reached through the window registry entry
// "TransfereRequerimentoBaixa", which answers in this window's property
// "vvVerificaTransfDadosCC".

#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/ligacao_criada.h"
#include "common/utf8.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>

namespace rq {

void FrmOS_Baixa::ligaTransferencia()
{
    ganchos.VerificaDesmembramentoNatureza = [this] { return Verifica_OSAbertasVistoria(rsRequerimento); };
    ganchosCommit.AtualizaContaseConsumo = [this](qint32 num, const QString &ref) { AtualizaContaseConsumo(num, ref); };
}

bool FrmOS_Baixa::Verifica_OSAbertasVistoria(const db::Row &req)
{
    const db::Binds k{req.integer("num_requerimento"), req.text("data_ref_requerimento")};
    db::Connection &c = *estado().Conexao_Requerimento;
    // "Vistoria" in any case, as the old server compared, on both backends.
    const QString vistoria = c.dialect().ciLike("natureza", "'%VISTORIA%'");
    const db::Rows r = c.query(
        "SELECT (SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND data_ref_requerimento = ? AND NOT (" + vistoria +
            ") AND situacao = '0') AS vOSemAbertaNvistoria, (SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND "
            "data_ref_requerimento = ? AND " + vistoria + " AND situacao = '0') AS vOSvistoriaEmAberta",
        k + k);
    if (r.isEmpty())
        return false;
    return r.front().integer("vOSemAbertaNvistoria") > 0 && r.front().integer("vOSvistoriaEmAberta") > 0 &&
           !req.text("observacaoReq").contains("%TRANSF");
}

void FrmOS_Baixa::AtualizaContaseConsumo(qint32 num, const QString &ref)
{
    vTransfereContas = false;
    db::Connection &c = *estado().Conexao_Requerimento;
    // The loaded order's own request; a follow-up request is judged on itself only.
    const bool propria = !vNumOS.trimmed().isEmpty() && rsOS.integer("num_requerimento") == num &&
                         rsOS.text("data_ref_requerimento").trimmed() == ref.trimmed();
    // The closing that just committed read its request's type: a type that
    // does not transfer at closing needs nothing read again.
    if (propria && vInformaContasCommit && vInformaContasCommit->trimmed() != "A") {
        subVerificaReligacao();
        return;
    }
    bool tentou = false, fim = false;
    Protecao prot;
    const bool pronto = prot([&] {
        // The request and its type in one round trip.
        const std::vector<db::Rows> lidos =
            c.reads({{"SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", {num, ref}},
                     {"SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = (SELECT Tipo_requerimento FROM "
                      "Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
                      {num, ref}}});
        const db::Rows &r = lidos[0];
        if (r.isEmpty()) {
            caixa::Beep();
            caixa::MsgBox(u("Atenção...! Requerimento não encontrado...!"), caixa::Critico, "Controle de Dados");
            return;
        }
        const db::Row &q = r.front();
        const db::Rows &t = lidos[1];
        if (t.isEmpty()) {
            caixa::MsgBox(u("Tipo de requerimento (") + zeros(q.integer("Tipo_requerimento"), 3) +
                              u(") não encontrado. Verifique...!"),
                          caixa::Critico, "Controle de Dados");
            return;
        }
        rsTipoRequerimento = t.front();
        if (rsTipoRequerimento.text("Informa_Contas_e_Consumo").trimmed() != "A")
            return;
        const qint64 situacao = q.integer("Situacao");
        if (rsTipoRequerimento.text("emite_Conta").trimmed() != "N" && situacao < 2 &&
            c.scalar("SELECT 1 FROM Espelho_Conta WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                     {num, ref})
                .isValid()) {
            fim = true;
            return;
        }
        if (rsTipoRequerimento.text("emite_os").trimmed() != "N" && situacao < 4) {
            if (!(propria && vPedidoLigacao && vOSDivideNatureza == "X")) {
                fim = true;
                return;
            }
            const QVariant s =
                c.scalar("SELECT situacao FROM OS WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                         "data_ref_requerimento = ?",
                         {numOS(), anoOS(), rsOS.value("num_requerimento"), rsOS.value("data_ref_requerimento")});
            if (!s.isValid() || (s.toString().trimmed() != "1" && s.toString().trimmed() != "3")) {
                fim = true;
                return;
            }
        }
        vTransfereContas = rsTipoRequerimento.integer("Tipo") == 1 || q.integer("Cod_ligacao") > 0;
    });
    // Not ready: the request waits, and no reconnection check runs.
    if (fim)
        return;
    // Without integration (level 0) the accounts side takes the request
    // from the printed transfer list: nothing is transferred here.
    if (pronto && vTransfereContas && vNivelIntegSist > 0) {
        vvVerificaTransfDadosCC = true;
        setProperty("vvVerificaTransfDadosCC", true);
        tentou = executaAcaoValores("TransfereRequerimentoBaixa",
                                    {QString::number(num), ref.trimmed(), propria ? vNumOS : QString(),
                                     vInfoLacre.texto(), vEmTransacao ? "1" : "0"},
                                    this);
        if (tentou)
            vvVerificaTransfDadosCC = property("vvVerificaTransfDadosCC").toBool();
    }
    if (tentou && propria && !vvVerificaTransfDadosCC) {
        // A savepoint inside the caller's transaction, else a transaction of its own.
        Protecao desfaz;
        desfaz([&] {
            db::Transaction tr(c);
            // The order's whole key: its number alone may name another request's.
            const QString daOS = " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?";
            const db::Binds chave{numOS(), anoOS(), rsOS.value("num_requerimento"), rsOS.value("data_ref_requerimento")};
            const db::Rows os = c.query("SELECT Observacao FROM OS" + daOS + c.dialect().forUpdate(), chave);
            if (!os.isEmpty()) {
                const QString obs = os.front().text("Observacao").trimmed();
                if (obs.endsWith("[&]"))
                    c.exec("UPDATE OS SET Observacao = ?" + daOS, db::Binds{obs.left(obs.size() - 3).trimmed()} + chave);
            }
            c.exec("UPDATE Orcamento SET Situacao = 0" + daOS + " AND Situacao = 2", chave);
            tr.commit();
        });
    }
    // The refusal named the problem; the clerk must also learn that the
    // closing stands while the transfer is still to be done. No box waits
    // inside a caller's transaction.
    if (tentou && !vvVerificaTransfDadosCC && !vEmTransacao)
        caixa::MsgBox(u("A O.S. foi baixada, mas o requerimento ") + zeros(num, 5) + "/" + ref.trimmed().right(2) +
                          ref.trimmed().left(4) +
                          u(" ainda não foi transferido para o banco de contas. Corrija o que foi informado e "
                            "transfira-o em \"Enviar Dados\"."),
                      caixa::Exclamacao, "Controle de Dados");
    subVerificaReligacao();
}

void FrmOS_Baixa::subVerificaReligacao()
{
    Protecao prot;
    prot([&] {
        db::Connection &k = *estado().Conexao_Contas;
        // The whole of today.
        const QDateTime inicio = QDate::currentDate().startOfDay();
        QStringList codigos;
        // One row per reconnection whose connection is still not active.
        for (const db::Row &a : k.query("SELECT a.Cod_Ligacao FROM AUDITORIA a INNER JOIN usuario u ON u.cod_ligacao = "
                                        "a.Cod_Ligacao WHERE a.operacao = 506 AND a.data_operacao >= ? AND "
                                        "a.data_operacao < ? AND COALESCE(TRIM(u.Situacao), '') <> 'A'",
                                        {inicio, inicio.addDays(1)}))
            codigos << QString::number(a.integer("Cod_Ligacao"));
        if (codigos.isEmpty())
            return;
        const QDir pasta(estado().DirExe_Contas);
        if (estado().DirExe_Contas.trimmed().isEmpty() || !pasta.exists())
            return;
        const QDateTime agora = QDateTime::currentDateTime();
        QSaveFile log(pasta.filePath("LogReligacao_" + agora.toString("ddMMyyyyHHmmss") + ".txt"));
        if (!log.open(QIODevice::WriteOnly))
            return;
        for (const QString &c : codigos)
            log.write((u("Código de Ligação com problema: ") + c + "\r\n").toUtf8());
        if (!log.commit())
            return;
        if (pasta.entryList({"LogReligacao_" + agora.toString("ddMMyyyyHH") + "*"}, QDir::Files).isEmpty())
            return;
        // Inside a closing's transaction the warning waits for its end.
        vAvisoReligacao = true;
        if (estado().Conexao_Requerimento->transactionDepth() == 0)
            avisaReligacao();
    });
}

void FrmOS_Baixa::avisaReligacao()
{
    if (!vAvisoReligacao)
        return;
    vAvisoReligacao = false;
    caixa::MsgBox(u("ATENÇÃO!") + "\r" +
                      u("Alguns usuários que foram religados continuam com a situação desligado! Verifique!"),
                  caixa::Exclamacao, "Controle de dados");
}

} // namespace rq
