#pragma once
// The priced items (services, fees, materials) of table Servico and their
// categorised accounting codes (Servico_contab_categ, accounts database),
// apart from the window. One code series for the three kinds; a name is
// unique within its kind. A row, its categorised codes and their audit rows
// are written in one transaction on the connection that reaches both
// databases, so a failure leaves neither written.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"

#include <QStringList>
#include <optional>

namespace rq::registers {

struct DadosServico {
    QString tipo; // "S", "T", "M"
    QString nome_servico, descricao_especificada;
    db::Dinheiro vl_fixo, perc_agua, perc_esgo;
    QString unidade = " ", converte_hora = "N", multiplica_por_metragem = "0", Cod_contabil = " ";
    qint64 cod_servicoCC = 0, Cod_ServicoDA = 0;
    QString Situacao = "A", tributado = "N", sujeitoDivAtiva = "N";
    // The categorised codes, Indice 0 to 3 ("" none); written only when
    // the categorised codes are switched on.
    QStringList categorizados = {"", "", "", ""};
};

// The kind's caption: "CADASTRO DE SERVIÇOS" ... and back.
QString textoTipoServico(const QString &tipo);
QString tipoServicoDe(const QString &texto);

// The item of `tipo` named `nome` (compared trimmed); none when missing.
std::optional<db::Row> procuraServico(db::Connection &c, const QString &tipo, const QString &nome);
// The categorised codes of an item (4 texts, "" where none).
QStringList categorizadosServico(db::Connection &c, qint64 codigo);

// Inserts the item with code = highest of the table + 1, drawn inside the
// transaction. Returns the code, or 0 when its kind has that name already.
qint64 insereServico(db::Connection &c, const DadosServico &d, bool categorizado, const QString &janela);

// Holds the row of `codigo` for editing on the holder's connection.
bool seguraServico(db::Reserva &r, qint64 codigo);
// Writes the held item's new values with one audit row per changed column,
// then gives the row up.
void alteraServico(db::Reserva &r, const DadosServico &d, bool categorizado, const QString &janela);
// Renames the held item; false (nothing written) when its kind has the name.
bool renomeiaServico(db::Reserva &r, const QString &nome, const QString &janela);
// Deletes the held item unless a table names it: returns that table's name
// (nothing written), or "" when deleted.
QString excluiServico(db::Reserva &r, bool categorizado, const QString &janela);

// The refusal of a delete naming the table.
QString mensagemServicoEmUso(const QString &tabela);

} // namespace rq::registers
