/*
 * Builds the collector manager's command lines and runs them. The caller picks the list for a
 * letter, MontaComandoGerenciador puts it after the configured command, and Executa_Gerenciador
 * waits for the program to end.
 */
#include "orders/collector/gerenciador_coletor.h"
#include "common/externos.h"

#include <QProcess>

namespace rq::coletor {

ComandoGerenciador MontaComandoGerenciador(const QString &comandoConfigurado, const QString &letra,
                                           const QStringList &argumentos)
{
    // Double quotes keep a program path with blanks in one piece; a blank setting gives an empty
    // command, which Executa_Gerenciador refuses.
    QStringList partes = QProcess::splitCommand(comandoConfigurado.trimmed());
    if (partes.isEmpty())
        return {};
    ComandoGerenciador c;
    c.programa = partes.takeFirst();
    c.argumentos = partes;
    c.argumentos << letra << argumentos;
    return c;
}

QStringList ArgumentosEnvioArquivo(const QString &nomeArquivo, const QString &equipe, bool cabo)
{
    return {nomeArquivo, equipe.trimmed(), cabo ? "L" : "O"};
}

QStringList ArgumentosEnvioOnLine(const QString &nomeArquivo, const QString &equipe, const QString &dataProcArq,
                                  int numArq)
{
    // "202403" is passed as "03" and then "2024".
    return {nomeArquivo, equipe.trimmed(), dataProcArq.mid(4, 2), dataProcArq.left(4), QString::number(numArq)};
}

QStringList ArgumentosCancelaOnLine(const QString &os, const QString &equipe, const QString &dataProcArq, int numArq)
{
    return {os, equipe.trimmed(), dataProcArq.mid(4, 2), dataProcArq.left(4), QString::number(numArq)};
}

bool Executa_Gerenciador(const ComandoGerenciador &comando)
{
    if (comando.vazio())
        return false;
    bool terminou = false;
    // A result of 0 still counts as started when `terminou` was set.
    return Executa_Aguarda(comando.programa, comando.argumentos, -1, &terminou) != 0 || terminou;
}

} // namespace rq::coletor
