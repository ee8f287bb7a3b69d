/*
 * Writes text files and copies files through QSaveFile, so the destination changes only once
 * everything has been written, and also resolves paths and names the running system.
 * Grava_ArquivoTexto looks for an existing file, encodes the text and checks that nothing was
 * lost, and only then passes those same bytes to gravaInteiro. Failures to write or copy are told
 * in a box and answered with false.
 */
#include "suite/texto/arquivos.h"
#include "common/falha_arquivo.h"

#include "common/caixa.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

namespace suite {

namespace {

bool gravaInteiro(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile f(caminho);
    // The order matters: a failed open or a short write stops before commit, and an uncommitted
    // QSaveFile drops its temporary file, leaving an earlier file at that path as it was.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    // The path is the one the clerk gave.
    caixa::MsgBox(
        rq::FalhaArquivo(f, rq::AcaoArquivo::Gravar, QString::fromUtf8("o arquivo"), rq::NomeArquivo::Caminho), 16);
    return false;
}

// Whether Windows-1252 holds the text as it is: the encoder puts a
// substitute in place of a character it lacks.
bool cabeNaPagina(const QString &texto, QByteArray *bytes = nullptr)
{
    // Encoding and decoding back must give the same text; a substituted character comes back
    // different and shows the loss. The bytes are handed out even when the answer is false, so the
    // caller must test it first.
    QByteArray b = QStringEncoder("windows-1252").encode(texto);
    const bool cabe = QStringDecoder("windows-1252").decode(b) == texto;
    if (bytes)
        *bytes = std::move(b);
    return cabe;
}

// The first line (from 1) holding a character Windows-1252 lacks.
int linhaSemPagina(const QString &texto)
{
    // Each line is tried alone: in "abc\nł" the first passes and the second fails, giving 2.
    const QStringList linhas = texto.split('\n');
    for (int i = 0; i < linhas.size(); ++i)
        if (!cabeNaPagina(linhas.at(i)))
            return i + 1;
    return int(linhas.size());
}

} // namespace

bool Grava_ArquivoTexto(const QString &caminho, const QString &texto, bool sobrescrever)
{
    if (!sobrescrever && QFileInfo::exists(caminho)) {
        caixa::MsgBox(QString::fromUtf8("O arquivo %1 já existe.").arg(caminho), 16);
        return false;
    }
    QByteArray bytes;
    if (!cabeNaPagina(texto, &bytes)) {
        // The code page would turn the character into a substitute: the
        // file would not hold what was asked, so none is written.
        const int linha = linhaSemPagina(texto);
        caixa::MsgBox(QString::fromUtf8("O arquivo %1 não foi gravado: a linha %2 tem caracteres que o arquivo "
                                        "(Windows-1252) não comporta.")
                          .arg(caminho)
                          .arg(linha),
                      16);
        return false;
    }
    return gravaInteiro(caminho, bytes);
}

QString Busca_CaminhoCurto(const QString &caminho)
{
    const QFileInfo fi(caminho);
    return !caminho.isEmpty() && fi.exists() ? fi.absoluteFilePath() : QString();
}

bool Copia_Arquivo(const QString &origem, const QString &destino)
{
    // Any answer but Yes ends here without a further box, before either file is opened.
    if (QFileInfo::exists(destino) &&
        caixa::MsgBox(QString::fromUtf8("O arquivo %1 já existe. Deseja substituí-lo?").arg(destino), 36) != caixa::Yes)
        return false;
    QFile f(origem);
    if (!f.open(QIODevice::ReadOnly)) {
        caixa::MsgBox(QString::fromUtf8("Falha na cópia!!!"), 16);
        return false;
    }
    QSaveFile d(destino);
    // readAll has no failure result of its own, so the source's error is looked at after the read
    // and before commit; a source that broke off halfway must not replace the destination.
    if (!d.open(QIODevice::WriteOnly) || d.write(f.readAll()) < 0 || f.error() != QFile::NoError || !d.commit()) {
        caixa::MsgBox(QString::fromUtf8("Falha na cópia!!!"), 16);
        return false;
    }
    return true;
}

QString VersaoWindows(int plataforma, int maior, int menor)
{
    switch (plataforma) {
    case 0:
        return "Win32s on Windows 3.1";
    case 1:
        // Here only the minor version decides: 0, 90, and anything else as Windows 98.
        return menor == 0 ? "Windows 95" : menor == 90 ? "Windows Me" : "Windows 98";
    case 2:
        if (maior == 3)
            return "Windows NT 3.5";
        if (maior == 4)
            return "Windows NT 4.0";
        if (maior == 5 && menor == 0)
            return "Windows 2000";
        if (maior == 5 && menor == 1)
            return "Windows XP";
        if (maior == 5 && menor == 2)
            return "Windows Server 2003";
        if (maior == 6 && menor == 0)
            return "Windows Vista/Server 2008";
        if (maior == 6 && menor == 1)
            return "Windows 7/Server 2008 R2";
        // Pairs not listed above end here, such as 6 and 2.
        return "Windows NT";
    default:
        return QString::fromUtf8("Versão maior que Windows XP");
    }
}

QString Busca_VersaoWindows()
{
    if (QSysInfo::productType() == "windows") {
        // A kernel version "6.1.7601" gives 6 and 1, hence "Windows 7/Server 2008 R2". With fewer
        // than two parts, Qt's own product name is used instead.
        const QStringList v = QSysInfo::kernelVersion().split('.');
        if (v.size() >= 2)
            return VersaoWindows(2, v.at(0).toInt(), v.at(1).toInt());
    }
    const QString nome = QSysInfo::prettyProductName();
    return nome.isEmpty() ? QString::fromUtf8("Não foi possível identificar a versão do Windows.") : nome;
}

} // namespace suite
