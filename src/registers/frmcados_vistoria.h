#pragma once
// FrmCadOS_Vistoria: the inspection questions (table OS_CadVistoria of the
// request database) a field worker answers on a work order: the question,
// up to ten answers marked or written, a group and the situation. Keyed by
// the question; its code is never shown. Opened from the menu entry
// mnuVistoriaDaOS.

#include "registers/janelacadastro.h"

#include <array>

namespace rq::registers {

class FrmCadOS_Vistoria : public JanelaCadastro {
    Q_OBJECT
public:
    FrmCadOS_Vistoria();
    static const Definicao &definicaoVistoria();

    QComboBox *&CmbPergunta = cmbNome;
    std::array<QLineEdit *, 10> TxtResp{};
    std::array<QComboBox *, 10> CmbTipoResp{};
    QComboBox *cmbGrupo = nullptr;
    QComboBox *CmbSituacao = nullptr;

protected:
    void montaAtributos(QGridLayout *grade, int linha) override;
    void limpaAtributos(bool mudanca) override;
    void mostraLinha(const db::Row &linha) override;
    Valores atributos() const override;
    QString textoAuditoria(qint64 codigo) const override;
    QString modeloRelatorio() const override { return "cadosVistoria.rpt"; }
    QStringList arquivosRelatorio() const override { return {"CONTROLEIMPRESSAO", "OS_CADVISTORIA"}; }
    bool arquivoRequerim(int i) const override { return i == 1; }
    QString pastaRelatorio() const override;
    QString formulaSomenteAtivos() const override { return "{OS_CadVistoria.situacao} = 'A'"; }
    void encheListas() override;
};

} // namespace rq::registers
