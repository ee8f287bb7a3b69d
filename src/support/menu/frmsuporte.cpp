/*
 * Defines the two support menus as tables of rows handed to MenuSuporte, which builds the buttons
 * and runs the chosen row. Apart from the full-access row, a row holds just the registered name of
 * its window, so the menus do not depend on the window classes. The first menu leads to the second
 * by the same route.
 */
#include "support/menu/frmsuporte.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"

#include <QRadioButton>

namespace rq::suporte {

namespace {

// The name is captured by value, since the row outlives this call, and is looked up only when the
// option is confirmed.
MenuSuporte::Opcao abrePorNome(const char *opcao, const char *painel, const QString &legenda, const QString &janela,
                               bool painelSeleciona = true)
{
    return {opcao, painel, legenda, painelSeleciona, [janela] { AbrePorNome(janela); }};
}

} // namespace

FrmSuporte::FrmSuporte()
    : MenuSuporte("FrmSuporte", " Rotinas de suporte", QString(),
                  {abrePorNome("OptSuporteTecnico", "Painel01", QString::fromUtf8("Suporte técnico"), "FrmSuporteTecnico"),
                   abrePorNome("OptGeraBDreqNet", "Painel02", "Gerar BD dos req. para internet", "FrmSuporteGeraBDreqNet"),
                   abrePorNome("OptGeraRelDadosTecnicos", "Painel03",
                               QString::fromUtf8("Emitir relatório com as alterações nos dados técnicos"),
                               "FrmImprimeDadosTecnicos"),
                   abrePorNome("OptConsultaGuiaConversao", "SSPanel1",
                               QString::fromUtf8("Consultar guias do sistema anterior (CONVERSÃO)"),
                               "FrmSuporteTecnico08")})
{
}

FrmSuporte *FrmSuporte::Abre()
{
    auto *f = new FrmSuporte;
    mostraJanela(f);
    return f;
}

// Rows appear in this order. Option and window numbers do not run in step: OptSuporte04 opens
// FrmSuporteTecnico03 and OptSuporte05 opens FrmSuporteTecnico04, yet OptSuporte06 opens
// FrmSuporteTecnico06. The `false` on OptOSonline leaves its panel deaf to clicks, and the nullptr
// on OptCorrigeNumOS puts the caption on the button itself. The first two captions read estado(),
// so it must be filled before the menu is built.
FrmSuporteTecnico::FrmSuporteTecnico()
    : MenuSuporte(
          "FrmSuporteTecnico", QString::fromUtf8(" Suporte técnico"), " Escolha uma das opções abaixo....",
          {abrePorNome("optSuporte01", "Painel01", "Backup restaurado do " + estado().NomeSistemaContas,
                       "FrmSuporteTecnico01"),
           abrePorNome("optSuporte02", "Painel02", "Backup restaurado do " + estado().NomeSistemaRequerimento,
                       "FrmSuporteTecnico02"),
           {"OptSuporte03", "Painel03", "Abre banco de dados  (acesso completo)", true, &AbreBancoDeDados_Suporte},
           abrePorNome("OptSuporte04", "Painel04", "Desfazer baixa indevida", "FrmSuporteTecnico03"),
           abrePorNome("OptSuporte05", "Painel05", "Alterar capa de lote", "FrmSuporteTecnico04"),
           abrePorNome("OptSuporte06", "Painel06",
                       "Ajustar lote das guias do requerimento perdidas ao restaurar backup", "FrmSuporteTecnico06"),
           abrePorNome("OptSuporte07", "Painel07", QString::fromUtf8("Cancelar requerimentos por período"),
                       "FrmSuporteTecnico07"),
           abrePorNome("OptOSonline", "SSPanel1", "Voltar arquivo(lote) OS-online para status inicial",
                       "FrmSuporteTecnico09", false),
           abrePorNome("OptCorrigeNumOS", nullptr, QString::fromUtf8("  Verifica número de OS duplicada"),
                       "FrmSuporteTecnicoReq10")})
{
    // A missing row reads as empty (and is not created): the batch tools stay off.
    const bool lotes = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 4) == "SIM";
    // opcao gives nullptr for an unknown name, so these names must match the table above exactly.
    // Once disabled, an option cannot be picked through its panel either.
    opcao("OptSuporte05")->setEnabled(lotes);
    opcao("OptSuporte06")->setEnabled(lotes);
}

FrmSuporteTecnico *FrmSuporteTecnico::Abre()
{
    auto *f = new FrmSuporteTecnico;
    mostraJanela(f);
    return f;
}

// Static, so the table can point to it while the base class is still being constructed.
void FrmSuporteTecnico::AbreBancoDeDados_Suporte() { AbrePorNome(kAbreBdSuporte); }

} // namespace rq::suporte
