/*
 * Maps a connection code and an image/document flag onto the shared attachment routines, so
 * listing, path building and adding all reach the same folder. Adding first resolves the target
 * path, then makes its folder, then hands the copy and the audit callback to the shared routine.
 * No state is kept here: each call works from its arguments and the disk.
 */
#include "requests/registration/anexos_ligacao.h"

#include "consult/anexos.h"

#include <QDir>
#include <QFileInfo>

namespace rq::anexolig {

namespace {

consulta::TipoAnexo tipoAnexoLig(bool imagem) { return imagem ? consulta::TipoAnexo::Imagem : consulta::TipoAnexo::Documento; }

// Trims before cutting, so " 123456" gives "12345" and not " 1234"; a shorter code is kept whole.
QString chaveLig(const QString &ligacao) { return ligacao.trimmed().left(5); }

} // namespace

QString pegatipo(const QString &caminho) { return consulta::pegatipo(caminho); }

bool NomeValido(const QString &nome) { return consulta::NomeAnexoValido(nome); }

QString PastaLigacao(const QString &raiz, const QString &ligacao) { return QDir(raiz).filePath(chaveLig(ligacao)); }

QStringList Lista(const QString &raiz, const QString &ligacao, bool imagem)
{
    return consulta::ListaAnexos(raiz, chaveLig(ligacao), tipoAnexoLig(imagem), consulta::kPrefixoLigacao);
}

QString Caminho(const QString &raiz, const QString &ligacao, bool imagem, const QString &mostrado)
{
    return consulta::CaminhoAnexo(raiz, chaveLig(ligacao), tipoAnexoLig(imagem), mostrado, consulta::kPrefixoLigacao);
}

Adicao Adiciona(const QString &raiz, const QString &ligacao, bool imagem, const QString &nome, const QString &origem,
                const std::function<bool()> &audita)
{
    const QString destino = Caminho(raiz, ligacao, imagem, nome + pegatipo(origem));
    // Both refusals come before mkpath, so a refused name creates no folder. The typed name is
    // checked without the extension added above.
    if (destino.isEmpty() || !NomeValido(nome))
        return Adicao::NomeRecusado;
    // A connection's folder may predate one of its kind folders.
    if (!QDir().mkpath(QFileInfo(destino).absolutePath()))
        return Adicao::Falhou;
    const auto r = consulta::AdicionaAnexo(raiz, chaveLig(ligacao), tipoAnexoLig(imagem), nome, origem,
                                           [] { return true; }, consulta::kPrefixoLigacao, audita);
    // Any result other than written or refused name is reported as Falhou.
    if (r != consulta::ResultadoAnexo::Gravado)
        return r == consulta::ResultadoAnexo::NomeRecusado ? Adicao::NomeRecusado : Adicao::Falhou;
    return Adicao::Gravado;
}

bool DeleteFile(const QString &caminho) { return consulta::DeleteFile(caminho); }

consulta::Apagamento Apaga(const QString &caminho, const std::function<bool()> &audita)
{
    return consulta::DeleteFileRegistrado(caminho, audita);
}

bool Executavel(const QString &caminho) { return consulta::AnexoExecutavel(caminho); }

QString TextoAuditoria(bool imagem, bool adicionado, const QString &nome, const QString &ligacao, qint32 numero,
                       const QString &referencia)
{
    // The endings agree with "Imagem" (feminine) or "Documento" (masculine) put in front below.
    const QString acao = imagem ? (adicionado ? " adicionada ao usuario " : " deletada do usuario ")
                                : (adicionado ? " adicionado ao usuario " : " deletado do usuario ");
    // Month and year swap places: request 12 of "202403" ends in "Requerimento: 12.032024".
    return (imagem ? "Imagem " : "Documento ") + nome + acao + ligacao + ", Requerimento: " + QString::number(numero) +
           "." + referencia.right(2) + referencia.left(4);
}

} // namespace rq::anexolig
