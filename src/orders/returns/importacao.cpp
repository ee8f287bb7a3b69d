#include "orders/returns/importacao.h"

#include "common/caixa.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/returns/critica.h"
#include "orders/returns/importacao_passos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

namespace rq::retorno {

namespace {

using namespace imp;

const char *kTituloImportacao = "Controle de dados";

// The applied file goes to the service manager's interface folder.
void imCopiaInterface(const QString &caminho)
{
    const QString pasta = coletor::PastaInterfaceColetor(false);
    const QString destino = QDir(pasta).filePath(QFileInfo(caminho).fileName());
    // A file applied from the interface folder itself is already there.
    if (QFileInfo(destino).exists() && QFileInfo(destino).canonicalFilePath() == QFileInfo(caminho).canonicalFilePath())
        return;
    if (!QDir().mkpath(pasta) || (QFile::exists(destino) && !QFile::remove(destino)) ||
        !QFile::copy(caminho, destino))
        throw std::runtime_error(u("Não foi possível copiar o arquivo %1 para a pasta de interface %2. Verifique se "
                                   "a pasta pode ser gravada e se o arquivo não está aberto em outro programa.")
                                     .arg(QFileInfo(caminho).fileName(), QDir::toNativeSeparators(pasta))
                                     .toStdString());
}

// The batch after the last order, its orders held: their rows still open
// marked returned and every order out of it; then, its row held, the batch
// finalized (each order's unit added its counters).
void imFechaOrdens(Execucao &x)
{
    x.passo([&] {
        db::Connection &c = x.c;
        c.write("UPDATE " + TabelaRequerimento(c, "os_coletor_os") +
                    " SET situacao = 1 WHERE situacao = 0 AND numarq = ? AND dataprocarq = ?",
                {x.lote, x.mes});
        estados::soltaDoLoteSemContar(c, x.lote, x.mes);
    });
}

// False when the batch's row was not updated: the close is rolled back.
bool imFechaLote(Execucao &x)
{
    bool atualizou = false;
    x.passo([&] {
        atualizou = x.c.exec("UPDATE " + TabelaRequerimento(x.c, "os_coletor") +
                                 " SET dataretorno = ?, situacao = 1 WHERE numarq = ? AND dataprocarq = ?",
                             {QDateTime::currentDateTime(), x.lote, x.mes}) > 0;
    });
    return atualizou;
}

} // namespace

bool Importadados(EstadoBaixa &e, const QString &vArquivoRetorno, const QString &dataprocarq,
                  const JanelaImportacao &j)
{
    db::Connection &c = ConexaoRequerimento();
    Execucao x(e, c, j);
    FimExecucao fimExecucao{e};
    const QString caminho = vArquivoRetorno.trimmed();
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists()) {
        caixa::MsgBox(u("Arquivo não encontrado.Verifique!"), caixa::Critico, kTituloImportacao);
        return false;
    }
    if (!caminho.endsWith("SOS", Qt::CaseInsensitive) || !info.isFile()) {
        caixa::MsgBox(u("Extensão do arquivo de baixa de O.S deve ser (*.SOS), verifique!"), caixa::Critico,
                      kTituloImportacao);
        return false;
    }
    const QString nome = caminho.right(12);
    x.mes = dataprocarq.trimmed();
    x.origem = nome;
    ArquivoRetorno arquivo;
    x.fonte = FonteLinhas{&arquivo, 0, {}, {}};

    // Everything that can refuse the file is known before the batch is held.
    CargaD10 carga;
    ValidacaoRetorno validacao;
    LeituraRetorno leitura = LeituraDosParametros();
    leitura.progresso = [&](qint64 lidos, qint64 total) {
        if (j.status)
            j.status("... lendo arquivo de retorno " +
                     QLocale().toString(total > 0 ? lidos * 100.0 / total : 100.0, 'f', 2) + "%");
        if (j.progresso)
            j.progresso(int(lidos / 1024), int(qMax<qint64>(total / 1024, 1)));
    };
    try {
        x.passo([&] {
            arquivo.carrega(caminho, leitura);
            x.lote = qint32(CodigoDaLinha(nome.mid(4, 4)));
            QVector<LinhaLida> d10;
            for (const LinhaLida &l : arquivo.todas()) {
                if (!l.texto.startsWith("D10"))
                    break;
                d10 << l;
            }
            // A file without results would close the batch with nothing applied.
            if (d10.isEmpty())
                throw std::runtime_error(u("O arquivo não contém O.S retornadas (registro D10).").toStdString());
            for (const LinhaLida &l : d10)
                if (ServicoCorte(l.texto)) {
                    carga.ordemDeCorte = true;
                    return;
                }
            validacao = ValidaRetorno(c, d10, arquivo.todas().mid(d10.size()), PeriodoDoLote(c, x.lote, x.mes, false));
            arquivo.recusa(validacao.recusadas);
            QStringList validas;
            for (const LinhaLida &l : d10)
                if (!validacao.recusadas.contains(l.numero))
                    validas << l.texto;
            carga = CarregaD10(validas, nome);
        });
    } catch (const ArquivoRecusado &recusa) {
        LimpaJanela(x);
        caixa::MsgBox(recusa.mensagem, caixa::Critico, kTituloImportacao);
        return false;
    } catch (const Interrompido &) {
        AvisaInterrompido(x);
        return false;
    }
    if (carga.ordemDeCorte) {
        LimpaJanela(x);
        caixa::MsgBox("Este arquivo se refere a baixa de Ordem de Corte. Verifique!", caixa::Critico,
                      kTituloImportacao);
        return false;
    }
    if (!Comeca(x, false, nome))
        return false;
    PartesLote partes;
    partes.prepara = [&] {
        RegistraRecusas(x, validacao);
        return carga.linhas;
    };
    // A batch is closed only by a file that applied every line it carried:
    // with lines left, it stays open (its orders in it) for the corrected file.
    const bool fechaLote = validacao.recusas.isEmpty();
    if (fechaLote)
        partes.fechaOrdens = [&] { imFechaOrdens(x); };
    partes.fecha = [&] { return !fechaLote || imFechaLote(x); };
    const Resultado r = ExecutaNoLote(x, partes);
    if (r != Resultado::Gravado)
        return false;

    // Committed: what follows no longer undoes the return.
    Protecao p;
    p([&] { imCopiaInterface(caminho); });
    Conclui(x);
    if (!validacao.recusas.isEmpty())
        caixa::MsgBox(u("Linhas do arquivo não aplicadas: ") + LinhasRecusadas(validacao) +
                          u(".\nO lote continua aberto: importe o arquivo corrigido."),
                      caixa::Informacao, kTituloImportacao);
    return true;
}

} // namespace rq::retorno
