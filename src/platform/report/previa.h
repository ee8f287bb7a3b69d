#pragma once
// The preview window of a rendered report: pages, zoom, printing and saving
// as PDF. It lives on its own and deletes itself when closed.

#include "platform/report/documento.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;

namespace rpt {

class Previa : public QWidget {
    Q_OBJECT
public:
    // `impressora`: the printer its print dialog starts on.
    explicit Previa(const Documento &doc, QWidget *pai = nullptr, const Impressora &impressora = {});
    int paginaAtual() const { return pagina_; }
    int zoom() const { return zoom_; }
    const Documento &documento() const { return doc_; }

public slots:
    void mostraPagina(int pagina);
    void defineZoom(int porcento);
    void imprime();
    void gravaPdf();

private:
    Documento doc_;
    Impressora impressora_;
    int pagina_ = 0;
    int zoom_ = 100;
    QLabel *imagem_;
    QLabel *rotulo_;
    QScrollArea *rolagem_;
};

} // namespace rpt
