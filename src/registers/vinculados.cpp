/*
 * Finds the active connections tied to a district or a street and writes them to a text file. One
 * of the two queries supplies the rows, and gravaVinculados checks the folder, builds the file
 * name, encodes the lines in memory and saves them in one go. Failures are reported as
 * std::runtime_error with a message meant for the user.
 */
#include "registers/vinculados.h"
#include "common/falha_arquivo.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <stdexcept>

namespace rq::registers {

db::Rows ligacoesAtivasBairro(db::Connection &c, qint64 codBairro)
{
    return c.query("SELECT u.Cod_ligacao, u.Nome FROM USUARIO u "
                   "INNER JOIN LOGRADOURO l ON l.cod_logradouro = u.end_imo "
                   "WHERE l.cod_bairro = ? AND u.situacao <> 'C' ORDER BY u.Cod_ligacao",
                   {codBairro});
}

// The join with BAIRRO adds no column but does filter: a street whose district isn't registered
// yields no rows.
db::Rows ligacoesAtivasLogradouro(db::Connection &c, qint64 codLogradouro)
{
    return c.query("SELECT u.Cod_ligacao, u.Nome FROM USUARIO u "
                   "INNER JOIN LOGRADOURO l ON l.cod_logradouro = u.end_imo "
                   "INNER JOIN BAIRRO b ON b.cod_bairro = l.cod_bairro "
                   "WHERE l.cod_logradouro = ? AND u.situacao <> 'C' ORDER BY u.Cod_ligacao",
                   {codLogradouro});
}

QString nomeArquivoVinculados(const QString &prefixo, const QString &nome)
{
    QString n = nome;
    // Done before the character loop, which leaves dots alone. "A/B..C:D" becomes "A_B_C_D". The
    // prefix is joined afterwards, unchanged, so the caller must pass one that suits a file name.
    n.replace("..", "_");
    for (QChar &ch : n)
        if (ch.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = '_';
    return prefixo + n + ".txt";
}

QString gravaVinculados(const QString &pasta, const QString &prefixo, const QString &nome, const db::Rows &ligacoes)
{
    if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isDir())
        throw std::runtime_error(QString::fromUtf8("A pasta %1 não existe. Verifique o caminho informado.")
                                     .arg(QDir::toNativeSeparators(pasta.trimmed()))
                                     .toStdString());
    const QString caminho = QDir(pasta).filePath(nomeArquivoVinculados(prefixo, nome));
    QStringEncoder cp1252("windows-1252");
    QByteArray dados;
    for (const db::Row &r : ligacoes)
        dados += cp1252.encode(QString::number(r.integer("Cod_ligacao")) + " | " + r.text("Nome") + "\r\n");
    QSaveFile f(caminho);
    // The conditions run in order and stop at the first failure. QSaveFile writes to a temporary
    // file and puts it in place on commit, so a failed save leaves an earlier file of that name as
    // it was. With no rows, an empty file is still written.
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Gravar).toStdString());
    return caminho;
}

} // namespace rq::registers
