/*
 * Works out what closing a work order does to its request, and builds some of the texts that go
 * with it. EstadoPrincipal reads the request's orders, keeps those still open or not executed, and
 * from them and the request's situation sets the new situation and the transfer choice, asking
 * before some cancellations. It changes only the records passed in: the SQL here only reads, so
 * storing the result is left to the caller. Separate helpers compare a loaded order with its
 * current row and format fixed-position texts.
 */
#include "orders/closing/baixa_commit.h"

#include "common/utf8.h"
#include "orders/closing/baixa_carga.h"

#include <algorithm>

namespace rq::baixa {

bool AlteradaDesdeACarga(const db::Row &carregada, const db::Row &atual)
{
    // Values are compared as trimmed text, so padding alone is no change. A column missing from
    // either row is skipped and cannot report one.
    for (const char *col : {"situacao", "supervisao", "data_os_executado", "data_os_termino", "hora_inicio",
                            "hora_termino", "observacao", "Executado_Por", "num_hidrometro", "leitura_hidrometro",
                            "LacreHD", "Cod_veiculo", "VeiculoKm", "duracao"}) {
        const QString nome = QString::fromLatin1(col);
        const int a = carregada.index(nome), b = atual.index(nome);
        if (a >= 0 && b >= 0 && carregada.at(a).toString().trimmed() != atual.at(b).toString().trimmed())
            return true;
    }
    return false;
}

namespace {

QString bmDois(const QString &caixa)
{
    // Blank or non-numeric text gives "00" and "7" gives "07". Padding does not cut, so more than
    // two digits would shift the positions after it.
    const QString t = caixa.trimmed();
    return t.isEmpty() ? QString("00") : QString::number(t.toInt()).rightJustified(2, '0');
}

QString bmUm(const QString &caixa)
{
    const QString t = caixa.trimmed();
    // A blank box still takes its one position, as a space.
    return t.isEmpty() ? QString(" ") : t.left(1);
}

struct OSDoPedido {
    qint32 num = 0, ano = 0;
    QString situacao, natureza;
    QDateTime emissao;
};

QVector<OSDoPedido> bmOrdens(db::Connection &c, const ContextoEstado &x)
{
    QVector<OSDoPedido> v;
    const db::Read l = LeituraOrdens(x.numReq, x.refReq);
    for (const db::Row &r : x.ordens ? *x.ordens : c.query(l.sql, l.binds)) {
        OSDoPedido o{qint32(r.integer("num_os")), qint32(r.integer("ano_os")), r.text("situacao").trimmed(),
                     r.text("natureza"), r.dateTime("data_os_emissao")};
        // A supplied list may still hold the closing order's earlier situation, so the one in the
        // context replaces it before the rules look at it.
        if (x.ordens && o.num == x.numOS && o.ano == x.anoOS)
            o.situacao = x.osSituacao;
        v.push_back(o);
    }
    return v;
}

// Open or not executed orders, the latest emitted first (no date last).
QVector<OSDoPedido> bmRestantes(QVector<OSDoPedido> v, const std::function<bool(const OSDoPedido &)> &entra)
{
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const OSDoPedido &o) { return !(o.situacao == "0" || o.situacao == "4") || !entra(o); }),
            v.end());
    std::stable_sort(v.begin(), v.end(), [](const OSDoPedido &a, const OSDoPedido &b) {
        // Validity is compared before the dates so that undated orders go last; orders with equal
        // dates keep the order they were read in.
        if (a.emissao.isValid() != b.emissao.isValid())
            return a.emissao.isValid();
        return a.emissao > b.emissao;
    });
    return v;
}

} // namespace

db::Read LeituraOrdens(qint32 numReq, const QString &refReq)
{
    return {"SELECT num_os, ano_os, situacao, natureza, data_os_emissao FROM OS WHERE num_requerimento = ? AND "
            "data_ref_requerimento = ?",
            {numReq, refReq}};
}

QString TextoMapaCadastral(const QString &tipoRotaLeit, const QString &zona, const QString &subRota,
                           const QString &setor, const QString &quadra, const QString &subQuadra, const QString &lote,
                           const QString &subLote, const QString &sequencia)
{
    // The result has 16 positions: zone 2, sub-route 2, a block of 8, sequence 4. Zone "A",
    // sub-route "3", sector "1", block "12", no sub-block, lot "5", sub-lot "B", sequence "42"
    // give "A 030112 05B0042"; with route type "1" the middle eight are zeros.
    QString t = zona.trimmed().left(2).leftJustified(2, ' ') + bmDois(subRota);
    if (tipoRotaLeit.trimmed() == "1")
        t += "00000000";
    else
        t += bmDois(setor) + bmDois(quadra) + bmUm(subQuadra) + bmDois(lote) + bmUm(subLote);
    const QString s = sequencia.trimmed();
    t += s.isEmpty() ? QString("0000") : QString::number(s.toInt()).rightJustified(4, '0');
    return t;
}

std::optional<bool> VistoriasEsgotadas(db::Connection &c, qint32 numReq, const QString &refReq, int permitidas)
{
    // Per connection type of the request: 0 when its rejected inspections
    // reached the number allowed, else 1; all used up when the sum is 0.
    const db::Dialect &d = c.dialect();
    // The type's description is matched literally: its backslashes are doubled first, since doing
    // it after % and _ would double the escapes just added. The binds follow the placeholders:
    // request, allowance, request again.
    const QString sql =
        "SELECT SUM(CASE WHEN (SELECT COUNT(*) FROM OS o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? "
        "AND " + d.ciLike("o.natureza", "'%VISTORIA%'") + " AND " +
        d.ciLike("o.natureza", "'%' || REPLACE(REPLACE(REPLACE(t.descricao, '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%'") +
        " AND o.situacao = '4') = ? THEN 0 ELSE 1 END) FROM Tipo_ligacao t WHERE t.cod_tipo_ligacao IN "
        "(SELECT cod_tipo_ligacao FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? AND data_ref_requerimento = ?)";
    const QVariant soma = c.scalar(sql, {numReq, refReq, permitidas, numReq, refReq});
    // SUM over no rows is NULL: a request without connection types gets no answer rather than
    // "used up".
    if (!soma.isValid() || soma.isNull())
        return std::nullopt;
    return soma.toLongLong() == 0;
}

QString ObservacaoCancelada(const QDate &hoje, const QString &operador, const QString &anterior)
{
    return "(REQ. CANCELADO DIA: " + hoje.toString("dd/MM/yyyy") + " - OPERADOR: " + operador.left(10) +
           " - MOTIVO: VISTORIA CANCELADA) " + anterior.trimmed();
}

QString NumeroRequerimentoImpressao(qint32 num, const QString &ref)
{
    // With number 1234 and reference "202403" this gives "1234032024": month before year, no
    // padding.
    return QString::number(num) + ref.right(2) + ref.left(4);
}

// False means the operator declined the cancellation. `req` may already have changed by then (97
// is set before the question), so the caller must not store it.
bool EstadoPrincipal(db::Connection &c, const ContextoEstado &x, EstadoPedido &req, ResultadoEstado &r,
                     const std::function<bool()> &pergunta, const std::function<void(const QString &)> &critica)
{
    const int sit = req.situacao;
    if (sit == 7 || sit == 6 || (sit == 5 && req.arqGerado.trimmed() == "S")) {
        r.transferir = false;
        r.transferirMexido = true;
        return true;
    }
    // emiteVistoria is read by position: "02S" allows 2 inspections and has "S" as its third
    // character.
    const int permitidas = x.emiteVistoria.left(2).trimmed().toInt();
    auto cancela = [&] {
        req.situacao = 7;
        req.observacao = ObservacaoCancelada(x.hoje, x.operador, req.observacao);
        req.cancelado = true;
    };
    // Rule 7 and 8: every type used up its inspections, confirmed.
    auto contaVistorias = [&]() -> bool {
        const std::optional<bool> esgotadas = VistoriasEsgotadas(c, x.numReq, x.refReq, permitidas);
        if (!esgotadas || !*esgotadas)
            return true;
        if (!pergunta())
            return false;
        cancela();
        return true;
    };
    auto define = [&](bool v) {
        r.transferir = v;
        // Tells a transfer set to false here from one left untouched.
        r.transferirMexido = true;
    };
    const QVector<OSDoPedido> ordens = bmOrdens(c, x);

    if (sit >= 90 && sit <= 94) {
        QVector<OSDoPedido> restantes;
        if (sit == 94) {
            int maior = 0;
            for (const OSDoPedido &o : ordens)
                if (NaturezaComeca(o.natureza, "VISTORIA"))
                    maior = std::max(maior, o.natureza.mid(9, 2).trimmed().toInt());
            r.numVistoriaOrc = maior;
            const QString nn = QString::number(maior).rightJustified(2, '0');
            restantes = bmRestantes(ordens, [&](const OSDoPedido &o) {
                return NaturezaComeca(o.natureza, "VISTORIA") && o.natureza.mid(9, 2) == nn;
            });
        } else {
            restantes = bmRestantes(ordens, [](const OSDoPedido &) { return true; });
        }
        if (restantes.isEmpty()) {
            // The last inspection is reached when the allowance is not above it: with 2 allowed,
            // number 2 leads to cancellation, number 1 to situation 93.
            req.situacao = 92;
        } else if (NaturezaComeca(restantes.front().natureza, "VISTORIA") && !(permitidas > x.numUltimaVistoria) &&
                   x.emiteVistoria.mid(2, 1) == "S") {
            if (x.remoto) {
                // The message must be built before cancela(), which puts its own cancellation text
                // in front of the observation. Nobody is asked in the remote case.
                critica("REQ. CANCELADO DIA: " + x.hoje.toString("dd/MM/yyyy") + " - OPERADOR: " + x.operador.left(10) +
                        " - MOTIVO: VISTORIA CANCELADA - OBS.: " + req.observacao.trimmed());
                cancela();
            } else {
                if (!pergunta())
                    return false;
                cancela();
            }
        } else {
            req.situacao = 93;
        }
        return true;
    }

    const bool plana = !x.dividida;
    int anoMax = 0;
    // The year comes from all orders, closed ones too: an open 2024 order no longer counts once
    // the request has one of 2025.
    for (const OSDoPedido &o : ordens)
        anoMax = std::max(anoMax, o.ano);
    const QVector<OSDoPedido> restantes = bmRestantes(ordens, [&](const OSDoPedido &o) {
        return o.ano == anoMax && !NaturezaComeca(o.natureza, u("ORÇAMENTO:")) && !NaturezaComeca(o.natureza, "VISTORIA");
    });
    if (restantes.isEmpty()) {
        if (sit == 3) {
            if (plana)
                define(true);
            // Runs after the undivided case and overrides its transfer choice.
            if (x.osSupervisao.trimmed() == "N") {
                if (x.osSituacao == "3") {
                    req.situacao = 4;
                    define(true);
                } else {
                    req.situacao = 3;
                    define(false);
                }
            }
        } else if (sit == 95) {
            if (x.executada) {
                req.situacao = 96;
            } else {
                // Set before the count, so that a confirmed cancellation can still replace 97 with
                // 7.
                req.situacao = 97;
                return contaVistorias();
            }
        } else if (permitidas > 0) {
            return contaVistorias();
        } else if (sit == 4 && plana) {
            define(true);
        }
        return true;
    }
    const OSDoPedido &proxima = restantes.front();
    if (sit == 4) {
        if (plana)
            define(true);
        if (x.informaContas.trimmed() == "A" && proxima.situacao != "3" && proxima.situacao != "5")
            req.situacao = 3;
    } else if (sit == 95) {
        bool vistoriaAberta = false;
        if (x.divideXouS)
            for (const OSDoPedido &o : ordens)
                if (o.situacao == "0" && NaturezaContem(o.natureza, "VISTORIA"))
                    vistoriaAberta = true;
        if (!vistoriaAberta)
            req.situacao = 96;
    }
    return true;
}

} // namespace rq::baixa
