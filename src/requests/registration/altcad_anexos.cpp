/*
 * Runs the attachments page from its controls: each handler reads boxes or lists in `c`, builds
 * the place from raiz() and chave(), leaves the file work to anexolig, then lists the folder again
 * so the screen follows the disk. Adding and deleting pass audita as a callback, so the file
 * operation itself decides when the audit row is written. The control pointers must be set before
 * conecta, which uses them at once, and raiz, ligacao and audita before a handler runs, since
 * calling an empty std::function throws.
 */
#include "requests/registration/altcad_anexos.h"

#include "common/caixa.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/anexos_ligacao.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace rq::altcad {

namespace {

const char *kTituloAnexos = "Controle de Dados";

} // namespace

void AbaAnexosLigacao::conecta(QObject *dono)
{
    // `dono` is the context object, so these connections end when it is destroyed. The lambdas
    // hold `this`, so the page object must live as long as they can fire.
    QObject::connect(c.cmd_add_0, &QPushButton::clicked, dono, [this] { cmd_add_Click(0); });
    QObject::connect(c.cmd_add_1, &QPushButton::clicked, dono, [this] { cmd_add_Click(1); });
    QObject::connect(c.cmdAddRemoveIMG, &QPushButton::clicked, dono, [this] { Apaga(true); });
    QObject::connect(c.cmdAddRemoveDOC, &QPushButton::clicked, dono, [this] { Apaga(false); });
    QObject::connect(c.CmdBuscarImg, &QPushButton::clicked, dono, [this] { Busca_Arquivo(1); });
    QObject::connect(c.CmdBuscarArq, &QPushButton::clicked, dono, [this] { Busca_Arquivo(2); });
    // Follows the current row, not the mouse, so arrow keys change the preview too. It can also
    // fire with no current item when the list is cleared.
    QObject::connect(c.ListImg_0, &QListWidget::currentRowChanged, dono, [this] { ListImg_Click(0); });
    QObject::connect(c.ListImg_0, &QListWidget::itemDoubleClicked, dono, [this] { ListImg_DblClick(0); });
    QObject::connect(c.ListImg_1, &QListWidget::itemDoubleClicked, dono, [this] { ListImg_DblClick(1); });
}

// Read afresh from the box on each call, so a handler works on the connection on screen at that
// moment.
QString AbaAnexosLigacao::chave() const
{
    return Somente_Numeros(ligacao().trimmed());
}

// Deletes at once, without question or audit row; Apaga is the path that has both.
void AbaAnexosLigacao::DeleteFile(const QString &caminho)
{
    if (!anexolig::DeleteFile(caminho))
        caixa::MsgBox(u("Não foi possível apagar o arquivo. Verifique se ele está em uso e tente novamente."),
                      caixa::Critico, kTituloAnexos);
}

void AbaAnexosLigacao::Lista_Imagens()
{
    // Cleared before the test, so a missing root or a connection without digits leaves an empty
    // list, not the previous connection's files.
    c.ListImg_0->clear();
    if (!raiz().isEmpty() && !chave().isEmpty())
        c.ListImg_0->addItems(anexolig::Lista(raiz(), chave(), true));
}

void AbaAnexosLigacao::Lista_Documentos()
{
    c.ListImg_1->clear();
    if (!raiz().isEmpty() && !chave().isEmpty())
        c.ListImg_1->addItems(anexolig::Lista(raiz(), chave(), false));
}

void AbaAnexosLigacao::Busca_Arquivo(int tipo)
{
    const QString caminho =
        caixa::ArquivoAbrir(u("Abrir"), u("Todos os arquivos (*.*)"), QDir::currentPath());
    // A cancelled dialog gives an empty path and leaves the box as it was.
    if (caminho.isEmpty())
        return;
    (tipo == 1 ? c.TxtCamImg : c.TxtCamDoc)->setText(caminho);
}

// A blank connection or path ends the call silently; only a blank name is told to the user.
// Nothing is touched on disk before all three are filled.
void AbaAnexosLigacao::cmd_add_Click(int indice)
{
    if (ligacao().trimmed().isEmpty())
        return;
    const bool imagem = indice == 0;
    QLineEdit *nome = imagem ? c.Txt_nomeImg : c.TxtNomeDoc;
    QLineEdit *origem = imagem ? c.TxtCamImg : c.TxtCamDoc;
    if (nome->text().trimmed().isEmpty()) {
        caixa::MsgBox(imagem ? u("Favor, preencha o nome da imagem") : u("Favor, preencha o nome do documento"),
                      caixa::Critico, kTituloAnexos);
        return;
    }
    if (origem->text().trimmed().isEmpty())
        return;
    // One untrimmed copy serves both the file and the audit row, so both get the same name.
    const QString nomeDigitado = nome->text();
    const anexolig::Adicao r = anexolig::Adiciona(raiz(), chave(), imagem, nomeDigitado,
                                                  origem->text().trimmed(),
                                                  [&] { return audita(imagem, true, nomeDigitado); });
    // Listed before the result is looked at, so a failed addition also shows what the folder
    // really holds.
    if (imagem)
        Lista_Imagens();
    else
        Lista_Documentos();
    // The boxes keep their text on failure, so the user can correct the name or try again without
    // typing everything anew.
    if (r != anexolig::Adicao::Gravado) {
        caixa::Beep();
        caixa::MsgBox(r == anexolig::Adicao::NomeRecusado
                          ? u("Nome de arquivo inválido: use um nome simples, sem barras nem \"..\".")
                          : u("Erro ao subir Arquivo. Tente novamente!"),
                      caixa::Critico, kTituloAnexos);
        return;
    }
    if (imagem)
        c.Image1->clear();
    origem->clear();
    nome->clear();
}

void AbaAnexosLigacao::Apaga(bool imagem)
{
    QListWidget *lista = imagem ? c.ListImg_0 : c.ListImg_1;
    // With no current item the entry is empty and the next test ends the call before any question.
    const QString entrada = lista->currentItem() ? lista->currentItem()->text() : QString();
    if (entrada.trimmed().isEmpty())
        return;
    caixa::Beep();
    const QString pergunta = imagem ? u("Deseja realmente apagar a Imagem '") : u("Deseja realmente apagar o documento '");
    if (caixa::MsgBox(u("Atenção!!!") + "\r" + pergunta + entrada + "'?", caixa::SimNao, kTituloAnexos) != caixa::Yes)
        return;
    const QString caminho = anexolig::Caminho(raiz(), chave(), imagem, entrada);
    // The audit row is written while the file waits aside: a refused row keeps it.
    const consulta::Apagamento r = anexolig::Apaga(caminho, [&] { return audita(imagem, false, entrada); });
    // Done whatever the result: a file that could not be deleted shows up in the list again, and
    // only then comes the box for Falhou.
    if (imagem) {
        Lista_Imagens();
        c.Image1->clear();
        c.Txt_nomeImg->clear();
        c.TxtCamImg->clear();
    } else {
        Lista_Documentos();
        c.TxtNomeDoc->clear();
        c.TxtCamDoc->clear();
    }
    if (r == consulta::Apagamento::Falhou)
        caixa::MsgBox(u("Não foi possível apagar o arquivo. Verifique se ele está em uso e tente novamente."),
                      caixa::Critico, kTituloAnexos);
}

void AbaAnexosLigacao::ListImg_Click(int indice)
{
    // Documents have no preview, and the null test covers the signal sent while Lista_Imagens
    // empties the list.
    if (indice != 0 || !c.ListImg_0->currentItem())
        return;
    const QString entrada = c.ListImg_0->currentItem()->text();
    if (entrada.trimmed().isEmpty())
        return;
    QPixmap figura;
    if (figura.load(anexolig::Caminho(raiz(), chave(), true, entrada)))
        c.Image1->setPixmap(figura);
}

void AbaAnexosLigacao::ListImg_DblClick(int indice)
{
    if (indice != 0 && indice != 1)
        return;
    QListWidget *lista = indice == 0 ? c.ListImg_0 : c.ListImg_1;
    const QString entrada = lista->currentItem() ? lista->currentItem()->text() : QString();
    if (entrada.trimmed().isEmpty())
        return;
    const QString caminho = anexolig::Caminho(raiz(), chave(), indice == 0, entrada);
    if (caminho.isEmpty())
        return;
    // Must come before openUrl, which hands the file to the system's associated program and would
    // run a script or executable.
    if (anexolig::Executavel(caminho)) {
        caixa::MsgBox(u("Este anexo é um programa ou script e não será aberto."), caixa::Exclamacao, kTituloAnexos);
        return;
    }
    // fromLocalFile builds a proper file URL, so characters such as "#" in a name stay part of the
    // path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

} // namespace rq::altcad
