#pragma once
// The two support menu windows ("Rotinas de suporte" and its technical
// launcher): option buttons without text, each with a label panel that
// carries the caption, and a confirm button that opens the first chosen
// option's window through the window registry (the tools live in other
// areas or come later) and then closes the menu.

#include <QLabel>
#include <QVector>
#include <QWidget>
#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace rq::suporte {

// A caption panel; a click on it selects its option when it has one.
class PainelOpcao : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicado();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class MenuSuporte : public QWidget {
    Q_OBJECT
public:
    struct Opcao {
        const char *nome;   // the option button
        const char *painel; // its label panel, or nullptr (the button's own caption)
        QString legenda;
        bool painelSeleciona;
        std::function<void()> abre;
    };

    QVector<QRadioButton *> opcoes;
    QVector<PainelOpcao *> paineis; // nullptr where the option has none
    QPushButton *CmdOk, *CmdFinalizar;

    QRadioButton *opcao(const QString &nome) const;
    // True when a window was opened (the menu then closes).
    bool CmdOk_Click();
    void CmdFinalizar_Click();

protected:
    MenuSuporte(const QString &nome, const QString &legenda, const QString &moldura, QVector<Opcao> tabela);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QVector<Opcao> tabela_;
};

// Opens a window registered under `nome`; the status bar names it when
// nothing is registered under it yet.
void AbrePorNome(const QString &nome);

} // namespace rq::suporte
