#pragma once
// The attachments page of the integrated registration change: the images
// and documents of the connection on screen (requests/registration/
// anexos_ligacao.h keeps the files), a name and a path box for each kind,
// and a preview of the image picked. The window gives its controls, the
// attachments root, the connection box's text and its audit writer.

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QPushButton;

namespace rq::altcad {

struct ControlesAnexos {
    QListWidget *ListImg_0 = nullptr, *ListImg_1 = nullptr;
    QLineEdit *TxtCamImg = nullptr, *TxtCamDoc = nullptr, *Txt_nomeImg = nullptr, *TxtNomeDoc = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmd_add_0 = nullptr, *cmd_add_1 = nullptr, *cmdAddRemoveIMG = nullptr, *cmdAddRemoveDOC = nullptr,
                *CmdBuscarImg = nullptr, *CmdBuscarArq = nullptr;
};

class AbaAnexosLigacao {
public:
    ControlesAnexos c;
    // The attachments root ("": none) and the connection box's text.
    std::function<QString()> raiz, ligacao;
    // Writes the audit row of a file added or deleted; false keeps the
    // file as it was.
    std::function<bool(bool imagem, bool adicionado, const QString &nome)> audita;

    // Wires the controls' clicks to the handlers below.
    void conecta(QObject *dono);
    // Only the connection's digits name its folder.
    QString chave() const;
    void DeleteFile(const QString &caminho);
    void Lista_Imagens();
    void Lista_Documentos();
    // 1 image, 2 document: the path box filled from the file dialog.
    void Busca_Arquivo(int tipo);
    // 0 image, 1 document.
    void cmd_add_Click(int indice);
    void Apaga(bool imagem);
    void ListImg_Click(int indice);
    void ListImg_DblClick(int indice);
};

} // namespace rq::altcad
