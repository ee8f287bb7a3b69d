/*
 * Runs the two attachment lists of a request window, images and documents, over the file functions
 * of consult/anexos.h. MontaAbaAnexos makes the controls, the window puts them in c and sets the
 * callbacks, and conecta then ties the clicks to the handlers. The folder and key are asked of
 * raiz and chave at each action, so the tab follows the request shown at that moment. Adding and
 * removing both end by reading the lists again from disk, and audit rows go out through audita.
 */
#include "consult/aba_anexos.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/limites.h"
#include "common/utf8.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace rq::consulta {

namespace {

const char *kTituloAba = "Controle de Dados";

// Index 0 is the image side and any other value the document side, the same split the handlers
// make when they pick their controls.
TipoAnexo tipoDaAba(int indice) { return indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento; }

} // namespace

// The widgets are children of p, which deletes them; the returned struct holds plain pointers that
// are good only while p lives.
ControlesAnexos MontaAbaAnexos(QWidget *p)
{
    ControlesAnexos c;
    auto *g = new QGridLayout(p);
    // These three helpers store the new widget in the struct field passed by reference and return
    // it too, so one line can both create and place it.
    auto caixaTexto = [p](QLineEdit *&e, const char *nome, int largura) {
        e = new QLineEdit(p);
        e->setObjectName(nome);
        limitaTextoLivre(e, largura);
        return e;
    };
    auto botao = [p](QPushButton *&b, const char *nome, const QString &texto) {
        b = new QPushButton(texto, p);
        b->setObjectName(nome);
        return b;
    };
    auto lista = [p](QListWidget *&l, const char *nome, const char *dica) {
        l = new QListWidget(p);
        l->setObjectName(nome);
        l->setToolTip(dica);
        return l;
    };
    g->addWidget(new QLabel("Imagens:", p), 0, 0);
    g->addWidget(lista(c.List1_0, "List1_0", "Clique duas vezes para abrir a imagem"), 1, 0, 1, 3);
    g->addWidget(new QLabel("Arquivo:", p), 2, 0);
    g->addWidget(caixaTexto(c.TxtCamImg, "TxtCamImg", kLarguraCaminhoAnexo), 2, 1);
    g->addWidget(botao(c.CmdbuscarImg, "CmdbuscarImg", "Buscar"), 2, 2);
    g->addWidget(new QLabel("Nome:", p), 3, 0);
    g->addWidget(caixaTexto(c.TxtNomeImg, "TxtNomeImg", kLarguraNomeAnexo), 3, 1);
    g->addWidget(botao(c.cmd_add_0, "cmd_add_0", "Adicionar"), 3, 2);
    g->addWidget(botao(c.cmdAddRemoveIMG, "cmdAddRemoveIMG", "Remover"), 4, 2);
    g->addWidget(new QLabel("Documentos:", p), 5, 0);
    g->addWidget(lista(c.List1_1, "List1_1", "Clique duas vezes para abrir o documento"), 6, 0, 1, 3);
    g->addWidget(new QLabel("Arquivo:", p), 7, 0);
    g->addWidget(caixaTexto(c.TxtCamDoc, "TxtCamDoc", kLarguraCaminhoAnexo), 7, 1);
    g->addWidget(botao(c.CmdbuscarDoc, "CmdbuscarDoc", "Buscar"), 7, 2);
    g->addWidget(new QLabel("Nome:", p), 8, 0);
    g->addWidget(caixaTexto(c.TxtNomeDoc, "TxtNomeDoc", kLarguraNomeAnexo), 8, 1);
    g->addWidget(botao(c.cmd_add_1, "cmd_add_1", "Adicionar"), 8, 2);
    g->addWidget(botao(c.cmdAddRemoveDOC, "cmdAddRemoveDOC", "Remover"), 9, 2);
    c.Image1 = new QLabel(p);
    c.Image1->setObjectName("Image1");
    c.Image1->setMinimumSize(240, 180);
    // The picture is stretched to the label's size, so its proportions are not kept.
    c.Image1->setScaledContents(true);
    // Column 3, rows 0 to 9: the preview stands beside both groups of controls.
    g->addWidget(c.Image1, 0, 3, 10, 1);
    return c;
}

// The controls in c must be set before this runs. The lambdas hold this while dono only bounds the
// connections' life, so this object must stay in place for as long as dono can receive clicks. A
// second call would connect each click twice.
void AbaAnexos::conecta(QObject *dono)
{
    QObject::connect(c.cmd_add_0, &QPushButton::clicked, dono, [this] { cmd_add_Click(0); });
    QObject::connect(c.cmd_add_1, &QPushButton::clicked, dono, [this] { cmd_add_Click(1); });
    // Busca_Arquivo counts its kinds from 1 (1 image, 2 document), unlike the 0 and 1 the other
    // handlers take.
    QObject::connect(c.CmdbuscarImg, &QPushButton::clicked, dono, [this] { Busca_Arquivo(1); });
    QObject::connect(c.CmdbuscarDoc, &QPushButton::clicked, dono, [this] { Busca_Arquivo(2); });
    QObject::connect(c.cmdAddRemoveIMG, &QPushButton::clicked, dono, [this] { cmdAddRemove_Click(0); });
    QObject::connect(c.cmdAddRemoveDOC, &QPushButton::clicked, dono, [this] { cmdAddRemove_Click(1); });
    // A single click is wired for images alone, since documents have no preview.
    QObject::connect(c.List1_0, &QListWidget::itemClicked, dono, [this] { List1_Click(0); });
    QObject::connect(c.List1_0, &QListWidget::itemDoubleClicked, dono, [this] { List1_DblClick(0); });
    QObject::connect(c.List1_1, &QListWidget::itemDoubleClicked, dono, [this] { List1_DblClick(1); });
}

bool AbaAnexos::Abre()
{
    if (raiz().trimmed().isEmpty()) {
        caixa::MsgBox(u("Pasta para salvar Arquivos não esta configurada. Verifique...!"), caixa::Informacao,
                      kTituloAba);
        return false;
    }
    // Whatever the previous request left in the lists, the preview and the path boxes goes before
    // the new folder is read.
    c.Image1->clear();
    c.List1_0->clear();
    c.List1_1->clear();
    c.TxtCamImg->clear();
    c.TxtCamDoc->clear();
    Lista_Imagens();
    Lista_Documentos();
    return true;
}

void AbaAnexos::Lista_Imagens()
{
    c.List1_0->clear();
    c.List1_0->addItems(ListaAnexos(raiz(), chave(), TipoAnexo::Imagem));
}

void AbaAnexos::Lista_Documentos()
{
    c.List1_1->clear();
    c.List1_1->addItems(ListaAnexos(raiz(), chave(), TipoAnexo::Documento));
}

void AbaAnexos::Busca_Arquivo(int vTipo)
{
    // The facade reports a failing dialog once and hands back nothing.
    const QString caminho = caixa::ArquivoAbrir(QString(), filtroArquivos);
    // A cancelled dialog also lands here and leaves the path chosen earlier in its box.
    if (caminho.isEmpty())
        return;
    (vTipo == 1 ? c.TxtCamImg : c.TxtCamDoc)->setText(caminho);
}

// Leaves early on each result but Gravado, with the name and path still in their boxes, so the
// clerk can correct them and press the button again.
void AbaAnexos::cmd_add_Click(int indice)
{
    const TipoAnexo tipo = tipoDaAba(indice);
    QLineEdit *nome = indice == 0 ? c.TxtNomeImg : c.TxtNomeDoc;
    QLineEdit *caminho = indice == 0 ? c.TxtCamImg : c.TxtCamDoc;
    const QString dado = nome->text().trimmed();
    // The question is a callback because only AdicionaAnexo knows the final file name, extension
    // included; it is asked only when that file already exists.
    const auto r = AdicionaAnexo(raiz(), chave(), tipo, dado, caminho->text(), [] {
        return caixa::MsgBox(u("Já existe um arquivo com este nome. Deseja substituí-lo?"), caixa::SimNao,
                             kTituloAba) == caixa::Yes;
    });
    switch (r) {
    case ResultadoAnexo::SemNome:
        caixa::MsgBox(indice == 0 ? "Favor, preencha o nome da imagem" : "Favor, preencha o nome do documento",
                      caixa::Critico, kTituloAba);
        return;
    // No source path, or a "no" to replacing the file, ends without a message.
    case ResultadoAnexo::SemOrigem:
    case ResultadoAnexo::Mantido:
        return;
    case ResultadoAnexo::NomeRecusado:
        caixa::MsgBox(u("Nome de arquivo inválido: não use barras, \"..\" nem os caracteres \\ / : * ? \" < > |."),
                      caixa::Critico, kTituloAba);
        return;
    case ResultadoAnexo::Falhou:
        caixa::Beep();
        caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloAba);
        return;
    case ResultadoAnexo::Gravado:
        break;
    }
    // Refilling the list drops its selection, so the preview is emptied with it.
    if (indice == 0) {
        Lista_Imagens();
        c.Image1->clear();
    } else {
        Lista_Documentos();
    }
    nome->clear();
    caminho->clear();
    // A request without a number yet gets its file but no audit row. The row names dado, the typed
    // name without the extension.
    const QString n = numero().trimmed();
    if (!n.isEmpty() && audita)
        audita("508", TextoAuditoriaAnexo(n, tipo, true, dado));
}

void AbaAnexos::AdicionaLink(const QString &pastaLink, qint32 numeroLink)
{
    if (pastaLink.trimmed().isEmpty()) {
        caixa::MsgBox(u("Não foi possível gravar os arquivos anexos.\nNenhuma pasta configurada. Verifique!"),
                      caixa::Informacao, kTituloAba);
        return;
    }
    const QString n = numero().trimmed();
    // audita is called once for each file moved, as it moves, so files that went before a failure
    // already have their rows when the error message appears.
    const bool ok = MoveAnexosLink(raiz(), chave(), pastaLink.trimmed(), numeroLink, [&](const QString &arquivo) {
        if (audita)
            audita("508", TextoAuditoriaAnexo(n, TipoAnexo::Documento, true, arquivo));
    });
    if (!ok) {
        caixa::Beep();
        caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloAba);
    }
}

void AbaAnexos::cmdAddRemove_Click(int indice)
{
    QListWidget *lista = indice == 0 ? c.List1_0 : c.List1_1;
    const QListWidgetItem *item = lista->currentItem();
    // A list can keep a current item that is no longer selected; without the second test a
    // deletion could start on a row that is not highlighted.
    if (!item || !item->isSelected())
        return;
    // A copy of the text is needed: refilling the list below destroys the item, and the name is
    // still used for the final message.
    const QString nome = item->text();
    caixa::Beep();
    const QString pergunta = indice == 1 && perguntaDocumento ? "Deseja realmente apagar o documento '"
                                                              : "Deseja realmente apagar a Imagem '";
    if (caixa::MsgBox(u("Atenção!!!\r") + pergunta + nome + "'?", caixa::SimNao, kTituloAba) != caixa::Yes)
        return;
    const QString n = numero().trimmed();
    // Audited while the file waits aside: only this clerk's own deletion
    // is recorded, never one made elsewhere meanwhile nor a failed one.
    const Apagamento r = ApagaAnexoRegistrado(raiz(), chave(), tipoDaAba(indice), nome, [&] {
        // True with nothing written lets the deletion go ahead when there is no number to audit or
        // no writer.
        if (n.isEmpty() || !audita)
            return true;
        Protecao p;
        // The result of p decides the file's fate: false makes DeleteFileRegistrado put it back
        // under its own name.
        return p([&] { audita("509", TextoAuditoriaAnexo(n, tipoDaAba(indice), false, nome)); });
    });
    // Done whatever the result was, so a file already deleted at another workstation also leaves
    // this list.
    if (indice == 0) {
        Lista_Imagens();
        c.Image1->clear();
        c.TxtNomeImg->clear();
        c.TxtCamImg->clear();
    } else {
        Lista_Documentos();
        c.TxtNomeDoc->clear();
        c.TxtCamDoc->clear();
    }
    // An empty text means no message here, which is the case for a deletion done and for a refused
    // audit row.
    if (const QString aviso = TextoApagamento(r, tipoDaAba(indice), nome); !aviso.isEmpty())
        caixa::MsgBox(aviso, r == Apagamento::Falhou ? caixa::Critico : caixa::Exclamacao, kTituloAba);
}

void AbaAnexos::List1_Click(int indice)
{
    // Any index but 0 gives no item and ends the handler on the next line.
    const QListWidgetItem *item = indice == 0 ? c.List1_0->currentItem() : nullptr;
    // With previaSoJpg the name's last three letters decide, in either case: "foto.jpg" goes on,
    // "foto.png" returns and leaves the preview as it was.
    if (!item || (previaSoJpg && !item->text().toUpper().endsWith("JPG")))
        return;
    const QString arquivo = CaminhoAnexo(raiz(), chave(), TipoAnexo::Imagem, item->text());
    // A file that is no picture leaves the preview empty.
    QPixmap imagem;
    // An empty path means the name or key was refused; it is tested first so that load runs only
    // on a path inside the request's folder.
    if (!arquivo.isEmpty() && imagem.load(arquivo))
        c.Image1->setPixmap(imagem);
    else
        c.Image1->clear();
}

void AbaAnexos::List1_DblClick(int indice)
{
    const QListWidgetItem *item = (indice == 0 ? c.List1_0 : c.List1_1)->currentItem();
    if (!item)
        return;
    // The path is built from the key and the shown name at the time of the click; nothing here has
    // checked yet that the file still exists.
    const QString arquivo = CaminhoAnexo(raiz(), chave(), tipoDaAba(indice), item->text().trimmed());
    if (arquivo.isEmpty())
        return;
    // A shared folder may hold anything: only documents are handed to the desktop.
    if (AnexoExecutavel(arquivo)) {
        caixa::MsgBox(u("Este arquivo é um programa e não será aberto."), caixa::Critico, kTituloAba);
        return;
    }
    // AbreAnexo repeats the program test but refuses silently, which is why the message is given
    // above. Its result is not used, so a file that has vanished simply does not open.
    AbreAnexo(arquivo);
}

} // namespace rq::consulta
