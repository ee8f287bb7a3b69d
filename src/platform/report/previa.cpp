/*
 * Shows a finished report in its own window, one page image at a time, and sends it to a printer
 * or a PDF file. The navigation buttons and the zoom box all end in mostraPagina, which redraws
 * from the document using the current page and zoom. Printing and PDF export work from the
 * document itself, not from the image on screen, so zoom doesn't affect them.
 */
#include "platform/report/previa.h"
#include "platform/report/erro.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rpt {

Previa::Previa(const Documento &doc, QWidget *pai, const Impressora &impressora)
    : QWidget(pai, Qt::Window), doc_(doc), impressora_(impressora)
{
    setObjectName("PreviaRelatorio");
    // Closing the window deletes it, so it must be created with new and callers must not keep
    // using the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(doc_.titulo.isEmpty() ? QString::fromUtf8("Relatório") : doc_.titulo);
    auto *barra = new QHBoxLayout;
    auto botao = [&](const QString &nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        barra->addWidget(b);
        return b;
    };
    connect(botao("cmdPrimeira", "|<"), &QPushButton::clicked, this, [this] { mostraPagina(0); });
    // No bounds check is needed here: on the first page this asks for -1, which mostraPagina
    // clamps to 0.
    connect(botao("cmdAnterior", "<"), &QPushButton::clicked, this, [this] { mostraPagina(pagina_ - 1); });
    rotulo_ = new QLabel(this);
    rotulo_->setObjectName("lblPagina");
    barra->addWidget(rotulo_);
    connect(botao("cmdProxima", ">"), &QPushButton::clicked, this, [this] { mostraPagina(pagina_ + 1); });
    connect(botao("cmdUltima", ">|"), &QPushButton::clicked, this, [this] { mostraPagina(int(doc_.paginas.size()) - 1); });
    auto *zoom = new QComboBox(this);
    zoom->setObjectName("cmbZoom");
    for (int z : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QString("%1%").arg(z), z);
    zoom->setCurrentIndex(2);
    // Connected only after the list is filled and 100% is selected; earlier, those index changes
    // would reach mostraPagina before imagem_ exists.
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom](int i) { defineZoom(zoom->itemData(i).toInt()); });
    barra->addWidget(zoom);
    barra->addStretch();
    connect(botao("cmdImprimir", "Imprimir..."), &QPushButton::clicked, this, &Previa::imprime);
    connect(botao("cmdPdf", "Salvar PDF..."), &QPushButton::clicked, this, &Previa::gravaPdf);

    // Created without a parent because setWidget hands ownership to the scroll area.
    imagem_ = new QLabel;
    imagem_->setObjectName("imgPagina");
    rolagem_ = new QScrollArea(this);
    rolagem_->setWidget(imagem_);
    rolagem_->setAlignment(Qt::AlignHCenter);
    rolagem_->setBackgroundRole(QPalette::Dark);
    auto *v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(rolagem_);
    resize(900, 1000);
    mostraPagina(0);
}

void Previa::mostraPagina(int pagina)
{
    const int n = int(doc_.paginas.size());
    // pagina_ is zero-based while the label counts from 1; an empty document keeps index 0 and
    // shows 0 of 0.
    pagina_ = qBound(0, pagina, qMax(0, n - 1));
    rotulo_->setText(QString::fromUtf8("Página %1 de %2").arg(n ? pagina_ + 1 : 0).arg(n));
    // 100% means 96 dpi, so a zoom of 150 renders at 144 dpi.
    const QImage img = doc_.imagem(pagina_, 96.0 * zoom_ / 100.0);
    imagem_->setPixmap(QPixmap::fromImage(img));
    // The scroll area doesn't resize its widget, so the label must take the image's size for the
    // scroll bars to follow.
    imagem_->resize(img.size());
}

void Previa::defineZoom(int porcento)
{
    zoom_ = qBound(25, porcento, 400);
    mostraPagina(pagina_);
}

void Previa::imprime()
{
    QPrinter impressora(QPrinter::HighResolution);
    // Done before the dialog opens, so that the user's choices there have the last word.
    preparaImpressora(impressora, impressora_, false);
    QPrintDialog d(&impressora, this);
    d.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                 QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize);
    d.setMinMax(1, qMax(1, int(doc_.paginas.size())));
    if (d.exec() != QDialog::Accepted)
        return;
    try {
        // The printer records only that the current page was chosen, not which one, so the index
        // goes along.
        doc_.imprime(impressora, pagina_);
    } catch (const Erro &e) {
        QMessageBox::critical(this, QString::fromUtf8("Controle de Impressão"), e.texto());
    }
}

void Previa::gravaPdf()
{
    const QString arquivo = QFileDialog::getSaveFileName(this, QString::fromUtf8("Salvar relatório"), doc_.titulo + ".pdf",
                                                         "PDF (*.pdf)");
    // An empty name means the user cancelled.
    if (arquivo.isEmpty())
        return;
    try {
        doc_.gravaPdf(arquivo);
    } catch (const Erro &e) {
        QMessageBox::critical(this, QString::fromUtf8("Controle de Impressão"), e.texto());
    }
}

} // namespace rpt
