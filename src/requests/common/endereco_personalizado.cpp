/*
 * Keeps the address rows of a request in dadosadicionaisusuario11 in step with fixed-width text
 * records. A blank record deletes its row; another is cut into fields and updates the row found or
 * inserts a new one. The second function does this for two row kinds and spares the separate work
 * when both records are blank.
 */
#include "requests/common/endereco_personalizado.h"

#include "common/camposfixos.h"
#include "common/enderecos.h"
#include "common/regras.h"

namespace rq::requests {

void GravaEnderecoPersonalizado(db::Connection &c, qint32 num, const QString &ref, int busca, int tipoReg,
                                qint64 codLigacao, const QString &registro)
{
    const QString tabela = tabContas(c, "dadosadicionaisusuario11");
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ?";
    // The binds follow the question marks of `onde` in order, so the two change together.
    const db::Binds chave{num, ref, busca};
    if (registro.trimmed().isEmpty()) {
        c.exec("DELETE FROM " + tabela + onde, chave);
        return;
    }
    const EnderecoPersonalizado e = Le_EnderecoPersonalizado(registro);
    // The order matches both the SET list and the INSERT columns, with tipoReg last and the key
    // binds appended after it. With busca 1 and tipoReg 2, the UPDATE finds the row of kind 1 and
    // leaves it as kind 2.
    const db::Binds valores{codLigacao, e.logradouro, e.tipo,       e.bairro, fixo::ValorNumerico(e.numero),
                            e.municipio, e.uf,        e.complemento, fixo::Pedaco(registro, 153, 8), tipoReg};
    if (c.scalar("SELECT 1 FROM " + tabela + onde, chave).isValid())
        c.exec("UPDATE " + tabela +
                   " SET Cod_ligacao = ?, Logradouro = ?, Tipo = ?, Bairro = ?, Numero = ?, Municipio = ?, Uf = ?, "
                   "Complemento = ?, Cep = ?, tipo_reg = ?" +
                   onde,
               valores + chave);
    else
        c.exec("INSERT INTO " + tabela +
                   " (Cod_ligacao, Logradouro, Tipo, Bairro, Numero, Municipio, Uf, Complemento, Cep, tipo_reg, "
                   "Num_Requerimento, Data_ref_requerimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               valores + db::Binds{num, ref});
}

void GravaEnderecosRequerimento(db::Connection &c, qint32 num, const QString &ref, qint64 codLigacao,
                                const QString &requerente, const QString &servico)
{
    // Most requests have neither: both rows go in one statement.
    if (requerente.trimmed().isEmpty() && servico.trimmed().isEmpty()) {
        c.exec("DELETE FROM " + tabContas(c, "dadosadicionaisusuario11") +
                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg IN (2, 1)",
               {num, ref});
        return;
    }
    GravaEnderecoPersonalizado(c, num, ref, 2, 2, codLigacao, requerente);
    GravaEnderecoPersonalizado(c, num, ref, 1, 1, codLigacao, servico);
}

} // namespace rq::requests
