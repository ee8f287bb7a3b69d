// The budget of a reopened registration change saved over: stored rows
// against the list on screen, reversal and inclusion groups of the slip
// lines, new slips after the old ones and new due dates. Everything goes
// through the connection of the update's transaction (the hold's).
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/validacao.h"
#include "platform/db/reserva.h"
#include "requests/common/guias_requerimento.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/releitura.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/gravacao.h"
#include "requests/registration/orcamento_altcad.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

namespace rq {

namespace {

requests::Modificacao modificacaoAO(qint32 numero, const QString &ref, const QString &mesReferencia)
{
    return {numero, ref.trimmed(), mesReferencia, estado().DadosOperador.left(10)};
}

} // namespace

void FrmAlteracaoCadastral_Integ::Atualiza_Modificacao(db::Connection &c, const QString &vTabela,
                                                       const QString &vTipoAltera)
{
    const QString ref = vRefRequerimento.trimmed();
    if (vTabela == "Orcamento") {
        const db::Binds chave{vNumRequerimento, ref, vLinhaOrcAtual.codigo};
        const LinhaOrcamentoAtual &l = vLinhaOrcAtual;
        if (vTipoAltera == "Estornar") {
            c.exec("DELETE FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                   "cod_servico_e_outros = ? AND origem = 1",
                   chave);
        } else if (vTipoAltera == "Alterar") {
            const bool existe = c.scalar("SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND "
                                         "data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
                                         chave)
                                    .isValid();
            if (existe)
                c.exec("UPDATE Orcamento SET qtde = ?, valor = ?, valor_parcelado = ?, Valor_PrimeiraParc = ? WHERE "
                       "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
                       db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), l.parcelada.paraBanco(),
                                 l.primeira.paraBanco()} +
                           chave);
            else {
                requests::SeguraServicoMostrado(c, l.codigo);
                c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                       "num_os, ano_os, qtde, valor, valor_parcelado, Valor_PrimeiraParc, Situacao, cod_tipo_ligacao) "
                       "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0)",
                       chave + db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), l.parcelada.paraBanco(),
                                         l.primeira.paraBanco()});
            }
        }
        return;
    }
    const requests::Modificacao m = modificacaoAO(vNumRequerimento, ref, vMesReferencia);
    if (vTabela == "Estorno")
        vGrupoEstorno = requests::EstornaGuiasAbertas(c, m);
    else if (vTabela == "Inclusao")
        vGrupoInclusao = requests::GravaGrupoInclusao(c, m);
}

void FrmAlteracaoCadastral_Integ::Atualiza_Orcamento(db::Connection &c)
{
    vGrupoEstorno = vGrupoInclusao = 0;
    const QString ref = vRefRequerimento.trimmed();
    const db::Binds req{vNumRequerimento, ref};
    requests::FalhasAdiadas &p = falhas_;
    // The slip-number triggers stay off for the whole run.
    auto gatilhos = [&](bool desliga) {
        return estado().TriggerSeqConta != "S" ||
               p([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, desliga); });
    };
    auto falha = [&] {
        gatilhos(false);
        vErroGravacao = true;
    };
    if (!gatilhos(true)) {
        vErroGravacao = true;
        return;
    }

    // The charge as stored when the request was loaded.
    int tipoGravado = 1;
    if (!p([&] {
            const db::Rows r = seguraRequerimento()
                                   ? db::Rows{reservaReq_->linhas().front()}
                                   : c.query("SELECT Tipo_Cobranca FROM Requerimento WHERE num_requerimento = ? AND "
                                             "data_ref_requerimento = ?",
                                             req);
            tipoGravado = r.isEmpty() ? 1 : int(r.front().integer("Tipo_Cobranca"));
        }))
        return falha();
    const QString cobrancaGravada = diversos::TextoCobranca(tipoGravado >= 0 && tipoGravado <= 3 ? tipoGravado : 1);
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    const db::Dinheiro entrada = diversos::LeValor(TxtValorEntrada->text()).value_or(db::Dinheiro());
    const db::Dinheiro percentual = diversos::PercentualEntrada(entrada, aPagar);
    const int parcelas = diversos::LeParcelas(TxtParcelas->text());

    QHash<qint64, altcad::LinhaOrc> lista;
    QVector<qint64> ordem;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(LstServicos_e_Materiais->item(i)->text());
        if (!lista.contains(l.codigo))
            ordem << l.codigo;
        lista.insert(l.codigo, l);
    }
    auto linhaAtual = [&](const altcad::LinhaOrc &l) {
        vLinhaOrcAtual = {};
        vLinhaOrcAtual.codigo = l.codigo;
        vLinhaOrcAtual.qtde = l.qtde;
        vLinhaOrcAtual.valor = l.valor;
        if (parcelas > 0)
            Define_Valor(l.valor, vLinhaOrcAtual.parcelada, vLinhaOrcAtual.primeira, percentual);
    };

    bool mudou = false;
    db::Rows gravados;
    if (!p([&] {
            gravados = c.query("SELECT cod_servico_e_outros, valor, valor_parcelado, Valor_PrimeiraParc FROM Orcamento "
                               "WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1",
                               req);
        }))
        return falha();
    for (const db::Row &g : gravados) {
        const qint64 cod = g.integer("cod_servico_e_outros");
        if (!lista.contains(cod)) {
            vLinhaOrcAtual = {};
            vLinhaOrcAtual.codigo = cod;
            if (!p([&] { Atualiza_Modificacao(c, "Orcamento", "Estornar"); }))
                return falha();
            mudou = true;
            continue;
        }
        linhaAtual(lista[cod]);
        if (parcelas > 0 && vValorPago > db::Dinheiro()) {
            // What was paid of the service comes off each later instalment.
            db::Dinheiro pago;
            if (!p([&] {
                    pago = db::Dinheiro::deVariant(c.scalar(
                        "SELECT ROUND(SUM(valor), 4) FROM Faturamento WHERE num_requerimento = ? AND "
                        "data_ref_requerimento = ? AND cod_servico = ? AND situacao = 'B'",
                        req + db::Binds{cod}));
                }))
                return falha();
            vLinhaOrcAtual.parcelada -= diversos::DivideCentavos(pago, parcelas);
        }
        if (vLinhaOrcAtual.valor == db::Dinheiro::deVariant(g.value("valor")) &&
            vLinhaOrcAtual.parcelada == db::Dinheiro::deVariant(g.value("valor_parcelado")) &&
            vLinhaOrcAtual.primeira == db::Dinheiro::deVariant(g.value("Valor_PrimeiraParc")))
            continue;
        mudou = true;
        if (!p([&] { Atualiza_Modificacao(c, "Orcamento", "Alterar"); }))
            return falha();
    }
    QSet<qint64> jaGravados;
    for (const db::Row &g : gravados)
        jaGravados.insert(g.integer("cod_servico_e_outros"));
    for (qint64 cod : ordem) {
        if (jaGravados.contains(cod))
            continue;
        mudou = true;
        linhaAtual(lista[cod]);
        if (!p([&] { Atualiza_Modificacao(c, "Orcamento", "Alterar"); }))
            return falha();
    }

    const QString cobranca = CmbTipo_Cobranca->currentText().trimmed();
    if (cobranca != cobrancaGravada || mudou) {
        if (!p([&] { Atualiza_Modificacao(c, "Estorno", "Incluir"); }))
            return falha();
        if (!TxtValor_a_pagar->text().trimmed().isEmpty() &&
            (cobranca == diversos::TextoCobranca(1) || cobranca == diversos::TextoCobranca(2)) &&
            aPagar > db::Dinheiro()) {
            if (!p([&] {
                    vIndiceGuia = c.scalar("SELECT COALESCE(MAX(indice), 0) FROM Espelho_conta WHERE "
                                           "num_requerimento = ? AND data_ref_requerimento = ?",
                                           req)
                                      .toInt();
                }))
                return falha();
            Atualiza_campos(c, 4, 0, QString());
            if (vErroGravacao) {
                gatilhos(false);
                return;
            }
            // The slip writer switched them on again at its end.
            if (!gatilhos(true) ||
                !p([&] { Atualiza_Modificacao(c, "Inclusao", "Incluir"); }))
                return falha();
        }
    }

    // A new first due date: the slips with a value follow it month by
    // month, off the weekend; paid ones keep theirs.
    const QDate digitada = ligacao::DataDigitada(Somente_Numeros(MskDt_venc->text()));
    if (!p([&] {
            requests::RedataGuiasRequerimento(c, vNumRequerimento, ref, digitada, [&](int n) {
                QVector<QDate> datas = altcad::VencimentosAltCad(digitada, n);
                for (QDate &d : datas)
                    d = diversos::ForaDoFimDeSemana(d);
                return datas;
            });
        }))
        return falha();
    if (!gatilhos(false))
        vErroGravacao = true;
}

} // namespace rq
