#pragma once
// FrmCadLogradouro: the streets. Opened from the menu entry mnucadlogradouro
// or by a request window's new-street button, which first points
// ComboLogradouroDestino (process state) at the street box that asked. The
// name box lists "name + 100 blanks + code"; picking an entry holds that
// street (db::Reserva) until the name box is entered again, another street
// is picked, Print or Exit. A new street is handed to every street box of
// the open request windows; when a box asked for it, the box gets it and the
// register closes.

#include "platform/db/reserva.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rq::registers {

class FrmCadLogradouro : public QWidget {
    Q_OBJECT
public:
    FrmCadLogradouro();
    ~FrmCadLogradouro() override;
    // The single window, opened or brought forward.
    static FrmCadLogradouro *Abre();

    QComboBox *cmbLogradouro, *cmbBairro, *cmbSituacao;
    QLabel *lblcod;
    QLineEdit *txttipo, *mskcep, *txtLocalidade, *txtMunicipio;
    QPushButton *cmdGravar, *cmdAlterarNomeLogradouro, *cmdExcluir, *cmdImprimir, *cmdFinalizar;

    void Enche_combo_listas();
    // Holds and shows the street of a picked entry.
    void Ve_se_existe();
    // Adds the held new street to the request windows' street boxes; true
    // when a box asked for it (the register then closes).
    bool Atualiza_logradouros_telas();
    bool segurando() const;

public slots:
    void cmbLogradouro_Click(int indice);
    void cmbLogradouro_GotFocus();
    void cmbBairro_Click();
    void txttipo_LostFocus();
    void cmdGravar_Click();
    void cmdAlterarNomeLogradouro_Click();
    void cmdExcluir_Click();
    void cmdImprimir_Click();
    void cmdFinalizar_Click();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void solta();
    bool segura(qint64 codigo);
    // The street as stored now, held again; the screen cleared when it
    // cannot be.
    void recarrega(qint64 codigo);
    // A street loaded through a hold, held still or lost since: a lost hold
    // still guards the save, which writes only over the street as loaded.
    bool carregada() const;
    // Runs a write of the street shown through its hold (taken first when
    // the window has none). Refused because the street changed elsewhere,
    // the screen shows it as stored now and the clerk is told; any other
    // failure clears the screen. False when nothing was written.
    bool gravaPelaReserva(qint64 codigo, const std::function<void()> &grava);
    void mostra(const db::Row &linha);
    void selecionaLogradouro(qint64 codigo);
    // The district chosen: an entry of the list or the one the held street
    // shows; -1 for any other text.
    qint64 codigoBairro() const;
    QString cepDigitos() const;
    qint64 codigoMostrado() const;
    bool VerificaLigacoesLogradouro(qint64 codigo);
    void falhou();
    void descarrega();

    std::unique_ptr<db::Reserva> reserva_;
    QString bairroMostradoTexto_;
    qint64 bairroMostradoCodigo_ = -1;
    bool fechando_ = false;
};

} // namespace rq::registers
