#pragma once
// The attachments tab of a request window ("Arquivos"): two lists (images,
// documents), a name and a path box and "Buscar"/"Adicionar"/remove buttons
// for each, and a preview. The connection window and the misc request
// window both run it; each gives its own controls, the folder it shows (the
// request's number text, or its staging folder), the number audited and its
// audit writer. The files themselves are consult/anexos.h's.

#include "consult/anexos.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace rq::consulta {

struct ControlesAnexos {
    QListWidget *List1_0 = nullptr, *List1_1 = nullptr;
    QLineEdit *TxtNomeImg = nullptr, *TxtNomeDoc = nullptr, *TxtCamImg = nullptr, *TxtCamDoc = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmd_add_0 = nullptr, *cmd_add_1 = nullptr, *CmdbuscarImg = nullptr, *CmdbuscarDoc = nullptr,
                *cmdAddRemoveIMG = nullptr, *cmdAddRemoveDOC = nullptr;
};

// Builds the tab's controls on `pagina`, each under its name.
ControlesAnexos MontaAbaAnexos(QWidget *pagina);

class AbaAnexos {
public:
    ControlesAnexos c;
    // The attachments root ("" when not configured), the folder shown under
    // it, and the request number the audit rows name ("": none written).
    std::function<QString()> raiz, chave, numero;
    // Writes one audit row: operation "508" or "509" and its text.
    std::function<void(const QString &operacao, const QString &texto)> audita;
    // The misc window previews only JPEG names and asks about "o documento";
    // the connection window previews whatever loads and names an image.
    bool previaSoJpg = false;
    bool perguntaDocumento = false;
    QString filtroArquivos = "Todos os arquivos (*.*)";

    // Wires the controls' clicks to the handlers below.
    void conecta(QObject *dono);
    // Tab opened: false (after its message) when no root is configured.
    bool Abre();
    void Lista_Imagens();
    void Lista_Documentos();
    void Busca_Arquivo(int vTipo);
    // 0 image, 1 document.
    void cmd_add_Click(int indice);
    // The link's uploads of solicitation `numeroLink` into the request's
    // folder, read from the link folder `pastaLink`.
    void AdicionaLink(const QString &pastaLink, qint32 numeroLink);
    void cmdAddRemove_Click(int indice);
    void List1_Click(int indice);
    void List1_DblClick(int indice);
};

} // namespace rq::consulta
