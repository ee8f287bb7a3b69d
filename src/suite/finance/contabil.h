#pragma once
// Accounting codes of charges: the municipality's prefix, the service's code
// for the customer's category and a final category digit.

#include "platform/db/banco.h"

#include <optional>

namespace suite {

// A request whose service address and connection stand for the customer's.
struct ChaveRequerimento {
    qint32 num = 0;
    QString dataRef;
};

// The dominant category letter and its sub-category of a connection;
// `categ` unchanged when it is not in the register.
void Busca_CategoriaUsuario(db::Connection &contas, qint32 cod_ligacao, QString &categ, QString &sub_categ);
// The full code "prefix.code digit" of a service. A blank `cod_contabil` is
// looked up for the customer's category and written back; none: an empty
// text. A connection (non-zero) not found: "-1". `Categoria` takes 1 or 2.
QString Monta_CodContabil(db::Connection &contas, const QString &cod_ligacao, int cod_servico, QString &cod_contabil,
                          const std::optional<ChaveRequerimento> &requerimento, int Opcao1, int &Categoria, int Opcao2,
                          int Opcao3);
// The code of a request service by category index (the last five
// characters with `Formato` 1); empty when there is none or after a
// failure the clerk gave up.
QString Busca_CodContabilCateg(db::Connection &contas, int Cod_servico, int Tipo, int Indice, int Formato);

} // namespace suite
