// The web-API dispatcher: the latest fetch of a batch applied through the
// same order steps as a return file, with the web's differences switched on.

#include "orders/returns/importacao.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/returns/critica.h"
#include "orders/returns/importacao_passos.h"

namespace rq::retorno {

namespace {

using namespace imp;

// A fetched line as the run applies it; false for a line without service
// code, which is only criticised.
bool iwCarrega(Execucao &x, const LinhaWeb &l, LinhaD10 &d)
{
    const CamposD10Web w = LeCamposD10Web(l.linha);
    if (w.semServico) {
        inserirRelatorioCritica(x.e, l.linha.mid(3, 11), u("O.S sem o código SERVEEXEC, NÃO foi baixada"), Outras,
                                " ");
        return false;
    }
    d = LeLinhaD10(l.linha, zeros(x.lote, 4), true);
    d.codimpedimento = w.codimpedimento;
    d.codigoveiculo = w.codigoveiculo;
    d.kmveiculo = w.kmveiculo;
    d.lacrehidrometro = w.lacrehidrometro;
    d.tipo_corte = w.tipo_corte;
    d.numhidrometro = w.numhidrometro;
    d.leiturahidrometroanterior = w.leiturahidrometroanterior;
    d.leituraatualhidrnovo = w.leituraatualhidrnovo;
    d.troca_hd = w.troca_hd;
    return true;
}

// The lines of the fetch still to apply, so that lines another
// workstation applied are skipped (each order checks again under its own
// lock); each checked
// before anything is applied, the refused ones left out (and unapplied in
// the fetch, so a corrected fetch can bring them again).
QVector<LinhaD10> iwLinhas(Execucao &x, ValidacaoRetorno &validacao)
{
    QVector<LinhaD10> carga;
    x.passo([&] {
        carga.clear();
        QVector<LinhaWeb> novas;
        QVector<LinhaLida> d10;
        for (const LinhaWeb &l : LinhasD10Web(x.c, x.fonte.codBusca, x.lote)) {
            // A key that is no number cannot have been applied: the checks refuse it.
            if (ChaveDeOS(l.linha.mid(3, 15)) && LinhaJaAplicadaWeb(x.c, l))
                continue;
            novas << l;
            d10 << LinhaLida{l.reg, l.linha};
        }
        const QVector<LinhaLida> outras = LinhasDaBuscaWeb(x.c, x.fonte.codBusca);
        validacao = ValidaRetorno(x.c, d10, outras, PeriodoDoLote(x.c, x.lote, x.mes, true));
        x.fonte.linhasWeb = NumeraLinhasDaBusca(x.c, x.fonte.codBusca, d10 + outras);
        x.fonte.recusadas = validacao.recusadas;
        for (const LinhaWeb &l : novas) {
            LinhaD10 d;
            if (!validacao.recusadas.contains(l.reg) && iwCarrega(x, l, d))
                carga << d;
        }
    });
    return carga;
}

} // namespace

bool ImportadadosWEBAPI(EstadoBaixa &e, const QString &lote, const QString &dataprocarq, const JanelaImportacao &j)
{
    db::Connection &c = ConexaoRequerimento();
    Execucao x(e, c, j);
    FimExecucao fimExecucao{e};
    x.web = true;
    x.mes = dataprocarq.trimmed();

    // The fetch and the cut-order questions come before the batch is held,
    // so no question waits while other workstations are kept out.
    QVector<LinhaWeb> linhas;
    try {
        x.passo([&] {
            x.lote = qint32(CodigoDaLinha(lote));
            x.fonte = FonteLinhas{nullptr, BuscaDoLote(c, x.lote), {}, {}};
            linhas = LinhasD10Web(c, x.fonte.codBusca, x.lote);
        });
    } catch (const Interrompido &) {
        AvisaInterrompido(x);
        return false;
    }
    for (const LinhaWeb &l : linhas)
        if (ServicoCorte(l.linha) &&
            caixa::MsgBox("Este arquivo se refere a baixa de Ordem de Corte. Deseja continuar?!",
                          caixa::Critico + 4 /* Yes and No */, "Controle de dados") != caixa::Yes) {
            LimpaJanela(x);
            return false;
        }
    x.origem = zeros(x.lote, 4);
    if (!Comeca(x, true, {}))
        return false;
    PartesLote partes;
    partes.prepara = [&] {
        ValidacaoRetorno validacao;
        const QVector<LinhaD10> carga = iwLinhas(x, validacao);
        RegistraRecusas(x, validacao);
        if (!carga.isEmpty()) {
            QStringList chaves;
            for (const LinhaD10 &d : carga)
                chaves << d.num_os;
            int canceladas = 0;
            x.passo([&] { canceladas = TrataCanceladasOnLine(e, c, chaves); });
            x.n.canceladasOnLine += canceladas;
        }
        return carga;
    };
    // Each unit added its counters: the close stamps the return.
    partes.fecha = [&] {
        bool atualizou = false;
        x.passo([&] { atualizou = AtualizaContadoresLoteWeb(c, x.lote, x.mes, ContadoresWeb{}); });
        return atualizou;
    };
    const Resultado r = ExecutaNoLote(x, partes);
    if (r != Resultado::Gravado)
        return false;

    // Committed: each request goes to the accounts database on its own; one
    // that fails waits for the transfer screen.
    if (j.AtualizaContaseConsumo)
        TransfereAposCommit(x.transferir, j.AtualizaContaseConsumo);
    Conclui(x);
    return true;
}

} // namespace rq::retorno
