/*
 * Takes a file number and a month from two boxes, turns them into a key with ArquivoDigitado and
 * hands the key to VoltaArquivoColetor on the request connection. The window holds no SQL: it
 * refuses blanks, runs the change under Protecao and tells the clerk when no file matched. A
 * change that went through shows no box, and the typed values stay in place.
 */
#include "support/collector/frmsuportetecnico09.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/utf8.h"
#include "support/collector/volta_arquivo.h"
#include "support/convencoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

FrmSuporteTecnico09::FrmSuporteTecnico09()
{
    setObjectName("FrmSuporteTecnico09");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Voltar Arquivo para status inicial (OS online)"));
    tx_numarq = new QLineEdit(this);
    tx_numarq->setObjectName("tx_numarq");
    limitaPelaColuna(tx_numarq, schema::Banco::Requerim, "os_coletor", "numarq", "Numero Arquivo");
    tx_dataprocarq = new QLineEdit(this);
    tx_dataprocarq->setObjectName("tx_dataprocarq");
    limitaPelaColuna(tx_dataprocarq, schema::Banco::Requerim, "os_coletor", "dataprocarq", "Data Proc. Arq.");
    cmdExecutar = new QPushButton("Executar", this);
    cmdExecutar->setObjectName("cmdExecutar");
    cmd_sair = new QPushButton("Sair", this);
    cmd_sair->setObjectName("cmd_sair");
    auto *campos = new QFormLayout;
    campos->addRow("Numero Arquivo:", tx_numarq);
    campos->addRow("Data Proc. Arq.:", tx_dataprocarq);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdExecutar);
    botoes->addWidget(cmd_sair);
    auto *v = new QVBoxLayout(this);
    v->addLayout(campos);
    v->addLayout(botoes);
    connect(cmdExecutar, &QPushButton::clicked, this, &FrmSuporteTecnico09::cmdExecutar_Click);
    connect(cmd_sair, &QPushButton::clicked, this, &FrmSuporteTecnico09::cmd_sair_Click);
}

FrmSuporteTecnico09 *FrmSuporteTecnico09::Abre()
{
    auto *f = new FrmSuporteTecnico09;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico09::cmdExecutar_Click()
{
    const QString titulo = estado().NomeExecutavel;
    // Trimmed first, so a box of spaces counts as blank. Blanks get their own message and never
    // reach the parser.
    if (tx_numarq->text().trimmed().isEmpty() || tx_dataprocarq->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Preencha dados 'NumArq' e 'DataProcArq'!"), 0, titulo);
        return;
    }
    // A file number that is not a number, or a month that is not "yyyymm",
    // names no file.
    const std::optional<ArquivoColetor> a = ArquivoDigitado(tx_numarq->text(), tx_dataprocarq->text());
    // Stays false both for a key that could not be parsed and for a file that was not found, so
    // both end in the one message below.
    bool feito = false;
    Protecao p;
    // Without a key the && stops short and the database is not touched. When p gives false the
    // slot leaves at once: a failed run does not tell whether the file exists, so "não localizado"
    // must not follow it. The object name goes along as the window named in the audit row.
    if (a && !p([&] { feito = VoltaArquivoColetor(*estado().Conexao_Requerimento, *a, objectName()); }))
        return;
    if (!feito)
        caixa::MsgBox(u("Arquivo não localizado! favor verifique NumArq e DataProcArq!"), 0, titulo);
}

void FrmSuporteTecnico09::cmd_sair_Click()
{
    caixa::Beep();
    FechaFerramenta(this);
}

} // namespace rq::suporte
