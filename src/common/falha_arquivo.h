#pragma once
// What a file that could not be opened, read or written tells the clerk:
// its name, its folder and what to check there; and what a web request
// that got no answer tells. The devices' own texts are English and name
// neither.

#include <QString>

class QFileDevice;
class QNetworkReply;

namespace rq {

enum class AcaoArquivo { Ler, Gravar };
// How the file is named: its name and folder, its name alone (a screen
// that shows file names only) or its whole path (one the clerk typed).
enum class NomeArquivo { EPasta, SoNome, Caminho };

// "Não foi possível ler o arquivo X na pasta Y: o arquivo não existe.
// Verifique o nome e a pasta." `oQue` names the kind of file ("o arquivo",
// "a imagem").
QString FalhaArquivo(const QFileDevice &f, AcaoArquivo acao, const QString &oQue = QString::fromUtf8("o arquivo"),
                     NomeArquivo nome = NomeArquivo::EPasta);

// An image that could not be read: missing or unreadable as any file, or
// read whole yet no image.
QString FalhaImagem(const QString &arquivo);

// Why a web request got no answer, naming the service ("o Autoatendimento",
// "a API de O.S"): "a API de O.S não pôde ser alcançada. Verifique a
// conexão de rede e o endereço configurado". `feminino` agrees the words
// with the service's name.
QString FalhaRede(const QNetworkReply &r, const QString &servico, bool feminino = false);

} // namespace rq
