#pragma once
// The field-collector service manager: an outside program, named by the
// setting CONTROLE_OS 1, that carries work-order files to the field teams'
// collectors. The configured command is split once into its program and
// arguments; the letter of the request and its own arguments follow as
// separate arguments, so no shell ever reads a file name or a team code.
// The program leaves its end marker (NurvexFim.txt) beside itself.

#include <QString>
#include <QStringList>

namespace rq::coletor {

struct ComandoGerenciador {
    QString programa;
    QStringList argumentos;
    bool vazio() const { return programa.isEmpty(); }
};

// The configured command with a letter and that letter's arguments.
ComandoGerenciador MontaComandoGerenciador(const QString &comandoConfigurado, const QString &letra,
                                           const QStringList &argumentos);

// E: a batch sent by file ("L" by cable, else "O").
QStringList ArgumentosEnvioArquivo(const QString &nomeArquivo, const QString &equipe, bool cabo);
// A: one order sent on-line into the team's batch of month `dataProcArq`.
QStringList ArgumentosEnvioOnLine(const QString &nomeArquivo, const QString &equipe, const QString &dataProcArq,
                                  int numArq);
// C: an order sent on-line taken back (`os`: number, year and check digit).
QStringList ArgumentosCancelaOnLine(const QString &os, const QString &equipe, const QString &dataProcArq, int numArq);

// Starts the program and waits for it without limit while the windows keep
// working. False when it could not be started.
bool Executa_Gerenciador(const ComandoGerenciador &comando);

} // namespace rq::coletor
