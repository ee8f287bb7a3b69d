#include "orders/returns/execucao_remota.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/fila_remota.h"
#include "common/limites.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/returns/critica.h"
#include "orders/returns/relatorio_critica.h"
#include "platform/db/erro.h"

#include <memory>

namespace rq::retorno {

namespace {

const char *kTituloReqRemoto = "Controle de Dados";

struct ExecucaoRemota {
    EstadoBaixa &e;
    db::Connection &req;
    db::Connection &remoto;
    const FechoRemoto &f;

    template <class F> bool passo(F &&p) { return Protege(e.vRespostaErro, e.vContaErro, p); }
    void critica(const QString &os, const QString &texto)
    {
        Protecao p;
        p([&] { inserirRelatorioCritica(e, os, texto, Outras, " "); });
    }
    bool baixaLinha(const db::Row &linha);
    bool depoisDoFecho(const QString &cod, const ChaveRemota &k);
};

// One remote row; false when the clerk gave up on a failure (the run ends).
bool ExecucaoRemota::baixaLinha(const db::Row &linha)
{
    const QString cod = linha.text("Cod_requerimento");
    const ChaveRemota k = ChaveCodRequerimento(cod);
    if (!k.valida) {
        critica("-", u("Código de requerimento remoto inválido: ") + cod.trimmed());
        return true;
    }
    db::Row os;
    if (!passo([&] { os = OSDoRequerimento(req, k.numRequerimento, k.dataRef); }))
        return false;
    // Without its order the row closes nothing: it waits in the remote table.
    if (!temLinha(os)) {
        critica("-", u("OS não encontrada para o requerimento ") + zeros(k.numRequerimento, 6) + "." +
                         k.dataRef.mid(4, 2) + k.dataRef.left(4) + ".");
        return true;
    }
    const QString chave = ChaveOSRemota(os);
    // A refused or locked order is not closed from what its caller holds.
    const std::optional<PartesRemotas> partes = f.carrega(chave);
    if (!partes) {
        critica(chave, u("OS não liberada para baixa."));
        return true;
    }
    // A value the row cannot give leaves the order unclosed, its row waiting.
    ResultadosRemotos r;
    try {
        r = LeResultadosRemotos(linha, *partes);
    } catch (const std::exception &ex) {
        const QString texto = CriticaRemota(ex, cod);
        if (texto.isEmpty())
            throw;
        critica(chave, texto);
        return true;
    }
    switch (f.fecha(r)) {
    case ResultadoFechoRemoto::Desiste: return false;
    case ResultadoFechoRemoto::Pendente: return true;
    case ResultadoFechoRemoto::Fechada: break;
    }
    return depoisDoFecho(cod, k);
}

// The two databases share no transaction: the row goes only once the
// closing committed. A row left by a failed delete is taken again by the
// next run, which closes the order again with the same results.
bool ExecucaoRemota::depoisDoFecho(const QString &cod, const ChaveRemota &k)
{
    if (!passo([&] { ApagaLinhaRemota(remoto, cod); }))
        return false;
    bool enviado = false;
    if (!passo([&] { enviado = reqremoto::ExisteFilaReqRemoto(req, 2, k.numRequerimento, k.dataRef); }))
        return false;
    if (enviado)
        reqremoto::FinalizaFilaReqRemoto(req, k.numRequerimento, k.dataRef);
    return true;
}

// Takes the finished rows; false when the run ended before its end messages.
bool TomaLinhas(ExecucaoRemota &x, const db::Rows &linhas)
{
    bool tomou = false;
    for (const db::Row &linha : linhas) {
        bool concluida = false;
        try {
            concluida = LinhaRemotaConcluida(linha);
        } catch (const db::Error &ex) {
            // A column the table lacks is lacking in every row: the run stops, nothing taken.
            const QString critica = CriticaRemota(ex, {});
            if (critica.isEmpty())
                throw;
            caixa::MsgBox(critica + "\n" + u("Operação cancelada."), caixa::Critico, kTituloReqRemoto);
            return false;
        }
        if (!concluida)
            continue;
        tomou = true;
        if (!x.baixaLinha(linha))
            return false;
    }
    if (!tomou)
        caixa::MsgBox(u("Nenhum registro encontrado."), caixa::Informacao, kTituloReqRemoto);
    return tomou;
}

} // namespace

void ExecutaRetornoRemoto(EstadoBaixa &e, db::Connection &req, rpt::Relatorio &relatorio, const FechoRemoto &f)
{
    // The closing's rules know the run by this flag while it goes on.
    e.vBaixaReqRemoto = true;
    struct Fim {
        EstadoBaixa &e;
        ~Fim() { e.vBaixaReqRemoto = false; }
    } fim{e};
    e.vRespostaErro = 0;
    e.vContaErro = 0;
    auto passo = [&e](auto &&p) { return Protege(e.vRespostaErro, e.vContaErro, p); };

    reqremoto::ParametrosReqRemoto prm;
    if (!passo([&] { prm = reqremoto::LeParametrosReqRemoto(); }))
        return;
    if (prm.vServidor_reqRemoto.isEmpty() && prm.vUID_reqRemoto.isEmpty() && prm.vPWD_ReqRemoto.isEmpty() &&
        prm.vNomeBase_ReqRemoto.isEmpty()) {
        caixa::MsgBox(u("Conexão com servidor do requerimento remoto está inativa.") + "\n" +
                          u("Verifique os parâmetros da conexão.") + "\n" + u("Operação cancelada."),
                      caixa::Critico, kTituloReqRemoto);
        return;
    }
    std::unique_ptr<db::Connection> remoto;
    if (!passo([&] { remoto = reqremoto::ConectaBancoReqRemoto(prm); }))
        return;
    if (e.vTabelaTemporaria.isEmpty())
        e.vTabelaTemporaria = Trata_TabelaTemp(false, true, {});
    if (!passo([&] { Prepara_TabelaCritica(e, 0); }))
        return;
    struct FechaCritica {
        EstadoBaixa &e;
        ~FechaCritica() { Prepara_TabelaCritica(e, 1); }
    } fechaCritica{e};

    db::Rows linhas;
    if (!passo([&] { linhas = LinhasRemotas(*remoto); }))
        return;
    ExecucaoRemota x{e, req, *remoto, f};
    if (!TomaLinhas(x, linhas))
        return;
    if (!passo([&] { Imprime_RelatorioCritica(e, relatorio); }))
        return;
    if (!e.vTabelaTemporaria.isEmpty() && !passo([&] { EsvaziaTabelaCritica(e); }))
        return;
    caixa::MsgBox(u("OS de requerimento remoto atualizadas!"), caixa::Informacao, kTituloReqRemoto);
}

void PoeResultadosRemotos(baixa::Fechamento &f, const ResultadosRemotos &r)
{
    const auto caixa = [](const QString &t, int largura) { return baixa::Digitado{t.left(largura), t.left(largura)}; };
    const auto coluna = [](const char *nome) { return larguraDaCaixa(schema::Banco::Requerim, "OS", nome); };
    // The dates' boxes take dd/mm/aaaa.
    f.dataExecutado = caixa(r.execucao.isValid() ? r.execucao.toString("dd/MM/yyyy") : QString(), 10);
    // The remote system records one date: it ends the execution as well.
    if (r.execucao.isValid() && f.dataTermino.texto.trimmed().isEmpty())
        f.dataTermino = f.dataExecutado;
    f.hidrometro = r.hidrometro.left(15);
    f.leitura = caixa(r.leitura ? QString::number(*r.leitura) : QString(), coluna("leitura_hidrometro"));
    f.duracao = caixa(r.duracao, coluna("duracao"));
    f.observacao = caixa(r.observacao, coluna("observacao"));
}

void PoeRespostasRemotas(baixa::RespostasVistoria &r, const QStringList &perguntas,
                         const QVector<RespostaRemota> &respostas)
{
    for (int i = 0; i < r.linhas.size() && i < perguntas.size(); ++i)
        for (const RespostaRemota &v : respostas)
            // The answer columns are the grid's even ones, from 2.
            if (v.pergunta == perguntas[i].trimmed() && v.coluna >= 2 && v.coluna % 2 == 0 && v.coluna <= 20) {
                QStringList &l = r.linhas[i].respostas;
                while (l.size() < v.coluna / 2)
                    l << QString();
                l[v.coluna / 2 - 1] = v.texto;
            }
}

} // namespace rq::retorno
